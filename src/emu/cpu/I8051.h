#pragma once

// The 8051 core: one instance, run by the Alvin G board for its display controller. The board
// installs the memory callbacks in I8051Memory, maps its plain code memory and external RAM in
// I8051CodePages and I8051DataPages, resets the core, hands it budgets of oscillator clocks,
// raises IE0/IE1 in TCON for its external interrupts and saves and loads the core with the
// machine state.

#include "emu/core/EmuPages.h"

#include <cstdint>

// Special function registers, in the order of the saved record.
enum I8051Sfr : int {
    SFR_P0,
    SFR_SP,
    SFR_DPL,
    SFR_DPH,
    SFR_PCON,
    SFR_TCON,
    SFR_TMOD,
    SFR_TL0,
    SFR_TL1,
    SFR_TH0,
    SFR_TH1,
    SFR_P1,
    SFR_SCON,
    SFR_SBUF,
    SFR_P2,
    SFR_IE,
    SFR_P3,
    SFR_IP,
    SFR_PSW,
    SFR_ACC,
    SFR_B,
    SFR_COUNT
};

// Their addresses.
constexpr uint8_t I8051_ADDR_P0 = 0x80, I8051_ADDR_SP = 0x81, I8051_ADDR_DPL = 0x82, I8051_ADDR_DPH = 0x83,
                  I8051_ADDR_PCON = 0x87, I8051_ADDR_TCON = 0x88, I8051_ADDR_TMOD = 0x89,
                  I8051_ADDR_TL0 = 0x8A, I8051_ADDR_TL1 = 0x8B, I8051_ADDR_TH0 = 0x8C, I8051_ADDR_TH1 = 0x8D,
                  I8051_ADDR_P1 = 0x90, I8051_ADDR_SCON = 0x98, I8051_ADDR_SBUF = 0x99, I8051_ADDR_P2 = 0xA0,
                  I8051_ADDR_IE = 0xA8, I8051_ADDR_P3 = 0xB0, I8051_ADDR_IP = 0xB8, I8051_ADDR_PSW = 0xD0,
                  I8051_ADDR_ACC = 0xE0, I8051_ADDR_B = 0xF0;

// TCON bits.
constexpr uint8_t I8051_TCON_IT0 = 0x01, I8051_TCON_IE0 = 0x02, I8051_TCON_IT1 = 0x04, I8051_TCON_IE1 = 0x08,
                  I8051_TCON_TR0 = 0x10, I8051_TCON_TF0 = 0x20, I8051_TCON_TR1 = 0x40, I8051_TCON_TF1 = 0x80;
// PSW bits.
constexpr uint8_t I8051_PSW_P = 0x01, I8051_PSW_OV = 0x04, I8051_PSW_RS0 = 0x08, I8051_PSW_RS1 = 0x10,
                  I8051_PSW_AC = 0x40, I8051_PSW_CY = 0x80;
// SCON bits.
constexpr uint8_t I8051_SCON_RI = 0x01, I8051_SCON_TI = 0x02;

constexpr int I8051_CPU_TYPE = 8051;
constexpr int I8051_STATE_SIZE = 340;  // the core's record
constexpr int I8051_TX_STATE_SIZE = 5; // the serial transmitter, saved right after the record

using I8051SerialFn = void (*)(uint8_t value);
using I8051OtherFn = void (*)();
using I8051MapperFn = uint32_t (*)(uint32_t address, uint32_t mask);
using I8051RamReadFn = uint8_t (*)(uint8_t address);
using I8051RamWriteFn = void (*)(uint8_t address, uint8_t value);

// The one instance. Saved field by field as the 340-byte record.
struct I8051State {
    uint16_t PPC; // address of the instruction being executed
    uint16_t PC;
    uint16_t CpuType;        // always 8051
    uint8_t ServiceVector;   // vector of the interrupt in service, 0xFF when none
    uint8_t ServicePriority; // 1 high, 0 low
    uint8_t ReadLatch;       // set while a read-modify-write instruction runs
    uint32_t LastClocks;     // clocks of the last instruction
    uint32_t Int0Line;       // kept by the board for its edge detection
    uint32_t Int1Line;
    uint8_t ChosenVector; // the interrupt chosen by the last check, 0 when none
    uint32_t ChosenPriority;
    uint32_t HoldOff; // non-zero for the rest of an instruction that wrote IE or IP, or RETI
    uint8_t Sfr[SFR_COUNT];
    uint8_t Ram[256]; // 0x80 to 0xFF are only filled at reset and carried in the state
    I8051OtherFn UnusedSlot;
    I8051SerialFn SerialTransmit;
    I8051OtherFn SecondCallback;
    I8051RamReadFn RamRead; // 0x00-0x7F internal RAM, 0x80-0xFF the special function registers
    I8051RamWriteFn RamWrite;
    I8051MapperFn AddressMapper;
};

