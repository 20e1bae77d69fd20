// 68000 instruction handlers, first half: line 1010 and 1111, ABCD to LSL, NOP.
//
// The handlers of one instruction that differ only in operand size and effective-address form are
// one template; the opcode table names each instance it needs (for example
// M68K_OpAddToD<M68K_SZ_W, M68K_EA_PCDI> for ADD.W (d16,PC),Dn), so every instance is one handler
// with its size and form fixed at build time. Template arguments: Size is M68K_SZ_B/W/L, Ea an
// M68KEa form, Cc a condition number 0..15, Y7/X7 mark the byte forms whose source (bits 0-2) or
// destination (bits 9-11) register is A7, which steps by 2.
#pragma once

#include "emu/cpu/m68k/M68000.h"

// ---------------------------------------------------------------------------------------------
// Handlers that are not templates (M68000Ops1.cpp)
// ---------------------------------------------------------------------------------------------

void M68K_OpLine1010();
void M68K_OpLine1111();
void M68K_OpAbcdD();
void M68K_OpAndiCcr();
void M68K_OpAndiSr();
void M68K_OpEoriCcr();
void M68K_OpEoriSr();
void M68K_OpBraB();
void M68K_OpBraW();
void M68K_OpBsrB();
void M68K_OpBsrW();
void M68K_OpExtW();
void M68K_OpExtL();
void M68K_OpExgDD();
void M68K_OpExgAA();
void M68K_OpExgDA();
void M68K_OpLink();
void M68K_OpLinkA7();
void M68K_OpAddqA();
void M68K_OpNop();

// ---------------------------------------------------------------------------------------------
// Shared pieces
// ---------------------------------------------------------------------------------------------

// Predecrement of a byte/word/long operand of the -(Ay),-(Ax) forms; the A7 forms step a byte by 2.
template <int Size, int Is7> inline uint32_t M68K_PreDecY() {
    uint32_t& r = M68K_AY();
    r -= (Size == 1 && Is7) ? 2u : static_cast<uint32_t>(Size);
    return r & M68K.addressMask;
}
template <int Size, int Is7> inline uint32_t M68K_PreDecX() {
    uint32_t& r = M68K_AX();
    r -= (Size == 1 && Is7) ? 2u : static_cast<uint32_t>(Size);
    return r & M68K.addressMask;
}

// Mask of the top k bits of an operand of the size (k from 0; all bits from the size on).
template <int Size> inline uint32_t M68K_TopBits(uint32_t k) {
    constexpr uint32_t bits = Size * 8;
    if (k == 0) return 0;
    if (k >= bits) return M68K_SizeMask<Size>();
    return (M68K_SizeMask<Size>() << (bits - k)) & M68K_SizeMask<Size>();
}

// Quick data of ADDQ/SUBQ and immediate shift counts: bits 9-11 with 0 meaning 8.
inline uint32_t M68K_QuickData() {
    return ((M68K_FieldX() - 1) & 7) + 1;
}

// ---------------------------------------------------------------------------------------------
// ADD, ADDA, ADDI, ADDQ, ADDX, ABCD
// ---------------------------------------------------------------------------------------------

template <int Size, int Ea> void M68K_OpAddToD() {
    const uint32_t src = M68K_EaRead<Ea, Size>();
    uint32_t& d = M68K_DX();
    const uint32_t dst = d & M68K_SizeMask<Size>();
    const uint32_t res = dst + src;
    M68K_SetAddFlags<Size>(src, dst, res);
    M68K_SetLow<Size>(d, res);
}

template <int Size, int Ea> void M68K_OpAddToEa() {
    const uint32_t src = M68K_DX() & M68K_SizeMask<Size>();
    const uint32_t ea = M68K_EaAddress<Ea, Size>();
    const uint32_t dst = M68K_ReadMem<Size>(ea);
    const uint32_t res = dst + src;
    M68K_SetAddFlags<Size>(src, dst, res);
    M68K_WriteMem<Size>(ea, res);
}

template <int Size, int Ea> void M68K_OpAdda() {
    uint32_t src = M68K_EaRead<Ea, Size>();
    if constexpr (Size == 2) src = M68K_SignExtend16(src);
    M68K_AX() += src;
}

