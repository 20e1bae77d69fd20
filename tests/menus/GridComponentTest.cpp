// The table icon grid: rows, gaps and the rows that no longer fit, the launch buttons it lays out
// (one per listed table, with logo and badges), and the split into category sub-screens.

#include "ComponentTestSupport.h"

#include "menus/TableCatalogue.h"
#include "menus/TableCheck.h"
#include "menus/TableClassFactory.h"
#include "menus/components/GUIGridComponent.h"
#include "menus/components/GUILoadTableButtons.h"
#include "table/TableGlobals.h"

namespace grid_component_test {

using namespace component_test;
using menu_test::Label;

class GridTest : public ComponentTest {
protected:
    // A screen of n buttons 100 x 50 (values 1 to n) with a grid of spacing 10 and 10.
    std::unique_ptr<GUIComponentScreen> Buttons(int n, float width, float height) {
        std::string elements;
        for (int i = 0; i < n; ++i)
            elements += ButtonAt("B" + std::to_string(i), 0, 0, 100, 50,
                                 "<mIntData>" + std::to_string(i + 1) + "</mIntData>");
        elements += Component("GUIGridComponent", "Grid", {{"mSpacingW", "10"}, {"mSpacingH", "10"}});
        return Build(ScreenAt("Screen", 0, 0, width, height, elements));
    }
    static std::vector<float> Xs(GUIComponentScreen* s) {
        std::vector<float> out;
        for (GUIControlBase* c : s->mChildren) out.push_back(c->mLeft);
        return out;
    }
};

TEST_F(GridTest, RowsWrapWhereTheNextButtonWouldCrossTheRightEdge) {
    const struct {
        float width;
        std::vector<float> xs;
    } kCases[] = {{330, {10, 120, 230, 10}}, {329, {10, 120, 10, 120}}};
    for (const auto& c : kCases) {
        auto s = Buttons(4, c.width, 1000);
        ASSERT_NE(s, nullptr);
        s->LoadResources();
        EXPECT_EQ(Xs(s.get()), c.xs) << c.width;
        EXPECT_FLOAT_EQ(s->mChildren.back()->mTop, 70.0f)
            << "the second row starts one button and a gap lower";
    }
}

TEST_F(GridTest, ButtonsAfterTheLastFittingRowTakeNoInput) {
    // Rows at 10 and 70 fit a screen 140 high; the third row would start at 130, below 140 - 50.
    auto s = Buttons(8, 330, 140);
    s->LoadResources();
    std::vector<int> active;
    for (GUIControlBase* c : s->mChildren) active.push_back(c->mActive);
    EXPECT_EQ(active, (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 0}));
    EXPECT_FLOAT_EQ(s->mChildren[6]->mTop, 130.0f) << "inactive buttons keep their place";
    EXPECT_EQ(s->mChildren[6]->mVisible, 1);
}

TEST_F(GridTest, ActivationKeepsTheScrolledPlaceUntilReset) {
    auto s = Buttons(4, 330, 1000);
    s->LoadResources();
    auto* grid = static_cast<GUIGridComponent*>(s->FindComponent("Grid"));
    ButtonOf(s->mChildren[0])->MoveTo(CVector2{10, -40}); // scrolled up by 50
    s->Activate();
    EXPECT_FLOAT_EQ(s->mChildren[0]->mTop, -40.0f);
    EXPECT_FLOAT_EQ(s->mChildren[3]->mTop, 20.0f);
    grid->Reset();
    s->Activate();
    EXPECT_FLOAT_EQ(s->mChildren[0]->mTop, 10.0f);
    EXPECT_FLOAT_EQ(s->mChildren[3]->mTop, 70.0f);
    EXPECT_EQ(grid->mRelayoutPending, 0);
}

// ---- Launch buttons ----

