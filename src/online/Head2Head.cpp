/*
 * Runs a match between two players over the service's queue table and a UDP socket. InitNetwork
 * opens the socket on the online worker, EnterQueue writes the player's row, and Update then polls
 * until FindMatch has an opponent and a match key, which TakeMatch turns into the live match.
 * Scores travel as short text packets through SendScore and PollOpponent, and LaunchEndOfH2HScreen
 * fixes the result and reports it. Requests started with RunJob read the match's members, so they
 * are counted in mJobs, and a reset that finds one running is put off until FinishPendingReset
 * sees the count at zero.
 */
#include "online/Head2Head.h"

#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/screens/GenericOverlay.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "objects/PBObjectGlobals.h"
#include "online/Leaderboard.h"
#include "online/OnlineMessages.h"
#include "online/OnlineSession.h"
#include "online/RemoteSql.h"
#include "online/TournamentManager.h"
#include "online/WebClient.h"
#include "platform/FontRenderer.h"
#include "platform/RendererApi.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <openssl/crypto.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace head2head {

// Where SendOpponentFinished posts its statement when the direct SQL connection or query fails.
constexpr const char* kFallbackPath = "/verify/post_lb_s.php";
constexpr const char* kConnectFailed = "mySQLConnect failed in Head2HeadFSM::QueryNewGame().\n";
// The kind SendScore writes and PollOpponent accepts as a running score; it has to match the
// "score" case in PacketWord.
constexpr int kScorePacket = 9;

// Indexed by the state number, so the order is fixed. Some entries hold printf placeholders and
// need formatting before they are shown.
const char* const kStateTexts[12] = {
    "no State",
    "You have entered the queue...please wait",
    "Your invite has been sent. Waiting for a response...",
    "An invite has been recieved from: %s.",
    "NAT Punchthrough 1 to 2\n\n",
    "NAT Punchthrough Response 2 to 1",
    "NAT Punchthrough Response Acknowledged 1 to 2",
    "Table: %s \n Opponent: %s \n Game Starting in %i ...",
    "HEAD2HEAD_STATE_SEND_RECEIVE_SCORE",
    "HEAD2HEAD_STATE_GAME_OVER",
    "HEAD2HEAD_STATE_GAME_END",
    "HEAD2HEAD_STATE_OPPONENT_FINISHED",
};

// The word makes a packet readable; ParsePacket goes by the number and does not compare the word.
// A kind without a case gives an empty word, so kind 10 would be written as "0,10,".
const char* PacketWord(int kind) {
    switch (kind) {
    case 4:
        return "natpunchthrough";
    case 5:
        return "natpunchthrough response";
    case 6:
        return "natpunchthrough response ack";
    case 7:
        return "countdown";
    case 8:
        return "rating updated";
    case 9:
        return "score";
    case 11:
        return "opponent lost";
    case 12:
        return "opponent finished";
    default:
        return "";
    }
}

CMenuManager* Menus() {
    return CMenuManager::Instance();
}

// Without a table the score counts as 0, so callers need no check of their own.
uint64_t TableScore() {
    return gCurrentTable ? gCurrentTable->GetPlayerScore(0) : 0;
}

// Reads "0,<kind>,<word>[,<score>]"; false for any other text.
bool ParsePacket(const char* text, int* kind, uint64_t* score) {
    // %n is not counted in sscanf's result, so used stays 0 when the comma after the kind is
    // missing: "0,9" yields two numbers and is still refused. For "0,9,score,1200" used is 4,
    // where the word begins.
    int zero = -1, k = 0, used = 0;
    if (std::sscanf(text, "%d,%d,%n", &zero, &k, &used) < 2 || zero != 0 || used == 0) return false;
    *kind = k;
    // The search starts at the word, so the comma after the kind is not mistaken for the one
    // before a score. "0,4,natpunchthrough" has no further comma and passes with score 0, while
    // "0,9,score,1200" gives 1200.
    const char* comma = std::strrchr(text + used, ',');
    *score = 0;
    if (comma) {
        char* end = nullptr;
        const unsigned long long v = std::strtoull(comma + 1, &end, 10);
        // A comma with no number after it, or with other characters behind the number, refuses the
        // whole packet. The kind has been written by then, so the outputs count only when the
        // result is true.
        if (end == comma + 1 || *end) return false;
        *score = v;
    }
    return true;
}

} // namespace head2head

Head2HeadFSM* Head2HeadFSM::GetInstance() {
    // Made on the first call and held by a plain pointer, so its destructor does not run by itself
    // at the program's end.
    static Head2HeadFSM* instance = new Head2HeadFSM();
    return instance;
}

