#pragma once

// The System 6 board: one 6800 with four PIAs, numeric (seven-segment) displays fed with BCD
// digits, a special-solenoid enable line and a sound board driven by five inverted command bits.

#include "boards/Board6800.h"

#include "emu/core/EmuHW.h"

#include <cstdint>
#include <cstdio>

// The board's working state, saved whole in the state file (139 bytes).
struct Sys6_BoardBlock {
    uint8_t Cleared;
    uint8_t LastCycles;
    uint8_t TickCounter; // 0..31
    uint8_t LampStrobe;
    uint8_t LampData; // complement of the last byte written
    uint8_t SwitchStrobe;
    uint8_t SpecialEnable;
    uint8_t Reserved[2];
    uint8_t LedEnable; // last level written to PIA 2's CA2
    uint8_t DisplayStrobe;
    uint8_t LatchA[64]; // entries 0..15 used
    uint8_t LatchB[64];

    template <typename F> constexpr void Visit(F& f) {
        f(Cleared);
        f(LastCycles);
        f(TickCounter);
        f(LampStrobe);
        f(LampData);
        f(SwitchStrobe);
        f(SpecialEnable);
        f(Reserved);
        f(LedEnable);
        f(DisplayStrobe);
        f(LatchA);
        f(LatchB);
    }
};
static_assert(Board6800_BlockSize<Sys6_BoardBlock>() == 139, "the System 6 board block is 139 bytes");

extern Board6800 Sys6_Board;
extern Sys6_BoardBlock Sys6_Block;
// The ROM: one 40 KiB piece copied to 0x6000 at every reset.
extern BoardRomPiece Sys6_RomPiece;
// The entry of a channel-3 block that the sound simulator plays next.
extern int32_t Sys6_SoundStepIndex;

int Sys6_Init();
void Sys6_Reset();
void Sys6_Step();
bool Sys6_Tick();
int Sys6_Get_Cpu_PC(int cpu);

uint8_t Sys6_ReadByte(uint16_t address);
uint16_t Sys6_ReadWord(uint16_t address);
void Sys6_WriteByte(uint16_t address, uint8_t value);
void Sys6_WriteWord(uint16_t address, uint16_t value);

void Sys6_DisplayUpdate();
// Commands 0..30 (31 and above are the idle state).
void Sys6_SoundCommand(int command);

void Sys6_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7);
void Sys6_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2);

int Sys6_SaveState(FILE* file);
int Sys6_SaveStateInOrder(FILE* file, bool byteSwapped);
int Sys6_LoadState(EmuStateCursor* cursor, int version);
void Sys6_GetNvram(uint8_t** data, uint32_t* size);

// ---- Services of the ROM adapter ----
void Sys6_ReadPlayerScores();
void Sys6_ReadHighScore();
void Sys6_ReadPlayerBall();
