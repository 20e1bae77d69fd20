/*
 * Applies pad input to the global view camera and prints the camera's values. TestCamera_Fly reads
 * one input event, pans along the heading, then turns, tilts and handles the triggers, whose
 * meaning depends on the X and B buttons. Tilt and distance changes go through small helpers that
 * clamp after each change, so other callers of those helpers get the same limits. The steps are
 * per call and scale with the three global rates, which TestCamera_StepRate can step up or down.
 */
#include "testmode/TestCamera.h"

#include "engine/SafeArea.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"
#include "platform/SGUIEvent.h"
#include "scene/SceneCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

float gTestCameraMoveRate = 10.0f;
float gTestCameraRotateRate = 1.0f;
float gTestCameraPitchRate = 1.0f;

namespace test_camera {

constexpr float kRadians = 0.017453292f;
constexpr uint32_t kPadX = 0x0001, kPadB = 0x0002, kLeftTrigger = 0x0040, kRightTrigger = 0x0080;

// Moves the camera d along the ground direction a (degrees, counted from the x axis).
void Move(float a, float d) {
    gViewCamera.y += std::sin(a * kRadians) * d;
    gViewCamera.x += std::cos(a * kRadians) * d;
}

// The wrap comes first because it also turns a tilt that is not finite into 0, which the lower
// limit then lifts to 20.
void ClampPitch() {
    gViewCamera.angleX = TestCamera_WrapAngle(gViewCamera.angleX);
    if (gViewCamera.angleX < 20.0f) gViewCamera.angleX = 20.0f;
    if (gViewCamera.angleX > 180.0f) gViewCamera.angleX = 180.0f;
}

void ClampDistance() {
    if (gViewCamera.distance < 0.0f) gViewCamera.distance = 0.0f;
    if (gViewCamera.distance > 7500.0f) gViewCamera.distance = 7500.0f;
}

} // namespace test_camera

float TestCamera_WrapAngle(float degrees) {
    // Infinity would keep a loop below running for ever, and NaN would pass both loops unchanged.
    // Ordinary values lose or gain whole turns: 725 becomes 5 and -30 becomes 330.
    if (!std::isfinite(degrees)) return 0.0f;
    while (degrees >= 360.0f) degrees -= 360.0f;
    while (degrees < 0.0f) degrees += 360.0f;
    return degrees;
}

int TestCamera_PitchUp(float amount) {
    gViewCamera.angleX += amount;
    test_camera::ClampPitch();
    return 1;
}

int TestCamera_PitchDown(float amount) {
    gViewCamera.angleX -= amount;
    test_camera::ClampPitch();
    return 1;
}

int TestCamera_ZoomIn() {
    gViewCamera.distance -= gTestCameraMoveRate;
    test_camera::ClampDistance();
    return 1;
}

int TestCamera_ZoomOut() {
    gViewCamera.distance += gTestCameraMoveRate;
    test_camera::ClampDistance();
    return 1;
}

float TestCamera_StepRate(float rate, int direction, float max) {
    if (direction > 0) {
        rate += rate < 0.1f ? 0.01f : 0.1f;
        return rate > max ? max : rate;
    }
    if (rate <= 0.1f) {
        rate -= 0.01f;
        return rate < 0.01f ? 0.01f : rate;
    }
    rate -= 0.1f;
    return rate < 0.1f ? 0.1f : rate;
}

