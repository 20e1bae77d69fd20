// The System 80 tables: their ROM sets and board settings, and the ROM adapters that read and
// write their scores, players and adjustments.
#include "boards/FamilySetups.h"
#include "boards/GSys80.h"
#include "boards/GSys80Adapters.h"

#include "boards/BoardCommon.h"
#include "boards/Board6800.h"
#include "boards/BoardKit.h"
#include "boards/RomAdapters.h"

#include "emu/core/EmuDebug.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"

#include <cstring>

namespace gsys80_adapters {

// ---- Shared bodies ----

int Clamp99(int v) {
    return v < 0 ? 0 : (v > 99 ? 99 : v);
}

// Mirendal.
void MirendalReadGameStatus() {
    GSys80_ReadDigitHighScore(0x2CA);
}
void MirendalSetAdjustment(int value) {
    GSys80_Memory[0x2CE] = static_cast<uint8_t>(Clamp99(value));
}
int MirendalGetNumPlayers() {
    return GSys80_Memory[0xEE];
}

// Brackenfold, Ashvenna and Wynholm (System 80B).
int Sys80bGameInit() {
    RomAdapter_SetSwitch(56, 1);
    RomAdapter_SetSwitch(66, 1);
    return 1;
}
void Sys80bReadGameStatus() {
    GSys80_ReadCmosHighScores();
    if ((GSys80_Memory[0xC1] & 0x0F) > 3) return;
    GSys80_ReadTextPlayerScores();
    GSys80_ReadPlayerBall();
}
void Sys80bWriteGameStatus() {
    GSys80_WriteCmosHighScores();
}
void Sys80bSetAdjustment(int value) {
    const int v = Clamp99(value);
    GSys80_Memory[0xBF] = static_cast<uint8_t>(v);
    for (uint16_t tens : {0x1839, 0x1876, 0x18B3}) GSys80_Memory[tens] = static_cast<uint8_t>(v / 10);
    for (uint16_t ones : {0x183A, 0x1877, 0x18B4}) GSys80_Memory[ones] = static_cast<uint8_t>(v % 10);
}
int Sys80bGetNumPlayers() {
    return GSys80_Memory[0xC0] & 0x0F;
}

} // namespace gsys80_adapters

// Mondrasse, Embervick, Ivorstane and Brenfallow.
void GSys80Shared_ReadGameStatus() {
    GSys80_ReadDigitHighScore(0x1848);
    const int p = GSys80_Memory[0x9A] & 0x0F;
    if (p > 3) return;
    GSys80_ReadPlayerScores();
    uint8_t ball = GSys80_Memory[0xE4] & 0x0F;
    if (ball == 0x0F) ball = 0;
    RomAdapter_ReportPlayer(static_cast<uint8_t>(p + 1), ball);
}

void GSys80Table38_ReadGameStatus() {
    GSys80Shared_ReadGameStatus();
}

void GSys80Shared_WriteGameStatus() {
    for (uint16_t copy : {0x1848, 0x189D, 0x18F2}) GSys80_WriteDigitScore(copy, EMUIO.ChampionScore.Value());
}

void GSys80Shared_SetAdjustment(int value) {
    const uint8_t v = static_cast<uint8_t>(gsys80_adapters::Clamp99(value));
    for (uint16_t at : {0x184E, 0x18A3, 0x18F8, 0x42}) GSys80_Memory[at] = v;
}

int GSys80Shared_GetNumPlayers() {
    return GSys80_Memory[0x19];
}

// ---- Ivorstane's sound handler ----

namespace gsys80_adapters {

constexpr int kMatrixSize = 32;

constexpr uint32_t Bit(int n) {
    return 1u << n;
}
constexpr uint32_t Range(int first, int last) {
    uint32_t m = 0;
    for (int n = first; n <= last; ++n) m |= Bit(n);
    return m;
}

// The interruption matrix: for the command playing on channel 1 (the row), the set of new
// commands that may cut it (a bit per column; entry (row, column) of the matrix is the column's
// number where the bit is set, else 0).
struct CutRule {
    uint32_t playing;
    uint32_t cutBy;
};
constexpr CutRule kCutRules[] = {
    {Bit(1) | Bit(3) | Bit(4) | Bit(15), Bit(1) | Range(3, 4) | Bit(15)},
    {Bit(2), Range(1, 4) | Bit(15)},
    {Bit(5) | Bit(7) | Bit(9) | Bit(11) | Bit(12) | Bit(14) | Range(17, 20) | Bit(22),
     Range(1, 5) | Bit(7) | Range(9, 12) | Range(14, 15) | Range(17, 23) | Bit(25)},
    {Bit(6) | Bit(8) | Bit(13), Range(1, 15) | Range(17, 23) | Bit(25)},
    {Bit(10), Range(1, 4) | Bit(15) | Bit(21) | Bit(23) | Bit(25)},
    {Bit(21), Range(1, 4) | Bit(15) | Bit(21)},
    {Bit(23) | Bit(25), Range(1, 4) | Bit(10) | Bit(15) | Bit(21) | Bit(23) | Bit(25)},
    {Bit(24) | Range(26, 31), Range(1, 15) | Range(17, 31)},
};

uint32_t CutMask(int playing) {
    uint32_t mask = 0;
    for (const CutRule& rule : kCutRules)
        if (rule.playing & Bit(playing)) mask |= rule.cutBy;
    return mask;
}

} // namespace gsys80_adapters

