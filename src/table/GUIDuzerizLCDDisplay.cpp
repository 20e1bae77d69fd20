/*
 * Draws a panel of segment digits from the emulator's segment words. The constructor works out the
 * panel's place and its screen quads for the current table and layout, and keeps two buffers, the
 * panel picture itself and a copy of it. Render takes the buffers in turn: ComposeDigits redraws
 * the cells whose word has changed, the buffer is uploaded when its mark is clear, and the quads
 * are drawn from buffer 0. The phases and upload marks are program-wide, so all displays of this
 * kind share them.
 */
#include "table/GUIDuzerizLCDDisplay.h"

#include "emu/core/EmuHW.h"
#include "engine/CResourceManager.h"
#include "engine/MemManager.h"
#include "engine/ResourceJobs.h"
#include "engine/SafeArea.h"
#include "gui/GuiPlatformServices.h"
#include "platform/BitmapHeader.h"
#include "platform/TextureLoader.h"
#include "table/CPBTable.h"
#include "table/HudPictures.h"
#include "table/TableGlobals.h"

#include <algorithm>
#include <initializer_list>

// Flips each time a Render has taken buffer 1, so once in two Renders of a display.
int32_t gLcdBlinkPhase = 1;
int32_t gLcdUploadPhase = 0;
// Indexed by buffer and upload phase; 1 means that this pairing has been uploaded since the last
// change of a digit.
int32_t gLcdUploadMarks[2][2] = {};
int32_t gCabinetLayout = 0;

// Left, top, width and height of each segment within its cell. The same offset applies in the
// segment's picture and in the digit on the panel. Neighbouring rectangles overlap, which works
// because BlitMasked skips transparent texels.
const int32_t kSegmentRects[GUIDuzerizLCDDisplay::kSegments][4] = {
    {4, 3, 24, 6},    {22, 3, 9, 22},  {22, 19, 7, 22}, {2, 35, 26, 7}, {1, 20, 7, 20},  {1, 3, 7, 21},
    {3, 18, 14, 7},   {24, 37, 8, 8},  {3, 4, 14, 20},  {12, 4, 7, 20}, {14, 4, 14, 19}, {12, 18, 16, 7},
    {14, 20, 14, 20}, {11, 18, 9, 22}, {3, 20, 14, 20}, {24, 38, 8, 8},
};

