#pragma once

// The root list of the test mode: built when the test mode opens, deleted when back is pressed
// on it. Over a table or a front-end menu it shows the camera rates, the entries of the other
// test menus and the debug views; it flies the view camera with the sticks on every input, also
// while another test menu is open above it, and shows the camera's values beside its lines.
// Pressing the left stick hides or shows it.

#include "testmode/TestMenu.h"

class GUITestModeOverlay : public TestMenu {
public:
    GUITestModeOverlay();
    ~GUITestModeOverlay() override;

    int HandleInput(SGUIEvent* event) override;
    int Render() override;

private:
    void AddGameLines();
};

// The factory the GUI manager builds the root list with.
GUIUserInterface* GUITestModeOverlay_Create();
