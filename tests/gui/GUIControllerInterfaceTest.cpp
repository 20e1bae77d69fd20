#include "gui/GUIButtonGeneric.h"
#include "gui/GUIControllerInterface.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIHighlightButton.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"

#include "GuiTestSupport.h"

#include <array>
#include <memory>
#include <vector>

namespace gui_controller_interface_test {

constexpr RSID kBig = 100;   // 64 x 32
constexpr RSID kSmall = 101; // 16 x 8

class GUIControllerInterfaceTest : public GuiArchiveTest {
protected:
    void SetUp() override {
        GuiArchiveTest::SetUp();
        WriteEnumTables(mDir, "BIG_BITMAP, 100\nSMALL_BITMAP, 101\n");
    }

    // Three 100 x 50 buttons stacked 100 pixels apart, the first at (200, 0).
    static GUIControllerInterface::ControlList Buttons(int count = 3, const char* text = "") {
        GUIControllerInterface::ControlList list;
        for (int i = 0; i < count; ++i)
            list.push_back(new GUIButtonGeneric(200, float(100 * i), 100, 50, 0, -1, text, 1, nullptr));
        return list;
    }
    // A short press: the keys go down and up within one pass.
    static SGUIEvent Released(uint32_t bits) {
        SGUIEvent e{};
        e.mButtonsPressed = e.mButtonsReleased = bits;
        return e;
    }
};

TEST_F(GUIControllerInterfaceTest, DirectionsWalkTheActiveButtons) {
    constexpr uint32_t kDown = 0x4000, kUp = 0x2000;
    struct Case {
        bool wrap;
        int inactive[2]; // -1: none
        int start;
        uint32_t key;
        int expected;
    } cases[] = {
        {true, {-1, -1}, 2, kDown, 0}, // wraps to the first
        {false, {-1, -1}, 2, kDown, 2}, {true, {-1, -1}, 0, kUp, 2},
        {false, {-1, -1}, 0, kUp, 0},   {true, {1, -1}, 0, kDown, 2}, // an inactive button is skipped
        {true, {1, -1}, 2, kUp, 0},     {false, {1, -1}, 0, kDown, 2},
        {true, {0, 2}, 1, kDown, 1}, // the only active button stays selected
        {true, {0, 2}, 1, kUp, 1},
    };
    for (const Case& c : cases) {
        GUIControllerInterface ui(0, 0, 0, 0, Buttons(), 0, nullptr);
        ui.mWrapControls = c.wrap ? 1 : 0;
        for (int i : c.inactive)
            if (i >= 0) ui.GetChild(i)->SetActive(0);
        ui.SetSelection(ui.GetChild(c.start));
        SGUIEvent e = Released(c.key);
        ui.HandleInput(&e);
        EXPECT_EQ(ui.mSelected, ui.GetChild(c.expected)) << "start " << c.start << " wrap " << c.wrap;
    }

    // A press moves the selection at once; the inputs while it is held and its release add nothing.
    GUIControllerInterface ui(0, 0, 0, 0, Buttons(), 0, nullptr);
    EXPECT_EQ(ui.mSelected, ui.GetChild(0));
    EXPECT_FLOAT_EQ(ui.mRight, 300); // sized to its buttons
    EXPECT_FLOAT_EQ(ui.mBottom, 250);
    SGUIEvent press{};
    press.mButtonsHeld = press.mButtonsPressed = kDown;
    ui.HandleInput(&press);
    EXPECT_EQ(ui.mSelected, ui.GetChild(1));
    SGUIEvent held{};
    held.mButtonsHeld = kDown;
    for (int i = 0; i < 30; ++i) ui.HandleInput(&held);
    SGUIEvent release{};
    release.mButtonsReleased = kDown;
    ui.HandleInput(&release);
    EXPECT_EQ(ui.mSelected, ui.GetChild(1));
    // A release whose press the menu never saw (a list before it took the press, or the key went
    // down on the screen before) moves nothing.
    ui.HandleInput(&release);
    EXPECT_EQ(ui.mSelected, ui.GetChild(1));
}

// The main menu's and the options' columns: a step key held on steps again at each repeat the
// input brings (400 ms after the press, then every 144 ms, by the events' times), and the release
// of a hold adds no step.
TEST_F(GUIControllerInterfaceTest, EachRepeatOfAHeldStepKeyIsOneMoreStepAndItsReleaseNone) {
    constexpr uint32_t kDown = 0x4000;
    GUIControllerInterface ui(0, 0, 0, 0, Buttons(8), 0, nullptr);
    ui.mWrapControls = 1;
    auto index = [&] {
        for (int i = 0; i < 8; ++i)
            if (ui.mSelected == ui.GetChild(i)) return i;
        return -1;
    };
    SGUIEvent press{};
    press.mButtonsHeld = press.mButtonsPressed = kDown;
    SGUIEvent held{};
    held.mButtonsHeld = kDown;
    SGUIEvent repeat = press;
    repeat.mButtonsRepeated = kDown;
    ui.HandleInput(&press);
    for (int r = 0; r < 5; ++r) {
        ui.HandleInput(&held);
        ui.HandleInput(&repeat);
    }
    EXPECT_EQ(index(), 6) << "the press and five repeats";
    SGUIEvent release{};
    release.mButtonsReleased = kDown;
    ui.HandleInput(&release);
    EXPECT_EQ(index(), 6) << "the release of a hold stepped again";
}

// Buttons in two columns (three at x 0, two at x 300, 100 pixels apart): the steps keep to the
// selected button's column and wrap in it, the directions across go to the nearest active button
// of the other column. The same with the columns laid as rows and the steps going left and right.
TEST_F(GUIControllerInterfaceTest, TheStepsKeepToAColumnAndTheDirectionsAcrossChangeColumns) {
    constexpr uint32_t kDown = BUTTON_DOWN, kUp = BUTTON_UP, kLeft = BUTTON_LEFT, kRight = BUTTON_RIGHT;
    const float places[5][2] = {{0, 0}, {0, 100}, {0, 200}, {300, 0}, {300, 100}};
    struct Case {
        int start;
        uint32_t key;
        int expected;
        int inactive; // -1: none
    } cases[] = {
        {2, kDown, 0, -1}, // wraps in the column, not on to the next one
        {0, kUp, 2, -1},    {3, kUp, 4, -1},    {4, kDown, 3, -1}, {0, kRight, 3, -1}, // level with it
        {2, kRight, 4, -1},                     // the nearest of the column
        {4, kLeft, 1, -1},  {3, kRight, 3, -1}, // no column on that side
        {1, kLeft, 1, -1},  {0, kRight, 4, 3},  // an inactive button is passed over
    };
    for (const bool rows : {false, true}) {
        // As rows, x and y trade places, and so do the directions.
        auto turn = [&](uint32_t key) {
            if (!rows) return key;
            return key == kDown ? kRight : key == kUp ? kLeft : key == kRight ? kDown : kUp;
        };
        for (const Case& c : cases) {
            GUIControllerInterface::ControlList list;
            for (const auto& at : places)
                list.push_back(new GUIButtonGeneric(rows ? at[1] : at[0], rows ? at[0] : at[1], 100, 50, 0,
                                                    -1, "", 1, nullptr));
            GUIControllerInterface ui(0, 0, 0, 0, list, 0, nullptr);
            if (rows) ui.mIncButton = int16_t(kRight), ui.mDecButton = int16_t(kLeft);
            if (c.inactive >= 0) ui.GetChild(c.inactive)->SetActive(0);
            ui.SetSelection(ui.GetChild(c.start));
            SGUIEvent e = Released(turn(c.key));
            ui.HandleInput(&e);
            EXPECT_EQ(ui.mSelected, ui.GetChild(c.expected))
                << (rows ? "rows" : "columns") << ", start " << c.start << " key " << std::hex << c.key;
        }
    }
}

// A sound screen's rows: two buttons each carrying its volume's slider, Back under them and a
// column beside them. The arrows along the focused row's slider step that slider alone and leave
// the focus on its row (they do not take it across); on a button without a slider they step no
// slider and move the focus as ever.
TEST_F(GUIControllerInterfaceTest, TheArrowsAlongAFocusedRowsSliderStepItAndNoOther) {
    struct Case {
        int focus;
        uint32_t key;
        float first, second; // the sliders' values after the key
        int focusAfter;
    } cases[] = {
        {0, BUTTON_RIGHT, 53.5f, 50.0f, 0}, {0, BUTTON_LEFT, 46.5f, 50.0f, 0},
        {1, BUTTON_RIGHT, 50.0f, 53.5f, 1}, {1, BUTTON_DOWN, 50.0f, 50.0f, 2},
        {2, BUTTON_RIGHT, 50.0f, 50.0f, 3}, {3, BUTTON_LEFT, 50.0f, 50.0f, 0},
    };
    for (const Case& c : cases) {
        GUIControllerInterface::ControlList list;
        GUISlider* sliders[2];
        for (int i = 0; i < 2; ++i) {
            auto* row = new GUIHighlightButton(0, float(100 * i), 200, 50, 0, 0, -1, "", 0, nullptr);
            row->mSlider = sliders[i] = new GUISlider(kBig, kSmall, 300, 900, 1, float(100 * i), nullptr);
            list.push_back(row);
        }
        list.push_back(new GUIHighlightButton(0, 200, 100, 50, 0, 0, -1, "", 0, nullptr));  // Back
        list.push_back(new GUIHighlightButton(1000, 0, 200, 50, 0, 0, -1, "", 0, nullptr)); // beside
        GUIControllerInterface ui(0, 0, 0, 0, list, 0, nullptr);
        ui.SetSelection(ui.GetChild(c.focus));
        SGUIEvent e = Released(c.key);
        ui.HandleInput(&e);
        SCOPED_TRACE("focus on " + std::to_string(c.focus) + ", key " + std::to_string(c.key));
        EXPECT_FLOAT_EQ(sliders[0]->mValue, c.first);
        EXPECT_FLOAT_EQ(sliders[1]->mValue, c.second);
        EXPECT_EQ(ui.mSelected, ui.GetChild(c.focusAfter));
    }
}

// A column of three buttons with a narrow one beside each of the first two (a value's arrows),
// and a Back set apart under them all, at the left: a step past the end of a column goes on to
// the Back, and a step from the Back to the nearest button over it; past the last button that
// way a wrap goes round to where the steps the other way end (from the Back to the column's top,
// from the top to the Back), and a column beside another that runs on further wraps in itself
// (the two-column case above).
TEST_F(GUIControllerInterfaceTest, AStepPastTheEndOfAColumnGoesOnToAButtonSetApartBeyondIt) {
    const float places[6][4] = {{200, 0, 400, 50}, {200, 100, 400, 50}, {200, 200, 400, 50},
                                {620, 0, 60, 50},  {620, 100, 60, 50},  {0, 400, 150, 50}};
    struct Case {
        int start;
        uint32_t key;
        int expected;
        int inactive; // -1: none
    } cases[] = {
        {2, BUTTON_DOWN, 5, -1}, // the column's end: on to the Back
        {4, BUTTON_DOWN, 5, -1}, // from the narrow column too
        {5, BUTTON_UP, 2, -1},   // the nearest over it
        {5, BUTTON_DOWN, 0, -1}, // nothing under the Back: round to the first
        {0, BUTTON_UP, 5, -1},   // nothing over the column: round to the last, the Back
        {1, BUTTON_DOWN, 2, -1}, // the column goes on
        {2, BUTTON_DOWN, 0, 5},  // an inactive Back: the column wraps
    };
    for (const Case& c : cases) {
        GUIControllerInterface::ControlList list;
        for (const auto& p : places)
            list.push_back(new GUIButtonGeneric(p[0], p[1], p[2], p[3], 0, -1, "", 1, nullptr));
        GUIControllerInterface ui(0, 0, 0, 0, list, 0, nullptr);
        if (c.inactive >= 0) ui.GetChild(c.inactive)->SetActive(0);
        ui.SetSelection(ui.GetChild(c.start));
        SGUIEvent e = Released(c.key);
        ui.HandleInput(&e);
        EXPECT_EQ(ui.mSelected, ui.GetChild(c.expected))
            << "start " << c.start << " key " << std::hex << c.key;
    }
}

// Two columns of two buttons and, under them, a wide Back that reaches under both (a table's
// options): the steps go down and up the column as drawn, to the Back and from it to the nearest
// button over it in line, not along the children's order from one column into the other; the
// directions across go to the button in line in the other column. Columns whose edges touch, the
// right one set half a step lower, are two columns all the same: Down goes on down its own.
// Buttons under one wide button are not one column for the directions across.
TEST_F(GUIControllerInterfaceTest, AButtonUnderTwoColumnsLeavesTheArrowsToTheColumnsAsDrawn) {
    using Places = std::vector<std::array<float, 4>>;
    const Places underTwo = {
        {0, 0, 100, 50}, {0, 100, 100, 50}, {300, 0, 100, 50}, {300, 100, 100, 50}, {50, 300, 270, 50}};
    const Places touching = {{0, 0, 100, 50}, {0, 120, 100, 50}, {100, 60, 100, 50}};
    // A cross of four (up, left, right, down) under a wide tab that reaches over all of it (a
    // screen set-up's position): left and right reach the cross's sides.
    const Places cross = {{0, 0, 360, 50}, {130, 100, 100, 50}, {10, 200, 100, 50}, {250, 200, 100, 50},
                          {130, 300, 100, 50}};
    // A screen set-up: three tabs, a cross under the first and under the third, Undo and Save
    // between the crosses, Cabinet Screens under the second cross and Back under the first. Their
    // edges overlap from one to the next across the whole screen; Undo and Save end no column
    // that runs on beside them, so Down goes on to the row under them.
    const Places setup = {{260, 240, 400, 80},  {760, 240, 400, 80},  {1260, 240, 400, 80}, {510, 480, 100, 80},
                          {390, 580, 100, 80},  {630, 580, 100, 80},  {510, 680, 100, 80},  {1310, 480, 100, 80},
                          {1190, 580, 100, 80}, {1430, 580, 100, 80}, {1310, 680, 100, 80}, {700, 820, 240, 80},
                          {980, 820, 240, 80},  {1240, 940, 600, 80}, {80, 940, 480, 80}};
    struct Case {
        const Places* places;
        int start;
        uint32_t key;
        int expected;
    } cases[] = {
        {&underTwo, 1, BUTTON_DOWN, 4},  // the left column's end: the Back, not the right column's top
        {&underTwo, 4, BUTTON_UP, 1},    // the nearest in line over the Back
        {&underTwo, 0, BUTTON_RIGHT, 2}, // the button beside it, though the Back links the columns
        {&underTwo, 3, BUTTON_DOWN, 4},  {&underTwo, 0, BUTTON_DOWN, 1},
        {&underTwo, 3, BUTTON_UP, 2},    {&underTwo, 3, BUTTON_LEFT, 1},
        {&touching, 0, BUTTON_DOWN, 1},  // not the right column's button, nearer down
        {&cross, 1, BUTTON_LEFT, 2},     {&cross, 1, BUTTON_RIGHT, 3},
        {&cross, 4, BUTTON_LEFT, 2},     {&cross, 2, BUTTON_RIGHT, 3},
        {&cross, 2, BUTTON_DOWN, 0},     // a side: its column goes on under the tab, out of line: round
        {&setup, 11, BUTTON_DOWN, 14},   // Undo: the Back under it, the nearer, not round to a tab
        {&setup, 12, BUTTON_DOWN, 13},   // Save: Cabinet Screens
        {&setup, 14, BUTTON_UP, 6},      // Back: the nearest in line over it, the cross's bottom
        {&setup, 1, BUTTON_UP, 14},      // the middle tab: round to where Down ends
        {&setup, 5, BUTTON_DOWN, 11},    // the cross's right side: Undo, in line under it
    };
    for (const Case& c : cases) {
        GUIControllerInterface::ControlList list;
        for (const auto& p : *c.places)
            list.push_back(new GUIButtonGeneric(p[0], p[1], p[2], p[3], 0, -1, "", 1, nullptr));
        GUIControllerInterface ui(0, 0, 0, 0, list, 0, nullptr);
        ui.SetSelection(ui.GetChild(c.start));
        SGUIEvent e = Released(c.key);
        ui.HandleInput(&e);
        EXPECT_EQ(ui.mSelected, ui.GetChild(c.expected))
            << "start " << c.start << " key " << std::hex << c.key;
    }
}

// A column of five buttons 100 apart whose second and fourth are hidden: the buttons after each
// hidden one move up by its pitch, and a slider a button carries moves with it; a hidden button
// keeps its place. Shown again, the buttons go back to their places.
TEST_F(GUIControllerInterfaceTest, AColumnClosesUpOverItsHiddenButtons) {
    GUIControllerInterface::ControlList list;
    for (int i = 0; i < 5; ++i)
        list.push_back(new GUIButtonGeneric(200, float(100 * i), 100, 50, 0, -1, "", 1, nullptr));
    list.push_back(new GUIButtonGeneric(0, 600, 100, 50, 0, -1, "", 1, nullptr)); // a column of its own
    auto* last = static_cast<GUIButtonBase*>(list[4]);
    last->mSlider = new GUISlider(kBig, kSmall, 400, 700, 1, 400, nullptr);
    GUIControllerInterface ui(0, 0, 0, 0, list, 0, nullptr);
    auto tops = [&] {
        std::vector<float> t;
        for (int i = 0; i < ui.GetChildCount(); ++i) t.push_back(ui.GetChild(i)->mTop);
        return t;
    };
    ui.CloseUpColumns();
    EXPECT_EQ(tops(), (std::vector<float>{0, 100, 200, 300, 400, 600})) << "nothing hidden, nothing moves";
    ui.GetChild(1)->SetActiveAndVisible(0);
    ui.GetChild(3)->SetActiveAndVisible(0);
    ui.CloseUpColumns();
    EXPECT_EQ(tops(), (std::vector<float>{0, 100, 100, 300, 200, 600}));
    EXPECT_FLOAT_EQ(last->mSlider->mTop, 200.0f) << "the slider stays with its row";
    ui.GetChild(1)->SetActiveAndVisible(1);
    ui.GetChild(3)->SetActiveAndVisible(1);
    ui.CloseUpColumns();
    EXPECT_EQ(tops(), (std::vector<float>{0, 100, 200, 300, 400, 600}));
    EXPECT_FLOAT_EQ(last->mSlider->mTop, 400.0f);
    ui.GetChild(0)->SetActiveAndVisible(0); // a hole at the top is no hole between shown buttons
    ui.CloseUpColumns();
    EXPECT_EQ(tops(), (std::vector<float>{0, 100, 200, 300, 400, 600}));

    // Rows of two pitches (two sizes of button): the ones after the hidden one keep theirs.
    GUIControllerInterface::ControlList rows;
    for (const float top : {0.0f, 90.0f, 180.0f, 290.0f, 370.0f})
        rows.push_back(new GUIButtonGeneric(200, top, top < 250 ? 400.0f : 200.0f, top < 250 ? 70.0f : 60.0f,
                                            0, -1, "", 1, nullptr));
    GUIControllerInterface options(0, 0, 0, 0, rows, 0, nullptr);
    options.CloseUpColumns();
    options.GetChild(1)->SetActiveAndVisible(0);
    options.CloseUpColumns();
    std::vector<float> at;
    for (int i = 0; i < options.GetChildCount(); ++i) at.push_back(options.GetChild(i)->mTop);
    EXPECT_EQ(at, (std::vector<float>{0, 90, 90, 200, 280}));
}

TEST_F(GUIControllerInterfaceTest, FromAFileWithItsGraphics) {
    mDir.Write("pad.xml",
               "<GUIControllerInterface>"
               "<mIncButton>UP</mIncButton>"
               "<mWrapControls>FALSE</mWrapControls>"
               "<mControllerGraphicRSID>SMALL_BITMAP</mControllerGraphicRSID>"
               "<mControllerGraphicHltRSID>BIG_BITMAP</mControllerGraphicHltRSID>"
               "<GUIButtonGeneric><mX>10</mX><mY>20</mY><mWidth>100</mWidth><mHeight>40</mHeight>"
               "<mControllerButton>B</mControllerButton><mAlignX>LEFT</mAlignX><mAlignY>TOP</mAlignY>"
               "</GUIButtonGeneric>"
               "<GUIButtonGeneric><mX>10</mX><mY>120</mY><mWidth>100</mWidth><mHeight>40</mHeight>"
               "<mAlignX>LEFT</mAlignX><mAlignY>TOP</mAlignY></GUIButtonGeneric>"
               "</GUIControllerInterface>");
    GUIControllerInterface ui(0);
    ASSERT_EQ(ui.BuildFromSpecification("pad.xml", 0), 1);
    EXPECT_EQ(ui.mType, kGUIControllerInterface);
    EXPECT_EQ(ui.mIncButton, 0x4000); // mIncButton alone keeps both defaults
    EXPECT_EQ(ui.mDecButton, 0x2000);
    EXPECT_EQ(ui.mWrapControls, 0u);
    ASSERT_EQ(ui.GetChildCount(), 2);
    ASSERT_NE(ui.mControllerGraphic, nullptr);
    EXPECT_EQ(ui.mControllerGraphic->mRSID, kSmall);
    EXPECT_FLOAT_EQ(ui.mControllerGraphic->mLeft, 10);
    EXPECT_FLOAT_EQ(ui.mControllerGraphic->mTop, 20);

    SGUIEvent down = Released(0x4000);
    ui.HandleInput(&down);
    EXPECT_EQ(ui.mSelected, ui.GetChild(1));
    EXPECT_FLOAT_EQ(ui.mControllerGraphic->mTop, 120);
    ui.HandleInput(&down);
    EXPECT_EQ(ui.mSelected, ui.GetChild(1)); // no wrap

    // Releasing the selected button's own controller button switches the graphic's image.
    ui.SetSelection(ui.GetChild(0));
    SGUIEvent own = Released(0x0002);
    ui.HandleInput(&own);
    EXPECT_EQ(ui.mControllerGraphic->mRSID, kBig);
    EXPECT_EQ(ui.mSelected, ui.GetChild(0));

    gRec.quads.clear();
    EXPECT_EQ(ui.Render(), 1);
    EXPECT_EQ(gRec.quads.size(), 1u); // the buttons have no image; the graphic is drawn
    ui.DisableHighlights();
    EXPECT_EQ(ui.mControllerGraphic->mVisible, 0);
}

TEST_F(GUIControllerInterfaceTest, TheTextHighlightFollowsTheSelectedLabel) {
    auto buttons = Buttons(2, "Go");
    buttons.push_back(new GUIButtonGeneric(200, 200, 100, 50, 0, -1, "", 0, nullptr)); // no label
    GUIControllerInterface ui(0, 0, 0, 0, buttons, 0, nullptr);
    ui.mTextHltOffsetX = -20;
    ui.SetTextHighlightGraphic(kSmall);
    ASSERT_NE(ui.mTextHighlightGraphic, nullptr);
    CVector2 label{};
    static_cast<GUIButtonBase*>(ui.GetChild(0))->GetLabelPosition(&label);
    EXPECT_FLOAT_EQ(ui.mTextHighlightGraphic->mLeft, label.x - 20);
    EXPECT_FLOAT_EQ(ui.mTextHighlightGraphic->mTop, label.y);

    ui.SetSelection(ui.GetChild(2));
    EXPECT_EQ(ui.mTextHighlightGraphic->mVisible, 0);
    ui.SetSelection(ui.GetChild(1));
    EXPECT_EQ(ui.mTextHighlightGraphic->mVisible, 1);

    ui.SetHighlighted(0);
    EXPECT_EQ(ui.mSelected, nullptr);
    EXPECT_EQ(ui.mActive, 0);
    SGUIEvent e = Released(0x4000);
    EXPECT_EQ(ui.HandleInput(&e), 1);
    ui.SetHighlighted(1);
    EXPECT_EQ(ui.mSelected, ui.GetChild(0));
    EXPECT_EQ(ui.mActive, 1);
}

TEST_F(GUIControllerInterfaceTest, AClonedInterfaceOwnsItsButtonsAndGraphics) {
    auto* ui = new GUIControllerInterface(0, 0, 0, 0, Buttons(3, "Go"), kSmall, nullptr);
    ui->SetTextHighlightGraphic(kSmall);
    ui->SetSelection(ui->GetChild(1));
    std::unique_ptr<GUIControllerInterface> clone(static_cast<GUIControllerInterface*>(ui->Clone()));
    EXPECT_EQ(clone->mType, kGUIControllerInterface);
    ASSERT_EQ(clone->GetChildCount(), 3);
    EXPECT_NE(clone->GetChild(0), ui->GetChild(0));
    EXPECT_EQ(clone->mSelected, clone->GetChild(1));
    ASSERT_NE(clone->mControllerGraphic, nullptr);
    EXPECT_NE(clone->mControllerGraphic, ui->mControllerGraphic);
    delete ui;
    SGUIEvent e = Released(0x4000);
    clone->HandleInput(&e);
    EXPECT_EQ(clone->mSelected, clone->GetChild(2));
    EXPECT_EQ(clone->Render(), 1);
}

} // namespace gui_controller_interface_test
