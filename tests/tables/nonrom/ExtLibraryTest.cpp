// The outside machine library: loading and its failures, the sound pull and its hand-over around
// resets, and the bridge that makes the library a machine of the emulation core.

#include "ExtLibraryFixture.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/CPCHeapManager.h"
#include "platform/FrameTiming.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace ext_library_test {

// A table that records what the machine does to it.
class RecordingTable : public CPBTable {
public:
    // A call is stored as solenoid * 10 + state, so solenoid 6 going on is 61 and solenoid 64
    // going off would be 640. The tests compare whole lists, so an unexpected extra call fails
    // them too.
    int OnSolenoid(int solenoid, int state) override {
        solenoids.push_back(solenoid * 10 + state);
        return 1;
    }
    int GameOver(int value) override {
        ++gameOvers;
        return value;
    }
    int FillTrough() override {
        ++troughFills;
        return 1;
    }
    std::vector<int> solenoids;
    int gameOvers = 0;
    int troughFills = 0;
};

// The tests below lean on these numbers: 12 lamp rows exchanged, of which the first 10 go dark at
// once, start switch 16, flipper bits 72 to 78 in steps of two, and coils 14, 15, 3 and 4 for the
// flipper filter. Changing one means changing the expectations.
const ExtBridgeProfile kInverted = {
    "HalvardBrisvane.dll", 4759, 42, 12, 10, ExtSwitchHandover::kInverted64And32, 16, ExtServiceButtons::kSwitch65,
    1, {72, 74, 76, 78}, {14, 15, 3, 4}, 0, 300};
// The reset test finds 42 in the library's volumes[3] and counts the closing 300 as its warm-up
// steps.
const ExtBridgeProfile kDirect = {
    "HalvardCDW.dll", 5409, 42, 20, 0, ExtSwitchHandover::kDirect96And16, 78, ExtServiceButtons::kSwitch78And81,
    0, {9, 10, -1, -1}, {2, 3, -1, -1}, 1, 300};

// A test normally calls Start first and then scripts the library through the returned state block.
// The loading tests skip Start because they check the loader with no library, or with two.
class ExtLibraryTest : public testing::Test {
protected:
    void SetUp() override {
        // The heap is pushed before Start can create the table, and TearDown pops it only after
        // deleting the table. Keep that nesting.
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapObject), 1);
        gFrameTimeMs = 16;
        std::memset(&EMUIO, 0, sizeof EMUIO);
        EmuHW_ClearFromInitialized();
        ExtBridge_Reset();
    }
    void TearDown() override {
        // The sound pull is stopped before the unload, so no buffer callback can still be calling
        // into the library when its code goes away.
        ExtDll_QuiesceSound();
        ExtDll_Unload();
        ExtBridge_Reset();
        EmuHW_ClearFromInitialized();
        delete mTable;
        CPCHeapManager::GetInstance()->PopHeap();
    }
    // The library of the profile loaded and the bridge installed on a recording table.
    FakeHalvardState* Start(const ExtBridgeProfile& profile) {
        // The link has to exist before State can open the library. State also clears the block, so
        // it runs before the load and the install, and whatever those two record is kept.
        mFolder.Provide(profile.libraryFile);
        FakeHalvardState* s = mFolder.State(profile.libraryFile);
        mTable = new RecordingTable;
        ExtDll_Load(profile.libraryFile);
        ExtBridge_Install(&profile);
        return s;
    }
    // As a member, the folder is destroyed after TearDown has run. Its own handle on the library
    // therefore outlives ExtDll_Unload, and the state pointer stays valid throughout a test.
    LibraryFolder mFolder;
    LogCapture mTrace;
    RecordingTable* mTable = nullptr;
};

// ---- Loading ----

