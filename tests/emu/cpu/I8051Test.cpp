#include "emu/cpu/I8051.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace i8051_test {

uint8_t gCode[0x10000];
uint8_t gXdata[0x10000];
uint8_t gPortIn[4];
std::vector<uint32_t> gMemoryReads;
std::vector<std::pair<uint32_t, uint8_t>> gMemoryWrites;
std::vector<std::pair<int, uint8_t>> gPortWrites;
std::vector<int> gPortReads;
std::vector<uint8_t> gSent;

uint8_t ReadCode(uint32_t a) {
    return gCode[a & 0xFFFF];
}
uint8_t ReadMemory(uint32_t a) {
    gMemoryReads.push_back(a);
    return a < 0x10000 ? gCode[a] : gXdata[(a - 0x10000) & 0xFFFF];
}
void WriteMemory(uint32_t a, uint8_t v) {
    gMemoryWrites.push_back({a, v});
    gXdata[(a - 0x10000) & 0xFFFF] = v;
}
uint8_t ReadPort(int port) {
    gPortReads.push_back(port);
    return gPortIn[port];
}
void WritePort(int port, uint8_t v) {
    gPortWrites.push_back({port, v});
}
void Transmit(uint8_t v) {
    gSent.push_back(v);
}

constexpr uint8_t CY = I8051_PSW_CY, AC = I8051_PSW_AC, OV = I8051_PSW_OV, P = I8051_PSW_P;

class I8051Test : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(gCode, 0, sizeof gCode);
        std::memset(gXdata, 0, sizeof gXdata);
        std::memset(gPortIn, 0, sizeof gPortIn);
        gMemoryReads.clear();
        gMemoryWrites.clear();
        gPortWrites.clear();
        gPortReads.clear();
        gSent.clear();
        I8051Memory = {};
        I8051Memory.ReadOpcode = ReadCode;
        I8051Memory.ReadArgument = ReadCode;
        I8051Memory.ReadMemory = ReadMemory;
        I8051Memory.WriteMemory = WriteMemory;
        I8051Memory.ReadPort = ReadPort;
        I8051Memory.WritePort = WritePort;
        I8051Staged = {};
        I8051Staged.SerialTransmit = Transmit;
        I8051_Reset();
        gPortWrites.clear();
    }

    void Load(uint16_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) gCode[at++] = b;
    }

    // Runs one instruction (and the interrupt check after it); answers the clocks used.
    int Step() { return I8051_Execute(1); }

    uint8_t& Sfr(int i) { return I8051.Sfr[i]; }
    uint8_t Acc() { return I8051.Sfr[SFR_ACC]; }
    uint8_t Psw() { return I8051.Sfr[SFR_PSW]; }
};

TEST_F(I8051Test, ResetState) {
    gPortWrites.clear();
    I8051Staged.SerialTransmit = Transmit;
    I8051_Reset();
    EXPECT_EQ(I8051.PC, 0);
    EXPECT_EQ(Sfr(SFR_SP), 7);
    EXPECT_EQ(I8051.CpuType, 8051);
    EXPECT_EQ(I8051.ServiceVector, 0xFF);
    EXPECT_EQ(I8051.SerialTransmit, &Transmit);
    EXPECT_EQ(I8051Staged.SerialTransmit, nullptr) << "the staging slots are emptied";
    for (int p : {SFR_P0, SFR_P1, SFR_P2, SFR_P3}) EXPECT_EQ(Sfr(p), 0xFF);
    const std::vector<std::pair<int, uint8_t>> ports = {{3, 0xFF}, {2, 0xFF}, {1, 0xFF}, {0, 0xFF}};
    EXPECT_EQ(gPortWrites, ports);
    EXPECT_TRUE(std::all_of(I8051.Ram, I8051.Ram + 256, [](uint8_t b) { return b == 0xFF; }));
}

TEST_F(I8051Test, CycleTable) {
    for (int op = 0x78; op <= 0x7F; ++op) EXPECT_EQ(I8051CycleTable[op], 24) << "MOV Rn,#data";
    for (int op = 0xA8; op <= 0xAF; ++op) EXPECT_EQ(I8051CycleTable[op], 12) << "MOV Rn,direct";
    EXPECT_EQ(I8051CycleTable[0xA4], 48);
    EXPECT_EQ(I8051CycleTable[0x84], 48);
    EXPECT_EQ(I8051CycleTable[0xA5], 12);
    const int twoCycle[] = {0x01, 0x02, 0x10, 0x12, 0x22, 0x32, 0x43, 0x72, 0x73, 0x75, 0x80,
                            0x83, 0x85, 0x88, 0x90, 0x92, 0x93, 0xA0, 0xA3, 0xA6, 0xB0, 0xB4,
                            0xB8, 0xC0, 0xD0, 0xD5, 0xD8, 0xE0, 0xE2, 0xF0, 0xF3};
    for (int op : twoCycle) EXPECT_EQ(I8051CycleTable[op], 24) << std::hex << op;
    const int oneCycle[] = {0x00, 0x04, 0x05, 0x24, 0x42, 0x74, 0x76,
                            0xA2, 0xB2, 0xC4, 0xD4, 0xE5, 0xE8, 0xF5};
    for (int op : oneCycle) EXPECT_EQ(I8051CycleTable[op], 12) << std::hex << op;
}

TEST_F(I8051Test, EveryOpcodeUsesItsTableClocks) {
    for (int op = 0; op < 256; ++op) {
        SetUp();
        Load(0x0100, {static_cast<uint8_t>(op), 0x30, 0x00});
        I8051.PC = 0x0100;
        Sfr(SFR_B) = 3;
        EXPECT_EQ(Step(), I8051CycleTable[op]) << std::hex << op;
    }
}

struct AluCase {
    uint8_t op, a, m, psw;
    uint8_t resultA, resultPsw;
};

TEST_F(I8051Test, AddAddcAndSubb) {
    const AluCase cases[] = {
        {0x24, 0x7F, 0x01, 0, 0x80, AC | OV | P},
        {0x24, 0xFF, 0x01, 0, 0x00, CY | AC},
        {0x24, 0x80, 0x80, 0, 0x00, CY | OV},
        {0x24, 0x12, 0x34, CY, 0x46, P}, // ADD ignores CY (and clears it)
        {0x34, 0x12, 0x34, CY, 0x47, 0},
        {0x34, 0x7F, 0x00, CY, 0x80, AC | OV | P},
        {0x94, 0x10, 0x01, 0, 0x0F, AC},
        {0x94, 0x00, 0x01, 0, 0xFF, CY | AC},
        {0x94, 0x80, 0x01, 0, 0x7F, AC | OV | P},
        // A 0 minus 0x7F with borrow is -128: no overflow, as on the chip.
        {0x94, 0x00, 0x7F, CY, 0x80, CY | AC | P},
        {0x94, 0x7F, 0xFF, 0, 0x80, CY | OV | P},
    };
    for (const AluCase& k : cases) {
        SetUp();
        Load(0, {k.op, k.m});
        I8051_WriteSfr(I8051_ADDR_ACC, k.a);
        Sfr(SFR_PSW) = static_cast<uint8_t>((Psw() & P) | k.psw);
        Step();
        SCOPED_TRACE(testing::Message()
                     << std::hex << "op " << int(k.op) << " a " << int(k.a) << " m " << int(k.m));
        EXPECT_EQ(Acc(), k.resultA);
        EXPECT_EQ(Psw(), k.resultPsw);
    }
}

