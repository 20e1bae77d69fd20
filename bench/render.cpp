// Drawn frames of the whole program on the software renderer, headless (offscreen video), in a
// copy of the packed demo data: one window at the quality the program chooses for a software
// renderer, with the rasterizer's threads set to LP_NUM_THREADS=4 unless the caller's
// environment names a count. Each window size runs in a process of its own, one after the other:
// 960 x 600, and 1920 x 1080 (a full-HD desktop); the benchmarks' names end in the size, and
// PB_RENDER_WINDOW=WxH in the environment runs that size alone. The benchmarks run inside the
// program, from its run loop's pass hook, once the main menu shows:
//  - ReferenceQuad: one textured quad over the whole window's back buffer, drawn and presented:
//    the least a frame costs on this machine's rasterizer;
//  - TableSelect: the table select screen, one pass of the run loop (draw and update) each;
//  - PlayEstrovel: the demo table Estrovel in play with its ball moving, one pass each.
// Each pass runs one update step, so the frames are not paced by the game's clock. Counters:
// frames/s, the drawn frames per second of real time (targets on an idle 8-core
// machine: the menu 60 or more, play 30 or more), and cpu_ms, the CPU time of the whole process
// (the rasterizer's threads included) per drawn frame. The label names the GL renderer.
// PB_RENDER_DETAIL=1 (high) or 2 (low) in the environment chooses the quality profile, as the
// display options' level of detail does; unset, the program chooses.

#include "host/Window.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "platform/CPCApp.h"
#include "platform/KeyValueFile.h"
#include "platform/LumenorRenderer.h"
#include "platform/RunLoop.h"
#include "platform/WindowPlacement.h"
#include "table/CPBTable.h"

#include "DemoFolder.h"
#include "DemoTable.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

int PinballMain(int argc, char** argv); // the program's entry (src/main.cpp)

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

const char* AdapterName() {
    GpuDevice* device = LumenorRenderer::Instance()->Device();
    return device ? device->AdapterName() : "no device";
}

// Runs passes until the front end shows the menu (false after a limit).
bool PassUntilMenu(int menu, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (CMenuManager::Instance()->mCurrentState == menu) return true;
        RunLoop_RunPass();
    }
    return CMenuManager::Instance()->mCurrentState == menu;
}

// The loop of a benchmark of drawn frames: `frame` draws one; the counters as above.
template <typename Frame> void DrawnFrames(benchmark::State& state, Frame frame) {
    const double cpu = ProcessCpuSeconds();
    for (auto _ : state) frame();
    const double frames = double(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] = frames > 0 ? (ProcessCpuSeconds() - cpu) * 1000.0 / frames : 0.0;
    state.SetLabel(AdapterName());
}

void BM_ReferenceQuad(benchmark::State& state) {
    LumenorRenderer* r = LumenorRenderer::Instance();
    // The main window's back buffer (its pixels before the swap scales them to the window).
    const float w = float(r->SwapChainWidth()), h = float(r->SwapChainHeight());
    const ScreenVertex v[4] = {{0, 0, 0, 1, 0, 0, 1, 1, 1, 1},
                               {w, 0, 0, 1, 4, 0, 1, 1, 1, 1},
                               {0, h, 0, 1, 0, 4, 1, 1, 1, 1},
                               {w, h, 0, 1, 4, 4, 1, 1, 1, 1}};
    DrawnFrames(state, [&] {
        r->SetRenderTargets(kTargetMainWindow, -1, 0);
        r->BindBlendStateDirect(0);
        r->DrawTexturedQuad(0, v, 0, 0);
        r->Present();
    });
}

void BM_TableSelect(benchmark::State& state) {
    CMenuManager::Instance()->SetNextState(MENU_TYPE_TABLE_SELECT);
    if (!PassUntilMenu(MENU_TYPE_TABLE_SELECT, 600)) {
        state.SkipWithError("the table select screen did not show");
        return;
    }
    // Its grid built and its pictures loaded.
    for (int i = 0; i < 30; ++i) RunLoop_RunPass();
    DrawnFrames(state, [] { RunLoop_RunPass(); });
}

