// The 6502 and 65C02 instruction sets. One loop runs the steps (M6502_RunUntil; M6502_Execute is a
// run of one): PC, A, X, Y, S, P and the cycle count in host registers, memory through the page
// table, and the bytes of an instruction that lies in one mapped page read straight from it. Each
// case of the dispatch charges its opcode's count as a constant.
#include "emu/cpu/M6502.h"

#include "emu/cpu/CpuInline.h"
#include "emu/cpu/CpuInstructions.h"

#include "engine/Log.h"

// clang-format off
// The documented instructions' counts, and for the 105 opcodes the NMOS chip leaves undefined
// what an instruction of their place on the opcode map takes, so that a program of them runs at
// the machine's clock: in the 0xX3, 0xX7, 0xXB and 0xXF columns, which combine a read-modify-write
// with an operation of the accumulator, the read-modify-write counts of their mode ((zp,X) and
// (zp),Y 8, zp 5, zp,X 6, abs 6, abs,X and abs,Y 7, immediate 2), and in the store and load rows
// (0x8_ to 0xB_) the counts of a store or load of that mode; elsewhere the counts of a NOP of
// their mode (implied and immediate 2, zp 3, zp,X 4, abs and abs,X 4), 5 for the stores 0x9C
// (abs,X) and 0x9E (abs,Y), and 2 for the twelve that stop the chip (0x02 to 0xF2 in steps of 0x10
// but 0x82, 0xA2, 0xC2 and 0xE2).
constexpr uint8_t M6502CycleTable[256] = {
    7, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,  // 0x00
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 5, 7, 7,  // 0x10
    6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,  // 0x20
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 5, 7, 7,  // 0x30
    6, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,  // 0x40
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 5, 7, 7,  // 0x50
    6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,  // 0x60
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 5, 7, 7,  // 0x70
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // 0x80
    2, 6, 2, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,  // 0x90
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // 0xA0
    2, 5, 2, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,  // 0xB0
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // 0xC0
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 5, 7, 7,  // 0xD0
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // 0xE0
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 5, 7, 7,  // 0xF0
};

// The 65C02's own table: the NMOS counts of the documented instructions, and those of the
// 65C02's further instructions (the R65C02 data sheet's). The opcodes that the chip leaves
// undefined run as no-operations with the chip's own counts: 2 for the immediate-length ones, 3 for
// 0x44, 4 for 0x54, 0xD4, 0xF4, 0xDC and 0xFC, 8 for 0x5C and 1 for the 0xX3 and 0xXB columns.
constexpr uint8_t M65C02CycleTable[256] = {
    7, 6, 2, 1, 5, 3, 5, 5, 3, 2, 2, 1, 6, 4, 6, 6,  // 0x00
    2, 5, 5, 1, 5, 4, 6, 6, 2, 4, 2, 1, 6, 5, 7, 7,  // 0x10
    6, 6, 2, 1, 3, 3, 5, 5, 4, 2, 2, 1, 4, 4, 6, 5,  // 0x20
    2, 5, 5, 1, 4, 4, 6, 6, 2, 4, 2, 1, 4, 5, 7, 5,  // 0x30
    6, 6, 2, 1, 3, 3, 5, 5, 3, 2, 2, 1, 3, 4, 6, 5,  // 0x40
    2, 5, 5, 1, 4, 4, 6, 6, 2, 4, 3, 1, 8, 5, 7, 7,  // 0x50
    6, 6, 2, 1, 3, 3, 5, 5, 4, 2, 2, 1, 5, 4, 6, 5,  // 0x60
    2, 5, 5, 1, 4, 4, 6, 5, 2, 4, 4, 1, 6, 5, 7, 5,  // 0x70
    3, 6, 2, 1, 3, 3, 3, 5, 2, 2, 2, 1, 4, 4, 4, 5,  // 0x80
    2, 6, 5, 1, 4, 4, 4, 5, 2, 5, 2, 1, 4, 5, 5, 5,  // 0x90
    2, 6, 2, 1, 3, 3, 3, 5, 2, 2, 2, 1, 4, 4, 4, 5,  // 0xA0
    2, 5, 5, 1, 4, 4, 4, 5, 2, 4, 2, 1, 4, 4, 4, 5,  // 0xB0
    2, 6, 2, 1, 3, 3, 5, 5, 2, 2, 2, 1, 4, 4, 6, 5,  // 0xC0
    2, 5, 5, 1, 4, 4, 6, 5, 2, 4, 3, 1, 4, 5, 7, 5,  // 0xD0
    2, 6, 2, 1, 3, 3, 5, 5, 2, 2, 2, 1, 4, 4, 6, 5,  // 0xE0
    2, 5, 5, 1, 4, 4, 6, 5, 2, 4, 4, 1, 4, 5, 7, 5,  // 0xF0
};
// clang-format on

namespace m6502_core {

// The helpers of the instruction loop are inlined into it (in optimised builds without
// sanitizers, see CpuInline.h), so that the registers stay in host registers.
#define M6502_HOT PB_CPU_HOT inline
#define M6502_HOT_MEMBER PB_CPU_HOT

constexpr uint8_t F_C = M6502_FLAG_C;
constexpr uint8_t F_Z = M6502_FLAG_Z;
constexpr uint8_t F_I = M6502_FLAG_I;
constexpr uint8_t F_D = M6502_FLAG_D;
constexpr uint8_t F_B = M6502_FLAG_B;
constexpr uint8_t F_5 = M6502_FLAG_5;
constexpr uint8_t F_V = M6502_FLAG_V;
constexpr uint8_t F_N = M6502_FLAG_N;

// The running core: the context with its registers and cycle count held in host registers while
// steps run. They go back to the context (Spill) before anything outside the core can look at
// it, a board callback or an out-of-line part of the core; a callback may have moved the cycle
// count, which is taken again after it (Fill). pc stays at the instruction while it runs, as the
// context shows it to the callbacks, and moves past it when it ends; the count grows by the
// instruction's cycles after its last access, so that the callbacks see it as it was before the
// step.
//
// N and Z are kept apart from the other status bits, as the value they were last set from: Z is
// set when the low byte of nz is 0, N when bit 7 or bit 9 of nz is (bit 9 stands for N with a
// zero byte, as BIT and PLP can leave them; bit 8 may hold anything, a carry out of the value).
// p holds the other bits, N and Z clear.
struct Core {
    M6502Context* ctx;
    uint32_t pc;
    uint32_t a, x, y, s, p; // each kept within 0..255
    uint32_t nz;
    uint64_t count; // CycleTotal
    // The run goes on while count is at most limit; a callback sets it to 0, ending the run
    // after the step.
    uint64_t limit;
    // The instruction's bytes from pc on, where they lie in one mapped page.
    const uint8_t* ip;
    // The other CPU of a pair that runs side by side (RunPair): it goes to its context around
    // every callback too, which may look at it or change it.
    Core* partner;

