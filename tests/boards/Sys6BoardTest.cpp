#include "boards/BoardTestSupport.h"

#include "boards/Sys6Board.h"

#include <cstring>

namespace sys6_board_test {

class Sys6Test : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        std::memset(&Sys6_Board, 0, sizeof(Sys6_Board));
        std::memset(&Sys6_Block, 0, sizeof(Sys6_Block));
        Sys6_RomPiece = {};
        Sys6_SoundStepIndex = 0;
    }
    void Boot() {
        ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::Sys6, 1));
        StartTable(Sys6_TableSetup, 1);
    }
    uint16_t Irqs() const {
        return static_cast<uint16_t>((Sys6_Board.Memory[0x100] << 8) | Sys6_Board.Memory[0x101]);
    }
};

TEST_F(Sys6Test, OurRomBootsAndDrivesTheMachine) {
    SoundRow(4, 2);
    Boot();
    EMUIO.Switches[0] = 0x44;
    {
        StdoutCapture quiet; // LED-enable messages
        Step();
    }
    EXPECT_EQ(EMUIO.Solenoids[0], 0x05);
    EXPECT_EQ(EMUIO.Solenoids[1], 0x20); // only bits 5-7 of that port are solenoids
    EXPECT_EQ(EMUIO.Solenoids[2], 0x01); // special 17
    EXPECT_EQ(EMUIO.Lamps[2], 0x01);
    EXPECT_EQ(EMUIO.AlphaSegments[2][0], 0x7D); // digit 6
    EXPECT_EQ(EMUIO.AlphaSegments[2][1], 0x06); // digit 1
    EXPECT_EQ(Sys6_Board.Memory[0x102], 0x44);
    // The same byte twice sends the command twice; channel 2 does not restart it.
    EXPECT_TRUE(Played(4));
    EXPECT_EQ(VoiceOf(2).starts, 1);

    const uint16_t before = Irqs();
    Step();
    EXPECT_EQ(Irqs() - before, 16);
}

TEST_F(Sys6Test, AMachineWithoutRomStillEndsItsSteps) {
    // No ROM: the CPU meets opcodes that charge no cycles, and the step still ends.
    StartTable(Sys6_TableSetup, 1);
    Step(2);
    EXPECT_EQ(Sys6_Block.TickCounter, 0);
}

TEST_F(Sys6Test, ChannelThreeCommandsStepThroughTheirBlock) {
    // Command 13 owns rows 32..63 on channel 3; rows 32 and 33 have samples, 34 has none.
    SoundRow(13, 3);
    SoundRow(32, 3);
    SoundRow(33, 3);
    Boot();
    Sys6_SoundCommand(13);
    EXPECT_EQ(Emu_SoundChannels[3].Command, 32);
    Sys6_SoundCommand(13); // 32 still plays and 33 has a sample: the next entry
    EXPECT_EQ(Emu_SoundChannels[3].Command, 33);
    Sys6_SoundCommand(13); // 34 has none: the block starts again
    EXPECT_EQ(Emu_SoundChannels[3].Command, 32);
    Sys6_SoundCommand(12); // stops channel 3 and the stepping
    EXPECT_TRUE(Emu_SoundChannels[3].Stopped);
    EXPECT_EQ(Sys6_SoundStepIndex, 0);
    Sys6_SoundCommand(31); // idle lines
    EXPECT_TRUE(Emu_SoundChannels[3].Stopped);
}

TEST_F(Sys6Test, DisplayPositionsAndGameStatus) {
    ASSERT_EQ(Sys6_TableSetup(1), 1);
    for (int s = 0; s < 16; s++) Sys6_Block.LatchA[s] = Sys6_Block.LatchB[s] = static_cast<uint8_t>(s + 1);
    Sys6_DisplayUpdate();
    const auto& a = EMUIO.AlphaSegments;
    EXPECT_EQ(a[5][0], 6);
    EXPECT_EQ(a[5][1], 6);
    EXPECT_EQ(a[4][2], 7);  // strobe 6
    EXPECT_EQ(a[10][0], 9); // strobe 8
    EXPECT_EQ(a[15][1], 14);
    EXPECT_EQ(a[1][2], 16); // strobe 15
    EXPECT_EQ(Sys6_Block.LatchA[3], 0);

    const uint8_t p2[3] = {0x01, 0x23, 0x45};
    std::memcpy(Sys6_Board.Memory + 0x38 + 4, p2, 3); // players are 4 bytes apart
    const uint8_t high[6] = {0, 0, 1, 5, 0, 0};
    std::memcpy(Sys6_Board.Memory + 0x166, high, 6);
    Sys6_Board.Memory[0xCD] = 0x02;
    Sys6_Board.Memory[0x58] = 0x13;
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 12345u);
    EXPECT_EQ(EMUIO.HighScores[0].Value(), 1500u);
    EXPECT_EQ(EMUIO.CurrentPlayer, 2);
    EXPECT_EQ(EMUIO.PlayerBall[1], 3);
    EXPECT_EQ(EmuHW.GameInit, nullptr); // every other hook keeps its default
}

TEST_F(Sys6Test, StateRoundTripsInBothByteOrders) {
    Boot();
    {
        StdoutCapture quiet;
        Step(2);
    }
    const Sys6_BoardBlock block = Sys6_Block;
    for (bool swapped : {false, true}) {
        const std::vector<uint8_t> image = SaveSection(Sys6_SaveStateInOrder, swapped);
        ASSERT_EQ(image.size(), 65536u + 36 + 84 + 139);
        std::memset(&Sys6_Block, 0, sizeof(Sys6_Block));
        ASSERT_EQ(LoadSection(image, swapped), 1);
        EXPECT_EQ(std::memcmp(&Sys6_Block, &block, sizeof(block)), 0);
    }
    Sys6_RomPiece.DataSize = 0x8000;
    TraceCapture trace;
    EXPECT_EQ(Sys6_Init(), 0);
    EXPECT_NE(trace.Text().find("System 6 ROM piece 0: 32768 bytes, expected 40960"), std::string::npos);
}

} // namespace sys6_board_test
