// The 6809 instruction set: operand addressing, the three opcode pages and their cycle tables.

#include "emu/cpu/M6809.h"

#include "emu/cpu/CpuInstructions.h"

// clang-format off
// Page 1. Undefined opcodes charge 1; the prefixes 0x10 and 0x11 charge nothing of their own.
const uint8_t M6809CycleTable[256] = {
//  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    6,  1,  1,  6,  6,  1,  6,  6,  6,  6,  6,  1,  6,  6,  6,  6, // 0
    0,  0,  2,  2,  1,  1,  5,  9,  1,  2,  3,  1,  3,  2,  8,  7, // 1
    3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3, // 2
    4,  4,  4,  4,  5,  5,  5,  5,  1,  5,  3,  6, 21, 11,  1, 19, // 3
    2,  1,  1,  7,  2,  1,  2,  2,  2,  2,  2,  1,  2,  2,  1,  2, // 4
    2,  1,  1,  7,  2,  1,  2,  2,  2,  2,  2,  1,  2,  2,  1,  2, // 5
    6,  1,  1,  6,  6,  1,  6,  6,  6,  6,  6,  1,  6,  6,  3,  6, // 6
    7,  1,  1,  7,  7,  1,  7,  7,  7,  7,  7,  1,  7,  7,  3,  7, // 7
    2,  2,  2,  4,  2,  2,  2,  1,  2,  2,  2,  2,  4,  7,  3,  1, // 8
    4,  4,  4,  6,  4,  4,  4,  4,  4,  4,  4,  4,  6,  7,  5,  5, // 9
    4,  4,  4,  6,  4,  4,  4,  4,  4,  4,  4,  4,  6,  7,  5,  5, // A
    5,  5,  5,  7,  5,  5,  5,  5,  5,  5,  5,  5,  7,  8,  6,  6, // B
    2,  2,  2,  4,  2,  2,  2,  1,  2,  2,  2,  2,  3,  1,  3,  1, // C
    4,  4,  4,  6,  4,  4,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5, // D
    4,  4,  4,  6,  4,  4,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5, // E
    5,  5,  5,  7,  5,  5,  5,  5,  5,  5,  5,  5,  6,  6,  6,  6, // F
};

// Page 2 (behind 0x10): long branches, CMPD, CMPY, LDY, STY, LDS, STS. Undefined: 0.
const uint8_t M6809Page2CycleTable[256] = {
//  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 0
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 1
    0,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5, // 2
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 3
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 4
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 5
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 6
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 7
    0,  0,  0,  5,  0,  0,  0,  0,  0,  0,  0,  0,  5,  0,  4,  0, // 8
    0,  0,  0,  7,  0,  0,  0,  0,  0,  0,  0,  0,  7,  0,  6,  6, // 9
    0,  0,  0,  7,  0,  0,  0,  0,  0,  0,  0,  0,  7,  0,  6,  6, // A
    0,  0,  0,  8,  0,  0,  0,  0,  0,  0,  0,  0,  8,  0,  7,  7, // B
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  4,  0, // C
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  6,  6, // D
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  6,  6, // E
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  7,  7, // F
};

// Page 3 (behind 0x11): CMPU and CMPS. Undefined: 0.
const uint8_t M6809Page3CycleTable[256] = {
//  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 0
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 1
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 2
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 3
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 4
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 5
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 6
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 7
    0,  0,  0,  5,  0,  0,  0,  0,  0,  0,  0,  0,  5,  0,  0,  0, // 8
    0,  0,  0,  7,  0,  0,  0,  0,  0,  0,  0,  0,  7,  0,  0,  0, // 9
    0,  0,  0,  7,  0,  0,  0,  0,  0,  0,  0,  0,  7,  0,  0,  0, // A
    0,  0,  0,  8,  0,  0,  0,  0,  0,  0,  0,  0,  8,  0,  0,  0, // B
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // C
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // D
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // E
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // F
};
// clang-format on

