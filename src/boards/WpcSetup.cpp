/*
 * Fills the global EmuHW for a WPC table from one row of kTables, so that the board can be run
 * through function pointers and plain values. Wpc_TableSetup finds the row, then sets the file
 * names, the table's own values and hooks, the values shared by all WPC tables and those that
 * follow from the board variant. The variant step reads EmuHW.BoardVariant back, so it must come
 * after the table step. The sound simulators also get their boot delay and command handlers here.
 * Other functions answer lookups by table id, such as the ROM size and where the game keeps its
 * scores.
 */
#include "boards/BoardFlipperCoils.h"
#include "boards/BoardCommon.h"
#include "boards/BoardModuleHooks.h"
#include "boards/FamilySetups.h"
#include "boards/RomAdapters.h"
#include "boards/Wpc.h"
#include "boards/WpcAdapters.h"
#include "boards/WpcSetup.h"
#include "boards/WpcSound.h"
#include "boards/WpcToys.h"

#include "emu/core/EmuDebug.h"

#include <cstdio>
#include <cstring>

namespace wpc_setup {

// Hooks a row names; where the table's ROM adapter has no function for one, the table module's
// registered hook fills it.
enum Hook : uint16_t {
    // Each flag is one bit of WpcTableRow.Hooks, which is 16 bits wide, so a new flag has bits 12
    // to 15 to choose from.
    BANK0 = 1 << 0,
    BANK1_NOTHING = 1 << 1, // a bank-1 hook that does nothing
    BANK2 = 1 << 2,
    BANK3 = 1 << 3,
    AUX0 = 1 << 4,
    SOUND_VOLUME = 1 << 5,
    CHANNEL_STOP = 1 << 6,
    DEBUG_DRAW = 1 << 7,
    STATE_HOOKS = 1 << 8,
    COIL_FILTER = 1 << 9,    // EmuHW.SolenoidPortFilter
    REPLY_SCRIPTS = 1 << 10, // EmuHW.SoundBoardFlag
    COMMAND_7B = 1 << 11,    // the pre-DCS command 0x7B answers like 0x5F
};

// Fields are given by position, so their order must match WpcTableRow. Variant and revision are
// separate values: id 66 has variant 6 with revision 5.
constexpr WpcTableRow kTables[] = {
    // id, short name, variant, revision, sound revision, ROM KiB, score bytes, status text,
    // sound status report, boot-reply delay, hooks
    {4, "trev_l1", 1, 1, 3, 256, 5, 0x0385, 0, 0, BANK2 | SOUND_VOLUME},
    {11, "stou_l1", 6, 6, 17, 512, 6, 0x0326, 1, 0, 0},
    {12, "umbe_l1", 6, 6, 16, 512, 5, 0x0326, 0, 0, 0},
    {13, "zeph_l1", 6, 6, 16, 512, 6, 0x0326, 0, 0, BANK3 | COIL_FILTER | REPLY_SCRIPTS},
    {14, "pals_l1", 1, 1, 1, 128, 5, 0x0380, 0, 0, BANK3 | SOUND_VOLUME},
    {18, "weth_l1", 5, 5, 2, 512, 5, 0x0326, 0, 0, 0},
    {19, "felm_l1", 6, 6, 16, 1024, 5, 0x0326, 0, 0, BANK2 | BANK3},
    {20, "neth_l1", 3, 3, 1, 512, 5, 0x0386, 0, 0, BANK2 | SOUND_VOLUME | DEBUG_DRAW},
    {21, "varn_l1", 6, 6, 16, 1024, 5, 0x0326, 0, 0, BANK2 | BANK3},
    {22, "zenn_l1", 3, 3, 2, 512, 6, 0x0326, 0, 50, AUX0 | SOUND_VOLUME},
    {23, "drax_l1", 6, 6, 16, 512, 6, 0x0326, 1, 0, BANK3},
    {25, "lind_l1", 6, 6, 16, 1024, 5, 0x0326, 0, 0, BANK2 | BANK3 | CHANNEL_STOP},
    {27, "roth_l1", 6, 6, 16, 512, 6, 0x0326, 0, 0, BANK3 | STATE_HOOKS},
    {31, "kett_l1", 6, 6, 16, 512, 5, 0x0326, 2, 0, BANK3},
    {32, "pemb_l1", 4, 4, 1, 512, 6, 0x0386, 0, 0, AUX0},
    {34, "east_l1", 3, 3, 1, 512, 5, 0x0386, 0, 0, BANK3 | CHANNEL_STOP | SOUND_VOLUME | COMMAND_7B},
    {40, "lark_l1", 3, 3, 1, 512, 5, 0x0386, 0, 0, SOUND_VOLUME | COMMAND_7B},
    {42, "jesm_l1", 6, 6, 16, 512, 5, 0x035C, 0, 0, BANK3 | STATE_HOOKS},
    {45, "vant_l1", 2, 2, 3, 512, 5, 0x0386, 0, 0, BANK1_NOTHING | SOUND_VOLUME},
    {49, "jorv_l1", 3, 3, 1, 512, 5, 0x0326, 0, 0, BANK3 | SOUND_VOLUME},
    {50, "thre_l1", 3, 3, 1, 512, 5, 0x0386, 0, 0, SOUND_VOLUME},
    {52, "colv_l1", 6, 6, 16, 512, 6, 0x0326, 0, 0, BANK2 | BANK3},
    {53, "rilm_l1", 6, 6, 16, 512, 6, 0x0326, 1, 0, 0},
    {58, "velm_l1", 3, 3, 1, 512, 5, 0x0386, 0, 3, SOUND_VOLUME},
    {59, "ilve_l1", 3, 3, 1, 512, 5, 0x0326, 0, 0, BANK3 | SOUND_VOLUME},
    {61, "belv_l1", 3, 3, 1, 256, 5, 0x0383, 0, 0, BANK2 | SOUND_VOLUME},
    {66, "oska_l1", 6, 5, 16, 512, 6, 0x0326, 0, 0, 0},
    {68, "ingl_l1", 5, 5, 16, 512, 6, 0x0326, 0, 0, BANK2 | AUX0},
    {72, "ysol_l1", 5, 5, 2, 512, 6, 0x0326, 0, 0, BANK0},
    {73, "quar_l1", 4, 4, 1, 512, 5, 0x0386, 0, 0, 0},
    {75, "marr_l1", 2, 2, 3, 256, 5, 0x0323, 0, 0, SOUND_VOLUME},
    {82, "grav_l1", 3, 3, 1, 512, 5, 0x0326, 0, 0, BANK3 | SOUND_VOLUME},
    {83, "elms_l1", 2, 2, 3, 512, 5, 0x0386, 0, 0, BANK1_NOTHING | SOUND_VOLUME},
    {84, "outr_l1", 2, 2, 3, 512, 5, 0x0386, 0, 0, BANK1_NOTHING | SOUND_VOLUME},
    {86, "norr_l1", 5, 5, 16, 512, 5, 0x0326, 0, 0, BANK2},
    {90, "halv_l1", 3, 3, 1, 512, 5, 0x0326, 0, 0, BANK3 | SOUND_VOLUME},
    {107, "iron_l1", 5, 5, 16, 512, 6, 0x0386, 0, 0, BANK2},
};

// Every table points at a reply-script list of its own; all but one are empty.
const EmuSoundReplyScript kNoReplyScripts[1] = {};

// The ROM adapter's own function for a bank-3 hook, or null.
void (*AdapterBank3(int tableId))(int) {
    // A function returned here wins over the module's bank-3 hook in SetTableValues; null lets the
    // module's hook in.
    if (tableId == 13) return Zephrymoor_OnSolenoidBank3;
    if (tableId == 42) return Jesmondale_OnSolenoidBank3;
    return nullptr;
}

void SetNames(const char* shortName) {
    // trev_l1 gives trev_l1.rom, trev_l1.nvram and trev_l1.emu. A name too long for its field is
    // cut, not written past the end.
    std::snprintf(EmuHW.ShortName, sizeof(EmuHW.ShortName), "%s", shortName);
    std::snprintf(EmuHW.RomFileName, sizeof(EmuHW.RomFileName), "%s.rom", shortName);
    std::snprintf(EmuHW.NvramFileName, sizeof(EmuHW.NvramFileName), "%s.nvram", shortName);
    std::snprintf(EmuHW.StateFileName, sizeof(EmuHW.StateFileName), "%s.emu", shortName);
}

void SetTableValues(const WpcTableRow& row) {
    const BoardModuleHooks& module = Board_GetModuleHooks(row.TableId);
    const uint16_t h = row.Hooks;
    EmuHW.BoardVariant = row.Variant;
    EmuHW.BoardRevision = row.Revision;
    EmuHW.SoundBoardRevision = row.SoundRevision;
    EmuHW.MainRomSize = static_cast<uint32_t>(row.RomKiB) * 1024u;
    EmuHW.ScoreBytes = row.ScoreBytes;
    EmuHW.StatusTextAddress = row.StatusText;

    WpcAdapter_Current = WpcAdapter_Find(row.TableId);
    WpcToys_Select(row.TableId);
    const WpcGameInitFn gameInit = WpcToys_GameInit(row.TableId);
    // A table without its own init gets a stub, so the field is not left null.
    EmuHW.GameInit = gameInit ? gameInit : Adapter_ReturnTrue;
    EmuHW.GameHookSpare = Adapter_ReturnTrue;
    EmuHW.ReadGameStatus = WpcAdapter_ReadGameStatus;
    EmuHW.WriteGameStatus = WpcAdapter_WriteGameStatus;
    EmuHW.GetMaxBalls = row.TableId == 42 ? Adapter_ReturnTrue : WpcAdapter_GetMaxBalls;
    EmuHW.GetNumPlayers = WpcAdapter_GetNumPlayers;
    EmuHW.SetAdjustment = WpcAdapter_SetAdjustment;
    EmuHW.GetClockAddress = WpcAdapter_GetClockAddress;

    // A clear bit leaves its hook field as it was, so EmuHW must come in without the hooks of an
    // earlier table. The flags and sound fields further down are written either way.
    if (h & BANK0) EmuHW.SolenoidBankHook[0] = module.SolenoidBank[0];
    if (h & BANK1_NOTHING) EmuHW.SolenoidBankHook[1] = Adapter_IgnoreByte;
    if (h & BANK2) EmuHW.SolenoidBankHook[2] = module.SolenoidBank[2];
    if (h & BANK3) {
        void (*own)(int) = AdapterBank3(row.TableId);
        EmuHW.SolenoidBankHook[3] = own ? own : module.SolenoidBank[3];
    }
    if (h & AUX0) EmuHW.AuxOutputHook = module.AuxOutput;
    if (h & SOUND_VOLUME) EmuHW.OnSoundVolume = WpcToys_OnSoundVolume(row.TableId);
    if (h & CHANNEL_STOP) EmuHW.AllowChannelStop = module.AllowChannelStop;
    if (h & DEBUG_DRAW) EmuHW.DebugDrawExtra = module.DebugDrawExtra;
    if (h & STATE_HOOKS) {
        EmuHW.SaveGameState = Wpc4094_SaveGameState;
        // Rows 27 and 42 carry STATE_HOOKS, and each has its own loader. Another row given this
        // flag would get the loader of 27 unless it is told apart here.
        EmuHW.LoadGameState = row.TableId == 42 ? Jesmondale_LoadGameState : Rothwyn_LoadGameState;
    }
    EmuHW.SolenoidPortFilter = (h & COIL_FILTER) ? 1 : 0;
    EmuHW.SoundBoardFlag = (h & REPLY_SCRIPTS) ? 1 : 0;
    EmuHW.SoundSimOption = row.SoundStatusReport;
    // Without scripts the field points at an empty list instead of null.
    EmuHW.SoundReplyScripts =
        (h & REPLY_SCRIPTS) && module.ReplyScripts ? module.ReplyScripts : kNoReplyScripts;

    // 0 in the row means 1; ids 22 and 58 ask for 50 and 3.
    PreDcsSim_BootReplyDelay = row.BootReplyDelay > 0 ? row.BootReplyDelay : 1;
    // Written in both cases, because the handler is a global that would otherwise outlive a change
    // of table. With null, Dispatch logs the command as unknown.
    PreDcsSim_Command7BHandler = (h & COMMAND_7B) ? PreDcsSim_ReportRevision : nullptr;
    PreDcsSim_Command7CHandler = nullptr;
}

void SetCommonValues() {
    EmuHW.MakerId = 1;
    EmuHW.Init = Wpc_Init;
    EmuHW.Reset = Wpc_Reset;
    EmuHW.Shutdown = Adapter_DoNothing;
    EmuHW.DmdWidth = 128;
    EmuHW.DmdHeight = 32;
    EmuHW.DisplayInit = Adapter_ReturnTrue;
    EmuHW.DisplayReset = Adapter_DoNothing;
    EmuHW.SetCoinDoorOpen = Wpc_SetCoinDoorOpen;
    EmuHW.PressStart = Wpc_SetStartButton;
    EmuHW.SetServiceButtons = Wpc_SetServiceButtons;
    EmuHW.LoadBoardState = Wpc_LoadState;
    EmuHW.SaveBoardState = Wpc_SaveState;
    EmuHW.GetNvram = Wpc_GetNvram;
    EmuHW.FormatSampleName = Wpc_FormatSampleName;
    EmuHW.DrawInfoText = Emu_DrawInfoText;
    EmuHW.LampDecaySteps = 1;
    EmuHW.SolenoidDecaySteps = 1;
}

// The limits build on each other: variants up to 1 use the alphanumeric display, 2 has the dot
// matrix with plain button switches, 3 takes the flipper buttons through the coils, and 4 and up
// also use the DCS sound board. Wpc_FormatSampleName splits at the same 4.
void SetVariantValues() {
    const int v = EmuHW.BoardVariant;
    const bool alpha = v <= 1;
    EmuHW.DisplayUpdate = alpha ? Wpc_AlphaUpdate : Wpc_DmdUpdate;
    EmuHW.NoDisplayStep = alpha ? 1 : 0;
    EmuHW.GetStatusText = alpha ? Wpc_GetAlphaStatusText : Wpc_GetStatusText;
    // The switch and lamp numbering the board's Init puts in place, known before it (a table's
    // data file is made from the set-up alone).
    EmuHW.SwitchMap = EmuHW.LampMap = v != 0 ? Wpc_SwitchLampMap : nullptr;
    EmuHW.SwitchUnmap = EmuHW.LampUnmap = v != 0 ? Wpc_SwitchLampUnmap : nullptr;
    if (v <= 2) {
        EmuHW.SetButtonSwitch = Wpc_SetButtonSwitch;
        EmuHW.FilterFlipperButtons = Wpc_FilterFlipperButtons;
    } else {
        EmuHW.SetButtonSwitch = Wpc_SetFlipperButtonSwitch;
        EmuHW.FilterFlipperButtons = Board_FlipperButtonsFromCoils;
    }
    if (v <= 3) {
        EmuHW.SoundInit = PreDcsSim_Init;
        EmuHW.SoundReset = PreDcsSim_Reset;
    } else {
        EmuHW.SoundInit = Adapter_ReturnTrue;
        // After this reset the first byte written counts, whereas DcsSim_Reset makes WriteData
        // drop it.
        EmuHW.SoundReset = DcsSim_SoundReset;
    }
}

} // namespace wpc_setup

