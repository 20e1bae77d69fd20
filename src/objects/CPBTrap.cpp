/*
 * Catches slow balls, holds them and throws them out when a solenoid fires, for a trap with an
 * optional ball queue and for a simpler one-ball catapult. A contact only notes the ball and sets
 * the contact flag; the next Update tests its speed and holds or queues it, then ends the frame
 * through PBTrap_EndFrame. OnSolenoid moves the ball to the hold point, gives it the eject
 * velocity and makes the trap passable, so the ball is not caught again on its way out. The trap
 * becomes solid again once a re-arm is pending at the end of a frame, or on a reset that acts.
 * Tables with emulation get queue switches from the queue record, while other tables get them
 * reported by the trap.
 */
#include "objects/CPBTrap.h"

#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "objects/CPBBall.h"
#include "objects/CPBPlunger.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

namespace pb_trap {

// Counted down in Update by the frame time, from the moment a ball is ejected until the second
// link turns solid again.
constexpr int32_t kSecondLinkRearmMs = 250;
constexpr int32_t kFirstRollStepMs = 100;
constexpr int kSilentEjectTable = 71;

const CVector3 kHeldVelocity = {kPBHeldBallSpeed, kPBHeldBallSpeed, kPBHeldBallSpeed};

bool HasSolenoidSound(const CPBTableObject& object) {
    return object.mSolenoidSound.kind != kPBSoundNone;
}

} // namespace pb_trap

// ---------------------------------------------------------------------------------------------
// Ball queue
// ---------------------------------------------------------------------------------------------

void PBBallQueue::Build(const PBBallStackDef& desc) {
    queue = {};
    for (CPBBall*& ball : balls) ball = nullptr;
    hasQueue = 0;
    // Without positions the queue record stays blank and hasQueue stays 0, which makes the trap
    // use its single held ball instead.
    if (desc.switchCount <= 0) return;
    BallQueue_Init(&queue, desc.switchCount, desc.switchCount);
    queue.FifoTags = desc.mode == 1 ? 1 : 0;
    // Bounded by both sizes, so neither the description's switch list nor the queue's positions
    // are overrun.
    for (int i = 0; i < queue.PositionCount && i < kPBBallStackSwitches; ++i)
        queue.PositionSwitch[i] = desc.switches[i];
    // Must follow the copying of the switch numbers, since it sets the switches of the positions
    // from them.
    BallQueue_ApplySwitches(&queue);
    hasQueue = 1;
    queue.RollEnabled = desc.values[0];
    queue.RollPeriod = desc.values[1];
    queue.RollTimer = 0;
    queue.Rolling = 0;
    queue.BlockSwitch = 0;
}

bool PBBallQueue::HasRoom(bool rolling) const {
    // With a capacity of 3 and 3 balls in, 4 > 3 refuses the ball. A ball still rolling also
    // refuses a rolling one, because the record has a single roll position and timer.
    if (queue.BallCount + 1 > queue.Capacity) return false;
    return !rolling || !queue.RollEnabled || !queue.Rolling;
}

int32_t PBBallQueue::Add(CPBBall* ball, bool rolling) {
    int slot = 0;
    while (slot < BALLQUEUE_MAX_POSITIONS && balls[slot]) ++slot;
    // Answers -1 and changes nothing when no slot or position is left. Enqueue's callers ask
    // HasRoom first.
    if (slot == BALLQUEUE_MAX_POSITIONS || queue.BallCount >= BALLQUEUE_MAX_POSITIONS) return -1;
    balls[slot] = ball;
    const int position = queue.BallCount++;
    queue.Occupied[position] = 1;
    // Slot and position are independent: the ball takes the first free slot but the position after
    // the last ball. If slot 0 has been emptied while slot 1 is still used, the new ball gets slot
    // 0 and tag 1, though it stands behind the other. The added 1 keeps tag 0 free for "none".
    queue.Tag[position] = slot + 1;
    if (rolling && queue.RollEnabled && queue.PositionCount > 0) {
        // The ball is already counted at its final position, but its switch shows first at the
        // top. With 4 positions, the first ball is recorded at position 0 while the switch of
        // position 3 closes.
        queue.RollPosition = queue.PositionCount - 1;
        const int32_t top = queue.PositionSwitch[queue.RollPosition];
        if (top >= 0) Emu_SetSwitch(top, 1);
        queue.RollTimer = pb_trap::kFirstRollStepMs;
        queue.Rolling = 1;
    } else {
        BallQueue_ApplySwitches(&queue);
    }
    // This is the switch of the final position, even for a ball that is still rolling.
    return queue.PositionSwitch[position];
}

