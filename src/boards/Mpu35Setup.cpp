// The per-table setup of the Bally MPU35 tables and their ROM adapters: the one top score, the
// player and ball nibbles, the DIP switches, and each game's own way of turning sound-board
// commands into samples.

#include "boards/BoardTableLink.h"
#include "boards/BoardCommon.h"
#include "boards/FamilySetups.h"
#include "boards/Mpu35Adapters.h"
#include "boards/Mpu35Board.h"

#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"

#include <cstring>

// State of Mpu35_KingsvarrowSound: the previous command, the last value used for command 31 and
// one step counter per variant run. Table setup and Mpu35_KingsvarrowSoundReset both zero it.
Mpu35SoundHandlerState Mpu35_SoundHandlers;

namespace mpu35_setup {

enum class Sound : uint8_t { None, Strevenna, Morvane, Vorlisse, Kingsvarrow };

// One row holds what sets one table apart from the others. Setup finds it by Id, and the callbacks
// then read it through gRow, which stays valid because kRows is constant static data.
struct Row {
    int Id;
    const char* ShortName;
    int Variant;
    int ScoreBytes;
    int SoundBoardRevision;
    // Bytes per ROM slot, in the order of Mpu35_RomPieces; 0 marks a slot the table does not fill.
    uint32_t RomSizes[4];
    int8_t Closes[3]; // switches closed by GameInit, 0 ends the list (none: no GameInit)
    // GameInit is installed only when Closes[0] is above 0, so a row that opens a switch must also
    // close one.
    int8_t Opens;     // a switch opened by GameInit, 0 for none
    uint16_t TopScore;
    uint16_t Player; // low nibble: the current player
    // Can share a byte with Players: where both are 0x0B, a byte of 0x32 means ball 3 in a
    // two-player game.
    uint16_t Ball;
    bool BallHigh;    // the ball is the high nibble of its byte
    uint16_t Players; // low nibble: players in the game
    bool DipBalls;    // balls per game from DIP switches 31 and 32
    // An address of 0 is skipped, so a row with one place leaves the second at 0.
    uint16_t Adjustment[2];
    uint8_t Dips[4];
    Sound SoundHandler;
    bool SolenoidRemap;
    // Family settings that no manual gives per table: flipper switch, flipper solenoid and its
    // hold steps, lamp limit of decoder B, short ticks, CPU clock.
    uint8_t FlipperSwitch, FlipperSolenoid, HoldSteps, LampLimit;
    uint32_t ShortTicks, CpuClock;
};

// clang-format off
constexpr Row kRows[] = {
    {36,  "morvane",     19, 7, 16, {0, 4096, 0, 4096},    {1, 8},    0,  0x2A6, 0x0C, 0x0B,  true,  0x0B, false,
     {0x2AD, 0},     {0x0B, 0x4B, 0x40, 0x0F}, Sound::Morvane,     false, 255, 19, 4, 0, 0, 500000},
    {67,  "kingsvarrow", 15, 7, 16, {2048, 2048, 0, 4096}, {2, 8},    28, 0x2A6, 0x0D, 0x0B,  false, 0x0C, false,
     {0x2AD, 0},     {0x20, 0xE0, 0xF0, 0x3C}, Sound::Kingsvarrow, false, 255, 19, 4, 0, 0, 500000},
    {88,  "strevenna",   17, 7, 1,  {0, 4096, 0, 4096},    {8},       0,  0x2A6, 0x0D, 0x0B,  true,  0x0C, true,
     {0x2AD, 0},     {0x20, 0xA0, 0x20, 0x37}, Sound::Strevenna,   false, 255, 19, 4, 0, 0, 500000},
    {106, "abbotsreach", 5,  6, 16, {2048, 2048, 0, 2048}, {},        0,  0x2CF, 0x14, 0x236, true,  0x13, true,
     {0x239, 0x2D5}, {0xA2, 0x62, 0x1F, 0xD0}, Sound::None,        false, 255, 19, 4, 0, 0, 500000},
    {108, "vorlisse",    17, 7, 1,  {0, 4096, 0, 4096},    {1, 2, 3}, 0,  0x2A6, 0x0C, 0x0B,  true,  0x0B, true,
     {0x2AD, 0},     {0x80, 0x80, 0x00, 0x34}, Sound::Vorlisse,    true,  255, 19, 4, 0, 0, 500000},
};
// clang-format on

const Row* gRow = &kRows[0];

// Reads the memory array directly, so no board callback runs and no PIA register is touched.
uint8_t Ram(uint16_t address) {
    return Mpu35_Board.Memory[address];
}

int GameInit() {
    for (int8_t sw : gRow->Closes)
        if (sw > 0) Emu_SetSwitch(sw, 1);
    if (gRow->Opens > 0) Emu_SetSwitch(gRow->Opens, 0);
    return 1;
}

// Banks count from 1; a bank outside 1..4 reads as all switches off.
uint8_t DipReader(int bank) {
    return (bank >= 1 && bank <= 4) ? gRow->Dips[bank - 1] : 0;
}

// The top score is refreshed on every call, but player data only while solenoid 19 is on and the
// player nibble is not 0. Otherwise the early return leaves the last scores, player and balls as
// they were.
void ReadGameStatus() {
    const Row& row = *gRow;
    Mpu35_ReadHighScore(row.TopScore);
    const uint8_t player = Ram(row.Player) & 0x0F;
    if (!Emu_GetSolenoid(19) || player == 0) return;
    Mpu35_ReadPlayerScores();
    EMUIO.CurrentPlayer = player;
    // Player 0 has already returned, so the else branch handles the nibbles 5 to 15, which name no
    // player.
    if (player >= 1 && player <= 4) {
        const uint8_t ball = Ram(row.Ball);
        EMUIO.PlayerBall[player - 1] = row.BallHigh ? ball >> 4 : ball & 0x0F;
    } else {
        EMUIO.CurrentPlayer = 0;
        std::memset(EMUIO.PlayerBall, 0, sizeof(EMUIO.PlayerBall));
    }
}

// Writes back only entry 0, because the ROM keeps a single top score; the digit count is the same
// one the scores use.
void WriteGameStatus() {
    Mpu35_WriteDigits(gRow->TopScore, EMUIO.HighScores[0].Low, Board6800_ScoreBytes());
}

void SetAdjustment(int value) {
    // Clamping to 0..99 keeps the value within the two digit bytes written. They go lowest first,
    // so 25 is stored as 0x5F, 0x2F.
    const uint32_t v = static_cast<uint32_t>(value < 0 ? 0 : (value > 99 ? 99 : value));
    for (uint16_t address : gRow->Adjustment)
        if (address) Mpu35_WriteDigits(address, v, 2);
}

// The mask matters because the high nibble can hold the ball number in the same byte.
int GetNumPlayers() {
    return Ram(gRow->Players) & 0x0F;
}

// Switches 31 and 32 choose the balls per game: both off 3, only 32 on 4, only 31 on 5, both on 2.
// Without a switch reader the answer is 3.
int GetMaxBallsFromDips() {
    if (!gBoardTableLink.GetDipSwitch) return 3;
    const bool s31 = gBoardTableLink.GetDipSwitch(31) != 0;
    const bool s32 = gBoardTableLink.GetDipSwitch(32) != 0;
    if (!s31) return s32 ? 4 : 3;
    return s32 ? 2 : 5;
}

// The command a channel plays, 0 when it is stopped.
int Playing(int channel) {
    const EmuSoundChannel& ch = Emu_SoundChannels[channel];
    return ch.Stopped ? 0 : ch.Command;
}
bool Stopped(int channel) {
    return Emu_SoundChannels[channel].Stopped != 0;
}
// A reference into the board block, so the counter is saved and restored with the board state. It
// is one byte wide, and each sound handler keeps it in its own range.
uint8_t& Tone() {
    return Mpu35_Block.SoundScratch;
}

} // namespace mpu35_setup

