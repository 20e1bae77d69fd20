// Challenge mode: the challenges and their target scores, the run in progress, its records in the
// progress block, the points, totals and rank, and the operations that move a run from table to
// table.

#include "menus/screens/Challenge.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuPlatform.h"
#include "menus/TableCatalogue.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "platform/FrameTiming.h"
#include "table/TableLoadReason.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace challenge {

// In these lists the position of an id is also its slot: scores of a run and of the saved best run
// are kept by position, not by table id. Reordering a list or inserting an id would pair scores
// already saved with other tables.
constexpr int32_t kS1Williams[] = {11, 12, 14, 4, 13, 21, 6, 3, 1, 32};
constexpr int32_t kS1Bally[] = {18, 19, 20, 31, 29, 22, 23};
constexpr int32_t kS1GottliebHalvard[] = {17, 15, 16, 30, 24};
// The main list of a season holds the same tables as that season's other lists together, in
// another order: here 10 + 7 + 5 = 22. A table therefore counts twice towards the total, once in
// each challenge, so the 168 tables are 84 different ones.
constexpr int32_t kS1Main[] = {11, 16, 18, 17, 14, 12, 19, 4,  1,  21, 20,
                               3,  15, 6,  29, 13, 24, 31, 22, 32, 23, 30};
constexpr int32_t kS2Williams[] = {8, 5, 2, 7, 45, 34};
constexpr int32_t kS2Gottlieb[] = {26, 39, 38, 37, 33, 47, 48, 44};
constexpr int32_t kS2BallyHalvard[] = {46, 36, 28, 27, 25};
constexpr int32_t kS2Main[] = {26, 36, 8, 46, 39, 38, 5, 37, 2, 33, 28, 7, 45, 47, 48, 34, 44, 25, 27};
constexpr int32_t kS3Williams[] = {49, 51, 54, 53, 57, 59};
constexpr int32_t kS3BallyHalvardGottlieb[] = {50, 52, 55, 56};
constexpr int32_t kS3Main[] = {59, 57, 55, 56, 53, 54, 52, 51, 50, 49};
constexpr int32_t kS4Williams[] = {62, 66, 68, 60, 65};
constexpr int32_t kS4BallyHalvardDataEast[] = {42, 58, 61, 67, 41};
constexpr int32_t kS4Main[] = {62, 66, 68, 60, 65, 42, 58, 61, 67, 41};
constexpr int32_t kS5Williams[] = {72, 40, 75, 70};
constexpr int32_t kS5BallySega[] = {73, 78, 80, 64};
constexpr int32_t kS5Gottlieb[] = {74, 77, 69};
constexpr int32_t kS5Main[] = {72, 40, 75, 70, 73, 78, 80, 64, 74, 77, 69};
constexpr int32_t kS6WilliamsBally[] = {86, 88, 82, 90, 101};
constexpr int32_t kS6Gottlieb[] = {87, 94, 95, 96, 98, 97, 100};
constexpr int32_t kS6Main[] = {86, 87, 88, 82, 94, 95, 96, 98, 97, 90, 100, 101};

// N is deduced from the array, so the count cannot drift from the list. The definition keeps a
// pointer to the array, which must therefore have static storage.
template <size_t N>
constexpr ChallengeDefinition Def(const char* name, int season, const int32_t (&tables)[N]) {
    return {name, season, int32_t(N), tables};
}

// The rank fraction's divisor: half the highest possible total (21 challenges, 168 tables).
constexpr float kHalfOfAllPoints = 8400.0f;
// The cap for one table, and also the level at which ChallengeCheckMaxPoints reports the maximum.
constexpr float kMaxTablePoints = 100.0f;
constexpr uint64_t kBillion = 1000000000ull;
constexpr int kBillionTable = 14;

// Null means that no interface is installed; otherwise it points at the copy below, so the
// installer's own struct need not outlive the call.
const ChallengeLeaderboardHooks* gLeaderboard = nullptr;
ChallengeLeaderboardHooks gLeaderboardCopy{};

// The challenges of the data, read on first use.
struct DataChallenge {
    char buttonName[32];
    char title[64];
    int32_t tables[kChallengeDataTables];
    uint64_t targets[kChallengeDataTables];
    // Its buttonName and tables point into this same object. A copied DataChallenge would still
    // refer to the original's arrays, so entries are filled in place in gData and not moved.
    ChallengeDefinition definition;
};
DataChallenge gData[kChallengeDataMax];
// -1 means not read yet; 0 or more is the number of filled entries, so a file that gave nothing is
// not opened again on each query.
int gDataCount = -1;

