// Heatherwick's toys: the conveyor that catches a ball, waits for a bucket, carries the ball up
// and throws it out, and the slalom that two coils swing about its pivot with its parts, its nine
// lamps and nine of the table's lights.

#include "tables/gottlieb/Heatherwick.h"

#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "scene/CActor.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/GottliebTable.h"
#include "tables/common/ReelToys.h"
#include "tables/common/ToyMotion.h"

#include <algorithm>
#include <cmath>

namespace heatherwick {

constexpr RSID kMotorSound = 0x156F0002;
constexpr RSID kCoilSoundA = 0x156F0003;
constexpr RSID kCoilSoundB = 0x156F0004;
constexpr int kCoilA = 7;
// A carried ball leaves from this fixed place, not from pointB, so changing the linked end point
// alone does not move the throw.
constexpr CVector3 kThrowPlace = {-916, 2270, 773};
// The windows start at phases 0, 0.111, 0.222 and so on up to 0.888, and each is 0.005 wide. A
// phaseStep above 0.005 can step right over a window and leave a ball waiting longer.
constexpr int kBuckets = 9;
constexpr float kBucketPitch = 0.111f;
constexpr float kBucketWidth = 0.005f;
// Entry i is the machine lamp that slalom lamp i follows. Lamps 6 to 8 have no entry and follow
// kFlipperRelaySolenoid, so this must not be read past index 5.
constexpr int kLampInputs[6] = {34, 35, 36, 58, 59, 60};
constexpr int kFlipperRelaySolenoid = 30;

CSoundManager* Sounds() {
    return TableSound_GetManager();
}

void StopMotorSound() {
    if (CSoundManager* sounds = Sounds()) sounds->StopEffectVoice();
}

// ---- The conveyor ----

void PlaceBall(CPBBall* ball, const CVector3& at) {
    ball->SetPosition(at.x, at.y, at.z);
}

// Linked objects 0 and 1 are the belts, 2 and 3 the start and end of the carry. The path is worked
// out once here, so moving those objects later does not change it.
int ConveyorCreate(CPBUnique* toy) {
    ConveyorState* s = PBUnique_MakeState<ConveyorState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    CPBTableObject* links[4];
    for (int i = 0; i < 4; ++i) links[i] = toy->LinkedObject(i);
    s->beltA = links[0] ? links[0]->GetActor() : nullptr;
    s->beltB = links[1] ? links[1]->GetActor() : nullptr;
    if (links[2]) links[2]->GetPosition(&s->pointA);
    if (links[3]) links[3]->GetPosition(&s->pointB);
    s->path = s->pointB - s->pointA;
    s->phaseStep = toy->params[0];
    s->carryStep = toy->params[1];
    s->exitVelocity = {0, toy->params[2], 0};
    StopMotorSound();
    return 1;
}

// Only notes the motor's state; the belts, the ball and the sound follow at the next
// ConveyorUpdate.
int ConveyorSolenoid(CPBUnique* toy, int state, int) {
    if (ConveyorState* s = PBUnique_State<ConveyorState>(toy)) s->motorOn = state != 0 ? 1 : 0;
    return 0;
}

// A ball touching the belt is caught and waits at the first point. While it holds a ball the
// conveyor takes no other.
int ConveyorContact(CPBUnique* toy, ContactRecord* contact) {
    ConveyorState* s = PBUnique_State<ConveyorState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !ball || s->ball) return 1;
    s->ball = ball;
    ball->SetStopped(1);
    PlaceBall(ball, s->pointA);
    PBBall_SetAllVelocities(ball, {0, 0, 0});
    s->progress = 0.0f;
    // Clearing this makes the next update with the motor running start the motor sound again.
    s->soundOn = 0;
    return 1;
}

// Phase 0.224 lies in the window from 0.222 to 0.227 and lets a ball be picked up; phase 0.23 lies
// between two buckets and does not.
bool InBucketWindow(float phase) {
    for (int k = 0; k < kBuckets; ++k) {
        const float start = float(k) * kBucketPitch;
        if (phase >= start && phase < start + kBucketWidth) return true;
    }
    return false;
}

void ScrollBelt(CActor* belt, float offset) {
    if (!belt) return;
    belt->mUVOffsetU = offset;
    belt->mUVOffsetV = 0.0f;
}

