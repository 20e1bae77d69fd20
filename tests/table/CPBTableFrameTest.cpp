// The frame update: a paused game, the machine step, score roll-over, lamps and switches to the
// cabinet hardware, the flipper buttons, and a machine restart that holds the table.

#include "PlayTable.h"
#include "TableFixture.h"

#include "emu/core/EmuHW.h"

#include <vector>

namespace cpb_table_frame_test {

using namespace table_play;
using table_test::gLog;

int gSteps = 0;
std::vector<std::string> gEvents;

void CountStep() {
    ++gSteps;
}

class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        ResetForTableTest();
        EmuHW.Step = CountStep;
        gSteps = 0;
        gEvents.clear();
        gLog.clear();
        mTable = std::make_unique<table_test::TestTable>(7);
        mTable->mEmulated = 1;
    }
    void TearDown() override {
        mTable.reset();
        ClearAfterTableTest();
    }

    // Flipper doubles in the slots of the table.
    void AddFlippers(int count) {
        for (int i = 0; i < count; ++i) {
            auto* f = new table_test::FlipperRec;
            std::snprintf(f->mName, sizeof f->mName, "F%d", i);
            mTable->mFlippers[i] = f;
            mTable->mObjects[mTable->mObjectCount++] = f;
        }
    }

    std::unique_ptr<table_test::TestTable> mTable;
};

TEST_F(FrameTest, PausedGameStandsStill) {
    gGameStarted = 1;
    mTable->mGameState = kPBGameBallInPlay;
    gGamePaused = 1;
    EXPECT_EQ(mTable->Update(), 0);
    EXPECT_EQ(gSteps, 0);
    gGamePaused = 0;
    EXPECT_EQ(mTable->Update(), 1);
    EXPECT_EQ(gSteps, 1) << "one machine step per frame";
    // While the game waits for its first ball the frame is not a running one.
    mTable->mGameState = kPBGameWaitFirstEject;
    EXPECT_EQ(mTable->Update(), 0);
    // The machine's current player byte: 0 or above 4 counts as player 1.
    for (uint8_t byte : {0, 5}) {
        EMUIO.CurrentPlayer = byte;
        mTable->Update();
        EXPECT_EQ(mTable->mCurrentPlayer, 0);
    }
}

TEST_F(FrameTest, ScoreDisplaysThatRollOver) {
    gGameStarted = 1;
    mTable->mGameState = kPBGameBallInPlay;
    EmuHW.ScoreBytes = 5;
    struct Case {
        int table;
        uint64_t previous, score;
        int counter;
        uint64_t stored;
    };
    const Case cases[] = {
        {7, 9000000000ull, 1500000000ull, 1, 1500000000ull},
        {64, 9000000000ull, 1500000000ull, 0, 9000000000ull}, // no roll-over, not even the score
        {7, 9000000000ull, 8500000000ull, 0, 8500000000ull},
        {7, 9000000000ull, 0, 0, 9000000000ull}, // attract mode: nothing
    };
    for (const Case& c : cases) {
        mTable->mTableId = c.table;
        mTable->mPrevScores[0] = c.previous;
        mTable->mScoreRollovers[0][0] = 0;
        EMUIO.PlayerScores[0].Set(c.score);
        mTable->Update();
        EXPECT_EQ(mTable->mScoreRollovers[0][0], c.counter) << c.table << " " << c.score;
        EXPECT_EQ(mTable->mPrevScores[0], c.stored) << c.table << " " << c.score;
    }
    // The counted roll-over comes back in the player's score.
    mTable->mTableId = 7;
    mTable->mScoreRollovers[0][0] = 1;
    EMUIO.PlayerScores[0].Set(1500000000ull);
    EXPECT_EQ(mTable->GetPlayerScore(0), 11500000000ull);
}

TEST_F(FrameTest, ChangedLampsAndSwitchesReachTheCabinet) {
    gCabinetLibrary.lampEvent = [](int32_t table, int32_t lamp, int32_t state) {
        gEvents.push_back("lamp " + std::to_string(table) + " " + std::to_string(lamp) + " " +
                          std::to_string(state));
    };
    gCabinetLibrary.switchEvent = [](int32_t table, int32_t n, int32_t state) {
        gEvents.push_back("switch " + std::to_string(table) + " " + std::to_string(n) + " " +
                          std::to_string(state));
    };
    EMUIO.Lamps[1] = 0x81;
    EMUIO.Switches[0] = 0x04;
    mTable->Update();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"lamp 7 9 1", "lamp 7 16 1", "switch 7 3 1"}));
    gEvents.clear();
    mTable->Update();
    EXPECT_TRUE(gEvents.empty()) << "only changes";
    EMUIO.Lamps[1] = 0x80;
    int32_t unmap[EMU_LAMPS] = {};
    unmap[8] = 77;
    EmuHW.LampUnmap = unmap;
    mTable->Update();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"lamp 7 77 0"}));
}

TEST_F(FrameTest, FlipperButtonsDriveTheFlipperSlots) {
    AddFlippers(8);
    mTable->mFlipperDisabled[1] = 1;
    gKeyDown[0xA0] = 1; // left Shift
    mTable->Update();
    for (int i = 0; i < 8; ++i) {
        const bool logged = table_test::Logged("F" + std::to_string(i) + " OnSolenoid 1 -1");
        EXPECT_EQ(logged, i == 0 || i == 2 || i == 4 || i == 6) << i;
    }
    EXPECT_FALSE(table_test::Logged("F1 OnSolenoid 0 -1")) << "a disabled slot hears nothing";

    // Table 114 drives one of its two flipper sets; the other gets 0.
    gLog.clear();
    mTable->mTableId = 114;
    mTable->mSecondFlipperSet = 1;
    mTable->Update();
    EXPECT_TRUE(table_test::Logged("F0 OnSolenoid 0 -1"));
    EXPECT_TRUE(table_test::Logged("F4 OnSolenoid 1 -1"));
    EXPECT_TRUE(table_test::Logged("F6 OnSolenoid 1 -1"));

    // A tilted ball drops the flippers of a table that asks for it; a heads-up tap presses.
    gLog.clear();
    mTable->mTableId = 7;
    gKeyDown[0xA0] = 0;
    mTable->mTiltDropsFlippers = 1;
    gTilted = 1;
    CPBTable::PulseLeftFlipper();
    EXPECT_EQ(mTable->mLeftFlipPulse, 4);
    mTable->Update();
    EXPECT_TRUE(table_test::Logged("F0 OnSolenoid 0 -1"));
    gTilted = 0;
    gLog.clear();
    mTable->Update();
    EXPECT_TRUE(table_test::Logged("F0 OnSolenoid 1 -1"));
}

TEST_F(FrameTest, MachineRestartHoldsTheTable) {
    AddFlippers(1);
    gOperatorMode = 1;
    gGameStarted = 1;
    mTable->RestartMachine(0);
    gLog.clear();
    EXPECT_EQ(mTable->Update(), 1) << "the frame answers whether a game was started";
    EXPECT_EQ(mTable->mRestartState, 2);
    EXPECT_FALSE(table_test::Logged("F0 OnSolenoid 0 -1")) << "no flipper, object or ball is updated";
    // Table 27 boots for 10 s.
    mTable->mTableId = 27;
    mTable->mRestartState = 1;
    mTable->UpdateMachineRestart();
    EXPECT_EQ(mTable->mRestartTimer, 10000);
}

} // namespace cpb_table_frame_test
