/*
 * Checks how switch, lamp and solenoid numbers turn into bits in EMUIO, plus a few number helpers.
 * A number first goes through its map when EmuHW has one and otherwise is the one-based matrix
 * number itself; bit (n - 1) % 8 of byte (n - 1) / 8 then holds the state, and for switches
 * SwitchPolarity may invert it. The button tests put recording callbacks into EmuHW slots and
 * compare the calls in order. The last test ties a hand-made resource record to a small NVRAM
 * buffer to check how many bytes are copied.
 */
#include "EmuFixture.h"

#include "engine/ResourceArchive.h"

using EmuSwitchesTest = EmuTest;

TEST_F(EmuSwitchesTest, WithoutMapsLogicalNumbersAreMatrixNumbers) {
    Emu_SetSwitch(1, 1);
    EXPECT_EQ(EMUIO.Switches[0], 0x01);
    Emu_SetLamp(192, 1);
    // Lamp 192 has index 191: byte 191 / 8 = 23, bit 191 % 8 = 7, hence 0x80.
    EXPECT_EQ(EMUIO.Lamps[23], 0x80);
    EXPECT_EQ(Emu_GetLamp(192), 1);
    EMUIO.Solenoids[2] = 0x08; // solenoid 20
    // The solenoid read answers the masked bit itself, 0x08 for index 19, where the lamp read
    // above answers 1.
    EXPECT_EQ(Emu_GetSolenoid(20), 0x08);
    EXPECT_EQ(Emu_GetSolenoid(19), 0);
    // These conversions take a zero-based matrix index and answer a one-based number.
    EXPECT_EQ(Emu_SwitchFromMatrix(11), 12);
    EXPECT_EQ(Emu_LampFromMatrix(0), 1);
    EXPECT_EQ(Emu_SolenoidFromMatrix(63), 64);
}

TEST_F(EmuSwitchesTest, PolarityInvertsTheStoredBit) {
    EmuHW.SwitchPolarity[0] = 0x10; // matrix switch 5
    // The stored bit is the logical state XOR the polarity bit, so closing switch 5 writes 0;
    // Emu_GetSwitch undoes the inversion.
    Emu_SetSwitch(5, 1);
    EXPECT_EQ(EMUIO.Switches[0] & 0x10, 0);
    EXPECT_EQ(Emu_GetSwitch(5), 1);
    Emu_SetSwitch(5, 0);
    EXPECT_EQ(EMUIO.Switches[0] & 0x10, 0x10);
    EXPECT_EQ(Emu_GetSwitch(5), 0);

    EmuHW.SwitchPolarity[2] = 0x02; // matrix switch 18: logically open is stored as 1
    Emu_SetSwitch(18, 0);
    EXPECT_EQ(EMUIO.Switches[2] & 0x02, 0x02);
}

TEST_F(EmuSwitchesTest, NumbersThatNameNothingAreIgnored) {
    int32_t switchMap[EMU_SWITCH_MAP_SIZE] = {};
    // Every entry but 3 names a real matrix switch, so 120, 130 and the negative numbers can only
    // be refused by the check of the index. Number 3 passes that check and is refused for its
    // value, 97.
    for (int i = 0; i < EMU_SWITCH_MAP_SIZE; ++i) switchMap[i] = (i % 96) + 1;
    switchMap[3] = 97; // outside the matrix
    EmuHW.SwitchMap = switchMap;
    const uint8_t before[12] = {};
    for (int n : {120, 130, -1, -1000, 3}) {
        Emu_SetSwitch(n, 1);
        Emu_PulseSwitch(n, 50);
        EXPECT_EQ(Emu_GetSwitch(n), 0) << n;
    }
    EXPECT_EQ(std::memcmp(EMUIO.Switches, before, 12), 0);
    for (int i = 0; i < EMU_MATRIX_SWITCHES; ++i) EXPECT_EQ(EMUIO.SwitchOpenTimer[i], 0);

    EmuHW.SwitchMap = nullptr;
    for (int n : {0, 97, -5}) {
        Emu_SetSwitch(n, 1);
        EXPECT_EQ(Emu_GetSwitch(n), 0);
    }
    for (int n : {0, 193, -1}) {
        Emu_SetLamp(n, 1);
        EXPECT_EQ(Emu_GetLamp(n), 0);
    }
    // With every bit set, an answer of 0 means the number was refused, not that the solenoid is
    // off.
    std::memset(EMUIO.Solenoids, 0xFF, 8);
    for (int n : {0, 65, -1}) EXPECT_EQ(Emu_GetSolenoid(n), 0);
    int32_t solenoidMap[64] = {};
    EmuHW.SolenoidMap = solenoidMap;
    EXPECT_EQ(Emu_GetSolenoid(-3), 0);
    EXPECT_EQ(Emu_GetSolenoid(64), 0);
    EXPECT_EQ(Emu_SwitchFromMatrix(-1), 0);
    EmuHW.SwitchUnmap = switchMap;
    // Entry 96 holds (96 % 96) + 1 = 1, so the 0 shows that the index is refused before the map is
    // read.
    EXPECT_EQ(Emu_SwitchFromMatrix(96), 0);
    EXPECT_EQ(Emu_SwitchFromMatrix(-1), 0);
    EXPECT_EQ(Emu_SwitchFromMatrix(2), 3);
}

