/*
 * Gives five table toys their behaviour through callback sets: a ball diverter, turrets, thruster
 * lights, a wobbling target and a ship model. The Set functions at the end install the callbacks.
 * Create makes a toy's state and reads what it needs from the toy's parameters, links, actor or
 * model; the later callbacks fetch that state and do nothing without it. Contact and solenoid
 * callbacks mostly store a ball, a speed or a flag, and the update callback turns that into motion
 * on its next run. The lights and the ship have no such callbacks and poll the emulated machine's
 * outputs instead.
 */
#include "tables/wpc/PemberlowToys.h"

#include "emu/core/EmuHW.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/common/ToyMotion.h"
#include "tables/wpc/Pemberlow.h"

#include <algorithm>
#include <cmath>

namespace pemberlow_toys {

constexpr RSID kTurretLampOn = 0x0C510093, kTurretLampOff = 0x0C510092;
constexpr RSID kFireSound = 0x0C5A0004, kMotorSound = 0x0C5A0008;
constexpr RSID kShipTextures = 0x0C5100C0;
constexpr int32_t kDiverterHoldMs = 3000;
constexpr float kDiverterThrow = 50.0f;
constexpr int kMotorStopFrames = 3, kSoundStopFrames = 5;
constexpr int kLampBits = 192;
constexpr float kRadians = 0.017453292f;
constexpr int kThrusterFlasherBit = 22; // solenoid 23
constexpr int kShipLampBit = 55;
constexpr int kTargetPulseMs = 100;

// Falls back to the current table while the toy has no table of its own; the result can still be
// null, so callers test it.
CPBTable* TableOf(const CPBUnique* toy) {
    return toy->mTable ? toy->mTable : gCurrentTable;
}

void Report(const CPBUnique* toy, int switchNumber, int closed) {
    if (CPBTable* table = TableOf(toy)) table->SetAnySwitch(switchNumber, closed);
}

// The flag exists only on the Pemberlow table, so the cast makes this a no-op for a null table or
// one of another class.
void SetTurretCamera(const CPBUnique* toy, int enabled) {
    if (auto* table = dynamic_cast<CPBTablePemberlow*>(TableOf(toy))) table->mTurretCameraEnabled = enabled;
}

void StopMotorSound() {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopEffectVoice();
}

// The place of a linked object; false (a log line) when the link names no object.
bool LinkedPosition(const CPBUnique* toy, int link, CVector3* at) {
    // Links count from 0 here, while the log line prints them from 1.
    const CPBTableObject* object = toy->LinkedObject(link);
    if (!object) {
        DebugLog("PMBLTroughDiverter: no object for link %d (\"%s\"); balls for it are left alone\n", link + 1,
                 toy->LinkName(link));
        return false;
    }
    *at = PBActor_Position(object->GetActor());
    return true;
}

// ---- Trough diverter ----

int DiverterCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<PemberlowDiverterState>(toy);
    if (!s) return 0;
    // Both places are read once, at creation, so a linked object that moves later does not move
    // the diverter's target. A missing link only clears its flag; the toy is still created.
    s->hasA = LinkedPosition(toy, 0, &s->posA) ? 1 : 0;
    s->hasB = LinkedPosition(toy, 1, &s->posB) ? 1 : 0;
    return 1;
}

// Moves the ball noted by DiverterContact straight onto the chosen target and sends it on in the
// direction from its old place to that target. With the ball at (0, 0, 0) and the target at (30,
// 40, 0), the length is 50, the direction (0.6, 0.8, 0) and the new velocity (30, 40, 0).
int DiverterUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<PemberlowDiverterState>(toy);
    if (!s) return 1;
    if (CPBBall* ball = s->ball; ball && (s->select == 1 ? s->hasB : s->hasA)) {
        const CVector3 target = s->select == 1 ? s->posB : s->posA;
        const CVector3 at = ball->GetPosition();
        CVector3 d = {target.x - at.x, target.y - at.y, target.z - at.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A ball exactly on the target has length 0; skipping the division leaves the direction
        // zero, so it is placed with no speed.
        if (length != 0.0f) d = {d.x / length, d.y / length, d.z / length};
        ball->SetPosition(target.x, target.y, target.z);
        PBBall_SetAllVelocities(ball, {kDiverterThrow * d.x, kDiverterThrow * d.y, kDiverterThrow * d.z});
    }
    // Cleared even when the target was missing, so one contact is acted on at most once.
    s->ball = nullptr;
    // The hold runs down after the ball was handled, so a ball touched just before the hold ends
    // still goes to the second target.
    if (s->timer > 0) {
        s->timer -= gFrameTimeMs;
        if (s->timer < 1) s->timer = s->select = 0;
    }
    return 1;
}

int DiverterContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<PemberlowDiverterState>(toy);
    // There is room for one ball; a second one touching before the next update replaces the first.
    // A contact without a ball keeps what is stored.
    if (s && contact)
        if (CPBBall* ball = Contact_Ball(*contact)) s->ball = ball;
    return 1;
}

int DiverterSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<PemberlowDiverterState>(toy);
    if (!s) return 1;
    // Switching off does not drop the selection; it only starts the 3000 ms after which
    // DiverterUpdate returns to the first target.
    if (state == 1) s->select = 1;
    else if (state == 0) s->timer = kDiverterHoldMs;
    return 1;
}

int DiverterReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<PemberlowDiverterState>(toy);
    if (s && ReelToys_ResetKind(kind)) {
        s->select = 0;
        s->ball = nullptr;
    }
    return 1;
}

// ---- Turrets ----

// The held ball at its offset from the turret's rest place, turned with the turret.
void CarryBall(PemberlowTurretState* s) {
    if (!s->ball) return;
    const CVector3 off = ToyTurnZ(s->ballOffset, double(s->angleScale * s->angle));
    const CVector3& rest = s->restPosition;
    s->ball->SetPosition(rest.x + off.x, rest.y + off.y, rest.z + off.z);
    // Speeds are zeroed at each placement so that the ball does not carry its own motion while the
    // turret holds it.
    PBBall_SetAllVelocities(s->ball, {});
}

// Brings turret, switches and sound to one known state. Both switches are reported closed whatever
// the flags held, because FollowHome reports changes only and relies on flags and machine
// agreeing. The actor, rest rotation and switch numbers must be filled first, which is why
// TurretCreate calls this last.
void TurretHome(CPBUnique* toy, PemberlowTurretState* s) {
    s->angle = 0.0f;
    s->direction = 1.0f;
    s->moving = s->stopCountdown = 0;
    s->switchAOpen = s->switchBOpen = 0;
    Report(toy, s->switchA, 1);
    Report(toy, s->switchB, 1);
    PBActor_TurnTo(s->actor, s->restRotation);
    s->ball = nullptr;
    s->motorSound = s->motorSoundStop = 0;
    StopMotorSound();
}

int TurretCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<PemberlowTurretState>(toy);
    if (!s) return 0;
    // The order of the ten parameters is fixed by these reads. Switch numbers and the lamp bit
    // arrive as floats and lose any fraction.
    const float* p = toy->params;
    s->maxAngle = p[0];
    s->speed = p[1];
    s->homeAngleA = p[2];
    s->homeAngleB = p[3];
    s->switchA = int32_t(p[4]);
    s->switchB = int32_t(p[5]);
    s->angleScale = p[6];
    s->launchSpeedMin = p[7];
    s->launchSpeedMax = p[8];
    s->lampBit = int32_t(p[9]);
    s->actor = toy->GetActor();
    s->restRotation = PBActor_Rotation(s->actor);
    s->restPosition = PBActor_Position(s->actor);
    s->lamp = ToyLamp_Make(0, toy->mModel, 0, kTurretLampOn, kTurretLampOff);
    TurretHome(toy, s);
    return 1;
}

// The switch reads closed while the angle is at most its home angle.
void FollowHome(CPBUnique* toy, float angle, float home, int32_t& open, int switchNumber) {
    // The stored flag makes this report once per crossing, not on every update. With a home angle
    // of 10, moving from 9 to 11 reports open, and coming back to exactly 10 reports closed.
    if (open && angle <= home) {
        open = 0;
        Report(toy, switchNumber, 1);
    } else if (!open && angle > home) {
        open = 1;
        Report(toy, switchNumber, 0);
    }
}

