/*
 * Checks that the WPC adapters move scores, initials, player, ball and switches correctly between
 * the emulated RAM and EMUIO, for every adapter row and for some single tables. The row tests
 * plant known bytes in WpcAddressSpace, call the EmuHW hooks and compare both sides. Later tests
 * drive the table-specific toys through writes to 0x3FE0, and the sound-volume hooks and saved
 * state through direct calls. A table must be selected or started before its hooks are used,
 * because set-up fills EmuHW and WpcAdapter_Current. All tests work on the same globals, which the
 * fixture puts back around each test.
 */
#include "boards/WpcFixture.h"

#include "boards/BoardCommon.h"
#include "boards/RomAdapters.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Takes 0 to 99 and puts the tens in the high nibble: 47 becomes 0x47. From 160 on the tens no
// longer fit their nibble, so PutScore reduces its pairs modulo 100 first.
uint8_t Bcd(int v) {
    return static_cast<uint8_t>(((v / 10) << 4) | (v % 10));
}

// The block runs from first up to, but not including, end; its checksum is stored at end, high
// byte first. The sum comes from the adapter's own function, so this proves that the stored value
// is current and in its place, not that the formula is right.
bool ChecksumHolds(uint16_t first, uint16_t end) {
    const uint16_t c = RomAdapter_BlockChecksum(WpcAddressSpace + first, end - first);
    return WpcAddressSpace[end] == (c >> 8) && WpcAddressSpace[end + 1] == (c & 0xFF);
}

// A score of n packed-BCD bytes at address, made of the digit pairs seed, seed + 1, ...
uint64_t PutScore(uint16_t address, int n, int seed) {
    uint64_t value = 0;
    for (int k = 0; k < n; ++k) {
        // Steps of 7 make neighbouring bytes differ, so a shifted or swapped byte changes the
        // value. Seed 91 with five bytes gives the pairs 91, 98, 05, 12, 19 and the value
        // 9198051219, most significant pair first.
        const int pair = (seed + 7 * k) % 100;
        WpcAddressSpace[address + k] = Bcd(pair);
        value = value * 100 + pair;
    }
    return value;
}

} // namespace

class WpcAdaptersTest : public WpcTest {
protected:
    // The adapters of a table without starting its machine.
    void SelectTable(int tableId) {
        EmuHW_ClearFromInitialized();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on and reports further failures.
        ASSERT_EQ(Wpc_TableSetup(tableId), 1);
        ASSERT_NE(WpcAdapter_Current, nullptr);
    }
};

TEST_F(WpcAdaptersTest, EveryRowHasTheWpcRamLayout) {
    ASSERT_EQ(WpcAdapter_Rows().size(), Wpc_TableRows().size());
    for (const WpcAdapterRow& r : WpcAdapter_Rows()) {
        SCOPED_TRACE(r.TableId);
        const WpcTableRow* table = Wpc_FindTableRow(r.TableId);
        ASSERT_NE(table, nullptr);
        const int n = r.ScoreBytes;
        EXPECT_EQ(n, table->ScoreBytes);
        // The grand champion follows the high-score table and its checksum.
        EXPECT_EQ(r.Champion, r.HighScores + 4 * (n + 3) + 2);
        // The champion block is three initials and n score bytes, directly followed by its
        // checksum. With n = 5 the checksum is at Champion + 8; table 14 has a longer block, with
        // the checksum at Champion + 32.
        EXPECT_EQ(r.ChampionChecksum, r.TableId == 14 ? r.Champion + 32 : r.Champion + 3 + n);
        EXPECT_LT(r.Adjustment, r.AdjustmentChecksum);
        EXPECT_LE(r.AdjustmentChecksum - r.Adjustment, 8);
        // Four player scores, each with one extra byte after it, must end before the high-score
        // table begins, or the writes below would overlap.
        EXPECT_LT(r.PlayerScores + 4 * (n + 1), r.HighScores);
    }
}