TEST_F(EmuSwitchesTest, MappedSwitchesAndLampsGoThroughTheirMaps) {
    int32_t switchMap[EMU_SWITCH_MAP_SIZE] = {};
    // Logical switch 100 becomes matrix switch 7, index 6, so bit 0x40 of byte 0.
    switchMap[100] = 7;
    EmuHW.SwitchMap = switchMap;
    Emu_SetSwitch(100, 1);
    EXPECT_EQ(EMUIO.Switches[0], 0x40);
    EXPECT_EQ(Emu_GetSwitch(100), 1);
    int32_t lampMap[EMU_LAMP_MAP_SIZE] = {};
    lampMap[215] = 9;
    EmuHW.LampMap = lampMap;
    Emu_SetLamp(215, 1);
    EXPECT_EQ(EMUIO.Lamps[1], 0x01);
    Emu_SetLamp(216, 1);
    EXPECT_EQ(Emu_GetLamp(216), 0);
}

TEST_F(EmuSwitchesTest, PulsedSwitchOpensAfterItsTimeOfFrames) {
    Emu_PulseSwitch(12, 100);
    EXPECT_EQ(Emu_GetSwitch(12), 1);
    EXPECT_EQ(EMUIO.SwitchOpenTimer[11], 100);
    // Six pre-steps leave the switch closed and the seventh opens it. With steps of 16, for
    // example, 96 of the 100 are gone after six, and the last 4 must end at 0, not below.
    for (int step = 1; step <= 7; ++step) {
        Emu_PreStep();
        EXPECT_EQ(Emu_GetSwitch(12), step < 7 ? 1 : 0) << "pre-step " << step;
    }
    EXPECT_EQ(EMUIO.SwitchOpenTimer[11], 0);
}

namespace {
std::vector<std::pair<int, int>> gButtons;
void RecordButton(int button, int state) {
    gButtons.emplace_back(button, state);
}
// They start at -1 so that a recorded 0 can be told from no call at all.
int gFlipperLeft = -1, gFlipperRight = -1;
void RecordFlipperInput(int l, int r) {
    gFlipperLeft = l;
    gFlipperRight = r;
}
using Calls = std::vector<std::pair<int, int>>;
} // namespace

TEST_F(EmuSwitchesTest, CabinetButtonsGoToTheirSwitches) {
    gButtons.clear();
    Emu_SetCabinetButtons(1, 0, 1, 0); // no slot: nothing sent
    EXPECT_TRUE(gButtons.empty());

    EmuHW.SetButtonSwitch = RecordButton;
    // With one id for both flippers the two states are merged into a single call. Sent separately,
    // the released button's 0 could overwrite the pressed button's 1.
    ButtonIdLeftFlipper = ButtonIdRightFlipper = 1;
    Emu_SetCabinetButtons(0, 1, 0, 0);
    EXPECT_EQ(gButtons, (Calls{{1, 1}, {5, 0}, {7, 0}}));

    gButtons.clear();
    ButtonIdRightFlipper = 3;
    // Any nonzero state is sent as 1: the 9 arrives as {7, 1}.
    Emu_SetCabinetButtons(1, 0, 0, 9);
    EXPECT_EQ(gButtons, (Calls{{1, 1}, {3, 0}, {5, 0}, {7, 1}}));
}