int TurretUpdate(CPBUnique* toy) {
    using namespace pemberlow_toys;
    auto* s = PBUnique_State<PemberlowTurretState>(toy);
    if (!s) return 1;
    // The motor runs on briefly after its coil drops. From a countdown of 3, the turret still
    // moves in the next two updates and stops in the third. That update also sets the sound
    // countdown to 5 and at once takes it to 4, so the sound ends in the seventh update, unless
    // the coil comes on again.
    if (s->stopCountdown > 0 && --s->stopCountdown <= 0) {
        s->moving = 0;
        if (s->motorSound) s->motorSoundStop = kSoundStopFrames;
    }
    if (s->motorSoundStop > 0 && --s->motorSoundStop <= 0) {
        s->motorSound = s->motorSoundStop = 0;
        StopMotorSound();
    }
    if (s->moving) {
        s->angle += s->speed * s->direction;
        // The turret turns back at both ends. With a top angle of 90 and a speed of 2, going up
        // from 89 gives 91, which is cut to 90 with the direction reversed, so the next step gives
        // 88.
        if (s->angle >= s->maxAngle || s->angle <= 0.0f) {
            s->direction = -s->direction;
            // The inner max keeps the upper bound from falling below 0; std::clamp is undefined
            // when its bounds are crossed.
            s->angle = std::clamp(s->angle, 0.0f, std::max(s->maxAngle, 0.0f));
        }
        FollowHome(toy, s->angle, s->homeAngleA, s->switchAOpen, s->switchA);
        FollowHome(toy, s->angle, s->homeAngleB, s->switchBOpen, s->switchB);
        const CVector3& rest = s->restRotation;
        PBActor_TurnTo(s->actor, {rest.x, rest.y, rest.z + s->angleScale * s->angle});
        // Must follow the angle change, since the ball's place is worked out from the new angle.
        CarryBall(s);
    }
    // The bit comes from a table parameter, so its range is tested before the lamp is asked for;
    // out of range reads as unlit.
    const bool lit = s->lampBit >= 0 && s->lampBit < kLampBits && CPBTable::IsLampOn(s->lampBit);
    if (s->lamp) {
        s->lamp->state = uint8_t(lit ? kPBLampOn : kPBLampOff);
        s->lamp->ApplyState();
    }
    return 1;
}

int TurretContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<PemberlowTurretState>(toy);
    if (!s || !contact) return 1;
    Report(toy, toy->mSwitch, 1);
    CPBBall* ball = Contact_Ball(*contact);
    // A turret holds one ball at a time, so further contacts stop here and the held ball keeps its
    // offset.
    if (s->ball || !ball) return 1;
    SetTurretCamera(toy, 1);
    const CVector3 at = ball->GetPosition();
    // Kept relative to the rest place, because CarryBall turns this offset around that place on
    // each move.
    s->ballOffset = {at.x - s->restPosition.x, at.y - s->restPosition.y, at.z - s->restPosition.z};
    s->ball = ball;
    ball->mState = kPBBallCaptive;
    ball->SilenceRollSound();
    CarryBall(s);
    return 1;
}

// Needs a held ball; TurretSolenoid checks for it. The aim is the turret's current turn about z:
// at 0 degrees the angle becomes 90 and the ball leaves along +x, at 90 degrees it becomes 180 and
// the ball leaves along +y.
void Fire(CPBUnique* toy, PemberlowTurretState* s) {
    const float a = (PBActor_Rotation(s->actor).z + 90.0f) * kRadians;
    // Picks a speed between the two limits: with 40 and 60, a draw of 16383 gives about 50. Limits
    // in the wrong order give 0.
    const float speed = s->launchSpeedMin <= s->launchSpeedMax
                            ? s->launchSpeedMin + float(RandomNext()) * (s->launchSpeedMax - s->launchSpeedMin) / 32767.0f
                            : 0.0f;
    CPBBall* ball = s->ball;
    if (ball->mState != kPBBallInPlay) ball->mState = kPBBallInPlay;
    PBBall_SetAllVelocities(ball, {std::sin(a) * speed, -std::cos(a) * speed, 0.0f});
    Report(toy, toy->mSwitch, 0);
    s->ball = nullptr;
    TableSound_PlayResource(kFireSound, uint32_t(TableSound_EffectsVolume()));
    SetTurretCamera(toy, 0);
}

int TurretSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<PemberlowTurretState>(toy);
    if (!s) return 1;
    // Solenoids 1 and 2 are the firing coils and higher numbers drive the motor. Firing acts on
    // switch-on only, and an empty turret ignores it.
    if (solenoid < 3) {
        if (state == 1 && s->ball) Fire(toy, s);
        return 1;
    }
    if (state == 1) {
        // Cancels a stop still counting down, so a quick off and on does not halt the turret.
        s->stopCountdown = 0;
        s->moving = 1;
        if (!s->motorSound) {
            s->motorSound = 1;
            if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayEffectVoice(kMotorSound, -1, nullptr);
        }
        // A sound still running out from the last swing is kept going rather than cut and
        // restarted.
        s->motorSoundStop = 0;
    } else if (state == 0 && s->moving) {
        // Only a moving turret gets here, so a switch-off at rest starts no countdown.
        s->stopCountdown = kMotorStopFrames;
    }
    return 1;
}

int TurretReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<PemberlowTurretState>(toy);
    if (s && ReelToys_ResetKind(kind)) TurretHome(toy, s);
    return 1;
}

// ---- Thruster lights ----

struct ThrusterLamp {
    RSID on, off;
    bool levels;
};
// The off textures of the last three lamps lie nine apart (0x99, 0xA2, 0xAB at the end), which
// matches kThrusterLevels, so their texture runs do not overlap.
constexpr ThrusterLamp kThrusters[5] = {{0x0C51008F, 0x0C51008E, false},
                                        {0x0C510091, 0x0C510090, false},
                                        {0x0C51009A, 0x0C510099, true},
                                        {0x0C5100A3, 0x0C5100A2, true},
                                        {0x0C5100AC, 0x0C5100AB, true}};
constexpr int kThrusterLevels = 9;
constexpr int kThrusterTopLevel = 11;

int ThrusterCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<PemberlowThrusterState>(toy);
    if (!s) return 0;
    for (int i = 0; i < 5; ++i) {
        const ThrusterLamp& t = kThrusters[i];
        if (!t.levels) {
            s->lamps[size_t(i)] = ToyLamp_Make(i, toy->mModel, i, t.on, t.off);
            continue;
        }
        auto* lamp = new CPBMultiLamp();
        lamp->textureBase = int32_t(t.off);
        lamp->textureCount = kThrusterLevels;
        lamp->Init(i, toy->mModel, i, t.on, t.off, kPBLampMultiLamp);
        s->lamps[size_t(i)] = lamp;
    }
    return 1;
}

void ShowMode(CPBLampBase* lamp, int mode) {
    if (!lamp) return;
    lamp->state = uint8_t(mode);
    lamp->ApplyState();
}

int ThrusterUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<PemberlowThrusterState>(toy);
    if (!s) return 1;
    // The first two lamps are simply on or off: a GI value of 3 or more lights them.
    const int glow = EMUIO.GI[3] > 2 ? 1 : 0;
    for (int i : {0, 1}) ShowMode(s->lamps[size_t(i)], glow);
    for (int i : {0, 1})
        if (s->lamps[size_t(i)]) s->lamps[size_t(i)]->Update();
    const int level = int(EMUIO.GI[0]) - 1;
    for (int i : {2, 3, 4}) {
        // The flasher wins over the GI and shows mode 8. Otherwise the mode is the GI value less
        // one, so 5 shows mode 4, while a GI of 0 gives -1 and leaves the lamp in its last mode.
        if (CPBTable::IsSolenoidOn(kThrusterFlasherBit)) ShowMode(s->lamps[size_t(i)], 8);
        else if (level >= 0 && level <= kThrusterTopLevel) ShowMode(s->lamps[size_t(i)], level);
    }
    for (int i : {2, 3, 4})
        if (s->lamps[size_t(i)]) s->lamps[size_t(i)]->Update();
    return 1;
}

// ---- Wobbling target ----

int TargetCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<PemberlowTargetState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->restRotation = PBActor_Rotation(s->actor);
    s->damping = toy->params[0];
    s->stiffness = toy->params[1];
    s->kickMax = toy->params[2];
    s->speedScale = toy->params[3];
    // Written as a negated test so that a NaN is logged too; TargetContact treats it the same way,
    // as a full kick.
    if (!(s->speedScale > 0.0f))
        DebugLog("PMBLKessarinTarget: speed scale %g is not above 0; every hit kicks fully\n", double(s->speedScale));
    return 1;
}

int TargetUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<PemberlowTargetState>(toy);
    if (!s) return 1;
    // A damped spring, stepped once per update without regard to frame time. With stiffness 0.1,
    // damping 0.9 and a kick of 10 from rest, the speed becomes 9 and the angle 9; the next step
    // gives 7.29 and 16.29. The speed must change before the angle for these values to hold.
    s->angularSpeed = (s->angularSpeed - s->angle * s->stiffness) * s->damping;
    s->angle += s->angularSpeed;
    PBActor_TurnTo(s->actor, {s->restRotation.x + s->angle, s->restRotation.y, s->restRotation.z});
    return 1;
}

int TargetContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<PemberlowTargetState>(toy);
    if (!s || !contact) return 1;
    CPBTable::PulseSwitch(toy->mSwitch, kTargetPulseMs);
    const CPBBall* ball = Contact_Ball(*contact);
    if (!ball) return 1;
    const CVector3 v = ball->GetVelocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A scale of 0 or less: every hit is a full kick.
    const float f = s->speedScale > 0.0f ? std::clamp(speed / s->speedScale, 0.0f, 1.0f) : 1.0f;
    // The kick replaces the present swing instead of adding to it, so repeated hits cannot build
    // up. With a scale of 200 and a kickMax of 8, a ball at speed 50 gives 2.
    s->angularSpeed = s->kickMax * f;
    return 1;
}

// ---- Main ship ----

int ShipCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<PemberlowMainShipState>(toy);
    if (!s) return 0;
    for (uint32_t i = 0; i < 8; ++i) s->textures[i] = kShipTextures + i;
    // No texture index is -1, so the first update sets all three materials.
    s->shown.fill(-1);
    s->model = toy->mModel;
    return 1;
}

void ShowShipTexture(PemberlowMainShipState* s, int material, int texture) {
    if (!s->model || s->shown[size_t(material)] == texture) return;
    // Noted before the load, so a resource that cannot be loaded is not asked for again on every
    // update, only after the material has changed to another texture.
    s->shown[size_t(material)] = texture;
    const RSID rsid = s->textures[size_t(texture)];
    auto* bitmap = static_cast<BitmapHeader*>(LoadResource(rsid));
    if (bitmap)
        MeshHeader_SetMaterialTexture(static_cast<MeshHeader*>(s->model), uint32_t(material), 0, uint32_t(rsid), bitmap);
}

int ShipUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<PemberlowMainShipState>(toy);
    if (!s) return 1;
    const bool lit = CPBTable::IsLampOn(kShipLampBit) != 0;
    // IsSolenoidOn counts from 0, hence the 1 taken off: coil(27) reads index 26.
    auto coil = [](int solenoid) { return CPBTable::IsSolenoidOn(solenoid - 1) != 0; };
    // A flasher wins over the lamp on the first two materials; the third has no lamp and switches
    // between textures 7 and 4.
    ShowShipTexture(s, 0, coil(27) ? 5 : lit ? 1 : 0);
    ShowShipTexture(s, 1, coil(26) ? 6 : lit ? 3 : 2);
    ShowShipTexture(s, 2, coil(28) ? 7 : 4);
    return 1;
}

} // namespace pemberlow_toys

PemberlowTurretState::~PemberlowTurretState() {
    // The state owns the lamp made in TurretCreate; deleting a null one does nothing.
    delete lamp;
}

PemberlowThrusterState::~PemberlowThrusterState() {
    for (CPBLampBase* lamp : lamps) delete lamp;
}

bool PemberlowTurret_HoldsBall(const CPBTableObject* turret) {
    const auto* s = PBUnique_State<PemberlowTurretState>(dynamic_cast<const CPBUnique*>(turret));
    return s && s->ball;
}

int PemberlowTroughDiverterSet(CPBUnique* toy) {
    using namespace pemberlow_toys;
    return ReelToys_Install(toy, {.create = DiverterCreate,
                                  .update = DiverterUpdate,
                                  .contact = DiverterContact,
                                  .solenoid = DiverterSolenoid,
                                  .reset = DiverterReset});
}

int PemberlowTurretSet(CPBUnique* toy) {
    using namespace pemberlow_toys;
    return ReelToys_Install(toy, {.create = TurretCreate,
                                  .update = TurretUpdate,
                                  .contact = TurretContact,
                                  .solenoid = TurretSolenoid,
                                  .reset = TurretReset});
}

int PemberlowThrusterGISet(CPBUnique* toy) {
    using namespace pemberlow_toys;
    return ReelToys_Install(toy, {.create = ThrusterCreate, .update = ThrusterUpdate});
}

int PemberlowKessarinTargetSet(CPBUnique* toy) {
    using namespace pemberlow_toys;
    return ReelToys_Install(toy, {.create = TargetCreate, .update = TargetUpdate, .contact = TargetContact});
}

int PemberlowMainShipSet(CPBUnique* toy) {
    using namespace pemberlow_toys;
    return ReelToys_Install(toy, {.create = ShipCreate, .update = ShipUpdate});
}
