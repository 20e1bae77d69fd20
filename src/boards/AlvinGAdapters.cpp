// The Alvin G tables: their ROM sets and board settings, and the ROM adapters that read and
// write their scores, players and balls.
#include "boards/AlvinG.h"
#include "boards/FamilySetups.h"

#include "boards/Board6800.h"
#include "boards/BoardCommon.h"
#include "boards/BoardKit.h"
#include "boards/RomAdapters.h"

#include "emu/core/EmuDebug.h"
#include "emu/core/EmuHW.h"

namespace alving_adapters {

struct TableRow {
    int Id;
    const char* ShortName;
    int Variant;
    uint32_t RamFixUp;
    uint8_t Closed[3];
    uint16_t HighScores, PlayerScores, Player, Ball;
};

// The RAM fix-up of 0x1D84 is Jadevarn's.
const TableRow kTables[] = {
    {98, "jadvn_l1", 1, 1, {11, 12, 13}, 0x1E05, 0x1201, 0x4FC, 0x504},
    {113, "foxdl_l1", 2, 0, {17, 18, 0}, 0x1E16, 0x1200, 0x6D4, 0x6DC},
};
const TableRow* gRow = &kTables[0];

int GameInit() {
    for (uint8_t n : gRow->Closed)
        if (n) RomAdapter_SetSwitch(n, 1);
    return 1;
}

void ReadGameStatus() {
    AlvinG_ReadHighScores(gRow->HighScores);
    AlvinG_ReadPlayerScores(gRow->PlayerScores);
    const uint8_t player = AlvinG_Memory[gRow->Player] & 0x0F;
    // A player nibble outside 1..4 is no game: the block has balls for four players only.
    if (player >= 1 && player <= 4)
        RomAdapter_ReportPlayer(player, AlvinG_Memory[gRow->Ball] & 0x0F);
    else
        RomAdapter_ReportPlayer(0, 0);
}

void WriteGameStatus() {
    AlvinG_WriteHighScores(gRow->HighScores);
    AlvinG_WritePlayerScores(gRow->PlayerScores);
}

} // namespace alving_adapters

uint32_t AlvinG_RomSize(int tableId, const uint8_t* const* slot) {
    // The display board's three pieces: its 64 KiB program and two 256 KiB picture ROMs (the
    // alphanumeric machines have no display board of their own).
    static constexpr uint32_t kDisplayPieces[3] = {0x10000, 0x40000, 0x40000};
    const alving_adapters::TableRow* row = Board_FindTableRow(alving_adapters::kTables, tableId);
    if (!row) return 0;
    if (slot == &AlvinG_MainRom.Data) return ALVING_MAIN_ROM_SIZE;
    for (int i = 0; i < 3; ++i)
        if (slot == &AlvinG_DisplayPieces[i].Data) return row->Variant >= 1 ? kDisplayPieces[i] : 0;
    return 0;
}

int AlvinG_GamePlaces(int tableId, BoardGamePlaces* places) {
    using namespace alving_adapters;
    const TableRow* row = Board_FindTableRow(kTables, tableId);
    if (!row || !places) return 0;
    // Packed scores of five bytes; the high scores from the grand champion's on, their initials
    // from 0x1F00; the player as its number (1 to 4). The adapter reads no players or balls.
    *places = BoardGamePlaces{};
    places->Scores = row->PlayerScores;
    places->ScoreBytes = 5;
    places->PlayerIndex = row->Player;
    places->PlayerFromOne = 1;
    places->Ball = row->Ball;
    places->HighScores = row->HighScores;
    places->HighScoreCount = 5;
    places->HighScoreInitials = 0x1F00;
    return 1;
}

int AlvinG_TableSetup(int tableId) {
    using namespace alving_adapters;
    const TableRow* row = Board_FindTableRow(kTables, tableId);
    if (!row) return 0;
    gRow = row;
    Board6800_SetNames(row->ShortName);

    AlvinG_Settings = AlvinGSettings{};
    AlvinG_Settings.RamFixUp = row->RamFixUp;
    AlvinG_Settings.FastDisplayCpu = 0;
    AlvinG_Settings.UpperHalfFirst = 1;
    for (int i = 0; i < 3; ++i)
        AlvinG_Settings.PieceSize[i] = AlvinG_RomSize(tableId, &AlvinG_DisplayPieces[i].Data);
    EmuHW.BoardVariant = row->Variant;
    EmuHW.MainRomSize = AlvinG_RomSize(tableId, &AlvinG_MainRom.Data);
    EmuHW.ScoreBytes = 5;
    EmuHW.GameInit = GameInit;
    EmuHW.ReadGameStatus = ReadGameStatus;
    EmuHW.WriteGameStatus = WriteGameStatus;
    EmuHW.GetMaxBalls = Adapter_ReturnFalse;
    EmuHW.GetNumPlayers = Adapter_ReturnFalse;
    EmuHW.SetAdjustment = [](int) {}; // DoNothing

    const bool dmd = row->Variant >= 1;
    EmuHW.MakerId = 6;
    EmuHW.SoundBoardRevision = 16;
    EmuHW.DmdWidth = 128;
    EmuHW.DmdHeight = 32;
    EmuHW.Init = AlvinG_Init;
    EmuHW.Reset = AlvinG_Reset;
    EmuHW.Shutdown = Adapter_DoNothing;
    EmuHW.NoDisplayStep = dmd ? 0 : 1;
    EmuHW.DisplayInit = dmd ? AlvinGDmd_Init : Adapter_ReturnTrue;
    EmuHW.DisplayReset = dmd ? AlvinGDmd_Reset : AlvinG_AlphaReset;
    EmuHW.DisplayUpdate = dmd ? AlvinGDmd_Frame : nullptr;
    EmuHW.SoundInit = AlvinG_SoundInit;
    EmuHW.SoundReset = AlvinG_SoundReset;
    EmuHW.FormatSampleName = Board_FormatSampleName;
    EmuHW.PressStart = AlvinG_SetStartButton;
    EmuHW.SetButtonSwitch = AlvinG_SetButtonSwitch;
    EmuHW.SetServiceButtons = AlvinG_SetServiceButtons;
    EmuHW.FilterFlipperButtons = AlvinG_FilterFlipperButtons;
    EmuHW.LoadBoardState = AlvinG_LoadState;
    EmuHW.SaveBoardState = AlvinG_SaveState;
    EmuHW.GetNvram = AlvinG_GetNvram;
    EmuHW.DrawInfoText = Emu_DrawInfoText;
    EmuHW.LampDecaySteps = 4;
    EmuHW.SolenoidDecaySteps = 4;
    EmuHW.SwitchMap = nullptr;
    return 1;
}
