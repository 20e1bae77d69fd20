// The per-table setup of the System 11 tables and their ROM adapters: where each game keeps its
// high scores, initials, players and balls, which switches start closed, and the hooks of the
// tables whose modules follow solenoid writes.

#include "boards/BoardModuleHooks.h"
#include "boards/FamilySetups.h"
#include "boards/Sys11Adapters.h"
#include "boards/Sys11Board.h"

#include "emu/core/EmuSwitches.h"

#include <cstring>

uint8_t Sys11_PortHookBitA;
uint8_t Sys11_PortHookBitB;

namespace sys11_setup {

// Selects the solenoid bank a table's module follows: SolenoidPort and PortFlags take bank 1, fed
// by port B of PIA 0, and SpecialSolenoids takes bank 2, fed by the PIA control lines.
enum class Hook : uint8_t { None, SolenoidPort, SpecialSolenoids, PortFlags };

// One table's facts. The address fields index Sys11_Board.Memory directly, so a wrong one makes
// WriteGameStatus overwrite unrelated RAM of the running game.
struct Row {
    int Id;
    const char* ShortName;
    int Variant;
    // Family settings no manual gives per table: the A/C select bit, audio-board outputs as
    // solenoids 33-37, and the edge of the CPU-board sound strobe.
    uint8_t AcOnBit5, AudioOutputsLow, SoundStrobeRising;
    // Four scores of four bytes take 16 bytes, so initials often follow at once, as 0x727 and
    // 0x737 do. Dapplemere leaves a gap, 0x735 to 0x755, which is why both addresses are kept.
    uint16_t Values, Initials;  // high scores and their initials
    uint16_t PlayerIndex, Ball; // current player (as an index) and the ball byte
    uint16_t Players;           // players in the game: RAM byte + 1 (or as it stands, below)
    bool PlayersAsStored;       // the byte holds the count itself
    // Entries a row does not name are zero.
    int8_t Closes[4];           // switches closed by GameInit, 0 ends the list
    int8_t Opens;               // a switch opened by GameInit, 0 for none
    // The slot has the layout of one high score: four BCD bytes, with three initials at their own
    // address.
    uint16_t ChampionScore;     // grand champion slot (0: none)
    uint16_t ChampionInitials;
    bool DisplayCodeInitials;   // initials in the display's character code
    bool ScoresOfPlayersInGame; // only the players of the running game have scores
    Hook SolenoidHook;
};

// clang-format off
constexpr Row kRows[] = {
    //  id  short name     var  ac5 aud ris  values initials idx   ball  players stored closes          opens champ  champI  code   inGame  hook
    {   2, "dunmarrow",    2,  0,  0,  0,   0x727, 0x737,  0xAD, 0x38, 0xAC, false, {17, 18},       0, 0,     0,      false, false, Hook::None},
    {   6, "wendlebury",   7,  0,  0,  0,   0x703, 0x713,  0xB3, 0x07, 0xB2, false, {11, 12},       0, 0,     0,      false, false, Hook::None},
    {   7, "dapplemere",   6,  0,  1,  0,   0x735, 0x755,  0xA7, 0x38, 0xA6, false, {11, 12, 13},   0, 0x59B, 0x59F,  true,  false, Hook::PortFlags},
    {  28, "kestrabel",   10,  0,  0,  0,   0x70E, 0x71E,  0xAA, 0x38, 0xA9, false, {11, 12, 13},   0, 0x5D1, 0x5D5,  true,  false, Hook::SolenoidPort},
    {  29, "sarnhollow",   5,  0,  0,  0,   0x6FB, 0x70B,  0xB3, 0x38, 0xB2, false, {11, 12, 13},   0, 0,     0,      false, false, Hook::None},
    {  51, "corvallen",    6,  0,  0,  0,   0x6FB, 0x70B,  0xB3, 0x38, 0xB2, false, {11, 12, 13},   0, 0,     0,      false, false, Hook::None},
    {  54, "kilnavar",     0,  0,  0,  0,   0x727, 0x737,  0xAD, 0x38, 0xAC, false, {10, 11, 12},   0, 0,     0,      false, false, Hook::SolenoidPort},
    {  57, "tessmoor",    11,  0,  0,  0,   0x70E, 0x71E,  0xAA, 0x38, 0xA9, false, {11, 12, 13},   9, 0,     0,      true,  false, Hook::SolenoidPort},
    {  60, "qualmbury",    6,  0,  0,  0,   0x6FB, 0x70B,  0xB3, 0x38, 0xB2, false, {11, 12, 13},   0, 0,     0,      false, false, Hook::None},
    {  65, "arkenfell",    4,  0,  0,  0,   0x70F, 0x71F,  0xA9, 0x38, 0xA8, false, {10},           0, 0,     0,      false, false, Hook::SolenoidPort},
    {  70, "yellowmere",   2,  0,  0,  0,   0x727, 0x737,  0xA9, 0x38, 0xA8, false, {11, 12, 13, 14}, 0, 0,   0,      false, false, Hook::SpecialSolenoids},
    { 101, "rossendrel",   4,  0,  0,  0,   0x70F, 0x71F,  0xA9, 0x38, 0x686, true, {11, 12, 13},   0, 0,     0,      false, false, Hook::SpecialSolenoids},
    { 114, "kelvarn",      4,  0,  0,  0,   0x703, 0x713,  0xB3, 0x38, 0xB2, false, {10, 11, 12},   0, 0,     0,      false, true,  Hook::None},
};
// clang-format on

const Row* gRow = &kRows[0];

// Scores of four packed BCD bytes; balls per game at 0x788.
constexpr int kScoreBytes = 4;
// This is the RAM address of the setting, not a number of balls.
constexpr uint16_t kMaxBalls = 0x788;

// An unknown id gives null, which the callers below turn into a return of 0 before they change
// anything.
const Row* RowOf(int tableId) {
    for (const Row& r : kRows)
        if (r.Id == tableId) return &r;
    return nullptr;
}

// Reads the memory array without going through the bus, so no PIA is touched. It suits RAM
// addresses only.
uint8_t Ram(uint16_t address) {
    return Sys11_Board.Memory[address];
}

// Sys11_Reset calls this at every reset, before the CPU starts, so the program finds these
// switches already set.
int GameInit() {
    // Zero entries are unused places in the row and are skipped.
    for (int8_t sw : gRow->Closes)
        if (sw > 0) Emu_SetSwitch(sw, 1);
    if (gRow->Opens > 0) Emu_SetSwitch(gRow->Opens, 0);
    return 1;
}

int GetMaxBalls() {
    return Ram(kMaxBalls);
}

int GetNumPlayers() {
    // Most rows name a byte that holds the last player's index, so 0 means one player and 3 means
    // four.
    return gRow->PlayersAsStored ? Ram(gRow->Players) : Ram(gRow->Players) + 1;
}

// Initials of all four high scores, decoded from display code.
void DecodeInitials(uint16_t address, char (*initials)[4], int entries) {
    for (int i = 0; i < entries; i++) {
        // Entries are three bytes apart without a terminator: the second letter of the third entry
        // is at address + 7. The terminator is added only in the text.
        for (int k = 0; k < 3; k++)
            initials[i][k] = Sys11_DecodeInitial(Ram(static_cast<uint16_t>(address + 3 * i + k)));
        initials[i][3] = 0;
    }
}

// Writes exactly three bytes per entry. The text's terminator is left out, because it would land
// on the next entry's first initial.
void EncodeInitials(uint16_t address, const char (*initials)[4], int entries) {
    for (int i = 0; i < entries; i++)
        for (int k = 0; k < 3; k++)
            Sys11_Board.Memory[static_cast<uint16_t>(address + 3 * i + k)] =
                Sys11_EncodeInitial(initials[i][k]);
}

// Copies the machine's RAM into EMUIO. The order matters for the initials: Sys11_ReadHighScores
// fills them with raw bytes first, and the last step replaces them on tables that use display
// code.
void ReadGameStatus() {
    const Row& row = *gRow;
    Sys11_ReadPlayerScores();
    if (row.ScoresOfPlayersInGame) {
        // The byte holds the last player's index, so with 1 the scores of players 3 and 4 are set
        // to 0 after being read from RAM.
        const int last = Ram(0xB2);
        for (int p = 0; p < 4; p++)
            if (p > last) EMUIO.PlayerScores[p].Set(0);
    }
    Sys11_ReadHighScores(row.Values, row.Initials);
    Board6800_ReadPlayerIndexAndBall(Sys11_Board.Memory, row.PlayerIndex, row.Ball);
    if (row.ChampionScore) {
        Sys11_ReadBcd(row.ChampionScore, &EMUIO.ChampionScore);
        // A one-entry array lets the champion use the same decoder as the list. A champion's
        // initials are decoded whatever DisplayCodeInitials says.
        char champion[1][4];
        DecodeInitials(row.ChampionInitials, champion, 1);
        std::memcpy(EMUIO.ChampionInitials, champion[0], 4);
    }
    // Decoding starts again from RAM and not from the text just read: there a zero byte ended the
    // initials, while in display code 0 is a blank that other letters may follow.
    if (row.DisplayCodeInitials) DecodeInitials(row.Initials, EMUIO.HighScoreInitials, 4);
}

// The reverse of ReadGameStatus, writing from EMUIO into the running machine's RAM. All four
// player scores are written, even on a table that reads only those of players in the game.
void WriteGameStatus() {
    const Row& row = *gRow;
    Sys11_WritePlayerScores();
    Sys11_WriteHighScores(row.Values, row.Initials);
    Board6800_WritePlayerIndexAndBall(Sys11_Board.Memory, row.PlayerIndex, row.Ball);
    if (row.ChampionScore) {
        // The grand champion slot takes high score 1.
        Sys11_WriteBcd(row.ChampionScore, EMUIO.HighScores[0]);
        EncodeInitials(row.ChampionInitials, &EMUIO.HighScoreInitials[0], 1);
    }
    // Must follow Sys11_WriteHighScores, which has just stored plain characters at the same
    // addresses.
    if (row.DisplayCodeInitials) EncodeInitials(row.Initials, EMUIO.HighScoreInitials, 4);
}

void PortFlags(int byte) {
    // Both flags are set before the byte is forwarded, so whatever the forwarding calls already
    // sees the new values. A byte of 0x84 sets both.
    Sys11_PortHookBitA = (byte >> 2) & 1;
    Sys11_PortHookBitB = (byte >> 7) & 1;
    Board6800_ForwardSolenoidPort(byte);
}

} // namespace sys11_setup

