// 68000 handlers: OR and ORI, the rotates (ROL, ROR, ROXL, ROXR), Scc, TST, TAS and SWAP.
#include "emu/cpu/m68k/M68000Ops2Impl.h"

using namespace m68k_ops2;

namespace {

// ---------------------------------------------------------------------------------------------
// OR
// ---------------------------------------------------------------------------------------------

template <int Size, int Src> inline void OrToReg() {
    // The source is read in full before Dn is touched, because the read may consume extension
    // words and step an address register.
    const uint32_t src = M68K_EaRead<Src, Size>();
    uint32_t& dx = M68K_DX();
    // The mask keeps Dn's upper bits out of the flags, and M68K_SetLow then leaves those bits in
    // place. For a byte OR of 0x81 into 0x12345678, r is 0xF9 and Dn becomes 0x123456F9.
    const uint32_t r = (dx | src) & M68K_SizeMask<Size>();
    M68K_SetLogicFlags<Size>(r);
    M68K_SetLow<Size>(dx, r);
}

template <int Size, int Dst> inline void OrToMem() {
    // Dn is copied and cut to the operand size before Modify forms the address, so the lambda
    // works on a fixed value.
    const uint32_t src = M68K_DX() & M68K_SizeMask<Size>();
    Modify<Dst, Size>([src](uint32_t d) {
        const uint32_t r = d | src;
        M68K_SetLogicFlags<Size>(r);
        return r;
    });
}

template <int Size, int Dst> inline void Ori() {
    // The immediate must be fetched before Modify runs: it precedes the destination's extension
    // words in the instruction stream, and both are taken from the same advancing pc. In the other
    // order a displacement or absolute address would be used as data.
    const uint32_t src = M68K_FetchImm<Size>();
    Modify<Dst, Size>([src](uint32_t d) {
        const uint32_t r = d | src;
        M68K_SetLogicFlags<Size>(r);
        return r;
    });
}

// ---------------------------------------------------------------------------------------------
// Rotates. Op: 0 ROL, 1 ROR, 2 ROXL, 3 ROXR. Every form costs a fixed number of operations,
// whatever the count; partial shifts that reach the operand width count as 0.
// ---------------------------------------------------------------------------------------------

enum RotateOp {
    // The handler macros paste k in front of their operation token (k##O), so these names must
    // match the tokens given to OPS2_ROTATES.
    kRol,
    kRor,
    kRoxl,
    kRoxr,
};

// Rotates the low Size bytes of op by n (0..63) and sets the flags; returns the result.
template <int Op, int Size> inline uint32_t Rotate(uint32_t op, uint32_t n) {
    // op must arrive with the bits above the operand clear: the right shifts would pull stray bits
    // into the result, and a rotation by 0 returns op as it came.
    constexpr uint32_t bits = Size * 8;
    constexpr uint32_t mask = M68K_SizeMask<Size>();
    uint32_t res = op;
    if constexpr (Op == kRol || Op == kRor) {
        // A zero count clears C for ROL and ROR, while a nonzero multiple of the width takes the
        // other branch and still loads C from the result. X is left alone by both operations.
        if (n == 0)
            M68K.flagC = 0;
        else {
            // The widths are powers of two, so the AND is a modulo: a byte count of 12 rotates by
            // 4.
            const uint32_t k = n & (bits - 1);
            // With k at 0 the opposite shift would be by the full width, which is undefined in C++
            // for a 32-bit value.
            if (k != 0) {
                if constexpr (Op == kRol)
                    res = ((op << k) | (op >> (bits - k))) & mask;
                else
                    res = ((op >> k) | (op << (bits - k))) & mask;
            }
            // C is the last bit carried round, which ends up at bit 0 after ROL and at the top bit
            // after ROR. It is stored at bit 8 of flagC. ROL.B of 0x81 by 1 gives 0x03 and ROR.B
            // gives 0xC0, both with flagC = 0x100.
            if constexpr (Op == kRol)
                M68K.flagC = (res & 1u) << 8;
            else
                M68K.flagC = ((res >> (bits - 1)) & 1u) << 8;
        }
    } else {
        // The operand with X above its top bit forms a (bits + 1)-bit value.
        const uint32_t k = n % (bits + 1);
        // A full turn through X, such as 9 or 63 for a byte, changes neither the operand nor X.
        if (k != 0) {
            // X is read before it is replaced below, since the old X enters the result.
            const uint32_t x = (M68K.flagX >> 8) & 1u;
            uint32_t newX;
            if constexpr (Op == kRoxl) {
                // Three parts are joined: the operand moved up, the old X just below it, and the
                // bits that have already passed through X. ROXL.B of 0x81 by 2 with X set gives
                // 0x04 | 0x02 | 0x01 = 0x07, and the new X is bit 6 of the operand, 0. Shl and Shr
                // are needed because a long reaches a shift of 32 at k = 1 and at k = 32.
                res = (Shl(op, k) | (x << (k - 1)) | Shr(op, bits + 1 - k)) & mask;
                newX = (op >> (bits - k)) & 1u;
            } else {
                // The mirror image of ROXL: the old X lands at bit (bits - k) and the wrapped bits
                // above it. ROXR.B of 0x01 by 1 with X set gives 0x80, and the new X is 1.
                res = (Shr(op, k) | (x << (bits - k)) | Shl(op, bits + 1 - k)) & mask;
                newX = (op >> (k - 1)) & 1u;
            }
            M68K.flagX = newX << 8;
        }
        // C copies X even when the count is 0, unlike ROL and ROR, which clear it then.
        M68K.flagC = M68K.flagX;
    }
    // N and Z are taken from the result for a zero count too. flagNotZ holds the value itself, so
    // Z is set exactly when it is 0.
    M68K.flagN = M68K_NFlag<Size>(res);
    M68K.flagNotZ = res;
    M68K.flagV = 0;
    return res;
}

// #count,Dy: count 1..8 from bits 9-11; its cycles are in the opcode's table entry.
template <int Op, int Size> inline void RotateImmediate() {
    // A field of 0 means 8. On a byte, ROL and ROR by 8 leave the value as it was but still load C
    // from it.
    const uint32_t q = (M68K.ir >> 9) & 7u;
    uint32_t& dy = M68K_DY();
    M68K_SetLow<Size>(dy, Rotate<Op, Size>(dy & M68K_SizeMask<Size>(), q == 0 ? 8u : q));
}

// Dx,Dy: count = low 6 bits of Dx; a count of 0 writes nothing and charges nothing.
template <int Op, int Size> inline void RotateRegister() {
    // The count is copied out before Dy is written, so Dx and Dy may be the same register: ROL.B
    // D0,D0 with D0 = 3 rotates 3 by 3 and leaves 0x18.
    const uint32_t n = M68K_DX() & 63u;
    uint32_t& dy = M68K_DY();
    // Rotate is called even for a count of 0, because the flags must still be set.
    const uint32_t r = Rotate<Op, Size>(dy & M68K_SizeMask<Size>(), n);
    if (n != 0) {
        M68K_SetLow<Size>(dy, r);
        // The charge follows the full count, not the reduced one: a byte rotated by 8 pays for
        // eight steps.
        remainingCycles -= static_cast<int32_t>(Shl(n, M68K.shiftBitCostLog2));
    }
}

// Memory: a word rotated by one bit.
template <int Op, int Ea> inline void RotateMemory() {
    // The bit count is fixed at 1, so no cycles per bit are charged here.
    Modify<Ea, 2>([](uint32_t d) { return Rotate<Op, 2>(d, 1); });
}

// ---------------------------------------------------------------------------------------------
// Scc
// ---------------------------------------------------------------------------------------------

template <int Cc, int Ea> inline void Scc() {
    // The condition is evaluated once, before any address is formed, and picks between a byte of
    // all ones and a byte of zeros.
    const bool t = M68K_Cond<Cc>();
    if constexpr (Ea == M68K_EA_D) {
        M68K_SetLow<1>(M68K_DY(), t ? 0xFFu : 0u);
        // Conditions 0 and 1 are the constant t and f, so the extra cost of a true result is
        // charged only for conditions that are really tested.
        if constexpr (Cc > 1) {
            if (t) remainingCycles -= M68K.adjSccTrue;
        }
    } else
        M68K_WriteMem<1>(M68K_EaAddress<Ea, 1>(), t ? 0xFFu : 0u);
}

// ---------------------------------------------------------------------------------------------
// TST, TAS
// ---------------------------------------------------------------------------------------------

template <int Size, int Ea> inline void Tst() {
    // The operand's value is used for the flags alone, but the read still performs its address
    // step and memory access.
    M68K_SetLogicFlags<Size>(M68K_EaRead<Ea, Size>());
}

template <int Ea> inline void Tas() {
    if constexpr (Ea == M68K_EA_D) {
        uint32_t& dy = M68K_DY();
        // The flags describe the byte before bit 7 is set; taken afterwards, N would always be set
        // and Z never.
        M68K.flagNotZ = dy & 0xFFu;
        // The byte's sign is at bit 7 of flagN, the same place SWAP shifts its sign to. The higher
        // register bits come along, so flagN is not a 0 or 1 value.
        M68K.flagN = dy;
        M68K.flagV = 0;
        M68K.flagC = 0;
        dy |= 0x80u;
    } else {
        // The address is formed once and used for both the read and the write, so (An)+ and -(An)
        // step a single time.
        const uint32_t address = M68K_EaAddress<Ea, 1>();
        const uint32_t b = M68K_ReadMem<1>(address);
        M68K.flagNotZ = b;
        M68K.flagN = b;
        M68K.flagV = 0;
        M68K.flagC = 0;
        M68K_WriteMem<1>(address, b | 0x80u);
    }
}

} // namespace

