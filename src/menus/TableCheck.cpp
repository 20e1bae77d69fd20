#include "menus/TableCheck.h"

#include "boards/EmuTableSetup.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuStateFile.h"
#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/CSettingsFile.h"
#include "engine/FileIO.h"
#include "engine/KeyedFile.h"
#include "engine/Log.h"
#include "engine/RezIndex.h"
#include "engine/Str.h"
#include "host/DebugOutput.h"
#include "menus/MenuLayers.h"
#include "menus/TableCatalogue.h"
#include "menus/TableCheckCache.h"
#include "menus/TableClassFactory.h"
#include "menus/TableLoad.h"
#include "table/TableWords.h"
#include "platform/AudioVoices.h"
#include "platform/LumenorRenderer.h"
#include "platform/MeshModel.h"
#include "platform/PostFx.h"
#include "platform/ProgramEnd.h"
#include "platform/ResourcePackages.h"
#include "platform/TextureLoader.h"
#include "table/CPBTable.h"
#include "table/PBDefinitionReader.h"
#include "table/TableGlobals.h"
#include "table/TableMachine.h"
#include "table/TableChoices.h"
#include "table/TableRoms.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace table_check {

using namespace table_words;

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

// ---------------------------------------------------------------------------------------------
// The whole load on a scratch table
// ---------------------------------------------------------------------------------------------

// While a table is loaded to be checked: no renderer's device (a renderer of its own that was never
// started, no texture slots: pictures are decoded, nothing goes to the GPU), no voice starts,
// nothing is logged, the table tells nothing outside the game, and what the front end keeps of the
// chosen table stays as it was. Nor is the window system asked between the load's steps: a display
// that went away meanwhile ends the program from the run loop's next pass, after the scratch table
// went and with the log written again, never from inside the load.
class ScratchScope {
public:
    ScratchScope() {
        mWindowCheck = ProgramEnd_WindowCheck();
        ProgramEnd_SetWindowCheck(nullptr);
        mChosen = gCurrentTableId;
        mSlots = TextureLoader_GetSlotTable();
        mRenderer = LumenorRenderer::Instance();
        PostFx_GetParam(13, &mLightScale);
        Host_GetDebugOutputSink(&mSink, &mSinkUser);
        Host_SetDebugOutputSink([](const char*, void*) {}, nullptr);
        Log_Hold(1);
        Audio_HoldStarts(1);
        TextureLoader_SetSlotTable(nullptr);
        LumenorRenderer::SetCurrent(&Headless());
        gTableCheckLoad = 1;
    }
    ~ScratchScope() {
        gTableCheckLoad = 0;
        LumenorRenderer::SetCurrent(mRenderer);
        TextureLoader_SetSlotTable(mSlots);
        Audio_HoldStarts(0);
        Log_Hold(0);
        Host_SetDebugOutputSink(mSink, mSinkUser);
        PostFx_SetParam(13, mLightScale);
        gCurrentTableId = mChosen;
        ProgramEnd_SetWindowCheck(mWindowCheck);
    }
    ScratchScope(const ScratchScope&) = delete;
    ScratchScope& operator=(const ScratchScope&) = delete;

private:
    static LumenorRenderer& Headless() {
        static LumenorRenderer renderer; // never started: it has no device
        return renderer;
    }

    ProgramEndWindowCheck mWindowCheck = nullptr;
    int32_t mChosen = 0;
    ITextureSlotTable* mSlots = nullptr;
    LumenorRenderer* mRenderer = nullptr;
    float mLightScale = 1.0f;
    DebugOutputSink mSink = nullptr;
    void* mSinkUser = nullptr;
};

// A whole load can run now: no table is loaded and no machine runs.
bool LoadCanRun() {
    return !gCurrentTable && !TableMachine_Running();
}

