// The GUI editors of the test mode: the control editor's property lines, the UI editors with
// their templates, their save and read-back, and the root menu that opens them.

#include "testmode/TestModeSupport.h"

#include "engine/LocalisedStrings.h"
#include "engine/RezFixture.h"
#include "gui/GUIBubble.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIFrame.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIHorizontalTicker.h"
#include "gui/GUIOverlay.h"
#include "gui/GUISlider.h"
#include "gui/GUISplashScreen.h"
#include "gui/GUIStickyButton.h"
#include "gui/GUITextLabel.h"
#include "gui/StickyPointer.h"
#include "platform/ControllerState.h"
#include "support/TempDir.h"
#include "testmode/GUIControlsMenu.h"
#include "testmode/GUIEditShared.h"
#include "testmode/UIEditors.h"

#include <filesystem>
#include <set>
#include <vector>

namespace gui_editors_test {

// A working folder with the GUI's image range: 8441 a 64 x 32 bitmap, 8442 a 16 x 8 bitmap,
// 8443 no image, 8444 a bitmap that the enum tables have no name for and 8445 a package of three
// bitmaps (a sticky pointer's images); the folder the UI editors save into.
class GUIEditorTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        mDir.Write("big.bmp", BitmapBytes(64, 32));
        mDir.Write("small.bmp", BitmapBytes(16, 8));
        mDir.Write("text.bin", "not a picture");
        OpenGuiArchive(mDir, "first 8441\n"
                             "entry 141 0 big.bmp\n"
                             "entry 141 0 small.bmp\n"
                             "entry 1 0 text.bin\n"
                             "entry 141 0 small.bmp\n"
                             "package\n entry 141 0 small.bmp\n entry 141 0 small.bmp\n"
                             " entry 141 0 small.bmp\nend\n");
        LoadPackage(8445);
        WriteEnumTables(mDir, "GUI_BIG, 8441\nGUI_SMALL, 8442\nGUI_POINTER, 8445\n", "", "",
                        "FONT_TEST, 80\n");
        std::filesystem::create_directories(mDir.File("Dev/TestMode/GUI"));
        gMergedController.mButtons = 0;
        gAddControlType = 19;
        gAddControlVariant = 3;
        gScrollAddControlType = 19;
        gScrollAddControlVariant = 3;
        gEditControlIndex = 0;
        gTextArrayId = 0;
        gTextArrayIndex = -1;
        gNewScreenIsSplash = gNewScrollIsSelectable = 0;
        GUIManager::Instance()->RegisterPressCallback("Alpha", &mCalls,
                                                      [](void* o) { ++*static_cast<int*>(o); });
        GUIManager::Instance()->RegisterPressCallback("Beta", &mCalls,
                                                      [](void* o) { *static_cast<int*>(o) += 10; });
    }
    void TearDown() override {
        gMergedController.mButtons = 0;
        CloseGuiArchive(mDir);
        TestModeTest::TearDown();
    }

    // Opens a menu as the root list's line does: through the menu event, on the stack.
    template <class Menu = GUIUserInterface> Menu* Open(int id, int32_t data = 0) {
        TestMode_SendMenuEvent(id, data);
        return dynamic_cast<Menu*>(GUIManager::Instance()->GetTopUI());
    }
    static std::vector<std::string> Texts(GUIContainer* menu) {
        std::vector<std::string> texts;
        for (GUIControlBase* line : menu->mChildren) texts.push_back(line->GetText());
        return texts;
    }
    // Selects the line (the first one is selected when a menu opens) and presses buttons on it.
    static int PressOn(GUIUserInterface* menu, int line, uint32_t buttons) {
        auto* list = static_cast<GUISelectableList*>(menu);
        list->SetSelection(list->mChildren[size_t(line)]);
        return Press(menu, buttons);
    }

    TempDir mDir;
    int mCalls = 0;
};

// ---- The policies the position, size, alignment and bitmap lines share ----

