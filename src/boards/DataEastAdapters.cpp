// The Data East tables: their ROM sets and board settings, and the ROM adapters that read and
// write their scores, players, balls and adjustments.
#include "boards/DataEast.h"
#include "boards/DataEastAdapters.h"
#include "boards/DataEastDmd.h"
#include "boards/FamilySetups.h"

#include "boards/BoardCommon.h"
#include "boards/BoardKit.h"
#include "boards/RomAdapters.h"

#include "emu/core/EmuDebug.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"

#include <cstring>

namespace dataeast_adapters {

uint8_t* Ram() {
    return DataEast_Board.Memory;
}

void ReportPlayer(uint8_t player, uint8_t ball) {
    if (player >= 1 && player <= 4)
        RomAdapter_ReportPlayer(player, ball);
    else
        RomAdapter_ReportPlayer(0, 0);
}

// ---- Cresswater: the board's own score routines ----

// Where its game keeps the scores (four bytes in tens, 32 apart), the player (1-based), the
// player's ball, the players and the balls per game.
constexpr uint16_t kCresswaterScores = 0x580, kCresswaterScoreStride = 0x20;
constexpr uint16_t kCresswaterPlayer = 0x649, kCresswaterBall = 0xED, kCresswaterPlayers = 0x64A;
constexpr uint16_t kCresswaterMaxBalls = 0x1F94;

int CresswaterGameInit() {
    for (int n : {11, 12, 13, 53}) RomAdapter_SetSwitch(n, 1);
    return 1;
}

void CresswaterReadGameStatus() {
    DataEast_ReadPlayerScores();
    DataEast_ReadHighScores();
    ReportPlayer(Ram()[kCresswaterPlayer], Ram()[kCresswaterBall]);
}

void CresswaterWriteGameStatus() {
    for (int p = 0; p < 4; ++p)
        DataEast_WriteScore(static_cast<uint16_t>(kCresswaterScores + kCresswaterScoreStride * p),
                            EMUIO.PlayerScores[p].Value());
    DataEast_WriteHighScores();
    const uint8_t p = EMUIO.CurrentPlayer;
    if (p >= 1 && p <= 4) {
        Ram()[kCresswaterPlayer] = p;
        Ram()[kCresswaterBall] = EMUIO.PlayerBall[p - 1];
    }
}

int CresswaterGetMaxBalls() {
    return Ram()[kCresswaterMaxBalls];
}
int CresswaterGetNumPlayers() {
    return Ram()[kCresswaterPlayers];
}
void CresswaterSetAdjustment(int value) {
    Ram()[0xCD] = static_cast<uint8_t>(value);
}

// ---- Owlsmere and Salvington: five-byte scores of their own ----

struct FiveByteTable {
    uint16_t PlayerScores; // Q: four bytes per player
    uint16_t PlayerFifths; // Q5: the fifth byte per player
    uint16_t Player, Ball; // 1-based
    uint16_t Players;      // players in the game
    uint16_t Adjustment;   // balls per game
};
constexpr FiveByteTable kOwlsmere = {0x16D9, 0x16F1, 0x1BD, 0x1BE, 0x1C0, 0x16D1};
constexpr FiveByteTable kSalvington = {0x16D6, 0x16E6, 0x1AC, 0x1AD, 0x1AF, 0x16CE};
const FiveByteTable* gFive = &kOwlsmere;

constexpr uint16_t kEntries = 0x167C, kEntryFifths = 0x1694, kEntryInitials = 0x16BA;
constexpr uint16_t kFiveMaxBalls = 0x1E0D;
// The three initials of the extra entry below high score 4.
constexpr char kExtraInitials[4] = "DEC";

uint64_t ReadFive(uint16_t four, uint16_t fifth) {
    return static_cast<uint64_t>(Emu_BcdToInt(Ram()[fifth])) * 100000000ull +
           RomAdapter_ReadBcd(Ram() + four, 4);
}

void WriteFive(uint16_t four, uint16_t fifth, uint64_t value) {
    RomAdapter_WriteBcd(Ram() + four, 4, value % 100000000ull);
    RomAdapter_WriteBcd(Ram() + fifth, 1, value / 100000000ull);
}

int FiveGameInit() {
    for (int n = 9; n <= 14; ++n) RomAdapter_SetSwitch(n, 1);
    return 1;
}

void FiveReadGameStatus() {
    const FiveByteTable& t = *gFive;
    for (int k = 0; k < 5; ++k) {
        const uint64_t score =
            ReadFive(static_cast<uint16_t>(kEntries + 4 * k), static_cast<uint16_t>(kEntryFifths + k));
        char* initials = Board_HighScoreInitials(k);
        RomAdapter_CopyInitials(initials, Ram() + kEntryInitials + 3 * k);
        Board_HighScoreEntry(k).Set(score);
    }
    for (int p = 0; p < 4; ++p)
        EMUIO.PlayerScores[p].Set(ReadFive(static_cast<uint16_t>(t.PlayerScores + 4 * p),
                                           static_cast<uint16_t>(t.PlayerFifths + p)));
    ReportPlayer(Ram()[t.Player], Ram()[t.Ball]);
}

void FiveWriteGameStatus() {
    if (!RomAdapter_HighScoresValid()) return;
    for (int k = 0; k < 5; ++k) {
        const uint64_t score = Board_HighScoreEntry(k).Value();
        const char* initials = Board_HighScoreInitials(k);
        WriteFive(static_cast<uint16_t>(kEntries + 4 * k), static_cast<uint16_t>(kEntryFifths + k), score);
        std::memcpy(Ram() + kEntryInitials + 3 * k, initials, 3);
    }
    if (gFive == &kSalvington) {
        Ram()[0x1E37] = Ram()[kEntryFifths];
        Ram()[0x1E3D] = 0;
    }
    // Entry 5, below high score 4.
    const uint64_t fourth = EMUIO.HighScores[3].Value();
    WriteFive(0x1690, 0x1699, fourth > 0 ? fourth - 1 : 0);
    std::memcpy(Ram() + 0x16C9, kExtraInitials, 3);
}

int FiveGetMaxBalls() {
    return Ram()[kFiveMaxBalls];
}
int FiveGetNumPlayers() {
    return Ram()[gFive->Players];
}
// Balls per game into the table's own RAM on this board (Owlsmere's byte 8 below its player
// scores, as Salvington's).
void FiveSetAdjustment(int value) {
    Ram()[gFive->Adjustment] = static_cast<uint8_t>(value);
}

} // namespace dataeast_adapters

