/*
 * Runs the moving toys of the table: the tower, boss targets, controller, magnet optos, trap door,
 * swinging doors, sound triggers, Vostrel and bumper caps. The functions at the end install them
 * as sets of callbacks, and a toy's create callback makes the state that its other callbacks read
 * back. The toys meet in HVC_Globals (the tower pointer, switch numbers and shared timers) and by
 * looking each other up by object name. The motor hook drives the tower, whose level then gates
 * the bank, the trough walls, the doors and the sounds. Display scenes set the controller's mode,
 * which raises and lowers the boss targets.
 */
#include "tables/wpc/HalvercrossToys.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "engine/Vector.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBObjectBank.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/common/SoundTriggers.h"
#include "table/PBObjectDef.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace halvercross_toys {

constexpr int kCamSwitch = 32;
constexpr int kDoorSwitch = 78;
constexpr int kPlungeLoopSwitch = 66;
constexpr int kPulseMs = 100;
constexpr uint32_t kSounds = 0x13FD;
constexpr RSID kTargetDownSound = RomRsid(kSounds, 1);
constexpr RSID kTargetUpSound = RomRsid(kSounds, 2);
constexpr RSID kVostrelMoveSound = RomRsid(kSounds, 4);
constexpr RSID kBankSound = RomRsid(kSounds, 5);
// First of a run of sounds: scene 40 adds a random offset to it, so the ids that follow must be
// game-over sounds too.
constexpr RSID kGameOverSounds = RomRsid(0x13FC, 0);
// DoorHit subtracts the hits still to come from this id, so the two ids just below it are played
// as well.
constexpr RSID kDoorHitSound = RomRsid(0x13F7, 0x166);
constexpr RSID kVostrelReleaseSound = RomRsid(0x13F7, 0x167);
constexpr RSID kControllerLamp = RomRsid(0x13EF, 0x82);
constexpr int kControllerLampFrames = 5;
// Numbered from 1; VostrelUpdate takes one off because IsSolenoidOn is asked for index 22.
constexpr int kVostrelSolenoid = 23;
// A list of identical sounds would shuffle for ever: after this many tries the order stands.
constexpr int kShuffleTries = 16;

// Three names for each figure in the order A, B, C. A target's index is its figure's first entry
// plus its position, so 3 + 2 = 5 is TiberlakC; a new order here has to be matched in both enums
// below.
constexpr const char* kBossNames[kHvcBossTargets] = {"KetrionA",  "KetrionB", "KetrionC", "TiberlakA", "TiberlakB",
                                                      "TiberlakC", "TeomraA",  "TeomraB",  "TeomraC"};
enum { kKetrion = 0, kTiberlak = 3, kTeomra = 6 }; // first of each figure in kBossNames
enum { kPosA = 0, kPosB = 1, kPosC = 2 };

// Falls back on the current table for a null toy or one not yet tied to a table; the answer can
// still be null.
CPBTable* TableOf(const CPBUnique* toy) {
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

CPBTableObject* Find(const CPBUnique* toy, const char* name) {
    CPBTable* table = TableOf(toy);
    return table ? table->FindObject(name) : nullptr;
}

// Answers null both for a missing name and for an object of another class, so callers have one
// case to handle.
CPBUnique* FindToy(const CPBUnique* toy, const char* name) {
    return dynamic_cast<CPBUnique*>(Find(toy, name));
}

void Play(RSID rsid) {
    TableSound_PlayResource(rsid, uint32_t(TableSound_EffectsVolume()));
}

int ActiveBalls(const CPBUnique* toy) {
    CPBTable* table = TableOf(toy);
    return table ? table->CountActiveBalls() : 0;
}

// Turns and refreshes the volume in one step. The swinging doors and caps call PBActor_TurnTo
// directly instead and do without the refresh while they move.
void Turn(CActor* actor, const CVector3& rotation) {
    PBActor_TurnTo(actor, rotation);
    PBActor_RefreshVolume(actor);
}

void Place(CActor* actor, const CVector3& position) {
    PBActor_MoveTo(actor, position);
    PBActor_RefreshVolume(actor);
}

// The toys return to rest for the resets that map to kind 2; other resets leave them where they
// stand. TriggerReset tests the kinds itself.
bool MachineReset(int kind) {
    return ReelToys_ResetKind(kind) == 2;
}

int NoDefaultSolenoid(CPBUnique*, int, int) {
    return 0;
}

int AnswerContact(CPBUnique*, ContactRecord*) {
    return 1;
}

// ---- Tower ----

// Switch 32 is closed on four arcs of the cam.
void UpdateCamSwitch(const HvcTowerState& s) {
    // The arcs include their start and exclude their end: 30 is closed, 90 is open. Angle 0 lies
    // in none of them, which agrees with the open switch that TowerRest sets.
    const float a = s.cam.angle;
    const bool closed = (a >= 30 && a < 90) || (a >= 150 && a < 180) || (a >= 190 && a < 270) || (a >= 350 && a < 360);
    Emu_SetSwitch(kCamSwitch, closed ? 1 : 0);
}

// Brings motor, cam, height, switch and level to the lowered position together. TowerUpdate works
// the level out from the height when the motor is off, so the two must agree. basePos has to be
// recorded before the first call.
void TowerRest(HvcTowerState& s) {
    s.motorOn = s.motorReverse = 0;
    s.height = 0.0f;
    s.cam.angle = 0.0f;
    PBActor_MoveTo(s.actor, s.basePos);
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopAmbient();
    Emu_SetSwitch(kCamSwitch, 0);
    s.level = 1;
}

// The actor's placed position is read first, as the base from which heights are measured.
// Registering the toy in the globals is what lets the motor hook and HVCSkyrnell_GetLevel find it.
int TowerCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<HvcTowerState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->basePos = PBActor_Position(s->actor);
    s->speed = toy->params[0];
    s->maxHeight = toy->params[1];
    TowerRest(*s);
    HVC_Globals().tower = toy;
    return 1;
}

int TowerUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<HvcTowerState>(toy);
    if (!s) return 1;
    auto* bank = dynamic_cast<CPBObjectBank*>(Find(toy, "TargetBank"));
    if (!s->motorOn) {
        // A lowered bank keeps its targets out of play.
        if (bank && bank->mState == kPBBankUp) bank->SetTargetsFlag(1);
        // The level is worked out with the motor off, so a moving tower keeps the level it left.
        // With a maxHeight of 100, heights below 2 give level 1, 98 and above give 3, and those
        // between give 2.
        s->level = s->height < 2.0f ? 1 : s->height >= s->maxHeight - 2.0f ? 3 : 2;
        return 1;
    }
    // The height is taken from the cam's angle on each pass and added to basePos, so no rounding
    // error builds up in the position. The switch is set from the same new angle.
    s->cam.Turn(s->speed, !s->motorReverse);
    UpdateCamSwitch(*s);
    s->height = s->cam.Lift(s->maxHeight);
    PBActor_MoveTo(s->actor, s->basePos + CVector3{0, 0, s->height});
    return 1;
}

int TowerReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<HvcTowerState>(toy);
    if (s && MachineReset(kind)) TowerRest(*s);
    return 1;
}

// The pointer is cleared before the state is freed, so the level and the motor hook no longer
// reach this toy. The test keeps a tower that registered later from being dropped.
int TowerDestroy(CPBUnique* toy) {
    if (HVC_Globals().tower == toy) HVC_Globals().tower = nullptr;
    return FreeUniqueState(toy);
}

// ---- Boss targets ----

void TargetDown(CPBUnique* toy, HvcBossTargetState& s) {
    // Puts the target down at once, without the sinking steps or their sound. It has to place the
    // actor itself, since TargetUpdate doesn't move a target that is already down.
    s.targetState = kHvcTargetDown;
    toy->mAffectsPhysics = 0;
    s.depth = s.maxDepth;
    Place(s.actor, s.pos - CVector3{0, 0, s.maxDepth});
}

int TargetCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<HvcBossTargetState>(toy);
    if (!s) return 0;
    s->maxDepth = toy->params[0];
    s->speed = toy->params[1];
    s->actor = toy->GetActor();
    // The placed position is the raised one. It must be read before TargetDown moves the actor
    // below it.
    s->pos = PBActor_Position(s->actor);
    TargetDown(toy, *s);
    return 1;
}

// Moves a sinking or rising target by speed once per update, without scaling by time, and stops it
// exactly at the end. With maxDepth 10 and speed 4 the depth goes 4, 8, 10. A moving target is
// solid; the update after it has settled down makes it passable.
int TargetUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<HvcBossTargetState>(toy);
    if (!s) return 1;
    switch (s->targetState) {
    case kHvcTargetSinking:
        toy->mAffectsPhysics = 1;
        s->depth += s->speed;
        if (s->depth >= s->maxDepth) {
            s->depth = s->maxDepth;
            s->targetState = kHvcTargetDown;
        }
        break;
    case kHvcTargetRising:
        toy->mAffectsPhysics = 1;
        s->depth -= s->speed;
        if (s->depth <= 0.0f) {
            s->depth = 0.0f;
            s->targetState = kHvcTargetUp;
        }
        break;
    default:
        toy->mAffectsPhysics = s->targetState == kHvcTargetUp ? 1 : 0;
        return 1;
    }
    Place(s->actor, s->pos - CVector3{0, 0, s->depth});
    return 1;
}

// Hits from below pulse 38, 68, 88, 38 ... whichever target the ball strikes.
int TargetHit(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<HvcBossTargetState>(toy);
    // A target still sinking or rising counts as hit; just the fully lowered state is ignored.
    if (!s || s->targetState == kHvcTargetDown) return 1;
    HalvercrossToyGlobals& g = HVC_Globals();
    // The first target struck seeds the sequence with its own switch, which is used until one of
    // 38, 68 and 88 is on record as the last.
    if (g.bossSwitch == 0) g.bossSwitch = toy->mSwitch;
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (ball && ball->mVelocity.y > 0.0f) {
        const int last = g.lastBossSwitch;
        const int next = last == 38 ? 68 : last == 68 ? 88 : last == 88 ? 38 : g.bossSwitch;
        g.bossSwitch = next;
        Emu_PulseSwitch(next, kPulseMs);
    }
    // Recorded for hits from above too, though they pulse nothing. If bossSwitch is 0 and a
    // falling ball strikes the target of switch 38, both values become 38 and the next hit from
    // below pulses 68.
    g.lastBossSwitch = g.bossSwitch;
    return 1;
}

int TargetReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<HvcBossTargetState>(toy);
    if (s && MachineReset(kind)) TargetDown(toy, *s);
    return 1;
}

// ---- Controller ----

// The core's bank rises from down and sinks from up.
void RaiseBank(CPBObjectBank* bank) {
    if (bank) bank->OnBankSolenoid();
}

// ControllerUpdate calls this with the bank up, and the direction of RaiseTargets depends on that
// state.
void LowerBank(CPBObjectBank* bank) {
    if (bank) bank->RaiseTargets();
}

// Makes one of the three walls solid and lets balls through the other two; walls missing from the
// table are skipped.
void SetTroughWall(HvcControllerState& s, int wall) {
    for (int i = 0; i < 3; ++i)
        if (s.troughWall[i]) s.troughWall[i]->mAffectsPhysics = i == wall ? 1 : 0;
}

// Takes the controller back to mode 0 with the bank called up and the first trough wall solid. The
// boss targets aren't lowered here: their own reset does that.
void ControllerRest(HvcControllerState& s) {
    RaiseBank(s.bank);
    SetTroughWall(s, 0);
    s.lampFrame = s.lampTimer = s.mode = s.step = s.modeTimer = 0;
}

void LowerAll(HvcControllerState& s) {
    for (CPBUnique* target : s.boss) HVCBossTarget_Lower(target);
}

void Raise(HvcControllerState& s, int figure, int position) {
    HVCBossTarget_Raise(s.boss[figure + position]);
}

// The moving target's figure and time of modes 4 to 7.
int ModeFigure(int mode) {
    // Modes 4 and 5 move the same figure and differ just in their pace.
    return mode == 6 ? kTiberlak : mode == 7 ? kTeomra : kKetrion;
}

int ModeTime(int mode) {
    return mode == 4 ? 2000 : mode == 5 ? 1800 : mode == 6 ? 1600 : 1400;
}