TEST_F(ExtLibraryTest, AMissingLibraryIsLoggedAndLeavesEveryEntryPointEmpty) {
    ExtDll_Load("HalvardBrisvane.dll");
    EXPECT_NE(mTrace.Text().find("Failed to load DLL |HalvardBrisvane.dll| err = 2"), std::string::npos)
        << mTrace.Text();
    EXPECT_EQ(ExtDll_Module(), nullptr);
    // Comparing the whole structure with a zeroed one covers entry points added later without
    // touching the test.
    const ExtDllEntries none = {};
    EXPECT_EQ(std::memcmp(&gExtDll, &none, sizeof none), 0);

    // A machine without a library: the step exchanges nothing and finds everything off.
    ExtBridge_Install(&kInverted);
    // The bytes start full, so the zeros expected below prove that the step clears them and does
    // not merely leave them alone.
    EMUIO.Solenoids[0] = 0xFF;
    EMUIO.Lamps[0] = 0xFF;
    ExtBridge_Step();
    EXPECT_EQ(EMUIO.Solenoids[0], 0);
    EXPECT_EQ(EMUIO.Lamps[0], 0);
    EXPECT_EQ(EMUIO.PlayerScores[0].Value(), 0u);
    int32_t count = 5;
    EXPECT_EQ(ExtDll_PullSound(&count), nullptr);
}

TEST_F(ExtLibraryTest, TheFirstLibraryStaysUntilUnloadedAndUnloadingClearsEverything) {
    mFolder.Provide("HalvardBrisvane");
    // This name links to a different test library, one without halvard_step_fn. That lets the test
    // tell which of the two is loaded.
    mFolder.Provide("HalvardRMD", "HalvardStepRate");
    ExtDll_Load("HalvardBrisvane.dll");
    ASSERT_NE(ExtDll_Module(), nullptr);
    auto* step = gExtDll.halvard_step_fn;
    ASSERT_NE(step, nullptr);
    ExtDll_Load("HalvardRMD.dll");
    EXPECT_EQ(gExtDll.halvard_step_fn, step) << "a second load resolves nothing";

    ExtDll_Unload();
    EXPECT_EQ(ExtDll_Module(), nullptr);
    const ExtDllEntries none = {};
    EXPECT_EQ(std::memcmp(&gExtDll, &none, sizeof none), 0);
    int32_t count = 5;
    EXPECT_EQ(ExtDll_PullSound(&count), nullptr);

    // The library of the rate step alone: the machine step falls back on it.
    ExtDll_Load("HalvardRMD.dll");
    ASSERT_NE(ExtDll_Module(), nullptr);
    EXPECT_EQ(gExtDll.halvard_step_fn, nullptr);
    ExtBridge_Install(&kInverted);
    ExtBridge_Step();
    ExtBridge_Step();
    // The test opens the library itself to read its counters. This works because opening a library
    // that is already loaded gives the same copy, so the count of 2 is that of the two bridge
    // steps above. The close balances this open.
    DynLib* lib = DynLib_Open("HalvardRMD");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(reinterpret_cast<int (*)()>(DynLib_Symbol(lib, "step_rate_calls"))(), 2);
    EXPECT_FLOAT_EQ(reinterpret_cast<float (*)()>(DynLib_Symbol(lib, "step_rate_last"))(), 1.0f);
    DynLib_Close(lib);
}

// ---- Sound ----

TEST_F(ExtLibraryTest, PulledSoundIsSilenceBelow792ValuesAndCutAt800) {
    FakeHalvardState* s = Start(kInverted);
    ASSERT_NE(s, nullptr);
    ExtDll_ResumeSound();
    struct Case {
        int32_t delivered;
        bool silent;
        int32_t last; // the last value played
    };
    // The three cases sit on both sides of the limits: 791 values are one too few and play as
    // silence, 792 are just enough, and 1000 are cut so that played[799] is 800.
    for (const Case c : {Case{791, true, 0}, Case{792, false, 792}, Case{1000, false, 800}}) {
        // A new callback for each case makes its first buffer end fill half 0, the half read
        // below.
        VoiceCallback callback;
        s->soundValues.store(c.delivered);
        callback.OnBufferEnd(nullptr);
        const int16_t* played = reinterpret_cast<const int16_t*>(callback.mHalves[0]);
        if (c.silent) {
            for (int i = 0; i < 792; ++i) ASSERT_EQ(played[i], 0) << c.delivered;
        } else {
            EXPECT_EQ(played[0], 1) << c.delivered;
            // The library delivers a ramp starting at 1, so the value at index n - 1 is n. A
            // shifted or repeated copy would show here.
            EXPECT_EQ(played[c.last - 1], c.last) << c.delivered;
        }
    }
    EXPECT_EQ(gSoundPullBusy.load(), 0);
}

