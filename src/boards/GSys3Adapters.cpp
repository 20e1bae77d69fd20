// The System 3 tables: their ROM sets and board settings, and the ROM adapters that read and
// write their scores, players, balls and adjustments.
#include "boards/FamilySetups.h"
#include "boards/GSys3.h"
#include "boards/GSys3Adapters.h"

#include "boards/BoardCommon.h"
#include "boards/Board6800.h"
#include "boards/BoardKit.h"
#include "boards/RomAdapters.h"

#include "emu/core/EmuDebug.h"
#include "emu/core/EmuHW.h"

#include <cstring>

namespace gsys3_adapters {

// One table's RAM layout.
struct Layout {
    // The four addresses are listed one by one because their spacing differs: 5 bytes apart in the
    // dot-matrix layouts (0x01, 0x06, 0x0B, 0x10), but uneven in the alphanumeric ones (0x01,
    // 0x0D, 0x15, 0x21). A player's address therefore cannot be computed from the first one and
    // the score size.
    uint16_t PlayerScores[4];
    uint16_t Scores, Initials; // grand champion first, then high scores 1..4
    uint16_t WritePairs[3][2]; // the three copies of the write-back
    uint16_t Player, Ball;     // current player index (0..3) and its ball
    uint16_t Balls, Players;   // balls per game, players in the game
    uint16_t Adjustment[3];    // balls per game, stored three times
    // Set in the dot-matrix layouts and clear in the two alphanumeric ones, where WriteGameStatus
    // stops after the high scores and leaves the players' bytes alone.
    bool WritesPlayers;        // the write-back includes players, current player and ball
};

// Ulverwick and Drosselmay.
constexpr Layout kUlverwick = {{0x01, 0x06, 0x0B, 0x10},
                               0xD25,
                               0xD0C,
                               {{0xD25, 0xD0C}, {0xE25, 0xE0C}, {0xF25, 0xF0C}},
                               0x200,
                               0x15,
                               0xD5C,
                               0x201,
                               {0x9E7, 0xBB6, 0xC9E},
                               true};
// Glimmerholt, Samvrey and Heatherwick.
constexpr Layout kGlimmerholt = {{0x01, 0x06, 0x0B, 0x10},
                                 0xD25,
                                 0xD0C,
                                 {{0xD25, 0xD0C}, {0xE25, 0xE0C}, {0xF25, 0xF0C}},
                                 0x200,
                                 0x15,
                                 0xD5F,
                                 0x201,
                                 {0x8FC, 0xAF5, 0xBF2},
                                 true};
// The three write-back copies lie 0x80 apart here (0x6A5, 0x725, 0x7A5), not 0x100 apart as in the
// other dot-matrix layouts.
constexpr Layout kPlimvarr = {{0x01, 0x06, 0x0B, 0x10},
                              0x6A5,
                              0x68C,
                              {{0x6A5, 0x68C}, {0x725, 0x70C}, {0x7A5, 0x78C}},
                              0x200,
                              0x15,
                              0x6D2,
                              0x201,
                              {0x490, 0x5B1, 0x642},
                              true};
// Yarrowind and Heskarra.
constexpr Layout kYarrowind = {{0x01, 0x0D, 0x15, 0x21},
                               0x69A,
                               0x686,
                               {{0x69A, 0x686}, {0x71A, 0x706}, {0x79A, 0x786}},
                               0x343,
                               0x0B,
                               0x6BF,
                               0x342,
                               {0x490, 0x5B1, 0x642},
                               false};
// Scores and initials sit where Yarrowind has them, but the player index and player count are 0x10
// higher and the three adjustment copies are elsewhere, so the two layouts cannot be merged.
constexpr Layout kThistlegate = {{0x01, 0x0D, 0x15, 0x21},
                                 0x69A,
                                 0x686,
                                 {{0x69A, 0x686}, {0x71A, 0x706}, {0x79A, 0x786}},
                                 0x353,
                                 0x0B,
                                 0x6BF,
                                 0x352,
                                 {0x52D, 0x588, 0x5B6},
                                 false};

// The EmuHW hooks take no table argument, so the shared bodies below find their addresses through
// this pointer. GSys3_TableSetup points it at the chosen row's layout; the initial value keeps it
// from being null before that.
const Layout* gLayout = &kUlverwick;

// ---- Shared bodies over the current table's layout ----

void ReadGameStatus() {
    const Layout& t = *gLayout;
    GSys3_ReadPlayerScores(t.PlayerScores);
    GSys3_ReadHighScores(t.Scores, t.Initials);
    // RAM counts players from 0 and the report from 1. The cast back to 8 bits makes a stored 0xFF
    // wrap to 0, which the range test below turns into "no player", as it does any index above 3.
    const uint8_t x = static_cast<uint8_t>(GSys3_Memory[t.Player] + 1);
    if (x >= 1 && x <= 4)
        RomAdapter_ReportPlayer(x, GSys3_Memory[t.Ball] & 0x0F);
    else
        RomAdapter_ReportPlayer(0, 0);
}

void WriteGameStatus() {
    const Layout& t = *gLayout;
    // Player scores go back only for layouts that allow it, while the high scores are written for
    // every table.
    if (t.WritesPlayers) GSys3_WritePlayerScores(t.PlayerScores);
    GSys3_WriteHighScores(t.WritePairs);
    if (!t.WritesPlayers) return;
    // EMUIO counts players from 1 and the RAM index from 0, so player 3 takes PlayerBall[2] and
    // stores index 2. With 0 or anything above 4 there is no current player, and both RAM bytes
    // keep what the ROM put there.
    const uint8_t p = EMUIO.CurrentPlayer;
    if (p >= 1 && p <= 4) {
        GSys3_Memory[t.Ball] = EMUIO.PlayerBall[p - 1];
        GSys3_Memory[t.Player] = static_cast<uint8_t>(p - 1);
    }
}

int GetMaxBalls() {
    return GSys3_Memory[gLayout->Balls];
}

int GetNumPlayers() {
    return GSys3_Memory[gLayout->Players];
}

void SetAdjustment(int value) {
    // Clamped before the cast, since casting first would wrap: 300 would become 44, whereas it is
    // stored as 99, and -3 is stored as 0.
    const uint8_t v = static_cast<uint8_t>(value < 0 ? 0 : (value > 99 ? 99 : value));
    // All three copies get the same value in one call, so the ROM does not find them disagreeing.
    for (uint16_t at : gLayout->Adjustment) GSys3_Memory[at] = v;
}

// ---- Switch defaults ----

int Closes14And24() {
    RomAdapter_SetSwitch(14, 1);
    RomAdapter_SetSwitch(24, 1);
    return 1;
}
int Closes44And54() {
    RomAdapter_SetSwitch(44, 1);
    RomAdapter_SetSwitch(54, 1);
    return 1;
}
int PlimvarrGameInit() {
    RomAdapter_SetSwitch(40, 1);
    RomAdapter_SetSwitch(41, 1);
    return 1;
}
int ThistlegateGameInit() {
    RomAdapter_SetSwitch(34, 1);
    // Opened explicitly, so the switch does not keep a closed state from before this call.
    RomAdapter_SetSwitch(33, 0);
    return 1;
}
int DrosselmayGameInit() {
    RomAdapter_SetSwitch(23, 1);
    RomAdapter_SetSwitch(33, 1);
    return 1;
}
int HeatherwickGameInit() {
    RomAdapter_SetSwitch(24, 1);
    RomAdapter_SetSwitch(34, 1);
    return 1;
}

int GlimmerholtGameInit() {
    static constexpr RomPolarityByte kPolarity[] = {{5, 0x03}, {6, 0x03}, {7, 0x03}, {8, 0x03}};
    static constexpr uint8_t kOpen[] = {80, 81, 90, 91};
    static constexpr uint8_t kClosed[] = {33, 23};
    RomAdapter_ApplySwitchDefaults({kPolarity, false, {}, kOpen});
    // 100, 101, 110 and 111 exist only through the switch map.
    if (EmuHW.SwitchMap)
        for (int n : {100, 101, 110, 111}) RomAdapter_SetSwitch(n, 0);
    // These two are closed after the defaults have been applied, so they end up closed whatever
    // the defaults call left in them.
    for (uint8_t n : kClosed) RomAdapter_SetSwitch(n, 1);
    return 1;
}

} // namespace gsys3_adapters