TEST_F(I8051Test, MulDivAndDecimalAdjust) {
    struct Case {
        uint8_t op, a, b, psw;
        uint8_t resultA, resultB, resultPsw;
    };
    const Case cases[] = {
        {0xA4, 16, 32, CY, 0x00, 0x02, OV},        // 0x200 does not fit in A: OV, as on the chip
        {0xA4, 0xFF, 0x02, 0, 0xFE, 0x01, OV | P}, // 0x1FE
        {0xA4, 0x0F, 0x0F, CY | OV, 0xE1, 0x00, 0},
        {0x84, 0xFB, 0x12, CY | OV, 13, 17, P},
        {0x84, 0x42, 0x00, CY, 0x42, 0x00, OV}, // divide by zero: A and B stay
        {0xD4, 0x15, 0, 0, 0x15, 0, P},
        {0xD4, 0x9A, 0, 0, 0x00, 0, CY},
        {0xD4, 0x99, 0, 0, 0x99, 0, 0},
        {0xD4, 0x99, 0, CY, 0xF9, 0, CY},
        {0xD4, 0x0B, 0, 0, 0x11, 0, 0},
        {0xD4, 0xBD, 0, 0, 0x23, 0, CY | P},
        {0xD4, 0x33, 0, AC, 0x39, 0, AC},
    };
    for (const Case& k : cases) {
        SetUp();
        Load(0, {k.op});
        I8051_WriteSfr(I8051_ADDR_ACC, k.a);
        Sfr(SFR_B) = k.b;
        Sfr(SFR_PSW) = static_cast<uint8_t>((Psw() & P) | k.psw);
        Step();
        SCOPED_TRACE(testing::Message()
                     << std::hex << "op " << int(k.op) << " a " << int(k.a) << " b " << int(k.b));
        EXPECT_EQ(Acc(), k.resultA);
        EXPECT_EQ(Sfr(SFR_B), k.resultB);
        EXPECT_EQ(Psw(), k.resultPsw);
    }
}

TEST_F(I8051Test, LogicRotatesAndParity) {
    struct Case {
        std::vector<uint8_t> code;
        uint8_t a, psw;
        uint8_t resultA, resultPsw;
    };
    const Case cases[] = {
        {{0x44, 0x0F}, 0x30, 0, 0x3F, 0},       // ORL A,#
        {{0x54, 0x0F}, 0x37, 0, 0x07, P},       // ANL A,#
        {{0x64, 0xFF}, 0x0F, 0, 0xF0, 0},       // XRL A,#
        {{0x03}, 0x01, 0, 0x80, P},             // RR
        {{0x13}, 0x01, 0, 0x00, CY},            // RRC
        {{0x23}, 0x80, 0, 0x01, P},             // RL
        {{0x33}, 0x80, CY, 0x01, CY | P},       // RLC
        {{0xC4}, 0x12, 0, 0x21, 0},             // SWAP
        {{0xE4}, 0x12, CY, 0x00, CY},           // CLR A
        {{0xF4}, 0x0F, 0, 0xF0, 0},             // CPL A
        {{0x04}, 0xFF, CY, 0x00, CY},           // INC A
        {{0x14}, 0x00, 0, 0xFF, 0},             // DEC A
        {{0x74, 0x07}, 0, 0, 0x07, P},          // MOV A,#
        {{0x75, 0xD0, 0x01}, 0x00, 0, 0x00, 0}, // MOV PSW,#1: P follows ACC
        {{0xB3}, 0, 0, 0, CY},                  // CPL C
        {{0xD3}, 0, 0, 0, CY},                  // SETB C
        {{0xC3}, 0, CY, 0, 0},                  // CLR C
    };
    for (const Case& k : cases) {
        SetUp();
        std::copy(k.code.begin(), k.code.end(), gCode);
        I8051_WriteSfr(I8051_ADDR_ACC, k.a);
        Sfr(SFR_PSW) = static_cast<uint8_t>((Psw() & P) | k.psw);
        Step();
        SCOPED_TRACE(testing::Message() << std::hex << "op " << int(k.code[0]) << " a " << int(k.a));
        EXPECT_EQ(Acc(), k.resultA);
        EXPECT_EQ(Psw(), k.resultPsw);
    }
}

TEST_F(I8051Test, RegisterBanksDirectAndIndirectAddressing) {
    // MOV PSW,#0x08 (bank 1); MOV R0,#0x90... R0 = 0xE0; MOV @R0,#0x55 (reaches ACC);
    // MOV R1,#0x40; MOV @R1,#0x66; MOV 0x41,0x40; MOV A,R1
    Load(0, {0x75, 0xD0, 0x08, 0x78, 0xE0, 0x76, 0x55, 0x79, 0x40, 0x77, 0x66, 0x85, 0x40, 0x41, 0xE9});
    Step();
    EXPECT_EQ(I8051_GetReg(16), 1u);
    Step();
    EXPECT_EQ(I8051.Ram[8], 0xE0);
    Step();
    EXPECT_EQ(Acc(), 0x55);
    Step();
    Step();
    EXPECT_EQ(I8051.Ram[0x40], 0x66);
    Step();
    EXPECT_EQ(I8051.Ram[0x41], 0x66);
    Step();
    EXPECT_EQ(Acc(), 0x40);
    EXPECT_EQ(I8051_GetReg(9), 0x40u);
    // Addresses without a register read 0xFF and ignore writes.
    EXPECT_EQ(I8051_ReadSfr(0xC8), 0xFF);
    I8051_WriteSfr(0xC8, 0);
    EXPECT_EQ(I8051_ReadSfr(0xC8), 0xFF);
}

TEST_F(I8051Test, BitOperationsAndPortReads) {
    gPortIn[1] = 0x02;
    I8051.Ram[0x20] = 0;
    // SETB 0x00; CPL 0x01; MOV C,P1.1; CLR P1.0; JBC 0x00,+2; (skipped NOP NOP); MOV A,P1
    Load(0, {0xD2, 0x00, 0xB2, 0x01, 0xA2, 0x91, 0xC2, 0x90, 0x10, 0x00, 0x02, 0x00, 0x00, 0xE5, 0x90});
    Step();
    EXPECT_EQ(I8051.Ram[0x20], 0x01);
    Step();
    EXPECT_EQ(I8051.Ram[0x20], 0x03);
    gPortReads.clear();
    Step();
    EXPECT_EQ(Psw() & CY, CY);
    EXPECT_EQ(gPortReads.size(), 1u);
    gPortReads.clear();
    gPortWrites.clear();
    Step(); // a read-modify-write of the port works on the latch, not the pins
    EXPECT_TRUE(gPortReads.empty());
    const std::vector<std::pair<int, uint8_t>> expected = {{1, 0xFE}};
    EXPECT_EQ(gPortWrites, expected);
    Step();
    EXPECT_EQ(I8051.PC, 0x0D);
    EXPECT_EQ(I8051.Ram[0x20], 0x02);
    Step();
    EXPECT_EQ(Acc(), 0x02);
    EXPECT_EQ(I8051.ReadLatch, 0);
}

