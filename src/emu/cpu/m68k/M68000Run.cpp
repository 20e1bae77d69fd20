// 68000 core: the execute loop. The cycles left and the place in the mapped page the instructions
// come from (the program counter is derived from it) stay in host registers; the common
// instructions (MOVE, MOVEA, MOVEQ, ADD/SUB/CMP/AND/OR to a data register, ADDA/SUBA/CMPA,
// ADDQ/SUBQ to a register, LEA, TST, immediate LSL/LSR on a data register, Bcc, DBcc) run inline,
// compiled once for every effective-address form they take; every other opcode, and any
// instruction whose words or source operand do not lie in mapped pages, runs its handler from
// M68KDispatchTable with the state written back. A slice starts in a loop that calls nothing (no
// handler, no callback, so no registers to save around calls) and hands the rest of the slice to
// the general loop at the first instruction that needs either.
#include "emu/cpu/m68k/M68000.h"

#include "emu/cpu/CpuInstructions.h"

namespace {

// Effective-address forms of a mode and register field: 0..6 the register modes, 7 (xxx).W,
// 8 (xxx).L, 9 (d16,PC), 10 (d8,PC,Xn), 11 #imm, 12 none.
constexpr uint32_t kRunForms = 12;
constexpr uint32_t RunEaForm(uint32_t mode, uint32_t reg) {
    return mode < 7 ? mode : (reg < 5 ? 7 + reg : kRunForms);
}

// What the loop does with an opcode word. The families that read a source operand take twelve
// kinds each, one per source form, from kRunSourceBase; MOVE takes one per source and destination
// form from kRunMoveBase; the quick forms (M68KRunQuick) one per value of their 3-bit field (0
// for 8) from kRunQuickBase, so that the value is a constant of the kind's code.
enum M68KRunKind : uint16_t {
    RK_HANDLER,
    RK_MOVEQ,
    RK_BCC_B = 32, // + condition, 16 each
    RK_BCC_W = RK_BCC_B + 16,
    RK_DBCC = RK_BCC_W + 16,
};

// Families with a source operand.
enum M68KRunFamily : uint16_t {
    RF_LEA,
    RF_TST_B,
    RF_TST_W,
    RF_TST_L,
    RF_MOVEA_W,
    RF_MOVEA_L,
    RF_ADD_B, // ADD, SUB, CMP, AND, OR in that order, each byte, word, long
    RF_ADDA_W = RF_ADD_B + 15, // ADDA, SUBA, CMPA, each word, long
    RF_COUNT = RF_ADDA_W + 6,
};

constexpr uint32_t kRunSourceBase = RK_DBCC + 16;
constexpr uint32_t kRunMoveBase = kRunSourceBase + RF_COUNT * kRunForms;
// MOVE destinations: Dn and the memory forms up to (xxx).L.
constexpr uint32_t kRunMoveDestinations = 9;

// Instructions with a quick value (ADDQ, SUBQ) or count (LSL, LSR #n) in bits 9-11.
enum M68KRunQuick : uint16_t {
    RQ_ADDQ_B, // ADDQ, SUBQ to Dn in that order, each byte, word, long
    RQ_LSL_B = RQ_ADDQ_B + 6, // LSL, LSR #n,Dn, each byte, word, long
    RQ_ADDQ_A = RQ_LSL_B + 6, // ADDQ, SUBQ to An in that order, each word, long
    RQ_COUNT = RQ_ADDQ_A + 4,
};
constexpr uint32_t kRunQuickBase = kRunMoveBase + 3 * kRunMoveDestinations * kRunForms;
constexpr uint32_t kRunKinds = kRunQuickBase + RQ_COUNT * 8;

static_assert(kRunKinds <= 0x10000, "every kind fits the kind table's 16 bits");

constexpr uint16_t RunQuickKind(uint32_t quick, uint32_t op) {
    return static_cast<uint16_t>(kRunQuickBase + quick * 8 + ((op >> 9) & 7));
}

constexpr uint16_t RunSourceKind(uint32_t family, uint32_t form) {
    return static_cast<uint16_t>(kRunSourceBase + family * kRunForms + form);
}
// Size index 0 byte, 1 word, 2 long.
constexpr uint16_t RunMoveKind(uint32_t sizeIndex, uint32_t dst, uint32_t src) {
    return static_cast<uint16_t>(kRunMoveBase + (sizeIndex * kRunMoveDestinations + dst) * kRunForms + src);
}

// The kind of every opcode and the cycles of every kind, side by side so that the loop reaches
// both from one base.
struct M68KRunTables {
    uint16_t kind[65536];
    int32_t kindCycles[kRunKinds];
} gRunTables;
uint16_t (&gRunKind)[65536] = gRunTables.kind;

// The cycles of every kind under one CPU type's cycle table (gRunKindCyclesOf): the opcodes of a
// kind differ only in their register numbers and quick value, which the tables charge alike. The
// fast loop charges an instruction by its kind, which it has at hand, rather than by its opcode.
int32_t (&gRunKindCycles)[kRunKinds] = gRunTables.kindCycles;
const uint8_t* gRunKindCyclesOf = nullptr;
bool gRunKindCyclesAlike = false;

// Fills gRunKindCycles from a cycle table. Should the opcodes of some kind take different cycles
// there, gRunKindCyclesAlike is false and the slices run in the general loop, which charges each
// opcode's own.
void RunFillKindCycles(const uint8_t* table) {
    int32_t seen[kRunKinds];
    for (int32_t& cycles : seen) cycles = -1;
    bool alike = true;
    for (uint32_t op = 0; op < 65536; ++op) {
        const uint16_t kind = gRunKind[op];
        if (kind == RK_HANDLER) continue;
        if (seen[kind] >= 0 && seen[kind] != table[op]) alike = false;
        seen[kind] = table[op];
    }
    for (uint32_t kind = 0; kind < kRunKinds; ++kind) gRunKindCycles[kind] = seen[kind] < 0 ? 0 : seen[kind];
    gRunKindCyclesOf = table;
    gRunKindCyclesAlike = alike;
}

// Longest instruction the loop runs inline: MOVE.L #imm,(xxx).L.
constexpr uint32_t kRunLongest = 10;

// The forms allowed as the source of a family: Dn 1, An 2, memory 4, PC-relative 8, immediate 16.
constexpr bool RunSourceAllowed(uint32_t form, uint32_t allowed) {
    if (form == 0) return allowed & 1;
    if (form == 1) return allowed & 2;
    if (form <= 8) return allowed & 4;
    if (form <= 10) return allowed & 8;
    if (form == 11) return allowed & 16;
    return false;
}

constexpr uint32_t kRunAllSources = 31;
constexpr uint32_t kRunDataSources = 29; // no An
constexpr uint32_t kRunAlterable = 5;    // Dn and memory

// Byte steps of (A7)+ and -(A7) (two bytes, to keep the stack even), left to the handlers.
constexpr bool RunStackByteStep(uint32_t form, uint32_t reg) {
    return (form == 3 || form == 4) && reg == 7;
}

uint16_t RunKindOf(uint32_t op) {
    const uint32_t line = op >> 12;
    const uint32_t src = RunEaForm((op >> 3) & 7, op & 7);
    const uint32_t opmode = (op >> 6) & 7;
    // MOVE, MOVEA: lines 1 (byte), 3 (word), 2 (long).
    if (line >= 1 && line <= 3) {
        const uint32_t dst = RunEaForm(opmode, (op >> 9) & 7);
        const bool byte = line == 1;
        if (!RunSourceAllowed(src, byte ? kRunDataSources : kRunAllSources)) return RK_HANDLER;
        if (byte && (RunStackByteStep(src, op & 7) || RunStackByteStep(dst, (op >> 9) & 7))) return RK_HANDLER;
        if (dst == 1) {
            if (byte) return RK_HANDLER;
            return RunSourceKind(line == 3 ? RF_MOVEA_W : RF_MOVEA_L, src);
        }
        if (dst >= kRunMoveDestinations) return RK_HANDLER;
        return RunMoveKind(line == 1 ? 0 : (line == 3 ? 1 : 2), dst, src);
    }
    if (line == 7) return (op & 0x100) == 0 ? RK_MOVEQ : RK_HANDLER;
    // ADD, SUB, CMP, AND, OR to Dn (opmodes 0-2); ADDA, SUBA, CMPA (opmodes 3 and 7).
    if (line == 0xD || line == 0x9 || line == 0xB || line == 0xC || line == 0x8) {
        const bool logic = line == 0xC || line == 0x8;
        const uint32_t op5 = line == 0xD ? 0 : line == 0x9 ? 1 : line == 0xB ? 2 : line == 0xC ? 3 : 4;
        if (opmode <= 2) {
            if (!RunSourceAllowed(src, (logic || opmode == 0) ? kRunDataSources : kRunAllSources)) return RK_HANDLER;
            if (opmode == 0 && RunStackByteStep(src, op & 7)) return RK_HANDLER;
            return RunSourceKind(RF_ADD_B + op5 * 3 + opmode, src);
        }
        if ((opmode == 3 || opmode == 7) && !logic) {
            if (!RunSourceAllowed(src, kRunAllSources)) return RK_HANDLER;
            return RunSourceKind(RF_ADDA_W + op5 * 2 + (opmode == 7 ? 1 : 0), src);
        }
        return RK_HANDLER;
    }
    // ADDQ, SUBQ to Dn or An; DBcc.
    if (line == 5) {
        const uint32_t size = (op >> 6) & 3;
        if (size == 3) return src == 1 ? static_cast<uint16_t>(RK_DBCC + ((op >> 8) & 15)) : uint16_t{RK_HANDLER};
        const bool sub = (op & 0x100) != 0;
        if (src == 0) return RunQuickKind(RQ_ADDQ_B + (sub ? 3 : 0) + size, op);
        if (src == 1 && size != 0) return RunQuickKind(RQ_ADDQ_A + (sub ? 2 : 0) + size - 1, op);
        return RK_HANDLER;
    }
    // LEA <ea>,An; TST.
    if (line == 4) {
        if ((op & 0x1C0) == 0x1C0) {
            const bool control = src == 2 || (src >= 5 && src <= 10);
            return control ? RunSourceKind(RF_LEA, src) : uint16_t{RK_HANDLER};
        }
        if ((op & 0xFF00) == 0x4A00 && opmode <= 2) {
            if (!RunSourceAllowed(src, kRunAlterable)) return RK_HANDLER;
            if (opmode == 0 && RunStackByteStep(src, op & 7)) return RK_HANDLER;
            return RunSourceKind(RF_TST_B + opmode, src);
        }
        return RK_HANDLER;
    }
    // LSL, LSR #n,Dn.
    if (line == 0xE) {
        const uint32_t size = (op >> 6) & 3;
        if (size == 3 || (op & 0x38) != 0x08) return RK_HANDLER;
        return RunQuickKind(RQ_LSL_B + ((op & 0x100) ? 0 : 3) + size, op);
    }
    // Bcc, BRA (not BSR, not the 0xFF displacement whose meaning depends on the CPU type).
    if (line == 6) {
        if (((op >> 8) & 15) == 1 || (op & 0xFF) == 0xFF) return RK_HANDLER;
        return static_cast<uint16_t>(((op & 0xFF) == 0 ? RK_BCC_W : RK_BCC_B) + ((op >> 8) & 15));
    }
    return RK_HANDLER;
}

// An offset into the window this far out makes the next instruction look its page up again,
// with windowPc set so that windowPc + offset is still the program counter.
constexpr uint32_t kRunElsewhere = 0x80000000u;

// The state the loop keeps in host registers, and the inline pieces of the instructions. The
// program counter is windowPc + offset: the window is the memory of the page the instructions
// come from, windowPc the (unmasked) address of its first byte.
struct M68KRunCore {
    const uint8_t* window;
    uint32_t windowPc;
    uint32_t offset;      // of the next instruction word to read
    uint32_t instrOffset; // of the opcode word
    uint32_t ir;
    int32_t cycles;
    uint32_t mask; // the address mask (a constant in the fast loop)

