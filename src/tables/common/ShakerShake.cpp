/*
 * Turns the motor's on or off state into the table shake, one update at a time. Step has to keep
 * being called after the motor stops, because the fade-out happens there.
 */
#include "tables/common/ShakerShake.h"

#include "engine/Random.h"
#include "objects/CPBGameCamera.h"
#include "platform/FrameTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace shaker_shake {

float Kick() {
    return float(RandomNext()) * 0.28f / 32767.0f - 0.14f;
}

} // namespace shaker_shake

void ShakerShake::Step(bool running) {
    if (!running) {
        // A zero countdown makes the next run kick on its first update.
        kickMs = 0;
        for (float& shake : gTableShake) shake = std::fabs(shake) <= 0.1f ? 0.0f : shake * 0.9f;
        return;
    }
    float kick[2] = {0.0f, 0.0f};
    kickMs -= gFrameTimeMs;
    if (kickMs < 1) {
        kickMs = 50 + std::abs(RandomNext()) % 151;
        kick[0] = shaker_shake::Kick();
        kick[1] = shaker_shake::Kick();
    }
    for (int axis = 0; axis < 2; ++axis) {
        // From rest, a 0.14 kick gives 0.14 * 12 * 12 * 0.8 = 16.1.
        velocity[axis] = (kick[axis] * 12.0f - 0.03f * offset[axis]) * 12.0f * 0.8f + 0.8f * velocity[axis];
        offset[axis] = std::clamp(offset[axis] + velocity[axis], -100.0f, 100.0f);
        gTableShake[axis] = -(offset[axis] * gFrameScale);
    }
}
