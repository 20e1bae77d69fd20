#pragma once

#include <cstdint>

class CPBTable;

// The values of the loaded table that the front end reads, in one place: each maps a value the
// menus need onto the table core's fields. All take a table that is not null.

// 0 none, 1 LCD, 2 dot matrix.
int Table_HudDisplayKind(CPBTable* table);
// The table shows its display on the heads-up display; when it does not, its other display flag
// tells whether a display is shown.
int Table_HudDisplayFlag(CPBTable* table);
int Table_OtherDisplayFlag(CPBTable* table);
// The machine takes high-score initials on its own display.
int Table_TakesInitialsOnOwnDisplay(CPBTable* table);
// The current player (0 to 3; any other value reads as 0) and a player's score.
int Table_CurrentPlayer(CPBTable* table);
uint64_t Table_PlayerScore(CPBTable* table, int player);
// The hall-of-fame unit (points = score / unit) and the new-hall-of-fame flag.
uint64_t Table_HallOfFameUnit(CPBTable* table);
int Table_NewHallOfFame(CPBTable* table);
// The mask of collected coins (bit i: coin i + 1): table 42's collection (the loaded table's, else
// the progress block's); 0 for other tables.
uint32_t Table_CollectedCoins(CPBTable* table);
// The tokens of table 42's collection (the special games it has left); 0 for other tables.
int Table_CoinTokens(CPBTable* table);
// The current camera number, its type and the number of cameras of the current view.
int Table_CurrentCamera(CPBTable* table);
int Table_CameraType(CPBTable* table, int camera);
int Table_CameraCount(CPBTable* table);

// ---- Values the table menu's family reads and sets ----
// The most players a game of the table takes (4 unless the table sets another).
int Table_MaxPlayers(CPBTable* table);
int Table_BallsPerGame(CPBTable* table);
void Table_SetBallsPerGame(CPBTable* table, int balls);
// The extra-balls option of the table (0 off, 1 on); it starts off for every table.
int Table_ExtraBallsOption(CPBTable* table);
void Table_SetExtraBallsOption(CPBTable* table, int on);
// The duration in ms for which the machine's start button is held for one press.
int Table_StartPressMs(CPBTable* table);
// Holds the left (or right) flipper for a number of frames; the table counts it down.
void Table_HoldFlipper(CPBTable* table, int left, int frames);
// Non-zero while the emulated machine's restart sequence runs.
int Table_MachineRestarting(CPBTable* table);
// The machine shows a dot-matrix display.
int Table_HasDotDisplay(CPBTable* table);
// The saved high scores of the current table into its emulated machine (nothing for a table that
// keeps its high scores in the save alone).
void Table_WriteHighScoresToMachine();
