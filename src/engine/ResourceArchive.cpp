/*
 * Maps archive files onto a table of resource records and loads, finishes and frees the data
 * behind them. Opening an archive checks its directory and copies it into the global table; a
 * lookup turns an RSID into a record there or in a loaded package's member table. A load reads the
 * stored bytes, decodes them where needed, attaches them to the record and finalizes them, either
 * directly or in a submitted job that shares those last steps. The tables must exist before an
 * archive is opened, and a package's directory must be loaded before its members can be found.
 */
#include "engine/ResourceArchive.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Lz.h"
#include "engine/ResourceJobs.h"
#include "engine/SoundFormat.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kArchiveNameBuffer = 124;
// At most 95 characters are copied into the zeroed 124-byte buffer, so a longer path is cut short
// but still ends in a zero byte.
constexpr int kArchiveNameLength = 95;
// Deepest node nesting that a type-86 tree may have.
constexpr int kMaxTreeDepth = 1024;
// The stored header of a bitmap (type 141) record.
constexpr uint32_t kBitmapRecordHeaderSize = 76;

// Indexed by global resource index. The raw directory runs parallel to it, so one index names the
// same resource in both.
ResourceRecord* gRecords = nullptr;
RezDirEntry* gRawDirectory = nullptr;
int32_t gTableSize = 0;
RezArchive* gOpenArchives = nullptr;

// A null hook selects the fallback: without a decoder, plain bitmaps load undecoded and compressed
// ones fail; without a mesh fixup, meshes are accepted as they are.
ResourceTypeHooks gHooks = {};

bool IsCompressed(const ResourceRecord* r) {
    // A package keeps the byte size of its directory in flags, so the compressed bit must not be
    // tested there.
    return r->type != kRezTypePackage && (r->flags & kRezFlagCompressed) != 0;
}

// Whether the stored bytes go through the decode step: those stored packed, and every bitmap
// once the platform's decoder is installed (it checks the record and makes its texture, and it
// reads packed and plain records alike).
bool NeedsDecode(const ResourceRecord* r) {
    return IsCompressed(r) || (r->type == 141 && gHooks.bitmapDecode != nullptr);
}

// The global record of a package index, or null when the index lies outside the table.
ResourceRecord* GlobalRecord(int64_t index) {
    // The index is 64 bits wide so that a caller's sum is range-checked before it is narrowed.
    if (!gRecords || index < 0 || index >= gTableSize) return nullptr;
    return &gRecords[index];
}

// The global index of the package that an RSID names: its high half when that is not 0, else
// the RSID itself.
int64_t PackageIndexOf(RSID rsid) {
    // RSID 0x00050003 gives package 5, and so does the plain RSID 5.
    const int32_t high = rsid >> 16;
    return high != 0 ? high : rsid;
}

PackageDirectory* DirectoryOf(ResourceRecord* package) {
    // Holds only for a package record with its directory loaded: data is then the block built by
    // LoadPackageDirectory, not bytes as stored in the archive.
    return static_cast<PackageDirectory*>(package->data);
}

// Frees a record's loaded bytes and returns it to "described".
void DropData(ResourceRecord* r) {
    // No release hook runs here. A record that was finalized has to go through UnloadRecord, which
    // calls the hook first.
    if (r->data) MTResourceHeap_Free(r->data);
    r->data = nullptr;
    r->loaded = 0;
}

// Reads the stored bytes of a resource. Compressed bytes go to a low-end allocation of their
// own size; the bytes of an uncompressed (or raw) resource to a final allocation that holds at
// least its unpacked size, the rest zeroed, so that users of the unpacked size stay inside it.
bool ReadStored(RSID rsid, ResourceRecord* r, bool asStored, void** out) {
    *out = nullptr;
    RezArchive* a = r->archive;
    if (!a || !a->stream) return false;
    // The sum is taken in 64 bits, so a large offset plus size cannot wrap to a small value and
    // pass.
    if (uint64_t(r->offset) + r->storedSize > a->dataEnd) {
        DebugLog("Resource %d: stored bytes run past the data of %s", rsid, a->name);
        return false;
    }
    if (!FileSeek(a->stream, r->offset)) return false;
    const bool packed = !asStored && NeedsDecode(r);
    // With 100 stored and 300 unpacked bytes, a packed read allocates 100 bytes, while a plain or
    // raw read allocates 300 and zeroes the last 200.
    const uint32_t size =
        packed ? r->storedSize : (r->storedSize > r->unpackedSize ? r->storedSize : r->unpackedSize);
    void* buffer = nullptr;
    if (!(packed ? MTResourceHeap_AllocLow(&buffer, size) : MTResourceHeap_Alloc(&buffer, size)))
        return false;
    // An empty record skips the read and still succeeds, with its whole buffer zeroed below.
    if (r->storedSize > 0 && !FileRead(a->stream, buffer, r->storedSize)) {
        DebugLog("Resource %d: cannot read %d bytes at %d of %s", rsid, int(r->storedSize), int(r->offset),
                 a->name);
        if (buffer) MTResourceHeap_Free(buffer);
        return false;
    }
    if (size > r->storedSize)
        std::memset(static_cast<uint8_t*>(buffer) + r->storedSize, 0, size - r->storedSize);
    *out = buffer;
    return true;
}

