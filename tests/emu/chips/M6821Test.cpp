#include "emu/chips/M6821.h"
#include "engine/LogBounds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Every handler call of chip 0, as text.
std::vector<std::string> gCalls;
uint8_t gInputA, gInputB;
int gInputReads;

void Note(const char* what, int value) {
    gCalls.push_back(std::string(what) + "=" + std::to_string(value));
}

class M6821Pia : public ::testing::Test {
protected:
    void SetUp() override {
        // What the chips complained of in the tests before is no longer counted: each test's
        // first complaint of a kind is written, as it would be in a process of its own.
        Log_CountedFlush();
        std::memset(M6821Chips, 0, sizeof(M6821Chips));
        M6821_ClearHandlers();
        gCalls.clear();
        gInputA = gInputB = 0;
        gInputReads = 0;
        M6821Handlers& h = M6821HandlerBlocks[0];
        h.InputA = [] {
            gInputReads++;
            return gInputA;
        };
        h.InputB = [] {
            gInputReads++;
            return gInputB;
        };
        h.OutputA = [](uint8_t v) { Note("OutA", v); };
        h.OutputB = [](uint8_t v) { Note("OutB", v); };
        h.CA2Output = [](uint8_t v) { Note("CA2", v); };
        h.CB2Output = [](uint8_t v) { Note("CB2", v); };
        h.IrqA = [](uint8_t v) { Note("IrqA", v); };
        h.IrqB = [](uint8_t v) { Note("IrqB", v); };
    }
    void TearDown() override { M6821_ClearHandlers(); }

    using Calls = std::vector<std::string>;
};

TEST_F(M6821Pia, PortReadClearsTheFlagOnlyThroughTheOutputRegister) {
    M6821_Write(0, 1, 0x01); // IRQ enabled, falling edge, register 0 is DDRA
    M6821_SetCA1(0, 1);
    M6821_SetCA1(0, 0);
    EXPECT_EQ(gCalls, (Calls{"IrqA=1"}));
    M6821_Write(0, 0, 0x0F); // DDRA
    gCalls.clear();
    EXPECT_EQ(M6821_Read(0, 0), 0x0F);
    EXPECT_TRUE(M6821Chips[0].IrqA1Flag);
    EXPECT_EQ(M6821_Read(0, 1), 0x81);
    M6821_Write(0, 1, 0x05);
    gInputA = 0xF0;
    EXPECT_EQ(M6821_Read(0, 0), 0xF0);
    EXPECT_FALSE(M6821Chips[0].IrqA1Flag);
    EXPECT_EQ(gCalls, (Calls{"IrqA=0"}));
    EXPECT_EQ(M6821_Read(0, 1), 0x05);
}

TEST_F(M6821Pia, EdgeSelection) {
    struct Case {
        uint8_t cr, from, to;
        bool sets;
    } cases[] = {
        {0x00, 1, 0, true}, {0x00, 0, 1, false}, {0x00, 0, 0, false}, {0x00, 1, 1, false},
        {0x02, 0, 1, true}, {0x02, 1, 0, false}, {0x02, 1, 1, false}, {0x02, 0, 0, false},
    };
    for (const Case& t : cases) {
        for (int side = 0; side < 2; side++) {
            SetUp();
            M6821State& s = M6821Chips[0];
            if (side == 0) {
                s.CRA = t.cr;
                s.CA1 = t.from;
                M6821_SetCA1(0, t.to);
                EXPECT_EQ(s.IrqA1Flag != 0, t.sets) << int(t.cr) << int(t.from) << int(t.to);
                EXPECT_EQ(s.CA1, t.to);
            } else {
                s.CRB = t.cr;
                s.CB1 = t.from;
                M6821_SetCB1(0, t.to);
                EXPECT_EQ(s.IrqB1Flag != 0, t.sets) << int(t.cr) << int(t.from) << int(t.to);
                EXPECT_EQ(s.CB1, t.to);
            }
            EXPECT_TRUE(gCalls.empty()); // bit 0 clear: no IRQ output
        }
    }
}

TEST_F(M6821Pia, EnablingTheIrqWithTheFlagSetRaisesItAtOnce) {
    M6821_Write(0, 3, 0x02); // CB1 rising edge, IRQ disabled
    M6821_SetCB1(0, 1);
    EXPECT_TRUE(gCalls.empty());
    M6821_Write(0, 3, 0x03);
    EXPECT_EQ(gCalls, (Calls{"IrqB=1"}));
    EXPECT_EQ(M6821_Read(0, 3), 0x83);
    M6821_Write(0, 3, 0x03); // control writes leave the flag and the level alone
    EXPECT_EQ(gCalls.size(), 1u);
    M6821_Write(0, 3, 0x02);
    EXPECT_EQ(gCalls.back(), "IrqB=0");
    EXPECT_TRUE(M6821Chips[0].IrqB1Flag);
}

