// How a text label cuts its text into lines, wraps them at word boundaries, measures itself and
// draws. Two ways of cutting a text are used: trimmed lines (blanks and empty lines skipped) for
// measuring and sizing, and source lines (leading blanks kept; after a line one CR and one LF are
// skipped and every further LF is an empty line) for drawing, counting and hit tests.

#include "gui/GUITextLabel.h"

#include "engine/Str.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GuiPlatformServices.h"

#include <cstring>

namespace {

constexpr int kLineChars = GUITextLabel::kTextSize - 1;

// A float truncated toward zero, bounded to a sane int range.
int Trunc(float v) {
    if (!(v > -1.0e9f)) return v != v ? 0 : -1000000000;
    if (v > 1.0e9f) return 1000000000;
    return int(v);
}

// Source lines of a text. A line of more than 1279 characters is continued in the next line.
class SourceLines {
public:
    explicit SourceLines(const char* text) : mCursor(text ? text : "") {}

    // Copies the next line into out (1280 bytes); further is the number of empty lines that
    // follow it (further line feeds). False at the end.
    bool Next(char* out, int* further) {
        *further = 0;
        if (*mCursor == '\0') return false;
        const char* start = mCursor;
        int n = 0;
        while (*mCursor != '\0' && *mCursor != '\r' && *mCursor != '\n' && n < kLineChars) {
            ++mCursor;
            ++n;
        }
        std::memcpy(out, start, size_t(n));
        out[n] = '\0';
        if (n == kLineChars && *mCursor != '\0' && *mCursor != '\r' && *mCursor != '\n') return true;
        if (*mCursor == '\r') ++mCursor;
        if (*mCursor == '\n') ++mCursor;
        while (*mCursor == '\n') {
            ++mCursor;
            ++*further;
        }
        return true;
    }

private:
    const char* mCursor;
};

// Trimmed lines: blanks skipped before each line, which runs to the next CR, LF or the end.
bool NextTrimmedLine(const char** cursor, char* out) {
    const char* p = *cursor;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (*p == '\0') {
        *cursor = p;
        return false;
    }
    const char* start = p;
    int n = 0;
    while (*p != '\0' && *p != '\r' && *p != '\n' && n < kLineChars) {
        ++p;
        ++n;
    }
    std::memcpy(out, start, size_t(n));
    out[n] = '\0';
    *cursor = p;
    return true;
}

// The end of the next word of a line from index from (blanks skipped, at most 84 characters
// counted from from); -1 when no word is left.
int NextWordEnd(const char* line, int from) {
    const char* cursor = line + from;
    if (!ParseSkipToken(&cursor)) return -1;
    return int(cursor - line);
}

} // namespace

void GUITextLabel::SelectFont(int font) {
    mMeasureScale = mTextScale;
    if (mTextScale == 1.0f)
        GuiPlatform::Font_SetStyle(font);
    else if (GuiPlatform::Font_SetScaledStyle(font, mTextScale))
        mMeasureScale = 1.0f;
}

int GUITextLabel::Measure(const char* text, bool scaled, bool icons) const {
    const int m = GuiPlatform::Font_MeasureLine(text, nullptr, icons ? InlineIconCallback : nullptr);
    if (!scaled || mMeasureScale == 1.0f) return m;
    return Trunc(float(m) * mMeasureScale);
}

float GUITextLabel::ScaledLineHeight() const {
    return float(GuiPlatform::Font_GetLineHeight()) * mMeasureScale;
}

int GUITextLabel::DrawingFont() const {
    if (mHighlighted && mSelectedFontRSID != 0 && mUseSelectedFont) return mSelectedFontRSID;
    return mFont;
}

namespace {

// The width (scaled, with icons) of line[from, to).
struct RangeMeasure {
    const GUITextLabel* label;
    int (GUITextLabel::*measure)(const char*, bool, bool) const;
    char* work; // 1280 bytes

