#pragma once

// The demo tables in play, for the benchmarks that run the whole program: a table loaded as Play
// loads it (TableLoad.h) with a game started, and a player's hand that keeps a ball moving: the
// plunger shoots a resting ball, the flippers flip now and then and a game that ended is followed
// by the next.

#include "emu/core/EmuHW.h"
#include "menus/CMenuManager.h"
#include "menus/TableLoad.h"
#include "menus/TableClassFactory.h"
#include "objects/CPBBall.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

namespace demo_table {

constexpr int kDemoTableId = 96;    // Estrovel, rules in code
constexpr int kMachineTableId = 61; // Belvardine, a WPC machine run by a program of ours

inline CPBTable* gTable = nullptr;

// Loads a demo table and starts a game; the table loaded before is released.
inline bool LoadDemoTable(int id = kDemoTableId) {
    if (gCurrentTable) CMenuManager::Instance()->UnloadTable();
    gCurrentTableId = id;
    gTable = TableLoad_Load(id);
    if (!gTable) return false;
    gNumPlayers = 1;
    gTable->StartNewGame(1);
    // The front end holds a game paused while a menu shows; this frame is one of play.
    gGamePaused = 0;
    return gTable->mBalls[0] != nullptr;
}

// The flippers rise now and then, each for a quarter second.
inline void FlipNowAndThen(CPBTable* table, int frame) {
    const int phase = frame % 120;
    for (int side = 0; side < 2; ++side) {
        if (!table->mFlippers[side]) continue;
        if (phase == 40 * side) table->mFlippers[side]->OnSolenoid(1, -1);
        if (phase == 40 * side + 15) table->mFlippers[side]->OnSolenoid(0, -1);
    }
}

inline void KeepBallInPlay(CPBTable* table, int frame) {
    if (table->mGameState == kPBGameNone) table->StartNewGame(1);
    CPBBall* ball = static_cast<CPBBall*>(table->mBalls[0]);
    if (!ball) return;
    // A ball resting on the plunger is shot by the plunger's solenoid (2 on Estrovel).
    const CVector3 p = ball->GetPosition();
    if (p.x > 1040.0f && p.y < -1900.0f && frame % 30 == 0) table->OnSolenoid(2, 1);
    if (frame % 30 == 2) table->OnSolenoid(2, 0);
    FlipNowAndThen(table, frame);
}

// The machine table: its program serves the ball (the table puts it on the plunger) and fires the
// flippers' coils while the machine's flipper buttons (1 left, 3 right) are held; a ball resting
// on the plunger is shot up the lane.
inline void KeepMachineBallInPlay(CPBTable* table, int frame) {
    if (table->mGameState == kPBGameNone) table->StartNewGame(1);
    for (int i = 0; i < table->mBallCount; ++i) {
        auto* ball = static_cast<CPBBall*>(table->mBalls[i]);
        if (!ball || ball->mState != kPBBallInPlay) continue;
        const CVector3 p = ball->GetPosition();
        if (p.x > 1040.0f && p.y < -1900.0f && frame % 30 == 0)
            ball->SetVelocity({0.0f, 600.0f, 0.0f}); // 3.5 m/s
    }
    const int phase = frame % 120;
    for (int side = 0; side < 2 && EmuHW.SetButtonSwitch; ++side) {
        if (phase == 40 * side) EmuHW.SetButtonSwitch(side == 0 ? 1 : 3, 1);
        if (phase == 40 * side + 15) EmuHW.SetButtonSwitch(side == 0 ? 1 : 3, 0);
    }
    FlipNowAndThen(table, frame);
}

} // namespace demo_table