TEST_F(I8051Test, JumpsCallsAndCompare) {
    // 0000: LCALL 0x0100; 0003: CJNE A,#5,+1; 0006: NOP; 0007: DJNZ R7,-1 ...
    Load(0x0000, {0x12, 0x01, 0x00, 0xB4, 0x05, 0x01, 0x00, 0xDF, 0xFE, 0x80, 0xFE});
    Load(0x0100, {0x22});
    Step();
    EXPECT_EQ(I8051.PC, 0x0100);
    EXPECT_EQ(Sfr(SFR_SP), 9);
    EXPECT_EQ(I8051.Ram[8], 0x03); // low byte first
    EXPECT_EQ(I8051.Ram[9], 0x00);
    Step();
    EXPECT_EQ(I8051.PC, 0x0003);
    EXPECT_EQ(Sfr(SFR_SP), 7);
    I8051_WriteSfr(I8051_ADDR_ACC, 3);
    Step();
    EXPECT_EQ(I8051.PC, 0x0007);
    EXPECT_EQ(Psw() & CY, CY);
    I8051.Ram[7] = 3;
    Step();
    Step();
    Step();
    EXPECT_EQ(I8051.PC, 0x0009);
    EXPECT_EQ(I8051.Ram[7], 0);
    // AJMP keeps the top five bits of the next address.
    SetUp();
    I8051.PC = 0x0FFE;
    Load(0x0FFE, {0x41, 0x23});
    Step();
    EXPECT_EQ(I8051.PC, 0x1223);
}

TEST_F(I8051Test, MovxAndMovcAddresses) {
    // MOVX A,@R0 with R0 0x40: P2's latch is the high address byte, as on the chip.
    I8051.Ram[0] = 0x40;
    Load(0, {0xE2, 0xE2, 0xF2, 0xE0, 0x93});
    Step();
    EXPECT_EQ(gMemoryReads.back(), 0x1FF40u);
    I8051_WriteSfr(I8051_ADDR_P2, 0x00);
    gXdata[0x40] = 0x77;
    Step();
    EXPECT_EQ(gMemoryReads.back(), 0x10040u);
    EXPECT_EQ(Acc(), 0x77);
    I8051_WriteSfr(I8051_ADDR_P2, 0x80);
    Step();
    EXPECT_EQ(gMemoryWrites.back().first, 0x18040u);
    Sfr(SFR_DPH) = 0x12;
    Sfr(SFR_DPL) = 0x34;
    Step();
    EXPECT_EQ(gMemoryReads.back(), 0x11234u);
    // MOVC A,@A+DPTR wraps at 16 bits.
    Sfr(SFR_DPH) = 0xFF;
    Sfr(SFR_DPL) = 0xFF;
    I8051_WriteSfr(I8051_ADDR_ACC, 2);
    gCode[1] = 0xE2;
    Step();
    EXPECT_EQ(gMemoryReads.back(), 0x0001u);
    EXPECT_EQ(Acc(), 0xE2);
}

// ---- Interrupts ----

TEST_F(I8051Test, TimerInterruptNeedsItsEnableAndClearsItsFlag) {
    Load(0, {0x00, 0x00});
    Sfr(SFR_IE) = 0x80;
    Sfr(SFR_TCON) = I8051_TCON_TF0;
    EXPECT_EQ(Step(), 12);
    EXPECT_EQ(I8051.PC, 1);
    Sfr(SFR_IE) = 0x82;
    EXPECT_EQ(Step(), 12 + 24);
    EXPECT_EQ(I8051.PC, 11);
    EXPECT_EQ(Sfr(SFR_TCON) & I8051_TCON_TF0, 0);
    EXPECT_EQ(I8051.ServiceVector, 11);
    EXPECT_EQ(I8051.Ram[8], 0x02);
    EXPECT_EQ(I8051.Ram[9], 0x00);
}

TEST_F(I8051Test, AnInstructionThatWritesIeIsFollowedByAnotherBeforeAnInterrupt) {
    Load(0, {0x75, 0xA8, 0x82, 0x00, 0x00});
    Sfr(SFR_TCON) = I8051_TCON_TF0;
    EXPECT_EQ(Step(), 24);
    EXPECT_EQ(I8051.PC, 3);
    EXPECT_EQ(Step(), 12 + 24);
    EXPECT_EQ(I8051.PC, 11);
}

TEST_F(I8051Test, PrioritiesAndReti) {
    Load(0, {0x00, 0x00});
    Load(3, {0x32});
    Load(11, {0x00, 0x32});
    Sfr(SFR_IE) = 0x83;
    Sfr(SFR_TCON) = I8051_TCON_TF0;
    Step();
    EXPECT_EQ(I8051.ServiceVector, 11);
    EXPECT_EQ(I8051.ServicePriority, 0);
    // A low-priority request waits for RETI ...
    Sfr(SFR_TCON) |= I8051_TCON_IE0;
    EXPECT_EQ(I8051_CheckInterrupts(), 0);
    EXPECT_EQ(I8051.PC, 11);
    // ... a high-priority one interrupts the service.
    Sfr(SFR_IP) = 0x01;
    EXPECT_EQ(I8051_CheckInterrupts(), 24);
    EXPECT_EQ(I8051.PC, 3);
    EXPECT_EQ(I8051.ServicePriority, 1);
    EXPECT_EQ(Sfr(SFR_TCON) & I8051_TCON_IE0, 0);
    // RETI back into the timer handler; the service is forgotten altogether.
    Step();
    EXPECT_EQ(I8051.PC, 11);
    EXPECT_EQ(I8051.ServiceVector, 0xFF);
    // When both ask, the high-priority source wins even though it comes later in the scan.
    SetUp();
    Sfr(SFR_IE) = 0x85;
    Sfr(SFR_IP) = 0x04;
    Sfr(SFR_TCON) = I8051_TCON_IE0 | I8051_TCON_IE1;
    EXPECT_EQ(I8051_CheckInterrupts(), 24);
    EXPECT_EQ(I8051.PC, 19);
    EXPECT_EQ(Sfr(SFR_TCON), I8051_TCON_IE0);
}

// ---- Timers and the transmitter ----

TEST_F(I8051Test, Timer0Mode2CountsMachineCyclesAndReloads) {
    Sfr(SFR_TMOD) = 0x02;
    Sfr(SFR_TH0) = 0xF0;
    Sfr(SFR_TL0) = 0xFD;
    Sfr(SFR_TCON) = I8051_TCON_TR0;
    Step(); // the reset's "last instruction" took no clocks
    EXPECT_EQ(Sfr(SFR_TL0), 0xFD);
    Step();
    EXPECT_EQ(Sfr(SFR_TL0), 0xFE);
    Step();
    EXPECT_EQ(Sfr(SFR_TL0), 0xFF);
    EXPECT_EQ(Sfr(SFR_TCON) & I8051_TCON_TF0, 0);
    Step();
    EXPECT_EQ(Sfr(SFR_TCON) & I8051_TCON_TF0, I8051_TCON_TF0);
    EXPECT_EQ(Sfr(SFR_TL0), 0xF0);
    Step();
    EXPECT_EQ(Sfr(SFR_TL0), 0xF1);
}

