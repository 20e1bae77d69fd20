#pragma once

// The Ravelmark board: one 6800 with 128 bytes of working RAM and 256 bytes of battery-backed
// RAM, four 2 KiB ROM parts and two PIAs through which it reaches four seven-digit player
// displays and a status display, the lamp matrix, momentary and continuous solenoids, the switch
// matrix and four DIP banks. It has no sound board: the table's ROM adapter watches RAM writes
// and a PIA line and plays the sounds itself.

#include "boards/Board6800.h"

#include "emu/core/EmuHW.h"

#include <cstdint>
#include <cstdio>

// The board's working state, saved whole in the state file (88 bytes).
struct Ravelmark_BoardBlock {
    uint32_t Cleared; // set to 0 after every instruction
    uint8_t LastCycles;
    uint8_t Reserved0[3];
    uint8_t TickCounter; // 0..9
    uint8_t Pia1Cb2;     // 1: momentary solenoids are not decoded
    uint8_t PrevPia0Cb2;
    uint8_t PrevPia1Ca2;     // stays 0: PIA 1 CA2 feeds the sound-board port
    uint8_t LampSelector[2]; // chains 1 and 2 (0..15)
    uint8_t SwitchStrobe;    // PIA 0 port A & 0x1F
    uint8_t InputSelect;     // 0 switch matrix, 1..4 DIP bank
    uint8_t LastPia0A;
    uint8_t StrobeBit5; // PIA 1 port B bit 7
    uint8_t SelfTestLevel;
    uint8_t IrqOutputs[4]; // PIA 0 A, PIA 0 B, PIA 1 A, PIA 1 B
    uint8_t IrqSum;
    uint8_t Digits; // digits per display: 7
    uint8_t LatchesOpen;
    uint8_t Column;
    uint8_t DigitLatches[5]; // players 1-4, status display
    uint8_t Toggle;
    uint8_t Rows[6][8]; // players 1-4, status, and a spare row that stays 0
    uint32_t SoundWord;
    uint8_t Reserved1[3];

    template <typename F> constexpr void Visit(F& f) {
        f(Cleared);
        f(LastCycles);
        f(Reserved0);
        f(TickCounter);
        f(Pia1Cb2);
        f(PrevPia0Cb2);
        f(PrevPia1Ca2);
        f(LampSelector);
        f(SwitchStrobe);
        f(InputSelect);
        f(LastPia0A);
        f(StrobeBit5);
        f(SelfTestLevel);
        f(IrqOutputs);
        f(IrqSum);
        f(Digits);
        f(LatchesOpen);
        f(Column);
        f(DigitLatches);
        f(Toggle);
        f(Rows);
        f(SoundWord);
        f(Reserved1);
    }
};
static_assert(Board6800_BlockSize<Ravelmark_BoardBlock>() == 88, "the Ravelmark board block is 88 bytes");

extern Board6800 Ravelmark_Board;
extern Ravelmark_BoardBlock Ravelmark_Block;

// ---- Family settings (not saved), set by the setup and the table module ----
extern BoardRomPiece Ravelmark_RomPieces[4]; // 2 KiB each
extern uint8_t (*Ravelmark_DipReader)(int bank);
extern void (*Ravelmark_RamWriteWatch)(uint16_t address, uint8_t value);
extern uint8_t (*Ravelmark_SoundStatus)();
extern void (*Ravelmark_SoundBoardPort)(uint8_t ca2, uint8_t portA);
extern void (*Ravelmark_WriteC0Hook)(uint8_t value);
extern void (*Ravelmark_WriteA0Hook)(uint8_t value);
extern uint8_t Ravelmark_FlipperCoil;  // solenoid that lets the flipper buttons through (19)
extern uint8_t Ravelmark_ButtonSwitch; // matrix switch of cabinet buttons 1 and 3 (0 none)
// DIP switch bytes: banks 1..4 read at Init (switch n = byte (n - 1) / 8, bit (n - 1) % 8).
extern uint8_t Ravelmark_DipBanks[4];

int Ravelmark_Init();
void Ravelmark_Reset();
void Ravelmark_LoadRoms();
void Ravelmark_StepFast(); // a tick every 3,125 cycles (the tables' board)
void Ravelmark_Step();     // the older boards' tick every 1,563 cycles
int Ravelmark_Get_Cpu_PC(int cpu);

uint8_t Ravelmark_ReadByte(uint16_t address);
uint16_t Ravelmark_ReadWord(uint16_t address);
void Ravelmark_WriteByte(uint16_t address, uint8_t value);
void Ravelmark_WriteWord(uint16_t address, uint16_t value);

void Ravelmark_DisplayReset();
void Ravelmark_DisplayUpdate();
int RavelmarkSnd_Init();
void RavelmarkSnd_Reset();

// state: 0 released, 1 or 2 pressed (the time is not used).
void Ravelmark_SetStartButton(int state, int ms);
void Ravelmark_SetButtonSwitch(int button, int state);
void Ravelmark_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7);
void Ravelmark_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2);

int Ravelmark_SaveState(FILE* file);
int Ravelmark_SaveStateInOrder(FILE* file, bool byteSwapped);
int Ravelmark_LoadState(EmuStateCursor* cursor, int version);
// The working RAM and the battery-backed RAM at 0x0200: 0x0000-0x02FF.
void Ravelmark_GetNvram(uint8_t** data, uint32_t* size);

// ---- Score services of the ROM adapter ----
// Packed BCD, the last byte lowest; a byte 0xFF is a blank pair that adds nothing.
void Ravelmark_ReadBcdScore(uint16_t address, EmuScore* score);
void Ravelmark_ReadPlayerScores();
void Ravelmark_ReadPlayerAndBall();
// The top score at 0x02CA into the four high scores and the grand champion.
void Ravelmark_ReadTopScore();
// Writes the low word of the score as packed BCD at 0x02CA; without an argument the grand
// champion's score.
void Ravelmark_WriteTopScore(const EmuScore& score);
void Ravelmark_WriteTopScore();

// ---- The ROM adapter of a Ravelmark table ----
// What Ravelmark_TableSetup places into EmuHW and into the board's hook variables.
struct RavelmarkAdapter {
    int (*GameInit)();
    void (*ReadGameStatus)();
    void (*WriteGameStatus)();
    int (*GetMaxBalls)();
    int (*GetNumPlayers)();
    void (*SetAdjustment)(int value);
    uint8_t (*DipReader)(int bank);
    void (*RamWriteWatch)(uint16_t address, uint8_t value);
    uint8_t (*SoundStatus)();
    void (*SoundBoardPort)(uint8_t ca2, uint8_t portA);
    void (*WriteC0)(uint8_t value);
};
// Table 46's adapter, defined with the adapters of the firm's tables.
extern const RavelmarkAdapter Ravelmark_LumbreckAdapter;