TEST_F(M6821Pia, ControlRegisterKeepsSixBits) {
    M6821_Write(0, 1, 0xFF);
    EXPECT_EQ(M6821Chips[0].CRA, 0x3F);
    EXPECT_EQ(M6821_Read(0, 1), 0x3F); // bit 6 never reads as 1
    M6821Chips[0].IrqA1Flag = 1;
    EXPECT_EQ(M6821_Read(0, 1), 0xBF);
}

TEST_F(M6821Pia, OutputsAndDirection) {
    M6821_Write(0, 0, 0x0F); // DDRA: reports ORA through the new mask
    M6821_Write(0, 0, 0x0F); // same value: nothing
    M6821_Write(0, 1, 0x04);
    M6821_Write(0, 0, 0x5A);
    M6821_Write(0, 0, 0x5A); // the output register reports every write
    EXPECT_EQ(gCalls, (Calls{"OutA=0", "OutA=10", "OutA=10"}));
    gInputA = 0xC3;
    EXPECT_EQ(M6821_ReadPortA(0), 0xCA);

    // All lines outputs: the output register, without asking the input.
    gCalls.clear();
    M6821_Write(0, 1, 0x00);
    M6821_Write(0, 0, 0xFF);
    gInputReads = 0;
    EXPECT_EQ(M6821_ReadPortA(0), 0x5A);
    EXPECT_EQ(gInputReads, 0);

    // A port without outputs reports nothing, also when its direction register was just cleared.
    gCalls.clear();
    M6821_Write(0, 2, 0x00);
    M6821_Write(0, 0, 0x00);
    M6821_Write(0, 3, 0x04);
    M6821_Write(0, 2, 0x77);
    EXPECT_EQ(gCalls, (Calls{}));
    gInputB = 0x3C;
    EXPECT_EQ(M6821_Read(0, 2), 0x3C);

    // Empty handler entries are skipped; the state is kept all the same.
    M6821_ClearHandlers();
    M6821_Write(0, 2, 0x11);
    EXPECT_EQ(M6821Chips[0].ORB, 0x11);
    EXPECT_EQ(M6821_Read(0, 2), 0x00);
}

TEST_F(M6821Pia, Ca2FollowsTheControlRegister) {
    M6821_Write(0, 1, 0x38);
    M6821_Write(0, 1, 0x30);
    EXPECT_EQ(gCalls, (Calls{"CA2=1", "CA2=0"}));
    gCalls.clear();
    M6821_Write(0, 1, 0x38);
    M6821_Write(0, 1, 0x38);
    EXPECT_EQ(gCalls, (Calls{"CA2=1"}));
    gCalls.clear();
    M6821_Write(0, 1, 0x08); // bit 5 clear: CA2 is not an output
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(M6821Chips[0].CA2, 1);
}

TEST_F(M6821Pia, Cb2StrobeOnPortBWrites) {
    struct Case {
        uint8_t crb;
        Calls first, second;
    } cases[] = {
        {0x2C, {"CB2=1", "OutB=1", "CB2=0", "CB2=1"}, {"OutB=2", "CB2=0", "CB2=1"}}, // pulse
        {0x24, {"OutB=1"}, {"OutB=2"}},                                              // low and stays low
        {0x3C, {"CB2=1", "OutB=1"}, {"OutB=2"}},                                     // no strobe
    };
    for (const Case& t : cases) {
        SetUp();
        M6821_Write(0, 2, 0xFF); // DDRB
        gCalls.clear();
        M6821_Write(0, 3, t.crb);
        M6821_Write(0, 2, 0x01);
        EXPECT_EQ(gCalls, t.first) << int(t.crb);
        gCalls.clear();
        M6821_Write(0, 2, 0x02);
        EXPECT_EQ(gCalls, t.second) << int(t.crb);
    }
    // CB2 left low by the strobe comes back up with a control write with bits 5 and 3.
    gCalls.clear();
    M6821_Write(0, 3, 0x24);
    M6821_Write(0, 2, 0x03);
    M6821_Write(0, 3, 0x2C);
    EXPECT_EQ(gCalls, (Calls{"CB2=0", "OutB=3", "CB2=1"}));
}

