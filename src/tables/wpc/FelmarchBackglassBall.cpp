// The ball game in the backglass of table 19: a ball of its own that a coil fires upward; it flies
// under gravity in five sub-steps an update, bounces off the backglass's pins and walls, turns a
// spinner, may fall into a trap, presses a rollover switch and comes to rest on the floor, from
// where the next coil pulse fires it again. It does not use the playfield's ball physics: it tests
// its own sphere against seven named volumes of the definition.

#include "tables/wpc/FelmarchToys.h"

#include "engine/Log.h"
#include "engine/Random.h"
#include "objects/CPBUnique.h"
#include "objects/CPBWire.h"
#include "objects/PBContact.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingSphere.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/CMovingActor.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"

#include <cmath>
#include <cstdlib>

namespace felmarch_backglass {

// TestContacts picks the ball's reaction by kind: a switch only gets the contact passed on, the
// spinner only takes a push, and the other three kinds bounce the ball.
enum Kind : int32_t { kSwitch = 0, kBounce = 1, kFloor = 2, kTrap = 3, kSpinner = 4 };

struct Surface {
    const char* name;
    Kind kind;
};
// The position in this table is also the index into the state's objects and volumes, and Create
// takes entry 6 as the spinner, so a reordering has to carry that index along.
constexpr Surface kSurfaces[FelmarchBackglassBallState::kVolumes] = {
    {"BackglassSwitch", kSwitch},          {"BackglassPins", kBounce},          {"BackglassCollision", kBounce},
    {"BackglassCollisionB", kBounce},      {"BackglassCollisionFloor", kFloor}, {"BackglassTrapCollision", kTrap},
    {"BackglassSpinner", kSpinner}};
constexpr float kLaunchSpeeds[5] = {350, 370, 405, 425, 450};
constexpr CVector3 kLaunch = {-10, 20, 0};
constexpr int kSubSteps = 5;
constexpr int32_t kTrapReturnMs = 300;
// The hub is a circle of radius 220 (220 * 220 = 48400); a ball inside it is set at 222, just
// clear of the test.
constexpr float kHubSq = 48400.0f, kHubOut = 222.0f;
constexpr float kAirDrag = 0.003f;
constexpr float kGrazingAngle = 0.75f;
constexpr uint32_t kDrawPriority = 2550;

CPBTable* TableOf(const CPBUnique* toy) {
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

CSimObject* BallSim(const FelmarchBackglassBallState* s) {
    return s->ball ? s->ball->GetTransform() : nullptr;
}

// Ends a flight: the ball stands still at its start point and counts as resting, which is what
// lets Solenoid fire it again.
void PutBack(FelmarchBackglassBallState* s) {
    if (CSimObject* sim = BallSim(s)) {
        sim->SetVelocity({0, 0, 0});
        sim->SetPosition(s->start);
    }
    if (s->sphere) s->sphere->Update();
    s->resting = 1;
}

int Create(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<FelmarchBackglassBallState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->resting = 1;
    s->radius = p[0];
    s->gravity = p[1];
    s->spinInertia = p[2];
    s->spinDamping = p[3];
    s->maxSpin = p[4];
    if (s->spinInertia <= 0.0f)
        DebugLog("CPBFelmarchBackglassBallSetCB: the spinner's inertia must be above 0; the ball does not turn it\n");
    CActor* own = toy->GetActor();
    if (!own) return 1;
    // The toy's own actor only supplies model, place, turn and scale; it is hidden and the moving
    // actor made below is drawn instead.
    if (CVisibleModelObject* visible = own->GetVisible()) visible->SetVisible(0);
    s->start = PBActor_Position(own);

    CMovingActor* ball = nullptr;
    if (!CActorManager::GetInstance()->CreateMovingActor(&ball, "BackglassBallMoving") || !ball) return 1;
    CVisibleModelObject* ownVisible = own->GetVisible();
    if (ownVisible) {
        if (IModel* model = ownVisible->GetModel()) ball->SetModel(static_cast<MeshHeader*>(static_cast<void*>(model)));
        ball->SetScale(*ownVisible->GetScale());
    }
    ball->SetRotation(PBActor_Rotation(own));
    ball->SetPosition(s->start);
    ball->mDrawPriority = kDrawPriority;
    ball->mOwner = own->mOwner;
    ball->SetVisible(1);
    s->ball = ball;

    // Ball and sphere are made with no way out between them, so later code that has a ball can use
    // the sphere unchecked.
    auto* sphere = new CBoundingSphere();
    ball->ReplaceBoundingVolume(sphere);
    sphere->mRadius = sphere->mLocalRadius = s->radius;
    CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
    manager->mAllVolumes.push_back(sphere);
    manager->mActiveVolumes.push_back(sphere);
    manager->mBallVolumes.push_back(sphere);
    s->sphere = sphere;

    const CPBTable* table = TableOf(toy);
    for (int i = 0; i < FelmarchBackglassBallState::kVolumes; ++i) {
        CPBTableObject* object = table ? table->FindObject(kSurfaces[i].name) : nullptr;
        s->objects[i] = object;
        s->volumes[i] = object && object->GetActor() ? object->GetActor()->mBoundingVolume : nullptr;
        if (!s->volumes[i]) DebugLog("Felmarch: the backglass ball finds no object \"%s\"\n", kSurfaces[i].name);
    }
    s->spinner = s->objects[6] ? s->objects[6]->GetActor() : nullptr;
    PutBack(s);
    return 1;
}

int Solenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<FelmarchBackglassBallState>(toy);
    // A pulse during a flight is ignored, so the ball gets no second kick in the air.
    if (!s || state != 1 || !s->resting) return 1;
    s->resting = 0;
    // abs keeps the index from going negative: a draw of -7 gives 2, so the ball leaves at (-10,
    // 20, 405).
    const int i = std::abs(RandomNext()) % 5;
    if (CSimObject* sim = BallSim(s)) sim->SetVelocity(kLaunch + CVector3{0, 0, kLaunchSpeeds[i]});
    return 1;
}

// The ball against a surface: put back onto it, then bounced, rolled along it or glancing on.
void Collide(FelmarchBackglassBallState* s, const ContactRecord& c, CPBTableObject* object) {
    CSimObject* sim = BallSim(s);
    if (!sim || !object || !c.ownerB) return;
    const CVector3 p0 = sim->GetPosition();
    const CVector3 v = *sim->GetVelocity();
    const CVector3 n = Contact_Normal(c);
    const float r = s->radius;
    float sep = p0.Dot(n) - c.planeOffset;
    // A plane distance greater than the speed plus the radius is not believed, and the contact's
    // own distance is used instead.
    if (std::fabs(sep) > v.Length() + r) sep = c.distance;
    // A centre in front of the plane is moved to one radius from it: radius 10 and sep 7 give a
    // shift of 3 along the normal.
    const float t = sep > 0.0f ? r - sep : (sep < 0.0f ? r : -r);
    sim->SetPosition(p0 + n * t);
    s->sphere->Update();

    const float vn = v.Dot(n);
    CVector3 result = v;
    if (vn <= 0.0f) {
        const PBPhysicsMaterial& m = object->mPhysics;
        const CVector3 tangential = v - n * vn;
        const float lt = tangential.Length();
        // Grazing hands rollTransferAmt percent of the speed lost at the surface back to the
        // motion along it: speed 10 with 8 along it and 50 percent gives 9. lt must be above 0
        // because it divides.
        const bool grazing = m.rollTransferAmt > 0.0f && lt > 0.0f && v.AngleTo(tangential) < kGrazingAngle;
        CVector3 w;
        // A bounce leaves with elasticity times the normal speed (vn -20 and 0.5 give +10 along
        // n). The grazing and weak cases keep 1 unit into the surface instead, which holds the
        // ball against it while it rolls.
        if (grazing)
            w = tangential * (((v.Length() - lt) * m.rollTransferAmt * 0.01f + lt) / lt) - n;
        else if (std::fabs(m.elasticity * vn) > m.rollNormal)
            w = tangential - n * (m.elasticity * vn);
        else
            w = tangential - n;
        const CVector3 a = object->mPushVector, d = m.dampening;
        result = {a.x + d.x * w.x, a.y + d.y * w.y, a.z + d.z * w.z};
    }
    const float speed = std::fabs(vn);
    TableSound_PlayImpact(&object->mSound, speed);
    if (speed > 0.02f && object->mCollisionVibration.durationMs != 0)
        PBVibrate(object->mCollisionVibration.durationMs, object->mCollisionVibration.left * speed,
                  object->mCollisionVibration.right * speed);
    sim->SetVelocity(result);
}

// The spinner takes the turn of the ball's push across its hub.
void PushSpinner(FelmarchBackglassBallState* s, const ContactRecord& c) {
    CSimObject* sim = BallSim(s);
    if (!sim || !s->spinner || s->spinInertia <= 0.0f) return;
    const CVector3 v = *sim->GetVelocity();
    const CVector3 n = Contact_Normal(c);
    const CVector3 vn = n * v.Dot(n);
    CVector3 u = c.point - PBActor_Position(s->spinner);
    const float length = u.Length();
    if (length != 0.0f) u = u * (1.0f / length);
    // Arm from hub to contact, crossed with the push: (1, 0, 0) and (0, 0, -10) give (0, 10, 0),
    // so with an inertia of 5 the spin grows by 2; a negative y turns it the other way.
    const CVector3 w = u.Cross(vn);
    const float push = w.Length() / s->spinInertia;
    s->spin += w.y < 0.0f ? -push : push;
}

void TestContacts(FelmarchBackglassBallState* s) {
    if (!s->sphere) return;
    for (int i = 0; i < FelmarchBackglassBallState::kVolumes; ++i) {
        CBoundingVolume* volume = s->volumes[i];
        if (!volume || !s->sphere->Intersects(volume)) continue;
        ContactRecord c = s->sphere->mContact;
        switch (kSurfaces[i].kind) {
        case kSwitch:
            if (dynamic_cast<CPBWire*>(s->objects[i])) CPBWire::OnBallContact(s->objects[i], &c);
            break;
        case kSpinner: PushSpinner(s, c); break;
        default:
            Collide(s, c, s->objects[i]);
            if (kSurfaces[i].kind == kFloor) s->resting = 1;
            // The countdown starts only when none is running, so lying in the trap does not
            // prolong it.
            if (kSurfaces[i].kind == kTrap && s->resetCountdown == 0 && !s->resting) s->resetCountdown = kTrapReturnMs;
            break;
        }
    }
}

int Update(CPBUnique* toy) {
    auto* s = PBUnique_State<FelmarchBackglassBallState>(toy);
    CSimObject* sim = s ? BallSim(s) : nullptr;
    if (!sim) return 1;
    // Runs before position and velocity are read, so that the flight below goes on from the start
    // point and not from the old place.
    if (s->resetCountdown > 0) {
        s->resetCountdown -= gFrameTimeMs;
        if (s->resetCountdown <= 0) {
            s->resetCountdown = 0;
            PutBack(s);
        }
    }
    CVector3 p = sim->GetPosition();
    CVector3 v = *sim->GetVelocity();
    if (p.z < 0.0f) s->resetCountdown = 1;
    const float dt = gFrameScale;
    v.z += s->gravity * dt;
    v = v - v * (kAirDrag * dt);
    // Each sub-step covers a fifth of the way and is followed by a contact test, which makes it
    // harder for a fast ball to jump over a thin wall.
    const CVector3 step = v * (dt / float(kSubSteps));
    CSimObject* spinner = s->spinner ? s->spinner->GetTransform() : nullptr;
    for (int i = 0; i < kSubSteps; ++i) {
        p = p + step;
        sim->SetPosition(p);
        sim->SetVelocity(v);
        s->sphere->Update();
        TestContacts(s);
        if (spinner) {
            const CVector3 hub = spinner->GetPosition();
            const CVector3 d = {p.x - hub.x, 0.0f, p.z - hub.z};
            const float dSq = d.LengthSquared();
            // Measured in x and z only; the ball also takes the hub's y. At distance 100 the
            // factor is 2.22, which sets it at 222; dSq above 0 avoids a division by zero.
            if (dSq < kHubSq && dSq > 0.0f) {
                p = hub + d * (kHubOut / std::sqrt(dSq));
                sim->SetPosition(p);
            }
            if (s->spin != 0.0f) {
                if (s->spin > s->maxSpin) s->spin = s->maxSpin;
                if (s->spin < -s->maxSpin) s->spin = -s->maxSpin;
                const CVector3 r = *spinner->GetRotation();
                spinner->SetRotation({r.x, r.y + s->spin / float(kSubSteps), r.z});
            }
        }
    }
    if (s->spin != 0.0f) {
        s->spin *= s->spinDamping;
        // Damping alone only approaches 0, so a spin under 0.1 is cut to a stop.
        if (std::fabs(s->spin) < 0.1f) s->spin = 0.0f;
    }
    return 1;
}

int Reset(CPBUnique* toy, int) {
    if (auto* s = PBUnique_State<FelmarchBackglassBallState>(toy)) {
        // A trap return still pending must not fire after the reset and pull back a ball that was
        // launched again.
        s->resetCountdown = 0;
        s->spin = 0.0f;
        PutBack(s);
    }
    return 1;
}

int Contact(CPBUnique*, ContactRecord*) {
    return 1;
}

} // namespace felmarch_backglass

int FelmarchBackglassBallSet(CPBUnique* toy) {
    using namespace felmarch_backglass;
    return ReelToys_Install(toy, {.create = Create, .update = Update, .contact = Contact, .solenoid = Solenoid, .reset = Reset});
}