TEST_F(GUIEditorTest, PositionSizeAndAlignmentStepsFollowTheTriggersAndTheirEnds) {
    struct Case {
        const char* name;
        uint32_t held;
        float position, positionMax;
        int direction;
        float afterPosition;
        float size, sizeMax, afterSize;
    };
    const Case cases[] = {
        {"3 up to the end stays at the end", 0, 1917, 1920, 1, 1920, 100, 1920, 101.5f},
        {"past the end starts at 0", 0, 1920, 1920, 1, 0, 1900, 1920, 1920},
        {"below 0 goes to the end", 0, 0, 1920, -1, 1920, 100, 1920, 98.5f},
        {"left trigger: 6 and 4 %", BUTTON_LT, 10, 1920, 1, 16, 100, 1920, 104},
        {"right trigger: 1 and 0.5 %", BUTTON_RT, 10, 1920, -1, 9, 100, 1920, 99.5f},
        {"both triggers: the left wins", BUTTON_LT | BUTTON_RT, 10, 1920, 1, 16, 100, 1920, 104},
        {"a size of 0 stays 0", 0, 5, 1080, 1, 8, 0, 1080, 0},
    };
    for (const Case& c : cases) {
        gMergedController.mButtons = c.held;
        EXPECT_FLOAT_EQ(
            GUIEdit_WrapPosition(c.position, float(c.direction) * GUIEdit_PositionStep(), c.positionMax),
            c.afterPosition)
            << c.name;
        EXPECT_FLOAT_EQ(GUIEdit_ScaleSize(c.size, c.direction, GUIEdit_SizeFraction(), c.sizeMax),
                        c.afterSize)
            << c.name;
    }
    EXPECT_EQ(GUIEdit_StepAlign(1, 1), -1);
    EXPECT_EQ(GUIEdit_StepAlign(-1, -1), 1);
    EXPECT_EQ(GUIEdit_StepAlign(0, 1), 1);
}

