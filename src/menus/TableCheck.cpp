#include "menus/TableCheck.h"

#include "boards/EmuTableSetup.h"
#include "emu/core/EmuStateFile.h"
#include "engine/FileIO.h"
#include "engine/RezIndex.h"
#include "engine/Str.h"
#include "menus/TableCatalogue.h"
#include "menus/TableClassFactory.h"
#include "platform/ResourcePackages.h"
#include "platform/TextureLoader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    for (int i = 0; i < count; ++i) rom |= needs[i].kind == TableNeedKind::CpuRom && needs[i].required;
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

std::string Trim(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t' || text[a] == '\r')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r')) --b;
    return text.substr(a, b - a);
}

std::vector<std::string> Lines(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines(1);
    for (uint8_t ch : bytes) {
        if (ch == '\n')
            lines.emplace_back();
        else if (ch != 0)
            lines.back() += char(ch);
    }
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
        const size_t comma = line.find(',', from);
        fields.push_back(
            Trim(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
        if (comma == std::string::npos) return fields;
        from = comma + 1;
    }
}

// The value of a name in an enum file's text, as the loader reads it ("Name, value" a line, the
// name matched exactly); false when no line names it.
bool EnumValue(const std::vector<std::string>& lines, const std::string& name, int32_t* value) {
    for (const std::string& line : lines) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() < 2 || f[0] != name) continue;
        char* end = nullptr;
        const long v = std::strtol(f[1].c_str(), &end, 10);
        if (end == f[1].c_str()) continue;
        *value = int32_t(v);
        return true;
    }
    return false;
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