Head2HeadFSM::Head2HeadFSM() = default;

// The background work is stopped and joined before the socket is deleted.
Head2HeadFSM::~Head2HeadFSM() {
    StopWorker();
    JoinPost();
    mAlive.reset(); // the requests' dones still to come find the mode gone
    delete mSocket;
}

// Starts work on the online worker and returns its ticket. An empty work function answers with
// OnlineRequest_Answer, and done is skipped once mAlive is gone.
OnlineTicketPtr Head2HeadFSM::RunJob(const char* what, std::function<int()> work,
                                     std::function<void(int)> done) {
    // Raised before the job starts, so a Reset called right after RunJob already sees it. The
    // shared pointer holds null, yet its deleter still runs when the last copy goes, which lowers
    // the count however the job ends.
    ++mJobs;
    // The count falls when the work is over, or dropped unrun (abandoned, the program's end).
    std::shared_ptr<void> counted(nullptr, [this](void*) { --mJobs; });
    return OnlineJobs_Start(
        what, [counted, work = std::move(work)] { return work ? work() : OnlineRequest_Answer(); },
        [alive = std::weak_ptr<int>(mAlive), done = std::move(done)](int answer) {
            if (!alive.expired() && done) done(answer);
        });
}

// A number outside 0 to 11 gives the "no State" text instead of reading past the table.
const char* Head2HeadFSM::StateText(int state) {
    return state >= 0 && state < 12 ? head2head::kStateTexts[state] : head2head::kStateTexts[0];
}

// Once the match has ended the score is the one stored by LaunchEndOfH2HScreen, because the table
// may be unloaded by then. Before that a score source, if set, goes before the table.
uint64_t Head2HeadFSM::OwnScore() const {
    if (mEnded) return mEndScore;
    return mOwnScoreSource ? mOwnScoreSource() : head2head::TableScore();
}

void Head2HeadFSM::InitNetwork() {
    // A request whose menu was left was abandoned: the menu opened again asks anew.
    if (mNetworkTicket && mNetworkTicket->cancelled) {
        mNetworkTicket.reset();
        mNetworkAsked = 0;
    }
    // One socket and one request at a time. mNetworkAsked stays set after the answer, so a failed
    // request is not repeated by further calls; returnToTableMenu clears it.
    if (mSocket || mNetworkAsked) return;
    if (head2head::Menus()->mCurrentState != MENU_TYPE_HEAD_TO_HEAD) return;
    // The menu's screen is built afresh each time it opens: its carousel and mode button with it.
    BuildTableCarousel();
    RefreshModeButton();
    Reset();
    // The socket (its name resolved) and the queue's size come from the online worker; the menu
    // says it is connecting meanwhile, and what happened when the service did not answer.
    mNetworkAsked = 1;
    SetStatusText(kOnlineConnecting);
    struct Opened {
        std::unique_ptr<UDPSocket> socket;
        int count = -1;
    };
    // Shared by the work and its done. If done never takes the socket, it is freed with the last
    // of the two.
    auto opened = std::make_shared<Opened>();
    // Copied here so that the worker uses the port as it was when the request was made.
    const int32_t port = mLocalPort;
    mNetworkTicket = RunJob(
        "Head to Head",
        [this, opened, port] {
            opened->socket.reset(new UDPSocket());
            opened->socket->Bind(port);
            opened->socket->ResolveServer();
            opened->count = ReadQueueCount(1);
            // ReadQueueCount serves as the test of the service too: a negative count means the
            // request failed.
            return opened->count < 0 ? OnlineRequest_Failure() : int(kOnlineAnswered);
        },
        [this, opened](int answer) {
            mNetworkTicket.reset();
            // The menu may have been left, or a socket set, while the worker was busy. Nothing is
            // taken over then, and the new socket goes with opened.
            if (head2head::Menus()->mCurrentState != MENU_TYPE_HEAD_TO_HEAD || mSocket) return;
            // Ownership passes to mSocket, which the destructor or returnToTableMenu deletes. The
            // socket is kept even when the queue's count could not be read.
            mSocket = opened->socket.release();
            if (mSocket && !mSocket->mReady) mSocket->mReady = 1;
            SetStatusText("");
            ShowQueueCount(opened->count);
            if (answer != kOnlineAnswered) ShowOnlineFailure(answer);
        });
    // The menu's own request: left with the menu, it is abandoned.
    OnlineScreen_Wait(mNetworkTicket, MENU_TYPE_HEAD_TO_HEAD);
}

