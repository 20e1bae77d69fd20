/*
 * Keeps a list of open archives and two lists of loads, single ids and ranges, each entry tagged
 * with a group name. A load takes the pending group name, returns early when the data counts as
 * loaded, and otherwise calls the free loading functions with the RESOURCE heap pushed and adds an
 * entry. Queries and unloads work from these entries, and single entries are also checked against
 * the resource layer's record. After a member is unloaded, its package follows only when no entry
 * refers to it.
 */
#include "engine/CResourceManager.h"

#include "engine/Log.h"
#include "engine/ResourceJobs.h"

#include <cstring>

namespace {

const char kUnnamed[] = "Unnamed";
const char kMainMenuGroup[] = "MainMenuResources";

// Pushes the RESOURCE heap for the life of the object (popping only what it pushed).
class ResourceHeapScope {
public:
    ResourceHeapScope() : mPushed(CPCHeapManager::GetInstance()->PushHeap(kHeapResource) != 0) {}
    ~ResourceHeapScope() {
        if (mPushed) CPCHeapManager::GetInstance()->PopHeap();
    }

private:
    bool mPushed;
};

// The index that range entries are compared with: the package index of a package member, the
// RSID itself otherwise.
int32_t RangeKey(RSID rsid) {
    // Member 0x00120003 gives key 0x12, the index of its package, and id 0x12 gives 0x12 itself,
    // so a range of packages also covers their members.
    return rsid > 0xFFFF ? rsid >> 16 : rsid;
}

bool RecordLoaded(RSID rsid) {
    ResourceRecord* r = nullptr;
    return LookupResource(rsid, &r) && r->loaded;
}

} // namespace

CResourceManager* CResourceManager::Instance() {
    static CResourceManager manager;
    return &manager;
}

CResourceManager::CResourceManager() : mCurrentGroup(kUnnamed) {}

CResourceManager::String CResourceManager::TakeGroup() {
    // Taking the name resets it, so it tags one load only; a load that finds its data present uses
    // it up too.
    String group = mCurrentGroup;
    mCurrentGroup = kUnnamed;
    return group;
}

void CResourceManager::SetCurrentGroup(const char* group) {
    if (group) mCurrentGroup = group;
}

// ---- Archives ----

RezArchive* CResourceManager::OpenRezFile(const char* path) {
    if (!path) return nullptr;
    // mPaths and mArchives are parallel: index i is the same archive in both. The comparison is
    // exact, so another spelling of a path counts as another archive.
    for (size_t i = 0; i < mPaths.size(); ++i)
        if (mPaths[i] == path) return mArchives[i];
    DebugLog("Open File .rez :%s ", path);
    RezArchive* archive = nullptr;
    {
        ResourceHeapScope heap;
        archive = OpenResourceArchive(path);
    }
    if (!archive) {
        DebugLog("Failed\n");
        return nullptr;
    }
    DebugLog("Success\n");
    mPaths.push_back(String(path));
    mArchives.push_back(archive);
    return archive;
}

int CResourceManager::IsRezFileOpen(const char* path) const {
    if (!path) return 0;
    for (const String& p : mPaths)
        if (p == path) return 1;
    return 0;
}

void CResourceManager::CloseRezFile(const char* path) {
    if (!path) return;
    for (size_t i = 0; i < mPaths.size(); ++i) {
        if (mPaths[i] != path) continue;
        {
            ResourceHeapScope heap;
            CloseResourceArchive(mArchives[i]);
        }
        // Both lists drop the same index, or later paths would be paired with the wrong archives.
        mPaths.erase(mPaths.begin() + i);
        mArchives.erase(mArchives.begin() + i);
        return;
    }
}

// ---- Loading ----

int CResourceManager::LoadResource(RSID rsid, const char* group) {
    SetCurrentGroup(group);
    return LoadResource(rsid);
}

int CResourceManager::LoadResource(RSID rsid) {
    String group = TakeGroup();
    // Id 0 and loaded data succeed without a new entry, so the data stays registered under the
    // group that loaded it first.
    if (rsid == 0 || IsLoaded(rsid)) return 1;
    int ok = 1;
    {
        ResourceHeapScope heap;
        if (rsid > 0xFFFF) {
            ResourceRecord* package = nullptr;
            // A member needs its package first: for 0x00120003, record 0x12 must exist and be a
            // package, and its directory must load.
            ok = LookupResource(rsid >> 16, &package) && package->type == kRezTypePackage &&
                 LoadPackageDirectory(rsid);
        }
        // The leading :: selects the free function; the method of the same name would take the
        // group again and add a range entry.
        if (ok) ok = ::LoadResourceRange(rsid, rsid);
    }
    if (ok) mSingles.push_back(SingleEntry{group, rsid});
    return ok;
}

int CResourceManager::LoadResourceRange(RSID first, RSID last, const char* group) {
    SetCurrentGroup(group);
    return LoadResourceRange(first, last);
}

int CResourceManager::LoadResourceRange(RSID first, RSID last) {
    String group = TakeGroup();
    // Only the two ends are tested, not the ids between them.
    if ((IsLoaded(first) && IsLoaded(last)) || (first == 0 && last == 0)) return 1;
    {
        ResourceHeapScope heap;
        ::LoadResourceRange(first, last);
    }
    mRanges.push_back(RangeEntry{group, first, last});
    return 1;
}

// ---- Queries ----