// With the motor off the phase and the progress stand still, so a ball stopped halfway hangs there
// and goes on from the same point when the motor returns.
int ConveyorUpdate(CPBUnique* toy) {
    ConveyorState* s = PBUnique_State<ConveyorState>(toy);
    if (!s) return 1;
    if (!s->motorOn) {
        if (s->soundOn) StopMotorSound();
        s->soundOn = 0;
        return 1;
    }
    s->phase += s->phaseStep;
    ScrollBelt(s->beltB, s->phase);
    ScrollBelt(s->beltA, -s->phase);
    // A waiting ball is only marked as carried here; its first step along the path comes at the
    // next update.
    if (s->ball && !s->carrying) {
        if (InBucketWindow(s->phase)) {
            s->progress = 0.0f;
            s->carrying = 1;
        }
    } else if (s->ball) {
        // With a carryStep of 0.25 the ball is put at a quarter, half, three quarters and the end
        // of the path, and that fourth step also throws it. Clearing the ball pointer then lets
        // ConveyorContact catch the next one.
        s->progress += s->carryStep;
        PlaceBall(s->ball, s->pointA + s->path * s->progress);
        if (s->progress >= 1.0f) {
            s->ball->SetStopped(0);
            PBBall_SetAllVelocities(s->ball, s->exitVelocity);
            PlaceBall(s->ball, kThrowPlace);
            s->ball = nullptr;
            s->carrying = 0;
        }
    }
    // The wrap keeps the part above 1, so the belt does not lose distance at each turn.
    if (s->phase >= 1.0f) s->phase -= 1.0f;
    if (!s->soundOn)
        if (CSoundManager* sounds = Sounds()) sounds->PlayEffectVoice(kMotorSound, -1, nullptr);
    s->soundOn = 1;
    return 1;
}

// A reset lets a caught or carried ball go back into play where it is.
int ConveyorReset(CPBUnique* toy, int kind) {
    ConveyorState* s = PBUnique_State<ConveyorState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    // The state is checked first so that a ball which is no longer captive is left alone.
    if (s->ball && s->ball->mState == kPBBallCaptive) s->ball->SetStopped(0);
    s->ball = nullptr;
    s->carrying = 0;
    StopMotorSound();
    s->soundOn = 0;
    s->motorOn = 0;
    return 1;
}

// ---- The slalom ----

SlalomState::~SlalomState() {
    for (CPBLampBase* lamp : lamps) delete lamp;
}

// The index is checked against both the table's record count and the array's size. Null means
// there is no such light; callers skip it or stop there.
PBLightRecord* TableLight(int i) {
    CPBTable* table = gCurrentTable;
    if (!table || i < 0 || i >= table->mLighting.recordCount || i >= kPBLightRecords) return nullptr;
    return &table->mLighting.records[i];
}

// Builds the pose from the saved rotations and offsets instead of turning the current pose
// further, so rounding errors do not add up over many swings. A part both moves round the pivot
// and turns by the same angle, while a light only moves.
void SlalomApply(SlalomState* s) {
    PBActor_TurnTo(s->actor, {s->baseRotation.x, s->baseRotation.y, s->baseRotation.z + s->angle});
    PBActor_RefreshVolume(s->actor);
    for (int i = 0; i < kSlalomParts; ++i) {
        if (!s->parts[i]) continue;
        const CVector3& r = s->partRotations[i];
        PBActor_TurnTo(s->partActors[i], {r.x, r.y, r.z + s->angle});
        const CVector3 at = s->pivot + ToyTurnZ(s->partOffsets[i], s->angle);
        s->parts[i]->SetPosition(at.x, at.y, at.z);
    }
    for (int i = 0; i < s->lightCount; ++i)
        if (PBLightRecord* light = TableLight(i)) light->position = s->pivot + ToyTurnZ(s->lightOffsets[i], s->angle);
}

// Textures come in pairs, off then on, in three runs of three lamps. Lamp 4 gives 0x15660074 + 2 *
// 1 = 0x15660076 for off and 0x15660077 for on.
RSID LampTexture(int i, bool on) {
    const RSID off = i < 3 ? 0x15660044 + 2 * i : i < 6 ? 0x15660074 + 2 * (i - 3) : 0x15670000 + 2 * (i - 6);
    return on ? off + 1 : off;
}

