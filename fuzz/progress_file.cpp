// The progress file: a saved progress block of any version read at start-up as the run loop does
// (the reset block, the file, the upgrade from its version), then its fields read by the front
// end and the table core: ratings, history and mission flags, table options and goals, high
// scores and best scores, key and pad bindings, the challenge records with the legacy record's
// move and a saved run continued.
// Input: the version byte, then patches of the block made by the game's own reset and a played
// game: each a 32-bit little-endian offset (modulo the block's size), a length byte and that many
// bytes (cut at the block's end). The block is written by the save writer and read back.

#include "FuzzSupport.h"

#include "menus/MenuSave.h"
#include "menus/screens/Challenge.h"
#include "platform/SaveFiles.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/HighScores.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz_progress_file {

// A block as a player's game leaves it: high scores, ratings, goals, challenge records in
// progress and best runs, the legacy record and the last played table.
void PlayedBlock() {
    CPBSaveData::Reset();
    PBSaveImage* s = CPBSaveData::Image();
    s->highScores[11].entries[0].score = 5000000;
    std::memcpy(s->highScores[11].entries[0].initials, "ABC", 3);
    s->goals[11] = 0x1F;
    s->tableOptions[11].customBall = 3;
    Save_SetRating(11, 4);
    Save_SetHistorySeen(11);
    Save_SetLastPlayedTable(11);
    for (int k : {2, 20}) {
        uint8_t* record = Challenge_Record(k);
        record[0] = uint8_t(k);
        record[1] = 1;
        record[2] = 2;
        for (int i = 0; i < 8; ++i) record[8 + 8 * i] = uint8_t(i + 1);
    }
    s->area428760[0] = 7; // challenge 0's best run
    uint8_t* legacy = Challenge_LegacyRecord();
    legacy[0] = 5;
    legacy[2] = 1;
}

void Patch(const uint8_t* data, size_t size) {
    uint8_t* block = SaveBlock_Data();
    block[0] = data[0];
    size_t at = 1;
    while (at + 5 <= size) {
        const uint32_t offset = (uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 |
                                 uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24) %
                                kSaveBlockSize;
        size_t length = data[at + 4];
        at += 5;
        if (length > size - at) length = size - at;
        if (length > kSaveBlockSize - offset) length = kSaveBlockSize - offset;
        std::memcpy(block + offset, data + at, length);
        at += length;
    }
}

// What the front end and the table core read of the block.
void ReadFields() {
    uint64_t seen = uint64_t(Save_GetLastPlayedTable()) + uint64_t(Save_IsMissionSeen());
    for (int id = -1; id <= kSaveTables; ++id) {
        seen += uint64_t(Save_GetRating(id) + Save_IsHistorySeen(id) + Save_CountGoals(id) +
                         Save_GetCustomBall(id));
        seen += Save_GetGrandChampionScore(id) + Save_GoalMask(id);
        if (const uint8_t* options = Save_TableOptions(id)) seen += options[4];
        if (const PBHighScoreEntry* entries = Save_HighScores(id)) seen += entries[4].score;
        Save_UpdateWizardFlag1(id);
    }
    const PBSaveImage* s = CPBSaveData::Image();
    for (int action = 0; action < kSaveControlActions; ++action)
        seen += uint64_t(CPBTable::IsInputHeld(s->padBindings[action]) +
                         CPBTable::IsInputHeld(s->keyBindings[action]));
    seen += uint64_t(Save_IsCameraLocked());
    for (int table = 0; table < 118; ++table) seen += uint64_t(HighScores_GetHallOfFameValue(table));
    Fuzz_Keep(seen);
}

// The challenge screens: totals and rank, the legacy record's move on entering challenge mode,
// and each run in progress continued.
void ReadChallenges() {
    float points = ChallengeTotalPoints() + float(ChallengeRank());
    for (int season = 0; season <= 7; ++season) points += ChallengeSeasonPoints(season);
    // The legacy record goes into its challenge's record: the block's other fields stay.
    const uint8_t* block = SaveBlock_Data();
    const std::vector<uint8_t> others(block + kSaveRatings, block + kSaveMissionSeen + 1);
    MMStartChallengeMode();
    if (!std::equal(others.begin(), others.end(), block + kSaveRatings)) std::abort();
    for (int k = -1; k <= kChallengeCount; ++k) {
        points += ChallengeBestPoints(k);
        if (!Challenge_InProgress(k)) continue;
        gChallengeRun.challenge = k;
        LoadChallengeFromSave();
        points += ChallengeRunPoints() + float(Challenge_CurrentTableId());
    }
    Fuzz_Keep(points > 0.0f ? 1 : 0);
    Challenge_ResetRunState();
}

} // namespace fuzz_progress_file

void FuzzTarget_Init() {
    SaveDirectory_Create();
}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    // Each version the upgrade knows, with the played block's bytes as they are; and patches of
    // the fields the readers take indices from.
    for (int version = 1; version <= kSaveVersion + 1; ++version)
        seeds->push_back(FuzzBytes{uint8_t(version)});
    auto patch = [](FuzzBytes& seed, uint32_t offset, const FuzzBytes& bytes) {
        for (int i = 0; i < 4; ++i) seed.push_back(uint8_t(offset >> (8 * i)));
        seed.push_back(uint8_t(bytes.size()));
        seed.insert(seed.end(), bytes.begin(), bytes.end());
    };
    FuzzBytes fields{kSaveVersion};
    patch(fields, kSaveLastPlayedTable, {200});
    patch(fields, kChallengeLegacyRecordOffset, {99, 3, 1});
    patch(fields, kChallengeRecordsOffset + 3 * kChallengeRecordSize, {3, 250, 1});
    patch(fields, 428548, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x80});
    seeds->push_back(fields);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz_progress_file;
    if (size < 1 || size > (1u << 16)) return 0;
    PlayedBlock();
    Patch(data, size);
    if (!SaveGame_Write()) return 0;
    // Start-up: the reset block, the file, the upgrade.
    CPBSaveData::Reset();
    SaveGame_Read();
    CPBSaveData::Upgrade();
    Save_BindHighScores();
    ReadFields();
    ReadChallenges();
    return 0;
}