int CResourceManager::IsLoaded(RSID rsid) const {
    const int32_t key = RangeKey(rsid);
    for (const SingleEntry& e : mSingles)
        if ((e.rsid == rsid || e.rsid == key) && RecordLoaded(rsid)) return 1;
    // A range entry is enough by itself here; the loaded flag is not consulted as it is for single
    // entries.
    for (const RangeEntry& e : mRanges)
        if (e.first <= key && key <= e.last) return 1;
    return 0;
}

int CResourceManager::IsMainMenuGroupLoaded() const {
    for (const SingleEntry& e : mSingles)
        if (e.group == kMainMenuGroup && RecordLoaded(e.rsid)) return 1;
    for (const RangeEntry& e : mRanges)
        if (e.group == kMainMenuGroup) return 1;
    return 0;
}

int CResourceManager::IsImageResource(RSID rsid) const {
    ResourceRecord* r = nullptr;
    // An unknown id gets type 0, which is not in the table, so the answer is 0.
    const int type = LookupResource(rsid, &r) ? r->type : 0;
    static const int kImageTypes[] = {3,   5,   26,  30,  34,  38,  53,  73,  91,  96,  101,
                                      105, 116, 125, 128, 132, 135, 138, 141, 144, 147, 151};
    for (int t : kImageTypes)
        if (t == type) return 1;
    return 0;
}

int CResourceManager::IsPackageReferenced(int32_t packageIndex) const {
    // Single entries count through their upper 16 bits: 0x00120003 refers to package 0x12.
    for (const SingleEntry& e : mSingles)
        if ((e.rsid >> 16) == packageIndex) return 1;
    for (const RangeEntry& e : mRanges)
        if (e.first <= packageIndex && packageIndex <= e.last) return 1;
    return 0;
}

// ---- Unloading ----

void CResourceManager::UnloadSingleResource(RSID rsid, const ResourceRecord* record) {
    if (rsid > 0xFFFF) {
        MT_WaitLoadQueueEmpty();
        ::UnloadResource(rsid);
        MT_WaitLoadQueueEmpty();
    } else if (record->type == kRezTypePackage) {
        UnloadPackage(rsid);
    } else {
        MT_WaitLoadQueueEmpty();
        ::UnloadResource(rsid);
        MT_WaitLoadQueueEmpty();
    }
}

void CResourceManager::UnloadPackageIfUnreferenced(RSID rsid) {
    // Call this after the member's own entry has been removed, since that entry would still count
    // as a reference.
    if (rsid > 0xFFFF && !IsPackageReferenced(rsid >> 16)) UnloadPackage(rsid >> 16);
}

int CResourceManager::UnloadResource(RSID rsid) {
    size_t i = 0;
    while (i < mSingles.size() && mSingles[i].rsid != rsid) ++i;
    // An id without an entry counts as already unloaded. An entry whose record is absent or not
    // loaded gives 0 below and stays in the list.
    if (i == mSingles.size()) return 1;
    ResourceRecord* r = nullptr;
    if (!LookupResource(rsid, &r) || !r->loaded) return 0;
    {
        ResourceHeapScope heap;
        UnloadSingleResource(rsid, r);
    }
    // The last entry fills the gap, so mSingles does not keep load order.
    mSingles[i] = std::move(mSingles.back());
    mSingles.pop_back();
    ResourceHeapScope heap;
    UnloadPackageIfUnreferenced(rsid);
    return 1;
}

int CResourceManager::UnloadResourceRange(RSID first, RSID last) {
    for (size_t i = 0; i < mRanges.size(); ++i) {
        // Only an entry with exactly these ends matches; ranges are not split or merged, and no
        // match still returns 1.
        if (mRanges[i].first != first || mRanges[i].last != last) continue;
        {
            ResourceHeapScope heap;
            ::UnloadResourceRange(first, last);
        }
        mRanges.erase(mRanges.begin() + i);
        return 1;
    }
    return 1;
}

int CResourceManager::UnloadGroup(const char* group) {
    if (!group) return 1;
    ResourceHeapScope heap;
    for (size_t i = 0; i < mSingles.size(); ++i) {
        if (mSingles[i].group != group) continue;
        // Copied because the erase below destroys the entry while the id is still needed for the
        // package check.
        const RSID rsid = mSingles[i].rsid;
        ResourceRecord* r = nullptr;
        if (!LookupResource(rsid, &r) || !r->loaded) return 0;
        UnloadSingleResource(rsid, r);
        mSingles.erase(mSingles.begin() + i);
        UnloadPackageIfUnreferenced(rsid);
        break;
    }
    for (size_t i = 0; i < mRanges.size(); ++i) {
        if (mRanges[i].group != group) continue;
        const RSID first = mRanges[i].first;
        const RSID last = mRanges[i].last;
        // The 64-bit counter can step past last even when last is the largest 32-bit value, so the
        // loop ends.
        for (int64_t id = first; id <= last; ++id) {
            ResourceRecord* r = nullptr;
            if (!LookupResource(RSID(id), &r)) break;
            const int ok = r->type == kRezTypePackage && id <= 0xFFFF ? UnloadPackage(RSID(id))
                                                                      : ::UnloadResource(RSID(id));
            if (!ok) break;
        }
        // One wait after the loop serves the whole range, unlike the waits around each single
        // unload.
        MT_WaitLoadQueueEmpty();
        mRanges.erase(mRanges.begin() + i);
        break;
    }
    return 1;
}
