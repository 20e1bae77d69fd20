#pragma once

#include <cstdint>

class GUIButtonBase;
class GUIUserInterface;

// Challenge mode: a fixed, ordered list of tables played one after the other. On each table the
// player must reach its target score to go on; every score at or above the target earns up to
// 100 challenge points. A table allows three attempts (credits). A run left half-way stays in
// its record of the progress block and can be continued; the best run of every challenge is kept
// too, and the sum of the best runs gives the player's total points and rank. A completed
// challenge posts its points to the challenge's leaderboards.
//
// Main thread only: the operations run from GUI callbacks, screen set-ups, the table's heads-up
// display and the class factory.

constexpr int kChallengeCount = 21;  // challenges 0 to 20
constexpr int kChallengeSlots = 100; // room for tables of a run and for challenge records
constexpr int kChallengeSeasons = 6;
constexpr int kChallengeCredits = 3;
constexpr int kChallengeRanks = 8;
constexpr int kChallengeTargetIds = 118; // target scores by table id 0 to 117
constexpr int kChallengeAttemptHoldOffMs = 20000;

// One challenge: the name of its button on the challenge screen, its season (1 to 6) and its
// tables in the order of play.
struct ChallengeDefinition {
    const char* buttonName;
    int32_t season;
    int32_t tableCount;
    const int32_t* tables;
};
extern const ChallengeDefinition kChallengeDefinitions[kChallengeCount];

// Challenges the data adds after the 21 built-in ones (numbers 21 and on): "Dev\Challenges.txt",
// one line each, "challenge <button name> <table id>:<target score> ... | <title>", the tables in
// the order of play. They have records of their own but no leaderboards and no part in the
// totals, seasons and rank. Read on first use; a missing file adds none, a line that does not read
// is left out with a log line.
constexpr int kChallengeDataMax = 8;
constexpr int kChallengeDataTables = 16;
int Challenge_DataCount();
// Challenge k, built-in or from the data; null for a number that names none.
const ChallengeDefinition* Challenge_Definition(int k);
// The title of a challenge from the data; null for a built-in one.
const char* Challenge_DataTitle(int k);
// Whether every table of challenge k is offered by this data (the catalogue's check); one that is
// not cannot be chosen. Tests that play runs on tables of their own give another check (null: the
// catalogue's).
bool Challenge_Playable(int k);
void Challenge_SetTableCheck(int (*offered)(int tableId));
// Reads the data's challenges again (tests).
void Challenge_ReloadData();
// The target score of each table id (0 for tables without a target).
extern const uint64_t kChallengeTargetScores[kChallengeTargetIds];
// The rank brackets on the fraction total points / 8,400: [lower, upper), or a single value
// (lower = upper) that stands for itself and everything above.
struct ChallengeRankBracket {
    float lower, upper;
};
extern const ChallengeRankBracket kChallengeRankBrackets[kChallengeRanks];

// The run in progress (one at a time). No run: challenge -1, no table list, count and position
// -1, credits 0.
struct ChallengeRunState {
    int32_t challenge = -1;
    const int32_t* tables = nullptr;
    int32_t tableCount = -1;
    // The table being played or to be played next; equals the count once the last is completed.
    int32_t position = -1;
    int32_t credits = 0;                   // attempts left on the table at the position
    uint64_t scores[kChallengeSlots] = {}; // the last score played on each table of the list
    int32_t attemptCountdownMs = 0;        // hold-off of the maximum-points message
    int32_t maxAnnounced = 0;
};
extern ChallengeRunState gChallengeRun;
// Back to the start-up run state (scores zero).
void Challenge_ResetRunState();

// ---- Records of the progress block ----
// A record of a run (1,032 bytes): byte 0 the challenge, byte 1 the position, byte 2 the credits
// (non-zero: in progress), bytes 8 to 807 the 100 run scores (little-endian), the rest zero.
constexpr uint32_t kChallengeLegacyRecordOffset = 426864;
constexpr uint32_t kChallengeBestRunsOffset = 428760; // 100 best runs of 800 bytes
constexpr uint32_t kChallengeRecordsOffset = 514080;  // 100 records of 1,032 bytes
constexpr uint32_t kChallengeRecordSize = 1032;
constexpr uint32_t kChallengeBestRunSize = 800;
// Record k of the progress block's image; null for a number that names no challenge (the room
// for 100 records is not the records' alone: the last overlaps the ratings, the history flags
// and the last played table).
uint8_t* Challenge_Record(int k);
uint8_t* Challenge_LegacyRecord();
// Whether record k holds a run in progress (its credits byte is non-zero).
int Challenge_InProgress(int k);
// Slot i of best run k; 0 outside 0 to 99.
uint64_t Challenge_BestRunScore(int k, int slot);

