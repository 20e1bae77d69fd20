#pragma once

#include "engine/RezFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Resource archives (.rez) and RSIDs. Opening an archive places its resources into the global
// table of resource records at the range of global indices the archive names; a resource is then
// named by a 32-bit RSID:
//   high half 0      a global index, 0 to 9,999;
//   high half p > 0  member (low half) of the package at global index p, once that package's
//                    directory is loaded;
//   anything else names nothing.
// A resource's bytes are read on demand, decompressed when stored compressed, and finalized
// according to its type. All allocations come from the resource heap (the current heap).
//
// Address fields. Several resource types keep 4-byte address fields in their data. The data
// keeps its stored layout: finalizing writes into such a field the offset of its target from the
// start of the resource's data, and ResourceField_Resolve turns it into an address.

using RSID = int32_t;

struct RezArchive;

struct ResourceRecord {
    uint32_t offset; // file offset of the stored bytes
    uint32_t storedSize;
    uint32_t unpackedSize;
    uint16_t type;
    uint16_t flags;      // bit 0: stored compressed; for a package, its directory size
    void* data;          // the loaded bytes; null while not loaded
    RezArchive* archive; // null for an index that no open archive covers
    int32_t loaded;
};

struct RezArchive {
    FILE* stream;
    int32_t firstIndex;
    int32_t count;
    uint32_t value0; // the three trailer values, kept and not interpreted
    uint64_t value1;
    uint64_t value2;
    char* name; // the first 95 characters of the path it was opened with
    RezArchive* next;
    uint32_t dataEnd; // start of the directory: every resource's stored bytes lie before it
};

// The data of a loaded package record: its member records in directory order.
struct PackageDirectory {
    uint32_t memberCount;
    ResourceRecord* records;
    uint8_t unused[8];
};

constexpr int32_t kRsidNone = -1;

// Hooks for the resource types that the renderer finishes: bitmaps (141) and meshes (142).
// Once installed, every bitmap, stored packed or plain, goes through the decoder. Until then a
// compressed bitmap cannot be decoded (the load fails), a plain one is kept as stored, a bitmap
// copy gets no texture, a mesh is left as stored, and releases do nothing.
struct ResourceTypeHooks {
    int (*bitmapDecode)(const ResourceRecord* record, const void* stored, uint32_t storedSize, void* resident,
                        uint32_t residentSize);
    int (*bitmapCreateTexture)(void* bitmap, void* resident, uint32_t size); // size: the bitmap's block
    int (*bitmapReleaseTexture)(void* bitmap);
    int (*fixupMesh)(void* data, uint32_t size);
    int (*releaseMesh)(void* data);
};
// Installs hooks; null members keep their defaults. A null table restores every default.
void Resource_SetTypeHooks(const ResourceTypeHooks* hooks);

// ---- Tables and archives ----
int InitResourceTables();
// Closes every archive still open and frees both tables (the application does this when it ends).
int FreeResourceTables();
RezArchive* OpenResourceArchive(const char* path);
int CloseResourceArchive(RezArchive* archive);
// The open archives, newest first.
RezArchive* GetOpenArchives();
// The raw directory entry of a global index (null outside the table).
const RezDirEntry* GetRawDirectoryEntry(int32_t index);

// ---- Lookup and loading ----
int LookupResource(RSID rsid, ResourceRecord** out);
void* LoadResource(RSID rsid);
void* LoadResourceRaw(RSID rsid);
void* LoadResourceAsync(RSID rsid);
int LoadResourceRange(RSID first, RSID last);
int UnloadResource(RSID rsid);
int UnloadResourceRange(RSID first, RSID last);
int LoadPackageDirectory(RSID rsid);
int LoadPackage(RSID rsid);
int UnloadPackage(RSID rsid);
int GetPackageResourceCount(RSID rsid);
int GetResourceHandle(RSID rsid, void** out);
int IsResourceLoaded(RSID rsid);
int DuplicateResource(RSID rsid, void** out);

// ---- Type-specific steps ----
// Whether a resource of the type is kept as it is read (raw bytes, texts, tables): no finishing
// step, no decoder turns it into something else.
int Resource_IsPlainType(int type);
// size is the number of bytes at data; a layout that runs past it is refused.
int FinalizeResource(void* data, uint32_t size, int type, int isCopy);
int FinalizeResourceRecord(ResourceRecord* record);
int ReleaseResourceData(ResourceRecord* record);
int DecompressResource(const ResourceRecord* record, const void* stored, uint32_t storedSize,
                       void* destination, uint32_t destinationSize);

// Runs one finishing job (see ResourceJobs.h).
struct ResourceJob;
void ResourceJob_Run(ResourceJob* job);

// ---- Address fields of finalized data ----
// The 32-bit little-endian value of the field at fieldByte.
uint32_t ResourceField_Get(const void* data, uint32_t fieldByte);
void ResourceField_Set(void* data, uint32_t fieldByte, uint32_t value);
// The address the field at fieldByte names: data plus the offset stored in it.
inline void* ResourceField_Resolve(void* data, uint32_t fieldByte) {
    return static_cast<uint8_t*>(data) + ResourceField_Get(data, fieldByte);
}
inline const void* ResourceField_Resolve(const void* data, uint32_t fieldByte) {
    return static_cast<const uint8_t*>(data) + ResourceField_Get(data, fieldByte);
}