// Decompresses stored bytes into a new allocation of the unpacked size and frees the stored bytes.
bool Unpack(RSID rsid, ResourceRecord* r, void* stored, uint32_t storedSize, void** out) {
    *out = nullptr;
    void* data = nullptr;
    bool ok = MTResourceHeap_Alloc(&data, r->unpackedSize) != 0 && data != nullptr;
    if (ok && !DecompressResource(r, stored, storedSize, data, r->unpackedSize)) {
        DebugLog("Resource %d: its stored bytes do not unpack", rsid);
        ok = false;
    }
    // The stored bytes are freed on failure as well, so a caller gives them up by calling and must
    // not free them again.
    if (stored) MTResourceHeap_Free(stored);
    if (!ok) {
        if (data) MTResourceHeap_Free(data);
        return false;
    }
    *out = data;
    return true;
}

// Attaches finished data and finalizes it. A resource that does not finalize is not kept: its
// bytes are freed and the record stays unloaded, so that no later call hands them out.
bool Attach(ResourceRecord* r, void* data) {
    // The data goes in before finalization because FinalizeResourceRecord works on the record's
    // own pointer. The loaded flag follows only on success, which keeps GetResourceHandle from
    // handing out unfinished data.
    r->data = data;
    if (FinalizeResourceRecord(r)) {
        r->loaded = 1;
        return true;
    }
    DropData(r);
    return false;
}

void* LoadSync(RSID rsid, bool asStored) {
    // The queue is drained first so that a job already submitted for this record can attach its
    // data, which the check below then finds instead of reading a second time.
    MT_WaitLoadQueueEmpty();
    ResourceRecord* r = nullptr;
    if (!LookupResource(rsid, &r)) return nullptr;
    // Data that is already attached is returned in the form it has, so a raw request after a
    // normal load gets the decoded bytes, and the reverse holds too.
    if (r->data) return r->data;
    if (!r->archive) return nullptr;
    void* bytes = nullptr;
    if (!ReadStored(rsid, r, asStored, &bytes)) return nullptr;
    void* data = bytes;
    // Nothing is left to free when this fails, since Unpack has already released both buffers.
    if (!asStored && NeedsDecode(r) && !Unpack(rsid, r, bytes, r->storedSize, &data)) return nullptr;
    const bool ok = Attach(r, data);
    MT_WaitLoadQueueEmpty();
    return ok ? r->data : nullptr;
}

// Little-endian field access inside resource data.
uint32_t Get32(const uint8_t* p) {
    // Each byte is widened before its shift, so a top byte of 128 or more does not reach a sign
    // bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool Damaged(int type) {
    DebugLog("Resource data of type %d is damaged", type);
    return false;
}

// Type 42: a table of n record offsets at 296, the records after it, each 44 + 36k bytes.
bool FinalizeRecordTable(uint8_t* d, uint64_t size) {
    if (size < 296) return Damaged(42);
    const uint64_t n = Get32(d + 288);
    // All positions are 64-bit, so huge counts fail the bounds checks instead of wrapping. With n
    // = 2 the offsets take 8 bytes and the first record starts at 304.
    uint64_t pos = 296 + 4 * n;
    if (pos > size) return Damaged(42);
    // Fields receive offsets from the start of the data, not machine pointers; this one names the
    // offset table.
    ResourceField_Set(d, 292, 296);
    for (uint64_t i = 0; i < n; ++i) {
        // The fixed 44 bytes must fit before the count at 32 can be read. A record at 304 with k =
        // 2 is 44 + 72 = 116 bytes long, so the next one starts at 420.
        if (pos + 44 > size) return Damaged(42);
        const uint64_t length = 44 + 36 * uint64_t(Get32(d + pos + 32));
        if (pos + length > size) return Damaged(42);
        // The record's field at 40 names its own 36-byte elements, which start right behind the
        // fixed part.
        ResourceField_Set(d, uint32_t(pos + 40), uint32_t(pos + 44));
        ResourceField_Set(d, uint32_t(296 + 4 * i), uint32_t(pos));
        pos += length;
    }
    return true;
}

