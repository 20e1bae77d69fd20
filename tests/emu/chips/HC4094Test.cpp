/*
 * Drives the shift register emulation through HC4094_SetClock and checks the shift register, the
 * latch and the bits and bytes sent to the callbacks. The tests write inputs such as Data and
 * Strobe straight into the global HC4094Chips array, then raise and lower the clock. Callbacks on
 * chip 3 append what they receive to global vectors, which the fixture empties before each test
 * together with the chips and the handler table.
 */
#include "emu/chips/HC4094.h"
#include "engine/LogBounds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace hc4094_test {

std::vector<uint8_t> gParallel, gQS, gQSPrime;

void Parallel(uint8_t v) {
    gParallel.push_back(v);
}
void QS(uint8_t v) {
    gQS.push_back(v);
}
void QSPrime(uint8_t v) {
    gQSPrime.push_back(v);
}

class HC4094Test : public ::testing::Test {
protected:
    void SetUp() override {
        // What the chips complained of in the tests before is no longer counted: each test's
        // first complaint of a kind is written, as it would be in a process of its own.
        Log_CountedFlush();
        std::memset(HC4094Chips, 0, sizeof HC4094Chips);
        gParallel.clear();
        gQS.clear();
        gQSPrime.clear();
        HC4094_ClearHandlers();
        // Set after the table is cleared, so only chip 3 reports and the vectors need no chip
        // number.
        HC4094HandlerTable[3] = {Parallel, QS, QSPrime};
    }
};

TEST_F(HC4094Test, ShiftingLatchingAndParallelOutput) {
    HC4094State& s = HC4094Chips[3];
    s.Strobe = 1;
    s.OutputEnable = 1;
    const uint8_t bits[8] = {1, 0, 1, 0, 1, 0, 1, 0};
    // Each bit enters at the low end on the rising call, so 1, 0, 1 makes 0x01, 0x02, 0x05.
    for (uint8_t bit : bits) {
        s.Data = bit;
        HC4094_SetClock(3, 1);
        HC4094_SetClock(3, 0);
    }
    EXPECT_EQ(s.Shift, 0xAA);
    EXPECT_EQ(s.Latch, 0xAA);
    ASSERT_EQ(gParallel.size(), 16u) << "every call sends the latch while OUTPUT ENABLE is 1";
    EXPECT_EQ(gParallel[0], 0x01);
    // With two calls per bit, index 13 is the falling call of the seventh bit.
    EXPECT_EQ(gParallel[13], 0x55);
    EXPECT_EQ(gParallel.back(), 0xAA);
    // STROBE low: the latch holds.
    s.Strobe = 0;
    s.Data = 1;
    HC4094_SetClock(3, 1);
    // 0xAA moves up one place, loses its top bit and takes DATA into bit 0.
    EXPECT_EQ(s.Shift, 0x55);
    EXPECT_EQ(s.Latch, 0xAA);
    // OUTPUT ENABLE low: nothing is sent.
    s.OutputEnable = 0;
    gParallel.clear();
    HC4094_SetClock(3, 0);
    EXPECT_TRUE(gParallel.empty());
}

TEST_F(HC4094Test, SerialOutputs) {
    HC4094State& s = HC4094Chips[3];
    s.Shift = 0x80;
    s.Data = 0;
    HC4094_SetClock(3, 1);
    EXPECT_EQ(gQS, std::vector<uint8_t>{1});
    EXPECT_EQ(s.QS, 1);
    EXPECT_EQ(s.ShiftedOut, 1);
    EXPECT_EQ(s.Shift, 0x00);
    s.Shift = 0x80; // as if DATA had been 1 all along
    HC4094_SetClock(3, 0);
    EXPECT_EQ(gQSPrime, std::vector<uint8_t>{1});
    EXPECT_EQ(s.QSPrime, 1);
    // Two rising calls in a row shift once.
    s.Shift = 0x01;
    s.Data = 1;
    HC4094_SetClock(3, 1);
    // A level of 5 counts as high and is stored as 1. A second shift would have given 0x07 and a
    // third QS entry.
    HC4094_SetClock(3, 5);
    EXPECT_EQ(s.Shift, 0x03);
    EXPECT_EQ(s.Clock, 1);
    EXPECT_EQ(gQS.size(), 2u);
}

TEST_F(HC4094Test, AChainCopiesQsIntoTheNextChip) {
    HC4094HandlerTable[3].QS = [](uint8_t bit) { HC4094Chips[4].Data = bit; };
    HC4094Chips[3].Shift = 0xF0;
    for (int i = 0; i < 4; ++i) {
        // Chip 3 has to rise first, because its QS callback fills chip 4's Data. The other way
        // round chip 4 would take in 0, 1, 1, 1 and end at 0x07.
        HC4094_SetClock(3, 1);
        HC4094_SetClock(4, 1);
        HC4094_SetClock(3, 0);
        HC4094_SetClock(4, 0);
    }
    EXPECT_EQ(HC4094Chips[4].Shift, 0x0F);
    EXPECT_EQ(HC4094Chips[3].Shift, 0x00);
}

TEST_F(HC4094Test, ChipTwelveIsRefused) {
    testing::internal::CaptureStderr();
    HC4094_SetClock(12, 1);
    HC4094_SetClock(-1, 1);
    std::string err = testing::internal::GetCapturedStderr();
    // The message prints numbers in hexadecimal, so 12 appears as c.
    EXPECT_NE(err.find("Error - 4094 Chip # > HC4049_MAX_CHIPS: chip = c Max = c\n"), std::string::npos);
    for (const HC4094State& s : HC4094Chips) EXPECT_EQ(s.Clock, 0);
}

TEST_F(HC4094Test, StateImageRoundTripAndShortImage) {
    HC4094Chips[11] = {0x12, 0x34, 1, 1, 0, 1, 1, 0, 1};
    uint8_t image[HC4094_STATE_SIZE];
    HC4094_SaveState(image);
    // Nine bytes per chip with the latch second, so chip 11's latch is at offset 100.
    EXPECT_EQ(image[11 * 9 + 1], 0x34);
    std::memset(HC4094Chips, 0, sizeof HC4094Chips);
    const uint8_t* cursor = image;
    // An image that is too short is refused, and the cursor stays put for the next attempt.
    EXPECT_EQ(HC4094_LoadState(&cursor, image + 50), 0);
    EXPECT_EQ(cursor, image);
    EXPECT_EQ(HC4094_LoadState(&cursor, image + HC4094_STATE_SIZE), 1);
    EXPECT_EQ(HC4094Chips[11].Latch, 0x34);
    EXPECT_EQ(HC4094Chips[11].ShiftedOut, 1);
}

} // namespace hc4094_test