// Reads one resource as a load does: its bytes unpacked, a picture decoded, the rest finished as
// its type is; the problem (for the player, with its id and what to do) when it does not.
bool ReadLikeALoad(RezIndex& index, RSID rsid, std::string* problem) {
    const RezIndex::Entry entry = index.Find(rsid);
    if (!entry.found) return true; // nothing to read: the load skips it
    const std::string id = Id(rsid);
    std::vector<uint8_t> bytes;
    if (!index.ReadBytes(entry, &bytes)) {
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
bool ReadIndexLikeALoad(RezIndex& index, int32_t globalIndex, std::string* problem) {
    const int members = index.MemberCount(globalIndex);
    if (members == -2) {
        *problem = "the package at " + std::to_string(globalIndex) +
                   " in its package file has a damaged directory: make the package again with rezpack";
        return false;
    }
    if (members < 0) return ReadLikeALoad(index, RSID(globalIndex), problem);
    for (int k = 0; k < members; ++k)
        if (!ReadLikeALoad(index, RSID((uint32_t(globalIndex) << 16) | uint32_t(k)), problem)) return false;
    return true;
}

// The load's steps up to the machine's start: the definition parsed, its enum file read, its
// Resources row resolved and covering what the class needs, and everything the load reads read.
void CheckLoadSteps(TableCheck* c, RezIndex& index) {
    const int tableId = c->tableId;
    const RSID definitionRsid = GetTableDefinitionRSID(tableId);
    const int32_t package = GlobalIndexOf(definitionRsid);
    const std::string definitionId = Id(definitionRsid);
    auto fail = [&](const std::string& text) {
        Say(c->loadProblem, int(sizeof c->loadProblem), "%s", text.c_str());
    };

    // The definition text: its PBTable block and its Resources row.
    std::vector<uint8_t> bytes;
    const RezIndex::Entry definition = index.Find(definitionRsid);
    if (!definition.found || !index.ReadBytes(definition, &bytes)) return; // the needs' check says so
    std::string first, last;
    bool inTable = false;
    for (const std::string& raw : Lines(bytes)) {
        const std::string line = Trim(raw);
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
            const bool pbTable = StrEqualNoCase(value.substr(0, 8).c_str(), "PBTable:");
            if (StrEqualNoCase(key.c_str(), "Table") && pbTable) inTable = true;
            if (StrEqualNoCase(key.c_str(), "TableEnd") && pbTable) inTable = false;
            continue;
        }
        if (!inTable) continue;
        const std::vector<std::string> f = Fields(line);
        if (StrEqualNoCase(f[0].c_str(), "Resources") && f.size() >= 3 && !c->hasResourcesRow) {
            c->hasResourcesRow = true;
            first = f[1];
            last = f[2];
        }
    }

    // The enum file the row's names come from.
    const char* enumFile = GetTableEnumFile(tableId);
    std::vector<std::string> enumLines;
    if (enumFile) {
        char path[160];
        StrPrintf(path, int(sizeof path), "PC11\\Resource\\Tables\\%s", enumFile);
        Say(c->enumPath, int(sizeof c->enumPath), "%s", Slashed(path).c_str());
        std::vector<uint8_t> text;
        c->enumFound = ReadWholeFile(path, &text);
        if (c->enumFound) enumLines = Lines(text);
    }
    if (c->hasResourcesRow) {
        if (!c->enumFound)
            return fail(std::string("its enum file ") + c->enumPath +
                        " is missing: write it, one \"Name, value\" a line, with the names its definition's "
                        "Resources row gives (docs/definition.md)");
        for (int end = 0; end < 2; ++end) {
            const std::string& name = end == 0 ? first : last;
            int32_t* value = end == 0 ? &c->resourcesFirst : &c->resourcesLast;
            if (!EnumValue(enumLines, name, value))
                return fail("its definition's Resources row names \"" + name + "\", which its enum file " +
                            c->enumPath + " does not hold: add a line \"" + name + ", INDEX\" to it");
        }
    }

    // Every resource the class needs is read by the load: from the definition's package, or from
    // the global indices the Resources row loads (those after its first).
    for (int i = 0; i < c->itemCount; ++i) {
        const TableNeed& need = c->items[i].need;
        if (!need.required) continue;
        for (int k = 0; k < (need.count > 0 ? need.count : 1); ++k) {
            const int32_t g = GlobalIndexOf(need.rsid + RSID(k));
            const bool loaded =
                g == package || (c->hasResourcesRow && g > c->resourcesFirst && g <= c->resourcesLast);
            if (loaded) continue;
            if (!c->hasResourcesRow)
                return fail("its definition (" + definitionId +
                            ") has no Resources row, so the load reads no " + Describe(need) + " (" +
                            Id(need.rsid + RSID(k)) + "): add \"Resources, FIRST, LAST\" " + "naming " +
                            std::to_string(package) + " and at least " + std::to_string(g) +
                            " through its enum file (docs/definition.md)");
            return fail("its definition's Resources row loads " + std::to_string(c->resourcesFirst) + " to " +
                        std::to_string(c->resourcesLast) + ", without the " + Describe(need) + " (" +
                        Id(need.rsid + RSID(k)) + "): the row must run from " + std::to_string(package) +
                        " to at least " + std::to_string(g));
        }
    }

    // The machine starts from its attract-mode state: a state the game saved from that machine.
    for (int i = 0; i < c->itemCount; ++i) {
        const TableCheckItem& item = c->items[i];
        if (item.need.kind != TableNeedKind::AttractState || !item.need.required ||
            item.state != TableResourceState::Found)
            continue;
        for (int k = 0; k < (item.need.count > 0 ? item.need.count : 1); ++k) {
            const RezIndex::Entry entry = index.Find(item.need.rsid + RSID(k));
            std::vector<uint8_t> state;
            if (!entry.found || !index.ReadBytes(entry, &state)) continue;
            const bool tagged = state.size() >= 8 && (std::memcmp(state.data(), "EMUPIN", 6) == 0 ||
                                                      std::memcmp(state.data(), "PINEMU", 6) == 0);
            if (!tagged && state.size() != EMU_STATE_LEGACY_SIZE)
                return fail(
                    "its attract-mode state (" + Id(item.need.rsid + RSID(k)) +
                    ") is no machine state (a state the game saves begins with \"EMUPIN\"): put there "
                    "the machine's own attract-mode state");
        }
    }

    // What the load reads: the definition's package whole, then the row's indices in the file.
    std::string problem;
    if (!ReadIndexLikeALoad(index, package, &problem)) return fail(problem);
    if (c->hasResourcesRow)
        for (int32_t g = c->resourcesFirst + 1; g <= c->resourcesLast; ++g) {
            if (g < index.First() || g >= index.First() + index.Count() || g == package) continue;
            if (!ReadIndexLikeALoad(index, g, &problem)) return fail(problem);
        }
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
            gameData ? "install the game's data again, and make the package from the first index "
                       "docs/tables.md gives"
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
    std::string signature;
    TableCheck check;
};

std::map<int, Remembered>& Memory() {
    static std::map<int, Remembered> memory;
    return memory;
}

std::string StatText(const char* path) {
    char mapped[1024];
    struct stat info = {};
    if (!FileIO_MapPath(path, mapped, sizeof mapped) || stat(mapped, &info) != 0) return "-;";
    return std::to_string(info.st_ino) + "/" + std::to_string(info.st_size) + "/" +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + ";";
}

// The files a check reads and the needs it checks them for.
std::string Signature(const TableCheck& c) {
    char here[1024] = {};
    if (!getcwd(here, sizeof here)) here[0] = '\0';
    std::string s = std::string(here) + ";" + StatText(c.packagePath) + StatText("PC11\\Resource");
    if (const char* enumFile = GetTableEnumFile(c.tableId))
        s += StatText(("PC11\\Resource\\Tables\\" + std::string(enumFile)).c_str());
    for (int i = 0; i < c.itemCount; ++i) {
        const TableNeed& n = c.items[i].need;
        s += std::to_string(n.rsid) + "," + std::to_string(int(n.kind)) + "," + std::to_string(n.required) +
             "," + std::to_string(n.atLeast) + "," + std::to_string(n.size) + "," + std::to_string(n.count) +
             ";";
    }
    return s;
}

// The package, the needs' resources, the other archives and the load's steps.
void CheckFiles(TableCheck* c) {
    RezIndex index;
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
            const RezIndex::Entry entry = index.Find(item.need.rsid + RSID(k));
            TableResourceState state = TableResourceState::Found;
            std::vector<uint8_t> bytes;
            if (!entry.found)
                state = TableResourceState::Missing;
            else if (!SizeFits(item.need, entry.unpackedSize))
                state = TableResourceState::WrongSize;
            else if (!index.ReadBytes(entry, &bytes))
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
    CheckLoadSteps(c, index);
}

} // namespace table_check

