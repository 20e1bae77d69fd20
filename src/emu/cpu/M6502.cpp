#include "emu/cpu/M6502.h"

#include "emu/cpu/CpuInstructions.h"

#include "engine/Log.h"

// clang-format off
const uint8_t M6502CycleTable[256] = {
    7, 6, 0, 0, 0, 3, 5, 0, 3, 2, 2, 0, 0, 4, 6, 6,  // 0x00
    2, 5, 0, 0, 0, 4, 6, 6, 2, 4, 0, 0, 0, 5, 7, 7,  // 0x10
    6, 6, 0, 0, 3, 3, 5, 0, 4, 2, 2, 0, 4, 4, 6, 0,  // 0x20
    2, 5, 0, 0, 0, 4, 6, 6, 2, 4, 0, 0, 0, 5, 7, 0,  // 0x30
    6, 6, 0, 0, 0, 3, 5, 5, 3, 2, 2, 0, 3, 4, 6, 0,  // 0x40
    2, 5, 0, 0, 0, 4, 6, 6, 2, 4, 0, 0, 0, 5, 7, 7,  // 0x50
    6, 6, 0, 0, 0, 3, 5, 5, 4, 2, 2, 0, 5, 4, 6, 0,  // 0x60
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 5, 7, 0,  // 0x70
    0, 6, 0, 0, 3, 3, 3, 0, 2, 0, 2, 0, 4, 4, 4, 0,  // 0x80
    2, 6, 0, 0, 4, 4, 4, 0, 2, 5, 2, 0, 0, 5, 0, 0,  // 0x90
    2, 6, 2, 0, 3, 3, 3, 0, 2, 2, 2, 0, 4, 4, 4, 0,  // 0xA0
    2, 5, 0, 0, 4, 4, 4, 0, 2, 4, 2, 0, 4, 4, 4, 0,  // 0xB0
    2, 6, 0, 0, 3, 3, 5, 0, 2, 2, 2, 0, 4, 4, 6, 0,  // 0xC0
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 5, 7, 0,  // 0xD0
    2, 6, 0, 0, 3, 3, 5, 0, 2, 2, 2, 0, 4, 4, 6, 0,  // 0xE0
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 5, 7, 0,  // 0xF0
};

