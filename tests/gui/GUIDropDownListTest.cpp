/*
 * Checks a drop-down list from the press on its drop button to the drawn selection, along with its
 * scroll bar, resizing, cloning, loading from XML and dumping. The platform hooks give fixed
 * picture and font sizes, so positions can be worked out by hand, and drawn rectangles are
 * collected in gRects. Toggle or a press only changes the open state; the panel's height and the
 * shown labels follow in Update, which is why tests run 30 updates before they look at an open
 * list.
 */
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIDropDownList.h"
#include "gui/GUIGraphic.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"

#include "GuiTestSupport.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace gui_drop_down_list_test {

constexpr int kGroup = 8; // the five pictures of the list, each 32 x 32
constexpr int kFont = 5;  // line height 24

// Serves every picture of kGroup; it has to outlive the hook call, which returns its address.
BitmapHeader gPicture{};

// A drawn rectangle with the fill colour in force at that moment, so that a test can tell the
// marks apart.
struct Rect {
    float x, y, w, h;
    uint8_t r, g, b;
};
std::vector<Rect> gRects;

class GUIDropDownListTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        mDir.Enter();
        // The vector outlives each test, so rectangles of an earlier one must go.
        gRects.clear();
        gPicture.width = gPicture.height = gPicture.imageWidth = gPicture.imageHeight = 32;
        GuiPlatformHooks h{};
        h.loadBitmap = [](RSID rsid) {
            // The upper 16 bits of an RSID name its group; anything outside kGroup has no bitmap.
            return (uint32_t(rsid) >> 16) == uint32_t(kGroup) ? &gPicture : nullptr;
        };
        h.fontLineHeight = [] { return 24; };
        h.fontMeasureLine = [](const char* text, void*, GuiInlineCodeHook) {
            return int(std::strlen(text)) * 10;
        };
        h.drawScreenRect = [](float x, float y, float w, float hh) {
            gRects.push_back({x, y, w, hh, gRec.fill[0], gRec.fill[1], gRec.fill[2]});
            return 1;
        };
        GuiPlatform_SetHooks(&h);
    }

    // A list 300 x 30 at (100, 50) with a label inset of 4.
    static std::unique_ptr<GUIDropDownList> Make(int n) {
        static const char* const kTexts[] = {"zero", "one",   "two",   "three", "four", "five",
                                             "six",  "seven", "eight", "nine",  "ten",  "eleven"};
        // kTexts holds twelve entries, so n must not exceed 12.
        return std::make_unique<GUIDropDownList>(100, 50, kGroup, 300, 30, n, kFont, 4, kTexts, nullptr);
    }
    // Sends a press and then a release at the same point, so the list sees a whole click; the
    // second event leaves the pointer state at 0.
    static void Press(GUIDropDownList* list, float x, float y) {
        SGUIEvent down{};
        down.mPointerPos[0] = {x, y};
        down.mPointerState[0] = 1;
        down.mButtonsPressed = 0x8000; // as the input hub marks a pointer's press and release
        list->HandleInput(&down);
        SGUIEvent up{};
        up.mPointerPos[0] = {x, y};
        up.mButtonsReleased = 0x8000;
        list->HandleInput(&up);
    }
    // The box spans 100 to 400 by 50 to 80, and this point lies near its right end.
    static void PressDropButton(GUIDropDownList* list) { Press(list, 390, 60); }

    TempDir mDir;
};

TEST_F(GUIDropDownListTest, TheDropButtonOpensThePanelIn30Updates) {
    auto list = Make(4);
    EXPECT_EQ(list->mType, kGUIDropDownList);
    // Five times the box height of 30.
    EXPECT_FLOAT_EQ(list->mOpenHeight, 150);
    EXPECT_EQ(list->mScrollBar, nullptr); // 4 x 24 fits into 150
    EXPECT_EQ(list->mSelectedItem, -1);
    EXPECT_FLOAT_EQ(list->mItemLabels[1]->mLeft, 104);
    // Box top, box height, label inset, then one line for the label above.
    EXPECT_FLOAT_EQ(list->mItemLabels[1]->mTop, 50 + 30 + 4 + 24);

    PressDropButton(list.get());
    EXPECT_EQ(list->mOpenState, GUIDropDownList::kOpening);
    EXPECT_EQ(list->mListPanel->mVisible, 1);
    for (int i = 1; i <= 30; ++i) {
        list->Update();
        // The full 150 is spread over 30 updates, 5 pixels each.
        EXPECT_FLOAT_EQ(list->mShownHeight, std::min(150.0f, 5.0f * float(i)));
        // A label shows once the panel's bottom edge has passed its own.
        const float panelBottom = 80 + list->mShownHeight;
        // Left out once the panel is open, as the rule in question is about the opening. A label
        // from 84 to 108 would appear at the sixth update, when the edge reaches 110.
        if (list->mOpenState != GUIDropDownList::kOpen) {
            EXPECT_EQ(list->mItemLabels[0]->mVisible, panelBottom > list->mItemLabels[0]->mBottom ? 1 : 0)
                << i;
        }
    }
    EXPECT_EQ(list->mOpenState, GUIDropDownList::kOpen);
    EXPECT_EQ(list->mItemLabels[3]->mVisible, 1);

    // A press while open closes from the full height; one while closing reverses it.
    list->Toggle();
    EXPECT_EQ(list->mOpenState, GUIDropDownList::kClosing);
    list->Update();
    // Closing takes the same 5 pixels off per update, so one update later a reversal needs just
    // one to be full again.
    EXPECT_FLOAT_EQ(list->mShownHeight, 145);
    list->Toggle();
    EXPECT_EQ(list->mOpenState, GUIDropDownList::kOpening);
    list->Update();
    EXPECT_FLOAT_EQ(list->mShownHeight, 150);
    list->Toggle();
    for (int i = 0; i < 30; ++i) list->Update();
    EXPECT_EQ(list->mOpenState, GUIDropDownList::kClosed);
    EXPECT_EQ(list->mListPanel->mVisible, 0);
}