    int operator()(const char* line, int from, int to) const {
        const int n = to > from ? to - from : 0;
        std::memcpy(work, line + from, size_t(n));
        work[n] = '\0';
        return (label->*measure)(work, true, true);
    }
};

// Where a wrapped line goes on: its next word, past the blanks after the word before (a line that
// began with them stood a blank off its side, or off its centre).
int NextLineStart(const char* line, int from, int limit) {
    while (from < limit && (line[from] == ' ' || line[from] == '\t')) ++from;
    return from;
}

// The cut point of paged wrapping: from the end of the previous word (or of the overflowing
// word when it is the segment's first) back while the text is not narrower than the width;
// always at least one character after the segment start.
int PagedCut(const RangeMeasure& width, const char* line, int seg, int from, float w) {
    int cut = from;
    while (cut > seg && float(width(line, seg, cut)) >= w) --cut;
    if (cut <= seg) cut = seg + 1;
    return cut;
}

} // namespace

int GUITextLabel::CountWrappedLines(bool paged, bool limited) {
    const char* source = paged && mPagedText && mPagedTextSource ? mPagedTextSource : mText;
    const float w = GetWidth();
    char line[kTextSize];
    char work[kTextSize];
    const RangeMeasure width{this, &GUITextLabel::Measure, work};
    int count = 0;
    auto grow = [&] {
        if (!limited || count < kMaxDisplayLines) ++count;
    };

    SourceLines lines(source);
    int further = 0;
    while (lines.Next(line, &further)) {
        const int len = int(std::strlen(line));
        if (float(Measure(line, true, true)) <= w) {
            ++count; // a line that fits always counts
        } else {
            int seg = 0, prevEnd = -1, cursor = 0;
            for (int end; (end = NextWordEnd(line, cursor)) >= 0;) {
                if (float(width(line, seg, end)) > w) {
                    if (paged) {
                        grow();
                        seg = PagedCut(width, line, seg, prevEnd >= 0 ? prevEnd : end, w);
                        cursor = seg;
                        prevEnd = -1;
                        if (seg >= len) break;
                        continue;
                    }
                    if (prevEnd >= 0) {
                        grow();
                        seg = NextLineStart(line, prevEnd, end);
                    }
                }
                prevEnd = end;
                cursor = end;
            }
            if (seg < len || !paged) grow();
        }
        for (int i = 0; i < further; ++i) grow();
    }
    return count;
}

void GUITextLabel::MeasureText() {
    SelectFont(mFont);
    const float lineHeight = ScaledLineHeight();
    int widest = 0, count = 0;
    char line[kTextSize];
    const char* cursor = mText;
    while (NextTrimmedLine(&cursor, line)) {
        const int m = Measure(line, true, true);
        if (m > widest) widest = m;
        ++count;
    }
    SetWidth(float(widest));
    SetHeight(float(count) * lineHeight);
}

int GUITextLabel::FitHeightToWidth() {
    SelectFont(mFont);
    const float lineHeight = ScaledLineHeight();
    const int count = CountWrappedLines(false, true);
    const float h = float(count + 1) * lineHeight;
    SetHeight(h);
    return Trunc(h);
}

int GUITextLabel::CountLines() {
    SelectFont(mFont);
    return CountWrappedLines(mPagedText != 0, true) + 1;
}

void GUITextLabel::FitTextToHeight(float scale, float smallest) {
    mTextScale = scale;
    // Each step a tenth smaller: the lines a render draws (whole lines of the height) hold the text.
    while (mTextScale > scale * smallest) {
        SelectFont(DrawingFont());
        const float lineHeight = ScaledLineHeight();
        if (!(lineHeight > 0.0f) ||
            float(CountWrappedLines(false, true)) <= float(Trunc(GetHeight() / lineHeight)))
            return;
        mTextScale *= 0.9f;
    }
}