// One line: "challenge <button> <id>:<target> ... | <title>"; false when it does not read.
bool ReadDataLine(const char* line, DataChallenge* out) {
    // A working copy, because cutting at the bar and strtok_r both write into the text, while the
    // caller still logs the original line when it is rejected.
    char text[512];
    StrPrintf(text, int(sizeof text), "%s", line);
    // The title is cut off before the words are split, so its spaces and digits are not taken for
    // table pairs. Without a bar the title stays empty.
    char* bar = std::strchr(text, '|');
    const char* title = "";
    if (bar) {
        *bar = '\0';
        title = bar + 1;
        while (*title == ' ') ++title;
    }
    char* save = nullptr;
    const char* word = strtok_r(text, " \t\r\n", &save);
    if (!word || std::strcmp(word, "challenge") != 0) return false;
    const char* button = strtok_r(nullptr, " \t\r\n", &save);
    // A button name that does not fit with its terminator is refused rather than shortened, since
    // a shortened name would no longer match the button's.
    if (!button || std::strlen(button) >= sizeof out->buttonName) return false;
    *out = DataChallenge{};
    StrPrintf(out->buttonName, int(sizeof out->buttonName), "%s", button);
    StrPrintf(out->title, int(sizeof out->title), "%s", title);
    // The title runs to the end of the line as fgets delivered it, so the line break is still
    // attached and is cut here.
    if (char* end = std::strpbrk(out->title, "\r\n")) *end = '\0';
    int count = 0;
    // Each remaining word must be exactly id:target. For example "14:7000000" gives table 14 a
    // target of 7,000,000, while "14:" or "14:70x" rejects the whole line, not just the pair.
    while (const char* pair = strtok_r(nullptr, " \t\r\n", &save)) {
        char* rest = nullptr;
        const long id = std::strtol(pair, &rest, 10);
        // The count is tested before anything is stored, so a seventeenth pair rejects the line
        // instead of writing past the arrays. The id has to stay within 1 to 117.
        if (count == kChallengeDataTables || rest == pair || *rest != ':' || id < 1 ||
            id >= kChallengeTargetIds)
            return false;
        const char* digits = rest + 1;
        const unsigned long long target = std::strtoull(digits, &rest, 10);
        // A target of 0 is refused because 0 stands for "no target" in the points calculation,
        // where such a table could not be passed.
        if (rest == digits || *rest != '\0' || target == 0) return false;
        out->tables[count] = int32_t(id);
        out->targets[count] = target;
        ++count;
    }
    if (count == 0) return false;
    // Season 0 matches none of the seasons 1 to 6. The pointers refer to out itself, which is why
    // the caller passes the final slot.
    out->definition = {out->buttonName, 0, count, out->tables};
    return true;
}

// Fills gData from the start. The count is set to 0 before the file is opened, so a missing file
// also counts as read.
void LoadData() {
    gDataCount = 0;
    FILE* f = FileIO_OpenMapped("Dev\\Challenges.txt", "rb");
    if (!f) return;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        // Blank lines and lines starting with # are skipped before the limit is tested, so they
        // neither use up an entry nor trigger the message about too many challenges.
        if (*p == '#' || *p == '\r' || *p == '\n' || *p == '\0') continue;
        if (gDataCount == kChallengeDataMax) {
            DebugLog("Dev\\Challenges.txt: more than %d challenges, the rest are left out",
                     kChallengeDataMax);
            break;
        }
        // The line is read straight into the next free slot. When it fails the count stays put,
        // and the next good line overwrites whatever was left there.
        if (ReadDataLine(p, &gData[gDataCount]))
            ++gDataCount;
        else
            DebugLog("Dev\\Challenges.txt: a line that does not read is left out: %s", p);
    }
    std::fclose(f);
}

// The numbers of the data's challenges follow the built-in ones without a gap: with two of them, 0
// to 22 are valid. Asking this reads the data file if that has not happened yet.
bool ValidChallenge(int k) {
    return k >= 0 && k < kChallengeCount + Challenge_DataCount();
}

