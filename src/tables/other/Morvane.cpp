/*
 * Moves the balls of a machine with two queues and awards its goals. A trough eject refills the
 * upper queue while that holds fewer than four balls and otherwise launches a ball; solenoid 15
 * takes one from the upper queue into mHeldBall, where it waits for LaunchHeldBall. Queue tags are
 * the ball's slot plus 1, so mBalls is indexed with tag - 1. Goals come from switch events, from
 * the periodic pass that works out the end-of-ball bonus, and from two sequences of four switches.
 */
#include "tables/other/Morvane.h"

#include "emu/core/SoundChannels.h"
#include "objects/CPBBall.h"
#include "platform/FrameTiming.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"

#include <algorithm>

namespace morvane {

constexpr RSID kPackage = 0x0E7D;
constexpr PBCallbackSetEntry kToys[] = {{kCBMorvaneMetalPlate, MorvaneMetalPlateSet},
                                        {kCBMorvaneCaptiveBall, MorvaneCaptiveBallSet},
                                        {kCBMorvaneCaptiveBumper, MorvaneCaptiveBumperSet},
                                        {kCBMorvaneLightSequence, MorvaneLightSequenceSet}};
constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableMorvane",
            .tableId = 36,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 3714,
            .tiltThreshold = 3.5f,
            .rollovers = kRollover10M,
            .toys = kToys,
            .toyCount = 4,
            .switchGoals = 1},
    .detector = kDetectLamps,
    .lamps = {.tilt = 51, .gameOver = 50, .heldUpdates = 30},
    .forms = kOtherPlayersHook | kOtherTroughStep,
    .presses = {.firstDelay = 1, .gaps = {180, 30, 30}, .length = 150},
};

constexpr RSID kDisplayTexture = RomRsid(0x0E78, 0x2E);
constexpr int kQueuePositions = 5, kUpperHolds = 4;
constexpr int32_t kQueueDelay = 100, kEjectHoldoff = 100;
// -1 marks a position without a switch: the upper queue reports its first, fourth and fifth
// positions through switches 17, 1 and 2.
constexpr int kUpperSwitches[kQueuePositions] = {17, -1, -1, 1, 2};
constexpr int kTakeSolenoid = 15, kLaunchSwitch = 33, kLaunchSwitchMs = 100;

// A ball into the next position of a queue, tagged with its slot (1-based). 0 when it is full.
int Push(BallQueue* queue, int slot) {
    // The second test protects the position arrays even if the capacity is set larger than they
    // are.
    if (queue->BallCount + 1 > queue->Capacity || queue->BallCount >= BALLQUEUE_MAX_POSITIONS) return 0;
    const int position = queue->BallCount++;
    queue->Occupied[position] = 1;
    queue->Tag[position] = slot + 1;
    BallQueue_ApplySwitches(queue);
    return 1;
}

bool Lit(std::initializer_list<int> lamps) {
    for (int lamp : lamps)
        if (!CPBTable::IsLampOn(lamp)) return false;
    return true;
}

} // namespace morvane

CPBTableMorvane::CPBTableMorvane(int) : CPBOtherBoardTable(morvane::kProfile) {}

const RomTableProfile& CPBTableMorvane::Profile() {
    return morvane::kProfile.rom;
}

int CPBTableMorvane::OnInit() {
    Emu_SetDuckRestorePoint(1, 0.3f);
    Emu_SetDuckRestorePoint(2, 0.3f);
    SetObjectTexture("VisibleDMD", 1, morvane::kDisplayTexture);
    return 1;
}

int CPBTableMorvane::Update() {
    BallQueue_Update(&mUpper);
    return CPBOtherBoardTable::Update();
}

void CPBTableMorvane::OnFrame() {
    if (mSwitch18Ms > 0) mSwitch18Ms = std::max(0, mSwitch18Ms - gFrameTimeMs);
}

int CPBTableMorvane::BallsAside() const {
    const CPBBallBase* captive = mBallCount > 0 ? mBalls[mBallCount - 1] : nullptr;
    // The table's last ball is looked at separately and counts as aside while its state is
    // kPBBallNone. Three balls in the upper queue, one held and that one give 5.
    return mUpper.BallCount + (mHeldBall ? 1 : 0) + (captive && captive->mState == kPBBallNone ? 1 : 0);
}

int CPBTableMorvane::CountBallsInPlay() {
    int n = 0;
    // Counts trapped and captive balls too, unlike CountActiveBalls, which wants kPBBallInPlay.
    for (int i = 0; i < PlayBalls() && i < kPBTableBalls; ++i) n += mBalls[i] && mBalls[i]->mState != kPBBallNone;
    return n;
}

