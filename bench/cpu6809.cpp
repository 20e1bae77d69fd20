// 6809 core speed: emulated cycles per host second, as a ratio over a 2 MHz 6809's clock.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "InstructionCount.h"
#include "emu/cpu/M6809.h"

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

// A loop of the common instructions: a summing copy loop with auto-increment and direct
// operands, a subroutine with pushes, a multiply and a transfer, compares, branches and 16-bit
// loads and stores, and a periodic IRQ handler.
const uint8_t kProgram[] = {
    0x10, 0xCE, 0x20, 0x00, // 8000 LDS #$2000
    0x1C, 0xAF,             // 8004 ANDCC #$AF
    0x8E, 0x04, 0x00,       // 8006 start: LDX #$0400
    0xCE, 0x06, 0x00,       // 8009 LDU #$0600
    0x4F,                   // 800C CLRA
    0xC6, 0x40,             // 800D LDB #$40
    0xAB, 0x80,             // 800F loop: ADDA ,X+
    0xA7, 0xC0,             // 8011 STA ,U+
    0x97, 0x20,             // 8013 STA <$20
    0x5A,                   // 8015 DECB
    0x26, 0xF7,             // 8016 BNE loop
    0x8D, 0x0B,             // 8018 BSR sub
    0x81, 0x80,             // 801A CMPA #$80
    0x25, 0x01,             // 801C BCS +1
    0x40,                   // 801E NEGA
    0x10, 0x8E, 0x12, 0x34, // 801F LDY #$1234
    0x20, 0xE1,             // 8023 BRA start
    0x34, 0x06,             // 8025 sub: PSHS A,B
    0x3D,                   // 8027 MUL
    0xDD, 0x22,             // 8028 STD <$22
    0x1F, 0x89,             // 802A TFR A,B
    0x35, 0x86,             // 802C PULS A,B,PC
};
const uint8_t kIrqHandler[] = {
    0x7C, 0x00, 0x30, // 8030 INC $0030
    0x3B,             // 8033 RTI
};

M6809Context gCpu;

void SetUp() {
    std::memset(gMemory, 0, sizeof(gMemory));
    for (int i = 0; i < 0x100; i++) gMemory[0x0400 + i] = static_cast<uint8_t>(i * 37);
    std::memcpy(gMemory + 0x8000, kProgram, sizeof(kProgram));
    std::memcpy(gMemory + 0x8030, kIrqHandler, sizeof(kIrqHandler));
    gMemory[0xFFF8] = 0x80;
    gMemory[0xFFF9] = 0x30;
    gMemory[0xFFFE] = 0x80;
    gMemory[0xFFFF] = 0x00;

    M6809Context& c = gCpu;
    c = M6809Context{};
    M6809_Init(&c);
    c.Read8 = Read8;
    c.Read16 = Read16;
    c.Write8 = Write8;
    c.Write16 = Write16;
    // The same map as the page table: the core reads and writes it directly.
    EmuPages_MapRam(&c.Pages, 0x0000, 0x8000, gMemory);
    EmuPages_MapRead(&c.Pages, 0x8000, 0x8000, gMemory + 0x8000);
    EmuPages_DiscardWrites(&c.Pages, 0x8000, 0x8000);
    c.SetPC(c.Read16(M6809_VECTOR_RESET));
    c.SetS(0x8000);
}

// One emulated frame of a 2 MHz board, run as the WPC board does: an IRQ whenever the count
// passes 2083 cycles. Returns the cycles run.
int32_t RunFrame() {
    M6809Context& c = gCpu;
    int32_t frame = 0;
    while (frame < 33333) {
        const uint32_t before = c.CycleCount;
        M6809_RunUntil(&c, 2083, 100000);
        frame += static_cast<int32_t>(c.CycleCount - before);
        c.CycleCount = 0;
        M6809_Irq(&c);
    }
    return frame;
}

void BM_M6809MixedProgram(benchmark::State& state) {
    SetUp();
    int64_t cycles = 0;
    for (auto _ : state) cycles += RunFrame();
    benchmark::DoNotOptimize(gMemory[0x30]);
    state.counters["emulated_hz"] =
        benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
    // Ratio of emulated speed over the real 2 MHz chip (target: above 100).
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(cycles) / 2.0e6, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_M6809MixedProgram)->Unit(benchmark::kMillisecond);

void CountMixedProgram(int64_t frames) {
    SetUp();
    for (int64_t i = 0; i < frames; i++) RunFrame();
}

} // namespace

int main(int argc, char** argv) {
    return BenchCounted_Main(argc, argv, {{"6809", CountMixedProgram}});
}