    M68K_HOT uint32_t Pc() const { return windowPc + offset; }

    // Writes the loop's state into the context before a callback or a handler.
    M68K_HOT void Spill() {
        M68K.pc = Pc();
        M68K.prevPc = windowPc + instrOffset;
        M68K.ir = ir;
        remainingCycles = cycles;
    }
    // Takes it back afterwards (a callback may have taken an interrupt or changed the pages).
    M68K_HOT void Fill() {
        cycles = remainingCycles;
        windowPc = M68K.pc - kRunElsewhere;
        offset = kRunElsewhere;
    }

    M68K_HOT uint32_t Word() {
        const uint32_t w = M68K_LoadBE<2>(window + offset);
        offset += 2;
        return w;
    }
    M68K_HOT uint32_t Long() {
        const uint32_t w = M68K_LoadBE<4>(window + offset);
        offset += 4;
        return w;
    }
    M68K_HOT uint32_t Indexed(uint32_t base) {
        const uint32_t ext = Word();
        uint32_t index = M68K.regs[ext >> 12];
        if ((ext & 0x800) == 0) index = M68K_SignExtend16(index);
        return base + index + M68K_SignExtend8(ext);
    }

    // Address of a memory form with register reg, its extension words read: masked but for the
    // PC-relative forms. (An)+ gives An and -(An) An - Size; the caller steps the register.
    template <int Size, int Form> M68K_HOT uint32_t Address(uint32_t reg) {
        if constexpr (Form == 2 || Form == 3)
            return M68K.regs[8 + reg] & mask;
        else if constexpr (Form == 4)
            return (M68K.regs[8 + reg] - Size) & mask;
        else if constexpr (Form == 5) {
            const uint32_t base = M68K.regs[8 + reg];
            return (base + M68K_SignExtend16(Word())) & mask;
        } else if constexpr (Form == 6)
            return Indexed(M68K.regs[8 + reg]) & mask;
        else if constexpr (Form == 7)
            return M68K_SignExtend16(Word()) & mask;
        else if constexpr (Form == 8)
            return Long() & mask;
        else if constexpr (Form == 9) {
            const uint32_t base = Pc();
            return base + M68K_SignExtend16(Word());
        } else
            return Indexed(Pc());
    }

