#include "emu/cpu/M6800.h"

#include "emu/cpu/CpuInstructions.h"

// clang-format off
const uint8_t M6800CycleTable[256] = {
//  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    0,  2,  0,  0,  0,  0,  2,  2,  4,  4,  2,  2,  2,  2,  2,  2, // 0
    2,  2,  0,  0,  0,  0,  2,  2,  0,  2,  0,  2,  0,  0,  0,  0, // 1
    4,  0,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4, // 2
    4,  4,  4,  4,  4,  4,  4,  4,  0,  5,  0, 10,  0,  0,  9, 12, // 3
    2,  0,  0,  2,  2,  0,  2,  2,  2,  2,  2,  0,  2,  2,  0,  2, // 4
    2,  0,  0,  2,  2,  0,  2,  2,  2,  2,  2,  0,  2,  2,  0,  2, // 5
    7,  0,  0,  7,  7,  0,  7,  7,  7,  7,  7,  0,  7,  7,  4,  7, // 6
    6,  0,  0,  6,  6,  0,  6,  6,  6,  6,  6,  0,  6,  6,  3,  6, // 7
    2,  2,  2,  0,  2,  2,  2,  0,  2,  2,  2,  2,  3,  8,  3,  0, // 8
    3,  3,  3,  0,  3,  3,  3,  4,  3,  3,  3,  3,  4,  0,  4,  5, // 9
    5,  5,  5,  0,  5,  5,  5,  6,  5,  5,  5,  5,  6,  8,  6,  7, // A
    4,  4,  4,  0,  4,  4,  4,  5,  4,  4,  4,  4,  5,  9,  5,  6, // B
    2,  2,  2,  0,  2,  2,  2,  0,  2,  2,  2,  2,  0,  0,  3,  0, // C
    3,  3,  3,  0,  3,  3,  3,  4,  3,  3,  3,  3,  0,  0,  4,  5, // D
    5,  5,  5,  0,  5,  5,  5,  6,  5,  5,  5,  5,  4,  0,  6,  7, // E
    4,  4,  4,  0,  4,  4,  4,  5,  4,  4,  4,  4,  0,  0,  5,  6, // F
};
// clang-format on

