/*
 * Converts the carried parts of the progress block to and from a packed big-endian image and
 * exchanges that image with the store. Writing goes from the save block through a CloudSaveRecord
 * to the image, and reading takes the same path backwards. The record keeps the block's strides
 * and little-endian numbers, so the byte order changes only while packing and unpacking. A
 * non-zero first byte marks an image as filled, and without it a read leaves the save block alone.
 */
#include "platform/CloudSave.h"

#include "host/Store.h"
#include "platform/GameLayers.h"
#include "platform/ProgramEntry.h"
#include "platform/SaveFiles.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int kEntries = 5;
// A high-score entry takes 16 bytes in the block but 11 in the image: an 8-byte score and the 3
// bytes after it. The last 5 bytes of an entry are not carried.
constexpr int kEntryBytes = 16;
constexpr int kImageEntryBytes = 11;
constexpr int kGridValues = 10000;

// Image offsets.
constexpr int kImageHighScores = 1;
constexpr int kImageGoals = kImageHighScores + kSaveTables * kEntries * kImageEntryBytes; // 7,041
constexpr int kImageThreeBytes = kImageGoals + kSaveTables * 3;                           // 7,425
constexpr int kImageBestScores = kImageThreeBytes + 3;                                    // 7,428
constexpr int kImageGrid = kImageBestScores + kSaveTables * 8;                            // 8,452
static_assert(kImageGrid + kGridValues * 8 == kCloudImageSize, "the cloud image is 88,452 bytes");

// Starts at the highest byte and shifts down to p[0], so the result is the same on any host.
uint64_t GetLe64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

void PutLe64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}

void PutBe64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * (7 - i)));
}

// Copies the carried fields between two records of the block's layout (the bytes between them
// stay as they are).
void CopyCarried(uint8_t* highScores, const uint8_t* fromHighScores, uint8_t* goals, const uint8_t* fromGoals,
                 uint8_t* three, const uint8_t* fromThree, uint8_t* best, const uint8_t* fromBest,
                 uint8_t* grid, const uint8_t* fromGrid) {
    for (int e = 0; e < kSaveTables * kEntries; ++e)
        std::memcpy(highScores + e * kEntryBytes, fromHighScores + e * kEntryBytes, 11);
    // Goal records are 4 bytes apart but only 3 are copied, so the fourth byte in the destination
    // survives.
    for (int t = 0; t < kSaveTables; ++t) std::memcpy(goals + t * 4, fromGoals + t * 4, 3);
    std::memcpy(three, fromThree, 3);
    std::memcpy(best, fromBest, kSaveTables * 8);
    std::memcpy(grid, fromGrid, kGridValues * 8);
}

} // namespace

// Returns the number of bytes consumed, which is 8 even when out is null and the value is dropped.
// Bytes 00 00 00 00 00 00 01 2C give 300.
int ReadBigEndian64(const uint8_t* bytes, uint64_t* out) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | bytes[i];
    if (out) *out = v;
    return 8;
}

void CloudSave_CopyFromSaveBlock(CloudSaveRecord* r, const uint8_t* block) {
    CopyCarried(r->highScores, block + kSaveHighScores, r->goals, block + kSaveGoals, r->threeBytes,
                block + kSaveThreeBytes, r->bestScores, block + kSaveBestScores, r->grid, block + kSaveGrid);
}

// Writes straight into the block and leaves every byte outside the carried fields as it was, so
// the block must already hold valid progress.
void CloudSave_CopyToSaveBlock(const CloudSaveRecord* r, uint8_t* block) {
    CopyCarried(block + kSaveHighScores, r->highScores, block + kSaveGoals, r->goals, block + kSaveThreeBytes,
                r->threeBytes, block + kSaveBestScores, r->bestScores, block + kSaveGrid, r->grid);
}

