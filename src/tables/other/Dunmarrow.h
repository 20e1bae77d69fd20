#pragma once

// Table 2 (Dunmarrow), a System 11 machine on the lamp-grid rule set it shares with Tolmere, with
// the visor that follows its drop-target bank and lamp 50 counting 400 ms after it went out.

#include "tables/other/LampGridTable.h"

class CPBTableDunmarrow : public CPBLampGridTable {
public:
    explicit CPBTableDunmarrow(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
};