namespace {

struct NZTable {
    uint8_t v[256];
    constexpr NZTable() : v() {
        for (int i = 0; i < 256; i++) v[i] = i == 0 ? M6800_CC_Z : (i & 0x80) ? M6800_CC_N : 0;
    }
};
constexpr NZTable kNZ;

inline uint8_t Fetch8(M6800Context* c) {
    return c->Read8(c->PC++);
}

inline uint16_t Fetch16(M6800Context* c) {
    uint16_t v = c->Read16(c->PC);
    c->PC = static_cast<uint16_t>(c->PC + 2);
    return v;
}

inline uint16_t AddrDirect(M6800Context* c) {
    return Fetch8(c);
}
inline uint16_t AddrIndexed(M6800Context* c) {
    return static_cast<uint16_t>(c->X + Fetch8(c));
}
inline uint16_t AddrExtended(M6800Context* c) {
    return Fetch16(c);
}

inline void Push8(M6800Context* c, uint8_t v) {
    c->Write8(c->SP, v);
    c->SP--;
}

inline uint8_t Pull8(M6800Context* c) {
    c->SP++;
    return c->Read8(c->SP);
}

inline void PushWord(M6800Context* c, uint16_t v) {
    Push8(c, static_cast<uint8_t>(v));
    Push8(c, static_cast<uint8_t>(v >> 8));
}

// Interrupt entry and SWI: the CCR written is the value before I is set.
void StackRegisters(M6800Context* c) {
    PushWord(c, c->PC);
    PushWord(c, c->X);
    Push8(c, c->A);
    Push8(c, c->B);
    Push8(c, c->CCR);
}

inline void SetNZ(M6800Context* c, uint8_t r) {
    c->CCR = static_cast<uint8_t>((c->CCR & ~(M6800_CC_N | M6800_CC_Z)) | kNZ.v[r]);
}

// N and Z from the value, V cleared: loads, stores, logical operations.
inline uint8_t Logic(M6800Context* c, uint8_t r) {
    c->CCR = static_cast<uint8_t>((c->CCR & ~(M6800_CC_N | M6800_CC_Z | M6800_CC_V)) | kNZ.v[r]);
    return r;
}

inline void Logic16(M6800Context* c, uint16_t r) {
    uint8_t f = r == 0 ? M6800_CC_Z : (r & 0x8000) ? M6800_CC_N : 0;
    c->CCR = static_cast<uint8_t>((c->CCR & ~(M6800_CC_N | M6800_CC_Z | M6800_CC_V)) | f);
}

inline uint8_t Add(M6800Context* c, uint8_t a, uint8_t b, unsigned carry) {
    unsigned r = a + b + carry;
    unsigned t = a ^ b ^ r;
    uint8_t f = static_cast<uint8_t>(((t & 0x10) << 1) | kNZ.v[r & 0xFF] | ((r >> 8) & 1) |
                                     ((((r >> 8) ^ (t >> 7)) & 1) << 1));
    c->CCR = static_cast<uint8_t>(
        (c->CCR & ~(M6800_CC_H | M6800_CC_N | M6800_CC_Z | M6800_CC_V | M6800_CC_C)) | f);
    return static_cast<uint8_t>(r);
}

// H is left as it was.
inline uint8_t Sub(M6800Context* c, uint8_t a, uint8_t b, unsigned carry) {
    unsigned r = (a - b - carry) & 0x1FF;
    unsigned t = a ^ b ^ r;
    uint8_t f = static_cast<uint8_t>(kNZ.v[r & 0xFF] | ((r >> 8) & 1) | ((((r >> 8) ^ (t >> 7)) & 1) << 1));
    c->CCR = static_cast<uint8_t>((c->CCR & ~(M6800_CC_N | M6800_CC_Z | M6800_CC_V | M6800_CC_C)) | f);
    return static_cast<uint8_t>(r);
}

inline unsigned CarryBit(const M6800Context* c) {
    return c->CCR & M6800_CC_C;
}

// Shifts and rotates: N Z from the result, C the bit shifted out, V = N xor C.
inline uint8_t ShiftFlags(M6800Context* c, uint8_t r, unsigned carry) {
    unsigned n = r >> 7;
    c->CCR = static_cast<uint8_t>((c->CCR & ~(M6800_CC_N | M6800_CC_Z | M6800_CC_V | M6800_CC_C)) | kNZ.v[r] |
                                  carry | ((n ^ carry) << 1));
    return r;
}

inline uint8_t Neg(M6800Context* c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(0 - v);
    uint8_t f = static_cast<uint8_t>(kNZ.v[r] | (r == 0x80 ? M6800_CC_V : 0) | (r != 0 ? M6800_CC_C : 0));
    c->CCR = static_cast<uint8_t>((c->CCR & ~(M6800_CC_N | M6800_CC_Z | M6800_CC_V | M6800_CC_C)) | f);
    return r;
}

inline uint8_t Com(M6800Context* c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(~v);
    c->CCR = static_cast<uint8_t>((c->CCR & ~(M6800_CC_N | M6800_CC_Z | M6800_CC_V | M6800_CC_C)) | kNZ.v[r] |
                                  M6800_CC_C);
    return r;
}

inline uint8_t Lsr(M6800Context* c, uint8_t v) {
    return ShiftFlags(c, static_cast<uint8_t>(v >> 1), v & 1);
}
inline uint8_t Ror(M6800Context* c, uint8_t v) {
    return ShiftFlags(c, static_cast<uint8_t>((v >> 1) | (CarryBit(c) << 7)), v & 1);
}
inline uint8_t Asr(M6800Context* c, uint8_t v) {
    return ShiftFlags(c, static_cast<uint8_t>((v >> 1) | (v & 0x80)), v & 1);
}
inline uint8_t Asl(M6800Context* c, uint8_t v) {
    return ShiftFlags(c, static_cast<uint8_t>(v << 1), v >> 7);
}
inline uint8_t Rol(M6800Context* c, uint8_t v) {
    return ShiftFlags(c, static_cast<uint8_t>((v << 1) | CarryBit(c)), v >> 7);
}

inline uint8_t Dec(M6800Context* c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v - 1);
    c->CCR = static_cast<uint8_t>((c->CCR & ~(M6800_CC_N | M6800_CC_Z | M6800_CC_V)) | kNZ.v[r] |
                                  (r == 0x7F ? M6800_CC_V : 0));
    return r;
}

