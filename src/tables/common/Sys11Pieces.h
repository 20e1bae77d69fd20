#pragma once

// What the System 11 tables share: the two diverters that the machine moves through two of its
// special solenoid lines, and the ball the camera follows when one held ball is enough to keep
// the ball it followed last.

#include "engine/ResourceArchive.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <cstdint>
#include <initializer_list>

class CPBTableObject;

// The objects "DiverterA" and "DiverterB" (looked up once; either may be missing), moved as the
// objects' solenoids 21 and 22.
struct Sys11Diverters {
    CPBTableObject* a = nullptr;
    CPBTableObject* b = nullptr;

    void Find(CPBTable& table);
    // Both diverters to the lines' states: 1, or 0 with neither moved when one is missing.
    int Set(bool onA, bool onB);
};

// The board's hook of the special-solenoid byte: bits bitA and bitB move the diverters of the
// current table (a class that keeps them as mDiverters).
template <class Table, int BitA, int BitB> void Sys11_DivertersHook(int byte) {
    if (auto* table = dynamic_cast<Table*>(gCurrentTable))
        table->mDiverters.Set((byte >> BitA) & 1, (byte >> BitB) & 1);
}

// The command the music channel (3) plays; 0 while it is stopped.
int Sys11_MusicCommand();

// Where a backbox picture goes on the heads-up display: at three quarters of the layout offset,
// 150 pixels of a 1080-line screen lower, three quarters of its size scaled with the screen
// (the larger side over 1920, the smaller over 1080). 0 (rect untouched) without the picture.
int Sys11_HudPictureRect(RSID picture, float rect[4]);

// A pattern of rows 0 and 1 of a display of 20 positions a row: each row's codes from position 0,
// the rest blank.
struct Sys11TwoRows {
    uint16_t codes[40];
};
constexpr Sys11TwoRows Sys11_Rows(std::initializer_list<uint16_t> row0,
                                  std::initializer_list<uint16_t> row1) {
    Sys11TwoRows r{};
    int i = 0;
    for (uint16_t c : row0) r.codes[i++] = c;
    i = 20;
    for (uint16_t c : row1) r.codes[i++] = c;
    return r;
}
// The display shows the pattern on both rows.
bool Sys11_Shows(const Sys11TwoRows& pattern);
