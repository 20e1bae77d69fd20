/*
 * Drives the 6532 emulation through its register addresses and compares what it reports to the
 * handlers, what it keeps in its state record and what its saved image holds. The handlers
 * installed for chip 1 append their arguments to the shared gRec, and the input handlers answer
 * with values a test puts there. No clock runs here, so a test plays the board by setting a flag
 * in the record and then calling M6532_UpdateIrq. SetUp empties the records and gRec before each
 * test, so no test sees another's calls.
 */
#include "emu/chips/M6532.h"
#include "engine/LogBounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace m6532_test {

struct Record {
    std::vector<uint8_t> portA, portB;
    std::vector<std::pair<int, int>> irq;
    std::vector<std::tuple<int, int, int>> timer;
    uint8_t inA = 0, inB = 0;
};
Record gRec;

uint8_t InA() {
    return gRec.inA;
}
uint8_t InB() {
    return gRec.inB;
}
void OutA(uint8_t v) {
    gRec.portA.push_back(v);
}
void OutB(uint8_t v) {
    gRec.portB.push_back(v);
}
void Irq(int chip, int level) {
    gRec.irq.push_back({chip, level});
}
void Timer(int chip, int count, int prescale) {
    gRec.timer.push_back({chip, count, prescale});
}

constexpr int kChip = 1;

class M6532Test : public ::testing::Test {
protected:
    void SetUp() override {
        // What the chips complained of in the tests before is no longer counted: each test's
        // first complaint of a kind is written, as it would be in a process of its own.
        Log_CountedFlush();
        std::memset(M6532Chips, 0, sizeof M6532Chips);
        gRec = {};
        M6532_ClearHandlers();
        // Installed after the clearing call, which must not wipe the recorders. The entries are
        // positional: input before output for each port, then interrupt and timer.
        M6532HandlerTable[kChip] = {InA, OutA, InB, OutB, Irq, Timer};
    }
    M6532State& chip() { return M6532Chips[kChip]; }
};

TEST_F(M6532Test, TimerStartFlagAndIrq) {
    // The address carries the settings and the data is the count: in 0x1D the low two bits (1)
    // pick prescale 8 and bit 3 enables the interrupt.
    M6532_Write(kChip, 0x1D, 100);
    const std::vector<std::tuple<int, int, int>> started = {{kChip, 100, 8}};
    EXPECT_EQ(gRec.timer, started);
    EXPECT_EQ(chip().TimerIrqEnabled, 1);
    EXPECT_EQ(chip().Prescale, 8u);
    EXPECT_TRUE(gRec.irq.empty());
    // The board's expiry.
    chip().Flags |= M6532_FLAG_TIMER;
    M6532_UpdateIrq(kChip);
    EXPECT_EQ(gRec.irq.back(), std::make_pair(kChip, 1));
    chip().TimerCount = 0x42;
    // Address 4 has bit 3 clear, so this one read returns the count, drops the timer flag and
    // disables the interrupt, which lowers the output.
    EXPECT_EQ(M6532_Read(kChip, 4), 0x42);
    EXPECT_EQ(chip().Flags & M6532_FLAG_TIMER, 0);
    EXPECT_EQ(chip().TimerIrqEnabled, 0);
    EXPECT_EQ(gRec.irq.back(), std::make_pair(kChip, 0));
    // Address bit 3 set enables the timer interrupt.
    M6532_Read(kChip, 0x0C);
    EXPECT_EQ(chip().TimerIrqEnabled, 1);
    // The four prescales, with and without the interrupt.
    const int prescale[4] = {1, 8, 64, 1024};
    for (int a = 0; a < 4; ++a) {
        M6532_Write(kChip, 0x14 + a, 1);
        EXPECT_EQ(gRec.timer.back(), std::make_tuple(kChip, 1, prescale[a]));
        EXPECT_EQ(chip().TimerIrqEnabled, 0);
        M6532_Write(kChip, 0x1C + a, 2);
        EXPECT_EQ(gRec.timer.back(), std::make_tuple(kChip, 2, prescale[a]));
        EXPECT_EQ(chip().TimerIrqEnabled, 1);
    }
}

TEST_F(M6532Test, Pa7EdgeControlAndFlagRead) {
    // The data byte is 0 throughout; the low address bits are the setting. Bit 1 enables the PA7
    // interrupt and bit 0 selects the positive edge, so 7 gives both, 4 none, 6 only the enable
    // and 5 only the edge.
    M6532_Write(kChip, 7, 0);
    EXPECT_EQ(chip().Pa7Control, M6532_PA7_ENABLED | M6532_PA7_POSITIVE);
    M6532_Write(kChip, 4, 0);
    EXPECT_EQ(chip().Pa7Control, 0);
    M6532_Write(kChip, 6, 0);
    EXPECT_EQ(chip().Pa7Control, M6532_PA7_ENABLED);
    EXPECT_TRUE(gRec.irq.empty()) << "edge-control writes do not update the IRQ output";
    chip().Flags = M6532_FLAG_PA7;
    M6532_UpdateIrq(kChip);
    EXPECT_EQ(gRec.irq.back(), std::make_pair(kChip, 1));
    // The read returns the flags as they were and clears PA7 afterwards, so the caller still sees
    // the cause of the interrupt.
    EXPECT_EQ(M6532_Read(kChip, 5), M6532_FLAG_PA7);
    EXPECT_EQ(chip().Flags, 0);
    EXPECT_EQ(gRec.irq.back(), std::make_pair(kChip, 0));
    M6532_Write(kChip, 5, 0);
    EXPECT_EQ(chip().Pa7Control, M6532_PA7_POSITIVE);
}