// The target of a table in challenge k: a challenge of the data sets its own.
uint64_t TargetIn(int k, int32_t tableId) {
    // The data's targets are looked up by table id, so if a line names the same table twice the
    // first pair's target applies to both. A table that is not in the challenge gets 0.
    if (k >= kChallengeCount && ValidChallenge(k)) {
        const DataChallenge& d = gData[k - kChallengeCount];
        for (int i = 0; i < d.definition.tableCount; ++i)
            if (d.tables[i] == tableId) return d.targets[i];
        return 0;
    }
    // Built-in challenges share one target per table id. This branch also serves a run state
    // without a challenge (-1).
    return tableId >= 0 && tableId < kChallengeTargetIds ? kChallengeTargetScores[tableId] : 0;
}

// Declared here because the definition further down is written with the qualified name, which
// needs an earlier declaration inside the namespace.
float PointsWithTarget(uint64_t target, int32_t tableId, uint64_t score);

void SaveProgressNow() {
    MenuPlatform().saveProgress();
}

void PutU64(uint8_t* at, uint64_t value) {
    std::memcpy(at, &value, sizeof value); // the block is little-endian, as is the host
}

// Copied byte by byte for the same reason as the writer: a plain byte pointer into the block
// carries no alignment promise for a 64-bit read.
uint64_t GetU64(const uint8_t* at) {
    uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Bounded by the 100 slots of the area rather than by the existing challenges, so reading a best
// run does not depend on the data file.
uint8_t* BestRun(int k) {
    if (k < 0 || k >= kChallengeSlots) return nullptr;
    return CPBSaveData::Image()->area428760 + size_t(k) * kChallengeBestRunSize;
}

// Copies all 100 slots, including the zeros of tables not reached, so nothing of the earlier best
// run remains behind a shorter new one.
void ReplaceBestRun(int k) {
    uint8_t* best = BestRun(k);
    if (!best) return;
    for (int i = 0; i < kChallengeSlots; ++i) PutU64(best + 8 * i, gChallengeRun.scores[i]);
}

// Sets the number, list and count together so that they agree. An unknown number leaves a null
// list and a count of -1, which the loops over the run's tables treat as empty.
void SetRun(int k) {
    const ChallengeDefinition* def = Challenge_Definition(k);
    gChallengeRun.challenge = k;
    gChallengeRun.tables = def ? def->tables : nullptr;
    gChallengeRun.tableCount = def ? def->tableCount : -1;
}

} // namespace challenge

// The index in this table is the challenge number. Saved records, best runs and leaderboard
// numbers are all derived from it, so reordering the entries would attach existing progress to
// other challenges.
const ChallengeDefinition kChallengeDefinitions[kChallengeCount] = {
    challenge::Def("Season1_Williams", 1, challenge::kS1Williams),
    challenge::Def("Season1_Bally", 1, challenge::kS1Bally),
    challenge::Def("Season1_GottliebHalvard", 1, challenge::kS1GottliebHalvard),
    challenge::Def("Season1_Main", 1, challenge::kS1Main),
    challenge::Def("Season2_Williams", 2, challenge::kS2Williams),
    challenge::Def("Season2_Gottlieb", 2, challenge::kS2Gottlieb),
    challenge::Def("Season2_BallyHalvard", 2, challenge::kS2BallyHalvard),
    challenge::Def("Season2_Main", 2, challenge::kS2Main),
    challenge::Def("Season3_Williams", 3, challenge::kS3Williams),
    challenge::Def("Season3_BallyHalvardGottlieb", 3, challenge::kS3BallyHalvardGottlieb),
    challenge::Def("Season3_Main", 3, challenge::kS3Main),
    challenge::Def("Season4_Williams", 4, challenge::kS4Williams),
    challenge::Def("Season4_BallyHalvardDataEast", 4, challenge::kS4BallyHalvardDataEast),
    challenge::Def("Season4_Main", 4, challenge::kS4Main),
    challenge::Def("Season5_Williams", 5, challenge::kS5Williams),
    challenge::Def("Season5_BallySega", 5, challenge::kS5BallySega),
    challenge::Def("Season5_Gottlieb", 5, challenge::kS5Gottlieb),
    challenge::Def("Season5_Main", 5, challenge::kS5Main),
    challenge::Def("Season6_WilliamsBally", 6, challenge::kS6WilliamsBally),
    challenge::Def("Season6_Gottlieb", 6, challenge::kS6Gottlieb),
    challenge::Def("Season6_Main", 6, challenge::kS6Main),
};

