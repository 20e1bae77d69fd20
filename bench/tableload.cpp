// Table load: loading the test table (eight playfield objects of recording doubles, three balls,
// a lamp set, a script blob and a Dil placement) from its .rez package and releasing it again,
// per load-and-release pair. The target is below 50 ms.
#include <benchmark/benchmark.h>

#include "../tests/table/TableDoubles.h"
#include "TableBenchFiles.h"

namespace {

using namespace table_test;
using table_bench::Pack;
using table_bench::WriteFile;

bool SetUpOnce() {
    if (!table_bench::EnterFolder("tableload")) return false;
    CPCHeapManager::GetInstance()->PushHeap(kHeapResource);
    InitResourceTables();
    for (const auto& [name, bytes] : GlobalFiles()) WriteFile(name, bytes);
    for (const auto& [name, bytes] : TableFiles(kDefinitionText, ScriptsOfTheTable())) WriteFile(name, bytes);
    WriteFile("PC11/Resource/Tables/TestTable_Enums.csv", TestTableEnums());
    for (const ArchiveSpec& a : GlobalArchives())
        if (!Pack(a.name, a.manifest)) return false;
    if (!Pack(TableArchive().name, TableArchive().manifest)) return false;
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