void TableCheck_Forget() {
    table_check::Memory().clear();
}

void TableCheck_Run(int tableId, TableCheck* out) {
    using namespace table_check;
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
        return SetReason(c, "%s has no resource package of its own.", title);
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
    if (kept.signature != signature) {
        CheckFiles(c);
        kept.signature = signature;
        kept.check = *c;
    } else {
        *c = kept.check;
    }
    if (!c->packageFound && c->packageProblem[0])
        return SetReason(c,
                         "%s cannot be played: its package %s is %s. Make it again with rezpack (README.md, "
                         "\"Adding a table\").",
                         title, shownPath.c_str(), c->packageProblem);
    if (!c->packageFound) return SetReason(c, "%s is missing its package %s.", title, shownPath.c_str());

    char classReason[192] = {};
    if (!TableFactory_ClassReady(tableId, classReason, int(sizeof classReason)))
        return SetReason(c, "%s cannot be played: %s", title,
                         classReason[0] ? classReason : "the table class refused it.");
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
        if (c.hasResourcesRow)
            std::printf("    definition: its Resources row loads %d to %d\n", int(c.resourcesFirst),
                        int(c.resourcesLast));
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
            "pinball --check-tables: this folder holds no PC11\\Resource: run it from the data folder "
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
          "its `Resources` row and the enum file).\n\n";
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
        md += "| resource | what | size | |\n|---|---|---|---|\n";
        for (int i = 0; i < c.itemCount; ++i) {
            const TableNeed& need = c.items[i].need;
            std::string what = Describe(need);
            if (need.note &&
                (need.required || need.kind == TableNeedKind::ReferencePicture ||
                 need.kind == TableNeedKind::DisplayPage || need.kind == TableNeedKind::DisplayPicture))
                what += ": " + std::string(need.note);
            std::string size = need.size ? WantedSize(need) : "";
            if (need.count > 1 && need.size) size += " each";
            const std::string status = need.required ? "needed" : "optional: " + std::string(WithoutIt(need));
            md += "| `" + Ids(need) + "` | " + Cell(what) + " | " + size + " | " + Cell(status) + " |\n";
        }
    }
    return md;
}