namespace {

using Ctx = M6809Context;

constexpr uint8_t CC_C = M6809_CC_C;
constexpr uint8_t CC_V = M6809_CC_V;
constexpr uint8_t CC_Z = M6809_CC_Z;
constexpr uint8_t CC_N = M6809_CC_N;
constexpr uint8_t CC_I = M6809_CC_I;
constexpr uint8_t CC_H = M6809_CC_H;
constexpr uint8_t CC_E = M6809_CC_E;

constexpr uint8_t P_A = M6809_PLACE_A;
constexpr uint8_t P_B = M6809_PLACE_B;
constexpr uint8_t P_D = M6809_PLACE_D;
constexpr uint8_t P_X = M6809_PLACE_X;
constexpr uint8_t P_Y = M6809_PLACE_Y;
constexpr uint8_t P_U = M6809_PLACE_U;
constexpr uint8_t P_S = M6809_PLACE_S;

inline void SetFlags(Ctx* c, uint8_t mask, unsigned flags) {
    c->SetCCR(static_cast<uint8_t>((c->CCR() & ~mask) | flags));
}

inline unsigned NZ8(uint8_t r) {
    return (r == 0 ? CC_Z : 0) | ((r & 0x80) ? CC_N : 0);
}
inline unsigned NZ16(uint16_t r) {
    return (r == 0 ? CC_Z : 0) | ((r & 0x8000) ? CC_N : 0);
}

inline unsigned Carry(const Ctx* c) {
    return c->CCR() & CC_C;
}

inline uint8_t Imm8(Ctx* c) {
    uint16_t pc = c->PC();
    uint8_t v = c->Read8(pc);
    c->SetPC(static_cast<uint16_t>(pc + 1));
    return v;
}

inline void PushS8(Ctx* c, uint8_t v) {
    uint16_t s = static_cast<uint16_t>(c->S() - 1);
    c->SetS(s);
    c->Write8(s, v);
}

inline void PushS16(Ctx* c, uint16_t v) {
    PushS8(c, static_cast<uint8_t>(v));
    PushS8(c, static_cast<uint8_t>(v >> 8));
}

inline uint8_t PullS8(Ctx* c) {
    uint16_t s = c->S();
    uint8_t v = c->Read8(s);
    c->SetS(static_cast<uint16_t>(s + 1));
    return v;
}

inline uint16_t PullS16(Ctx* c) {
    uint16_t hi = PullS8(c);
    return static_cast<uint16_t>((hi << 8) | PullS8(c));
}

// ---- Arithmetic routines; each sets the condition codes of its operation. ----

inline void M6809_SetNZ8(Ctx* c, uint8_t v) {
    SetFlags(c, CC_N | CC_Z | CC_V, NZ8(v));
}
inline void M6809_SetNZ16(Ctx* c, uint16_t v) {
    SetFlags(c, CC_N | CC_Z | CC_V, NZ16(v));
}

inline uint8_t AddFlags(Ctx* c, uint8_t a, uint8_t b, unsigned carry) {
    unsigned r = a + b + carry;
    unsigned v = (~(a ^ b) & (a ^ r) & 0x80) ? CC_V : 0;
    unsigned h = ((a ^ b ^ r) & 0x10) ? CC_H : 0;
    SetFlags(c, CC_H | CC_N | CC_Z | CC_V | CC_C, h | NZ8(static_cast<uint8_t>(r)) | v | ((r >> 8) & 1));
    return static_cast<uint8_t>(r);
}

// H is left as it was.
inline uint8_t SubFlags(Ctx* c, uint8_t a, uint8_t b, unsigned carry) {
    unsigned r = (a - b - carry) & 0x1FF;
    unsigned v = ((a ^ b) & (a ^ r) & 0x80) ? CC_V : 0;
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, NZ8(static_cast<uint8_t>(r)) | v | ((r >> 8) & 1));
    return static_cast<uint8_t>(r);
}