// Loads the table on a scratch table, its choices as the walk picks them, and lets it go again: ""
// when it loaded, else the load's reason (a sentence of the steps from the files, or the clause of
// the step that stopped it; *passes when it passes with the moment).
std::string ScratchLoad(int tableId, TableChoiceWalk* walk, bool* passes) {
    std::string reason;
    char packagePath[256] = {};
    if (const char* file = GetTablePackageFile(tableId))
        StrPrintf(packagePath, int(sizeof packagePath), "PC11\\%s", file);
    CPCHeapManager* heaps = CPCHeapManager::GetInstance();
    const int pushed = heaps ? heaps->PushHeap(kHeapObject) : 0;
    {
        ScratchScope scope;
        walk->Follow();
        CPBTable* table = TableLoad_Load(tableId);
        walk->Stop();
        reason = table ? std::string()
                       : std::string(TableLoad_Reason()[0] ? TableLoad_Reason() : "it did not load");
        *passes = !table && (TableLoad_ReasonPasses() || !TableLoad_Reason()[0]);
        // The table goes while it is still the current one: it removes the hooks it installed.
        delete table;
        gCurrentTable = nullptr;
        // Nothing the scratch table read stays: the next load opens the package afresh.
        if (packagePath[0]) CResourceManager::Instance()->CloseRezFile(packagePath);
    }
    if (pushed) heaps->PopHeap();
    return reason;
}

// The program itself, as its file is on disk: another build answers afresh.
const std::string& ProgramStamp() {
    static const std::string stamp = [] {
        char path[1024] = {};
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n <= 0) return std::string("-");
        path[n] = '\0';
        struct stat info = {};
        if (stat(path, &info) != 0) return std::string(path);
        return std::string(path) + ":" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) +
               "/" + std::to_string(info.st_size) + "/" + std::to_string(info.st_mtim.tv_sec) + "." +
               std::to_string(info.st_mtim.tv_nsec);
    }();
    return stamp;
}

// What a whole load of the table reads besides the program: the data folder, the table and its
// class, its package's bytes, its enum file, the game's own archives. Empty when the package does
// not read (the load then runs, and its answer is not kept).
std::string LoadKey(const TableCheck& c) {
    const std::string package = TableCheckCache_FileDigest(c.packagePath);
    if (package.empty()) return std::string();
    char here[1024] = {};
    if (!getcwd(here, sizeof here)) here[0] = '\0';
    std::string key = "table load 2\n" + ProgramStamp() + "\n" + here + "\n" + std::to_string(c.tableId) +
                      "\n" + (c.className ? c.className : "") + "\n" + package + "\n";
    std::vector<uint8_t> enumText;
    if (const char* enumFile = GetTableEnumFile(c.tableId))
        key += ReadWholeFile(("PC11\\Resource\\Tables\\" + std::string(enumFile)).c_str(), &enumText)
                   ? TableCheckCache_TextDigest(std::string(enumText.begin(), enumText.end())) + "\n"
                   : std::string("-\n");
    for (const char* const* name = GameArchiveNames(); *name; ++name)
        key += std::string(*name) + "=" +
               TableCheck_FileStamp(("PC11\\Resource\\" + std::string(*name)).c_str()) + "\n";
    return TableCheckCache_TextDigest(key);
}

// ---------------------------------------------------------------------------------------------
// The check
// ---------------------------------------------------------------------------------------------

// What a check read from the files, kept while they stay as they were, and where its whole load
// stands: the walk of the table's choices (TableChoices.h), one load of it at a time.
struct Remembered {
    std::string signature; // the package, the class's readiness and what the class needs
    std::string archives;  // every archive of the resource folder (for the overlaps)
    TableCheck check;
    bool complete = false;                 // check holds the answer
    std::unique_ptr<TableChoiceWalk> walk; // the loads run so far, while the answer is not complete
    std::string key;                       // the inputs of the whole load (LoadKey)
};

std::map<int, Remembered>& Memory() {
    static std::map<int, Remembered> memory;
    return memory;
}

// The last complete answer of the check of each table: offered or not.
std::map<int, bool>& Answers() {
    static std::map<int, bool> answers;
    return answers;
}

// The tables the table select asked about whose whole load is still to run, in the order asked.
std::deque<int>& Asked() {
    static std::deque<int> asked;
    return asked;
}

// The refusal last written to the log for each table: a refusal is logged once, whoever meets it.
std::map<int, std::string>& Logged() {
    static std::map<int, std::string> logged;
    return logged;
}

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

