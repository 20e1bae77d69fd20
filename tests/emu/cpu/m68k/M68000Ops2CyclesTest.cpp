// Base cycles of the MOVE-to-UNLK families in the three cycle columns, and the handlers that the
// A7 byte forms and shared rows reach.
#include "M68000Ops2Test.h"

namespace m68000_ops2_cycles_test {

using namespace m68k_test;

// The tests on this fixture execute no instruction. They index M68KCycleTables and
// M68KDispatchTable with the raw 16-bit opcode, so a failure here points at a table entry and not
// at a handler's behaviour.
class Cycles68K : public M68KBench {};

// Column 0 is the 68000, 1 the 68010 and 2 the 68020, the order in which Row lists its numbers.
// Neither index is checked, so callers must pass a valid column and an opcode that fits in 16
// bits.
uint32_t Cycles(int column, uint32_t opcode) {
    return M68KCycleTables[column][opcode];
}

// Effective-address time of the published MC68000 tables by mode number (0-6, then 7 + register
// for mode 7), byte/word and long.
const int kEaWord[12] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4};
// Each memory mode costs 4 more than in kEaWord because a long operand needs a second word on the
// bus, while the two register modes stay at 0. Index 11 is the immediate, 8 here against 4 for a
// word.
const int kEaLong[12] = {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8};
// Destination part of MOVE by destination mode (Dn, -, (An), (An)+, -(An), d16, d8, .W, .L).
const int kMoveDstWord[9] = {0, 0, 4, 4, 4, 8, 10, 8, 12};
// Unlike a source, a -(An) destination costs the same as (An): 8 here, where kEaLong has 10
// against 8. That is why MOVE needs its own destination tables instead of adding two source times.
const int kMoveDstLong[9] = {0, 0, 8, 8, 8, 12, 14, 12, 16};

// Modes below 7 ignore the register, so (A0) and (A6) both give 2. Mode 7 spreads over its
// register field: register 4, the immediate, gives 7 + 4 = 11, the last slot of the source tables.
// A larger register would index past their end, so the caller has to skip those encodings first.
int EaIndex(uint32_t mode, uint32_t reg) {
    return mode < 7 ? static_cast<int>(mode) : 7 + static_cast<int>(reg);
}

TEST_F(Cycles68K, MoveRowsFollowThePublishedTimes) {
    const uint32_t sizes[3] = {1, 3, 2}; // byte, word, long
    int checked = 0;
    for (uint32_t size : sizes)
        for (uint32_t dm = 0; dm < 8; ++dm)
            for (uint32_t dr = 0; dr < 8; ++dr)
                for (uint32_t sm = 0; sm < 8; ++sm)
                    for (uint32_t sr = 0; sr < 8; ++sr) {
                        // As a destination, mode 7 has just the two absolute forms, since the
                        // PC-relative and immediate forms cannot be written. As a source it runs
                        // up to register 4. The check must come before the table lookups below,
                        // which have no slots for the other registers.
                        if ((dm == 7 && dr > 1) || (sm == 7 && sr > 4)) continue;
                        // An address register has no byte form, neither as source nor as
                        // destination.
                        if (size == 1 && (dm == 1 || sm == 1)) continue;
                        // MOVE stores its destination as register then mode, the reverse of the
                        // source field. With size 2, dr 0, dm 4 and a source of D0 the parts give
                        // 0x2000 | 0x100 = 0x2100, which is MOVE.L D0,-(A0).
                        const uint32_t opcode = (size << 12) | (dr << 9) | (dm << 6) | (sm << 3) | sr;
                        const bool isLong = size == 2;
                        const int src = (isLong ? kEaLong : kEaWord)[EaIndex(sm, sr)];
                        const int dst = (isLong ? kMoveDstLong : kMoveDstWord)[dm == 7 ? 7 + dr : dm];
                        // The 4 is the cost of the instruction itself with both operands in
                        // registers. MOVE.L (xxx).L,(xxx).L comes to 4 + 16 + 16 = 36.
                        const uint32_t expected = static_cast<uint32_t>(4 + src + dst);
                        ASSERT_EQ(Cycles(0, opcode), expected) << std::hex << opcode;
                        // The 68010 column follows the 68000 except for a long move to -(An),
                        // which takes 2 more: MOVE.L D0,-(A0) is 4 + 0 + 8 = 12 in column 0 and 14
                        // in column 1.
                        const uint32_t expected68010 = expected + (isLong && dm == 4 ? 2 : 0);
                        ASSERT_EQ(Cycles(1, opcode), expected68010) << std::hex << opcode;
                        // The 68020 times are not a sum of these tables, so the sweep merely
                        // demands a nonzero entry, and two exact values are pinned after the loop.
                        ASSERT_NE(Cycles(2, opcode), 0u) << std::hex << opcode;
                        ++checked;
                    }
    // Byte: 50 destinations x 53 sources; word and long (MOVEA included): 58 x 61 each.
    EXPECT_EQ(checked, 50 * 53 + 2 * 58 * 61);
    EXPECT_EQ(Cycles(2, 0x2100), 5u);  // MOVE.L D0,-(A0)
    EXPECT_EQ(Cycles(2, 0x23F9), 10u); // MOVE.L (xxx).L,(xxx).L
}

