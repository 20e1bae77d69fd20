/*
 * Runs a table whose rules live in an emulated Gottlieb System 80 ROM, and judges its goals from
 * outside by reading lamps, switches and the score. CheckForGoals does this work in three ways: -1
 * is the timed pass, -2 the drain, and any other value a switch number. The timed pass must keep
 * running, since it fills the lamp windows and frees the latches that the switch checks depend on.
 * Hits are counted for each player through a game, while the latches and the previous score are
 * shared.
 */
#include "tables/gottlieb/Mondrasse.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "platform/FrameTiming.h"
#include "table/CPBPlayerInfo.h"
#include "table/GUIDuzerizLCDDisplay.h"

namespace mondrasse {

constexpr RSID kPackage = 0x0F13;
// A lamp counts as lit for this long after it was last seen on, so a hit in the dark phase of a
// blink still counts.
constexpr int kLampWindowMs = 400;
constexpr int kFirstWatchedLamp = 12;

constexpr PBHeadTrackPreset kHead[4] = {{{3, -2650, 4000}, {3, -431, 767}},
                                        {{3, -2615, 5000}, {3, -338, 767}},
                                        {{3, -2307, 6000}, {3, -260, 767}},
                                        {{3, -2427, 3000}, {3, -581, 767}}};

constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTableMondrasse",
            .tableId = 37,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 3),
            .emuSamples = 3864,
            .defaultNvram = RomRsid(kPackage, 4),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .rollovers = kRollover10M,
            .addPlayers = 1},
    .board = kGottliebSys80,
    .schedule = {.gaps = {120, 120, 120}, .length = 150, .addPlayersDelay = 420},
    .forms = kGtbAlphaHud,
    .camera = kGtbCameraNoBallInPlay,
};

// The switch groups and the lamp bits of their windows, in the same order.
struct SwitchLamp {
    int switchNumber;
    int lampBit;
};
constexpr SwitchLamp kGroupA[] = {{2, 22}, {12, 23}, {22, 24}, {32, 25}, {42, 26}};
constexpr SwitchLamp kGroupB[] = {{0, 12},  {10, 13}, {20, 14}, {30, 15}, {40, 16}, {1, 17},  {11, 18},
                                  {21, 19}, {31, 20}, {41, 21}, {50, 27}, {60, 28}, {51, 29}, {61, 30},
                                  {52, 31}, {62, 32}, {53, 33}, {63, 34}, {54, 35}, {64, 36}};

// Gives -1 for a switch outside the group, which lets CheckForGoals try each switch against both
// groups.
template <size_t N> int LampOf(const SwitchLamp (&group)[N], int switchNumber) {
    for (const SwitchLamp& entry : group)
        if (entry.switchNumber == switchNumber) return entry.lampBit;
    return -1;
}

int Player(int current) {
    // Keeps the index within the four-player arrays: anything outside 0 to 3 becomes player 0.
    return current >= 0 && current < 4 ? current : 0;
}

} // namespace mondrasse

CPBTableMondrasse::CPBTableMondrasse(int) : CPBGottliebTable(mondrasse::kProfile) {
    // The tilt lamps are watched whether or not a game runs.
    mRom.followGate = 0;
}

const RomTableProfile& CPBTableMondrasse::Profile() {
    return mondrasse::kProfile.rom;
}

int CPBTableMondrasse::OnInit() {
    // Window k belongs to lamp 12 + k, and WindowOpen relies on this when it subtracts 12.
    for (int k = 0; k < mondrasse::kWindows; ++k) mWatchedLamps[k] = mondrasse::kFirstWatchedLamp + k;
    return 1;
}

void CPBTableMondrasse::OnNewGame() {
    for (int p = 0; p < 4; ++p) mGroupAHits[p] = mGroupBHits[p] = 0;
}

void CPBTableMondrasse::ResetOwnGoals() {
    mPrevScore = 0;
    mGroupALatch = mGroupBLatch = 0;
}

int CPBTableMondrasse::ShowsState(int kind) {
    // Tilt: logical lamps 1 and 8 lit in the same frame; the game over comes from sound command 1
    // and the initials are not followed.
    return kind == kRomStateTilt && Emu_GetLamp(1) && Emu_GetLamp(8) ? 1 : 0;
}

// The tilt's two lamps; the game over is sound command 1 (the initials are not followed).
int CPBTableMondrasse::StateShow(int kind, RomStateShow* show) const {
    if (kind == kRomStateTilt) {
        show->Lamp(1).Lamp(8);
        return 1;
    }
    if (kind != kRomStateGameOver) return 0;
    show->Sound(1);
    return 1;
}