TEST_F(M6821Pia, BadChipOrRegister) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(M6821_Read(6, 0), 0xFF);
    EXPECT_EQ(M6821_Read(0, 4), 0x00);
    M6821_Write(7, 0, 0x12);
    M6821_Write(0, 9, 0x12);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error - 6821 Chip # > M6821_MAX_CHIPS: chip = 6 Max = 6\n"), std::string::npos);
    EXPECT_NE(err.find("Error - 6821 Chip # > M6821_MAX_CHIPS: chip = 7 Max = 6\n"), std::string::npos);
    EXPECT_NE(err.find("Error - 6821 Invalid Address : chip = 0 Addr = 4\n"), std::string::npos);
    EXPECT_NE(err.find("Error - 6821 Invalid Address : chip = 0 Addr = 9\n"), std::string::npos);
    M6821State zero{};
    for (const M6821State& s : M6821Chips) EXPECT_EQ(std::memcmp(&s, &zero, sizeof(zero)), 0);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(M6821Pia, StateImages) {
    for (int i = 0; i < M6821_MAX_CHIPS; i++) {
        M6821State& s = M6821Chips[i];
        s = {uint8_t(i + 1), 2, 0x3F, 4, 1, 1, 0, 1, 9, 10, 1, 1, 1, 0};
    }
    uint8_t image[M6821_STATE_SIZE];
    M6821_SaveState(image);
    EXPECT_EQ(image[14], 2); // chip 1's ORA
    EXPECT_EQ(image[14 + 10], 1);
    M6821State saved[M6821_MAX_CHIPS];
    std::memcpy(saved, M6821Chips, sizeof(saved));
    std::memset(M6821Chips, 0xAA, sizeof(M6821Chips));
    gCalls.clear();
    const uint8_t* cursor = image;
    ASSERT_EQ(M6821_LoadState(&cursor, image + sizeof(image), 6), 1);
    EXPECT_EQ(cursor, image + M6821_STATE_SIZE);
    EXPECT_EQ(std::memcmp(saved, M6821Chips, sizeof(saved)), 0);
    EXPECT_TRUE(gCalls.empty()); // loading calls no handler

    // The older layout: 16 bytes a chip, two-byte fields taken by their low byte, no flags.
    uint8_t legacy[M6821_LEGACY_STATE_SIZE];
    for (int i = 0; i < M6821_LEGACY_STATE_SIZE; i++) legacy[i] = static_cast<uint8_t>(0x80 + i);
    for (int chip = 0; chip < M6821_MAX_CHIPS; chip++) {
        uint8_t* p = legacy + chip * 16;
        const uint8_t fields[16] = {0x11, 0x22, 0x05, 0xEE, 0x06, 0xEE, 1,    0xEE,
                                    0,    0xEE, 1,    0xEE, 1,    0xEE, 0x0F, 0xF0};
        std::memcpy(p, fields, 16);
    }
    cursor = legacy;
    ASSERT_EQ(M6821_LoadState(&cursor, legacy + sizeof(legacy), 5), 1);
    EXPECT_EQ(cursor, legacy + M6821_LEGACY_STATE_SIZE);
    const M6821State expected = {0x11, 0x22, 0x05, 0x06, 1, 0, 1, 1, 0x0F, 0xF0, 0, 0, 0, 0};
    for (const M6821State& s : M6821Chips) EXPECT_EQ(std::memcmp(&s, &expected, sizeof(expected)), 0);

    // Short images are refused and leave the records clear.
    cursor = image;
    EXPECT_EQ(M6821_LoadState(&cursor, image + M6821_STATE_SIZE - 1, 6), 0);
    EXPECT_EQ(cursor, image);
    M6821State zero{};
    for (const M6821State& s : M6821Chips) EXPECT_EQ(std::memcmp(&s, &zero, sizeof(zero)), 0);
    cursor = legacy;
    EXPECT_EQ(M6821_LoadState(&cursor, legacy + M6821_LEGACY_STATE_SIZE - 1, 5), 0);
    EXPECT_EQ(cursor, legacy);
    for (const M6821State& s : M6821Chips) EXPECT_EQ(std::memcmp(&s, &zero, sizeof(zero)), 0);
}

TEST_F(M6821Pia, ClearHandlersKeepsTheRecords) {
    M6821_Write(2, 1, 0x04);
    M6821_Write(2, 0, 0x99);
    EXPECT_EQ(M6821_ClearHandlers(), 1);
    EXPECT_EQ(M6821Chips[2].ORA, 0x99);
    EXPECT_EQ(M6821Chips[2].CRA, 0x04);
    for (const M6821Handlers& h : M6821HandlerBlocks) EXPECT_EQ(h.OutputA, nullptr);
}

} // namespace