// Code 1 becomes 48, "0", and code 11 becomes 65, "A". Digits and letters need separate offsets
// because their characters are not adjacent.
char Sys11_DecodeInitial(uint8_t code) {
    if (code == 0) return ' ';
    if (code >= 1 && code <= 10) return static_cast<char>(code + 47);
    if (code >= 11 && code <= 36) return static_cast<char>(code + 54);
    return static_cast<char>(code);
}

// The exact inverse for blanks, digits and capitals: "Z" is 90 and gives 36. Lower-case letters
// are not converted to capitals and pass through as they are.
uint8_t Sys11_EncodeInitial(char c) {
    if (c == ' ') return 0;
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - 47);
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 54);
    return static_cast<uint8_t>(c);
}

uint32_t Sys11_RomSize(int tableId, const uint8_t* const* slot) {
    // The piece is recognised by the address of its Data field, not by its contents, so it works
    // before a ROM is loaded. The sizes must match the lengths Sys11_Reset copies; another pointer
    // or an unknown table gives 0.
    for (const sys11_setup::Row& r : sys11_setup::kRows)
        if (r.Id == tableId)
            return slot == &Sys11_RomPieces[0].Data ? 0x4000 : slot == &Sys11_RomPieces[1].Data ? 0x8000 : 0;
    return 0;
}