namespace lcd_display {

constexpr int kMiddleLeft = 6, kDot = 7, kUpperBar = 9, kMiddleRight = 11, kLowerBar = 13;

// Reference width of the centred placement and the default size.
void ReferenceSize(int id, float sx, float sy, float* wref, int* w0, int* h0) {
    *w0 = static_cast<int>(sx * 512.0f);
    *h0 = static_cast<int>(sy * 92.0f);
    *wref = 600.0f;
    // Apart from table 51, these widths do not size the panel; they only centre it. With 706 and a
    // scale of 1, the panel starts 353 pixels left of the safe area's centre.
    if (TableIdIn(id, {2, 36, 37, 46, 54, 67, 69, 70, 71, 88, 106, 108}))
        *wref = 706.0f;
    else if (TableIdIn(id, {3, 5, 9, 109}))
        *wref = 646.0f;
    else if (TableIdIn(id, {7, 60, 101}))
        *wref = 436.8f;
    else if (TableIdIn(id, {33, 47, 56, 74, 94, 100}))
        *wref = 544.0f;
    else if (TableIdIn(id, {39, 63}))
        *wref = 624.0f;
    else if (id == 51) {
        *wref = 476.8f;
        *w0 = static_cast<int>(sx * 476.8f);
        *h0 = static_cast<int>(sy * 124.8f);
    }
}

// The position of the panel from the safe area.
void Position(int id, float sx, float wref, int* X, int* Y) {
    const SafeAreaRect& a = gSafeArea;
    // Outside the cabinet layout the panel is centred at the top of the safe area. In the cabinet
    // layout it starts at the top left corner, and some tables move further out: a safe left edge
    // of 40 becomes 20 for table 6, 30 for table 7 and 28 for table 33.
    if (!gCabinetLayout) {
        *X = a.centreX - static_cast<int>(wref * sx * 0.5f);
        *Y = a.top;
        return;
    }
    *X = a.left;
    *Y = a.top;
    if (id == 6) {
        *X = a.left / 2;
        *Y = a.top / 2;
    } else if (id == 106) {
        *X = a.left / 2;
    } else if (TableIdIn(id, {7, 28, 29, 51, 60, 101})) {
        *X = static_cast<int>(a.left * 0.75f);
        *Y = static_cast<int>(a.top * 0.75f);
    } else if (TableIdIn(id, {33, 47, 56, 74, 94, 100})) {
        *X = static_cast<int>(a.left * 0.7f);
        *Y = static_cast<int>(a.top * 0.7f);
    }
}

BitmapQuad Full(BitmapHeader* b, float x, float y, float w, float h) {
    return {b, 0, 0, b ? float(b->width) : 0.0f, b ? float(b->height) : 0.0f, x, y, w, h, 0};
}

// Releases a bitmap copy made by DuplicateResource: its texture, then its memory.
void FreeCopy(BitmapHeader* copy) {
    if (!copy) return;
    // ReleaseResourceData takes a record, so a temporary one carries the copy. The memory goes
    // last because the record still points to it.
    ResourceRecord record{};
    record.type = 141;
    record.data = copy;
    ReleaseResourceData(&record);
    MTResourceHeap_Free(copy);
}

// The constructor leaves a second bitmap to tables 28 and 29 only, and Render gives one to table
// 6, which this list hides again.
bool SecondQuadHidden(int id) {
    return TableIdIn(id, {2,  3,  4,  5,  6,  7,  9,  14, 33, 36, 37, 39,  41,  46,  47,  51,  54,
                          56, 57, 60, 63, 65, 67, 69, 70, 74, 88, 94, 100, 101, 106, 108, 109, 114});
}

} // namespace lcd_display

