// Loading a table from its definition, and releasing it.

#include "boards/EmuTableSetup.h"
#include "emu/core/EmuHooks.h"
#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/CSettingsFile.h"
#include "engine/KeyedFile.h"
#include "engine/RezIndex.h"
#include "engine/SoundFormat.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "platform/AudioVoices.h"
#include "platform/BitmapHeader.h"
#include "platform/LumenorRenderer.h"
#include "platform/MeshModel.h"
#include "platform/PostFx.h"
#include "platform/ProgramEnd.h"
#include "platform/RendererApi.h"
#include "platform/TextureLoader.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/CStaticActor.h"
#include "scene/EnvMap.h"
#include "scene/SceneCamera.h"
#include "table/CPBTable.h"
#include "table/HighScores.h"
#include "table/PBObjectRegistry.h"
#include "table/TableGlobals.h"
#include "table/TableLoadReason.h"
#include "table/TableNeeds.h"
#include "table/TableWords.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The definition file name the text is labelled with (the text itself comes from the resource).
char gTableDefinitionFileName[128] = "TableDefinition.txt";

namespace pb_table_load {

// Pushes a heap for a scope.
class HeapScope {
public:
    // The push result is kept so that the destructor pops only what this scope pushed. Scopes
    // nest, as in UnloadTableAssets, and end in reverse order.
    explicit HeapScope(HeapType type) : mPushed(CPCHeapManager::GetInstance()->PushHeap(type)) {}
    ~HeapScope() {
        if (mPushed) CPCHeapManager::GetInstance()->PopHeap();
    }
    // A copy would pop the same heap twice.
    HeapScope(const HeapScope&) = delete;
    HeapScope& operator=(const HeapScope&) = delete;

private:
    int mPushed;
};

// Every resource of the range exists in an open archive and holds its bytes.
bool RangeLoaded(RSID first, RSID last) {
    // The 64-bit counter lets the loop end even when last is the largest 32-bit id. An item with
    // no stored bytes passes without data, and an empty range counts as loaded.
    for (int64_t id = first; id <= last; ++id) {
        ResourceRecord* r = nullptr;
        if (!LookupResource(RSID(id), &r) || !r || !r->archive) return false;
        if (r->storedSize > 0 && !r->data) return false;
    }
    return true;
}

// Loads a global range into a group; false when it is not there.
bool LoadGroupRange(const char* group, RSID first, RSID last) {
    // The load's own result is not used; the records are examined afterwards, so a range that was
    // partly loaded counts as missing.
    CResourceManager::Instance()->LoadResourceRange(first, last, group);
    return RangeLoaded(first, last);
}

// Releases everything the resource manager holds for a group.
void UnloadWholeGroup(const char* group) {
    CResourceManager* manager = CResourceManager::Instance();
    // One UnloadGroup call need not clear the group, so it is repeated until no entry names the
    // group. It also ends when a call leaves the number of entries unchanged, which would
    // otherwise loop on an entry that cannot go.
    for (int guard = 0; guard < 10000; ++guard) {
        bool held = false;
        for (const auto& e : manager->Singles())
            if (e.group == group) held = true;
        for (const auto& e : manager->Ranges())
            if (e.group == group) held = true;
        if (!held) return;
        const size_t before = manager->Singles().size() + manager->Ranges().size();
        manager->UnloadGroup(group);
        if (manager->Singles().size() + manager->Ranges().size() == before) return;
    }
}

// Loads a resource of the table's package into the table's header group; its data and size.
void* LoadTableResource(RSID rsid, uint32_t* size) {
    // The size is zeroed first, so each failure leaves null with size 0. The data stays with the
    // resource manager: callers keep the pointer but do not free it, and it goes when the
    // "tableHeader" group is unloaded.
    if (size) *size = 0;
    if (rsid == 0) return nullptr;
    CResourceManager* manager = CResourceManager::Instance();
    manager->SetCurrentGroup("tableHeader");
    if (!manager->LoadResource(rsid)) return nullptr;
    ResourceRecord* r = nullptr;
    if (!LookupResource(rsid, &r) || !r || !r->data) return nullptr;
    if (size) *size = r->unpackedSize;
    return r->data;
}

// A resource id as the documents write it ("2000:1", or "4290").
struct IdText {
    explicit IdText(RSID rsid) { TableNeed_FormatId(rsid, text, int(sizeof text)); }
    char text[24];
};

using table_words::Id;

// The global index a resource id reads from: its package's, or its own.
int32_t GlobalIndexOf(RSID rsid) {
    // An id holds the package index in its upper 16 bits and the item in the lower 16. 2000:1
    // gives 2000, while a plain 4290 has no upper part and gives itself.
    const int32_t high = int32_t(uint32_t(rsid) >> 16);
    return high != 0 ? high : int32_t(rsid);
}

// One item of a need, in words ("CPU ROM image", "display picture").
std::string Describe(const TableNeed& need) {
    TableNeed one = need;
    one.count = 1;
    return table_words::Describe(one);
}

// The resources of the class's needs, item by item.
template <class Fn> void ForEachNeededResource(const TableNeed* needs, int count, Fn fn) {
    // Object needs are skipped because they are found by name, not by id. A need with count 3
    // visits rsid, rsid + 1 and rsid + 2, and a count of 0 or less visits one. When fn returns
    // false the whole walk ends, not just the current need.
    for (int i = 0; needs && i < count; ++i) {
        const TableNeed& need = needs[i];
        if (need.kind == TableNeedKind::Object) continue;
        for (int k = 0; k < (need.count > 0 ? need.count : 1); ++k)
            if (!fn(need, need.rsid + RSID(k))) return;
    }
}

// The archive file a resource of the table lies in, as the resource tables opened it; empty when
// none.
std::string ArchivePathOf(RSID rsid) {
    // The lookup goes through the global index rather than the item, so the path is found even if
    // a package's members never loaded.
    ResourceRecord* record = nullptr;
    if (!LookupResource(GlobalIndexOf(rsid), &record) || !record || !record->archive ||
        !record->archive->name)
        return std::string();
    return record->archive->name;
}

// Whether a model in the package file names the picture as its texture (the picture cannot then
// be left out).
bool NamedByAModel(RezIndex& file, RSID picture) {
    // Reads the models from the file instead of from loaded records, because this runs after a
    // load has failed. A negative member count simply skips the inner loop, and a model that
    // cannot be read counts as naming nothing.
    for (int32_t index = file.First(); index < file.First() + file.Count(); ++index) {
        const int members = file.MemberCount(index);
        for (int k = 0; k < members; ++k) {
            const RezIndex::Entry entry = file.Find(RSID((uint32_t(index) << 16) | uint32_t(k)));
            std::vector<uint8_t> bytes;
            std::vector<uint32_t> named;
            if (!entry.found || entry.type != 142 || !file.ReadBytes(entry, &bytes)) continue;
            MeshResource_NamedTextures(bytes.data(), uint32_t(bytes.size()), &named);
            for (uint32_t texture : named)
                if (RSID(texture) == picture) return true;
        }
    }
    return false;
}

// What is wrong with one resource of a package file, from its own bytes, with what to do; empty
// when it reads.
std::string FileProblem(RezIndex& file, RSID rsid) {
    // Repeats the checks of a load on a copy of the bytes, in the order unpack, decode, finish, so
    // the first step that fails gives the message. An item that is not in the file gives an empty
    // text, which ResourceProblem treats as no problem found.
    const std::string id = Id(rsid);
    const RezIndex::Entry entry = file.Find(rsid);
    if (!entry.found) return std::string();
    std::vector<uint8_t> bytes;
    if (!file.ReadBytes(entry, &bytes))
        return "the resource at " + id +
               " in its package does not unpack: make the package again with rezpack";
    if (entry.type == 141) {
        char reason[256] = {};
        if (Bitmap_Verify(bytes.data(), uint32_t(bytes.size()), reason, int(sizeof reason)))
            return std::string();
        // A picture a model shows cannot be left out; any other can (the table starts without it).
        return "the picture at " + id + " in its package does not decode (" + reason +
               "): make it again from a PNG image with tablebuilder picture (docs/definition.md, \"A model "
               "and "
               "its texture\")" +
               (NamedByAModel(file, rsid) ? std::string()
                                          : std::string(", or leave its item without bytes (entry 141 0 -)"));
    }
    // A model: its fix-up, the textures its materials name included.
    if (entry.type == 142) {
        // Problem 2 is kept apart because its remedy is different: the picture has to come ahead
        // of the model, while the other problems mean making the model again.
        std::string why;
        const int problem = MeshResource_Problem(bytes.data(), uint32_t(bytes.size()), &why);
        if (problem == 0) return std::string();
        return "the model at " + id + " in its package does not load: " + why +
               (problem == 2 ? ": put that picture in the package ahead of the model, among the indices the "
                               "definition's Resources row loads"
                             : ": make the model again") +
               " (docs/definition.md, \"A model and its texture\")";
    }
    // FinalizeResource gets the local buffer, so trying it here leaves the loaded resources
    // untouched.
    if (!bytes.empty() && FinalizeResource(bytes.data(), uint32_t(bytes.size()), int16_t(entry.type), 0))
        return std::string();
    if (entry.type == 143) {
        const char* why = bytes.size() < kSoundFormatHeaderBytes
                              ? "it is shorter than a sound's 2,048-byte header"
                              : SoundFormat_Problem(bytes.data(), uint32_t(bytes.size()));
        return "the sound at " + id + " in its package does not play (" +
               (why ? why : "its header is damaged") +
               "): leave its item without bytes (entry 143 0 -), and the table plays without it";
    }
    return "the resource at " + id + " in its package (type " + std::to_string(entry.type) +
           ") is of no type the game reads, or its data is damaged: make it again";
}

// Why a resource (or a global index) that the load read did not load, from its package file's own
// bytes, with what to do: a resource the class needs by what it is, a picture by its decoder's
// words, a model by its fix-up's, a package by its first member that does not read. When the file's
// bytes are sound, what failed passes with the moment (*passes).
std::string ResourceProblem(const TableNeed* needs, int needCount, RSID rsid, bool* passes) {
    *passes = false;
    // A resource the class needs, in the words of what it is.
    auto needed = [&](RSID item) {
        // Finds the class need that covers this id and words it by its role. An empty text means
        // that the class does not ask for the item.
        std::string words;
        ForEachNeededResource(needs, needCount, [&](const TableNeed& need, RSID each) {
            if (each != item) return true;
            words = "the " + Describe(need) + " in its package (" + Id(item) +
                    ") does not read: make the package again with rezpack";
            return false;
        });
        return words;
    };
    // A needed resource is reported by its role before the file is opened, since that says more
    // than a decoder's message would.
    if (std::string words = needed(rsid); !words.empty()) return words;
    RezIndex file;
    const std::string path = ArchivePathOf(rsid);
    const int32_t index = GlobalIndexOf(rsid);
    if (path.empty() || !file.Open(path.c_str(), nullptr, 0))
        return "the resource at " + Id(rsid) + " does not load: make its package again with rezpack";
    // A plain index is a package and has its members checked in turn. For an id with an item part,
    // such as 2000:5, members becomes -1, the loop does not run, and that one item is checked
    // below.
    const int members = (uint32_t(rsid) >> 16) == 0 ? file.MemberCount(index) : -1;
    if (members == -2)
        return "the package at " + std::to_string(index) + " in its package file has a damaged directory (" +
               file.PackageProblem(index) + "): make the package again with rezpack";
    for (int k = 0; k < members; ++k) {
        const RSID member = RSID((uint32_t(index) << 16) | uint32_t(k));
        const std::string problem = FileProblem(file, member);
        if (problem.empty()) continue;
        // A broken member the class needs is again named by its role; otherwise the detailed
        // problem stands.
        const std::string words = needed(member);
        return words.empty() ? problem : words;
    }
    const std::string problem = members >= 0 ? std::string() : FileProblem(file, rsid);
    if (!problem.empty()) return problem;
    *passes = true;
    // Reached only when no check on the file's bytes found anything, so the failure is reported as
    // one that a new try may get past.
    return "the resource at " + Id(rsid) +
           " does not load, though its package's bytes read and unpack (the machine may lack the memory for "
           "it): try again";
}

// Sets the load's reason for a resource that did not load (ResourceProblem).
void SetResourceReason(const TableNeed* needs, int needCount, RSID rsid) {
    // The flag picks the kind of reason: a passing one when the file's bytes read well, a lasting
    // one when the file itself has to be changed.
    bool passes = false;
    const std::string reason = ResourceProblem(needs, needCount, rsid, &passes);
    if (passes)
        TableLoad_SetPassingReason("%s", reason.c_str());
    else
        TableLoad_SetReason("%s", reason.c_str());
}

// Every resource with bytes at a global index loaded (each member of a package); the first that
// is not, in failed.
bool IndexLoaded(int32_t index, RSID* failed) {
    *failed = RSID(index);
    ResourceRecord* record = nullptr;
    // An index without a resource counts as loaded, so gaps in a range do not stop the load. The
    // failed id is set at the start, so it names the index itself when the directory is what did
    // not load.
    if (!LookupResource(RSID(index), &record) || !record) return true; // no resource there
    if (record->type != kRezTypePackage) return record->storedSize == 0 || record->data != nullptr;
    if (!record->data) return false; // its directory did not load
    const int members = GetPackageResourceCount(RSID(index));
    for (int k = 0; k < members; ++k) {
        const RSID member = RSID((uint32_t(index) << 16) | uint32_t(k));
        ResourceRecord* m = nullptr;
        if (LookupResource(member, &m) && m && m->storedSize > 0 && !m->data) {
            *failed = member;
            return false;
        }
    }
    return true;
}

bool RendererReady() {
    return LumenorRenderer::Instance()->IsDeviceReady() != 0;
}

// The program is to end (a closed window, a signal, a display that has gone): the load gives way
// between its steps rather than running on to its end.
bool GivesWay() {
    // LoadTable asks this between its steps and returns 0 when it is true, without setting a
    // reason of its own.
    if (!ProgramEnd_Noticed()) return false;
    DebugLog("Table load: it gives way to the program's end");
    return true;
}

} // namespace pb_table_load

