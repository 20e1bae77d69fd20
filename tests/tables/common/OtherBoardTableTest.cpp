// The other-board layer: one detector per board kind (segment rows, display RAM, lamps) on a
// fixture class each, and the goal building blocks those tables use: armed windows, values from
// lamps, machine memory, display runs and scores.

#include "RigTables.h"

#include "boards/Corvexa.h"
#include "emu/chips/M6821.h"

namespace other_board_table_test {

using namespace rig_tables;
using table_rig::RigTest;

template <class Table> class OtherBoardTest : public RigTest<Table> {
protected:
    // The state the follower takes from the machine now, from a clear start.
    void Follow() {
        gTilted = 0;
        EmuHW.MachineGameOver = 0;
        EmuHW.MachineEnterInitials = 0;
        this->T()->FollowGameState();
    }
    static int State() { return gTilted * 1 + EmuHW.MachineGameOver * 2 + EmuHW.MachineEnterInitials * 4; }
};
using SegmentsTest = OtherBoardTest<CPBTableRigSegments>;
using DisplayRamTest = OtherBoardTest<CPBTableRigDisplayRam>;
using LampsTest = OtherBoardTest<CPBTableRigLamps>;

constexpr int kTilt = 1, kOver = 2, kInitials = 4;

TEST_F(SegmentsTest, TheDetectorComparesWholeRowsWithTheBlanksAroundTheWords) {
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    EXPECT_EQ(mTable->mScoreRollsAt10M, 1);
    EXPECT_EQ(mTable->mFreeCam.centre.z, 3100.0f);
    struct Case {
        std::array<uint16_t, 16> row;
        int state;
    };
    auto with = [](std::array<uint16_t, 16> row, int position, uint16_t code) {
        row[size_t(position)] = code;
        return row;
    };
    const Case cases[] = {
        {kRowTilt, kTilt},
        {kRowGameOver, kOver},
        {kRowInitials, kInitials},
        {with(kRowTilt, 0, 0x4041), 0},      // a character where a blank belongs
        {with(kRowGameOver, 15, 0x4041), 0}, // the last position counts
        {SegmentRow("                "), 0},
    };
    for (const Case& c : cases) {
        for (int p = 0; p < 16; ++p) EMUIO.AlphaSegments[p][0] = c.row[size_t(p)];
        Follow();
        EXPECT_EQ(State(), c.state) << c.state;
    }
    // Row 1 is not looked at.
    for (int p = 0; p < 16; ++p)
        EMUIO.AlphaSegments[p][0] = 0, EMUIO.AlphaSegments[p][1] = kRowTilt[size_t(p)];
    Follow();
    EXPECT_EQ(State(), 0);
}

TEST_F(SegmentsTest, AnArmedWindowAndAValueFromLamps) {
    Play();
    struct Case {
        int litAfter;
        bool recorded;
    };
    for (const Case& c : {Case{0, true}, Case{89, true}, Case{90, false}}) {
        SCOPED_TRACE(c.litAfter);
        ForgetGoals();
        const int armed = timeline.Frame();
        timeline.At(armed, [this] { mTable->SetSwitch(20, 1); });
        timeline.Lamp(armed + c.litAfter, 30, true);
        Frames(c.litAfter + 1);
        EXPECT_EQ(HasGoal(0), c.recorded);
        timeline.Lamp(timeline.Frame(), 30, false);
        Frames(1);
    }
    // Tens from lamps 45 to 47, units from lamps 40 to 44: 2 and 2 make 22, 2 and 3 make 23.
    for (int lamp : {41, 46}) EMUIO.Lamps[lamp / 8] |= uint8_t(1 << (lamp % 8));
    Frames(1);
    EXPECT_FALSE(HasGoal(1));
    timeline.Lamp(timeline.Frame(), 42, true);
    Frames(1);
    EXPECT_TRUE(HasGoal(1));
}

TEST_F(DisplayRamTest, TheDetectorAndTheGoalsReadTheBoardsMemory) {
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    struct Case {
        std::vector<uint8_t> bytes;
        int state;
    };
    const Case cases[] = {
        {{0x02, 0x9B, 0xE1}, kTilt}, {{0x02, 0x9B, 0xF8}, kOver}, {{0x02, 0x9B, 0xDD}, kInitials},
        {{0x03, 0x9B, 0xE1}, 0},     {{0x02, 0x9B, 0xE0}, 0},
    };
    for (const Case& c : cases) {
        std::memcpy(&CorvexaDmd_Memory[0x100], c.bytes.data(), c.bytes.size());
        Follow();
        EXPECT_EQ(State(), c.state) << int(c.bytes[2]);
    }
    std::memset(&CorvexaDmd_Memory[0x100], 0, 3);
    UseTimeline();
    StartGame();
    timeline.Ram(0, Corvexa_Memory, 0x0540, {0x01, 0x04});
    Frames(1);
    EXPECT_FALSE(HasGoal(0));
    timeline.Ram(1, Corvexa_Memory, 0x0541, {0x05});
    timeline.Ram(1, CorvexaDmd_Memory, 0x100, {0x03, 0x7A, 0x11});
    Frames(1);
    EXPECT_EQ(GoalMask(), 3u);
}

// A display left showing a game over by one test would end every game of the next on the same
// board: the rig starts each test on boards whose memory no test before it wrote.
TEST_F(DisplayRamTest, ATestStartsOnBoardsWhoseMemoryNoTestBeforeItWrote) {
    std::memcpy(&CorvexaDmd_Memory[0x100], "\x02\x9B\xF8", 3);
    Sys11_Board.Memory[0x70F] = 0x99;
    GSys80_Memory[0x18B7] = 0x41;
    // (An output register of a PIA left set put another board's System 11 A/C select on.)
    M6821Chips[0].ORB = 0x08;
    TearDown();
    SetUp();
    EXPECT_EQ(CorvexaDmd_Memory[0x102], 0);
    EXPECT_EQ(Sys11_Board.Memory[0x70F], 0);
    EXPECT_EQ(GSys80_Memory[0x18B7], 0);
    EXPECT_EQ(M6821Chips[0].ORB, 0);
}

TEST_F(LampsTest, TheWatcherTakesTiltAndGameOverFromTheirLampsAndEndsTheGameOnce) {
    Play(2);
    EXPECT_EQ(gTiltThreshold, 3.5f);
    timeline.Score(0, 0, 999999);
    timeline.Lamp(1, 2, true);
    Frames(2);
    EXPECT_EQ(gTilted, 1);
    EXPECT_EQ(mTable->mAddPlayersRequest, 0) << "the tilt started the missing players";
    EXPECT_FALSE(HasGoal(0));
    timeline.Score(2, 0, 1000000);
    Frames(1);
    EXPECT_TRUE(HasGoal(0));
    timeline.Lamp(3, 0, true);
    Frames(600);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(T()->gameOvers, 1);
}

} // namespace other_board_table_test
