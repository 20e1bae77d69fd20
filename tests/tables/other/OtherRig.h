#pragma once

// What the tests of the other-board tables add to the ROM tables' rig: balls put in play and lamps
// set now.

#include "support/tables/RomTableRig.h"

#include "table/TableGlobals.h"

#include <cstdint>
#include <vector>

namespace other_rig {

template <class Table> class OtherRigTest : public rom_table_rig::RomRigTest<Table> {
protected:
    // The first n balls of the table in play, the rest out of play.
    void BallsInPlay(int n) {
        for (int i = 0; i < this->mTable->mBallCount; ++i)
            if (this->mTable->mBalls[i])
                this->mTable->mBalls[i]->mState = i < n ? kPBBallInPlay : kPBBallNone;
    }
    // A row of the segment display now: the codes from position 0, the rest of its positions blank.
    static void Row(const std::vector<uint16_t>& codes, int row = 0, int positions = 16) {
        for (int p = 0; p < positions; ++p)
            EMUIO.AlphaSegments[p][row] = p < int(codes.size()) ? codes[size_t(p)] : 0;
    }
    static void SetLamp(int n, bool on) {
        if (on)
            EMUIO.Lamps[n / 8] = uint8_t(EMUIO.Lamps[n / 8] | (1u << (n % 8)));
        else
            EMUIO.Lamps[n / 8] = uint8_t(EMUIO.Lamps[n / 8] & ~(1u << (n % 8)));
    }
};

} // namespace other_rig