// Runs the load as a fixed series of steps and returns 1 only when all of them succeed. Files and
// resources come first, then the definition's table block, its objects, the links between them,
// the class's Init and last the playfield frame. A step that fails sets a reason and returns 0
// without undoing earlier steps; what they left is released by UnloadTableAssets, which the next
// load also calls.
int CPBTable::LoadTable(RSID definitionRsid) {
    pb_table_load::HeapScope objectHeap(kHeapObject);
    CResourceManager* manager = CResourceManager::Instance();

    // 1 to 4.
    std::memset(mInvertedFlashers, 0, sizeof mInvertedFlashers);
    std::memset(mInvertedLamps, 0, sizeof mInvertedLamps);
    gPBFlipperCounter = 0;
    // The previous table goes before anything new is loaded, because both use the same resource
    // groups, object arrays and parent actor.
    UnloadTableAssets();
    gTiltMeterDisplay = 0;
    gOperatorMode = 0;
    gSpecialBallMode = 0;

    if (pb_table_load::GivesWay()) return 0;
    TableLoad_ClearReason();

    // 5. The definition's package, every member with bytes read, unpacked and finished.
    const RSID package = definitionRsid >> 16;
    // The package goes into the "tableHeader" group, which UnloadTableAssets empties, so its
    // lifetime is that of the table.
    manager->SetCurrentGroup("tableHeader");
    RSID unread = 0;
    // Two checks are needed: LoadResource covers the package, and IndexLoaded then finds a member
    // whose bytes are absent. For 2000:1 the package is 2000, and unread may name a member such as
    // 2000:7.
    if (package <= 0 || !manager->LoadResource(package) || !pb_table_load::IndexLoaded(package, &unread)) {
        ResourceRecord* record = nullptr;
        if (package <= 0)
            TableLoad_SetReason("its definition's resource id %s names no package: its package's manifest "
                                "must put the definition at item 1 of its first package (docs/definition.md)",
                                pb_table_load::IdText(definitionRsid).text);
        else if (!LookupResource(package, &record) || !record || !record->archive)
            TableLoad_SetReason(
                "its definition's package %d is in no archive the game opened: make its package "
                "from that index on (docs/tables.md gives it)",
                int(package));
        else
            pb_table_load::SetResourceReason(mClassNeeds, mClassNeedCount, unread ? unread : package);
        return 0;
    }

    // 6. The parent actor.
    CStaticActor* parent = nullptr;
    if (CActorManager::GetInstance()->CreateStaticActor(&parent, "TableParentActor") && parent) {
        parent->SetPosition({0.0f, 0.0f, 0.0f});
        parent->SetScale({1.0f, 1.0f, 1.0f});
        parent->SetRotation({0.0f, 0.0f, 0.0f});
    }
    // Stays null when the actor could not be made. The lighting pass allows for that and uses a
    // zero offset.
    mParentActor = parent;

    // 7.
    ButtonIdLeftFlipper = 1;
    ButtonIdRightFlipper = 3;
    ButtonIdExtra1 = 5;
    ButtonIdExtra2 = 7;
    PBTableDefinition_ClearFlipperCoils();
    // A priority of -1 marks a slot as unused, and the count of 0 empties the list without
    // touching the actors it held.
    for (PBDrawList* list : {&mEnvRenderList, &mPriorityListB}) {
        for (int32_t& priority : list->priorities) priority = -1;
        list->count = 0;
    }
    if (mGameCamera) mGameCamera->Reset();
    gViewCamera = kDefaultViewCamera;
    gCoinDoorControls = 0;
    Emu_DebugOptions.PauseForTestMenu = 1;

    if (pb_table_load::GivesWay()) return 0;
    // 8. Generic table sounds and environment.
    if (!pb_table_load::LoadGroupRange("genTableSounds", kGenTableSoundsFirst, kGenTableSoundsLast) ||
        !pb_table_load::LoadGroupRange("genTableSounds", kGenTableSounds2First, kGenTableSounds2Last)) {
        TableLoad_SetReason(
            "the game's own table sounds (global indices %d to %d and %d to %d) are not in its data "
            "folder: install the game's data again (the build's data folder holds them)",
            int(kGenTableSoundsFirst), int(kGenTableSoundsLast), int(kGenTableSounds2First),
            int(kGenTableSounds2Last));
        return 0;
    }
    // The result is ignored on purpose: unlike the table sounds above, a missing generic
    // environment does not end the load.
    pb_table_load::LoadGroupRange("genericEnv", kGenericEnvFirst, kGenericEnvLast);

    // 9. The enum file.
    mLaunchState = 0;
    gInstructionsPage = 0;
    mEnumFile = -1;
    // The file must be open before the definition is read, because the Resources row gives names
    // that are looked up in it. A file that does not open leaves -1, which becomes an error only
    // if CheckResourcesRow finds such a row.
    if (mEnumFileName[0]) {
        const int slot = KeyedFile_Open(mEnumFileName, "PC11\\Resource\\Tables");
        if (slot >= 0 && KeyedFile_GetRecord(slot) && KeyedFile_GetRecord(slot)->mOpen) mEnumFile = slot;
    }

    // 10. Definition defaults.
    PBTableDefinition_Reset(this);
    HighScores_LoadTableDefinition(mTableId, &mDefaultGrandChampion, &mDefaultLastHighScore);

    if (pb_table_load::GivesWay()) return 0;
    // 11. The definition text.
    CSettingsFile* file = new CSettingsFile;
    if (!file) return 0;
    char path[256];
    StrPrintf(path, sizeof path, "../../Data/Common/%s", gTableDefinitionFileName);
    if (!file->Open(path, static_cast<uint32_t>(definitionRsid))) {
        TableLoad_SetReason("its definition (%s) does not read as text: make it again as docs/definition.md "
                            "describes, and the package again with rezpack",
                            pb_table_load::IdText(definitionRsid).text);
        delete file;
        return 0;
    }
    int error = 0;
    if (const char* name = file->FindFirstTableOfType("PBTable", &error)) {
        char block[512];
        StrPrintf(block, sizeof block, "%s", name);
        ReadTableSection(file, block, &error);
    }

    // 11a. The Resources row (the range it names was loaded as the row was read): its names in
    // the enum file, every resource the class needs among what the load reads, and everything it
    // reads in the table's package read, unpacked and finished.
    if (!CheckResourcesRow(definitionRsid)) {
        delete file;
        return 0;
    }

    bool failed = false;
    const char* name = file->FindFirstTableOfType("PBObject", &error);
    if (name) {
        // Loaded ahead of the object blocks, so that the placements are at hand while they are
        // read. Both ids come from the table block, and an id of 0 means there is no such row and
        // gives null without an error.
        mDilData = pb_table_load::LoadTableResource(mDilRsid, &mDilSize);
        mDil2Data = pb_table_load::LoadTableResource(mDil2Rsid, &mDil2Size);
        if ((mDilRsid != 0 && !mDilData) || (mDil2Rsid != 0 && !mDil2Data)) {
            TableLoad_SetReason("its definition's Dil row names %s, which does not load: put the object "
                                "placements there, or remove the row",
                                pb_table_load::IdText(mDilData ? mDil2Rsid : mDilRsid).text);
            failed = true;
        }
    }
    while (name && !failed) {
        // Leaves through failed rather than by a return, so that the settings file is still
        // deleted below.
        if ((failed = pb_table_load::GivesWay())) break;
        char full[512], type[99], shortName[99];
        StrPrintf(full, sizeof full, "%s", name);
        SplitTableName(full, type, shortName);
        ReadObjectSection(file, full, shortName, &error);
        // An object that could not be made for a fault of the files (a model that is not there)
        // stops the load with its reason.
        failed = TableLoad_Reason()[0] != '\0';
        name = file->FindNextTableOfType(&error);
    }
    delete file;
    if (failed) return 0;

    if (pb_table_load::GivesWay()) return 0;
    // 12 to 14.
    CreateBalls();
    CheckLampSets();
    // An id of 0 means the table has no script, which is allowed; one that is named but does not
    // load ends the load.
    if (mTableScriptRsid != 0) {
        if (!mScripts.Load(mTableScriptRsid, mTableScriptLampOffset)) {
            TableLoad_SetReason("its definition's TableScript row names %s, which does not load as a table "
                                "script: put the script there, or remove the row",
                                pb_table_load::IdText(mTableScriptRsid).text);
            return 0;
        }
        // A script called "Autostart" is started at once when there is one. Its instance is marked
        // protected here, at the only place in the load that starts a script.
        const int autostart = mScripts.FindScript("Autostart");
        if (autostart >= 0) {
            if (PBScriptInstance* instance = mScripts.Start(autostart, 1, 1, nullptr, nullptr, 0))
                instance->isProtected = 1;
        }
    }

    // 15 and 16.
    for (int i = 0; i < mObjectCount; ++i)
        if (mObjects[i]) mObjects[i]->LinkObjects();
    const bool hasScript = mLuaScript[0] != 0 || mLuaScriptRsid != 0;
    // A mismatch is only traced. The script is attached and the flags are taken over either way.
    if (hasScript != (mLuaFlags != 0)) DebugTrace("Warning: Lua Script or Flags defined without the other");
    AttachLuaScript(mLuaScript, mLuaScriptRsid);
    mLuaFlagsActive = mLuaFlags;

    if (pb_table_load::GivesWay()) return 0;
    // 17 and 18.
    for (CBoundingVolume* volume : CBoundingVolumeManager::GetInstance()->mAllVolumes)
        if (volume) volume->Refresh();
    if (gIgnoreUpdateCamera) {
        const float camera[7] = {0.0f, -4772.0f, 1867.0f, 119.2f, 0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 7; ++i) gHeadTrackCamera[i] = camera[i];
    }
    gEmulatedTable = mEmulated;
    gGameStarted = 0;
    gTenGoalsThisGame = 0;
    gFiveGoalsThisGame = 0;

    if (pb_table_load::GivesWay()) return 0;
    // 18a. The objects the class's start looks up by name are there (a class that draws one, as a
    // mirror does, asks its start for its actor: NeededObject).
    for (int i = 0; mClassNeeds && i < mClassNeedCount; ++i) {
        const TableNeed& need = mClassNeeds[i];
        if (need.kind == TableNeedKind::Object && !FindObject(need.name)) {
            TableLoad_SetObjectReason(need.name, false);
            return 0;
        }
    }

    // 19. The table class's Init; the definition's dot-matrix colours go in after the machine's.
    if (!Init()) {
        if (!TableLoad_Reason()[0])
            TableLoad_SetReason("the start of its table class %s failed: Log.txt in the data folder says why",
                                GetClassName());
        return 0;
    }
    ApplyMiniDmdColors();

    if (pb_table_load::GivesWay()) return 0;
    // 20 to 24.
    SelectDefaultCamera(11, 0);
    EnvMap_ArmObjectRefresh(3);
    // Needs the floors and their volumes in place, and also captures the environment, so it comes
    // after the objects are linked and Init has run.
    ComputePlayfieldFrame();
    if (mBalls[0]) UpdateBallVisuals(mBalls[0]->mTextureIndex);
    CBoundingVolumeManager::GetInstance()->BuildFaceGrid();
    PostFx_SetParam(13, mTableLightScale);
    return 1;
}

