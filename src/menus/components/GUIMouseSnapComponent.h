#pragma once

#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/IGUIComponent.h"

#include <cstdint>

class GUIControlBase;

// Puts the system cursor on a chosen button ("mButtonName") at the first update after its screen
// starts, and again after every activation with "mMoveOnReactivate". When the button is missing,
// hidden or inactive it falls back, for good, to the screen's "BackButton".
class GUIMouseSnapComponent : public GUINamedComponent {
public:
    int Init(GUIComponentScreen* screen) override;
    int Activate(GUIComponentScreen* screen) override;
    int Update(GUIComponentScreen* screen) override;
    int HandleInput(const SGUIEvent*) override { return 1; }

    void SnapCursor(GUIComponentScreen* screen);

    GUIControlBase* mTarget = nullptr;
    char mButtonName[32] = {};
    int32_t mMoveOnReactivate = 0;
    int32_t mPending = 1;
};

class GUIMouseSnapComponentSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    const char* GetClassName() const override { return "GUIMouseSnapComponentSpecification"; }
    IGUIComponent* CreateComponent() override;
};