// OR <ea>,Dn; OR Dn,<ea>; ORI
#define OPS2_OR_TO_REG(S, Z)                                                                                 \
    void M68K_OpOr##Z##_##S##_D() {                                                                          \
        OrToReg<OPS2_SIZE_##Z, OPS2_EA_##S>();                                                               \
    }
// Used with memory forms only, as the lists below pass no D token; a data register destination is
// handled by OrToReg.
#define OPS2_OR_TO_MEM(D, Z)                                                                                 \
    void M68K_OpOr##Z##_D_##D() {                                                                            \
        OrToMem<OPS2_SIZE_##Z, OPS2_EA_##D>();                                                               \
    }
#define OPS2_ORI(D, Z)                                                                                       \
    void M68K_OpOri##Z##_##D() {                                                                             \
        Ori<OPS2_SIZE_##Z, OPS2_EA_##D>();                                                                   \
    }
// Byte rows use the lists with the separate A7 forms, and word and long rows the lists without
// them. No row includes An as an operand.
OPS2_B_SRC(OPS2_OR_TO_REG, B)
OPS2_DATA_SRC(OPS2_OR_TO_REG, W)
OPS2_DATA_SRC(OPS2_OR_TO_REG, L)
OPS2_B_MEM(OPS2_OR_TO_MEM, B)
OPS2_WL_MEM(OPS2_OR_TO_MEM, W)
OPS2_WL_MEM(OPS2_OR_TO_MEM, L)
OPS2_B_DST(OPS2_ORI, B)
OPS2_WL_DST(OPS2_ORI, W)
OPS2_WL_DST(OPS2_ORI, L)

