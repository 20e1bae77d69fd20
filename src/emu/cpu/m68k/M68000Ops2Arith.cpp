// 68000 handlers: MULU.W and MULS.W, the zero-divide exception, NEG, NEGX, NOT, NBCD, SBCD and the
// subtraction family (SUB, SUBA, SUBI, SUBQ, SUBX).
#include "emu/cpu/m68k/M68000Ops2Impl.h"

using namespace m68k_ops2;

void M68K_ExceptionZeroDivide() {
    // DIVU and DIVS come here after reading their operand, so its extension words are already
    // consumed, and before they change Dx or the flags.
    ExceptionAfterInstruction(5);
}

uint32_t M68K_ReadAnDisp16() {
    const uint32_t base = M68K_AY();
    // The displacement is signed, and the mask is applied to the finished sum: base 0x10 with
    // 0xFFF0 gives address 0. The register itself is not changed.
    const uint32_t address = (base + M68K_SignExtend16(M68K_Fetch16())) & M68K.addressMask;
    return M68K_ReadMem<2>(address);
}

namespace {

// ---------------------------------------------------------------------------------------------
// Multiply: 16 x 16 -> 32 bits into all of Dx; N is bit 31 of the product, V = C = 0.
// ---------------------------------------------------------------------------------------------

template <bool Signed, int Src> inline void Mul() {
    const uint32_t src = M68K_EaRead<Src, 2>();
    uint32_t& dx = M68K_DX();
    uint32_t r;
    // Neither product can overflow its type: -32768 * -32768 is 0x40000000, and 0xFFFF * 0xFFFF is
    // 0xFFFE0001. Signedness changes the upper half: 0xFFFF * 2 is 0x0001FFFE unsigned but
    // 0xFFFFFFFE signed.
    if constexpr (Signed)
        r = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(dx & 0xFFFF)) *
                                  static_cast<int32_t>(static_cast<int16_t>(src & 0xFFFF)));
    else
        r = (dx & 0xFFFFu) * src;
    dx = r;
    M68K.flagNotZ = r;
    // Moves bit 31 of the product to bit 7, where flagN holds the sign. X is left alone by a
    // multiply.
    M68K.flagN = r >> 24;
    M68K.flagV = 0;
    M68K.flagC = 0;
}

// ---------------------------------------------------------------------------------------------
// Subtraction flags (res = dst - src [- X], operands zero-extended, 32-bit arithmetic).
// ---------------------------------------------------------------------------------------------

template <int Size, bool Extend> inline uint32_t Subtract(uint32_t src, uint32_t dst) {
    // Kept unmasked on purpose, because a borrow from a byte or word shows in the bits above it.
    // For bytes, 0x10 - 0x20 gives 0xFFFFFFF0, with bit 8 set. X must be read here, before it is
    // overwritten below.
    const uint32_t res = dst - src - (Extend ? ((M68K.flagX >> 8) & 1u) : 0u);
    // Overflow needs operands of different sign and a result whose sign differs from dst. For
    // bytes, 0x80 - 0x01 = 0x7F gives 0x81 & 0xFF = 0x81, so the sign bit is set and V with it.
    const uint32_t v = (src ^ dst) & (res ^ dst);
    // The borrow has to end up in bit 8, where X is read back. A byte result has it there already,
    // a word result has it in bit 16. A long has no bit above it, so the borrow is rebuilt from
    // the sign bits of src, dst and res and moved from bit 31.
    uint32_t c;
    if constexpr (Size == 4)
        c = ((src & res) | (~dst & (src | res))) >> 23;
    else
        c = Size == 1 ? res : res >> 8;
    M68K.flagN = M68K_NFlag<Size>(res);
    M68K.flagV = M68K_NFlag<Size>(v);
    M68K.flagC = c;
    M68K.flagX = c;
    // flagNotZ is nonzero when Z is clear. The extended form ORs into it, so after a chain of SUBX
    // over a long number Z tells whether the whole number is zero, provided Z was set before the
    // first step.
    if constexpr (Extend)
        M68K.flagNotZ |= res & M68K_SizeMask<Size>();
    else
        M68K.flagNotZ = res & M68K_SizeMask<Size>();
    return res & M68K_SizeMask<Size>();
}

