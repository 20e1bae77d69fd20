#pragma once

#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/IGUIComponent.h"

// On screens meant for the mouse, the pad's left stick moves the system cursor: while the cursor
// is over the main window and the stick is deflected, the cursor moves by up to 21 pixels per
// event (kept inside the window) and the screen is handed a pointer event at the new place with
// the stick at rest, so its controls react as if the mouse had moved.
class GUIJoystickCursorComponent : public GUINamedComponent {
public:
    int Init(GUIComponentScreen* screen) override {
        mScreen = screen;
        return 1;
    }
    int Activate(GUIComponentScreen*) override { return 1; }
    int Update(GUIComponentScreen*) override { return 1; }
    int HandleInput(const SGUIEvent* event) override;

    GUIComponentScreen* mScreen = nullptr;
    float mSpeed = 21.0f;
};

// Set while the screen handles the event the component made (so it does not move twice).
extern bool gJoystickCursorReentry;

class GUIJoystickCursorComponentSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    const char* GetClassName() const override { return "GUIJoystickCursorComponentSpecification"; }
    IGUIComponent* CreateComponent() override;
};