CPBBall* PBBallQueue::Next() const {
    const int tag = BallQueue_PeekTag(&queue);
    return tag >= 1 && tag <= BALLQUEUE_MAX_POSITIONS ? balls[tag - 1] : nullptr;
}

int PBBallQueue::Eject() {
    // The tag has to be read before the eject removes it. The slot is emptied only when the eject
    // succeeds, so a refused eject loses no ball.
    const int tag = BallQueue_PeekTag(&queue);
    if (!BallQueue_Eject(&queue)) return 0;
    if (tag >= 1 && tag <= BALLQUEUE_MAX_POSITIONS) balls[tag - 1] = nullptr;
    return 1;
}

void PBBallQueue::Clear() {
    for (int32_t& occupied : queue.Occupied) occupied = 0;
    for (int32_t& tag : queue.Tag) tag = 0;
    for (CPBBall*& ball : balls) ball = nullptr;
    queue.BallCount = 0;
    // The switch numbers survive the clearing, so this call can bring the switches in line with
    // the now empty positions.
    BallQueue_ApplySwitches(&queue);
}

// ---------------------------------------------------------------------------------------------
// Shared forms
// ---------------------------------------------------------------------------------------------

CPBBall* PBTrap_ContactBall(CPBTableObject& trap, int32_t* rearmPending, const ContactRecord* contact) {
    // While the trap is passable a contact is used up as a re-arm request; the trap turns solid in
    // PBTrap_EndFrame and can catch from the next contact on.
    if (!trap.mAffectsPhysics) {
        *rearmPending = 1;
        return nullptr;
    }
    return contact ? Contact_Ball(*contact) : nullptr;
}

bool PBTrap_ThrowsSecondBall(int32_t* countdown) {
    if (PBTable_Emulated()) return false;
    // Starting from 0, contacts answer true, false, true, false: a throw sets the countdown to 1
    // and the next contact only takes it back to 0.
    if (*countdown > 0) {
        --*countdown;
        return false;
    }
    *countdown = 1;
    return true;
}

void PBTrap_CloseSwitch(CPBTableObject& trap) {
    // Update gets here in each frame in which a slow ball touches the trap, so the state check
    // keeps the closing from being reported again and again.
    if (trap.mSwitchState != 0 || trap.mSwitch == 0) return;
    trap.mSwitchState = 1;
    PBObject_ReportSwitch(trap, trap.mSwitch, 1);
}

void PBTrap_EndFrame(CPBTableObject& trap, CPBBall** held, int32_t* rearmPending) {
    // A ball that has only touched the trap is dropped here as soon as its state is no longer
    // trapping.
    if (*held && (*held)->mState != kPBBallTrapping && (*held)->mState != kPBBallCaptive) *held = nullptr;
    trap.mContact = 0;
    if (*rearmPending) {
        trap.mAffectsPhysics = 1;
        *rearmPending = 0;
    }
}

CVector3 PBTrap_HoldPoint(const CPBTableObject& trap, const CVector3& offset) {
    CVector3 at = {};
    trap.GetPosition(&at);
    return at + offset;
}

void PBTrap_Enter(CPBTableObject& trap, CPBBall* ball) {
    ball->mTrappingFrames = 2;
    ball->mState = kPBBallTrapping;
    trap.mContact = 1;
}