uint32_t Ivorstane_InterruptionEntry(int playing, int command) {
    using namespace gsys80_adapters;
    if (playing < 0 || playing >= kMatrixSize || command < 0 || command >= kMatrixSize) return 0;
    return (CutMask(playing) & Bit(command)) ? static_cast<uint32_t>(command) : 0;
}

namespace gsys80_adapters {

// Commands outside the matrix (32 and more) may cut nothing and be cut by nothing.
bool MayCut(int playing, int command) {
    return Ivorstane_InterruptionEntry(playing, command) != 0;
}

int LoopMark(int command) {
    if (!Emu_SoundCommands || command < 0 || command >= EMU_SOUND_COMMANDS) return 0;
    return Emu_SoundCommands[command].Loop;
}

int gIvorstaneWaiting = -1;

void IvorstaneSound(int command, bool fromMachine);

void IvorstaneSampleEnded(int command) {
    if (gIvorstaneWaiting < 0 || LoopMark(command) == -1) return;
    const int waiting = gIvorstaneWaiting;
    gIvorstaneWaiting = -1;
    IvorstaneSound(waiting, false);
}

void IvorstanePlay(int root) {
    Emu_PlaySoundCmd(root, 1, 31);
}

void IvorstaneSound(int command, bool fromMachine) {
    int root = Emu_GetRootCommand(command);
    if (root < 0) return;
    if (EmuHW.FilterSoundCommand) root = EmuHW.FilterSoundCommand(root);
    if (root < 0) return;
    const EmuSoundChannel& channel = Emu_SoundChannels[1];
    const int cur = channel.Command;
    const bool playing = !channel.Stopped && cur >= 1;
    if (fromMachine && playing) {
        if (MayCut(cur, root)) {
            gIvorstaneWaiting = -1;
            IvorstanePlay(root);
            return;
        }
        if (LoopMark(cur) == -1) {
            gIvorstaneWaiting = -1;
            if (LoopMark(root) != -1) IvorstanePlay(root);
            return;
        }
        gIvorstaneWaiting = root;
    }
    if (gIvorstaneWaiting < 0) {
        IvorstanePlay(root);
        return;
    }
    if (playing) {
        Emu_SoundEndWatch.Command = cur;
        Emu_SoundEndWatch.Once = 1;
        Emu_SoundEndWatch.Callback = IvorstaneSampleEnded;
        return;
    }
    gIvorstaneWaiting = -1;
    IvorstanePlay(root);
}

} // namespace gsys80_adapters

int Ivorstane_SoundHandler(int command) {
    gsys80_adapters::IvorstaneSound(command, true);
    return 1;
}

int Ivorstane_WaitingCommand() {
    return gsys80_adapters::gIvorstaneWaiting;
}

void Ivorstane_ResetSound() {
    gsys80_adapters::gIvorstaneWaiting = -1;
}

// ---- The tables ----