template <int Size, int Ea> void M68K_OpAddi() {
    const uint32_t src = M68K_FetchImm<Size>();
    if constexpr (Ea == M68K_EA_D) {
        uint32_t& d = M68K_DY();
        const uint32_t dst = d & M68K_SizeMask<Size>();
        const uint32_t res = dst + src;
        M68K_SetAddFlags<Size>(src, dst, res);
        M68K_SetLow<Size>(d, res);
    } else {
        const uint32_t ea = M68K_EaAddress<Ea, Size>();
        const uint32_t dst = M68K_ReadMem<Size>(ea);
        const uint32_t res = dst + src;
        M68K_SetAddFlags<Size>(src, dst, res);
        M68K_WriteMem<Size>(ea, res);
    }
}

template <int Size, int Ea> void M68K_OpAddq() {
    const uint32_t src = M68K_QuickData();
    if constexpr (Ea == M68K_EA_D) {
        uint32_t& d = M68K_DY();
        const uint32_t dst = d & M68K_SizeMask<Size>();
        const uint32_t res = dst + src;
        M68K_SetAddFlags<Size>(src, dst, res);
        M68K_SetLow<Size>(d, res);
    } else {
        const uint32_t ea = M68K_EaAddress<Ea, Size>();
        const uint32_t dst = M68K_ReadMem<Size>(ea);
        const uint32_t res = dst + src;
        M68K_SetAddFlags<Size>(src, dst, res);
        M68K_WriteMem<Size>(ea, res);
    }
}

// X and Z rules of the extended forms: res = dst + src + X, Z only ever cleared.
template <int Size> inline uint32_t M68K_AddExtended(uint32_t src, uint32_t dst) {
    const uint32_t res = dst + src + ((M68K.flagX >> 8) & 1);
    const uint32_t notZ = M68K.flagNotZ;
    M68K_SetAddFlags<Size>(src, dst, res);
    M68K.flagNotZ = notZ | (res & M68K_SizeMask<Size>());
    return res;
}

template <int Size> void M68K_OpAddxD() {
    const uint32_t src = M68K_DY() & M68K_SizeMask<Size>();
    uint32_t& d = M68K_DX();
    const uint32_t res = M68K_AddExtended<Size>(src, d & M68K_SizeMask<Size>());
    M68K_SetLow<Size>(d, res);
}

template <int Size, int Y7, int X7> void M68K_OpAddxM() {
    const uint32_t src = M68K_ReadMem<Size>(M68K_PreDecY<Size, Y7>());
    const uint32_t ea = M68K_PreDecX<Size, X7>();
    const uint32_t dst = M68K_ReadMem<Size>(ea);
    const uint32_t res = M68K_AddExtended<Size>(src, dst);
    M68K_WriteMem<Size>(ea, res);
}

// Decimal addition of two bytes and X as the chip's adder does it, for any operands: the binary
// sum, then a correction of 6 for each digit that carried out of its nibble or would carry with
// 6 added (the upper test sees the lower digit's carry). C and X: a carry out of the binary sum or
// out of the correction; V: bit 7 turned on by the correction; N: bit 7 of the result; Z cleared
// when the result is not 0.
inline uint32_t M68K_AbcdCore(uint32_t src, uint32_t dst) {
    const uint32_t s = src & 0xFF;
    const uint32_t d = dst & 0xFF;
    const uint32_t sum = (s + d + ((M68K.flagX >> 8) & 1)) & 0xFF;
    const uint32_t binaryCarry = ((s & d) | (~sum & s) | (~sum & d)) & 0x88;
    const uint32_t decimalCarry = (((sum + 0x66) ^ sum) & 0x110) >> 1;
    const uint32_t digits = binaryCarry | decimalCarry;
    const uint32_t correction = digits - (digits >> 2); // 0x08 -> 6, 0x80 -> 0x60
    const uint32_t res = (sum + correction) & 0xFF;
    const uint32_t carry = ((binaryCarry | (sum & ~res)) >> 7) & 1;
    M68K.flagX = M68K.flagC = carry << 8;
    M68K.flagV = ~sum & res;
    M68K.flagN = res;
    M68K.flagNotZ |= res;
    return res;
}

