#pragma once

#include "engine/ResourceArchive.h"
#include "gui/GUIControlBase.h"

#include <cstdint>

struct BitmapHeader;

// The heads-up display control that shows the machine's dot-matrix display. Its picture package
// holds two frame pictures (a bezel with room for the dots, 4 bytes a texel, red first). Every
// Render draws the dots into one of them, uploads it to its texture, draws its dot area as a
// screen quad and switches to the other picture; the picture drawn last is the current frame
// picture that the playfield's display material and the third screen show. The dots come from
// EMUIO's shade planes, from an outside library's frame, or from a display clip's frame that the
// dot-matrix controller hands over. Every dot is a 2 x 2 block of texels.
class GUIDuzerizDotDisplay : public GUIControlBase {
public:
    // The picture packages of the HUD set-up.
    static constexpr RSID kPackageDefault = 8442;
    static constexpr RSID kPackageTable64 = 4340;
    static constexpr RSID kPackageTable71 = 4571;

    explicit GUIDuzerizDotDisplay(RSID package);
    GUIDuzerizDotDisplay(const GUIDuzerizDotDisplay& other);
    GUIDuzerizDotDisplay& operator=(const GUIDuzerizDotDisplay&) = delete;
    ~GUIDuzerizDotDisplay() override;

    RSID GetRSID() override;
    GUIControlBase* Clone() override;
    // 0 (nothing changed) for an RSID that is not a package.
    int SetRSID(RSID rsid) override;
    int LoadResources() override;
    int Render() override;

    // The frame picture drawn by the last Render (null without pictures).
    BitmapHeader* CurrentFrame() const { return mDotFrames[1 - mDotFrameIndex]; }
    // Texel of the top-left corner of the first dot.
    void DotOrigin(int* x, int* y) const;

    BitmapHeader* mDotFrames[2];
    int32_t mDotFrameIndex;
    int32_t mDotPackageLoaded;
    RSID mDotPackageRsid;
    int32_t mDotQuadRect[4];
    int32_t mDotTableId;
    // The clip frame: mClipWidth x mClipHeight texels of 4 bytes (red first), bottom row first;
    // null when no clip plays. Written by the dot-matrix controller; not owned.
    const uint8_t* mClipPixels;
    int32_t mClipWidth;
    int32_t mClipHeight;

private:
    void DrawClip(BitmapHeader* picture, int x, int y) const;
};

// The outside-library tables, whose dot frames come from their library.
bool Dmd_IsLibraryTable(int tableId);
