#pragma once

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIButtonSpecification.h"

// A generic button whose image is animated while it is highlighted: the image steps through a
// range of consecutive frame RSIDs and back (pulsing), optionally after an opening pass through a
// first range. A release of a pulsing button is held back until a short forward run of the frames
// (the release flash) has reached the last frame; the flash always ends, so the release callbacks
// always run. A button with a 3D model pulses the alpha of its model pulse colour instead. While
// highlighted, the button shows its description in the label named "ButtonDescriptionLabel".
// States: 0 idle, 1 pressed, 2 highlighted. Clones and dumps are those of the generic button.
class GUIHighlightButton : public GUIButtonGeneric {
public:
    GUIHighlightButton(float x, float y, RSID rsid, RSID lastRSID, int align, const char* text, int font,
                       GUIControlBase* parent);
    GUIHighlightButton(float x, float y, float width, float height, RSID rsid, RSID lastRSID, int align,
                       const char* text, int font, GUIControlBase* parent);
    ~GUIHighlightButton() override;

    GUIControlBase* FindControl(int type, const char* name) override;
    void SetHighlighted(int on) override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    int Update() override;
    int Press() override;
    int Release() override;

    // Starts or stops the pulse; 1.
    int SetHighlight(int on);
    // Highlight without animation; 1.
    int SetStaticHighlight(int on);
    // Switches highlighting off for good.
    void DisableHighlight();

    int32_t mReleaseFlash;
    int32_t mHighlightEnabled;
    int32_t mFrameFirstRSID;
    int32_t mFirstPulseRSID;
    int32_t mLastPulseRSID;
    int32_t mFrameLastRSID;
    int32_t mPulsing;
    int32_t mAlwaysHighlighted;
    int32_t mChangeTime;
    int32_t mPulseTimer;
    int8_t mPulseDirection;
    int32_t mIgnoreReleaseOnPress;
    int32_t mIgnorePulseOnRelease;
    int32_t mIgnoreMouse;
    int32_t mHideAfterPass;
    // The controller press of the button was seen: only a release after it acts, never the
    // release of a key that went down on the screen before (a screen that opens on a key's press
    // would otherwise act on that key's release).
    int32_t mControllerPressSeen = 0;

private:
    void InitHighlightFields(RSID rsid, RSID lastRSID);
    // The quad shows rsid (when not 0) and mRSID follows.
    void ShowFrame(RSID rsid);
    // A release flash cut short by stopping the pulse runs its release at once.
    void FinishReleaseFlash();
};

// The element GUIHighlightButton: the keys of a button element and mLastRSID, mFirstPulseRSID,
// mLastPulseRSID, mPulsing, mChangeTime, mAlwaysHighlighted and the ignore flags.
class GUIHighlightButtonSpecification : public GUIButtonSpecification {
public:
    explicit GUIHighlightButtonSpecification(const XmlElement* element) : GUIButtonSpecification(element) {}

    const char* GetClassName() const override { return "GUIHighlightButtonSpecification"; }
    GUIControlBase* CreateControl(GUIControlBase* parent) override;
};
