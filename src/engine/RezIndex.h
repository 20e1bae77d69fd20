#pragma once

#include "engine/ResourceArchive.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The directory of a .rez archive read from its file, without opening the archive in the resource
// tables: which global indices and package members the file holds, their sizes, and their bytes
// on request. The table checks read a table's package with it while another table may be
// loaded, so nothing of the resource manager changes.
class RezIndex {
public:
    RezIndex() = default;
    ~RezIndex();
    RezIndex(const RezIndex&) = delete;
    RezIndex& operator=(const RezIndex&) = delete;

    // Reads the archive's trailer and directory. 1 when the file reads as an archive; 0 with one
    // line of reason when it is missing ("not found") or damaged ("damaged: the entry at global
    // index 5301 claims ...").
    int Open(const char* path, char* reason, int reasonSize);
    bool IsOpen() const { return mFile != nullptr; }
    // The global indices the file holds: First() to First() + Count() - 1.
    int32_t First() const { return mFirst; }
    int32_t Count() const { return mCount; }

    // Where a resource stands in the file: found (a member of a package, or a resource outside
    // packages at a global index), its unpacked size and type. A member without bytes (a
    // manifest's "-") counts as missing.
    struct Entry {
        bool found = false;
        bool outsideRange = false; // its global index lies outside the file's indices
        bool damaged = false;      // a member of a package whose directory is damaged (problem says how)
        bool noPackage = false;    // a member of a global index that holds a single resource, no package
        uint32_t unpackedSize = 0;
        uint16_t type = 0;
        RezDirEntry dir = {};
        std::string problem; // damaged: what is wrong with the package's directory
    };
    Entry Find(RSID rsid);
    // The number of members of the package at a global index; -1 when the index holds no package,
    // -2 when its directory is damaged.
    int MemberCount(int32_t index);
    // What is wrong with the directory of the package at a global index ("its member 3 claims ...");
    // empty when it reads or the index holds no package.
    std::string PackageProblem(int32_t index);
    // The unpacked bytes of a found resource (decompressed when stored so); false when they do
    // not read or do not unpack to their size. Memory is taken only for what the entry's stored
    // bytes can give (the directory's reader bounded it when the file was opened).
    bool ReadBytes(const Entry& entry, std::vector<uint8_t>* out);

private:
    bool ReadAt(uint32_t offset, void* buffer, uint32_t n);
    // The members of the package at a global index (read once); null when it is no package or its
    // directory is damaged.
    const std::vector<RezDirEntry>* Members(int32_t index);

    FILE* mFile = nullptr;
    uint32_t mSize = 0;
    uint32_t mDataEnd = 0;
    int32_t mFirst = 0;
    int32_t mCount = 0;
    std::vector<RezDirEntry> mEntries;
    std::map<int32_t, std::vector<RezDirEntry>> mPackages;
    std::map<int32_t, std::string> mDamagedPackages; // what is wrong with each
};
