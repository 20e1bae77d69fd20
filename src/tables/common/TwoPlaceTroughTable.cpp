/*
 * Sets up, resets and lights a table whose first ball rests in the trough queue and whose second
 * rests in the outhole. ResetBalls clears the outhole and the playfield and then relies on
 * FillTrough to hand the balls out again. UpdateLightLevels is independent of that: it moves
 * stored levels toward the lamp, solenoid and GI states of the emulated machine. The multiball
 * flag set by FollowMultiball is what IsMultiballCameraActive reads back.
 */
#include "tables/common/TwoPlaceTroughTable.h"

#include "emu/core/BallQueue.h"
#include "emu/core/EmuHW.h"
#include "objects/CPBBall.h"
#include "objects/CPBBallDrain.h"
#include "table/CPBTableLighting.h"
#include "tables/common/TableForms.h"

#include <algorithm>

namespace two_place_trough {

constexpr int kLitLamps = 128;
constexpr int32_t kFlasherHold = 11;

} // namespace two_place_trough

int CPBTwoPlaceTroughTable::FillTrough() {
    const int n = std::min(mTroughSwitchCount, int(BALLQUEUE_MAX_POSITIONS));
    BallQueue_Init(&mTrough, n, n);
    for (int i = 0; i < mTrough.PositionCount && i < BALLQUEUE_MAX_POSITIONS && i < kPBTroughSwitches; ++i)
        mTrough.PositionSwitch[i] = mTroughSwitches[i];
    auto intoTrough = [this] {
        // A full trough ignores a further ball, which keeps the index below within the capacity.
        if (mTrough.BallCount + 1 > mTrough.Capacity) return;
        const int position = mTrough.BallCount++;
        mTrough.Occupied[position] = 1;
        mTrough.Tag[position] = 0;
        BallQueue_ApplySwitches(&mTrough);
    };
    intoTrough();
    auto* drain = dynamic_cast<CPBBallDrainOld*>(FindObject("Ball_Drain"));
    auto* second = mBallCount >= 2 ? dynamic_cast<CPBBall*>(mBalls[1]) : nullptr;
    // The reset comes before AddBall, as the other way round it would act on the ball just handed
    // over.
    if (drain) drain->Reset(0);
    if (drain && second) {
        drain->AddBall(second);
    } else if (mBallCount >= 2) {
        // A second ball the outhole cannot take waits in the trough: no ball leaves the count.
        intoTrough();
    }
    for (int i = 2; i < mBallCount; ++i) intoTrough(); // a definition of more balls than the machine's two
    return drain ? 1 : 0;
}

int CPBTwoPlaceTroughTable::ResetBalls(int) {
    CPBTableObject* drain = FindObject("Ball_Drain");
    if (!drain) return 0;
    drain->Reset(2);
    // The balls leave play before FillTrough places them, so none is on the playfield and in the
    // trough at once.
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i]) mBalls[i]->Deactivate();
    FillTrough();
    return 1;
}

void TwoPlaceTrough_PatchRows() {
    // Row 256 goes to channel 2 and row 259 to channel 5; a command without a row is skipped.
    for (int i = 0; i < 4; ++i)
        if (EmuSoundCommand* row = RomTable_SoundRow(256 + i)) row->Channel = 2 + i;
}

int CPBTwoPlaceTroughTable::UpdateLightLevels() {
    using namespace two_place_trough;
    // Rates come in pairs of rise and fall: 0 and 1 for lamps, 2 and 3 for flashers, 5 down and 4
    // up for GI strings.
    const float* rate = mLightFadeRates;
    auto rise = [](float level, float step) { return std::min(level + step, 1.0f); };
    auto fall = [](float level, float step) { return std::max(level - step, 0.0f); };
    for (int i = 0; i < kLitLamps; ++i)
        mLampLevels[i] = IsLampOn(i) ? rise(mLampLevels[i], rate[0]) : fall(mLampLevels[i], rate[1]);
    for (int i = 0; i < kPBLightFlashers; ++i) {
        const bool on = IsSolenoidOn(i);
        const bool inverted = mInvertedFlashers[i] != 0;
        bool lit = inverted ? !on : on;
        if (mFlasherSmoothing) {
            // The count is refilled while the solenoid is on and runs down once it is off. A
            // smoothed inverted flasher thus stays dark for ten more updates and lights again in
            // the eleventh, when the count reaches 0.
            int32_t& hold = mFlasherHold[i];
            if (on)
                hold = kFlasherHold;
            else if (hold > 0)
                --hold;
            lit = inverted ? hold == 0 : on;
        }
        mFlasherLevels[i] = lit ? rise(mFlasherLevels[i], rate[2]) : fall(mFlasherLevels[i], rate[3]);
    }
    for (int s = 0; s < kPBLightGIStrings; ++s) {
        // Brightness 1 to 8 maps to 0 to 1: 8 gives 1, 4 gives 3/7, and 0 is raised to 1 and so
        // gives dark.
        const float target = float(std::clamp<int>(EMUIO.GI[s], 1, 8) - 1) / 7.0f;
        float& level = mGILevels[s];
        if (level > target)
            level = std::max(level - rate[5], target);
        else if (level < target)
            level = std::min(level + rate[4], target);
    }
    return 1;
}

int CPBTwoPlaceTroughTable::IsMultiballCameraActive() {
    return mMultiball || TableForm_MultiballCameraOn() ? 1 : 0;
}

int CPBTwoPlaceTroughTable::GetTrackedBall() {
    return TrackBall([this](int slot) { return BallKindByState(slot); }, 2, true, &mTrackedBall);
}

void CPBTwoPlaceTroughTable::FollowMultiball() {
    // This only sets the flag; a return to one active ball does not clear it here.
    if (CountActiveBalls() > 1) mMultiball = 1;
}