int Sys11_GamePlaces(int tableId, BoardGamePlaces* places) {
    using namespace sys11_setup;
    const Row* row = RowOf(tableId);
    // On failure the caller's structure is left untouched; otherwise it is cleared before it is
    // filled.
    if (!row || !places) return 0;
    *places = BoardGamePlaces{};
    places->Scores = SYS11_PLAYER_SCORES;
    places->ScoreBytes = kScoreBytes;
    places->PlayerIndex = row->PlayerIndex;
    places->Ball = row->Ball;
    places->Players = row->Players;
    places->PlayersAsStored = row->PlayersAsStored ? 1 : 0;
    places->MaxBalls = kMaxBalls;
    places->HighScores = row->Values;
    places->HighScoreInitials = row->Initials;
    places->InitialsCode = row->DisplayCodeInitials ? 1 : 0;
    // Zero tells the caller that the table has no champion slot.
    places->Champion = row->ChampionScore;
    places->ChampionInitials = row->ChampionInitials;
    places->ChampionInitialsCode = row->ChampionScore ? 1 : 0;
    return 1;
}

// Selects the table and fills the EmuHW hooks. It returns 0 for an unknown id with the previous
// setup intact.
int Sys11_TableSetup(int tableId) {
    const sys11_setup::Row* row = sys11_setup::RowOf(tableId);
    if (!row) return 0;
    // The hooks installed below take no table id and find their addresses through this pointer, so
    // it must be set before any of them runs.
    sys11_setup::gRow = row;

    Sys11_AcOnBit5 = row->AcOnBit5;
    Sys11_AudioOutputsLow = row->AudioOutputsLow;
    Sys11_SoundStrobeRising = row->SoundStrobeRising;
    // Passing the address of each piece's own Data field is what lets Sys11_RomSize tell the two
    // pieces apart.
    for (BoardRomPiece& piece : Sys11_RomPieces) piece.Size = Sys11_RomSize(tableId, &piece.Data);
    Board6800_SetNames(row->ShortName);

    EmuHW.GameInit = sys11_setup::GameInit;
    EmuHW.ReadGameStatus = sys11_setup::ReadGameStatus;
    EmuHW.WriteGameStatus = sys11_setup::WriteGameStatus;
    EmuHW.GetMaxBalls = sys11_setup::GetMaxBalls;
    EmuHW.GetNumPlayers = sys11_setup::GetNumPlayers;
    switch (row->SolenoidHook) {
    case sys11_setup::Hook::SolenoidPort:
        EmuHW.SolenoidBankHook[1] = Board_SolenoidBankHook(tableId, 1, Board6800_ForwardSolenoidPort);
        break;
    case sys11_setup::Hook::PortFlags:
        EmuHW.SolenoidBankHook[1] = sys11_setup::PortFlags;
        break;
    case sys11_setup::Hook::SpecialSolenoids:
        EmuHW.SolenoidBankHook[2] = Board_SolenoidBankHook(tableId, 2, Board6800_ForwardSpecialSolenoids);
        break;
    case sys11_setup::Hook::None:
        break;
    }

    // The board's own functions are assigned after the family setup, so these are the ones that
    // stand.
    Board6800_SetupSystemFamily(row->Variant, sys11_setup::kScoreBytes, 1, 1);
    EmuHW.Init = Sys11_Init;
    EmuHW.Reset = Sys11_Reset;
    EmuHW.DisplayReset = Sys11_DisplayReset;
    // Variant 7 must be tested first, since it would also pass the test for 5 and above and lose
    // its third plane.
    if (row->Variant == 7)
        EmuHW.DisplayUpdate = Sys11_DisplayUpdate7;
    else if (row->Variant >= 5)
        EmuHW.DisplayUpdate = Sys11_DisplayUpdate16;
    else
        EmuHW.DisplayUpdate = Sys11_DisplayUpdateMixed;
    EmuHW.SoundInit = Sys11_SoundInit;
    EmuHW.SoundReset = Sys11_SoundReset;
    EmuHW.FormatSampleName = Sys11_FormatSampleName;
    EmuHW.SetButtonSwitch = Sys11_SetButtonSwitch;
    EmuHW.SetServiceButtons = Sys11_SetServiceButtons;
    EmuHW.FilterFlipperButtons = Sys11_FilterFlipperButtons;
    EmuHW.LoadBoardState = Sys11_LoadState;
    EmuHW.SaveBoardState = Sys11_SaveState;
    EmuHW.GetNvram = Sys11_GetNvram;
    return 1;
}
