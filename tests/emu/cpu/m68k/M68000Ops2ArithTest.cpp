// MULU and MULS, the zero-divide exception, NEG, NEGX, NOT, NBCD, SBCD and the subtraction family.
#include "M68000Ops2Test.h"

namespace m68000_ops2_arith_test {

using namespace m68k_test;

// Runs short 68000 instruction sequences on the emulated CPU and compares registers, condition
// codes, cycle counts and bus traffic for multiply, zero divide, negate, complement and
// subtraction, both binary and decimal. Register results go through RunRegCases tables, whose rows
// give the opcode words, D0, D1 and flags before, then D0, flags and cycles after. Memory forms
// load address registers and RAM, call Run, which starts at kCode and returns the cycles, and then
// compare log, the ordered list of bus calls. Tests that need another program counter place words
// with Code, set pc and call Step. State carries over between Run calls within a test, so the case
// loops call SetUp first.
class Arith68K : public M68KBench {};

// ---------------------------------------------------------------------------------------------
// Multiply and zero divide
// ---------------------------------------------------------------------------------------------

TEST_F(Arith68K, MultiplyResultsAndFlags) {
    // Both factors are the low words and the product fills all of D0, so $8000 squared as signed
    // gives $40000000. N and Z follow the 32-bit product, V and C end clear and X survives. Cycles
    // do not depend on the operands: 54 for a register source, 58 for an immediate.
    RunRegCases({
        {"MULS.W D0,D0 of $8000", {0xC1C0}, 0x8000, 0, N | Z | V | C, 0x40000000, 0, 54},
        {"MULU.W D1,D0 of $FFFF x $FFFF", {0xC0C1}, 0xFFFF, 0xFFFF, 0, 0xFFFE0001, N, 54},
        {"MULS.W D1,D0 of -1 x 1", {0xC1C1}, 0xFFFF, 1, 0, 0xFFFFFFFF, N, 54},
        {"MULU.W D1,D0 ignores the high words", {0xC0C1}, 0x12340002, 0xABCD0003, 0, 6, 0, 54},
        {"MULS.W D1,D0 of -2 x -3", {0xC1C1}, 0x0000FFFE, 0xFFFFFFFD, 0, 6, 0, 54},
        {"MULU.W D1,D0 zero keeps X", {0xC0C1}, 0x1234, 0, X | N | V | C, 0, X | Z, 54},
        {"MULU.W #0,D0", {0xC0FC, 0x0000}, 5, 0, 0, 0, Z, 58},
        {"MULU.W #$FFFF,D0 costs the same", {0xC0FC, 0xFFFF}, 1, 0, 0, 0xFFFF, 0, 58},
        {"MULS.W #$8000,D0", {0xC1FC, 0x8000}, 0x8000, 0, 0, 0x40000000, 0, 58},
    });
}

// D1 carries from one multiply to the next: 3 x 5 leaves 15, then -2 x 15 gives -30, which is
// $FFFFFFE2.
TEST_F(Arith68K, MultiplySourceFormsStepAndMask) {
    A(0) = 0x1000;
    Put16(0x1000, 3);
    D(1) = 5;
    EXPECT_EQ(Run({0xC2D8}), 58); // MULU.W (A0)+,D1
    EXPECT_EQ(D(1), 15u);
    EXPECT_EQ(A(0), 0x1002u);
    A(7) = 0x2002;
    Put16(0x2000, 0xFFFE);
    EXPECT_EQ(Run({0xC3E7}), 60); // MULS.W -(A7),D1
    EXPECT_EQ(D(1), 0xFFFFFFE2u);
    EXPECT_EQ(A(7), 0x2000u);

    Code(kCode, {0xC0FA, 0x0100}); // MULU.W (256,PC),D0
    // Step is used because Run would restart at kCode without the high byte. The base is the
    // address of the extension word, pc + 2, and the read goes out with all 32 bits intact.
    M68K.pc = 0x7F000000 | kCode;
    log.clear();
    EXPECT_EQ(Step(), 62);
    EXPECT_EQ(log, (std::vector<BusCall>{{kR16, 0x7F000000u + kCode + 2 + 0x100, 0}}));
    // Unlike the PC-relative read above, an address formed from an address register is cut to 24
    // bits: $7F001000 + $100 reaches the bus as $1100.
    A(0) = 0x7F001000;
    EXPECT_EQ(Run({0xC0E8, 0x0100}), 62); // MULU.W (256,A0),D0
    EXPECT_EQ(log, (std::vector<BusCall>{{kR16, 0x1100, 0}}));
    EXPECT_EQ(Run({0xC0C8}), 34); // MULU.W A0,D0 has no row
    EXPECT_EQ(M68K.pc, Vector(4));
}

// A zero divisor costs the divide's own time plus 38 for the exception, and leaves D0 and the
// flags as they were.
TEST_F(Arith68K, DivisionByZeroTakesVector5AfterTheInstruction) {
    struct Case {
        const char* name;
        uint32_t opcode;
        int32_t cycles;
    };
    for (const Case& c : {Case{"DIVU.W D1,D0", 0x80C1, 140 + 38}, Case{"DIVS.W D1,D0", 0x81C1, 158 + 38}}) {
        SCOPED_TRACE(c.name);
        // The previous case ends in supervisor mode with a frame on the stack, so each opcode
        // needs a fresh machine before it enters user mode.
        SetUp();
        EnterUserMode();
        D(0) = 0x12345678;
        // Only the low word is the divisor, so the set high word must not hide the zero.
        D(1) = 0xFFFF0000;
        M68K_SetCCR(X | N | C);
        EXPECT_EQ(Run({c.opcode}), c.cycles);
        EXPECT_EQ(M68K.pc, Vector(5));
        EXPECT_EQ(M68K.flagS, 4u);
        EXPECT_EQ(A(7), kStack - 6);
        // The stacked status holds just the flags, without the supervisor bit, because it is the
        // user-mode value from before the switch. The stacked pc is past the one-word divide, so a
        // return continues with the next instruction.
        ExpectFrame(X | N | C, kCode + 2);
        EXPECT_EQ(D(0), 0x12345678u);
        EXPECT_EQ(Ccr(), X | N | C);
    }
}

TEST_F(Arith68K, ZeroDivideExceptionEntryOnItsOwn) {
    // As the divide handlers run it: pc past the instruction, trace bits cleared, 38 cycles.
    M68K.traceT1 = 0x8000;
    M68K.pc = 0x1236;
    remainingCycles = 100;
    M68K_ExceptionZeroDivide();
    EXPECT_EQ(remainingCycles, 62);
    EXPECT_EQ(M68K.pc, Vector(5));
    EXPECT_EQ(M68K.traceT1, 0u);
    // $A000 is trace $8000 plus supervisor $2000: the status is captured before the trace bit is
    // cleared.
    ExpectFrame(0xA000, 0x1236);
    // The vector is fetched with a single long read at 5 x 4 = 20.
    EXPECT_EQ(Calls({kR32}), (std::vector<BusCall>{{kR32, 20, Vector(5)}}));

    // The 68010 frame carries the format word; its exception costs 44.
    SetUp();
    SelectCpu(1);
    // With a vector base of $100 the handler address comes from $100 + 20 = $114.
    M68K.vbr = 0x100;
    Put32(0x114, 0x7777);
    remainingCycles = 0;
    M68K.pc = 0x2000;
    M68K_ExceptionZeroDivide();
    EXPECT_EQ(remainingCycles, -44);
    EXPECT_EQ(M68K.pc, 0x7777u);
    // The frame is 8 bytes: status word, long pc, then the format word at kStack - 2 holding the
    // vector offset 20.
    EXPECT_EQ(A(7), kStack - 8);
    EXPECT_EQ(Get16(kStack - 2), 5u * 4);
}

// The helper takes the register number from the low three bits of ir and the displacement from the
// word at pc, which it then steps over. The displacement is signed: $2000 + $FFFE reads $1FFE.
TEST_F(Arith68K, AnDisplacementWordRead) {
    M68K.ir = 0x46E9; // register A1
    A(1) = 0x2000;
    Code(kCode, {0xFFFE});
    M68K.pc = kCode;
    Put16(0x1FFE, 0xCAFE);
    EXPECT_EQ(M68K_ReadAnDisp16(), 0xCAFEu);
    EXPECT_EQ(M68K.pc, kCode + 2);
    // The high byte of A1 must be dropped before the bus call, so the same word at $1FFE is read.
    A(1) = 0xFF002000;
    M68K.pc = kCode;
    log.clear();
    M68K_ReadAnDisp16();
    EXPECT_EQ(log, (std::vector<BusCall>{{kR16, 0x1FFE, 0xCAFE}}));
}

// ---------------------------------------------------------------------------------------------
// NEG, NEGX, NOT, NBCD
// ---------------------------------------------------------------------------------------------

TEST_F(Arith68K, NegateComplementAndDecimalNegateOnARegister) {
    // Byte and word forms keep the upper bits of D0. NEGX and NBCD can only clear Z, so a zero
    // result leaves it as it was, which lets a multi-precision chain test the whole number. NBCD
    // computes 0 - D0 - X in decimal, so $20 gives $80 with a borrow. For $45 the binary
    // difference $BB is corrected to $55; bit 7 goes from set to clear, and that sets V.
    RunRegCases({
        {"NEG.B $80", {0x4400}, 0xABCDEF80, 0, Z, 0xABCDEF80, X | N | V | C, 4},
        {"NEG.L 0", {0x4480}, 0, 0, X | N | V | C, 0, Z, 6},
        {"NEG.W 1", {0x4440}, 0x12340001, 0, Z, 0x1234FFFF, X | N | C, 4},
        {"NEG.W $8000", {0x4440}, 0x8000, 0, 0, 0x8000, X | N | V | C, 4},
        {"NEG.L $80000000", {0x4480}, 0x80000000, 0, 0, 0x80000000, X | N | V | C, 6},
        {"NEG.L 1", {0x4480}, 1, 0, 0, 0xFFFFFFFF, X | N | C, 6},
        {"NEGX.B 0, X clear, Z set stays set", {0x4000}, 0x100, 0, Z, 0x100, Z, 4},
        {"NEGX.B 0, X clear, Z clear stays clear", {0x4000}, 0x100, 0, 0, 0x100, 0, 4},
        {"NEGX.B 0 with X", {0x4000}, 0, 0, X | Z, 0xFF, X | N | C, 4},
        {"NEGX.B $FF with X", {0x4000}, 0xFF, 0, X | Z, 0, X | Z | C, 4},
        {"NEGX.W $8000", {0x4040}, 0x8000, 0, 0, 0x8000, X | N | V | C, 4},
        {"NEGX.L all ones with X", {0x4080}, 0xFFFFFFFF, 0, X, 0, X | C, 6},
        {"NEGX.L 0 with X", {0x4080}, 0, 0, X | Z, 0xFFFFFFFF, X | N | C, 6},
        {"NOT.W $FFFF", {0x4640}, 0x5555FFFF, 0, X | N | V | C, 0x55550000, X | Z, 4},
        {"NOT.L 0", {0x4680}, 0, 0, Z, 0xFFFFFFFF, N, 6},
        {"NOT.B $7F", {0x4600}, 0x1234567F, 0, 0, 0x12345680, N, 4},
        {"NBCD $01", {0x4800}, 0x01, 0, Z, 0x99, X | N | C, 6},
        {"NBCD $00 with X", {0x4800}, 0x00, 0, X, 0x99, X | N | C, 6},
        {"NBCD $20", {0x4800}, 0x20, 0, 0, 0x80, X | N | C, 6},
        {"NBCD $00, Z set", {0x4800}, 0xAB00, 0, Z | C | V, 0xAB00, Z, 6},
        {"NBCD $00, Z clear", {0x4800}, 0xAB00, 0, 0, 0xAB00, 0, 6},
        {"NBCD $FF with X", {0x4800}, 0xFF, 0, X | Z, 0x9A, X | N | C, 6},
        {"NBCD $99 with X", {0x4800}, 0x1299, 0, X | Z, 0x1200, X | Z | C, 6},
        {"NBCD $45", {0x4800}, 0x45, 0, 0, 0x55, X | V | C, 6},
    });
}

// Byte steps on A7 are 2, not 1, which keeps the stack pointer even; other registers step by the
// operand size.
TEST_F(Arith68K, NegateMemoryFormsReadOnceWriteOnceAndStepBySize) {
    struct Case {
        const char* name;
        uint32_t opcode;
        int reg;
        uint32_t start, after, address;
        int32_t cycles;
    };
    const Case cases[] = {
        {"NEG.B (A7)+", 0x441F, 7, 0x1000, 0x1002, 0x1000, 12},
        {"NEG.B (A0)+", 0x4418, 0, 0x1000, 0x1001, 0x1000, 12},
        {"NEG.W (A0)+", 0x4458, 0, 0x1000, 0x1002, 0x1000, 12},
        {"NEG.L -(A0)", 0x44A0, 0, 0x1000, 0x0FFC, 0x0FFC, 22},
        {"NEGX.B -(A7)", 0x4027, 7, 0x1000, 0x0FFE, 0x0FFE, 14},
        {"NOT.W (A2)", 0x4652, 2, 0x1000, 0x1000, 0x1000, 12},
        {"NBCD -(A7)", 0x4827, 7, 0x1000, 0x0FFE, 0x0FFE, 14},
        {"NBCD (A7)+", 0x481F, 7, 0x1000, 0x1002, 0x1000, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        A(c.reg) = c.start;
        // Both possible operand locations hold data, since predecrement cases use $0FFC or $0FFE
        // and the others $1000.
        Put32(0x0FFC, 0x01010101);
        Put32(0x1000, 0x01010101);
        EXPECT_EQ(Run({c.opcode}), c.cycles);
        EXPECT_EQ(A(c.reg), c.after);
        // ASSERT stops the test here if the count is wrong, because the next lines index log[0]
        // and log[1].
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].address, c.address);
        EXPECT_EQ(log[1].address, c.address);
        // This comparison relies on the bus kinds being ordered with reads up to kR32 and writes
        // from kW8 on.
        EXPECT_TRUE(log[0].kind <= kR32 && log[1].kind >= kW8);
    }

