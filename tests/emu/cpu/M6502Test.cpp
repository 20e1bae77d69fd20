#include "emu/cpu/M6502.h"
#include "support/CpuDigest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint8_t gMem[65536];
std::vector<uint16_t> gRead16Calls;

uint8_t Read8(uint16_t a) {
    return gMem[a];
}
uint16_t Read16(uint16_t a) {
    gRead16Calls.push_back(a);
    // As the boards build it: two byte reads, no page wrap.
    return static_cast<uint16_t>(gMem[a] | (gMem[static_cast<uint16_t>(a + 1)] << 8));
}
void Write8(uint16_t a, uint8_t v) {
    gMem[a] = v;
}

class M6502Test : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(gMem, 0, sizeof gMem);
        gRead16Calls.clear();
        ctx = {};
        ctx.Read8 = Read8;
        ctx.Read16 = Read16;
        ctx.Write8 = Write8;
        ctx.PC = 0x0200;
        ctx.S = 0xFF;
        ctx.P = 0x20;
    }

    void Load(uint16_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) gMem[at++] = b;
    }

    // One step with the counter cleared first, as the boards do; answers the step's cycles.
    int Step(bool cmos, uint8_t entry = 0) {
        uint8_t cycles = entry;
        if (cmos)
            M65C02_Execute(ctx, cycles);
        else
            M6502_Execute(ctx, cycles);
        return cycles;
    }

    M6502Context ctx;
};

// ---- Cycle tables ----

// The 105 opcodes the NMOS chip leaves undefined.
bool NmosUndefined(int op) {
    const int low = op & 0x1F;
    if ((op & 0x03) == 0x03) return true;                           // the 0xX3, 0xX7, 0xXB, 0xXF columns
    if (low == 0x02) return op != 0xA2;                             // stops, or NOP # (0x82, 0xC2, 0xE2)
    if (low == 0x12) return true;                                   // stops
    if (low == 0x1A) return op < 0x80 || op >= 0xD0;                // NOP implied
    if (low == 0x04) return op == 0x04 || op == 0x44 || op == 0x64; // NOP zp
    if (low == 0x14) return op != 0x94 && op != 0xB4;               // NOP zp,X
    if (low == 0x0C) return op == 0x0C;                             // NOP abs
    if (low == 0x1C) return op != 0xBC;                             // NOP abs,X, SHY
    return op == 0x80 || op == 0x89 || op == 0x9E;                  // NOP #, SHX
}

// What an undefined NMOS opcode takes: the count of the instruction its place on the map
// combines or repeats, by the mode of its column (bits 2 to 4).
int NmosUndefinedCycles(int op) {
    const int mode = (op >> 2) & 7, row = op >> 5;
    if ((op & 3) == 3) {
        static const int rmw[8] = {8, 5, 2, 6, 8, 6, 7, 7}, store[8] = {6, 3, 2, 4, 6, 4, 5, 5},
                         load[8] = {6, 3, 2, 4, 5, 4, 4, 4};
        return row == 4 ? store[mode] : row == 5 ? load[mode] : rmw[mode];
    }
    if (op == 0x9C || op == 0x9E) return 5;
    static const int nop[8] = {2, 3, 2, 4, 2, 4, 2, 4};
    return nop[mode];
}

TEST(M6502CycleTable, HoldsTheDocumentedCountsAndTheUndefinedOnesByTheirPlace) {
    int undefined = 0;
    for (int op = 0; op < 256; ++op) {
        EXPECT_NE(M6502CycleTable[op], 0) << std::hex << op;
        if (!NmosUndefined(op)) continue;
        ++undefined;
        EXPECT_EQ(M6502CycleTable[op], NmosUndefinedCycles(op)) << std::hex << op;
    }
    EXPECT_EQ(undefined, 105);
    // ORA, AND, EOR, ADC, CMP and SBC absolute,X take 5; LDA and LDY absolute,X 4.
    for (int op : {0x1D, 0x3D, 0x5D, 0x7D, 0xDD, 0xFD}) EXPECT_EQ(M6502CycleTable[op], 5) << std::hex << op;
    EXPECT_EQ(M6502CycleTable[0xBD], 4);
    EXPECT_EQ(M6502CycleTable[0xBC], 4);
    EXPECT_EQ(M6502CycleTable[0x00], 7);
    EXPECT_EQ(M6502CycleTable[0x20], 6);
    EXPECT_EQ(M6502CycleTable[0x6C], 5);
    EXPECT_EQ(M6502CycleTable[0x91], 6);
    EXPECT_EQ(M6502CycleTable[0x1E], 7);
}

TEST(M6502CycleTable, The65C02CopyKeepsTheDocumentedCounts) {
    for (int op = 0; op < 256; ++op) {
        if (!NmosUndefined(op)) {
            EXPECT_EQ(M65C02CycleTable[op], M6502CycleTable[op]) << std::hex << op;
        }
        // Every opcode of the 65C02 takes time, the undefined ones included.
        EXPECT_NE(M65C02CycleTable[op], 0) << std::hex << op;
    }
}

// Every documented NMOS instruction reports its table count (plus one for a taken branch);
// every 65C02 instruction likewise, with its bit branches and the illegal opcodes' one cycle.
TEST_F(M6502Test, EveryInstructionReportsItsTableCount) {
    for (int cmos = 0; cmos < 2; ++cmos) {
        const uint8_t* table = cmos ? M65C02CycleTable : M6502CycleTable;
        for (int op = 0; op < 256; ++op) {
            // An undefined NMOS opcode is a one-byte step of its count (UndefinedOpcodeTest).
            if (!cmos && NmosUndefined(op)) continue;
            SetUp();
            Load(0x0200, {static_cast<uint8_t>(op), 0x10, 0x00});
            int expected = table[op];
            switch (op) {
            case 0x10:
            case 0x50:
            case 0x90:
            case 0xD0:
                expected += 1;
                break; // N, V, C, Z clear: taken
            default:
                break;
            }
            if (cmos) {
                if (table[op] == 0) expected = 1;
                if ((op & 0x0F) == 0x0F) expected += (op & 0x80) ? 2 : table[0x80]; // bit 0 clear: BBR taken
            }
            EXPECT_EQ(Step(cmos), expected) << (cmos ? "65C02 " : "6502 ") << std::hex << op;
        }
    }
}

TEST_F(M6502Test, BranchCycles) {
    struct Case {
        uint8_t op, p, offset;
        uint16_t at;
        int cycles;
        uint16_t pc;
    };
    const Case cases[] = {
        {0x30, 0xA0, 0x10, 0x0200, 3, 0x0212}, // BMI taken adds one as every branch does
        {0x30, 0x20, 0x10, 0x0200, 2, 0x0202}, // not taken
        {0xD0, 0x20, 0x7F, 0x02F0, 3, 0x0371}, // across a page: nothing more
        {0xF0, 0x22, 0xFC, 0x0200, 3, 0x01FE}, // backwards
    };
    for (const Case& k : cases) {
        SetUp();
        ctx.PC = k.at;
        ctx.P = k.p;
        Load(k.at, {k.op, k.offset});
        EXPECT_EQ(Step(false), k.cycles) << std::hex << int(k.op);
        EXPECT_EQ(ctx.PC, k.pc);
    }
}

TEST_F(M6502Test, BraAndBitBranchCycles) {
    // BRA within a page: its table count; across a page one more.
    Load(0x0200, {0x80, 0x10});
    EXPECT_EQ(Step(true), M65C02CycleTable[0x80]);
    EXPECT_EQ(ctx.PC, 0x0212);
    SetUp();
    ctx.PC = 0x02F0;
    Load(0x02F0, {0x80, 0x20});
    EXPECT_EQ(Step(true), M65C02CycleTable[0x80] + 1);
    EXPECT_EQ(ctx.PC, 0x0312);
    // BBS3 $10 with bit 3 set, taken across a page; BBR3 not taken skips the offset byte.
    SetUp();
    gMem[0x10] = 0x08;
    ctx.PC = 0x02F0;
    Load(0x02F0, {0xBF, 0x10, 0x20});
    EXPECT_EQ(Step(true), M65C02CycleTable[0xBF] + M65C02CycleTable[0x80] + 1);
    EXPECT_EQ(ctx.PC, 0x0313);
    SetUp();
    gMem[0x10] = 0x08;
    Load(0x0200, {0x3F, 0x10, 0x20});
    EXPECT_EQ(Step(true), M65C02CycleTable[0x3F] + 2);
    EXPECT_EQ(ctx.PC, 0x0203);
}