// Type 86: a node at *cursor with a item count at 4 and a child count c at 16; a items of 40
// bytes follow its 24 bytes, then a table of c child offsets, then the c children, each laid out
// completely before the next. Advances *cursor past the node and its children.
bool FinalizeTreeNode(uint8_t* d, uint64_t size, uint64_t* cursor, int depth) {
    const uint64_t node = *cursor;
    // The root has depth 0 and nodes down to depth 1024 are accepted. The limit bounds the
    // recursion, so damaged data cannot exhaust the stack.
    if (depth > kMaxTreeDepth || node + 24 > size) return Damaged(86);
    const uint64_t items = Get32(d + node + 4);
    const uint64_t children = Get32(d + node + 16);
    // A root at 0 with 2 items and 3 children has its items at 24 to 103, its child table at 104
    // to 115 and its first child at 116.
    const uint64_t itemsEnd = node + 24 + 40 * items;
    if (itemsEnd > size) return Damaged(86);
    ResourceField_Set(d, uint32_t(node + 12), uint32_t(node + 24));
    *cursor = itemsEnd;
    // A leaf ends here and its field at 20 keeps the value it was stored with.
    if (children == 0) return true;
    const uint64_t table = itemsEnd;
    if (table + 4 * children > size) return Damaged(86);
    ResourceField_Set(d, uint32_t(node + 20), uint32_t(table));
    *cursor = table + 4 * children;
    for (uint64_t i = 0; i < children; ++i) {
        // The cursor stands where the previous child's whole subtree ended, which is where this
        // child begins. It must be recorded before the recursive call moves it on.
        ResourceField_Set(d, uint32_t(table + 4 * i), uint32_t(*cursor));
        if (!FinalizeTreeNode(d, size, cursor, depth + 1)) return false;
    }
    return true;
}

// The types whose data needs no finishing.
bool IsPlainType(int type) {
    // A type that is neither listed here nor handled by a case in FinalizeResource fails to
    // finalize, so a new type must be added to one of the two.
    return type == 0 || type == 1 || (type >= 12 && type <= 17) || type == 43 || (type >= 45 && type <= 52) ||
           (type >= 58 && type <= 72) || (type >= 77 && type <= 85) || (type >= 87 && type <= 90) ||
           type == 94 || type == 95 || type == 100 || type == 104 || (type >= 108 && type <= 111) ||
           type == 119 || type == 123 || type == 124;
}

void UnloadRecord(ResourceRecord* r) {
    // The release hooks receive the record's data, so they run before it is freed. Their result is
    // ignored and the bytes go in either case.
    ReleaseResourceData(r);
    DropData(r);
}

} // namespace

void Resource_SetTypeHooks(const ResourceTypeHooks* hooks) {
    // Null clears every hook. A null member in a given set leaves the earlier hook in place, so
    // hooks can be installed in several calls.
    if (!hooks) {
        gHooks = ResourceTypeHooks{};
        return;
    }
    if (hooks->bitmapDecode) gHooks.bitmapDecode = hooks->bitmapDecode;
    if (hooks->bitmapCreateTexture) gHooks.bitmapCreateTexture = hooks->bitmapCreateTexture;
    if (hooks->bitmapReleaseTexture) gHooks.bitmapReleaseTexture = hooks->bitmapReleaseTexture;
    if (hooks->fixupMesh) gHooks.fixupMesh = hooks->fixupMesh;
    if (hooks->releaseMesh) gHooks.releaseMesh = hooks->releaseMesh;
}

// ---- Tables and archives ----

int InitResourceTables() {
    // A second call keeps the existing tables together with the archives and data they hold.
    if (gRecords && gRawDirectory) return 1;
    void* records = nullptr;
    void* raw = nullptr;
    if (!MTResourceHeap_Alloc(&records, sizeof(ResourceRecord) * kResourceTableSize)) return 0;
    if (!MTResourceHeap_Alloc(&raw, sizeof(RezDirEntry) * kResourceTableSize)) {
        MTResourceHeap_Free(records);
        return 0;
    }
    // Zeroed records have no data and no archive, so an index that no archive covers can be looked
    // up but not loaded.
    std::memset(records, 0, sizeof(ResourceRecord) * kResourceTableSize);
    std::memset(raw, 0, sizeof(RezDirEntry) * kResourceTableSize);
    gRecords = static_cast<ResourceRecord*>(records);
    gRawDirectory = static_cast<RezDirEntry*>(raw);
    gTableSize = kResourceTableSize;
    gOpenArchives = nullptr;
    return 1;
}

