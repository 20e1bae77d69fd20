#include "emu/chips/M6821.h"
#include "emu/cpu/M6800.h"
#include "support/CpuDigest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace m6800_test {

// A flat 64 KiB memory that records every callback.
struct Access {
    char kind; // r Read8, R Read16, w Write8, W Write16
    uint16_t address;
    uint16_t value;
    bool operator==(const Access&) const = default;
};

uint8_t gMem[0x10000];
std::vector<Access> gLog;

uint8_t Rd8(uint16_t a) {
    gLog.push_back({'r', a, gMem[a]});
    return gMem[a];
}
uint16_t Rd16(uint16_t a) {
    uint16_t v = static_cast<uint16_t>((gMem[a] << 8) | gMem[static_cast<uint16_t>(a + 1)]);
    gLog.push_back({'R', a, v});
    return v;
}
void Wr8(uint16_t a, uint8_t v) {
    gLog.push_back({'w', a, v});
    gMem[a] = v;
}
void Wr16(uint16_t a, uint16_t v) {
    gLog.push_back({'W', a, v});
    gMem[a] = static_cast<uint8_t>(v >> 8);
    gMem[static_cast<uint16_t>(a + 1)] = static_cast<uint8_t>(v);
}

constexpr uint16_t kOrg = 0x1000;
constexpr uint8_t C = M6800_CC_C, V = M6800_CC_V, Z = M6800_CC_Z, N = M6800_CC_N, I = M6800_CC_I,
                  H = M6800_CC_H;

class M6800Core : public ::testing::Test {
protected:
    M6800Context c{};

    void SetUp() override {
        std::memset(gMem, 0, sizeof(gMem));
        gLog.clear();
        c = M6800Context{};
        c.Read8 = Rd8;
        c.Read16 = Rd16;
        c.Write8 = Wr8;
        c.Write16 = Wr16;
        SetWord(M6800_VECTOR_RESET, kOrg);
        SetWord(M6800_VECTOR_IRQ, 0x2000);
        SetWord(M6800_VECTOR_SWI, 0x3000);
        SetWord(M6800_VECTOR_NMI, 0x4000);
        Reset();
        c.SP = 0x01FF;
    }

    // The board drivers' reset.
    void Reset() {
        c.X = c.SP = c.PC = 0;
        c.A = c.B = c.CCR = 0;
        c.Waiting = 0;
        std::memset(c.Reserved, 0, sizeof(c.Reserved));
        c.NmiLine = c.IrqLine = 0;
        c.PC = c.Read16(M6800_VECTOR_RESET);
        c.CCR = 0x10;
        gLog.clear();
    }

    void SetWord(uint16_t a, uint16_t v) {
        gMem[a] = static_cast<uint8_t>(v >> 8);
        gMem[static_cast<uint16_t>(a + 1)] = static_cast<uint8_t>(v);
    }

    void Load(uint16_t a, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) gMem[a++] = b;
    }

    // One call as the boards make it, with the cycle byte set to entry first.
    int Step(uint8_t entry = 1) {
        uint8_t cycles = entry;
        M6800_Execute(&c, &cycles);
        return cycles;
    }

    void RequestIrq() { // periodic IRQ
        if (c.IrqLine == 0) {
            c.IrqLine = 1;
            c.IntFlags = static_cast<uint8_t>((c.IntFlags | INT_PENDING) & ~IRQ_HELD);
        }
    }
};

// The undefined opcodes.
const std::set<int> kUndefined = {0x00, 0x02, 0x03, 0x04, 0x05, 0x12, 0x13, 0x14, 0x15, 0x18, 0x1A, 0x1C,
                                  0x1D, 0x1E, 0x1F, 0x21, 0x38, 0x3A, 0x3C, 0x3D, 0x41, 0x42, 0x45, 0x4B,
                                  0x4E, 0x51, 0x52, 0x55, 0x5B, 0x5E, 0x61, 0x62, 0x65, 0x6B, 0x71, 0x72,
                                  0x75, 0x7B, 0x83, 0x87, 0x8F, 0x93, 0x9D, 0xA3, 0xB3, 0xC3, 0xC7, 0xCC,
                                  0xCD, 0xCF, 0xD3, 0xDC, 0xDD, 0xE3, 0xEC, 0xED, 0xF3, 0xFC, 0xFD};

// The cycle rules of the instruction set, written independently of the core's table. An undefined
// opcode takes what an instruction of its place on the map takes (0xEC 4).
int ExpectedCycles(uint8_t op) {
    if (op == 0xEC) return 4;
    int hi = op >> 4, lo = op & 0x0F;
    if (hi == 0x2) return 4;
    if (op == 0x08 || op == 0x09 || (hi == 0x3 && !(op == 0x39 || op == 0x3B || op == 0x3E || op == 0x3F)))
        return 4;
    if (op == 0x39) return 5;
    if (op == 0x3B) return 10;
    if (op == 0x3E) return 9;
    if (op == 0x3F) return 12;
    if (hi <= 0x5) return 2;
    if (op == 0x6E) return 4;
    if (op == 0x7E) return 3;
    if (hi == 0x6) return 7;
    if (hi == 0x7) return 6;
    const int mode = hi & 3; // immediate, direct, indexed, extended
    static const int wide[4] = {3, 4, 6, 5}, storeWide[4] = {4, 5, 7, 6}, store[4] = {3, 4, 6, 5},
                     alu[4] = {2, 3, 5, 4}, subroutine[4] = {8, 8, 8, 9};
    if (lo == 0xD) return subroutine[mode]; // BSR, JSR
    if (lo == 0xC || lo == 0xE) return wide[mode];
    if (lo == 0xF) return storeWide[mode];
    if (lo == 0x7) return store[mode];
    return alu[mode];
}

TEST_F(M6800Core, CycleTableFollowsTheInstructionRules) {
    for (int op = 0; op < 256; op++)
        EXPECT_EQ(M6800CycleTable[op], ExpectedCycles(static_cast<uint8_t>(op))) << std::hex << op;
    EXPECT_EQ(256 - kUndefined.size(), 197u);
}

