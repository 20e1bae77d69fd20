#pragma once

// CD4094 8-bit shift registers with output latch: up to twelve chips in one global table. The
// board writes a chip's STROBE, OUTPUT ENABLE and DATA levels straight into its record and
// calls HC4094_SetClock with each new CLOCK level; the parallel outputs and the serial outputs
// QS and QS' come back through callbacks (a chain copies QS of one chip into DATA of the next).

#include <cstdint>

constexpr int HC4049_MAX_CHIPS = 12;
constexpr int HC4094_RECORD_SIZE = 9;
constexpr int HC4094_STATE_SIZE = HC4049_MAX_CHIPS * HC4094_RECORD_SIZE; // 108 bytes

struct HC4094State {
    uint8_t Shift;
    uint8_t Latch;
    uint8_t Clock;        // CLOCK level last seen, 0 or 1
    uint8_t Strobe;       // written by the board
    uint8_t OutputEnable; // written by the board
    uint8_t Data;         // written by the board, bit 0 counts
    uint8_t QS;           // last bit shifted out on a rising edge
    uint8_t QSPrime;      // last bit presented on a falling edge
    uint8_t ShiftedOut;   // the bit shifted out by the last rising edge
};
static_assert(sizeof(HC4094State) == HC4094_RECORD_SIZE, "a 4094 record is 9 bytes");

struct HC4094Handlers {
    void (*Parallel)(uint8_t latch);
    void (*QS)(uint8_t bit);
    void (*QSPrime)(uint8_t bit);
};

extern HC4094State HC4094Chips[HC4049_MAX_CHIPS];
extern HC4094Handlers HC4094HandlerTable[HC4049_MAX_CHIPS];

int HC4094_ClearHandlers();
void HC4094_SetClock(int chip, int level);

void HC4094_SaveState(uint8_t* out);
int HC4094_LoadState(const uint8_t** cursor, const uint8_t* end);
