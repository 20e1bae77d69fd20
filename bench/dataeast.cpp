// The Data East 192x64 machine (main 6800 and display 68000) running programs of our own:
// emulated seconds per host second. A step is one frame of machine time (1/60 s).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "InstructionCount.h"
#include "boards/DataEast.h"
#include "boards/DataEastDmd.h"
#include "boards/FamilySetups.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"

namespace dataeast_bench {

// The main program: copies and counts a block of RAM, drives the lamp strobe and the solenoid
// latch, and counts the tick interrupt.
const uint8_t kMain[] = {
    0x8E, 0x01, 0xFF, // 8000 reset: LDS #$01FF
    0x0E,             // 8003 CLI
    0xCE, 0x04, 0x00, // 8004 loop: LDX #$0400
    0xA6, 0x00,       // 8007 copy: LDAA 0,X
    0x8B, 0x01,       // 8009 ADDA #1
    0xA7, 0x80,       // 800B STAA $80,X
    0x08,             // 800D INX
    0x8C, 0x04, 0x80, // 800E CPX #$0480
    0x26, 0xF4,       // 8011 BNE copy
    0x96, 0x10,       // 8013 LDAA $10
    0x4C,             // 8015 INCA
    0x97, 0x10,       // 8016 STAA $10
    0xB7, 0x24, 0x02, // 8018 STAA $2402     PIA 1 port B: lamp strobe
    0xB7, 0x22, 0x00, // 801B STAA $2200     solenoid latch
    0x20, 0xE4,       // 801E BRA loop
    0x7C, 0x00, 0x11, // 8020 irq: INC $0011
    0x3B,             // 8023 RTI
};

// The display program (68000 words): redraws its 1,536-byte frame in a loop; level 1 takes the
// command, level 2 counts the display ticks.
const uint16_t kDisplayAt400[] = {
    0x46FC, 0x2000,                         // 0400 move.w #$2000,sr
    0x41F9, 0x0080, 0x0000,                 // 0404 frame: lea $800000,a0
    0x303C, 0x05FF,                         // 040A move.w #$5FF,d0
    0x10C1,                                 // 040E fill: move.b d1,(a0)+
    0x5241,                                 // 0410 addq.w #1,d1
    0x51C8, 0xFFFA,                         // 0412 dbra d0,fill
    0x5641,                                 // 0416 addq.w #3,d1
    0x60EA,                                 // 0418 bra.s frame
    0x13F9, 0x00C0, 0x0021, 0x0080, 0x1000, // 041A level1: move.b $C00021,$801000
    0x4E73,                                 // 0424 rte
    0x5239, 0x0080, 0x1001,                 // 0426 level2: addq.b #1,$801001
    0x4E73,                                 // 042C rte
};

std::vector<uint8_t> gPieceB, gPieceA, gDisplay;

// Places a big-endian 68000 word of the program: even byte to the display ROM, odd to piece A.
void Put68(uint32_t address, uint16_t word) {
    gDisplay[address / 2] = static_cast<uint8_t>(word >> 8);
    gPieceA[address / 2] = static_cast<uint8_t>(word);
}

void StartMachine() {
    gPieceB.assign(0x10000, 0x01); // NOPs
    std::memcpy(gPieceB.data() + 0x8000, kMain, sizeof(kMain));
    gPieceB[0xFFF8] = 0x80;
    gPieceB[0xFFF9] = 0x20; // IRQ
    gPieceB[0xFFFE] = 0x80;
    gPieceB[0xFFFF] = 0x00; // reset
    gPieceA.assign(0x80000, 0);
    gDisplay.assign(DATAEAST_DMD_ROM_SIZE, 0);
    const uint32_t vectors[][2] = {{0, 0x0080FF00}, {4, 0x400}, {0x64, 0x41A}, {0x68, 0x426}};
    for (const auto& v : vectors) {
        Put68(v[0], static_cast<uint16_t>(v[1] >> 16));
        Put68(v[0] + 2, static_cast<uint16_t>(v[1]));
    }
    for (size_t i = 0; i < sizeof(kDisplayAt400) / 2; ++i)
        Put68(0x400 + 2 * static_cast<uint32_t>(i), kDisplayAt400[i]);

    std::memset(&EmuHW, 0, sizeof(EmuHW));
    std::memset(&EMUIO, 0, sizeof(EMUIO));
    DataEast_TableSetup(64);
    DataEast_PieceA = {gPieceA.data(), static_cast<uint32_t>(gPieceA.size())};
    DataEast_PieceB = {gPieceB.data(), static_cast<uint32_t>(gPieceB.size())};
    DataEastDmd_Rom = {gDisplay.data(), static_cast<uint32_t>(gDisplay.size())};
    EmuHW.Initialized = 1;
    EmuHW.Init();
    Emu_Reset();
}

void BM_DataEast192x64Machine(benchmark::State& state) {
    StartMachine();
    for (auto _ : state) EmuHW.Step();
    benchmark::DoNotOptimize(DataEast_Board.Memory[0x11]);
    benchmark::DoNotOptimize(DataEastDmd192_Ram[0x1001]);
    // Emulated seconds per host second: steps of 1/60 s over the time they took.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DataEast192x64Machine)->Unit(benchmark::kMicrosecond);

void CountMachine(int64_t steps) {
    StartMachine();
    for (int64_t i = 0; i < steps; i++) EmuHW.Step();
}

} // namespace dataeast_bench

int main(int argc, char** argv) {
    return BenchCounted_Main(argc, argv, {{"Data East 192x64", dataeast_bench::CountMachine}});
}
