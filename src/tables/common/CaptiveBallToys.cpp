/*
 * Holds one of the table's balls at a fixed place and lets a separate bumper toy kick it. Creation
 * copies the parameters into the toy's state, and the step function waits out a timer, takes the
 * ball from its slot and then watches for it dropping away. A contact between the held ball and
 * its toy arms the state; a contact on the bumper spends that arming to set the ball's velocity.
 * The bumper reaches the state through the object it looked up at its own creation, so the linked
 * object has to be a captive-ball toy.
 */
#include "tables/common/CaptiveBallToys.h"

#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CBoundingVolumeManager.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/common/ReelToys.h"

namespace captive_ball_toys {

struct LinkedToyState {
    CPBTableObject* target;
};

CVector3 LinkPosition(const CPBUnique* toy) {
    const CPBTableObject* link = gCurrentTable ? gCurrentTable->FindObject(toy->LinkName(0)) : nullptr;
    return PBActor_Position(link ? link->GetActor() : nullptr);
}

int Answer1(CPBUnique*) {
    return 1;
}
int Answer1Reset(CPBUnique*, int) {
    return 1;
}

} // namespace captive_ball_toys

void CaptiveBall_Take(CPBBall* ball, const CVector3& at, int hold) {
    if (!ball) return;
    ball->mBallSoundCooldownMs = 2000;
    ball->Activate();
    ball->mControlLock = 1;
    ball->mCollision.skipAsPartner = hold;
    ball->mNotWatchable = 1;
    ball->mNudgeImmune = 1;
    ball->SetPosition(at.x, at.y, at.z);
    ball->SetVelocity(0.0f, 0.0f, 0.0f);
}

void CaptiveBall_ExcludeFlippers(CPBBall* ball) {
    if (!ball || !gCurrentTable) return;
    // A flipper name the table does not have, or one without an actor, is skipped and the other is
    // still excluded.
    for (const char* name : {"FlipperLeft", "FlipperRight"}) {
        const CPBTableObject* flipper = gCurrentTable->FindObject(name);
        if (flipper && flipper->GetActor())
            CBoundingVolumeManager::GetInstance()->AddExcludedPair(ball->BallActor(), flipper->GetActor());
    }
}

CPBBall* CaptiveBall_ContactBall(const ContactRecord* contact) {
    return contact ? Contact_Ball(*contact) : nullptr;
}

// Only the contact's first actor is looked at as the striker. With a scale of 200, a speed of 50
// gives 0.25 and 500 is cut to 1, while -50 gives 0, so a ball moving the other way cannot reverse
// the kick.
float CaptiveBall_KickFactor(const ContactRecord* contact, float speedScale, bool zSpeed) {
    const CPBBall* striker = contact ? PBBallOfActor(Contact_FirstActor(*contact)) : nullptr;
    if (!striker || speedScale == 0.0f) return 0.0f;
    const float r = (zSpeed ? striker->mVelocity.z : striker->mVelocity.y) / speedScale;
    return r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
}

int CaptiveBall_OnCreate(CPBUnique* toy) {
    CaptiveBallState* state = PBUnique_MakeState<CaptiveBallState>(toy);
    if (!state) return 0;
    state->hold = captive_ball_toys::LinkPosition(toy);
    state->takeTimer = kCaptiveBallTakeMs;
    state->kick = {toy->params[1], toy->params[2], toy->params[3]};
    state->speedScale = toy->params[0];
    state->slot = int32_t(toy->params[4]);
    return 1;
}

