/*
 * Drives the table's moving toys through sets of callbacks, which the functions at the end install
 * on CPBUnique objects. A create callback makes the toy's state and fills it from the definition's
 * parameters; the later callbacks fetch that state and do nothing if it is missing. Coil reports
 * to the pop bumper and the neon light only set a mode, which their updates carry out step by
 * step, while the high wire releases its balls at once. The ring master is driven differently: two
 * hooks decode output bits into gFelmarchRingmaster, where its update reads them and writes its
 * heights back.
 */
#include "tables/wpc/FelmarchToys.h"

#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ResourceArchive.h"
#include "objects/CPBBall.h"
#include "objects/CPBGameCamera.h"
#include "objects/CPBUnique.h"
#include "objects/CPBWire.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "platform/SaveFiles.h"
#include "scene/CActor.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingSphere.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/CMovingActor.h"
#include "scene/CVisibleObject.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/common/ToyMotion.h"

#include <cmath>

// The hooks write the motor, lamp and switch fields, RingmasterUpdate the heights and the angle.
// Being global, it does not go away with the toy's state, so it has a reset of its own.
FelmarchRingmasterShared gFelmarchRingmaster = {0, 0, 0, 45.0f, 0, 0, 0, 0, 0, 0, 0};

namespace felmarch_toys {

constexpr uint32_t kTextures = 0x0C9C; // package of the lamps' textures
constexpr RSID kPopSound = 0x0CA60000;
constexpr RSID kTrappedBallTexture = 0x0C9D0000; // + the definition's variation
constexpr int kLiftSwitch = 16, kLiftSwitchUpdates = 120;
constexpr int kTopSwitch = 42, kMiddleSwitch = 43, kLowSwitch = 44;
constexpr int kCamStartAngle = 45;
constexpr float kCamStep = 1.5f;
constexpr int kSettleUpdates = 4;
constexpr int kPopLamp = 58;
constexpr int kWireSwitches[3] = {66, 67, 68};
constexpr CVector3 kWireZones[3] = {{-458, 903, 277}, {-466, 1050, 283}, {-420, 1203, 292}};
constexpr float kWireZoneSq = 12544.0f;
constexpr int kCamTriggerMode = 13, kCamTriggerMs = 100;
constexpr int kLampHoldUpdates = 10;

CPBTable* TableOf(const CPBUnique* toy) {
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

CPBTableObject* Find(const CPBUnique* toy, const char* name) {
    const CPBTable* table = TableOf(toy);
    CPBTableObject* object = table ? table->FindObject(name) : nullptr;
    if (!object) DebugLog("Felmarch: a toy finds no object \"%s\"\n", name);
    return object;
}

void SetTableSwitch(const CPBUnique* toy, int number, int closed) {
    if (CPBTable* table = TableOf(toy)) table->SetSwitch(number, closed);
}

// Two overloads of one name: the callback field it is assigned to picks the matching one by its
// type.
int ReturnOne(CPBUnique*, ContactRecord*) {
    return 1;
}

int ReturnOne(CPBUnique*, int, int) {
    return 1;
}

// ---- Ring master ----

struct RingmasterState {
    ~RingmasterState() {
        delete lamps[0];
        delete lamps[1];
    }
    // Offsets added to restZ, not absolute heights.
    float low, middle, top;
    float restZ;
    float height;
    // Height of the magnet above the ring master's origin: the length of the arm that leans with
    // the swing.
    float magnetRise;
    CActor* magnetActor;
    CVector3 magnetRest;
    ToySwing swing;
    float maxKick, kickSpeed, magnetRoot;
    int32_t lampsLit, lampCountdown;
    CPBLampBase* lamps[2];
    CPBTableObject* magnet;
    float vibeLeft, vibeRight;
    int32_t vibeMs;
    PBSoundDef hitSound;
};

// With the latch already set, a drive bit that is still high after the reset does not close the
// switch; FelmarchRingMasterDriveHook must see the bit low once first.
void ResetSwitch16() {
    gFelmarchRingmaster.switch16Latch = 1;
    gFelmarchRingmaster.switch16Countdown = 0;
    Emu_SetSwitch(kLiftSwitch, 0);
}

void SetMagnetLevel(RingmasterState* s, float level) {
    if (s->magnet) s->magnet->SetActorFloat(level, 1);
}

// The height the cam gives at its angle: top at 0, middle at 45, low at 180, in straight lines
// between them and back.
float CamHeight(const RingmasterState* s, float angle) {
    // Expects 0 to 360. Angles from 315 count back towards the top: 337.5 becomes 22.5, halfway
    // between top and middle.
    if (angle >= 315.0f || angle <= 45.0f) {
        const float a = angle >= 315.0f ? 45.0f - (angle - 315.0f) : angle;
        return s->top - (s->top - s->middle) / 45.0f * a;
    }
    // The way back mirrors the way down: 247 becomes 113, and (113 - 46) / 134 = 0.5 gives the
    // point midway between middle and low.
    const float b = angle > 180.0f ? 180.0f - (angle - 180.0f) : angle;
    return s->middle - (s->middle - s->low) / 134.0f * (b - 46.0f);
}

int RingmasterCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<RingmasterState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    CActor* actor = toy->GetActor();
    const CVector3 at = PBActor_Position(actor);
    s->low = p[0], s->middle = p[1], s->top = p[2];
    s->restZ = at.z;
    s->swing.rest = PBActor_Orientation(actor);
    s->swing.damping = p[4];
    s->swing.spring = p[5];
    s->maxKick = p[6];
    s->kickSpeed = p[7];
    if (s->kickSpeed <= 0.0f)
        DebugLog("CPBFelmarchRingMasterSetCB: the kick speed must be above 0; hits do not move the ring master\n");
    s->magnetRoot = p[8];
    s->vibeLeft = p[9], s->vibeRight = p[10];
    s->vibeMs = int32_t(p[11]);
    s->hitSound.kind = 1;
    s->hitSound.first = 30;
    s->hitSound.second = 31;
    s->magnet = Find(toy, "RingmasterMagnet");
    s->magnetActor = s->magnet ? s->magnet->GetActor() : nullptr;
    const CVector3 magnetAt = s->magnetActor ? PBActor_Position(s->magnetActor) : at;
    s->magnetRise = magnetAt.z - s->restZ;
    s->magnetRest = {at.x, at.y, magnetAt.z};
    if (s->magnetActor) {
        PBActor_MoveTo(s->magnetActor, s->magnetRest);
        PBActor_RefreshVolume(s->magnetActor);
    }
    s->lamps[0] = ToyLamp_Make(0, toy->mModel, 0, RomRsid(kTextures, 0x95), RomRsid(kTextures, 0x94));
    s->lamps[1] = ToyLamp_Make(1, toy->mModel, 1, RomRsid(kTextures, 0x97), RomRsid(kTextures, 0x96));
    // Only the angle is set here; the height follows from StepCam, either as the motor turns or
    // when the angle snaps to 45.
    gFelmarchRingmaster.camAngle = kCamStartAngle;
    ResetSwitch16();
    SetMagnetLevel(s, 0.0f);
    return 1;
}

void StepCam(RingmasterState* s) {
    FelmarchRingmasterShared& g = gFelmarchRingmaster;
    if (!g.motorOn) {
        // Four updates with the motor off pass before the snap, so a short gap in the motor signal
        // does not move the cam.
        if (g.settle < kSettleUpdates) {
            ++g.settle;
            return;
        }
        const float a = g.camAngle;
        // Snapping puts the angle exactly on a switch position: at 43.5 the middle switch, which
        // needs 45 to 49, would stay open, while the snapped 45 closes it. An angle outside the
        // three windows stays as it is.
        if (a <= 3.5f || a >= 356.5f) {
            s->height = s->top;
            g.camAngle = 0.0f;
        } else if (a >= 41.5f && a <= 48.5f) {
            s->height = s->middle;
            g.camAngle = 45.0f;
        } else if (a >= 176.5f && a <= 183.5f) {
            s->height = s->low;
            g.camAngle = 180.0f;
        }
        return;
    }
    ToyCam cam = {g.camAngle};
    cam.Turn(kCamStep, g.motorUp != 0);
    g.camAngle = cam.angle;
    s->height = CamHeight(s, g.camAngle);
    g.settle = 0;
    PBVibrate(s->vibeMs, s->vibeLeft, s->vibeRight);
}

int RingmasterUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<RingmasterState>(toy);
    if (!s) return 1;
    FelmarchRingmasterShared& g = gFelmarchRingmaster;
    g.top = s->top, g.low = s->low, g.middle = s->middle;
    if (g.lampFlag) {
        // Keeps the lamps lit across short gaps in the flag, so a pulsed output looks steady; they
        // go out on the tenth update in a row without it.
        s->lampCountdown = kLampHoldUpdates;
        if (!s->lampsLit) {
            s->lampsLit = 1;
            for (CPBLampBase* lamp : s->lamps) ToyLamp_Show(lamp, 1);
        }
    } else {
        if (s->lampCountdown > 0) --s->lampCountdown;
        if (s->lampCountdown == 0 && s->lampsLit) {
            for (CPBLampBase* lamp : s->lamps) ToyLamp_Show(lamp, 0);
            s->lampsLit = 0;
        }
    }
    StepCam(s);
    // Table shakes only swing it while it stands above its lowest position.
    if (s->height > s->low) {
        s->swing.velocity.x += gTableShake[0] * 0.00004f;
        s->swing.velocity.y += gTableShake[1] * 0.00004f;
    }
    s->swing.Spring();
    const CQuaternion q = s->swing.Orientation();
    CActor* actor = toy->GetActor();
    if (CSimObject* sim = actor ? actor->GetTransform() : nullptr) sim->SetOrientation(q);