TEST_F(M6800Core, EveryOpcodeReportsItsTableCount) {
    for (int op = 0; op < 256; op++) {
        if (op == 0x3E) continue; // WAI waits; covered below
        SetUp();
        c.X = 0x0400;
        Load(kOrg, {static_cast<uint8_t>(op), 0x00, 0x50});
        EXPECT_EQ(Step(), ExpectedCycles(static_cast<uint8_t>(op))) << std::hex << op;
    }
}

TEST_F(M6800Core, UndefinedOpcodesAreNoOps) {
    for (int op : kUndefined) {
        SetUp();
        c.X = 0x1234;
        c.A = 0x56;
        c.B = 0x78;
        c.CCR = 0x15;
        Load(kOrg, {static_cast<uint8_t>(op), 0x99});
        gLog.clear();
        M6800Context before = c;
        Step();
        EXPECT_EQ(c.PC, kOrg + (op == 0x21 ? 2 : 1)) << std::hex << op;
        EXPECT_EQ(c.X, before.X);
        EXPECT_EQ(c.SP, before.SP);
        EXPECT_EQ(c.A, before.A);
        EXPECT_EQ(c.B, before.B);
        EXPECT_EQ(c.CCR, before.CCR);
        ASSERT_EQ(gLog.size(), 1u) << std::hex << op; // the opcode fetch only
    }
}

struct AccCase {
    const char* name;
    std::vector<uint8_t> code;
    uint8_t a, b, cc;
    uint8_t expA, expB, expCC;
};

class M6800Accumulator : public M6800Core, public ::testing::WithParamInterface<AccCase> {};

TEST_P(M6800Accumulator, ResultAndFlags) {
    const AccCase& t = GetParam();
    for (size_t i = 0; i < t.code.size(); i++) gMem[kOrg + i] = t.code[i];
    c.A = t.a;
    c.B = t.b;
    c.CCR = t.cc;
    Step();
    EXPECT_EQ(c.A, t.expA);
    EXPECT_EQ(c.B, t.expB);
    EXPECT_EQ(c.CCR, t.expCC);
    EXPECT_EQ(c.PC, kOrg + t.code.size());
}

INSTANTIATE_TEST_SUITE_P(
    Families, M6800Accumulator,
    ::testing::Values(
        // read-modify-write on the accumulators
        AccCase{"NegZero", {0x40}, 0x00, 0, 0, 0x00, 0, Z},
        AccCase{"Neg80", {0x40}, 0x80, 0, 0, 0x80, 0, N | V | C},
        AccCase{"Neg01", {0x40}, 0x01, 0, 0, 0xFF, 0, N | C},
        AccCase{"ComB", {0x53}, 0, 0x55, V, 0, 0xAA, N | C},
        AccCase{"LsrToZero", {0x44}, 0x01, 0, N, 0x00, 0, Z | C | V},
        AccCase{"RorCarryIn", {0x46}, 0x01, 0, C, 0x80, 0, N | C},
        AccCase{"AsrKeepsSign", {0x47}, 0x81, 0, 0, 0xC0, 0, N | C},
        AccCase{"AslOverflow", {0x48}, 0x40, 0, 0, 0x80, 0, N | V},
        AccCase{"RolOut", {0x49}, 0x80, 0, 0, 0x00, 0, Z | C | V},
        AccCase{"DecOverflowKeepsC", {0x4A}, 0x80, 0, C, 0x7F, 0, V | C},
        AccCase{"IncOverflow", {0x4C}, 0x7F, 0, 0, 0x80, 0, N | V},
        AccCase{"TstClearsVC", {0x4D}, 0x80, 0, V | C, 0x80, 0, N},
        AccCase{"ClrB", {0x5F}, 0, 0x12, N | V | C, 0, 0, Z},
        // arithmetic and logic with immediates
        AccCase{"AddHalfCarry", {0x8B, 0x08}, 0x08, 0, 0, 0x10, 0, H},
        AccCase{"AddOverflowCarry", {0x8B, 0x80}, 0x80, 0, 0, 0x00, 0, Z | V | C},
        AccCase{"AdcCarryIn", {0x89, 0x00}, 0xFF, 0, C, 0x00, 0, H | Z | C},
        AccCase{"SubBorrowKeepsH", {0x80, 0x01}, 0x00, 0, H, 0xFF, 0, H | N | C},
        AccCase{"SubOverflow", {0x80, 0x01}, 0x80, 0, 0, 0x7F, 0, V},
        AccCase{"SbcBorrowIn", {0x82, 0x00}, 0x00, 0, C, 0xFF, 0, N | C},
        AccCase{"CmpEqual", {0x81, 0x10}, 0x10, 0, N | C, 0x10, 0, Z},
        AccCase{"AndClearsV", {0x84, 0x0F}, 0xF0, 0, V | C, 0x00, 0, Z | C},
        AccCase{"Bit", {0x85, 0x80}, 0xF0, 0, 0, 0xF0, 0, N},
        AccCase{"Eor", {0x88, 0xFF}, 0x0F, 0, 0, 0xF0, 0, N},
        AccCase{"Ora", {0x8A, 0x00}, 0x00, 0, V, 0x00, 0, Z},
        AccCase{"LdaB", {0xC6, 0x80}, 0, 0, V, 0, 0x80, N},
        AccCase{"AddB", {0xCB, 0x01}, 0, 0x7F, 0, 0, 0x80, N | V | H},
        // accumulator to accumulator
        AccCase{"Sba", {0x10}, 0x10, 0x20, 0, 0xF0, 0x20, N | C},
        AccCase{"Cba", {0x11}, 0x20, 0x20, 0, 0x20, 0x20, Z},
        AccCase{"Aba", {0x1B}, 0x19, 0x28, 0, 0x41, 0x28, H},
        AccCase{"Tab", {0x16}, 0x80, 0x00, V, 0x80, 0x80, N},
        AccCase{"Tba", {0x17}, 0x11, 0x00, N, 0x00, 0x00, Z},
        // decimal adjust: H unchanged, V cleared
        AccCase{"Daa41H", {0x19}, 0x41, 0, H, 0x47, 0, H},
        AccCase{"Daa9A", {0x19}, 0x9A, 0, V, 0x00, 0, Z | C},
        AccCase{"DaaKeepsC", {0x19}, 0x00, 0, C, 0x60, 0, C},
        // flag instructions
        AccCase{"Clv", {0x0A}, 0, 0, 0x3F, 0, 0, 0x3D}, AccCase{"Sev", {0x0B}, 0, 0, 0, 0, 0, V},
        AccCase{"Clc", {0x0C}, 0, 0, 0x3F, 0, 0, 0x3E}, AccCase{"Sec", {0x0D}, 0, 0, 0, 0, 0, C},
        AccCase{"Cli", {0x0E}, 0, 0, 0x3F, 0, 0, 0x2F}, AccCase{"Sei", {0x0F}, 0, 0, 0, 0, 0, I}),
    [](const ::testing::TestParamInfo<AccCase>& i) { return std::string(i.param.name); });

