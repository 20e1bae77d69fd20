// Quarrendon: the launch boost, the capture spheres, the super game, the detector's initials and
// the goals (windows, the sound sequence, pictures and the bonus total).

#include "support/tables/RomTableRig.h"
#include "support/tables/RomTableSmoke.h"

#include "objects/CPBBall.h"
#include "objects/CPBPlunger.h"
#include "table/CabinetButtons.h"
#include "table/TableIdRules.h"
#include "tables/wpc/Quarrendon.h"

namespace quarrendon_test {

using rom_table_smoke::SmokeObject;

// The tests put texts and pictures on frames of the timeline, run updates with Frames, and read
// the goal bits, machine flags or ball fields that result. Switches, solenoids and sound commands
// are passed straight to the table between updates.
class QuarrendonTest : public rom_table_rig::RomRigTest<CPBTableQuarrendon> {
protected:
    // Only schedules the text for that frame; the table sees nothing until Frames runs up to it.
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x386, text); }
    // Runs the one update that shows the text, so the table has already reacted when this returns.
    // The text stays up until another replaces it, which is why the tests blank the screen.
    void ShowNow(const std::string& text) {
        Show(timeline.Frame(), text);
        Frames(1);
    }
};

TEST_F(QuarrendonTest, TextGoalsWindowsAndPictures) {
    Play();
    const std::pair<const char*, int> texts[] = {
        {"2 WAY COMBO", 1}, {"3 WAY COMBO", 5}, {"SNIPER AWARD", 3}, {"SIX BALL MADNESS !", 9}};
    for (const auto& [text, goal] : texts) {
        ForgetGoals();
        ShowNow(text);
        // Compares the whole mask, so a second goal recorded by the same text fails too. Goal 9,
        // for example, must give exactly 512.
        EXPECT_EQ(GoalMask(), 1u << goal) << text;
    }
    ShowNow("");
    // "SKILL SHOT" counts in the 60 updates after switch 72; "3,000,000" in the 29 after "FOR".
    for (int after : {60, 61}) {
        ForgetGoals();
        T()->SetSwitch(72, 1);
        // The text appears in update number `after` from here: with 60 it lands on the current
        // frame + 59, the last one that counts.
        Show(timeline.Frame() + after - 1, "SKILL SHOT");
        Frames(after);
        EXPECT_EQ(HasGoal(0), after == 60) << after;
        ShowNow("");
    }
    for (int after : {29, 30}) {
        ForgetGoals();
        ShowNow("FOR YOUR EFFORT");
        // Blanks the opening text right after its single update, so the window is counted from
        // that update and not from a text still on the screen.
        Show(timeline.Frame(), "");
        Show(timeline.Frame() + after - 1, "3,000,000");
        Frames(after);
        EXPECT_EQ(HasGoal(2), after == 29) << after;
        ShowNow("");
    }
    // Extra ball and replay share goal 4, so the goals must be cleared between them for each
    // picture to prove itself.
    const std::pair<CPBTableQuarrendon::PictureId, int> pictures[] = {{CPBTableQuarrendon::kExtraBall, 4},
                                                                      {CPBTableQuarrendon::kReplay, 4},
                                                                      {CPBTableQuarrendon::kMillion, 7}};
    for (const auto& [picture, goal] : pictures) {
        ForgetGoals();
        ShowPicture(timeline.Frame(), CPBTableQuarrendon::Picture(picture));
        Frames(1);
        EXPECT_EQ(GoalMask(), 1u << goal) << picture;
    }
}

TEST_F(QuarrendonTest, TheSoundSequenceAndTheBonusTotal) {
    Play();
    struct Run {
        std::vector<int> commands;
        bool recorded;
    };
    // 232 closes the sequence and records goal 6 only when 82 came twice before it. One 82
    // followed by 137 is not enough, nor is 232 alone.
    for (const Run& r : {Run{{82, 137, 232}, false}, Run{{82, 82, 232}, true}, Run{{232}, false}}) {
        ForgetGoals();
        for (int c : r.commands) EXPECT_EQ(T()->OnSoundCommand(c), 1);
        EXPECT_EQ(HasGoal(6), r.recorded) << r.commands.size();
    }
    // The bonus text, then the first frame with a number decides; a text without one waits.
    for (const auto& [total, recorded] : {std::pair{"200,000,000", true}, std::pair{"199,999,999", false}}) {
        ForgetGoals();
        // This text ends in the digit 0, yet that digit is not taken for the total: the progress
        // is still 1 after the next screen.
        ShowNow("TOTAL BONU0");
        ShowNow("BONUS X");
        EXPECT_EQ(T()->mGoalProgress[8], 1) << "no number yet";
        // The limit of 200,000,000 is included. Either total puts the progress back to 0, so the
        // bonus text must come again before another number can count.
        ShowNow(total);
        EXPECT_EQ(HasGoal(8), recorded) << total;
        EXPECT_EQ(T()->mGoalProgress[8], 0);
    }
}

