#pragma once

// The NMOS 6502 and the 65C02 cores. Both run on the same context: the board driver owns one
// context per emulated CPU, maps its plain memory in the context's page table, fills in its memory
// callbacks for the rest, raises and lowers the interrupt lines on its fields and runs the core,
// one instruction at a time (M6502_Execute) or in runs (M6502_RunUntil), adding the cycles the
// core reports to its own clock. The stack page, the vectors and all address decoding live behind
// the page table and the callbacks.

#include <cstdint>

#include "emu/core/EmuPages.h"

using M6502Read8Fn = uint8_t (*)(uint16_t address);
using M6502Read16Fn = uint16_t (*)(uint16_t address); // low byte at address, high at address + 1
using M6502Write8Fn = void (*)(uint16_t address, uint8_t value);
using M6502Write16Fn = void (*)(uint16_t address, uint16_t value); // never called by the cores

// Status bits.
constexpr uint8_t M6502_FLAG_C = 0x01;
constexpr uint8_t M6502_FLAG_Z = 0x02;
constexpr uint8_t M6502_FLAG_I = 0x04;
constexpr uint8_t M6502_FLAG_D = 0x08;
constexpr uint8_t M6502_FLAG_B = 0x10;
constexpr uint8_t M6502_FLAG_5 = 0x20;
constexpr uint8_t M6502_FLAG_V = 0x40;
constexpr uint8_t M6502_FLAG_N = 0x80;

// Pending bits.
constexpr uint8_t M6502_PENDING_INT = 0x01;  // a line is raised: the core looks at the lines
constexpr uint8_t M6502_PENDING_HELD = 0x02; // the board holds IRQ: serving it leaves IrqLine set

constexpr uint16_t M6502_VECTOR_NMI = 0xFFFA;
constexpr uint16_t M6502_VECTOR_RESET = 0xFFFC;
constexpr uint16_t M6502_VECTOR_IRQ = 0xFFFE;

constexpr int M6502_STATE_SIZE = 32;

struct M6502Context {
    uint16_t PC;
    uint8_t X;
    uint8_t Y;
    uint8_t S; // the stack lives at 0x0100 + S
    uint8_t A;
    uint8_t P;
    uint32_t CycleTotal; // cycles since the board last took them
    uint8_t Pending;     // M6502_PENDING_INT, M6502_PENDING_HELD
    uint8_t NmiLine;     // non-zero: an NMI waits; cleared when it is served
    uint8_t IrqLine;     // non-zero: the IRQ input is asserted
    M6502Read8Fn Read8;
    M6502Read16Fn Read16;
    M6502Write8Fn Write8;
    M6502Write16Fn Write16;
    // The board's plain memory, read and written without the callbacks (emu/core/EmuPages.h).
    // Empty, every access takes the callbacks. Left as it is by M6502_LoadState.
    EmuPageMap Pages{};
};

// Base cycle counts by opcode, of every opcode of each chip, the undefined ones included (never 0).
// The 65C02 table has the NMOS counts of the documented instructions.
extern const uint8_t M6502CycleTable[256];
extern const uint8_t M65C02CycleTable[256];

// Serve a pending interrupt, if any, and run one instruction. On return cycles holds the
// cycles of the step (at least 1) and CycleTotal has grown by as many. Both return 0.
//
// While the step runs, a callback sees the context's registers as they stand, with PC at the
// instruction (at the interrupted instruction while an interrupt is taken) and CycleTotal as it
// was before the step. An undefined NMOS opcode is a one-byte step of its table count.
int M6502_Execute(M6502Context& ctx, uint8_t& cycles);
int M65C02_Execute(M6502Context& ctx, uint8_t& cycles);

// Runs steps, each as the Execute above, until CycleTotal is above
// threshold, a step has called one of the context's callbacks (the board then has something to
// look at: a register was read or written, a line may have moved) or a step may have let an
// interrupt in (CLI, PLP, RTI). A board's step loop runs on it: the run gives the same steps,
// callbacks and cycles as that many Execute calls. Every step takes a cycle at least, so a run
// ends. The cycles of the last step go to lastCycles where given. Returns the steps run (1 at
// least).
uint32_t M6502_RunUntil(M6502Context& ctx, uint32_t threshold, uint8_t* lastCycles = nullptr);
uint32_t M65C02_RunUntil(M6502Context& ctx, uint32_t threshold, uint8_t* lastCycles = nullptr);

// M65C02_RunUntil with afterStep called after every step with the step's cycles: another chip that
// the board runs in step with the CPU. afterStep may raise and lower the context's lines (the next
// step looks at them) but not look at or change its registers: they stand in the context only
// once the run has returned.
uint32_t M65C02_RunEach(M6502Context& ctx, uint32_t threshold, void (*afterStep)(uint8_t cycles),
                        uint8_t* lastCycles = nullptr);

// M65C02_RunUntil logging each step's cycles at log[*logged] and counting them in *logged: another
// chip that the board runs in step with the CPU, in batches. The run ends also when *logged
// reaches capacity (it must start below). A callback may take up the log and set *logged back.
uint32_t M65C02_RunLogged(M6502Context& ctx, uint32_t threshold, uint16_t* log, int* logged, int capacity,
                          uint8_t* lastCycles = nullptr);

// Two 65C02s of one board, one step each in turn as two Execute calls with cycles 0 would run
// them: a step of first, then one of second, which skips when ratio is above 0 and skip (the
// steps it has skipped so far, kept by the board) is below ratio. Runs until first's CycleTotal is
// above threshold; a callback of either may raise or lower the other's lines and look at or
// change its context. The cycles of first's last step go to lastCycles where given. Returns the
// steps of both.
uint32_t M65C02_RunPair(M6502Context& first, M6502Context& second, uint32_t threshold, int32_t ratio,
                        uint32_t& skip, uint8_t* lastCycles = nullptr);

// 0 PC, 1 X, 2 Y, 3 S, 4 A, 5 P, 6 NmiLine, 7 IrqLine; any other index answers 0.
uint32_t M6502_GetReg(const M6502Context& ctx, int index);

// Bit 0 of Pending = a line is raised; bit 1 stays as it is.
void M6502_UpdatePending(M6502Context& ctx);

// Writes the 32-byte state image of the context at out, little-endian; padding and the four
// callback slots are written as zero.
void M6502_SaveState(const M6502Context& ctx, uint8_t* out);

// Reads a 32-byte state image at *cursor into the context and advances the cursor by 32.
// byteSwapped is the state file's byte-order flag (EmuHW.StateByteSwapped): the image's
// 16- and 32-bit fields are then big-endian. The stored callback slots are ignored and the
// context keeps its callbacks. Returns 0, changing nothing, when fewer than 32 bytes remain
// before end. Serves both cores.
int M6502_LoadState(const uint8_t** cursor, const uint8_t* end, M6502Context* ctx, bool byteSwapped);
