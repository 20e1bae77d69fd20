/*
 * Looks up and loads picture resources, checks that pixel blocks fit inside them, and draws them
 * as screen quads. The drawing helpers build on one another: centring works out a rectangle,
 * whole-picture drawing supplies the full source region, and the region draw sends the quad. Each
 * returns 0 when the bitmap cannot be loaded.
 */
#include "table/HudPictures.h"

#include <algorithm>

#include "engine/CResourceManager.h"
#include "engine/Str.h"
#include "gui/GuiPlatformServices.h"
#include "platform/BitmapHeader.h"

namespace hud_pictures {
constexpr uint16_t kBitmapType = 141;
} // namespace hud_pictures

bool HudPictures_IsPackage(RSID rsid) {
    ResourceRecord* record = nullptr;
    return rsid != 0 && LookupResource(rsid, &record) && record && record->type == kRezTypePackage;
}

BitmapHeader* HudPictures_Bitmap(RSID rsid) {
    ResourceRecord* record = nullptr;
    // The type is checked before loading because the cast below does not verify what the data is.
    if (!LookupResource(rsid, &record) || !record || record->type != hud_pictures::kBitmapType)
        return nullptr;
    return static_cast<BitmapHeader*>(LoadResource(rsid));
}

int HudPictures_LoadPackage(RSID package, const char* groupFormat, int32_t* loadedHere) {
    CResourceManager* manager = CResourceManager::Instance();
    // Nothing to load counts as success and leaves *loadedHere untouched, so the caller must set
    // it to 0 beforehand.
    if (package == 0 || manager->IsLoaded(package)) return 1;
    char group[128];
    StrPrintf(group, sizeof group, groupFormat, int(package));
    manager->SetCurrentGroup(group);
    if (!manager->LoadResource(package)) return 0;
    if (loadedHere) *loadedHere = 1;
    return 1;
}

bool HudPictures_Fits(const BitmapHeader* picture, int x, int y, int w, int h) {
    // The pitch must hold four bytes per texel, so a picture 100 wide needs at least 400.
    if (!picture || !BitmapHeader_Pixels(picture) || picture->pitch < 4 * picture->width) return false;
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= picture->width && y + h <= picture->height;
}

int HudPictures_Draw(RSID rsid, float sx, float sy, float sw, float sh, float x, float y, float w, float h,
                     int alpha) {
    BitmapHeader* bitmap = GuiPlatform::LoadBitmap(rsid);
    if (!bitmap) return 0;
    BitmapQuad quad{bitmap, sx, sy, sw, sh, x, y, w, h, 0};
    // Clamped before the narrowing cast, where 256 would otherwise wrap to 0.
    if (alpha < 0) alpha = 0;
    if (alpha > 255) alpha = 255;
    if (alpha != 255) GuiPlatform::SetDrawAlpha(uint8_t(alpha));
    GuiPlatform::DrawBitmapQuad(&quad);
    // Restores full opacity so that later draws do not inherit this alpha.
    if (alpha != 255) GuiPlatform::SetDrawAlpha(255);
    return 1;
}

int HudPictures_DrawWhole(RSID rsid, float x, float y, float w, float h) {
    BitmapHeader* bitmap = GuiPlatform::LoadBitmap(rsid);
    if (!bitmap) return 0;
    return HudPictures_Draw(rsid, 0, 0, bitmap->width, bitmap->height, x, y, w, h);
}

float HudPictures_ScreenScale() {
    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    // The smaller ratio wins, so the scaled layout fits both ways: 1280 x 1024 gives min(0.667,
    // 0.948) = 0.667.
    const float W = sw, H = sh;
    return GuiPlatform::ScreenIsLandscape() ? std::min(W / 1920.0f, H / 1080.0f)
                                            : std::min(W / 1080.0f, H / 1920.0f);
}

int HudPictures_DrawCentred(RSID rsid) {
    BitmapHeader* bitmap = GuiPlatform::LoadBitmap(rsid);
    if (!bitmap) return 0;
    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    const float w = bitmap->width, h = bitmap->height;
    // ScreenScale is not applied, so a picture 1920 wide on a 1280 screen starts at x = -320.
    return HudPictures_DrawWhole(rsid, (float(sw) - w) / 2, (float(sh) - h) / 2, w, h);
}
