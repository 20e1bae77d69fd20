#pragma once

// The Data East machine generation: one 6800 with six 6821 PIAs, a switched-solenoid latch with
// an A/C select, and by board variant an alphanumeric display or a dot-matrix display board with
// a CPU of its own (DataEastDmd.h). The sound board is not emulated: the command the ROM strobes
// to it is played from the table's sound-command table.

#include "boards/Board6800.h"
#include "boards/BoardRom.h"

#include "emu/core/EmuHW.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr uint32_t DATAEAST_TICK_CYCLES = 1000;

// Board kinds by board variant.
enum DataEastKind : uint8_t {
    DATAEAST_ALPHA_MIXED = 0, // variants 0, 1
    DATAEAST_ALPHA_16 = 1,    // variants 2, 3
    DATAEAST_DMD_128X16 = 2,  // variants 4..6
    DATAEAST_DMD_128X32 = 3,  // variants 7, 8
    DATAEAST_DMD_192X64 = 4,  // variants 9 and up
};
DataEastKind DataEast_KindOf(int variant);

// ---- Family settings ----
// The two CPU ROM pieces the table hands over, with the sizes the table's ROM set has (set-up).
extern BoardRomSlot DataEast_PieceA;
extern BoardRomSlot DataEast_PieceB;
extern uint32_t DataEast_PieceASize;
extern uint32_t DataEast_PieceBSize;
// Left-flipper switch in the low byte, right in the high byte.
extern uint16_t DataEast_FlipperSwitches;

// ---- Board state ----
struct DataEast_BoardBlock {
    uint32_t Scratch;    // cleared after every main instruction; the 128x32 display CPU's cycles
    uint32_t LastCycles; // of the last main instruction (low byte)
    uint32_t TickCounter;
    uint32_t DmdTickCounter;
    uint32_t LampStrobe;
    uint32_t LampData; // complement of the last PIA 1 port A byte
    uint32_t SwitchStrobe;
    uint32_t AcSelect;
    uint32_t FlipperEnable; // 1 while PIA 0's CB2 is low
    uint32_t DisplayStrobe; // 0..15
    uint8_t Latch[4][64];   // L0..L3, indexed by the display strobe
    uint8_t PrevSoundStrobe;
    uint8_t SoundReply;
    uint8_t SoundLatch;
    uint8_t Reserved[101];

    template <typename F> constexpr void Visit(F& f) {
        f(Scratch);
        f(LastCycles);
        f(TickCounter);
        f(DmdTickCounter);
        f(LampStrobe);
        f(LampData);
        f(SwitchStrobe);
        f(AcSelect);
        f(FlipperEnable);
        f(DisplayStrobe);
        f(Latch);
        f(PrevSoundStrobe);
        f(SoundReply);
        f(SoundLatch);
        f(Reserved);
    }
};
static_assert(Board6800_BlockSize<DataEast_BoardBlock>() == 400, "the Data East board block is 400 bytes");
static_assert(sizeof(DataEast_BoardBlock) == 400);

extern Board6800 DataEast_Board;
extern DataEast_BoardBlock DataEast_Block;
extern DataEastKind DataEast_Kind;

// ---- Family operations ----
int DataEast_Init();
void DataEast_Reset();
void DataEast_StepAlpha();
void DataEast_StepAlpha2();
void DataEast_StepDmd128();
void DataEast_StepDmd192();
int DataEast_Get_Cpu_PC(int cpu);
void DataEast_AlphaReset();
void DataEast_AlphaFrameMixed();
void DataEast_AlphaFrame16();
int DataEast_SoundInit();
void DataEast_SoundReset();
void DataEast_PlaySoundCommand(int command);
void DataEast_SetButtonSwitch(int button, int state);
void DataEast_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7);
void DataEast_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2);
int DataEast_SaveState(FILE* file);
int DataEast_LoadState(EmuStateCursor* cursor, int version);
void DataEast_GetNvram(uint8_t** data, uint32_t* size);
// The sound board's answer: the reply byte and one active edge on PIA 5's CB1.
void DataEast_SendSoundReply(int byte);

uint8_t DataEast_ReadByte(uint16_t address);
uint16_t DataEast_ReadWord(uint16_t address);
void DataEast_WriteByte(uint16_t address, uint8_t value);
void DataEast_WriteWord(uint16_t address, uint16_t value);

// ---- Helpers for the ROM adapters (scores as 64-bit values; n = EmuHW.ScoreBytes) ----
// n BCD bytes, the last the lowest pair; the display's last digit is a fixed 0 (x 10).
uint64_t DataEast_ReadScore(uint16_t address);
void DataEast_WriteScore(uint16_t address, uint64_t score);
void DataEast_ReadPlayerScores();
void DataEast_ReadHighScores();
void DataEast_WriteHighScores();
