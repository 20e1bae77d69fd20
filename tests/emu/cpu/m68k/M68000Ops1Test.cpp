// The handler families ABCD to LSL: results, flags, cycles, bus traffic and exceptions.
#include <gtest/gtest.h>

#include <vector>

#include "M68000Ops2Test.h"
#include "emu/cpu/m68k/M68000.h"

namespace m68000_ops1_test {

using m68k_test::C;
using m68k_test::kCode;
using m68k_test::kR16;
using m68k_test::kR32;
using m68k_test::kR8;
using m68k_test::kStack;
using m68k_test::kW16;
using m68k_test::kW32;
using m68k_test::kW8;
using m68k_test::M68KBench;
using m68k_test::N;
using m68k_test::V;
using m68k_test::X;
using m68k_test::Z;

using M68000Ops1 = M68KBench;

// One register-to-register case: D0 and D1 in, CCR in, opcode words; D0/D1 and CCR out, cycles.
struct Ops1Case {
    const char* name;
    std::vector<uint32_t> code;
    uint32_t d0, d1, ccrIn;
    uint32_t d0Out, d1Out, ccrOut;
    int32_t cycles;
};

void RunOps1Cases(M68KBench& b, const std::vector<Ops1Case>& cases, int cpu = 0) {
    for (const Ops1Case& c : cases) {
        b.SetUp();
        b.SelectCpu(cpu);
        M68K.regs[0] = c.d0;
        M68K.regs[1] = c.d1;
        M68K_SetCCR(c.ccrIn);
        uint32_t address = kCode;
        for (uint32_t w : c.code) {
            b.Put16(address, w);
            address += 2;
        }
        M68K.pc = kCode;
        b.log.clear();
        const int32_t cycles = b.Step();
        EXPECT_EQ(M68K.regs[0], c.d0Out) << c.name;
        EXPECT_EQ(M68K.regs[1], c.d1Out) << c.name;
        EXPECT_EQ(M68K_GetCCR(), c.ccrOut) << c.name;
        EXPECT_EQ(cycles, c.cycles) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// ABCD, ADD, ADDA, ADDI, ADDQ, ADDX
// ---------------------------------------------------------------------------------------------

TEST_F(M68000Ops1, AddFamilyRegisterCases) {
    RunOps1Cases(*this,
                 {
                     // ABCD D1,D0
                     {"abcd 99+99+X", {0xC101}, 0x99, 0x99, X, 0x99, 0x99, X | C | N | V, 6},
                     {"abcd 0+0 keeps Z set", {0xC101}, 0, 0, Z, 0, 0, Z, 6},
                     {"abcd 0+0 keeps Z clear", {0xC101}, 0xFF00, 0, 0, 0xFF00, 0, 0, 6},
                     {"abcd 19+28", {0xC101}, 0x19, 0x28, 0, 0x47, 0x28, 0, 6},
                     // ADD.L D1,D0 / ADD.W D1,D0 / ADD.B D1,D0
                     {"add.l overflow", {0xD081}, 0x7FFFFFFF, 1, 0, 0x80000000, 1, N | V, 6},
                     {"add.w zero with carry", {0xD041}, 0x1234FFFF, 1, 0, 0x12340000, 1, Z | C | X, 4},
                     {"add.b keeps upper bits", {0xD001}, 0xAABBCC7F, 1, 0, 0xAABBCC80, 1, N | V, 4},
                     // ADD.B #imm,D0: 10 cycles
                     {"add.b #imm", {0xD03C, 0x12FF}, 0x01, 0, 0, 0x00, 0, Z | C | X, 10},
                     // ADDI.B #$7F,D0 / ADDI.L #1,D0
                     {"addi.b", {0x0600, 0x007F}, 0xFFFFFF01, 0, 0, 0xFFFFFF80, 0, N | V, 8},
                     {"addi.l wraps", {0x0680, 0x0000, 0x0001}, 0xFFFFFFFF, 0, 0, 0, 0, Z | C | X, 16},
                     // ADDQ.B #8,D0 (data field 0), ADDQ.L #1,D1
                     {"addq #8", {0x5000}, 0xF8, 0, 0, 0x00, 0, Z | C | X, 4},
                     {"addq.l", {0x5281}, 0, 0xFFFFFFFF, N, 0, 0, Z | C | X, 8},
                     // ADDX.B D1,D0: Z only cleared
                     {"addx zero keeps Z", {0xD101}, 0, 0, Z, 0, 0, Z, 4},
                     {"addx nonzero clears Z", {0xD101}, 0, 1, Z | X, 2, 1, 0, 4},
                     {"addx.l carry", {0xD181}, 0xFFFFFFFF, 0, X, 0, 0, X | C, 8},
                 });
}

TEST_F(M68000Ops1, AbcdAndAddxMemoryFormsOnA7) {
    A(7) = 0x1000;
    Put8(0x0FFE, 0x25);           // source: first decrement
    Put8(0x0FFC, 0x17);           // destination: second decrement
    EXPECT_EQ(Run({0xCF0F}), 18); // ABCD -(A7),-(A7)
    EXPECT_EQ(A(7), 0x0FFCu);
    EXPECT_EQ(Get8(0x0FFC), 0x42u);

    SetUp();
    A(7) = 0x1000;
    Put8(0x0FFE, 0x01);
    Put8(0x0FFC, 0xFF);
    EXPECT_EQ(Run({0xDF0F}), 18); // ADDX.B -(A7),-(A7)
    EXPECT_EQ(A(7), 0x0FFCu);
    EXPECT_EQ(Get8(0x0FFC), 0x00u);
    EXPECT_EQ(Ccr(), X | C);

    SetUp();
    A(1) = 0x2000;
    Put16(0x1FFE, 0x0001);
    Put16(0x1FFC, 0x7FFF);
    Run({0xD349}); // ADDX.W -(A1),-(A1)
    EXPECT_EQ(Get16(0x1FFC), 0x8000u);
    EXPECT_EQ(Ccr(), N | V);
}

TEST_F(M68000Ops1, AddMemoryFormsAndAddressing) {
    // ADD.B (A7)+,D0 steps A7 by 2; ADD.B (A1)+,D0 by 1.
    A(7) = 0x2000;
    Put8(0x2000, 5);
    Run({0xD01F});
    EXPECT_EQ(A(7), 0x2002u);
    EXPECT_EQ(D(0), 5u);
    SetUp();
    A(1) = 0x2000;
    Run({0xD019});
    EXPECT_EQ(A(1), 0x2001u);

    // ADD.W (d16,PC),D0 hands the bus the unmasked sum; (d16,A0) with the same sum is masked.
    // The pc carries bits above 23: fetches are masked and find the code at kCode.
    SetUp();
    Code(kCode, {0xD07A, 0x0010});
    M68K.pc = 0x01000000 | kCode;
    Step();
    EXPECT_EQ(Calls({kR16})[0].address, (0x01000000 | kCode) + 2 + 0x10);
    SetUp();
    A(0) = 0x01000000 | (kCode + 2);
    Run({0xD068, 0x0010}); // ADD.W (16,A0),D0
    EXPECT_EQ(Calls({kR16})[0].address, kCode + 2 + 0x10);

    // ADD.L D0,(A0): one read, one write at the same address; flags before the write.
    SetUp();
    A(0) = 0x3000;
    D(0) = 1;
    Put32(0x3000, 0xFFFFFFFF);
    EXPECT_EQ(Run({0xD190}), 20);
    EXPECT_EQ(Get32(0x3000), 0u);
    EXPECT_EQ(Calls({kR32, kW32}).size(), 2u);
    EXPECT_EQ(Ccr(), Z | C | X);

    // ADDA.W #$8000,A0 subtracts 0x8000, no flags; ADDQ.W #1,A0 carries into the upper word.
    SetUp();
    A(0) = 0x10000;
    M68K_SetCCR(N | C);
    EXPECT_EQ(Run({0xD0FC, 0x8000}), 14);
    EXPECT_EQ(A(0), 0x8000u);
    EXPECT_EQ(Ccr(), N | C);
    SetUp();
    A(0) = 0xFFFF;
    EXPECT_EQ(Run({0x5248}), 8);
    EXPECT_EQ(A(0), 0x10000u);
    SelectCpu(1);
    M68K.pc = kCode;
    EXPECT_EQ(Step(), 4); // ADDQ.W to An costs 4 on the 68010

    // ADDI.B to (A7)+ steps by 2, to (A0)+ by 1; the immediate comes before the destination's words.
    SetUp();
    A(7) = 0x2000;
    Run({0x061F, 0x0001});
    EXPECT_EQ(A(7), 0x2002u);
    SetUp();
    A(0) = 0x2000;
    Run({0x0618, 0x0001});
    EXPECT_EQ(A(0), 0x2001u);
    SetUp();
    A(0) = 0x2000;
    EXPECT_EQ(Run({0x06A8, 0x0000, 0x0010, 0x0008}), 32); // ADDI.L #16,(8,A0)
    EXPECT_EQ(Get32(0x2008), 16u);

    // An address register with a high byte reaches the bus masked and keeps its 32 bits.
    SetUp();
    A(2) = 0x12003000;
    Run({0x0612, 0x0001}); // ADDI.B #1,(A2)
    EXPECT_EQ(Calls({kR8})[0].address, 0x003000u);
    EXPECT_EQ(A(2), 0x12003000u);
}

TEST_F(M68000Ops1, IllegalFormsOfTheAddFamily) {
    for (uint32_t op : {0x5008u /* ADDQ.B An */, 0x0608u /* ADDI.B An */, 0x063Au /* ADDI PC */,
                        0x06C0u /* ADDI size 11: CALLM */}) {
        SetUp();
        EXPECT_EQ(Run({op, 0, 0}), 34) << std::hex << op;
        EXPECT_EQ(M68K.pc, Vector(4)) << std::hex << op;
    }
}

// ---------------------------------------------------------------------------------------------
// AND, ANDI, EOR, EORI and the CCR/SR forms
// ---------------------------------------------------------------------------------------------

TEST_F(M68000Ops1, LogicalRegisterCases) {
    RunOps1Cases(*this,
                 {
                     {"and.b #imm", {0xC03C, 0x12F0}, 0xAABBCCFF, 0, X | V | C, 0xAABBCCF0, 0, X | N, 10},
                     {"and.l d1,d0", {0xC081}, 0xF0F0F0F0, 0x0F0F0F0F, C, 0, 0x0F0F0F0F, Z, 6},
                     {"andi.l #,d0", {0x0280, 0xFFFF, 0x0000}, 0x12345678, 0, 0, 0x12340000, 0, 0, 14},
                     {"eor.b d1,d0", {0xB300}, 0x1234FF0F, 0xF0, 0, 0x1234FFFF, 0xF0, N, 4},
                     {"eor.l d1,d0", {0xB380}, 5, 5, X, 0, 5, X | Z, 8},
                     {"eori.w", {0x0A40, 0x8000}, 0x00010000, 0, 0, 0x00018000, 0, N, 8},
                     {"andi ccr 0", {0x023C, 0x0000}, 0, 0, 0x1F, 0, 0, 0, 20},
                     {"andi ccr ff", {0x023C, 0xFFFF}, 0, 0, 0x1F, 0, 0, 0x1F, 20},
                     {"eori ccr 1f", {0x0A3C, 0x001F}, 0, 0, X | Z, 0, 0, N | V | C, 20},
                     {"eori ccr ff00", {0x0A3C, 0xFF00}, 0, 0, X | Z, 0, 0, X | Z, 20},
                 });
}

TEST_F(M68000Ops1, LogicalMemoryForms) {
    A(0) = 0x3000;
    D(0) = 0x0F;
    Put32(0x3000, 0xFF00FF00);
    EXPECT_EQ(Run({0xB190}), 20); // EOR.L D0,(A0)
    EXPECT_EQ(Get32(0x3000), 0xFF00FF0Fu);
    EXPECT_EQ(Calls({kR32, kW32}).size(), 2u);
    EXPECT_EQ(Calls({kW32})[0].address, 0x3000u);

    SetUp();
    A(7) = 0x2000;
    Put8(0x2000, 0x0F);
    Run({0x0A1F, 0x00FF}); // EORI.B #$FF,(A7)+
    EXPECT_EQ(Get8(0x2000), 0xF0u);
    EXPECT_EQ(A(7), 0x2002u);
    SetUp();
    A(1) = 0x2000;
    Run({0x0A19, 0x00FF});
    EXPECT_EQ(A(1), 0x2001u);

    // AND.W (d16,PC),D0 reads at the extension word's address plus the displacement.
    SetUp();
    D(0) = 0xFFFF;
    Put16(kCode + 2 + 0x10, 0x1234);
    Run({0xC07A, 0x0010});
    EXPECT_EQ(D(0), 0x1234u);

    // AND.B D0,-(A7) steps by 2.
    SetUp();
    A(7) = 0x2000;
    D(0) = 0x0F;
    Put8(0x1FFE, 0x3C);
    EXPECT_EQ(Run({0xC127}), 14);
    EXPECT_EQ(Get8(0x1FFE), 0x0Cu);
}

TEST_F(M68000Ops1, AndiEoriToSr) {
    // User mode: privilege violation, no extension word fetched, the opcode's address stacked.
    EnterUserMode();
    logFetches = true;
    EXPECT_EQ(Run({0x027C, 0x0000}), 34);
    EXPECT_EQ(M68K.pc, Vector(8));
    EXPECT_EQ(Get32(M68K.regs[15] + 2), kCode);
    EXPECT_EQ(Count(m68k_test::kF16), 1u); // the opcode alone

    SetUp();
    EnterUserMode();
    EXPECT_EQ(Run({0x0A7C, 0x0000}), 34);
    EXPECT_EQ(M68K.pc, Vector(8));

    // Clearing S parks A7 in the interrupt slot and continues on the user stack.
    SetUp();
    EXPECT_EQ(Run({0x027C, 0xDFFF}), 20);
    EXPECT_EQ(M68K.flagS, 0u);
    EXPECT_EQ(M68K.spSlots[4], kStack);
    EXPECT_EQ(A(7), m68k_test::kUserStack);

    SetUp();
    Run({0x0A7C, 0x2000}); // EORI #$2000,SR clears S
    EXPECT_EQ(M68K.flagS, 0u);
    EXPECT_EQ(A(7), m68k_test::kUserStack);

    // T0 and M do not exist on the 68000.
    SetUp();
    Run({0x0A7C, 0x5000});
    EXPECT_EQ(M68K_GetSR() & 0x5000, 0u);

    // EORI to SR lowering the mask from 7 to 0 takes a pending level 3.
    SetUp();
    M68K_SetSR(0x2700);
    M68K_SetIrq(3);
    Run({0x0A7C, 0x0700});
    EXPECT_EQ(M68K.pc, Vector(27));
}

// ---------------------------------------------------------------------------------------------
// ASL, ASR, LSL, LSR
// ---------------------------------------------------------------------------------------------

TEST_F(M68000Ops1, ShiftCases) {
    RunOps1Cases(*this, {
                            // ASR.B #1,D0
                            {"asr.b #1 0x81", {0xE200}, 0x81, 0, 0, 0xC0, 0, X | C | N, 8},
                            // ASL.B #1,D0 / #2 / #7 / #8
                            {"asl.b #1 0x40", {0xE300}, 0x40, 0, 0, 0x80, 0, N | V, 8},
                            {"asl.b #1 0xC0", {0xE300}, 0xC0, 0, 0, 0x80, 0, X | C | N, 8},
                            {"asl.b #2 0xC0", {0xE500}, 0xC0, 0, 0, 0x00, 0, X | C | Z | V, 10},
                            {"asl.b #7 0xFF", {0xEF00}, 0xFF, 0, 0, 0x80, 0, X | C | N, 20},
                            {"asl.b #8 0xFF", {0xE100}, 0xFF, 0, 0, 0x00, 0, X | C | Z | V, 22},
                            // ASL.W D1,D0 by 16 / 17; on 0 by 20
                            {"asl.w 16", {0xE360}, 0x0001, 16, 0, 0, 16, X | C | Z | V, 6 + 32},
                            {"asl.w 17", {0xE360}, 0x0001, 17, X, 0, 17, Z | V, 6 + 34},
                            {"asl.w 0 by 20", {0xE360}, 0, 20, 0, 0, 20, Z, 6 + 40},
                            // ASR.L D1,D0 by 40 on a negative value
                            {"asr.l 40", {0xE2A0}, 0x80000000, 40, 0, 0xFFFFFFFF, 40, X | C | N, 8 + 80},
                            // Count 64 is 0: nothing moves, C cleared, X kept; 65 shifts by 1
                            {"asr count 64", {0xE220}, 0x81, 64, X | C, 0x81, 64, X | N, 6},
                            {"asr count 65", {0xE220}, 0x81, 65, 0, 0xC0, 65, X | C | N, 6 + 2},
                            // ASR.B #8,D3 costs 22; ASR.B D1,D0 with a count of 3 costs 12
                            {"asr.b d1=3", {0xE220}, 0x10, 3, 0, 0x02, 3, 0, 12},
                            // LSL.B #1 of 0x80
                            {"lsl.b #1", {0xE308}, 0x80, 0, 0, 0, 0, X | C | Z, 8},
                            // LSR.W D1,D0 by 16 / 17 / 64
                            {"lsr.w 16", {0xE268}, 0xFFFF8000, 16, 0, 0xFFFF0000, 16, X | C | Z, 6 + 32},
                            {"lsr.w 17", {0xE268}, 0xFFFF8000, 17, X, 0xFFFF0000, 17, Z, 6 + 34},
                            {"lsr.w 64", {0xE268}, 0x8000, 64, X | C | V, 0x8000, 64, X | N, 6},
                            // LSL.L / LSR.L by 32
                            {"lsl.l 32", {0xE3A8}, 0x00000001, 32, 0, 0, 32, X | C | Z, 8 + 64},
                            {"lsr.l 32", {0xE2A8}, 0x80000000, 32, 0, 0, 32, X | C | Z, 8 + 64},
                            // LSR.B D1,D0 by 63
                            {"lsr.b 63", {0xE228}, 0xFF, 63, 0, 0, 63, Z, 6 + 126},
                            // LSR.B #3 costs 12, LSL.L #8 costs 24
                            {"lsr.b #3", {0xE608}, 0x18, 0, 0, 0x03, 0, 0, 12},
                            {"lsl.l #8", {0xE188}, 0x00123456, 0, 0, 0x12345600, 0, 0, 24},
                        });
    // On the 68020 a register count costs 1 per bit: LSR.B by 63 costs 6 + 63.
    RunOps1Cases(*this,
                 {{"lsr.b 63 68020", {0xE228}, 0xFF, 63, 0, 0, 63, Z, 6 + 63},
                  {"lsr.w 5 68020", {0xE268}, 0x20, 5, 0, 1, 5, 0, 6 + 5}},
                 3);
}

TEST_F(M68000Ops1, MemoryShifts) {
    A(7) = 0x2000;
    Put16(0x2000, 0x8001);
    EXPECT_EQ(Run({0xE0DF}), 12); // ASR.W (A7)+
    EXPECT_EQ(A(7), 0x2002u);
    EXPECT_EQ(Get16(0x2000), 0xC000u);
    EXPECT_EQ(Ccr(), X | C | N);

    SetUp();
    A(0) = 0x2000;
    Put16(0x2000, 0x4000);
    Run({0xE1D0}); // ASL.W (A0)
    EXPECT_EQ(Get16(0x2000), 0x8000u);
    EXPECT_EQ(Ccr(), N | V);

    SetUp();
    A(0) = 0x12002000;
    Put16(0x2000, 0x0003);
    Run({0xE2D0}); // LSR.W (A0)
    EXPECT_EQ(Calls({kR16, kW16}).size(), 2u);
    EXPECT_EQ(Calls({kW16})[0].address, 0x2000u);
    EXPECT_EQ(Get16(0x2000), 0x0001u);
    EXPECT_EQ(Ccr(), X | C);

    SetUp();
    A(7) = 0x2000;
    Run({0xE3E7}); // LSL.W -(A7)
    EXPECT_EQ(A(7), 0x1FFEu);
}

// ---------------------------------------------------------------------------------------------
// Branches
// ---------------------------------------------------------------------------------------------

TEST_F(M68000Ops1, Branches) {
    M68K_SetCCR(Z);
    EXPECT_EQ(Run({0x6780}), 10); // BEQ.B -128
    EXPECT_EQ(M68K.pc, kCode + 2 - 128);

    SetUp();
    logFetches = true;
    EXPECT_EQ(Run({0x6600, 0x0010}), 10); // BNE.W taken
    EXPECT_EQ(M68K.pc, kCode + 2 + 0x10);
    SetUp();
    logFetches = true;
    M68K_SetCCR(Z);
    EXPECT_EQ(Run({0x6600, 0x0010}), 12); // not taken: the word is never read
    EXPECT_EQ(M68K.pc, kCode + 4);
    EXPECT_EQ(Count(m68k_test::kF16), 1u);
    SetUp();
    M68K_SetCCR(Z);
    EXPECT_EQ(Run({0x6610}), 8); // BNE.B not taken

    // Signed conditions use N and V: after an overflow (N=1, V=1) BGE is taken.
    SetUp();
    M68K_SetCCR(N | V);
    Run({0x6C10});
    EXPECT_EQ(M68K.pc, kCode + 2 + 0x10);

    // Cycles on the other CPU types.
    const struct {
        int cpu;
        int32_t byteTaken, byteNot, wordTaken, wordNot;
    } types[] = {{1, 8, 4, 10, 10}, {2, 6, 4, 6, 6}, {3, 6, 4, 6, 6}};
    for (const auto& t : types) {
        SetUp();
        SelectCpu(t.cpu);
        EXPECT_EQ(Run({0x6602}), t.byteTaken);
        SetUp();
        SelectCpu(t.cpu);
        M68K_SetCCR(Z);
        EXPECT_EQ(Run({0x6602}), t.byteNot);
        SetUp();
        SelectCpu(t.cpu);
        EXPECT_EQ(Run({0x6600, 2}), t.wordTaken);
        SetUp();
        SelectCpu(t.cpu);
        M68K_SetCCR(Z);
        EXPECT_EQ(Run({0x6600, 2}), t.wordNot);
    }

    // BRA to itself ends the slice after its 10 cycles: the budget of 30 is reported as used too.
    SetUp();
    Code(kCode, {0x60FE});
    M68K.pc = kCode;
    EXPECT_EQ(M68K_Execute(), 40);
    EXPECT_EQ(M68K.pc, kCode);
    SetUp();
    Code(kCode, {0x6000, 0xFFFE});
    M68K.pc = kCode;
    EXPECT_EQ(M68K_Execute(), 40);

    // BSR pushes the return address; the push address is masked, A7 keeps its value.
    SetUp();
    A(7) = 0x01003000;
    EXPECT_EQ(Run({0x6110}), 18);
    EXPECT_EQ(Calls({kW32})[0].address, 0x002FFCu);
    EXPECT_EQ(Calls({kW32})[0].value, kCode + 2);
    EXPECT_EQ(A(7), 0x01002FFCu);
    SetUp();
    Run({0x6100, 0x0010});
    EXPECT_EQ(Get32(kStack - 4), kCode + 4);
    EXPECT_EQ(M68K.pc, kCode + 2 + 0x10);

    // Displacement byte 0xFF: the 32-bit forms of the 68020, which this core does not run (the
    // 68000's byte branch by -1 is in the conformance cases).
    for (uint32_t op : {0x60FFu, 0x61FFu, 0x66FFu, 0x6FFFu}) {
        SetUp();
        SelectCpu(3);
        Run({op});
        EXPECT_EQ(M68K.pc, Vector(4));
        EXPECT_EQ(Get32(M68K.regs[15] + 2), kCode);
    }
}

// ---------------------------------------------------------------------------------------------
// BTST, BCHG, BCLR, BSET
// ---------------------------------------------------------------------------------------------

TEST_F(M68000Ops1, BitOperations) {
    RunOps1Cases(*this, {
                            // BSET D1,D0 with 37: bit 5
                            {"bset 37", {0x03C0}, 0, 37, N | V | C | X, 0x20, 37, N | V | C | X | Z, 8},
                            // BCLR #31,D0
                            {"bclr #31 neg", {0x0880, 31}, 0x80000001, 0, 0, 1, 0, 0, 14},
                            {"bclr #31 pos", {0x0880, 31}, 1, 0, 0, 1, 0, Z, 14},
                            // BCHG D1,D0 twice
                            {"bchg", {0x0340}, 0, 3, 0, 8, 3, Z, 8},
                            // BTST D1,D0 with 33 tests bit 1
                            {"btst 33", {0x0300}, 2, 33, Z, 2, 33, 0, 6},
                            // BTST #$21,D0 tests bit 1
                            {"btst #33", {0x0800, 0x0021}, 0, 0, 0, 0, 0, Z, 10},
                            // BTST D1,#data: bit 8..15 test bit 0..7 of the low byte
                            {"btst d,#", {0x033C, 0x0001}, 0, 8, 0, 0, 8, 0, 8},
                        });

    A(0) = 0x2000;
    D(1) = 13;
    Put8(0x2000, 0x20);
    EXPECT_EQ(Run({0x03D0}), 12); // BSET D1,(A0): bit 5, already set, still written
    EXPECT_EQ(Calls({kW8}).size(), 1u);
    EXPECT_EQ(Ccr(), 0u);

    SetUp();
    A(0) = 0x2000;
    D(1) = 9;
    Put8(0x2000, 0x02);
    EXPECT_EQ(Run({0x0310}), 8); // BTST D1,(A0): bit 1
    EXPECT_EQ(Ccr(), 0u);
    EXPECT_EQ(Count(kW8), 0u);

    SetUp();
    A(0) = 0x2000;
    Put8(0x2000, 0x80);
    Run({0x0810, 0x000F}); // BTST #15,(A0): bit 7
    EXPECT_EQ(Ccr(), 0u);

    SetUp();
    A(7) = 0x2000;
    Run({0x035F}); // BCHG D1,(A7)+
    EXPECT_EQ(A(7), 0x2002u);

    // The 68010 charges BCLR differently from BCHG.
    SetUp();
    SelectCpu(1);
    A(0) = 0x2000;
    EXPECT_EQ(Run({0x0390}), 14);
}

// ---------------------------------------------------------------------------------------------
// CMP, CMPA, CMPI, CMPM
// ---------------------------------------------------------------------------------------------

TEST_F(M68000Ops1, Compares) {
    RunOps1Cases(*this,
                 {
                     {"cmp.b equal", {0xB001}, 0xFFFFFF80, 0x80, X | N | C, 0xFFFFFF80, 0x80, X | Z, 4},
                     {"cmp.w overflow", {0xB041}, 0x8000, 1, 0, 0x8000, 1, V, 4},
                     {"cmp.l borrow", {0xB081}, 0, 1, 0, 0, 1, N | C, 6},
                     {"cmpi.b uses low byte", {0x0C00, 0x127F}, 0x7F, 0, X, 0x7F, 0, X | Z, 8},
                     {"cmpi.l", {0x0C80, 0x0001, 0x0000}, 0x00010000, 0, 0, 0x00010000, 0, Z, 14},
                 });
    // CMPA.W sign-extends its source.
    A(0) = 0xFFFF8000;
    D(0) = 0x8000;
    EXPECT_EQ(Run({0xB0C0}), 6);
    EXPECT_EQ(Ccr() & Z, Z);
    SetUp();
    A(0) = 0x8000;
    D(0) = 0x8000;
    Run({0xB0C0});
    EXPECT_EQ(Ccr() & Z, 0u);

    // CMPM.B (A7)+,(A7)+ reads at A7 and A7+2; CMPM.W (A2)+,(A2)+ at A2 and A2+2.
    SetUp();
    A(7) = 0x2000;
    EXPECT_EQ(Run({0xBF0F}), 12);
    EXPECT_EQ(A(7), 0x2004u);
    EXPECT_EQ(Calls({kR8})[1].address, 0x2002u);
    SetUp();
    A(2) = 0x2000;
    Run({0xB54A});
    EXPECT_EQ(A(2), 0x2004u);
    EXPECT_EQ(Calls({kR16})[1].address, 0x2002u);

    // CMPI.L fetches a long with one fetch call.
    SetUp();
    logFetches = true;
    Run({0x0C80, 0, 0});
    EXPECT_EQ(Count(m68k_test::kF32), 1u);

    // CMPI.W (d16,PC) is illegal on the 68020 too.
    SetUp();
    SelectCpu(3);
    Run({0x0C7A, 0, 0});
    EXPECT_EQ(M68K.pc, Vector(4));
}

// ---------------------------------------------------------------------------------------------
// CLR, CHK
// ---------------------------------------------------------------------------------------------

TEST_F(M68000Ops1, ClearAndCheck) {
    RunOps1Cases(*this, {
                            {"clr.b", {0x4200}, 0x12345678, 0, X | N | V | C, 0x12345600, 0, X | Z, 4},
                            {"clr.l", {0x4280}, 0x12345678, 0, 0, 0, 0, Z, 6},
                            // CHK D1,D0: value 5, bound 5 passes with N kept
                            {"chk pass", {0x4181}, 5, 5, N | Z | V | C, 5, 5, N, 10},
                        });
    A(7) = 0x2000;
    EXPECT_EQ(Run({0x421F}), 12); // CLR.B (A7)+
    EXPECT_EQ(A(7), 0x2002u);
    EXPECT_EQ(Count(kR8), 0u);
    EXPECT_EQ(Count(kW8), 1u);
    SetUp();
    A(0) = 0x2000;
    Run({0x4218});
    EXPECT_EQ(A(0), 0x2001u);
    SetUp();
    SelectCpu(1);
    A(0) = 0x2000;
    EXPECT_EQ(Run({0x4290}), 12); // CLR.L (A0) on the 68010

    // CHK failing: value -1 (N set) and value 0 above bound -1 (N clear, Z set).
    SetUp();
    D(0) = 0xFFFF;
    D(1) = 10;
    EXPECT_EQ(Run({0x4181}), 10 + 40);
    EXPECT_EQ(M68K.pc, Vector(6));
    EXPECT_EQ(Get32(M68K.regs[15] + 2), kCode + 2);
    EXPECT_EQ(Get16(M68K.regs[15]) & 0x1F, N);
    SetUp();
    D(0) = 0;
    D(1) = 0xFFFF;
    M68K_SetCCR(N);
    Run({0x4181});
    EXPECT_EQ(M68K.pc, Vector(6));
    EXPECT_EQ(Get16(M68K.regs[15]) & 0x1F, Z);
}

// ---------------------------------------------------------------------------------------------
// DIVU, DIVS, EXT
// ---------------------------------------------------------------------------------------------

TEST_F(M68000Ops1, Division) {
    RunOps1Cases(*this,
                 {
                     {"divu 100/7", {0x80C1}, 100, 7, X | N | Z | V | C, (2u << 16) | 14, 7, X, 140},
                     // Overflow: V set, C cleared, D0, N and Z kept.
                     {"divu overflow", {0x80C1}, 65536, 1, N | C, 65536, 1, N | V, 140},
                     {"divu overflow 2", {0x80C1}, 0xFFFFFFFF, 0xFFFF, Z, 0xFFFFFFFF, 0xFFFF, Z | V, 140},
                     {"divs -7/2", {0x81C1}, static_cast<uint32_t>(-7), 2, 0, 0xFFFFFFFD, 2, N, 158},
                     // 0x80000000 / -1 overflows as on the chip.
                     {"divs min/-1", {0x81C1}, 0x80000000, 0xFFFF, C, 0x80000000, 0xFFFF, V, 158},
                     {"divs 32768/1", {0x81C1}, 32768, 1, 0, 32768, 1, V, 158},
                     {"divs -32768/1", {0x81C1}, static_cast<uint32_t>(-32768), 1, 0, 0x00008000, 1, N, 158},
                     {"ext.w", {0x4880}, 0x12340080, 0, 0, 0x1234FF80, 0, N, 4},
                     {"ext.l", {0x48C0}, 0x1234FF80, 0, 0, 0xFFFFFF80, 0, N, 4},
                     {"ext.w zero", {0x4880}, 0xABCD0100, 0, N, 0xABCD0000, 0, Z, 4},
                 });
    // Zero divisor at (A0)+: A0 advanced, vector 5, the next address stacked, 144 + 38 cycles.
    A(0) = 0x2000;
    D(1) = 1234;
    M68K_SetCCR(N | C);
    EXPECT_EQ(Run({0x82D8}), 144 + 38);
    EXPECT_EQ(A(0), 0x2002u);
    EXPECT_EQ(M68K.pc, Vector(5));
    EXPECT_EQ(Get32(M68K.regs[15] + 2), kCode + 2);
    EXPECT_EQ(D(1), 1234u);
    EXPECT_EQ(Get16(M68K.regs[15]) & 0x1F, N | C);

    // The 68020 runs DIVS.L and EXTB.L as illegal instructions.
    for (std::initializer_list<uint32_t> code :
         {std::initializer_list<uint32_t>{0x4C41, 0x0800}, std::initializer_list<uint32_t>{0x49C0}}) {
        SetUp();
        SelectCpu(3);
        EXPECT_EQ(Run(code), 20);
        EXPECT_EQ(M68K.pc, Vector(4));
    }
}

// ---------------------------------------------------------------------------------------------
// DBcc, JMP, JSR, LEA, LINK, EXG
// ---------------------------------------------------------------------------------------------

TEST_F(M68000Ops1, Loops) {
    // DBNE with Z clear: condition true, no fetch, 12 cycles.
    logFetches = true;
    D(0) = 5;
    EXPECT_EQ(Run({0x56C8, 0xFFFE}), 12);
    EXPECT_EQ(D(0), 5u);
    EXPECT_EQ(M68K.pc, kCode + 4);
    EXPECT_EQ(Count(m68k_test::kF16), 1u); // the opcode alone

    // DBRA with D0 = 0x10000 falls through.
    SetUp();
    D(0) = 0x00010000;
    EXPECT_EQ(Run({0x51C8, 0xFFFE}), 14);
    EXPECT_EQ(D(0), 0x0001FFFFu);
    EXPECT_EQ(M68K.pc, kCode + 4);

    // DBF with 3 loops three times.
    SetUp();
    D(0) = 3;
    Code(kCode, {0x51C8, 0xFFFE});
    M68K.pc = kCode;
    int loops = 0;
    while (true) {
        EXPECT_EQ(Step(), 14);
        if (M68K.pc != kCode) break;
        ++loops;
    }
    EXPECT_EQ(loops, 3);

    // DBEQ that loops costs 10, that expires 14 (68010: 12 and 18).
    const struct {
        int cpu;
        int32_t loop, expire;
    } types[] = {{0, 10, 14}, {1, 12, 18}, {3, 6, 10}};
    for (const auto& t : types) {
        SetUp();
        SelectCpu(t.cpu);
        D(0) = 2;
        EXPECT_EQ(Run({0x57C8, 0xFFFE}), t.loop);
        SetUp();
        SelectCpu(t.cpu);
        D(0) = 0;
        EXPECT_EQ(Run({0x57C8, 0xFFFE}), t.expire);
    }
}

TEST_F(M68000Ops1, JumpsAndAddresses) {
    // JMP to itself ends the slice.
    Code(kCode, {0x4EF9, 0x0004, 0x0000});
    M68K.pc = kCode;
    EXPECT_EQ(M68K_Execute(), 42); // one pass: 12 cycles on top of the given-up slice

    // JSR (d16,PC) pushes the address after its displacement word.
    SetUp();
    EXPECT_EQ(Run({0x4EBA, 0x0100}), 18);
    EXPECT_EQ(M68K.pc, kCode + 2 + 0x100);
    EXPECT_EQ(Get32(kStack - 4), kCode + 4);

    // JMP (A0) with an odd A0.
    SetUp();
    A(0) = 0x12345;
    EXPECT_EQ(Run({0x4ED0}), 8);
    EXPECT_EQ(M68K.pc, 0x12345u);

    // LEA keeps the whole unmasked address.
    SetUp();
    A(1) = 0x7F000000;
    D(2) = 0xFFFFFFFF;
    EXPECT_EQ(Run({0x41F1, 0x2810}), 12); // LEA (16,A1,D2.l),A0
    EXPECT_EQ(A(0), 0x7F00000Fu);
    SetUp();
    D(1) = 0x1FFFF;
    Run({0x41F1, 0x1000}); // LEA (0,A1,D1.w),A0: index -1
    EXPECT_EQ(A(0), 0xFFFFFFFFu);
    SetUp();
    D(1) = 0x1FFFF;
    Run({0x41F1, 0x1600}); // scale bits are ignored
    EXPECT_EQ(A(0), 0xFFFFFFFFu);

    // LINK A6,#-8 and LINK A7,#0.
    SetUp();
    A(7) = 0x1000;
    A(6) = 0xCAFE;
    EXPECT_EQ(Run({0x4E56, 0xFFF8}), 16);
    EXPECT_EQ(Get32(0x0FFC), 0xCAFEu);
    EXPECT_EQ(A(6), 0x0FFCu);
    EXPECT_EQ(A(7), 0x0FF4u);
    SetUp();
    A(7) = 0x1000;
    Run({0x4E57, 0x0000});
    EXPECT_EQ(Get32(0x0FFC), 0x1000u); // the stack pointer before the decrement
    EXPECT_EQ(A(7), 0x0FFCu);

    // EXG D0,A0 swaps all 32 bits and no flag.
    SetUp();
    D(0) = 0x11112222;
    A(0) = 0x33334444;
    M68K_SetCCR(X | C);
    EXPECT_EQ(Run({0xC188}), 6);
    EXPECT_EQ(D(0), 0x33334444u);
    EXPECT_EQ(A(0), 0x11112222u);
    EXPECT_EQ(Ccr(), X | C);

    // MOVEA.L A1,A0 runs through the LEA handler.
    SetUp();
    A(1) = 0x87654321;
    EXPECT_EQ(Run({0x2049}), 4);
    EXPECT_EQ(A(0), 0x87654321u);
}

} // namespace m68000_ops1_test
