#pragma once

// The Bally MPU35 board: one 6800 with two PIAs wired together to its IRQ, two 4-bit lamp
// decoders, five numeric displays fed digit by digit, momentary solenoids selected by a 4-bit
// number, four continuous solenoids, DIP switches read through the switch port and a sound
// interface of two 4-bit nibbles per command, which the table's own sound output plays.

#include "boards/Board6800.h"

#include "emu/core/EmuHW.h"

#include <cstdint>
#include <cstdio>

// The board's working state, saved whole in the state file (88 bytes).
struct Mpu35_BoardBlock {
    uint32_t Cleared;
    uint32_t LastCycles;
    uint32_t TickCounter;   // 0..9
    uint8_t SolenoidSelect; // PIA 1 CB2 level: 0 momentary solenoids, 1 sound
    uint8_t Pia0Cb2;
    uint8_t Pia1Ca2;
    uint8_t LampAddressA;
    uint8_t LampAddressB;
    uint8_t SwitchStrobe; // bits 0-4 of PIA 0 port A
    uint8_t DipSelect;    // 0 switches, 1..4 DIP bank
    uint8_t LastPia0A;
    uint8_t StrobeBit5;
    uint8_t SelfTestLevel;
    uint8_t IrqOutputs[4]; // PIA 0 A, PIA 0 B, PIA 1 A, PIA 1 B
    uint8_t IrqAny;
    uint8_t DigitCount; // 6 or 7
    uint8_t LatchEnable;
    uint8_t DigitIndex;
    uint8_t Decoded[5]; // seven-segment patterns waiting for the latch, by display
    uint8_t FrameToggle;
    uint8_t Displays[6][8]; // displays 0..4 by digit, then 8 bytes that stay 0
    uint8_t FirstNibbleFlag;
    uint8_t SoundPending;
    uint8_t FirstNibble;
    uint8_t SoundScratch; // free for the table's sound output (a tone counter)

    template <typename F> constexpr void Visit(F& f) {
        f(Cleared);
        f(LastCycles);
        f(TickCounter);
        f(SolenoidSelect);
        f(Pia0Cb2);
        f(Pia1Ca2);
        f(LampAddressA);
        f(LampAddressB);
        f(SwitchStrobe);
        f(DipSelect);
        f(LastPia0A);
        f(StrobeBit5);
        f(SelfTestLevel);
        f(IrqOutputs);
        f(IrqAny);
        f(DigitCount);
        f(LatchEnable);
        f(DigitIndex);
        f(Decoded);
        f(FrameToggle);
        f(Displays);
        f(FirstNibbleFlag);
        f(SoundPending);
        f(FirstNibble);
        f(SoundScratch);
    }
};
static_assert(Board6800_BlockSize<Mpu35_BoardBlock>() == 88, "the MPU35 board block is 88 bytes");

extern Board6800 Mpu35_Board;
extern Mpu35_BoardBlock Mpu35_Block;
extern uint8_t Mpu35_ContinuousSolenoids; // the nibble merged into solenoid byte 2 every 5th tick

// ---- Board configuration, set by the table's setup before Init ----
extern uint8_t (*Mpu35_DipReader)(int bank);       // DIP byte of bank 1..4
extern void (*Mpu35_SoundOutput)(uint8_t command); // each assembled sound command
extern uint8_t (*Mpu35_SolenoidRemap)(uint8_t n);  // optional renumbering of momentary solenoids
extern uint8_t Mpu35_FlipperSwitch;                // switch of cabinet buttons 1 and 3 (255 none)
extern uint8_t Mpu35_FlipperSolenoid;              // solenoid that lets the flipper buttons through
extern uint8_t Mpu35_FlipperHoldSteps;             // filter calls without it before the buttons clear
extern uint8_t Mpu35_LampLimit;                    // highest address of lamp decoder B (0 = none)
extern uint32_t Mpu35_CpuClock;                    // Hz; a tick every clock / 320 cycles
extern uint32_t Mpu35_ShortTicks;                  // a tick does only the first of its due actions
extern uint32_t Mpu35_ZeroCrossDivider;            // a zero-cross interrupt every n-th tick
extern BoardRomPiece Mpu35_RomPieces[4];
// DIP switch bytes: banks 1..4 read at Init (switch n = byte (n - 1) / 8, bit (n - 1) % 8); the
// fifth byte is for table modules that keep further switches.
extern uint8_t Mpu35_DipBanks[5];

// Puts every configuration value back to the board's default.
void Mpu35_ResetConfiguration();

int Mpu35_Init();
void Mpu35_Reset();
void Mpu35_LoadRoms();
void Mpu35_Step();
bool Mpu35_Tick();
int Mpu35_Get_Cpu_PC(int cpu);

uint8_t Mpu35_ReadByte(uint16_t address);
uint16_t Mpu35_ReadWord(uint16_t address);
void Mpu35_WriteByte(uint16_t address, uint8_t value);
void Mpu35_WriteWord(uint16_t address, uint16_t value);

void Mpu35_DisplayReset();
void Mpu35_DisplayUpdate();
int Mpu35_SoundInit();
void Mpu35_SoundReset();

void Mpu35_SetStartButton(int mode, int ms);
void Mpu35_SetButtonSwitch(int button, int state);
void Mpu35_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7);
void Mpu35_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2);

int Mpu35_SaveState(FILE* file);
int Mpu35_SaveStateInOrder(FILE* file, bool byteSwapped);
int Mpu35_LoadState(EmuStateCursor* cursor, int version);
// The working RAM and the battery-backed RAM at 0x0200: 0x0000-0x02FF.
void Mpu35_GetNvram(uint8_t** data, uint32_t* size);

// ---- Score services of the ROM adapters ----
// Digits one per byte in the high nibble, lowest first; a digit 0xF ends the number, 10..14 are
// skipped; the score is stored only when a digit was found.
void Mpu35_ReadScore(uint16_t address, EmuScore* score);
// count digit bytes (digit << 4 | 0x0F, lowest first); once the value is used up 0xFF.
void Mpu35_WriteDigits(uint16_t address, uint32_t value, int count);
void Mpu35_ReadPlayerScores();
void Mpu35_WritePlayerScores();
void Mpu35_ReadHighScore(uint16_t address);
