#pragma once

#include "gui/GUIControlBase.h"
#include "gui/GUIControlSpecification.h"

#include <cstdint>
#include <cstdio>

class GUIGraphic;

// The control that draws text: up to 1279 characters, cut into lines at line feeds and, where a
// line is wider than the label, at word boundaries; at most 128 lines drawn in a text style,
// aligned left, centred or right and top, centred or bottom inside the rectangle. It can use a
// second style while highlighted, blink, carry up to three nested labels and one attached graphic,
// and show a window of lines of an outside text with the line under the pointer marked by a bar.
// Inline codes "{n}" in a text are drawn as the inline icons of the graphic table.
//
// All timing of a label happens in Render (the blinking); Update does nothing.
class GUITextLabel : public GUIControlBase {
public:
    static constexpr int kTextSize = 1280; // 1279 characters and the zero
    static constexpr int kMaxAttachedLabels = 3;
    static constexpr int kMaxDisplayLines = 128;
    // How the labels that are not a button's own stand out from what lies behind them, so that
    // their text reads whatever the playfield shows: kBackingPanel (the test mode's texts) draws
    // a shaded panel behind each line (dark behind light text, light behind dark text);
    // kBackingHalo (the screens over a table's playfield) draws light text with a dark halo
    // around its letters and no panel, dark text still on its light panel; 0 neither.
    static constexpr int kBackingPanel = 1, kBackingHalo = 2;
    static int sBackingOverScene;
    // Set while a button draws its own label and attached labels: they stand on the button's
    // picture and take neither, whether the button made the label from its text or took it from
    // a label element of its own (which keeps no parent).
    static int sDrawnByItsButton;
    // Draws that panel behind a line of text in the current style whose text spans left to left +
    // width (the panel reaches a little beyond both ends); the style stays current.
    static void DrawBacking(float left, float top, float width, float height);
    // Whether the current text style's fill colour is dark.
    static bool DarkText();

    // Empty text in the default style, empty rectangle, no parent.
    GUITextLabel();
    // The label sized to its text.
    GUITextLabel(const char* text, int font, GUIControlBase* parent, float x, float y);
    // Width 0 sizes the label to its text; height 0 fits the height to the width.
    GUITextLabel(const char* text, float width, float height, int font, GUIControlBase* parent, float x,
                 float y);
    // Nested labels are copied deeply; paging, the line bar, the blinking and the graphic are not.
    GUITextLabel(const GUITextLabel& other);
    GUITextLabel& operator=(const GUITextLabel&) = delete;
    ~GUITextLabel() override;

    int GetFont() override;
    const char* GetText() override;
    GUIControlBase* Clone() override;
    void SetX(float x) override;
    void SetY(float y) override;
    void SetHighlighted(int on) override;
    // Moves the label so that the point the alignment names stays where it was.
    void SetAlignX(int align) override;
    void SetAlignY(int align) override;
    void SetFont(int font) override;
    void SetSelectedFont(int font) override;
    void SetText(const char* text) override;
    // Records whether the pointer is over the label and pressed; picks the line under the pointer
    // when the label has a line bar. Never consumes input (3).
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    // The label as a GUITextLabel element whose position is its anchor.
    int WriteXML(FILE* file, int indent) override;

    // 1, or 0 for a null text or one of 1280 characters or more (nothing else changes then).
    int InitText(const char* text, float width, float height, int font, float x, float y);
    // A text of more than 1279 characters keeps its first 1279; null is the empty text. A font
    // of 0 keeps the label's.
    void SetText(const char* text, int font);
    // Formats with the engine's formatter (the format is the caller's, never outside text).
    void SetTextf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetUseSelectedFont(int on);
    // Width and height from the text.
    void MeasureText();
    // Sets the height to one line more than the wrapped text needs; answers it.
    int FitHeightToWidth();
    // One more than the number of display lines.
    int CountLines();
    // The text at `scale`, or smaller (down to smallest times it) until its wrapped lines fit the
    // label's height: a long text is shown whole in its rectangle.
    void FitTextToHeight(float scale, float smallest);
    // Whether the text fits the rectangle at the label's text scale: no more wrapped lines than
    // its height holds, and no word wider than the label (such a word stands out of its line).
    bool TextFits();
    // The top (bottom) of the line at height y, or y when no line is there.
    int GetLineTopAt(int y);
    int GetLineBottomAt(int y);
    // A graphic drawn beside the text: its left edge 5 pixels left of the label's right edge.
    void AttachGraphic(RSID rsid, float width, float height);
    // Moves the label, its graphic and its nested labels together (the offset from the parent is
    // kept as it was).
    void MoveWithSubLabels(const CVector2& position);
    // Takes a nested label (owned from then on); 0 when three are held (the label is not taken).
    int AttachLabel(GUITextLabel* label);

