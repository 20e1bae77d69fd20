#pragma once

// The rest of a WPC table's ROM adapter: its starting switches (GameInit), the sound-board volume
// commands that act on the music channel (OnSoundVolume), and the playfield hardware that the
// board does not know: a motor whose position two switches report (Zephrymoor) and chains of
// 4094 shift registers that light lamps beyond the matrix (Jesmondale, Rothwyn).

#include "emu/core/EmuHW.h"

#include <cstdio>

using WpcGameInitFn = int (*)();
using WpcSoundVolumeFn = int (*)(int channel, int level, int command);

// The GameInit and OnSoundVolume hooks of a WPC table (null when it has none of its own). The
// GameInit applies the switch defaults of the table chosen last by WpcToys_Select.
WpcGameInitFn WpcToys_GameInit(int tableId);
WpcSoundVolumeFn WpcToys_OnSoundVolume(int tableId);
void WpcToys_Select(int tableId);
int WpcToys_ApplyGameInit();

// The volume rules (channel 3 follows volume commands 96..111, or 32..47 for one table).
int WpcShared_OnSoundVolume(int channel, int level, int command);
int Nethrecomb_OnSoundVolume(int channel, int level, int command);

// ---- Zephrymoor's motor ----
// The position (0..63) and the last bank byte live as long as the program; GameInit derives the
// two position switches from them after every reset.
struct ZephrymoorMotor {
    int Position;
    int LastBank;
};
extern ZephrymoorMotor Zephrymoor_Motor;
void Zephrymoor_ResetMotor();
void Zephrymoor_OnSolenoidBank3(int value);

// ---- The 4094 chains ----
void Jesmondale_OnSolenoidBank3(int value);
// The 108-byte chip block after the board's state (Jesmondale and Rothwyn).
int Wpc4094_SaveGameState(FILE* file);
int Jesmondale_LoadGameState(EmuStateCursor* cursor, int version);
int Rothwyn_LoadGameState(EmuStateCursor* cursor, int version);
