/*
 * Implements a text label together with the code that writes it to a UI dump and builds it from UI
 * XML. A GUITextLabelSpecification gathers values and nested labels from an element, and
 * CreateControl then constructs the label, aligns it, hands over the nested labels and applies the
 * base settings. The label owns its attached labels and graphic, and passes moves, highlighting
 * and deletion down to the labels. Positions in the XML are anchor points, while mLeft and mTop
 * are the box's corner; the alignment helpers convert one way and WriteXML converts back.
 * Measuring relies on the globally current text style, so the style is selected before line
 * heights or widths are read.
 */
#include "gui/GUITextLabel.h"

#include "engine/KeyedFile.h"
#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIGraphic.h"
#include "gui/GuiPlatformServices.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

namespace {

// Copies at most GUITextLabel::kTextSize - 1 characters and the zero.
void CopyText(char* out, const char* text) {
    // Null becomes the empty text, so callers need no check of their own.
    if (!text) {
        out[0] = '\0';
        return;
    }
    size_t n = std::strlen(text);
    if (n > size_t(GUITextLabel::kTextSize - 1)) n = size_t(GUITextLabel::kTextSize - 1);
    // memmove rather than memcpy, because the source may be the label's own mText, as when
    // GetText's result is passed back to SetText.
    std::memmove(out, text, n);
    out[n] = '\0';
}

// The values -1, 0 and 1 stand for left/top, centre and right/bottom; adding 1 gives the number of
// half widths from the edge to the anchor.
bool ValidAlign(int align) {
    return align >= -1 && align <= 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Alignment and dump helpers shared by the controls
// ---------------------------------------------------------------------------------------------

void GUIText_ApplyAlignX(GUIControlBase* control, int align) {
    if (!control || align == control->mAlignX) return;
    // Keeps the anchor fixed and moves the box around it. With left 100, width 200 and alignment
    // -1, the anchor is 100; switching to 0 puts the left edge at 100 - 100 = 0, so the box is
    // centred on 100. If either the old or the new value is out of range there is no anchor to
    // keep, and the box stays where it is.
    if (ValidAlign(align) && ValidAlign(control->mAlignX)) {
        const float w = control->GetWidth();
        const float point = control->mLeft + w * 0.5f * float(control->mAlignX + 1);
        control->SetX(point - w * 0.5f * float(align + 1));
    }
    // Stored only after the move, since the anchor above is computed from the old alignment.
    control->mAlignX = align;
}

void GUIText_ApplyAlignY(GUIControlBase* control, int align) {
    if (!control || align == control->mAlignY) return;
    // Same rule as the horizontal one, with the top edge and the height.
    if (ValidAlign(align) && ValidAlign(control->mAlignY)) {
        const float h = control->GetHeight();
        const float point = control->mTop + h * 0.5f * float(control->mAlignY + 1);
        control->SetY(point - h * 0.5f * float(align + 1));
    }
    control->mAlignY = align;
}

// Prepares a value so that its printed digits are the same whether the formatter rounds or cuts.
// For two decimals 1.999 becomes 2.0, then 2.004, and prints as 2.00. Any request below four
// decimals works on hundredths.
double GUIDump_Decimal(float value, int decimals) {
    const double scale = decimals >= 4 ? 10000.0 : 100.0;
    const double v = double(value);
    // Written as a negated range so that NaN fails it too; such values and very large ones go back
    // unchanged.
    if (!(v > -1.0e12 && v < 1.0e12)) return v;
    const double rounded = std::round(v * scale) / scale;
    // A little under half the last digit keeps the cut digits those of the rounded value.
    const double margin = 0.4 / scale;
    // The margin points away from zero, and a zero result takes the positive one, so -0.001 prints
    // as 0.00 without a minus sign.
    return rounded < 0.0 ? rounded - margin : rounded + margin;
}

int GUIDump_WriteLayout(FILE* file, int indent, const char* name, float x, float y, float width,
                        float height) {
    // Must come before the prefix is built, because the buffer below is sized for the largest
    // permitted indent.
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    GUIControlBase::MakeDumpPrefix(prefix, indent);

    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    const bool landscape = GuiPlatform::ScreenIsLandscape() != 0;
    // The reference size follows the orientation. On a landscape screen 960 wide, fx is 1920 / 960
    // = 2, so a control at x 100 is written as 200.00. A screen size of zero leaves the values
    // unscaled.
    const float refW = landscape ? 1920.0f : 1080.0f;
    const float refH = landscape ? 1080.0f : 1920.0f;
    // A UI file's value v becomes v x W / refW on the screen: the dump writes the inverse.
    const float fx = sw > 0 ? refW / float(sw) : 1.0f;
    const float fy = sh > 0 ? refH / float(sh) : 1.0f;

    // The name line is optional; a failure on any line ends the dump of the layout with 0.
    if (name && name[0] != '\0' && !GUIControlBase::WriteDumpLine(file, "%s<mName>%s</mName>", prefix, name))
        return 0;
    if (!GUIControlBase::WriteDumpLine(file, "%s<mX>%.2f</mX>", prefix, GUIDump_Decimal(x * fx, 2))) return 0;
    if (!GUIControlBase::WriteDumpLine(file, "%s<mY>%.2f</mY>", prefix, GUIDump_Decimal(y * fy, 2))) return 0;
    if (!GUIControlBase::WriteDumpLine(file, "%s<mWidth>%.2f</mWidth>", prefix,
                                       GUIDump_Decimal(width * fx, 2)))
        return 0;
    return GUIControlBase::WriteDumpLine(file, "%s<mHeight>%.2f</mHeight>", prefix,
                                         GUIDump_Decimal(height * fy, 2));
}

// Searches the tables in a fixed order, and the first one giving a non-empty name wins, so a
// number present in several takes its name from the earliest. When the answer is false, a usable
// buffer holds the empty string.
bool GUIDump_ResourceName(RSID rsid, char* out, int outSize) {
    if (!out || outSize <= 0) return false;
    out[0] = '\0';
    const int tables[] = {kGUIEnumVendor, kGUIEnumDLC, kGUIEnumSound};
    for (int table : tables)
        if (KeyedFile_GetNameByValue(int(rsid), GUIEnums_GetSlot(table), out, outSize) == 0 && out[0] != '\0')
            return true;
    out[0] = '\0';
    return false;
}

// Same contract as GUIDump_ResourceName, but only the font table is asked.
bool GUIDump_FontName(int font, char* out, int outSize) {
    if (!out || outSize <= 0) return false;
    out[0] = '\0';
    if (KeyedFile_GetNameByValue(font, GUIEnums_GetSlot(kGUIEnumFont), out, outSize) == 0 && out[0] != '\0')
        return true;
    out[0] = '\0';
    return false;
}

const char* GUIDump_AlignWord(int align, bool vertical) {
    // A value outside -1 to 1 is drawn like -1, and -1 is what a UI file without the key gives.
    if (align == 0) return "CENTER";
    if (align == 1) return vertical ? "BOTTOM" : "RIGHT";
    return vertical ? "TOP" : "LEFT";
}

// ---------------------------------------------------------------------------------------------
// GUITextLabel
// ---------------------------------------------------------------------------------------------

void GUITextLabel::InitFields() {
    // Each constructor runs this before anything else: InitText deletes mAttachedGraphic and the
    // destructor deletes the attached labels, so those pointers must already be null.
    mText[0] = '\0';
    mFont = GuiPlatform::DefaultTextStyle();
    mSelectedFontRSID = 0;
    mTextScale = 1.0f;
    mUseSelectedFont = 1;
    mPointerOver = 0;
    mPointerDown = 0;
    for (GUITextLabel*& l : mAttachedLabels) l = nullptr;
    mNumAttachedLabels = 0;
    mLineSpacing = 0.0f;
    mAttachedGraphic = nullptr;
    mGraphicOffsetX = mGraphicOffsetY = 0;
    mShowGraphic = 0;
    mGraphicFromLeft = 0;
    mPagedText = 0;
    mPagedTextSource = nullptr;
    mFirstLine = 0;
    mPagedLineCount = 0;
    mBlinkInterval = 0;
    mBlinkCounter = 0;
    mLineBarRSID = 0;
    mSelectedLine = 0;
    mBoxed = 0;
    // Left and top alignment make the position given to a constructor the box's own corner, until
    // SetAlignX or SetAlignY shifts it.
    mAlignX = -1;
    mAlignY = -1;
}

GUITextLabel::GUITextLabel() : GUIControlBase(nullptr, kGUITextLabel) {
    InitFields();
}

// With width and height of 0, InitText sizes the box to the text.
GUITextLabel::GUITextLabel(const char* text, int font, GUIControlBase* parent, float x, float y)
    : GUIControlBase(parent, kGUITextLabel) {
    InitFields();
    InitText(text, 0.0f, 0.0f, font, x, y);
}

GUITextLabel::GUITextLabel(const char* text, float width, float height, int font, GUIControlBase* parent,
                           float x, float y)
    : GUIControlBase(parent, kGUITextLabel) {
    InitFields();
    InitText(text, width, height, font, x, y);
}

// Attached labels are cloned deeply, but the graphic, paged text, line spacing, blinking and line
// bar keep the defaults from InitFields. Sharing the graphic pointer would make both destructors
// delete it.
GUITextLabel::GUITextLabel(const GUITextLabel& o) : GUIControlBase(o) {
    InitFields();
    mAlignX = o.mAlignX;
    mAlignY = o.mAlignY;
    std::memcpy(mText, o.mText, sizeof mText);
    mText[kTextSize - 1] = '\0';
    mFont = o.mFont;
    mSelectedFontRSID = o.mSelectedFontRSID;
    mTextScale = o.mTextScale;
    mUseSelectedFont = o.mUseSelectedFont;
    mPointerOver = o.mPointerOver;
    mPointerDown = o.mPointerDown;
    mBoxed = o.mBoxed;
    for (int i = 0; i < kMaxAttachedLabels; ++i) {
        if (!o.mAttachedLabels[i]) continue;
        // The copy constructor recurses here, so labels attached to attached labels are cloned
        // too; each copy keeps its slot number.
        GUITextLabel* copy = new GUITextLabel(*o.mAttachedLabels[i]);
        if (!copy) continue;
        copy->mParent = this;
        mAttachedLabels[i] = copy;
        ++mNumAttachedLabels;
    }
}

// Attached labels belong to this label from AttachLabel on, so nobody else may delete them while
// they are attached.
GUITextLabel::~GUITextLabel() {
    for (GUITextLabel*& l : mAttachedLabels) {
        delete l;
        l = nullptr;
    }
    mNumAttachedLabels = 0;
    delete mAttachedGraphic;
    mAttachedGraphic = nullptr;
}

int GUITextLabel::GetFont() {
    return mFont;
}

const char* GUITextLabel::GetText() {
    return mText;
}

GUIControlBase* GUITextLabel::Clone() {
    return new GUITextLabel(*this);
}

void GUITextLabel::SetX(float x) {
    // The distance has to be taken before the base call changes mLeft; the attached labels then
    // move by the same amount and keep their offsets.
    const float d = x - mLeft;
    GUIControlBase::SetX(x);
    for (GUITextLabel* l : mAttachedLabels)
        if (l) l->SetX(l->mLeft + d);
}

void GUITextLabel::SetY(float y) {
    const float d = y - mTop;
    GUIControlBase::SetY(y);
    for (GUITextLabel* l : mAttachedLabels)
        if (l) l->SetY(l->mTop + d);
}

void GUITextLabel::SetHighlighted(int on) {
    mHighlighted = on;
    for (GUITextLabel* l : mAttachedLabels)
        if (l) l->SetHighlighted(on);
}

void GUITextLabel::SetAlignX(int align) {
    GUIText_ApplyAlignX(this, align);
}

void GUITextLabel::SetAlignY(int align) {
    GUIText_ApplyAlignY(this, align);
}

void GUITextLabel::SetFont(int font) {
    if (font == mFont) return;
    // The box only ever grows here: the present size is the wrap width and the minimum height.
    const float w = GetWidth();
    const float h = GetHeight();
    mFont = font;
    // The height the text needs in the new style, estimating the wrapped lines. A label without
    // width has no wrap to estimate: each line counts once.
    SelectFont(mFont);
    const float lineHeight = ScaledLineHeight();
    float total = 0.0f;
    // Leading white space, including line breaks, is skipped before each line, so blank lines add
    // no height.
    const char* p = mText;
    char line[kTextSize];
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        if (*p == '\0') break;
        const char* start = p;
        while (*p != '\0' && *p != '\r' && *p != '\n') ++p;
        const size_t n = size_t(p - start);
        std::memcpy(line, start, n);
        line[n] = '\0';
        const float m = float(Measure(line, true, false));
        // Estimates the wrapping by width: a line measuring 250 in a box of 100 adds int(2.5) = 2
        // extra lines, three in total with the one added below. The cap keeps the conversion to
        // int in range when the box is extremely narrow.
        if (w > 0.0f && m > w) {
            const float wraps = m / w;
            total += float(wraps < 1.0e6f ? int(wraps) : 1000000) * lineHeight;
        }
        total += lineHeight;
    }
    if (total > h) SetHeight(total);
}

void GUITextLabel::SetSelectedFont(int font) {
    mSelectedFontRSID = font;
}

void GUITextLabel::SetText(const char* text) {
    SetText(text, 0);
}

void GUITextLabel::SetText(const char* text, int font) {
    // A text that is too long is cut here, whereas InitText refuses it.
    CopyText(mText, text);
    // Font 0 means keep the present one. The new font is stored before GrowOnSetText runs.
    if (font != 0) mFont = font;
    GrowOnSetText();
}

void GUITextLabel::SetTextf(const char* format, ...) {
    // Formatting goes to a local buffer first, so the arguments may include this label's own
    // GetText; the old text is still intact while it is read.
    char buffer[kTextSize];
    va_list args;
    va_start(args, format);
    StrPrintfV(buffer, sizeof buffer, format ? format : "", args);
    va_end(args);
    SetText(buffer);
}

void GUITextLabel::SetUseSelectedFont(int on) {
    mUseSelectedFont = on;
    for (GUITextLabel* l : mAttachedLabels)
        if (l) l->SetUseSelectedFont(on);
}

// Answers 1, or 0 for a null or overlong text. In that case the graphic is already gone and the
// font and scale are set, but text and box are untouched.
int GUITextLabel::InitText(const char* text, float width, float height, int font, float x, float y) {
    mTextScale = 1.0f;
    // The label owns its graphic: a new text forgets it, so it is released here.
    delete mAttachedGraphic;
    mAttachedGraphic = nullptr;
    mShowGraphic = 0;
    mFont = font != 0 ? font : GuiPlatform::DefaultTextStyle();
    if (!text || std::strlen(text) >= size_t(kTextSize)) return 0;

    CopyText(mText, text);
    mLeft = x;
    mTop = y;
    // A width of 0 selects sizing to the text: lines measuring 80 and 120 with a line height of 20
    // and a passed height of 0 give a box of 120 by 40. Blank lines are not counted.
    if (width == 0.0f) {
        // Sized to the text: the widest line without icons, one line height per line.
        GuiPlatform::Font_SetStyle(mFont);
        const float lineHeight = float(GuiPlatform::Font_GetLineHeight());
        int widest = 0;
        const char* p = mText;
        char line[kTextSize];
        for (;;) {
            while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
            if (*p == '\0') break;
            const char* start = p;
            while (*p != '\0' && *p != '\r' && *p != '\n') ++p;
            const size_t n = size_t(p - start);
            std::memcpy(line, start, n);
            line[n] = '\0';
            const int m = GuiPlatform::Font_MeasureLine(line, nullptr, nullptr);
            if (m > widest) widest = m;
            height += lineHeight;
        }
        width = float(widest);
    } else if (height == 0.0f) {
        // The width must be in place before FitHeightToWidth is called, as the height is derived
        // from it.
        SetWidth(width);
        height = float(FitHeightToWidth());
    }
    mPointerOver = 0;
    mPointerDown = 0;
    mLineSpacing = 0.0f;
    mRight = x + width;
    mBottom = y + height;
    return 1;
}

void GUITextLabel::AttachGraphic(RSID rsid, float width, float height) {
    mGraphicOffsetX = -5;
    mGraphicOffsetY = 0;
    if (!mAttachedGraphic) {
        // Created without a parent; the label holds the only owning pointer and deletes it in
        // InitText or the destructor. Later calls reuse the same object.
        mAttachedGraphic = new GUIGraphic(rsid, width, height, nullptr, 0.0f, 0.0f);
    } else {
        mAttachedGraphic->SetRSID(rsid);
        mAttachedGraphic->SetWidth(width);
        mAttachedGraphic->SetHeight(height);
    }
    mGraphicFromLeft = 0;
    mShowGraphic = mAttachedGraphic ? 1 : 0;
}

// Moves the whole group by one offset, the graphic included, which SetX and SetY leave in place.
// If the label goes from x 10 to 30, a sub-label at 50 goes to 70, and its own sub-labels follow
// through the recursion.
void GUITextLabel::MoveWithSubLabels(const CVector2& position) {
    const float dx = position.x - mLeft;
    const float dy = position.y - mTop;
    mLeft += dx;
    mRight += dx;
    mTop += dy;
    mBottom += dy;
    if (mAttachedGraphic) {
        CVector2 at{};
        mAttachedGraphic->GetPosition(&at);
        at.x += dx;
        at.y += dy;
        mAttachedGraphic->SetPosition(at);
    }
    for (GUITextLabel* l : mAttachedLabels)
        if (l) l->MoveWithSubLabels(CVector2{l->mLeft + dx, l->mTop + dy});
}

// On 1 the label takes ownership; on 0 the caller still owns the argument and must dispose of it,
// as CreateControl does. The first empty slot is used.
int GUITextLabel::AttachLabel(GUITextLabel* label) {
    if (!label) return 0;
    if (mNumAttachedLabels >= kMaxAttachedLabels) {
        DebugPrintf("mNumAttachedLabels >= MAX_ATTACHED_LABELS");
        return 0;
    }
    for (GUITextLabel*& slot : mAttachedLabels) {
        if (slot) continue;
        slot = label;
        ++mNumAttachedLabels;
        label->SetParent(this);
        return 1;
    }
    return 0;
}

// Every path answers 3, so the outcome is found in mPointerOver, mPointerDown and mSelectedLine.
int GUITextLabel::HandleInput(SGUIEvent* event) {
    if (!event) return 3;
    const float px = event->mPointerPos[0].x;
    const float py = event->mPointerPos[0].y;
    // The comparisons are strict, so a pointer exactly on an edge counts as outside.
    if (!(mLeft < px && px < mRight && mTop < py && py < mBottom)) {
        mPointerOver = 0;
        mPointerDown = 0;
        return 3;
    }
    mPointerOver = 1;
    if (event->mPointerState[0] == 0) {
        mPointerDown = 0;
        return 3;
    }
    mPointerDown = 1;
    // Only a label with a line bar tracks a selected line; the others need none of the measuring
    // below.
    if (mLineBarRSID == 0) return 3;

    // The line under the pointer becomes the selected line.
    const int first = mPagedText ? mFirstLine : 0;
    const int previousStyle = GuiPlatform::CurrentTextStyle();
    SelectFont(DrawingFont());
    const float lineHeight = ScaledLineHeight();
    const float h = GetHeight();
    // At least one line counts as visible, even when the box is lower than a line.
    int visible = 1;
    if (lineHeight > 0.0f) {
        const float v = h / lineHeight;
        visible = v >= 1.0f ? (v < 1.0e6f ? int(v) : 1000000) : 1;
    }
    int n = CountLines() - 1;
    GuiPlatform::Font_SetStyle(previousStyle); // the caller's style stays current
    if (visible < n) n = visible;
    const float step = mLineSpacing != 0.0f ? mLineSpacing : lineHeight;
    if (step == 0.0f) return 3; // no line has any height: none is under the pointer
    float top = 0.0f;
    if (mAlignY == 0) top = float(int(float(int(h * 0.5f)) - float(n) * step * 0.5f));
    const float index = (py - (top + mTop)) / step + float(first);
    // Limited before the conversion, because turning an out-of-range float into an int is
    // undefined.
    int line = index < -1.0e6f ? -1000000 : index > 1.0e6f ? 1000000 : int(index);
    if (line >= n) line = n - 1;
    // The lower bound is applied last: with no lines, n - 1 is -1 and this brings the selection
    // back to 0.
    if (line < 0) line = 0;
    mSelectedLine = line;
    return 3;
}

int GUITextLabel::WriteXML(FILE* file, int indent) {
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);