void BM_PlayEstrovel(benchmark::State& state) {
    static bool started = false;
    if (!started) {
        gCurrentTableId = demo_table::kDemoTableId;
        CMenuManager::Instance()->StartTableDirectly();
        started = gCurrentTable != nullptr;
    }
    if (!started) {
        state.SkipWithError("the demo table did not start");
        return;
    }
    int frame = 0;
    for (int i = 0; i < 30; ++i) demo_table::KeepBallInPlay(gCurrentTable, frame++), RunLoop_RunPass();
    float travelled = 0.0f;
    DrawnFrames(state, [&] {
        CPBTable* table = gCurrentTable;
        const CVector3 before = table->mBalls[0] ? table->mBalls[0]->GetPosition() : CVector3{};
        demo_table::KeepBallInPlay(table, frame++);
        RunLoop_RunPass();
        if (table->mBalls[0]) {
            const CVector3 after = table->mBalls[0]->GetPosition();
            travelled += std::abs(after.x - before.x) + std::abs(after.y - before.y);
        }
    });
    // How far the ball moved on the playfield per drawn frame (table units).
    state.counters["ball_travel"] = state.iterations() ? travelled / float(state.iterations()) : 0.0f;
}

// The benchmarks, named with the window size.
void RegisterBenchmarks(int width, int height) {
    char name[64];
    auto named = [&](const char* base) {
        std::snprintf(name, sizeof name, "%s/%dx%d", base, width, height);
        return name;
    };
    benchmark::RegisterBenchmark(named("BM_ReferenceQuad"), BM_ReferenceQuad)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(named("BM_TableSelect"), BM_TableSelect)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(4.0);
    benchmark::RegisterBenchmark(named("BM_PlayEstrovel"), BM_PlayEstrovel)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(6.0);
}

int gWindowW = 0, gWindowH = 0;

void OnPass() {
    if (CMenuManager::Instance()->mCurrentState != MENU_TYPE_MAIN_MENU) return;
    RunLoop_SetPassHook(nullptr);
    // The window at the size asked for: a desktop window is fitted inside its display, and the
    // headless display is smaller than full HD.
    LumenorRenderer* r = LumenorRenderer::Instance();
    Host_MoveWindow(r->MainWindow(), 0, 0, gWindowW, gWindowH, 1);
    for (int i = 0; i < 10 && (r->WindowWidth() != gWindowW || r->WindowHeight() != gWindowH); ++i)
        RunLoop_RunPass();
    std::printf("GL renderer: %s, window %d x %d\n", AdapterName(), r->WindowWidth(), r->WindowHeight());
    table_bench::RunBenchmarksAndExit();
}

// Runs the program with one window of the size, and the benchmarks in it once its menu shows.
void RunAtSize(int width, int height) {
    if (!table_bench::EnterDemoFolder("pbrenderbench", "PC11/Resource/TEstrovel.rez")) {
        benchmark::RunSpecifiedBenchmarks();
        return;
    }
    RegisterBenchmarks(width, height);
    gWindowW = width;
    gWindowH = height;
    // One window: the cabinet's extra screens off.
    KeyValueFile::Map display{
        {"CabinetScreens", kCabinetScreensOff}, {"WindowH", height}, {"WindowW", width}};
    if (const char* detail = std::getenv("PB_RENDER_DETAIL")) display["Detail"] = std::atoi(detail);
    table_bench::WriteFile("share/Silverdrome/dx11_settings.dat", KeyValueFile::Text(display));
    RunLoop_SetPassHook(OnPass);
    // One update step per drawn frame: the rate measured is that of drawing, not of the clock.
    RunLoop_SetFixedSteps(1);
    char name[] = "pinball";
    char* args[] = {name, nullptr};
    PinballMain(1, args);
    // The program ended before its main menu.
    benchmark::RunSpecifiedBenchmarks();
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("LP_NUM_THREADS", "4", 0);
    int width = 0, height = 0;
    const char* size = std::getenv("PB_RENDER_WINDOW");
    if (size && std::sscanf(size, "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
        RunAtSize(width, height);
        std::_Exit(0);
    }
    // The program runs once per process: each size in a child of its own.
    for (const auto& [w, h] : {std::pair{960, 600}, std::pair{1920, 1080}}) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            RunAtSize(w, h);
            std::_Exit(0);
        }
        if (child > 0) waitpid(child, nullptr, 0);
    }
    return 0;
}
