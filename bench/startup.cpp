// The program's start on the packed demo data, headless (offscreen video, software OpenGL) with
// the settings of a first start, and the main menu left idle after it. The program starts once per
// process, so each figure is one measured iteration, taken inside the program from its run loop's
// pass hook; the GL renderer's name and the window's size are printed with them.
//  - BM_StartToTitle: from the start of the process to the first frame that draws the title.
//  - BM_StartToMainMenu: from the start of the process to the first frame that draws the main menu
//    (target: under 1 s in a Release build on two quiet cores); its counters give the CPU time of
//    every thread to that frame and the resident memory there.
//  - BM_IdleMainMenu: the main menu left alone for a few seconds in the run loop, as a player
//    leaves it: the CPU time of every thread over the wall time ("cores", target: under a quarter
//    of a core), the frames drawn per second ("fps") and, of those, the frames in which the
//    menus' background moved ("moving_fps") and how far it moved in all ("drift_px", in the
//    layout's pixels). An idle menu is still or smooth: either its background does not move at
//    all, or it moves in every frame at the display's rate (60 a second where the display does not
//    say). The offscreen driver's buffer swap does not wait for a display, so this is the frame
//    pacing's own figure, with the frames it leaves undrawn while they would show what the last
//    one showed; the background holds still where its frames at the display's rate would cost more
//    than a fifth of a core (a software renderer).

#include "host/Window.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "platform/FrameTiming.h"
#include "platform/LumenorRenderer.h"
#include "platform/RunLoop.h"

#include "DemoFolder.h"

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr double kIdleSeconds = 5.0;

// A moment of the start: seconds since the process started, and the CPU seconds of every thread
// of the process since the program's entry.
struct Moment {
    double seconds = -1.0;
    double cpuSeconds = 0.0;
};

Moment gTitle, gMainMenu, gIdleEnd;
double gMainMenuRssMb = 0.0;
int64_t gMainMenuFrames = 0, gIdleFrames = 0;
// The background while the main menu stands idle: where the last frame drawn showed it, the frames
// that showed it moved and how far it moved.
int64_t gLastFrame = 0, gMovingFrames = 0;
float gBackgroundX = 0.0f, gBackgroundY = 0.0f;
double gDriftPx = 0.0;
bool gTitleShown = false, gMainMenuShown = false;
// The process's age when its entry was called, and the clocks at that moment.
double gSecondsBeforeEntry = 0.0;
timespec gEntry{}, gEntryCpu{};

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

double Since(const timespec& then, clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec - then.tv_sec) + double(now.tv_nsec - then.tv_nsec) * 1e-9;
}

Moment Now() {
    return {gSecondsBeforeEntry + Since(gEntry, CLOCK_MONOTONIC), Since(gEntryCpu, CLOCK_PROCESS_CPUTIME_ID)};
}

// The resident set in megabytes (VmRSS of /proc/self/status).
double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

// The GL renderer, the window's size and the size the scene is drawn at.
std::string Label() {
    LumenorRenderer* renderer = LumenorRenderer::Instance();
    std::string label = renderer->Device() ? renderer->Device()->AdapterName() : "no device";
    int32_t w = 0, h = 0;
    Host_GetDrawableSize(renderer->MainWindow(), &w, &h);
    return label + ", window " + std::to_string(w) + "x" + std::to_string(h) + " drawn at " +
           std::to_string(renderer->PixelWidth()) + "x" + std::to_string(renderer->PixelHeight());
}

void BM_StartToTitle(benchmark::State& state) {
    if (gTitle.seconds < 0.0) {
        state.SkipWithError("the program did not draw its title");
        return;
    }
    for (auto _ : state) state.SetIterationTime(gTitle.seconds);
    state.counters["cpu_s"] = gTitle.cpuSeconds;
    state.SetLabel(Label());
}
BENCHMARK(BM_StartToTitle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartToMainMenu(benchmark::State& state) {
    if (gMainMenu.seconds < 0.0) {
        state.SkipWithError("the program did not draw its main menu");
        return;
    }
    for (auto _ : state) state.SetIterationTime(gMainMenu.seconds);
    state.counters["target_ratio"] = gMainMenu.seconds / 1.0;
    state.counters["cpu_s"] = gMainMenu.cpuSeconds;
    state.counters["rss_mb"] = gMainMenuRssMb;
    state.SetLabel(Label());
}
BENCHMARK(BM_StartToMainMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_IdleMainMenu(benchmark::State& state) {
    if (gIdleEnd.seconds < 0.0) {
        state.SkipWithError("the program did not stay on its main menu");
        return;
    }
    const double wall = gIdleEnd.seconds - gMainMenu.seconds;
    const double cores = (gIdleEnd.cpuSeconds - gMainMenu.cpuSeconds) / wall;
    for (auto _ : state) state.SetIterationTime(wall);
    state.counters["cores"] = cores;
    state.counters["target_ratio"] = cores / 0.25;
    state.counters["fps"] = double(gIdleFrames) / wall;
    state.counters["moving_fps"] = double(gMovingFrames) / wall;
    state.counters["drift_px"] = gDriftPx;
    state.SetLabel(Label());
}
BENCHMARK(BM_IdleMainMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// After every pass of the run loop: the pass after the one that made a menu current has drawn it.
void OnPass() {
    const int menu = CMenuManager::Instance()->mCurrentState;
    if (!gTitleShown) {
        gTitleShown = menu == MENU_TYPE_TITLE;
    } else if (gTitle.seconds < 0.0) {
        gTitle = Now();
    }
    if (!gMainMenuShown) {
        gMainMenuShown = menu == MENU_TYPE_MAIN_MENU;
        return;
    }
    const GUIControlBase& background = CMenuManager::Instance()->mBackground;
    if (gMainMenu.seconds < 0.0) {
        gMainMenu = Now();
        gMainMenuRssMb = ResidentMb();
        gMainMenuFrames = gLastFrame = gDrawnFrames;
        gBackgroundX = background.mLeft, gBackgroundY = background.mTop;
        return;
    }
    if (gDrawnFrames != gLastFrame) {
        gLastFrame = gDrawnFrames;
        const double move =
            std::max(std::fabs(background.mLeft - gBackgroundX), std::fabs(background.mTop - gBackgroundY));
        gBackgroundX = background.mLeft, gBackgroundY = background.mTop;
        if (move > 0.0) ++gMovingFrames;
        gDriftPx += move;
    }
    // The main menu, idle: a menu other than it ends the measure.
    const Moment now = Now();
    if (menu == MENU_TYPE_MAIN_MENU && now.seconds - gMainMenu.seconds < kIdleSeconds) return;
    if (menu == MENU_TYPE_MAIN_MENU) {
        gIdleEnd = now;
        gIdleFrames = gDrawnFrames - gMainMenuFrames;
    }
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
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &gEntryCpu);
    PinballMain(1, args);
    // The program ended before its main menu or before the idle time was over.
    benchmark::RunSpecifiedBenchmarks();
    std::_Exit(0);
}