// Archives are closed before the tables go, since closing walks their records and unloads them.
// Afterwards every global lookup fails until the tables are created again.
int FreeResourceTables() {
    while (gOpenArchives) CloseResourceArchive(gOpenArchives);
    if (gRecords) MTResourceHeap_Free(gRecords);
    if (gRawDirectory) MTResourceHeap_Free(gRawDirectory);
    gRecords = nullptr;
    gRawDirectory = nullptr;
    gTableSize = 0;
    return 1;
}

RezArchive* GetOpenArchives() {
    return gOpenArchives;
}

const RezDirEntry* GetRawDirectoryEntry(int32_t index) {
    if (!gRawDirectory || index < 0 || index >= gTableSize) return nullptr;
    return &gRawDirectory[index];
}

// Returns null on any failure, with the stream closed and the global records unchanged: those are
// written only after the last check has passed.
RezArchive* OpenResourceArchive(const char* path) {
    if (!path || !gRecords) return nullptr;
    FILE* stream = nullptr;
    if (!FileOpen(path, &stream, 0)) return nullptr;
    uint32_t size = 0;
    if (!FileGetSize(stream, &size)) {
        FileClose(stream);
        return nullptr;
    }
    uint8_t headerBytes[kRezHeaderSize] = {};
    // A file shorter than the trailer is not read; its zeroed header goes on to RezLayout_Read
    // together with the file size.
    if (size >= kRezTrailerSize &&
        (!FileSeek(stream, size - kRezTrailerSize) || !FileRead(stream, headerBytes, kRezHeaderSize))) {
        DebugLog("Rez archive %s is damaged: its trailer does not read", path);
        FileClose(stream);
        return nullptr;
    }
    const RezHeader header = RezHeader_Read(headerBytes);

    void* record = nullptr;
    void* name = nullptr;
    if (!MTResourceHeap_Alloc(&record, sizeof(RezArchive)) || !record) {
        FileClose(stream);
        return nullptr;
    }
    if (!MTResourceHeap_Alloc(&name, kArchiveNameBuffer) || !name) {
        MTResourceHeap_Free(record);
        FileClose(stream);
        return nullptr;
    }
    RezArchive* archive = static_cast<RezArchive*>(record);
    std::memset(archive, 0, sizeof *archive);
    std::memset(name, 0, kArchiveNameBuffer);
    std::strncpy(static_cast<char*>(name), path, kArchiveNameLength);
    archive->stream = stream;
    archive->firstIndex = header.firstIndex;
    archive->count = header.count;
    archive->value0 = header.value0;
    archive->value1 = header.value1;
    archive->value2 = header.value2;
    archive->name = static_cast<char*>(name);

    // Usable only once the archive holds its name, and only before it is linked into the open
    // list, from which nothing is removed here.
    auto refuse = [&]() -> RezArchive* {
        MTResourceHeap_Free(archive->name);
        MTResourceHeap_Free(archive);
        FileClose(stream);
        return nullptr;
    };

    // The index range must lie inside the table and overlap no open archive.
    RezLayout layout;
    const std::string damage = RezLayout_Read(size, header, &layout);
    if (!damage.empty()) {
        DebugLog("Rez archive %s is damaged: %s", path, damage.c_str());
        return refuse();
    }
    const int64_t first = layout.first;
    const int64_t count = layout.count;
    if (first + count > gTableSize) return refuse();
    // Both ranges are half-open, so neighbours may touch: with 0 to 99 open, a new archive from
    // 100 passes because 100 < 100 is false.
    for (RezArchive* a = gOpenArchives; a; a = a->next)
        if (first < int64_t(a->firstIndex) + a->count && first + count > a->firstIndex) {
            DebugLog(
                "Rez archive %s is not opened: its global indices %d to %d overlap those of %s (%d to %d)",
                path, int(first), int(first + count - 1), a->name, int(a->firstIndex),
                int(a->firstIndex + a->count - 1));
            return refuse();
        }
    archive->dataEnd = layout.dataEnd;

    // The directory goes in one read to the raw table at index F, and is then decoded in place;
    // every entry's claims are bounded before the archive is taken.
    RezDirEntry* raw = gRawDirectory + first;
    if (count > 0 &&
        (!FileSeek(stream, archive->dataEnd) || !FileRead(stream, raw, uint32_t(kRezEntrySize * count)))) {
        DebugLog("Rez archive %s is damaged: its directory does not read", path);
        // The slots are cleared on each failure from here on, so GetRawDirectoryEntry does not
        // show entries of a refused archive.
        std::memset(raw, 0, sizeof(RezDirEntry) * count);
        return refuse();
    }
    for (int64_t i = 0; i < count; ++i) {
        // Source and target are the same bytes, so the entry is decoded into a local before it is
        // written back.
        const RezDirEntry e = RezDirEntry_Read(reinterpret_cast<const uint8_t*>(&raw[i]));
        raw[i] = e;
        const std::string problem = RezEntry_Problem(e, archive->dataEnd, false);
        if (!problem.empty()) {
            DebugLog("Rez archive %s is damaged: the entry at global index %d: %s", path, int(first + i),
                     problem.c_str());
            std::memset(raw, 0, sizeof(RezDirEntry) * count);
            return refuse();
        }
    }
    // This check takes the entries together, after each has passed on its own.
    if (const std::string shared = RezEntries_Problem(std::vector<RezDirEntry>(raw, raw + count),
                                                      "entries at global indices", first, UINT64_MAX);
        !shared.empty()) {
        DebugLog("Rez archive %s is damaged: %s", path, shared.c_str());
        std::memset(raw, 0, sizeof(RezDirEntry) * count);
        return refuse();
    }
    for (int64_t i = 0; i < count; ++i) {
        ResourceRecord& r = gRecords[first + i];
        r.offset = raw[i].offset;
        r.storedSize = raw[i].storedSize;
        r.unpackedSize = raw[i].unpackedSize;
        r.type = raw[i].type;
        r.flags = raw[i].flags;
        r.data = nullptr;
        r.archive = archive;
    }
    // The archive joins the list last, when its records are complete.
    archive->next = gOpenArchives;
    gOpenArchives = archive;
    return archive;
}

