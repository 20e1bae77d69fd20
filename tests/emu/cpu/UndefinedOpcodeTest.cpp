// The opcodes a CPU leaves undefined take the time of their place on the opcode map on every core,
// so that a program of junk (a wrong ROM) runs at its machine's clock: what each undefined opcode
// charges and how far it moves PC, and that no opcode of any core runs for nothing.

#include "emu/cpu/I8051.h"
#include "emu/cpu/M6502.h"
#include "emu/cpu/M6800.h"
#include "emu/cpu/M6809.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace undefined_opcode_test {

uint8_t gMem[0x10000];

uint8_t Rd8(uint16_t a) {
    return gMem[a];
}
uint16_t Rd16HighFirst(uint16_t a) {
    return static_cast<uint16_t>((gMem[a] << 8) | gMem[static_cast<uint16_t>(a + 1)]);
}
uint16_t Rd16LowFirst(uint16_t a) {
    return static_cast<uint16_t>(gMem[a] | (gMem[static_cast<uint16_t>(a + 1)] << 8));
}
void Wr8(uint16_t a, uint8_t v) {
    gMem[a] = v;
}
void Wr16HighFirst(uint16_t a, uint16_t v) {
    gMem[a] = static_cast<uint8_t>(v >> 8);
    gMem[static_cast<uint16_t>(a + 1)] = static_cast<uint8_t>(v);
}
uint8_t Code(uint32_t a) {
    return gMem[a & 0xFFFF];
}
uint8_t NoData(uint32_t) {
    return 0;
}
void DropData(uint32_t, uint8_t) {}
uint8_t PortIn(int) {
    return 0xFF;
}
void PortOut(int, uint8_t) {}

// The 6800's and the 6809's callbacks over gMem.
template <typename Context> void WireHighFirst(Context& c) {
    c.Read8 = Rd8;
    c.Read16 = Rd16HighFirst;
    c.Write8 = Wr8;
    c.Write16 = Wr16HighFirst;
}

enum class Cpu { M6800, M6809, M6502, M65C02, I8051 };

const char* Name(Cpu cpu) {
    static const char* const kNames[] = {"6800", "6809", "6502", "65C02", "8051"};
    return kNames[static_cast<int>(cpu)];
}

constexpr uint16_t kOrg = 0x1000;

struct Outcome {
    int cycles;
    int advance; // how far PC moved
};

// One instruction of the bytes at kOrg (the rest of memory 0), on the core just reset, its
// interrupts masked and none requested. The 8051 counts oscillator clocks, 12 a machine cycle.
Outcome RunOne(Cpu cpu, const std::vector<uint8_t>& bytes) {
    std::memset(gMem, 0, sizeof(gMem));
    uint16_t at = kOrg;
    for (uint8_t b : bytes) gMem[at++] = b;
    switch (cpu) {
    case Cpu::M6800: {
        M6800Context c{};
        WireHighFirst(c);
        c.PC = kOrg;
        c.SP = 0x01FF;
        c.CCR = M6800_CC_I;
        uint8_t cycles = 1; // what the boards pass
        M6800_Execute(&c, &cycles);
        return {cycles, c.PC - kOrg};
    }
    case Cpu::M6809: {
        M6809Context c{};
        M6809_Init(&c);
        WireHighFirst(c);
        c.SetPC(kOrg);
        c.SetS(0x8000);
        c.SetCCR(M6809_CC_I | M6809_CC_F);
        uint8_t cycles = 0;
        M6809_Execute(&c, &cycles);
        return {cycles, c.PC() - kOrg};
    }
    case Cpu::M6502:
    case Cpu::M65C02: {
        M6502Context c{};
        c.Read8 = Rd8;
        c.Read16 = Rd16LowFirst;
        c.Write8 = Wr8;
        c.PC = kOrg;
        c.S = 0xFF;
        c.P = M6502_FLAG_I | M6502_FLAG_5;
        uint8_t cycles = 0;
        if (cpu == Cpu::M6502)
            M6502_Execute(c, cycles);
        else
            M65C02_Execute(c, cycles);
        return {cycles, c.PC - kOrg};
    }
    case Cpu::I8051: {
        I8051Memory = {};
        I8051Memory.ReadOpcode = Code;
        I8051Memory.ReadArgument = Code;
        I8051Memory.ReadMemory = NoData;
        I8051Memory.WriteMemory = DropData;
        I8051Memory.ReadPort = PortIn;
        I8051Memory.WritePort = PortOut;
        I8051Staged = {};
        I8051_Reset();
        I8051.PC = kOrg;
        const int clocks = I8051_Execute(1);
        return {clocks, I8051.PC - kOrg};
    }
    }
    return {};
}

struct Case {
    Cpu cpu;
    std::vector<uint8_t> bytes; // the opcode, and the byte that an opcode skipping one skips
    int cycles;
    int advance;
};

