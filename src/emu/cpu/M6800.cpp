// The 6800 instruction set and its run loop. A call (what one M6800_Execute does) takes a
// pending interrupt and runs an instruction; the registers live in host registers while it runs
// (Core), memory goes through the page table and, where the whole instruction lies in one mapped
// page, its bytes are read straight from it. The boards' run (M6800_RunUntil) makes the common
// calls itself, with no request that can be taken, no WAI and the instruction in one mapped page,
// and hands every other call whole to the single call of M6800_Execute (OneCall). Each case of
// the dispatch charges its opcode's count as a constant; the undefined ones share one case, which
// takes theirs from the table.

#include "emu/cpu/M6800.h"

#include "emu/cpu/CcFlags.h"
#include "emu/cpu/CpuInline.h"
#include "emu/cpu/CpuInstructions.h"

// clang-format off
// The 59 undefined opcodes take what an instruction of their place on the opcode map takes, so
// that a program of them runs at the machine's clock: 2 in the inherent rows 0x0_, 0x1_, 0x4_ and
// 0x5_, 4 in the branch row (0x21) and in the stack row 0x3_, 7 indexed and 6 extended in the
// rows 0x6_ and 0x7_; in the rows 0x8_ to 0xF_ what their column takes in their row's mode: an
// arithmetic column 2, 3, 5, 4, CPX's column 3, 4, 6, 5, the subroutine column 8, 8, 8, 9, and a
// store in the immediate row one more than the load (STA 3, STS and STX 4). 0xEC keeps a count
// of its own, 4.
constexpr uint8_t M6800CycleTable[256] = {
//  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    2,  2,  2,  2,  2,  2,  2,  2,  4,  4,  2,  2,  2,  2,  2,  2, // 0
    2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2, // 1
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4, // 2
    4,  4,  4,  4,  4,  4,  4,  4,  4,  5,  4, 10,  4,  4,  9, 12, // 3
    2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2, // 4
    2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2, // 5
    7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  4,  7, // 6
    6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  3,  6, // 7
    2,  2,  2,  2,  2,  2,  2,  3,  2,  2,  2,  2,  3,  8,  3,  4, // 8
    3,  3,  3,  3,  3,  3,  3,  4,  3,  3,  3,  3,  4,  8,  4,  5, // 9
    5,  5,  5,  5,  5,  5,  5,  6,  5,  5,  5,  5,  6,  8,  6,  7, // A
    4,  4,  4,  4,  4,  4,  4,  5,  4,  4,  4,  4,  5,  9,  5,  6, // B
    2,  2,  2,  2,  2,  2,  2,  3,  2,  2,  2,  2,  3,  8,  3,  4, // C
    3,  3,  3,  3,  3,  3,  3,  4,  3,  3,  3,  3,  4,  8,  4,  5, // D
    5,  5,  5,  5,  5,  5,  5,  6,  5,  5,  5,  5,  4,  8,  6,  7, // E
    4,  4,  4,  4,  4,  4,  4,  5,  4,  4,  4,  4,  5,  9,  5,  6, // F
};
// clang-format on

namespace m6800_core {

// The helpers of the instruction loop are inlined into it (in optimised builds without
// sanitizers, see CpuInline.h), so that the registers stay in host registers.
#define M6800_HOT PB_CPU_HOT inline
#define M6800_HOT_MEMBER PB_CPU_HOT

constexpr uint32_t CC_C = M6800_CC_C;
constexpr uint32_t CC_V = M6800_CC_V;
constexpr uint32_t CC_Z = M6800_CC_Z;
constexpr uint32_t CC_N = M6800_CC_N;
constexpr uint32_t CC_I = M6800_CC_I;
constexpr uint32_t CC_H = M6800_CC_H;

static_assert(CC_N == 0x08 && CC_Z == 0x04 && CC_V == 0x02 && CC_C == 0x01, "the flags of CcFlags.h");

// What the dispatch answers for WAI in place of cycles: the caller carries out the wait.
constexpr uint32_t kWai = 0x100;

// The calls the run in progress (M6800_RunUntil) may still make, as a board callback sees them:
// the run keeps the number in the core's registers and spills it with them.
uint32_t gRunLeft = 0;

// The running core: PC, the condition codes, A, B, X and the cycle count of the context held in
// host registers (SP, used by pushes and pulls only, stays in the context). They go back to the
// context (Spill) before anything outside the core can look at it, a board callback, and are
// taken again (Fill) after it, which may have changed them. The count is the context's
// CycleCount: a call's cycles are added to it when the call ends, so a callback sees the count
// from before its call.
struct Core {
    M6800Context* ctx;
    uint32_t pc;
    uint32_t cc;
    uint32_t a;
    uint32_t b;
    uint32_t x;
    uint32_t count;
    uint32_t left; // gRunLeft
    // The fetch window (FetchWindow): ip is PC's byte in its mapped page, good for an instruction
    // while it lies below end; a null end closes the window.
    const uint8_t* ip;
    const uint8_t* end;

    M6800_HOT_MEMBER explicit Core(M6800Context* context) : ctx(context), ip(nullptr) { Fill(); }

