// 6502 and 65C02 core speed: emulated cycles per host second, as a ratio over a 1 MHz chip.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "InstructionCount.h"
#include "emu/cpu/M6502.h"

namespace {

uint8_t gMemory[0x10000];

// RAM below 0x8000, ROM above, as a board decodes them.
uint8_t Read8(uint16_t a) {
    return gMemory[a];
}
uint16_t Read16(uint16_t a) {
    return static_cast<uint16_t>(gMemory[a] | (gMemory[static_cast<uint16_t>(a + 1)] << 8));
}
void Write8(uint16_t a, uint8_t v) {
    if (a < 0x8000) gMemory[a] = v;
}

// A loop of the common instructions: a summing copy loop with indexed, zero-page and indirect
// operands, a subroutine with pushes and shifts, compares and branches, and a periodic IRQ.
const uint8_t kProgram[] = {
    0xA2, 0xFF,       // E000 LDX #$FF
    0x9A,             // E002 TXS
    0x58,             // E003 CLI
    0xA2, 0x00,       // E004 start: LDX #0
    0xA9, 0x00,       // E006 LDA #0
    0x18,             // E008 CLC
    0x7D, 0x00, 0x02, // E009 loop: ADC $0200,X
    0x85, 0x10,       // E00C STA $10
    0x9D, 0x00, 0x03, // E00E STA $0300,X
    0xA4, 0x10,       // E011 LDY $10
    0xE8,             // E013 INX
    0xE0, 0x40,       // E014 CPX #$40
    0xD0, 0xF1,       // E016 BNE loop
    0x20, 0x30, 0xE0, // E018 JSR sub
    0xC9, 0x80,       // E01B CMP #$80
    0x90, 0x01,       // E01D BCC +1
    0x4A,             // E01F LSR A
    0x4C, 0x04, 0xE0, // E020 JMP start
};
const uint8_t kSubroutine[] = {
    0x48,       // E030 sub: PHA
    0x0A,       // E031 ASL A
    0x26, 0x11, // E032 ROL $11
    0xB1, 0x20, // E034 LDA ($20),Y
    0x68,       // E036 PLA
    0x60,       // E037 RTS
};
const uint8_t kIrqHandler[] = {
    0xE6, 0x30, // E040 INC $30
    0x40,       // E042 RTI
};

struct Machine {
    M6502Context c{};
    uint64_t nextIrq = 1000;
    uint64_t clock = 0;
};
Machine gMachine;

void SetUp() {
    std::memset(gMemory, 0, sizeof(gMemory));
    for (int i = 0; i < 0x100; i++) gMemory[0x0200 + i] = static_cast<uint8_t>(i * 37);
    std::memcpy(gMemory + 0xE000, kProgram, sizeof(kProgram));
    std::memcpy(gMemory + 0xE030, kSubroutine, sizeof(kSubroutine));
    std::memcpy(gMemory + 0xE040, kIrqHandler, sizeof(kIrqHandler));
    gMemory[0x21] = 0x04; // ($20) -> 0x0400
    gMemory[0xFFFC] = 0x00;
    gMemory[0xFFFD] = 0xE0;
    gMemory[0xFFFE] = 0x40;
    gMemory[0xFFFF] = 0xE0;

    gMachine = Machine{};
    M6502Context& c = gMachine.c;
    c.Read8 = Read8;
    c.Read16 = Read16;
    c.Write8 = Write8;
    // The same memory in the page table, as the boards map theirs: the callbacks take nothing.
    EmuPages_MapRam(&c.Pages, 0x0000, 0x8000, gMemory);
    EmuPages_MapRead(&c.Pages, 0x8000, 0x8000, gMemory + 0x8000);
    EmuPages_DiscardWrites(&c.Pages, 0x8000, 0x8000);
    c.PC = c.Read16(M6502_VECTOR_RESET);
    c.P = 0x36;
    c.S = 0xFF;
}

// One emulated frame of a 1 MHz board, run as the boards do: runs of the core up to the next
// event, the cycles taken from CycleTotal, a periodic IRQ every 1000 cycles.
template <bool Cmos> void RunFrame() {
    M6502Context& c = gMachine.c;
    const uint64_t frameEnd = gMachine.clock + 16667;
    while (gMachine.clock < frameEnd) {
        // Stops at the first step that reaches the IRQ or the end of the frame.
        const uint64_t stop = gMachine.nextIrq < frameEnd ? gMachine.nextIrq : frameEnd;
        const uint32_t threshold = static_cast<uint32_t>(stop - gMachine.clock - 1);
        if (Cmos)
            M65C02_RunUntil(c, threshold);
        else
            M6502_RunUntil(c, threshold);
        gMachine.clock += c.CycleTotal;
        c.CycleTotal = 0;
        if (gMachine.clock >= gMachine.nextIrq) {
            gMachine.nextIrq += 1000;
            c.IrqLine = 1;
            c.Pending |= M6502_PENDING_INT;
        }
    }
}

template <bool Cmos> void RunMixedProgram(benchmark::State& state) {
    SetUp();
    int64_t cycles = 0;
    for (auto _ : state) {
        RunFrame<Cmos>();
        cycles += 16667;
    }
    benchmark::DoNotOptimize(gMemory[0x30]);
    state.counters["emulated_hz"] =
        benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
    // Ratio of emulated speed over the real 1 MHz chip (target: above 100).
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(cycles) / 1.0e6, benchmark::Counter::kIsRate);
}

void BM_M6502MixedProgram(benchmark::State& state) {
    RunMixedProgram<false>(state);
}
void BM_M65C02MixedProgram(benchmark::State& state) {
    RunMixedProgram<true>(state);
}

BENCHMARK(BM_M6502MixedProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_M65C02MixedProgram)->Unit(benchmark::kMillisecond);

template <bool Cmos> void CountMixedProgram(int64_t frames) {
    SetUp();
    for (int64_t i = 0; i < frames; i++) RunFrame<Cmos>();
}

} // namespace

int main(int argc, char** argv) {
    return BenchCounted_Main(argc, argv,
                             {{"6502", CountMixedProgram<false>}, {"65C02", CountMixedProgram<true>}});
}
