/*
 * Pins the byte layout of the I/O block and the handling of the EmuHW descriptor. Offsets and
 * sizes are compared with fixed numbers, because state files hold the block as raw bytes and a
 * field that moved would misread them. The descriptor test works on the global EmuHW, which it
 * fills with junk first and zeroes at the end.
 */
#include "EmuFixture.h"

#include <cstddef>

TEST(EmuIOLayout, EveryFieldSitsAtItsFileOffset) {
    struct Field {
        const char* name;
        size_t offset, expected, size, expectedSize;
    };
#define FIELD(f, off, sz)                                                                                    \
    { #f, offsetof(EmuIOBlock, f), off, sizeof(EmuIOBlock::f), sz }
    const Field fields[] = {
        FIELD(HealthLED, 0, 1),
        FIELD(Lamps, 1, 24),
        FIELD(Solenoids, 25, 8),
        FIELD(PrevSolenoids, 33, 8),
        FIELD(Switches, 41, 12),
        FIELD(SystemSwitches, 53, 4),
        FIELD(DmdShades, 57, 6144),
        FIELD(GI, 6201, 5),
        FIELD(Pad0, 6206, 2),
        FIELD(HighScoreInitials, 6208, 16),
        FIELD(HighScores, 6224, 32),
        FIELD(ChampionInitials, 6256, 4),
        FIELD(ChampionScore, 6260, 8),
        FIELD(PlayerScores, 6268, 32),
        FIELD(PlayerBall, 6300, 4),
        FIELD(CurrentPlayer, 6304, 1),
        FIELD(Pad1, 6305, 3),
        FIELD(SwitchCloseTimer, 6308, 384),
        FIELD(SwitchOpenTimer, 6692, 384),
        FIELD(AlphaSegments, 7076, 120),
        FIELD(DotCharacters, 7196, 640),
        FIELD(SystemSwitchCloseTimer, 7836, 128),
        FIELD(SystemSwitchOpenTimer, 7964, 128),
        FIELD(Reserved, 8092, 400),
    };
#undef FIELD
    size_t end = 0;
    for (const Field& f : fields) {
        EXPECT_EQ(f.offset, f.expected) << f.name;
        EXPECT_EQ(f.size, f.expectedSize) << f.name;
        // Fields must be listed in memory order, since each has to start where the one before it
        // stopped: Lamps covers bytes 1 to 24, so Solenoids starts at 25.
        EXPECT_EQ(f.offset, end) << f.name << " leaves a gap or overlaps its neighbour";
        end = f.offset + f.size;
    }
    EXPECT_EQ(end, sizeof(EmuIOBlock));
    EXPECT_EQ(sizeof(EmuIOBlock), 8492u);
}

TEST(EmuIOLayout, AlphaSegmentsArePositionMajorAndScoresHighWordFirst) {
    EmuIOBlock io{};
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&io);
    // Seven positions of three words and two more words come first: 23 * 2 = 46, so this word sits
    // at 7122.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&io.AlphaSegments[7][2]) - base, 7076 + (3 * 7 + 2) * 2);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&io.DotCharacters[3][4][2]) - base,
              7196 + (3 * 5 + 4) * 4 + 2);

    EmuScore s;
    s.Set(12345678901ull);
    // 12345678901 is 2 * 4294967296 + 3755744309.
    EXPECT_EQ(s.High, 2u);
    EXPECT_EQ(s.Low, 3755744309u);
    EXPECT_EQ(s.Value(), 12345678901ull);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&io.PlayerScores[1].High) - base, 6268 + 8);
}

TEST(EmuHWDescriptor, ClearingKeepsTheFileNamesAndMachineIdFoldsTheVariant) {
    std::memset(&EmuHW, 0x5A, sizeof(EmuHW));
    std::strcpy(EmuHW.StateFileName, "abc.emu");
    EmuHW_ClearFromInitialized();
    EXPECT_STREQ(EmuHW.StateFileName, "abc.emu");
    EXPECT_EQ(EmuHW.Initialized, 0);
    EXPECT_EQ(EmuHW.Init, nullptr);
    EXPECT_EQ(EmuHW.CoinDoorHook, nullptr);

    EmuHW.MakerId = 5;
    EmuHW.BoardVariant = 0x1203;
    // Only the low byte of the variant counts, so 0x1203 adds 0x03 below maker 5.
    EXPECT_EQ(Emu_MachineId(), 0x0503);
    EmuHW.MakerId = 300; // wraps at 65,536
    EmuHW.BoardVariant = 1;
    // 300 * 256 + 1 = 76801, less 65536 leaves 11265, or 0x2C01.
    EXPECT_EQ(Emu_MachineId(), static_cast<uint16_t>(300 * 256 + 1));
    std::memset(&EmuHW, 0, sizeof(EmuHW));
}