int CloseResourceArchive(RezArchive* archive) {
    if (!archive) return 0;
    // Walking the links instead of the nodes removes the head like any other archive. An unknown
    // pointer is only compared, not followed, and gives 0.
    RezArchive** link = &gOpenArchives;
    while (*link && *link != archive) link = &(*link)->next;
    if (!*link) return 0;
    *link = archive->next;

    for (int32_t i = 0; i < archive->count; ++i) {
        ResourceRecord* r = GlobalRecord(int64_t(archive->firstIndex) + i);
        if (!r) break;
        // A package must go through UnloadPackage, which frees its members before the directory
        // that holds their records.
        if (r->data) {
            if (r->type == kRezTypePackage)
                UnloadPackage(archive->firstIndex + i);
            else
                UnloadRecord(r);
        }
        // The record stays in the table and can still be looked up, but without an archive it no
        // longer loads.
        r->archive = nullptr;
    }
    // Pending reads have to end before the stream they may use is closed.
    WaitPendingIO();
    FileClose(archive->stream);
    MTResourceHeap_Free(archive->name);
    MTResourceHeap_Free(archive);
    MT_WaitLoadQueueEmpty();
    return 1;
}

// ---- Lookup and loading ----

int LookupResource(RSID rsid, ResourceRecord** out) {
    // RSID 0x00050003 means member 3 of package 5 and is found only while that package's directory
    // is loaded. A negative RSID has a negative high half and finds nothing. On failure the output
    // is left alone.
    const int32_t high = rsid >> 16;
    ResourceRecord* r = nullptr;
    if (high == 0) {
        r = GlobalRecord(rsid);
    } else {
        ResourceRecord* package = GlobalRecord(high);
        if (high >= 1 && package && package->type == kRezTypePackage && package->data) {
            PackageDirectory* dir = DirectoryOf(package);
            const uint32_t member = uint32_t(rsid) & 0xFFFFu;
            if (member < dir->memberCount) r = &dir->records[member];
        }
    }
    if (!r) return 0;
    if (out) *out = r;
    return 1;
}

void* LoadResource(RSID rsid) {
    return LoadSync(rsid, false);
}

void* LoadResourceRaw(RSID rsid) {
    return LoadSync(rsid, true);
}