// Keeps the pointers x, y and kind without copying the arrays, so these must outlive the display.
// With panel 0 it stops early: there are no digits and no buffers, and Render then returns at
// once.
GUIDuzerizLCDDisplay::GUIDuzerizLCDDisplay(RSID package, uint32_t count, const int32_t* x, const int32_t* y,
                                           const int32_t* kind, RSID panel)
    : GUIControlBase(nullptr, kGUILCDDisplay), mQuadMain{}, mQuadSecond{}, mQuadThird{}, mBuffers{},
      mCellImage(nullptr), mSegmentImages{}, mLastWords(nullptr), mPackageLoaded(0), mPackageRsid(0),
      mDigitCount(0), mBufferIndex(0), mCellWidth(0), mCellHeight(0), mDigitX(nullptr), mDigitY(nullptr),
      mDigitKind(nullptr), mPanelRsid(0), mSegmentMap{}, mColumnsPerRow(0), mNumericDotAsBar(0),
      mForceRedraw(0) {
    using namespace lcd_display;
    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    // Uses the longer side against 1920 and the shorter against 1080, so turning the screen does
    // not change the scale. 1280 x 720 gives 2/3 for both.
    const float sx = float(std::max(sw, sh)) / 1920.0f, sy = float(std::min(sw, sh)) / 1080.0f;
    if (panel == 0) return;

    mDigitCount = count;
    mDigitX = x;
    mDigitY = y;
    mDigitKind = kind;
    mPanelRsid = panel;
    mColumnsPerRow = 16;
    mCellWidth = kCellWidth;
    mCellHeight = kCellHeight;
    for (uint32_t b = 0; b < kSegments; ++b) mSegmentMap[b] = b;

    const int id = gCurrentTableId;
    float wref = 0.0f;
    int w0 = 0, h0 = 0, X = 0, Y = 0;
    ReferenceSize(id, sx, sy, &wref, &w0, &h0);
    Position(id, sx, wref, &X, &Y);
    // Must come before the loop at the end, which needs the cell image that SetRSID looks up.
    SetRSID(package);
    mLeft = float(X);
    mTop = float(Y);
    mRight = float(X + w0);
    mBottom = float(Y + h0);
    // Room for two sets of words, one for each buffer, because each buffer shows what it was last
    // given and the two can differ.
    if (count > 0) mLastWords = static_cast<uint32_t*>(ObjectHeap_New(2 * sizeof(uint32_t) * count));

    // The screen quads.
    BitmapHeader* pic = HudPictures_Bitmap(panel);
    const float pw = pic ? float(pic->width) : 0.0f, ph = pic ? float(pic->height) : 0.0f;
    const SafeAreaRect& a = gSafeArea;
    const float fx = float(X), fy = float(Y);
    BitmapQuad& m = mQuadMain;
    BitmapQuad& s = mQuadSecond;
    BitmapQuad& t = mQuadThird;
    // These branches settle the positions and source offsets. The sizes they give the main and
    // second quads last only where the natural and final sizes further down do not replace them;
    // the third quad keeps its own.
    if (id == 6) {
        m = Full(pic, fx, fy, float(w0), float(h0) * 0.60546875f);
        s = m;
        s.srcV = float(int(ph) / 2);
        t = {pic, 600, 0, 260, 85, 0, 0, sx * 264.0f, sy * 85.0f, 0};
        if (gCabinetLayout) {
            t.dstX = float(a.right) - sx * 264.0f;
            t.dstY = float(a.top / 2);
        } else {
            t.dstX = float(a.left);
            t.dstY = float(a.bottom) - sy * 85.0f;
        }
    } else if (id == 28 || id == 29) {
        // Two strips of 65 rows, the second taken from row 75 of the picture. The cabinet layout
        // puts it at the right edge of the safe area, the other layout directly below the first.
        m = {pic, 0, 0, 538, 65, fx, fy, sx * 538.0f, sy * 65.0f, 0};
        s = m;
        s.srcV = 75;
        s.dstH = sy * 65.0f;
        if (gCabinetLayout)
            s.dstX = float(a.right) - s.dstW;
        else
            s.dstY += sy * 65.0f;
    } else if (gCabinetLayout && TableIdIn(id, {2, 36, 37, 39, 46, 54, 67, 69, 88, 106, 108})) {
        // Splits the panel into a left and a right half at the two edges of the safe area. The
        // halves add up to the centred widths above: 2 x 312 = 624 and 2 x 353 = 706.
        const float ws = id == 39 ? 312.0f : 353.0f;
        m = {pic, 0, 0, ws, 156, float(a.left), fy + (id == 67 ? 30.0f : 70.0f), sx * ws, sy * 156.0f, 0};
        t = m;
        t.srcU = ws;
        t.dstX = float(a.right) - sx * ws;
    } else if (TableIdIn(id, {3, 5, 9, 109}) && gCabinetLayout) {
        m = {pic, 0, 0, 323, 110, fx, fy, sx * 323.0f, sy * 110.0f, 0};
        t = m;
        t.srcU = 323;
        t.dstX = float(a.right) - sx * 323.0f;
    } else if (TableIdIn(id, {3, 5, 9, 109})) {
        m = {pic, 0, 0, 645, 110, fx, fy, sx * 645.0f, sy * 110.0f, 0};
        s = m;
        s.srcV = float(int(ph) / 2);
    } else if (TableIdIn(id, {33, 47, 56, 74, 94, 100})) {
        m = Full(pic, fx, fy, float(int(sx * 740.0f)), float(int(sy * 156.0f)));
        s = m;
        s.srcV = float(int(ph) / 2);
        m.srcW = 740;
        m.srcH = 156;
    } else if (id == 17) {
        m = {pic, 0, 0, 640, 138, fx, fy, sx * 640.0f, sy * 138.0f, 0};
    } else {
        m = Full(pic, fx, fy, float(w0), float(h0));
        s = m;
        s.srcV = float(int(ph) / 2);
    }

    // Buffer 0 is the panel resource itself, so digits are drawn straight into it. Only buffer 1
    // belongs to this object, and the destructor frees it.
    mBuffers[0] = m.bitmap;
    void* copy = nullptr;
    if (pic && DuplicateResource(panel, &copy)) mBuffers[1] = static_cast<BitmapHeader*>(copy);

    // Natural sizes.
    const bool natural = gCabinetLayout ? !TableIdIn(id, {2,  3,  5,  9,  28, 29, 33, 36,  37,  39,  46, 47,
                                                          54, 56, 67, 69, 74, 88, 94, 100, 106, 108, 109})
                                        : !TableIdIn(id, {5, 9, 28, 29});
    if (natural)
        for (BitmapQuad* q : {&m, &s}) {
            // One texel becomes one unit of the 1920 x 1080 reference: a picture of 600 x 120 is
            // drawn as 400 x 80 at a scale of 2/3.
            q->srcW = pw, q->srcH = ph;
            q->dstW = pw * sx, q->dstH = ph * sy;
        }
    // Final sizes.
    if (id == 6) {
        for (BitmapQuad* q : {&m, &s}) {
            q->srcW = 598, q->srcH = 155;
            q->dstW = sx * 598.0f, q->dstH = sy * 155.0f;
        }
    } else if (TableIdIn(id, {7, 60, 101})) {
        for (BitmapQuad* q : {&m, &s}) q->dstW *= 0.8f, q->dstH *= 0.8f;
    } else if (id == 51) {
        for (BitmapQuad* q : {&m, &s}) {
            q->srcW = 598;
            q->dstW = sx * 598.0f * 0.8f;
            q->dstH *= 0.8f;
        }
    } else if (TableIdIn(id, {33, 47, 56, 74, 94, 100})) {
        // Runs after the natural sizes, so the shrinking applies to whichever size won: a width of
        // 740 units ends as 592.
        for (BitmapQuad* q : {&m, &s}) q->dstW *= 0.8f, q->dstH *= 0.8f;
    }
    // Leaves out the picture's two rightmost columns while the drawn width stays the same.
    if (id == 101) m.srcW -= 2.0f;
    // Only the bitmap goes; the second quad's numbers stay, and GetSourceRect uses them.
    if (id != 28 && id != 29) s.bitmap = nullptr;

    // Both buffers start with every drawn cell unlit.
    if (mCellImage)
        for (BitmapHeader* buffer : mBuffers)
            for (uint32_t i = 0; i < mDigitCount; ++i)
                if (mDigitKind[i] != 2) BlitMasked(mCellImage, buffer, mDigitX[i], mDigitY[i], 0, 0, 32, 46);
}

