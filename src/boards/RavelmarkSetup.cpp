// The setup of the Ravelmark table: the board's family values and settings, and the table's ROM
// adapter in EmuHW and in the board's hook variables.

#include "boards/BoardCommon.h"
#include "boards/FamilySetups.h"
#include "boards/RavelmarkBoard.h"

// Finds the ROM part by the address of its Data field, not by what that field points to, so the
// answer is the same before and after the ROMs are loaded. A slot that belongs to none of the
// pieces gets 0.
uint32_t Ravelmark_RomSize(int tableId, const uint8_t* const* slot) {
    if (tableId != 46) return 0;
    for (const BoardRomPiece& piece : Ravelmark_RomPieces)
        if (slot == &piece.Data) return 2048;
    return 0;
}

int Ravelmark_GamePlaces(int tableId, BoardGamePlaces* places) {
    // Another table number or a null places answers 0 and writes nothing.
    if (tableId != 46 || !places) return 0;
    *places = BoardGamePlaces{};
    places->Scores = 0x0000;
    places->ScoreBytes = 4;
    places->PlayerIndex = 0x38;
    places->PlayerFromOne = 1;
    places->Ball = 0x37;
    // The adapter's players byte (0xEE) is no RAM of this board: the machine cannot keep it there.
    places->HighScores = 0x02CA; // the one top score
    places->HighScoreCount = 1;
    places->PlayerKeptAfterGame = 1;
    return 1;
}

int Ravelmark_TableSetup(int tableId) {
    // Another table is refused before the first assignment, so a 0 answer leaves the board
    // variables and EmuHW as they were.
    if (tableId != 46) return 0;
    const RavelmarkAdapter& adapter = Ravelmark_LumbreckAdapter;

    // Each piece passes the address of its own Data field, which Ravelmark_RomSize finds in the
    // same array, so every size becomes 2048.
    for (BoardRomPiece& piece : Ravelmark_RomPieces) piece.Size = Ravelmark_RomSize(tableId, &piece.Data);
    Ravelmark_DipReader = adapter.DipReader;
    Ravelmark_RamWriteWatch = adapter.RamWriteWatch;
    Ravelmark_SoundStatus = adapter.SoundStatus;
    Ravelmark_SoundBoardPort = adapter.SoundBoardPort;
    Ravelmark_WriteC0Hook = adapter.WriteC0;
    // The adapter structure has no field for this hook. Storing null keeps a value set earlier
    // from staying in force for this table.
    Ravelmark_WriteA0Hook = nullptr;
    Ravelmark_FlipperCoil = 19;
    Ravelmark_ButtonSwitch = 0;
    Board6800_SetNames("lumbreck");

    // These slots take the table's own functions from the adapter; the slots filled further down
    // take board functions that do not depend on it.
    EmuHW.GameInit = adapter.GameInit;
    EmuHW.ReadGameStatus = adapter.ReadGameStatus;
    EmuHW.WriteGameStatus = adapter.WriteGameStatus;
    EmuHW.GetMaxBalls = adapter.GetMaxBalls;
    EmuHW.GetNumPlayers = adapter.GetNumPlayers;
    EmuHW.SetAdjustment = adapter.SetAdjustment;

    Board6800_SetupFamily(2, 5, 4, 16, 2, 0);
    EmuHW.Init = Ravelmark_Init;
    EmuHW.Reset = Ravelmark_Reset;
    EmuHW.DisplayReset = Ravelmark_DisplayReset;
    EmuHW.DisplayUpdate = Ravelmark_DisplayUpdate;
    EmuHW.SoundInit = RavelmarkSnd_Init;
    EmuHW.SoundReset = RavelmarkSnd_Reset;
    EmuHW.FormatSampleName = Board_FormatSampleName;
    EmuHW.PressStart = Ravelmark_SetStartButton;
    EmuHW.SetButtonSwitch = Ravelmark_SetButtonSwitch;
    EmuHW.SetServiceButtons = Ravelmark_SetServiceButtons;
    EmuHW.FilterFlipperButtons = Ravelmark_FilterFlipperButtons;
    EmuHW.LoadBoardState = Ravelmark_LoadState;
    EmuHW.SaveBoardState = Ravelmark_SaveState;
    EmuHW.GetNvram = Ravelmark_GetNvram;
    return 1;
}
