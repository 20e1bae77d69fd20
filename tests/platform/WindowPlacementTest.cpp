#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>

namespace window_placement_test {

bool Same(const ScreenRect& a, const ScreenRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(WindowPlacementTest, CabinetScreensOpenWhenAskedOrWhenThereAreMoreDisplays) {
    EXPECT_FALSE(CabinetScreensWanted(kCabinetScreensAuto, 1));
    EXPECT_TRUE(CabinetScreensWanted(kCabinetScreensAuto, 2));
    EXPECT_TRUE(CabinetScreensWanted(kCabinetScreensOn, 1));
    EXPECT_FALSE(CabinetScreensWanted(kCabinetScreensOff, 3));
    EXPECT_FALSE(CabinetScreensWanted(kCabinetScreensAuto, 0));
}

TEST(WindowPlacementTest, TheDesktopWindowFitsTheDisplayUnlessItWasLeftOnOne) {
    const ScreenRect fullHd = {0, 0, 1920, 1050}, second = {1920, 0, 1280, 1024};
    const ScreenRect two[2] = {fullHd, second};
    const struct {
        const char* what;
        ScreenRect stored;
        ScreenRect expected;
    } cases[] = {
        {"nothing stored: 16:9 in nine tenths of the first display", {0, 0, 0, 0}, {120, 52, 1680, 945}},
        {"left on the first display", {100, 80, 960, 600}, {100, 80, 960, 600}},
        {"left on the second display", {2000, 100, 1000, 700}, {2000, 100, 1000, 700}},
        {"hanging over the desktop's edge, its middle on a display", {1500, 600, 960, 600}, {1500, 600, 960, 600}},
        {"at the first size, moved to hang over the bottom", {401, 320, 1680, 945}, {401, 320, 1680, 945}},
        {"mostly off the desktop, its middle on no display", {1500, 900, 960, 600}, {120, 52, 1680, 945}},
        {"left where no display is", {-4000, -4000, 800, 600}, {120, 52, 1680, 945}},
        {"larger than any display", {0, 0, 2560, 1440}, {120, 52, 1680, 945}},
        {"as large as the display it fills", {0, 0, 1920, 1050}, {0, 0, 1920, 1050}},
        {"a pixel wider than that display", {0, 0, 1921, 1050}, {120, 52, 1680, 945}},
    };
    for (const auto& c : cases) {
        const ScreenRect r = PlaceDesktopWindow(c.stored, two, 2);
        EXPECT_TRUE(Same(r, c.expected)) << c.what << ": " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
    // A display taller than wide still gets a landscape window.
    const ScreenRect portrait = {0, 0, 1080, 1920};
    const ScreenRect r = PlaceDesktopWindow({0, 0, 0, 0}, &portrait, 1);
    EXPECT_GT(r.w, r.h);
    EXPECT_EQ(r.w, 972);
    // No display reported: a window of the main screen's size.
    EXPECT_EQ(PlaceDesktopWindow({0, 0, 0, 0}, nullptr, 0).w, 1728);
}

TEST(WindowPlacementTest, CabinetWindowsGoToTheirDisplays) {
    const float defaults[3][4] = {{0, 0, 1080, 1920}, {0, 0, 1920, 1080}, {0, 0, 1280, 720}};
    const ScreenRect displays[3] = {{0, 0, 1080, 1920}, {1080, 0, 1920, 1080}, {3000, 0, 1280, 1024}};
    ScreenRect out[3];
    // The built-in sizes: each window fills a display of its own...
    PlaceCabinetWindows(defaults, false, displays, 3, out);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(out[i], displays[i])) << i;
    // ... and with two displays the third sits at the bottom of the second, at its own size.
    PlaceCabinetWindows(defaults, false, displays, 2, out);
    EXPECT_TRUE(Same(out[1], displays[1]));
    EXPECT_TRUE(Same(out[2], (ScreenRect{1080 + 320, 360, 1280, 720})));
    // With one display every window is on it, cut to its size.
    PlaceCabinetWindows(defaults, false, displays + 1, 1, out);
    EXPECT_TRUE(Same(out[0], displays[1]));
    EXPECT_TRUE(Same(out[2], (ScreenRect{1080 + 320, 360, 1280, 720})));

    // Set-up rectangles stay where an operator put them, unless no display shows them.
    const float setUp[3][4] = {{0, 0, 1080, 1920}, {1100, 20, 1800, 1000}, {9000, 9000, 640, 160}};
    PlaceCabinetWindows(setUp, true, displays, 3, out);
    EXPECT_TRUE(Same(out[0], (ScreenRect{0, 0, 1080, 1920})));
    EXPECT_TRUE(Same(out[1], (ScreenRect{1100, 20, 1800, 1000})));
    EXPECT_TRUE(Same(out[2], displays[2]));
}

} // namespace window_placement_test