// The files a check reads and what it checks them for: the data folder, the package, the enum file,
// the class's readiness and what the class needs.
std::string Signature(int tableId) {
    char here[1024] = {};
    if (!getcwd(here, sizeof here)) here[0] = '\0';
    std::string s = std::string(here) + ";";
    if (const char* file = GetTablePackageFile(tableId))
        s += TableCheck_FileStamp(("PC11\\" + std::string(file)).c_str());
    s += ";";
    // The enum file is small: its text itself, so that a change of it shows however soon it comes.
    std::vector<uint8_t> enumText;
    if (const char* enumFile = GetTableEnumFile(tableId))
        s += ReadWholeFile(("PC11\\Resource\\Tables\\" + std::string(enumFile)).c_str(), &enumText)
                 ? std::string(enumText.begin(), enumText.end()) + ";"
                 : std::string("-;");
    char reason[512] = {};
    if (TableFactory_FindClass(tableId, nullptr))
        s += std::to_string(TableFactory_ClassReady(tableId, reason, int(sizeof reason))) + reason + ";";
    TableNeed needs[kTableNeedsMax];
    const int count = TableFactory_ClassNeeds(tableId, needs, 0, kTableNeedsMax);
    for (int i = 0; i < count; ++i) {
        const TableNeed& n = needs[i];
        s += std::to_string(n.rsid) + "," + std::to_string(int(n.kind)) + "," + std::to_string(n.required) +
             "," + std::to_string(n.atLeast) + "," + std::to_string(n.size) + "," + std::to_string(n.count) +
             "," + (n.name ? n.name : "") + ";";
    }
    return s;
}

// Whether the table's package file is in the data folder, whatever it holds.
bool PackagePresent(int tableId) {
    const char* file = GetTablePackageFile(tableId);
    return GetTablePackageNumber(tableId) > 0 && file &&
           !TableCheck_FileStamp(("PC11\\" + std::string(file)).c_str()).empty();
}

// The refused table's answer: the load's clause and the player's sentence.
void Refuse(TableCheck* c, const std::string& clause) {
    StrPrintf(c->loadProblem, int(sizeof c->loadProblem), "%s", clause.c_str());
    TableLoad_Sentence(c->tableId, c->loadProblem, c->reason, int(sizeof c->reason));
    c->offered = false;
}

// One more whole load of the walk of the table's choices, on a scratch table. The answer is
// complete when a load fails (refused) or when every choice loaded (offered); either is kept in the
// cache folder for the load's inputs. A load that met the program's end or a passing want (memory)
// says nothing of the table: nothing is kept, and the next check loads again.
void LoadOnce(int tableId, Remembered* kept) {
    TableCheck& c = kept->check;
    if (!kept->walk) kept->walk = std::make_unique<TableChoiceWalk>();
    bool passes = false;
    const std::string reason = ScratchLoad(tableId, kept->walk.get(), &passes);
    if (ProgramEnd_Cause() != kEndNone) {
        c.machinePending = true;
        c.offered = true;
        kept->complete = true;
        kept->walk.reset();
        kept->signature.clear();
        return;
    }
    if (!reason.empty()) {
        Refuse(&c, reason);
        kept->complete = true;
        kept->walk.reset();
        if (passes) {
            kept->signature.clear(); // asked again, it loads again
        } else {
            TableCheck_LogRefusal(tableId, c.reason);
            if (!kept->key.empty()) TableCheckCache_Keep(kept->key, false, reason);
        }
        return;
    }
    if (kept->walk->Advance()) return; // another choice to load
    if (kept->walk->Loads() == 1)
        DebugLog("Table %d checked: it loads, and is offered", tableId);
    else
        DebugLog("Table %d checked: it loads with each choice it draws (%d loads), and is offered", tableId,
                 kept->walk->Loads());
    Logged().erase(tableId);
    c.offered = true;
    kept->complete = true;
    kept->walk.reset();
    if (!kept->key.empty()) TableCheckCache_Keep(kept->key, true, std::string());
}

