#pragma once

#include "online/AsyncTask.h"
#include "online/OnlineRequests.h"
#include "online/UDPSocket.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The head-to-head mode: two players play the same table at once and compare their scores. The
// players meet through rows of the service's database HeadToHead_SDM (the queue SearchQueue, the
// records users, the finished games GameEntries); once matched they send their scores to each
// other over the UDP socket, which takes datagrams only from the matched player.
//
// Each client writes only its own rows and records: its queue row, its win/loss record, its
// tokens, its rating request and its side of the game entry.
enum Head2HeadState : int32_t {
    HEAD2HEAD_STATE_NONE = 0,
    HEAD2HEAD_STATE_IN_QUEUE = 1,
    HEAD2HEAD_STATE_INVITE_SENT = 2,
    HEAD2HEAD_STATE_INVITE_RECEIVED = 3,
    HEAD2HEAD_STATE_NAT_PUNCHTHROUGH = 4,
    HEAD2HEAD_STATE_NAT_PUNCHTHROUGH_RESPONSE = 5,
    HEAD2HEAD_STATE_NAT_PUNCHTHROUGH_ACK = 6,
    HEAD2HEAD_STATE_COUNTDOWN = 7,
    HEAD2HEAD_STATE_SEND_RECEIVE_SCORE = 8,
    HEAD2HEAD_STATE_GAME_OVER = 9,
    HEAD2HEAD_STATE_GAME_END = 10,
    HEAD2HEAD_STATE_OPPONENT_FINISHED = 11,
};

// What the game entry of a finished game needs, copied when the game ends: the posting thread
// reads nothing of the head-to-head object, which the main thread goes on changing.
struct Head2HeadGameEntry {
    int32_t role = 0;
    uint64_t matchId = 0; // the service's match the entry reports
    std::string ownId, ownName, opponentName;
    uint64_t ownScore = 0, opponentScore = 0;
};

struct Head2HeadRecord {
    int32_t rating = 0, wins = 0, losses = 0, games = 0, tokens = 0;
};

// A match the queue found, as the online worker read it; the main thread takes it (TakeMatch).
struct Head2HeadMatch {
    int64_t opponent = 0;
    int32_t role = 0;
    std::string opponentName, ownName, address;
    Head2HeadMatchKey key{};
};

// Threads: the menus and screens run on the main thread; everything the mode asks of the service
// runs on the online worker (RunJob), one request after the other. The records, tokens, rating
// lists and statements of the last game (mOwnUserId, mOwn, mOpponent, mScoreA, mScoreB, the
// previous opponents, mStatement, mPacket) are the requests' own; the main thread's Reset waits
// for the requests in flight (ResetPending) before it clears them.
class Head2HeadFSM : public IAsyncTask {
public:
    static Head2HeadFSM* GetInstance();
    Head2HeadFSM();
    ~Head2HeadFSM() override;

    void InitNetwork();
    void RegisterCallbacks();
    // Clears the match; while requests are in flight only the state shown, the rest once they are
    // done (at a later Online_StepHeadToHead).
    int Reset();
    // The reset that waited for the requests, once none is in flight; 1 when it ran.
    int FinishPendingReset();
    // Hands work to the online worker (the mode's requests go one after the other); the done runs
    // on the main thread with the answer unless the request was abandoned.
    OnlineTicketPtr RunJob(const char* what, std::function<int()> work,
                           std::function<void(int)> done = nullptr);
    // Requests of the mode in flight.
    int JobsInFlight() const { return mJobs; }
    void Update();
    void returnToTableMenu();
    void LaunchEndOfH2HScreen(uint64_t ownScore);
    void DrawMatchTime();
    int SendOpponentFinished();
    // The status text of a state ("no State" outside the table).
    static const char* StateText(int state);
    // The mode's texts (13 entries: "Leave Queue", ..., the introduction, "Enter Queue").
    static const char* Text(int index);
    // The name of a game mode ("HIGH SCORE" .. "TOURNAMENT"); empty outside 0 to 4.
    static const char* ModeName(int mode);

    // ---- Screens (the head-to-head menu and its messages in the message overlay) ----
    // The introduction with its Enter Queue button.
    void LaunchStartH2HScreen();
    static constexpr const char* kQueueScreenTitle = "Play Random Match";
    // The queue screen: enters the queue (once) and shows whether a match was found; refreshed in
    // place while the overlay is open.
    void LaunchH2HSQueueInfoScreen();
    // The head-to-head menu's status line ("H2HStatusText"), when the menu is open.
    static void SetStatusText(const char* text);
    // The reminder shown to a player who is not logged in.
    void ShowLoginReminder();
    void acceptMatch();
    void ShowMyStats();
    // Leaves the queue and goes back to the head-to-head menu.
    void LeaveQueueAndReturn();
    void GameStartCountdownMessage();
    void NextMode();
    void PrevMode();
    // "ModeButton" shows the game mode.
    void RefreshModeButton();
    // Table pictures on the head-to-head menu's carousel (once).
    // The carousel shows the installed tables of kHead2HeadTables only (none when none is).
    void BuildTableCarousel();
    // The tables of kHead2HeadTables installed here, in the list's order; their count.
    static int InstalledTables(int out[8]);
    // What the player is told when no head-to-head table is installed; the queue is not entered.
    static constexpr const char* kNoTableInstalled =
        "None of the head-to-head tables is installed here, so no match can be played.";
    // Friend invites: the friends who can be invited, an invite to the one chosen, and its end.
    void LaunchPlayFriendScreen();
    int InviteFriend();
    void CancelInvite();
    void ShowInviteSent();

