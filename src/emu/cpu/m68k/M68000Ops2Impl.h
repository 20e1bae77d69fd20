// Shared pieces of the M68000Ops2*.cpp handler files: the effective-address tokens of the handler
// names (see M68000Ops2.h) mapped to the core's M68KEa forms, the lists of forms each family
// allows, and small helpers. Private to these files.
#pragma once

#include "emu/cpu/m68k/M68000.h"
#include "emu/cpu/m68k/M68000Ops2.h"

// Size tokens of the handler names.
#define OPS2_SIZE_B 1
#define OPS2_SIZE_W 2
#define OPS2_SIZE_L 4

#define OPS2_EA_D M68K_EA_D
#define OPS2_EA_A M68K_EA_A
#define OPS2_EA_Ai M68K_EA_AI
#define OPS2_EA_Pi M68K_EA_PI
#define OPS2_EA_Pi7 M68K_EA_PI7
#define OPS2_EA_Pd M68K_EA_PD
#define OPS2_EA_Pd7 M68K_EA_PD7
#define OPS2_EA_Di M68K_EA_DI
#define OPS2_EA_Ix M68K_EA_IX
#define OPS2_EA_Aw M68K_EA_AW
#define OPS2_EA_Al M68K_EA_AL
#define OPS2_EA_Pcdi M68K_EA_PCDI
#define OPS2_EA_Pcix M68K_EA_PCIX
#define OPS2_EA_I M68K_EA_IMM

// Lists of forms: M(token, arg) for each.
// Byte sources: every data mode, with the A7 byte forms.
#define OPS2_B_SRC(M, a)                                                                                     \
    M(D, a)                                                                                                  \
    M(Ai, a)                                                                                                 \
    M(Pi, a) M(Pi7, a) M(Pd, a) M(Pd7, a) M(Di, a) M(Ix, a) M(Aw, a) M(Al, a) M(Pcdi, a) M(Pcix, a) M(I, a)
// Word and long sources: every mode.
#define OPS2_WL_SRC(M, a)                                                                                    \
    M(D, a)                                                                                                  \
    M(A, a) M(Ai, a) M(Pi, a) M(Pd, a) M(Di, a) M(Ix, a) M(Aw, a) M(Al, a) M(Pcdi, a) M(Pcix, a) M(I, a)
// Word and long data sources (no An).
#define OPS2_DATA_SRC(M, a)                                                                                  \
    M(D, a) M(Ai, a) M(Pi, a) M(Pd, a) M(Di, a) M(Ix, a) M(Aw, a) M(Al, a) M(Pcdi, a) M(Pcix, a) M(I, a)
// Data-alterable destinations, byte (with the A7 forms) and word/long.
#define OPS2_B_DST(M, a)                                                                                     \
    M(D, a) M(Ai, a) M(Pi, a) M(Pi7, a) M(Pd, a) M(Pd7, a) M(Di, a) M(Ix, a) M(Aw, a) M(Al, a)
#define OPS2_WL_DST(M, a) M(D, a) M(Ai, a) M(Pi, a) M(Pd, a) M(Di, a) M(Ix, a) M(Aw, a) M(Al, a)
// Memory-alterable destinations.
#define OPS2_B_MEM(M, a) M(Ai, a) M(Pi, a) M(Pi7, a) M(Pd, a) M(Pd7, a) M(Di, a) M(Ix, a) M(Aw, a) M(Al, a)
#define OPS2_WL_MEM(M, a) M(Ai, a) M(Pi, a) M(Pd, a) M(Di, a) M(Ix, a) M(Aw, a) M(Al, a)

namespace m68k_ops2 {

// Shifts of a 32-bit value where a count of 32 or more gives 0.
inline uint32_t Shl(uint32_t v, uint32_t n) {
    return n >= 32 ? 0u : v << n;
}
inline uint32_t Shr(uint32_t v, uint32_t n) {
    return n >= 32 ? 0u : v >> n;
}

// Privileged instructions: in user mode the privilege violation is the handler's only action.
inline bool UserMode() {
    if (M68K.flagS != 0) return false;
    M68K_ExceptionPrivilege();
    return true;
}

// Exception raised by an instruction that has executed (zero divide, TRAPV, TRAP): the frame holds
// the next instruction's address; its cycles are charged on top of the instruction's.
inline void ExceptionAfterInstruction(uint32_t vector) {
    const uint32_t sr = M68K_InitException();
    M68K_PushExceptionFrame(M68K.pc, sr, vector);
    M68K.pc = M68K.vbr + vector * 4;
    M68K.pc = M68K_ReadMem<4>(M68K.pc & M68K.addressMask);
    remainingCycles -= M68K.exceptionCycleTable[vector];
}

// Read-modify-write of a data-alterable operand (register bits 0-2): Dn replaces its low part;
// a memory operand is read and written at one address formed once. Op(d) returns the result and
// sets the flags before anything is written.
template <int Ea, int Size, typename Op> inline void Modify(Op op) {
    if constexpr (Ea == M68K_EA_D) {
        uint32_t& reg = M68K_DY();
        M68K_SetLow<Size>(reg, op(reg & M68K_SizeMask<Size>()));
    } else {
        const uint32_t address = M68K_EaAddress<Ea, Size>();
        const uint32_t r = op(M68K_ReadMem<Size>(address));
        M68K_WriteMem<Size>(address, r);
    }
}

} // namespace m68k_ops2
