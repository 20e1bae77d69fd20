// The table check at a start. Every table of the catalogue with a class of its own gets a package of
// what its class needs (stand-ins: ROM images of 0xFF bytes, a sound table and pictures of zeros, a
// definition with the objects its class names) in a data folder of the benchmark's own. A first run
// checks them all: each is loaded whole on a scratch table, and the answers are kept in the cache
// folder. Then the check as the next start runs it: nothing of this run kept in memory, the cache
// folder's answers taken for the unchanged packages. Target: under 1 s for 100 packages
// (target_ratio: the time for 100 over 1 s). A second benchmark times the check of one changed
// package: its whole load.

#include "menus/TableCatalogue.h"
#include "menus/TableCheck.h"
#include "menus/TableCheckCache.h"
#include "menus/TableClassFactory.h"

#include "../tests/support/StandInTable.h"
#include "TableBenchFiles.h"
#include "engine/RezWriter.h"
#include "table/TableNeeds.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<int> gTables;

int32_t GlobalIndexOf(RSID rsid) {
    const int32_t high = int32_t(uint32_t(rsid) >> 16);
    return high != 0 ? high : int32_t(rsid);
}

void WriteArchive(const std::string& path, const RezWriterArchive& archive) {
    std::vector<uint8_t> image;
    std::string why;
    if (RezWriter_Image(archive, &image, &why)) RezWriter_WriteFile(image, table_bench::gFolder + "/" + path);
}

RezWriterArchive RawArchive(int32_t first, int count) {
    RezWriterArchive a;
    a.first = first;
    a.entries.resize(size_t(count));
    for (RezWriterEntry& e : a.entries) {
        e.type = 1;
        e.bytes = {1};
    }
    return a;
}

// The table's package of stand-ins and its enum file; false for a table whose class refuses it
// whatever it holds, or that lives in an outside library.
bool PackTable(int id) {
    char refusal[512] = {};
    if (!TableFactory_FindClass(id, nullptr) || GetTablePackageNumber(id) <= 0 || !GetTablePackageFile(id) ||
        !TableFactory_ClassReady(id, refusal, int(sizeof refusal)))
        return false;
    TableNeed needs[kTableNeedsMax];
    const int count = TableFactory_ClassNeeds(id, needs, 0, kTableNeedsMax);
    const int32_t first = GetTablePackageNumber(id);
    int32_t last = first;
    bool runsRom = false;
    std::map<RSID, std::vector<uint8_t>> bytes;
    std::vector<std::string> objects;
    for (int i = 0; i < count; ++i) {
        const TableNeed& need = needs[i];
        if (need.kind == TableNeedKind::Object) {
            objects.push_back(need.name);
            continue;
        }
        if (!need.required) continue;
        const bool rom = need.romSource >= 0;
        runsRom |= rom;
        for (int k = 0; k < (need.count > 0 ? need.count : 1); ++k) {
            bytes[need.rsid + RSID(k)].assign(need.size ? need.size : 16, rom ? 0xFF : 0x00);
            if (GlobalIndexOf(need.rsid + RSID(k)) > last) last = GlobalIndexOf(need.rsid + RSID(k));
        }
    }
    const std::string definition = stand_in_table::Definition(id, runsRom, objects);
    bytes[RSID((uint32_t(first) << 16) | 1)].assign(definition.begin(), definition.end());
    RezWriterArchive archive;
    archive.first = first;
    archive.entries.resize(size_t(last - first + 1));
    for (auto& [rsid, data] : bytes) {
        const int32_t package = int32_t(uint32_t(rsid) >> 16);
        RezWriterEntry* entry = &archive.entries[size_t((package ? package : int32_t(rsid)) - first)];
        if (package) {
            entry->isPackage = true;
            if (entry->members.size() <= (rsid & 0xFFFF)) entry->members.resize((rsid & 0xFFFF) + 1);
            for (RezWriterEntry& member : entry->members) member.type = 1;
            entry = &entry->members[rsid & 0xFFFF];
        }
        entry->type = 1;
        entry->bytes = std::move(data);
    }
    std::string file = std::string("PC11/") + GetTablePackageFile(id);
    for (char& ch : file)
        if (ch == '\\') ch = '/';
    WriteArchive(file, archive);
    table_bench::WriteFile(std::string("PC11/Resource/Tables/") + GetTableEnumFile(id),
                           stand_in_table::Enums(id, first, last));
    return true;
}

bool SetUpOnce() {
    if (!table_bench::EnterFolder("tablecheck")) return false;
    setenv("XDG_CACHE_HOME", (table_bench::gFolder + "/cache").c_str(), 1);
    setenv("HOME", (table_bench::gFolder + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (table_bench::gFolder + "/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (table_bench::gFolder + "/config").c_str(), 1);
    // The game's own table sounds, which every load reads.
    table_bench::WriteFile("PC11/Resource/Tables/.keep", "");
    WriteArchive("PC11/Resource/GenTableSounds.rez", RawArchive(150, 4));
    WriteArchive("PC11/Resource/Sound.rez", RawArchive(8505, 2));
    RegisterTableClasses();
    for (int id = kFirstMachineId; id <= kLastMachineId; ++id)
        if (PackTable(id)) gTables.push_back(id);
    // The first start: every table loaded, the answers kept.
    std::fflush(stdout);
    const int out = dup(1);
    std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    const int code = TableCheck_Main(0, nullptr);
    std::fflush(stdout);
    if (quiet) dup2(out, 1);
    close(out);
    return code == 0 && !gTables.empty();
}

void BM_CheckOfUnchangedPackages(benchmark::State& state) {
    static const bool ready = SetUpOnce();
    if (!ready) {
        state.SkipWithError("the tables' packages could not be made or were not all offered");
        return;
    }
    int offered = 0;
    for (auto _ : state) {
        // A new start: nothing of this run kept, the cache folder's file read again.
        TableCheck_Forget();
        offered = 0;
        for (int id : gTables) offered += IsTableAvailable(id);
    }
    state.counters["tables"] = double(gTables.size());
    state.counters["offered"] = offered;
    // Seconds for 100 tables over the 1 s the start may take for them.
    state.counters["target_ratio"] =
        benchmark::Counter(double(gTables.size()) / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CheckOfUnchangedPackages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckOfAChangedPackage(benchmark::State& state) {
    static const bool ready = SetUpOnce();
    if (!ready) {
        state.SkipWithError("the tables' packages could not be made");
        return;
    }
    for (auto _ : state) {
        // Nothing kept anywhere: the table is loaded whole again.
        TableCheck_Forget();
        TableCheckCache_Clear();
        IsTableAvailable(gTables.front());
    }
}
BENCHMARK(BM_CheckOfAChangedPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    table_bench::RunBenchmarksAndExit();
}
