/*
 * Turns the lamps, switches, display text, sound commands and knocker of an emulated machine into
 * goals. OnInit resolves the watched lamps to matrix indices; after that, CheckForGoals called
 * with -1 refreshes the lamp windows and the two bank flags, and calls with a switch number judge
 * the shot by what that pass left behind. Goals 1, 4, 5, 6 and 7 need two events: the first loads
 * a countdown in mGoalProgress, and a later sound command, text or knocker pulse awards the goal
 * while the count is above zero. PatchSoundRows stands apart and rewrites sound rows from the
 * loaded table.
 */
#include "tables/gottlieb/Yarrowind.h"

#include "emu/core/EmuHW.h"
#include "engine/Str.h"
#include "objects/CPBTile.h"
#include "table/CPBPlayerInfo.h"
#include "platform/FrameTiming.h"
#include "tables/common/CallbackSetNames.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace yarrowind {

constexpr RSID kPackage = 0x0EFA;
constexpr uint64_t kScoreGoal = 60000000ull;
constexpr int kLampWindowMs = 400;
// The logical lamps of the windows, in window order.
constexpr int kLamps[kWatchedLamps] = {51, 52, 53, 61, 62, 63, 37, 14, 85, 13, 3, 4, 5, 6, 7};

constexpr PBHeadTrackPreset kHead[4] = {{{-139, -2611, 2500}, {-139, -1692, 767}},
                                        {{-139, -2686, 3500}, {-139, -1244, 767}},
                                        {{-139, -2538, 4500}, {-139, -908, 767}},
                                        {{-139, -2248, 1500}, {-139, -5252, 767}}};
constexpr PBCallbackSetEntry kToys[] = {{kCBYarrowindTeeth, TeethSet}, {kCBYarrowindHeart, HeartSet}};

// toyCount is written by hand and has to follow the length of kToys.
constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTableYarrowind",
            .tableId = 47,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 3839,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .startPressMs = 125,
            .toys = kToys,
            .toyCount = 2,
            .patchSoundRows = CPBTableYarrowind::PatchSoundRows,
            .addPlayers = 1},
    .board = kGottliebSys3,
    .schedule = {.gaps = {180, 90, 90}, .length = 150, .addPlayersDelay = 420},
    .forms = kGtbDrainClearsInitials | kGtbAddPlayersEveryFrame | kGtbAlphaHud,
    .camera = kGtbCameraNoActiveBall,
    .playerChange = kGtbPlayerChangeB,
};

// The matrix index of a logical lamp: on System 3 the switch map is also the lamp map.
int MatrixIndex(int lamp) {
    // Without a map the logical number is simply one-based, so lamp 51 becomes index 50. Map
    // entries are one-based too, which makes an entry of 0 come out as -1, the same result as a
    // lamp outside the map.
    if (!EmuHW.SwitchMap) return lamp - 1;
    return lamp >= 0 && lamp < EMU_SWITCH_MAP_SIZE ? EmuHW.SwitchMap[lamp] - 1 : -1;
}

// The sound rows rewritten from a row of the loaded table: as a continuation (the source's sample
// follows, from a loop position) or as the row's own sample (from a start position).
struct SoundRow {
    int row;
    int source;
    bool continuation;
    float seconds;
};
// Two rows as examples: 211 keeps its own sample and goes on with the sample of row 254 from
// 39.146 s, while 245 has its own sample replaced by that of row 254, started at 39.146 s.
constexpr SoundRow kSoundRows[] = {
    {210, 254, true, 16.811f}, {241, 254, true, 16.811f}, {243, 254, true, 16.811f}, {211, 254, true, 39.146f},
    {212, 254, true, 39.146f}, {213, 254, true, 39.146f}, {214, 254, true, 39.146f}, {226, 254, true, 39.146f},
    {239, 254, true, 39.146f}, {240, 254, true, 39.146f}, {215, 254, true, 5.617f},  {224, 254, true, 0.0f},
    {238, 254, true, 0.0f},    {247, 254, true, 0.0f},    {242, 249, true, 4.403f},  {244, 254, true, 11.23f},
    {245, 254, false, 39.146f}, {250, 254, false, 39.146f}, {251, 254, false, 27.977f}, {252, 254, false, 16.811f},
    {253, 254, false, 11.23f}};

} // namespace yarrowind

CPBTableYarrowind::CPBTableYarrowind(int) : CPBGottliebTable(yarrowind::kProfile) {}

