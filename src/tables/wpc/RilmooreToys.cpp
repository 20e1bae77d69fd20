/*
 * Animates a crane, the wrecking ball on its chain, five cars, a dog and a ramp sound, each
 * through callbacks over its own state record that the functions at the end install. The ball's
 * update steps the rope simulation, lays the chain links and the ball along it, then tests the
 * ball against the cars. The ball's record owns the rope; the crane's record holds the same
 * pointer and shifts its masses as the arm moves. A struck car or a fired dog only has its state
 * changed, and its own update then plays the motion.
 */
#include "tables/wpc/RilmooreToys.h"

#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "objects/CPBBall.h"
#include "objects/CPBDiverter.h"
#include "objects/CPBTrappedBall.h"
#include "objects/CPBUnique.h"
#include "objects/CRopeSimulation.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "scene/CStaticActor.h"
#include "scene/CVisibleObject.h"
#include "scene/SceneGame.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/ToyMotion.h"

#include <algorithm>
#include <cmath>

namespace rilmoore_toys {

constexpr float kCarTip = 5.0f;
constexpr int kArmSwitch = 28;
constexpr int kArmTop = 10;
constexpr int kArmHighest = 8; // a lift starts only below this step
// Rope units the chain's top rises for each arm step: the full lift of 10 steps gives 0.72, or
// 187.2 table units at the scale of 260.
constexpr float kRopePerStep = 0.072f;
constexpr float kRopeScale = 260.0f;
constexpr float kSubStepTime = 0.002f;
constexpr int kMostSubSteps = 1000;
constexpr float kBallLift = 20.0f;
constexpr float kBallRadius = 72.0f;
constexpr float kReflectionSize = 0.59f;
constexpr float kShadowZ = 65.1f, kShadowLow = 65.0f, kShadowHigh = 400.0f;
constexpr float kShakeToRope = 0.005f;
constexpr float kRopeToWorldSpeed = 10.0f, kWorldToRopeSpeed = 0.1f;
constexpr float kImpactFactor = 2.0f;
constexpr int kCarPulseMs = 100;
constexpr int32_t kRampHoldOffMs = 2000;
constexpr RSID kLiftSound = RomRsid(3988, 3), kLowerSound = RomRsid(3988, 2), kRampSound = RomRsid(3988, 0);
constexpr const char* kChainNames[6] = {"ChainA", "ChainB", "ChainC", "ChainD", "ChainE", "ChainF"};
constexpr const char* kCarNames[5] = {"CarA", "CarB", "CarC", "CarD", "CarE"};
constexpr CVector3 kCarPoints[5] = {
    {-547, 1838, 329}, {-376, 2031, 329}, {-118, 2112, 329}, {157, 2033, 329}, {349, 1856, 329}};

CPBTable* TableOf(const CPBUnique* toy) {
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

CPBTableObject* Find(const CPBUnique* toy, const char* name) {
    const CPBTable* table = TableOf(toy);
    return table ? table->FindObject(name) : nullptr;
}

// The actor that moves an object: a toy's moving actor, else its actor.
CActor* MovingActorOf(const CPBTableObject* object) {
    if (const auto* toy = dynamic_cast<const CPBUnique*>(object))
        if (CActor* moving = toy->GetMovingActor()) return moving;
    return object ? object->GetActor() : nullptr;
}

void PlayEffect(RSID rsid) {
    TableSound_PlayResource(rsid, uint32_t(TableSound_EffectsVolume()));
}

RopeMass* Mass(CRopeSimulation* rope, int i) {
    return rope && i >= 0 && i < kRopeMasses ? rope->mMassList[i] : nullptr;
}

// ---- Car ----

int CarCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<RilmooreCarState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->baseRot = PBActor_Rotation(s->actor);
    return 1;
}

// The tilt goes 1, 2, 3, 4, 5, waits one update in the out state, then goes 4, 3, 2, 1, 0 and
// rests: 11 updates from hit to rest.
int CarUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<RilmooreCarState>(toy);
    if (!s) return 1;
    switch (s->state) {
    case kRilmooreGoing:
        s->offset += 1.0f;
        if (s->offset >= kCarTip) s->state = kRilmooreOut;
        break;
    case kRilmooreOut:
        s->state = kRilmooreBack;
        return 1;
    case kRilmooreBack:
        s->offset -= 1.0f;
        if (s->offset <= 0.0f) {
            s->offset = 0.0f;
            s->state = kRilmooreAtRest;
        }
        break;
    default:
        return 1;
    }
    PBActor_TurnTo(s->actor, {s->baseRot.x - s->offset, s->baseRot.y, s->baseRot.z});
    return 1;
}