// The same table with counts for the 65C02's further instructions (those of the R65C02 data
// sheet); the eight entries above among them stay as they are. The opcodes that the chip leaves
// undefined run as no-operations with the chip's own counts: 2 for the immediate-length ones, 3 for
// 0x44, 4 for 0x54, 0xD4, 0xF4, 0xDC and 0xFC, 8 for 0x5C and 1 for the 0xX3 and 0xXB columns.
const uint8_t M65C02CycleTable[256] = {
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

namespace {

inline void Push(M6502Context& c, uint8_t v) {
    c.Write8(static_cast<uint16_t>(0x0100 + c.S), v);
    c.S = static_cast<uint8_t>(c.S - 1);
}

inline uint8_t Pull(M6502Context& c) {
    c.S = static_cast<uint8_t>(c.S + 1);
    return c.Read8(static_cast<uint16_t>(0x0100 + c.S));
}

inline void SetFlagsNZ(M6502Context& c, uint8_t v) {
    c.P = static_cast<uint8_t>((c.P & ~(M6502_FLAG_N | M6502_FLAG_Z)) | (v & M6502_FLAG_N) |
                               (v == 0 ? M6502_FLAG_Z : 0));
}

inline void SetFlag(M6502Context& c, uint8_t flag, bool on) {
    c.P = on ? static_cast<uint8_t>(c.P | flag) : static_cast<uint8_t>(c.P & ~flag);
}

// The three pushes and the vector of an interrupt entry. The pushed status has bit 5 set, as
// the chip pushes it, and B as given.
template <bool CMOS> inline void Enter(M6502Context& c, uint16_t ret, uint16_t vector, bool brk) {
    Push(c, static_cast<uint8_t>(ret >> 8));
    Push(c, static_cast<uint8_t>(ret));
    uint8_t p = static_cast<uint8_t>(c.P | M6502_FLAG_5);
    p = brk ? static_cast<uint8_t>(p | M6502_FLAG_B) : static_cast<uint8_t>(p & ~M6502_FLAG_B);
    Push(c, p);
    c.P |= M6502_FLAG_I;
    if (CMOS) c.P &= static_cast<uint8_t>(~M6502_FLAG_D);
    c.PC = c.Read16(vector);
}

// Serves a pending interrupt; answers the cycles it took.
template <bool CMOS> inline uint8_t ServeInterrupt(M6502Context& c) {
    if (c.NmiLine) {
        Enter<CMOS>(c, c.PC, M6502_VECTOR_NMI, false);
        c.NmiLine = 0;
        c.Pending =
            static_cast<uint8_t>((c.Pending & ~M6502_PENDING_INT) | (c.IrqLine ? M6502_PENDING_INT : 0));
        return 7;
    }
    if (c.IrqLine && !(c.P & M6502_FLAG_I)) {
        Enter<CMOS>(c, c.PC, M6502_VECTOR_IRQ, false);
        if (!(c.Pending & M6502_PENDING_HELD)) {
            c.IrqLine = 0;
            M6502_UpdatePending(c);
        }
        return 7;
    }
    return 0;
}

// Operand bytes that the 65C02 skips over for an opcode it leaves undefined.
inline uint8_t M65C02UndefinedOperandBytes(uint8_t op) {
    if (op == 0x5C || op == 0xDC || op == 0xFC) return 2;
    // 0x02, 0x22 ... 0xE2 (0xA2 is LDX #) and four of the 0xX4 column.
    if ((op & 0x1F) == 0x02 || op == 0x44 || op == 0x54 || op == 0xD4 || op == 0xF4) return 1;
    return 0; // the 0xX3 and 0xXB columns
}

template <bool CMOS> int Step(M6502Context& c, uint8_t& counter) {
    const uint8_t* table = CMOS ? M65C02CycleTable : M6502CycleTable;
    const uint8_t entry = counter;
    uint8_t cnt = counter;
    if (c.Pending & M6502_PENDING_INT) cnt = static_cast<uint8_t>(cnt - ServeInterrupt<CMOS>(c));

    const uint16_t opAddr = c.PC;
    const uint8_t op = c.Read8(opAddr);
    EmuCpu_Instructions++;
    cnt = static_cast<uint8_t>(cnt - table[op]);
    uint16_t pc = static_cast<uint16_t>(opAddr + 1);

    // Operand addresses; each advances pc past the operand bytes.
    auto zp = [&]() -> uint16_t { return c.Read8(pc++); };
    auto zpx = [&]() -> uint16_t { return static_cast<uint8_t>(c.Read8(pc++) + c.X); };
    auto zpy = [&]() -> uint16_t { return static_cast<uint8_t>(c.Read8(pc++) + c.Y); };
    auto abs = [&]() -> uint16_t {
        uint16_t a = c.Read16(pc);
        pc = static_cast<uint16_t>(pc + 2);
        return a;
    };
    auto absx = [&]() -> uint16_t { return static_cast<uint16_t>(abs() + c.X); };
    auto absy = [&]() -> uint16_t { return static_cast<uint16_t>(abs() + c.Y); };
    auto pointer = [&](uint8_t z) -> uint16_t {
        return static_cast<uint16_t>(c.Read8(z) | (c.Read8(static_cast<uint8_t>(z + 1)) << 8));
    };
    auto indx = [&]() -> uint16_t { return pointer(static_cast<uint8_t>(c.Read8(pc++) + c.X)); };
    auto indy = [&]() -> uint16_t { return static_cast<uint16_t>(pointer(c.Read8(pc++)) + c.Y); };
    auto zpind = [&]() -> uint16_t { return pointer(c.Read8(pc++)); };
    auto imm = [&]() -> uint8_t { return c.Read8(pc++); };

    auto branch = [&](bool take) {
        int8_t offset = static_cast<int8_t>(c.Read8(pc++));
        if (take) {
            cnt = static_cast<uint8_t>(cnt - 1);
            pc = static_cast<uint16_t>(pc + offset);
        }
    };

    auto ora = [&](uint8_t m) { SetFlagsNZ(c, c.A |= m); };
    auto andOp = [&](uint8_t m) { SetFlagsNZ(c, c.A &= m); };
    auto eor = [&](uint8_t m) { SetFlagsNZ(c, c.A ^= m); };
    auto compare = [&](uint8_t reg, uint8_t m) {
        SetFlag(c, M6502_FLAG_C, reg >= m);
        SetFlagsNZ(c, static_cast<uint8_t>(reg - m));
    };
    auto bit = [&](uint8_t m) {
        SetFlag(c, M6502_FLAG_Z, (c.A & m) == 0);
        c.P = static_cast<uint8_t>((c.P & ~(M6502_FLAG_N | M6502_FLAG_V)) |
                                   (m & (M6502_FLAG_N | M6502_FLAG_V)));
    };
    auto adc = [&](uint8_t m) {
        const unsigned a = c.A;
        const unsigned carry = c.P & M6502_FLAG_C;
        if (!(c.P & M6502_FLAG_D)) {
            unsigned sum = a + m + carry;
            SetFlag(c, M6502_FLAG_C, sum > 0xFF);
            SetFlag(c, M6502_FLAG_V, (~(a ^ m) & (a ^ sum) & 0x80) != 0);
            c.A = static_cast<uint8_t>(sum);
            SetFlagsNZ(c, c.A);
        } else if (!CMOS) {
            c.P &= static_cast<uint8_t>(~(M6502_FLAG_N | M6502_FLAG_V | M6502_FLAG_Z));
            if (((a + m + carry) & 0xFF) == 0) c.P |= M6502_FLAG_Z;
            unsigned lo = (a & 0x0F) + (m & 0x0F) + carry;
            if (lo > 9) lo += 6;
            unsigned hi = ((lo >> 4) & 1) + (a >> 4) + (m >> 4);
            if (hi & 0x08) c.P |= M6502_FLAG_N;
            if ((((hi << 4) ^ a) & ~(a ^ m)) & 0x80) c.P |= M6502_FLAG_V;
            if (hi > 9) hi += 6;
            c.A = static_cast<uint8_t>((hi << 4) | (lo & 0x0F));
            SetFlag(c, M6502_FLAG_C, (hi & 0x10) != 0);
        } else {
            unsigned hs = (a & 0xF0) + (m & 0xF0);
            unsigned lo = (a & 0x0F) + (m & 0x0F) + carry;
            c.P &= static_cast<uint8_t>(~(M6502_FLAG_V | M6502_FLAG_C));
            if (lo > 9) {
                hs += 0x10;
                lo += 6;
            }
            if ((~(a ^ m) & (hs ^ a)) & 0x80) c.P |= M6502_FLAG_V;
            if (hs > 0x90) hs += 0x60;
            if (hs >= 0x100) c.P |= M6502_FLAG_C;
            c.A = static_cast<uint8_t>((hs & 0xF0) | (lo & 0x0F));
            SetFlagsNZ(c, c.A);
            cnt = static_cast<uint8_t>(cnt - 1);
        }
    };
    auto sbc = [&](uint8_t m) {
        const unsigned a = c.A;
        const unsigned borrow = (c.P & M6502_FLAG_C) ? 0 : 1;
        const unsigned d = (a - borrow - m) & 0xFFFF;
        if (!(c.P & M6502_FLAG_D)) {
            SetFlag(c, M6502_FLAG_C, (d & 0x100) == 0);
            SetFlag(c, M6502_FLAG_V, ((a ^ d) & (a ^ m) & 0x80) != 0);
            c.A = static_cast<uint8_t>(d);
            SetFlagsNZ(c, c.A);
        } else if (!CMOS) {
            c.P &= static_cast<uint8_t>(~(M6502_FLAG_N | M6502_FLAG_V | M6502_FLAG_Z | M6502_FLAG_C));
            if ((a ^ d) & (a ^ m) & 0x80) c.P |= M6502_FLAG_V;
            uint8_t lo = static_cast<uint8_t>((a & 0x0F) - (m & 0x0F) - borrow);
            if (lo & 0x10) lo = static_cast<uint8_t>(lo - 6);
            uint8_t hi = static_cast<uint8_t>((a >> 4) - ((lo >> 4) & 1) - (m >> 4));
            if (hi & 0x10) hi = static_cast<uint8_t>(hi - 6);
            if (!(d & 0x100)) c.P |= M6502_FLAG_C;
            if (d & 0x80) c.P |= M6502_FLAG_N;
            c.A = static_cast<uint8_t>((hi << 4) | (lo & 0x0F));
            if (c.A == 0) c.P |= M6502_FLAG_Z;
        } else {
            unsigned hd = ((a & 0xF0) - (m & 0xF0)) & 0xFFFF;
            uint8_t lo = static_cast<uint8_t>((a & 0x0F) - (m & 0x0F) - borrow);
            c.P &= static_cast<uint8_t>(~(M6502_FLAG_V | M6502_FLAG_C));
            if ((a ^ d) & (a ^ m) & 0x80) c.P |= M6502_FLAG_V;
            if (lo & 0xF0) lo = static_cast<uint8_t>(lo - 6);
            if (lo & 0x80) hd = (hd - 0x10) & 0xFFFF;
            if (hd & 0x0F00) hd = (hd - 0x60) & 0xFFFF;
            if ((d & 0xFF00) == 0) c.P |= M6502_FLAG_C;
            c.A = static_cast<uint8_t>((hd & 0xF0) | (lo & 0x0F));
            SetFlagsNZ(c, c.A);
            cnt = static_cast<uint8_t>(cnt - 1);
        }
    };
    auto asl = [&](uint8_t v) -> uint8_t {
        SetFlag(c, M6502_FLAG_C, (v & 0x80) != 0);
        v = static_cast<uint8_t>(v << 1);
        SetFlagsNZ(c, v);
        return v;
    };
    auto lsr = [&](uint8_t v) -> uint8_t {
        SetFlag(c, M6502_FLAG_C, (v & 0x01) != 0);
        v = static_cast<uint8_t>(v >> 1);
        SetFlagsNZ(c, v);
        return v;
    };
    auto rol = [&](uint8_t v) -> uint8_t {
        uint8_t in = c.P & M6502_FLAG_C;
        SetFlag(c, M6502_FLAG_C, (v & 0x80) != 0);
        v = static_cast<uint8_t>((v << 1) | in);
        SetFlagsNZ(c, v);
        return v;
    };
    auto ror = [&](uint8_t v) -> uint8_t {
        uint8_t in = (c.P & M6502_FLAG_C) ? 0x80 : 0;
        SetFlag(c, M6502_FLAG_C, (v & 0x01) != 0);
        v = static_cast<uint8_t>((v >> 1) | in);
        SetFlagsNZ(c, v);
        return v;
    };
    auto inc = [&](uint8_t v) -> uint8_t {
        v = static_cast<uint8_t>(v + 1);
        SetFlagsNZ(c, v);
        return v;
    };
    auto dec = [&](uint8_t v) -> uint8_t {
        v = static_cast<uint8_t>(v - 1);
        SetFlagsNZ(c, v);
        return v;
    };
    auto rmw = [&](uint16_t a, auto fn) { c.Write8(a, fn(c.Read8(a))); };
    // Branches on a zero-page bit (BBR, BBS): taken, they cost what BRA costs.
    auto bitBranch = [&](bool take) {
        if (!take) {
            pc = static_cast<uint16_t>(pc + 2);
            cnt = static_cast<uint8_t>(cnt - 2);
            return;
        }
        uint16_t offsetAddr = static_cast<uint16_t>(pc + 1);
        int8_t offset = static_cast<int8_t>(c.Read8(offsetAddr));
        uint16_t target = static_cast<uint16_t>(offsetAddr + 1 + offset);
        cnt = static_cast<uint8_t>(cnt - table[0x80]);
        if ((offsetAddr & 0xFF00) != (target & 0xFF00)) cnt = static_cast<uint8_t>(cnt - 1);
        pc = target;
    };

    // clang-format off
    bool undefined = false;
    switch (op) {
    // Loads and stores
    case 0xA9: SetFlagsNZ(c, c.A = imm()); break;
    case 0xA5: SetFlagsNZ(c, c.A = c.Read8(zp())); break;
    case 0xB5: SetFlagsNZ(c, c.A = c.Read8(zpx())); break;
    case 0xAD: SetFlagsNZ(c, c.A = c.Read8(abs())); break;
    case 0xBD: SetFlagsNZ(c, c.A = c.Read8(absx())); break;
    case 0xB9: SetFlagsNZ(c, c.A = c.Read8(absy())); break;
    case 0xA1: SetFlagsNZ(c, c.A = c.Read8(indx())); break;
    case 0xB1: SetFlagsNZ(c, c.A = c.Read8(indy())); break;
    case 0xA2: SetFlagsNZ(c, c.X = imm()); break;
    case 0xA6: SetFlagsNZ(c, c.X = c.Read8(zp())); break;
    case 0xB6: SetFlagsNZ(c, c.X = c.Read8(zpy())); break;
    case 0xAE: SetFlagsNZ(c, c.X = c.Read8(abs())); break;
    case 0xBE: SetFlagsNZ(c, c.X = c.Read8(absy())); break;
    case 0xA0: SetFlagsNZ(c, c.Y = imm()); break;
    case 0xA4: SetFlagsNZ(c, c.Y = c.Read8(zp())); break;
    case 0xB4: SetFlagsNZ(c, c.Y = c.Read8(zpx())); break;
    case 0xAC: SetFlagsNZ(c, c.Y = c.Read8(abs())); break;
    case 0xBC: SetFlagsNZ(c, c.Y = c.Read8(absx())); break;
    case 0x85: c.Write8(zp(), c.A); break;
    case 0x95: c.Write8(zpx(), c.A); break;
    case 0x8D: c.Write8(abs(), c.A); break;
    case 0x9D: c.Write8(absx(), c.A); break;
    case 0x99: c.Write8(absy(), c.A); break;
    case 0x81: c.Write8(indx(), c.A); break;
    case 0x91: c.Write8(indy(), c.A); break;
    case 0x86: c.Write8(zp(), c.X); break;
    case 0x96: c.Write8(zpy(), c.X); break;
    case 0x8E: c.Write8(abs(), c.X); break;
    case 0x84: c.Write8(zp(), c.Y); break;
    case 0x94: c.Write8(zpx(), c.Y); break;
    case 0x8C: c.Write8(abs(), c.Y); break;

    // Transfers and stack
    case 0xAA: SetFlagsNZ(c, c.X = c.A); break;
    case 0xA8: SetFlagsNZ(c, c.Y = c.A); break;
    case 0x8A: SetFlagsNZ(c, c.A = c.X); break;
    case 0x98: SetFlagsNZ(c, c.A = c.Y); break;
    case 0xBA: SetFlagsNZ(c, c.X = c.S); break;
    case 0x9A: c.S = c.X; break;
    case 0x48: Push(c, c.A); break;
    case 0x68: SetFlagsNZ(c, c.A = Pull(c)); break;
    case 0x08: Push(c, static_cast<uint8_t>(c.P | M6502_FLAG_B | M6502_FLAG_5)); break;
    case 0x28: c.P = Pull(c); break;

    // Logic and arithmetic
    case 0x09: ora(imm()); break;
    case 0x05: ora(c.Read8(zp())); break;
    case 0x15: ora(c.Read8(zpx())); break;
    case 0x0D: ora(c.Read8(abs())); break;
    case 0x1D: ora(c.Read8(absx())); break;
    case 0x19: ora(c.Read8(absy())); break;
    case 0x01: ora(c.Read8(indx())); break;
    case 0x11: ora(c.Read8(indy())); break;
    case 0x29: andOp(imm()); break;
    case 0x25: andOp(c.Read8(zp())); break;
    case 0x35: andOp(c.Read8(zpx())); break;
    case 0x2D: andOp(c.Read8(abs())); break;
    case 0x3D: andOp(c.Read8(absx())); break;
    case 0x39: andOp(c.Read8(absy())); break;
    case 0x21: andOp(c.Read8(indx())); break;
    case 0x31: andOp(c.Read8(indy())); break;
    case 0x49: eor(imm()); break;
    case 0x45: eor(c.Read8(zp())); break;
    case 0x55: eor(c.Read8(zpx())); break;
    case 0x4D: eor(c.Read8(abs())); break;
    case 0x5D: eor(c.Read8(absx())); break;
    case 0x59: eor(c.Read8(absy())); break;
    case 0x41: eor(c.Read8(indx())); break;
    case 0x51: eor(c.Read8(indy())); break;
    case 0x69: adc(imm()); break;
    case 0x65: adc(c.Read8(zp())); break;
    case 0x75: adc(c.Read8(zpx())); break;
    case 0x6D: adc(c.Read8(abs())); break;
    case 0x7D: adc(c.Read8(absx())); break;
    case 0x79: adc(c.Read8(absy())); break;
    case 0x61: adc(c.Read8(indx())); break;
    case 0x71: adc(c.Read8(indy())); break;
    case 0xE9: sbc(imm()); break;
    case 0xE5: sbc(c.Read8(zp())); break;
    case 0xF5: sbc(c.Read8(zpx())); break;
    case 0xED: sbc(c.Read8(abs())); break;
    case 0xFD: sbc(c.Read8(absx())); break;
    case 0xF9: sbc(c.Read8(absy())); break;
    case 0xE1: sbc(c.Read8(indx())); break;
    case 0xF1: sbc(c.Read8(indy())); break;
    case 0xC9: compare(c.A, imm()); break;
    case 0xC5: compare(c.A, c.Read8(zp())); break;
    case 0xD5: compare(c.A, c.Read8(zpx())); break;
    case 0xCD: compare(c.A, c.Read8(abs())); break;
    case 0xDD: compare(c.A, c.Read8(absx())); break;
    case 0xD9: compare(c.A, c.Read8(absy())); break;
    case 0xC1: compare(c.A, c.Read8(indx())); break;
    case 0xD1: compare(c.A, c.Read8(indy())); break;
    case 0xE0: compare(c.X, imm()); break;
    case 0xE4: compare(c.X, c.Read8(zp())); break;
    case 0xEC: compare(c.X, c.Read8(abs())); break;
    case 0xC0: compare(c.Y, imm()); break;
    case 0xC4: compare(c.Y, c.Read8(zp())); break;
    case 0xCC: compare(c.Y, c.Read8(abs())); break;
    case 0x24: bit(c.Read8(zp())); break;
    case 0x2C: bit(c.Read8(abs())); break;

    // Increments, decrements, shifts and rotates
    case 0xE6: rmw(zp(), inc); break;
    case 0xF6: rmw(zpx(), inc); break;
    case 0xEE: rmw(abs(), inc); break;
    case 0xFE: rmw(absx(), inc); break;
    case 0xC6: rmw(zp(), dec); break;
    case 0xD6: rmw(zpx(), dec); break;
    case 0xCE: rmw(abs(), dec); break;
    case 0xDE: rmw(absx(), dec); break;
    case 0xE8: SetFlagsNZ(c, ++c.X); break;
    case 0xC8: SetFlagsNZ(c, ++c.Y); break;
    case 0xCA: SetFlagsNZ(c, --c.X); break;
    case 0x88: SetFlagsNZ(c, --c.Y); break;
    case 0x0A: c.A = asl(c.A); break;
    case 0x06: rmw(zp(), asl); break;
    case 0x16: rmw(zpx(), asl); break;
    case 0x0E: rmw(abs(), asl); break;
    case 0x1E: rmw(absx(), asl); break;
    case 0x4A: c.A = lsr(c.A); break;
    case 0x46: rmw(zp(), lsr); break;
    case 0x56: rmw(zpx(), lsr); break;
    case 0x4E: rmw(abs(), lsr); break;
    case 0x5E: rmw(absx(), lsr); break;
    case 0x2A: c.A = rol(c.A); break;
    case 0x26: rmw(zp(), rol); break;
    case 0x36: rmw(zpx(), rol); break;
    case 0x2E: rmw(abs(), rol); break;
    case 0x3E: rmw(absx(), rol); break;
    case 0x6A: c.A = ror(c.A); break;
    case 0x66: rmw(zp(), ror); break;
    case 0x76: rmw(zpx(), ror); break;
    case 0x6E: rmw(abs(), ror); break;
    case 0x7E: rmw(absx(), ror); break;

    // Jumps, calls and returns
    case 0x4C: pc = abs(); break;
    case 0x6C: {
        uint16_t ptr = c.Read16(pc);
        if (CMOS || (ptr & 0xFF) != 0xFF) {
            pc = c.Read16(ptr);
        } else {
            // The NMOS chip takes the high byte from the start of the pointer's page.
            pc = static_cast<uint16_t>(c.Read8(ptr) | (c.Read8(ptr & 0xFF00) << 8));
        }
        break;
    }
    case 0x20: {
        uint16_t target = c.Read16(pc);
        uint16_t last = static_cast<uint16_t>(pc + 1);
        Push(c, static_cast<uint8_t>(last >> 8));
        Push(c, static_cast<uint8_t>(last));
        pc = target;
        break;
    }
    case 0x60: {
        uint8_t lo = Pull(c);
        uint8_t hi = Pull(c);
        pc = static_cast<uint16_t>(((hi << 8) | lo) + 1);
        break;
    }
    case 0x40: {
        c.P = Pull(c) | M6502_FLAG_5 | M6502_FLAG_B;
        uint8_t lo = Pull(c);
        uint8_t hi = Pull(c);
        pc = static_cast<uint16_t>((hi << 8) | lo);
        break;
    }
    case 0x00:
        // The return address skips the padding byte after the opcode, as on the chip.
        Enter<CMOS>(c, static_cast<uint16_t>(opAddr + 2), M6502_VECTOR_IRQ, true);
        pc = c.PC;
        break;

    // Branches
    case 0x10: branch(!(c.P & M6502_FLAG_N)); break;
    case 0x30: branch(c.P & M6502_FLAG_N); break;
    case 0x50: branch(!(c.P & M6502_FLAG_V)); break;
    case 0x70: branch(c.P & M6502_FLAG_V); break;
    case 0x90: branch(!(c.P & M6502_FLAG_C)); break;
    case 0xB0: branch(c.P & M6502_FLAG_C); break;
    case 0xD0: branch(!(c.P & M6502_FLAG_Z)); break;
    case 0xF0: branch(c.P & M6502_FLAG_Z); break;

    // Flags
    case 0x18: c.P &= static_cast<uint8_t>(~M6502_FLAG_C); break;
    case 0x38: c.P |= M6502_FLAG_C; break;
    case 0x58: c.P &= static_cast<uint8_t>(~M6502_FLAG_I); break;
    case 0x78: c.P |= M6502_FLAG_I; break;
    case 0xB8: c.P &= static_cast<uint8_t>(~M6502_FLAG_V); break;
    case 0xD8: c.P &= static_cast<uint8_t>(~M6502_FLAG_D); break;
    case 0xF8: c.P |= M6502_FLAG_D; break;
    case 0xEA:
        break;

    default:
        undefined = true;
        break;
    }

    if (undefined && CMOS) {
        undefined = false;
        switch (op) {
        case 0x04:
        case 0x0C: {
            uint16_t a = op == 0x04 ? zp() : abs();
            uint8_t m = c.Read8(a);
            SetFlag(c, M6502_FLAG_Z, (m & c.A) == 0);
            c.Write8(a, m | c.A);
            break;
        }
        case 0x14:
        case 0x1C: {
            uint16_t a = op == 0x14 ? zp() : abs();
            uint8_t m = c.Read8(a);
            SetFlag(c, M6502_FLAG_Z, (m & c.A) == 0);
            c.Write8(a, static_cast<uint8_t>(m & ~c.A));
            break;
        }
        case 0x12: ora(c.Read8(zpind())); break;
        case 0x32: andOp(c.Read8(zpind())); break;
        case 0x52: eor(c.Read8(zpind())); break;
        case 0x72: adc(c.Read8(zpind())); break;
        case 0x92: c.Write8(zpind(), c.A); break;
        case 0xB2: SetFlagsNZ(c, c.A = c.Read8(zpind())); break;
        case 0xD2: compare(c.A, c.Read8(zpind())); break;
        case 0xF2: sbc(c.Read8(zpind())); break;
        case 0x1A: SetFlagsNZ(c, ++c.A); break;
        case 0x3A: SetFlagsNZ(c, --c.A); break;
        case 0x34: bit(c.Read8(zpx())); break;
        case 0x3C: bit(c.Read8(absx())); break;
        case 0x89: SetFlag(c, M6502_FLAG_Z, (c.A & imm()) == 0); break;
        case 0x5A: Push(c, c.Y); break;
        case 0x7A: SetFlagsNZ(c, c.Y = Pull(c)); break;
        case 0xDA: Push(c, c.X); break;
        case 0xFA: SetFlagsNZ(c, c.X = Pull(c)); break;
        case 0x64: c.Write8(zp(), 0); break;
        case 0x74: c.Write8(zpx(), 0); break;
        case 0x9C: c.Write8(abs(), 0); break;
        case 0x9E: c.Write8(absx(), 0); break;
        case 0x7C: pc = c.Read16(static_cast<uint16_t>(c.Read16(pc) + c.X)); break;
        case 0x80: {
            int8_t offset = static_cast<int8_t>(c.Read8(pc));
            uint16_t target = static_cast<uint16_t>(pc + 1 + offset);
            if ((pc & 0xFF00) != (target & 0xFF00)) cnt = static_cast<uint8_t>(cnt - 1);
            pc = target;
            break;
        }
        default:
            if ((op & 0x0F) == 0x07) {
                uint8_t z = c.Read8(pc++);
                uint8_t mask = static_cast<uint8_t>(1u << ((op >> 4) & 7));
                uint8_t m = c.Read8(z);
                c.Write8(z, (op & 0x80) ? static_cast<uint8_t>(m | mask) : static_cast<uint8_t>(m & ~mask));
            } else if ((op & 0x0F) == 0x0F) {
                uint8_t mask = static_cast<uint8_t>(1u << ((op >> 4) & 7));
                bool set = (c.Read8(c.Read8(pc)) & mask) != 0;
                bitBranch((op & 0x80) ? set : !set);
            } else {
                // An opcode the chip leaves undefined: a no-operation of the chip's own length
                // (its cycles are in the table).
                pc = static_cast<uint16_t>(pc + M65C02UndefinedOperandBytes(op));
            }
            break;
        }
    }

    // clang-format on

    // An undefined NMOS opcode is a one-byte instruction that reports the counter's entry value.
    if (undefined) cnt = 0;

    c.PC = pc;
    uint8_t used = static_cast<uint8_t>(entry - cnt);
    // Every step takes time, so that a stream of undefined opcodes still lets the board's
    // clock run on.
    if (used == 0) used = 1;
    counter = used;
    c.CycleTotal += used;
    return 0;
}

} // namespace

int M6502_Execute(M6502Context& ctx, uint8_t& cycles) {
    return Step<false>(ctx, cycles);
}

int M65C02_Execute(M6502Context& ctx, uint8_t& cycles) {
    return Step<true>(ctx, cycles);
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
