#pragma once

#include "gui/GUIContainer.h"

// A container that is a whole UI: one entry of the GUI manager's stack, with a background bitmap,
// a selected child that is highlighted and announced with a sound, an activation hook and the
// ability to build itself from a UI file.
class GUIUserInterface : public GUIContainer {
public:
    explicit GUIUserInterface(GUIControlBase* parent);
    GUIUserInterface(const GUIUserInterface& other);

    RSID GetRSID() override;
    int SetRSID(RSID rsid) override;
    void ClearSelection() override;
    void SetSelection(GUIControlBase* control) override;

    // Called when the UI becomes the current screen, after SetActive(1).
    virtual int Activate() = 0;
    // Draws the background bitmap over the rectangle; 0 only when the renderer refused it.
    virtual int DrawBackground();
    virtual int BuildFromSpecification(const char* fileName, RSID rsid) = 0;

    // Bodies shared by several UI classes: an Activate that reloads the resources, and a Render
    // that draws the background and then the children.
    int ReloadOnActivate();
    int RenderBackgroundAndChildren();

    uint8_t mBackgroundAlpha;
    RSID mBackgroundRSID;
    BitmapHeader* mBackgroundBitmap; // the loaded background; not owned
    uint16_t mOverlayFlags;
    RSID mFocusChangeSoundRSID;
};