inline uint8_t Inc(M6800Context* c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v + 1);
    c->CCR = static_cast<uint8_t>((c->CCR & ~(M6800_CC_N | M6800_CC_Z | M6800_CC_V)) | kNZ.v[r] |
                                  (r == 0x80 ? M6800_CC_V : 0));
    return r;
}

inline void Tst(M6800Context* c, uint8_t v) {
    c->CCR = static_cast<uint8_t>((c->CCR & ~(M6800_CC_N | M6800_CC_Z | M6800_CC_V | M6800_CC_C)) | kNZ.v[v]);
}

inline uint8_t Clr(M6800Context* c) {
    c->CCR =
        static_cast<uint8_t>((c->CCR & ~(M6800_CC_N | M6800_CC_Z | M6800_CC_V | M6800_CC_C)) | M6800_CC_Z);
    return 0;
}

// CPX: the 16-bit compare; C is left as it was.
inline void Cpx(M6800Context* c, uint16_t m) {
    uint32_t x = c->X;
    uint32_t r = (x - m) & 0x1FFFF;
    unsigned v = ((r >> 16) ^ (r >> 15) ^ (x >> 15) ^ (m >> 15u)) & 1;
    uint8_t f = static_cast<uint8_t>(((r & 0xFFFF) == 0 ? M6800_CC_Z : 0) | ((r & 0x8000) ? M6800_CC_N : 0) |
                                     (v << 1));
    c->CCR = static_cast<uint8_t>((c->CCR & ~(M6800_CC_N | M6800_CC_Z | M6800_CC_V)) | f);
}

inline uint8_t Daa(M6800Context* c, uint8_t a) {
    unsigned lo = a & 0x0F, hi = a >> 4;
    unsigned corr = 0;
    if (lo > 9 || (c->CCR & M6800_CC_H)) corr |= 0x06;
    if (hi > 9 || (hi > 8 && lo > 9) || (c->CCR & M6800_CC_C)) corr |= 0x60;
    unsigned sum = a + corr;
    uint8_t r = static_cast<uint8_t>(sum);
    uint8_t f = static_cast<uint8_t>(kNZ.v[r] | (sum > 0xFF ? M6800_CC_C : (c->CCR & M6800_CC_C)));
    c->CCR = static_cast<uint8_t>((c->CCR & ~(M6800_CC_N | M6800_CC_Z | M6800_CC_V | M6800_CC_C)) | f);
    return r;
}

inline bool BranchCondition(uint8_t op, uint8_t cc) {
    const bool C = cc & M6800_CC_C, V = cc & M6800_CC_V, Z = cc & M6800_CC_Z, N = cc & M6800_CC_N;
    switch (op & 0x0F) {
    case 0x0:
        return true; // BRA
    case 0x2:
        return !C && !Z; // BHI
    case 0x3:
        return C || Z; // BLS
    case 0x4:
        return !C; // BCC
    case 0x5:
        return C; // BCS
    case 0x6:
        return !Z; // BNE
    case 0x7:
        return Z; // BEQ
    case 0x8:
        return !V; // BVC
    case 0x9:
        return V; // BVS
    case 0xA:
        return !N; // BPL
    case 0xB:
        return N; // BMI
    case 0xC:
        return N == V; // BGE
    case 0xD:
        return N != V; // BLT
    case 0xE:
        return !Z && N == V; // BGT
    default:
        return Z || N != V; // BLE
    }
}