    // nz standing for the N and Z bits of a status byte.
    M6502_HOT_MEMBER static uint32_t NzOf(bool n, bool z) { return (n ? 0x200u : 0u) | (z ? 0u : 1u); }

    M6502_HOT_MEMBER void SetP(uint32_t v) {
        p = v & ~(F_N | F_Z);
        nz = NzOf(v & F_N, v & F_Z);
    }
    M6502_HOT_MEMBER uint32_t P() const {
        return p | ((nz | (nz >> 2)) & F_N) | ((nz & 0xFF) == 0 ? F_Z : 0);
    }
    M6502_HOT_MEMBER bool N() const { return (nz & 0x280) != 0; }
    M6502_HOT_MEMBER bool Z() const { return (nz & 0xFF) == 0; }
    M6502_HOT_MEMBER void SetNz(uint8_t v) { nz = v; }

    M6502_HOT_MEMBER static Core Of(M6502Context* c, uint64_t limit) {
        Core k{c, c->PC, c->A, c->X, c->Y, c->S, 0, 0, c->CycleTotal, limit, nullptr, nullptr};
        k.SetP(c->P);
        return k;
    }
    M6502_HOT_MEMBER void Spill() const {
        ctx->PC = static_cast<uint16_t>(pc);
        ctx->A = static_cast<uint8_t>(a);
        ctx->X = static_cast<uint8_t>(x);
        ctx->Y = static_cast<uint8_t>(y);
        ctx->S = static_cast<uint8_t>(s);
        ctx->P = static_cast<uint8_t>(P());
        ctx->CycleTotal = static_cast<uint32_t>(count);
    }
    M6502_HOT_MEMBER void FillAll() {
        pc = ctx->PC;
        a = ctx->A;
        x = ctx->X;
        y = ctx->Y;
        s = ctx->S;
        SetP(ctx->P);
        count = ctx->CycleTotal;
    }
    M6502_HOT_MEMBER void Fill() { count = ctx->CycleTotal; }

    // Around a callback: everything to the contexts, and back; the run ends after the step.
    M6502_HOT_MEMBER void BeforeCallback() {
        Spill();
        limit = 0;
        if (partner != nullptr) partner->Spill();
    }
    M6502_HOT_MEMBER void AfterCallback() {
        Fill();
        if (partner != nullptr) partner->FillAll();
    }

    // Memory through the page table; the callbacks see the context as it stands.
    M6502_HOT_MEMBER uint8_t Read8(uint32_t address) {
        const uint8_t* page = ctx->Pages.Read[address >> 8];
        if (page != nullptr) [[likely]]
            return page[address & 0xFF];
        BeforeCallback();
        const uint8_t v = ctx->Read8(static_cast<uint16_t>(address));
        AfterCallback();
        return v;
    }
    // Low byte first; one Read16 callback unless both bytes lie in one mapped page.
    M6502_HOT_MEMBER uint16_t Read16(uint32_t address) {
        const uint8_t* page = ctx->Pages.Read[address >> 8];
        const uint32_t i = address & 0xFF;
        if (page != nullptr && i != 0xFF) [[likely]]
            return static_cast<uint16_t>(page[i] | (page[i + 1] << 8));
        BeforeCallback();
        const uint16_t v = ctx->Read16(static_cast<uint16_t>(address));
        AfterCallback();
        return v;
    }
    M6502_HOT_MEMBER void Write8(uint32_t address, uint8_t v) {
        uint8_t* page = ctx->Pages.Write[address >> 8];
        if (page != nullptr) [[likely]] {
            page[address & 0xFF] = v;
            return;
        }
        BeforeCallback();
        ctx->Write8(static_cast<uint16_t>(address), v);
        AfterCallback();
    }

    // The pointer at z in page zero, its high byte at z + 1 within the page.
    M6502_HOT_MEMBER uint16_t ZeroPageWord(uint8_t z) {
        const uint8_t* page = ctx->Pages.Read[0];
        if (page != nullptr) [[likely]]
            return static_cast<uint16_t>(page[z] | (page[static_cast<uint8_t>(z + 1)] << 8));
        const uint8_t lo = Read8(z);
        return static_cast<uint16_t>(lo | (Read8(static_cast<uint8_t>(z + 1)) << 8));
    }

    M6502_HOT_MEMBER void Push(uint8_t v) {
        Write8(0x0100u | s, v);
        s = (s - 1) & 0xFF;
    }
    M6502_HOT_MEMBER uint8_t Pull() {
        s = (s + 1) & 0xFF;
        return Read8(0x0100u | s);
    }

    // The three pushes and the vector of an interrupt entry. The pushed status has bit 5 set, as
    // the chip pushes it, and B as given; the 65C02 leaves decimal mode.
    template <bool CMOS> M6502_HOT_MEMBER void Enter(uint32_t ret, uint16_t vector, bool brk) {
        Push(static_cast<uint8_t>(ret >> 8));
        Push(static_cast<uint8_t>(ret));
        Push(static_cast<uint8_t>(brk ? (P() | F_5 | F_B) : ((P() | F_5) & ~F_B)));
        p |= F_I;
        if (CMOS) p &= ~F_D;
        pc = Read16(vector);
    }

    // ---- Arithmetic and logic; each sets the flags of its operation ----

