#pragma once

#include <cstdint>

// The texts built into the program for the front end and the heads-up display: 37 numbered
// arrays (0 to 36), each in up to seven language slots (0 English, 1 French, 2 Italian,
// 3 German, 4 Spanish; slots 5 and 6 hold texts only in some arrays). A GUI text names a text by
// array id and index.

constexpr int kStringArrayCount = 37;
constexpr int kLanguageSlots = 7;

// The process-wide interface language index (0 to 6), chosen at start-up from the store's game
// language; 0 (English) until then.
extern int32_t gLanguageIndex;

// The number of texts of an array; 0 for an id outside 0 to 36.
int GetStringArraySize(int arrayId);
// The text of that index in the current language slot, or null. An index outside the array is
// reported to the debugger output.
const char* GetStringArray(int arrayId, int index);

// Array 33 (operator menu help) has five variants chosen by the coin-door type of the current
// table. The table layer installs the function that answers that type (a negative value while
// no table is loaded); without one, variant 2 is used.
void SetCoinDoorTypeSource(int (*source)());
