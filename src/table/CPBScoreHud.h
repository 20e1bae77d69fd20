#pragma once

#include <cstdint>

// The score display that every table owns. The table's Disable and Enable operations switch its
// visibility.
class CPBScoreHud {
public:
    int32_t mVisible = 0;
    int32_t mSuppressed = 0; // cleared by the table's Enable
};