    // Each window opens upward from its snap angle, so a cam at rest on 0, 45 or 180 closes
    // exactly one of the three switches.
    const float a = g.camAngle;
    SetTableSwitch(toy, kTopSwitch, a <= 4.0f ? 1 : 0);
    // Nothing changes the magnet between the top and low windows, so what is set at the top holds
    // on the way down until the low position clears it.
    if (a <= 4.0f) SetMagnetLevel(s, s->magnetRoot * s->magnetRoot);
    SetTableSwitch(toy, kMiddleSwitch, a >= 45.0f && a <= 49.0f ? 1 : 0);
    SetTableSwitch(toy, kLowSwitch, a >= 180.0f && a <= 184.0f ? 1 : 0);
    if (a >= 180.0f && a <= 184.0f) SetMagnetLevel(s, 0.0f);

    const CVector3 at = PBActor_Position(actor);
    PBActor_MoveTo(actor, {at.x, at.y, s->restZ + s->height});
    PBActor_RefreshVolume(actor);
    g.height = s->height;
    if (s->magnetActor) {
        // Turning the upright arm by the swing gives the sideways shift; only its x and y are
        // used, the height coming from the cam.
        const CVector3 lean = ToyQuat_Rotate(q, {0.0f, 0.0f, s->magnetRise});
        PBActor_MoveTo(s->magnetActor,
                       {s->magnetRest.x + lean.x, s->magnetRest.y + lean.y, s->magnetRest.z + s->height});
        PBActor_RefreshVolume(s->magnetActor);
    }
    // A drive bit that has gone low clears the latch, so a left-over countdown does nothing here.
    if (g.switch16Latch && g.switch16Countdown > 0 && --g.switch16Countdown == 0) Emu_SetSwitch(kLiftSwitch, 0);
    return 1;
}

int RingmasterContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<RingmasterState>(toy);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!s || !ball || s->height <= s->low || s->kickSpeed <= 0.0f) return 1;
    const CVector3 v = ball->mVelocity;
    const float speed = v.Length();
    if (speed == 0.0f) return 1;
    const CVector3 u = v * (1.0f / speed);
    float k = speed / s->kickSpeed;
    if (k > 1.0f) k = 1.0f;
    CVector3& w = s->swing.velocity;
    // The swing turns about the level axis at right angles to the ball's path: a ball along +x
    // adds to y only, one along +y takes from x only.
    w.x -= s->maxKick * u.y * k;
    w.y += s->maxKick * u.x * k;
    if (std::fabs(w.x) > s->maxKick || std::fabs(w.y) > s->maxKick) s->swing.ScaleVelocity(s->maxKick);
    if (Contact_Normal(*contact).z < 0.8f) TableSound_PlayImpact(&s->hitSound, speed);
    return 1;
}

int RingmasterReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<RingmasterState>(toy);
    if (!s) return 1;
    const int acts = ReelToys_ResetKind(kind);
    if (acts) {
        FelmarchRingmasterShared& g = gFelmarchRingmaster;
        g.motorOn = g.motorUp = g.lampFlag = 0;
        // With the motor off and the angle at 45, StepCam brings the height to the middle by
        // snapping.
        g.camAngle = kCamStartAngle;
    }
    s->lampsLit = 1; // the next update puts the lamps out unless they are driven
    if (acts == 2) ResetSwitch16();
    return 1;
}

