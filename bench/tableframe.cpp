// Table frame: one frame of the table at play without drawing, per frame: the machine's step on
// the WPC board running our game ROM (a game with a ball in play), the table's update with its
// passes of lamps, switches, flipper buttons and camera, the eight playfield objects of the test
// table (recording doubles) and the balls' frame bookkeeping. The target is below 250 us.
#include <benchmark/benchmark.h>

#include "../tests/table/PlayTable.h"
#include "TableBenchFiles.h"
#include "objects/BallPhysics.h"
#include "table/CPBTableWPC.h"
#include "table/TableLayers.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace table_test;
using namespace table_play;

using table_bench::Pack;
using table_bench::WriteFile;

CPBTable* gTable = nullptr;

void DeleteTable() {
    delete gTable;
    gTable = nullptr;
}

// The play table's machine with the test table's playfield objects.
std::string Definition() {
    const std::string objects = kDefinitionText;
    std::string play = kPlayDefinitionText;
    return play + "\n" + objects.substr(objects.find("Table = PBObject:"));
}

bool SetUpOnce() {
    if (!table_bench::EnterFolder("tableframe")) return false;
    CPCHeapManager::GetInstance()->PushHeap(kHeapResource);
    InitResourceTables();
    for (const auto& [name, bytes] : GlobalFiles()) WriteFile(name, bytes);
    for (const auto& [name, bytes] : TableFiles(kDefinitionText, ScriptsOfTheTable())) WriteFile(name, bytes);
    for (const auto& [name, bytes] : PlayTableFiles(Definition())) WriteFile(name, bytes);
    WriteFile(std::string("PC11/Resource/Tables/") + kPlayEnumFile, PlayEnums() + TestTableEnums());
    std::vector<ArchiveSpec> archives = GlobalArchives();
    archives.push_back(TableArchive());
    archives.push_back(PlayTableArchive());
    for (const ArchiveSpec& a : archives)
        if (!Pack(a.name, a.manifest)) return false;
    RegisterDoubles();
    RegisterPlayBalls();
    ResetPlayState();

    gTable = CPBTableWPC_Create(kPlayTableId);
    std::strcpy(gTable->mEnumFileName, kPlayEnumFile);
    if (!gTable->LoadTable(kPlayDefinition)) return false;
    // A game of one player with its ball in play.
    gNumPlayers = 1;
    gGameMode = 1;
    gTable->StartNewGame(1);
    for (int i = 0; i < 10; ++i) TableLayer_Update();
    // Deleted before the services it uses are destroyed (they were made before this).
    std::atexit(DeleteTable);
    return gTable->mGameState == kPBGameBallInPlay && gTable->CountBallsInPlay() == 1;
}

void BM_TableFrame(benchmark::State& state) {
    static const bool ready = SetUpOnce();
    if (!ready) {
        state.SkipWithError("the play table did not load or start its game");
        return;
    }
    for (auto _ : state) {
        TableLayer_Update();
        if (TableLayer_BallsMayMove()) StepAllBalls();
        gLog.clear();
    }
    state.counters["objects"] = gTable->mObjectCount;
}
BENCHMARK(BM_TableFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
