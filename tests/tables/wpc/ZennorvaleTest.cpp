// Zennorvale: the flashers of solenoid 19, the first-in first-out trough with its power-ball
// switch, the hold-offs of the tilt and game-over texts after a launch, the camera views asked
// for by switches while one ball is free, and the goals from texts and pictures in sound-call
// windows (three in two stages).

#include "support/tables/RomTableRig.h"

#include "emu/core/BallQueue.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "table/CPBSaveData.h"
#include "tables/wpc/Zennorvale.h"

namespace zennorvale_test {

class ZennorvaleTest : public rom_table_rig::RomRigTest<CPBTableZennorvale> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
    // Six real balls (the sixth the power ball) in a trough of six places; a game started.
    void PlayWithBalls() {
        ASSERT_EQ(LoadWithRealBalls(6, ""), 1) << mTrace.Text();
        UseTimeline();
        StartGame();
    }
    CPBBall* BallAt(int slot) { return dynamic_cast<CPBBall*>(T()->mBalls[slot]); }
};

TEST_F(ZennorvaleTest, TheFlashersComeUpInTwoUpdatesAndFadeInTen) {
    Play();
    timeline.Solenoid(timeline.Frame(), 19, true);
    Frames(1);
    EXPECT_EQ(T()->mFlashLevel, 0.0f) << "read before the step";
    Frames(1);
    EXPECT_FLOAT_EQ(T()->mFlashLevel, 0.5f);
    Frames(2);
    EXPECT_FLOAT_EQ(T()->mFlashLevel, 1.0f) << "never above 1";
    timeline.Solenoid(timeline.Frame(), 19, false);
    Frames(2);
    EXPECT_FLOAT_EQ(T()->mFlashLevel, 0.9f);
    Frames(12);
    EXPECT_EQ(T()->mFlashLevel, 0.0f) << "never below 0";
}

TEST_F(ZennorvaleTest, TheTroughLeavesAPlaceEmptyAndSwitch26TellsThePowerBall) {
    PlayWithBalls();
    const BallQueue& trough = T()->mTrough;
    EXPECT_EQ(trough.PositionCount, 6);
    EXPECT_EQ(trough.BallCount, 5) << "one ball fewer than places";
    EXPECT_EQ(trough.FifoTags, 1);
    EXPECT_EQ(BallQueue_PeekTag(&trough), 1) << "the first ball in leaves first";
    ASSERT_NE(T()->PowerBall(), nullptr);
    EXPECT_EQ(T()->PowerBall()->mPowerBall, 1);
    EXPECT_EQ(BallAt(0)->mPowerBall, 0);
    struct Case {
        int tag;
        int switch26;
    };
    // Tag 0 (no ball known) leaves the switch as it was.
    for (const Case& c : {Case{6, 0}, Case{0, 0}, Case{1, 1}, Case{0, 1}, Case{6, 0}}) {
        T()->mTrough.Tag[0] = c.tag;
        Frames(1);
        EXPECT_EQ(Emu_GetSwitch(26), c.switch26) << c.tag;
    }
    // An eject moves the next tag to the front.
    T()->mTrough.Tag[0] = 1;
    T()->mTrough.Tag[1] = 6;
    ASSERT_EQ(BallQueue_Eject(&T()->mTrough), 1);
    Frames(1);
    EXPECT_EQ(Emu_GetSwitch(26), 0) << "the power ball is next";
}

