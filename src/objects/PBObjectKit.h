#pragma once

#include "engine/Vector.h"

#include <cstdint>

// Forms that many playfield classes share: which table resets they obey, their mechanism
// sounds, switch reports, pushes, and the small actor and ball moves of their motions.

class CActor;
class CBoundingVolume;
class CPBBall;
class CPBTable;
class CPBTableObject;

// ---- Table resets (kinds: 0 new game, 1 machine restart, 2 table initialised, 4 game over,
// 5 machine restart done) ----
enum class PBResetRule {
    Always,  // every kind
    Usual,   // 0, 1, 2 and 5; 4 while the operator menu is closed
    Holding, // 1, 2 and 5; 0 and 4 while the operator menu is closed
    Kicking, // 1 and 5; 0 and 4 while the operator menu is closed
};
bool PBReset_Acts(int kind, PBResetRule rule);

// ---- Table ----
// The current table (null while none is loaded) and whether it runs an emulated machine.
CPBTable* PBTable();
bool PBTable_Emulated();
// The current table's switch set (closed 1) or cleared; nothing without a table.
void PBTable_SetSwitch(int number, int closed);
// 1 while the machine is tilted or a table mode switched the kicks off.
bool PBKicksOff();
// 1 while the table's game-over disable flag and the machine's game-over flag are both set.
bool PBGameOverPair();

// ---- Sounds and reports ----
// Mechanism sound index at the speed when its kind is set, else table sound tableSound at
// factor 1.0.
void PBObject_PlayMechOr(const CPBTableObject& object, int index, float speed, int tableSound);
// Mechanism sound index at the speed when its kind is set (else nothing).
void PBObject_PlayMech(const CPBTableObject& object, int index, float speed);
// The object's switch callback with (number, state), when it has one.
void PBObject_ReportSwitch(CPBTableObject& object, int number, int state);
// The object's solenoid vibration, when its duration is not 0.
void PBObject_VibrateSolenoid(const CPBTableObject& object);
// Push vector = the object's push strength ("MaxTransferVel") x the normal's x and y, z 0.
void PBObject_PushAlong(CPBTableObject& object, const CVector3& normal, float scale = 1.0f);
void PBObject_ClearPush(CPBTableObject& object);

// ---- Actor motions ----
// The actor's position and rotation (degrees); zero without an actor.
CVector3 PBActor_Position(const CActor* actor);
CVector3 PBActor_Rotation(const CActor* actor);
// The actor's orientation; the identity without an actor.
CQuaternion PBActor_Orientation(const CActor* actor);
// Moves or turns the actor's simulation object, without touching its volume.
void PBActor_MoveTo(CActor* actor, const CVector3& position);
void PBActor_TurnTo(CActor* actor, const CVector3& rotation);
// The actor at height z, its current x and y kept.
void PBActor_PlaceZ(CActor* actor, float z);
// The actor's collision volume re-placed at the actor (nothing without one).
void PBActor_RefreshVolume(CActor* actor);
// Enables or disables the actor's collision volume (nothing without one).
void PBActor_SetVolumeEnabled(CActor* actor, int enabled);
// The sphere that encloses a volume (its centre and radius); false for no volume.
bool PBVolume_EnclosingSphere(const CBoundingVolume* volume, CVector3* centre, float* radius);

// ---- Balls ----
// The velocity of the ball, of its post-contact record and of its simulation object.
void PBBall_SetAllVelocities(CPBBall* ball, const CVector3& v);
// The velocity that stops a caught ball without a zero vector (0.00001 on each axis).
constexpr float kPBHeldBallSpeed = 0.00001f;

// Swaps each axis of a velocity box so that minimum <= maximum.
void PBSortBox(CVector3* minimum, CVector3* maximum);

// Counts a timer of milliseconds down by the frame time, not below 0.
void PBCountDown(int32_t* timer);
