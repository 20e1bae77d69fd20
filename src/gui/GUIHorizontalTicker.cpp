/*
 * Moves a label through a fixed text area and draws it clipped to that area. RestartText puts the
 * text at its starting place, each Update shifts it by one step and wraps it round, and Render
 * narrows the shared clip rectangle for the label alone. The area is kept in four fields of its
 * own beside the bubble's rectangle, so SetX and SetY have to move both.
 */
#include "gui/GUIHorizontalTicker.h"

#include "engine/SafeArea.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"

// The speed is mMoveRate x FrameTimeFactor per update: a new ticker moves at rate 1, so its speed
// follows the frame time once, not squared.
GUIHorizontalTicker::GUIHorizontalTicker(RSID rsid, float width, float height, const char* text, int font,
                                         float textX, float textY, float textWidth, float textHeight,
                                         GUIControlBase* parent, float x, float y)
    : GUIBubble(rsid, width, height, text, font, textX, textY, textWidth, textHeight, parent, x, y),
      mMoveRate(1.0f), mTextLeft(textX), mTextRight(textX + textWidth), mTextTop(textY),
      mTextBottom(textY + textHeight) {
    mType = kGUIHorizontalTicker;
    RestartText(true);
}

GUIHorizontalTicker::GUIHorizontalTicker(RSID rsid, float x0, float x1, float y0, float y1, float textX0,
                                         float textX1, float textY0, float textY1)
    : GUIBubble(rsid, "ticker text", x0, x1, y0, y1, textX0, textX1, textY0, textY1), mMoveRate(1.0f),
      mTextLeft(textX0), mTextRight(textX1), mTextTop(textY0), mTextBottom(textY1) {
    mType = kGUIHorizontalTicker;
    RestartText(true);
}

GUIHorizontalTicker::GUIHorizontalTicker(const GUIHorizontalTicker& other)
    : GUIBubble(other), mMoveRate(other.mMoveRate), mTextLeft(other.mTextLeft), mTextRight(other.mTextRight),
      mTextTop(other.mTextTop), mTextBottom(other.mTextBottom) {}

GUIControlBase* GUIHorizontalTicker::Clone() {
    return new GUIHorizontalTicker(*this);
}

// Measuring comes first because the centring uses the label's height: in an area from 100 to 140 a
// label 20 high is put at 110. SetTextArea passes false, since its text has not changed.
void GUIHorizontalTicker::RestartText(bool measure) {
    if (measure) mLabel.MeasureText();
    mLabel.SetX(mTextRight);
    mLabel.SetY(mTextTop + (mTextBottom - mTextTop) * 0.5f - mLabel.GetHeight() * 0.5f);
}

void GUIHorizontalTicker::SetX(float x) {
    // Must be worked out before GUIBubble::SetX moves the bubble. The cast cuts the shift to whole
    // pixels: from 10 to 15.7 the area moves by 5.
    const float d = float(int(x - mLeft));
    mTextLeft += d;
    mTextRight += d;
    GUIBubble::SetX(x);
}

void GUIHorizontalTicker::SetY(float y) {
    const float d = float(int(y - mTop));
    mTextTop += d;
    mTextBottom += d;
    GUIBubble::SetY(y);
}

void GUIHorizontalTicker::SetText(const char* text) {
    mLabel.SetText(text);
    RestartText(true);
}

int GUIHorizontalTicker::GetTextArea(float* x, float* y, float* width, float* height) {
    // A caller may pass null for a value it does not need.
    if (x) *x = mTextLeft;
    if (y) *y = mTextTop;
    if (width) *width = mTextRight - mTextLeft;
    if (height) *height = mTextBottom - mTextTop;
    return 1;
}

void GUIHorizontalTicker::SetTextArea(float x, float y, float width, float height) {
    mTextLeft = x;
    mTextTop = y;
    mTextRight = x + width;
    mTextBottom = y + height;
    RestartText(false);
}

