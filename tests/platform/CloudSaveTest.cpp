/*
 * Checks how the save block is turned into a cloud image and back. The block holds little-endian
 * numbers with unused bytes between some fields, while the image is packed tight and big-endian
 * behind a flag byte. Writing goes from the block through a record to an image in the store, and
 * reading goes the other way. Reading depends on gCloudActive and on the image's flag, writing
 * does not need gCloudActive.
 */
#include "host/Store.h"
#include "platform/CloudSave.h"
#include "platform/ProgramEntry.h"
#include "platform/SaveFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Writes the low n bytes of v, lowest first, whatever the host's byte order: 0x03FF with n = 2
// becomes FF 03.
void PutLe(uint8_t* p, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
}

class CloudSaveTest : public testing::Test {
protected:
    // The save block and gCloudActive are global, so both start from zero. A test that wants to
    // read an image back must switch gCloudActive on itself.
    void SetUp() override {
        ASSERT_EQ(Store_Init(mDir.File("store").c_str()), 1);
        std::memset(SaveBlock_Data(), 0, kSaveBlockSize);
        gCloudActive = 0;
    }
    void TearDown() override {
        Store_Shutdown();
        gCloudActive = 0;
    }

    // Builds the image without the store. CloudSave_Pack hands over an array the caller must free,
    // which the unique_ptr does after the bytes are copied out.
    std::vector<uint8_t> Pack(const uint8_t* block) {
        auto record = std::make_unique<CloudSaveRecord>();
        record->flag = 1;
        CloudSave_CopyFromSaveBlock(record.get(), block);
        int size = 0;
        std::unique_ptr<uint8_t[]> image(CloudSave_Pack(record.get(), &size));
        EXPECT_EQ(size, kCloudImageSize);
        return std::vector<uint8_t>(image.get(), image.get() + size);
    }

    TempDir mDir;
};

TEST_F(CloudSaveTest, FieldsAreStoredBigEndianAtTheirOffsets) {
    uint8_t* block = SaveBlock_Data();
    PutLe(block + kSaveHighScores, 1234567890123ull, 8); // table 0, entry 0
    std::memcpy(block + kSaveHighScores + 8, "ABC", 3);
    // A table's goals take 4 bytes in the block but 3 in the image, so table 2 is at +8 here and
    // at +6 there.
    PutLe(block + kSaveGoals + 4 * 2, 0x03FF, 2); // table 2
    block[kSaveGoals + 4 * 2 + 2] = 5;
    PutLe(block + kSaveBestScores + 8 * 127, 0x0102030405060708ull, 8);
    PutLe(block + kSaveGrid + 8 * 9999, 0x1122334455667788ull, 8);
    const std::vector<uint8_t> image = Pack(block);
    EXPECT_EQ(image[0], 1);
    const uint8_t score[11] = {0x00, 0x00, 0x01, 0x1F, 0x71, 0xFB, 0x04, 0xCB, 'A', 'B', 'C'};
    EXPECT_EQ(std::memcmp(&image[1], score, 11), 0);
    const uint8_t goal[3] = {0x03, 0xFF, 0x05};
    // The offsets follow from the packed sizes: 1 flag byte + 640 scores * 11 = 7041, + 128 * 3
    // goal bytes + 3 more bytes = 7428, + 128 * 8 = 8452, + 10,000 * 8 = 88452.
    EXPECT_EQ(std::memcmp(&image[7041 + 3 * 2], goal, 3), 0);
    const uint8_t best[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(&image[7428 + 8 * 127], best, 8), 0);
    const uint8_t grid[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    EXPECT_EQ(std::memcmp(&image[88452 - 8], grid, 8), 0);
    uint64_t v = 0;
    EXPECT_EQ(ReadBigEndian64(score, &v), 8);
    EXPECT_EQ(v, 1234567890123ull);
}

TEST_F(CloudSaveTest, ImageRoundTripsAndLeavesBytesItDoesNotCarry) {
    gCloudActive = 1;
    uint8_t* block = SaveBlock_Data();
    // The step of 7 gives neighbouring bytes different values, so a field restored one byte off
    // does not compare equal.
    for (uint32_t i = 0; i < kSaveBlockSize; ++i) block[i] = uint8_t(i * 7 + 3);
    const std::vector<uint8_t> original(block, block + kSaveBlockSize);
    ASSERT_EQ(CloudSave_Write(), 1);

    // Every carried field comes back; the bytes between them are neither written nor changed.
    std::vector<uint8_t> scrambled(original);
    // Only carried bytes are cleared, such as 11 of the 16 in a score entry. The gaps keep their
    // pattern, so the final comparison also fails if reading touches them.
    for (int e = 0; e < 128 * 5; ++e) std::memset(&scrambled[kSaveHighScores + 16 * e], 0, 11);
    for (int t = 0; t < 128; ++t) std::memset(&scrambled[kSaveGoals + 4 * t], 0, 3);
    std::memset(&scrambled[kSaveThreeBytes], 0, 3);
    std::memset(&scrambled[kSaveBestScores], 0, 128 * 8);
    std::memset(&scrambled[kSaveGrid], 0, 80000);
    std::memcpy(block, scrambled.data(), kSaveBlockSize);
    EXPECT_EQ(CloudSave_Read(), kCloudImageSize);
    EXPECT_EQ(std::memcmp(block, original.data(), kSaveBlockSize), 0);
}

TEST_F(CloudSaveTest, WithoutCloudactiveTheCopyIsWrittenButNotRead) {
    SaveBlock_Data()[kSaveBestScores] = 9;
    ASSERT_EQ(CloudSave_Write(), 1);
    EXPECT_EQ(Store_FileExists(kCloudFileName), 1);
    SaveBlock_Data()[kSaveBestScores] = 1;
    // The 0 means nothing was restored: the block keeps the 1 set after the write instead of the 9
    // in the file.
    EXPECT_EQ(CloudSave_Read(), 0);
    EXPECT_EQ(SaveBlock_Data()[kSaveBestScores], 1);
}

TEST_F(CloudSaveTest, ShortOrUnflaggedImages) {
    gCloudActive = 1;
    EXPECT_EQ(CloudSave_Read(), 0) << "no cloud file";
    uint8_t* block = SaveBlock_Data();
    block[kSaveThreeBytes] = 7;
    block[kSaveGrid] = 7;
    // A short image restores what it holds and reads the rest as zeros.
    std::vector<uint8_t> image(100, 0);
    image[0] = 1;
    // The score is big-endian in the image, so its low byte is the last of eight. In the block it
    // comes first. The 100 bytes hold the flag and nine whole scores, 1 + 9 * 11.
    image[1 + 7] = 0x2A; // the first score's low byte
    ASSERT_EQ(Store_FileWrite(kCloudFileName, image.data(), int32_t(image.size())), 1);
    EXPECT_EQ(CloudSave_Read(), 100);
    EXPECT_EQ(block[kSaveHighScores], 0x2A);
    // This field starts at image offset 7425, far beyond the 100 bytes, so the 7 is overwritten
    // with 0.
    EXPECT_EQ(block[kSaveThreeBytes], 0);
    EXPECT_EQ(block[kSaveGrid], 0);
    // An image whose flag is 0 restores nothing.
    block[kSaveThreeBytes] = 7;
    image[0] = 0;
    ASSERT_EQ(Store_FileWrite(kCloudFileName, image.data(), int32_t(image.size())), 1);
    // The result is the number of bytes read, even when the flag stops the restore.
    EXPECT_EQ(CloudSave_Read(), 100);
    EXPECT_EQ(block[kSaveThreeBytes], 7);
}

} // namespace
