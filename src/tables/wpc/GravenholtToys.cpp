/*
 * Moves three kinds of toy: a tower whose height follows a motor cam, flap targets that swing when
 * hit and latch, and a trap door worked by a solenoid. Each kind keeps its own state struct, made
 * in its create function and fetched again by its update and reset; the Set functions at the end
 * install them. The motor hook only stores two bits, and TowerUpdate later turns the cam from
 * them, sets the cam switch and floor, and moves what rides along. The tower also reaches into the
 * flaps' states to carry and unlatch them, and into the table's light rows.
 */
#include "tables/wpc/GravenholtToys.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBScenery.h"
#include "objects/CPBTarget.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "scene/CBoundingMesh.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/TableForms.h"
#include "tables/common/RomTable.h"
#include "tables/wpc/Gravenholt.h"

namespace gravenholt_toys {

constexpr int kCamSwitch = 32;
constexpr float kTopFloorHeight = 275.0f;
constexpr float kFirstFloorHeight = 2.0f;
// A little under the top floor's 275, so a flap is let go soon after the tower starts down.
constexpr float kFlapFreeHeight = 268.64f;
constexpr float kFlapPassAngle = 20.0f;
constexpr RSID kDoorOpenSound = RomRsid(0x12FE, 6);
constexpr RSID kDoorCloseSound = RomRsid(0x12FE, 5);
constexpr int kDoorCloseDelay = 5;

// The tower the motor hook drives (one per program; the tower's OnDestroy clears it).
CPBUnique* gTower = nullptr;

constexpr const char* kFlapNames[3] = {"FlapTargetA", "FlapTargetB", "FlapTargetC"};
constexpr const char* kOrbNames[5] = {"OrbTargetA", "OrbTargetB", "OrbTargetC", "OrbTargetD", "OrbTargetE"};
// SetFloorLevel picks these by index: 0 to 2 belong to floor 1, 3 to floor 2 and 4 to 7 to floor
// 3. Reordering the names would switch the wrong walls.
constexpr const char* kCollisionNames[8] = {
    "Col1stFloorFloor",   "Col1stFloorRubbers", "Col1stFloorWalls",  "Col2ndFloorTargetWall",
    "Col3rdFloorRubbers", "Col3rdFloorScoopA",  "Col3rdFloorScoopB", "Col3rdFloorScoopC"};

CVector3 Lifted(const CVector3& p, float h) {
    return {p.x, p.y, p.z + h};
}

// Falls back to the current table when the toy is null or has no table of its own.
CPBTable* TableOf(const CPBUnique* toy) {
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

CPBTableObject* Find(const CPBTable* table, const char* name) {
    return table ? table->FindObject(name) : nullptr;
}

void MoveObject(CPBTableObject* object, const CVector3& p) {
    if (object) object->SetPosition(p.x, p.y, p.z);
}

void SetMeshEnabled(CPBTableObject* object, int enabled) {
    TableForm_SetWallSolid(object, enabled);
}

void SetTargetActive(CPBTableObject* object, int active) {
    if (!object) return;
    // Set for whatever object is given; mActive is touched only when the object really is a
    // CPBTarget.
    object->mAffectsPhysics = active;
    if (auto* target = dynamic_cast<CPBTarget*>(object)) target->mActive = active;
}

void PlayDoorSound(RSID rsid) {
    TableSound_PlayResource(rsid, uint32_t(TableSound_EffectsVolume()));
}

void StopAmbient() {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopAmbient();
}

// ---- Tower ----

// Everything that rides on the tower at its height.
void ApplyHeight(GravenholtTowerState& s) {
    const float h = s.height;
    const CVector3 at = Lifted(s.basePos, h);
    PBActor_MoveTo(s.actor, at);
    PBActor_RefreshVolume(s.actor);
    MoveObject(s.visual, at);
    MoveObject(s.cutouts, Lifted(s.cutoutsPos, h));
    MoveObject(s.lamps, Lifted(s.lampsPos, h));
    for (int i = 0; i < 2; ++i)
        if (CPBBall* ball = s.carriedBall[i]) {
            const CVector3 p = Lifted(s.carriedPos[i], h);
            ball->SetPosition(p.x, p.y, p.z);
        }
    auto* table = dynamic_cast<CPBTableGravenholt*>(gCurrentTable);
    // The rows' own heights exist only after the table's OnInit; before that the lights stay where
    // they are.
    if (table && table->mLightRowsSaved)
        for (int i = 0; i < 6; ++i) table->mLighting.records[i].position.z = table->mLightRowZ[i] + h;
}

// The flap targets lifted to the tower's height; below the top floor they may swing back.
void CarryFlaps(GravenholtTowerState& s) {
    for (CPBTableObject* object : s.flapTarget) {
        // A missing flap, or an object that is not a CPBUnique, is passed over.
        GravenholtFlapState* flap = PBUnique_State<GravenholtFlapState>(dynamic_cast<CPBUnique*>(object));
        if (!flap) continue;
        PBActor_MoveTo(flap->actor, Lifted(flap->pos, s.height));
        PBActor_RefreshVolume(flap->actor);
        // Clearing the latch lets FlapUpdate run again, and the zero speed makes the flap fall
        // rather than go on rising. This repeats in each update while the motor runs below this
        // height, so the fall only gathers speed once the motor has stopped.
        if (s.height < kFlapFreeHeight) {
            flap->latched = 0;
            flap->swingSpeed = 0.0f;
        }
    }
}

// The tower at rest: floor 1, the motor off, nothing carried.
void Rest(GravenholtTowerState& s) {
    // Cleared before ApplyHeight, which would otherwise move the balls along with the tower.
    s.carriedBall[0] = s.carriedBall[1] = nullptr;
    s.motorOn = s.motorForward = 0;
    s.height = 0.0f;
    ApplyHeight(s);
    s.cam.angle = 0.0f;
    s.motorSoundOn = 0;
    StopAmbient();
    Emu_SetSwitch(kCamSwitch, 0);
    GRVSkyrnell_SetFloorLevel(s, 1);
    CarryFlaps(s);
}

int TowerCreate(CPBUnique* toy) {
    GravenholtTowerState* s = PBUnique_MakeState<GravenholtTowerState>(toy);
    if (!s) return 0;
    const CPBTable* table = TableOf(toy);
    s->actor = toy->GetActor();
    // The tower's modelled position counts as height 0; later heights are added to it.
    s->basePos = PBActor_Position(s->actor);
    s->speed = toy->params[0];
    s->maxHeight = toy->params[1];
    for (int i = 0; i < 3; ++i) s->flapTarget[i] = Find(table, kFlapNames[i]);
    for (int i = 0; i < 5; ++i) s->orbTarget[i] = Find(table, kOrbNames[i]);
    for (int i = 0; i < 8; ++i) s->collision[i] = Find(table, kCollisionNames[i]);
    s->roundTarget = Find(table, "RoundTarget");
    s->trap[0] = dynamic_cast<CPBTrap*>(Find(table, "TrapA"));
    s->trap[1] = dynamic_cast<CPBTrap*>(Find(table, "TrapB"));
    s->cutouts = Find(table, "LightCutouts2");
    s->visual = Find(table, "SkyrnellVisual");
    s->lamps = Find(table, "SkyrnellLamps");
    if (s->cutouts) s->cutouts->GetPosition(&s->cutoutsPos);
    if (s->lamps) s->lamps->GetPosition(&s->lampsPos);
    Rest(*s);
    // Set last, so the motor hook finds the tower only once its state is complete.
    gTower = toy;
    return 1;
}

int TowerUpdate(CPBUnique* toy) {
    GravenholtTowerState* s = PBUnique_State<GravenholtTowerState>(toy);
    if (!s) return 1;
    // Runs even with the motor off, so a ball caught while the tower stands still is known before
    // it moves. The position is stored once, when a different ball turns up; storing it each time
    // would add the height over and over.
    for (int i = 0; i < 2; ++i) {
        CPBBall* ball = s->trap[i] ? s->trap[i]->GetTrappedBall() : nullptr;
        if (!ball) {
            s->carriedBall[i] = nullptr;
        } else if (ball != s->carriedBall[i]) {
            s->carriedPos[i] = ball->GetPosition();
            s->carriedBall[i] = ball;
        }
    }
    if (!s->motorOn) {
        // The flag limits the stop to the first update after the motor goes off.
        if (s->motorSoundOn) {
            s->motorSoundOn = 0;
            StopAmbient();
        }
        return 1;
    }
    s->cam.Turn(s->speed, s->motorForward != 0);
    // Sees the new angle but still the height of the update before, as the lift is worked out on
    // the next line.
    GRVSkyrnell_UpdateCamSwitch(*s);
    s->height = s->cam.Lift(s->maxHeight);
    ApplyHeight(*s);
    s->motorSoundOn = 1;
    CarryFlaps(*s);
    return 1;
}

int TowerReset(CPBUnique* toy, int kind) {
    GravenholtTowerState* s = PBUnique_State<GravenholtTowerState>(toy);
    // Only reset kind 2 brings the tower down; the flaps and the door answer to any kind that is
    // not 0.
    if (s && ReelToys_ResetKind(kind) == 2) Rest(*s);
    return 1;
}

int TowerDestroy(CPBUnique* toy) {
    // The pointer is dropped only if it is this toy's, so another tower registered since then
    // stays reachable.
    if (gTower == toy) gTower = nullptr;
    return FreeUniqueState(toy);
}

int AnswerContact(CPBUnique*, ContactRecord*) {
    return 1;
}

int NoDefaultSolenoid(CPBUnique*, int, int) {
    return 0;
}

// ---- Flap target ----

void FlapPose(const GravenholtFlapState& s) {
    // Turns from the stored rest rotation, so an angle of 0 is exactly the modelled pose.
    PBActor_TurnTo(s.actor, {s.restRot.x + s.angle, s.restRot.y, s.restRot.z});
    PBActor_RefreshVolume(s.actor);
}

int FlapCreate(CPBUnique* toy) {
    GravenholtFlapState* s = PBUnique_MakeState<GravenholtFlapState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->pos = PBActor_Position(s->actor);
    s->restRot = PBActor_Rotation(s->actor);
    s->hitFactor = toy->params[0];
    s->maxAngle = toy->params[1];
    s->decay = toy->params[2];
    toy->mAffectsPhysics = 1;
    FlapPose(*s);
    return 1;
}

int FlapHit(CPBUnique* toy, ContactRecord* contact) {
    GravenholtFlapState* s = PBUnique_State<GravenholtFlapState>(toy);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!s || !ball) return 1;
    // Only the ball's speed along y counts. With a hitFactor of 0.5 and a speed of 8 the impulse
    // is 4; a flap at rest ignores an impulse of 0 or less.
    const float impulse = s->hitFactor * ball->mVelocity.y;
    if (impulse > s->swingSpeed) {
        s->swingSpeed = impulse;
        // The angle has to leave 0 here, since FlapUpdate does nothing for a flap at angle 0. From
        // angle 4 and speed 4 with a decay of 0.5, the next update gives speed 3.5 and angle 7.5.
        s->angle += impulse;
    }
    return 1;
}

int FlapUpdate(CPBUnique* toy) {
    GravenholtFlapState* s = PBUnique_State<GravenholtFlapState>(toy);
    // A latched flap stays up until CarryFlaps or a reset clears the latch.
    if (!s || s->angle == 0.0f || s->latched) return 1;
    s->swingSpeed -= s->decay;
    s->angle += s->swingSpeed;
    // Past 20 degrees the flap lets balls through. It becomes solid again only when it has swung
    // back below 0, not on recrossing 20.
    if (s->angle > kFlapPassAngle) toy->mAffectsPhysics = 0;
    if (s->angle >= s->maxAngle) {
        s->angle = s->maxAngle;
        s->latched = 1;
    }
    if (s->angle < 0.0f) {
        toy->mAffectsPhysics = 1;
        s->swingSpeed = 0.0f;
        s->angle = 0.0f;
    }
    FlapPose(*s);
    return 1;
}

int FlapReset(CPBUnique* toy, int kind) {
    GravenholtFlapState* s = PBUnique_State<GravenholtFlapState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->angle = 0.0f;
    s->swingSpeed = 0.0f;
    s->latched = 0;
    // A flap reset while raised would otherwise stay passable, because at angle 0 FlapUpdate
    // returns before it can restore this.
    toy->mAffectsPhysics = 1;
    FlapPose(*s);
    return 1;
}

// ---- Trap door ----

void DoorPose(const GravenholtTrapDoorState& s) {
    PBActor_TurnTo(s.actor, {s.baseRot.x + s.angle, s.baseRot.y, s.baseRot.z});
    PBActor_RefreshVolume(s.actor);
}

int DoorCreate(CPBUnique* toy) {
    GravenholtTrapDoorState* s = PBUnique_MakeState<GravenholtTrapDoorState>(toy);
    if (!s) return 0;
    s->speed = toy->params[0];
    s->openAngle = toy->params[1];
    s->switchNumber = int32_t(toy->params[2]);
    s->actor = toy->GetActor();
    s->baseRot = PBActor_Rotation(s->actor);
    // The modelled pose is the open one, so the closed pose lies openAngle before it. With a
    // modelled x of 10 and an openAngle of 50 the base is -40: angle 0 poses the door at -40 and
    // angle 50 at 10.
    s->baseRot.x -= s->openAngle;
    DoorPose(*s);
    return 1;
}

int DoorSolenoid(CPBUnique* toy, int state, int) {
    GravenholtTrapDoorState* s = PBUnique_State<GravenholtTrapDoorState>(toy);
    if (!s) return 1;
    if (state == 1) {
        // A new pulse cancels a pending close, so a door pulsed again within the delay stays open.
        s->closeDelay = 0;
        if (s->doorState != kGrvDoorOpen) {
            s->doorState = kGrvDoorOpening;
            PlayDoorSound(kDoorOpenSound);
        }
    } else if (state == 0 && s->doorState != kGrvDoorClosed) {
        // Only starts the countdown; DoorUpdate begins the closing. A door still opening goes on
        // opening meanwhile.
        s->closeDelay = kDoorCloseDelay;
    }
    return 1;
}

int DoorUpdate(CPBUnique* toy) {
    GravenholtTrapDoorState* s = PBUnique_State<GravenholtTrapDoorState>(toy);
    if (!s) return 1;
    const float before = s->angle;
    if (s->doorState == kGrvDoorOpening) {
        s->angle += s->speed;
        if (s->angle >= s->openAngle) {
            s->angle = s->openAngle;
            s->doorState = kGrvDoorOpen;
        }
    } else if (s->doorState == kGrvDoorClosing) {
        s->angle -= s->speed;
        if (s->angle <= 0.0f) {
            s->angle = 0.0f;
            s->doorState = kGrvDoorClosed;
        }
    }
    // The switch is closed only while the door is fully open, and not during either movement.
    Emu_SetSwitch(s->switchNumber, s->doorState == kGrvDoorOpen ? 1 : 0);
    if (s->angle != before) DoorPose(*s);
    // Counts 5 down to 0 over five updates. The fifth sets the closing state, and the angle starts
    // to fall in the update after it.
    if (s->closeDelay > 0 && --s->closeDelay == 0) {
        s->doorState = kGrvDoorClosing;
        PlayDoorSound(kDoorCloseSound);
    }
    return 1;
}

int DoorReset(CPBUnique* toy, int kind) {
    GravenholtTrapDoorState* s = PBUnique_State<GravenholtTrapDoorState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->closeDelay = 0;
    s->doorState = kGrvDoorClosed;
    s->angle = 0.0f;
    DoorPose(*s);
    return 1;
}

} // namespace gravenholt_toys

