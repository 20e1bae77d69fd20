// The toys of Cresswater: the ramp that its motor tilts up and down (switches 52 and 53 tell
// where it is; a ball it catches while coming down is dropped at a fixed spot) and the ramp
// lights, whose picture follows solenoid 11 and lamp 12.

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "table/CPBTable.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/LampPictureToy.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/other/Cresswater.h"

#include <algorithm>

namespace cresswater_toys {

constexpr RSID kRiseSound = RomRsid(0x105C, 7), kFallSound = RomRsid(0x105C, 6);
constexpr CVector3 kDropPoint = {557.27f, 1529.46f, -534.82f};
constexpr CVector3 kDropVelocity = {0.0f, 0.0f, -10.0f};
constexpr int kUpSwitch = 52, kDownSwitch = 53;
// The catch window in degrees of motor phase, lower end included and upper end not, and the height
// the ball must be under.
constexpr float kCatchFrom = 180.0f, kCatchBelow = 342.0f, kCatchHeight = -340.0f;
constexpr RSID kLightTextures = RomRsid(0x1052, 0);
constexpr int kLightSolenoid = 11, kLightLamp = 12;

void Play(RSID sound) {
    TableSound_PlayResource(sound, uint32_t(TableSound_EffectsVolume()));
}

// The ramp at rest: flat, solid, motor off, down switch closed.
void Rest(CPBUnique* toy, CresswaterRampState* s) {
    // RampUpdate writes the two switches only while the motor runs, so they have to be set here
    // for a ramp that stands still. The actor and baseRotation must already be filled in, which is
    // why RampCreate calls this last.
    s->motor.angle = 0.0f;
    s->tilt = 0.0f;
    s->motorOn = s->riseLatch = s->fallLatch = 0;
    PBActor_TurnTo(s->actor, s->baseRotation);
    toy->mAffectsPhysics = 1;
    Emu_SetSwitch(kUpSwitch, 0);
    Emu_SetSwitch(kDownSwitch, 1);
    PBActor_RefreshVolume(s->actor);
}

int RampCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<CresswaterRampState>(toy);
    if (!s) return 0;
    s->tiltRange = toy->params[0];
    s->speed = toy->params[1];
    s->upLimit = toy->params[2];
    s->downLimit = toy->params[3];
    s->actor = toy->GetActor();
    s->baseRotation = PBActor_Rotation(s->actor);
    s->captured = nullptr;
    Rest(toy, s);
    return 1;
}

int RampSolenoid(CPBUnique* toy, int state, int) {
    // Switching the motor off keeps the phase, so the ramp stops where it stands and goes on from
    // there when the solenoid comes back.
    if (auto* s = PBUnique_State<CresswaterRampState>(toy)) s->motorOn = state == 1 ? 1 : 0;
    return 1;
}

int RampUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<CresswaterRampState>(toy);
    if (!s) return 1;
    if (s->motorOn) {
        // The sounds are judged on the phase left by the previous update. Each latch lets its
        // sound play once a turn: the rise past 0.5 degrees, the fall past 180.
        if (s->motor.angle > 0.5f && !s->riseLatch) {
            s->riseLatch = 1;
            Play(kRiseSound);
        }
        if (s->motor.angle > 180.0f && !s->fallLatch) {
            s->fallLatch = 1;
            Play(kFallSound);
        }
        s->motor.Turn(s->speed, true, true);
        // A full turn is recognised by the phase being exactly 0 after Turn; only then can both
        // sounds play again.
        if (s->motor.angle == 0.0f) s->riseLatch = s->fallLatch = 0;
        s->tilt = s->motor.Lift(s->tiltRange);
        const CVector3& b = s->baseRotation;
        PBActor_TurnTo(s->actor, {b.x + s->tilt, b.y, b.z});
        // Both switches follow the new tilt. Between the two limits neither is closed, as long as
        // downLimit lies below upLimit.
        Emu_SetSwitch(kUpSwitch, s->tilt > s->upLimit ? 1 : 0);
        Emu_SetSwitch(kDownSwitch, s->tilt < s->downLimit ? 1 : 0);
        PBActor_RefreshVolume(s->actor);
    }
    // Stands outside the motor test, so a ball caught just before the motor stops is still
    // released. The ball is moved, gets the drop velocity for the previous frame too, and only
    // then does the ramp become solid again.
    if (CPBBall* ball = s->captured) {
        ball->SetPosition(kDropPoint.x, kDropPoint.y, kDropPoint.z);
        PBBall_SetAllVelocities(ball, kDropVelocity);
        ball->mPrevFrameVelocity = kDropVelocity;
        toy->mAffectsPhysics = 1;
        s->captured = nullptr;
    }
    return 1;
}

// Catches a ball only while the motor runs, in the falling part of the turn: at phase 200 and
// height -400 it is caught, at phase 342 or height -340 it is not. The ramp stops affecting
// physics until RampUpdate has moved the ball away.
int RampContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<CresswaterRampState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !ball || !s->motorOn) return 1;
    if (s->motor.angle < kCatchFrom || s->motor.angle >= kCatchBelow) return 1;
    if (PBActor_Position(ball->BallActor()).z >= kCatchHeight) return 1;
    s->captured = ball;
    toy->mAffectsPhysics = 0;
    return 1;
}

int RampReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<CresswaterRampState>(toy);
    if (!s) return 1;
    if (ReelToys_ResetKind(kind)) Rest(toy, s);
    s->captured = nullptr;
    return 1;
}

int LightsCreate(CPBUnique* toy) {
    // Clamping comes before the conversion because a float too large for int has no defined
    // result. The largest item leaves room for its three pictures: 65520 + 2 = 65522, still below
    // 65536.
    const int item = int(std::clamp(toy->params[0], 0.0f, 65520.0f));
    return LampPicture_Create(toy, kLightTextures + RSID(item), 3);
}

int LightsUpdate(CPBUnique* toy) {
    // The solenoid wins over the lamp: with both on, picture 1 is shown; with neither, picture 0.
    const int picture = CPBTable::IsSolenoidOn(kLightSolenoid) ? 1 : CPBTable::IsLampOn(kLightLamp) ? 2 : 0;
    return LampPicture_Show(toy, picture);
}

} // namespace cresswater_toys

int CresswaterRampSet(CPBUnique* toy) {
    using namespace cresswater_toys;
    return ReelToys_Install(toy, {.create = RampCreate,
                                  .update = RampUpdate,
                                  .contact = RampContact,
                                  .solenoid = RampSolenoid,
                                  .reset = RampReset});
}

int CresswaterRampLightsSet(CPBUnique* toy) {
    using namespace cresswater_toys;
    return ReelToys_Install(toy, {.create = LightsCreate, .update = LightsUpdate});
}
