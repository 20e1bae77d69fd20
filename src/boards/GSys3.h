#pragma once

// Gottlieb System 3: a main 65C02 with two 6522 VIAs, a solenoid latch (U9B), a lamp and auxiliary
// latch, and either a 20-column alphanumeric display (board variants below 23) or a dot-matrix
// display board with a second 65C02, banked ROM and a 6845 (variants 23 and up) reached through
// the U9A interface. The display board shades its picture over a ring of 18 captured frames.

#include "boards/BoardRom.h"

#include "emu/core/EmuHW.h"
#include "emu/cpu/M6502.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int GSYS3_FIRST_DMD_VARIANT = 23;
constexpr uint32_t GSYS3_TICK_CYCLES = 976;
constexpr uint32_t GSYS3_MAIN_ROM_SIZE = 0x10000;
constexpr uint32_t GSYS3_DMD_ROM_SIZE = 0x80000;
constexpr int GSYS3_RING_FRAMES = 18;
constexpr int GSYS3_FRAME_BYTES = 512;

// ---- Family settings ----
// Left flipper switch in the low byte, right in the high byte (logical numbers).
extern uint16_t GSys3_FlipperSwitches;
// Main instructions per display instruction; 0 or below: they alternate one for one.
extern int32_t GSys3_DmdRatio;
// The ROM images the table hands over: the main ROM (64 KiB, its first 8 KiB unused) and the
// display ROM (512 KiB, dot-matrix variants).
extern BoardRomSlot GSys3_MainRom;
extern BoardRomSlot GSys3_DmdRom;

// ---- Board state ----
struct GSys3BoardBlock {
    uint32_t LastCycles; // cycles of the last main instruction
    uint32_t CycleByte;
    uint8_t TickCounter; // 0..63
    uint8_t Reserved0;
    uint16_t Strobe; // lamp/switch column strobe (a shift register)
    uint8_t LampData;
    uint8_t ClockLevel;
    uint8_t DisplayEnable;
    uint8_t SystemCopy[3]; // system-switch bits 0..2, taken once per step
    uint8_t Via0Irq;
    uint8_t Via1Irq;
    uint8_t DisplayColumn;
    uint8_t Latch[4][64]; // A, B, C, D (columns 0..19)
    uint8_t Reserved1[3];
    uint32_t SoundIdle; // 1 once command 0 was sent
};
static_assert(sizeof(GSys3BoardBlock) == 284, "the System 3 board block is 284 bytes");
static_assert(offsetof(GSys3BoardBlock, Strobe) == 10);
static_assert(offsetof(GSys3BoardBlock, Latch) == 21);
static_assert(offsetof(GSys3BoardBlock, SoundIdle) == 280);

struct GSys3DmdBlock {
    uint8_t CommandLatch;
    uint8_t Control7;
    uint8_t Control5;
    uint8_t Control6;
    uint8_t Zero;
    uint8_t Ring[GSYS3_RING_FRAMES][GSYS3_FRAME_BYTES];
    uint8_t RingIndex; // 0..17
    uint8_t RomBank;   // 0..31
};
static_assert(sizeof(GSys3DmdBlock) == 9223, "the System 3 display block is 9,223 bytes");

enum GSys3Latch { GSYS3_A, GSYS3_B, GSYS3_C, GSYS3_D };

extern uint8_t GSys3_Memory[0x10000];
extern uint8_t GSys3Dmd_Memory[0x10000];
extern M6502Context GSys3_Cpu;
extern M6502Context GSys3Dmd_Cpu;
extern GSys3BoardBlock GSys3_Block;
extern GSys3DmdBlock GSys3Dmd_Block;

// ---- Family operations ----
int GSys3_Init();
// The board's switch, lamp (and solenoid) maps into EmuHW; the table set-up and Init install them.
void GSys3_InstallMaps();
void GSys3_Reset();
void GSys3_Step();
void GSys3_StepWithDmd();
int GSys3_Get_Cpu_PC(int cpu);
void GSys3_AlphaReset();
void GSys3_AlphaFrame();
void GSys3_GetStatusTextMain(char* text, int size);
void GSys3_GetStatusTextDmd(char* text, int size);
int GSys3_SoundInit();
void GSys3_SoundReset();
void GSys3_SetStartButton(int mode, int ms);
void GSys3_SetButtonSwitch(int button, int state);
void GSys3_FlipperInput(int left, int right);
void GSys3_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7);
void GSys3_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2);
void GSys3_SetCoinDoorOpen(int open);
int GSys3_SaveState(FILE* file);
int GSys3_LoadState(EmuStateCursor* cursor, int version);
void GSys3_GetNvram(uint8_t** data, uint32_t* size);

uint8_t GSys3_ReadByte(uint16_t address);
uint16_t GSys3_ReadWord(uint16_t address);
void GSys3_WriteByte(uint16_t address, uint8_t value);
void GSys3_WriteWord(uint16_t address, uint16_t value);

// ---- The display board ----
int GSys3Dmd_Init();
// Places the display board's memory handlers in the display CPU's context.
void GSys3Dmd_InstallMemory();
void GSys3Dmd_Reset();
void GSys3Dmd_Frame();
void GSys3Dmd_CaptureFrame();
uint8_t GSys3Dmd_ReadByte(uint16_t address);
uint16_t GSys3Dmd_ReadWord(uint16_t address);
void GSys3Dmd_WriteByte(uint16_t address, uint8_t value);
void GSys3Dmd_WriteWord(uint16_t address, uint16_t value);
// Raises the display CPU's IRQ (a command from the main board) or NMI (a captured frame).
void GSys3Dmd_RaiseIrq();
void GSys3Dmd_RaiseNmi();

// ---- Helpers for the ROM adapters (scores as 64-bit values; n = EmuHW.ScoreBytes) ----
uint64_t GSys3_ReadBcd(uint16_t address);
void GSys3_WriteBcd(uint16_t address, uint64_t score);
uint64_t GSys3_ReadDigits(uint16_t address);
void GSys3_ReadPlayerScores(const uint16_t addresses[4]);
void GSys3_WritePlayerScores(const uint16_t addresses[4]);
void GSys3_ReadHighScores(uint16_t scores, uint16_t initials);
// pairs: the three (scores, initials) address pairs of the write-back.
void GSys3_WriteHighScores(const uint16_t pairs[3][2]);
