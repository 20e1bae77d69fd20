/*
 * Gives typed access to the platform's save block and moves data between it, the emulated machine
 * and the program's settings. Callers go through Image, which lays the save structure over the raw
 * block, so writes change the block directly. High scores pass between that image and EMUIO, with
 * initials translated to and from the machine's character set on the way. Functions that exchange
 * scores refresh EMUIO before using it, and those that change it send it back afterwards. Lighting
 * and table sorting are kept apart, in small files of their own.
 */
#include "table/CPBSaveData.h"

#include "emu/core/EmuHW.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "platform/CPCApp.h"
#include "platform/CSoundManager.h"
#include "platform/SaveFiles.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

// Image casts the platform's raw block to the table's structure, so the two sizes have to agree.
static_assert(kSaveImageSize == kSaveBlockSize, "the platform and the table agree on the block size");

namespace pb_save_data {

constexpr uint32_t kAllCoinKinds = 0x3FFFFFF; // the 26 coin kinds

constexpr uint32_t kDefaultPadBindings[kSaveControlActions] = {
    0x1000040, 0x1000080, 0x1000010, 0x1000020, 0x1000002, 0x1000001, 0x1000200,
    0x1008000, 0x1000004, 0x1000400, 0x1000400, 0x1000400, 0x1000400, 0x1000100,
    0x1000002, 0x1000004, 0x1000800, 0x1001000, 0x1002000, 0x1004000};
constexpr uint32_t kDefaultKeyBindings[kSaveControlActions] = {
    0x20000A0, 0x20000A1, 0x20000A2, 0x20000A3, 0x2000043, 0x2000056, 0x2000048,
    0x2000020, 0x2000020, 0x2000041, 0x2000044, 0x2000057, 0x2000053, 0x200001B,
    0x2000008, 0x200000D, 0x2000025, 0x2000027, 0x2000026, 0x2000028};

void Bind(PBSaveImage* image) {
    HighScores_BindStore(image->highScores, image->bestScores);
}

bool ValidTable(int tableId) {
    return tableId >= 0 && tableId < kSaveTableRecords;
}

// The current table with the emulated-high-score flag, or null.
CPBTable* EmulatedHighScoreTable() {
    return gCurrentTable && gCurrentTable->mEmulateHighScore ? gCurrentTable : nullptr;
}

void CopyInitials(char* out, const char* in) {
    // Copies exactly three characters and no terminator; callers that need one add it themselves.
    for (int i = 0; i < 3; ++i) out[i] = in[i];
}

// A high-score entry and the machine's initials and score.
void FromMachine(PBHighScoreEntry& entry, const char* initials, const EmuScore& score, int tableId) {
    entry.score = score.Value();
    CopyInitials(entry.initials, initials);
    // Translated after the copy, so the entry holds the saved form and the machine's buffer is
    // left unchanged.
    FromMachineInitials(entry.initials, tableId);
}

void ToMachine(char* initials, EmuScore& score, const PBHighScoreEntry& entry, int tableId) {
    CopyInitials(initials, entry.initials);
    ToMachineInitials(initials, tableId);
    // Writes a fourth character, so the machine's buffer needs room for four.
    initials[3] = 0;
    score.Set(entry.score);
}

// Byte t holds a table's first brightness setting and byte 256 + t its second.
uint8_t gLighting[kLightingBlockSize];

// "<save folder><name>" into out.
void SaveFolderFile(char* out, int size, const char* name) {
    char folder[256];
    GetSaveDirectory(folder, sizeof folder);
    StrPrintf(out, size, "%s%s", folder, name);
}

} // namespace pb_save_data

PBSaveImage* CPBSaveData::Image() {
    PBSaveImage* image = reinterpret_cast<PBSaveImage*>(SaveBlock_Data());
    // Binds the high-score store on each call, so it refers to the same block that the caller is
    // given.
    pb_save_data::Bind(image);
    return image;
}

void CPBSaveData::Reset() {
    PBSaveImage* s = Image();
    // Clears goals, coins and all else not set below. The bindings and default scores have to come
    // after this, or they would be wiped.
    std::memset(s, 0, sizeof *s);
    s->version = kSaveVersion;
    s->effectsVolume = 50;
    s->musicVolume = 50;
    s->ambientVolume = 50;
    s->menuSetting = 11;
    s->vibrationLevel = 5;
    s->ballsPerGame = 3;
    s->scoreSetting = 100000;
    s->scoreSetting2 = 500000;
    for (PBCameraOptionRecord& camera : s->cameras) {
        camera.optionFlag = 1;
        camera.cameraMode = 9;
    }
    ResetBindings();
    s->flipperThreshold = 0.1f;
    // Comes last because it needs the cleared block, with its score store bound by Image above.
    HighScores_LoadDefaults(1);
}