// Reads on the calling thread and leaves decoding and finalizing to the job. Null means either
// that a job was submitted or that the load failed; only the error flag tells the two apart.
void* LoadResourceAsync(RSID rsid) {
    MT_WaitLoadQueueEmpty();
    ResourceRecord* r = nullptr;
    if (!LookupResource(rsid, &r)) {
        ResourceLoad_SetError(1);
        return nullptr;
    }
    if (r->data) return r->data;
    void* bytes = nullptr;
    if (!r->archive || !ReadStored(rsid, r, false, &bytes)) {
        ResourceLoad_SetError(1);
        return nullptr;
    }
    const bool packed = NeedsDecode(r);
    // The bytes are passed either as finished data or as stored bytes, and ResourceJob_Run decides
    // by the latter whether to unpack.
    ResourceJob* job = ResourceJob_Acquire(rsid, r, packed ? nullptr : bytes, packed ? bytes : nullptr,
                                           packed ? r->storedSize : 0);
    MT_SubmitResourceJob(job);
    return nullptr;
}

// No caller waits for a result here, so a failure is reported through the error flag. The job is
// released on both outcomes, while the data stays with the record.
void ResourceJob_Run(ResourceJob* job) {
    ResourceRecord* r = job->record;
    void* data = job->data;
    bool ok = true;
    if (job->stored) ok = Unpack(job->rsid, r, job->stored, job->storedSize, &data);
    if (ok) ok = Attach(r, data);
    if (!ok) ResourceLoad_SetError(1);
    ResourceJob_Release(job);
}

int LoadResourceRange(RSID first, RSID last) {
    MT_WaitLoadQueueEmpty();
    if (first > last) return 1;
    ResourceRecord* r = nullptr;
    if (!LookupResource(first, &r) || !r->archive) return 0;
    if (!r->archive->stream) return 1;

    ResourceLoad_SetError(0);
    // The 64-bit counter can step past the last RSID even when that is the highest value an RSID
    // can hold.
    for (int64_t id = first; id <= last; ++id) {
        const RSID rsid = RSID(id);
        if (!LookupResource(rsid, &r)) return 0;
        // Only a package named by its global index is loaded with its members; other entries
        // without stored bytes are skipped.
        if (r->type == kRezTypePackage && (rsid >> 16) == 0) {
            if (!LoadPackage(rsid)) return 0;
        } else if (r->storedSize > 0) {
            LoadResourceAsync(rsid);
            // This also stops the range when a job submitted earlier has failed in the meantime.
            if (ResourceLoad_GetError()) return 0;
        }
    }
    // The jobs must be finished before the error flag can answer for them.
    MT_WaitForTasks();
    MT_WaitLoadQueueEmpty();
    return ResourceLoad_GetError() == 0;
}

int UnloadResource(RSID rsid) {
    ResourceRecord* r = nullptr;
    if (!LookupResource(rsid, &r)) return 0;
    if (!r->data) return 1;
    // A global package has members to free first, which UnloadRecord would not do.
    if (r->type == kRezTypePackage && (rsid >> 16) == 0) return UnloadPackage(rsid);
    UnloadRecord(r);
    return 1;
}

int UnloadResourceRange(RSID first, RSID last) {
    int result = 1;
    // Stops at the first failure, leaving the rest of the range loaded. An empty range succeeds.
    for (int64_t id = first; id <= last && result; ++id) {
        ResourceRecord* r = nullptr;
        if (!LookupResource(RSID(id), &r))
            result = 0;
        else if (r->type == kRezTypePackage && (id >> 16) == 0)
            result = UnloadPackage(RSID(id));
        else
            result = UnloadResource(RSID(id));
    }
    MT_WaitLoadQueueEmpty();
    return result;
}

