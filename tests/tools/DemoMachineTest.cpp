// Belvardine, the demo WPC machine, loaded from the packed demo data with the class the factory
// gives table 61 and played on the emulated board: the ROM program that the build assembled
// serves the balls from the trough, scores the switches with lamps and sounds, moves the flippers
// through the flipper board's coils, kicks the ball out of the kick-out hole, counts the bonus,
// asks for initials, and keeps its high-score table in the NVRAM with its checksums.

#include "DemoTableFixture.h"

#include "boards/Wpc.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "menus/TableClassFactory.h"
#include "table/CPBSaveData.h"
#include "table/TableLinks.h"

#include <algorithm>
#include <cstring>

namespace demo_machine_test {

constexpr int kTableId = 61;
constexpr int32_t kPackage = 4275;
// Where the program keeps its game (the table's ROM adapter reads the same places).
constexpr uint16_t kStatus = 0x0383, kBall = 0x040D, kHighScores = 0x1C4D, kHighScoreSum = 0x1C6D;

class DemoMachineTest : public demo_table_fixture::DemoTableFrame<CPBTable> {
protected:
    void SetUp() override {
        DemoTableFrame::SetUp();
        if (HasFatalFailure()) return;
        Open("Belvardine");
        RegisterTableClasses();
        gNumPlayers = 1;
        gGameMode = 1;
        gGamePaused = 0;
        // The save holds the table's default high scores, as the front end's first start gives it.
        CPBSaveData::Reset();
        ASSERT_TRUE(HighScores_ReadTableEntries(kTableId, &CPBSaveData::Image()->highScores[kTableId]));
        ASSERT_EQ(CPBSaveData::Image()->highScores[kTableId].entries[4].score, 10000u);
    }
    void TearDown() override {
        // The game leaves the menus' stand-in on the initials screen and the start button held.
        TableMenuStub_Reset();
        gStartPressCountdown = 0;
        Emu_StopAllSounds();
        DemoTableFrame::TearDown();
    }

    void LoadMachine() {
        CPBTable* table = TableFactory_Create(kTableId);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(Load(table, "Belvardine", kPackage), 1) << mTrace.Text();
        ASSERT_TRUE(mTable->mEmulationRunning) << mTrace.Text();
    }

    // Table frames; the solenoids that were on in any of them.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            mTable->Update();
            for (int s = 1; s <= 32; ++s)
                if (Emu_GetSolenoid(s)) mFired.insert(s);
        }
    }
    void Close(int sw, int frames = 4) {
        mTable->SetSwitch(sw, 1);
        Frames(frames);
        mTable->SetSwitch(sw, 0);
        Frames(2);
    }
    void Drain() {
        for (int i = 0; i < mTable->mBallCount; ++i) {
            CPBBallBase* ball = mTable->mBalls[i];
            if (!ball || ball->mState != kPBBallInPlay) continue;
            ball->Deactivate();
            mTable->OnBallDrained(ball);
            return;
        }
        ADD_FAILURE() << "no ball in play to drain";
    }
    // A press of the machine's flipper button (1 left, 3 right), as the initials screen makes it;
    // the start button as the initials screen holds it.
    void Button(int button) {
        EmuHW.SetButtonSwitch(button, 1);
        Frames(2);
        EmuHW.SetButtonSwitch(button, 0);
        Frames(4);
    }
    void Start() {
        gStartPressCountdown = gStartPressLength;
        Frames(40);
    }
    static std::string Status() { return reinterpret_cast<const char*>(&WpcAddressSpace[kStatus]); }
    static uint64_t Score() { return EMUIO.PlayerScores[0].Value(); }
    static bool Lamp(int n) { // WPC lamp 10 x column + row
        const int bit = 8 * (n / 10 - 1) + n % 10 - 1;
        return (EMUIO.Lamps[bit / 8] >> (bit % 8)) & 1;
    }
    static bool SoundPlayed(int command) {
        for (int i = 0; i < Emu_SoundHistory.Count; ++i)
            if (Emu_SoundHistory.Commands[i] == command) return true;
        return false;
    }
    static bool HighScoreSumHolds() {
        unsigned sum = 0;
        for (int i = 0; i < 32; ++i) sum += WpcAddressSpace[kHighScores + i];
        return ((~sum) & 0xFFFF) ==
               unsigned(WpcAddressSpace[kHighScoreSum] << 8 | WpcAddressSpace[kHighScoreSum + 1]);
    }

    std::set<int> mFired;
};