namespace gsys80_adapters {

struct TableRow {
    int Id;
    const char* ShortName;
    int Variant;
    uint32_t PieceSizes[4];
    uint8_t FlipperSwitches[2];
    uint8_t Dip[4];
    int (*GameInit)();
    void (*ReadGameStatus)();
    void (*WriteGameStatus)();
    void (*SetAdjustment)(int);
    int (*GetNumPlayers)();
    int (*SoundHandler)(int);
};

// Piece sizes: System 80 and 80A sets are one 2 KiB piece and two 4 KiB pieces; System 80B sets an
// 8 KiB piece and a second of 2 KiB (4 KiB on variant 16, whose upper half the CPU reads at
// 0x9000). The 80B flipper buttons are matrix switches 6 and 16; the older boards read none.
const TableRow kTables[] = {
    {17,
     "mirnd_l1",
     4,
     {0x800, 0, 0x1000, 0x1000},
     {0, 0},
     {0xF1, 0xEF, 0x1C, 0x0F},
     nullptr,
     MirendalReadGameStatus,
     Adapter_DoNothing,
     MirendalSetAdjustment,
     MirendalGetNumPlayers,
     nullptr},
    {33,
     "brkfd_l1",
     14,
     {0x2000, 0x800, 0, 0},
     {6, 16},
     {0x00, 0x00, 0x80, 0x15},
     Sys80bGameInit,
     Sys80bReadGameStatus,
     Sys80bWriteGameStatus,
     Sys80bSetAdjustment,
     Sys80bGetNumPlayers,
     nullptr},
    {37,
     "mondr_l1",
     5,
     {0x800, 0, 0x1000, 0x1000},
     {0, 0},
     {0x00, 0x00, 0x00, 0x47},
     nullptr,
     GSys80Shared_ReadGameStatus,
     GSys80Shared_WriteGameStatus,
     GSys80Shared_SetAdjustment,
     GSys80Shared_GetNumPlayers,
     nullptr},
    {38,
     "embvk_l1",
     10,
     {0x800, 0, 0x1000, 0x1000},
     {0, 0},
     {0x28, 0xD2, 0x27, 0xBF},
     nullptr,
     GSys80Table38_ReadGameStatus,
     GSys80Shared_WriteGameStatus,
     GSys80Shared_SetAdjustment,
     GSys80Shared_GetNumPlayers,
     nullptr},
    {39,
     "ivrst_l1",
     4,
     {0x800, 0, 0x1000, 0x1000},
     {0, 0},
     {0x28, 0xD2, 0x27, 0xBF},
     nullptr,
     GSys80Shared_ReadGameStatus,
     GSys80Shared_WriteGameStatus,
     GSys80Shared_SetAdjustment,
     GSys80Shared_GetNumPlayers,
     Ivorstane_SoundHandler},
    {63,
     "brnfl_l1",
     4,
     {0x800, 0, 0x1000, 0x1000},
     {0, 0},
     {0x28, 0xD2, 0x27, 0xBF},
     nullptr,
     GSys80Shared_ReadGameStatus,
     GSys80Shared_WriteGameStatus,
     GSys80Shared_SetAdjustment,
     GSys80Shared_GetNumPlayers,
     nullptr},
    {74,
     "ashvn_l1",
     14,
     {0x2000, 0x800, 0, 0},
     {6, 16},
     {0x00, 0x00, 0x40, 0x17},
     Sys80bGameInit,
     Sys80bReadGameStatus,
     Sys80bWriteGameStatus,
     Sys80bSetAdjustment,
     Sys80bGetNumPlayers,
     nullptr},
    {94,
     "wynhl_l1",
     16,
     {0x2000, 0x1000, 0, 0},
     {6, 16},
     {0x00, 0xC0, 0xE0, 0xD3},
     Sys80bGameInit,
     Sys80bReadGameStatus,
     Sys80bWriteGameStatus,
     Sys80bSetAdjustment,
     Sys80bGetNumPlayers,
     nullptr},
};

const TableRow* gCurrent = nullptr;

int ReadDip(int bank) {
    if (!gCurrent || bank < 1 || bank > 4) return 0;
    return gCurrent->Dip[bank - 1];
}

} // namespace gsys80_adapters

uint32_t GSys80_RomSize(int tableId, const uint8_t* const* slot) {
    const gsys80_adapters::TableRow* row = Board_FindTableRow(gsys80_adapters::kTables, tableId);
    for (int i = 0; row && i < 4; ++i)
        if (slot == &GSys80_RomPieces.Image[i].Data) return row->PieceSizes[i];
    return 0;
}

int GSys80_GamePlaces(int tableId, BoardGamePlaces* places) {
    using namespace gsys80_adapters;
    const TableRow* row = Board_FindTableRow(kTables, tableId);
    if (!row || !places) return 0;
    *places = BoardGamePlaces{};
    if (row->ReadGameStatus == Sys80bReadGameStatus) {
        // System 80B: the scores as the display's text, the ball as its digit, the high scores
        // in the CMOS records (the grand champion's first): the initials, then a tenth of the score.
        static constexpr uint16_t kText[4] = {0x00, 0x0C, 0x14, 0x20};
        for (int p = 0; p < 4; ++p) places->ScoreAt[p] = kText[p];
        places->Scores = kText[0];
        places->ScoreBytes = 8;
        places->ScoreForm = kBoardScoreText;
        places->ScoreDigits = 8;
        places->PlayerIndex = 0xC1;
        places->Ball = 0x0A;
        places->BallAscii = 1;
        places->Players = 0xC0;
        places->HighScores = 0x18B7 + 6;
        places->HighScoreCount = 5;
        places->HighScoreStride = 13;
        places->HighScoreForm = kBoardScoreDigitsLow;
        places->HighScoreDigits = 7;
        places->HighScoreInTens = 1;
        places->HighScoreInitials = 0x18B7;
        places->InitialsStride = 13;
        places->InitialsNibbles = 1;
    } else if (row->ReadGameStatus == GSys80Shared_ReadGameStatus ||
               row->ReadGameStatus == GSys80Table38_ReadGameStatus) {
        // System 80 and 80A: packed scores from their lowest digits, one top score of a digit a
        // byte and no initials; the seven-digit displays keep a tenth of each.
        const uint8_t tenths = row->Variant >= 5 && row->Variant <= 12 ? 1 : 0;
        places->Scores = 0xD2;
        places->ScoreBytes = 3;
        places->ScoreForm = kBoardScoreBcdLowFirst;
        places->ScoreInTens = tenths;
        places->PlayerIndex = 0x9A;
        places->Ball = 0xE4;
        places->Players = 0x19;
        places->HighScores = 0x1848;
        places->HighScoreCount = 1;
        places->HighScoreForm = kBoardScoreDigitsLowFirst;
        places->HighScoreDigits = 6;
        places->HighScoreInTens = tenths;
    } else {
        return 0;
    }
    places->PlayersAsStored = 1;
    // Without a game (a player byte beyond 3) the adapters read no player.
    places->PlayerKeptAfterGame = 1;
    return 1;
}