TEST_F(EmuSwitchesTest, FlipperButtonsDriveServiceMenus) {
    EmuHW.SetButtonSwitch = RecordButton;
    const struct {
        // A nonzero sameIds gives the right flipper the id 1. The left id is not set in this test,
        // and the expected calls count on it being 1.
        int left, right, sameIds;
        Calls expected;
    } cases[] = {
        {1, 0, 0, {{1, 1}, {3, 0}, {5, 0}, {7, 0}}},
        {1, 0, 1, {{1, 1}, {5, 0}, {7, 0}}},
        {0, 1, 0, {{1, 0}, {3, 1}, {5, 0}, {7, 0}}},
        {0, 1, 1, {{1, 1}, {5, 0}, {7, 0}}},
        {0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        gButtons.clear();
        ButtonIdRightFlipper = c.sameIds ? 1 : 3;
        Emu_SetFlipperButtons(c.left, c.right);
        EXPECT_EQ(gButtons, c.expected) << c.left << c.right << c.sameIds;
    }
    gButtons.clear();
    // A FlipperInput slot takes the flippers over completely: SetButtonSwitch gets no call.
    EmuHW.FlipperInput = RecordFlipperInput;
    Emu_SetFlipperButtons(0, 1);
    EXPECT_TRUE(gButtons.empty());
    EXPECT_EQ(gFlipperLeft, 0);
    EXPECT_EQ(gFlipperRight, 1);
}

TEST(EmuUtilities, BitsAndBcd) {
    EXPECT_EQ(Emu_ReverseBits8(0x01), 0x80);
    EXPECT_EQ(Emu_ReverseBits8(0x00), 0x00);
    EXPECT_EQ(Emu_ReverseBits8(0xC4), 0x23);
    for (uint32_t v = 0; v < 256; ++v) { // bit i goes to bit 7 - i, in every byte
        uint32_t reversed = 0;
        for (int i = 0; i < 8; ++i)
            if (v & (1u << i)) reversed |= 0x80u >> i;
        EXPECT_EQ(Emu_ReverseBits8(static_cast<uint8_t>(v)), reversed) << v;
    }
    EXPECT_EQ(Emu_IntToBcd(1234), 0x1234u);
    EXPECT_EQ(Emu_IntToBcd(0), 0u);
    EXPECT_EQ(Emu_IntToBcd(99999999), 0x99999999u);
    EXPECT_EQ(Emu_IntToBcd(123456789), 0x23456789u); // keeps 8 digits
    EXPECT_EQ(Emu_BcdToInt(0x1234), 1234);
    EXPECT_EQ(Emu_BcdToInt(0x99999999), 99999999);
    EXPECT_EQ(Emu_BcdToInt(0xF0), 150); // a nibble above 9 counts with its own value
    // Each of the eight digits counts as 15, so the result is 15 x 11111111.
    EXPECT_EQ(Emu_BcdToInt(0xFFFFFFFF), 166666665);

    uint8_t bytes[32] = {};
    // Each set bit i of the second argument ORs the mask into bytes[i], here bits 0, 2 and 31, so
    // the buffer needs 32 bytes.
    Emu_OrMaskByBits(bytes, 0x80000005u, 0x10);
    EXPECT_EQ(bytes[0], 0x10);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0x10);
    EXPECT_EQ(bytes[31], 0x10);
}

namespace {
uint8_t gNvram[8];
uint32_t gNvramSize = sizeof(gNvram);
void GetNvram(uint8_t** address, uint32_t* size) {
    *address = gNvram;
    *size = gNvramSize;
}
} // namespace

TEST_F(EmuSwitchesTest, DefaultNvramCopiesNoMoreThanTheResourceHolds) {
    ASSERT_EQ(InitResourceTables(), 1);
    ResourceRecord* record = nullptr;
    ASSERT_EQ(LookupResource(42, &record), 1);
    uint8_t data[5] = {1, 2, 3, 4, 5};
    record->data = data;
    record->unpackedSize = sizeof(data);
    record->loaded = 1;

    EXPECT_EQ(Emu_LoadDefaultNvram(0), 0);
    EXPECT_EQ(Emu_LoadDefaultNvram(42), 0); // no GetNvram slot
    EmuHW.GetNvram = GetNvram;
    // The filler shows where the copy stops: the resource has 5 bytes and the buffer 8, so the
    // last three must stay 0xEE.
    std::memset(gNvram, 0xEE, sizeof(gNvram));
    EXPECT_EQ(Emu_LoadDefaultNvram(42), 1);
    const uint8_t expected[8] = {1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(std::memcmp(gNvram, expected, 8), 0);

    // Now the buffer is the smaller side: 3 of the 5 bytes are copied, and byte 3 would read 4 if
    // the copy went on.
    gNvramSize = 3;
    std::memset(gNvram, 0, sizeof(gNvram));
    EXPECT_EQ(Emu_LoadDefaultNvram(42), 1);
    EXPECT_EQ(gNvram[2], 3);
    EXPECT_EQ(gNvram[3], 0);
    gNvramSize = sizeof(gNvram);

    record->loaded = 0;
    EXPECT_EQ(Emu_LoadDefaultNvram(42), 0);
    // The data is a local array, so the record must let go of it before the tables are freed.
    record->data = nullptr;
    record->unpackedSize = 0;
    FreeResourceTables();
}