// Returns 1 whether the match was cleared now or the clearing was put off; mResetPending tells the
// two apart.
int Head2HeadFSM::Reset() {
    if (mJobs > 0) {
        // The requests in flight read the match: the state shown goes now, the rest once they are
        // done.
        TournamentManager::GetInstance()->mInTournamentGame = 0;
        mState = mStateAtLastStep = mStateBeforeLastStep = 0;
        mMatchFoundCount = 0;
        mResetPending = 1;
        if (head2head::Menus()->mCurrentState == MENU_TYPE_HEAD_TO_HEAD && gCurrentTable)
            gCurrentTable->Shutdown();
        return 1;
    }
    ResetNow();
    return 1;
}

// Has to be called repeatedly, as a finishing job does not call it. It returns 1 just on the call
// that carries out the postponed reset.
int Head2HeadFSM::FinishPendingReset() {
    if (!mResetPending || mJobs > 0) return 0;
    ResetNow();
    return 1;
}

// Must not run while a job is in flight, since the jobs read the ids and names cleared here.
void Head2HeadFSM::ResetNow() {
    mResetPending = 0;
    mEnded = 0;
    mEndScore = 0;
    TournamentManager::GetInstance()->mInTournamentGame = 0;
    mState = mStateAtLastStep = mStateBeforeLastStep = 0;
    mMatchTime = mRole = mPlayerSlot = 0;
    mOpponentUserId = 0;
    mMatchId = 0;
    mOpponentName[0] = '\0';
    mOpponentScore = 0;
    mOpponentFinished = 0;
    mMatchFoundCount = 0;
    // With the id empty, LeaveQueue, FindMatch and SendOpponentFinished return 0 until
    // InsertQueueRow fills it again.
    mOwnUserId[0] = '\0';
    mOwn = mOpponent = {};
    mScoreA = mScoreB = 0;
    mPrevOpponents.clear();
    mHasPrevOpponents = false;
    mOpponentPrevOpponents.clear();
    mStatement[0] = mPacket[0] = '\0';
    // The socket itself stays open for the next match; its waiting texts and its match are
    // dropped.
    if (mSocket) {
        mSocket->mTexts.clear();
        mSocket->ClearMatch();
    }
    if (head2head::Menus()->mCurrentState == MENU_TYPE_HEAD_TO_HEAD && gCurrentTable)
        gCurrentTable->Shutdown();
}

// Builds the packet and the statement that would put it in the opponent's row, but sends neither.
// Kind 4 gives the packet "0,4,natpunchthrough". Without an opponent mStatement keeps its earlier
// text.
void Head2HeadFSM::PreparePacket(int kind) {
    std::snprintf(mPacket, sizeof mPacket, "%i,%i,%s", 0, kind, head2head::PacketWord(kind));
    if (mOpponentUserId == 0) return;
    const std::string packet = SqlEscape(mPacket);
    const long long opponent = mOpponentUserId;
    // The patterns take the same arguments in the same order, the packet and then the id, so one
    // SqlFormat call serves them all.
    const char* pattern = kind == 4 ? "UPDATE HeadToHead_SDM.SearchQueue SET packet='%s' WHERE userId=%lld "
                          : kind == 7
                              ? "UPDATE HeadToHead_SDM.SearchQueue SET packet='%s' WHERE userId='%lld'"
                              : "UPDATE HeadToHead_SDM.SearchQueue SET packet='%s' WHERE userId=%lld";
    // The response also names this player in the opponent's row, which takes one argument more
    // than the shared patterns.
    if (kind == 5)
        SqlFormat(mStatement, sizeof mStatement,
                  "UPDATE HeadToHead_SDM.SearchQueue SET packet='%s',userId2='%s' WHERE userId=%lld",
                  packet.c_str(), mOwnUserId, opponent);
    else
        SqlFormat(mStatement, sizeof mStatement, pattern, packet.c_str(), opponent);
}

