/*
 * Draws the dot-matrix display into one of two bezel pictures and shows that picture on the
 * screen. Render picks the source of the dots, first the outside library for its tables, then a
 * clip, then the emulator's shade planes; it then uploads the picture and draws the part around
 * the dots as a quad. The picture index flips at the end, so the next Render writes to the other
 * picture. Pictures come from SetRSID alone, which the constructor calls; a clone needs that call
 * before it can show anything.
 */
#include "table/GUIDuzerizDotDisplay.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "engine/CResourceManager.h"
#include "engine/SafeArea.h"
#include "gui/GuiPlatformServices.h"
#include "platform/BitmapHeader.h"
#include "platform/FrameTiming.h"
#include "platform/TextureLoader.h"
#include "table/CPBTable.h"
#include "table/HudPictures.h"
#include "table/TableGlobals.h"
#include "table/TableHudLink.h"

#include <algorithm>

namespace dot_display {

constexpr int kLibraryTables[] = {79, 85, 89, 91, 92, 93, 99, 102, 103, 104, 105};

// A texel byte times a factor over 256.
uint8_t Scale(uint8_t value, int factor) {
    return static_cast<uint8_t>((value * factor) >> 8);
}

} // namespace dot_display

bool Dmd_IsLibraryTable(int tableId) {
    for (int id : dot_display::kLibraryTables)
        if (id == tableId) return true;
    return false;
}

GUIDuzerizDotDisplay::GUIDuzerizDotDisplay(RSID package) : GUIControlBase(nullptr, kGUIDotDisplay) {
    mDotFrames[0] = mDotFrames[1] = nullptr;
    mDotFrameIndex = 0;
    mDotPackageLoaded = 0;
    mDotPackageRsid = 0;
    for (int32_t& v : mDotQuadRect) v = 0;
    mClipPixels = nullptr;
    mClipWidth = mClipHeight = 0;
    // SetRSID looks at the package number and the loaded flag to decide whether to unload, so both
    // must be zero by now.
    SetRSID(package);
    mDotFrameIndex = 0;
    mDotTableId = gCurrentTableId;

    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    if (GuiPlatform::ScreenIsLandscape()) {
        // The control is wider than what shows: Render insets the quad by 117/512 of the width,
        // 234 of the 1024 units. With the 240 taken off here, the visible part starts about 6
        // scaled units left of the safe area.
        const float s = HudPictures_ScreenScale();
        mLeft = static_cast<float>(gSafeArea.left - static_cast<int>(240.0f * s));
        mTop = 0.0f;
        mRight = mLeft + static_cast<float>(static_cast<int>(1024.0f * s));
        mBottom = static_cast<float>(static_cast<int>(256.0f * s));
    } else {
        // Upright, the control is a quarter larger and centred. Render's inset from the top is 43
        // units, so with -44 here the visible part starts about one unit above the screen's top
        // edge.
        const float s = HudPictures_ScreenScale() * 1.25f;
        const int w = static_cast<int>(1024.0f * s);
        const int left = gSafeArea.centreX - w / 2;
        const int top = static_cast<int>(-44.0f * s);
        mLeft = static_cast<float>(left);
        mTop = static_cast<float>(top);
        mRight = static_cast<float>(left + w);
        mBottom = static_cast<float>(top + static_cast<int>(256.0f * s));
    }
}

// Takes over the package number but neither the pictures nor the loaded flag, so destroying the
// copy does not unload the package under the original.
GUIDuzerizDotDisplay::GUIDuzerizDotDisplay(const GUIDuzerizDotDisplay& other) : GUIControlBase(other) {
    mDotFrames[0] = mDotFrames[1] = nullptr;
    mDotFrameIndex = 0;
    mDotPackageLoaded = 0;
    mDotPackageRsid = other.mDotPackageRsid;
    for (int32_t& v : mDotQuadRect) v = 0;
    mDotTableId = other.mDotTableId;
    mClipPixels = nullptr;
    mClipWidth = mClipHeight = 0;
}

GUIDuzerizDotDisplay::~GUIDuzerizDotDisplay() {
    if (mDotPackageLoaded && mDotPackageRsid != 0)
        CResourceManager::Instance()->UnloadResource(mDotPackageRsid);
}

RSID GUIDuzerizDotDisplay::GetRSID() {
    return mDotPackageRsid;
}

GUIControlBase* GUIDuzerizDotDisplay::Clone() {
    return new GUIDuzerizDotDisplay(*this);
}

int GUIDuzerizDotDisplay::SetRSID(RSID rsid) {
    if (!HudPictures_IsPackage(rsid)) return 0;
    if (mDotPackageRsid != 0 && mDotPackageLoaded) {
        CResourceManager::Instance()->UnloadResource(mDotPackageRsid);
        mDotPackageLoaded = 0;
    }
    mDotPackageRsid = rsid;
    LoadResources();
    // The package number goes into the high 16 bits of a picture's RSID and the index, 0 or 1,
    // into the low ones. The lookup follows the load and replaces pointers into the package
    // unloaded above.
    for (int i = 0; i < 2; ++i)
        mDotFrames[i] = HudPictures_Bitmap(RSID((uint32_t(rsid) << 16) | uint32_t(i)));
    mDotFrameIndex = 0;
    return 1;
}

int GUIDuzerizDotDisplay::LoadResources() {
    return HudPictures_LoadPackage(mDotPackageRsid, "PB_DOT_Display RSID:%d", &mDotPackageLoaded);
}

