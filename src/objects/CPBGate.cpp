/*
 * Turns the flaps of gates and spinners: a ball contact stores an angular velocity, and the
 * per-frame Update turns the flap, applies spring and damping, reports the switch and lets the
 * flap settle. Both gate classes share Swing; the spinner has its own step, without swing limits.
 * A velocity of exactly zero marks a resting flap, for which the motion step is skipped. The
 * one-way gate also uses mAffectsPhysics to pass or block a ball, and needs Create before
 * SetCollisionModels, which builds on the actors made there.
 */
#include "objects/CPBGate.h"

#include "objects/CPBBall.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CBoundingMesh.h"
#include "scene/CVisibleObject.h"

#include <cmath>

namespace pb_gate {

constexpr float kRestSpeed = 0.1f;
constexpr float kRestAngle = 5.0f;
constexpr int32_t kHitFrames = 5;
constexpr float kBlockedSwing = 15.0f;

// fmod keeps the sign of its input, so a negative remainder is lifted by a full turn: -30 becomes
// 330, while 370 becomes 10.
float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

// An angle difference brought into -180..180 when it lies beyond.
float WrapHalf(float d) {
    if (std::fabs(d) <= 180.0f) return d;
    // Shifting by half a turn around the fmod gives the short way round: 350 becomes 530, then
    // 170, then -10.
    d = std::fmod(d + 180.0f, 360.0f);
    return (d < 0.0f ? d + 360.0f : d) - 180.0f;
}

void ReportSwitch(CPBTableObject& gate, int state) {
    if (gate.mSwitch != 0) PBObject_ReportSwitch(gate, gate.mSwitch, state);
}

void SetAngle(CActor* actor, float angle) {
    CVector3 rotation = PBActor_Rotation(actor);
    rotation.x = angle;
    PBActor_TurnTo(actor, rotation);
}

// One swing step of a gate flap. stopAtLimit: a clamp at a swing limit also stops the flap (the
// one-way gate); mayRest: the flap may come to rest in this frame.
void Swing(CPBTableObject& gate, PBFlap& flap, bool stopAtLimit, bool mayRest) {
    CActor* actor = gate.GetActor();
    float a = Wrap360(PBActor_Rotation(actor).x + flap.angularVelocity);
    const float upper = Wrap360(flap.restAngle + flap.swingLimit);
    const float lower = Wrap360(flap.restAngle - flap.swingLimit);
    // The forbidden arc lies opposite the rest angle, and its middle decides which limit is
    // nearer. With rest 0 and limit 60, upper is 60, lower 300 and middle 180, so 70 is clamped to
    // 60 and 290 to 300.
    const float middle = upper + (360.0f - 2.0f * flap.swingLimit) / 2.0f;
    if (upper < a && a < middle) {
        a = upper;
        if (stopAtLimit) flap.angularVelocity = 0.0f;
    } else if (middle < a && a < lower) {
        a = lower;
        if (stopAtLimit) flap.angularVelocity = 0.0f;
    }
    // mSwitchState latches the closed switch, so it is reported once however many frames the flap
    // stays beyond the angle.
    if (a > flap.switchAngle && gate.mSwitchState == 0) {
        gate.mSwitchState = 1;
        ReportSwitch(gate, 1);
    }
    const float d = WrapHalf(a - flap.restAngle);
    // d is the signed distance from rest, so the spring factor must be negative to pull the flap
    // back. After a stop at a limit the old velocity is 0 and the spring term alone moves the
    // flap.
    flap.angularVelocity = flap.spring * d + flap.damping * flap.angularVelocity;
    if (std::fabs(flap.angularVelocity) <= kRestSpeed && std::fabs(d) < kRestAngle && mayRest) {
        // The exact zero makes the Update methods skip Swing from the next frame on, so the open
        // switch is reported once, on arrival.
        flap.angularVelocity = 0.0f;
        a = flap.restAngle;
        PBActor_RefreshVolume(actor);
        gate.mSwitchState = 0;
        ReportSwitch(gate, 0);
    }
    SetAngle(actor, a);
}

constexpr PBActorContactFn kFrontContact = PBContact_Forward<CPBGateOneway, &CPBGateOneway::OnFrontContact>;
constexpr PBActorContactFn kBackContact = PBContact_Forward<CPBGateOneway, &CPBGateOneway::OnBackContact>;

// Gives a zero vector when there is no mesh volume or no face; a later dot product with it is then
// 0.
CVector3 FirstFaceNormal(const CBoundingVolume* volume) {
    if (!volume || volume->mType != kVolumeMesh) return {};
    const CCollisionModel& model = static_cast<const CBoundingMesh*>(volume)->mModel;
    return model.faceCount > 0 && model.faces ? model.faces[0].normal : CVector3{};
}

} // namespace pb_gate

float PBFlap_KickFromBall(const CVector3& velocity) {
    const float speed = velocity.Length() * gFrameScale;
    return velocity.y > 0.0f ? speed : -speed;
}

// ---------------------------------------------------------------------------------------------
// CPBGate
// ---------------------------------------------------------------------------------------------