// One opcode with its expected entry per column. RowsOfThe68000Column leaves the last two numbers
// at 0 as filler, so such rows must not be handed to ExpectRows.
struct Row {
    const char* name;
    uint32_t opcode;
    uint32_t c68000, c68010, c68020;
};

// EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the name tells which
// row failed.
void ExpectRows(std::initializer_list<Row> rows) {
    for (const Row& r : rows) {
        EXPECT_EQ(Cycles(0, r.opcode), r.c68000) << r.name;
        EXPECT_EQ(Cycles(1, r.opcode), r.c68010) << r.name;
        EXPECT_EQ(Cycles(2, r.opcode), r.c68020) << r.name;
    }
}

// Rows whose columns differ are the ones that catch a swapped column: SUBQ.W #1,A0 is 8, 4 and 2,
// and SUB.B #imm,D0 is 10, 8 and 4. A row like MOVEQ, with 4, 4 and 2, cannot tell the first two
// apart.
TEST_F(Cycles68K, RowsWithAllThreeColumns) {
    // MOVEM keeps its register list in the word after the opcode, so an entry found by opcode can
    // hold just the fixed part of the time. In the first two columns a multiply is its register
    // cost plus the word time from kEaWord: MULU.W -(A2),D3 is 54 + 6 = 60 and 30 + 6 = 36, MULS.W
    // (xxx).L,D7 is 54 + 12 = 66 and 32 + 12 = 44.
    ExpectRows({
        // MOVEM, MOVEP, MOVEQ
        {"MOVEM.W regs,(A2)", 0x4892, 12, 12, 8},
        {"MOVEM.L regs,-(A7)", 0x48E7, 8, 8, 4},
        {"MOVEM.W regs,(d8,A1,Xn)", 0x48B1, 18, 18, 11},
        {"MOVEM.L regs,(xxx).L", 0x48F9, 24, 24, 8},
        {"MOVEM.W (A0)+,regs", 0x4C98, 12, 12, 8},
        {"MOVEM.L (d16,A3),regs", 0x4CEB, 24, 24, 13},
        {"MOVEM.W (d16,PC),regs", 0x4CBA, 16, 16, 9},
        {"MOVEM.L (d8,PC,Xn),regs", 0x4CFB, 22, 22, 11},
        {"MOVEP.W (d16,A1),D3", 0x0709, 16, 16, 12},
        {"MOVEP.L D5,(d16,A6)", 0x0BCE, 24, 24, 17},
        {"MOVEQ", 0x7A80, 4, 4, 2},
        // MULU, MULS
        {"MULU.W D1,D0", 0xC0C1, 54, 30, 27},
        {"MULS.W D1,D0", 0xC1C1, 54, 32, 27},
        {"MULU.W -(A2),D3", 0xC6E2, 60, 36, 32},
        {"MULS.W (xxx).L,D7", 0xCFF9, 66, 44, 31},
        {"MULU.W #imm,D0", 0xC0FC, 58, 34, 29},
        {"MULS.W (d8,PC,Xn),D1", 0xC3FB, 64, 42, 34},
        // NEG, NEGX, NOT, NBCD
        {"NEG.B D3", 0x4403, 4, 4, 2},
        {"NEGX.L D0", 0x4080, 6, 6, 2},
        {"NOT.W (A7)+", 0x465F, 12, 12, 8},
        {"NEG.B -(A7)", 0x4427, 14, 14, 9},
        {"NOT.L (d8,A0,Xn)", 0x46B0, 26, 26, 11},
        {"NEGX.W (xxx).L", 0x4079, 20, 20, 8},
        {"NBCD D1", 0x4801, 6, 6, 6},
        {"NBCD (A7)+", 0x481F, 12, 12, 10},
        {"NBCD (xxx).L", 0x4839, 20, 20, 10},
        // SUB family
        {"SUB.B #imm,D0", 0x903C, 10, 8, 4},
        {"SUB.L D1,D0", 0x9081, 6, 6, 2},
        {"SUB.L A1,D0", 0x9089, 6, 6, 2},
        {"SUB.W D2,(A3)", 0x9553, 12, 12, 8},
        {"SUB.L D0,(xxx).L", 0x91B9, 28, 28, 8},
        {"SUB.B (A7)+,D1", 0x921F, 8, 8, 6},
        {"SUBA.W #imm,A0", 0x90FC, 14, 12, 4},
        {"SUBA.L D1,A2", 0x95C1, 6, 6, 2},
        {"SUBA.L (d8,PC,Xn),A0", 0x91FB, 20, 20, 9},
        {"SUBI.L #imm,D0", 0x0480, 16, 14, 2},
        {"SUBI.W #imm,(d16,A1)", 0x0469, 20, 20, 9},
        {"SUBI.B #imm,-(A7)", 0x0427, 18, 18, 9},
        {"SUBQ.W #1,A0", 0x5348, 8, 4, 2},
        {"SUBQ.L #1,A0", 0x5388, 8, 8, 2},
        {"SUBQ.L #8,(xxx).W", 0x51B8, 24, 24, 8},
        {"SUBX.L D1,D0", 0x9181, 8, 6, 2},
        {"SUBX.W -(A1),-(A0)", 0x9149, 18, 18, 12},
        {"SUBX.L -(A1),-(A0)", 0x9189, 30, 30, 12},
        {"SUBX.B -(A7),-(A7)", 0x9F0F, 18, 18, 12},
        // TST, TAS, SWAP
        {"TST.B D0", 0x4A00, 4, 4, 2},
        {"TST.L (A0)+", 0x4A98, 12, 12, 6},
        {"TST.W (d8,A0,Xn)", 0x4A70, 14, 14, 9},
        {"TST.L (xxx).L", 0x4AB9, 20, 20, 6},
        {"TAS D0", 0x4AC0, 4, 4, 4},
        {"TAS -(A7)", 0x4AE7, 20, 20, 17},
        {"TAS (xxx).L", 0x4AF9, 26, 26, 16},
        {"SWAP", 0x4845, 4, 4, 4},
        // TRAP, TRAPV, UNLK
        {"TRAP #3", 0x4E43, 4, 4, 4},
        {"TRAPV", 0x4E76, 4, 4, 4},
        {"UNLK A2", 0x4E5A, 12, 12, 6},
        {"UNLK A7", 0x4E5F, 12, 12, 6},
    });
}

