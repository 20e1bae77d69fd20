// The Gottlieb layer on a System 80 and a System 3 fixture class: the ROM pieces checked before the
// set-up, the game start with the players hook and the pulse schedule, the two followers, the
// System 80 sound prefixes and the System 3 music fade, the player changes and the shared slots.

#include "RigTables.h"

#include "boards/GSys3.h"
#include "boards/GSys80.h"
#include "table/TableLoadReason.h"

namespace gottlieb_table_test {

using namespace rig_tables;
using table_rig::RigTest;

using Sys80Test = RigTest<CPBTableRigSys80>;
using Sys3Test = RigTest<CPBTableRigSys3>;

// Init is called on a bare table without LoadClass, so the ROM pieces are not there to be found.
// It must return 0, leave a reason naming the piece, and touch no machine state.
TEST_F(Sys80Test, AMissingRomPieceFailsInitBeforeTheMachineIsSetUp) {
    auto* table = new CPBTableRigSys80();
    mTable = table;
    table->mEmulated = 1;
    EXPECT_EQ(table->Init(), 0);
    EXPECT_NE(std::string(TableLoad_Reason())
                  .find("its CPU ROM image piece (3160:0) cannot be loaded: put it in its package"),
              std::string::npos)
        << TableLoad_Reason();
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "the core's Init did not run";
    EXPECT_EQ(GSys80_RomPieces.Image[0].Data, nullptr);
}

// The expected delays come from the schedule in kSys80Profile: gaps 270, 90, 90, press length 150,
// and 510 before the added players. All cases run on one loaded table, so StartNewGame must
// overwrite what the game before left.
TEST_F(Sys80Test, ANewGameHandsTheMachineItsPlayersAndPressesStartOnTheTablesSchedule) {
    struct Case {
        int players, mode;
        int firstDelay, addRequest;
    };
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    for (const Case& c : {Case{1, 1, 1, 0}, Case{2, 1, 1, 1}, Case{3, 5, 60, 1}}) {
        SCOPED_TRACE(c.players);
        gNumPlayers = c.players;
        gGameMode = c.mode;
        mTable->StartNewGame(1);
        // The players hook writes the count into the machine's own RAM; the System 3 fixture turns
        // it off with kGtbNoPlayersHook.
        EXPECT_EQ(GSys80_Memory[0xBF], c.players) << "the players hook";
        EXPECT_EQ(gCabinetPresses.pressesLeft, c.players);
        EXPECT_EQ(gCabinetPresses.delayFrames, c.firstDelay);
        EXPECT_EQ(gCabinetPresses.perPressDelay[0], 270);
        EXPECT_EQ(gCabinetPresses.perPressDelay[2], 90);
        EXPECT_EQ(gStartButtonHold, 150);
        EXPECT_EQ(mTable->mAddPlayersTimer, 510);
        EXPECT_EQ(mTable->mAddPlayersRequest, c.addRequest);
        // The first player is not an added one: three players give 2, a single player gives 0.
        EXPECT_EQ(mTable->mAddPlayersActive, c.players - 1);
    }
    EXPECT_EQ(gStartPressLength, 125);
    EXPECT_EQ(mTable->mScoreRollsAt100M, 1);
}

TEST_F(Sys80Test, TheFollowerTakesTheTiltFromItsLampAndRamTextAndTheInitialsFromTheRows) {
    Play(2);
    struct Case {
        bool lamp;
        uint16_t address;
        bool running;
        bool tilted;
    };
    // Each of the four text addresses tilts when lamp 1 is lit and the game runs. The last three
    // cases take away one condition each: the lamp, the exact address (3 is one byte off), the
    // running game.
    const Case cases[] = {{true, 2, true, true},  {true, 14, true, true},  {true, 22, true, true},
                          {true, 34, true, true}, {false, 2, true, false}, {true, 3, true, false},
                          {true, 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        gTilted = 0;
        // Set before each case so that a tilt can be seen to drop the request for the missing
        // players.
        mTable->mAddPlayersRequest = 1;
        // Blanks wipe the text of the case before. Without this the words left at 14, 22 and 34
        // would still tilt the case at address 3.
        std::memset(GSys80_Memory, ' ', 64);
        std::memcpy(&GSys80_Memory[c.address], "TILT", 4);
        Emu_SetLamp(1, c.lamp ? 1 : 0);
        gGameRunning = c.running ? 1 : 0;
        T()->FollowGameState();
        EXPECT_EQ(gTilted, c.tilted ? 1 : 0);
        EXPECT_EQ(mTable->mAddPlayersRequest, c.tilted ? 0 : 1);
    }
    // The last case left the game not running.
    gGameRunning = 1;
    std::vector<uint16_t> row(kInitialsSegments.begin(), kInitialsSegments.end());
    // The detector wants each position to match: the row short of position 3 is refused, and
    // filling in that one code a frame later completes it.
    row[3] = 0; // one segment off
    timeline.Alpha(0, 0, row);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    timeline.Alpha(1, 0, {kInitialsSegments[3]}, 3);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    // The table's own game over (lamp 5) ends the game.
    timeline.Lamp(2, 5, true);
    // CPBTableRigSys80::ShowsState answers the game over question from lamp 5, and the follower
    // then ends the game.
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(gGameStarted, 0);
}

// Commands 29 and 30 are prefixes: the next command is replaced by the machine's last sound byte
// plus 256 or 512. Command 31 cancels a pending prefix. The prefixes themselves do not reach
// OnSoundCommand, so seven commands leave three entries in heard.
TEST_F(Sys80Test, ThePrefixCommandsPlayTheMachinesLastSoundByteFurtherOn) {
    Play();
    auto send = [&](int frame, int command, int lastByte = 0) {
        // The byte is queued ahead of its command because the filter reads it when the command
        // arrives.
        timeline.At(frame, [=] { GSys80_Block.LastSoundCommand = uint8_t(lastByte); });
        timeline.Sound(frame, command);
    };
    send(0, 29);
    send(1, 5, 0x44); // 0x44 + 256
    send(2, 30);
    send(3, 9, 0xFF); // 0xFF + 512
    send(4, 30);
    send(5, 31);      // nothing, and the prefix is gone
    send(6, 7, 0x10); // itself
    Frames(7);
    // 0x44 + 256 is 324 and 0xFF + 512 is 767; 7 plays as itself because 31 cleared the prefix,
    // and its last byte 0x10 is ignored.
    EXPECT_EQ(T()->heard, (std::vector<int>{0x44 + 256, 0xFF + 512, 7}));
    // Goals from a closing switch (before the switch reaches the machine) and a sound call.
    mTable->SetSwitch(45, 1);
    EXPECT_FALSE(HasGoal(0));
    // The lamp bit is written directly, as SetSwitch checks the goal at once and no frame runs in
    // between.
    EMUIO.Lamps[21 / 8] |= 1 << (21 % 8);
    mTable->SetSwitch(45, 1);
    send(7, 0x20);
    Frames(1);
    // Bit 0 is the switch goal, bit 1 the sound goal from command 0x20.
    EXPECT_EQ(GoalMask(), 3u);
}

// The table counts players from 0, the machine from 1. A change shows the next-player screen and
// returns 0, except when play passes back to the first player while the last player's ball is
// already the final one; then it returns 1 with no screen. The player is updated either way.
TEST_F(Sys80Test, APlayerChangeShowsItsScreenUnlessTheLastPlayerIsOnTheLastBall) {
    Play(2);
    // With three balls a game, the last player on ball 3 gets no screen and on ball 2 does.
    EmuHW.GetMaxBalls = [] { return 3; };
    struct Case {
        int tablePlayer, machinePlayer, lastPlayersBall;
        bool screen;
    };
    for (const Case& c : {Case{0, 2, 0, true}, Case{1, 1, 3, false}, Case{1, 1, 2, true}}) {
        SCOPED_TRACE(c.machinePlayer);
        mTable->mCurrentPlayer = c.tablePlayer;
        EMUIO.CurrentPlayer = uint8_t(c.machinePlayer);
        // In a two-player game index 1 is the last player.
        EMUIO.PlayerBall[1] = uint8_t(c.lastPlayersBall);
        gTableMenuStub.requested = -1;
        gGamePaused = 0;
        EXPECT_EQ(mTable->UpdateCurrentPlayer(), c.screen ? 0 : 1);
        EXPECT_EQ(mTable->mCurrentPlayer, c.machinePlayer - 1);
        EXPECT_EQ(gTableMenuStub.requested, c.screen ? kMenuNextPlayer : -1);
    }
    // The last case asks for the screen, so the global pause flag is cleared for whatever runs
    // next.
    gGamePaused = 0;
}

TEST_F(Sys3Test, TheFollowerNeedsTheTiltSolenoidAndTextAndTheGameOverEndsTheGameOnce) {
    Play();
    EXPECT_EQ(EMUIO.GI[0], 8) << "GI string 0 at the start";
    struct Case {
        bool solenoid;
        uint32_t address;
        bool tilted;
    };
    // The tilt needs solenoid 30 and the text at one of four addresses. The last two cases lack
    // the solenoid or use the wrong address.
    for (const Case& c : {Case{true, 0x2B, true}, Case{true, 0x37, true}, Case{true, 0x3F, true},
                          Case{true, 0x4B, true}, Case{false, 0x2B, false}, Case{true, 0x29, false}}) {
        SCOPED_TRACE(c.address);
        gTilted = 0;
        std::memset(GSys3_Memory, ' ', 0x60);
        std::memcpy(&GSys3_Memory[c.address], "TILT", 4);
        // Assigned rather than or-ed, so a case without the solenoid also clears the bit of the
        // case before.
        EMUIO.Solenoids[30 / 8] = uint8_t(c.solenoid ? 1 << (30 % 8) : 0);
        T()->FollowGameState();
        EXPECT_EQ(gTilted, c.tilted ? 1 : 0);
    }
    timeline.Text(0, GSys3_Memory, 0x29, "ENTER INITIALS");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    timeline.Sound(1, 0x70);
    // The game over flag stays set through these 600 frames, yet GameOver must run only once.
    Frames(600);
    EXPECT_EQ(T()->gameOvers, 1);
    EXPECT_EQ(gGameStarted, 0);
}

// A table with a display CPU reads its own texts in that CPU's RAM.
TEST_F(Sys3Test, ATablesOwnTextsInTheDisplayCpusRam) {
    // The rows are in the order tilt, game over, initials, and a state may list several places;
    // one match is enough. It is static because the profile keeps only its address.
    static const GottliebStateTexts texts = {.texts = {{{0x28E, "TILT"}},
                                                       {{0x26E, "GAME OVER"}},
                                                       {{0x26E, "Enter Initials"}, {0x258, "INITIALS"}}},
                                             .displayCpu = 1};
    GottliebTableProfile profile = kSys3Profile;
    profile.texts = &texts;
    CPBGottliebTable table(profile);
    struct Case {
        uint16_t address;
        const char* text;
        bool solenoid;
        int kind;
        int shows;
    };
    // Only the tilt also asks for the solenoid. The comparison is case-sensitive, so the capitals
    // in the last case do not match "Enter Initials".
    const Case cases[] = {
        {0x28E, "TILT", true, kRomStateTilt, 1},
        {0x28E, "TILT", false, kRomStateTilt, 0},
        {0x26E, "GAME OVER", false, kRomStateGameOver, 1},
        {0x26E, "Enter Initials", false, kRomStateInitials, 1},
        {0x258, "INITIALS", false, kRomStateInitials, 1},
        {0x26E, "ENTER INITIALS", false, kRomStateInitials, 0},
    };
    for (const Case& c : cases) {
        // Clears the whole span the texts use. Otherwise "INITIALS" left at 0x258 would make the
        // last case show.
        std::memset(&GSys3Dmd_Memory[0x250], ' ', 0x50);
        std::memcpy(&GSys3Dmd_Memory[c.address], c.text, std::strlen(c.text));
        // No machine is set up: without its solenoid map, logical solenoid 30 is bit 29.
        EMUIO.Solenoids[29 / 8] = uint8_t(c.solenoid ? 1 << (29 % 8) : 0);
        EXPECT_EQ(table.ShowsState(c.kind), c.shows) << c.text;
    }
}

TEST_F(Sys3Test, TheMusicFadeAndTheSharedSlots) {
    Play();
    EXPECT_EQ(gCabinetPresses.perPressDelay[0], 180);
    EXPECT_EQ(mTable->mAddPlayersTimer, 420);
    // Command 136 fades the playing music out over 15 s and holds the fade.
    Emu_PlaySoundCmd(0x50, 3, 31);
    timeline.Sound(0, 136);
    Frames(1);
    EXPECT_EQ(VoiceOf(3).fadePercent, 0);
    EXPECT_EQ(VoiceOf(3).fadeMs, 15000);
    EXPECT_EQ(Emu_SoundChannels[3].FadeHold, 1);
    // A drained ball ends the initials entry; the trough takes the first three balls.
    EmuHW.MachineEnterInitials = 1;
    mTable->OnBallDrained(nullptr);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    ASSERT_EQ(mTable->FillTrough(), 1);
    EXPECT_EQ(mTable->mTrough.BallCount, 3);
    EXPECT_EQ(mTable->CanResetCamera(), 1) << "no ball in play";
    // One ball marked in play is enough to refuse the camera reset.
    mTable->mBalls[0]->mState = kPBBallInPlay;
    EXPECT_EQ(mTable->CanResetCamera(), 0);
    // The ratio of the two CPUs goes back to 0 at the shutdown.
    GSys3_DmdRatio = 4;
    mTable->Shutdown();
    EXPECT_EQ(GSys3_DmdRatio, 0);
}

} // namespace gottlieb_table_test
