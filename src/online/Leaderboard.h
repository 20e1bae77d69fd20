#pragma once

#include "menus/MenuLeaderboard.h"
#include "online/AsyncTask.h"
#include "online/OnlineRequests.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The leaderboard and account service of the application. Boards are numbered 0 to 365 in
// groups of three, one per time span: board = group x 3 + span (0 all time, 1 week, 2 month);
// group 0 is the hall of fame, groups 1 to 21 the challenges and groups 22 and up the tables in
// the order of LeaderboardTableIds. Every board is the table "<board name>_fwd" of the database
// "leaderboards".
//
// Requests that touch the network run on the worker of the IAsyncTask base: the main thread
// queues one (refused with 0 while the worker is busy), polls IsRequestDone and then reads the
// results.

constexpr int kLeaderboardBoards = 366;
constexpr int kLeaderboardGroups = 122;
constexpr int kLeaderboardTableCount = 100;
constexpr int kLeaderboardPageSize = 150;
constexpr int kLeaderboardFriendMax = 5000;
// The largest board count or rank taken from the service.
constexpr int64_t kLeaderboardCountMax = 1000000000;
extern const int32_t LeaderboardTableIds[kLeaderboardTableCount];
// The 122 group keys; three of them hold "%s" for a table's variant suffix.
extern const char* const kLeaderboardGroupKeys[kLeaderboardGroups];

struct LeaderboardPageEntry {
    int64_t userId;
    char name[64];
    char platform[8];
    int64_t score;
};

struct LeaderboardFriendEntry {
    int64_t userId;
    char name[64];
    int64_t score;
};
static_assert(sizeof(LeaderboardFriendEntry) == 80, "a friends-list entry takes 80 bytes");
extern LeaderboardFriendEntry LeaderboardFriends[kLeaderboardFriendMax];
extern int32_t LeaderboardFriendCount;
// Gives an empty friends list the player's own entry ("Me", score 0); withName 0 leaves the
// name empty.
void LeaderboardFriends_EnsureMe(int withName = 1);

// The account that the login screens fill. The typed password stays here only until the login's
// worker has handed it to the service: the worker wipes it. A login fills the account's name and
// store ids (never another account's secrets; the token field stays empty).
struct LeaderboardAccountRecord {
    char name[64];
    char email[2048];
    char password[64];
    char gcid[64];
    char fbid[64];
    char token[64];
};
extern LeaderboardAccountRecord gLeaderboardAccount;
// The login's answers in mLoginMessage.
extern const char* const kLoginBadEmail;
extern const char* const kLoginNotRegistered;
extern const char* const kLoginNotActivated;
extern const char* const kLoginBadPassword;
extern const char* const kLoginTooManyTries;
extern const char* const kLoginBusy;

enum LeaderboardRequest : int32_t {
    kLbSubmitScore = 0,
    kLbScorePage = 1,
    kLbFriendScores = 2,
    kLbLogin = 9,
    kLbStoreFriends = 12,
    kLbQueuedTask = 15,
    kLbAroundPlayer = 17,
};

class ILeaderboardInterface {
public:
    virtual ~ILeaderboardInterface() = default;
    virtual int ClearRequestStatus() { return 0; }
    virtual int GetPlayerRank() { return 0; }
    virtual int OpenSession(int, int) { return 0; }
    virtual int SetOption(int) { return 0; }
    virtual int SubmitScore() { return 0; }
    virtual int CloseQuery(int) { return 0; }
    virtual int CloseSession(int) { return 0; }
    virtual int SetActiveUser(int) { return 0; }
    virtual int RequestFriendScores(int board, int allFriends) { return 0; }
    virtual int RequestScoresAroundPlayer(int board) { return 0; }
    virtual int RequestScorePage(int firstRow, int lastRow, int board) { return 0; }
    virtual int IsRequestDone() { return 0; }
    virtual int GetEntryCount() { return 0; }
    virtual int GetTotalEntryCount() { return 0; }
    virtual int IsPlayerRank(int rank) { return 0; }
    virtual int GetEntry(int row, const char** name, int64_t* score) { return 0; }
    virtual int GetEntryEx(int row, const char** name, int64_t* score, const char** extra) { return 0; }
    virtual int GetEntryText(int row, const char** name, const char** scoreText, const char** extra) {
        return 0;
    }
    virtual int IsOnline() { return 0; }
    virtual int Update() { return 0; }
    virtual int Reserved21() { return 0; }
    virtual int Reserved22(int) { return 0; }
    virtual int SelectLeaderboard(int board) {
        mBoardIndex = board;
        return 1;
    }
    virtual int SetTableLeaderboards(int board, int board2, int board3) {
        mBoardIndex = board;
        mBoardIndex2 = board2;
        mBoardIndex3 = board3;
        return 1;
    }
    virtual int UpdateBestScores(const int64_t scores[8]) { return mMode; }