int LoadPackageDirectory(RSID rsid) {
    const int64_t index = PackageIndexOf(rsid);
    ResourceRecord* package = GlobalRecord(index);
    // Members are named by the package's index in their high half: index 0 cannot hold a package.
    if (!package || index < 1 || package->type != kRezTypePackage) return 0;
    if (package->data) return 1;
    RezArchive* a = package->archive;
    if (!a || !a->stream) return 0;

    // The directory lies at the end of the package's stored bytes, and flags gives its size.
    const uint32_t dirSize = package->flags;
    if (dirSize < kRezPackageHeaderSize || dirSize > package->storedSize ||
        uint64_t(package->offset) + package->storedSize > a->dataEnd) {
        DebugLog("Package %d of %s is damaged: bad directory size", int(index), a->name);
        return 0;
    }
    // A package at 1000 with 5000 stored bytes and a 200-byte directory is read from 5800.
    if (!FileSeek(a->stream, package->offset + package->storedSize - dirSize)) return 0;
    void* bytes = nullptr;
    if (!MTResourceHeap_AllocLow(&bytes, dirSize) || !bytes) return 0;
    if (!FileRead(a->stream, bytes, dirSize)) {
        DebugLog("Package %d of %s: its directory does not read", int(index), a->name);
        MTResourceHeap_Free(bytes);
        return 0;
    }
    std::vector<RezDirEntry> entries;
    const std::string problem =
        RezPackage_ReadMembers(static_cast<const uint8_t*>(bytes), dirSize, a->dataEnd, &entries);
    // The members are decoded into the vector by now, so the raw bytes are freed before the
    // outcome is looked at.
    MTResourceHeap_Free(bytes);
    const uint64_t members = entries.size();
    void* dirMemory = nullptr;
    if (!problem.empty()) {
        DebugLog("Package %d of %s is damaged: %s", int(index), a->name, problem.c_str());
        return 0;
    }
    // Directory and member records share one block, so DropData frees both at once and member
    // records must not be used after it.
    if (!MTResourceHeap_Alloc(&dirMemory, sizeof(PackageDirectory) + sizeof(ResourceRecord) * members) ||
        !dirMemory)
        return 0;
    PackageDirectory* dir = static_cast<PackageDirectory*>(dirMemory);
    std::memset(dir, 0, sizeof(PackageDirectory));
    dir->memberCount = uint32_t(members);
    dir->records = reinterpret_cast<ResourceRecord*>(dir + 1);
    for (uint64_t i = 0; i < members; ++i) {
        const RezDirEntry& e = entries[i];
        ResourceRecord& m = dir->records[i];
        m.offset = e.offset;
        m.storedSize = e.storedSize;
        m.unpackedSize = e.unpackedSize;
        m.type = e.type;
        m.flags = e.flags;
        m.data = nullptr;
        m.archive = a;
        m.loaded = 0;
    }
    package->data = dir;
    package->loaded = 1;
    return 1;
}

int LoadPackage(RSID rsid) {
    if (!LoadPackageDirectory(rsid)) return 0;
    const int64_t index = PackageIndexOf(rsid);
    // Success above means that the record is a package with its directory attached, so neither
    // pointer needs a check.
    const int64_t count = DirectoryOf(GlobalRecord(index))->memberCount;
    if (count == 0) return 1;
    // Package 5 with 3 members loads 0x00050000 to 0x00050002.
    return LoadResourceRange(RSID(index << 16), RSID((index << 16) + count - 1));
}

int UnloadPackage(RSID rsid) {
    MT_WaitLoadQueueEmpty();
    const int64_t index = PackageIndexOf(rsid);
    ResourceRecord* package = GlobalRecord(index);
    if (!package || index < 1) return 0;
    if (!package->data) return 1;
    if (package->type != kRezTypePackage) return 0;
    PackageDirectory* dir = DirectoryOf(package);
    // Members go first because their records lie inside the package's block. If one fails to
    // unload, the directory is kept so the others can still be reached.
    for (uint32_t i = 0; i < dir->memberCount; ++i)
        if (dir->records[i].data && !UnloadResource(RSID((index << 16) + i))) return 0;
    DropData(package);
    MT_WaitLoadQueueEmpty();
    return 1;
}

int GetPackageResourceCount(RSID rsid) {
    ResourceRecord* package = GlobalRecord(PackageIndexOf(rsid));
    // The -1 sets a package that is not loaded apart from a loaded one with 0 members.
    if (!package || package->type != kRezTypePackage || !package->data) return -1;
    return int(DirectoryOf(package)->memberCount);
}

int GetResourceHandle(RSID rsid, void** out) {
    ResourceRecord* r = nullptr;
    if (!LookupResource(rsid, &r) || !r->loaded || !r->data) return 0;
    // The pointer still belongs to the record and is freed when the resource is unloaded.
    if (out) *out = r->data;
    return 1;
}

int IsResourceLoaded(RSID rsid) {
    ResourceRecord* r = nullptr;
    return LookupResource(rsid, &r) ? r->loaded : 0;
}

int DuplicateResource(RSID rsid, void** out) {
    ResourceRecord* r = nullptr;
    if (!LookupResource(rsid, &r) || !r->loaded || !r->data || r->unpackedSize == 0) return 0;
    void* copy = nullptr;
    if (!MTResourceHeap_Alloc(&copy, r->unpackedSize) || !copy) return 0;
    std::memcpy(copy, r->data, r->unpackedSize);
    void* own = r->data;
    const int32_t loaded = r->loaded;
    r->data = copy; // the record shows the copy while it is finalized
    // The last argument marks a copy, which makes a bitmap get a texture of its own through the
    // hook.
    const int ok = FinalizeResource(copy, r->unpackedSize, int16_t(r->type), 1);
    // The record gets its own data back before the result is tested, so it is unchanged on both
    // outcomes.
    r->data = own;
    r->loaded = loaded;
    if (!ok) {
        MTResourceHeap_Free(copy);
        return 0;
    }
    if (out) *out = copy;
    return 1;
}

