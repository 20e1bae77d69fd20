// 68000 core speed: emulated cycles per host second, as a ratio over an 8 MHz 68000's clock.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "InstructionCount.h"
#include "emu/cpu/m68k/M68000.h"

namespace {

std::vector<uint8_t> gMemory(0x100000, 0);

inline uint32_t Get8(uint32_t a) {
    return gMemory[a & 0xFFFFF];
}
inline uint32_t Get16(uint32_t a) {
    return (Get8(a) << 8) | Get8(a + 1);
}
uint32_t Read8(uint32_t a) {
    return Get8(a);
}
uint32_t Read16(uint32_t a) {
    return Get16(a);
}
uint32_t Read32(uint32_t a) {
    return (Get16(a) << 16) | Get16(a + 2);
}
void Write8(uint32_t a, uint32_t v) {
    gMemory[a & 0xFFFFF] = static_cast<uint8_t>(v);
}
void Write16(uint32_t a, uint32_t v) {
    Write8(a, v >> 8);
    Write8(a + 1, v);
}
void Write32(uint32_t a, uint32_t v) {
    Write16(a, v >> 16);
    Write16(a + 2, v);
}

// A loop of the common instructions: block copy and checksum, arithmetic and logic on registers,
// shifts, compares and branches, a subroutine call, a multiply and a bit test.
const uint16_t kProgram[] = {
    0x41F9, 0x0000, 0x2000, // 1000 lea     $2000.l,a0
    0x43F9, 0x0000, 0x3000, // 1006 lea     $3000.l,a1
    0x303C, 0x003F,         // 100c move.w  #63,d0
    0x7200,                 // 1010 moveq   #0,d1
    0x2418,                 // 1012 move.l  (a0)+,d2
    0xD282,                 // 1014 add.l   d2,d1
    0x22C2,                 // 1016 move.l  d2,(a1)+
    0xE38A,                 // 1018 lsl.l   #1,d2
    0xC47C, 0x00FF,         // 101a and.w   #$ff,d2
    0xB47C, 0x0080,         // 101e cmp.w   #$80,d2
    0x6502,                 // 1022 bcs.b   $1026
    0x5341,                 // 1024 subq.w  #1,d1
    0x51C8, 0xFFEA,         // 1026 dbra    d0,$1012
    0x6100, 0x000C,         // 102a bsr.w   $1038
    0x0801, 0x0003,         // 102e btst    #3,d1
    0x4A81,                 // 1032 tst.l   d1
    0x60CA,                 // 1034 bra.b   $1000
    0x4E71,                 // 1036 nop
    0xC2FC, 0x0005,         // 1038 mulu.w  #5,d1
    0x3601,                 // 103c move.w  d1,d3
    0x4E75,                 // 103e rts
};

void SetUpCore() {
    M68KBus = {Read8, Read16, Read32, Write8, Write16, Write32, Read16, Read32};
    M68K_Init();
    M68K_SetCpuType(0);
    // The same memory in the page tables, as a board maps its RAM and ROM: the core reads,
    // writes and fetches it directly.
    EmuPages_MapRam(&M68KPages, 0, 0x100000, gMemory.data());
    EmuPages_MapRead(&M68KFetchPages, 0, 0x100000, gMemory.data());
    for (uint32_t i = 0; i < 0x400; ++i) gMemory[0x2000 + i] = static_cast<uint8_t>(i * 37);
    Write32(0, 0x8000);
    Write32(4, 0x1000);
    uint32_t a = 0x1000;
    for (uint16_t w : kProgram) {
        Write16(a, w);
        a += 2;
    }
    M68K_Reset();
}

// One emulated frame of an 8 MHz board: about 133,000 cycles in slices of 30, run as a board
// runs them between its own events. Returns the cycles run.
int32_t RunFrame() {
    int32_t frame = 0;
    M68K_ExecuteSlices(INT32_MAX, 133333 - 1, &frame);
    return frame;
}

void BM_M68000MixedProgram(benchmark::State& state) {
    SetUpCore();
    int64_t cycles = 0;
    for (auto _ : state) cycles += RunFrame();
    benchmark::DoNotOptimize(M68K.regs[1]);
    state.counters["emulated_hz"] =
        benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
    // Ratio of emulated speed over the real 8 MHz chip (target: above 100).
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(cycles) / 8.0e6, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_M68000MixedProgram)->Unit(benchmark::kMillisecond);

void CountMixedProgram(int64_t frames) {
    SetUpCore();
    for (int64_t i = 0; i < frames; i++) RunFrame();
}

} // namespace

int main(int argc, char** argv) {
    return BenchCounted_Main(argc, argv, {{"68000", CountMixedProgram}});
}
