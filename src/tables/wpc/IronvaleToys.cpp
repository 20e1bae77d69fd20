/*
 * Swings a goalie and spins a soccer ball from the machine's solenoid register, and reports the
 * goalie's place and its hits as switches. IronvaleSolenoidHook gets a bare value, so it reaches
 * the toys through two global pointers that the create callbacks set and the destroy callbacks
 * clear. It writes only motorOn and drive; the update callbacks turn these into motion and a
 * looping sound. A proxy toy hands its contacts to the linked soccer ball, so both surfaces kick
 * by the same rule.
 */
#include "tables/wpc/IronvaleToys.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"

#include <algorithm>
#include <cmath>

// There is room for one goalie and one soccer ball: the toy made last is the one the solenoids
// drive.
CPBUnique* gIronvaleGoalie = nullptr;
CPBUnique* gIronvaleSoccerBall = nullptr;

namespace ironvale_toys {

constexpr RSID kGoalieSound = RomRsid(0x15BA, 3), kSpinSound = RomRsid(0x15BA, 1);
constexpr int kHighSwitch = 44, kLowSwitch = 43, kHitSwitch = 48;
constexpr float kRadians = 0.017453292f;

CSoundManager* Sounds() {
    return TableSound_GetManager();
}

void GoalieRest(IronvaleGoalieState* s) {
    s->offset = s->phase = s->dip = 0.0f;
    s->motorOn = 0;
    if (s->soundOn && Sounds()) Sounds()->StopAmbient();
    s->soundOn = 0;
    // The pose has to be written here, because GoalieUpdate leaves the actor alone while the motor
    // is off and there is no dip.
    if (s->actor) PBActor_TurnTo(s->actor, s->baseRot);
}

int GoalieCreate(CPBUnique* toy) {
    IronvaleGoalieState* s = PBUnique_MakeState<IronvaleGoalieState>(toy);
    if (!s) return 0;
    gIronvaleGoalie = toy;
    s->actor = toy->GetActor();
    s->baseRot = PBActor_Rotation(s->actor);
    s->phaseStep = toy->params[0];
    s->offsetMin = toy->params[1];
    s->offsetMax = toy->params[2];
    s->lowLimit = toy->params[3];
    s->highLimit = toy->params[4];
    if (s->actor) PBActor_TurnTo(s->actor, s->baseRot);
    if (Sounds()) Sounds()->StopAmbient();
    return 1;
}

int GoalieUpdate(CPBUnique* toy) {
    IronvaleGoalieState* s = PBUnique_State<IronvaleGoalieState>(toy);
    if (!s) return 1;
    bool moved = false;
    // Phase and offset are kept while the motor is off, so the goalie goes on from where it
    // stopped.
    if (!s->motorOn) {
        if (s->soundOn) {
            s->soundOn = 0;
            if (Sounds()) Sounds()->StopAmbient();
        }
    } else {
        s->phase += s->phaseStep;
        if (s->phase >= 360.0f) s->phase -= 360.0f;
        // Maps the phase to a smooth sweep from 0 to 1 and back: 0 at 0 degrees, 0.5 at 90, 1 at
        // 180 and 0 again at 360. The motion slows down toward both ends.
        const float x = 0.5f - 0.5f * std::cos(s->phase * kRadians);
        if (x > s->highLimit) {
            Emu_SetSwitch(kHighSwitch, 1);
        } else if (x < s->lowLimit) {
            Emu_SetSwitch(kLowSwitch, 1);
        } else {
            // Both switches open only between the limits. With the motor off none of this runs, so
            // a goalie stopped at an end keeps its switch closed.
            Emu_SetSwitch(kHighSwitch, 0);
            Emu_SetSwitch(kLowSwitch, 0);
        }
        // At phase 120, x is 0.75, so a range of -20 to 20 gives an offset of 10.
        s->offset = s->offsetMin + (s->offsetMax - s->offsetMin) * x;
        if (!s->soundOn) {
            s->soundOn = 1;
            if (Sounds()) Sounds()->PlayAmbient(kGoalieSound, -1, nullptr);
        }
        moved = true;
    }
    if (s->dip > 0.0f) {
        // Runs with the motor off too. A hit sets 8, so the goalie is upright again after eight
        // updates.
        s->dip = std::max(0.0f, s->dip - 1.0f);
        moved = true;
    }
    if (moved && s->actor) {
        PBActor_TurnTo(s->actor, {s->baseRot.x - s->dip, s->baseRot.y + s->offset, s->baseRot.z});
        PBActor_RefreshVolume(s->actor);
    }
    return 1;
}

int GoalieHit(CPBUnique* toy, ContactRecord*) {
    IronvaleGoalieState* s = PBUnique_State<IronvaleGoalieState>(toy);
    if (!s) return 1;
    CPBTable::PulseSwitch(kHitSwitch, 100);
    // Set rather than added, so a second hit during a dip starts it over and cannot tilt the
    // goalie further.
    s->dip = 8.0f;
    return 1;
}

int GoalieReset(CPBUnique* toy, int kind) {
    if (IronvaleGoalieState* s = PBUnique_State<IronvaleGoalieState>(toy);
        s && (kind == 1 || kind == 2 || kind == 5))
        GoalieRest(s);
    return 1;
}

int GoalieDestroy(CPBUnique* toy) {
    // A newer goalie may have taken the pointer, so only its present holder clears it. Otherwise
    // the hook would lose the toy in use.
    if (gIronvaleGoalie == toy) gIronvaleGoalie = nullptr;
    return FreeUniqueState(toy);
}

// ---- Soccer ball ----

int BallCreate(CPBUnique* toy) {
    IronvaleSoccerBallState* s = PBUnique_MakeState<IronvaleSoccerBallState>(toy);
    if (!s) return 0;
    gIronvaleSoccerBall = toy;
    s->actor = toy->GetActor();
    s->baseRot = PBActor_Rotation(s->actor);
    // Read once, as the ball turns but does not travel; BallKick uses it as the centre.
    s->position = PBActor_Position(s->actor);
    s->driveStep = toy->params[0];
    s->decay = toy->params[1];
    s->kick = toy->params[2];
    if (Sounds()) Sounds()->StopEffectVoice();
    return 1;
}

int BallUpdate(CPBUnique* toy) {
    IronvaleSoccerBallState* s = PBUnique_State<IronvaleSoccerBallState>(toy);
    if (!s) return 1;
    // A drive sets full speed at once; without one the speed shrinks by the decay factor. With a
    // driveStep of 6 and a decay of 0.5 it coasts 3, 1.5, 0.75.
    s->speed = s->drive != 0 ? float(s->drive) * s->driveStep : s->speed * s->decay;
    if (s->speed != 0.0f) {
        s->spin += s->speed;
        if (s->spin >= 360.0f) s->spin -= 360.0f;
        // The drive can be negative, so the angle is wrapped at both ends.
        if (s->spin < 0.0f) s->spin += 360.0f;
        if (s->actor) PBActor_TurnTo(s->actor, {s->baseRot.x, s->baseRot.y, s->baseRot.z + s->spin});
    }
    // In that example the sound stops at 0.75. The soundOn flag keeps the loop from being started
    // again on each update.
    const bool fast = std::fabs(s->speed) > 1.0f;
    if (!fast && s->soundOn) {
        s->soundOn = 0;
        if (Sounds()) Sounds()->StopEffectVoice();
    } else if (fast && !s->soundOn) {
        s->soundOn = 1;
        if (Sounds()) Sounds()->PlayEffectVoice(kSpinSound, -1, nullptr);
    }
    s->stepCount = 0;
    return 1;
}

int BallKick(CPBUnique* toy, ContactRecord* contact) {
    IronvaleSoccerBallState* s = PBUnique_State<IronvaleSoccerBallState>(toy);
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    // Only a driven ball kicks; one that is coasting leaves the pinball's velocity alone.
    if (!s || !ball || s->drive == 0) return 1;
    float dx = Contact_Point(*contact).x - s->position.x, dy = Contact_Point(*contact).y - s->position.y;
    const float dz = Contact_Point(*contact).z - s->position.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length != 0.0f) {
        // Divided by the full length, height included, so a contact high on the ball pushes less:
        // an offset of (3, 0, 4) has length 5 and gives dx = 0.6.
        dx /= length;
        dy /= length;
    }
    const float push = s->kick * std::fabs(s->speed);
    // The push lies at right angles to the line from the centre to the contact. With dx = 0.6, a
    // kick of 0.5 and a speed of 6, push is 3 and y drops by 1.8; z is untouched.
    const CVector3 v = {ball->mVelocity.x + push * dy, ball->mVelocity.y - push * dx, ball->mVelocity.z};
    PBBall_SetAllVelocities(ball, v);
    return 1;
}