class LaunchButtonsTest : public GridTest {
protected:
    std::unique_ptr<GUIComponentScreen> Grid(const std::string& extraKeys = "") {
        return Build(
            ScreenAt("Grid", 0, 0, 1920, 1080,
                     "<GUILoadTableButtons><mRSID>" + std::to_string(kTestLogoBase) + "</mRSID>" + extraKeys +
                         ButtonAt("Template", 0, 0, 200, 100) + "</GUILoadTableButtons>" +
                         Component("GUIGridComponent", "G", {{"mSpacingW", "10"}, {"mSpacingH", "10"}})));
    }
    static GUIButtonGeneric* ButtonFor(GUIComponentScreen* s, int id) {
        for (GUIControlBase* c : s->mChildren)
            if (c->mIntData == id) return ButtonOf(c);
        return nullptr;
    }
};

TEST_F(LaunchButtonsTest, OneButtonPerListedTableInIdOrderWithItsLogoAndBadges) {
    OpenPictures();
    auto s = Grid();
    ASSERT_NE(s, nullptr);
    std::vector<int> ids;
    for (GUIControlBase* c : s->mChildren) ids.push_back(c->mIntData);
    std::vector<int> listed;
    for (int id = 1; id <= 114; ++id)
        if (IsTableListed(id)) listed.push_back(id);
    EXPECT_EQ(ids, listed);
    EXPECT_GT(listed.size(), 90u);
    for (int missing : {10, 43, 81})
        EXPECT_EQ(ButtonFor(s.get(), missing), nullptr) << missing << " is not listed";

    // Without "mScale" the template's size stays; the logo is inset by 3 on each side.
    GUIButtonGeneric* b = ButtonFor(s.get(), 1);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->GetWidth(), 200.0f);
    ASSERT_EQ(b->mNumGraphics, 1) << "no Pro mode, not table 80, not the latest release";
    GUIGraphic* logo = b->GetGraphic(0);
    EXPECT_EQ(logo->GetRSID(), kTestLogoBase + GetTablePictureIndex(1));
    EXPECT_FLOAT_EQ(logo->mLeft, b->mLeft + 3.0f);
    EXPECT_FLOAT_EQ(logo->mRight, b->mRight - 3.0f);

    const struct {
        int id;
        int graphics;
    } kBadges[] = {{11, 2}, {80, 3}, {GetTablePack(62).first, 3}};
    for (const auto& c : kBadges) {
        GUIButtonGeneric* button = ButtonFor(s.get(), c.id);
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_EQ(button->mNumGraphics, c.graphics) << c.id;
    }
    // Table 80's corner badge sits in the button's top right corner.
    GUIGraphic* corner = ButtonFor(s.get(), 80)->GetGraphic(2);
    EXPECT_FLOAT_EQ(corner->mTop, ButtonFor(s.get(), 80)->mTop);
    EXPECT_FLOAT_EQ(corner->mRight, ButtonFor(s.get(), 80)->mRight);
}

// The grid opens at once: a table whose whole load is still to run shows faded, and its tile lights
// once the table select's passes have run its check, a load a pass; a table that cannot be played
// stays faded.
TEST_F(LaunchButtonsTest, TilesLightAsTheirChecksPassAndTablesThatCannotBePlayedStayFaded) {
    OpenPictures();
    static int made;
    made = 0;
    TableFactory_RegisterClass("CPBTableStourvale", [](int id) -> CPBTable* {
        ++made;
        return new CPBTable(id);
    });
    OpenGameArchives();
    ASSERT_TRUE(PackBareTablePackage(mDir, 11));
    auto s = Grid();
    EXPECT_EQ(made, 0) << "no load while the grid is made";
    EXPECT_FLOAT_EQ(ButtonFor(s.get(), 11)->mAlpha, kUnavailableTableAlpha) << "its check is still to run";
    EXPECT_FLOAT_EQ(ButtonFor(s.get(), 12)->mAlpha, kUnavailableTableAlpha);
    EXPECT_EQ(TableCheck_Pump(), 0) << "Stourvale's one load ran, and none waits";
    EXPECT_EQ(made, 1);
    TableButtons_FollowChecks(s.get());
    EXPECT_FLOAT_EQ(ButtonFor(s.get(), 11)->mAlpha, 1.0f);
    EXPECT_FLOAT_EQ(ButtonFor(s.get(), 12)->mAlpha, kUnavailableTableAlpha);
}

