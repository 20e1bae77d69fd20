#pragma once

// 8255 programmable peripheral interface: up to six chips in one global table. The model keeps
// the port latches and the control word and passes every port access to the board's callbacks
// (port C as a whole byte or as two 4-bit halves). Only the direction bits of the mode word
// count. Misuse is reported through the chip log.

#include <cstdint>

constexpr int I8255_MAX_CHIPS = 6;
constexpr int I8255_RECORD_SIZE = 8;
constexpr int I8255_STATE_SIZE = I8255_MAX_CHIPS * I8255_RECORD_SIZE; // 48 bytes

// Control word bits: the port or half is an input.
constexpr uint8_t I8255_CTRL_CL_IN = 0x01;
constexpr uint8_t I8255_CTRL_B_IN = 0x02;
constexpr uint8_t I8255_CTRL_CU_IN = 0x08;
constexpr uint8_t I8255_CTRL_A_IN = 0x10;

struct I8255State {
    uint8_t PortA;
    uint8_t PortB;
    uint8_t PortC;
    uint8_t PortCLower; // 0 to 15
    uint8_t PortCUpper; // 0 to 15
    uint8_t Control;
    uint8_t HasPortCIn;  // 1: a whole-byte port C input callback was there at I8255_Init
    uint8_t HasPortCOut; // 1: a whole-byte port C output callback was there at I8255_Init
};
static_assert(sizeof(I8255State) == I8255_RECORD_SIZE, "an 8255 record is 8 bytes");

struct I8255Handlers {
    uint8_t (*PortAIn)();
    void (*PortAOut)(uint8_t value);
    uint8_t (*PortBIn)();
    void (*PortBOut)(uint8_t value);
    uint8_t (*PortCIn)();
    void (*PortCOut)(uint8_t value);
    uint8_t (*PortCLowerIn)();            // 0 to 15
    void (*PortCLowerOut)(uint8_t value); // 0 to 15
    uint8_t (*PortCUpperIn)();
    void (*PortCUpperOut)(uint8_t value);
};

// The chip records are zero at program start and survive board resets and handler changes; a
// machine set up for a table starts on cleared records (I8255_ResetChips), as the first one did.
extern I8255State I8255Chips[I8255_MAX_CHIPS];
extern I8255Handlers I8255HandlerTable[I8255_MAX_CHIPS];

int I8255_ClearHandlers();
// The power-on state of all six chips: every latch, control word and port C mark of the records
// cleared, no handler called.
void I8255_ResetChips();
// Marks the whole-byte port C callbacks of chips 0 to 3 and traces the start-up line.
void I8255_Init();
uint8_t I8255_Read(int chip, int address);
void I8255_Write(int chip, int address, uint8_t value);

void I8255_SaveState(uint8_t* out);
int I8255_LoadState(const uint8_t** cursor, const uint8_t* end);
