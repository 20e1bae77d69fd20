#pragma once

// The control editor: the test menu that edits one control of a user interface while that
// interface is on screen. One line a property of the control's type (position, size, alignment,
// bitmaps, font, text, a bubble's text area, a ticker's speed, a slider's orientation, a button's
// pressed bitmap and callbacks, the stick areas and hot spots) and a last line that deletes the
// control. The interface is drawn under the lines with outlines about the interface (yellow), the
// control (red), a bubble's text area (blue) and the safe area (green), and it gets every pad
// event before the lines do, so the control can be tried while it is edited.

#include "gui/GUIManager.h"
#include "testmode/GUIEditShared.h"

#include <cstdint>

class GUIContainer;
class GUIControlsMenu;

// One property line of the control editor; the work is the menu's operation of that number.
class GUIControlLabel : public GUITestModeItem {
public:
    GUIControlLabel(GUIControlBase* menu, const char* labelText, int property);
    int AdjustValue(int action) override;

    int32_t mProperty;
};

// The text-array choice of the mText lines, kept for the whole run and shared by every control
// editor: the array id and the index in it (-1: no array text chosen yet).
extern int32_t gTextArrayId;
extern int32_t gTextArrayIndex;

class GUIControlsMenu : public GUIEditMenu {
public:
    GUIControlsMenu(GUIContainer* ui, GUIControlBase* control);
    ~GUIControlsMenu() override;

    int Update() override;

    // The property operations: (action, the line's text) -> 0 when the control is missing or
    // the property does not serve it (nothing written), else 1.
    int AdjustX(int action, GUITestModeItem& line);
    int AdjustY(int action, GUITestModeItem& line);
    int AdjustWidth(int action, GUITestModeItem& line);
    int AdjustHeight(int action, GUITestModeItem& line);
    int AdjustAlignX(int action, GUITestModeItem& line);
    int AdjustAlignY(int action, GUITestModeItem& line);
    int AdjustRSID(int action, GUITestModeItem& line);
    int AdjustMarkRSID(int action, GUITestModeItem& line);
    int AdjustFont(int action, GUITestModeItem& line);
    int AdjustText(int action, GUITestModeItem& line);
    int AdjustTextX(int action, GUITestModeItem& line);
    int AdjustTextY(int action, GUITestModeItem& line);
    int AdjustTextMoveRate(int action, GUITestModeItem& line);
    int AdjustTextWidth(int action, GUITestModeItem& line);
    int AdjustTextHeight(int action, GUITestModeItem& line);
    int AdjustHorizontal(int action, GUITestModeItem& line);
    int AdjustPressRSID(int action, GUITestModeItem& line);
    int AdjustPressCallback(int action, GUITestModeItem& line);
    int AdjustReleaseCallback(int action, GUITestModeItem& line);
    int AdjustStickRatio(int action, GUITestModeItem& line);
    int AdjustReleaseRatio(int action, GUITestModeItem& line);
    int AdjustHotspotAlign(int action, GUITestModeItem& line);
    int AdjustSelectTime(int action, GUITestModeItem& line);
    int DeleteControl(int action, GUITestModeItem& line);

    GUIContainer* mParentUI;  // not owned; may be null
    GUIControlBase* mControl; // not owned; may be null
    // A copy of the press-callback registry, taken for a button when the editor opens.
    GUIManager::Registry mPressCallbacks;

protected:
    GUIContainer* ShownUI() override { return mParentUI; }
    // The control's outline (red) and a bubble's text area (blue).
    void DrawOutlines() override;

private:
    int AdjustPosition(int action, GUITestModeItem& line, bool vertical);
    int AdjustSize(int action, GUITestModeItem& line, bool vertical);
    int AdjustAlign(int action, GUITestModeItem& line, bool vertical);
    // The text rectangle of a bubble or ticker (x, y, width, height) with one of its values
    // stepped by delta; what wraps wraps at max (0: no bounds).
    int AdjustTextArea(int action, GUITestModeItem& line, int which, const char* format);
    int AdjustCallback(int action, GUITestModeItem& line, bool press);
    int AdjustStickAreas(int action, GUITestModeItem& line, bool release);
};

// Opens the control editor on a control of a UI through the test-mode menu event 30: the menu
// factory hides the menu on top and pushes the editor. The event carries no pointers, so the
// pair waits here for the factory.
int GUIControlsMenu_Open(GUIContainer* ui, GUIControlBase* control);
// The factory of event 30: the editor on the pair the last GUIControlsMenu_Open named.
GUIUserInterface* GUIControlsMenu_Create(int argument);
