// Ysolvane: the fourth ball held in the right scoop, the ten goals, the end of the game after the
// match, the tilt hold-off after a launch, and the replaced attract screens.

#include "support/tables/RomTableRig.h"
#include "support/tables/RomTableSmoke.h"

#include "objects/CPBBall.h"
#include "table/TableLinks.h"
#include "tables/wpc/Ysolvane.h"

#include <cstring>

namespace ysolvane_test {

using rom_table_smoke::SmokeObject;

// Drives the table through a scripted timeline: a text, picture or lamp is set for a frame number,
// and the table reacts only once Frames runs that update. Expectations therefore follow a Frames
// call, except where a table method is called directly.
class YsolvaneTest : public rom_table_rig::RomRigTest<CPBTableYsolvane> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
    // Runs the one update that reads the text, so the caller can check the result at once. The
    // text is not taken down afterwards.
    void ShowNow(const std::string& text) {
        Show(timeline.Frame(), text);
        Frames(1);
    }
};

TEST_F(YsolvaneTest, TextGoalsAndTheRunOfSoundCommands) {
    const std::pair<const char*, int> texts[] = {
        {"SKILL SHOT AWARD", 0}, {"PAYBACK TIME", 3}, {"JUMPS", 2}, {"AIR COMPLETED", 6}};
    Play();
    for (const auto& [text, goal] : texts) {
        // The whole goal mask is compared below, so a leftover goal would break it: after goals 0
        // and 3 the mask would be 9, not 8.
        ForgetGoals();
        ShowNow(text);
        EXPECT_EQ(GoalMask(), 1u << goal) << text;
    }
    // One below and exactly at the limit: 14 commands 210 in a row earn nothing, 15 earn goal 1,
    // and only once a different command arrives.
    for (int run : {14, 15}) {
        ForgetGoals();
        for (int i = 0; i < run; ++i) EXPECT_EQ(T()->FilterSoundCommand(210), 210);
        EXPECT_FALSE(HasGoal(1));
        EXPECT_EQ(T()->FilterSoundCommand(3), 3) << "another command ends the run";
        EXPECT_EQ(HasGoal(1), run == 15) << run;
        ForgetGoals();
        // The run of 15 was already paid out by command 3, so command 4 must find an empty
        // counter.
        T()->FilterSoundCommand(4);
        EXPECT_FALSE(HasGoal(1)) << "the counter starts again after every other command";
    }
}

TEST_F(YsolvaneTest, PictureGoalsTheJackpotTotalAndTheMakerSequence) {
    Play();
    ShowPicture(timeline.Frame(), CPBTableYsolvane::Picture(CPBTableYsolvane::kSuperJackpot));
    Frames(1);
    EXPECT_TRUE(HasGoal(7));

    // The jackpot picture, then the total the machine shows.
    struct Total {
        const char* text;
        bool recorded;
    };
    // The limit is inclusive: 100,000,000 records goal 8 and one less does not. Either number ends
    // the wait, so the progress returns to 0.
    for (const Total& t : {Total{"100,000,000", true}, Total{"99,999,999", false}}) {
        ForgetGoals();
        ShowPicture(timeline.Frame(), CPBTableYsolvane::Picture(CPBTableYsolvane::kJackpot));
        Show(timeline.Frame(), "JACKPOT");
        Frames(2);
        EXPECT_EQ(T()->mGoalProgress[8], 1) << "no number yet: still waiting";
        // Takes the jackpot picture away, leaving the total as the only thing to read in the next
        // update.
        DarkDisplay(timeline.Frame());
        Show(timeline.Frame(), t.text);
        Frames(1);
        EXPECT_EQ(HasGoal(8), t.recorded) << t.text;
        EXPECT_EQ(T()->mGoalProgress[8], 0);
    }

    // "MEET" then "YOUR MAKER" on the second line; another line between them breaks it.
    for (bool broken : {true, false}) {
        ForgetGoals();
        ShowAt(timeline.Frame(), 0x386, "MEET");
        // "MEET" stays up for two updates, which shows that a repeat of the same line does not
        // break the sequence.
        Frames(2);
        if (broken) {
            ShowAt(timeline.Frame(), 0x386, "THE BOSS");
            Frames(1);
        }
        ShowAt(timeline.Frame(), 0x386, "YOUR MAKER");
        Frames(1);
        EXPECT_EQ(HasGoal(9), !broken);
    }
    // The picture alone earns goal 9 too, without the two texts.
    ForgetGoals();
    ShowPicture(timeline.Frame(), CPBTableYsolvane::Picture(CPBTableYsolvane::kMaker));
    Frames(1);
    EXPECT_TRUE(HasGoal(9));
}