template <int Y7, int X7> void M68K_OpAbcdM() {
    const uint32_t src = M68K_ReadMem<1>(M68K_PreDecY<1, Y7>());
    const uint32_t ea = M68K_PreDecX<1, X7>();
    const uint32_t dst = M68K_ReadMem<1>(ea);
    M68K_WriteMem<1>(ea, M68K_AbcdCore(src, dst));
}

// ---------------------------------------------------------------------------------------------
// AND, ANDI, EOR, EORI
// ---------------------------------------------------------------------------------------------

template <int Size, int Ea> void M68K_OpAndToD() {
    const uint32_t src = M68K_EaRead<Ea, Size>();
    uint32_t& d = M68K_DX();
    const uint32_t res = d & src & M68K_SizeMask<Size>();
    M68K_SetLogicFlags<Size>(res);
    M68K_SetLow<Size>(d, res);
}

template <int Size, int Ea> void M68K_OpAndToEa() {
    const uint32_t src = M68K_DX();
    const uint32_t ea = M68K_EaAddress<Ea, Size>();
    const uint32_t res = M68K_ReadMem<Size>(ea) & src;
    M68K_SetLogicFlags<Size>(res);
    M68K_WriteMem<Size>(ea, res);
}

template <int Size, int Ea> void M68K_OpAndi() {
    const uint32_t src = M68K_FetchImm<Size>();
    if constexpr (Ea == M68K_EA_D) {
        uint32_t& d = M68K_DY();
        const uint32_t res = d & src & M68K_SizeMask<Size>();
        M68K_SetLogicFlags<Size>(res);
        M68K_SetLow<Size>(d, res);
    } else {
        const uint32_t ea = M68K_EaAddress<Ea, Size>();
        const uint32_t res = M68K_ReadMem<Size>(ea) & src;
        M68K_SetLogicFlags<Size>(res);
        M68K_WriteMem<Size>(ea, res);
    }
}

template <int Size, int Ea> void M68K_OpEor() {
    const uint32_t src = M68K_DX() & M68K_SizeMask<Size>();
    if constexpr (Ea == M68K_EA_D) {
        uint32_t& d = M68K_DY();
        const uint32_t res = (d ^ src) & M68K_SizeMask<Size>();
        M68K_SetLogicFlags<Size>(res);
        M68K_SetLow<Size>(d, res);
    } else {
        const uint32_t ea = M68K_EaAddress<Ea, Size>();
        const uint32_t res = M68K_ReadMem<Size>(ea) ^ src;
        M68K_SetLogicFlags<Size>(res);
        M68K_WriteMem<Size>(ea, res);
    }
}

template <int Size, int Ea> void M68K_OpEori() {
    const uint32_t src = M68K_FetchImm<Size>();
    if constexpr (Ea == M68K_EA_D) {
        uint32_t& d = M68K_DY();
        const uint32_t res = (d ^ src) & M68K_SizeMask<Size>();
        M68K_SetLogicFlags<Size>(res);
        M68K_SetLow<Size>(d, res);
    } else {
        const uint32_t ea = M68K_EaAddress<Ea, Size>();
        const uint32_t res = M68K_ReadMem<Size>(ea) ^ src;
        M68K_SetLogicFlags<Size>(res);
        M68K_WriteMem<Size>(ea, res);
    }
}

// ---------------------------------------------------------------------------------------------
// Shifts: ASR, ASL, LSR, LSL
// ---------------------------------------------------------------------------------------------

// Count of a register shift: the immediate count (1..8) or the count register modulo 64, charging
// count << shiftBitCostLog2 for a register count other than 0.
template <bool Reg> inline uint32_t M68K_ShiftCount() {
    if constexpr (Reg) {
        const uint32_t n = M68K_DX() & 63;
        if (n != 0) remainingCycles -= static_cast<int32_t>(n << M68K.shiftBitCostLog2);
        return n;
    } else
        return M68K_QuickData();
}

