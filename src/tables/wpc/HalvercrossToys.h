#pragma once

// The toys of table 90 (Halvercross). The tower that a cam motor lifts through three levels (its
// motor flags come from the machine's register of solenoids 25 to 28 through
// HVCSkyrnellMotorHook); nine boss targets, three figures at three positions, that sink and rise;
// the controller ("StandUpController") that the table hands every recognised display scene: it
// sets a mode (three raised targets, or one target moving between the positions during
// multiball), drops the drop-target bank while the tower stands at its middle level, picks the
// trough wall, runs the force field of mode 7 and tells the doors whether to stay shut; the magnet
// optos; the trap door the table opens; the two doors of the Ombrel cabinet, which count hits
// while held; sound triggers that play from shared shuffled lists; the Vostrel hand tool with its
// two lamps; the wobbling bumper caps.

#include "engine/ResourceArchive.h"
#include "engine/Vector.h"
#include "tables/common/ToyMotion.h"

#include <cstdint>

class CActor;
class CPBLamp;
class CPBMultiLamp;
class CPBObjectBank;
class CPBTableObject;
class CPBTrap;
class CPBUnique;

struct HvcTowerState {
    CActor* actor;
    CVector3 basePos;
    float height;    // lift above basePos
    float speed;     // value 0: cam degrees an update
    float maxHeight; // value 1
    uint32_t motorOn;
    uint32_t motorReverse;
    ToyCam cam;
    int32_t level; // 1 bottom, 2 middle, 3 top
};

enum : int32_t { kHvcTargetUp = 0, kHvcTargetSinking = 1, kHvcTargetDown = 2, kHvcTargetRising = 3 };

struct HvcBossTargetState {
    CActor* actor;
    CVector3 pos; // raised
    float depth;
    float maxDepth; // value 0
    float speed;    // value 1
    int32_t targetState;
};

// The boss targets in the controller's order: Ketrion, Tiberlak, Teomra, each at A, B, C.
constexpr int kHvcBossTargets = 9;

struct HvcControllerState {
    ~HvcControllerState();
    CPBObjectBank* bank;
    CPBUnique* boss[kHvcBossTargets];
    CPBTableObject* troughWall[3];
    CPBUnique* door[2];
    CPBMultiLamp* lamp;
    int32_t lampFrame;
    int32_t lampTimer;     // ms
    int32_t doorOpenTimer; // updates
    CPBTrap* troughTrap[2];
    int32_t mode; // 0 none; 1-3 three-target sets; 4-7 one moving target
    int32_t step; // 0..3, the moving target's position
    int32_t modeTimer;
    CActor* actor; // the force field's graphic
    CPBUnique* forceFieldOpto;
    int32_t forceFieldTimer;
    CPBUnique* magnetOpto;
    int32_t forceFieldBlock;
    int32_t blockTime; // value 0, ms
};

struct HvcMagnetOptoState {
    CPBTableObject* magnet; // the first link's object
    int32_t holdTimer;
    int32_t coolTimer;
    int32_t switchNo; // value 0; 0 none
    int32_t holdTime; // value 1, ms
    uint32_t enabled;
    CPBUnique* controller; // set for "MagnetOptoA"
};

enum : int32_t { kHvcDoorClosed = 0, kHvcDoorClosing = 1, kHvcDoorOpen = 2, kHvcDoorOpening = 3 };

struct HvcTrapDoorState {
    int32_t doorState;
    CActor* actor;
    CVector3 restRot;
    float angle;
    float openSpeed;  // value 0
    float closeSpeed; // value 1
    float openAngle;  // value 2
    int32_t holdTimer;
};

// A part that swings on a spring after a push (the Ombrel doors and the bumper caps): the angle
// runs by the velocity, kept in [0, 360) (350 is 10 the other way) and stopped at maxAngle either
// way; the spring pulls it back by its signed angle and the damping calms it.
struct HvcSpringSwing {
    float velocity;
    float angle;
    float maxAngle; // value 1
    float spring;   // value 2
    float damping;  // value 3