// The four steps walk the figure's targets as B, C, B, A in modes 4 to 6 and as B, A, B, C in mode
// 7. The other two are lowered before the new one is raised; those already down ignore the call
// and make no sound.
void MoveTarget(HvcControllerState& s) {
    const int figure = ModeFigure(s.mode);
    int position = kPosB;
    if (s.step == 1) position = s.mode == 7 ? kPosA : kPosC;
    if (s.step == 3) position = s.mode == 7 ? kPosC : kPosA;
    for (int p = 0; p < 3; ++p)
        if (p != position) HVCBossTarget_Lower(s.boss[figure + p]);
    Raise(s, figure, position);
}

// Declared here because ControllerUpdate writes the doors' hold flag, while the definition stands
// with the door code below.
HvcDoorState* DoorOf(CPBUnique* door);
HvcMagnetOptoState* OptoOf(CPBUnique* opto) {
    return PBUnique_State<HvcMagnetOptoState>(opto);
}

// Looks up its partners once and keeps the pointers, so they must be in the table before this toy
// is created.
int ControllerCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<HvcControllerState>(toy);
    if (!s) return 0;
    s->blockTime = int32_t(toy->params[0]);
    s->bank = dynamic_cast<CPBObjectBank*>(Find(toy, "TargetBank"));
    for (int i = 0; i < kHvcBossTargets; ++i) s->boss[i] = FindToy(toy, kBossNames[i]);
    const char* walls[3] = {"ColTroughA", "ColTroughB", "ColTroughC"};
    for (int i = 0; i < 3; ++i) s->troughWall[i] = Find(toy, walls[i]);
    s->door[0] = FindToy(toy, "OmbrelDoor_Left");
    s->door[1] = FindToy(toy, "OmbrelDoor_Right");
    s->troughTrap[0] = dynamic_cast<CPBTrap*>(Find(toy, "TroughTrapB"));
    s->troughTrap[1] = dynamic_cast<CPBTrap*>(Find(toy, "TroughTrapC"));
    s->actor = toy->GetActor();
    s->forceFieldOpto = FindToy(toy, "ForceFieldMagnetOpto");
    // OptoCreate leaves an opto enabled. This one may catch a ball just while the force field is
    // on, so it starts disabled and ControllerUpdate rewrites the flag on each pass.
    if (HvcMagnetOptoState* opto = OptoOf(s->forceFieldOpto)) opto->enabled = 0;
    s->forceFieldTimer = 0;
    s->magnetOpto = FindToy(toy, "MagnetOptoA");
    // The link back lets OptoHit see mode 7 and switch the force field off for blockTime instead
    // of pulsing its switch.
    if (HvcMagnetOptoState* opto = OptoOf(s->magnetOpto)) opto->controller = toy;
    // Owned by the state, whose destructor deletes it.
    auto* lamp = new CPBMultiLamp();
    lamp->textureBase = int32_t(kControllerLamp);
    lamp->textureCount = kControllerLampFrames;
    lamp->Init(0, toy->mModel, 0, kControllerLamp + 1, kControllerLamp, kPBLampMultiLamp);
    s->lamp = lamp;
    // Has to follow the look-ups, because it raises the bank and sets the trough walls through the
    // pointers found above.
    ControllerRest(*s);
    s->doorOpenTimer = s->forceFieldBlock = 0;
    return 1;
}

int ControllerUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<HvcControllerState>(toy);
    if (!s) return 1;
    const int level = HVCSkyrnell_GetLevel();
    const int ms = gFrameTimeMs;
    // The bank drops while the tower stands at its middle level.
    if (s->bank) {
        if (level == 2) {
            // Modes 1 to 6 keep the bank up even with the tower at its middle level.
            if (s->bank->mState == kPBBankUp && (s->mode == 0 || s->mode == 7)) {
                Play(kBankSound);
                LowerBank(s->bank);
            }
        } else if (s->bank->mState == kPBBankDown) {
            Play(kBankSound);
            RaiseBank(s->bank);
        }
    }
    // Counted in updates, not in milliseconds. Lamp 37 reloads it to 60 and the next line takes it
    // to 59, so a blinking lamp keeps the doors released through its dark phases.
    if (CPBTable::IsLampOn(37)) s->doorOpenTimer = 60;
    if (s->doorOpenTimer > 0) --s->doorOpenTimer;
    int wall = 0;
    uint32_t hold = 1;
    if (level == 1) {
        // While several balls are active the code below reloads an expired timer in the same
        // update. A moving mode therefore shows up here with its time run out just when one ball
        // or none is left, and it ends once the tower is down.
        if (s->mode != 0 && s->modeTimer <= 0) {
            LowerAll(*s);
            s->mode = 0;
        }
        const bool b = s->troughTrap[0] && s->troughTrap[0]->GetTrappedBall();
        const bool c = s->troughTrap[1] && s->troughTrap[1]->GetTrappedBall();
        // A ball in trap C selects the first wall, a ball in B alone the third, and two empty
        // traps the second. At other tower levels the first wall stands and the doors stay held.
        wall = c ? 0 : b ? 2 : 1;
        hold = s->doorOpenTimer == 0 ? 1 : 0;
    }
    for (CPBUnique* door : s->door)
        if (HvcDoorState* d = DoorOf(door)) d->hold = hold;
    SetTroughWall(*s, wall);
    s->lampTimer -= ms;
    if (s->lampTimer <= 0 && s->lamp) {
        s->lampFrame = s->lampFrame >= kControllerLampFrames - 1 ? 0 : s->lampFrame + 1;
        s->lampTimer = 100;
        s->lamp->state = uint8_t(s->lampFrame);
        s->lamp->ApplyState();
        s->lamp->Update();
    }
    int field = 0;
    if (s->mode >= 4 && s->mode <= 7) {
        if (s->mode == 7) {
            s->forceFieldTimer -= ms;
            // In mode 7 the field is on while the timer runs from 3000 down to 1000 and off for
            // the rest, about two seconds on and one off. At the middle level it stays off; a
            // timer that has run out there starts a new cycle as soon as the tower leaves that
            // level.
            if (s->forceFieldTimer < 0 && level != 2) {
                field = 1;
                s->forceFieldTimer = 3000;
            } else if (s->forceFieldTimer >= 1000) {
                field = level != 2 ? 1 : 0;
            }
        }
        s->modeTimer -= ms;
        // With one ball the timer goes on falling below zero and the target stands still. A second
        // ball then makes it move at once, if the mode hasn't ended by that time.
        if (s->modeTimer <= 0 && ActiveBalls(toy) > 1) {
            s->step = s->step >= 3 ? 0 : s->step + 1;
            s->modeTimer = ModeTime(s->mode);
            MoveTarget(*s);
        }
    }
    // A ball caught by the linked opto in mode 7 overrides the field's cycle. The cycle's own
    // timer runs on meanwhile, so the field returns at whatever point that has reached.
    if (s->forceFieldBlock > 0) {
        s->forceFieldBlock = std::max(0, s->forceFieldBlock - ms);
        field = 0;
    }
    // Lighting, visibility and the opto are written from the same value, so the field can't be
    // seen without catching balls or catch them unseen.
    if (CPBTable* table = TableOf(toy))
        for (int i = 0; i < 4; ++i) table->mLighting.uniqueStates[i] = field;
    toy->SetVisible(field);
    if (HvcMagnetOptoState* opto = OptoOf(s->forceFieldOpto)) opto->enabled = uint32_t(field);
    return 1;
}

int ControllerReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<HvcControllerState>(toy);
    if (s && MachineReset(kind)) ControllerRest(*s);
    return 1;
}

// ---- Magnet optos ----

void Magnet(HvcMagnetOptoState& s, int on) {
    if (s.magnet) s.magnet->OnSolenoid(on, -1);
}

int OptoCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<HvcMagnetOptoState>(toy);
    if (!s) return 0;
    s->switchNo = int32_t(toy->params[0]);
    s->holdTime = int32_t(toy->params[1]);
    s->enabled = 1;
    s->magnet = toy->LinkedObject(0);
    Magnet(*s, 0);
    return 1;
}

// Starts one catch: the magnet goes on and the switch is pulsed once. Further contacts are ignored
// through the hold and the cool-down after it, so a ball resting on the opto isn't counted again.
int OptoHit(CPBUnique* toy, ContactRecord*) {
    auto* s = OptoOf(toy);
    if (!s || s->coolTimer != 0 || s->holdTimer != 0 || !s->enabled) return 1;
    auto* controller = PBUnique_State<HvcControllerState>(s->controller);
    if (controller && controller->mode == 7)
        controller->forceFieldBlock = controller->blockTime;
    else if (s->switchNo != 0)
        Emu_PulseSwitch(s->switchNo, kPulseMs);
    s->holdTimer = s->holdTime;
    Magnet(*s, 1);
    return 1;
}

int OptoUpdate(CPBUnique* toy) {
    auto* s = OptoOf(toy);
    if (!s) return 1;
    // The magnet is switched on again in each update of the hold. At its end the opto stays deaf
    // for 1000 ms, which gives the released ball time to roll away.
    if (s->holdTimer > 0) {
        Magnet(*s, 1);
        s->holdTimer -= gFrameTimeMs;
        if (s->holdTimer < 1) {
            s->coolTimer = 1000;
            s->holdTimer = 0;
            Magnet(*s, 0);
        }
    }
    PBCountDown(&s->coolTimer);
    return 1;
}

int OptoReset(CPBUnique* toy, int kind) {
    auto* s = OptoOf(toy);
    if (!s || !MachineReset(kind)) return 1;
    s->holdTimer = s->coolTimer = 0;
    Magnet(*s, 0);
    return 1;
}

// ---- Trap door ----

void TrapDoorRest(HvcTrapDoorState& s) {
    s.angle = 0.0f;
    s.doorState = kHvcDoorClosed;
    Turn(s.actor, s.restRot);
}

int TrapDoorCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<HvcTrapDoorState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->restRot = PBActor_Rotation(s->actor);
    s->openSpeed = toy->params[0];
    s->closeSpeed = toy->params[1];
    s->openAngle = toy->params[2];
    TrapDoorRest(*s);
    return 1;
}

// HVCTrapDoor_Open starts the cycle of opening, open, closing and closed. The angle changes by a
// fixed amount per update and is clamped at both ends; the two resting states leave without
// turning the actor.
int TrapDoorUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<HvcTrapDoorState>(toy);
    if (!s) return 1;
    switch (s->doorState) {
    case kHvcDoorOpening:
        s->angle += s->openSpeed;
        if (s->angle >= s->openAngle) {
            s->angle = s->openAngle;
            s->doorState = kHvcDoorOpen;
        }
        break;
    case kHvcDoorOpen:
        // A door opened with a hold of 0 doesn't enter this countdown and stays open until a
        // machine reset.
        if (s->holdTimer >= 1) {
            s->holdTimer -= gFrameTimeMs;
            if (s->holdTimer <= 0) {
                s->holdTimer = 0;
                s->doorState = kHvcDoorClosing;
            }
        }
        return 1;
    case kHvcDoorClosing:
        s->angle -= s->closeSpeed;
        if (s->angle <= 0.0f) {
            s->angle = 0.0f;
            s->doorState = kHvcDoorClosed;
        }
        break;
    default:
        return 1;
    }
    Turn(s->actor, s->restRot - CVector3{s->angle, 0, 0});
    return 1;
}

int TrapDoorReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<HvcTrapDoorState>(toy);
    if (s && MachineReset(kind)) TrapDoorRest(*s);
    return 1;
}

// ---- Ombrel doors ----

HvcDoorState* DoorOf(CPBUnique* door) {
    return PBUnique_State<HvcDoorState>(door);
}

void DoorRest(CPBUnique* toy, HvcDoorState& s) {
    s.swing.angle = s.swing.velocity = 0.0f;
    s.hold = 0;
    toy->mAffectsPhysics = 0;
    Turn(s.actor, s.restRot);
}

int DoorCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<HvcDoorState>(toy);
    if (!s) return 0;
    HVC_Globals().doorHits = 0;
    s->actor = toy->GetActor();
    s->restRot = PBActor_Rotation(s->actor);
    s->mirrored = int32_t(toy->params[0]);
    // Angle and velocity start at zero; the table's parameters supply the spring's three
    // constants.
    s->swing = {0.0f, 0.0f, toy->params[1], toy->params[2], toy->params[3]};
    s->justHit = 0;
    DoorRest(toy, *s);
    return 1;
}

