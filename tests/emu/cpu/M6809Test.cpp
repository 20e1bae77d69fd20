#include "emu/cpu/M6809.h"
#include "support/CpuDigest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace m6809_test {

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
constexpr uint8_t C = M6809_CC_C, V = M6809_CC_V, Z = M6809_CC_Z, N = M6809_CC_N, I = M6809_CC_I,
                  H = M6809_CC_H, F = M6809_CC_F, E = M6809_CC_E;

// A context with the recording callbacks and nothing else.
void Fresh(M6809Context& x) {
    x = M6809Context{};
    M6809_Init(&x);
    x.Read8 = Rd8;
    x.Read16 = Rd16;
    x.Write8 = Wr8;
    x.Write16 = Wr16;
}

class M6809Core : public ::testing::Test {
protected:
    M6809Context c{};
    uint8_t cycles = 0;

    void SetUp() override {
        std::memset(gMem, 0, sizeof(gMem));
        Fresh(c);
        SetWord(M6809_VECTOR_RESET, kOrg);
        SetWord(M6809_VECTOR_IRQ, 0x2000);
        SetWord(M6809_VECTOR_FIRQ, 0x3000);
        // The board drivers' reset.
        c.SetPC(c.Read16(M6809_VECTOR_RESET));
        c.SetX(0);
        c.SetY(0);
        c.SetU(0);
        c.SetS(0x8000);
        c.SetDP(0);
        c.SetCCR(0);
        c.SetD(0);
        c.CycleCount = 0;
        c.SetIrqPending(0);
        gLog.clear();
    }

    void SetWord(uint16_t a, uint16_t v) {
        gMem[a] = static_cast<uint8_t>(v >> 8);
        gMem[static_cast<uint16_t>(a + 1)] = static_cast<uint8_t>(v);
    }

    void Load(uint16_t a, const std::vector<uint8_t>& bytes) {
        for (uint8_t b : bytes) gMem[a++] = b;
    }

    // Runs one instruction; returns the cycle byte.
    int Step() {
        lastResult = M6809_Execute(&c, &cycles);
        return cycles;
    }
    uint8_t lastResult = 0;
};

// ---- Cycle tables, written from the instruction rules independently of the core's tables ----

const std::set<int> kUndefinedPage1 = {0x01, 0x02, 0x05, 0x0B, 0x14, 0x15, 0x18, 0x1B, 0x38, 0x3E, 0x41,
                                       0x42, 0x45, 0x4B, 0x4E, 0x51, 0x52, 0x55, 0x5B, 0x5E, 0x61, 0x62,
                                       0x65, 0x6B, 0x71, 0x72, 0x75, 0x7B, 0x87, 0x8F, 0xC7, 0xCD, 0xCF};

// An undefined opcode takes what an instruction of its place on the map takes: the read-modify-write
// rows their mode's count, the inherent rows their shortest count, the stores the immediate load's.
int ExpectedPage1(int op) {
    const int hi = op >> 4, lo = op & 0xF, mode = hi & 3; // immediate, direct, indexed, extended
    switch (hi) {
    case 0x0:
        return 6; // JMP direct 6 too
    case 0x4:
    case 0x5:
        return lo == 0x3 ? 7 : 2;
    case 0x6:
        return lo == 0xE ? 3 : 6;
    case 0x7:
        return lo == 0xE ? 3 : 7;
    case 0x2:
        return 3;
    case 0x1: {
        const int t[16] = {0, 0, 2, 2, 2, 2, 5, 9, 2, 2, 3, 2, 3, 2, 8, 7};
        return t[lo];
    }
    case 0x3: {
        const int t[16] = {4, 4, 4, 4, 5, 5, 5, 5, 3, 5, 3, 6, 21, 11, 3, 19};
        return t[lo];
    }
    default:
        break;
    }
    const bool aRows = hi < 0xC;
    const int wide[4] = {4, 6, 6, 7}, load16[4] = {3, 5, 5, 6}, store16[4] = {3, 5, 5, 6},
              store8[4] = {2, 4, 4, 5}, alu[4] = {2, 4, 4, 5}, jsr[4] = {7, 7, 7, 8};
    if (lo == 0x3) return wide[mode];
    if (lo == 0xC) return aRows ? wide[mode] : load16[mode];
    if (lo == 0xD) return aRows ? jsr[mode] : store16[mode];
    if (lo == 0xE) return load16[mode];
    if (lo == 0xF) return store16[mode];
    if (lo == 0x7) return store8[mode];
    return alu[mode];
}

// The instructions of page 2; 0 for the opcodes it leaves undefined.
int DefinedPage2(int op) {
    if (op >= 0x21 && op <= 0x2F) return 5;
    const int hi = op >> 4, lo = op & 0xF, mode = hi & 3;
    const int cmp[4] = {5, 7, 7, 8}, load[4] = {4, 6, 6, 7}, store[4] = {0, 6, 6, 7};
    if (hi < 0x8) return 0;
    if (hi < 0xC && (lo == 0x3 || lo == 0xC)) return cmp[mode];
    if (lo == 0xE) return load[mode];
    if (lo == 0xF) return store[mode];
    return 0;
}

int DefinedPage3(int op) {
    const int hi = op >> 4, lo = op & 0xF;
    const int cmp[4] = {5, 7, 7, 8};
    if (hi >= 0x8 && hi < 0xC && (lo == 0x3 || lo == 0xC)) return cmp[hi & 3];
    return 0;
}

// An opcode undefined behind a prefix takes what page 1's opcode of that byte takes, and a cycle
// for the prefix (a second prefix a cycle of its own).
int BehindPrefix(int defined, int op) {
    if (defined != 0) return defined;
    return 1 + (op == 0x10 || op == 0x11 ? 1 : ExpectedPage1(op));
}
int ExpectedPage2(int op) {
    return BehindPrefix(DefinedPage2(op), op);
}
int ExpectedPage3(int op) {
    return BehindPrefix(DefinedPage3(op), op);
}

TEST_F(M6809Core, CycleTablesFollowTheInstructionRules) {
    for (int op = 0; op < 256; op++) {
        if (op != 0x10 && op != 0x11) {
            EXPECT_EQ(M6809CycleTable[op], ExpectedPage1(op)) << std::hex << op;
        }
        EXPECT_EQ(M6809Page2CycleTable[op], ExpectedPage2(op)) << std::hex << op;
        EXPECT_EQ(M6809Page3CycleTable[op], ExpectedPage3(op)) << std::hex << op;
    }
    EXPECT_EQ(M6809CycleTable[0x10], 0);
    EXPECT_EQ(M6809CycleTable[0x11], 0);
}

TEST_F(M6809Core, EveryOpcodeReportsItsCount) {
    // The byte after the opcode is 0x84 (,X: no indexed extra) wherever a postbyte is read.
    for (int op = 0; op < 256; op++) {
        if (op == 0x10 || op == 0x11) continue;
        SetUp();
        c.SetX(0x0400);
        Load(kOrg, {static_cast<uint8_t>(op), 0x84, 0x00});
        EXPECT_EQ(Step(), ExpectedPage1(op)) << std::hex << op;
        EXPECT_EQ(c.CycleCount, static_cast<uint32_t>(ExpectedPage1(op)));
        EXPECT_EQ(lastResult, kUndefinedPage1.count(op) && op != 0x01 ? 1 : 0) << std::hex << op;
    }
    for (int page = 0x10; page <= 0x11; page++) {
        for (int op = 0; op < 256; op++) {
            SetUp();
            c.SetX(0x0400);
            Load(kOrg, {static_cast<uint8_t>(page), static_cast<uint8_t>(op), 0x84, 0x00});
            const bool defined = (page == 0x10 ? DefinedPage2(op) : DefinedPage3(op)) != 0;
            EXPECT_EQ(Step(), page == 0x10 ? ExpectedPage2(op) : ExpectedPage3(op))
                << std::hex << page << " " << op;
            EXPECT_EQ(lastResult, defined ? 0 : page) << std::hex << page << " " << op;
            if (!defined) {
                EXPECT_EQ(c.PC(), kOrg + 2);
            }
        }
    }
}

TEST_F(M6809Core, UndefinedOpcodesChangeOnlyPC) {
    const std::vector<std::vector<uint8_t>> programs = {
        {0x87}, {0x01, 0x55}, {0x10, 0x3F}, {0x11, 0x3F}, {0x10, 0x10}, {0x11, 0x10}, {0x10, 0x20}};
    for (const auto& code : programs) {
        SetUp();
        c.SetD(0x1234);
        c.SetX(0x5678);
        c.SetCCR(0x2A);
        Load(kOrg, code);
        Load(kOrg + static_cast<uint16_t>(code.size()), {0x12});
        uint8_t regs[M6809_REGISTER_AREA_SIZE];
        std::memcpy(regs, c.Regs, sizeof(regs));
        Step();
        EXPECT_EQ(c.PC(), kOrg + code.size()) << int(code[0]) << " " << int(code.back());
        c.SetPC(kOrg);
        EXPECT_EQ(std::memcmp(regs, c.Regs, sizeof(regs)), 0);
        EXPECT_EQ(gLog.size(), code[0] == 0x01 ? 1u : code.size()); // 0x01 does not read its byte
    }
}

