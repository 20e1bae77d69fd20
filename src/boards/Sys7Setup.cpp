// The per-table setup of the System 7 tables and their ROM adapters. The adapters reach RAM
// only through the board's byte handlers, which know its 4-bit memory.

#include "boards/BoardModuleHooks.h"
#include "boards/BoardCommon.h"
#include "boards/FamilySetups.h"
#include "boards/Sys7Board.h"

#include "emu/core/EmuSwitches.h"

namespace sys7_setup {

struct Row {
    int Id;
    const char* ShortName;
    int8_t Closes[3];     // switches closed by GameInit, 0 ends the list
    uint8_t GameOverBit;  // bit of RAM 0x10 set in attract mode
    uint8_t ScoreBusyBit; // bit of RAM 0x10 set while the scores are not to be read
};

constexpr Row kRows[] = {
    {3, "ustavel", {17, 18, 19}, 3, 5},
    {109, "hobbrenna", {10, 11}, 0, 3},
};

const Row* gRow = &kRows[0];

int GameInit() {
    for (int8_t sw : gRow->Closes)
        if (sw > 0) Emu_SetSwitch(sw, 1);
    return 1;
}

int ScoresBusy() {
    return (Sys7_ReadByte(0x10) >> gRow->ScoreBusyBit) & 1;
}

void ReadGameStatus() {
    Sys7_ReadPlayerScores(ScoresBusy);
    Sys7_ReadHighScore();
    if (((Sys7_ReadByte(0x10) >> gRow->GameOverBit) & 1) || Sys7_Block.SpecialEnable == 0) {
        EMUIO.CurrentPlayer = 0;
        return;
    }
    const int p = Sys7_ReadByte(0xCD) & 0x0F;
    if (p >= 4) return;
    EMUIO.CurrentPlayer = static_cast<uint8_t>(p + 1);
    EMUIO.PlayerBall[p] = Sys7_ReadByte(0x58) & 0x0F;
}

void WriteGameStatus() {
    if (EMUIO.PlayerScores[0].Low == 0x3D094 && Sys7_ReadByte(0x5A) == 0xF4) return;
    Sys7_WriteHighScore();
}

// The count is a digit of the 4-bit memory: its high nibble reads back set.
int GetMaxBalls() {
    return Sys7_ReadByte(0x194) & 0x0F;
}
int GetNumPlayers() {
    return Sys7_ReadByte(0xCC) + 1;
}

void SetAdjustment(int value) {
    Sys7_WriteByte(0x16E, static_cast<uint8_t>((value >> 4) & 0x0F));
    Sys7_WriteByte(0x16F, static_cast<uint8_t>(value & 0x0F));
    Sys7_WriteByte(0x5A, static_cast<uint8_t>(value));
}

} // namespace sys7_setup

uint32_t Sys7_RomSize(int tableId, const uint8_t* const* slot) {
    static constexpr uint32_t kSizes[4] = {2048, 4096, 2048, 2048};
    for (const sys7_setup::Row& r : sys7_setup::kRows)
        if (r.Id == tableId)
            for (int i = 0; i < 4; i++)
                if (slot == &Sys7_RomPieces[i].Data) return kSizes[i];
    return 0;
}

int Sys7_GamePlaces(int tableId, BoardGamePlaces* places) {
    const sys7_setup::Row* row = nullptr;
    for (const sys7_setup::Row& r : sys7_setup::kRows)
        if (r.Id == tableId) row = &r;
    if (!row || !places) return 0;
    *places = BoardGamePlaces{};
    places->Scores = 0x38;
    places->ScoreBytes = 4;
    places->PlayerIndex = 0xCD;
    places->Ball = 0x58;
    places->Players = 0xCC;
    places->MaxBalls = 0x194;
    // The one high score: a digit a byte of the 4-bit memory.
    places->HighScores = 0x166;
    places->HighScoreForm = kBoardScoreDigitsLow;
    places->HighScoreCount = 1;
    places->HighScoreDigits = 8;
    places->GameOver = 0x10;
    places->GameOverMask = uint8_t(1u << row->GameOverBit);
    return 1;
}

int Sys7_TableSetup(int tableId) {
    const sys7_setup::Row* row = nullptr;
    for (const sys7_setup::Row& r : sys7_setup::kRows)
        if (r.Id == tableId) row = &r;
    if (!row) return 0;
    sys7_setup::gRow = row;

    for (BoardRomPiece& piece : Sys7_RomPieces) piece.Size = Sys7_RomSize(tableId, &piece.Data);
    Board6800_SetNames(row->ShortName);

    EmuHW.GameInit = sys7_setup::GameInit;
    EmuHW.ReadGameStatus = sys7_setup::ReadGameStatus;
    EmuHW.WriteGameStatus = sys7_setup::WriteGameStatus;
    EmuHW.GetMaxBalls = sys7_setup::GetMaxBalls;
    EmuHW.GetNumPlayers = sys7_setup::GetNumPlayers;
    EmuHW.SetAdjustment = sys7_setup::SetAdjustment;
    EmuHW.SolenoidBankHook[1] = Board_SolenoidBankHook(tableId, 1, Board6800_ForwardSolenoidPort);

    Board6800_SetupSystemFamily(0, 4, 2, 2);
    EmuHW.Init = Sys7_Init;
    EmuHW.Reset = Sys7_Reset;
    EmuHW.DisplayReset = Sys7_DisplayReset;
    EmuHW.DisplayUpdate = Sys7_DisplayUpdate;
    EmuHW.SoundReset = Sys7_SoundReset;
    EmuHW.FormatSampleName = Board_FormatSampleName;
    EmuHW.SetButtonSwitch = Sys7_SetButtonSwitch;
    EmuHW.SetServiceButtons = Sys7_SetServiceButtons;
    EmuHW.FilterFlipperButtons = Sys7_FilterFlipperButtons;
    EmuHW.LoadBoardState = Sys7_LoadState;
    EmuHW.SaveBoardState = Sys7_SaveState;
    EmuHW.GetNvram = Sys7_GetNvram;
    return 1;
}
