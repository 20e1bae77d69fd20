#pragma once

#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/IGUIComponent.h"

#include <cstdint>

class GUIButtonGeneric;
class GUIComponentScreen;
class GUIControlBase;

// Turns its screen into a drawer that a button ("mButtonName") slides open and closed over
// another screen ("mScreenName"): opening moves the drawer's controls by the travel (from
// "mClosePosX/Y" to "mOpenPosX/Y") a fraction ("mOpenSpeed", "mCloseSpeed") of it per frame.
// While it is open, the controls of the other screen under it take no input, and clicks on the
// parts of the other screen outside it (caught by invisible buttons) close it.
class GUIOpenCloseComponent : public GUINamedComponent {
public:
    enum State : int32_t { kOpen = 0, kClosed = 1, kOpening = 4, kClosing = 5 };
    enum Catcher { kLeft, kRight, kTop, kBottom, kCatchers };

    ~GUIOpenCloseComponent() override;
    int Init(GUIComponentScreen* screen) override;
    int Activate(GUIComponentScreen* screen) override;
    int Update(GUIComponentScreen* screen) override;
    int Render(GUIComponentScreen*) override;
    int HandleInput(const SGUIEvent* event) override;

    static void Toggle(void* component);
    static void Close(void* component);
    // Makes the controls of the screen (searched into nested screens) that overlap the panel
    // inactive; the panel itself is left alone.
    static void DeactivateCovered(GUIControlBase* screen, GUIControlBase* panel);

    float mTravelX = 0.0f, mTravelY = 0.0f;
    float mMovedX = 0.0f, mMovedY = 0.0f;
    GUIComponentScreen* mOtherScreen = nullptr;
    GUIButtonGeneric* mCatchers[kCatchers] = {}; // owned
    float mOpenSpeed = 0.0f;
    float mCloseSpeed = 0.0f; // negative
    int32_t mState = kClosed;
    char mButtonName[32] = {};
    char mScreenName[32] = {};

private:
    // One step of the motion; true when it finished.
    bool Step(GUIComponentScreen* screen, bool opening);
};

class GUIOpenCloseComponentSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    const char* GetClassName() const override { return "GUIOpenCloseComponentSpecification"; }
    int ProcessChildElement(const XmlElement*) override { return 1; }
    IGUIComponent* CreateComponent() override;
};