    // C from bit 8 of reg + 0x100 - m: set when nothing was borrowed.
    M6502_HOT_MEMBER void Compare(uint32_t reg, uint8_t m) {
        nz = reg + 0x100 - m;
        p = (p & ~F_C) | (nz >> 8);
    }
    // N and V from the operand, Z from A AND it.
    M6502_HOT_MEMBER void Bit(uint8_t m) {
        nz = ((m & 0x80u) << 2) | (a & m);
        p = (p & ~F_V) | (m & F_V);
    }
    // Z from whether v is 0, N left as it is.
    M6502_HOT_MEMBER void SetZOnly(uint32_t v) { nz = NzOf(N(), v == 0); }
    // Decimal mode on the 65C02 costs a cycle more (called after the operand's read).
    template <bool CMOS> M6502_HOT_MEMBER void Adc(uint8_t m) {
        const unsigned av = a;
        const unsigned carry = p & F_C;
        if (!(p & F_D)) [[likely]] {
            const unsigned sum = av + m + carry;
            const unsigned v = ((~(av ^ m) & (av ^ sum)) >> 1) & F_V;
            a = sum & 0xFF;
            nz = sum;
            p = (p & ~(F_V | F_C)) | v | (sum >> 8);
        } else if (!CMOS) {
            p &= ~F_V;
            const bool z = ((av + m + carry) & 0xFF) == 0;
            unsigned lo = (av & 0x0F) + (m & 0x0F) + carry;
            if (lo > 9) lo += 6;
            unsigned hi = ((lo >> 4) & 1) + (av >> 4) + (m >> 4);
            const bool n = (hi & 0x08) != 0;
            if ((((hi << 4) ^ av) & ~(av ^ m)) & 0x80) p |= F_V;
            if (hi > 9) hi += 6;
            a = ((hi << 4) | (lo & 0x0F)) & 0xFF;
            p = (p & ~F_C) | ((hi & 0x10) ? F_C : 0);
            nz = NzOf(n, z);
        } else {
            unsigned hs = (av & 0xF0) + (m & 0xF0);
            unsigned lo = (av & 0x0F) + (m & 0x0F) + carry;
            p &= ~(F_V | F_C);
            if (lo > 9) {
                hs += 0x10;
                lo += 6;
            }
            if ((~(av ^ m) & (hs ^ av)) & 0x80) p |= F_V;
            if (hs > 0x90) hs += 0x60;
            if (hs >= 0x100) p |= F_C;
            a = (hs & 0xF0) | (lo & 0x0F);
            nz = a;
            count += 1;
        }
    }
    template <bool CMOS> M6502_HOT_MEMBER void Sbc(uint8_t m) {
        const unsigned av = a;
        const unsigned borrow = (p & F_C) ? 0 : 1;
        const unsigned d = (av - borrow - m) & 0xFFFF;
        if (!(p & F_D)) [[likely]] {
            const unsigned v = (((av ^ d) & (av ^ m)) >> 1) & F_V;
            a = d & 0xFF;
            nz = a;
            p = (p & ~(F_V | F_C)) | v | ((d & 0x100) ? 0 : F_C);
        } else if (!CMOS) {
            p &= ~(F_V | F_C);
            if ((av ^ d) & (av ^ m) & 0x80) p |= F_V;
            uint8_t lo = static_cast<uint8_t>((av & 0x0F) - (m & 0x0F) - borrow);
            if (lo & 0x10) lo = static_cast<uint8_t>(lo - 6);
            uint8_t hi = static_cast<uint8_t>((av >> 4) - ((lo >> 4) & 1) - (m >> 4));
            if (hi & 0x10) hi = static_cast<uint8_t>(hi - 6);
            if (!(d & 0x100)) p |= F_C;
            a = ((hi << 4) | (lo & 0x0F)) & 0xFF;
            nz = NzOf((d & 0x80) != 0, a == 0);
        } else {
            unsigned hd = ((av & 0xF0) - (m & 0xF0)) & 0xFFFF;
            uint8_t lo = static_cast<uint8_t>((av & 0x0F) - (m & 0x0F) - borrow);
            p &= ~(F_V | F_C);
            if ((av ^ d) & (av ^ m) & 0x80) p |= F_V;
            if (lo & 0xF0) lo = static_cast<uint8_t>(lo - 6);
            if (lo & 0x80) hd = (hd - 0x10) & 0xFFFF;
            if (hd & 0x0F00) hd = (hd - 0x60) & 0xFFFF;
            if ((d & 0xFF00) == 0) p |= F_C;
            a = (hd & 0xF0) | (lo & 0x0F);
            nz = a;
            count += 1;
        }
    }