bool GUITextLabel::TextFits() {
    SelectFont(DrawingFont());
    const float lineHeight = ScaledLineHeight();
    if (!(lineHeight > 0.0f)) return true;
    if (float(CountWrappedLines(false, true)) > float(Trunc(GetHeight() / lineHeight))) return false;
    const float w = GetWidth();
    char line[kTextSize];
    char work[kTextSize];
    const RangeMeasure width{this, &GUITextLabel::Measure, work};
    SourceLines lines(mText);
    int further = 0;
    while (lines.Next(line, &further)) {
        for (int cursor = 0, end; (end = NextWordEnd(line, cursor)) >= 0; cursor = end)
            if (float(width(line, NextLineStart(line, cursor, end), end)) > w) return false;
    }
    return true;
}

namespace {

enum class LineEdge { kTop, kBottom };

} // namespace

static int LineAt(GUITextLabel* label, int y, LineEdge edge, int (*count)(GUITextLabel*), float lineHeight) {
    const int n = count(label);
    const float h = label->GetHeight();
    float top = label->mTop;
    if (label->mAlignY == 0)
        top = label->mTop + h * 0.5f - float(n) * lineHeight * 0.5f;
    else if (label->mAlignY == 1)
        top = label->mTop + h - float(n) * lineHeight;
    for (int i = 0; i < n; ++i) {
        const float bottom = top + float(i + 1) * lineHeight;
        if (Trunc(bottom) > y) return Trunc(edge == LineEdge::kTop ? top + float(i) * lineHeight : bottom);
    }
    return y;
}

int GUITextLabel::GetLineTopAt(int y) {
    SelectFont(DrawingFont());
    const float lineHeight = ScaledLineHeight();
    return LineAt(
        this, y, LineEdge::kTop, [](GUITextLabel* l) { return l->CountWrappedLines(false, false); },
        lineHeight);
}

int GUITextLabel::GetLineBottomAt(int y) {
    SelectFont(DrawingFont());
    const float lineHeight = ScaledLineHeight();
    return LineAt(
        this, y, LineEdge::kBottom, [](GUITextLabel* l) { return l->CountWrappedLines(false, false); },
        lineHeight);
}

void GUITextLabel::GrowOnSetText() {
    const float w = GetWidth();
    if (!(w > 0.0f)) return;
    if (!GUIManager::Instance()->mTestModeOverlay) return;
    SelectFont(mFont);
    const float lineHeight = ScaledLineHeight();
    float total = 0.0f;
    char line[kTextSize];
    const char* cursor = mText;
    while (NextTrimmedLine(&cursor, line)) {
        const float m = float(Measure(line, true, true));
        if (m > w) total += m / w * lineHeight;
        total += lineHeight;
    }
    if (total > GetHeight()) SetHeight(total);
}

int GUITextLabel::sBackingOverScene = 0;
int GUITextLabel::sDrawnByItsButton = 0;

namespace {
constexpr int kBackingAlpha = 230;   // of 255: the playfield barely shows through
constexpr float kBackingPad = 12.0f; // pixels beside the text
} // namespace

bool GUITextLabel::DarkText() {
    uint8_t fill[3];
    GuiPlatform::TextFillColour(fill);
    return 0.2126f * float(fill[0]) + 0.7152f * float(fill[1]) + 0.0722f * float(fill[2]) < 110.0f;
}

void GUITextLabel::DrawBacking(float left, float top, float width, float height) {
    const int style = GuiPlatform::CurrentTextStyle();
    const uint8_t shade[3] = {8, 10, 28}, light = 232;
    const int alpha = GuiPlatform::DrawAlpha();
    if (!DarkText())
        GuiPlatform::SetFillColour(shade[0], shade[1], shade[2]);
    else
        GuiPlatform::SetFillColour(light, light, light);
    GuiPlatform::SetDrawAlpha(uint8_t(alpha * kBackingAlpha / 255));
    GuiPlatform::DrawScreenRect(left - kBackingPad, top, width + 2.0f * kBackingPad, height);
    GuiPlatform::SetFillColour(255, 255, 255);
    GuiPlatform::SetDrawAlpha(uint8_t(alpha));
    GuiPlatform::Font_SetStyle(style);
}

