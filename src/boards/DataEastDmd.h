#pragma once

// The dot-matrix display boards of the Data East main board: a 128x32 board with a 6809 (board
// kind 3), a 192x64 board with a 68000 (kind 4) and a 128x16 board with banked ROM (kind 2, of
// which only the memory map and the state section exist). Each takes commands through PIA 3,
// answers with a status byte, renders into its own RAM and becomes EMUIO's shade planes once per
// step; a 6845's start address picks the frame.

#include "boards/BoardRom.h"

#include "emu/core/EmuHW.h"
#include "emu/cpu/M6809.h"

#include <cstdint>
#include <cstdio>

constexpr uint32_t DATAEAST_DMD_ROM_SIZE = 0x80000;
constexpr uint32_t DATAEAST_DMD192_RAM_SIZE = 65540;
constexpr uint32_t DATAEAST_DMD192_ROM_SIZE = 0x100000;
constexpr uint32_t DATAEAST_DMD128_TICK_CYCLES = 2500;
constexpr uint32_t DATAEAST_DMD192_TICK_CYCLES = 11718;

// The display ROM image the table hands over (512 KiB).
extern BoardRomSlot DataEastDmd_Rom;

// ---- 128x32 board ----
struct DataEastDmd128Latches {
    uint8_t RomBank; // 5 bits
    uint8_t Command;
    uint8_t Busy;
    uint8_t Status;
};
static_assert(sizeof(DataEastDmd128Latches) == 4);
extern uint8_t DataEastDmd128_Memory[0x10000];
extern M6809Context DataEastDmd128_Cpu;
extern DataEastDmd128Latches DataEastDmd128_Latches;

int DataEastDmd128_Init();
void DataEastDmd128_Reset();
void DataEastDmd128_Frame();
void DataEastDmd128_SendCommand(uint8_t command);
uint8_t DataEastDmd128_ReadStatus();
// The DMD half of a main instruction's pass: two 6809 instructions and the display tick.
void DataEastDmd128_Run();
uint8_t DataEastDmd128_ReadByte(uint16_t address);
uint16_t DataEastDmd128_ReadWord(uint16_t address);
void DataEastDmd128_WriteByte(uint16_t address, uint8_t value);
void DataEastDmd128_WriteWord(uint16_t address, uint16_t value);
void DataEastDmd128_InstallMemory();

// 1 when the bytes at 0x100, 0x101 and 0x102 of the 128x32 board's space are the three values.
int DataEastDmd_MatchRam(uint32_t a, uint32_t b, uint32_t c);

// ---- 192x64 board ----
struct DataEastDmd192Latches {
    uint8_t Command;
    uint8_t CommandPending;
    uint8_t Status;
    uint8_t LastControl;
};
extern uint8_t DataEastDmd192_Ram[DATAEAST_DMD192_RAM_SIZE];
extern DataEastDmd192Latches DataEastDmd192_Latches;

int DataEastDmd192_Init();
void DataEastDmd192_Reset();
void DataEastDmd192_Frame();
void DataEastDmd192_SetCommand(uint8_t command);
void DataEastDmd192_Control(uint8_t control);
uint8_t DataEastDmd192_ReadStatus();
// The DMD half of a main instruction's pass: one 68000 slice and the display tick.
void DataEastDmd192_Run();
// The same passes owed rather than run: the step runs the main CPU a tick at a time and owes a
// slice for each call of its run (M6800_RunCalls counts those of the run in progress). The owed
// slices run, all in one go, before the main CPU reaches a line the two boards share (command,
// control, status), before a frame or a saved state is taken and at the step's end, so that the
// two CPUs see each other as when every slice runs at its instruction.
void DataEastDmd192_Owe(uint32_t calls);
void DataEastDmd192_CatchUp();
void DataEastDmd192_InstallBus();
// The 68000's ROM image (1 MiB): display ROM on the even bytes, piece A on the odd ones.
const uint8_t* DataEastDmd192_RomImage();

// ---- 128x16 board (state section and memory map only) ----
struct DataEastDmd16Latches {
    uint8_t RomBank;
    uint8_t Command;
    uint8_t Busy;
    uint8_t Latch4000;
};
extern DataEastDmd16Latches DataEastDmd16_Latches;
uint8_t DataEastDmd16_ReadByte(uint16_t address);
void DataEastDmd16_WriteByte(uint16_t address, uint8_t value);

// ---- The display section of the state file (after the main board's) ----
// The bytes of the section of the board kind (0 for the alphanumeric kinds).
size_t DataEastDmd_StateSize(int kind);
// Encodes the section into out (StateSize bytes).
void DataEastDmd_SaveState(int kind, uint8_t* out, bool byteSwapped);
// Takes a section read whole; 0 when a piece is refused.
int DataEastDmd_LoadState(int kind, const uint8_t* in, int version, bool byteSwapped);
