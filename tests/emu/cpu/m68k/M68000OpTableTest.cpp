// The opcode table and the dispatch and cycle tables built from it.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "M68000Ops2Test.h"
#include "emu/cpu/m68k/M68000.h"
#include "emu/cpu/m68k/M68000Ops1.h"

namespace {

using m68k_test::M68KBench;

// Opcodes a row covers.
std::vector<uint32_t> Covered(const M68KOpcodeEntry& row) {
    std::vector<uint32_t> out;
    for (uint32_t p = 0; p < 65536; ++p)
        if ((p & row.Mask) == row.Match) out.push_back(p);
    return out;
}

TEST(M68000OpTable, RowsStandInGroupOrderWithTheirCounts) {
    const uint32_t order[] = {0xFF00, 0xF1F8, 0xFFF0, 0xF1FF, 0xFFF8, 0xFFFF};
    std::vector<std::pair<uint32_t, int>> groups; // mask of each run of rows and its length
    uint32_t rows = 0;
    for (const M68KOpcodeEntry* r = M68KOpcodeTable; r->Handler != nullptr; ++r, ++rows) {
        bool regular = false;
        for (uint32_t m : order) regular |= r->Mask == m;
        const uint32_t key = regular ? r->Mask : 0;
        if (groups.empty() || groups.back().first != key) groups.push_back({key, 0});
        ++groups.back().second;
        EXPECT_EQ(r->Match & ~r->Mask, 0u) << std::hex << r->Match;
        EXPECT_EQ(r->Pad, 0);
    }
    EXPECT_EQ(rows, M68K_OPCODE_ROWS);
    const M68KOpcodeEntry& end = M68KOpcodeTable[M68K_OPCODE_ROWS];
    EXPECT_EQ(end.Handler, nullptr);
    EXPECT_EQ(end.Mask, 0u);
    EXPECT_EQ(end.Match, 0u);

    // One run per group, in the builder's order, with the counts of the instruction set.
    const std::vector<std::pair<uint32_t, int>> expected = {
        {0, 6}, {0xFF00, 16}, {0xF1F8, 533}, {0xFFF0, 2}, {0xF1FF, 343}, {0xFFF8, 592}, {0xFFFF, 470}};
    EXPECT_EQ(groups, expected);

    // The line 1111 row comes before the coprocessor rows that override it.
    EXPECT_EQ(M68KOpcodeTable[0].Match, 0xA000u);
    EXPECT_EQ(M68KOpcodeTable[1].Match, 0xF000u);
    EXPECT_EQ(M68KOpcodeTable[1].Mask, 0xF000u);

    int illegalRows = 0;
    std::map<std::pair<uint32_t, uint32_t>, int> seen;
    for (uint32_t i = 0; i < M68K_OPCODE_ROWS; ++i) {
        illegalRows += M68KOpcodeTable[i].Handler == &M68K_OpIllegal;
        const std::pair<uint32_t, uint32_t> key(M68KOpcodeTable[i].Mask, M68KOpcodeTable[i].Match);
        EXPECT_EQ(++seen[key], 1) << "row " << i << " repeats mask and match";
    }
    EXPECT_EQ(illegalRows, 257);
}

TEST(M68000OpTable, BuiltTableCensus) {
    M68K_Init();
    int handled = 0;
    for (uint32_t p = 0; p < 65536; ++p) handled += M68KDispatchTable[p] != &M68K_OpIllegal;
    EXPECT_EQ(handled, 54007);
    EXPECT_EQ(65536 - handled, 11529);

    std::vector<bool> covered(65536, false);
    for (uint32_t i = 0; i < M68K_OPCODE_ROWS; ++i)
        for (uint32_t p : Covered(M68KOpcodeTable[i])) covered[p] = true;
    int uncovered = 0;
    for (uint32_t p = 0; p < 65536; ++p)
        if (!covered[p]) {
            ++uncovered;
            EXPECT_EQ(M68KDispatchTable[p], &M68K_OpIllegal);
            EXPECT_EQ(M68KCycleTables[0][p] | M68KCycleTables[1][p] | M68KCycleTables[2][p], 0);
        }
    EXPECT_EQ(uncovered, 9924);

    // Every opcode dispatches to the last row covering it (rows later in the table win), with that
    // row's cycles outside the shift rule.
    std::vector<int> last(65536, -1);
    for (uint32_t i = 0; i < M68K_OPCODE_ROWS; ++i)
        for (uint32_t p : Covered(M68KOpcodeTable[i])) last[p] = static_cast<int>(i);
    for (uint32_t p = 0; p < 65536; ++p) {
        if (last[p] < 0) continue;
        const M68KOpcodeEntry& r = M68KOpcodeTable[last[p]];
        ASSERT_EQ(M68KDispatchTable[p], r.Handler) << std::hex << p;
        const bool shiftRule = (p & 0xF000) == 0xE000 && (p & 0x20) == 0 && r.Mask == 0xF1F8;
        if (!shiftRule) {
            ASSERT_EQ(M68KCycleTables[0][p], r.Cycles[0]) << std::hex << p;
        }
        ASSERT_EQ(M68KCycleTables[2][p], r.Cycles[2]) << std::hex << p;
    }
}

struct Telling {
    uint32_t opcode;
    M68KHandler handler;
    uint8_t c0, c1, c2;
};

TEST(M68000OpTable, TellingEntries) {
    M68K_Init();
    const Telling cases[] = {
        {0x0008, &M68K_OpIllegal, 0, 0, 0},             // ORI.B to An: no row
        {0x4AFC, &M68K_OpIllegal, 4, 4, 4},             // ILLEGAL
        {0x60FF, &M68K_OpBranchFF<0>, 10, 10, 6},       // BRA.B -1 / BRA.L
        {0x61FF, &M68K_OpBranchFF<1>, 18, 18, 6},       // BSR.B -1 / BSR.L
        {0x67FF, &M68K_OpBranchFF<7>, 10, 8, 6},        // BEQ.B -1 / BEQ.L
        {0x6000, &M68K_OpBraW, 10, 10, 10},             // BRA.W
        {0x6001, &M68K_OpBraB, 10, 10, 10},             // BRA.B
        {0x60FE, &M68K_OpBraB, 10, 10, 10},             //
        {0x6700, &M68K_OpBccW<7>, 10, 10, 6},           // BEQ.W
        {0x6742, &M68K_OpBccB<7>, 10, 8, 6},            // BEQ.B
        {0xA123, &M68K_OpLine1010, 4, 4, 4},            //
        {0xF080, &M68K_OpLine1111, 0, 0, 4},            // coprocessor branch
        {0xF200, &M68K_OpLine1111, 0, 0, 4},            // coprocessor general
        {0xF100, &M68K_OpLine1111, 4, 4, 4},            // plain line 1111
        {0xE000, &M68K_OpAsrImm<M68K_SZ_B>, 22, 22, 6}, // ASR.B #8,D0
        {0xE200, &M68K_OpAsrImm<M68K_SZ_B>, 8, 8, 6},   // ASR.B #1,D0
        {0xE68D, &M68K_OpLsrImm<M68K_SZ_L>, 14, 14, 4}, // LSR.L #3,D5
        {0xE020, &M68K_OpAsrReg<M68K_SZ_B>, 6, 6, 6},   // ASR.B D0,D0
        {0x4E5F, &M68K_OpUnlk_A7, 12, 12, 6},           //
        {0x4E5B, &M68K_OpUnlk_A, 12, 12, 6},            //
        {0x9F0F, &M68K_OpSubxB_Pd7_Pd7, 18, 18, 12},    // SUBX.B -(A7),-(A7)
        {0x9010, &M68K_OpSubB_Ai_D, 8, 8, 6},           //
        {0x901F, &M68K_OpSubB_Pi7_D, 8, 8, 6},          //
        {0x4E40, &M68K_OpTrap, 4, 4, 4},                //
        {0x4E70, &M68K_OpReset, 0, 0, 0},               //
        {0x4E71, &M68K_OpNop, 4, 4, 2},                 //
        {0x7000, &M68K_OpMoveq, 4, 4, 2},               //
        {0x7100, &M68K_OpIllegal, 0, 0, 0},             // MOVEQ with bit 8 set
        {0xD03C, &M68K_OpAddToD<M68K_SZ_B, M68K_EA_IMM>, 10, 8, 4},
        {0xD081, &M68K_OpAddToD<M68K_SZ_L, M68K_EA_D>, 6, 6, 2},
        {0xD0FC, &M68K_OpAdda<M68K_SZ_W, M68K_EA_IMM>, 14, 12, 4},
        {0xDF0F, &M68K_OpAddxM<M68K_SZ_B, 1, 1>, 18, 18, 12},
        {0xCF0F, &M68K_OpAbcdM<1, 1>, 18, 18, 16},
        {0x2048, &M68K_OpLea<M68K_EA_AI>, 4, 4, 2}, // MOVEA.L A0,A0
        {0x307C, &M68K_OpLea<M68K_EA_AW>, 8, 8, 4}, // MOVEA.W #,A0
        {0x51C8, &M68K_OpDbcc<1>, 14, 14, 6},       // DBF
        {0x0C3A, &M68K_OpIllegal, 0, 0, 7},         // CMPI (d16,PC)
        {0x49C0, &M68K_OpIllegal, 0, 0, 4},         // EXTB.L
        {0x4848, &M68K_OpIllegal, 0, 10, 10},       // BKPT
    };
    for (const Telling& t : cases) {
        EXPECT_EQ(M68KDispatchTable[t.opcode], t.handler) << std::hex << t.opcode;
        EXPECT_EQ(M68KCycleTables[0][t.opcode], t.c0) << std::hex << t.opcode;
        EXPECT_EQ(M68KCycleTables[1][t.opcode], t.c1) << std::hex << t.opcode;
        EXPECT_EQ(M68KCycleTables[2][t.opcode], t.c2) << std::hex << t.opcode;
    }
    // Every branch with displacement byte 0xFF has its own handler; 0x66FE branches.
    for (uint32_t cc = 0; cc < 16; ++cc) EXPECT_NE(M68KDispatchTable[0x60FF | (cc << 8)], &M68K_OpIllegal);
    EXPECT_EQ(M68KDispatchTable[0x66FE], &M68K_OpBccB<6>);
    // UNLK A0..A6 share the general handler.
    for (uint32_t n = 0; n < 7; ++n) EXPECT_EQ(M68KDispatchTable[0x4E58 + n], &M68K_OpUnlk_A);
}

TEST(M68000OpTable, ImmediateShiftCyclesFollowTheCount) {
    M68K_Init();
    // 24 immediate-count rows (ASx, LSx, ROXx, ROx in three sizes), 64 opcodes each.
    int opcodes = 0;
    for (uint32_t p = 0xE000; p < 0xF000; ++p) {
        if ((p & 0x20) != 0 || (p & 0xC0) == 0xC0) continue;
        ++opcodes;
        const uint32_t count = ((p >> 9) & 7) == 0 ? 8 : ((p >> 9) & 7);
        const uint32_t base = (p & 0xC0) == 0x80 ? 8 : 6;
        EXPECT_EQ(M68KCycleTables[0][p], base + 2 * count) << std::hex << p;
        EXPECT_EQ(M68KCycleTables[1][p], base + 2 * count) << std::hex << p;
    }
    EXPECT_EQ(opcodes, 1536);
    EXPECT_EQ(M68KCycleTables[0][0xE60B], 12); // LSR.B #3,D3
    EXPECT_EQ(M68KCycleTables[0][0xE188], 24); // LSL.L #8,D0
}

TEST(M68000OpTable, SecondInitLeavesTablesAlone) {
    M68K_Init();
    const M68KHandler saved = M68KDispatchTable[0x4E71];
    const uint8_t savedCycles = M68KCycleTables[0][0x4E71];
    M68KDispatchTable[0x4E71] = &M68K_OpIllegal;
    M68KCycleTables[0][0x4E71] = 99;
    M68K_Init();
    EXPECT_EQ(M68KDispatchTable[0x4E71], &M68K_OpIllegal);
    EXPECT_EQ(M68KCycleTables[0][0x4E71], 99);
    M68KDispatchTable[0x4E71] = saved;
    M68KCycleTables[0][0x4E71] = savedCycles;
}

} // namespace
