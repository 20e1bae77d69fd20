/*
 * Adds one table's own rules to the shared Gottlieb base class, which is constructed from the
 * constant profile below. Lamp states from the emulator feed hold timers on each CheckForGoals(-1)
 * call, and later switch arguments test those timers, so a lamp that has just gone dark still
 * counts. Goal 2 spans two paths: one sound command arms a countdown in mGoalProgress,
 * CheckForGoals(-1) runs it down, and a second command scores while it is above zero. The runway
 * toy works separately through its create and update callbacks, sharing just lamp 13 with the
 * emulator step.
 */
#include "tables/gottlieb/Brackenfold.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "platform/FrameTiming.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ReelToys.h"

namespace brackenfold {

constexpr RSID kPackage = 0x0C70;
constexpr int kHoldMs = 200;
constexpr int kWatchMs = 2000;

constexpr PBHeadTrackPreset kHead[4] = {{{19, -3259, 5000}, {19, 810, 767}},
                                        {{19, -3300, 6000}, {19, 675, 767}},
                                        {{19, -3090, 7000}, {19, 567, 767}},
                                        {{19, -2993, 4000}, {19, 996, 767}}};
constexpr PBCallbackSetEntry kToys[] = {{kCBBrackenfoldRunwayLamps, RunwayLampsSet}};
constexpr auto kInitials = GottliebSegments("ENTER INITIALS  ");

constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTableBrackenfold",
            .tableId = 33,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 3189,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .startPressMs = 125,
            .rollovers = kRollover100M,
            .toys = kToys,
            .toyCount = 1,
            .patchSoundRows = CPBTableBrackenfold::PatchSoundRows,
            .addPlayers = 1},
    .board = kGottliebSys80,
    .schedule = {.gaps = {270, 90, 90}, .length = 150, .addPlayersDelay = 510},
    .forms = kGtbDrainClearsInitials | kGtbAddPlayersEveryFrame | kGtbAlphaHud,
    .camera = kGtbCameraNoActiveBall,
    .playerChange = kGtbPlayerChangeB,
    .initialsSegments = kInitials.data(),
    .initialsCount = int32_t(kInitials.size()),
};

constexpr GottliebLampCopy kLampCopies[] = {{2, 10}, {12, 12}};

// Stops at exactly 0, because callers test for both "> 0" and "== 0": 10 ms left and a 16 ms frame
// give 0, not -6.
void CountDownMs(int32_t& timer) {
    if (timer <= 0) return;
    timer -= gFrameTimeMs;
    if (timer < 0) timer = 0;
}

// A lamp held lit for 200 ms: set while the lamp is lit, then counted down.
void Hold(int lamp, int32_t& hold) {
    // The refill comes before the countdown, so with 16 ms frames the hold reads 184 while the
    // lamp is lit, then bridges the dark gaps of a blinking lamp.
    if (CPBTable::IsLampOn(lamp)) hold = kHoldMs;
    CountDownMs(hold);
}

// The 2000 ms watch of a lamp held lit while its neighbours stay dark (goals 3 and 5).
bool Watch(int lamp, const int (&others)[3], int32_t& hold, int32_t& timer, bool othersRestartTimer) {
    if (CPBTable::IsLampOn(lamp)) hold = kHoldMs;
    // Leaves before the timer is touched, so an expired hold pauses the watch at its current value
    // and does not restart it.
    if (hold <= 0) return false;
    for (int other : others)
        if (CPBTable::IsLampOn(other)) {
            // Clearing the hold does not leave the function. With othersRestartTimer the zeroed
            // timer is loaded with the full 2000 ms again a few lines down.
            hold = 0;
            if (othersRestartTimer) timer = 0;
        }
    CountDownMs(hold);
    // Zero means "not started": the first qualifying call loads the timer and counting begins on
    // the next. With 16 ms frames that is 125 countdowns, so the 126th call returns true. The
    // timer is then 0 again, and a lamp still lit begins a new watch.
    if (timer == 0) {
        timer = kWatchMs;
        return false;
    }
    timer -= gFrameTimeMs;
    if (timer > 0) return false;
    timer = 0;
    return true;
}

// ---- The runway lamps ----

