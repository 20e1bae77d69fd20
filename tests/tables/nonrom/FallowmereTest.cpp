// Fallowmere against the stand-in library: switches numbered from 0 (64 matrix switches and 16
// system switches), its flipper and cabinet switches, the 500-step warm-up and the empty trough
// of a machine reset, the shutdown, the four score reels, the heads-up modes of the display
// button and the enter-name screen, the one-player game and the solenoid-16 sound.

#include "ExtTableRig.h"
#include "support/tables/ExtToyFixture.h"

#include "emu/core/EmuHooks.h"
#include "emu/core/EmuSwitches.h"
#include "tables/common/ReelToys.h"
#include "tables/nonrom/Fallowmere.h"

#include <string>
#include <vector>

namespace fallowmere_test {

using namespace ext_table_rig;

class FallowmereTest : public ExtTableRig {
protected:
    CPBTableFallowmere* StartTable() {
        // Set to 1 beforehand so that the later check for 0 proves the start itself clears it.
        Emu_DebugOptions.ShowMatrixes = 1;
        // This flag is a global that outlives the table, so a value left by an earlier test would
        // change how the trough is filled here.
        fallowmere::gResetRefill = 0;
        return Start<CPBTableFallowmere>(102);
    }
    // Reel steps (90 ms apart at 16 ms frames) until the reels rest; the digits shown each step.
    std::vector<std::string> TurnReels(CPBTableFallowmere* table, uint64_t score) {
        CPBPlayerInfo::Instance()->Record(0).score = score;
        std::vector<std::string> shown;
        for (int frame = 0; frame < 400; ++frame) {
            table->UpdateScoreReels();
            if (!table->mNoReelStep) shown.push_back(Digits(table));
            // Nothing else counts the timer down here. From 90 it takes six frames of 16 ms (96
            // ms) to run out, so steps come six frames apart.
            if (table->mReelTimer > 0) table->mReelTimer -= gFrameTimeMs;
        }
        return shown;
    }
    static std::string Digits(const CPBTableFallowmere* table) {
        std::string out;
        // A digit is 87 units of reel position, so 261 reads as 3. The division drops any
        // remainder, so a reel partway to its next digit still shows the old one.
        for (float row : table->mReelPos) out += char('0' + int(row) / 87);
        return out;
    }
};

TEST_F(FallowmereTest, SwitchesGoOverFromZeroWithItsOwnFlipperAndCabinetSwitches) {
    CPBTableFallowmere* table = StartTable();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->stepCalls, 300);
    EXPECT_EQ(s->stepsWhileMuted, 300);
    EXPECT_EQ(Emu_DebugOptions.ShowMatrixes, 0);
    EXPECT_TRUE(SwitchBit(17)) << "logical switch 17 is bit 17";
    table->SetCabinetButton(70, 1); // beyond the 64 that go over
    EMUIO.SystemSwitches[0] = 0x04;
    EmuHW.Step();
    // The library's matrix has 16 switches to a row: 17 lands at [1][1], and 70 would land at
    // [4][6], which must stay 0.
    EXPECT_EQ(s->matrix[1][1], 1) << "closed is level 1";
    EXPECT_EQ(s->matrix[4][6], 0);
    EXPECT_EQ(s->dedicated[0][2], 1);

    table->SetFlipperButtons(1, 0, 1, 1);
    EXPECT_TRUE(SwitchBit(3));
    EXPECT_FALSE(SwitchBit(4));
    table->SetFlipperButtons(0, 1, 0, 0);
    EXPECT_FALSE(SwitchBit(3));
    EXPECT_TRUE(SwitchBit(4));
    table->SetFlipperButtons(0, 0, 0, 0);
    EmuHW.FlipperInput(1, 0); // the enter-name screen's left press
    EXPECT_EQ(Emu_GetSwitch(3), 1);
    EXPECT_EQ(Emu_GetSwitch(4), 0);
    // No step has run since FlipperInput, so a 1 here could only come from a call straight into
    // the library.
    EXPECT_EQ(s->dedicated[0][8], 0) << "no direct library call";

