// The table information components show the current table's title, maker, year, hall-of-fame
// value, grand-champion score and picture, refilled when the table changes or the screen becomes
// current; the goals button shows the table's goals as stars.

#include "ComponentTestSupport.h"

#include "menus/MenuSave.h"
#include "menus/TableCatalogue.h"
#include "menus/components/GUITableGoalsButtonComponent.h"
#include "menus/components/GUITableInfoComponents.h"
#include "platform/SaveFiles.h"
#include "table/HighScores.h"
#include "table/TableGlobals.h"

#include <cstring>

namespace table_info_components_test {

using namespace component_test;
using menu_test::Label;

// Builds screens from XML text, sets the process-wide current table id, score records and goal
// bits, then reads back what the components wrote into their controls. In the table-facts tests
// LoadResources does the first fill, and after that a changed gCurrentTableId shows only once
// Update or Activate has run. The goals tests use their own fixture, with star pictures packed for
// them and goal bits written straight into the save block. Score records and goal bits outlive a
// screen, so the tests that set them put them back to zero at their end.
class TableInfoTest : public ComponentTest {
protected:
    // Puts seven components on one screen. Title and Other are the same class and differ in
    // mTextArray: "TableNames" is a known array, "Nothing" is not, so Other shows what happens to
    // a label that has no source.
    std::unique_ptr<GUIComponentScreen> InfoScreen() {
        const std::string graphic = "<GUIGraphic><mName>Picture</mName><mRSID offset=\"0\">" +
                                    std::to_string(kTestLogoPackage) +
                                    "</mRSID><mX>0</mX><mY>0</mY></GUIGraphic>";
        return Build(
            ScreenAt("Info", 0, 0, 1920, 1080,
                     Component("GUIDisplayTableTextComponent", "Title", {{"mTextArray", "TableNames"}},
                               Label("TitleLabel")) +
                         Component("GUIDisplayTableTextComponent", "Other", {{"mTextArray", "Nothing"}},
                                   Label("OtherLabel", "kept")) +
                         Component("GUIDisplayTableManufacturerComponent", "Maker", {}, Label("MakerLabel")) +
                         Component("GUIDisplayTableYearComponent", "Year", {}, Label("YearLabel")) +
                         Component("GUITableHOFScoreComponent", "HOF", {}, Label("HOFLabel")) +
                         Component("GUITableTopScoreComponent", "Top", {}, Label("TopLabel")) +
                         Component("GUITableNumSelectionComponent", "Pic", {}, graphic)));
    }
    // Gives null when the component or its control is missing, which EXPECT_STREQ reports as a
    // mismatch. The cast is unchecked, so pass only names of table information components.
    static const char* Text(GUIComponentScreen* s, const char* component) {
        auto* c = static_cast<GUITableInfoComponent*>(s->FindComponent(component));
        return c && c->mControl ? c->mControl->GetText() : nullptr;
    }
};

TEST_F(TableInfoTest, TheSixComponentsShowTheCurrentTable) {
    OpenPictures();
    HighScores_Records()[80].entries[0].score = 1234567;
    gCurrentTableId = 80;
    auto s = InfoScreen();
    ASSERT_NE(s, nullptr);
    // Seven components for six classes, because the table text class is there twice, as Title and
    // as Other.
    ASSERT_EQ(s->mComponents.size(), 7u);
    s->LoadResources();
    EXPECT_STREQ(Text(s.get(), "Title"), GetTableTitle(80));
    EXPECT_STREQ(Text(s.get(), "Other"), "kept") << "an unknown text array leaves the label's own text";
    EXPECT_STREQ(Text(s.get(), "Maker"), "Halvard");
    EXPECT_STREQ(Text(s.get(), "Year"), "1993");
    EXPECT_EQ(std::string(Text(s.get(), "HOF")), std::to_string(HighScores_GetHallOfFameValue(80)));
    EXPECT_STREQ(Text(s.get(), "Top"), "1,234,567");
    auto* pic = static_cast<GUITableInfoComponent*>(s->FindComponent("Pic"));
    EXPECT_EQ(pic->mControl->GetRSID(), kTestLogoBase + GetTablePictureIndex(80));
    // The display labels are the screen's children; the other three controls stay the components'.
    EXPECT_EQ(s->GetChildCount(), 4);
    // The four children counted above are the labels of Title, Other, Maker and Year. The
    // picture's control therefore has no parent, although its component keeps it up to date.
    EXPECT_EQ(pic->mControl->mParent, nullptr);

    // A change of table shows in the next update; an update without one touches nothing.
    gCurrentTableId = 11;
    s->Update();
    EXPECT_STREQ(Text(s.get(), "Title"), GetTableTitle(11));
    EXPECT_STREQ(Text(s.get(), "Maker"), "Williams");
    EXPECT_STREQ(Text(s.get(), "Top"), "0");
    EXPECT_EQ(pic->mControl->GetRSID(), kTestLogoBase + GetTablePictureIndex(11));
    auto* year = static_cast<GUITableInfoComponent*>(s->FindComponent("Year"));
    // A marker no table would give: if an update without a change of table refilled the label, the
    // marker would be overwritten and the next check would fail.
    year->mControl->SetText("touched");
    s->Update();
    EXPECT_STREQ(Text(s.get(), "Year"), "touched");
    s->Activate();
    EXPECT_STREQ(Text(s.get(), "Year"), "1996") << "activation refills even without a change";
    // Ids outside the machines show 0.
    gCurrentTableId = 200;
    s->Update();
    EXPECT_STREQ(Text(s.get(), "HOF"), "0");
    EXPECT_STREQ(Text(s.get(), "Top"), "0");
    HighScores_Records()[80].entries[0].score = 0;
}

// Id 0 stands for no table chosen yet: the controls are hidden rather than filled. Going from 0 to
// 80 counts as a change of table, so one Update both fills the title and makes it visible again.
TEST_F(TableInfoTest, BeforeTheGridHasATableTheFactsShowNothing) {
    OpenPictures();
    gCurrentTableId = 0; // a grid opened for the first time, before its first sort chose a table
    auto s = InfoScreen();
    ASSERT_NE(s, nullptr);
    s->LoadResources();
    for (const char* name : {"Title", "Maker", "Year", "HOF", "Top", "Pic"}) {
        auto* c = static_cast<GUITableInfoComponent*>(s->FindComponent(name));
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->mControl->mVisible) << name << " shows the facts of table 0";
    }
    gCurrentTableId = 80;
    s->Update();
    EXPECT_TRUE(static_cast<GUITableInfoComponent*>(s->FindComponent("Title"))->mControl->mVisible);
    EXPECT_STREQ(Text(s.get(), "Title"), GetTableTitle(80));
}

