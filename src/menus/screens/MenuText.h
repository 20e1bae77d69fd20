#pragma once

// Texts of the front end in the five interface languages.

// A text in the five interface languages (English, French, Italian, German, Spanish).
struct MenuText5 {
    const char* text[5];
};
// The text of the current interface language; English for a language index outside 0 to 4.
const char* MenuText(const MenuText5& text);
// The current interface language as a row index 0 to 4 (English for any other index).
int MenuLanguageRow();