// Count 0 (register form only): operand unchanged, C and V cleared, X kept.
template <int Size> inline void M68K_ShiftByZero(uint32_t src) {
    M68K.flagN = M68K_NFlag<Size>(src);
    M68K.flagNotZ = src;
    M68K.flagV = 0;
    M68K.flagC = 0;
}

template <int Size, bool Reg> inline void M68K_AsrRegister() {
    constexpr uint32_t bits = Size * 8;
    const uint32_t n = M68K_ShiftCount<Reg>();
    uint32_t& d = M68K_DY();
    const uint32_t src = d & M68K_SizeMask<Size>();
    if (n == 0) return M68K_ShiftByZero<Size>(src);
    const bool negative = (src >> (bits - 1)) & 1;
    uint32_t res;
    if (n < bits) {
        res = src >> n;
        if (negative) res |= M68K_TopBits<Size>(n);
        M68K.flagX = M68K.flagC = ((src >> (n - 1)) & 1) << 8;
    } else {
        res = negative ? M68K_SizeMask<Size>() : 0u;
        M68K.flagX = M68K.flagC = negative ? 0x100u : 0u;
    }
    M68K.flagN = M68K_NFlag<Size>(res);
    M68K.flagNotZ = res;
    M68K.flagV = 0;
    M68K_SetLow<Size>(d, res);
}

template <int Size, bool Reg> inline void M68K_AslRegister() {
    constexpr uint32_t bits = Size * 8;
    const uint32_t n = M68K_ShiftCount<Reg>();
    uint32_t& d = M68K_DY();
    const uint32_t src = d & M68K_SizeMask<Size>();
    if (n == 0) return M68K_ShiftByZero<Size>(src);
    uint32_t res;
    if (n < bits) {
        res = (src << n) & M68K_SizeMask<Size>();
        M68K.flagX = M68K.flagC = ((src >> (bits - n)) & 1) << 8;
        const uint32_t top = M68K_TopBits<Size>(n + 1);
        const uint32_t t = src & top;
        M68K.flagV = (t == 0 || t == top) ? 0u : 0x80u;
    } else {
        res = 0;
        M68K.flagX = M68K.flagC = (n == bits) ? ((src & 1) << 8) : 0u;
        M68K.flagV = src != 0 ? 0x80u : 0u;
    }
    M68K.flagN = M68K_NFlag<Size>(res);
    M68K.flagNotZ = res;
    M68K_SetLow<Size>(d, res);
}

template <int Size, bool Reg> inline void M68K_LsrRegister() {
    constexpr uint32_t bits = Size * 8;
    const uint32_t n = M68K_ShiftCount<Reg>();
    uint32_t& d = M68K_DY();
    const uint32_t src = d & M68K_SizeMask<Size>();
    if (n == 0) return M68K_ShiftByZero<Size>(src);
    uint32_t res;
    if (n <= bits) {
        res = (n == bits) ? 0u : (src >> n);
        M68K.flagX = M68K.flagC = ((src >> (n - 1)) & 1) << 8;
    } else {
        res = 0;
        M68K.flagX = M68K.flagC = 0;
    }
    M68K.flagN = M68K_NFlag<Size>(res);
    M68K.flagNotZ = res;
    M68K.flagV = 0;
    M68K_SetLow<Size>(d, res);
}

template <int Size, bool Reg> inline void M68K_LslRegister() {
    constexpr uint32_t bits = Size * 8;
    const uint32_t n = M68K_ShiftCount<Reg>();
    uint32_t& d = M68K_DY();
    const uint32_t src = d & M68K_SizeMask<Size>();
    if (n == 0) return M68K_ShiftByZero<Size>(src);
    uint32_t res;
    if (n <= bits) {
        res = (n == bits) ? 0u : ((src << n) & M68K_SizeMask<Size>());
        M68K.flagX = M68K.flagC = ((src >> (bits - n)) & 1) << 8;
    } else {
        res = 0;
        M68K.flagX = M68K.flagC = 0;
    }
    M68K.flagN = M68K_NFlag<Size>(res);
    M68K.flagNotZ = res;
    M68K.flagV = 0;
    M68K_SetLow<Size>(d, res);
}