    s->coilsNextStep[0] = 1;
    s->coilsNextStep[3] = 1;
    EmuHW.Step();
    // The inputs are the opposite of the results expected below, so passing the buttons through
    // unchanged would fail: the outputs follow the coils captured in the step.
    int f[4] = {0, 1, 1, 1};
    table->FilterFlipperButtons(&f[0], &f[1], &f[2], &f[3]);
    EXPECT_EQ(f[0], 1);
    EXPECT_EQ(f[1] + f[2] + f[3], 0);

    EmuHW.PressStart(1, 0);
    EXPECT_EQ(Emu_GetSwitch(52), 1);
    EmuHW.SetServiceButtons(0, 1, 1, 0, 0, 0, 0);
    // SetServiceButtons writes switch 52 too, so it opens what PressStart closed.
    EXPECT_EQ(Emu_GetSwitch(52), 0);
    EXPECT_EQ(Emu_GetSwitch(53), 1);
    // System switch 11 is byte 1, bit 3, hence the mask 0x08.
    EXPECT_TRUE(EMUIO.SystemSwitches[1] & 0x08) << "b2 is system switch 11";
}

TEST_F(FallowmereTest, AMachineResetWarmsUp500StepsAndLeavesTheTroughEmptyOnce) {
    CPBTableFallowmere* table = StartTable();
    ASSERT_NE(s, nullptr);
    table->mTroughSwitches[0] = 30;
    // The start has already counted 300 steps, so the reset is measured as a difference.
    const int before = s->stepCalls;
    EmuHW.Reset();
    EXPECT_EQ(s->resetCalls, 1);
    EXPECT_EQ(s->stepCalls - before, 500);
    EXPECT_EQ(s->lastMute, 0);
    EXPECT_EQ(fallowmere::gResetRefill, 0);
    EXPECT_FALSE(SwitchBit(17)) << "the first refill opens switch 17";
    EXPECT_EQ(table->mTrough.BallCount, 0);
    // The empty refill happens once, during the reset; this next one fills normally and takes its
    // position switch from slot 0, set to 30 above.
    table->FillTrough();
    EXPECT_EQ(table->mTrough.BallCount, 1);
    EXPECT_EQ(table->mTrough.PositionSwitch[0], 30);

    const int steps = s->stepCalls;
    EXPECT_EQ(table->Shutdown(), 1);
    EXPECT_EQ(s->termCalls, 1);
    EXPECT_EQ(s->stepCalls - steps, 300) << "300 steps after the library's end";
    EXPECT_EQ(ExtDll_Module(), nullptr);
}

TEST_F(FallowmereTest, FourReelsStepForwardOneDigitEvery90Ms) {
    CPBTableFallowmere* table = StartTable();
    const std::vector<std::string> first = TurnReels(table, 12345);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), "2345") << "the last four digits";
    TurnReels(table, 99);
    EXPECT_EQ(Digits(table), "0099");
    CPBPlayerInfo::Instance()->Record(0).score = 101;
    int frames = 0, steps = 0, lastStepFrame = 0;
    std::vector<std::string> shown;
    // Six steps six frames apart span about 31 frames; the remaining frames show that the reels
    // then stay at rest.
    for (; frames < 100; ++frames) {
        table->UpdateScoreReels();
        if (!table->mNoReelStep) {
            if (steps > 0) {
                EXPECT_EQ(frames - lastStepFrame, 6) << "90 ms at 16 ms frames";
            }
            lastStepFrame = frames;
            ++steps;
            shown.push_back(Digits(table));
        }
        if (table->mReelTimer > 0) table->mReelTimer -= gFrameTimeMs;
    }
    // From 0099 to 0101 the units reel turns on through 0 to 1, then the tens reel goes 9 to 0,
    // then the hundreds reel moves. A repeated entry is a step that changed no whole digit.
    const std::vector<std::string> expected = {"0090", "0090", "0091", "0001", "0001", "0101"};
    EXPECT_EQ(shown, expected);
}