inline void M6809_Add8(Ctx* c, int place, uint8_t m) {
    c->Set8(place, AddFlags(c, c->Get8(place), m, 0));
}
inline void M6809_Adc8(Ctx* c, int place, uint8_t m) {
    c->Set8(place, AddFlags(c, c->Get8(place), m, Carry(c)));
}
inline void M6809_Sub8(Ctx* c, int place, uint8_t m) {
    c->Set8(place, SubFlags(c, c->Get8(place), m, 0));
}
inline void M6809_Sbc8(Ctx* c, int place, uint8_t m) {
    c->Set8(place, SubFlags(c, c->Get8(place), m, Carry(c)));
}
inline void M6809_Cmp8(Ctx* c, uint8_t value, uint8_t m) {
    SubFlags(c, value, m, 0);
}

inline uint16_t Sub16Flags(Ctx* c, uint16_t a, uint16_t b) {
    uint32_t r = (uint32_t{a} - b) & 0x1FFFF;
    unsigned v = ((a ^ b) & (a ^ r) & 0x8000) ? CC_V : 0;
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, NZ16(static_cast<uint16_t>(r)) | v | ((r >> 16) & 1));
    return static_cast<uint16_t>(r);
}

inline void M6809_Add16(Ctx* c, uint16_t m) {
    uint16_t d = c->D();
    uint32_t r = uint32_t{d} + m;
    unsigned v = (~(d ^ m) & (d ^ r) & 0x8000) ? CC_V : 0;
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, NZ16(static_cast<uint16_t>(r)) | v | ((r >> 16) & 1));
    c->SetD(static_cast<uint16_t>(r));
}

inline void M6809_Sub16(Ctx* c, uint16_t m) {
    c->SetD(Sub16Flags(c, c->D(), m));
}
inline void M6809_Cmp16(Ctx* c, uint16_t value, uint16_t m) {
    Sub16Flags(c, value, m);
}

inline uint8_t M6809_Neg8(Ctx* c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(0 - v);
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, NZ8(r) | (r == 0x80 ? CC_V : 0) | (r != 0 ? CC_C : 0));
    return r;
}

inline uint8_t M6809_Com8(Ctx* c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(~v);
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, NZ8(r) | CC_C);
    return r;
}

// The right shifts leave V as it was.
inline uint8_t M6809_Lsr8(Ctx* c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v >> 1);
    SetFlags(c, CC_N | CC_Z | CC_C, NZ8(r) | (v & 1));
    return r;
}

inline uint8_t M6809_Ror8(Ctx* c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>((v >> 1) | (Carry(c) << 7));
    SetFlags(c, CC_N | CC_Z | CC_C, NZ8(r) | (v & 1));
    return r;
}

inline uint8_t M6809_Asr8(Ctx* c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>((v >> 1) | (v & 0x80));
    SetFlags(c, CC_N | CC_Z | CC_C, NZ8(r) | (v & 1));
    return r;
}

// The left shifts: V = old bit 7 xor old bit 6.
inline uint8_t M6809_Asl8(Ctx* c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v << 1);
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, NZ8(r) | (((v ^ (v << 1)) & 0x80) ? CC_V : 0) | (v >> 7));
    return r;
}

inline uint8_t M6809_Rol8(Ctx* c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>((v << 1) | Carry(c));
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, NZ8(r) | (((v ^ (v << 1)) & 0x80) ? CC_V : 0) | (v >> 7));
    return r;
}

inline uint8_t M6809_Dec8(Ctx* c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v - 1);
    SetFlags(c, CC_N | CC_Z | CC_V, NZ8(r) | (r == 0x7F ? CC_V : 0));
    return r;
}

inline uint8_t M6809_Inc8(Ctx* c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v + 1);
    SetFlags(c, CC_N | CC_Z | CC_V, NZ8(r) | (r == 0x80 ? CC_V : 0));
    return r;
}

inline uint8_t M6809_Tst8(Ctx* c, uint8_t v) {
    M6809_SetNZ8(c, v);
    return v;
}

