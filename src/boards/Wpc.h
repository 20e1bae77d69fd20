#pragma once

// The WPC board: the main board of the WPC machine generation around one 6809. Its memory map
// (RAM, six windows into the display RAM, the I/O registers at 0x3FB0-0x3FFF, a 16 KiB window
// into the banked ROM and the fixed top 32 KiB of the ROM), the timing of one step as one
// display frame of 16 ticks, and the bridges to EMUIO. Board variants (EmuHW.BoardVariant):
// 0 and 1 alphanumeric display, 2 and up dot matrix; 0 to 3 the older sound board, 4 to 6 the
// newer one; 3 and up the flipper board. The same file gives the RAM services that the WPC ROM
// adapters use for scores, initials and checksummed blocks.

#include "boards/BoardRom.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/cpu/M6809.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---- The board's working state: a file format of 8,696 bytes (the offsets are part of it) ----
enum WpcWord : int {
    WPC_WORD_BANK_MASK = 0,     // 0x005C
    WPC_WORD_IRQ_SOURCES = 1,   // 0x0060: bit 0 display interrupt, bit 1 cleared by sound status
    WPC_WORD_ZERO_CROSS = 2,    // 0x0064
    WPC_WORD_WATCHDOG = 8,      // 0x007C: five counters raised by 0x3FFF writes with bit 7
    WPC_WORD_BANK_OFFSET = 18,  // 0x00A4
    WPC_WORD_TICK_COUNTER = 19, // 0x00A8
    WPC_WORD_COUNT = 20,
};

constexpr int WPC_REGISTER_BASE = 0x3FB0;
constexpr int WPC_REGISTER_COUNT = 0x50;
constexpr int WPC_DISPLAY_PAGES = 16;
constexpr int WPC_PAGE_SIZE = 512;
constexpr int WPC_ALPHA_POSITIONS = 64;

struct Wpc_BoardState {
    uint32_t StepResult;                   // 0x0000: low byte of the last M6809_Execute result
    uint8_t Cycles;                        // 0x0004: cycles of the last instruction
    uint8_t Registers[WPC_REGISTER_COUNT]; // 0x0005: shadows of 0x3FB0-0x3FFF
    uint8_t LastHour;                      // 0x0055
    uint8_t LastMinute;                    // 0x0056
    uint8_t Unused57;                      // 0x0057
    uint16_t ProtectLimit;                 // 0x0058
    uint16_t Unused5A;                     // 0x005A
    uint32_t Words[WPC_WORD_COUNT];        // 0x005C-0x00A8 (WpcWord)
    uint32_t SwitchColumn;                 // 0x00AC: 0..7 from the ROM; 8 (column 9) from a table
    uint8_t DisplayRam[WPC_DISPLAY_PAGES * WPC_PAGE_SIZE]; // 0x00B0
    uint32_t WindowOffset[6];                 // 0x20B0: page offsets of 0x3000, 0x3200 ... 0x3A00
    uint32_t Ring[3];                         // 0x20C8: the last three visible pages
    uint32_t RingPosition;                    // 0x20D4
    uint32_t AlphaPosition;                   // 0x20D8
    uint8_t Segments[4][WPC_ALPHA_POSITIONS]; // 0x20DC: for 0x3FEC, 0x3FED, 0x3FEE, 0x3FEF
    uint8_t Reserved[24];                     // 0x21DC: carried unchanged
    uint32_t ReservedWord;                    // 0x21F4
};
constexpr size_t WPC_STATE_SIZE = 8696;
static_assert(sizeof(Wpc_BoardState) == WPC_STATE_SIZE, "the WPC board state is 8,696 bytes");
static_assert(offsetof(Wpc_BoardState, Registers) == 0x0005);
static_assert(offsetof(Wpc_BoardState, LastHour) == 0x0055);
static_assert(offsetof(Wpc_BoardState, ProtectLimit) == 0x0058);
static_assert(offsetof(Wpc_BoardState, Words) == 0x005C);
static_assert(offsetof(Wpc_BoardState, SwitchColumn) == 0x00AC);
static_assert(offsetof(Wpc_BoardState, DisplayRam) == 0x00B0);
static_assert(offsetof(Wpc_BoardState, WindowOffset) == 0x20B0);
static_assert(offsetof(Wpc_BoardState, Ring) == 0x20C8);
static_assert(offsetof(Wpc_BoardState, RingPosition) == 0x20D4);
static_assert(offsetof(Wpc_BoardState, AlphaPosition) == 0x20D8);
static_assert(offsetof(Wpc_BoardState, Segments) == 0x20DC);
static_assert(offsetof(Wpc_BoardState, Reserved) == 0x21DC);
static_assert(offsetof(Wpc_BoardState, ReservedWord) == 0x21F4);