TEST_F(GUIDropDownListTest, TheScrollBarMovesTheWindowOverTheItems) {
    auto list = Make(10);
    ASSERT_NE(list->mScrollBar, nullptr); // 10 x 24 > 150
    list->Toggle();
    for (int i = 0; i < 30; ++i) list->Update();
    // The labels expected at a scroll value, both ends included. 150 / 24 leaves room for six
    // whole labels, so at 100 the window starts at 10 - 6 = 4.
    struct Case {
        float value;
        int first, last;
    } cases[] = {{0, 0, 5}, {100, 4, 9}};
    for (const Case& c : cases) {
        list->mScrollBar->SetValue(c.value, 0);
        // The new scroll value reaches the labels in Update, not in SetValue.
        list->Update();
        for (int i = 0; i < 10; ++i) {
            const bool shown = i >= c.first && i <= c.last;
            EXPECT_EQ(list->mItemLabels[i]->mVisible, shown ? 1 : 0) << c.value << " " << i;
            if (shown) {
                // The shown labels are moved up to start right under the box at 80, without the
                // inset of 4 that a four-item list has when built.
                EXPECT_FLOAT_EQ(list->mItemLabels[i]->mTop, 80 + 24 * float(i - c.first));
            }
        }
    }
}

TEST_F(GUIDropDownListTest, APressOnAShownItemSelectsItAndKeepsThePanelOpen) {
    auto list = Make(4);
    PressDropButton(list.get());
    for (int i = 0; i < 30; ++i) list->Update();
    GUITextLabel* two = list->mItemLabels[2];
    Press(list.get(), two->mLeft + 5, two->mTop + 5);
    EXPECT_EQ(list->mSelectedItem, 2);
    EXPECT_EQ(list->mOpenState, GUIDropDownList::kOpen);
    SGUIEvent e{};
    // An event without buttons and with the pointer at (0, 0) is answered with 3 and leaves the
    // panel open.
    EXPECT_EQ(list->HandleInput(&e), 3);

    // The box shows the selection; the selected label is marked cyan, a hovered one green.
    GUITextLabel* one = list->mItemLabels[1];
    SGUIEvent hover{};
    hover.mPointerPos[0] = {one->mLeft + 5, one->mTop + 5};
    list->HandleInput(&hover);
    // Drops what was recorded before, so that the first text is the one this Render draws in the
    // box.
    gRec.texts.clear();
    EXPECT_EQ(list->Render(), 1);
    ASSERT_FALSE(gRec.texts.empty());
    EXPECT_EQ(gRec.texts[0], "104,53:two"); // 50 + 30 / 2 - 24 / 2
    // One rectangle for the selected label and one for the hovered label, in that order. Both have
    // full green, so blue tells cyan from green.
    ASSERT_EQ(gRects.size(), 2u);
    EXPECT_EQ(gRects[0].g, 255);
    EXPECT_EQ(gRects[0].b, 255);
    EXPECT_FLOAT_EQ(gRects[0].y, two->mTop);
    EXPECT_EQ(gRects[1].b, 0);
    EXPECT_FLOAT_EQ(gRects[1].y, one->mTop);

    ProbeControl stranger;
    // A control that is not one of the labels clears mSelected but leaves the chosen item;
    // ClearSelection is what resets the index to -1.
    list->SetSelection(&stranger);
    EXPECT_EQ(list->mSelected, nullptr);
    EXPECT_EQ(list->mSelectedItem, 2);
    list->ClearSelection();
    EXPECT_EQ(list->mSelectedItem, -1);
}