// ---- Results and flags ----

struct AluCase {
    uint8_t op;
    uint8_t a, m, p;
    uint8_t resultA, resultP;
};

void RunAluCases(M6502Test& t, M6502Context& ctx, bool cmos, const std::vector<AluCase>& cases);

TEST_F(M6502Test, BinaryArithmeticLogicAndCompare) {
    const uint8_t N = 0x80, V = 0x40, Z = 0x02, C = 0x01, U = 0x20;
    const std::vector<AluCase> cases = {
        {0x69, 0x50, 0x10, U, 0x60, U}, // ADC
        {0x69, 0x50, 0x50, U, 0xA0, U | N | V},
        {0x69, 0xFF, 0x01, U, 0x00, U | Z | C},
        {0x69, 0x80, 0x80, U, 0x00, U | V | Z | C},
        {0x69, 0x7F, 0x00, U | C, 0x80, U | N | V},
        {0xE9, 0x50, 0xF0, U | C, 0x60, U}, // SBC
        {0xE9, 0x50, 0xB0, U | C, 0xA0, U | N | V},
        {0xE9, 0x00, 0x01, U | C, 0xFF, U | N},
        {0xE9, 0x80, 0x01, U | C, 0x7F, U | V | C},
        {0xE9, 0x05, 0x05, U, 0xFF, U | N},
        {0xC9, 0x40, 0x30, U, 0x40, U | C}, // CMP
        {0xC9, 0x40, 0x40, U, 0x40, U | Z | C},
        {0xC9, 0x40, 0x50, U | C, 0x40, U | N},
        {0x29, 0xF0, 0x0F, U, 0x00, U | Z},     // AND
        {0x09, 0x80, 0x01, U, 0x81, U | N},     // ORA
        {0x49, 0xFF, 0xFF, U | N, 0x00, U | Z}, // EOR
        {0xA9, 0x00, 0x80, U, 0x80, U | N},     // LDA
    };
    for (int cmos = 0; cmos < 2; ++cmos) RunAluCases(*this, ctx, cmos, cases);
}

TEST_F(M6502Test, ShiftsRotatesAndBit) {
    const uint8_t N = 0x80, V = 0x40, Z = 0x02, C = 0x01, U = 0x20;
    const std::vector<AluCase> cases = {
        {0x0A, 0x81, 0, U, 0x02, U | C},         // ASL A
        {0x4A, 0x81, 0, U | N, 0x40, U | C},     // LSR A always clears N
        {0x2A, 0x80, 0, U | C, 0x01, U | C},     // ROL A
        {0x6A, 0x01, 0, U | C, 0x80, U | N | C}, // ROR A
        {0x6A, 0x01, 0, U, 0x00, U | Z | C},
        {0x24, 0x01, 0xC0, U, 0x01, U | N | V | Z}, // BIT zp: N, V from the operand, Z from A AND it
        {0x24, 0x41, 0x01, U | N | V | Z, 0x41, U},
    };
    for (int cmos = 0; cmos < 2; ++cmos) RunAluCases(*this, ctx, cmos, cases);
}

TEST_F(M6502Test, NmosDecimalMode) {
    const uint8_t N = 0x80, V = 0x40, Z = 0x02, C = 0x01, U = 0x20, D = 0x08;
    const std::vector<AluCase> cases = {
        // 58 + 46: A 04 with C; Z from the plain sum 0x9E; N from bit 3 of the high digit sum.
        {0x69, 0x58, 0x46, U | D, 0x04, U | D | N | V | C},
        {0x69, 0x99, 0x01, U | D, 0x00, U | D | N | C},
        {0x69, 0x12, 0x34, U | D, 0x46, U | D},
        {0x69, 0x12, 0x34, U | D | C, 0x47, U | D},
        {0xE9, 0x46, 0x12, U | D | C, 0x34, U | D | C},
        {0xE9, 0x40, 0x13, U | D | C, 0x27, U | D | C},
        {0xE9, 0x00, 0x01, U | D | C, 0x99, U | D | N},
        {0xE9, 0x46, 0x46, U | D | C, 0x00, U | D | Z | C},
    };
    RunAluCases(*this, ctx, false, cases);
}

TEST_F(M6502Test, CmosDecimalModeAndItsExtraCycle) {
    const uint8_t N = 0x80, V = 0x40, Z = 0x02, C = 0x01, U = 0x20, D = 0x08;
    const std::vector<AluCase> cases = {
        {0x69, 0x58, 0x46, U | D, 0x04, U | D | V | C},     {0x69, 0x99, 0x01, U | D, 0x00, U | D | Z | C},
        {0x69, 0x12, 0x34, U | D | C, 0x47, U | D},         {0xE9, 0x00, 0x01, U | D | C, 0x99, U | D | N},
        {0xE9, 0x46, 0x46, U | D | C, 0x00, U | D | Z | C}, {0xE9, 0x40, 0x13, U | D | C, 0x27, U | D | C},
    };
    RunAluCases(*this, ctx, true, cases);

    SetUp();
    Load(0x0200, {0x69, 0x01, 0x69, 0x01});
    EXPECT_EQ(Step(true), 2);
    ctx.P |= D;
    EXPECT_EQ(Step(true), 3);
    SetUp();
    ctx.P |= D;
    Load(0x0200, {0x69, 0x01});
    EXPECT_EQ(Step(false), 2) << "the NMOS core charges nothing for decimal mode";
}

void RunAluCases(M6502Test& t, M6502Context& ctx, bool cmos, const std::vector<AluCase>& cases) {
    for (const AluCase& k : cases) {
        std::memset(gMem, 0, sizeof gMem);
        ctx.PC = 0x0200;
        ctx.A = k.a;
        ctx.P = k.p;
        gMem[0x0200] = k.op;
        gMem[0x0201] = (k.op == 0x24) ? 0x10 : k.m;
        gMem[0x0010] = k.m;
        uint8_t cycles = 0;
        if (cmos)
            M65C02_Execute(ctx, cycles);
        else
            M6502_Execute(ctx, cycles);
        SCOPED_TRACE(testing::Message() << (cmos ? "65C02 " : "6502 ") << std::hex << "op " << int(k.op)
                                        << " a " << int(k.a) << " m " << int(k.m) << " p " << int(k.p));
        EXPECT_EQ(ctx.A, k.resultA);
        EXPECT_EQ(ctx.P, k.resultP);
    }
    (void)t;
}

TEST_F(M6502Test, ReadModifyWriteAndIndexedAddressing) {
    // INC $FF,X with X 2 wraps inside page 0; ASL $12FF,X with X 1 reaches 0x1300.
    ctx.X = 2;
    gMem[0x0001] = 0x7F;
    gMem[0x1300] = 0xC0;
    Load(0x0200, {0xF6, 0xFF, 0x1E, 0xFF, 0x12});
    Step(false);
    EXPECT_EQ(gMem[0x0001], 0x80);
    EXPECT_EQ(ctx.P & 0x80, 0x80);
    ctx.X = 1;
    Step(false);
    EXPECT_EQ(gMem[0x1300], 0x80);
    EXPECT_EQ(ctx.P & 0x01, 0x01);
    // LDA ($FF),Y: pointer bytes at 0xFF and 0x00.
    SetUp();
    gMem[0xFF] = 0x00;
    gMem[0x00] = 0x30;
    gMem[0x3005] = 0x42;
    ctx.Y = 5;
    Load(0x0200, {0xB1, 0xFF});
    Step(false);
    EXPECT_EQ(ctx.A, 0x42);
    // LDA ($FE,X) with X 1: pointer at 0xFF/0x00 as well.
    SetUp();
    gMem[0xFF] = 0x05;
    gMem[0x00] = 0x30;
    ctx.X = 1;
    gMem[0x3005] = 0x24;
    Load(0x0200, {0xA1, 0xFE});
    Step(false);
    EXPECT_EQ(ctx.A, 0x24);
}

