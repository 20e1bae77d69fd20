// A WPC machine at speed: the 6809 and the board (memory map, registers, ticks with their IRQs
// and display interrupts, the display frame, the game-status read and the sound board) running
// our own test ROM on table 11's set-up, in emulated seconds per host second (target: above 100
// on one core). A step stands for one display frame, 1/60 s of machine time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../tests/fixtures/roms/WpcTestRom.h"
#include "InstructionCount.h"
#include "boards/EmuTableSetup.h"
#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "engine/MemManager.h"

namespace {

void StopMachine();

std::vector<uint64_t> gHeapStorage;
MemHeap gHeap;
std::vector<uint8_t> gImage;

// Starts the machine on the heap it needs; false when it did not start.
bool StartMachine(int tableId, uint32_t romSize) {
    // The core's working sound-command table comes from the current heap.
    gHeapStorage.assign((4u << 20) / 8, 0);
    uint8_t* start = reinterpret_cast<uint8_t*>(gHeapStorage.data());
    MemManager_InitHeap(&gHeap, start, start + gHeapStorage.size() * 8, 1024, 16);
    MemManager_PushHeap(&gHeap);
    gImage = wpc_test_rom::Build(romSize);
    Wpc_CpuRom = BoardRomSlot{gImage.data(), romSize};
    EmuSetup_TableId = tableId;
    if (emu_table_setup()) return true;
    StopMachine();
    return false;
}

void StopMachine() {
    Wpc_CpuRom = BoardRomSlot{nullptr, 0};
    MemManager_PopHeap();
}

void RunMachine(benchmark::State& state, int tableId, uint32_t romSize) {
    if (!StartMachine(tableId, romSize)) {
        state.SkipWithError("the machine did not start");
        return;
    }
    for (auto _ : state) EmuHW.Step();
    benchmark::DoNotOptimize(WpcAddressSpace[wpc_test_rom::kIrqCount]);
    state.counters["emulated_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
    StopMachine();
}

// The newest board: dot-matrix frame, newer sound board.
void BM_WpcMachineDcs(benchmark::State& state) {
    RunMachine(state, 11, 512 * 1024);
}
// The alphanumeric board with the older sound board.
void BM_WpcMachineAlphanumeric(benchmark::State& state) {
    RunMachine(state, 14, 128 * 1024);
}

BENCHMARK(BM_WpcMachineDcs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WpcMachineAlphanumeric)->Unit(benchmark::kMicrosecond);

template <int TableId, uint32_t RomSize> void CountMachine(int64_t steps) {
    if (!StartMachine(TableId, RomSize)) return;
    for (int64_t i = 0; i < steps; i++) EmuHW.Step();
    StopMachine();
}

} // namespace

int main(int argc, char** argv) {
    return BenchCounted_Main(argc, argv,
                             {{"WPC dot matrix", CountMachine<11, 512 * 1024>},
                              {"WPC alphanumeric", CountMachine<14, 128 * 1024>}});
}
