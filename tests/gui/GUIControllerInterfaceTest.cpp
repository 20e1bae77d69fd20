#include "gui/GUIButtonGeneric.h"
#include "gui/GUIControllerInterface.h"
#include "gui/GUIGraphic.h"
#include "gui/GUITextLabel.h"

#include "GuiTestSupport.h"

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