// Command 5 is a stop for channel 3 and is not passed on; other commands play unchanged.
void Mpu35_StrevennaSound(uint8_t command) {
    if (command == 5)
        Emu_StopSoundChannel(3);
    else
        Board_PlaySoundCommand(command);
}

// Keeps a stepping tone on channel 3 in time with the other commands. Command 5 stops the channel,
// command 6 restarts the run from 0, and any other command moves the tone one step on before it is
// played itself.
void Mpu35_MorvaneSound(uint8_t command) {
    using namespace mpu35_setup;
    if (command == 5) {
        Emu_StopSoundChannel(3);
        return;
    }
    Tone() = static_cast<uint8_t>(Tone() + 1);
    // The counter climbs to 50 once and then cycles through 41..50, so the end of the run repeats
    // until command 6 resets it.
    if (Tone() >= 51) Tone() = 41;
    if (command == 6) {
        Tone() = 0;
        Board_PlaySoundCommand(6);
        return;
    }
    // The tone is sent only while channel 3 is running, so a stopped tone is not restarted here.
    // Counter 1 gives command 112 and 50 gives 161.
    if (!Stopped(3)) Board_PlaySoundCommand(Tone() ? Tone() + 111 : 6);
    Board_PlaySoundCommand(command);
}

// Works like the Morvane handler, but the command also decides whether the tone counter advances,
// stays, restarts or jumps. The counter is advanced first, and the branches below put the old
// value back where it must not move.
void Mpu35_VorlisseSound(uint8_t command) {
    using namespace mpu35_setup;
    int c = command;
    if (c == 8) {
        Emu_StopSoundChannel(3);
        return;
    }
    // Read before anything is played, since the branches depend on what channel 3 was playing when
    // the command arrived.
    const int cur3 = Playing(3);
    const uint8_t old = Tone();
    uint8_t next = static_cast<uint8_t>(old + 1);
    // After 0x60 the counter goes back to 0x32, so the first part of the run is heard only once
    // after a restart.
    if (next > 0x60) next = 0x32;
    Tone() = next;
    if (c < 4 || c > 12) {
        Board_PlaySoundCommand(c);
        return;
    }
    if (c == 4) {
        Tone() = 0;
        Board_PlaySoundCommand(4);
        return;
    }
    // These two play by themselves and must not use up a step, so the advance made above is
    // undone.
    if (c == 10 || c == 12) {
        Tone() = old;
        Board_PlaySoundCommand(c);
        return;
    }
    // Commands 5, 6, 7 and 9 only steer the tone, so 0 is passed on in their place. If channel 3
    // is playing command 4, 5 and 6 jump to step 0x33 while 7 and 9 take the next step; otherwise
    // the step stays.
    if (c == 5 || c == 6) {
        Tone() = cur3 == 4 ? 0x33 : old;
        c = 0;
    } else if (c == 7 || c == 9) {
        Tone() = cur3 == 4 ? next : old;
        c = 0;
    } else if (c == 11) {
        if (!Stopped(3) && (cur3 == 10 || cur3 == 12)) Tone() = old;
    }
    // Step 0 is command 4 itself and the others start at 256: step 1 gives 256, step 0x33 gives
    // 306 and step 0x60 gives 351.
    if (!Stopped(3)) Board_PlaySoundCommand(Tone() == 0 ? 4 : Tone() + 255);
    Board_PlaySoundCommand(c);
}

