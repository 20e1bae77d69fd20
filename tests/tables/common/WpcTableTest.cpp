// The WPC layer: its display-text detector and the follower's gate, the launch timer, the added
// players, the shared override forms, and a game played on our game ROM on the real board.

#include "RigTables.h"

namespace wpc_table_test {

using namespace rig_tables;
using table_rig::RigTest;

class WpcTableTest : public RigTest<CPBTableRigWpc> {
protected:
    static void Write(uint16_t address, const std::string& text) {
        std::memcpy(&WpcAddressSpace[address], text.data(), text.size());
    }
    void Show(int frame, const char* text) {
        timeline.Text(frame, WpcAddressSpace, wpc_game_rom::kStatusText,
                      std::string(text) + std::string(16, ' '));
    }
};

TEST_F(WpcTableTest, TheDetectorsReadTheirTextsAtTheirAddresses) {
    struct Case {
        uint16_t address;
        const char* text;
        int kind;
        int at326, at386;
    };
    const Case cases[] = {
        {0x326, "TILT", 0, 1, 0},
        {0x326, "TILT WARNING", 0, 1, 0}, // further characters after the text
        {0x326, "tilt", 0, 0, 0},         // the case counts
        {0x386, "TILT", 0, 0, 1},
        {0x326, "GAME OVER", 1, 1, 0},
        {0x386, "GAME OVER", 1, 0, 1},
        {0x326, "SPIELENDE", 1, 1, 0},
        {0x326, "FIN DE PARTIE", 1, 1, 0},
        {0x326, "GAME OVE", 1, 0, 0},
        {0x326, "ENTER INITIALS", 2, 1, 0},
        {0x386, "INITIAL. EINGEBN", 2, 0, 1},
        {0x326, "ENTREZ INITIAL.", 2, 1, 0},
        {0x326, "TILT", 3, 0, 0}, // kinds 3 and above answer 0
        {0x326, "GAME OVER", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " kind " + std::to_string(c.kind));
        std::memset(&WpcAddressSpace[0x300], ' ', 0x100);
        Write(c.address, c.text);
        EXPECT_EQ(CPBWpcTable::IsDisplayTextShowing(c.kind), c.at326);
        EXPECT_EQ(CPBWpcTable::IsDisplayTextShowing386(c.kind), c.at386);
    }
    // A table's own address for the game over beside its text address (alphanumeric machines).
    WpcTableProfile alpha = kWpcProfile;
    alpha.textAddress = 0x385;
    alpha.gameOverTextAddress = 0x386;
    CPBWpcTable table(alpha);
    std::memset(&WpcAddressSpace[0x300], ' ', 0x100);
    Write(0x386, "GAME OVER");
    EXPECT_EQ(table.ShowsState(kRomStateGameOver), 1);
    Write(0x385, "TILT");
    EXPECT_EQ(table.ShowsState(kRomStateTilt), 1);
    EXPECT_EQ(table.ShowsState(kRomStateGameOver), 0);
}

// The first WPC group follows the machine only in a started game; the second always.
TEST_F(WpcTableTest, TheFollowerLatchesTiltGameOverAndInitialsUnderItsGate) {
    Play(2);
    EXPECT_EQ(mTable->mAddPlayersRequest, 1);
    EXPECT_EQ(mTable->mAddPlayersActive, 1);
    Show(0, "TILT");
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    EXPECT_EQ(mTable->mAddPlayersRequest, 0) << "the tilt started the missing players";
    Show(1, "ENTER INITIALS");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Show(2, "GAME OVER");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(gGameStarted, 0) << "the game ended";

    // Without a started game the follower takes nothing; a table that follows always does.
    EmuHW.MachineGameOver = 0;
    gTilted = 0;
    Write(wpc_game_rom::kStatusText, "TILT      ");
    T()->FollowGameState();
    EXPECT_EQ(gTilted, 0);
    WpcTableProfile always = kWpcProfile;
    always.follow = kWpcFollowAlways;
    CPBWpcTable second(always);
    second.FollowGameState();
    EXPECT_EQ(gTilted, 1);
}

TEST_F(WpcTableTest, NoTiltIsTakenWhileTheLaunchTimerRuns) {
    Play();
    mTable->LaunchBall(nullptr);
    EXPECT_EQ(T()->mLaunchTimer, 300);
    Show(0, "TILT");
    Frames(299);
    EXPECT_EQ(gTilted, 0);
    Frames(1);
    EXPECT_EQ(gTilted, 1) << "the 300th update after the launch";
}

TEST_F(WpcTableTest, OnePlayerAddsNoneAndFourPlayersAddThree) {
    for (int players : {1, 2, 4}) {
        SCOPED_TRACE(players);
        if (players == 1)
            Play(1);
        else
            StartGame(players);
        EXPECT_EQ(mTable->mAddPlayersRequest, players > 1 ? 1 : 0);
        EXPECT_EQ(mTable->mAddPlayersActive, players > 1 ? players - 1 : 0);
        EXPECT_EQ(gCabinetPresses.pressesLeft, players);
    }
}

TEST_F(WpcTableTest, Command0xFFStopsTheMusicChannel) {
    Play();
    Emu_PlaySoundCmd(0x50, 3, 31);
    ASSERT_EQ(Emu_IsChannelBusy(3), 1);
    EXPECT_EQ(CPBWpcTable::FilterMusicStop(0x51), 0x51);
    EXPECT_EQ(Emu_IsChannelBusy(3), 1);
    EXPECT_EQ(CPBWpcTable::FilterMusicStop(0xFF), 0);
    EXPECT_EQ(Emu_IsChannelBusy(3), 0);
    EXPECT_EQ(Emu_SoundChannels[3].Command, 0);
}

TEST_F(WpcTableTest, TheLampPassOf128LampsUsesOneRateAndSomeLampsSwitchAtOnce) {
    WpcTableProfile profile = kWpcProfile;
    profile.forms = kWpcLampLevels128;
    CPBWpcTable table(profile);
    table.mLightFadeRates[0] = 0.25f;
    table.mLightFadeRates[1] = 0.5f;
    table.mLampLevels[12] = 1.0f;
    table.mLampLevels[130] = 0.75f;
    std::memset(EMUIO.Lamps, 0, sizeof EMUIO.Lamps);
    for (int lamp : {10, 48, 130}) EMUIO.Lamps[lamp / 8] |= uint8_t(1 << (lamp % 8));
    table.UpdateLightLevels();
    EXPECT_EQ(table.mLampLevels[10], 0.25f);
    EXPECT_EQ(table.mLampLevels[12], 0.75f) << "falling by the rise rate";
    EXPECT_EQ(table.mLampLevels[48], 1.0f);
    EXPECT_EQ(table.mLampLevels[130], 0.75f) << "lamps from 128 on keep their level";
    table.UpdateLightLevels();
    EMUIO.Lamps[48 / 8] = 0;
    table.UpdateLightLevels();
    EXPECT_EQ(table.mLampLevels[48], 0.0f);
}

// Three tagged balls in a trough of the definition's size.
const WpcTableProfile kTaggedProfile = [] {
    WpcTableProfile p = kWpcProfile;
    p.forms = kWpcTaggedTrough | kWpcCameraResetWithoutHold;
    return p;
}();
class TaggedTroughTable : public CPBWpcTable {
public:
    explicit TaggedTroughTable(int = 0) : CPBWpcTable(kTaggedProfile) {}
};
class TaggedTroughTest : public RigTest<TaggedTroughTable> {};

TEST_F(TaggedTroughTest, TheTroughHoldsTheFirstThreeBallsTagged) {
    balls = 4;
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    ASSERT_EQ(mTable->FillTrough(), 1);
    EXPECT_EQ(mTable->mTrough.BallCount, 3);
    EXPECT_EQ(mTable->mTrough.PositionCount, 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mTable->mTrough.Tag[i], i + 1) << i;
    EXPECT_EQ(mTable->mTrough.PositionSwitch[3], 34);

    // The camera resets while no ball is active and the multiball camera is off, whatever the
    // camera hold timer; a player index outside 0 to 3 reads player 0.
    mTable->mCameraHoldTimer = 2000;
    mTable->mCurrentPlayer = 7;
    EXPECT_EQ(mTable->CanResetCamera(), 1);
    CPBPlayerInfo::Instance()->Record(0).multiballCamera = 1;
    EXPECT_EQ(mTable->CanResetCamera(), 0);
    CPBPlayerInfo::Instance()->Record(0).multiballCamera = 0;
    mTable->mBalls[2]->mState = kPBBallInPlay;
    EXPECT_EQ(mTable->CanResetCamera(), 0);
}

// A game of our game ROM on the real board: the table starts it, the machine serves the balls and
// shows its texts, and the table ends the game once when the machine shows its game over.
TEST_F(WpcTableTest, PlaysAGameOnTheMachineAndEndsItOnce) {
    balls = 2;
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    Frames(3);
    EXPECT_TRUE(CPBWpcTable::TextShows(wpc_game_rom::kStatusText, "GAME OVER"));
    gNumPlayers = 1;
    gGameMode = 1;
    mTable->StartNewGame(1);
    Frames(2);
    ASSERT_EQ(mTable->mGameState, kPBGameBallInPlay);
    EXPECT_TRUE(CPBWpcTable::TextShows(wpc_game_rom::kStatusText, "PLAYER UP"));
    for (int ball = 0; ball < 2; ++ball) {
        // A ball stays in play longer than the trough's eject hold-off (500 ms).
        Frames(40);
        ASSERT_EQ(DrainBall(), 1) << ball;
    }
    Frames(100);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(T()->gameOvers, 1);
    EXPECT_EQ(gGameStarted, 0);
    EXPECT_EQ(mTable->mGameState, kPBGameNone);
}

// On the real board the start presses of a two-player game make the machine count both players;
// the request to add players then settles.
TEST_F(WpcTableTest, TheMachineCountsThePlayersTheTableAdds) {
    balls = 2;
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    Frames(3);
    gNumPlayers = 2;
    gGameMode = 1;
    mTable->StartNewGame(1);
    EXPECT_EQ(mTable->mAddPlayersRequest, 1);
    EXPECT_EQ(mTable->mAddPlayersActive, 1);
    Frames(60);
    EXPECT_EQ(WpcAddressSpace[wpc_game_rom::kPlayers], 2);
    Frames(70);
    EXPECT_EQ(mTable->mAddPlayersActive, 0) << "settled once the machine counted both";
    EXPECT_EQ(gCabinetPresses.pressesLeft, 0);
}

} // namespace wpc_table_test

