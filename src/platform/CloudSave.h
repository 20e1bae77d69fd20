#pragma once

#include <cstdint>

// The cloud copy of the progress save: a fixed 88,452-byte image, "sdmprg.dat" in the store's
// remote files, carrying the parts of the progress block that matter across machines (high-score
// tables, goal records, three bytes, the best scores and the 100 x 100 grid). All numbers in the
// image are big-endian, with no gaps between fields.

constexpr int32_t kCloudImageSize = 88452;
constexpr const char* kCloudFileName = "sdmprg.dat";

// The carried regions, in the layout of the progress block.
struct CloudSaveRecord {
    uint8_t flag;
    uint8_t highScores[128 * 5 * 16];
    uint8_t goals[128 * 4];
    uint8_t threeBytes[8];
    uint8_t bestScores[128 * 8];
    uint8_t grid[10000 * 8];
};

int CloudSave_Write();
// The bytes read, or 0 (missing file, "cloudactive" not given, nothing read).
int CloudSave_Read();
void CloudSave_CopyFromSaveBlock(CloudSaveRecord* record, const uint8_t* block);
void CloudSave_CopyToSaveBlock(const CloudSaveRecord* record, uint8_t* block);
// A new zero-filled image (delete[] it) filled from the record; its size is written to size.
uint8_t* CloudSave_Pack(const CloudSaveRecord* record, int* size);
// Fills the record from an image whose first byte is not 0 (the image holds kCloudImageSize bytes).
void CloudSave_Unpack(CloudSaveRecord* record, const uint8_t* image);
int ReadBigEndian64(const uint8_t* bytes, uint64_t* out);
