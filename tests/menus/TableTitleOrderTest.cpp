// The tables in the order of their titles.

#include "engine/Str.h"
#include "menus/MenuLayers.h"
#include "menus/TableCatalogue.h"
#include "menus/TableTitleOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace table_title_order_test {

TEST(TableTitleOrderTest, TheStateResetSortsTheTablesByTitleAfterANoTableEntry) {
    gSortedTableCount = 0;
    MenuGameLayers layers;
    layers.ResetAppStateVariables();
    ASSERT_EQ(gSortedTableCount, 115);
    EXPECT_EQ(gSortedTableIds[0], 0);
    std::vector<int32_t> ids(gSortedTableIds + 1, gSortedTableIds + 115);
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_LE(StrCompareNoCase(GetTableTitle(ids[i - 1]), GetTableTitle(ids[i])), 0)
            << ids[i - 1] << " before " << ids[i];
    // The ids without a title (one key shared by several tables) come first, then the titles.
    std::vector<int32_t> untitled(ids.begin(), ids.begin() + 3);
    std::sort(untitled.begin(), untitled.end());
    EXPECT_EQ(untitled, (std::vector<int32_t>{10, 43, 81}));
    EXPECT_STREQ(GetTableTitle(ids[3]), "Abbotsreach");
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < 114; ++i) ASSERT_EQ(ids[size_t(i)], i + 1);
}

TEST(TableTitleOrderTest, CompareAnswersTheSignOfTheKeysComparison) {
    struct Case {
        int32_t a, b;
        int result;
    };
    // 78 Abermoss, 65 Arkenfell, 14 Palsenor (its key from the key table), 10 no title.
    for (const Case c : {Case{78, 65, -1}, Case{65, 78, 1}, Case{14, 14, 0}, Case{10, 43, 0},
                         Case{10, 78, -1}, Case{14, 65, 1}})
        EXPECT_EQ(CompareTableTitles(&c.a, &c.b), c.result) << c.a << " " << c.b;
}

} // namespace table_title_order_test
