#pragma once

// The Corvexa board: a main 6809 with banked ROM that runs the game and a second 6809 on the
// dot-matrix display board with its own banked ROM, a 6845 and a one-byte command latch between
// the two. The sound board is not emulated: one of two small simulators turns the bytes of the
// sound latch into played sound commands. Both CPUs run in lockstep and take a FIRQ on a fixed
// tick.

#include "boards/BoardRom.h"

#include "emu/core/EmuHW.h"
#include "emu/cpu/M6809.h"

#include <cstdint>
#include <cstdio>

constexpr uint32_t CORVEXA_MAIN_ROM_SIZE = 0x20000;
constexpr uint32_t CORVEXA_DMD_ROM_SIZE = 0x80000;
constexpr uint32_t CORVEXA_TICK_CYCLES = 1953;

// ---- Family settings ----
extern BoardRomSlot Corvexa_MainRom;
extern BoardRomSlot Corvexa_DmdRom;
// The set-up's flipper coils of the table: power and hold coil of the left, right, second left
// and second right flipper; a number of 0 or less is no coil.
extern int8_t Corvexa_DefaultFlipperCoils[8];
// The eight coils in use: those of the table definition's "FlipperSolenoids" row, which the table
// loader writes (Board_FlipperCoils), or while it names none the set-up's defaults.
const int8_t* Corvexa_FlipperCoilsInUse();
// Table-module hooks behind EmuHW's solenoid-bank slots (the set-up places forwarders there for
// the tables that have them).
struct CorvexaTableHooks {
    void (*SolenoidBank)(int bank, int value);
};
extern CorvexaTableHooks Corvexa_TableHooks;
void Corvexa_ForwardSolenoidBank2(int value);
void Corvexa_ForwardSolenoidBank3(int value);

// ---- Board state ----
struct CorvexaBoardBlock {
    uint8_t Tick; // 0..31
    uint8_t RomBank;
    uint8_t SwitchColumn;
    uint8_t Reserved0;
    uint16_t LampMask;
    uint8_t LampRow;
    uint8_t AuxLatch;
    uint8_t LastAuxControl;
    uint8_t Reserved1[3];
};
static_assert(sizeof(CorvexaBoardBlock) == 12, "the Corvexa board block is 12 bytes");

struct CorvexaDmdBlock {
    uint8_t RomBank;
    uint8_t Command;
    uint8_t Busy;
    uint8_t Status;
    uint8_t AuxColumn;
    uint8_t AuxPosition;
    uint8_t AuxRing[4];
    uint8_t Reserved[3];
};
static_assert(sizeof(CorvexaDmdBlock) == 13, "the Corvexa display block is 13 bytes");

struct CorvexaSoundBlock {
    uint8_t Prefix;
    uint8_t Count;
    uint8_t LastPrefix;
    uint8_t SecondGeneration;
};
static_assert(sizeof(CorvexaSoundBlock) == 4);

extern uint8_t Corvexa_Memory[0x10000];
extern uint8_t CorvexaDmd_Memory[0x10000];
extern M6809Context Corvexa_Cpu;
extern M6809Context CorvexaDmd_Cpu;
extern CorvexaBoardBlock Corvexa_Block;
extern CorvexaDmdBlock CorvexaDmd_Block;
extern CorvexaSoundBlock CorvexaSnd_Block;

// ---- Family operations ----
int Corvexa_Init();
void Corvexa_Reset();
void Corvexa_Step();
int Corvexa_Get_Cpu_PC(int cpu);
void Corvexa_SetStartButton(int state, int ms);
void Corvexa_SetButtonSwitch(int button, int state);
void Corvexa_SetServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7);
// EmuHW.FilterFlipperButtons of this board (and of the newer WPC boards): each state is 1 while
// either coil of its flipper is on, else 0.
void Corvexa_FlipperButtonsFromCoils(int* left, int* right, int* left2, int* right2);
int Corvexa_SaveState(FILE* file);
int Corvexa_LoadState(EmuStateCursor* cursor, int version);
void Corvexa_GetNvram(uint8_t** data, uint32_t* size);
void Corvexa_OnAuxControl(int value);
void Corvexa_AuxDisplayReceive(uint8_t b);

uint8_t Corvexa_ReadByte(uint16_t address);
uint16_t Corvexa_ReadWord(uint16_t address);
void Corvexa_WriteByte(uint16_t address, uint8_t value);
void Corvexa_WriteWord(uint16_t address, uint16_t value);

// ---- The display board ----
int CorvexaDmd_Init();
void CorvexaDmd_Reset();
void CorvexaDmd_Update();
uint8_t CorvexaDmd_ReadByte(uint16_t address);
uint16_t CorvexaDmd_ReadWord(uint16_t address);
void CorvexaDmd_WriteByte(uint16_t address, uint8_t value);
void CorvexaDmd_WriteWord(uint16_t address, uint16_t value);

// ---- The sound simulators ----
int CorvexaSnd_Init();
int CorvexaSnd_Init2();
void CorvexaSnd_Reset();
void CorvexaSnd_Reset2();
void CorvexaSnd_Write(int value);
void CorvexaSnd_Write2(int value);
void CorvexaSnd_PlayCommand(int prefix, int byte);
void CorvexaSnd_FormatSampleName(int command, char* buffer);

// ---- Score services (n = EmuHW.ScoreBytes, most significant BCD byte first) ----
uint64_t Corvexa_ReadBcdScore(uint16_t address);
void Corvexa_WriteBcdScore(uint16_t address, uint64_t score);
void Corvexa_ReadPlayerScores(uint16_t base);
void Corvexa_ReadHighScores(uint16_t initials, uint16_t scores);
void Corvexa_WriteHighScores(uint16_t initials, uint16_t scores);