    // The shifts and rotates, with C from the bit shifted out.
    M6502_HOT_MEMBER uint8_t Shifted(uint32_t r, unsigned carry) {
        nz = r;
        p = (p & ~F_C) | carry;
        return static_cast<uint8_t>(r);
    }
    M6502_HOT_MEMBER uint8_t Asl(uint32_t v) { return Shifted(v << 1, v >> 7); }
    M6502_HOT_MEMBER uint8_t Lsr(uint32_t v) { return Shifted(v >> 1, v & 1); }
    M6502_HOT_MEMBER uint8_t Rol(uint32_t v) { return Shifted((v << 1) | (p & F_C), v >> 7); }
    M6502_HOT_MEMBER uint8_t Ror(uint32_t v) { return Shifted((v >> 1) | ((p & F_C) << 7), v & 1); }
    M6502_HOT_MEMBER uint8_t Inc(uint32_t v) {
        nz = v + 1;
        return static_cast<uint8_t>(nz);
    }
    M6502_HOT_MEMBER uint8_t Dec(uint32_t v) {
        nz = v + 0xFF;
        return static_cast<uint8_t>(nz);
    }
};

// ---- Operands: the bytes after the opcode, from the instruction's window (W) or through Read8 ----

template <bool W> M6502_HOT uint8_t Byte1(Core& c) {
    if constexpr (W) return c.ip[1];
    return c.Read8((c.pc + 1) & 0xFFFF);
}
// The two bytes after the opcode: one Read16 without the window.
template <bool W> M6502_HOT uint16_t Word1(Core& c) {
    if constexpr (W) return static_cast<uint16_t>(c.ip[1] | (c.ip[2] << 8));
    return c.Read16((c.pc + 1) & 0xFFFF);
}

// Effective addresses of the addressing modes.
template <bool W> M6502_HOT uint32_t Zp(Core& c) {
    return Byte1<W>(c);
}
template <bool W> M6502_HOT uint32_t ZpX(Core& c) {
    return static_cast<uint8_t>(Byte1<W>(c) + c.x);
}
template <bool W> M6502_HOT uint32_t ZpY(Core& c) {
    return static_cast<uint8_t>(Byte1<W>(c) + c.y);
}
template <bool W> M6502_HOT uint32_t Abs(Core& c) {
    return Word1<W>(c);
}
template <bool W> M6502_HOT uint32_t AbsX(Core& c) {
    return (Word1<W>(c) + c.x) & 0xFFFF;
}
template <bool W> M6502_HOT uint32_t AbsY(Core& c) {
    return (Word1<W>(c) + c.y) & 0xFFFF;
}
template <bool W> M6502_HOT uint32_t IndX(Core& c) {
    return c.ZeroPageWord(static_cast<uint8_t>(Byte1<W>(c) + c.x));
}
template <bool W> M6502_HOT uint32_t IndY(Core& c) {
    return (c.ZeroPageWord(Byte1<W>(c)) + c.y) & 0xFFFF;
}
template <bool W> M6502_HOT uint32_t ZpInd(Core& c) {
    return c.ZeroPageWord(Byte1<W>(c));
}

// Operand bytes that the 65C02 skips over for an opcode it leaves undefined.
constexpr uint32_t M65C02UndefinedLength(unsigned op) {
    if (op == 0x5C || op == 0xDC || op == 0xFC) return 3;
    // 0x02, 0x22 ... 0xE2 (0xA2 is LDX #) and four of the 0xX4 column.
    if ((op & 0x1F) == 0x02 || op == 0x44 || op == 0x54 || op == 0xD4 || op == 0xF4) return 2;
    return 1; // the 0xX3 and 0xXB columns
}

// clang-format off
// A case of the dispatch: its cycles from the table T (a constant in each case), its body, then PC
// past its len bytes. CMOS_ONLY makes a case that the NMOS dispatch never reaches.
#define M6502_CASE(op_, len_, body) \
    case op_: { body; c.count += T[(op_) & 0xFF]; c.pc = (c.pc + (len_)) & 0xFFFF; } break;
#define M6502_CMOS_ONLY(op_) (CMOS ? (op_) : 0x100 + (op_))
#define M6502_NMOS_ONLY(op_) (CMOS ? 0x100 + (op_) : (op_))

// The eight operand forms of a group-one instruction (ORA AND EOR ADC LDA CMP SBC): (zp,X), zp, #,
// abs, (zp),Y, zp,X, abs,Y, abs,X, and the 65C02's (zp); body uses the operand m.
#define M6502_GROUP1(base, body) \
    M6502_CASE(base + 0x01, 2, const uint8_t m = c.Read8(IndX<W>(c)); body) \
    M6502_CASE(base + 0x05, 2, const uint8_t m = c.Read8(Zp<W>(c)); body) \
    M6502_CASE(base + 0x09, 2, const uint8_t m = Byte1<W>(c); body) \
    M6502_CASE(base + 0x0D, 3, const uint8_t m = c.Read8(Abs<W>(c)); body) \
    M6502_CASE(base + 0x11, 2, const uint8_t m = c.Read8(IndY<W>(c)); body) \
    M6502_CASE(base + 0x15, 2, const uint8_t m = c.Read8(ZpX<W>(c)); body) \
    M6502_CASE(base + 0x19, 3, const uint8_t m = c.Read8(AbsY<W>(c)); body) \
    M6502_CASE(base + 0x1D, 3, const uint8_t m = c.Read8(AbsX<W>(c)); body) \
    M6502_CASE(M6502_CMOS_ONLY(base + 0x12), 2, const uint8_t m = c.Read8(ZpInd<W>(c)); body)

// The read-modify-write forms zp, zp,X, abs, abs,X of a shift, rotate, increment or decrement.
#define M6502_RMW(base, fn) \
    M6502_CASE(base + 0x06, 2, const uint32_t ea = Zp<W>(c); c.Write8(ea, c.fn(c.Read8(ea)))) \
    M6502_CASE(base + 0x16, 2, const uint32_t ea = ZpX<W>(c); c.Write8(ea, c.fn(c.Read8(ea)))) \
    M6502_CASE(base + 0x0E, 3, const uint32_t ea = Abs<W>(c); c.Write8(ea, c.fn(c.Read8(ea)))) \
    M6502_CASE(base + 0x1E, 3, const uint32_t ea = AbsX<W>(c); c.Write8(ea, c.fn(c.Read8(ea))))

// A branch reads its offset whether it is taken or not; taken, it costs a cycle more.
#define M6502_BRANCH(op_, taken) \
    case op_: { \
        const int8_t offset = static_cast<int8_t>(Byte1<W>(c)); \
        if (taken) { c.count += T[op_] + 1; c.pc = (c.pc + 2 + offset) & 0xFFFF; } \
        else { c.count += T[op_]; c.pc = (c.pc + 2) & 0xFFFF; } \
    } break;

// RMB and SMB: clear or set a bit of a zero-page byte.
#define M6502_BIT_WRITE(op_) \
    M6502_CASE(M6502_CMOS_ONLY(op_), 2, \
        const uint32_t z = Zp<W>(c); const uint8_t mask = 1u << (((op_) >> 4) & 7); const uint8_t m = c.Read8(z); \
        c.Write8(z, ((op_) & 0x80) ? static_cast<uint8_t>(m | mask) : static_cast<uint8_t>(m & ~mask)))

// BBR and BBS: branch on a bit of a zero-page byte. Not taken, two cycles more; taken, what BRA
// costs more, with its page-crossing cycle. The offset byte is read after the zero-page byte, so
// through Read8: that read may have switched a page.
#define M6502_BIT_BRANCH(op_) \
    case M6502_CMOS_ONLY(op_): { \
        const uint8_t mask = 1u << (((op_) >> 4) & 7); \
        const bool set = (c.Read8(Zp<W>(c)) & mask) != 0; \
        if (((op_) & 0x80) ? set : !set) { \
            const uint32_t at = (c.pc + 2) & 0xFFFF; \
            const int8_t offset = static_cast<int8_t>(c.Read8(at)); \
            const uint32_t target = (at + 1 + offset) & 0xFFFF; \
            c.count += T[(op_) & 0xFF] + T[0x80] + (((at ^ target) & 0xFF00) ? 1 : 0); \
            c.pc = target; \
        } else { \
            c.count += T[(op_) & 0xFF] + 2; \
            c.pc = (c.pc + 3) & 0xFFFF; \
        } \
    } break;

#define M6502_FOUR(m, x) m(x) m(x + 0x10) m(x + 0x20) m(x + 0x30)
#define M6502_SIXTEEN(m, x) M6502_FOUR(m, x) M6502_FOUR(m, x + 0x40) M6502_FOUR(m, x + 0x80) M6502_FOUR(m, x + 0xC0)
// clang-format on

// One instruction at c.pc (the opcode op already read), its cycles added to the count. Interrupts
// are taken before it.
template <bool CMOS, bool W> M6502_HOT void Instruction(Core& c, unsigned op) {
    constexpr const uint8_t* T = CMOS ? M65C02CycleTable : M6502CycleTable;
    switch (op) {
        // Loads and stores
        M6502_GROUP1(0xA0, c.a = m; c.SetNz(m))
        M6502_CASE(0xA2, 2, c.x = Byte1<W>(c); c.SetNz(c.x))
        M6502_CASE(0xA6, 2, c.x = c.Read8(Zp<W>(c)); c.SetNz(c.x))
        M6502_CASE(0xB6, 2, c.x = c.Read8(ZpY<W>(c)); c.SetNz(c.x))
        M6502_CASE(0xAE, 3, c.x = c.Read8(Abs<W>(c)); c.SetNz(c.x))
        M6502_CASE(0xBE, 3, c.x = c.Read8(AbsY<W>(c)); c.SetNz(c.x))
        M6502_CASE(0xA0, 2, c.y = Byte1<W>(c); c.SetNz(c.y))
        M6502_CASE(0xA4, 2, c.y = c.Read8(Zp<W>(c)); c.SetNz(c.y))
        M6502_CASE(0xB4, 2, c.y = c.Read8(ZpX<W>(c)); c.SetNz(c.y))
        M6502_CASE(0xAC, 3, c.y = c.Read8(Abs<W>(c)); c.SetNz(c.y))
        M6502_CASE(0xBC, 3, c.y = c.Read8(AbsX<W>(c)); c.SetNz(c.y))
        M6502_CASE(0x81, 2, c.Write8(IndX<W>(c), c.a))
        M6502_CASE(0x85, 2, c.Write8(Zp<W>(c), c.a))
        M6502_CASE(0x8D, 3, c.Write8(Abs<W>(c), c.a))
        M6502_CASE(0x91, 2, c.Write8(IndY<W>(c), c.a))
        M6502_CASE(0x95, 2, c.Write8(ZpX<W>(c), c.a))
        M6502_CASE(0x99, 3, c.Write8(AbsY<W>(c), c.a))
        M6502_CASE(0x9D, 3, c.Write8(AbsX<W>(c), c.a))
        M6502_CASE(M6502_CMOS_ONLY(0x92), 2, c.Write8(ZpInd<W>(c), c.a))
        M6502_CASE(0x86, 2, c.Write8(Zp<W>(c), c.x))
        M6502_CASE(0x96, 2, c.Write8(ZpY<W>(c), c.x))
        M6502_CASE(0x8E, 3, c.Write8(Abs<W>(c), c.x))
        M6502_CASE(0x84, 2, c.Write8(Zp<W>(c), c.y))
        M6502_CASE(0x94, 2, c.Write8(ZpX<W>(c), c.y))
        M6502_CASE(0x8C, 3, c.Write8(Abs<W>(c), c.y))
        M6502_CASE(M6502_CMOS_ONLY(0x64), 2, c.Write8(Zp<W>(c), 0))
        M6502_CASE(M6502_CMOS_ONLY(0x74), 2, c.Write8(ZpX<W>(c), 0))
        M6502_CASE(M6502_CMOS_ONLY(0x9C), 3, c.Write8(Abs<W>(c), 0))
        M6502_CASE(M6502_CMOS_ONLY(0x9E), 3, c.Write8(AbsX<W>(c), 0))

        // Transfers and stack
        M6502_CASE(0xAA, 1, c.x = c.a; c.SetNz(c.x))
        M6502_CASE(0xA8, 1, c.y = c.a; c.SetNz(c.y))
        M6502_CASE(0x8A, 1, c.a = c.x; c.SetNz(c.a))
        M6502_CASE(0x98, 1, c.a = c.y; c.SetNz(c.a))
        M6502_CASE(0xBA, 1, c.x = c.s; c.SetNz(c.x))
        M6502_CASE(0x9A, 1, c.s = c.x)
        M6502_CASE(0x48, 1, c.Push(c.a))
        M6502_CASE(0x68, 1, c.a = c.Pull(); c.SetNz(c.a))
        M6502_CASE(0x08, 1, c.Push(static_cast<uint8_t>(c.P() | F_B | F_5)))
        M6502_CASE(0x28, 1, c.SetP(c.Pull()); c.limit = 0)
        M6502_CASE(M6502_CMOS_ONLY(0x5A), 1, c.Push(c.y))
        M6502_CASE(M6502_CMOS_ONLY(0x7A), 1, c.y = c.Pull(); c.SetNz(c.y))
        M6502_CASE(M6502_CMOS_ONLY(0xDA), 1, c.Push(c.x))
        M6502_CASE(M6502_CMOS_ONLY(0xFA), 1, c.x = c.Pull(); c.SetNz(c.x))

        // Logic and arithmetic
        M6502_GROUP1(0x00, c.a |= m; c.SetNz(c.a))
        M6502_GROUP1(0x20, c.a &= m; c.SetNz(c.a))
        M6502_GROUP1(0x40, c.a ^= m; c.SetNz(c.a))
        M6502_GROUP1(0x60, c.Adc<CMOS>(m))
        M6502_GROUP1(0xC0, c.Compare(c.a, m))
        M6502_GROUP1(0xE0, c.Sbc<CMOS>(m))
        M6502_CASE(0xE0, 2, c.Compare(c.x, Byte1<W>(c)))
        M6502_CASE(0xE4, 2, c.Compare(c.x, c.Read8(Zp<W>(c))))
        M6502_CASE(0xEC, 3, c.Compare(c.x, c.Read8(Abs<W>(c))))
        M6502_CASE(0xC0, 2, c.Compare(c.y, Byte1<W>(c)))
        M6502_CASE(0xC4, 2, c.Compare(c.y, c.Read8(Zp<W>(c))))
        M6502_CASE(0xCC, 3, c.Compare(c.y, c.Read8(Abs<W>(c))))
        M6502_CASE(0x24, 2, c.Bit(c.Read8(Zp<W>(c))))
        M6502_CASE(0x2C, 3, c.Bit(c.Read8(Abs<W>(c))))
        M6502_CASE(M6502_CMOS_ONLY(0x34), 2, c.Bit(c.Read8(ZpX<W>(c))))
        M6502_CASE(M6502_CMOS_ONLY(0x3C), 3, c.Bit(c.Read8(AbsX<W>(c))))
        M6502_CASE(M6502_CMOS_ONLY(0x89), 2, c.SetZOnly(c.a & Byte1<W>(c)))

        // Increments, decrements, shifts and rotates
        M6502_RMW(0xE0, Inc)
        M6502_RMW(0xC0, Dec)
        M6502_RMW(0x00, Asl)
        M6502_RMW(0x40, Lsr)
        M6502_RMW(0x20, Rol)
        M6502_RMW(0x60, Ror)
        M6502_CASE(0xE8, 1, c.x = c.Inc(c.x))
        M6502_CASE(0xC8, 1, c.y = c.Inc(c.y))
        M6502_CASE(0xCA, 1, c.x = c.Dec(c.x))
        M6502_CASE(0x88, 1, c.y = c.Dec(c.y))
        M6502_CASE(0x0A, 1, c.a = c.Asl(c.a))
        M6502_CASE(0x4A, 1, c.a = c.Lsr(c.a))
        M6502_CASE(0x2A, 1, c.a = c.Rol(c.a))
        M6502_CASE(0x6A, 1, c.a = c.Ror(c.a))
        M6502_CASE(M6502_CMOS_ONLY(0x1A), 1, c.a = c.Inc(c.a))
        M6502_CASE(M6502_CMOS_ONLY(0x3A), 1, c.a = c.Dec(c.a))
        // TSB and TRB: Z from A AND the byte, then the byte with A's bits set or cleared.
        M6502_CASE(M6502_CMOS_ONLY(0x04), 2, const uint32_t ea = Zp<W>(c); const uint8_t m = c.Read8(ea);
                   c.SetZOnly(m & c.a); c.Write8(ea, m | c.a))
        M6502_CASE(M6502_CMOS_ONLY(0x0C), 3, const uint32_t ea = Abs<W>(c); const uint8_t m = c.Read8(ea);
                   c.SetZOnly(m & c.a); c.Write8(ea, m | c.a))
        M6502_CASE(M6502_CMOS_ONLY(0x14), 2, const uint32_t ea = Zp<W>(c); const uint8_t m = c.Read8(ea);
                   c.SetZOnly(m & c.a); c.Write8(ea, static_cast<uint8_t>(m & ~c.a)))
        M6502_CASE(M6502_CMOS_ONLY(0x1C), 3, const uint32_t ea = Abs<W>(c); const uint8_t m = c.Read8(ea);
                   c.SetZOnly(m & c.a); c.Write8(ea, static_cast<uint8_t>(m & ~c.a)))

        // Flags
        M6502_CASE(0x18, 1, c.p &= ~F_C)
        M6502_CASE(0x38, 1, c.p |= F_C)
        M6502_CASE(0x58, 1, c.p &= ~F_I; c.limit = 0)
        M6502_CASE(0x78, 1, c.p |= F_I)
        M6502_CASE(0xB8, 1, c.p &= ~F_V)
        M6502_CASE(0xD8, 1, c.p &= ~F_D)
        M6502_CASE(0xF8, 1, c.p |= F_D)
        M6502_CASE(0xEA, 1, )

        // Branches
        M6502_BRANCH(0x10, !c.N())
        M6502_BRANCH(0x30, c.N())
        M6502_BRANCH(0x50, !(c.p & F_V))
        M6502_BRANCH(0x70, (c.p & F_V))
        M6502_BRANCH(0x90, !(c.p & F_C))
        M6502_BRANCH(0xB0, (c.p & F_C))
        M6502_BRANCH(0xD0, !c.Z())
        M6502_BRANCH(0xF0, c.Z())
    case M6502_CMOS_ONLY(0x80): {
        // BRA: a cycle more when the target lies in another page than the offset byte.
        const int8_t offset = static_cast<int8_t>(Byte1<W>(c));
        const uint32_t target = (c.pc + 2 + offset) & 0xFFFF;
        c.count += T[0x80] + ((((c.pc + 1) ^ target) & 0xFF00) ? 1 : 0);
        c.pc = target;
        break;
    }
        M6502_SIXTEEN(M6502_BIT_WRITE, 0x07)
        M6502_SIXTEEN(M6502_BIT_BRANCH, 0x0F)

    // Jumps, calls and returns
    case 0x4C:
        c.pc = Word1<W>(c);
        c.count += T[0x4C];
        break;
    case 0x6C: {
        const uint16_t ptr = Word1<W>(c);
        if (CMOS || (ptr & 0xFF) != 0xFF) {
            c.pc = c.Read16(ptr);
        } else {
            // The NMOS chip takes the high byte from the start of the pointer's page.
            const uint8_t lo = c.Read8(ptr);
            c.pc = static_cast<uint16_t>(lo | (c.Read8(ptr & 0xFF00u) << 8));
        }
        c.count += T[0x6C];
        break;
    }
    case M6502_CMOS_ONLY(0x7C):
        c.pc = c.Read16((Word1<W>(c) + c.x) & 0xFFFF);
        c.count += T[0x7C];
        break;
    case 0x20: {
        // JSR pushes the address of its last byte.
        const uint16_t target = Word1<W>(c);
        const uint32_t last = (c.pc + 2) & 0xFFFF;
        c.Push(static_cast<uint8_t>(last >> 8));
        c.Push(static_cast<uint8_t>(last));
        c.count += T[0x20];
        c.pc = target;
        break;
    }
    case 0x60: {
        const uint8_t lo = c.Pull();
        const uint8_t hi = c.Pull();
        c.count += T[0x60];
        c.pc = (((hi << 8) | lo) + 1) & 0xFFFF;
        break;
    }
    case 0x40: {
        c.SetP(c.Pull() | F_5 | F_B);
        const uint8_t lo = c.Pull();
        const uint8_t hi = c.Pull();
        c.count += T[0x40];
        c.limit = 0;
        c.pc = static_cast<uint32_t>((hi << 8) | lo);
        break;
    }
    case 0x00:
        // The return address skips the padding byte after the opcode, as on the chip.
        c.Enter<CMOS>((c.pc + 2) & 0xFFFF, M6502_VECTOR_IRQ, true);
        c.count += T[0x00];
        break;

    case M6502_NMOS_ONLY(0xFF):
    default:
        // An opcode the chip leaves undefined: a no-operation with its table count, of the 65C02's
        // own length, one byte on the NMOS chip.
        c.count += T[op & 0xFF];
        c.pc = (c.pc + (CMOS ? M65C02UndefinedLength(op) : 1)) & 0xFFFF;
        break;
    }
}

#undef M6502_CASE
#undef M6502_CMOS_ONLY
#undef M6502_NMOS_ONLY
#undef M6502_GROUP1
#undef M6502_RMW
#undef M6502_BRANCH
#undef M6502_BIT_WRITE
#undef M6502_BIT_BRANCH
#undef M6502_FOUR
#undef M6502_SIXTEEN

// An out-of-line step on the context as it stands: a pending interrupt that the lines and I let
// in (7 cycles), then the instruction at PC with every byte through Read8 (its bytes do not lie in
// one mapped page, or the interrupt moved PC). Answers whether a callback ran.
template <bool CMOS> [[gnu::noinline]] bool SlowStep(M6502Context* ctx, bool interrupt) {
    Core c = Core::Of(ctx, 1);
    uint32_t taken = 0;
    if (interrupt) {
        if (ctx->NmiLine) {
            c.Enter<CMOS>(c.pc, M6502_VECTOR_NMI, false);
            ctx->NmiLine = 0;
            ctx->Pending = static_cast<uint8_t>((ctx->Pending & ~M6502_PENDING_INT) |
                                                (ctx->IrqLine ? M6502_PENDING_INT : 0));
        } else {
            c.Enter<CMOS>(c.pc, M6502_VECTOR_IRQ, false);
            if (!(ctx->Pending & M6502_PENDING_HELD)) {
                ctx->IrqLine = 0;
                M6502_UpdatePending(*ctx);
            }
        }
        taken = 7;
    }
    const uint8_t op = c.Read8(c.pc);
    Instruction<CMOS, false>(c, op);
    c.count += taken;
    c.Spill();
    return c.limit == 0;
}

// True when an interrupt is to be taken before the next instruction.
M6502_HOT bool InterruptDue(const Core& c) {
    const M6502Context* ctx = c.ctx;
    return (ctx->Pending & M6502_PENDING_INT) && (ctx->NmiLine || (ctx->IrqLine && !(c.p & F_I)));
}

// One step: a pending interrupt when interrupt, then one instruction, its cycles added to the
// count.
template <bool CMOS> M6502_HOT void Step(Core& c, bool interrupt) {
    const uint8_t* page = c.ctx->Pages.Read[c.pc >> 8];
    if (!interrupt && page != nullptr && (c.pc & 0xFF) <= 0xFD) [[likely]] {
        c.ip = page + (c.pc & 0xFF);
        Instruction<CMOS, true>(c, c.ip[0]);
        return;
    }
    c.Spill();
    if (c.partner != nullptr) c.partner->Spill();
    const bool called = SlowStep<CMOS>(c.ctx, interrupt);
    c.FillAll();
    if (c.partner != nullptr) c.partner->FillAll();
    if (called) c.limit = 0;
}

// Steps until the count is above threshold or a step called back. Only a callback moves the
// interrupt lines, and only CLI, PLP and RTI clear I, and each of those ends the run: an
// interrupt can come due at its first step only, unless afterStep, called after every step with
// its cycles, moves them.
template <bool CMOS, bool Hooked>
uint32_t Run(M6502Context* ctx, uint32_t threshold, uint8_t* lastCycles,
             void (*afterStep)(uint8_t) = nullptr) {
    Core c = Core::Of(ctx, threshold);
    uint64_t before = c.count;
    Step<CMOS>(c, InterruptDue(c));
    if constexpr (Hooked) afterStep(static_cast<uint8_t>(c.count - before));
    uint32_t steps = 1;
    while (c.count <= c.limit) {
        before = c.count;
        Step<CMOS>(c, Hooked && InterruptDue(c));
        if constexpr (Hooked) afterStep(static_cast<uint8_t>(c.count - before));
        ++steps;
    }
    c.Spill();
    EmuCpu_Instructions += steps;
    if (lastCycles != nullptr) *lastCycles = static_cast<uint8_t>(c.count - before);
    return steps;
}

// Run<CMOS, false> logging each step's cycles at log[*logged], *logged counting them, and ending
// also when *logged reaches capacity. *logged is read again after each step: a callback may
// take up the log and set it back.
template <bool CMOS>
uint32_t RunLogged(M6502Context* ctx, uint32_t threshold, uint16_t* log, int* logged, int capacity,
                   uint8_t* lastCycles) {
    Core c = Core::Of(ctx, threshold);
    uint64_t before;
    uint32_t steps = 0;
    do {
        before = c.count;
        Step<CMOS>(c, steps == 0 && InterruptDue(c));
        log[(*logged)++] = static_cast<uint16_t>(c.count - before);
        ++steps;
    } while (c.count <= c.limit && *logged < capacity);
    c.Spill();
    EmuCpu_Instructions += steps;
    if (lastCycles != nullptr) *lastCycles = static_cast<uint8_t>(c.count - before);
    return steps;
}

// Two CPUs side by side: a step of first, then one of second unless it skips (ratio above 0: it
// runs once for every ratio + 1 steps of first, skip counting the steps it has skipped), until
// first's count is above threshold. Either may raise the other's lines in a callback, so each
// step looks for a due interrupt; the ends of the runs of one CPU do not matter here.
template <bool CMOS>
uint32_t RunPair(M6502Context* first, M6502Context* second, uint32_t threshold, int32_t ratio, uint32_t& skip,
                 uint8_t* lastCycles) {
    Core a = Core::Of(first, threshold);
    Core b = Core::Of(second, threshold);
    a.partner = &b;
    b.partner = &a;
    uint32_t skipped = skip;
    uint32_t steps = 0;
    uint64_t before;
    do {
        before = a.count;
        Step<CMOS>(a, InterruptDue(a));
        ++steps;
        if (ratio <= 0 || skipped >= static_cast<uint32_t>(ratio)) {
            skipped = 0;
            Step<CMOS>(b, InterruptDue(b));
            ++steps;
        } else {
            ++skipped;
        }
    } while (a.count <= threshold);
    a.Spill();
    b.Spill();
    skip = skipped;
    EmuCpu_Instructions += steps;
    if (lastCycles != nullptr) *lastCycles = static_cast<uint8_t>(a.count - before);
    return steps;
}

// One step; cycles holds the step's cycles on return.
template <bool CMOS> void Single(M6502Context* ctx, uint8_t& cycles) {
    Core c = Core::Of(ctx, 0);
    const uint64_t before = c.count;
    Step<CMOS>(c, InterruptDue(c));
    c.Spill();
    EmuCpu_Instructions += 1;
    cycles = static_cast<uint8_t>(c.count - before);
}

#undef M6502_HOT
#undef M6502_HOT_MEMBER

} // namespace m6502_core

