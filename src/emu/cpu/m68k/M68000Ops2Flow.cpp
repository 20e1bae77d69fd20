// 68000 handlers: RTS, RTR, RTE, STOP, RESET, PEA, TRAP, TRAPV and UNLK.
#include "emu/cpu/m68k/M68000Ops2Impl.h"

using namespace m68k_ops2;

void M68K_OpRts() {
    M68K.pc = M68K_Pop32();
}

// RTR: the popped word's low five bits become the condition codes; the system byte is untouched.
void M68K_OpRtr() {
    M68K_SetCCR(M68K_Pop16());
    M68K.pc = M68K_Pop32();
}

// RTE: pops the status word and the program counter (the 68000 frame, six bytes); the other CPU
// types also drop the format word their exception frames carry.
void M68K_OpRte() {
    if (UserMode()) return;
    const uint32_t sr = M68K_Pop16();
    M68K.pc = M68K_Pop32();
    if (M68K.cpuType != 1) M68K_Pop16();
    M68K.instrMode = 0;
    M68K.runMode = 0;
    M68K_SetSR(sr);
    M68K_CheckPendingInterrupt();
}

// STOP #data: loads SR and waits for an interrupt above the new mask; the slice ends here.
void M68K_OpStop() {
    if (UserMode()) return;
    const uint32_t sr = M68K_Fetch16();
    M68K.stopState |= 1u;
    M68K_SetSR(sr);
    M68K_CheckPendingInterrupt();
    remainingCycles = 0;
}

// RESET: only its cycles; no line reaches the board and nothing else changes.
void M68K_OpReset() {
    if (UserMode()) return;
    remainingCycles -= static_cast<int32_t>(M68K.resetCycles);
}

namespace {

// PEA: pushes the full 32-bit effective address (the stack write address is masked).
template <int Ea> inline void Pea() {
    const uint32_t ea = M68K_EaControl<Ea>();
    M68K_Push32(ea);
}

} // namespace

#define OPS2_PEA(E, unused)                                                                                  \
    void M68K_OpPea_##E() {                                                                                  \
        Pea<OPS2_EA_##E>();                                                                                  \
    }
OPS2_PEA(Ai, _)
OPS2_PEA(Di, _)
OPS2_PEA(Ix, _)
OPS2_PEA(Aw, _)
OPS2_PEA(Al, _)
OPS2_PEA(Pcdi, _)
OPS2_PEA(Pcix, _)

// TRAP #n: vector 32 + n, the frame holding the address after the TRAP.
void M68K_OpTrap() {
    ExceptionAfterInstruction(32 + (M68K.ir & 15u));
}

void M68K_ExceptionTrapV() {
    ExceptionAfterInstruction(7);
}

void M68K_OpTrapv() {
    if (M68K.flagV & 0x80u) M68K_ExceptionTrapV();
}

// UNLK An (A0..A6): A7 = An + 4, then An = the long at the old An.
void M68K_OpUnlk_A() {
    uint32_t& ay = M68K_AY();
    const uint32_t frame = ay;
    M68K.regs[15] = frame + 4;
    ay = M68K_ReadMem<4>(frame & M68K.addressMask);
}

// UNLK A7: A7 = the long at A7, not raised afterwards.
void M68K_OpUnlk_A7() {
    M68K.regs[15] = M68K_ReadMem<4>(M68K.regs[15] & M68K.addressMask);
}
