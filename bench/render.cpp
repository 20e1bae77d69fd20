// Drawn frames of the whole program on the software renderer, headless (offscreen video), in a
// copy of the packed demo data: one screen of 960 x 600 at the quality the program chooses for
// a software renderer, with the rasterizer's threads set to LP_NUM_THREADS=4 unless the caller's
// environment names a count. The benchmarks run inside the program, from its run loop's pass
// hook, once the main menu shows:
//  - ReferenceQuad: one textured quad over the whole window, drawn and presented: the least a
//    frame costs on this machine's rasterizer;
//  - TableSelect: the table select screen, one pass of the run loop (draw and update) each;
//  - PlayEstrovel: the demo table Estrovel in play with its ball moving, one pass each.
// Each pass runs one update step, so the frames are not paced by the game's clock. Counters:
// frames/s, the drawn frames per second of real time (targets on an idle 8-core
// machine: the menu 60 or more, play 30 or more), and cpu_ms, the CPU time of the whole process
// (the rasterizer's threads included) per drawn frame. The label names the GL renderer.
// PB_RENDER_DETAIL=1 (high) or 2 (low) in the environment chooses the quality profile, as the
// display options' level of detail does; unset, the program chooses.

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

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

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
    const float w = float(r->WindowWidth()), h = float(r->WindowHeight());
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
BENCHMARK(BM_ReferenceQuad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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
BENCHMARK(BM_TableSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);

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
BENCHMARK(BM_PlayEstrovel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(6.0);

void OnPass() {
    if (CMenuManager::Instance()->mCurrentState != MENU_TYPE_MAIN_MENU) return;
    RunLoop_SetPassHook(nullptr);
    std::printf("GL renderer: %s\n", AdapterName());
    table_bench::RunBenchmarksAndExit();
}

} // namespace

int PinballMain(int argc, char** argv); // the program's entry (src/main.cpp)

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("LP_NUM_THREADS", "4", 0);
    if (!table_bench::EnterDemoFolder("pbrenderbench", "PC11/Resource/TEstrovel.rez")) {
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    // One 960 x 600 window: the cabinet's extra screens off.
    KeyValueFile::Map display{{"CabinetScreens", kCabinetScreensOff}, {"WindowH", 600}, {"WindowW", 960}};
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
    std::_Exit(0);
}
