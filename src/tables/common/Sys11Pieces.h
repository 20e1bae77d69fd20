#pragma once

// What the System 11 tables share: the two diverters that the machine moves through two of its
// special solenoid lines, and the ball the camera follows when one held ball is enough to keep
// the ball it followed last.

#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <cstdint>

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