// Null before a tower is created and after it is destroyed.
CPBUnique* GRVSkyrnell_Object() {
    return gravenholt_toys::gTower;
}

void GRVSkyrnellMotorHook(int value) {
    GravenholtTowerState* s = PBUnique_State<GravenholtTowerState>(gravenholt_toys::gTower);
    if (!s) return;
    // Bit 3 runs the motor and bit 2 gives the direction: 12 is on and forward, 8 is on and the
    // other way, 4 leaves it off. Nothing moves until the next TowerUpdate.
    s->motorOn = (value >> 3) & 1;
    s->motorForward = (value >> 2) & 1;
}

void GRVSkyrnell_UpdateCamSwitch(GravenholtTowerState& s) {
    const float a = s.cam.angle;
    // Four ranges of the cam open the switch; between them it is closed. So 45 degrees gives 0,
    // 120 gives 1, 175 gives 0 and 200 gives 1. The lower bound belongs to the range and the upper
    // does not.
    const bool open = (a >= 10.0f && a < 90.0f) || (a >= 170.0f && a < 180.0f) ||
                      (a >= 210.0f && a < 270.0f) || (a >= 330.0f && a < 360.0f);
    Emu_SetSwitch(gravenholt_toys::kCamSwitch, open ? 0 : 1);
    // Heights below 2 are floor 1, from 275 up floor 3, and everything between is floor 2, also
    // while the tower is travelling.
    const int level = s.height < gravenholt_toys::kFirstFloorHeight  ? 1
                      : s.height >= gravenholt_toys::kTopFloorHeight ? 3
                                                                     : 2;
    GRVSkyrnell_SetFloorLevel(s, level);
}

