// 68000 core: the one processor state, its bus callbacks, the dispatch and cycle tables, the core
// operations, and the inline operand, flag and stack helpers that every instruction handler uses.
//
// Handlers: void f(), no arguments. When a handler runs, M68K.ir holds the opcode word, M68K.prevPc
// its address and M68K.pc the address after it. Register fields come from ir: bits 0-2 "Y" (the
// effective-address register, or the source register of register-to-register forms), bits 3-5 the
// mode, bits 9-11 "X" (the other register, the quick data, the count or MOVE's destination
// register). Data register n is regs[n], address register n is regs[8 + n]; A7 (regs[15]) is always
// the stack pointer of the current mode.
//
// Condition codes are stored raw ("wide form"):
//   flagX, flagC  set when bit 8 (0x100) is set       flagN, flagV  set when bit 7 (0x80) is set
//   flagNotZ      Z is set exactly when it is 0
// So for a byte result store the 9-bit result into C and X and the result into N; for a word the
// result >> 8; for a long the result >> 24 into N and V and the carry formula >> 23 into C and X.
// Writers of flagNotZ store the result masked to the operand size. ADDX/SUBX/NEGX/ABCD/SBCD/NBCD
// OR their result into flagNotZ instead (Z can only be cleared).
//
// Cycles: M68K_Execute subtracts the opcode's cycleTable entry after the handler returns. Handlers
// subtract only data-dependent extras from remainingCycles (register-count shifts and rotates:
// count << shiftBitCostLog2; MOVEM: registers << movemWordCostLog2 / movemLongCostLog2; Bcc not
// taken: adjBccByteNotTaken / adjBccWordNotTaken; DBcc: adjDbccNotExpired / adjDbccExpired; RESET:
// resetCycles; STOP sets remainingCycles to 0).
//
// Addresses: every data address handed to the bus is ANDed with addressMask, except the operand
// reads through (d16,PC) and (d8,PC,Xn), whose address goes to the bus unmasked. Every instruction
// stream fetch is masked. Register arithmetic wraps at 32 bits and keeps all 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "emu/core/EmuPages.h"
#include "emu/cpu/CpuInline.h"

// ---------------------------------------------------------------------------------------------
// Processor state
// ---------------------------------------------------------------------------------------------

struct M68KState {
    uint32_t cpuType;              // 1 = 68000, 2 = 68010, 4 = 68EC020, 8 = 68020
    uint32_t regs[16];             // D0..D7, A0..A7
    uint32_t prevPc;               // address of the instruction being executed
    uint32_t pc;                   // program counter (stored unmasked)
    uint32_t spSlots[7];           // stack pointers of the modes not in use: 0 user, 4 interrupt, 6 master
    uint32_t vbr;                  // vector base register
    uint32_t sfc, dfc, cacr, caar; // held, saved and reported only
    uint32_t ir;                   // opcode word being executed (zero-extended)
    uint32_t traceT1;              // 0 or 0x8000
    uint32_t traceT0;              // 0 or 0x4000
    uint32_t flagS;                // 4 in supervisor mode, else 0
    uint32_t flagM;                // 2 with the master bit, else 0
    uint32_t flagX, flagN, flagNotZ, flagV, flagC; // wide-form condition codes (see above)
    uint32_t intMask;                              // interrupt mask << 8 (0x000 to 0x700)
    uint32_t intLevel;                             // pending interrupt level << 8
    uint32_t intCycles;                            // interrupt exception cycles not yet charged to a slice
    uint32_t stopState;                            // bit 0: stopped by STOP; bit 1: halted
    uint32_t prefetchAddr, prefetchData;           // held and saved only
    uint32_t addressMask;                          // AND mask of data and fetch addresses
    uint32_t srMask;                               // SR bits that exist on this CPU type
    uint32_t instrMode;                            // held and saved; RTE sets it to 0
    uint32_t runMode;                              // 1 while M68K_Reset runs; RTE sets it to 0
    int32_t adjBccByteNotTaken;                    // charged when a Bcc.B is not taken
    int32_t adjBccWordNotTaken;                    // charged when a Bcc.W is not taken
    int32_t adjDbccNotExpired;                     // DBcc: condition false, counter not expired
    int32_t adjDbccExpired;                        // DBcc: counter expired
    int32_t adjSccTrue;                            // held per CPU type
    uint32_t movemWordCostLog2;                    // MOVEM.W charges (registers moved) << this
    uint32_t movemLongCostLog2;                    // MOVEM.L charges (registers moved) << this
    uint32_t shiftBitCostLog2;                     // register-count shift/rotate charges count << this
    uint32_t resetCycles;                          // charged by RESET
    const uint8_t* cycleTable;                     // 65,536 per-opcode cycles of this CPU type
    const uint8_t* exceptionCycleTable;            // 256 per-vector cycles of this CPU type
};

