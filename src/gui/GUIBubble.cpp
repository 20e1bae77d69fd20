/*
 * Joins a graphic and an embedded text label into one control, and converts screen values to
 * reference-layout values for its XML dump. Moves, input and drawing go through both parts, while
 * the font and text calls go to the label alone. CreateControl builds a bubble from a description
 * element, and WriteXML writes one out, passing the label's rectangle through the GUIDump_Ref
 * functions, which all take their figures from DumpScale.
 */
#include "gui/GUIBubble.h"

#include "gui/GuiPlatformServices.h"

namespace {

// Gives half the difference between the screen and the reference size, 1920 by 1080 in landscape
// and 1080 by 1920 in portrait. A landscape screen 2560 wide gives cx = 320, one 1280 wide gives
// -320. A screen size of 0 is reported as 1 because the callers divide by it.
void DumpScale(int* cx, int* cy, float* w, float* h) {
    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    const int W = sw, H = sh;
    const bool landscape = GuiPlatform::ScreenIsLandscape() != 0;
    *cx = landscape ? (W - 1920) / 2 : (W - 1080) / 2;
    *cy = landscape ? (H - 1080) / 2 : (H - 1920) / 2;
    *w = W > 0 ? float(W) : 1.0f;
    *h = H > 0 ? float(H) : 1.0f;
}

} // namespace

float GUIDump_RefX(float x) {
    int cx, cy;
    float w, h;
    DumpScale(&cx, &cy, &w, &h);
    return (x - float(cx)) * 1920.0f / w;
}

float GUIDump_RefY(float y) {
    int cx, cy;
    float w, h;
    DumpScale(&cx, &cy, &w, &h);
    return (y - float(cy)) * 1080.0f / h;
}

// A width has no origin, so only the scale applies and not the offset: 1280 on a screen 2560 wide
// becomes 960.
float GUIDump_RefWidth(float width) {
    int cx, cy;
    float w, h;
    DumpScale(&cx, &cy, &w, &h);
    return width * 1920.0f / w;
}

float GUIDump_RefHeight(float height) {
    int cx, cy;
    float w, h;
    DumpScale(&cx, &cy, &w, &h);
    return height * 1080.0f / h;
}

GUIBubble::GUIBubble(RSID rsid, float width, float height, const char* text, int font, float textX,
                     float textY, float textWidth, float textHeight, GUIControlBase* parent, float x, float y)
    : GUIGraphic(rsid, width, height, parent, x, y),
      mLabel(text, textWidth, textHeight, font, parent, textX + textWidth * 0.5f, textY) {
    mType = kGUIBubble;
    mLabel.SetAlignX(0);
    mLabel.SetAlignY(0);
}

// The edges come in pairs per axis, both x values before both y values, unlike the position and
// size of the other constructor. x0 = 100 and x1 = 400 make the graphic 300 wide. The bubble
// starts without a parent.
GUIBubble::GUIBubble(RSID rsid, const char* text, float x0, float x1, float y0, float y1, float textX0,
                     float textX1, float textY0, float textY1)
    : GUIGraphic(rsid, x1 - x0, y1 - y0, nullptr, x0, y0), mLabel() {
    mType = kGUIBubble;
    mLabel.SetAlignX(0);
    mLabel.SetAlignY(0);
    mLabel.InitText(text, textX1 - textX0, textY1 - textY0, 80, textX0, textY0);
}

GUIBubble::GUIBubble(const GUIBubble& other) : GUIGraphic(other), mLabel(other.mLabel) {
    mType = other.mType;
}

GUIBubble::~GUIBubble() = default;

int GUIBubble::GetFont() {
    return mLabel.GetFont();
}

const char* GUIBubble::GetText() {
    return mLabel.GetText();
}

GUIControlBase* GUIBubble::Clone() {
    return new GUIBubble(*this);
}

// The label is moved by the same distance as the graphic. It has to go first, while mLeft still
// holds the old position: with mLeft 100, the label at 120 and x = 300, the label is sent to 320.
void GUIBubble::SetX(float x) {
    mLabel.SetX(mLabel.mLeft + (x - mLeft));
    GUIGraphic::SetX(x);
}

void GUIBubble::SetY(float y) {
    mLabel.SetY(mLabel.mTop + (y - mTop));
    GUIGraphic::SetY(y);
}

void GUIBubble::SetFont(int font) {
    mLabel.SetFont(font);
}

void GUIBubble::SetText(const char* text) {
    mLabel.SetText(text);
}

// Both parts see the event, but only the label's result reaches the caller.
int GUIBubble::HandleInput(SGUIEvent* event) {
    GUIGraphic::HandleInput(event);
    return mLabel.HandleInput(event);
}

