/*
 * Decides from files alone whether a table can be played, and loads it when it can.
 * TableLoad_Prepare fills a TableCheck step by step and stops at the first refusal; TableLoad_Load
 * runs it first, then opens the package, creates the class's object and loads it from its
 * definition. The facts join the two: the package path and the needs that were checked are the
 * ones the load uses. File stamps in two maps decide when an archive's index range is read afresh
 * and when an open package is closed and opened again.
 */
#include "menus/TableLoad.h"

#include "boards/EmuTableSetup.h"
#include "engine/CResourceManager.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/RezIndex.h"
#include "engine/Str.h"
#include "menus/MenuTableLoading.h"
#include "menus/TableCatalogue.h"
#include "menus/TableClassFactory.h"
#include "table/TableWords.h"
#include "platform/ResourcePackages.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableLoadReason.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace table_load {

using namespace table_words;

// The attribute lets the compiler check the values against the format: the format is parameter 3
// and its values start at parameter 4. It stands on a separate declaration because GCC does not
// take it in this place on a definition.
void Say(char* out, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Text longer than size - 1 characters is cut and still ends with a null, so a long title or path
// shortens the sentence. A negative size must not be passed: the cast would turn it into a huge
// one.
void Say(char* out, int size, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(out, size_t(size), format, ap);
    va_end(ap);
}

// Sets the ROM images apart for step 4, where even an optional one stops the table when its size
// is wrong.
bool IsRomKind(TableNeedKind kind) {
    return kind == TableNeedKind::CpuRom || kind == TableNeedKind::Cpu2Rom || kind == TableNeedKind::DmdRom;
}

// A wanted size of 0 accepts whatever is there. For a need of 8192 bytes, a resource of 16384
// bytes fits when atLeast is set and does not when the size is exact.
bool SizeFits(const TableNeed& need, uint32_t size) {
    if (need.size == 0) return true;
    return need.atLeast ? size >= need.size : size == need.size;
}

// What the load makes of a resource of a type other than raw bytes.
std::string TypeWords(uint16_t type) {
    switch (type) {
    case 141:
        return "which the game decodes as a picture";
    case 142:
        return "which the game reads as a model";
    case 143:
        return "which the game reads as a sound";
    default:
        return "which the game does not keep as raw bytes";
    }
}

// What is wrong with a resource the class needs, and what to do ("its package lacks the CPU ROM
// image (4285:0): put it there ..."); of a run, of the first item that is not there in its size.
std::string Problem(const TableCheckItem& item, bool withToDo) {
    // The copy has a count of 1 because the sentence is about one item, even when the need is a
    // run of several.
    TableNeed one = item.need;
    one.count = 1;
    const std::string what = Describe(one);
    // badItem counts from the need's first item: for a run at 4285:0 whose item 3 fails, the id
    // named is 4285:3. The item number is the low 16 bits of the RSID and the package's global
    // index the high 16, which the shift below takes out.
    const RSID rsid = item.need.rsid + RSID(item.badItem > 0 ? item.badItem : 0);
    const std::string id = Id(rsid);
    const std::string package = std::to_string(uint32_t(rsid) >> 16);
    if (item.state == TableResourceState::WrongSize)
        return "the " + what + " in its package (" + id + ") has " + Thousands(item.foundSize) +
               " bytes, not " + WantedSize(item.need) +
               (withToDo ? ": put there the " + what + " of " + WantedSize(item.need) + " (docs/tables.md)"
                         : "");
    if (item.state == TableResourceState::WrongType)
        return "the " + what + " in its package (" + id + ") is packed as type " +
               std::to_string(item.foundType) + ", " + TypeWords(item.foundType) +
               (withToDo ? ": it is raw bytes, packed as type 1 (its manifest line \"entry 1 0 FILE\")" : "");
    if (item.state == TableResourceState::Damaged && item.directoryDamaged)
        return "the directory of package " + package + " in its package file, which holds the " + what +
               " (" + id + "), is damaged (" + item.directoryProblem +
               "): make the package again with rezpack";
    if (item.state == TableResourceState::Damaged)
        return "the " + what + " in its package (" + id +
               ") does not read: make the package again with rezpack";
    // A resource that is not there gets one of two texts: this one when the file has no package at
    // that global index, the last one when the package lacks the item.
    if (item.noPackage)
        return "its package file holds a single resource at global index " + package +
               ", not the package whose item " + std::to_string(uint32_t(rsid) & 0xFFFFu) + " is the " +
               what + " (" + id + ")" +
               (withToDo
                    ? ": put a package there in its manifest (\"package\", an \"entry\" line for each item, "
                      "\"end\"; docs/tables.md lists what each item is)"
                    : "");
    return "its package lacks the " + what + " (" + id + ")" +
           (withToDo ? ": put it there (docs/tables.md lists what each table needs)" : "");
}

// An archive's global indices, read from its file once while the file stays as it was.
struct Range {
    // The file's stamp when first and count were read. It is empty in a new entry, and RangeOf
    // turns empty stamps away before comparing, so a new entry is read from the file.
    std::string stamp;
    int32_t first = 0, count = 0;
};

std::map<std::string, Range>& Ranges() {
    static std::map<std::string, Range> ranges;
    return ranges;
}

// Gives the first global index and the count of an archive. False when the file has no stamp, in
// which case the outputs are left alone, or when its count is 0.
bool RangeOf(const char* path, int32_t* first, int32_t* count) {
    const std::string stamp = TableCheck_FileStamp(path);
    if (stamp.empty()) return false;
    Range& range = Ranges()[path];
    // The entry is reset under the new stamp before the file is opened, so an archive that does
    // not open is remembered with a count of 0 and is not tried again until its stamp changes.
    if (range.stamp != stamp) {
        RezIndex file;
        range = Range{stamp, 0, 0};
        if (file.Open(path, nullptr, 0)) {
            range.first = file.First();
            range.count = file.Count();
        }
    }
    *first = range.first;
    *count = range.count;
    return range.count > 0;
}

} // namespace table_load