TEST_F(WpcAdaptersTest, ReadWriteRoundTripsForEveryRow) {
    for (const WpcAdapterRow& r : WpcAdapter_Rows()) {
        SCOPED_TRACE(r.TableId);
        SelectTable(r.TableId);
        // Cleared after the set-up, so that what the adapter reads can only be what this test
        // plants.
        std::memset(WpcAddressSpace, 0, 0x2000);
        std::memset(&EMUIO, 0, sizeof(EMUIO));
        const int n = r.ScoreBytes;
        uint64_t players[4], scores[4];
        for (int p = 0; p < 4; ++p)
            players[p] = PutScore(static_cast<uint16_t>(r.PlayerScores + p * (n + 1)), n, 11 + p);
        for (int i = 0; i < 4; ++i) {
            const uint16_t entry = static_cast<uint16_t>(r.HighScores + i * (n + 3));
            // Each entry gets letters of its own (ABC, DEF, GHI, JKL), so an entry read from the
            // wrong place shows.
            for (int k = 0; k < 3; ++k) WpcAddressSpace[entry + k] = static_cast<uint8_t>('A' + 3 * i + k);
            scores[i] = PutScore(static_cast<uint16_t>(entry + 3), n, 40 + 3 * i);
        }
        for (int k = 0; k < 3; ++k) WpcAddressSpace[r.Champion + k] = static_cast<uint8_t>('X' + k);
        const uint64_t champion = PutScore(static_cast<uint16_t>(r.Champion + 3), n, 91);
        WpcAddressSpace[r.Player] = 2;
        // Where a table keeps a ball number, it is in the byte after the player number.
        if (r.HasBall) WpcAddressSpace[r.Player + 1] = 3;
        const uint16_t tableSum = static_cast<uint16_t>(r.HighScores + 4 * (n + 3));
        WpcAddressSpace[tableSum] = WpcAddressSpace[r.ChampionChecksum] = 0xEE; // wrong before
        uint8_t before[0x2000];
        // Taken before ReadGameStatus, so the comparison below also catches a read that changes
        // the RAM.
        std::memcpy(before, WpcAddressSpace, sizeof(before));

        EmuHW.ReadGameStatus();
        for (int p = 0; p < 4; ++p) EXPECT_EQ(EMUIO.PlayerScores[p].Value(), players[p]) << p;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(EMUIO.HighScores[i].Value(), scores[i]) << i;
            EXPECT_EQ(EMUIO.HighScoreInitials[i][0], 'A' + 3 * i);
            EXPECT_EQ(EMUIO.HighScoreInitials[i][3], 0);
        }
        EXPECT_STREQ(EMUIO.ChampionInitials, "XYZ");
        EXPECT_EQ(EMUIO.ChampionScore.Value(), champion);
        EXPECT_EQ(EMUIO.CurrentPlayer, 2);
        // Players count from 1 and the array from 0, so player 2's ball is at index 1. Without a
        // ball byte the entry keeps the zero from the memset.
        EXPECT_EQ(EMUIO.PlayerBall[1], r.HasBall ? 3 : 0);

        // Written straight back: only the two checksums change, and now they hold.
        EmuHW.WriteGameStatus();
        for (int a = 0; a < 0x2000; ++a) {
            if (a == tableSum || a == tableSum + 1 || a == r.ChampionChecksum || a == r.ChampionChecksum + 1)
                continue;
            // ASSERT ends the test at the first differing byte instead of reporting up to 8192 of
            // them.
            ASSERT_EQ(WpcAddressSpace[a], before[a]) << std::hex << a;
        }
        EXPECT_TRUE(ChecksumHolds(r.HighScores, tableSum));
        EXPECT_TRUE(ChecksumHolds(r.Champion, r.ChampionChecksum));

        // A changed initial and score reach the RAM with checksums that still hold.
        EMUIO.HighScoreInitials[2][1] = 'Q';
        // Nine digits need at least five packed-BCD bytes, so a row with fewer could not give this
        // value back.
        EMUIO.ChampionScore.Set(123456789);
        EmuHW.WriteGameStatus();
        EXPECT_EQ(WpcAddressSpace[r.HighScores + 2 * (n + 3) + 1], 'Q');
        EXPECT_TRUE(ChecksumHolds(r.HighScores, tableSum));
        EXPECT_TRUE(ChecksumHolds(r.Champion, r.ChampionChecksum));
        EmuHW.ReadGameStatus();
        EXPECT_EQ(EMUIO.ChampionScore.Value(), 123456789u);

        // The balls-per-game adjustment keeps its block checksum.
        EmuHW.SetAdjustment(4);
        EXPECT_EQ(WpcAddressSpace[r.Adjustment], 4);
        EXPECT_TRUE(ChecksumHolds(r.Adjustment, r.AdjustmentChecksum));

        // No ReadGameStatus comes between, so the hook has to take the count from the RAM itself.
        WpcAddressSpace[r.Players] = 3;
        EXPECT_EQ(EmuHW.GetNumPlayers(), 3);
        // Address 0 means that the table has no balls-per-game byte; the hook then answers 1.
        if (r.Balls) {
            WpcAddressSpace[r.Balls] = 5;
            EXPECT_EQ(EmuHW.GetMaxBalls(), 5);
        } else {
            EXPECT_EQ(EmuHW.GetMaxBalls(), 1);
        }
        EXPECT_EQ(EmuHW.GetClockAddress(), r.Clock);
    }
}

