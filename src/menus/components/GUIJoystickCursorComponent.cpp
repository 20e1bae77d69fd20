/*
 * Turns a stick deflection into a move of the system cursor, then sends the screen a copy of the
 * event with the stick zeroed and the pointer at the new place. If the screen passes that copy
 * back here, the file-wide flag makes this component drop it. The clamping works in screen pixels;
 * only the copied event uses layout coordinates.
 */
#include "menus/components/GUIJoystickCursorComponent.h"

#include "menus/MenuPlatform.h"
#include "menus/components/ComponentSupport.h"
#include "menus/components/GUIComponentScreen.h"

#include <algorithm>

bool gJoystickCursorReentry = false;

int GUIJoystickCursorComponent::HandleInput(const SGUIEvent* event) {
    if (gJoystickCursorReentry) {
        gJoystickCursorReentry = false;
        return 1;
    }
    const MenuPlatformHooks& platform = MenuPlatform();
    int32_t left = 0, top = 0, right = 0, bottom = 0, x = 0, y = 0;
    if (!platform.windowRect(&left, &top, &right, &bottom) || !platform.cursorPos(&x, &y)) return 1;
    const bool inside = x >= left && x <= right && y >= top && y <= bottom;
    if (!inside || (event->mLeftStickX == 0.0f && event->mLeftStickY == 0.0f) || !platform.cursorPos(&x, &y))
        return 1;
    gJoystickCursorReentry = true;
    platform.showMouseCursor();
    // The cast truncates toward zero: at speed 21 a stick at 0.5 moves 10 pixels. From x 790, a
    // full deflection gives 811, clamped to a right edge of 800.
    const int32_t nx = std::clamp(x + int32_t(event->mLeftStickX * mSpeed), left, right);
    const int32_t ny = std::clamp(y + int32_t(event->mLeftStickY * mSpeed), top, bottom);
    platform.setCursorPos(nx, ny);
    // The screen sees the pointer where the controls are: in the layout of the back buffer.
    float px = float(nx), py = float(ny);
    int32_t cx = nx, cy = ny;
    if (platform.screenToClient(&cx, &cy)) {
        px = float(cx);
        py = float(cy);
        Component_ClientToLayout(&px, &py);
    }
    SGUIEvent copy = *event;
    copy.mLeftStickX = copy.mLeftStickY = 0.0f;
    copy.mPointerPos[0] = CVector2{px, py};
    if (mScreen) mScreen->HandleInput(&copy);
    gJoystickCursorReentry = false;
    return 2;
}

IGUIComponent* GUIJoystickCursorComponentSpecification::CreateComponent() {
    auto* c = new GUIJoystickCursorComponent();
    Component_ReadName(this, c);
    return c;
}
