#include "menus/TableCheck.h"

#include "boards/EmuTableSetup.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuStateFile.h"
#include "engine/CPCHeapManager.h"
#include "engine/CSettingsFile.h"
#include "engine/FileIO.h"
#include "engine/KeyedFile.h"
#include "engine/RezIndex.h"
#include "engine/Str.h"
#include "host/DebugOutput.h"
#include "menus/TableCatalogue.h"
#include "menus/TableClassFactory.h"
#include "platform/ResourcePackages.h"
#include "platform/TextureLoader.h"
#include "table/PBDefinitionReader.h"
#include "table/TableGlobals.h"
#include "table/TableMachine.h"
#include "table/TableRoms.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace table_check {

void SetReason(TableCheck* c, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SetReason(TableCheck* c, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(c->reason, sizeof c->reason, format, ap);
    va_end(ap);
}

std::string Thousands(uint64_t value) {
    char text[32];
    StrFormatThousands(text, int(sizeof text) - 1, value);
    return text;
}

std::string Id(RSID rsid) {
    char text[24];
    TableNeed_FormatId(rsid, text, int(sizeof text));
    return text;
}

std::string Ids(const TableNeed& need) {
    char text[48];
    TableNeed_FormatIds(need, text, int(sizeof text));
    return text;
}

std::string Describe(const TableNeed& need) {
    char text[96];
    TableNeed_Describe(need, text, int(sizeof text));
    return text;
}

// "262,144 bytes" or "at least 327,680 bytes".
std::string WantedSize(const TableNeed& need) {
    return (need.atLeast ? "at least " : "") + Thousands(need.size) + " bytes";
}

// The machine's board; of a class that runs the rules itself, without a ROM, that too.
std::string BoardText(int id) {
    const EmuFamily family = EmuSetup_FamilyOf(id);
    if (family == EmuFamily::None) return "none";
    std::string board = EmuSetup_FamilyName(family);
    if (family == EmuFamily::OutsideLibrary || !TableFactory_FindClass(id, nullptr)) return board;
    TableNeed needs[kTableNeedsMax];
    const int count = TableFactory_ClassNeeds(id, needs, 0, kTableNeedsMax);
    bool rom = false;
    for (int i = 0; i < count; ++i) rom |= needs[i].romSource >= 0 && needs[i].required;
    return rom ? board : board + ", the class runs the rules (no ROM)";
}

bool SizeFits(const TableNeed& need, uint32_t size) {
    if (need.size == 0) return true;
    return need.atLeast ? size >= need.size : size == need.size;
}

// What one resource's check says of it, for the player ("its package lacks the CPU ROM image
// (package 4285, item 0)"); of a run, of the first item that is not there in its size.
std::string Problem(const TableCheckItem& item) {
    TableNeed one = item.need;
    one.count = 1;
    const std::string what = Describe(one);
    const std::string id = Id(item.need.rsid + RSID(item.badItem > 0 ? item.badItem : 0));
    if (item.state == TableResourceState::WrongSize)
        return "the " + what + " in its package (" + id + ") has " + Thousands(item.foundSize) +
               " bytes, not " + WantedSize(item.need);
    if (item.state == TableResourceState::Damaged)
        return "the " + what + " in its package (" + id +
               ") does not read: make the package again with rezpack";
    return "its package lacks the " + what + " (" + id + ")";
}

} // namespace table_check