// ---- Crane ----

void ArmPose(const RilmooreCraneState& s) {
    // The angle comes from the step count, so the way down passes through the same poses as the
    // lift.
    PBActor_TurnTo(s.actor, {s.baseRot.x + float(s.step) * s.stepAngle, s.baseRot.y, s.baseRot.z});
}

int CraneCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<RilmooreCraneState>(toy);
    if (!s) return 0;
    s->stepAngle = toy->params[0];
    s->actor = toy->GetMovingActor() ? toy->GetMovingActor() : toy->GetActor();
    s->baseRot = PBActor_Rotation(s->actor);
    Emu_SetSwitch(kArmSwitch, 1);
    return 1;
}

// Energised, the solenoid lifts the arm; released, it lowers it. From step 8 up a new lift is
// refused, so an arm at step 9 on its way down keeps going down. The switch goes to 0 here and
// back to 1 in CraneUpdate at step 0.
int CraneSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<RilmooreCraneState>(toy);
    if (!s) return 1;
    if (state == 1 && s->step < kArmHighest) {
        PlayEffect(kLiftSound);
        s->state = 1;
        Emu_SetSwitch(kArmSwitch, 0);
    } else if (state == 0 && s->step > 0) {
        PlayEffect(kLowerSound);
        s->state = 3;
    }
    return 1;
}

int CraneUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<RilmooreCraneState>(toy);
    if (!s) return 1;
    if (s->rope) s->rope->mAnchorVelocity = {};
    if (s->state == 1) {
        ++s->step;
        ArmPose(*s);
        if (s->step > kArmTop - 1) s->state = 2;
    } else if (s->state == 3) {
        --s->step;
        ArmPose(*s);
        if (s->step <= 0) {
            s->state = 0;
            Emu_SetSwitch(kArmSwitch, 1);
        }
    } else {
        return 1;
    }
    // The anchor is placed from the step, while the masses below it are shifted by the change
    // since the last update, so the whole chain rises with the arm instead of being stretched from
    // its top. One step up gives d = 0.072, which is 18.72 table units.
    if (s->rope) {
        const float d = float(s->step - s->prevStep) * kRopePerStep;
        s->rope->mAnchorPosition = {0.0f, float(s->step) * kRopePerStep, 0.0f};
        for (int i = 1; i < kRopeMasses; ++i)
            if (RopeMass* m = Mass(s->rope, i)) m->position.y += d;
    }
    s->prevStep = s->step;
    return 1;
}

int CraneReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<RilmooreCraneState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    // A raised arm is not snapped down: CraneUpdate brings arm and rope down together, a step an
    // update.
    if (s->state != 0) s->state = 3;
    Emu_SetSwitch(kArmSwitch, 1);
    return 1;
}

// ---- Wrecking ball ----

// The toy's values that divide: the masses of the rope's ends and of the two balls.
bool MassesUsable(const float* v) {
    return v[0] > 0.0f && v[1] > 0.0f && v[14] > 0.0f && v[15] > 0.0f;
}

int BallCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<RilmooreBallState>(toy);
    if (!s) return 0;
    const float* v = toy->params;
    const CVector3 start = PBActor_Position(toy->GetActor());
    const CPBTable* table = TableOf(toy);
    s->ballActor = PBTrappedBallActor_Make(table ? table->mBallQuality : 0);
    if (s->ballActor) {
        s->ballActor->Create();
        s->ballActor->SetPosition(start.x, start.y, start.z);
        s->ballActor->BindEnvMap(0, start.x, start.y, start.z, kReflectionSize);
        if (table && table->mParentActor) s->ballActor->AttachTo(table->mParentActor);
    }
    // Without usable masses the rope stays null: BallUpdate and BallStruck then return early, and
    // CraneUpdate moves the arm alone.
    if (MassesUsable(v)) {
        s->rope = new CRopeSimulation(v[0], v[2], v[3], v[4], {0.0f, v[5], 0.0f}, v[6], v[7], v[8], v[9],
                                      v[10], v[11]);
        // The last mass is the wrecking ball. It gets a mass of its own and a small speed along
        // the table's y, so that the chain starts out swinging.
        if (RopeMass* end = Mass(s->rope, kRopeMasses - 1)) {
            end->velocity.z = -1.0f;
            end->mass = v[1];
        }
    } else {
        DebugLog(
            "CPBRilmooreBallSetCB: the masses of \"%s\" must be above 0; the wrecking ball hangs still\n",
            toy->mName);
    }
    for (int i = 0; i < 6; ++i) s->chain[i] = Find(toy, kChainNames[i]);
    s->anchor = s->chain[0] ? PBActor_Position(MovingActorOf(s->chain[0])) : start;
    // The ball hangs from the last link, so its place relative to ChainF is kept and BallUpdate
    // turns it with that link. Without ChainF only the lift remains.
    s->offset = s->chain[5] ? start - PBActor_Position(MovingActorOf(s->chain[5])) : CVector3{};
    s->offset.z += kBallLift;
    // Squared once, so HitCars needs no root: a value 13 of 28 gives a radius of 100 and a limit
    // of 10000.
    const float radius = v[13] + kBallRadius;
    s->hitRadiusSq = radius * radius;
    s->ballMass = v[14];
    s->wreckMass = v[15];
    s->restitution = v[16];
    s->frameDt = v[17];
    // The crane's record is looked up only this once, so a crane that has no record by now never
    // gets the rope.
    if (auto* crane = PBUnique_State<RilmooreCraneState>(dynamic_cast<CPBUnique*>(Find(toy, "Crane"))))
        crane->rope = s->rope;
    for (int i = 0; i < 5; ++i) {
        s->carPoint[i] = kCarPoints[i];
        s->car[i] = dynamic_cast<CPBUnique*>(Find(toy, kCarNames[i]));
    }
    return 1;
}

// The first car (A to E) the ball at B reaches starts tipping, its switch pulsed; a rising ball
// bounces back from it.
void HitCars(RilmooreBallState& s, const CVector3& b) {
    for (int k = 0; k < 5; ++k) {
        // The search ends at the first car within reach, even one already tipping, so an update
        // starts at most one car. The test for rest keeps a lingering ball from pulsing the switch
        // again before the car is back.
        if ((b - s.carPoint[k]).LengthSquared() >= s.hitRadiusSq) continue;
        auto* car = PBUnique_State<RilmooreCarState>(s.car[k]);
        if (car && car->state == kRilmooreAtRest) {
            car->state = kRilmooreGoing;
            s.car[k]->SetSwitch(kCarPulseMs);
            RopeMass* end = Mass(s.rope, kRopeMasses - 1);
            // Rope z is the table's y, so this is a ball moving up the table; one already on its
            // way back is left alone.
            if (end && end->velocity.z > 0.0f) end->velocity = -end->velocity;
        }
        return;
    }
}

