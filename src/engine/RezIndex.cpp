/*
 * Reads the trailer and directory of a .rez archive straight from its file and answers lookups by
 * RSID. Open checks the outer directory and keeps it in memory; a package's own directory is read
 * by Members on first need, and the result is kept whether good or damaged. Find turns an RSID
 * into an Entry, and ReadBytes then fetches and unpacks that entry's bytes through the same open
 * file. An Entry is thus only good for ReadBytes while the archive it came from is still open.
 */
#include "engine/RezIndex.h"

#include "engine/FileIO.h"
#include "engine/Lz.h"
#include "engine/RezFormat.h"
#include "engine/Str.h"

#include <sys/stat.h>

RezIndex::~RezIndex() {
    if (mFile) std::fclose(mFile);
}

bool RezIndex::ReadAt(uint32_t offset, void* buffer, uint32_t n) {
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 with n 0x20 would wrap to 0x10 in 32 bits and
    // pass.
    if (!mFile || uint64_t(offset) + n > mSize) return false;
    if (std::fseek(mFile, long(offset), SEEK_SET) != 0) return false;
    return n == 0 || std::fread(buffer, 1, n, mFile) == n;
}

int RezIndex::Open(const char* path, char* reason, int reasonSize) {
    auto fail = [&](const std::string& why) {
        // A failed Open leaves mFile null, and the lookups test that first, because mFirst and
        // mCount may still describe the archive opened before.
        if (mFile) std::fclose(mFile);
        mFile = nullptr;
        if (reason && reasonSize > 0) StrPrintf(reason, reasonSize, "%s", why.c_str());
        return 0;
    };
    if (mFile) std::fclose(mFile);
    mFile = path ? FileIO_OpenMapped(path, "rb") : nullptr;
    mEntries.clear();
    mPackages.clear();
    mDamagedPackages.clear();
    if (!mFile) return fail("not found");
    struct stat info = {};
    if (fstat(fileno(mFile), &info) == 0 && S_ISDIR(info.st_mode)) return fail("a folder, not a file");
    if (std::fseek(mFile, 0, SEEK_END) != 0) return fail("unreadable");
    const long size = std::ftell(mFile);
    if (size < 0) return fail("unreadable");
    mSize = uint32_t(uint64_t(size) > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint64_t(size));
    uint8_t header[kRezHeaderSize] = {};
    // A file shorter than the trailer keeps the zeroed header, and RezLayout_Read judges it by its
    // true size.
    if (uint64_t(size) >= kRezTrailerSize && !ReadAt(mSize - kRezTrailerSize, header, kRezHeaderSize))
        return fail("damaged: its trailer does not read");
    RezLayout layout;
    const std::string problem = RezLayout_Read(uint64_t(size), RezHeader_Read(header), &layout);
    if (!problem.empty()) return fail("damaged: " + problem);
    mDataEnd = layout.dataEnd;
    std::vector<uint8_t> dir(size_t(kRezEntrySize) * size_t(layout.count));
    if (!ReadAt(mDataEnd, dir.data(), uint32_t(dir.size())))
        return fail("damaged: its directory does not read");
    uint64_t named = 0;
    for (int32_t i = 0; i < layout.count; ++i) {
        const RezDirEntry e = RezDirEntry_Read(dir.data() + size_t(kRezEntrySize) * size_t(i));
        const std::string entry = RezEntry_Problem(e, mDataEnd, false);
        if (!entry.empty())
            return fail("damaged: the entry at global index " + std::to_string(layout.first + i) + ": " +
                        entry);
        named += e.storedSize;
        mEntries.push_back(e);
    }
    if (const std::string shared =
            RezEntries_Problem(mEntries, "entries at global indices", layout.first, UINT64_MAX);
        !shared.empty())
        return fail("damaged: " + shared);
    // Bytes before the directory that no entry names: a directory wiped or written over.
    if (named == 0 && mDataEnd > 0) return fail("damaged: its directory names none of its bytes");
    mFirst = layout.first;
    mCount = layout.count;
    return 1;
}

