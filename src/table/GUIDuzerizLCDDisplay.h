#pragma once

#include "engine/ResourceArchive.h"
#include "gui/GUIControlBase.h"
#include "platform/FrameTiming.h"

#include <cstdint>

struct BitmapHeader;

// The heads-up display control of a table's segment displays (alphanumeric and numeric digit
// cells). Whenever a cell's segment word changes it composes the cell onto the table's panel
// picture (or onto its own copy of it, the two used by turns) from the unlit cell image and one
// image per lit segment, uploads the picture to its texture and draws it as up to three screen
// quads placed by table id. The segment words are EMUIO's alphanumeric words; tables without a
// ROM write seven-segment codes there themselves and call ComposeDigits.
//
// A segment word's bit b lights segment image mSegmentMap[b]; every segment image is a whole
// 32 x 46 cell picture of which only the segment's own rectangle is copied.
class GUIDuzerizLCDDisplay : public GUIControlBase {
public:
    static constexpr int kSegments = 16;
    static constexpr int kCellWidth = 32;
    static constexpr int kCellHeight = 46;
    // The segment packages of the HUD set-up.
    static constexpr RSID kPackageDefault = 8441;

    // package: the segment package (entry 0 the unlit cell, entries 1 to 16 the segment images);
    // count cells at x[i], y[i] of the panel picture with kinds 0 Alpha, 1 Numeric, 2 None (the
    // arrays stay the caller's); panel: the panel picture (0 leaves the control empty).
    GUIDuzerizLCDDisplay(RSID package, uint32_t count, const int32_t* x, const int32_t* y,
                         const int32_t* kind, RSID panel);
    GUIDuzerizLCDDisplay(const GUIDuzerizLCDDisplay& other);
    GUIDuzerizLCDDisplay& operator=(const GUIDuzerizLCDDisplay&) = delete;
    ~GUIDuzerizLCDDisplay() override;

    RSID GetRSID() override;
    GUIControlBase* Clone() override;
    // 0 (nothing changed) for an RSID that is not a package.
    int SetRSID(RSID rsid) override;
    int LoadResources() override;
    int Render() override;
    // The segment word of cell i: EMUIO's word of row i / mColumnsPerRow and column
    // i % mColumnsPerRow; 0 for a cell that is not there or a position outside the 20 x 3 words.
    virtual uint16_t GetSegmentWord(uint32_t i);

    // Redraws the cells whose word changed since it was last drawn into the buffer; 1 when any
    // cell was redrawn.
    int ComposeDigits();
    void SetSegmentMap(const uint32_t map[kSegments]);
    // The main quad's source rectangle; addThird adds the third quad's source width, useSecond
    // extends the height down to the end of the second quad's source. 1.
    int GetSourceRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h, int addThird, int useSecond) const;
    // Copies the texels of the source rectangle whose alpha is not 0 (with alpha 0xFF) to the
    // same place relative to (x, y) of the destination; nothing unless the rectangle lies inside
    // both pictures.
    static void BlitMasked(const BitmapHeader* src, BitmapHeader* dst, int x, int y, int sx0, int sy0, int w,
                           int h);

    BitmapQuad mQuadMain;
    BitmapQuad mQuadSecond;
    BitmapQuad mQuadThird;
    BitmapHeader* mBuffers[2];
    BitmapHeader* mCellImage;
    BitmapHeader* mSegmentImages[kSegments];
    uint32_t* mLastWords; // 2 x mDigitCount: the word last drawn, per buffer and cell
    int32_t mPackageLoaded;
    RSID mPackageRsid;
    uint32_t mDigitCount;
    uint8_t mBufferIndex;
    int32_t mCellWidth;
    int32_t mCellHeight;
    const int32_t* mDigitX;
    const int32_t* mDigitY;
    const int32_t* mDigitKind;
    RSID mPanelRsid;
    uint32_t mSegmentMap[kSegments];
    int32_t mColumnsPerRow;
    int32_t mNumericDotAsBar;
    int32_t mForceRedraw;

private:
    void BlitSegment(uint32_t image, BitmapHeader* target, int x, int y) const;
};

// Toggled every second Render; table modules that write their own digits blink them with it.
extern int32_t gLcdBlinkPhase;
// Toggled on every Render.
extern int32_t gLcdUploadPhase;
// Per buffer and upload phase: that buffer's texture was uploaded in that phase.
extern int32_t gLcdUploadMarks[2][2];
// The cabinet layout of the segment displays (placed in the screen's corners).
extern int32_t gCabinetLayout;

// The rectangle of segment image s inside the cell: x, y, w, h.
extern const int32_t kSegmentRects[GUIDuzerizLCDDisplay::kSegments][4];
