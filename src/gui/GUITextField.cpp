/*
 * Holds one line of UTF-8 text that the user types into, with a prompt for when it is empty and a
 * mask for secret text. HandleInput turns presses inside or outside the box into gaining or losing
 * the highlight, HandleChar edits the end of the text and reports through callbacks, and Render
 * scrolls and draws the result. InitField should come before the other setters, as it resets font,
 * text, prompt and box. The specification reads the same settings from an element and builds the
 * field.
 */
#include "gui/GUITextField.h"

#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GuiPlatformServices.h"

#include <cstring>
#include <string>

// Not owned. The destructor clears it when it names the dying field, while SetHighlighted does not
// touch it.
GUITextField* FocusedTextField = nullptr;

namespace {

// The caret blinks for all fields together: 31 frames shown, 31 hidden.
int gCaretCounter = 0;
int gCaretShown = 0;

// Copies a text shorter than 1280 characters; false (nothing copied) for a longer one.
bool CopyIfFits(char* out, const char* text) {
    if (!text) {
        out[0] = '\0';
        return true;
    }
    const size_t n = std::strlen(text);
    // The longest text accepted has 1279 bytes, since the terminator needs the last place. The
    // length is in bytes, so accented letters count more than once.
    if (n >= size_t(GUITextField::kTextSize)) return false;
    std::memcpy(out, text, n + 1);
    return true;
}

} // namespace

GUITextField::GUITextField(GUIControlBase* parent)
    : GUIControlBase(parent, kGUITextField), mText{}, mPromptText{}, mFont(GuiPlatform::DefaultTextStyle()),
      mSelectedFontRSID(0), mSecure(0), mRSID(0) {}

// The selected font and the background id start at 0 in the copy, so both must be set again where
// they are wanted.
GUITextField::GUITextField(const GUITextField& o)
    : GUIControlBase(o), mText{}, mPromptText{}, mFont(o.mFont), mSelectedFontRSID(0), mSecure(o.mSecure),
      mRSID(0) {
    // A secret stays with the field it was typed into.
    if (!mSecure) std::memcpy(mText, o.mText, sizeof mText);
    mText[kTextSize - 1] = '\0';
    std::memcpy(mPromptText, o.mPromptText, sizeof mPromptText);
    mPromptText[kTextSize - 1] = '\0';
}

GUITextField::~GUITextField() {
    // The focus is lost first, while the field is still the one typed into: the screen's
    // lost-focus callback gives the menus back the keys it took for the typing.
    if (mHighlighted) {
        // Cleared before the callbacks, so one that calls SetHighlighted(0) returns at once
        // instead of announcing the loss twice. The text is wiped only after them and can still be
        // read there.
        mHighlighted = 0;
        mLostFocusCallback.CallPress();
        mLostFocusCallbackWithPtr.CallWithPointer(this);
    }
    if (FocusedTextField == this) FocusedTextField = nullptr;
    // A secret does not stay behind in freed memory.
    volatile char* text = mText;
    for (int i = 0; i < kTextSize; ++i) text[i] = '\0';
}

int GUITextField::GetFont() {
    return mFont;
}

const char* GUITextField::GetText() {
    return mText;
}

GUIControlBase* GUITextField::Clone() {
    return new GUITextField(*this);
}

// Position setters do nothing here; the box is placed by InitField and SetBackground.
void GUITextField::SetX(float) {}

void GUITextField::SetY(float) {}

void GUITextField::SetScale(float) {}

void GUITextField::SetHighlighted(int on) {
    // Compares only on or off, so going from 1 to 2 calls nothing. The flag changes before the
    // callbacks run, and they see the new state.
    if ((on != 0) == (mHighlighted != 0)) return;
    mHighlighted = on;
    if (on) {
        mFocusCallback.CallPress();
        mFocusCallbackWithPtr.CallWithPointer(this);
    } else {
        mLostFocusCallback.CallPress();
        mLostFocusCallbackWithPtr.CallWithPointer(this);
    }
}

