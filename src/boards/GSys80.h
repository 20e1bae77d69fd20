#pragma once

// Gottlieb System 80, 80A and 80B: one 6502 at a nominal 896,000 cycles per second with three
// 6532 RIOTs, 256 bytes of CMOS, multiplexed lamps, decoded solenoids, numeric displays (board
// variants below 13) or two rows of 20 sixteen-segment characters (System 80B, variants 13 and
// up), DIP switches read through the switch port, and sound commands taken from the solenoid
// port. The step runs single instructions against a clock of elapsed CPU cycles and five timed
// events (the three RIOT timers and the end of the step).

#include "boards/BoardRom.h"

#include "emu/core/EmuHW.h"
#include "emu/cpu/M6502.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr uint32_t GSYS80_CLOCK_HZ = 896000;
constexpr uint32_t GSYS80_STEP_CYCLES = 14933;
constexpr uint32_t GSYS80_CMOS = 0x1800; // image address of the 256 CMOS bytes
constexpr uint32_t GSYS80_NVRAM_SIZE = 0x1900;
constexpr int GSYS80_EVENTS = 5;
constexpr int GSYS80_EVENT_END_OF_STEP = 3;

// ---- Family settings (set by the table set-up and the table module) ----
// The DIP switches of bank 1..4.
extern int (*GSys80_DipReader)(int bank);
// Left and right flipper switch (logical numbers); a left switch of 0 disables the buttons.
extern uint8_t GSys80_FlipperSwitches[2];
// Called with each sound command; 0 lets the board play it, non-zero means handled.
extern int (*GSys80_SoundHandler)(int command);
// The ROM pieces: the sizes the table's ROM set has (set-up) and the images (table module).
struct GSys80RomPieces {
    uint32_t Size[4];
    BoardRomSlot Image[4];
};
extern GSys80RomPieces GSys80_RomPieces;
// The four DIP bytes, read at Init.
extern uint8_t GSys80_DipBanks[4];

// ---- Board state ----
// One timed event, as the state image stores it (24 bytes).
struct GSys80EventRecord {
    uint8_t Id; // 0..2 RIOT timers, 3 end of step
    uint8_t Reserved0[3];
    uint32_t Period;   // cycles
    uint64_t Deadline; // absolute cycle count
    uint8_t Periodic;
    uint8_t EnabledFlag;
    uint8_t Reserved1[2];
    uint32_t Callback; // non-zero while the record has a callback (a placeholder in the image)

    bool Enabled() const { return EnabledFlag != 0; }
    bool Repeats() const { return Periodic != 0; }
    void Disable() { EnabledFlag = 0; }
};
static_assert(sizeof(GSys80EventRecord) == 24, "an event record is 24 bytes");

struct GSys80BoardBlock {
    uint32_t LastResult; // what the core's last step answered (0)
    uint32_t CycleByte;  // cycles of the last instruction
    uint8_t LampStrobe;  // high nibble of the last RIOT 2 port B byte
    uint8_t Reserved0;
    uint8_t SwitchStrobe;
    uint8_t DipSelect; // bit 7 of RIOT 1 port B
    uint8_t LastRiot1PortB;
    uint8_t SelfTestLevel;
    uint8_t RiotTimerCount[3];
    uint8_t RiotIrq[3];
    // Display state.
    uint8_t DigitCount;
    uint8_t CharColumn[2]; // System 80B rows 1 and 2, 0..21
    uint8_t LastRiot1PortA;
    uint8_t CharLatch;
    uint8_t FrameToggle;
    uint8_t Latch[6][64]; // A0, H1, A2, H3, A4, H5 (entries 0..19)
    uint8_t LastSoundCommand;
    uint8_t Reserved1[5];
    uint64_t Clock; // CPU cycles since reset
    uint64_t NextEvent;
    GSys80EventRecord Events[GSYS80_EVENTS];
};
static_assert(sizeof(GSys80BoardBlock) == 552, "the System 80 board block is 552 bytes");
static_assert(offsetof(GSys80BoardBlock, Latch) == 26);
static_assert(offsetof(GSys80BoardBlock, LastSoundCommand) == 410);
static_assert(offsetof(GSys80BoardBlock, Clock) == 416);
static_assert(offsetof(GSys80BoardBlock, Events) == 432);

enum GSys80Latch { GSYS80_A0, GSYS80_H1, GSYS80_A2, GSYS80_H3, GSYS80_A4, GSYS80_H5 };

extern uint8_t GSys80_Memory[0x10000]; // the address space image; CMOS at 0x1800-0x18FF
extern M6502Context GSys80_Cpu;
extern GSys80BoardBlock GSys80_Block;

// ---- Family operations ----
int GSys80_Init();
// The board's switch, lamp (and solenoid) maps into EmuHW; the table set-up and Init install them.
void GSys80_InstallMaps();
void GSys80_Reset();
void GSys80_Shutdown();
void GSys80_Step();
int GSys80_Get_Cpu_PC(int cpu);
void GSys80_DisplayReset();
void GSys80_DisplayUpdate6();
void GSys80_DisplayUpdate7();
void GSys80_DisplayUpdateText();
int GSys80_SoundInit();
void GSys80_SoundReset();
void GSys80_SetStartButton(int action, int ms);
void GSys80_SetButtonSwitch(int button, int state);
void GSys80_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7);
void GSys80_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2);
void GSys80_FlipperInput(int left, int right);
int GSys80_SaveState(FILE* file);
int GSys80_LoadState(EmuStateCursor* cursor, int version);
void GSys80_GetNvram(uint8_t** data, uint32_t* size);

// ---- Memory and chips ----
uint8_t GSys80_ReadByte(uint16_t address);
uint16_t GSys80_ReadWord(uint16_t address);
void GSys80_WriteByte(uint16_t address, uint8_t value);
void GSys80_WriteWord(uint16_t address, uint16_t value);
// The cycles of a RIOT timer started with count and prescale (count 0 expires after one cycle).
uint32_t GSys80_RiotTimerPeriod(int count, int prescale);

// ---- Helpers for the ROM adapters and table modules (scores as 64-bit values) ----
uint64_t GSys80_ReadScore(uint16_t address);
void GSys80_WriteScore(uint16_t address, uint64_t score);
uint64_t GSys80_ReadDigitScore(uint16_t address);
void GSys80_WriteDigitScore(uint16_t address, uint64_t score);
void GSys80_ReadPlayerScores();
void GSys80_ReadDigitHighScore(uint16_t address);
uint64_t GSys80_ReadTextScore(uint16_t address);
void GSys80_ReadTextPlayerScores();
void GSys80_ReadPlayerBall();
uint64_t GSys80_ReadCmosScore(uint16_t address);
void GSys80_WriteCmosScore(uint16_t address, uint64_t score);
void GSys80_ReadCmosHighScores();
void GSys80_WriteCmosHighScores();
int GSys80_TextIsTilt(uint16_t address);
// The System 80B display's segment pattern of a character code (bit 7 adds the comma).
uint16_t GSys80_CharacterPattern(uint8_t code);