// One step of a table's check: the steps from the files again when a file changed, the answer kept
// for the whole load's inputs, or (when loads may run: loadsRun) one more load of its walk (*loaded).
// True when the answer in *c is complete; false when a load of the walk is still to run.
bool StepCheck(int tableId, TableCheck* c, bool loadsRun, bool* loaded = nullptr) {
    if (loaded) *loaded = false;
    const std::string signature = Signature(tableId);
    const std::string archives = ArchivesStamp();
    Remembered& kept = Memory()[tableId];
    bool again = kept.signature != signature || (kept.complete && kept.check.machinePending && LoadCanRun());
    if (!again && kept.archives != archives) {
        // Another archive came, went or changed: the whole check again only when the overlaps it
        // finds are others.
        TableCheck overlaps = kept.check;
        TableCheck_FindCollision(&overlaps);
        again = std::strcmp(overlaps.collision, kept.check.collision) != 0;
    }
    kept.archives = archives;
    if (again) {
        kept.signature = signature;
        kept.walk.reset();
        kept.key.clear();
        kept.complete = !TableLoad_Prepare(tableId, &kept.check);
        if (!kept.complete) {
            kept.key = LoadKey(kept.check);
            bool offered = false;
            std::string reason;
            if (!kept.key.empty() && TableCheckCache_Find(kept.key, &offered, &reason)) {
                kept.complete = true;
                if (offered)
                    kept.check.offered = true;
                else
                    Refuse(&kept.check, reason);
            }
        }
    }
    if (!kept.complete && !LoadCanRun()) {
        // A table is loaded: the files' answer, and the load runs at the next check once none is.
        kept.check.machinePending = true;
        kept.check.offered = true;
        kept.complete = true;
        kept.walk.reset();
    }
    if (!kept.complete && loadsRun) {
        LoadOnce(tableId, &kept);
        if (loaded) *loaded = true;
    }
    *c = kept.check;
    if (kept.complete) Answers()[tableId] = c->offered;
    // A refusal of a package that is there goes to the log once, however it was found (from the
    // files, kept from before, a load), whether or not Play is pressed on the table; the tables
    // without a package of theirs are simply not offered.
    if (kept.complete && !c->offered && PackagePresent(tableId)) TableCheck_LogRefusal(tableId, c->reason);
    return kept.complete;
}

} // namespace table_check

void TableCheck_Run(int tableId, TableCheck* out) {
    if (!out) return;
    while (!table_check::StepCheck(tableId, out, true)) {
    }
}

int TableCheck_Ask(int tableId) {
    using namespace table_check;
    TableCheck c;
    if (StepCheck(tableId, &c, false)) return c.offered ? 1 : 0;
    std::deque<int>& asked = Asked();
    if (std::find(asked.begin(), asked.end(), tableId) == asked.end()) asked.push_back(tableId);
    return -1;
}

int TableCheck_Pump() {
    using namespace table_check;
    std::deque<int>& asked = Asked();
    bool loaded = false;
    while (!asked.empty() && !loaded) { // one load at most
        TableCheck c;
        if (StepCheck(asked.front(), &c, true, &loaded)) asked.pop_front();
    }
    return int(asked.size());
}

int TableCheck_LastAnswer(int tableId) {
    const auto& answers = table_check::Answers();
    const auto it = answers.find(tableId);
    return it == answers.end() ? -1 : it->second ? 1 : 0;
}

void TableCheck_LogRefusal(int tableId, const char* sentence) {
    if (!sentence || !sentence[0]) return;
    std::string& last = table_check::Logged()[tableId];
    if (last == sentence) return;
    last = sentence;
    DebugLog("Table %d: %s", tableId, sentence);
}

void TableCheck_NoteLoad(int tableId, bool loaded, const char* reason) {
    using namespace table_check;
    // A load that passed took one pick of each choice: the check's answer, which took them all, stands.
    // One that failed for a passing want (memory, the display) or without a reason says nothing lasting.
    if (loaded || !reason || !reason[0] || TableLoad_ReasonPasses()) return;
    Remembered& kept = Memory()[tableId];
    TableCheck facts;
    if (!TableLoad_Prepare(tableId, &facts)) {
        // Refused before the engine's steps: the check finds the same from the files.
        Memory().erase(tableId);
        Answers()[tableId] = false;
        return;
    }
    // The check passed and Play's load failed for a reason of the files: kept as the table's answer,
    // here and for later starts.
    Refuse(&facts, reason);
    kept.signature = Signature(tableId);
    kept.archives = ArchivesStamp();
    kept.key = LoadKey(facts);
    kept.check = facts;
    kept.complete = true;
    kept.walk.reset();
    if (!kept.key.empty()) TableCheckCache_Keep(kept.key, false, reason);
    Answers()[tableId] = false;
}

void TableCheck_Forget() {
    table_check::Memory().clear();
    table_check::Answers().clear();
    table_check::Asked().clear();
    table_check::Logged().clear();
    TableCheckCache_Reread();
}

std::string TableCheck_FileStamp(const char* path) {
    char mapped[1024];
    struct stat info = {};
    if (!path || !FileIO_MapPath(path, mapped, sizeof mapped) || stat(mapped, &info) != 0)
        return std::string();
    // A file replaced by one of the same size is told by its inode and its times of change.
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + "/" +
           std::to_string(info.st_size) + "/" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec) + "/" + std::to_string(info.st_ctim.tv_sec) + "." +
           std::to_string(info.st_ctim.tv_nsec);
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
    case TableResourceState::WrongType:
        return "wrong type";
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