// clang-format off
const uint64_t kChallengeTargetScores[kChallengeTargetIds] = {
    0, 300000ull, 1400000ull, 1000000ull, 7200000ull, 1200000ull, // 0 - 5
    2200000ull, 4600000ull, 100000ull, 67200ull, 0, 8000000ull, // 6 - 11
    28000000ull, 15000000ull, 7000000ull, 120000000ull, 11000000ull, 350000ull, // 12 - 17
    600000000ull, 25000000ull, 200000000ull, 60000000ull, 250000000ull, 4000000000ull, // 18 - 23
    69000ull, 32000000ull, 1200ull, 50000000ull, 5000000ull, 3000000ull, // 24 - 29
    350000ull, 6000000ull, 450000000ull, 7200000ull, 90000000ull, 0, // 30 - 35
    1200000ull, 600000ull, 900000ull, 400000ull, 40000000ull, 700000ull, // 36 - 41
    1250000ull, 0, 80000000ull, 30000000ull, 500000ull, 9600000ull, // 42 - 47
    80000000ull, 30000000ull, 25000000ull, 1250000ull, 900000000ull, 18000000ull, // 48 - 53
    700000ull, 70000000ull, 900000ull, 2250000ull, 60000000ull, 150000000ull, // 54 - 59
    2000000ull, 17000000ull, 12500000ull, 0, 180000000ull, 550000ull, // 60 - 65
    450000000ull, 350000ull, 225000000ull, 17500ull, 400000ull, 0, // 66 - 71
    250000000ull, 80000000ull, 340000ull, 5000000ull, 0, 50000000ull, // 72 - 77
    8000ull, 0, 40000000ull, 0, 60000000ull, 0, // 78 - 83
    0, 0, 125000000ull, 50000000ull, 500000ull, 0, // 84 - 89
    45000000ull, 0, 0, 0, 1460000ull, 35000ull, // 90 - 95
    64000ull, 10000000ull, 16000000ull, 150000000ull, 1000000ull, 750000ull, // 96 - 101
    0, 0, 0, 0, 50000ull, 200000000ull, // 102 - 107
    200000ull, 150000ull, 40000000ull, 20000ull, 70000ull, 14440000ull, // 108 - 113
    168200ull, 0, 0, 0, // 114 - 117
};
// clang-format on

// Steps of 0.15 up to 0.9; the sixth bracket keeps that width and the top rank is given from
// 1.05 on.
const ChallengeRankBracket kChallengeRankBrackets[kChallengeRanks] = {
    {0.0f, 0.15f}, {0.15f, 0.3f}, {0.3f, 0.45f}, {0.45f, 0.6f},
    {0.6f, 0.75f}, {0.75f, 0.9f}, {0.9f, 1.05f}, {1.05f, 1.05f},
};

ChallengeRunState gChallengeRun;
int32_t gActiveUser = 0;

void Challenge_ResetRunState() {
    gChallengeRun = ChallengeRunState{};
}

// ---- Records ----

uint8_t* Challenge_Record(int k) {
    if (!challenge::ValidChallenge(k)) return nullptr;
    return CPBSaveData::Image()->area514080 + size_t(k) * kChallengeRecordSize;
}

uint8_t* Challenge_LegacyRecord() {
    return CPBSaveData::Image()->area426864;
}

// The credits byte alone decides. As an attempt is paid for and saved before it starts, a run left
// during its last attempt has 0 credits in the record and does not count as in progress.
int Challenge_InProgress(int k) {
    const uint8_t* record = Challenge_Record(k);
    return record && record[2] != 0 ? 1 : 0;
}

uint64_t Challenge_BestRunScore(int k, int slot) {
    const uint8_t* best = challenge::BestRun(k);
    if (!best || slot < 0 || slot >= kChallengeSlots) return 0;
    return challenge::GetU64(best + 8 * slot);
}

// ---- Points ----

int Challenge_DataCount() {
    if (challenge::gDataCount < 0) challenge::LoadData();
    return challenge::gDataCount;
}

// For the data's challenges the pointer refers to a fixed slot of gData, whose contents change
// when the data is read again.
const ChallengeDefinition* Challenge_Definition(int k) {
    if (k >= 0 && k < kChallengeCount) return &kChallengeDefinitions[k];
    if (!challenge::ValidChallenge(k)) return nullptr;
    return &challenge::gData[k - kChallengeCount].definition;
}

