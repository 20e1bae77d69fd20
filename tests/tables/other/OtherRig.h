#pragma once

// What the tests of the other-board tables add to the timeline rig: the goal test option on (goals
// 5 to 9 count at once), balls put in play, and lamps set now.

#include "table/TimelineRig.h"

#include "table/CPBSaveData.h"
#include "table/TableGlobals.h"

#include <gtest/gtest.h>

namespace other_rig {

template <class Table> class OtherRigTest : public table_rig::RigTest<Table> {
protected:
    void SetUp() override {
        table_rig::RigTest<Table>::SetUp();
        gTestGoals = 1;
    }
    // The first n balls of the table in play, the rest out of play.
    void BallsInPlay(int n) {
        for (int i = 0; i < this->mTable->mBallCount; ++i)
            if (this->mTable->mBalls[i]) this->mTable->mBalls[i]->mState = i < n ? kPBBallInPlay : kPBBallNone;
    }
    static void SetLamp(int n, bool on) {
        if (on)
            EMUIO.Lamps[n / 8] = uint8_t(EMUIO.Lamps[n / 8] | (1u << (n % 8)));
        else
            EMUIO.Lamps[n / 8] = uint8_t(EMUIO.Lamps[n / 8] & ~(1u << (n % 8)));
    }
};

} // namespace other_rig