// While lamp 59 is lit, numbers 0..2 fire solenoids 32..34 and 12..14 fire 35..37. The 16 returned
// then lies outside the 0..15 of a 4-bit selection, so it cannot be taken for one of them.
uint8_t Mpu35_VorlisseSolenoidRemap(uint8_t n) {
    if (!Emu_GetLamp(59)) return n;
    if (n <= 2) {
        Board6800_SetSolenoid(n + 32, true);
        return 16;
    }
    if (n >= 12 && n <= 14) {
        Board6800_SetSolenoid(n + 23, true);
        return 16;
    }
    return n;
}

// Picks a sample variant for the command, then lets what channel 1 is playing decide whether it
// may sound. The variant counters advance even when the command is then held back.
void Mpu35_KingsvarrowSound(uint8_t command) {
    using namespace mpu35_setup;
    Mpu35SoundHandlerState& s = Mpu35_SoundHandlers;
    const int c = command;

    // Each of these commands steps through its own run of sample variants.
    struct Variants {
        int Command, Base, Count;
    };
    static constexpr Variants kVariants[] = {{18, 336, 115}, {24, 256, 4}, {25, 272, 2},
                                             {28, 288, 2},   {30, 304, 2}, {31, 320, 10}};
    int variant = c;
    for (int i = 0; i < 6; i++) {
        if (kVariants[i].Command != c) continue;
        uint8_t& counter = s.VariantCounters[i];
        // Command 18 starts again at 336 unless it directly follows another 18; the other runs
        // carry on where they stopped.
        if (c == 18 && s.PreviousCommand != 18) counter = 0;
        if (counter >= kVariants[i].Count) counter = 0;
        variant = kVariants[i].Base + counter;
        // Wraps at the end of the run: command 24 gives 256, 257, 258, 259 and then 256 again.
        counter = static_cast<uint8_t>((counter + 1) % kVariants[i].Count);
    }

    const int cur1 = Playing(1);
    const bool busy = cur1 == 25 || (cur1 >= 40 && cur1 <= 59);
    // While 513 plays, everything but command 18 is dropped. PreviousCommand is not updated, so a
    // dropped command does not break a run of 18s.
    if (cur1 == 513 && c != 18) return;
    bool play = true;
    if (busy) {
        // Of the commands counted as busy, only 25, 40, 41 and 46 may be interrupted. The one
        // exception is 57, which may follow 56.
        play = cur1 == 25 || cur1 == 40 || cur1 == 41 || cur1 == 46;
        if (cur1 == 56 && c == 57) {
            Board_PlaySoundCommand(variant);
            s.PreviousCommand = c;
            return;
        }
    }
    // While 28 or 30 plays, only 25 and the commands 40..59 get through.
    if (cur1 == 28 || cur1 == 30) play = c == 25 || (c >= 40 && c <= 59);
    if (c == 31) {
        // Command 31 takes its sample from RAM byte 0x53, replacing the variant chosen above: 9
        // gives 521, and values below 6 give 518. An unchanged value is not restarted while a
        // sample from 518 up is playing.
        int v = Ram(0x53);
        if (v == s.LastCommand31 && cur1 >= 518) {
            play = false;
        } else {
            if (v < 6) v = 6;
            variant = 512 + v;
            s.LastCommand31 = v;
        }
    }
    if (play) Board_PlaySoundCommand(variant);
    s.PreviousCommand = c;
}

