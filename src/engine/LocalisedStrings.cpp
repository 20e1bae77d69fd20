/*
 * Looks up front-end texts by array id and entry index. The texts sit in sparse tables of index
 * and string, and a table of definitions gives each array its full length, which may exceed the
 * number of texts written out. The first lookup that needs them spreads the sparse tables into one
 * dense grid of pointers, and later lookups only index that grid. GetStringArray checks the id,
 * the index and the language in that order before it reads. Array 33 leaves this path: its texts
 * depend on the coin-door type, asked anew from an installed function at each lookup.
 */
#include "engine/LocalisedStrings.h"

#include "engine/Log.h"

// The texts of the localised arrays. The English row of each array is given below; the French,
// Italian, German and Spanish rows use the same texts until translations are supplied, and the
// extra slots 5 and 6 hold no texts except the table titles. Entries whose text the front end
// does not name yet are empty.

int32_t gLanguageIndex = 0;

namespace {

// One written-out entry of an array. The index is explicit so that a table may skip entries: in
// array 1, {19, "Quit"} straight after {3, "Resume"} leaves 4 to 18 without a text.
struct ArrayText {
    int index;
    const char* text;
};

// Joins an array's length to its sparse texts: count is the number of valid indices, textCount the
// number of rows in texts. Array 1 has a count of 202 and a textCount of 17. Where texts is null,
// textCount must be 0, because the fill loop reads texts for as long as textCount says.
struct ArrayDef {
    int count;
    const ArrayText* texts;
    int textCount;
    bool extraSlots; // slots 5 and 6 hold the English texts too
};

const ArrayText kTexts0[] = {
    {0, "English"}, {1, "French"}, {2, "Italian"}, {3, "German"}, {4, "Spanish"}, {5, ""},
};
// Labels such as "Post Processing: " carry a trailing space as part of the text, while "Sound:"
// has none; the lookup hands both back unchanged.
const ArrayText kTexts1[] = {
    {0, "PLAY"},
    {1, "Options"},
    {2, "Back"},
    {3, "Resume"},
    {19, "Quit"},
    {24, "On"},
    {25, "Off"},
    {52, "Sound:"},
    {63, "Post Processing: "},
    {64, "Level Of Detail: "},
    {65, "Lock To 30fps: "},
    {66, "Immediate Mode: "},
    {67, "Anti-Alias Mode: "},
    {85, "Display Mode: "},
    {86, "FullScreen"},
    {87, "Windowed"},
    {197, "Menu Music:"},
};
// Each index from 0 to 117 has a row here, matching the count of 118 in kArrays. A row added at
// 118 would be skipped by the fill loop unless that count is raised too. Callers know a text only
// by its index, so existing rows must keep theirs.
const ArrayText kTexts2[] = {
    {0, "NONE"},
    {1, "Fenwarrick"},
    {2, "Dunmarrow"},
    {3, "Ustavel"},
    {4, "Trevanick"},
    {5, "Millbrecken"},
    {6, "Wendlebury"},
    {7, "Dapplemere"},
    {8, "Grisselby"},
    {9, "Lambrecourt"},
    {10, ""},
    {11, "Stourvale"},
    {12, "Umberlyn"},
    {13, "Zephrymoor"},
    {14, "Palsenor"},
    {15, "Gilmorrow"},
    {16, "Hollistrand"},
    {17, "Mirendal"},
    {18, "Wethercote"},
    {19, "Felmarch"},
    {20, "Nethrecomb"},
    {21, "Varnhollow"},
    {22, "Zennorvale"},
    {23, "Draxholt"},
    {24, "Ferrowick"},
    {25, "Lindqvor"},
    {26, "Galdrun"},
    {27, "Rothwyn"},
    {28, "Kestrabel"},
    {29, "Sarnhollow"},
    {30, "Zalemburg"},
    {31, "Kettlewick"},
    {32, "Pemberlow"},
    {33, "Brackenfold"},
    {34, "Easthollow"},
    {35, "Quenly"},
    {36, "Morvane"},
    {37, "Mondrasse"},
    {38, "Embervick"},
    {39, "Ivorstane"},
    {40, "Larkspindle"},
    {41, "Cresswater"},
    {42, "Jesmondale"},
    {43, ""},
    {44, "Ulverwick"},
    {45, "Vantelmoor"},
    {46, "Lumbreck"},
    {47, "Yarrowind"},
    {48, "Plimvarr"},
    {49, "Jorvanel"},
    {50, "Threnby"},
    {51, "Corvallen"},
    {52, "Colvenhurst"},
    {53, "Rilmoore"},
    {54, "Kilnavar"},
    {55, "Jasperholm"},
    {56, "Thistlegate"},
    {57, "Tessmoor"},
    {58, "Velmour"},
    {59, "Ilvesmark"},
    {60, "Qualmbury"},
    {61, "Belvardine"},
    {62, "Quillmere"},
    {63, "Brenfallow"},
    {64, "Owlsmere"},
    {65, "Arkenfell"},
    {66, "Oskadale"},
    {67, "Kingsvarrow"},
    {68, "Inglevarre"},
    {69, "Pellaquin"},
    {70, "Yellowmere"},
    {71, "Lowenbrae"},
    {72, "Ysolvane"},
    {73, "Quarrendon"},
    {74, "Ashvenna"},
    {75, "Marrowdeep"},
    {76, "Tolmere"},
    {77, "Glimmerholt"},
    {78, "Abermoss"},
    {79, "Brisvane"},
    {80, "Salvington"},
    {81, ""},
    {82, "Gravenholt"},
    {83, "Elmsworth"},
    {84, "Outrell"},
    {85, "Orrisford"},
    {86, "Norrvasset"},
    {87, "Samvrey"},
    {88, "Strevenna"},
    {89, "Westeray"},
    {90, "Halvercross"},
    {91, "Orrisford LE"},
    {92, "Brisvane LE 1"},
    {93, "Brisvane LE 2"},
    {94, "Wynholm"},
    {95, "Penhallow"},
    {96, "Estrovel"},
    {97, "Drosselmay"},
    {98, "Jadevarn"},
    {99, "Cadwellin"},
    {100, "Heskarra"},
    {101, "Rossendrel"},
    {102, "Fallowmere"},
    {103, "Ormsdale"},
    {104, "Cadwellin LE"},
    {105, "Westeray LE"},
    {106, "Abbotsreach"},
    {107, "Ironvale"},
    {108, "Vorlisse"},
    {109, "Hobbrenna"},
    {110, "Heatherwick"},
    {111, "Nettlevane"},
    {112, "Grantholme"},
    {113, "Foxendale"},
    {114, "Kelvarn"},
    {115, ""},
    {116, ""},
    {117, ""},
};
const ArrayText kTexts5[] = {
    {0, "UNKNOWN"},
    {1, "HighScores"},
    {2, "PRODT%d"},
};
const ArrayText kTexts8[] = {
    {0, "{1} Continue"},
    {1, "{2} Exit"},
    {2, "{1} Yes    {2} No"},
};
const ArrayText kTexts11[] = {
    {0, "Player %d"},
};
// Two texts for a count of 6: entries 2 to 5 are valid and read as empty strings, not as null.
const ArrayText kTexts12[] = {
    {0, "YES"},
    {1, "NO"},
};
const ArrayText kTexts13[] = {
    {0, "Number of Players"},
    {1, "Credits Required: %d"},
    {2, "Number of Tables"},
};
const ArrayText kTexts15[] = {
    {0, "Music Volume"},
    {1, "Arcade Volume"},
    {2, "Table Volume"},
    {3, "Audio"},
};
const ArrayText kTexts16[] = {
    {2, "Vibration"}, {3, "Tilt"}, {5, "Custom Ball"}, {26, "Mirror Mode"}, {33, "Flipper Control"},
};
const ArrayText kTexts17[] = {
    {0, "LOCKED"},
};
const ArrayText kTexts19[] = {
    {25, "SFX"},
    {26, "Table Music"},
    {27, "Menu Music"},
};
// Entry 1 is the singular and entry 2 the plural, each with one %d. The lookup does not choose
// between them; the caller has to pick the index that suits its number.
const ArrayText kTexts21[] = {
    {0, "Standings"},
    {1, "After %d Table"},
    {2, "After %d Tables"},
    {3, "Pts"},
};
const ArrayText kTexts22[] = {
    {0, "Data"},
    {1, "Game Save"},
};
const ArrayText kTexts24[] = {
    {7, "LOCKED"},
};
const ArrayText kTexts26[] = {
    {0, "Scale UP"}, {1, "Scale Down"}, {2, "Move Left"}, {3, "Move Right"},
    {4, "Move Up"},  {5, "Move Down"},  {6, "Move"},
};
const ArrayText kTexts27[] = {
    {0, "Left Flipper"},
    {1, "Right Flipper"},
    {2, "Plunger"},
    {3, "Nudge"},
    {5, "Change Camera Number"},
    {27, "2nd Left Flipper/s"},
    {28, "2nd Right Flipper/s"},
    {29, "Nudge Left"},
    {30, "Nudge Right"},
    {31, "Nudge Up"},
    {32, "Nudge Down"},
    {33, "Pause"},
    {34, "Menu Back"},
    {35, "Menu Select"},
    {36, "Menu Left"},
    {37, "Menu Right"},
    {38, "Menu Up"},
    {39, "Menu Down"},
    {40, "Plunger Button"},
    {41, "Toggle HUD"},
    {45, "Toggle Camera Lock"},
};
// Many of these are printf formats, so a reworded text must keep its conversions in number, type
// and order: entries 55, 57 and 59 take one %i, entries 56, 58 and 60 take none. Adjacent literals
// join into one string, so the space before each break in the source has to stay.
const ArrayText kTexts30[] = {
    {1, "Target Score: %s"},
    {2, "Increase Challenge Points every %s points over target score"},
    {4, "Try Again"},
    {5, "Number of credits left: %d"},
    {6, "Challenge Points: %s"},
    {7, "Table Score: %s"},
    {13, "Beginner"},
    {14, "Duzeriz Lizard"},
    {15, "Tommy Wannabe"},
    {16, "Drop Stopper"},
    {17, "Arcade Rat"},
    {18, "Hall of Fame Crew"},
    {19, "Flipper King"},
    {20, "Duzeriz Wizard"},
    {21, "Season 1: Williams"},
    {22, "Season 1: Bally"},
    {23, "Season 1: Gottlieb & Halvard"},
    {24, "Season 1: All Tables"},
    {25, "Season 2: Williams"},
    {26, "Season 2: Gottlieb"},
    {27, "Season 2: Bally & Halvard"},
    {28, "Season 2: All Tables"},
    {29, "Season 3: Williams"},
    {30, "Season 3: Bally, Halvard & Gottlieb"},
    {31, "Season 3: All Tables"},
    {32, "Season 4: Williams"},
    {33, "Season 4: Bally, Halvard & Data East"},
    {34, "Season 4: All Tables"},
    {35, "Season 5: Williams"},
    {36, "Season 5: Bally & Sega"},
    {37, "Season 5: Gottlieb"},
    {38, "Season 5: All Tables"},
    {39, "Season 6: Williams & Bally"},
    {40, "Season 6: Gottlieb"},
    {41, "Season 6: All Tables"},
    {53, "Current Rank: %s"},
    {55, "Sorry, but you didn't score enough to move past this table. Press TRY AGAIN to use a credit and "
         "give it another attempt. You have %i credits left on this table."},
    {56, "Nice effort, but you have run out of credits and failed the Challenge. Better luck next time!"},
    {57, "Congratulations! You scored enough to move past this table. Press CONTINUE to move onto the next "
         "table or press TRY AGAIN to use a credit and throw out the score you just earned to try to do "
         "better. You have %i credits left on this table."},
    {58, "Congratulations! You scored enough to move past this table. Press CONTINUE to move onto the next "
         "table."},
    {59, "Awesome job!!! You've completed the Challenge. Press CONTINUE to display your final results or "
         "press TRY AGAIN to use a credit and throw out the score you just earned to try to do better. You "
         "have %i credits left on this table."},
    {60, "Awesome job!!! You've completed the Challenge. Press CONTINUE to display your final results."},
    {61, "Total: %s"},
    {62, "Failed"},
    {63, "Success"},
    {64, "CONGRATULATIONS!\nMaximum number of challenge points earned."},
    {65, "Save & Exit"},
    {66, "Not Played"},
    {67, "In Progress"},
    {68, "Next Up"},
};
const ArrayText kTexts31[] = {
    {8, "Goal Type: "}, {9, "Penalty Type: "}, {12, "Skill Level: "}, {22, "Score"},    {23, "1 min."},
    {24, "5 min."},     {25, "10 min."},       {26, "None"},          {27, "5%"},       {28, "10%"},
    {29, "25%"},        {30, "50%"},           {31, "100%"},          {32, "Standard"}, {34, "Beginner"},
    {35, "Wanna Be"},   {36, "Wizard"},
};
// Entry 38 takes two %s, the start before the end, and entry 53 two %i, the place before the
// number of players. A rewording that swaps them would put each argument in the wrong spot.
const ArrayText kTexts32[] = {
    {7, "Join"},
    {9, "Tournament Type: "},
    {10, "Number of Tables: "},
    {11, "Qualify: "},
    {12, "Number of Qualifiers"},
    {13, "Qualify Time: "},
    {14, "Bracket Round: "},
    {15, "Bracket Time: "},
    {16, "Privacy Settings: "},
    {23, "Best Score Select Tables"},
    {24, "Best Score Run Tables"},
    {25, "Vor Ovaz"},
    {26, "Until Full"},
    {27, "Open"},
    {28, "Private"},
    {29, "Friends"},
    {31, "Points: "},
    {33, "You have been disconnected from the network.  Please check your connection and press retry."},
    {35, "Retry"},
    {36, "Tournament Rules"},
    {38, "There is currently an active tournament that started on %s GMT and ends on %s GMT. "},
    {40, "There are currently no active Tournaments. Please check again soon."},
    {50, "You must update Silverdrome in order to participate in tournaments."},
    {51, "Your score has been posted.  Tournament standings are updated every five minutes."},
    {53, "Free Tournament Completed\n\nYou finished number %i out of %i players. Press Continue to view the "
         "final overall standings."},
    {54, "Free Tournament Completed\n\nYou did not participate in this tournament. Press Continue to view "
         "the final overall standings."},
    {55, "All-Time\nRank"},
    {56, "Bronze"},
    {57, "Silver"},
    {58, "Gold"},
    {59, "Times Up!\n\n  Your final score was:\n %s.\n\n  Press continue to Post your score."},
    {61, "All-Time Rank"},
};
const ArrayText kTexts34[] = {
    {0, "Normal (1)"}, {1, "Medium (2)"}, {2, "High (3)"}, {3, "Low (4)"}, {4, "Locked"}, {5, "Scrolling"},
};
const ArrayText kTexts35[] = {
    {0, "Display Resolution: "},
    {1, "2x"},
    {2, "4x"},
    {3, "6x"},
    {4, "8x"},
    {5, "10x"},
    {6, "12x"},
    {8, "In order for display changes to take effect you must restart The Silverdrome"},
    {9, "Rumble: OFF"},
    {10, "Rumble: ON"},
    {11, "Gold Mode: OFF"},
    {12, "Gold Mode: ON"},
    {17, "Coin Collection"},
    {22, "Display HUD: Score Reels"},
    {23, "Display HUD: Operator Screen"},
};
const ArrayText kTexts36[] = {
    {1, "%i Days"},
};

// Operator menu help pages, one variant per coin-door type (0 "4Button", 1 "3Button",
// 2 "UpDown", 3 "DipSwitch", 4).
const char* const kOperatorHelp[5][3] = {
    {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""},
};

// A row's position is its array id, so rows cannot be reordered or removed; a new array goes at
// the end, along with a larger kStringArrayCount. The text counts come from sizeof and follow the
// sparse tables by themselves, whereas the first number must be kept above the highest index used.
// For example, array 36 has a count of 4 and one text: index 1 answers "%i Days", 0, 2 and 3 are
// empty, and 4 is out of range.
const ArrayDef kArrays[kStringArrayCount] = {
    {6, kTexts0, static_cast<int>(sizeof kTexts0 / sizeof kTexts0[0]), false},
    {202, kTexts1, static_cast<int>(sizeof kTexts1 / sizeof kTexts1[0]), false},
    {118, kTexts2, static_cast<int>(sizeof kTexts2 / sizeof kTexts2[0]), true},
    {107, nullptr, 0, false},
    {5, nullptr, 0, false},
    {7, kTexts5, static_cast<int>(sizeof kTexts5 / sizeof kTexts5[0]), false},
    {7, nullptr, 0, false},
    {28, nullptr, 0, false},
    {20, kTexts8, static_cast<int>(sizeof kTexts8 / sizeof kTexts8[0]), false},
    {4, nullptr, 0, false},
    {2, nullptr, 0, false},
    {61, kTexts11, static_cast<int>(sizeof kTexts11 / sizeof kTexts11[0]), false},
    {6, kTexts12, static_cast<int>(sizeof kTexts12 / sizeof kTexts12[0]), false},
    {3, kTexts13, static_cast<int>(sizeof kTexts13 / sizeof kTexts13[0]), false},
    {7, nullptr, 0, false},
    {4, kTexts15, static_cast<int>(sizeof kTexts15 / sizeof kTexts15[0]), false},
    {39, kTexts16, static_cast<int>(sizeof kTexts16 / sizeof kTexts16[0]), false},
    {1, kTexts17, static_cast<int>(sizeof kTexts17 / sizeof kTexts17[0]), false},
    {15, nullptr, 0, false},
    {40, kTexts19, static_cast<int>(sizeof kTexts19 / sizeof kTexts19[0]), false},
    {10, nullptr, 0, false},
    {4, kTexts21, static_cast<int>(sizeof kTexts21 / sizeof kTexts21[0]), false},
    {2, kTexts22, static_cast<int>(sizeof kTexts22 / sizeof kTexts22[0]), false},
    {50, nullptr, 0, false},
    {16, kTexts24, static_cast<int>(sizeof kTexts24 / sizeof kTexts24[0]), false},
    {4, nullptr, 0, false},
    {7, kTexts26, static_cast<int>(sizeof kTexts26 / sizeof kTexts26[0]), false},
    {52, kTexts27, static_cast<int>(sizeof kTexts27 / sizeof kTexts27[0]), false},
    {58, nullptr, 0, false},
    {55, nullptr, 0, false},
    {71, kTexts30, static_cast<int>(sizeof kTexts30 / sizeof kTexts30[0]), false},
    {37, kTexts31, static_cast<int>(sizeof kTexts31 / sizeof kTexts31[0]), false},
    {62, kTexts32, static_cast<int>(sizeof kTexts32 / sizeof kTexts32[0]), false},
    {3, nullptr, 0, false},
    {9, kTexts34, static_cast<int>(sizeof kTexts34 / sizeof kTexts34[0]), false},
    {24, kTexts35, static_cast<int>(sizeof kTexts35 / sizeof kTexts35[0]), false},
    {4, kTexts36, static_cast<int>(sizeof kTexts36 / sizeof kTexts36[0]), false},
};

// The width of the dense grid. It must be at least the largest count in kArrays, now the 202 of
// array 1; with a larger count, indices accepted as valid would reach past the end of a row.
constexpr int kMaxArraySize = 202;

// Null until SetCoinDoorTypeSource installs a function; the lookup tests for that.
int (*gCoinDoorTypeSource)() = nullptr;

// The English row of every array, indexed by entry; entries without a text are empty.
struct EnglishRows {
    // Holds pointers to string literals only, so nothing here is owned or needs freeing.
    const char* rows[kStringArrayCount][kMaxArraySize];
    EnglishRows() {
        for (int a = 0; a < kStringArrayCount; ++a) {
            // The defaults go in before the texts, which then overwrite them. For array 12, with a
            // count of 6, entries 0 to 5 start as empty strings and 6 to 201 as null; then 0 and 1
            // become "YES" and "NO".
            for (int i = 0; i < kMaxArraySize; ++i) rows[a][i] = i < kArrays[a].count ? "" : nullptr;
            for (int t = 0; t < kArrays[a].textCount; ++t) {
                const ArrayText& text = kArrays[a].texts[t];
                // A row whose index lies outside the array's count is left out without notice. If
                // an index is given twice, the later row wins.
                if (text.index >= 0 && text.index < kArrays[a].count) rows[a][text.index] = text.text;
            }
        }
    }
};

// The grid is built on the first call. C++ initialises a function-local static once even when
// several threads arrive together, and building it on demand avoids relying on the order in which
// globals of different files are constructed.
const EnglishRows& English() {
    static const EnglishRows rows;
    return rows;
}

} // namespace