    // Source operand (bits 0-5 of ir; never a byte through (A7)+ or -(A7)), zero-extended; false,
    // with no register changed, when it lies in memory that is not mapped for reads (the handler
    // then runs the instruction).
    template <int Size, int Form> M68K_HOT bool Source(uint32_t& v) {
        const uint32_t reg = ir & 7;
        if constexpr (Form == 0) {
            v = M68K.regs[reg] & M68K_SizeMask<Size>();
            return true;
        } else if constexpr (Form == 1) {
            v = M68K.regs[8 + reg] & M68K_SizeMask<Size>();
            return true;
        } else if constexpr (Form == 11) {
            v = Size == 4 ? Long() : (Word() & M68K_SizeMask<Size>());
            return true;
        } else {
            const uint32_t address = Address<Size, Form>(reg);
            const uint8_t* p = M68K_PageForRead<Size>(M68KPages, address);
            if (p == nullptr) return false;
            v = M68K_LoadBE<Size>(p);
            if constexpr (Form == 3) M68K.regs[8 + reg] += Size;
            if constexpr (Form == 4) M68K.regs[8 + reg] -= Size;
            return true;
        }
    }

    // MOVE: the flags set before the destination is formed and written. False when the source is
    // not mapped. A write to a page without memory goes to the callback, or, in the fast loop
    // (Fast), undoes the source's step and gives false: the instruction runs again in the general
    // loop.
    template <int Size, int Src, int Dst, bool Fast> M68K_HOT bool Move() {
        [[maybe_unused]] const uint32_t sourceReg = M68K.regs[8 + (ir & 7)];
        uint32_t v;
        if (!Source<Size, Src>(v)) return false;
        M68K_SetLogicFlags<Size>(v);
        const uint32_t reg = (ir >> 9) & 7;
        if constexpr (Dst == 0) {
            M68K_SetLow<Size>(M68K.regs[reg], v);
            return true;
        } else {
            const uint32_t address = Address<Size, Dst>(reg);
            uint8_t* p = M68K_PageForWrite<Size>(address);
            if constexpr (Fast) {
                if (p == nullptr) {
                    if constexpr (Src == 3 || Src == 4) M68K.regs[8 + (ir & 7)] = sourceReg;
                    return false;
                }
            }
            if constexpr (Dst == 3) M68K.regs[8 + reg] += Size;
            if constexpr (Dst == 4) M68K.regs[8 + reg] -= Size;
            if (p != nullptr) {
                M68K_StoreBE<Size>(p, v);
                return true;
            }
            Spill();
            M68K_WriteBus<Size>(address, v);
            Fill();
            return true;
        }
    }

