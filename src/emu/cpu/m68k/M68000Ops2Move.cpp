// 68000 handlers: MOVE, MOVEA, the status-register and user-stack moves, MOVEM, MOVEP and MOVEQ.
#include "emu/cpu/m68k/M68000Ops2Impl.h"

using namespace m68k_ops2;

namespace {

// MOVE: the source is read completely (extension words, step) before the destination address is
// formed. The flags describe the moved value; they are set before the write so that an interrupt
// taken from inside the write callback stacks them.
template <int Size, int Src, int Dst> inline void Move() {
    const uint32_t r = M68K_EaRead<Src, Size>();
    M68K_SetLogicFlags<Size>(r);
    M68K_EaWrite<Dst, Size, 9>(r);
}

// MOVEA: all 32 bits of An, a word sign-extended; no flag changes.
template <int Size, int Src> inline void Movea() {
    uint32_t v = M68K_EaRead<Src, Size>();
    if constexpr (Size == 2) v = M68K_SignExtend16(v);
    M68K_AX() = v;
}

template <int Src> inline void MoveToCcr() {
    M68K_SetCCR(M68K_EaRead<Src, 2>());
}

template <int Dst> inline void MoveFromSr() {
    M68K_EaWrite<Dst, 2>(M68K_GetSR());
}

template <int Src> inline void MoveToSr() {
    if (UserMode()) return;
    uint32_t v;
    if constexpr (Src == M68K_EA_DI)
        v = M68K_ReadAnDisp16();
    else
        v = M68K_EaRead<Src, 2>();
    M68K_SetSR(v);
    M68K_CheckPendingInterrupt();
}

// MOVEM registers to memory, every form but -(An): ascending from D0, each register stored as it
// was before the instruction; every write address is masked on its own.
template <int Size, int Ea> inline void MovemToMem() {
    const uint32_t list = M68K_Fetch16();
    uint32_t address = M68K_EaControl<Ea>();
    uint32_t count = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        if (list & (1u << i)) {
            M68K_WriteMem<Size>(address & M68K.addressMask, M68K.regs[i]);
            address += Size;
            ++count;
        }
    }
    remainingCycles -=
        static_cast<int32_t>(Shl(count, Size == 2 ? M68K.movemWordCostLog2 : M68K.movemLongCostLog2));
}

// MOVEM registers to -(An): list bit i names register 15 - i; An is written back after the loop,
// so a listed An is stored with its value before the instruction.
template <int Size> inline void MovemToMemPd() {
    const uint32_t list = M68K_Fetch16();
    uint32_t address = M68K_AY();
    uint32_t count = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        if (list & (1u << i)) {
            address -= Size;
            M68K_WriteMem<Size>(address & M68K.addressMask, M68K.regs[15 - i]);
            ++count;
        }
    }
    M68K_AY() = address;
    remainingCycles -=
        static_cast<int32_t>(Shl(count, Size == 2 ? M68K.movemWordCostLog2 : M68K.movemLongCostLog2));
}

// MOVEM memory to registers: ascending from D0, words sign-extended into all 32 bits. The address
// is held here, so loading An or an index register does not move later reads. (d16,PC) and
// (d8,PC,Xn) read unmasked. (An)+ writes the final address back after the loop.
template <int Size, int Ea> inline void MovemToReg() {
    const uint32_t list = M68K_Fetch16();
    uint32_t address;
    if constexpr (Ea == M68K_EA_PI)
        address = M68K_AY();
    else
        address = M68K_EaControl<Ea>();
    constexpr bool pcRelative = Ea == M68K_EA_PCDI || Ea == M68K_EA_PCIX;
    const uint32_t mask = pcRelative ? 0xFFFFFFFFu : M68K.addressMask;
    uint32_t count = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        if (list & (1u << i)) {
            const uint32_t v = M68K_ReadMem<Size>(address & mask);
            M68K.regs[i] = Size == 2 ? M68K_SignExtend16(v) : v;
            address += Size;
            ++count;
        }
    }
    if constexpr (Ea == M68K_EA_PI) M68K_AY() = address;
    remainingCycles -=
        static_cast<int32_t>(Shl(count, Size == 2 ? M68K.movemWordCostLog2 : M68K.movemLongCostLog2));
}

// MOVEP: every other byte from (d16,Ay), the most significant byte at the lowest address. Write8
// receives the shifted register with its higher bits in place.
template <int Size> inline void MovepToMem() {
    const uint32_t address = M68K_AY() + M68K_SignExtend16(M68K_Fetch16());
    const uint32_t v = M68K_DX();
    if constexpr (Size == 4) {
        M68KBus.Write8(address & M68K.addressMask, v >> 24);
        M68KBus.Write8((address + 2) & M68K.addressMask, v >> 16);
        M68KBus.Write8((address + 4) & M68K.addressMask, v >> 8);
        M68KBus.Write8((address + 6) & M68K.addressMask, v);
    } else {
        M68KBus.Write8(address & M68K.addressMask, v >> 8);
        M68KBus.Write8((address + 2) & M68K.addressMask, v);
    }
}

template <int Size> inline void MovepToReg() {
    const uint32_t address = M68K_AY() + M68K_SignExtend16(M68K_Fetch16());
    uint32_t v = 0;
    for (uint32_t i = 0; i < Size; ++i)
        v = (v << 8) | (M68KBus.Read8((address + 2 * i) & M68K.addressMask) & 0xFFu);
    M68K_SetLow<Size>(M68K_DX(), v);
}

} // namespace