TEST_F(M6800Core, DaaAfterDecimalAdditions) {
    // 0x19 + 0x28 = 0x47 and 0x99 + 0x01 = 0x00 carry, in BCD.
    Load(kOrg, {0x86, 0x19, 0x8B, 0x28, 0x19, 0x86, 0x99, 0x8B, 0x01, 0x19});
    Step();
    Step();
    Step();
    EXPECT_EQ(c.A, 0x47);
    EXPECT_FALSE(c.CCR & C);
    Step();
    Step();
    Step();
    EXPECT_EQ(c.A, 0x00);
    EXPECT_EQ(c.CCR & (C | Z), C | Z);
}

TEST_F(M6800Core, IndexRegisterAndCompare) {
    struct Case {
        uint16_t x, m;
        uint8_t ccIn, expCC;
    } cases[] = {
        {0x8000, 0x0001, C, V | C}, // overflow, N clear, C untouched
        {0x1234, 0x1234, C, Z | C},
        {0x1234, 0x1234, 0, Z},
        {0x0000, 0x0001, 0, N},
    };
    for (const Case& t : cases) {
        SetUp();
        c.X = t.x;
        c.CCR = t.ccIn;
        Load(kOrg, {0x8C, static_cast<uint8_t>(t.m >> 8), static_cast<uint8_t>(t.m)});
        EXPECT_EQ(Step(), 3);
        EXPECT_EQ(c.CCR, t.expCC) << std::hex << t.x << " " << t.m;
    }
    SetUp();
    c.X = 0xFFFF;
    c.CCR = N | V | C;
    Load(kOrg, {0x08, 0x09});
    Step();
    EXPECT_EQ(c.X, 0);
    EXPECT_EQ(c.CCR, N | V | C | Z);
    Step();
    EXPECT_EQ(c.X, 0xFFFF);
    EXPECT_EQ(c.CCR, N | V | C);
}

TEST_F(M6800Core, SixteenBitLoadsAndStores) {
    Load(kOrg, {0xCE, 0x80, 0x00, // LDX #$8000
                0xFF, 0x05, 0x00, // STX $0500
                0x8E, 0x00, 0x00, // LDS #$0000
                0x9F, 0x40,       // STS $40
                0xDE, 0x40});     // LDX $40
    Step();
    EXPECT_EQ(c.X, 0x8000);
    EXPECT_EQ(c.CCR & (N | Z | V), N);
    gLog.clear();
    EXPECT_EQ(Step(), 6);
    EXPECT_EQ(gLog.back(), (Access{'W', 0x0500, 0x8000}));
    Step();
    EXPECT_EQ(c.SP, 0);
    EXPECT_EQ(c.CCR & (N | Z | V), Z);
    Step();
    gLog.clear();
    EXPECT_EQ(Step(), 4);
    EXPECT_EQ(gLog.back(), (Access{'R', 0x0040, 0x0000}));
    EXPECT_EQ(c.X, 0);
}

TEST_F(M6800Core, MemoryOperandsAndAccesses) {
    // Indexed addresses wrap: X = 0xFFF0 plus 0x20 is 0x0010.
    c.X = 0xFFF0;
    gMem[0x0010] = 0x7F;
    Load(kOrg, {0x6C, 0x20});
    gLog.clear();
    EXPECT_EQ(Step(), 7);
    EXPECT_EQ(gMem[0x0010], 0x80);
    EXPECT_EQ(gLog, (std::vector<Access>{
                        {'r', kOrg, 0x6C}, {'r', kOrg + 1, 0x20}, {'r', 0x0010, 0x7F}, {'w', 0x0010, 0x80}}));

    // CLR on memory writes without reading; TST only reads.
    SetUp();
    gMem[0x2345] = 0x55;
    Load(kOrg, {0x7F, 0x23, 0x45, 0x7D, 0x23, 0x45});
    gLog.clear();
    Step();
    EXPECT_EQ(gLog, (std::vector<Access>{{'r', kOrg, 0x7F}, {'R', kOrg + 1, 0x2345}, {'w', 0x2345, 0}}));
    gLog.clear();
    EXPECT_EQ(Step(), 6);
    EXPECT_EQ(gLog, (std::vector<Access>{{'r', kOrg + 3, 0x7D}, {'R', kOrg + 4, 0x2345}, {'r', 0x2345, 0}}));

    // STA sets N Z of the stored value and clears V; direct addresses are on page 0.
    SetUp();
    c.A = 0x80;
    c.CCR = V | Z;
    Load(kOrg, {0x97, 0x33});
    EXPECT_EQ(Step(), 4);
    EXPECT_EQ(gMem[0x0033], 0x80);
    EXPECT_EQ(c.CCR, N);
}