// Compares what the Resources row loads with what the table class needs, and sets a reason at the
// first mismatch. The checks run from cause to effect: enum file, names in it, range, loaded
// bytes, and last the "Emulated" row, so the message points at the earliest thing to put right.
bool CPBTable::CheckResourcesRow(RSID definitionRsid) {
    using pb_table_load::Describe;
    using pb_table_load::GlobalIndexOf;
    using pb_table_load::Id;
    const int32_t own = GlobalIndexOf(definitionRsid);
    const std::string enumPath = std::string("PC11/Resource/Tables/") + mEnumFileName;
    const PBResourcesRow& row = mResourcesRow;
    if (row.present && mEnumFile < 0) {
        TableLoad_SetReason(
            "its enum file %s is missing: write it, one \"Name, value\" a line, with the names "
            "its definition's Resources row gives (docs/definition.md)",
            enumPath.c_str());
        return false;
    }
    for (int end = 0; row.present && end < 2; ++end)
        if (!row.resolved[end]) {
            TableLoad_SetReason(
                "its definition's Resources row names \"%s\", which its enum file %s does not "
                "hold: add a line \"%s, INDEX\" to it",
                row.names[end], enumPath.c_str(), row.names[end]);
            return false;
        }
    const int32_t first = row.present ? int32_t(mResourceRange.first) : 0;
    const int32_t last = row.present ? int32_t(mResourceRange.last) : 0;
    // The first index counts only when it is the definition's own package. With own 2000 and a row
    // from 2000 to 2003, the indices 2000 to 2003 pass; with a row from 1999 to 2003, 1999 does
    // not.
    auto loads = [&](int32_t g) { return g == own || (row.present && g > first && g <= last); };

    // Every resource the class needs is read by the load; so is an attract-mode state or NVRAM
    // defaults the package holds: the start reads them.
    RezIndex package;
    const std::string packagePath = pb_table_load::ArchivePathOf(definitionRsid);
    if (!packagePath.empty()) package.Open(packagePath.c_str(), nullptr, 0);
    std::string problem;
    pb_table_load::ForEachNeededResource(mClassNeeds, mClassNeedCount, [&](const TableNeed& need, RSID rsid) {
        // An attract state or NVRAM defaults may be optional, but once the package holds them the
        // row has to cover them too. Other optional needs are passed over.
        const bool held =
            (need.kind == TableNeedKind::AttractState || need.kind == TableNeedKind::NvramDefaults) &&
            package.IsOpen() && package.Find(rsid).found;
        if (!need.required && !held) return true;
        const int32_t g = GlobalIndexOf(rsid);
        if (loads(g)) return true;
        if (!row.present)
            problem = "its definition (" + Id(definitionRsid) +
                      ") has no Resources row, so the load reads no " + Describe(need) + " (" + Id(rsid) +
                      "): add \"Resources, FIRST, LAST\" naming " + std::to_string(own) + " and at least " +
                      std::to_string(g) + " through its enum file (docs/definition.md)";
        else
            problem = "its definition's Resources row loads " + std::to_string(first) + " to " +
                      std::to_string(last) + ", without the " + Describe(need) + " (" + Id(rsid) +
                      "): the row must run from " + std::to_string(own) + " to at least " + std::to_string(g);
        // Ends the walk, so the reason names one missing resource and not a list.
        return false;
    });
    if (!problem.empty()) {
        TableLoad_SetReason("%s", problem.c_str());
        return false;
    }

    // What the row loaded of the table's own package file (the definition's package was checked
    // when it loaded).
    for (int32_t g = first + 1; row.present && package.IsOpen() && g <= last; ++g) {
        // Indices outside the table's own package file are left out of this check, and so is the
        // definition's package.
        if (g < package.First() || g >= package.First() + package.Count() || g == own) continue;
        RSID failed = 0;
        if (!pb_table_load::IndexLoaded(g, &failed)) {
            pb_table_load::SetResourceReason(mClassNeeds, mClassNeedCount, failed);
            return false;
        }
    }

    // A class that runs a ROM starts its machine only when the definition says "Emulated" (an outside
    // library runs its machine itself).
    bool runsRom = false;
    // A need counts here only if it is required and has a ROM source of 0 or more, so an optional
    // ROM does not force the "Emulated" row on a table.
    for (int i = 0; mClassNeeds && i < mClassNeedCount; ++i)
        runsRom |= mClassNeeds[i].required && mClassNeeds[i].romSource >= 0;
    if (runsRom && !mEmulated && EmuSetup_FamilyOf(mTableId) != EmuFamily::OutsideLibrary) {
        TableLoad_SetReason(
            "its definition (%s) has no \"Emulated\" row, so its machine would not start: add a "
            "line \"Emulated\" to its PBTable block (docs/definition.md)",
            Id(definitionRsid).c_str());
        return false;
    }
    return true;
}