namespace wpc_table_test {

class WpcAlphaTest : public RigTest<rig_tables::CPBTableRigWpcAlpha> {};

// The second group of WPC tables: texts at 0x385 and the game over at 0x386, followed also
// without a game, a drained ball recorded without its tag, and goals from both segment rows.
TEST_F(WpcAlphaTest, TheSecondFrameFollowsAlwaysAndReadsItsSegmentRows) {
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    UseTimeline();
    std::memcpy(&WpcAddressSpace[0x385], "TILT", 4);
    T()->FollowGameState();
    EXPECT_EQ(gTilted, 1) << "no game needed";
    std::memcpy(&WpcAddressSpace[0x385], " GAME OVER", 10);
    T()->FollowGameState();
    EXPECT_EQ(EmuHW.MachineGameOver, 1);

    std::memset(&WpcAddressSpace[0x380], ' ', 0x20);
    StartGame();
    std::vector<uint16_t> rows(rig_tables::kJackpotRows.begin(), rig_tables::kJackpotRows.end());
    rows[20] = 0;
    timeline.Alpha(0, 0, std::vector<uint16_t>(rows.begin(), rows.begin() + 16));
    timeline.Alpha(0, 1, std::vector<uint16_t>(rows.begin() + 16, rows.end()));
    Frames(1);
    EXPECT_FALSE(HasGoal(0)) << "one position of the second row differs";
    timeline.Alpha(1, 1, {rig_tables::kJackpotRows[20]}, 4);
    Frames(1);
    EXPECT_TRUE(HasGoal(0));

    mTable->FillTrough();
    const int before = mTable->mTrough.BallCount;
    mTable->mTrough.BallCount = 0;
    mTable->OnBallDrained(mTable->mBalls[1]);
    EXPECT_EQ(mTable->mTrough.Tag[0], 0) << "no tag";
    EXPECT_GT(before, 0);
}

// The font of the goal texts has every digit and letter: a text with a 7, 8, 9 or Q matched
// nothing before, as those were blank. O and 0, S and 5 share their segments.
TEST(WpcAlphaFont, EveryDigitAndLetterHasItsSegments) {
    const std::string characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (char c : characters) {
        EXPECT_NE(WpcAlpha_Segments(c), 0) << c;
        for (char d : characters) {
            const bool shared = (c == '0' && d == 'O') || (c == '5' && d == 'S');
            if (c < d && !shared) {
                EXPECT_NE(WpcAlpha_Segments(c), WpcAlpha_Segments(d)) << c << " and " << d;
            }
        }
    }
    std::vector<uint16_t> row;
    WpcAlpha_AddRow(row, "789Q", 4);
    EXPECT_EQ(row, (std::vector<uint16_t>{0x0007, 0x087F, 0x086F, 0x103F}));
}

} // namespace wpc_table_test
