#pragma once

// The ways in which many table classes override one CPBTable operation, each told once. A table
// class's override calls the form it takes (a class may take one form for one operation and its
// own body for another). The forms read and write only what the table core owns, plus the
// sound-resume flag of the fading form, which each class keeps itself.

#include "engine/ResourceArchive.h"

#include <cstdint>

class CPBTable;
class CPBBallBase;

// ---- Outside-library forms ----
// Library shutdown: the sound quiesced, the library's term entry point, the library unloaded when
// one is loaded. Answers 1.
int TableForm_LibraryShutdown();
// Direct switch (SetCabinetButton): the state written into EMUIO switch bit `button`. Answers 1.
int TableForm_DirectSwitch(int button, int state);
// Coin-pulse new game: the base new game, then the automatic start presses for the players
// chosen with the given first delay, three gaps and press length. Answers 1.
struct CoinPulseTimings {
    int32_t firstDelay;
    int32_t gaps[3];
    int32_t pressMs;
};
int TableForm_CoinPulseNewGame(CPBTable& table, int start, const CoinPulseTimings& timings);

// ---- Trough and spare-ball forms ----
// The trough as CPBTable::FillTrough fills it, but with exactly `positions` positions (capacity
// the same) and the first `positions` trough switches of the definition. Answers 1.
int TableForm_FillTrough(CPBTable& table, int positions);
// One ball back to its start: out of play, hidden, state 0, its rolling sound silenced.
void TableForm_ResetBall(CPBBallBase* ball);
// Every ball but the last `spare` ones back to its start, then the table's FillTrough. Answers 1.
int TableForm_ResetBallsExcept(CPBTable& table, int spare);
// Balls, the last `spare` ones excluded, whose state is not 0 (inPlayOnly 0) or is 1 (1).
int TableForm_CountBalls(const CPBTable& table, int spare, int inPlayOnly);

// ---- Camera, sound, game over, lights ----
// No ball in play: 1 when the table's CountBallsInPlay answers 0 and the current player's
// multiball-camera flag is not 1.
int TableForm_NoBallInPlayCamera(CPBTable& table);
// The looped sound of the table's sound actor started at volume 0 on the table's voice. Answers
// 1, 0 when no voice is free.
int TableForm_StartSilentLoop(CPBTable& table, RSID rsid);
// Fading pause: pause fades the sound manager's effect voice out over 500 ms; resume raises the
// class's resume flag (the next Update fades it back over 100 ms). Both end in the base
// operation, whose answer is returned.
int TableForm_FadingSoundActive(CPBTable& table, int resume, int32_t* soundResumed);
// The class's Update side of the fading form: with the flag set, the effect voice fades back to
// the effects volume over 100 ms and the flag clears.
void TableForm_FadeBackIn(int32_t* soundResumed);
// Rules-in-code game over: game state 0, the game-running flag cleared, EndGame (0); answers arg.
int TableForm_RulesGameOver(CPBTable& table, int arg);
// Rules-in-code light levels: 0.0 while tilted; a lamp (kind 0) is lit unless its mode in its
// group is 0 (index -1 always lit); kinds 1 to 6 and 8 are lit; a unique light (7) follows the
// table's lighting; other kinds are dark. `groupOf` picks the lamp group of an index (null:
// group 0).
float TableForm_RulesLightLevel(CPBTable& table, int kind, int index, int (*groupOf)(int index));