    // MOVEA: the whole of Ax, a word sign-extended, set after the source's step.
    template <int Size, int Src> M68K_HOT bool Movea() {
        uint32_t v;
        if (!Source<Size, Src>(v)) return false;
        M68K.regs[8 + ((ir >> 9) & 7)] = Size == 2 ? M68K_SignExtend16(v) : v;
        return true;
    }

    // Op 0 ADD, 1 SUB, 2 CMP, 3 AND, 4 OR of the source into Dn (read after the source).
    template <int Op, int Size, int Src> M68K_HOT bool ToData() {
        uint32_t src;
        if (!Source<Size, Src>(src)) return false;
        uint32_t& d = M68K.regs[(ir >> 9) & 7];
        const uint32_t dst = d & M68K_SizeMask<Size>();
        if constexpr (Op == 0) {
            const uint32_t res = dst + src;
            M68K_SetAddFlags<Size>(src, dst, res);
            M68K_SetLow<Size>(d, res);
        } else if constexpr (Op == 1) {
            const uint32_t res = dst - src;
            M68K_SetSubFlags<Size>(src, dst, res);
            M68K_SetLow<Size>(d, res);
        } else if constexpr (Op == 2) {
            M68K_SetCmpFlags<Size>(src, dst, dst - src);
        } else {
            const uint32_t res = (Op == 3 ? (dst & src) : (dst | src)) & M68K_SizeMask<Size>();
            M68K_SetLogicFlags<Size>(res);
            M68K_SetLow<Size>(d, res);
        }
        return true;
    }

    // Op 0 ADDA, 1 SUBA, 2 CMPA (Ax read after the source's step).
    template <int Op, int Size, int Src> M68K_HOT bool ToAddress() {
        uint32_t src;
        if (!Source<Size, Src>(src)) return false;
        if constexpr (Size == 2) src = M68K_SignExtend16(src);
        uint32_t& a = M68K.regs[8 + ((ir >> 9) & 7)];
        if constexpr (Op == 0)
            a += src;
        else if constexpr (Op == 1)
            a -= src;
        else {
            const uint32_t dst = a;
            M68K_SetCmpFlags<4>(src, dst, dst - src);
        }
        return true;
    }

    template <int Size, int Src> M68K_HOT bool Tst() {
        uint32_t v;
        if (!Source<Size, Src>(v)) return false;
        M68K_SetLogicFlags<Size>(v);
        return true;
    }

    // Bcc with the displacement in the opcode (BRA is condition 0: a BRA to itself gives up the
    // rest of the slice).
    template <int Cc> M68K_HOT void BranchByte() {
        if (M68K_Cond<Cc>()) {
            offset += M68K_SignExtend8(ir);
            if (Cc == 0 && offset == instrOffset) cycles = 0;
        } else
            cycles -= M68K.adjBccByteNotTaken;
    }
    // Bcc with a displacement word, read only when the branch is taken.
    template <int Cc> M68K_HOT void BranchWord() {
        if (M68K_Cond<Cc>()) {
            const uint32_t base = offset;
            offset = base + M68K_SignExtend16(Word());
            if (Cc == 0 && offset == instrOffset) cycles = 0;
        } else {
            offset += 2;
            cycles -= M68K.adjBccWordNotTaken;
        }
    }
    // DBcc: the low word of Dn counts down unless the condition holds; DBF (condition 1) charges
    // no adjustment.
    template <int Cc> M68K_HOT void DecrementBranch() {
        if constexpr (Cc != 1) {
            if (M68K_Cond<Cc>()) {
                offset += 2;
                return;
            }
        }
        uint32_t& d = M68K.regs[ir & 7];
        const uint32_t counter = (d - 1) & 0xFFFF;
        d = (d & 0xFFFF0000u) | counter;
        if (counter != 0xFFFF) {
            const uint32_t base = offset;
            offset = base + M68K_SignExtend16(Word());
            if constexpr (Cc != 1) cycles -= M68K.adjDbccNotExpired;
        } else {
            offset += 2;
            if constexpr (Cc != 1) cycles -= M68K.adjDbccExpired;
        }
    }