// Does one step for the current state. A step may change mState itself, so the two history fields
// are moved on after the switch and record the state the step ended in.
void Head2HeadFSM::Update() {
    mTimeout = 15000;
    switch (mState) {
    case HEAD2HEAD_STATE_IN_QUEUE:
        PollMatch();
        break;
    case HEAD2HEAD_STATE_INVITE_SENT:
        MarkReady();
        // The player in role 1 opens the exchange; the packet for it is prepared on the next step.
        if (mRole == 1) mState = HEAD2HEAD_STATE_NAT_PUNCHTHROUGH;
        break;
    case HEAD2HEAD_STATE_NAT_PUNCHTHROUGH:
        MarkReady();
        PreparePacket(4);
        break;
    case HEAD2HEAD_STATE_NAT_PUNCHTHROUGH_RESPONSE:
        MarkReady();
        PreparePacket(5);
        break;
    case HEAD2HEAD_STATE_NAT_PUNCHTHROUGH_ACK:
        PreparePacket(6);
        break;
    case HEAD2HEAD_STATE_COUNTDOWN:
        mCountdown = 3000;
        mOpponentScore = 0;
        PreparePacket(7);
        break;
    case HEAD2HEAD_STATE_SEND_RECEIVE_SCORE:
        // While this player has no points the opponent's score is put back to 0 on each step,
        // until a later packet sets it again.
        if (OwnScore() == 0) mOpponentScore = 0;
        break;
    case HEAD2HEAD_STATE_GAME_OVER:
        ShowFinalScore();
        break;
    case HEAD2HEAD_STATE_GAME_END:
        Reset();
        break;
    default:
        break;
    }
    // The older field must be copied first, or both would hold the new state. When PollMatch finds
    // a match in this step, TakeMatch has already moved them once, so both end at the score
    // exchange.
    mStateBeforeLastStep = mStateAtLastStep;
    mStateAtLastStep = mState;
}

namespace {

// The head-to-head texts (the match's messages and the screens' button labels).
const char* const kEnglish[13] = {
    "Leave Queue",
    "Game Starting in %i ...",
    "Time limit reached, you won! your score was %s.  Your opponent's score was %s.",
    "Time limit reached, you lost, your score was %s.  Your opponent's score was %s.",
    "Your game has ended and your score is %s.  Your opponent's score is %s.",
    "Your opponent has lost, your score is %s.  Your opponent's score is %s.\n Continue playing or go back "
    "to Matching?",
    "Invite Friend",
    "Play Friend",
    "Random Match",
    "Accept",
    "Cancel",
    "This is an experimental Head To Head mode of Silverdrome.  Press Enter Queue to enter the queue and "
    "play against another player to see who reaches the target score first.  If neither player reaches "
    "the target score, the player with the highest score wins.",
    "Enter Queue",
};

} // namespace

// An index outside 0 to 12 gives an empty text. The scores go in as %s, so they have to be
// formatted to text beforehand, the own score first.
const char* Head2HeadFSM::Text(int index) {
    return index >= 0 && index < 13 ? kEnglish[index] : "";
}

void Head2HeadFSM::ShowFinalScore() {
    const uint64_t own = OwnScore();
    // A player without points gets no message.
    if (own == 0) return;
    char a[32], b[32], text[512];
    // 32 bytes are enough: the largest 64-bit score has 20 digits and 6 one-byte separators, 26
    // characters and the terminator.
    StrFormatThousands(a, 32, own);
    StrFormatThousands(b, 32, mOpponentScore);
    std::snprintf(text, sizeof text, Text(4), a, b);
    GenericOverlay_ShowMessage(text);
}

// Leaves the match for the head-to-head menu. The order matters: the table is unloaded, the
// service's requests are started, the match is reset, and the socket is closed before the menu is
// set as the next state.
void Head2HeadFSM::returnToTableMenu() {
    CMenuManager* menus = head2head::Menus();
    if (gCurrentTable) {
        gCurrentTable->EndGame(1);
        menus->UnloadTable();
        menus->CloseAllMenus();
    }
    // The service hears of it on the online worker, before the match is cleared here (the reset
    // waits for those requests).
    const bool playing = mStateAtLastStep == HEAD2HEAD_STATE_SEND_RECEIVE_SCORE;
    // Started before any Reset below, because the job needs mOwnUserId. Its count in mJobs makes
    // the reset wait.
    if (playing)
        RunJob("the head-to-head end",
               [this] { return SendOpponentFinished() ? int(kOnlineAnswered) : OnlineRequest_Answer(); });
    RunJob("leaving the queue",
           [this] { return LeaveQueue() ? int(kOnlineAnswered) : OnlineRequest_Answer(); });
    if (playing) {
        // The game-end step of Update is what calls Reset here.
        mState = HEAD2HEAD_STATE_GAME_END;
        Update();
    }
    // Neither job started above uses the socket, so it can go while they still run.
    if (mSocket) {
        mSocket->Close();
        delete mSocket;
        mSocket = nullptr;
    }
    // Lets InitNetwork open a new socket when the menu is shown again.
    mNetworkAsked = 0;
    if (menus->LastHistoryEntry() != MENU_TYPE_HEAD_TO_HEAD) {
        Reset();
        // A pending reset has not cleared the opponent's score yet, so a score left over means
        // something only when none is pending.
        if (mOpponentScore > 0 && !mResetPending) {
            DebugLog("Cleanup failed in returnToTableMenu");
            mOpponentScore = 0;
        }
    } else {
        menus->CloseAllMenus();
        Reset();
    }
    menus->SetNextState(MENU_TYPE_HEAD_TO_HEAD);
}

