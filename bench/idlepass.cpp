// The cost of one idle pass of the run loop (the main screen's frame and the update phases, no
// table loaded) on the software renderer, headless. The program is started on the demo data that
// the build packed into build*/data, in a copy inside a temporary folder. The counter
// "frame_budget" is the pass's time over the 16 ms of game time it stands for (below 1: the pass
// keeps up with the game clock).

#include "platform/CPCApp.h"
#include "platform/ProgramEntry.h"

#include "DemoFolder.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool gReady = false;

bool StartProgram() {
    if (!table_bench::EnterDemoFolder("pbidlepass", "PC11/Resource/TableDefines.rez")) return false;
    char name[] = "pinball";
    char* argv[] = {name, nullptr};
    if (!ProgramStartUp(1, argv) || !gApp || !gApp->mRunning) return false;
    // The first passes make the application's state changes; measure the steady state.
    for (int i = 0; i < 3; ++i) {
        gApp->Render();
        gApp->UpdateFrame();
    }
    return true;
}

void BM_IdlePass(benchmark::State& state) {
    if (!gReady) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(gApp->Render());
        benchmark::DoNotOptimize(gApp->UpdateFrame());
    }
    state.counters["frame_budget"] = benchmark::Counter(
        double(state.iterations()) * 0.016, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IdlePass)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    gReady = StartProgram();
    table_bench::RunBenchmarksAndExit();
}
