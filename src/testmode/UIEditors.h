#pragma once

// The UI editors of the test mode: each one owns a GUI user interface of one class, shows it under
// its lines and passes it the pad input; its lines move and size the UI, set its background and
// alignment, add controls from templates, choose a control and open the control editor on it, and
// save the UI to "Dev\TestMode\GUI\Test_<type name>.xml", which the editor of that class reads
// back when it opens. GUIMenu, opened from the root list, chooses the class to edit.

#include "testmode/GUIEditShared.h"
#include "testmode/TestLines.h"

#include <cstdint>

class GUIContainer;
class GUILeftRightScroll;
class GUISplashScreen;

// The choices of the "Add Control" lines and the index of the "Edit Control" lines, kept for the
// whole run and shared by the editors (the scroll-list editor keeps a choice of its own).
extern int32_t gAddControlType, gAddControlVariant;
extern int32_t gScrollAddControlType, gScrollAddControlVariant;
extern int32_t gEditControlIndex;
// The size pulse of the control "Edit Control" shows.
extern float gPulseOffset, gPulseStep;
// The variants the root menu's screen and scroll lines open.
extern int32_t gNewScreenIsSplash, gNewScrollIsSelectable;

// The base of the six editors.
class EditUIMenu : public GUIEditMenu {
public:
    EditUIMenu();
    ~EditUIMenu() override;

    int Update() override;
    int OnSelectionChanged(int direction) override;

    // "Add Control": steps the offered type (2, 3) or adds a control of it (4); answers 1.
    virtual int AdjustAddControl(int action);
    // "Edit Control": steps through the UI's controls (2, 3) or opens the control editor on the
    // current one (4: answers 0 when it opened, else 1).
    virtual int AdjustEditControl(int action);
    virtual int IsControlTypeAllowed(int type) = 0;
    // A new control of the type's template, without a parent; null when there is none.
    virtual GUIControlBase* CreateControlTemplate(int type, int variant);

    // The current control, dropped first when it is no longer one of the UI's children (the
    // control editor deleted it).
    GUIControlBase* CurrentControl();

    GUIContainer* mEditedUI = nullptr;         // owned
    GUIControlBase* mCurrentControl = nullptr; // a child of mEditedUI
    float mSavedWidth = 0.0f, mSavedHeight = 0.0f;
    int32_t mPulseActive = 0;

protected:
    GUIContainer* ShownUI() override { return mEditedUI; }
    // Takes the new UI (null when it could not be made: then the editor has no lines), loads its
    // resources and opens the enum tables the lines name resources with; false without a UI.
    bool TakeUI(GUIContainer* ui, bool openEnums = true);
    // The line kinds every editor shares, each added in the editor's order.
    void AddSaveLine();
    void AddPositionLines(); // x, y, width, height
    void AddAlignLines();    // horizontal and vertical alignment
    void AddBackgroundLine();
    void AddControlLines(); // "Add Control" and "Edit Control"
    // The choice of the "Add Control" line: type and variant, stepped and shown.
    int StepAddChoice(int action, int32_t& type, int32_t& variant);
    // Adds the control made from the choice to the UI; the scroll list's editor adds to its list.
    virtual void AddNewControl(GUIControlBase* control);
    virtual void ShowAddChoice(GUITestModeItem& line);
    void ShowEditControl(GUITestModeItem& line);
    void RestoreSavedSize();
    // The screen size.
    static float ScreenW();
    static float ScreenH();

    char mSaveLabel[64] = {};
    char mSavePath[256] = {};
};

// The frame editor: a new GUIFrame of half the screen at the top-left corner every time.
class FrameUIMenu : public EditUIMenu {
public:
    FrameUIMenu();
    int IsControlTypeAllowed(int type) override;
};

// The heads-up display's editor, from "Dev\TestMode\GUI\Test_GUIHeadsUpDisplay.xml".
class HudUIMenu : public EditUIMenu {
public:
    HudUIMenu();
    int IsControlTypeAllowed(int type) override;
};

// The overlay's editor, from "Dev\TestMode\GUI\Test_GUIOverlay.xml".
class OverlayUIMenu : public EditUIMenu {
public:
    OverlayUIMenu();
    int IsControlTypeAllowed(int type) override;
};

// The screen editor (splash 1: a splash screen with its four times), from
// "Dev\TestMode\GUI\Test_GUIScreen.xml".
class ScreenUIMenu : public EditUIMenu {
public:
    explicit ScreenUIMenu(int splash);
    int IsControlTypeAllowed(int type) override;

    GUISplashScreen* Splash() const;
};

// The scroll-list editor (selectable 1: a vertical list), from
// "Dev\TestMode\GUI\Test_GUILeftRightScroll.xml"; a new control can also become an item.
class ScrollUIMenu : public EditUIMenu {
public:
    explicit ScrollUIMenu(int selectable);
    int IsControlTypeAllowed(int type) override;

    int AdjustAddControl(int action) override;
    GUILeftRightScroll* List() const;

    int32_t mAddToScrollList = 0;

protected:
    void AddNewControl(GUIControlBase* control) override;
    void ShowAddChoice(GUITestModeItem& line) override;
};

// The sticky interface's editor, from "Dev\TestMode\GUI\Test_GUIStickyInterface.xml".
class StickyUIMenu : public EditUIMenu {
public:
    StickyUIMenu();
    int IsControlTypeAllowed(int type) override;
};

// The root of the UI editors: one line a class of UI.
class GUIMenu : public TestMenu {
public:
    GUIMenu();
};

// Registers the UI editors' menus and the control editor with the test-mode menu events.
void TestMode_RegisterGUIEditors();