void CPBSaveData::ResetBindings() {
    PBSaveImage* s = Image();
    // The byte counts come from the destination, so the default tables must have the same element
    // size and count as the image's arrays.
    std::memcpy(s->padBindings, pb_save_data::kDefaultPadBindings, sizeof s->padBindings);
    std::memcpy(s->keyBindings, pb_save_data::kDefaultKeyBindings, sizeof s->keyBindings);
}

void CPBSaveData::Upgrade() {
    PBSaveImage* s = Image();
    const int version = s->version;
    // A block of the present or a later version is left untouched, its version number included.
    if (version >= kSaveVersion) return;
    auto clear426864 = [s] { std::memset(s->area426864, 0, sizeof s->area426864); };
    auto clear428760 = [s] { std::memset(s->area428760, 0, sizeof s->area428760); };
    // From the step of the block's version on, every later step runs; versions 4, 8 and 9 have
    // no step and run none.
    switch (version) {
    case 1:
        clear426864();
        [[fallthrough]];
    case 2:
        s->cameras[0] = PBCameraOptionRecord{};
        s->cameras[0].cameraMode = 9;
        [[fallthrough]];
    case 3:
        // Copies record 0 to the other tables, so it must follow the reset of record 0 above. A
        // version 3 block enters here, and its own record 0 is what spreads.
        for (int i = 1; i < kSaveTableRecords; ++i) s->cameras[i] = s->cameras[0];
        std::memset(s->settings428536, 0, sizeof s->settings428536);
        [[fallthrough]];
    case 5:
    case 6:
    case 7:
        s->nudgeInverse = 0;
        s->multiballCameraOff = 0;
        s->flipperThreshold = 0.1f;
        std::memset(s->ints428716, 0, sizeof s->ints428716);
        [[fallthrough]];
    case 10:
        std::memset(s->values428728, 0, sizeof s->values428728);
        [[fallthrough]];
    case 11:
    case 12:
    case 13:
        clear426864();
        clear428760();
        [[fallthrough]];
    case 14:
        std::memset(s->area508760, 0, sizeof s->area508760);
        std::memset(s->bestScores, 0, sizeof s->bestScores);
        std::memset(s->area509848, 0, sizeof s->area509848);
        // Has to follow the clearing of bestScores, which would otherwise erase the refreshed
        // values.
        SaveData_RefreshBestScores();
        [[fallthrough]];
    case 15:
        std::memset(s->area513952, 0, sizeof s->area513952);
        [[fallthrough]];
    case 16:
        std::memset(s->area514080, 0, sizeof s->area514080);
        [[fallthrough]];
    case 17:
        std::memset(s->coinCollection, 0, sizeof s->coinCollection);
        break;
    default:
        break;
    }
    // Also reached by versions that ran no step. With the number raised, a second call returns at
    // once.
    s->version = kSaveVersion;
}

// Looks at byte 0 alone: null, 0 and numbers above kSaveVersion are refused. Older versions pass,
// and Upgrade can then bring them forward.
int CPBSaveData::IsAcceptable(const uint8_t* image) {
    return image && image[0] >= 1 && image[0] <= kSaveVersion ? 1 : 0;
}

// The pointer leads into the live save block, so writing through it changes the saved goals. Ids
// outside the table records give null.
uint32_t* CPBSaveData::Goals(int tableId) {
    return pb_save_data::ValidTable(tableId) ? &Image()->goals[tableId] : nullptr;
}

uint32_t CPBSaveData::CoinKinds() {
    return uint32_t(Image()->coinCollection[0]) & pb_save_data::kAllCoinKinds;
}

int32_t CPBSaveData::CoinTokens() {
    return std::max(Image()->coinCollection[1], 0);
}

void CPBSaveData::SetCoinCollection(uint32_t kinds, int32_t tokens) {
    // Setter and getters apply the same limits: bits above the 26 kinds are dropped and a token
    // count of -5 becomes 0. Bad values loaded from a file are therefore corrected on reading as
    // well.
    Image()->coinCollection[0] = int32_t(kinds & pb_save_data::kAllCoinKinds);
    Image()->coinCollection[1] = std::max(tokens, 0);
}

