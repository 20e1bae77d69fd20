// MOVE, MOVEA, the status-register and user-stack moves, MOVEM, MOVEP and MOVEQ.
#include "M68000Ops2Test.h"

namespace m68000_ops2_move_test {

using namespace m68k_test;

// MOVE opcode: size 1 byte, 3 word, 2 long; modes as the instruction encodes them.
constexpr uint32_t Move(uint32_t size, uint32_t dm, uint32_t dr, uint32_t sm, uint32_t sr) {
    // The destination puts its register above its mode, while the source puts its mode above its
    // register, so dm and dr are not shifted in argument order. Move(1, 0, 1, 7, 4) gives 0x1000 |
    // 0x200 | 0x38 | 4 = 0x123C, MOVE.B #imm,D1.
    return (size << 12) | (dr << 9) | (dm << 6) | (sm << 3) | sr;
}

class Move68K : public M68KBench {};

TEST_F(Move68K, RegisterAndImmediateMovesSetFlagsAndKeepUpperBits) {
    struct Case {
        const char* name;
        std::vector<uint32_t> code;
        uint32_t d0, d1, ccrIn;
        uint32_t d1Out, ccrOut;
        int32_t cycles;
    };
    // X goes through each row unchanged, V and C come out clear, and N and Z follow only the bits
    // of the operand size: 0xFFFF0000 moved as a word is zero. The bits of D1 above that size must
    // survive.
    const Case cases[] = {
        {"MOVE.B #$80,D1 (high byte of the word ignored)",
         {Move(1, 0, 1, 7, 4), 0x1280},
         0,
         0x12345678,
         X | Z | V | C,
         0x12345680,
         X | N,
         8},
        {"MOVE.B D0,D1 zero", {Move(1, 0, 1, 0, 0)}, 0xFFFFFF00, 0x12345678, N, 0x12345600, Z, 4},
        {"MOVE.W D0,D1 low word zero",
         {Move(3, 0, 1, 0, 0)},
         0xFFFF0000,
         0xAAAA5555,
         N | C,
         0xAAAA0000,
         Z,
         4},
        {"MOVE.W D0,D1 negative", {Move(3, 0, 1, 0, 0)}, 0x00008001, 0xAAAA5555, 0, 0xAAAA8001, N, 4},
        {"MOVE.L #0,D1", {Move(2, 0, 1, 7, 4), 0, 0}, 0, 0xFFFFFFFF, N | V | C, 0, Z, 12},
        {"MOVE.L #$80000000,D1", {Move(2, 0, 1, 7, 4), 0x8000, 0}, 0, 0, X | Z, 0x80000000, X | N, 12},
        {"MOVE.L D0,D1", {Move(2, 0, 1, 0, 0)}, 0x7FFFFFFF, 0, Z, 0x7FFFFFFF, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from fresh registers, flags and vectors. SetUp leaves mem and log as
        // they were, so a row may rely only on what it writes itself.
        SetUp();
        D(0) = c.d0;
        D(1) = c.d1;
        M68K_SetCCR(c.ccrIn);
        for (size_t i = 0; i < c.code.size(); ++i) Put16(kCode + 2 * static_cast<uint32_t>(i), c.code[i]);
        M68K.pc = kCode;
        EXPECT_EQ(Step(), c.cycles);
        EXPECT_EQ(D(1), c.d1Out);
        EXPECT_EQ(Ccr(), c.ccrOut);
        // The program counter must pass the immediate words too: three words for MOVE.L #imm end
        // at kCode + 6.
        EXPECT_EQ(M68K.pc, kCode + 2 * static_cast<uint32_t>(c.code.size()));
    }
}

// Using A0 on both sides makes the order visible. The byte is read at 0x1000, A0 becomes 0x1001,
// the write goes there, and the second step leaves 0x1002.
TEST_F(Move68K, SourceStepIsDoneBeforeTheDestinationIsFormed) {
    A(0) = 0x1000;
    Put8(0x1000, 0x5A);
    EXPECT_EQ(Run({Move(1, 3, 0, 3, 0)}), 12); // MOVE.B (A0)+,(A0)+
    EXPECT_EQ(log, (std::vector<BusCall>{{kR8, 0x1000, 0x5A}, {kW8, 0x1001, 0x5A}}));
    EXPECT_EQ(A(0), 0x1002u);

    // Both decrements come before their own access: 0x1004 drops to 0x1002 for the read, then to
    // 0x1000 for the write.
    A(0) = 0x1004;
    Put16(0x1002, 0xBEEF);
    EXPECT_EQ(Run({Move(3, 4, 0, 4, 0)}), 14); // MOVE.W -(A0),-(A0)
    EXPECT_EQ(log, (std::vector<BusCall>{{kR16, 0x1002, 0xBEEF}, {kW16, 0x1000, 0xBEEF}}));
    EXPECT_EQ(A(0), 0x1000u);
}

// A byte step moves A7 by 2 and other address registers by 1. A6 starts from the same 0x2000 to
// show the difference: 0x1FFE for A7, 0x1FFF for A6.
TEST_F(Move68K, ByteStepsOnA7KeepTheStackEven) {
    D(0) = 0x77;
    A(7) = 0x2000;
    A(6) = 0x2000;
    Run({Move(1, 4, 7, 0, 0)}); // MOVE.B D0,-(A7)
    EXPECT_EQ(A(7), 0x1FFEu);
    EXPECT_EQ(log, (std::vector<BusCall>{{kW8, 0x1FFE, 0x77}}));
    Run({Move(1, 4, 6, 0, 0)}); // MOVE.B D0,-(A6)
    EXPECT_EQ(log, (std::vector<BusCall>{{kW8, 0x1FFF, 0x77}}));

    struct Case {
        uint32_t opcode;
        int reg;
        uint32_t after;
    };
    // Only the byte size is special on A7; word and long steps keep their natural 2 and 4.
    const Case cases[] = {
        {Move(1, 0, 0, 3, 7), 7, 0x1002}, // MOVE.B (A7)+,D0
        {Move(1, 0, 0, 3, 6), 6, 0x1001}, // MOVE.B (A6)+,D0
        {Move(3, 0, 0, 3, 7), 7, 0x1002}, // MOVE.W (A7)+,D0
        {Move(2, 0, 0, 3, 7), 7, 0x1004}, // MOVE.L (A7)+,D0
        {Move(1, 0, 0, 4, 7), 7, 0x0FFE}, // MOVE.B -(A7),D0
    };
    for (const Case& c : cases) {
        A(c.reg) = 0x1000;
        Run({c.opcode});
        EXPECT_EQ(A(c.reg), c.after) << std::hex << c.opcode;
    }
}

TEST_F(Move68K, AddressesWrapAndAreMaskedButPcRelativeReadsAreNot) {
    // The bus sees the low 24 bits while the register keeps all 32. The read goes to 0x00FFFFFF,
    // which lies beyond the bench memory and so gives 0, and A0 wraps to 0 by itself. With
    // 0x1000000 the bus address is 0, but A0 becomes 0x1000001, not 1.
    A(0) = 0xFFFFFFFF;
    Run({Move(1, 0, 0, 3, 0)}); // MOVE.B (A0)+,D0
    EXPECT_EQ(log, (std::vector<BusCall>{{kR8, 0x00FFFFFF, 0}}));
    EXPECT_EQ(A(0), 0u);
    A(0) = 0x1000000;
    Run({Move(1, 0, 0, 3, 0)});
    EXPECT_EQ(log, (std::vector<BusCall>{{kR8, 0, 0}}));
    EXPECT_EQ(A(0), 0x1000001u);

    // (d16,PC) with the extension word at 0x10 holding -256: unmasked; (d16,A0) masked.
    Code(0x0E, {Move(3, 0, 0, 7, 2), 0xFF00});
    // Step is called directly because Run would place the words at kCode. The base is the address
    // of the extension word, so 0x10 - 0x100 gives 0xFFFFFF10. The two words overwrite parts of
    // vectors 3 and 4, so those exceptions cannot be used later in this test.
    M68K.pc = 0x0E;
    log.clear();
    EXPECT_EQ(Step(), 12);
    EXPECT_EQ(log, (std::vector<BusCall>{{kR16, 0xFFFFFF10, 0}}));
    A(0) = 0x10;
    Run({Move(3, 0, 0, 5, 0), 0xFF00});
    EXPECT_EQ(log, (std::vector<BusCall>{{kR16, 0x00FFFF10, 0}}));
}

// D1 is chosen so that its word and long readings differ: as a word it is -1, giving 0x2000 - 1 =
// 0x1FFF, and as a long it gives 0x21FFF. Extension 0x1600 sets the scale bits and must match
// 0x1000. The low byte is a signed displacement, so 0xFE means -2 and leads to 0x1FFD.
TEST_F(Move68K, IndexWordSizesAndIgnoredScaleBits) {
    A(0) = 0x2000;
    D(1) = 0x1FFFF;
    const struct {
        uint32_t ext, address;
    } cases[] = {{0x1000, 0x1FFF}, {0x1800, 0x21FFF}, {0x1600, 0x1FFF}, {0x1002, 0x2001}, {0x10FE, 0x1FFD}};
    for (const auto& c : cases) {
        EXPECT_EQ(Run({Move(3, 0, 0, 6, 0), c.ext}), 14);
        EXPECT_EQ(log, (std::vector<BusCall>{{kR16, c.address, 0}})) << std::hex << c.ext;
    }
    // (d8,A1,A2.L) as a destination.
    A(1) = 0x3000;
    A(2) = 0x10;
    D(0) = 0x12345678;
    // Extension 0xA804 selects A2 as a long index with displacement 4: 0x3000 + 0x10 + 4 = 0x3014.
    EXPECT_EQ(Run({Move(2, 6, 1, 0, 0), 0xA804}), 18);
    EXPECT_EQ(log, (std::vector<BusCall>{{kW32, 0x3014, 0x12345678}}));
}

TEST_F(Move68K, OddAddressesGoToTheBusAsTheyAre) {
    A(0) = 0x1001;
    D(0) = 0xABCD;
    Run({Move(3, 2, 0, 0, 0)}); // MOVE.W D0,(A0)
    // The single write is the whole log. An address error would have pushed a frame, and those
    // writes would show here.
    EXPECT_EQ(log, (std::vector<BusCall>{{kW16, 0x1001, 0xABCD}}));
}

TEST_F(Move68K, ExtensionWordsOfSourceComeBeforeThoseOfTheDestination) {
    // Fetches are left out of the log by default. They are needed here because the order of
    // fetches against data accesses is what the test checks.
    logFetches = true;
    A(1) = 0x3000;
    Put16(0x2000, 0x1234);
    // MOVE.W (xxx).L,(d16,A1)
    EXPECT_EQ(Run({Move(3, 5, 1, 7, 1), 0x0000, 0x2000, 0x0010}), 24);
    // The source operand is read before the destination displacement is fetched. The absolute long
    // address arrives as one 32-bit fetch, the displacement as a 16-bit one.
    EXPECT_EQ(log, (std::vector<BusCall>{{kF16, kCode, Move(3, 5, 1, 7, 1)},
                                         {kF32, kCode + 2, 0x2000},
                                         {kR16, 0x2000, 0x1234},
                                         {kF16, kCode + 6, 0x0010},
                                         {kW16, 0x3010, 0x1234}}));
    EXPECT_EQ(M68K.pc, kCode + 8);
}

TEST_F(Move68K, MoveaSignExtendsWordsAndLeavesFlags) {
    // X, Z and C are preset so that a move which touched the flags would show: #$8000 would set N
    // and clear Z and C in an ordinary MOVE.
    M68K_SetCCR(X | Z | C);
    EXPECT_EQ(Run({0x307C, 0x8000}), 8); // MOVEA.W #$8000,A0
    EXPECT_EQ(A(0), 0xFFFF8000u);
    EXPECT_EQ(Ccr(), X | Z | C);
    D(0) = 0x12347FFF;
    EXPECT_EQ(Run({0x3040}), 4); // MOVEA.W D0,A0
    EXPECT_EQ(A(0), 0x7FFFu);
    A(3) = 0x89ABCDEF;
    EXPECT_EQ(Run({0x204B}), 4); // MOVEA.L A3,A0
    EXPECT_EQ(A(0), 0x89ABCDEFu);
    A(1) = 0xFFFF1234;
    EXPECT_EQ(Run({0x3049}), 4); // MOVEA.W A1,A0: the low word of A1
    EXPECT_EQ(A(0), 0x1234u);
    EXPECT_EQ(Ccr(), X | Z | C);
}

TEST_F(Move68K, InvalidMoveEncodingsAreIllegal) {
    for (uint32_t opcode : {0x1008u /* MOVE.B A0,D0 */, 0x35C0u /* MOVE.W D0,(d16,PC) */,
                            0x1048u /* MOVEA.B */, 0x303Du /* source mode 7/5 */}) {
        SetUp();
        EXPECT_EQ(Run({opcode}), 34) << std::hex << opcode;
        EXPECT_EQ(M68K.pc, Vector(4));
        // The stacked program counter is the address of the illegal opcode itself, not of the word
        // after it. The status word 0x2000 is supervisor mode with mask 0 and clear flags.
        ExpectFrame(0x2000, kCode);
    }
}

// ---------------------------------------------------------------------------------------------
// Status register and user stack pointer
// ---------------------------------------------------------------------------------------------

TEST_F(Move68K, MoveToSrSwapsStacksAndTakesAPendingInterruptAtOnce) {
    A(7) = 0x8000;
    // While the supervisor pointer is in A7, slot 0 holds the user one. Clearing S parks 0x8000 in
    // slot 4 and loads 0x4000 from slot 0; the slot numbers match the two values of flagS, 0 and
    // 4.
    M68K.spSlots[0] = 0x4000;
    EXPECT_EQ(Run({0x46FC, 0x0000}), 16); // MOVE #0,SR
    EXPECT_EQ(M68K.spSlots[4], 0x8000u);
    EXPECT_EQ(A(7), 0x4000u);
    EXPECT_EQ(M68K.flagS, 0u);
    EXPECT_EQ(M68K.intMask, 0u);

    SetUp();
    A(7) = 0x8000;
    M68K.spSlots[0] = 0x4000;
    // intMask and intLevel hold the level in bits 8 to 10, as the status register does, so 0x200
    // is level 2. Mask 7 keeps it pending until the move lowers the mask.
    M68K.intMask = 0x700;
    M68K.intLevel = 0x200;
    Run({0x46FC, 0x0000});
    // The stacks swap twice within one step: the move enters user mode, then the interrupt returns
    // to supervisor mode and puts 0x4000 back in slot 0. The frame therefore holds the new status
    // 0x0000 and the address after the two-word instruction. Level 2 uses vector 24 + 2 = 26 and
    // becomes the new mask.
    EXPECT_EQ(M68K.flagS, 4u);
    EXPECT_EQ(A(7), 0x8000u - 6);
    ExpectFrame(0x0000, kCode + 4);
    EXPECT_EQ(M68K.pc, Vector(26));
    EXPECT_EQ(M68K.intMask, 0x200u);
    EXPECT_EQ(M68K.intLevel, 0u);
    EXPECT_EQ(M68K.intCycles, 44u);
    EXPECT_EQ(M68K.spSlots[0], 0x4000u);
}

TEST_F(Move68K, MoveToSrFromThePoppedStackParksTheRaisedPointer) {
    A(7) = 0x8000;
    Put16(0x8000, 0x0000);
    EXPECT_EQ(Run({0x46DF}), 16); // MOVE (A7)+,SR
    // The postincrement has to happen before the stacks are swapped. In the other order slot 4
    // would keep 0x8000 and the user pointer would take the step.
    EXPECT_EQ(M68K.spSlots[4], 0x8002u);
    EXPECT_EQ(A(7), kUserStack);
}

TEST_F(Move68K, MoveToSrMasksAndComparesStrictly) {
    // Setting the field alone raises nothing; the level is compared when an instruction writes SR.
    // Level 3 waits under masks 7 and 3 and is taken under mask 2, at vector 24 + 3.
    M68K.intLevel = 0x300;
    Run({0x46FC, 0x2700});
    EXPECT_EQ(A(7), kStack);
    EXPECT_EQ(M68K.intMask, 0x700u);
    EXPECT_EQ(M68K.intLevel, 0x300u);
    Run({0x46FC, 0x2300}); // equal to the mask: stays pending
    EXPECT_EQ(M68K.intLevel, 0x300u);
    EXPECT_EQ(M68K.pc, kCode + 4);
    Run({0x46FC, 0x2200}); // below: taken
    EXPECT_EQ(M68K.pc, Vector(27));
    EXPECT_EQ(M68K.intMask, 0x300u);

    SetUp();
    Run({0x46FC, 0xFFFF});
    // Only T1, S, the mask and the five condition codes are kept: 0x8000 + 0x2000 + 0x700 + 0x1F =
    // 0xA71F. T0 and M are dropped.
    EXPECT_EQ(M68K_GetSR(), 0xA71Fu);
    EXPECT_EQ(M68K.flagS, 4u);
    EXPECT_EQ(M68K.traceT0, 0u);
    EXPECT_EQ(M68K.flagM, 0u);

    SetUp();
    M68K.intLevel = 0x700;
    Run({0x46FC, 0x2600});
    EXPECT_EQ(M68K.pc, Vector(31));
    EXPECT_EQ(M68K.intMask, 0x700u);
}

// Each value written keeps bit 13 set, so the CPU stays in supervisor mode and the next privileged
// move is still allowed.
TEST_F(Move68K, MoveToSrReadsEverySourceForm) {
    A(0) = 0x2000;
    Put16(0x1FFE, 0x2015);
    EXPECT_EQ(Run({0x46E8, 0xFFFE}), 20); // MOVE (-2,A0),SR
    EXPECT_EQ(M68K_GetSR(), 0x2015u);
    EXPECT_EQ(log, (std::vector<BusCall>{{kR16, 0x1FFE, 0x2015}}));
    D(3) = 0xFFFF2704;
    EXPECT_EQ(Run({0x46C3}), 12); // MOVE D3,SR
    EXPECT_EQ(M68K_GetSR(), 0x2704u);
    Put16(0x3000, 0x2001);
    EXPECT_EQ(Run({0x46F9, 0x0000, 0x3000}), 24); // MOVE (xxx).L,SR
    EXPECT_EQ(M68K_GetSR(), 0x2001u);
}

TEST_F(Move68K, PrivilegedMovesInUserModeRaiseThePrivilegeViolation) {
    for (uint32_t opcode : {0x46FCu /* MOVE #,SR */, 0x4E60u /* MOVE A0,USP */, 0x4E68u /* MOVE USP,A0 */}) {
        SetUp();
        logFetches = true;
        EnterUserMode();
        A(0) = 0x1234;
        // The flags give the stacked status word a known value, N | C without the S bit, which
        // shows that SR is saved before supervisor mode is entered.
        M68K_SetCCR(N | C);
        EXPECT_EQ(Run({opcode, 0x0000}), 34) << std::hex << opcode;
        EXPECT_EQ(M68K.pc, Vector(8));
        EXPECT_EQ(M68K.flagS, 4u);
        EXPECT_EQ(A(7), kStack - 6);
        ExpectFrame(N | C, kCode);
        EXPECT_EQ(A(0), 0x1234u);
        EXPECT_EQ(M68K.spSlots[0], kUserStack);
        // The one fetch is the opcode read by Step. The privilege check comes before the immediate
        // word is read.
        EXPECT_EQ(Count(kF16), 1u) << "no extension word";
    }
}

TEST_F(Move68K, MoveToCcrSetsOnlyTheConditionCodes) {
    EnterUserMode();
    M68K.intMask = 0x300;
    EXPECT_EQ(Run({0x44FC, 0x00FF}), 16); // MOVE #$FF,CCR
    EXPECT_EQ(Ccr(), X | N | Z | V | C);
    // flagNotZ holds Z inverted: zero means that Z is set.
    EXPECT_EQ(M68K.flagNotZ, 0u);
    EXPECT_EQ(M68K.flagS, 0u);
    EXPECT_EQ(M68K.intMask, 0x300u);
    EXPECT_EQ(M68K.pc, kCode + 4);

    // The value 4 sets Z alone, so all five stored words are zero here, flagNotZ included.
    Run({0x44FC, 0x0004});
    EXPECT_EQ(M68K.flagX, 0u);
    EXPECT_EQ(M68K.flagN, 0u);
    EXPECT_EQ(M68K.flagV, 0u);
    EXPECT_EQ(M68K.flagC, 0u);
    EXPECT_EQ(M68K.flagNotZ, 0u);

    D(2) = 0xFFFF0013;
    EXPECT_EQ(Run({0x44C2}), 12); // MOVE D2,CCR
    EXPECT_EQ(Ccr(), X | V | C);
}

TEST_F(Move68K, MoveFromSrIsNotPrivilegedAndWritesAWord) {
    EnterUserMode();
    D(0) = 0xABCD1234;
    EXPECT_EQ(Run({0x40C0}), 6); // MOVE SR,D0
    // The status register reads 0x0000 in user mode with clear flags, and only the low word of D0
    // is replaced.
    EXPECT_EQ(D(0), 0xABCD0000u);

    SetUp();
    M68K.intMask = 0x700;
    M68K_SetCCR(Z);
    Run({0x40C0});
    EXPECT_EQ(D(0) & 0xFFFF, 0x2704u);

    EXPECT_EQ(Run({0x40E7}), 14); // MOVE SR,-(A7)
    EXPECT_EQ(A(7), kStack - 2);
    EXPECT_EQ(log, (std::vector<BusCall>{{kW16, kStack - 2, 0x2704}}));
    A(0) = 0x2000;
    EXPECT_EQ(Run({0x40D0}), 12);                 // MOVE SR,(A0)
    EXPECT_EQ(Run({0x40F9, 0x0000, 0x2000}), 20); // MOVE SR,(xxx).L
    // Run empties the log, so this covers the absolute long form alone: the destination is written
    // without being read first.
    EXPECT_EQ(Calls({kR8, kR16, kR32}).size(), 0u);
}

TEST_F(Move68K, UserStackPointerMoves) {
    A(3) = 0x5550;
    EXPECT_EQ(Run({0x4E63}), 4); // MOVE A3,USP
    EXPECT_EQ(M68K.spSlots[0], 0x5550u);
    EXPECT_EQ(Run({0x4E69}), 4); // MOVE USP,A1
    EXPECT_EQ(A(1), 0x5550u);
    // Dropping to user mode loads A7 from slot 0, which proves that MOVE A3,USP reached the
    // pointer user code will use.
    Run({0x46FC, 0x0000});
    EXPECT_EQ(A(7), 0x5550u);

    SetUp();
    EXPECT_EQ(Run({0x4E6F}), 4); // MOVE USP,A7 replaces the active supervisor pointer
    EXPECT_EQ(A(7), kUserStack);
    // Slot 4 is filled only when the stacks swap, so replacing the active A7 leaves it at zero.
    EXPECT_EQ(M68K.spSlots[4], 0u);
}

// ---------------------------------------------------------------------------------------------
// MOVEM, MOVEP, MOVEQ
// ---------------------------------------------------------------------------------------------

TEST_F(Move68K, MovemToPredecrementStoresTheOldAddressRegister) {
    // The register list is reversed for predecrement: bit 15 is D0 and bit 7 is A0, so 0x8080
    // names both. A0 goes first, to 0xFFC, with its value from before the instruction, and D0
    // follows at 0xFF8. Each long adds 8 cycles to the base of 8.
    A(0) = 0x1000;
    D(0) = 0x11111111;
    EXPECT_EQ(Run({0x48E0, 0x8080}), 8 + 16); // MOVEM.L D0/A0,-(A0)
    EXPECT_EQ(log, (std::vector<BusCall>{{kW32, 0xFFC, 0x1000}, {kW32, 0xFF8, 0x11111111}}));
    EXPECT_EQ(A(0), 0xFF8u);

    // Word size, A7 first at the highest address, D0 last.
    A(7) = 0x2000;
    D(0) = 0xAAAA0001;
    D(7) = 0xBBBB0002;
    A(1) = 0xCCCC0003;
    EXPECT_EQ(Run({0x48A7, 0x8140}), 8 + 12); // MOVEM.W D0/D7/A1,-(A7)
    EXPECT_EQ(log,
              (std::vector<BusCall>{{kW16, 0x1FFE, 0x0003}, {kW16, 0x1FFC, 0x0002}, {kW16, 0x1FFA, 0x0001}}));
    EXPECT_EQ(A(7), 0x1FFAu);
}

TEST_F(Move68K, MovemFromPostincrementSignExtendsAndWritesBackTheFinalAddress) {
    A(0) = 0x1000;
    Put16(0x1000, 0x8001);
    Put16(0x1002, 0x7FFF);
    // In this direction bit 0 is D0 and bit 8 is A0. The word 0x7FFF read for A0 is lost, because
    // the final address 0x1000 + 2 * 2 is written back after the loads.
    EXPECT_EQ(Run({0x4C98, 0x0101}), 12 + 8); // MOVEM.W (A0)+,D0/A0
    EXPECT_EQ(D(0), 0xFFFF8001u);
    EXPECT_EQ(A(0), 0x1004u);

    A(0) = 0x1000;
    Put32(0x1000, 0x12345678);
    Put32(0x1004, 0x9ABCDEF0);
    // Without postincrement there is no write-back, so A0 keeps the long it loaded.
    EXPECT_EQ(Run({0x4CD0, 0x0101}), 20 + 16); // MOVEM.L (A0),D0/A0
    EXPECT_EQ(D(0), 0x12345678u);
    EXPECT_EQ(A(0), 0x9ABCDEF0u);
    EXPECT_EQ(Count(kR32), 2u);
}

TEST_F(Move68K, MovemWithAnEmptyListTouchesNoMemory) {
    A(0) = 0x1000;
    EXPECT_EQ(Run({0x48A0, 0x0000}), 8);
    EXPECT_EQ(Run({0x4C98, 0x0000}), 12);
    EXPECT_EQ(Run({0x48E8, 0x0000, 0x0010}), 20); // MOVEM.L <>,(16,A0)
    // The list word and the displacement are consumed even when no register is named.
    EXPECT_EQ(M68K.pc, kCode + 6);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(A(0), 0x1000u);
}

TEST_F(Move68K, MovemMasksEachAddressExceptPcRelative) {
    A(0) = 0xFFFFFE;
    D(0) = 1;
    D(1) = 2;
    EXPECT_EQ(Run({0x48D0, 0x0003}), 16 + 16); // MOVEM.L D0/D1,(A0)
    // The second long would go to 0x1000002; masking brings it to 0x000002.
    EXPECT_EQ(log, (std::vector<BusCall>{{kW32, 0xFFFFFE, 1}, {kW32, 0x000002, 2}}));

    // Program counter with bits above bit 23 set: the PC-relative read keeps them.
    Code(kCode, {0x4CBA, 0x0001, 0x0010});
    // Step masks the address only for the opcode fetch and leaves the high bits in pc. The
    // displacement counts from its own word at kCode + 4, which gives 0xFF040014.
    M68K.pc = 0xFF000000 | kCode;
    log.clear();
    EXPECT_EQ(Step(), 16 + 4); // MOVEM.W (16,PC),D0
    EXPECT_EQ(log, (std::vector<BusCall>{{kR16, 0xFF000000u + kCode + 4 + 0x10, 0}}));
    A(0) = 0xFF001000;
    Run({0x4CA8, 0x0001, 0x0010}); // MOVEM.W (16,A0),D0
    EXPECT_EQ(log, (std::vector<BusCall>{{kR16, 0x1010, 0}}));
}

TEST_F(Move68K, MovemReadsWithTheAddressHeldDespiteLoadedIndex) {
    // The address is formed once, 0x2000 + D2.W + 0, before any register is loaded. D1 then takes
    // the long at 0x2000 and D2 the one at 0x2004.
    A(1) = 0x2000;
    D(2) = 0;
    Put32(0x2000, 0x5000); // loaded into D2, the index register
    Put32(0x2004, 0x6000);
    EXPECT_EQ(Run({0x4CF1, 0x0006, 0x2000}), 26 + 16); // MOVEM.L (0,A1,D2.W),D1/D2
    EXPECT_EQ(D(1), 0x5000u);
    EXPECT_EQ(D(2), 0x6000u);
    EXPECT_EQ(log, (std::vector<BusCall>{{kR32, 0x2000, 0x5000}, {kR32, 0x2004, 0x6000}}));
}

TEST_F(Move68K, MovepMovesEveryOtherByte) {
    A(0) = 0x1001;
    D(0) = 0x11223344;
    EXPECT_EQ(Run({0x01C8, 0x0000}), 24); // MOVEP.L D0,0(A0)
    // Bytes go out from the highest down, two addresses apart. The handler passes the shifted
    // register without cutting it to a byte, so the log shows 0x112233 while memory keeps only
    // 0x33.
    EXPECT_EQ(
        log,
        (std::vector<BusCall>{
            {kW8, 0x1001, 0x11}, {kW8, 0x1003, 0x1122}, {kW8, 0x1005, 0x112233}, {kW8, 0x1007, 0x11223344}}));
    EXPECT_EQ(Get8(0x1005), 0x33u);

    A(0) = 0x1000;
    Put8(0xFFE, 0xAB);
    Put8(0x1000, 0xCD);
    D(0) = 0x12345678;
    EXPECT_EQ(Run({0x0108, 0xFFFE}), 16); // MOVEP.W -2(A0),D0
    // The word form joins 0xAB from 0xFFE and 0xCD from 0x1000 and leaves the upper half of D0
    // alone.
    EXPECT_EQ(D(0), 0x1234ABCDu);

    A(2) = 0x2000;
    Put32(0x2000, 0x01FF02FF);
    Put32(0x2004, 0x03FF04FF);
    EXPECT_EQ(Run({0x0F4A, 0x0000}), 24); // MOVEP.L 0(A2),D7
    EXPECT_EQ(D(7), 0x01020304u);
    EXPECT_EQ(Run({0x0D8A, 0x0010}), 16); // MOVEP.W D6,16(A2)
    EXPECT_EQ(Calls({kW8}).size(), 2u);
}

TEST_F(Move68K, MoveqSignExtendsTheByte) {
    M68K_SetCCR(X | V | C);
    EXPECT_EQ(Run({0x76FF}), 4); // MOVEQ #-1,D3
    EXPECT_EQ(D(3), 0xFFFFFFFFu);
    EXPECT_EQ(Ccr(), X | N);
    EXPECT_EQ(Run({0x7000}), 4);
    EXPECT_EQ(Ccr(), X | Z);
    Run({0x7E7F});
    EXPECT_EQ(D(7), 0x7Fu);
    // Bit 8 must be clear in MOVEQ; 0x7100 has it set and takes the illegal instruction path.
    EXPECT_EQ(Run({0x7100}), 34);
    EXPECT_EQ(M68K.pc, Vector(4));
}

} // namespace m68000_ops2_move_test