TEST_F(ExtLibraryTest, NoSoundPullReachesTheLibraryDuringAResetOrAfterItsShutdown) {
    FakeHalvardState* s = Start(kInverted);
    ASSERT_NE(s, nullptr);
    ExtDll_ResumeSound();
    std::atomic<bool> stop{false};
    // The audio thread's side, its buffers ending back to back.
    std::thread mixer([&] {
        VoiceCallback callback;
        while (!stop.load()) callback.OnBufferEnd(nullptr);
    });
    // A round waits for a new pull before it resets. This makes the reset meet a mixer that is
    // really pulling, and from the second round on it also proves that the pull came back after
    // the previous reset.
    for (int round = 0; round < 20; ++round) {
        const int before = s->soundCalls.load();
        while (s->soundCalls.load() == before) std::this_thread::yield();
        ExtBridge_MachineReset();
    }
    EXPECT_EQ(gSoundPullFn.load(), ExtDll_PullSound) << "the pull is set again after a reset";
    // The order matters: the pull is taken away first and the library shut down second, while the
    // mixer thread still runs. The other way round, a pull could land after the shutdown and be
    // counted in soundCallsAfterTerm.
    ExtDll_QuiesceSound();
    gExtDll.halvard_term_fn();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop.store(true);
    mixer.join();
    EXPECT_GT(s->soundCalls.load(), 20);
    EXPECT_EQ(s->soundCallsWhileBusy.load(), 0);
    EXPECT_EQ(s->soundCallsAfterTerm.load(), 0);
    EXPECT_EQ(s->resetCalls, 20);
}

// ---- The bridge ----

TEST_F(ExtLibraryTest, AStepHandsTheSwitchesOverInvertedWithoutAMap) {
    FakeHalvardState* s = Start(kInverted);
    ASSERT_NE(s, nullptr);
    // Without a map, switch n is bit n - 1. Bits 0 to 63 fill four matrix groups of 16, and the
    // dedicated groups start at bit 64, so bit 72 is index 72 - 64 = 8.
    Emu_SetSwitch(16, 1); // bit 15: matrix group 0, index 15
    Emu_SetSwitch(73, 1); // bit 72: dedicated group 0, index 8
    EmuHW.Step();
    EXPECT_EQ(s->matrix[0][15], 0) << "closed reads 0";
    EXPECT_EQ(s->matrix[0][14], 1) << "open reads 1";
    EXPECT_EQ(s->matrix[3][15], 1);
    EXPECT_EQ(s->dedicated[0][8], 0);
    EXPECT_EQ(s->dedicated[1][15], 1);
    EXPECT_EQ(s->coilClearCalls, 1);
    EXPECT_EQ(s->stepCalls, 1);
}

TEST_F(ExtLibraryTest, AStepHandsTheSwitchesOverDirectThroughTheIdentityMap) {
    FakeHalvardState* s = Start(kDirect);
    ASSERT_NE(s, nullptr);
    // With the identity map the number is the bit itself, with no 1 taken off: 78 = 4 * 16 + 14.
    // The dedicated inputs come from the system switches here, not from the bits above the matrix.
    Emu_SetSwitch(78, 1); // the identity map: bit 78, matrix group 4, index 14
    EMUIO.SystemSwitches[1] = 0x01; // dedicated switch 9 (system bit 8)
    EmuHW.Step();
    EXPECT_EQ(s->matrix[4][14], 1) << "closed reads 1";
    EXPECT_EQ(s->matrix[4][13], 0);
    EXPECT_EQ(s->matrix[5][15], 0);
    EXPECT_EQ(s->dedicated[0][8], 1);
    EXPECT_EQ(s->dedicated[0][7], 0);
    EXPECT_EQ(EMUIO.Switches[78 / 8] >> (78 % 8) & 1, 1);
}

