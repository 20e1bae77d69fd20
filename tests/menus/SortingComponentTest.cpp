// The sorting component over the grid of every listed table: the first sort (the save folder's
// file, else by rating), the orders and categories of the title, year, maker and pack sorts, the
// direction buttons, and the highlight that follows into the categories.

#include "ComponentTestSupport.h"

#include "menus/MenuSave.h"
#include "menus/TableCatalogue.h"
#include "menus/components/GUIGridComponent.h"
#include "menus/components/GUISortingComponent.h"
#include "menus/TableClassFactory.h"
#include "menus/components/GUIMyRatingButtonComponent.h"
#include "menus/components/GUISelectionComponent.h"
#include "menus/components/GUITableGoalsButtonComponent.h"
#include "platform/SaveFiles.h"
#include "table/TableGlobals.h"

#include <cstring>
#include <functional>
#include <tuple>

namespace sorting_component_test {

using namespace component_test;

constexpr const char* kButtonNames[] = {"SortAZ_Button",   "SortManufacturer_Button", "SortMyTables_Button",
                                        "SortYear_Button", "SortTablePacks_Button",   "SortTableGoals_Button",
                                        "SortUp_Button",   "SortDown_Button"};
constexpr const char* kNameKeys[] = {"mAlphabeticalSortButtonName", "mManufacturerSortButtonName",
                                     "mMyRatingSortButtonName",     "mReleaseYearSortButtonName",
                                     "mTablePacksSortButtonName",   "mTableGoalsSortButtonName",
                                     "sortAscendingButtonName",     "sortDescendingButtonName"};

class SortingTest : public ComponentTest {
protected:
    // The tile the keys' highlight stands on.
    static GUIControlBase* HighlightedTile() {
        auto* selection =
            gFocusedComponentScreen
                ? dynamic_cast<GUISelectionComponent*>(gFocusedComponentScreen->mSelectionComponent)
                : nullptr;
        return selection ? selection->mCurrent : nullptr;
    }
    void SetUp() override {
        ComponentTest::SetUp();
        UseTempSaveFolder();
    }

    // The sort buttons on a screen of their own, then the grid of all listed tables.
    void Start() {
        std::string buttons;
        for (int i = 0; i < 8; ++i) buttons += ButtonAt(kButtonNames[i], 1700, 100 + 60.0f * i, 150, 50);
        Push(ScreenAt("SortButtons", 1680, 0, 240, 1080, buttons));
        std::vector<std::pair<std::string, std::string>> keys;
        for (int i = 0; i < 8; ++i) keys.emplace_back(kNameKeys[i], kButtonNames[i]);
        mGrid =
            Push(ScreenAt("Grid", 0, 0, 1660, 1080,
                          "<GUILoadTableButtons><mRSID>0</mRSID>" + ButtonAt("T", 0, 0, 200, 100) +
                              "</GUILoadTableButtons>" +
                              Component("GUIGridComponent", "G", {{"mSpacingW", "10"}, {"mSpacingH", "10"}}) +
                              Component("GUISelectionComponent", "TableSelect_SelectionIcon") +
                              Component("GUISortingComponent", "Sort", keys)));
        mSort = static_cast<GUISortingComponent*>(mGrid->FindComponent("Sort"));
        mGrid->Activate();
    }
    // A frame of the grid, then of the facts' screen when a test shows one.
    void Frame(SGUIEvent e = SGUIEvent{}) {
        mGrid->HandleInput(&e);
        mGrid->Update();
        if (mFacts) mFacts->Update();
    }
    void Click(const char* name) {
        auto* b = ButtonOf(GUIManager::Instance()->FindControlByName(name));
        ASSERT_NE(b, nullptr) << name;
        b->PressNow();
        b->ReleaseNow();
    }
    // The table ids of each category, in order.
    std::vector<std::vector<int>> Categories() const {
        std::vector<std::vector<int>> out;
        for (GUIControlBase* c : mGrid->mChildren) {
            if (c->mIntData == kGridHeadingTag) continue;
            std::vector<int> ids;
            for (GUIControlBase* b : static_cast<GUIComponentScreen*>(c)->mChildren)
                ids.push_back(b->mIntData);
            out.push_back(ids);
        }
        return out;
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (GUIControlBase* c : mGrid->mChildren)
            if (c->mIntData == kGridHeadingTag)
                for (GUIControlBase* l : static_cast<GUIComponentScreen*>(c)->mChildren)
                    if (l->mType == kGUITextLabel) out.emplace_back(l->GetText());
        return out;
    }
    // Every category in order of the key (before is strict), ties in title order; answers the
    // number of tables seen.
    size_t CheckOrder(const std::function<int(int)>& key, bool descending) const {
        size_t seen = 0;
        for (const auto& ids : Categories()) {
            seen += ids.size();
            for (size_t i = 1; i < ids.size(); ++i) {
                const int a = key(ids[i - 1]), b = key(ids[i]);
                if (a == b) {
                    EXPECT_LE(std::strcmp(GetTableEnglishTitle(ids[i - 1]), GetTableEnglishTitle(ids[i])), 0)
                        << ids[i - 1] << " " << ids[i];
                } else
                    EXPECT_TRUE(descending ? a > b : a < b) << ids[i - 1] << " " << ids[i];
            }
        }
        return seen;
    }
    static size_t ListedCount() {
        size_t n = 0;
        for (int id = 1; id <= 114; ++id) n += IsTableListed(id);
        return n;
    }