TEST_F(GUIEditorTest, RingSearchesGoRoundOnceAndEndFromOutsideTheRing) {
    auto accept = [](std::set<RSID> ids) { return [ids](RSID id) { return ids.count(id) > 0; }; };
    struct Case {
        const char* name;
        RSID start;
        int direction;
        std::set<RSID> accepted;
        RSID found;
    };
    const Case cases[] = {
        {"next accepted id", 8441, 1, {8445, 8450}, 8445},
        {"past the last id from the first", 8524, 1, {8441}, 8441},
        {"down past the first from the last", 8442, -1, {8525}, 8525},
        {"none accepted: the value stays", 8450, 1, {}, 8450},
        {"only the start accepted: it stays", 8450, -1, {8450}, 8450},
        {"from outside below, up into the ring", 8000, 1, {8443}, 8443},
        {"from 0 down: the last id first", 0, -1, {8525, 8441}, 8525},
        // Starting outside the ring never meets the start again: one pass over the ring ends it.
        {"from outside, nothing accepted", 0, 1, {}, 0},
        {"from above, nothing accepted", 9000, 1, {}, 9000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUIEdit_RingSearch(c.start, 8441, 8525, c.direction, accept(c.accepted)), c.found)
            << c.name;

    // The image search of the background lines: 8441, 8442 and 8444 are images.
    EXPECT_EQ(GUIEdit_NextImage(8442, 1), 8444);
    EXPECT_EQ(GUIEdit_NextImage(8444, 1), 8441);
    EXPECT_EQ(GUIEdit_NextImage(8441, -1), 8444);
    EXPECT_EQ(GUIEdit_NextImage(0, 1), 8441);
    EXPECT_EQ(GUIEdit_NextImage(0, -1), 8444);
    EXPECT_EQ(GUIEdit_FirstImage(), 8441);
    EXPECT_EQ(GUIEdit_FindPackage(3), 8445);
    EXPECT_EQ(GUIEdit_FindPackage(5), 0);
}

// ---- The control editor ----

struct TypeCase {
    const char* name;
    GUIControlBase* (*make)();
    std::vector<std::string> lines; // after the five common ones, before "Delete Control"
};

TEST_F(GUIEditorTest, TheControlEditorShowsTheLinesOfTheControlsType) {
    ASSERT_EQ(GUIEnums_Open(), 1); // as the UI editor under the control editor holds them
    const TypeCase cases[] = {
        {"a frame has none of its own",
         []() -> GUIControlBase* { return new GUIFrame(0, 0, 100, 100, 8441, nullptr, -1, -1); },
         {}},
        {"a generic button",
         []() -> GUIControlBase* { return new GUIButtonGeneric(100, 100, 8441, 0, "b", 80, nullptr); },
         {"mRSID = GUI_BIG", "pressRSID NOT SET", "mAlignX = CENTER", "mAlignY = CENTER", "mFont = FONT_TEST",
          "mText: b", "No Press Callback Set", "No Release Callback Set"}},
        {"a sticky button adds its hot spot and areas",
         []() -> GUIControlBase* { return new GUIStickyButton(100, 100, 8441, 1.3f, 1.6f, 0, nullptr); },
         {"mRSID = GUI_BIG", "pressRSID NOT SET", "mAlignX = CENTER", "mAlignY = CENTER", "No Font",
          "mText: (NULL)", "No Press Callback Set", "No Release Callback Set", "Hotspot Align = CENTER",
          "Stick Ratio = 1.30", "Release Ratio = 1.60"}},
        {"a ticker's move rate comes before the bubble's lines",
         []() -> GUIControlBase* {
             return new GUIHorizontalTicker(8441, 10, 210, 20, 220, 10, 210, 20, 220);
         },
         {"mTextMoveRate = ", "mRSID = GUI_BIG", "mFont = FONT_TEST", "mText: ticker text", "mTextX = 10.00",
          "mTextY = 20.00", "mTextWidth = 200.00", "mTextHeight = 200.00"}},
        {"a text label",
         []() -> GUIControlBase* { return new GUITextLabel("hello", 80, nullptr, 10, 10); },
         {"mFont = FONT_TEST", "mText: hello", "mAlignX = LEFT", "mAlignY = TOP"}},
        {"a slider",
         []() -> GUIControlBase* { return new GUISlider(8441, 8442, 100, 500, 1, 300, nullptr); },
         {"Horizontal Slider = TRUE", "mRSID = GUI_BIG", "slider marker RSID = GUI_SMALL"}},
        {"a sticky pointer",
         []() -> GUIControlBase* { return new StickyPointer(8445, 50, 50); },
         {"mRSID = GUI_POINTER", "Hotspot Align = UPPER_LEFT", "SelectTime = 2000 ms"}},
    };
    for (const TypeCase& c : cases) {
        GUIFrame ui(0, 0, 1920, 1080, 0, nullptr, -1, -1);
        GUIControlBase* control = ui.AddChild(c.make());
        ASSERT_NE(control, nullptr) << c.name;
        GUIControlsMenu menu(&ui, control);
        std::vector<std::string> texts = Texts(&menu);
        ASSERT_EQ(texts.size(), c.lines.size() + 6) << c.name;
        EXPECT_EQ(texts[0], std::string("Control Type: ") + ControlTypeName(control->mType)) << c.name;
        EXPECT_EQ(texts.back(), "Delete Control") << c.name;
        std::vector<std::string> own(texts.begin() + 5, texts.end() - 1);
        // The ticker's move rate line has no value until the first action.
        if (control->mType == kGUIHorizontalTicker) own[0] = own[0].substr(0, 16);
        EXPECT_EQ(own, c.lines) << c.name;
    }
}

TEST_F(GUIEditorTest, ControlPropertyLinesStepTheControl) {
    ASSERT_EQ(GUIEnums_Open(), 1);
    GUIFrame ui(0, 0, 1920, 1080, 0, nullptr, -1, -1);
    auto* button = static_cast<GUIStickyButton*>(
        ui.AddChild(new GUIStickyButton(1917, 100, 8441, 1.3f, 1.6f, 0, nullptr)));
    GUIControlsMenu menu(&ui, button);
    struct Step {
        int line, action;
        uint32_t held;
        const char* text;
    };
    // Lines: 1 mX, 3 mWidth, 5 mRSID, 6 mPressRSID, 7 mAlignX, 11 press callback, 13 hot spot,
    // 14 stick ratio.
    const Step steps[] = {
        // The ratios first: they are read back from the areas, which a new size leaves behind.
        {14, kTestRight, 0, "Stick Ratio = 1.35"},
        {14, kTestLeft, 0, "Stick Ratio = 1.30"},
        {1, kTestRight, 0, "mX = 1920"},
        {1, kTestRight, 0, "mX = 0"},
        {1, kTestLeft, 0, "mX = 1920"},
        {3, kTestRight, 0, "mWidth = 101"},
        {3, kTestLeft, BUTTON_LT | BUTTON_RT, "mWidth = 97"},
        {5, kTestRight, 0, "mRSID = GUI_SMALL"},
        {5, kTestRight, 0, "mRSID = GUI_SMALL"}, // 8444 has no name: the text stays
        {5, kTestRight, 0, "mRSID = GUI_BIG"},
        {6, kTestLeft, 0, "pressRSID NOT SET"}, // 8444 is taken, but has no name
        {6, kTestRight, 0, "mPressRSID = GUI_BIG"},
        {7, kTestRight, 0, "mAlignX = RIGHT"},
        {7, kTestRight, 0, "mAlignX = LEFT"},
        {11, kTestShow, 0, "No Press Callback Set"},
        {11, kTestRight, 0, "Press CallBack: Beta"}, // no callback stands on the first name
        {11, kTestRight, 0, "Press CallBack: Alpha"},
        {11, kTestLeft, 0, "Press CallBack: Beta"},
        {13, kTestRight, 0, "Hotspot Align = UPPER_LEFT"},
        {13, kTestLeft, 0, "Hotspot Align = CENTER"},
        {13, kTestAccept, 0, "Hotspot Align = CENTER"},
    };
    for (const Step& s : steps) {
        if (&s == &steps[2]) {
            button->SetX(1917);
            button->SetWidth(100);
        }
        gMergedController.mButtons = s.held;
        menu.Line(s.line)->AdjustValue(s.action);
        EXPECT_EQ(Text(menu.Line(s.line)), s.text) << "line " << s.line << " action " << s.action;
    }
    gMergedController.mButtons = 0;
    EXPECT_EQ(button->GetPressRSID(), 8441);
    menu.Line(11)->AdjustValue(kTestAccept); // calls Beta
    EXPECT_EQ(mCalls, 10);
    // The callback line of a button whose callback is not in the copy of the registry.
    button->SetPressCallback(GUICallback(&mCalls, [](void*) {}));
    menu.Line(11)->AdjustValue(kTestShow);
    EXPECT_EQ(Text(menu.Line(11)), "Press Callback Not Registered");
    menu.Line(11)->AdjustValue(kTestLeft);
    EXPECT_EQ(Text(menu.Line(11)), "Press CallBack: Alpha");
}

TEST_F(GUIEditorTest, TheTextLineWalksTheLocalisedArraysAcrossTheirEnds) {
    GUIFrame ui(0, 0, 1920, 1080, 0, nullptr, -1, -1);
    auto* label = static_cast<GUITextLabel*>(ui.AddChild(new GUITextLabel("own", 80, nullptr, 10, 10)));
    GUIControlsMenu menu(&ui, label);
    GUITestModeItem* line = menu.Line(6);
    EXPECT_EQ(Text(line), "mText: own");
    line->AdjustValue(kTestRight);
    EXPECT_EQ(Text(line), std::string("mText: array=languageStrings text=") + GetStringArray(0, 0));
    EXPECT_EQ(std::string(label->GetText()), GetStringArray(0, 0));
    EXPECT_EQ(label->mTextIndex, 0);

    gTextArrayIndex = -1;
    gTextArrayId = 0;
    line->AdjustValue(kTestLeft); // before array 0 comes array 36, which has no name
    EXPECT_EQ(gTextArrayId, 36);
    EXPECT_EQ(gTextArrayIndex, GetStringArraySize(36) - 1);
    EXPECT_EQ(Text(line).rfind("mText: array=(NULL) text=", 0), 0u) << Text(line);
}

// Deleting the control closes the editor with its lines while its input handling runs: the
// address sanitizer finds any use of the deleted menu.
TEST_F(GUIEditorTest, DeleteControlClosesTheEditorAndTheUIEditorDropsTheControl) {
    auto* frame = Open<EditUIMenu>(27);
    ASSERT_NE(frame, nullptr);
    const int addLine = 8, editLine = 9;
    PressOn(frame, addLine, kPadLeft); // GUIButtonGeneric
    PressOn(frame, addLine, kPadAccept);
    ASSERT_EQ(frame->mEditedUI->GetChildCount(), 1);
    frame->Update();
    EXPECT_EQ(Text(frame->Line(editLine)), "Edit GUIButton Control");

    PressOn(frame, editLine, kPadAccept);
    auto* editor = dynamic_cast<GUIControlsMenu*>(GUIManager::Instance()->GetTopUI());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(frame->mVisible);
    EXPECT_EQ(frame->mSelected, frame->mChildren[0]); // the pulse stopped
    // Delete with the selection keys and the adjust buttons down in the same frame.
    const int deleteLine = int(editor->mChildren.size()) - 1;
    PressOn(editor, deleteLine, kPadAccept | kPadDown | kPadRight);

    EXPECT_EQ(GUIManager::Instance()->GetTopUI(), frame);
    EXPECT_TRUE(frame->mVisible);
    EXPECT_EQ(frame->mEditedUI->GetChildCount(), 0);
    frame->Update();
    EXPECT_EQ(frame->CurrentControl(), nullptr);
    frame->Line(editLine)->AdjustValue(kTestShow);
    EXPECT_EQ(Text(frame->Line(editLine)), "No Controls Added");
    frame->Render();
}

// ---- The UI editors ----

TEST_F(GUIEditorTest, AddControlStepsThroughTheTypesItsEditorAllows) {
    auto* frame = Open<EditUIMenu>(27);
    ASSERT_NE(frame, nullptr);
    GUITestModeItem* add = frame->Line(8);
    EXPECT_EQ(Text(add), "Add :GUIButtonSticky");
    const std::vector<std::string> frameUp = {"GUITextLabel",     "GUICheckBox",         "GUIGraphic",
                                              "GUIBubble",        "GUIHorizontalTicker", "GUIBasicPointer",
                                              "GUIStickyPointer", "GUIButtonGeneric",    "GUIButtonSticky"};
    for (const std::string& name : frameUp) {
        add->AdjustValue(kTestRight);
        EXPECT_EQ(Text(add), "Add :" + name);
    }
    add->AdjustValue(kTestLeft);
    EXPECT_EQ(Text(add), "Add :GUIButtonGeneric");
    add->AdjustValue(kTestLeft);
    EXPECT_EQ(Text(add), "Add :GUIBasicPointer");
    Press(frame, kPadBack);

    // The overlay allows the list, drop-down and slider controls too; a choice left by another
    // editor is kept until the first step.
    gAddControlType = 19;
    gAddControlVariant = 0;
    auto* overlay = Open<EditUIMenu>(26);
    ASSERT_NE(overlay, nullptr);
    add = overlay->Line(5);
    const std::vector<std::string> overlayUp = {"GUIButtonSticky",     "GUISlider",       "GUITextLabel",
                                                "GUICheckBox",         "GUIGraphic",      "GUIBubble",
                                                "GUIHorizontalTicker", "GUIBasicPointer", "GUIStickyPointer",
                                                "GUIRadioButtonList",  "GUIDropDownBox",  "GUIButtonGeneric"};
    for (const std::string& name : overlayUp) {
        add->AdjustValue(kTestRight);
        EXPECT_EQ(Text(add), "Add :" + name);
    }

    // Every template the fixture's resources allow is made; the others make nothing.
    struct Made {
        int type, variant;
        bool made;
    };
    const Made made[] = {{19, 0, true},  {19, 3, true}, {19, 1, false}, {22, 0, true}, {24, 0, true},
                         {27, 0, true},  {28, 0, true}, {29, 0, true},  {30, 0, true}, {31, 1, true},
                         {31, 0, false}, {16, 0, true}, {17, 0, false}, {15, 0, false}};
    for (const Made& m : made) {
        GUIControlBase* control = overlay->CreateControlTemplate(m.type, m.variant);
        EXPECT_EQ(control != nullptr, m.made) << m.type << "/" << m.variant;
        if (control) {
            EXPECT_EQ(control->mType, m.type);
        }
        delete control;
    }
}

TEST_F(GUIEditorTest, EditControlStepsThroughTheChildrenAndPulsesTheChosenOne) {
    auto* frame = Open<EditUIMenu>(27);
    ASSERT_NE(frame, nullptr);
    GUITestModeItem* edit = frame->Line(9);
    EXPECT_EQ(Text(edit), "No Controls Added");
    for (int k = 0; k < 3; ++k) frame->mEditedUI->AddChild(new GUIGraphic(8441, nullptr, 10.0f * k, 0));
    gEditControlIndex = 2;
    std::vector<int> picked;
    for (int action : {kTestRight, kTestRight, kTestRight, kTestRight, kTestLeft, kTestLeft, kTestLeft}) {
        edit->AdjustValue(action);
        picked.push_back(gEditControlIndex);
        EXPECT_EQ(frame->CurrentControl(), frame->mEditedUI->GetChild(gEditControlIndex));
    }
    EXPECT_EQ(picked, (std::vector<int>{0, 1, 2, 0, 2, 1, 0}));
    EXPECT_EQ(Text(edit), "Edit GUIGraphic Control");

    // Selecting the last line starts the pulse; leaving it restores the exact saved size.
    GUIControlBase* control = frame->CurrentControl();
    const float width = control->GetWidth();
    Press(frame, kPadUp); // from the first line to the last
    for (int k = 0; k < 3; ++k) frame->Update();
    EXPECT_NE(control->GetWidth(), width);
    Press(frame, kPadDown);
    EXPECT_EQ(control->GetWidth(), width);
}

TEST_F(GUIEditorTest, AnEditedUISavedIsReadBackEqualByTheNextEditor) {
    auto* overlay = Open<EditUIMenu>(26);
    ASSERT_NE(overlay, nullptr);
    PressOn(overlay, 1, kPadRight); // x
    PressOn(overlay, 2, kPadRight); // y
    PressOn(overlay, 3, kPadRight); // width
    // One control of each template the fixture's resources make, but the bubble and the radio
    // button list: the GUI's own reader does not take back what their writers write (the bubble
    // reads its text top as the centre, the list's items come back unwritable).
    const int added[][2] = {{28, 0}, {24, 0}, {19, 0}, {19, 3}, {27, 0}, {30, 0}, {22, 0}, {31, 1}};
    for (const auto& choice : added) {
        gAddControlType = choice[0];
        gAddControlVariant = choice[1];
        PressOn(overlay, 5, kPadAccept);
    }
    ASSERT_EQ(overlay->mEditedUI->GetChildCount(), int(std::size(added)));
    PressOn(overlay, 0, kPadAccept);
    EXPECT_EQ(Text(overlay->Line(0)), "Save GUIOverlay UI: saved Dev\\TestMode\\GUI\\Test_GUIOverlay.xml");
    std::string saved;
    ASSERT_TRUE(GUIEdit_WriteXML(overlay->mEditedUI, saved));
    EXPECT_EQ(mDir.Read("Dev/TestMode/GUI/Test_GUIOverlay.xml"), saved);
    Press(overlay, kPadBack);

    auto* again = Open<EditUIMenu>(26);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->mEditedUI->GetChildCount(), int(std::size(added)));
    std::string reread;
    ASSERT_TRUE(GUIEdit_WriteXML(again->mEditedUI, reread));
    EXPECT_EQ(reread, saved);
}