    // NEG.W (xxx).L and NEG.L (d16,A0) cycles.
    EXPECT_EQ(Run({0x4479, 0x0000, 0x2000}), 20);
    EXPECT_EQ(Get16(0x2000), 0u);
    Put32(0x2010, 5);
    A(0) = 0x2000;
    EXPECT_EQ(Run({0x44A8, 0x0010}), 24);
    EXPECT_EQ(Get32(0x2010), 0xFFFFFFFBu);
}

// The write must happen even when the result equals the operand: 0 with X clear stays 0 and is
// still stored. Z is clear on entry and stays clear despite the zero result.
TEST_F(Arith68K, NbcdInMemoryReadsOnceAndWritesOnce) {
    A(0) = 0x1000;
    Put8(0x1000, 0);
    M68K_SetCCR(0);
    Run({0x4810}); // NBCD (A0)
    EXPECT_EQ(log, (std::vector<BusCall>{{kR8, 0x1000, 0}, {kW8, 0x1000, 0}}));
    EXPECT_EQ(Ccr(), 0);
    Put8(0x1000, 0x99);
    // 0 - 99 - 1 wraps to 00 with a borrow, so X and C are set, while the Z set on entry survives.
    M68K_SetCCR(X | Z);
    Run({0x4810});
    EXPECT_EQ(log, (std::vector<BusCall>{{kR8, 0x1000, 0x99}, {kW8, 0x1000, 0}}));
    EXPECT_EQ(Ccr(), X | Z | C);
}

