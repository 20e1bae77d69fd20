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
    if (!mFile || uint64_t(offset) + n > mSize) return false;
    if (std::fseek(mFile, long(offset), SEEK_SET) != 0) return false;
    return n == 0 || std::fread(buffer, 1, n, mFile) == n;
}

int RezIndex::Open(const char* path, char* reason, int reasonSize) {
    auto fail = [&](const char* why) {
        if (mFile) std::fclose(mFile);
        mFile = nullptr;
        if (reason && reasonSize > 0) StrPrintf(reason, reasonSize, "%s", why);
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
    if (size < 0 || uint64_t(size) > 0xFFFFFFFFu) return fail("unreadable");
    mSize = uint32_t(size);
    if (mSize < kRezTrailerSize) return fail("damaged: shorter than an archive's trailer");
    uint8_t header[kRezHeaderSize];
    if (!ReadAt(mSize - kRezTrailerSize, header, kRezHeaderSize))
        return fail("damaged: its trailer does not read");
    const RezHeader h = RezHeader_Read(header);
    // A file cut short ends in its data (zeros, a ROM image's bytes), not in a trailer: a header
    // of no archive, or one whose directory would not fit before it.
    const char* cutShort = "damaged: it ends without an archive's trailer (cut short?)";
    if (h.firstIndex == 0 && h.count == 0 && h.value0 == 0 && h.value1 == 0 && h.value2 == 0)
        return fail(cutShort);
    if (h.firstIndex < 0 || h.count < 0 || int64_t(h.firstIndex) + h.count > kResourceTableSize)
        return fail(cutShort);
    const uint64_t dirBytes = RoundUpTo2048(uint64_t(kRezEntrySize) * uint64_t(h.count));
    if (dirBytes + kRezTrailerSize > mSize) return fail(cutShort);
    mDataEnd = uint32_t(mSize - kRezTrailerSize - dirBytes);
    std::vector<uint8_t> dir(size_t(kRezEntrySize) * size_t(h.count));
    if (!ReadAt(mDataEnd, dir.data(), uint32_t(dir.size())))
        return fail("damaged: its directory does not read");
    uint64_t named = 0;
    for (int32_t i = 0; i < h.count; ++i) {
        const RezDirEntry e = RezDirEntry_Read(dir.data() + size_t(kRezEntrySize) * size_t(i));
        if (uint64_t(e.offset) + e.storedSize > mDataEnd)
            return fail("damaged: an entry runs into its directory");
        named += e.storedSize;
        mEntries.push_back(e);
    }
    // Bytes before the directory that no entry names: a directory wiped or written over.
    if (named == 0 && mDataEnd > 0) return fail("damaged: its directory names none of its bytes");
    mFirst = h.firstIndex;
    mCount = h.count;
    return 1;
}

const std::vector<RezDirEntry>* RezIndex::Members(int32_t index) {
    if (index < mFirst || index >= mFirst + mCount) return nullptr;
    if (const auto it = mPackages.find(index); it != mPackages.end()) return &it->second;
    if (mDamagedPackages.count(index)) return nullptr;
    const RezDirEntry& p = mEntries[size_t(index - mFirst)];
    std::vector<RezDirEntry> members;
    bool ok = p.type == kRezTypePackage && p.flags >= kRezPackageHeaderSize && p.flags <= p.storedSize;
    std::vector<uint8_t> dir(ok ? p.flags : 0);
    ok = ok && ReadAt(p.offset + p.storedSize - p.flags, dir.data(), p.flags);
    if (ok) {
        const RezPackageHeader ph = RezPackageHeader_Read(dir.data());
        ok = kRezPackageHeaderSize + uint64_t(kRezEntrySize) * ph.memberCount <= p.flags;
        for (uint32_t k = 0; ok && k < ph.memberCount; ++k) {
            const RezDirEntry e =
                RezDirEntry_Read(dir.data() + kRezPackageHeaderSize + size_t(kRezEntrySize) * k);
            ok = e.type != kRezTypePackage && uint64_t(e.offset) + e.storedSize <= mDataEnd;
            members.push_back(e);
        }
    }
    if (!ok) {
        mDamagedPackages[index] = true;
        return nullptr;
    }
    return &(mPackages[index] = std::move(members));
}

int RezIndex::MemberCount(int32_t index) {
    if (!mFile || index < mFirst || index >= mFirst + mCount) return -1;
    if (mEntries[size_t(index - mFirst)].type != kRezTypePackage) return -1;
    const std::vector<RezDirEntry>* members = Members(index);
    return members ? int(members->size()) : -2;
}

RezIndex::Entry RezIndex::Find(RSID rsid) {
    Entry entry;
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
        entry.damaged = !members && mDamagedPackages.count(index) != 0;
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
    if (!ReadAt(entry.dir.offset, stored.data(), entry.dir.storedSize)) return false;
    if (entry.dir.type == kRezTypePackage || !(entry.dir.flags & kRezFlagCompressed)) {
        stored.resize(entry.dir.unpackedSize > stored.size() ? entry.dir.unpackedSize : stored.size(), 0);
        *out = std::move(stored);
        return true;
    }
    uint32_t length = 0;
    if (!LzReadUnpackedLength(stored.data(), uint32_t(stored.size()), &length) ||
        length != entry.dir.unpackedSize)
        return false;
    out->assign(length, 0);
    return RezDecompress(stored.data(), uint32_t(stored.size()), out->data(), length) != 0;
}