void Head2HeadFSM::LaunchEndOfH2HScreen(uint64_t ownScore) {
    // Takes in packets that have already arrived, so the result is judged by the newest score
    // received.
    PollOpponent();
    // The message, the result line and the job all use this copy, so a packet arriving later
    // cannot make them disagree.
    const uint64_t opponentScore = mOpponentScore;
    DebugLog("in LaunchEndOfH2HScreen");
    gPhysicsFreeze = 1;
    // From here on the game's scores stand (the table may go while its end is written).
    mEnded = 1;
    mEndScore = ownScore;
    // The own final score goes to the opponent's game at once.
    if (mSocket) {
        char packet[64];
        std::snprintf(packet, sizeof packet, "0,12,%s,%" PRIu64, head2head::PacketWord(12), ownScore);
        mSocket->SendPacket(packet);
    }
    // The service hears of the end on the online worker; the result shows at once.
    RunJob("the head-to-head result", [this, ownScore, opponentScore] {
        EndOfMatchStatements(ownScore, opponentScore);
        return OnlineRequest_Answer();
    });

    char a[32], b[32], text[512];
    StrFormatThousands(a, 32, ownScore);
    StrFormatThousands(b, 32, opponentScore);
    DebugLog("in LaunchEndOfH2HScreen post cond 3");
    std::snprintf(text, sizeof text, Text(4), a, b);
    GenericOverlay_SetMessage("", text, 0, 3);
    // The callback is a plain function pointer, so the object travels as its context argument.
    GenericOverlay_SetCallbacks(nullptr, nullptr, this,
                                [](void* o) { static_cast<Head2HeadFSM*>(o)->returnToTableMenu(); });
    head2head::Menus()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);

    char line[96];
    // Only a strictly higher opponent's score is listed as lost; 500 against 500 is entered as
    // WON.
    if (opponentScore > ownScore) {
        DebugLog("in LaunchEndOfH2HScreen cond 4");
        std::snprintf(line, sizeof line, "%s,LOST", mOpponentName);
    } else {
        DebugLog("in LaunchEndOfH2HScreen cond 5");
        std::snprintf(line, sizeof line, "%s,WON", mOpponentName);
    }
    // The newest line goes in front, and the oldest is dropped first so the list does not grow
    // past kHead2HeadResultLines.
    if (mResults.size() >= kHead2HeadResultLines) mResults.pop_back();
    mResults.push_front(line);
    DebugLog("in LaunchEndOfH2HScreen post cond 5");
    if (mSocket) mSocket->mReady = 0;
}

// Runs on the online worker, so both scores come in as arguments instead of being read from the
// members, which may change meanwhile.
void Head2HeadFSM::EndOfMatchStatements(uint64_t ownScore, uint64_t opponentScore) {
    // Slot 0 is what TakeMatch gives the player in role 2, the one with the higher id.
    if (mPlayerSlot == 0) {
        DebugLog("in LaunchEndOfH2HScreen cond 1");
        // One retry: an unreachable service must not hold the end of the game.
        if (!SendOpponentFinished()) SendOpponentFinished();
        mPacketSent = 1;
    }
    if (ownScore < opponentScore && mGameMode == 0) {
        DebugLog("in LaunchEndOfH2HScreen cond 2");
        std::snprintf(mPacket, sizeof mPacket, "%i,%i,%s", 0, 11, head2head::PacketWord(11));
        SqlFormat(mStatement, sizeof mStatement,
                  "UPDATE HeadToHead_SDM.SearchQueue SET packet='%s' WHERE userId='%s'",
                  SqlEscape(mPacket).c_str(), mOwnUserId);
    }
    // Each player's game writes its own record, tokens and rating request; the opponent's game
    // writes the opponent's.
    DebugLog("in LaunchEndOfH2HScreen cond 3");
    GetwinLossRecord();
    GetOpponentWinLossRecord();
    UpdateWinLossRecord();
    UpdateTokens();
    // The direct post needs more than 8 games from both players. With 9 and 3 games the request
    // goes out instead, with its flags 0 and 1.
    if (mOwn.games > 8 && mOpponent.games > 8)
        PostRatingUpdate();
    else
        RequestRatingUpdate(mOwn.games < 8, mOpponent.games < 8);
    DebugLog("in LaunchEndOfH2HScreen pre postscore");
    PostScoreAsync(GameEntry(ownScore));
}