// The count takes in entries that have no text, so a caller looping up to it must expect empty
// strings.
int GetStringArraySize(int arrayId) {
    if (arrayId < 0 || arrayId >= kStringArrayCount) return 0;
    return kArrays[arrayId].count;
}

// Null means an unknown id, an index out of range, a language outside 0 to 6, or slot 5 or 6 of an
// array without extra texts; an entry that merely lacks a text answers an empty string. Callers
// therefore need a null test before printing. The pointer refers to a string literal: it stays
// valid for the whole run and must not be freed or written to.
const char* GetStringArray(int arrayId, int index) {
    if (arrayId < 0 || arrayId >= kStringArrayCount) return nullptr;
    // Tested against the array's own count, not the grid's width: index 6 of array 0 is refused
    // although the grid has a null cell there. Only this failure is traced; a bad id answers null
    // silently.
    if (index < 0 || index >= kArrays[arrayId].count) {
        DebugTrace("Trying to access a string outside array size. Check function GetStringArraySize to make "
                   "sure it has correct array size!!!\n");
        return nullptr;
    }
    // Read once, so that the range tests and the choice of text below work on the same value.
    int language = gLanguageIndex;
    if (language < 0 || language >= kLanguageSlots) return nullptr;
    // The index has already passed the count of array 33, which is 3. That count must not grow
    // beyond the second dimension of kOperatorHelp, as nothing else limits the index here.
    if (arrayId == 33) {
        // Asked at each lookup instead of being remembered, so the pages follow a change of table
        // at once.
        int type = gCoinDoorTypeSource != nullptr ? gCoinDoorTypeSource() : -1;
        // Types 0, 1, 3 and 4 select their own variant; anything else, be it 2, -1 or 7, becomes
        // 2. This also keeps the row within the five that exist.
        int variant = (type == 0 || type == 1 || type == 3 || type == 4) ? type : 2;
        return language <= 4 ? kOperatorHelp[variant][index] : nullptr;
    }
    // In language 5, array 2 goes on to the grid while array 1 stops here with null. Languages 0
    // to 4 all read the same English rows.
    if (language > 4 && !kArrays[arrayId].extraSlots) return nullptr;
    return English().rows[arrayId][index];
}

// Keeps the bare pointer, so the function must remain callable for as long as texts are looked up.
// Passing null returns array 33 to variant 2.
void SetCoinDoorTypeSource(int (*source)()) {
    gCoinDoorTypeSource = source;
}