TEST_F(YsolvaneTest, TheThirtyMillionPictureCountsInTheScoopWindowAndTheLampGoalAfter180Updates) {
    Play();
    for (int shownAfter : {60, 61}) {
        ForgetGoals();
        // Clears the picture left by the previous pass; otherwise it would still be showing when
        // switch 64 opens the window.
        DarkDisplay(timeline.Frame());
        Frames(1);
        T()->SetSwitch(64, 1);
        // With 60, the picture is set for frame f + 59 and Frames(60) runs f to f + 59, so it
        // appears in the last update that counts. With 61 it comes one update late.
        ShowPicture(timeline.Frame() + shownAfter - 1,
                    CPBTableYsolvane::Picture(CPBTableYsolvane::kThirtyMillion));
        Frames(shownAfter);
        EXPECT_EQ(HasGoal(5), shownAfter == 60) << shownAfter;
    }
    ForgetGoals();
    timeline.Lamp(timeline.Frame(), 56, true);
    Frames(179);
    EXPECT_FALSE(HasGoal(4));
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
}

TEST_F(YsolvaneTest, TheMatchAndFreePlayEndTheGameAndAnActiveBallKeepsGameOverOff) {
    Play();
    // The test never sets this state back, so the end of the game further down comes from "MATCH"
    // followed by "FREE PLAY", not from the ball leaving play.
    Ball(0)->mState = kPBBallInPlay;
    ShowNow("GAME OVER");
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "a ball is still active";
    ShowNow("FREE PLAY");
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "no match before it";
    ShowNow("MATCH");
    EXPECT_EQ(T()->mMatchSeen, 1);
    // Set by hand to show that the end of the game clears it.
    EmuHW.MachineEnterInitials = 1;
    ShowNow("FREE PLAY");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(gGameStarted, 0) << "the game ended";
    // A new game must forget the match, or its first "FREE PLAY" would count as following one.
    StartGame();
    EXPECT_EQ(T()->mMatchSeen, 0);
}

TEST_F(YsolvaneTest, NoTiltWithin300UpdatesOfALaunch) {
    Play(2);
    T()->LaunchBall(nullptr);
    ShowNow("TILT");
    EXPECT_EQ(gTilted, 0);
    // ShowNow already ran one update, so this makes 299 since the launch. The text is still up,
    // and the 300th update takes the tilt.
    Frames(298);
    EXPECT_EQ(gTilted, 0);
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    EXPECT_EQ(T()->mAddPlayersRequest, 0) << "the request was served";
}

TEST_F(YsolvaneTest, TheCodesScreenIsReplacedUntilFiveFramesAfterIt) {
    Play();
    const DotShades& promo = DotPictures_PromotionScreen();
    // True when the display holds the promotion picture byte for byte.
    auto replaced = [&] { return std::memcmp(EMUIO.DmdShades, promo.data(), promo.size()) == 0; };
    struct Step {
        const char* text;
        int state;
        bool copied;
    };
    // "LOOK FOR" only arms the sequence, and "CODES HERE" starts the replacement. The next screen
    // is still covered for six updates: five in state 100, and a sixth that copies once more while
    // the state drops to 0. The seventh shows through.
    const Step steps[] = {{"LOOK FOR", 20, false},    {"LOOK FOR", 20, false},    {"CODES HERE", 21, true},
                          {"CODES HERE", 21, true},   {"HIGH SCORES", 100, true}, {"HIGH SCORES", 100, true},
                          {"HIGH SCORES", 100, true}, {"HIGH SCORES", 100, true}, {"HIGH SCORES", 100, true},
                          {"HIGH SCORES", 0, true},   {"HIGH SCORES", 0, false}};
    for (const Step& s : steps) {
        // Blanks the display first, so a match can only come from this step's copy and not from
        // the one before.
        std::memset(EMUIO.DmdShades, 0, sizeof EMUIO.DmdShades);
        Show(timeline.Frame(), s.text);
        Frames(1);
        EXPECT_EQ(T()->ReplaceAttractScreen(), s.copied ? 1 : 0) << s.text;
        EXPECT_EQ(T()->mScreenState, s.state) << s.text;
        EXPECT_EQ(replaced(), s.copied);
    }
    // A replacement that runs when a game starts is held for 60 more frames.
    Show(timeline.Frame(), "FEATURING");
    Frames(1);
    T()->ReplaceAttractScreen();
    StartGame();
    EXPECT_EQ(T()->mScreenState, 100);
    EXPECT_EQ(T()->mScreenHold, 60);
    T()->EndGame(1);
    EXPECT_EQ(T()->mScreenState, 0);
}