// ---- Indexed addressing ----

struct IndexedCase {
    const char* name;
    std::vector<uint8_t> bytes; // postbyte and what follows
    uint16_t x, y, u, s, d;
    uint16_t ea;
    int extra;
    uint16_t xAfter, sAfter;
    int length;
};

class M6809Indexed : public M6809Core, public ::testing::WithParamInterface<IndexedCase> {};

TEST_P(M6809Indexed, AddressCyclesAndRegister) {
    const IndexedCase& t = GetParam();
    Load(0x2000, t.bytes);
    SetWord(0x3000, 0xBEEF); // pointer words for the indirect modes
    SetWord(0x1234, 0xCAFE);
    c.SetPC(0x2000);
    c.SetX(t.x);
    c.SetY(t.y);
    c.SetU(t.u);
    c.SetS(t.s);
    c.SetD(t.d);
    uint8_t extra = 0;
    EXPECT_EQ(M6809_IndexedAddress(&c, &extra), t.ea);
    EXPECT_EQ(extra, t.extra);
    EXPECT_EQ(c.X(), t.xAfter);
    EXPECT_EQ(c.S(), t.sAfter);
    EXPECT_EQ(c.PC(), 0x2000 + t.length);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Modes, M6809Indexed,
    ::testing::Values(
        IndexedCase{"Offset5Minus1", {0x1F}, 0x1000, 0, 0, 0, 0, 0x0FFF, 0, 0x1000, 0, 1},
        IndexedCase{"Offset5Minus16", {0x10}, 0x1000, 0, 0, 0, 0, 0x0FF0, 0, 0x1000, 0, 1},
        IndexedCase{"Offset5U", {0x44}, 0, 0, 0x0500, 0, 0, 0x0504, 0, 0, 0, 1},
        IndexedCase{"PostIncWraps", {0x80}, 0xFFFF, 0, 0, 0, 0, 0xFFFF, 2, 0x0000, 0, 1},
        IndexedCase{"PostInc2", {0x81}, 0x1000, 0, 0, 0, 0, 0x1000, 3, 0x1002, 0, 1},
        IndexedCase{"PreDec", {0x82}, 0x1000, 0, 0, 0, 0, 0x0FFF, 2, 0x0FFF, 0, 1},
        IndexedCase{"PreDec2S", {0xE3}, 0, 0, 0, 0x0001, 0, 0xFFFF, 3, 0, 0xFFFF, 1},
        IndexedCase{"PostIncS", {0xE0}, 0, 0, 0, 0x0100, 0, 0x0100, 2, 0, 0x0101, 1},
        IndexedCase{"ZeroOffsetS", {0xE4}, 0, 0, 0, 0x0100, 0, 0x0100, 0, 0, 0x0100, 1},
        IndexedCase{"ZeroOffsetU", {0xC4}, 0, 0, 0x0200, 0, 0, 0x0200, 0, 0, 0, 1},
        IndexedCase{"AccB", {0x85}, 0x1000, 0, 0, 0, 0x00F0, 0x0FF0, 1, 0x1000, 0, 1},
        IndexedCase{"AccA", {0x86}, 0x1000, 0, 0, 0, 0x7F00, 0x107F, 1, 0x1000, 0, 1},
        IndexedCase{"Offset8", {0x88, 0x80}, 0x1000, 0, 0, 0, 0, 0x0F80, 1, 0x1000, 0, 2},
        IndexedCase{"Offset16Y", {0xA9, 0x12, 0x34}, 0, 0x1000, 0, 0, 0, 0x2234, 4, 0, 0, 3},
        IndexedCase{"AccD", {0x8B}, 0x1000, 0, 0, 0, 0xFFFF, 0x0FFF, 4, 0x1000, 0, 1},
        IndexedCase{"Pc8", {0x8C, 0xFE}, 0, 0, 0, 0, 0, 0x2000, 1, 0, 0, 2},
        IndexedCase{"Pc8IgnoresRegisterBits", {0xAC, 0xFE}, 0, 0, 0, 0, 0, 0x2000, 1, 0, 0, 2},
        IndexedCase{"Pc16", {0x8D, 0x10, 0x00}, 0, 0, 0, 0, 0, 0x3003, 5, 0, 0, 3},
        IndexedCase{"IndirectPostInc2", {0x91}, 0x3000, 0, 0, 0, 0, 0xBEEF, 3, 0x3002, 0, 1},
        IndexedCase{"IndirectPreDec2", {0x93}, 0x3002, 0, 0, 0, 0, 0xBEEF, 3, 0x3000, 0, 1},
        IndexedCase{"IndirectZero", {0x94}, 0x3000, 0, 0, 0, 0, 0xBEEF, 0, 0x3000, 0, 1},
        IndexedCase{"IndirectB", {0x95}, 0x2FFF, 0, 0, 0, 0x0001, 0xBEEF, 1, 0x2FFF, 0, 1},
        IndexedCase{"IndirectA", {0x96}, 0x3001, 0, 0, 0, 0xFF00, 0xBEEF, 1, 0x3001, 0, 1},
        IndexedCase{"IndirectOffset8", {0x98, 0x10}, 0x2FF0, 0, 0, 0, 0, 0xBEEF, 1, 0x2FF0, 0, 2},
        IndexedCase{"IndirectOffset16", {0x99, 0x10, 0x00}, 0x2000, 0, 0, 0, 0, 0xBEEF, 4, 0x2000, 0, 3},
        IndexedCase{"IndirectD", {0x9B}, 0x2000, 0, 0, 0, 0x1000, 0xBEEF, 4, 0x2000, 0, 1},
        IndexedCase{"IndirectPc8", {0x9C, 0xFE}, 0, 0, 0, 0, 0, 0x9CFE, 1, 0, 0, 2},
        IndexedCase{"IndirectPc16", {0x9D, 0x0F, 0xFD}, 0, 0, 0, 0, 0, 0xBEEF, 5, 0, 0, 3},
        IndexedCase{"ExtendedIndirect", {0x9F, 0x12, 0x34}, 0, 0, 0, 0, 0, 0xCAFE, 5, 0, 0, 3},
        IndexedCase{"Undefined87", {0x87}, 0x0100, 0, 0, 0, 0, 0x0087, 0, 0x0100, 0, 1},
        IndexedCase{"Undefined8A", {0x8A}, 0x0100, 0, 0, 0, 0, 0x008A, 0, 0x0100, 0, 1},
        IndexedCase{"Undefined8E", {0x8E}, 0x0100, 0, 0, 0, 0, 0x008E, 0, 0x0100, 0, 1},
        IndexedCase{"Undefined8F", {0x8F}, 0x0100, 0, 0, 0, 0, 0x008F, 0, 0x0100, 0, 1},
        IndexedCase{"Undefined90", {0x90}, 0x0100, 0, 0, 0, 0, 0x00F0, 0, 0x0100, 0, 1},
        IndexedCase{"Undefined92", {0x92}, 0x0100, 0, 0, 0, 0, 0x00F2, 0, 0x0100, 0, 1},
        IndexedCase{"Undefined97", {0x97}, 0x0100, 0, 0, 0, 0, 0x00F7, 0, 0x0100, 0, 1},
        IndexedCase{"Undefined9A", {0x9A}, 0x0100, 0, 0, 0, 0, 0x00FA, 0, 0x0100, 0, 1},
        IndexedCase{"Undefined9E", {0x9E}, 0x0100, 0, 0, 0, 0, 0x00FE, 0, 0x0100, 0, 1},
        IndexedCase{"UndefinedWithY", {0xA7}, 0x0100, 0x0200, 0, 0, 0, 0x0187, 0, 0x0100, 0, 1}),
    [](const ::testing::TestParamInfo<IndexedCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST_F(M6809Core, ExtendedIndirectFetchesItsWordByteWise) {
    Load(0x2000, {0x9F, 0x12, 0x34});
    SetWord(0x1234, 0x5678);
    c.SetPC(0x2000);
    uint8_t extra = 0;
    EXPECT_EQ(M6809_IndexedAddress(&c, &extra), 0x5678);
    EXPECT_EQ(gLog,
              (std::vector<Access>{
                  {'r', 0x2000, 0x9F}, {'r', 0x2001, 0x12}, {'r', 0x2002, 0x34}, {'R', 0x1234, 0x5678}}));
    EXPECT_EQ(c.OperandWord(), 0x1234);
}

TEST_F(M6809Core, IndexedCyclesAddToTheInstruction) {
    c.SetX(0x0400);
    Load(kOrg, {0xA6, 0x89, 0x00, 0x10,   // LDA $10,X: 4 + 4
                0x30, 0x80,               // LEAX ,X+: 4 + 2, X unchanged by the increment
                0x6E, 0x9F, 0x20, 0x00}); // JMP [$2000]: 3 + 5
    SetWord(0x2000, 0x4000);
    EXPECT_EQ(Step(), 8);
    EXPECT_EQ(Step(), 6);
    EXPECT_EQ(c.X(), 0x0400);
    EXPECT_EQ(Step(), 8);
    EXPECT_EQ(c.PC(), 0x4000);
    EXPECT_EQ(c.CycleCount, 22u);
}

// ---- Instruction families ----

struct AccCase {
    const char* name;
    std::vector<uint8_t> code;
    uint8_t a, b, cc;
    uint8_t expA, expB, expCC;
};

class M6809Accumulator : public M6809Core, public ::testing::WithParamInterface<AccCase> {};

TEST_P(M6809Accumulator, ResultAndFlags) {
    const AccCase& t = GetParam();
    Load(kOrg, t.code);
    c.SetA(t.a);
    c.SetB(t.b);
    c.SetCCR(t.cc);
    Step();
    EXPECT_EQ(c.A(), t.expA);
    EXPECT_EQ(c.B(), t.expB);
    EXPECT_EQ(c.CCR(), t.expCC);
    EXPECT_EQ(c.PC(), kOrg + t.code.size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Families, M6809Accumulator,
    ::testing::Values(
        AccCase{"NegZero", {0x40}, 0x00, 0, C, 0x00, 0, Z},
        AccCase{"Neg80", {0x40}, 0x80, 0, 0, 0x80, 0, N | V | C},
        AccCase{"ComB", {0x53}, 0, 0x00, V, 0, 0xFF, N | C},
        AccCase{"LsrKeepsV", {0x44}, 0x01, 0, N | V, 0x00, 0, Z | V | C},
        AccCase{"RorKeepsV", {0x46}, 0x01, 0, V | C, 0x80, 0, N | V | C},
        AccCase{"AsrKeepsSign", {0x47}, 0x81, 0, 0, 0xC0, 0, N | C},
        AccCase{"AslOverflow", {0x48}, 0x40, 0, 0, 0x80, 0, N | V},
        AccCase{"AslNoOverflow", {0x48}, 0xC0, 0, 0, 0x80, 0, N | C},
        AccCase{"RolOut", {0x49}, 0x80, 0, 0, 0x00, 0, Z | V | C},
        AccCase{"DecKeepsC", {0x4A}, 0x80, 0, C, 0x7F, 0, V | C},
        AccCase{"IncOverflow", {0x4C}, 0x7F, 0, 0, 0x80, 0, N | V},
        AccCase{"TstKeepsC", {0x4D}, 0x00, 0, V | C, 0x00, 0, Z | C},
        AccCase{"ClrB", {0x5F}, 0, 0x12, N | V | C, 0, 0, Z},
        AccCase{"AddHalfCarry", {0x8B, 0x08}, 0x08, 0, 0, 0x10, 0, H},
        AccCase{"AddOverflowCarry", {0x8B, 0x80}, 0x80, 0, 0, 0x00, 0, Z | V | C},
        AccCase{"AdcCarryIn", {0x89, 0x00}, 0xFF, 0, C, 0x00, 0, H | Z | C},
        AccCase{"SubKeepsH", {0x80, 0x01}, 0x00, 0, H, 0xFF, 0, H | N | C},
        AccCase{"SubOverflow", {0x80, 0x01}, 0x80, 0, 0, 0x7F, 0, V},
        AccCase{"SbcBorrowIn", {0xC2, 0x00}, 0, 0x00, C, 0, 0xFF, N | C},
        AccCase{"CmpEqual", {0x81, 0x10}, 0x10, 0, N | C, 0x10, 0, Z},
        AccCase{"AndClearsV", {0x84, 0x0F}, 0xF0, 0, V | C, 0x00, 0, Z | C},
        AccCase{"Bit", {0xC5, 0x80}, 0, 0xF0, 0, 0, 0xF0, N},
        AccCase{"Eor", {0x88, 0xFF}, 0x0F, 0, 0, 0xF0, 0, N},
        AccCase{"Or", {0xCA, 0x00}, 0, 0x00, V, 0, 0x00, Z},
        AccCase{"Ld", {0x86, 0x80}, 0, 0, V, 0x80, 0, N},
        AccCase{"Daa9A", {0x19}, 0x9A, 0, 0, 0x00, 0, Z | V | C},
        AccCase{"Daa41H", {0x19}, 0x41, 0, H, 0x47, 0, H},
        AccCase{"DaaKeepsC", {0x19}, 0x00, 0, C, 0x60, 0, V | C},
        AccCase{"SexNegative", {0x1D}, 0x00, 0x80, V, 0xFF, 0x80, N},
        AccCase{"SexZeroKeepsC", {0x1D}, 0x55, 0x00, C, 0x00, 0x00, Z | C},
        AccCase{"Mul", {0x3D}, 0x0F, 0x0F, N | V | H, 0x00, 0xE1, N | V | H | C},
        AccCase{"MulZero", {0x3D}, 0x0F, 0x00, C, 0x00, 0x00, Z},
        AccCase{"Orcc", {0x1A, 0x50}, 0, 0, 0x01, 0, 0, 0x51},
        AccCase{"Andcc", {0x1C, 0xAF}, 0, 0, 0xFF, 0, 0, 0xAF}),
    [](const ::testing::TestParamInfo<AccCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST_F(M6809Core, SixteenBitArithmetic) {
    struct Case {
        std::vector<uint8_t> code;
        uint16_t d, x;
        uint8_t cc;
        uint16_t expD;
        uint8_t expCC;
    } cases[] = {
        {{0xC3, 0x00, 0x01}, 0x7FFF, 0, 0, 0x8000, N | V},      // ADDD
        {{0xC3, 0x00, 0x01}, 0xFFFF, 0, H, 0x0000, H | Z | C},  // ADDD keeps H
        {{0x83, 0x00, 0x01}, 0x0000, 0, 0, 0xFFFF, N | C},      // SUBD
        {{0x8C, 0x00, 0x01}, 0x0000, 0x8000, N | C, 0x0000, V}, // CMPX
        {{0x10, 0x83, 0x12, 0x34}, 0x1234, 0, 0, 0x1234, Z},    // CMPD
        {{0xCC, 0x80, 0x00}, 0x0000, 0, V, 0x8000, N},          // LDD
        {{0x3A}, 0x0080, 0xFFF0, 0, 0x0080, 0},                 // ABX, no flags
    };
    for (const Case& t : cases) {
        SetUp();
        Load(kOrg, t.code);
        c.SetD(t.d);
        c.SetX(t.x);
        c.SetCCR(t.cc);
        Step();
        EXPECT_EQ(c.D(), t.expD) << std::hex << int(t.code[0]);
        EXPECT_EQ(c.CCR(), t.expCC) << std::hex << int(t.code[0]);
    }
    EXPECT_EQ(c.X(), 0x0070); // the ABX case: B is taken unsigned

    // The compares of the other registers and their loads.
    SetUp();
    Load(kOrg, {0x10, 0x8E, 0x80, 0x00,   // LDY #$8000
                0x10, 0x8C, 0x80, 0x00,   // CMPY #$8000
                0x10, 0xCE, 0x00, 0x10,   // LDS #$0010
                0x11, 0x8C, 0x00, 0x20,   // CMPS #$0020
                0xCE, 0x00, 0x30,         // LDU #$0030
                0x11, 0x83, 0x00, 0x30}); // CMPU #$0030
    Step();
    EXPECT_EQ(c.Y(), 0x8000);
    EXPECT_EQ(c.CCR(), N);
    Step();
    EXPECT_EQ(c.CCR(), Z);
    Step();
    Step();
    EXPECT_EQ(c.CCR(), N | C);
    Step();
    Step();
    EXPECT_EQ(c.CCR(), Z);
}

// The 8-bit additions and subtractions for every accumulator, operand and carry in, their flags
// worked out from the instruction rules: H is the carry out of bit 3 (additions only; the
// subtractions keep it), V a signed result out of range, C the carry or borrow out of bit 7.
TEST_F(M6809Core, EveryByteAdditionAndSubtraction) {
    struct Op {
        uint8_t code;
        bool add, withCarry, keepsResult;
    } ops[] = {{0x8B, true, false, true},   // ADDA
               {0x89, true, true, true},    // ADCA
               {0x80, false, false, true},  // SUBA
               {0x82, false, true, true},   // SBCA
               {0x81, false, false, false}}; // CMPA
    std::memset(gMem, 0, sizeof(gMem));
    EmuPages_MapRam(&c.Pages, 0, 0x10000, gMem);
    int wrong = 0;
    for (const Op& op : ops) {
        for (int a = 0; a < 256; a++) {
            for (int m = 0; m < 256; m++) {
                for (int carry = 0; carry < 2; carry++) {
                    gMem[kOrg] = op.code;
                    gMem[kOrg + 1] = static_cast<uint8_t>(m);
                    const int in = op.withCarry ? carry : 0;
                    // The other flags start as the opposite of what is expected where they can.
                    const uint8_t before = static_cast<uint8_t>(carry ? 0xFF & ~(E | F | I) : (E | F | I));
                    c.SetPC(kOrg);
                    c.SetA(static_cast<uint8_t>(a));
                    c.SetCCR(before);
                    Step();
                    const int sum = op.add ? a + m + in : a - m - in;
                    const int signedSum = op.add ? static_cast<int8_t>(a) + static_cast<int8_t>(m) + in
                                                 : static_cast<int8_t>(a) - static_cast<int8_t>(m) - in;
                    const uint8_t r = static_cast<uint8_t>(sum);
                    uint8_t cc = static_cast<uint8_t>(before & (E | F | I | (op.add ? 0 : H)));
                    if (op.add && ((a & 0x0F) + (m & 0x0F) + in) > 0x0F) cc |= H;
                    if (r & 0x80) cc |= N;
                    if (r == 0) cc |= Z;
                    if (signedSum < -128 || signedSum > 127) cc |= V;
                    if (sum < 0 || sum > 0xFF) cc |= C;
                    const uint8_t expA = op.keepsResult ? r : static_cast<uint8_t>(a);
                    if ((c.A() != expA || c.CCR() != cc) && ++wrong <= 10) {
                        ADD_FAILURE() << "opcode 0x" << std::hex << int(op.code) << " A=0x" << a << " M=0x" << m
                                      << " C=" << carry << ": A=0x" << int(c.A()) << " CC=0x" << int(c.CCR())
                                      << ", expected A=0x" << int(expA) << " CC=0x" << int(cc);
                    }
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(M6809Core, LeaSetsZeroOnlyForXAndY) {
    c.SetX(0x0001);
    c.SetCCR(N | V | C);
    Load(kOrg, {0x30, 0x1F,   // LEAX -1,X
                0x32, 0x84,   // LEAS ,X
                0x33, 0x01}); // LEAU 1,X
    Step();
    EXPECT_EQ(c.X(), 0);
    EXPECT_EQ(c.CCR(), N | V | C | Z);
    c.SetCCR(0);
    Step();
    Step();
    EXPECT_EQ(c.S(), 0);
    EXPECT_EQ(c.U(), 1);
    EXPECT_EQ(c.CCR(), 0);
}

TEST_F(M6809Core, MemoryAccessesOfTheInstructions) {
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
        std::vector<Access> accesses; // after the opcode fetch
    } cases[] = {
        {"JmpExtended", {0x7E, 0x23, 0x45}, {{'R', kOrg + 1, 0x2345}}},
        {"ClrExtended", {0x7F, 0x23, 0x45}, {{'r', kOrg + 1, 0x23}, {'r', kOrg + 2, 0x45}, {'w', 0x2345, 0}}},
        {"TstExtended", {0x7D, 0x23, 0x45}, {{'r', kOrg + 1, 0x23}, {'r', kOrg + 2, 0x45}, {'r', 0x2345, 0}}},
        {"IncDirect", {0x0C, 0x45}, {{'r', kOrg + 1, 0x45}, {'r', 0x2045, 0}, {'w', 0x2045, 1}}},
        {"LddExtended", {0xFC, 0x23, 0x45}, {{'r', kOrg + 1, 0x23}, {'r', kOrg + 2, 0x45}, {'R', 0x2345, 0}}},
        {"StdDirect", {0xDD, 0x45}, {{'r', kOrg + 1, 0x45}, {'W', 0x2045, 0xABCD}}},
        {"BrnReadsNothing", {0x21, 0x10}, {}},
        {"LbrnReadsNothing", {0x10, 0x21, 0x10, 0x00}, {{'r', kOrg + 1, 0x21}}},
        {"LbraOneWordRead", {0x16, 0xFF, 0xFD}, {{'R', kOrg + 1, 0xFFFD}}},
    };
    for (const Case& t : cases) {
        SetUp();
        c.SetDP(0x20);
        c.SetD(0xABCD);
        Load(kOrg, t.code);
        Step();
        std::vector<Access> expected = {{'r', kOrg, t.code[0]}};
        expected.insert(expected.end(), t.accesses.begin(), t.accesses.end());
        EXPECT_EQ(gLog, expected) << t.name;
    }
    EXPECT_EQ(c.PC(), kOrg); // LBRA $FFFD branches to itself
}

TEST_F(M6809Core, StoreOfAnAutoIncrementedRegister) {
    c.SetX(0x0500);
    Load(kOrg, {0xAF, 0x81}); // STX ,X++
    EXPECT_EQ(Step(), 5 + 3);
    EXPECT_EQ(gMem[0x0500], 0x05);
    EXPECT_EQ(gMem[0x0501], 0x00);
    EXPECT_EQ(c.X(), 0x0502);
    EXPECT_EQ(c.CCR(), 0);
    // N and Z come from the register after the address was formed.
    SetUp();
    c.SetX(0x8000);
    Load(kOrg, {0xAF, 0x83}); // STX ,--X
    Step();
    EXPECT_EQ(gMem[0x7FFE], 0x80);
    EXPECT_EQ(c.CCR(), 0);
    // Direct stores form the address from DP.
    SetUp();
    c.SetDP(0x12);
    c.SetA(0x80);
    Load(kOrg, {0x97, 0x34});
    EXPECT_EQ(Step(), 4);
    EXPECT_EQ(gMem[0x1234], 0x80);
    EXPECT_EQ(c.CCR(), N);
    EXPECT_EQ(c.DirectAddress(), 0x1234);
}

TEST_F(M6809Core, Branches) {
    struct Case {
        uint8_t op, cc;
        bool taken;
    } cases[] = {
        {0x20, 0, true},     {0x21, 0xFF, false},  {0x22, 0, true},      {0x22, C, false},
        {0x23, C | Z, true}, {0x23, 0, false},     {0x24, C, false},     {0x25, C, true},
        {0x26, Z, false},    {0x27, Z, true},      {0x28, V, false},     {0x29, V, true},
        {0x2A, N, false},    {0x2B, N, true},      {0x2C, N | V, true},  {0x2C, N, false},
        {0x2D, V, true},     {0x2E, Z | V, false}, {0x2E, N | Z, false}, {0x2E, 0, true},
        {0x2F, Z | V, true}, {0x2F, N | Z, true},  {0x2F, N | V, false},
    };
    for (const Case& t : cases) {
        SetUp();
        c.SetCCR(t.cc);
        Load(kOrg, {t.op, 0x10});
        EXPECT_EQ(Step(), 3);
        EXPECT_EQ(c.PC(), t.taken ? kOrg + 0x12 : kOrg + 2) << std::hex << int(t.op) << " " << int(t.cc);
        // The long form behaves the same and charges 5 either way.
        SetUp();
        c.SetCCR(t.cc);
        Load(kOrg, {0x10, t.op, 0x01, 0x00});
        if (t.op == 0x20) continue; // 0x10 0x20 is undefined
        EXPECT_EQ(Step(), 5);
        EXPECT_EQ(c.PC(), t.taken ? kOrg + 0x104 : kOrg + 4) << std::hex << int(t.op) << " " << int(t.cc);
    }
    SetUp();
    Load(kOrg, {0x20, 0xFE});
    Step();
    EXPECT_EQ(c.PC(), kOrg);
}

TEST_F(M6809Core, Subroutines) {
    c.SetS(0x0200);
    Load(kOrg, {0x8D, 0x10}); // BSR +$10
    EXPECT_EQ(Step(), 7);
    EXPECT_EQ(c.PC(), kOrg + 0x12);
    EXPECT_EQ(c.S(), 0x01FE);
    EXPECT_EQ(gMem[0x01FE], 0x10); // high byte at the lower address
    EXPECT_EQ(gMem[0x01FF], 0x02);
    // BSR pushes before it reads its offset.
    EXPECT_EQ(gLog[2], (Access{'w', 0x01FE, 0x10}));
    EXPECT_EQ(gLog[3], (Access{'r', kOrg + 1, 0x10}));

    Load(kOrg + 0x12, {0x17, 0x01, 0x00}); // LBSR +$100
    EXPECT_EQ(Step(), 9);
    EXPECT_EQ(c.PC(), kOrg + 0x115);
    EXPECT_EQ(c.OperandWord(), 0x0100);
    Load(kOrg + 0x115, {0xBD, 0x30, 0x00}); // JSR $3000
    EXPECT_EQ(Step(), 8);
    Load(0x3000, {0x39}); // RTS
    EXPECT_EQ(Step(), 5);
    EXPECT_EQ(c.PC(), kOrg + 0x118);
    EXPECT_EQ(c.S(), 0x01FC);
}

// ---- Interrupts ----

TEST_F(M6809Core, IrqWaitsWhileMasked) {
    c.SetCCR(I);
    c.SetD(0x1122);
    c.SetX(0x3344);
    c.SetY(0x5566);
    c.SetU(0x7788);
    c.SetDP(0x99);
    Load(kOrg, {0x1C, 0xEF, 0x12}); // ANDCC #$EF, NOP
    Load(0x2000, {0x4C});           // INCA
    M6809_Irq(&c);
    M6809_Irq(&c);
    M6809_Irq(&c); // several requests amount to one
    EXPECT_EQ(c.IrqPending(), 1);
    EXPECT_EQ(c.S(), 0x8000);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(Step(), 3);
    EXPECT_EQ(Step(), 2); // the entry charges nothing: only the handler's INCA
    EXPECT_EQ(c.PC(), 0x2001);
    EXPECT_EQ(c.A(), 0x12);
    EXPECT_EQ(c.S(), 0x8000 - 12);
    EXPECT_EQ(c.IrqPending(), 0);
    EXPECT_EQ(c.CCR() & (E | F | I), E | I);
    const std::vector<uint8_t> stacked = {E,    0x11, 0x22, 0x99, 0x33, 0x44,
                                          0x55, 0x66, 0x77, 0x88, 0x10, 0x02};
    EXPECT_EQ(std::vector<uint8_t>(gMem + 0x8000 - 12, gMem + 0x8000), stacked);
    Load(0x2001, {0x3B}); // RTI: 12 bytes back
    EXPECT_EQ(Step(), 6);
    EXPECT_EQ(c.S(), 0x8000);
    EXPECT_EQ(c.PC(), kOrg + 2);
    EXPECT_EQ(c.D(), 0x1122);
    EXPECT_EQ(c.CCR(), E);
    EXPECT_EQ(Step(), 2); // the NOP: no second entry
    EXPECT_EQ(c.S(), 0x8000);
}

TEST_F(M6809Core, FirqAndIrqNesting) {
    // An IRQ entered between instructions leaves F clear, so a FIRQ can interrupt the handler.
    M6809_Irq(&c);
    EXPECT_EQ(c.PC(), 0x2000);
    EXPECT_EQ(c.CCR() & (F | I), I);
    M6809_Firq(&c);
    EXPECT_EQ(c.PC(), 0x3000);
    EXPECT_EQ(c.S(), 0x8000 - 12 - 3);
    EXPECT_EQ(gMem[0x8000 - 15], I); // stacked CCR: E clear
    EXPECT_EQ(gMem[0x8000 - 14], 0x20);
    EXPECT_EQ(gMem[0x8000 - 13], 0x00);
    EXPECT_EQ(c.CCR() & (E | F | I), F | I);
    // A FIRQ while F is set is dropped and not remembered.
    uint8_t regs[M6809_REGISTER_AREA_SIZE];
    std::memcpy(regs, c.Regs, sizeof(regs));
    M6809_Firq(&c);
    EXPECT_EQ(std::memcmp(regs, c.Regs, sizeof(regs)), 0);
    Load(0x3000, {0x3B}); // RTI pulls 3 bytes, 6 cycles
    EXPECT_EQ(Step(), 6);
    EXPECT_EQ(c.S(), 0x8000 - 12);
    EXPECT_EQ(c.PC(), 0x2000);
    EXPECT_EQ(c.CCR(), I);
}

TEST_F(M6809Core, SwiGoesThroughTheIrqEntry) {
    Load(kOrg, {0x3F});
    EXPECT_EQ(Step(), 19);
    EXPECT_EQ(c.PC(), 0x2000);
    EXPECT_EQ(c.CCR() & (E | F | I), E | I);
    EXPECT_EQ(gMem[0x7FFF], 0x01); // the address after SWI
    // With I set SWI only leaves an IRQ pending.
    SetUp();
    c.SetCCR(I);
    Load(kOrg, {0x3F, 0x12, 0x1C, 0xEF, 0x12});
    Load(0x2000, {0x12});
    EXPECT_EQ(Step(), 19);
    EXPECT_EQ(c.PC(), kOrg + 1);
    EXPECT_EQ(c.S(), 0x8000);
    EXPECT_EQ(c.IrqPending(), 1);
    Step();
    Step(); // ANDCC
    Step();
    EXPECT_EQ(c.PC(), 0x2001);
}

TEST_F(M6809Core, CwaiDoesNotWait) {
    c.SetCCR(I);
    c.SetIrqPending(1);
    Load(kOrg, {0x3C, 0xEF, 0x12});
    Load(0x2000, {0x12});
    EXPECT_EQ(Step(), 21);
    EXPECT_EQ(c.CCR(), E);
    EXPECT_EQ(c.S(), 0x8000);
    EXPECT_EQ(Step(), 2);
    EXPECT_EQ(c.PC(), 0x2001);
    EXPECT_EQ(gMem[0x7FFF], 0x02); // returns to the instruction after CWAI
    EXPECT_EQ(gMem[0x7FFE], 0x10);
    Load(kOrg, {0x13});
    c.SetPC(kOrg);
    EXPECT_EQ(Step(), 2); // SYNC: no wait either
    EXPECT_EQ(c.PC(), kOrg + 1);
}

// ---- Stack and register transfers ----

TEST_F(M6809Core, PushAndPullEveryRegister) {
    c.SetCCR(0x0F);
    c.SetD(0x1122);
    c.SetDP(0x33);
    c.SetX(0x4455);
    c.SetY(0x6677);
    c.SetU(0x8899);
    Load(kOrg, {0x34, 0xFF, 0x35, 0xFF});
    EXPECT_EQ(Step(), 5);
    EXPECT_EQ(c.S(), 0x8000 - 12);
    EXPECT_EQ(gMem[0x8000 - 12], 0x0F); // CCR lowest
    EXPECT_EQ(gMem[0x7FFF], 0x02);      // PC low byte highest
    const std::vector<uint8_t> stacked = {0x0F, 0x11, 0x22, 0x33, 0x44, 0x55,
                                          0x66, 0x77, 0x88, 0x99, 0x10, 0x02};
    EXPECT_EQ(std::vector<uint8_t>(gMem + 0x8000 - 12, gMem + 0x8000), stacked);
    c.SetD(0);
    c.SetX(0);
    c.SetY(0);
    c.SetU(0);
    c.SetDP(0);
    c.SetCCR(0);
    EXPECT_EQ(Step(), 5);
    EXPECT_EQ(c.S(), 0x8000);
    EXPECT_EQ(c.D(), 0x1122);
    EXPECT_EQ(c.X(), 0x4455);
    EXPECT_EQ(c.Y(), 0x6677);
    EXPECT_EQ(c.U(), 0x8899);
    EXPECT_EQ(c.DP(), 0x33);
    EXPECT_EQ(c.CCR(), 0x0F);
    EXPECT_EQ(c.PC(), kOrg + 2); // pulled back: runs PULS again

    // The user stack with S as the other pointer; a push at 0 wraps.
    SetUp();
    c.SetU(0x0000);
    c.SetS(0x1234);
    Load(kOrg, {0x36, 0x40, 0x37, 0x40, 0x34, 0x00});
    Step();
    EXPECT_EQ(c.U(), 0xFFFE);
    EXPECT_EQ(gMem[0xFFFF], 0x34);
    EXPECT_EQ(gMem[0xFFFE], 0x12);
    c.SetS(0);
    Step();
    EXPECT_EQ(c.S(), 0x1234);
    EXPECT_EQ(c.U(), 0x0000);
    gLog.clear();
    EXPECT_EQ(Step(), 5); // postbyte 0 moves nothing
    EXPECT_EQ(gLog.size(), 2u);
}

TEST_F(M6809Core, TransfersByBytePlaces) {
    struct Case {
        const char* name;
        uint8_t op, postbyte;
        uint16_t d, x, y;
        uint8_t dp, cc;
        uint16_t expD, expX, expY;
        uint8_t expDP, expCC, expOperandByte;
    } cases[] = {
        {"TfrXToBSetsD", 0x1F, 0x19, 0, 0x1234, 0, 0, 0, 0x1234, 0x1234, 0, 0, 0, 0},
        {"TfrAToXLowByte", 0x1F, 0x81, 0xAB00, 0x1234, 0, 0, 0, 0xAB00, 0x12AB, 0, 0, 0, 0},
        {"TfrXToASpillsIntoOperandByte", 0x1F, 0x18, 0x0000, 0x1234, 0, 0, 0, 0x3400, 0x1234, 0, 0, 0, 0x12},
        {"TfrXToDPSpillsIntoCCR", 0x1F, 0x1B, 0, 0x1234, 0, 0, 0, 0, 0x1234, 0, 0x34, 0x12, 0},
        {"TfrDToCCR", 0x1F, 0x0A, 0x1234, 0, 0, 0, 0, 0x1234, 0, 0, 0, 0x34, 0},
        {"TfrBToCCR", 0x1F, 0x9A, 0x00C5, 0, 0, 0, 0, 0x00C5, 0, 0, 0, 0xC5, 0},
        {"ExgAB", 0x1E, 0x89, 0x1234, 0, 0, 0, 0x0F, 0x3412, 0, 0, 0, 0x0F, 0},
        {"ExgXY", 0x1E, 0x12, 0, 0x1111, 0x2222, 0, 0x0F, 0, 0x2222, 0x1111, 0, 0x0F, 0},
        {"ExgDX", 0x1E, 0x01, 0xAAAA, 0xBBBB, 0, 0, 0, 0xBBBB, 0xAAAA, 0, 0, 0, 0},
        // Mixed sizes: r1 = X decides 16 bits; X's value lands at B's place (all of D), then D's
        // old value lands at X.
        {"ExgXBMixed", 0x1E, 0x19, 0x5566, 0x1234, 0, 0, 0, 0x1234, 0x5566, 0, 0, 0, 0},
        // r1 = B decides 8 bits: B's value goes into X's low byte, X's low byte into B.
        {"ExgBXMixed", 0x1E, 0x91, 0x5566, 0x1234, 0, 0, 0, 0x5534, 0x1266, 0, 0, 0, 0},
    };
    for (const Case& t : cases) {
        SetUp();
        c.SetD(t.d);
        c.SetX(t.x);
        c.SetY(t.y);
        c.SetDP(t.dp);
        c.SetCCR(t.cc);
        Load(kOrg, {t.op, t.postbyte});
        EXPECT_EQ(Step(), t.op == 0x1F ? 7 : 8) << t.name;
        EXPECT_EQ(c.D(), t.expD) << t.name;
        EXPECT_EQ(c.X(), t.expX) << t.name;
        EXPECT_EQ(c.Y(), t.expY) << t.name;
        EXPECT_EQ(c.DP(), t.expDP) << t.name;
        EXPECT_EQ(c.CCR(), t.expCC) << t.name;
        EXPECT_EQ(c.OperandByte(), t.expOperandByte) << t.name;
    }
    // The spare register: codes 6, 7 and 12 to 15.
    SetUp();
    c.SetX(0xABCD);
    Load(kOrg, {0x1F, 0x16, 0x1F, 0x62, 0x1F, 0x1F, 0x1F, 0xC5});
    Step();
    EXPECT_EQ(c.SpareReg(), 0xABCD);
    Step(); // 8-bit: only the low byte into Y
    EXPECT_EQ(c.Y(), 0x00CD);
    Step(); // TFR X,15
    EXPECT_EQ(c.SpareReg(), 0xABCD);
    Step(); // TFR 12,PC: 8-bit, low byte of PC
    EXPECT_EQ(c.PC(), 0x10CD);
}

// ---- State image ----

TEST_F(M6809Core, StateImageRoundTripsInBothByteOrders) {
    c.SetD(0x1122);
    c.SetOperandByte(0x33);
    c.SetDP(0x44);
    c.SetCCR(0x55);
    c.Regs[5] = 0x66;
    c.SetX(0x7788);
    c.SetY(0x99AA);
    c.SetU(0xBBCC);
    c.SetS(0xDDEE);
    c.SetPC(0xF001);
    c.SetOperandWord(0x0203);
    c.SetSpareReg(0x0405);
    c.SetIrqPending(1);
    c.CycleCount = 0x0A0B0C0D;
    for (bool swapped : {false, true}) {
        uint8_t image[M6809_STATE_SIZE + 1];
        std::memset(image, 0xEE, sizeof(image));
        M6809_SaveState(&c, image, swapped);
        EXPECT_EQ(image[M6809_STATE_SIZE], 0xEE);
        for (int i = 28; i < M6809_STATE_SIZE; i++) ASSERT_EQ(image[i], 0) << i;
        EXPECT_EQ(image[0], swapped ? 0x11 : 0x22);
        EXPECT_EQ(image[2], swapped ? 0x44 : 0x33);
        EXPECT_EQ(image[24], swapped ? 0x0A : 0x0D);

        M6809Context d{};
        std::memset(d.TransferRegs, 0xFF, sizeof(d.TransferRegs)); // rebuilt by the load
        d.Read8 = Rd8;
        const uint8_t* cursor = image;
        ASSERT_EQ(M6809_LoadState(&cursor, image + M6809_STATE_SIZE, &d, swapped), 1);
        EXPECT_EQ(cursor, image + M6809_STATE_SIZE);
        EXPECT_EQ(std::memcmp(d.Regs, c.Regs, M6809_REGISTER_AREA_SIZE), 0);
        EXPECT_EQ(d.CycleCount, c.CycleCount);
        EXPECT_EQ(d.TransferRegs[1], M6809_PLACE_X);
        EXPECT_EQ(d.IndexRegs[3], M6809_PLACE_S);
        EXPECT_EQ(d.Read8, Rd8);
        EXPECT_EQ(d.Write16, nullptr);
    }
}

TEST_F(M6809Core, StateImageByteOrderAndShortImages) {
    uint8_t image[M6809_STATE_SIZE];
    std::memset(image, 0x5A, sizeof(image)); // slot bytes carry nothing
    image[0] = 0x12;
    image[1] = 0x34;
    image[2] = 0x20;
    image[3] = 0x05;
    const uint8_t* cursor = image;
    ASSERT_EQ(M6809_LoadState(&cursor, image + sizeof(image), &c, false), 1);
    EXPECT_EQ(c.D(), 0x3412);
    EXPECT_EQ(c.B(), 0x12);
    EXPECT_EQ(c.DP(), 0x05);
    cursor = image;
    ASSERT_EQ(M6809_LoadState(&cursor, image + sizeof(image), &c, true), 1);
    EXPECT_EQ(c.D(), 0x1234);
    EXPECT_EQ(c.DP(), 0x20);
    EXPECT_EQ(c.OperandByte(), 0x05);
    EXPECT_EQ(c.Read8, Rd8);

    // A transfer right after the load works on the loaded registers.
    c.SetPC(kOrg);
    c.SetX(0x4321);
    Load(kOrg, {0x1F, 0x12});
    Step();
    EXPECT_EQ(c.Y(), 0x4321);

    cursor = image;
    EXPECT_EQ(M6809_LoadState(&cursor, image + M6809_STATE_SIZE - 1, &c, false), 0);
    EXPECT_EQ(cursor, image);
    EXPECT_EQ(c.Y(), 0x4321);
}

TEST_F(M6809Core, RunUntilIsBoundedByItsCalls) {
    // Memory of prefixes behind prefixes, 2 cycles each: the calls run out first.
    std::memset(gMem, 0x10, sizeof(gMem));
    c.SetPC(0);
    EXPECT_EQ(M6809_RunUntil(&c, 2083, 1000), 0);
    EXPECT_EQ(c.CycleCount, 2000u);
    EXPECT_EQ(c.PC(), 2000);

    SetUp();
    Load(kOrg, {0x20, 0xFE});
    EXPECT_EQ(M6809_RunUntil(&c, 2083, 10000), 1);
    EXPECT_EQ(c.CycleCount, 2085u);
}

// A whole program run the way the WPC board runs its step: a counting loop with an IRQ at every
// tick of 2083 cycles and a FIRQ at every 16th, each handler counting its entries.
TEST_F(M6809Core, ProgramWithPeriodicInterrupts) {
    Load(kOrg, {0x10, 0xCE, 0x80, 0x00, // LDS #$8000
                0x1C, 0xAF,             // ANDCC #$AF: unmask both
                0x30, 0x01,             // loop: LEAX 1,X
                0x20, 0xFC});           // BRA loop
    Load(0x2000, {0x7C, 0x00, 0x80,     // IRQ: INC $0080
                  0x3B});               // RTI
    Load(0x3000, {0x0C, 0x81,           // FIRQ: INC <$81
                  0x3B});               // RTI
    c.SetCCR(I | F);
    int ticks = 0;
    bool checkedStack = false;
    for (int i = 0; i < 100000 && ticks < 33; i++) {
        M6809_Execute(&c, &cycles);
        if (c.CycleCount > 2083) {
            c.CycleCount = 0;
            ticks++;
            bool wasClear = !(c.CCR() & I);
            uint16_t interrupted = c.PC();
            M6809_Irq(&c);
            if (wasClear && !checkedStack) {
                checkedStack = true;
                // The entire state, with E set in the stacked CCR and the interrupted address.
                EXPECT_EQ(c.S(), 0x8000 - 12);
                EXPECT_EQ(gMem[0x8000 - 12], E | N); // N left by LDS #$8000
                EXPECT_EQ(gMem[0x7FFE] << 8 | gMem[0x7FFF], interrupted);
                EXPECT_EQ(c.PC(), 0x2000);
            }
            if (ticks % 16 == 0) M6809_Firq(&c);
        }
    }
    EXPECT_TRUE(checkedStack);
    EXPECT_EQ(ticks, 33);
    EXPECT_EQ(gMem[0x0081], 2);  // ticks 16 and 32
    EXPECT_EQ(gMem[0x0080], 32); // the 33rd IRQ has just been entered
    EXPECT_GT(c.X(), 5000);
}

// ---- Every opcode over random states ----

// Runs every opcode of the three pages from several random machine states (registers, flags, a
// pending IRQ, random memory) and folds what each did into one digest per page row of 16
// opcodes: the registers, the cycle byte, CycleCount, the result and every memory access in
// order. The digests were taken from the core as its rules above were first checked (and again
// when the undefined opcodes took their counts), so any change of a flag, a cycle count, a
// register or an access of any instruction shows here, with the row it is in.
constexpr auto Fold = CpuDigest_Fold;
using Lcg = CpuDigestRandom;

TEST_F(M6809Core, EveryOpcodeFromRandomStatesMatchesItsDigest) {
    // clang-format off
    const uint32_t kDigests[3][16] = {
        {0x1F33E33D, 0x66AC05D0, 0x5F031D2F, 0x2228C10F, 0xB927207C, 0x4B8E97AA, 0xBEF30872, 0xBFA071A2,
         0x0B1E23FB, 0xD0674FC0, 0xD91317A1, 0x07A96E0C, 0xB370AF6D, 0x6E65591A, 0xF93CEDAA, 0x0674D10C},
        {0x4139612E, 0x72C02544, 0x62179618, 0xD7B78903, 0xAA717A64, 0x5EB807AC, 0x6E55FBE2, 0xEE2CB4B9,
         0x85EF466D, 0x354B7F1F, 0x8CFC2927, 0x2C886298, 0xECF6ACC2, 0x7F981A21, 0x8A4FDE24, 0xBCDA5B33},
        {0x16E90F24, 0x9F730721, 0xD02987FE, 0xAF4941F3, 0xBA134341, 0x451EA588, 0xD64B4F6F, 0xA916627D,
         0xE74D5018, 0xC480BBCD, 0xEE977208, 0xAA1F91F3, 0x2034DEDB, 0xE747C0E1, 0xBF1CF00F, 0xA7B25457},
    };
    // clang-format on
    const uint8_t kPrefix[3] = {0x00, 0x10, 0x11};
    constexpr uint32_t kSeeds = 6;
    static uint8_t pristine[kSeeds][0x10000];
    for (uint32_t seed = 0; seed < kSeeds; seed++) {
        Lcg r{seed + 1};
        for (uint8_t& b : pristine[seed]) b = static_cast<uint8_t>(r.Next());
        pristine[seed][M6809_VECTOR_IRQ] = 0x20;
        pristine[seed][M6809_VECTOR_IRQ + 1] = 0x00;
        pristine[seed][M6809_VECTOR_FIRQ] = 0x30;
        pristine[seed][M6809_VECTOR_FIRQ + 1] = 0x00;
    }
    uint32_t got[3][16];
    for (int page = 0; page < 3; page++) {
        for (int row = 0; row < 16; row++) {
            uint32_t h = 2166136261u;
            for (int lo = 0; lo < 16; lo++) {
                const int op = row * 16 + lo;
                if (page == 0 && (op == 0x10 || op == 0x11)) continue;
                for (uint32_t seed = 0; seed < kSeeds; seed++) {
                    std::memcpy(gMem, pristine[seed], sizeof(gMem));
                    Lcg r{seed * 7919u + static_cast<uint32_t>(op) * 31u + static_cast<uint32_t>(page)};
                    const uint16_t pc = static_cast<uint16_t>(r.Next());
                    uint16_t at = pc;
                    if (page != 0) gMem[at++] = kPrefix[page];
                    gMem[at] = static_cast<uint8_t>(op);
                    Fresh(c);
                    c.SetPC(pc);
                    c.SetD(static_cast<uint16_t>(r.Next()));
                    c.SetX(static_cast<uint16_t>(r.Next()));
                    c.SetY(static_cast<uint16_t>(r.Next()));
                    c.SetU(static_cast<uint16_t>(r.Next()));
                    c.SetS(static_cast<uint16_t>(r.Next()));
                    c.SetDP(static_cast<uint8_t>(r.Next()));
                    c.SetCCR(static_cast<uint8_t>(r.Next()));
                    c.SetIrqPending(seed == 2 ? 1 : 0);
                    c.CycleCount = seed;
                    gLog.clear();
                    const uint8_t result = M6809_Execute(&c, &cycles);
                    for (int i = 0; i < M6809_REGISTER_AREA_SIZE; i++) h = Fold(h, c.Regs[i]);
                    h = Fold(h, cycles);
                    h = Fold(h, c.CycleCount);
                    h = Fold(h, result);
                    for (const Access& a : gLog)
                        h = Fold(Fold(Fold(h, static_cast<uint8_t>(a.kind)), a.address), a.value);
                }
            }
            got[page][row] = h;
        }
    }
    std::string table;
    char line[16];
    for (int page = 0; page < 3; page++) {
        table += "{";
        for (int row = 0; row < 16; row++) {
            std::snprintf(line, sizeof(line), "0x%08X, ", got[page][row]);
            table += line;
        }
        table += "},\n";
    }
    for (int page = 0; page < 3; page++)
        for (int row = 0; row < 16; row++)
            EXPECT_EQ(got[page][row], kDigests[page][row])
                << "page " << page + 1 << ", opcodes 0x" << std::hex << row * 16 << "-0x" << row * 16 + 15
                << "; all rows now:\n"
                << table;
}

// PC and the registers D X Y U S DP CC from random values.
void SetRandomRegisters(M6809Context& x, uint16_t pc, const uint16_t (&regs)[7]) {
    x.SetPC(pc);
    x.SetD(regs[0]);
    x.SetX(regs[1]);
    x.SetY(regs[2]);
    x.SetU(regs[3]);
    x.SetS(regs[4]);
    x.SetDP(static_cast<uint8_t>(regs[5]));
    x.SetCCR(static_cast<uint8_t>(regs[6]));
}

// The page table changes nothing but the path of an access: every opcode from random states
// (registers, flags, a pending IRQ, random memory) ends in the same registers, cycles, result and
// memory whether its bytes go through the callbacks or through mapped pages, with two of every
// three pages mapped so that instructions, operands and stack cross between the two.
TEST_F(M6809Core, MappedPagesGiveTheSameResultsAsTheCallbacks) {
    constexpr uint32_t kSeeds = 3;
    static uint8_t pristine[0x10000], after[0x10000];
    const uint8_t kPrefix[3] = {0x00, 0x10, 0x11};
    int compared = 0;
    for (uint32_t seed = 0; seed < kSeeds; seed++) {
        Lcg fill{seed + 101};
        for (uint8_t& b : pristine) b = static_cast<uint8_t>(fill.Next());
        for (int page = 0; page < 3; page++) {
            for (int op = 0; op < 256; op++) {
                if (page == 0 && (op == 0x10 || op == 0x11)) continue;
                Lcg r{seed * 131u + static_cast<uint32_t>(op) * 7u + static_cast<uint32_t>(page) * 3u};
                const uint16_t pc = static_cast<uint16_t>(r.Next());
                uint16_t regs[7];
                for (uint16_t& v : regs) v = static_cast<uint16_t>(r.Next());
                M6809Context runs[2];
                uint8_t cyc[2], res[2];
                for (int mapped = 0; mapped < 2; mapped++) {
                    std::memcpy(gMem, pristine, sizeof(gMem));
                    uint16_t at = pc;
                    if (page != 0) gMem[at++] = kPrefix[page];
                    gMem[at] = static_cast<uint8_t>(op);
                    M6809Context& x = runs[mapped];
                    Fresh(x);
                    if (mapped)
                        for (uint32_t p = 0; p < 256; p++)
                            if (p % 3 != 0) EmuPages_MapRam(&x.Pages, p * 256, 256, gMem + p * 256);
                    SetRandomRegisters(x, pc, regs);
                    x.SetIrqPending(seed == 1 ? 1 : 0);
                    x.CycleCount = 7;
                    // One instruction through M6809_Execute, one more through M6809_RunUntil.
                    res[mapped] = M6809_Execute(&x, &cyc[mapped]);
                    M6809_RunUntil(&x, 0, 1);
                    if (!mapped) std::memcpy(after, gMem, sizeof(after));
                }
                const char* what = page == 0   ? "page 1 opcode 0x"
                                   : page == 1 ? "page 2 opcode 0x"
                                               : "page 3 opcode 0x";
                EXPECT_EQ(std::memcmp(runs[0].Regs, runs[1].Regs, M6809_REGISTER_AREA_SIZE), 0)
                    << what << std::hex << op;
                EXPECT_EQ(runs[0].CycleCount, runs[1].CycleCount) << what << std::hex << op;
                EXPECT_EQ(cyc[0], cyc[1]) << what << std::hex << op;
                EXPECT_EQ(res[0], res[1]) << what << std::hex << op;
                EXPECT_EQ(std::memcmp(after, gMem, sizeof(after)), 0) << what << std::hex << op;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 3 * (254 + 256 + 256));
}

// The same in a run: the instructions that follow one another in a mapped page (the run keeps
// reading them where they lie, across branches that stay in the page, while stores may overwrite
// them) end as they do through the callbacks. Random memory is a program of every kind of
// instruction; the run's last result and cycles are compared too.
TEST_F(M6809Core, RunsOverMappedPagesGiveTheSameResultsAsTheCallbacks) {
    static uint8_t pristine[0x10000], after[0x10000];
    for (uint32_t seed = 0; seed < 48; seed++) {
        Lcg fill{seed + 977};
        for (uint8_t& b : pristine) b = static_cast<uint8_t>(fill.Next());
        // Short branches back and forth within a page, so that runs stay in it for a while.
        for (uint32_t i = 0; i < 0x10000; i += 7) {
            if (fill.Next() % 4 == 0) pristine[i] = static_cast<uint8_t>(0x20 + fill.Next() % 16);
        }
        Lcg r{seed * 17u + 5u};
        const uint16_t pc = static_cast<uint16_t>(r.Next());
        uint16_t regs[7];
        for (uint16_t& v : regs) v = static_cast<uint16_t>(r.Next());
        M6809Context runs[2];
        uint8_t cyc[2] = {0, 0}, res[2] = {0, 0};
        int reached[2];
        for (int mapped = 0; mapped < 2; mapped++) {
            std::memcpy(gMem, pristine, sizeof(gMem));
            M6809Context& x = runs[mapped];
            Fresh(x);
            if (mapped)
                for (uint32_t p = 0; p < 256; p++)
                    if (p % 5 != 0) EmuPages_MapRam(&x.Pages, p * 256, 256, gMem + p * 256);
            SetRandomRegisters(x, pc, regs);
            x.SetIrqPending(seed % 3 == 0 ? 1 : 0);
            reached[mapped] = M6809_RunUntil(&x, 1500 + seed * 40, 400, &res[mapped], &cyc[mapped]);
            if (!mapped) std::memcpy(after, gMem, sizeof(after));
        }
        EXPECT_EQ(std::memcmp(runs[0].Regs, runs[1].Regs, M6809_REGISTER_AREA_SIZE), 0) << "seed " << seed;
        EXPECT_EQ(runs[0].CycleCount, runs[1].CycleCount) << "seed " << seed;
        EXPECT_EQ(cyc[0], cyc[1]) << "seed " << seed;
        EXPECT_EQ(res[0], res[1]) << "seed " << seed;
        EXPECT_EQ(reached[0], reached[1]) << "seed " << seed;
        EXPECT_EQ(std::memcmp(after, gMem, sizeof(after)), 0) << "seed " << seed;
    }
}

// Every indexed postbyte, with what may follow it, under a load, an address load, a store of the
// register it may step and a 16-bit compare, from random registers and memory: through the
// callbacks (registers, cycles and every access folded into one digest per instruction, recorded
// from the core before its postbytes were decoded by table) and through mapped pages, which must
// end the same.
TEST_F(M6809Core, EveryIndexedPostbyteMatchesItsDigest) {
    const uint8_t kOps[4] = {0xA6, 0x33, 0xAF, 0xAC}; // LDA, LEAU, STX, CMPX
    const uint32_t kDigests[4] = {0x91F80507, 0x66D2619A, 0x0F9A4FFE, 0x4A464895};
    static uint8_t memories[2][0x10000], pristine[0x10000], after[0x10000];
    for (uint32_t seed = 0; seed < 2; seed++) {
        Lcg fill{seed + 31};
        for (uint8_t& b : memories[seed]) b = static_cast<uint8_t>(fill.Next());
    }
    uint32_t got[4];
    for (int k = 0; k < 4; k++) {
        uint32_t h = 2166136261u;
        for (int pb = 0; pb < 256; pb++) {
            for (uint32_t seed = 0; seed < 2; seed++) {
                Lcg r{seed * 977u + static_cast<uint32_t>(pb) * 13u + static_cast<uint32_t>(k)};
                std::memcpy(pristine, memories[seed], sizeof(pristine));
                const uint16_t pc = static_cast<uint16_t>(r.Next());
                uint16_t regs[7];
                for (uint16_t& v : regs) v = static_cast<uint16_t>(r.Next());
                pristine[pc] = kOps[k];
                pristine[static_cast<uint16_t>(pc + 1)] = static_cast<uint8_t>(pb);
                M6809Context runs[2];
                uint8_t cyc[2];
                for (int mapped = 0; mapped < 2; mapped++) {
                    std::memcpy(gMem, pristine, sizeof(gMem));
                    M6809Context& x = runs[mapped];
                    Fresh(x);
                    if (mapped) EmuPages_MapRam(&x.Pages, 0, 0x10000, gMem);
                    SetRandomRegisters(x, pc, regs);
                    gLog.clear();
                    M6809_Execute(&x, &cyc[mapped]);
                    if (mapped) break;
                    std::memcpy(after, gMem, sizeof(after));
                    for (int i = 0; i < M6809_REGISTER_AREA_SIZE; i++) h = Fold(h, x.Regs[i]);
                    h = Fold(h, cyc[0]);
                    for (const Access& a : gLog)
                        h = Fold(Fold(Fold(h, static_cast<uint8_t>(a.kind)), a.address), a.value);
                }
                EXPECT_EQ(std::memcmp(runs[0].Regs, runs[1].Regs, M6809_REGISTER_AREA_SIZE), 0)
                    << "opcode 0x" << std::hex << int(kOps[k]) << " postbyte 0x" << pb;
                EXPECT_EQ(cyc[0], cyc[1]) << "opcode 0x" << std::hex << int(kOps[k]) << " postbyte 0x" << pb;
                EXPECT_EQ(std::memcmp(after, gMem, sizeof(after)), 0)
                    << "opcode 0x" << std::hex << int(kOps[k]) << " postbyte 0x" << pb;
            }
        }
        got[k] = h;
    }
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(got[k], kDigests[k]) << "opcode 0x" << std::hex << int(kOps[k]) << "; all now: "
                                       << CpuDigest_Table(got, 4);
}

// An IRQ kept pending while I is set is taken before the instruction that follows the one that
// clears I (ANDCC, CWAI, PULS CC, TFR to CC, RTI), in a mapped page as through the callbacks.
TEST_F(M6809Core, PendingIrqIsTakenOnceAnInstructionOfAMappedPageClearsI) {
    const std::vector<std::vector<uint8_t>> programs = {
        {0x1C, 0xEF}, // ANDCC #$EF
        {0x3C, 0xEF}, // CWAI #$EF
        {0x35, 0x01}, // PULS CC
        {0x1F, 0x9A}, // TFR B,CC
    };
    for (size_t i = 0; i < programs.size(); i++) {
        uint16_t pcs[2];
        for (int mapped = 0; mapped < 2; mapped++) {
            std::memset(gMem, 0x12, sizeof(gMem)); // NOPs
            std::memcpy(gMem + kOrg, programs[i].data(), programs[i].size());
            gMem[M6809_VECTOR_IRQ] = 0x30;
            gMem[M6809_VECTOR_IRQ + 1] = 0x00;
            M6809Context& x = c;
            Fresh(x);
            if (mapped) EmuPages_MapRam(&x.Pages, 0, 0x10000, gMem);
            x.SetPC(kOrg);
            x.SetS(0x2000);
            x.SetB(0);
            x.SetCCR(I);
            gMem[0x2000] = 0; // the CC that PULS takes
            x.SetIrqPending(1);
            M6809_RunUntil(&x, UINT32_MAX, 2);
            pcs[mapped] = x.PC();
        }
        EXPECT_EQ(pcs[0], 0x3001) << "program " << i;
        EXPECT_EQ(pcs[1], 0x3001) << "program " << i;
    }
}

// Reads of mapped ROM never reach the callbacks; writes to it reach them, or the discard page.
TEST_F(M6809Core, MappedRomAndDiscardedWrites) {
    static uint8_t rom[0x100];
    rom[0x00] = 0xB6; // LDA $2000
    rom[0x01] = 0x20;
    rom[0x02] = 0x00;
    rom[0x03] = 0xB7; // STA $4010
    rom[0x04] = 0x40;
    rom[0x05] = 0x10;
    rom[0x06] = 0xB7; // STA $4110
    rom[0x07] = 0x41;
    rom[0x08] = 0x10;
    EmuPages_MapRead(&c.Pages, 0x4000, 0x100, rom);
    EmuPages_MapRead(&c.Pages, 0x4100, 0x100, rom);
    EmuPages_DiscardWrites(&c.Pages, 0x4100, 0x100);
    gMem[0x2000] = 0x5A;
    c.SetPC(0x4000);
    EXPECT_EQ(M6809_RunUntil(&c, 12, 10), 1);
    EXPECT_EQ(c.A(), 0x5A);
    EXPECT_EQ(c.PC(), 0x4009);
    EXPECT_EQ(gLog, (std::vector<Access>{{'r', 0x2000, 0x5A}, {'w', 0x4010, 0x5A}}));
    EXPECT_EQ(rom[0x10], 0);
    EXPECT_EQ(c.CycleCount, 15u);
}

} // namespace m6809_test
