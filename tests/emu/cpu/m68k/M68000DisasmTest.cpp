// The disassembler's text, line for line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "M68000Ops2Test.h"
#include "emu/cpu/m68k/M68000.h"

namespace m68000_disasm_test {

using m68k_test::M68KBench;

using M68000Disasm = M68KBench;

// Checks the disassembler by writing opcode words at 0x1000 through the bench's memory helper,
// calling M68K_Disassemble on that address, and comparing the text and the byte count it returns.
// The golden rows fix exact spelling, including spacing and the notes after a semicolon. A second
// test pins the signed hex helpers, and a sweep over sampled opcodes checks only limits on length
// and text. No instruction is executed here.
struct Line {
    std::vector<uint32_t> words;
    uint32_t cpu;
    const char* text;
    uint32_t bytes;
};

// Passed as the processor argument, so the same words can be listed under two processors: 0x49C0
// is an illegal line under k000 and extb.l under k020.
constexpr uint32_t k000 = M68K_DASM_68000, k010 = M68K_DASM_68010, k020 = M68K_DASM_68020,
                   k040 = M68K_DASM_68040;

// Rows depend on the load address 0x1000, because branch and PC-relative targets count from
// 0x1002, the address after the opcode word. For 0x6610 that gives 0x1002 + 0x10 = 1012, and for
// 0x6700 with 0xFFFE it gives 0x1002 - 2 = 1000. Moving the code means rewriting those texts.
TEST_F(M68000Disasm, GoldenLines) {
    // Register masks run in opposite directions in the two movem.l rows. For -(A7), 0xF002 has D0
    // at bit 15 and A6 at bit 1; for (A7)+, 0x400F has D0 at bit 0 and A6 at bit 14. A word
    // rejected as illegal counts 2 bytes even when more words follow it, as 0x60FF does under
    // k000.
    const Line lines[] = {
        {{0x4AFC}, k000, "dc.w $4afc; ILLEGAL", 2},
        {{0xA123}, k000, "dc.w    $a123; opcode 1010", 2},
        {{0xF180}, k000, "dc.w    $f180; opcode 1111", 2},
        {{0xF123}, k000, "dc.w $f123; ILLEGAL", 2}, // coprocessor save form: 68020 and later
        {{0x7080}, k000, "moveq   #-$80, D0", 2},
        {{0x72FF}, k000, "moveq   #-$1, D1", 2},
        {{0x747F}, k000, "moveq   #$7f, D2", 2},
        {{0x5041}, k000, "addq.w  #8, D1", 2},
        {{0x60FF, 0x0000, 0x0100}, k000, "dc.w $60ff; ILLEGAL", 2},
        {{0x60FF, 0x0000, 0x0100}, k020, "bra     1102; (2+)", 6},
        {{0x6610}, k000, "bne     1012", 2},
        {{0x6700, 0xFFFE}, k000, "beq     1000", 4},
        {{0x6100, 0x0010}, k000, "bsr     1012", 4},
        {{0x51C8, 0xFFFE}, k000, "dbra    D0, 1000", 4},
        {{0x56C9, 0xFFFE}, k000, "dbne    D1, 1000", 4},
        {{0x50C8, 0xFFFE}, k000, "dbt     D0, 1000", 4},
        {{0x57C3}, k000, "seq     D3", 2},
        {{0xD07A, 0xFFFE}, k000, "add.w   (-$2,PC), D0 ; ($1000)", 4},
        {{0x3030, 0x1000}, k000, "move.w  (A0,D1.w), D0", 4},
        {{0x3030, 0x18FE}, k000, "move.w  (-$2,A0,D1.l), D0", 4},
        {{0x4A30, 0x1122, 0x1234, 0x5678}, k020, "tst.b   ([$1234,A0,D1.w],$5678)", 8},
        {{0x4A30, 0x1135, 0x0010, 0x0020}, k020, "tst.b   ([$20,A0],D1.w)", 8},
        {{0x4A30, 0x11C4}, k020, "tst.b   0", 4},
        {{0x4A30, 0x1732, 0x0001, 0x2345, 0x0020}, k020, "tst.b   ([$2345,A0,D1.w*8],$20)", 10},
        {{0x48E7, 0xF002}, k000, "movem.l D0-D3/A6, -(A7)", 4},
        {{0x4CDF, 0x400F}, k000, "movem.l (A7)+, D0-D3/A6", 4},
        {{0x4E7A, 0x8801}, k010, "movec VBR, A0; (1+)", 4},
        {{0x4E7B, 0x8801}, k010, "movec A0, VBR; (1+)", 4},
        {{0x4E7A, 0x8801}, k000, "dc.w $4e7a; ILLEGAL", 2},
        {{0x49C0}, k000, "dc.w $49c0; ILLEGAL", 2},
        {{0x49C0}, k020, "extb.l  D0; (2+)", 2},
        {{0xE9C0, 0x0108}, k020, "bfextu  D0 {4:8}, D0; (2+)", 4},
        {{0xC101}, k000, "abcd    D1, D0", 2},
        {{0xC10F}, k000, "abcd    -(A7), -(A0)", 2},
        {{0xD382}, k000, "addx.l  D2, D1", 2},
        {{0xB308}, k000, "cmpm.b  (A0)+, (A1)+", 2},
        {{0x0C40, 0x8000}, k000, "cmpi.w  #-$8000, D0", 4},
        {{0x0280, 0xFFFF, 0x0000}, k000, "andi.l  #$ffff0000, D0", 6},
        {{0x023C, 0x12FF}, k000, "andi    #$ff, CCR", 4},
        {{0x007C, 0x0700}, k000, "ori     #$700, SR", 4},
        {{0x0810, 0x0007}, k000, "btst    #$7, (A0)", 4},
        {{0x03D1}, k000, "bset    D1, (A1)", 2},
        {{0xE608}, k000, "lsr.b   #3, D0", 2},
        {{0xE2A0}, k000, "asr.l   D1, D0", 2},
        {{0xE4D8}, k000, "roxr.w  (A0)+", 2},
        {{0xE1F9, 0x0001, 0x0000}, k000, "asl.w   $10000.l", 6},
        {{0x4290}, k000, "clr.l   (A0)", 2},
        {{0x4A38, 0x1234}, k000, "tst.b   $1234.w", 4},
        {{0x4A7A, 0x0000}, k000, "dc.w $4a7a; ILLEGAL", 2},
        {{0x21BC, 0x1234, 0x5678, 0x1008}, k000, "move.l  #$12345678, ($8,A0,D1.w)", 8},
        {{0x44C0}, k000, "move    D0, CCR", 2},
        {{0x46FC, 0x2700}, k000, "move    #$2700, SR", 4},
        {{0x40E7}, k000, "move    SR, -(A7)", 2},
        {{0x42C0}, k010, "move    CCR, D0; (1+)", 2},
        {{0x4E60}, k000, "move    A0, USP", 2},
        {{0x4E69}, k000, "move    USP, A1", 2},
        {{0x4841}, k000, "swap    D1", 2},
        {{0x4881}, k000, "ext.w   D1", 2},
        {{0x48C1}, k000, "ext.l   D1", 2},
        {{0xC348}, k000, "exg     A1, A0", 2},
        {{0xC389}, k000, "exg     D1, A1", 2},
        {{0x4E56, 0xFFF8}, k000, "link    A6, #-$8", 4},
        {{0x4E5E}, k000, "unlk    A6", 2},
        {{0x4E72, 0x2700}, k000, "stop    #$2700", 4},
        {{0x4E4F}, k000, "trap    #$f", 2},
        {{0x484B}, k010, "bkpt #3; (1+)", 2},
        {{0x0188, 0x0010}, k000, "movep.w D0, ($10,A0)", 4},
        {{0x0349, 0x0004}, k000, "movep.l ($4,A1), D1", 4},
        {{0x4E75}, k000, "rts", 2},
        {{0x4E73}, k000, "rte", 2},
        {{0x4E71}, k000, "nop", 2},
        {{0x4EB9, 0x0000, 0x2000}, k000, "jsr     $2000.l", 6},
        {{0x41FA, 0x0010}, k000, "lea     ($10,PC), A0 ; ($1012)", 4},
        {{0x4879, 0x0000, 0x2000}, k000, "pea     $2000.l", 6},
        {{0x81C1}, k000, "divs.w  D1, D0", 2},
        {{0xC0FC, 0x0003}, k000, "mulu.w  #$3, D0", 4},
        {{0x0600, 0x00FF}, k000, "addi.b  #-$1, D0", 4},
        {{0x8141, 0x0010}, k020, "pack    D1, D0, #$10; (2+)", 4},
        {{0xF4D8}, k040, "cinva   3; (4)", 2},
        {{0xF4F8}, k040, "cpusha   3; (4)", 2},
    };
    for (const Line& l : lines) {
        uint32_t a = 0x1000;
        for (uint32_t w : l.words) {
            Put16(a, w);
            a += 2;
        }
        char text[256];
        const uint32_t bytes = M68K_Disassemble(0x1000, l.cpu, text, sizeof(text));
        // Wrapping the buffer in std::string compares characters; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(std::string(text), l.text);
        // The expected text is added to the message because a bare byte count would not tell which
        // row failed.
        EXPECT_EQ(bytes, l.bytes) << l.text;
        // Zeroes six words, 0x1000 to 0x100B, so no row sees operands left by the one before. The
        // longest row has five words; a row of more than six needs a higher limit here.
        for (uint32_t i = 0; i < 12; i += 2) Put16(0x1000 + i, 0);
    }
}

// The top bit of the given width decides the sign, and the magnitude follows in lower case: 0xFF
// as a byte is -1, printed as -$1. The lowest value of each width matters most, since its
// magnitude, such as 0x80000000, does not fit the signed type of that width.
TEST_F(M68000Disasm, SignedHex) {
    EXPECT_STREQ(M68K_DasmSignedHex8(0x80), "-$80");
    EXPECT_STREQ(M68K_DasmSignedHex8(0xFF), "-$1");
    EXPECT_STREQ(M68K_DasmSignedHex16(0x8000), "-$8000");
    EXPECT_STREQ(M68K_DasmSignedHex16(0x7FFF), "$7fff");
    EXPECT_STREQ(M68K_DasmSignedHex32(0x80000000), "-$80000000");
    EXPECT_STREQ(M68K_DasmSignedHex32(0xFFFFFFFE), "-$2");
    EXPECT_EQ(M68K_DasmSignExtend16(0x8000), 0xFFFF8000u);
}

// The step of 7 samples 9363 opcode words per processor. Being odd, it still runs through all
// patterns of the low bits, which hold the addressing mode and register.
TEST_F(M68000Disasm, EveryOpcodeGivesALine) {
    // Whatever the words after it, every opcode word disassembles for every processor without
    // overflowing its text.
    for (uint32_t cpu : {k000, k010, k020, k040})
        for (uint32_t op = 0; op < 65536; op += 7) {
            Put16(0x1000, op);
            // Both following words have bit 8 set, which in an index extension word selects the
            // long 68020 format, the one with the most optional parts.
            Put16(0x1002, 0xFFFF);
            Put16(0x1004, 0x01FF);
            char text[256];
            const uint32_t bytes = M68K_Disassemble(0x1000, cpu, text, sizeof(text));
            EXPECT_GE(bytes, 2u);
            // The longest 68020 instruction is 11 words, hence 22 bytes; the lower bound is the
            // opcode word itself.
            EXPECT_LE(bytes, 22u);
            EXPECT_GT(strlen(text), 0u);
        }
}

} // namespace m68000_disasm_test