// The caller owns the returned array. When memory runs out the result is null and the size, if
// asked for, is 0.
uint8_t* CloudSave_Pack(const CloudSaveRecord* r, int* size) {
    uint8_t* image = new (std::nothrow) uint8_t[kCloudImageSize]();
    if (!image) {
        if (size) *size = 0;
        return nullptr;
    }
    image[0] = r->flag;
    uint8_t* out = image + kImageHighScores;
    for (int e = 0; e < kSaveTables * kEntries; ++e, out += kImageEntryBytes) {
        const uint8_t* entry = r->highScores + e * kEntryBytes;
        // Reverses the bytes of the score: 300 is stored as 2C 01 and six zeros in the record, and
        // as six zeros and 01 2C in the image.
        PutBe64(out, GetLe64(entry));
        std::memcpy(out + 8, entry + 8, 3);
    }
    out = image + kImageGoals;
    for (int t = 0; t < kSaveTables; ++t, out += 3) {
        const uint8_t* goal = r->goals + t * 4;
        out[0] = goal[1]; // the 16-bit mask, most significant byte first
        out[1] = goal[0];
        out[2] = goal[2];
    }
    std::memcpy(image + kImageThreeBytes, r->threeBytes, 3);
    for (int t = 0; t < kSaveTables; ++t)
        PutBe64(image + kImageBestScores + 8 * t, GetLe64(r->bestScores + 8 * t));
    for (int i = 0; i < kGridValues; ++i) PutBe64(image + kImageGrid + 8 * i, GetLe64(r->grid + 8 * i));
    if (size) *size = kCloudImageSize;
    return image;
}

void CloudSave_Unpack(CloudSaveRecord* r, const uint8_t* image) {
    // An empty image leaves the whole record untouched, its flag included. Nothing here checks a
    // length, so the caller must supply a full-size buffer.
    if (!image || image[0] == 0) return;
    r->flag = image[0];
    const uint8_t* in = image + kImageHighScores;
    for (int e = 0; e < kSaveTables * kEntries; ++e, in += kImageEntryBytes) {
        uint8_t* entry = r->highScores + e * kEntryBytes;
        uint64_t score = 0;
        ReadBigEndian64(in, &score);
        PutLe64(entry, score);
        std::memcpy(entry + 8, in + 8, 3);
    }
    in = image + kImageGoals;
    for (int t = 0; t < kSaveTables; ++t, in += 3) {
        uint8_t* goal = r->goals + t * 4;
        // Undoes the swap made when packing: a mask of 0x0102 is 01 02 in the image and 02 01 in
        // the record.
        goal[0] = in[1];
        goal[1] = in[0];
        goal[2] = in[2];
    }
    std::memcpy(r->threeBytes, image + kImageThreeBytes, 3);
    for (int t = 0; t < kSaveTables; ++t) {
        uint64_t v = 0;
        ReadBigEndian64(image + kImageBestScores + 8 * t, &v);
        PutLe64(r->bestScores + 8 * t, v);
    }
    for (int i = 0; i < kGridValues; ++i) {
        uint64_t v = 0;
        ReadBigEndian64(image + kImageGrid + 8 * i, &v);
        PutLe64(r->grid + 8 * i, v);
    }
}

int CloudSave_Write() {
    std::unique_ptr<CloudSaveRecord> record(new (std::nothrow) CloudSaveRecord());
    if (!record) return 0;
    // Without this mark CloudSave_Read would load the image but apply none of it.
    record->flag = 1;
    CloudSave_CopyFromSaveBlock(record.get(), SaveBlock_Data());
    int size = 0;
    std::unique_ptr<uint8_t[]> image(CloudSave_Pack(record.get(), &size));
    if (!image) return 0;
    // The store's own result is passed on, while a failed allocation above returns 0 before the
    // store is touched.
    return Store_FileWrite(kCloudFileName, image.get(), size);
}

int CloudSave_Read() {
    if (!Store_FileExists(kCloudFileName)) return 0;
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[kCloudImageSize]());
    if (!image || !gCloudActive) return 0;
    const int32_t read = Store_FileRead(kCloudFileName, image.get(), kCloudImageSize);
    if (read <= 0) return 0;
    // An image marked empty still counts as read: its byte count is returned, but the save block
    // stays as it is.
    if (image[0] != 0) {
        std::unique_ptr<CloudSaveRecord> record(new (std::nothrow) CloudSaveRecord());
        if (!record) return 0;
        CloudSave_Unpack(record.get(), image.get());
        CloudSave_CopyToSaveBlock(record.get(), SaveBlock_Data());
        IGameLayers* layers = GameLayers();
        // These calls have to follow the copy into the save block, since before it they would run
        // while the old progress was still in place.
        for (int t = 0; t < kSaveTables; ++t) layers->SaveUpdateWizardFlags(t);
        layers->SaveRefreshBestScores();
    }
    return read;
}