CPBGate::CPBGate() {
    mAffectsPhysics = 0;
}

int CPBGate::Create(void* m0, PBPlacement placement, float swingLimit, float spring, float damping,
                    float switchAngle) {
    mFlap.restAngle = placement.rotation.x;
    mFlap.swingLimit = swingLimit;
    mFlap.spring = spring;
    mFlap.damping = damping;
    mFlap.switchAngle = switchAngle;
    return PBObject_MakeActor(this, "PBGate%d", gPBObjectCounters.gate++, m0, placement);
}

int CPBGate::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBGate>(object, contact);
}

// The new velocity replaces the old one instead of adding to it. mContact keeps the next Update
// from letting the flap settle under the ball, and that Update clears it again.
int CPBGate::OnBallContact(const ContactRecord* contact) {
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!ball) return 1;
    mFlap.angularVelocity = PBFlap_KickFromBall(ball->mVelocity);
    mContact = 1;
    return 1;
}

int CPBGate::Update() {
    if (mFlap.angularVelocity != 0.0f) pb_gate::Swing(*this, mFlap, false, mContact == 0);
    mContact = 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPBGateOneway
// ---------------------------------------------------------------------------------------------

CPBGateOneway::CPBGateOneway() {
    mAffectsPhysics = 0;
}

int CPBGateOneway::Create(void* m0, PBPlacement placement, float swingLimit, float spring, float damping,
                          float switchAngle, float oneWay, float noSwingWhenBlocked, float relockFrames,
                          uint8_t backTest) {
    const int number = gPBObjectCounters.gateOneway++;
    const int made = PBObject_MakeActor(this, "PBGateOneway%d", number, m0, placement);
    mBackActor = PBObject_MakeSecondActor(this, "PBGateOnewayBack%d", number, nullptr, placement);
    if (mBackActor && mBackActor->GetVisible()) mBackActor->GetVisible()->SetVisible(0);
    mFlap.restAngle = placement.rotation.x;
    mFlap.swingLimit = swingLimit;
    mFlap.spring = spring;
    mFlap.damping = damping;
    mFlap.switchAngle = switchAngle;
    mOneWay = oneWay != 0.0f ? 1 : 0;
    mNoSwingWhenBlocked = noSwingWhenBlocked == 1.0f ? 1 : 0;
    const int relock = static_cast<int>(relockFrames);
    // 0 becomes 1 because Update relocks on the step down to 0; a countdown started at 0 would
    // leave the gate open.
    mRelockDelay = relock == 0 ? uint8_t(1) : static_cast<uint8_t>(relock);
    mBackTest = backTest;
    return made;
}

int CPBGateOneway::SetCollisionModels(RSID front, RSID back, int order) {
    if (back == 0) {
        back = front;
        front = 0;
    }
    auto build = [this](CActor* actor, RSID mesh, PBActorContactFn handler) {
        if (!actor || mesh == 0) return;
        if (!actor->mBoundingVolume) actor->CreateBoundingMesh(mesh);
        PBActor_SetContactHandler(actor, static_cast<CPBTableObject*>(this), handler);
    };
    if (order == 0) build(mBackActor, back, pb_gate::kBackContact);
    build(mActor, front, pb_gate::kFrontContact);
    if (order != 0) build(mBackActor, back, pb_gate::kBackContact);
    PBActor_RefreshVolume(mActor);
    PBActor_RefreshVolume(mBackActor);
    CBoundingVolume* backVolume = mBackActor ? mBackActor->mBoundingVolume : nullptr;
    mBackVolume =
        backVolume && backVolume->mType == kVolumeMesh ? static_cast<CBoundingMesh*>(backVolume) : nullptr;
    // Read after both builds, since the normals come from the finished volumes. Without a front
    // mesh the front normal stays zero.
    mFrontNormal = pb_gate::FirstFaceNormal(front != 0 && mActor ? mActor->mBoundingVolume : nullptr);
    mBackNormal = pb_gate::FirstFaceNormal(mBackVolume);
    return 1;
}

// Opens the gate for a ball that does not move along the front normal. Contacts are ignored while
// the back countdown runs, so a ball just blocked at the back cannot open the gate by touching the
// front mesh. A speed of 0 skips the division.
int CPBGateOneway::OnFrontContact(const ContactRecord* contact) {
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!ball || mBackHitCountdown >= 1) return 1;
    const CVector3& v = ball->mVelocity;
    const float speed = v.Length();
    const CVector3 u = speed > 0.0f ? v * (1.0f / speed) : v;
    const float c = u.Dot(mFrontNormal);
    if (c > 0.0f) return 1;
    // A ball moving into the face has a negative c and gives a positive swing; a c of 0, as with a
    // zero front normal, gives a negative one.
    mFlap.angularVelocity = (c == 0.0f ? -speed : speed) * gFrameScale;
    mFrontHitCountdown = pb_gate::kHitFrames;
    mAffectsPhysics = 0;
    mContact = 1;
    return 1;
}