void CPBTable::CreateBalls() {
    const PBObjectServices& services = PBObjects_GetServices();
    // A ball that could not be made leaves its slot as it was and the load goes on, which is why
    // users of mBalls test each entry for null. Without a registered createBall every ball takes
    // that path.
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        CPBBallBase* ball = services.createBall ? services.createBall(mBallQuality) : nullptr;
        if (!ball) {
            DebugTrace("Table load: ball %d could not be made\n", i);
            continue;
        }
        mBalls[i] = ball;
        ball->Setup(mBallStart, mBallStartVelocity, mBallSpeedLimit, mBallRender);
        ball->SetGravity(mGravity.gravity, mGravity.gravity2, mGravity.blendRange, mGravity.slopeDegrees);
        // A roll sound value of 0 or less means the definition gave none, and 100 is used.
        ball->SetRollSound(mBallRollSound > 0.0f ? mBallRollSound : 100.0f);
        ball->SetRadius(mBallSizeFactor);
        ball->AttachTo(mParentActor);
    }
}

namespace pb_table_load {

// The texture id of material m of a model (its first texture); 0 outside the list.
int MaterialCount(const void* model) {
    if (!model) return 0;
    // A count below 0 or above 4096 is taken as damaged and becomes 0, so that CheckLampSets skips
    // the model instead of walking far outside it.
    const int32_t count = static_cast<int32_t>(MeshHeader_Read32(model, MeshLayout::kMaterialCount));
    return count < 0 || count > 4096 ? 0 : count;
}

// The table's place is an offset from the start of the model, and the texture id is the first
// 32-bit word of each record. An offset of 0 means there is no table. The caller keeps material
// below MaterialCount; it is not checked here.
uint32_t MaterialTexture(const void* model, int material) {
    const uint32_t table = MeshHeader_Read32(model, MeshLayout::kMaterialTable);
    if (table == 0) return 0;
    const uint8_t* root = static_cast<const uint8_t*>(model);
    return MeshHeader_Read32(root + table + uint64_t(material) * MeshLayout::kMaterialSize, 0);
}

} // namespace pb_table_load

