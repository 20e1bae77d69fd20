/*
 * Turns the merged pad state into a speed factor and a displacement, so that an edited point
 * follows the sticks as seen from the view camera.
 */
#include "testmode/StickEdit.h"

#include "platform/ControllerState.h"
#include "scene/SceneCamera.h"

#include <cmath>

float StickEdit_Factor(uint16_t fastButton, float fast, uint16_t slowButton, float base, float slow) {
    const uint16_t held = gMergedController.mButtons;
    float k = base;
    if (held & fastButton) k = fast;
    if (held & slowButton) k = slow;
    return k;
}

// The step is per call, not per second. With angleZ 90 and k 2, a left stick at (0, -1) adds 2 to
// x and leaves y.
CVector3 StickEdit_Move(CVector3 p, float k) {
    const float theta = gViewCamera.angleZ * 0.017453292f;
    const float a = gMergedController.mLeftStick[0] * k;
    const float b = gMergedController.mLeftStick[1] * k;
    const float c = gMergedController.mRightStick[1] * k;
    const float cs = std::cos(theta), sn = std::sin(theta);
    p.x += a * cs - b * sn;
    p.y -= a * sn + b * cs;
    p.z -= c;
    return p;
}

bool StickEdit_AnyInput() {
    return gMergedController.mLeftStick[0] != 0.0f || gMergedController.mLeftStick[1] != 0.0f ||
           gMergedController.mRightStick[1] != 0.0f;
}