void Mpu35_KingsvarrowSoundReset() {
    Mpu35_SoundReset();
    std::memset(&Mpu35_SoundHandlers, 0, sizeof(Mpu35_SoundHandlers));
}

// Finds the slot by comparing addresses, so the caller must pass the Data member of an
// Mpu35_RomPieces entry itself, not a copy. An unknown table or slot gives 0.
uint32_t Mpu35_RomSize(int tableId, const uint8_t* const* slot) {
    for (const mpu35_setup::Row& r : mpu35_setup::kRows)
        if (r.Id == tableId)
            for (int i = 0; i < 4; i++)
                if (slot == &Mpu35_RomPieces[i].Data) return r.RomSizes[i];
    return 0;
}

// Describes where the table keeps its game values, taken from the same row the callbacks use. For
// an unknown table or a null pointer it returns 0 and writes nothing.
int Mpu35_GamePlaces(int tableId, BoardGamePlaces* places) {
    using namespace mpu35_setup;
    const Row* row = nullptr;
    for (const Row& r : kRows)
        if (r.Id == tableId) row = &r;
    if (!row || !places) return 0;
    *places = BoardGamePlaces{};
    // Digit bytes in the 4-bit memory; the player, ball and players in nibbles of RAM.
    places->Scores = 0x21E;
    places->ScoreBytes = uint8_t(row->ScoreBytes);
    places->ScoreForm = kBoardScoreDigitsHigh;
    places->PlayerIndex = row->Player;
    places->PlayerFromOne = 1;
    places->PlayerPart = kBoardPlaceLowNibble;
    places->Ball = row->Ball;
    places->BallPart = row->BallHigh ? kBoardPlaceHighNibble : kBoardPlaceLowNibble;
    places->Players = row->Players;
    places->PlayersPart = kBoardPlaceLowNibble;
    places->PlayersAsStored = 1;
    places->HighScores = row->TopScore;
    places->HighScoreForm = kBoardScoreDigitsHigh;
    places->HighScoreCount = 1;
    places->HighScoreDigits = uint8_t(row->ScoreBytes);
    places->PlayerKeptAfterGame = 1;
    return 1;
}

