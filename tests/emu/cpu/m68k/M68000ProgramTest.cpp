// A small program assembled by hand runs from reset to STOP and leaves a known state.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "M68000Ops2Test.h"
#include "emu/cpu/m68k/M68000.h"

namespace m68000_program_test {

using m68k_test::M68KBench;

struct M68000Program : M68KBench {
    // The reset vectors (stack at 0x8000, start at 0x1000) and a program at 0x1000.
    template <size_t N> void LoadAtReset(const uint16_t (&words)[N]) {
        Put32(0, 0x8000);
        Put32(4, 0x1000);
        uint32_t address = 0x1000;
        for (uint16_t w : words) {
            Put16(address, w);
            address += 2;
        }
    }
};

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
    LoadAtReset(kProgram);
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

// Slices run in one call of M68K_ExecuteSlices end where as many calls of M68K_Execute end, in
// every register, flag word, cycle and byte of memory: a copy loop whose reads come from mapped
// pages and whose writes go through the callbacks, handlers (BSR, BTST, MULU, RTS), a STOP, and a
// level 7 interrupt raised and dropped between the calls.
TEST_F(M68000Program, SlicesRunInOneCallEndAsWhenRunOneByOne) {
    const uint16_t kLoop[] = {
        0x41F9, 0x0000, 0x2000, // 1000 lea     $2000.l,a0
        0x43F9, 0x0003, 0x0000, // 1006 lea     $30000.l,a1 (a page without memory)
        0x303C, 0x003F,         // 100c move.w  #63,d0
        0x7200,                 // 1010 moveq   #0,d1
        0x2418,                 // 1012 move.l  (a0)+,d2
        0xD282,                 // 1014 add.l   d2,d1
        0x22C2,                 // 1016 move.l  d2,(a1)+
        0xE38A,                 // 1018 lsl.l   #1,d2
        0xC47C, 0x00FF,         // 101a and.w   #$ff,d2
        0xB47C, 0x0080,         // 101e cmp.w   #$80,d2
        0x6502,                 // 1022 bcs.b   $1026
        0x5341,                 // 1024 subq.w  #1,d1
        0x51C8, 0xFFEA,         // 1026 dbra    d0,$1012
        0x6100, 0x0010,         // 102a bsr.w   $103c
        0x0801, 0x0003,         // 102e btst    #3,d1
        0x4A81,                 // 1032 tst.l   d1
        0x4E72, 0x2000,         // 1034 stop    #$2000
        0x60C6,                 // 1038 bra.b   $1000
        0x4E71,                 // 103a nop
        0xC2FC, 0x0005,         // 103c mulu.w  #5,d1
        0x3601,                 // 1040 move.w  d1,d3
        0x4E75,                 // 1042 rts
    };
    LoadAtReset(kLoop);
    for (uint32_t i = 0; i < 0x100; i++) Put8(0x2000 + i, i * 37 + 11);
    Put16(Vector(31), 0x4E73); // rte
    EmuPages_MapRam(&M68KPages, 0, 0x10000, mem.data());
    EmuPages_MapRead(&M68KFetchPages, 0, 0x10000, mem.data());
    M68K_Reset();
    const std::vector<uint8_t> pristineMem = mem;
    const M68KState pristine = M68K;

    struct Chunk {
        int32_t slices, limit;
    };
    const Chunk kChunks[] = {{1, INT32_MAX}, {5, INT32_MAX}, {64, INT32_MAX}, {1000, 700},
                             {3, 0},        {400, 11718},   {7, 95},        {250, INT32_MAX}};
    struct Snapshot {
        int32_t ran, used, remaining;
        uint32_t regs[16], pc, prevPc, ir, sr, flags[5], intCycles, intLevel, stop;
        std::vector<uint8_t> memory;
        bool operator==(const Snapshot&) const = default;
    };
    auto snapshot = [this](int32_t ran, int32_t used) {
        Snapshot s{ran, used, remainingCycles, {}, M68K.pc, M68K.prevPc, M68K.ir, M68K_GetSR(),
                   {M68K.flagX, M68K.flagN, M68K.flagNotZ, M68K.flagV, M68K.flagC}, M68K.intCycles,
                   M68K.intLevel, M68K.stopState, mem};
        std::copy(std::begin(M68K.regs), std::end(M68K.regs), std::begin(s.regs));
        return s;
    };
    auto run = [&](bool together) {
        mem = pristineMem;
        M68K = pristine;
        std::vector<Snapshot> out;
        for (int i = 0; i < 96; i++) {
            if (i % 9 == 4) M68K_SetIrq(7);
            if (i % 9 == 5) M68K_SetIrq(0);
            const Chunk& c = kChunks[i % std::size(kChunks)];
            int32_t ran = 0;
            int32_t used = 0;
            if (together) {
                ran = M68K_ExecuteSlices(c.slices, c.limit, &used);
            } else {
                do {
                    used += M68K_Execute();
                    ++ran;
                } while (ran < c.slices && used <= c.limit);
            }
            log.clear();
            out.push_back(snapshot(ran, used));
        }
        return out;
    };
    const std::vector<Snapshot> oneByOne = run(false);
    const std::vector<Snapshot> together = run(true);
    ASSERT_EQ(oneByOne.size(), together.size());
    for (size_t i = 0; i < oneByOne.size(); i++) EXPECT_TRUE(oneByOne[i] == together[i]) << "after call " << i;
    // The run went through every path: the copy's writes, the STOP and the interrupt.
    EXPECT_EQ(Get32(0x30000), Get32(0x2000));
    EXPECT_GT(M68K.regs[3], 0u);
}

} // namespace m68000_program_test