// NEG / NEGX: res = 0 - d [- X].
template <int Size, bool Extend> inline uint32_t Negate(uint32_t d) {
    const uint32_t res = 0u - d - (Extend ? ((M68K.flagX >> 8) & 1u) : 0u);
    uint32_t c, v;
    if constexpr (Size == 4) {
        // This is the borrow formula of Subtract with dst = 0, which leaves d | res. Bit 31 of it
        // is clear only when d and X are both 0, the one case without a borrow.
        c = (d | res) >> 23;
        v = (d >> 24) & (res >> 24);
    } else {
        c = Size == 1 ? res : res >> 8;
        // V needs the sign bit in both the operand and the result. Negating byte 0x80 gives 0x80
        // again, so V is set; with X set, NEGX turns it into 0x7F and V is clear.
        v = Size == 1 ? (d & res) : (d & res) >> 8;
    }
    M68K.flagN = M68K_NFlag<Size>(res);
    M68K.flagC = c;
    M68K.flagX = c;
    M68K.flagV = v;
    if constexpr (Extend)
        M68K.flagNotZ |= res & M68K_SizeMask<Size>();
    else
        M68K.flagNotZ = res & M68K_SizeMask<Size>();
    return res & M68K_SizeMask<Size>();
}

template <int Size, int Ea> inline void Neg() {
    // The callback gets the operand, sets the flags and returns the masked result, so the register
    // and memory forms share the same arithmetic.
    Modify<Ea, Size>([](uint32_t d) { return Negate<Size, false>(d); });
}

template <int Size, int Ea> inline void Negx() {
    Modify<Ea, Size>([](uint32_t d) { return Negate<Size, true>(d); });
}

template <int Size, int Ea> inline void Not() {
    Modify<Ea, Size>([](uint32_t d) {
        // The complement also turns on the bits above a byte or word: ~0x0F is 0xFFFFFFF0 and has
        // to be cut to 0xF0 before the flags are set.
        const uint32_t r = ~d & M68K_SizeMask<Size>();
        M68K_SetLogicFlags<Size>(r);
        return r;
    });
}

// Decimal subtraction dst - src - X as the chip's adder does it, for any operands: the binary
// difference, then 6 taken off each digit that borrowed out of its nibble. C and X: a borrow out of
// the binary difference or out of the correction; V: bit 7 turned off by the correction; N: bit 7
// of the result; Z cleared when the result is not 0. Returns the result byte.
inline uint32_t DecimalSubtract(uint32_t src, uint32_t dst) {
    // Both operands are cut to a byte here because SBCD Dy,Dx passes whole registers.
    const uint32_t s = src & 0xFF;
    const uint32_t d = dst & 0xFF;
    const uint32_t diff = (d - s - ((M68K.flagX >> 8) & 1u)) & 0xFF;
    // Bit 3 marks a borrow out of the low digit, bit 7 one out of the high digit. With X clear,
    // 0x42 - 0x15 gives diff 0x2D and borrow 0x08, so 6 comes off and the result is 0x27.
    const uint32_t borrow = ((~d & s) | (diff & ~d) | (diff & s)) & 0x88;
    const uint32_t correction = borrow - (borrow >> 2); // 0x08 -> 6, 0x80 -> 0x60
    const uint32_t res = (diff - correction) & 0xFF;
    // The second term catches a correction that itself runs below zero, which takes an operand
    // digit above 9: 0x10 - 0x0D gives 0x03, less 6 is 0xFD, and the carry is set although the
    // binary difference had none.
    const uint32_t carry = ((borrow | (~diff & res)) >> 7) & 1;
    M68K.flagX = M68K.flagC = carry << 8;
    M68K.flagV = diff & ~res;
    M68K.flagN = res;
    M68K.flagNotZ |= res;
    return res;
}