// ---- Auxiliary-output solenoids of Samvrey and Glimmerholt ----

void GSys3AuxSolenoids::OnOutput(uint32_t v) {
    const uint32_t previous = LastValue;
    // Stored before any of the returns below, so that even an ignored write counts as the previous
    // value when the next edge is judged.
    LastValue = v;
    if (v == previous || (v & 0x1000)) return;
    if (!(previous & 0x1000)) return; // only on the falling edge of bit 12
    // The cast keeps bits 1..8 and drops the rest. A change from 0x1006 to 0x0006 is a falling
    // edge of bit 12 and gives 0x0006 >> 1 = 3, so the two lowest solenoids of the byte are on.
    const uint8_t b = static_cast<uint8_t>(v >> 1);
    // LastSolenoids starts at 0, so a first byte of 0 after the set-up is not written to EMUIO
    // either.
    if (b == LastSolenoids) return;
    EMUIO.Solenoids[4] = b;
    LastSolenoids = b;
}

// One object per table keeps the edge state that plain hook functions cannot hold.
// GSys3_TableSetup replaces both, so a bit 12 left high by an earlier table cannot produce an edge
// in the next.
GSys3AuxSolenoids Samvrey_AuxSolenoids;
GSys3AuxSolenoids Glimmerholt_AuxSolenoids;