PBTableOptionRecord* CPBSaveData::TableOptions(int tableId) {
    return pb_save_data::ValidTable(tableId) ? &Image()->tableOptions[tableId] : nullptr;
}

PBCameraOptionRecord* CPBSaveData::FirstCamera() {
    return &Image()->cameras[0];
}

void CPBSaveData::UpdateWizardFlag1(int tableId) {
    PBTableOptionRecord* options = TableOptions(tableId);
    if (!options) return;
    // All five low goal bits are needed: 0x1F counts as done and 0x0F does not. Goals cannot be
    // null here, as TableOptions has already passed the same range check.
    const bool done = (*Goals(tableId) & 0x1F) == 0x1F;
    // Writes only when flag and goals disagree, so a nonzero flag keeps its value while the goals
    // are done. The flag is also withdrawn if a goal bit has gone.
    if (options->wizard1 ? !done : done) options->wizard1 = done ? 1 : 0;
}

void CPBSaveData::UpdateWizardFlag2(int tableId) {
    PBTableOptionRecord* options = TableOptions(tableId);
    if (!options) return;
    // Needs all ten low goal bits, the five of the first flag among them.
    const bool done = (*Goals(tableId) & 0x3FF) == 0x3FF;
    if (options->wizard2 ? !done : done) options->wizard2 = done ? 1 : 0;
}

int CPBSaveData::CountGoals(int tableId) {
    const uint32_t* goals = Goals(tableId);
    // Only the ten low bits count: 0x41F gives 5, because bit 10 is masked off.
    return goals ? std::popcount(*goals & 0x3FFu) : 0;
}

void CPBSaveData::StoreMachineHighScores(int tableId) {
    using namespace pb_save_data;
    if (!EmulatedHighScoreTable() || !ValidTable(tableId)) return;
    if (EmuHW.ReadGameStatus) EmuHW.ReadGameStatus();
    PBHighScoreRecord& record = Image()->highScores[tableId];
    // A copy from before the update, so that reading unchanged scores does not mark the save as
    // dirty.
    const PBHighScoreRecord before = record;
    // The champion is entry 0 and the machine's four high scores are entries 1 to 4.
    // WriteHighScoresToMachine uses the same layout in reverse.
    FromMachine(record.entries[0], EMUIO.ChampionInitials, EMUIO.ChampionScore, tableId);
    for (int i = 0; i < 4; ++i)
        FromMachine(record.entries[i + 1], EMUIO.HighScoreInitials[i], EMUIO.HighScores[i], tableId);
    // The progress owes the table: the program's end writes it, whenever the player leaves.
    if (std::memcmp(&before, &record, sizeof record) != 0) gSaveDirty = 1;
}

void CPBSaveData::WriteHighScoresToMachine(int) {
    using namespace pb_save_data;
    // The argument is ignored; the current table decides which record is written.
    const int tableId = gCurrentTableId;
    if (!gCurrentTable || !ValidTable(tableId)) return;
    if (!EmulatedHighScoreTable() && !TableRules_AlwaysWritesHighScores(tableId)) return;
    // Read before any change, as a read after them could replace the new scores in EMUIO.
    if (EmuHW.ReadGameStatus) EmuHW.ReadGameStatus();
    if (TableRules_ClearsPlayerScoresBeforeHighScores(tableId))
        std::memset(EMUIO.PlayerScores, 0, sizeof EMUIO.PlayerScores);
    const PBHighScoreRecord& record = Image()->highScores[tableId];
    ToMachine(EMUIO.ChampionInitials, EMUIO.ChampionScore, record.entries[0], tableId);
    for (int i = 0; i < 4; ++i)
        ToMachine(EMUIO.HighScoreInitials[i], EMUIO.HighScores[i], record.entries[i + 1], tableId);
    if (EmuHW.WriteGameStatus) EmuHW.WriteGameStatus();
}