    M6800_HOT_MEMBER M6800Context* operator->() const { return ctx; }
    M6800_HOT_MEMBER void Spill() const {
        ctx->PC = static_cast<uint16_t>(pc);
        ctx->CCR = static_cast<uint8_t>(cc);
        ctx->A = static_cast<uint8_t>(a);
        ctx->B = static_cast<uint8_t>(b);
        ctx->X = static_cast<uint16_t>(x);
        ctx->CycleCount = count;
        gRunLeft = left;
    }
    M6800_HOT_MEMBER void Fill() {
        left = gRunLeft;
        pc = ctx->PC;
        cc = ctx->CCR;
        a = ctx->A;
        b = ctx->B;
        x = ctx->X;
        count = ctx->CycleCount;
        end = nullptr; // the callback may have changed the pages
    }

    // Memory through the page table; a page without an entry, and a 16-bit access that leaves its
    // page, through the callbacks, which see the context as it stands.
    M6800_HOT_MEMBER uint32_t Read8(uint32_t address) {
        const uint8_t* p = ctx->Pages.Read[address >> 8];
        if (p != nullptr) [[likely]]
            return p[address & 0xFF];
        Spill();
        const uint8_t v = ctx->Read8(static_cast<uint16_t>(address));
        Fill();
        return v;
    }
    // High byte at the address.
    M6800_HOT_MEMBER uint32_t Read16(uint32_t address) {
        const uint8_t* p = ctx->Pages.Read[address >> 8];
        const uint32_t i = address & 0xFF;
        if (p != nullptr && i != 0xFF) [[likely]]
            return (uint32_t{p[i]} << 8) | p[i + 1];
        Spill();
        const uint16_t v = ctx->Read16(static_cast<uint16_t>(address));
        Fill();
        return v;
    }
    M6800_HOT_MEMBER void Write8(uint32_t address, uint32_t value) {
        uint8_t* p = ctx->Pages.Write[address >> 8];
        if (p != nullptr) [[likely]] {
            p[address & 0xFF] = static_cast<uint8_t>(value);
            return;
        }
        Spill();
        ctx->Write8(static_cast<uint16_t>(address), static_cast<uint8_t>(value));
        Fill();
    }
    M6800_HOT_MEMBER void Write16(uint32_t address, uint32_t value) {
        uint8_t* p = ctx->Pages.Write[address >> 8];
        const uint32_t i = address & 0xFF;
        if (p != nullptr && i != 0xFF) [[likely]] {
            p[i] = static_cast<uint8_t>(value >> 8);
            p[i + 1] = static_cast<uint8_t>(value);
            return;
        }
        Spill();
        ctx->Write16(static_cast<uint16_t>(address), static_cast<uint16_t>(value));
        Fill();
    }
};

// ---- Condition codes ----

// Flag tables beside the shared ones (CcFlags.h): N Z V C of a shift or rotate by its result with
// the bit shifted out above it (V = N xor C); N Z V C of a negation by its result.
struct FlagTables {
    uint8_t shift[512];
    uint8_t neg[256];
};
constexpr FlagTables MakeFlagTables() {
    FlagTables t{};
    const uint8_t* nz = kCcFlags.nz;
    for (uint32_t r = 0; r < 256; r++) {
        t.neg[r] = static_cast<uint8_t>(nz[r] | (r == 0x80 ? CC_V : 0) | (r != 0 ? CC_C : 0));
        for (uint32_t carry = 0; carry < 2; carry++)
            t.shift[(carry << 8) | r] = static_cast<uint8_t>(nz[r] | carry | (((r >> 7) ^ carry) << 1));
    }
    return t;
}
constexpr FlagTables kFlags = MakeFlagTables();

M6800_HOT void SetFlags(Core& c, uint32_t mask, uint32_t flags) {
    c.cc = (c.cc & ~mask) | flags;
}

// N and Z of the value, V cleared: loads, stores, logical operations.
M6800_HOT uint32_t Logic(Core& c, uint32_t r) {
    SetFlags(c, CC_N | CC_Z | CC_V, kCcFlags.nz[r]);
    return r;
}

M6800_HOT void Logic16(Core& c, uint32_t r) {
    SetFlags(c, CC_N | CC_Z | CC_V, (r == 0 ? CC_Z : 0) | ((r >> 12) & CC_N));
}

M6800_HOT uint32_t Add(Core& c, uint32_t a, uint32_t b, uint32_t carry) {
    const uint32_t r = a + b + carry;
    const uint32_t carries = a ^ b ^ r;
    SetFlags(c, CC_H | CC_N | CC_Z | CC_V | CC_C,
             ((carries << 1) & CC_H) | kCcFlags.arith[CcFlags_ArithIndex(r, carries)]);
    return r & 0xFF;
}

// H is left as it was.
M6800_HOT uint32_t Sub(Core& c, uint32_t a, uint32_t b, uint32_t carry) {
    const uint32_t r = (a - b - carry) & 0x1FF;
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, kCcFlags.arith[CcFlags_ArithIndex(r, a ^ b ^ r)]);
    return r & 0xFF;
}

