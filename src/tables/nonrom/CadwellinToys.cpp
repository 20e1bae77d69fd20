/*
 * Supplies the callbacks that create, step, touch and reset the table's toys, and the installers
 * that attach them. Each create callback makes a state struct on its toy; the later callbacks
 * fetch it and do nothing when it is absent. Two paths cross between toys: a lane bumper kicks
 * through the lane's state, and the arm writes the tilt in the Vennet's state and moves its actor.
 * The Vennet must therefore exist before the arm is created. The Vennet and Tobrick share one
 * spring step, fed by the current table's nudge.
 */
#include "tables/nonrom/CadwellinToys.h"

#include "engine/ResourceArchive.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ExtDll.h"
#include "tables/common/ReelToys.h"

#include <cmath>

namespace cadwellin_toys {

constexpr uint16_t kMoviePackage = 0x1527;
constexpr RSID kArmMotorSound = (RSID(0x1524) << 16) | 0x17;
constexpr float kDegToRad = 0.017453292f;
constexpr float kNudgeFactor = 0.00004f;
constexpr float kLaneTop = 1300.0f; // lane balls at or beyond this y take no part in the kick
constexpr int kLaneBalls = 3;

// Passes a null actor on as a null transform, so callers need to test one pointer instead of two.
CSimObject* Sim(CActor* actor) {
    return actor ? actor->GetTransform() : nullptr;
}

// rest ⊗ a turn by -degrees about the figure's own z axis.
CQuaternion TurnedAboutZ(const CQuaternion& rest, float degrees) {
    // A quaternion holds half the angle: 90 degrees gives h = -0.785, so z is about -0.707 and w
    // about 0.707.
    const float h = -degrees * kDegToRad * 0.5f;
    const CQuaternion turn = {0.0f, 0.0f, std::sin(h), std::cos(h)};
    CQuaternion out;
    QuatMultiply(&turn, &rest, &out);
    return out;
}

// v transformed by m, row-vector convention (no translation).
CVector3 RowTimes(const CVector3& v, const CMatrix4& m) {
    // Each result component is v times one column of m, so v = {1, 0, 0} gives the first row of m.
    return {v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0), v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1),
            v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2)};
}

// Fills a callback slot for a toy that has nothing to do there.
int Answer1(CPBUnique*) {
    return 1;
}
int Answer1Solenoid(CPBUnique*, int, int) {
    return 1;
}

// The jiggle of a figure on a spring: nudges push it, the spring pulls it back, damped.
struct Jiggle {
    CVector3 offset;
    CVector3 velocity;
};

// Advances the spring by one step per call, not scaled by frame time. Velocity changes first and
// the new velocity moves the offset. With no nudge, spring 0.1, damping 0.9, offset 1 and velocity
// 0, the velocity becomes -0.1, then -0.09, and the offset 0.91.
void JiggleStep(Jiggle* j, float spring, float damping) {
    const CPBTable* table = gCurrentTable;
    if (table) {
        j->velocity.x += table->mNudgeOffset[0] * kNudgeFactor;
        j->velocity.y += table->mNudgeOffset[1] * kNudgeFactor;
    }
    j->velocity -= j->offset * spring;
    j->velocity *= damping;
    j->offset += j->velocity;
}

// ---- MoviePlane ----

struct MovieState {
    int32_t lastFrame;
    void* material;
};

int MovieCreate(CPBUnique* toy) {
    MovieState* s = PBUnique_MakeState<MovieState>(toy);
    if (!s) return 0;
    // No frame number has been seen yet, so even frame 0 differs and gets its picture on the first
    // update.
    s->lastFrame = -1;
    const MeshHeader* mesh = static_cast<const MeshHeader*>(toy->mModel);
    s->material = mesh ? MeshHeader_MaterialRecord(mesh, 0) : nullptr;
    return 1;
}

