// The Ravelmark table's ROM adapter: scores, players and adjustments, and the sounds it plays from
// the ROM's RAM writes and sound-board port.
#include "boards/BoardTestSupport.h"

#include "boards/FamilySetups.h"
#include "boards/RavelmarkAdapters.h"

#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"

#include <cstring>
#include <vector>

namespace ravelmark_adapters_test {

constexpr uint16_t kTonePc = 0x57E5;

class LumbreckTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        std::memset(&Ravelmark_Board, 0, sizeof(Ravelmark_Board));
        for (BoardRomPiece& p : Ravelmark_RomPieces) p = {};
        Lumbreck_ResetSound();
    }
    void TearDown() override {
        Lumbreck_ResetSound();
        BoardTest::TearDown();
    }
    void Boot() {
        for (int c = 0; c < 4096; ++c) SoundRow(c, 0);
        EmuHW.SoundCommandTable = sounds.Data();
        ASSERT_EQ(Ravelmark_TableSetup(46), 1);
        ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::Ravelmark, 46));
        ASSERT_EQ(Emu_Init(), 1);
    }
    uint8_t* Ram(uint16_t a) { return Ravelmark_Board.Memory + a; }
    // The ROM writes a sound word to 0x74/0x75 at this program counter.
    void SoundWord(int v, uint16_t pc) {
        Ravelmark_Board.Cpu.PC = pc;
        Ravelmark_WriteByte(0x74, static_cast<uint8_t>(v >> 8));
        Ravelmark_WriteByte(0x75, static_cast<uint8_t>(v));
    }
    static int Playing(int channel) {
        const EmuSoundChannel& ch = Emu_SoundChannels[channel];
        return ch.Stopped ? -1 : ch.Command;
    }
    static int Matrix(const int32_t* map, int n) { return map ? map[n] : n; }
    static void SetMatrixBit(uint8_t* bytes, int m, bool on) {
        const uint8_t mask = static_cast<uint8_t>(1u << ((m - 1) % 8));
        bytes[(m - 1) / 8] = on ? static_cast<uint8_t>(bytes[(m - 1) / 8] | mask)
                                : static_cast<uint8_t>(bytes[(m - 1) / 8] & ~mask);
    }
};

TEST_F(LumbreckTest, SetUpDipsSwitchesPlayersAndAdjustment) {
    Boot();
    EXPECT_EQ(std::vector<uint8_t>(Ravelmark_DipBanks, Ravelmark_DipBanks + 4),
              (std::vector<uint8_t>{0x10, 0x30, 0x9D, 0x90}));
    EXPECT_EQ(Lumbreck_ReadDips(0), 0);
    EXPECT_EQ(Lumbreck_ReadDips(5), 0);
    for (int n : {33, 34, 35}) EXPECT_EQ(Emu_GetSwitch(n), 1) << n;
    EXPECT_EQ(EmuHW.GetMaxBalls(), 3);
    *Ram(0xEE) = 4;
    EXPECT_EQ(EmuHW.GetNumPlayers(), 4);
    for (auto [value, stored] : {std::pair{-5, 0}, {0, 0}, {57, 57}, {99, 99}, {150, 99}}) {
        EmuHW.SetAdjustment(value);
        EXPECT_EQ(*Ram(0x2CE), stored) << value;
    }
    // The grand champion goes back to the top score.
    EMUIO.ChampionScore.Set(1234567);
    EmuHW.WriteGameStatus();
    const uint8_t top[4] = {0x01, 0x23, 0x45, 0x67};
    EXPECT_EQ(std::memcmp(Ram(0x2CA), top, 4), 0);
}