const RomTableProfile& CPBTableYarrowind::Profile() {
    return yarrowind::kProfile.rom;
}

// The game over is sound command 168.
int CPBTableYarrowind::StateShow(int kind, RomStateShow* show) const {
    if (kind != kRomStateGameOver) return CPBGottliebTable::StateShow(kind, show);
    show->Sound(168);
    return 1;
}

int CPBTableYarrowind::OnInit() {
    using namespace yarrowind;
    static constexpr const char* kTargets[8] = {"DropTargetA", "DropTargetB", "DropTargetC", "DropTargetD",
                                                "DropTargetE", "DropTargetF", "DropTargetG", "DropTargetH"};
    // The order matters: A to D are the bank at index 0 and E to H the bank at index 4, as
    // BankDown is called.
    for (int i = 0; i < 8; ++i) mDropTargets[i] = FindObject(kTargets[i]);
    // Slot k means the same lamp in kLamps, mWatchedLamps and mLampWindow. The map is read here
    // once, so a later change to it would not reach the stored indices.
    for (int k = 0; k < kWatchedLamps; ++k) mWatchedLamps[k] = MatrixIndex(kLamps[k]);
    SetObjectTexture("VisibleDMD", 2, 0x0EF50047);
    return 1;
}

void CPBTableYarrowind::ResetOwnGoals() {
    std::fill(std::begin(mLampWindow), std::end(mLampWindow), 0);
    mPrevScore = 0;
}

void CPBTableYarrowind::PatchSoundRows() {
    for (const yarrowind::SoundRow& r : yarrowind::kSoundRows) {
        EmuSoundCommand source = {};
        EmuSoundCommand* row = RomTable_SoundRow(r.row);
        // If either row can't be had, the target row is left as it was and the loop goes on with
        // the next entry.
        if (!row || !RomTable_LoadedSoundRow(r.source, &source)) continue;
        row->Channel = source.Channel;
        row->Loop = source.Loop;
        row->DuckPercent = source.DuckPercent;
        if (r.continuation) {
            row->NextSample = source.Sample;
            row->LoopPosition = r.seconds;
        } else {
            row->Sample = source.Sample;
            row->StartPosition = r.seconds;
        }
    }
}

bool CPBTableYarrowind::WindowOpen(int lamp) const {
    for (int k = 0; k < yarrowind::kWatchedLamps; ++k)
        if (yarrowind::kLamps[k] == lamp) return mLampWindow[k] > 0;
    return false;
}

// A bank of four drop targets from the first is down (a missing target is never down).
bool CPBTableYarrowind::BankDown(int first) const {
    // Four entries are read without a bounds check, so first may be 4 at most.
    for (int i = first; i < first + 4; ++i) {
        const auto* tile = dynamic_cast<const CPBTile*>(mDropTargets[i]);
        if (!tile || tile->mState == kPBTileUp) return false;
    }
    return true;
}