M6800_HOT uint32_t Carry(const Core& c) {
    return c.cc & CC_C;
}

// Shifts and rotates: N Z from the result, C the bit shifted out, V = N xor C.
M6800_HOT uint32_t Shifted(Core& c, uint32_t r, uint32_t out) {
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, kFlags.shift[(out << 8) | r]);
    return r;
}

M6800_HOT uint32_t Neg(Core& c, uint32_t v) {
    const uint32_t r = (0u - v) & 0xFF;
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, kFlags.neg[r]);
    return r;
}
M6800_HOT uint32_t Com(Core& c, uint32_t v) {
    const uint32_t r = ~v & 0xFF;
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, kCcFlags.nz[r] | CC_C);
    return r;
}
M6800_HOT uint32_t Lsr(Core& c, uint32_t v) {
    return Shifted(c, v >> 1, v & 1);
}
M6800_HOT uint32_t Ror(Core& c, uint32_t v) {
    return Shifted(c, (v >> 1) | (Carry(c) << 7), v & 1);
}
M6800_HOT uint32_t Asr(Core& c, uint32_t v) {
    return Shifted(c, (v >> 1) | (v & 0x80), v & 1);
}
M6800_HOT uint32_t Asl(Core& c, uint32_t v) {
    return Shifted(c, (v << 1) & 0xFF, v >> 7);
}
M6800_HOT uint32_t Rol(Core& c, uint32_t v) {
    return Shifted(c, ((v << 1) & 0xFF) | Carry(c), v >> 7);
}
M6800_HOT uint32_t Dec(Core& c, uint32_t v) {
    const uint32_t r = (v - 1) & 0xFF;
    SetFlags(c, CC_N | CC_Z | CC_V, kCcFlags.dec[r]);
    return r;
}
M6800_HOT uint32_t Inc(Core& c, uint32_t v) {
    const uint32_t r = (v + 1) & 0xFF;
    SetFlags(c, CC_N | CC_Z | CC_V, kCcFlags.inc[r]);
    return r;
}
M6800_HOT void Tst(Core& c, uint32_t v) {
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, kCcFlags.nz[v]);
}
M6800_HOT uint32_t Clr(Core& c) {
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, CC_Z);
    return 0;
}

// CPX: the 16-bit compare; C is left as it was.
M6800_HOT void Cpx(Core& c, uint32_t m) {
    const uint32_t x = c.x;
    const uint32_t r = (x - m) & 0x1FFFF;
    const uint32_t v = ((r >> 16) ^ (r >> 15) ^ (x >> 15) ^ (m >> 15)) & 1;
    SetFlags(c, CC_N | CC_Z | CC_V, ((r & 0xFFFF) == 0 ? CC_Z : 0) | ((r >> 12) & CC_N) | (v << 1));
}

// Adds 0x06 for the low digit, 0x60 for the high one; C is set by a sum above 0xFF and otherwise
// kept, V cleared, H left as it was.
M6800_HOT uint32_t Daa(Core& c, uint32_t a) {
    const uint32_t lo = a & 0x0F, hi = a >> 4;
    uint32_t corr = 0;
    if (lo > 9 || (c.cc & CC_H)) corr |= 0x06;
    if (hi > 9 || (hi > 8 && lo > 9) || (c.cc & CC_C)) corr |= 0x60;
    const uint32_t sum = a + corr;
    const uint32_t r = sum & 0xFF;
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, kCcFlags.nz[r] | (sum > 0xFF ? CC_C : Carry(c)));
    return r;
}

// ---- The instruction stream ----
//
// W: the instruction runs with a fetch window, its longest form (3 bytes) from the opcode on lying
// in one mapped page and below the page's last two bytes, so PC never wraps in it; its bytes come
// from c.ip, which moves past them with PC. Else each goes through Read8 or Read16 in the order
// the instruction fetches them. A window taken before the instruction stays good: every operand
// byte of an instruction is fetched before its first data access, which alone could make the board
// change its pages. It stays open for the instructions that follow in the same page, until a jump
// or a callback (Fill) closes it.

// Opens the window at PC where it can be; false, the window closed, where it cannot.
M6800_HOT bool OpenWindow(Core& c) {
    const uint8_t* p = c->Pages.Read[c.pc >> 8];
    const uint32_t i = c.pc & 0xFF;
    if (p == nullptr || i > 0xFC) [[unlikely]] {
        c.end = nullptr;
        return false;
    }
    c.ip = p + i;
    c.end = p + 0xFD;
    return true;
}

// True when the instruction at PC runs with the window.
M6800_HOT bool FetchWindow(Core& c) {
    if (reinterpret_cast<uintptr_t>(c.ip) < reinterpret_cast<uintptr_t>(c.end)) [[likely]]
        return true;
    return OpenWindow(c);
}

// PC to an address that need not follow the instruction: the window closes.
M6800_HOT void Jump(Core& c, uint32_t target) {
    c.pc = target;
    c.end = nullptr;
}

