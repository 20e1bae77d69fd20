/*
 * Runs a planet with its ball locks, a crane and a lamp picture as toys, each a set of callbacks
 * over a state kept with its toy. Solenoid callbacks mainly set counters and flags, and the update
 * callbacks spend them, so motion, sounds and switches advance update by update. A ball is caught
 * by a lock on contact, carried round when the planet's update calls the lock, and taken over when
 * the crane's magnet finds that lock under it. The lock's pointer is cleared at that moment, so a
 * single holder sets the ball's position.
 */
#include "tables/wpc/QuarrendonToys.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/LampPictureToy.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/common/ToyMotion.h"

#include <algorithm>
#include <cmath>

namespace quarrendon_toys {

constexpr float kRadians = 0.017453292f;
constexpr int kPlanetSwitch = 77;
constexpr int kPlanetTurnUpdates = 5;
constexpr int kLampSolenoidBit = 25; // solenoid 26
constexpr RSID kPlanetLampOn = RomRsid(4603, 143), kPlanetLampOff = RomRsid(4603, 142);
constexpr RSID kPlanetSound = RomRsid(4612, 4), kCraneSound = RomRsid(4612, 0);
constexpr RSID kComboPackage = 4603;
constexpr int kComboPictures = 8;
constexpr float kCatchLeft = -120.0f, kCatchRight = 0.0f;
// Serves as the last contact after a reset. Its x lies above the whole catch range, so the first
// touch never counts as moving to larger x, and a catch then needs at least two contacts.
constexpr CVector3 kFarAway = {1000.0f, 0.0f, 0.0f};
constexpr float kSlowZone = 1.5f, kSlowest = 0.18f;
constexpr int kCraneMotor = 4;
constexpr int kReleaseUpdates = 5;
constexpr int kStopUpdates = 3;
constexpr float kDropSpeed = -5.0f;
constexpr CQuaternion kIdentity = {0.0f, 0.0f, 0.0f, 1.0f};

// A toy that is null or has no table falls back on the current table, which may itself be null, so
// callers test the result.
CPBTable* TableOf(const CPBUnique* toy) {
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

// Links count from 0 here and from 1 in the header's notes: Link(toy, 0) is link 1. A link without
// a name gives null.
CPBTableObject* Link(const CPBUnique* toy, int i) {
    const CPBTable* table = TableOf(toy);
    const char* name = toy ? toy->LinkName(i) : "";
    return table && name && *name ? table->FindObject(name) : nullptr;
}

// Callers pass the stored base position with each rotation, so a part turns in place. The rotation
// is skipped for an actor that is null or has no transform.
void Orient(CActor* actor, const CQuaternion& q, const CVector3& at) {
    if (CSimObject* sim = actor ? actor->GetTransform() : nullptr) sim->SetOrientation(q);
    PBActor_MoveTo(actor, at);
}

CSoundManager* Sounds() {
    return TableSound_GetManager();
}

bool Within(float angle, float low, float high) {
    return angle >= low && angle <= high;
}

// ---- Planet ----

void PlanetRest(QuarrendonPlanetState& s) {
    // The base poses must be stored before this is called. The locks are not touched here, as each
    // goes back in its own LockReset. Angle 0 lies in a gate opening, hence the disabled gate.
    s.turnCount = 0;
    s.angle = 0.0f;
    Emu_SetSwitch(kPlanetSwitch, 1);
    Orient(s.actor, s.baseRot, s.basePos);
    Orient(s.actor2, s.base2Rot, s.base2Pos);
    if (s.gate) s.gate->SetEnabled(0);
}

void PlanetQuiet(QuarrendonPlanetState& s) {
    s.turning = 0;
    if (CSoundManager* sounds = Sounds()) sounds->StopEffectVoice();
}

int PlanetCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<QuarrendonPlanetState>(toy);
    if (!s) return 0;
    s->speed = toy->params[0];
    s->actor = toy->GetActor();
    s->baseRot = PBActor_Orientation(s->actor);
    s->basePos = PBActor_Position(s->actor);
    CPBTableObject* inner = Link(toy, 0);
    s->actor2 = inner ? inner->GetActor() : nullptr;
    s->base2Rot = PBActor_Orientation(s->actor2);
    s->base2Pos = PBActor_Position(s->actor2);
    auto* lamp = new CPBLamp();
    lamp->Init(0, inner ? inner->mModel : nullptr, 0, kPlanetLampOn, kPlanetLampOff, kPBLampScripted);
    s->lamp = lamp;
    // A link to an object that is not a CPBUnique leaves null in its place.
    for (int i = 0; i < 3; ++i) s->locks[i] = dynamic_cast<CPBUnique*>(Link(toy, 1 + i));
    s->gate = Link(toy, 4);
    PlanetRest(*s);
    PlanetQuiet(*s);
    return 1;
}

int PlanetUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<QuarrendonPlanetState>(toy);
    if (!s) return 1;
    // The lamp comes before the turn count is tested, because it follows its solenoid while the
    // planet stands as well.
    if (s->lamp) {
        const int on = CPBTable::IsSolenoidOn(kLampSolenoidBit);
        s->lamp->state = uint8_t(on ? kPBLampOn : kPBLampOff);
        s->lamp->ApplyState();
        s->lamp->Update();
    }
    // A count of 5 turns the planet in five updates; the sixth finds 0 and stops the sound.
    if (s->turnCount <= 0) {
        if (s->turning) PlanetQuiet(*s);
        return 1;
    }
    if (!s->turning) {
        s->turning = 1;
        if (CSoundManager* sounds = Sounds()) sounds->PlayEffectVoice(kPlanetSound, -1, nullptr);
    }
    s->angle += s->speed;
    --s->turnCount;
    // One subtraction is enough for speeds from 0 to 360: 358 plus 4 gives 362, which wraps to 2.
    if (s->angle >= 360.0f) s->angle -= 360.0f;
    const float a = s->angle;
    // Three stations 120 degrees apart, each 5 degrees wide with both ends included: at 30 the
    // switch reads 1, at 34 it reads 0.
    Emu_SetSwitch(kPlanetSwitch, Within(a, 28, 33) || Within(a, 148, 153) || Within(a, 268, 273) ? 1 : 0);
    // The openings are centred on 0, 120 and 240. The first straddles the wrap from 360 to 0, so
    // it takes two tests joined by an or.
    const bool open = a >= 355.0f || a <= 5.0f || Within(a, 115, 125) || Within(a, 235, 245);
    if (s->gate) s->gate->SetEnabled(open ? 0 : 1);
    const CQuaternion turn = QuarrendonTurnZ(a);
    Orient(s->actor, ToyQuat_Product(s->baseRot, turn), s->basePos);
    // The inner part turns the opposite way by the same angle. Both rotations start from the
    // stored base, so rounding errors do not build up over the updates.
    Orient(s->actor2, ToyQuat_Product(s->base2Rot, QuarrendonTurnZ(-a)), s->base2Pos);
    for (CPBUnique* lock : s->locks) QuarrendonLock_Follow(lock, turn, a);
    return 1;
}

int PlanetSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<QuarrendonPlanetState>(toy);
    // The count is set, not added to: a second switch-on after two updates gives five more, seven
    // in all.
    if (s && state == 1) s->turnCount = kPlanetTurnUpdates;
    return 1;
}

int PlanetReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<QuarrendonPlanetState>(toy);
    if (!s) return 1;
    // Other kinds only silence the motor. A turn in progress keeps its count, and the next update
    // starts the sound again.
    if (ReelToys_ResetKind(kind)) PlanetRest(*s);
    PlanetQuiet(*s);
    return 1;
}

// ---- Lock ----

int LockCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<QuarrendonLockState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->baseRot = PBActor_Orientation(s->actor);
    s->basePos = PBActor_Position(s->actor);
    return 1;
}

int LockTouch(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<QuarrendonLockState>(toy);
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!s || !ball) return 1;
    const CVector3 at = PBActor_Position(ball->BallActor());
    // A catch needs x to have grown since the previous contact: -90 and then -85 will do, -85 and
    // then -90 will not. lastPos is stored before the other tests, so refused contacts are
    // compared with too.
    const bool moving = at.x > s->lastPos.x;
    s->lastPos = at;
    if (!moving || s->ball || !(at.x > kCatchLeft && at.x < kCatchRight)) return 1;
    // Rotation and offset belong together: QuarrendonLock_Follow turns this offset by as much as
    // the lock has turned since this moment.
    s->captureRot = PBActor_Orientation(s->actor);
    s->offset = at - s->basePos;
    s->ball = ball;
    ball->SetStopped(1);
    return 1;
}

int LockReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<QuarrendonLockState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    // Letting go of the ball first keeps the turn back to the base pose from dragging it along.
    s->ball = nullptr;
    QuarrendonLock_Follow(toy, kIdentity, 0.0f);
    s->lastPos = kFarAway;
    return 1;
}

// ---- Crane ----

void CraneHang(QuarrendonCraneState& s) {
    // Turns the offset about z by the same angle that CraneUpdate gives the actor, so the ball
    // keeps its place on the arm: at angle 10 and scale 2 both turn by -20 degrees. Clearing the
    // velocities keeps the hanging ball from gathering speed.
    if (!s.ball) return;
    const float t = -s.angle * s.scale * kRadians, c = std::cos(t), n = std::sin(t);
    const CVector3& o = s.offset;
    const CVector3 at = s.basePos + CVector3{o.x * c - o.y * n, o.x * n + o.y * c, o.z};
    s.ball->SetPosition(at.x, at.y, at.z);
    PBBall_SetAllVelocities(s.ball, {});
}

void CraneQuiet(QuarrendonCraneState& s) {
    s.soundOn = 0;
    if (CSoundManager* sounds = Sounds()) sounds->StopAmbient();
}

void CraneRest(CPBUnique* toy, QuarrendonCraneState& s) {
    s.angle = 0.0f;
    s.running = s.stopCount = 0;
    s.dir = 1.0f;
    // atHome and the switch are set together because CraneUpdate writes the switch only on a
    // crossing. If they disagreed, the machine would read the wrong value until the next one.
    s.atHome = 1;
    if (CPBTable* table = TableOf(toy)) table->SetAnySwitch(s.switchNo, 0);
    PBActor_TurnTo(s.actor, s.baseRot);
    s.ball = nullptr;
    s.releaseCount = s.holdOffMs = 0;
}

int CraneCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<QuarrendonCraneState>(toy);
    if (!s) return 0;
    const float* v = toy->params;
    s->maxAngle = v[0];
    s->speed = v[1];
    s->switchAngle = v[2];
    s->switchNo = int32_t(v[3]);
    s->scale = v[4];
    s->actor = toy->GetActor();
    s->baseRot = PBActor_Rotation(s->actor);
    s->basePos = PBActor_Position(s->actor);
    s->planet = dynamic_cast<CPBUnique*>(Link(toy, 0));
    const CPBTableObject* pickup = Link(toy, 1);
    // Without link 2 the pick-up offset becomes zero, and a lifted ball hangs at the crane's own
    // position.
    s->pickupPos = pickup ? PBActor_Position(pickup->GetActor()) : s->basePos;
    CraneRest(toy, *s);
    CraneQuiet(*s);
    return 1;
}

// Within 1.5 degrees of either end the speed falls with the distance left: 0.75 from an end gives
// 0.5. The floor of 0.18 is needed because a factor of 0 would hold the crane at the end, its
// direction flipping at each update.
float CraneSpeedFactor(const QuarrendonCraneState& s) {
    float f = 1.0f;
    if (s.angle >= s.maxAngle - kSlowZone)
        f = (s.maxAngle - s.angle) / kSlowZone;
    else if (s.angle <= kSlowZone)
        f = s.angle / kSlowZone;
    return std::clamp(f, kSlowest, 1.0f);
}

int CraneUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<QuarrendonCraneState>(toy);
    if (!s) return 1;
    // The crane runs on a little after its motor goes off: with a count of 3, two more updates
    // move it and the third stops it ahead of the motion below.
    if (s->stopCount > 0 && --s->stopCount <= 0) {
        s->running = 0;
        if (s->soundOn) CraneQuiet(*s);
    }
    // The magnet lets go on the fifth update after its switch-off. The pointer is cleared before
    // CraneHang can run, or a moving crane would put the falling ball back on the arm.
    if (s->ball && s->releaseCount > 0 && --s->releaseCount <= 0) {
        s->ball->mState = kPBBallInPlay;
        s->ball->SetVelocity(0.0f, 0.0f, kDropSpeed);
        s->ball->mPostContactVelocity = {0.0f, 0.0f, kDropSpeed};
        s->ball = nullptr;
    }
    if (s->holdOffMs > 0) s->holdOffMs = std::max(0, s->holdOffMs - gFrameTimeMs);
    if (!s->running) return 1;
    if (!s->soundOn) {
        s->soundOn = 1;
        if (CSoundManager* sounds = Sounds()) sounds->PlayAmbient(kCraneSound, -1, nullptr);
    }
    const float f = CraneSpeedFactor(*s);
    if (s->holdOffMs == 0) s->angle += s->dir * s->speed * f;
    if (s->angle >= s->maxAngle || s->angle <= 0.0f) {
        s->dir = -s->dir;
        s->angle = std::clamp(s->angle, 0.0f, s->maxAngle);
    }
    CPBTable* table = TableOf(toy);
    // The switch is written on crossings only: 0 up to and including switchAngle, 1 beyond it.
    if (!s->atHome && s->angle <= s->switchAngle) {
        s->atHome = 1;
        if (table) table->SetAnySwitch(s->switchNo, 0);
    } else if (s->atHome && s->angle > s->switchAngle) {
        s->atHome = 0;
        if (table) table->SetAnySwitch(s->switchNo, 1);
    }
    PBActor_TurnTo(s->actor, {s->baseRot.x, s->baseRot.y, s->baseRot.z - s->angle * s->scale});
    CraneHang(*s);
    return 1;
}

int CraneSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<QuarrendonCraneState>(toy);
    if (!s) return 1;
    if (state == 1 && solenoid == kCraneMotor) {
        if (s->angle == 0.0f && s->holdOffMs == 0 && s->dir > 0.0f) s->holdOffMs = 1;
        // Cancels a pending stop, so a motor switched on again within the count keeps swinging
        // without a break.
        s->stopCount = 0;
        s->running = 1;
    } else if (state == 1) {
        int lock = -1;
        CPBBall* ball = s->ball ? nullptr : QuarrendonPlanet_BallAtCrane(s->planet, &lock);
        if (ball) {
            auto* planet = PBUnique_State<QuarrendonPlanetState>(s->planet);
            // The lock has to give up the ball, or the planet's next turn would pull it back. The
            // index is valid here, since it is written whenever a ball is returned.
            if (auto* held = planet ? PBUnique_State<QuarrendonLockState>(planet->locks[lock]) : nullptr)
                held->ball = nullptr;
            s->ball = ball;
            // The offset is that of the pick-up point at crane angle 0, not of the place where the
            // ball lies; CraneHang turns it to the present angle.
            s->offset = s->pickupPos - s->basePos;
            ball->SetStopped(1);
            CraneHang(*s);
        }
        // Switching the magnet on again before the five updates are over cancels the drop.
        s->releaseCount = 0;
    } else if (state == 0 && solenoid <= 2) {
        if (s->ball) s->releaseCount = kReleaseUpdates;
    } else if (state == 0) {
        if (s->running) s->stopCount = kStopUpdates;
    }
    return 1;
}

int CraneReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<QuarrendonCraneState>(toy);
    if (!s) return 1;
    if (ReelToys_ResetKind(kind)) CraneRest(toy, *s);
    CraneQuiet(*s);
    return 1;
}

// ---- Combination lamp ----

int ComboCreate(CPBUnique* toy) {
    const int base = int(toy->params[4]);
    // The clamp leaves room for all eight pictures below 0xFFFF: the highest base, 65527, ends at
    // 65534.
    return LampPicture_Create(
        toy, RomRsid(kComboPackage, uint32_t(std::clamp(base, 0, 0xFFFF - kComboPictures))), kComboPictures);
}

int ComboUpdate(CPBUnique* toy) {
    const float* v = toy->params;
    // Picture 0 shows when none of the lamps is lit. Later lamps win: with the first and third lit
    // the result is 5. Numbers outside 0 to 191 are passed over.
    int state = 0;
    constexpr int kStates[4] = {1, 3, 5, 7};
    for (int i = 0; i < 4; ++i) {
        const int lamp = int(v[i]);
        if (lamp >= 0 && lamp < 192 && CPBTable::IsLampOn(lamp)) state = kStates[i];
    }
    return LampPicture_Show(toy, state);
}

} // namespace quarrendon_toys

QuarrendonPlanetState::~QuarrendonPlanetState() {
    delete lamp;
}