// Polls the library's frame number and changes the texture only when the number changes. Without
// the library function the number is 0.
int MovieUpdate(CPBUnique* toy) {
    MovieState* s = PBUnique_State<MovieState>(toy);
    if (!s) return 1;
    const int n = gExtDll.halvard_get_lcd_frame_fn ? gExtDll.halvard_get_lcd_frame_fn(0) : 0;
    if (n == s->lastFrame) return 1;
    // Stored before the load, so a picture that fails to load is not asked for again on each
    // update; the old texture stays until the number changes or a reset clears it.
    s->lastFrame = n;
    // The package sits in the high 16 bits and the frame number in the low 16, so frame 5 is
    // resource 0x15270005.
    auto* picture = static_cast<BitmapHeader*>(LoadResource((RSID(kMoviePackage) << 16) | RSID(uint16_t(n))));
    if (s->material && picture) MeshMaterial_SetTexture(s->material, 0, picture);
    return 1;
}

int MovieReset(CPBUnique* toy, int kind) {
    MovieState* s = PBUnique_State<MovieState>(toy);
    // Forgetting the frame makes the next update set the texture again even if the number is
    // unchanged.
    if (s && ReelToys_ResetKind(kind)) s->lastFrame = -1;
    return 1;
}

// ---- The three-ball lane ----

struct LaneState {
    // A null entry is a place without a ball, and the loops skip it.
    CPBBall* balls[kLaneBalls];
    // Set by a touch on the lane and used up by the next kick.
    int32_t armed;
    int32_t kickHoldOff; // ms
    CVector3 hold[kLaneBalls];
    int32_t takeTimer; // ms
    // Velocity of a kick before the contact's factor scales it.
    CVector3 kick;
    float speedScale;
    // Index in the table's ball array of the ball for place 0; the next two places follow it.
    int32_t firstSlot;
};

// Reads the three home positions from linked objects and the kick from the params: 0 is the speed
// scale, 1 to 3 the kick velocity, 4 the first ball slot. The balls themselves are taken later by
// LaneUpdate, when takeTimer runs out.
int LaneCreate(CPBUnique* toy) {
    LaneState* s = PBUnique_MakeState<LaneState>(toy);
    if (!s) return 0;
    for (int i = 0; i < kLaneBalls; ++i) {
        const CPBTableObject* link = gCurrentTable ? gCurrentTable->FindObject(toy->LinkName(i)) : nullptr;
        s->hold[i] = PBActor_Position(link ? link->GetActor() : nullptr);
    }
    s->takeTimer = kCaptiveBallTakeMs;
    s->kick = {toy->params[1], toy->params[2], toy->params[3]};
    s->speedScale = toy->params[0];
    s->firstSlot = int32_t(toy->params[4]);
    return 1;
}

int LaneUpdate(CPBUnique* toy) {
    LaneState* s = PBUnique_State<LaneState>(toy);
    if (!s) return 1;
    for (int i = 0; i < kLaneBalls; ++i) {
        CPBBall* ball = s->balls[i];
        if (!ball) continue;
        // A ball that has dropped below the limit height is put back at its home position.
        if (PBActor_Position(ball->BallActor()).z < kCaptiveBallLostZ)
            ball->SetPosition(s->hold[i].x, s->hold[i].y, s->hold[i].z);
        // Past the lane top a ball moves freely with a normal bounce. Below it the ball is held
        // immovable and nearly without bounce, and it is from these held balls that the kick picks
        // first.
        if (PBActor_Position(ball->BallActor()).y >= kLaneTop) {
            ball->mImmovable = 0;
            ball->mFixedPartnerRestitution = 0.5f;
        } else {
            // Written again on each update, so the cooldown keeps starting over while the ball
            // stays below the top.
            ball->mBallSoundCooldownMs = 100;
            ball->mImmovable = 1;
            ball->mFixedPartnerRestitution = 0.001f;
        }
    }
    PBCountDown(&s->kickHoldOff);
    // Zero means the balls have been dealt with. The code below runs once, on the update where the
    // timer passes from 1 or more to less than 1: 20 ms left and a 33 ms frame gives -13, which is
    // set to 0.
    if (s->takeTimer <= 0) return 1;
    s->takeTimer -= gFrameTimeMs;
    if (s->takeTimer >= 1) return 1;
    s->takeTimer = 0;
    CPBTable* table = gCurrentTable;
    if (!table) return 1;
    for (int i = 0; i < kLaneBalls; ++i) {
        const int slot = s->firstSlot + i;
        // Checks the live ball count and the array size as well, since firstSlot comes from a
        // param. A place whose slot is out of range keeps its old entry.
        if (slot < 0 || slot >= table->mBallCount || slot >= kPBTableBalls) continue;
        CPBBall* ball = dynamic_cast<CPBBall*>(table->mBalls[slot]);
        if (!ball) continue;
        CaptiveBall_Take(ball, s->hold[i], 0);
        s->balls[i] = ball;
        CaptiveBall_ExcludeFlippers(ball);
    }
    return 1;
}

