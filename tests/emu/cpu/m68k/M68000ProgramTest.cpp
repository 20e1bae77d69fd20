// A small program assembled by hand runs from reset to STOP and leaves a known state.
#include <gtest/gtest.h>

#include "M68000Ops2Test.h"
#include "emu/cpu/m68k/M68000.h"

namespace m68000_program_test {

using m68k_test::M68KBench;

using M68000Program = M68KBench;

// Sums 1..10 in a DBF loop, stores the sum, calls a subroutine that multiplies, divides, swaps
// and shifts, stores its result and stops.
const uint16_t kProgram[] = {
    0x7000,                 // 1000 moveq   #0,d0
    0x7209,                 // 1002 moveq   #9,d1
    0x7401,                 // 1004 moveq   #1,d2
    0xD042,                 // 1006 add.w   d2,d0
    0x5242,                 // 1008 addq.w  #1,d2
    0x51C9, 0xFFFA,         // 100a dbra    d1,$1006
    0x41F9, 0x0000, 0x2000, // 100e lea     $2000.l,a0
    0x30C0,                 // 1014 move.w  d0,(a0)+
    0x6100, 0x0010,         // 1016 bsr     $1028
    0x3080,                 // 101a move.w  d0,(a0)
    0x4E72, 0x2700,         // 101c stop    #$2700
    0x60FE,                 // 1020 bra     $1020
    0x4E71, 0x4E71, 0x4E71, // 1022 nop (padding)
    0xC0FC, 0x0003,         // 1028 mulu.w  #3,d0
    0x80FC, 0x0007,         // 102c divu.w  #7,d0
    0x4840,                 // 1030 swap    d0
    0xE548,                 // 1032 lsl.w   #2,d0
    0x4E75,                 // 1034 rts
};

TEST_F(M68000Program, RunsFromResetToStop) {
    Put32(0, 0x8000);
    Put32(4, 0x1000);
    uint32_t address = 0x1000;
    for (uint16_t w : kProgram) {
        Put16(address, w);
        address += 2;
    }
    M68K_Reset();
    int32_t cycles = 0;
    int slices = 0;
    while (M68K.stopState == 0 && slices < 1000) {
        cycles += M68K_Execute();
        ++slices;
    }
    ASSERT_EQ(M68K.stopState, 1u);
    EXPECT_EQ(M68K.regs[0], 0x00170010u);
    EXPECT_EQ(M68K.regs[1], 0x0000FFFFu);
    EXPECT_EQ(M68K.regs[2], 11u);
    EXPECT_EQ(M68K.regs[8], 0x2002u);
    EXPECT_EQ(M68K.regs[15], 0x8000u);
    EXPECT_EQ(Get16(0x2000), 55u);
    EXPECT_EQ(Get16(0x2002), 0x10u);
    EXPECT_EQ(Get32(0x7FFC), 0x101Au); // the return address BSR pushed
    EXPECT_EQ(M68K.pc, 0x1020u);
    EXPECT_EQ(M68K_GetSR(), 0x2700u);
    // 514 cycles of instructions; the slice that ends with STOP reports its whole budget.
    EXPECT_GE(cycles, 514);
    EXPECT_LT(cycles, 514 + 30);
}

} // namespace m68000_program_test