int CPBTableMorvane::CountActiveBalls() {
    int n = 0;
    for (int i = 0; i < PlayBalls() && i < kPBTableBalls; ++i) n += mBalls[i] && mBalls[i]->mState == kPBBallInPlay;
    return n;
}

int CPBTableMorvane::GetTrackedBall() {
    // Slots from PlayBalls() on are reported as out whatever their state, so they are never
    // followed.
    return TrackBall([this](int slot) { return slot < PlayBalls() ? BallKindByState(slot) : kRomBallOut; }, 2, false,
                     &mTrackedBall);
}

int CPBTableMorvane::OnBallDrained(CPBBallBase* ball) {
    mDrained = 1;
    return CPBOtherBoardTable::OnBallDrained(ball);
}

int CPBTableMorvane::OnSolenoid(int solenoid, int state) {
    using namespace morvane;
    if (solenoid == mTroughEjectSolenoid && state && mTroughEjectHoldoff == 0 && mGameState != kPBGameNone) {
        // The tag has to be read first, because the eject takes the ball out of the queue.
        const int tag = BallQueue_PeekTag(&mTrough);
        if (BallQueue_Eject(&mTrough)) {
            CPBBallBase* ball = tag > 0 && tag <= mBallCount && tag <= kPBTableBalls ? mBalls[tag - 1] : nullptr;
            // The first ejects fill the upper queue; the one after its fourth ball is launched.
            if (mUpper.BallCount < kUpperHolds && Push(&mUpper, tag - 1)) {
            } else {
                // A ball that goes to the upper queue skips this: the game state moves on and the
                // tilt ends only when a ball is really launched.
                if (mGameState == kPBGameWaitFirstEject) mGameState = kPBGameBallInPlay;
                gTilted = 0;
                LaunchBall(ball);
            }
            // (The core's eject sees its hold-off running and ejects nothing more.)
            mTroughEjectHoldoff = kEjectHoldoff;
        }
    } else if (solenoid == kTakeSolenoid && state && !mHeldBall) {
        // Reached only with no ball held, so a ball still waiting for its launch is not
        // overwritten and lost.
        const int tag = BallQueue_PeekTag(&mUpper);
        if (BallQueue_Eject(&mUpper) && tag > 0 && tag <= mBallCount && tag <= kPBTableBalls) mHeldBall = mBalls[tag - 1];
    }
    // The solenoid's state is not tested, so switching it off restarts the sequence just as
    // switching it on does.
    if (solenoid == 9) mSequenceBCount = 0;
    if (solenoid == 1) mSequenceACount = 0;
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableMorvane::LaunchHeldBall(const CVector3& at, const CVector3& velocity) {
    if (!mHeldBall) return 0;
    CPBBallBase* ball = mHeldBall;
    // Cleared so that the same ball cannot be launched twice and solenoid 15 can take the next
    // one.
    mHeldBall = nullptr;
    ball->Activate();
    ball->SetPosition(at.x, at.y, at.z);
    if (auto* real = dynamic_cast<CPBBall*>(ball)) real->SetVelocity(velocity.x, velocity.y, velocity.z);
    PulseSwitch(morvane::kLaunchSwitch, morvane::kLaunchSwitchMs);
    return 1;
}

int CPBTableMorvane::FillTrough() {
    using namespace morvane;
    BallQueue_Init(&mTrough, kQueuePositions, kQueuePositions);
    for (int i = 0; i < kQueuePositions; ++i) mTrough.PositionSwitch[i] = i == 0 && mTroughSwitchCount > 0 ? mTroughSwitches[0] : -1;
    mTrough.ApplyDelay = kQueueDelay;
    BallQueue_Init(&mUpper, kQueuePositions, kQueuePositions);
    for (int i = 0; i < kQueuePositions; ++i) mUpper.PositionSwitch[i] = kUpperSwitches[i];
    mUpper.ApplyDelay = kQueueDelay;
    mHeldBall = nullptr;
    // With five balls to play, slot 0 goes to the trough and slots 1 to 4 to the upper queue. That
    // queue then already holds its four, so the first eject of the game launches a ball.
    if (PlayBalls() > 0) Push(&mTrough, 0);
    for (int slot = 1; slot <= 4 && slot < PlayBalls(); ++slot) Push(&mUpper, slot);
    // A definition of more balls than the machine's five keeps the others in the trough.
    for (int slot = 5; slot < PlayBalls(); ++slot) Push(&mTrough, slot);
    return 1;
}

int CPBTableMorvane::ResetBalls(int all) {
    const int n = all ? mBallCount : PlayBalls();
    for (int i = 0; i < n && i < kPBTableBalls; ++i) {
        if (!mBalls[i]) continue;
        // The balls leave the playfield before FillTrough rebuilds the queues; otherwise one could
        // be in play and queued at once. Without the all flag, slots from PlayBalls() on keep
        // their state.
        mBalls[i]->Deactivate();
        mBalls[i]->mState = kPBBallNone;
    }
    FillTrough();
    return 1;
}

void CPBTableMorvane::StepSequence(int32_t* sequence, int32_t* count, int switchNumber, int first) {
    // A switch already in the list is ignored, so four entries mean four different switches. With
    // first at 29, the order 32, 31, 30, 29 gives goal 1; any other order completes the set
    // without it, though lamp 52 still gives goal 7. The count returns to 0 at four, which keeps
    // the next write inside the list.
    for (int i = 0; i < *count; ++i)
        if (sequence[i] == switchNumber) return;
    sequence[(*count)++] = switchNumber;
    if (*count < 4) return;
    // Complete: the order from the highest switch down is goal 1 (A) or 2 (B).
    const bool down = sequence[0] == first + 3 && sequence[1] == first + 2 && sequence[2] == first + 1 && sequence[3] == first;
    if (first == 29) {
        if (down) Goal(1);
        if (IsLampOn(52)) Goal(7);
    } else if (down) {
        Goal(2);
    }
    *count = 0;
}

void CPBTableMorvane::CheckForGoals(int argument) {
    using morvane::Lit;
    if (argument < 0) {
        const int n = CountActiveBalls();
        if (n == 5) Goal(6);
        // The drain mark waits until no ball is active, so a multiball gets one bonus check, after
        // its last ball. A tilt uses up the mark without a check.
        if (n == 0 && mDrained) {
            mDrained = 0;
            if (gTilted) return;
            // Lamps 4 to 13 add 1000 to 10000 each, and the highest lit lamp of 16 to 19 sets the
            // multiplier. Lamps 13, 37 and 19 give (10000 + 20000) * 5 = 150000, too little for
            // goal 4; with lamp 38 as well it is 70000 * 5 = 350000.
            int bonus = 0;
            for (int lamp = 4; lamp <= 13; ++lamp)
                if (IsLampOn(lamp)) bonus += 1000 * (lamp - 3);
            if (IsLampOn(37)) bonus += 20000;
            if (IsLampOn(38)) bonus += 40000;
            if (IsLampOn(39)) bonus += 60000;
            bonus *= IsLampOn(19) ? 5 : IsLampOn(18) ? 4 : IsLampOn(17) ? 3 : IsLampOn(16) ? 2 : 1;
            if (bonus >= 200000) Goal(4);
            if (Lit({12, 13, 19, 39})) Goal(9);
        }
        return;
    }
    switch (argument) {
    // Switches 45 to 48 pair with lamps 20 to 23: the three other lamps must be lit, and the
    // switch's own lamp is not tested.
    case 45:
        if (Lit({21, 22, 23})) Goal(0);
        break;
    case 46:
        if (Lit({20, 22, 23})) Goal(0);
        break;
    case 47:
        if (Lit({20, 21, 23})) Goal(0);
        break;
    case 48:
        if (Lit({20, 21, 22})) Goal(0);
        break;
    case 44:
        Goal(3);
        break;
    case 19:
        if (IsLampOn(3)) Goal(8);
        break;
    case 20:
        if (IsLampOn(15)) Goal(7);
        if (mSwitch18Ms > 0) Goal(5);
        break;
    case 18:
        // Opens a window of 1000 ms, counted down in OnFrame, in which switch 20 gives goal 5.
        mSwitch18Ms = 1000;
        break;
    default:
        if (argument >= 29 && argument <= 32) StepSequence(mSequenceA, &mSequenceACount, argument, 29);
        if (argument >= 25 && argument <= 28) StepSequence(mSequenceB, &mSequenceBCount, argument, 25);
    }
}

void CPBTableMorvane::ResetOwnGoals() {
    mSwitch18Ms = 0;
    mTiltLampCount = mGameOverLampCount = 0;
    mDrained = 0;
    // Zero counts are enough to empty both sequences, since StepSequence reads no entry at or
    // beyond the count.
    mSequenceACount = mSequenceBCount = 0;
}
