#pragma once

// The test mode's menus: a stack of text menus over the running table or the front end, each a
// vertical list of lines. Up and down move the selection, left and right change the selected
// line, accept acts on it and back closes the menu (GUITestModeList holds that input). A line
// that opens another menu sends a test-menu event; the GUI manager hides the menu on top and
// pushes the one the event's id names, built by the factory registered for that id.

#include "gui/GUISelectableList.h"
#include "gui/GUITextLabel.h"

#include <cstdint>
#include <utility>

class GUIUserInterface;

// What AdjustValue is asked to do.
enum TestAction : int {
    kTestShow = 0,   // write the line's text from the current value, change nothing
    kTestRight = 2,  // step the value one way (up, or on)
    kTestLeft = 3,   // step it the other way (down, or off)
    kTestAccept = 4, // act: reset, switch, open a menu, save
};

// The text style of the test menus' lines.
constexpr int kTestLineStyle = 84;

// One line of a test menu: a text label as wide as the screen whose AdjustValue applies an
// action and rewrites the label's text.
class GUITestModeItem : public GUITextLabel {
public:
    GUITestModeItem(GUIControlBase* menu, const char* text);

    int AdjustValue(int action) override = 0;

    // Formats the shown text, bounded to the label's buffer (the label is not re-measured).
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Asks the menu to re-format every line on its next update (a line that changed the values
    // of others).
    void RequestRefresh();

    // Set for a line that mirrors a value changed elsewhere: the menu re-formats it every frame.
    int32_t mLive = 0;
};

// The base of every test menu: placed at the safe area's top-left corner (plus an indent), the
// selection wrapping, its lines added in display order and laid out once all are in.
class TestMenu : public GUITestModeList {
public:
    explicit TestMenu(float indent = 0.0f);

    // Builds a line with this menu as its parent and appends it; null when out of memory.
    template <class Line, class... Args> Line* Add(Args&&... args) {
        Line* line = new Line(this, std::forward<Args>(args)...);
        if (line) AddLine(line);
        return line;
    }
    // Shows the line's value, then appends it to the lines and children.
    void AddLine(GUITestModeItem* line);
    // Lays the lines out; every menu calls it at the end of its constructor.
    int Finish() { return ArrangeItems(); }

    // Re-formats every line after a refresh request and the live lines every frame.
    int Update() override;
    GUITestModeItem* Line(int index);

    int32_t mRefresh = 0;
};

// Sends a test-menu event (id, kind 4, the test-menu flag) with up to two data words.
int TestMode_SendMenuEvent(int id, int32_t data0 = 0, int32_t data1 = 0);

// The menu that an event id opens, built with the event's argument; null when none can be made.
using TestMenuFactory = GUIUserInterface* (*)(int argument);
constexpr int kTestMenuIds = 35; // event ids 0 to 34
// Registers (or with null removes) the factory of an id; ids outside 1 to 34 are ignored.
void TestMode_RegisterMenu(int id, TestMenuFactory factory);
GUIUserInterface* TestMode_CreateMenu(int id, int argument);
// The root list built when the test mode opens.
void TestMode_SetOverlayFactory(GUIUserInterface* (*factory)());
GUIUserInterface* TestMode_CreateOverlay();

// Registers every test menu and installs the test mode's hooks into the GUI manager.
void TestMode_Install();
// The key that opens the test mode, polled once per frame (down: held now): a new press over a
// table or the front-end menus asks the GUI manager for the test mode.
void TestMode_PollOpenKey(int down);