void CPBSaveData::ReadMachineHighScoreTable() {
    using namespace pb_save_data;
    const int tableId = gCurrentTableId;
    if (!ValidTable(tableId)) return;
    if (EmuHW.ReadGameStatus) EmuHW.ReadGameStatus();
    const PBHighScoreRecord& saved = Image()->highScores[tableId];
    // Goes on only if the machine's champion score equals its first high score and the top two
    // saved scores differ. Otherwise the machine's table stays as it is.
    if (EMUIO.ChampionScore.Value() != EMUIO.HighScores[0].Value()) return;
    if (saved.entries[0].score == saved.entries[1].score) return;

    // Machine entries 1 to 4 are EMUIO's four high scores; m counts from 1.
    struct Entry {
        char initials[4];
        uint64_t score;
    };
    Entry machine[5] = {};
    for (int i = 0; i < 4; ++i) {
        std::memcpy(machine[i + 1].initials, EMUIO.HighScoreInitials[i], 4);
        machine[i + 1].score = EMUIO.HighScores[i].Value();
    }
    auto fromSaved = [&](int j) {
        Entry e = {};
        CopyInitials(e.initials, saved.entries[j].initials);
        // Saved initials are translated here because the merged entries go straight to the
        // machine, where they stand beside initials already in its character set.
        ToMachineInitials(e.initials, tableId);
        e.score = saved.entries[j].score;
        return e;
    };
    Entry merged[4];
    int m = 1;
    if (machine[1].score < saved.entries[0].score) {
        merged[0] = fromSaved(0);
    } else {
        merged[0] = machine[1];
        m = 2;
    }
    if (machine[m].score < saved.entries[1].score) {
        merged[1] = fromSaved(1);
    } else {
        merged[1] = machine[m];
        ++m;
    }
    if (m < 4) {
        if (machine[m].score < saved.entries[2].score) {
            merged[2] = fromSaved(2);
        } else {
            merged[2] = machine[m];
            ++m;
        }
    } else {
        merged[2] = fromSaved(2);
    }
    if (m < 4 && !(machine[m].score < saved.entries[3].score))
        merged[3] = machine[m];
    else
        merged[3] = fromSaved(3);

    for (int i = 0; i < 4; ++i) {
        CopyInitials(EMUIO.HighScoreInitials[i], merged[i].initials);
        EMUIO.HighScoreInitials[i][3] = 0;
        EMUIO.HighScores[i].Set(merged[i].score);
    }
    // Of the champion, only the terminator is written; its score and initials stay as they were
    // read.
    EMUIO.ChampionInitials[3] = 0;
    if (EmuHW.WriteGameStatus) EmuHW.WriteGameStatus();
}