// EmuHW.AuxOutputHook is a plain function pointer taking an int, hence a free function that
// forwards to the table's own object.
void Samvrey_OnAuxOutput(int value) {
    Samvrey_AuxSolenoids.OnOutput(static_cast<uint32_t>(value));
}

void Glimmerholt_OnAuxOutput(int value) {
    Glimmerholt_AuxSolenoids.OnOutput(static_cast<uint32_t>(value));
}

// ---- The tables ----

namespace gsys3_adapters {

// One row per table, looked up by Id. Variant decides the display hardware and with it the score
// size: 21 is alphanumeric with 4 bytes, 24 is dot-matrix with 5. Rows may share a layout, as
// tables 47 and 100 do.
struct TableRow {
    int Id;
    const char* ShortName;
    int Variant;
    uint16_t StatusText;
    const Layout* TableLayout;
    int (*GameInit)();
    // Null for the tables without auxiliary solenoids; the set-up copies it as it is, which also
    // removes the hook of a table set up before.
    void (*AuxOutput)(int);
};

// Status texts: the alphanumeric tables' first display row in main RAM (41); the dot-matrix
// tables' in the display board's RAM.
const TableRow kTables[] = {
    {44, "ulvrw_l1", 24, 0x26E, &kUlverwick, Closes14And24, nullptr},
    {47, "yrwnd_l1", 21, 41, &kYarrowind, Closes44And54, nullptr},
    {48, "plmvr_l1", 24, 0x26E, &kPlimvarr, PlimvarrGameInit, nullptr},
    {56, "thstg_l1", 21, 41, &kThistlegate, ThistlegateGameInit, nullptr},
    {77, "glmhl_l1", 24, 0x250, &kGlimmerholt, GlimmerholtGameInit, Glimmerholt_OnAuxOutput},
    {87, "smvry_l1", 24, 0x250, &kGlimmerholt, Closes14And24, Samvrey_OnAuxOutput},
    {97, "drssm_l1", 24, 0x228, &kUlverwick, DrosselmayGameInit, nullptr},
    {100, "hskra_l1", 21, 41, &kYarrowind, Closes44And54, nullptr},
    {110, "hthwk_l1", 24, 0x2D0, &kGlimmerholt, HeatherwickGameInit, nullptr},
};

} // namespace gsys3_adapters

uint32_t GSys3_RomSize(int tableId, const uint8_t* const* slot) {
    const gsys3_adapters::TableRow* row = Board_FindTableRow(gsys3_adapters::kTables, tableId);
    if (!row) return 0;
    // The slot is recognised by the address of its Data field, not by what Data points to, so the
    // size can be asked before an image is loaded. An unknown slot gives 0, as does the display
    // ROM of an alphanumeric table: table 47 has variant 21, below 23.
    if (slot == &GSys3_MainRom.Data) return GSYS3_MAIN_ROM_SIZE;
    if (slot == &GSys3_DmdRom.Data) return row->Variant >= GSYS3_FIRST_DMD_VARIANT ? GSYS3_DMD_ROM_SIZE : 0;
    return 0;
}

int GSys3_GamePlaces(int tableId, BoardGamePlaces* places) {
    using namespace gsys3_adapters;
    const TableRow* row = Board_FindTableRow(kTables, tableId);
    // Refused before anything is written, so the caller's structure stays as it was when the table
    // is unknown.
    if (!row || !places) return 0;
    // The dot-matrix tables keep the players' scores in packed BCD, the alphanumeric ones as the
    // display's digits; both the high scores (the grand champion's first) in packed BCD.
    const Layout& t = *row->TableLayout;
    const bool dmd = row->Variant >= GSYS3_FIRST_DMD_VARIANT;
    // The same n serves as score size, high score stride and initials stride, so a change here
    // moves all three.
    const uint8_t n = dmd ? 5 : 4;
    *places = BoardGamePlaces{};
    for (int p = 0; p < 4; ++p) places->ScoreAt[p] = t.PlayerScores[p];
    places->Scores = t.PlayerScores[0];
    places->ScoreBytes = n;
    places->ScoreForm = dmd ? kBoardScoreBcd : kBoardScoreText;
    places->ScoreDigits = uint8_t(2 * n);
    places->PlayerIndex = t.Player;
    places->Ball = t.Ball;
    places->Players = t.Players;
    places->PlayersAsStored = 1;
    places->MaxBalls = t.Balls;
    places->HighScores = t.Scores;
    // The grand champion and the four high scores share one array, the champion first.
    places->HighScoreCount = 5;
    places->HighScoreStride = n;
    places->HighScoreInitials = t.Initials;
    // The five initials entries end where the scores begin: in Ulverwick's layout 0xD0C + 5 * 5 =
    // 0xD25, in Yarrowind's 0x686 + 5 * 4 = 0x69A.
    places->InitialsStride = n;
    return 1;
}

