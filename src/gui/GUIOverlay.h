#pragma once

#include "gui/GUIControlSpecification.h"
#include "gui/GUIUserInterface.h"

class StickyPointer;

// A layer of controls laid over a screen (a screen's controls live in its overlay) or pushed on
// the UI stack on its own. It draws a sticky pointer above all its other children and links the
// sticky buttons it holds to that pointer. Its overlay flags hold the controller-button mask of
// its UI file.
class GUIOverlay : public GUIUserInterface {
public:
    GUIOverlay();
    // Copies of the source's children; sticky buttons follow the copied pointer.
    GUIOverlay(const GUIOverlay& other);

    GUIControlBase* Clone() override;
    int Render() override;
    int Update() override;
    int WriteXML(FILE* file, int indent) override;
    int Activate() override;
    int DrawBackground() override;
    int BuildFromSpecification(const char* fileName, RSID rsid) override;

    virtual uint16_t GetOverlayFlags();
};

// The element GUIOverlay: mX, mY, mWidth, mHeight and the controller-button mask.
class GUIOverlaySpecification : public GUIControlSpecification {
public:
    GUIOverlaySpecification() = default;
    explicit GUIOverlaySpecification(const XmlElement* element) : GUIControlSpecification(element) {}

    const char* GetClassName() const override { return "GUIOverlaySpecification"; }
    GUIControlBase* CreateControl(GUIControlBase* parent) override;
};

// A sticky pointer is a pointer control (type 31) of kind 1; a sticky button a button (type 19)
// of kind 3. Null for anything else.
StickyPointer* GUI_AsStickyPointer(GUIControlBase* control);
class GUIStickyButton;
GUIStickyButton* GUI_AsStickyButton(GUIControlBase* control);
// The last sticky pointer among the container's children (null without one).
StickyPointer* GUI_LastStickyPointer(GUIContainer* container);
// Every sticky button among the container's children attracts the pointer (null: none).
void GUI_LinkStickyButtons(GUIContainer* container, StickyPointer* pointer);
