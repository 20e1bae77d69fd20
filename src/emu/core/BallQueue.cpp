/*
 * Tracks how many balls rest in a device and mirrors their positions onto switches of the emulated
 * machine. BallQueue_Eject lowers the count at once, while the switches follow either immediately
 * or when BallQueue_Update has run ApplyTimer down. The same update walks a rolling ball's closed
 * switch from the entry towards the resting row.
 */
#include "emu/core/BallQueue.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuSwitches.h"

#include <cstring>

namespace {

int Clamp06(int v) {
    return v < 0 ? 0 : (v > BALLQUEUE_MAX_POSITIONS ? BALLQUEUE_MAX_POSITIONS : v);
}

bool ValidPosition(int i) {
    return i >= 0 && i < BALLQUEUE_MAX_POSITIONS;
}

// Sets the switch of a position, when the position exists and has one.
void SetPositionSwitch(const BallQueue* q, int position, int state) {
    if (!ValidPosition(position)) return;
    const int sw = q->PositionSwitch[position];
    if (sw >= 0) Emu_SetSwitch(sw, state);
}

} // namespace

void BallQueue_Init(BallQueue* q, int positions, int capacity) {
    if (!q) return;
    std::memset(q, 0, sizeof(*q));
    q->PositionCount = Clamp06(positions);
    q->Capacity = Clamp06(capacity);
    // Zero passes the sw >= 0 tests as a real switch number, so unused slots need -1.
    for (int i = 0; i < BALLQUEUE_MAX_POSITIONS; ++i) q->PositionSwitch[i] = -1;
    q->OverflowSwitch = -1;
}

void BallQueue_ApplySwitches(BallQueue* q) {
    if (!q) return;
    const int positions = Clamp06(q->PositionCount);
    for (int i = 0; i < positions; ++i) {
        const int sw = q->PositionSwitch[i];
        if (sw >= 0) Emu_SetSwitch(sw, q->Occupied[i] == 1 ? 1 : 0);
    }
    if (q->OverflowSwitch >= 0) Emu_SetSwitch(q->OverflowSwitch, q->BallCount > q->PositionCount ? 1 : 0);
}

void BallQueue_Update(BallQueue* q) {
    if (!q) return;
    const int t = Emu_FrameTimeMs();
    if (q->RollEnabled && q->RollTimer > 0) {
        q->RollTimer -= t;
        if (q->RollTimer <= 0) {
            // With BallCount 1 and RollPosition 3, the closed switch moves to 2, 1 and 0, one step
            // per RollPeriod; 0 is below the count, so the next expiry ends the roll.
            if (q->RollPosition >= q->BallCount) {
                SetPositionSwitch(q, q->RollPosition, 0);
                q->RollPosition -= 1;
                SetPositionSwitch(q, q->RollPosition, 1);
                q->RollTimer = q->RollPeriod;
            } else {
                q->RollTimer = 0;
                q->Rolling = 0;
            }
        }
    }
    if (q->ApplyTimer > 0) {
        q->ApplyTimer -= t;
        if (q->ApplyTimer <= 0) {
            q->ApplyTimer = 0;
            BallQueue_ApplySwitches(q);
        }
    }
}

int BallQueue_PeekTag(const BallQueue* q) {
    if (!q || q->BallCount <= 0) return 0;
    // Picks the ball that the next eject releases, so read it before BallQueue_Eject changes the
    // count or shifts the tags.
    const int i = q->FifoTags ? 0 : q->BallCount - 1;
    return ValidPosition(i) ? q->Tag[i] : 0;
}

int BallQueue_Eject(BallQueue* q) {
    if (!q || q->BallCount <= 0) return 0;
    if (q->BlockSwitch > 0 && Emu_GetSwitch(q->BlockSwitch)) return 0;
    q->BallCount -= 1;
    if (ValidPosition(q->BallCount)) q->Occupied[q->BallCount] = 0;
    if (q->ApplyDelay >= 1) {
        q->ApplyTimer = q->ApplyDelay;
        // Only the exit switch opens now; the others keep their levels until ApplyTimer runs out,
        // when position 0 closes again if a ball is still there.
        SetPositionSwitch(q, 0, 0);
    } else {
        BallQueue_ApplySwitches(q);
    }
    if (q->FifoTags) {
        const int positions = Clamp06(q->PositionCount);
        for (int i = 0; i + 1 < positions; ++i) q->Tag[i] = q->Tag[i + 1];
        if (positions > 0) q->Tag[positions - 1] = 0;
    }
    return 1;
}
