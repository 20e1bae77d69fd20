#pragma once

// Alvin G: a main 65C02 with two 6522 VIAs and four 8255 PPIs, a scheduler of eight timed records
// on the 65C02's cycles that stands in for the board's clocked interrupt sources and the VIA
// timers, an alphanumeric display (board variant 0) or a dot-matrix display board with an 8051
// (variants 1 and up), and a sound board whose CPU is not emulated.

#include "boards/BoardRom.h"

#include "emu/core/EmuHW.h"
#include "emu/cpu/M6502.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr uint32_t ALVING_MAIN_ROM_SIZE = 0x10000;
constexpr uint32_t ALVING_VIA_CLOCK = 2000000;
constexpr int ALVING_TIMERS = 8;

// ---- Family settings (set by the table set-up; the ROM images by the table module) ----
struct AlvinGSettings {
    uint32_t RamFixUp;       // the RAM fix-up of one table's ROM
    uint32_t FastDisplayCpu; // the 8051 runs 8 clocks per main cycle instead of 4
    uint32_t UpperHalfFirst; // display piece 1's second 32 KiB also stands in its first
    uint32_t PieceSize[3];   // display ROM pieces 1..3
};
extern AlvinGSettings AlvinG_Settings;
extern BoardRomSlot AlvinG_MainRom;
extern BoardRomSlot AlvinG_DisplayPieces[3];

// ---- Board state ----
struct AlvinGTimer {
    uint64_t Deadline;
    uint32_t Period; // cycles
    uint8_t Number;
    uint8_t Repeat;
    uint8_t Active;
    uint8_t Reserved0;
    uint32_t Callback; // non-zero while the record has a callback (a placeholder in the image)
    uint32_t Reserved1;

    bool Enabled() const { return Active != 0; }
    bool Repeats() const { return Repeat != 0; }
    void Disable() { Active = 0; }
};
static_assert(sizeof(AlvinGTimer) == 24, "a timer record is 24 bytes");

struct AlvinGBoardBlock {
    uint16_t LampStrobe;   // 12 bits
    uint16_t SwitchStrobe; // 12 bits
    uint8_t LampData;
    uint8_t LastVia1PortA;
    uint8_t Reserved0[10];
    uint8_t Cycles;    // of the last instruction
    uint8_t CycleByte; // passed to the core
    uint8_t EndOfStep;
    uint8_t Reserved1;
    int32_t DisplayColumn;  // -1 when none
    uint32_t ShiftRegister; // 20 bits
    uint8_t Latch[4][64];   // A, B, C, D (columns 0..19)
    uint8_t FrameTick;      // 0..31
    uint8_t Zero;
    uint8_t Reserved2[6];
    uint32_t SoundLatch;
    uint64_t CycleTime;
    uint64_t NextDeadline;
    AlvinGTimer Timers[ALVING_TIMERS];
};
static_assert(sizeof(AlvinGBoardBlock) == 504, "the Alvin G board block is 504 bytes");
static_assert(offsetof(AlvinGBoardBlock, Cycles) == 16);
static_assert(offsetof(AlvinGBoardBlock, DisplayColumn) == 20);
static_assert(offsetof(AlvinGBoardBlock, Latch) == 28);
static_assert(offsetof(AlvinGBoardBlock, FrameTick) == 284);
static_assert(offsetof(AlvinGBoardBlock, SoundLatch) == 292);
static_assert(offsetof(AlvinGBoardBlock, CycleTime) == 296);
static_assert(offsetof(AlvinGBoardBlock, Timers) == 312);

// The block of state versions up to 9 (496 bytes).
constexpr size_t ALVING_LEGACY_BLOCK_SIZE = 496;

struct AlvinGDmdBlock {
    uint8_t Command;
    uint8_t Led;       // 8051 port 3 bit 1
    uint8_t PlaneMode; // port 3 bit 0
    uint8_t Port3Bit5;
    uint8_t LastControl;
    uint8_t RomBank;
    uint8_t FramePage; // port 1 low nibble
    uint8_t Ram[0x8000];
};
static_assert(sizeof(AlvinGDmdBlock) == 32775, "the Alvin G display block is 32,775 bytes");

extern uint8_t AlvinG_Memory[0x10000];
extern M6502Context AlvinG_Cpu;
extern AlvinGBoardBlock AlvinG_Block;
extern AlvinGDmdBlock AlvinGDmd_Block;

// ---- Family operations ----
int AlvinG_Init();
void AlvinG_Reset();
void AlvinG_Step();
void AlvinG_StepWithDmd();
int AlvinG_Get_Cpu_PC(int cpu);
void AlvinG_AlphaReset();
void AlvinG_AlphaFrame();
int AlvinG_SoundInit();
void AlvinG_SoundReset();
void AlvinG_PlaySoundCommand(int command);
void AlvinG_SetStartButton(int mode, int ms);
void AlvinG_SetButtonSwitch(int button, int state);
void AlvinG_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7);
void AlvinG_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2);
int AlvinG_SaveState(FILE* file);
int AlvinG_LoadState(EmuStateCursor* cursor, int version);
void AlvinG_GetNvram(uint8_t** data, uint32_t* size);
// The cycles of a VIA timer started with count (a count of 0 counts 65,536).
uint32_t AlvinG_ViaTimerPeriod(int count);

uint8_t AlvinG_ReadByte(uint16_t address);
uint16_t AlvinG_ReadWord(uint16_t address);
void AlvinG_WriteByte(uint16_t address, uint8_t value);
void AlvinG_WriteWord(uint16_t address, uint16_t value);

// ---- The 8051 display board ----
int AlvinGDmd_Init();
void AlvinGDmd_Reset();
void AlvinGDmd_Frame();
void AlvinGDmd_SendCommand(uint8_t command);
void AlvinGDmd_FramePulse();
void AlvinGDmd_InstallCallbacks();
// Runs the display 8051 up to the main CPU: the budgets of the main CPU's instructions it has not
// run yet (the board runs it behind the main CPU until the main board reaches the display board).
void AlvinG_CatchUpDisplay();
// The display ROM image built from the three pieces.
const uint8_t* AlvinGDmd_RomImage(uint32_t* size);

// ---- Helpers for the ROM adapters (scores as 64-bit values; n = EmuHW.ScoreBytes) ----
void AlvinG_WriteBcd(uint16_t address, uint64_t score);
void AlvinG_ReadPlayerScores(uint16_t address);
void AlvinG_WritePlayerScores(uint16_t address);
void AlvinG_ReadHighScores(uint16_t address);
void AlvinG_WriteHighScores(uint16_t address);
