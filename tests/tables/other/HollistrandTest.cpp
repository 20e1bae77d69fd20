// Hollistrand (16, Corvexa): goals from the main board's texts, the display, a held lamp and the
// sound commands (one on a run of commands); the tilt and game over that the sound commands
// confirm; command 2 played late; the multiball camera delay; the hammer and the diverter, two of
// each keeping their own state.

#include "OtherRig.h"

#include "boards/Corvexa.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "emu/core/EmuSwitches.h"
#include "support/tables/ExtToyFixture.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Hollistrand.h"

#include <cstring>
#include <vector>

namespace hollistrand_test {

// Feeds the table what a running game would leave behind (text in main board memory, three screen
// bytes in display memory, lamps and sound commands), then reads back goals, the tilt and the
// machine flags. Memory and lamps take effect when Frames runs updates, while OnSoundCommand and
// FilterSoundCommand act on the call itself, so the order of writes, frames and commands matters.
// Board memory and the sound history are globals, hence the clearing in SetUp and between cases. A
// second fixture calls the callbacks of single playfield objects directly and reads their state.
class HollistrandTest : public other_rig::OtherRigTest<CPBTableHollistrand> {
protected:
    void SetUp() override {
        OtherRigTest::SetUp();
        Screen({});
        // These 64 bytes, 0x550 to 0x58F, cover the places the text cases write to, the last
        // ending at 0x57B.
        std::memset(Corvexa_Memory + 0x550, 0, 0x40);
    }
    // Short lists are padded with zeros, so Screen({}) blanks the screen; bytes after the third
    // are dropped.
    static void Screen(std::vector<uint8_t> bytes) {
        bytes.resize(3, 0);
        std::memcpy(CorvexaDmd_Memory + 0x100, bytes.data(), 3);
    }
    // Copies no terminating zero, so older text behind the new one stays until the area is
    // cleared.
    static void Say(uint32_t address, const char* text) { std::memcpy(Corvexa_Memory + address, text, std::strlen(text)); }
    static void History(std::vector<int> commands) { // oldest first
        Emu_SoundHistory = {};
        for (int c : commands) Emu_SoundHistory.Commands[Emu_SoundHistory.Count++] = c;
    }
};

TEST_F(HollistrandTest, TextsScreensAndCommandsCompleteTheirGoals) {
    Play();
    struct Text {
        uint32_t address;
        const char* text;
        int goal;
    };
    // The last case differs from the one before it in a single lower-case letter: the text must
    // match exactly, and -1 means that no goal may be set.
    for (const Text& t : {Text{0x55A, "QUIBBEN JACKPOT     IS LIT ", 4}, Text{0x56A, "COMBO ", 1},
                          Text{0x576, "COMBO ", 1}, Text{0x562, "MILLION PLUS", 6}, Text{0x562, "MILLION PLUs", -1}}) {
        ForgetGoals();
        Say(t.address, t.text);
        Frames(1);
        // Comparing the whole mask also proves that no other goal was set; goal 4 expects 1 << 4 =
        // 16.
        EXPECT_EQ(GoalMask(), t.goal < 0 ? 0u : 1u << t.goal) << t.text;
        std::memset(Corvexa_Memory + 0x550, 0, 0x40);
    }
    ForgetGoals();
    Screen({0x02, 0x9B, 0xD8});
    Frames(1);
    EXPECT_TRUE(HasGoal(8));
    Screen({});

    struct Command {
        int command;
        int goal;
    };
    for (const Command& c : {Command{109, 2}, Command{344, 3}, Command{148, 5}, Command{343, 7}, Command{577, 9},
                             Command{696, 4}}) {
        ForgetGoals();
        mTable->OnSoundCommand(c.command);
        EXPECT_EQ(GoalMask(), 1u << c.goal) << c.command;
    }
    // Goal 0: 448, 8, 140 newest, 64 fourth or fifth newest, then 336.
    struct Run {
        std::vector<int> history;
        bool recorded;
    };
    // Counting back from the newest, 64 is fifth in the first run, fourth in the second and sixth,
    // too old, in the third. The fourth run has 8 and 140 swapped.
    for (const Run& r : {Run{{64, 1, 448, 8, 140}, true}, Run{{64, 448, 8, 140}, true},
                         Run{{64, 1, 2, 448, 8, 140}, false}, Run{{64, 1, 448, 140, 8}, false}}) {
        ForgetGoals();
        History(r.history);
        mTable->OnSoundCommand(336);
        EXPECT_EQ(HasGoal(0), r.recorded) << r.history.size();
    }
    Emu_SoundHistory = {};

    // Lamp 4 lit 300 updates is not enough, 301 are; the count then starts again.
    ForgetGoals();
    SetLamp(4, true);
    Frames(300);
    EXPECT_FALSE(HasGoal(3));
    Frames(1);
    EXPECT_TRUE(HasGoal(3));
    EXPECT_EQ(T()->mLamp4Count, 0);
    SetLamp(4, false);
}

TEST_F(HollistrandTest, SoundCommandsConfirmTheTiltAndTheGameOver) {
    Play();
    mTable->OnSoundCommand(454);
    EXPECT_EQ(gTilted, 0) << "no tilt screen seen";
    // The screen is shown for one update and blanked before the command, so the tilt at 454
    // depends on the table remembering it.
    Screen({0x02, 0x9B, 0xE1});
    Frames(1);
    Screen({});
    Frames(1);
    mTable->OnSoundCommand(454);
    EXPECT_EQ(gTilted, 1) << "the tilt screen was seen";
    Frames(1);
    EXPECT_EQ(gTilted, 0) << "it stays only while the screen shows";
    mTable->OnSoundCommand(454);
    EXPECT_EQ(gTilted, 0) << "454 took the screen";

    mTable->OnSoundCommand(472);
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "the initials have not ended";
    Screen({0x0B, 0x9B, 0x7D});
    Frames(1);
    // No update runs between this blanking and 474, so the end of the initials must have been
    // noted in the frame before.
    Screen({});
    mTable->OnSoundCommand(474);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

TEST_F(HollistrandTest, CommandTwoPlaysThirtyUpdatesLateAndTheAddedPlayersAreQuiet) {
    Play();
    Emu_SoundHistory = {};
    // The returned 0 withholds the command; the table plays it itself once the wait is over.
    EXPECT_EQ(mTable->FilterSoundCommand(2), 0);
    Frames(20);
    EXPECT_EQ(mTable->FilterSoundCommand(2), 0) << "a second one restarts the wait";
    // At this point 49 updates have passed since the first request but only 29 since the second,
    // so a wait that did not restart would already have played it.
    Frames(29);
    EXPECT_NE(RomTable_NewestCommand(), 2);
    Frames(1);
    EXPECT_EQ(RomTable_NewestCommand(), 2);
    // The initials entry cancels a waiting command.
    Emu_SoundHistory = {};
    mTable->FilterSoundCommand(2);
    Screen({0x03, 0x9B, 0xDE});
    // Forty updates are more than the wait of 30, so a command still waiting would have been
    // played by now.
    Frames(40);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    EXPECT_NE(RomTable_NewestCommand(), 2);
    EXPECT_EQ(mTable->FilterSoundCommand(31), 31);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    Screen({});

    mTable->mAddPlayersActive = 2;
    EXPECT_EQ(mTable->FilterSoundCommand(566), 0);
    EXPECT_EQ(mTable->FilterSoundCommand(565), 0);
    EXPECT_EQ(mTable->FilterSoundCommand(567), 567);
    EXPECT_EQ(mTable->FilterSoundCommand(8), 8) << "before the initials ended";

    mTable->SetMultiballCameraDelay(1);
    EXPECT_EQ(mTable->mMultiballCameraDelay, -3000);
    mTable->SetMultiballCameraDelay(0);
    EXPECT_EQ(mTable->mMultiballCameraDelay, 3000) << "no Trap1 here";
}

// ---- The toys ----

class HollistrandToysTest : public ext_toy_fixture::ExtToyTest<CPBTableHollistrand> {
protected:
    // Levels from speeds 10, 20, 30, 40; 5 degrees a level; level 4 holds 100 ms; values 0.1 .. 0.5.
    CPBUnique* Hammer(const char* name) {
        return Toy(name, kCBHollistrandHammer, {10, 20, 30, 40, 5, 100, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    }
    static int Level(CPBUnique* hammer) { return PBUnique_State<HollistrandHammerState>(hammer)->level; }
    // Packs the three switches into decimal digits: 100 is only 41 closed, 101 is 41 and 43, 10 is
    // only 42, and 0 is none.
    static int Switches() { return Emu_GetSwitch(41) * 100 + Emu_GetSwitch(42) * 10 + Emu_GetSwitch(43); }
};

TEST_F(HollistrandToysTest, TheHammerRisesByTheBallsSpeedAndFallsBackOnItsSolenoid) {
    CPBUnique* hammer = Hammer("Hammer");
    CPBUnique* second = Hammer("HammerB");
    CPBBall* ball = BallInPlay();
    EXPECT_EQ(Switches(), 100);
    struct Case {
        float speed;
        int level; // reached from rest
        int switches;
    };
    // The limits are tried at their edges: exactly 10 leaves the hammer at rest, while exactly 20
    // and 40 already reach levels 2 and 4. A speed of -50 does not count, however large.
    for (const Case& c : {Case{-50, 0, 100}, Case{10, 0, 100}, Case{19.9f, 1, 101}, Case{20, 2, 1}, Case{39, 3, 0},
                          Case{40, 4, 10}}) {
        hammer->onReset(hammer, 2);
        // A hit cannot lower the hammer, so each case has to start from level 0 to show what its
        // own speed gives.
        PBUnique_State<HollistrandHammerState>(hammer)->level = 0;
        Updates(hammer, 5); // debounce over
        Touch(hammer, ball, {0, c.speed, 0});
        EXPECT_EQ(Level(hammer), c.level) << c.speed;
        if (c.level > 0) {
            EXPECT_EQ(Switches(), c.switches) << c.speed;
        }
    }
    EXPECT_FLOAT_EQ(hammer->mPhysics.elasticity, 0.5f);
    EXPECT_EQ(Level(second), 0) << "the second hammer keeps its own state";
    Touch(second, ball, {0, 25, 0});
    EXPECT_EQ(Level(second), 2);
    EXPECT_EQ(Level(hammer), 4);
    // Level 4 holds 100 ms (seven 16 ms updates), then stays at 3.
    Updates(hammer, 6);
    // Six updates make 96 ms, just short of the 100; the seventh makes 112.
    EXPECT_EQ(Level(hammer), 4);
    Updates(hammer, 1);
    EXPECT_EQ(Level(hammer), 3);
    Updates(hammer, 50);
    EXPECT_EQ(Level(hammer), 3);
    // A weaker hit never lowers it; two contacts within 5 updates count once.
    Touch(hammer, ball, {0, 15, 0});
    // From rest a speed of 15 would give level 1.
    EXPECT_EQ(Level(hammer), 3);
    // The solenoid: the fall bounces back to level 0 within 120 updates.
    EXPECT_EQ(hammer->onSolenoid(hammer, 1, 0), 1);
    Updates(hammer, 120);
    EXPECT_EQ(Level(hammer), 0);
    EXPECT_EQ(Switches(), 100);
    EXPECT_EQ(hammer->onSolenoid(hammer, 1, 0), 0) << "at rest the default handling does not run";
}

TEST_F(HollistrandToysTest, TheDiverterTurnsInItsRangeAndIsSolidOnlyWhileOn) {
    CPBUnique* diverter = Toy("DiverterA", kCBHollistrandDiverterA, {10, 20});
    CPBUnique* reversed = Toy("DiverterB", kCBHollistrandDiverterA, {20, 10});
    const float base = Rotation(diverter).z;
    // Repeating the call shows that the angle is set from the base and does not add up: two turns
    // of at least 10 degrees would soon leave the range.
    for (int i = 0; i < 20; ++i) {
        diverter->onSolenoid(diverter, 1, 0);
        EXPECT_GE(Rotation(diverter).z, base + 10.0f - 1e-3f);
        EXPECT_LE(Rotation(diverter).z, base + 20.0f + 1e-3f);
    }
    EXPECT_EQ(diverter->mAffectsPhysics, 1);
    const float turned = Rotation(diverter).z;
    diverter->onSolenoid(diverter, 0, 0);
    EXPECT_EQ(diverter->mAffectsPhysics, 0);
    // Switching off takes away only the collision; the diverter stays at the angle it had.
    EXPECT_EQ(Rotation(diverter).z, turned);
    reversed->onSolenoid(reversed, 1, 0);
    EXPECT_EQ(Rotation(reversed).z, Rotation(reversed).z - 0.0f);
    // With its bounds given as 20 to 10 there is no range to turn in, and the diverter stays at
    // its base angle.
    EXPECT_FLOAT_EQ(Rotation(reversed).z, PBUnique_State<HollistrandDiverterState>(reversed)->baseAngle);
}

} // namespace hollistrand_test
