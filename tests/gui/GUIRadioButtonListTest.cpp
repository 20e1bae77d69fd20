/*
 * Checks a titled group of check boxes that lets a press leave just one box checked. The fixture
 * replaces bitmap loading and font metrics with fixed figures, so positions can be worked out by
 * hand. Tests build the list either through the constructor or from an XML element, then read the
 * boxes back as the list's children. Layout, selection, restacking after a resize and the XML dump
 * are each checked on a fresh list.
 */
#include "gui/GUICheckBox.h"
#include "gui/GUIRadioButtonList.h"
#include "gui/GUITextLabel.h"

#include "GuiTestSupport.h"

#include <cstdio>
#include <memory>
#include <string>

namespace gui_radio_button_list_test {

constexpr RSID kBox = 9;    // 20 x 20
constexpr RSID kCheck = 10; // 20 x 20
constexpr int kFont = 5;

BitmapHeader gPicture{};

class GUIRadioButtonListTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        mDir.Enter();
        gPicture.width = gPicture.height = gPicture.imageWidth = gPicture.imageHeight = 20;
        GuiPlatformHooks h{};
        // Both RSIDs share one 20 x 20 header; any other RSID gets no bitmap.
        h.loadBitmap = [](RSID rsid) { return rsid == kBox || rsid == kCheck ? &gPicture : nullptr; };
        h.fontLineHeight = [] { return 30; };
        // Text is 10 wide per character and 30 high per line, so "bb" measures 20 whatever font is
        // asked for.
        h.fontMeasureLine = [](const char* text, void*, GuiInlineCodeHook) {
            return int(std::strlen(text)) * 10;
        };
        GuiPlatform_SetHooks(&h);
    }

    static std::unique_ptr<GUIRadioButtonList> Make(std::initializer_list<const char*> texts) {
        std::vector<const char*> items(texts);
        // The constructor is given no item count; the null pointer marks the end of the array.
        items.push_back(nullptr);
        return std::make_unique<GUIRadioButtonList>(100, 100, "Pick", items.data(), kFont, kBox, kCheck,
                                                    nullptr);
    }
    // Children are the boxes alone: the title sits in mTitleLabel, so index 0 is the first box.
    // The cast is unchecked, so i must name an existing box.
    static GUICheckBox* Box(GUIRadioButtonList* list, int i) {
        return static_cast<GUICheckBox*>(list->GetChild(i));
    }

    TempDir mDir;
};

TEST_F(GUIRadioButtonListTest, TheBoxesFollowTheTitleRowByRow) {
    auto list = Make({"a", "b", "c"});
    EXPECT_EQ(list->mType, kGUIRadioButtonList);
    ASSERT_NE(list->mTitleLabel, nullptr);
    EXPECT_FLOAT_EQ(list->mTitleLabel->mLeft, 100);
    EXPECT_FLOAT_EQ(list->mTitleLabel->mTop, 100);
    ASSERT_EQ(list->GetChildCount(), 3);
    // A row is at least 40 high and grows with a taller box. With rows of 40 the boxes start at
    // 140, 180 and 220, and the list ends at 260.
    const float row = std::max(40.0f, Box(list.get(), 0)->GetHeight());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(Box(list.get(), i)->mTop, 140 + row * float(i)) << i;
        EXPECT_FLOAT_EQ(Box(list.get(), i)->mLeft, 100);
    }
    EXPECT_FLOAT_EQ(list->mBottom, 140 + 3 * row);
    EXPECT_STREQ(list->GetText(), "Pick");
    EXPECT_EQ(list->GetFont(), kFont);
    EXPECT_EQ(list->GetRSID(), kBox);
}

TEST_F(GUIRadioButtonListTest, ALongListFlowsIntoAFurtherColumn) {
    // With the first row at 140, a screen 200 high has room for row starts at 140 and 180; a third
    // would start at 220, off the screen.
    SetScreen(1920, 200);
    auto list = Make({"a", "bb", "c", "d"});
    // The second box's row ends below the screen: the third starts a column at the top.
    const float widest = std::max(Box(list.get(), 0)->GetWidth(), Box(list.get(), 1)->GetWidth());
    EXPECT_FLOAT_EQ(Box(list.get(), 1)->mTop, 180);
    EXPECT_FLOAT_EQ(Box(list.get(), 2)->mTop, 140);
    // The new column begins where the widest box of the previous column ends, so a short first
    // label cannot make the columns overlap.
    EXPECT_FLOAT_EQ(Box(list.get(), 2)->mLeft, 100 + widest);
    EXPECT_FLOAT_EQ(Box(list.get(), 3)->mTop, 180);
    EXPECT_FLOAT_EQ(Box(list.get(), 3)->mLeft, 100 + widest);
    // The list's bottom stops at the screen's 200, although the row starting at 180 would run on
    // to 220.
    EXPECT_FLOAT_EQ(list->mBottom, 200);
}