TEST_F(ExtLibraryTest, CoilsReachTheTableAsSolenoidsOnAndOffTheNextStep) {
    FakeHalvardState* s = Start(kInverted);
    ASSERT_NE(s, nullptr);
    // This coil fires for one step only, while coil 63 fires on all of them. In the second step
    // coil 63 is still on and must not be reported again, since the table hears only of changes.
    s->coilsNextStep[5] = 1;
    s->coilsEveryStep[63] = 1;
    EmuHW.Step();
    EXPECT_EQ(mTable->solenoids, (std::vector<int>{61, 641})) << "coil c is solenoid c + 1, on";
    mTable->solenoids.clear();
    EmuHW.Step();
    EXPECT_EQ(mTable->solenoids, (std::vector<int>{60})) << "a coil fired in one frame goes off the next";
    // Coil 63 is bit 7 of byte 7, hence 0x80.
    EXPECT_EQ(EMUIO.Solenoids[7], 0x80);
}

TEST_F(ExtLibraryTest, LampsLightTheirBitsAndFadeByRow) {
    FakeHalvardState* s = Start(kInverted);
    ASSERT_NE(s, nullptr);
    // lampOn is indexed column first and lampRgb row first: lampOn[3][2] and lampRgb[2][3] are the
    // same lamp, bit 3 of Lamps[2] and colour entry 2 * 8 + 3 = 19.
    s->lampOn[3][2] = 1;  // row 2
    s->lampOn[1][11] = 1; // row 11: a bright row
    s->lampRgb[2][3][0] = 127;
    s->lampRgb[2][3][2] = -5;
    s->giRgb[1][1] = 40;
    s->lampOn[0][15] = 1; // beyond the 12 rows exchanged
    EmuHW.Step();
    EXPECT_EQ(EMUIO.Lamps[2], 0x08);
    EXPECT_EQ(EMUIO.Lamps[11], 0x02);
    EXPECT_EQ(EMUIO.Lamps[15], 0);
    EXPECT_EQ(ExtLampColours[2 * 8 + 3].intensity, 32);
    EXPECT_EQ(ExtLampColours[11 * 8 + 1].intensity, 127);
    EXPECT_EQ(ExtLampColours[2 * 8 + 3].red, 127);
    EXPECT_EQ(ExtLampColours[2 * 8 + 3].blue, -5);
    EXPECT_EQ(ExtGiColours[1].green, 40);

    s->lampOn[3][2] = 0;
    s->lampOn[1][11] = 0;
    EmuHW.Step();
    EXPECT_EQ(EMUIO.Lamps[2], 0);
    EXPECT_EQ(ExtLampColours[2 * 8 + 3].intensity, 0) << "rows 0..9 go dark in one step";
    EXPECT_EQ(ExtLampColours[11 * 8 + 1].intensity, 123) << "later rows fade by 4";
}

TEST_F(ExtLibraryTest, ScoresAndHighScoresGoBothWays) {
    FakeHalvardState* s = Start(kInverted);
    ASSERT_NE(s, nullptr);
    // The 64-bit score is split into two 32-bit halves: 0x1 goes to High and 0x23456789 to Low.
    s->scores[2] = 0x123456789ull;
    s->highScores[1] = 777;
    std::memcpy(s->highInitials[1], "ABC", 4);
    s->championScore = 1u << 31;
    std::memcpy(s->championInitials, "XYZ", 4);
    EmuHW.Step();
    EXPECT_EQ(EMUIO.PlayerScores[2].High, 1u);
    EXPECT_EQ(EMUIO.PlayerScores[2].Low, 0x23456789u);
    EXPECT_EQ(EMUIO.HighScores[1].Value(), 777u);
    EXPECT_STREQ(EMUIO.HighScoreInitials[1], "ABC");
    EXPECT_EQ(EMUIO.ChampionScore.Value(), 1u << 31);
    EXPECT_STREQ(EMUIO.ChampionInitials, "XYZ");

    // These values are set after the step, because a step overwrites the scores with the
    // library's. WriteGameStatus is the way back.
    EMUIO.PlayerScores[0].Set(5);
    EMUIO.HighScores[3].Set(9000);
    EMUIO.ChampionScore.Set(123456);
    EmuHW.WriteGameStatus();
    EXPECT_EQ(s->writtenScores[0], 5u);
    EXPECT_EQ(s->writtenHighScores[3], 9000u);
    EXPECT_EQ(s->writtenChampion, 123456u);
}

