// Zephrymoor: goals from texts, the sound-command history and sound calls; the renamed repeat of
// command 668; the big-points award added to the current player's score; the game over and
// initials from the display; the start presses of game mode 5.

#include "support/tables/RomTableRig.h"

#include "emu/core/EmuHW.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "tables/wpc/Zephrymoor.h"

namespace zephrymoor_test {

class ZephrymoorTest : public rom_table_rig::RomRigTest<CPBTableZephrymoor> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
};

TEST_F(ZephrymoorTest, Command668AfterItselfAnd118PlaysAs669) {
    Play();
    struct Case {
        std::vector<int> history;
        int command, played;
    };
    const Case cases[] = {{{668, 118}, 668, 669}, {{5, 118}, 668, 668}, {{668, 117}, 668, 668},
                          {{118, 668}, 668, 668}, {{668, 118}, 667, 667}};
    for (const Case& c : cases) {
        Emu_SoundHistory = {};
        for (int h : c.history) Emu_RecordSoundCmd(h);
        EXPECT_EQ(T()->FilterSoundCommand(c.command), c.played) << c.history[0] << " " << c.history[1];
    }
}

TEST_F(ZephrymoorTest, BigPointsAddTheMissedAwardUnlessTheMachineShowedIt) {
    Play();
    EMUIO.CurrentPlayer = 2;
    struct Case {
        std::vector<int> history;
        bool shown; // "BIG POINTS" showed in the updates before
        uint64_t added;
    };
    const Case cases[] = {{{663, 118}, false, 5000000},
                          {{668, 2, 3, 118, 4}, false, 10000000},
                          {{659, 118, 660}, false, 2000000},
                          {{663, 118}, true, 0},
                          {{663, 117}, false, 0},
                          {{118, 2, 3}, false, 0}};
    for (const Case& c : cases) {
        EMUIO.PlayerScores[1].Set(1000);
        if (c.shown) {
            Show(timeline.Frame(), "BIG POINTS");
            Frames(2);
            Show(timeline.Frame(), "");
            Frames(1);
            ASSERT_GT(T()->mBigPointsTimer, 0);
        }
        Emu_SoundHistory = {};
        for (int h : c.history) Emu_RecordSoundCmd(h);
        T()->OnSoundCommand(669);
        EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 1000 + c.added) << c.history[0];
        EXPECT_EQ(T()->mBigPointsTimer, 0) << "a 669 stops the window";
    }
    // The window of the machine's own text lasts 300 updates.
    Show(timeline.Frame(), "BIG POINTS");
    Frames(1);
    Show(timeline.Frame(), "");
    Frames(300);
    EXPECT_EQ(T()->mBigPointsTimer, 0);
    // A total past the low word carries into the high word.
    EMUIO.PlayerScores[1].Set(0xFFFFFFFFull);
    SetSoundHistory({661, 118});
    T()->OnSoundCommand(669);
    EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 0xFFFFFFFFull + 3000000);
}

TEST_F(ZephrymoorTest, GoalsFromTextsHistoryAndCalls) {
    Play();
    struct Case {
        const char* text; // shown for one update ("": none)
        std::vector<int> history;
        int music;   // the music channel's command (0: stopped)
        int command; // a sound call (0: none)
        int goal;
        bool recorded;
    };
    const Case cases[] = {
        {"SAND TRAP AWARD", {}, 0, 0, 1, true},
        {"IS LIT", {154, 3}, 0, 0, 0, true},
        {"IS LIT", {154, 3, 4}, 0, 0, 0, false},
        {"HOLE IN ONE", {161, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 0, 3, true},
        {"ALL DRIVES", {}, 39, 0, 6, true},
        {"ALL DRIVES", {}, 38, 0, 6, false},
        {"SKILL SHOT", {193, 1, 2, 3, 4}, 0, 0, 2, true},
        {"SKILL SHOT", {193, 1, 2, 3, 4, 5}, 0, 0, 2, false},
        {"", {}, 0, 5, 7, true},
        {"", {}, 0, 34, 4, true},
        {"", {}, 0, 423, 5, true},
        {"", {}, 0, 674, 8, true},
        {"", {}, 0, 20, 9, true},
        {"ENTER INITIALS", {}, 0, 20, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "goal " << c.goal << " " << c.text << " " << c.command);
        ForgetGoals();
        EmuHW.MachineEnterInitials = 0;
        Emu_SoundHistory = {};
        for (int h : c.history) Emu_RecordSoundCmd(h);
        SetChannel(3, c.music);
        Show(timeline.Frame(), c.text);
        Frames(1);
        if (c.command) T()->OnSoundCommand(c.command);
        EXPECT_EQ(HasGoal(c.goal), c.recorded);
        if (c.command == 20) { EXPECT_EQ(EmuHW.MachineEnterInitials, 0) << "command 20 ends the initials"; }
        Show(timeline.Frame(), "");
        Frames(1);
    }
    // Without the test option the wizard goals wait for the standard goals.
    gTestGoals = 0;
    ForgetGoals();
    T()->OnSoundCommand(5);
    EXPECT_FALSE(HasGoal(7));
}

TEST_F(ZephrymoorTest, GameOverAndInitialsFromTheDisplayAndModeFiveStartPresses) {
    Play();
    Show(timeline.Frame(), "ENTER INITIALS");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Show(timeline.Frame(), "GAME OVER");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    T()->OnSoundCommand(990);
    gGameMode = 5;
    ASSERT_EQ(T()->StartNewGame(1), 1);
    EXPECT_EQ(gCabinetPresses.delayFrames, 60);
    EXPECT_EQ(gCabinetPresses.perPressDelay[0], 60);
    EXPECT_EQ(gStartButtonHold, 50);
}

} // namespace zephrymoor_test