TEST_F(QuarrendonTest, TheLaunchBoostRunsThirtyUpdatesAndSolenoidNineEndsIt) {
    // The plunger object must be in the loaded table, or mPlungerB would be null and the scale
    // could not be read.
    ASSERT_EQ(LoadWithRealBalls(3, SmokeObject("PlungerB", "PB_OBJECTTYPE_PLUNGERBUTTON")), 1)
        << mTrace.Text();
    UseTimeline();
    StartGame();
    ASSERT_NE(T()->mPlungerB, nullptr);
    EXPECT_FLOAT_EQ(T()->mPlungerB->mLaunchScale, 0.5f) << "the game start set it back";
    // The boost starts inside the switch call, before any update runs.
    T()->SetSwitch(11, 1);
    EXPECT_FLOAT_EQ(T()->mPlungerB->mLaunchScale, 1.0f);
    Frames(29);
    EXPECT_FLOAT_EQ(T()->LaunchStrength(), 1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(T()->mPlungerB->mLaunchScale, 0.5f);
    // A second boost, stopped after 3 of its 30 updates, so its end can only come from the
    // solenoid.
    T()->SetSwitch(11, 1);
    Frames(3);
    T()->OnSolenoid(9, 1);
    EXPECT_FLOAT_EQ(T()->mPlungerB->mLaunchScale, 1.0f) << "until the next update";
    Frames(1);
    EXPECT_FLOAT_EQ(T()->mPlungerB->mLaunchScale, 0.5f);
}

TEST_F(QuarrendonTest, RestingBallsInTheSpheresBecomeFixedPosts) {
    ASSERT_EQ(LoadWithRealBalls(3, ""), 1) << mTrace.Text();
    UseTimeline();
    StartGame();
    auto* ball = dynamic_cast<CPBBall*>(mTable->mBalls[0]);
    ASSERT_NE(ball, nullptr);
    ball->Activate();
    // The ball is moved along y only, so its distance from the centre is the number added: 150 is
    // inside the radius of 202, and 210 below is outside.
    ball->SetPosition(-9.1f, 2011.43f + 150.0f, 1852.92f);
    Frames(1);
    EXPECT_EQ(ball->mImmovable, 1);
    EXPECT_FLOAT_EQ(ball->mFixedPartnerRestitution, 0.001f);
    EXPECT_EQ(ball->mControlLock, 1);
    // A lower bound, since the update may already have taken some time off the cooldown.
    EXPECT_GT(ball->mBallSoundCooldownMs, 1900);
    ball->SetPosition(-9.1f, 2011.43f + 210.0f, 1852.92f);
    Frames(1);
    EXPECT_EQ(ball->mImmovable, 0) << "outside the radius of 202";
    EXPECT_FLOAT_EQ(ball->mFixedPartnerRestitution, 0.5f);
    EXPECT_EQ(ball->mControlLock, 0);
}

TEST_F(QuarrendonTest, TheSuperGameIsForOnePlayerWithALaterFirstPress) {
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    UseTimeline();
    EXPECT_EQ(gTable73GameOption, 0) << "the class clears it";
    for (int super : {0, 1}) {
        // Set before StartGame, which asks for three players; with the option on only one remains
        // and the first press waits 120 frames, not 60.
        gTable73GameOption = super;
        StartGame(3);
        EXPECT_EQ(gNumPlayers, super ? 1 : 3);
        EXPECT_EQ(gCabinetPresses.delayFrames, super ? 120 : 60);
        EXPECT_EQ(gCabinetPresses.perPressDelay[0], 90);
        EXPECT_EQ(gStartButtonHold, 50);
    }
    // The option is a global that outlives this test, so it is put back for the tests that follow.
    gTable73GameOption = 0;
}

TEST_F(QuarrendonTest, TheInitialsEndWithTheAwardText) {
    Play();
    ShowNow("SUPER-SCORE");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    ShowNow("AWARD 3 CREDITS");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    // Spanish for "game over", which ends the game in the machine state as well.
    ShowNow("JUEGO TERMINADO");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

} // namespace quarrendon_test
