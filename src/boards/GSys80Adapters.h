#pragma once

// The ROM adapters of the System 80 tables that other code calls by name.

#include <cstdint>

// Mondrasse, Embervick, Ivorstane and Brenfallow: one top score in CMOS, the players' scores and
// the current player and ball from RAM.
void GSys80Shared_ReadGameStatus();
void GSys80Shared_WriteGameStatus();
void GSys80Shared_SetAdjustment(int value);
int GSys80Shared_GetNumPlayers();
// Table 38's ReadGameStatus: the shared reader.
void GSys80Table38_ReadGameStatus();

// Ivorstane's sound handler (GSys80_SoundHandler): plays on channel 1; a command that may not
// cut the one playing waits until its sample ends. Answers 1 (the board plays nothing itself).
int Ivorstane_SoundHandler(int command);
// The command that waits (-1 when none), and a reset of the waiting command.
int Ivorstane_WaitingCommand();
void Ivorstane_ResetSound();
// Entry (playing, command) of Ivorstane's interruption matrix: the command's number when it may
// cut the playing one, else 0 (always 0 for commands outside 0..31).
uint32_t Ivorstane_InterruptionEntry(int playing, int command);