inline uint8_t M6809_Clr8(Ctx* c) {
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, CC_Z);
    return 0;
}

// Add 0x06 for the low digit, then 0x60 when C is set or the value so far is 0xA0 or more.
// C is set by a sum above 0xFF and otherwise kept; V = N xor C.
inline uint8_t M6809_Daa(Ctx* c, uint8_t a) {
    unsigned v = a;
    if ((c->CCR() & CC_H) || (a & 0x0F) > 9) v += 0x06;
    if ((c->CCR() & CC_C) || v >= 0xA0) v += 0x60;
    unsigned carry = v > 0xFF ? 1u : Carry(c);
    uint8_t r = static_cast<uint8_t>(v);
    unsigned n = (r & 0x80) ? 1u : 0u;
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, NZ8(r) | carry | ((n ^ carry) << 1));
    return r;
}

inline bool BranchTaken(uint8_t op, uint8_t cc) {
    const bool C = cc & CC_C, V = cc & CC_V, Z = cc & CC_Z, N = cc & CC_N;
    switch (op & 0x0F) {
    case 0x0:
        return true; // BRA
    case 0x1:
        return false; // BRN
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

// clang-format off
// The five forms of a read-modify-write instruction: direct, on A, on B, indexed, extended.
#define RMW(lo, fn)                                                                                        \
    case 0x00 + lo: { uint16_t ea = M6809_FetchDirect(c); c->Write8(ea, fn(c, c->Read8(ea))); } break;     \
    case 0x40 + lo: c->SetA(fn(c, c->A())); break;                                                         \
    case 0x50 + lo: c->SetB(fn(c, c->B())); break;                                                         \
    case 0x60 + lo: { uint16_t ea = M6809_IndexedAddress(c, &cyc); c->Write8(ea, fn(c, c->Read8(ea))); } break; \
    case 0x70 + lo: { uint16_t ea = M6809_FetchWord(c); c->Write8(ea, fn(c, c->Read8(ea))); } break;

// The four operand forms: immediate, direct, indexed, extended.
#define ALU8(base, body)                                                                                   \
    case base:        { uint8_t m = Imm8(c); body; } break;                                                \
    case base + 0x10: { uint8_t m = c->Read8(M6809_FetchDirect(c)); body; } break;                         \
    case base + 0x20: { uint8_t m = c->Read8(M6809_IndexedAddress(c, &cyc)); body; } break;                \
    case base + 0x30: { uint8_t m = c->Read8(M6809_FetchWord(c)); body; } break;

#define ALU16(base, body)                                                                                  \
    case base:        { uint16_t m = M6809_FetchWord(c); body; } break;                                    \
    case base + 0x10: { uint16_t m = c->Read16(M6809_FetchDirect(c)); body; } break;                       \
    case base + 0x20: { uint16_t m = c->Read16(M6809_IndexedAddress(c, &cyc)); body; } break;              \
    case base + 0x30: { uint16_t m = c->Read16(M6809_FetchWord(c)); body; } break;

// A store takes its register's value before the address is formed and N Z after.
#define STORE8(base, place)                                                                                \
    case base + 0x10: { uint8_t v = c->Get8(place); c->Write8(M6809_FetchDirect(c), v); M6809_SetNZ8(c, c->Get8(place)); } break; \
    case base + 0x20: { uint8_t v = c->Get8(place); c->Write8(M6809_IndexedAddress(c, &cyc), v); M6809_SetNZ8(c, c->Get8(place)); } break; \
    case base + 0x30: { uint8_t v = c->Get8(place); c->Write8(M6809_FetchWord(c), v); M6809_SetNZ8(c, c->Get8(place)); } break;

#define STORE16(base, place)                                                                               \
    case base + 0x10: { uint16_t v = c->Get16(place); c->Write16(M6809_FetchDirect(c), v); M6809_SetNZ16(c, c->Get16(place)); } break; \
    case base + 0x20: { uint16_t v = c->Get16(place); c->Write16(M6809_IndexedAddress(c, &cyc), v); M6809_SetNZ16(c, c->Get16(place)); } break; \
    case base + 0x30: { uint16_t v = c->Get16(place); c->Write16(M6809_FetchWord(c), v); M6809_SetNZ16(c, c->Get16(place)); } break;

#define LOAD16(base, place) ALU16(base, c->Set16(place, m); M6809_SetNZ16(c, m))

#define ACC_OPS(base, place)                                                                               \
    ALU8(base + 0x0, M6809_Sub8(c, place, m))                                                              \
    ALU8(base + 0x1, M6809_Cmp8(c, c->Get8(place), m))                                                     \
    ALU8(base + 0x2, M6809_Sbc8(c, place, m))                                                              \
    ALU8(base + 0x4, { uint8_t r = c->Get8(place) & m; c->Set8(place, r); M6809_SetNZ8(c, r); })           \
    ALU8(base + 0x5, M6809_SetNZ8(c, c->Get8(place) & m))                                                  \
    ALU8(base + 0x6, c->Set8(place, m); M6809_SetNZ8(c, m))                                                \
    STORE8(base + 0x7, place)                                                                              \
    ALU8(base + 0x8, { uint8_t r = c->Get8(place) ^ m; c->Set8(place, r); M6809_SetNZ8(c, r); })           \
    ALU8(base + 0x9, M6809_Adc8(c, place, m))                                                              \
    ALU8(base + 0xA, { uint8_t r = c->Get8(place) | m; c->Set8(place, r); M6809_SetNZ8(c, r); })           \
    ALU8(base + 0xB, M6809_Add8(c, place, m))
// clang-format on

// Page 2: long branches and the Y and S forms. Returns 0x10 for an undefined opcode.
inline uint8_t ExecutePage2(Ctx* c, uint8_t op, uint8_t& cyc) {
    switch (op) {
    case 0x21:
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
        uint16_t pc = c->PC();
        if (BranchTaken(op, c->CCR()))
            c->SetPC(static_cast<uint16_t>(pc + 2 + c->Read16(pc)));
        else
            c->SetPC(static_cast<uint16_t>(pc + 2));
        return 0;
    }
        ALU16(0x83, M6809_Cmp16(c, c->D(), m))
        ALU16(0x8C, M6809_Cmp16(c, c->Y(), m))
        LOAD16(0x8E, P_Y)
        STORE16(0x8F, P_Y)
        LOAD16(0xCE, P_S)
        STORE16(0xCF, P_S)
    default:
        return 0x10;
    }
    return 0;
}

// Page 3: CMPU and CMPS. Returns 0x11 for an undefined opcode.
inline uint8_t ExecutePage3(Ctx* c, uint8_t op, uint8_t& cyc) {
    switch (op) {
        ALU16(0x83, M6809_Cmp16(c, c->U(), m))
        ALU16(0x8C, M6809_Cmp16(c, c->S(), m))
    default:
        return 0x11;
    }
    return 0;
}

} // namespace