// A game program of ours keeps its game where the places say; the adapter reads it from there.
TEST_F(WpcAdaptersTest, TheGamePlacesAreWhereTheAdapterReadsTheGame) {
    // The round-trip test plants its data by the adapter row's addresses. Here they come from
    // BoardGamePlaces, so the two descriptions of the same RAM are held against each other and
    // must be changed together.
    for (const WpcAdapterRow& r : WpcAdapter_Rows()) {
        SCOPED_TRACE(r.TableId);
        BoardGamePlaces p;
        ASSERT_EQ(EmuSetup_GamePlaces(r.TableId, &p), 1);
        SelectTable(r.TableId);
        std::memset(WpcAddressSpace, 0, 0x2000);
        std::memset(&EMUIO, 0, sizeof(EMUIO));
        const int n = p.ScoreBytes;
        uint64_t players[4], scores[4];
        for (int i = 0; i < 4; ++i) {
            players[i] = PutScore(static_cast<uint16_t>(p.Scores + i * p.ScoreStride), n, 20 + i);
            scores[i] = PutScore(static_cast<uint16_t>(p.HighScores + i * p.HighScoreStride), n, 60 + i);
            // Entry i starts at the letter 'K' + i: KLM, LMN, MNO, NOP. The initials have a stride
            // of their own, as they need not lie next to the scores.
            for (int k = 0; k < 3; ++k)
                WpcAddressSpace[p.HighScoreInitials + i * p.InitialsStride + k] =
                    static_cast<uint8_t>('K' + i + k);
        }
        // Player 3 (its number) on ball 2 of a game of three players with four balls.
        WpcAddressSpace[p.PlayerIndex] = 3;
        // As with MaxBalls below, a place of 0 means that the table has none, and address 0 must
        // not be written.
        if (p.Ball) WpcAddressSpace[p.Ball] = 2;
        WpcAddressSpace[p.Players] = 3;
        if (p.MaxBalls) WpcAddressSpace[p.MaxBalls] = 4;
        EmuHW.ReadGameStatus();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(EMUIO.PlayerScores[i].Value(), players[i]) << i;
            EXPECT_EQ(EMUIO.HighScores[i].Value(), scores[i]) << i;
            const char initials[4] = {char('K' + i), char('L' + i), char('M' + i), 0};
            EXPECT_STREQ(EMUIO.HighScoreInitials[i], initials) << i;
        }
        // The player byte holds the number itself, 3 for player 3, and not an index from 0.
        EXPECT_EQ(p.PlayerFromOne, 1);
        EXPECT_EQ(EMUIO.CurrentPlayer, 3);
        EXPECT_EQ(EMUIO.PlayerBall[2], r.HasBall ? 2 : 0);
        EXPECT_EQ(EmuHW.GetNumPlayers(), 3);
        EXPECT_EQ(EmuHW.GetMaxBalls(), p.MaxBalls ? 4 : 1);
        // The grand champion is the machine's own: no place of the game.
        EXPECT_EQ(p.Champion, 0);
    }
    BoardGamePlaces none;
    EXPECT_EQ(EmuSetup_GamePlaces(2, &none), 1); // (System 11)
    // The general look-up answers for table 2 while the WPC one refuses it, so the former must
    // pass the id on to another board family.
    EXPECT_EQ(Wpc_GamePlaces(2, &none), 0);
}