TEST_F(GUIEditorTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    mDir.Write("Dev/TestMode/GUI/Test_GUIFrame.xml", "the old file");
    auto* frame = Open<EditUIMenu>(27);
    ASSERT_NE(frame, nullptr);
    // A graphic of a bitmap the enum tables have no name for stops the XML writer part-way.
    frame->mEditedUI->AddChild(new GUIGraphic(8444, nullptr, 0, 0));
    PressOn(frame, 0, kPadAccept);
    EXPECT_EQ(Text(frame->Line(0)),
              "Save GUIFrame UI: FAILED, Dev\\TestMode\\GUI\\Test_GUIFrame.xml not written");
    EXPECT_EQ(mDir.Read("Dev/TestMode/GUI/Test_GUIFrame.xml"), "the old file");

    // Without the folder the save fails the same way and writes nothing.
    std::filesystem::remove_all(mDir.File("Dev"));
    frame->mEditedUI->RemoveChild(frame->mEditedUI->GetChild(0));
    PressOn(frame, 0, kPadAccept);
    EXPECT_NE(Text(frame->Line(0)).find("FAILED"), std::string::npos);
}

TEST_F(GUIEditorTest, EditorLinesOfTheUIsThemselves) {
    auto* frame = Open<EditUIMenu>(27);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Texts(frame), (std::vector<std::string>{"Save GUIFrame UI", "mX = 0.00", "mY = 0.00",
                                                      "mWidth = 960.00", "mHeight = 540.00", "mAlignX = LEFT",
                                                      "mAlignY = TOP", "mBackround = GUI_BIG",
                                                      "Add :GUIButtonSticky", "No Controls Added"}));
    struct Step {
        int line, action;
        const char* text;
    };
    const Step steps[] = {
        {1, kTestLeft, "mX = 1920.00"},
        {1, kTestRight, "mX = 0.00"},
        {4, kTestAccept, "mHeight = 32.00"},
        {3, kTestAccept, "mWidth = 64.00"},
        {5, kTestLeft, "mAlignX = RIGHT"},
        {6, kTestRight, "mAlignY = CENTER"},
        {7, kTestRight, "mBackround = GUI_SMALL"},
        {7, kTestRight, "mBackround = GUI_SMALL"}, // 8444: an image without a name
        {7, kTestRight, "mBackround = GUI_BIG"},
        {7, kTestLeft, "mBackround = GUI_BIG"},
    };
    for (const Step& s : steps) {
        frame->Line(s.line)->AdjustValue(s.action);
        EXPECT_EQ(Text(frame->Line(s.line)), s.text) << "line " << s.line;
    }
    EXPECT_EQ(frame->mEditedUI->GetRSID(), 8444);
}

