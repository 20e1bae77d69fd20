// The Corvexa tables: their ROM sets and board settings, and the ROM adapters that read and
// write their scores, players, balls and adjustments.
#include "boards/BoardModuleHooks.h"
#include "boards/Corvexa.h"
#include "boards/FamilySetups.h"

#include "boards/Board6800.h"
#include "boards/BoardCommon.h"
#include "boards/BoardKit.h"
#include "boards/RomAdapters.h"

#include "emu/core/EmuDebug.h"
#include "emu/core/EmuHW.h"

#include <cstring>

namespace corvexa_adapters {

// One row per supported table: its ROM set name, sound variant, switch numbers and the memory
// addresses of its game values. Corvexa_TableSetup selects a row, and the adapters below take
// their addresses from it, so they need no code of their own for each table unless its score
// layout differs.
struct TableRow {
    int Id;
    const char* ShortName;
    int Variant;
    // Bytes from one initials entry to the next. It can exceed the three letters that
    // WriteExtraEntry fills.
    uint32_t InitialsStride;
    uint8_t Closed[4];
    // Offsets into Corvexa_Memory. Scores and Initials point at the grand champion's entry, with
    // high scores 1 to 4 after it. A ChampionCopy of 0 means there is no copy; WriteGameStatus
    // returns for that table before it would use the address.
    uint16_t PlayerScores, Initials, Scores, ChampionCopy, Player, Ball, Balls, Players, Adjustment;
    int8_t FlipperCoils[8]; // defaults while the table definition names none
};

// Flipper coils (power, hold) of the left, right, second left and second right flipper: the
// tables' definitions name them; these stand in while a definition does not. Quillmere's fourth
// flipper output (second right) is its table module's.
const TableRow kTables[] = {
    {15,
     "glmrw_l1",
     1,
     10,
     {11, 12, 13, 14},
     0x154C,
     0x14E2,
     0x1490,
     0x1E23,
     0x1F3,
     0x1F4,
     0x1E11,
     0x1F6,
     0x1546,
     {29, 30, 31, 32, 0, 0, 0, 0}},
    {16,
     "hlstr_l1",
     2,
     10,
     {11, 12, 13, 14},
     0x1656,
     0x161D,
     0x15DC,
     0,
     0x326,
     0x327,
     0x1E0D,
     0x328,
     0x164F,
     {29, 30, 31, 32, 0, 0, 0, 0}},
    {55,
     "jsphm_l1",
     1,
     10,
     {11, 12, 13, 14},
     0x1801,
     0x17C9,
     0x1790,
     0x1E1D,
     0x2C8,
     0x2C9,
     0x1E0B,
     0x2CA,
     0x17FB,
     {29, 30, 31, 32, 0, 0, 0, 0}},
    {62,
     "qllmr_l1",
     1,
     4,
     {12, 13, 14, 15},
     0x14EC,
     0x14CE,
     0x1490,
     0x1E1F,
     0x1E7,
     0x1E8,
     0x1E0D,
     0x1EA,
     0x14E6,
     {29, 30, 31, 32, 0, 0, 27, 28}},
};
// Starts at the first row, so it is never null, even before Corvexa_TableSetup points it at the
// chosen table.
const TableRow* gRow = &kTables[0];

// Default initials of the extra entries below high score 4.
constexpr char kQuillmereExtra[4] = "QLM";
// Indexed by entry number minus 5, so entry 5 gets "GIL" and entry 9 gets "HAL".
constexpr char kGilmorrowExtra[5][4] = {"GIL", "MOR", "ROW", "CVX", "HAL"};

// Direct access to the memory array, bypassing Corvexa_ReadByte and Corvexa_WriteByte and so
// whatever the board does on a bus access.
uint8_t* Ram() {
    return Corvexa_Memory;
}

// Sets the row's four Closed switches to 1.
int GameInit() {
    for (uint8_t n : gRow->Closed) RomAdapter_SetSwitch(n, 1);
    return 1;
}

void ReadGameStatus() {
    Corvexa_ReadPlayerScores(gRow->PlayerScores);
    Corvexa_ReadHighScores(gRow->Initials, gRow->Scores);
    // The game counts players from 1. Any value outside 1 to 4 is reported as player 0, ball 0, so
    // a stray byte never passes as a player.
    const uint8_t p = Ram()[gRow->Player];
    if (p >= 1 && p <= 4)
        RomAdapter_ReportPlayer(p, Ram()[gRow->Ball]);
    else
        RomAdapter_ReportPlayer(0, 0);
}

// The entries below high score 4: high score 4 minus 1, with fixed initials.
void WriteExtraEntry(int entry, const char* initials) {
    // The score is unsigned, so a fourth score of 0 must stay 0; subtracting 1 would wrap to a
    // huge number.
    const uint64_t fourth = EMUIO.HighScores[3].Value();
    const int n = EmuHW.ScoreBytes;
    // Entry 0 is the champion and 1 to 4 are the high scores, so extras start at 5. For Quillmere,
    // entry 5 lies at 0x1490 + 5 * 5 = 0x14A9.
    Corvexa_WriteBcdScore(static_cast<uint16_t>(gRow->Scores + n * entry), fourth > 0 ? fourth - 1 : 0);
    // Copies just the three letters; the terminator and the rest of the stride are left out, so
    // other bytes of the entry keep their contents.
    std::memcpy(Ram() + gRow->Initials + EmuHW.ScoreStride * entry, initials, 3);
}

// Table 16 writes its scores without the validity check and has neither champion copy nor extra
// entries. For the others, invalid high scores leave the game's memory untouched.
void WriteGameStatus() {
    if (gRow->Id == 16) {
        Corvexa_WriteHighScores(gRow->Initials, gRow->Scores);
        return;
    }
    if (!RomAdapter_HighScoresValid()) return;
    Corvexa_WriteHighScores(gRow->Initials, gRow->Scores);
    // These tables hold the champion's score at a second address too, so both places are written
    // together to keep them equal.
    Corvexa_WriteBcdScore(gRow->ChampionCopy, EMUIO.ChampionScore.Value());
    if (gRow->Id == 62) WriteExtraEntry(5, kQuillmereExtra);
    if (gRow->Id == 15)
        for (int e = 5; e <= 9; ++e) WriteExtraEntry(e, kGilmorrowExtra[e - 5]);
}

int GetMaxBalls() {
    return Ram()[gRow->Balls];
}
int GetNumPlayers() {
    return Ram()[gRow->Players];
}
// Only the low eight bits are kept: 256 would be stored as 0.
void SetAdjustment(int value) {
    Ram()[gRow->Adjustment] = static_cast<uint8_t>(value);
}

} // namespace corvexa_adapters