int M6502_Execute(M6502Context& ctx, uint8_t& cycles) {
    m6502_core::Single<false>(&ctx, cycles);
    return 0;
}

int M65C02_Execute(M6502Context& ctx, uint8_t& cycles) {
    m6502_core::Single<true>(&ctx, cycles);
    return 0;
}

uint32_t M6502_RunUntil(M6502Context& ctx, uint32_t threshold, uint8_t* lastCycles) {
    return m6502_core::Run<false, false>(&ctx, threshold, lastCycles);
}

uint32_t M65C02_RunUntil(M6502Context& ctx, uint32_t threshold, uint8_t* lastCycles) {
    return m6502_core::Run<true, false>(&ctx, threshold, lastCycles);
}

uint32_t M65C02_RunEach(M6502Context& ctx, uint32_t threshold, void (*afterStep)(uint8_t cycles),
                        uint8_t* lastCycles) {
    return m6502_core::Run<true, true>(&ctx, threshold, lastCycles, afterStep);
}

uint32_t M65C02_RunLogged(M6502Context& ctx, uint32_t threshold, uint16_t* log, int* logged, int capacity,
                          uint8_t* lastCycles) {
    return m6502_core::RunLogged<true>(&ctx, threshold, log, logged, capacity, lastCycles);
}