// The player byte is reported unchanged, even 5 or 0xFF, but only 1 to 4 count as a running game.
// For other values the ball numbers are cleared.
TEST_F(WpcAdaptersTest, CurrentPlayerOutsideAGame) {
    struct PlayerCase {
        uint8_t player;
        uint8_t reported;
        bool ballsCleared;
    };
    const PlayerCase cases[] = {{0, 0, true}, {1, 1, false}, {4, 4, false}, {5, 5, true}, {0xFF, 0xFF, true}};
    SelectTable(34);
    const WpcAdapterRow& r = *WpcAdapter_Current;
    for (const PlayerCase& k : cases) {
        SCOPED_TRACE(int(k.player));
        // The 7 marks entries that nobody touched. PlayerBall[0] then tells three results apart: 2
        // when player 1 is up, 7 when player 4 is up, 0 when the balls were cleared.
        std::memset(EMUIO.PlayerBall, 7, 4);
        WpcAddressSpace[r.Player] = k.player;
        WpcAddressSpace[r.Player + 1] = 2;
        EmuHW.ReadGameStatus();
        EXPECT_EQ(EMUIO.CurrentPlayer, k.reported);
        EXPECT_EQ(EMUIO.PlayerBall[0], k.ballsCleared ? 0 : (k.player == 1 ? 2 : 7));
    }
    // Attract mode written back: player 0 stored, no ball byte touched.
    EMUIO.CurrentPlayer = 0;
    WpcAddressSpace[r.Player + 1] = 9;
    EmuHW.WriteGameStatus();
    // The last case left 0xFF here, so a 0 can only come from WriteGameStatus.
    EXPECT_EQ(WpcAddressSpace[r.Player], 0);
    EXPECT_EQ(WpcAddressSpace[r.Player + 1], 9);
}

TEST_F(WpcAdaptersTest, GameInitSetsPolarityAndStartingSwitches) {
    struct SwitchCase {
        int tableId;
        int sw;
        int closed;    // logical state
        int storedBit; // the bit in EMUIO's matrix
    };
    const SwitchCase cases[] = {
        {4, 63, 1, 1},  {4, 51, 0, 1},  {4, 55, 0, 1},  {4, 24, 1, 1}, // byte 4 = 0x11: 51 and 55 inverted
        {21, 78, 1, 1}, {21, 31, 0, 1},                                // set open first, then closed
        {58, 84, 1, 0}, {58, 85, 0, 1},                                // byte 7 = 0x18: 84 and 85 inverted
        {31, 12, 0, 1}, {31, 32, 1, 0}, {31, 41, 0, 1},                // polarity also stored into the matrix
        {42, 35, 0, 1}, {42, 11, 0, 0}, {14, 31, 0, 0},                // no switch defaults
    };
    for (const SwitchCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.tableId) + " switch " + std::to_string(k.sw));
        StartTable(k.tableId);
        EXPECT_EQ(Emu_GetSwitch(k.sw), k.closed);
        // Tens are the column and units the row, both from 1. Switch 51 gives 8 * 4 + 0 = 32,
        // which is byte 4, bit 0; switch 55 gives bit 4 of the same byte, together 0x11. The
        // stored bit is the logical state, flipped where the polarity bit is set.
        const int m = 8 * (k.sw / 10 - 1) + k.sw % 10 - 1;
        EXPECT_EQ((EMUIO.Switches[m / 8] >> (m % 8)) & 1, k.storedBit);
    }
    StartTable(31);
    // Bit 1 of column 1 inverts switch 12 alone; 0xFF in entry 3 inverts all of column 4, switches
    // 41 to 48.
    EXPECT_EQ(EmuHW.SwitchPolarity[0], 0x02);
    EXPECT_EQ(EmuHW.SwitchPolarity[1], 0x00);
    EXPECT_EQ(EmuHW.SwitchPolarity[3], 0xFF);
}