// The one 68000 of the system.
extern M68KState M68K;
// Cycles left in the running M68K_Execute slice; handlers charge by subtracting from it.
extern int32_t remainingCycles;
// Budget of the running slice.
extern int32_t initialCycles;

// ---------------------------------------------------------------------------------------------
// Bus callbacks (set by the board before M68K_Init and again after M68K_LoadState)
// ---------------------------------------------------------------------------------------------

typedef uint32_t (*M68KReadFn)(uint32_t address);
typedef void (*M68KWriteFn)(uint32_t address, uint32_t value);

// Reads return the value in the low 8, 16 or 32 bits (the core ignores the rest); writes use only
// the low 8, 16 or 32 bits of the value. Word and long values are big-endian 68000 data.
struct M68KBusCallbacks {
    M68KReadFn Read8; // operand reads, vector fetches, stack pops
    M68KReadFn Read16;
    M68KReadFn Read32;
    M68KWriteFn Write8; // operand writes, stack pushes
    M68KWriteFn Write16;
    M68KWriteFn Write32;
    M68KReadFn Fetch16; // opcode and extension words
    M68KReadFn Fetch32; // long immediates, absolute long addresses, the reset vectors
};

// Starts with harmless defaults (reads give 0, writes are dropped) until the board installs its own.
extern M68KBusCallbacks M68KBus;

// Page tables of the 24-bit space in pages of 4 KiB: M68KPages for operand reads and writes,
// M68KFetchPages (its read entries only) for the instruction stream. A byte, word or long inside
// one mapped page is read or written there directly (big-endian); an access crossing a page,
// to an unmapped page or above the 24 bits goes to the callbacks. M68K_Init empties both: a
// board maps its pages after it.
using M68KPageTable = EmuPageTable<24, 12>;
extern M68KPageTable M68KPages;
extern M68KPageTable M68KFetchPages;

// ---------------------------------------------------------------------------------------------
// Opcode table, dispatch table and cycle tables
// ---------------------------------------------------------------------------------------------

typedef void (*M68KHandler)();

// One row of M68KOpcodeTable: the opcodes whose AND with Mask equals Match run Handler and cost
// Cycles[0] (68000), Cycles[1] (68010), Cycles[2] (68EC020/68020).
struct M68KOpcodeEntry {
    M68KHandler Handler;
    uint32_t Mask;
    uint32_t Match;
    uint8_t Cycles[3];
    uint8_t Pad;
};

constexpr uint32_t M68K_OPCODE_ROWS = 1962;

// 1,962 rows in group order (irregular masks, 0xFF00, 0xF1F8, 0xFFF0, 0xF1FF, 0xFFF8, 0xFFFF),
// then one row of zeros.
extern const M68KOpcodeEntry M68KOpcodeTable[M68K_OPCODE_ROWS + 1];

// Handler of every opcode word; built once by M68K_BuildOpcodeTable.
extern M68KHandler M68KDispatchTable[65536];
// Base cycles of every opcode word: [0] 68000, [1] 68010, [2] 68EC020 and 68020.
extern uint8_t M68KCycleTables[3][65536];
// Exception cycles by vector: [0] 68000, [1] 68010, [2] 68EC020 and 68020.
extern const uint8_t (&M68KExceptionCycleTables)[3][256];

// Fills M68KDispatchTable and M68KCycleTables from M68KOpcodeTable (called by M68K_Init once).
void M68K_BuildOpcodeTable();
// Sorts the opcodes M68K_Execute runs inline from those it hands to M68KDispatchTable (called by
// M68K_Init once, after M68K_BuildOpcodeTable).
void M68K_BuildRunTable();

// ---------------------------------------------------------------------------------------------
// Core operations
// ---------------------------------------------------------------------------------------------

