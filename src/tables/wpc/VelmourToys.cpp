/*
 * Drives two motorised toys and ties them to the emulated machine: solenoid calls set flags and
 * countdowns, updates advance a cam angle and turn the actors from it, and the resulting swing
 * goes back to the ROM as switch states. Creation copies the tuning values out of the toy's params
 * and records the rest rotations, which later turns start from, so it has to come before the other
 * callbacks. The hand also passes a ball from a trap to its magnet and shares camera flags with
 * the table object. The install functions near the end hand these callbacks to the toy framework.
 */
#include "tables/wpc/VelmourToys.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/wpc/Velmour.h"

#include <algorithm>
#include <cmath>

namespace velmour_toys {

constexpr RSID kBookcaseSound = RomRsid(4137, 0);
constexpr RSID kHandSound = RomRsid(4137, 9);
constexpr RSID kDropSound = RomRsid(4137, 10);
constexpr int kOpenSwitch = 81, kClosedSwitch = 82, kDownSwitch = 84, kUpSwitch = 85;
constexpr int kMotorSolenoid = 25;
constexpr int kStopUpdates = 5;
constexpr int kReleaseUpdates = 6;
constexpr float kDropSpeed = -10.0f;
// A band around angle 0 that spans the wrap, so 355 and 3 both lie inside it while 20 does not.
constexpr float kLidClosedFrom = 352.0f, kLidClosedTo = 7.0f;
constexpr int32_t kCameraHoldMs = 1000;
constexpr float kRadians = 0.017453292f;

void Play(RSID rsid) {
    TableSound_PlayResource(rsid, uint32_t(TableSound_EffectsVolume()));
}

// Prefers the toy's own table and falls back to the current one when the toy or its table pointer
// is null.
CPBTable* TableOf(const CPBUnique* toy) {
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

// Null when there is no table or no object of that name.
CActor* ActorOf(const CPBTable* table, const char* name) {
    const CPBTableObject* object = table ? table->FindObject(name) : nullptr;
    return object ? object->GetActor() : nullptr;
}

void Turn(CActor* actor, const CVector3& rotation) {
    PBActor_TurnTo(actor, rotation);
    PBActor_RefreshVolume(actor);
}

// One step of the motor law after the motion: the stop countdown.
template <class State> void CountStop(State& s) {
    // Zero means that no stop is pending. As this runs after the motion, a countdown of 5 gives
    // five more steps: the fifth update still moves the toy, then clears running.
    if (s.stopCountdown > 0 && --s.stopCountdown <= 0) {
        s.stopCountdown = 0;
        s.running = 0;
    }
}

// Null when the current table is of another class, so callers test the result before they touch
// the camera fields.
CPBTableVelmour* Velmour() {
    return dynamic_cast<CPBTableVelmour*>(gCurrentTable);
}

// ---- Bookcase ----

void BookcaseRest(CPBUnique* toy, VelmourBookcaseState& s) {
    // Puts cam angle, swing, actors and switches back together; if one were left out, the ROM
    // would read a position that the model does not show.
    s.stopCountdown = 0;
    for (CActor* actor : {s.actor, s.pins}) Turn(actor, s.rest);
    for (CActor* target : s.targets) {
        PBActor_TurnTo(target, s.rest);
        // During creation the flag is not yet set by an update, so the targets are turned there
        // without a volume refresh.
        if (s.targetsKnown) PBActor_RefreshVolume(target);
    }
    toy->mAffectsPhysics = 1;
    s.cam.angle = 0.0f;
    s.swing = 0.0f;
    Emu_SetSwitch(kOpenSwitch, 0);
    Emu_SetSwitch(kClosedSwitch, 1);
    s.running = 0;
}

int BookcaseCreate(CPBUnique* toy) {
    VelmourBookcaseState* s = PBUnique_MakeState<VelmourBookcaseState>(toy);
    if (!s) return 0;
    const CPBTable* table = TableOf(toy);
    s->amplitude = toy->params[0];
    s->step = toy->params[1];
    s->openThreshold = toy->params[2];
    s->closedThreshold = toy->params[3];
    s->actor = toy->GetActor();
    // Has to be read before BookcaseRest turns anything. This one rotation also serves the pins
    // and the four targets, which take the bookcase's rotation and not their own.
    s->rest = PBActor_Rotation(s->actor);
    const char* targets[4] = {"Bookcase_TargetA", "Bookcase_TargetB", "Bookcase_TargetC", "Bookcase_TargetD"};
    for (int i = 0; i < 4; ++i) s->targets[i] = ActorOf(table, targets[i]);
    s->pins = ActorOf(table, "VisibleBookcasePins");
    BookcaseRest(toy, *s);
    return 1;
}

int BookcaseUpdate(CPBUnique* toy) {
    VelmourBookcaseState* s = PBUnique_State<VelmourBookcaseState>(toy);
    if (!s) return 1;
    s->targetsKnown = 1;
    if (s->running) {
        s->cam.Turn(s->step, true, true);
        s->swing = s->cam.Lift(s->amplitude);
        const CVector3 turned = {s->rest.x, s->rest.y, s->rest.z - s->swing};
        for (CActor* actor : {s->actor, s->pins, s->targets[0], s->targets[1], s->targets[2], s->targets[3]})
            Turn(actor, turned);
        // Both comparisons are strict, so with a closed threshold of 5 and an open one of 80, a
        // swing of 40 leaves both switches at 0, which is how the ROM sees a bookcase in transit.
        Emu_SetSwitch(kOpenSwitch, s->swing > s->openThreshold ? 1 : 0);
        Emu_SetSwitch(kClosedSwitch, s->swing < s->closedThreshold ? 1 : 0);
    }
    CountStop(*s);
    return 1;
}

int BookcaseSolenoid(CPBUnique* toy, int state, int) {
    VelmourBookcaseState* s = PBUnique_State<VelmourBookcaseState>(toy);
    if (!s) return 1;
    if (state) {
        s->running = 1;
        // Cancels a pending stop, so a short gap in the solenoid's drive does not halt the motor.
        s->stopCountdown = 0;
        Play(kBookcaseSound);
    } else {
        s->stopCountdown = kStopUpdates;
    }
    return 1;
}

int BookcaseReset(CPBUnique* toy, int kind) {
    VelmourBookcaseState* s = PBUnique_State<VelmourBookcaseState>(toy);
    if (s && ReelToys_ResetKind(kind)) BookcaseRest(toy, *s);
    return 1;
}

int AnswerContact(CPBUnique*, ContactRecord*) {
    return 1;
}

// ---- Hand ----

CVector3 TurnedZ(const CVector3& v, float degrees) {
    // Takes degrees: (1, 0, 0) turned by 90 becomes (0, 1, 0).
    const float a = degrees * kRadians, c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

CVector3 TurnedX(const CVector3& v, float degrees) {
    // Same convention about x: (0, 1, 0) turned by 90 becomes (0, 0, 1).
    const float a = degrees * kRadians, c = std::cos(a), s = std::sin(a);
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}

CPBBall* TrapBall(const VelmourHandState& s) {
    return s.trap ? s.trap->GetTrappedBall() : nullptr;
}

void HandRest(CPBUnique* toy, VelmourHandState& s) {
    s.stopCountdown = 0;
    Turn(s.actor, s.rest);
    toy->mAffectsPhysics = 1;
    s.cam.angle = 0.0f;
    s.lift = 0.0f;
    Emu_SetSwitch(kDownSwitch, 1);
    Emu_SetSwitch(kUpSwitch, 0);
    s.running = 0;
    s.lidOpening = 0.0f;
    Turn(s.lid, s.lidRest);
    s.armed = 0;
    s.heldBall = nullptr;
    s.releaseCountdown = 0;
}

int HandCreate(CPBUnique* toy) {
    VelmourHandState* s = PBUnique_MakeState<VelmourHandState>(toy);
    if (!s) return 0;
    const CPBTable* table = TableOf(toy);
    s->amplitude = toy->params[0];
    s->step = toy->params[1];
    s->upThreshold = toy->params[2];
    s->downThreshold = toy->params[3];
    s->grabLift = toy->params[4];
    s->lowLift = toy->params[5];
    s->dropPoint = {toy->params[6], toy->params[7], toy->params[8]};
    s->lidMaximum = toy->params[9];
    s->lidKnee = toy->params[10];
    s->actor = toy->GetActor();
    // Rest rotations and pivot are read before HandRest, which turns the actors to them.
    s->rest = PBActor_Rotation(s->actor);
    s->pivot = PBActor_Position(s->actor);
    s->lid = ActorOf(table, "VisiblePinkBoxTop");
    s->lidRest = PBActor_Rotation(s->lid);
    s->trap = dynamic_cast<CPBTrap*>(table ? table->FindObject("TrapA") : nullptr);
    if (CActor* magnet = ActorOf(table, "SkitterMagnetLoc")) {
        const CVector3 at = PBActor_Position(magnet);
        // Takes the hand's rest turn about z out of the offset, so that HandUpdate can apply the
        // hand's current rotation to it.
        s->magnetOffset = TurnedZ({at.x - s->pivot.x, at.y - s->pivot.y, at.z - s->pivot.z}, -s->rest.z);
    }
    HandRest(toy, *s);
    return 1;
}

// The lid's opening at the hand's angle: open by the knee of sin(angle / 2), closing again beyond.
float LidOpening(const VelmourHandState& s) {
    // Half the angle makes the sine rise from 0 at angle 0 to 1 at 180 and fall back to 0 at 360,
    // so one formula covers both the way out and the way back.
    const float sine = std::sin(s.cam.angle * kRadians / 2.0f);
    // With a knee of 0.5, a sine of 0.25 gives t = 0.5, the knee itself gives 1 at 60 degrees, and
    // the top of the swing at 180 gives (1 - 1) + 0.5 = 0.5. The two branches meet at 1, so the
    // lid does not jump. A knee of 0 is caught before the division.
    float t = sine <= s.lidKnee ? (s.lidKnee != 0.0f ? sine / s.lidKnee : 1.0f) : (1.0f - sine) + s.lidKnee;
    t = std::clamp(t, 0.0f, 1.0f);
    return s.lidMaximum * t;
}

void Drop(VelmourHandState& s) {
    // The caller guarantees a held ball; it is used here without a test.
    CPBBall* ball = s.heldBall;
    if (ball->mState != kPBBallInPlay) ball->SetHeld(0);
    PBBall_SetAllVelocities(ball, {0.0f, 0.0f, kDropSpeed});
    // Low in the swing the ball is moved to the fixed drop point; at or above lowLift it falls
    // from where the magnet last carried it.
    if (s.lift < s.lowLift) {
        ball->SetPosition(s.dropPoint.x, s.dropPoint.y, s.dropPoint.z);
        Play(kDropSound);
    }
    s.heldBall = nullptr;
    CPBTableVelmour* table = Velmour();
    // The player's camera comes back only if HandSolenoid took it. The hold time then keeps the
    // next motor pulse from taking it again at once.
    if (table && !RomTable_SpecialCameraOff() && table->mCameraRestorePending) {
        table->mCameraRestorePending = 0;
        table->RestorePlayerCamera();
        table->mCameraHoldMs = kCameraHoldMs;
    }
}

int HandUpdate(CPBUnique* toy) {
    VelmourHandState* s = PBUnique_State<VelmourHandState>(toy);
    if (!s) return 1;
    // Counted before the rest of the update, so when the sixth update after the magnet's release
    // clears armed, the Drop test below acts in that same update.
    if (s->releaseCountdown > 0 && --s->releaseCountdown <= 0) {
        s->releaseCountdown = 0;
        s->armed = 0;
    }
    if (s->running) {
        s->cam.Turn(s->step, true, true);
        // Uses the opening worked out in the previous update, since lidOpening is set further
        // down; the lid trails the hand by one step.
        Turn(s->lid, {s->lidRest.x + s->lidOpening, s->lidRest.y, s->lidRest.z});
        s->lift = s->cam.Lift(s->amplitude);
        Turn(s->actor, {s->rest.x - s->lift, s->rest.y, s->rest.z});
        s->lidOpening = LidOpening(*s);
        Emu_SetSwitch(kUpSwitch, s->lift > s->upThreshold ? 1 : 0);
        Emu_SetSwitch(kDownSwitch, s->lift < s->downThreshold ? 1 : 0);
    } else if (s->cam.angle >= kLidClosedFrom || s->cam.angle <= kLidClosedTo) {
        // Reached only with the motor stopped: near the rest angle the lid is shut fully, while a
        // hand stopped elsewhere leaves it as it was.
        s->lidOpening = 0.0f;
        Turn(s->lid, s->lidRest);
    }
    if (s->heldBall) {
        const CVector3 r = PBActor_Rotation(s->actor);
        // The x turn comes before the z turn; swapping them would carry the ball along a different
        // path. The hand's rotation is read after this update's motion, so the ball does not lag
        // behind it.
        const CVector3 offset = TurnedZ(TurnedX(s->magnetOffset, r.x), r.z);
        s->heldBall->SetPosition(s->pivot.x + offset.x, s->pivot.y + offset.y, s->pivot.z + offset.z);
        // Cleared on each carried update, so the ball builds up no speed of its own while it is
        // held.
        PBBall_SetAllVelocities(s->heldBall, {});
    }
    // Needs the magnet on, the hand above grabLift and nothing held yet. A ball taken here is
    // first placed at the magnet in the next update.
    if (s->armed && s->lift > s->grabLift && !s->heldBall) {
        if (CPBBall* ball = TrapBall(*s)) {
            s->heldBall = ball;
            // The ball is marked held before the trap lets go of it, so there is no moment when
            // neither has it.
            ball->SetHeld(1);
            PBBall_SetAllVelocities(ball, {});
            s->trap->ReleaseBall();
        }
    }
    if (!s->armed && s->heldBall) Drop(*s);
    CountStop(*s);
    return 1;
}

int HandSolenoid(CPBUnique* toy, int state, int solenoid) {
    VelmourHandState* s = PBUnique_State<VelmourHandState>(toy);
    if (!s) return 1;
    if (solenoid == kMotorSolenoid) {
        if (!state) {
            s->stopCountdown = kStopUpdates;
            return 1;
        }
        // A pulse that arrives while a stop is still counting down continues the same run, so the
        // sound is not started again.
        if (s->stopCountdown == 0) Play(kHandSound);
        s->running = 1;
        s->stopCountdown = 0;
        CPBTableVelmour* table = Velmour();
        // The camera is taken only for a ball waiting in the trap, and not while the hold set by
        // Drop lasts.
        if (table && TrapBall(*s) && !RomTable_SpecialCameraOff() && table->mCameraHoldMs <= 0) {
            table->mCameraRestorePending = 1;
            table->SelectDefaultCamera(0, 0);
        }
    } else if (state) {
        s->armed = 1;
        // Switching the magnet on again within the delay keeps the ball, so a pulsed coil does not
        // drop it between pulses.
        s->releaseCountdown = 0;
    } else {
        s->releaseCountdown = kReleaseUpdates;
    }
    return 1;
}

int HandReset(CPBUnique* toy, int kind) {
    VelmourHandState* s = PBUnique_State<VelmourHandState>(toy);
    if (s && ReelToys_ResetKind(kind)) HandRest(toy, *s);
    return 1;
}

} // namespace velmour_toys

int VLMSkitterHasTrapBall() {
    const CPBTable* table = gCurrentTable;
    auto* hand = dynamic_cast<CPBUnique*>(table ? table->FindObject("VisibleSkitter") : nullptr);
    const VelmourHandState* s = PBUnique_State<VelmourHandState>(hand);
    // Asks the trap and not heldBall. The run includes the updates after the solenoid goes off,
    // until CountStop clears running.
    return s && s->running && velmour_toys::TrapBall(*s) ? 1 : 0;
}

int VelmourBookShelfSet(CPBUnique* toy) {
    using namespace velmour_toys;
    return ReelToys_Install(toy,
                            {BookcaseCreate, BookcaseUpdate, AnswerContact, BookcaseSolenoid, BookcaseReset});
}

int VelmourSkitterSet(CPBUnique* toy) {
    using namespace velmour_toys;
    // The hand installs no contact callback, unlike the bookcase.
    return ReelToys_Install(toy, {HandCreate, HandUpdate, nullptr, HandSolenoid, HandReset});
}