// An entry that ends a wait in WAI returns to the instruction after it, as on the chip.
void EnterInterrupt(M6800Context* c) {
    if (c->Waiting) {
        c->PC++;
        c->Waiting = 0;
    }
    StackRegisters(c);
}

// Takes a deliverable interrupt request; returns the cycles charged (19, or 0 when nothing was
// taken). A masked IRQ stays requested.
uint8_t TakeInterrupt(M6800Context* c) {
    if (c->NmiLine) {
        EnterInterrupt(c);
        c->CCR |= M6800_CC_I;
        c->PC = c->Read16(M6800_VECTOR_NMI);
        c->NmiLine = 0;
        c->IntFlags = static_cast<uint8_t>((c->IntFlags & ~INT_PENDING) | (c->IrqLine ? INT_PENDING : 0));
        return M6800_INTERRUPT_CYCLES;
    }
    if (c->IrqLine && !(c->CCR & M6800_CC_I)) {
        EnterInterrupt(c);
        c->CCR |= M6800_CC_I;
        c->PC = c->Read16(M6800_VECTOR_IRQ);
        if (!(c->IntFlags & IRQ_HELD)) {
            c->IrqLine = 0;
            c->IntFlags = static_cast<uint8_t>((c->IntFlags & ~INT_PENDING) | (c->NmiLine ? INT_PENDING : 0));
        }
        return M6800_INTERRUPT_CYCLES;
    }
    return 0;
}

// clang-format off
// The four variants of a read-modify-write instruction: on A, on B, indexed and extended.
#define RMW(base, fn)                                                                             \
    case base:        c->A = fn(c, c->A); break;                                                  \
    case base + 0x10: c->B = fn(c, c->B); break;                                                  \
    case base + 0x20: { uint16_t ea = AddrIndexed(c); c->Write8(ea, fn(c, c->Read8(ea))); } break; \
    case base + 0x30: { uint16_t ea = AddrExtended(c); c->Write8(ea, fn(c, c->Read8(ea))); } break;

// The four operand forms of an 8-bit operation: immediate, direct, indexed, extended.
#define ALU(base, body)                                                                           \
    case base:        { uint8_t m = Fetch8(c); body; } break;                                     \
    case base + 0x10: { uint8_t m = c->Read8(AddrDirect(c)); body; } break;                       \
    case base + 0x20: { uint8_t m = c->Read8(AddrIndexed(c)); body; } break;                      \
    case base + 0x30: { uint8_t m = c->Read8(AddrExtended(c)); body; } break;

#define ALU16(base, body)                                                                         \
    case base:        { uint16_t m = Fetch16(c); body; } break;                                   \
    case base + 0x10: { uint16_t m = c->Read16(AddrDirect(c)); body; } break;                     \
    case base + 0x20: { uint16_t m = c->Read16(AddrIndexed(c)); body; } break;                    \
    case base + 0x30: { uint16_t m = c->Read16(AddrExtended(c)); body; } break;

// Stores have no immediate form.
#define STORE8(base, reg)                                                                         \
    case base + 0x10: c->Write8(AddrDirect(c), Logic(c, c->reg)); break;                          \
    case base + 0x20: c->Write8(AddrIndexed(c), Logic(c, c->reg)); break;                         \
    case base + 0x30: c->Write8(AddrExtended(c), Logic(c, c->reg)); break;

#define STORE16(base, reg)                                                                        \
    case base + 0x10: { uint16_t ea = AddrDirect(c); Logic16(c, c->reg); c->Write16(ea, c->reg); } break;   \
    case base + 0x20: { uint16_t ea = AddrIndexed(c); Logic16(c, c->reg); c->Write16(ea, c->reg); } break;  \
    case base + 0x30: { uint16_t ea = AddrExtended(c); Logic16(c, c->reg); c->Write16(ea, c->reg); } break;