constexpr RSID kRunwayOffTexture = 0x0C6A0082;

RunwayState::~RunwayState() {
    // The state owns the twenty lamps that RunwayCreate allocates.
    for (int i = 0; i < 10; ++i) {
        delete a[i];
        delete b[i];
    }
}

void SetUniqueLight(int index, int on) {
    if (gCurrentTable && index >= 0 && index < kPBLightRecords) gCurrentTable->mLighting.uniqueStates[index] = on;
}

void ShowLamp(CPBLamp* lamp, int mode) {
    if (!lamp) return;
    lamp->state = uint8_t(mode);
    lamp->ApplyState();
}

int RunwayCreate(CPBUnique* toy) {
    RunwayState* s = PBUnique_MakeState<RunwayState>(toy);
    if (!s) return 0;
    s->periodMs = int32_t(toy->params[0]);
    for (int k = 0; k < 20; ++k) {
        CPBLamp* lamp = new CPBLamp();
        // Each lamp takes two neighbouring textures, the odd offset first: k = 3 gives 0x0C6A0089
        // and 0x0C6A0088. Lamps 0 to 9 go to row a, 10 to 19 to row b.
        lamp->Init(k, toy->mModel, k, kRunwayOffTexture + 1 + 2 * RSID(k), kRunwayOffTexture + 2 * RSID(k), 0);
        (k < 10 ? s->a[k] : s->b[k - 10]) = lamp;
    }
    s->timeMs = s->periodMs;
    return 1;
}

int RunwayUpdate(CPBUnique* toy) {
    RunwayState* s = PBUnique_State<RunwayState>(toy);
    if (!s) return 1;
    s->timeMs -= gFrameTimeMs;
    // At most one step per frame, and the overshoot is dropped: a 100 ms period at 16 ms frames
    // steps every 7 frames, or 112 ms.
    if (s->timeMs < 1) {
        s->step = s->step == 0 ? 4 : s->step - 1;
        s->timeMs = s->periodMs;
    }
    const bool second = CPBTable::IsLampOn(13);
    for (int i = 0; i < 10; ++i) {
        // Two positions five apart are lit together: step 3 lights 3 and 8. Lamp 13 decides
        // whether the pair shows in row a or row b.
        const bool lit = i == s->step || i - 5 == s->step;
        ShowLamp(s->a[i], lit && !second ? 1 : 0);
        ShowLamp(s->b[i], lit && second ? 1 : 0);
        SetUniqueLight(i, lit && !second);
        SetUniqueLight(i + 10, lit && second);
        s->a[i]->Update();
        s->b[i]->Update();
    }
    return 1;
}

int RunwayLampsSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = RunwayCreate, .update = RunwayUpdate});
}

} // namespace brackenfold

CPBTableBrackenfold::CPBTableBrackenfold(int) : CPBGottliebTable(brackenfold::kProfile) {}

const RomTableProfile& CPBTableBrackenfold::Profile() {
    return brackenfold::kProfile.rom;
}

// The game over is sound command 7.
int CPBTableBrackenfold::StateShow(int kind, RomStateShow* show) const {
    if (kind != kRomStateGameOver) return CPBGottliebTable::StateShow(kind, show);
    show->Sound(7);
    return 1;
}

int CPBTableBrackenfold::OnInit() {
    SetObjectTexture("VisibleDMD", 1, 0x0C6B004B);
    return 1;
}

void CPBTableBrackenfold::ResetOwnGoals() {
    // The holds and watches must not carry over, and a last score of 0 rearms the 10 and 30
    // million crossings in CheckForGoals.
    mLamp39Hold = mLamp9Hold = mLamp43Hold = 0;
    mLamp34Hold = mLamp34Timer = mLamp32Hold = mLamp32Timer = 0;
    mLastScore = 0;
    mSoundPrefix = 0;
    mCameraSwitched = 0;
}

int CPBTableBrackenfold::SetSwitch(int switchNumber, int closed) {
    // A switch that CameraSwitch accepts ends here and is not passed to the base class.
    if (CameraSwitch(switchNumber, closed)) return 1;
    return CPBGottliebTable::SetSwitch(switchNumber, closed);
}

