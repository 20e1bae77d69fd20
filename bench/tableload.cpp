// Table load: loading the test table (eight playfield objects of recording doubles, three balls,
// a lamp set, a script blob and a Dil placement) from its .rez package and releasing it again,
// per load-and-release pair. The target is below 50 ms.
#include <benchmark/benchmark.h>

#include "../tests/table/TableDoubles.h"
#include "engine/CResourceManager.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace table_test;

std::string gFolder;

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

bool SetUpOnce() {
    char pattern[] = "/tmp/tableload-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    gFolder = pattern;
    std::atexit(RemoveFolder);
    if (chdir(pattern) != 0) return false;
    CPCHeapManager::GetInstance()->PushHeap(kHeapResource);
    InitResourceTables();
    for (const auto& [name, bytes] : GlobalFiles()) WriteFile(name, bytes);
    for (const auto& [name, bytes] : TableFiles(kDefinitionText, ScriptsOfTheTable())) WriteFile(name, bytes);
    WriteFile("PC11/Resource/Tables/TestTable_Enums.csv", TestTableEnums());
    for (const ArchiveSpec& a : GlobalArchives())
        if (!Pack(a)) return false;
    if (!Pack(TableArchive())) return false;
    RegisterDoubles();
    return true;
}

void BM_LoadAndReleaseTable(benchmark::State& state) {
    static const bool ready = SetUpOnce();
    if (!ready) {
        state.SkipWithError("the test table could not be packed");
        return;
    }
    for (auto _ : state) {
        TestTable* table = new TestTable(5);
        const int loaded = table->LoadTable(kDefinition);
        delete table;
        gLog.clear();
        if (!loaded) {
            state.SkipWithError("the test table did not load");
            return;
        }
    }
    state.counters["objects"] = 8;
}
BENCHMARK(BM_LoadAndReleaseTable)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
