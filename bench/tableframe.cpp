// Table frame: one frame of the table at play without drawing, per frame: the machine's step on
// the WPC board running our game ROM (a game with a ball in play), the table's update with its
// passes of lamps, switches, flipper buttons and camera, the eight playfield objects of the test
// table (recording doubles) and the balls' frame steps. The target is below 250 us.
#include <benchmark/benchmark.h>

#include "../tests/table/PlayTable.h"
#include "engine/CResourceManager.h"
#include "table/CPBTableWPC.h"
#include "table/TableLayers.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace table_test;
using namespace table_play;

std::string gFolder;
CPBTable* gTable = nullptr;

void WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = gFolder + "/" + name;
    const size_t slash = path.rfind('/');
    std::system(("mkdir -p '" + path.substr(0, slash) + "'").c_str());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

bool Pack(const ArchiveSpec& archive) {
    WriteFile(archive.name + ".manifest", archive.manifest);
    const std::string command = std::string("\"") + PB_REZPACK + "\" pack '" + gFolder + "/" + archive.name +
                                ".manifest' '" + gFolder + "/" + archive.name + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 &&
           CResourceManager::Instance()->OpenRezFile((gFolder + "/" + archive.name).c_str()) != nullptr;
}

void RemoveFolder() {
    if (!gFolder.empty()) std::system(("rm -rf '" + gFolder + "'").c_str());
}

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
    char pattern[] = "/tmp/tableframe-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    gFolder = pattern;
    std::atexit(RemoveFolder);
    if (chdir(pattern) != 0) return false;
    CPCHeapManager::GetInstance()->PushHeap(kHeapResource);
    InitResourceTables();
    for (const auto& [name, bytes] : GlobalFiles()) WriteFile(name, bytes);
    for (const auto& [name, bytes] : TableFiles(kDefinitionText, ScriptsOfTheTable())) WriteFile(name, bytes);
    for (const auto& [name, bytes] : PlayTableFiles(Definition())) WriteFile(name, bytes);
    WriteFile(std::string("PC11/Resource/Tables/") + kPlayEnumFile, PlayEnums() + TestTableEnums());
    for (const ArchiveSpec& a : GlobalArchives())
        if (!Pack(a)) return false;
    if (!Pack(TableArchive()) || !Pack(PlayTableArchive())) return false;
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
        TableLayer_StepBalls();
        gLog.clear();
    }
    state.counters["objects"] = gTable->mObjectCount;
}
BENCHMARK(BM_TableFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