TEST_F(WpcAdaptersTest, SettingSwitchesStaysInsideTheMap) {
    StartTable(4);
    uint8_t before[12];
    std::memcpy(before, EMUIO.Switches, 12);
    // Numbers above 119 and switches that the map does not name are skipped.
    for (int n : {-1, 0, 19, 100, 119, 120, 255, 100000}) EXPECT_EQ(RomAdapter_SetSwitch(n, 1), 0) << n;
    EXPECT_EQ(std::memcmp(before, EMUIO.Switches, 12), 0);
    EXPECT_EQ(RomAdapter_SetSwitch(98, 1), 1); // column 9, row 8: matrix 72
    // 98 gives 8 * (9 - 1) + 8 - 1 = 71 counted from 0, so byte 8, bit 7.
    EXPECT_EQ(EMUIO.Switches[8] & 0x80, 0x80);
}

// A hook answers 0 when it has set the channel's volume itself and 1 when it leaves the command
// alone. Depending on the table, the answer turns on the command, the game-over flag or the sound
// playing on channel 3.
TEST_F(WpcAdaptersTest, VolumeHooksActOnChannel3) {
    StartTableWithSounds(20);
    // Two playable commands are needed because the hook of table 49 acts while 4 plays but not
    // while 5 does.
    sounds.SetRow(4, 104, 0, 3);
    sounds.SetRow(5, 105, 0, 3);
    Emu_CopySoundCommandTable();
    Emu_MusicChannel = 11; // channel 3 takes levels as any other channel
    struct VolumeCase {
        int tableId;
        bool ready;  // EmuHW's game-over flag
        int playing; // command on channel 3, 0 = stopped
        int command;
        int answer;
    };
    const VolumeCase cases[] = {
        {4, true, 0, 0x60, 0},   {4, false, 0, 0x60, 1},  {4, true, 0, 0x2F, 1},   {20, true, 0, 0x2F, 0},
        {20, true, 0, 0x6F, 1},  {49, false, 4, 0x64, 0}, {49, false, 5, 0x64, 1}, {49, false, 0, 0x64, 1},
        {49, false, 4, 0x24, 1}, {59, true, 4, 0x60, 1},
    };
    for (const VolumeCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.tableId) + " command " + std::to_string(k.command));
        // Looked up by id, so the machine of table 20 keeps running while the hooks of other
        // tables are tried.
        const WpcSoundVolumeFn hook = WpcToys_OnSoundVolume(k.tableId);
        ASSERT_NE(hook, nullptr);
        EmuHW.MachineGameOver = k.ready;
        Emu_StopSoundChannel(3);
        if (k.playing) {
            ASSERT_EQ(Emu_PlaySoundCmd(k.playing, 3, 31), 1);
        }
        // Set after the sound has started, so that 31 at the end means untouched and 7 means taken
        // from the hook's argument.
        Emu_SoundChannels[3].Volume = 31;
        EXPECT_EQ(hook(3, 7, k.command), k.answer);
        EXPECT_EQ(Emu_SoundChannels[3].Volume, k.answer == 0 ? 7 : 31);
    }
    EXPECT_EQ(WpcToys_OnSoundVolume(11), nullptr);
}