// The slot is recognised by its address, not by what it points to, so this works before an image
// is loaded. An unknown table or slot gives 0.
uint32_t Corvexa_RomSize(int tableId, const uint8_t* const* slot) {
    if (!Board_FindTableRow(corvexa_adapters::kTables, tableId)) return 0;
    if (slot == &Corvexa_MainRom.Data) return CORVEXA_MAIN_ROM_SIZE;
    return slot == &Corvexa_DmdRom.Data ? CORVEXA_DMD_ROM_SIZE : 0;
}

// Returns 0 and leaves places unwritten when the table is unknown or the pointer is null.
int Corvexa_GamePlaces(int tableId, BoardGamePlaces* places) {
    using namespace corvexa_adapters;
    const TableRow* row = Board_FindTableRow(kTables, tableId);
    if (!row || !places) return 0;
    // Five-byte BCD scores; the grand champion's entry first (the machine's own, which the game
    // leaves), then the four high scores; ASCII initials.
    *places = BoardGamePlaces{};
    places->Scores = row->PlayerScores;
    places->ScoreBytes = 5;
    places->PlayerIndex = row->Player;
    places->PlayerFromOne = 1;
    places->Ball = row->Ball;
    places->Players = row->Players;
    places->PlayersAsStored = 1;
    places->MaxBalls = row->Balls;
    // Skips the champion's five score bytes: for table 15, 0x1490 + 5 = 0x1495. The initials below
    // skip one stride in the same way, 0x14E2 + 10 = 0x14EC.
    places->HighScores = static_cast<uint16_t>(row->Scores + 5);
    places->HighScoreInitials = static_cast<uint16_t>(row->Initials + row->InitialsStride);
    places->InitialsStride = static_cast<uint8_t>(row->InitialsStride);
    return 1;
}

