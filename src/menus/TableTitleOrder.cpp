#include "menus/TableTitleOrder.h"

#include "engine/LocalisedStrings.h"
#include "engine/Str.h"
#include "menus/TableCatalogue.h"

#include <cstdlib>

int32_t gSortedTableIds[kSortedTableRoom] = {};
int32_t gSortedTableCount = 0;

// The keys are the titles without an article, a subtitle or a possessive; the titles of this
// catalogue have none, so the keys are the titles themselves, the same in every language.
const char* const kLocalisedSortKeys[kSortKeyLanguages][kSortKeyTexts] = {
    {"Palsenor", "", "", "", "", "Rothwyn", "Velmour", "Larkspindle", "Owlsmere"},
    {"Palsenor", "", "", "", "", "Rothwyn", "Velmour", "Larkspindle", "Owlsmere"},
    {"Palsenor", "", "", "", "", "Rothwyn", "Velmour", "Larkspindle", "Owlsmere"},
    {"Palsenor", "", "", "", "", "Rothwyn", "Velmour", "Larkspindle", "Owlsmere"},
    {"Palsenor", "", "", "", "", "Rothwyn", "Velmour", "Larkspindle", "Owlsmere"},
};

namespace table_title_order {

constexpr int kSortedTables = 114;

// The key text of a table: the key table's text for the five tables that have one, else the
// title; copied into 256 bytes, so at most 255 characters take part.
void SortKey(int32_t tableId, char (&key)[256]) {
    int text = -1;
    switch (tableId) {
    case 14:
        text = 0;
        break;
    case 27:
        text = 5;
        break;
    case 58:
        text = 6;
        break;
    case 40:
        text = 7;
        break;
    case 64:
        text = 8;
        break;
    default:
        break;
    }
    const int language = gLanguageIndex >= 0 && gLanguageIndex < kSortKeyLanguages ? gLanguageIndex : 0;
    const char* source = text >= 0 ? kLocalisedSortKeys[language][text] : GetTableTitle(tableId);
    StrPrintf(key, int(sizeof key), "%s", source ? source : "");
}

int Compare(const void* a, const void* b) {
    return CompareTableTitles(static_cast<const int32_t*>(a), static_cast<const int32_t*>(b));
}

} // namespace table_title_order

int CompareTableTitles(const int32_t* a, const int32_t* b) {
    char keyA[256], keyB[256];
    table_title_order::SortKey(*a, keyA);
    table_title_order::SortKey(*b, keyB);
    const int result = StrCompareNoCase(keyA, keyB);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

void SortTablesByTitle() {
    using table_title_order::kSortedTables;
    gSortedTableCount = kSortedTables + 1;
    for (int i = 0; i < kSortedTables; ++i) gSortedTableIds[i] = i + 1;
    std::qsort(gSortedTableIds, kSortedTables, sizeof gSortedTableIds[0], table_title_order::Compare);
    for (int i = kSortedTables; i > 0; --i) gSortedTableIds[i] = gSortedTableIds[i - 1];
    gSortedTableIds[0] = 0;
}