TEST_F(ExtLibraryTest, ButtonsReachTheirSwitches) {
    FakeHalvardState* s = Start(kInverted);
    ASSERT_NE(s, nullptr);
    EmuHW.PressStart(1, 0);
    EXPECT_EQ(Emu_GetSwitch(16), 1);
    EXPECT_EQ(EMUIO.Switches[1] >> 7 & 1, 1) << "switch 16 is bit 15";
    EmuHW.PressStart(0, 0);
    EXPECT_EQ(Emu_GetSwitch(16), 0);
    // Mode 2 closes the switch and stores the time in its open timer, which is indexed by bit, so
    // switch 16 uses entry 15.
    EmuHW.PressStart(2, 50);
    EXPECT_EQ(Emu_GetSwitch(16), 1);
    EXPECT_EQ(EMUIO.SwitchOpenTimer[15], 50);

    EmuHW.SetServiceButtons(1, 1, 1, 0, 0, 0, 1);
    EXPECT_EQ(Emu_GetSwitch(65), 1);
    EXPECT_EQ(Emu_GetSwitch(85), 1);
    // The switch is opened by hand while its button stays held. The next call passes the same
    // button value and so must not close it again.
    Emu_SetSwitch(85, 0);
    EmuHW.SetServiceButtons(0, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(Emu_GetSwitch(85), 0) << "only a change moves an edge button";
    EXPECT_EQ(Emu_GetSwitch(65), 0) << "the second button follows on every call";
    EmuHW.SetServiceButtons(0, 0, 0, 0, 0, 4, 0);
    EXPECT_EQ(Emu_GetSwitch(88), 1);

    EmuHW.FlipperInput(1, 0);
    EXPECT_EQ(s->dedicated[0][8], 0) << "a pressed button reads 0 at once";
    EXPECT_EQ(s->dedicated[0][10], 1);
    EXPECT_EQ(Emu_GetSwitch(73), 1);
    EXPECT_EQ(EMUIO.SwitchOpenTimer[72], 50);

    // Byte 9 holds bits 72 to 79, so bits 72 and 76 give 0x01 + 0x10 = 0x11.
    ExtBridge_SetFlipperButtons(1, 0, 1, 0);
    EXPECT_EQ(EMUIO.Switches[9], 0x11) << "bits 72 and 76 set, 74 and 78 clear";
    ExtBridge_SetFlipperButtons(0, 0, 0, 0);
    EXPECT_EQ(EMUIO.Switches[9], 0);
    EXPECT_EQ(Emu_GetSwitch(16), 1) << "other bits stay";

    // Coils 15 and 3 are the second and third of the profile's flipper coils. The filter replaces
    // each button value with the state of its coil, turning the four nines into 0, 1, 1, 0.
    s->coilsNextStep[15] = 1;
    s->coilsNextStep[3] = 1;
    EmuHW.Step();
    int a = 9, b = 9, c = 9, d = 9;
    ExtBridge_FilterFlipperButtons(&a, &b, &c, &d);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(d, 0);
}

TEST_F(ExtLibraryTest, TheDirectProfileSetsSystemSwitchesOnChange) {
    FakeHalvardState* s = Start(kDirect);
    ASSERT_NE(s, nullptr);
    EmuHW.SetServiceButtons(1, 0, 1, 0, 0, 1, 0);
    EXPECT_EQ(Emu_GetSwitch(78), 1);
    EXPECT_EQ(Emu_GetSwitch(81), 0);
    EXPECT_EQ(EMUIO.SystemSwitches[1], 0x09);
    // The bits are cleared behind the bridge's back. The third and sixth buttons keep their values
    // in the next call, so nothing may set them again.
    EMUIO.SystemSwitches[1] = 0;
    EmuHW.SetServiceButtons(0, 1, 1, 0, 0, 1, 0);
    EXPECT_EQ(EMUIO.SystemSwitches[1], 0) << "unchanged buttons leave the bits alone";
    EXPECT_EQ(Emu_GetSwitch(81), 1);
    EmuHW.FlipperInput(1, 1);
    EXPECT_EQ(s->dedicated[0][8], 0) << "this profile's flipper hook does nothing";
}

TEST_F(ExtLibraryTest, TheGameStateWatchFollowsInitialsMatchAndGameOver) {
    FakeHalvardState* s = Start(kInverted);
    ASSERT_NE(s, nullptr);
    s->highScoreEnter = 1;
    ExtBridge_DetectGameState(mTable);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    EXPECT_EQ(mTable->gameOvers, 0);
    s->highScoreEnter = 0;
    s->match = 1;
    ExtBridge_DetectGameState(mTable);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    s->match = 0;
    // The library's attract mode: its game over ends no game.
    s->gameOver = 1;
    ExtBridge_DetectGameState(mTable);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(mTable->gameOvers, 0);
    // A game runs; its game over ends it once, however long the latch stays set.
    EmuHW.MachineGameOver = 0;
    mTable->mGameEndPending = 1;
    // The latch stays set for 600 calls and then drops. The count is read only after that, so the
    // test fixes the total at one without saying which call ends the game.
    for (int frame = 0; frame < 600; ++frame) ExtBridge_DetectGameState(mTable);
    s->gameOver = 0;
    ExtBridge_DetectGameState(mTable);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(mTable->gameOvers, 1);
}

TEST_F(ExtLibraryTest, APlayerChangeCountsOnlyInMultiPlayerGames) {
    FakeHalvardState* s = Start(kInverted);
    ASSERT_NE(s, nullptr);
    int menuBacks = 0;
    // The hook takes a plain function, so its lambda cannot capture the local counter and reaches
    // it through this static pointer.
    static int* backs = nullptr;
    backs = &menuBacks;
    gExtBridgeMenuBack = [] { ++*backs; };
    s->numPlayers = 1;
    s->playerChangedOnce = 1;
    s->player = 1;
    // A result of 1 means no change of player and 0 means a change. With one player the library's
    // signal is ignored, although it names player 1.
    EXPECT_EQ(ExtBridge_PlayerChange(mTable), 1);
    EXPECT_EQ(mTable->mCurrentPlayer, 0);

    s->numPlayers = 2;
    s->playerChangedOnce = 1;
    EmuHW.MachineEnterInitials = 1;
    gGamePaused = 0;
    EXPECT_EQ(ExtBridge_PlayerChange(mTable), 0);
    EXPECT_EQ(mTable->mCurrentPlayer, 1);
    EXPECT_EQ(menuBacks, 1) << "the initials screen is left first";
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(gGamePaused, 1);
    EXPECT_EQ(ExtBridge_PlayerChange(mTable), 1) << "no change on the next frame";
    // The hook is global and writes to a local variable of this test, so it must be cleared before
    // the test returns.
    gExtBridgeMenuBack = nullptr;
    gGamePaused = 0;
}

TEST_F(ExtLibraryTest, AResetHandsOverTheDataAndWarmsTheMachineUpMuted) {
    FakeHalvardState* s = Start(kDirect);
    ASSERT_NE(s, nullptr);
    EMUIO.SystemSwitches[0] = 0xFF;
    gOperatorMode = 0;
    EmuHW.Reset();
    EXPECT_EQ(s->resetCalls, 1);
    EXPECT_EQ(s->lastResetFull, 1);
    EXPECT_EQ(s->freePlayCalls, 1);
    // The warm-up takes the 300 steps of the profile, all of them muted, and the mute is lifted
    // afterwards.
    EXPECT_EQ(s->stepCalls, 300);
    EXPECT_EQ(s->stepsWhileMuted, 300);
    EXPECT_EQ(s->lastMute, 0);
    EXPECT_EQ(s->volumes[3], 42);
    EXPECT_EQ(EMUIO.SystemSwitches[0], 0);
    EXPECT_EQ(mTable->troughFills, 1);
    EXPECT_EQ(s->persistentCalls, 0) << "no persistent-data resource is loaded";
    EXPECT_EQ(gSoundPullFn.load(), ExtDll_PullSound);
    gOperatorMode = 1;
    EmuHW.Reset();
    EXPECT_EQ(s->lastResetFull, 0) << "with the coin door open the reset keeps the machine's memory";
    gOperatorMode = 0;
}

} // namespace ext_library_test
