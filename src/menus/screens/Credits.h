#pragma once

#include <cstdint>
#include <vector>

// The credits rolls (menus 14 and 101 to 105): a credits text of the GUI archive parsed into
// entries and drawn as centred lines that scroll up the screen, fading in near the bottom and out
// near the top. When everything has scrolled past the menu closes itself.

enum CreditsEntryType : int32_t {
    kCreditsFree = 0,
    kCreditsCategory = 1,
    kCreditsBreak = 2,
    kCreditsTitle = 3,
    kCreditsName = 4,
    kCreditsSplit = 5,
    kCreditsList = 6,
    kCreditsImage = 7,
};

struct CreditsEntry {
    const char* text;
    const char* second; // the right text of a SPLIT
    int32_t number;     // of an IMAGE
    int32_t type;
};

constexpr int kCreditsEntries = 3000;

// Parses a credits text (its own copy is kept): 1 when it reached "END", 0 on an error or after
// 3000 entries without it; the entries read before an error stay.
int Credits_ParseText(const char* text, uint32_t size);
const CreditsEntry* Credits_Entries();
int32_t Credits_ScrollOffset();
// Menu manager step: the roll moves up one pixel; once it ended the credits stop and the menu
// goes back.
void Credits_Step();
void Credits_Stop();