int Mpu35_TableSetup(int tableId) {
    using namespace mpu35_setup;
    const Row* row = nullptr;
    for (const Row& r : kRows)
        if (r.Id == tableId) row = &r;
    if (!row) return 0;
    // Set only once the id is known, so a foreign id changes nothing. The callbacks installed
    // below depend on it.
    gRow = row;

    // Must come before the settings below, as it puts every configuration value back to its
    // default.
    Mpu35_ResetConfiguration();
    for (BoardRomPiece& piece : Mpu35_RomPieces) piece.Size = Mpu35_RomSize(tableId, &piece.Data);
    Mpu35_DipReader = DipReader;
    Mpu35_FlipperSwitch = row->FlipperSwitch;
    Mpu35_FlipperSolenoid = row->FlipperSolenoid;
    Mpu35_FlipperHoldSteps = row->HoldSteps;
    Mpu35_LampLimit = row->LampLimit;
    Mpu35_ShortTicks = row->ShortTicks;
    Mpu35_CpuClock = row->CpuClock;
    if (row->SolenoidRemap) Mpu35_SolenoidRemap = Mpu35_VorlisseSolenoidRemap;
    switch (row->SoundHandler) {
    case Sound::Strevenna:
        Mpu35_SoundOutput = Mpu35_StrevennaSound;
        break;
    case Sound::Morvane:
        Mpu35_SoundOutput = Mpu35_MorvaneSound;
        break;
    case Sound::Vorlisse:
        Mpu35_SoundOutput = Mpu35_VorlisseSound;
        break;
    case Sound::Kingsvarrow:
        Mpu35_SoundOutput = Mpu35_KingsvarrowSound;
        break;
    // Keeps the sound output that Mpu35_ResetConfiguration left in place.
    case Sound::None:
        break;
    }
    std::memset(&Mpu35_SoundHandlers, 0, sizeof(Mpu35_SoundHandlers));
    Board6800_SetNames(row->ShortName);

    if (row->Closes[0] > 0) EmuHW.GameInit = GameInit;
    EmuHW.ReadGameStatus = ReadGameStatus;
    EmuHW.WriteGameStatus = WriteGameStatus;
    EmuHW.SetAdjustment = SetAdjustment;
    EmuHW.GetNumPlayers = GetNumPlayers;
    if (row->DipBalls) EmuHW.GetMaxBalls = GetMaxBallsFromDips;

    Board6800_SetupFamily(3, row->Variant, row->ScoreBytes, row->SoundBoardRevision, 4, 4);
    EmuHW.Init = Mpu35_Init;
    EmuHW.Reset = Mpu35_Reset;
    EmuHW.DisplayReset = Mpu35_DisplayReset;
    EmuHW.DisplayUpdate = Mpu35_DisplayUpdate;
    EmuHW.SoundInit = Mpu35_SoundInit;
    EmuHW.SoundReset =
        row->SoundHandler == Sound::Kingsvarrow ? Mpu35_KingsvarrowSoundReset : Mpu35_SoundReset;
    EmuHW.FormatSampleName = Board_FormatSampleName;
    EmuHW.PressStart = Mpu35_SetStartButton;
    EmuHW.SetButtonSwitch = Mpu35_SetButtonSwitch;
    EmuHW.SetServiceButtons = Mpu35_SetServiceButtons;
    EmuHW.FilterFlipperButtons = Mpu35_FilterFlipperButtons;
    EmuHW.LoadBoardState = Mpu35_LoadState;
    EmuHW.SaveBoardState = Mpu35_SaveState;
    EmuHW.GetNvram = Mpu35_GetNvram;
    return 1;
}