// The cases sit on the edges of the grouping: 999 and 1000 lie on either side of the first comma,
// and 123456 has a full leading group, which must not get a comma in front.
TEST_F(TableInfoTest, ScoresGetACommaBetweenGroupsOfThreeDigits) {
    const struct {
        uint64_t score;
        const char* text;
    } kCases[] = {{0, "0"},
                  {999, "999"},
                  {1000, "1,000"},
                  {123456, "123,456"},
                  {1234567, "1,234,567"},
                  {UINT64_MAX, "18,446,744,073,709,551,615"}};
    for (const auto& c : kCases) {
        char text[32];
        TableInfo_FormatScore(c.score, text, int(sizeof text));
        EXPECT_STREQ(text, c.text);
    }
    // The largest score has 20 digits and 6 commas, 26 characters, so a buffer needs 27 bytes with
    // the terminator; the 32 used above are enough.
    EXPECT_EQ(std::strlen("18,446,744,073,709,551,615"), 26u);
}

// Four ways to break the rule: no control at all, two labels where one is wanted, a label where
// the picture component wants a graphic, and a button where the score component wants a label.
TEST_F(TableInfoTest, AnElementWithoutExactlyOneControlOfItsClassMakesNoComponent) {
    EXPECT_TRUE(
        MakesNoComponent(Component("GUIDisplayTableYearComponent", "None") +
                         Component("GUIDisplayTableYearComponent", "Two", {}, Label("A") + Label("B")) +
                         Component("GUITableNumSelectionComponent", "Label", {}, Label("C")) +
                         Component("GUITableTopScoreComponent", "Button", {}, ButtonAt("D", 0, 0, 10, 10))));
}

// ---- Goals button ----

class GoalsButtonTest : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        std::string manifest = "first 8430\npackage\n";
        // The 20-pixel width matters: the star positions expected further down are worked out from
        // it.
        mDir.Write("star.bmp", BitmapBytes(20, 20));
        // All 22 items of package 8430 hold the same bitmap, so the tests tell the star states
        // apart by resource id and not by pixels.
        for (int i = 0; i < 22; ++i) manifest += " entry 141 0 star.bmp\n";
        Open("stars.rez", manifest + "end\n");
    }
    // Writes the low 16 goal bits of a table's four-byte slot, low byte first, and leaves the
    // upper two bytes alone. For example 0x0047 stores 0x47 and then 0x00.
    static void SetGoals(int table, uint16_t mask) {
        uint8_t* p = SaveBlock_Data() + kSaveGoals + 4 * table;
        p[0] = uint8_t(mask);
        p[1] = uint8_t(mask >> 8);
    }
};