// Ties each lamp of the definition to the material of the lamp set's model that shows one of its
// textures, and adds it to the set with that material's number. A lamp that does not fit is traced
// and skipped, so one bad row does not stop the table.
void CPBTable::CheckLampSets() {
    for (int g = 0; g < kPBLampGroups; ++g) {
        CPBLampSetBase* set = mLampGroups[g];
        // Sets fill the array from the front, so the first empty slot ends the walk.
        if (!set) break;
        const int materials = pb_table_load::MaterialCount(set->mModel);
        if (materials == 0) continue;
        const PBLampGroupDefs& defs = mLampDefs[g];
        for (int e = 0; e < defs.count && e < kPBLampsPerGroup; ++e) {
            const PBLampDef& l = defs.lamps[e];
            const int limit = l.kind == kPBLampEmuGI ? kPBLampSetGIs : kPBLampSetLamps;
            // The numbers index the set's own arrays, so they are checked before use. A combo lamp
            // carries a second number, checked against the flashers.
            if (l.lamp < 0 || l.lamp >= limit ||
                (l.kind == kPBLampEmuCombo && (l.secondLamp < 0 || l.secondLamp >= kPBLampSetFlashers))) {
                DebugTrace(" Warning: Lampset %d lamp %d is outside the set\n", g, l.lamp);
                continue;
            }
            // Forms the full id from group and item: group 2000 and item 5 give 2000 * 65536 + 5 =
            // 131072005.
            const uint32_t base = static_cast<uint32_t>(l.group) << 16;
            const RSID a = static_cast<RSID>(base + static_cast<uint32_t>(l.firstItem));
            const RSID b = static_cast<RSID>(base + static_cast<uint32_t>(l.secondItem));
            // An item of -1 means that there is no picture for that state. The search then uses
            // the substitute item to find the material, while the lamp itself is given -1 further
            // down, so the two ids must be kept apart.
            const RSID searchA =
                l.firstItem == -1 ? static_cast<RSID>(base + uint32_t(l.substituteFirst)) : a;
            const RSID searchB =
                l.secondItem == -1 ? static_cast<RSID>(base + uint32_t(l.substituteSecond)) : b;
            const RSID passA = l.firstItem == -1 ? -1 : a;
            const RSID passB = l.secondItem == -1 ? -1 : b;
            int match = -1;
            for (int m = 0; m < materials && match < 0; ++m) {
                const RSID id = static_cast<RSID>(pb_table_load::MaterialTexture(set->mModel, m));
                // The first material that fits wins. A texture id equal to the bare group number
                // also counts as a match.
                if (id == searchA || id == searchB || id == l.group) match = m;
            }
            if (match < 0) {
                if (l.kind == kPBLampEmuFlasher)
                    DebugTrace(" Warning: Lampset %d Flasher %d does not match texture\n", g, l.lamp);
                else if (l.kind == kPBLampEmuGI)
                    DebugTrace(" Warning: Lampset %d GI %d does not match texture\n", g, l.lamp);
                else
                    DebugTrace(" Warning: Lampset %d Lamp %d does not match texture\n", g, l.lamp);
                continue;
            }
            if (l.kind == kPBLampMultiLamp)
                set->AddMultiLamp(l.lamp, match, l.secondItem == -1 ? -1 : a, l.secondItem & 0xFF);
            else if (l.kind == kPBLampEmuCombo)
                set->AddComboLamp(l.lamp, l.secondLamp, match, passA, passB,
                                  static_cast<RSID>(base + static_cast<uint32_t>(l.comboItem)),
                                  kPBLampEmuCombo, l.smoothing);
            else
                set->AddLamp(l.lamp, match, passA, passB, l.kind, l.smoothing, l.giLevel);
        }
    }
}

