// The demo data played by the whole program, headless on the software renderer, in a copy of the
// data the build packed into build*/data inside a temporary folder; the benchmark runs inside the
// program, from its run loop's pass hook, once the main menu shows:
//  - PlayFrameNoDraw: the CPU time of one play frame of the demo table Estrovel with one ball in
//    play, without drawing: the table's update (objects, lamps, flipper buttons, rules), the ball
//    steps and the actors' and volumes' update (target: under 250 us). The flippers flip now and
//    then and a drained ball is launched again, so the frame stays one of play;
//  - MachinePlayFrameNoDraw: the same for the demo WPC machine Belvardine, whose frame also runs
//    the machine's step (the 6809 running our ROM program, its board and sound board): the
//    machine serves the balls and flips its flippers as the buttons are pressed (target: under
//    250 us);
//  - MachineStep: the WPC machine's step alone on that program, in emulated seconds per host
//    second (a step is one display frame, 1/60 s of machine time; target: above 100).

#include "emu/core/EmuHW.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "objects/BallPhysics.h"
#include "platform/CPCApp.h"
#include "platform/KeyValueFile.h"
#include "platform/ProgramEntry.h"
#include "platform/RunLoop.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingVolumeManager.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableLayers.h"

#include "DemoFolder.h"
#include "DemoTable.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool gStarted = false;

bool CopyData() {
    if (!table_bench::EnterDemoFolder("pbdemobench", "PC11/Resource/TEstrovel.rez")) return false;
    // A 960 x 600 window without multisampling and extra screens, as the program tests use: the
    // software renderer's fill rate does not stand for a player's machine.
    table_bench::WriteFile(
        "share/Silverdrome/dx11_settings.dat",
        KeyValueFile::Text({{"BackBufferH", 600}, {"BackBufferW", 960}, {"MSAAS", 1}, {"MultiScreen", 1}}));
    const float windows[12] = {0, 0, 960, 600, 0, 0, 320, 200, 0, 0, 320, 200};
    table_bench::WriteFile("Dev/VantorWindows.dat",
                           std::string(reinterpret_cast<const char*>(windows), sizeof windows));
    return true;
}

// One play frame without drawing: the table's update, the ball steps, the actors and volumes.
void PlayFrame() {
    TableLayer_Update();
    if (TableLayer_BallsMayMove()) StepAllBalls();
    CActorManager::GetInstance()->Update();
    CBoundingVolumeManager::GetInstance()->Update();
}

void BM_PlayFrameNoDraw(benchmark::State& state) {
    using namespace demo_table;
    static const bool ready = gStarted && LoadDemoTable();
    if (!ready) {
        state.SkipWithError("the demo table did not load");
        return;
    }
    int frame = 0, launches = 0, games = 0;
    float lastY = 0.0f;
    for (auto _ : state) {
        games += gTable->mGameState == kPBGameNone ? 1 : 0;
        KeepBallInPlay(gTable, frame++);
        const float y = gTable->mBalls[0]->GetPosition().y;
        if (lastY < -1900.0f && y - lastY > 20.0f) ++launches;
        lastY = y;
        PlayFrame();
    }
    state.counters["objects"] = gTable->mObjectCount;
    state.counters["launches"] = launches;
    state.counters["games"] = games;
}
BENCHMARK(BM_PlayFrameNoDraw)->Unit(benchmark::kMicrosecond);

bool gMachineReady = false;

void BM_MachinePlayFrameNoDraw(benchmark::State& state) {
    using namespace demo_table;
    static const bool ready = gStarted && LoadDemoTable(kMachineTableId) && gTable->mEmulationRunning;
    gMachineReady = ready;
    if (!gMachineReady) {
        state.SkipWithError("the machine table did not load");
        return;
    }
    int frame = 0, games = 0;
    for (auto _ : state) {
        games += gTable->mGameState == kPBGameNone ? 1 : 0;
        KeepMachineBallInPlay(gTable, frame++);
        PlayFrame();
    }
    state.counters["objects"] = gTable->mObjectCount;
    state.counters["games"] = games;
}
BENCHMARK(BM_MachinePlayFrameNoDraw)->Unit(benchmark::kMicrosecond);

void BM_MachineStep(benchmark::State& state) {
    if (!gMachineReady || !EmuHW.Step) {
        state.SkipWithError("the machine table did not load");
        return;
    }
    for (auto _ : state) EmuHW.Step();
    // A step is one display frame: 1/60 s of machine time.
    state.counters["emulated_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MachineStep)->Unit(benchmark::kMicrosecond);

// Called after every pass of the program's run loop: once the main menu is the current menu, the
// benchmarks run; then the process ends.
void OnPass() {
    if (CMenuManager::Instance()->mCurrentState != MENU_TYPE_MAIN_MENU) return;
    gStarted = true;
    RunLoop_SetPassHook(nullptr);
    table_bench::RunBenchmarksAndExit();
}

} // namespace

int PinballMain(int argc, char** argv); // the program's entry (src/main.cpp)

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!CopyData()) {
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    RunLoop_SetPassHook(OnPass);
    char name[] = "pinball";
    char* args[] = {name, nullptr};
    PinballMain(1, args);
    // The program ended before its main menu.
    benchmark::RunSpecifiedBenchmarks();
    std::_Exit(0);
}