// PC to a branch target: with the window, a target in the same page keeps it open (a target in
// its last bytes reopens it before the next instruction, as the end of a page does).
template <bool W> M6800_HOT void Branch(Core& c, uint32_t target) {
    if constexpr (W) {
        if (((target ^ c.pc) & 0xFF00) == 0) {
            c.ip += static_cast<int32_t>(target - c.pc);
            c.pc = target;
            return;
        }
    }
    Jump(c, target);
}

// The fetches of an instruction. Through the callbacks PC moves past each byte as it is fetched.
// With the window, the opcode is read where it lies and PC and c.ip move past the whole instruction
// at once, when its form is known: by Implied for an instruction of one byte, by the operand fetch
// for the others, before any data access.
template <bool W> M6800_HOT uint32_t Opcode(Core& c) {
    if constexpr (W) return c.ip[0];
    const uint32_t op = c.Read8(c.pc);
    c.pc = (c.pc + 1) & 0xFFFF;
    return op;
}

// An instruction without operand bytes.
template <bool W> M6800_HOT void Implied(Core& c) {
    if constexpr (W) {
        c.pc += 1;
        c.ip += 1;
    }
}

// The byte after the opcode; PC moves past it before it is read.
template <bool W> M6800_HOT uint32_t Operand8(Core& c) {
    if constexpr (W) {
        const uint32_t v = c.ip[1];
        c.pc += 2;
        c.ip += 2;
        return v;
    }
    const uint32_t at = c.pc;
    c.pc = (at + 1) & 0xFFFF;
    return c.Read8(at);
}

// The word after the opcode (one Read16), high byte first; PC moves past it after it is read.
template <bool W> M6800_HOT uint32_t Operand16(Core& c) {
    if constexpr (W) {
        const uint32_t v = (uint32_t{c.ip[1]} << 8) | c.ip[2];
        c.pc += 3;
        c.ip += 3;
        return v;
    }
    const uint32_t v = c.Read16(c.pc);
    c.pc = (c.pc + 2) & 0xFFFF;
    return v;
}

template <bool W> M6800_HOT uint32_t Indexed(Core& c) {
    return (c.x + Operand8<W>(c)) & 0xFFFF;
}

// A push writes, then decrements; a pull increments, then reads.
M6800_HOT void Push8(Core& c, uint32_t v) {
    c.Write8(c->SP, v);
    c->SP = static_cast<uint16_t>(c->SP - 1);
}
M6800_HOT uint32_t Pull8(Core& c) {
    c->SP = static_cast<uint16_t>(c->SP + 1);
    return c.Read8(c->SP);
}
M6800_HOT void PushWord(Core& c, uint32_t v) {
    Push8(c, v & 0xFF);
    Push8(c, v >> 8);
}

// Interrupt entry and SWI: the CCR written is the value before I is set.
M6800_HOT void StackRegisters(Core& c) {
    PushWord(c, c.pc);
    PushWord(c, c.x);
    Push8(c, c.a);
    Push8(c, c.b);
    Push8(c, c.cc);
}

// clang-format off
// The four variants of a read-modify-write instruction: on A, on B, indexed and extended.
#define RMW(base, fn)                                                                                        \
    case base:        Implied<W>(c); c.a = fn(c, c.a); return CYCLES[base];                                  \
    case base + 0x10: Implied<W>(c); c.b = fn(c, c.b); return CYCLES[base + 0x10];                           \
    case base + 0x20: { const uint32_t ea = Indexed<W>(c); c.Write8(ea, fn(c, c.Read8(ea))); }               \
                      return CYCLES[base + 0x20];                                                            \
    case base + 0x30: { const uint32_t ea = Operand16<W>(c); c.Write8(ea, fn(c, c.Read8(ea))); }             \
                      return CYCLES[base + 0x30];

// The four operand forms of an 8-bit operation: immediate, direct, indexed, extended.
#define ALU(base, body)                                                                                      \
    case base:        { const uint32_t m = Operand8<W>(c); body; } return CYCLES[base];                      \
    case base + 0x10: { const uint32_t m = c.Read8(Operand8<W>(c)); body; } return CYCLES[base + 0x10];      \
    case base + 0x20: { const uint32_t m = c.Read8(Indexed<W>(c)); body; } return CYCLES[base + 0x20];      \
    case base + 0x30: { const uint32_t m = c.Read8(Operand16<W>(c)); body; } return CYCLES[base + 0x30];

#define ALU16(base, body)                                                                                    \
    case base:        { const uint32_t m = Operand16<W>(c); body; } return CYCLES[base];                     \
    case base + 0x10: { const uint32_t m = c.Read16(Operand8<W>(c)); body; } return CYCLES[base + 0x10];     \
    case base + 0x20: { const uint32_t m = c.Read16(Indexed<W>(c)); body; } return CYCLES[base + 0x20];     \
    case base + 0x30: { const uint32_t m = c.Read16(Operand16<W>(c)); body; } return CYCLES[base + 0x30];

