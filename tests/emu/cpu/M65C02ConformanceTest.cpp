// The 65C02 core against the chip's documented behaviour: the opcodes that the chip leaves
// undefined are no-operations of the chip's own lengths and cycle counts.
#include "emu/cpu/M6502.h"

#include <gtest/gtest.h>

#include <cstring>

namespace m65c02_conformance {

uint8_t gMemory[65536];
int gWrites = 0;

uint8_t Read8(uint16_t a) {
    return gMemory[a];
}
uint16_t Read16(uint16_t a) {
    return static_cast<uint16_t>(gMemory[a] | (gMemory[static_cast<uint16_t>(a + 1)] << 8));
}
void Write8(uint16_t a, uint8_t v) {
    ++gWrites;
    gMemory[a] = v;
}

struct UndefinedOpcode {
    uint8_t op;
    int length;
    int cycles;
};

// The chip's data: 2-byte forms of 2, 3 and 4 cycles, 3-byte forms of 4 and 8, and the two
// single-byte columns of one cycle.
const UndefinedOpcode kMultiByte[] = {
    {0x02, 2, 2}, {0x22, 2, 2}, {0x42, 2, 2}, {0x62, 2, 2}, {0x82, 2, 2}, {0xC2, 2, 2}, {0xE2, 2, 2},
    {0x44, 2, 3}, {0x54, 2, 4}, {0xD4, 2, 4}, {0xF4, 2, 4}, {0x5C, 3, 8}, {0xDC, 3, 4}, {0xFC, 3, 4},
};

void RunCase(const UndefinedOpcode& k) {
    std::memset(gMemory, 0, sizeof(gMemory));
    gWrites = 0;
    // The operand bytes would be harmful instructions if the core ran them.
    gMemory[0x0400] = k.op;
    gMemory[0x0401] = 0x00; // BRK
    gMemory[0x0402] = 0x00;
    M6502Context c{};
    c.Read8 = Read8;
    c.Read16 = Read16;
    c.Write8 = Write8;
    c.PC = 0x0400;
    c.A = 0x5A;
    c.X = 0x11;
    c.Y = 0x22;
    c.S = 0xF0;
    c.P = 0xE3; // N, V, bit 5, Z, C
    uint8_t cycles = 0;
    M65C02_Execute(c, cycles);
    EXPECT_EQ(c.PC, 0x0400 + k.length) << std::hex << int(k.op);
    EXPECT_EQ(cycles, k.cycles) << std::hex << int(k.op);
    EXPECT_EQ(c.CycleTotal, static_cast<uint32_t>(k.cycles)) << std::hex << int(k.op);
    EXPECT_EQ(c.A, 0x5A);
    EXPECT_EQ(c.X, 0x11);
    EXPECT_EQ(c.Y, 0x22);
    EXPECT_EQ(c.S, 0xF0);
    EXPECT_EQ(c.P, 0xE3) << std::hex << int(k.op);
    EXPECT_EQ(gWrites, 0) << std::hex << int(k.op);
}

TEST(M65C02Conformance, UndefinedOpcodesAreNoOperationsOfTheChipsLengthsAndCycles) {
    for (const UndefinedOpcode& k : kMultiByte) RunCase(k);
    for (int hi = 0; hi < 16; ++hi) {
        RunCase({static_cast<uint8_t>(hi * 16 + 0x03), 1, 1});
        RunCase({static_cast<uint8_t>(hi * 16 + 0x0B), 1, 1});
    }
}

TEST(M65C02Conformance, AStreamOfUndefinedOpcodesRunsOnToTheNextInstruction) {
    std::memset(gMemory, 0, sizeof(gMemory));
    // 0x0500: NOP #; 3-byte NOP; 1-byte NOP; LDA #$42
    const uint8_t program[] = {0x02, 0xFF, 0xDC, 0x34, 0x12, 0x03, 0xA9, 0x42};
    std::memcpy(gMemory + 0x0500, program, sizeof(program));
    M6502Context c{};
    c.Read8 = Read8;
    c.Read16 = Read16;
    c.Write8 = Write8;
    c.PC = 0x0500;
    c.S = 0xFF;
    c.P = 0x20;
    uint8_t cycles = 0;
    for (int i = 0; i < 4; ++i) M65C02_Execute(c, cycles);
    EXPECT_EQ(c.A, 0x42);
    EXPECT_EQ(c.PC, 0x0508);
    EXPECT_EQ(c.CycleTotal, 2u + 4u + 1u + 2u);
}

} // namespace m65c02_conformance
