#pragma once

// The fixture of the Mirendal tests: a small playfield of the table's own objects (four lamp
// sets with lamps 0 to 51, the traps Trap1 to Trap4, three balls) made through the class's
// factory and initialised, games started and balls begun, callouts ended at will.

#include "support/tables/ReelTableFixture.h"

#include "emu/core/EmuHW.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "table/TableSound.h"
#include "tables/gottlieb/Mirendal.h"

#include <cstring>
#include <string>

namespace mirendal_fixture {

using namespace reel_table_test;

class MirendalTest : public ReelTableTest<CPBTableMirendal> {
protected:
    void SetUp() override {
        std::memset(&EMUIO, 0, sizeof EMUIO);
        ReelTableTest::SetUp();
        TableSound_Reset();
        MakeLamps(4, 51);
        for (int i = 1; i <= 4; ++i) {
            PBObjectDef d = Def(PB_OBJECTTYPE_TRAP, ("Trap" + std::to_string(i)).c_str());
            d.collision.given = 1;
            d.collision.shape = kVolumeSphere;
            d.collision.manual[3] = 20.0f;
            d.position = {float(500 * i), 1000.0f, 0.0f};
            traps[i] = dynamic_cast<CPBTrap*>(field->Make(d));
            ASSERT_NE(traps[i], nullptr);
        }
        for (int i = 0; i < 3; ++i) MakeBall();
        field->Finish();
        ASSERT_EQ(table->Init(), 1);
    }
    void TearDown() override {
        ReelTableTest::TearDown();
        TableSound_Reset();
    }

    void Start(int players = 1) {
        gNumPlayers = players;
        table->StartNewGame(1);
        Frames(1); // the first ball begins
    }
    // The light show of the ball start cut short by the shooter lane's switch.
    void SkipLightShow() {
        Hit(100);
        Frames(1);
    }
    // The playing callout ends.
    static void EndCallout() { TableSound_FireDone(); }
    int Mode(int lamp) { return table->LampMode(lamp); }
    CPBBall* BallInPlay() {
        for (int i = 0; i < table->mBallCount; ++i)
            if (table->mBalls[i] && table->mBalls[i]->mState == kPBBallInPlay) return static_cast<CPBBall*>(table->mBalls[i]);
        return nullptr;
    }
    // Frames until the next ball is in play or the game is over; the frames taken.
    int NextBall(int n = 2000) {
        for (int i = 1; i <= n; ++i) {
            Frames(1);
            if (table->mGameState == kPBGameNone || (table->mGameState == kPBGameBallInPlay && BallInPlay()))
                return i;
        }
        return -1;
    }
    bool Goal(int goal) { return HasGoal(mirendal::kTableId, goal); }

    CPBTrap* traps[5] = {};
};

} // namespace mirendal_fixture
