#pragma once

#include <string>

// The portrait form of a menu's UI file. The menus' UI files are written for the landscape
// reference layout (1920 x 1080); a portrait screen opens the next resource, a UI file in the
// portrait reference layout (1080 x 1920). The demo data's portrait files are made from the
// landscape ones by this layout step, at the data build:
//  - the screen's root and every control that covers the whole landscape layout (backgrounds,
//    full-screen components) cover the whole portrait layout;
//  - a heads-up display keeps its buttons at their distance from the nearest side and from the
//    nearest of top and bottom, at their own size;
//  - any other screen's controls (a wide button list is taken control by control) are cut into at
//    most three groups: the titles over everything, and the controls left and right of the
//    layout's clearest upright line when the whole is wider than the portrait layout. The groups
//    stand one under the other, each centred across, at their own size when they fit the
//    portrait width (texts keep their size: the fonts follow the screen, not the layout), else
//    shrunk to fit it, and all together shrunk to fit its height.
// Only the keys the UI reader scales move: x and y positions take the group's place, widths and
// heights its scale. Every other line of the file is kept as written.

// The portrait text of a landscape UI file's text; false (and `error` says why) when the text is
// not a UI file this step can read (an element left open, a closing tag that does not match).
bool PortraitLayout(const std::string& landscape, std::string* portrait, std::string* error);
