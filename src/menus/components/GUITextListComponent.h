#pragma once

#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/IGUIComponent.h"

#include <cstdint>

class GUIButtonGeneric;
class GUIControlBase;

// Scrolls a screen of text labels stacked one under the other line by line: a new press of up or
// down, or a click on one of the component's two arrows ("UpArrow", "DownArrow"), moves every
// label by one line height while there is more text above or below the screen (at most one line
// per frame).
class GUITextListComponent : public GUINamedComponent {
public:
    ~GUITextListComponent() override;
    int Init(GUIComponentScreen* screen) override;
    int Activate(GUIComponentScreen*) override { return 1; }
    int Update(GUIComponentScreen* screen) override;
    int Render(GUIComponentScreen*) override;
    int HandleInput(const SGUIEvent* event) override;

    static void OnUpArrow(void* component);
    static void OnDownArrow(void* component);

    GUIButtonGeneric* mUpArrow = nullptr;   // owned
    GUIButtonGeneric* mDownArrow = nullptr; // owned
    GUIControlBase* mFirstVisible = nullptr;
    GUIControlBase* mLastVisible = nullptr;
    GUIControlBase* mFirst = nullptr;
    GUIControlBase* mLast = nullptr;
    int8_t mPendingStep = 0; // -1 one line up, +1 one line down
};

class GUITextListComponentSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    const char* GetClassName() const override { return "GUITextListComponentSpecification"; }
    // Null without the two arrow buttons.
    IGUIComponent* CreateComponent() override;
};