template <int Size> void M68K_OpAsrImm() {
    M68K_AsrRegister<Size, false>();
}
template <int Size> void M68K_OpAsrReg() {
    M68K_AsrRegister<Size, true>();
}
template <int Size> void M68K_OpAslImm() {
    M68K_AslRegister<Size, false>();
}
template <int Size> void M68K_OpAslReg() {
    M68K_AslRegister<Size, true>();
}
template <int Size> void M68K_OpLsrImm() {
    M68K_LsrRegister<Size, false>();
}
template <int Size> void M68K_OpLsrReg() {
    M68K_LsrRegister<Size, true>();
}
template <int Size> void M68K_OpLslImm() {
    M68K_LslRegister<Size, false>();
}
template <int Size> void M68K_OpLslReg() {
    M68K_LslRegister<Size, true>();
}

// Memory forms: a word shifted by one.
template <int Ea> void M68K_OpAsrMem() {
    const uint32_t ea = M68K_EaAddress<Ea, 2>();
    const uint32_t src = M68K_ReadMem<2>(ea);
    const uint32_t res = (src >> 1) | (src & 0x8000);
    M68K_WriteMem<2>(ea, res);
    M68K.flagX = M68K.flagC = (src & 1) << 8;
    M68K.flagV = 0;
    M68K.flagN = res >> 8;
    M68K.flagNotZ = res;
}

template <int Ea> void M68K_OpAslMem() {
    const uint32_t ea = M68K_EaAddress<Ea, 2>();
    const uint32_t src = M68K_ReadMem<2>(ea);
    const uint32_t res = (src << 1) & 0xFFFF;
    M68K_WriteMem<2>(ea, res);
    M68K.flagX = M68K.flagC = src >> 7;
    M68K.flagV = ((src ^ (src << 1)) >> 8) & 0x80;
    M68K.flagN = res >> 8;
    M68K.flagNotZ = res;
}

template <int Ea> void M68K_OpLsrMem() {
    const uint32_t ea = M68K_EaAddress<Ea, 2>();
    const uint32_t src = M68K_ReadMem<2>(ea);
    const uint32_t res = src >> 1;
    M68K.flagX = M68K.flagC = (src & 1) << 8;
    M68K.flagV = 0;
    M68K.flagN = res >> 8;
    M68K.flagNotZ = res;
    M68K_WriteMem<2>(ea, res);
}

template <int Ea> void M68K_OpLslMem() {
    const uint32_t ea = M68K_EaAddress<Ea, 2>();
    const uint32_t src = M68K_ReadMem<2>(ea);
    const uint32_t res = (src << 1) & 0xFFFF;
    M68K.flagX = M68K.flagC = src >> 7;
    M68K.flagV = 0;
    M68K.flagN = res >> 8;
    M68K.flagNotZ = res;
    M68K_WriteMem<2>(ea, res);
}

// ---------------------------------------------------------------------------------------------
// Branches
// ---------------------------------------------------------------------------------------------

template <int Cc> void M68K_OpBccB() {
    if (M68K_Cond<Cc>())
        M68K.pc += M68K_SignExtend8(M68K.ir);
    else
        remainingCycles -= M68K.adjBccByteNotTaken;
}

// Displacement byte 0xFF. The 68000 and 68010 know no 32-bit displacement: this is a byte branch
// by -1, to the odd address just before the next instruction, and a false condition simply goes on
// with the next instruction. The later types read the 32-bit forms, which this core does not run.
// Cc 0 is BRA and Cc 1 BSR, as in the opcode.
template <int Cc> void M68K_OpBranchFF() {
    if (M68K.cpuType > 2) {
        M68K_OpIllegal();
        return;
    }
    if constexpr (Cc == 0)
        M68K_OpBraB();
    else if constexpr (Cc == 1)
        M68K_OpBsrB();
    else
        M68K_OpBccB<Cc>();
}

template <int Cc> void M68K_OpBccW() {
    if (M68K_Cond<Cc>()) {
        const uint32_t base = M68K.pc;
        M68K.pc = base + M68K_SignExtend16(M68K_Fetch16());
    } else {
        M68K.pc += 2;
        remainingCycles -= M68K.adjBccWordNotTaken;
    }
}