// Turns milliseconds into minutes and two-digit seconds: 65000 gives 65 seconds, drawn as "1:05".
void Head2HeadFSM::DrawMatchTime() {
    const int seconds = mMatchTime / 1000;
    const int minutes = seconds / 60, rest = seconds % 60;
    char text[32];
    std::snprintf(text, sizeof text, rest <= 9 ? "%i:0%i" : "%i:%i", minutes, rest);
    Font_Printf(42, Renderer_GetTargetHeight() - 105, "%s", text);
}

int Head2HeadFSM::SendOpponentFinished() {
    // Held to the end because the SQL client has one connection and one current result, which
    // another thread's query would replace.
    OnlineLock lock(Online_ServiceMutex());
    mySQLFreeResult();
    mPacketSent = 1;
    std::snprintf(mPacket, sizeof mPacket, "%i,%i,%s", 0, 12, head2head::PacketWord(12));
    if (!mOwnUserId[0]) return 0;
    SqlFormat(mStatement, sizeof mStatement,
              "UPDATE HeadToHead_SDM.SearchQueue SET packet='%s' WHERE userid = %s",
              SqlEscape(mPacket).c_str(), mOwnUserId);
    const std::string fallback = OnlineConfig_Url(head2head::kFallbackPath);
    // A failed connection posts the statement to the web service, and the query below is still
    // tried. Going out twice does no harm, as the update writes the same packet again.
    if (!mySQLConnect("leaderboards")) {
        DebugLog("%s", head2head::kConnectFailed);
        WebPostRequest(fallback.c_str(), mStatement);
    }
    mySQLFreeResult();
    if (!mySQLQuery(mStatement)) {
        DebugLog("mySQLQuery failed in Head2HeadFSM::QueryNewGame().\n");
        // The post counts as success only when its reply was verified; otherwise the caller gets 0
        // and may try again.
        if (!WebPostRequest(fallback.c_str(), mStatement) || gWebReply.state != kWebReplyVerified) return 0;
    }
    mySQLParseResult();
    mySQLFreeResult();
    mySQLCurrentDb = -1;
    return 1;
}

// ---- Matching ----

int Head2HeadFSM::EnterQueue() {
    const int ok = InsertQueueRow();
    // The state only moves forward: a match already under way keeps its state, though the row is
    // written anew.
    if (ok && mState < HEAD2HEAD_STATE_IN_QUEUE) mState = HEAD2HEAD_STATE_IN_QUEUE;
    return ok;
}

// Needs a logged-in player. It also fills mOwnUserId, which the later queue statements rely on, so
// it has to come before them.
int Head2HeadFSM::InsertQueueRow() {
    const int64_t own = Leaderboard_UserId();
    if (own == 0) return 0;
    std::snprintf(mOwnUserId, sizeof mOwnUserId, "%lld", (long long)own);
    char address[48] = "";
    if (mSocket && mSocket->mSocket.IsOpen()) {
        // A socket bound to no particular address reports 0, which the opponent could not send to;
        // the socket's own mLocalIp is written in its place. Without an open socket the address
        // stays empty.
        const UdpEndpoint local = mSocket->mLocalAddress;
        char ip[32];
        if (local.address)
            Host_UdpFormatAddress(local.address, ip, sizeof ip);
        else
            std::snprintf(ip, sizeof ip, "%s", mSocket->mLocalIp);
        std::snprintf(address, sizeof address, "%s:%d", ip, int(local.port));
    }
    const std::string a = SqlEscape(address);
    // A row left from an earlier visit is reused: its claim, packet and ready mark are cleared, so
    // an old opponent is not matched again.
    const std::string statement =
        SqlStatement("INSERT INTO HeadToHead_SDM.SearchQueue (userId,userId2,packet,ready,address) "
                     "VALUES (%s,0,'','0','%s') "
                     "ON DUPLICATE KEY UPDATE userId2=0,packet='',ready='0',address='%s';",
                     mOwnUserId, a.c_str(), a.c_str());
    return Execute(statement.c_str());
}

int Head2HeadFSM::LeaveQueue() {
    if (!mOwnUserId[0]) return 0;
    const std::string statement =
        SqlStatement("DELETE FROM HeadToHead_SDM.SearchQueue WHERE userId=%s;", mOwnUserId);
    return Execute(statement.c_str());
}