// NBCD: 0 - d - X in decimal, the result always stored.
template <int Ea> inline void Nbcd() {
    if constexpr (Ea == M68K_EA_D) {
        uint32_t& dy = M68K_DY();
        // With X clear, 0x01 gives diff 0xFF, both digits borrow, 0x66 comes off and 0x99 is
        // stored with C and X set. An operand of 0 stays 0 and leaves Z as it was.
        M68K_SetLow<1>(dy, DecimalSubtract(dy & 0xFFu, 0));
    } else {
        // The address is worked out once and used for both the read and the write, so a register
        // step or an extension word is not taken twice.
        const uint32_t address = M68K_EaAddress<Ea, 1>();
        M68K_WriteMem<1>(address, DecimalSubtract(M68K_ReadMem<1>(address), 0));
    }
}

// -(Ay),-(Ax) forms: the source first, then the destination; A7 steps by 2 for a byte.
template <int Size, bool Y7, bool X7> inline uint32_t PredecY() {
    uint32_t& ay = M68K_AY();
    // The register keeps all 32 bits and just the returned address is masked. Stepping A7 by 2 for
    // a byte keeps the stack pointer even.
    ay -= (Size == 1 && Y7) ? 2u : static_cast<uint32_t>(Size);
    return ay & M68K.addressMask;
}
template <int Size, bool Y7, bool X7> inline uint32_t PredecX() {
    uint32_t& ax = M68K_AX();
    ax -= (Size == 1 && X7) ? 2u : static_cast<uint32_t>(Size);
    return ax & M68K.addressMask;
}

template <bool Y7, bool X7> inline void SbcdMem() {
    // The source must be stepped and read before the destination is stepped. If both fields name
    // the same register at 0x1000, the source is at 0x0FFF and the destination at 0x0FFE.
    const uint32_t src = M68K_ReadMem<1>(PredecY<1, Y7, X7>());
    const uint32_t dstAddress = PredecX<1, Y7, X7>();
    const uint32_t dst = M68K_ReadMem<1>(dstAddress);
    M68K_WriteMem<1>(dstAddress, DecimalSubtract(src, dst));
}

// SUB <ea>,Dn
template <int Size, int Src> inline void SubToReg() {
    const uint32_t src = M68K_EaRead<Src, Size>();
    uint32_t& dx = M68K_DX();
    // Subtract needs a zero-extended destination: with Dx = 0x100 and a byte source of 0, the
    // unmasked value would leave bit 8 set and look like a borrow. M68K_SetLow keeps the rest of
    // Dx.
    M68K_SetLow<Size>(dx, Subtract<Size, false>(src, dx & M68K_SizeMask<Size>()));
}

// SUB Dn,<ea>
template <int Size, int Dst> inline void SubToMem() {
    const uint32_t address = M68K_EaAddress<Dst, Size>();
    const uint32_t dst = M68K_ReadMem<Size>(address);
    // Here memory is the minuend and Dx the amount taken off, the reverse of SubToReg.
    M68K_WriteMem<Size>(address, Subtract<Size, false>(M68K_DX() & M68K_SizeMask<Size>(), dst));
}

// SUBA: the whole of Ax, read after the source's step; no flag changes.
template <int Size, int Src> inline void Suba() {
    uint32_t src = M68K_EaRead<Src, Size>();
    // A word source acts on the full 32 bits, so 0xFFFF counts as -1 and Ax goes up by 1.
    if constexpr (Size == 2) src = M68K_SignExtend16(src);
    M68K_AX() -= src;
}

// SUBI: the immediate first, then the destination's extension words.
template <int Size, int Dst> inline void Subi() {
    const uint32_t src = M68K_FetchImm<Size>();
    Modify<Dst, Size>([src](uint32_t d) { return Subtract<Size, false>(src, d); });
}