const char* Challenge_DataTitle(int k) {
    return k >= kChallengeCount && challenge::ValidChallenge(k) ? challenge::gData[k - kChallengeCount].title
                                                                : nullptr;
}

namespace challenge {
int (*gTableOffered)(int) = nullptr;
} // namespace challenge

// Stops at the first table that is not offered. A challenge without tables is not playable either.
bool Challenge_Playable(int k) {
    const ChallengeDefinition* definition = Challenge_Definition(k);
    bool playable = definition && definition->tableCount > 0;
    for (int i = 0; playable && i < definition->tableCount; ++i) {
        const int id = definition->tables[i];
        playable = (challenge::gTableOffered ? challenge::gTableOffered(id) : IsTableAvailable(id)) != 0;
    }
    return playable;
}

void Challenge_SetTableCheck(int (*offered)(int tableId)) {
    challenge::gTableOffered = offered;
}

// Only marks the data as unread; the file is opened again by the next call that needs the count.
void Challenge_ReloadData() {
    challenge::gDataCount = -1;
}

// Uses the challenge of the current run, so gChallengeRun.challenge has to be set before targets
// or points of a data challenge are asked for.
uint64_t ChallengeTargetScore(int32_t tableId) {
    return challenge::TargetIn(gChallengeRun.challenge, tableId);
}

uint64_t ChallengePointsStep(int32_t tableId) {
    return uint64_t(float(ChallengeTargetScore(tableId)) * 0.2f);
}

float ChallengePoints(int32_t tableId, uint64_t score) {
    return challenge::PointsWithTarget(ChallengeTargetScore(tableId), tableId, score);
}

// Reaching the target gives 1 point and each further fifth of the target one more, with fractions
// kept. With target 300,000 the step is 60,000: a score of 299,999 gives 0, 300,000 gives 1,
// 450,000 gives 150,000 / 60,000 + 1 = 3.5, and 6,240,000 reaches the cap of 100.
float challenge::PointsWithTarget(uint64_t target, int32_t tableId, uint64_t score) {
    // The fraction is cut off, so a target below 5 gives a step of 0; the next test catches that
    // as well as a missing target.
    const uint64_t step = uint64_t(float(target) * 0.2f);
    // A table without a target earns nothing (its step would divide by zero).
    if (target == 0 || step == 0) return 0.0f;
    float bonus = 0.0f;
    if (tableId == kBillionTable && score > kBillion) {
        const uint64_t billions = score / kBillion;
        bonus = float(10 * billions);
        score -= billions * kBillion;
    }
    // The comparison comes before the subtraction because both values are unsigned: a score below
    // the target would otherwise wrap to a huge number.
    const float points = score < target ? bonus : float(score - target) / float(step) + (bonus + 1.0f);
    return points > kMaxTablePoints ? kMaxTablePoints : points;
}

// Pairs slot i of the best run with table i of the list and judges it against challenge k's own
// targets, not those of the run in progress.
float ChallengeBestPoints(int k) {
    const ChallengeDefinition* def = Challenge_Definition(k);
    if (!def) return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < def->tableCount; ++i)
        sum += challenge::PointsWithTarget(challenge::TargetIn(k, def->tables[i]), def->tables[i],
                                           Challenge_BestRunScore(k, i));
    return sum;
}

float ChallengeTotalPoints() {
    float sum = 0.0f;
    for (int k = 0; k < kChallengeCount; ++k) sum += ChallengeBestPoints(k);
    return sum;
}

// Tables not yet reached have a score of 0, which is below their target, so they add nothing.
float ChallengeRunPoints() {
    float sum = 0.0f;
    if (!gChallengeRun.tables) return sum;
    for (int i = 0; i < gChallengeRun.tableCount && i < kChallengeSlots; ++i)
        sum += ChallengePoints(gChallengeRun.tables[i], gChallengeRun.scores[i]);
    return sum;
}

float ChallengeSeasonPoints(int season) {
    float sum = 0.0f;
    for (int k = 0; k < kChallengeCount; ++k)
        if (kChallengeDefinitions[k].season == season) sum += ChallengeBestPoints(k);
    return sum;
}

int ChallengeRank() {
    const float x = ChallengeTotalPoints() / challenge::kHalfOfAllPoints;
    int remembered = -1;
    for (int r = 0; r < kChallengeRanks; ++r) {
        const ChallengeRankBracket& b = kChallengeRankBrackets[r];
        if (b.lower <= x && x < b.upper) return r;
        if (b.lower == b.upper && x >= b.lower) remembered = r;
    }
    return remembered >= 0 ? remembered : 0;
}

