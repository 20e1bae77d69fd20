// Rilmoore: the fourth ball held in the trap, the reply script and the music code it reports,
// the sound-command corrections, the memory record, the replaced attract screen, the cameras and
// the ten goals.

#include "support/tables/RomTableRig.h"
#include "support/tables/RomTableSmoke.h"

#include "boards/WpcSound.h"
#include "objects/CPBBall.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableLinks.h"
#include "tables/common/FrontEndValues.h"
#include "tables/common/RomTable.h"
#include "tables/wpc/Rilmoore.h"

#include <cstring>
#include <map>

namespace rilmoore_test {

using rom_table_smoke::SmokeObject;

// Most tests call Play and then feed the table texts, switches, solenoids and sound commands,
// reading back goals, cameras and machine flags. The tests about ball positions load real balls
// and a trap object first, then call UseTimeline and StartGame in that order.
class RilmooreTest : public rom_table_rig::RomRigTest<CPBTableRilmoore> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
    void ShowNow(const std::string& text) {
        Show(timeline.Frame(), text);
        Frames(1);
    }
    // Built with an explicit length of 5, because the record may hold zero bytes, which would cut
    // a C string short.
    static std::string Record() {
        return std::string(reinterpret_cast<const char*>(&WpcAddressSpace[0x171D]), 5);
    }
};

TEST_F(RilmooreTest, TheReplyScriptHoldsItsKeys) {
    int count = 0;
    const SoundEventStep* steps = CPBTableRilmoore::ReplySteps(&count);
    // An assert, as the loop and the first two steps below read the table by this count.
    ASSERT_EQ(count, 4006);
    std::map<int, int> perKey;
    for (int i = 0; i < count; ++i) ++perKey[steps[i].Key];
    EXPECT_EQ(perKey.size(), 327u);
    // The map keeps its keys sorted, so its first and last entries are the lowest and highest key
    // of the script.
    EXPECT_EQ(perKey.begin()->first, 45);
    EXPECT_EQ(perKey.rbegin()->first, 3181);
    EXPECT_EQ(steps[0].Value, 128);
    EXPECT_FLOAT_EQ(steps[0].Time, 0.122f);
    EXPECT_EQ(steps[1].Value, 151);
    EXPECT_FLOAT_EQ(steps[1].Time, 0.774f);
}

TEST_F(RilmooreTest, AMusicCommandReportsItsCodeAndFillsThePlaceholder) {
    // These three commands get their sound rows before Play; 13, used at the end, gets none here.
    for (int command : {12, 58, 3}) sounds.SetRow(command, table_rig::RigSample(command), 0, 3);
    Play();
    CSoundEventScript* script = T()->mSoundScript.Get();
    ASSERT_NE(script, nullptr);
    // Each slot waits with 0x80 as the byte to look for in the script; a music command only
    // changes what it is replaced with.
    for (const SoundEventSlot& slot : script->mSlots) {
        EXPECT_EQ(slot.Substitute, 1);
        EXPECT_EQ(slot.From, 0x80);
    }
    struct Case {
        int command;
        uint8_t reply;
    };
    // 12 and 58 have codes of their own. For 3 the code is 0x80, the placeholder itself, so
    // replacing it changes nothing.
    for (const Case& c : {Case{12, 0x88}, Case{58, 0x9F}, Case{3, 0x80}}) {
        // Cleared by hand, so a count of 1 means exactly one reply to this command.
        DcsSim.ReplyCount = 0;
        EXPECT_EQ(T()->OnSoundCommand(c.command), 1);
        ASSERT_EQ(DcsSim.ReplyCount, 1u) << c.command;
        EXPECT_EQ(DcsSim.Replies[0], c.reply) << c.command;
        for (const SoundEventSlot& slot : script->mSlots) EXPECT_EQ(slot.To, c.reply) << c.command;
    }
    DcsSim.ReplyCount = 0;
    T()->OnSoundCommand(13);
    EXPECT_EQ(DcsSim.ReplyCount, 0u) << "a command of another channel is no music";
    // Still the code of command 3, the last music command before this one.
    EXPECT_EQ(script->mSlots[0].To, 0x80);
}

TEST_F(RilmooreTest, SoundRowsAreCorrectedAndTheRecordIsWrittenAgainAtAQuietEnd) {
    Play();
    struct Row {
        int command, channel, duck;
    };
    for (const Row& r :
         {Row{189, 6, 0}, Row{2185, 4, 0}, Row{45, 1, 100}, Row{133, 1, 50}, Row{236, 5, 95}}) {
        const EmuSoundCommand* row = RomTable_SoundRow(r.command);
        // The row is read through the pointer below, so a missing one must stop the test here.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Channel, r.channel) << r.command;
        EXPECT_EQ(row->DuckPercent, r.duck) << r.command;
    }
    EXPECT_EQ(Record(), "QRV\xFF\x1A");
    // Wiped so that a new write can be seen; the record was already in place after Play.
    std::memset(&WpcAddressSpace[0x171D], 0, 5);
    T()->EndGame(0);
    EXPECT_EQ(Record(), std::string(5, '\0')) << "only a quiet end writes it";
    T()->EndGame(1);
    EXPECT_EQ(Record(), "QRV\xFF\x1A");
}

