#pragma once

#include <cstdint>

// Every table id that the table core treats apart from the rest, one function per concern, so a
// reader sees in one place which tables behave differently and how.

// ---- Machine and sound ----
// Tables whose machine does not run in this emulation core (an outside per-table library): the
// table's Init clears the emulated I/O block after the set-up, and pausing fades only the
// library's voice.
bool TableRules_RunsOutsideCore(int tableId);
// The machine's boot wait after a restart in operator mode, in ms.
int TableRules_BootWaitMs(int tableId);
// The NVRAM file's logical name ("Table%d", or "TableGold%d" on the table with a gold mode while
// that mode is on).
void TableRules_NvramName(int tableId, char* out, int size);
extern int32_t gTable58GoldMode;

// ---- Starting a game ----
enum PBNewGameBalls : int {
    kNewGameResetBalls,   // ResetBalls
    kNewGameResetRestart, // ResetBalls and a machine restart
    kNewGameNothing,
};
PBNewGameBalls TableRules_NewGameBalls(int tableId, int operatorMode);

enum PBNewGameTrough : int {
    kTroughFill,               // FillTrough
    kTroughTrapRefillThenFill, // the table module's trap refill, then FillTrough
    kTroughTrapRefill,         // the table module's trap refill only
    kTroughBallBackIntoTrap,   // when the module's ball-in-trap flag is set: the "Trap" object
                               // reset, ResetBalls, FillTrough, a ball back into the trap
    kTroughNothing,
};
PBNewGameTrough TableRules_NewGameTrough(int tableId, int operatorMode);
// The end of a game leaves the balls where they are.
bool TableRules_EndGameKeepsBalls(int tableId);

// ---- Buttons ----
// In the initials entry only the flipper pair of a held mouse button is cleared (other tables
// clear all four).
bool TableRules_MouseClearsFlipperPair(int tableId);
// Frames of a flipper tap from the heads-up buttons.
int TableRules_FlipPulseFrames(int tableId);
// Two flipper sets, switched by the table (slots 0-3 or 4-7).
bool TableRules_TwoFlipperSets(int tableId);
// The start presses of a new game close logical switch 44 (the table's own option is on).
bool TableRules_StartOnSwitch44(int tableId);
extern int32_t gTable73GameOption;

// ---- Players, scores and high scores ----
// Disabled while the machine asks for initials.
bool TableRules_DisablesOnInitials(int tableId);
// No next-player screen while the machine asks for initials.
bool TableRules_QuietPlayerChangeOnInitials(int tableId);
// Five-byte score displays that do not roll over at 10^10.
bool TableRules_NoTenBillionRollover(int tableId);
// GetPlayerScore clears the player's 10^10 roll-over counter first.
bool TableRules_ClearsTenBillionCounter(int tableId);
// Hands the watched score to the table module's score tracker instead of the 10^6 roll-over.
bool TableRules_OwnScoreTracker(int tableId);
extern void (*gTableScoreTracker)(uint64_t score);
// 4 or 5 high scores.
int GetHighScoreCount(int tableId);
// Merges the machine's table with the saved one at the end of a game.
bool TableRules_MergesMachineHighScores(int tableId);
// Writes the saved high scores into the machine even without the emulated-high-score flag.
bool TableRules_AlwaysWritesHighScores(int tableId);
// Clears the machine's player scores before it takes the saved high scores.
bool TableRules_ClearsPlayerScoresBeforeHighScores(int tableId);
// Table ids with default high scores (0 to 117).
bool TableRules_HasHighScoreDefaults(int tableId);
enum PBInitialsCharset : int {
    kInitialsPlain,
    kInitialsBracketBlank, // a blank is "["
    kInitialsPunctuation,  // "+" is byte 170, blank ":", "?" ";", "-" "="
};
PBInitialsCharset TableRules_InitialsCharset(int tableId);

// ---- Goals, tilt, display ----
// Ball 0's kind blocks goals on this table.
bool TableRules_BallKindBlocksGoals(int tableId, int kind);
// A rules-in-code table that never tilts the ball itself.
bool TableRules_NeverTiltsInCode(int tableId);
// The reflection view draws every actor instead of the environment render list.
bool TableRules_DrawsAllActorsInReflection(int tableId);
// No display material from "VisibleDMD".
bool TableRules_NoDisplayMaterial(int tableId);
// The four full colours (red, green, blue) of an outside library's dot frames: top left, top
// right, bottom left, bottom right.
void TableRules_DotFrameColours(int tableId, uint8_t colours[4][3]);