// ---- Stack, calls and software interrupts ----

TEST_F(M6502Test, JsrRtsAndPushes) {
    Load(0x0200, {0x20, 0x00, 0x03});
    Load(0x0300, {0x08, 0x28, 0x60});
    ctx.P = 0x01; // PLP loads what it pulls
    Step(false);
    EXPECT_EQ(ctx.PC, 0x0300);
    EXPECT_EQ(gMem[0x01FF], 0x02); // the address of JSR's last byte
    EXPECT_EQ(gMem[0x01FE], 0x02);
    Step(false); // PHP pushes B and bit 5 set, as the chip does
    EXPECT_EQ(gMem[0x01FD], 0x31);
    Step(false);
    EXPECT_EQ(ctx.P, 0x31);
    Step(false);
    EXPECT_EQ(ctx.PC, 0x0203);
    EXPECT_EQ(ctx.S, 0xFF);
}

TEST_F(M6502Test, BrkPushesTheAddressAfterItsPaddingByteAndRtiReturnsThere) {
    for (int cmos = 0; cmos < 2; ++cmos) {
        SetUp();
        ctx.PC = 0x1000;
        ctx.P = 0x28; // D set
        gMem[0x1000] = 0x00;
        gMem[0xFFFE] = 0x00;
        gMem[0xFFFF] = 0x40;
        gMem[0x4000] = 0x40; // RTI
        EXPECT_EQ(Step(cmos), 7);
        EXPECT_EQ(ctx.PC, 0x4000);
        EXPECT_EQ(gMem[0x01FF], 0x10);
        EXPECT_EQ(gMem[0x01FE], 0x02);
        EXPECT_EQ(gMem[0x01FD], 0x38); // B and bit 5 set
        EXPECT_EQ(ctx.P & 0x04, 0x04);
        EXPECT_EQ(ctx.P & 0x08, cmos ? 0 : 0x08);
        Step(cmos);
        EXPECT_EQ(ctx.PC, 0x1002);
        EXPECT_EQ(ctx.P, 0x38);
    }
}

TEST_F(M6502Test, JmpIndirect) {
    // NMOS: the pointer's high byte comes from the start of its page, as on the chip.
    gMem[0x10FF] = 0x34;
    gMem[0x1000] = 0x12;
    gMem[0x1100] = 0x56;
    Load(0x0200, {0x6C, 0xFF, 0x10});
    Step(false);
    EXPECT_EQ(ctx.PC, 0x1234);
    // 65C02: Read16 of the pointer.
    SetUp();
    gMem[0x10FF] = 0x34;
    gMem[0x1100] = 0x56;
    Load(0x0200, {0x6C, 0xFF, 0x10});
    Step(true);
    EXPECT_EQ(ctx.PC, 0x5634);
    EXPECT_EQ(gRead16Calls.back(), 0x10FF);
    // JMP (abs,X)
    SetUp();
    ctx.X = 4;
    gMem[0x2004] = 0x78;
    gMem[0x2005] = 0x56;
    Load(0x0200, {0x7C, 0x00, 0x20});
    Step(true);
    EXPECT_EQ(ctx.PC, 0x5678);
}

// ---- Undefined and illegal opcodes ----

TEST_F(M6502Test, NmosUndefinedOpcodesAreOneByteStepsOfTheirCount) {
    // Whatever the counter held on entry; an interrupt taken first adds its 7.
    Load(0x0200, {0x02, 0x1F, 0xEA});
    EXPECT_EQ(Step(false, 9), 2);
    EXPECT_EQ(ctx.PC, 0x0201);
    EXPECT_EQ(ctx.CycleTotal, 2u);
    EXPECT_EQ(Step(false, 0), 7);
    EXPECT_EQ(ctx.PC, 0x0202);
    EXPECT_EQ(ctx.A, 0);
    EXPECT_EQ(gMem[0x0000], 0); // nothing written
    Load(0x0300, {0x0B});
    gMem[0xFFFA] = 0x00;
    gMem[0xFFFB] = 0x03;
    ctx.NmiLine = 1;
    ctx.Pending = M6502_PENDING_INT;
    EXPECT_EQ(Step(false, 0), 7 + 2);
    EXPECT_EQ(ctx.PC, 0x0301);
}

// ---- 65C02 additions ----

TEST_F(M6502Test, CmosAdditions) {
    const uint8_t Z = 0x02, N = 0x80, V = 0x40;
    // TSB with A 0x0F on 0x30 writes 0x3F; Z follows A AND the operand (0), as on the chip.
    ctx.A = 0x0F;
    gMem[0x10] = 0x30;
    Load(0x0200, {0x04, 0x10});
    Step(true);
    EXPECT_EQ(gMem[0x10], 0x3F);
    EXPECT_EQ(ctx.P & Z, Z);
    // TRB with A 0x0F on 0x3C writes 0x30; A AND operand is 0x0C: Z clear.
    SetUp();
    ctx.A = 0x0F;
    gMem[0x1234] = 0x3C;
    Load(0x0200, {0x1C, 0x34, 0x12});
    Step(true);
    EXPECT_EQ(gMem[0x1234], 0x30);
    EXPECT_EQ(ctx.P & Z, 0);
    // STZ, INC A, DEC A, PHX/PLY, BIT #, LDA (zp), RMB/SMB.
    SetUp();
    gMem[0x1234] = 0x55;
    gMem[0x20] = 0x00;
    gMem[0x21] = 0x40;
    gMem[0x4000] = 0x99;
    gMem[0x30] = 0xFF;
    gMem[0x31] = 0x00;
    ctx.A = 0xFF;
    ctx.X = 0x77;
    Load(0x0200, {0x9C, 0x34, 0x12, 0x1A, 0x3A, 0xDA, 0x7A, 0x89, 0xC0, 0xB2, 0x20, 0x57, 0x30, 0xC7, 0x31});
    Step(true);
    EXPECT_EQ(gMem[0x1234], 0);
    Step(true);
    EXPECT_EQ(ctx.A, 0x00);
    EXPECT_EQ(ctx.P & Z, Z);
    Step(true);
    EXPECT_EQ(ctx.A, 0xFF);
    EXPECT_EQ(ctx.P & N, N);
    Step(true);
    Step(true);
    EXPECT_EQ(ctx.Y, 0x77);
    ctx.P |= N | V;
    ctx.A = 0x3F;
    Step(true); // BIT #$C0: only Z changes
    EXPECT_EQ(ctx.P & (N | V | Z), N | V | Z);
    Step(true);
    EXPECT_EQ(ctx.A, 0x99);
    Step(true);
    EXPECT_EQ(gMem[0x30], 0xDF); // RMB5
    Step(true);
    EXPECT_EQ(gMem[0x31], 0x10); // SMB4
}

// ---- Interrupts ----

class M6502InterruptTest : public M6502Test {
protected:
    void SetUp() override {
        M6502Test::SetUp();
        gMem[0xFFFA] = 0x00; // NMI 0x0400
        gMem[0xFFFB] = 0x04;
        gMem[0xFFFE] = 0x00; // IRQ 0x0300
        gMem[0xFFFF] = 0x03;
        std::memset(gMem + 0x0200, 0xEA, 0x300); // NOPs everywhere
    }
    void RaiseIrq(bool held) {
        ctx.IrqLine = 1;
        ctx.Pending |= M6502_PENDING_INT | (held ? M6502_PENDING_HELD : 0);
    }
    void RaiseNmi() {
        if (ctx.NmiLine == 0) {
            ctx.NmiLine = 1;
            ctx.Pending |= M6502_PENDING_INT;
        }
    }
};