TEST_F(Cycles68K, RowsOfThe68000Column) {
    // RESET has 0 here although running it costs 132, as ResetChargesItsCyclesAndNothingElse
    // shows, so that charge does not come from the table. An immediate rotate is 6 for byte and
    // word or 8 for long, plus 2 per bit, and a count field of 0 means 8: ROR.B #8 is 6 + 16 = 22
    // and ROL.L #3 is 8 + 6 = 14.
    const Row rows[] = {
        // Status register and USP moves
        {"MOVE D0,CCR", 0x44C0, 12, 0, 0},
        {"MOVE #imm,SR", 0x46FC, 16, 0, 0},
        {"MOVE (xxx).L,SR", 0x46F9, 24, 0, 0},
        {"MOVE (d8,PC,Xn),CCR", 0x44FB, 22, 0, 0},
        {"MOVE SR,D0", 0x40C0, 6, 0, 0},
        {"MOVE SR,(A0)", 0x40D0, 12, 0, 0},
        {"MOVE SR,(xxx).L", 0x40F9, 20, 0, 0},
        {"MOVE A0,USP", 0x4E60, 4, 0, 0},
        {"MOVE USP,A7", 0x4E6F, 4, 0, 0},
        // Returns, STOP, RESET, PEA
        {"RESET", 0x4E70, 0, 0, 0},
        {"STOP", 0x4E72, 4, 0, 0},
        {"RTE", 0x4E73, 20, 0, 0},
        {"RTS", 0x4E75, 16, 0, 0},
        {"RTR", 0x4E77, 20, 0, 0},
        {"PEA (A3)", 0x4853, 10, 0, 0},
        {"PEA (d16,A3)", 0x486B, 16, 0, 0},
        {"PEA (d8,A3,Xn)", 0x4873, 20, 0, 0},
        {"PEA (xxx).W", 0x4878, 16, 0, 0},
        {"PEA (xxx).L", 0x4879, 20, 0, 0},
        {"PEA (d16,PC)", 0x487A, 16, 0, 0},
        {"PEA (d8,PC,Xn)", 0x487B, 20, 0, 0},
        // Scc
        {"ST D0", 0x50C0, 6, 0, 0},
        {"SF D0", 0x51C0, 4, 0, 0},
        {"SHI D0", 0x52C0, 4, 0, 0},
        {"SLE (A1)", 0x5FD1, 12, 0, 0},
        {"SEQ (A7)+", 0x57DF, 12, 0, 0},
        {"SNE -(A7)", 0x56E7, 14, 0, 0},
        {"SGT (d16,A0)", 0x5EE8, 16, 0, 0},
        {"SLT (d8,A0,Xn)", 0x5DF0, 18, 0, 0},
        {"SMI (xxx).W", 0x5BF8, 16, 0, 0},
        {"SPL (xxx).L", 0x5AF9, 20, 0, 0},
        // Rotates: immediate counts carry 2 per bit; register counts are charged by the handler.
        {"ROR.B #8,D0", 0xE018, 22, 0, 0},
        {"ROL.B #1,D0", 0xE318, 8, 0, 0},
        {"ROXL.W #4,D2", 0xE952, 14, 0, 0},
        {"ROXR.L #8,D7", 0xE097, 24, 0, 0},
        {"ROL.L #3,D1", 0xE799, 14, 0, 0},
        {"ROR.W D1,D0", 0xE278, 6, 0, 0},
        {"ROXL.L D3,D4", 0xE7B4, 8, 0, 0},
        {"ROL.W (A0)", 0xE7D0, 12, 0, 0},
        {"ROR.W (A7)+", 0xE6DF, 12, 0, 0},
        {"ROXL.W -(A1)", 0xE5E1, 14, 0, 0},
        {"ROXR.W (d16,A2)", 0xE4EA, 16, 0, 0},
        {"ROL.W (d8,A2,Xn)", 0xE7F2, 18, 0, 0},
        {"ROR.W (xxx).W", 0xE6F8, 16, 0, 0},
        {"ROXR.W (xxx).L", 0xE4F9, 20, 0, 0},
        // OR, ORI
        {"OR.B D1,D0", 0x8001, 4, 0, 0},
        {"OR.L D1,D0", 0x8081, 6, 0, 0},
        {"OR.B #imm,D0", 0x803C, 10, 0, 0},
        {"OR.W #imm,D0", 0x807C, 10, 0, 0},
        {"OR.L #imm,D0", 0x80BC, 16, 0, 0},
        {"OR.W (d16,PC),D0", 0x807A, 12, 0, 0},
        {"OR.L (d8,PC,Xn),D0", 0x80BB, 20, 0, 0},
        {"OR.B (A7)+,D0", 0x801F, 8, 0, 0},
        {"OR.L -(A0),D0", 0x80A0, 16, 0, 0},
        {"OR.B D0,-(A7)", 0x8127, 14, 0, 0},
        {"OR.W D0,(d8,A0,Xn)", 0x8170, 18, 0, 0},
        {"OR.L D0,(xxx).L", 0x81B9, 28, 0, 0},
        {"ORI.B #imm,D0", 0x0000, 8, 0, 0},
        {"ORI.L #imm,D0", 0x0080, 16, 0, 0},
        {"ORI.W #imm,(A0)+", 0x0058, 16, 0, 0},
        {"ORI.L #imm,-(A0)", 0x00A0, 30, 0, 0},
        {"ORI.B #imm,(xxx).L", 0x0039, 24, 0, 0},
        {"ORI to CCR", 0x003C, 20, 0, 0},
        {"ORI to SR", 0x007C, 20, 0, 0},
        // SBCD
        {"SBCD D1,D0", 0x8101, 6, 0, 0},
        {"SBCD -(A1),-(A0)", 0x8109, 18, 0, 0},
        {"SBCD -(A7),-(A0)", 0x810F, 18, 0, 0},
        {"SBCD -(A1),-(A7)", 0x8F09, 18, 0, 0},
        {"SBCD -(A7),-(A7)", 0x8F0F, 18, 0, 0},
    };
    // Only column 0 is compared. ExpectRows would also test the filler zeros against the other two
    // columns.
    for (const Row& r : rows) EXPECT_EQ(Cycles(0, r.opcode), r.c68000) << r.name;
}