int Head2HeadFSM::PollMatch() {
    // A match already taken is not looked for again, which spares the service the queries.
    if (mMatchFoundCount > 0) return 1;
    Head2HeadMatch match;
    if (!FindMatch(&match)) return 0;
    TakeMatch(match);
    return 1;
}

// Returns 1 once an opponent is claimed and the key is there. On 0 the record may be partly filled
// and must not be used.
int Head2HeadFSM::FindMatch(Head2HeadMatch* out) {
    if (!mOwnUserId[0]) return 0;
    // Each result is read before another user of the SQL client may replace it.
    OnlineLock lock(Online_ServiceMutex());
    // Reads the first field of the first row and frees the result, ready for the next statement.
    // No row gives 0, the same value as an unclaimed row.
    auto first = [this](const std::string& statement, int64_t* value) {
        const int ok = RunSql(statement.c_str()) && mySQLRowCount > 0 && mySQLColumnCount > 0;
        *value = ok ? mySQLGetFieldInt64(0, 0) : 0;
        mySQLFreeResult();
        return ok;
    };
    int64_t opponent = 0;
    // Claimed by a waiting player with a lower id (or, after this one claimed, its own claim)?
    first(SqlStatement("SELECT userId2 FROM HeadToHead_SDM.SearchQueue WHERE userId=%s;", mOwnUserId),
          &opponent);
    const int64_t own = Leaderboard_UserId();
    // A player looks only for higher ids, so two waiting players do not claim each other at once.
    // With 10 and 20 waiting, 10 claims 20, while 20 finds nobody above it and waits to read 10 in
    // its own row.
    if (opponent == 0) {
        int64_t candidate = 0;
        if (!first(SqlStatement("SELECT userId FROM HeadToHead_SDM.SearchQueue WHERE ready='0' AND userId2=0 "
                                "AND userId>%s ORDER BY userId LIMIT 1;",
                                mOwnUserId),
                   &candidate) ||
            candidate == 0)
            return 0;
        // The condition userId2=0 lets just the first of several claims change the row. Reading it
        // back shows who won, and the loser tries again on a later poll.
        Execute(
            SqlStatement("UPDATE HeadToHead_SDM.SearchQueue SET userId2=%s WHERE userId=%lld AND userId2=0;",
                         mOwnUserId, (long long)candidate)
                .c_str());
        int64_t claimedBy = 0;
        first(SqlStatement("SELECT userId2 FROM HeadToHead_SDM.SearchQueue WHERE userId=%lld;",
                           (long long)candidate),
              &claimedBy);
        if (claimedBy != own) return 0;
        // Now both rows name each other. The next poll finds the opponent in its own row and goes
        // straight on to the key.
        Execute(SqlStatement("UPDATE HeadToHead_SDM.SearchQueue SET userId2=%lld WHERE userId=%s;",
                             (long long)candidate, mOwnUserId)
                    .c_str());
        opponent = candidate;
    }
    // The lower id claims the higher: it opens the exchange.
    out->role = own < opponent ? 1 : 2;
    // The match's key, which the service hands to both players once their rows name each other and
    // both have asked for it with the table they play (the match's stake is fixed from the two); a
    // match whose key is not there yet is looked at again on the next poll.
    if (!OnlineSession_MatchKey(opponent, &out->key, gCurrentTableId)) {
        char id[32];
        std::snprintf(id, sizeof id, "%lld", (long long)opponent);
        DebugLog("Head2Head: the service has no key for the match with %s yet", id);
        return 0;
    }
    // The opponent's socket address, copied out of the reply.
    if (RunSql(SqlStatement("SELECT address FROM HeadToHead_SDM.SearchQueue WHERE userId=%lld;",
                            (long long)opponent)
                   .c_str()) &&
        mySQLRowCount > 0)
        if (const char* text = mySQLGetFieldString(0, 0)) out->address = text;
    mySQLFreeResult();
    out->opponent = opponent;
    ReadNames(opponent, &out->opponentName, &out->ownName);
    MarkReady();
    return 1;
}