TEST_F(GUIDropDownListTest, APressUnderAClosedListSelectsNothing) {
    auto list = Make(4);
    GUITextLabel* two = list->mItemLabels[2];
    // Labels keep their places while the panel is closed, so this hits where the item would be and
    // still must not select it.
    Press(list.get(), two->mLeft + 5, two->mTop + 5);
    EXPECT_EQ(list->mSelectedItem, -1);
    EXPECT_EQ(list->Render(), 1);
}

TEST_F(GUIDropDownListTest, ANewHeightOfAnOpenListLetsThePanelGrowAgain) {
    auto list = Make(4);
    list->Toggle();
    for (int i = 0; i < 30; ++i) list->Update();
    // The open height becomes 5 * 60 = 300 while 150 is shown, so the list goes back to opening.
    // The panel moves to 50 + 60 = 110, and a step is now 300 / 30 = 10 pixels.
    list->SetHeight(60);
    EXPECT_FLOAT_EQ(list->mOpenHeight, 300);
    EXPECT_EQ(list->mOpenState, GUIDropDownList::kOpening);
    EXPECT_FLOAT_EQ(list->mListPanel->mTop, 110);
    list->Update();
    EXPECT_FLOAT_EQ(list->mShownHeight, 160);
}

TEST_F(GUIDropDownListTest, ItemCountsAreKeptWithinTheThirtyLabels) {
    // More texts than the list has labels: the count is cut to 30, and index 29 is the last label.
    std::vector<const char*> texts(40, "x");
    GUIDropDownList list(0, 0, kGroup, 300, 30, 40, kFont, 0, texts.data(), nullptr);
    EXPECT_EQ(list.mNumItems, 30);
    EXPECT_NE(list.mItemLabels[29], nullptr);
    std::unique_ptr<GUIDropDownList> clone(static_cast<GUIDropDownList*>(list.Clone()));
    EXPECT_EQ(clone->mNumItems, 30);
    EXPECT_NE(clone->mItemLabels[0], list.mItemLabels[0]);
    // The copied labels must point to the clone as their parent, not to the list they were copied
    // from.
    EXPECT_EQ(clone->mItemLabels[0]->mParent, clone.get());
    EXPECT_NE(clone->mDropButton, list.mDropButton);
    // Opening the clone must leave the source closed, which shows that they share no state.
    clone->Toggle();
    EXPECT_EQ(clone->mOpenState, GUIDropDownList::kOpening);
    EXPECT_EQ(list.mOpenState, GUIDropDownList::kClosed);
}

TEST_F(GUIDropDownListTest, TheElementGivesTheCountAndTheTexts) {
    WriteEnumTables(mDir, "BOXES, 8\n", "", "", "FONT_A, 5\n");
    // Three items are declared each time. With four labels the texts do not match the count, and
    // all stay empty instead of the first three being taken.
    struct Case {
        const char* labels;
        std::vector<std::string> texts;
    } cases[] = {
        {"<label>a</label><label>b</label><label>c</label>", {"a", "b", "c"}},
        {"<label>a</label><label>b</label><label>c</label><label>d</label>", {"", "", ""}},
    };
    for (const Case& c : cases) {
        mDir.Write("drop.xml", std::string("<TestUI><GUIDropDownList><mBoxGroupRSID>8</mBoxGroupRSID>"
                                           "<mWidth>300</mWidth><mHeight>30</mHeight><mFont>FONT_A</mFont>"
                                           "<mNumItems>3</mNumItems><mItemList>") +
                                   c.labels + "</mItemList></GUIDropDownList></TestUI>");
        TestUI ui;
        ASSERT_EQ(ui.BuildFromSpecification("drop.xml", 0), 1);
        auto* list = static_cast<GUIDropDownList*>(ui.GetChild(0));
        ASSERT_EQ(list->mNumItems, 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::string(list->mItemLabels[i]->GetText()), c.texts[size_t(i)]);
    }

    // Opens the name tables, so that the dump can write the group as BOXES instead of a number.
    ASSERT_EQ(GUIEnums_Open(), 1);
    // With a count of 0 there are no texts to pass, and the dump leaves out the item list
    // altogether.
    GUIDropDownList empty(0, 0, kGroup, 300, 30, 0, kFont, 0, nullptr, nullptr);
    FILE* f = std::fopen("dump.txt", "wb");
    EXPECT_EQ(empty.WriteXML(f, 0), 1);
    std::fclose(f);
    const std::string text = mDir.Read("dump.txt");
    EXPECT_NE(
        text.find("\t<mBoxGroupRSID>BOXES</mBoxGroupRSID>\n\t<mNumItems>0</mNumItems>\n</GUIDropDownList>"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("mItemList"), std::string::npos);
    GUIEnums_Close();
}

} // namespace gui_drop_down_list_test