// ---- Pop bumper ----

struct PopBumperState {
    ~PopBumperState() { delete lamp; }
    CPBTableObject* metal;
    int32_t mode; // 0 down, 1 rising, 2 up, 3 sinking
    float height, maxHeight, speed;
    CVector3 base, metalBase;
    CPBLampBase* lamp;
};

// Both parts are placed from their own sunk base plus one shared height, so they cannot drift
// apart.
void PlacePop(CPBUnique* toy, PopBumperState* s) {
    CActor* actor = toy->GetActor();
    PBActor_MoveTo(actor, s->base + CVector3{0, 0, s->height});
    PBActor_RefreshVolume(actor);
    if (!s->metal) return;
    const CVector3 at = s->metalBase + CVector3{0, 0, s->height};
    s->metal->PlaceAt(at.x, at.y, at.z);
    PBActor_RefreshVolume(s->metal->GetActor());
}

int PopCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<PopBumperState>(toy);
    if (!s) return 0;
    s->maxHeight = toy->params[0];
    s->speed = toy->params[1];
    s->metal = Find(toy, "BoomBumper_MetalB");
    // The definition places the parts raised; subtracting maxHeight gives the sunk base, where the
    // toy starts.
    s->base = PBActor_Position(toy->GetActor()) - CVector3{0, 0, s->maxHeight};
    s->metalBase = s->metal ? PBActor_Position(s->metal->GetActor()) - CVector3{0, 0, s->maxHeight} : CVector3{};
    s->lamp = ToyLamp_Make(0, toy->mModel, 0, RomRsid(kTextures, 0x8D), RomRsid(kTextures, 0x8C));
    PlacePop(toy, s);
    toy->mSwitchState = 0;
    return 1;
}

int PopSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<PopBumperState>(toy);
    if (!s || state != 1) return 1;
    // Also taken in mode 3, when the bumper turns round at its present height; solenoid 8 does the
    // same to a rise.
    if (solenoid == 7 && s->mode != 2) {
        // Set at the start of the rise and cleared in PopUpdate only when fully down, so it covers
        // the whole time above the base.
        toy->mSwitchState = 1;
        s->mode = 1;
        TableSound_PlayResource(kPopSound, uint32_t(TableSound_EffectsVolume()));
    } else if (solenoid == 8 && s->mode != 0) {
        s->mode = 3;
    }
    return 1;
}

int PopUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<PopBumperState>(toy);
    if (!s) return 1;
    ToyLamp_Show(s->lamp, CPBTable::IsLampOn(kPopLamp) ? 1 : 0);
    if (s->mode == 1) {
        s->height += s->speed;
        // Reaching the limit exactly does not end the rise: with a limit of 10 and a speed of 5
        // the heights are 5, 10 and 10 again, and mode 2 comes with the third update.
        if (s->height > s->maxHeight) s->height = s->maxHeight, s->mode = 2;
        PlacePop(toy, s);
    } else if (s->mode == 3) {
        s->height -= s->speed;
        if (s->height < 0.0f) s->height = 0.0f, s->mode = 0, toy->mSwitchState = 0;
        PlacePop(toy, s);
    }
    return 1;
}

