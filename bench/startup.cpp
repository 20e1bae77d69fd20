// The program's start on the packed demo data, headless (offscreen video, software OpenGL) with
// the settings of a first start: the time from the start of the process to the first frame that
// draws the main menu (target: under 1 s in a Release build). The program starts once per
// process, so this is one measured iteration, taken inside the program from its run loop's pass
// hook; the GL renderer's name is printed with it.

#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "platform/LumenorRenderer.h"
#include "platform/RunLoop.h"

#include "DemoFolder.h"

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

double gStartSeconds = -1.0;
double gFirstFrameSeconds = -1.0;
bool gMainMenuShown = false;
// The process's age when its entry was called, and the clock at that moment.
double gSecondsBeforeEntry = 0.0;
timespec gEntry{};

// Seconds since the process started (its start time in /proc against the monotonic boot clock).
double SecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // Field 22 (starttime) is the 20th after the name.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double start = std::stod(field) / double(sysconf(_SC_CLK_TCK));
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - start;
}

void BM_StartToMainMenu(benchmark::State& state) {
    if (gStartSeconds < 0.0) {
        state.SkipWithError("the program did not draw its main menu");
        return;
    }
    for (auto _ : state) state.SetIterationTime(gStartSeconds);
    state.counters["target_ratio"] = gStartSeconds / 1.0;
    // The first frame the run loop drew (the title), from the start.
    state.counters["first_frame_ms"] = gFirstFrameSeconds * 1000.0;
    state.SetLabel(LumenorRenderer::Instance()->Device()
                       ? LumenorRenderer::Instance()->Device()->AdapterName()
                       : "no device");
}
BENCHMARK(BM_StartToMainMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// After every pass of the run loop: the pass after the one that made the main menu current has
// drawn it.
double SecondsSinceStart() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return gSecondsBeforeEntry + double(now.tv_sec - gEntry.tv_sec) +
           double(now.tv_nsec - gEntry.tv_nsec) * 1e-9;
}

void OnPass() {
    if (gFirstFrameSeconds < 0.0) gFirstFrameSeconds = SecondsSinceStart();
    if (!gMainMenuShown) {
        gMainMenuShown = CMenuManager::Instance()->mCurrentState == MENU_TYPE_MAIN_MENU;
        return;
    }
    gStartSeconds = SecondsSinceStart();
    RunLoop_SetPassHook(nullptr);
    table_bench::RunBenchmarksAndExit();
}

} // namespace

int PinballMain(int argc, char** argv); // the program's entry (src/main.cpp)

int main(int argc, char** argv) {
    gSecondsBeforeEntry = SecondsSinceProcessStart();
    benchmark::Initialize(&argc, argv);
    if (!table_bench::EnterDemoFolder("pbstartbench", "PC11/Resource/TableDefines.rez")) {
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    RunLoop_SetPassHook(OnPass);
    char name[] = "pinball";
    char* args[] = {name, nullptr};
    // The copy of the data is not part of the start.
    clock_gettime(CLOCK_MONOTONIC, &gEntry);
    PinballMain(1, args);
    // The program ended before its main menu.
    benchmark::RunSpecifiedBenchmarks();
    std::_Exit(0);
}