TEST_F(I8051Test, Timer1Mode1OverflowAndGate) {
    Sfr(SFR_TMOD) = 0x10;
    Sfr(SFR_TH1) = 0xFF;
    Sfr(SFR_TL1) = 0xFE;
    Sfr(SFR_TCON) = I8051_TCON_TR1;
    Load(0, {0x00, 0x00, 0x00, 0x00});
    Step();
    Step();
    EXPECT_EQ(Sfr(SFR_TL1), 0xFF);
    Step();
    EXPECT_EQ(Sfr(SFR_TCON) & I8051_TCON_TF1, I8051_TCON_TF1);
    EXPECT_EQ(Sfr(SFR_TH1), 0x00);
    EXPECT_EQ(Sfr(SFR_TL1), 0x01);
    // GATE set: counts only while IE1 is set.
    Sfr(SFR_TMOD) = 0x90;
    Step();
    EXPECT_EQ(Sfr(SFR_TL1), 0x01);
    Sfr(SFR_TCON) |= I8051_TCON_IE1;
    Step();
    EXPECT_EQ(Sfr(SFR_TL1), 0x02);
}

TEST_F(I8051Test, SerialMode0SetsTiAfter120Clocks) {
    // MOV SBUF,A then NOPs.
    Load(0, {0xF5, 0x99});
    I8051_WriteSfr(I8051_ADDR_ACC, 0x5A);
    Step();
    EXPECT_EQ(I8051Tx.Busy, 1);
    for (int i = 0; i < 9; ++i) Step();
    EXPECT_EQ(Sfr(SFR_SCON) & I8051_SCON_TI, 0);
    EXPECT_TRUE(gSent.empty());
    Step(); // 12 + 9 x 12 clocks counted before this one
    EXPECT_EQ(Sfr(SFR_SCON) & I8051_SCON_TI, I8051_SCON_TI);
    EXPECT_EQ(I8051Tx.Busy, 0);
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(gSent, std::vector<uint8_t>{0x5A});
    EXPECT_EQ(Sfr(SFR_SBUF), 0) << "SBUF reads the received byte";
}

TEST_F(I8051Test, SerialModes1And2FinishTheirFrameAsOnTheChip) {
    // Mode 1 at the timer 1 rate: timer 1 in mode 2 overflowing every machine cycle, 32
    // overflows a bit, 10 bits.
    Sfr(SFR_SCON) = 0x40;
    Sfr(SFR_TMOD) = 0x20;
    Sfr(SFR_TH1) = 0xFF;
    Sfr(SFR_TL1) = 0xFF;
    Sfr(SFR_TCON) = I8051_TCON_TR1;
    Load(0, {0xF5, 0x99});
    Step();
    for (int i = 0; i < 300; ++i) Step();
    EXPECT_EQ(Sfr(SFR_SCON) & I8051_SCON_TI, 0);
    for (int i = 0; i < 40; ++i) Step();
    EXPECT_EQ(Sfr(SFR_SCON) & I8051_SCON_TI, I8051_SCON_TI);
    // Mode 2: 11 bits of 64 clocks.
    SetUp();
    Sfr(SFR_SCON) = 0x80;
    Load(0, {0xF5, 0x99});
    Step();
    for (int i = 0; i < 57; ++i) Step();
    EXPECT_EQ(Sfr(SFR_SCON) & I8051_SCON_TI, 0);
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(Sfr(SFR_SCON) & I8051_SCON_TI, I8051_SCON_TI);
    EXPECT_EQ(gSent.size(), 1u);
}

// ---- A whole program ----

// A main loop counting in R2 with timer 0 (mode 2, 100 machine cycles) interrupting it:
// every tick lands in the handler, which counts in RAM and returns.
TEST_F(I8051Test, MainLoopWithATimerInterruptEveryTick) {
    Load(0x0000, {0x02, 0x00, 0x30});                   // LJMP 0x0030
    Load(0x000B, {0x02, 0x00, 0x50});                   // LJMP 0x0050
    Load(0x0030, {0x75, 0x89, 0x02,                     // MOV TMOD,#2
                  0x75, 0x8C, 0x9C, 0x75, 0x8A, 0x9C,   // MOV TH0,#0x9C; MOV TL0,#0x9C
                  0xD2, 0xA9, 0xD2, 0xAF, 0xD2, 0x8C,   // SETB ET0; SETB EA; SETB TR0
                  0x0A, 0x80, 0xFD});                   // loop: INC R2; SJMP loop
    Load(0x0050, {0x05, 0x30, 0x85, 0x81, 0x31, 0x32}); // INC 0x30; MOV 0x31,SP; RETI
    I8051.Ram[0x30] = 0;
    I8051.Ram[0x02] = 0;
    bool sawEntry = false;
    int used = 0;
    while (used < 12 * 10000) {
        used += I8051_Execute(12);
        if (I8051.PC == 0x0050 && !sawEntry) {
            sawEntry = true;
            EXPECT_EQ(Sfr(SFR_SP), 9);
            EXPECT_EQ(I8051.Ram[9], 0x00);
            EXPECT_TRUE(I8051.Ram[8] == 0x3F || I8051.Ram[8] == 0x40) << std::hex << int(I8051.Ram[8]);
        }
    }
    EXPECT_TRUE(sawEntry);
    EXPECT_GE(I8051.Ram[0x30], 90);
    EXPECT_LE(I8051.Ram[0x30], 101);
    EXPECT_EQ(I8051.Ram[0x31], 9);
    EXPECT_GT(I8051.Ram[0x02], 0);
    EXPECT_EQ(Sfr(SFR_SP), 7);
}