void GUITextField::SetAlignX(int align) {
    mAlignX = align; // the box does not move
}

void GUITextField::SetAlignY(int align) {
    mAlignY = align;
}

// Accepts the call without changing anything; SetBackground is what changes the image.
int GUITextField::SetRSID(RSID) {
    return 1;
}

void GUITextField::SetFont(int font) {
    mFont = font != 0 ? font : GuiPlatform::DefaultTextStyle();
}

void GUITextField::SetSelectedFont(int font) {
    // With 0 here, Render keeps using mFont while the field is highlighted.
    mSelectedFontRSID = font;
}

void GUITextField::SetText(const char* text) {
    // A text that is too long leaves the old one in place and calls nothing, while null empties
    // the field and does report a change.
    if (!CopyIfFits(mText, text)) return;
    mTextChangedCallback.CallPress();
}

void GUITextField::SetPromptText(const char* text) {
    CopyIfFits(mPromptText, text);
}

const char* GUITextField::GetPromptText() {
    return mPromptText;
}

int GUITextField::Select() {
    return Focus();
}

int GUITextField::Focus() {
    SetHighlighted(1);
    return 1;
}

int GUITextField::InitField(const char* text, float x, float y, float width, float height, int font,
                            RSID rsid) {
    mFont = font != 0 ? font : GuiPlatform::DefaultTextStyle();
    // Emptied first, so a text that does not fit leaves an empty field and not the old text. The
    // answer is then 0 and the box stays as it was. The changed callback is not called for this
    // first text.
    mText[0] = '\0';
    if (!CopyIfFits(mText, text)) return 0;
    mPromptText[0] = '\0';
    if (height == 0.0f) {
        // The style has to be set before the line height is asked for, because the height belongs
        // to the current font.
        GuiPlatform::Font_SetStyle(mFont);
        height = float(GuiPlatform::Font_GetLineHeight());
    }
    mLeft = x;
    mTop = y;
    mRight = x + width;
    mBottom = y + height;
    SetBackground(rsid, width, height, x, y);
    return 1;
}

void GUITextField::SetBackground(RSID rsid, float width, float height, float x, float y) {
    // With the same image only the box changes. A width of 0 asks for the size the image is drawn
    // at, and the height given is then ignored too.
    if (rsid == mRSID) {
        const float w = width != 0.0f ? width : mBackgroundPoly.mDrawWidth;
        const float h = width != 0.0f ? height : mBackgroundPoly.mDrawHeight;
        mLeft = x;
        mTop = y;
        mRight = x + w;
        mBottom = y + h;
        return;
    }
    mRSID = rsid;
    if (rsid != 0) {
        if (width == 0.0f)
            mBackgroundPoly.Init(rsid, 0, 0, x, y);
        else
            mBackgroundPoly.InitSized(rsid, width, height, 0, 0, x, y);
        mLeft = x;
        mTop = y;
        // The edges come from the drawn size, as a width of 0 leaves the size to the image.
        mRight = x + mBackgroundPoly.mDrawWidth;
        mBottom = y + mBackgroundPoly.mDrawHeight;
    } else {
        mLeft = x;
        mTop = y;
        mRight = x + width;
        mBottom = y + height;
    }
}

const char* GUITextField::HandleChar(int character) {
    const size_t length = std::strlen(mText);
    switch (character) {
    case 8:
        if (length == 0) break;
        // Cuts at the first byte of the last character, so a letter of two bytes disappears with
        // one key and no half of it remains.
        mText[StrUtf8LastStart(mText, length)] = '\0'; // the whole last character
        mTextChangedCallback.CallPress();
        break;
    case 9:
        mTabCallback.CallPress();
        break;
    case 13:
        mEnterCallback.CallPress();
        break;
    case 27:
        mEscapeCallback.CallPress();
        break;
    default: {
        if (character < 32) break; // other control codes
        char bytes[4];
        const int n = StrUtf8Encode(uint32_t(character), bytes);
        // The limit counts bytes: with one byte left an e still fits, but an é needs two and is
        // dropped whole. kMaxTyped must stay below kTextSize, because the terminator goes right
        // behind the new bytes.
        if (n == 0 || length + size_t(n) > size_t(kMaxTyped)) break;
        std::memcpy(mText + length, bytes, size_t(n));
        mText[length + size_t(n)] = '\0';
        mTextChangedCallback.CallPress();
        break;
    }
    }
    return mText;
}