    // The family (M68KRunFamily) with a source of form F.
    template <uint32_t Fam, int F> M68K_HOT bool Family() {
        if constexpr (Fam == RF_LEA)
            return Lea<F>();
        else if constexpr (Fam <= RF_TST_L)
            return Tst<1 << (Fam - RF_TST_B), F>();
        else if constexpr (Fam <= RF_MOVEA_L)
            return Movea<Fam == RF_MOVEA_W ? 2 : 4, F>();
        else if constexpr (Fam < RF_ADDA_W)
            return ToData<(Fam - RF_ADD_B) / 3, 1 << ((Fam - RF_ADD_B) % 3), F>();
        else
            return ToAddress<(Fam - RF_ADDA_W) / 2, ((Fam - RF_ADDA_W) % 2) ? 4 : 2, F>();
    }

    // LEA: the unmasked effective address of a control form.
    template <int Src> M68K_HOT bool Lea() {
        const uint32_t reg = ir & 7;
        uint32_t address;
        if constexpr (Src == 5) {
            const uint32_t base = M68K.regs[8 + reg];
            address = base + M68K_SignExtend16(Word());
        } else if constexpr (Src == 6)
            address = Indexed(M68K.regs[8 + reg]);
        else if constexpr (Src == 7)
            address = M68K_SignExtend16(Word());
        else if constexpr (Src == 8)
            address = Long();
        else if constexpr (Src == 9) {
            const uint32_t base = Pc();
            address = base + M68K_SignExtend16(Word());
        } else if constexpr (Src == 10)
            address = Indexed(Pc());
        else
            address = M68K.regs[8 + reg];
        M68K.regs[8 + ((ir >> 9) & 7)] = address;
        return true;
    }

    // The quick form (M68KRunQuick) with value Q (1..8).
    template <uint32_t Quick, uint32_t Q> M68K_HOT void QuickForm() {
        if constexpr (Quick < RQ_LSL_B)
            QuickData<(Quick >= RQ_ADDQ_B + 3), 1 << ((Quick - RQ_ADDQ_B) % 3), Q>();
        else if constexpr (Quick < RQ_ADDQ_A)
            ShiftImmediate<(Quick < RQ_LSL_B + 3), 1 << ((Quick - RQ_LSL_B) % 3), Q>();
        else if constexpr (Quick < RQ_ADDQ_A + 2)
            M68K.regs[8 + (ir & 7)] += Q;
        else
            M68K.regs[8 + (ir & 7)] -= Q;
    }

    // ADDQ / SUBQ #Q,Dn.
    template <bool Sub, int Size, uint32_t Q> M68K_HOT void QuickData() {
        const uint32_t src = Q;
        uint32_t& d = M68K.regs[ir & 7];
        const uint32_t dst = d & M68K_SizeMask<Size>();
        if constexpr (Sub) {
            const uint32_t res = dst - src;
            M68K_SetSubFlags<Size>(src, dst, res);
            M68K_SetLow<Size>(d, res);
        } else {
            const uint32_t res = dst + src;
            M68K_SetAddFlags<Size>(src, dst, res);
            M68K_SetLow<Size>(d, res);
        }
    }

    // LSL / LSR #N,Dn (N 1..8, never above the operand's bits).
    template <bool Left, int Size, uint32_t N> M68K_HOT void ShiftImmediate() {
        constexpr uint32_t bits = Size * 8;
        constexpr uint32_t n = N;
        uint32_t& d = M68K.regs[ir & 7];
        const uint32_t src = d & M68K_SizeMask<Size>();
        uint32_t res;
        if constexpr (Left) {
            res = (n == bits) ? 0u : ((src << n) & M68K_SizeMask<Size>());
            M68K.flagX = M68K.flagC = ((src >> (bits - n)) & 1) << 8;
        } else {
            res = (n == bits) ? 0u : (src >> n);
            M68K.flagX = M68K.flagC = ((src >> (n - 1)) & 1) << 8;
        }
        M68K.flagN = M68K_NFlag<Size>(res);
        M68K.flagNotZ = res;
        M68K.flagV = 0;
        M68K_SetLow<Size>(d, res);
    }
};

} // namespace

void M68K_BuildRunTable() {
    for (uint32_t op = 0; op < 65536; ++op)
        gRunKind[op] = M68KDispatchTable[op] == &M68K_OpIllegal ? uint16_t{RK_HANDLER} : RunKindOf(op);
    gRunKindCyclesOf = nullptr;
}