    // For the dump the label stands at its anchor, the point its alignment names.
    const float x0 = mLeft, y0 = mTop;
    const float w = GetWidth(), h = GetHeight();
    const float ax = ValidAlign(mAlignX) ? float(mAlignX + 1) : 0.0f;
    const float ay = ValidAlign(mAlignY) ? float(mAlignY + 1) : 0.0f;
    // Reverses what CreateControl does. A centred label with left 100 and width 200 is dumped from
    // x 200; on loading it is built at 200 and SetAlignX(0) shifts it back to 100. Attached labels
    // move along, and return with the restoring calls.
    SetX(x0 + ax * w * 0.5f);
    SetY(y0 + ay * h * 0.5f);

    int ok = WriteDumpLine(file, "%s<GUITextLabel>", prefix);
    if (ok) {
        GUIDump_WriteLayout(file, indent + 1, mName, mLeft, mTop, w, h);
        ok = WriteDumpLine(file, "%s\t<mAlignX>%s</mAlignX>", prefix, GUIDump_AlignWord(mAlignX, false)) &&
             WriteDumpLine(file, "%s\t<mAlignY>%s</mAlignY>", prefix, GUIDump_AlignWord(mAlignY, true));
    }
    if (ok) {
        char name[512];
        if (GUIDump_FontName(mFont, name, sizeof name))
            WriteDumpLine(file, "%s\t<mFont>%s</mFont>", prefix, name);
        if (mSelectedFontRSID != 0 && GUIDump_FontName(mSelectedFontRSID, name, sizeof name))
            WriteDumpLine(file, "%s\t<mSelectedFontRSID>%s</mSelectedFontRSID>", prefix, name);
        if (mBlinkInterval != 0)
            WriteDumpLine(file, "%s\t<mBlinkInterval>%d</mBlinkInterval>", prefix, mBlinkInterval);
        if (mTextScale != 1.0f)
            WriteDumpLine(file, "%s\t<mTextScale>%.4f</mTextScale>", prefix, GUIDump_Decimal(mTextScale, 4));
        // A text taken from a text array is written as a reference, for example 3,12 for array 3
        // and index 12, instead of the words currently shown.
        if (mTextIndex >= 0) {
            const char* arrayName = GUISpec_TextArrayName(int(mTextArrayId));
            ok = WriteDumpLine(file, "%s\t<mText arrayName=\"%s\">%d,%d</mText>", prefix,
                               arrayName ? arrayName : "", int(mTextArrayId), mTextIndex);
        } else {
            ok = WriteDumpLine(file, "%s\t<mText>%s</mText>", prefix, mText);
        }
    }
    if (ok) WriteDumpLine(file, "%s</GUITextLabel>", prefix);