uint32_t M65C02_RunPair(M6502Context& first, M6502Context& second, uint32_t threshold, int32_t ratio,
                        uint32_t& skip, uint8_t* lastCycles) {
    return m6502_core::RunPair<true>(&first, &second, threshold, ratio, skip, lastCycles);
}

uint32_t M6502_GetReg(const M6502Context& ctx, int index) {
    switch (index) {
    case 0:
        return ctx.PC;
    case 1:
        return ctx.X;
    case 2:
        return ctx.Y;
    case 3:
        return ctx.S;
    case 4:
        return ctx.A;
    case 5:
        return ctx.P;
    case 6:
        return ctx.NmiLine;
    case 7:
        return ctx.IrqLine;
    default:
        return 0;
    }
}

void M6502_UpdatePending(M6502Context& ctx) {
    if (ctx.NmiLine || ctx.IrqLine)
        ctx.Pending |= M6502_PENDING_INT;
    else
        ctx.Pending &= static_cast<uint8_t>(~M6502_PENDING_INT);
}

void M6502_SaveState(const M6502Context& ctx, uint8_t* out) {
    for (int i = 0; i < M6502_STATE_SIZE; ++i) out[i] = 0;
    out[0] = static_cast<uint8_t>(ctx.PC);
    out[1] = static_cast<uint8_t>(ctx.PC >> 8);
    out[2] = ctx.X;
    out[3] = ctx.Y;
    out[4] = ctx.S;
    out[5] = ctx.A;
    out[6] = ctx.P;
    for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<uint8_t>(ctx.CycleTotal >> (8 * i));
    out[12] = ctx.Pending;
    out[13] = ctx.NmiLine;
    out[14] = ctx.IrqLine;
}

int M6502_LoadState(const uint8_t** cursor, const uint8_t* end, M6502Context* ctx, bool byteSwapped) {
    const uint8_t* p = *cursor;
    if (end - p < M6502_STATE_SIZE) {
        DebugLog("6502 state image is short: %d bytes, %d needed", static_cast<int>(end - p),
                 M6502_STATE_SIZE);
        return 0;
    }
    if (byteSwapped) {
        ctx->PC = static_cast<uint16_t>((p[0] << 8) | p[1]);
        ctx->CycleTotal = uint32_t(p[8]) << 24 | uint32_t(p[9]) << 16 | uint32_t(p[10]) << 8 | p[11];
    } else {
        ctx->PC = static_cast<uint16_t>(p[0] | (p[1] << 8));
        ctx->CycleTotal = uint32_t(p[11]) << 24 | uint32_t(p[10]) << 16 | uint32_t(p[9]) << 8 | p[8];
    }
    ctx->X = p[2];
    ctx->Y = p[3];
    ctx->S = p[4];
    ctx->A = p[5];
    ctx->P = p[6];
    ctx->Pending = p[12];
    ctx->NmiLine = p[13];
    ctx->IrqLine = p[14];
    *cursor = p + M6502_STATE_SIZE;
    return 1;
}