namespace table_check {

// "PC11\Resource\T.rez" as the player's system writes paths.
std::string Slashed(const char* path) {
    std::string out = path ? path : "";
    for (char& ch : out)
        if (ch == '\\') ch = '/';
    return out;
}

void Say(char* out, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Say(char* out, int size, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(out, size_t(size), format, ap);
    va_end(ap);
}

// The global index a resource id reads from: its package's, or its own.
int32_t GlobalIndexOf(RSID rsid) {
    const int32_t high = int32_t(uint32_t(rsid) >> 16);
    return high != 0 ? high : int32_t(rsid);
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>* out) {
    FILE* f = FileIO_OpenMapped(path, "rb");
    if (!f) return false;
    struct stat info = {};
    const bool file = fstat(fileno(f), &info) == 0 && S_ISREG(info.st_mode);
    out->clear();
    uint8_t piece[4096];
    size_t n;
    while (file && (n = std::fread(piece, 1, sizeof piece, f)) > 0) out->insert(out->end(), piece, piece + n);
    const bool ok = file && !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The package as the check reads it. What the class needs (ROM images, sound table, states) is
// kept once read, for the load's steps and the scratch machine read it again; the rest (meshes,
// textures) is read when asked and let go.
struct PackageBytes {
    RezIndex index;
    std::map<RSID, std::vector<uint8_t>> kept;

    // The unpacked bytes of a found entry, or null when they do not read.
    const std::vector<uint8_t>* Read(RSID rsid, const RezIndex::Entry& entry, bool keep,
                                     std::vector<uint8_t>* scratch) {
        if (const auto it = kept.find(rsid); it != kept.end()) return &it->second;
        std::vector<uint8_t>* out = keep ? &kept[rsid] : scratch;
        if (index.ReadBytes(entry, out)) return out;
        if (keep) kept.erase(rsid);
        return nullptr;
    }
};

// The bytes of a resource of the package for the scratch machine.
TableMachineBytes FromPackage(void* context, RSID rsid) {
    auto* p = static_cast<PackageBytes*>(context);
    TableMachineBytes bytes;
    const RezIndex::Entry entry = p->index.Find(rsid);
    if (!entry.found) return bytes;
    bytes.found = true;
    if (const std::vector<uint8_t>* data = p->Read(rsid, entry, true, nullptr)) {
        bytes.data = data->data();
        bytes.size = uint32_t(data->size());
    }
    return bytes;
}

// Reads one resource as a load does: its bytes unpacked, a picture decoded, the rest finished as
// its type is; the problem (for the player, with its id and what to do) when it does not.
bool ReadLikeALoad(PackageBytes& package, RSID rsid, std::string* problem) {
    const RezIndex::Entry entry = package.index.Find(rsid);
    if (!entry.found) return true; // nothing to read: the load skips it
    const std::string id = Id(rsid);
    std::vector<uint8_t> bytes;
    const std::vector<uint8_t>* read = package.Read(rsid, entry, false, &bytes);
    // FinalizeResource finishes the bytes in place, as the load does with its own copy: a kept
    // resource is finished in a copy.
    if (read && read != &bytes) bytes = *read;
    if (!read) {
        *problem =
            "the resource at " + id + " in its package does not unpack: make the package again with rezpack";
        return false;
    }
    if (entry.type == 141) {
        char why[160] = {};
        if (!Bitmap_Verify(bytes.data(), uint32_t(bytes.size()), why, int(sizeof why))) {
            *problem = "the picture at " + id + " in its package does not decode (" + why +
                       "): put there a picture made by the game's tools, or leave the item without bytes "
                       "(entry 141 0 -)";
            return false;
        }
        return true;
    }
    // Meshes are finished by the renderer; every other type here.
    if (entry.type != 142 &&
        (bytes.empty() || !FinalizeResource(bytes.data(), uint32_t(bytes.size()), int16_t(entry.type), 0))) {
        *problem = "the resource at " + id + " in its package (type " + std::to_string(entry.type) +
                   ") is of no type the game reads, or its data is damaged: make it again";
        return false;
    }
    return true;
}

// Every resource of a global index read as a load reads it (a package: each of its members).
bool ReadIndexLikeALoad(PackageBytes& package, int32_t globalIndex, std::string* problem) {
    const int members = package.index.MemberCount(globalIndex);
    if (members == -2) {
        *problem = "the package at " + std::to_string(globalIndex) +
                   " in its package file has a damaged directory: make the package again with rezpack";
        return false;
    }
    if (members < 0) return ReadLikeALoad(package, RSID(globalIndex), problem);
    for (int k = 0; k < members; ++k)
        if (!ReadLikeALoad(package, RSID((uint32_t(globalIndex) << 16) | uint32_t(k)), problem)) return false;
    return true;
}

// The rows of a definition's PBTable block that the check follows, read as the load reads them.
struct DefinitionRows {
    bool resources = false;
    std::string first, last; // the Resources row's two names
    bool emulated = false;   // an "Emulated" row: the load starts the machine
};

DefinitionRows ReadDefinitionRows(const std::vector<uint8_t>& bytes) {
    DefinitionRows rows;
    CSettingsFile file;
    int error = 0;
    if (!file.OpenText(bytes.data(), uint32_t(bytes.size()))) return rows;
    const char* found = file.FindFirstTableOfType("PBTable", &error);
    if (!found) return rows;
    char block[512];
    StrPrintf(block, int(sizeof block), "%s", found);
    if (!file.OpenTable(block, &error)) return rows;
    const int count = file.GetTableRowCount(&error);
    for (int i = 0; i < count; ++i) {
        char key[512];
        const int kind = pb_definition_read::ReadRowKey(&file, key, int(sizeof key), &error);
        if (kind < 0) break;
        if (kind == 0) continue;
        if (StrEqualNoCase(key, "Emulated")) rows.emulated = true;
        if (StrEqualNoCase(key, "Resources") && !rows.resources) {
            char first[128], last[128];
            pb_definition_read::Word(&file, first, int(sizeof first));
            pb_definition_read::Word(&file, last, int(sizeof last));
            rows.resources = true;
            rows.first = first;
            rows.last = last;
        }
        file.SkipToLineEnd();
    }
    return rows;
}

// The class's three ROM resources, from its ROM needs.
TableMachineRoms RomsOf(const TableCheck& c) {
    TableMachineRoms roms;
    roms.tableId = c.tableId;
    for (int i = 0; i < c.itemCount; ++i) {
        const TableNeed& need = c.items[i].need;
        if (need.required && need.romSource >= 0 && need.romSource < 3)
            roms.sources[need.romSource] = need.romSourceRsid;
    }
    return roms;
}

// The machine's start as the load runs it (TableMachine.h), in a scratch machine: the ROM images
// from the package, the board's set-up for the table id and every attract-mode state the package
// holds restored. -1 when no scratch machine can run now (a table is loaded); 1 when it starts;
// 0 with the problem.
int StartScratchMachine(const TableCheck& c, TableMachineSource source, void* context, std::string* problem,
                        uint32_t* stateSize = nullptr, uint32_t* nvramSize = nullptr) {
    if (gCurrentTable || TableMachine_Running()) return -1;
    // Quiet: what the scratch machine would trace is no event of the game (the check's answer
    // says what fails).
    DebugOutputSink sink = nullptr;
    void* sinkUser = nullptr;
    Host_GetDebugOutputSink(&sink, &sinkUser);
    Host_SetDebugOutputSink([](const char*, void*) {}, nullptr);
    TableMachineRoms roms = RomsOf(c);
    roms.report = false;
    char reason[512] = {};
    const int started = TableMachine_Start(roms, source, context, reason, int(sizeof reason));
    int ok = started;
    for (int i = 0; ok && i < c.itemCount; ++i) {
        const TableNeed& need = c.items[i].need;
        if (need.kind != TableNeedKind::AttractState) continue;
        for (int k = 0; ok && k < (need.count > 0 ? need.count : 1); ++k) {
            const RSID rsid = need.rsid + RSID(k);
            ok = TableMachine_RestoreState(rsid, source(context, rsid), reason, int(sizeof reason));
        }
    }
    if (ok && stateSize) {
        std::vector<uint8_t> image;
        *stateSize = Emu_SaveStateImage(&image) ? uint32_t(image.size()) : 0;
    }
    if (ok && nvramSize) {
        uint8_t* nvram = nullptr;
        *nvramSize = 0;
        if (EmuHW.GetNvram) EmuHW.GetNvram(&nvram, nvramSize);
    }
    // Stopped whatever the states did (a machine that did not start is stopped already).
    if (started) TableMachine_Stop();
    // The slots pointed into the bytes read here.
    TableRoms_ClearSlots();
    Host_SetDebugOutputSink(sink, sinkUser);
    if (!ok) *problem = reason;
    return ok;
}

// The load's steps up to the machine's start: the definition parsed, its enum file read, its
// Resources row resolved and covering what the class needs, everything the load reads read, and
// the machine started from the ROM images and attract-mode states in a scratch machine.
void CheckLoadSteps(TableCheck* c, PackageBytes& package) {
    RezIndex& index = package.index;
    const int tableId = c->tableId;
    const RSID definitionRsid = GetTableDefinitionRSID(tableId);
    const int32_t own = GlobalIndexOf(definitionRsid); // the definition's package
    const std::string definitionId = Id(definitionRsid);
    auto fail = [&](const std::string& text) {
        Say(c->loadProblem, int(sizeof c->loadProblem), "%s", text.c_str());
    };

    // The definition text: its PBTable block, its Resources and Emulated rows.
    std::vector<uint8_t> bytes;
    const RezIndex::Entry definition = index.Find(definitionRsid);
    if (!definition.found || !index.ReadBytes(definition, &bytes)) return; // the needs' check says so
    const DefinitionRows rows = ReadDefinitionRows(bytes);
    c->hasResourcesRow = rows.resources;
    Say(c->resourcesNames[0], int(sizeof c->resourcesNames[0]), "%s", rows.first.c_str());
    Say(c->resourcesNames[1], int(sizeof c->resourcesNames[1]), "%s", rows.last.c_str());

    // The enum file the row's names come from, read as the load reads it.
    const char* enumFile = GetTableEnumFile(tableId);
    std::string enumText;
    if (enumFile) {
        char path[160];
        StrPrintf(path, int(sizeof path), "PC11\\Resource\\Tables\\%s", enumFile);
        Say(c->enumPath, int(sizeof c->enumPath), "%s", Slashed(path).c_str());
        std::vector<uint8_t> text;
        c->enumFound = ReadWholeFile(path, &text);
        if (c->enumFound) enumText.assign(text.begin(), text.end());
    }
    if (c->hasResourcesRow) {
        if (!c->enumFound)
            return fail(std::string("its enum file ") + c->enumPath +
                        " is missing: write it, one \"Name, value\" a line, with the names its definition's "
                        "Resources row gives (docs/definition.md)");
        for (int end = 0; end < 2; ++end) {
            const std::string& name = end == 0 ? rows.first : rows.last;
            const int value = KeyedFile_GetValueInText(enumText.c_str(), name.c_str());
            if (value < 0)
                return fail("its definition's Resources row names \"" + name + "\", which its enum file " +
                            c->enumPath + " does not hold: add a line \"" + name + ", INDEX\" to it");
            (end == 0 ? c->resourcesFirst : c->resourcesLast) = value;
        }
        c->resourcesResolved = true;
    }

    // Every resource the class needs is read by the load: from the definition's package, or from
    // the global indices the Resources row loads (those after its first). So is an attract-mode
    // state the package holds: the load restores it.
    for (int i = 0; i < c->itemCount; ++i) {
        const TableCheckItem& item = c->items[i];
        const TableNeed& need = item.need;
        const bool held = need.kind == TableNeedKind::AttractState && item.state != TableResourceState::Missing;
        if (!need.required && !held) continue;
        for (int k = 0; k < (need.count > 0 ? need.count : 1); ++k) {
            const int32_t g = GlobalIndexOf(need.rsid + RSID(k));
            const bool loaded =
                g == own || (c->hasResourcesRow && g > c->resourcesFirst && g <= c->resourcesLast);
            if (loaded) continue;
            if (!c->hasResourcesRow)
                return fail("its definition (" + definitionId +
                            ") has no Resources row, so the load reads no " + Describe(need) + " (" +
                            Id(need.rsid + RSID(k)) + "): add \"Resources, FIRST, LAST\" " + "naming " +
                            std::to_string(own) + " and at least " + std::to_string(g) +
                            " through its enum file (docs/definition.md)");
            return fail("its definition's Resources row loads " + std::to_string(c->resourcesFirst) + " to " +
                        std::to_string(c->resourcesLast) + ", without the " + Describe(need) + " (" +
                        Id(need.rsid + RSID(k)) + "): the row must run from " + std::to_string(own) +
                        " to at least " + std::to_string(g));
        }
    }

    // What the load reads: the definition's package whole, then the row's indices in the file.
    std::string problem;
    if (!ReadIndexLikeALoad(package, own, &problem)) return fail(problem);
    if (c->hasResourcesRow)
        for (int32_t g = c->resourcesFirst + 1; g <= c->resourcesLast; ++g) {
            if (g < index.First() || g >= index.First() + index.Count() || g == own) continue;
            if (!ReadIndexLikeALoad(package, g, &problem)) return fail(problem);
        }

    // The machine, once everything it starts from is there: a class that runs a ROM starts it
    // only when its definition says "Emulated".
    for (int i = 0; i < c->itemCount; ++i)
        if (c->items[i].need.required && c->items[i].state != TableResourceState::Found) return;
    if (c->collision[0]) return;
    const EmuFamily family = EmuSetup_FamilyOf(tableId);
    const TableMachineRoms roms = RomsOf(*c);
    const bool runsRom = roms.sources[0] || roms.sources[1] || roms.sources[2];
    if (runsRom && family == EmuFamily::None)
        return fail("no emulated board of this program is set up for its machine, which runs its ROM images");
    if (!rows.emulated) {
        if (runsRom && family != EmuFamily::OutsideLibrary)
            return fail("its definition (" + definitionId +
                        ") has no \"Emulated\" row, so the load would not start its machine: add a line "
                        "\"Emulated\" to its PBTable block (docs/definition.md)");
        return;
    }
    if (family == EmuFamily::OutsideLibrary) return; // its library runs the machine
    const int started = StartScratchMachine(*c, FromPackage, &package, &problem);
    c->machinePending = started < 0;
    if (started == 0) return fail(problem);
}

// Another archive the game opens whose global indices the package's share.
void CheckCollisions(TableCheck* c) {
    const int32_t first = c->packageFirst, last = c->packageFirst + c->packageCount - 1;
    if (c->packageCount <= 0) return;
    auto overlaps = [&](const char* path, bool gameData) {
        RezIndex other;
        if (!other.Open(path, nullptr, 0) || other.Count() <= 0) return false;
        const int32_t a = other.First(), b = other.First() + other.Count() - 1;
        if (a > last || b < first) return false;
        Say(c->collision, int(sizeof c->collision),
            "its package's global indices %d to %d overlap those of %s (%d to %d), which the game opens too, "
            "so "
            "it cannot open the package: %s",
            int(first), int(last), Slashed(path).c_str(), int(a), int(b),
            gameData ? "make the package again from the first index docs/tables.md gives the table, so that it "
                       "takes only its own indices"
                     : "each table's package takes only its own indices (docs/tables.md)");
        return true;
    };
    for (const char* const* name = GameArchiveNames(); *name; ++name) {
        char path[160];
        StrPrintf(path, int(sizeof path), "PC11\\Resource\\%s", *name);
        if (overlaps(path, true)) return;
    }
    for (int id = kFirstMachineId; id <= kLastMachineId; ++id) {
        const char* file = GetTablePackageFile(id);
        if (GetTablePackageNumber(id) <= 0 || !file ||
            std::strcmp(file, GetTablePackageFile(c->tableId)) == 0)
            continue;
        char path[160];
        StrPrintf(path, int(sizeof path), "PC11\\%s", file);
        if (overlaps(path, false)) return;
    }
}

// What a check read from the files, kept while they stay as they were.
struct Remembered {
    std::string signature; // the package and what the class needs
    std::string archives;  // every archive of the resource folder (for the overlaps)
    TableCheck check;
};

std::map<int, Remembered>& Memory() {
    static std::map<int, Remembered> memory;
    return memory;
}

// The files a check reads and the needs it checks them for.
// Every archive of the resource folder (the package, the game's own, the other tables'), each
// with its identity on disk: an archive added, removed or replaced changes it.
std::string ArchivesStamp() {
    char folder[1024];
    if (!FileIO_MapPath("PC11\\Resource", folder, sizeof folder)) return "-";
    std::error_code error;
    std::vector<std::string> archives;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 4 || !StrEqualNoCase(name.substr(name.size() - 4).c_str(), ".rez")) continue;
        archives.push_back(name + "=" + TableCheck_FileStamp((std::string(folder) + "/" + name).c_str()));
    }
    std::sort(archives.begin(), archives.end());
    std::string s;
    for (const std::string& archive : archives) s += archive + ";";
    return s;
}

std::string Signature(const TableCheck& c) {
    char here[1024] = {};
    if (!getcwd(here, sizeof here)) here[0] = '\0';
    std::string s = std::string(here) + ";" + TableCheck_FileStamp(c.packagePath) + ";";
    // The enum file is small: its text itself, so that a change of it shows however soon it comes.
    std::vector<uint8_t> enumText;
    if (const char* enumFile = GetTableEnumFile(c.tableId))
        s += ReadWholeFile(("PC11\\Resource\\Tables\\" + std::string(enumFile)).c_str(), &enumText)
                 ? std::string(enumText.begin(), enumText.end()) + ";"
                 : std::string("-;");
    for (int i = 0; i < c.itemCount; ++i) {
        const TableNeed& n = c.items[i].need;
        s += std::to_string(n.rsid) + "," + std::to_string(int(n.kind)) + "," + std::to_string(n.required) +
             "," + std::to_string(n.atLeast) + "," + std::to_string(n.size) + "," + std::to_string(n.count) +
             ";";
    }
    return s;
}

// The package, the needs' resources, the other archives and the load's steps.
void CheckPackage(TableCheck* c) {
    PackageBytes package;
    RezIndex& index = package.index;
    char problem[128] = {};
    c->packageFound = index.Open(c->packagePath, problem, int(sizeof problem)) != 0;
    if (!c->packageFound) {
        if (std::strcmp(problem, "not found") != 0)
            StrPrintf(c->packageProblem, int(sizeof c->packageProblem), "%s", problem);
        return;
    }
    c->packageFirst = index.First();
    c->packageCount = index.Count();
    for (int i = 0; i < c->itemCount; ++i) {
        TableCheckItem& item = c->items[i];
        item.state = TableResourceState::Found;
        for (int k = 0; k < (item.need.count > 0 ? item.need.count : 1); ++k) {
            const RSID rsid = item.need.rsid + RSID(k);
            const RezIndex::Entry entry = index.Find(rsid);
            TableResourceState state = TableResourceState::Found;
            if (!entry.found)
                state = TableResourceState::Missing;
            else if (!SizeFits(item.need, entry.unpackedSize))
                state = TableResourceState::WrongSize;
            else if (!package.Read(rsid, entry, true, nullptr))
                state = TableResourceState::Damaged;
            if (k == 0 || state != TableResourceState::Found) item.foundSize = entry.unpackedSize;
            if (state == TableResourceState::Found) continue;
            item.state = state;
            item.badItem = int16_t(k);
            break;
        }
        if (item.state == TableResourceState::Damaged && item.need.required && c->damagedItem < 0)
            c->damagedItem = i;
    }
    CheckCollisions(c);
    CheckLoadSteps(c, package);
}

// What the steps allocate as the load does (the definition's text, the scratch machine) comes from
// the OBJECT heap and goes back to it.
void CheckFiles(TableCheck* c) {
    CPCHeapManager* heaps = CPCHeapManager::GetInstance();
    const int pushed = heaps ? heaps->PushHeap(kHeapObject) : 0;
    CheckPackage(c);
    if (pushed) heaps->PopHeap();
}

// The last answer of the check of each table: offered or not.
std::map<int, bool>& Answers() {
    static std::map<int, bool> answers;
    return answers;
}

} // namespace table_check

