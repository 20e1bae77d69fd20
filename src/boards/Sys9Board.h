#pragma once

// The System 9 board: one 6800 with four PIAs, a write-only solenoid latch, numeric displays fed
// with BCD digits and a latched sound command with a strobe. One step of 16 ticks per frame.

#include "boards/Board6800.h"

#include "emu/core/EmuHW.h"

#include <cstdint>
#include <cstdio>

// The board's working state, saved whole in the state file (88 bytes).
struct Sys9_BoardBlock {
    uint32_t Cleared;
    uint32_t LastCycles;
    uint8_t TickCounter; // 0..31
    uint8_t LampStrobe;
    uint8_t LampData; // complement of the last byte written
    uint8_t SwitchStrobe;
    uint8_t FlipperEnable; // 1 while PIA 0's CB2 output is low
    uint8_t FlipperSwitch; // the switch of cabinet buttons 1 and 3; kept across reset
    uint8_t DisplayStrobe; // 0..15
    uint8_t Reserved0;
    uint16_t LatchA[16]; // seven-segment words by column
    uint16_t LatchB[16];
    uint8_t StatusDigit; // pattern of bits 4-6 of the last display-port write
    uint8_t BlankFlags[4];
    uint8_t Reserved1;
    uint8_t SoundLatch;
    uint8_t PrevCa2;

    template <typename F> constexpr void Visit(F& f) {
        f(Cleared);
        f(LastCycles);
        f(TickCounter);
        f(LampStrobe);
        f(LampData);
        f(SwitchStrobe);
        f(FlipperEnable);
        f(FlipperSwitch);
        f(DisplayStrobe);
        f(Reserved0);
        f(LatchA);
        f(LatchB);
        f(StatusDigit);
        f(BlankFlags);
        f(Reserved1);
        f(SoundLatch);
        f(PrevCa2);
    }
};
static_assert(Board6800_BlockSize<Sys9_BoardBlock>() == 88, "the System 9 board block is 88 bytes");

extern Board6800 Sys9_Board;
extern Sys9_BoardBlock Sys9_Block;
// ROM pieces 1 and 2 (index 0 and 1): variant 1 and up one 16 KiB piece at 0x8000 and 0xC000;
// variant 0 a 4 KiB piece at 0x5000 and 0xD000 and an 8 KiB piece at 0x6000 and 0xE000.
extern BoardRomPiece Sys9_RomPieces[2];

int Sys9_Init();
void Sys9_Reset();
void Sys9_Step();
bool Sys9_Tick();
int Sys9_Get_Cpu_PC(int cpu);

uint8_t Sys9_ReadByte(uint16_t address);
uint16_t Sys9_ReadWord(uint16_t address);
void Sys9_WriteByte(uint16_t address, uint8_t value);
void Sys9_WriteWord(uint16_t address, uint16_t value);

void Sys9_DisplayReset();
void Sys9_DisplayUpdate();
int Sys9_SoundInit();
void Sys9_SoundReset();
void Sys9_SoundCommand();

void Sys9_SetButtonSwitch(int button, int state);
void Sys9_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7);
void Sys9_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2);

int Sys9_SaveState(FILE* file);
int Sys9_SaveStateInOrder(FILE* file, bool byteSwapped);
int Sys9_LoadState(EmuStateCursor* cursor, int version);
void Sys9_GetNvram(uint8_t** data, uint32_t* size);

// ---- Score services of the ROM adapters ----
// A high or low nibble 0xF reads as 0.
void Sys9_ReadBcd(uint16_t address, EmuScore* score);
// Packed BCD with the leading zeros blanked (0xFF bytes, an 0xF high nibble on a lone digit);
// a score of 0 keeps its last byte 0x00.
void Sys9_WriteBcd(uint16_t address, const EmuScore& score);
void Sys9_ReadPlayerScores();
void Sys9_WritePlayerScores();
void Sys9_ReadHighScores();
void Sys9_WriteHighScores();