uint16_t M6809_FetchDirect(M6809Context* c) {
    uint16_t pc = c->PC();
    uint8_t b = c->Read8(pc);
    c->SetOperandByte(b);
    c->SetPC(static_cast<uint16_t>(pc + 1));
    return c->DirectAddress();
}

uint16_t M6809_FetchWord(M6809Context* c) {
    uint16_t pc = c->PC();
    uint16_t hi = c->Read8(pc);
    uint16_t w = static_cast<uint16_t>((hi << 8) | c->Read8(static_cast<uint16_t>(pc + 1)));
    c->SetOperandWord(w);
    c->SetPC(static_cast<uint16_t>(pc + 2));
    return w;
}

uint16_t M6809_IndexedAddress(M6809Context* c, uint8_t* cycles) {
    const uint8_t pb = Imm8(c);
    const int place = c->IndexRegs[(pb >> 5) & 3];
    const uint16_t r = c->Get16(place);
    auto signed8 = [](uint8_t v) { return static_cast<int8_t>(v); };
    auto at = [](int v) { return static_cast<uint16_t>(v); };
    if (!(pb & 0x80)) {
        // 5-bit offset, -16 to 15.
        int off = (pb & 0x10) ? static_cast<int>(pb & 0x1F) - 32 : static_cast<int>(pb & 0x0F);
        return at(r + off);
    }
    switch (pb & 0x1F) {
    case 0x00:
        c->Set16(place, at(r + 1));
        *cycles += 2;
        return r;
    case 0x01:
        c->Set16(place, at(r + 2));
        *cycles += 3;
        return r;
    case 0x02:
        c->Set16(place, at(r - 1));
        *cycles += 2;
        return at(r - 1);
    case 0x03:
        c->Set16(place, at(r - 2));
        *cycles += 3;
        return at(r - 2);
    case 0x04:
        return r;
    case 0x05:
        *cycles += 1;
        return at(r + signed8(c->B()));
    case 0x06:
        *cycles += 1;
        return at(r + signed8(c->A()));
    case 0x08: {
        int off = signed8(Imm8(c));
        *cycles += 1;
        return at(r + off);
    }
    case 0x09: {
        uint16_t w = M6809_FetchWord(c);
        *cycles += 4;
        return at(r + w);
    }
    case 0x0B:
        *cycles += 4;
        return at(r + c->D());
    case 0x0C: {
        int off = signed8(Imm8(c));
        *cycles += 1;
        return at(c->PC() + off);
    }
    case 0x0D: {
        uint16_t w = M6809_FetchWord(c);
        *cycles += 5;
        return at(c->PC() + w);
    }
    case 0x11:
        c->Set16(place, at(r + 2));
        *cycles += 3;
        return c->Read16(r);
    case 0x13:
        c->Set16(place, at(r - 2));
        *cycles += 3;
        return c->Read16(at(r - 2));
    case 0x14:
        return c->Read16(r);
    case 0x15:
        *cycles += 1;
        return c->Read16(at(r + signed8(c->B())));
    case 0x16:
        *cycles += 1;
        return c->Read16(at(r + signed8(c->A())));
    case 0x18: {
        int off = signed8(Imm8(c));
        *cycles += 1;
        return c->Read16(at(r + off));
    }
    case 0x19: {
        uint16_t w = M6809_FetchWord(c);
        *cycles += 4;
        return c->Read16(at(r + w));
    }
    case 0x1B:
        *cycles += 4;
        return c->Read16(at(r + c->D()));
    case 0x1C: {
        int off = signed8(Imm8(c));
        *cycles += 1;
        return c->Read16(at(c->PC() + off));
    }
    case 0x1D: {
        uint16_t w = M6809_FetchWord(c);
        *cycles += 5;
        return c->Read16(at(c->PC() + w));
    }
    case 0x1F: {
        uint16_t w = M6809_FetchWord(c);
        *cycles += 5;
        return c->Read16(w);
    }
    default: {
        // Undefined modes: the postbyte itself, register bits cleared (bits 5 to 7 set again when
        // bit 4 is), is a signed offset. No bytes follow and nothing else happens.
        uint8_t v = static_cast<uint8_t>((pb & 0x9F) | ((pb & 0x10) ? 0xE0 : 0));
        return at(r + signed8(v));
    }
    }
}