// One held door holds the pair. A count of hits already begun holds them as well, so lamp 37 can't
// release the doors in the middle of it.
bool DoorsHeld(const CPBUnique* toy) {
    const HvcDoorState* left = DoorOf(FindToy(toy, "OmbrelDoor_Left"));
    const HvcDoorState* right = DoorOf(FindToy(toy, "OmbrelDoor_Right"));
    return (left && left->hold) || (right && right->hold) || HVC_Globals().doorHits > 0;
}

int DoorUpdate(CPBUnique* toy) {
    auto* s = DoorOf(toy);
    if (!s) return 1;
    const bool held = DoorsHeld(toy);
    // With exactly one active ball and the tower raised or the doors held, both doors become
    // solid. Otherwise this door lets balls through, though contacts can still set it swinging.
    if ((HVCSkyrnell_GetLevel() >= 2 || held) && ActiveBalls(toy) == 1) {
        for (const char* name : {"OmbrelDoor_Left", "OmbrelDoor_Right"})
            if (CPBTableObject* door = Find(toy, name)) door->mAffectsPhysics = 1;
    } else {
        toy->mAffectsPhysics = 0;
    }
    if (s->swing.velocity != 0.0f && !held) {
        const float d = s->swing.Step();
        // Ends the swing once it is slow and near its rest; otherwise the spring would go on with
        // ever smaller movements. justHit keeps a gentle new hit from being cancelled in its first
        // update. The volume is refreshed here, when the door has come to rest.
        if (std::fabs(s->swing.velocity) <= 0.1f && !s->justHit && std::fabs(d) < 5.0f) {
            s->swing.velocity = s->swing.angle = 0.0f;
            PBActor_RefreshVolume(s->actor);
        }
        // The mirrored door turns the other way for the same swing angle.
        const float z = s->mirrored ? s->restRot.z - s->swing.angle : s->restRot.z + s->swing.angle;
        PBActor_TurnTo(s->actor, {s->restRot.x, s->restRot.y, z});
    }
    s->justHit = 0;
    return 1;
}

// Counts knocks on held doors while the tower is down; other hits may set the door swinging with
// the ball's speed.
int DoorHit(CPBUnique* toy, ContactRecord* contact) {
    auto* s = DoorOf(toy);
    if (!s) return 1;
    HalvercrossToyGlobals& g = HVC_Globals();
    const int level = HVCSkyrnell_GetLevel();
    if ((s->hold || g.doorHits > 0) && g.tower && level == 1 && g.doorSoundTimer == 0) {
        // For 200 ms further contacts aren't counted, so one knock that touches in several frames
        // counts once.
        g.doorSoundTimer = 200;
        g.plungeTimer = 5000;
        // The Ombrel list isn't stopped by plungeTimer in TriggerPass, so it needs its own
        // cooldown to stay quiet.
        if (auto* ombrel = PBUnique_State<HvcSoundTriggerState>(FindToy(toy, "SoundTriggerOmbrel")))
            ombrel->cooldown = 5000;
        // Three knocks make one switch pulse. The first sets the count to 2, the second takes it
        // to 1, and the third takes it to 0 and pulses switch 78. The sounds follow as the base id
        // less 2, less 1, and the base id itself.
        if (s->hold && g.doorHits == 0)
            g.doorHits = 2;
        else if (g.doorHits > 0)
            --g.doorHits;
        if (g.doorHits == 0) Emu_PulseSwitch(kDoorSwitch, kPulseMs);
        Play(kDoorHitSound - RSID(g.doorHits));
        return 1;
    }
    // With the tower fully down or up a single ball can swing the door. At the middle level, or
    // without a tower, it takes more than one active ball.
    const bool swings = g.tower && (level == 1 || level == 3) ? true : ActiveBalls(toy) > 1;
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!swings || !ball) return 1;
    const CVector3& v = ball->mVelocity;
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) * gFrameScale;
    // The full speed of the ball counts, whatever its angle; the sign of its y velocity alone
    // picks the side.
    s->swing.velocity = v.y <= 0.0f ? -speed : speed;
    s->justHit = 1;
    return 1;
}

int DoorReset(CPBUnique* toy, int kind) {
    auto* s = DoorOf(toy);
    if (!s || !MachineReset(kind)) return 1;
    DoorRest(toy, *s);
    HVC_Globals().doorHits = 0;
    return 1;
}

// ---- Sound triggers ----

HvcSoundTriggerState* TriggerOf(CPBUnique* trigger) {
    return PBUnique_State<HvcSoundTriggerState>(trigger);
}

int TriggerCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<HvcSoundTriggerState>(toy);
    if (!s) return 0;
    s->armed = 1;
    s->direction = int32_t(toy->params[0]);
    HVC_Globals().plungeBall = 0;
    return 1;
}

// Players are numbered from 1; a number outside 1 to 4 answers ball 0.
int MachineBall() {
    const int p = EMUIO.CurrentPlayer;
    return p >= 1 && p <= 4 ? EMUIO.PlayerBall[p - 1] : 0;
}

int ControllerMode(const CPBUnique* toy) {
    return HVCController_Mode(FindToy(toy, "StandUpController"));
}

int TriggerUpdate(CPBUnique* toy) {
    auto* s = TriggerOf(toy);
    if (!s) return 1;
    PBCountDown(&s->cooldown);
    // Reloaded in each update of a mode with several balls, so the trigger stays silent for six
    // seconds after that ends.
    if (ControllerMode(toy) > 0 && ActiveBalls(toy) > 1) s->cooldown = 6000;
    HalvercrossToyGlobals& g = HVC_Globals();
    const int ball = MachineBall();
    HvcSoundTriggerState* loop = TriggerOf(FindToy(toy, "SoundTriggerPlungeLoop"));
    // Whichever trigger updates first after a change of ball arms the plunge loop again. Storing
    // the new number keeps the others from repeating it.
    if (ball != g.plungeBall && loop && !loop->armed) {
        g.plungeBall = ball;
        loop->armed = 1;
    }
    return 1;
}

int TriggerReset(CPBUnique*, int kind) {
    // With the stored number at 0, ball 1 of the next game counts as a new ball.
    if (kind == 0 || kind == 2 || kind == 5) HVC_Globals().plungeBall = 0;
    return 1;
}

bool Named(const CPBUnique* toy, const char* part) {
    return toy && std::strstr(toy->GetName(), part) != nullptr;
}

