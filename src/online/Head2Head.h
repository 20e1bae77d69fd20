#pragma once

#include "online/AsyncTask.h"
#include "online/UDPSocket.h"

#include <cstdint>
#include <deque>
#include <string>
#include <thread>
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
    std::string ownId, ownName, opponentName;
    uint64_t ownScore = 0, opponentScore = 0;
};

struct Head2HeadRecord {
    int32_t rating = 0, wins = 0, losses = 0, games = 0, tokens = 0;
};

class Head2HeadFSM : public IAsyncTask {
public:
    static Head2HeadFSM* GetInstance();
    Head2HeadFSM();
    ~Head2HeadFSM() override;

    void InitNetwork();
    void RegisterCallbacks();
    int Reset();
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
    // One look for a match: pairs with a waiting player (the lower user id claims), or notices
    // that a waiting player has claimed this one. 1 once matched (state 8 running).
    int PollMatch();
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
    // the thread LaunchEndOfH2HScreen starts, on copies.
    static int PostScoreAsync(const Head2HeadGameEntry& entry);
    Head2HeadGameEntry GameEntry(uint64_t ownScore) const;
    // Waits for the game entry's thread of the last game.
    void JoinPost();
    static int TableStake(int tableId);

    // The table's score of player 1 (0 without a table); replaceable for tests.
    uint64_t (*mOwnScoreSource)() = nullptr;
    uint64_t OwnScore() const;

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
    std::thread mPostThread;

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
};

constexpr int kHead2HeadResultLines = 10;
// The tables of the head-to-head mode, in the carousel's order.
constexpr int kHead2HeadTables[8] = {12, 58, 22, 23, 31, 4, 21, 20};
