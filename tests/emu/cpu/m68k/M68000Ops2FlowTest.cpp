// RTS, RTR, RTE, STOP, RESET, PEA, TRAP, TRAPV and UNLK.
#include "M68000Ops2Test.h"

namespace m68000_ops2_flow_test {

using namespace m68k_test;

// Run executes one instruction from kCode and returns its cycles, and log then holds the bus calls
// of that run alone. Tests that need whole slices, such as those for STOP, call M68K_Execute
// instead.
class Flow68K : public M68KBench {};

TEST_F(Flow68K, ReturnFromSubroutineAndRestoreCcr) {
    A(7) = 0x7FFC;
    Put32(0x7FFC, 0x00012346);
    EXPECT_EQ(Run({0x4E75}), 16); // RTS
    EXPECT_EQ(M68K.pc, 0x12346u);
    EXPECT_EQ(A(7), 0x8000u);

    // RTR pops six bytes: a word for the flags at 0x7FFA, then the return address at 0x7FFC, which
    // leaves A7 at 0x8000.
    A(7) = 0x7FFA;
    // All bits outside the five flags are set and the flags are clear. The run must therefore
    // clear every flag yet keep supervisor mode and the mask, giving 0x2300.
    Put16(0x7FFA, 0xFFE0);
    Put32(0x7FFC, 0x2000);
    M68K.intMask = 0x300;
    M68K_SetCCR(X | N | Z | V | C);
    EXPECT_EQ(Run({0x4E77}), 20); // RTR
    EXPECT_EQ(Ccr(), 0u);
    EXPECT_EQ(M68K_GetSR(), 0x2300u);
    EXPECT_EQ(M68K.pc, 0x2000u);
    EXPECT_EQ(A(7), 0x8000u);
    EXPECT_EQ(log, (std::vector<BusCall>{{kR16, 0x7FFA, 0xFFE0}, {kR32, 0x7FFC, 0x2000}}));

    A(7) = 0x7FFA;
    Put16(0x7FFA, 0x001F);
    EnterUserMode(); // RTR is not privileged
    // Entering user mode swaps the user stack pointer into A7, so the frame address has to be set
    // again.
    A(7) = 0x7FFA;
    Run({0x4E77});
    EXPECT_EQ(Ccr(), X | N | Z | V | C);
    EXPECT_EQ(M68K.flagS, 0u);
}

TEST_F(Flow68K, ReturnFromExceptionToUserMode) {
    A(7) = 0x7FFA;
    // 0x0015 is X, Z and C with the supervisor bit clear, so this return also has to switch
    // stacks.
    Put16(0x7FFA, 0x0015);
    Put32(0x7FFC, 0x1234);
    EXPECT_EQ(Run({0x4E73}), 20); // RTE
    EXPECT_EQ(M68K.pc, 0x1234u);
    EXPECT_EQ(M68K.flagS, 0u);
    EXPECT_EQ(A(7), kUserStack);
    // The slots are indexed by the value of flagS, 4 for supervisor and 0 for user. Both pops must
    // finish on the supervisor stack before the switch, so the saved pointer is 0x7FFA + 6 =
    // 0x8000.
    EXPECT_EQ(M68K.spSlots[4], 0x8000u);
    EXPECT_EQ(M68K_GetSR(), 0x0015u);
    EXPECT_EQ(log, (std::vector<BusCall>{{kR16, 0x7FFA, 0x0015}, {kR32, 0x7FFC, 0x1234}}));
}

TEST_F(Flow68K, ReturnFromExceptionLowersTheMaskUnderAPendingLevel) {
    A(7) = 0x7FFA;
    // The popped mask is level 1 and level 3 is pending, so the interrupt is taken within the same
    // Run. Its frame goes into the six bytes just popped, which is why A7 is back at 0x7FFA and
    // the saved address is the one RTE returned to. intMask and intLevel hold the level shifted
    // left by 8, as in the status register.
    Put16(0x7FFA, 0x2100);
    Put32(0x7FFC, 0x1234);
    M68K.intMask = 0x700;
    M68K.intLevel = 0x300;
    Run({0x4E73});
    EXPECT_EQ(M68K.pc, Vector(27));
    EXPECT_EQ(A(7), 0x7FFAu);
    ExpectFrame(0x2100, 0x1234);
    EXPECT_EQ(M68K.intMask, 0x300u);

    // A level equal to the new mask stays pending.
    SetUp();
    A(7) = 0x7FFA;
    Put16(0x7FFA, 0x2300);
    Put32(0x7FFC, 0x1234);
    M68K.intLevel = 0x300;
    Run({0x4E73});
    EXPECT_EQ(M68K.pc, 0x1234u);
    EXPECT_EQ(M68K.intLevel, 0x300u);
}

TEST_F(Flow68K, ReturnFromExceptionOnThe68010DropsTheFormatWord) {
    SelectCpu(1);
    // The 68010 frame has four words: status at 0x7FF8, address at 0x7FFA and the format word at
    // 0x7FFE. RTE must drop all eight bytes, not six, to reach 0x8000.
    A(7) = 0x7FF8;
    Put16(0x7FF8, 0x2700);
    Put32(0x7FFA, 0x1234);
    Put16(0x7FFE, 0x0010);
    Run({0x4E73});
    EXPECT_EQ(M68K.pc, 0x1234u);
    EXPECT_EQ(A(7), 0x8000u);
}

TEST_F(Flow68K, SupervisorOnlyControlInstructionsInUserMode) {
    for (uint32_t opcode : {0x4E73u /* RTE */, 0x4E72u /* STOP */, 0x4E70u /* RESET */}) {
        SetUp();
        logFetches = true;
        EnterUserMode();
        M68K_SetCCR(Z);
        // The second word is an operand for STOP alone. The privilege check comes before it is
        // read, hence the single fetch counted below, and the 34 cycles are the exception's, with
        // nothing added for the instruction.
        EXPECT_EQ(Run({opcode, 0x2000}), 34) << std::hex << opcode;
        EXPECT_EQ(M68K.pc, Vector(8));
        // A privilege violation saves the address of the offending instruction itself, where TRAP
        // saves the one after it.
        ExpectFrame(Z, kCode);
        EXPECT_EQ(M68K.stopState, 0u);
        EXPECT_EQ(Count(kF16), 1u);
        EXPECT_EQ(Calls({kR16}).size(), 0u) << "nothing popped";
    }
}

TEST_F(Flow68K, ResetChargesItsCyclesAndNothingElse) {
    D(0) = 0x55;
    M68K_SetCCR(N);
    EXPECT_EQ(Run({0x4E70}), 132);
    EXPECT_EQ(D(0), 0x55u);
    EXPECT_EQ(Ccr(), N);
    EXPECT_EQ(M68K.pc, kCode + 2);
    // Fetches are logged only while logFetches is set, so an empty log means that no data was read
    // or written.
    EXPECT_TRUE(log.empty());

    SelectCpu(1);
    EXPECT_EQ(Run({0x4E70}), 130);
}

TEST_F(Flow68K, StopWaitsForAnInterruptAboveTheNewMask) {
    Code(kCode, {0x4E72, 0x2200, 0x4E71, 0x4E71});
    M68K.pc = kCode;
    // STOP costs 4 and the slice is used up besides, 30 being what an idle slice returns below.
    // The two words after STOP would move pc if execution ran on.
    EXPECT_EQ(M68K_Execute(), 30 + 4);
    EXPECT_EQ(M68K.stopState, 1u);
    EXPECT_EQ(M68K.pc, kCode + 4);
    EXPECT_EQ(M68K.intMask, 0x200u);
    EXPECT_EQ(M68K_Execute(), 30);
    EXPECT_EQ(M68K.pc, kCode + 4);

    M68K_SetIrq(2); // not above the mask
    EXPECT_EQ(M68K.stopState, 1u);
    // The interrupt is taken inside M68K_SetIrq, without another slice. It receives the plain
    // level, 3, whereas intMask holds 0x200 for level 2.
    M68K_SetIrq(3);
    EXPECT_EQ(M68K.stopState, 0u);
    EXPECT_EQ(M68K.pc, Vector(27));
    ExpectFrame(0x2200, kCode + 4);
}

TEST_F(Flow68K, StopWithAPendingLevelTakesItAndStillEndsTheSlice) {
    Code(kCode, {0x4E72, 0x2000});
    M68K.pc = kCode;
    M68K.intMask = 0x700;
    M68K.intLevel = 0x300;
    // The 44 is the cost of taking the interrupt. The stop has already ended by then, yet pc rests
    // exactly on the vector's address, so no handler instruction ran in this slice.
    EXPECT_EQ(M68K_Execute(), 30 + 4 + 44);
    EXPECT_EQ(M68K.stopState, 0u);
    EXPECT_EQ(M68K.pc, Vector(27));
    ExpectFrame(0x2000, kCode + 4);
}

TEST_F(Flow68K, StopCanLeaveSupervisorMode) {
    // Run returns the 4 cycles of the instruction without the 30 that M68K_Execute adds for the
    // slice.
    EXPECT_EQ(Run({0x4E72, 0x0000}), 4);
    EXPECT_EQ(M68K.flagS, 0u);
    EXPECT_EQ(A(7), kUserStack);
    EXPECT_EQ(M68K.spSlots[4], kStack);
    EXPECT_EQ(M68K.stopState, 1u);
}

TEST_F(Flow68K, PushEffectiveAddress) {
    struct Case {
        const char* name;
        std::vector<uint32_t> code;
        uint32_t pushed;
        int32_t cycles;
    };
    // The top byte is set to show that PEA pushes all 32 bits of the address, though the bus drops
    // that byte.
    A(0) = 0xFF001234;
    D(1) = 0xFFFFFFFE;
    // D1 is -2 both as a word and as a long. For (2,A0,D1.W) it cancels the 2 and gives A0 itself.
    // PC forms count from the extension word: kCode + 2 + 6 - 2 = kCode + 6 for (d8,PC,D1.L), and
    // the displacement 0xFFFE leads back to kCode.
    const Case cases[] = {
        {"PEA (A0)", {0x4850}, 0xFF001234, 10},
        {"PEA (16,A0)", {0x4868, 0x0010}, 0xFF001244, 16},
        {"PEA (2,A0,D1.W)", {0x4870, 0x1002}, 0xFF001234, 20},
        {"PEA (xxx).W", {0x4878, 0x8000}, 0xFFFF8000, 16},
        {"PEA (xxx).L", {0x4879, 0x1234, 0x5678}, 0x12345678, 20},
        {"PEA (d16,PC)", {0x487A, 0xFFFE}, kCode, 16},
        {"PEA (d8,PC,D1.L)", {0x487B, 0x1806}, kCode + 6, 20},
        {"PEA (16,A7): A7 before the push", {0x486F, 0x0010}, kStack + 0x10, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        A(7) = kStack;
        EXPECT_EQ(Run(c.code), c.cycles);
        EXPECT_EQ(A(7), kStack - 4);
        EXPECT_EQ(log, (std::vector<BusCall>{{kW32, kStack - 4, c.pushed}}));
    }
    // The push address is masked.
    A(7) = 0x5000000 | 0x100;
    // A7 is 0x05000100, so the push goes to 0x050000FC, which the bus sees as 0xFC.
    Run({0x4850});
    EXPECT_EQ(log, (std::vector<BusCall>{{kW32, 0xFC, 0xFF001234}}));
}

TEST_F(Flow68K, TrapTakesItsVectorAfterTheInstruction) {
    for (uint32_t n : {0u, 5u, 15u}) {
        SetUp();
        EnterUserMode();
        M68K.traceT1 = 0x8000;
        M68K_SetCCR(V);
        // The cost is 4 for TRAP plus 34 for the exception.
        EXPECT_EQ(Run({0x4E40 | n}), 38);
        EXPECT_EQ(M68K.pc, Vector(32 + n));
        EXPECT_EQ(Calls({kR32}), (std::vector<BusCall>{{kR32, 128 + 4 * n, Vector(32 + n)}}));
        EXPECT_EQ(M68K.flagS, 4u);
        EXPECT_EQ(M68K.traceT1, 0u);
        EXPECT_EQ(A(7), kStack - 6);
        // The frame keeps the trace bit and the user mode status from before the trap, although
        // both were changed on entry.
        ExpectFrame(0x8000 | V, kCode + 2);
        EXPECT_EQ(M68K.spSlots[0], kUserStack);
    }
    // Other CPU types: their exception cycles and the format word.
    SetUp();
    SelectCpu(3);
    EXPECT_EQ(Run({0x4E41}), 4 + 20);
    EXPECT_EQ(A(7), kStack - 8);
    // The extra word at the top of the longer frame holds the vector's offset, 33 * 4 = 132, with
    // a zero format in its upper four bits.
    EXPECT_EQ(Get16(kStack - 2), 33u * 4);
}

TEST_F(Flow68K, TrapOnOverflow) {
    M68K_SetCCR(N | Z | C);
    EXPECT_EQ(Run({0x4E76}), 4);
    EXPECT_EQ(M68K.pc, kCode + 2);
    EXPECT_TRUE(log.empty());

    // The overflow flag lives in bit 7 of flagV, so the field can hold other bits that must not
    // trigger the trap, as 0x7F shows below.
    M68K.flagV = 0x80;
    EXPECT_EQ(Run({0x4E76}), 38);
    EXPECT_EQ(M68K.pc, Vector(7));
    ExpectFrame(0x2000 | N | Z | V | C, kCode + 2);

    SetUp();
    M68K.flagV = 0x7F; // only bit 7 counts
    EXPECT_EQ(Run({0x4E76}), 4);
}

TEST_F(Flow68K, Unlink) {
    A(6) = 0x7000;
    Put32(0x7000, 0x00001234);
    EXPECT_EQ(Run({0x4E5E}), 12); // UNLK A6
    EXPECT_EQ(A(7), 0x7004u);
    EXPECT_EQ(A(6), 0x1234u);
    EXPECT_EQ(log, (std::vector<BusCall>{{kR32, 0x7000, 0x1234}}));

    A(0) = 0xFF007000;
    Run({0x4E58}); // UNLK A0: the read masked, A7 from the whole register
    EXPECT_EQ(A(7), 0xFF007004u);
    EXPECT_EQ(A(0), 0x1234u);

    // The long popped from 0x7000 replaces A7 itself. Adding the 4 after the load would leave
    // 0x1238.
    A(7) = 0x7000;
    EXPECT_EQ(Run({0x4E5F}), 12); // UNLK A7: not raised afterwards
    EXPECT_EQ(A(7), 0x1234u);
}

// Sums the squares of 5..1 through a subroutine with a frame, saved registers and a local, then
// stores the sum and stops.
TEST_F(Flow68K, ASubroutineWithAFrameRunsToStop) {
    // Branches count from the word after the opcode: bsr goes from 40006 by 0x10 to 40016, bne
    // from 4000c by -8 to 40004. The square travels through the local at -4(a6) because the second
    // movem restores d1 and d2 first, and the add must come after it or the sum would be lost. The
    // register masks differ since -(a7) uses the reversed bit order.
    Code(kCode, {
                    0x7005,                 // 40000 moveq   #5,d0
                    0x7200,                 // 40002 moveq   #0,d1
                    0x6100, 0x0010,         // 40004 bsr.w   $40016
                    0x5340,                 // 40008 subq.w  #1,d0
                    0x66F8,                 // 4000a bne.b   $40004
                    0x23C1, 0x0002, 0x0000, // 4000c move.l  d1,$20000
                    0x4E72, 0x2700,         // 40012 stop    #$2700
                    0x4E56, 0xFFFC,         // 40016 link    a6,#-4
                    0x48E7, 0x6000,         // 4001a movem.l d1-d2,-(a7)
                    0x3400,                 // 4001e move.w  d0,d2
                    0xC4C0,                 // 40020 mulu.w  d0,d2
                    0x2D42, 0xFFFC,         // 40022 move.l  d2,-4(a6)
                    0x4CDF, 0x0006,         // 40026 movem.l (a7)+,d1-d2
                    0xD2AE, 0xFFFC,         // 4002a add.l   -4(a6),d1
                    0x4E5E,                 // 4002e unlk    a6
                    0x4E75,                 // 40030 rts
                });
    // D2 and A6 get recognisable values because the subroutine overwrites both and has to give
    // them back.
    D(2) = 0xDEADBEEF;
    A(6) = 0x12345678;
    int slices = 0;
    // The bound makes a core that never reaches STOP fail the assertion below instead of hanging
    // the run.
    while (M68K.stopState == 0 && slices < 100) {
        M68K_Execute();
        ++slices;
    }
    ASSERT_EQ(M68K.stopState, 1u);
    EXPECT_EQ(M68K.pc, kCode + 0x16);
    EXPECT_EQ(D(0), 0u);
    EXPECT_EQ(D(1), 55u);
    EXPECT_EQ(D(2), 0xDEADBEEFu);
    EXPECT_EQ(A(6), 0x12345678u);
    EXPECT_EQ(A(7), kStack);
    EXPECT_EQ(Get32(0x20000), 55u);
    EXPECT_EQ(M68K_GetSR(), 0x2700u);
}

} // namespace m68000_ops2_flow_test