uint8_t M6809_Execute(M6809Context* c, uint8_t* cycles) {
    if (c->IrqPending() != 0 && !(c->CCR() & CC_I)) M6809_Irq(c);
    *cycles = 0;
    EmuCpu_Instructions++;
    const uint8_t op = Imm8(c);
    uint8_t cyc = M6809CycleTable[op];
    uint8_t result = 0;
    switch (op) {
        RMW(0x0, M6809_Neg8)
        RMW(0x3, M6809_Com8)
        RMW(0x4, M6809_Lsr8)
        RMW(0x6, M6809_Ror8)
        RMW(0x7, M6809_Asr8)
        RMW(0x8, M6809_Asl8)
        RMW(0x9, M6809_Rol8)
        RMW(0xA, M6809_Dec8)
        RMW(0xC, M6809_Inc8)
    case 0x0D:
        M6809_Tst8(c, c->Read8(M6809_FetchDirect(c)));
        break;
    case 0x4D:
        M6809_Tst8(c, c->A());
        break;
    case 0x5D:
        M6809_Tst8(c, c->B());
        break;
    case 0x6D:
        M6809_Tst8(c, c->Read8(M6809_IndexedAddress(c, &cyc)));
        break;
    case 0x7D:
        M6809_Tst8(c, c->Read8(M6809_FetchWord(c)));
        break;
    case 0x0F:
        c->Write8(M6809_FetchDirect(c), M6809_Clr8(c));
        break;
    case 0x4F:
        c->SetA(M6809_Clr8(c));
        break;
    case 0x5F:
        c->SetB(M6809_Clr8(c));
        break;
    case 0x6F: {
        uint16_t ea = M6809_IndexedAddress(c, &cyc);
        c->Write8(ea, M6809_Clr8(c));
        break;
    }
    case 0x7F: {
        uint16_t ea = M6809_FetchWord(c);
        c->Write8(ea, M6809_Clr8(c));
        break;
    }
    case 0x0E:
        c->SetPC(M6809_FetchDirect(c));
        break;
    case 0x6E:
        c->SetPC(M6809_IndexedAddress(c, &cyc));
        break;
    case 0x7E:
        c->SetPC(c->Read16(c->PC()));
        break; // one word read, no OperandWord

    case 0x01:
        c->SetPC(static_cast<uint16_t>(c->PC() + 1));
        break; // skips a byte unread
    case 0x10: {
        const uint8_t op2 = Imm8(c);
        cyc = M6809Page2CycleTable[op2];
        result = ExecutePage2(c, op2, cyc);
        break;
    }
    case 0x11: {
        const uint8_t op2 = Imm8(c);
        cyc = M6809Page3CycleTable[op2];
        result = ExecutePage3(c, op2, cyc);
        break;
    }
    case 0x12:
        break; // NOP
    case 0x13:
        break;   // SYNC: the CPU does not wait
    case 0x16: { // LBRA
        uint16_t pc = c->PC();
        c->SetPC(static_cast<uint16_t>(pc + 2 + c->Read16(pc)));
        break;
    }
    case 0x17: { // LBSR
        uint16_t off = M6809_FetchWord(c);
        PushS16(c, c->PC());
        c->SetPC(static_cast<uint16_t>(c->PC() + off));
        break;
    }
    case 0x19:
        c->SetA(M6809_Daa(c, c->A()));
        break;
    case 0x1A:
        c->SetCCR(c->CCR() | Imm8(c));
        break;
    case 0x1C:
        c->SetCCR(c->CCR() & Imm8(c));
        break;
    case 0x1D: // SEX
        c->SetA((c->B() & 0x80) ? 0xFF : 0x00);
        M6809_SetNZ16(c, c->D());
        break;
    case 0x1E:
        M6809_Exg(c, Imm8(c));
        break;
    case 0x1F:
        M6809_Tfr(c, Imm8(c));
        break;

    case 0x20:
    case 0x21:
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
        uint16_t pc = c->PC();
        if (BranchTaken(op, c->CCR()))
            c->SetPC(static_cast<uint16_t>(pc + 1 + static_cast<int8_t>(c->Read8(pc))));
        else
            c->SetPC(static_cast<uint16_t>(pc + 1));
        break;
    }

    // LEA: the instruction's own write comes after any auto-increment of the register.
    case 0x30: {
        uint16_t ea = M6809_IndexedAddress(c, &cyc);
        c->SetX(ea);
        SetFlags(c, CC_Z, ea == 0 ? CC_Z : 0);
        break;
    }
    case 0x31: {
        uint16_t ea = M6809_IndexedAddress(c, &cyc);
        c->SetY(ea);
        SetFlags(c, CC_Z, ea == 0 ? CC_Z : 0);
        break;
    }
    case 0x32: {
        uint16_t ea = M6809_IndexedAddress(c, &cyc);
        c->SetS(ea);
        break;
    }
    case 0x33: {
        uint16_t ea = M6809_IndexedAddress(c, &cyc);
        c->SetU(ea);
        break;
    }
    case 0x34:
        M6809_PushS(c, Imm8(c));
        break;
    case 0x35:
        M6809_PullS(c, Imm8(c));
        break;
    case 0x36:
        M6809_PushU(c, Imm8(c));
        break;
    case 0x37:
        M6809_PullU(c, Imm8(c));
        break;
    case 0x39:
        c->SetPC(PullS16(c));
        break; // RTS
    case 0x3A:
        c->SetX(static_cast<uint16_t>(c->X() + c->B()));
        break;   // ABX
    case 0x3B: { // RTI
        uint8_t cc = PullS8(c);
        c->SetCCR(cc);
        if (cc & CC_E) {
            c->SetA(PullS8(c));
            c->SetB(PullS8(c));
            c->SetDP(PullS8(c));
            c->SetX(PullS16(c));
            c->SetY(PullS16(c));
            c->SetU(PullS16(c));
        }
        c->SetPC(PullS16(c));
        break;
    }
    case 0x3C:
        c->SetCCR(static_cast<uint8_t>((c->CCR() & Imm8(c)) | CC_E));
        break;   // CWAI: no wait
    case 0x3D: { // MUL
        uint16_t d = static_cast<uint16_t>(c->A() * c->B());
        c->SetD(d);
        SetFlags(c, CC_Z | CC_C, (d == 0 ? CC_Z : 0) | ((d & 0x80) ? CC_C : 0));
        break;
    }
    case 0x3F:
        M6809_Irq(c);
        break; // SWI: the IRQ entry, through the IRQ vector

        ACC_OPS(0x80, P_A)
        ACC_OPS(0xC0, P_B)
        ALU16(0x83, M6809_Sub16(c, m))
        ALU16(0xC3, M6809_Add16(c, m))
        ALU16(0x8C, M6809_Cmp16(c, c->X(), m))
        LOAD16(0xCC, P_D)
        LOAD16(0x8E, P_X)
        LOAD16(0xCE, P_U)
        STORE16(0xCD, P_D)
        STORE16(0x8F, P_X)
        STORE16(0xCF, P_U)
    case 0x8D: { // BSR: past the offset byte, push, then read the offset
        uint16_t at = c->PC();
        c->SetPC(static_cast<uint16_t>(at + 1));
        PushS16(c, c->PC());
        c->SetPC(static_cast<uint16_t>(c->PC() + static_cast<int8_t>(c->Read8(at))));
        break;
    }
    case 0x9D: {
        uint16_t ea = M6809_FetchDirect(c);
        PushS16(c, c->PC());
        c->SetPC(ea);
        break;
    }
    case 0xAD: {
        uint16_t ea = M6809_IndexedAddress(c, &cyc);
        PushS16(c, c->PC());
        c->SetPC(ea);
        break;
    }
    case 0xBD: {
        uint16_t ea = M6809_FetchWord(c);
        PushS16(c, c->PC());
        c->SetPC(ea);
        break;
    }

    default:
        result = 1;
        break; // undefined page-1 opcode: 1 cycle, nothing else
    }
    *cycles = cyc;
    c->CycleCount += cyc;
    return result;
}

int M6809_RunUntil(M6809Context* ctx, uint32_t threshold, uint32_t maxCalls) {
    for (uint32_t n = 0; n < maxCalls; n++) {
        uint8_t cycles;
        M6809_Execute(ctx, &cycles);
        if (ctx->CycleCount > threshold) return 1;
    }
    return 0;
}

#undef RMW
#undef ALU8
#undef ALU16
#undef STORE8
#undef STORE16
#undef LOAD16
#undef ACC_OPS
