/*
 * Turns lamps, switch events and display texts of the machine into goals, and steers the multiball
 * camera and the following of the player. CheckForGoals has two paths: an argument of 0 or more is
 * an event handled at once, a negative one is the periodic pass that reads lamps and texts and
 * ages the timers. The two work together through members: the pass finds the lit grid line, a
 * matching event then opens the bank window, and a later pass gives the goal if the bank drops in
 * time. ResetOwnGoals clears the arms and the lit line between games' goal runs.
 */
#include "tables/other/LampGridTable.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "objects/CPBObjectBank.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "tables/common/TableForms.h"

#include <algorithm>

namespace lamp_grid_table {

constexpr int kPositions = 20;
constexpr uint64_t kScoreGoal = 2500000;

// Row r of the grid is lamps kRowFirst[r] .. kRowFirst[r] + 4; column c the c-th of each row.
constexpr int kRowFirst[5] = {27, 35, 43, 51, 59};

constexpr uint16_t kGoal1[20] = {0x220F, 0x003F, 0x003E, 0x2A0F, 0x0038, 0x0079, 0, 0, 0, 0x086D,
                                 0x0039, 0x003F, 0x1873, 0x0079, 0x086D, 0,      0, 0, 0, 0};
constexpr uint16_t kGoal3[20] = {0x4140, 0x4140, 0x0079, 0x5500, 0x2201, 0x1873, 0x0877, 0, 0, 0x2A0F,
                                 0x0877, 0x0038, 0x0038, 0x1C00, 0x1C00, 0,      0,      0, 0, 0};
constexpr uint16_t kGoal7[20] = {0,      0x086D, 0x003F, 0x0038, 0x0877, 0x1873, 0, 0, 0, 0,
                                 0x4430, 0x0877, 0x0038, 0x003E, 0x0079, 0,      0, 0, 0, 0};
constexpr uint16_t kGoal8[20] = {0,      0,      0x086D, 0x5500, 0,      0,      0, 0, 0, 0,
                                 0x0866, 0x086F, 0x88ED, 0x003F, 0x003F, 0x003F, 0, 0, 0, 0};
constexpr uint16_t kArm[20] = {0,      0x086D, 0x003F, 0x0038, 0x0877, 0x1873, 0, 0, 0, 0x0079,
                               0x0039, 0x0038, 0x2209, 0x0873, 0x086D, 0x0079, 0, 0, 0, 0};
constexpr uint16_t kTilt1[20] = {0x2201, 0x2209, 0x0038, 0x2201, 0,      0,      0, 0, 0, 0,
                                 0,      0,      0x2201, 0x2209, 0x0038, 0x2201, 0, 0, 0, 0};
constexpr uint16_t kTilt2[20] = {0,      0,      0x2201, 0x2209, 0x0038, 0x2201, 0, 0, 0, 0,
                                 0x2201, 0x2209, 0x0038, 0x2201, 0,      0,      0, 0, 0, 0};
constexpr uint16_t kTilt3[20] = {0,      0,      0,      0x2201, 0x2209, 0x0038, 0x2201, 0, 0, 0x2201,
                                 0x2209, 0x0038, 0x2201, 0,      0,      0,      0,      0, 0, 0};
constexpr uint16_t kInitialsA[20] = {0,      0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0, 0, 0, 0x2209,
                                     0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038, 0, 0, 0, 0};
constexpr uint16_t kInitialsB[6] = {0x0873, 0x0038, 0x0877, 0x2500, 0x0079, 0x1873};

// The count must not exceed the pattern's own length: kInitialsB has six entries, so its caller
// passes 6 instead of the default 20.
bool Row0(const uint16_t* pattern, int count = kPositions) {
    return Emu_AlphaMatches(pattern, 0, count, kPositions) != 0;
}

} // namespace lamp_grid_table

const uint16_t kLampGridGameOver[20] = {0x0876, 0x2209, 0x083D, 0x0876, 0x0079, 0x086D, 0x2201, 0, 0, 0,
                                        0x086D, 0x0039, 0x003F, 0x1873, 0x0079, 0x086D, 0,      0, 0, 0};