void TableCheck_Forget() {
    table_check::Memory().clear();
    table_check::Answers().clear();
}

std::string TableCheck_FileStamp(const char* path) {
    char mapped[1024];
    struct stat info = {};
    if (!path || !FileIO_MapPath(path, mapped, sizeof mapped) || stat(mapped, &info) != 0) return std::string();
    // A file replaced by one of the same size is told by its inode and its times of change.
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + "/" + std::to_string(info.st_size) +
           "/" + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + "/" +
           std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec);
}

namespace table_check {

void RunCheck(int tableId, TableCheck* out) {
    if (!out) return;
    *out = TableCheck{};
    TableCheck* c = out;
    c->tableId = tableId;
    if (tableId == 0) return SetReason(c, "The test table is not offered.");
    if (!IsCatalogueId(tableId)) return SetReason(c, "There is no table %d.", tableId);
    const char* title = *GetTableTitle(tableId) ? GetTableTitle(tableId) : "This table";
    c->classBuilt = TableFactory_FindClass(tableId, &c->className) != 0;
    const char* packageFile = GetTablePackageFile(tableId);
    if (GetTablePackageNumber(tableId) <= 0 || !packageFile)
        return SetReason(c,
                         "%s cannot be played: the game has no resource package for it (docs/tables.md), so no "
                         "files of yours can make it playable.",
                         title);
    StrPrintf(c->packagePath, int(sizeof c->packagePath), "PC11\\%s", packageFile);
    const std::string shownPath = Slashed(c->packagePath);

    // What the table needs: its definition, then what its class's profile names.
    TableNeed needs[kTableNeedsMax + 1];
    TableNeed definition;
    definition.rsid = GetTableDefinitionRSID(tableId);
    definition.kind = TableNeedKind::Definition;
    needs[0] = definition;
    const int count = c->classBuilt ? TableFactory_ClassNeeds(tableId, needs, 1, kTableNeedsMax + 1) : 1;
    for (int i = 0; i < count; ++i) c->items[i].need = needs[i];
    c->itemCount = count;

    if (!c->classBuilt)
        return SetReason(c, "%s is not available yet: its table class %s is not built.", title,
                         c->className ? c->className : "(none)");
    const std::string signature = Signature(*c);
    Remembered& kept = Memory()[tableId];
    // A machine's start that could not be tried while a table was loaded is tried once none is.
    const bool machineFree = !gCurrentTable && !TableMachine_Running();
    const std::string archives = ArchivesStamp();
    bool again = kept.signature != signature || (kept.check.machinePending && machineFree);
    if (!again && kept.archives != archives) {
        // Another archive came, went or changed: the whole check again only when the overlaps
        // it finds are others.
        TableCheck overlaps = kept.check;
        overlaps.collision[0] = '\0';
        CheckCollisions(&overlaps);
        again = std::strcmp(overlaps.collision, kept.check.collision) != 0;
    }
    if (again) {
        CheckFiles(c);
        kept.signature = signature;
        kept.check = *c;
    } else {
        *c = kept.check;
    }
    kept.archives = archives;
    if (!c->packageFound && c->packageProblem[0])
        return SetReason(c,
                         "%s cannot be played: its package %s is %s. Make it again with rezpack (README.md, "
                         "\"Adding a table\").",
                         title, shownPath.c_str(), c->packageProblem);
    if (!c->packageFound) return SetReason(c, "%s is missing its package %s.", title, shownPath.c_str());

    char classReason[512] = {};
    const int ready = TableFactory_ClassReady(tableId, classReason, int(sizeof classReason));
    const size_t reasonLength = std::strlen(classReason);
    if (reasonLength > 0 && classReason[reasonLength - 1] == '.') classReason[reasonLength - 1] = '\0';
    if (!ready)
        return SetReason(c, "%s cannot be played: %s.", title,
                         classReason[0] ? classReason : "the table class refused it");
    // The resources it cannot start without.
    int problems = 0, first = -1;
    bool othersMissing = true; // every problem after the first is a resource that is not there
    for (int i = 0; i < c->itemCount; ++i) {
        const TableCheckItem& item = c->items[i];
        if (!item.need.required || item.state == TableResourceState::Found) continue;
        if (problems++ == 0)
            first = i;
        else if (item.state != TableResourceState::Missing)
            othersMissing = false;
    }
    if (problems == 1)
        return SetReason(c, "%s cannot be played: %s.", title, Problem(c->items[first]).c_str());
    if (problems > 1)
        return SetReason(c, "%s cannot be played: %s, and %d more resource%s %s (--check-tables lists them).",
                         title, Problem(c->items[first]).c_str(), problems - 1,
                         problems == 2 ? " is" : "s are",
                         othersMissing ? "missing" : "missing, damaged or of the wrong size");
    if (c->collision[0]) return SetReason(c, "%s cannot be played: %s.", title, c->collision);
    if (c->loadProblem[0]) return SetReason(c, "%s cannot be played: %s.", title, c->loadProblem);
    c->offered = true;
}

} // namespace table_check