// Needs tableId, packageFirst and packageCount to be set, and a table that has a package file,
// since its name is compared below. Leaves collision empty when nothing overlaps; otherwise it
// holds the clause that step 5 puts into the refusal.
void TableCheck_FindCollision(TableCheck* c) {
    using namespace table_load;
    c->collision[0] = '\0';
    // Both ends are inclusive: a first index of 4285 and a count of 3 give a last index of 4287.
    const int32_t first = c->packageFirst, last = c->packageFirst + c->packageCount - 1;
    if (c->packageCount <= 0) return;
    // own: the first index of another table's package (0 for the game's own archives).
    auto overlaps = [&](const char* path, bool gameData, int32_t own) {
        int32_t a = 0, count = 0;
        if (!RangeOf(path, &a, &count)) return false;
        // A package that does not start at its own table's index is that table's fault (its check says
        // so), and no load opens it.
        if (!gameData && a != own) return false;
        const int32_t b = a + count - 1;
        // Sharing a single index is an overlap: with the package at 100 to 104, an archive at 104
        // to 110 meets neither condition and is reported, while one that starts at 105 is passed
        // over.
        if (a > last || b < first) return false;
        Say(c->collision, int(sizeof c->collision),
            "its package's global indices %d to %d overlap those of %s (%d to %d), which the game opens too, "
            "so it "
            "cannot open the package: %s",
            int(first), int(last), Slashed(path).c_str(), int(a), int(b),
            gameData
                ? "make the package again from the first index docs/tables.md gives the table, so that it "
                  "takes only its own indices"
                : "each table's package takes only its own indices (docs/tables.md)");
        return true;
    };
    // The list of names ends with a null. The game's own archives are compared before the other
    // tables' packages, and the first overlap ends the search, so the text names one archive.
    for (const char* const* name = GameArchiveNames(); *name; ++name) {
        char path[160];
        StrPrintf(path, int(sizeof path), "PC11\\Resource\\%s", *name);
        if (overlaps(path, true, 0)) return;
    }
    for (int id = kFirstMachineId; id <= kLastMachineId; ++id) {
        const char* file = GetTablePackageFile(id);
        // Comparing file names rather than ids leaves out the table itself and also a table that
        // names the same file, which would otherwise overlap with itself. The null test has to
        // come before strcmp.
        if (GetTablePackageNumber(id) <= 0 || !file ||
            std::strcmp(file, GetTablePackageFile(c->tableId)) == 0)
            continue;
        char path[160];
        StrPrintf(path, int(sizeof path), "PC11\\%s", file);
        if (overlaps(path, false, GetTablePackageNumber(id))) return;
    }
}