// The parity bit as every kind of read of PSW finds it after an instruction changed A, with the
// code run from the mapped pages and through the callbacks: MOV and PUSH of PSW, MOV C,P, JNB P,
// a read-modify-write of PSW's bits, XCH A,PSW, and A written by POP, by a bit, by MOVC and by
// arithmetic. A parity bit set by hand against A stays until an instruction writes A.
TEST_F(I8051Test, ParityBitFollowsAForEveryReadOfPsw) {
    struct Case {
        const char* name;
        std::vector<uint8_t> code; // at 0x0000, ending in SJMP $
        uint8_t address;           // internal RAM byte checked
        uint8_t want;
        uint8_t psw; // PSW at the end
        bool loose;  // A is 0x01 and PSW 0x00 before the run
    };
    const Case cases[] = {
        {"MOV direct,PSW", {0x74, 0x01, 0x85, 0xD0, 0x30, 0x80, 0xFE}, 0x30, 0x01, 0x01, false},
        {"PUSH PSW", {0x74, 0x07, 0xC0, 0xD0, 0x80, 0xFE}, 0x08, 0x01, 0x01, false},
        {"MOV C,P", {0x74, 0x01, 0xA2, 0xD0, 0x85, 0xD0, 0x30, 0x80, 0xFE}, 0x30, 0x81, 0x81, false},
        {"JNB P not taken", {0x74, 0x01, 0x30, 0xD0, 0x03, 0x75, 0x30, 0xAA, 0x80, 0xFE}, 0x30, 0xAA, 0x01, false},
        {"JNB P taken", {0x74, 0x03, 0x30, 0xD0, 0x03, 0x75, 0x30, 0xAA, 0x80, 0xFE}, 0x30, 0xFF, 0x00, false},
        {"SETB RS0", {0x74, 0x01, 0xD2, 0xD3, 0x85, 0xD0, 0x30, 0x74, 0x03, 0x80, 0xFE}, 0x30, 0x09, 0x08, false},
        {"XCH A,PSW", {0x74, 0x07, 0xC5, 0xD0, 0xF5, 0x30, 0x80, 0xFE}, 0x30, 0x01, 0x07, false},
        {"POP ACC",
         {0x75, 0x08, 0x01, 0x75, 0x81, 0x08, 0xD0, 0xE0, 0x85, 0xD0, 0x30, 0x80, 0xFE},
         0x30,
         0x01,
         0x01,
         false},
        {"SETB ACC.0", {0xE4, 0xD2, 0xE0, 0x85, 0xD0, 0x30, 0x80, 0xFE}, 0x30, 0x01, 0x01, false},
        {"MOVC", {0x90, 0x00, 0x40, 0xE4, 0x93, 0x85, 0xD0, 0x30, 0x80, 0xFE}, 0x30, 0x01, 0x01, false},
        {"ADD", {0x74, 0xFF, 0x24, 0x02, 0x85, 0xD0, 0x30, 0x80, 0xFE}, 0x30, CY | AC | P, CY | AC | P, false},
        {"SUBB", {0x74, 0x80, 0x94, 0x01, 0x85, 0xD0, 0x30, 0x80, 0xFE}, 0x30, AC | OV | P, AC | OV | P, false},
        {"set by hand, kept", {0x85, 0xD0, 0x30, 0x05, 0x31, 0xC3, 0x80, 0xFE}, 0x30, 0x00, 0x00, true},
        {"set by hand, then A written", {0x85, 0xD0, 0x30, 0x74, 0x01, 0x85, 0xD0, 0x31, 0x80, 0xFE}, 0x31, 0x01,
         0x01, true},
    };
    for (const Case& k : cases) {
        for (int mapped = 0; mapped < 2; ++mapped) {
            SetUp();
            std::copy(k.code.begin(), k.code.end(), gCode);
            gCode[0x40] = 0x01;
            EmuPages_Clear(&I8051CodePages);
            if (mapped) EmuPages_MapRead(&I8051CodePages, 0x0000, 0x10000, gCode);
            if (k.loose) {
                Sfr(SFR_ACC) = 0x01;
                Sfr(SFR_PSW) = 0x00;
            }
            I8051_Execute(12 * 40);
            EXPECT_EQ(I8051.Ram[k.address], k.want) << k.name << (mapped ? ", mapped" : "");
            EXPECT_EQ(Psw(), k.psw) << k.name << (mapped ? ", mapped" : "");
        }
    }
    EmuPages_Clear(&I8051CodePages);
}

TEST_F(I8051Test, GetReg) {
    I8051.PC = 0x1234;
    I8051.PPC = 0x1233;
    Sfr(SFR_PSW) = 0x10;
    Sfr(SFR_B) = 0x42;
    Sfr(SFR_DPH) = 0xAB;
    I8051.Ram[0x10 + 5] = 0x99;
    EXPECT_EQ(I8051_GetReg(0), 0x1234u);
    EXPECT_EQ(I8051_GetReg(1), 7u);
    EXPECT_EQ(I8051_GetReg(4), 0u);
    EXPECT_EQ(I8051_GetReg(5), 0xABu);
    EXPECT_EQ(I8051_GetReg(13), 0x99u);
    EXPECT_EQ(I8051_GetReg(16), 2u);
    EXPECT_EQ(I8051_GetReg(17), 0x1233u);
    EXPECT_EQ(I8051_GetReg(255), 0x42u);
    EXPECT_EQ(I8051_GetReg(18), 0u);
}

// ---- Every opcode from random states ----

// Each opcode runs from eight random states: random internal RAM, special function registers,
// clocks of the previous instruction, transmitter and operand bytes, with external data and
// code read as a hash of the address. Everything it leaves (registers, flags, RAM, clocks, the
// interrupt it took) and every access it made (code fetches, external reads and writes, port
// reads and writes, bytes sent) is folded into one checksum per row of 16 opcodes. The
// checksums were recorded from the core as it stood before its rewrite.
namespace digest {

uint32_t gHash;
uint32_t gSeed;

void Fold(uint32_t v) {
    gHash = (gHash ^ v) * 16777619u;
}
uint8_t Mix(uint32_t a) {
    a = (a ^ gSeed) * 0x9E3779B1u;
    return static_cast<uint8_t>(a >> 24 ^ a >> 11);
}
uint8_t Fetch(uint32_t a) {
    Fold(0x100000 | a);
    return a >= 0x0100 && a < 0x0110 ? gCode[a] : Mix(a);
}
uint8_t Read(uint32_t a) {
    Fold(0x200000 | a);
    return Mix(a + 0x5000);
}
void Write(uint32_t a, uint8_t v) {
    Fold(0x300000 | a);
    Fold(v);
}
uint8_t PortIn(int port) {
    Fold(0x400000 | static_cast<uint32_t>(port));
    return Mix(static_cast<uint32_t>(port) + 0x7000);
}
void PortOut(int port, uint8_t v) {
    Fold(0x500000 | static_cast<uint32_t>(port) << 8 | v);
}
void Send(uint8_t v) {
    Fold(0x600000 | v);
}

// The callbacks above in place of the fixture's (after its SetUp).
void Install() {
    I8051Memory.ReadOpcode = Fetch;
    I8051Memory.ReadArgument = Fetch;
    I8051Memory.ReadMemory = Read;
    I8051Memory.WriteMemory = Write;
    I8051Memory.ReadPort = PortIn;
    I8051Memory.WritePort = PortOut;
    I8051.SerialTransmit = Send;
}

// The clocks a run used and the state it left, registers, RAM, interrupts and transmitter.
void FoldRun(int clocks) {
    Fold(static_cast<uint32_t>(clocks));
    Fold(I8051.PC);
    Fold(I8051.PPC);
    for (int i = 0; i < SFR_COUNT; ++i) Fold(I8051.Sfr[i]);
    for (uint8_t b : I8051.Ram) Fold(b);
    Fold(I8051.ServiceVector);
    Fold(I8051.ServicePriority);
    Fold(I8051.LastClocks);
    Fold(I8051.HoldOff);
    Fold(I8051Tx.Busy);
    Fold(I8051Tx.BitTimes);
    Fold(I8051Tx.Remainder);
}

// The random numbers of the digest tests.
struct Random {
    uint64_t state;
    uint32_t operator()() {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
    }
};

} // namespace digest

