// 8051 core speed: emulated oscillator clocks per host second, as a ratio over a 12 MHz chip.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "InstructionCount.h"
#include "emu/cpu/I8051.h"

namespace {

uint8_t gCode[0x10000];
uint8_t gData[0x10000];

uint8_t ReadCode(uint32_t a) {
    return gCode[a & 0xFFFF];
}
uint8_t ReadMemory(uint32_t a) {
    return a < 0x10000 ? gCode[a] : gData[a & 0xFFFF];
}
void WriteMemory(uint32_t a, uint8_t v) {
    gData[a & 0xFFFF] = v;
}
uint8_t ReadPort(int) {
    return 0xFF;
}
void WritePort(int, uint8_t) {}

// A loop of the common instructions: register, direct and indirect operands, external data
// and code reads, compares and loops, a subroutine with pushes and a multiply, and a timer 0
// interrupt every 256 machine cycles.
struct CodeBlock {
    uint16_t at;
    uint8_t bytes[16];
    int size;
};
const CodeBlock kProgram[] = {
    {0x0000, {0x02, 0x00, 0x30}, 3}, // LJMP 0x0030
    {0x000B, {0x02, 0x00, 0x80}, 3}, // LJMP 0x0080 (timer 0)
    {0x0030,
     {0x75, 0x81, 0x60, 0x75, 0x89, 0x02, 0x75, 0x8C, 0x00, // MOV SP,#60; MOV TMOD,#2; MOV TH0,#0
      0x75, 0xA8, 0x82, 0xD2, 0x8C},                        // MOV IE,#82; SETB TR0
     14},
    {0x003E, {0x78, 0x30, 0x7F, 0x20, 0xE4}, 5}, // start: MOV R0,#30; MOV R7,#20; CLR A
    {0x0043,
     {0x26, 0xF6, 0x08, 0x64, 0x5A, 0x90, 0x10, 0x00}, // loop: ADD A,@R0; MOV @R0,A; INC R0;
     8},                                               // XRL A,#5A; MOV DPTR,#1000
    {0x004B,
     {0xF0, 0xE0, 0x93, 0xB4, 0x07, 0x00, 0xDF, 0xF0}, // MOVX @DPTR,A; MOVX A,@DPTR; MOVC;
     8},                                               // CJNE A,#7,+0; DJNZ R7,loop
    {0x0053, {0x12, 0x00, 0x70, 0x80, 0xE6}, 5},       // LCALL sub; SJMP start
    {0x0070,
     {0xC0, 0xE0, 0x75, 0xF0, 0x03, 0xA4, 0xD0, 0xE0, 0x22}, // sub: PUSH ACC; MOV B,#3; MUL AB;
     9},                                                     // POP ACC; RET
    {0x0080, {0x05, 0x70, 0x32}, 3},                         // INC 70h; RETI
};

void SetUp() {
    std::memset(gCode, 0, sizeof(gCode));
    std::memset(gData, 0, sizeof(gData));
    for (const CodeBlock& p : kProgram) std::memcpy(gCode + p.at, p.bytes, static_cast<size_t>(p.size));
    I8051Memory = {};
    I8051Memory.ReadOpcode = ReadCode;
    I8051Memory.ReadArgument = ReadCode;
    I8051Memory.ReadMemory = ReadMemory;
    I8051Memory.WriteMemory = WriteMemory;
    I8051Memory.ReadPort = ReadPort;
    I8051Memory.WritePort = WritePort;
    // Code and external data are plain memory, read straight as a board maps its ROM and RAM.
    EmuPages_Clear(&I8051CodePages);
    EmuPages_Clear(&I8051DataPages);
    EmuPages_MapRead(&I8051CodePages, 0, 0x10000, gCode);
    EmuPages_MapRam(&I8051DataPages, 0, 0x10000, gData);
    I8051_Reset();
}

// One emulated frame (1/60 s) of a 12 MHz chip, in budgets of 1 ms as a board that runs the chip
// on its own hands them out. Returns the clocks run.
int64_t RunFrame() {
    int64_t frame = 0;
    while (frame < 200000) frame += I8051_Execute(12000);
    return frame;
}

// The same frame in the budgets of a board that runs the chip beside a 65C02: 4 clocks for each
// cycle of every main CPU instruction (2 to 7 cycles), handed out in batches as the Alvin G board
// does. Returns the clocks of the budgets.
constexpr int kBatch = 256;
uint16_t gBudgets[kBatch];

void SetUpBudgets() {
    static const uint8_t kMainCycles[] = {2, 3, 4, 2, 5, 6, 2, 3, 4, 7, 2, 4, 3, 2, 6, 5};
    for (int i = 0; i < kBatch; ++i) gBudgets[i] = static_cast<uint16_t>(4 * kMainCycles[i % 16]);
}

int64_t RunFrameInSlices() {
    int64_t batchClocks = 0;
    for (uint16_t b : gBudgets) batchClocks += b;
    int64_t frame = 0;
    while (frame < 200000) {
        I8051_ExecuteEach(gBudgets, kBatch);
        frame += batchClocks;
    }
    return frame;
}

void Report(benchmark::State& state, int64_t clocks) {
    benchmark::DoNotOptimize(I8051.Ram[0x70]);
    state.counters["emulated_hz"] =
        benchmark::Counter(static_cast<double>(clocks), benchmark::Counter::kIsRate);
    // Ratio of emulated speed over the real 12 MHz chip (target: above 100).
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(clocks) / 12.0e6, benchmark::Counter::kIsRate);
}

void BM_I8051MixedProgram(benchmark::State& state) {
    SetUp();
    int64_t clocks = 0;
    for (auto _ : state) clocks += RunFrame();
    Report(state, clocks);
}
BENCHMARK(BM_I8051MixedProgram)->Unit(benchmark::kMillisecond);

void BM_I8051BoardSlices(benchmark::State& state) {
    SetUp();
    SetUpBudgets();
    int64_t clocks = 0;
    for (auto _ : state) clocks += RunFrameInSlices();
    Report(state, clocks);
}
BENCHMARK(BM_I8051BoardSlices)->Unit(benchmark::kMillisecond);

void CountMixedProgram(int64_t frames) {
    SetUp();
    for (int64_t i = 0; i < frames; i++) RunFrame();
}

void CountBoardSlices(int64_t frames) {
    SetUp();
    SetUpBudgets();
    for (int64_t i = 0; i < frames; i++) RunFrameInSlices();
}

} // namespace

int main(int argc, char** argv) {
    return BenchCounted_Main(argc, argv, {{"8051", CountMixedProgram}, {"8051 board slices", CountBoardSlices}});
}