// A tile shows the check's current answer: a package that goes bad while the table select is
// open fades its tile once a check (the facts, Play) finds it, and a mended one lights it again.
TEST_F(LaunchButtonsTest, ATileFollowsTheChecksCurrentAnswer) {
    OpenPictures();
    TableFactory_RegisterClass("CPBTableStourvale", [](int id) -> CPBTable* { return new CPBTable(id); });
    OpenGameArchives();
    ASSERT_TRUE(PackBareTablePackage(mDir, 11));
    auto s = Grid();
    // The table select's pass after a check (or none) answered.
    auto tileAfter = [&](int checked) {
        if (checked >= 0) {
            EXPECT_EQ(IsTableAvailable(11), checked);
        }
        TableButtons_FollowChecks(s.get());
        return ButtonFor(s.get(), 11)->mAlpha;
    };
    TableCheck_Pump();
    ASSERT_FLOAT_EQ(tileAfter(-1), 1.0f);
    std::remove(mDir.File("PC11/Resource/TStourvale.rez").c_str());
    EXPECT_FLOAT_EQ(tileAfter(-1), 1.0f) << "no check has run since";
    EXPECT_FLOAT_EQ(tileAfter(0), kUnavailableTableAlpha);
    OpenGameArchives();
    ASSERT_TRUE(PackBareTablePackage(mDir, 11));
    EXPECT_FLOAT_EQ(tileAfter(1), 1.0f);
    EXPECT_FLOAT_EQ(ButtonFor(s.get(), 12)->mAlpha, kUnavailableTableAlpha);
}

// Every table the check can offer (a class of the program and a package of its own) has its tile
// on the grid, with its title.
TEST_F(LaunchButtonsTest, EveryTableThatCanBeOfferedHasATileWithItsTitle) {
    OpenPictures();
    RegisterTableClasses();
    auto s = Grid();
    int offerable = 0;
    for (int id = kFirstMachineId; id <= kLastMachineId; ++id) {
        if (!TableFactory_FindClass(id, nullptr) || GetTablePackageNumber(id) <= 0 ||
            !GetTablePackageFile(id))
            continue;
        ++offerable;
        EXPECT_STRNE(GetTableTitle(id), "") << id;
        EXPECT_GE(GetTablePictureIndex(id), 0) << id;
        EXPECT_NE(ButtonFor(s.get(), id), nullptr) << id << " " << GetTableTitle(id);
    }
    EXPECT_GT(offerable, 100);
    TableFactory_ClearClasses();
}

