// The second sound-command page: dialling with wrap to the far end, playing through the table's
// filter and duplicate links, and the drawn page.
#include "emu/core/EmuFixture.h"

#include "boards/SoundCommander2.h"
#include "boards/WpcSound.h"

#include "emu/core/EmuHooks.h"
#include "emu/core/SoundChannels.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sound_commander_test {

// One call of the text hook: position and a copy of the string, which stays valid after the call
// returns.
struct DrawnText {
    float x, y;
    std::string text;
};
std::vector<DrawnText> gDrawn;

// Replaces the platform's text hooks with recorders, so the page can be checked as a list of
// positions and strings without a screen.
class SoundCommander2Test : public EmuTest {
protected:
    void SetUp() override {
        EmuTest::SetUp();
        gDrawn.clear();
        SoundCommander2_Current = 0;
        SoundCommander.SingleStep = 0;
        EmuPlatformHooks h{};
        h.selectDebugTextStyle = [] {};
        // A fixed height makes the expected y values simple: each line lies 20 below the one
        // before.
        h.lineHeight = [] { return 20.0f; };
        h.setTextFlags = [](int) {};
        h.drawText = [](float x, float y, const char* t) { gDrawn.push_back({x, y, t}); };
        Emu_SetPlatformHooks(&h);
    }
    // The selected command and the step mode are globals that outlive the fixture, so they are put
    // back to zero here as well as in SetUp.
    void TearDown() override {
        SoundCommander2_Current = 0;
        SoundCommander.SingleStep = 0;
        EmuTest::TearDown();
    }

    // The drawn line that starts with the prefix, or an empty record.
    static DrawnText Line(const std::string& prefix) {
        for (const DrawnText& d : gDrawn)
            if (d.text.rfind(prefix, 0) == 0) return d;
        return {0, 0, ""};
    }
};

TEST_F(SoundCommander2Test, StepsWrapToTheFarEnd) {
    // Actions 1 and 2 step by one, 3 and 4 by n, and 0 clears; 9 is unknown and changes nothing. A
    // step past an end lands on the opposite end and drops the remainder: 0xFF0 + 50 passes 0xFFF
    // and gives 0, not 34, and 20 - 50 gives 0xFFF.
    struct Case {
        int start, n, action, expected;
    } const cases[] = {
        {0xFFF, 50, 1, 0}, {0, 50, 2, 0xFFF}, {20, 50, 4, 0xFFF},    {0xFFF, 50, 3, 0},
        {0xFF0, 50, 3, 0}, {10, 50, 3, 60},   {100, 50, 4, 50},      {0xFFE, 50, 1, 0xFFF},
        {1, 50, 2, 0},     {0x123, 50, 0, 0}, {0x123, 50, 9, 0x123},
    };
    for (const Case& c : cases) {
        SoundCommander2_Current = c.start;
        SoundCommander2_Input(c.n, c.action);
        EXPECT_EQ(SoundCommander2_Current, c.expected) << c.start << " action " << c.action;
    }
    // Steps select only; nothing plays.
    EXPECT_EQ(Emu_SoundChannels[0].Command, 0);
}

TEST_F(SoundCommander2Test, ClearStopsChannelZeroEvenWhenSilent) {
    sounds.SetRow(0x40, 0x1040, 0, 0);
    StartMachine();
    // Clearing must also work before anything has played on the channel.
    SoundCommander2_Input(50, 0);
    EXPECT_FALSE(VoiceOf(0).playing);
    SoundCommander2_Current = 0x40;
    SoundCommander2_Input(50, 5);
    EXPECT_TRUE(VoiceOf(0).playing);
    SoundCommander2_Input(50, 0);
    EXPECT_FALSE(VoiceOf(0).playing);
    EXPECT_EQ(SoundCommander2_Current, 0);
}

