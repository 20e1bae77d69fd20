/*
 * Exercises the 6522 emulation by register number: the tests write and read registers, report
 * timer expiries themselves through M6522_Timer1Expired and M6522_Timer2Expired, and check the
 * chip state and the callbacks made. No time passes here; a timer start is merely a call to the
 * Timer callback with a count. Callbacks record into the global gRec, which also supplies the
 * levels on the input pins. The fixture resets chips, record and handlers before each test, then
 * connects chip 2 alone.
 */
#include "emu/chips/M6522.h"
#include "engine/LogBounds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace m6522_test {

struct Record {
    std::vector<uint8_t> portA, portB, ca2, cb2;
    std::vector<std::pair<int, int>> irq;
    std::vector<std::tuple<int, int, int>> timer;
    std::vector<int> shift;
    // Pin levels that InA and InB hand back; a test sets them before it reads a port.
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
void Ca2(uint8_t v) {
    gRec.ca2.push_back(v);
}
void Cb2(uint8_t v) {
    gRec.cb2.push_back(v);
}
void Irq(int chip, int level) {
    gRec.irq.push_back({chip, level});
}
void Timer(int chip, int timer, int count) {
    gRec.timer.push_back({chip, timer, count});
}
void Shift(int chip) {
    gRec.shift.push_back(chip);
}

constexpr int kChip = 2;

class M6522Test : public ::testing::Test {
protected:
    void SetUp() override {
        // What the chips complained of in the tests before is no longer counted: each test's
        // first complaint of a kind is written, as it would be in a process of its own.
        Log_CountedFlush();
        std::memset(M6522Chips, 0, sizeof M6522Chips);
        gRec = {};
        M6522_ClearHandlers();
        M6522Handlers& h = M6522HandlerTable[kChip];
        // The order follows the fields of M6522Handlers. The final 0 is NotifyAlways, so by
        // default the Irq callback hears of changes in level, not of each update.
        h = {InA, OutA, InB, OutB, Ca2, Cb2, Irq, Timer, Shift, 0};
    }
    M6522State& chip() { return M6522Chips[kChip]; }
};

TEST_F(M6522Test, ClearHandlersEmptiesEverySlot) {
    // Undoes the connections made in SetUp, so the write below runs with empty slots.
    EXPECT_EQ(M6522_ClearHandlers(), 1);
    EXPECT_EQ(M6522HandlerTable[kChip].Irq, nullptr);
    M6522_Write(kChip, 0, 0x12); // nothing to call: no crash
    EXPECT_EQ(chip().ORB, 0x12);
}

TEST_F(M6522Test, PortsFollowTheDirectionRegisters) {
    // Register 2 is the direction of port B, where a 1 bit means output. Changing it sends the
    // port again, here 0x00 because ORB is still zero.
    M6522_Write(kChip, 2, 0xF0);
    EXPECT_EQ(gRec.portB, std::vector<uint8_t>{0x00});
    M6522_Write(kChip, 0, 0xA5);
    EXPECT_EQ(gRec.portB.back(), 0xA0);
    gRec.inB = 0x3C;
    // Output bits come from ORB and input bits from the pins: (0xA5 & 0xF0) | (0x3C & 0x0F) =
    // 0xAC.
    EXPECT_EQ(M6522_Read(kChip, 0), 0xAC);
    // Writing DDRB with the value it holds calls nothing.
    gRec.portB.clear();
    M6522_Write(kChip, 2, 0xF0);
    EXPECT_TRUE(gRec.portB.empty());
    // All outputs: the input callback is not asked; no outputs: nothing is sent.
    M6522_Write(kChip, 3, 0xFF);
    M6522_Write(kChip, 15, 0x5A);
    gRec.inA = 0x00;
    EXPECT_EQ(M6522_Read(kChip, 15), 0x5A);
    M6522_Write(kChip, 3, 0x00);
    gRec.portA.clear();
    M6522_Write(kChip, 1, 0x77);
    EXPECT_TRUE(gRec.portA.empty());
    gRec.inA = 0x33;
    EXPECT_EQ(M6522_Read(kChip, 1), 0x33);
}

TEST_F(M6522Test, Timer1LowReadsCountUpTo80AndGoOnFrom20) {
    M6522_Write(kChip, 6, 0x4F);
    // Writing the high byte starts the timer with both bytes, so the low byte has to be written
    // first.
    M6522_Write(kChip, 5, 0x12);
    ASSERT_EQ(gRec.timer.size(), 1u);
    EXPECT_EQ(gRec.timer[0], std::make_tuple(kChip, 1, 0x124F));
    // Each read of the low counter steps it by one: 0x4F is 79, so the first read gives 80. The
    // next would pass 80 and gives 20 (0x14) instead. The latch in register 6 keeps 0x4F
    // throughout.
    EXPECT_EQ(M6522_Read(kChip, 4), 0x50);
    EXPECT_EQ(M6522_Read(kChip, 4), 0x14);
    EXPECT_EQ(M6522_Read(kChip, 4), 0x15);
    EXPECT_EQ(M6522_Read(kChip, 5), 0x12);
    EXPECT_EQ(M6522_Read(kChip, 6), 0x4F);
    EXPECT_EQ(M6522_Read(kChip, 7), 0x12);
}

TEST_F(M6522Test, InterruptEnableRegister) {
    // Bit 7 of the written value chooses the action: 0 clears the enable bits named by ones, 1
    // sets them. So 0x7F clears all seven, 0xC0 sets bit 6, 0x82 adds bit 1 and 0x40 takes bit 6
    // away again. Reads return bit 7 as 1.
    M6522_Write(kChip, 14, 0x7F);
    M6522_Write(kChip, 14, 0xC0);
    EXPECT_EQ(chip().IER, 0x40);
    M6522_Write(kChip, 14, 0x82);
    M6522_Write(kChip, 14, 0x40);
    EXPECT_EQ(chip().IER, 0x02);
    EXPECT_EQ(M6522_Read(kChip, 14), 0x82);
}

TEST_F(M6522Test, Timer1InterruptSetsAndClearsTheIrqOutput) {
    M6522_Write(kChip, 14, 0xC0);
    M6522_Timer1Expired(kChip);
    // Bit 6 is the timer 1 flag; bit 7 is added because that flag is also enabled.
    EXPECT_EQ(M6522_Read(kChip, 13), 0xC0);
    const std::vector<std::pair<int, int>> raised = {{kChip, 1}};
    EXPECT_EQ(gRec.irq, raised);
    M6522_Timer1Expired(kChip); // flag already set: nothing more
    EXPECT_EQ(gRec.irq.size(), 1u);
    // Reading the low counter clears the timer 1 flag, which drops the IRQ output.
    M6522_Read(kChip, 4);
    EXPECT_EQ(gRec.irq.back(), std::make_pair(kChip, 0));
    EXPECT_EQ(M6522_Read(kChip, 13), 0x00);
    // IFR writes clear the flags they name.
    chip().IFR = 0x60;
    M6522_Write(kChip, 14, 0xA0);
    EXPECT_EQ(gRec.irq.back(), std::make_pair(kChip, 1));
    // Only the timer 2 flag goes. Timer 1 is still flagged and enabled, so bit 7 and the IRQ
    // output stay up.
    M6522_Write(kChip, 13, 0x20);
    EXPECT_EQ(chip().IFR, 0xC0);
    EXPECT_EQ(gRec.irq.back(), std::make_pair(kChip, 1));
}

TEST_F(M6522Test, NotifyAlwaysReportsEveryUpdate) {
    M6522HandlerTable[kChip].NotifyAlways = 1;
    M6522_Write(kChip, 13, 0x7F);
    M6522_Write(kChip, 14, 0x82);
    M6522_Read(kChip, 1);
    M6522_Timer2Expired(kChip);
    M6522_Read(kChip, 8);
    // Five accesses give five calls, though the level never changes: timer 2 sets its flag, but
    // only bit 1 is enabled.
    EXPECT_EQ(gRec.irq.size(), 5u);
    for (auto& call : gRec.irq) EXPECT_EQ(call.second, 0);
}

TEST_F(M6522Test, PortFlagClearsKeepIndependentCa2AndCb2Interrupts) {
    chip().PCR = 0x22; // CA2 and CB2 independent interrupt (001)
    chip().IFR = 0x1B;
    M6522_Read(kChip, 1);
    // Reading port A clears CA1 (0x02) and leaves CA2 (0x01), since an independent CA2 interrupt
    // is not cleared by port access. Port B does the same with CB1 (0x10) and CB2 (0x08).
    EXPECT_EQ(chip().IFR, 0x19);
    M6522_Read(kChip, 0);
    EXPECT_EQ(chip().IFR, 0x09);
    chip().PCR = 0x00;
    chip().IFR = 0x1B;
    // With control 000 neither line is independent, so each port write clears both flags of its
    // port.
    M6522_Write(kChip, 1, 0);
    M6522_Write(kChip, 0, 0);
    EXPECT_EQ(chip().IFR, 0x00);
}

TEST_F(M6522Test, PcrWritesApplyTheOutputLevelOfTheControlTheyReplace) {
    M6522_Write(kChip, 12, 0x0E); // CA2 high output selected
    EXPECT_TRUE(gRec.ca2.empty());
    M6522_Write(kChip, 12, 0x0C); // replaces "high": CA2 goes to 1
    EXPECT_EQ(gRec.ca2, std::vector<uint8_t>{1});
    M6522_Write(kChip, 12, 0xC0); // replaces "low": CA2 to 0; CB2 control 110 selected
    EXPECT_EQ(gRec.ca2, (std::vector<uint8_t>{1, 0}));
    EXPECT_TRUE(gRec.cb2.empty());
    M6522_Write(kChip, 12, 0x00); // CB2 was low already: no call
    EXPECT_TRUE(gRec.cb2.empty());
    // Puts the line high by hand, so that replacing control 110 now makes a real change to 0 and a
    // call.
    chip().CB2 = 1;
    M6522_Write(kChip, 12, 0xC0);
    M6522_Write(kChip, 12, 0x00);
    EXPECT_EQ(gRec.cb2, std::vector<uint8_t>{0});
}

TEST_F(M6522Test, FreeRunningTimer1RestartsAndTogglesPb7) {
    M6522_Write(kChip, 2, 0x80);
    // Registers 4 and 7 fill the latch without starting the timer; ACR 0xC0 then selects free
    // running with output on PB7.
    M6522_Write(kChip, 4, 0x34);
    M6522_Write(kChip, 7, 0x12);
    M6522_Write(kChip, 11, 0xC0);
    gRec.portB.clear();
    gRec.timer.clear();
    M6522_Timer1Expired(kChip);
    M6522_Timer1Expired(kChip);
    const std::vector<std::tuple<int, int, int>> restarts = {{kChip, 1, 0x1234}, {kChip, 1, 0x1234}};
    EXPECT_EQ(gRec.timer, restarts);
    // PB7 starts at 0, so two expiries give 1 and then 0. DDRB is 0x80, which keeps the other bits
    // out of the bytes sent.
    EXPECT_EQ(gRec.portB, (std::vector<uint8_t>{0x80, 0x00}));
    // Leaving mode 11 restarts the timer once more.
    M6522_Write(kChip, 11, 0x80);
    EXPECT_EQ(gRec.timer.size(), 3u);
    // One-shot with PB7: starting clears PB7, expiry sets it; leaving the mode puts IFR bit 6 there.
    gRec.portB.clear();
    M6522_Write(kChip, 5, 0x00);
    M6522_Timer1Expired(kChip);
    EXPECT_EQ(gRec.portB, (std::vector<uint8_t>{0x00, 0x80}));
    // Clears the timer 1 flag first, so the value put on PB7 on leaving the mode is 0.
    M6522_Write(kChip, 13, 0x40);
    M6522_Write(kChip, 11, 0x00);
    EXPECT_EQ(gRec.portB.back(), 0x00);
}

TEST_F(M6522Test, Timer2AndTheShiftRegister) {
    M6522_Write(kChip, 8, 0x10);
    M6522_Write(kChip, 9, 0x02);
    EXPECT_EQ(gRec.timer.back(), std::make_tuple(kChip, 2, 0x0210));
    M6522_Timer2Expired(kChip);
    EXPECT_EQ(chip().IFR & M6522_INT_T2, M6522_INT_T2);
    EXPECT_EQ(M6522_Read(kChip, 8), 0x10);
    EXPECT_EQ(chip().IFR & M6522_INT_T2, 0);
    // Pulse counting (ACR bit 5): no timer call.
    gRec.timer.clear();
    M6522_Write(kChip, 11, 0x20);
    M6522_Write(kChip, 9, 0x02);
    EXPECT_TRUE(gRec.timer.empty());
    // Shift out under timer 2 (ACR bits 4-2 = 100).
    M6522_Write(kChip, 11, 0x10);
    M6522_Write(kChip, 10, 0x81);
    EXPECT_EQ(gRec.timer.back(), std::make_tuple(kChip, 2, 0x20));
    M6522_Timer2Expired(kChip);
    // The register rotates left, with bit 7 coming back in at bit 0: 0x81 becomes 0x03, then 0x06.
    EXPECT_EQ(chip().SR, 0x03);
    EXPECT_TRUE(gRec.shift.empty());
    M6522_Timer2Expired(kChip);
    EXPECT_EQ(chip().SR, 0x06);
    // The Shift callback comes with the second expiry, not the first.
    EXPECT_EQ(gRec.shift, std::vector<int>{kChip});
    EXPECT_EQ(gRec.timer.size(), 3u);
    EXPECT_EQ(M6522_Read(kChip, 10), 0x06);
}

TEST_F(M6522Test, BadChipAndRegisterNumbers) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(M6522_Read(6, 0), 0xFF);
    M6522_Write(-1, 0, 0);
    M6522_Timer1Expired(7);
    // A bad register on a valid chip reads 0, while a bad chip number reads 0xFF. The log shows
    // register 16 in hexadecimal, as 10.
    EXPECT_EQ(M6522_Read(kChip, 16), 0);
    M6522_Write(kChip, 16, 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error - 6522 Chip # > M6522_MAX_CHIPS: chip = 6 Max = 6\n"), std::string::npos);
    EXPECT_NE(err.find("Error - 6522 Chip # > M6522_MAX_CHIPS: chip = 7 Max = 6\n"), std::string::npos);
    EXPECT_NE(err.find("Error - 6522 Invalid Address : chip = 2 Addr = 10\n"), std::string::npos);
}

TEST_F(M6522Test, StateImageRoundTripAndShortImage) {
    for (int i = 0; i < M6522_MAX_CHIPS; ++i) {
        M6522Chips[i].ORA = static_cast<uint8_t>(i);
        M6522Chips[i].IER = static_cast<uint8_t>(0x40 + i);
        M6522Chips[i].IrqOut = 1;
    }
    uint8_t image[M6522_STATE_SIZE];
    M6522_SaveState(image);
    // Each chip takes 22 bytes, with ORA at offset 0 and IER at offset 20.
    EXPECT_EQ(image[22 * 3 + 0], 3);
    EXPECT_EQ(image[22 * 3 + 20], 0x43);
    std::memset(M6522Chips, 0, sizeof M6522Chips);
    const uint8_t* cursor = image;
    // One byte short is enough to refuse the whole image: the cursor stays and the zeroed chips
    // are left as they were.
    EXPECT_EQ(M6522_LoadState(&cursor, image + M6522_STATE_SIZE - 1), 0);
    EXPECT_EQ(cursor, image);
    EXPECT_EQ(M6522Chips[3].ORA, 0);
    EXPECT_EQ(M6522_LoadState(&cursor, image + M6522_STATE_SIZE), 1);
    EXPECT_EQ(cursor, image + M6522_STATE_SIZE);
    EXPECT_EQ(M6522Chips[3].ORA, 3);
    EXPECT_EQ(M6522Chips[5].IER, 0x45);
}

} // namespace m6522_test