TEST_F(M6502InterruptTest, IrqWaitsWhileIIsSetAndNmiIsServedAtOnce) {
    for (int cmos = 0; cmos < 2; ++cmos) {
        SetUp();
        ctx.P = 0x2C; // I and D set
        RaiseIrq(false);
        EXPECT_EQ(Step(cmos), 2);
        EXPECT_EQ(ctx.PC, 0x0201);
        RaiseNmi();
        EXPECT_EQ(Step(cmos), 7 + 2);
        EXPECT_EQ(ctx.PC, 0x0401);
        EXPECT_EQ(ctx.NmiLine, 0);
        EXPECT_EQ(ctx.Pending & 1, 1) << "the IRQ line is still raised";
        EXPECT_EQ(gMem[0x01FF], 0x02);
        EXPECT_EQ(gMem[0x01FE], 0x01);
        EXPECT_EQ(gMem[0x01FD], 0x2C); // B clear, bit 5 set
        EXPECT_EQ(ctx.P & 0x04, 0x04);
        EXPECT_EQ(ctx.P & 0x08, cmos ? 0 : 0x08);
    }
}

TEST_F(M6502InterruptTest, AnUnheldIrqIsServedOnce) {
    RaiseIrq(false);
    EXPECT_EQ(Step(false), 7 + 2);
    EXPECT_EQ(ctx.PC, 0x0301);
    EXPECT_EQ(ctx.IrqLine, 0);
    EXPECT_EQ(ctx.Pending, 0);
    ctx.P &= ~0x04;
    Step(false);
    EXPECT_EQ(ctx.PC, 0x0302);
}

TEST_F(M6502InterruptTest, AHeldIrqIsTakenAgainAsSoonAsIIsCleared) {
    gMem[0x0300] = 0x58; // CLI
    RaiseIrq(true);
    EXPECT_EQ(Step(false), 7 + 2);
    EXPECT_EQ(ctx.PC, 0x0301);
    EXPECT_EQ(ctx.IrqLine, 1);
    EXPECT_EQ(ctx.S, 0xFC);
    EXPECT_EQ(Step(false), 7 + 2);
    EXPECT_EQ(ctx.PC, 0x0301);
    EXPECT_EQ(ctx.S, 0xF9);
    EXPECT_EQ(gMem[0x01FC], 0x03);
    EXPECT_EQ(gMem[0x01FB], 0x01);
    // The board drops the line.
    ctx.IrqLine = 0;
    M6502_UpdatePending(ctx);
    EXPECT_EQ(ctx.Pending, M6502_PENDING_HELD);
}

// A main loop counting in zero page with an IRQ raised every 50 cycles: each tick lands in the
// handler, which counts too and returns; the stack holds the interrupted PC and status.
TEST_F(M6502InterruptTest, MainLoopWithAnInterruptEveryTick) {
    for (int cmos = 0; cmos < 2; ++cmos) {
        SetUp();
        // 0x0200: CLI; loop: INC $10; JMP loop
        Load(0x0200, {0x58, 0xE6, 0x10, 0x4C, 0x01, 0x02});
        // 0x0300: PHA; TSX; LDA $0102,X (the pushed status); STA $12; INC $11; PLA; RTI
        Load(0x0300, {0x48, 0xBA, 0xBD, 0x02, 0x01, 0x85, 0x12, 0xE6, 0x11, 0x68, 0x40});
        gMem[0xFFFC] = 0x00;
        gMem[0xFFFD] = 0x02;
        ctx.P = 0;
        // The board's reset: registers and lines cleared, PC from the reset vector.
        ctx.X = ctx.Y = ctx.A = 0;
        ctx.NmiLine = ctx.IrqLine = 0;
        ctx.PC = ctx.Read16(M6502_VECTOR_RESET);
        ctx.P = 0x36;
        ctx.S = 0xFF;
        EXPECT_EQ(ctx.PC, 0x0200);

        uint64_t clock = 0;
        uint64_t nextTick = 50;
        int ticks = 0;
        bool sawStack = false;
        uint8_t cycles = 0;
        while (clock < 5000) {
            if (cmos)
                M65C02_Execute(ctx, cycles);
            else
                M6502_Execute(ctx, cycles);
            clock += ctx.CycleTotal;
            ctx.CycleTotal = 0;
            if (ctx.PC == 0x0301 && !sawStack) {
                // Just entered: the interrupted PC is inside the loop, status with B clear.
                uint16_t ret = static_cast<uint16_t>(gMem[0x01FE] | (gMem[0x01FF] << 8));
                EXPECT_TRUE(ret >= 0x0201 && ret <= 0x0205) << std::hex << ret;
                EXPECT_EQ(gMem[0x01FD] & 0x34, 0x20);
                EXPECT_EQ(ctx.S, 0xFB); // the handler's PHA has run in the same step
                sawStack = true;
            }
            if (clock >= nextTick) {
                RaiseIrq(false);
                ++ticks;
                nextTick += 50;
            }
        }
        EXPECT_TRUE(sawStack);
        // Every tick was served (the last one may still be pending).
        EXPECT_GE(gMem[0x11], ticks - 1);
        EXPECT_LE(gMem[0x11], ticks);
        EXPECT_GT(gMem[0x10], 0);
        EXPECT_EQ(gMem[0x12] & 0x34, 0x20);
    }
}

// ---- Registers and state images ----