#define ACC_OPS(base, acc)                                                                        \
    ALU(base + 0x0, c->acc = Sub(c, c->acc, m, 0))                                                \
    ALU(base + 0x1, Sub(c, c->acc, m, 0))                                                         \
    ALU(base + 0x2, c->acc = Sub(c, c->acc, m, CarryBit(c)))                                         \
    ALU(base + 0x4, c->acc = Logic(c, c->acc & m))                                                \
    ALU(base + 0x5, Logic(c, c->acc & m))                                                         \
    ALU(base + 0x6, c->acc = Logic(c, m))                                                         \
    STORE8(base + 0x7, acc)                                                                       \
    ALU(base + 0x8, c->acc = Logic(c, c->acc ^ m))                                                \
    ALU(base + 0x9, c->acc = Add(c, c->acc, m, CarryBit(c)))                                         \
    ALU(base + 0xA, c->acc = Logic(c, c->acc | m))                                                \
    ALU(base + 0xB, c->acc = Add(c, c->acc, m, 0))
// clang-format on

// Carries out the instruction of an opcode already fetched and charged. Undefined opcodes are
// one-byte no-ops, except 0x21, which skips the byte that follows it.
void Dispatch(M6800Context* c, uint8_t op) {
    switch (op) {
    case 0x01:
        break; // NOP
    case 0x06:
        c->CCR = c->A;
        break; // TAP
    case 0x07:
        c->A = c->CCR;
        break; // TPA
    case 0x08:
        c->X++;
        c->CCR = static_cast<uint8_t>((c->CCR & ~M6800_CC_Z) | (c->X == 0 ? M6800_CC_Z : 0));
        break;
    case 0x09:
        c->X--;
        c->CCR = static_cast<uint8_t>((c->CCR & ~M6800_CC_Z) | (c->X == 0 ? M6800_CC_Z : 0));
        break;
    case 0x0A:
        c->CCR &= ~M6800_CC_V;
        break;
    case 0x0B:
        c->CCR |= M6800_CC_V;
        break;
    case 0x0C:
        c->CCR &= ~M6800_CC_C;
        break;
    case 0x0D:
        c->CCR |= M6800_CC_C;
        break;
    case 0x0E:
        c->CCR &= ~M6800_CC_I;
        break;
    case 0x0F:
        c->CCR |= M6800_CC_I;
        break;
    case 0x10:
        c->A = Sub(c, c->A, c->B, 0);
        break; // SBA
    case 0x11:
        Sub(c, c->A, c->B, 0);
        break; // CBA
    case 0x16:
        c->B = Logic(c, c->A);
        break; // TAB
    case 0x17:
        c->A = Logic(c, c->B);
        break; // TBA
    case 0x19:
        c->A = Daa(c, c->A);
        break;
    case 0x1B:
        c->A = Add(c, c->A, c->B, 0);
        break; // ABA
    case 0x20:
    case 0x22:
    case 0x23:
    case 0x24:
    case 0x25:
    case 0x26:
    case 0x27:
    case 0x28:
    case 0x29:
    case 0x2A:
    case 0x2B:
    case 0x2C:
    case 0x2D:
    case 0x2E:
    case 0x2F: {
        int8_t off = static_cast<int8_t>(Fetch8(c));
        if (BranchCondition(op, c->CCR)) c->PC = static_cast<uint16_t>(c->PC + off);
        break;
    }
    case 0x21:
        c->PC++;
        break; // undefined: skips one byte
    case 0x30:
        c->X = static_cast<uint16_t>(c->SP + 1);
        break; // TSX
    case 0x31:
        c->SP++;
        break; // INS
    case 0x32:
        c->A = Pull8(c);
        break;
    case 0x33:
        c->B = Pull8(c);
        break;
    case 0x34:
        c->SP--;
        break; // DES
    case 0x35:
        c->SP = static_cast<uint16_t>(c->X - 1);
        break; // TXS
    case 0x36:
        Push8(c, c->A);
        break;
    case 0x37:
        Push8(c, c->B);
        break;
    case 0x39: { // RTS
        uint16_t hi = Pull8(c);
        c->PC = static_cast<uint16_t>((hi << 8) | Pull8(c));
        break;
    }
    case 0x3B: { // RTI
        c->CCR = Pull8(c);
        c->B = Pull8(c);
        c->A = Pull8(c);
        uint16_t xh = Pull8(c);
        c->X = static_cast<uint16_t>((xh << 8) | Pull8(c));
        uint16_t ph = Pull8(c);
        c->PC = static_cast<uint16_t>((ph << 8) | Pull8(c));
        break;
    }
    case 0x3F: // SWI
        StackRegisters(c);
        c->CCR |= M6800_CC_I;
        c->PC = c->Read16(M6800_VECTOR_SWI);
        break;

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
        Tst(c, c->A);
        break;
    case 0x5D:
        Tst(c, c->B);
        break;
    case 0x6D:
        Tst(c, c->Read8(AddrIndexed(c)));
        break;
    case 0x7D:
        Tst(c, c->Read8(AddrExtended(c)));
        break;
    case 0x4F:
        c->A = Clr(c);
        break;
    case 0x5F:
        c->B = Clr(c);
        break;
    case 0x6F:
        c->Write8(AddrIndexed(c), Clr(c));
        break;
    case 0x7F:
        c->Write8(AddrExtended(c), Clr(c));
        break;
    case 0x6E:
        c->PC = AddrIndexed(c);
        break; // JMP
    case 0x7E:
        c->PC = AddrExtended(c);
        break; // JMP

        ACC_OPS(0x80, A)
        ACC_OPS(0xC0, B)
        ALU16(0x8C, Cpx(c, m))
        ALU16(0x8E, c->SP = m; Logic16(c, m))
        ALU16(0xCE, c->X = m; Logic16(c, m))
        STORE16(0x8F, SP)
        STORE16(0xCF, X)
    case 0x8D: { // BSR
        int8_t off = static_cast<int8_t>(Fetch8(c));
        PushWord(c, c->PC);
        c->PC = static_cast<uint16_t>(c->PC + off);
        break;
    }
    case 0xAD: { // JSR indexed
        uint16_t ea = AddrIndexed(c);
        PushWord(c, c->PC);
        c->PC = ea;
        break;
    }
    case 0xBD: { // JSR extended
        uint16_t ea = AddrExtended(c);
        PushWord(c, c->PC);
        c->PC = ea;
        break;
    }
    default:
        break; // undefined: no effect
    }
}