// Stores have no immediate form. The address is formed, then N Z V set, then the write made.
#define STORE8(base, reg)                                                                                    \
    case base + 0x10: { const uint32_t ea = Operand8<W>(c); c.Write8(ea, Logic(c, reg)); }                   \
                      return CYCLES[base + 0x10];                                                            \
    case base + 0x20: { const uint32_t ea = Indexed<W>(c); c.Write8(ea, Logic(c, reg)); }                    \
                      return CYCLES[base + 0x20];                                                            \
    case base + 0x30: { const uint32_t ea = Operand16<W>(c); c.Write8(ea, Logic(c, reg)); }                  \
                      return CYCLES[base + 0x30];

#define STORE16(base, reg)                                                                                   \
    case base + 0x10: { const uint32_t ea = Operand8<W>(c); Logic16(c, reg); c.Write16(ea, reg); }           \
                      return CYCLES[base + 0x10];                                                            \
    case base + 0x20: { const uint32_t ea = Indexed<W>(c); Logic16(c, reg); c.Write16(ea, reg); }            \
                      return CYCLES[base + 0x20];                                                            \
    case base + 0x30: { const uint32_t ea = Operand16<W>(c); Logic16(c, reg); c.Write16(ea, reg); }          \
                      return CYCLES[base + 0x30];

#define ACC_OPS(base, reg)                                                                                   \
    ALU(base + 0x0, reg = Sub(c, reg, m, 0))                                                                 \
    ALU(base + 0x1, Sub(c, reg, m, 0))                                                                       \
    ALU(base + 0x2, reg = Sub(c, reg, m, Carry(c)))                                                          \
    ALU(base + 0x4, reg = Logic(c, reg & m))                                                                 \
    ALU(base + 0x5, Logic(c, reg & m))                                                                       \
    ALU(base + 0x6, reg = Logic(c, m))                                                                       \
    STORE8(base + 0x7, reg)                                                                                  \
    ALU(base + 0x8, reg = Logic(c, reg ^ m))                                                                 \
    ALU(base + 0x9, reg = Add(c, reg, m, Carry(c)))                                                          \
    ALU(base + 0xA, reg = Logic(c, reg | m))                                                                 \
    ALU(base + 0xB, reg = Add(c, reg, m, 0))

// A conditional branch: the offset is always fetched.
#define BRANCH(op)                                                                                           \
    case op: {                                                                                               \
        const uint32_t off = Operand8<W>(c);                                                                 \
        if ((kCcBranches.taken[(op) & 0x0F] >> (c.cc & 0x0F)) & 1)                                             \
            Branch<W>(c, (c.pc + off - ((off & 0x80) << 1)) & 0xFFFF);                                       \
        return CYCLES[op];                                                                                   \
    }
// clang-format on

#define CYCLES M6800CycleTable