// ---- Salvington's auxiliary output ----

DataEastAuxSolenoids Salvington_AuxSolenoids;

void DataEastAuxSolenoids::OnOutput(uint32_t v) {
    if (v == LastValue) return;
    if ((v & 0xFF) == 1 && (LastValue & 0xFF) != 1) {
        const uint32_t x = ((v >> 8) & 0xFF) == 0x07 ? 0 : (v >> 16) & 0x3FF;
        if (x != LastSolenoids) {
            EMUIO.Solenoids[4] = static_cast<uint8_t>(x & 7);
            LastSolenoids = x;
        }
    }
    LastValue = v;
}

void Salvington_OnAuxOutput(int value) {
    Salvington_AuxSolenoids.OnOutput(static_cast<uint32_t>(value));
}

// ---- The tables ----

namespace dataeast_adapters {

struct TableRow {
    int Id;
    const char* ShortName;
    int Variant;
    uint32_t PieceA, PieceB; // sizes in bytes (0: the set has no piece A)
    uint32_t DmdRom;
    int ScoreBytes;
    uint16_t FlipperSwitches;
};

// Piece A and B are the table's first and second CPU ROM resources: Cresswater's 16 and 32 KiB
// 6800 pieces; on the dot-matrix tables piece B is the 64 KiB 6800 ROM and Owlsmere's piece A the
// 68000's odd bytes (512 KiB).
const TableRow kTables[] = {
    {41, "cresw_l1", 2, 0x4000, 0x8000, 0, 4, static_cast<uint16_t>(15 | (16 << 8))},
    {64, "owlsm_l1", 9, 0x80000, 0x10000, DATAEAST_DMD_ROM_SIZE, 5, static_cast<uint16_t>(63 | (64 << 8))},
    {80, "salvg_l1", 8, 0, 0x10000, DATAEAST_DMD_ROM_SIZE, 5, static_cast<uint16_t>(63 | (64 << 8))},
};

} // namespace dataeast_adapters

uint32_t DataEast_RomSize(int tableId, const uint8_t* const* slot) {
    const dataeast_adapters::TableRow* row = Board_FindTableRow(dataeast_adapters::kTables, tableId);
    if (!row) return 0;
    if (slot == &DataEast_PieceA.Data) return row->PieceA;
    if (slot == &DataEast_PieceB.Data) return row->PieceB;
    if (slot == &DataEastDmd_Rom.Data) return row->DmdRom;
    return 0;
}

int DataEast_GamePlaces(int tableId, BoardGamePlaces* places) {
    using namespace dataeast_adapters;
    const TableRow* row = Board_FindTableRow(kTables, tableId);
    if (!row || !places) return 0;
    *places = BoardGamePlaces{};
    places->PlayerFromOne = 1;
    places->PlayersAsStored = 1;
    if (tableId == 41) {
        // Four-byte scores in tens, 32 bytes apart; each high score followed by its initials.
        places->Scores = kCresswaterScores;
        places->ScoreBytes = 4;
        places->ScoreStride = kCresswaterScoreStride;
        places->ScoreInTens = 1;
        places->PlayerIndex = kCresswaterPlayer;
        places->Ball = kCresswaterBall;
        places->Players = kCresswaterPlayers;
        places->MaxBalls = kCresswaterMaxBalls;
        places->HighScores = 0x6A0;
        places->HighScoreStride = 7;
        places->HighScoreInitials = 0x6A4;
        places->InitialsStride = 7;
        return 1;
    }
    // The four low bytes of the five-byte scores (their fifth bytes, kept apart, stay 0 below
    // 100,000,000); the high scores follow the grand champion's entry, which the game leaves.
    const FiveByteTable& t = tableId == 64 ? kOwlsmere : kSalvington;
    places->Scores = t.PlayerScores;
    places->ScoreBytes = 4;
    places->PlayerIndex = t.Player;
    places->Ball = t.Ball;
    places->Players = t.Players;
    places->MaxBalls = kFiveMaxBalls;
    places->HighScores = kEntries + 4;
    places->HighScoreInitials = kEntryInitials + 3;
    return 1;
}

