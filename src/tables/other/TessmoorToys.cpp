/*
 * Gives two table toys their behaviour through callbacks that share a state stored with each toy.
 * The metal plate works on timers: its solenoid counts the balls in a linked trap, and the updates
 * then fire them one by one while swapping a resting and a raised model. The clock has no update
 * at all; it moves only when TessmoorClock_Drive is called with the levels of its two lines. Both
 * return to their starting pose through their reset callbacks.
 */
#include "emu/core/EmuSwitches.h"
#include "objects/BallActors.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/other/Tessmoor.h"

#include <algorithm>

namespace tessmoor_toys {

constexpr RSID kPlateSound = 0x0FF80005;
constexpr int32_t kFirstFireMs = 500, kNextFireMs = 30;
constexpr float kLongestRestMs = 600000.0f;
constexpr int kClockSteps = 200;
constexpr int kClockSwitch = 59;
constexpr float kHandOffset = 8.0f; // degrees between the hand and the model's zero

CActor* ActorOf(CPBTableObject* object) {
    return object ? object->GetActor() : nullptr;
}

// ---- Metal plate ----

void ShowPlate(TessmoorPlateState* s, bool raised) {
    PBActor_Show(s->resting, raised ? 0 : 1);
    PBActor_Show(s->raised, raised ? 1 : 0);
}

int PlateCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<TessmoorPlateState>(toy);
    if (!s) return 0;
    *s = {};
    s->resting = ActorOf(toy->LinkedObject(0));
    s->raised = ActorOf(toy->LinkedObject(1));
    // Links 0 and 1 are the resting and raised models and link 2 is the trap. A link of another
    // kind leaves the trap null, and the plate then fires nothing.
    s->trap = dynamic_cast<CPBTrap*>(toy->LinkedObject(2));
    // A rest delay from the definition, whole ms in 0 .. 600 s (any other value is no delay).
    const float delay = toy->params[0];
    // The range test also turns away a NaN, which fails both comparisons, so the conversion to an
    // integer is always in range.
    s->restDelayMs = delay >= 0.0f && delay <= kLongestRestMs ? int32_t(delay) : 0;
    ShowPlate(s, false);
    return 1;
}

int PlateSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<TessmoorPlateState>(toy);
    if (!s || state != 1) return 1;
    TableSound_PlayResource(kPlateSound, uint32_t(TableSound_EffectsVolume()));
    s->ballsLeft = s->trap ? s->trap->IsHoldingBall() : 0;
    // With three balls held, the first leaves after 500 ms and the next two 30 ms apart. With none
    // held only the sound is played and the plate does not move.
    if (s->ballsLeft > 0) s->fireMs = kFirstFireMs;
    return 1;
}

int PlateUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<TessmoorPlateState>(toy);
    if (!s) return 1;
    // Handled before the firing below, so a rest delay set in this update starts to count in the
    // next one.
    if (s->restMs > 0 && (s->restMs -= gFrameTimeMs) <= 0) {
        s->restMs = 0;
        ShowPlate(s, false);
    }
    if (s->fireMs > 0 && (s->fireMs -= gFrameTimeMs) <= 0) {
        s->fireMs = 0;
        if (s->trap) s->trap->OnSolenoid(1, -1);
        ShowPlate(s, true);
        // One ball at most leaves in an update, since the timer starts afresh from 30 ms even
        // after a frame longer than that.
        if (--s->ballsLeft > 0)
            s->fireMs = kNextFireMs;
        else
            s->restMs = s->restDelayMs;
    }
    return 1;
}

int PlateReset(CPBUnique* toy, int) {
    if (auto* s = PBUnique_State<TessmoorPlateState>(toy)) {
        s->restMs = s->fireMs = s->ballsLeft = 0;
        ShowPlate(s, false);
    }
    return 1;
}

// ---- Clock ----

void Turn(const TessmoorClockState* s) {
    // The rotation is worked out from the stored base each time, so steps do not add up errors. At
    // the start the angle of 19.8 gives base.y - 27.8.
    PBActor_SetRotation(s->actor, {s->base.x, s->base.y - (s->angle + kHandOffset), s->base.z});
}

// The clock at its start: counter 11 with the lines at (0, 1), switch 59 open.
void ClockStart(TessmoorClockState* s) {
    s->motor = {11, 3}; // position 11, phase 3
    s->angle = float(s->motor.position) * 360.0f / float(kClockSteps);
    Emu_SetSwitch(kClockSwitch, 0);
    Turn(s);
}

int ClockCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<TessmoorClockState>(toy);
    if (!s) return 0;
    *s = {};
    s->actor = toy->GetActor();
    // Has to be read before ClockStart turns the actor, or the first turn would become part of the
    // base.
    if (CSimObject* sim = s->actor ? s->actor->GetTransform() : nullptr) s->base = *sim->GetRotation();
    ClockStart(s);
    return 1;
}

int ClockReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<TessmoorClockState>(toy);
    // Other kinds of reset leave the hand, the motor and the switch as they are.
    if (s && ReelToys_ResetKind(kind) == 2) ClockStart(s);
    return 1;
}

} // namespace tessmoor_toys

void TessmoorClock_Drive(TessmoorClockState* s, int a, int b) {
    using namespace tessmoor_toys;
    // Follow answers 0 when the lines bring no step, and then neither the switch nor the actor is
    // touched.
    if (!s || s->motor.Follow(a, b, kClockSteps) == 0) return;
    // The switch closes from position 99 on, where the hand is at 178.2 degrees. It comes from the
    // same position as the angle, so the machine and the picture agree.
    Emu_SetSwitch(kClockSwitch, s->motor.position >= 99 ? 1 : 0);
    s->angle = float(s->motor.position) * 360.0f / float(kClockSteps);
    Turn(s);
}

int TessmoorMetalPlateSet(CPBUnique* toy) {
    using namespace tessmoor_toys;
    return ReelToys_Install(
        toy, {.create = PlateCreate, .update = PlateUpdate, .solenoid = PlateSolenoid, .reset = PlateReset});
}

int TessmoorClockSet(CPBUnique* toy) {
    using namespace tessmoor_toys;
    return ReelToys_Install(toy, {.create = ClockCreate, .reset = ClockReset});
}