// Releases what a load built, from its users down to its resources: voice, machine and scripts
// first, then objects and balls, then resource groups, volumes and actors. Pointers, counts and
// ids are reset on the way, so it can also run on a table that never loaded, as it does at the
// start of LoadTable.
int CPBTable::UnloadTableAssets() {
    // What the load allocated came from the OBJECT heap (texts, enum file); it goes back there.
    pb_table_load::HeapScope objectHeap(kHeapObject);
    mHudReady = 0;
    if (mFlipperHoldVoice) Audio_FreeVoice(&mFlipperHoldVoice);
    mFlipperHoldVoice = nullptr;
    // The qualified name calls the base version directly, even when the table's class overrides
    // Shutdown.
    CPBTable::Shutdown();
    mScripts.Unload();

    // Taken by reference so that the array entry itself becomes null. Deleting an entry that is
    // already null does nothing.
    for (CPBTableObject*& object : mObjects) {
        delete object;
        object = nullptr;
    }
    for (CPBBallBase*& ball : mBalls) {
        delete ball;
        ball = nullptr;
    }
    mLaunchState = 0;
    // Only the pointers are dropped here. The bytes belong to the "tableHeader" group, which is
    // unloaded further down.
    mDilData = nullptr;
    mDil2Data = nullptr;
    mDilSize = mDil2Size = 0;
    mObjectCount = 0;
    mPlungerCount = 0;
    mLampGroupCount = 0;
    mFloorCount = 0;
    // Zero is what the readers take as empty: CheckLampSets stops at a null set, and FacesOf gives
    // no faces for a null floor.
    std::memset(mSolenoidObjects, 0, sizeof mSolenoidObjects);
    std::memset(mFlippers, 0, sizeof mFlippers);
    std::memset(mPlungers, 0, sizeof mPlungers);
    std::memset(mPlungerButtons, 0, sizeof mPlungerButtons);
    std::memset(mFloors, 0, sizeof mFloors);
    std::memset(mLampGroups, 0, sizeof mLampGroups);
    std::memset(mObjectGroups, 0, sizeof mObjectGroups);
    mEnvRenderList.count = 0;
    mPriorityListB.count = 0;

    if (mBallQuality == 2) pb_table_load::UnloadWholeGroup("EnvironmentMap_Textures");
    {
        pb_table_load::HeapScope resourceHeap(kHeapResource);
        CResourceManager* manager = CResourceManager::Instance();
        // The first index is unloaded as a single resource and the rest as a range. For 2000 to
        // 2003 that is 2000, then 2001 to 2003; when both ends are equal there is no range to
        // unload.
        if (mResourceRange.first != 0) manager->UnloadResource(mResourceRange.first);
        if (mResourceRange.last > mResourceRange.first)
            manager->UnloadResourceRange(mResourceRange.first + 1, mResourceRange.last);
        // Cleared so that a second call does not unload the same indices again.
        mResourceRange = {};
    }
    for (const char* group : {"Ball Assets", "Ball Reflection Assets", "Ball HD Assets", "genericEnv"})
        pb_table_load::UnloadWholeGroup(group);
    CBoundingVolumeManager::GetInstance()->Clear();
    CActorManager::GetInstance()->Reset();
    // Resetting the actor manager ends the life of the parent actor as well, so the pointer must
    // not outlast it.
    mParentActor = nullptr;
    // These groups go after the objects, balls and actors, which may still refer to their data
    // while they are being deleted.
    for (const char* group : {"tableHeader", "genTableSounds"}) pb_table_load::UnloadWholeGroup(group);
    if (mResourceGroup[0]) pb_table_load::UnloadWholeGroup(mResourceGroup);

    gTiltMeterDisplay = 0;
    gFiveGoalsThisGame = 0;
    gTenGoalsThisGame = 0;
    mLighting.ResetLoadedRecords();
    if (mEnumFile >= 0) KeyedFile_CloseSlot(mEnumFile);
    // Together with the test above, -1 keeps a later call from closing a slot that may by then
    // belong to another file.
    mEnumFile = -1;
    return 1;
}