// ---------------------------------------------------------------------------------------------
// BTST, BCHG, BCLR, BSET
// ---------------------------------------------------------------------------------------------

// Op: 1 change, 2 clear, 3 set.
template <int Op> inline uint32_t M68K_BitApply(uint32_t v, uint32_t mask) {
    if constexpr (Op == 1)
        return v ^ mask;
    else if constexpr (Op == 2)
        return v & ~mask;
    else
        return v | mask;
}

template <int Op, int Ea> inline void M68K_BitOp(uint32_t number) {
    if constexpr (Ea == M68K_EA_D) {
        uint32_t& d = M68K_DY();
        const uint32_t mask = 1u << (number & 31);
        M68K.flagNotZ = d & mask;
        d = M68K_BitApply<Op>(d, mask);
    } else {
        const uint32_t ea = M68K_EaAddress<Ea, 1>();
        const uint32_t v = M68K_ReadMem<1>(ea);
        const uint32_t mask = 1u << (number & 7);
        M68K.flagNotZ = v & mask;
        M68K_WriteMem<1>(ea, M68K_BitApply<Op>(v, mask));
    }
}

template <int Op, int Ea> void M68K_OpBitDyn() {
    M68K_BitOp<Op, Ea>(M68K_DX());
}
template <int Op, int Ea> void M68K_OpBitImm() {
    M68K_BitOp<Op, Ea>(M68K_Fetch16());
}

template <int Ea> inline void M68K_BitTest(uint32_t number) {
    if constexpr (Ea == M68K_EA_D)
        M68K.flagNotZ = M68K_DY() & (1u << (number & 31));
    else
        M68K.flagNotZ = M68K_EaRead<Ea, 1>() & (1u << (number & 7));
}

template <int Ea> void M68K_OpBtstDyn() {
    M68K_BitTest<Ea>(M68K_DX());
}
template <int Ea> void M68K_OpBtstImm() {
    M68K_BitTest<Ea>(M68K_Fetch16());
}

// ---------------------------------------------------------------------------------------------
// CMP, CMPA, CMPI, CMPM
// ---------------------------------------------------------------------------------------------

template <int Size, int Ea> void M68K_OpCmp() {
    const uint32_t src = M68K_EaRead<Ea, Size>();
    const uint32_t dst = M68K_DX() & M68K_SizeMask<Size>();
    M68K_SetCmpFlags<Size>(src, dst, dst - src);
}

template <int Size, int Ea> void M68K_OpCmpa() {
    uint32_t src = M68K_EaRead<Ea, Size>();
    if constexpr (Size == 2) src = M68K_SignExtend16(src);
    const uint32_t dst = M68K_AX();
    M68K_SetCmpFlags<4>(src, dst, dst - src);
}

template <int Size, int Ea> void M68K_OpCmpi() {
    const uint32_t src = M68K_FetchImm<Size>();
    const uint32_t dst = M68K_EaRead<Ea, Size>();
    M68K_SetCmpFlags<Size>(src, dst, dst - src);
}

template <int Size, int Y7, int X7> void M68K_OpCmpm() {
    uint32_t& ay = M68K_AY();
    const uint32_t srcAddr = ay;
    ay = srcAddr + ((Size == 1 && Y7) ? 2u : static_cast<uint32_t>(Size));
    const uint32_t src = M68K_ReadMem<Size>(srcAddr & M68K.addressMask);
    uint32_t& ax = M68K_AX();
    const uint32_t dstAddr = ax;
    ax = dstAddr + ((Size == 1 && X7) ? 2u : static_cast<uint32_t>(Size));
    const uint32_t dst = M68K_ReadMem<Size>(dstAddr & M68K.addressMask);
    M68K_SetCmpFlags<Size>(src, dst, dst - src);
}

// ---------------------------------------------------------------------------------------------
// CLR, CHK
// ---------------------------------------------------------------------------------------------