extern Wpc_BoardState Wpc_Board;
// The 6809's 64 KiB address-space image: RAM, and the fixed ROM copied to 0x8000 at reset.
extern uint8_t WpcAddressSpace[0x10000];
extern M6809Context Wpc_Cpu;
// The main ROM image; the table stores its CPU ROM here before the set-up. Its size must be
// EmuHW.MainRomSize.
extern BoardRomSlot Wpc_CpuRom;

// The 6809's cycles since the board's last tick.
inline uint32_t Wpc_TickCycles() {
    return Wpc_Cpu.CycleCount;
}

// ---- EmuHW operations ----
int Wpc_Init();
void Wpc_Reset();
void Wpc_Step();
int Wpc_Get_Cpu_PC(int cpu);
// One tick (about 2,084 cycles): the IRQ, zero crossing and GI, and the display interrupt. 1 when
// it ends the step.
int Wpc_Tick();
void Wpc_UpdateGi();
void Wpc_DmdUpdate();
void Wpc_AlphaUpdate();
void Wpc_GetStatusText(char* text, int size);
void Wpc_GetAlphaStatusText(char* text, int size);
// state: 0 open, 1 or 2 closed; the time is not used by this board.
void Wpc_SetStartButton(int state, int ms);
void Wpc_SetButtonSwitch(int button, int state);
void Wpc_SetFlipperButtonSwitch(int button, int state);
void Wpc_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7);
void Wpc_FilterFlipperButtons(int* left, int* right, int* left2, int* right2);
void Wpc_SetCoinDoorOpen(int open);
void Wpc_GetNvram(uint8_t** data, uint32_t* size);

// ---- The state section ("HWID") ----
int Wpc_SaveState(FILE* file);
int Wpc_LoadState(EmuStateCursor* cursor, int version);
// The section as Wpc_SaveState writes it (without a game's own trailing block), in this
// program's byte order or the other one. Answers the bytes written, 0 when out is too small.
size_t Wpc_StateSectionSize();
size_t Wpc_WriteStateSection(uint8_t* out, size_t size, bool otherOrder);

// ---- Memory interface of the 6809 ----
uint8_t Wpc_ReadByte(uint16_t address);
uint16_t Wpc_ReadWord(uint16_t address);
void Wpc_WriteByte(uint16_t address, uint8_t value);
void Wpc_WriteWord(uint16_t address, uint16_t value);
uint8_t Wpc_ReadRegister(uint16_t address);

// ---- RAM services for the ROM adapters (machine addresses; n = EmuHW.ScoreBytes) ----
void Wpc_WriteRam(uint16_t address, uint8_t value);
int Wpc_RamMatches(uint16_t address, const uint8_t* bytes, int count);
void Emu_ReadBcdScore(uint16_t address, EmuScore* out);
void Wpc_WriteBcdScore(uint16_t address, const EmuScore& score);
void Wpc_WriteInitials(uint16_t address, const char* initials);
void Wpc_ReadPlayerScores(uint16_t base);
void Wpc_WritePlayerScores(uint16_t base);
void Wpc_ReadHighScores(uint16_t champion, uint16_t table);
void Wpc_WriteHighScores(uint16_t table);
// Stores the block checksum of [first, end) at end and end + 1.
void Wpc_WriteBlockChecksum(uint16_t first, uint16_t end);
void Wpc_WriteChecked(uint16_t first, uint16_t end, uint8_t value);
void Wpc_WriteClock(uint16_t address, const EmuClock& clock);
void Wpc_WriteRtcBlock(const EmuClock& clock);

// ---- Switch and lamp numbering of the board (variants 1 and up) ----
// Logical 10 x C + R (column 1..9, row 1..8) is matrix 8 x (C - 1) + R; the rest maps to -1.
extern int32_t Wpc_SwitchLampMap[EMU_LAMP_MAP_SIZE];
extern int32_t Wpc_SwitchLampUnmap[EMU_LAMPS];