TEST_F(WpcAdaptersTest, ZephrymoorMotorReportsItsPosition) {
    struct MotorCase {
        std::vector<uint8_t> banks;
        int position;
    };
    // Bit 4 steps forward and bit 5 back, once for each rising edge: 0x10 written twice is one
    // step, with 0x00 between them two. Both bits together leave the position alone. Positions
    // wrap within 0 to 63, so one step back from 0 gives 63.
    const MotorCase cases[] = {
        {{0x10}, 1}, {{0x10, 0x10}, 1}, {{0x10, 0x00, 0x10}, 2},  {{0x20}, 63},
        {{0x30}, 0}, {{0x10, 0x20}, 0}, {{0x20, 0x00, 0x20}, 62},
    };
    for (const MotorCase& k : cases) {
        StartTable(13);
        // The position survives Emu_Reset, as the loop below relies on, so each case brings the
        // motor to 0 itself.
        Zephrymoor_ResetMotor();
        for (uint8_t b : k.banks) Wpc_WriteByte(0x3FE0, b);
        EXPECT_EQ(Zephrymoor_Motor.Position, k.position);
    }
    // The two position switches; the motor and its switches outlive a reset.
    for (int p = 0; p < 64; ++p) {
        Zephrymoor_Motor = ZephrymoorMotor{p, 0};
        Emu_Reset();
        EXPECT_EQ(Emu_GetSwitch(63), p >= 1 && p <= 30) << p;
        // Closed in the second half of each group of four positions: 2, 3, 6, 7 and so on.
        EXPECT_EQ(Emu_GetSwitch(64), p % 4 == 2 || p % 4 == 3) << p;
    }
}

TEST_F(WpcAdaptersTest, JesmondaleShiftRegistersLightLampsBeyondTheMatrix) {
    StartTable(42);
    EXPECT_EQ(HC4094Chips[0].OutputEnable, 1);
    // Data 1 (bit 6) and strobe (bit 4) held while bit 5 clocks: one bit per rising edge.
    for (int edge = 0; edge < 8; ++edge) {
        // 0x50 is data and strobe with the clock low, and 0x70 adds the clock, bit 5. Both writes
        // are needed for an edge; repeating 0x70 alone would shift nothing.
        Wpc_WriteByte(0x3FE0, 0x50);
        Wpc_WriteByte(0x3FE0, 0x70);
    }
    Wpc_WriteByte(0x3FE0, 0x50);
    EXPECT_EQ(HC4094Chips[0].Latch, 0xFF);
    EXPECT_EQ(EMUIO.Lamps[8], 0xFF);
    EXPECT_EQ(EMUIO.Lamps[9], 0x00);
    // The next edge passes chip 0's first bit on to chip 1.
    Wpc_WriteByte(0x3FE0, 0x70);
    Wpc_WriteByte(0x3FE0, 0x50);
    // Chip k lights lamp byte 8 + k. The ninth edge pushes a 1 out of the full chip 0 into the
    // empty chip 1, giving 0x01.
    EXPECT_EQ(EMUIO.Lamps[9], 0x01);
    // The second chain starts at chip 3 with bit 7.
    for (int edge = 0; edge < 3; ++edge) {
        // The same clock and strobe with data on bit 7 instead of bit 6. Three edges leave 0x07 in
        // chip 3, lamp byte 11.
        Wpc_WriteByte(0x3FE0, 0x90);
        Wpc_WriteByte(0x3FE0, 0xB0);
    }
    Wpc_WriteByte(0x3FE0, 0x90);
    EXPECT_EQ(EMUIO.Lamps[11], 0x07);
}

