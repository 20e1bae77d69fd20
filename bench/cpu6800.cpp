// 6800 core speed: emulated cycles per host second, as a ratio over a 1 MHz 6800's clock.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "InstructionCount.h"
#include "emu/cpu/M6800.h"

namespace {

uint8_t gMemory[0x10000];

// RAM below 0x8000, ROM above, as a board maps them: in the page table, and in the callbacks for
// the accesses the table leaves to them.
uint8_t Read8(uint16_t a) {
    return gMemory[a];
}
uint16_t Read16(uint16_t a) {
    return static_cast<uint16_t>((gMemory[a] << 8) | gMemory[static_cast<uint16_t>(a + 1)]);
}
void Write8(uint16_t a, uint8_t v) {
    if (a < 0x8000) gMemory[a] = v;
}
void Write16(uint16_t a, uint16_t v) {
    Write8(a, static_cast<uint8_t>(v >> 8));
    Write8(static_cast<uint16_t>(a + 1), static_cast<uint8_t>(v));
}

// A loop of the common instructions: a summing copy loop with indexed and direct operands, a
// subroutine with pushes and shifts, compares and branches, and a periodic IRQ handler.
const uint8_t kProgram[] = {
    0x8E, 0x01, 0xFF, // E000 LDS #$01FF
    0x0E,             // E003 CLI
    0xCE, 0x02, 0x00, // E004 start: LDX #$0200
    0x4F,             // E007 CLRA
    0xC6, 0x40,       // E008 LDAB #$40
    0xAB, 0x00,       // E00A loop: ADDA 0,X
    0x97, 0x20,       // E00C STAA $20
    0xA7, 0x40,       // E00E STAA $40,X
    0x08,             // E010 INX
    0x5A,             // E011 DECB
    0x26, 0xF6,       // E012 BNE loop
    0xBD, 0xE0, 0x20, // E014 JSR sub
    0x81, 0x80,       // E017 CMPA #$80
    0x25, 0x01,       // E019 BCS +1
    0x40,             // E01B NEGA
    0x7E, 0xE0, 0x04, // E01C JMP start
    0x01,             // E01F NOP
    0x36,             // E020 sub: PSHA
    0x44,             // E021 LSRA
    0x59,             // E022 ROLB
    0xD6, 0x21,       // E023 LDAB $21
    0x32,             // E025 PULA
    0x39,             // E026 RTS
};
const uint8_t kIrqHandler[] = {
    0x7C, 0x00, 0x30, // E030 INC $0030
    0x3B,             // E033 RTI
};

M6800Context gCpu;

void SetUp() {
    std::memset(gMemory, 0, sizeof(gMemory));
    for (int i = 0; i < 0x100; i++) gMemory[0x0200 + i] = static_cast<uint8_t>(i * 37);
    std::memcpy(gMemory + 0xE000, kProgram, sizeof(kProgram));
    std::memcpy(gMemory + 0xE030, kIrqHandler, sizeof(kIrqHandler));
    gMemory[0xFFF8] = 0xE0;
    gMemory[0xFFF9] = 0x30;
    gMemory[0xFFFE] = 0xE0;
    gMemory[0xFFFF] = 0x00;

    M6800Context& c = gCpu;
    c = M6800Context{};
    c.Read8 = Read8;
    c.Read16 = Read16;
    c.Write8 = Write8;
    c.Write16 = Write16;
    // The same map as the page table: the core reads and writes it directly.
    EmuPages_MapRam(&c.Pages, 0x0000, 0x8000, gMemory);
    EmuPages_MapRead(&c.Pages, 0x8000, 0x8000, gMemory + 0x8000);
    EmuPages_DiscardWrites(&c.Pages, 0x8000, 0x8000);
    c.PC = c.Read16(M6800_VECTOR_RESET);
    c.CCR = M6800_CC_I;
}

// One emulated frame of a 1 MHz board, run as the boards do: a periodic IRQ whenever the count
// passes 1000 cycles. Returns the cycles run.
int32_t RunFrame() {
    M6800Context& c = gCpu;
    int32_t frame = 0;
    while (frame < 16667) {
        const uint32_t before = c.CycleCount;
        M6800_RunUntil(&c, 1000, 65537);
        frame += static_cast<int32_t>(c.CycleCount - before);
        c.CycleCount = 0;
        if (c.IrqLine == 0) {
            c.IrqLine = 1;
            c.IntFlags = static_cast<uint8_t>((c.IntFlags | INT_PENDING) & ~IRQ_HELD);
        }
    }
    return frame;
}

void BM_M6800MixedProgram(benchmark::State& state) {
    SetUp();
    int64_t cycles = 0;
    for (auto _ : state) cycles += RunFrame();
    benchmark::DoNotOptimize(gMemory[0x30]);
    state.counters["emulated_hz"] =
        benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
    // Ratio of emulated speed over the real 1 MHz chip (target: above 100).
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(cycles) / 1.0e6, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_M6800MixedProgram)->Unit(benchmark::kMillisecond);

void CountMixedProgram(int64_t frames) {
    SetUp();
    for (int64_t i = 0; i < frames; i++) RunFrame();
}

} // namespace

int main(int argc, char** argv) {
    return BenchCounted_Main(argc, argv, {{"6800", CountMixedProgram}});
}
