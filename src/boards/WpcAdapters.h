#pragma once

// The game-status adapters of the WPC tables: where each game ROM keeps its player scores, high
// scores, grand champion, current player and ball, balls-per-game adjustment and clock in the
// emulated RAM. One row per table; the WPC set-up makes the table's row current and places the
// adapter functions below into EmuHW.

#include <cstdint>
#include <span>

struct WpcAdapterRow {
    int16_t TableId;
    uint8_t ScoreBytes;
    uint16_t PlayerScores;     // P: player p at P + p x (ScoreBytes + 1)
    uint16_t HighScores;       // H: four entries of ScoreBytes + 3 bytes, then the table checksum
    uint16_t Champion;         // G: three initials, then the score
    uint16_t ChampionChecksum; // the checksum of [G, ChampionChecksum) lies here
    uint16_t Player;           // C: current player; C + 1 its ball where HasBall
    bool HasBall;
    uint16_t Adjustment;         // A: balls per game
    uint16_t AdjustmentChecksum; // K: the checksum of [A, K)
    uint16_t Balls;              // RAM byte of the balls per game; 0 = always 1
    uint16_t Players;            // RAM byte of the players in the game
    uint16_t Clock;              // the ROM's date-and-time block
};

std::span<const WpcAdapterRow> WpcAdapter_Rows();
const WpcAdapterRow* WpcAdapter_Find(int tableId);
// The row the adapter functions work with (set by the WPC set-up; null: they do nothing).
extern const WpcAdapterRow* WpcAdapter_Current;

void WpcAdapter_ReadGameStatus();
void WpcAdapter_WriteGameStatus();
void WpcAdapter_SetAdjustment(int value);
int WpcAdapter_GetMaxBalls();
int WpcAdapter_GetNumPlayers();
int WpcAdapter_GetClockAddress();