int GUITextField::HandleInput(SGUIEvent* event) {
    if (!event) return 3;
    bool pressedInside = false, pressedOutside = false;
    // Looks at four pointers together, so one may press inside while another presses outside. A
    // field without focus then gains it, and one with focus loses it. The edges themselves count
    // as outside.
    for (int i = 0; i < 4; ++i) {
        if (event->mPointerState[i] == 0) continue;
        const CVector2& p = event->mPointerPos[i];
        if (mLeft < p.x && p.x < mRight && mTop < p.y && p.y < mBottom)
            pressedInside = true;
        else
            pressedOutside = true;
    }
    if (!mHighlighted) {
        if (pressedInside) {
            Focus();
            // Answers 2 only for the press that gives the focus, and 3 in the other cases.
            return 2;
        }
    } else if (pressedOutside) {
        SetHighlighted(0);
    }
    return 3;
}

int GUITextField::Render() {
    if (!mVisible) return 1;
    // The style is set before any measuring, since the scrolling below depends on the width of the
    // text in this font.
    GuiPlatform::Font_SetStyle(mHighlighted && mSelectedFontRSID != 0 ? mSelectedFontRSID : mFont);
    const float w = mRight - mLeft, h = mBottom - mTop;
    if (mBackgroundPoly.mQuad.bitmap) {
        mBackgroundPoly.Draw();
    } else {
        GuiPlatform::SetFillColour(0, 0, 0);
        GuiPlatform::SetDrawAlpha(128);
        GuiPlatform::DrawScreenRect(mLeft + 16.0f, mTop, w, h);
        // Colour and alpha go back to opaque white, or the text and later drawing would take on
        // the box's half-transparent black.
        GuiPlatform::SetFillColour(255, 255, 255);
        GuiPlatform::SetDrawAlpha(255);
    }

    // The text as shown: a secure field's mask has one star a character.
    std::string shown;
    if (mText[0] != '\0') {
        if (mSecure) {
            // Steps by characters and not bytes, so an é of two bytes gives one star.
            for (const char* p = mText; *p;) {
                int n = 0;
                StrUtf8Next(p, &n);
                p += n;
                shown += '*';
            }
        } else {
            shown = mText;
        }
    } else {
        // The prompt is shown unmasked even in a secure field, and stays until the first character
        // is typed.
        shown.assign(mPromptText, strnlen(mPromptText, kTextSize - 1));
    }

    // The test on mHighlighted comes first, so a field without focus does not advance the shared
    // counter. It runs from 1 to 31, and the 31st frame resets it and flips the caret.
    if (mHighlighted && ++gCaretCounter > 30) {
        gCaretCounter = 0;
        gCaretShown = !gCaretShown;
    }
    // A text wider than the box scrolls: its end (where the caret is) stays in view, left-aligned,
    // and the characters that do not fit leave at the start. The caret's room is kept whether it
    // blinks on or off, so the text does not jump.
    const float room = w - 32.0f;
    auto width = [this](const std::string& text) {
        const std::string measured = mHighlighted ? text + "|" : text;
        return float(GuiPlatform::Font_MeasureLine(measured.c_str(), nullptr, nullptr));
    };
    int align = mAlignX;
    if (room > 0.0f && width(shown) > room) {
        align = -1;
        size_t start = 0;
        // Drops whole characters from the front and measures again. With a room of 168, twenty
        // characters of width 10 and a caret of width 4 take 204; four have to go before the
        // remaining 164 fit.
        while (start < shown.size() && width(shown.substr(start)) > room) {
            int n = 0;
            StrUtf8Next(shown.c_str() + start, &n);
            start += size_t(n);
        }
        shown.erase(0, start);
    }
    // Added after the scrolling, which has already counted its width, so it cannot push the text
    // out of the box.
    if (mHighlighted && gCaretShown) shown += '|';

    float x = mLeft + 16.0f;
    if (align == -1) {
        GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignLeft);
    } else if (align == 0) {
        x += w * 0.5f;
        GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignCentre);
    } else if (align == 1) {
        x += w;
        GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignRight);
    }
    float y = mTop;
    // 0 is the middle and 1 the bottom; other values leave the text at the top.
    if (mAlignY == 0)
        y = mTop + h * 0.5f;
    else if (mAlignY == 1)
        y = mTop + h;
    // The text goes in as an argument, so a percent sign typed by the user is drawn and not read
    // as a format.
    GuiPlatform::Font_Printf(int(x), int(y), "%s", shown.c_str());
    return 1;
}