    char mText[kTextSize];
    int32_t mFont;
    int32_t mSelectedFontRSID;
    float mTextScale;
    int32_t mUseSelectedFont;
    int32_t mPointerOver;
    int32_t mPointerDown;
    GUITextLabel* mAttachedLabels[kMaxAttachedLabels];
    uint8_t mNumAttachedLabels;
    float mLineSpacing;
    GUIGraphic* mAttachedGraphic;
    int32_t mGraphicOffsetX, mGraphicOffsetY;
    int32_t mShowGraphic;
    int32_t mGraphicFromLeft;
    int32_t mPagedText;
    const char* mPagedTextSource; // not owned
    int32_t mFirstLine;
    int32_t mPagedLineCount;
    int32_t mBlinkInterval;
    int32_t mBlinkCounter;
    RSID mLineBarRSID;
    int32_t mSelectedLine;
    // A box of its own (a letter of the initials): the shaded panel spans the whole rectangle,
    // whatever the text (a blank too) and over a table or not; its lines get no panel of their own.
    // kBoxMarked frames the box as a focused button is framed: the one the keys act on.
    enum : int32_t { kBoxNone = 0, kBoxPlain = 1, kBoxMarked = 2 };
    int32_t mBoxed;

private:
    // What measurements in the current style are multiplied by: the text scale, or 1 when
    // SelectFont found a style of the scaled size.
    float mMeasureScale = 1.0f;
    void InitFields();
    static void DrawFocusFrame(float left, float top, float width, float height);
    // Makes the font current at the text scale: a style of the scaled size where the renderer
    // makes one, so that the lines are measured, wrapped and spaced at the size they are drawn at.
    void SelectFont(int font);
    // Width of a text in the current style, times what is left of the text scale when scaled
    // (nothing once a style of the scaled size is current), with inline icons when icons is set;
    // truncated to whole pixels.
    int Measure(const char* text, bool scaled, bool icons) const;
    float ScaledLineHeight() const;
    // The font Render draws with.
    int DrawingFont() const;
    // Counts the display lines of mText (or the paged text): 128 caps the wrapped and empty
    // lines when limited.
    int CountWrappedLines(bool paged, bool limited);
    void GrowOnSetText();
};

// The alignment rule of the text controls: moves the control with SetX (SetY) so that the point
// the alignment names stays where it was, then stores the alignment. An unchanged value, or a
// value other than -1, 0 or 1 on either side, moves nothing.
void GUIText_ApplyAlignX(GUIControlBase* control, int align);
void GUIText_ApplyAlignY(GUIControlBase* control, int align);

// The layout lines every control dump writes: mName (when named), then mX, mY, mWidth and
// mHeight converted back to the reference layout the UI files are written for (the inverse of
// the reading of UI files, so a dump reads back to the same place and size on every screen).
int GUIDump_WriteLayout(FILE* file, int indent, const char* name, float x, float y, float width,
                        float height);
// The symbolic name of a resource in the GUI enum tables (vendor, downloadable content, sounds);
// false when none has it.
bool GUIDump_ResourceName(RSID rsid, char* out, int outSize);
// The name of a text style in the font table; false when it has none.
bool GUIDump_FontName(int font, char* out, int outSize);
// A value for a "%.2f" (decimals 2) or "%.4f" (decimals 4) dump line: the engine's formatter cuts
// the digits it does not print, so the value is rounded to them first.
double GUIDump_Decimal(float value, int decimals);
// "LEFT", "CENTER", "RIGHT" (or "TOP", "CENTER", "BOTTOM" when vertical) for -1, 0, 1.
const char* GUIDump_AlignWord(int align, bool vertical);

// The element GUITextLabel: mX, mY (the anchor named by the alignment), mWidth, mHeight, mFont,
// mSelectedFontRSID, mBlinkInterval, mTextScale, mText, mAlignX, mAlignY and up to three nested
// GUITextLabel elements.
class GUITextLabelSpecification : public GUIControlSpecification {
public:
    explicit GUITextLabelSpecification(const XmlElement* element);
    ~GUITextLabelSpecification() override;

    const char* GetClassName() const override { return "GUITextLabelSpecification"; }
    bool LoadValueFromElement(const XmlElement* element) override;
    GUIControlBase* CreateControl(GUIControlBase* parent) override;

    GUITextLabel* mNestedLabels[GUITextLabel::kMaxAttachedLabels];
    uint8_t mNumNestedLabels;
    int32_t mNestedHandedOver;
};

// Builds a label from a GUITextLabel element through a temporary *Specification object (no parent).
GUITextLabel* GUITextLabel_CreateFromElement(const XmlElement* element);
