#pragma once

// The captive-ball toy that several tables register under their own set names: one of the table's
// balls, taken 100 ms after creation (and after each machine reset) from a ball slot of the
// toy's parameters and kept at the place of its first linked object, kicked by a bumper toy when
// the ball in play strikes the bumper while the captive ball rests against this toy.
//
// Parameters: Vars[0] the speed scale, Vars[1..3] the kick velocity, Vars[4] the ball slot
// (0-based). The kick is r x the kick velocity, r the striking ball's y speed over the speed
// scale, limited to 0..1.

#include "engine/Vector.h"
#include "objects/PBContact.h"

#include <cstdint>

class CPBBall;
class CPBUnique;

struct CaptiveBallState {
    CPBBall* ball;        // the held ball (none until taken)
    int32_t armed;        // the held ball touched the toy since the last kick
    int32_t kickHoldOff;  // ms
    CVector3 hold;        // the actor position of the object of Links[0]
    int32_t takeTimer;    // ms until the ball is taken
    CVector3 kick;        // Vars[1..3]
    float speedScale;     // Vars[0]
    int32_t slot;         // Vars[4]
    int32_t zSpeed;       // the kick scales with the striking ball's z speed instead of its y speed
};

constexpr int kCaptiveBallTakeMs = 100;
constexpr int kCaptiveBallKickHoldOffMs = 100;
constexpr float kCaptiveBallLostZ = -500.0f;

// The captive-ball toy's setter: the create, update, contact and reset below, the shared destroy.
int CaptiveBall_Set(CPBUnique* toy);
int CaptiveBall_OnCreate(CPBUnique* toy);
int CaptiveBall_OnUpdate(CPBUnique* toy);
// Arms the toy when the contact's ball is its held ball and the kick hold-off is over.
int CaptiveBall_OnActorEvent(CPBUnique* toy, ContactRecord* contact);
// Kinds 1, 2, 5 (and 0, 4 while the coin-door screen is closed): disarmed, hold-off 0, the held
// ball back at the hold position; kinds 1, 2, 5 also restart the take timer.
int CaptiveBall_OnReset(CPBUnique* toy, int kind);
// The bumper's kick of a captive-ball toy, with the bumper's contact.
int CaptiveBall_Kick(CPBUnique* toy, ContactRecord* contact);
// One frame of the captive ball; excludeFlippers: the taken ball never touches the objects
// "FlipperLeft" and "FlipperRight".
int CaptiveBall_Step(CPBUnique* toy, bool excludeFlippers);

// The keep flags and set-up of a ball a toy takes for its own: contact-sound hold-off 2000 ms,
// put in play, left out of the steering, the nudges and the attendant's reset (and of the other
// balls' contacts when hold is set), placed at the position with no velocity.
void CaptiveBall_Take(CPBBall* ball, const CVector3& at, int hold);
// Both flippers' actors never collide with the ball.
void CaptiveBall_ExcludeFlippers(CPBBall* ball);
// The ball of the contact's moving actor, or of its other actor.
CPBBall* CaptiveBall_ContactBall(const ContactRecord* contact);
// The striking ball's y speed (z speed with zSpeed) over the scale, limited to 0..1 (0 for no
// ball or scale).
float CaptiveBall_KickFactor(const ContactRecord* contact, float speedScale, bool zSpeed = false);

// The captive bumper's setter: keeps the object of Links[0], kicks it on a contact.
int CaptiveBumper_Set(CPBUnique* toy);
int CaptiveBumper_OnActorEvent(CPBUnique* toy, ContactRecord* contact);
// A state block of one pointer: the table object named by Links[0].
int LinkedToy_OnCreate(CPBUnique* toy);
// The same state with the table object of that name (a table whose toys name it in code).
int LinkedToy_CreateNamed(CPBUnique* toy, const char* name);
CPBUnique* LinkedToy_Target(const CPBUnique* toy);