TEST_F(I8051Test, EveryOpcodeFromRandomStatesMatchesItsDigest) {
    const uint32_t kDigests[16] = {0x8DB2D7D7, 0x1F728FA2, 0x7BB1FF36, 0xF40ECF80, 0xE628F9BA, 0xE3B6A006,
                                   0x2DD5662F, 0x8BA7C0D2, 0x37150599, 0xD3C13CAE, 0xDA31EA4B, 0x92EF1F99,
                                   0x952802B3, 0x05C71596, 0x48430FF4, 0xC84DD8C0};
    digest::Random next{0x8051};
    uint32_t got[16];
    for (int row = 0; row < 16; ++row) {
        digest::gHash = 2166136261u;
        for (int col = 0; col < 16; ++col) {
            const uint8_t op = static_cast<uint8_t>(row * 16 + col);
            for (int run = 0; run < 8; ++run) {
                SetUp();
                digest::Install();
                digest::gSeed = next();
                for (uint8_t& b : I8051.Ram) b = static_cast<uint8_t>(next());
                for (int i = 0; i < SFR_COUNT; ++i) Sfr(i) = static_cast<uint8_t>(next());
                // The interrupt system enabled in half of the runs, the timers in a quarter.
                if (run & 1) Sfr(SFR_IE) &= 0x7F;
                if (run & 2) Sfr(SFR_TCON) &= static_cast<uint8_t>(~(I8051_TCON_TR0 | I8051_TCON_TR1));
                const uint32_t r = next();
                I8051.LastClocks = (r & 3) * 12;
                I8051.ServiceVector = (r & 4) ? 0xFF : 11;
                I8051.ServicePriority = (r >> 3) & 1;
                I8051Tx = {static_cast<uint8_t>((r >> 4) & 1), static_cast<uint8_t>((r >> 5) & 1),
                           static_cast<uint8_t>(r >> 8), static_cast<uint8_t>((r >> 16) & 15),
                           static_cast<uint8_t>((r >> 20) % 12)};
                I8051.PC = 0x0100;
                gCode[0x0100] = op;
                for (int i = 1; i < 16; ++i) gCode[0x0100 + i] = static_cast<uint8_t>(next());
                const int clocks = I8051_Execute(1);
                digest::Fold(static_cast<uint32_t>(clocks));
                digest::Fold(I8051.PC);
                digest::Fold(I8051.PPC);
                for (int i = 0; i < SFR_COUNT; ++i) digest::Fold(Sfr(i));
                for (uint8_t b : I8051.Ram) digest::Fold(b);
                digest::Fold(I8051.ServiceVector);
                digest::Fold(I8051.ServicePriority);
                digest::Fold(I8051.LastClocks);
                digest::Fold(I8051.HoldOff);
                digest::Fold(I8051.ReadLatch);
                digest::Fold(I8051Tx.Busy);
                digest::Fold(I8051Tx.BitTimes);
                digest::Fold(I8051Tx.Remainder);
            }
        }
        got[row] = digest::gHash;
    }
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(got[row], kDigests[row]) << "opcodes " << std::hex << row * 16 << "-" << row * 16 + 15;
    if (!std::equal(got, got + 16, kDigests)) {
        std::printf("digests:");
        for (uint32_t d : got) std::printf(" 0x%08X,", d);
        std::printf("\n");
    }
}

// Runs of many instructions in budgets of 1 to 100 clocks, each run's state folded after every
// budget: random code and states with the timers running in every mode, and a program that keeps
// timer 0 in its auto-reload mode interrupting while timer 1 counts in its 16-bit mode. Checks the
// timers, the transmitter and the interrupts across instructions and budgets, and the clocks each
// budget used. The checksums were recorded from the core as it stood before timers and interrupts
// were run by events.
TEST_F(I8051Test, RunsOfManyInstructionsInSmallBudgetsMatchTheirDigest) {
    const uint32_t kDigests[2] = {0x5F5BC010, 0x8029655B};
    digest::Random next{0x8052};
    uint32_t got[2];
    // Random code (a hash of the address) from random states.
    digest::gHash = 2166136261u;
    for (int run = 0; run < 48; ++run) {
        SetUp();
        digest::Install();
        digest::gSeed = next();
        for (uint8_t& b : I8051.Ram) b = static_cast<uint8_t>(next());
        for (int i = 0; i < SFR_COUNT; ++i) Sfr(i) = static_cast<uint8_t>(next());
        Sfr(SFR_TCON) |= I8051_TCON_TR0 | I8051_TCON_TR1;
        if (run & 1) Sfr(SFR_TMOD) &= 0x77; // no gates, no counters
        if (run & 2) Sfr(SFR_IE) |= 0x80;
        I8051.LastClocks = 12;
        I8051.PC = static_cast<uint16_t>(next());
        for (int call = 0; call < 300; ++call) digest::FoldRun(I8051_Execute(1 + static_cast<int>(next() % 100)));
    }
    got[0] = digest::gHash;
    // A program with timer 0 interrupting in its auto-reload mode and timer 1 in its 16-bit mode.
    digest::gHash = 2166136261u;
    for (int run = 0; run < 8; ++run) {
        SetUp();
        Load(0x0000, {0x02, 0x00, 0x30});                   // LJMP 0x0030
        Load(0x000B, {0x05, 0x70, 0x32});                   // timer 0: INC 70h; RETI
        Load(0x001B, {0x05, 0x71, 0x32});                   // timer 1: INC 71h; RETI
        Load(0x0030, {0x75, 0x81, 0x60,                     // MOV SP,#60h
                      0x75, 0x89, static_cast<uint8_t>(run & 1 ? 0x12 : 0x02), // MOV TMOD,#12h or #02h
                      0x75, 0x8C, static_cast<uint8_t>(run * 16),            // MOV TH0,#run*16
                      0x75, 0x8D, 0xFF,                     // MOV TH1,#FFh
                      0x75, 0xA8, static_cast<uint8_t>(run & 2 ? 0x8A : 0x82), // MOV IE
                      0xD2, 0x8C, 0xD2, 0x8E,               // SETB TR0; SETB TR1
                      0x78, 0x30, 0x7F, 0x20, 0xE4,         // loop: MOV R0,#30h; MOV R7,#20h; CLR A
                      0x26, 0xF6, 0x08, 0xA4,               // ADD A,@R0; MOV @R0,A; INC R0; MUL AB
                      0xE5, 0x8A, 0xF5, 0x72,               // MOV A,TL0; MOV 72h,A
                      0xDF, 0xF6, 0x80, 0xEF});             // DJNZ R7,-10; SJMP loop
        for (int call = 0; call < 4000; ++call) digest::FoldRun(I8051_Execute(1 + static_cast<int>(next() % 100)));
    }
    got[1] = digest::gHash;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(got[i], kDigests[i]) << "part " << i;
    if (!std::equal(got, got + 2, kDigests)) std::printf("digests: 0x%08X, 0x%08X\n", got[0], got[1]);
}