int TriggerPass(CPBUnique* toy, ContactRecord* contact) {
    auto* s = TriggerOf(toy);
    if (!s) return 1;
    const bool loop = Named(toy, "SoundTriggerPlungeLoop");
    if (loop) {
        // The switch is pulsed on each pass; being armed matters just for the sound.
        Emu_PulseSwitch(kPlungeLoopSwitch, kPulseMs);
        if (!s->armed) return 1;
        // Spent for this ball (the ball number is taken now, or the first ball would be armed again).
        s->armed = 0;
        HVC_Globals().plungeBall = MachineBall();
    }
    // Triggers of one group share the list, position and cooldown of a single member, so passing
    // two of them in a row doesn't play two sounds. The inlanes and the plunge loop use the Ombrel
    // list.
    CPBUnique* source = toy;
    if (Named(toy, "SoundTriggerTarget"))
        source = FindToy(toy, "SoundTriggerTargetC");
    else if (Named(toy, "SoundTriggerSmallTarget"))
        source = FindToy(toy, "SoundTriggerSmallTargetC");
    else if (Named(toy, "SoundTriggerRiver"))
        source = FindToy(toy, "SoundTriggerRiver");
    else if (Named(toy, "Inlane") || loop)
        source = FindToy(toy, "SoundTriggerOmbrel");
    HvcSoundTriggerState* list = TriggerOf(source);
    HalvercrossToyGlobals& g = HVC_Globals();
    const bool ombrel = Named(source, "SoundTriggerOmbrel");
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    const CVector3 v = ball ? ball->mVelocity : CVector3{};
    // The list must hold at least two sounds, since lastIndex is the count less one. The direction
    // is that of the trigger passed, while the cooldown belongs to the shared list. Sounds play
    // just with one active ball, no mode running and the tower down.
    if (!list || list->lastIndex <= 0 || (g.plungeTimer != 0 && !ombrel) || list->cooldown != 0 ||
        !SoundTrigger_DirectionMatches(s->direction, v) || ControllerMode(toy) != 0 || HVCSkyrnell_GetLevel() != 1 ||
        ActiveBalls(toy) != 1)
        return 1;
    const RSID sound = list->list[list->position];
    list->position += 1;
    if (list->position > list->lastIndex) {
        // The shuffle must run before position goes back to 0, because it finds the sound played
        // last through position.
        HVCSoundTrigger_Shuffle(source);
        list->position = 0;
    }
    g.plungeTimer = 4000;
    if (Named(source, "SoundTriggerUpKicker"))
        if (HvcSoundTriggerState* o = TriggerOf(FindToy(toy, "SoundTriggerOmbrel"))) o->cooldown = 3000;
    // The Ombrel list may play again after 500 ms; other lists wait twice the timer just set, 8000
    // ms.
    list->cooldown = ombrel ? 500 : 2 * g.plungeTimer;
    Play(sound);
    return 1;
}

// ---- Vostrel ----

void VostrelRest(HvcVostrelState& s) {
    // Needs switchNo, actor and restRot, so VostrelCreate fills them in first. A delay already
    // running isn't cleared.
    s.coilOn = 0;
    Emu_SetSwitch(s.switchNo, 0);
    s.angle = 0.0f;
    Turn(s.actor, s.restRot);
}

int VostrelCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<HvcVostrelState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->restRot = PBActor_Rotation(s->actor);
    s->speed = toy->params[0];
    s->switchNo = int32_t(toy->params[1]);
    s->lamp[0] = new CPBLamp();
    s->lamp[0]->Init(0, toy->mModel, 0, RomRsid(0x13EF, 0xB0), RomRsid(0x13EF, 0xAD), 0);
    s->lamp[1] = new CPBLamp();
    s->lamp[1]->Init(1, toy->mModel, 1, RomRsid(0x13EF, 0xAE), RomRsid(0x13EF, 0xAF), 0);
    VostrelRest(*s);
    return 1;
}

int VostrelSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<HvcVostrelState>(toy);
    if (!s) return 0;
    if (state == 0) {
        // The first release starts a wait of three seconds and its sound. delayUsed then stays
        // set, even through VostrelRest, so later releases let the part go back at once.
        if (s->delay == 0 && !s->delayUsed) {
            s->delayUsed = 1;
            s->delay = 3000;
            Play(kVostrelReleaseSound);
        }
        s->coilOn = 0;
    } else if (state == 1) {
        s->coilOn = 1;
    }
    return 0;
}

int VostrelUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<HvcVostrelState>(toy);
    if (!s) return 1;
    PBCountDown(&s->delay);
    bool moved = false;
    // Turns towards 180 while the coil is on and back to 0 once it is off and the delay has run
    // out. A coil that comes on halfway reverses the movement from the present angle.
    if (s->coilOn) {
        if (s->angle < 180.0f) {
            s->angle = std::min(180.0f, s->angle + s->speed);
            moved = true;
        }
    } else if (s->delay == 0 && s->angle > 0.0f) {
        s->angle = std::max(0.0f, s->angle - s->speed);
        moved = true;
    }
    // With restRot.x at 0 the switch closes above 90 degrees; exactly 90 still leaves it open.
    Emu_SetSwitch(s->switchNo, s->angle > s->restRot.x + 90.0f ? 1 : 0);
    const uint8_t lit = uint8_t(CPBTable::IsSolenoidOn(kVostrelSolenoid - 1));
    for (CPBLamp* lamp : s->lamp) {
        lamp->state = lit;
        lamp->ApplyState();
        lamp->Update();
    }
    if (moved) {
        Play(kVostrelMoveSound);
        Turn(s->actor, s->restRot + CVector3{s->angle, 0, 0});
    }
    return 1;
}

int VostrelReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<HvcVostrelState>(toy);
    if (s && MachineReset(kind)) VostrelRest(*s);
    return 1;
}

// ---- Bumper caps ----

void CapRest(CPBUnique* toy, HvcPopBumperState& s) {
    s.swing.angle = s.swing.velocity = 0.0f;
    toy->mAffectsPhysics = 0;
    Turn(s.actor, s.restRot);
}

int CapCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<HvcPopBumperState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->restRot = PBActor_Rotation(s->actor);
    s->swing = {0.0f, 0.0f, toy->params[1], toy->params[2], toy->params[3]};
    s->lamp[0] = new CPBLamp();
    s->lamp[0]->Init(0, toy->mModel, 0, RomRsid(0x13EF, 0xB0), RomRsid(0x13EF, 0xAD), 0);
    s->lamp[1] = new CPBLamp();
    s->lamp[1]->Init(1, toy->mModel, 0, RomRsid(0x13EF, 0xBE), RomRsid(0x13EF, 0xBD), 0);
    s->lampTimer = 0;
    CapRest(toy, *s);
    return 1;
}

int CapSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<HvcPopBumperState>(toy);
    if (s && state == 1) {
        // A fixed kick, whatever the ball's speed; CapUpdate then lets the spring bring the cap
        // back. The lamps stay lit for 250 ms.
        s->swing.velocity = 150.0f;
        s->lampTimer = 250;
    }
    return 1;
}

int CapUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<HvcPopBumperState>(toy);
    if (!s) return 1;
    toy->mAffectsPhysics = 1;
    PBCountDown(&s->lampTimer);
    for (CPBLamp* lamp : s->lamp) {
        lamp->state = s->lampTimer > 0 ? 1 : 0;
        lamp->ApplyState();
    }
    for (CPBLamp* lamp : s->lamp) lamp->Update();
    if (s->swing.velocity != 0.0f) {
        const float d = s->swing.Step();
        // Snaps a slow cap near its rest to exactly zero, which also stops the swing code from
        // running until the next kick.
        if (std::fabs(s->swing.velocity) <= 0.1f && std::fabs(d) < 5.0f) s->swing.velocity = s->swing.angle = 0.0f;
        PBActor_TurnTo(s->actor, s->restRot + CVector3{s->swing.angle, 0, 0});
    }
    return 1;
}

int CapReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<HvcPopBumperState>(toy);
    if (s && MachineReset(kind)) CapRest(toy, *s);
    return 1;
}

} // namespace halvercross_toys

// Built on first use and kept for the whole program, so its values outlast the toys. That is why
// TowerDestroy has to take its pointer out.
HalvercrossToyGlobals& HVC_Globals() {
    static HalvercrossToyGlobals globals;
    return globals;
}

HvcControllerState::~HvcControllerState() {
    delete lamp;
}

HvcVostrelState::~HvcVostrelState() {
    for (CPBLamp* l : lamp) delete l;
}

HvcPopBumperState::~HvcPopBumperState() {
    for (CPBLamp* l : lamp) delete l;
}

// Advances a sprung part by one update and answers its signed deflection. The angle is kept
// between 0 and 360 and folded for the spring: 350 counts as -10. With maxAngle 60, a kick of 150
// from rest reaches 150, is clamped to 60, and the new velocity is damping * 150 + spring * 60.
float HvcSpringSwing::Step() {
    angle += velocity;
    if (angle >= 360.0f) angle -= 360.0f;
    if (angle < 0.0f) angle += 360.0f;
    // The stop holds both ways: a part pushed back swings back, up to maxAngle.
    const float d = std::clamp(angle > 180.0f ? angle - 360.0f : angle, -maxAngle, maxAngle);
    angle = d < 0.0f ? d + 360.0f : d;
    // The spring constant has to be negative to pull the part back, as its product with the
    // deflection is added.
    velocity = damping * velocity + spring * d;
    return d;
}

// Bit 3 runs the motor and bit 2 reverses it: 8 means on, 12 means on and reversed. TowerUpdate
// acts on the flags in its next pass.
void HVCSkyrnellMotorHook(int value) {
    auto* s = PBUnique_State<HvcTowerState>(HVC_Globals().tower);
    if (!s) return;
    s->motorOn = (value >> 3) & 1;
    s->motorReverse = (value >> 2) & 1;
}

int HVCSkyrnell_GetLevel() {
    const auto* s = PBUnique_State<HvcTowerState>(HVC_Globals().tower);
    // 0 stands for no tower and equals none of the real levels 1 to 3.
    return s ? s->level : 0;
}

// Turns a recognised display scene into a mode and a set of raised targets. ControllerUpdate then
// carries the mode on, using the step and time set here.
int HVCController_OnDmdScene(CPBUnique* controller, int scene) {
    using namespace halvercross_toys;
    DebugTrace("DMD = %d\n", scene);
    auto* s = PBUnique_State<HvcControllerState>(controller);
    if (!s) return 1;
    // Starts a moving mode at step 0 with the middle target. Lowering comes first, so that target
    // may be set sinking and then rising again in the same call, and it continues from its present
    // depth.
    auto moving = [s](int mode, int figure) {
        s->mode = mode;
        s->step = 0;
        s->modeTimer = ModeTime(mode);
        LowerAll(*s);
        Raise(*s, figure, kPosB);
    };
    switch (scene) {
    case 32:
    case 113:
        moving(4, kKetrion);
        break;
    case 49:
    case 115:
        moving(5, kKetrion);
        break;
    case 46:
    case 114:
        moving(6, kTiberlak);
        break;
    case 58:
    case 116:
        moving(7, kTeomra);
        break;
    case 51:
        // Modes 1 to 3 hold three targets still, so step and modeTimer aren't set. Targets left up
        // from before aren't lowered.
        s->mode = 1;
        Raise(*s, kKetrion, kPosA);
        Raise(*s, kTiberlak, kPosB);
        Raise(*s, kKetrion, kPosC);
        break;
    case 52:
        s->mode = 2;
        Raise(*s, kTiberlak, kPosA);
        Raise(*s, kTeomra, kPosB);
        Raise(*s, kTiberlak, kPosC);
        break;
    case 60:
        s->mode = 3;
        for (int p = kPosA; p <= kPosC; ++p) Raise(*s, kTeomra, p);
        break;
    case 33:
    case 47:
    case 50:
    case 59:
        LowerAll(*s);
        s->mode = 0;
        break;
    case 40:
        Play(kGameOverSounds + RSID(RandomRange(0, 4)));
        break;
    default:
        break;
    }
    return 1;
}

int HVCController_Mode(const CPBUnique* controller) {
    const auto* s = PBUnique_State<HvcControllerState>(controller);
    return s ? s->mode : 0;
}