    // One step: the signed angle (-180, 180] it stands at afterwards.
    float Step();
};

struct HvcDoorState {
    uint32_t hold; // the controller keeps the doors shut
    CActor* actor;
    uint32_t justHit;
    int32_t mirrored; // value 0: the angle is taken off the rest rotation's z
    HvcSpringSwing swing;
    CVector3 restRot;
};

constexpr int kHvcSoundSlots = 20;

struct HvcSoundTriggerState {
    RSID list[kHvcSoundSlots];
    RSID prevList[kHvcSoundSlots];
    int32_t lastIndex; // 0: no list
    int32_t cooldown;  // ms
    int32_t direction; // value 0
    int32_t position;  // sounds played since the last shuffle
    uint32_t armed;    // the plunge loop's
};

struct HvcVostrelState {
    ~HvcVostrelState();
    CActor* actor;
    CVector3 restRot;
    uint32_t coilOn;
    float angle; // 0 .. 180
    float speed; // value 0
    int32_t switchNo;
    int32_t delay;
    uint32_t delayUsed;
    CPBLamp* lamp[2];
};

struct HvcPopBumperState {
    ~HvcPopBumperState();
    CActor* actor;
    HvcSpringSwing swing;
    CVector3 restRot;
    CPBLamp* lamp[2];
    int32_t lampTimer;
};

// Program-wide values of the toys: the boss targets' switch rotation and the plunge timer live
// across games and table loads; the rest is the table's.
struct HalvercrossToyGlobals {
    CPBUnique* tower = nullptr;
    int32_t bossSwitch = 0;
    int32_t lastBossSwitch = 0;
    int32_t doorHits = 0;
    int32_t doorSoundTimer = 0;
    int32_t plungeTimer = 15000;
    int32_t plungeBall = 0;
};
HalvercrossToyGlobals& HVC_Globals();

int HalvercrossSkyrnellSet(CPBUnique* toy);
int HalvercrossVostrelSet(CPBUnique* toy);
int HalvercrossBossTargetSet(CPBUnique* toy);
int HalvercrossControllerSet(CPBUnique* toy);
int HalvercrossTrapDoorSet(CPBUnique* toy);
int HalvercrossMagnetOptoSet(CPBUnique* toy);
int HalvercrossOmbrelDoorSet(CPBUnique* toy);
int HalvercrossSoundTriggerSet(CPBUnique* toy);
int HalvercrossPopBumperSet(CPBUnique* toy);

// The machine's write of solenoids 25 to 28: bit 3 runs the tower's motor, bit 2 reverses it.
void HVCSkyrnellMotorHook(int value);
// The tower's level; 0 without a tower.
int HVCSkyrnell_GetLevel();

// The scene (0..132) the table recognised: modes, targets and the game-over sounds. 1.
int HVCController_OnDmdScene(CPBUnique* controller, int scene);
// The controller's mode and its moving target's step (0 without a controller).
int HVCController_Mode(const CPBUnique* controller);
int HVCController_Step(const CPBUnique* controller);
int HVCBossTarget_Lower(CPBUnique* target);
int HVCBossTarget_Raise(CPBUnique* target);

// The trap door opens and holds open for holdMs, unless it stands open already: 0 then (or
// without a door), else 1.
int HVCTrapDoor_Open(CPBUnique* door, int holdMs);

// Once an update, from the table: the plunge and door-sound timers.
void HVCUpdateTimers();
// The trigger's list: `count` (at most 20) sounds from `first` on, the last index count - 1, then
// shuffled. Nothing for a toy of another kind.
void HVCSoundTrigger_Fill(CPBUnique* trigger, RSID first, int count);
// The trigger's list shuffled over its entries 0..lastIndex, its first sound never the one played
// last; 0 when it has no list.
int HVCSoundTrigger_Shuffle(CPBUnique* trigger);