int CPBTableMondrasse::OnBallDrained(CPBBallBase* ball) {
    // The bonus is read from the lamps before the base class handles the drain.
    CheckForGoals(-2);
    return CPBTable::OnBallDrained(ball);
}

int CPBTableMondrasse::OnSolenoid(int solenoid, int state) {
    // The score at the latest knock is the starting point for goal 7.
    if (solenoid == mKnockerSolenoid && state) mKnockerScore = CurrentScore();
    return CPBGottliebTable::OnSolenoid(solenoid, state);
}

int CPBTableMondrasse::FilterSoundCommand(int command) {
    // Acts only on the first such command of a game over. The command is passed on unchanged
    // either way.
    if (command == 1 && !EmuHW.MachineGameOver) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    return command;
}

int CPBTableMondrasse::FindHudDisplays() {
    if (!CPBGottliebTable::FindHudDisplays()) return 0;
    mHudLcdDisplay->mNumericDotAsBar = 1;
    return 1;
}

uint64_t CPBTableMondrasse::CurrentScore() {
    return CPBPlayerInfo::Instance()->GetScore(mondrasse::Player(mCurrentPlayer));
}

bool CPBTableMondrasse::WindowOpen(int lampBit) const {
    const int k = lampBit - mondrasse::kFirstWatchedLamp;
    return k >= 0 && k < mondrasse::kWindows && mLampWindow[k] > 0;
}

uint64_t CPBTableMondrasse::DrainBonus() {
    uint64_t bonus = 0;
    // Lamps 37 to 46 are worth 10000 to 100000. With 39, 46 and 47 on, 30000 + 100000 is doubled
    // to 260000. Lamp 47 is tested first, so it wins over lamp 7.
    for (int i = 0; i < 10; ++i)
        if (IsLampOn(37 + i)) bonus += 10000u * uint64_t(i + 1);
    const uint64_t multiplier = IsLampOn(47) ? 2 : (IsLampOn(7) ? 3 : 1);
    return bonus * multiplier;
}

void CPBTableMondrasse::CheckForGoals(int argument) {
    using namespace mondrasse;
    if (argument == -2) {
        const uint64_t bonus = DrainBonus();
        if (bonus >= 285000) Goal(3);
        if (bonus >= 570000) Goal(8);
        return;
    }
    if (argument == -1) {
        // Differences modulo 2^64: a score that passes 1,000,000 above the knocker's.
        const uint64_t s = CurrentScore(), k = mKnockerScore, l = mPrevScore;
        // With the knock at 2150000, going from 3100000 to 3200000 turns a gap of 950000 into
        // 1050000 and gives the goal once. A previous score below the knock's wraps to a huge gap
        // and gives nothing.
        if (s - k >= 1000000 && l - k < 1000000) Goal(7);
        if (s >= 1000000 && l < 1000000) Goal(4);
        if (s >= 2000000 && l < 2000000) Goal(9);
        mPrevScore = s;
        for (int k2 = 0; k2 < kWindows; ++k2) {
            // A lit lamp refills its window before the frame time comes off. With 16 ms frames it
            // stands at 384 and runs out in the 24th frame after the lamp goes dark.
            if (IsLampOn(mWatchedLamps[k2])) mLampWindow[k2] = kLampWindowMs;
            if (mLampWindow[k2] > 0) {
                mLampWindow[k2] -= gFrameTimeMs;
                if (mLampWindow[k2] < 0) mLampWindow[k2] = 0;
            }
        }
        if (IsLampOn(47)) Goal(1);
        if (IsLampOn(6)) Goal(0);
        // A latch is freed only when its lamp goes out, so each lighting of lamp 5 or 4 counts one
        // hit.
        if (!IsLampOn(5)) mGroupALatch = 0;
        if (!IsLampOn(4)) mGroupBLatch = 0;
        return;
    }
    const int player = Player(mCurrentPlayer);
    const int lampA = LampOf(kGroupA, argument);
    if (lampA >= 0 && WindowOpen(lampA) && !mGroupALatch && IsLampOn(5)) {
        mGroupALatch = 1;
        Goal(2);
        // Testing for exactly 3 gives the goal once a game for each player, as OnNewGame clears
        // the counts.
        if (++mGroupAHits[player] == 3) Goal(5);
    }
    const int lampB = LampOf(kGroupB, argument);
    // Works like group A with lamp 4, but a single hit gives no goal of its own.
    if (lampB >= 0 && WindowOpen(lampB) && !mGroupBLatch && IsLampOn(4)) {
        mGroupBLatch = 1;
        if (++mGroupBHits[player] == 3) Goal(6);
    }
}
