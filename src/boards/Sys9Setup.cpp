// The per-table setup of the System 9 tables and their ROM adapters.

#include "boards/BoardCommon.h"
#include "boards/FamilySetups.h"
#include "boards/Sys9Board.h"

#include "emu/core/EmuSwitches.h"

namespace sys9_setup {

struct Row {
    int Id;
    const char* ShortName;
    // 0 for a ROM set of two pieces, 1 and up for a single image. Sys9_RomSize sizes the pieces by
    // it.
    int Variant;
    uint8_t FlipperSwitch; // the switch of cabinet buttons 1 and 3 (no manual gives it)
    int8_t Closes[3];      // switches closed by GameInit, 0 ends the list
    // The write-back is skipped while player 1's score and one RAM byte hold these values.
    uint32_t SkipScore;
    // Compared with RAM 0x3B, which is the last byte of player 1's score when a score has four
    // bytes.
    uint8_t SkipByte;
};

// clang-format off
constexpr Row kRows[] = {
    {5, "millbrecken", 1, 41, {10, 11, 12}, 0x3DE43, 0xF7},
    {9, "lambrecourt", 0, 44, {29, 30},     0xCFD2,  0xF2},
};
// clang-format on

const Row* gRow = &kRows[0];

uint8_t Ram(uint16_t address) {
    return Sys9_Board.Memory[address];
}

int GameInit() {
    // A row with fewer switches is filled up with 0, as in {29, 30}, and the test skips those
    // entries.
    for (int8_t sw : gRow->Closes)
        if (sw > 0) Emu_SetSwitch(sw, 1);
    return 1;
}

void ReadGameStatus() {
    Sys9_ReadPlayerScores();
    Sys9_ReadHighScores();
    Board6800_ReadPlayerIndexAndBall(Sys9_Board.Memory, 0xCE, 0x58);
}

// Copies EMUIO back into the game's RAM, unless both skip values of the row match; then nothing is
// written at all.
void WriteGameStatus() {
    if (EMUIO.PlayerScores[0].Low == gRow->SkipScore && Ram(0x3B) == gRow->SkipByte) return;
    Sys9_WritePlayerScores();
    Sys9_WriteHighScores();
    Board6800_WritePlayerIndexAndBall(Sys9_Board.Memory, 0xCE, 0x58);
}

int GetMaxBalls() {
    return Ram(0x78E);
}
int GetNumPlayers() {
    // The RAM byte counts from 0, so 0 means one player and 3 means four.
    return Ram(0xCD) + 1;
}
void SetAdjustment(int value) {
    Sys9_Board.Memory[0x5A] = static_cast<uint8_t>(value);
}

} // namespace sys9_setup

// The piece is recognised by the address of its Data member and not by its contents. An unknown
// table, a foreign slot and the second piece of a one-image set all give 0.
uint32_t Sys9_RomSize(int tableId, const uint8_t* const* slot) {
    for (const sys9_setup::Row& r : sys9_setup::kRows) {
        if (r.Id != tableId) continue;
        // The later sets are one 16 KiB image; the first ones a 4 KiB and an 8 KiB piece.
        if (slot == &Sys9_RomPieces[0].Data) return r.Variant >= 1 ? 0x4000 : 0x1000;
        if (slot == &Sys9_RomPieces[1].Data) return r.Variant >= 1 ? 0 : 0x2000;
    }
    return 0;
}

int Sys9_GamePlaces(int tableId, BoardGamePlaces* places) {
    bool known = false;
    for (const sys9_setup::Row& r : sys9_setup::kRows) known = known || r.Id == tableId;
    // An unknown table or a null pointer leaves the caller's structure untouched.
    if (!known || !places) return 0;
    *places = BoardGamePlaces{};
    // These are the same addresses that the adapter functions above use, so a change to one must
    // be made in both.
    places->Scores = 0x38;
    places->ScoreBytes = 4;
    places->PlayerIndex = 0xCE;
    places->Ball = 0x58;
    places->Players = 0xCD;
    places->MaxBalls = 0x78E;
    places->HighScores = 0x734; // four, without initials
    return 1;
}

// Makes the table's row current and fills EmuHW with the board's functions. An unknown id returns
// 0 before anything is changed.
int Sys9_TableSetup(int tableId) {
    const sys9_setup::Row* row = nullptr;
    for (const sys9_setup::Row& r : sys9_setup::kRows)
        if (r.Id == tableId) row = &r;
    if (!row) return 0;
    // The adapter functions read their row through this pointer, so it must be set before the
    // board runs any of them.
    sys9_setup::gRow = row;

    // Stored in the board block ahead of the reset, which carries this one field over.
    Sys9_Block.FlipperSwitch = row->FlipperSwitch;
    // Each piece passes the address of its own Data so that Sys9_RomSize can tell the two apart.
    for (BoardRomPiece& piece : Sys9_RomPieces) piece.Size = Sys9_RomSize(tableId, &piece.Data);
    Board6800_SetNames(row->ShortName);

    EmuHW.GameInit = sys9_setup::GameInit;
    EmuHW.ReadGameStatus = sys9_setup::ReadGameStatus;
    EmuHW.WriteGameStatus = sys9_setup::WriteGameStatus;
    EmuHW.GetMaxBalls = sys9_setup::GetMaxBalls;
    EmuHW.GetNumPlayers = sys9_setup::GetNumPlayers;
    EmuHW.SetAdjustment = sys9_setup::SetAdjustment;

    Board6800_SetupSystemFamily(row->Variant, 4, 1, 0);
    EmuHW.Init = Sys9_Init;
    EmuHW.Reset = Sys9_Reset;
    EmuHW.DisplayReset = Sys9_DisplayReset;
    EmuHW.DisplayUpdate = Sys9_DisplayUpdate;
    EmuHW.SoundInit = Sys9_SoundInit;
    EmuHW.SoundReset = Sys9_SoundReset;
    EmuHW.FormatSampleName = Board_FormatSampleName;
    EmuHW.SetButtonSwitch = Sys9_SetButtonSwitch;
    EmuHW.SetServiceButtons = Sys9_SetServiceButtons;
    EmuHW.FilterFlipperButtons = Sys9_FilterFlipperButtons;
    EmuHW.LoadBoardState = Sys9_LoadState;
    EmuHW.SaveBoardState = Sys9_SaveState;
    EmuHW.GetNvram = Sys9_GetNvram;
    return 1;
}