    // ---- Matching (the queue) ----
    // Puts the player into the queue with the socket's address; 1 when the row was written.
    int EnterQueue();
    // The worker's part of it: the row written (mOwnUserId the player's); the state is the caller's.
    int InsertQueueRow();
    // One look for a match: pairs with a waiting player (the lower user id claims), or notices
    // that a waiting player has claimed this one. 1 once matched (state 8 running).
    int PollMatch();
    // Its two halves: the look (on the worker; the match into *out, 1 when found) and the match
    // taken on the main thread (the opponent, the socket's peer, the state).
    int FindMatch(Head2HeadMatch* out);
    void TakeMatch(Head2HeadMatch& match);
    // The queue's size: asked of the head-to-head endpoint (web 1) or of the database; -1 without
    // an answer. On the worker.
    int ReadQueueCount(int web);
    // The queue's size on the menu ("SelectTableText"); a negative count says the service did not
    // answer.
    static void ShowQueueCount(int count);
    // The end of a game as the service hears of it (on the worker): the finished packet, the
    // records, tokens, rating request and the game entry.
    void EndOfMatchStatements(uint64_t ownScore, uint64_t opponentScore);
    // Leaves the queue (deletes the own row).
    int LeaveQueue();
    // Sends the own current score to the opponent; takes every score the opponent has sent.
    int SendScore(uint64_t score);
    int PollOpponent();

    // ---- Database and ratings ----
    int SQLPlayerCount();
    int WebPlayerCount();
    int MarkReady();
    int ContinuePlaying();
    int DeclineInvite();
    int GetwinLossRecord();
    int GetOpponentWinLossRecord();
    int UpdateWinLossRecord();
    int UpdateTokens();
    const char* H2HQueryAsync();
    const char* GetOpponentFirst8Opponents();
    int GetPrevOpponentsAverage();
    int GetOpponentPrevOpponentsAverage();
    int PostRatingUpdate();
    int RequestRatingUpdate(int ownNew, int opponentNew);
    // The game entry of the game that ended (role 1 inserts it, role 2 completes it); runs on
    // the online worker, on copies.
    static int PostScoreAsync(const Head2HeadGameEntry& entry);
    Head2HeadGameEntry GameEntry(uint64_t ownScore) const;
    // Waits for the mode's requests in flight (the last game's end among them).
    void JoinPost();
    static int TableStake(int tableId);

    // The table's score of player 1 (0 without a table); replaceable for tests. Once the game has
    // ended, the score it ended with (the table may be gone while its end is written).
    uint64_t (*mOwnScoreSource)() = nullptr;
    uint64_t OwnScore() const;
    int32_t mEnded = 0;
    uint64_t mEndScore = 0;

    int32_t mState = 0;
    int32_t mStateAtLastStep = 0;
    int32_t mStateBeforeLastStep = 0;
    int32_t mGameMode = 1;
    int32_t mMatchTime = 0;
    int32_t mRole = 0;
    int32_t mPlayerSlot = 0;
    char mOwnUserId[32] = {};
    char mOwnName[65] = {};
    int64_t mOpponentUserId = 0;
    uint64_t mMatchId = 0; // the service's id of the running match, which its game entry names
    char mOpponentName[64] = {};
    uint64_t mOpponentScore = 0;
    int32_t mOpponentFinished = 0;
    int32_t mMatchFoundCount = 0;
    Head2HeadRecord mOwn, mOpponent;
    int32_t mScoreA = 0, mScoreB = 0;
    // Copies of the texts read from the service (never pointers into its reply buffers).
    std::string mPrevOpponents;
    bool mHasPrevOpponents = false;
    std::string mOpponentPrevOpponents;
    char mStatement[1024] = {};
    char mPacket[1024] = {};
    int32_t mPacketSent = 0;
    std::deque<std::string> mResults;
    UDPSocket* mSocket = nullptr;
    int32_t mCarouselBuilt = 0;
    int32_t mAccepted = 0;
    int32_t mInviteFlag = 0;
    int32_t mNextTableRequest = 0, mPrevTableRequest = 0;
    // The user ids of the friends on the play-friend screen, one per line of its text.
    std::vector<int64_t> mFriendIds;
    int32_t mLocalPort = 0;
    int32_t mTimeout = 0;
    int32_t mCountdown = 0;
    // The opening's request (the socket and the queue count) and whether it was made on this visit
    // of the menu; the queue's look in flight.
    OnlineTicketPtr mNetworkTicket;
    int32_t mNetworkAsked = 0;
    OnlineTicketPtr mPollTicket;
    std::atomic<int> mJobs{0};
    int32_t mResetPending = 0;
    std::shared_ptr<int> mAlive = std::make_shared<int>(1);

private:
    void PreparePacket(int kind);
    void ShowFinalScore();
    // Runs a statement on "leaderboards"; 1 when it was answered (the result parsed, to be freed).
    int RunSql(const char* statement);
    // Runs a statement whose result is not read; the lock is held until its result is freed.
    int Execute(const char* statement);
    // Deselects the SQL client's database (before a post to the head-to-head endpoint).
    void ForgetDatabase();
    // Posts a statement to the head-to-head endpoint; the reply text in reply.
    int AnalyticsPost(const char* statement, std::string* reply = nullptr);
    int FallbackPost(const char* statement);
    int ReadRecord(const char* statement, const char* insert, Head2HeadRecord* record, const char* failsafe);
    int ReadOpponentName();
    // The names of the opponent and of the player as the service keeps them; 1 with the opponent's.
    int ReadNames(int64_t opponent, std::string* opponentName, std::string* ownName);
    void ResetNow();
};

constexpr int kHead2HeadResultLines = 10;
// The tables of the head-to-head mode, in the carousel's order.
constexpr int kHead2HeadTables[8] = {12, 58, 22, 23, 31, 4, 21, 20};
