#include "emu/chips/I8255.h"
#include "engine/LogBounds.h"

#include "host/DebugOutput.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace i8255_test {

struct Record {
    std::vector<uint8_t> a, b, c, cl, cu;
};
Record gRec;

uint8_t InA() {
    return 0x11;
}
uint8_t InB() {
    return 0x22;
}
uint8_t InC() {
    return 0x33;
}
uint8_t InCL() {
    return 0x05;
}
uint8_t InCU() {
    return 0xFA;
} // only the low four bits count
void OutA(uint8_t v) {
    gRec.a.push_back(v);
}
void OutB(uint8_t v) {
    gRec.b.push_back(v);
}
void OutC(uint8_t v) {
    gRec.c.push_back(v);
}
void OutCL(uint8_t v) {
    gRec.cl.push_back(v);
}
void OutCU(uint8_t v) {
    gRec.cu.push_back(v);
}

void TraceSink(const char* text, void* user) {
    static_cast<std::string*>(user)->append(text);
}

class I8255Test : public ::testing::Test {
protected:
    void SetUp() override {
        // What the chips complained of in the tests before is no longer counted: each test's
        // first complaint of a kind is written, as it would be in a process of its own.
        Log_CountedFlush();
        std::memset(I8255Chips, 0, sizeof I8255Chips);
        gRec = {};
        I8255_ClearHandlers();
    }
};

TEST_F(I8255Test, AlvinGSetUpMarksTheWholeBytePortCOutputs) {
    for (int chip = 0; chip < 4; ++chip) {
        I8255HandlerTable[chip].PortAOut = OutA;
        I8255HandlerTable[chip].PortBOut = OutB;
        I8255HandlerTable[chip].PortCOut = OutC;
    }
    I8255HandlerTable[4].PortCOut = OutC; // beyond the four the board uses
    std::string trace;
    Host_SetDebugOutputSink(TraceSink, &trace);
    I8255_Init();
    Host_SetDebugOutputSink(nullptr, nullptr);
    EXPECT_EQ(trace, "8255 PPI Initialized - Chips: 4\n");
    for (int chip = 0; chip < 4; ++chip) {
        EXPECT_EQ(I8255Chips[chip].HasPortCOut, 1);
        EXPECT_EQ(I8255Chips[chip].HasPortCIn, 0);
    }
    EXPECT_EQ(I8255Chips[4].HasPortCOut, 0);
    // A later Init without the callbacks does not clear the marks.
    I8255_ClearHandlers();
    I8255_Init();
    EXPECT_EQ(I8255Chips[0].HasPortCOut, 1);
}

TEST_F(I8255Test, OutputsWholeByteAndByHalves) {
    I8255HandlerTable[0] = {nullptr, OutA, nullptr, OutB, nullptr, OutC, nullptr, OutCL, nullptr, OutCU};
    I8255Chips[0].HasPortCOut = 1;
    I8255_Write(0, 3, 0x80); // all outputs
    I8255_Write(0, 0, 0x12);
    I8255_Write(0, 1, 0x34);
    // Bit 2 of port C set through the set/reset form.
    I8255_Write(0, 3, 0x05);
    EXPECT_EQ(gRec.a, std::vector<uint8_t>{0x12});
    EXPECT_EQ(gRec.b, std::vector<uint8_t>{0x34});
    EXPECT_EQ(gRec.c, std::vector<uint8_t>{0x04});
    I8255_Write(0, 3, 0x0B); // set bit 5
    I8255_Write(0, 3, 0x04); // clear bit 2
    EXPECT_EQ(gRec.c, (std::vector<uint8_t>{0x04, 0x24, 0x20}));
    EXPECT_EQ(I8255Chips[0].PortC, 0x20);
    EXPECT_EQ(I8255Chips[0].PortCUpper, 0x2);
    EXPECT_EQ(I8255Chips[0].PortCLower, 0x0);
    EXPECT_TRUE(gRec.cl.empty());
    // By halves: lower first, then upper.
    I8255Chips[0].HasPortCOut = 0;
    I8255_Write(0, 2, 0xA5);
    EXPECT_EQ(gRec.cl, std::vector<uint8_t>{0x05});
    EXPECT_EQ(gRec.cu, std::vector<uint8_t>{0x0A});
    EXPECT_EQ(I8255_Read(0, 3), 0x80);
}

TEST_F(I8255Test, InputsWholeByteAndByHalves) {
    I8255HandlerTable[1] = {InA, nullptr, InB, nullptr, InC, nullptr, InCL, nullptr, InCU, nullptr};
    I8255_Write(1, 3, 0x9B); // all inputs
    EXPECT_EQ(I8255_Read(1, 0), 0x11);
    EXPECT_EQ(I8255_Read(1, 1), 0x22);
    EXPECT_EQ(I8255_Read(1, 2), 0xA5);
    I8255Chips[1].HasPortCIn = 1;
    EXPECT_EQ(I8255_Read(1, 2), 0x33);
    EXPECT_EQ(I8255_Read(1, 3), 0x9B);
    // The control word reads with bit 7 set.
    I8255Chips[1].Control = 0x1B;
    EXPECT_EQ(I8255_Read(1, 3), 0x9B);
}

