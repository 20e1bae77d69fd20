// Plimvarr's cue: the aiming base that sweeps, catches a slow ball and holds it before the cue, and
// the cue stick that follows the aim and strikes the held ball when its coil fires.

#include "tables/gottlieb/Plimvarr.h"

#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ReelToys.h"

#include <cmath>

namespace plimvarr {

constexpr double kRadians = 0.017453292;
// Squared, so no root is needed: the limit is a speed of about 2.83.
constexpr float kCatchSpeedSq = 8.0f;
constexpr RSID kMotorStart = 0x0F300005;
constexpr RSID kShotSound = 0x0F300004;

// The effect voice's second sound, looping, while a game runs.
int MotorLoop(int32_t) {
    // BaseSolenoid hands this to the voice along with the start sound. The game may have ended in
    // the meantime, so its state is tested again.
    if (gCurrentTable && gCurrentTable->mGameState != kPBGameNone)
        if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayEffectVoice(0x0F300002, -1, nullptr);
    return 1;
}

void StopEffectVoice() {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopEffectVoice();
}

// The black ball (slot 4) back in play when the table has its special balls.
void FreeBlackBall() {
    CPBTable* table = gCurrentTable;
    // Slot 4 is filled only when both special balls were made, which gives a count of 5. With 3 or
    // 4 there is no black ball to free.
    if (!table || table->mBallCount <= 4) return;
    if (auto* ball = dynamic_cast<CPBBall*>(table->mBalls[4]); ball && ball->mState != kPBBallInPlay)
        ball->mState = kPBBallInPlay;
}

// A ball the base holds goes back into play (a reset never leaves it stuck at the cue).
void ReleaseHeld(AimBaseState* s) {
    if (s->heldBall && s->heldBall->mState == kPBBallCaptive) s->heldBall->SetHeld(0);
    s->heldBall = nullptr;
}

// Slows the sweep within 2 degrees of either end. With a speed of 0.5 and a maximum of 20, aim 10
// steps by 0.5 and aim 19 by 0.5 * 1 * 0.5 = 0.25. The floor of 0.02 is needed because a step that
// shrinks with the remaining distance would never reach the end, and the sweep would not turn
// round.
float SweepStep(float aim, float aimSpeed, float maxAim) {
    float s = aimSpeed;
    const bool nearEnd = aim >= maxAim - 2.0f || aim <= -(maxAim - 2.0f);
    if (nearEnd) {
        s = aimSpeed * (maxAim - std::fabs(aim)) * 0.5f;
        s = s < 0.02f ? 0.02f : (s > aimSpeed ? aimSpeed : s);
    }
    return s;
}

// ---- The aiming base ----

int BaseCreate(CPBUnique* toy) {
    AimBaseState* s = PBUnique_MakeState<AimBaseState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->stick =
        gCurrentTable ? dynamic_cast<CPBUnique*>(gCurrentTable->FindObject("VisiblePoolstick")) : nullptr;
    // Each turn adds the aim to this rest rotation instead of to the current one, so no error
    // builds up.
    s->restRotation = PBActor_Rotation(s->actor);
    s->aimSpeed = toy->params[0];
    s->maxAim = toy->params[1];
    s->shotSpeed = toy->params[2];
    // Where the held ball sits relative to the base at aim 0; BaseUpdate rotates it with the aim.
    s->holdOffset = {23.359825f, 541.94336f, -31.984741f};
    s->aimDir = 1.0f;
    FreeBlackBall();
    StopEffectVoice();
    return 1;
}

int BaseSolenoid(CPBUnique* toy, int state, int) {
    AimBaseState* s = PBUnique_State<AimBaseState>(toy);
    if (!s) return 1;
    if (state == 0) {
        StopEffectVoice();
        // The sweep stops where it is. The aim and a held ball are kept, so a shot goes in the
        // direction reached.
        s->active = 0;
    } else if (state == 1) {
        s->active = 1;
        if (gCurrentTable && gCurrentTable->mGameState != kPBGameNone)
            if (CSoundManager* sounds = TableSound_GetManager())
                sounds->PlayEffectVoice(kMotorStart, 1, MotorLoop);
    }
    return 1;
}

int BaseContact(CPBUnique* toy, ContactRecord* contact) {
    AimBaseState* s = PBUnique_State<AimBaseState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !ball) return 1;
    const CVector3 v = ball->GetVelocity();
    // A velocity of (2, 1, 1) gives 6 and is caught; (2, 2, 0) gives exactly 8 and passes.
    if (v.x * v.x + v.y * v.y + v.z * v.z >= kCatchSpeedSq) return 1;
    // An earlier ball has to be let go before the pointer is replaced, or nothing would release it
    // any more.
    if (s->heldBall && s->heldBall != ball) ReleaseHeld(s);
    s->heldBall = ball;
    ball->SetStopped(1);
    PBBall_SetAllVelocities(ball, {0, 0, 0});
    return 1;
}

