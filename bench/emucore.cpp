// Emulation core step frame: the cost of one 16 ms frame of the core (pre-step with every switch
// timer running, lamp and solenoid decay, post-step with the display update, the game-status
// read and 64 changed solenoids reported to a table) around a stub board that only drives its
// outputs, as a fraction of the 16 ms the frame stands for.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuSwitches.h"

namespace {

uint32_t gTick = 0;
uint64_t gReported = 0;

class CountingTable : public IEmuTable {
public:
    void OnEmulatorStep() override { ++gReported; }
    void OnSolenoid(int solenoid, int state) override {
        gReported += static_cast<uint64_t>(solenoid + state);
    }
};

// The board's outputs of one step: every solenoid toggles, lamps and the display move.
void StubBoardStep() {
    Emu_PreStep();
    ++gTick;
    const uint8_t fill = (gTick & 1) ? 0xFF : 0x00;
    std::memset(EMUIO.Solenoids, fill, sizeof(EMUIO.Solenoids));
    for (int i = 0; i < 24; ++i) EMUIO.Lamps[i] = static_cast<uint8_t>(gTick + i);
    // Keep every switch timer running so the pre-step walks all of them.
    for (int i = 0; i < EMU_MATRIX_SWITCHES; ++i) {
        if (EMUIO.SwitchCloseTimer[i] <= 0) EMUIO.SwitchCloseTimer[i] = 1000;
        if (EMUIO.SwitchOpenTimer[i] <= 0) EMUIO.SwitchOpenTimer[i] = 500;
    }
    for (int j = 0; j < EMU_SYSTEM_SWITCHES; ++j) {
        if (EMUIO.SystemSwitchCloseTimer[j] <= 0) EMUIO.SystemSwitchCloseTimer[j] = 1000;
        if (EMUIO.SystemSwitchOpenTimer[j] <= 0) EMUIO.SystemSwitchOpenTimer[j] = 500;
    }
    Emu_PostStep();
}

void StubDisplayUpdate() {
    for (int g = 0; g < 512; ++g) EMUIO.DmdShades[3 * g] = static_cast<uint8_t>(gTick + g);
}

void StubReadGameStatus() {
    EMUIO.PlayerScores[0].Set(gTick * 10ull);
    EMUIO.CurrentPlayer = 1;
}

void BM_EmuCoreStepFrame(benchmark::State& state) {
    std::memset(&EmuHW, 0, sizeof(EmuHW));
    std::memset(&EMUIO, 0, sizeof(EMUIO));
    EmuHW.Step = StubBoardStep;
    EmuHW.DisplayUpdate = StubDisplayUpdate;
    EmuHW.ReadGameStatus = StubReadGameStatus;
    EmuHW.LampDecaySteps = 2;
    EmuHW.SolenoidDecaySteps = 3;
    int32_t map[EMU_SWITCH_MAP_SIZE];
    int32_t unmap[EMU_MATRIX_SWITCHES];
    for (int i = 0; i < EMU_SWITCH_MAP_SIZE; ++i) map[i] = (i % EMU_MATRIX_SWITCHES) + 1;
    for (int i = 0; i < EMU_MATRIX_SWITCHES; ++i) unmap[i] = i + 1;
    EmuHW.SwitchMap = map;
    EmuHW.SwitchUnmap = unmap;
    EmuHW.SwitchPolarity[1] = 0x5A;
    CountingTable table;
    Emu_SetCurrentTable(&table);

    for (auto _ : state) EmuHW.Step();

    Emu_SetCurrentTable(nullptr);
    benchmark::DoNotOptimize(gReported);
    // Seconds per frame over the 16 ms it stands for (target: far below 1).
    state.counters["frame_fraction"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.016,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_EmuCoreStepFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
