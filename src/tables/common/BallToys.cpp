/*
 * Lets toys and table updates act on passing balls. The vanishing ramp's contact only records the
 * ball in the toy's state, for the table's own update to act on. The brake works at once, and
 * borrows SoundTriggerState and the sound trigger's create and update callbacks for its hold-off.
 */
#include "tables/common/BallToys.h"

#include "objects/CPBBall.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "tables/common/ReelToys.h"
#include "tables/common/SoundTriggers.h"

namespace ball_toys {

constexpr float kBrakeFactor = 0.2f;
constexpr int32_t kBrakeHoldOffMs = 1000;
constexpr float kRestingRestitution = 0.001f, kStandardRestitution = 0.5f;
constexpr int32_t kRestingQuietMs = 2000;

} // namespace ball_toys

int VanishRamp_OnCreate(CPBUnique* toy) {
    VanishRampState* s = PBUnique_MakeState<VanishRampState>(toy);
    if (!s) return 0;
    s->slowSpeed = toy->params[0];
    s->hideTime = int32_t(toy->params[1]);
    toy->mAffectsPhysics = 1;
    return 1;
}

int VanishRamp_OnActorEvent(CPBUnique* toy, ContactRecord* contact) {
    VanishRampState* s = PBUnique_State<VanishRampState>(toy);
    // While hideCountdown is 1 or more, a contact leaves the kept ball unchanged.
    if (!s || !contact || s->hideCountdown >= 1) return 1;
    if (CPBBall* ball = Contact_Ball(*contact)) s->ball = ball;
    return 1;
}

int VanishRamp_OnReset(CPBUnique* toy, int kind) {
    VanishRampState* s = PBUnique_State<VanishRampState>(toy);
    // Other kinds return here, so a hiding in progress outlasts them.
    if (!s || ReelToys_ResetKind(kind) != 2) return 1;
    s->hideCountdown = 0;
    s->ball = nullptr;
    toy->mAffectsPhysics = 1;
    return 1;
}

int HoldOffTimer_Reset(CPBUnique* toy, int kind) {
    SoundTriggerState* s = PBUnique_State<SoundTriggerState>(toy);
    if (s && ReelToys_ResetKind(kind) == 2) s->holdOff = 0;
    return 1;
}

int BallBrake_OnActorEvent(CPBUnique* toy, ContactRecord* contact) {
    SoundTriggerState* s = PBUnique_State<SoundTriggerState>(toy);
    if (!s || !contact || s->holdOff > 0) return 1;
    CPBBall* ball = Contact_Ball(*contact);
    if (!ball) return 1;
    const CVector3 v = ball->mVelocity;
    const float f = ball_toys::kBrakeFactor;
    // One factor on all three axes keeps the direction: (10, 5, 0) becomes (2, 1, 0).
    PBBall_SetAllVelocities(ball, {v.x * f, v.y * f, v.z * f});
    // Without the hold-off, repeated contacts of one touch would brake again: 10, 2, 0.4.
    s->holdOff = ball_toys::kBrakeHoldOffMs;
    return 1;
}

int BallBrakeSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {SoundTrigger_OnCreate, SoundTrigger_OnUpdate, BallBrake_OnActorEvent,
                                  nullptr, HoldOffTimer_Reset});
}

void BallToys_RestInZone(CPBBall* ball, bool inside) {
    using namespace ball_toys;
    if (!ball) return;
    const int32_t flag = inside ? 1 : 0;
    ball->mGravityOff = ball->mControlLock = ball->mNotWatchable = ball->mImmovable = flag;
    ball->mFixedPartnerRestitution = inside ? kRestingRestitution : kStandardRestitution;
    // Each call inside starts the 2000 ms afresh, so they run from the last one.
    if (inside) ball->mBallSoundCooldownMs = kRestingQuietMs;
}
