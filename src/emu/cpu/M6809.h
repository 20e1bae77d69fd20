#pragma once

// The 6809 CPU core. The core has no memory of its own: it reads and writes the pages that its
// context's page table maps (the board's RAM and ROM) directly, and every other byte through the
// four callbacks of its context, which the board driver fills with its address decoding. The driver
// resets the context, requests interrupts with M6809_Irq and M6809_Firq and calls
// M6809_Execute once per instruction, watching CycleCount against its tick threshold. Several
// contexts may run side by side; they share nothing. A callback may read the context, which
// stands as at the access, but changes none of its registers and requests no interrupt of it:
// that is done between instructions.
//
// The registers live at byte places of a small register area, counted as in the state image:
// an 8-bit access is the one byte at a place, a 16-bit access the two bytes from that place on,
// low byte first (D is B at place 0 with A at place 1). Transfers between registers of different
// sizes follow from these places; the instructions use the registers as native fields.

#include <bit>
#include <cstdint>

#include "emu/core/EmuPages.h"

using M6809Read8Fn = uint8_t (*)(uint16_t address);
using M6809Read16Fn = uint16_t (*)(uint16_t address); // big-endian: high byte at the address
using M6809Write8Fn = void (*)(uint16_t address, uint8_t value);
using M6809Write16Fn = void (*)(uint16_t address, uint16_t value); // high byte at the address

// Condition code bits.
constexpr uint8_t M6809_CC_C = 0x01;
constexpr uint8_t M6809_CC_V = 0x02;
constexpr uint8_t M6809_CC_Z = 0x04;
constexpr uint8_t M6809_CC_N = 0x08;
constexpr uint8_t M6809_CC_I = 0x10;
constexpr uint8_t M6809_CC_H = 0x20;
constexpr uint8_t M6809_CC_F = 0x40;
constexpr uint8_t M6809_CC_E = 0x80;

// Places of the register area.
enum M6809Place : uint8_t {
    M6809_PLACE_B = 0,
    M6809_PLACE_D = 0,
    M6809_PLACE_A = 1,
    M6809_PLACE_OPERAND_BYTE = 2,
    M6809_PLACE_DIRECT_ADDRESS = 2, // OperandByte with DP as high byte
    M6809_PLACE_DP = 3,
    M6809_PLACE_CCR = 4,
    M6809_PLACE_X = 6,
    M6809_PLACE_Y = 8,
    M6809_PLACE_U = 10,
    M6809_PLACE_S = 12,
    M6809_PLACE_PC = 14,
    M6809_PLACE_OPERAND_WORD = 16,
    M6809_PLACE_SPARE = 18,
    M6809_PLACE_IRQ_PENDING = 20,
};

constexpr int M6809_REGISTER_AREA_SIZE = 24;
constexpr int M6809_STATE_SIZE = 124;

// Vectors read by the core (two byte reads each, high byte first).
constexpr uint16_t M6809_VECTOR_FIRQ = 0xFFF6;
constexpr uint16_t M6809_VECTOR_IRQ = 0xFFF8;
constexpr uint16_t M6809_VECTOR_RESET = 0xFFFE; // read by the board drivers

// The register area with its registers as native fields at their places (on a little-endian
// host a 16-bit field lies low byte first, as a place does).
struct M6809Registers {
    uint16_t D; // B at place 0, A at place 1
    uint8_t OperandByte;
    uint8_t DP;
    uint8_t CCR;
    uint8_t Reserved5;
    uint16_t Index[4]; // X, Y, U, S: bits 5 and 6 of an indexed postbyte select one
    uint16_t PC;
    uint16_t OperandWord;
    uint16_t Spare;
    uint16_t IrqPending;
    uint16_t Reserved22;
};
static_assert(sizeof(M6809Registers) == M6809_REGISTER_AREA_SIZE, "the register area is 24 bytes");
static_assert(std::endian::native == std::endian::little, "the register places assume a little-endian host");

struct M6809Context {
    // The register area: B, A, OperandByte, DP, CCR, reserved, X, Y, U, S, PC, OperandWord,
    // SpareReg, IrqPending, reserved; the 16-bit registers low byte first. Regs is its bytes,
    // R the same bytes as registers.
    union {
        uint8_t Regs[M6809_REGISTER_AREA_SIZE];
        M6809Registers R;
    };
    uint32_t CycleCount;      // every M6809_Execute adds its cycles; the board clears it at its tick
    uint8_t IndexRegs[4];     // places of X, Y, U, S for bits 5 and 6 of an indexed postbyte
    uint8_t TransferRegs[16]; // places of the TFR/EXG register codes
    M6809Read8Fn Read8;
    M6809Read16Fn Read16;
    M6809Write8Fn Write8;
    M6809Write16Fn Write16;
    // The board's plain memory, read and written without the callbacks (emu/core/EmuPages.h).
    // Empty, every access takes the callbacks. Left as it is by M6809_Init and M6809_LoadState.
    EmuPageMap Pages;

    uint8_t Get8(int place) const { return Regs[place]; }
    void Set8(int place, uint8_t v) { Regs[place] = v; }
    uint16_t Get16(int place) const { return static_cast<uint16_t>(Regs[place] | (Regs[place + 1] << 8)); }
    void Set16(int place, uint16_t v) {
        Regs[place] = static_cast<uint8_t>(v);
        Regs[place + 1] = static_cast<uint8_t>(v >> 8);
    }