// Quick data of bits 9-11, 0 meaning 8.
inline uint32_t QuickData() {
    const uint32_t q = (M68K.ir >> 9) & 7u;
    return q == 0 ? 8u : q;
}

template <int Size, int Dst> inline void Subq() {
    const uint32_t src = QuickData();
    // The amount is 1 to 8 and fits every operand size, so it needs no masking before Subtract.
    Modify<Dst, Size>([src](uint32_t d) { return Subtract<Size, false>(src, d); });
}

template <int Size> inline void SubxReg() {
    uint32_t& dx = M68K_DX();
    const uint32_t src = M68K_DY() & M68K_SizeMask<Size>();
    M68K_SetLow<Size>(dx, Subtract<Size, true>(src, dx & M68K_SizeMask<Size>()));
}

template <int Size, bool Y7, bool X7> inline void SubxMem() {
    // Stepping down in memory suits big-endian numbers of several words: a chain starts at the
    // least significant end, the highest address, and X carries the borrow to the next step.
    const uint32_t src = M68K_ReadMem<Size>(PredecY<Size, Y7, X7>());
    const uint32_t dstAddress = PredecX<Size, Y7, X7>();
    const uint32_t dst = M68K_ReadMem<Size>(dstAddress);
    M68K_WriteMem<Size>(dstAddress, Subtract<Size, true>(src, dst));
}

} // namespace

// MULU.W, MULS.W
#define OPS2_MULU(S, unused)                                                                                 \
    void M68K_OpMuluW_##S() {                                                                                \
        Mul<false, OPS2_EA_##S>();                                                                           \
    }
#define OPS2_MULS(S, unused)                                                                                 \
    void M68K_OpMulsW_##S() {                                                                                \
        Mul<true, OPS2_EA_##S>();                                                                            \
    }
// Each list macro expands its first argument once per addressing form, and every expansion defines
// one named handler. The second argument is passed through and goes unused here.
OPS2_DATA_SRC(OPS2_MULU, _)
OPS2_DATA_SRC(OPS2_MULS, _)

// NEGX, NEG, NOT, NBCD
#define OPS2_NEG(E, Z)                                                                                       \
    void M68K_OpNeg##Z##_##E() {                                                                             \
        Neg<OPS2_SIZE_##Z, OPS2_EA_##E>();                                                                   \
    }
#define OPS2_NEGX(E, Z)                                                                                      \
    void M68K_OpNegx##Z##_##E() {                                                                            \
        Negx<OPS2_SIZE_##Z, OPS2_EA_##E>();                                                                  \
    }
#define OPS2_NOT(E, Z)                                                                                       \
    void M68K_OpNot##Z##_##E() {                                                                             \
        Not<OPS2_SIZE_##Z, OPS2_EA_##E>();                                                                   \
    }
OPS2_B_DST(OPS2_NEG, B)
OPS2_WL_DST(OPS2_NEG, W)
OPS2_WL_DST(OPS2_NEG, L)
OPS2_B_DST(OPS2_NEGX, B)
OPS2_WL_DST(OPS2_NEGX, W)
OPS2_WL_DST(OPS2_NEGX, L)
OPS2_B_DST(OPS2_NOT, B)
OPS2_WL_DST(OPS2_NOT, W)
OPS2_WL_DST(OPS2_NOT, L)
#define OPS2_NBCD(E, unused)                                                                                 \
    void M68K_OpNbcd_##E() {                                                                                 \
        Nbcd<OPS2_EA_##E>();                                                                                 \
    }
OPS2_B_DST(OPS2_NBCD, _)