// The graphic is drawn first so that the text lies on top of it. A hidden bubble counts as success
// with 1, and a result other than 1 from the graphic is returned at once without drawing the text.
int GUIBubble::Render() {
    if (!mVisible) return 1;
    const int r = GUIGraphic::Render();
    if (r != 1) return r;
    return mLabel.Render();
}

// Each output pointer may be null and is then skipped. The values are the label's own, without
// conversion to the reference layout.
int GUIBubble::GetTextArea(float* x, float* y, float* width, float* height) {
    if (x) *x = mLabel.mLeft;
    if (y) *y = mLabel.mTop;
    if (width) *width = mLabel.GetWidth();
    if (height) *height = mLabel.GetHeight();
    return 1;
}

void GUIBubble::SetTextRect(float a, float b, float c, float d) {
    mLabel.SetRect(GUIRect{a, b, c, d});
}

// GUIRect takes left, right, top, bottom, so (10, 20, 100, 50) becomes {10, 110, 20, 70}.
void GUIBubble::SetTextArea(float x, float y, float width, float height) {
    mLabel.SetRect(GUIRect{x, x + width, y, y + height});
}

void GUIBubble::WriteTextLine(FILE* file, const char* prefix) {
    // A text index of 0 or more means the text came from a text array, and its array and index are
    // written in place of the words.
    if (mTextIndex >= 0) {
        const char* arrayName = GUISpec_TextArrayName(int(mTextArrayId));
        WriteDumpLine(file, "%s\t<mText arrayName=\"%s\">%d,%d</mText>", prefix, arrayName ? arrayName : "",
                      int(mTextArrayId), mTextIndex);
    } else {
        const char* text = mLabel.GetText();
        WriteDumpLine(file, "%s\t<mText>%s</mText>", prefix, text ? text : "");
    }
}

int GUIBubble::WriteXML(FILE* file, int indent) {
    // This limit keeps the indent within the prefix buffer below, whose size is derived from it.
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUIBubble>", prefix)) return 0;
    GUIControlBase::WriteXML(file, indent + 1);
    char name[256];
    if (GUIDump_ResourceName(mRSID, name, sizeof name))
        WriteDumpLine(file, "%s\t<mRSID>%s</mRSID>", prefix, name);
    // The conversion to int drops the fraction, so 99.9 is written as 99.
    WriteDumpLine(file, "%s\t<mTextX>%d</mTextX>", prefix, int(GUIDump_RefX(mLabel.mLeft)));
    WriteDumpLine(file, "%s\t<mTextY>%d</mTextY>", prefix, int(GUIDump_RefY(mLabel.mTop)));
    WriteDumpLine(file, "%s\t<mTextWidth>%d</mTextWidth>", prefix, int(GUIDump_RefWidth(mLabel.GetWidth())));
    WriteDumpLine(file, "%s\t<mTextHeight>%d</mTextHeight>", prefix,
                  int(GUIDump_RefHeight(mLabel.GetHeight())));
    if (GUIDump_FontName(mLabel.GetFont(), name, sizeof name))
        WriteDumpLine(file, "%s\t<mFont>%s</mFont>", prefix, name);
    WriteTextLine(file, prefix);
    WriteDumpLine(file, "%s</GUIBubble>", prefix);
    return 1;
}

GUIControlBase* GUIBubbleSpecification::CreateControl(GUIControlBase* parent) {
    const RSID rsid = GetInt("mRSID");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    float textX = GetFloat("mTextX");
    float textY = GetFloat("mTextY");
    float textWidth = GetFloat("mTextWidth");
    float textHeight = GetFloat("mTextHeight");
    const int font = GetInt("mFont");
    char text[DATABASE_STRING_LENGTH];
    GetString("mText", text, sizeof text);
    // Only a bubble with text borrows missing text values from the graphic, and a value of 0
    // counts as missing. With mX 300, mWidth 400 and no mTextX or mTextWidth read, the label is
    // centred on x = 300 + 200 = 500.
    if (text[0] != '\0') {
        if (textX == 0.0f && x != 0.0f) textX = x;
        if (textY == 0.0f && y != 0.0f) textY = y;
        if (textWidth == 0.0f && width != 0.0f) textWidth = width;
        if (textHeight == 0.0f && height != 0.0f) textHeight = height;
    }
    GUIBubble* bubble =
        new GUIBubble(rsid, width, height, text, font, textX, textY, textWidth, textHeight, parent, x, y);
    if (!bubble) return nullptr;
    ApplyBaseSettings(bubble);
    return bubble;
}