void TableCheck_Run(int tableId, TableCheck* out) {
    table_check::RunCheck(tableId, out);
    if (out) table_check::Answers()[tableId] = out->offered;
}

int TableCheck_LastAnswer(int tableId) {
    const auto& answers = table_check::Answers();
    const auto it = answers.find(tableId);
    return it == answers.end() ? -1 : it->second ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// The check command
// ---------------------------------------------------------------------------------------------

namespace table_check {

const char* StateText(const TableCheckItem& item) {
    switch (item.state) {
    case TableResourceState::Found:
        return "found";
    case TableResourceState::WrongSize:
        return "wrong size";
    case TableResourceState::Damaged:
        return "damaged";
    case TableResourceState::Missing:
        break;
    }
    return "missing";
}

// What the table does without an optional resource.
const char* WithoutIt(const TableNeed& need) {
    if (need.kind == TableNeedKind::ReferencePicture || need.kind == TableNeedKind::DisplayPage)
        return "our own drawing stands in";
    return need.note ? need.note : "the table starts without it";
}

void PrintTable(const TableCheck& c) {
    const int id = c.tableId;
    const std::string board = BoardText(id);
    std::printf("%3d %s\n", id, GetTableTitle(id));
    std::printf("    class %s%s; board %s\n", c.className ? c.className : "(none)",
                c.classBuilt ? "" : " (not built)", board.c_str());
    if (!c.packagePath[0]) {
        std::printf("    package: none of its own\n");
    } else if (c.packageFound) {
        std::printf("    package %s: found, indices %d to %d\n", Slashed(c.packagePath).c_str(),
                    int(c.packageFirst), int(c.packageFirst + c.packageCount - 1));
    } else {
        std::printf("    package %s: %s\n", Slashed(c.packagePath).c_str(),
                    c.packageProblem[0] ? c.packageProblem : "missing");
    }
    for (int i = 0; i < c.itemCount; ++i) {
        const TableCheckItem& item = c.items[i];
        std::string what = Describe(item.need);
        if (!item.need.required) what += " (optional)";
        std::string state = StateText(item);
        if (item.need.count > 1 && item.state != TableResourceState::Found && item.badItem >= 0)
            state += " from " + Id(item.need.rsid + RSID(item.badItem));
        if (item.state == TableResourceState::Found && item.need.size != 0)
            state += ", " + Thousands(item.foundSize) + " bytes";
        if (item.state == TableResourceState::WrongSize)
            state += ": " + Thousands(item.foundSize) + " bytes, the table wants " + WantedSize(item.need);
        else if (item.state == TableResourceState::Missing && item.need.size != 0 && item.need.required)
            state += " (" + WantedSize(item.need) + ")";
        if (!item.need.required && item.state != TableResourceState::Found)
            state += std::string(": ") + WithoutIt(item.need);
        std::printf("      %-9s %-36s %s\n", Ids(item.need).c_str(), what.c_str(), state.c_str());
    }
    if (c.packageFound && c.classBuilt) {
        if (c.hasResourcesRow && c.resourcesResolved)
            std::printf("    definition: its Resources row loads %d to %d\n", int(c.resourcesFirst),
                        int(c.resourcesLast));
        else if (c.hasResourcesRow)
            std::printf("    definition: its Resources row names %s to %s, which its enum file does not give\n",
                        c.resourcesNames[0], c.resourcesNames[1]);
        if (c.enumPath[0])
            std::printf("    enum file %s: %s\n", c.enumPath, c.enumFound ? "found" : "missing");
    }
    if (!c.offered)
        std::printf("    not offered: %s\n", c.reason);
    else
        std::printf("    offered\n");
}

// Whether an argument names the table: its id or its title (any case).
bool Names(const char* argument, int id) {
    char* end = nullptr;
    const long n = std::strtol(argument, &end, 10);
    if (end != argument && *end == '\0') return n == id;
    return StrEqualNoCase(argument, GetTableTitle(id));
}

} // namespace table_check

int TableCheck_Main(int argc, char** argv) {
    using namespace table_check;
    char folder[1024];
    struct stat info = {};
    if (!FileIO_MapPath("PC11\\Resource", folder, sizeof folder) || stat(folder, &info) != 0 ||
        !S_ISDIR(info.st_mode)) {
        std::fprintf(
            stderr,
            "pinball --check-tables: this folder holds no PC11/Resource: run it from the data folder "
            "(cd build/data && ../pinball --check-tables)\n");
        return 2;
    }
    RegisterTableClasses();
    std::vector<int> ids;
    for (int id = kFirstMachineId; id <= kLastMachineId; ++id) {
        // Without names, the tables with a package of their own; a name may pick any table.
        if (argc <= 0 && (GetTablePackageNumber(id) <= 0 || !GetTablePackageFile(id))) continue;
        if (argc > 0 && !*GetTableTitle(id)) continue;
        bool wanted = argc <= 0;
        for (int a = 0; a < argc && !wanted; ++a) wanted = Names(argv[a], id);
        if (wanted) ids.push_back(id);
    }
    for (int a = 0; a < argc; ++a) {
        bool known = false;
        for (int id : ids) known |= Names(argv[a], id);
        if (!known) {
            std::fprintf(stderr, "pinball --check-tables: no table is named %s\n", argv[a]);
            return 2;
        }
    }
    std::printf("The tables of this data folder: for each, its class, its package and what the package\n"
                "must hold (resource ids package:item, or a global index).\n\n");
    int offered = 0;
    std::string unoffered;
    for (int id : ids) {
        TableCheck c;
        TableCheck_Run(id, &c);
        PrintTable(c);
        std::printf("\n");
        if (c.offered) ++offered;
        if (!c.offered && (c.packageFound || c.packageProblem[0]))
            unoffered += (unoffered.empty() ? "" : ", ") + std::string(GetTableTitle(id)) + " (" +
                         std::to_string(id) + ")";
    }
    std::printf("%d of %d tables are offered.\n", offered, int(ids.size()));
    if (!unoffered.empty())
        std::printf("Not offered although their package is here: %s.\n", unoffered.c_str());
    return unoffered.empty() ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// The table list (docs/tables.md)
// ---------------------------------------------------------------------------------------------

namespace table_check {

// The ids the list shows: every table with a package of its own or a class of its own.
bool Listed(int id) {
    if (GetTablePackageNumber(id) > 0 && GetTablePackageFile(id)) return true;
    const char* name = GetTableClassName(id);
    return name && std::strcmp(name, kFallbackTableClass) != 0;
}

// A source of ROM images of 0xFF bytes in the sizes the class's needs give, and of no states: the
// machine of a table from power-on, as docs/tables.md measures it.
struct BlankRoms {
    const TableCheck* check;
    std::map<RSID, std::vector<uint8_t>> made;
};

TableMachineBytes BlankRom(void* context, RSID rsid) {
    auto* roms = static_cast<BlankRoms*>(context);
    TableMachineBytes bytes;
    uint32_t size = 1;
    for (int i = 0; i < roms->check->itemCount; ++i) {
        const TableNeed& need = roms->check->items[i].need;
        if (rsid < need.rsid || rsid >= need.rsid + RSID(need.count > 0 ? need.count : 1)) continue;
        if (need.romSource < 0) return bytes; // a state, a picture: not there
        if (need.size) size = need.size;
    }
    std::vector<uint8_t>& data = roms->made[rsid];
    if (data.empty()) data.assign(size, 0xFF);
    bytes.found = true;
    bytes.data = data.data();
    bytes.size = uint32_t(data.size());
    return bytes;
}

// The sizes of the state a table's machine saves and of its NVRAM, from its machine started in a
// scratch machine; false when it does not start so (no board of this program, a table loaded).
bool MachineSizes(const TableCheck& c, uint32_t* stateSize, uint32_t* nvramSize) {
    *stateSize = *nvramSize = 0;
    const EmuFamily family = EmuSetup_FamilyOf(c.tableId);
    const TableMachineRoms sources = RomsOf(c);
    if (family == EmuFamily::None || family == EmuFamily::OutsideLibrary ||
        !(sources.sources[0] || sources.sources[1] || sources.sources[2]))
        return false;
    CPCHeapManager* heaps = CPCHeapManager::GetInstance();
    const int pushed = heaps ? heaps->PushHeap(kHeapObject) : 0;
    BlankRoms roms{&c, {}};
    std::string problem;
    const bool ok = StartScratchMachine(c, BlankRom, &roms, &problem, stateSize, nvramSize) == 1;
    if (pushed) heaps->PopHeap();
    return ok;
}

// The global indices a table's package holds: from its own package on, up to the highest index
// of what its class needs.
int32_t LastIndexOf(const TableCheck& c) {
    int32_t last = GetTablePackageNumber(c.tableId);
    for (int i = 0; i < c.itemCount; ++i) {
        const TableNeed& need = c.items[i].need;
        const int32_t g = GlobalIndexOf(need.rsid + RSID(need.count > 1 ? need.count - 1 : 0));
        if (g > last) last = g;
    }
    return last;
}

std::string Cell(const std::string& text) {
    std::string out;
    for (char ch : text) out += ch == '|' ? std::string("\\|") : std::string(1, ch);
    return out;
}

} // namespace table_check

std::string TableCheck_Markdown() {
    using namespace table_check;
    RegisterTableClasses();
    std::string md;
    md += "# The tables and what their packages hold\n\n";
    md += "<!-- Made by tools/tabledocs from the table classes' profiles: do not edit by hand. -->\n\n";
    md +=
        "The build writes this list (`build/docs/tables.md`) with `tools/tabledocs` from the table classes'\n"
        "profiles, the lists the table catalogue checks before it offers a table and that\n"
        "`pinball --check-tables` prints; a test fails when this copy differs from it (`cmake --build build\n"
        "--target tables_doc` writes it here again). How to make a package: README.md, \"Adding a "
        "table\".\n\n";
    md += "A resource id `P:I` is item I of the package at global index P; a plain number is the resource at "
          "that\n"
          "global index outside packages. A package file holds the global indices from its manifest's "
          "`first` on.\n"
          "*needed*: the table is not offered without it; *optional*: the table starts without it.\n"
          "The enum file names the definition's resources (docs/definition.md: the rows of a definition,\n"
          "its `Resources` row and the enum file).\n\n"
          "An *attract-mode state* is a snapshot of the table's machine running its attract mode, in\n"
          "the game's state format, of the size given here. Without one the machine starts from\n"
          "power-on and boots first; once booted, the game writes the state it reached to the data\n"
          "folder as the machine's state file (`Log.txt` names it), which the package can then take.\n"
          "The *NVRAM defaults* are the machine's non-volatile memory (settings, audits, high scores)\n"
          "as its factory reset leaves it, of the size given here; without them the machine sets its\n"
          "own. README.md, \"Adding a table\", says more.\n\n";
    md += "## The tables\n\n| id | title | board | class | package file |\n|---:|---|---|---|---|\n";
    std::vector<int> ids;
    for (int id = kFirstMachineId; id <= kLastMachineId; ++id)
        if (Listed(id)) ids.push_back(id);
    for (int id : ids) {
        const char* file = GetTablePackageFile(id);
        const bool own = GetTablePackageNumber(id) > 0 && file;
        md += "| " + std::to_string(id) + " | " + Cell(GetTableTitle(id)) + " | " + BoardText(id) + " | `" +
              (GetTableClassName(id) ? GetTableClassName(id) : "") + "` | " +
              (own ? "`PC11\\" + std::string(file) + "`" : std::string("none of its own")) + " |\n";
    }
    md += "\n## What each package holds\n";
    for (int id : ids) {
        TableCheck c;
        TableCheck_Run(id, &c);
        md += "\n### " + std::to_string(id) + " " + Cell(GetTableTitle(id)) + "\n\n";
        md += std::string("`") + (c.className ? c.className : "") + "`" +
              (c.classBuilt ? "" : " (not built)") + ", board " + BoardText(id);
        if (!c.packagePath[0]) {
            md += ". No package of its own: the table is not offered.\n";
            continue;
        }
        md += ", package `" + std::string(c.packagePath) + "`";
        if (const char* enumFile = GetTableEnumFile(id))
            md += ", enum file `PC11\\Resource\\Tables\\" + std::string(enumFile) + "`";
        md += ".\n\n";
        if (!c.classBuilt) {
            md += "Its class is not built: the table is not offered.\n";
            continue;
        }
        md += "Global indices " + std::to_string(GetTablePackageNumber(id)) + " to " +
              std::to_string(LastIndexOf(c)) + " (the manifest's `first` and the last index it reaches).\n\n";
        uint32_t stateSize = 0, nvramSize = 0;
        MachineSizes(c, &stateSize, &nvramSize);
        md += "| resource | what | size | |\n|---|---|---|---|\n";
        for (int i = 0; i < c.itemCount; ++i) {
            const TableNeed& need = c.items[i].need;
            std::string what = Describe(need);
            if (need.note &&
                (need.required || need.kind == TableNeedKind::ReferencePicture ||
                 need.kind == TableNeedKind::DisplayPage || need.kind == TableNeedKind::DisplayPicture))
                what += ": " + std::string(need.note);
            std::string size = need.size ? WantedSize(need) : "";
            if (need.kind == TableNeedKind::AttractState && stateSize) size = Thousands(stateSize) + " bytes";
            if (need.kind == TableNeedKind::NvramDefaults && nvramSize) size = Thousands(nvramSize) + " bytes";
            if (need.count > 1 && !size.empty()) size += " each";
            const std::string status = need.required ? "needed" : "optional: " + std::string(WithoutIt(need));
            md += "| `" + Ids(need) + "` | " + Cell(what) + " | " + size + " | " + Cell(status) + " |\n";
        }
    }
    return md;
}
