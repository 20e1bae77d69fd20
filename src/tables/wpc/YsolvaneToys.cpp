/*
 * Swings a coil-driven jaw and changes the velocity of balls that touch the magnets.
 * YsolvaneMagnetPulseHook adds the machine's solenoid writes up on the table; a touch notes the
 * ball, and the magnet's next update takes the count of its mode and pulls or kicks that ball. The
 * magnets share the boost flag in gModule: mode 0 acting on a ball or the sensor sets it, a touch
 * of mode 2 clears it, and mode 1 kicks instead of pulling while it is set.
 */
#include "tables/wpc/YsolvaneToys.h"

#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/wpc/Ysolvane.h"

#include <algorithm>
#include <cmath>

namespace ysolvane_toys {

constexpr float kImpactSpeed = 100.0f;
constexpr float kFullStrength = 43.0f;
constexpr RSID kPullSound = RomRsid(4587, 5);
constexpr int32_t kPullSoundHoldOffMs = 6000;
constexpr int32_t kKickHoldOff = 60;
constexpr float kStopBelowX = -10.0f;
constexpr float kNearest = 0.00001f;

// The module's values (one boost flag for all magnets).
struct Module {
    int32_t boost = 0;
    void Reset() { *this = {}; }
};
Module gModule;

// ---- Jaw ----

void JawPose(const YsolvaneJawState& s) {
    PBActor_TurnTo(s.actor, {s.restRot.x + s.travel.position, s.restRot.y, s.restRot.z});
}

void JawShut(YsolvaneJawState& s) {
    s.travel.position = 0.0f;
    s.coilOn = 0;
    JawPose(s);
}

int JawCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<YsolvaneJawState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->restRot = PBActor_Rotation(s->actor);
    s->travel = {0.0f, 0.0f, toy->params[1], toy->params[0]};
    JawShut(*s);
    return 1;
}

int JawSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<YsolvaneJawState>(toy);
    if (!s) return 1;
    if (state == 1) {
        // A jaw that is already fully open stays silent when the coil is written again.
        if (!s->travel.AtEnd()) TableSound_PlayImpact(&toy->mSound, kImpactSpeed);
        s->coilOn = 1;
    } else if (state == 0) {
        s->coilOn = 0;
    }
    return 1;
}

int JawUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<YsolvaneJawState>(toy);
    if (!s) return 1;
    const float before = s->travel.position;
    s->travel.Step(s->coilOn != 0);
    // The actor is turned only on steps that moved the jaw, so a jaw at rest costs no call.
    if (s->travel.position != before) JawPose(*s);
    return 1;
}

int JawReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<YsolvaneJawState>(toy);
    if (s && ReelToys_ResetKind(kind) == 2) JawShut(*s);
    return 1;
}

// ---- Magnet ----

int MagnetCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<YsolvaneMagnetState>(toy);
    if (!s) return 0;
    const float* v = toy->params;
    s->mode = int32_t(v[0]);
    s->dampingKind = v[1] != 0.0f ? 1 : 0;
    s->speedFloor = v[2];
    s->speedScale = v[3];
    s->dampingFactor = v[4];
    s->pull = v[5];
    s->kick = {v[6], v[7], v[8]};
    s->kickScale = v[9];
    s->position = PBActor_Position(toy->GetActor());
    gModule.boost = 0;
    return 1;
}

int MagnetTouch(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<YsolvaneMagnetState>(toy);
    if (!s || !contact) return 1;
    s->ball = Contact_Ball(*contact);
    // The flag drops at the touch itself, whether or not this magnet's coil is on.
    if (s->mode == 2) gModule.boost = 0;
    return 1;
}

int MagnetUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<YsolvaneMagnetState>(toy);
    auto* table = dynamic_cast<CPBTableYsolvane*>(gCurrentTable);
    // A count of -1 stands for a mode outside 0 to 2 or another current table. The step still runs
    // with it, so the hold-offs go on counting and the noted ball is dropped.
    const int count = s && table && s->mode >= 0 && s->mode < 3 ? table->mMagnetBoost[s->mode] : -1;
    YsolvaneMagnet_Step(toy, count);
    return 1;
}

int MagnetReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<YsolvaneMagnetState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->kickHoldOff = 0;
    s->soundHoldOff = 0;
    s->ball = nullptr;
    gModule.boost = 0;
    return 1;
}