std::string Describe(const Case& k) {
    std::string text = Name(k.cpu);
    char hex[4];
    for (uint8_t b : k.bytes) {
        std::snprintf(hex, sizeof(hex), " %02X", b);
        text += hex;
    }
    return text;
}

TEST(UndefinedOpcodes, TakeTheTimeOfTheirPlaceOnTheMap) {
    const Case cases[] = {
        // 6800: inherent 2, the branch row 4 (skipping a byte), the stack row 4, indexed and
        // extended as the read-modify-write instructions, the rest as their column in their mode.
        {Cpu::M6800, {0x00}, 2, 1},
        {Cpu::M6800, {0x21, 0x55}, 4, 2},
        {Cpu::M6800, {0x38}, 4, 1},
        {Cpu::M6800, {0x45}, 2, 1},
        {Cpu::M6800, {0x61}, 7, 1},
        {Cpu::M6800, {0x7B}, 6, 1},
        {Cpu::M6800, {0x87}, 3, 1}, // STAA immediate
        {Cpu::M6800, {0x8F}, 4, 1}, // STS immediate
        {Cpu::M6800, {0x9D}, 8, 1}, // stops the chip; a no-operation here, as before
        {Cpu::M6800, {0xCC}, 3, 1},
        {Cpu::M6800, {0xDD}, 8, 1},
        {Cpu::M6800, {0xEC}, 4, 1}, // a count of its own
        {Cpu::M6800, {0xFD}, 9, 1},
        // 6809: page 1 as its map place, pages 2 and 3 as page 1's opcode and the prefix.
        {Cpu::M6809, {0x01, 0x55}, 6, 2},
        {Cpu::M6809, {0x0B}, 6, 1},
        {Cpu::M6809, {0x14}, 2, 1},
        {Cpu::M6809, {0x3E}, 3, 1},
        {Cpu::M6809, {0x4E}, 2, 1},
        {Cpu::M6809, {0x62}, 6, 1},
        {Cpu::M6809, {0x72}, 7, 1},
        {Cpu::M6809, {0x87}, 2, 1},
        {Cpu::M6809, {0xCF}, 3, 1},
        {Cpu::M6809, {0x10, 0x3F}, 20, 2}, // SWI2 on the chip
        {Cpu::M6809, {0x11, 0x86}, 3, 2},
        {Cpu::M6809, {0x10, 0x10}, 2, 2},
        // NMOS 6502: one byte each, with the count of the instruction its place combines.
        {Cpu::M6502, {0x02}, 2, 1}, // stops the chip
        {Cpu::M6502, {0x03}, 8, 1},
        {Cpu::M6502, {0x07}, 5, 1},
        {Cpu::M6502, {0x0B}, 2, 1},
        {Cpu::M6502, {0x1C}, 4, 1},
        {Cpu::M6502, {0x44}, 3, 1},
        {Cpu::M6502, {0x9E}, 5, 1},
        {Cpu::M6502, {0xB3}, 5, 1},
        {Cpu::M6502, {0xFB}, 7, 1},
        // 65C02: the chip's own no-operations, of its lengths.
        {Cpu::M65C02, {0x03}, 1, 1},
        {Cpu::M65C02, {0x02}, 2, 2},
        {Cpu::M65C02, {0x44}, 3, 2},
        {Cpu::M65C02, {0xDC}, 4, 3},
        {Cpu::M65C02, {0x5C}, 8, 3},
        // 8051: the reserved opcode, one machine cycle.
        {Cpu::I8051, {0xA5}, 12, 1},
    };
    for (const Case& k : cases) {
        const Outcome o = RunOne(k.cpu, k.bytes);
        EXPECT_EQ(o.cycles, k.cycles) << Describe(k);
        EXPECT_EQ(o.advance, k.advance) << Describe(k);
    }
}

// Whatever a wrong ROM holds, every instruction takes time: no opcode of any core (of any page
// of the 6809) charges nothing.
TEST(UndefinedOpcodes, NoOpcodeOfAnyCoreRunsForNothing) {
    for (Cpu cpu : {Cpu::M6800, Cpu::M6809, Cpu::M6502, Cpu::M65C02, Cpu::I8051}) {
        for (int op = 0; op < 256; ++op) {
            const uint8_t b = static_cast<uint8_t>(op);
            EXPECT_GT(RunOne(cpu, {b}).cycles, 0) << Name(cpu) << " " << std::hex << op;
            if (cpu != Cpu::M6809) continue;
            EXPECT_GT(RunOne(cpu, {0x10, b}).cycles, 0) << "6809 10 " << std::hex << op;
            EXPECT_GT(RunOne(cpu, {0x11, b}).cycles, 0) << "6809 11 " << std::hex << op;
        }
    }
}

} // namespace undefined_opcode_test
