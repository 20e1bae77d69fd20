// OR and ORI, the rotates, Scc, TST, TAS and SWAP.
#include "M68000Ops2Test.h"

namespace m68000_ops2_logic_test {

using namespace m68k_test;

// RunRegCases covers the register forms from tables of before and after values, while the memory
// forms are run singly so that their bus calls and address steps can be compared.
class Logic68K : public M68KBench {};

// ---------------------------------------------------------------------------------------------
// OR, ORI
// ---------------------------------------------------------------------------------------------

TEST_F(Logic68K, OrResultsFlagsAndCycles) {
    // Each row gives the words to run, D0 and D1 before, the flags before, D0 after, the flags
    // after and the cycles. OR clears V and C, sets N and Z from the operand-sized result and
    // leaves X alone. The byte form takes just the low half of its immediate word, so 0xFF01 gives
    // 0x10 | 0x01 = 0x11.
    RunRegCases({
        {"OR.B D1,D0", {0x8001}, 0x12345600, 0x80, X | Z | V | C, 0x12345680, X | N, 4},
        {"OR.W #0,D0 of 0", {0x807C, 0x0000}, 0xFFFF0000, 0, N, 0xFFFF0000, Z, 10},
        {"OR.B #imm,D0", {0x803C, 0xFF01}, 0x10, 0, 0, 0x11, 0, 10},
        {"OR.L D1,D0", {0x8081}, 0x80000000, 1, C, 0x80000001, N, 6},
        {"OR.L #imm,D0", {0x80BC, 0x0001, 0x0000}, 0, 0, Z, 0x10000, 0, 16},
        {"ORI.B #$80,D0", {0x0000, 0x0080}, 0x0100, 0, 0, 0x0180, N, 8},
        {"ORI.W #0,D0", {0x0040, 0x0000}, 0x10000, 0, 0, 0x10000, Z, 8},
        {"ORI.L #1,D0", {0x0080, 0x0000, 0x0001}, 0x80000000, 0, 0, 0x80000001, N, 16},
    });
}

TEST_F(Logic68K, OrMemoryFormsAndSteps) {
    // A byte step through A7 is 2, up to 0x1002 here and back down to 0x1000 in the next run.
    A(7) = 0x1000;
    EXPECT_EQ(Run({0x801F}), 8); // OR.B (A7)+,D0
    EXPECT_EQ(A(7), 0x1002u);
    D(0) = 0x0F;
    Put8(0x1000, 0xF0);
    EXPECT_EQ(Run({0x8127}), 14); // OR.B D0,-(A7)
    EXPECT_EQ(A(7), 0x1000u);
    EXPECT_EQ(log, (std::vector<BusCall>{{kR8, 0x1000, 0xF0}, {kW8, 0x1000, 0xFF}}));
    EXPECT_EQ(Ccr(), N);

    A(0) = 0x2000;
    D(1) = 0x00010000;
    Put32(0x2000, 0x00000001);
    EXPECT_EQ(Run({0x8390}), 20); // OR.L D1,(A0)
    EXPECT_EQ(Get32(0x2000), 0x00010001u);

    // ORI.L #data,(d16,A0): the immediate long, then the displacement.
    logFetches = true;
    EXPECT_EQ(Run({0x00A8, 0x8000, 0x0000, 0x0004}), 32);
    EXPECT_EQ(log, (std::vector<BusCall>{{kF16, kCode, 0x00A8},
                                         {kF32, kCode + 2, 0x80000000},
                                         {kF16, kCode + 6, 4},
                                         {kR32, 0x2004, 0},
                                         {kW32, 0x2004, 0x80000000}}));
    logFetches = false;

    // OR (d16,PC),D0 reads unmasked.
    Code(kCode, {0x803A, 0x0010});
    // The pc carries a bit above the 24-bit bus, and the expected address keeps it. The
    // displacement counts from the extension word, hence kCode + 2 + 0x10.
    M68K.pc = 0x02000000 | kCode;
    log.clear();
    EXPECT_EQ(Step(), 12);
    EXPECT_EQ(log, (std::vector<BusCall>{{kR8, 0x02000000u + kCode + 2 + 0x10, 0}}));
}

TEST_F(Logic68K, OriToCcrOnlySetsFlags) {
    EnterUserMode();
    M68K_SetCCR(X | C);
    EXPECT_EQ(Run({0x003C, 0x0004}), 20);
    EXPECT_EQ(Ccr(), X | Z | C);
    // Bits 5 to 7 are not flags, so setting them has to leave the register as it was.
    EXPECT_EQ(Run({0x003C, 0x00E0}), 20);
    EXPECT_EQ(Ccr(), X | Z | C);
    EXPECT_EQ(M68K.flagS, 0u);
}

TEST_F(Logic68K, OriToSrRaisesTheMaskAndChecksPendingInterrupts) {
    EXPECT_EQ(Run({0x007C, 0x0700}), 20);
    EXPECT_EQ(M68K.intMask, 0x700u);
    EXPECT_EQ(M68K_GetSR(), 0x2700u);

    // A level left pending above the mask is taken after the write.
    SetUp();
    M68K.intMask = 0x300;
    M68K.intLevel = 0x500;
    // 0x0011 sets X and C without touching the mask of 3, so pending level 5 gets through after
    // the write. Autovectors start at 24, which makes it 24 + 5 = 29. The saved status is 0x2311
    // with the new flags, and the saved address is past both words.
    Run({0x007C, 0x0011});
    EXPECT_EQ(M68K.pc, Vector(29));
    ExpectFrame(0x2311, kCode + 4);

    SetUp();
    logFetches = true;
    EnterUserMode();
    // In user mode the violation comes before the immediate word is read, so just the opcode is
    // fetched and the mask stays 0.
    EXPECT_EQ(Run({0x007C, 0x0700}), 34);
    EXPECT_EQ(M68K.pc, Vector(8));
    ExpectFrame(0x0000, kCode);
    EXPECT_EQ(M68K.intMask, 0u);
    EXPECT_EQ(Count(kF16), 1u);
}

// ---------------------------------------------------------------------------------------------
// Rotates
// ---------------------------------------------------------------------------------------------

// Register-form opcode: kind 2 ROX, 3 RO; dir 0 right, 1 left; size 0..2; reg 1 = count in Dx.
constexpr uint32_t Rot(uint32_t kind, uint32_t dir, uint32_t size, uint32_t reg, uint32_t countOrDx) {
    // The fields are not masked, so arguments have to fit. An immediate count of 0 stands for 8:
    // Rot(kRo, 0, 0, 0, 0) is 0xE018, ROR.B #8,D0. With reg 1 the same field names the data
    // register that holds the count.
    return 0xE000 | (countOrDx << 9) | (dir << 8) | (size << 6) | (reg << 5) | (kind << 3);
}
constexpr uint32_t kRo = 3, kRox = 2;

// A register count is taken modulo 64 and charged 2 cycles per bit even when it goes round more
// than once. For ROR.B, $103 becomes 3, so 0x0F turns into 0xE1 at 6 + 6 cycles, and 64 becomes 0
// with no extra charge. RO leaves X alone, and a count of 0 clears C.
TEST_F(Logic68K, RotateResultsFlagsAndCycles) {
    // ROX turns a ring one bit wider than the operand, with X as the extra bit. A full turn is
    // therefore 9, 17 or 33 bits and gives back both value and X, while a plain 32-bit turn does
    // not: ROXL.L by 32 equals one step right, so 0x00000003 with X set becomes 0x80000001. C ends
    // up equal to X, also for a count of 0.
    RunRegCases({
        {"ROR.B #8", {Rot(kRo, 0, 0, 0, 0)}, 0x12345681, 0, X, 0x12345681, X | N | C, 22},
        {"ROL.B #1 of $80", {Rot(kRo, 1, 0, 0, 1)}, 0xAABBCC80, 0, 0, 0xAABBCC01, C, 8},
        {"ROR.W #1 of 1", {Rot(kRo, 0, 1, 0, 1)}, 0x00010001, 0, 0, 0x00018000, N | C, 8},
        {"ROL.L #8", {Rot(kRo, 1, 2, 0, 0)}, 0x12345678, 0, X, 0x34567812, X, 24},
        {"ROL.L D1=64: count 0", {Rot(kRo, 1, 2, 1, 1)}, 0x80000000, 64, X | C, 0x80000000, X | N, 8},
        {"ROL.W D1=16", {Rot(kRo, 1, 1, 1, 1)}, 0xFFFF0003, 16, 0, 0xFFFF0003, C, 6 + 32},
        {"ROR.L D1=63", {Rot(kRo, 0, 2, 1, 1)}, 0x80000000, 63, 0, 0x00000001, 0, 8 + 126},
        {"ROR.L D1=32", {Rot(kRo, 0, 2, 1, 1)}, 0x80000001, 32, 0, 0x80000001, N | C, 8 + 64},
        {"ROR.B D1=$103 uses the low 6 bits", {Rot(kRo, 0, 0, 1, 1)}, 0x0F, 0x103, 0, 0xE1, N | C, 6 + 6},
        {"ROXL.B #1 of $80", {Rot(kRox, 1, 0, 0, 1)}, 0x80, 0, 0, 0x00, X | Z | C, 8},
        {"ROXL.B #1 of 0 with X", {Rot(kRox, 1, 0, 0, 1)}, 0x00, 0, X, 0x01, 0, 8},
        {"ROXR.B #1 of 1 with X", {Rot(kRox, 0, 0, 0, 1)}, 0x01, 0, X, 0x80, X | N | C, 8},
        {"ROXR.L D1=32 with X", {Rot(kRox, 0, 2, 1, 1)}, 0x80000001, 32, X, 0x00000003, X | C, 8 + 64},
        {"ROXL.L D1=33", {Rot(kRox, 1, 2, 1, 1)}, 0x40000000, 33, X, 0x40000000, X | C, 8 + 66},
        {"ROXL.L D1=33, X clear", {Rot(kRox, 1, 2, 1, 1)}, 0x80000000, 33, 0, 0x80000000, N, 8 + 66},
        {"ROXR.B D1=0 with X", {Rot(kRox, 0, 0, 1, 1)}, 0x42, 0, X, 0x42, X | C, 6},
        {"ROXL.L D1=32", {Rot(kRox, 1, 2, 1, 1)}, 0x00000003, 32, X, 0x80000001, X | N | C, 8 + 64},
        {"ROXL.L D1=1", {Rot(kRox, 1, 2, 1, 1)}, 0x80000000, 1, 0, 0, X | Z | C, 8 + 2},
        {"ROXL.W D1=17", {Rot(kRox, 1, 1, 1, 1)}, 0x1234, 17, 0, 0x1234, 0, 6 + 34},
        {"ROXR.W #8", {Rot(kRox, 0, 1, 0, 0)}, 0xAAAA1234, 0, X, 0xAAAA6912, 0, 22},
        {"ROXL.B D1=9", {Rot(kRox, 1, 0, 1, 1)}, 0x81, 9, X, 0x81, X | N | C, 6 + 18},
    });
}

TEST_F(Logic68K, RotateMemoryFormsRotateAWordByOne) {
    A(7) = 0x1000;
    Put16(0x1000, 0x8001);
    // X is set beforehand to show that ROR leaves it alone; the C and N in the result come from
    // bit 0 moving into bit 15.
    M68K_SetCCR(X);
    EXPECT_EQ(Run({0xE6DF}), 12); // ROR.W (A7)+
    EXPECT_EQ(A(7), 0x1002u);
    EXPECT_EQ(log, (std::vector<BusCall>{{kR16, 0x1000, 0x8001}, {kW16, 0x1000, 0xC000}}));
    EXPECT_EQ(Ccr(), X | N | C);

    A(0) = 0x2002;
    Put16(0x2000, 0x8000);
    // The next three instructions work on one word and depend on their order. ROXL pushes bit 15
    // out into X and leaves 0, ROXR brings it back as 0x8000 and clears X, and ROL carries it
    // round to 0x0001. A0 stays at 0x2000 after the predecrement, which the last one relies on.
    M68K_SetCCR(0);
    EXPECT_EQ(Run({0xE5E0}), 14); // ROXL.W -(A0)
    EXPECT_EQ(Get16(0x2000), 0u);
    EXPECT_EQ(Ccr(), X | Z | C);
    EXPECT_EQ(Run({0xE4F9, 0x0000, 0x2000}), 20); // ROXR.W (xxx).L: X back into bit 15
    EXPECT_EQ(Get16(0x2000), 0x8000u);
    EXPECT_EQ(Ccr(), N);
    EXPECT_EQ(Run({0xE7E8, 0x0000}), 16); // ROL.W (0,A0)
    EXPECT_EQ(Get16(0x2000), 0x0001u);
    EXPECT_EQ(Ccr(), C);
}

// ---------------------------------------------------------------------------------------------
// Scc
// ---------------------------------------------------------------------------------------------

bool Reference(uint32_t cc, uint32_t ccr) {
    // The conversions to bool matter. N and V are different bits of the CCR, so comparing the
    // masked values directly in n == v would fail even when both are set.
    const bool c = ccr & C, v = ccr & V, z = ccr & Z, n = ccr & N;
    switch (cc) {
    case 0:
        return true;
    case 1:
        return false;
    case 2:
        return !c && !z;
    case 3:
        return c || z;
    case 4:
        return !c;
    case 5:
        return c;
    case 6:
        return !z;
    case 7:
        return z;
    case 8:
        return !v;
    case 9:
        return v;
    case 10:
        return !n;
    case 11:
        return n;
    case 12:
        return n == v;
    case 13:
        return n != v;
    case 14:
        return !z && n == v;
    default:
        return z || n != v;
    }
}

// The 16 conditions are checked against all 32 flag patterns, with Reference working from the CCR
// bits instead of the core's separate flag fields.
TEST_F(Logic68K, SccEveryConditionOnADataRegister) {
    for (uint32_t cc = 0; cc < 16; ++cc) {
        for (uint32_t ccr = 0; ccr < 32; ++ccr) {
            D(3) = 0x12345678;
            M68K_SetCCR(ccr);
            const bool t = Reference(cc, ccr);
            // The condition number sits in bits 8 to 11, and 0x50C3 is the form for D3 with
            // condition 0. Only the low byte may change.
            const int32_t cycles = Run({0x50C3 | (cc << 8)});
            EXPECT_EQ(D(3), t ? 0x123456FFu : 0x12345600u) << "cc " << cc << " ccr " << ccr;
            // A true condition costs 6 and a false one 4, so ST always takes 6 and SF always takes
            // 4.
            EXPECT_EQ(cycles, cc == 0 ? 6 : (t && cc > 1 ? 6 : 4)) << "cc " << cc << " ccr " << ccr;
            EXPECT_EQ(Ccr(), ccr);
        }
    }
}

TEST_F(Logic68K, SccReadsOnlyTheFlagBitsThatCount) {
    M68K.flagN = 0x80;
    // The extra bit 8 must be ignored: N and V both count as set, so GE holds and LT does not.
    M68K.flagV = 0x180;
    // This field is inverted: a nonzero value means that Z is clear, which GT and HI need to hold.
    M68K.flagNotZ = 1;
    // None of the low eight bits is the carry, so 0xFF still reads as carry clear and condition 4
    // holds.
    M68K.flagC = 0xFF;
    const struct {
        uint32_t cc;
        bool t;
    } cases[] = {{12, true}, {14, true}, {13, false}, {4, true},
                 {5, false}, {2, true},  {9, true},   {11, true}};
    for (const auto& c : cases) {
        Run({0x50C0 | (c.cc << 8)});
        EXPECT_EQ(D(0) & 0xFF, c.t ? 0xFFu : 0u) << "cc " << c.cc;
    }
}

TEST_F(Logic68K, SccMemoryFormsWriteOneByteAndNeverRead) {
    A(7) = 0x1000;
    EXPECT_EQ(Run({0x50DF}), 12); // ST (A7)+
    // The log has a single write and no read before it.
    EXPECT_EQ(log, (std::vector<BusCall>{{kW8, 0x1000, 0xFF}}));
    EXPECT_EQ(A(7), 0x1002u);
    EXPECT_EQ(Run({0x51E7}), 14); // SF -(A7)
    EXPECT_EQ(log, (std::vector<BusCall>{{kW8, 0x1000, 0x00}}));
    EXPECT_EQ(A(7), 0x1000u);

    A(1) = 0x2000;
    M68K_SetCCR(Z);
    EXPECT_EQ(Run({0x57D1}), 12);                 // SEQ (A1)
    // Z is set, so SNE is false and has to store 0x00, not leave the byte untouched.
    EXPECT_EQ(Run({0x56E9, 0x0004}), 16);         // SNE (4,A1)
    EXPECT_EQ(Run({0x57F1, 0x1000}), 18);         // SEQ (0,A1,D1.W)
    EXPECT_EQ(Run({0x57F8, 0x2010}), 16);         // SEQ (xxx).W
    EXPECT_EQ(Run({0x57F9, 0x0000, 0x2020}), 20); // SEQ (xxx).L
    EXPECT_EQ(Get8(0x2000), 0xFFu);
    EXPECT_EQ(Get8(0x2004), 0x00u);
    EXPECT_EQ(Get8(0x2010), 0xFFu);
    EXPECT_EQ(Get8(0x2020), 0xFFu);
    EXPECT_EQ(Calls({kR8, kR16, kR32}).size(), 0u);
    A(2) = 0x3000;
    EXPECT_EQ(Run({0x5FDA}), 12); // SLE (A2)+
    // Through any register but A7 a byte step is 1, so the result is odd.
    EXPECT_EQ(A(2), 0x3001u);
    EXPECT_EQ(Run({0x57FA, 0}), 34); // SEQ (d16,PC) is no destination
    EXPECT_EQ(M68K.pc, Vector(4));
}

// ---------------------------------------------------------------------------------------------
// TST, TAS, SWAP
// ---------------------------------------------------------------------------------------------

TEST_F(Logic68K, TestTasAndSwapOnRegisters) {
    // TAS sets its flags from the value before bit 7 goes on: D0 of 0 ends as 0x80 with Z set and
    // N clear. SWAP sets them from the full 32-bit result, so 0x00008000 becomes 0x80000000 and is
    // negative.
    RunRegCases({
        {"TST.B $80", {0x4A00}, 0xFF80, 0, X | Z | V | C, 0xFF80, X | N, 4},
        {"TST.W 0", {0x4A40}, 0xFFFF0000, 0, N, 0xFFFF0000, Z, 4},
        {"TST.L", {0x4A80}, 0x80000000, 0, 0, 0x80000000, N, 4},
        {"TAS D0 of 0", {0x4AC0}, 0x12345600, 0, X | C, 0x12345680, X | Z, 4},
        {"TAS D0 of $80", {0x4AC0}, 0x00000080, 0, 0, 0x80, N, 4},
        {"SWAP $8000", {0x4840}, 0x00008000, 0, C | V, 0x80000000, N, 4},
        {"SWAP 0", {0x4840}, 0, 0, X, 0, X | Z, 4},
        {"SWAP halves", {0x4840}, 0x12345678, 0, 0, 0x56781234, 0, 4},
    });
}

TEST_F(Logic68K, TestAndTasMemoryForms) {
    const struct {
        const char* name;
        uint32_t opcode;
        int reg;
        uint32_t after;
        int32_t cycles;
    } cases[] = {
        {"TST.L (A0)+", 0x4A98, 0, 0x1004, 12}, {"TST.B (A7)+", 0x4A1F, 7, 0x1002, 8},
        {"TST.B (A0)+", 0x4A18, 0, 0x1001, 8},  {"TST.W -(A7)", 0x4A67, 7, 0x0FFE, 10},
        {"TST.B -(A7)", 0x4A27, 7, 0x0FFE, 10}, {"TAS (A7)+", 0x4ADF, 7, 0x1002, 18},
        {"TAS -(A7)", 0x4AE7, 7, 0x0FFE, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh machine so that an address register left by the previous
        // one cannot hide a wrong step.
        SetUp();
        A(c.reg) = 0x1000;
        EXPECT_EQ(Run({c.opcode}), c.cycles);
        EXPECT_EQ(A(c.reg), c.after);
    }

    A(0) = 0x2000;
    Put8(0x2000, 0);
    M68K_SetCCR(0);
    EXPECT_EQ(Run({0x4AD0}), 18); // TAS (A0)
    EXPECT_EQ(log, (std::vector<BusCall>{{kR8, 0x2000, 0}, {kW8, 0x2000, 0x80}}));
    EXPECT_EQ(Ccr(), Z);
    // The byte is now 0x80 from the first run, so the same instruction reports N instead of Z and
    // writes the value back unchanged.
    Run({0x4AD0});
    EXPECT_EQ(log, (std::vector<BusCall>{{kR8, 0x2000, 0x80}, {kW8, 0x2000, 0x80}}));
    EXPECT_EQ(Ccr(), N);

    // TAS left 0x80 in the top byte, so the long has to be cleared for TST.L to give Z.
    Put32(0x2000, 0);
    EXPECT_EQ(Run({0x4AB9, 0x0000, 0x2000}), 20); // TST.L (xxx).L
    EXPECT_EQ(Ccr(), Z);
    EXPECT_EQ(Calls({kW8, kW16, kW32}).size(), 0u);
    for (uint32_t opcode :
         {0x4A08u /* TST.B A0 */, 0x4A48u /* TST.W A0 */, 0x4ABCu /* TST.L #imm */, 0x4AC8u /* TAS A0 */}) {
        SetUp();
        // These encodings are illegal on the 68000: they go through vector 4 at 34 cycles. The two
        // extra zero words give the immediate form something to read if it were wrongly accepted.
        EXPECT_EQ(Run({opcode, 0, 0}), 34) << std::hex << opcode;
        EXPECT_EQ(M68K.pc, Vector(4));
    }
}

} // namespace m68000_ops2_logic_test