// A pull of pull x strength / distance squared toward the magnet, then the damping.
CVector3 Pulled(const YsolvaneMagnetState& s, const CVector3& at, const CVector3& velocity, float strength) {
    const CVector3 d = s.position - at;
    float dist = d.Length();
    if (dist == 0.0f) dist = kNearest;
    // Since d keeps its length, the speed gained is pull x strength / distance: with a pull of 50
    // at full strength and distance 10 it is 5. At distance 0 d is zero too, so kNearest just
    // prevents a division by zero and the pull adds nothing.
    CVector3 v = velocity + d * (s.pull * strength / (dist * dist));
    if (s.speedScale == 0.0f) return s.dampingKind ? v * s.dampingFactor : v;
    if (s.dampingKind) {
        // The speed is taken before the pull. With a speed scale of 200, a speed of 50 above the
        // floor and a factor of 1, the velocity is multiplied by 0.75.
        const float w = std::max(s.speedFloor, velocity.Length());
        return v * ((1.0f - w / s.speedScale) * s.dampingFactor);
    }
    // Without the damping kind each axis is damped by its own speed: with a scale of 200, a
    // component of 50 becomes 37.5.
    for (float* c : {&v.x, &v.y, &v.z}) *c = (1.0f - std::fabs(*c) / s.speedScale) * *c;
    return v;
}

} // namespace ysolvane_toys

int32_t& YsolvaneMagnetBoost() {
    return ysolvane_toys::gModule.boost;
}

void YsolvaneMagnet_Step(CPBUnique* toy, int count) {
    using namespace ysolvane_toys;
    auto* s = PBUnique_State<YsolvaneMagnetState>(toy);
    if (!s) return;
    if (s->kickHoldOff > 0) --s->kickHoldOff;
    PBCountDown(&s->soundHoldOff);
    CPBBall* ball = s->ball;
    // The ball is forgotten before the early return, so a touch counts for one update and a ball
    // that has left is not moved later.
    s->ball = nullptr;
    if (!ball || count <= 0) return;
    const float strength = float(count) / kFullStrength;
    CVector3 v = ball->mVelocity;
    if (s->mode == kYsolvanePull && !gModule.boost) {
        // The pull itself acts on every touch with a live coil; the hold-off only spaces the
        // sound, which would otherwise restart at each update.
        if (s->soundHoldOff == 0) {
            TableSound_PlayResource(kPullSound, uint32_t(TableSound_EffectsVolume()));
            s->soundHoldOff = kPullSoundHoldOffMs;
        }
        ball->SetVelocity(Pulled(*s, ball->GetPosition(), v, strength));
        return;
    }
    // A ball moving faster than 10 toward negative x is stopped first, so the kick does not have
    // to overcome that speed.
    if (v.x < kStopBelowX) v = {};
    // During the hold-off of 60 updates the kick is left out, but the stop above and the speed
    // limit below still apply.
    if (s->kickHoldOff == 0) {
        v += s->kick * s->kickScale;
        s->kickHoldOff = kKickHoldOff;
    }
    const float speed = v.Length();
    // Scaling the whole vector keeps the kick's direction while bringing the speed down to the
    // ball's limit.
    if (speed > ball->mMaxSpeed && speed > 0.0f) v = v * (ball->mMaxSpeed / speed);
    if (s->mode == 0) gModule.boost = 1;
    ball->SetVelocity(v);
}

void YsolvaneMagnetPulseHook(int value) {
    auto* table = dynamic_cast<CPBTableYsolvane*>(gCurrentTable);
    if (!table || value == 0) return;
    // The bits are tested separately, so one write can count for several modes: 0x30 adds one to
    // modes 0 and 1.
    if (value & 0x20) ++table->mMagnetBoost[0];
    if (value & 0x10) ++table->mMagnetBoost[1];
    if (value & 0x04) ++table->mMagnetBoost[2];
}

int YsolvaneJawSet(CPBUnique* toy) {
    using namespace ysolvane_toys;
    return ReelToys_Install(toy, {JawCreate, JawUpdate, nullptr, JawSolenoid, JawReset});
}

int YsolvaneMagnetSet(CPBUnique* toy) {
    using namespace ysolvane_toys;
    return ReelToys_Install(toy, {MagnetCreate, MagnetUpdate, MagnetTouch, nullptr, MagnetReset});
}

int YsolvaneMagnetBoostSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {nullptr, nullptr, [](CPBUnique*, ContactRecord*) {
                                      YsolvaneMagnetBoost() = 1;
                                      return 1;
                                  }});
}