// What the check command prints of a definition: its Resources row, resolved through the enum
// file, and the names of its objects.
struct DefinitionFacts {
    bool read = false;
    bool hasResourcesRow = false;
    std::string names[2];
    bool resolved = false;
    int first = 0, last = 0;
    std::string enumPath;
    bool enumFound = false;
    std::set<std::string> objects; // the names of its PBObject blocks
    std::string maker;             // its Maker row: a table of someone's own, not the catalogue's machine
};

DefinitionFacts ReadDefinition(const TableCheck& c) {
    DefinitionFacts f;
    RezIndex index;
    std::vector<uint8_t> bytes;
    if (!index.Open(c.packagePath, nullptr, 0)) return f;
    const RezIndex::Entry entry = index.Find(GetTableDefinitionRSID(c.tableId));
    if (!entry.found || !index.ReadBytes(entry, &bytes)) return f;
    f.read = true;
    CSettingsFile file;
    int error = 0;
    if (!file.OpenText(bytes.data(), uint32_t(bytes.size()))) return f;
    if (const char* found = file.FindFirstTableOfType("PBTable", &error)) {
        char block[512];
        StrPrintf(block, int(sizeof block), "%s", found);
        if (file.OpenTable(block, &error)) {
            const int count = file.GetTableRowCount(&error);
            for (int i = 0; i < count; ++i) {
                char key[512];
                const int kind = pb_definition_read::ReadRowKey(&file, key, int(sizeof key), &error);
                if (kind < 0) break;
                if (kind == 0) continue;
                if (StrEqualNoCase(key, "Resources")) {
                    char first[128], last[128];
                    pb_definition_read::Word(&file, first, int(sizeof first));
                    pb_definition_read::Word(&file, last, int(sizeof last));
                    f.hasResourcesRow = true;
                    f.names[0] = first;
                    f.names[1] = last;
                } else if (StrEqualNoCase(key, "Maker")) {
                    char maker[128];
                    pb_definition_read::Word(&file, maker, int(sizeof maker));
                    f.maker = maker;
                }
                file.SkipToLineEnd();
            }
        }
    }
    for (const char* name = file.FindFirstTableOfType("PBObject", &error); name;
         name = file.FindNextTableOfType(&error)) {
        const std::string full = name;
        const size_t colon = full.find(':');
        f.objects.insert(colon == std::string::npos ? full : full.substr(colon + 1));
    }
    if (const char* enumFile = GetTableEnumFile(c.tableId)) {
        char path[160];
        StrPrintf(path, int(sizeof path), "PC11\\Resource\\Tables\\%s", enumFile);
        f.enumPath = Slashed(path);
        std::vector<uint8_t> text;
        f.enumFound = ReadWholeFile(path, &text);
        if (f.enumFound && f.hasResourcesRow) {
            const std::string enumText(text.begin(), text.end());
            f.first = KeyedFile_GetValueInText(enumText.c_str(), f.names[0].c_str());
            f.last = KeyedFile_GetValueInText(enumText.c_str(), f.names[1].c_str());
            f.resolved = f.first >= 0 && f.last >= 0;
        }
    }
    return f;
}

// The items the check command shows: a found resource whose bytes do not read is damaged, an object
// is found when the definition has a block of its name.
void ReadItems(TableCheck* c, const DefinitionFacts& definition) {
    RezIndex index;
    if (!index.Open(c->packagePath, nullptr, 0)) return;
    for (int i = 0; i < c->itemCount; ++i) {
        TableCheckItem& item = c->items[i];
        if (item.need.kind == TableNeedKind::Object) {
            item.state = definition.objects.count(item.need.name ? item.need.name : "")
                             ? TableResourceState::Found
                             : TableResourceState::Missing;
            continue;
        }
        if (item.state != TableResourceState::Found) continue;
        for (int k = 0; k < (item.need.count > 0 ? item.need.count : 1); ++k) {
            const RezIndex::Entry entry = index.Find(item.need.rsid + RSID(k));
            std::vector<uint8_t> bytes;
            if (!entry.found || index.ReadBytes(entry, &bytes)) continue;
            item.state = TableResourceState::Damaged;
            item.badItem = int16_t(k);
            break;
        }
    }
}

