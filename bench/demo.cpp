// The demo data played by the whole program, headless on the software renderer, in a copy of the
// data the build packed into build*/data inside a temporary folder:
//  - StartToMainMenu: the time from the program's start to its main menu (target: under 1 s);
//    the program starts once per process, so this is one measured iteration;
//  - PlayFrameNoDraw: the CPU time of one play frame of the demo table Estrovel with one ball in
//    play, without drawing: the table's update (objects, lamps, flipper buttons, rules), the ball
//    steps and the actors' and volumes' update (target: under 250 us). The flippers flip now and
//    then and a drained ball is launched again, so the frame stays one of play.

#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/MenuTableLoading.h"
#include "menus/TableClassFactory.h"
#include "objects/CPBBall.h"
#include "platform/CPCApp.h"
#include "platform/ProgramEntry.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingVolumeManager.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableLayers.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kDemoTableId = 96; // Estrovel

std::string gFolder;
bool gStarted = false;
double gStartSeconds = 0.0;
CPBTable* gTable = nullptr;

bool CopyData() {
    const std::filesystem::path data = std::filesystem::current_path() / "data";
    if (!std::filesystem::exists(data / "PC11" / "Resource" / "TEstrovel.rez")) {
        std::fprintf(stderr, "demo: no demo data in %s (build the target demo_data)\n", data.c_str());
        return false;
    }
    char pattern[] = "/tmp/pbdemobench.XXXXXX";
    if (!mkdtemp(pattern)) return false;
    gFolder = pattern;
    std::filesystem::copy(data, gFolder, std::filesystem::copy_options::recursive);
    if (chdir(gFolder.c_str()) != 0) return false;
    setenv("HOME", (gFolder + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gFolder + "/config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
}

// Starts the program and runs its passes until the main menu is the current menu.
bool StartToMainMenu() {
    const auto start = std::chrono::steady_clock::now();
    char name[] = "pinball";
    char* argv[] = {name, nullptr};
    if (!ProgramStartUp(1, argv) || !gApp || !gApp->mRunning) return false;
    for (int pass = 0; pass < 2000; ++pass) {
        if (CMenuManager::Instance()->mCurrentState == MENU_TYPE_MAIN_MENU) {
            gStartSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return true;
        }
        gApp->Render();
        gApp->UpdateFrame();
    }
    return false;
}

// The demo table, made by its class (a plain table while the class is not built), loaded from
// its package, with a game started and its ball in play.
bool LoadDemoTable() {
    gCurrentTableId = kDemoTableId;
    gTable = TableFactory_Create(kDemoTableId);
    if (!gTable) gTable = new CPBTable(kDemoTableId);
    gCurrentTable = gTable;
    if (!LoadTablePackage(kDemoTableId)) return false;
    gNumPlayers = 1;
    gTable->StartNewGame(1);
    return gTable->mBalls[0] != nullptr;
}

void KeepBallInPlay(int frame) {
    CPBBall* ball = static_cast<CPBBall*>(gTable->mBalls[0]);
    if (ball->mState != kPBBallInPlay) {
        ball->Activate();
        ball->SetPosition(1120.0f, -2000.0f, 72.0f);
        ball->SetVelocity({0.0f, 100.0f + float(frame % 5) * 6.0f, 0.0f});
    }
    const int phase = frame % 120;
    for (int side = 0; side < 2; ++side) {
        if (!gTable->mFlippers[side]) continue;
        if (phase == 40 * side) gTable->mFlippers[side]->OnSolenoid(1, -1);
        if (phase == 40 * side + 15) gTable->mFlippers[side]->OnSolenoid(0, -1);
    }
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
    int frame = 0;
    for (auto _ : state) {
        KeepBallInPlay(frame++);
        TableLayer_Update();
        TableLayer_StepBalls();
        CActorManager::GetInstance()->Update();
        CBoundingVolumeManager::GetInstance()->Update();
    }
    state.counters["objects"] = gTable->mObjectCount;
    state.counters["ball_y"] = gTable->mBalls[0]->GetPosition().y;
}
BENCHMARK(BM_PlayFrameNoDraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    gStarted = CopyData() && StartToMainMenu();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(gFolder, ignored);
    }
    // The application object and its services live until the process ends.
    std::_Exit(0);
}