int GUIHorizontalTicker::Update() {
    const float x = mLabel.mLeft;
    const float w = mLabel.GetWidth();
    const float step = mMoveRate * GuiPlatform::FrameTimeFactor();
    float n = x - step;
    // With an area from 100 to 300 and a text 50 wide, the text restarts at 300 once its left edge
    // is below 50. At a negative rate it passes 300 and comes back at 50, just left of the area;
    // at rate 0 neither test applies.
    if (mMoveRate > 0.0f && mTextLeft > n + w) n = mTextRight;
    if (mMoveRate < 0.0f && n > mTextRight) n = mTextLeft - w;
    mLabel.SetX(n);
    return 1;
}

int GUIHorizontalTicker::Render() {
    if (!mVisible) return 1;
    if (GetRSID() != 0) {
        const int r = GUIGraphic::Render();
        if (r != 1) return r;
    }
    const int left = int(mTextLeft), top = int(mTextTop), right = int(mTextRight), bottom = int(mTextBottom);
    // A negative edge leaves the matching edge of the clip rectangle as it was.
    if (left >= 0) gClipRect.left = left;
    if (top >= 0) gClipRect.top = top;
    if (right >= 0) gClipRect.right = right;
    if (bottom >= 0) gClipRect.bottom = bottom;
    const int r = mLabel.Render();
    // The clip rectangle is global, so it is set back before returning, whatever the label's
    // Render answered; otherwise later drawing would be cut to this area.
    SetClipRectToScreenInLayout();
    return r;
}

int GUIHorizontalTicker::WriteXML(FILE* file, int indent) {
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUIHorizontalTicker>", prefix)) return 0;
    GUIControlBase::WriteXML(file, indent + 1);
    char name[256];
    // The image line is left out when there is no image or no name is found for it; the font line
    // below likewise needs a name.
    if (mRSID != 0 && GUIDump_ResourceName(mRSID, name, sizeof name))
        WriteDumpLine(file, "%s\t<mRSID>%s</mRSID>", prefix, name);
    WriteDumpLine(file, "%s\t<mTextX>%.2f</mTextX>", prefix, GUIDump_Decimal(GUIDump_RefX(mTextLeft), 2));
    WriteDumpLine(file, "%s\t<mTextY>%.2f</mTextY>", prefix, GUIDump_Decimal(GUIDump_RefY(mTextTop), 2));
    WriteDumpLine(file, "%s\t<mTextWidth>%.2f</mTextWidth>", prefix,
                  GUIDump_Decimal(GUIDump_RefWidth(mTextRight - mTextLeft), 2));
    WriteDumpLine(file, "%s\t<mTextHeight>%.2f</mTextHeight>", prefix,
                  GUIDump_Decimal(GUIDump_RefHeight(mTextBottom - mTextTop), 2));
    WriteDumpLine(file, "%s\t<mMoveRate>%d</mMoveRate>", prefix, int(mMoveRate));
    if (GUIDump_FontName(mLabel.GetFont(), name, sizeof name))
        WriteDumpLine(file, "%s\t<mFont>%s</mFont>", prefix, name);
    WriteTextLine(file, prefix);
    WriteDumpLine(file, "%s</GUIHorizontalTicker>", prefix);
    return 1;
}

GUIControlBase* GUITickerSpecification::CreateControl(GUIControlBase* parent) {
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
    const float moveRate = GetFloat("mMoveRate");
    const char* text = mTextBuffer;
    // With text given, each part of the text area left at 0 falls back to the matching value of
    // the bubble itself, so an element with all four at 0 scrolls across the whole bubble.
    if (text[0] != '\0') {
        if (textX == 0.0f && x != 0.0f) textX = x;
        if (textY == 0.0f && y != 0.0f) textY = y;
        if (textWidth == 0.0f && width != 0.0f) textWidth = width;
        if (textHeight == 0.0f && height != 0.0f) textHeight = height;
    }
    GUIHorizontalTicker* ticker = new GUIHorizontalTicker(rsid, width, height, text, font, textX, textY,
                                                          textWidth, textHeight, parent, x, y);
    if (!ticker) return nullptr;
    // The constructor already set 1. A rate of 0 is taken over too and holds the text still.
    if (moveRate != 1.0f) ticker->mMoveRate = moveRate;
    ApplyBaseSettings(ticker);
    return ticker;
}
