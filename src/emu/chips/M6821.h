#pragma once

// MC6821 peripheral interface adapter: up to six chips, each with two 8-bit ports and their
// direction registers, two control registers, the CA1/CB1 interrupt inputs, CA2/CB2 as outputs
// and two IRQ outputs. The 6800 boards map the chips into their CPU's address space and
// connect the port lines to their switch matrix, lamps, solenoids, displays and sound latch
// through the handler blocks.

#include <cstdint>

constexpr int M6821_MAX_CHIPS = 6;

// One chip. Every field is one byte, so the array of six records is the 84-byte state image
// as it stands.
struct M6821State {
    uint8_t ORA;       // output register A
    uint8_t ORB;       // output register B
    uint8_t CRA;       // control register A, bits 0 to 5 as last written
    uint8_t CRB;       // control register B, bits 0 to 5
    uint8_t CA1;       // last level of input CA1, 0 or 1
    uint8_t CA2;       // output level of CA2, 0 or 1
    uint8_t CB1;       // last level of input CB1
    uint8_t CB2;       // output level of CB2
    uint8_t DDRA;      // data direction register A (bit set: the line is an output)
    uint8_t DDRB;      // data direction register B
    uint8_t IrqA1Flag; // CA1 interrupt flag, non-zero when set
    uint8_t IrqB1Flag; // CB1 interrupt flag
    uint8_t IrqAOut;   // IRQA output level last reported, 0 or 1
    uint8_t IrqBOut;   // IRQB output level last reported
};
static_assert(sizeof(M6821State) == 14, "a chip record is 14 bytes");

constexpr int M6821_STATE_SIZE = M6821_MAX_CHIPS * 14;        // 84 bytes, state versions 6 on
constexpr int M6821_LEGACY_STATE_SIZE = M6821_MAX_CHIPS * 16; // 96 bytes, state versions up to 5

// The board's connections of one chip. Any entry may be empty: an empty entry is skipped and an
// empty input reads as 0. The handlers get no chip number: every chip has its own block.
struct M6821Handlers {
    uint8_t (*InputA)();            // port A read while at least one of its lines is an input
    void (*OutputA)(uint8_t lines); // ORA masked by DDRA when port A's outputs are written
    uint8_t (*InputB)();
    void (*OutputB)(uint8_t lines);
    void (*CA2Output)(uint8_t level); // when CA2's output level changes
    void (*CB2Output)(uint8_t level); // when CB2's output level is set
    void (*IrqA)(uint8_t level);      // when the IRQA output changes
    void (*IrqB)(uint8_t level);      // when the IRQB output changes
};

// The chip records and the handler blocks, indexed by the chip number. The records are zero at
// program start and survive board resets and handler changes; a machine set up for a table starts
// on cleared records (M6821_ResetChips), as at power-on.
extern M6821State M6821Chips[M6821_MAX_CHIPS];
extern M6821Handlers M6821HandlerBlocks[M6821_MAX_CHIPS];

// Empties the handler blocks of all six chips; the chip records stay as they are. Returns 1.
int M6821_ClearHandlers();

// The power-on state of all six chips: every register, interrupt flag and line level of the
// records cleared (all lines inputs), no handler called.
void M6821_ResetChips();

// Register 0 port A data or DDRA, 1 CRA, 2 port B data or DDRB, 3 CRB.
uint8_t M6821_Read(uint8_t chip, uint16_t reg);
void M6821_Write(uint8_t chip, uint16_t reg, uint8_t value);

// Recompute a side's IRQ output and report a change to its handler.
void M6821_UpdateIrqA(uint8_t chip);
void M6821_UpdateIrqB(uint8_t chip);

// Pass value masked by the direction register to the output handler (nothing while the port
// has no output lines).
void M6821_OutputA(uint8_t chip, uint8_t value);
void M6821_OutputB(uint8_t chip, uint8_t value);

// The value of a port as the CPU reads it: output lines read back the output register.
uint8_t M6821_ReadPortA(uint8_t chip);
uint8_t M6821_ReadPortB(uint8_t chip);

// A new level (0 or 1) on input CA1 or CB1: the edge selected by bit 1 of the side's control
// register sets the interrupt flag and updates the IRQ output. A board that signals a pulse
// applies 1 and then 0.
void M6821_SetCA1(uint8_t chip, uint8_t level);
void M6821_SetCB1(uint8_t chip, uint8_t level);

// Writes the 84-byte image of the six records at out.
void M6821_SaveState(uint8_t* out);

// Reads the six records from the state image at *cursor, which must not run past end, and
// advances the cursor. Versions above 5 hold the 84-byte layout, earlier ones the 96-byte one.
// Returns 1, or 0 with the records cleared (and the cursor where it was) when the image is short.
// No handler is called.
int M6821_LoadState(const uint8_t** cursor, const uint8_t* end, uint16_t version);
int M6821_LoadLegacyState(const uint8_t** cursor, const uint8_t* end);