std::span<const WpcTableRow> Wpc_TableRows() {
    return wpc_setup::kTables;
}

// The row lies in a constant array, so the pointer stays valid for the whole run; an unknown id
// gives null.
const WpcTableRow* Wpc_FindTableRow(int tableId) {
    for (const WpcTableRow& r : wpc_setup::kTables)
        if (r.TableId == tableId) return &r;
    return nullptr;
}

// slot is compared by address, not by content: the CPU ROM's own data pointer gets a size, such as
// 524288 for 512 KiB, and another slot or an unknown table gets 0.
uint32_t Wpc_RomSize(int tableId, const uint8_t* const* slot) {
    const WpcTableRow* row = Wpc_FindTableRow(tableId);
    return row && slot == &Wpc_CpuRom.Data ? static_cast<uint32_t>(row->RomKiB) * 1024u : 0;
}

// Translates the table's adapter row into the general layout. Without a row it returns 0 and
// leaves places untouched.
int Wpc_GamePlaces(int tableId, BoardGamePlaces* places) {
    const WpcAdapterRow* r = WpcAdapter_Find(tableId);
    if (!r || !places) return 0;
    *places = BoardGamePlaces{};
    const uint8_t n = r->ScoreBytes;
    places->Scores = r->PlayerScores;
    places->ScoreBytes = n;
    // Scores stand one byte further apart than they are long: 5-byte scores repeat every 6 bytes.
    places->ScoreStride = static_cast<uint8_t>(n + 1);
    // The player's number 1..4 (0: no game), its ball in the byte after it where the ROM keeps one.
    places->PlayerIndex = r->Player;
    places->PlayerFromOne = 1;
    places->Ball = r->HasBall ? static_cast<uint16_t>(r->Player + 1) : 0;
    places->Players = r->Players;
    places->PlayersAsStored = 1;
    places->MaxBalls = r->Balls;
    // Four entries of three ASCII initials and the score; the grand champion is the machine's own.
    places->HighScoreInitials = r->HighScores;
    // An entry is n + 3 bytes, so with n = 5 both the initials and the scores repeat every 8
    // bytes, the score starting 3 bytes in.
    places->InitialsStride = static_cast<uint8_t>(n + 3);
    places->HighScores = static_cast<uint16_t>(r->HighScores + 3);
    places->HighScoreStride = static_cast<uint8_t>(n + 3);
    return 1;
}

// An unknown id returns 0 before EmuHW is touched.
int Wpc_TableSetup(int tableId) {
    using namespace wpc_setup;
    const WpcTableRow* row = Wpc_FindTableRow(tableId);
    if (!row) return 0;
    SetNames(row->ShortName);
    SetTableValues(*row);
    SetCommonValues();
    SetVariantValues();
    return 1;
}
