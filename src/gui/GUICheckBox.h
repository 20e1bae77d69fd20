#pragma once

#include "gui/CScreenPoly.h"
#include "gui/GUIControlBase.h"
#include "gui/GUIControlSpecification.h"

class GUITextLabel;

// A box image, a check mark drawn over it while checked (an "X" in the label's font when there is
// no mark image) and a text label to the right of the box. A press inside the box toggles the
// checked state, once per press. There are no callbacks: owners read and set mChecked.
class GUICheckBox : public GUIControlBase {
public:
    // The box at its bitmap's own size.
    GUICheckBox(float x, const char* text, int font, float y, RSID boxRSID, RSID checkRSID,
                GUIControlBase* parent);
    GUICheckBox(float x, const char* text, int font, float y, float width, float height, RSID boxRSID,
                RSID checkRSID, GUIControlBase* parent);
    // Shares the images (the copy never unloads them) and copies the label.
    GUICheckBox(const GUICheckBox& other);
    GUICheckBox& operator=(const GUICheckBox&) = delete;
    ~GUICheckBox() override;

    RSID GetRSID() override;
    int GetFont() override;
    const char* GetText() override;
    GUIControlBase* Clone() override;
    void SetHeight(float height) override;
    void SetX(float x) override;
    void SetY(float y) override;
    void SetWidth(float width) override;
    // 0 for a resource that is not an image (the box stays).
    int SetRSID(RSID rsid) override;
    void SetFont(int font) override;
    void SetText(const char* text) override;
    int LoadResources() override;
    int OnShow() override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    void OnHide() override;
    int WriteXML(FILE* file, int indent) override;

    int Init(float x, const char* text, int font, float y, float width, float height, RSID boxRSID,
             RSID checkRSID);
    void SetCheckRSID(RSID rsid);

    RSID mBoxRSID;
    RSID mCheckRSID;
    CScreenPoly mBoxPoly;
    CScreenPoly mCheckPoly;
    int32_t mChecked;
    GUITextLabel* mLabel;
    int32_t mBoxLoaded;
    int32_t mCheckLoaded;
    // Pointer 0 was down at the last input: a held press toggles only once.
    int32_t mPointerHeld;
};

// The element GUICheckBox: mRSID (the box), mCheckRSID, mWidth, mHeight, mX, mY, mFont and the text.
class GUICheckBoxSpecification : public GUIControlSpecification {
public:
    explicit GUICheckBoxSpecification(const XmlElement* element) : GUIControlSpecification(element) {}

    const char* GetClassName() const override { return "GUICheckBoxSpecification"; }
    GUIControlBase* CreateControl(GUIControlBase* parent) override;
};