TEST_F(M6800Core, Branches) {
    struct Case {
        uint8_t op, cc;
        bool taken;
    } cases[] = {
        {0x20, 0, true},  {0x22, 0, true},  {0x22, Z, false}, {0x23, C | Z, true}, {0x23, 0, false},
        {0x24, C, false}, {0x25, C, true},  {0x26, Z, false}, {0x27, Z, true},     {0x28, V, false},
        {0x29, V, true},  {0x2A, N, false}, {0x2B, N, true},  {0x2C, N | V, true}, {0x2C, N, false},
        {0x2D, V, true},  {0x2E, 0, true},  {0x2E, Z, false}, {0x2F, Z | V, true}, {0x2F, N | V, false},
    };
    for (const Case& t : cases) {
        SetUp();
        c.CCR = t.cc;
        Load(kOrg, {t.op, 0x10});
        EXPECT_EQ(Step(), 4);
        EXPECT_EQ(c.PC, t.taken ? kOrg + 0x12 : kOrg + 2) << std::hex << int(t.op) << " " << int(t.cc);
    }
    SetUp();
    Load(kOrg, {0x20, 0xFE});
    Step();
    EXPECT_EQ(c.PC, kOrg);
}

TEST_F(M6800Core, SubroutinesAndStack) {
    c.X = 0x0600;
    Load(kOrg, {0x8D, 0x10}); // BSR +$10
    EXPECT_EQ(Step(), 8);
    EXPECT_EQ(c.PC, kOrg + 0x12);
    EXPECT_EQ(c.SP, 0x01FD);
    EXPECT_EQ(gMem[0x01FF], 0x02); // low byte first
    EXPECT_EQ(gMem[0x01FE], 0x10);
    Load(kOrg + 0x12, {0xAD, 0x04}); // JSR 4,X
    EXPECT_EQ(Step(), 8);
    EXPECT_EQ(c.PC, 0x0604);
    EXPECT_EQ(gMem[0x01FD], 0x14);
    Load(0x0604, {0x39}); // RTS
    EXPECT_EQ(Step(), 5);
    EXPECT_EQ(c.PC, kOrg + 0x14);
    Load(kOrg + 0x14, {0xBD, 0x07, 0x00}); // JSR $0700
    EXPECT_EQ(Step(), 9);
    EXPECT_EQ(c.PC, 0x0700);

    SetUp();
    c.A = 0xAB;
    Load(kOrg, {0x36, 0x33, 0x30, 0x34, 0x35, 0x31});
    Step(); // PSHA
    EXPECT_EQ(gMem[0x01FF], 0xAB);
    Step(); // PULB
    EXPECT_EQ(c.B, 0xAB);
    EXPECT_EQ(c.SP, 0x01FF);
    Step(); // TSX
    EXPECT_EQ(c.X, 0x0200);
    Step(); // DES
    Step(); // TXS
    EXPECT_EQ(c.SP, 0x01FF);
    Step(); // INS
    EXPECT_EQ(c.SP, 0x0200);

    // A push at address 0 wraps the stack pointer.
    SetUp();
    c.SP = 0x0000;
    c.A = 0x5A;
    Load(kOrg, {0x36});
    Step();
    EXPECT_EQ(gMem[0x0000], 0x5A);
    EXPECT_EQ(c.SP, 0xFFFF);
}

TEST_F(M6800Core, UpperConditionBitsArePlainStorage) {
    Load(kOrg, {0x07, 0x86, 0xFF, 0x06, 0x4F, 0x07});
    Step(); // TPA after reset
    EXPECT_EQ(c.A, 0x10);
    Step();
    Step(); // TAP
    EXPECT_EQ(c.CCR, 0xFF);
    Step(); // CLRA
    Step(); // TPA
    EXPECT_EQ(c.A, 0xF4);
}

TEST_F(M6800Core, MaskedIrqWaitsForTheMaskToClear) {
    c.A = 0x11;
    c.B = 0x22;
    c.X = 0x3344;
    Load(kOrg, {0x01, 0x0E, 0x01});
    Load(0x2000, {0x4C}); // INCA
    RequestIrq();
    EXPECT_EQ(Step(), 2); // I set: only the NOP
    EXPECT_EQ(c.IrqLine, 1);
    EXPECT_EQ(Step(), 2); // CLI
    EXPECT_EQ(Step(), 19 + 2);
    EXPECT_EQ(c.PC, 0x2001);
    EXPECT_EQ(c.A, 0x12);
    EXPECT_EQ(c.IrqLine, 0);
    EXPECT_FALSE(c.IntFlags & INT_PENDING);
    EXPECT_TRUE(c.CCR & I);
    EXPECT_EQ(c.SP, 0x01FF - 7);
    // PC, X, A, B, CCR from the top down; the CCR stacked has I clear.
    const uint8_t stacked[7] = {0x00, 0x22, 0x11, 0x33, 0x44, 0x10, 0x02};
    EXPECT_EQ(std::vector<uint8_t>(gMem + 0x01F9, gMem + 0x0200), std::vector<uint8_t>(stacked, stacked + 7));
}

TEST_F(M6800Core, TransferFromAOrRtiUnmasks) {
    Load(kOrg, {0x4F, 0x06}); // CLRA, TAP
    Load(0x2000, {0x01});
    RequestIrq();
    Step();
    Step();
    EXPECT_EQ(Step(), 21);
    EXPECT_EQ(c.PC, 0x2001);

    // RTI with a stacked CCR whose I is clear lets a requested IRQ in on the next call, and RTI
    // restores all eight bits.
    SetUp();
    Load(0x01F9, {0, 0xC0, 0xAA, 0xBB, 0x12, 0x34, 0x56, 0x78});
    c.SP = 0x01F9;
    Load(kOrg, {0x3B});
    Load(0x2000, {0x01});
    RequestIrq();
    EXPECT_EQ(Step(), 10); // I was set at reset: the IRQ waits for the RTI
    EXPECT_EQ(c.CCR, 0xC0);
    EXPECT_EQ(c.B, 0xAA);
    EXPECT_EQ(c.A, 0xBB);
    EXPECT_EQ(c.X, 0x1234);
    EXPECT_EQ(c.PC, 0x5678);
    EXPECT_EQ(Step(), 21);
    EXPECT_EQ(gMem[0x0200], 0x78); // the return address is where RTI went
}