// The frame of the focused buttons (their wider, paler edge) inside a rectangle.
void GUITextLabel::DrawFocusFrame(float left, float top, float width, float height) {
    constexpr float kEdge = 5.0f;
    GuiPlatform::SetFillColour(255, 236, 150);
    GuiPlatform::DrawScreenRect(left, top, width, kEdge);
    GuiPlatform::DrawScreenRect(left, top + height - kEdge, width, kEdge);
    GuiPlatform::DrawScreenRect(left, top + kEdge, kEdge, height - 2.0f * kEdge);
    GuiPlatform::DrawScreenRect(left + width - kEdge, top + kEdge, kEdge, height - 2.0f * kEdge);
    GuiPlatform::SetFillColour(255, 255, 255);
}

int GUITextLabel::Render() {
    if (!mVisible) return 1;

    if (mBlinkInterval != 0) {
        ++mBlinkCounter;
        if (int64_t(mBlinkCounter) >= 2 * int64_t(mBlinkInterval)) mBlinkCounter = 0;
        if (mBlinkCounter > mBlinkInterval) return 1;
    }

    SelectFont(DrawingFont());
    const float lineHeight = ScaledLineHeight();
    const float w = GetWidth();
    const float h = GetHeight();

    const bool paged = mPagedText != 0;
    const char* source = paged ? (mPagedTextSource ? mPagedTextSource : "") : mText;
    int limit = 1;
    if (paged) {
        limit = mPagedLineCount;
    } else if (lineHeight > 0.0f) {
        const int v = Trunc(h / lineHeight);
        limit = v > 1 ? v : 1;
    }

    // The display lines: every source line, wrapped by words where it is wider than the label.
    char lines[kMaxDisplayLines][kTextSize];
    char last[kTextSize];
    char line[kTextSize];
    char work[kTextSize];
    last[0] = '\0';
    int count = 0;
    const RangeMeasure width{this, &GUITextLabel::Measure, work};
    auto add = [&](const char* text, int from, int to) {
        if (count >= kMaxDisplayLines) return;
        const int n = to > from ? to - from : 0;
        std::memcpy(lines[count], text + from, size_t(n));
        lines[count][n] = '\0';
        ++count;
    };

    SourceLines sourceLines(source);
    int further = 0;
    while (count < kMaxDisplayLines && sourceLines.Next(line, &further)) {
        std::memcpy(last, line, sizeof last);
        const int len = int(std::strlen(line));
        if (float(Measure(line, true, true)) <= w) {
            add(line, 0, len);
        } else if (limit == 1) {
            // One line of room: pieces that fit, character by character.
            for (int seg = 0; seg < len && count < kMaxDisplayLines;) {
                int end = seg + 1;
                while (end < len && float(width(line, seg, end + 1)) <= w) ++end;
                add(line, seg, end);
                seg = end;
            }
        } else {
            int seg = 0, prevEnd = -1, cursor = 0;
            bool emitted = false;
            for (int end; count < kMaxDisplayLines && (end = NextWordEnd(line, cursor)) >= 0;) {
                if (limit >= 2 && float(width(line, seg, end)) > w) {
                    if (paged) {
                        const int cut = PagedCut(width, line, seg, prevEnd >= 0 ? prevEnd : end, w);
                        add(line, seg, cut);
                        emitted = true;
                        seg = cut;
                        cursor = cut;
                        prevEnd = -1;
                        continue;
                    }
                    if (prevEnd >= 0) {
                        // The word goes to the next line, which starts with it.
                        add(line, seg, prevEnd);
                        emitted = true;
                        seg = NextLineStart(line, prevEnd, end);
                    }
                }
                prevEnd = end;
                cursor = end;
            }
            if (seg < len || !emitted) add(line, seg, len);
        }
        for (int i = 0; i < further; ++i) add("", 0, 0);
    }

    int drawCount = count < limit ? count : limit;
    if (drawCount < 0) drawCount = 0;
    if (drawCount == 1) std::memcpy(lines[0], last, sizeof last);

    int mode = GuiPlatform::kTextAlignLeft;
    float x = mLeft;
    if (mAlignX == -1) {
        GuiPlatform::SetTextAlign(mode);
    } else if (mAlignX == 0) {
        x = mLeft + w * 0.5f;
        mode = GuiPlatform::kTextAlignCentre;
        GuiPlatform::SetTextAlign(mode);
    } else if (mAlignX == 1) {
        x = mLeft + w;
        mode = GuiPlatform::kTextAlignRight;
        GuiPlatform::SetTextAlign(mode);
    }

    float y = mTop;
    if (mAlignY == 0)
        y = mTop + h * 0.5f -
            (mLineSpacing != 0.0f ? float(drawCount) * mLineSpacing * 0.5f
                                  : float(drawCount) * lineHeight * 0.4f);
    else if (mAlignY == 1)
        y = mTop + h - float(drawCount) * lineHeight;

    const float step = mLineSpacing != 0.0f ? mLineSpacing : lineHeight;
    int ox = 0, oy = 0;
    GuiPlatform::GetTextOrigin(&ox, &oy);
    const int standOut = !mBoxed && !sDrawnByItsButton && !(mParent && mParent->mType == kGUIButton)
                             ? sBackingOverScene
                             : 0;
    const bool halo = standOut == kBackingHalo && !DarkText();
    const bool backing = standOut != 0 && !halo;
    if (mBoxed) {
        DrawBacking(mLeft + kBackingPad + float(ox), mTop + float(oy), w - 2.0f * kBackingPad, h);
        if (mBoxed == kBoxMarked) DrawFocusFrame(mLeft + float(ox), mTop + float(oy), w, h);
        SelectFont(DrawingFont());
    }
    auto drawLine = [&](int i) {
        if (backing && lines[i][0] != '\0') {
            const float tw = float(Measure(lines[i], true, true));
            const float left = mode == GuiPlatform::kTextAlignCentre  ? x - tw * 0.5f
                               : mode == GuiPlatform::kTextAlignRight ? x - tw
                                                                      : x;
            DrawBacking(left + float(ox), y + float(oy), tw, step);
            SelectFont(DrawingFont());
        }
        if (mLineBarRSID != 0 && i == mSelectedLine) {
            if (BitmapHeader* bar = GuiPlatform::LoadBitmap(mLineBarRSID)) {
                float tw = 0, th = 0, iw = 0, ih = 0;
                GuiPlatform::BitmapSize(bar, &tw, &th);
                GuiPlatform::BitmapImageSize(bar, &iw, &ih);
                BitmapQuad quad{bar, 0.0f, 0.0f, tw < iw ? tw : iw, th < ih ? th : ih, mLeft, y, w, step, 0};
                GuiPlatform::DrawBitmapQuad(&quad);
            }
        }
        GuiPlatform::Font_DrawString(Trunc(x) + ox, Trunc(y) + oy, lines[i], mode, nullptr,
                                     InlineIconCallback);
        y += step;
    };

    if (halo) GuiPlatform::SetTextHalo(1);
    if (!paged) {
        for (int i = 0; i < drawCount; ++i) drawLine(i);
    } else {
        const int first = mFirstLine > 0 ? mFirstLine : 0;
        int end = first + drawCount;
        if (first + mPagedLineCount < end) end = first + mPagedLineCount;
        if (count < end) end = count;
        for (int i = first; i < end; ++i) {
            drawLine(i);
            if (y + lineHeight > mBottom) break;
        }
    }
    if (halo) GuiPlatform::SetTextHalo(0);

    for (GUITextLabel* l : mAttachedLabels)
        if (l) l->Render();

    if (mAttachedGraphic && mShowGraphic) {
        mAttachedGraphic->SetX(float(mGraphicOffsetX) + (mGraphicFromLeft ? mLeft : mRight));
        mAttachedGraphic->SetY(float(mGraphicOffsetY) + mTop);
        mAttachedGraphic->Render();
    }
    return 1;
}
