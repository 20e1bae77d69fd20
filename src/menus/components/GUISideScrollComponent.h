#pragma once

#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/IGUIComponent.h"

#include <cstdint>

class GUIButtonGeneric;
class GUIComponentScreen;
class GUIControlBase;

// Scrolls the children of its screen vertically (the grid with its categories, or a plain list):
// its two arrows (the "left" one toward the top of the content, the "right" one toward its end),
// the mouse wheel and the scroll requests of the screen's other components step the content;
// after each step the content glides until a row lines up with the top, and controls outside the
// visible band take no input. The arrows belong to the component, not to the screen.
class GUISideScrollComponent : public GUINamedComponent {
public:
    enum State : int32_t {
        kGlide = 0,
        kStepToTop = 1,
        kStepToEnd = 2,
        kRequestUp = 3,
        kRequestDown = 4,
        kIdle = 5
    };

    ~GUISideScrollComponent() override;
    int Init(GUIComponentScreen*) override { return 1; }
    int Activate(GUIComponentScreen*) override { return 1; }
    int Update(GUIComponentScreen* screen) override;
    int Render(GUIComponentScreen*) override;
    void SetActive(int active) override;
    int HandleInput(const SGUIEvent* event) override;
    void OnNavigate(int direction) override;

    void StepToTop(GUIComponentScreen* screen);
    void StepToEnd(GUIComponentScreen* screen);
    // One frame of the glide; true when the glide has ended.
    bool GlideFrame(GUIComponentScreen* screen);
    // Moves the content by dy and updates which controls take input.
    void MoveContent(GUIComponentScreen* screen, float dy);
    void GlideTo(float target) {
        mGlideTarget = target;
        mGliding = 1;
    }

    GUIButtonGeneric* mLeftArrow = nullptr;  // owned
    GUIButtonGeneric* mRightArrow = nullptr; // owned
    float mGlideTarget = 0.0f;
    int32_t mGliding = 0; // a glide target is set (any place, the top of the screen included)
    float mScrollSpeed = 10.0f;
    float mStepFactor = 1.0f;
    int32_t mState = kGlide;
};

class GUISideScrollComponentSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    const char* GetClassName() const override { return "GUISideScrollComponentSpecification"; }
    int ProcessChildElement(const XmlElement*) override { return 1; }
    IGUIComponent* CreateComponent() override;
};