TEST_F(M6800Core, NmiBeforeIrq) {
    c.CCR = 0;
    Load(kOrg, {0x01});
    Load(0x4000, {0x3B}); // NMI handler: RTI
    Load(0x2000, {0x01});
    c.NmiLine = 1;
    c.IrqLine = 1;
    c.IntFlags = INT_PENDING;
    EXPECT_EQ(Step(), 19 + 10); // NMI entry and its RTI
    EXPECT_EQ(c.NmiLine, 0);
    EXPECT_TRUE(c.IntFlags & INT_PENDING);
    EXPECT_EQ(c.PC, kOrg);
    EXPECT_EQ(Step(), 19 + 2); // now the IRQ
    EXPECT_EQ(c.PC, 0x2001);
}

TEST_F(M6800Core, HeldIrqIsTakenAgain) {
    c.CCR = 0;
    Load(0x2000, {0x3B}); // RTI straight away
    c.IrqLine = 1;
    c.IntFlags = INT_PENDING | IRQ_HELD;
    EXPECT_EQ(Step(), 29);
    EXPECT_EQ(c.IrqLine, 1);
    EXPECT_EQ(Step(), 29); // still high: taken again
    c.IrqLine = 0;         // the board lowers it
    c.IntFlags = 0;
    Load(kOrg, {0x01});
    EXPECT_EQ(Step(), 2);
}

TEST_F(M6800Core, SwiStacksAndUsesItsVector) {
    c.CCR = 0;
    Load(kOrg, {0x3F});
    EXPECT_EQ(Step(), 12);
    EXPECT_EQ(c.PC, 0x3000);
    EXPECT_TRUE(c.CCR & I);
    EXPECT_EQ(gMem[0x01FF], 0x01); // the address after SWI
    EXPECT_EQ(gMem[0x01FE], 0x10);
    EXPECT_EQ(gMem[0x01F9], 0x00); // CCR before I was set
}

TEST_F(M6800Core, Wai) {
    Load(kOrg, {0x3E, 0x4C}); // WAI, INCA
    // Nothing requested: the CPU stays on WAI and reports the entry value.
    EXPECT_EQ(Step(1), 1);
    EXPECT_EQ(Step(3), 3);
    EXPECT_EQ(c.PC, kOrg);
    EXPECT_EQ(c.SP, 0x01FF);

    // A masked IRQ: the next instruction runs in the same call, nothing is stacked.
    RequestIrq();
    EXPECT_EQ(Step(), 9 + 2);
    EXPECT_EQ(c.PC, kOrg + 2);
    EXPECT_EQ(c.A, 1);
    EXPECT_EQ(c.SP, 0x01FF);

    // INT_PENDING raised with neither line: nothing is taken, the next instruction runs.
    SetUp();
    Load(kOrg, {0x3E, 0x4C});
    c.IntFlags = INT_PENDING;
    EXPECT_EQ(Step(), 9 + 2);
    EXPECT_EQ(c.A, 1);

    // A request that arrives while the CPU waits ends the wait: the entry returns to the
    // instruction after WAI, which runs once the handler is done.
    SetUp();
    c.CCR = 0;
    Load(kOrg, {0x3E, 0x4C}); // WAI, INCA
    Load(0x2000, {0x5C, 0x3B});
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(Step(), 1);
    RequestIrq();
    EXPECT_EQ(Step(), 19 + 2);
    EXPECT_EQ(c.B, 1);
    EXPECT_EQ(gMem[0x01FF], 0x01); // return address kOrg + 1
    EXPECT_EQ(gMem[0x01FE], 0x10);
    EXPECT_EQ(Step(), 10);
    EXPECT_EQ(c.PC, kOrg + 1);
    EXPECT_EQ(Step(), 2);
    EXPECT_EQ(c.A, 1);
}

TEST_F(M6800Core, WaiChainsAreBoundedPerCall) {
    // Memory full of WAI with a masked IRQ raised: every call ends after at most two of them.
    std::memset(gMem, 0x3E, sizeof(gMem));
    c.PC = 0x0100;
    RequestIrq();
    EXPECT_EQ(Step(), 18);
    EXPECT_EQ(c.PC, 0x0102);
}

TEST_F(M6800Core, RunUntilIsBoundedByItsCalls) {
    // Memory of undefined opcodes, 2 cycles each: the calls run out first.
    c.PC = 0x0000;
    EXPECT_EQ(M6800_RunUntil(&c, 1000, 400), 0);
    EXPECT_EQ(c.CycleCount, 800u);
    EXPECT_EQ(c.PC, 400);

    SetUp();
    Load(kOrg, {0x20, 0xFE}); // BRA *
    EXPECT_EQ(M6800_RunUntil(&c, 1000, 5000), 1);
    EXPECT_EQ(c.CycleCount, 1004u);
}

// A board callback made during a run learns how many of the run's calls are finished (the call
// making it is not); the run reports how many it made.
std::vector<uint32_t> gCallsAtWrite;
TEST_F(M6800Core, RunCallsCountsTheFinishedCallsForACallback) {
    gCallsAtWrite.clear();
    c.Write8 = [](uint16_t a, uint8_t v) {
        gCallsAtWrite.push_back(M6800_RunCalls());
        gMem[a] = v;
    };
    // NOP, NOP, STAA $2000, NOP, STAA $2001, BRA *
    Load(kOrg, {0x01, 0x01, 0xB7, 0x20, 0x00, 0x01, 0xB7, 0x20, 0x01, 0x20, 0xFE});
    uint32_t made = 0;
    EXPECT_EQ(M6800_RunUntil(&c, 1000, 40, nullptr, &made), 0);
    EXPECT_EQ(made, 40u);
    EXPECT_EQ(gCallsAtWrite, (std::vector<uint32_t>{2, 4}));
    EXPECT_EQ(M6800_RunCalls(), 0u); // no run in progress
}

