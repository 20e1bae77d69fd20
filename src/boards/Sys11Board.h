#pragma once

// The System 11 board: one 6800 with six PIAs, a write-only switched-solenoid latch, alphanumeric
// and numeric displays and a sound board that is not emulated (the sound simulator plays the
// commands through the table's command table). The driver runs one step of 16 ticks per frame.

#include "boards/Board6800.h"

#include "emu/core/EmuHW.h"

#include <cstdint>
#include <cstdio>

// The board's working state, saved whole in the state file (292 bytes).
struct Sys11_BoardBlock {
    uint32_t Cleared;       // cleared after every instruction
    uint32_t LastCycles;    // cycles of the last instruction
    uint32_t TickCounter;   // 0..31
    uint32_t LampStrobe;    // last byte written to PIA 1 port B
    uint32_t LampData;      // complement of the last byte written to PIA 1 port A
    uint32_t SwitchStrobe;  // last byte written to PIA 4 port B
    uint32_t AcSelect;      // 0 or 1
    uint32_t FlipperEnable; // 1 while PIA 0's CB2 output is low
    uint32_t DisplayStrobe; // 0..15
    // Segment latches L0 (PIA 3 B), L1 (PIA 3 A), L2 (PIA 2 B), L3 (PIA 5 A) by display column.
    uint8_t Latch[4][64];

    template <typename F> constexpr void Visit(F& f) {
        f(Cleared);
        f(LastCycles);
        f(TickCounter);
        f(LampStrobe);
        f(LampData);
        f(SwitchStrobe);
        f(AcSelect);
        f(FlipperEnable);
        f(DisplayStrobe);
        f(Latch);
    }
};
static_assert(Board6800_BlockSize<Sys11_BoardBlock>() == 292, "the System 11 board block is 292 bytes");

// The sound latches, saved after the board block (6 bytes).
struct Sys11_SoundBlock {
    uint16_t PendingCommand;
    uint8_t CpuLatch;     // CPU-board sound latch (PIA 0 port A)
    uint8_t PrevCa2;      // previous level of PIA 0's CA2
    uint8_t AudioLatch;   // audio-board latch (PIA 5 port B)
    uint8_t PrevAudioCb2; // previous level of PIA 5's CB2

    template <typename F> constexpr void Visit(F& f) {
        f(PendingCommand);
        f(CpuLatch);
        f(PrevCa2);
        f(AudioLatch);
        f(PrevAudioCb2);
    }
};
static_assert(Board6800_BlockSize<Sys11_SoundBlock>() == 6, "the System 11 sound block is 6 bytes");

extern Board6800 Sys11_Board;
extern Sys11_BoardBlock Sys11_Block;
extern Sys11_SoundBlock Sys11_Sound;
extern uint8_t Sys11_SoundReply;    // what the CPU reads from PIA 5 port B
extern uint8_t Sys11_LastAudioByte; // last byte written to PIA 5 port B
// Where the machine keeps the players' scores (packed BCD, EmuHW.ScoreBytes each, from player 1).
constexpr uint16_t SYS11_PLAYER_SCORES = 0x200;
// ROM pieces: 16 KiB copied to 0x4000 and 32 KiB copied to 0x8000 at every reset.
extern BoardRomPiece Sys11_RomPieces[2];

// Setup flags, cleared at the start of each System 11 setup.
extern uint8_t Sys11_AcOnBit5;          // the A/C select is bit 5 of PIA 0 port B, not bit 3
extern uint8_t Sys11_AudioOutputsLow;   // audio-board bytes below 32 drive solenoids 33-37
extern uint8_t Sys11_SoundStrobeRising; // the CPU-board strobe sends on its rising edge

// ---- Family operations ----
int Sys11_Init();
void Sys11_Reset();
void Sys11_Step();
int Sys11_Get_Cpu_PC(int cpu);
// One tick; true when the step ends.
bool Sys11_Tick();

uint8_t Sys11_ReadByte(uint16_t address);
uint16_t Sys11_ReadWord(uint16_t address);
void Sys11_WriteByte(uint16_t address, uint8_t value);
void Sys11_WriteWord(uint16_t address, uint16_t value);

void Sys11_DisplayReset();
void Sys11_DisplayUpdateMixed(); // variants below 5
void Sys11_DisplayUpdate16();    // variants 5, 6, 8, 10, 11
void Sys11_DisplayUpdate7();     // variant 7

int Sys11_SoundInit();
void Sys11_SoundReset();
void Sys11_SoundCommand(int command);
// The channel the simulator plays a command on: -999 without a command table, else the row's
// channel with -1 as 7, and 4 as 5 for a row that ducks.
int Sys11_CommandChannel(int command);
void Sys11_FormatSampleName(int command, char* text);

void Sys11_SetButtonSwitch(int button, int state);
void Sys11_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7);
void Sys11_FilterFlipperButtons(int* left, int* right, int* extra1, int* extra2);

int Sys11_SaveState(FILE* file);
// The same sections in either byte order (the state file writes its own order).
int Sys11_SaveStateInOrder(FILE* file, bool byteSwapped);
int Sys11_LoadState(EmuStateCursor* cursor, int version);
void Sys11_GetNvram(uint8_t** data, uint32_t* size);

// ---- Score services of the ROM adapters ----
void Sys11_ReadBcd(uint16_t address, EmuScore* score);
void Sys11_WriteBcd(uint16_t address, const EmuScore& score);
void Sys11_ReadPlayerScores();
void Sys11_WritePlayerScores();
void Sys11_ReadHighScores(uint16_t scoreAddress, uint16_t initialsAddress);
void Sys11_WriteHighScores(uint16_t scoreAddress, uint16_t initialsAddress);

// The sound board's answer to the CPU: the reply byte and one active edge on PIA 5 CB1.
void Sys11_SendSoundReply(uint8_t value);