int GSys80_TableSetup(int tableId) {
    using namespace gsys80_adapters;
    const TableRow* row = Board_FindTableRow(kTables, tableId);
    if (!row) return 0;
    gCurrent = row;
    Board6800_SetNames(row->ShortName);

    // The table's values and hooks.
    EmuHW.BoardVariant = row->Variant;
    EmuHW.ScoreBytes = row->Variant >= 13 ? 8 : 3;
    for (int i = 0; i < 4; ++i)
        GSys80_RomPieces.Size[i] = GSys80_RomSize(tableId, &GSys80_RomPieces.Image[i].Data);
    GSys80_FlipperSwitches[0] = row->FlipperSwitches[0];
    GSys80_FlipperSwitches[1] = row->FlipperSwitches[1];
    GSys80_DipReader = ReadDip;
    // Table 63's handler belongs to its table module, which installs it itself.
    if (tableId != 63) GSys80_SoundHandler = row->SoundHandler;
    Ivorstane_ResetSound();
    EmuHW.GameInit = row->GameInit ? row->GameInit : Adapter_ReturnTrue;
    EmuHW.ReadGameStatus = row->ReadGameStatus;
    EmuHW.WriteGameStatus = row->WriteGameStatus;
    EmuHW.SetAdjustment = row->SetAdjustment;
    EmuHW.GetNumPlayers = row->GetNumPlayers;
    EmuHW.GetMaxBalls = Adapter_ReturnThree;

    // The family's values.
    EmuHW.MakerId = 4;
    EmuHW.SoundBoardRevision = 16;
    EmuHW.DmdWidth = 128;
    EmuHW.DmdHeight = 32;
    EmuHW.Init = GSys80_Init;
    EmuHW.Reset = GSys80_Reset;
    EmuHW.Shutdown = GSys80_Shutdown;
    EmuHW.NoDisplayStep = 0;
    EmuHW.DisplayInit = Adapter_ReturnTrue;
    EmuHW.DisplayReset = GSys80_DisplayReset;
    EmuHW.DisplayUpdate = row->Variant < 5    ? GSys80_DisplayUpdate6
                          : row->Variant < 13 ? GSys80_DisplayUpdate7
                                              : GSys80_DisplayUpdateText;
    EmuHW.SoundInit = GSys80_SoundInit;
    EmuHW.SoundReset = GSys80_SoundReset;
    EmuHW.SetCoinDoorOpen = Adapter_IgnoreByte;
    EmuHW.FlipperInput = row->Variant >= 13 ? GSys80_FlipperInput : nullptr;
    EmuHW.PressStart = GSys80_SetStartButton;
    EmuHW.SetButtonSwitch = GSys80_SetButtonSwitch;
    EmuHW.SetServiceButtons = GSys80_SetServiceButtons;
    EmuHW.FilterFlipperButtons = GSys80_FilterFlipperButtons;
    EmuHW.LoadBoardState = GSys80_LoadState;
    EmuHW.SaveBoardState = GSys80_SaveState;
    EmuHW.GetNvram = GSys80_GetNvram;
    EmuHW.FormatSampleName = Board_FormatSampleName;
    EmuHW.DrawInfoText = Emu_DrawInfoText;
    EmuHW.LampDecaySteps = 0;
    EmuHW.SolenoidDecaySteps = 0;
    // The board's maps, so that the table's switch, lamp and solenoid numbers mean the same
    // before the machine starts (its ROM's data file is made from them) as after.
    GSys80_InstallMaps();
    return 1;
}