TEST_F(M6800Core, StateImageRoundTripsInBothByteOrders) {
    c.X = 0x1234;
    c.SP = 0x5678;
    c.PC = 0x9ABC;
    c.A = 0x11;
    c.B = 0x22;
    c.CCR = 0xD5;
    c.CycleCount = 0x01020304;
    c.IntFlags = INT_PENDING | IRQ_HELD;
    c.NmiLine = 1;
    c.IrqLine = 1;
    c.Waiting = 1;
    for (bool swapped : {false, true}) {
        uint8_t image[M6800_STATE_SIZE + 4];
        std::memset(image, 0xEE, sizeof(image));
        M6800_SaveState(&c, image, swapped);
        EXPECT_EQ(image[M6800_STATE_SIZE], 0xEE);                  // nothing past the image
        for (int i = 20; i < 36; i++) EXPECT_EQ(image[i], 0) << i; // callback slots
        EXPECT_EQ(image[4], swapped ? 0x9A : 0xBC);
        EXPECT_EQ(image[12], swapped ? 0x01 : 0x04);

        M6800Context d{};
        d.Read8 = Rd8;
        const uint8_t* cursor = image;
        ASSERT_EQ(M6800_LoadState(&cursor, image + M6800_STATE_SIZE, &d, swapped), 1);
        EXPECT_EQ(cursor, image + M6800_STATE_SIZE);
        EXPECT_EQ(d.X, c.X);
        EXPECT_EQ(d.SP, c.SP);
        EXPECT_EQ(d.PC, c.PC);
        EXPECT_EQ(d.A, c.A);
        EXPECT_EQ(d.B, c.B);
        EXPECT_EQ(d.CCR, c.CCR);
        EXPECT_EQ(d.CycleCount, c.CycleCount);
        EXPECT_EQ(d.IntFlags, c.IntFlags);
        EXPECT_EQ(d.NmiLine, 1);
        EXPECT_EQ(d.IrqLine, 1);
        EXPECT_EQ(d.Waiting, 1);
        EXPECT_EQ(d.Read8, Rd8); // callbacks are the board's, never taken from the image
        EXPECT_EQ(d.Read16, nullptr);
    }
}

TEST_F(M6800Core, StateImageByteOrderAndShortImages) {
    uint8_t image[M6800_STATE_SIZE] = {};
    image[4] = 0x12;
    image[5] = 0x34;
    for (int i = 20; i < 36; i++) image[i] = 0x77; // slot words are ignored
    const uint8_t* cursor = image;
    ASSERT_EQ(M6800_LoadState(&cursor, image + sizeof(image), &c, true), 1);
    EXPECT_EQ(c.PC, 0x1234);
    cursor = image;
    ASSERT_EQ(M6800_LoadState(&cursor, image + sizeof(image), &c, false), 1);
    EXPECT_EQ(c.PC, 0x3412);
    EXPECT_EQ(c.Write16, Wr16);

    cursor = image;
    c.PC = 0x4444;
    EXPECT_EQ(M6800_LoadState(&cursor, image + sizeof(image) - 1, &c, false), 0);
    EXPECT_EQ(cursor, image);
    EXPECT_EQ(c.PC, 0x4444);
}

// A whole program: a counting loop with a periodic IRQ at every tick whose handler counts the
// ticks, run the way the boards run their step.
TEST_F(M6800Core, ProgramWithPeriodicInterrupt) {
    Load(kOrg, {0x8E, 0x01, 0xFF,   // LDS #$01FF
                0xCE, 0x00, 0x00,   // LDX #0
                0x0E,               // CLI
                0x08,               // loop: INX
                0x20, 0xFD});       // BRA loop
    Load(0x2000, {0x7C, 0x00, 0x80, // INC $0080
                  0x3B});           // RTI
    int ticks = 0;
    bool checkedStack = false;
    for (int i = 0; i < 20000 && ticks < 10; i++) {
        uint8_t cycles = 1;
        bool entering = (c.IntFlags & INT_PENDING) && !(c.CCR & I);
        M6800_Execute(&c, &cycles);
        c.CycleCount += cycles;
        if (entering && !checkedStack) {
            // Stacked: the interrupted instruction's address, X, A, B and CCR with I clear.
            checkedStack = true;
            EXPECT_EQ(c.SP, 0x01F8);
            uint16_t pc = static_cast<uint16_t>((gMem[0x01FE] << 8) | gMem[0x01FF]);
            EXPECT_TRUE(pc == kOrg + 7 || pc == kOrg + 8) << std::hex << pc;
            EXPECT_FALSE(gMem[0x01F9] & I);
            EXPECT_EQ(c.PC, 0x2003); // the handler's first instruction ran in the same call
        }
        if (c.CycleCount > 1000) {
            c.CycleCount = 0;
            ticks++;
            RequestIrq();
        }
    }
    EXPECT_TRUE(checkedStack);
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(gMem[0x0080], 9); // the tenth request is still pending
    EXPECT_GT(c.X, 1000);
}

// A PIA's CA1 edge drives a level IRQ; the handler reads the port, which clears the flag and
// lowers the line.
uint8_t gPiaLines;
M6800Context* gPiaCpu;

void PiaIrq(uint8_t level) {
    M6800Context* c = gPiaCpu;
    if (level) {
        if (c->IrqLine == 0) {
            c->IrqLine = 1;
            c->IntFlags |= INT_PENDING | IRQ_HELD;
        }
    } else {
        c->IrqLine = 0;
        c->IntFlags = static_cast<uint8_t>((c->IntFlags & ~INT_PENDING) | (c->NmiLine ? INT_PENDING : 0));
    }
}

uint8_t PiaRd8(uint16_t a) {
    if ((a & 0xFFFC) == 0x8000) return M6821_Read(0, a & 3);
    return gMem[a];
}
void PiaWr8(uint16_t a, uint8_t v) {
    if ((a & 0xFFFC) == 0x8000)
        M6821_Write(0, a & 3, v);
    else
        gMem[a] = v;
}
uint16_t PiaRd16(uint16_t a) {
    return static_cast<uint16_t>((PiaRd8(a) << 8) | PiaRd8(static_cast<uint16_t>(a + 1)));
}

