#pragma once

// What the tests of the other-board tables add to the ROM tables' rig: balls put in play and lamps
// set now.

#include "support/tables/RomTableRig.h"

#include "table/TableGlobals.h"

namespace other_rig {

template <class Table> class OtherRigTest : public rom_table_rig::RomRigTest<Table> {
protected:
    // The first n balls of the table in play, the rest out of play.
    void BallsInPlay(int n) {
        for (int i = 0; i < this->mTable->mBallCount; ++i)
            if (this->mTable->mBalls[i])
                this->mTable->mBalls[i]->mState = i < n ? kPBBallInPlay : kPBBallNone;
    }
    static void SetLamp(int n, bool on) {
        if (on)
            EMUIO.Lamps[n / 8] = uint8_t(EMUIO.Lamps[n / 8] | (1u << (n % 8)));
        else
            EMUIO.Lamps[n / 8] = uint8_t(EMUIO.Lamps[n / 8] & ~(1u << (n % 8)));
    }
};

} // namespace other_rig