TEST_F(WpcAdaptersTest, ShiftRegisterBlockFollowsTheBoardState) {
    for (int tableId : {42, 27}) {
        SCOPED_TRACE(tableId);
        StartTable(tableId);
        for (int k = 0; k < 12; ++k) HC4094Chips[k].Shift = static_cast<uint8_t>(0x10 + k);
        char* buffer = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&buffer, &size);
        ASSERT_EQ(EmuHW.SaveBoardState(f), 1);
        // open_memstream sets buffer and size for good only at a flush or close, so the file is
        // closed before either is used. The buffer then belongs to the test, which frees it below.
        std::fclose(f);
        EXPECT_EQ(size, Wpc_StateSectionSize() + HC4094_STATE_SIZE);
        // Wiped so that the values checked below can only come from the load.
        std::memset(HC4094Chips, 0, sizeof(HC4094Chips));
        EmuStateCursor c{reinterpret_cast<uint8_t*>(buffer), reinterpret_cast<uint8_t*>(buffer) + size};
        EXPECT_EQ(EmuHW.LoadBoardState(&c, 10), 1);
        // The load must use exactly the bytes that the save wrote, or whatever follows in a state
        // file would be read from the wrong place.
        EXPECT_EQ(c.Pos, c.End);
        for (int k = 0; k < 12; ++k) EXPECT_EQ(HC4094Chips[k].Shift, 0x10 + k);
        std::free(buffer);
        EXPECT_EQ(EmuHW.SaveGameState(nullptr), 0);
    }

    // Before version 9: Jesmondale reads nothing, Rothwyn four chips.
    uint8_t block[HC4094_STATE_SIZE];
    std::memset(block, 0x5A, sizeof(block));
    // The chips start at 0x11 and the block holds 0x5A, so untouched, loaded and cleared chips can
    // be told apart.
    std::memset(HC4094Chips, 0x11, sizeof(HC4094Chips));
    EmuStateCursor c{block, block + sizeof(block)};
    EXPECT_EQ(Jesmondale_LoadGameState(&c, 8), 1);
    EXPECT_EQ(c.Pos, block);
    EXPECT_EQ(HC4094Chips[0].Shift, 0x11);
    // The cursor still stands at the start, since the call before consumed nothing. Four chips
    // take 36 bytes, and the chips after them are cleared rather than left at 0x11.
    EXPECT_EQ(Rothwyn_LoadGameState(&c, 8), 1);
    EXPECT_EQ(c.Pos, block + 36);
    EXPECT_EQ(HC4094Chips[3].Shift, 0x5A);
    EXPECT_EQ(HC4094Chips[4].Shift, 0);
    // A short block is refused.
    EmuStateCursor shortBlock{block, block + 100};
    TraceCapture trace;
    EXPECT_EQ(Jesmondale_LoadGameState(&shortBlock, 10), 0);
    EXPECT_NE(trace.Text().find("shift-register block is short"), std::string::npos);
}

TEST_F(WpcAdaptersTest, HighScoresAreValidWhenBothTopScoresAreSet) {
    TraceCapture trace;
    EMUIO.ChampionScore.Set(0);
    EMUIO.HighScores[0].Set(500);
    EXPECT_EQ(RomAdapter_HighScoresValid(), 0);
    EXPECT_NE(trace.Text().find("Invalid hi-score data, skipping storing of data back to emulated memory!"),
              std::string::npos);
    // A score whose two words add up to zero in 32 bits is still a score.
    EMUIO.ChampionScore.High = 1;
    // 1 + 0xFFFFFFFF wraps to 0 in 32 bits, so a test on the sum of the words would take this
    // score for empty. HighScores[0] still holds 500 here, which leaves the champion to decide.
    EMUIO.ChampionScore.Low = 0xFFFFFFFF;
    EXPECT_EQ(RomAdapter_HighScoresValid(), 1);
    EMUIO.HighScores[0].Set(0);
    EXPECT_EQ(RomAdapter_HighScoresValid(), 0);
}

TEST_F(WpcAdaptersTest, DisplayCodeInitials) {
    // Code 0 is a space, 1 to 10 are the digits and 11 to 36 the letters, so '9' is 9 + 1 = 10.
    // The pairs take both ends of each range, and both directions must agree on them.
    const std::pair<uint8_t, char> pairs[] = {{0, ' '}, {1, '0'}, {10, '9'}, {11, 'A'}, {36, 'Z'}, {40, '('}};
    for (auto [code, c] : pairs) {
        EXPECT_EQ(RomAdapter_CharFromDisplayCode(code), c) << int(code);
        EXPECT_EQ(RomAdapter_DisplayCodeFromChar(c), code) << c;
    }
}