int CPBTable::SyncDisplayMode() {
    // Counterpart of UnloadTableAssets, which clears mHudReady: the flag is set again only once
    // the display mode has been taken over.
    mDisplayMode = mMixedDisplay;
    mHudReady = 1;
    return 1;
}

void* CPBTable::InitGlobalOnce() {
    static bool sDone = false;
    // The flag is set only when the renderer is ready, so an early call does not use up the one
    // chance and a later call does the set-up. The shader resource is returned on each call,
    // whether or not the set-up ran.
    if (!sDone && pb_table_load::RendererReady()) {
        sDone = true;
        if (GetCaptureTargetCount() < 10) CreateOffscreenTarget512();
        const int32_t index = GetCaptureTargetCount() - 1;
        if (BitmapHeader* target = GetCaptureTargetBitmap(index)) {
            // The first four values are 1 and the remaining 36 are 0. The block is stored under
            // the texture of the last capture target.
            float block[40] = {1.0f, 1.0f, 1.0f, 1.0f};
            LumenorRenderer::Instance()->StoreDiffuseLighting(target->textureHandle, block, sizeof block);
        }
    }
    return LoadResource(kEnvShaderRsid);
}

void CPBTable::SelectEnvironmentLighting() {
    CPBTableObject* environment = FindObject(kPBEnvironmentObjectName);
    if (!environment) return;
    void* shader = LoadResource(kEnvShaderRsid);
    CActor* actor = environment->GetActor();
    // The environment actor's own lighting texture takes precedence, and the shared one steps in
    // when the actor names none or it does not load. With neither, the current lighting set stays
    // as it is.
    void* own = actor && actor->mLightingTexture != 0 ? LoadResource(actor->mLightingTexture) : nullptr;
    if (const BitmapHeader* map = static_cast<const BitmapHeader*>(own ? own : shader))
        SetDiffuseLightingSet(map->textureHandle);
}

namespace pb_table_load {

// For these table ids all floors are measured together. The same test later picks the lower corner
// and a smaller extent factor, so adding an id changes three things at once.
bool UsesEveryFloor(int id) {
    return id == 3 || id == 8 || id == 34 || id == 64;
}
// These tables are measured on their last floor; the others outside UsesEveryFloor use the first.
bool UsesLastFloor(int id) {
    return id == 40 || id == 72 || id == 78 || id == 100 || id == 101 || id == 107;
}

// Borrows the faces from a floor's collision model, so it is valid only while that floor exists.
struct FloorFaces {
    const CColFace* faces;
    int count;
};

FloorFaces FacesOf(CPBFloorBase* floor) {
    // Each missing link (floor, actor, volume, faces) and each volume that is not a mesh gives an
    // empty list, which the loops in ComputePlayfieldFrame pass over.
    if (!floor || !floor->GetActor()) return {nullptr, 0};
    CBoundingVolume* volume = floor->GetActor()->mBoundingVolume;
    if (!volume || volume->mType != kVolumeMesh) return {nullptr, 0};
    const CCollisionModel& model = static_cast<CBoundingMesh*>(volume)->mModel;
    return {model.faces, model.faces ? model.faceCount : 0};
}

// Keeps faces whose normal points mainly along z, up or down. A normal of (0, 0.1, 0.99) passes
// and a wall's (1, 0, 0) does not; equal parts count as floor.
bool Qualifies(const CColFace& f) {
    return std::fabs(f.normal.z) >= std::fabs(f.normal.x) && std::fabs(f.normal.z) >= std::fabs(f.normal.y);
}

} // namespace pb_table_load