int DataEast_TableSetup(int tableId) {
    using namespace dataeast_adapters;
    const TableRow* row = Board_FindTableRow(kTables, tableId);
    if (!row) return 0;
    Board6800_SetNames(row->ShortName);

    const DataEastKind kind = DataEast_KindOf(row->Variant);
    DataEast_PieceASize = row->PieceA;
    DataEast_PieceBSize = row->PieceB;
    DataEast_FlipperSwitches = row->FlipperSwitches;
    EmuHW.MainRomSize = row->PieceB;
    EmuHW.DmdRomSize = row->DmdRom;
    if (tableId == 41) {
        EmuHW.GameInit = CresswaterGameInit;
        EmuHW.ReadGameStatus = CresswaterReadGameStatus;
        EmuHW.WriteGameStatus = CresswaterWriteGameStatus;
        EmuHW.GetMaxBalls = CresswaterGetMaxBalls;
        EmuHW.GetNumPlayers = CresswaterGetNumPlayers;
        EmuHW.SetAdjustment = CresswaterSetAdjustment;
    } else {
        gFive = tableId == 64 ? &kOwlsmere : &kSalvington;
        EmuHW.GameInit = FiveGameInit;
        EmuHW.ReadGameStatus = FiveReadGameStatus;
        EmuHW.WriteGameStatus = FiveWriteGameStatus;
        EmuHW.GetMaxBalls = FiveGetMaxBalls;
        EmuHW.GetNumPlayers = FiveGetNumPlayers;
        EmuHW.SetAdjustment = FiveSetAdjustment;
    }
    EmuHW.AuxOutputHook = tableId == 80 ? Salvington_OnAuxOutput : nullptr;
    Salvington_AuxSolenoids = DataEastAuxSolenoids{};

    Board6800_SetupFamily(5, row->Variant, row->ScoreBytes, 16, 1, 1);
    EmuHW.DmdWidth = tableId == 64 ? 192 : 128;
    EmuHW.DmdHeight = tableId == 64 ? 64 : 32;
    EmuHW.NoDisplayStep = kind <= DATAEAST_ALPHA_16 ? 1 : 0;
    EmuHW.Init = DataEast_Init;
    EmuHW.Reset = DataEast_Reset;
    EmuHW.Shutdown = Adapter_DoNothing;
    switch (kind) {
    case DATAEAST_DMD_128X32:
        EmuHW.DisplayInit = DataEastDmd128_Init;
        EmuHW.DisplayReset = DataEastDmd128_Reset;
        EmuHW.DisplayUpdate = DataEastDmd128_Frame;
        EmuHW.DebugDrawDmd = Emu_DebugDrawDmd;
        break;
    case DATAEAST_DMD_192X64:
        EmuHW.DisplayInit = DataEastDmd192_Init;
        EmuHW.DisplayReset = DataEastDmd192_Reset;
        EmuHW.DisplayUpdate = DataEastDmd192_Frame;
        EmuHW.DebugDrawDmd = Emu_DebugDrawDmd;
        break;
    default:
        EmuHW.DisplayInit = Adapter_ReturnTrue;
        EmuHW.DisplayReset = DataEast_AlphaReset;
        EmuHW.DisplayUpdate = kind == DATAEAST_ALPHA_MIXED ? DataEast_AlphaFrameMixed : DataEast_AlphaFrame16;
        break;
    }
    EmuHW.SoundInit = DataEast_SoundInit;
    EmuHW.SoundReset = DataEast_SoundReset;
    EmuHW.FormatSampleName = Board_FormatSampleName;
    EmuHW.PressStart = Board_SetStartButton;
    EmuHW.SetButtonSwitch = DataEast_SetButtonSwitch;
    EmuHW.SetServiceButtons = DataEast_SetServiceButtons;
    EmuHW.FilterFlipperButtons = DataEast_FilterFlipperButtons;
    EmuHW.SetCoinDoorOpen = Adapter_IgnoreByte;
    EmuHW.IsCoinDoorOpen = Board_GetUpDownState;
    EmuHW.LoadBoardState = DataEast_LoadState;
    EmuHW.SaveBoardState = DataEast_SaveState;
    EmuHW.GetNvram = DataEast_GetNvram;
    EmuHW.SwitchMap = nullptr;
    return 1;
}