int TableLoad_Prepare(int tableId, TableCheck* facts) {
    using namespace table_load;
    TableCheck& c = *facts;
    // Clears what an earlier check left in the same object. From here the facts fill up step by
    // step, so after a refusal they hold what was learned up to that point.
    c = TableCheck{};
    c.tableId = tableId;
    // Writes the reason and returns 0, so that each refusal below is a single return statement.
    auto refuse = [&](const char* format, auto... args) {
        Say(c.reason, int(sizeof c.reason), format, args...);
        return 0;
    };

    // 1. The table id.
    if (tableId == 0) return refuse("The test table is not offered.");
    if (!IsCatalogueId(tableId)) return refuse("There is no table %d.", tableId);
    const char* title = *GetTableTitle(tableId) ? GetTableTitle(tableId) : "This table";
    // className is filled in whether or not a class is registered, which lets the refusal below
    // name the class that is not built.
    c.classBuilt = TableFactory_FindClass(tableId, &c.className) != 0;
    const char* packageFile = GetTablePackageFile(tableId);
    if (GetTablePackageNumber(tableId) <= 0 || !packageFile)
        return refuse(
            "%s cannot be played: the game has no resource package for it (docs/tables.md), so no files of "
            "yours can make it playable.",
            title);
    StrPrintf(c.packagePath, int(sizeof c.packagePath), "PC11\\%s", packageFile);

    // 2. Its class: built and ready, and what it needs (its definition first).
    TableNeed needs[kTableNeedsMax + 1];
    TableNeed definition;
    definition.rsid = GetTableDefinitionRSID(tableId);
    definition.kind = TableNeedKind::Definition;
    needs[0] = definition;
    // Without a class the list is the definition alone. The items are stored before the refusal
    // that follows, so the facts list them even for a table whose class is not built.
    const int count = c.classBuilt ? TableFactory_ClassNeeds(tableId, needs, 1, kTableNeedsMax + 1) : 1;
    for (int i = 0; i < count; ++i) c.items[i].need = needs[i];
    c.itemCount = count;
    if (!c.classBuilt)
        return refuse(
            "%s is not available yet: its table class %s is not built, so no files of yours can make it "
            "playable.",
            title, c.className ? c.className : "(none)");
    char classReason[512] = {};
    if (!TableFactory_ClassReady(tableId, classReason, int(sizeof classReason))) {
        // The refusal adds its own full stop, so one at the end of the class's sentence is taken
        // off to avoid two.
        const size_t length = std::strlen(classReason);
        if (length > 0 && classReason[length - 1] == '.') classReason[length - 1] = '\0';
        return refuse("%s cannot be played: %s.", title,
                      classReason[0] ? classReason : "its table class refused it");
    }
    bool runsRom = false;
    // One required need with a romSource of 0 or more is enough to make the table depend on an
    // emulated board; optional ROM images do not count here.
    for (int i = 0; i < count; ++i) runsRom |= needs[i].required && needs[i].romSource >= 0;
    if (runsRom && EmuSetup_FamilyOf(tableId) == EmuFamily::None)
        return refuse(
            "%s cannot be played: no emulated board of this program is set up for its machine, which runs "
            "its ROM images, so no files of yours can make it playable.",
            title);

    // 3. Its package file.
    RezIndex index;
    char problem[128] = {};
    c.packageFound = index.Open(c.packagePath, problem, int(sizeof problem)) != 0;
    const std::string shownPath = Slashed(c.packagePath);
    // The text "not found" is what tells an absent file from one that is there but does not open,
    // so this comparison must match the wording of RezIndex::Open. The two cases get different
    // advice: make the package, or make it again.
    if (!c.packageFound && std::strcmp(problem, "not found") != 0) {
        StrPrintf(c.packageProblem, int(sizeof c.packageProblem), "%s", problem);
        return refuse(
            "%s cannot be played: its package %s is %s. Make it again with rezpack (README.md, \"Adding "
            "a table\").",
            title, shownPath.c_str(), c.packageProblem);
    }
    if (!c.packageFound)
        return refuse(
            "%s is missing its package %s. Make it with rezpack from what docs/tables.md lists for the "
            "table (README.md, \"Adding a table\").",
            title, shownPath.c_str());
    c.packageFirst = index.First();
    c.packageCount = index.Count();
    const int32_t own = GetTablePackageNumber(tableId);
    // Tested before the resources, since an RSID carries a global index in its high 16 bits: in an
    // archive that starts elsewhere, the lookups of step 4 would meet the wrong indices.
    if (c.packageFirst != own)
        return refuse(
            "%s cannot be played: its package %s holds the global indices from %d on, not from the table's "
            "own "
            "%d: make it again with rezpack from \"first %d\" (docs/tables.md gives each table's indices).",
            title, shownPath.c_str(), int(c.packageFirst), int(own), int(own));

    // 4. What the class needs, each there in its size.
    for (int i = 0; i < c.itemCount; ++i) {
        TableCheckItem& item = c.items[i];
        if (item.need.kind == TableNeedKind::Object) {
            item.state = TableResourceState::Found; // the load looks for it in the definition
            continue;
        }
        item.state = TableResourceState::Found;
        // A need covers count consecutive RSIDs from its first, and a count of 0 or less is taken
        // as one. The run is judged item by item up to the first that fails.
        for (int k = 0; k < (item.need.count > 0 ? item.need.count : 1); ++k) {
            const RezIndex::Entry entry = index.Find(item.need.rsid + RSID(k));
            TableResourceState state = TableResourceState::Found;
            // These three are overwritten for each item of the run. As the loop stops at the first
            // bad item, they end up describing that one, which is what Problem reads.
            item.directoryDamaged = entry.damaged;
            item.noPackage = entry.noPackage;
            StrPrintf(item.directoryProblem, int(sizeof item.directoryProblem), "%s", entry.problem.c_str());
            // The order matters: a damaged entry is reported as such before it can pass for a
            // missing one, and type and size mean something only for an entry that was found.
            if (entry.damaged)
                state = TableResourceState::Damaged;
            else if (!entry.found)
                state = TableResourceState::Missing;
            else if (!Resource_IsPlainType(entry.type))
                state = TableResourceState::WrongType;
            else if (!SizeFits(item.need, entry.unpackedSize))
                state = TableResourceState::WrongSize;
            // For a run in good order this keeps the size of its first item; otherwise it is the
            // size of the item that failed, which the wrong-size text quotes.
            if (k == 0 || state != TableResourceState::Found) item.foundSize = entry.unpackedSize;
            if (state == TableResourceState::WrongType) item.foundType = entry.type;
            if (state == TableResourceState::Found) continue;
            item.state = state;
            item.badItem = int16_t(k);
            break;
        }
    }
    // first is the item whose problem is spelled out in the refusal; the others are only counted.
    int problems = 0, first = -1;
    bool othersMissing = true; // every problem after the first is a resource that is not there
    for (int i = 0; i < c.itemCount; ++i) {
        const TableCheckItem& item = c.items[i];
        if (item.state == TableResourceState::Found) continue;
        // An optional item that is there must be what it is: a variant's ROM image of its size (its
        // machine runs it), any item raw bytes (the load would read a picture's or a model's bytes
        // as a state, say).
        const bool romThere = IsRomKind(item.need.kind) && item.state == TableResourceState::WrongSize;
        // An optional need that is missing or damaged is therefore no problem, nor is one that is
        // not a ROM image and has another size.
        if (!item.need.required && !romThere && item.state != TableResourceState::WrongType) continue;
        if (problems++ == 0)
            first = i;
        else if (item.state != TableResourceState::Missing)
            othersMissing = false;
    }
    if (problems == 1)
        return refuse("%s cannot be played: %s.", title, Problem(c.items[first], true).c_str());
    // With several problems the first is told without its own advice, as the sentence ends with
    // general advice. Three problems give "and 2 more resources are missing", two give "and 1 more
    // resource is missing".
    if (problems > 1)
        return refuse(
            "%s cannot be played: %s, and %d more resource%s %s: pinball --check-tables lists them, and "
            "docs/tables.md says what each must be.",
            title, Problem(c.items[first], false).c_str(), problems - 1, problems == 2 ? " is" : "s are",
            othersMissing ? "missing" : "missing or of the wrong size");

    // 5. The other archives the game opens.
    TableCheck_FindCollision(&c);
    if (c.collision[0]) return refuse("%s cannot be played: %s.", title, c.collision);
    return 1;
}