// ---- Trapped ball ----

struct TrappedBallState {
    float ballRadius, ringRadius, limitSq, limit;
    CVector3 rest;
    float dispX, dispY, velX, velY;
    float drift, bounce, bounceRepeat, degPerUnit, nudgeGain, hitGain, hitLoss;
};

// Updates since the last touch of the rim; one counter for the file, not one for each toy.
int32_t gRimContactAge = 0;

int TrappedCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<TrappedBallState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->ballRadius = p[0];
    s->ringRadius = p[1];
    // The farthest the ball's centre may go from rest: a ball of radius 3 in a ring of radius 5
    // gives 25 - 9 = 16, a limit of 4.
    s->limitSq = p[1] * p[1] - p[0] * p[0];
    if (s->limitSq < 0.0f || p[0] <= 0.0f) {
        DebugLog("CPBFelmarchTrappedBallSetCB: the ball radius must be above 0 and the ring no smaller; the ball stays put\n");
        s->limitSq = 0.0f;
    }
    s->limit = std::sqrt(s->limitSq);
    // Degrees rolled per unit travelled, one full turn per circumference; a radius of 25 gives
    // about 2.29.
    s->degPerUnit = p[0] > 0.0f ? 360.0f / (2.0f * 3.14159265f * p[0]) : 0.0f;
    s->rest = PBActor_Position(toy->GetActor());
    s->drift = p[2], s->bounce = p[3], s->bounceRepeat = p[4];
    s->nudgeGain = p[5], s->hitGain = p[6], s->hitLoss = p[7];
    CPBTable* table = TableOf(toy);
    CVisibleModelObject* visible = toy->GetActor() ? toy->GetActor()->GetVisible() : nullptr;
    if (GameSettings.postProcessing && visible && table && table->mVariation >= 0)
        visible->SetTexture(kTrappedBallTexture + RSID(table->mVariation));
    return 1;
}

CQuaternion AxisTurn(float degrees, int axis) {
    const float h = degrees * 0.017453292f * 0.5f, sn = std::sin(h);
    return {axis == 0 ? sn : 0.0f, axis == 1 ? sn : 0.0f, 0.0f, std::cos(h)};
}

int TrappedUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<TrappedBallState>(toy);
    CActor* actor = toy->GetActor();
    CSimObject* sim = actor ? actor->GetTransform() : nullptr;
    if (!s || !sim) return 1;
    ++gRimContactAge;
    // Shake component 1 acts on x and component 0 on y; drift adds to the y speed every update, a
    // constant pull to one side.
    s->velX -= s->nudgeGain * gTableShake[1];
    s->velY += s->drift - s->nudgeGain * gTableShake[0];
    s->dispX += s->velX;
    s->dispY += s->velY;
    const float dSq = s->dispX * s->dispX + s->dispY * s->dispY;
    // limitSq is at least 0, so d is above 0 inside this branch and can divide.
    if (dSq > s->limitSq) {
        const float d = std::sqrt(dSq);
        const float nx = s->dispX / d, ny = s->dispY / d;
        s->dispX = s->limit * nx, s->dispY = s->limit * ny;
        // A touch within two updates of the last one uses bounceRepeat, so a ball lying against
        // the rim can rebound differently from one that hits it afresh.
        const float e = gRimContactAge <= 2 ? s->bounceRepeat : s->bounce;
        const float vn = s->velX * nx + s->velY * ny;
        // Mirrors the velocity at the rim and scales all of it: 10 straight outward with a factor
        // of 0.5 becomes 5 inward.
        s->velX = e * (s->velX - 2.0f * vn * nx);
        s->velY = e * (s->velY - 2.0f * vn * ny);
        gRimContactAge = 0;
    }
    const CVector3 old = sim->GetPosition();
    const CVector3 now = s->rest + CVector3{s->dispX, s->dispY, 0.0f};
    sim->SetPosition(now);
    // Old minus new, taken after the rim has limited the move, so the ball rolls only as far as it
    // really went. A move along +x gives a negative d.x and so a positive turn about y.
    const CVector3 d = old - now;
    const CQuaternion q = *sim->GetOrientation();
    const CQuaternion r1 = AxisTurn(s->degPerUnit * d.y, 0), r2 = AxisTurn(-s->degPerUnit * d.x, 1);
    sim->SetOrientation(ToyQuat_Product(r2, ToyQuat_Product(r1, q)));
    PBActor_RefreshVolume(actor);
    return 1;
}

int TrappedContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<TrappedBallState>(toy);
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!s || !ball) return 1;
    const CVector3 d = PBActor_Position(toy->GetActor()) - ball->GetPosition();
    const float length = d.Length();
    if (length == 0.0f) return 1;
    const CVector3 n = d * (1.0f / length);
    const float speed = ball->mVelocity.Length();
    // The trapped ball takes only the level part of the push; the playing ball is slowed along the
    // same line. Speed 10, hitGain 0.5 and hitLoss 0.2 give a push of 5 and a loss of 1.
    s->velX += speed * s->hitGain * n.x;
    s->velY += speed * s->hitGain * n.y;
    PBBall_SetAllVelocities(ball, ball->mVelocity - n * (speed * s->hitGain * s->hitLoss));
    return 1;
}

// ---- Neon light ----

struct NeonState {
    ~NeonState() {
        for (CPBLampBase* lamp : lamps) delete lamp;
    }
    uint8_t mode; // 0xFF until the first coil report
    float level, rate;
    CPBLampBase* lamps[3];
};

int NeonCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<NeonState>(toy);
    if (!s) return 0;
    s->mode = 0xFF;
    s->rate = toy->params[0];
    if (GameSettings.postProcessing) return 1;
    s->lamps[0] = ToyLamp_Make(0, toy->mModel, 0, RomRsid(kTextures, 0x9A), RomRsid(kTextures, 0x99));
    if (CPBTableObject* ramp = Find(toy, "VisibleRampB")) {
        s->lamps[1] = ToyLamp_Make(1, ramp->mModel, 0, RomRsid(kTextures, 0x9C), RomRsid(kTextures, 0x9B));
        s->lamps[2] = ToyLamp_Make(2, ramp->mModel, 1, RomRsid(kTextures, 0x9E), RomRsid(kTextures, 0x9D));
    }
    return 1;
}

int NeonSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<NeonState>(toy);
    if (s && (state == 0 || state == 1)) s->mode = uint8_t(state);
    return 1;
}

int NeonUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<NeonState>(toy);
    if (!s) return 1;
    // Leaves early unless the level changes, so lamps and glow are only set during a fade. A rate
    // of 0.3 gives 0.3, 0.6, 0.9 and 1; the lamps come on at 0.6.
    if (s->mode == 0 && s->level > 0.0f)
        s->level = s->level - s->rate < 0.0f ? 0.0f : s->level - s->rate;
    else if (s->mode == 1 && s->level < 1.0f)
        s->level = s->level + s->rate > 1.0f ? 1.0f : s->level + s->rate;
    else
        return 1;
    if (!GameSettings.postProcessing) {
        for (CPBLampBase* lamp : s->lamps) ToyLamp_Show(lamp, s->level > 0.5f ? 1 : 0);
        return 1;
    }
    toy->SetActorFloat(s->level, 1);
    if (CPBTable* table = TableOf(toy)) table->SetObjectGroupParam(0, s->level);
    return 1;
}

int NeonReset(CPBUnique* toy, int) {
    // Starts a fade-out from the present level rather than cutting the light.
    if (auto* s = PBUnique_State<NeonState>(toy)) s->mode = 0;
    return 1;
}