void CPBTableYarrowind::CheckForGoals(int argument) {
    using namespace yarrowind;
    // A switch closure only reads the windows and bank flags; they change in the -1 pass, so a
    // shot is judged by the lamps as they stood at the last pass.
    if (argument >= 0) {
        const int s = argument;
        // Each switch counts only with its own lamp: switch 30 with window 62 open gives goal 2,
        // but switch 30 with only window 61 open gives nothing.
        if (mCountdownBankDown &&
            ((s == 20 && WindowOpen(61)) || (s == 30 && WindowOpen(62)) || (s == 40 && WindowOpen(63))))
            Goal(2);
        if (mTimeBankDown && ((s == 22 && WindowOpen(51)) || (s == 32 && WindowOpen(52)) || (s == 42 && WindowOpen(53))))
            Goal(3);
        // The count is in passes of the -1 branch, not in milliseconds. Sound command 159 has to
        // arrive before it runs out.
        if (s == 51 && WindowOpen(37) && !GoalDone(4)) mGoalProgress[4] = 60;
        if (s == 15) {
            // At most one of these two arms on a closure, because the -1 pass closes windows 13
            // and 14 whenever both are open.
            if (WindowOpen(14) && !GoalDone(7)) mGoalProgress[7] = 60;
            if (WindowOpen(13) && !GoalDone(1)) mGoalProgress[1] = 10;
        }
        struct Arm {
            int switchNumber;
            int lamp;
        };
        // More ways to arm goal 1, with the same short count of 10 that sound command 208 must
        // meet.
        for (const Arm& a : {Arm{25, 5}, Arm{35, 6}, Arm{45, 7}, Arm{33, 3}, Arm{34, 4}})
            if (s == a.switchNumber && WindowOpen(a.lamp) && !GoalDone(1)) mGoalProgress[1] = 10;
        return;
    }
    if (argument != -1) return;
    mCountdownBankDown = mTimeBankDown = 0;
    char text[30] = {};
    if (EmuHW.GetStatusText) EmuHW.GetStatusText(text, int(sizeof text));
    const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
    const uint64_t score = GetPlayerScore(player);
    // Comparing with the previous pass awards the goal on the crossing alone: 59,990,000 followed
    // by 60,010,000 counts, and the next pass already starts above the limit.
    if (score >= kScoreGoal && mPrevScore < kScoreGoal) Goal(9);
    mPrevScore = score;
    for (int k = 0; k < kWatchedLamps; ++k) {
        // A lit lamp refills its window and loses one frame in the same pass. At 16 ms a frame it
        // stands at 384 while lit and stays open through 23 dark passes, so a flashing lamp still
        // counts between its flashes.
        if (IsLampOn(mWatchedLamps[k])) mLampWindow[k] = kLampWindowMs;
        if (mLampWindow[k] > 0) mLampWindow[k] = std::max(mLampWindow[k] - gFrameTimeMs, 0);
    }
    // Lamps that light together are a show, not a shot: their windows close.
    auto closeTogether = [this](std::initializer_list<int> lamps, int atLeast) {
        // The number of open windows decides, but the whole group is closed. With 5 and 7 open,
        // all of 5, 6 and 7 are shut; with 5 alone open, nothing changes. This has to follow the
        // refill above, or lamps lit in this pass would slip through.
        int open = 0;
        for (int lamp : lamps) open += WindowOpen(lamp);
        if (open < atLeast) return;
        for (int k = 0; k < kWatchedLamps; ++k)
            for (int lamp : lamps)
                if (kLamps[k] == lamp) mLampWindow[k] = 0;
    };
    closeTogether({3, 4}, 2);
    closeTogether({13, 14}, 2);
    closeTogether({5, 6, 7}, 2);
    // The text and the bank must agree in the same pass; a bank that is down under another text
    // does not count.
    mCountdownBankDown = StrStartsWithNoCase(text, "COUNTDOWN =") && BankDown(0) ? 1 : 0;
    mTimeBankDown = StrStartsWithNoCase(text, "2,000,000  TIME=(") && BankDown(4) ? 1 : 0;
    // Goal 5 counts down here and not in the loop at the end, since its second event is the
    // display text. The text is still tested on the pass that brings the count to 0.
    if (mGoalProgress[5] > 0) {
        --mGoalProgress[5];
        if (StrStartsWithNoCase(text, "JACKPOT =")) {
            mGoalProgress[5] = 0;
            Goal(5);
        }
    }
    auto lit = [](int lamp) { return IsLampOn(MatrixIndex(lamp)); };
    // This reads the lamps as they are now, without windows, because two of them must be dark.
    if (lit(20) && lit(23) && !lit(21) && !lit(22)) Goal(8);
    for (int g : {1, 4, 6, 7})
        if (mGoalProgress[g] > 0) --mGoalProgress[g];
}

int CPBTableYarrowind::OnSoundCommand(int command) {
    switch (command) {
    case 159:
        if (mGoalProgress[4] >= 1) Goal(4);
        break;
    case 163:
        Goal(0);
        break;
    case 165:
        if (!GoalDone(5)) mGoalProgress[5] = 60;
        break;
    case 168:
        if (!EmuHW.MachineGameOver) {
            EmuHW.MachineGameOver = 1;
            EmuHW.MachineEnterInitials = 0;
        }
        break;
    // One command serves two goals: it arms goal 6, which the knocker completes, and completes
    // goal 1, which a switch armed shortly before.
    case 208:
        if (!GoalDone(6) && WindowOpen(85)) mGoalProgress[6] = 60;
        if (mGoalProgress[1] >= 1) Goal(1);
        break;
    default:
        break;
    }
    return 1;
}

int CPBTableYarrowind::OnSolenoid(int solenoid, int state) {
    if (state && solenoid == mKnockerSolenoid) {
        // One knocker pulse can complete both goals if both are armed. The base class still gets
        // the solenoid change afterwards.
        if (mGoalProgress[7] >= 1) Goal(7);
        if (mGoalProgress[6] >= 1) Goal(6);
    }
    return CPBGottliebTable::OnSolenoid(solenoid, state);
}