// The copy gets no buffers, digit arrays or loaded flag, so its Render returns at once and its
// destructor releases nothing of the original's.
GUIDuzerizLCDDisplay::GUIDuzerizLCDDisplay(const GUIDuzerizLCDDisplay& other)
    : GUIControlBase(other), mQuadMain{}, mQuadSecond{}, mQuadThird{}, mBuffers{},
      mCellImage(nullptr), mSegmentImages{}, mLastWords(nullptr), mPackageLoaded(0),
      mPackageRsid(other.mPackageRsid), mDigitCount(other.mDigitCount), mBufferIndex(0), mCellWidth(0),
      mCellHeight(0), mDigitX(nullptr), mDigitY(nullptr), mDigitKind(nullptr), mPanelRsid(0), mSegmentMap{},
      mColumnsPerRow(0), mNumericDotAsBar(0), mForceRedraw(0) {}

GUIDuzerizLCDDisplay::~GUIDuzerizLCDDisplay() {
    if (mLastWords) ObjectHeap_Free(mLastWords);
    mLastWords = nullptr;
    lcd_display::FreeCopy(mBuffers[1]);
    mBuffers[1] = nullptr;
    mQuadMain.bitmap = nullptr;
    if (mPackageLoaded && mPackageRsid != 0) CResourceManager::Instance()->UnloadResource(mPackageRsid);
}

RSID GUIDuzerizLCDDisplay::GetRSID() {
    return mPackageRsid;
}

GUIControlBase* GUIDuzerizLCDDisplay::Clone() {
    return new GUIDuzerizLCDDisplay(*this);
}