int GUITextField::WriteXML(FILE*, int) {
    return 0;
}

// ---------------------------------------------------------------------------------------------
// GUITextFieldSpecification
// ---------------------------------------------------------------------------------------------

GUITextFieldSpecification::GUITextFieldSpecification(const XmlElement* element)
    : GUIControlSpecification(element), mNestedFields{}, mNumNestedFields(0), mNestedHandedOver(0) {}

GUITextFieldSpecification::~GUITextFieldSpecification() {
    // Unused slots are null from the constructor, and deleting null does nothing.
    for (GUITextField*& f : mNestedFields) {
        delete f;
        f = nullptr;
    }
}

bool GUITextFieldSpecification::LoadValueFromElement(const XmlElement* element) {
    if (!mParser.mLoaded || !element) return false;
    const int count = element->mChildren ? element->mChildCount : 0;
    for (int i = 0; i < count; ++i) {
        const XmlElement* child = &element->mChildren[i];
        const char* name = GUISpec_ElementName(child);
        if (name && std::strcmp(name, "GUITextField") == 0) {
            // Fields beyond kMaxNested are logged and skipped, which keeps the index below within
            // the array; reading goes on with the next child.
            if (mNumNestedFields >= kMaxNested) {
                DebugPrintf("mNumAttachedLabels >= MAX_ATTACHED_LABELS");
                continue;
            }
            GUITextFieldSpecification* spec = new GUITextFieldSpecification(child);
            if (!spec) continue;
            spec->Load();
            GUIControlBase* field = spec->CreateControl(nullptr);
            // The nested specification can go at once, because InitField has copied the text out
            // of its buffer into the field.
            delete spec;
            if (field) mNestedFields[mNumNestedFields++] = static_cast<GUITextField*>(field);
            continue;
        }
        GUISpec_ConvertValue(this, child);
    }
    return true;
}

GUIControlBase* GUITextFieldSpecification::CreateControl(GUIControlBase* parent) {
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const RSID rsid = GetInt("mRSID");
    const int font = GetInt("mFont");
    const int selectedFont = GetInt("mSelectedFontRSID");
    const int secure = GetBool("mSecure");
    GetString("mText", mTextBuffer, sizeof mTextBuffer);

    GUITextField* field = new GUITextField(parent);
    if (!field) return nullptr;
    // Runs before the setters below, since it sets the font and the box that they build on.
    field->InitField(mTextBuffer, x, y, width, height, font, rsid);
    if (selectedFont != 0) field->SetSelectedFont(selectedFont);
    field->SetAlignX(GetInt("mAlignX"));
    field->SetAlignY(GetInt("mAlignY"));
    // The flag affects drawing and copying, not the stored text, so it can follow InitField.
    field->mSecure = secure;
    ApplyBaseSettings(field);
    return field;
}
