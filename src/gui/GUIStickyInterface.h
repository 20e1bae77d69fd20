#pragma once

#include "gui/GUIControlSpecification.h"
#include "gui/GUIUserInterface.h"

class GUIStickyButton;
class StickyPointer;

// A UI for pointer play: one sticky pointer and a set of sticky buttons, every button linked to
// the pointer, over a background bitmap; the pointer (its first child) is drawn over all others.
class GUIStickyInterface : public GUIUserInterface {
public:
    using ButtonList = std::vector<GUIStickyButton*, StlHeapAllocator<GUIStickyButton*>>;

    GUIStickyInterface(RSID backgroundRSID, float width, float height, float x, float y);
    GUIStickyInterface(float x, float y, const ButtonList& buttons, StickyPointer* pointer,
                       RSID backgroundRSID);
    // Copies of the children (the buttons linked to the copied pointer); the copy keeps type 14
    // and does not own the background.
    GUIStickyInterface(const GUIStickyInterface& other);
    ~GUIStickyInterface() override;

    GUIControlBase* Clone() override;
    int SetRSID(RSID rsid) override;
    int LoadResources() override;
    int Render() override;
    int WriteXML(FILE* file, int indent) override;
    // The children from the second on, then the first.
    int RenderChildren() override;
    // Links a sticky pointer and sticky buttons in either order of adding.
    GUIControlBase* AddChild(GUIControlBase* control) override;
    int Activate() override;
    int BuildFromSpecification(const char* fileName, RSID rsid) override;

    int Setup(float x, float y, float width, float height, const ButtonList& buttons, StickyPointer* pointer,
              RSID backgroundRSID);

    uint32_t mOwnsBackground;

private:
    void ReleaseBackground();
};

// The element GUIStickyInterface: mBackroundRSID, mWidth, mHeight, mX, mY, one StickyPointer,
// GUIStickyButton elements and any other controls.
class GUIStickyInterfaceSpec : public GUIControlSpecification {
public:
    GUIStickyInterfaceSpec();
    explicit GUIStickyInterfaceSpec(const XmlElement* element);
    GUIStickyInterfaceSpec(const char* fileName, RSID rsid);
    ~GUIStickyInterfaceSpec() override;

    const char* GetClassName() const override { return "GUIStickyInterfaceSpec"; }
    bool LoadValueFromElement(const XmlElement* element) override;
    GUIControlBase* CreateControl(GUIControlBase* parent) override;

    ControlList mOtherControls;
    int32_t mHandedOver;
    GUIStickyInterface::ButtonList mButtons;
    StickyPointer* mPointer;
};