// An RSID that is no package changes nothing and answers 0. Otherwise the old package is unloaded
// first, then picture 0 of the new one becomes the unlit cell and picture 1 + i becomes segment i.
int GUIDuzerizLCDDisplay::SetRSID(RSID rsid) {
    if (!HudPictures_IsPackage(rsid)) return 0;
    if (mPackageRsid != 0 && mPackageLoaded) {
        CResourceManager::Instance()->UnloadResource(mPackageRsid);
        mPackageLoaded = 0;
    }
    mPackageRsid = rsid;
    LoadResources();
    const uint32_t base = uint32_t(rsid) << 16;
    mCellImage = HudPictures_Bitmap(RSID(base));
    for (uint32_t i = 0; i < kSegments; ++i) mSegmentImages[i] = HudPictures_Bitmap(RSID((base | 1u) + i));
    return 1;
}

int GUIDuzerizLCDDisplay::LoadResources() {
    return HudPictures_LoadPackage(mPackageRsid, "PB_LCD_Display RSID:%d", &mPackageLoaded);
}

// Digits are numbered along the rows: with 16 columns, digit 20 is row 1, column 4. A position
// outside the emulator's array reads as 0, an unlit digit, and the test for fewer than one column
// also prevents a division by zero.
uint16_t GUIDuzerizLCDDisplay::GetSegmentWord(uint32_t i) {
    if (i >= mDigitCount || mColumnsPerRow < 1) return 0;
    const uint32_t row = i / uint32_t(mColumnsPerRow), column = i % uint32_t(mColumnsPerRow);
    if (row >= uint32_t(EMU_ALPHA_ROWS) || column >= uint32_t(EMU_ALPHA_POSITIONS)) return 0;
    return EMUIO.AlphaSegments[column][row];
}

void GUIDuzerizLCDDisplay::BlitSegment(uint32_t image, BitmapHeader* target, int x, int y) const {
    if (image >= kSegments || !mSegmentImages[image]) return;
    const int32_t* r = kSegmentRects[image];
    BlitMasked(mSegmentImages[image], target, x, y, r[0], r[1], r[2], r[3]);
}

// Draws into the bitmap of the main quad, which Render points at the buffer in turn beforehand.
// Answers 1 when at least one cell was redrawn, which tells Render that the uploaded textures are
// out of date.
int GUIDuzerizLCDDisplay::ComposeDigits() {
    using namespace lcd_display;
    BitmapHeader* target = mQuadMain.bitmap;
    if (!target || !mLastWords) return 0;
    int redrawn = 0;
    for (uint32_t i = 0; i < mDigitCount; ++i) {
        const int32_t kind = mDigitKind[i];
        if (kind == 2) continue;
        const uint16_t word = GetSegmentWord(i);
        // Render has already moved the index on, so set 1 holds the words of buffer 0 and set 0
        // those of buffer 1. What matters is that a buffer meets the same set each time.
        uint32_t& last = mLastWords[mBufferIndex * mDigitCount + i];
        if (word == last && !mForceRedraw) continue;
        last = word;
        redrawn = 1;
        const int x = mDigitX[i], y = mDigitY[i];
        // Wipes the old digit first, since the segment pictures only add texels and would leave
        // segments lit that have gone out.
        if (mCellImage) BlitMasked(mCellImage, target, x, y, 0, 0, kCellWidth, kCellHeight);
        for (int b = 0; b < kSegments; ++b) {
            if (!(word & (1u << b))) continue;
            const uint32_t s = mSegmentMap[b];
            // On a digit of kind 1 the dot can stand for the two centre bars, drawn one above the
            // other in its place.
            if (mNumericDotAsBar && s == kDot && kind == 1) {
                BlitSegment(kUpperBar, target, x, y);
                BlitSegment(kLowerBar, target, x, y);
                continue;
            }
            BlitSegment(s, target, x, y);
            // The middle bar consists of two halves, and a digit of kind 1 lights both with the
            // one bit.
            if (s == kMiddleLeft && kind == 1) BlitSegment(kMiddleRight, target, x, y);
        }
    }
    return redrawn;
}