int BaseUpdate(CPBUnique* toy) {
    AimBaseState* s = PBUnique_State<AimBaseState>(toy);
    if (!s) return 1;
    if (s->active) {
        s->aim += s->aimDir * SweepStep(s->aim, s->aimSpeed, s->maxAim);
        if (s->aim >= s->maxAim || s->aim <= -s->maxAim) {
            // The end just reached lies in the direction of travel, so aimDir gives its sign:
            // moving down past -20 sets -20, and then the direction flips.
            s->aim = s->aimDir * s->maxAim;
            s->aimDir = -s->aimDir;
        }
        PBActor_TurnTo(s->actor, {s->restRotation.x, s->restRotation.y, s->restRotation.z + s->aim});
        if (CueState* cue = PBUnique_State<CueState>(s->stick)) {
            PBActor_TurnTo(cue->actor, {cue->rotation.x, cue->rotation.y, cue->rotation.z + s->aim});
            // CueUpdate moves the stick along this aim, so it has to match the base.
            cue->aim = s->aim;
        }
        PBActor_RefreshVolume(s->actor);
        if (s->heldBall) {
            const double a = double(s->aim) * kRadians;
            const CVector3 at = PBActor_Position(s->actor);
            const float c = float(std::cos(a)), n = float(std::sin(a));
            // Rotates the hold offset about the base's position. At aim 90 the cosine is 0 and the
            // sine 1, so the ball sits at x - 541.94 and y + 23.36.
            s->heldBall->SetPosition(at.x + c * s->holdOffset.x - n * s->holdOffset.y,
                                     at.y + n * s->holdOffset.x + c * s->holdOffset.y,
                                     at.z + s->holdOffset.z);
        }
    }
    // Runs whether or not the base sweeps: while no ball is held, the black ball is put back in
    // play.
    if (!s->heldBall) FreeBlackBall();
    return 1;
}

int BaseReset(CPBUnique* toy, int kind) {
    AimBaseState* s = PBUnique_State<AimBaseState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->aim = 0.0f;
    s->active = 0;
    s->aimDir = 1.0f;
    ReleaseHeld(s);
    FreeBlackBall();
    StopEffectVoice();
    return 1;
}

// ---- The cue stick ----

int CueCreate(CPBUnique* toy) {
    CueState* s = PBUnique_MakeState<CueState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->rotation = PBActor_Rotation(s->actor);
    s->restPosition = PBActor_Position(s->actor);
    return 1;
}

int CueUpdate(CPBUnique* toy) {
    CueState* s = PBUnique_State<CueState>(toy);
    if (!s) return 1;
    const double a = double(s->aim) * kRadians;
    // Computed from the rest position each time, so a thrust of 0 brings the stick home. A thrust
    // of 100 moves it 100 along y at aim 0 and -100 along x at aim 90.
    PBActor_MoveTo(s->actor, {s->restPosition.x - float(std::sin(a)) * s->thrust,
                              s->restPosition.y + float(std::cos(a)) * s->thrust, s->restPosition.z});
    return 1;
}

// Fires the ball held by the base along the same direction, minus sine and cosine of the aim, in
// which CueUpdate pushes the stick. The held ball belongs to the other toy's state, so the base is
// looked up by name. Without a held ball there is neither shot nor sound.
void Shoot() {
    CPBUnique* base = gCurrentTable
                          ? dynamic_cast<CPBUnique*>(gCurrentTable->FindObject("VisiblePoolstickPlastic"))
                          : nullptr;
    AimBaseState* s = PBUnique_State<AimBaseState>(base);
    if (!s || !s->heldBall) return;
    const double a = double(s->aim) * kRadians;
    CPBBall* ball = s->heldBall;
    ball->mState = kPBBallInPlay;
    PBBall_SetAllVelocities(ball,
                            {-float(std::sin(a)) * s->shotSpeed, float(std::cos(a)) * s->shotSpeed, 0.0f});
    // Once forgotten, the ball is no longer carried back to the hold position by BaseUpdate.
    s->heldBall = nullptr;
    TableSound_PlayResource(kShotSound, uint32_t(TableSound_EffectsVolume()));
}

int CueSolenoid(CPBUnique* toy, int state, int) {
    CueState* s = PBUnique_State<CueState>(toy);
    if (!s) return 1;
    if (state == 0) {
        s->thrust = 0.0f;
    } else if (state == 1) {
        Shoot();
        s->thrust = 100.0f;
    }
    return 1;
}

int CueReset(CPBUnique* toy, int kind) {
    CueState* s = PBUnique_State<CueState>(toy);
    if (s && ReelToys_ResetKind(kind)) s->thrust = s->aim = 0.0f;
    return 1;
}

// There is no contact callback, because Shoot sets the ball's velocity and the stick's movement is
// only for show.
int CueSet(CPBUnique* toy) {
    return ReelToys_Install(
        toy, {.create = CueCreate, .update = CueUpdate, .solenoid = CueSolenoid, .reset = CueReset});
}
int AimBaseSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = BaseCreate,
                                  .update = BaseUpdate,
                                  .contact = BaseContact,
                                  .solenoid = BaseSolenoid,
                                  .reset = BaseReset});
}

} // namespace plimvarr