#undef RMW
#undef ALU
#undef ALU16
#undef STORE8
#undef STORE16
#undef ACC_OPS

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

void M6800_Execute(M6800Context* c, uint8_t* cycles) {
    const uint8_t entry = *cycles;
    uint8_t left = entry; // down-counter: every charge is taken off it
    bool afterWai = false;
    for (;;) {
        if (c->IntFlags & INT_PENDING) left = static_cast<uint8_t>(left - TakeInterrupt(c));
        c->Waiting = 0; // a wait holds only from one call's WAI to the next call's check
        uint8_t op = c->Read8(c->PC);
        c->PC++;
        EmuCpu_Instructions++;
        left = static_cast<uint8_t>(left - M6800CycleTable[op]);
        if (op != 0x3E) {
            Dispatch(c, op);
            break;
        }
        // WAI. With a request raised, the wait ends at once: the request (if it can be taken) and
        // the next instruction run in this call. A WAI met again in that same call ends the call
        // with the CPU past it, so the next call's interrupt check carries on from there.
        if (c->IntFlags & INT_PENDING) {
            if (afterWai) break;
            afterWai = true;
            continue;
        }
        // Waiting: stay on the WAI opcode and report the entry value. The interrupt entry that
        // ends the wait steps past it.
        c->PC--;
        c->Waiting = 1;
        left = 0;
        break;
    }
    *cycles = static_cast<uint8_t>(entry - left);
}

int M6800_RunUntil(M6800Context* ctx, uint32_t threshold, uint32_t maxCalls) {
    for (uint32_t n = 0; n < maxCalls; n++) {
        uint8_t cycles = 1;
        M6800_Execute(ctx, &cycles);
        ctx->CycleCount += cycles;
        if (ctx->CycleCount > threshold) return 1;
    }
    return 0;
}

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