// ORI to CCR: a flag can only become set; bits 5-15 of the word have no effect.
void M68K_OpOriCcr() {
    M68K_SetCCR(M68K_GetCCR() | (M68K_Fetch16() & 0x1Fu));
}

// The privilege check comes before the fetch, so in user mode the immediate is not consumed and
// the OR is not applied. The pending interrupt check comes last so that it runs with the new SR in
// place.
void M68K_OpOriSr() {
    if (UserMode()) return;
    M68K_SetSR(M68K_GetSR() | M68K_Fetch16());
    M68K_CheckPendingInterrupt();
}

// ROL, ROR, ROXL, ROXR
#define OPS2_ROT_MEM(E, O)                                                                                   \
    void M68K_Op##O##W_##E() {                                                                               \
        RotateMemory<k##O, OPS2_EA_##E>();                                                                   \
    }
// Each use defines thirteen handlers: three sizes with an immediate count, three with a register
// count, and seven memory forms, which exist for words only.
#define OPS2_ROTATES(O)                                                                                      \
    void M68K_Op##O##B_Q() {                                                                                 \
        RotateImmediate<k##O, 1>();                                                                          \
    }                                                                                                        \
    void M68K_Op##O##W_Q() {                                                                                 \
        RotateImmediate<k##O, 2>();                                                                          \
    }                                                                                                        \
    void M68K_Op##O##L_Q() {                                                                                 \
        RotateImmediate<k##O, 4>();                                                                          \
    }                                                                                                        \
    void M68K_Op##O##B_R() {                                                                                 \
        RotateRegister<k##O, 1>();                                                                           \
    }                                                                                                        \
    void M68K_Op##O##W_R() {                                                                                 \
        RotateRegister<k##O, 2>();                                                                           \
    }                                                                                                        \
    void M68K_Op##O##L_R() {                                                                                 \
        RotateRegister<k##O, 4>();                                                                           \
    }                                                                                                        \
    OPS2_WL_MEM(OPS2_ROT_MEM, O)