TEST_F(YsolvaneTest, AGameStartHoldsTheFourthBallInTheRightScoop) {
    ASSERT_EQ(LoadWithRealBalls(4, SmokeObject("RightScoopTrap", "PB_OBJECTTYPE_TRAP") +
                                       SmokeObject("Trap", "PB_OBJECTTYPE_TRAP")),
              1)
        << mTrace.Text();
    UseTimeline();
    EXPECT_EQ(T()->mTrapBallPlaced, 1);
    // Stops the test here if the link is missing, since the next line calls through it.
    ASSERT_NE(gTableModuleLink.ballInTrap, nullptr);
    EXPECT_EQ(gTableModuleLink.ballInTrap(72), 1);
    StartGame();
    EXPECT_EQ(T()->mTrapBallPlaced, 0) << "the game start put the ball back";
    // Three in the trough and one held make up the four balls.
    EXPECT_EQ(mTable->mTrough.BallCount, 3);
    auto* fourth = dynamic_cast<CPBBall*>(mTable->mBalls[3]);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(T()->TrapBallHeld(), fourth);
    EXPECT_EQ(fourth->mState, kPBBallCaptive);
    EXPECT_EQ(fourth->mBallSoundCooldownMs, 2000);
    const CVector3 at = fourth->GetPosition();
    EXPECT_NEAR(at.x, 1137.1158f, 0.01f);
    EXPECT_NEAR(at.y, -516.9034f, 0.01f);
    EXPECT_EQ(T()->BallsInPlayBesideTrap(), 0);
    EXPECT_EQ(T()->CanResetCamera(), 1) << "the held ball does not count";
    // ResetBalls with 0 does nothing; otherwise the trough and the scoop again.
    EXPECT_EQ(T()->ResetBalls(0), 1);
    EXPECT_EQ(T()->mTrapBallPlaced, 0);
    T()->ResetBalls(1);
    EXPECT_EQ(T()->mTrapBallPlaced, 1);
    EXPECT_EQ(T()->TrapBallHeld(), fourth);
    // A reset of the objects refills the trough with a ball on the playfield: it leaves the
    // playfield, so no ball is counted twice.
    T()->mTrapBallPlaced = 0;
    // Two balls in the trough, one on the playfield and one held. Refilling the trough to three
    // without taking ball 0 off the playfield would make five.
    mTable->mTrough.BallCount = 2;
    mTable->mBalls[0]->Activate();
    // Only the first pass starts from the disturbed state; the second checks that another reset
    // changes nothing.
    for (int kind : {2, 5}) {
        T()->ResetObjects(kind);
        EXPECT_EQ(mTable->mTrough.BallCount, 3) << kind;
        EXPECT_EQ(mTable->mBalls[0]->mState, kPBBallNone) << kind;
        EXPECT_EQ(T()->TrapBallHeld(), fourth) << kind;
        EXPECT_EQ(T()->mTrapBallPlaced, 0) << "only ResetBalls marks it for the next game";
    }
    // The link goes with the table.
    delete mTable;
    // The table is gone, so the pointer must not be used or deleted again.
    mTable = nullptr;
    EXPECT_EQ(gTableModuleLink.ballInTrap, nullptr);
}

TEST_F(YsolvaneTest, WithoutTheScoopOrAFourthBallNothingIsPlaced) {
    ASSERT_EQ(LoadWithRealBalls(3, SmokeObject("RightScoopTrap", "PB_OBJECTTYPE_TRAP")), 1) << mTrace.Text();
    UseTimeline();
    // Drops the messages from loading, so the one found below comes from this call.
    mTrace.Clear();
    EXPECT_EQ(T()->PlaceBallInRightScoopTrap(), 1);
    EXPECT_NE(mTrace.Text().find("no fourth ball"), std::string::npos) << mTrace.Text();
    EXPECT_EQ(T()->TrapBallHeld(), nullptr);
    StartGame();
    T()->ResetObjects(2);
    // With no ball held, all three stay in the trough through a game start and a reset.
    EXPECT_EQ(mTable->mTrough.BallCount, 3);
}

} // namespace ysolvane_test
