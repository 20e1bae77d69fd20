// 68000 instruction handlers, first half: the handlers that are not templates and the shared
// indexed operand readers.
#include "emu/cpu/m68k/M68000Ops1.h"

// ---------------------------------------------------------------------------------------------
// Indexed operand reads (brief extension word)
// ---------------------------------------------------------------------------------------------

uint32_t M68K_ReadAyIndex8() {
    // The mask goes on after the index is added, so the register keeps its full 32 bits while the
    // bus sees the cut address.
    return M68K_ReadMem<1>(M68K_IndexedAddress(M68K_AY()) & M68K.addressMask);
}
uint32_t M68K_ReadAyIndex16() {
    return M68K_ReadMem<2>(M68K_IndexedAddress(M68K_AY()) & M68K.addressMask);
}
uint32_t M68K_ReadAyIndex32() {
    return M68K_ReadMem<4>(M68K_IndexedAddress(M68K_AY()) & M68K.addressMask);
}
uint32_t M68K_ReadPcIndex8() {
    return M68K_ReadMem<1>(M68K_IndexedAddress(M68K.pc));
}
uint32_t M68K_ReadPcIndex16() {
    return M68K_ReadMem<2>(M68K_IndexedAddress(M68K.pc));
}
uint32_t M68K_ReadPcIndex32() {
    return M68K_ReadMem<4>(M68K_IndexedAddress(M68K.pc));
}

// ---------------------------------------------------------------------------------------------
// Line 1010, line 1111, NOP
// ---------------------------------------------------------------------------------------------

void M68K_OpLine1010() {
    M68K_ExceptionLine1010();
}
void M68K_OpLine1111() {
    M68K_ExceptionLine1111();
}
void M68K_OpNop() {}

// ---------------------------------------------------------------------------------------------
// ABCD Dy,Dx; ADDQ to An
// ---------------------------------------------------------------------------------------------

void M68K_OpAbcdD() {
    const uint32_t src = M68K_DY() & 0xFF;
    uint32_t& d = M68K_DX();
    // M68K_AbcdCore sets the flags itself; M68K_SetLow<1> then leaves bits 8-31 of Dx alone. With
    // X clear, 0x19 + 0x28 gives 0x41, and the low digit's carry adds 6 for 0x47.
    M68K_SetLow<1>(d, M68K_AbcdCore(src, d & 0xFF));
}

void M68K_OpAddqA() {
    M68K_AY() += M68K_QuickData();
}

// ---------------------------------------------------------------------------------------------
// ANDI and EORI to CCR and SR
// ---------------------------------------------------------------------------------------------

void M68K_OpAndiCcr() {
    M68K_SetCCR(M68K_GetCCR() & M68K_Fetch16());
}
void M68K_OpEoriCcr() {
    M68K_SetCCR(M68K_GetCCR() ^ M68K_Fetch16());
}

void M68K_OpAndiSr() {
    // The test comes before the fetch, so in user mode the immediate word is not consumed and SR
    // stays as it was.
    if (M68K.flagS == 0) return M68K_ExceptionPrivilege();
    const uint32_t w = M68K_Fetch16();
    M68K_SetSR(M68K_GetSR() & w);
    // The new SR may have a lower interrupt mask, so a waiting interrupt has to be looked for
    // after the write, not before it.
    M68K_CheckPendingInterrupt();
}

void M68K_OpEoriSr() {
    if (M68K.flagS == 0) return M68K_ExceptionPrivilege();
    const uint32_t w = M68K_Fetch16();
    M68K_SetSR(M68K_GetSR() ^ w);
    M68K_CheckPendingInterrupt();
}

// ---------------------------------------------------------------------------------------------
// BRA, BSR
// ---------------------------------------------------------------------------------------------

void M68K_OpBraB() {
    M68K.pc += M68K_SignExtend8(M68K.ir);
    // A branch to itself gives up the rest of the slice.
    if (M68K.pc == M68K.prevPc) remainingCycles = 0;
}

void M68K_OpBraW() {
    // The displacement counts from its own word, so the base is taken before the fetch moves pc.
    // An opcode at 0x1000 has base 0x1002, and 0xFFFE leads back to 0x1000.
    const uint32_t base = M68K.pc;
    M68K.pc = base + M68K_SignExtend16(M68K_Fetch16());
    if (M68K.pc == M68K.prevPc) remainingCycles = 0;
}

void M68K_OpBsrB() {
    M68K_Push32(M68K.pc);
    M68K.pc += M68K_SignExtend8(M68K.ir);
}

void M68K_OpBsrW() {
    const uint32_t base = M68K.pc;
    const uint32_t disp = M68K_SignExtend16(M68K_Fetch16());
    // Pushed after the fetch, so the return address lies past the displacement word. At 0x1000
    // with displacement 0x10, 0x1004 is pushed and the target is 0x1012.
    M68K_Push32(M68K.pc);
    M68K.pc = base + disp;
}

// ---------------------------------------------------------------------------------------------
// EXT, EXG, LINK
// ---------------------------------------------------------------------------------------------

void M68K_OpExtW() {
    uint32_t& d = M68K_DY();
    const uint32_t w = M68K_SignExtend8(d) & 0xFFFF;
    d = (d & 0xFFFF0000u) | w;
    // N is kept in bit 7 of flagN, hence the shift by 8. 0x12345680 becomes 0x1234FF80 and flagN
    // is 0xFF; X is not touched.
    M68K.flagN = w >> 8;
    M68K.flagNotZ = w;
    M68K.flagV = 0;
    M68K.flagC = 0;
}

void M68K_OpExtL() {
    uint32_t& d = M68K_DY();
    d = M68K_SignExtend16(d);
    M68K.flagN = d >> 24;
    M68K.flagNotZ = d;
    M68K.flagV = 0;
    M68K.flagC = 0;
}

namespace {
inline void Exchange(uint32_t& a, uint32_t& b) {
    // Both references may name the same register; the copy then puts the same value back.
    const uint32_t t = a;
    a = b;
    b = t;
}
} // namespace

void M68K_OpExgDD() {
    Exchange(M68K_DX(), M68K_DY());
}
void M68K_OpExgAA() {
    Exchange(M68K_AX(), M68K_AY());
}
void M68K_OpExgDA() {
    Exchange(M68K_DX(), M68K_AY());
}

void M68K_OpLink() {
    uint32_t& a = M68K_AY();
    M68K_Push32(a);
    // The frame pointer is taken between the push and the displacement. From a stack pointer of
    // 0x2000 with -8, Ay is saved at 0x1FFC, becomes 0x1FFC, and the stack pointer ends at 0x1FF4.
    a = M68K.regs[15];
    M68K.regs[15] += M68K_SignExtend16(M68K_Fetch16());
}

// LINK A7: the chip stacks the stack pointer as it was before the decrement.
void M68K_OpLinkA7() {
    const uint32_t before = M68K.regs[15];
    M68K.regs[15] = before - 4;
    M68K_WriteMem<4>(M68K.regs[15] & M68K.addressMask, before);
    M68K.regs[15] += M68K_SignExtend16(M68K_Fetch16());
}