OPS2_ROTATES(Rol)
OPS2_ROTATES(Ror)
OPS2_ROTATES(Roxl)
OPS2_ROTATES(Roxr)

// Scc
#define OPS2_SCC(E, C)                                                                                       \
    void M68K_OpS##C##_##E() {                                                                               \
        Scc<OPS2_CC_##C, OPS2_EA_##E>();                                                                     \
    }
#define OPS2_CC_t 0
#define OPS2_CC_f 1
#define OPS2_CC_hi 2
#define OPS2_CC_ls 3
#define OPS2_CC_hs 4
#define OPS2_CC_lo 5
#define OPS2_CC_ne 6
#define OPS2_CC_eq 7
#define OPS2_CC_vc 8
#define OPS2_CC_vs 9
#define OPS2_CC_pl 10
#define OPS2_CC_mi 11
#define OPS2_CC_ge 12
#define OPS2_CC_lt 13
#define OPS2_CC_gt 14
#define OPS2_CC_le 15
OPS2_B_DST(OPS2_SCC, t)
OPS2_B_DST(OPS2_SCC, f)
OPS2_B_DST(OPS2_SCC, hi)
OPS2_B_DST(OPS2_SCC, ls)
OPS2_B_DST(OPS2_SCC, hs)
OPS2_B_DST(OPS2_SCC, lo)
OPS2_B_DST(OPS2_SCC, ne)
OPS2_B_DST(OPS2_SCC, eq)
OPS2_B_DST(OPS2_SCC, vc)
OPS2_B_DST(OPS2_SCC, vs)
OPS2_B_DST(OPS2_SCC, pl)
OPS2_B_DST(OPS2_SCC, mi)
OPS2_B_DST(OPS2_SCC, ge)
OPS2_B_DST(OPS2_SCC, lt)
OPS2_B_DST(OPS2_SCC, gt)
OPS2_B_DST(OPS2_SCC, le)

// TST, TAS, SWAP
#define OPS2_TST(E, Z)                                                                                       \
    void M68K_OpTst##Z##_##E() {                                                                             \
        Tst<OPS2_SIZE_##Z, OPS2_EA_##E>();                                                                   \
    }
#define OPS2_TAS(E, unused)                                                                                  \
    void M68K_OpTas_##E() {                                                                                  \
        Tas<OPS2_EA_##E>();                                                                                  \
    }
OPS2_B_DST(OPS2_TST, B)
OPS2_WL_DST(OPS2_TST, W)
OPS2_WL_DST(OPS2_TST, L)
OPS2_B_DST(OPS2_TAS, _)

void M68K_OpSwap() {
    uint32_t& dy = M68K_DY();
    // Both halves are taken from the old value before Dy is overwritten. 0x12348000 becomes
    // 0x80001234.
    const uint32_t v = (dy << 16) | (dy >> 16);
    dy = v;
    M68K.flagNotZ = v;
    // The sign of the whole 32-bit result moves from bit 31 to bit 7; in that example flagN is
    // 0x80.
    M68K.flagN = v >> 24;
    M68K.flagV = 0;
    M68K.flagC = 0;
}
