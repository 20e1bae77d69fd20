// Switches, solenoids and lamps between table and machine: the switch numbering, the trough
// eject, the knocker, the objects of a solenoid and the player's lamp store.

#include "PlayTable.h"
#include "TableFixture.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "table/TableSound.h"

#include <vector>

namespace cpb_table_switches_test {

using namespace table_play;
using table_test::gLog;

// A table that routes its switches to the machine (the test table only logs them).
class SwitchTable : public table_test::TestTable {
public:
    SwitchTable() : TestTable(7) {
        // Both values matter to SetAnySwitch: without emulation it passes nothing on, and
        // definition version 1 turns switch 0 into a warning.
        mEmulated = 1;
        mDefinitionVersion = 2;
    }
    // Names CPBTable explicitly to step over the logging override of TestTable, so that the switch
    // bits really arrive in EMUIO.
    int SetSwitch(int n, int closed) override { return CPBTable::SetSwitch(n, closed); }
    int SetDedicatedSwitch(int n, int closed) override { return CPBTable::SetDedicatedSwitch(n, closed); }
};

class SwitchesTest : public testing::Test {
protected:
    void SetUp() override {
        ResetForTableTest();
        gLog.clear();
        mTable = std::make_unique<SwitchTable>();
    }
    void TearDown() override {
        // The table's destructor runs before the shared state is cleared.
        mTable.reset();
        ClearAfterTableTest();
    }