int LaneTouch(CPBUnique* toy, ContactRecord*) {
    LaneState* s = PBUnique_State<LaneState>(toy);
    // Touches during the hold-off after a kick do not arm the lane, so one kick cannot set off the
    // next straight away.
    if (s && s->kickHoldOff == 0) s->armed = 1;
    return 1;
}

int LaneReset(CPBUnique* toy, int kind) {
    LaneState* s = PBUnique_State<LaneState>(toy);
    const int reset = ReelToys_ResetKind(kind);
    if (!s || !reset) return 1;
    s->armed = 0;
    s->kickHoldOff = 0;
    for (int i = 0; i < kLaneBalls; ++i)
        if (s->balls[i]) s->balls[i]->SetPosition(s->hold[i].x, s->hold[i].y, s->hold[i].z);
    // This stronger reset also starts the take timer again, so the lane picks its balls from the
    // table's slots anew.
    if (reset == 2) s->takeTimer = kCaptiveBallTakeMs;
    return 1;
}

int LaneBumperTouch(CPBUnique* toy, ContactRecord* contact) {
    // The bumper decides nothing itself: it hands its contact to the lane it is linked to, where
    // the armed flag and hold-off rule.
    return CadwellinToys_MultiKick(LinkedToy_Target(toy), contact);
}

// ---- Vennet ----

constexpr int kVennetSwitch = 68;

struct VennetState {
    CActor* actor;
    CVector3 rest;
    // Last angle given by the arm. VennetUpdate applies it again each time, so the figure keeps
    // its lean while the spring moves it.
    float tilt; // degrees
    int32_t switchTimer; // ms
    CQuaternion restOrientation;
    Jiggle jiggle;
    float damping;
    float spring;
    // Both the push of a full-speed hit and the limit on the jiggle's speed.
    float hitStrength;
    // Ball speed at which a hit reaches full push; 0 turns the push off.
    float hitScale;
};

// Called by the Vennet's own update and by the arm. It works from the rest orientation each time,
// so turns do not add up, and each call advances the jiggle one step.
void VennetMotion(VennetState* s, float degrees) {
    s->tilt = degrees;
    CSimObject* sim = Sim(s->actor);
    const CVector3 p = PBActor_Position(s->actor);
    const CQuaternion r = TurnedAboutZ(s->restOrientation, degrees);
    JiggleStep(&s->jiggle, s->spring, s->damping);
    if (!sim) return;
    // The offset goes straight onto the quaternion's x and y without renormalising here, which
    // works as a lean only while the offset stays small.
    sim->SetOrientation({r.x + s->jiggle.offset.x, r.y + s->jiggle.offset.y, r.z, r.w});
    sim->SetPosition(p);
    PBActor_RefreshVolume(s->actor);
}

int VennetCreate(CPBUnique* toy) {
    VennetState* s = PBUnique_MakeState<VennetState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->rest = PBActor_Rotation(s->actor);
    s->restOrientation = PBActor_Orientation(s->actor);
    s->damping = toy->params[0];
    s->spring = toy->params[1];
    s->hitStrength = toy->params[2];
    s->hitScale = toy->params[3];
    PBTable_SetSwitch(kVennetSwitch, 0);
    return 1;
}

int VennetUpdate(CPBUnique* toy) {
    VennetState* s = PBUnique_State<VennetState>(toy);
    if (!s) return 1;
    // Opens the switch again 100 ms after the last hit; a new hit in that time starts the count
    // over.
    if (s->switchTimer > 0) {
        s->switchTimer -= gFrameTimeMs;
        if (s->switchTimer < 1) {
            s->switchTimer = 0;
            PBTable_SetSwitch(kVennetSwitch, 0);
        }
    }
    VennetMotion(s, s->tilt);
    return 1;
}