// A batch of budgets runs as that many calls of I8051_Execute: random code from random states
// with the timers running ends in the same registers, RAM, transmitter and external accesses.
TEST_F(I8051Test, ABatchOfBudgetsRunsAsOneCallEach) {
    uint64_t rng = 0x51B;
    auto next = [&rng]() {
        rng = rng * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(rng >> 33);
    };
    struct Outcome {
        uint8_t sfr[SFR_COUNT];
        uint8_t ram[256];
        uint16_t pc;
        uint32_t lastClocks;
        uint8_t bitTimes;
        uint32_t hash;
        int clocks;
        bool operator==(const Outcome&) const = default;
    };
    for (int run = 0; run < 16; ++run) {
        uint8_t ram[256], sfr[SFR_COUNT];
        for (uint8_t& b : ram) b = static_cast<uint8_t>(next());
        for (uint8_t& b : sfr) b = static_cast<uint8_t>(next());
        sfr[SFR_TCON] |= I8051_TCON_TR0 | I8051_TCON_TR1;
        const uint32_t seed = next();
        uint16_t budgets[200];
        for (uint16_t& b : budgets) b = static_cast<uint16_t>(1 + next() % 60);
        Outcome outcome[2];
        for (int batched = 0; batched < 2; ++batched) {
            SetUp();
            digest::Install();
            digest::gSeed = seed;
            digest::gHash = 2166136261u;
            std::memcpy(I8051.Ram, ram, sizeof ram);
            std::memcpy(I8051.Sfr, sfr, sizeof sfr);
            I8051.PC = static_cast<uint16_t>(seed);
            Outcome& o = outcome[batched];
            if (batched) {
                o.clocks = I8051_ExecuteEach(budgets, 200);
            } else {
                for (uint16_t b : budgets) o.clocks = I8051_Execute(b);
            }
            std::memcpy(o.sfr, I8051.Sfr, sizeof o.sfr);
            std::memcpy(o.ram, I8051.Ram, sizeof o.ram);
            o.pc = I8051.PC;
            o.lastClocks = I8051.LastClocks;
            o.bitTimes = I8051Tx.BitTimes;
            o.hash = digest::gHash;
        }
        EXPECT_TRUE(outcome[0] == outcome[1]) << "run " << run;
    }
    EXPECT_EQ(I8051_ExecuteEach(nullptr, 0), 0);
}

// The page tables change nothing but the path of an access: every opcode from random states, at
// the start of a mapped code page, across into the next mapped page and across into an unmapped
// one, with the lower half of the external data mapped, ends in the same registers, RAM, clocks
// and external data as through the callbacks alone.
TEST_F(I8051Test, MappedPagesChangeNothingButThePathOfAnAccess) {
    static uint8_t code[0x10000], xdata[0x10000], after[0x10000];
    uint64_t rng = 0x51;
    auto next = [&rng]() {
        rng = rng * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(rng >> 33);
    };
    for (uint8_t& b : code) b = static_cast<uint8_t>(next());
    for (uint8_t& b : xdata) b = static_cast<uint8_t>(next());
    struct Outcome {
        uint8_t sfr[SFR_COUNT];
        uint8_t ram[256];
        uint16_t pc;
        int clocks;
        bool operator==(const Outcome&) const = default;
    };
    int differences = 0;
    for (int op = 0; op < 256; ++op) {
        for (int run = 0; run < 6; ++run) {
            uint8_t ram[256], sfr[SFR_COUNT];
            for (uint8_t& b : ram) b = static_cast<uint8_t>(next());
            for (uint8_t& b : sfr) b = static_cast<uint8_t>(next());
            if (run & 1) sfr[SFR_IE] &= 0x7F;
            const uint16_t at = run % 3 == 0 ? 0x0100 : run % 3 == 1 ? 0x01FE : 0x02FF;
            Outcome outcome[2];
            bool sameData = true;
            for (int mapped = 0; mapped < 2; ++mapped) {
                SetUp();
                std::memcpy(gCode, code, sizeof code);
                std::memcpy(gXdata, xdata, sizeof xdata);
                gCode[at] = static_cast<uint8_t>(op);
                EmuPages_Clear(&I8051CodePages);
                EmuPages_Clear(&I8051DataPages);
                if (mapped) {
                    EmuPages_MapRead(&I8051CodePages, 0x0000, 0x0300, gCode);
                    EmuPages_MapRam(&I8051DataPages, 0x0000, 0x8000, gXdata);
                }
                std::memcpy(I8051.Ram, ram, sizeof ram);
                std::memcpy(I8051.Sfr, sfr, sizeof sfr);
                I8051.LastClocks = 12;
                I8051.PC = at;
                outcome[mapped].clocks = I8051_Execute(1);
                std::memcpy(outcome[mapped].sfr, I8051.Sfr, sizeof sfr);
                std::memcpy(outcome[mapped].ram, I8051.Ram, sizeof ram);
                outcome[mapped].pc = I8051.PC;
                if (mapped) {
                    sameData = std::memcmp(gXdata, after, sizeof after) == 0;
                } else {
                    std::memcpy(after, gXdata, sizeof after);
                }
            }
            if (!(outcome[0] == outcome[1]) || !sameData) {
                ADD_FAILURE() << "opcode " << std::hex << op << " at " << at;
                if (++differences > 10) break;
            }
        }
    }
    EmuPages_Clear(&I8051CodePages);
    EmuPages_Clear(&I8051DataPages);
}

// Long runs from random states with the timers running, in single budgets and in batches of
// budgets, each folded after every call with every data access: random code, and a program with
// timer 0 interrupting in its auto-reload mode while timer 1 counts in its 16-bit mode. Each run
// ends alike with the code read through the callbacks, mapped in one block and mapped in pages
// that do not follow one another in memory. The checksums were recorded from the core as it stood
// before it kept a window on the code and counted to its events by one count.
namespace mapped_runs {

uint8_t ReadData(uint32_t a) {
    if (a < 0x10000) return gCode[a];
    return digest::Read(a);
}

} // namespace mapped_runs