TEST_F(RilmooreTest, TheArmedGoalsAndTheirWindows) {
    Play();
    // The skill shot counts only while switch 42 armed it; switch 18 spends it, solenoid 2 clears it.
    struct Step {
        int switchNumber, solenoid;
        bool recorded;
    };
    // The order carries the test. Switch 18 marks the shot as spent, so 42 cannot arm it in the
    // second step. Solenoid 2 clears that mark, and only then does 42 arm the shot and the text
    // count.
    const Step steps[] = {{18, -1, false}, {42, -1, false}, {-1, 2, false}, {42, -1, true}};
    ForgetGoals();
    for (const Step& s : steps) {
        // Numbers below zero stand for no event, so each step sends either a switch or a solenoid.
        if (s.switchNumber > 0) T()->SetSwitch(s.switchNumber, 1);
        if (s.solenoid > 0) T()->OnSolenoid(s.solenoid, 1);
        ShowNow("SUPER SKILL SHOT");
        EXPECT_EQ(HasGoal(0), s.recorded) << s.switchNumber << " " << s.solenoid;
        ShowNow("");
    }
    // Shopping: armed by 42, 45 or 68, disarmed by 26; it takes the camera until solenoid 2.
    T()->mCameraMode = 1;
    // The pass without a disarming switch comes last on purpose: it leaves the shopping camera on
    // for the checks after the loop.
    for (int disarm : {26, 0}) {
        ForgetGoals();
        T()->SetSwitch(45, 1);
        if (disarm) T()->SetSwitch(disarm, 1);
        ShowNow("SHOPPING");
        EXPECT_EQ(HasGoal(1), disarm == 0) << disarm;
        EXPECT_EQ(T()->mShoppingCamera, disarm == 0 ? 1 : 0);
        ShowNow("");
    }
    EXPECT_EQ(T()->mCameraMode, 9);
    T()->OnSolenoid(2, 1);
    EXPECT_EQ(T()->mShoppingCamera, 0);
    // Solenoid 2 gives the view back to the mode stored for player 0, not to the 1 set above.
    EXPECT_EQ(T()->mCameraMode, CPBPlayerInfo::Instance()->GetCameraMode(0));
    // "FEATURE" in the 59 updates after the one that showed "DOGGIE DOUBLE" (its window of 60
    // starts counting in that update); "VOSK CHAMPION" after "YOU ARE THE" the same.
    for (const auto& [first, second, goal] :
         {std::tuple{"DOGGIE DOUBLE", "FEATURE", 7}, std::tuple{"YOU ARE THE", "VOSK CHAMPION", 8}})
        for (int after : {59, 60}) {
            ForgetGoals();
            ShowNow(first);
            // The first text is taken away after one update, so its window is opened once and runs
            // from there.
            Show(timeline.Frame(), "");
            // `after` counts updates from the one following the first text: 59 puts the second
            // text in the last update that counts, 60 one too late.
            Show(timeline.Frame() + after - 1, second);
            Frames(after);
            EXPECT_EQ(HasGoal(goal), after == 59) << second << " " << after;
        }
}

TEST_F(RilmooreTest, TextSoundAndLampGoals) {
    Play();
    const std::pair<const char*, int> texts[] = {
        {"BALL RECYCLED", 3}, {"20 FIREWORK BONUS", 6}, {"ZUB IS DEFEATED", 9}};
    for (const auto& [text, goal] : texts) {
        ForgetGoals();
        ShowNow(text);
        EXPECT_EQ(GoalMask(), 1u << goal) << text;
    }
    ForgetGoals();
    ShowNow("YOU WIN");
    EXPECT_FALSE(HasGoal(2)) << "no girl to save";
    ShowNow("SAVE THE GIRL");
    // The solenoid arrives here with state 0 and still ends the rescue, so "YOU WIN" needs a new
    // "SAVE THE GIRL" before it.
    T()->OnSolenoid(2, 0);
    ShowNow("YOU WIN");
    EXPECT_FALSE(HasGoal(2)) << "solenoid 2 ended the rescue";
    ShowNow("SAVE THE GIRL");
    ShowNow("YOU WIN");
    EXPECT_TRUE(HasGoal(2));
    // Either command alone records goal 5, so the goals are cleared between them.
    for (int command : {2024, 2146}) {
        ForgetGoals();
        T()->OnSoundCommand(command);
        EXPECT_TRUE(HasGoal(5)) << command;
    }
    ForgetGoals();
    // One update with a blank screen before the lamp goes on; the lamp must then be lit for 120
    // updates, and 119 are not enough.
    ShowNow("");
    timeline.Lamp(timeline.Frame(), 36, true);
    Frames(119);
    EXPECT_FALSE(HasGoal(4));
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
}