bool PBTrap_IsSlow(const CPBBall* ball, float captureSpeedSq, bool* slowAll) {
    const CVector3& v = ball->mVelocity;
    // Squares are compared, so no root is needed. With a capture speed of 10 the limit is 100: a
    // velocity of (6, 6, 9) gives 72 in the plane and 153 in all, so the ball is slow but *slowAll
    // is false. The trap then closes its switch but does not hold the ball yet.
    const float flat = v.x * v.x + v.y * v.y;
    *slowAll = flat + v.z * v.z < captureSpeedSq;
    return flat < captureSpeedSq;
}

void PBTrap_Throw(CPBBall* ball, const CVector3& point, const CVector3& velocity) {
    ball->SetPosition(point.x, point.y, point.z);
    PBBall_SetAllVelocities(ball, velocity);
}

// ---------------------------------------------------------------------------------------------
// CPBTrap
// ---------------------------------------------------------------------------------------------

CPBTrap::CPBTrap() = default;

int CPBTrap::Create(void* m0, PBPlacement placement, CVector3 holdOffset, CVector3 ejectMin,
                    float captureSpeed, float freeFlightMs, int holdOffMs, const PBBallStackDef& ballStack,
                    int keepSphere, CVector3 fixedEject, int keepOverResets, CVector3 ejectMax,
                    int singleLinkIsSecond, int muteEjectSound) {
    mHoldOffset = holdOffset;
    mEjectMin = ejectMin;
    mEjectMax = ejectMax;
    mFixedEject = fixedEject;
    mFreeFlightMs = freeFlightMs;
    mKeepSphere = keepSphere != 0 ? 1 : 0;
    // The parameter is stored inverted: a trap that keeps its ball over resets has 0 here and
    // ignores the resets that Reset treats as optional.
    mReleaseOnNewGame = keepOverResets == 0 ? 1 : 0;
    mSingleLinkIsSecond = singleLinkIsSecond;
    mMuteEjectSound = muteEjectSound;
    PBSortBox(&mEjectMin, &mEjectMax);
    const int made = PBObject_MakeActor(this, "PBTrap%d", gPBObjectCounters.trap++, m0, placement);
    // Squared once here, because PBTrap_IsSlow compares squared speeds.
    mCaptureSpeedSq = captureSpeed * captureSpeed;
    mQueue.Build(ballStack);
    mEjectHoldOff = holdOffMs;
    mEjectHoldOffLeft = 0;
    return made;
}

CVector3 CPBTrap::HoldPoint() const {
    return PBTrap_HoldPoint(*this, mHoldOffset);
}

CVector3 CPBTrap::EjectVelocity(const CPBBall* ball) const {
    return ball->mPowerBall ? mFixedEject : PBRandomVector(mEjectMin, mEjectMax);
}

void CPBTrap::SetLink(CPBTableObject* link, int affects) {
    if (link) link->mAffectsPhysics = affects;
}

void CPBTrap::HoldBall(CPBBall* ball, bool keepSphere) {
    if (keepSphere)
        ball->SetStopped(1);
    else
        ball->SetHeld(1);
}

void CPBTrap::Enqueue(CPBBall* ball, bool rolling) {
    const int32_t positionSwitch = mQueue.Add(ball, rolling);
    // On an emulated table the queue sets the position switches itself, so the report is made only
    // without emulation.
    if (!PBTable_Emulated()) {
        ball->SetStopped(1);
        PBObject_ReportSwitch(*this, positionSwitch, 1);
    } else {
        ball->SetHeld(1);
    }
    PBBall_SetAllVelocities(ball, pb_trap::kHeldVelocity);
    SetLink(mFirstLink, 1);
}

int CPBTrap::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBTrap>(object, contact);
}

