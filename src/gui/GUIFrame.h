#pragma once

#include "gui/GUIContainer.h"
#include "gui/GUIControlSpecification.h"

// A plain container drawn as a framing bitmap placed by its alignment (-1 puts the bitmap's left
// or top edge at the frame's position, 0 centres it there, 1 puts its right or bottom edge
// there), with its children on top. Its selection is a plain record: no highlight, no sound.
class GUIFrame : public GUIContainer {
public:
    GUIFrame(float x, float y, float width, float height, RSID frameRSID, GUIControlBase* parent, int alignX,
             int alignY);
    // Copies of the children; the copy never unloads the frame bitmap.
    GUIFrame(const GUIFrame& other);
    ~GUIFrame() override;

    RSID GetRSID() override;
    GUIControlBase* Clone() override;
    void SetHeight(float height) override;
    void SetWidth(float width) override;
    int SetRSID(RSID rsid) override;
    int HandleGUIEvent(const GUIMessage* message, const void* data) override;
    // Loads the frame bitmap (not the children's resources); 0 when it cannot be loaded.
    int LoadResources() override;
    int Render() override;
    int Update() override;
    int WriteXML(FILE* file, int indent) override;
    void ClearSelection() override;
    void SetSelection(GUIControlBase* control) override;

    RSID mFrameRSID;
    float mFrameWidth;
    float mFrameHeight;
    int32_t mBackgroundLoaded;
};

// The element GUIFrame: mFrameRSID, mWidth, mHeight, mX, mY, mAlignX and mAlignY.
class GUIFrameSpecification : public GUIControlSpecification {
public:
    GUIFrameSpecification() = default;
    explicit GUIFrameSpecification(const XmlElement* element) : GUIControlSpecification(element) {}

    const char* GetClassName() const override { return "GUIFrameSpecification"; }
    GUIControlBase* CreateControl(GUIControlBase* parent) override;
};