// In these cases star i (from 0) is reached once more than i goals are done, and second level once
// more than i + 5 are. With 6 done, star 0 passes 5 and turns second level, while stars 1 to 4
// stay reached.
TEST_F(GoalsButtonTest, StarsFillWithTheFirstFiveGoalsAndTurnSecondLevelWithTheNextFive) {
    const struct {
        int done;
        std::vector<RSID> stars;
    } kCases[] = {
        {0, {kGoalStarEmpty, kGoalStarEmpty, kGoalStarEmpty, kGoalStarEmpty, kGoalStarEmpty}},
        {1, {kGoalStarReached, kGoalStarEmpty, kGoalStarEmpty, kGoalStarEmpty, kGoalStarEmpty}},
        {5, {kGoalStarReached, kGoalStarReached, kGoalStarReached, kGoalStarReached, kGoalStarReached}},
        {6, {kGoalStarSecondLevel, kGoalStarReached, kGoalStarReached, kGoalStarReached, kGoalStarReached}},
        {10,
         {kGoalStarSecondLevel, kGoalStarSecondLevel, kGoalStarSecondLevel, kGoalStarSecondLevel,
          kGoalStarSecondLevel}},
    };
    for (const auto& c : kCases) {
        std::vector<RSID> stars;
        for (int i = 0; i < 5; ++i) stars.push_back(GUITableGoalsButtonComponent::StarPicture(i, c.done));
        EXPECT_EQ(stars, c.stars) << c.done;
    }
}

TEST_F(GoalsButtonTest, TheStarsSitAlongTheButtonAndFollowTheCurrentTable) {
    SetGoals(11, 0x0047); // goals 0, 1, 2 and 6: four done
    gCurrentTableId = 11;
    const std::string star =
        "<GUIGraphic><mName>StarGraphic</mName><mRSID offset=\"7\">8430</mRSID><mX>0</mX>"
        "<mY>0</mY></GUIGraphic>";
    auto s = Build(ScreenAt("S", 0, 0, 1920, 1080,
                            Component("GUITableGoalsButtonComponent", "Goals", {{"mStarSpacing", "4"}},
                                      ButtonAt("GoalsButton", 100, 200, 200, 80) + star)));
    ASSERT_EQ(s->mComponents.size(), 1u);
    s->LoadResources();
    // The button is child 0 and the five stars are children 1 to 5, all made from the single
    // StarGraphic element.
    ASSERT_EQ(s->GetChildCount(), 6);
    std::vector<float> xs;
    for (int i = 1; i < 6; ++i) {
        xs.push_back(s->GetChild(i)->mLeft);
        EXPECT_FLOAT_EQ(s->GetChild(i)->mBottom, 280.0f) << "along the button's bottom edge";
    }
    // The first star lies one spacing in from the button's left edge, 100 + 4 = 104, and each next
    // one a star's width and a spacing further, 20 + 4 = 24. The bottom edge checked above is the
    // button's top plus its height, 200 + 80 = 280.
    EXPECT_EQ(xs, (std::vector<float>{104, 128, 152, 176, 200}));
    // The current table's goals from the start, and as they change.
    EXPECT_EQ(s->GetChild(1)->GetRSID(), kGoalStarReached);
    // Four goals are done though goal 6 is among them: the stars go by how many are done, not by
    // which. Child 4 is the fourth star and the last one filled.
    EXPECT_EQ(s->GetChild(4)->GetRSID(), kGoalStarReached);
    EXPECT_EQ(s->GetChild(5)->GetRSID(), kGoalStarEmpty);
    SetGoals(11, 0x007f); // seven done
    s->Update();
    // Seven done is two past the first five, so the first two stars turn second level; child 2 is
    // the second of them.
    EXPECT_EQ(s->GetChild(2)->GetRSID(), kGoalStarSecondLevel);
    EXPECT_EQ(s->GetChild(5)->GetRSID(), kGoalStarReached);
    // Deactivating the component deactivates only the button.
    s->mComponents[0]->SetActive(0);
    EXPECT_EQ(s->GetChild(0)->mActive, 0);
    EXPECT_EQ(s->GetChild(1)->mActive, 1);
    // The save block is shared by the whole process, so table 11's goals are cleared for whatever
    // runs next.
    SetGoals(11, 0);
}

} // namespace table_info_components_test