// ---- Points, totals and rank ----
// The challenge points of a score on a table, 0 to 100.
float ChallengePoints(int32_t tableId, uint64_t score);
// The points step of a table: 20 % of its target.
uint64_t ChallengePointsStep(int32_t tableId);
uint64_t ChallengeTargetScore(int32_t tableId); // 0 outside 0 to 117
// The sum of the points of best run k; 0 for a number outside 0 to 20.
float ChallengeBestPoints(int k);
float ChallengeTotalPoints();
// The points of the run in progress (its scores over its tables).
float ChallengeRunPoints();
// The best points of a season's challenges (season 1 to 6; 0 otherwise).
float ChallengeSeasonPoints(int season);
int ChallengeRank();

// ---- Moving a run ----
void MMStartChallengeMode();
void ChallengeModeEnter();
void ChallengeSelect(int k);
void StartNewChallengeContinue();
void LoadChallengeFromSave();
void ChallengeHSContinue();
void ChallengeStartAttempt();
void ChallengeRetryTable();
void ChallengeNextTable();
void ChallengeFinish();
// Leaves challenge mode (also the pause menu's quit to the main menu): the normal game mode, the
// run state emptied (the record keeps what was last saved), and with a table loaded its game
// restarted and the player taken back to the menus.
void ChallengeQuit();
// Writes the run into its record and writes the progress block; nothing without a challenge.
void ChallengeSaveProgress();

// The evaluation of a finished attempt (the result screen's first step): the score of player 1
// goes into the run at the position and is judged against the table's target.
struct ChallengeResult {
    uint64_t score;
    float points;
    int passed; // points above 0
    int last;   // the table is the challenge's last
};
ChallengeResult Challenge_StoreResult();
// A failed challenge (no pass, no credits): the run replaces the best run when it is at least as
// good, and the progress block is written.
void Challenge_EndFailedRun();

// ---- In-game hooks ----
// 1 once per attempt when the live points reach 100 after the hold-off, else 0.
int ChallengeCheckMaxPoints();
// Posts points to the current challenge's three boards: 1 when the post was started.
int ChallengePostPoints(float points);
// Run by the class factory before it creates a table; always 1.
int ChallengeResetMenuMusic();
// The table id at the run's position; -1 without a run or past its last table.
int Challenge_CurrentTableId();
// 1 when the table at the run's position cannot be played (it is not the loaded table and the
// data cannot give it), with the reason in the text: the table's own, or that none of the
// challenge's tables can be played. 0 (and an empty text) otherwise.
int Challenge_NextTableUnplayable(char* reason, int reasonSize);

// What posting points uses of the leaderboard interface; the online services install theirs.
// Without one, posting answers 0.
struct ChallengeLeaderboardHooks {
    void (*clearRequestStatus)(); // clears the failed flag and the login message
    void (*setActiveUser)(int user);
    int (*isOnline)();
    void (*startScorePost)(); // the frame step's score-post stage becomes 1
    void (*setTableLeaderboards)(int allTime, int week, int month);
    void (*updateBestScores)(const int64_t scores[8]);
};
// Installs the interface (a copy); null removes it.
void Challenge_SetLeaderboard(const ChallengeLeaderboardHooks* hooks);
// The front end's player index handed to the leaderboard interface.
extern int32_t gActiveUser;

// ---- The screens ----
int ChallengeMenu_Setup(GUIUserInterface* ui);   // the challenge screen
int ChallengeHS_Setup(GUIUserInterface* ui);     // the table list
int ChallengeTarget_Setup(GUIUserInterface* ui); // the target-score screen
int ChallengeScore_Setup(GUIUserInterface* ui);  // the result screen
using ChallengeHandler = void (*)(void* object);
// Binds challenge button k of the challenge screen with its status label; the button, or null
// when the screen has none of that name.
GUIButtonBase* ChallengeButton_Bind(GUIUserInterface* ui, const char* buttonName, int k,
                                    ChallengeHandler handler);