TEST_F(FallowmereTest, TheDisplayButtonCyclesReelsDotMatrixAndNeither) {
    CPBTableFallowmere* table = StartTable();
    gTableMenuStub.state = kMenuInGame;
    gTableMenuStub.requested = kMenuInGame;
    const int hides = gTableMenuStub.displayControlHides;
    EXPECT_EQ(table->Disable(), 0);
    EXPECT_EQ(table->mHudMode, kFallowmereHudDmd);
    EXPECT_EQ(gTableMenuStub.displayControlHides, hides);
    EXPECT_EQ(table->Enable(), 0) << "the button's show half cycles too";
    EXPECT_EQ(table->mHudMode, kFallowmereHudNone);
    table->Disable();
    EXPECT_EQ(table->mHudMode, kFallowmereHudReels);
    // The hide count grows by one on entering the no-display mode and by one on the reels mode;
    // the dot-matrix mode added none.
    EXPECT_EQ(gTableMenuStub.displayControlHides, hides + 2);
    EXPECT_EQ(table->mEnabled, 1) << "the cycle leaves the HUD flags";

    // The enter-name screen shows the dot-matrix display; the game's end brings back the mode.
    table->mHudMode = kFallowmereHudNone;
    gTableMenuStub.requested = kMenuEnterInitials;
    table->Disable();
    EXPECT_EQ(table->mHudMode, kFallowmereHudDmd);
    table->EndGame(1);
    // The mode in use before the enter-name screen was none, so that is what EndGame restores, not
    // the reels.
    EXPECT_EQ(table->mHudMode, kFallowmereHudNone);
    // Any other menu disables the table.
    gTableMenuStub.requested = 22;
    table->Disable();
    EXPECT_EQ(table->mEnabled, 0);
    EXPECT_EQ(table->Enable(), 0);
    EXPECT_EQ(table->mEnabled, 1);
}

TEST_F(FallowmereTest, PlayersSolenoid16AndGoalsOfTable102) {
    CPBTableFallowmere* table = StartTable();
    ASSERT_NE(s, nullptr);
    s->numPlayers = 1;
    table->mCurrentPlayer = 2;
    EXPECT_EQ(table->UpdateCurrentPlayer(), 1);
    // With one player in the library, a stale index of 2 falls back to 0. EMUIO.CurrentPlayer
    // counts from 1, so it reads 1.
    EXPECT_EQ(table->mCurrentPlayer, 0);
    EXPECT_EQ(EMUIO.CurrentPlayer, 1);
    s->numPlayers = 2;
    s->player = 1;
    s->playerChangedOnce = 1;
    EXPECT_EQ(table->UpdateCurrentPlayer(), 0);
    EXPECT_EQ(table->mCurrentPlayer, 1);
    EXPECT_EQ(EMUIO.CurrentPlayer, 2);
    // A change of player also asks for the next-player menu and pauses the game.
    EXPECT_EQ(gTableMenuStub.requested, kMenuNextPlayer);
    EXPECT_EQ(gGamePaused, 1);

    table->OnSolenoid(16, 1);
    table->OnSolenoid(16, 0);
    table->OnSolenoid(15, 1);
    // The resource id holds 5712 in its upper part and item 4 in the low 16 bits.
    EXPECT_EQ(Played((RSID(5712) << 16) | 4), 2) << "on and off both sound";
}

} // namespace fallowmere_test

namespace fallowmere_test {

// The class's frame on a fixture table, without its library.
class FallowmereFrameTest : public ext_toy_fixture::ExtToyTest<CPBTableFallowmere> {};

TEST_F(FallowmereFrameTest, FramesTurnTheReelsAndKeepTheDisplayHiddenUnlessShown) {
    MakeBall();
    CPBUnique* reel = Toy("Reel", "CPBFallowmereScoreWheelSetCB", {1.0f});
    ASSERT_NE(reel, nullptr);
    field->Finish();
    EXPECT_EQ(PBCallbackSet_Count(), 1);
    CPBPlayerInfo::Instance()->Record(0).score = 30;
    const int hides = gTableMenuStub.displayControlHides;
    Frames(30);
    // While the reels are the chosen mode the display is hidden again on each frame, so 30 frames
    // add 30 calls.
    EXPECT_EQ(gTableMenuStub.displayControlHides, hides + 30);
    EXPECT_FLOAT_EQ(table->mReelPos[2], 261.0f) << "the tens reel shows 3";
    EXPECT_EQ(PBUnique_State<ReelToysTurningReel>(reel)->target, 3);
    table->mHudMode = kFallowmereHudDmd;
    Frames(3);
    // In dot-matrix mode the three further frames must add no hide call.
    EXPECT_EQ(gTableMenuStub.displayControlHides, hides + 30);
}

} // namespace fallowmere_test