TEST_F(M6800Core, ProgramServesPiaInterrupt) {
    std::memset(M6821Chips, 0, sizeof(M6821Chips));
    M6821_ClearHandlers();
    M6821HandlerBlocks[0].IrqA = PiaIrq;
    M6821HandlerBlocks[0].InputA = [] { return gPiaLines; };
    gPiaCpu = &c;
    c.Read8 = PiaRd8;
    c.Read16 = PiaRd16;
    c.Write8 = PiaWr8;
    Load(kOrg, {0x86, 0x05,         // LDAA #$05: port register, CA1 flag drives IRQA, falling edge
                0xB7, 0x80, 0x01,   // STAA $8001
                0x0E,               // CLI
                0x20, 0xFE});       // BRA *
    Load(0x2000, {0xB6, 0x80, 0x00, // LDAA $8000: read the port, clear the flag
                  0x97, 0x90,       // STAA $90
                  0x3B});           // RTI
    for (int i = 0; i < 3; i++) Step();
    gPiaLines = 0xA5;
    M6821_SetCA1(0, 1);
    M6821_SetCA1(0, 0); // falling edge
    EXPECT_EQ(c.IrqLine, 1);
    Step(); // entry and the port read
    EXPECT_EQ(c.IrqLine, 0);
    Step();
    Step();
    EXPECT_EQ(gMem[0x0090], 0xA5);
    EXPECT_EQ(c.PC, kOrg + 6);
    EXPECT_FALSE(c.CCR & I);
    M6821_ClearHandlers();
}

// ---- Every opcode over random states ----

// Runs every opcode from several random machine states (registers, flags, the interrupt lines,
// a wait in progress, random memory and vectors, the registers and memory bytes often at the
// values where flags change): one M6800_Execute with the state's entry value,
// then a short M6800_RunUntil over whatever the memory holds next. What each did is folded into
// one digest per row of 16 opcodes: the cycle byte, the registers, the wait and interrupt fields,
// CycleCount, the run's answer and every memory access in order. The digests were taken from the
// core as its rules above were first checked (and again when the undefined opcodes took their
// counts), so any change of a flag, a cycle count, a register, an interrupt entry or an access of
// any instruction shows here, with the row it is in.
constexpr auto Fold = CpuDigest_Fold;

uint32_t FoldContext(uint32_t h, const M6800Context& x) {
    for (uint32_t v :
         {uint32_t{x.X}, uint32_t{x.SP}, uint32_t{x.PC}, uint32_t{x.A}, uint32_t{x.B}, uint32_t{x.CCR},
          uint32_t{x.Waiting}, x.CycleCount, uint32_t{x.IntFlags}, uint32_t{x.NmiLine}, uint32_t{x.IrqLine}})
        h = Fold(h, v);
    return h;
}

uint32_t FoldLog(uint32_t h) {
    for (const Access& a : gLog) h = Fold(Fold(Fold(h, static_cast<uint8_t>(a.kind)), a.address), a.value);
    return h;
}

struct Lcg : CpuDigestRandom {
    // Half the time one of the values at which flags change, else any byte.
    uint8_t Edgy() {
        static const uint8_t kEdges[] = {0x00, 0x01, 0x09, 0x0F, 0x10, 0x7E,
                                         0x7F, 0x80, 0x81, 0x99, 0xFE, 0xFF};
        const uint32_t v = Next();
        return (v & 0x100) ? kEdges[(v >> 9) % sizeof(kEdges)] : static_cast<uint8_t>(v);
    }
    uint16_t EdgyWord() {
        const uint8_t high = Edgy();
        return static_cast<uint16_t>((high << 8) | Edgy());
    }
};

// The interrupt and wait state of a random machine state, by its seed.
void SetInterruptState(M6800Context& x, uint32_t seed) {
    switch (seed % 8) {
    case 1: // an edge IRQ
        x.IrqLine = 1;
        x.IntFlags = INT_PENDING;
        break;
    case 2: // a level IRQ
        x.IrqLine = 1;
        x.IntFlags = INT_PENDING | IRQ_HELD;
        break;
    case 3:
        x.NmiLine = 1;
        x.IntFlags = INT_PENDING;
        break;
    case 4:
        x.NmiLine = 1;
        x.IrqLine = 1;
        x.IntFlags = INT_PENDING;
        break;
    case 5: // pending with neither line
        x.IntFlags = INT_PENDING;
        break;
    case 6: // waiting in WAI when an IRQ comes
        x.Waiting = 1;
        x.IrqLine = 1;
        x.IntFlags = INT_PENDING;
        break;
    case 7:
        x.Waiting = 1;
        break;
    default:
        break;
    }
}

TEST_F(M6800Core, EveryOpcodeFromRandomStatesMatchesItsDigest) {
    // clang-format off
    const uint32_t kDigests[16] = {
        0x5BCBE398, 0x75D914FF, 0x3B756CAD, 0xE9E265E1, 0x9FD5197B, 0x0C618959, 0x44F3E244, 0x345C0044,
        0xB5D35AB2, 0x0FED36F2, 0xAF7E6091, 0x8B53E82D, 0xB48F650D, 0x13FCA192, 0x86547B1A, 0xAC28159C,
    };
    // clang-format on
    constexpr uint32_t kSeeds = 16;
    static uint8_t pristine[kSeeds][0x10000];
    for (uint32_t seed = 0; seed < kSeeds; seed++) {
        Lcg r{seed + 1};
        for (uint8_t& b : pristine[seed]) b = r.Edgy();
    }
    uint32_t got[16];
    for (int row = 0; row < 16; row++) {
        uint32_t h = 2166136261u;
        for (int lo = 0; lo < 16; lo++) {
            const int op = row * 16 + lo;
            for (uint32_t seed = 0; seed < kSeeds; seed++) {
                std::memcpy(gMem, pristine[seed], sizeof(gMem));
                Lcg r{seed * 7919u + static_cast<uint32_t>(op) * 31u};
                c = M6800Context{};
                c.Read8 = Rd8;
                c.Read16 = Rd16;
                c.Write8 = Wr8;
                c.Write16 = Wr16;
                c.PC = static_cast<uint16_t>(r.Next());
                gMem[c.PC] = static_cast<uint8_t>(op);
                c.X = r.EdgyWord();
                c.SP = static_cast<uint16_t>(r.Next());
                c.A = r.Edgy();
                c.B = r.Edgy();
                c.CCR = static_cast<uint8_t>(r.Next());
                c.CycleCount = seed * 1000;
                SetInterruptState(c, seed);
                gLog.clear();
                uint8_t cycles = (seed & 8) ? 1 : 7;
                M6800_Execute(&c, &cycles);
                h = FoldLog(FoldContext(Fold(h, cycles), c));
                gLog.clear();
                const int reached = M6800_RunUntil(&c, c.CycleCount + 12, 3);
                h = FoldLog(FoldContext(Fold(h, static_cast<uint32_t>(reached)), c));
            }
        }
        got[row] = h;
    }
    std::string table;
    char line[16];
    for (int row = 0; row < 16; row++) {
        std::snprintf(line, sizeof(line), "0x%08X, ", got[row]);
        table += line;
    }
    for (int row = 0; row < 16; row++)
        EXPECT_EQ(got[row], kDigests[row])
            << "opcodes 0x" << std::hex << row * 16 << "-0x" << row * 16 + 15 << "; all rows now:\n"
            << table;
}