void PrintTable(TableCheck c) {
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
    const DefinitionFacts definition = c.packageFound && c.classBuilt ? ReadDefinition(c) : DefinitionFacts{};
    if (c.packageFound && c.classBuilt) ReadItems(&c, definition);
    for (int i = 0; i < c.itemCount; ++i) {
        const TableCheckItem& item = c.items[i];
        std::string what = Describe(item.need);
        if (!item.need.required) what += " (optional)";
        std::string state = StateText(item);
        if (!c.packageFound && item.need.kind == TableNeedKind::Object) state = "missing";
        if (item.need.count > 1 && item.state != TableResourceState::Found && item.badItem >= 0)
            state += " from " + Id(item.need.rsid + RSID(item.badItem));
        // The size of what is there: the machine's state and NVRAM are of its machine's own sizes
        // (docs/tables.md gives them; the load checks them).
        if (item.state == TableResourceState::Found &&
            (item.need.size != 0 || item.need.kind == TableNeedKind::AttractState ||
             item.need.kind == TableNeedKind::NvramDefaults))
            state += ", " + Thousands(item.foundSize) + " bytes";
        if (item.state == TableResourceState::WrongSize)
            state += ": " + Thousands(item.foundSize) + " bytes, the table wants " + WantedSize(item.need);
        else if (item.state == TableResourceState::WrongType)
            state += ": type " + std::to_string(item.foundType) + ", the table wants raw bytes (type 1)";
        else if (item.state == TableResourceState::Missing && item.need.size != 0 && item.need.required)
            state += " (" + WantedSize(item.need) + ")";
        if (!item.need.required && item.state != TableResourceState::Found)
            state += std::string(": ") + WithoutIt(item.need);
        const std::string ids =
            item.need.kind == TableNeedKind::Object ? Id(GetTableDefinitionRSID(id)) : Ids(item.need);
        std::printf("      %-9s %-36s %s\n", ids.c_str(), what.c_str(), state.c_str());
    }
    if (c.packageFound && c.classBuilt) {
        if (definition.hasResourcesRow && definition.resolved)
            std::printf("    definition: its Resources row loads %d to %d\n", definition.first,
                        definition.last);
        else if (definition.hasResourcesRow)
            std::printf(
                "    definition: its Resources row names %s to %s, which its enum file does not give\n",
                definition.names[0].c_str(), definition.names[1].c_str());
        if (!definition.enumPath.empty())
            std::printf("    enum file %s: %s\n", definition.enumPath.c_str(),
                        definition.enumFound ? "found" : "missing");
    }
    if (c.machinePending)
        std::printf("    its load could not run (a table is loaded): checked again once none is\n");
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

// The engine a load needs, for the check command (the program's own start does not run: no window,
// no sound device, no log of the game's): the heaps, the resource tables with the game's own
// archives, the resource types' finishing (pictures decoded, meshes fixed up, nothing on a GPU),
// the playfield objects and the table's links. Once a process.
void SetUpEngine() {
    CPCHeapManager::GetInstance()->PushHeap(kHeapResource);
    InitResourceTables();
    TextureLoader_InstallResourceHooks();
    MeshModel_InstallResourceHooks();
    for (const char* const* name = GameArchiveNames(); *name; ++name) {
        char path[160];
        StrPrintf(path, int(sizeof path), "PC11\\Resource\\%s", *name);
        if (!CResourceManager::Instance()->IsRezFileOpen(path)) OpenResourcePackage(*name);
    }
    MenuLayers_InstallTableLinks();
}

} // namespace table_check

const char* TableCheck_OwnMaker(int tableId) {
    using namespace table_check;
    // Read once for the package file as it is on disk: the facts panel asks at every highlight.
    struct Kept {
        std::string stamp, maker;
    };
    static std::map<int, Kept> kept;
    TableCheck c;
    c.tableId = tableId;
    if (const char* file = GetTablePackageFile(tableId))
        StrPrintf(c.packagePath, int(sizeof c.packagePath), "PC11\\%s", file);
    const std::string stamp = c.packagePath[0] ? TableCheck_FileStamp(c.packagePath) : std::string();
    Kept& k = kept[tableId];
    if (k.stamp != stamp || stamp.empty()) {
        k.stamp = stamp;
        k.maker = stamp.empty() ? std::string() : ReadDefinition(c).maker;
    }
    return k.maker.c_str();
}

