// The cost of one idle pass of the run loop (the main screen's frame and the update phases, no
// table loaded) on the software renderer, headless. The program is started on the demo data that
// the build packed into build*/data, in a copy inside a temporary folder. The counter
// "frame_budget" is the pass's time over the 16 ms of game time it stands for (below 1: the pass
// keeps up with the game clock).

#include "platform/CPCApp.h"
#include "platform/ProgramEntry.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool gReady = false;
std::string gFolder;

bool StartProgram() {
    const std::filesystem::path data = std::filesystem::current_path() / "data";
    if (!std::filesystem::exists(data / "PC11" / "Resource" / "TableDefines.rez")) {
        std::fprintf(stderr, "idlepass: no demo data in %s (build the target demo_data)\n", data.c_str());
        return false;
    }
    char pattern[] = "/tmp/pbidlepass.XXXXXX";
    if (!mkdtemp(pattern)) return false;
    gFolder = pattern;
    std::filesystem::copy(data, gFolder, std::filesystem::copy_options::recursive);
    if (chdir(gFolder.c_str()) != 0) return false;
    setenv("HOME", (gFolder + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gFolder + "/config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(gFolder, ignored);
    }
    // The application object and its services live until the process ends.
    std::_Exit(0);
}