CPBLampGridTable::CPBLampGridTable(const LampGridTableProfile& profile)
    : CPBOtherBoardTable(profile.board), mGrid(profile) {}

int CPBLampGridTable::OnInit() {
    TableForm_BumpersKickOnContact(this);
    mBank = dynamic_cast<CPBObjectBank*>(FindObject("TargetBank"));
    if (mGrid.displayTexture) SetObjectTexture("VisibleDMD", 1, mGrid.displayTexture);
    return 1;
}

float CPBLampGridTable::BankDropFraction() const {
    // A travel of 0 is caught here before it could be divided by. A depth of 15 in a travel of 60
    // gives 0.25.
    if (!mBank || !(mBank->mTravel > 0.0f)) return 0.0f;
    return mBank->mDepth / mBank->mTravel;
}

void CPBLampGridTable::MultiballCameraSteps() {
    // A player number outside the table falls back to 0, so that the record lookup stays in range.
    // The record is marked even when the saved setting turns the camera change off.
    const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
    CPBPlayerInfo::Instance()->Record(player).multiballCamera = 1;
    if (!CPBSaveData::Image()->multiballCameraOff) SelectDefaultCamera(5, 0);
    mMultiballCameraDelay = 0;
    TableMenu_UpdateCameraButton(1);
}

void CPBLampGridTable::OnFrame() {
    const int active = CountActiveBalls();
    // Two active balls latch the camera, and dropping back to one does not release it: the steps
    // run on every frame until switch 16 or ResetOwnGoals clears the latch.
    if (active == 2) mMultiballCamera = 1;
    if (mMultiballCamera) MultiballCameraSteps();
    if (mArmA && active != 1) mArmA = 0;
}

int CPBLampGridTable::ShowsState(int kind) {
    using namespace lamp_grid_table;
    // The three tilt patterns hold the same pair of words at different offsets, starting at
    // positions 0 and 12, 2 and 10, or 3 and 9, so the text is recognised in each of these places.
    if (kind == kRomStateTilt) return Row0(kTilt1) || Row0(kTilt2) || Row0(kTilt3);
    if (kind == kRomStateInitials) return Row0(kInitialsA) || Row0(kInitialsB, 6);
    return CPBOtherBoardTable::ShowsState(kind);
}

int CPBLampGridTable::StateShow(int kind, RomStateShow* show) const {
    using namespace lamp_grid_table;
    if (kind == kRomStateTilt) {
        // The pattern written is one of those that ShowsState accepts for the same kind.
        show->Row(0, kTilt1, kPositions);
        return 1;
    }
    if (kind == kRomStateInitials) {
        show->Row(0, kInitialsA, kPositions);
        return 1;
    }
    return CPBOtherBoardTable::StateShow(kind, show);
}

void CPBLampGridTable::StepLampGrid() {
    using lamp_grid_table::kRowFirst;
    if (mLineHold > 0) --mLineHold;
    int total = 0, rows[5] = {}, columns[5] = {};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            if (IsLampOn(kRowFirst[r] + c)) {
                ++total;
                ++rows[r];
                ++columns[c];
            }
    // With exactly five lamps lit, a count of five in one line means that no lamp outside it is
    // lit. Lamps 29, 37, 45, 53 and 61 give column 2, lamps 43 to 47 give row 2.
    if (total == 5) {
        for (int i = 0; i < 5; ++i) {
            if (columns[i] == 5) {
                mLitColumn = i;
                mLitRow = -1;
                mLineHold = kLineHoldUpdates;
            }
            if (rows[i] == 5) {
                mLitRow = i;
                mLitColumn = -1;
                mLineHold = kLineHoldUpdates;
            }
        }
    } else if (mLineHold == 0) {
        // The hold is loaded with 6 and lowered at the start of each update, so a line whose lamps
        // go dark is kept for five updates and forgotten on the sixth. This bridges short dark
        // phases of the lamps.
        mLitRow = mLitColumn = -1;
    }
}