// A complaint of the chip log: at the start of a line, "hh:mm:ss ", then the message.
void ExpectLogged(const std::string& err, const std::string& message) {
    bool found = false;
    for (size_t at = err.find(message); at != std::string::npos && !found; at = err.find(message, at + 1)) {
        if (at < 9 || (at > 9 && err[at - 10] != '\n')) continue;
        const char* stamp = err.c_str() + at - 9;
        found = std::isdigit(stamp[0]) && std::isdigit(stamp[1]) && stamp[2] == ':' &&
                std::isdigit(stamp[3]) && std::isdigit(stamp[4]) && stamp[5] == ':' &&
                std::isdigit(stamp[6]) && std::isdigit(stamp[7]) && stamp[8] == ' ';
    }
    EXPECT_TRUE(found) << "missing: " << message << "in: " << err;
}

TEST_F(I8255Test, MisuseGoesToTheChipLog) {
    I8255HandlerTable[2].PortAIn = InA;
    testing::internal::CaptureStderr();
    I8255_Write(2, 3, 0x80);
    EXPECT_EQ(I8255_Read(2, 0), 0); // port A set for output
    EXPECT_EQ(I8255_Read(2, 2), 0); // halves for output
    I8255_Write(2, 4, 0x00);
    I8255_Write(2, 0, 0x55); // no output callback
    I8255_Write(2, 3, 0x9B);
    I8255_Write(2, 1, 0x01);        // port B set for input
    EXPECT_EQ(I8255_Read(2, 1), 0); // no input callback
    EXPECT_EQ(I8255_Read(2, 7), 0);
    I8255Chips[2].HasPortCOut = 1;
    I8255_Write(2, 2, 0xFF);
    std::string err = testing::internal::GetCapturedStderr();
    ExpectLogged(err, "Error - 8255 Port A input handler called, but not set for Input Mode: chip = 2\n");
    ExpectLogged(err, "Error - 8255 Port CU input handler called, but not set for Input Mode: chip = 2\n");
    ExpectLogged(err, "Error - 8255 Port CL input handler called, but not set for Input Mode: chip = 2\n");
    ExpectLogged(err, "Error - 8255 Invalid Address : chip = 2 Addr = 4\n");
    ExpectLogged(err, "Error - 8255 No Port A output handler set: chip = 2\n");
    ExpectLogged(err, "Error - 8255 Port B output handler called, but not set for Output Mode: chip = 2\n");
    ExpectLogged(err, "Error - 8255 No Port B input handler set: chip = 2\n");
    ExpectLogged(err, "Error - 8255 Invalid Address : chip = 2 Addr = 7\n");
    ExpectLogged(err, "Error - 8255 Port C output handler called, but not set for Output Mode: chip = 2\n");
    EXPECT_EQ(I8255Chips[2].PortA, 0x55) << "the latch is stored all the same";
}

TEST_F(I8255Test, ChipNumberAtOrAboveSixIsRefusedWithoutTimeStamp) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(I8255_Read(6, 0), 0xFF);
    I8255_Write(6, 0, 0);
    // The same complaint again is only counted.
    Log_CountedFlush();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Error - 8255 Chip # > I8255_MAX_CHIPS: chip = 6 Max = 6\n"
                   "Error - 8255 Chip # > I8255_MAX_CHIPS: chip = 6 Max = 6 ... 1 time more\n");
}

TEST_F(I8255Test, StateImageRoundTripAndShortImage) {
    I8255Chips[3] = {1, 2, 0x34, 4, 3, 0x80, 0, 1};
    uint8_t image[I8255_STATE_SIZE];
    I8255_SaveState(image);
    EXPECT_EQ(image[3 * 8 + 2], 0x34);
    EXPECT_EQ(image[3 * 8 + 7], 1);
    std::memset(I8255Chips, 0, sizeof I8255Chips);
    const uint8_t* cursor = image;
    EXPECT_EQ(I8255_LoadState(&cursor, image + I8255_STATE_SIZE - 1), 0);
    EXPECT_EQ(cursor, image);
    EXPECT_EQ(I8255_LoadState(&cursor, image + I8255_STATE_SIZE), 1);
    EXPECT_EQ(cursor, image + I8255_STATE_SIZE);
    EXPECT_EQ(I8255Chips[3].Control, 0x80);
    EXPECT_EQ(I8255Chips[3].HasPortCOut, 1);
}

} // namespace i8255_test