// Builds the dispatch and cycle tables on its first call in the process.
void M68K_Init();
// 0 = 68000, 1 = 68010, 2 = 68EC020, 3 = 68020; another selector is ignored.
void M68K_SetCpuType(int selector);
void M68K_Reset();
// Runs one slice of 30 cycles; returns the cycles used. An instruction read from a page of
// M68KFetchPages whose common form the loop knows (M68000Run.cpp) runs inline; every other one
// runs its M68KDispatchTable handler, with the same results, cycles and bus accesses. The page the
// instructions come from is kept from one slice to the next while its M68KFetchPages entry (and
// the address mask) stay the same: a board switches it by changing the entry, as ever.
int32_t M68K_Execute();
// Runs up to `slices` slices as that many calls of M68K_Execute would, one after the other, and
// stops after the first one that takes the cycles used past `limit`. Returns the slices run;
// *used receives their cycles. For a board with nothing to do between slices but count their
// cycles: the loop's state stays in host registers from one slice to the next.
int32_t M68K_ExecuteSlices(int32_t slices, int32_t limit, int32_t* used);
// Level 0..7 of the interrupt inputs; level 7 is taken on its rising edge whatever the mask.
void M68K_SetIrq(int level);
// Takes the autovectored interrupt of a level (1..7) at once.
void M68K_TakeInterrupt(int level);

// Register indexes of M68K_GetReg.
enum M68KRegIndex {
    M68K_REG_D0 = 0,
    M68K_REG_A0 = 8,
    M68K_REG_PC = 16,
    M68K_REG_SR = 17,
    M68K_REG_SP = 18,
    M68K_REG_USP = 19,
    M68K_REG_ISP = 20,
    M68K_REG_MSP = 21,
    M68K_REG_SFC = 22,
    M68K_REG_DFC = 23,
    M68K_REG_VBR = 24,
    M68K_REG_CACR = 25,
    M68K_REG_CAAR = 26,
    M68K_REG_PREF_ADDR = 27,
    M68K_REG_PREF_DATA = 28,
    M68K_REG_PPC = 29,
    M68K_REG_IR = 30,
    M68K_REG_CPU_TYPE = 31,
};
// One register of a state record; 0 for an index outside 0..31.
uint32_t M68K_GetReg(const M68KState& state, int index);

// Save image: 284 bytes, 60 little-endian words from cpuType to resetCycles, 32 reserved bytes,
// the composed SR (16 bits) at 272, 2 bytes of padding, the STOP flag at 276 and the halt flag at
// 280.
constexpr size_t M68K_SAVE_IMAGE_SIZE = 284;
extern uint8_t M68KSaveImage[M68K_SAVE_IMAGE_SIZE];
// Fills M68KSaveImage from the live state.
void M68K_SaveContext();
// Reads 284 bytes at cursor (byteSwapped: the image was written in the other byte order, as the
// state file's header says) and rebuilds the live state; advances cursor by 284. Returns 1; returns
// 0 and changes nothing (cursor included) when fewer than 284 bytes are available or a word is out
// of range (CPU type, masks, cycle constants).
int M68K_LoadState(const uint8_t*& cursor, size_t available, int32_t byteSwapped);

// ---------------------------------------------------------------------------------------------
// Status register and exceptions
// ---------------------------------------------------------------------------------------------

// Composed status register.
uint32_t M68K_GetSR();
// Sets the whole SR (masked by srMask), swapping stacks when S or M change. Takes no interrupt:
// the caller checks `if (M68K.intLevel > M68K.intMask) M68K_TakeInterrupt(M68K.intLevel >> 8);`.
void M68K_SetSR(uint32_t value);
// Enters supervisor mode for an exception; returns the SR as it was.
uint32_t M68K_InitException();
// Pushes the frame: 68000 pc (long) then sr (word); other types vector * 4 (word) first.
void M68K_PushExceptionFrame(uint32_t pc, uint32_t sr, uint32_t vector);

// Exceptions standing in for the instruction (push prevPc; the instruction costs the exception's
// cycles only).
void M68K_ExceptionIllegal();   // vector 4
void M68K_ExceptionPrivilege(); // vector 8
void M68K_ExceptionLine1010();  // vector 10
void M68K_ExceptionLine1111();  // vector 11
// CHK exception (vector 6): pushes pc (the next instruction); charged on top of the instruction.
void M68K_ExceptionChk();
// Default handler of every opcode without a meaning on the 68000.
void M68K_OpIllegal();