// Measures the floor's box and slope, and builds from them the table's centre, its matrix, its
// half extents and the six capture projections. It ends by asking for a new environment capture,
// so the projections must be ready before that call.
void CPBTable::ComputePlayfieldFrame() {
    using pb_table_load::FloorFaces;
    FloorFaces floors[kPBTableFloors] = {};
    int floorCount = 0;
    // Table 81 measures no floor at all: its box comes from fixed limits further down, and its
    // normal falls back to level.
    if (mTableId != 81) {
        if (pb_table_load::UsesEveryFloor(mTableId)) {
            for (int i = 0; i < mFloorCount; ++i) floors[floorCount++] = pb_table_load::FacesOf(mFloors[i]);
        } else if (mFloorCount > 0) {
            const int which = pb_table_load::UsesLastFloor(mTableId) ? mFloorCount - 1 : 0;
            floors[floorCount++] = pb_table_load::FacesOf(mFloors[which]);
        }
    }

    CVector3 lo = {0.0f, 0.0f, 0.0f}, hi = {0.0f, 0.0f, 0.0f};
    bool any = false;
    for (int k = 0; k < floorCount; ++k)
        for (int i = 0; i < floors[k].count; ++i) {
            const CColFace& f = floors[k].faces[i];
            if (!pb_table_load::Qualifies(f)) continue;
            for (const CVector3& v : f.vertices) {
                // The first vertex starts the box. Growing it from zero would pull the origin into
                // the box of a table that lies elsewhere.
                if (!any) {
                    lo = hi = v;
                    any = true;
                }
                lo = {std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z)};
                hi = {std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z)};
            }
        }
    if (mTableId == 81) {
        lo = mFixedPlayfieldMin;
        hi = mFixedPlayfieldMax;
        any = lo.x != hi.x || lo.y != hi.y;
    }

    // Picks the corner that decides which plane is the playfield: the lowest where all floors are
    // measured, otherwise the highest.
    const CVector3 corner = pb_table_load::UsesEveryFloor(mTableId) ? lo : hi;
    CVector3 normal = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < floorCount; ++k)
        for (int i = 0; i < floors[k].count; ++i) {
            const CColFace& f = floors[k].faces[i];
            if (!pb_table_load::Qualifies(f)) continue;
            const CVector3 cross = (f.vertices[1] - f.vertices[0]).Cross(f.vertices[2] - f.vertices[0]);
            // Skips slivers whose edges give almost no area, as their direction would be
            // unreliable and the division could be by nearly zero.
            if (cross.LengthSquared() <= 0.001f) continue;
            const CVector3 unit = cross * (1.0f / cross.Length());
            // Keeps only faces whose plane passes within 0.1 of the chosen corner, so ramps and
            // other levels do not bend the normal.
            if (std::fabs(unit.Dot(corner - f.vertices[0])) > 0.1f) continue;
            // The x part is left out, so the frame can tilt along the table but not sideways.
            normal.y += unit.y;
            normal.z += unit.z;
        }
    if (mTableId == 45) normal.y = 0.0f;
    if (normal.LengthSquared() == 0.0f) {
        DebugTrace("Playfield frame: no floor face to measure, the playfield is taken as level\n");
        normal = {0.0f, 0.0f, 1.0f};
    } else {
        normal.Normalize();
    }
    if (!any) DebugTrace("Playfield frame: no floor box, the frame sits at the origin\n");
    DebugTrace("min(%f,%f,%f) max(%f,%f,%f)\n", lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);

    const float cx = (lo.x + hi.x) * 0.5f, cy = (lo.y + hi.y) * 0.5f;
    float cz = corner.z;
    // Finds the height of the plane at the box's centre. With normal (0, -0.6, 0.8), a corner at y
    // 20 and z 15 and the centre at y 0, it is 15 - 12 / 0.8 = 0. A plane that is nearly upright
    // keeps the corner's height, which avoids dividing by zero.
    if (std::fabs(normal.z) > 1e-6f)
        cz = corner.z - (normal.x * (cx - corner.x) + normal.y * (cy - corner.y)) / normal.z;
    mTableCentre = {cx, cy, cz};
    // This vector is at right angles to the normal, since ny * nz - nz * ny is 0. As the normal
    // has length 1 and no x part, the cross product below comes out as (1, 0, 0).
    const CVector3 forward = {0.0f, normal.z, -normal.y};
    const CVector3 right = forward.Cross(normal);
    const float rows[4][3] = {{right.x, right.y, right.z},
                              {forward.x, forward.y, forward.z},
                              {normal.x, normal.y, normal.z},
                              {cx, cy, cz}};
    for (int r = 0; r < 4; ++r) {
        // Stores the axes as rows and the centre in elements 12 to 14; the last element of each
        // row is 0 except for the centre's, which is 1.
        for (int c = 0; c < 3; ++c) mTableMatrix.m[r * 4 + c] = rows[r][c];
        mTableMatrix.m[r * 4 + 3] = r == 3 ? 1.0f : 0.0f;
    }

    float factor = 0.9f;
    // The order matters: later lines override earlier ones. A floor 1000 wide gives a half extent
    // of 450 at 0.9 and 375 at 0.75, and the projection factor of 0.8 then takes 450 to 360.
    if (pb_table_load::UsesEveryFloor(mTableId)) factor = 0.75f;
    if (mTableId == 81) factor = 1.0f;
    mTableHalfExtents = {(hi.x - lo.x) * 0.5f * factor, (hi.y - lo.y) * 0.5f * factor, 1000.0f};
    float projection = 0.8f;
    if (mTableId == 64) projection = 0.7f;
    if (mTableId == 81) projection = 0.75f;
    const float half[3] = {mTableHalfExtents.x * projection, mTableHalfExtents.y * projection,
                           mTableHalfExtents.z * projection};
    const float farPlane = 300000.0f;
    for (int face = 0; face < 6; ++face) {
        // Faces +x, -x, +y, -y, +z, -z: the two axes across the face give the projection's size.
        const int axis = face / 2;
        // The remainders pick the two other axes: face 0 looks along x and uses y and z, face 2
        // along y uses z and x. An extent of 0, as with an empty box, becomes 1 so that the
        // divisions below stay valid.
        const float w = half[(axis + 1) % 3] > 0.0f ? half[(axis + 1) % 3] : 1.0f;
        const float h = half[(axis + 2) % 3] > 0.0f ? half[(axis + 2) % 3] : 1.0f;
        CMatrix4& p = mCaptureProjections[face];
        std::memset(p.m, 0, sizeof p.m);
        p.m[0] = 1.0f / w;
        p.m[5] = 1.0f / h;
        p.m[10] = 1.0f / farPlane;
        p.m[15] = 1.0f;
    }
    // Cleared so that the next line captures again with the new projections, even if an earlier
    // capture was done.
    mEnvCaptured = 0;
    UpdateEnvironmentCapture();
}

int CPBTable::UpdateEnvironmentCapture() {
    // Returns with mEnvCaptured still 0, so a later call makes the capture once the renderer is
    // ready.
    if (!pb_table_load::RendererReady()) return 1;
    if (mEnvCaptured) {
        StoreTableEyePosition();
        return 1;
    }
    InitGlobalOnce();
    CPBTableObject* environment = FindObject(kPBEnvironmentObjectName);
    // The environment object is hidden while the faces are drawn and shown again after the last
    // one, so keep the two calls paired if an early return is added.
    if (environment) environment->SetVisible(0);
    Renderer_SetEnvCapture(1);
    CMatrix4 identity;
    Matrix4Identity(&identity);
    // Without a valid target index the faces are still drawn, through the same -1, -1 selection
    // that ends the capture, but no mips are made.
    const bool target = mEnvTargetIndex >= 0 && mEnvTargetIndex < GetCaptureTargetCount();
    for (int face = 0; face < 6; ++face) {
        if (target)
            SelectRenderTarget(mEnvTargetIndex, face);
        else
            SetRenderTargets(-1, -1, 0);
        Renderer_SetViewport512();
        Renderer_ClearCurrentTarget();
        Renderer_ClearDepth();
        SetWorldMatrix(&identity);
        Render();
        for (int i = 0; i < mEnvRenderList.count && i < kPBDrawListSize; ++i)
            if (mEnvRenderList.actors[i]) mEnvRenderList.actors[i]->Render();
    }
    // The smaller levels are made from the finished picture, so this has to wait until all six
    // faces are drawn.
    if (target) {
        if (BitmapHeader* bitmap = GetCaptureTargetBitmap(mEnvTargetIndex))
            Renderer_GenerateMips(bitmap->textureHandle);
    }
    SetRenderTargets(-1, -1, 0);
    Renderer_ClearDepth();
    mEnvCaptured = 1;
    mEnvCaptureCount++;
    // Switched off only after the last face; left on, it would apply to the normal drawing that
    // follows.
    Renderer_SetEnvCapture(0);
    if (environment) environment->SetVisible(1);
    StoreTableEyePosition();
    return 1;
}