TEST_F(Cycles68K, A7ByteFormsAndSharedRowsReachTheirHandlers) {
    const struct {
        uint32_t opcode;
        M68KHandler handler;
    } cases[] = {
        {0x101F, &M68K_OpMoveB_Pi7_D},    {0x1027, &M68K_OpMoveB_Pd7_D},
        {0x1EC0, &M68K_OpMoveB_D_Pi7},    {0x1F00, &M68K_OpMoveB_D_Pd7},
        {0x1F1F, &M68K_OpMoveB_Pi7_Pd7},  {0x1CDF, &M68K_OpMoveB_Pi7_Pi},
        {0x1D27, &M68K_OpMoveB_Pd7_Pd},   {0x10C7, &M68K_OpMoveB_D_Pi},
        {0x4E5F, &M68K_OpUnlk_A7},        {0x4E5E, &M68K_OpUnlk_A},
        {0x9F0F, &M68K_OpSubxB_Pd7_Pd7},  {0x9F09, &M68K_OpSubxB_Pd_Pd7},
        {0x910F, &M68K_OpSubxB_Pd7_Pd},   {0x9109, &M68K_OpSubxB_Pd_Pd},
        {0x9F4F, &M68K_OpSubxW_Pd_Pd},    {0x8F0F, &M68K_OpSbcd_Pd7_Pd7},
        {0x5348, &M68K_OpSubq_A},         {0x5F8F, &M68K_OpSubq_A},
        {0x441F, &M68K_OpNegB_Pi7},       {0x4427, &M68K_OpNegB_Pd7},
        {0x445F, &M68K_OpNegW_Pi},        {0x50DF, &M68K_OpSt_Pi7},
        {0x5FE7, &M68K_OpSle_Pd7},        {0x4A1F, &M68K_OpTstB_Pi7},
        {0x4AE7, &M68K_OpTas_Pd7},        {0x001F, &M68K_OpOriB_Pi7},
        {0x811F, &M68K_OpOrB_D_Pi7},      {0x8E27, &M68K_OpOrB_Pd7_D},
        {0x4E4F, &M68K_OpTrap},           {0xE7B8, &M68K_OpRolL_R},
        {0xE110, &M68K_OpRoxlB_Q},        {0x4CFB, &M68K_OpMovemToRegL_Pcix},
        {0x48A7, &M68K_OpMovemToMemW_Pd}, {0x46D8, &M68K_OpMoveToSr_Pi},
    };
    // Opcodes that differ in size or count may share one entry: 0x5348, SUBQ.W #1,A0, and 0x5F8F,
    // SUBQ.L #7,A7, both reach M68K_OpSubq_A.
    for (const auto& c : cases) EXPECT_EQ(M68KDispatchTable[c.opcode], c.handler) << std::hex << c.opcode;
}

} // namespace m68000_ops2_cycles_test