void CPBLampGridTable::CheckForGoals(int s) {
    using namespace lamp_grid_table;
    if (s >= 0) {
        if (s == 16 && mMultiballCamera) {
            mMultiballCamera = 0;
            MultiballCameraSteps();
        }
        if (s == 23) Goal(0);
        if (s == 45) Goal(2);
        // With a hold time set, the window kept by the periodic pass decides, so the lamp may
        // already be dark; without one it must be lit at this moment.
        if (s == 19 && (mGrid.lamp50HoldMs > 0 ? mLamp50Ms > 0 : IsLampOn(50))) Goal(9);
        if (s == 39 && mArmA) mArmB = 1;
        // Switches 28 to 32 stand for rows 0 to 4 and 33 to 37 for columns 0 to 4. With column 2
        // lit, switch 35 opens the window, provided the bank stands fully up. The null test is
        // needed because BankDropFraction also gives 0 without a bank.
        if (s >= 28 && s <= 37 && mBank && BankDropFraction() == 0.0f) {
            const bool row = s <= 32 && mLitRow == s - 28, column = s >= 33 && mLitColumn == s - 33;
            if (row || column) mBankWindowMs = kBankWindowMs;
        }
        return;
    }
    const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
    if (gGameRunning && CPBPlayerInfo::Instance()->GetScore(player) >= kScoreGoal) Goal(6);
    if (mGrid.lamp50HoldMs > 0) {
        if (IsLampOn(50)) mLamp50Ms = mGrid.lamp50HoldMs;
        mLamp50Ms = std::max(0, mLamp50Ms - gFrameTimeMs);
    }
    if (Row0(kGoal8)) Goal(8);
    if (Row0(kGoal3)) Goal(3);
    if (Row0(kGoal1)) Goal(1);
    if (Row0(kArm)) mArmA = 1;
    // Last step of a chain: the kArm text sets mArmA, switch 39 turns that into mArmB, and this
    // text uses it up, whether or not the segment test then grants the goal.
    if (mArmB && Row0(kGoal7)) {
        mArmB = 0;
        if (EMUIO.AlphaSegments[9][1] != 0) Goal(7);
    }
    if (IsLampOn(18) && IsLampOn(19) && IsLampOn(20) && IsLampOn(21) && IsLampOn(22)) {
        // The time adds up only over consecutive passes with the five lamps lit; one pass with a
        // dark lamp starts it again from 0.
        mLampRunMs += gFrameTimeMs;
        if (mLampRunMs >= kLampRunMs) Goal(4);
    } else {
        mLampRunMs = 0;
    }
    StepLampGrid();
    if (mBankWindowMs > 0) {
        // The bank is tested before the window is shortened, so the pass in which the time runs
        // out still counts.
        if (BankDropFraction() > 0.0f) Goal(5);
        mBankWindowMs = std::max(0, mBankWindowMs - gFrameTimeMs);
    }
}

void CPBLampGridTable::ResetOwnGoals() {
    mPlayerHoldoffMs = mLamp50Ms = mLineHold = mLampRunMs = 0;
    // -1 means no line; 0 would stand for the first row or column.
    mLitColumn = mLitRow = -1;
    mArmA = mArmB = mMultiballCamera = 0;
}

int CPBLampGridTable::OnBallDrained(CPBBallBase*) {
    mPlayerHoldoffMs = kHoldoffMs;
    mArmA = 0;
    return CPBOtherBoardTable::OnBallDrained(nullptr);
}

int CPBLampGridTable::FilterSoundCommand(int command) {
    switch (command) {
    case 64:
        return 7;
    case 65:
        return 1;
    case 66:
        return 9;
    default:
        return command;
    }
}

int CPBLampGridTable::UpdateCurrentPlayer() {
    // The hold-off is counted down here, and the call that brings it to 0 still returns 1. At 16
    // ms a frame, 1000 ms keep the base class from being asked for 63 calls. A 0 from the base
    // starts the hold-off again.
    if (mPlayerHoldoffMs > 0) {
        mPlayerHoldoffMs = std::max(0, mPlayerHoldoffMs - gFrameTimeMs);
        return 1;
    }
    if (CPBOtherBoardTable::UpdateCurrentPlayer()) return 1;
    mPlayerHoldoffMs = kHoldoffMs;
    return 0;
}