void GUIDuzerizDotDisplay::DotOrigin(int* x, int* y) const {
    const bool large = mDotTableId == 64;
    *x = large ? 318 : 126;
    *y = large ? 62 : 31;
}

void GUIDuzerizDotDisplay::DrawClip(BitmapHeader* picture, int x, int y) const {
    using dot_display::Scale;
    uint8_t* pixels = BitmapHeader_Pixels(picture);
    for (int r = 0; r < mClipHeight; ++r) {
        // Clip rows are stored bottom row first, so the top row on the display, r = 0, is the last
        // one in memory.
        const uint8_t* row = mClipPixels + static_cast<size_t>(mClipHeight - 1 - r) * mClipWidth * 4;
        for (int c = 0; c < mClipWidth; ++c) {
            const int tx = x + 2 * c, ty = y + 2 * r;
            // The test is made for each dot, so a clip that reaches over the picture's edge loses
            // only the dots outside.
            if (!HudPictures_Fits(picture, tx, ty, 2, 2)) continue;
            const uint8_t* p = row + 4 * c;
            uint8_t* top = HudPictures_Texel(pixels, picture->pitch, tx, ty);
            uint8_t* bottom = top + picture->pitch;
            for (int k = 0; k < 4; ++k) {
                // Shades the block to look round: a red of 200 gives 200 and 100 in the top row,
                // 100 and 50 below. Alpha keeps its full value in all four texels.
                const int half = k == 3 ? 256 : 128, quarter = k == 3 ? 256 : 64;
                top[k] = p[k];
                top[4 + k] = Scale(p[k], half);
                bottom[k] = Scale(p[k], half);
                bottom[4 + k] = Scale(p[k], quarter);
            }
        }
    }
}

int GUIDuzerizDotDisplay::Render() {
    BitmapHeader* picture = mDotFrames[mDotFrameIndex];
    CPBTable* table = gCurrentTable;
    if (picture) {
        int x = 0, y = 0;
        DotOrigin(&x, &y);
        uint8_t* pixels = BitmapHeader_Pixels(picture);
        // A 128 x 32 display from (126, 31) needs 256 x 64 texels, up to column 382 and row 95.
        // The library and shade paths draw only if the whole area fits.
        const bool shadesFit = HudPictures_Fits(picture, x, y, 2 * EmuHW.DmdWidth, 2 * EmuHW.DmdHeight);
        if (Dmd_IsLibraryTable(mDotTableId)) {
            if (shadesFit) PBHudLink().convertLibraryDotFrame(pixels, x, y, picture->pitch);
        } else if (!table) {
            // Nothing to show.
        } else if (mClipPixels) {
            if (mClipWidth > 0 && mClipHeight > 0) DrawClip(picture, x, y);
        } else if (shadesFit) {
            auto* texels = reinterpret_cast<uint32_t*>(pixels);
            if (table->HasOwnDmd())
                Dmd_BuildFrame8(EMUIO.DmdShades, texels, x, y, picture->pitch);
            else
                Dmd_BuildFrame4(EMUIO.DmdShades, texels, x, y, picture->pitch);
        }
        Bitmap_UpdateTexture(picture);

        const float w = GetWidth(), h = GetHeight();
        const float dx = w * 234.0f / 512.0f, dy = h * 43.0f / 128.0f;
        // The source is 278 x 85 texels, a margin of bezel included, and the target is 278/512 of
        // the control's width and 85/128 of its height. For a control of 1024 x 256 that makes 556
        // x 170, two pixels a texel.
        BitmapQuad quad{picture, 116, 23, 278, 85, mLeft + dx / 2, mTop + dy / 2, w - dx, h - dy, 0};
        if (mDotTableId == 71) {
            quad.dstY += 80.0f;
            quad = {picture, 0, 0, 547, 170, quad.dstX, quad.dstY, quad.dstW, quad.dstH, 0};
        } else if (mDotTableId == 64) {
            quad.srcU = 232, quad.srcV = 46, quad.srcW = 556, quad.srcH = 170;
        }
        // Recorded before the enlargement for table 64 below, so these numbers hold the plain
        // size.
        mDotQuadRect[0] = static_cast<int32_t>(quad.dstX);
        mDotQuadRect[1] = static_cast<int32_t>(quad.dstY);
        mDotQuadRect[2] = static_cast<int32_t>(quad.dstW);
        mDotQuadRect[3] = static_cast<int32_t>(quad.dstH);
        if (mDotTableId == 64 && GuiPlatform::ScreenIsLandscape()) {
            // Grows the quad by a quarter about its centre: a width of 100 from 0 becomes 125 from
            // -12.5.
            quad.dstX -= 0.125f * quad.dstW;
            quad.dstY -= 0.125f * quad.dstH;
            quad.dstW *= 1.25f;
            quad.dstH *= 1.25f;
        }
        if (mVisible && !gCameraFlyByActive) {
            // The dot colours are lifted towards red: 2D colour (1.99, 1.56, 1.56).
            SetDrawColour(255, 200, 200);
            GuiPlatform::DrawBitmapQuad(&quad);
            // Puts the colour back to 128, the factor 1 by the reckoning above, so that later
            // drawing is not tinted.
            SetDrawColour(128, 128, 128);
        }
    }
    // From here on CurrentFrame answers the picture just filled, also for the overlay drawn next,
    // which runs even while the display is hidden.
    mDotFrameIndex = 1 - mDotFrameIndex;
    if (table) table->DrawDisplayOverlay();
    return 1;
}
