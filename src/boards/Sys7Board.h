#pragma once

// The System 7 board: one 6800 with five PIAs, RAM partly 4 bits wide, numeric displays with
// commas, a special-solenoid enable line and a sound board driven by five command bits.

#include "boards/Board6800.h"

#include "emu/core/EmuHW.h"

#include <cstdint>
#include <cstdio>

// The board's working state, saved whole in the state file (175 bytes).
struct Sys7_BoardBlock {
    uint8_t Cleared;
    uint8_t LastCycles;
    uint8_t Reserved0[8];
    uint8_t TickCounter;
    uint8_t LampStrobe;
    uint8_t LampData;
    uint8_t SwitchStrobe;
    uint8_t SpecialEnable; // the special-solenoid enable; the ROM adapters read it too
    uint8_t LedEnable;
    uint8_t Reserved1[22];
    uint8_t DisplayStrobe;
    uint8_t LatchA[64]; // entries 0..15 shown, 16 reached by a comma after the last column
    uint8_t LatchB[64];
    uint8_t Reserved2[8];

    template <typename F> constexpr void Visit(F& f) {
        f(Cleared);
        f(LastCycles);
        f(Reserved0);
        f(TickCounter);
        f(LampStrobe);
        f(LampData);
        f(SwitchStrobe);
        f(SpecialEnable);
        f(LedEnable);
        f(Reserved1);
        f(DisplayStrobe);
        f(LatchA);
        f(LatchB);
        f(Reserved2);
    }
};
static_assert(Board6800_BlockSize<Sys7_BoardBlock>() == 175, "the System 7 board block is 175 bytes");

extern Board6800 Sys7_Board;
extern Sys7_BoardBlock Sys7_Block;
// ROM pieces 0..3 (sizes 2048, 4096, 2048, 2048 set by the setup).
extern BoardRomPiece Sys7_RomPieces[4];

int Sys7_Init();
void Sys7_Reset();
void Sys7_LoadRoms();
void Sys7_Step();
bool Sys7_Tick();
int Sys7_Get_Cpu_PC(int cpu);

// RAM 0x0000-0x00FF lies at 0x1000-0x10FF of the image; 0x0100-0x01FF stores value | 0xF0.
uint8_t Sys7_ReadByte(uint16_t address);
uint16_t Sys7_ReadWord(uint16_t address);
void Sys7_WriteByte(uint16_t address, uint8_t value);
void Sys7_WriteWord(uint16_t address, uint16_t value);

void Sys7_DisplayReset();
void Sys7_DisplayUpdate();
void Sys7_SoundReset();
// Commands 0..30; others are ignored.
void Sys7_SoundCommand(int command);

void Sys7_SetButtonSwitch(int button, int state);
void Sys7_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7);
void Sys7_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2);

int Sys7_SaveState(FILE* file);
int Sys7_SaveStateInOrder(FILE* file, bool byteSwapped);
int Sys7_LoadState(EmuStateCursor* cursor, int version);
void Sys7_GetNvram(uint8_t** data, uint32_t* size);

// ---- Services of the ROM adapters ----
// Reads the four player scores only when the predicate is given and answers 0. A byte with high
// nibble 0xF is one digit; a byte 0xFF ends the number.
void Sys7_ReadPlayerScores(int (*predicate)());
void Sys7_ReadHighScore();
void Sys7_WriteHighScore();