// Entry b names the segment picture for bit b of the word; an entry of kSegments or more draws
// nothing. Digits whose word stays the same keep their old look after a change of map unless
// mForceRedraw is set.
void GUIDuzerizLCDDisplay::SetSegmentMap(const uint32_t map[kSegments]) {
    for (int b = 0; b < kSegments; ++b) mSegmentMap[b] = map[b];
}

int GUIDuzerizLCDDisplay::GetSourceRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h, int addThird,
                                        int useSecond) const {
    const BitmapQuad& m = mQuadMain;
    *x = int32_t(m.srcU);
    *y = int32_t(m.srcV);
    *w = int32_t(m.srcW);
    *h = int32_t(m.srcH);
    if (addThird) *w = int32_t(float(*w) + mQuadThird.srcW);
    // Adds the gap between the two sources and the second one's height: for table 28, 65 + (75 -
    // 65) + 65 = 140 rows.
    if (useSecond) *h = int32_t(float(*h) + (mQuadSecond.srcV - m.srcH) + mQuadSecond.srcH);
    return 1;
}

// Copies a rectangle to the same offset within the cell at (x, y), so the source corner counts on
// both sides. Texels with alpha 0 are skipped and the others are written fully opaque. A rectangle
// that does not fit either picture is dropped whole, not clipped.
void GUIDuzerizLCDDisplay::BlitMasked(const BitmapHeader* src, BitmapHeader* dst, int x, int y, int sx0,
                                      int sy0, int w, int h) {
    if (!HudPictures_Fits(src, sx0, sy0, w, h) || !HudPictures_Fits(dst, x + sx0, y + sy0, w, h)) return;
    const uint8_t* from = BitmapHeader_Pixels(src);
    uint8_t* to = BitmapHeader_Pixels(dst);
    for (int r = sy0; r < sy0 + h; ++r)
        for (int c = sx0; c < sx0 + w; ++c) {
            const uint8_t* s = from + size_t(r) * src->pitch + 4 * size_t(c);
            if (s[3] == 0) continue;
            uint8_t* d = HudPictures_Texel(to, dst->pitch, x + c, y + r);
            d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 0xFF;
        }
}

int GUIDuzerizLCDDisplay::Render() {
    using namespace lcd_display;
    const int b = mBufferIndex;
    // A display made with panel 0, or a clone, leaves here before it touches the shared phases.
    if (b > 1 || !mBuffers[b]) return 1;
    mBufferIndex = uint8_t(b + 1);
    mQuadMain.bitmap = mBuffers[b];
    if (mBufferIndex >= 2) {
        mBufferIndex = 0;
        gLcdBlinkPhase = gLcdBlinkPhase ? 0 : 1;
    }
    // A change clears all the marks, for both buffers and both phases, so each is uploaded again
    // when its turn comes.
    if (ComposeDigits())
        for (auto& marks : gLcdUploadMarks) marks[0] = marks[1] = 0;
    if (!gLcdUploadMarks[b][gLcdUploadPhase]) {
        Bitmap_UpdateTexture(mBuffers[b]);
        gLcdUploadMarks[b][gLcdUploadPhase] = 1;
    }
    gLcdUploadPhase = gLcdUploadPhase ? 0 : 1;

    const int id = gCurrentTableId;
    // The screen shows buffer 0 whichever buffer was composed just now, so the quad is pointed
    // back at it after ComposeDigits has used it as the target.
    mQuadMain.bitmap = mBuffers[0];
    if (mQuadThird.srcW > 0.0f) mQuadThird.bitmap = mBuffers[0];
    if (id == 6) mQuadSecond.bitmap = mBuffers[0];
    if (mVisible && !gCameraFlyByActive) {
        if (mQuadMain.bitmap) GuiPlatform::DrawBitmapQuad(&mQuadMain);
        if (mQuadThird.bitmap) GuiPlatform::DrawBitmapQuad(&mQuadThird);
        if (mQuadSecond.bitmap && !SecondQuadHidden(id)) GuiPlatform::DrawBitmapQuad(&mQuadSecond);
    }
    if (gCurrentTable) gCurrentTable->DrawDisplayOverlay();
    return 1;
}
