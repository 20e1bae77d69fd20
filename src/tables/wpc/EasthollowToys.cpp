/*
 * Moves two toys, whose handlers the Set functions at the end install. The head keeps no motion
 * state of its own: the motor hook writes two flags, and HeadUpdate turns the actor while the
 * first is set and works out the two facing states from the new angle. The arm is a small state
 * machine: its solenoid handler picks a phase or starts a release countdown, and ArmUpdate steps
 * the phase and swaps between three models. The motor flags are shared by every head, while the
 * rest of the state belongs to the single toy.
 */
#include "tables/wpc/EasthollowToys.h"

#include "emu/core/EmuSwitches.h"
#include "engine/ResourceArchive.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CVisibleObject.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"

uint32_t SHWYetiMotorOn = 0;
uint32_t SHWYetiMotorReverse = 0;

namespace easthollow_toys {

constexpr int kFrontSwitch = 86, kBackSwitch = 87;
constexpr uint32_t kModelPackage = 0x0AC3;
constexpr int32_t kReleaseMs = 100;

// Replaces only the z angle; x and y are read back from the actor, so any tilt it was placed with
// stays.
void TurnHeadTo(CPBUnique* toy, float angle) {
    const CVector3 r = PBActor_Rotation(toy->GetActor());
    PBActor_TurnTo(toy->GetActor(), {r.x, r.y, angle});
}

void RestHead(CPBUnique* toy, EasthollowHeadState* s) {
    s->front = s->back = 0;
    Emu_SetSwitch(kFrontSwitch, 0);
    Emu_SetSwitch(kBackSwitch, 0);
    TurnHeadTo(toy, 0.0f);
}

// Parameter 0 says whether this head reports switches, and parameter 1 is its turn in degrees per
// update. Returns 0 when no state could be made.
int HeadCreate(CPBUnique* toy) {
    EasthollowHeadState* s = PBUnique_MakeState<EasthollowHeadState>(toy);
    if (!s) return 0;
    s->reportsSwitches = int32_t(toy->params[0]);
    s->speed = toy->params[1];
    RestHead(toy, s);
    return 1;
}

// A switch reported when its state changes; closed while the state is 0.
void Report(int32_t& stored, int state, int switchNumber) {
    if (state == stored) return;
    stored = state;
    Emu_SetSwitch(switchNumber, state ? 0 : 1);
}

int HeadUpdate(CPBUnique* toy) {
    EasthollowHeadState* s = PBUnique_State<EasthollowHeadState>(toy);
    // With the motor off the head stays at its angle and the switches keep their last values.
    if (!s || !SHWYetiMotorOn) return 1;
    float angle = PBActor_Rotation(toy->GetActor()).z + (SHWYetiMotorReverse ? -s->speed : s->speed);
    // Keeps the angle from 0 up to 360, as the range tests below expect: 358 + 5 gives 363 and
    // becomes 3, while 2 - 5 gives -3 and becomes 357. One correction is enough as long as the
    // speed stays below 360.
    if (angle >= 360.0f)
        angle -= 360.0f;
    else if (angle < 0.0f)
        angle += 360.0f;
    TurnHeadTo(toy, angle);
    if (!s->reportsSwitches) return 1;
    // The two half circles overlap by a quarter, so the pair tells the quarter faced: front and
    // back are 1 and 1 at 45 degrees, 0 and 1 at 135, 0 and 0 at 225, 1 and 0 at 315.
    Report(s->front, angle < 90.0f || angle > 270.0f ? 1 : 0, kFrontSwitch);
    Report(s->back, angle < 180.0f ? 1 : 0, kBackSwitch);
    return 1;
}

int HeadReset(CPBUnique* toy, int kind) {
    EasthollowHeadState* s = PBUnique_State<EasthollowHeadState>(toy);
    if (s && ReelToys_ResetKind(kind)) RestHead(toy, s);
    return 1;
}

// Without an actor, a visible object or a loaded model, the arm keeps the model it had. The value
// of shown must stay within 0 to 2, as it indexes the array unchecked.
void ShowArm(CPBUnique* toy, EasthollowArmState* s) {
    CVisibleModelObject* visible = toy->GetActor() ? toy->GetActor()->GetVisible() : nullptr;
    void* model = s->models[s->shown];
    if (visible && model) visible->SetModel(static_cast<MeshHeader*>(model));
}

void RestArm(CPBUnique* toy, EasthollowArmState* s) {
    s->shown = s->phase = s->releaseMs = 0;
    ShowArm(toy, s);
    // A resting arm lets balls through, whatever collisionFollows says.
    toy->mAffectsPhysics = 0;
}

int ArmCreate(CPBUnique* toy) {
    EasthollowArmState* s = PBUnique_MakeState<EasthollowArmState>(toy);
    if (!s) return 0;
    s->collisionFollows = int32_t(toy->params[3]);
    for (int i = 0; i < 3; ++i) {
        const int item = int(toy->params[i]);
        // An item number outside 0 to 0xFFFF leaves the slot null, which ShowArm skips.
        s->models[i] = item >= 0 && item <= 0xFFFF ? LoadResource(RomRsid(kModelPackage, uint32_t(item))) : nullptr;
    }
    RestArm(toy, s);
    return 1;
}

int ArmUpdate(CPBUnique* toy) {
    EasthollowArmState* s = PBUnique_State<EasthollowArmState>(toy);
    if (!s) return 1;
    // The countdown runs before the phase step, so the update that ends it already shows the arm
    // halfway. With frames of 16 ms, 100 ms run out on the seventh update.
    if (s->releaseMs > 0) {
        s->releaseMs -= gFrameTimeMs;
        if (s->releaseMs <= 0) {
            s->releaseMs = 0;
            s->phase = 1;
        }
    }
    // Phases 3 and 1 last a single update and show the halfway model. Swinging out gives model 1
    // and then 2; falling back gives 1 and then 0. Where collision follows the arm, it switches
    // together with the halfway model in both directions.
    switch (s->phase) {
    case 0:
        s->shown = 0;
        break;
    case 1:
        s->shown = 1;
        s->phase = 0;
        if (s->collisionFollows) toy->mAffectsPhysics = 0;
        break;
    case 2:
        s->shown = 2;
        break;
    default:
        s->shown = 1;
        s->phase = 2;
        if (s->collisionFollows) toy->mAffectsPhysics = 1;
        break;
    }
    ShowArm(toy, s);
    return 1;
}

// Switching off only starts the countdown; ArmUpdate does the falling. Switching on clears it, so
// a coil that drops out for less than 100 ms leaves the arm out, and an arm already out does not
// swing again.
int ArmSolenoid(CPBUnique* toy, int state, int) {
    EasthollowArmState* s = PBUnique_State<EasthollowArmState>(toy);
    if (!s) return 1;
    if (state == 0) s->releaseMs = kReleaseMs;
    if (state == 1) {
        if (s->phase != 2) s->phase = 3;
        s->releaseMs = 0;
    }
    return 1;
}

int ArmReset(CPBUnique* toy, int kind) {
    EasthollowArmState* s = PBUnique_State<EasthollowArmState>(toy);
    if (s && ReelToys_ResetKind(kind)) RestArm(toy, s);
    return 1;
}

} // namespace easthollow_toys

// The bits are independent: 1 turns the head forwards, 3 turns it backwards, and 2 leaves it
// standing because the motor bit is clear.
void SHWYetiMotorHook(int value) {
    SHWYetiMotorOn = uint32_t(value & 1);
    SHWYetiMotorReverse = uint32_t((value >> 1) & 1);
}

int EasthollowYetiHeadSet(CPBUnique* toy) {
    using namespace easthollow_toys;
    return ReelToys_Install(toy, {.create = HeadCreate,
                                  .update = HeadUpdate,
                                  .reset = HeadReset});
}

// Only the arm takes a solenoid handler; the head is driven through the register hook.
int EasthollowYetiArmSet(CPBUnique* toy) {
    using namespace easthollow_toys;
    return ReelToys_Install(toy, {.create = ArmCreate,
                                  .update = ArmUpdate,
                                  .solenoid = ArmSolenoid,
                                  .reset = ArmReset});
}
