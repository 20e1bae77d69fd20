#pragma once

// The 6800/6802 CPU core. The core has no memory of its own: it reads and writes the pages that
// its context's page table maps (the board's RAM and ROM) directly, and every other byte through
// the four callbacks of its context, which the board driver fills with its address decoding. The
// driver resets the context, raises interrupt requests on its fields and runs the CPU with
// M6800_RunUntil, or calls M6800_Execute once per instruction, adding the reported cycles to
// CycleCount against its tick threshold.

#include <cstdint>

#include "emu/core/EmuPages.h"

using M6800Read8Fn = uint8_t (*)(uint16_t address);
using M6800Read16Fn = uint16_t (*)(uint16_t address); // big-endian: high byte at the address
using M6800Write8Fn = void (*)(uint16_t address, uint8_t value);
using M6800Write16Fn = void (*)(uint16_t address, uint16_t value); // high byte at the address

// Condition code bits. Bits 6 and 7 are plain storage, written only by TAP and RTI.
constexpr uint8_t M6800_CC_C = 0x01;
constexpr uint8_t M6800_CC_V = 0x02;
constexpr uint8_t M6800_CC_Z = 0x04;
constexpr uint8_t M6800_CC_N = 0x08;
constexpr uint8_t M6800_CC_I = 0x10;
constexpr uint8_t M6800_CC_H = 0x20;

// IntFlags bits.
constexpr uint8_t INT_PENDING = 0x01; // an interrupt line is raised; the core looks at the lines
constexpr uint8_t IRQ_HELD = 0x02;    // the IRQ line is level-driven: the core never lowers it

// Vectors, each read with Read16.
constexpr uint16_t M6800_VECTOR_IRQ = 0xFFF8;
constexpr uint16_t M6800_VECTOR_SWI = 0xFFFA;
constexpr uint16_t M6800_VECTOR_NMI = 0xFFFC;
constexpr uint16_t M6800_VECTOR_RESET = 0xFFFE;

// Cycles charged by an interrupt entry (SWI stacks the same for 12).
constexpr uint8_t M6800_INTERRUPT_CYCLES = 19;

constexpr int M6800_STATE_SIZE = 36;

struct M6800Context {
    uint16_t X;
    uint16_t SP; // points at the next free byte: pushes write, then decrement
    uint16_t PC;
    uint8_t A;
    uint8_t B;
    uint8_t CCR;
    uint8_t Waiting;     // 1 while the CPU waits in WAI; the reset clears it with Reserved
    uint8_t Reserved[2]; // cleared by the reset, not used
    uint32_t CycleCount; // the board driver's cycle accumulator; the core never touches it
    uint8_t IntFlags;    // INT_PENDING, IRQ_HELD
    uint8_t NmiLine;     // non-zero: an NMI is requested
    uint8_t IrqLine;     // non-zero: an IRQ is requested
    uint8_t Reserved2;
    M6800Read8Fn Read8;
    M6800Read16Fn Read16;
    M6800Write8Fn Write8;
    M6800Write16Fn Write16;
    // The board's plain memory, read and written without the callbacks (emu/core/EmuPages.h).
    // Empty, every access takes the callbacks. Left as it is by M6800_LoadState.
    EmuPageMap Pages;
};

// The cycles charged at the fetch of each opcode, the undefined ones included (never 0).
extern const uint8_t M6800CycleTable[256];

// Takes at most one pending interrupt and runs one instruction (two when a WAI ends in the same
// call). On entry *cycles holds what the call reports while the CPU waits in WAI (the boards
// pass 1); on return it holds the cycles the call used, modulo 256.
void M6800_Execute(M6800Context* ctx, uint8_t* cycles);

// Runs instructions as that many M6800_Execute calls would, the way the boards' step loops make
// them (cycle byte set to 1 before each call, its answer added to CycleCount), until CycleCount
// is above threshold, without a call per instruction, and making at most maxCalls calls. The last
// call's cycle byte goes to lastCycles where given (untouched when maxCalls is 0), the number of
// calls made to callsMade where given. Returns 1 when the count passed the threshold, 0 when the
// bound stopped the run.
int M6800_RunUntil(M6800Context* ctx, uint32_t threshold, uint32_t maxCalls, uint8_t* lastCycles = nullptr,
                   uint32_t* callsMade = nullptr);
// The calls the M6800_RunUntil in progress has finished so far, for a board callback made during
// it (the call that makes the callback is not finished); 0 outside a run.
uint32_t M6800_RunCalls();

// Writes the 36-byte state image of the context at out: little-endian, or big-endian for a
// byte-swapped file. The four callback slots are written as zero.
void M6800_SaveState(const M6800Context* ctx, uint8_t* out, bool byteSwapped);

// Reads a 36-byte state image at *cursor into X through IrqLine and advances the cursor by 36.
// byteSwapped is the state file's byte-swap flag (EmuHW.StateByteSwapped). The callback slots
// are ignored: the board installs its callbacks again right after. Returns 0, changing nothing,
// when fewer than 36 bytes remain before end.
int M6800_LoadState(const uint8_t** cursor, const uint8_t* end, M6800Context* ctx, bool byteSwapped);
