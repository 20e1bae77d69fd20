#pragma once

#include "gui/CScreenPoly.h"
#include "gui/GUICallback.h"
#include "gui/GUIControlBase.h"
#include "gui/GUIControlSpecification.h"

// The one-line text entry box: a background bitmap (or a half-transparent black box), the text
// the player types, masked with asterisks when secure, a prompt shown while the text is empty,
// and a blinking caret while the field has the focus (its highlighted flag). A press inside
// takes the focus, a press outside drops it. Typed characters arrive through HandleChar from the
// window procedure, for the field the menus made FocusedTextField.
//
// The text is kept and answered as typed, and drawn as plain text (never as a format); a secure
// field shows only its mask, and a copy of it does not carry the secret. At most 255 characters.
class GUITextField : public GUIControlBase {
public:
    static constexpr int kTextSize = 1280;
    static constexpr int kMaxTyped = 255;

    explicit GUITextField(GUIControlBase* parent);
    // No callbacks, no background; a secure field's copy starts empty.
    GUITextField(const GUITextField& other);
    GUITextField& operator=(const GUITextField&) = delete;
    ~GUITextField() override;

    int GetFont() override;
    const char* GetText() override;
    GUIControlBase* Clone() override;
    void SetX(float x) override;
    void SetY(float y) override;
    void SetScale(float scale) override;
    // Gains or loses the focus, with the focus callbacks.
    void SetHighlighted(int on) override;
    // Only the stored alignment changes: it places the text inside the box.
    void SetAlignX(int align) override;
    void SetAlignY(int align) override;
    int SetRSID(RSID rsid) override;
    void SetFont(int font) override;
    void SetSelectedFont(int font) override;
    // A text of 1280 characters or more is ignored; null is the empty text.
    void SetText(const char* text) override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    // A text field has no dump: 0.
    int WriteXML(FILE* file, int indent) override;

    virtual void SetPromptText(const char* text);
    virtual const char* GetPromptText();
    virtual int Select();
    virtual int Focus();

    // 1, or 0 when the text has 1280 characters or more (the field is left with an empty text).
    int InitField(const char* text, float x, float y, float width, float height, int font, RSID rsid);
    void SetBackground(RSID rsid, float width, float height, float x, float y);
    // Backspace, tab (its callback), carriage return (its callback), escape (its callback);
    // other control codes are ignored; any other character is appended while there is room.
    // Answers the text.
    const char* HandleChar(int character);

    char mText[kTextSize];
    char mPromptText[kTextSize];
    int32_t mFont;
    int32_t mSelectedFontRSID;
    int32_t mSecure;
    GUICallback mFocusCallback;
    GUICallback mFocusCallbackWithPtr;
    GUICallback mLostFocusCallback;
    GUICallback mLostFocusCallbackWithPtr;
    GUICallback mTextChangedCallback;
    GUICallback mEnterCallback;
    GUICallback mTabCallback;
    GUICallback mEscapeCallback;
    CScreenPoly mBackgroundPoly;
    RSID mRSID;
};

// The field that receives typed characters, or null; a field deleted while it is the one clears it.
extern GUITextField* FocusedTextField;

// The element GUITextField: mX, mY, mWidth, mHeight, mRSID, mFont, mSelectedFontRSID, mSecure,
// mText, mAlignX, mAlignY. Nested GUITextField elements are read and dropped.
class GUITextFieldSpecification : public GUIControlSpecification {
public:
    static constexpr int kMaxNested = 3;

    explicit GUITextFieldSpecification(const XmlElement* element);
    ~GUITextFieldSpecification() override;

    const char* GetClassName() const override { return "GUITextFieldSpecification"; }
    bool LoadValueFromElement(const XmlElement* element) override;
    GUIControlBase* CreateControl(GUIControlBase* parent) override;

    GUITextField* mNestedFields[kMaxNested];
    uint8_t mNumNestedFields;
    int32_t mNestedHandedOver;
};
