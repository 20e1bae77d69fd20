// The 68000 core against the chip's documented behaviour, case by case: LINK on A7, the byte
// branches whose displacement byte is 0xFF, and the decimal instructions on operands that are not
// valid BCD (the chip's adder corrects only the digits that carry or borrow).
#include "M68000Ops2Test.h"

#include "emu/cpu/m68k/M68000Ops1.h"

namespace m68k_conformance {

using m68k_test::C;
using m68k_test::kCode;
using m68k_test::N;
using m68k_test::V;
using m68k_test::X;
using m68k_test::Z;

class M68000Conformance : public m68k_test::M68KBench {};

TEST_F(M68000Conformance, LinkStacksTheRegisterAsItWasBeforeTheDecrement) {
    struct Case {
        const char* name;
        uint32_t opcode, displacement;
        uint32_t a7In, a6In;
        uint32_t stacked, a7Out, a6Out;
    };
    const Case cases[] = {
        {"LINK A7,#0", 0x4E57, 0x0000, 0x1000, 0, 0x1000, 0x0FFC, 0},
        {"LINK A7,#-8", 0x4E57, 0xFFF8, 0x2000, 0, 0x2000, 0x1FF4, 0},
        {"LINK A7,#+4", 0x4E57, 0x0004, 0x3000, 0, 0x3000, 0x3000, 0},
        {"LINK A6,#-8", 0x4E56, 0xFFF8, 0x1000, 0xCAFE, 0xCAFE, 0x0FF4, 0x0FFC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        A(7) = c.a7In;
        A(6) = c.a6In;
        EXPECT_EQ(Run({c.opcode, c.displacement}), 16);
        EXPECT_EQ(Get32(c.a7In - 4), c.stacked);
        EXPECT_EQ(A(7), c.a7Out);
        EXPECT_EQ(A(6), c.a6Out);
    }
}

TEST_F(M68000Conformance, DisplacementByteFFIsAByteBranchOnThe68000) {
    struct Case {
        const char* name;
        uint32_t opcode, ccr;
        bool taken;
        int32_t cycles;
    };
    const Case cases[] = {
        {"BRA.B -1", 0x60FF, 0, true, 10},          {"BEQ.B -1, Z set", 0x67FF, Z, true, 10},
        {"BEQ.B -1, Z clear", 0x67FF, 0, false, 8}, {"BNE.B -1, Z set", 0x66FF, Z, false, 8},
        {"BCS.B -1, C set", 0x65FF, C, true, 10},   {"BLE.B -1, N and V", 0x6FFF, N | V, false, 8},
        {"BMI.B -1, N", 0x6BFF, N, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        M68K_SetCCR(c.ccr);
        EXPECT_EQ(Run({c.opcode}), c.cycles);
        // Taken: the odd address before the next instruction; not taken: the next instruction.
        EXPECT_EQ(M68K.pc, c.taken ? kCode + 1 : kCode + 2);
        EXPECT_EQ(Ccr(), c.ccr);
        EXPECT_TRUE(Calls({m68k_test::kW8, m68k_test::kW16, m68k_test::kW32}).empty());
    }

    // BSR.B -1 stacks the address of the next instruction.
    SetUp();
    const uint32_t sp = A(7);
    EXPECT_EQ(Run({0x61FF}), 18);
    EXPECT_EQ(M68K.pc, kCode + 1);
    EXPECT_EQ(A(7), sp - 4);
    EXPECT_EQ(Get32(sp - 4), kCode + 2);

    // A not-taken branch of this form is followed by the next instruction as usual.
    SetUp();
    M68K_SetCCR(0);
    Code(kCode, {0x67FF, 0x7005}); // BEQ.B -1; MOVEQ #5,D0
    M68K.pc = kCode;
    Step();
    Step();
    EXPECT_EQ(D(0), 5u);
    EXPECT_EQ(M68K.pc, kCode + 4);
}

struct DecimalCase {
    const char* name;
    uint32_t opcode;
    uint32_t d0, d1, ccrIn;
    uint32_t result, ccrOut;
};

// D0 op D1 -> D0 (NBCD D0), with the chip's result byte and flags.
const DecimalCase kDecimalCases[] = {
    // ABCD D1,D0
    {"ABCD 19+28", 0xC101, 0x19, 0x28, 0, 0x47, 0},
    {"ABCD 99+01", 0xC101, 0x99, 0x01, Z, 0x00, X | C | Z},
    {"ABCD 40+40: no overflow", 0xC101, 0x40, 0x40, 0, 0x80, N},
    {"ABCD 75+08: overflow", 0xC101, 0x75, 0x08, 0, 0x83, N | V},
    {"ABCD 0F+01", 0xC101, 0x0F, 0x01, 0, 0x16, 0},
    {"ABCD 0F+0F+X", 0xC101, 0x0F, 0x0F, X, 0x25, 0},
    {"ABCD A0+00", 0xC101, 0xA0, 0x00, 0, 0x00, X | C},
    {"ABCD F0+F0", 0xC101, 0xF0, 0xF0, 0, 0x40, X | C},
    {"ABCD FF+FF+X", 0xC101, 0xFF, 0xFF, X, 0x65, X | C},
    // SBCD D1,D0: D0 - D1 - X; a digit that does not borrow is not corrected.
    {"SBCD 47-28", 0x8101, 0x47, 0x28, 0, 0x19, 0},
    {"SBCD 0A-00", 0x8101, 0x0A, 0x00, 0, 0x0A, 0},
    {"SBCD FF-00", 0x8101, 0xFF, 0x00, 0, 0xFF, N},
    {"SBCD 80-00", 0x8101, 0x80, 0x00, 0, 0x80, N},
    {"SBCD 00-0F", 0x8101, 0x00, 0x0F, 0, 0x8B, X | N | C},
    {"SBCD 23-45-X", 0x8101, 0x23, 0x45, X, 0x77, X | V | C},
    {"SBCD 1C-0D: the borrowing digit corrected", 0x8101, 0x1C, 0x0D, 0, 0x09, 0},
    // NBCD D0: 0 - D0 - X; the result is always stored.
    {"NBCD 01", 0x4800, 0x01, 0, 0, 0x99, X | N | C},
    {"NBCD 00", 0x4800, 0x00, 0, Z, 0x00, Z},
    {"NBCD FF with X", 0x4800, 0xFF, 0, X | Z, 0x9A, X | N | C},
    {"NBCD 0F", 0x4800, 0x0F, 0, 0, 0x8B, X | N | C},
    {"NBCD 45", 0x4800, 0x45, 0, 0, 0x55, X | V | C},
    {"NBCD 99 with X", 0x4800, 0x99, 0, X | Z, 0x00, X | Z | C},
};

TEST_F(M68000Conformance, DecimalInstructionsFollowTheChipsAdderForEveryOperand) {
    for (const DecimalCase& c : kDecimalCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        D(0) = 0x12345600 | c.d0;
        D(1) = c.d1;
        M68K_SetCCR(c.ccrIn);
        Run({c.opcode});
        EXPECT_EQ(D(0), 0x12345600u | c.result);
        EXPECT_EQ(Ccr(), c.ccrOut);
    }
}

} // namespace m68k_conformance