int CPBTableBrackenfold::OnEmulatorStep() {
    // The 2 is the entry count of kLampCopies and has to change with it.
    Gottlieb_CopyLampsToSolenoids(brackenfold::kLampCopies, 2);
    if (IsLampOn(13)) {
        Emu_SetLamp(51, Emu_GetLamp(40));
        Emu_SetLamp(47, 0);
    } else {
        Emu_SetLamp(51, 0);
    }
    return 1;
}

int CPBTableBrackenfold::OnSoundCommand(int command) {
    switch (command) {
    case 7:
        // The guard keeps a repeated command 7 from clearing MachineEnterInitials again once the
        // game is over.
        if (!EmuHW.MachineGameOver) {
            EmuHW.MachineGameOver = 1;
            EmuHW.MachineEnterInitials = 0;
        }
        break;
    case 13:
        // Counts CheckForGoals(-1) calls, not milliseconds. Another command 13 refills the window
        // to 60 until the goal is done.
        if (!GoalDone(2)) mGoalProgress[2] = 60;
        break;
    case 275:
        if (mGoalProgress[2] >= 1) Goal(2);
        break;
    case 533:
        if (!GoalDone(0)) Goal(0);
        break;
    default:
        break;
    }
    return 1;
}

void CPBTableBrackenfold::CheckForGoals(int argument) {
    using namespace brackenfold;
    switch (argument) {
    case -1: {
        const int player = mCurrentPlayer >= 0 && mCurrentPlayer < 4 ? mCurrentPlayer : 0;
        const uint64_t score = CPBPlayerInfo::Instance()->GetScore(player);
        // Comparing with the previous score catches the crossing itself: 9,990,000 to 10,040,000
        // scores goal 4, and the next call no longer does.
        if (score >= 10000000 && mLastScore < 10000000) Goal(4);
        if (score >= 30000000 && mLastScore < 30000000) Goal(9);
        mLastScore = score;
        Hold(9, mLamp9Hold);
        Hold(39, mLamp39Hold);
        Hold(43, mLamp43Hold);
        if (Watch(34, {31, 32, 33}, mLamp34Hold, mLamp34Timer, true)) Goal(5);
        if (Watch(32, {31, 33, 34}, mLamp32Hold, mLamp32Timer, false)) Goal(3);
        if (mGoalProgress[2] >= 1) --mGoalProgress[2];
        break;
    }
    case 72:
        // Lamp 39 is read through its hold, so it may have gone dark shortly before the switch.
        // Goal 7 is tested just where goal 1 is met.
        if (IsLampOn(36) && IsLampOn(37) && IsLampOn(38) && mLamp39Hold > 0) {
            Goal(1);
            if (mLamp43Hold > 0) Goal(7);
        }
        break;
    case 45:
        if (IsLampOn(10)) Goal(8);
        break;
    case 75:
        if (IsLampOn(11)) Goal(8);
        break;
    case 76:
        if (mLamp9Hold > 0) Goal(6);
        break;
    default:
        break;
    }
}

void CPBTableBrackenfold::PatchSoundRows() {
    EmuSoundCommand row8, row9;
    // Both source rows are needed; if either is absent, rows 10 to 12 stay as they were.
    if (!RomTable_LoadedSoundRow(8, &row8) || !RomTable_LoadedSoundRow(9, &row9)) return;
    // Copies the playback settings alone; samples and positions differ per row and are set by the
    // blocks below.
    auto copy = [](EmuSoundCommand* row, const EmuSoundCommand& from) {
        row->Channel = from.Channel;
        row->Loop = from.Loop;
        row->DuckPercent = from.DuckPercent;
    };
    if (EmuSoundCommand* row = RomTable_SoundRow(10)) {
        row->Sample = row8.NextSample;
        copy(row, row8);
        row->StartPosition = 80.933f;
    }
    if (EmuSoundCommand* row = RomTable_SoundRow(11)) {
        row->NextSample = row9.Sample;
        copy(row, row9);
        row->LoopPosition = 43.661f;
    }
    if (EmuSoundCommand* row = RomTable_SoundRow(12)) {
        row->NextSample = row8.NextSample;
        copy(row, row8);
        row->LoopPosition = 62.199f;
    }
}