// Each form must take the illegal instruction exception through vector 4 at 34 cycles. The two
// zero words stand where extension words would be.
TEST_F(Arith68K, SingleOperandIllegalForms) {
    for (uint32_t opcode : {0x4408u /* NEG.B A0 */, 0x443Au /* NEG.B (d16,PC) */, 0x447Cu /* NEG.W #imm */,
                            0x4808u /* NBCD A0: LINK.L on the 68020 */}) {
        SetUp();
        EXPECT_EQ(Run({opcode, 0, 0}), 34) << std::hex << opcode;
        EXPECT_EQ(M68K.pc, Vector(4));
    }
}

// ---------------------------------------------------------------------------------------------
// SBCD
// ---------------------------------------------------------------------------------------------

TEST_F(Arith68K, SbcdRegisterForm) {
    // SBCD D1,D0: D0 = D0 - D1 - X in decimal.
    RunRegCases({
        {"00 - 01", {0x8101}, 0x00, 0x01, Z, 0x99, X | N | C, 6},
        {"10 - 01", {0x8101}, 0x10, 0x01, C, 0x09, 0, 6},
        {"10 - 09 - X, Z set", {0x8101}, 0x10, 0x09, X | Z, 0x00, Z, 6},
        {"10 - 09 - X, Z clear", {0x8101}, 0x10, 0x09, X, 0x00, 0, 6},
        {"80 - 00", {0x8101}, 0x80, 0x00, 0, 0x80, N, 6},
        {"0A - 00", {0x8101}, 0x0A, 0x00, 0, 0x0A, 0, 6},
        {"FF - 00", {0x8101}, 0xFF, 0x00, 0, 0xFF, N, 6},
        {"45 - 17, upper bits kept", {0x8101}, 0xABCD0045, 0x17, Z, 0xABCD0028, 0, 6},
        {"23 - 45 - X", {0x8101}, 0x23, 0x45, X, 0x77, X | V | C, 6},
    });
}