    int32_t mMode = 0; // 0 board pages, 1 friends list
    int32_t mBoardIndex = 0;
    int32_t mBoardIndex2 = 0;
    int32_t mBoardIndex3 = 0;
};

// Where the variant flags of tables 58, 42 and 73 come from: the one chosen in the menus and
// the one of the game being played.
struct LeaderboardVariantHooks {
    int (*menuFlag)(int tableId);
    int (*gameFlag)(int tableId);
};
void Leaderboard_SetVariantHooks(const LeaderboardVariantHooks* hooks);

class CLumenorLeaderboardInterface final : public ILeaderboardInterface,
                                           public IAsyncTask,
                                           public IMenuLeaderboard {
public:
    CLumenorLeaderboardInterface();
    ~CLumenorLeaderboardInterface() override;

    int ClearRequestStatus() override;
    int GetPlayerRank() override;
    int OpenSession(int, int) override { return 1; }
    int SetOption(int) override { return 1; }
    int SubmitScore() override;
    int CloseQuery(int) override;
    int CloseSession(int) override;
    int SetActiveUser(int) override { return 1; }
    int RequestFriendScores(int board, int allFriends) override;
    int RequestScoresAroundPlayer(int board) override;
    int RequestScorePage(int firstRow, int lastRow, int board) override;
    int IsRequestDone() override { return mRequestDone; }
    int GetEntryCount() override { return mBoardSize; }
    int GetTotalEntryCount() override { return mBoardSize; }
    int IsPlayerRank(int rank) override { return rank == mPlayerRank ? 1 : 0; }
    int GetEntry(int row, const char** name, int64_t* score) override;
    int GetEntryEx(int row, const char** name, int64_t* score, const char** extra) override;
    int GetEntryText(int row, const char** name, const char** scoreText, const char** extra) override;
    // Online while the service's settings are complete; whether it answers shows in the requests.
    int IsOnline() override;
    int Update() override { return 1; }
    int SelectLeaderboard(int board) override;
    int UpdateBestScores(const int64_t scores[8]) override;

    // The ticket of the last request queued (its answer once done, its deadline); null before the
    // first. Abandoning it stops the request's exchange.
    OnlineTicketPtr RequestTicket() const;
    // Abandons the request that runs (the program's end). A screen abandons its own request by its
    // ticket (OnlineJobs_Abandon), never whichever request runs now.
    void AbandonRequest();
    // What became of a request of the interface, by its ticket: kOnlineWaiting while it waits or
    // runs; once it is done its answer, the results in the interface's fields being its own. When
    // the interface has taken another request since (its fields are no longer this one's), or never
    // took this one, kOnlineNotSent with a log line: nothing of another request is read for it.
    int AnswerOf(const OnlineTicketPtr& ticket) const;

    // IMenuLeaderboard: the front end's worker tasks and its one-field reads.
    int QueueTask(Task task) override;
    int SelectFirstField(const char* statement, char* out, int outSize) override;

    void InitBoardTable();
    int ConnectLeaderboards();
    void ReleaseLeaderboards();
    static int GetLeaderboardId(int tableId, int span);
    // The board's name with the variant suffix of its table (menu or in-game flag).
    void FormatBoardName(int board, int inGame, char out[64]) const;

    // Queues the login of gLeaderboardAccount; the worker sets *userId (0 until it succeeds; an
    // account of users_other has its id negated). 0 when the worker is busy. The ticket, when
    // given, is the request's (its time limit started when the player asked).
    int RequestLogin(int64_t* userId, const OnlineTicketPtr& ticket = nullptr);
    // A count or rank of row 0 into out: 0 (out 0, a log line) when it lies outside 0 to
    // kLeaderboardCountMax, so the menus' page arithmetic stays far from the ends of 32 bits.
    static int ReadCount(int column, int32_t* out, const char* what);
    // Queues the look-up of the store platform's friends among the service's users.
    int RequestStoreFriends();
    // Fills the names of the entries [first, last) from the service (the caller's thread, a worker):
    // of the friends list, or of the given entries.
    int ReadUserNames(int first, int last, LeaderboardFriendEntry* entries = nullptr);

    // Worker handlers.
    int Run() override;
    int Login();
    int ReadStoreFriends(int first, int count);
    // Posts the boards' best scores (taken from the boards at once); without the service held
    // (serviceHeld false) they are kept to be posted later.
    int WriteScore(bool serviceHeld = true);
    // The program ends: the boards' best scores no post has taken (a game that ended a moment
    // before, a post the end kept from starting) are kept to be posted later, as a post that failed
    // keeps them. Call with the worker at rest (or ended). The number kept.
    int KeepUnpostedScores();
    int ReadScorePage(int firstRow, int lastRow, int board);
    int ReadFriendScores(int board, int allFriends);
    int ReadOwnRankEntry(int board);
    // The player's rank in the tournament standings shown (-1 without a row).
    int ReadTournamentRank();
    int RefreshBoardStats();

    int64_t mLastRefreshTime = -900000;
    // The best scores of the games not yet posted, by board, and the game they belong to
    // (ScorePost_GameSerial); the main thread raises them at a game's end, the worker takes them.
    int64_t* mBestScores = nullptr;
    int32_t mBestScoresGame = 0;
    std::mutex mBestScoresMutex;
    struct BoardScore {
        int board;
        int64_t score;
        char name[64];
    };
    std::vector<BoardScore> TakeBestScores(int* game);
    // Hands the scores from the first on to the keeper (mOnScoreKept).
    void KeepScores(int64_t userId, const std::vector<BoardScore>& scores, size_t first) const;
    int32_t mBoardSize = 0;
    int32_t mPlayerRank = 0;
    int32_t mTournamentRank = -1;
    // A page of tournament standings: the texts as the service wrote them.
    struct StandingsRow {
        std::string name, score, extra;
    };
    std::vector<StandingsRow> mStandings;
    int64_t mPlayerBest = 0;
    const char* mGameKey = nullptr;
    const char* mBoardName = nullptr;
    int32_t mBoardCount = 0;
    const char* const* mBoardNames = nullptr;
    const char* mPlatform = nullptr;
    int32_t mRequestFailed = 0;
    const char* mLoginMessage = nullptr;
    // The last login's answer (OnlineLoginAnswer) and the number the service gave with it (-1:
    // none): the tries left after a wrong password, or the seconds to wait.
    int32_t mLoginAnswer = 0;
    int64_t mLoginNumber = -1;
    int32_t mConnected = 0;
    int32_t mDatabaseSelected = 0;
    int32_t mRequest = 0;
    std::atomic<int32_t> mRequestDone{1};
    int32_t mArg0 = 0, mArg1 = 0, mArg2 = 0, mArg3 = 0;
    char mLoginText[256] = {};
    void (*mOnScorePosted)() = nullptr;
    // A score of a finished game that the service did not take (its board's name with the
    // variant suffix); the worker's thread calls it.
    void (*mOnScoreKept)(int64_t userId, const char* board, int64_t score) = nullptr;
    // The statement that posts a score to a board (kept only when higher than the stored one);
    // 0 when it would not fit.
    int ScoreStatement(char* out, size_t size, const char* board, int64_t userId, int64_t score) const;
    Task mQueuedTask = nullptr;
    OnlineTicketPtr mTicket;
    OnlineTicketPtr mNextTicket; // the ticket the next request queued takes, when set
    IMemoryInterface mOnlineHeap;
    // The account request: the record's buffers and the caller's user-id variable.
    struct AccountRequest {
        LeaderboardAccountRecord* record = nullptr;
        int32_t emailLength = 0;
        int32_t passwordLength = 0;
        int64_t* userId = nullptr;
    } mAccount;
    int64_t mPageCount = 0;
    LeaderboardPageEntry mPage[kLeaderboardPageSize] = {};
    char mScoreText[32] = {};

private:
    int Queue(int32_t request, int32_t a0 = 0, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0);
    bool BoardPreconditions(int64_t* userId) const;
    // The statement of the player's row with its rank on the current board.
    int RankRowStatement(char* out, size_t size, int64_t userId) const;
    // The common start of the friends-mode reads: status cleared, board selected, preconditions
    // checked and the database taken.
    bool BeginFriendsRead(int board, int64_t* userId);
    char mBoardNameBuffer[64] = {};
};

// The application's interface (null while there is none).
CLumenorLeaderboardInterface* Leaderboard_Instance();
void Leaderboard_SetInstance(CLumenorLeaderboardInterface* leaderboard);

// The player's account user id (0 when none is stored): the player data's "userID" unless
// replaced (tests).
int64_t Leaderboard_UserId();
void Leaderboard_SetUserIdSource(int64_t (*source)());

// The table id whose tournament standings the leaderboards menu shows.
extern int32_t gLeaderboardStandingsTableId;

// ---- The main-thread frame step ----
extern int32_t LeaderboardPostState;
extern int32_t LeaderboardReplyPending;
extern int32_t LeaderboardReplyReady;
int Leaderboard_PostTableScore();
int Leaderboard_UpdateFrame();
int LeaderboardRequestOpen(int activeUser, int boardKey, int firstRank, int lastRank, int type, int span,
                           int aroundPlayer);
// Resets the frame step's state (tests).
void Leaderboard_ResetFrameState();