namespace table_check {

bool InDataFolder() {
    char folder[1024];
    struct stat info = {};
    return FileIO_MapPath("PC11\\Resource", folder, sizeof folder) && stat(folder, &info) == 0 &&
           S_ISDIR(info.st_mode);
}

} // namespace table_check

int TableCheck_Main(int argc, char** argv) {
    // The command's output is its report: what the engine would trace on the way stays unsaid.
    Host_SetDebugOutputSink([](const char*, void*) {}, nullptr);
    Log_SetTraceSink([](const char*, void*) {}, nullptr);
    if (table_check::InDataFolder()) table_check::SetUpEngine();
    return TableCheck_Command(argc, argv);
}

int TableCheck_Command(int argc, char** argv) {
    using namespace table_check;
    if (!InDataFolder()) {
        std::fprintf(
            stderr, "pinball --check-tables: this folder holds no PC11/Resource: run it from the data folder "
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
                "must hold (resource ids package:item, or a global index), and whether its load passes.\n\n");
    int offered = 0;
    std::string unoffered;
    for (int id : ids) {
        TableCheck c;
        TableCheck_Run(id, &c);
        PrintTable(c);
        std::printf("\n");
        if (c.offered) ++offered;
        if (!c.offered && PackagePresent(id))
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

// The machine's start as the load runs it (TableMachine.h), in a scratch machine: the ROM images
// from the source, the board's set-up for the table id, and the sizes of the state it saves and
// of its NVRAM. -1 when no scratch machine can run now (a table is loaded); 1 when it starts.
int StartScratchMachine(const TableCheck& c, TableMachineSource source, void* context, uint32_t* stateSize,
                        uint32_t* nvramSize) {
    if (!LoadCanRun()) return -1;
    // Quiet: what the scratch machine would trace is no event of the game.
    DebugOutputSink sink = nullptr;
    void* sinkUser = nullptr;
    Host_GetDebugOutputSink(&sink, &sinkUser);
    Host_SetDebugOutputSink([](const char*, void*) {}, nullptr);
    Log_Hold(1);
    const TableMachineRoms roms = RomsOf(c);
    char reason[kTableReasonMax] = {};
    const int started = TableMachine_Start(roms, source, context, reason, int(sizeof reason));
    if (started) {
        std::vector<uint8_t> image;
        *stateSize = Emu_SaveStateImage(&image) ? uint32_t(image.size()) : 0;
        uint8_t* nvram = nullptr;
        *nvramSize = 0;
        if (EmuHW.GetNvram) EmuHW.GetNvram(&nvram, nvramSize);
        TableMachine_Stop();
    }
    // The slots pointed into the bytes made here.
    TableRoms_ClearSlots();
    Log_Hold(0);
    Host_SetDebugOutputSink(sink, sinkUser);
    return started;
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
        if (need.kind == TableNeedKind::Object) continue;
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
    const bool ok = StartScratchMachine(c, BlankRom, &roms, stateSize, nvramSize) == 1;
    if (pushed) heaps->PopHeap();
    return ok;
}

// The global indices a table's package holds: from its own package on, up to the highest index
// of what its class needs.
int32_t LastIndexOf(const TableCheck& c) {
    int32_t last = GetTablePackageNumber(c.tableId);
    for (int i = 0; i < c.itemCount; ++i) {
        const TableNeed& need = c.items[i].need;
        if (need.kind == TableNeedKind::Object) continue;
        const RSID item = need.rsid + RSID(need.count > 1 ? need.count - 1 : 0);
        const int32_t high = int32_t(uint32_t(item) >> 16);
        const int32_t g = high != 0 ? high : int32_t(item);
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
        "profiles, the lists the table's load checks and that `pinball --check-tables` prints; a test\n"
        "fails when this copy differs from it (`cmake --build build --target tables_doc` writes it here\n"
        "again). How to make a package: README.md, \"Adding a table\".\n\n";
    md += "A resource id `P:I` is item I of the package at global index P; a plain number is the resource at "
          "that\n"
          "global index outside packages. A package file holds the global indices from its manifest's "
          "`first` on.\n"
          "*needed*: the table is not offered without it; *optional*: the table starts without it.\n"
          "Every resource listed here is raw bytes, packed as type 1 (a manifest line `entry 1 0 FILE`):\n"
          "an item packed as a picture (141), a model (142) or another type the game turns into something\n"
          "else is refused.\n"
          "The enum file names the definition's resources (docs/definition.md: the rows of a definition,\n"
          "its `Resources` row and the enum file).\n\n"
          "An *object* is a `PBObject` block of the definition (`P:1`) that the table class's start looks\n"
          "up by its name (the block `Table = PBObject:NAME`): the table does not start without it. It must\n"
          "be of a kind that is made on the table (a visual object, `Object, PB_OBJECTTYPE_VISUAL`, is the\n"
          "simplest). Every other object of a definition is the table's own affair: the classes start\n"
          "without them.\n\n"
          "An *attract-mode state* is a snapshot of the table's machine running its attract mode, in\n"
          "the game's state format, of the size given here. Without one the machine starts from\n"
          "power-on and boots first; once booted, the game writes the state it reached to the data\n"
          "folder as the machine's state file (`Log.txt` names it), which the package can then take.\n"
          "Where a table lists several, Play starts from one of them, drawn at every start and again at\n"
          "every game's end; Velmour plays its gold variant (its own CPU ROM image, states and NVRAM)\n"
          "whenever its package holds the gold CPU ROM image. The check loads the table once for each\n"
          "state and variant Play may draw, and offers it only when each loads: a state that is there\n"
          "must be sound, even when another would do.\n"
          "The *NVRAM defaults* are the machine's non-volatile memory (settings, audits, high scores)\n"
          "as its factory reset leaves it, of the size given here; without them the machine sets its\n"
          "own. After each game the game keeps the machine's NVRAM in the save folder\n"
          "(`~/.local/share/Silverdrome/`) as `Table<id>` written in hexadecimal digits and `.dat`\n"
          "(`5461626C653138.dat` for table 18; Velmour's gold variant `TableGold58`): that file, taken\n"
          "by the package, is the machine's NVRAM as that game left it.\n"
          "A *reference picture* (1,536 bytes) and a *display page* (6,144 bytes) are frames of the\n"
          "machine's display, and a *display picture* is a frame with the rectangle it compares: the\n"
          "layouts are in docs/definition.md, \"Pictures of the display\". README.md, \"Adding a\n"
          "table\", says more; docs/definition.md, \"A model and its texture\", makes the models and\n"
          "pictures the objects of a table show.\n\n";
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
        TableLoad_Prepare(id, &c);
        md += "\n### " + std::to_string(id) + " " + Cell(GetTableTitle(id)) + "\n\n";
        md += std::string("`") + (c.className ? c.className : "") + "`" +
              (c.classBuilt ? "" : " (not built)") + ", board " + BoardText(id);
        if (!c.packagePath[0]) {
            md += ". No package of its own: no files of yours can make it playable.\n";
            continue;
        }
        md += ", package `" + std::string(c.packagePath) + "`";
        if (const char* enumFile = GetTableEnumFile(id))
            md += ", enum file `PC11\\Resource\\Tables\\" + std::string(enumFile) + "`";
        md += ".\n\n";
        if (!c.classBuilt) {
            md += "Its class is not built: no files of yours can make it playable.\n";
            continue;
        }
        char refusal[512] = {};
        if (!TableFactory_ClassReady(id, refusal, int(sizeof refusal)) &&
            EmuSetup_FamilyOf(id) != EmuFamily::OutsideLibrary) {
            std::string clause = refusal;
            if (!clause.empty() && clause.back() == '.') clause.pop_back();
            md += "Its class refuses it, whatever its package holds: " + clause + ".\n";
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
            if (need.kind == TableNeedKind::Object) what += " in the definition";
            if (need.note &&
                (need.required || need.kind == TableNeedKind::ReferencePicture ||
                 need.kind == TableNeedKind::DisplayPage || need.kind == TableNeedKind::DisplayPicture))
                what += ": " + std::string(need.note);
            std::string size = need.size ? WantedSize(need) : "";
            if (need.kind == TableNeedKind::AttractState && stateSize) size = Thousands(stateSize) + " bytes";
            if (need.kind == TableNeedKind::NvramDefaults && nvramSize)
                size = Thousands(nvramSize) + " bytes";
            if (need.count > 1 && !size.empty()) size += " each";
            const std::string status = need.required ? "needed" : "optional: " + std::string(WithoutIt(need));
            const std::string ids =
                need.kind == TableNeedKind::Object ? Id(GetTableDefinitionRSID(id)) : Ids(need);
            md += "| `" + ids + "` | " + Cell(what) + " | " + size + " | " + Cell(status) + " |\n";
        }
    }
    return md;
}