TEST_F(M6532Test, Ports) {
    M6532_Write(kChip, 2, 0xA5);
    EXPECT_TRUE(gRec.portB.empty()) << "no output lines yet";
    M6532_Write(kChip, 3, 0x0F);
    // Only output lines are reported: 0xA5 & 0x0F = 0x05. Writing the same direction again reports
    // nothing.
    EXPECT_EQ(gRec.portB, std::vector<uint8_t>{0x05});
    M6532_Write(kChip, 3, 0x0F);
    EXPECT_EQ(gRec.portB.size(), 1u);
    gRec.inB = 0x90;
    // Input lines come from the handler and output lines from the register: (0x90 & 0xF0) | (0xA5
    // & 0x0F) = 0x95.
    EXPECT_EQ(M6532_Read(kChip, 2), 0x95);
    EXPECT_EQ(M6532_Read(kChip, 3), 0x0F);
    M6532_Write(kChip, 1, 0xFF);
    M6532_Write(kChip, 0, 0x3C);
    // The 0x00 comes from the direction write, which reports the still empty output register
    // through the new mask.
    EXPECT_EQ(gRec.portA, (std::vector<uint8_t>{0x00, 0x3C}));
    EXPECT_EQ(M6532_Read(kChip, 0), 0x3C);
    EXPECT_EQ(M6532_Read(kChip, 1), 0xFF);
}

TEST_F(M6532Test, InvalidAddressesAndChips) {
    testing::internal::CaptureStderr();
    M6532State before = chip();
    M6532_Write(kChip, 8, 0x55);
    M6532_Write(kChip, 0x10, 0x55);
    // Chip numbers run from 0 to 5, so 6 is the first one refused; a refused read answers 0xFF.
    EXPECT_EQ(M6532_Read(6, 0), 0xFF);
    M6532_Write(6, 0, 0);
    M6532_UpdateIrq(9);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("6532 RIOT WRITE - Invalid Address : chip = 1 Addr = 8\n"), std::string::npos);
    // The address is printed in hexadecimal, so 0x10 appears as 10.
    EXPECT_NE(err.find("6532 RIOT WRITE - Invalid Address : chip = 1 Addr = 10\n"), std::string::npos);
    EXPECT_NE(err.find("Error - 6532 Chip # > M6532_MAX_CHIPS: chip = 6 Max = 6\n"), std::string::npos);
    EXPECT_NE(err.find("Error - 6532 Chip # > M6532_MAX_CHIPS: chip = 9 Max = 6\n"), std::string::npos);
    EXPECT_EQ(chip().ORA, before.ORA);
    EXPECT_EQ(chip().Flags, before.Flags);
    EXPECT_EQ(chip().Pa7Control, before.Pa7Control);
    EXPECT_EQ(chip().Prescale, before.Prescale);
    EXPECT_TRUE(gRec.timer.empty());
}

TEST_F(M6532Test, StateImageInBothByteOrders) {
    M6532_Write(kChip, 0x1F, 7);
    chip().ORA = 0x11;
    chip().DDRB = 0x22;
    chip().IrqOut = 1;
    uint8_t image[M6532_STATE_SIZE];
    M6532_SaveState(image);
    const uint8_t* rec = image + M6532_RECORD_SIZE * kChip;
    EXPECT_EQ(rec[4], 0x00);
    EXPECT_EQ(rec[5], 0x04); // 1024, little-endian
    EXPECT_EQ(rec[8], 1);
    EXPECT_EQ(rec[9], 0x11);
    EXPECT_EQ(rec[12], 0x22);
    EXPECT_EQ(rec[3], 0);
    EXPECT_EQ(rec[15], 0);

    uint8_t swapped[M6532_STATE_SIZE];
    std::memcpy(swapped, image, sizeof image);
    // Bytes 4 to 7 of each 16-byte record hold the prescale, and reversing them is all it takes to
    // build the image of the other byte order.
    for (int i = 0; i < M6532_MAX_CHIPS; ++i) std::reverse(swapped + i * 16 + 4, swapped + i * 16 + 8);
    for (int order = 0; order < 2; ++order) {
        std::memset(M6532Chips, 0, sizeof M6532Chips);
        const uint8_t* start = order ? swapped : image;
        const uint8_t* cursor = start;
        ASSERT_EQ(M6532_LoadState(&cursor, start + M6532_STATE_SIZE, order == 1), 1);
        EXPECT_EQ(cursor, start + M6532_STATE_SIZE);
        EXPECT_EQ(chip().Prescale, 1024u);
        EXPECT_EQ(chip().ORA, 0x11);
        EXPECT_EQ(chip().IrqOut, 1);
    }
}

TEST_F(M6532Test, ShortImagesAndBadPrescalesAreRefused) {
    uint8_t image[M6532_STATE_SIZE] = {};
    chip().ORA = 0x99;
    const uint8_t* cursor = image;
    EXPECT_EQ(M6532_LoadState(&cursor, image + M6532_STATE_SIZE - 1, false), 0);
    // A prescale of 0 is accepted, as the other chips' records show in the test above, but 3 is
    // not. Chip 1 comes before chip 4 in the image, yet its ORA must survive, so a load has to
    // check all records before it changes one.
    image[16 * 4 + 4] = 3; // chip 4's prescale 3
    EXPECT_EQ(M6532_LoadState(&cursor, image + M6532_STATE_SIZE, false), 0);
    EXPECT_EQ(cursor, image);
    EXPECT_EQ(chip().ORA, 0x99);
}

} // namespace m6532_test
