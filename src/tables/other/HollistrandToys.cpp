// The toys of Hollistrand: the hammer that a ball knocks up one of five levels by its speed (the
// level told the machine on switches 41 to 43), which falls back with a damped bounce when its
// solenoid fires; and the diverter that turns to a random angle and is solid while its solenoid
// is on. Each object keeps its own state.

#include "engine/Random.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ReelToys.h"
#include "tables/other/Hollistrand.h"

#include <cmath>
#include <cstdlib>

namespace hollistrand_toys {

// The levels run from 0 to 4, so the tables indexed by level hold kTopLevel + 1 entries.
constexpr int kTopLevel = 4;
constexpr int kLevelSwitches[3] = {41, 42, 43};
// Each row gives the states of switches 41, 42 and 43 for one level, so level 2 closes only switch
// 43. Neighbouring levels differ in one switch.
constexpr int kLevelCode[kTopLevel + 1][3] = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}};
constexpr uint8_t kDebounceUpdates = 5;
constexpr int32_t kFallUpdates = 120;
// The fall speeds are degrees an update, added to the first rotation angle.
constexpr float kFallStart = 5.0f, kFallGain = 0.3f, kBounce = -0.3f, kFallRest = 1.0f;

void Turn(HollistrandHammerState* s, float firstAngle) {
    s->rotation.x = firstAngle;
    PBActor_TurnTo(s->actor, s->rotation);
}

// This keeps the level, the three switches, the elasticity and the angle in step, so a level
// change should go through here. A higher level turns the hammer to a smaller angle: with a step
// of 10 degrees, level 3 stands 30 below baseAngle.
void SetLevel(CPBUnique* toy, HollistrandHammerState* s, int level) {
    s->level = level;
    for (int i = 0; i < 3; ++i) PBTable_SetSwitch(kLevelSwitches[i], kLevelCode[level][i]);
    toy->mPhysics.elasticity = s->levelValues[level];
    Turn(s, s->baseAngle - float(level) * s->angleStep);
}

int HammerCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<HollistrandHammerState>(toy);
    if (!s) return 0;
    // The object's parameters are four speed thresholds (0 to 3), the angle step (4), the hold
    // time in ms (5) and the elasticity for levels 0 to 4 (6 to 10).
    const float* p = toy->params;
    s->actor = toy->GetActor();
    s->rotation = PBActor_Rotation(s->actor);
    s->baseAngle = s->rotation.x;
    for (int i = 0; i < 4; ++i) s->thresholds[i] = p[i];
    s->angleStep = p[4];
    s->topHoldMs = p[5];
    for (int i = 0; i <= kTopLevel; ++i) s->levelValues[i] = p[6 + i];
    s->debounce = 0;
    SetLevel(toy, s, 0);
    return 1;
}

int HammerContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<HollistrandHammerState>(toy);
    const CPBBall* ball = CaptiveBall_ContactBall(contact);
    // Only a ball moving towards positive y counts, and not while an earlier hit is being
    // debounced.
    if (!s || !ball || ball->mVelocity.y <= 0.0f || s->debounce != 0) return 1;
    // The debounce starts even when the hit turns out too weak to raise the hammer.
    s->debounce = kDebounceUpdates;
    const float speed = ball->mVelocity.y;
    // With thresholds 10, 20, 30 and 40, a speed of 25 gives level 2, exactly 10 still gives level
    // 0, and 40 or more keeps the top level set here.
    int level = kTopLevel;
    if (speed <= s->thresholds[0])
        level = 0;
    else if (speed < s->thresholds[1])
        level = 1;
    else if (speed < s->thresholds[2])
        level = 2;
    else if (speed < s->thresholds[3])
        level = 3;
    // Another hard hit at the top restarts the hold time even though the level does not change.
    if (level == kTopLevel) s->topTimer = s->topHoldMs;
    // A hit can only raise the hammer; it comes down through HammerUpdate.
    if (level > s->level) SetLevel(toy, s, level);
    return 1;
}

int HammerSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<HollistrandHammerState>(toy);
    if (!s) return 1;
    if (state == 1) {
        s->fallCountdown = kFallUpdates;
        s->fallSpeed = kFallStart;
    }
    return s->level != 0 ? 1 : 0;
}

int HammerUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<HollistrandHammerState>(toy);
    if (!s) return 1;
    if (s->debounce > 0) --s->debounce;
    if (s->level == kTopLevel) {
        s->topTimer -= float(gFrameTimeMs);
        if (s->topTimer <= 0.0f) {
            s->topTimer = 0.0f;
            SetLevel(toy, s, kTopLevel - 1);
        }
    }
    // The fall moves only the angle and leaves the level, and so the switches, alone until it ends
    // in SetLevel.
    if (s->fallCountdown > 0) {
        float angle = s->rotation.x + s->fallSpeed;
        s->fallSpeed += kFallGain;
        // Past the rest angle the hammer is put back on it and the speed is reversed and damped.
        // Fired at level 0, the speed goes 5, 5.3, then -1.59 after the bounce; two updates later
        // it is -0.99, under kFallRest, and the fall ends.
        if (angle > s->baseAngle) {
            s->fallSpeed *= kBounce;
            angle = s->baseAngle;
        }
        Turn(s, angle);
        --s->fallCountdown;
        if (std::fabs(s->fallSpeed) < kFallRest) {
            s->fallCountdown = 0;
            SetLevel(toy, s, 0);
        } else if (s->fallCountdown == 0) {
            SetLevel(toy, s, 0);
        }
    }
    return 1;
}

int DiverterCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<HollistrandDiverterState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->rotation = PBActor_Rotation(s->actor);
    s->baseAngle = s->rotation.z;
    s->low = toy->params[0];
    s->high = toy->params[1];
    return 1;
}

int DiverterSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<HollistrandDiverterState>(toy);
    if (!s) return 1;
    if (state == 1) {
        // The offset runs from low to high, both ends included: with 10 and 30, a draw of 0 gives
        // 10 and 32767 gives 30. A low above high gives no offset.
        const float r = s->low <= s->high
                            ? s->low + float(std::abs(RandomNext()) % 32768) * (s->high - s->low) / 32767.0f
                            : 0.0f;
        // The offset is added to the angle at creation, so repeated firings do not add up.
        s->rotation.z = s->baseAngle + r;
        PBActor_TurnTo(s->actor, s->rotation);
        toy->mAffectsPhysics = 1;
    } else if (state == 0) {
        // Switching off only lets balls through; the diverter keeps its last angle.
        toy->mAffectsPhysics = 0;
    }
    return 1;
}

int Answer1(CPBUnique*) {
    return 1;
}
int Answer1Contact(CPBUnique*, ContactRecord*) {
    return 1;
}

} // namespace hollistrand_toys

int HollistrandHammerSet(CPBUnique* toy) {
    using namespace hollistrand_toys;
    return ReelToys_Install(toy, {.create = HammerCreate,
                                  .update = HammerUpdate,
                                  .contact = HammerContact,
                                  .solenoid = HammerSolenoid});
}

int HollistrandDiverterSet(CPBUnique* toy) {
    using namespace hollistrand_toys;
    return ReelToys_Install(toy, {.create = DiverterCreate,
                                  .update = Answer1,
                                  .contact = Answer1Contact,
                                  .solenoid = DiverterSolenoid});
}