// ---- Moving a run ----

void ChallengeSaveProgress() {
    const int k = gChallengeRun.challenge;
    uint8_t* record = Challenge_Record(k);
    if (!record) return;
    // Clears the scores and the unused tail, but not the header: bytes 3 to 7 keep what they held.
    std::memset(record + 8, 0, kChallengeRecordSize - 8);
    // One byte each is enough: challenge numbers end at 28, the longest list has 22 tables and
    // credits start at 3.
    record[0] = uint8_t(k);
    record[1] = uint8_t(gChallengeRun.position);
    record[2] = uint8_t(gChallengeRun.credits);
    for (int i = 0; i < kChallengeSlots; ++i) challenge::PutU64(record + 8 + 8 * i, gChallengeRun.scores[i]);
    challenge::SaveProgressNow();
}

void ChallengeModeEnter() {
    std::memset(gChallengeRun.scores, 0, sizeof gChallengeRun.scores);
    std::memset(Challenge_LegacyRecord(), 0, kChallengeRecordSize);
    if (challenge::ValidChallenge(gChallengeRun.challenge))
        std::memset(Challenge_Record(gChallengeRun.challenge), 0, kChallengeRecordSize);
    gNumPlayers = 1;
    gChallengeRun.position = 0;
    gChallengeRun.credits = 0;
    ChallengeSaveProgress();
    CMenuManager::Instance()->SetNextState(MENU_TYPE_CHALLENGE_LOAD);
}

// A run found in the legacy record is moved to its challenge's own record first, because
// ChallengeModeEnter clears the legacy one.
void MMStartChallengeMode() {
    const uint8_t* legacy = Challenge_LegacyRecord();
    if (legacy[2] != 0 && challenge::ValidChallenge(legacy[0])) {
        std::memcpy(Challenge_Record(legacy[0]), legacy, kChallengeRecordSize);
        challenge::SaveProgressNow();
    }
    ChallengeModeEnter();
}

// The number is stored before branching because both StartNewChallengeContinue and
// LoadChallengeFromSave take the challenge from the run state.
void ChallengeSelect(int k) {
    gChallengeRun.challenge = k;
    if (Challenge_InProgress(k))
        CMenuManager::Instance()->SetNextState(MENU_TYPE_CHALLENGE_INFO);
    else
        StartNewChallengeContinue();
}

// Sets up the run in memory only. The record is not touched here; ChallengeStartAttempt writes it
// when the first attempt begins.
void StartNewChallengeContinue() {
    challenge::SetRun(gChallengeRun.challenge);
    gChallengeRun.credits = kChallengeCredits;
    gChallengeRun.position = 0;
    std::memset(gChallengeRun.scores, 0, sizeof gChallengeRun.scores);
    CMenuManager::Instance()->SetNextState(MENU_TYPE_CHALLENGE_START);
}

void LoadChallengeFromSave() {
    const uint8_t* record = Challenge_Record(gChallengeRun.challenge);
    // The challenge byte is checked as well as the record itself, since SetRun takes the number
    // from that byte.
    if (!record || !challenge::ValidChallenge(record[0])) {
        // Nothing of a challenge that does not exist is applied.
        CMenuManager::Instance()->SetNextState(MENU_TYPE_CHALLENGE_LOAD);
        return;
    }
    gChallengeRun.credits = record[2];
    gChallengeRun.position = record[1];
    challenge::SetRun(record[0]);
    for (int i = 0; i < kChallengeSlots; ++i) gChallengeRun.scores[i] = challenge::GetU64(record + 8 + 8 * i);
    gNumPlayers = 1;
    CMenuManager::Instance()->SetNextState(MENU_TYPE_CHALLENGE_START);
}

int Challenge_NextTableUnplayable(char* reason, int reasonSize) {
    if (reason && reasonSize > 0) reason[0] = '\0';
    const int id = Challenge_CurrentTableId();
    // The loaded table counts as playable without asking the catalogue. Otherwise the catalogue's
    // check fills in the reason, which stays unless no table of the challenge can be played.
    if (id < 0 || (gCurrentTable && gCurrentTableId == id) || IsTableAvailable(id, reason, reasonSize)) return 0;
    int playable = 0;
    for (int i = 0; i < gChallengeRun.tableCount; ++i) playable += IsTableAvailable(gChallengeRun.tables[i]);
    if (playable == 0 && reason)
        StrPrintf(reason, reasonSize, "%s",
                  "None of this challenge's tables can be played: their packages are not installed.");
    return 1;
}