// Closes the switch and pushes the spring according to the ball's speed and direction. A contact
// without a ball still closes the switch but pushes nothing.
int VennetHit(CPBUnique* toy, ContactRecord* contact) {
    VennetState* s = PBUnique_State<VennetState>(toy);
    if (!s) return 1;
    s->switchTimer = 100;
    PBTable_SetSwitch(kVennetSwitch, 1);
    const CPBBall* ball = contact ? PBBallOfActor(Contact_FirstActor(*contact)) : nullptr;
    const CVector3 v = ball ? ball->mVelocity : CVector3{};
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float nx = speed != 0.0f ? v.x / speed : 0.0f;
    const float ny = speed != 0.0f ? v.y / speed : 0.0f;
    // With hitScale 400, a speed of 100 gives 0.25 of the full push, and 800 is clamped to 1.
    float f = s->hitScale != 0.0f ? speed / s->hitScale : 0.0f;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    CVector3& jv = s->jiggle.velocity;
    // x and y here are parts of a turn axis, so the push goes at right angles to the ball's path:
    // a ball moving along +x changes y.
    jv.x -= s->hitStrength * ny * f;
    jv.y += s->hitStrength * nx * f;
    // Limits repeated hits. With hitStrength 0.02, a velocity of {0.03, 0.04, 0} has length 0.05
    // and is scaled by 0.4 to {0.012, 0.016, 0}.
    if (std::fabs(jv.x) > s->hitStrength || std::fabs(jv.y) > s->hitStrength) {
        const float length = std::sqrt(jv.x * jv.x + jv.y * jv.y + jv.z * jv.z);
        if (length != 0.0f) jv *= s->hitStrength / length;
    }
    return 1;
}

int VennetReset(CPBUnique* toy, int kind) {
    VennetState* s = PBUnique_State<VennetState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->tilt = 0.0f;
    s->switchTimer = 0;
    PBTable_SetSwitch(kVennetSwitch, 0);
    return 1;
}

// ---- VennetArm ----

const CVector3 kSwingAxis = {171.87f, -757.97f, 1469.22f};

struct ArmState {
    CQuaternion restOrientation;
    int32_t motor;
    CActor* actor;
    CVector3 rest;
    float angle; // degrees
    // Degrees the arm turns while the motor position moves by 92.
    float degreesPer92;
    CPBUnique* vennet; // none: the arm moves alone
    // From the arm's position to the Vennet's, measured at rest; lightingOffset is the same for
    // the table's light.
    CVector3 vennetOffset;
    CVector3 position;
    CVector3 axis;
    CVector3 lightingOffset;
    int32_t moving;
    int32_t motorSound;
};

// The link must name a Vennet, because the linked toy's state is read as a VennetState.
VennetState* ArmVennet(const ArmState* s) {
    return s->vennet ? PBUnique_State<VennetState>(s->vennet) : nullptr;
}

void ArmHome(ArmState* s) {
    // With the angle at 0, any other motor position counts as a move on the next update, which
    // then places the arm, the Vennet and the light.
    s->angle = 0.0f;
    PBActor_TurnTo(s->actor, s->rest);
    if (VennetState* v = ArmVennet(s)) VennetMotion(v, 0.0f);
}

int ArmCreate(CPBUnique* toy) {
    ArmState* s = PBUnique_MakeState<ArmState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->rest = PBActor_Rotation(s->actor);
    s->restOrientation = PBActor_Orientation(s->actor);
    s->position = PBActor_Position(s->actor);
    s->degreesPer92 = toy->params[0];
    s->axis = kSwingAxis;
    s->vennet = gCurrentTable ? dynamic_cast<CPBUnique*>(gCurrentTable->FindObject(toy->LinkName(0))) : nullptr;
    // Needs the Vennet's state already made; otherwise the offset is not measured.
    if (VennetState* v = ArmVennet(s)) s->vennetOffset = PBActor_Position(v->actor) - s->position;
    if (gCurrentTable) s->lightingOffset = gCurrentTable->mLighting.position - s->position;
    ArmHome(s);
    return 1;
}

