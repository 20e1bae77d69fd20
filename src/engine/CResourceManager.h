#pragma once

#include "engine/CPCHeapManager.h"
#include "engine/ResourceArchive.h"

#include <string>
#include <vector>

// The registry through which the game, the GUI and the scene load and release resources. It
// opens each archive once and remembers every load together with the name of the group that
// asked for it ("Unnamed" when nobody named one), so that a whole group can be released later
// and a second request for loaded data costs nothing. Main thread only.
class CResourceManager {
public:
    using String = std::basic_string<char, std::char_traits<char>, StlHeapAllocator<char>>;

    struct RangeEntry {
        String group;
        RSID first;
        RSID last;
    };
    struct SingleEntry {
        String group;
        RSID rsid;
    };

    static CResourceManager* Instance();

    RezArchive* OpenRezFile(const char* path);
    int IsRezFileOpen(const char* path) const;
    void CloseRezFile(const char* path);

    // The group that the next load registers under (a null name keeps the current one).
    void SetCurrentGroup(const char* group);
    const char* GetCurrentGroup() const { return mCurrentGroup.c_str(); }

    int LoadResource(RSID rsid);
    int LoadResource(RSID rsid, const char* group);
    int LoadResourceRange(RSID first, RSID last);
    int LoadResourceRange(RSID first, RSID last, const char* group);

    int IsLoaded(RSID rsid) const;
    int IsMainMenuGroupLoaded() const;
    int IsImageResource(RSID rsid) const;
    int IsPackageReferenced(int32_t packageIndex) const;

    int UnloadResource(RSID rsid);
    int UnloadResourceRange(RSID first, RSID last);
    int UnloadGroup(const char* group);

    const std::vector<SingleEntry, StlHeapAllocator<SingleEntry>>& Singles() const { return mSingles; }
    const std::vector<RangeEntry, StlHeapAllocator<RangeEntry>>& Ranges() const { return mRanges; }

private:
    CResourceManager();
    ~CResourceManager() = default;
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    String TakeGroup();
    // Unloads the resource of a single entry, and afterwards, for a package member, the package
    // once no entry refers to it any more.
    void UnloadSingleResource(RSID rsid, const ResourceRecord* record);
    void UnloadPackageIfUnreferenced(RSID rsid);

    std::vector<String, StlHeapAllocator<String>> mPaths;
    std::vector<RangeEntry, StlHeapAllocator<RangeEntry>> mRanges;
    std::vector<SingleEntry, StlHeapAllocator<SingleEntry>> mSingles;
    String mCurrentGroup;
    std::vector<RezArchive*, StlHeapAllocator<RezArchive*>> mArchives;
};