namespace table_load {

// The stamp of each table package when the resource tables opened it.
std::map<std::string, std::string>& OpenedStamps() {
    static std::map<std::string, std::string> stamps;
    return stamps;
}

// Opens the table's package in the resource tables; a package replaced on disk since it was opened
// is opened again, so that a mended package plays without a restart.
bool OpenPackage(int tableId) {
    CResourceManager* rm = CResourceManager::Instance();
    const std::string onDisk = TableCheck_FileStamp(gTablePackagePath);
    // This entry is empty for a path not opened here before. If the archive is open all the same,
    // the stamps differ and it is opened again.
    std::string& opened = OpenedStamps()[gTablePackagePath];
    if (rm->IsRezFileOpen(gTablePackagePath) && opened != onDisk) {
        DebugLog("Table %d: its package %s changed since it was opened: it is opened again", tableId,
                 gTablePackagePath);
        rm->CloseRezFile(gTablePackagePath);
    }
    // The stamp is recorded only when the archive is about to be opened; it was taken before the
    // opening, so a later change of the file shows as a difference at the next load.
    if (!rm->IsRezFileOpen(gTablePackagePath)) opened = onDisk;
    return rm->IsRezFileOpen(gTablePackagePath) || rm->OpenRezFile(gTablePackagePath);
}

} // namespace table_load