// Fetches and carries out one instruction; answers the cycles its opcode charges, or kWai for WAI,
// whose wait the caller carries out. Undefined opcodes are one-byte no-ops, except 0x21, which
// skips the byte that follows it; each takes its count from the table.
template <bool W> M6800_HOT uint32_t Step(Core& c) {
    const uint32_t op = Opcode<W>(c);
    switch (op) {
    case 0x01:
        Implied<W>(c);
        return CYCLES[0x01]; // NOP
    case 0x06:
        Implied<W>(c);
        c.cc = c.a; // TAP
        return CYCLES[0x06];
    case 0x07:
        Implied<W>(c);
        c.a = c.cc; // TPA
        return CYCLES[0x07];
    case 0x08:
        Implied<W>(c);
        c.x = (c.x + 1) & 0xFFFF;
        SetFlags(c, CC_Z, c.x == 0 ? CC_Z : 0);
        return CYCLES[0x08];
    case 0x09:
        Implied<W>(c);
        c.x = (c.x - 1) & 0xFFFF;
        SetFlags(c, CC_Z, c.x == 0 ? CC_Z : 0);
        return CYCLES[0x09];
    case 0x0A:
        Implied<W>(c);
        c.cc &= ~CC_V;
        return CYCLES[0x0A];
    case 0x0B:
        Implied<W>(c);
        c.cc |= CC_V;
        return CYCLES[0x0B];
    case 0x0C:
        Implied<W>(c);
        c.cc &= ~CC_C;
        return CYCLES[0x0C];
    case 0x0D:
        Implied<W>(c);
        c.cc |= CC_C;
        return CYCLES[0x0D];
    case 0x0E:
        Implied<W>(c);
        c.cc &= ~CC_I;
        return CYCLES[0x0E];
    case 0x0F:
        Implied<W>(c);
        c.cc |= CC_I;
        return CYCLES[0x0F];
    case 0x10:
        Implied<W>(c);
        c.a = Sub(c, c.a, c.b, 0); // SBA
        return CYCLES[0x10];
    case 0x11:
        Implied<W>(c);
        Sub(c, c.a, c.b, 0); // CBA
        return CYCLES[0x11];
    case 0x16:
        Implied<W>(c);
        c.b = Logic(c, c.a); // TAB
        return CYCLES[0x16];
    case 0x17:
        Implied<W>(c);
        c.a = Logic(c, c.b); // TBA
        return CYCLES[0x17];
    case 0x19:
        Implied<W>(c);
        c.a = Daa(c, c.a);
        return CYCLES[0x19];
    case 0x1B:
        Implied<W>(c);
        c.a = Add(c, c.a, c.b, 0); // ABA
        return CYCLES[0x1B];

        BRANCH(0x20)
        BRANCH(0x22)
        BRANCH(0x23)
        BRANCH(0x24)
        BRANCH(0x25)
        BRANCH(0x26)
        BRANCH(0x27)
        BRANCH(0x28)
        BRANCH(0x29)
        BRANCH(0x2A)
        BRANCH(0x2B)
        BRANCH(0x2C)
        BRANCH(0x2D)
        BRANCH(0x2E)
        BRANCH(0x2F)
    case 0x21: // undefined: skips one byte unread
        Implied<W>(c);
        if constexpr (W) {
            c.pc += 1;
            c.ip += 1;
        } else {
            c.pc = (c.pc + 1) & 0xFFFF;
        }
        return CYCLES[0x21];

    case 0x30:
        Implied<W>(c);
        c.x = (c->SP + 1u) & 0xFFFF; // TSX
        return CYCLES[0x30];
    case 0x31:
        Implied<W>(c);
        c->SP = static_cast<uint16_t>(c->SP + 1); // INS
        return CYCLES[0x31];
    case 0x32:
        Implied<W>(c);
        c.a = Pull8(c);
        return CYCLES[0x32];
    case 0x33:
        Implied<W>(c);
        c.b = Pull8(c);
        return CYCLES[0x33];
    case 0x34:
        Implied<W>(c);
        c->SP = static_cast<uint16_t>(c->SP - 1); // DES
        return CYCLES[0x34];
    case 0x35:
        Implied<W>(c);
        c->SP = static_cast<uint16_t>(c.x - 1); // TXS
        return CYCLES[0x35];
    case 0x36:
        Implied<W>(c);
        Push8(c, c.a);
        return CYCLES[0x36];
    case 0x37:
        Implied<W>(c);
        Push8(c, c.b);
        return CYCLES[0x37];
    case 0x39: { // RTS
        Implied<W>(c);
        const uint32_t hi = Pull8(c);
        Jump(c, (hi << 8) | Pull8(c));
        return CYCLES[0x39];
    }
    case 0x3B: { // RTI
        Implied<W>(c);
        c.cc = Pull8(c);
        c.b = Pull8(c);
        c.a = Pull8(c);
        const uint32_t xh = Pull8(c);
        c.x = (xh << 8) | Pull8(c);
        const uint32_t ph = Pull8(c);
        Jump(c, (ph << 8) | Pull8(c));
        return CYCLES[0x3B];
    }
    case 0x3E:
        Implied<W>(c);
        return kWai;
    case 0x3F: // SWI
        Implied<W>(c);
        StackRegisters(c);
        c.cc |= CC_I;
        Jump(c, c.Read16(M6800_VECTOR_SWI));
        return CYCLES[0x3F];

        RMW(0x40, Neg)
        RMW(0x43, Com)
        RMW(0x44, Lsr)
        RMW(0x46, Ror)
        RMW(0x47, Asr)
        RMW(0x48, Asl)
        RMW(0x49, Rol)
        RMW(0x4A, Dec)
        RMW(0x4C, Inc)
    case 0x4D:
        Implied<W>(c);
        Tst(c, c.a);
        return CYCLES[0x4D];
    case 0x5D:
        Implied<W>(c);
        Tst(c, c.b);
        return CYCLES[0x5D];
    case 0x6D:
        Tst(c, c.Read8(Indexed<W>(c)));
        return CYCLES[0x6D];
    case 0x7D:
        Tst(c, c.Read8(Operand16<W>(c)));
        return CYCLES[0x7D];
    case 0x4F:
        Implied<W>(c);
        c.a = Clr(c);
        return CYCLES[0x4F];
    case 0x5F:
        Implied<W>(c);
        c.b = Clr(c);
        return CYCLES[0x5F];
    case 0x6F: {
        const uint32_t ea = Indexed<W>(c);
        c.Write8(ea, Clr(c));
        return CYCLES[0x6F];
    }
    case 0x7F: {
        const uint32_t ea = Operand16<W>(c);
        c.Write8(ea, Clr(c));
        return CYCLES[0x7F];
    }
    case 0x6E:
        Jump(c, Indexed<W>(c)); // JMP
        return CYCLES[0x6E];
    case 0x7E:
        Jump(c, Operand16<W>(c)); // JMP
        return CYCLES[0x7E];

        ACC_OPS(0x80, c.a)
        ACC_OPS(0xC0, c.b)
        ALU16(0x8C, Cpx(c, m))
        ALU16(0x8E, c->SP = static_cast<uint16_t>(m); Logic16(c, m))
        ALU16(0xCE, c.x = m; Logic16(c, m))
        STORE16(0x8F, uint32_t{c->SP})
        STORE16(0xCF, c.x)
    case 0x8D: { // BSR
        const uint32_t off = Operand8<W>(c);
        PushWord(c, c.pc);
        Jump(c, (c.pc + off - ((off & 0x80) << 1)) & 0xFFFF);
        return CYCLES[0x8D];
    }
    case 0xAD: { // JSR indexed
        const uint32_t ea = Indexed<W>(c);
        PushWord(c, c.pc);
        Jump(c, ea);
        return CYCLES[0xAD];
    }
    case 0xBD: { // JSR extended
        const uint32_t ea = Operand16<W>(c);
        PushWord(c, c.pc);
        Jump(c, ea);
        return CYCLES[0xBD];
    }
    default:
        Implied<W>(c);
        return CYCLES[op]; // undefined: no effect
    }
}