TEST_F(GUIRadioButtonListTest, APressChecksOneBoxAndUnchecksTheOthers) {
    auto list = Make({"a", "b", "c"});
    // The mark is set directly on the box and not through SetSelection, so the press has to clear
    // a mark the list was not told about.
    Box(list.get(), 0)->mChecked = 1;
    GUICheckBox* second = Box(list.get(), 1);
    SGUIEvent press{};
    press.mPointerPos[0] = {second->mBoxPoly.mPosX + 5, second->mBoxPoly.mPosY + 5};
    press.mPointerState[0] = 1;
    EXPECT_EQ(list->HandleInput(&press), 2);
    EXPECT_EQ(second->mChecked, 1);
    EXPECT_EQ(Box(list.get(), 0)->mChecked, 0);
    EXPECT_EQ(list->mSelected, second);
    // An event without pointer state separates the two presses and stands for the release.
    SGUIEvent up{};
    list->HandleInput(&up);
    EXPECT_EQ(list->HandleInput(&press), 2); // pressed again: still the checked one
    EXPECT_EQ(second->mChecked, 1);

    // A control that is not one of the boxes clears every mark, and mSelected becomes null instead
    // of keeping a pointer to it.
    ProbeControl stranger;
    list->SetSelection(&stranger);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Box(list.get(), i)->mChecked, 0);
    EXPECT_EQ(list->mSelected, nullptr);

    SGUIEvent nothing{};
    // 3 is the answer to input nobody used, against the 2 of a press that was taken.
    EXPECT_EQ(list->HandleInput(&nothing), 3);
}

TEST_F(GUIRadioButtonListTest, AResizeRestacksTheBoxes) {
    auto list = Make({"a", "b", "c"});
    const float boxHeight = Box(list.get(), 0)->GetHeight();
    // Setting the height the list already has leaves the boxes their size but still lays them out
    // again, with different spacing from the constructor's.
    list->SetHeight(list->GetHeight());
    EXPECT_FLOAT_EQ(Box(list.get(), 0)->GetHeight(), boxHeight);
    // After the resize the first box follows the title label's own height, and the rows are 1.25
    // box heights apart: boxes 40 high would step by 50.
    const float first = 100 + list->mTitleLabel->GetHeight();
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(Box(list.get(), i)->mTop, first + boxHeight * 1.25f * float(i));

    // The move is 10.6 from 100; the boxes take the whole 10 and end at 110.
    list->SetX(110.6f);
    EXPECT_FLOAT_EQ(list->mLeft, 110.6f);
    EXPECT_FLOAT_EQ(Box(list.get(), 0)->mLeft, 110); // the boxes move by whole pixels
}

TEST_F(GUIRadioButtonListTest, TheDumpNamesPicturesFontAndLocalisedLabels) {
    // The dump writes names for the numbers 9, 10 and 5, so the tables must hold these and be open
    // before WriteXML.
    WriteEnumTables(mDir, "BOX, 9\nCHECK, 10\n", "", "", "FONT_A, 5\n");
    ASSERT_EQ(GUIEnums_Open(), 1);
    auto list = Make({"a", "b"});
    // With a text array and index set, the label is dumped as the pair "1,5" with its array's name
    // instead of its plain text.
    Box(list.get(), 1)->mTextArrayId = 1;
    Box(list.get(), 1)->mTextIndex = 5;
    FILE* f = std::fopen("dump.txt", "wb");
    EXPECT_EQ(list->WriteXML(f, 0), 1);
    std::fclose(f);
    const std::string text = mDir.Read("dump.txt");
    EXPECT_NE(
        text.find("\t<mBoxRSID>BOX</mBoxRSID>\n\t<mCheckRSID>CHECK</mCheckRSID>\n\t<mFont>FONT_A</mFont>"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\t\t<label>a</label>\n\t\t<label arrayName=\"MenuStrings\">1,5</label>"),
              std::string::npos);
    GUIEnums_Close();

    // A null item array is accepted and gives a list without boxes, for which WriteXML answers 0.
    GUIRadioButtonList empty(0, 0, "T", nullptr, kFont, kBox, kCheck, nullptr);
    f = std::fopen("dump2.txt", "wb");
    EXPECT_EQ(empty.WriteXML(f, 0), 0);
    std::fclose(f);
}

TEST_F(GUIRadioButtonListTest, ItemsComeFromTheItemListOfTheElement) {
    WriteEnumTables(mDir, "BOX, 9\nCHECK, 10\n", "", "", "FONT_A, 5\n");
    // The pictures are given as numbers and the font by its table name. The labels become boxes in
    // file order.
    mDir.Write("radio.xml",
               "<TestUI><GUIRadioButtonList><mBoxRSID>9</mBoxRSID><mCheckRSID>10</mCheckRSID>"
               "<mFont>FONT_A</mFont><mText>Choose</mText><mX>10</mX>"
               "<mItemList><label>one</label><label>two</label><label>three</label><label>four</label>"
               "</mItemList></GUIRadioButtonList></TestUI>");
    TestUI ui;
    ASSERT_EQ(ui.BuildFromSpecification("radio.xml", 0), 1);
    ASSERT_EQ(ui.GetChildCount(), 1);
    auto* list = static_cast<GUIRadioButtonList*>(ui.GetChild(0));
    ASSERT_EQ(list->GetChildCount(), 4);
    EXPECT_STREQ(list->GetChild(0)->GetText(), "one");
    EXPECT_STREQ(list->GetChild(3)->GetText(), "four");
    EXPECT_STREQ(list->GetText(), "Choose");
}

} // namespace gui_radio_button_list_test