int GRVSkyrnell_SetFloorLevel(GravenholtTowerState& s, int level) {
    using namespace gravenholt_toys;
    // Called in each update with the motor on, so an unchanged floor ends here with 0 and the
    // walls and targets are left alone.
    if (level == s.floorLevel) return 0;
    s.floorLevel = level;
    // Everything is switched off first and then only the new floor's parts on, so no wall or
    // target of the floor just left remains active.
    for (CPBTableObject* collision : s.collision) SetMeshEnabled(collision, 0);
    for (CPBTableObject* orb : s.orbTarget) SetTargetActive(orb, 0);
    SetTargetActive(s.roundTarget, 0);
    if (level == 1) {
        for (int i = 0; i < 3; ++i) SetMeshEnabled(s.collision[i], 1);
        SetTargetActive(s.roundTarget, 1);
    } else if (level == 2) {
        SetMeshEnabled(s.collision[3], 1);
        for (CPBTableObject* orb : s.orbTarget) SetTargetActive(orb, 1);
    } else if (level == 3) {
        for (int i = 4; i < 8; ++i) SetMeshEnabled(s.collision[i], 1);
    }
    return 1;
}

int GravenholtSkyrnellSet(CPBUnique* toy) {
    using namespace gravenholt_toys;
    // The functions go in by position: create, update, contact, solenoid, reset, destroy. The
    // tower alone brings its own destroy, because gTower must be cleared with it.
    return ReelToys_Install(
        toy, {TowerCreate, TowerUpdate, AnswerContact, NoDefaultSolenoid, TowerReset, TowerDestroy});
}

int GravenholtFlapTargetSet(CPBUnique* toy) {
    using namespace gravenholt_toys;
    return ReelToys_Install(toy, {FlapCreate, FlapUpdate, FlapHit, NoDefaultSolenoid, FlapReset});
}

int GravenholtTrapDoorSet(CPBUnique* toy) {
    using namespace gravenholt_toys;
    return ReelToys_Install(toy, {DoorCreate, DoorUpdate, nullptr, DoorSolenoid, DoorReset});
}
