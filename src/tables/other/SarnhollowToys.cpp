/*
 * Gives the table's four toys their behaviour through handlers that the install functions at the
 * end hand to the toy system. Each toy keeps its state in its CPBUnique object, filled from the
 * toy's params at creation and advanced a step per update. The flip target and the plain target
 * are coupled: both call Kick on the flip target's state, so a hit on either knocks it back. The
 * rising figure follows its solenoid and reports each start of a rise to the table for a goal
 * check. The hole leaves its motion to the shared swirl code and adds the sounds.
 */
#include "objects/BallActors.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/HoleSwirl.h"
#include "tables/common/ReelToys.h"
#include "tables/other/Sarnhollow.h"

#include <cmath>

namespace sarnhollow_toys {

constexpr RSID kHoleCatchSound = 0x0C280000;
constexpr RSID kHoleRefuseSound = 0x0C280001;
constexpr RSID kFigureSound = 0x0C280002;
constexpr int kTargetPulseMs = 100;
constexpr int32_t kSinkUpdates = 4;

// A toy without a table of its own falls back to the current one, which may be null too; callers
// have to allow for that.
CPBTable* TableOf(const CPBUnique* toy) {
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

CSimObject* Sim(CActor* actor) {
    return actor ? actor->GetTransform() : nullptr;
}

void PlaySound(RSID sound) {
    TableSound_PlayResource(sound, uint32_t(TableSound_EffectsVolume()));
}

void SetOwnSwitch(CPBUnique* toy, int state) {
    if (CPBTable* table = TableOf(toy)) table->SetAnySwitch(toy->mSwitch, state);
}

// ---- Flip target ----

// A ball knocks the target back: at the reference speed 1 degree an update, at the table's top
// speed the kick speed. A table whose top speed is the reference speed kicks at 1 degree.
void Kick(SarnhollowFlipTargetState* s, const CPBBall* ball, const CPBTable* table) {
    // Only the size of the y velocity counts. With reference speed 10, top speed 50 and kick speed
    // 5, a ball at 30 gives a fraction of 20 * 4 / 40 = 2 and so a speed of -3, while one at 10
    // gives -1.
    const float v = std::fabs(ball->mVelocity.y);
    const float span = (table ? table->mBallSpeedLimit : 0.0f) - s->refSpeed;
    // The test avoids dividing by zero when top and reference speed are equal.
    const float fraction = span != 0.0f ? (v - s->refSpeed) * (s->kickSpeed - 1.0f) / span : 0.0f;
    s->speed = -(fraction + 1.0f);
    s->phase = kSarnhollowFlipMoving;
}

int FlipCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<SarnhollowFlipTargetState>(toy);
    if (!s) return 0;
    *s = {};
    s->actor = toy->GetActor();
    if (CSimObject* sim = Sim(s->actor)) s->rest = *sim->GetRotation();
    s->downLimit = toy->params[0];
    s->fallAccel = toy->params[1];
    s->restSpeed = toy->params[2];
    s->bounce = toy->params[3];
    s->kickSpeed = toy->params[4];
    s->refSpeed = toy->params[5];
    // An open switch means upright; it closes only when the target reaches its lower limit.
    SetOwnSwitch(toy, 0);
    return 1;
}

int FlipUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<SarnhollowFlipTargetState>(toy);
    if (!s) return 1;
    if (s->phase == kSarnhollowFlipMoving) {
        // The pull is always towards -90 degrees, as for a weight hanging over: it slows a rising
        // target and speeds up a falling one. At -30 with speed 4 and a pull of 0.5, the speed
        // becomes 3.5 and the angle -26.5.
        s->speed += s->angle > -90.0f ? -s->fallAccel : s->fallAccel;
        s->angle += s->speed;
        if (s->angle >= 0.0f) {
            s->angle = 0.0f;
            // A target arriving upright slowly enough stays there. A faster one has its speed
            // multiplied by the bounce, which has to be negative to send it back: 4 with -0.5
            // becomes -2.
            if (s->speed <= s->restSpeed) {
                s->speed = 0.0f;
                s->phase = kSarnhollowFlipUp;
                SetOwnSwitch(toy, 0);
            } else {
                s->speed *= s->bounce;
            }
        }
        if (s->angle <= s->downLimit) {
            s->angle = s->downLimit;
            // The speed is left as it is, because Kick and FlipSolenoid both set a new one before
            // the target moves again.
            s->phase = kSarnhollowFlipDown;
            SetOwnSwitch(toy, 1);
        }
    }
    // The angle is added to the rotation saved at creation, and written on every update whether or
    // not the target moves.
    PBActor_SetRotation(s->actor, {s->rest.x, s->rest.y + s->angle, s->rest.z});
    return 1;
}

int FlipContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<SarnhollowFlipTargetState>(toy);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (s && ball) Kick(s, ball, TableOf(toy));
    return 1;
}

int FlipSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<SarnhollowFlipTargetState>(toy);
    // Raising works only from fully down; a pulse during a fall is ignored. The switch opens as
    // the rise starts, not when the target is upright again.
    if (s && state == 1 && s->phase == kSarnhollowFlipDown) {
        s->speed = s->kickSpeed;
        s->phase = kSarnhollowFlipMoving;
        SetOwnSwitch(toy, 0);
    }
    return 1;
}

int FlipReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<SarnhollowFlipTargetState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->phase = kSarnhollowFlipUp;
    s->speed = 0.0f;
    SetOwnSwitch(toy, 0);
    return 1;
}

// ---- Target ----

int TargetCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<SarnhollowTargetState>(toy);
    if (!s) return 0;
    s->link = toy->LinkedObject(0);
    return 1;
}

int TargetContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<SarnhollowTargetState>(toy);
    if (!s) return 1;
    // The pulse comes with any contact, but the knock further down needs a ball, since its speed
    // sets the kick.
    if (toy->mSwitch != kPBNoSwitch) CPBTable::PulseSwitch(toy->mSwitch, kTargetPulseMs);
    auto* flip = dynamic_cast<CPBUnique*>(s->link);
    // The linked object's state is taken as a flip target's, so the link has to name one.
    auto* target = PBUnique_State<SarnhollowFlipTargetState>(flip);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (target && ball) Kick(target, ball, TableOf(toy));
    return 1;
}

// ---- Hole ----

// Only while one ball is active: caught half the time, else refused and ignored for a second.
int HoleContact(CPBUnique* toy, ContactRecord* contact) {
    const int caught = HoleSwirl_ContactHalf(toy, contact);
    // A negative result means the contact was ignored, and then neither sound plays.
    if (caught >= 0) PlaySound(caught ? kHoleCatchSound : kHoleRefuseSound);
    return 1;
}

// ---- The rising figure ----

void PlaceFigure(const SarnhollowThrummockState& s) {
    // The offset runs from 0 (down) to the travel (up); for an inverted figure it lowers z instead
    // of raising it.
    const float z = s.inverted ? s.base.z - s.offset : s.base.z + s.offset;
    PBActor_SetPosition(s.actor, {s.base.x, s.base.y, z});
}

int FigureCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<SarnhollowThrummockState>(toy);
    if (!s) return 0;
    *s = {};
    s->actor = toy->GetActor();
    if (CSimObject* sim = Sim(s->actor)) s->base = sim->GetPosition();
    const float p0 = toy->params[0];
    s->inverted = p0 < 0.0f ? 1 : 0;
    s->travel = std::fabs(p0);
    // Subtracting a negative p0 raises the base, so an inverted figure is modelled in its up
    // position. With p0 -40 and z 100, the base becomes 140: it stands at 140 when down and at 100
    // when up.
    if (s->inverted) s->base.z -= p0;
    s->speed = toy->params[1];
    PlaceFigure(*s);
    return 1;
}

int FigureUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<SarnhollowThrummockState>(toy);
    if (!s) return 1;
    if (s->phase == kSarnhollowFigureRising) {
        s->offset += s->speed;
        if (s->offset >= s->travel) {
            if (s->inverted) PlaySound(kFigureSound);
            s->phase = kSarnhollowFigureUp;
            // Cuts off any overshoot, so the figure stops exactly at its travel even if the speed
            // doesn't divide it evenly.
            s->offset = s->travel;
        }
        PlaceFigure(*s);
    } else if (s->phase == kSarnhollowFigureSinking) {
        s->offset -= s->speed;
        if (s->offset <= 0.0f) {
            if (s->inverted) PlaySound(kFigureSound);
            s->phase = kSarnhollowFigureDown;
            s->offset = 0.0f;
        }
        PlaceFigure(*s);
    }
    // Checked after the movement step, so the phase changes on the fourth update and the figure
    // first moves on the one after. The countdown runs in every phase, including a rise not yet
    // finished.
    if (s->sinkCountdown > 0 && --s->sinkCountdown < 1) {
        s->sinkCountdown = 0;
        s->phase = kSarnhollowFigureSinking;
    }
    return 1;
}

int FigureSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<SarnhollowThrummockState>(toy);
    if (!s) return 1;
    if (state == 1) {
        // A figure already up ignores the solenoid, so the goal check runs only when a rise is
        // started or restarted.
        if (s->phase == kSarnhollowFigureUp) return 1;
        s->phase = kSarnhollowFigureRising;
        // On a table of another class the cast gives null and the figure rises without a goal
        // check.
        if (auto* table = dynamic_cast<CPBTableSarnhollow*>(TableOf(toy))) table->ThrummockGoalCheck();
    } else if (state == 0 && s->phase != kSarnhollowFigureDown) {
        s->sinkCountdown = kSinkUpdates;
    }
    return 1;
}

int FigureReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<SarnhollowThrummockState>(toy);
    if (s && ReelToys_ResetKind(kind)) {
        s->sinkCountdown = 0;
        s->offset = 0.0f;
        s->phase = kSarnhollowFigureDown;
    }
    return 1;
}

} // namespace sarnhollow_toys

int SarnhollowFlipTargetSet(CPBUnique* toy) {
    using namespace sarnhollow_toys;
    return ReelToys_Install(toy, {.create = FlipCreate,
                                  .update = FlipUpdate,
                                  .contact = FlipContact,
                                  .solenoid = FlipSolenoid,
                                  .reset = FlipReset});
}

int SarnhollowTargetSet(CPBUnique* toy) {
    using namespace sarnhollow_toys;
    // No update or reset handler is needed: the only state is the link, which stays the same after
    // creation.
    return ReelToys_Install(toy, {.create = TargetCreate, .contact = TargetContact});
}

int SarnhollowHoleSet(CPBUnique* toy) {
    using namespace sarnhollow_toys;
    // Creation, update and reset are the shared swirl handlers. Creation uses the variant that
    // belongs to the half-chance contact called in HoleContact, so the two should be changed
    // together.
    return ReelToys_Install(toy, {.create = HoleSwirl_OnCreateHalf,
                                  .update = HoleSwirl_OnUpdate,
                                  .contact = HoleContact,
                                  .reset = HoleSwirl_OnReset});
}

int SarnhollowThrummockSet(CPBUnique* toy) {
    using namespace sarnhollow_toys;
    return ReelToys_Install(
        toy,
        {.create = FigureCreate, .update = FigureUpdate, .solenoid = FigureSolenoid, .reset = FigureReset});
}