// Returns 0 for an unknown table before changing anything, so the previous row and EmuHW settings
// stay in place.
int Corvexa_TableSetup(int tableId) {
    using namespace corvexa_adapters;
    const TableRow* row = Board_FindTableRow(kTables, tableId);
    if (!row) return 0;
    gRow = row;
    Board6800_SetNames(row->ShortName);

    EmuHW.BoardVariant = row->Variant;
    EmuHW.MainRomSize = CORVEXA_MAIN_ROM_SIZE;
    EmuHW.DmdRomSize = CORVEXA_DMD_ROM_SIZE;
    // WriteExtraEntry computes its addresses from ScoreBytes and ScoreStride, so both must match
    // the row in gRow.
    EmuHW.ScoreBytes = 5;
    EmuHW.ScoreStride = static_cast<int32_t>(row->InitialsStride);
    EmuHW.SoundBoardRevision = 1;
    std::memcpy(Corvexa_DefaultFlipperCoils, row->FlipperCoils, sizeof(Corvexa_DefaultFlipperCoils));
    // Init, reset and latch write are switched together, so one sound simulator handles all three.
    // Only table 16 has variant 2.
    const bool second = row->Variant == 2;
    EmuHW.SoundInit = second ? CorvexaSnd_Init2 : CorvexaSnd_Init;
    EmuHW.SoundReset = second ? CorvexaSnd_Reset2 : CorvexaSnd_Reset;
    EmuHW.SoundLatchWrite = second ? CorvexaSnd_Write2 : CorvexaSnd_Write;
    EmuHW.GameInit = GameInit;
    EmuHW.ReadGameStatus = ReadGameStatus;
    EmuHW.WriteGameStatus = WriteGameStatus;
    EmuHW.GetMaxBalls = GetMaxBalls;
    EmuHW.GetNumPlayers = GetNumPlayers;
    EmuHW.SetAdjustment = SetAdjustment;
    if (tableId == 16 || tableId == 55) {
        EmuHW.DotDisplayWrite = Corvexa_OnAuxControl;
        EmuHW.DebugDrawExtra = Dmd_DebugDrawDotChars;
    }
    // Only tables 55 and 62 fill a solenoid bank slot here, bank 3 and bank 2; for the other
    // tables this function leaves the slots as they were.
    if (tableId == 55) EmuHW.SolenoidBankHook[3] = Board_SolenoidBankHook(tableId, 3, Corvexa_ForwardSolenoidBank3);
    if (tableId == 62) EmuHW.SolenoidBankHook[2] = Board_SolenoidBankHook(tableId, 2, Corvexa_ForwardSolenoidBank2);

    EmuHW.MakerId = 2;
    EmuHW.DmdWidth = 128;
    EmuHW.DmdHeight = 32;
    EmuHW.Init = Corvexa_Init;
    EmuHW.Reset = Corvexa_Reset;
    EmuHW.Shutdown = Adapter_DoNothing;
    EmuHW.NoDisplayStep = 0;
    EmuHW.FormatSampleName = CorvexaSnd_FormatSampleName;
    EmuHW.PressStart = Corvexa_SetStartButton;
    EmuHW.SetButtonSwitch = Corvexa_SetButtonSwitch;
    EmuHW.SetServiceButtons = Corvexa_SetServiceButtons;
    EmuHW.FilterFlipperButtons = Corvexa_FlipperButtonsFromCoils;
    EmuHW.SetCoinDoorOpen = Adapter_IgnoreByte;
    EmuHW.LoadBoardState = Corvexa_LoadState;
    EmuHW.SaveBoardState = Corvexa_SaveState;
    EmuHW.GetNvram = Corvexa_GetNvram;
    EmuHW.DrawInfoText = [](float, float) {};
    EmuHW.LampDecaySteps = 1;
    EmuHW.SolenoidDecaySteps = 1;
    EmuHW.SwitchMap = nullptr;
    return 1;
}