void CPBSaveData::ResetHighScores(int tableId) {
    if (!TableRules_HasHighScoreDefaults(tableId)) return;
    PBHighScoreRecord defaults = {};
    // Defaults go into a local record first, so a failed read leaves the saved scores untouched.
    if (!HighScores_ReadTableEntries(tableId, &defaults)) return;
    PBHighScoreRecord& saved = Image()->highScores[tableId];
    for (int i = 0; i < kHighScoreEntries; ++i) {
        PBHighScoreEntry& entry = saved.entries[i];
        const PBHighScoreEntry& d = defaults.entries[i];
        // Writes only entries that differ. Three characters are compared, as that is all that
        // CopyInitials replaces.
        if (entry.score != d.score || std::memcmp(entry.initials, d.initials, 3) != 0) {
            entry.score = d.score;
            pb_save_data::CopyInitials(entry.initials, d.initials);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Initials in the machines' character sets
// ---------------------------------------------------------------------------------------------

namespace pb_save_data {

// Character pairs (saved, machine) of a character set; back is the pairs a machine's text is
// translated back with.
struct CharPair {
    char saved, machine;
};
constexpr CharPair kBracketBlank[] = {{' ', '['}};
// '+' is translated only towards the machine; the table for the way back has no pair for it.
constexpr CharPair kPunctuationTo[] = {{'+', char(170)}, {' ', ':'}, {'?', ';'}, {'-', '='}};
constexpr CharPair kPunctuationBack[] = {{' ', ':'}, {'?', ';'}, {'-', '='}};

void Translate(char* initials, std::span<const CharPair> pairs, bool toMachine) {
    if (!initials) return;
    for (int i = 0; i < 3; ++i)
        for (const CharPair& pair : pairs)
            if (initials[i] == (toMachine ? pair.saved : pair.machine)) {
                initials[i] = toMachine ? pair.machine : pair.saved;
                // Stops at the first match, so a character just translated is not translated again
                // by a later pair.
                break;
            }
}

} // namespace pb_save_data

void ToMachineInitials(char* initials, int tableId) {
    using namespace pb_save_data;
    // Works in place. A table with any other character set keeps its initials unchanged.
    const PBInitialsCharset charset = TableRules_InitialsCharset(tableId);
    if (charset == kInitialsBracketBlank) Translate(initials, kBracketBlank, true);
    if (charset == kInitialsPunctuation) Translate(initials, kPunctuationTo, true);
}

void FromMachineInitials(char* initials, int tableId) {
    using namespace pb_save_data;
    const PBInitialsCharset charset = TableRules_InitialsCharset(tableId);
    if (charset == kInitialsBracketBlank) Translate(initials, kBracketBlank, false);
    if (charset == kInitialsPunctuation) Translate(initials, kPunctuationBack, false);
}

// ---------------------------------------------------------------------------------------------
// Volumes, lighting block, table sorting
// ---------------------------------------------------------------------------------------------

void AudioSettings_Apply() {
    CSoundManager* manager = gApp ? gApp->mSoundManager : nullptr;
    // Without a sound manager nothing is applied. The volumes stay in the save image, so a later
    // call can still set them.
    if (!manager) return;
    const PBSaveImage* s = CPBSaveData::Image();
    manager->SetVolume(kSoundCategoryEffects, s->effectsVolume, 1);
    manager->SetVolume(kSoundCategoryAmbient, s->ambientVolume, 1);
    manager->SetVolume(kSoundCategoryMusic, s->musicVolume, 1);
}

uint8_t* LightingBlock() {
    return pb_save_data::gLighting;
}

int LoadLightingSettings() {
    // 0x32 is 50, a valid brightness. A missing file leaves that value everywhere, and a short one
    // leaves it in the bytes it does not reach.
    std::memset(pb_save_data::gLighting, 0x32, sizeof pb_save_data::gLighting);
    char path[512];
    pb_save_data::SaveFolderFile(path, sizeof path, "Lighting.dat");
    FILE* f = FileIO_OpenMapped(path, "rb");
    if (!f) return 1;
    // At most the block: a longer file is not read past it.
    const size_t got = std::fread(pb_save_data::gLighting, 1, sizeof pb_save_data::gLighting, f);
    // The extra byte is probed only after a full block was read, and it serves the log message
    // alone.
    if (got == sizeof pb_save_data::gLighting && std::fgetc(f) != EOF)
        DebugTrace("Lighting file |%s| is longer than %d bytes: the rest is not read\n", path,
                   int(kLightingBlockSize));
    std::fclose(f);
    return 1;
}

int SaveLightingSettings() {
    char path[512];
    pb_save_data::SaveFolderFile(path, sizeof path, "Lighting.dat");
    // The folder has to exist before the file can be written; if it cannot be made, the result is
    // 0 and nothing is written.
    if (!SaveDirectory_Create()) return 0;
    return WriteFileReplacing(path, pb_save_data::gLighting, kLightingBlockSize);
}

void ApplyTableLighting(int tableId) {
    // Ids stop at 255 because the second half starts at 256: table 3 uses bytes 3 and 259.
    if (tableId < 0 || tableId > 255) return;
    const uint8_t first = pb_save_data::gLighting[tableId];
    const uint8_t second = pb_save_data::gLighting[256 + tableId];
    // Values above 100 are not applied, so the brightness in force stays. The two settings are
    // judged separately.
    if (first <= 100) {
        gDisplayBrightnessSetting[0] = first;
        DisplayBrightness_Apply();
    }
    if (second <= 100) {
        gDisplayBrightnessSetting[1] = second;
        DisplayBrightness_Apply();
    }
}

// The word gets its default before the file is opened, so it is set even when the result is false.
// A file shorter than four bytes also leaves the default but gives true.
bool LoadTableSorting(uint32_t* word) {
    if (!word) return false;
    *word = 0x32323232u;
    char path[512];
    pb_save_data::SaveFolderFile(path, sizeof path, "TableSorting.dat");
    FILE* f = FileIO_OpenMapped(path, "rb");
    if (!f) return false;
    uint8_t bytes[4];
    // Builds the word with the lowest byte first whatever the processor's byte order: the bytes 01
    // 02 03 04 give 0x04030201.
    if (std::fread(bytes, 1, 4, f) == 4)
        *word = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                uint32_t(bytes[3]) << 24;
    std::fclose(f);
    return true;
}