void ChallengeHSContinue() {
    // Its table cannot be played: the table list says why, and the player stays on it.
    char reason[kTableReasonMax];
    if (Challenge_NextTableUnplayable(reason, int(sizeof reason))) {
        DebugLog("Challenge %d: %s", gChallengeRun.challenge, reason);
        return;
    }
    gChallengeRun.attemptCountdownMs = kChallengeAttemptHoldOffMs;
    CMenuManager::Instance()->SetNextState(MENU_TYPE_CHALLENGE_TABLE);
}

// The credit is taken and saved before the table starts, so leaving in the middle of an attempt
// does not give it back. The hold-off and the announced flag start afresh for each attempt.
void ChallengeStartAttempt() {
    --gChallengeRun.credits;
    gChallengeRun.attemptCountdownMs = kChallengeAttemptHoldOffMs;
    gChallengeRun.maxAnnounced = 0;
    ChallengeSaveProgress();
    CMenuManager::Instance()->SetNextState(MENU_TYPE_PLAY_TABLE);
}

// Changes the run in memory only; the step that follows (retry, next, finish or failed end) does
// the saving. A repeated attempt replaces the table's earlier score even when it is lower.
ChallengeResult Challenge_StoreResult() {
    ChallengeResult result{};
    result.score = gCurrentTable ? gCurrentTable->GetPlayerScore(0) : 0;
    const int position = gChallengeRun.position;
    if (position >= 0 && position < kChallengeSlots) gChallengeRun.scores[position] = result.score;
    result.points = ChallengePoints(gCurrentTableId, result.score);
    result.passed = result.points > 0.0f ? 1 : 0;
    result.last = position == gChallengeRun.tableCount - 1 ? 1 : 0;
    return result;
}

void Challenge_EndFailedRun() {
    const int k = gChallengeRun.challenge;
    // An equal result also replaces the best run here, whereas ChallengeFinish asks for a strictly
    // better one.
    if (ChallengeRunPoints() >= ChallengeBestPoints(k)) challenge::ReplaceBestRun(k);
    challenge::SaveProgressNow();
}

// Saves the score just stored by Challenge_StoreResult. The credits are left alone, as
// ChallengeStartAttempt takes the next one.
void ChallengeRetryTable() {
    ChallengeSaveProgress();
    CMenuManager::Instance()->SetNextState(MENU_TYPE_CHALLENGE_TABLE);
}

void ChallengeNextTable() {
    ++gChallengeRun.position;
    gChallengeRun.credits = kChallengeCredits;
    ChallengeSaveProgress();
    gChallengeRun.attemptCountdownMs = kChallengeAttemptHoldOffMs;
    CMenuManager::Instance()->SetNextState(MENU_TYPE_CHALLENGE_START);
    ChallengeSaveProgress();
}

void ChallengeFinish() {
    const int k = gChallengeRun.challenge;
    // Both sums are taken before the best run is replaced, because ChallengeBestPoints reads the
    // slots that ReplaceBestRun overwrites.
    const float best = ChallengeBestPoints(k);
    const float run = ChallengeRunPoints();
    float posted = best;
    if (run > best) {
        challenge::ReplaceBestRun(k);
        posted = run;
    }
    ChallengePostPoints(posted);
    std::memset(Challenge_LegacyRecord(), 0, kChallengeRecordSize);
    // The record is cleared so that the finished challenge no longer reads as in progress. The
    // last line writes the block directly, because ChallengeSaveProgress would put the run back
    // into the record.
    if (uint8_t* record = Challenge_Record(k)) std::memset(record, 0, kChallengeRecordSize);
    // The position now equals the table count, so Challenge_CurrentTableId answers -1 from here
    // on.
    ++gChallengeRun.position;
    CMenuManager::Instance()->SetNextState(MENU_TYPE_CHALLENGE_START);
    challenge::SaveProgressNow();
}