    std::unique_ptr<SwitchTable> mTable;
    LogCapture mTrace;
};

TEST_F(SwitchesTest, SwitchNumbers) {
    struct Case {
        int number;
        uint8_t system0, matrix1;
    };
    // -1000 nothing; -n dedicated switch n; n matrix switch n (no map: its own position); -40
    // lies beyond the four system bytes.
    const Case cases[] = {{-1000, 0, 0}, {-5, 0x20, 0}, {-1, 0x02, 0}, {-40, 0, 0}, {10, 0, 0x02}};
    // Dedicated switch n is bit n of the system bytes, so -5 sets 1 << 5 = 0x20 and -1 sets 0x02.
    // Matrix switch 10 sets bit 1 of byte 1. EMUIO is cleared each time so that no bit of an
    // earlier case can satisfy a later one, and the call answers 1 even when the number sets
    // nothing.
    for (const Case& c : cases) {
        std::memset(&EMUIO, 0, sizeof EMUIO);
        EXPECT_EQ(mTable->SetAnySwitch(c.number, 1), 1);
        EXPECT_EQ(EMUIO.SystemSwitches[0], c.system0) << c.number;
        EXPECT_EQ(EMUIO.Switches[1], c.matrix1) << c.number;
    }
    // Switch 0: a warning in definitions of version 1, else the machine's switch 0 (no switch
    // without a map).
    mTable->mDefinitionVersion = 1;
    mTable->SetAnySwitch(0, 1);
    EXPECT_NE(mTrace.Text().find("Warning: Attemping to set switch #0"), std::string::npos);
    // The tilt switch -1 is dedicated switch 0, while an object's -1 is dedicated switch 1.
    std::memset(&EMUIO, 0, sizeof EMUIO);
    mTable->mTiltSwitch = -1;
    // The bit is still set when the call returns: it closes the switch, and the release is not
    // part of it.
    mTable->PulseTiltSwitch();
    EXPECT_EQ(EMUIO.SystemSwitches[0], 0x01);
    // Without emulation nothing reaches the machine.
    std::memset(&EMUIO, 0, sizeof EMUIO);
    mTable->mEmulated = 0;
    mTable->SetAnySwitch(-5, 1);
    mTable->SetAnySwitch(10, 1);
    EXPECT_EQ(EMUIO.SystemSwitches[0], 0);
    EXPECT_EQ(EMUIO.Switches[1], 0);
}

TEST_F(SwitchesTest, TroughEjectLaunchesOneBallPerHoldOff) {
    mTable->mBallCount = 2;
    for (int i = 0; i < 2; ++i) mTable->mBalls[i] = new PlayBall;
    mTable->mTroughEjectSolenoid = 3;
    mTable->mTroughSwitchCount = 2;
    mTable->mTroughSwitches[0] = 31;
    mTable->mTroughSwitches[1] = 32;
    mTable->FillTrough();
    // Each switch reads 0 or 1, so a sum of 2 means that both positions hold a ball.
    EXPECT_EQ(Emu_GetSwitch(31) + Emu_GetSwitch(32), 2);
    // No game: the trough keeps its balls.
    mTable->OnSolenoid(3, 1);
    EXPECT_EQ(mTable->mTrough.BallCount, 2);

    // The first eject of a game does more than launch: it moves the game from waiting to ball in
    // play and clears a tilt left over from before.
    mTable->mGameState = kPBGameWaitFirstEject;
    gTilted = 1;
    mTable->OnSolenoid(3, 1);
    EXPECT_EQ(mTable->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(gTilted, 0);
    EXPECT_EQ(mTable->mTrough.BallCount, 1);
    // The ball leaves from the top position, so switch 32 opens while the other ball stays on 31.
    EXPECT_EQ(Emu_GetSwitch(32), 0);
    EXPECT_EQ(mTable->mBalls[0]->mState, kPBBallInPlay);
    // Firing again within 100 ms launches nothing.
    mTable->OnSolenoid(3, 0);
    mTable->OnSolenoid(3, 1);
    EXPECT_EQ(mTable->mTrough.BallCount, 1);
    EXPECT_EQ(mTable->mTroughEjectHoldoff, 100);

    // The drained ball enters the trough and is the next one out.
    mTable->mBalls[0]->mState = kPBBallNone;
    mTable->OnBallDrained(mTable->mBalls[0]);
    EXPECT_EQ(mTable->mTrough.BallCount, 2);
    // A tag is the ball's index plus one, so ball 0 is stored as 1, here in the upper of the two
    // positions.
    EXPECT_EQ(mTable->mTrough.Tag[1], 1);
    // Ends the hold-off by hand instead of running frames for 100 ms.
    mTable->mTroughEjectHoldoff = 0;
    mTable->OnSolenoid(3, 1);
    // The trough works last in, first out: ball 0 went in last and is launched a second time,
    // while ball 1 has never left.
    EXPECT_EQ(static_cast<PlayBall*>(mTable->mBalls[0])->activations, 2);
    EXPECT_EQ(static_cast<PlayBall*>(mTable->mBalls[1])->activations, 0);
    // A full trough takes no more.
    mTable->OnBallDrained(mTable->mBalls[0]);
    mTable->OnBallDrained(mTable->mBalls[1]);
    mTable->OnBallDrained(mTable->mBalls[1]);
    EXPECT_EQ(mTable->mTrough.BallCount, 2);
}

TEST_F(SwitchesTest, ABallThatDrainsWhileAnotherRollsIntoTheTroughIsCountedToo) {
    mTable->mBallCount = 2;
    for (int i = 0; i < 2; ++i) mTable->mBalls[i] = new PlayBall;
    mTable->mTroughSwitchCount = 3;
    for (int i = 0; i < 3; ++i) mTable->mTroughSwitches[i] = 31 + i;
    // The queue is set up by hand, not through FillTrough, because the test needs it empty and
    // with rolling enabled.
    BallQueue_Init(&mTable->mTrough, 3, 3);
    for (int i = 0; i < 3; ++i) mTable->mTrough.PositionSwitch[i] = 31 + i;
    mTable->mTrough.RollEnabled = 1;
    mTable->mTrough.RollPeriod = 100;
    mTable->OnBallDrained(mTable->mBalls[0]);
    EXPECT_EQ(mTable->mTrough.Rolling, 1);
    EXPECT_EQ(Emu_GetSwitch(33), 1) << "the ball enters at the top";
    // The first ball is still rolling when the second arrives. It is put on its resting switch 31
    // at once, which frees the roll for the second ball, so neither is lost from the count.
    mTable->OnBallDrained(mTable->mBalls[1]);
    EXPECT_EQ(mTable->mTrough.BallCount, 2);
    EXPECT_EQ(Emu_GetSwitch(31), 1) << "the first ball landed";
    EXPECT_EQ(mTable->mTrough.Tag[1], 2);
    // Enough updates for the second ball to finish its roll. It comes to rest on 32, and the entry
    // switch 33 is open again.
    for (int i = 0; i < 20; ++i) BallQueue_Update(&mTable->mTrough);
    EXPECT_EQ(Emu_GetSwitch(31) + Emu_GetSwitch(32) + Emu_GetSwitch(33), 2);
    EXPECT_EQ(Emu_GetSwitch(32), 1);
}

// The sound callback below captures nothing, so it records into this variable. It outlives a test
// and is therefore cleared before use.
std::vector<int> gPlayed;

TEST_F(SwitchesTest, KnockerAndSolenoidObjects) {
    TableSound_SetResourcePlayer([](RSID rsid, uint32_t) {
        gPlayed.push_back(rsid);
        return 1;
    });
    gPlayed.clear();
    mTable->mKnockerSolenoid = 7;
    mTable->mKnockerSound = 0x12345;
    // Set by hand to show that the knocker pulse ends the machine's request for initials.
    EmuHW.MachineEnterInitials = 1;
    gNumPlayers = 1;
    mTable->OnSolenoid(7, 1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(gPlayed, (std::vector<int>{0x12345}));
    mTable->OnSolenoid(7, 0);
    mTable->OnSolenoid(7, 1);
    EXPECT_EQ(gPlayed.size(), 1u) << "a second pulse within 500 ms is silent";

    // An object registered twice for a solenoid hears it twice, in order.
    table_test::FloorRec a, b;
    std::strcpy(a.mName, "A");
    std::strcpy(b.mName, "B");
    PBSolenoidObjects& list = mTable->mSolenoidObjects[12];
    list.objects[0] = &a;
    list.objects[1] = &b;
    list.objects[2] = &a;
    list.count = 3;
    gLog.clear();
    mTable->OnSolenoid(12, 1);
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"A OnSolenoid 1 12", "B OnSolenoid 1 12", "A OnSolenoid 1 12"}));
    // a and b are locals that die with this test, while the table lives until TearDown. Emptying
    // the list keeps it from holding pointers to them.
    list = {};
    TableSound_SetResourcePlayer(nullptr);
}