int BallReset(CPBUnique* toy, int kind) {
    IronvaleSoccerBallState* s = PBUnique_State<IronvaleSoccerBallState>(toy);
    if (!s || !(kind == 1 || kind == 2 || kind == 5)) return 1;
    s->speed = s->spin = 0.0f;
    s->drive = s->stepCount = 0;
    if (s->soundOn && Sounds()) Sounds()->StopEffectVoice();
    s->soundOn = 0;
    return 1;
}

int BallDestroy(CPBUnique* toy) {
    if (gIronvaleSoccerBall == toy) gIronvaleSoccerBall = nullptr;
    return FreeUniqueState(toy);
}

// ---- The proxy ----

struct ProxyState {
    CPBTableObject* target;
};

CPBTableObject* FindLinked(CPBUnique* toy) {
    return toy->LinkedObject(0);
}

int ProxyCreate(CPBUnique* toy) {
    ProxyState* s = PBUnique_MakeState<ProxyState>(toy);
    if (!s) return 0;
    s->target = FindLinked(toy);
    return 1;
}

int ProxyContact(CPBUnique* toy, ContactRecord* contact) {
    ProxyState* s = PBUnique_State<ProxyState>(toy);
    if (s && !s->target) s->target = FindLinked(toy); // the soccer ball may be made after its proxy
    auto* target = s ? dynamic_cast<CPBUnique*>(s->target) : nullptr;
    // The kick is worked out with the soccer ball's own state, so its centre and speed count, not
    // the proxy's. A link to some other kind of object does nothing.
    if (target && PBUnique_State<IronvaleSoccerBallState>(target)) BallKick(target, contact);
    return 1;
}

} // namespace ironvale_toys