#undef CYCLES

// ---- Calls ----

// An entry that ends a wait in WAI returns to the instruction after it, as on the chip.
M6800_HOT void EnterInterrupt(Core& c) {
    if (c->Waiting) {
        Jump(c, (c.pc + 1) & 0xFFFF);
        c->Waiting = 0;
    }
    StackRegisters(c);
}

// Takes a deliverable interrupt request; answers the cycles charged (19, or 0 when nothing was
// taken). A masked IRQ stays requested.
M6800_HOT uint32_t TakeInterrupt(Core& c) {
    M6800Context* x = c.ctx;
    if (x->NmiLine) {
        EnterInterrupt(c);
        c.cc |= CC_I;
        Jump(c, c.Read16(M6800_VECTOR_NMI));
        x->NmiLine = 0;
        x->IntFlags = static_cast<uint8_t>((x->IntFlags & ~INT_PENDING) | (x->IrqLine ? INT_PENDING : 0));
        return M6800_INTERRUPT_CYCLES;
    }
    if (x->IrqLine && !(c.cc & CC_I)) {
        EnterInterrupt(c);
        c.cc |= CC_I;
        Jump(c, c.Read16(M6800_VECTOR_IRQ));
        if (!(x->IntFlags & IRQ_HELD)) {
            x->IrqLine = 0;
            x->IntFlags = static_cast<uint8_t>((x->IntFlags & ~INT_PENDING) | (x->NmiLine ? INT_PENDING : 0));
        }
        return M6800_INTERRUPT_CYCLES;
    }
    return 0;
}

// One call of M6800_Execute on the context: the cycles it reports for the entry value (what a
// call that ends waiting in WAI reports). waiFetched: the call's interrupt check and its WAI
// opcode fetch are already done (by the run); the call carries on from there.
[[gnu::noinline]] uint8_t OneCall(M6800Context* ctx, uint8_t entry, bool waiFetched) {
    Core c(ctx);
    uint32_t charged = 0; // the call's cycles so far
    bool afterWai = false;
    uint32_t cycles = 0;
    if (waiFetched) goto wai;
    for (;;) {
        if (c->IntFlags & INT_PENDING) charged += TakeInterrupt(c);
        c->Waiting = 0; // a wait holds only from one call's WAI to the next call's check
        cycles = FetchWindow(c) ? Step<true>(c) : Step<false>(c);
        EmuCpu_Instructions++;
        if (cycles != kWai) {
            charged += cycles;
            break;
        }
    wai:
        charged += M6800CycleTable[0x3E];
        // With a request raised, the wait ends at once: the request (if it can be taken) and the
        // next instruction run in this call. A WAI met again in that same call ends the call with
        // the CPU past it, so the next call's interrupt check carries on from there.
        if (c->IntFlags & INT_PENDING) {
            if (afterWai) break;
            afterWai = true;
            continue;
        }
        // Waiting: stay on the WAI opcode and report the entry value. The interrupt entry that
        // ends the wait steps past it.
        Jump(c, (c.pc - 1) & 0xFFFF);
        c->Waiting = 1;
        c.Spill();
        return entry;
    }
    c.Spill();
    return static_cast<uint8_t>(charged);
}

// A raised request that the interrupt check of a call would take.
M6800_HOT bool InterruptDue(const Core& c) {
    return c->NmiLine || (c->IrqLine && !(c.cc & CC_I));
}

} // namespace m6800_core

void M6800_Execute(M6800Context* c, uint8_t* cycles) {
    *cycles = m6800_core::OneCall(c, *cycles, false);
}

