#include "platform/WindowPlacement.h"

#include <algorithm>

namespace {

bool Contains(const ScreenRect& outer, int32_t x, int32_t y) {
    return x >= outer.x && y >= outer.y && x < outer.x + outer.w && y < outer.y + outer.h;
}

// A window the display shows as the player left it: no larger than the display, its middle on it
// (an edge may hang over the display's side, as the player may leave it).
bool Shows(const ScreenRect& display, const ScreenRect& r) {
    return r.w > 0 && r.h > 0 && r.w <= display.w && r.h <= display.h &&
           Contains(display, r.x + r.w / 2, r.y + r.h / 2);
}

// A display to stand in when the system reports none: the size of the main screen's default.
constexpr ScreenRect kFallbackDisplay = {0, 0, 1920, 1080};

} // namespace

bool CabinetScreensWanted(int64_t setting, int32_t displayCount) {
    if (setting == kCabinetScreensOn) return true;
    if (setting == kCabinetScreensOff) return false;
    return displayCount > 1;
}

void PlaceCabinetWindows(const float (*given)[4], bool fromFile, const ScreenRect* displays, int32_t count,
                         ScreenRect out[3]) {
    if (!displays || count <= 0) {
        displays = &kFallbackDisplay;
        count = 1;
    }
    for (int32_t i = 0; i < 3; ++i) {
        const ScreenRect r{int32_t(given[i][0]), int32_t(given[i][1]), int32_t(given[i][2]),
                           int32_t(given[i][3])};
        if (fromFile) {
            const int32_t cx = r.x + r.w / 2, cy = r.y + r.h / 2;
            const bool shown = std::any_of(displays, displays + count,
                                           [&](const ScreenRect& d) { return Contains(d, cx, cy); });
            if (shown && r.w > 0 && r.h > 0) {
                out[i] = r;
                continue;
            }
        }
        const ScreenRect& d = displays[std::min(i, count - 1)];
        if (i < count) {
            out[i] = d;
            continue;
        }
        const int32_t w = std::clamp(r.w, 1, d.w), h = std::clamp(r.h, 1, d.h);
        out[i] = {d.x + (d.w - w) / 2, d.y + d.h - h, w, h};
    }
}

ScreenRect PlaceDesktopWindow(const ScreenRect& stored, const ScreenRect* usable, int32_t count) {
    if (!usable || count <= 0) {
        usable = &kFallbackDisplay;
        count = 1;
    }
    if (std::any_of(usable, usable + count, [&](const ScreenRect& d) { return Shows(d, stored); }))
        return stored;
    const ScreenRect& d = usable[0];
    const int32_t roomW = d.w * 9 / 10, roomH = d.h * 9 / 10;
    int32_t w = roomW, h = roomW * 9 / 16;
    if (h > roomH) {
        h = roomH;
        w = roomH * 16 / 9;
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    return {d.x + (d.w - w) / 2, d.y + (d.h - h) / 2, w, h};
}