// Moves the found match into the members and starts the score exchange directly, without the
// invite and punchthrough states. The key in match is wiped here, so the record cannot be used
// again.
void Head2HeadFSM::TakeMatch(Head2HeadMatch& match) {
    mOpponentUserId = match.opponent;
    mMatchId = match.key.matchId;
    mRole = match.role;
    mPlayerSlot = match.role == 1 ? 1 : 0;
    StrCopyUtf8(mOpponentName, sizeof mOpponentName, match.opponentName.c_str());
    // An empty name means it was not read, and the name known so far stays.
    if (!match.ownName.empty()) StrCopyUtf8(mOwnName, sizeof mOwnName, match.ownName.c_str());
    if (mSocket) {
        const std::string& address = match.address;
        // The port follows the last colon. A missing or unreadable port becomes 0 and fails the
        // range check below, which accepts 1 to 65535.
        const size_t colon = address.rfind(':');
        uint32_t ip = 0;
        const long port =
            colon == std::string::npos ? 0 : std::strtol(address.c_str() + colon + 1, nullptr, 10);
        if (colon != std::string::npos && Host_UdpParseAddress(address.substr(0, colon).c_str(), &ip) &&
            port > 0 && port < 65536)
            mSocket->SetMatch({ip, uint16_t(port)}, match.key, Leaderboard_UserId(), match.opponent);
        else
            DebugLog("Head2Head: the opponent's queue row holds no usable address");
    }
    // OPENSSL_cleanse is not optimised away as a plain memset before the end of an object's use
    // may be. It must come after SetMatch, which needs the key.
    OPENSSL_cleanse(&match.key, sizeof match.key);
    mMatchFoundCount = 1;
    mOpponentScore = 0;
    mState = HEAD2HEAD_STATE_SEND_RECEIVE_SCORE;
    mStateBeforeLastStep = mStateAtLastStep;
    mStateAtLastStep = mState;
    char text[128];
    std::snprintf(text, sizeof text, "Opponent: %s", mOpponentName);
    SetStatusText(text);
}

int Head2HeadFSM::ReadOpponentName() {
    std::string opponent, own;
    const int ok = ReadNames(mOpponentUserId, &opponent, &own);
    // Written even when the query failed, so the opponent's name becomes empty then, while the own
    // name is kept.
    StrCopyUtf8(mOpponentName, sizeof mOpponentName, opponent.c_str());
    if (!own.empty()) StrCopyUtf8(mOwnName, sizeof mOwnName, own.c_str());
    return ok;
}

// Fetches both names with one query and tells the rows apart by id; the result reports the
// opponent's name alone. FindMatch calls this with the service lock already held, so that lock
// must allow the same thread to take it again.
int Head2HeadFSM::ReadNames(int64_t opponent, std::string* opponentName, std::string* ownName) {
    OnlineLock lock(Online_ServiceMutex());
    opponentName->clear();
    int ok = 0;
    const std::string statement = SqlStatement(
        "SELECT userid,name FROM users WHERE userid=%lld OR userid=%s;", (long long)opponent, mOwnUserId);
    if (RunSql(statement.c_str())) {
        for (int r = 0; r < mySQLRowCount; ++r) {
            const int64_t id = mySQLGetFieldInt64(r, 0);
            const char* name = mySQLGetFieldString(r, 1);
            if (!name) continue;
            if (id == opponent) {
                *opponentName = name;
                ok = 1;
            } else {
                *ownName = name;
            }
        }
    }
    mySQLFreeResult();
    return ok;
}

// Sends, for example, "0,9,score,1200". The longest score makes 30 characters, well within the
// buffer. Without a socket nothing is sent and the result is 0.
int Head2HeadFSM::SendScore(uint64_t score) {
    if (!mSocket) return 0;
    char packet[64];
    std::snprintf(packet, sizeof packet, "0,%d,%s,%" PRIu64, head2head::kScorePacket,
                  head2head::PacketWord(head2head::kScorePacket), score);
    return mSocket->SendPacket(packet);
}

// Returns how many score packets were taken, and 0 without a socket.
int Head2HeadFSM::PollOpponent() {
    if (!mSocket) return 0;
    int taken = 0;
    char text[UDPSocket::kPacketMax + 1];
    // A bounded number a frame, however fast they come; the rest wait for the next frame.
    for (int packets = 0; packets < UDPSocket::kDatagramsPerCall && mSocket->ReceivePacket(text, sizeof text);
         ++packets) {
        int kind = 0;
        uint64_t score = 0;
        // A text that does not parse is skipped but still uses up one of the call's packets.
        if (!head2head::ParsePacket(text, &kind, &score)) continue;
        if (kind == head2head::kScorePacket || kind == 12) {
            // The packet read last wins, even if its score is lower. Kind 12 carries the final
            // score and also marks the opponent as finished; other kinds are ignored.
            mOpponentScore = score;
            if (kind == 12) mOpponentFinished = 1;
            ++taken;
        }
    }
    return taken;
}