// The page table changes nothing but the path of an access: every opcode from random states
// (registers, flags, the interrupt lines, a wait, random memory) ends in the same registers,
// cycles and memory whether its bytes go through the callbacks or through mapped pages, for one
// M6800_Execute and a run of 40 calls after it: with two of every three pages mapped, so that
// instructions, operands and the stack cross between the two, or with every page mapped.
TEST_F(M6800Core, MappedPagesGiveTheSameResultsAsTheCallbacks) {
    constexpr uint32_t kSeeds = 8;
    static uint8_t pristine[0x10000], after[0x10000];
    int compared = 0;
    for (uint32_t seed = 0; seed < kSeeds; seed++) {
        Lcg fill{seed + 101};
        for (uint8_t& b : pristine) b = fill.Edgy();
        for (int op = 0; op < 256; op++) {
            Lcg r{seed * 131u + static_cast<uint32_t>(op) * 7u};
            const uint16_t pc = static_cast<uint16_t>(r.Next());
            uint16_t regs[5];
            for (uint16_t& v : regs) v = static_cast<uint16_t>(r.Next());
            M6800Context runs[2];
            uint8_t cycles[2], last[2];
            int reached[2];
            for (int mapped = 0; mapped < 2; mapped++) {
                std::memcpy(gMem, pristine, sizeof(gMem));
                gMem[pc] = static_cast<uint8_t>(op);
                M6800Context& x = runs[mapped];
                x = M6800Context{};
                x.Read8 = Rd8;
                x.Read16 = Rd16;
                x.Write8 = Wr8;
                x.Write16 = Wr16;
                if (mapped)
                    for (uint32_t p = 0; p < 256; p++)
                        if ((seed & 1) || p % 3 != 0) EmuPages_MapRam(&x.Pages, p * 256, 256, gMem + p * 256);
                x.PC = pc;
                x.X = regs[0];
                x.SP = regs[1];
                x.A = static_cast<uint8_t>(regs[2]);
                x.B = static_cast<uint8_t>(regs[3]);
                x.CCR = static_cast<uint8_t>(regs[4]);
                x.CycleCount = 7;
                SetInterruptState(x, seed / 2 + (seed & 1) * 4);
                cycles[mapped] = (seed & 2) ? 1 : 7;
                M6800_Execute(&x, &cycles[mapped]);
                last[mapped] = 0;
                reached[mapped] = M6800_RunUntil(&x, x.CycleCount + 200, 40, &last[mapped]);
                if (!mapped) std::memcpy(after, gMem, sizeof(after));
            }
            const M6800Context &a = runs[0], &b = runs[1];
            EXPECT_EQ(std::vector<int>({a.X, a.SP, a.PC, a.A, a.B, a.CCR, a.Waiting, a.IntFlags, a.NmiLine,
                                        a.IrqLine, cycles[0], last[0], reached[0]}),
                      std::vector<int>({b.X, b.SP, b.PC, b.A, b.B, b.CCR, b.Waiting, b.IntFlags, b.NmiLine,
                                        b.IrqLine, cycles[1], last[1], reached[1]}))
                << "seed " << seed << ", opcode 0x" << std::hex << op;
            EXPECT_EQ(a.CycleCount, b.CycleCount) << "seed " << seed << ", opcode 0x" << std::hex << op;
            EXPECT_EQ(std::memcmp(after, gMem, sizeof(after)), 0)
                << "seed " << seed << ", opcode 0x" << std::hex << op;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 8 * 256);
}

// Reads of mapped ROM never reach the callbacks; writes to it reach them, or the discard page.
TEST_F(M6800Core, MappedRomAndDiscardedWrites) {
    static uint8_t rom[0x100];
    const uint8_t program[] = {0xB6, 0x20, 0x00,  // LDAA $2000
                               0xB7, 0x40, 0x10,  // STAA $4010
                               0xB7, 0x41, 0x10}; // STAA $4110
    std::memcpy(rom, program, sizeof(program));
    EmuPages_MapRead(&c.Pages, 0x4000, 0x100, rom);
    EmuPages_MapRead(&c.Pages, 0x4100, 0x100, rom);
    EmuPages_DiscardWrites(&c.Pages, 0x4100, 0x100);
    gMem[0x2000] = 0x5A;
    c.PC = 0x4000;
    uint8_t last = 0;
    EXPECT_EQ(M6800_RunUntil(&c, 12, 10, &last), 1);
    EXPECT_EQ(c.A, 0x5A);
    EXPECT_EQ(c.PC, 0x4009);
    EXPECT_EQ(gLog, (std::vector<Access>{{'r', 0x2000, 0x5A}, {'w', 0x4010, 0x5A}}));
    EXPECT_EQ(rom[0x10], 0);
    EXPECT_EQ(c.CycleCount, 14u); // 4 + 5 + 5
    EXPECT_EQ(last, 5);
}

} // namespace m6800_test
