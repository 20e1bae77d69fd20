#pragma once

#include "gui/CScreenPoly.h"
#include "gui/GUICallback.h"
#include "gui/GUIControlSpecification.h"
#include "gui/GUIUserInterface.h"

class GUIOverlay;

// The full-screen UI of the front end: a background bitmap stretched over the whole screen, an
// optional overlay that holds the screen's controls, and an activation callback run when the
// screen becomes current. While the screen has an overlay, the overlay stands for its child list
// (AddChild, GetChildCount and GetChild act on the overlay's children).
class GUIScreen : public GUIUserInterface {
public:
    GUIScreen();
    // The background is loaded at once; the screen holds its own copy of the overlay.
    GUIScreen(RSID backgroundRSID, GUIOverlay* overlay);
    // Its own copies of the overlay and the children; no callback; never unloads the background.
    GUIScreen(const GUIScreen& other);
    ~GUIScreen() override;

    GUIControlBase* FindControlByName(const char* name) override;
    GUIControlBase* FindControl(int type, const char* name) override;
    GUIControlBase* Clone() override;
    void SetX(float x) override;
    void SetY(float y) override;
    // 0 for a resource that is not an image.
    int SetRSID(RSID rsid) override;
    // Loads and fits the background, then the overlay's resources; 0 when the background fails.
    int LoadResources() override;
    int HandleInput(SGUIEvent* event) override;
    // Background first, then the screen's own children, then the overlay.
    int Render() override;
    int Update() override;
    int WriteXML(FILE* file, int indent) override;
    int GetChildCount() override;
    GUIControlBase* GetChild(int index) override;
    GUIControlBase* AddChild(GUIControlBase* control) override;
    // Runs the activation callback; 1.
    int Activate() override;
    int BuildFromSpecification(const char* fileName, RSID rsid) override;

    // Called as function(object) when the screen becomes current.
    virtual void SetActivationCallback(GUICallback callback);

    // Replaces the overlay (the old one is deleted); the new one gets the screen as parent.
    void SetOverlay(GUIOverlay* overlay);

    GUIOverlay* mOverlay; // owned
    CScreenPoly mBackgroundQuad;
    int32_t mBackgroundLoaded;
    GUICallback mActivationCallback;

protected:
    // Unloads the background when this screen loaded it.
    void ReleaseBackground();
    // The hidden screen's pass: the always-visible overlay and its always-visible children.
    void RenderAlwaysVisible();
};

// The element GUIScreen: mBackgroundRSID, a GUIOverlay element holding the controls, and any
// further control elements.
class GUIScreenSpecification : public GUIControlSpecification {
public:
    GUIScreenSpecification();
    explicit GUIScreenSpecification(const XmlElement* element);
    GUIScreenSpecification(const char* fileName, RSID rsid);
    ~GUIScreenSpecification() override;

    const char* GetClassName() const override { return "GUIScreenSpecification"; }
    // A child whose name begins with GUIOverlay becomes the overlay; the rest as the base reads.
    bool LoadValueFromElement(const XmlElement* element) override;
    GUIControlBase* CreateControl(GUIControlBase* parent) override;

    // Hands the overlay over (null when none was read).
    GUIOverlay* TakeOverlay();

    GUIOverlay* mOverlay; // owned until a screen takes it
};