TEST_F(SoundCommander2Test, PlaysTheRootOnTheRootsChannelAfterTheFilter) {
    sounds.SetRow(0x20, 0x1020, 0, 4);
    sounds.SetRow(0x10, 0, 0, 2, 0, 0, 0x20); // a duplicate of 0x20 with its own channel 2
    sounds.SetRow(0x30, 0x1030, 0, 6);
    sounds.SetRow(0x50, 0x1050, 0, 1);
    StartMachine();
    // Something already playing is stopped first.
    Emu_PlaySoundCmd(0x50, 1, 31);
    ASSERT_TRUE(VoiceOf(1).playing);

    SoundCommander2_Current = 0x10;
    // Row 0x10 links to 0x20, so the root command 0x20 plays on the root's channel 4. The
    // duplicate's own channel 2 is not used for playing.
    SoundCommander2_Input(50, 5);
    EXPECT_EQ(Emu_SoundChannels[4].Command, 0x20);
    EXPECT_EQ(VoiceOf(4).rsid, 0x1020u);
    EXPECT_EQ(Emu_SoundChannels[4].Volume, 31);
    EXPECT_FALSE(VoiceOf(1).playing);
    EXPECT_EQ(SoundCommander2_Current, 0x10);
    // The page keeps the selected number and its own row's channel.
    SoundCommander2_Draw(0, 0);
    EXPECT_EQ(Line("Current").text, "Current Sound Command: 0010 (16) - Channel #(2)");

    // The table's filter turns the selection into another command before the links are followed.
    EmuHW.FilterSoundCommand = [](int c) { return c == 0x10 ? 0x30 : c; };
    // The filter turns 0x10 into 0x30, which has no link and plays on channel 6. The sound left on
    // channel 4 by the earlier play is stopped first.
    EXPECT_EQ(SoundCommander2_PlayCurrent(), 1);
    EXPECT_EQ(Emu_SoundChannels[6].Command, 0x30);
    EXPECT_FALSE(VoiceOf(4).playing);
}

TEST_F(SoundCommander2Test, DrawsThePage) {
    sounds.SetRow(0xABC, 0x1ABC, 0, 7);
    StartMachine();
    SoundCommander2_Current = 0xABC;
    SoundCommander.SingleStep = 1;
    SoundCommander2_Draw(100, 40);
    // The y values are 40 plus 20 per line. The jumps from 60 to 100 and from 100 to 140 are blank
    // lines, which take up height but make no text call, so seven entries are expected.
    const std::vector<std::pair<float, std::string>> expected = {
        {40, "* Sound Commander Mode #2 *"},
        {60, "Trigger Step Mode: Single"},
        {100, "Current Sound Command: 0ABC (2748) - Channel #(7)"},
        {140, "*- Instructions -*"},
        {160, "Left / Right Triggers: Change Sound Command #"},
        {180, "A: Play Cmd, Y: Clear Cmd, X / B: Change Sound Command # (Faster)"},
        {200, "Rt. Stick Push Down: Toggle Step Mode"},
    };
    // Must stop the test on a mismatch, because the loop indexes gDrawn by the expected count.
    ASSERT_EQ(gDrawn.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(gDrawn[i].x, 100.0f);
        EXPECT_EQ(gDrawn[i].y, expected[i].first);
        EXPECT_EQ(gDrawn[i].text, expected[i].second);
    }
    gDrawn.clear();
    SoundCommander.SingleStep = 0;
    SoundCommander2_Draw(0, 0);
    EXPECT_EQ(Line("Trigger").text, "Trigger Step Mode: Normal");
}

TEST_F(SoundCommander2Test, WithoutACommandTableTheChannelIsMinus999) {
    // Starts the machine with a bare Init hook and gives it no sound rows, so the channel lookup
    // has nothing to find.
    EmuHW.Init = InitOk;
    ASSERT_EQ(Emu_Init(), 1);
    for (int command : {0, 0x10, 0xFFF}) {
        gDrawn.clear();
        SoundCommander2_Current = command;
        SoundCommander2_Draw(0, 0);
        EXPECT_NE(Line("Current").text.find("- Channel #(-999)"), std::string::npos) << command;
        // Playing must be harmless here too: the check after the loop finds no voice started by
        // any of the three commands.
        SoundCommander2_Input(50, 5);
    }
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) EXPECT_FALSE(VoiceOf(c).playing) << c;
}

} // namespace sound_commander_test