TEST_F(I8051Test, LongRunsMatchTheirDigestWithTheCodeMappedOrNot) {
    const uint32_t kDigests[24] = {0xF2DCBA26, 0x477D429F, 0xE4D4826E, 0x62A765E1, 0x2ADC22B2, 0x453E201F,
                                   0xC4E6EBF5, 0xE3CBCB59, 0xA1FD7C79, 0x9A1E0BCA, 0x137C0BE5, 0xD2EC127F,
                                   0xE953AEF8, 0x423DB4E7, 0x3C60FF7E, 0xCADCE181, 0xF6CB0A95, 0xDE3D62B0,
                                   0xBF444EFD, 0x2CB1CD6A, 0xD5CC174E, 0x6BABE761, 0x63C35B36, 0xFB236F73};
    static uint8_t spread[0x100 * 0x200]; // code page p at p * 0x200
    uint32_t got[24][3];
    for (int run = 0; run < 24; ++run) {
        for (int mapping = 0; mapping < 3; ++mapping) {
            digest::Random next{0x8053u + static_cast<uint64_t>(run) * 977u};
            SetUp();
            digest::Install();
            I8051Memory.ReadOpcode = ReadCode;
            I8051Memory.ReadArgument = ReadCode;
            I8051Memory.ReadMemory = mapped_runs::ReadData;
            digest::gSeed = next();
            digest::gHash = 2166136261u;
            for (uint8_t& b : gCode) b = static_cast<uint8_t>(next());
            if (run & 1) {
                Load(0x0000, {0x02, 0x00, 0x30});                      // LJMP 0x0030
                Load(0x000B, {0x05, 0x70, 0x32});                      // timer 0: INC 70h; RETI
                Load(0x001B, {0x05, 0x71, 0x32});                      // timer 1: INC 71h; RETI
                Load(0x0030, {0x75, 0x81, 0x60, 0x75, 0x89, 0x12,      // MOV SP,#60h; MOV TMOD,#12h
                              0x75, 0x8C, static_cast<uint8_t>(run * 8), // MOV TH0,#run*8
                              0x75, 0xA8, static_cast<uint8_t>(run & 2 ? 0x8A : 0x82), // MOV IE
                              0xD2, 0x8C, 0xD2, 0x8E,                  // SETB TR0; SETB TR1
                              0x78, 0x30, 0x7F, 0x20,                  // loop: MOV R0,#30h; MOV R7,#20h
                              0xE5, 0x8A, 0xF0,                        // MOV A,TL0; MOVX @DPTR,A
                              0x26, 0xF6, 0x08, 0xA4,                  // inner: ADD A,@R0; MOV @R0,A; INC R0; MUL AB
                              0xDF, 0xFA, 0x80, 0xF1});                // DJNZ R7,inner; SJMP loop
            } else {
                for (uint8_t& b : I8051.Ram) b = static_cast<uint8_t>(next());
                for (int i = 0; i < SFR_COUNT; ++i) Sfr(i) = static_cast<uint8_t>(next());
                Sfr(SFR_TCON) |= I8051_TCON_TR0 | I8051_TCON_TR1;
                if (run & 2) Sfr(SFR_TMOD) &= 0x77; // no gates, no counters
                if (run & 4) Sfr(SFR_IE) |= 0x80;
                I8051.LastClocks = 12;
                I8051.PC = static_cast<uint16_t>(next());
            }
            EmuPages_Clear(&I8051CodePages);
            if (mapping == 1) EmuPages_MapRead(&I8051CodePages, 0x0000, 0x10000, gCode);
            if (mapping == 2) {
                EmuPages_MapRead(&I8051CodePages, 0x0000, 0x8000, gCode);
                for (uint32_t page = 0xC0; page < 0x100; ++page) {
                    std::memcpy(spread + page * 0x200, gCode + page * 0x100, 0x100);
                    EmuPages_MapRead(&I8051CodePages, page * 0x100, 0x100, spread + page * 0x200);
                }
            }
            uint16_t budgets[64];
            for (int call = 0; call < 400; ++call) {
                if (call & 1) {
                    // Budgets of one size in half of the batches, each then running over by
                    // the same few clocks.
                    const int count = 1 + static_cast<int>(next() % 64);
                    const uint32_t size = next();
                    for (int i = 0; i < count; ++i)
                        budgets[i] = static_cast<uint16_t>((size & 1 ? size >> 1 : next()) % 60);
                    digest::FoldRun(I8051_ExecuteEach(budgets, count));
                } else {
                    digest::FoldRun(I8051_Execute(1 + static_cast<int>(next() % 3000)));
                }
            }
            got[run][mapping] = digest::gHash;
        }
        EXPECT_EQ(got[run][0], kDigests[run]) << "run " << run << ", code through the callbacks";
        EXPECT_EQ(got[run][1], kDigests[run]) << "run " << run << ", code mapped in one block";
        EXPECT_EQ(got[run][2], kDigests[run]) << "run " << run << ", code mapped in pages apart";
    }
    EmuPages_Clear(&I8051CodePages);
    if (::testing::Test::HasFailure()) {
        std::printf("digests:");
        for (const auto& g : got) std::printf(" 0x%08X,", g[0]);
        std::printf("\n");
    }
}

// ---- State images ----

TEST_F(I8051Test, StateImageRoundTripsInBothByteOrders) {
    I8051.PPC = 0x0123;
    I8051.PC = 0x0456;
    I8051.ServiceVector = 11;
    I8051.LastClocks = 24;
    I8051.Int0Line = 2;
    I8051.Int1Line = 0x01020304;
    I8051.ChosenVector = 3;
    I8051.ChosenPriority = 1;
    I8051.HoldOff = 1;
    Sfr(SFR_ACC) = 0x5A;
    I8051.Ram[0x7F] = 0x11;
    I8051Tx = {1, 1, 0x42, 7, 5};
    uint8_t image[I8051_STATE_SIZE + I8051_TX_STATE_SIZE];
    I8051_SaveState(image);
    EXPECT_EQ(image[0], 0x23);
    EXPECT_EQ(image[3], 0x04);
    EXPECT_EQ(image[4], 0x73); // 8051
    EXPECT_EQ(image[5], 0x1F);
    EXPECT_EQ(image[20], 0x04);
    EXPECT_EQ(image[36 + SFR_ACC], 0x5A);
    EXPECT_EQ(image[57 + 0x7F], 0x11);
    for (int i = 313; i < 340; ++i) EXPECT_EQ(image[i], 0) << i;
    EXPECT_EQ(image[340 + 2], 0x42);

    uint8_t swapped[sizeof image];
    std::memcpy(swapped, image, sizeof image);
    for (int off : {0, 2, 4}) std::swap(swapped[off], swapped[off + 1]);
    for (int off : {12, 16, 20, 28, 32}) std::reverse(swapped + off, swapped + off + 4);
    for (int i = 316; i < 340; ++i) swapped[i] = 0xEE;

    for (int order = 0; order < 2; ++order) {
        SetUp();
        const uint8_t* start = order ? swapped : image;
        const uint8_t* cursor = start;
        ASSERT_EQ(I8051_LoadState(&cursor, start + sizeof image, order == 1), 1);
        EXPECT_EQ(cursor, start + sizeof image);
        EXPECT_EQ(I8051.PPC, 0x0123);
        EXPECT_EQ(I8051.PC, 0x0456);
        EXPECT_EQ(I8051.ServiceVector, 11);
        EXPECT_EQ(I8051.LastClocks, 24u);
        EXPECT_EQ(I8051.Int1Line, 0x01020304u);
        EXPECT_EQ(I8051.ChosenPriority, 1u);
        EXPECT_EQ(I8051.HoldOff, 1u);
        EXPECT_EQ(Acc(), 0x5A);
        EXPECT_EQ(I8051.Ram[0x7F], 0x11);
        EXPECT_EQ(I8051Tx.Byte, 0x42);
        EXPECT_EQ(I8051Tx.Remainder, 5);
        EXPECT_EQ(I8051.SerialTransmit, &Transmit) << "the installed callbacks stay";
        EXPECT_NE(I8051.RamRead, nullptr);
    }
}

TEST_F(I8051Test, ShortOrForeignStateImagesAreRefused) {
    uint8_t image[I8051_STATE_SIZE + I8051_TX_STATE_SIZE];
    I8051_SaveState(image);
    I8051.PC = 0x0777;
    const uint8_t* cursor = image;
    EXPECT_EQ(I8051_LoadState(&cursor, image + I8051_STATE_SIZE, false), 0) << "no transmitter bytes";
    EXPECT_EQ(I8051_LoadState(&cursor, image + 100, false), 0);
    EXPECT_EQ(cursor, image);
    image[4] = 0x72; // CPU type 8050
    EXPECT_EQ(I8051_LoadState(&cursor, image + sizeof image, false), 0);
    image[4] = 0x73;
    EXPECT_EQ(I8051_LoadState(&cursor, image + sizeof image, true), 0) << "0x731F is not 8051";
    EXPECT_EQ(cursor, image);
    EXPECT_EQ(I8051.PC, 0x0777);
}

} // namespace i8051_test