TEST_F(ZennorvaleTest, TiltAndGameOverTextsWaitSixtyUpdatesAfterALaunch) {
    Play();
    struct Case {
        const char* text;
        int after; // updates after the launch the text shows
        bool taken;
    };
    const Case cases[] = {{"TILT", 58, false},       {"TILT", 59, true},
                          {"Game O#ver", 58, false}, {"Game O#ver", 59, true},
                          {"Sp#ielend#e", 70, true}, {"Fin de P#ar#tie", 70, true},
                          {"Game Over", 70, false},  {"GAME OVER", 70, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StartGame();
        gTilted = 0;
        EmuHW.MachineGameOver = 0;
        // Before the first launch of a game no game-over text counts.
        Show(timeline.Frame(), c.text);
        Frames(100);
        EXPECT_EQ(EmuHW.MachineGameOver, 0);
        gTilted = 0;
        Show(timeline.Frame(), "");
        Frames(1);
        T()->LaunchBall(nullptr);
        Frames(c.after);
        Show(timeline.Frame(), c.text);
        Frames(1);
        const bool taken = c.text[0] == 'T' ? gTilted != 0 : EmuHW.MachineGameOver != 0;
        EXPECT_EQ(taken, c.taken) << c.after;
        Show(timeline.Frame(), "");
        Frames(1);
    }
    StartGame();
    Show(timeline.Frame(), "ENTREZ INITIAL.");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
}

TEST_F(ZennorvaleTest, GoalsFromTextsAndPicturesInTheirWindows) {
    Play();
    struct Step {
        int command; // a sound call first (0: none)
        int wait;    // updates with nothing shown before the text
        const char* text;
        int picture = -1; // a goal picture shown in place of the text
    };
    struct Case {
        std::vector<Step> steps;
        int goal;
        bool recorded;
        int newest = 0; // the newest command of the history before the call (0: empty)
    };
    const std::vector<Case> cases = {
        {{{150, 239, "YELLOW AWARD"}}, 0, true},
        {{{150, 240, "YELLOW AWARD"}}, 0, false},
        {{{0, 0, "YELLOW AWARD"}}, 0, false},
        {{{272, 479, "EXTRA"}, {0, 119, "BALL"}}, 1, true},
        {{{269, 0, "EXTRA"}, {0, 120, "BALL"}}, 1, false},
        {{{275, 0, "BALL"}}, 1, false},
        {{{416, 0, "GUM-BALL"}, {0, 10, "COMBO"}}, 2, true},
        {{{172, 0, "DEAD END"}}, 3, true, 152},
        {{{172, 0, "DEAD END"}}, 3, false, 151},
        {{{10, 0, "SHOOT PLAYER PIANO"}}, 4, true},
        {{{242, 14, "", 0}}, 5, true},
        {{{242, 15, "", 0}}, 5, false},
        {{{248, 0, "JACKPOT DOUBLED"}, {0, 0, "BY POWERBALL"}}, 6, true},
        {{{297, 0, "BY POWERBALL"}}, 6, false},
        {{{416, 0, "4-WAY COMBO"}}, 7, true},
        {{{248, 0, "MANIA JACKPOT"}}, 8, true},
        {{{404, 0, "", 1}}, 9, true},
        {{{404, 0, "", 2}}, 9, true},
        {{{404, 0, "", 0}}, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "goal " << c.goal << " " << c.steps.front().text);
        ForgetGoals();
        if (c.newest) SetSoundHistory({3, c.newest});
        else SetSoundHistory({});
        for (const Step& s : c.steps) {
            if (s.command) T()->OnSoundCommand(s.command);
            Show(timeline.Frame(), "");
            DarkDisplay(timeline.Frame());
            Frames(s.wait);
            Show(timeline.Frame(), s.text);
            if (s.picture >= 0) ShowPicture(timeline.Frame(), CPBTableZennorvale::GoalPicture(s.picture));
            Frames(1);
        }
        EXPECT_EQ(HasGoal(c.goal), c.recorded);
        Show(timeline.Frame(), "");
        DarkDisplay(timeline.Frame());
        Frames(1);
    }
}

TEST_F(ZennorvaleTest, SwitchesAskForViewsWhileOneBallIsFree) {
    PlayWithBalls();
    CPBBall* rolling = BallAt(0);
    CPBBall* other = BallAt(1);
    rolling->Activate();
    other->Activate();
    rolling->SetPosition(0, -1000, 0);
    // The second ball rests in the gumball machine's zone: one ball is free.
    other->SetPosition(-985.33f, 2057.9f, 206.41f);
    ASSERT_EQ(T()->CountFreeBalls(), 1);
    T()->SetSwitch(44, 1);
    EXPECT_EQ(T()->mCamera12Request, 1);
    EXPECT_EQ(Emu_GetSwitch(44), 1) << "the machine has it too";
    T()->SetSwitch(75, 1);
    EXPECT_EQ(T()->mCamera12Request, 0);
    // Two balls rolling: no view, the machine still has the switch.
    other->SetPosition(500, -1000, 0);
    ASSERT_EQ(T()->CountFreeBalls(), 2);
    T()->SetSwitch(44, 0);
    T()->SetSwitch(44, 1);
    EXPECT_EQ(T()->mCamera12Request, 0);
    EXPECT_EQ(Emu_GetSwitch(44), 1);
    // Table switch 200 never reaches the machine; with the operator's option it drops the view.
    other->SetPosition(-985.33f, 2057.9f, 206.41f);
    EXPECT_EQ(T()->SetSwitch(200, 1), 1);
    EXPECT_EQ(T()->mCamera14Request, 1);
    T()->SetSwitch(58, 1);
    EXPECT_EQ(T()->mCamera14Request, 0);
    CPBSaveData::Image()->multiballCameraOff = 1;
    T()->SetSwitch(200, 1);
    EXPECT_EQ(T()->mCamera14Request, 0);
    CPBSaveData::Image()->multiballCameraOff = 0;
    // Switch 56 holds the switch-74 view for two seconds, then drops it.
    other->Deactivate();
    other->SetPosition(5000, 5000, 0);
    ASSERT_EQ(T()->CountFreeBalls(), 1);
    T()->SetSwitch(74, 1);
    ASSERT_EQ(T()->mCamera13Request, 1);
    T()->SetSwitch(56, 1);
    EXPECT_EQ(T()->mCamera13HoldMs, 2000);
    const int updates = 2000 / gFrameTimeMs;
    Frames(updates - 1);
    EXPECT_EQ(T()->mCamera13Request, 1);
    Frames(1);
    EXPECT_EQ(T()->mCamera13Request, 0);
    EXPECT_EQ(T()->mCamera13HoldMs, 0);
}

} // namespace zennorvale_test
