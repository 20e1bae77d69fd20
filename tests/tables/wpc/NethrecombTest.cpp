// Nethrecomb: the goals from sound calls and display texts, the detector that also reads attract
// mode, the filter of command 16; its chaser lamps and hologram on a fixture playfield.

#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "emu/core/EmuHW.h"
#include "emu/core/SoundCommands.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/Nethrecomb.h"
#include "tables/wpc/NethrecombToys.h"

#include <algorithm>

namespace nethrecomb_test {

// Checks the goals, the state detector and the sound filter on a scripted timeline, then two toys
// on a fixture playfield. A sound command either records a goal itself or opens a window in which
// a display text must appear. The music command on channel 3 steers both the filter and the search
// for the initials text. The toy tests call the hooks and callbacks directly and read the
// resulting levels.
class NethrecombTest : public rom_table_rig::RomRigTest<CPBTableNethrecomb> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x386, text); }
};

TEST_F(NethrecombTest, GoalsFromSoundCallsAndTheirWindows) {
    struct Case {
        int command;
        const char* text;
        int shownAfter;
        uint32_t goals;
    };
    // A row with an empty text records its goal by the command alone; the others need the text
    // inside a window. After 179 a text 239 frames later still counts, and one 240 frames later
    // does not.
    const Case cases[] = {
        {66, "", 0, 1u << 0},           {172, "", 0, 1u << 1},
        {150, "", 0, 1u << 2},          {182, "", 0, 1u << 3},
        {6, "", 0, 1u << 4},            {179, "TO START MOVIE", 239, 1u << 4},
        {179, "LOCK A BALL", 240, 0},   {173, "", 0, 1u << 5},
        {206, "EVERYTHING", 100, 1u << 7}, {77, "", 0, 1u << 8},
        {10, "SUPER SCORING", 30, 1u << 9}, {5, "", 0, 0},
    };
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ForgetGoals();
        Show(timeline.Frame(), "");
        // The command comes one frame after the blank text, so a text left from the row before is
        // gone when the window opens.
        const int call = timeline.Frame() + 1;
        timeline.Sound(call, c.command);
        Show(call + c.shownAfter, c.text);
        // One update reads the blank, one the command, and the rest reach the text: a delay of 239
        // needs 241 updates, the last of which reads it.
        Frames(2 + c.shownAfter);
        // The whole mask is compared, so a row also fails if it records a goal besides its own.
        EXPECT_EQ(GoalMask(), c.goals);
    }
    // 66 while 340 is among the last ten commands records goals 0 and 6 together.
    ForgetGoals();
    // The history is emptied so that 340 and the commands 1 to 9 make up exactly ten entries, with
    // 340 the oldest that can still count.
    Emu_SoundHistory = {};
    Emu_RecordSoundCmd(340);
    for (int c = 1; c < 10; ++c) Emu_RecordSoundCmd(c);
    T()->OnSoundCommand(66);
    EXPECT_EQ(GoalMask(), (1u << 0) | (1u << 6));
    // A done goal arms nothing.
    T()->OnSoundCommand(10);
    // Command 54 must leave the progress of goal 7 at 0 because the goal is already marked as
    // completed.
    T()->mGoalCompleted[7] = 1;
    T()->OnSoundCommand(54);
    EXPECT_EQ(T()->mGoalProgress[7], 0);
}

TEST_F(NethrecombTest, TheDetectorAndTheFilterFollowTheMusicChannel) {
    Play();
    SetChannel(3, 0);
    EXPECT_EQ(T()->FilterSoundCommand(16), 16);
    SetChannel(3, 5);
    // The music command shows in the low digits of the result: 5 on channel 3 gives 0xE05. Other
    // commands, such as 17, pass unchanged.
    EXPECT_EQ(T()->FilterSoundCommand(16), 0xE05);
    EXPECT_EQ(T()->FilterSoundCommand(17), 17);
    ShowAt(timeline.Frame(), 0x386, "GREAT SCORE");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0) << "only while the music plays command 1";
    // The text stays on the display and only the music changes. The detector must therefore look
    // at a text again on later updates, not just when it first appears.
    SetChannel(3, 1);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    ShowAt(timeline.Frame(), 0x386, "TILT");
    Frames(1);
    // Both flags are cleared by hand while TILT is still showing, so the tilt seen below can come
    // only from this call to FollowGameState.
    gGameStarted = 0;
    gTilted = 0;
    T()->FollowGameState();
    EXPECT_EQ(gTilted, 1) << "without a game too";
    // The sound channels are shared by the tests, so the music is set back to 0 at the end.
    SetChannel(3, 0);
}