TEST_F(SwitchesTest, MachineOutputsAndDisplays) {
    // Outputs are numbered byte x 8 + bit: byte 2 bit 4 is lamp 20, and byte 7 bit 7 is solenoid
    // 63. Lamp 192 and solenoid 64 are the first numbers out of range and read as off.
    EMUIO.Lamps[2] = 0x10;
    EMUIO.Solenoids[7] = 0x80;
    EXPECT_EQ(CPBTable::IsLampOn(20), 1);
    EXPECT_EQ(CPBTable::IsLampOn(21), 0);
    EXPECT_EQ(CPBTable::IsLampOn(192), 0);
    EXPECT_EQ(CPBTable::IsSolenoidOn(63), 1);
    EXPECT_EQ(CPBTable::IsSolenoidOn(64), 0);
    uint16_t codes[20] = {};
    codes[3] = 0x1234;
    EMUIO.AlphaSegments[3][1] = 0x1234;
    // The last argument picks the display row. Only row 1 holds the code at position 3, so the
    // same call for row 0 fails. An empty range matches, and 18 + 3 runs past the 20 positions and
    // is refused.
    EXPECT_EQ(CPBTable::MatchAlphaDisplay(codes, 2, 3, 1), 1);
    EXPECT_EQ(CPBTable::MatchAlphaDisplay(codes, 2, 3, 0), 0);
    EXPECT_EQ(CPBTable::MatchAlphaDisplay(codes, 0, 0, 0), 1);
    EXPECT_EQ(CPBTable::MatchAlphaDisplay(codes, 18, 3, 0), 0) << "beyond the 20 positions";
    const uint16_t blank[16] = {};
    EMUIO.AlphaSegments[5][0] = 0x7;
    // Position 5 is the only one lit in row 0, so the blank text matches only while that position
    // is the one left out. The code still standing in row 1 plays no part.
    EXPECT_EQ(CPBTable::MatchAlphaDisplayExcept(blank, 5), 1);
    EXPECT_EQ(CPBTable::MatchAlphaDisplayExcept(blank, 4), 0);
}

TEST_F(SwitchesTest, PlayerLampStore) {
    table_test::LampSetRec* set = new table_test::LampSetRec;
    set->AddLamp(4, 0, 0, 0, kPBLampEmuLamp, 0, 0);
    set->AddLamp(9, 0, 0, 0, kPBLampEmuLamp, 0, 0);
    mTable->mObjects[0] = set;
    mTable->mObjectCount = 1;
    mTable->mLampGroups[0] = set;
    mTable->mLampGroupCount = 1;
    CPBLampBase* lamp = set->lamps[4];
    lamp->state = kPBLampBlinking;
    lamp->value = 7;
    lamp->blinkTimer = 300;
    mTable->SetLampUserValue(0, 4, 42);
    // No lamp was added at slot 5, so the call reports 0. A group that does not exist gives the
    // mode -1.
    EXPECT_EQ(mTable->SetLampUserValue(0, 5, 1), 0);
    EXPECT_EQ(mTable->GetLampMode(0, 4), kPBLampBlinking);
    EXPECT_EQ(mTable->GetLampMode(3, 4), -1);

    // Player 2 has never stored lamps: the restore stops.
    EXPECT_EQ(mTable->RestorePlayerLamps(1), 0);
    mTable->SavePlayerLamps(0);
    // The reset between save and restore wipes the lamp, so the state and value checked afterwards
    // can only come from the player's store.
    mTable->ResetLamp(0, 4, 1);
    EXPECT_EQ(lamp->state, kPBLampOff);
    EXPECT_EQ(lamp->value, 0);
    EXPECT_EQ(mTable->RestorePlayerLamps(0), 1);
    EXPECT_EQ(lamp->state, kPBLampBlinking);
    EXPECT_EQ(lamp->value, 7);
    EXPECT_EQ(lamp->blinkTimer, 300);
    EXPECT_EQ(lamp->userValue, 42);
    // Group 0 all off.
    mTable->ResetLampGroup0();
    EXPECT_EQ(lamp->state, kPBLampOff);
    EXPECT_EQ(lamp->value, 0);
}

} // namespace cpb_table_switches_test