// ---- Type-specific steps ----

int Resource_IsPlainType(int type) {
    return IsPlainType(int16_t(type)) ? 1 : 0;
}

int FinalizeResource(void* data, uint32_t size, int type, int isCopy) {
    // Only the low 16 bits count, as a signed value: 65,578 is treated as type 42.
    type = int16_t(type);
    uint8_t* d = static_cast<uint8_t*>(data);
    if (!d) return 0;
    if (IsPlainType(type)) return 1;
    switch (type) {
    case 7:
    case 150:
        if (size < 20) return Damaged(type);
        ResourceField_Set(d, 16, 20);
        return 1;
    case 24: {
        if (size < 16) return Damaged(type);
        // With n = 3 the data needs at least 8 * 5 = 40 bytes: 16 in front, then 3 entries of 8.
        // The fields at 8 and 12 become 16 and 40, the start and end of those entries.
        const uint32_t n = uint32_t(d[0] | d[1] << 8);
        if (8 * (uint64_t(n) + 2) > size) return Damaged(type);
        ResourceField_Set(d, 8, 16);
        ResourceField_Set(d, 12, 8 * (n + 2));
        return 1;
    }
    case 42:
        return FinalizeRecordTable(d, size) ? 1 : 0;
    case 44:
        if (size < 32) return Damaged(type);
        ResourceField_Set(d, 20, 32);
        return 1;
    case 86: {
        uint64_t cursor = 0;
        return FinalizeTreeNode(d, size, &cursor, 0) ? 1 : 0;
    }
    case 141:
        // Every user of a bitmap reads its whole header.
        if (size < kBitmapRecordHeaderSize) return Damaged(type);
        // On a first load the size check is all that happens here; only a copy asks for a texture.
        if (!isCopy || !gHooks.bitmapCreateTexture) return 1;
        return gHooks.bitmapCreateTexture(data, data, size);
    case 142:
        return gHooks.fixupMesh ? gHooks.fixupMesh(data, size) : 1;
    case 143:
        if (size < kSoundFormatHeaderBytes) return Damaged(type);
        ResourceField_Set(d, 68, kSoundFormatHeaderBytes);
        // A sound whose header does not hold up is refused here, as a voice would refuse it.
        if (const char* problem = SoundFormat_Problem(d, size)) {
            DebugLog("Sound resource refused: %s", problem);
            return 0;
        }
        return 1;
    default:
        return 0;
    }
}

int FinalizeResourceRecord(ResourceRecord* record) {
    if (!record || !record->data) return 0;
    // Bounds are checked against the unpacked size, even where the buffer is larger because more
    // bytes were stored.
    return FinalizeResource(record->data, record->unpackedSize, int16_t(record->type), 0);
}

// Frees no bytes itself; DropData does that afterwards. Type 0 succeeds even without data, other
// types need it.
int ReleaseResourceData(ResourceRecord* record) {
    if (!record) return 0;
    if (record->type == 0) return 1;
    if (!record->data) return 0;
    if (record->type == 141 && gHooks.bitmapReleaseTexture) return gHooks.bitmapReleaseTexture(record->data);
    if (record->type == 142 && gHooks.releaseMesh) return gHooks.releaseMesh(record->data);
    return 1;
}

int DecompressResource(const ResourceRecord* record, const void* stored, uint32_t storedSize,
                       void* destination, uint32_t destinationSize) {
    if (!record || record->type == 0) return 0;
    // Bitmaps go to the hook whether packed or plain, and without one they cannot be decoded.
    if (record->type == 141)
        return gHooks.bitmapDecode
                   ? gHooks.bitmapDecode(record, stored, storedSize, destination, destinationSize)
                   : 0;
    return RezDecompressExact(stored, storedSize, destination, destinationSize);
}

// ---- Address fields ----

uint32_t ResourceField_Get(const void* data, uint32_t fieldByte) {
    return Get32(static_cast<const uint8_t*>(data) + fieldByte);
}

void ResourceField_Set(void* data, uint32_t fieldByte, uint32_t value) {
    uint8_t* p = static_cast<uint8_t*>(data) + fieldByte;
    // Writing byte by byte gives little-endian order on any host and needs no alignment: 300 is
    // stored as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}