// In the table ax is the destination register and ay the source. The source is decremented and
// read first, so when both are A3 the source is $1FFF and the destination $1FFE; A7 moves by 2
// each time, giving $1FFE and $1FFC.
TEST_F(Arith68K, SbcdMemoryFormsStepBothRegisters) {
    struct Case {
        const char* name;
        uint32_t opcode;
        int ax, ay;
        uint32_t src, dst, axEnd, ayEnd;
    };
    const Case cases[] = {
        {"SBCD -(A1),-(A0)", 0x8109, 0, 1, 0x1FFF, 0x2FFF, 0x2FFF, 0x1FFF},
        {"SBCD -(A7),-(A7)", 0x8F0F, 7, 7, 0x1FFE, 0x1FFC, 0x1FFC, 0x1FFC},
        {"SBCD -(A3),-(A3)", 0x870B, 3, 3, 0x1FFF, 0x1FFE, 0x1FFE, 0x1FFE},
        {"SBCD -(A1),-(A7)", 0x8F09, 7, 1, 0x1FFF, 0x2FFE, 0x2FFE, 0x1FFF},
        {"SBCD -(A7),-(A1)", 0x830F, 1, 7, 0x1FFE, 0x2FFF, 0x2FFF, 0x1FFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        A(c.ay) = 0x2000;
        // When both operands name the same register it must keep the $2000 just set, not be moved
        // to $3000.
        A(c.ax) = c.ax == c.ay ? 0x2000 : 0x3000;
        Put8(c.src, 0x17);
        Put8(c.dst, 0x45);
        EXPECT_EQ(Run({c.opcode}), 18);
        // 45 - 17 = 28 in decimal with X clear; a binary subtraction would store $2E.
        EXPECT_EQ(log, (std::vector<BusCall>{{kR8, c.src, 0x17}, {kR8, c.dst, 0x45}, {kW8, c.dst, 0x28}}));
        EXPECT_EQ(A(c.ax), c.axEnd);
        EXPECT_EQ(A(c.ay), c.ayEnd);
    }
}

// ---------------------------------------------------------------------------------------------
// SUB, SUBA, SUBI, SUBQ, SUBX
// ---------------------------------------------------------------------------------------------

TEST_F(Arith68K, SubtractionResultsAndFlags) {
    // C and X report an unsigned borrow and V a signed overflow: 1 - $80000000 sets both. SUB.B #1
    // carries $FF in the upper half of its immediate word, which must be ignored. A SUBQ count
    // field of 0 means 8, so 10 becomes 2. SUBX also subtracts X and, like NEGX, leaves Z alone on
    // a zero result, while SUB and SUBQ set it.
    RunRegCases({
        {"SUB.B D1,D0 0 - 1", {0x9001}, 0x12345600, 1, 0, 0x123456FF, X | N | C, 4},
        {"SUB.B #1,D0 of $80", {0x903C, 0xFF01}, 0x80, 0, X | C, 0x7F, V, 10},
        {"SUB.W #1,D0 of 1", {0x907C, 0x0001}, 0xFFFF0001, 0, N, 0xFFFF0000, Z, 10},
        {"SUB.W D1,D0 $8000 - 1", {0x9041}, 0x8000, 1, 0, 0x7FFF, V, 4},
        {"SUB.L D1,D0 0 - 1", {0x9081}, 0, 1, 0, 0xFFFFFFFF, X | N | C, 6},
        {"SUB.L D1,D0 $80000000 - 1", {0x9081}, 0x80000000, 1, 0, 0x7FFFFFFF, V, 6},
        {"SUB.L D1,D0 1 - $80000000", {0x9081}, 1, 0x80000000, 0, 0x80000001, X | N | V | C, 6},
        {"SUB.L #imm,D0", {0x90BC, 0x0001, 0x0000}, 0x00010000, 0, 0, 0, Z, 16},
        {"SUBI.B #1,D0", {0x0400, 0x0001}, 0x0100, 0, 0, 0x01FF, X | N | C, 8},
        {"SUBI.L #2,D0", {0x0480, 0x0000, 0x0002}, 3, 0, 0, 1, 0, 16},
        {"SUBQ.B #8,D0", {0x5100}, 10, 0, 0, 2, 0, 4},
        {"SUBQ.W #1,D0", {0x5340}, 0x10000, 0, 0, 0x1FFFF, X | N | C, 4},
        {"SUBQ.L #3,D0", {0x5780}, 3, 0, N, 0, Z, 8},
        {"SUBX.B D1,D0 0 - 0 - X", {0x9101}, 0, 0, X | Z, 0xFF, X | N | C, 4},
        {"SUBX.B D1,D0 equal, Z set stays", {0x9101}, 0x42, 0x42, Z, 0, Z, 4},
        {"SUBX.B D1,D0 equal, Z clear stays", {0x9101}, 0x42, 0x42, 0, 0, 0, 4},
        {"SUBX.W D1,D0 $8000 - 0 - X", {0x9141}, 0x8000, 0, X, 0x7FFF, V, 4},
        {"SUBX.L D1,D0 0 - $FFFFFFFF - X", {0x9181}, 0, 0xFFFFFFFF, X | Z, 0, X | Z | C, 8},
        {"SUBX.L D1,D0 0 - 0 - X", {0x9181}, 0, 0, X, 0xFFFFFFFF, X | N | C, 8},
    });
}

// All five flags are set at the start and checked once at the end, so any instruction in the chain
// that touched them would show.
TEST_F(Arith68K, AddressRegisterSubtractionLeavesFlags) {
    A(0) = 0x10000;
    M68K_SetCCR(X | N | Z | V | C);
    EXPECT_EQ(Run({0x5348}), 8); // SUBQ.W #1,A0: the whole register
    EXPECT_EQ(A(0), 0xFFFFu);
    EXPECT_EQ(Run({0x5188}), 8); // SUBQ.L #8,A0
    EXPECT_EQ(A(0), 0xFFF7u);
    // The word source is sign-extended to $FFFF8000, so subtracting it adds $8000: $FFF7 becomes
    // $17FF7.
    EXPECT_EQ(Run({0x90FC, 0x8000}), 14); // SUBA.W #$8000,A0
    EXPECT_EQ(A(0), 0x17FF7u);
    A(0) = 0x1000;
    Put16(0x1000, 0x0010);
    // The increment lands before the subtraction: $1002 - $10 = $0FF2.
    EXPECT_EQ(Run({0x90D8}), 12); // SUBA.W (A0)+,A0: from the incremented A0
    EXPECT_EQ(A(0), 0x0FF2u);
    D(2) = 0x100;
    A(1) = 0x300;
    EXPECT_EQ(Run({0x93C2}), 6); // SUBA.L D2,A1
    EXPECT_EQ(A(1), 0x200u);
    EXPECT_EQ(Ccr(), X | N | Z | V | C);
}

// When SUBX names one register twice it is decremented once per operand, so A7 drops by 4 even for
// bytes and A0 by 8 for longs.
TEST_F(Arith68K, SubtractionAddressingSteps) {
    struct Case {
        const char* name;
        std::vector<uint32_t> code;
        int reg;
        uint32_t after;
        int32_t cycles;
    };
    const Case cases[] = {
        {"SUB.B (A7)+,D0", {0x901F}, 7, 0x1002, 8},           {"SUB.W (A7)+,D0", {0x905F}, 7, 0x1002, 8},
        {"SUB.B (A0)+,D0", {0x9018}, 0, 0x1001, 8},           {"SUB.L -(A0),D0", {0x90A0}, 0, 0x0FFC, 16},
        {"SUB.B D0,-(A7)", {0x9127}, 7, 0x0FFE, 14},          {"SUBQ.B #1,(A7)+", {0x531F}, 7, 0x1002, 12},
        {"SUBI.B #1,-(A7)", {0x0427, 0x0001}, 7, 0x0FFE, 18}, {"SUBX.B -(A7),-(A7)", {0x9F0F}, 7, 0x0FFC, 18},
        {"SUBX.W -(A7),-(A7)", {0x9F4F}, 7, 0x0FFC, 18},      {"SUBX.L -(A0),-(A0)", {0x9188}, 0, 0x0FF8, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        A(c.reg) = 0x1000;
        EXPECT_EQ(Run(c.code), c.cycles);
        EXPECT_EQ(A(c.reg), c.after);
    }
}

TEST_F(Arith68K, SubtractionReadModifyWriteOrder) {
    A(0) = 0x2000;
    D(1) = 0x0001;
    Put16(0x2000, 0x0000);
    EXPECT_EQ(Run({0x9350}), 12); // SUB.W D1,(A0)
    EXPECT_EQ(log, (std::vector<BusCall>{{kR16, 0x2000, 0}, {kW16, 0x2000, 0xFFFF}}));
    EXPECT_EQ(Ccr(), X | N | C);

    // SUBI.L #imm,(d16,A0): the immediate long first, then the displacement.
    logFetches = true;
    Put32(0x2010, 10);
    // A0 is still $2000, so the displacement $10 reaches the 10 stored at $2010, and 10 - 3 writes
    // 7. Swapping the two extension fetches would misread both values.
    EXPECT_EQ(Run({0x04A8, 0x0000, 0x0003, 0x0010}), 32);
    EXPECT_EQ(log, (std::vector<BusCall>{{kF16, kCode, 0x04A8},
                                         {kF32, kCode + 2, 3},
                                         {kF16, kCode + 6, 0x10},
                                         {kR32, 0x2010, 10},
                                         {kW32, 0x2010, 7}}));

    // SUBX.L -(A1),-(A0) source first.
    logFetches = false;
    A(0) = 0x3008;
    A(1) = 0x4008;
    Put32(0x3004, 5);
    Put32(0x4004, 7);
    M68K_SetCCR(X);
    // Destination minus source minus X is 5 - 7 - 1 = -3, stored as $FFFFFFFD.
    EXPECT_EQ(Run({0x9189}), 30);
    EXPECT_EQ(log, (std::vector<BusCall>{{kR32, 0x4004, 7}, {kR32, 0x3004, 5}, {kW32, 0x3004, 0xFFFFFFFD}}));
    EXPECT_EQ(Ccr(), X | N | C);
}

TEST_F(Arith68K, SubtractionPcRelativeSourceAndIllegalForms) {
    Code(kCode, {0x903A, 0x0010}); // SUB.B (16,PC),D0
    // As with MULU, the PC-relative operand address keeps its high byte, so the read shows
    // $01000000 in the log.
    M68K.pc = 0x01000000 | kCode;
    log.clear();
    EXPECT_EQ(Step(), 12);
    EXPECT_EQ(log, (std::vector<BusCall>{{kR8, 0x01000000u + kCode + 2 + 0x10, 0}}));

    A(1) = 0x1234;
    D(0) = 0x10000;
    // An address register is a valid word source: the low word 0 - $1234 gives $EDCC and the upper
    // word of D0 stays 1.
    EXPECT_EQ(Run({0x9049}), 4); // SUB.W A1,D0
    EXPECT_EQ(D(0), 0x1EDCCu);
    // Byte access to an address register is illegal as source or destination, as are writes to an
    // immediate or PC-relative operand.
    for (uint32_t opcode : {0x9009u /* SUB.B A1,D0 */, 0x5108u /* SUBQ.B #8,A0 */,
                            0x517Cu /* SUBQ.W #,#imm */, 0x043Au /* SUBI.B #,(d16,PC) */}) {
        SetUp();
        EXPECT_EQ(Run({opcode, 0, 0}), 34) << std::hex << opcode;
        EXPECT_EQ(M68K.pc, Vector(4));
    }
}

} // namespace m68000_ops2_arith_test