TEST_F(M6502Test, GetReg) {
    ctx = {0x1234, 1, 2, 3, 4, 5, 0, 0, 6, 7, nullptr, nullptr, nullptr, nullptr};
    const uint32_t expected[8] = {0x1234, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(M6502_GetReg(ctx, i), expected[i]) << i;
}

TEST_F(M6502Test, StateImageRoundTripsInBothByteOrders) {
    ctx.PC = 0xBEEF;
    ctx.X = 1;
    ctx.Y = 2;
    ctx.S = 0xF3;
    ctx.A = 4;
    ctx.P = 0xA5;
    ctx.CycleTotal = 0x11223344;
    ctx.Pending = 3;
    ctx.NmiLine = 1;
    ctx.IrqLine = 1;
    uint8_t image[M6502_STATE_SIZE];
    M6502_SaveState(ctx, image);
    const uint8_t expected[16] = {0xEF, 0xBE, 1, 2, 0xF3, 4, 0xA5, 0, 0x44, 0x33, 0x22, 0x11, 3, 1, 1, 0};
    EXPECT_EQ(std::memcmp(image, expected, 16), 0);
    for (int i = 16; i < 32; ++i) EXPECT_EQ(image[i], 0) << "callback slots are written as zero";

    // The same machine state written in the other byte order.
    uint8_t swapped[M6502_STATE_SIZE];
    std::memcpy(swapped, image, sizeof image);
    std::swap(swapped[0], swapped[1]);
    std::swap(swapped[8], swapped[11]);
    std::swap(swapped[9], swapped[10]);
    for (int i = 16; i < 32; ++i) swapped[i] = 0xCD; // stored pointers mean nothing

    for (int order = 0; order < 2; ++order) {
        M6502Context loaded = {};
        loaded.Read8 = Read8;
        loaded.Read16 = Read16;
        loaded.Write8 = Write8;
        const uint8_t* cursor = order ? swapped : image;
        ASSERT_EQ(M6502_LoadState(&cursor, cursor + M6502_STATE_SIZE, &loaded, order == 1), 1);
        EXPECT_EQ(cursor, (order ? swapped : image) + M6502_STATE_SIZE);
        EXPECT_EQ(loaded.PC, 0xBEEF);
        EXPECT_EQ(loaded.CycleTotal, 0x11223344u);
        EXPECT_EQ(loaded.S, 0xF3);
        EXPECT_EQ(loaded.P, 0xA5);
        EXPECT_EQ(loaded.Pending, 3);
        EXPECT_EQ(loaded.NmiLine, 1);
        EXPECT_EQ(loaded.IrqLine, 1);
        EXPECT_EQ(loaded.Read8, &Read8) << "the context keeps its callbacks";
        EXPECT_EQ(loaded.Write8, &Write8);
    }
}

TEST_F(M6502Test, ShortStateImageIsRefused) {
    uint8_t image[M6502_STATE_SIZE];
    M6502_SaveState(ctx, image);
    ctx.PC = 0x4444;
    ctx.A = 0x55;
    const uint8_t* cursor = image;
    EXPECT_EQ(M6502_LoadState(&cursor, image + M6502_STATE_SIZE - 1, &ctx, false), 0);
    EXPECT_EQ(cursor, image);
    EXPECT_EQ(ctx.PC, 0x4444);
    EXPECT_EQ(ctx.A, 0x55);
}

// ---- Every opcode from random states ----
//
// Each opcode of both cores runs from sixteen random states (registers, flags with decimal mode
// half of the time, the counter's entry value, pending NMI and IRQ, random memory) and its outcome
// is folded into a checksum per row of sixteen opcodes: the registers, flags, lines and cycles
// after it, and every callback in order with its address, value and the PC and CycleTotal that
// the context showed at the time. The checksums were recorded from the core before it was
// rewritten for speed (the NMOS ones again when its undefined opcodes took their counts): any
// change of a flag, a cycle count, a page-crossing charge or an access shows here, with the row
// it is in.

struct DigestAccess {
    char kind; // r Read8, R Read16, w Write8
    uint16_t address;
    uint16_t value;
    uint16_t pc;         // the context's PC during the callback
    uint32_t cycleTotal; // and its CycleTotal
};
std::vector<DigestAccess> gDigestLog;
const M6502Context* gDigestCpu = nullptr;

uint8_t DigestRead8(uint16_t a) {
    gDigestLog.push_back({'r', a, gMem[a], gDigestCpu->PC, gDigestCpu->CycleTotal});
    return gMem[a];
}
uint16_t DigestRead16(uint16_t a) {
    const uint16_t v = static_cast<uint16_t>(gMem[a] | (gMem[static_cast<uint16_t>(a + 1)] << 8));
    gDigestLog.push_back({'R', a, v, gDigestCpu->PC, gDigestCpu->CycleTotal});
    return v;
}
void DigestWrite8(uint16_t a, uint8_t v) {
    gDigestLog.push_back({'w', a, v, gDigestCpu->PC, gDigestCpu->CycleTotal});
    gMem[a] = v;
}

TEST(M6502Digest, EveryOpcodeOfBothCoresFromRandomStatesMatchesItsDigest) {
    // clang-format off
    const uint32_t kDigests[2][16] = {
        {0xA3DA54B1, 0xEF1D431E, 0x9A3CF011, 0xD48D7469, 0xA4EA9787, 0x0F64BDD1, 0xB2E08933, 0xE435254F,
         0x99BF2D80, 0x73E934B9, 0x581327E7, 0xEC900A1C, 0xA06DEC87, 0xFADB71CA, 0xEA32DA31, 0xA62178ED},
        {0x015F3036, 0xC4B7C149, 0x7B8281B7, 0x1AB17D80, 0xEDF58DD0, 0x99CA1FDA, 0x3669AC3A, 0x3C7344F0,
         0x0CF0C9F2, 0x194AA9A4, 0x60718CFA, 0xEA208178, 0xFCD42501, 0x8A990D56, 0x4C093D05, 0x37BD08FE},
    };
    // clang-format on
    constexpr uint32_t kSeeds = 16;
    static uint8_t pristine[0x10000];
    CpuDigestRandom fill{12345};
    for (uint8_t& b : pristine) b = static_cast<uint8_t>(fill.Next());
    std::memcpy(gMem, pristine, sizeof(gMem));
    uint32_t got[2][16];
    for (int cmos = 0; cmos < 2; cmos++) {
        for (int row = 0; row < 16; row++) {
            uint32_t h = 2166136261u;
            for (int lo = 0; lo < 16; lo++) {
                const int op = row * 16 + lo;
                for (uint32_t seed = 0; seed < kSeeds; seed++) {
                    CpuDigestRandom r{seed * 7919u + static_cast<uint32_t>(op) * 31u +
                                static_cast<uint32_t>(cmos) * 65537u};
                    M6502Context c{};
                    c.Read8 = DigestRead8;
                    c.Read16 = DigestRead16;
                    c.Write8 = DigestWrite8;
                    c.PC = static_cast<uint16_t>(r.Next());
                    c.A = static_cast<uint8_t>(r.Next());
                    c.X = static_cast<uint8_t>(r.Next());
                    c.Y = static_cast<uint8_t>(r.Next());
                    c.S = static_cast<uint8_t>(r.Next());
                    c.P = static_cast<uint8_t>(r.Next());
                    c.CycleTotal = r.Next();
                    uint8_t cycles = static_cast<uint8_t>(r.Next());
                    // No interrupt, NMI, IRQ, held IRQ; NMI with a held IRQ once.
                    static constexpr uint8_t kLines[8] = {0, 1, 2, 3, 0, 1, 2, 4};
                    const uint8_t lines = kLines[seed % 8];
                    c.NmiLine = (lines == 1 || lines == 4) ? 1 : 0;
                    c.IrqLine = lines >= 2 ? 1 : 0;
                    c.Pending = static_cast<uint8_t>((lines != 0 ? M6502_PENDING_INT : 0) |
                                                     (lines >= 3 ? M6502_PENDING_HELD : 0));
                    // The opcode under test wherever the step may start: at PC and at the targets of
                    // the NMI and IRQ vectors, which point at random places.
                    std::vector<uint16_t> touched;
                    auto poke = [&](uint16_t at, uint8_t v) {
                        gMem[at] = v;
                        touched.push_back(at);
                    };
                    const uint16_t nmiTarget = static_cast<uint16_t>(r.Next());
                    const uint16_t irqTarget = static_cast<uint16_t>(r.Next());
                    poke(M6502_VECTOR_NMI, static_cast<uint8_t>(nmiTarget));
                    poke(M6502_VECTOR_NMI + 1, static_cast<uint8_t>(nmiTarget >> 8));
                    poke(M6502_VECTOR_IRQ, static_cast<uint8_t>(irqTarget));
                    poke(M6502_VECTOR_IRQ + 1, static_cast<uint8_t>(irqTarget >> 8));
                    poke(nmiTarget, static_cast<uint8_t>(op));
                    poke(irqTarget, static_cast<uint8_t>(op));
                    poke(c.PC, static_cast<uint8_t>(op));
                    gDigestCpu = &c;
                    gDigestLog.clear();
                    const int result = cmos ? M65C02_Execute(c, cycles) : M6502_Execute(c, cycles);
                    for (uint32_t v :
                         {uint32_t{c.PC}, uint32_t{c.A}, uint32_t{c.X}, uint32_t{c.Y}, uint32_t{c.S},
                          uint32_t{c.P}, c.CycleTotal, uint32_t{c.Pending}, uint32_t{c.NmiLine},
                          uint32_t{c.IrqLine}, uint32_t{cycles}, static_cast<uint32_t>(result)})
                        h = CpuDigest_Fold(h, v);
                    for (const DigestAccess& a : gDigestLog) {
                        h = CpuDigest_Fold(CpuDigest_Fold(CpuDigest_Fold(h, static_cast<uint8_t>(a.kind)), a.address),
                                       a.value);
                        h = CpuDigest_Fold(CpuDigest_Fold(h, a.pc), a.cycleTotal);
                        if (a.kind == 'w') touched.push_back(a.address);
                    }
                    for (uint16_t at : touched) gMem[at] = pristine[at];
                }
            }
            got[cmos][row] = h;
        }
    }
    gDigestCpu = nullptr;
    std::string table;
    char line[16];
    for (int cmos = 0; cmos < 2; cmos++) {
        table += "{";
        for (int row = 0; row < 16; row++) {
            std::snprintf(line, sizeof(line), "0x%08X, ", got[cmos][row]);
            table += line;
        }
        table += "},\n";
    }
    for (int cmos = 0; cmos < 2; cmos++)
        for (int row = 0; row < 16; row++)
            EXPECT_EQ(got[cmos][row], kDigests[cmos][row])
                << (cmos ? "65C02" : "6502") << ", opcodes 0x" << std::hex << row * 16 << "-0x"
                << row * 16 + 15 << "; all rows now:\n"
                << table;
}

// ---- The page table and the runs ----

// A memory per machine for the tests that run two side by side, and a count of the callbacks.
uint8_t* gSideMem = nullptr;
int gSideCalls = 0;
uint8_t SideRead8(uint16_t a) {
    ++gSideCalls;
    return gSideMem[a];
}
uint16_t SideRead16(uint16_t a) {
    ++gSideCalls;
    return static_cast<uint16_t>(gSideMem[a] | (gSideMem[static_cast<uint16_t>(a + 1)] << 8));
}
void SideWrite8(uint16_t a, uint8_t v) {
    ++gSideCalls;
    gSideMem[a] = v;
}

void SideContext(M6502Context& x) {
    x = M6502Context{};
    x.Read8 = SideRead8;
    x.Read16 = SideRead16;
    x.Write8 = SideWrite8;
}

// Two machines side by side on the same random memory, each its own copy, mapped but for the
// callback pages 0x4000-0x47FF; both start at 0x8000.
void StartSideBySide(uint8_t (&mem)[2][0x10000], M6502Context& first, M6502Context& second, uint32_t seed) {
    CpuDigestRandom r{seed};
    for (int i = 0; i < 0x10000; i++) mem[0][i] = mem[1][i] = static_cast<uint8_t>(r.Next());
    for (int i = 0; i < 2; i++) {
        M6502Context& x = i == 0 ? first : second;
        SideContext(x);
        EmuPages_MapRam(&x.Pages, 0x0000, 0x4000, mem[i]);
        EmuPages_MapRam(&x.Pages, 0x4800, 0xB800, mem[i] + 0x4800);
        x.PC = 0x8000;
        x.S = 0xFF;
    }
}

bool SameRegisters(const M6502Context& a, const M6502Context& b) {
    return a.PC == b.PC && a.A == b.A && a.X == b.X && a.Y == b.Y && a.S == b.S && a.P == b.P &&
           a.CycleTotal == b.CycleTotal && a.Pending == b.Pending && a.NmiLine == b.NmiLine &&
           a.IrqLine == b.IrqLine;
}

// The page table changes nothing but the path of an access: every opcode of both cores from random
// states (registers, flags, pending NMI and IRQ, random memory) ends in the same registers, lines,
// cycles and memory whether its bytes go through the callbacks or through the table, with a third
// of the pages mapped as RAM, a third for reads only and a third left to the callbacks, so that
// instructions, operands, pointers and the stack cross between them.
TEST(M6502Pages, MappedPagesGiveTheSameResultsAsTheCallbacks) {
    static uint8_t pristine[0x10000], mem[2][0x10000];
    int compared = 0;
    for (int cmos = 0; cmos < 2; cmos++) {
        for (uint32_t seed = 0; seed < 4; seed++) {
            CpuDigestRandom fill{seed + 101};
            for (uint8_t& b : pristine) b = static_cast<uint8_t>(fill.Next());
            for (int op = 0; op < 256; op++) {
                CpuDigestRandom r{seed * 131u + static_cast<uint32_t>(op) * 7u + static_cast<uint32_t>(cmos) * 3u};
                uint32_t v[8];
                for (uint32_t& x : v) x = r.Next();
                M6502Context runs[2];
                uint8_t cyc[2];
                for (int mapped = 0; mapped < 2; mapped++) {
                    uint8_t* m = mem[mapped];
                    std::memcpy(m, pristine, sizeof(pristine));
                    // The opcode wherever the step may start: at PC and at the interrupt handlers.
                    m[static_cast<uint16_t>(v[0])] = static_cast<uint8_t>(op);
                    m[m[0xFFFA] | (m[0xFFFB] << 8)] = static_cast<uint8_t>(op);
                    m[m[0xFFFE] | (m[0xFFFF] << 8)] = static_cast<uint8_t>(op);
                    M6502Context& x = runs[mapped];
                    SideContext(x);
                    if (mapped) {
                        for (uint32_t page = 0; page < 256; page++) {
                            if (page % 3 == 1) EmuPages_MapRam(&x.Pages, page * 256, 256, m + page * 256);
                            if (page % 3 == 2) EmuPages_MapRead(&x.Pages, page * 256, 256, m + page * 256);
                        }
                    }
                    x.PC = static_cast<uint16_t>(v[0]);
                    x.A = static_cast<uint8_t>(v[1]);
                    x.X = static_cast<uint8_t>(v[2]);
                    x.Y = static_cast<uint8_t>(v[3]);
                    x.S = static_cast<uint8_t>(v[4]);
                    x.P = static_cast<uint8_t>(v[5]);
                    x.CycleTotal = v[6];
                    x.NmiLine = seed == 1 ? 1 : 0;
                    x.IrqLine = seed >= 2 ? 1 : 0;
                    x.Pending = static_cast<uint8_t>((seed != 0 ? M6502_PENDING_INT : 0) |
                                                     (seed == 3 ? M6502_PENDING_HELD : 0));
                    gSideMem = m;
                    // Two steps, the first with a random value in the counter on entry, which
                    // changes nothing.
                    cyc[mapped] = static_cast<uint8_t>(v[7]);
                    for (int step = 0; step < 2; step++) {
                        if (cmos)
                            M65C02_Execute(x, cyc[mapped]);
                        else
                            M6502_Execute(x, cyc[mapped]);
                    }
                }
                const char* core = cmos ? "65C02 opcode 0x" : "6502 opcode 0x";
                EXPECT_TRUE(SameRegisters(runs[0], runs[1])) << core << std::hex << op;
                EXPECT_EQ(cyc[0], cyc[1]) << core << std::hex << op;
                EXPECT_EQ(std::memcmp(mem[0], mem[1], sizeof(pristine)), 0) << core << std::hex << op;
                ++compared;
            }
        }
    }
    gSideMem = nullptr;
    EXPECT_EQ(compared, 2 * 4 * 256);
}

// A run is the steps one at a time without the calls: random code over memory mapped but for a
// few callback pages runs as runs with random thresholds and as single steps side by side. Each
// run must end at the first step that passes its threshold, calls back or runs CLI, PLP or RTI,
// in the same state as the single steps, reporting their count and the last one's cycles; an NMI
// or IRQ raised between runs is taken at the first step.
TEST(M6502Pages, ARunEndsWhereTheSingleStepsSayItShould) {
    static uint8_t mem[2][0x10000];
    for (int cmos = 0; cmos < 2; cmos++) {
        M6502Context run, single;
        StartSideBySide(mem, run, single, static_cast<uint32_t>(cmos) + 7);
        CpuDigestRandom r{static_cast<uint32_t>(cmos) + 70};
        int runs = 0, steps = 0;
        while (runs < 3000) {
            const uint32_t threshold = run.CycleTotal + r.Next() % 40;
            uint8_t last = 0;
            gSideMem = mem[0];
            gSideCalls = 0;
            const uint32_t n =
                cmos ? M65C02_RunUntil(run, threshold, &last) : M6502_RunUntil(run, threshold, &last);
            const bool called = gSideCalls != 0;
            ASSERT_GE(n, 1u);
            gSideMem = mem[1];
            for (uint32_t k = 0; k < n; k++) {
                // The opcode the step runs: at PC, or at the vector of an interrupt taken first.
                const bool nmi = (single.Pending & M6502_PENDING_INT) && single.NmiLine;
                const bool irq = (single.Pending & M6502_PENDING_INT) && single.IrqLine && !(single.P & 0x04);
                const uint16_t vector = nmi ? M6502_VECTOR_NMI : M6502_VECTOR_IRQ;
                const uint16_t at = nmi || irq
                                        ? static_cast<uint16_t>(mem[1][vector] | (mem[1][vector + 1] << 8))
                                        : single.PC;
                const uint8_t op = mem[1][at];
                gSideCalls = 0;
                uint8_t cycles = 0;
                if (cmos)
                    M65C02_Execute(single, cycles);
                else
                    M6502_Execute(single, cycles);
                const bool ends = single.CycleTotal > threshold || gSideCalls != 0 || op == 0x58 ||
                                  op == 0x28 || op == 0x40;
                ASSERT_EQ(ends, k + 1 == n) << "run " << runs << " step " << k << " of " << n;
                if (k + 1 == n) {
                    EXPECT_EQ(last, cycles) << "run " << runs;
                }
            }
            ASSERT_TRUE(SameRegisters(run, single)) << "run " << runs;
            ASSERT_EQ(called, gSideCalls != 0 && n >= 1) << "run " << runs;
            ++runs;
            steps += static_cast<int>(n);
            // The board raises NMI and IRQ between runs now and then.
            for (M6502Context* x : {&run, &single}) {
                if (runs % 37 == 0) x->NmiLine = 1;
                if (runs % 23 == 0) x->IrqLine = 1;
                M6502_UpdatePending(*x);
            }
            // Random code wanders into a stream of BRKs now and then.
            if (runs % 200 == 0) run.PC = single.PC = static_cast<uint16_t>(0x8000 + runs);
            if (run.CycleTotal > 0x10000000) run.CycleTotal = single.CycleTotal = 0;
        }
        ASSERT_EQ(std::memcmp(mem[0], mem[1], sizeof(mem[0])), 0);
        EXPECT_GT(steps, 2 * runs) << "the runs ran long enough to mean something";
    }
    gSideMem = nullptr;
}

// What the chip run in step with the CPU saw: every step's cycles in order, folded; every 50th
// step it raises the CPU's NMI.
uint32_t gEachFold = 0;
int gEachCalls = 0;
M6502Context* gEachCpu = nullptr;
void AfterEachStep(uint8_t cycles) {
    gEachFold = CpuDigest_Fold(gEachFold, cycles);
    if (++gEachCalls % 50 == 0) {
        gEachCpu->NmiLine = 1;
        M6502_UpdatePending(*gEachCpu);
    }
}

// A run with a chip in step is the single steps with the chip after each: random code runs both
// ways side by side, the chip raising NMIs between steps, and ends in the same state with the
// chip having seen the same cycles.
TEST(M6502Pages, ARunWithAChipInStepIsTheSingleStepsWithTheChipAfterEach) {
    static uint8_t mem[2][0x10000];
    M6502Context run, single;
    StartSideBySide(mem, run, single, 99);
    CpuDigestRandom r{990};
    uint32_t fold[2];
    // The runs stop at the first run end past 20000 steps; the single steps take as many.
    int steps = 20000;
    for (int way = 0; way < 2; way++) {
        M6502Context& x = way == 0 ? run : single;
        gSideMem = mem[way];
        gEachCpu = &x;
        gEachFold = 0;
        gEachCalls = 0;
        while (gEachCalls < steps) {
            if (way == 0) {
                M65C02_RunEach(x, x.CycleTotal + r.Next() % 40, AfterEachStep);
            } else {
                uint8_t cycles = 0;
                M65C02_Execute(x, cycles);
                AfterEachStep(cycles);
            }
        }
        fold[way] = gEachFold;
        steps = gEachCalls;
    }
    EXPECT_TRUE(SameRegisters(run, single));
    EXPECT_EQ(fold[0], fold[1]);
    EXPECT_EQ(std::memcmp(mem[0], mem[1], sizeof(mem[0])), 0);
    gSideMem = nullptr;
    gEachCpu = nullptr;
}

// A logged run is the single steps with each step's cycles logged: random code runs both ways
// side by side, the log taken up whenever it is full or a run ends, an NMI raised between runs
// now and then, and ends in the same state with the same cycles logged in order.
TEST(M6502Pages, ALoggedRunIsTheSingleStepsWithEachStepsCyclesLogged) {
    static uint8_t mem[2][0x10000];
    M6502Context run, single;
    StartSideBySide(mem, run, single, 98);
    CpuDigestRandom r{980};
    uint32_t fold[2] = {0, 0};
    int steps[2] = {0, 0};
    uint16_t log[7];
    int logged = 0;
    std::vector<int> nmiAt; // the steps before which an NMI was raised
    size_t nextNmi = 0;
    // The runs stop at the first run end past 20000 steps; the single steps take as many.
    for (int way = 0; way < 2; way++) {
        M6502Context& x = way == 0 ? run : single;
        gSideMem = mem[way];
        while (way == 0 ? steps[0] < 20000 : steps[1] < steps[0]) {
            const bool nmi = way == 0 ? r.Next() % 5 == 0 : nextNmi < nmiAt.size() && nmiAt[nextNmi] == steps[1];
            if (nmi) {
                x.NmiLine = 1;
                M6502_UpdatePending(x);
                if (way == 0) nmiAt.push_back(steps[0]);
                else ++nextNmi;
            }
            if (way == 0) {
                M65C02_RunLogged(x, x.CycleTotal + r.Next() % 40, log, &logged, 7);
                for (int i = 0; i < logged; ++i) fold[0] = CpuDigest_Fold(fold[0], log[i]);
                steps[0] += logged;
                logged = 0;
            } else {
                uint8_t cycles = 0;
                M65C02_Execute(x, cycles);
                fold[1] = CpuDigest_Fold(fold[1], cycles);
                ++steps[1];
            }
        }
        gSideMem = nullptr;
    }
    EXPECT_TRUE(SameRegisters(run, single));
    EXPECT_EQ(fold[0], fold[1]);
    EXPECT_EQ(std::memcmp(mem[0], mem[1], sizeof(mem[0])), 0);
}

// Reads of mapped ROM never reach the callbacks; writes to it reach them, or the discard page.
TEST(M6502Pages, MappedRomAndDiscardedWrites) {
    static uint8_t rom[0x100], flat[0x10000];
    const uint8_t program[] = {
        0xAD, 0x00, 0x20, // 4000 LDA $2000: a callback, the run ends
        0xEA,             // 4003 NOP
        0x8D, 0x10, 0x41, // 4004 STA $4110: dropped
        0x8D, 0x10, 0x40, // 4007 STA $4010: to the callback, the run ends
    };
    std::memcpy(rom, program, sizeof(program));
    flat[0x2000] = 0x5A;
    M6502Context c;
    SideContext(c);
    EmuPages_MapRead(&c.Pages, 0x4000, 0x100, rom);
    EmuPages_MapRead(&c.Pages, 0x4100, 0x100, rom);
    EmuPages_DiscardWrites(&c.Pages, 0x4100, 0x100);
    c.PC = 0x4000;
    gSideMem = flat;
    gSideCalls = 0;
    EXPECT_EQ(M65C02_RunUntil(c, 100), 1u);
    EXPECT_EQ(gSideCalls, 1);
    EXPECT_EQ(c.A, 0x5A);
    EXPECT_EQ(c.PC, 0x4003);
    EXPECT_EQ(c.CycleTotal, 4u);
    uint8_t last = 0;
    EXPECT_EQ(M65C02_RunUntil(c, 100, &last), 3u);
    EXPECT_EQ(gSideCalls, 2);
    EXPECT_EQ(flat[0x4010], 0x5A);
    EXPECT_EQ(flat[0x4110], 0);
    EXPECT_EQ(rom[0x10], 0);
    EXPECT_EQ(c.PC, 0x400A);
    EXPECT_EQ(c.CycleTotal, 4u + 2u + 4u + 4u);
    EXPECT_EQ(last, 4);
    gSideMem = nullptr;
}

// Two CPUs of one board with a memory each; in pages 0x40-0x4F a callback acts on the other CPU.
struct PairBoard {
    uint8_t mem[2][0x10000];
    M6502Context cpu[2];
};
PairBoard* gPair = nullptr;

void MapPairMemory(int i) {
    M6502Context& x = gPair->cpu[i];
    EmuPages_Clear(&x.Pages);
    EmuPages_MapRam(&x.Pages, 0x0000, 0x4000, gPair->mem[i]);
    EmuPages_MapRam(&x.Pages, 0x5000, 0xB000, gPair->mem[i] + 0x5000);
}

void RaiseLine(M6502Context& x, bool nmi) {
    (nmi ? x.NmiLine : x.IrqLine) = 1;
    M6502_UpdatePending(x);
}

template <int I> uint8_t PairRead8(uint16_t a) {
    M6502Context& other = gPair->cpu[1 - I];
    if (I == 1 && (a & 3) == 2) {
        gPair->cpu[1].IrqLine = 0; // the second CPU takes its request
        M6502_UpdatePending(gPair->cpu[1]);
    }
    if (I == 0 && (a & 3) == 3) RaiseLine(other, true);
    return gPair->mem[I][a];
}
template <int I> uint16_t PairRead16(uint16_t a) {
    const uint8_t lo = PairRead8<I>(a);
    return static_cast<uint16_t>(lo | (PairRead8<I>(static_cast<uint16_t>(a + 1)) << 8));
}
template <int I> void PairWrite8(uint16_t a, uint8_t v) {
    gPair->mem[I][a] = v;
    M6502Context& other = gPair->cpu[1 - I];
    if ((a & 3) == 0) RaiseLine(other, I == 1);
    if (I == 0 && (a & 3) == 1) {
        // The first CPU resets the second: a fresh context, its memory mapped again.
        other = M6502Context{};
        other.Read8 = PairRead8<1>;
        other.Read16 = PairRead16<1>;
        other.Write8 = PairWrite8<1>;
        MapPairMemory(1);
        other.PC = static_cast<uint16_t>(gPair->mem[1][0xFFFC] | (gPair->mem[1][0xFFFD] << 8));
        other.S = 0xFF;
        other.P = 0x36;
    }
}

// The first CPU counts, and now and then raises the second's IRQ or NMI or resets it; the second
// copies memory, takes its IRQ back in its handler and raises the first's NMI in its NMI handler.
// The rest of both memories is random.
const uint8_t kPairFirst[] = {
    0x58,             // 8000 CLI
    0xE6, 0x10,       // 8001 loop: INC $10
    0xA5, 0x10,       // 8003 LDA $10
    0x29, 0x0F,       // 8005 AND #$0F
    0xD0, 0x03,       // 8007 BNE +3
    0x8D, 0x00, 0x40, // 8009 STA $4000      the second's IRQ
    0xA5, 0x10,       // 800C LDA $10
    0x29, 0x3F,       // 800E AND #$3F
    0xC9, 0x21,       // 8010 CMP #$21
    0xD0, 0x03,       // 8012 BNE +3
    0x8D, 0x01, 0x40, // 8014 STA $4001      the second reset
    0xA5, 0x10,       // 8017 LDA $10
    0x29, 0x07,       // 8019 AND #$07
    0xD0, 0x03,       // 801B BNE +3
    0xAD, 0x03, 0x40, // 801D LDA $4003      the second's NMI
    0xA2, 0x08,       // 8020 LDX #8
    0xCA,             // 8022 wait: DEX
    0xD0, 0xFD,       // 8023 BNE wait
    0x4C, 0x01, 0x80, // 8025 JMP loop
    0xE6, 0x11,       // 8028 nmi, irq: INC $11
    0x40,             // 802A RTI
};
const uint8_t kPairSecond[] = {
    0x58,             // 9000 CLI
    0xE6, 0x20,       // 9001 loop: INC $20
    0xA6, 0x20,       // 9003 LDX $20
    0xBD, 0x00, 0x50, // 9005 LDA $5000,X
    0x9D, 0x00, 0x60, // 9008 STA $6000,X
    0x4C, 0x01, 0x90, // 900B JMP loop
    0xAD, 0x02, 0x40, // 900E irq: LDA $4002  its request taken
    0xE6, 0x21,       // 9011 INC $21
    0x40,             // 9013 RTI
    0x8D, 0x00, 0x40, // 9014 nmi: STA $4000  the first's NMI
    0x40,             // 9017 RTI
};

void StartPair(PairBoard& board) {
    gPair = &board;
    CpuDigestRandom r{31};
    for (auto& m : board.mem)
        for (uint8_t& b : m) b = static_cast<uint8_t>(r.Next());
    std::memcpy(board.mem[0] + 0x8000, kPairFirst, sizeof(kPairFirst));
    std::memcpy(board.mem[1] + 0x9000, kPairSecond, sizeof(kPairSecond));
    const uint16_t vectors[2][3] = {{0x8028, 0x8000, 0x8028}, {0x9014, 0x9000, 0x900E}};
    for (int i = 0; i < 2; i++) {
        for (int v = 0; v < 3; v++) {
            board.mem[i][0xFFFA + 2 * v] = static_cast<uint8_t>(vectors[i][v]);
            board.mem[i][0xFFFB + 2 * v] = static_cast<uint8_t>(vectors[i][v] >> 8);
        }
    }
    board.cpu[0] = M6502Context{};
    board.cpu[0].Read8 = PairRead8<0>;
    board.cpu[0].Read16 = PairRead16<0>;
    board.cpu[0].Write8 = PairWrite8<0>;
    board.cpu[1] = M6502Context{};
    board.cpu[1].Read8 = PairRead8<1>;
    board.cpu[1].Read16 = PairRead16<1>;
    board.cpu[1].Write8 = PairWrite8<1>;
    for (int i = 0; i < 2; i++) {
        MapPairMemory(i);
        board.cpu[i].PC = vectors[i][1];
        board.cpu[i].S = 0xFF;
        board.cpu[i].P = 0x36;
    }
}

// A pair run is the two CPUs' single steps in turn: two programs whose callbacks raise and lower
// each other's lines and reset the second, run as pair runs up to a threshold of the first's
// cycles and as single steps in turn side by side, the second running every step of the first or
// every third, end in the same state, steps and cycles.
TEST(M6502Pages, APairRunIsTheSingleStepsInTurn) {
    static PairBoard pair, single;
    for (int32_t ratio : {0, 2}) {
        StartPair(pair);
        StartPair(single);
        uint32_t pairSkip = 0, singleSkip = 0;
        uint32_t pairSteps = 0, singleSteps = 0;
        for (int round = 0; round < 400; round++) {
            const uint32_t threshold = 20 + static_cast<uint32_t>(round % 7) * 30;
            gPair = &pair;
            uint8_t last = 0;
            pairSteps += M65C02_RunPair(pair.cpu[0], pair.cpu[1], threshold, ratio, pairSkip, &last);
            gPair = &single;
            uint8_t cycles = 0;
            do {
                cycles = 0;
                M65C02_Execute(single.cpu[0], cycles);
                ++singleSteps;
                if (ratio <= 0 || singleSkip >= static_cast<uint32_t>(ratio)) {
                    singleSkip = 0;
                    uint8_t other = 0;
                    M65C02_Execute(single.cpu[1], other);
                    ++singleSteps;
                } else {
                    ++singleSkip;
                }
            } while (single.cpu[0].CycleTotal <= threshold);
            ASSERT_TRUE(SameRegisters(pair.cpu[0], single.cpu[0])) << "ratio " << ratio << " round " << round;
            ASSERT_TRUE(SameRegisters(pair.cpu[1], single.cpu[1])) << "ratio " << ratio << " round " << round;
            ASSERT_EQ(pairSkip, singleSkip);
            ASSERT_EQ(pairSteps, singleSteps);
            ASSERT_EQ(last, cycles);
            // The board's tick takes the first CPU's cycles.
            pair.cpu[0].CycleTotal = single.cpu[0].CycleTotal = 0;
        }
        EXPECT_EQ(std::memcmp(&pair.mem, &single.mem, sizeof(pair.mem)), 0);
        // The second was reset, took IRQs and NMIs, and raised the first's.
        EXPECT_GE(pair.mem[0][0x10], 1);
        EXPECT_GT(pair.mem[0][0x11], 2);
        EXPECT_GT(pair.mem[1][0x21], 2);
        EXPECT_GT(pairSteps, 400u * 10);
    }
    gPair = nullptr;
}

} // namespace
