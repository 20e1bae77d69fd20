/*
 * Checks the 6845 register file and the loading of its two saved layouts. The chip is the single
 * global record M6845, which SetUp zeroes; a test selects a register through Address, then goes
 * through M6845_WriteData or M6845_ReadData. The version number given to M6845_LoadState decides
 * whether the image is read as single bytes or as 32-bit words.
 */
#include "emu/chips/M6845.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace m6845_test {

class M6845Test : public ::testing::Test {
protected:
    void SetUp() override { std::memset(&M6845, 0, sizeof M6845); }
    // The board's address-register write.
    void Select(uint8_t value) { M6845.Address = value & 31; }
};

TEST_F(M6845Test, WriteMasks) {
    // Indexed by register number: writing 0xFF to register 8, for example, leaves 0xFF & 0x03 =
    // 0x03.
    const uint8_t masks[16] = {0xFF, 0xFF, 0xFF, 0x0F, 0x7F, 0x1F, 0x7F, 0x7F,
                               0x03, 0x1F, 0x7F, 0x1F, 0x3F, 0xFF, 0x3F, 0xFF};
    for (int r = 0; r < 16; ++r) {
        Select(static_cast<uint8_t>(r));
        M6845_WriteData(0xFF);
        EXPECT_EQ(M6845.R[r], masks[r]) << r;
    }
    // The light-pen registers are not writable.
    M6845.R[16] = 0x12;
    Select(16);
    M6845_WriteData(0xFF);
    EXPECT_EQ(M6845.R[16], 0x12);
    EXPECT_EQ(M6845_ReadData(), 0x12);
}

TEST_F(M6845Test, ReadsAnswerOnlyTheCursorAndLightPenRegisters) {
    for (int r = 0; r < 18; ++r) M6845.R[r] = static_cast<uint8_t>(0x20 + r);
    for (int r = 0; r < 18; ++r) {
        Select(static_cast<uint8_t>(r));
        EXPECT_EQ(M6845_ReadData(), r >= 14 ? 0x20 + r : 0) << r;
    }
    // Register 33 selects register 1.
    Select(33);
    M6845_WriteData(0x44);
    EXPECT_EQ(M6845.R[1], 0x44);
    // A loaded address register beyond 31 is taken by its low five bits too.
    M6845.Address = 0x2F;
    // The expected value is register 15's content, not the address: 0x2F & 31 = 15, and the loop
    // above stored 0x20 + 15 there.
    EXPECT_EQ(M6845_ReadData(), 0x2F);
}

TEST_F(M6845Test, CurrentImageRoundTrip) {
    M6845.Address = 12;
    M6845.R[12] = 0x12;
    M6845.R[13] = 0x34;
    M6845.Reserved = 0x99;
    uint8_t image[M6845_STATE_SIZE];
    M6845_SaveState(image);
    EXPECT_EQ(image[0], 12);
    // Byte 0 is the address, so register r sits at byte r + 1, and Reserved follows the 18
    // registers at byte 19.
    EXPECT_EQ(image[13], 0x12);
    EXPECT_EQ(image[14], 0x34);
    EXPECT_EQ(image[19], 0x99);
    // A fill that matches no expected value shows up any field the load fails to restore.
    std::memset(&M6845, 0xAB, sizeof M6845);
    const uint8_t* cursor = image;
    ASSERT_EQ(M6845_LoadState(&cursor, image + sizeof image, 10, true), 1);
    EXPECT_EQ(cursor, image + sizeof image);
    EXPECT_EQ(M6845.R[12], 0x12);
    EXPECT_EQ(M6845.R[0], 0);
    EXPECT_EQ(M6845.Reserved, 0x99);
}

TEST_F(M6845Test, WordImageOfEarlierVersionsInBothByteOrders) {
    uint8_t image[M6845_LEGACY_STATE_SIZE] = {};
    auto word = [&](int i, uint32_t v) {
        for (int b = 0; b < 4; ++b) image[4 * i + b] = static_cast<uint8_t>(v >> (8 * b));
    };
    word(0, 13);
    for (int i = 1; i <= 12; ++i) word(i, 0x100 + i); // no masks: the byte is taken as stored
    // Words 13 to 15 each hold a register pair, high byte first: 0x1234 gives R[12] = 0x12 and
    // R[13] = 0x34.
    word(13, 0x1234);
    word(14, 0x5678);
    word(15, 0x9ABC);
    word(16, 0x77);
    uint8_t swapped[sizeof image];
    std::memcpy(swapped, image, sizeof image);
    for (int i = 0; i < 17; ++i) std::reverse(swapped + 4 * i, swapped + 4 * i + 4);
    for (int order = 0; order < 2; ++order) {
        const uint8_t* start = order ? swapped : image;
        const uint8_t* cursor = start;
        ASSERT_EQ(M6845_LoadState(&cursor, start + sizeof image, 7, order == 1), 1);
        EXPECT_EQ(cursor, start + sizeof image);
        EXPECT_EQ(M6845.Address, 13);
        EXPECT_EQ(M6845.R[0], 0x01);
        EXPECT_EQ(M6845.R[11], 0x0C);
        EXPECT_EQ(M6845.R[12], 0x12);
        EXPECT_EQ(M6845.R[13], 0x34);
        EXPECT_EQ(M6845.R[14], 0x56);
        EXPECT_EQ(M6845.R[15], 0x78);
        EXPECT_EQ(M6845.R[16], 0x9A);
        EXPECT_EQ(M6845.R[17], 0xBC);
        EXPECT_EQ(M6845.Reserved, 0x77);
    }
}

TEST_F(M6845Test, ShortImagesAreRefusedAndLeaveTheRecordCleared) {
    uint8_t image[M6845_LEGACY_STATE_SIZE] = {};
    image[1] = 5;
    M6845.R[3] = 9;
    const uint8_t* cursor = image;
    // Each image is one byte short of its layout: 20 bytes for version 8, 17 words or 68 bytes for
    // version 7.
    EXPECT_EQ(M6845_LoadState(&cursor, image + 19, 8, false), 0);
    EXPECT_EQ(M6845_LoadState(&cursor, image + 67, 7, false), 0);
    EXPECT_EQ(cursor, image);
    // Unlike the cursor, the record does not survive a refused load: the 9 is gone.
    EXPECT_EQ(M6845.R[3], 0);
}

} // namespace m6845_test