int CaptiveBall_Step(CPBUnique* toy, bool excludeFlippers) {
    CaptiveBallState* state = PBUnique_State<CaptiveBallState>(toy);
    if (!state) return 1;
    // A ball below z -500 counts as lost and is put back; its velocity is left as it is.
    if (state->ball && PBActor_Position(state->ball->BallActor()).z < kCaptiveBallLostZ)
        state->ball->SetPosition(state->hold.x, state->hold.y, state->hold.z);
    PBCountDown(&state->kickHoldOff);
    if (state->takeTimer <= 0) return 1;
    // With 16 ms frames the timer goes from 100 to 4 in six frames and to -12 in the seventh, when
    // the ball is taken. It is then set to 0, so a take that fails is not tried again until a
    // reset restarts the timer.
    state->takeTimer -= gFrameTimeMs;
    if (state->takeTimer >= 1) return 1;
    state->takeTimer = 0;
    CPBTable* table = gCurrentTable;
    // The slot must lie below both the table's ball count and the array's size: with 4 balls,
    // slots 0 to 3 pass.
    if (!table || state->slot < 0 || state->slot >= table->mBallCount || state->slot >= kPBTableBalls) return 1;
    CPBBall* ball = dynamic_cast<CPBBall*>(table->mBalls[state->slot]);
    if (!ball) return 1;
    CaptiveBall_Take(ball, state->hold, 1);
    state->ball = ball;
    if (excludeFlippers) CaptiveBall_ExcludeFlippers(ball);
    return 1;
}

int CaptiveBall_OnUpdate(CPBUnique* toy) {
    return CaptiveBall_Step(toy, false);
}

int CaptiveBall_OnActorEvent(CPBUnique* toy, ContactRecord* contact) {
    CaptiveBallState* state = PBUnique_State<CaptiveBallState>(toy);
    if (!state || !state->ball) return 1;
    // Touches during the hold-off after a kick do not arm the toy, so the ball just sent off
    // cannot ready a second kick at once.
    if (CaptiveBall_ContactBall(contact) == state->ball && state->kickHoldOff == 0) state->armed = 1;
    return 1;
}

int CaptiveBall_OnReset(CPBUnique* toy, int kind) {
    CaptiveBallState* state = PBUnique_State<CaptiveBallState>(toy);
    const int reset = ReelToys_ResetKind(kind);
    if (!state || !reset) return 1;
    state->armed = 0;
    state->kickHoldOff = 0;
    if (state->ball) state->ball->SetPosition(state->hold.x, state->hold.y, state->hold.z);
    if (reset == 2) state->takeTimer = kCaptiveBallTakeMs;
    return 1;
}

int CaptiveBall_Kick(CPBUnique* toy, ContactRecord* contact) {
    CaptiveBallState* state = PBUnique_State<CaptiveBallState>(toy);
    if (!state || !state->ball || !state->armed) return 1;
    // The arming is spent even when the factor comes out as 0; the ball must touch its toy again
    // before the next kick.
    state->armed = 0;
    state->kickHoldOff = kCaptiveBallKickHoldOffMs;
    const float r = CaptiveBall_KickFactor(contact, state->speedScale, state->zSpeed != 0);
    state->ball->SetVelocity(state->kick.x * r, state->kick.y * r, state->kick.z * r);
    return 1;
}

int CaptiveBall_Set(CPBUnique* toy) {
    ReelToys_Install(toy, CaptiveBall_OnCreate, CaptiveBall_OnUpdate, CaptiveBall_OnActorEvent);
    toy->onReset = CaptiveBall_OnReset;
    return 1;
}

int LinkedToy_OnCreate(CPBUnique* toy) {
    return LinkedToy_CreateNamed(toy, toy->LinkName(0));
}

int LinkedToy_CreateNamed(CPBUnique* toy, const char* name) {
    auto* state = PBUnique_MakeState<captive_ball_toys::LinkedToyState>(toy);
    if (!state) return 0;
    // The name is looked up once, at creation; an unknown name leaves a null target and creation
    // still succeeds.
    state->target = gCurrentTable && name ? gCurrentTable->FindObject(name) : nullptr;
    return 1;
}

CPBUnique* LinkedToy_Target(const CPBUnique* toy) {
    const auto* state = PBUnique_State<captive_ball_toys::LinkedToyState>(toy);
    return state ? dynamic_cast<CPBUnique*>(state->target) : nullptr;
}

int CaptiveBumper_OnActorEvent(CPBUnique* toy, ContactRecord* contact) {
    return CaptiveBall_Kick(LinkedToy_Target(toy), contact);
}

int CaptiveBumper_Set(CPBUnique* toy) {
    ReelToys_Install(toy, LinkedToy_OnCreate, captive_ball_toys::Answer1, CaptiveBumper_OnActorEvent);
    toy->onReset = captive_ball_toys::Answer1Reset;
    return 1;
}