int CPBTrap::OnBallContact(const ContactRecord* contact) {
    CPBBall* ball = PBTrap_ContactBall(*this, &mRearmPending, contact);
    if (!ball) return 1;
    // Applies only without a queue. With a queue, the ball that touches last simply replaces the
    // noted one, since queued balls are kept in mQueue.
    if (!mQueue.hasQueue && mHeldBall && ball != mHeldBall) {
        if (!PBTrap_ThrowsSecondBall(&mSecondBallCountdown)) return 1;
        PBTrap_Throw(ball, HoldPoint(), EjectVelocity(ball));
        if (!mMuteEjectSound && !pb_trap::HasSolenoidSound(*this)) TableSound_PlayScaled(kPBEjectSound, 1.0f);
        PBObject_VibrateSolenoid(*this);
        return 1;
    }
    // A ball resting in the trap keeps making contacts, so the impact sounds only when the noted
    // ball is not already trapping.
    if (!(mHeldBall && mHeldBall->mState == kPBBallTrapping)) TableSound_PlayImpact(&mSound, 100.0f);
    mHeldBall = ball;
    PBTrap_Enter(*this, ball);
    return 1;
}

int CPBTrap::Update() {
    BallQueue_Update(&mQueue.queue);
    if (mSecondLink && mSecondLinkTimer > 0) {
        // With frames of 16 ms the 250 ms leave 10 after 15 frames; the 16th takes it to -6, which
        // is set to 0, and the link turns solid.
        mSecondLinkTimer -= gFrameTimeMs;
        if (mSecondLinkTimer <= 0) {
            mSecondLinkTimer = 0;
            mSecondLink->mAffectsPhysics = 1;
        }
    }
    PBCountDown(&mSolenoidSoundGuard);
    bool slowAll = false;
    // Only a contact since the last Update leads to a capture; the flag is cleared at the end of
    // each frame.
    if (mContact && mHeldBall && PBTrap_IsSlow(mHeldBall, mCaptureSpeedSq, &slowAll)) {
        if (!mQueue.hasQueue) {
            if (slowAll) {
                HoldBall(mHeldBall, !PBTable_Emulated() || mKeepSphere);
                SetLink(mFirstLink, 1);
                PBBall_SetAllVelocities(mHeldBall, pb_trap::kHeldVelocity);
            }
            PBTrap_CloseSwitch(*this);
        } else if (mQueue.HasRoom(true)) {
            Enqueue(mHeldBall, true);
        }
    }
    // Has to come after the capture test, as it clears the contact flag and may forget the ball.
    PBTrap_EndFrame(*this, &mHeldBall, &mRearmPending);
    PBCountDown(&mEjectHoldOffLeft);
    return 1;
}

int CPBTrap::TrapBall(CPBBall* ball) {
    if (!ball) return 1;
    if (mQueue.hasQueue) {
        // A full queue drops the request, and the answer is 1 all the same; callers that need to
        // know must compare IsHoldingBall.
        if (mQueue.HasRoom(false)) Enqueue(ball, false);
        return 1;
    }
    HoldBall(ball, !PBTable_Emulated() || mKeepSphere);
    if (mFirstLink) {
        mFirstLink->mAffectsPhysics = 1;
        SetLink(mSecondLink, 0);
    }
    PBBall_SetAllVelocities(ball, pb_trap::kHeldVelocity);
    mHeldBall = ball;
    // Marking the switch closed stops Update from reporting it a second time.
    mSwitchState = 1;
    PBObject_ReportSwitch(*this, mSwitch, 1);
    return 1;
}

int CPBTrap::ReleaseBall() {
    // An empty queue ends here, before any switch is reported. The ball pointer is forgotten
    // below, so a caller that needs the ball must fetch it with GetTrappedBall first.
    if (mQueue.hasQueue && !mQueue.Eject()) return 1;
    mSwitchState = 0;
    mHeldBall = nullptr;
    PBObject_ReportSwitch(*this, mSwitch, 0);
    return 1;
}