TEST_F(GUIEditorTest, TheRootMenuOpensEachEditorAndTheSplashTimesKeepTheirBounds) {
    auto* root = Open<GUIMenu>(21);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"New SCREEN", "New OVERLAY", "New FRAME", "New HUD",
                                                     "New L/R SCROLL", "New STICKY INTERFACE"}));
    struct Opens {
        int line;
        uint32_t before; // an adjust button first
        int type;
        size_t lines;
    };
    const Opens opens[] = {{0, 0, kGUIScreen, 4},           {1, 0, kGUIOverlay, 7},
                           {2, 0, kGUIFrame, 10},           {3, 0, kGUIHeadsUpDisplay, 7},
                           {4, 0, kGUILeftRightScroll, 11}, {4, kPadLeft, kGUISelectableList, 11},
                           {5, 0, kGUIStickyInterface, 8},  {0, kPadRight, kGUIScreen, 8}};
    for (const Opens& o : opens) {
        if (o.before) PressOn(root, o.line, o.before);
        PressOn(root, o.line, kPadAccept);
        auto* editor = dynamic_cast<EditUIMenu*>(GUIManager::Instance()->GetTopUI());
        ASSERT_NE(editor, nullptr) << o.line;
        EXPECT_FALSE(root->mVisible);
        EXPECT_EQ(editor->mEditedUI->mType, o.type) << o.line;
        EXPECT_EQ(editor->mChildren.size(), o.lines) << o.line;
        if (o.lines == 8 && o.type == kGUIScreen) {
            // Without a test file the splash screen keeps the times it was made with.
            GUISplashScreen* splash = static_cast<ScreenUIMenu*>(editor)->Splash();
            ASSERT_NE(splash, nullptr);
            EXPECT_EQ(Texts(editor)[1], "Total Time = 5000");
            splash->mFadeInTime = 4000;
            PressOn(editor, 2, kPadRight); // the fade-in ends where the fade-out starts
            EXPECT_EQ(Texts(editor)[2], "Fade In Time = 4000");
            PressOn(editor, 2, kPadLeft);
            PressOn(editor, 2, kPadLeft);
            EXPECT_EQ(Texts(editor)[2], "Fade In Time = 3800");
            splash->mTimeToShow = 3000; // a shorter total brings the fade down at its next step
            PressOn(editor, 2, kPadRight);
            EXPECT_EQ(Texts(editor)[2], "Fade In Time = 2000");
            PressOn(editor, 4, kPadRight);
            EXPECT_EQ(Texts(editor)[4], "Ignore Skip Time = 2100");
            splash->mElapsed = 500;
            PressOn(editor, 1, kPadAccept); // select starts the timing again
            EXPECT_EQ(splash->mElapsed, 0);
            EXPECT_EQ(Texts(editor)[1], "Total Time = 3000");
        }
        Press(editor, kPadBack);
        EXPECT_EQ(GUIManager::Instance()->GetTopUI(), root);
        EXPECT_TRUE(root->mVisible);
    }
    EXPECT_EQ(Texts(root)[0], "New SPLASH SCREEN");
    EXPECT_EQ(Texts(root)[4], "New SELECTABLE LIST");
}

} // namespace gui_editors_test