// The cases of the branches, one per condition, and of the source families and MOVE, one per
// form.
#define RUN_CC(BASE, CALL, CC)                                                                               \
    case (BASE) + (CC):                                                                                      \
        c.CALL<(CC)>();                                                                                      \
        break;
#define RUN_CONDITIONS(BASE, CALL)                                                                           \
    RUN_CC(BASE, CALL, 0)                                                                                    \
    RUN_CC(BASE, CALL, 1)                                                                                    \
    RUN_CC(BASE, CALL, 2)                                                                                    \
    RUN_CC(BASE, CALL, 3)                                                                                    \
    RUN_CC(BASE, CALL, 4)                                                                                    \
    RUN_CC(BASE, CALL, 5)                                                                                    \
    RUN_CC(BASE, CALL, 6)                                                                                    \
    RUN_CC(BASE, CALL, 7)                                                                                    \
    RUN_CC(BASE, CALL, 8)                                                                                    \
    RUN_CC(BASE, CALL, 9)                                                                                    \
    RUN_CC(BASE, CALL, 10)                                                                                   \
    RUN_CC(BASE, CALL, 11)                                                                                   \
    RUN_CC(BASE, CALL, 12)                                                                                   \
    RUN_CC(BASE, CALL, 13)                                                                                   \
    RUN_CC(BASE, CALL, 14)                                                                                   \
    RUN_CC(BASE, CALL, 15)
#define RUN_QUICK(QUICK, V)                                                                                  \
    case kRunQuickBase + (QUICK) * 8 + (V):                                                                  \
        c.QuickForm<(QUICK), ((V) == 0 ? 8 : (V))>();                                                        \
        break;
#define RUN_QUICK_VALUES(QUICK)                                                                              \
    RUN_QUICK(QUICK, 0)                                                                                      \
    RUN_QUICK(QUICK, 1)                                                                                      \
    RUN_QUICK(QUICK, 2)                                                                                      \
    RUN_QUICK(QUICK, 3)                                                                                      \
    RUN_QUICK(QUICK, 4)                                                                                      \
    RUN_QUICK(QUICK, 5)                                                                                      \
    RUN_QUICK(QUICK, 6)                                                                                      \
    RUN_QUICK(QUICK, 7)
#define RUN_SRC(FAMILY, F)                                                                                   \
    case kRunSourceBase + (FAMILY) * kRunForms + (F):                                                        \
        inlined = c.Family<(FAMILY), (F)>();                                                                 \
        break;
#define RUN_FAMILY(FAMILY)                                                                                   \
    RUN_SRC(FAMILY, 0)                                                                                       \
    RUN_SRC(FAMILY, 1)                                                                                       \
    RUN_SRC(FAMILY, 2)                                                                                       \
    RUN_SRC(FAMILY, 3)                                                                                       \
    RUN_SRC(FAMILY, 4)                                                                                       \
    RUN_SRC(FAMILY, 5)                                                                                       \
    RUN_SRC(FAMILY, 6)                                                                                       \
    RUN_SRC(FAMILY, 7)                                                                                       \
    RUN_SRC(FAMILY, 8)                                                                                       \
    RUN_SRC(FAMILY, 9)                                                                                       \
    RUN_SRC(FAMILY, 10)                                                                                      \
    RUN_SRC(FAMILY, 11)
#define RUN_MOVE(SZI, SZ, D, F)                                                                              \
    case kRunMoveBase + ((SZI) * kRunMoveDestinations + (D)) * kRunForms + (F):                             \
        inlined = c.Move<(SZ), (F), (D), Fast>();                                                            \
        break;
#define RUN_MOVE_FORMS(SZI, SZ, D)                                                                           \
    RUN_MOVE(SZI, SZ, D, 0)                                                                                  \
    RUN_MOVE(SZI, SZ, D, 1)                                                                                  \
    RUN_MOVE(SZI, SZ, D, 2)                                                                                  \
    RUN_MOVE(SZI, SZ, D, 3)                                                                                  \
    RUN_MOVE(SZI, SZ, D, 4)                                                                                  \
    RUN_MOVE(SZI, SZ, D, 5)                                                                                  \
    RUN_MOVE(SZI, SZ, D, 6)                                                                                  \
    RUN_MOVE(SZI, SZ, D, 7)                                                                                  \
    RUN_MOVE(SZI, SZ, D, 8)                                                                                  \
    RUN_MOVE(SZI, SZ, D, 9)                                                                                  \
    RUN_MOVE(SZI, SZ, D, 10)                                                                                 \
    RUN_MOVE(SZI, SZ, D, 11)
#define RUN_MOVE_SIZE(SZI, SZ)                                                                               \
    RUN_MOVE_FORMS(SZI, SZ, 0)                                                                               \
    RUN_MOVE_FORMS(SZI, SZ, 2)                                                                               \
    RUN_MOVE_FORMS(SZI, SZ, 3)                                                                               \
    RUN_MOVE_FORMS(SZI, SZ, 4)                                                                               \
    RUN_MOVE_FORMS(SZI, SZ, 5)                                                                               \
    RUN_MOVE_FORMS(SZI, SZ, 6)                                                                               \
    RUN_MOVE_FORMS(SZI, SZ, 7)                                                                               \
    RUN_MOVE_FORMS(SZI, SZ, 8)

