#pragma once

#include <cstdint>

// The tables in the alphabetical order of their titles in the interface language, built once
// when the application state is reset before the run loop (a later change of language keeps the
// order). Entry 0 is 0 (no table) and must be skipped where the list gives table ids; entries 1
// to 114 are the table ids 1 to 114. A few titles that begin with an article or a prefix sort
// under a shorter key of the localised key table.

constexpr int kSortedTableRoom = 118;
extern int32_t gSortedTableIds[kSortedTableRoom];
extern int32_t gSortedTableCount; // 115 once sorted

// The localised key table: per language (English, French, Italian, German, Spanish) nine texts;
// texts 0, 5, 6, 7 and 8 are the sort keys of the tables 14, 27, 58, 40 and 64.
constexpr int kSortKeyLanguages = 5, kSortKeyTexts = 9;
extern const char* const kLocalisedSortKeys[kSortKeyLanguages][kSortKeyTexts];

void SortTablesByTitle();
// The sort's comparison of two table ids by their keys: -1, 0 or 1.
int CompareTableTitles(const int32_t* a, const int32_t* b);