// Indexed operand reads (brief extension word only): the operand zero-extended.
uint32_t M68K_ReadAyIndex8(); // (d8,Ay,Xn), Ay from bits 0-2 of ir, address masked
uint32_t M68K_ReadAyIndex16();
uint32_t M68K_ReadAyIndex32();
uint32_t M68K_ReadPcIndex8(); // (d8,PC,Xn), base = address of the extension word, unmasked
uint32_t M68K_ReadPcIndex16();
uint32_t M68K_ReadPcIndex32();

// ---------------------------------------------------------------------------------------------
// Disassembler
// ---------------------------------------------------------------------------------------------

// Processor bits of the disassembler.
enum M68KDasmCpu {
    M68K_DASM_68000 = 1,
    M68K_DASM_68010 = 2,
    M68K_DASM_68020 = 4,
    M68K_DASM_68030 = 8,
    M68K_DASM_68040 = 16,
};
// Turns the instruction at address (read through M68KBus.Read16/Read32, unmasked) into one line
// of text (at most 99 characters plus the remark of a (d16,PC) operand); returns the bytes used.
uint32_t M68K_Disassemble(uint32_t address, uint32_t cpuBits, char* text, size_t textSize);
// Pieces of the disassembler's text. The hex formatters return a buffer of their own that their
// next call overwrites; the effective-address formatter alternates between two buffers.
uint32_t M68K_DasmSignExtend16(uint32_t value);
const char* M68K_DasmSignedHex8(uint32_t value); // "$7f", "-$1", "-$80"
const char* M68K_DasmSignedHex16(uint32_t value);
const char* M68K_DasmSignedHex32(uint32_t value);
const char* M68K_DasmImmediate(int size);               // size 0 byte, 1 word, 2 long: "#$%x", read at the pc
const char* M68K_DasmEaText(uint32_t opcode, int size); // effective address of bits 0-5
void M68K_DasmIllegal();

// ---------------------------------------------------------------------------------------------
// Inline helpers for handlers
// ---------------------------------------------------------------------------------------------

// Operand sizes in bytes, used as template arguments.
enum M68KSize {
    M68K_SZ_B = 1,
    M68K_SZ_W = 2,
    M68K_SZ_L = 4,
};

// Effective-address forms, used as template arguments. PI7/PD7 are the byte forms on A7 (A7 steps
// by 2); the other forms take their register from the opcode.
enum M68KEa {
    M68K_EA_D,    // Dn
    M68K_EA_A,    // An
    M68K_EA_AI,   // (An)
    M68K_EA_PI,   // (An)+
    M68K_EA_PI7,  // (A7)+, byte
    M68K_EA_PD,   // -(An)
    M68K_EA_PD7,  // -(A7), byte
    M68K_EA_DI,   // (d16,An)
    M68K_EA_IX,   // (d8,An,Xn)
    M68K_EA_AW,   // (xxx).W
    M68K_EA_AL,   // (xxx).L
    M68K_EA_PCDI, // (d16,PC)
    M68K_EA_PCIX, // (d8,PC,Xn)
    M68K_EA_IMM,  // #imm
};

inline uint32_t M68K_SignExtend8(uint32_t v) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v & 0xFF)));
}
inline uint32_t M68K_SignExtend16(uint32_t v) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v & 0xFFFF)));
}

template <int Size> constexpr uint32_t M68K_SizeMask() {
    return Size == 1 ? 0xFFu : (Size == 2 ? 0xFFFFu : 0xFFFFFFFFu);
}
// The value to store into flagN (and flagV) for a result of the size.
template <int Size> inline uint32_t M68K_NFlag(uint32_t r) {
    return Size == 1 ? r : (Size == 2 ? (r >> 8) : (r >> 24));
}

// Register fields of ir.
inline uint32_t M68K_FieldX() {
    return (M68K.ir >> 9) & 7;
}
inline uint32_t M68K_FieldY() {
    return M68K.ir & 7;
}
inline uint32_t& M68K_DX() {
    return M68K.regs[(M68K.ir >> 9) & 7];
}
inline uint32_t& M68K_DY() {
    return M68K.regs[M68K.ir & 7];
}
inline uint32_t& M68K_AX() {
    return M68K.regs[8 + ((M68K.ir >> 9) & 7)];
}
inline uint32_t& M68K_AY() {
    return M68K.regs[8 + (M68K.ir & 7)];
}