namespace {

// Runs the instruction whose opcode word c has just read, inline when the loop knows its form:
// false when its handler is to run it instead, with no register or memory changed (a MOVE may
// have set the flags that the handler sets again). In the fast loop (Fast) an instruction that
// would call a bus callback also gives false.
template <bool Fast> M68K_HOT bool RunInline(M68KRunCore& c) {
    bool inlined = true;
    switch (gRunKind[c.ir]) {
    case RK_MOVEQ: {
        const uint32_t v = M68K_SignExtend8(c.ir);
        M68K.regs[(c.ir >> 9) & 7] = v;
        M68K.flagN = v >> 24;
        M68K.flagNotZ = v;
        M68K.flagV = 0;
        M68K.flagC = 0;
        break;
    }
        RUN_CONDITIONS(RK_BCC_B, BranchByte)
        RUN_CONDITIONS(RK_BCC_W, BranchWord)
        RUN_CONDITIONS(RK_DBCC, DecrementBranch)
        RUN_QUICK_VALUES(0)
        RUN_QUICK_VALUES(1)
        RUN_QUICK_VALUES(2)
        RUN_QUICK_VALUES(3)
        RUN_QUICK_VALUES(4)
        RUN_QUICK_VALUES(5)
        RUN_QUICK_VALUES(6)
        RUN_QUICK_VALUES(7)
        RUN_QUICK_VALUES(8)
        RUN_QUICK_VALUES(9)
        RUN_QUICK_VALUES(10)
        RUN_QUICK_VALUES(11)
        RUN_QUICK_VALUES(12)
        RUN_QUICK_VALUES(13)
        RUN_QUICK_VALUES(14)
        RUN_QUICK_VALUES(15)
        RUN_FAMILY(0)
        RUN_FAMILY(1)
        RUN_FAMILY(2)
        RUN_FAMILY(3)
        RUN_FAMILY(4)
        RUN_FAMILY(5)
        RUN_FAMILY(6)
        RUN_FAMILY(7)
        RUN_FAMILY(8)
        RUN_FAMILY(9)
        RUN_FAMILY(10)
        RUN_FAMILY(11)
        RUN_FAMILY(12)
        RUN_FAMILY(13)
        RUN_FAMILY(14)
        RUN_FAMILY(15)
        RUN_FAMILY(16)
        RUN_FAMILY(17)
        RUN_FAMILY(18)
        RUN_FAMILY(19)
        RUN_FAMILY(20)
        RUN_FAMILY(21)
        RUN_FAMILY(22)
        RUN_FAMILY(23)
        RUN_FAMILY(24)
        RUN_FAMILY(25)
        RUN_FAMILY(26)
        RUN_MOVE_SIZE(0, 1)
        RUN_MOVE_SIZE(1, 2)
        RUN_MOVE_SIZE(2, 4)
    case RK_HANDLER:
        inlined = false;
        break;
    default: // no opcode has a kind outside the cases
        __builtin_unreachable();
    }
    return inlined;
}

// The page of the instruction stream kept from one slice to the next (by the fast loop, so under
// the 24-bit address mask): its memory, the (unmasked) address of its first byte and its entry in
// M68KFetchPages. Volatile: stored where a slice looks a page up, not once at its end.
const uint8_t* const kNoPage = nullptr;
const uint8_t* volatile gRunPage = reinterpret_cast<const uint8_t*>(&kNoPage);
volatile uint32_t gRunPagePc = 0;
const uint8_t* const* volatile gRunPageEntry = &kNoPage;

// The address mask of the 68000, 68010 and 68EC020, the only one the fast loop runs with.
constexpr uint32_t kRunMask24 = 0xFFFFFF;

// An instruction that starts at most this far into its page is read there whole.
constexpr uint32_t kWindowEnd = M68KPageTable::kPageSize - kRunLongest;

// The rest of a slice from pc with the cycles left: the instructions the loop knows inline, the
// others through their handlers, the instruction stream of unmapped pages through the fetch
// callback, operand writes to unmapped pages through the write callbacks.
[[gnu::noinline]] int32_t RunGeneral(int32_t cycles, uint32_t pc) {
    initialCycles = 30;
    M68KRunCore c;
    c.cycles = cycles;
    c.mask = M68K.addressMask;
    c.ir = M68K.ir;
    c.window = nullptr;
    c.windowPc = pc - kRunElsewhere;
    c.offset = kRunElsewhere;
    c.instrOffset = c.offset;
    const uint8_t* cycleTable = M68K.cycleTable;
    do {
        ++EmuCpu_Instructions;
        if (c.offset > kWindowEnd) {
            const uint32_t pc = c.Pc();
            const uint32_t at = pc & M68K.addressMask;
            const uint32_t offset = at & M68KPageTable::kPageMask;
            c.window = ((at & ~M68KPageTable::kAddressMask) == 0 && offset <= kWindowEnd)
                           ? M68KFetchPages.Read[at >> M68KPageTable::kPageBits]
                           : nullptr;
            if (c.window == nullptr) {
                // The instruction stream through the fetch callback; the handler runs the
                // instruction.
                M68K.prevPc = pc;
                M68K.pc = pc + 2;
                c.ir = M68K_FetchAt<2>(at);
                M68K.ir = c.ir;
                remainingCycles = c.cycles;
                M68KDispatchTable[c.ir]();
                c.Fill();
                cycleTable = M68K.cycleTable;
                c.cycles -= cycleTable[c.ir];
                continue;
            }
            c.windowPc = pc - offset;
            c.offset = offset;
        }
        c.instrOffset = c.offset;
        c.ir = c.Word();
        if (!RunInline<false>(c)) {
            // The handler runs the instruction from just after its opcode word.
            c.offset = c.instrOffset + 2;
            c.Spill();
            M68KDispatchTable[c.ir]();
            c.Fill();
            cycleTable = M68K.cycleTable;
        }
        c.cycles -= cycleTable[c.ir];
    } while (c.cycles > 0);
    M68K.pc = c.Pc();
    M68K.prevPc = M68K.pc;
    M68K.ir = c.ir;
    remainingCycles = c.cycles - static_cast<int32_t>(M68K.intCycles);
    M68K.intCycles = 0;
    return initialCycles - remainingCycles;
}

} // namespace

