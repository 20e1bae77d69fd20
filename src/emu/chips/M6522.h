#pragma once

// 6522 versatile interface adapter: up to six chips in one global table. The model keeps the
// registers, passes port outputs and the CA2/CB2 levels to the board, reads port inputs from
// it and reports the IRQ output. The board counts the timers: a write that starts one calls the
// board's timer callback with the count, and the board calls M6522_Timer1Expired or
// M6522_Timer2Expired when it has run out. The board also detects CA1 edges itself (setting
// IFR bit 1 and calling M6522_UpdateIrq).

#include <cstdint>

constexpr int M6522_MAX_CHIPS = 6;
constexpr int M6522_RECORD_SIZE = 22;
constexpr int M6522_STATE_SIZE = M6522_MAX_CHIPS * M6522_RECORD_SIZE; // 132 bytes

// One chip; every field is one byte, in the order of the saved record.
struct M6522State {
    uint8_t ORA;
    uint8_t ORB;
    uint8_t DDRA;
    uint8_t DDRB;
    uint8_t CA1; // input level, kept by the board for its edge detection
    uint8_t CA2; // output level as last sent
    uint8_t CB1; // reserved
    uint8_t CB2; // output level as last sent
    uint8_t T1CounterLow;
    uint8_t T1CounterHigh;
    uint8_t T1LatchLow;
    uint8_t T1LatchHigh;
    uint8_t T2CounterLow;
    uint8_t T2CounterHigh;
    uint8_t T2LatchLow;
    uint8_t T2LatchHigh;
    uint8_t SR;
    uint8_t ACR;
    uint8_t PCR;
    uint8_t IFR;    // bit 7 follows the IRQ output
    uint8_t IER;    // enable bits 0 to 6
    uint8_t IrqOut; // IRQ output as last reported, 0 or 1
};
static_assert(sizeof(M6522State) == M6522_RECORD_SIZE, "a 6522 record is 22 bytes");

// The board's connections of one chip; empty slots are skipped (an empty input reads as 0).
struct M6522Handlers {
    uint8_t (*PortAIn)();
    void (*PortAOut)(uint8_t value);
    uint8_t (*PortBIn)();
    void (*PortBOut)(uint8_t value);
    void (*CA2Out)(uint8_t level);
    void (*CB2Out)(uint8_t level);
    void (*Irq)(int chip, int level);
    void (*Timer)(int chip, int timer,
                  int count); // count in CPU cycles; timer 1, or 2 (timer 2 or shift clock)
    void (*ShiftRegister)(int chip);
    int32_t NotifyAlways; // non-zero: every IRQ update calls Irq, not only a change
};

// IFR / IER bits.
constexpr uint8_t M6522_INT_CA2 = 0x01, M6522_INT_CA1 = 0x02, M6522_INT_SR = 0x04, M6522_INT_CB2 = 0x08,
                  M6522_INT_CB1 = 0x10, M6522_INT_T2 = 0x20, M6522_INT_T1 = 0x40, M6522_INT_IRQ = 0x80;

extern M6522State M6522Chips[M6522_MAX_CHIPS];
extern M6522Handlers M6522HandlerTable[M6522_MAX_CHIPS];

// Empties the handler slots of all six chips; returns 1.
int M6522_ClearHandlers();
uint8_t M6522_Read(int chip, int reg);
void M6522_Write(int chip, int reg, uint8_t value);
void M6522_Timer1Expired(int chip);
void M6522_Timer2Expired(int chip);
void M6522_UpdateIrq(int chip);

// The 132-byte state image of the six records.
void M6522_SaveState(uint8_t* out);
// Reads the six records at *cursor and advances it; 0, changing nothing, when the image is short.
int M6522_LoadState(const uint8_t** cursor, const uint8_t* end);