template <int Size, int Ea> void M68K_OpClr() {
    M68K_EaWrite<Ea, Size>(0);
    M68K.flagN = 0;
    M68K.flagNotZ = 0;
    M68K.flagV = 0;
    M68K.flagC = 0;
}

template <int Ea> void M68K_OpChk() {
    const int32_t bound = static_cast<int16_t>(M68K_EaRead<Ea, 2>());
    const uint32_t low = M68K_DX() & 0xFFFF;
    const int32_t value = static_cast<int16_t>(low);
    M68K.flagNotZ = low;
    M68K.flagV = 0;
    M68K.flagC = 0;
    if (value >= 0 && value <= bound) return;
    M68K.flagN = value < 0 ? 0x80u : 0u;
    M68K_ExceptionChk();
}

// ---------------------------------------------------------------------------------------------
// DIVU, DIVS
// ---------------------------------------------------------------------------------------------

void M68K_ExceptionZeroDivide(); // the divide-by-zero exception (vector 5)

template <int Ea> void M68K_OpDivu() {
    const uint32_t divisor = M68K_EaRead<Ea, 2>();
    if (divisor == 0) return M68K_ExceptionZeroDivide();
    uint32_t& d = M68K_DX();
    const uint32_t quotient = d / divisor;
    if (quotient > 0xFFFF) {
        // Overflow: V set and C cleared as on the chip; the register and N, Z keep their values.
        M68K.flagV = 0x80;
        M68K.flagC = 0;
        return;
    }
    const uint32_t remainder = d % divisor;
    d = (remainder << 16) | quotient;
    M68K.flagN = quotient >> 8;
    M68K.flagNotZ = quotient;
    M68K.flagV = 0;
    M68K.flagC = 0;
}

template <int Ea> void M68K_OpDivs() {
    const int64_t divisor = static_cast<int16_t>(M68K_EaRead<Ea, 2>());
    if (divisor == 0) return M68K_ExceptionZeroDivide();
    uint32_t& d = M68K_DX();
    const int64_t dividend = static_cast<int32_t>(d);
    const int64_t quotient = dividend / divisor;
    if (quotient < -32768 || quotient > 32767) {
        // Overflow (0x80000000 / -1 included): V set and C cleared as on the chip; the register and
        // N, Z keep their values.
        M68K.flagV = 0x80;
        M68K.flagC = 0;
        return;
    }
    const int64_t remainder = dividend % divisor;
    const uint32_t q = static_cast<uint32_t>(quotient) & 0xFFFF;
    d = ((static_cast<uint32_t>(remainder) & 0xFFFF) << 16) | q;
    M68K.flagN = q >> 8;
    M68K.flagNotZ = q;
    M68K.flagV = 0;
    M68K.flagC = 0;
}

// ---------------------------------------------------------------------------------------------
// DBcc, JMP, JSR, LEA
// ---------------------------------------------------------------------------------------------

template <int Cc> void M68K_OpDbcc() {
    if constexpr (Cc != 1) {
        if (M68K_Cond<Cc>()) {
            M68K.pc += 2;
            return;
        }
    }
    uint32_t& d = M68K_DY();
    const uint32_t counter = (d - 1) & 0xFFFF;
    d = (d & 0xFFFF0000u) | counter;
    if (counter != 0xFFFF) {
        const uint32_t base = M68K.pc;
        M68K.pc = base + M68K_SignExtend16(M68K_Fetch16());
        if constexpr (Cc != 1) remainingCycles -= M68K.adjDbccNotExpired;
    } else {
        M68K.pc += 2;
        if constexpr (Cc != 1) remainingCycles -= M68K.adjDbccExpired;
    }
}

template <int Ea> void M68K_OpJmp() {
    const uint32_t target = M68K_EaControl<Ea>();
    M68K.pc = target;
    if (target == M68K.prevPc) remainingCycles = 0;
}

template <int Ea> void M68K_OpJsr() {
    const uint32_t target = M68K_EaControl<Ea>();
    M68K_Push32(M68K.pc);
    M68K.pc = target;
}

template <int Ea> void M68K_OpLea() {
    M68K_AX() = M68K_EaControl<Ea>();
}
