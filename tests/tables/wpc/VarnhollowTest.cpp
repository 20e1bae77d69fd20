// Varnhollow: the title and product texts written into the ROM image (refused on a short image),
// the start speech, the folded and dropped sound commands, the ambient music after a won free
// game, the light level of flasher 19, and the goals.

#include "support/tables/RomTableRig.h"

#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "table/TableGlobals.h"
#include "tables/wpc/Varnhollow.h"

#include <cstring>
#include <tuple>

namespace varnhollow_test {

// Runs the table through game starts, display texts, sound commands and solenoid writes, and
// checks the ROM text, the commands that come back, one flasher's level and the goals.
// FilterSoundCommand returns what is to be played in place of a command, with 0 for a dropped one,
// while OnSoundCommand feeds the goals. Texts reach the table through the timeline and count once
// a frame has run, so the order of ShowNow and the command calls matters. Each test calls Play
// first, and those that change global ROM or sound state put it back.
constexpr uint32_t kTitle = 0x70D99;

class VarnhollowTest : public rom_table_rig::RomRigTest<CPBTableVarnhollow> {
protected:
    void Show(const std::string& text) { ShowAt(timeline.Frame(), 0x326, text); }
    // Running one frame makes the table read the text before the caller's next step.
    void ShowNow(const std::string& text) {
        Show(text);
        Frames(1);
    }
    // A fixed 12 bytes are read, zeros included, so what follows a shorter text is compared too.
    static std::string Title() { return std::string(reinterpret_cast<const char*>(Wpc_CpuRom.Data) + kTitle, 12); }
};

TEST_F(VarnhollowTest, GameStartWritesTheTitleAndGameEndTheProductText) {
    Play();
    // Title reads 12 bytes from this offset, so a smaller image must stop the test here.
    ASSERT_GE(Wpc_CpuRom.Size, kTitle + 12);
    EXPECT_EQ(Title(), "VARNE HOLLOW");
    ShowNow("GAME OVER");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    // The product text has 10 characters and is padded with two zeros; without them the last two
    // letters of the 12-character title would remain.
    EXPECT_EQ(Title(), std::string("SILVRDROME\0\0", 12));
    StartGame();
    EXPECT_EQ(Title(), "VARNE HOLLOW");
    T()->RestartGame();
    EXPECT_EQ(Title(), std::string("SILVRDROME\0\0", 12));
}

TEST_F(VarnhollowTest, AnImageTooShortForTheTitleIsLeftAlone) {
    Play();
    const uint32_t size = Wpc_CpuRom.Size;
    // One size is a single byte too short for the 12-byte text, the other is an empty image. The
    // trace is cleared for each, so the message found belongs to that call.
    for (uint32_t shortSize : {kTitle + 11, 0u}) {
        Wpc_CpuRom.Size = shortSize;
        mTrace.Clear();
        EXPECT_EQ(CPBTableVarnhollow::WriteProductText(), 0);
        EXPECT_NE(mTrace.Text().find("too short"), std::string::npos) << mTrace.Text();
    }
    // The size is restored before Title is read again; the unchanged title shows that the refused
    // writes touched nothing.
    Wpc_CpuRom.Size = size;
    EXPECT_EQ(Title(), "VARNE HOLLOW");
    const uint8_t* data = Wpc_CpuRom.Data;
    // Here the size is sufficient but there is no data, so the pointer needs its own check. It is
    // put back because the image is shared global state.
    Wpc_CpuRom.Data = nullptr;
    EXPECT_EQ(CPBTableVarnhollow::WriteTitleText(), 0);
    Wpc_CpuRom.Data = data;
}

TEST_F(VarnhollowTest, TheStartSpeechIsDrawnOnceOnAFreshGame) {
    Play();
    struct Case {
        uint8_t gate;
        uint32_t score;
        bool drawn;
    };
    // A draw needs both the gate byte at 7 and a score of 0; the second and third rows each break
    // one condition.
    for (const Case& c : {Case{7, 0, true}, Case{6, 0, false}, Case{7, 10, false}}) {
        ForgetGoals();
        WpcAddressSpace[0x1885] = c.gate;
        EMUIO.PlayerScores[0] = {0, c.score};
        const int first = T()->FilterSoundCommand(662);
        if (c.drawn) {
            // The draw may pick 662 itself, so all four results are accepted.
            EXPECT_TRUE(first == 660 || first == 662 || first == 612 || first == 676) << first;
        } else {
            EXPECT_EQ(first, 662);
        }
        // The flag is set even when nothing was drawn, so the choice is settled by the first 662.
        EXPECT_EQ(T()->mStartSpeechChosen, 1);
        EXPECT_EQ(T()->FilterSoundCommand(662), 662) << "every later one plays as it is";
    }
}

TEST_F(VarnhollowTest, TheFilterFoldsAndDropsCommands) {
    Play(3);
    EXPECT_EQ(T()->FilterSoundCommand(29), 27);
    struct Case {
        int command, played;
    };
    // Commands 4096 to 7423 are folded down by 3328: 4096 gives 768 and 7423 gives 4095. The rows
    // on both sides test the edges, with 4095 unchanged and 7424 giving -1.
    for (const Case& c : {Case{4095, 4095}, Case{4096, 768}, Case{7423, 4095}, Case{7424, -1}, Case{5, 5}})
        EXPECT_EQ(T()->FilterSoundCommand(c.command), c.played) << c.command;
    // Three players: three 216 are dropped, then it plays.
    EXPECT_EQ(mTable->mAddPlayersActive, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(T()->FilterSoundCommand(216), 0);
    EXPECT_EQ(T()->FilterSoundCommand(216), 216);
}

TEST_F(VarnhollowTest, AWonFreeGameReplacesTheEndOfGameMusic) {
    Play();
    // Command 16 is needed for the replacement; the last check repeats command 1 with only 3 in
    // the history, and it plays.
    SetSoundHistory({16, 3});
    ShowNow("MATCH");
    EXPECT_EQ(T()->FilterSoundCommand(1), 1) << "no free game yet";
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    ShowNow("FOR FREE GAME");
    EXPECT_EQ(T()->FilterSoundCommand(1), 0);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    // Command 4 itself still plays, but passing it through the filter sets a one-time watch whose
    // callback starts the replacement music.
    EXPECT_EQ(T()->FilterSoundCommand(4), 4);
    EXPECT_EQ(Emu_SoundEndWatch.Command, 4);
    EXPECT_EQ(Emu_SoundEndWatch.Once, 1);
    EXPECT_EQ(Emu_SoundEndWatch.Callback, &CPBTableVarnhollow::PlayFreeGameMusic);
    // The callback is called by hand instead of waiting for the sound to end. A command is placed
    // on channel 3 first, so that its clearing can be seen.
    SetChannel(3, 40);
    CPBTableVarnhollow::PlayFreeGameMusic(4);
    EXPECT_EQ(CPBWpcTable::ChannelCommand(3), 0);
    // The watch is global, so it is emptied here to keep its callback from firing later.
    Emu_SoundEndWatch = {};
    // Without 16 in the history command 1 plays.
    SetSoundHistory({3});
    EXPECT_EQ(T()->FilterSoundCommand(1), 1);
}

TEST_F(VarnhollowTest, Flasher19FollowsItsWritesInStepsOfAQuarter) {
    Play();
    const int frame = timeline.Frame();
    // Each frame makes six writes with bit 2 set, the bit for flasher 19, then one with every
    // other bit set. The count stops at 5, and the level climbs a quarter a frame from 0.25 to 1.
    // Light index 18 is flasher 19 counted from 0.
    for (int f = 0; f < 4; ++f)
        timeline.At(frame + f, [] {
            for (int i = 0; i < 6; ++i) Varnhollow_OnSolenoids17To24(0x04);
            Varnhollow_OnSolenoids17To24(0xFB);
        });
    for (float level : {0.25f, 0.5f, 0.75f, 1.0f}) {
        Frames(1);
        T()->UpdateLightLevels();
        EXPECT_EQ(T()->mFlasher19Writes, 5) << "at most five are counted";
        EXPECT_FLOAT_EQ(mTable->GetLightLevel(1, 18), level);
    }
    // A single write in the frame asks for a much lower level than five do, but the step is
    // limited to a quarter, so 1.0 falls to 0.75.
    timeline.At(timeline.Frame(), [] { Varnhollow_OnSolenoids17To24(0x04); });
    Frames(1);
    T()->UpdateLightLevels();
    EXPECT_FLOAT_EQ(T()->mFlasher19Level, 0.75f) << "down by a quarter toward 0.05";
}

TEST_F(VarnhollowTest, GoalsFromCommandsAndFromTextsInTheirWindows) {
    Play();
    struct Case {
        std::vector<int> history;
        int command;
        std::vector<const char*> texts;
        int goal;
        bool recorded;
    };
    // Rows in pairs isolate a condition: IS LIT counts for goal 0 only after QUELLOR FLIP, and
    // SPECIAL counts after 990 only with 240 in the history. Command 0 means that none is sent.
    const std::vector<Case> cases = {
        {{}, 368, {"500,000"}, 0, true},
        {{}, 368, {"IS LIT"}, 0, false},
        {{}, 368, {"QUELLOR FLIP", "IS LIT"}, 0, true},
        {{}, 0, {"INSTRUMENT BONUS"}, 1, false},
        {{}, 663, {}, 2, true},
        {{}, 16, {}, 2, true},
        {{}, 308, {"EXTRA BALL"}, 3, true},
        {{}, 1472, {"DRUV"}, 4, true},
        {{}, 22, {}, 4, true},
        {{}, 680, {""}, 6, true},
        {{240, 1}, 990, {"SPECIAL"}, 7, true},
        {{}, 990, {"SPECIAL"}, 7, false},
        {{}, 24, {"DORSK'S LAMENT"}, 8, true},
        {{}, 28, {"OF ROCK"}, 9, true},
        {{}, 27, {}, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " goal " << c.goal);
        ForgetGoals();
        ShowNow("");
        SetSoundHistory({});
        // Earlier commands are recorded without being passed to OnSoundCommand, so they cannot
        // earn goals themselves.
        for (int command : c.history) Emu_RecordSoundCmd(command);
        if (c.command) T()->OnSoundCommand(c.command);
        for (const char* text : c.texts) ShowNow(text);
        // Comparing the whole mask also catches a goal recorded by mistake: goal 7 must give
        // exactly 128.
        EXPECT_EQ(GoalMask(), c.recorded ? 1u << c.goal : 0u);
    }
    // Goals 1 and 5 wait for their text, then their command.
    const std::tuple<const char*, int, int> waits[] = {{"INSTRUMENT BONUS", 312, 1}, {"MOSH SUPER JACKPOT", 1693, 5}};
    for (const auto& [text, command, goal] : waits) {
        ForgetGoals();
        // The same command is sent before and after the text; only the second may count, which
        // shows that the text has to come first.
        T()->OnSoundCommand(command);
        EXPECT_FALSE(HasGoal(goal)) << text;
        ShowNow(text);
        T()->OnSoundCommand(command);
        EXPECT_TRUE(HasGoal(goal)) << text;
    }
    // 16 awards nothing once "MATCH" was seen; 1708 keeps goal 8's window shut.
    ForgetGoals();
    // Command 16 earned goal 2 in the table above, so here the earlier MATCH is what holds it
    // back. Likewise 24 opened goal 8's window there, and 1708 sent before it prevents that.
    ShowNow("MATCH");
    T()->OnSoundCommand(16);
    EXPECT_FALSE(HasGoal(2));
    T()->OnSoundCommand(1708);
    T()->OnSoundCommand(24);
    EXPECT_FALSE(T()->GoalWindowOpen(8));
}

} // namespace varnhollow_test