// Replaces the low byte, low word or whole of a register, keeping the other bits.
template <int Size> inline void M68K_SetLow(uint32_t& reg, uint32_t v) {
    if constexpr (Size == 1)
        reg = (reg & 0xFFFFFF00u) | (v & 0xFFu);
    else if constexpr (Size == 2)
        reg = (reg & 0xFFFF0000u) | (v & 0xFFFFu);
    else
        reg = v;
}

// The memory and operand helpers are inlined into every handler (in optimised builds without
// sanitizers, see CpuInline.h).
#define M68K_HOT PB_CPU_HOT inline

// Big-endian values in memory.
template <int Size> M68K_HOT uint32_t M68K_LoadBE(const uint8_t* p) {
    if constexpr (Size == 1)
        return p[0];
    else if constexpr (Size == 2)
        return (static_cast<uint32_t>(p[0]) << 8) | p[1];
    else
        return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
               (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
template <int Size> M68K_HOT void M68K_StoreBE(uint8_t* p, uint32_t v) {
    if constexpr (Size == 4) {
        p[0] = static_cast<uint8_t>(v >> 24);
        p[1] = static_cast<uint8_t>(v >> 16);
        p += 2;
    }
    if constexpr (Size >= 2) {
        p[0] = static_cast<uint8_t>(v >> 8);
        p[1] = static_cast<uint8_t>(v);
    } else
        p[0] = static_cast<uint8_t>(v);
}

// The memory of the Size bytes at address when they lie in one page with an entry, else null.
// One test for both: the bits above the 24 and the offset in the page, kept together, are at
// most the last offset at which Size bytes fit.
template <int Size> M68K_HOT bool M68K_InOnePage(uint32_t address) {
    return (address & (~M68KPageTable::kAddressMask | M68KPageTable::kPageMask)) <=
           M68KPageTable::kPageSize - Size;
}
template <int Size> M68K_HOT const uint8_t* M68K_PageForRead(const M68KPageTable& t, uint32_t address) {
    if (!M68K_InOnePage<Size>(address)) return nullptr;
    const uint8_t* p = t.Read[address >> M68KPageTable::kPageBits];
    return p ? p + (address & M68KPageTable::kPageMask) : nullptr;
}
template <int Size> M68K_HOT uint8_t* M68K_PageForWrite(uint32_t address) {
    if (!M68K_InOnePage<Size>(address)) return nullptr;
    uint8_t* p = M68KPages.Write[address >> M68KPageTable::kPageBits];
    return p ? p + (address & M68KPageTable::kPageMask) : nullptr;
}

// Instruction stream at an address already masked.
template <int Size> M68K_HOT uint32_t M68K_FetchAt(uint32_t address) {
    if (const uint8_t* p = M68K_PageForRead<Size>(M68KFetchPages, address)) return M68K_LoadBE<Size>(p);
    if constexpr (Size == 2)
        return M68KBus.Fetch16(address) & 0xFFFFu;
    else
        return M68KBus.Fetch32(address);
}

// Instruction stream: reads at pc AND addressMask, pc advanced before the call.
M68K_HOT uint32_t M68K_Fetch16() {
    const uint32_t a = M68K.pc;
    M68K.pc = a + 2;
    return M68K_FetchAt<2>(a & M68K.addressMask);
}
M68K_HOT uint32_t M68K_Fetch32() {
    const uint32_t a = M68K.pc;
    M68K.pc = a + 4;
    return M68K_FetchAt<4>(a & M68K.addressMask);
}
// Immediate operand of a size (a byte is the low 8 bits of a word).
template <int Size> M68K_HOT uint32_t M68K_FetchImm() {
    if constexpr (Size == 4)
        return M68K_Fetch32();
    else
        return M68K_Fetch16() & M68K_SizeMask<Size>();
}

// Memory at an address already masked (or deliberately unmasked for PC-relative reads).
template <int Size> M68K_HOT uint32_t M68K_ReadMem(uint32_t address) {
    if (const uint8_t* p = M68K_PageForRead<Size>(M68KPages, address)) return M68K_LoadBE<Size>(p);
    if constexpr (Size == 1)
        return M68KBus.Read8(address) & 0xFFu;
    else if constexpr (Size == 2)
        return M68KBus.Read16(address) & 0xFFFFu;
    else
        return M68KBus.Read32(address);
}
// The write callback of the size.
template <int Size> M68K_HOT void M68K_WriteBus(uint32_t address, uint32_t v) {
    if constexpr (Size == 1)
        M68KBus.Write8(address, v & 0xFFu);
    else if constexpr (Size == 2)
        M68KBus.Write16(address, v & 0xFFFFu);
    else
        M68KBus.Write32(address, v);
}
template <int Size> M68K_HOT void M68K_WriteMem(uint32_t address, uint32_t v) {
    if (uint8_t* p = M68K_PageForWrite<Size>(address)) {
        M68K_StoreBE<Size>(p, v);
        return;
    }
    M68K_WriteBus<Size>(address, v);
}

// Brief extension word: fetches it and returns base + index + d8 (unmasked).
M68K_HOT uint32_t M68K_IndexedAddress(uint32_t base) {
    const uint32_t ext = M68K_Fetch16();
    uint32_t index = M68K.regs[ext >> 12];
    if ((ext & 0x800) == 0) index = M68K_SignExtend16(index);
    return base + index + M68K_SignExtend8(ext);
}

// Effective address of a memory form, with its extension words fetched and its (An)+ / -(An) step
// done. Masked, except the two PC-relative forms. Shift selects the register field: 0 (bits 0-2)
// or 9 (bits 9-11).
template <int Ea, int Size, int Shift = 0> M68K_HOT uint32_t M68K_EaAddress() {
    const uint32_t n = 8 + ((M68K.ir >> Shift) & 7);
    if constexpr (Ea == M68K_EA_AI)
        return M68K.regs[n] & M68K.addressMask;
    else if constexpr (Ea == M68K_EA_PI) {
        const uint32_t a = M68K.regs[n];
        M68K.regs[n] = a + Size;
        return a & M68K.addressMask;
    } else if constexpr (Ea == M68K_EA_PI7) {
        const uint32_t a = M68K.regs[15];
        M68K.regs[15] = a + 2;
        return a & M68K.addressMask;
    } else if constexpr (Ea == M68K_EA_PD) {
        const uint32_t a = M68K.regs[n] - Size;
        M68K.regs[n] = a;
        return a & M68K.addressMask;
    } else if constexpr (Ea == M68K_EA_PD7) {
        const uint32_t a = M68K.regs[15] - 2;
        M68K.regs[15] = a;
        return a & M68K.addressMask;
    } else if constexpr (Ea == M68K_EA_DI) {
        const uint32_t base = M68K.regs[n];
        return (base + M68K_SignExtend16(M68K_Fetch16())) & M68K.addressMask;
    } else if constexpr (Ea == M68K_EA_IX)
        return M68K_IndexedAddress(M68K.regs[n]) & M68K.addressMask;
    else if constexpr (Ea == M68K_EA_AW)
        return M68K_SignExtend16(M68K_Fetch16()) & M68K.addressMask;
    else if constexpr (Ea == M68K_EA_AL)
        return M68K_Fetch32() & M68K.addressMask;
    else if constexpr (Ea == M68K_EA_PCDI) {
        const uint32_t base = M68K.pc;
        return base + M68K_SignExtend16(M68K_Fetch16());
    } else if constexpr (Ea == M68K_EA_PCIX)
        return M68K_IndexedAddress(M68K.pc);
    else {
        static_assert(Ea == M68K_EA_AI, "not a memory form");
        return 0;
    }
}

// Unmasked effective address of a control form (LEA, PEA, JMP, JSR: (An), (d16,An), (d8,An,Xn),
// abs.W, abs.L, (d16,PC), (d8,PC,Xn)), register from bits 0-2.
template <int Ea> M68K_HOT uint32_t M68K_EaControl() {
    if constexpr (Ea == M68K_EA_AI)
        return M68K_AY();
    else if constexpr (Ea == M68K_EA_DI) {
        const uint32_t base = M68K_AY();
        return base + M68K_SignExtend16(M68K_Fetch16());
    } else if constexpr (Ea == M68K_EA_IX)
        return M68K_IndexedAddress(M68K_AY());
    else if constexpr (Ea == M68K_EA_AW)
        return M68K_SignExtend16(M68K_Fetch16());
    else if constexpr (Ea == M68K_EA_AL)
        return M68K_Fetch32();
    else if constexpr (Ea == M68K_EA_PCDI) {
        const uint32_t base = M68K.pc;
        return base + M68K_SignExtend16(M68K_Fetch16());
    } else if constexpr (Ea == M68K_EA_PCIX)
        return M68K_IndexedAddress(M68K.pc);
    else {
        static_assert(Ea == M68K_EA_AI, "not a control form");
        return 0;
    }
}

// Source operand of any form, zero-extended (Dn/An: the low byte, word or whole register;
// #imm: fetched). The indexed forms go through the shared readers.
template <int Ea, int Size, int Shift = 0> M68K_HOT uint32_t M68K_EaRead() {
    if constexpr (Ea == M68K_EA_D)
        return M68K.regs[(M68K.ir >> Shift) & 7] & M68K_SizeMask<Size>();
    else if constexpr (Ea == M68K_EA_A)
        return M68K.regs[8 + ((M68K.ir >> Shift) & 7)] & M68K_SizeMask<Size>();
    else if constexpr (Ea == M68K_EA_IMM)
        return M68K_FetchImm<Size>();
    else if constexpr (Ea == M68K_EA_IX && Shift == 0) {
        if constexpr (Size == 1)
            return M68K_ReadAyIndex8();
        else if constexpr (Size == 2)
            return M68K_ReadAyIndex16();
        else
            return M68K_ReadAyIndex32();
    } else if constexpr (Ea == M68K_EA_PCIX) {
        if constexpr (Size == 1)
            return M68K_ReadPcIndex8();
        else if constexpr (Size == 2)
            return M68K_ReadPcIndex16();
        else
            return M68K_ReadPcIndex32();
    } else
        return M68K_ReadMem<Size>(M68K_EaAddress<Ea, Size, Shift>());
}

// Writes a destination that is not read first (Dn keeps its other bits).
template <int Ea, int Size, int Shift = 0> M68K_HOT void M68K_EaWrite(uint32_t v) {
    if constexpr (Ea == M68K_EA_D)
        M68K_SetLow<Size>(M68K.regs[(M68K.ir >> Shift) & 7], v);
    else
        M68K_WriteMem<Size>(M68K_EaAddress<Ea, Size, Shift>(), v);
}

// Flags of a move or logical result: N and Z from it, V = C = 0, X unchanged.
template <int Size> inline void M68K_SetLogicFlags(uint32_t r) {
    M68K.flagN = M68K_NFlag<Size>(r);
    M68K.flagNotZ = r & M68K_SizeMask<Size>();
    M68K.flagV = 0;
    M68K.flagC = 0;
}

// Flags of an addition res = dst + src (byte and word operands zero-extended, res unmasked).
template <int Size> inline void M68K_SetAddFlags(uint32_t src, uint32_t dst, uint32_t res) {
    if constexpr (Size == 4) {
        M68K.flagN = res >> 24;
        M68K.flagV = ((src ^ res) & (dst ^ res)) >> 24;
        M68K.flagX = M68K.flagC = ((src & dst) | (~res & (src | dst))) >> 23;
        M68K.flagNotZ = res;
    } else {
        M68K.flagN = M68K_NFlag<Size>(res);
        M68K.flagV = M68K_NFlag<Size>((src ^ res) & (dst ^ res));
        M68K.flagX = M68K.flagC = (Size == 1) ? res : (res >> 8);
        M68K.flagNotZ = res & M68K_SizeMask<Size>();
    }
}
// N, V and C of a subtraction res = dst - src (compare: X untouched).
template <int Size> inline void M68K_SetCmpFlags(uint32_t src, uint32_t dst, uint32_t res) {
    if constexpr (Size == 4) {
        M68K.flagN = res >> 24;
        M68K.flagV = ((src ^ dst) & (res ^ dst)) >> 24;
        M68K.flagC = ((src & res) | (~dst & (src | res))) >> 23;
        M68K.flagNotZ = res;
    } else {
        M68K.flagN = M68K_NFlag<Size>(res);
        M68K.flagV = M68K_NFlag<Size>((src ^ dst) & (res ^ dst));
        M68K.flagC = (Size == 1) ? res : (res >> 8);
        M68K.flagNotZ = res & M68K_SizeMask<Size>();
    }
}
// Flags of a subtraction res = dst - src, X = C.
template <int Size> inline void M68K_SetSubFlags(uint32_t src, uint32_t dst, uint32_t res) {
    M68K_SetCmpFlags<Size>(src, dst, res);
    M68K.flagX = M68K.flagC;
}

// Condition cc (0 T, 1 F, 2 HI, 3 LS, 4 HS/CC, 5 LO/CS, 6 NE, 7 EQ, 8 VC, 9 VS, 10 PL, 11 MI,
// 12 GE, 13 LT, 14 GT, 15 LE).
template <int Cc> M68K_HOT bool M68K_Cond() {
    const M68KState& s = M68K;
    if constexpr (Cc == 0)
        return true;
    else if constexpr (Cc == 1)
        return false;
    else if constexpr (Cc == 2)
        return (s.flagC & 0x100) == 0 && s.flagNotZ != 0;
    else if constexpr (Cc == 3)
        return (s.flagC & 0x100) != 0 || s.flagNotZ == 0;
    else if constexpr (Cc == 4)
        return (s.flagC & 0x100) == 0;
    else if constexpr (Cc == 5)
        return (s.flagC & 0x100) != 0;
    else if constexpr (Cc == 6)
        return s.flagNotZ != 0;
    else if constexpr (Cc == 7)
        return s.flagNotZ == 0;
    else if constexpr (Cc == 8)
        return (s.flagV & 0x80) == 0;
    else if constexpr (Cc == 9)
        return (s.flagV & 0x80) != 0;
    else if constexpr (Cc == 10)
        return (s.flagN & 0x80) == 0;
    else if constexpr (Cc == 11)
        return (s.flagN & 0x80) != 0;
    else if constexpr (Cc == 12)
        return ((s.flagN ^ s.flagV) & 0x80) == 0;
    else if constexpr (Cc == 13)
        return ((s.flagN ^ s.flagV) & 0x80) != 0;
    else if constexpr (Cc == 14)
        return ((s.flagN ^ s.flagV) & 0x80) == 0 && s.flagNotZ != 0;
    else
        return ((s.flagN ^ s.flagV) & 0x80) != 0 || s.flagNotZ == 0;
}
bool M68K_TestCond(uint32_t cc); // the same by value

// Condition-code byte X N Z V C (bits 4..0) and setting the five flags from one.
inline uint32_t M68K_GetCCR() {
    const M68KState& s = M68K;
    return ((s.flagX >> 4) & 0x10) | ((s.flagN >> 4) & 0x08) | (s.flagNotZ == 0 ? 0x04u : 0u) |
           ((s.flagV >> 6) & 0x02) | ((s.flagC >> 8) & 0x01);
}
inline void M68K_SetCCR(uint32_t v) {
    M68K.flagX = (v & 0x10) << 4;
    M68K.flagN = (v & 0x08) << 4;
    M68K.flagNotZ = (v & 0x04) ? 0u : 1u;
    M68K.flagV = (v & 0x02) << 6;
    M68K.flagC = (v & 0x01) << 8;
}

// Stack: a push decrements A7 first and writes at A7 masked; a pop reads at A7 masked and then
// increments.
M68K_HOT void M68K_Push16(uint32_t v) {
    M68K.regs[15] -= 2;
    M68K_WriteMem<2>(M68K.regs[15] & M68K.addressMask, v);
}
M68K_HOT void M68K_Push32(uint32_t v) {
    M68K.regs[15] -= 4;
    M68K_WriteMem<4>(M68K.regs[15] & M68K.addressMask, v);
}
M68K_HOT uint32_t M68K_Pop16() {
    const uint32_t a = M68K.regs[15];
    M68K.regs[15] = a + 2;
    return M68K_ReadMem<2>(a & M68K.addressMask);
}
M68K_HOT uint32_t M68K_Pop32() {
    const uint32_t a = M68K.regs[15];
    M68K.regs[15] = a + 4;
    return M68K_ReadMem<4>(a & M68K.addressMask);
}

// After a handler wrote the whole SR: take a pending interrupt the new mask lets in.
inline void M68K_CheckPendingInterrupt() {
    if (M68K.intLevel > M68K.intMask) M68K_TakeInterrupt(static_cast<int>(M68K.intLevel >> 8));
}