// Turns the motor position into two switches of which just one changes per step. Position 6 is
// phase 2: 71 open, 72 closed. In C++ a negative position can give a negative remainder; then both
// keep their state. The home switch is closed at 0 and below.
void ArmEncoder(int m) {
    static const int kEncoder[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    const int phase = m % 4;
    if (phase >= 0) {
        PBTable_SetSwitch(71, kEncoder[phase][0]);
        PBTable_SetSwitch(72, kEncoder[phase][1]);
    }
    PBTable_SetSwitch(73, m < 1 ? 1 : 0);
}

int ArmUpdate(CPBUnique* toy) {
    ArmState* s = PBUnique_State<ArmState>(toy);
    if (!s) return 1;
    const int m = gExtDll.halvard_get_motor_pos_fn ? gExtDll.halvard_get_motor_pos_fn(0) : 0;
    s->motor = m;
    ArmEncoder(m);
    // With degreesPer92 at 30, position 46 gives 15 degrees. An unchanged position gives exactly
    // the same float, so the equality test below is a sound check for standing still.
    const float a = float(m) * s->degreesPer92 / 92.0f;
    if (a == s->angle) {
        s->moving = 0;
    } else {
        s->angle = a;
        s->moving = 1;
        if (CSimObject* sim = Sim(s->actor)) {
            sim->SetOrientation(TurnedAboutZ(s->restOrientation, a));
            sim->SetPosition(s->position);
        }
        CMatrix4 turn;
        // The rest offsets are turned by the full angle each time rather than by the change, so
        // rounding does not build up.
        Matrix4RotationAxis(&turn, &s->axis, a);
        if (VennetState* v = ArmVennet(s)) {
            // The move must come before VennetMotion, which reads the actor's position and writes
            // the same position back.
            PBActor_MoveTo(v->actor, s->position + RowTimes(s->vennetOffset, turn));
            VennetMotion(v, a);
        }
        if (gCurrentTable) gCurrentTable->mLighting.position = s->position + RowTimes(s->lightingOffset, turn);
    }
    CSoundManager* sounds = TableSound_GetManager();
    // The sound starts on the first update that moves and stops on the first that does not;
    // motorSound keeps it from being started again in between.
    if (s->moving && !s->motorSound) {
        s->motorSound = 1;
        if (sounds) sounds->PlayEffectVoice(kArmMotorSound, -1, nullptr);
    } else if (!s->moving && s->motorSound) {
        s->motorSound = 0;
        if (sounds) sounds->StopEffectVoice();
    }
    return 1;
}

int ArmReset(CPBUnique* toy, int kind) {
    ArmState* s = PBUnique_State<ArmState>(toy);
    if (s && ReelToys_ResetKind(kind)) ArmHome(s);
    return 1;
}

// ---- Tobrick ----

struct TobrickState {
    CQuaternion restOrientation;
    CQuaternion orientation;
    Jiggle jiggle;
    float damping;
    float spring;
};

int TobrickCreate(CPBUnique* toy) {
    TobrickState* s = PBUnique_MakeState<TobrickState>(toy);
    if (!s) return 0;
    s->restOrientation = s->orientation = PBActor_Orientation(toy->GetActor());
    s->damping = toy->params[0];
    s->spring = toy->params[1];
    return 1;
}

int TobrickUpdate(CPBUnique* toy) {
    TobrickState* s = PBUnique_State<TobrickState>(toy);
    if (!s) return 1;
    CActor* actor = toy->GetActor();
    const CVector3 p = PBActor_Position(actor);
    JiggleStep(&s->jiggle, s->spring, s->damping);
    const CQuaternion& r = s->restOrientation;
    // Built from the rest orientation and not from the last one, so the figure returns exactly to
    // rest as the offset dies out.
    s->orientation = {r.x + s->jiggle.offset.x, r.y + s->jiggle.offset.y, r.z, r.w};
    if (CSimObject* sim = Sim(actor)) {
        sim->SetOrientation(s->orientation);
        sim->SetPosition(p);
    }
    return 1;
}

} // namespace cadwellin_toys

