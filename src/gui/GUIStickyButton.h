#pragma once

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIButtonSpecification.h"

class StickyPointer;

// A generic button that a sticky pointer sticks to. Around its hot spot lie a stick rectangle (by
// default 1.3 times the button's size) and a larger release rectangle (1.6 times): the pointer's
// hot spot entering the first makes the pointer stick, leaving the second lets it go. The
// rectangles are absolute screen coordinates that follow every move and resize. Selection itself
// is the pointer's work: it presses and releases the button after its select time.
class GUIStickyButton : public GUIButtonGeneric {
public:
    GUIStickyButton(float x, float y, RSID rsid, float stickPercentage, float releasePercentage,
                    uint16_t controllerButtons, GUIControlBase* parent);
    GUIStickyButton(float x, float y, float width, float height, RSID rsid, float stickPercentage,
                    float releasePercentage, uint16_t controllerButtons, GUIControlBase* parent);
    GUIStickyButton(const GUIStickyButton& other);

    GUIControlBase* Clone() override;
    void SetRect(const GUIRect& rect) override;
    void SetSize(const CVector2& size) override;
    void SetHeight(float height) override;
    void SetX(float x) override;
    void SetY(float y) override;
    void SetWidth(float width) override;
    void SetAlignX(int align) override;
    void SetAlignY(int align) override;
    // Attracts or lets go of the pointer; always 1.
    int Update() override;
    int WriteXML(FILE* file, int indent) override;

    void SetStickAreas(float stickPercentage, float releasePercentage);
    CVector2* GetHotspot(CVector2* out);
    int GetHotspotAlign();
    // A stick or release percentage of 0 keeps that rectangle's size.
    void SetHotspotAlign(int align, float stickPercentage, float releasePercentage);
    float GetStickAreaRatio();
    float GetReleaseAreaRatio();

    CVector2 mStickMin, mStickMax;
    CVector2 mReleaseMin, mReleaseMax;
    int16_t mHotspotX, mHotspotY;  // -1: no hot spot (the centre serves)
    StickyPointer* mStickyPointer; // not owned

private:
    void InitSticky(uint16_t controllerButtons, float stickPercentage, float releasePercentage);
    // The reference size of the hot-spot alignments, whole pixels.
    void ReferenceSize(int* w, int* h, bool quadWheneverImage);
    struct Deltas {
        CVector2 stickMin, stickMax, releaseMin, releaseMax;
    };
    Deltas TakeDeltas() const;
    void ApplyDeltas(const Deltas& d);
};

// The element GUIStickyButton: the button keys and mStickAreaPercentage,
// mReleaseAreaPercentage and mHotspotAlign.
class GUIStickyButtonSpecification : public GUIButtonSpecification {
public:
    explicit GUIStickyButtonSpecification(const XmlElement* element) : GUIButtonSpecification(element) {}
    const char* GetClassName() const override { return "GUIStickyButtonSpecification"; }
    GUIControlBase* CreateControl(GUIControlBase* parent) override;
};