// ---- Camera trigger ----

struct CamTriggerState {
    int32_t savedCamera;
    int32_t countdown; // ms
};

int CamTriggerCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<CamTriggerState>(toy);
    if (!s) return 0;
    s->savedCamera = -1;
    return 1;
}

int CamTriggerContact(CPBUnique* toy, ContactRecord*) {
    auto* s = PBUnique_State<CamTriggerState>(toy);
    CPBTable* table = TableOf(toy);
    // While camera 13 is on, a further contact neither renews the countdown nor saves 13 as the
    // camera to return to.
    if (!s || !table || table->mCameraMode == kCamTriggerMode) return 1;
    s->countdown = kCamTriggerMs;
    s->savedCamera = table->mCameraMode;
    table->SelectDefaultCamera(kCamTriggerMode, 0);
    return 1;
}

int CamTriggerUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<CamTriggerState>(toy);
    if (!s || s->countdown <= 0) return 1;
    s->countdown -= gFrameTimeMs;
    // At 16 ms a frame the 100 ms end with the seventh update (100 - 112 = -12).
    if (s->countdown >= 1) return 1;
    s->countdown = 0;
    CPBTable* table = TableOf(toy);
    if (s->savedCamera != -1 && table) table->SetCameraMode(s->savedCamera);
    s->savedCamera = -1;
    return 1;
}

// ---- High wire ----

int WireCreate(CPBUnique* toy) {
    // The state always starts empty (whatever the coin-door screen shows).
    auto* s = PBUnique_MakeState<FelmarchHighWireState>(toy);
    if (!s) return 0;
    // Compared with a squared speed: a value of 400 catches balls slower than 20.
    s->catchSpeedSq = toy->params[0];
    return 1;
}

int WireUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<FelmarchHighWireState>(toy);
    CPBTable* table = TableOf(toy);
    if (!s || !table) return 1;
    // The switches follow ball positions, not the held list, so a ball just rolling through closes
    // them too.
    bool hit[3] = {};
    for (int i = 0; i < table->mBallCount && i < 4; ++i) {
        const CPBBallBase* ball = table->mBalls[i];
        if (!ball) continue;
        for (int z = 0; z < 3; ++z)
            if (RomTable_InSpheres(ball->GetPosition(), &kWireZones[z], 1, kWireZoneSq)) {
                hit[z] = true;
                // The zones have a radius of 112 but lie only about 150 apart, so they overlap; a
                // ball in two of them counts for the first one only.
                break;
            }
    }
    for (int z = 0; z < 3; ++z) table->SetSwitch(kWireSwitches[z], hit[z] ? 1 : 0);
    s->contacts = 0;
    return 1;
}

bool Holds(const FelmarchHighWireState* s, const CPBBall* ball) {
    for (int i = 0; i < s->heldCount; ++i)
        if (s->held[i] == ball) return true;
    return false;
}

int WireContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<FelmarchHighWireState>(toy);
    if (!s) return 1;
    ++s->contacts;
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    // After a release nothing is caught until the coil reports 0; otherwise the balls just let go
    // could stick again at once.
    if (s->releasing || !ball) return 1;
    // A ball it holds touches it again every update: it is not counted twice.
    if (s->heldCount >= kFelmarchWireBalls || Holds(s, ball)) return 1;
    if (ball->mVelocity.LengthSquared() >= s->catchSpeedSq) return 1;
    s->held[s->heldCount++] = ball;
    // WireSolenoid undoes the stop and the restitution on release; whatever else is changed here
    // needs its counterpart there.
    ball->SetStopped(1);
    ball->mFixedPartnerRestitution = 0.0f;
    PBBall_SetAllVelocities(ball, {0.0f, 0.0f, 0.0f});
    return 1;
}

int WireSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<FelmarchHighWireState>(toy);
    if (!s) return 1;
    if (state == 0) s->releasing = 0;
    if (state != 1) return 1;
    for (int i = 0; i < s->heldCount; ++i) {
        CPBBall* ball = s->held[i];
        if (!ball) continue;
        ball->SetStopped(0);
        ball->mFixedPartnerRestitution = 0.5f;
        s->held[i] = nullptr;
    }
    s->heldCount = 0;
    s->releasing = 1;
    return 1;
}

int WireReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<FelmarchHighWireState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    // Clearing the state would lose the catch speed, which is read from the parameters only in
    // WireCreate.
    const float catchSpeedSq = s->catchSpeedSq;
    *s = {};
    s->catchSpeedSq = catchSpeedSq;
    return 1;
}

} // namespace felmarch_toys

void FelmarchRingmaster_ResetShared() {
    gFelmarchRingmaster = {};
    // The latch stays 0 here, unlike in ResetSwitch16, so a high bit 7 closes the switch at the
    // next drive value.
    gFelmarchRingmaster.camAngle = felmarch_toys::kCamStartAngle;
}

void FelmarchRingMasterMotorHook(int value) {
    gFelmarchRingmaster.motorOn = uint32_t((value >> 5) & 1);
}

void FelmarchRingMasterDriveHook(int value) {
    FelmarchRingmasterShared& g = gFelmarchRingmaster;
    // Bit 2 drives the lamps, bit 6 the cam's direction and bit 7 switch 16: a value of 0xC4 sets
    // all three.
    g.lampFlag = uint32_t((value >> 2) & 1);
    g.motorUp = uint32_t((value >> 6) & 1);
    if (value & 0x80) {
        // The switch closes only when the bit goes high; while the bit stays high,
        // RingmasterUpdate opens it again after 120 updates.
        if (g.switch16Latch) return;
        g.switch16Latch = 1;
        Emu_SetSwitch(felmarch_toys::kLiftSwitch, 1);
        g.switch16Countdown = felmarch_toys::kLiftSwitchUpdates;
    } else {
        g.switch16Latch = 0;
        Emu_SetSwitch(felmarch_toys::kLiftSwitch, 0);
    }
}

int FelmarchHighWire_HeldCount(const CPBTableObject* object) {
    const auto* s = PBUnique_State<FelmarchHighWireState>(dynamic_cast<const CPBUnique*>(object));
    return s ? s->heldCount : 0;
}

int FelmarchRingMasterSet(CPBUnique* toy) {
    using namespace felmarch_toys;
    return ReelToys_Install(toy, {.create = RingmasterCreate,
                                  .update = RingmasterUpdate,
                                  .contact = RingmasterContact,
                                  .solenoid = ReturnOne,
                                  .reset = RingmasterReset});
}

int FelmarchPopBumperSet(CPBUnique* toy) {
    using namespace felmarch_toys;
    return ReelToys_Install(toy, {.create = PopCreate, .update = PopUpdate, .contact = ReturnOne, .solenoid = PopSolenoid});
}

int FelmarchTrappedBallSet(CPBUnique* toy) {
    using namespace felmarch_toys;
    const int installed = ReelToys_Install(
        toy, {.create = TrappedCreate, .update = TrappedUpdate, .contact = TrappedContact, .solenoid = ReturnOne});
    return installed;
}

int FelmarchNeonLightSet(CPBUnique* toy) {
    using namespace felmarch_toys;
    return ReelToys_Install(toy, {.create = NeonCreate,
                                  .update = NeonUpdate,
                                  .contact = ReturnOne,
                                  .solenoid = NeonSolenoid,
                                  .reset = NeonReset});
}

int FelmarchRingmasterCamTriggerSet(CPBUnique* toy) {
    using namespace felmarch_toys;
    return ReelToys_Install(toy, {.create = CamTriggerCreate, .update = CamTriggerUpdate, .contact = CamTriggerContact});
}

int FelmarchHighWireSet(CPBUnique* toy) {
    using namespace felmarch_toys;
    return ReelToys_Install(toy, {.create = WireCreate,
                                  .update = WireUpdate,
                                  .contact = WireContact,
                                  .solenoid = WireSolenoid,
                                  .reset = WireReset});
}