CPBTable* TableLoad_Load(int tableId) {
    using namespace table_load;
    // Drops the reason of an earlier load, so that it cannot be shown for this one.
    TableLoad_ClearReason();
    // Steps 1 to 5.
    TableCheck facts;
    if (!TableLoad_Prepare(tableId, &facts)) {
        // The reason goes in as a value, not as the format, so a percent sign in it is printed as
        // it is.
        TableLoad_SetReason("%s", facts.reason);
        return nullptr;
    }
    // 6. The package in the resource tables, the class's object, its definition and its start.
    StrPrintf(gTablePackagePath, int(sizeof gTablePackagePath), "%s", facts.packagePath);
    if (const char* definition = GetTableDefinitionFile(tableId))
        StrPrintf(gTableDefinitionFile, int(sizeof gTableDefinitionFile), "%s", definition);
    if (!OpenPackage(tableId)) {
        TableLoad_SetReason("its package %s does not open: make it again with rezpack (README.md, \"Adding a "
                            "table\")",
                            Slashed(gTablePackagePath).c_str());
        return nullptr;
    }
    CPBTable* table = TableFactory_Create(tableId);
    // Prepare has already turned away id 0 and ids without a class, which leaves a failed
    // allocation as the cause.
    if (!table) {
        TableLoad_SetPassingReason(
            "the object of its table class %s cannot be made: the machine lacks memory",
            facts.className ? facts.className : "(none)");
        return nullptr;
    }
    gCurrentTable = table;
    if (const char* enumFile = GetTableEnumFile(tableId)) {
        StrPrintf(gTableEnumFile, int(sizeof gTableEnumFile), "%s", enumFile);
        // A name the object already carries takes precedence over the catalogue's.
        if (table->mEnumFileName[0] == '\0')
            StrPrintf(table->mEnumFileName, int(sizeof table->mEnumFileName), "%s", enumFile);
    }
    // The table gets the same list that Prepare checked, for the length of LoadTable only. The
    // array is local to this function, so the needs are withdrawn before it returns.
    TableNeed needs[kTableNeedsMax + 1];
    for (int i = 0; i < facts.itemCount; ++i) needs[i] = facts.items[i].need;
    table->SetClassNeeds(needs, facts.itemCount);
    const int loaded = table->LoadTable(GetTableDefinitionRSID(tableId));
    table->SetClassNeeds(nullptr, 0);
    if (loaded) return table;
    // Nothing of a table that did not load stays: the table goes (and its machine with it).
    const int32_t chosen = gCurrentTableId;
    delete table;
    gCurrentTable = nullptr;
    gCurrentTableId = chosen;
    return nullptr;
}

void TableLoad_Sentence(int tableId, const char* reason, char* out, int size) {
    if (!out || size <= 0) return;
    const char* title = *GetTableTitle(tableId) ? GetTableTitle(tableId) : "The table";
    if (!reason || !reason[0])
        StrPrintf(out, size, "%s could not be started: Log.txt in the data folder says why.", title);
    else if (std::strncmp(reason, title, std::strlen(title)) == 0 ||
             std::strncmp(reason, "There is", 8) == 0 || std::strncmp(reason, "The test table", 14) == 0)
        StrPrintf(out, size, "%s", reason);
    else
        StrPrintf(out, size, "%s cannot be played: %s.", title, reason);
}
