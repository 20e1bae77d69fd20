// Our System 11 game program (tests/fixtures/roms/sys11_game.asm) on the board alone, with a
// data file made for table 101's machine: credits from the coin switch when the data says the
// game is not on free play, the trough's eject again while the ball stays home, and the flipper
// relay with the game.

#include "boards/BoardTestSupport.h"

#include "RomGameData.h"
#include "boards/Sys11Board.h"
#include "emu/core/EmuSwitches.h"
#include "support/tables/GamePrograms.h"

#include <cstring>

namespace sys11_game_program_test {

constexpr int kTable = 101;
constexpr int kStart = 3, kCoin = 9, kTarget = 41;
constexpr uint16_t kPlayerIndex = 0xA9; // table 101's adapter reads the player here

class Sys11GameProgramTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        std::memset(&Sys11_Board, 0, sizeof(Sys11_Board));
    }

    // The program with a data file of two trough switches (31, 32), the eject on solenoid 1, no
    // shows, free play or not; the machine started with both balls home.
    void Boot(bool freePlay) {
        RomGameTable t;
        t.tableId = kTable;
        t.family = EmuFamily::Sys11;
        t.className = "the board test";
        t.startSwitch = kStart;
        t.tiltSwitch = 14;
        t.coinSwitch = freePlay ? 0 : kCoin;
        t.troughSwitches = {31, 32};
        t.ejectSolenoid = 1;
        t.quietSwitches = {kStart, 14, kCoin, 31, 32};
        t.freePlay = freePlay;
        ASSERT_EQ(Sys11_GamePlaces(kTable, &t.places), 1);
        std::string error;
        std::vector<uint8_t> data;
        ASSERT_EQ(RomGameData_Encode(t, &data, &error), 1) << error;
        const GameProgram* program = GameProgram_Of(EmuFamily::Sys11);
        ASSERT_NE(program, nullptr);
        mImage = GameProgram_Image(*program, &error);
        ASSERT_FALSE(mImage.empty()) << error;
        ASSERT_EQ(RomGameData_Place(mImage, data, &error), 1) << error;
        Sys11_RomPieces[0] = {mImage.data() + 0x4000, 0x4000, 0x4000};
        Sys11_RomPieces[1] = {mImage.data() + 0x8000, 0x8000, 0x8000};
        StartTable(Sys11_TableSetup, kTable);
        Emu_SetSwitch(31, 1);
        Emu_SetSwitch(32, 1);
        Step(10);
    }
    // Steps of the machine, counting the pulses of the eject solenoid (1).
    void Steps(int n) {
        for (int s = 0; s < n; ++s) {
            Step();
            const bool on = EMUIO.Solenoids[0] & 1;
            mEjects += on && !mEjectOn;
            mEjectOn = on;
        }
    }
    void Press(int n) {
        Emu_PulseSwitch(n, 50);
        Steps(6);
    }
    bool InGame() const { return Sys11_Board.Memory[kPlayerIndex] == 0; }

    std::vector<uint8_t> mImage;
    int mEjects = 0;
    bool mEjectOn = false;
};

TEST_F(Sys11GameProgramTest, WithoutFreePlayAStartTakesACreditFromTheCoinSwitch) {
    Boot(false);
    Press(kStart);
    EXPECT_FALSE(InGame()) << "no credit: the start is refused";
    Press(kCoin);
    Press(kCoin);
    Press(kStart);
    EXPECT_TRUE(InGame()) << "a credit starts the game";
    // A second start on ball 1 adds a player with the second credit; a third has none.
    Press(kStart);
    Press(kStart);
    EXPECT_EQ(Sys11_Board.Memory[0x686], 2) << "two players (table 101 keeps the count itself)";
}

TEST_F(Sys11GameProgramTest, TheEjectFiresAgainWhileTheBallStaysInTheTroughAndTheFlippersFollowTheGame) {
    Boot(true);
    EXPECT_EQ(Sys11_Block.FlipperEnable, 0u) << "the flipper relay is off in attract mode";
    Press(kStart);
    EXPECT_TRUE(InGame());
    EXPECT_EQ(Sys11_Block.FlipperEnable, 1u) << "the flipper relay is on in a game";
    Steps(10);
    EXPECT_EQ(mEjects, 1) << "the start served the first ball";
    // The ball never leaves the trough: the machine tries again after about two seconds.
    Steps(90);
    EXPECT_EQ(mEjects, 1);
    Steps(60);
    EXPECT_EQ(mEjects, 2) << "the eject is tried again";
    // The ball leaves; a switch scores 1,000.
    Emu_SetSwitch(32, 0);
    Steps(3);
    Press(kTarget);
    EXPECT_EQ(Sys11_Board.Memory[SYS11_PLAYER_SCORES + 2], 0x10);
    Steps(150);
    EXPECT_EQ(mEjects, 2) << "a ball that left the trough is not served again";
    // It drains: every trough switch closed ends the ball; after its bonus the next one is served.
    Emu_SetSwitch(32, 1);
    Steps(60);
    EXPECT_EQ(mEjects, 3) << "ball 2 is served";
    EXPECT_EQ(Sys11_Board.Memory[0x38] & 0x0F, 2);
}

} // namespace sys11_game_program_test
