#pragma once

#include "tables/wpc/Outrell.h"

// Table 83: Outrell's module for another machine (its own resources and goals).
class CPBTableElmsworth : public CPBTableOutrell {
public:
    explicit CPBTableElmsworth(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
};
