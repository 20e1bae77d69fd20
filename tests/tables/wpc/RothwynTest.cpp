// Rothwyn: the goals of display texts and their windows, the sound calls, the detector that also
// reads attract mode, the serve camera, the stopper light and the three attract states.

#include "support/tables/RomTableRig.h"

#include "emu/core/EmuHW.h"
#include "tables/wpc/Rothwyn.h"

namespace rothwyn_test {

// Runs the table against a scripted timeline: texts, sound calls and lamps are entered for given
// frames, Frames lets the table read them, and the goals, globals or table fields are checked
// afterwards. Other checks call the table's own handlers directly, without a frame in between.
// Play comes first in each test, and the goals are forgotten between cases because their bits add
// up.
class RothwynTest : public rom_table_rig::RomRigTest<CPBTableRothwyn> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
    // The text is entered for the current frame and the frames are run before returning, so the
    // table has read it when the caller checks.
    void Step(const char* text, int frames = 1) {
        Show(timeline.Frame(), text);
        Frames(frames);
    }
};

TEST_F(RothwynTest, GoalsOfTextsAndTheirWindows) {
    struct Case {
        int command;
        std::vector<std::pair<int, const char*>> texts; // (frames after the call, text)
        uint32_t goals;
    };
    // A window shuts on its last frame: after call 145 the text counts at 59 and no longer at 60.
    // The two-text goals count from the first text, shown at frame 1, so JUMPS at 120 is 119 later
    // and counts while 121 is 120 later and does not. ULTIMATE! likewise passes at 19 and fails at
    // 20.
    const Case cases[] = {
        {0, {{1, "TRAINING JEWEL"}}, 1u << 0},
        {0, {{1, "FINISHING BONUS"}}, 1u << 4},
        {0, {{1, "CASH PRIZE"}}, 1u << 6},
        {0, {{1, "YOU WON THE FIGHT"}}, 1u << 2},
        {0, {{1, "YOU KNOCKED HIM OUT"}}, 1u << 2 | 1u << 5},
        {145, {{59, "JAB COMBO"}}, 1u << 1},
        {145, {{60, "JAB COMBO"}}, 0},
        {0, {{1, "JAB COMBO"}}, 0},
        {1679, {{30, "MARRENDOLIVASTRINE"}}, 1u << 8},
        {0, {{1, "30,000,000"}, {2, ""}, {120, "JUMPS 12"}}, 1u << 7},
        {0, {{1, "30"}, {2, ""}, {121, "JUMPS"}}, 0},
        {0, {{1, "YOU ARE THE"}, {2, ""}, {20, "ULTIMATE!"}}, 1u << 9},
        {0, {{1, "YOU ARE THE"}, {2, ""}, {21, "ULTIMATE!"}}, 0},
    };
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.texts.back().second);
        ForgetGoals();
        Show(timeline.Frame(), "");
        // If the timeline stands at 100, the call falls on 101, a text at 59 on 160 and the blank
        // on 161. Running 62 frames then ends at 162, past the blank, so the next case starts with
        // no text left over.
        const int call = timeline.Frame() + 1;
        if (c.command) timeline.Sound(call, c.command);
        for (const auto& [after, text] : c.texts) Show(call + after, text);
        const int last = call + c.texts.back().first;
        Show(last + 1, "");
        Frames(last + 2 - timeline.Frame());
        EXPECT_EQ(GoalMask(), c.goals);
    }
}

TEST_F(RothwynTest, TheKnockoutWaitsForTheStandardGoalsAndCallsCountOnlyInAGame) {
    // Cleared before Play so that the standard goals are not taken as reached. The same text gave
    // goals 2 and 5 in the test above and gives goal 2 alone here.
    gTestGoals = 0;
    Play();
    Step("YOU KNOCKED HIM OUT");
    EXPECT_EQ(GoalMask(), 1u << 2) << "a wizard goal before five others";
    ForgetGoals();
    T()->mGameState = kPBGameNone;
    T()->OnSoundCommand(1836);
    EXPECT_FALSE(HasGoal(3));
    T()->mGameState = kPBGameBallInPlay;
    T()->OnSoundCommand(1836);
    EXPECT_TRUE(HasGoal(3));
    // A call for a goal already recorded arms nothing.
    *CPBSaveData::Goals(27) |= 1u << 1;
    // The bit was written straight into the save data, so the table's flags have to be refreshed
    // before the call, or 145 would arm goal 1 as usual.
    T()->RefreshGoalFlags();
    T()->OnSoundCommand(145);
    EXPECT_EQ(T()->mGoalProgress[1], 0);
    EXPECT_EQ(T()->FilterSoundCommand(54), 4);
    EXPECT_EQ(T()->FilterSoundCommand(55), 55);
}

TEST_F(RothwynTest, TheDetectorReadsAttractModeAndTheInitialsEndInThreeWays) {
    Play();
    auto detect = [this](const char* text) {
        Step(text);
        // Cleared after the frame has run and right before the direct call, so that
        // FollowGameState sees the text with no game started.
        gGameStarted = 0;
        T()->FollowGameState();
    };
    gTilted = 0;
    detect("TILT");
    EXPECT_EQ(gTilted, 1);
    detect("ENTER INITIALS");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    detect("MATCH FOR FREE GAME");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    detect("ENTER INITIALS");
    T()->OnSoundCommand(286);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    detect("ENTER INITIALS");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1) << "again in the frame it shows";
    // Set to 0 first so that the 1 below can come from the text. The same text is also the third
    // way out of the initials, after the match text and sound call 286.
    EmuHW.MachineGameOver = 0;
    detect("GAME OVER");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
}

TEST_F(RothwynTest, TheServeCameraTheStopperLightAndTheAttractStates) {
    Play();
    struct Case {
        int mode, state, after;
    };
    // The camera changes when the coil switches on in mode 3. The release and the other mode leave
    // it as it was.
    for (const Case& c : {Case{3, 1, 9}, Case{3, 0, 3}, Case{4, 1, 4}}) {
        T()->mCameraMode = c.mode;
        T()->OnSolenoid(1, c.state);
        EXPECT_EQ(T()->mCameraMode, c.after) << c.mode << " " << c.state;
    }
    timeline.Lamp(timeline.Frame(), 60, true);
    Frames(1);
    EXPECT_EQ(T()->mStopperTexture, RomRsid(3053, 121));
    timeline.Lamp(timeline.Frame(), 60, false);
    Frames(1);
    EXPECT_EQ(T()->mStopperTexture, RomRsid(3053, 120));
    bool seen[5] = {};
    // The state differs from one end of game to the next, so many are run. With three equal
    // chances, 40 runs would miss one of them about 3 x (2/3)^40 of the time, less than one in a
    // million.
    for (int i = 0; i < 40; ++i) {
        T()->EndGame(1);
        const uint32_t item = T()->mAttractStateRsid & 0xFFFF;
        ASSERT_EQ(T()->mAttractStateRsid >> 16, 3060u);
        // This has to stop the test on failure, as item indexes the five flags of seen next.
        ASSERT_TRUE(item == 1 || item == 3 || item == 4) << item;
        seen[item] = true;
    }
    EXPECT_TRUE(seen[1] && seen[3] && seen[4]);
}

} // namespace rothwyn_test
