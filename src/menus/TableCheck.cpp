#include "menus/TableCheck.h"

#include "boards/EmuTableSetup.h"
#include "engine/FileIO.h"
#include "engine/RezIndex.h"
#include "engine/Str.h"
#include "menus/TableCatalogue.h"
#include "menus/TableClassFactory.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

std::string SayId(RSID rsid) {
    char text[48];
    TableNeed_SayId(rsid, text, int(sizeof text));
    return text;
}

// What one resource's check says of it, for the player ("its package lacks the CPU ROM image
// (package 4285, item 0)"); of a run, of the first item that is not there in its size.
std::string Problem(const TableCheckItem& item) {
    TableNeed one = item.need;
    one.count = 1;
    const std::string what = Describe(one);
    const std::string id = SayId(item.need.rsid + RSID(item.badItem > 0 ? item.badItem : 0));
    if (item.state == TableResourceState::WrongSize)
        return "the " + what + " in its package (" + id + ") has " + Thousands(item.foundSize) +
               " bytes, not " + WantedSize(item.need);
    if (item.state == TableResourceState::Damaged)
        return "the " + what + " in its package (" + id + ") does not read";
    return "its package lacks the " + what + " (" + id + ")";
}

} // namespace table_check

void TableCheck_Run(int tableId, TableCheck* out, bool deep) {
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
    RezIndex index;
    char problem[128] = {};
    c->packageFound = index.Open(c->packagePath, problem, int(sizeof problem)) != 0;
    if (!c->packageFound && std::strcmp(problem, "not found") != 0) {
        // The file is there but does not read as an archive.
        StrPrintf(c->packageProblem, int(sizeof c->packageProblem), "%s", problem);
        return SetReason(c, "%s cannot be played: its package %s is %s.", title, c->packagePath, problem);
    }
    if (!c->packageFound) return SetReason(c, "%s is missing its package %s.", title, c->packagePath);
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
            else if (deep && !index.ReadBytes(entry, &bytes))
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

    char classReason[192] = {};
    if (!TableFactory_ClassReady(tableId, classReason, int(sizeof classReason)))
        return SetReason(c, "%s cannot be played: %s", title,
                         classReason[0] ? classReason : "the table class refused it.");
    // The resources it cannot start without; a damaged one only a deep check finds, and it does
    // not change what the catalogue offers.
    int problems = 0, first = -1;
    for (int i = 0; i < c->itemCount; ++i) {
        const TableCheckItem& item = c->items[i];
        if (!item.need.required || item.state == TableResourceState::Found ||
            item.state == TableResourceState::Damaged)
            continue;
        if (problems++ == 0) first = i;
    }
    if (problems == 1)
        return SetReason(c, "%s cannot be played: %s.", title, Problem(c->items[first]).c_str());
    if (problems > 1)
        return SetReason(
            c, "%s cannot be played: %s, and %d more resource%s missing (--check-tables lists them).", title,
            Problem(c->items[first]).c_str(), problems - 1, problems == 2 ? " is" : "s are");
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
        std::printf("    package %s: found, indices %d to %d\n", c.packagePath, int(c.packageFirst),
                    int(c.packageFirst + c.packageCount - 1));
    } else {
        std::printf("    package %s: %s\n", c.packagePath,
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
    if (!c.offered)
        std::printf("    not offered: %s\n", c.reason);
    else if (c.damagedItem >= 0)
        std::printf("    offered, but it cannot start: %s\n", Problem(c.items[c.damagedItem]).c_str());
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
        if (GetTablePackageNumber(id) <= 0 || !GetTablePackageFile(id)) continue;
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
    int offered = 0, notStarting = 0;
    std::string unoffered;
    for (int id : ids) {
        TableCheck c;
        TableCheck_Run(id, &c, true);
        PrintTable(c);
        std::printf("\n");
        if (c.offered) ++offered;
        if (c.offered && c.damagedItem >= 0) ++notStarting;
        if (!c.offered && (c.packageFound || c.packageProblem[0]))
            unoffered += (unoffered.empty() ? "" : ", ") + std::string(GetTableTitle(id)) + " (" +
                         std::to_string(id) + ")";
    }
    std::printf("%d of %d tables are offered.\n", offered, int(ids.size()));
    if (notStarting)
        std::printf("%d offered table%s cannot start: %s resources do not read.\n", notStarting,
                    notStarting == 1 ? "" : "s", notStarting == 1 ? "its" : "their");
    if (!unoffered.empty())
        std::printf("Not offered although their package is here: %s.\n", unoffered.c_str());
    return notStarting == 0 && unoffered.empty() ? 0 : 1;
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
          "*needed*: the table is not offered without it; *optional*: the table starts without it.\n\n";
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
        md += ", package `" + std::string(c.packagePath) + "`.\n\n";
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