TEST_F(LumbreckTest, GameStatusOnlyWhileAGameRuns) {
    Boot();
    struct Case {
        const char* name;
        bool coil19, lamp49;
        uint8_t player;
        bool read;
    } const cases[] = {
        {"in a game", true, false, 2, true},
        {"flipper coil off", false, false, 2, false},
        {"no player", true, false, 0, false},
        {"game-over lamp lit", true, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(EMUIO.PlayerScores, 0, sizeof(EMUIO.PlayerScores));
        EMUIO.CurrentPlayer = 0;
        const uint8_t top[4] = {0x00, 0x50, 0x00, 0x00};
        std::memcpy(Ram(0x2CA), top, 4);
        const uint8_t p2[4] = {0x00, 0x01, 0x23, 0x40};
        std::memcpy(Ram(4), p2, 4);
        *Ram(0x38) = c.player;
        *Ram(0x37) = 3;
        SetMatrixBit(EMUIO.Solenoids, Matrix(EmuHW.SolenoidMap, 19), c.coil19);
        SetMatrixBit(EMUIO.Lamps, Matrix(EmuHW.LampMap, 49), c.lamp49);
        EmuHW.ReadGameStatus();
        EXPECT_EQ(EMUIO.ChampionScore.Value(), 500000u);
        EXPECT_EQ(EMUIO.HighScores[3].Value(), 500000u);
        EXPECT_EQ(EMUIO.PlayerScores[1].Value(), c.read ? 12340u : 0u);
        EXPECT_EQ(EMUIO.CurrentPlayer, c.read ? 2 : 0);
    }
}

TEST_F(LumbreckTest, ToneSoundsRaiseTheLevel) {
    Boot();
    // Only words written at the tone routine's address and from 4096 up play as tones.
    SoundWord(0x1234, 0x1000);
    EXPECT_EQ(Playing(0), -1);
    SoundWord(0x0234, kTonePc);
    EXPECT_EQ(Playing(0), -1);
    // The sixth different sound in a row raises the level; 7083 plays level + 32.
    for (int v = 0x1101; v <= 0x1106; ++v) SoundWord(v, kTonePc);
    EXPECT_EQ(Playing(0), 0x106);
    EXPECT_EQ(Lumbreck_Sound.Level, 1);
    SoundWord(0x1106, kTonePc); // the same sound again counts nothing
    EXPECT_EQ(Lumbreck_Sound.Steps, 0);
    SoundWord(7083, 0x1000);
    EXPECT_EQ(Playing(0), 33);
    // 6867 plays on channel 1; 7177 starts the count again.
    SoundWord(6867, kTonePc);
    EXPECT_EQ(Playing(1), 6867 & 0xFFF);
    SoundWord(7177, kTonePc);
    EXPECT_EQ(Lumbreck_Sound.Level, 0);
    EXPECT_EQ(Lumbreck_Sound.LastSound, 7177);
    // 7222 becomes 7223 once 7193 has played more than 100 times.
    for (int i = 0; i < 101; ++i) SoundWord(7193, kTonePc);
    SoundWord(7222, kTonePc);
    EXPECT_EQ(Playing(0), 7223 & 0xFFF);
    // Without the variant (bit 0 of DIP bank 3 set) 6911 plays as it is.
    SoundWord(6911, kTonePc);
    EXPECT_EQ(Playing(0), 6911 & 0xFFF);
    EXPECT_EQ(Lumbreck_Sound.Variant, 0);
    // A write to 0x74 alone and the word 0 play nothing.
    Ravelmark_WriteByte(0x74, 0x1C);
    EXPECT_EQ(Playing(0), 6911 & 0xFFF);
    SoundWord(0, kTonePc);
    EXPECT_EQ(Playing(0), 6911 & 0xFFF);
}

TEST_F(LumbreckTest, TheVariantMovesSomeToneSoundsOn) {
    Boot();
    Ravelmark_DipBanks[2] = 0x9C;
    for (auto [v, played] :
         {std::pair{6911, 6912}, {7209, 7210}, {6763, 6764}, {6655, 22504}, {6700, 6700}}) {
        SoundWord(v, kTonePc);
        EXPECT_EQ(Playing(0), played & 0xFFF) << v;
    }
    EXPECT_EQ(Lumbreck_Sound.Variant, 1);
}

TEST_F(LumbreckTest, WordCyclesThroughFourCommands) {
    Boot();
    for (auto [current, next] : {std::pair{3, 4}, {1, 2}, {2, 3}, {4, 1}, {0, 1}}) {
        Emu_ResetSoundChannels();
        if (current) Emu_PlaySoundCmd(current, 0, 31);
        SoundWord(0x1AE2, 0x1000);
        EXPECT_EQ(Playing(0), next) << current;
    }
}

TEST_F(LumbreckTest, SpeechPortAndStatus) {
    Boot();
    // Tones: the port plays byte + 192 on channel 2, silent; the status follows channel 2.
    Ravelmark_SoundBoardPort(1, 70);
    EXPECT_EQ(Playing(2), 262);
    EXPECT_EQ(Emu_SoundChannels[2].Volume, 0);
    EXPECT_EQ(Ravelmark_SoundStatus(), 1);
    Ravelmark_SoundBoardPort(0, 71); // CA2 low: ignored
    EXPECT_EQ(Playing(2), 262);
    Ravelmark_SoundBoardPort(1, 66); // not a sound byte
    EXPECT_EQ(Playing(2), 262);
    Emu_StopSoundChannel(2);
    EXPECT_EQ(Ravelmark_SoundStatus(), 0);

    // Speech words: 0x5C01 at 7370 plays 288, the words at 23193 play 289..293.
    SoundWord(23553, 7370);
    EXPECT_EQ(Playing(0), 288);
    EXPECT_EQ(Lumbreck_Sound.Speech, 1);
    SoundWord(23626, 23193);
    EXPECT_EQ(Playing(0), 292);
    SoundWord(23626, 7370); // the wrong place: nothing new
    EXPECT_EQ(Playing(0), 292);
    // With speech the port's selector and byte name a phrase on channel 0.
    struct Case {
        int selector, byte, played;
    } const cases[] = {{128, 64, 294}, {129, 65, 295}, {132, 67, 296}, {138, 68, 297},
                       {146, 69, 298}, {162, 70, 299}, {186, 80, 300}, {128, 65, -1}};
    for (const Case& c : cases) {
        Emu_ResetSoundChannels();
        Ravelmark_SoundBoardPort(1, static_cast<uint8_t>(c.selector));
        Ravelmark_SoundBoardPort(1, static_cast<uint8_t>(c.byte));
        EXPECT_EQ(Playing(0), c.played) << c.selector << "/" << c.byte;
        EXPECT_EQ(Ravelmark_SoundStatus(), c.played > 0 ? 1 : 0);
    }
    // Any other sound word ends the speech.
    SoundWord(0x1234, 0x1000);
    EXPECT_EQ(Lumbreck_Sound.Speech, 0);
}

TEST_F(LumbreckTest, WriteOfTwoToC0PlaysCommandZeroAtItsPlace) {
    Boot();
    Ravelmark_Board.Cpu.PC = 0x1F8E;
    Ravelmark_WriteByte(0xC0, 1);
    EXPECT_EQ(Playing(0), -1);
    Ravelmark_Board.Cpu.PC = 0x1F90;
    Ravelmark_WriteByte(0xC0, 2);
    EXPECT_EQ(Playing(0), -1);
    Ravelmark_Board.Cpu.PC = 0x1F8E;
    Ravelmark_WriteByte(0xC0, 2);
    EXPECT_EQ(Playing(0), 0);
}

} // namespace ravelmark_adapters_test