// Does not test mFile itself; MemberCount and Find do so before they call it.
const std::vector<RezDirEntry>* RezIndex::Members(int32_t index) {
    if (index < mFirst || index >= mFirst + mCount) return nullptr;
    if (const auto it = mPackages.find(index); it != mPackages.end()) return &it->second;
    if (mDamagedPackages.count(index)) return nullptr;
    const RezDirEntry& p = mEntries[size_t(index - mFirst)];
    if (p.type != kRezTypePackage) return nullptr;
    // The directory's size was bounded by the package's stored bytes when the file was opened.
    std::vector<uint8_t> dir(p.flags);
    std::vector<RezDirEntry> members;
    std::string problem = "its directory does not read";
    // A package's directory is the last p.flags bytes of its stored bytes: offset 1000, stored
    // size 556 and flags 56 put it at 1500.
    if (ReadAt(p.offset + p.storedSize - p.flags, dir.data(), p.flags))
        problem = RezPackage_ReadMembers(dir.data(), p.flags, mDataEnd, &members);
    if (!problem.empty()) {
        // Kept so that the damaged directory is not read again, and so that MemberCount can answer
        // -2 and PackageProblem can say why.
        mDamagedPackages[index] = problem;
        return nullptr;
    }
    // Map nodes do not move, so the pointer stays good while other packages are added, until the
    // next Open clears the map.
    return &(mPackages[index] = std::move(members));
}

int RezIndex::MemberCount(int32_t index) {
    if (!mFile || index < mFirst || index >= mFirst + mCount) return -1;
    if (mEntries[size_t(index - mFirst)].type != kRezTypePackage) return -1;
    const std::vector<RezDirEntry>* members = Members(index);
    return members ? int(members->size()) : -2;
}

std::string RezIndex::PackageProblem(int32_t index) {
    // MemberCount comes first because it makes Members read the directory, which fills
    // mDamagedPackages.
    if (MemberCount(index) != -2) return std::string();
    return mDamagedPackages[index];
}

RezIndex::Entry RezIndex::Find(RSID rsid) {
    Entry entry;
    // A nonzero upper half is the package's global index and the lower half its member: 0x14B50003
    // is member 3 of index 5301. With a zero upper half the whole value is a global index.
    const int32_t high = int32_t(uint32_t(rsid) >> 16);
    const int32_t index = high != 0 ? high : int32_t(rsid);
    if (!mFile || index < mFirst || index >= mFirst + mCount) {
        entry.outsideRange = mFile != nullptr;
        return entry;
    }
    RezDirEntry e{};
    if (high != 0) {
        const std::vector<RezDirEntry>* members = Members(index);
        const uint32_t member = uint32_t(rsid) & 0xFFFFu;
        entry.noPackage = mEntries[size_t(index - mFirst)].type != kRezTypePackage;
        entry.damaged = !members && mDamagedPackages.count(index) != 0;
        if (entry.damaged) entry.problem = mDamagedPackages[index];
        // A member number past the end returns with found, damaged and noPackage all false.
        if (!members || member >= members->size()) return entry;
        e = (*members)[member];
    } else {
        e = mEntries[size_t(index - mFirst)];
    }
    // A place without bytes holds nothing.
    if (e.unpackedSize == 0 && e.storedSize == 0) return entry;
    entry.found = true;
    entry.unpackedSize = e.unpackedSize;
    entry.type = e.type;
    entry.dir = e;
    return entry;
}

bool RezIndex::ReadBytes(const Entry& entry, std::vector<uint8_t>* out) {
    if (!entry.found || !out) return false;
    std::vector<uint8_t> stored(entry.dir.storedSize);
    // A failed read leaves out as it was, while a failed unpack below empties it.
    if (!ReadAt(entry.dir.offset, stored.data(), entry.dir.storedSize)) return false;
    if (!RezEntry_Compressed(entry.dir)) {
        // A resource stored as it is unpacks to its stored bytes (no more: the reader saw to that).
        *out = std::move(stored);
        return true;
    }
    // The directory's size is bounded by what its stored bytes can unpack to (the reader saw to
    // that); a stream that claims another length is refused by the exact read.
    out->assign(entry.dir.unpackedSize, 0);
    if (RezDecompressExact(stored.data(), uint32_t(stored.size()), out->data(), entry.dir.unpackedSize))
        return true;
    out->clear();
    return false;
}
