// The demo data played by the whole program, headless on the software renderer, in a copy of the
// data the build packed into build*/data inside a temporary folder:
//  - StartToMainMenu: the time from the program's start to its main menu (target: under 1 s);
//    the program starts once per process, so this is one measured iteration; the benchmarks run
//    inside the program, from its run loop's pass hook, once the main menu shows;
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
#include "menus/MenuTableLoading.h"
#include "menus/TableClassFactory.h"
#include "objects/BallPhysics.h"
#include "objects/CPBBall.h"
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

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kDemoTableId = 96;    // Estrovel
constexpr int kMachineTableId = 61; // Belvardine

bool gStarted = false;
double gStartSeconds = 0.0;
CPBTable* gTable = nullptr;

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

// A demo table, made by its class (a plain table while the class is not built), loaded from its
// package, with a game started and its ball in play. The table loaded before is released.
bool LoadDemoTable(int id = kDemoTableId) {
    if (gCurrentTable) CMenuManager::Instance()->UnloadTable();
    gCurrentTableId = id;
    gTable = TableFactory_Create(id);
    if (!gTable) gTable = new CPBTable(id);
    gCurrentTable = gTable;
    if (!LoadTablePackage(id)) return false;
    gNumPlayers = 1;
    gTable->StartNewGame(1);
    // The front end holds a game paused while a menu shows; this frame is one of play.
    gGamePaused = 0;
    return gTable->mBalls[0] != nullptr;
}

// The flippers rise now and then, each for a quarter second.
void FlipNowAndThen(int frame) {
    const int phase = frame % 120;
    for (int side = 0; side < 2; ++side) {
        if (!gTable->mFlippers[side]) continue;
        if (phase == 40 * side) gTable->mFlippers[side]->OnSolenoid(1, -1);
        if (phase == 40 * side + 15) gTable->mFlippers[side]->OnSolenoid(0, -1);
    }
}

void KeepBallInPlay(int frame) {
    // A game that ended is followed by the next one, as a player starts it.
    if (gTable->mGameState == kPBGameNone) gTable->StartNewGame(1);
    CPBBall* ball = static_cast<CPBBall*>(gTable->mBalls[0]);
    // A ball resting on the plunger is shot by the plunger's solenoid (2 on Estrovel).
    const CVector3 p = ball->GetPosition();
    if (p.x > 1040.0f && p.y < -1900.0f && frame % 30 == 0) gTable->OnSolenoid(2, 1);
    if (frame % 30 == 2) gTable->OnSolenoid(2, 0);
    FlipNowAndThen(frame);
}

// One play frame without drawing: the table's update, the ball steps, the actors and volumes.
void PlayFrame() {
    TableLayer_Update();
    if (TableLayer_BallsMayMove()) StepAllBalls();
    CActorManager::GetInstance()->Update();
    CBoundingVolumeManager::GetInstance()->Update();
}

void BM_StartToMainMenu(benchmark::State& state) {
    if (!gStarted) {
        state.SkipWithError("the program did not reach its main menu");
        return;
    }
    for (auto _ : state) state.SetIterationTime(gStartSeconds);
    state.counters["target_ratio"] = gStartSeconds / 1.0;
}
BENCHMARK(BM_StartToMainMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlayFrameNoDraw(benchmark::State& state) {
    static const bool ready = gStarted && LoadDemoTable();
    if (!ready) {
        state.SkipWithError("the demo table did not load");
        return;
    }
    int frame = 0, launches = 0, games = 0;
    float lastY = 0.0f;
    for (auto _ : state) {
        games += gTable->mGameState == kPBGameNone ? 1 : 0;
        KeepBallInPlay(frame++);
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

// The machine table: its program serves the ball (the table launches it onto the plunger) and
// fires the flippers' coils while the machine's flipper buttons are held; a ball resting on the
// plunger is shot up the lane.
void KeepMachineBallInPlay(int frame) {
    if (gTable->mGameState == kPBGameNone) gTable->StartNewGame(1);
    for (int i = 0; i < gTable->mBallCount; ++i) {
        auto* ball = static_cast<CPBBall*>(gTable->mBalls[i]);
        if (!ball || ball->mState != kPBBallInPlay) continue;
        const CVector3 p = ball->GetPosition();
        if (p.x > 1040.0f && p.y < -1900.0f && frame % 30 == 0) ball->SetVelocity({0.0f, 110.0f, 0.0f});
    }
    // The machine's flipper buttons (1 left, 3 right) with the flippers.
    const int phase = frame % 120;
    for (int side = 0; side < 2 && EmuHW.SetButtonSwitch; ++side) {
        if (phase == 40 * side) EmuHW.SetButtonSwitch(side == 0 ? 1 : 3, 1);
        if (phase == 40 * side + 15) EmuHW.SetButtonSwitch(side == 0 ? 1 : 3, 0);
    }
    FlipNowAndThen(frame);
}

bool gMachineReady = false;

void BM_MachinePlayFrameNoDraw(benchmark::State& state) {
    static const bool ready = gStarted && LoadDemoTable(kMachineTableId) && gTable->mEmulationRunning;
    gMachineReady = ready;
    if (!gMachineReady) {
        state.SkipWithError("the machine table did not load");
        return;
    }
    int frame = 0, games = 0;
    for (auto _ : state) {
        games += gTable->mGameState == kPBGameNone ? 1 : 0;
        KeepMachineBallInPlay(frame++);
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

std::chrono::steady_clock::time_point gStart;

// Called after every pass of the program's run loop: once the main menu is the current menu, the
// start time is taken and the benchmarks run; then the process ends.
void OnPass() {
    if (CMenuManager::Instance()->mCurrentState != MENU_TYPE_MAIN_MENU) return;
    gStartSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - gStart).count();
    gStarted = true;
    RunLoop_SetPassHook(nullptr);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    table_bench::RemoveFolder();
    // The application object and its services live until the process ends.
    std::fflush(stdout);
    std::_Exit(0);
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
    gStart = std::chrono::steady_clock::now();
    PinballMain(1, args);
    // The program ended before its main menu.
    benchmark::RunSpecifiedBenchmarks();
    std::_Exit(0);
}