// The serial transmitter.
struct I8051Transmitter {
    uint8_t TimerBaud; // 0: bit times are counted from instruction clocks; 1: from timer 1 overflows
    uint8_t Busy;
    uint8_t Byte;
    uint8_t BitTimes;  // bit times left
    uint8_t Remainder; // clocks (0 to 11), or timer 1 overflows, towards the next bit time
};

// The board's callbacks (one global set, installed before the reset). ReadMemory, WriteMemory,
// ReadPort and WritePort may look at and change the core: its PC, timers and LastClocks are up to
// date around them, and the run takes up what they change. ReadOpcode and ReadArgument only read
// code and leave the core alone: around them I8051.PC is up to date for an opcode, and the timers
// and LastClocks may lag the run.
struct I8051MemoryInterface {
    uint8_t (*ReadOpcode)(uint32_t address);
    uint8_t (*ReadArgument)(uint32_t address);
    uint8_t (*ReadMemory)(uint32_t address); // code below 0x10000, external data at 0x10000 + address
    void (*WriteMemory)(uint32_t address, uint8_t value);
    uint8_t (*ReadPort)(int port);
    void (*WritePort)(int port, uint8_t value);
    int32_t CycleBudget;                                // clocks left in the current run
    void (*WriteCode)(uint32_t address, uint8_t value); // filled by the board, never called
    uint8_t (*ReadCode)(uint32_t address);              // filled by the board, never called
};

// The slots that the reset moves into the instance (and then empties).
struct I8051StagedCallbacks {
    I8051SerialFn SerialTransmit;
    I8051OtherFn SecondCallback;
    I8051MapperFn AddressMapper;
};

extern I8051State I8051;
extern I8051Transmitter I8051Tx;
extern I8051MemoryInterface I8051Memory;
extern I8051StagedCallbacks I8051Staged;

// The code memory (opcodes, operands and MOVC) and the external data memory (MOVX) read and
// written straight from the board's memory: a page without an entry goes through I8051Memory
// (code reads to ReadOpcode, ReadArgument and ReadMemory, external data to ReadMemory and
// WriteMemory at 0x10000 + address). The data pages are not used while an address mapper is
// installed. Nothing here is saved with the state or touched by the reset: the board maps the
// pages after its init and reset, after a bank switch and after a state load.
extern EmuPageMap I8051CodePages;
extern EmuPageMap I8051DataPages;

// Oscillator clocks by opcode.
extern const uint8_t I8051CycleTable[256];

void I8051_Reset();
// Runs instructions until the budget (oscillator clocks) is used; returns the clocks used.
int I8051_Execute(int budget);
// Runs each of count budgets in turn, as that many calls of I8051_Execute would, in one run of
// the loop: the way a board hands out the short budgets of its main CPU's instructions. Returns
// the clocks the last budget used (0 for none).
int I8051_ExecuteEach(const uint16_t* budgets, int count);
// Takes a pending interrupt when one may be taken: 24 clocks when it did, else 0.
int I8051_CheckInterrupts();
// 0 PC, 1 SP, 2 PSW, 3 ACC, 4 zero, 5 DPH, 6 DPL, 7 IE, 8-15 R0-R7 of the current bank,
// 16 bank number, 17 PPC, 255 B; any other index 0.
uint32_t I8051_GetReg(int index);

// The core's internal services, also the board's way to touch registers.
uint8_t I8051_ReadSfr(uint8_t address);
void I8051_WriteSfr(uint8_t address, uint8_t value);

// Writes the 340-byte record and then the 5 transmitter bytes (345 bytes) at out,
// little-endian; padding and callback slots are written as zero.
void I8051_SaveState(uint8_t* out);

// Reads the 340-byte record and the 5 transmitter bytes at *cursor and advances the cursor.
// byteSwapped is the state file's byte-order flag. The callbacks installed before the load stay.
// Returns 0, changing nothing, when the image is short or its CPU type is not 8051.
int I8051_LoadState(const uint8_t** cursor, const uint8_t* end, bool byteSwapped);