CQuaternion QuarrendonTurnZ(float degrees) {
    // A quaternion holds half the angle: 120 degrees gives z 0.866 and w 0.5.
    const float half = degrees * quarrendon_toys::kRadians * 0.5f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

CPBBall* QuarrendonPlanet_BallAtCrane(CPBUnique* planet, int* lockIndex) {
    using quarrendon_toys::Within;
    const auto* s = PBUnique_State<QuarrendonPlanetState>(planet);
    if (!s) return nullptr;
    int index = -1;
    // Each window starts with the planet's switch window and ends 3 degrees after it, so a planet
    // that has run slightly past its switch still offers the ball. The windows do not overlap, so
    // the order of the tests does not matter.
    if (Within(s->angle, 28, 36)) index = 1;
    if (Within(s->angle, 148, 156)) index = 0;
    if (Within(s->angle, 268, 276)) index = 2;
    const auto* lock = index >= 0 ? PBUnique_State<QuarrendonLockState>(s->locks[index]) : nullptr;
    if (!lock || !lock->ball) return nullptr;
    if (lockIndex) *lockIndex = index;
    return lock->ball;
}

void QuarrendonLock_Follow(CPBUnique* lock, const CQuaternion& r, float angle) {
    auto* s = PBUnique_State<QuarrendonLockState>(lock);
    if (!s) return;
    const CQuaternion now = ToyQuat_Product(s->baseRot, r);
    quarrendon_toys::Orient(s->actor, now, s->basePos);
    PBActor_RefreshVolume(s->actor);
    if (s->ball) {
        float cx, cy, cz, nx, ny, nz;
        // The turn since the capture is the difference of the Euler angles, halved for the
        // quaternion: 30 to 35 about z gives a half angle of 2.5. A jump from 179 to -179 does no
        // harm, as -358 degrees gives the negated quaternion of 2 degrees and so the same matrix.
        QuatToEulerDegrees(&s->captureRot, &cx, &cy, &cz);
        QuatToEulerDegrees(&now, &nx, &ny, &nz);
        const float k = quarrendon_toys::kRadians * 0.5f;
        const float hx = (nx - cx) * k, hy = (ny - cy) * k, hz = (nz - cz) * k;
        const float Cx = std::cos(hx), Sx = std::sin(hx), Cy = std::cos(hy), Sy = std::sin(hy),
                    Cz = std::cos(hz), Sz = std::sin(hz);
        const CQuaternion q = {Sx * Cy * Cz - Cx * Sy * Sz, Cx * Sy * Cz + Sx * Cy * Sz,
                               Cx * Cy * Sz - Sx * Sy * Cz, Cx * Cy * Cz + Sx * Sy * Sz};
        CMatrix4 m;
        Matrix4FromQuat(&m, &q);
        // The offset is multiplied as a row vector, hence the order of the indices. It is the
        // offset from the capture each time, so errors do not add up.
        const CVector3& o = s->offset;
        const CVector3 at = s->basePos + CVector3{o.x * m(0, 0) + o.y * m(1, 0) + o.z * m(2, 0),
                                                  o.x * m(0, 1) + o.y * m(1, 1) + o.z * m(2, 1),
                                                  o.x * m(0, 2) + o.y * m(1, 2) + o.z * m(2, 2)};
        s->ball->SetPosition(at.x, at.y, at.z);
        PBBall_SetAllVelocities(s->ball, {});
    }
    s->angle = angle;
}

int QuarrendonPlanetSet(CPBUnique* toy) {
    using namespace quarrendon_toys;
    return ReelToys_Install(toy, {PlanetCreate, PlanetUpdate, [](CPBUnique*, ContactRecord*) { return 1; },
                                  PlanetSolenoid, PlanetReset});
}

int QuarrendonLockSet(CPBUnique* toy) {
    using namespace quarrendon_toys;
    // The lock's own update does nothing, because PlanetUpdate turns it through
    // QuarrendonLock_Follow.
    return ReelToys_Install(toy, {LockCreate, [](CPBUnique*) { return 1; }, LockTouch, nullptr, LockReset});
}

int QuarrendonCraneSet(CPBUnique* toy) {
    using namespace quarrendon_toys;
    return ReelToys_Install(toy, {CraneCreate, CraneUpdate, [](CPBUnique*, ContactRecord*) { return 1; },
                                  CraneSolenoid, CraneReset});
}

int QuarrendonComboLampSet(CPBUnique* toy) {
    using namespace quarrendon_toys;
    return ReelToys_Install(toy, {ComboCreate, ComboUpdate});
}