// The scores array is not cleared, but with a null list ChallengeRunPoints gives 0. What happens
// next depends on where the player is: in a loaded table, on the challenge start screen, or in
// another menu.
void ChallengeQuit() {
    gGameMode = 1;
    gChallengeRun.challenge = -1;
    gChallengeRun.tables = nullptr;
    gChallengeRun.credits = 0;
    gChallengeRun.position = -1;
    gChallengeRun.tableCount = -1;
    CMenuManager* menus = CMenuManager::Instance();
    if (gCurrentTable) {
        // Set before the change of state is requested, so the front end comes up in its main menu
        // mode.
        menus->mFrontEndMode = kFrontEndMainMenu;
        gCurrentTable->RestartGame();
        // The GUI manager's change to the front end returns to the menus and unloads the table.
        GUIManager::Instance()->SetNextState(1);
    } else if (menus->mCurrentState == MENU_TYPE_CHALLENGE_START) {
        menus->CloseAllMenus();
        menus->SetNextState(MENU_TYPE_MAIN_MENU);
    } else {
        menus->BackToPrevMenu();
    }
}

// ---- In-game hooks ----

int ChallengeCheckMaxPoints() {
    if (CMenuManager::Instance()->mCurrentState == MENU_TYPE_CHALLENGE_TABLE) return 0;
    if (gChallengeRun.attemptCountdownMs > 0) gChallengeRun.attemptCountdownMs -= gFrameTimeMs;
    const uint64_t score = gCurrentTable ? gCurrentTable->GetPlayerScore(0) : 0;
    const float points = ChallengePoints(gCurrentTableId, score);
    // If the maximum is reached during the hold-off nothing is lost: the flag stays unset and the
    // message comes with the first call after the countdown has run out.
    if (points >= challenge::kMaxTablePoints && !gChallengeRun.maxAnnounced &&
        gChallengeRun.attemptCountdownMs <= 0) {
        gChallengeRun.maxAnnounced = 1;
        return 1;
    }
    return 0;
}

void Challenge_SetLeaderboard(const ChallengeLeaderboardHooks* hooks) {
    if (!hooks) {
        challenge::gLeaderboard = nullptr;
        return;
    }
    challenge::gLeaderboardCopy = *hooks;
    challenge::gLeaderboard = &challenge::gLeaderboardCopy;
}

int ChallengePostPoints(float points) {
    // The boards hold tenths of a point, rounded to one decimal as the player saw them.
    char text[64];
    // Going through text makes the posted value agree with the displayed one: 12.34 becomes "12.3"
    // and is posted as 123.
    StrPrintf(text, int(sizeof text), "%.1f", double(points));
    const float rounded = std::strtof(text, nullptr);
    const int64_t tenths = int64_t(rounded * 10.0f);
    const ChallengeLeaderboardHooks* board = challenge::gLeaderboard;
    if (!board) return 0;
    if (board->clearRequestStatus) board->clearRequestStatus();
    if (board->setActiveUser) board->setActiveUser(gActiveUser);
    // A missing isOnline hook counts as offline. The other hooks are optional and skipped one by
    // one when null.
    if (!board->isOnline || !board->isOnline()) return 0;
    const int k = gChallengeRun.challenge;
    if (k >= kChallengeCount) return 0; // a challenge of the data has no leaderboards
    if (board->startScorePost) board->startScorePost();
    // Each challenge has three consecutive boards starting at 3: challenge 0 uses 3, 4 and 5,
    // challenge 20 uses 63, 64 and 65.
    if (board->setTableLeaderboards) board->setTableLeaderboards(3 * k + 3, 3 * k + 4, 3 * k + 5);
    const int64_t scores[8] = {tenths, 0, 0, 0, 0, 0, 0, 0};
    if (board->updateBestScores) board->updateBestScores(scores);
    return 1;
}

int ChallengeResetMenuMusic() {
    // Outside game mode 5 or without a run the music is left as it is. ChallengeQuit changes both,
    // so tables loaded afterwards are not affected.
    if (gGameMode != 5 || !gChallengeRun.tables) return 1;
    CMenuManager* menus = CMenuManager::Instance();
    // The default sound set in place of a table's.
    menus->SetMusicTable(-1);
    menus->PlayMusic(0);
    menus->ReleaseMusic(1);
    return 1;
}

int Challenge_CurrentTableId() {
    const int position = gChallengeRun.position;
    if (!gChallengeRun.tables || position < 0 || position >= gChallengeRun.tableCount) return -1;
    return gChallengeRun.tables[position];
}