TEST_F(RilmooreTest, TheChampionTextEndsTheGameOnlyWithNoBallInPlay) {
    Play();
    // The state is set directly, which puts a ball in play without launching one. The same text is
    // then shown twice and only this state differs.
    Ball(0)->mState = kPBBallInPlay;
    ShowNow("THE VOSK CHAMPION");
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    Ball(0)->mState = kPBBallNone;
    ShowNow("THE VOSK CHAMPION");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(gGameStarted, 0) << "the game ended";
}

TEST_F(RilmooreTest, NoTiltWithin300UpdatesOfALaunch) {
    Play();
    T()->LaunchBall(nullptr);
    ShowNow("TILT");
    // ShowNow has already run one update, so this makes 299 since the launch with the text still
    // up. The next one is the 300th, and the tilt is taken.
    Frames(298);
    EXPECT_EQ(gTilted, 0);
    Frames(1);
    EXPECT_EQ(gTilted, 1);
}

TEST_F(RilmooreTest, TheScreenWithTheFootLineIsReplaced) {
    Play();
    const DotShades& promo = DotPictures_PromotionScreen();
    std::memset(EMUIO.DmdShades, 0, sizeof EMUIO.DmdShades);
    // A blank screen lacks the foot line and must be left alone.
    EXPECT_EQ(T()->ReplaceAttractScreen(), 0);
    // Starts from the bottom strip and adds other text near the top, so a match shows that the
    // upper rows are not compared.
    DotPicture screen = CPBTableRilmoore::BottomStrip();
    DotPicture_CentredText(screen, "HIGH SCORES", 2, 1, 3);
    ShowPicture(timeline.Frame(), screen);
    Frames(1);
    EXPECT_EQ(T()->ReplaceAttractScreen(), 1) << "rows 25 to 31 decide";
    EXPECT_EQ(std::memcmp(EMUIO.DmdShades, promo.data(), promo.size()), 0);
}

TEST_F(RilmooreTest, TheCameraLeavesThePlungerLaneSixtyUpdatesAfterTheZoneEmptied) {
    // The trap object is part of the load because the table holds its fourth ball there.
    ASSERT_EQ(LoadWithRealBalls(4, SmokeObject("Trap", "PB_OBJECTTYPE_TRAP")), 1) << mTrace.Text();
    UseTimeline();
    StartGame();
    CPBBallBase* ball = mTable->mBalls[0];
    ball->Activate();
    ball->SetPosition(1200.0f, -600.0f, 0.0f);
    T()->mCameraMode = 3;
    Frames(5);
    // The count starts only once the zone is empty; a ball inside keeps it at 0.
    EXPECT_EQ(T()->mCameraZoneCount, 0) << "a ball in the zone";
    ball->SetPosition(0.0f, 0.0f, 0.0f);
    // Sixty updates leave the mode at 3, and the one after them changes it to 9.
    Frames(60);
    EXPECT_EQ(T()->mCameraMode, 3);
    Frames(1);
    EXPECT_EQ(T()->mCameraMode, 9);
}

TEST_F(RilmooreTest, TheFourthBallWaitsInTheTrapFromTheLogoScreenOn) {
    // Must be set before the load, since the ball is placed during Init. It is a global, so it is
    // cleared again right after.
    gFrontEndValues.logoScreenPassed = 1;
    ASSERT_EQ(LoadWithRealBalls(4, SmokeObject("Trap", "PB_OBJECTTYPE_TRAP")), 1) << mTrace.Text();
    gFrontEndValues.logoScreenPassed = 0;
    UseTimeline();
    auto* fourth = dynamic_cast<CPBBall*>(mTable->mBalls[3]);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(T()->TrapBallHeld(), fourth) << "placed at Init";
    EXPECT_EQ(T()->mTrapBallPlaced, 1);
    ASSERT_NE(gTableModuleLink.ballInTrap, nullptr);
    StartGame();
    // The start of the game clears this mark but leaves the ball where it is. The trough then
    // counts 3 of the 4 balls.
    EXPECT_EQ(T()->mTrapBallPlaced, 0);
    EXPECT_EQ(mTable->mTrough.BallCount, 3);
    EXPECT_EQ(T()->TrapBallHeld(), fourth);
    EXPECT_EQ(fourth->mBallSoundCooldownMs, 2000);
    EXPECT_NEAR(fourth->GetPosition().x, -1246.286f, 0.01f);
    // A held ball that counted as in play would block the camera reset here and the game over
    // below.
    EXPECT_EQ(T()->CanResetCamera(), 1) << "the held ball does not count";
    ShowNow("GAME OVER");
    EXPECT_EQ(EmuHW.MachineGameOver, 1) << "the held ball is not in play";
}

} // namespace rilmoore_test