// MOVE.B, MOVE.W, MOVE.L
#define OPS2_MOVE_B(S, D)                                                                                    \
    void M68K_OpMoveB_##S##_##D() {                                                                          \
        Move<1, OPS2_EA_##S, OPS2_EA_##D>();                                                                 \
    }
#define OPS2_MOVE_W(S, D)                                                                                    \
    void M68K_OpMoveW_##S##_##D() {                                                                          \
        Move<2, OPS2_EA_##S, OPS2_EA_##D>();                                                                 \
    }
#define OPS2_MOVE_L(S, D)                                                                                    \
    void M68K_OpMoveL_##S##_##D() {                                                                          \
        Move<4, OPS2_EA_##S, OPS2_EA_##D>();                                                                 \
    }
#define OPS2_MOVE_B_ROW(D, unused) OPS2_B_SRC(OPS2_MOVE_B, D)
#define OPS2_MOVE_W_ROW(D, unused) OPS2_WL_SRC(OPS2_MOVE_W, D)
#define OPS2_MOVE_L_ROW(D, unused) OPS2_WL_SRC(OPS2_MOVE_L, D)
OPS2_B_DST(OPS2_MOVE_B_ROW, _)
OPS2_WL_DST(OPS2_MOVE_W_ROW, _)
OPS2_WL_DST(OPS2_MOVE_L_ROW, _)

// MOVEA.W, MOVEA.L
#define OPS2_MOVEA(S, Z)                                                                                     \
    void M68K_OpMovea##Z##_##S() {                                                                           \
        Movea<OPS2_SIZE_##Z, OPS2_EA_##S>();                                                                 \
    }
OPS2_WL_SRC(OPS2_MOVEA, W)
OPS2_WL_SRC(OPS2_MOVEA, L)

// MOVE to CCR, MOVE from SR, MOVE to SR, MOVE An,USP, MOVE USP,An
#define OPS2_MOVE_TO_CCR(S, unused)                                                                          \
    void M68K_OpMoveToCcr_##S() {                                                                            \
        MoveToCcr<OPS2_EA_##S>();                                                                            \
    }
#define OPS2_MOVE_FROM_SR(D, unused)                                                                         \
    void M68K_OpMoveFromSr_##D() {                                                                           \
        MoveFromSr<OPS2_EA_##D>();                                                                           \
    }
#define OPS2_MOVE_TO_SR(S, unused)                                                                           \
    void M68K_OpMoveToSr_##S() {                                                                             \
        MoveToSr<OPS2_EA_##S>();                                                                             \
    }
OPS2_DATA_SRC(OPS2_MOVE_TO_CCR, _)
OPS2_WL_DST(OPS2_MOVE_FROM_SR, _)
OPS2_DATA_SRC(OPS2_MOVE_TO_SR, _)

void M68K_OpMoveToUsp() {
    if (UserMode()) return;
    M68K.spSlots[0] = M68K_AY();
}

void M68K_OpMoveFromUsp() {
    if (UserMode()) return;
    M68K_AY() = M68K.spSlots[0];
}

// MOVEM
#define OPS2_MOVEM_TO_MEM(E, Z)                                                                              \
    void M68K_OpMovemToMem##Z##_##E() {                                                                      \
        MovemToMem<OPS2_SIZE_##Z, OPS2_EA_##E>();                                                            \
    }
#define OPS2_MOVEM_TO_REG(E, Z)                                                                              \
    void M68K_OpMovemToReg##Z##_##E() {                                                                      \
        MovemToReg<OPS2_SIZE_##Z, OPS2_EA_##E>();                                                            \
    }
#define OPS2_MOVEM_MEM_FORMS(M, a) M(Ai, a) M(Di, a) M(Ix, a) M(Aw, a) M(Al, a)
#define OPS2_MOVEM_REG_FORMS(M, a) M(Ai, a) M(Pi, a) M(Di, a) M(Ix, a) M(Aw, a) M(Al, a) M(Pcdi, a) M(Pcix, a)
OPS2_MOVEM_MEM_FORMS(OPS2_MOVEM_TO_MEM, W)
OPS2_MOVEM_MEM_FORMS(OPS2_MOVEM_TO_MEM, L)
OPS2_MOVEM_REG_FORMS(OPS2_MOVEM_TO_REG, W)
OPS2_MOVEM_REG_FORMS(OPS2_MOVEM_TO_REG, L)
void M68K_OpMovemToMemW_Pd() {
    MovemToMemPd<2>();
}
void M68K_OpMovemToMemL_Pd() {
    MovemToMemPd<4>();
}

// MOVEP, MOVEQ
void M68K_OpMovepW_ToReg() {
    MovepToReg<2>();
}
void M68K_OpMovepL_ToReg() {
    MovepToReg<4>();
}
void M68K_OpMovepW_ToMem() {
    MovepToMem<2>();
}
void M68K_OpMovepL_ToMem() {
    MovepToMem<4>();
}

void M68K_OpMoveq() {
    const uint32_t v = M68K_SignExtend8(M68K.ir);
    M68K_DX() = v;
    M68K.flagN = v >> 24;
    M68K.flagNotZ = v;
    M68K.flagV = 0;
    M68K.flagC = 0;
}
