#pragma once

// 6532 RAM-I/O-timer: up to six chips in one global table. The model keeps the ports, the PA7
// edge control, the timer prescale and the two interrupt flags, and reports the IRQ output.
// The board counts the timer (a timer write calls its timer callback; when the time is up it
// sets the timer flag and calls M6532_UpdateIrq), detects PA7 edges itself, and maps the chip's
// 128 bytes of RAM in its own memory.

#include <cstdint>

constexpr int M6532_MAX_CHIPS = 6;
constexpr int M6532_RECORD_SIZE = 16;
constexpr int M6532_STATE_SIZE = M6532_MAX_CHIPS * M6532_RECORD_SIZE; // 96 bytes

constexpr uint8_t M6532_FLAG_TIMER = 0x80;
constexpr uint8_t M6532_FLAG_PA7 = 0x40;
constexpr uint8_t M6532_PA7_ENABLED = 0x01;
constexpr uint8_t M6532_PA7_POSITIVE = 0x02;

struct M6532State {
    uint8_t Flags;      // bit 7 timer, bit 6 PA7
    uint8_t Pa7Control; // bit 0 PA7 interrupt enabled, bit 1 positive edge
    uint8_t TimerCount; // as returned by timer reads
    uint32_t Prescale;  // 1, 8, 64 or 1024 (0 before the first timer write)
    uint8_t TimerIrqEnabled;
    uint8_t ORA;
    uint8_t ORB;
    uint8_t DDRA;
    uint8_t DDRB;
    uint8_t Pa7Level; // kept by the board
    uint8_t IrqOut;   // as last reported, 0 or 1
};

struct M6532Handlers {
    uint8_t (*PortAIn)();
    void (*PortAOut)(uint8_t value);
    uint8_t (*PortBIn)();
    void (*PortBOut)(uint8_t value);
    void (*Irq)(int chip, int level);
    // After count x prescale cycles the board sets the timer flag (when clear) and calls
    // M6532_UpdateIrq.
    void (*Timer)(int chip, int count, int prescale);
};

extern M6532State M6532Chips[M6532_MAX_CHIPS];
extern M6532Handlers M6532HandlerTable[M6532_MAX_CHIPS];

int M6532_ClearHandlers();
uint8_t M6532_Read(int chip, int address);
void M6532_Write(int chip, int address, uint8_t value);
void M6532_UpdateIrq(int chip);

// The 96-byte state image of the six records, little-endian prescale, padding zero.
void M6532_SaveState(uint8_t* out);
// Reads the six records at *cursor and advances it. byteSwapped: the prescales are big-endian.
// Returns 0, changing nothing, when the image is short or a prescale is not 0, 1, 8, 64 or 1024.
int M6532_LoadState(const uint8_t** cursor, const uint8_t* end, bool byteSwapped);