int HVCController_Step(const CPBUnique* controller) {
    const auto* s = PBUnique_State<HvcControllerState>(controller);
    return s ? s->step : 0;
}

int HVCBossTarget_Lower(CPBUnique* target) {
    auto* s = PBUnique_State<HvcBossTargetState>(target);
    // Just a target fully down ignores the call. One that is already sinking plays the sound again
    // but keeps its course.
    if (s && s->targetState != kHvcTargetDown) {
        halvercross_toys::Play(halvercross_toys::kTargetDownSound);
        s->targetState = kHvcTargetSinking;
    }
    return 1;
}

int HVCBossTarget_Raise(CPBUnique* target) {
    auto* s = PBUnique_State<HvcBossTargetState>(target);
    // A sinking target turns round at its present depth, without going to the bottom first.
    if (s && s->targetState != kHvcTargetUp) {
        halvercross_toys::Play(halvercross_toys::kTargetUpSound);
        s->targetState = kHvcTargetRising;
    }
    return 1;
}

int HVCTrapDoor_Open(CPBUnique* door, int holdMs) {
    auto* s = PBUnique_State<HvcTrapDoorState>(door);
    // Refused just when fully open, so the hold of an open door can't be extended. A closing door
    // opens again from its present angle, and one still opening takes the new hold time.
    if (!s || s->doorState == kHvcDoorOpen) return 0;
    s->doorState = kHvcDoorOpening;
    s->holdTimer = holdMs;
    return 1;
}

void HVCUpdateTimers() {
    HalvercrossToyGlobals& g = HVC_Globals();
    CPBTable* table = gCurrentTable;
    const bool launched = table && table->mBallLaunched;
    // The timer is held at 5000 while mBallLaunched is set and runs down afterwards, as long as
    // balls are in play. TriggerPass keeps its lists quiet until it reaches 0, except for the
    // Ombrel list.
    if (g.plungeTimer > 0 && !launched && table && table->CountBallsInPlay() != 0)
        PBCountDown(&g.plungeTimer);
    else if (launched)
        g.plungeTimer = 5000;
    PBCountDown(&g.doorSoundTimer);
}

// Takes consecutive sound ids from first on and zeroes the unused slots. A count of 4 gives first
// to first + 3 and a lastIndex of 3; a count beyond the slots is cut to fit.
void HVCSoundTrigger_Fill(CPBUnique* trigger, RSID first, int count) {
    auto* s = halvercross_toys::TriggerOf(trigger);
    if (!s) return;
    count = std::clamp(count, 0, kHvcSoundSlots);
    for (int i = 0; i < kHvcSoundSlots; ++i) s->list[i] = i < count ? first + RSID(i) : 0;
    s->lastIndex = std::max(0, count - 1);
    HVCSoundTrigger_Shuffle(trigger);
}

// Mixes the list in place so that a new round doesn't open with the sound just played, as far as
// the tries allow. Lists with fewer than two sounds answer 0 unchanged.
int HVCSoundTrigger_Shuffle(CPBUnique* trigger) {
    auto* s = halvercross_toys::TriggerOf(trigger);
    if (!s) return 0;
    const int n = std::min(s->lastIndex, kHvcSoundSlots - 1);
    if (n <= 0) return 0;
    std::memcpy(s->prevList, s->list, sizeof s->list);
    // position points past the last sound played. At the end of a list with lastIndex 3 it is 4,
    // so last becomes 3; with nothing played it is -1 and the first shuffle stands.
    const int last = s->position >= 1 ? std::min(s->position, n + 1) - 1 : -1;
    for (int tries = 0; tries < halvercross_toys::kShuffleTries; ++tries) {
        for (int i = 0; i < n; ++i) std::swap(s->list[i], s->list[RandomRange(0, n)]);
        // Compared with the copy made before shuffling, because the swaps may have moved the last
        // sound to another slot.
        if (last < 0 || s->list[0] != s->prevList[last]) break;
    }
    return 1;
}

int HalvercrossSkyrnellSet(CPBUnique* toy) {
    using namespace halvercross_toys;
    // The callbacks go in the order create, update, hit, solenoid, reset, destroy. Just the tower
    // gives a destroy callback, as the globals point to it.
    return ReelToys_Install(toy, {TowerCreate, TowerUpdate, AnswerContact, NoDefaultSolenoid, TowerReset, TowerDestroy});
}

int HalvercrossVostrelSet(CPBUnique* toy) {
    using namespace halvercross_toys;
    return ReelToys_Install(toy, {VostrelCreate, VostrelUpdate, AnswerContact, VostrelSolenoid, VostrelReset});
}

int HalvercrossBossTargetSet(CPBUnique* toy) {
    using namespace halvercross_toys;
    return ReelToys_Install(toy, {TargetCreate, TargetUpdate, TargetHit, NoDefaultSolenoid, TargetReset});
}

int HalvercrossControllerSet(CPBUnique* toy) {
    using namespace halvercross_toys;
    return ReelToys_Install(toy, {ControllerCreate, ControllerUpdate, AnswerContact, NoDefaultSolenoid, ControllerReset});
}

int HalvercrossTrapDoorSet(CPBUnique* toy) {
    using namespace halvercross_toys;
    return ReelToys_Install(toy, {TrapDoorCreate, TrapDoorUpdate, AnswerContact, NoDefaultSolenoid, TrapDoorReset});
}

int HalvercrossMagnetOptoSet(CPBUnique* toy) {
    using namespace halvercross_toys;
    return ReelToys_Install(toy, {OptoCreate, OptoUpdate, OptoHit, nullptr, OptoReset});
}

int HalvercrossOmbrelDoorSet(CPBUnique* toy) {
    using namespace halvercross_toys;
    return ReelToys_Install(toy, {DoorCreate, DoorUpdate, DoorHit, nullptr, DoorReset});
}

int HalvercrossSoundTriggerSet(CPBUnique* toy) {
    using namespace halvercross_toys;
    return ReelToys_Install(toy, {TriggerCreate, TriggerUpdate, TriggerPass, nullptr, TriggerReset});
}

int HalvercrossPopBumperSet(CPBUnique* toy) {
    using namespace halvercross_toys;
    // No hit callback: the cap is kicked by its solenoid, not by the contact itself.
    return ReelToys_Install(toy, {CapCreate, CapUpdate, nullptr, CapSolenoid, CapReset});
}
