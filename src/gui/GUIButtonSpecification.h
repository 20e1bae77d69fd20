#pragma once

#include "gui/GUICallback.h"
#include "gui/GUIControlSpecification.h"

class GUIButtonGeneric;
class GUIGraphic;
class GUISlider;
class GUITextLabel;

// The element GUIButtonGeneric (and the base of the highlight and sticky button elements):
// the settings of one button, its callbacks found by name in the GUI manager's registries, and
// the child controls made from its child elements while it is read: the first GUITextLabel is
// the label, the next two are attached labels; a GUISlider; up to four GUIGraphic; up to two
// nested GUIButtonGeneric elements as attached buttons. CreateControl hands them to the button.
class GUIButtonSpecification : public GUIControlSpecification {
public:
    static constexpr int kMaxGraphics = 4;
    static constexpr int kMaxAttachedButtons = 2;
    static constexpr int kMaxAttachedLabels = 2;
    static constexpr int kDescriptionSize = 256;

    explicit GUIButtonSpecification(const XmlElement* element);
    ~GUIButtonSpecification() override;

    const char* GetClassName() const override { return "GUIButtonSpecification"; }
    bool LoadValueFromElement(const XmlElement* element) override;
    GUIControlBase* CreateControl(GUIControlBase* parent) override;

    GUICallback mPressedCallbackWithPtr;
    GUICallback mReleasedCallbackWithPtr;
    GUICallback mPressCallback;
    GUICallback mDownCallback;
    GUICallback mReleaseCallback;
    GUICallback mDoubleClickCallback;
    GUITextLabel* mLabel;
    GUISlider* mSlider;
    GUIGraphic* mGraphics[kMaxGraphics];
    int32_t mNumGraphics;
    GUIButtonGeneric* mAttachedButtons[kMaxAttachedButtons];
    int32_t mNumAttachedButtons;
    int32_t mNumAttachedLabels;
    GUITextLabel* mAttachedLabels[kMaxAttachedLabels];
    int32_t mHandedOver;
    int32_t mAlignXGiven, mAlignYGiven;
    char mDescription[kDescriptionSize];

protected:
    // The model settings every button element gives its button.
    void ApplyModelSettings(GUIButtonGeneric* button);
    // Hands the label (or makes one from the text), the slider, the graphics and the attached
    // buttons to the button; the attached labels too when takeLabels is set.
    void HandOverChildren(GUIButtonGeneric* button, int font, bool takeLabels);
};

// A nested button element built through a temporary *Specification object (no parent).
GUIButtonGeneric* GUIButtonSpecification_CreateFromElement(const XmlElement* element);
