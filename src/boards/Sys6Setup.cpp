// The setup of the System 6 table. Its ROM adapter only reads the game status; every other hook
// keeps its default.

#include "boards/FamilySetups.h"
#include "boards/Sys6Board.h"

namespace sys6_setup {

void ReadGameStatus() {
    Sys6_ReadPlayerScores();
    Sys6_ReadHighScore();
    Sys6_ReadPlayerBall();
}

} // namespace sys6_setup

uint32_t Sys6_RomSize(int tableId, const uint8_t* const* slot) {
    return tableId == 1 && slot == &Sys6_RomPiece.Data ? 0xA000 : 0;
}

int Sys6_TableSetup(int tableId) {
    if (tableId != 1) return 0;
    Sys6_RomPiece.Size = Sys6_RomSize(tableId, &Sys6_RomPiece.Data);
    Board6800_SetNames("fenwarrick");
    EmuHW.ReadGameStatus = sys6_setup::ReadGameStatus;

    Board6800_SetupSystemFamily(0, 3, 1, 1);
    EmuHW.Init = Sys6_Init;
    EmuHW.Reset = Sys6_Reset;
    EmuHW.DisplayUpdate = Sys6_DisplayUpdate;
    EmuHW.SetServiceButtons = Sys6_SetServiceButtons;
    EmuHW.FilterFlipperButtons = Sys6_FilterFlipperButtons;
    EmuHW.LoadBoardState = Sys6_LoadState;
    EmuHW.SaveBoardState = Sys6_SaveState;
    EmuHW.GetNvram = Sys6_GetNvram;
    return 1;
}