    uint8_t A() const { return Regs[M6809_PLACE_A]; }
    uint8_t B() const { return Regs[M6809_PLACE_B]; }
    uint16_t D() const { return R.D; }
    uint8_t DP() const { return R.DP; }
    uint8_t CCR() const { return R.CCR; }
    uint8_t OperandByte() const { return R.OperandByte; }
    uint16_t DirectAddress() const { return static_cast<uint16_t>((DP() << 8) | OperandByte()); }
    uint16_t X() const { return R.Index[0]; }
    uint16_t Y() const { return R.Index[1]; }
    uint16_t U() const { return R.Index[2]; }
    uint16_t S() const { return R.Index[3]; }
    uint16_t PC() const { return R.PC; }
    uint16_t OperandWord() const { return R.OperandWord; }
    uint16_t SpareReg() const { return R.Spare; }
    uint16_t IrqPending() const { return R.IrqPending; }

    void SetA(uint8_t v) { Regs[M6809_PLACE_A] = v; }
    void SetB(uint8_t v) { Regs[M6809_PLACE_B] = v; }
    void SetD(uint16_t v) { R.D = v; }
    void SetDP(uint8_t v) { R.DP = v; }
    void SetCCR(uint8_t v) { R.CCR = v; }
    void SetOperandByte(uint8_t v) { R.OperandByte = v; }
    void SetX(uint16_t v) { R.Index[0] = v; }
    void SetY(uint16_t v) { R.Index[1] = v; }
    void SetU(uint16_t v) { R.Index[2] = v; }
    void SetS(uint16_t v) { R.Index[3] = v; }
    void SetPC(uint16_t v) { R.PC = v; }
    void SetOperandWord(uint16_t v) { R.OperandWord = v; }
    void SetSpareReg(uint16_t v) { R.Spare = v; }
    void SetIrqPending(uint16_t v) { R.IrqPending = v; }
};

// Base cycle counts of the three opcode pages (page 2 behind 0x10, page 3 behind 0x11), the
// undefined opcodes included (none is 0 but the prefixes' own on page 1); an indexed operand adds
// its mode's extra.
extern const uint8_t M6809CycleTable[256];
extern const uint8_t (&M6809Page2CycleTable)[256];
extern const uint8_t (&M6809Page3CycleTable)[256];

// Fills IndexRegs and TransferRegs with the register places; nothing else. Called before the
// first instruction and after every load of a state image.
void M6809_Init(M6809Context* ctx);

// Takes a pending IRQ when I is clear, then runs one instruction. *cycles receives the cycles
// charged for the instruction (the same number is added to CycleCount). Returns 0 after a
// defined instruction, 1 after an undefined page-1 opcode, 0x10 or 0x11 after an undefined
// opcode behind the page-2 or page-3 prefix.
uint8_t M6809_Execute(M6809Context* ctx, uint8_t* cycles);

// Runs instructions until CycleCount is above threshold, as that many M6809_Execute calls
// would, without a call per instruction, and running at most maxCalls instructions: the board
// drivers' step loops run on it. The last instruction's result and cycle byte go to lastResult
// and lastCycles where given (untouched when maxCalls is 0). Returns 1 when the count passed
// the threshold, 0 when the bound stopped the run.
int M6809_RunUntil(M6809Context* ctx, uint32_t threshold, uint32_t maxCalls, uint8_t* lastResult = nullptr,
                   uint8_t* lastCycles = nullptr);

// Interrupt requests made by the board between instructions. An IRQ while I is set is kept
// pending (any number of them amount to one); a FIRQ while F is set is dropped.
void M6809_Irq(M6809Context* ctx);
void M6809_Firq(M6809Context* ctx);

// Stack and exchange operations on a PSHS/PULS/PSHU/PULU/EXG postbyte.
void M6809_PushS(M6809Context* ctx, uint8_t postbyte);
void M6809_PullS(M6809Context* ctx, uint8_t postbyte);
void M6809_PushU(M6809Context* ctx, uint8_t postbyte);
void M6809_PullU(M6809Context* ctx, uint8_t postbyte);
void M6809_Exg(M6809Context* ctx, uint8_t postbyte);
void M6809_Tfr(M6809Context* ctx, uint8_t postbyte);

// Operand addressing (PC past the opcode and any page byte).
uint16_t M6809_FetchDirect(M6809Context* ctx);
uint16_t M6809_FetchWord(M6809Context* ctx);
uint16_t M6809_IndexedAddress(M6809Context* ctx, uint8_t* cycles);

// Byte-swaps a 124-byte state image in place (the 16-bit fields at 0, 2, 6, 8, 10, 12, 14, 16
// and 20, the 32-bit field at 24), for an image from a byte-swapped state file.
void M6809_SwapState(uint8_t* image);

// Writes the 124-byte state image of the context at out: little-endian, or big-endian for a
// byte-swapped file. The 96 slot bytes from offset 28 are written as zero.
void M6809_SaveState(const M6809Context* ctx, uint8_t* out, bool byteSwapped);

// Reads a 124-byte state image at *cursor into the context's registers and CycleCount, swapping
// it first when byteSwapped (the state file's flag), rebuilds the place tables (M6809_Init) and
// advances the cursor. The slot bytes are ignored and the callbacks are left as they are for
// the board to install again. Returns 0, changing nothing, when fewer than 124 bytes remain.
int M6809_LoadState(const uint8_t** cursor, const uint8_t* end, M6809Context* ctx, bool byteSwapped);