void IronvaleSolenoidHook(int value) {
    if (auto* g = gIronvaleGoalie ? PBUnique_State<IronvaleGoalieState>(gIronvaleGoalie) : nullptr)
        g->motorOn = (value >> 4) & 1;
    auto* b = gIronvaleSoccerBall ? PBUnique_State<IronvaleSoccerBallState>(gIronvaleSoccerBall) : nullptr;
    if (!b) return;
    if (value & 0x40) ++b->stepCount;
    if (value & 0x80) --b->stepCount;
    // Bit 6 wins when both bits are set. 0x50 runs the goalie and drives the ball by 1; 0x90 runs
    // the goalie and drives it by -1.
    b->drive = (value & 0x40) ? 1 : (value & 0x80) ? -1 : 0;
}

int IronvaleGoalieSet(CPBUnique* toy) {
    using namespace ironvale_toys;
    // The solenoid callback does nothing on purpose: the motor state comes from
    // IronvaleSolenoidHook. The soccer ball is set up the same way.
    return ReelToys_Install(toy, {.create = GoalieCreate,
                                  .update = GoalieUpdate,
                                  .contact = GoalieHit,
                                  .solenoid = [](CPBUnique*, int, int) { return 1; },
                                  .reset = GoalieReset,
                                  .destroy = GoalieDestroy});
}

int IronvaleSoccerBallSet(CPBUnique* toy) {
    using namespace ironvale_toys;
    return ReelToys_Install(toy, {.create = BallCreate,
                                  .update = BallUpdate,
                                  .contact = BallKick,
                                  .solenoid = [](CPBUnique*, int, int) { return 1; },
                                  .reset = BallReset,
                                  .destroy = BallDestroy});
}

int IronvaleSoccerBallColSet(CPBUnique* toy) {
    using namespace ironvale_toys;
    return ReelToys_Install(toy, {.create = ProxyCreate, .contact = ProxyContact});
}