// SBCD
void M68K_OpSbcd_D_D() {
    uint32_t& dx = M68K_DX();
    // When both fields name the same register the difference is 0 - X: 0x00 with X clear, 0x99
    // with X set.
    M68K_SetLow<1>(dx, DecimalSubtract(M68K_DY(), dx));
}
void M68K_OpSbcd_Pd_Pd() {
    SbcdMem<false, false>();
}
void M68K_OpSbcd_Pd7_Pd() {
    // The first operand in the name is the source, so Pd7 in front sets Y7 and makes the source
    // step by 2.
    SbcdMem<true, false>();
}
void M68K_OpSbcd_Pd_Pd7() {
    SbcdMem<false, true>();
}
void M68K_OpSbcd_Pd7_Pd7() {
    SbcdMem<true, true>();
}

// SUB <ea>,Dn and SUB Dn,<ea>
#define OPS2_SUB_TO_REG(S, Z)                                                                                \
    void M68K_OpSub##Z##_##S##_D() {                                                                         \
        SubToReg<OPS2_SIZE_##Z, OPS2_EA_##S>();                                                              \
    }
#define OPS2_SUB_TO_MEM(D, Z)                                                                                \
    void M68K_OpSub##Z##_D_##D() {                                                                           \
        SubToMem<OPS2_SIZE_##Z, OPS2_EA_##D>();                                                              \
    }
OPS2_B_SRC(OPS2_SUB_TO_REG, B)
OPS2_WL_SRC(OPS2_SUB_TO_REG, W)
OPS2_WL_SRC(OPS2_SUB_TO_REG, L)
OPS2_B_MEM(OPS2_SUB_TO_MEM, B)
OPS2_WL_MEM(OPS2_SUB_TO_MEM, W)
OPS2_WL_MEM(OPS2_SUB_TO_MEM, L)

// SUBA
#define OPS2_SUBA(S, Z)                                                                                      \
    void M68K_OpSuba##Z##_##S() {                                                                            \
        Suba<OPS2_SIZE_##Z, OPS2_EA_##S>();                                                                  \
    }
OPS2_WL_SRC(OPS2_SUBA, W)
OPS2_WL_SRC(OPS2_SUBA, L)

// SUBI, SUBQ
#define OPS2_SUBI(D, Z)                                                                                      \
    void M68K_OpSubi##Z##_##D() {                                                                            \
        Subi<OPS2_SIZE_##Z, OPS2_EA_##D>();                                                                  \
    }
#define OPS2_SUBQ(D, Z)                                                                                      \
    void M68K_OpSubq##Z##_##D() {                                                                            \
        Subq<OPS2_SIZE_##Z, OPS2_EA_##D>();                                                                  \
    }
OPS2_B_DST(OPS2_SUBI, B)
OPS2_WL_DST(OPS2_SUBI, W)
OPS2_WL_DST(OPS2_SUBI, L)
OPS2_B_DST(OPS2_SUBQ, B)
OPS2_WL_DST(OPS2_SUBQ, W)
OPS2_WL_DST(OPS2_SUBQ, L)
// SUBQ to An, word and long: the whole register, no flag changes.
void M68K_OpSubq_A() {
    M68K_AY() -= QuickData();
}

// SUBX
void M68K_OpSubxB_D_D() {
    SubxReg<1>();
}
void M68K_OpSubxW_D_D() {
    SubxReg<2>();
}
void M68K_OpSubxL_D_D() {
    SubxReg<4>();
}
void M68K_OpSubxB_Pd_Pd() {
    SubxMem<1, false, false>();
}
void M68K_OpSubxW_Pd_Pd() {
    // Words and longs need no Pd7 handlers, since PredecY and PredecX look at Y7 and X7 for bytes
    // alone; this one serves A7 too.
    SubxMem<2, false, false>();
}
void M68K_OpSubxL_Pd_Pd() {
    SubxMem<4, false, false>();
}
void M68K_OpSubxB_Pd7_Pd() {
    SubxMem<1, true, false>();
}
void M68K_OpSubxB_Pd_Pd7() {
    // Here the destination is A7 and steps by 2, while the source steps by 1.
    SubxMem<1, false, true>();
}
void M68K_OpSubxB_Pd7_Pd7() {
    SubxMem<1, true, true>();
}