// Kicks the ball with the greatest y below the lane top: of 900, 1200 and 1350, the one at 1200.
// If none is below it, place 0 is used. Nothing happens without a ball or while the lane is not
// armed.
int CadwellinToys_MultiKick(CPBUnique* lane, ContactRecord* contact) {
    using cadwellin_toys::LaneState;
    LaneState* s = PBUnique_State<LaneState>(lane);
    if (!s) return 1;
    CPBBall* chosen = nullptr;
    float best = 0.0f;
    for (CPBBall* ball : s->balls) {
        if (!ball) continue;
        const float y = PBActor_Position(ball->BallActor()).y;
        if (y < cadwellin_toys::kLaneTop && (!chosen || y > best)) chosen = ball, best = y;
    }
    if (!chosen) chosen = s->balls[0];
    if (!chosen || !s->armed) return 1;
    // Disarming and starting the hold-off together means another kick needs a new touch after the
    // hold-off has run out.
    s->armed = 0;
    s->kickHoldOff = kCaptiveBallKickHoldOffMs;
    const float r = CaptiveBall_KickFactor(contact, s->speedScale);
    chosen->SetVelocity(s->kick.x * r, s->kick.y * r, s->kick.z * r);
    return 1;
}

int CadwellinToys_MovieFrame(const CPBUnique* toy) {
    const auto* s = PBUnique_State<cadwellin_toys::MovieState>(toy);
    return s ? s->lastFrame : -1;
}

int CadwellinToys_MoviePlane(CPBUnique* toy) {
    using namespace cadwellin_toys;
    // The slots are create, update, touch, solenoid and reset, in that order.
    return ReelToys_Install(toy, {MovieCreate, MovieUpdate, nullptr, nullptr, MovieReset});
}

int CadwellinToys_CaptiveBall(CPBUnique* toy) {
    // The lambda supplies the second argument of the shared step, which the one-argument update
    // slot cannot pass.
    return ReelToys_Install(toy,
                            {CaptiveBall_OnCreate, [](CPBUnique* t) { return CaptiveBall_Step(t, true); },
                             CaptiveBall_OnActorEvent, nullptr, CaptiveBall_OnReset});
}

int CadwellinToys_CaptiveMultiBall(CPBUnique* toy) {
    using namespace cadwellin_toys;
    return ReelToys_Install(toy, {LaneCreate, LaneUpdate, LaneTouch, nullptr, LaneReset});
}

int CadwellinToys_CaptiveMultiBumper(CPBUnique* toy) {
    using namespace cadwellin_toys;
    return ReelToys_Install(toy, {LinkedToy_OnCreate, Answer1, LaneBumperTouch});
}

int CadwellinToys_Vennet(CPBUnique* toy) {
    using namespace cadwellin_toys;
    return ReelToys_Install(toy, {VennetCreate, VennetUpdate, VennetHit, nullptr, VennetReset});
}

int CadwellinToys_VennetArm(CPBUnique* toy) {
    using namespace cadwellin_toys;
    return ReelToys_Install(toy, {ArmCreate, ArmUpdate, nullptr, Answer1Solenoid, ArmReset});
}

int CadwellinToys_Tobrick(CPBUnique* toy) {
    using namespace cadwellin_toys;
    return ReelToys_Install(toy, {TobrickCreate, TobrickUpdate});
}

// Pairs each set name with its installer. The captive bumper needs no installer here and uses the
// shared one directly.
const PBCallbackSetEntry kCadwellinToys[8] = {
    {kCBCadwellinMoviePlane, CadwellinToys_MoviePlane},
    {kCBCadwellinCaptiveBall, CadwellinToys_CaptiveBall},
    {kCBCadwellinCaptiveBumper, CaptiveBumper_Set},
    {kCBCadwellinCaptiveMultiBall, CadwellinToys_CaptiveMultiBall},
    {kCBCadwellinCaptiveMultiBumper, CadwellinToys_CaptiveMultiBumper},
    {kCBCadwellinVennet, CadwellinToys_Vennet},
    {kCBCadwellinVennetArm, CadwellinToys_VennetArm},
    {kCBCadwellinTobrick, CadwellinToys_Tobrick},
};