int BallUpdate(CPBUnique* toy) {
    using namespace rilmoore_toys;
    auto* s = PBUnique_State<RilmooreBallState>(toy);
    if (!s || !s->rope) return 1;
    const CPBTable* table = TableOf(toy);
    RopeMass* end = Mass(s->rope, kRopeMasses - 1);
    if (end && table) {
        end->velocity.x += table->mShakeVelocity[0] * kShakeToRope;
        end->velocity.z += table->mShakeVelocity[1] * kShakeToRope;
    }
    // The time is split evenly, so the sub-steps add up to frameDt: 0.005 s runs as 3 steps of
    // about 0.00167 s.
    const int n = RilmooreRope_SubSteps(s->frameDt);
    for (int i = 0; i < n; ++i) s->rope->Step(s->frameDt / float(n));

    CVector3 world[kRopeMasses] = {};
    for (int i = 0; i < kRopeMasses; ++i)
        if (const RopeMass* m = Mass(s->rope, i)) world[i] = RilmooreRope_ToWorld(m->position) * kRopeScale;
    for (int i = 0; i < 6; ++i) PBActor_MoveTo(MovingActorOf(s->chain[i]), s->anchor + world[i]);
    CQuaternion q5 = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 6; ++i) {
        CVector3 d = world[i + 1] - world[i];
        const float length = d.Length();
        if (length != 0.0f) d = d * (1.0f / length);
        // The shortest turn from straight down to the link's direction d. Hanging down, d = (0, 0,
        // -1) gives (0, 0, 0, 2), no turn once normalised; d = (1, 0, 0) gives (0, -1, 0, 1), a
        // quarter turn. A link of no length also comes out unturned.
        CQuaternion q = {d.y, -d.x, 0.0f, 1.0f - d.z};
        const float size = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (size != 0.0f) q = {q.x / size, q.y / size, q.z / size, q.w / size};
        if (CActor* link = MovingActorOf(s->chain[i]))
            if (CSimObject* sim = link->GetTransform()) sim->SetOrientation(q);
        q5 = q;
    }
    const CVector3 b = s->anchor + world[5] + ToyQuat_Rotate(q5, s->offset);
    if (s->ballActor) s->ballActor->SetPosition(b.x, b.y, b.z);
    PBActor_MoveTo(toy->GetActor(), b);
    PBActor_RefreshVolume(toy->GetActor());
    if (CActor* shadow = s->ballActor ? s->ballActor->GetShadowActor() : nullptr) {
        PBActor_MoveTo(shadow, {b.x, b.y, kShadowZ});
        // Clamped so that the alpha stays within 0 to 255: a height of 65 or less gives 255, 232.5
        // gives 128, and 400 or more gives 0.
        const float z = std::clamp(b.z, kShadowLow, kShadowHigh);
        if (CVisibleModelObject* visible = shadow->GetVisible())
            visible->SetAlpha(uint8_t(255 - int((z - kShadowLow) / (kShadowHigh - kShadowLow) * 255.0f)));
    }
    if (s->ballActor && Scene_Game().envMapMode && Scene_Game().envMapMode() == 2)
        s->ballActor->BindEnvMap(0, b.x, b.y, b.z, kReflectionSize);
    HitCars(*s, b);
    return 1;
}

// A playfield ball strikes the wrecking ball: both take the impulse of their masses.
int BallStruck(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<RilmooreBallState>(toy);
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    RopeMass* end = s ? Mass(s->rope, kRopeMasses - 1) : nullptr;
    if (!ball || !end) return 1;
    CVector3 v = ball->mVelocity;
    CVector3 w = RilmooreRope_ToWorld(end->velocity) * kRopeToWorldSpeed;
    const CVector3& n = Contact_Normal(*contact);
    // Positive only while the two approach along the normal. With n = (0, -1, 0), v = (0, 100, 0),
    // w = 0, restitution 0.5, ball mass 1 and wrecking mass 3, j is 150 and d 1.333, so j becomes
    // 112.5: the ball leaves at y -12.5 and the wrecking ball at y 37.5, parting at half the
    // closing speed.
    float j = -n.Dot(v - w) * (s->restitution + 1.0f);
    const float d = n.Dot(n) * (1.0f / s->wreckMass + 1.0f / s->ballMass);
    if (d != 0.0f && j > 0.0f) {
        j /= d;
        v += n * (j / s->ballMass);
        w = w - n * (j / s->wreckMass);
        TableSound_PlayImpact(&toy->mSound, (w.Length() + v.Length()) * kImpactFactor);
    }
    PBBall_SetAllVelocities(ball, v);
    end->velocity = RilmooreRope_FromWorld(w * kWorldToRopeSpeed);
    // Rope y is the table's z: a blow may lift the wrecking ball but not drive it down.
    end->velocity.y = std::fabs(end->velocity.y);
    return 1;
}

// The record owns the rope and the ball actor, so both are deleted while it still exists.
int BallDestroy(CPBUnique* toy) {
    if (auto* s = PBUnique_State<RilmooreBallState>(toy)) {
        delete s->rope;
        s->rope = nullptr;
        delete s->ballActor;
        s->ballActor = nullptr;
    }
    return FreeUniqueState(toy);
}

// ---- Dog ----

int DogCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<RilmooreDogState>(toy);
    if (!s) return 0;
    s->angleStep = toy->params[0];
    s->maxAngle = toy->params[1];
    s->dropStep = toy->params[2];
    s->actor = toy->GetActor();
    s->baseRot = PBActor_Rotation(s->actor);
    s->basePos = PBActor_Position(s->actor);
    return 1;
}

int DogSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<RilmooreDogState>(toy);
    if (s && state == 1 && s->state == kRilmooreAtRest) s->state = kRilmooreGoing;
    return 1;
}

// Only the angle is clamped; the drop comes back because both ways take the same number of
// updates. With an angle step of 10 and a maximum of 25, the angle goes 10, 20, 25, waits an
// update, then goes 15, 5, 0: three drop steps out and three back.
int DogUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<RilmooreDogState>(toy);
    if (!s) return 1;
    switch (s->state) {
    case kRilmooreGoing:
        s->drop += s->dropStep;
        s->angle += s->angleStep;
        if (s->angle >= s->maxAngle) {
            s->angle = s->maxAngle;
            s->state = kRilmooreOut;
        }
        break;
    case kRilmooreOut:
        s->state = kRilmooreBack;
        return 1;
    case kRilmooreBack:
        s->drop -= s->dropStep;
        s->angle -= s->angleStep;
        if (s->angle <= 0.0f) {
            s->angle = 0.0f;
            s->state = kRilmooreAtRest;
        }
        break;
    default:
        return 1;
    }
    PBActor_TurnTo(s->actor, {s->baseRot.x + s->angle, s->baseRot.y, s->baseRot.z});
    PBActor_MoveTo(s->actor, {s->basePos.x, s->basePos.y - s->drop, s->basePos.z});
    return 1;
}

// ---- Ramp sound ----

int RampPass(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<SoundTriggerState>(toy);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    const auto* diverter = dynamic_cast<const CPBDiverterOnOff*>(Find(toy, "DiverterRamp"));
    // Sounds only for a ball moving up the table while the diverter's target is 0; the hold-off
    // keeps the repeated contacts of one passage from replaying it.
    if (!s || s->holdOff > 0 || !ball || !(ball->mVelocity.y > 0.0f) || !diverter || diverter->mTarget != 0)
        return 1;
    s->holdOff = kRampHoldOffMs;
    PlayEffect(kRampSound);
    return 1;
}

} // namespace rilmoore_toys

int RilmooreRope_SubSteps(float frameDt) {
    // The count is negative here, and the cast drops its fraction: 0.005 gives -2.5, cast to -2,
    // so 3 sub-steps. A NaN fails the first test and gives 1. The upper limit comes before the
    // cast, so a huge time cannot overflow the int.
    const float steps = frameDt / -rilmoore_toys::kSubStepTime;
    // A time from the definition that is not a positive number of sub-steps, or far too many.
    if (!(steps < 0.0f)) return 1;
    if (steps < -float(rilmoore_toys::kMostSubSteps)) return rilmoore_toys::kMostSubSteps;
    return 1 - int(steps);
}

// Swapping y and z is its own inverse, so both functions do the same work.
CVector3 RilmooreRope_ToWorld(const CVector3& rope) {
    return {rope.x, rope.z, rope.y};
}

CVector3 RilmooreRope_FromWorld(const CVector3& world) {
    return {world.x, world.z, world.y};
}

int RilmooreCarSet(CPBUnique* toy) {
    using namespace rilmoore_toys;
    return ReelToys_Install(toy, {CarCreate, CarUpdate});
}

int RilmooreCraneSet(CPBUnique* toy) {
    using namespace rilmoore_toys;
    return ReelToys_Install(toy, {CraneCreate, CraneUpdate, [](CPBUnique*, ContactRecord*) { return 1; },
                                  CraneSolenoid, CraneReset});
}

int RilmooreBallSet(CPBUnique* toy) {
    using namespace rilmoore_toys;
    return ReelToys_Install(toy, {BallCreate, BallUpdate, BallStruck, [](CPBUnique*, int, int) { return 1; },
                                  nullptr, BallDestroy});
}

int RilmooreDogSet(CPBUnique* toy) {
    using namespace rilmoore_toys;
    return ReelToys_Install(toy, {DogCreate, DogUpdate, nullptr, DogSolenoid});
}

int RilmooreRampSoundSet(CPBUnique* toy) {
    using namespace rilmoore_toys;
    ReelToys_Install(toy, {SoundTrigger_OnCreate, SoundTrigger_OnUpdate, RampPass});
    // Cleared after the install, so that no reset hook set there remains.
    toy->onReset = nullptr;
    return 1;
}