namespace m6800_core {

// The bounds of a run and its answers. The loop reads the bounds from memory where it needs them,
// so that they hold no host register.
struct RunFrame {
    uint32_t threshold;
    uint32_t maxCalls;
    int reached;
    uint32_t lastCycles;
};

// The run in progress, for M6800_RunCalls.
RunFrame* gActiveRun = nullptr;

// The calls in the run: a call whose interrupt check takes nothing (Waiting is clear outside a
// wait, so it needs no clearing) and whose instruction lies in one mapped page runs here; every
// other call, and every call while the CPU waits, runs whole in OneCall. The calls are counted in
// EmuCpu_Instructions at the end; OneCall counts the instructions it runs itself, so a call handed
// to it whole is taken off first.
// Ends a call of the run, counting its cycles: true when the run ends there (the count passed the
// threshold, or the calls ran out).
M6800_HOT bool EndCall(Core& c, uint32_t cycles, RunFrame* frame) {
    c.count += cycles;
    --c.left;
    if (c.count > frame->threshold) {
        frame->reached = 1;
        return true;
    }
    return c.left == 0;
}

[[gnu::noinline]] void Run(M6800Context* ctx, RunFrame* frame) {
    Core c(ctx);
    c.left = frame->maxCalls;
    uint32_t cycles = 0;
    if (c->Waiting) goto slow;
    for (;;) {
        if ((c->IntFlags & INT_PENDING) && InterruptDue(c)) [[unlikely]]
            goto slow;
        if (!FetchWindow(c)) [[unlikely]]
            goto slow;
        cycles = Step<true>(c);
        if (cycles == kWai) [[unlikely]] {
            c.Spill();
            cycles = OneCall(ctx, 1, true);
            c.Fill();
            if (c->Waiting) goto waited;
        }
        if (EndCall(c, cycles, frame)) break;
        continue;

    slow:
        c.Spill();
        EmuCpu_Instructions--;
        cycles = OneCall(ctx, 1, false);
        c.Fill();
    waited:
        // After a call that ended waiting, the next one runs in OneCall too.
        if (EndCall(c, cycles, frame)) break;
        if (c->Waiting) goto slow;
    }
    c.Spill();
    EmuCpu_Instructions += frame->maxCalls - c.left;
    frame->lastCycles = cycles;
}

} // namespace m6800_core

int M6800_RunUntil(M6800Context* ctx, uint32_t threshold, uint32_t maxCalls, uint8_t* lastCycles,
                   uint32_t* callsMade) {
    if (maxCalls == 0) {
        if (callsMade != nullptr) *callsMade = 0;
        return 0;
    }
    m6800_core::RunFrame frame{threshold, maxCalls, 0, 0};
    m6800_core::RunFrame* const outer = m6800_core::gActiveRun;
    const uint32_t outerLeft = m6800_core::gRunLeft;
    m6800_core::gActiveRun = &frame;
    m6800_core::Run(ctx, &frame);
    const uint32_t made = maxCalls - m6800_core::gRunLeft;
    m6800_core::gActiveRun = outer;
    m6800_core::gRunLeft = outerLeft;
    if (lastCycles != nullptr) *lastCycles = static_cast<uint8_t>(frame.lastCycles);
    if (callsMade != nullptr) *callsMade = made;
    return frame.reached;
}

uint32_t M6800_RunCalls() {
    const m6800_core::RunFrame* run = m6800_core::gActiveRun;
    return run ? run->maxCalls - m6800_core::gRunLeft : 0;
}

#undef RMW
#undef ALU
#undef ALU16
#undef STORE8
#undef STORE16
#undef ACC_OPS
#undef BRANCH
#undef M6800_HOT
#undef M6800_HOT_MEMBER

namespace {

inline uint16_t GetU16(const uint8_t* p, bool swapped) {
    return swapped ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t GetU32(const uint8_t* p, bool swapped) {
    return swapped ? (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]
                   : uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline void PutU16(uint8_t* p, uint16_t v, bool swapped) {
    p[swapped ? 1 : 0] = static_cast<uint8_t>(v);
    p[swapped ? 0 : 1] = static_cast<uint8_t>(v >> 8);
}

inline void PutU32(uint8_t* p, uint32_t v, bool swapped) {
    for (int i = 0; i < 4; i++) p[swapped ? 3 - i : i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

void M6800_SaveState(const M6800Context* ctx, uint8_t* out, bool byteSwapped) {
    for (int i = 0; i < M6800_STATE_SIZE; i++) out[i] = 0;
    PutU16(out + 0, ctx->X, byteSwapped);
    PutU16(out + 2, ctx->SP, byteSwapped);
    PutU16(out + 4, ctx->PC, byteSwapped);
    out[6] = ctx->A;
    out[7] = ctx->B;
    out[8] = ctx->CCR;
    out[9] = ctx->Waiting;
    out[10] = ctx->Reserved[0];
    out[11] = ctx->Reserved[1];
    PutU32(out + 12, ctx->CycleCount, byteSwapped);
    out[16] = ctx->IntFlags;
    out[17] = ctx->NmiLine;
    out[18] = ctx->IrqLine;
    out[19] = ctx->Reserved2;
    // 20 to 35: the callback slots, left zero.
}

int M6800_LoadState(const uint8_t** cursor, const uint8_t* end, M6800Context* ctx, bool byteSwapped) {
    const uint8_t* p = *cursor;
    if (end < p || end - p < M6800_STATE_SIZE) return 0;
    ctx->X = GetU16(p + 0, byteSwapped);
    ctx->SP = GetU16(p + 2, byteSwapped);
    ctx->PC = GetU16(p + 4, byteSwapped);
    ctx->A = p[6];
    ctx->B = p[7];
    ctx->CCR = p[8];
    ctx->Waiting = p[9] ? 1 : 0;
    ctx->Reserved[0] = p[10];
    ctx->Reserved[1] = p[11];
    ctx->CycleCount = GetU32(p + 12, byteSwapped);
    ctx->IntFlags = p[16];
    ctx->NmiLine = p[17];
    ctx->IrqLine = p[18];
    ctx->Reserved2 = p[19];
    *cursor = p + M6800_STATE_SIZE;
    return 1;
}