int CPBTrap::IsHoldingBall() {
    if (mQueue.hasQueue) return mQueue.queue.BallCount;
    // The state is checked because mHeldBall may still name a ball that has left, until the next
    // Update clears it.
    return mHeldBall && (mHeldBall->mState == kPBBallTrapping || mHeldBall->mState == kPBBallCaptive) ? 1 : 0;
}

CPBBall* CPBTrap::GetTrappedBall() const {
    if (!mQueue.hasQueue) return mHeldBall;
    return mQueue.queue.BallCount > 0 ? mQueue.Next() : nullptr;
}

int CPBTrap::OnSolenoid(int state, int solenoid) {
    CPBTableObject::OnSolenoid(state, solenoid);
    // Acts only on the switching on, and not while the hold-off from an earlier pulse is running.
    if (state != 1 || mEjectHoldOffLeft != 0) return 1;
    if (mQueue.hasQueue) {
        // Next must come before Eject, which empties the ball's slot. A failed eject leaves no
        // ball to throw.
        mHeldBall = mQueue.Next();
        if (!mQueue.Eject()) mHeldBall = nullptr;
    }
    if (CPBBall* ball = mHeldBall) {
        mAffectsPhysics = 0;
        // With this flag the trap is solid again at the end of the next Update; otherwise it waits
        // for a contact or a reset.
        if (mRearmAfterEject) mRearmPending = 1;
        PBTrap_Throw(ball, HoldPoint(), EjectVelocity(ball));
        PBBall_MakeInPlay(ball);
        // Both links become passable for the exit. The second returns when the timer runs out, the
        // first when the next ball is held.
        SetLink(mFirstLink, 0);
        SetLink(mSecondLink, 0);
        mSecondLinkTimer = pb_trap::kSecondLinkRearmMs;
        ball->mFreeFlightMs = mFreeFlightMs;
        PBObject_ReportSwitch(*this, mSwitch, 0);
        mHeldBall = nullptr;
        mSwitchState = 0;
        if (!mMuteEjectSound && !pb_trap::HasSolenoidSound(*this) &&
            gCurrentTableId != pb_trap::kSilentEjectTable)
            TableSound_PlayScaled(kPBEjectSound, 1.0f);
    }
    // Started by an accepted pulse even when the trap was empty.
    mEjectHoldOffLeft = mEjectHoldOff;
    return 1;
}

void CPBTrap::LinkObjects() {
    CPBTable* table = PBTable();
    const char* first = GetLinkName(0);
    const char* second = GetLinkName(1);
    if (!table) return;
    if (first[0] && second[0]) {
        mSecondLink = table->FindObject(second);
        // The start state matches Reset: first link passable, second solid. A name that is not
        // found leaves a null link, which SetLink ignores.
        SetLink(mSecondLink, 1);
        mFirstLink = table->FindObject(first);
        SetLink(mFirstLink, 0);
    } else if (second[0]) {
        DebugTrace("ERROR! 2nd link set without first.\n");
    } else if (first[0]) {
        if (mSingleLinkIsSecond) {
            mSecondLink = table->FindObject(first);
            SetLink(mSecondLink, 1);
        } else {
            mFirstLink = table->FindObject(first);
            SetLink(mFirstLink, 0);
        }
    }
}

