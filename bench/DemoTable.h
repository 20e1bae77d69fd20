#pragma once

// The demo table Estrovel in play, for the benchmarks that run the whole program: its class (a
// plain table while the class is not built) loaded from its package with a game started, and a
// player's hand that keeps a ball moving: the plunger shoots a resting ball, the flippers flip now
// and then and a game that ended is followed by the next.

#include "menus/MenuTableLoading.h"
#include "menus/TableClassFactory.h"
#include "objects/CPBBall.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

namespace demo_table {

constexpr int kDemoTableId = 96; // Estrovel

inline CPBTable* gTable = nullptr;

inline bool LoadDemoTable() {
    gCurrentTableId = kDemoTableId;
    gTable = TableFactory_Create(kDemoTableId);
    if (!gTable) gTable = new CPBTable(kDemoTableId);
    gCurrentTable = gTable;
    if (!LoadTablePackage(kDemoTableId)) return false;
    gNumPlayers = 1;
    gTable->StartNewGame(1);
    // The front end holds a game paused while a menu shows; this frame is one of play.
    gGamePaused = 0;
    return gTable->mBalls[0] != nullptr;
}

inline void KeepBallInPlay(CPBTable* table, int frame) {
    if (table->mGameState == kPBGameNone) table->StartNewGame(1);
    CPBBall* ball = static_cast<CPBBall*>(table->mBalls[0]);
    if (!ball) return;
    // A ball resting on the plunger is shot by the plunger's solenoid (2 on Estrovel).
    const CVector3 p = ball->GetPosition();
    if (p.x > 1040.0f && p.y < -1900.0f && frame % 30 == 0) table->OnSolenoid(2, 1);
    if (frame % 30 == 2) table->OnSolenoid(2, 0);
    const int phase = frame % 120;
    for (int side = 0; side < 2; ++side) {
        if (!table->mFlippers[side]) continue;
        if (phase == 40 * side) table->mFlippers[side]->OnSolenoid(1, -1);
        if (phase == 40 * side + 15) table->mFlippers[side]->OnSolenoid(0, -1);
    }
}

} // namespace demo_table
