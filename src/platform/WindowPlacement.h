#pragma once

#include <cstdint>

// Where the game's windows go on the system's displays. On a desktop the game is one window, the
// main screen, landscape and sized to fit the display; a cabinet adds its extra screens (the
// backglass and, with "MultiScreen" 0, the dot-matrix display), each placed on a display. No
// window is ever placed where no display shows it.

// A rectangle in desktop coordinates.
struct ScreenRect {
    int32_t x, y, w, h;
};

// The "CabinetScreens" display setting: 0 (or absent) chooses by the displays, 1 always, 2 never.
enum : int64_t {
    kCabinetScreensAuto = 0,
    kCabinetScreensOn = 1,
    kCabinetScreensOff = 2,
};

// True when the cabinet's extra screens open: the setting says so, or it leaves the choice to the
// displays and there is more than one.
bool CabinetScreensWanted(int64_t setting, int32_t displayCount);

// The cabinet's three windows. given: the cabinet settings' screen rectangles; fromFile: they
// were set up by an operator (else they are the built-in defaults). A set-up rectangle stays where
// it is unless its centre lies on no display; a default one, and one that was off every display,
// goes to display i (its whole area while there are displays enough; else its own size, cut to
// the last display, at that display's bottom centre).
void PlaceCabinetWindows(const float (*given)[4], bool fromFile, const ScreenRect* displays, int32_t count,
                         ScreenRect out[3]);

// The desktop window's client area: the stored one (the last size and place the player left the
// window at) when it is no larger than the usable area of a display and its middle lies on that
// area, an edge hanging over the display's side as the player left it; otherwise the largest 16:9
// rectangle inside nine tenths of the first display's usable area, centred on it.
ScreenRect PlaceDesktopWindow(const ScreenRect& stored, const ScreenRect* usable, int32_t count);