int CPBTrap::Reset(int kind) {
    // These kinds clear the trap even when it keeps its ball over resets; other kinds also need
    // the Holding rule and mReleaseOnNewGame.
    const bool always = kind == 1 || kind == 2 || kind == 5;
    if (!always && !(PBReset_Acts(kind, PBResetRule::Holding) && mReleaseOnNewGame)) return 1;
    // Reported before mHeldBall is cleared below, as the test depends on it. The ball itself is
    // not moved or released, only forgotten.
    if (mHeldBall) PBObject_ReportSwitch(*this, mSwitch, 0);
    mAffectsPhysics = 1;
    mRearmPending = 0;
    mSwitchState = 0;
    mHeldBall = nullptr;
    mSecondBallCountdown = 0;
    mEjectHoldOffLeft = 0;
    mSecondLinkTimer = 0;
    if (mQueue.hasQueue) mQueue.Clear();
    SetLink(mFirstLink, 0);
    SetLink(mSecondLink, 1);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPBCatapult
// ---------------------------------------------------------------------------------------------

int CPBCatapult::Create(void* m0, PBPlacement placement, float p0, float p1, float p2, float p3, float p4,
                        float p5, float p6, float p7) {
    mHoldOffset = {p0, p1, p2};
    mEjectVelocity = {p3, p4, p5};
    const int made = PBObject_MakeActor(this, "PBTrap%d", gPBObjectCounters.catapult++, m0, placement);
    mCaptureSpeedSq = p6 * p6;
    mFreeFlightMs = p7;
    return made;
}

CVector3 CPBCatapult::HoldPoint() const {
    return PBTrap_HoldPoint(*this, mHoldOffset);
}

int CPBCatapult::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBCatapult>(object, contact);
}

int CPBCatapult::OnBallContact(const ContactRecord* contact) {
    CPBBall* ball = PBTrap_ContactBall(*this, &mRearmPending, contact);
    if (!ball) return 1;
    // Repeated contacts of the same ball renew its trapping state; only a different ball goes on
    // to the throw-out below.
    if (!mHeldBall || mHeldBall == ball) {
        mHeldBall = ball;
        PBTrap_Enter(*this, ball);
        return 1;
    }
    if (!PBTrap_ThrowsSecondBall(&mSecondBallCountdown)) return 1;
    PBTrap_Throw(ball, HoldPoint(), mEjectVelocity);
    if (!pb_trap::HasSolenoidSound(*this)) TableSound_PlayScaled(kPBEjectSound, 1.0f);
    PBObject_VibrateSolenoid(*this);
    return 1;
}

int CPBCatapult::Update() {
    bool slowAll = false;
    if (mContact && mHeldBall && PBTrap_IsSlow(mHeldBall, mCaptureSpeedSq, &slowAll)) {
        // The switch closes for a ball slow in the plane, but the ball is held only when its
        // vertical speed is low enough too.
        if (slowAll) {
            mHeldBall->SetHeld(1);
            PBBall_SetAllVelocities(mHeldBall, pb_trap::kHeldVelocity);
        }
        PBTrap_CloseSwitch(*this);
    }
    PBTrap_EndFrame(*this, &mHeldBall, &mRearmPending);
    PBCountDown(&mSolenoidSoundGuard);
    return 1;
}

int CPBCatapult::OnSolenoid(int state, int solenoid) {
    CPBTableObject::OnSolenoid(state, solenoid);
    // The ball is noted on contact, so one that has touched the catapult can be thrown before it
    // was slow enough to be held.
    if (state != 1 || !mHeldBall) return 1;
    CPBBall* ball = mHeldBall;
    // Stays passable until a later contact asks for the re-arm or a reset acts.
    mAffectsPhysics = 0;
    PBTrap_Throw(ball, HoldPoint(), mEjectVelocity);
    PBBall_MakeInPlay(ball);
    ball->mFreeFlightMs = mFreeFlightMs;
    PBObject_ReportSwitch(*this, mSwitch, 0);
    mHeldBall = nullptr;
    mSwitchState = 0;
    if (!pb_trap::HasSolenoidSound(*this))
        TableSound_PlayResource(kTableSoundBase + kPBEjectSound, uint32_t(TableSound_EffectsVolume()));
    return 1;
}

int CPBCatapult::Reset(int kind) {
    if (!PBReset_Acts(kind, PBResetRule::Kicking)) return 1;
    mAffectsPhysics = 1;
    mRearmPending = 0;
    mSwitchState = 0;
    mHeldBall = nullptr;
    mSecondBallCountdown = 0;
    return 1;
}