// The fast loop calls nothing: the first instruction it cannot run without a handler or a
// callback hands the rest of its slice, from that instruction, to RunGeneral. It runs with the
// 24-bit address mask as a constant; a CPU type with 32 address bits runs its slices in the
// general loop. A slice that ends in the fast loop goes straight on to the next one: nothing
// outside the core runs between them, so the state stays in host registers.
int32_t M68K_ExecuteSlices(int32_t slices, int32_t limit, int32_t* used) {
    // The slices not yet started, and the cycles the run may still use before it passes its limit
    // (limit less the cycles used): counted down, so that a slice's end tests two registers.
    int32_t left = slices;
    int32_t budget = limit;
    // The instructions the fast loop ran, added to the count when the run ends (nothing reads it
    // in between).
    uint64_t counted = 0;
    do {
        --left;
        if (M68K.stopState != 0) {
            remainingCycles = 0;
            M68K.intCycles = 0;
            budget -= 30;
            continue;
        }
        M68KRunCore c;
        c.cycles = 30 - static_cast<int32_t>(M68K.intCycles);
        M68K.intCycles = 0;
        const uint32_t pc = M68K.pc;
        if (M68K.cycleTable != gRunKindCyclesOf) RunFillKindCycles(M68K.cycleTable);
        if (M68K.addressMask != kRunMask24 || !gRunKindCyclesAlike) {
            budget -= RunGeneral(c.cycles, pc);
            continue;
        }
        c.mask = kRunMask24;
        // The page of the last slice, while its entry still gives it.
        const uint32_t inPage = pc - gRunPagePc;
        const uint8_t* const page = gRunPage;
        if (inPage <= kWindowEnd && *gRunPageEntry == page) {
            c.window = page;
            c.windowPc = pc - inPage;
            c.offset = inPage;
        } else {
            c.window = nullptr;
            c.windowPc = pc - kRunElsewhere;
            c.offset = kRunElsewhere;
        }
        for (;;) {
            if (c.offset > kWindowEnd) {
                const uint32_t pc = c.Pc();
                const uint32_t at = pc & kRunMask24;
                const uint32_t offset = at & M68KPageTable::kPageMask;
                const uint8_t* const* entry = &M68KFetchPages.Read[at >> M68KPageTable::kPageBits];
                if (offset > kWindowEnd || *entry == nullptr) {
                    budget -= RunGeneral(c.cycles, pc);
                    break;
                }
                c.window = *entry;
                c.windowPc = pc - offset;
                c.offset = offset;
                gRunPage = c.window;
                gRunPagePc = c.windowPc;
                gRunPageEntry = entry;
            }
            c.instrOffset = c.offset;
            c.ir = c.Word();
            if (!RunInline<true>(c)) {
                budget -= RunGeneral(c.cycles, c.windowPc + c.instrOffset);
                break;
            }
            ++counted;
            c.cycles -= gRunKindCycles[gRunKind[c.ir]];
            if (c.cycles > 0) continue;
            // Nothing in the fast loop adds interrupt cycles: the slice used its 30 cycles and
            // its overrun.
            budget -= 30 - c.cycles;
            if (left <= 0 || budget < 0) {
                M68K.pc = c.Pc();
                M68K.prevPc = M68K.pc;
                M68K.ir = c.ir;
                remainingCycles = c.cycles;
                break;
            }
            --left;
            c.cycles = 30;
        }
    } while (left > 0 && budget >= 0);
    EmuCpu_Instructions += counted;
    *used = static_cast<int32_t>(int64_t{limit} - budget);
    return slices - left;
}

int32_t M68K_Execute() {
    int32_t used = 0;
    M68K_ExecuteSlices(1, INT32_MAX, &used);
    return used;
}

#undef RUN_CC
#undef RUN_QUICK
#undef RUN_QUICK_VALUES
#undef RUN_CONDITIONS
#undef RUN_SRC
#undef RUN_FAMILY
#undef RUN_MOVE
#undef RUN_MOVE_FORMS
#undef RUN_MOVE_SIZE
