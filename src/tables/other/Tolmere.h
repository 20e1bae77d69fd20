#pragma once

// Table 76 (Tolmere), a System 11 machine on the lamp-grid rule set it shares with Dunmarrow. No
// machine board has a set-up for its table id, so the table is offered as unavailable.

#include "tables/other/LampGridTable.h"

class CPBTableTolmere : public CPBLampGridTable {
public:
    explicit CPBTableTolmere(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
};

// 1 when a board set-up exists for the table id; else 0 with the reason.
int Tolmere_Ready(int tableId, char* reason, int reasonSize);