int GSys3_TableSetup(int tableId) {
    using namespace gsys3_adapters;
    const TableRow* row = Board_FindTableRow(kTables, tableId);
    // An unknown table returns before any setting is touched, so the previous table's set-up
    // remains whole.
    if (!row) return 0;
    Board6800_SetNames(row->ShortName);
    // The game status, ball, player and adjustment hooks installed below all read this pointer, so
    // it has to match the row they are installed for.
    gLayout = row->TableLayout;

    const bool dmd = row->Variant >= GSYS3_FIRST_DMD_VARIANT;
    EmuHW.BoardVariant = row->Variant;
    EmuHW.MainRomSize = GSys3_RomSize(tableId, &GSys3_MainRom.Data);
    EmuHW.DmdRomSize = GSys3_RomSize(tableId, &GSys3_DmdRom.Data);
    EmuHW.ScoreBytes = dmd ? 5 : 4;
    EmuHW.StatusTextAddress = row->StatusText;
    // Left in the low byte and right in the high byte: 81 is 0x51 and 82 is 0x52, giving 0x5251.
    GSys3_FlipperSwitches = static_cast<uint16_t>(81 | (82 << 8));
    GSys3_DmdRatio = 0;
    EmuHW.GameInit = row->GameInit;
    EmuHW.ReadGameStatus = ReadGameStatus;
    EmuHW.WriteGameStatus = WriteGameStatus;
    EmuHW.GetMaxBalls = GetMaxBalls;
    EmuHW.GetNumPlayers = GetNumPlayers;
    EmuHW.SetAdjustment = SetAdjustment;
    EmuHW.AuxOutputHook = row->AuxOutput;
    // Both are cleared, not just the one in use, so a table set up a second time also starts
    // without an old edge or solenoid byte.
    Samvrey_AuxSolenoids = GSys3AuxSolenoids{};
    Glimmerholt_AuxSolenoids = GSys3AuxSolenoids{};

    EmuHW.MakerId = 4;
    EmuHW.SoundBoardRevision = 16;
    EmuHW.DmdWidth = 128;
    EmuHW.DmdHeight = 32;
    EmuHW.Init = GSys3_Init;
    EmuHW.Reset = GSys3_Reset;
    EmuHW.Shutdown = Adapter_DoNothing;
    EmuHW.NoDisplayStep = 0;
    // The four display hooks have to be switched together, because the two display kinds keep
    // their picture in different state: the latches of the board block or the display board's
    // frame ring.
    EmuHW.DisplayInit = dmd ? GSys3Dmd_Init : Adapter_ReturnTrue;
    EmuHW.DisplayReset = dmd ? GSys3Dmd_Reset : GSys3_AlphaReset;
    EmuHW.DisplayUpdate = dmd ? GSys3Dmd_Frame : GSys3_AlphaFrame;
    EmuHW.GetStatusText = dmd ? GSys3_GetStatusTextDmd : GSys3_GetStatusTextMain;
    EmuHW.SoundInit = GSys3_SoundInit;
    EmuHW.SoundReset = GSys3_SoundReset;
    EmuHW.SetCoinDoorOpen = GSys3_SetCoinDoorOpen;
    EmuHW.FlipperInput = GSys3_FlipperInput;
    EmuHW.PressStart = GSys3_SetStartButton;
    EmuHW.SetButtonSwitch = GSys3_SetButtonSwitch;
    EmuHW.SetServiceButtons = GSys3_SetServiceButtons;
    EmuHW.FilterFlipperButtons = GSys3_FilterFlipperButtons;
    EmuHW.LoadBoardState = GSys3_LoadState;
    EmuHW.SaveBoardState = GSys3_SaveState;
    EmuHW.GetNvram = GSys3_GetNvram;
    EmuHW.FormatSampleName = Board_FormatSampleName;
    EmuHW.DrawInfoText = Emu_DrawInfoText;
    EmuHW.LampDecaySteps = 0;
    EmuHW.SolenoidDecaySteps = 0;
    // The board's maps, so that the table's switch, lamp and solenoid numbers mean the same
    // before the machine starts (its ROM's data file is made from them) as after.
    GSys3_InstallMaps();
    return 1;
}
