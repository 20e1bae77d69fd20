#pragma once

#include <cstdint>
#include <map>
#include <string>

struct VoiceRecord;
struct TournamentJob;

// The player's state in the online tournament service: which tournament runs, its type, tables
// and dates, the player's account name, e-mail, tier and rank, whether the player has joined,
// and the time limit of the table game being played for it. It chooses the status message of
// "Play Tournament" from the rows of the service's database, enters the player for every table
// of the tournament, counts down a timed game and posts the final score. The screens run on the
// main thread; their requests go to the online worker, on a copy of the manager (TournamentJob),
// while the message overlay shows them connecting, and the copy's answer comes back to the
// manager (Adopt) at a later frame.
class TournamentManager {
public:
    static constexpr int kClientVersion = 7;
    static constexpr int kTopTier = 3;
    static constexpr int kTableSlots = 118;
    static constexpr int kWarningMs = 30000;
    static constexpr uint32_t kWarningSound = 0x0097002A;

    static TournamentManager* GetInstance();

    // Selects the database "Tournaments" for the caller's request (each time: never a selection
    // another request made); false when it could not be selected.
    bool ConnectToTournamentDb();
    void DisconnectTournamentDb();
    void InitTournament();
    // The status message of "Play Tournament" for the state a request read.
    void ShowState(const TournamentJob& job);
    // Takes what a request's copy read; the warning voice and a running game's timer stay.
    void Adopt(const TournamentManager& copy);
    // On a worker (or a test's thread): reads the account and the tournament of the moment into
    // the manager; mListedTableId is the tournament's last listed table.
    bool LoadTournamentState();
    // Copies row 0 of the last Tournament result; false (with a log line, nothing copied) when a
    // number of the row lies outside what the program computes with.
    bool ReadTournamentRow();
    // mRank from field (0, 0) of the last result (-1 without a row); false when out of range.
    bool ReadRank();
    // The longest game limit whose milliseconds fit the timer: 35,791 minutes.
    static constexpr int kMaxGameLimitMinutes = INT32_MAX / 60000;
    bool InitInviteOnlyTournament();
    bool InitTierTournament(bool pastOnly);
    void ShowTournamentRules();
    void JoinTournament();
    void PostScore();
    void ShowTimesUp(int64_t score);
    void EndTournamentGame();
    bool UpdateGameTimer();
    void DrawTimeRemaining();
    // Stops the time-limit warning voice when it was started.
    void StopWarningSound();
    // A new table game: the timer runs and a timed tournament's limit starts again.
    void StartGame();

    // Clears every field as at construction (tests).
    void Reset();

    int32_t mInTournamentGame;
    int32_t mTournamentType;
    int32_t mTableInTournament[kTableSlots];
    char mTimeStartText[32];
    char mTimeStartRaw[32];
    char mUserName[64];
    char mTimeEndText[36];
    int64_t mUserCount;
    int32_t mCurrentTournament;
    int32_t mActive;
    int64_t mTournamentId;
    int32_t mStandingsView;
    int32_t mDatabaseOpen;
    int32_t mVersionNumber;
    int32_t mShowingFinished;
    int32_t mRank;
    char mMessage[1024];
    char mEmail[1024];
    int32_t mTier;
    int32_t mTopTier;
    int32_t mGameType;
    int32_t mGameLimitMinutes;
    int64_t mUserId;
    int64_t mScoreToPost;
    int32_t mTableIdToPost;
    int32_t mTournamentDbConnected;
    int32_t mUpcoming;
    int32_t mInvited;
    int32_t mTimeRemainingMs;
    int32_t mWarningPlayed;
    VoiceRecord* mWarningVoice;
    int32_t mTimerRunning;
    int32_t mListedTableId;

private:
    friend struct TournamentJob;
    TournamentManager();
    // Every statement: free the last result, format, send, parse. False when it was not sent
    // or failed.
    bool Query(const char* statement);
    bool QueryTournamentRows(const char* condition);
    // The start of a write to the service: offline, the retry message (Quit runs back, Retry
    // runs retry, both on the manager) and false; online, the tournament database is released
    // first and true.
    bool BeginWrite(void (*back)(void*), void (*retry)(void*));
    // Sends a statement to the post endpoint; true when the service took it.
    static bool Post(const char* statement);
};

// A request of the tournament screens on the online worker: a copy of the manager that the worker
// fills, the service's texts it read (by message id) and whether what it read can be used.
struct TournamentJob {
    explicit TournamentJob(const TournamentManager& manager) : copy(manager) {}
    TournamentManager copy;
    std::map<int, std::string> messages;
    bool loaded = false;
    bool rankRead = false;
    // Reads a message of the service into messages; the request's answer so far.
    int Fetch(int id);
};

// Standings points of a finishing position (position 1 gets 100 from the standings list).
float TournamentPointsForPosition(int64_t position, int64_t playerCount);
void RestartTournamentGame();
void LeaveTournament(TournamentManager* manager);
// The overlay of a request that failed: what happened (an answer of OnlineRequests.h;
// kOnlineAnswered for an answer that could not be used), Quit runs back, Retry runs retry.
void ShowConnectionRetryOverlay(void* backObject, void (*backFunction)(void*), void* continueObject,
                                void (*continueFunction)(void*), int answer);
