#pragma once

#include "gui/GUIButtonBase.h"

class GUIGraphic;

// The button of the UI files and menus: an image with separate press and hover images (and one
// after a long hold), a text label, sounds, named callbacks, a description, up to four graphics,
// two attached buttons, two attached labels and a slider. It turns the pointer (four of them)
// and controller input into hover, press, hold and release: states 0 idle, 4 hovered, 1 pressed.
// A press answers 3 (the input goes on to the controls after it); the release answers 2.
//
// The button owns its children and the images it loaded itself. A list entry may be null after
// OnHide; every pass over the lists skips null entries.
class GUIButtonGeneric : public GUIButtonBase {
public:
    static constexpr int kMaxGraphics = 4;        // MAX_BUTTON_GRAPHICS
    static constexpr int kMaxAttachedButtons = 2; // MAX_ATTACHED_BUTTONS
    static constexpr int kMaxAttachedLabels = 2;  // MAX_ATTACHED_BUTTON_LABELS
    static constexpr int kDescriptionSize = 256;  // MAX_BTN_DESCRIPT_LENGTH

    using CustomDrawFunction = void (*)(CScreenPoly* poly);

    explicit GUIButtonGeneric(GUIControlBase* parent);
    // The image at its own size anchored at (x, y) by the alignment (-1 left/top, 0 centre, 1
    // right/bottom on both axes); a text that is not empty makes a centred label.
    GUIButtonGeneric(float x, float y, RSID rsid, int align, const char* text, int font,
                     GUIControlBase* parent);
    GUIButtonGeneric(float x, float y, float width, float height, RSID rsid, int align, const char* text,
                     int font, GUIControlBase* parent);
    // Copies every child into a new control. The copy never unloads the images: the source keeps
    // them as long as it lives.
    GUIButtonGeneric(const GUIButtonGeneric& other);
    GUIButtonGeneric& operator=(const GUIButtonGeneric&) = delete;
    ~GUIButtonGeneric() override;

    float GetWidth() override;
    float GetHeight() override;
    RSID GetRSID() override;
    int GetFont() override;
    const char* GetText() override;
    GUIControlBase* FindControl(int type, const char* name) override;
    GUIControlBase* Clone() override;
    void SetActive(int on) override;
    void SetRect(const GUIRect& rect) override;
    void SetSize(const CVector2& size) override;
    void SetHeight(float height) override;
    void SetX(float x) override;
    void SetY(float y) override;
    void SetScale(float scale) override;
    void SetWidth(float width) override;
    void SetHighlighted(int on) override;
    void SetAlignX(int align) override;
    void SetAlignY(int align) override;
    int SetRSID(RSID rsid) override;
    void SetFont(int font) override;
    void SetSelectedFont(int font) override;
    void SetText(const char* text) override;
    int LoadResources() override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    int Update() override;
    void OnHide() override;
    void ResetState() override;
    int WriteXML(FILE* file, int indent) override;
    int Press() override;
    int Down() override;
    int Release() override;
    void SetTextAndFont(const char* text, int font) override;

    virtual int ReleaseAfterHold();
    virtual int CancelPress();
    virtual int HoverOn();
    virtual int HoverOff();
    // Back to rest when a controller menu moves its focus away (the menu keeps its own selection).
    void LeaveFocus();
    virtual RSID GetPressRSID();
    virtual RSID GetHoverRSID();
    virtual int SetPressRSID(RSID rsid);
    virtual int SetHoverRSID(RSID rsid, int overlayMode);
    virtual void SetRectEx(const GUIRect& rect, int moveChildren);
    virtual void MoveTo(const CVector2& point);
    virtual void MoveCentreTo(const CVector2& point);
    virtual bool IsHovered();
    // A new button whose button part is assigned from this one; null when none can be made.
    virtual GUIButtonGeneric* DuplicateBase();

    void SetGraphic(RSID rsid, int align, float width, float height, float x, float y);
    void SetModelPulseColor(int red, int green, int blue, int alpha);
    void SetTextf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // 1 when stored; a text of 256 characters or more is refused.
    int SetDescription(const char* text);
    // 1, or 0 when four graphics are held (the graphic is not taken).
    int AddGraphic(GUIGraphic* graphic);
    GUIGraphic* GetGraphic(int index);
    // Takes an attached button or label (owned from then on); 0 when the list is full.
    int AddAttachedButton(GUIButtonGeneric* button);
    int AddAttachedLabel(GUITextLabel* label);

    int32_t mDoubleClickPending;
    RSID mPressRSID;
    int32_t mPressLoaded;
    RSID mHoverRSID;
    int32_t mHoverLoaded;
    int32_t mRSIDLoaded;
    int32_t mAutoReleaseFrames;
    int32_t mNumGraphics;
    GUIGraphic* mGraphics[kMaxGraphics];
    int32_t mNumAttachedButtons;
    GUIButtonGeneric* mAttachedButtons[kMaxAttachedButtons];
    int32_t mNumAttachedLabels;
    GUITextLabel* mAttachedLabels[kMaxAttachedLabels];
    char mDescription[kDescriptionSize];
    RSID mHoldRSID;
    int32_t mHoldTime;
    int32_t mHoldThreshold;
    GUICallback mHoldCallback;
    GUICallback mControllerPressCallback;
    GUICallback mControllerPressCallbackWithPtr;
    GUICallback mHoverCallbackWithPtr;
    float mAlpha;
    int32_t mRequireHoverForButtonInput;
    int32_t mUseTextHeightForEventBounds;
    int32_t mHoverOverlayMode;
    CScreenPoly mHoverPoly;
    int32_t mFirstPointerOnly;
    CustomDrawFunction mCustomDraw;
    RSID mModelPressRSID, mModelShellRSID, mModelPulseTextureRSID;
    int8_t mModelPulseColor[16];
    float mModelPulsePhase;

protected:
    // Re-makes the image quad over the rectangle (centred), when there is an image.
    void RemakeQuad();
    // The centred label a text makes when the button has none.
    void MakeCentredLabel(const char* text, int font);
    // The label and every attached label highlighted or not.
    void HighlightLabels(int on);
    // The quad shows the image of rsid, keeping its place and size.
    void ShowImage(RSID rsid);
    // The button the select key presses on its own: bound to it, shown, and in no controller menu
    // or list (whose selected entry the key presses instead).
    bool SelectKeysOwnButton() const;

private:
    void InitFields();

    // A copy draws the images its source loaded; it loads its main image itself should the source
    // release it first.
    int32_t mSharesImages;
};