TEST_F(DemoMachineTest, TheProgramPlaysAGameOnTheMachine) {
    LoadMachine();
    Frames(30);
    EXPECT_EQ(Status(), "GAME OVER");
    EXPECT_TRUE(Lamp(45)) << "the game over lamp";

    // The front end starts a game: the program serves a ball, which the table launches.
    ASSERT_EQ(mTable->StartNewGame(1), 1);
    Frames(10);
    EXPECT_EQ(Status(), "BALL IN PLAY");
    EXPECT_EQ(WpcAddressSpace[kBall], 1);
    EXPECT_TRUE(mFired.count(1)) << "the trough eject";
    EXPECT_EQ(mTable->CountBallsInPlay(), 1);
    EXPECT_EQ(mTable->mTrough.BallCount, 2);
    EXPECT_TRUE(Lamp(41)) << "player 1 up";

    // The player's left flipper button goes to the machine, whose program fires the left
    // flipper's coils, which raise the table's left flipper.
    gTableMenuStub.state = kMenuInGame;
    mFired.clear();
    mTable->mLeftFlipPulse = 8;
    Frames(8);
    EXPECT_TRUE(mFired.count(31) && mFired.count(32)) << "the left flipper's coils";
    EXPECT_FALSE(mFired.count(29) || mFired.count(30)) << "the right flipper's coils";
    ASSERT_NE(mTable->mFlippers[0], nullptr);
    EXPECT_GT(mTable->mFlippers[0]->mRaiseFraction, 0.0f) << "the left flipper follows its coils";
    EXPECT_EQ(mTable->mFlippers[1]->mRaiseFraction, 0.0f);
    Frames(20);

    // A stand-up target: 5,000, its lamp, its sound (a command with a sample of the table's own).
    Close(41);
    EXPECT_EQ(Score(), 5000u);
    EXPECT_TRUE(Lamp(11));
    EXPECT_TRUE(SoundPlayed(2));
    // The kick-out hole scores and kicks the ball out a second later.
    mFired.clear();
    mTable->SetSwitch(44, 1);
    Frames(40);
    EXPECT_EQ(Score(), 15000u);
    EXPECT_FALSE(mFired.count(3)) << "the ball is held a moment";
    Frames(40);
    EXPECT_TRUE(mFired.count(3)) << "the kick-out's solenoid";
    mTable->SetSwitch(44, 0);
    Frames(2);

    // The ball drains: a bonus of three counts at 1,000, then the second ball.
    Drain();
    Frames(150);
    EXPECT_EQ(Score(), 18000u);
    EXPECT_EQ(WpcAddressSpace[kBall], 2);
    EXPECT_EQ(mTable->CountBallsInPlay(), 1);
    for (int ball = 2; ball <= 3; ++ball) {
        Drain();
        Frames(150);
    }

    // Above high score 4 (10,000): the program asks for initials, entered with the flipper
    // buttons and start: right twice (C), start, start (A), right (B), start.
    ASSERT_EQ(Status(), "ENTER INITIALS");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    gTableMenuStub.state = kMenuEnterInitials;
    Button(3);
    Button(3);
    Start();
    Start();
    Button(3);
    Start();
    Frames(5);
    EXPECT_EQ(Status(), "GAME OVER");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&WpcAddressSpace[kHighScores + 24]), 3), "CAB");
    EXPECT_EQ(WpcAddressSpace[kHighScores + 24 + 5], 0x01) << "18,000 in BCD";
    EXPECT_EQ(WpcAddressSpace[kHighScores + 24 + 6], 0x80);
    EXPECT_TRUE(HighScoreSumHolds());
    // The table followed the game to its end and took the machine's table into the save.
    EXPECT_EQ(mTable->mGameState, kPBGameNone);
    const PBHighScoreRecord& saved = CPBSaveData::Image()->highScores[kTableId];
    EXPECT_TRUE(
        std::any_of(std::begin(saved.entries), std::end(saved.entries), [](const PBHighScoreEntry& e) {
            return e.score == 18000u && std::memcmp(e.initials, "CAB", 3) == 0;
        }));
}

TEST_F(DemoMachineTest, TheNvramKeepsAHighScoreTableWhoseChecksumHoldsAndResetsOneThatFails) {
    LoadMachine();
    Frames(10);
    // A table the save wrote into the machine survives the machine's restart ...
    std::memcpy(&WpcAddressSpace[kHighScores], "ZZZ", 3);
    ASSERT_TRUE(EmuHW.ReadGameStatus && EmuHW.WriteGameStatus);
    EmuHW.ReadGameStatus();
    EmuHW.WriteGameStatus(); // with its checksums
    Emu_Reset();
    Frames(10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&WpcAddressSpace[kHighScores]), 3), "ZZZ");
    // ... one whose checksum fails is replaced by the factory table.
    WpcAddressSpace[kHighScores + 4] ^= 0x11;
    Emu_Reset();
    Frames(10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&WpcAddressSpace[kHighScores]), 3), "AAA");
    EXPECT_EQ(WpcAddressSpace[kHighScores + 5], 0x25) << "250,000";
    EXPECT_TRUE(HighScoreSumHolds());
}

} // namespace demo_machine_test