    SetX(x0);
    SetY(y0);
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// GUITextLabelSpecification
// ---------------------------------------------------------------------------------------------

GUITextLabelSpecification::GUITextLabelSpecification(const XmlElement* element)
    : GUIControlSpecification(element), mNestedLabels{}, mNumNestedLabels(0), mNestedHandedOver(0) {}

// Nested labels belong to the specification until CreateControl hands them over; if that never
// happens they are deleted here.
GUITextLabelSpecification::~GUITextLabelSpecification() {
    if (!mNestedHandedOver)
        for (GUITextLabel*& l : mNestedLabels) delete l;
    for (GUITextLabel*& l : mNestedLabels) l = nullptr;
}

// Child elements named GUITextLabel become complete labels, recursively; other children are
// converted into values of this specification. A nested label that cannot be kept does not make
// the load fail.
bool GUITextLabelSpecification::LoadValueFromElement(const XmlElement* element) {
    if (!mParser.mLoaded || !element) return false;
    const int count = element->mChildren ? element->mChildCount : 0;
    for (int i = 0; i < count; ++i) {
        const XmlElement* child = &element->mChildren[i];
        const char* name = GUISpec_ElementName(child);
        if (name && std::strcmp(name, "GUITextLabel") == 0) {
            // Checked before the child is built, so a surplus element creates no label that would
            // then need an owner.
            if (mNumNestedLabels >= GUITextLabel::kMaxAttachedLabels) {
                DebugPrintf("mNumAttachedLabels >= MAX_ATTACHED_LABELS");
                continue;
            }
            if (GUITextLabel* label = GUITextLabel_CreateFromElement(child))
                mNestedLabels[mNumNestedLabels++] = label;
            continue;
        }
        GUISpec_ConvertValue(this, child);
    }
    return true;
}

GUIControlBase* GUITextLabelSpecification::CreateControl(GUIControlBase* parent) {
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const int font = GetInt("mFont");
    const int selectedFont = GetInt("mSelectedFontRSID");
    const int blink = GetInt("mBlinkInterval");
    const float scale = GetFloat("mTextScale");
    GetString("mText", mTextBuffer, sizeof mTextBuffer);

    GUITextLabel* label = new GUITextLabel(mTextBuffer, width, height, font, parent, x, y);
    if (!label) return nullptr;
    if (selectedFont != 0) label->SetSelectedFont(selectedFont);
    // The constructor placed the corner at the anchor, and these calls shift the box around it.
    // They run before the nested labels are attached, so the shift does not carry those along and
    // they keep their own positions.
    label->SetAlignX(GetInt("mAlignX"));
    label->SetAlignY(GetInt("mAlignY"));
    // Must follow the constructor, because InitText resets the scale to 1; an automatically sized
    // box is therefore measured unscaled. A scale of 0 is read as 1.
    label->mTextScale = scale == 0.0f ? 1.0f : scale;
    if (blink != 0) label->mBlinkInterval = blink;

    for (GUITextLabel*& nested : mNestedLabels) {
        if (!nested) continue;
        mNestedHandedOver = 1;
        // A refused label is still owned here and has to be deleted; either way the slot is
        // cleared, so the destructor cannot delete it again.
        if (!label->AttachLabel(nested)) delete nested;
        nested = nullptr;
    }
    mNumNestedLabels = 0;
    ApplyBaseSettings(label);
    return label;
}

// The caller owns the result. It has no parent yet; AttachLabel sets one when the label is nested.
GUITextLabel* GUITextLabel_CreateFromElement(const XmlElement* element) {
    GUITextLabelSpecification* spec = new GUITextLabelSpecification(element);
    if (!spec) return nullptr;
    spec->Load();
    GUIControlBase* control = spec->CreateControl(nullptr);
    // The label outlives its specification, since CreateControl has emptied the nested slots by
    // now.
    delete spec;
    return static_cast<GUITextLabel*>(control);
}