// Makes the gate solid for a ball from the back, unless the gate is open both ways, when the front
// reaction is used. A recent front hit suppresses the block, so a ball on its way through is not
// stopped by the back mesh.
int CPBGateOneway::OnBackContact(const ContactRecord* contact) {
    if (!mOneWay) return OnFrontContact(contact);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!ball || mFrontHitCountdown >= 1) return 1;
    const CVector3& v = ball->mVelocity;
    const float speed = v.Length();
    const CVector3 u = speed > 0.0f ? v * (1.0f / speed) : v;
    if (mBackTest == 0 && u.Dot(mBackNormal) > 0.0f) return 1;
    if (mBackTest == 1 && v.y > 0.0f) return 1;
    if (!mNoSwingWhenBlocked) {
        // Speed 10 with a frame step of 0.02 gives 15 * 10 * 0.02 = 3 degrees per frame, signed
        // opposite to PBFlap_KickFromBall.
        const float swing = pb_gate::kBlockedSwing * speed * gFrameScale;
        mFlap.angularVelocity = v.y <= 0.0f ? swing : -swing;
    }
    mBackHitCountdown = pb_gate::kHitFrames;
    mAffectsPhysics = 1;
    return 1;
}

int CPBGateOneway::Update() {
    if (mBackHitCountdown > 0) --mBackHitCountdown;
    if (mFrontHitCountdown > 0) --mFrontHitCountdown;
    // The relock falls in the Update that brings the countdown to 0. A still flap is put at rest
    // here because Swing will not run for it; a moving one is left to settle.
    if (mRelockCountdown > 0 && --mRelockCountdown == 0) {
        mAffectsPhysics = 1;
        mOneWay = 1;
        if (mFlap.angularVelocity == 0.0f) pb_gate::SetAngle(mActor, mFlap.restAngle);
    }
    if (!mOneWay) pb_gate::SetAngle(mActor, mFlap.restAngle - mFlap.swingLimit);
    if (mFlap.angularVelocity != 0.0f) pb_gate::Swing(*this, mFlap, true, true);
    mContact = 0;
    return 1;
}

int CPBGateOneway::OnSolenoid(int state, int solenoid) {
    if (state == 1) {
        CPBTableObject::OnSolenoid(state, solenoid);
        mAffectsPhysics = 0;
        mOneWay = 0;
    } else if (state == 0) {
        // Switching off just starts the countdown: with a delay of 30 the gate relocks in the 30th
        // Update after it.
        mRelockCountdown = mRelockDelay;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPBSpinner
// ---------------------------------------------------------------------------------------------

CPBSpinner::CPBSpinner() {
    mAffectsPhysics = 0;
}

int CPBSpinner::Create(void* m0, PBPlacement placement, float spring, float damping, float switchOffset,
                       int holdFrames) {
    mRestAngle = placement.rotation.x;
    mSwitchAngle = pb_gate::Wrap360(mRestAngle + switchOffset);
    mSpring = spring;
    mDamping = damping;
    // At least 1, because a pass stores this in mSwitchState, and the open switch is reported when
    // that counts down to 0.
    mHoldFrames = holdFrames < 1 ? 1 : holdFrames;
    return PBObject_MakeActor(this, "PBSpinner%d", gPBObjectCounters.spinner++, m0, placement);
}

int CPBSpinner::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBSpinner>(object, contact);
}

int CPBSpinner::OnBallContact(const ContactRecord* contact) {
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!ball) return 1;
    mAngularVelocity = PBFlap_KickFromBall(ball->mVelocity);
    mContact = 1;
    return 1;
}

int CPBSpinner::Update() {
    mContact = 0;
    if (mAngularVelocity == 0.0f) return 1;
    const float r = pb_gate::Wrap360(PBActor_Rotation(mActor).x);
    float a = r + mAngularVelocity;
    // The raw angle is compared, so a pass across 0/360 goes unseen.
    const bool passed = (r < mSwitchAngle && mSwitchAngle < a) || (a < mSwitchAngle && mSwitchAngle < r);
    // With a switch angle of 90, a step from 80 to 100 is a pass. A hold of 3 then reports closed
    // on the pass and in the next two moving frames, and open in the third.
    if (passed) {
        mSwitchState = mHoldFrames;
        pb_gate::ReportSwitch(*this, 1);
    } else if (mSwitchState != 0) {
        --mSwitchState;
        pb_gate::ReportSwitch(*this, mSwitchState > 0 ? 1 : 0);
    }
    mAngularVelocity *= mDamping;
    const float d = pb_gate::WrapHalf(a - mRestAngle);
    mAngularVelocity = mSpring * d + mAngularVelocity;
    if (std::fabs(mAngularVelocity) <= pb_gate::kRestSpeed && std::fabs(d) < pb_gate::kRestAngle) {
        a = mRestAngle;
        mAngularVelocity = 0.0f;
        PBActor_RefreshVolume(mActor);
    }
    pb_gate::SetAngle(mActor, pb_gate::Wrap360(a));
    return 1;
}