    GUIComponentScreen* mGrid = nullptr;
    GUISortingComponent* mSort = nullptr;
    GUIComponentScreen* mFacts = nullptr; // updated after the grid in each frame
};

TEST_F(SortingTest, WithoutASortFileTheRatedTablesComeFirstInTitleOrder) {
    for (int id : {80, 5, 33}) Save_SetRating(id, 1);
    Start();
    Frame();
    EXPECT_EQ(mSort->mApplied, kSortRating);
    const auto cats = Categories();
    ASSERT_EQ(cats.size(), 2u);
    EXPECT_EQ(cats[0], (std::vector<int>{33, 5, 80})) << "Brackenfold, Millbrecken, Salvington";
    EXPECT_EQ(cats[1].size(), ListedCount() - 3);
    EXPECT_EQ(Labels()[0], "Favorites");
    EXPECT_EQ(gCurrentTableId, 33) << "the first table of the new order becomes the current table";
    EXPECT_EQ(mGrid->mScreenGroup, 1);
}

TEST_F(SortingTest, TheSortFileChoosesTheFirstSortAndAWordAboveElevenGivesRating) {
    const struct {
        std::string bytes;
        int sort;
    } kCases[] = {{std::string("\x06\x00\x00\x00", 4), kSortYear},
                  {std::string("\x0C\x00\x00\x00", 4), kSortRating},
                  {std::string("\x01", 1), kSortRating}};
    for (const auto& c : kCases) {
        WriteSaveFolderFile("TableSorting.dat", c.bytes);
        uint32_t word = 0;
        ASSERT_EQ(Save_LoadTableSorting(&word), 1);
        GUISortingComponent sort;
        sort.Init(nullptr);
        EXPECT_EQ(sort.mRequested, c.sort) << word;
    }
}

TEST_F(SortingTest, TitleYearMakerAndPackOrders) {
    Start();
    Frame();
    const size_t all = ListedCount();
    const auto title = [](int) { return 0; };
    const auto year = [](int id) { return GetTableReleaseYear(id); };
    const auto maker = [](int id) { return Sorting_ManufacturerCode(id); };
    const auto pack = [](int id) { return GetTablePackSortKey(id); };
    const struct {
        const char* button;
        int sort;
        std::function<int(int)> key;
        size_t categories;
        std::vector<std::string> firstLabels;
    } kCases[] = {
        {"SortAZ_Button", kSortTitle, title, 3, {"A - F", "G - Q", "R - Z"}},
        {"SortYear_Button", kSortYear, year, 5, {"60's Era", "70's Era"}},
        {"SortManufacturer_Button", kSortManufacturer, maker, 5, {"Williams", "Bally", "Halvard"}},
        {"SortTablePacks_Button", kSortPack, pack, 10, {"Gottlieb Pack 1", "Gottlieb Pack 2"}},
    };
    for (const auto& c : kCases) {
        Click(c.button);
        Frame();
        EXPECT_EQ(mSort->mApplied, c.sort) << c.button;
        EXPECT_EQ(Categories().size(), c.categories) << c.button;
        EXPECT_EQ(CheckOrder(c.key, false), all) << c.button << ": every table once";
        const auto labels = Labels();
        for (size_t i = 0; i < c.firstLabels.size(); ++i) EXPECT_EQ(labels[i], c.firstLabels[i]) << c.button;
        // The current table is the first of the sorted list (not always of the first category).
        for (const auto& ids : Categories())
            for (int id : ids) {
                const int a = c.key(gCurrentTableId), b = c.key(id);
                EXPECT_TRUE(a < b || (a == b && std::strcmp(GetTableEnglishTitle(gCurrentTableId),
                                                            GetTableEnglishTitle(id)) <= 0))
                    << c.button << " " << gCurrentTableId << " " << id;
            }
    }
    // Descending keeps the categories in their order and reverses the tables inside them.
    Click("SortDown_Button");
    Frame();
    EXPECT_EQ(mSort->mApplied, kSortPack + 1);
    EXPECT_EQ(CheckOrder(pack, true), all);
}

TEST_F(SortingTest, CategoriesOfTitlesAndYears) {
    Start();
    Frame();
    Click("SortYear_Button");
    Frame();
    const auto cats = Categories();
    // The tables without a year (the limited editions) open the 60's category.
    EXPECT_EQ(GetTableReleaseYear(cats[0].front()), 0);
    for (int id : cats[0]) EXPECT_LT(GetTableReleaseYear(id), 1970) << id;
    for (int id : cats[4]) EXPECT_GE(GetTableReleaseYear(id), 2000) << id;
    Click("SortAZ_Button");
    Frame();
    const auto titles = Categories();
    for (int id : titles[1]) {
        const char first = GetTableEnglishTitle(id)[0];
        EXPECT_TRUE(first >= 'G' && first < 'R') << id;
    }
}

TEST_F(SortingTest, DirectionButtonsActOnTheAppliedSort) {
    Start();
    Frame();
    Click("SortYear_Button");
    Frame();
    Click("SortDown_Button");
    Click("SortDown_Button"); // acts on the applied type, which is still ascending
    EXPECT_EQ(mSort->mRequested, kSortYear + 1);
    Frame();
    Click("SortDown_Button");
    EXPECT_EQ(mSort->mRequested, kSortYear + 1) << "already descending";
    Click("SortTablePacks_Button");
    EXPECT_EQ(mSort->mRequested, kSortPack) << "a key button asks for its ascending direction";
    Click("SortUp_Button");
    EXPECT_EQ(mSort->mRequested, kSortYear)
        << "before the update the up button acts on the applied descending";
    Frame();
    Click("SortUp_Button");
    EXPECT_EQ(mSort->mRequested, kSortYear);
}

TEST_F(SortingTest, ManufacturerAscendingClosesUpItsCategoriesAndDropsEmptyOnes) {
    Start();
    Frame();
    // Without table 90 the "Lumenor Studios" category is empty.
    Click("SortAZ_Button");
    Frame();
    for (GUIControlBase* c : mGrid->mChildren)
        if (c->mType == kGUIComponentScreen)
            for (GUIControlBase* b : static_cast<GUIComponentScreen*>(c)->mChildren)
                if (b->mIntData == 90) {
                    static_cast<GUIComponentScreen*>(c)->RemoveChild(b);
                    break;
                }
    Click("SortManufacturer_Button");
    Frame();
    ASSERT_EQ(mGrid->GetChildCount(), 5) << "four categories and the headings";
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Williams", "Bally", "Halvard", "Gottlieb"}));
    // Each category starts 150 below the end of the one before; labels 60 above their category.
    auto sub = [&](int i) { return mGrid->GetChild(i); };
    EXPECT_FLOAT_EQ(sub(1)->mTop, sub(0)->mBottom + 150.0f);
    EXPECT_FLOAT_EQ(sub(3)->mTop, sub(2)->mBottom + 150.0f);
    auto* heading = static_cast<GUIComponentScreen*>(sub(4));
    EXPECT_FLOAT_EQ(heading->GetChild(2)->mTop, sub(1)->mTop - 60.0f);
    EXPECT_FLOAT_EQ(heading->GetChild(3)->mTop, sub(1)->mTop);
}

TEST_F(SortingTest, TheHighlightFollowsIntoTheCategoriesAndAcrossThem) {
    Start();
    Frame();
    Click("SortYear_Button");
    Frame();
    auto* first = static_cast<GUIComponentScreen*>(mGrid->GetChild(0));
    auto* second = static_cast<GUIComponentScreen*>(mGrid->GetChild(1));
    auto* sel0 = static_cast<GUISelectionComponent*>(first->mSelectionComponent);
    auto* sel1 = static_cast<GUISelectionComponent*>(second->mSelectionComponent);
    ASSERT_NE(sel0, nullptr);
    EXPECT_EQ(gFocusedComponentScreen, first);
    Frame();
    EXPECT_EQ(sel0->mCurrent, first->GetChild(0));
    EXPECT_EQ(sel0->mCurrent->mIntData, gCurrentTableId);
    // Down out of the first category's last row moves the focus to the next category.
    for (int i = 0; i < 4 && gFocusedComponentScreen == first; ++i) {
        Frame(Pressed(kListDownBit));
        Frame();
    }
    EXPECT_EQ(gFocusedComponentScreen, second);
    EXPECT_EQ(sel1->mActive, 1);
    EXPECT_EQ(sel0->mActive, 0);
    ASSERT_NE(sel1->mCurrent, nullptr);
    EXPECT_EQ(sel1->mCurrent->mParent, second);
}

TEST_F(SortingTest, TilesSortedAnewKeepTheHighlightOnTheTableTheKeysTookItTo) {
    // (The grid sorts its tiles anew as their tables' checks come in.)
    Start();
    Frame();
    Click("SortYear_Button");
    Frame();
    Frame();
    for (int i = 0; i < 2; ++i) {
        Frame(Pressed(kListRightBit));
        Frame();
    }
    const int highlighted = gHighlightedTableId;
    ASSERT_GT(highlighted, 0);
    ASSERT_NE(highlighted, gCurrentTableId);
    Click("SortYear_Button");
    Frame();
    Frame();
    auto* focused = gFocusedComponentScreen;
    ASSERT_NE(focused, nullptr);
    auto* selection = static_cast<GUISelectionComponent*>(focused->mSelectionComponent);
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(selection->mCurrent, nullptr);
    EXPECT_EQ(selection->mCurrent->mIntData, highlighted) << "the highlight went back to the current table";
    EXPECT_EQ(gHighlightedTableId, highlighted) << "the facts name another table than the highlight";
}

// The facts panel names the table of the tile the highlight stands on: as the grid opens, after the
// keys moved the highlight, after a choice, and after the tiles sorted anew under it (a sort the
// player chose, or the grid's own order again as it comes back while the tables' checks go on).
TEST_F(SortingTest, TheFactsNameTheTableOfTheHighlightedTileThroughEveryResort) {
    enum Resort { kNone, kChosenSort, kOrderAgain };
    const struct {
        const char* name;
        int rights;  // arrow presses before the sort
        bool choose; // Enter on the tile then
        Resort resort;
    } kCases[] = {
        {"as the grid opens", 0, false, kNone},
        {"after the keys moved it", 2, false, kNone},
        {"the keys moved it, a sort chosen", 2, false, kChosenSort},
        {"the keys moved it, the order again", 2, false, kOrderAgain},
        {"the keys moved it further, the order again", 7, false, kOrderAgain},
        {"on the chosen tile, the order again", 0, false, kOrderAgain},
        {"a tile chosen by Enter, the order again", 3, true, kOrderAgain},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        gCurrentTableId = 0;
        gHighlightedTableId = 0;
        auto facts =
            Build(ScreenAt("Facts", 1680, 800, 240, 200,
                           Component("GUIDisplayTableTextComponent", "Title", {{"mTextArray", "TableNames"}},
                                     menu_test::Label("TitleLabel"))));
        ASSERT_NE(facts, nullptr);
        facts->LoadResources();
        mFacts = facts.get();
        Start();
        Frame();
        Frame();
        for (int i = 0; i < c.rights; ++i) {
            Frame(Pressed(kListRightBit));
            Frame();
        }
        if (c.choose) {
            Frame(Pressed(kListSelectBit));
            Frame();
        }
        if (c.resort == kChosenSort) Click("SortYear_Button");
        if (c.resort == kOrderAgain) mSort->Activate(mGrid);
        Frame();
        Frame();
        GUIControlBase* tile = HighlightedTile();
        ASSERT_NE(tile, nullptr);
        EXPECT_STREQ(facts->FindControlByName("TitleLabel")->GetText(), GetTableTitle(tile->mIntData))
            << "the highlight stands on table " << tile->mIntData;
        mFacts = nullptr;
        GUIManager::Shutdown();
        gFocusedComponentScreen = nullptr;
    }
}

// Back from a tile's dialog (by its Back or by Backspace the grid's screen is made current again,
// its tiles in the same order) the table the player left stays the current one and highlighted;
// only a sort the player chooses then moves both to the first table of the new order.
TEST_F(SortingTest, BackFromATilesDialogTheTableLeftStaysCurrentAndHighlighted) {
    Start();
    Frame();
    Frame();
    const int opening = gCurrentTableId;
    for (int i = 0; i < 3; ++i) {
        Frame(Pressed(kListRightBit));
        Frame();
    }
    Frame(Pressed(kListSelectBit)); // Enter on the tile: its dialog opens over the grid
    Frame();
    const int chosen = gCurrentTableId;
    ASSERT_GT(chosen, 0);
    ASSERT_NE(chosen, opening);
    for (int back = 0; back < 2; ++back) {
        mGrid->Activate();
        Frame();
        Frame();
        EXPECT_EQ(gCurrentTableId, chosen) << "back " << back + 1;
        ASSERT_NE(HighlightedTile(), nullptr);
        EXPECT_EQ(HighlightedTile()->mIntData, chosen) << "back " << back + 1;
    }
    Click("SortAZ_Button");
    Frame();
    Frame();
    const auto categories = Categories();
    ASSERT_FALSE(categories.empty());
    ASSERT_FALSE(categories.front().empty());
    EXPECT_EQ(gCurrentTableId, categories.front().front()) << "a chosen sort starts at its first table";
}

// The facts' stars (the goals done, the player's rating) are those of the table the facts name,
// the one of the tile the keys' highlight stands on, as they stand now: not those of the table
// chosen before.
TEST_F(SortingTest, TheFactsStarsAreThoseOfTheHighlightedTilesTable) {
    auto setGoals = [](int table, uint16_t mask) {
        uint8_t* p = SaveBlock_Data() + kSaveGoals + 4 * table;
        p[0] = uint8_t(mask);
        p[1] = uint8_t(mask >> 8);
    };
    std::string manifest = "first 8430\npackage\n"; // the star pictures
    mDir.Write("star.bmp", BitmapBytes(32, 32));
    for (int i = 0; i < 22; ++i) manifest += " entry 141 0 star.bmp\n";
    Open("stars.rez", manifest + "end\n");
    auto facts = Build(ScreenAt(
        "Facts", 1680, 800, 240, 200,
        Component("GUITableGoalsButtonComponent", "Goals", {{"mStarSpacing", "4"}},
                  ButtonAt("GoalsButton", 1700, 900, 200, 80) +
                      "<GUIGraphic><mName>StarGraphic</mName><mRSID offset=\"7\">8430</mRSID></GUIGraphic>") +
            Component("GUIMyRatingButtonComponent", "Rating", {{"mStarSpacing", "30"}},
                      ButtonAt("StarButton", 0, 850, 40, 40))));
    ASSERT_NE(facts, nullptr);
    auto* goals = dynamic_cast<GUITableGoalsButtonComponent*>(facts->FindComponent("Goals"));
    auto* rating = dynamic_cast<GUIMyRatingButtonComponent*>(facts->FindComponent("Rating"));
    ASSERT_TRUE(goals && rating && rating->mStar);
    facts->LoadResources();
    // Reached goals (first star, last star), the rating star.
    auto stars = [&] {
        return std::tuple{goals->mStars[0]->GetRSID(), goals->mStars[4]->GetRSID(), rating->mStar->GetRSID()};
    };
    const auto none = std::tuple{kGoalStarEmpty, kGoalStarEmpty, kRatingStarEmpty};
    mFacts = facts.get();
    Start();
    Frame();
    Frame();
    const int chosen = gCurrentTableId;
    ASSERT_GT(chosen, 0);
    setGoals(chosen, 0x0003); // two goals done
    Save_SetRating(chosen, 1);
    Frame();
    EXPECT_EQ(stars(), std::tuple(kGoalStarReached, kGoalStarEmpty, kRatingStarFull)) << "table " << chosen;
    Frame(Pressed(kListRightBit));
    Frame();
    ASSERT_NE(HighlightedTile(), nullptr);
    const int highlighted = HighlightedTile()->mIntData;
    ASSERT_NE(highlighted, chosen);
    EXPECT_EQ(gCurrentTableId, chosen);
    EXPECT_EQ(stars(), none) << "table " << highlighted << ", never played nor rated";
    setGoals(highlighted, 0x001f); // its goals change while it is shown
    Frame();
    EXPECT_EQ(stars(), std::tuple(kGoalStarReached, kGoalStarReached, kRatingStarEmpty));
    setGoals(chosen, 0);
    setGoals(highlighted, 0);
    Save_SetRating(chosen, 0);
    mFacts = nullptr;
}

TEST_F(SortingTest, TheHighlightOpensOnTheFirstTableThatCanBePlayedAndTheFirstArrowMovesFromIt) {
    // Stourvale, the one table this data can play, comes first among the other tables. The grid
    // took its first table by title before its sort named Stourvale: the highlight goes there too.
    TableFactory_RegisterClass("CPBTableStourvale", [](int id) -> CPBTable* { return new CPBTable(id); });
    OpenGameArchives();
    ASSERT_TRUE(PackBareTablePackage(mDir, 11));
    Start();
    Frame();
    Frame();
    ASSERT_EQ(gCurrentTableId, 11);
    GUIComponentScreen* others = nullptr;
    for (GUIControlBase* c : mGrid->mChildren)
        if (c->mIntData != kGridHeadingTag && !static_cast<GUIComponentScreen*>(c)->mChildren.empty())
            others = static_cast<GUIComponentScreen*>(c);
    ASSERT_NE(others, nullptr);
    ASSERT_EQ(others->GetChild(0)->mIntData, 11);
    auto* selection = static_cast<GUISelectionComponent*>(others->mSelectionComponent);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->mSelected, others->GetChild(0));
    EXPECT_EQ(selection->mCurrent, others->GetChild(0));
    Frame(Pressed(kListRightBit));
    Frame();
    EXPECT_EQ(selection->mCurrent, others->GetChild(1));
}

} // namespace sorting_component_test