void TestCamera_Fly(const SGUIEvent& e) {
    using namespace test_camera;
    if (!gTestCameraFlyEnabled) return;
    // The heading is read before the right stick changes it, so the pan uses the direction from
    // before this step's turn.
    const float h = gViewCamera.angleZ, m = gTestCameraMoveRate;
    const uint32_t held = e.mButtonsHeld;
    if (!gTestCameraPanLocked) {
        const float lx = e.mLeftStickX, ly = e.mLeftStickY;
        // The ground direction of the heading is 90 - h. With h 0 and a rate of 10, a full push
        // right moves along angle 0 and adds 10 to x.
        if (lx < 0.0f) Move((90.0f - h) + 90.0f, -lx * m);
        if (lx > 0.0f) Move((90.0f - h) - 90.0f, lx * m);
        // An upward push is negative, so this is a negative distance along the backward direction,
        // which comes out as forward.
        if (ly < 0.0f) Move((90.0f - h) + 180.0f, ly * m);
        if (ly > 0.0f) Move(90.0f - h, -ly * m);
    }
    const float turn = e.mRightStickX * gTestCameraRotateRate;
    if (held & kPadB)
        gViewCamera.angleY = TestCamera_WrapAngle(gViewCamera.angleY + turn);
    else
        gViewCamera.angleZ = TestCamera_WrapAngle(gViewCamera.angleZ + turn);
    if (e.mRightStickY < 0.0f) TestCamera_PitchUp(-e.mRightStickY * gTestCameraPitchRate);
    if (e.mRightStickY > 0.0f) TestCamera_PitchDown(e.mRightStickY * gTestCameraPitchRate);

    float& vd = gViewCamera.zoom;
    // X takes precedence over B for the triggers, although B still sends the turn to angleY when
    // both are held.
    if (held & kPadX) {
        if (held & kLeftTrigger) TestCamera_ZoomIn();
        if (held & kRightTrigger) TestCamera_ZoomOut();
    } else if (held & kPadB) {
        if (held & kLeftTrigger) {
            // At a move rate of 10, a zoom of 3 falls by 1 and a zoom of 0.5 by 0.1. The floor of
            // 0.1 keeps the zoom positive.
            vd -= vd > 1.0f ? m * 0.1f : m * 0.01f;
            if (vd < 0.1f) vd = 0.1f;
        }
        if (held & kRightTrigger) {
            vd += vd > 1.0f ? m * 0.01f : m * 0.001f;
            if (vd < 0.1f) vd = 0.1f;
        }
    } else {
        if (held & kLeftTrigger) gViewCamera.z -= m;
        if (held & kRightTrigger) gViewCamera.z += m;
    }
}

void TestCamera_DrawReadout() {
    GuiPlatform::Font_SetStyle(85);
    GuiPlatform::SetTextAlign(0);
    const int line = GuiPlatform::Font_GetLineHeight();
    const int x = gSafeArea.right - 180;
    int y = gSafeArea.top;
    const struct {
        const char* format;
        float value;
    } values[] = {{"X:%.1f", gViewCamera.x},         {"Y:%.1f", gViewCamera.y},
                  {"Z:%.1f", gViewCamera.z},         {"XA:%.1f", gViewCamera.angleX},
                  {"YA:%.1f", gViewCamera.angleY},   {"ZA:%.1f", gViewCamera.angleZ},
                  {"ZM:%.1f", gViewCamera.distance}, {"VD:%.1f", gViewCamera.zoom}};
    // The lines on one panel, as the screens' texts over the table have, so that they read on
    // whatever lies under them (the playfield, a menu's buttons).
    char text[sizeof values / sizeof values[0]][64];
    float width = 0.0f;
    // The texts are formatted and measured before anything is drawn, because the panel has to go
    // under them and needs the widest line.
    for (size_t i = 0; i < std::size(values); ++i) {
        std::snprintf(text[i], sizeof text[i], values[i].format, double(values[i].value));
        width = std::max(width, float(GuiPlatform::Font_MeasureLine(text[i], nullptr, nullptr)));
    }
    int ox = 0, oy = 0;
    GuiPlatform::GetTextOrigin(&ox, &oy);
    // The panel position includes the text origin, whereas Font_Printf below gets x and y without
    // it.
    GUITextLabel::DrawBacking(float(x + ox), float(y + oy), width, float(line) * float(std::size(text)));
    for (const char* t : text) {
        GuiPlatform::Font_Printf(x, y, "%s", t);
        y += line;
    }
}