TEST_F(LaunchButtonsTest, AFifthGraphicIsRefusedAndAMissingTemplateMakesNothing) {
    GUIButtonGeneric button(0, 0, 10, 10, 0, -1, "", 0, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GUILoadTableButtons::AttachGraphic(&button, new GUIGraphic()), 1);
    EXPECT_EQ(GUILoadTableButtons::AttachGraphic(&button, new GUIGraphic()), 0);
    EXPECT_EQ(button.mNumGraphics, 4);

    auto s = Build(
        ScreenAt("Grid", 0, 0, 1920, 1080,
                 "<GUILoadTableButtons><mRSID>0</mRSID>" + Label("NotAButton") + "</GUILoadTableButtons>"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetChildCount(), 0);
}

// ---- Category sub-screens ----

int32_t ByValue(void*, GUIControlBase* c) {
    return c->mIntData % 10; // buttons 1, 2, 11, 12, 21 -> categories 1, 2, 1, 2, 1; category 0 is empty
}

TEST_F(GridTest, CategoriesSplitAndDissolveAgain) {
    std::string elements;
    for (int v : {1, 2, 11, 12, 21})
        elements += ButtonAt("B" + std::to_string(v), 0, 0, 100, 50,
                             "<mIntData>" + std::to_string(v) + "</mIntData>");
    elements += Component("GUISelectionComponent", "TableSelect_SelectionIcon");
    auto s = Build(ScreenAt("Screen", 0, 100, 600, 800, elements));
    s->LoadResources();
    const GUIGridCategoriser cat{nullptr, ByValue, 3, 30};
    EXPECT_EQ(GUIGrid_BuildCategorySubScreens(GUIGridCategoriser{nullptr, nullptr, 3, 30}, s.get()), nullptr);
    EXPECT_EQ(GUIGrid_BuildCategorySubScreens(GUIGridCategoriser{nullptr, ByValue, 0, 30}, s.get()), nullptr);
    ASSERT_EQ(s->GetChildCount(), 5) << "a refused split changes nothing";

    GUIComponentScreen* heading = GUIGrid_BuildCategorySubScreens(cat, s.get());
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(s->mScreenGroup, 1);
    ASSERT_EQ(s->GetChildCount(), 4);
    auto sub = [&](int i) { return static_cast<GUIComponentScreen*>(s->GetChild(i)); };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sub(i)->mIntData, kGridCategoryTag + i);
        EXPECT_STREQ(sub(i)->mName, "IconGrid_SubScreen");
        EXPECT_EQ(sub(i)->mDoNotClip, 1);
    }
    EXPECT_EQ(heading, sub(3));
    EXPECT_EQ(heading->mIntData, kGridHeadingTag);
    // Category 0 is empty: 100 high, starting one gap below the screen's top.
    EXPECT_FLOAT_EQ(sub(0)->mTop, 130.0f);
    EXPECT_FLOAT_EQ(sub(0)->GetHeight(), 100.0f);
    // Category 1 holds 1, 11, 21 in a row laid out with gaps of 40 and 25.
    ASSERT_EQ(sub(1)->GetChildCount(), 3);
    EXPECT_FLOAT_EQ(sub(1)->mTop, 260.0f);
    EXPECT_FLOAT_EQ(sub(1)->GetChild(0)->mLeft, 40.0f);
    EXPECT_FLOAT_EQ(sub(1)->GetChild(1)->mLeft, 180.0f);
    EXPECT_FLOAT_EQ(sub(1)->GetChild(0)->mTop, 285.0f);
    EXPECT_FLOAT_EQ(sub(1)->GetHeight(), 75.0f) << "down to the bottom of its last button";
    // Each category has a label ending at its top and a divider; only the first category with
    // buttons keeps an active selection copy.
    ASSERT_EQ(heading->GetChildCount(), 6);
    EXPECT_FLOAT_EQ(heading->GetChild(2)->mBottom, sub(1)->mTop);
    EXPECT_EQ(heading->GetChild(3)->mType, kGUIGraphic);
    auto copy = [&](int i) {
        return static_cast<GUISelectionComponent*>(sub(i)->FindComponent("TableSelect_SelectionIcon_copy"));
    };
    ASSERT_NE(copy(1), nullptr);
    EXPECT_EQ(sub(1)->mSelectionComponent, copy(1));
    EXPECT_EQ(copy(0)->mActive, 0);
    EXPECT_EQ(copy(1)->mActive, 1);
    EXPECT_EQ(copy(2)->mActive, 0);

    sub(1)->GetChild(0)->SetActive(0);
    sub(2)->GetChild(1)->SetActive(0);
    GUIGrid_DissolveCategorySubScreens(cat, s.get());
    EXPECT_EQ(s->mScreenGroup, 0);
    std::vector<int> order, active;
    for (GUIControlBase* c : s->mChildren) {
        order.push_back(c->mIntData);
        active.push_back(c->mActive);
        EXPECT_EQ(c->mParent, s.get());
    }
    EXPECT_EQ(order, (std::vector<int>{1, 11, 21, 2, 12}));
    EXPECT_EQ(active, (std::vector<int>{1, 1, 1, 1, 1}));
}

} // namespace grid_component_test