int SlalomCreate(CPBUnique* toy) {
    SlalomState* s = PBUnique_MakeState<SlalomState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->baseRotation = PBActor_Rotation(s->actor);
    s->pivot = PBActor_Position(s->actor);
    // Rest is one unit of z rotation below the rotation the actor was placed with. Later angles
    // are added to this base, so angle 0 means this pose.
    s->baseRotation.z -= 1.0f;
    PBActor_TurnTo(s->actor, s->baseRotation);
    s->driveStep = toy->params[0];
    s->returnStep = toy->params[1];
    s->minAngle = toy->params[2];
    s->maxAngle = toy->params[3];
    // Places are kept relative to the pivot, as SlalomApply needs them. A missing link leaves a
    // null part, which it passes over.
    for (int i = 0; i < kSlalomParts; ++i) {
        s->parts[i] = toy->LinkedObject(i);
        if (!s->parts[i]) continue;
        s->partActors[i] = s->parts[i]->GetActor();
        CVector3 at = {};
        s->parts[i]->GetPosition(&at);
        s->partOffsets[i] = at - s->pivot;
        s->partRotations[i] = PBActor_Rotation(s->partActors[i]);
    }
    for (int i = 0; i < kSlalomLamps; ++i) {
        auto* lamp = new CPBLamp();
        lamp->Init(i, toy->mModel, i, LampTexture(i, true), LampTexture(i, false), 0);
        s->lamps[i] = lamp;
    }
    // Stopping at the first missing record keeps lightCount an unbroken run from light 0.
    for (int i = 0; i < kSlalomLights; ++i) {
        const PBLightRecord* light = TableLight(i);
        if (!light) break;
        s->lightOffsets[i] = light->position - s->pivot;
        s->lightCount = i + 1;
    }
    return 1;
}

// Solenoid 7 is coil A and any other number counts as coil B. States other than 0 and 1 are
// ignored, and the swing itself waits for SlalomUpdate.
int SlalomSolenoid(CPBUnique* toy, int state, int solenoid) {
    SlalomState* s = PBUnique_State<SlalomState>(toy);
    if (!s || (state != 0 && state != 1)) return 0;
    const bool a = solenoid == kCoilA;
    if (state == 1) TableSound_PlayResource(a ? kCoilSoundA : kCoilSoundB, uint32_t(TableSound_EffectsVolume()));
    (a ? s->coilA : s->coilB) = state;
    return 0;
}

int SlalomUpdate(CPBUnique* toy) {
    SlalomState* s = PBUnique_State<SlalomState>(toy);
    if (!s) return 1;
    // Coil A wins when both coils are on.
    s->mode = s->coilA ? 1 : s->coilB ? 2 : 0;
    if (s->mode == 1 && s->angle > s->minAngle) {
        s->angle = std::max(s->angle - s->driveStep, s->minAngle);
        SlalomApply(s);
    } else if (s->mode == 2 && s->angle < s->maxAngle) {
        s->angle = std::min(s->angle + s->driveStep, s->maxAngle);
        SlalomApply(s);
    } else if (s->mode == 0 && s->angle != 0.0f) {
        // The clamp makes the angle land exactly on 0, which ends the return. With a returnStep of
        // 2, an angle of 3 goes to 1 and then to 0, not to -1 and back again.
        s->angle = s->angle > 0.0f ? std::max(s->angle - s->returnStep, 0.0f) : std::min(s->angle + s->returnStep, 0.0f);
        SlalomApply(s);
    }
    // The lamps are refreshed even when the slalom stands still. The last three are lit while the
    // relay solenoid is off.
    const bool relayOff = CPBTable::IsSolenoidOn(kFlipperRelaySolenoid) == 0;
    for (int i = 0; i < kSlalomLamps; ++i) {
        CPBLampBase* lamp = s->lamps[i];
        if (!lamp) continue;
        lamp->state = (i < 6 ? CPBTable::IsLampOn(kLampInputs[i]) : relayOff) ? 1 : 0;
        lamp->ApplyState();
        lamp->Update();
    }
    return 1;
}

int SlalomReset(CPBUnique* toy, int kind) {
    SlalomState* s = PBUnique_State<SlalomState>(toy);
    if (s && ReelToys_ResetKind(kind)) {
        s->mode = 0;
        s->angle = 0.0f;
        s->coilA = s->coilB = 0;
    }
    return 1;
}

// The slalom does nothing on a touch; the answer is the same 1 that ConveyorContact gives on every
// path.
int ReturnOneContact(CPBUnique*, ContactRecord*) {
    return 1;
}

int ConveyorSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = ConveyorCreate,
                                  .update = ConveyorUpdate,
                                  .contact = ConveyorContact,
                                  .solenoid = ConveyorSolenoid,
                                  .reset = ConveyorReset});
}

int SlalomSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = SlalomCreate,
                                  .update = SlalomUpdate,
                                  .contact = ReturnOneContact,
                                  .solenoid = SlalomSolenoid,
                                  .reset = SlalomReset});
}

} // namespace heatherwick