class NethrecombToysTest : public ext_toy_fixture::ExtToyTest<CPBTableNethrecomb> {
protected:
    void TearDown() override {
        // The chaser levels are global and would carry over into the next test if they were not
        // cleared.
        std::fill(std::begin(NHBChaserLevels), std::end(NHBChaserLevels), 0u);
        ExtToyTest::TearDown();
    }
};

TEST_F(NethrecombToysTest, TheChaserDarkensOneLampAGroupAtItsGiLevels) {
    CPBUnique* chaser = Toy("Chaser", kCBNethrecombChaserLamps);
    field->Finish();
    // Lamps 0 to 23 take their level from GI[0] and lamps 24 to 31 from GI[3], so two different
    // levels show which one each lamp follows.
    EMUIO.GI[0] = 6;
    EMUIO.GI[3] = 2;
    NHBChaserHook(0x88); // both phase bits: position 3 dark
    for (int i = 0; i < 32; ++i) EXPECT_EQ(NHBChaserLevels[i], i % 4 == 3 ? 0u : (i < 24 ? 6u : 2u)) << i;
    Updates(chaser, 1);
    // The update reduces the levels to on or off: 6 and 2 both light the lamp with 1.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(table->mLighting.GetUniqueLight(i), i % 4 == 3 ? 0 : 1) << i;
    EMUIO.GI[0] = 0;
    // With only bit 3 set, position 1 of each group of four is dark. Lamp 25 (25 % 4 = 1) reads 0
    // while lamp 24 keeps the 2 of GI[3].
    NHBChaserHook(0x08);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(NHBChaserLevels[i], 0u) << i;
    EXPECT_EQ(NHBChaserLevels[25], 0u);
    EXPECT_EQ(NHBChaserLevels[24], 2u);
}

TEST_F(NethrecombToysTest, TheHologramFadesInWhileHeldAndOutAfterItsHoldTime) {
    CPBUnique* hologram = Toy("Hologram", kCBNethrecombHologram, {2, 0.25f, 32});
    field->Finish();
    auto* s = PBUnique_State<NethrecombHologramState>(hologram);
    EXPECT_EQ(s->frameCount, -1) << "no picture package";
    hologram->onSolenoid(hologram, 1, 9);
    Updates(hologram, 1);
    EXPECT_FLOAT_EQ(s->level, 0.25f) << "visible on the first update";
    // Six steps of 0.25 would add up to 1.5; the level must stop at 1.
    Updates(hologram, 5);
    EXPECT_FLOAT_EQ(s->level, 1.0f);
    EXPECT_EQ(s->frame, 0) << "without pictures it stays on the first";
    hologram->onSolenoid(hologram, 0, 9);
    // The hold time of 32 ms lasts two updates of 16 ms. The first leaves the level at 1, and the
    // second, at the start of the loop, already lowers it to 0.75.
    Updates(hologram, 1); // 16 ms of 32
    EXPECT_FLOAT_EQ(s->level, 1.0f);
    std::vector<float> levels;
    for (int i = 0; i < 4; ++i) {
        Updates(hologram, 1);
        levels.push_back(s->level);
    }
    EXPECT_EQ(levels, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f}));
    hologram->onSolenoid(hologram, 1, 9);
    // The hologram is brought up again first, so that the reset has a level and an active flag to
    // clear.
    Updates(hologram, 1);
    hologram->onReset(hologram, 2);
    EXPECT_FLOAT_EQ(s->level, 0.0f);
    EXPECT_EQ(s->active, 0);
}

} // namespace nethrecomb_test
