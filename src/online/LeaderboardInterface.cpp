/*
 * Passes leaderboard requests from their callers to a worker and keeps the board numbers, board
 * names and best scores they use. The request methods store their arguments through Queue, which
 * takes a request only while the worker waits; Run then carries it out according to mRequest, and
 * mRequestDone and the ticket tell the caller how it ended. Online_ServiceMutex guards the
 * database connection, mBestScoresMutex the best scores. InitBoardTable has to come before boards
 * are selected or scores recorded, since it sets the board count and allocates the score array.
 */
#include "online/Leaderboard.h"

#include "engine/Log.h"
#include "menus/screens/TableMenuState.h"
#include "online/KeptScores.h"
#include "online/OnlineRequests.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"
#include "platform/KeyValueFile.h"
#include "table/TableIdRules.h"

#include <cstdio>
#include <cstring>

// The position matters, not just the id: entry i belongs to group i + 22 of kLeaderboardGroupKeys,
// because the first 22 groups are not tables. Table 11 is entry 0 and so group 22, "Stourvale".
// Both lists must keep the same order.
const int32_t LeaderboardTableIds[kLeaderboardTableCount] = {
    11, 16, 17, 18,  14,  12,  19,  4,   1,   21,  3,   20,  6,  15, 29, 13, 31, 24, 22, 32,
    23, 30, 28, 8,   25,  26,  34,  5,   2,   36,  27,  7,   46, 38, 45, 44, 39, 47, 33, 48,
    37, 49, 50, 51,  52,  54,  53,  56,  55,  57,  59,  41,  61, 60, 62, 58, 65, 66, 67, 68,
    42, 40, 70, 64,  72,  73,  69,  78,  75,  77,  80,  74,  86, 87, 88, 82, 85, 79, 89, 94,
    95, 96, 90, 97,  98,  99,  100, 101, 102, 103, 106, 110, 109, 107, 108, 111, 112, 113, 9, 114,
};

// Each group has three boards, so board / 3 is the group and board % 3 the span. A "%s" marks a
// table with a variant; FormatBoardName cuts the key there and puts the suffix in its place.
const char* const kLeaderboardGroupKeys[kLeaderboardGroups] = {
    "HOF", "Challenge_S1_Williams", "Challenge_S1_Bally", "Challenge_S1_Halvard_Gottlieb", "Challenge_S1_All",
    "Challenge_S2_Williams", "Challenge_S2_Gottlieb", "Challenge_S2_Bally_Halvard", "Challenge_S2_All",
    "Challenge_S3_Williams", "Challenge_S3_Bally_Halvard", "Challenge_S3_All", "Challenge_S4_Williams_Sega",
    "Challenge_S4_Bally_Data_East", "Challenge_S4_All", "Challenge_S5_Williams", "Challenge_S5_Bally_Sega",
    "Challenge_S5_Gottlieb", "Challenge_S5_All", "Challenge_S6_Williams_Bally", "Challenge_S6_Gottlieb",
    "Challenge_S6_All", "Stourvale", "Hollistrand", "Mirendal", "Wethercote", "Palsenor", "Umberlyn", "Felmarch",
    "Trevanick", "Fenwarrick", "Varnhollow", "Ustavel", "NHB", "Wendlebury", "Gilmorrow", "SRH", "Zephrymoor",
    "Marlowgate", "Ferrowick", "Zennorvale", "Pemberlow", "Draxholt", "Zalemburg", "Kestrabel", "Grisselby",
    "Lindqvor", "Galdrun", "Easthollow", "Millbrecken", "Dunmarrow", "Morvane", "Rothwyn", "Dapplemere",
    "Lumbreck", "Embervick", "Vantelmoor", "Ulverwick", "Ivorstane", "Yarrowind", "Brackenfold", "Plimvarr",
    "Mondrasse", "Jorvanel", "Threnby", "Corvallen", "Colvenhurst", "Kilnavar", "Rilmoore", "Thistlegate",
    "Jasperholm", "Tessmoor", "Ilvesmark", "Cresswater", "Belvardine", "Qualmbury", "Quillmere", "Velmour%s",
    "Arkenfell", "Oskadale", "Kingsvarrow", "Inglevarre", "Jesmondale%s", "Larkspindle", "Yellowmere", "Owlsmere",
    "Ysolvane", "Quarrendon%s", "Pellaquin", "Abermoss", "Marrowdeep", "Glimmerholt", "Salvington", "Ashvenna",
    "Norrvasset", "Samvrey", "Strevenna", "Gravenholt", "Orrisford", "Brisvane", "Westeray", "Wynholm",
    "Penhallow", "Estrovel", "Halvercross", "Drosselmay", "Jadevarn", "Cadwellin", "Heskarra", "Rossendrel",
    "Fallowmere", "Ormsdale", "Abbotsreach", "Heatherwick", "Hobbrenna", "Ironvale", "Vorlisse", "Nettlevane",
    "Grantholme", "Foxendale", "Lambrecourt", "Kelvarn",
};

LeaderboardFriendEntry LeaderboardFriends[kLeaderboardFriendMax];
int32_t LeaderboardFriendCount = 0;

namespace leaderboard_interface {

// Not owned: the destructor clears it if it still points to the object being destroyed.
CLumenorLeaderboardInterface* gInstance = nullptr;

int64_t StoredUserId() {
    char text[32] = "";
    return PlayerData_GetUserID(text, sizeof text);
}
int64_t (*gUserIdSource)() = StoredUserId;

// The board-name table: "sdm_" + group key + span suffix, in board order.
struct BoardNames {
    char text[kLeaderboardBoards][48];
    const char* pointers[kLeaderboardBoards];
    BoardNames() {
        static const char* const kSpans[3] = {"_all", "_week", "_month"};
        for (int b = 0; b < kLeaderboardBoards; ++b) {
            // The key is an argument here, not the format, so its "%s" is copied as it stands:
            // board 232 reads "sdm_Velmour%s_week" in this table.
            std::snprintf(text[b], sizeof text[b], "sdm_%s%s", kLeaderboardGroupKeys[b / 3], kSpans[b % 3]);
            // These point into the object's own text, so a copy would point back at the original.
            // Names therefore hands out a reference to one static object.
            pointers[b] = text[b];
        }
    }
};
const BoardNames& Names() {
    static const BoardNames names;
    return names;
}

int DefaultMenuFlag(int tableId) {
    if (tableId == 58) return gTable58GoldMode;
    if (tableId == 42) return gTableSpecialModes.table42[0];
    if (tableId == 73) return gTableSpecialModes.table73[0];
    return 0;
}
int DefaultGameFlag(int tableId) {
    if (tableId == 58) return gTable58GoldMode;
    if (tableId == 42) return gTableSpecialModes.table42[1];
    if (tableId == 73) return gTableSpecialModes.table73[1];
    return 0;
}
// The first hook answers for menus, the second for a running game; FormatBoardName picks between
// them by inGame.
LeaderboardVariantHooks gVariants = {DefaultMenuFlag, DefaultGameFlag};

const char* VariantSuffix(int tableId) {
    switch (tableId) {
    case 58: return "_Gold";
    case 42: return "_Assault";
    case 73: return "Super";
    default: return "";
    }
}

} // namespace leaderboard_interface

// Acts only on an empty list, so friends already loaded are not overwritten. The player then takes
// slot 0, with an empty name if withName is 0.
void LeaderboardFriends_EnsureMe(int withName) {
    if (LeaderboardFriendCount != 0) return;
    LeaderboardFriendEntry& me = LeaderboardFriends[0];
    me = {};
    me.userId = Leaderboard_UserId();
    if (withName) std::snprintf(me.name, sizeof me.name, "Me");
    LeaderboardFriendCount = 1;
}

void Leaderboard_SetVariantHooks(const LeaderboardVariantHooks* hooks) {
    // The hooks are copied, so the caller's struct need not outlive the call; null restores the
    // defaults.
    leaderboard_interface::gVariants = hooks ? *hooks : LeaderboardVariantHooks{leaderboard_interface::DefaultMenuFlag, leaderboard_interface::DefaultGameFlag};
}

int64_t Leaderboard_UserId() {
    return leaderboard_interface::gUserIdSource();
}

void Leaderboard_SetUserIdSource(int64_t (*source)()) {
    leaderboard_interface::gUserIdSource = source ? source : leaderboard_interface::StoredUserId;
}

CLumenorLeaderboardInterface* Leaderboard_Instance() {
    return leaderboard_interface::gInstance;
}

void Leaderboard_SetInstance(CLumenorLeaderboardInterface* leaderboard) {
    leaderboard_interface::gInstance = leaderboard;
}

CLumenorLeaderboardInterface::CLumenorLeaderboardInterface() {
    RemoteSql_SetHeap(&mOnlineHeap);
}

CLumenorLeaderboardInterface::~CLumenorLeaderboardInterface() {
    // The worker may be inside a request that uses the fields below: it ends first.
    StopWorker();
    {
        OnlineLock lock(Online_ServiceMutex());
        if (mConnected) {
            mySQLFreeResult();
            mySQLDisconnect();
            mConnected = 0;
        }
        // The heap is a member of this object, so the SQL client must let go of it first. If
        // another heap has been set since, that one stays.
        if (RemoteSql_Heap() == &mOnlineHeap) RemoteSql_SetHeap(nullptr);
    }
    delete[] mBestScores;
    mBestScores = nullptr;
    if (leaderboard_interface::gInstance == this) leaderboard_interface::gInstance = nullptr;
}

void CLumenorLeaderboardInterface::InitBoardTable() {
    mBoardNames = leaderboard_interface::Names().pointers;
    mBoardCount = kLeaderboardBoards;
    std::lock_guard<std::mutex> lock(mBestScoresMutex);
    delete[] mBestScores;
    // The parentheses zero the array, which UpdateBestScores needs for its comparisons. A second
    // call throws away the scores recorded so far.
    mBestScores = new int64_t[kLeaderboardBoards]();
}

namespace leaderboard_interface {

const char* RequestName(int32_t request) {
    switch (request) {
    case kLbSubmitScore: return "the score post";
    case kLbScorePage: return "a leaderboard page";
    case kLbFriendScores: return "the friends' scores";
    case kLbAroundPlayer: return "the player's rank";
    case kLbLogin: return "the login";
    case kLbStoreFriends: return "the store friends";
    case kLbQueuedTask: return "a leaderboard task";
    default: return "a leaderboard request";
    }
}

} // namespace leaderboard_interface

// Returns 0 and changes nothing while the worker is busy. All fields are written before StartTask,
// since the worker reads them from then on.
int CLumenorLeaderboardInterface::Queue(int32_t request, int32_t a0, int32_t a1, int32_t a2, int32_t a3) {
    if (mWorkerState != kWorkerWaiting) return 0;
    // A ticket set by the caller, as RequestLogin does, serves for this one request; the reset
    // below keeps the next request from sharing it.
    mTicket = mNextTicket ? mNextTicket : OnlineTicket_New(leaderboard_interface::RequestName(request));
    mNextTicket.reset();
    mRequestDone = 0;
    mRequest = request;
    mArg0 = a0;
    mArg1 = a1;
    mArg2 = a2;
    mArg3 = a3;
    mRequestFailed = 0;
    mLoginMessage = nullptr;
    StartTask();
    return 1;
}

int CLumenorLeaderboardInterface::SubmitScore() {
    return Queue(kLbSubmitScore);
}

int CLumenorLeaderboardInterface::RequestScorePage(int firstRow, int lastRow, int board) {
    // Both rows are included: with a page size of 10, rows 21 to 50 would become 21 to 30.
    if (lastRow > firstRow + kLeaderboardPageSize - 1) lastRow = firstRow + kLeaderboardPageSize - 1;
    return Queue(kLbScorePage, firstRow, lastRow, board);
}

int CLumenorLeaderboardInterface::RequestFriendScores(int board, int allFriends) {
    return Queue(kLbFriendScores, board, allFriends);
}

int CLumenorLeaderboardInterface::RequestScoresAroundPlayer(int board) {
    return Queue(kLbAroundPlayer, board);
}

int CLumenorLeaderboardInterface::QueueTask(Task task) {
    // Tested before mQueuedTask is replaced, because a task in progress still uses that field;
    // Queue's own test would come too late.
    if (!task || mWorkerState != kWorkerWaiting) return 0;
    mQueuedTask = task;
    return Queue(kLbQueuedTask) ? 1 : (mQueuedTask = nullptr, 0);
}

OnlineTicketPtr CLumenorLeaderboardInterface::RequestTicket() const {
    return mTicket;
}

void CLumenorLeaderboardInterface::AbandonRequest() {
    if (!mRequestDone) OnlineJobs_Abandon(mTicket);
}

// The interface holds the results of one request at a time, so the ticket must be the very object
// last queued. An older ticket gets kOnlineNotSent, even if its own request was answered.
int CLumenorLeaderboardInterface::AnswerOf(const OnlineTicketPtr& ticket) const {
    if (!ticket) return kOnlineNotSent;
    if (ticket != mTicket) {
        DebugLog("Online: %s: the leaderboard interface holds another request's results; not used",
                 ticket->what.c_str());
        return kOnlineNotSent;
    }
    if (!mRequestDone) return kOnlineWaiting;
    const int answer = ticket->answer.load();
    // The request is done, so a ticket still marked as waiting is reported as answered; otherwise
    // the caller would wait on.
    return answer == kOnlineWaiting ? int(kOnlineAnswered) : answer;
}

// Carries out the queued request under the service lock. If the lock cannot be had within the time
// limit, the request ends as failed but still gets an answer and mRequestDone, so nobody waits for
// it forever.
int CLumenorLeaderboardInterface::Run() {
    // The request keeps to its time limit, whoever holds the service meanwhile.
    const OnlineTicketPtr ticket = mTicket;
    OnlineRequestScope scope(ticket.get());
    OnlineLock lock(Online_ServiceMutex(), std::defer_lock);
    if (!OnlineRequest_LockService(&lock)) {
        mRequestFailed = 1;
        if (mRequest == kLbSubmitScore) WriteScore(false); // kept for later, as any post that failed
        if (ticket) ticket->answer = OnlineRequest_Answer();
        mRequestDone = 1;
        return 1;
    }
    switch (mRequest) {
    case kLbSubmitScore: WriteScore(); break;
    case kLbScorePage: ReadScorePage(mArg0, mArg1, mArg2); break;
    case kLbFriendScores: ReadFriendScores(mArg0, mArg1); break;
    case kLbAroundPlayer: ReadOwnRankEntry(mArg0); break;
    case kLbLogin: Login(); break;
    case kLbStoreFriends: ReadStoreFriends(mArg0, mArg1); break;
    case kLbQueuedTask:
        if (mQueuedTask) {
            // Run from a copy, so the call does not depend on the member while the lock is open.
            Task task = mQueuedTask;
            lock.unlock(); // the task takes the lock itself where it queries
            task();
            lock.lock();
        }
        mQueuedTask = nullptr;
        break;
    default: break;
    }
    // Stored before mRequestDone is set, because AnswerOf reads the ticket's answer as soon as it
    // sees that flag.
    if (ticket) ticket->answer = OnlineRequest_Answer();
    mRequestDone = 1;
    return 1;
}

int CLumenorLeaderboardInterface::ClearRequestStatus() {
    mRequestFailed = 0;
    mLoginMessage = nullptr;
    return 1;
}

int CLumenorLeaderboardInterface::CloseSession(int) {
    // The frame step closes the session on the main thread: it never waits for the service, whose
    // requests release the database themselves.
    OnlineLock lock(Online_ServiceMutex(), std::try_to_lock);
    // When the service is busy nothing is closed and the result is still 1, so success does not
    // mean the session has ended.
    if (!lock) return 1;
    if (mConnected) {
        mDatabaseSelected = 0;
        mySQLCurrentDb = -1;
        WebReply_Release(gWebReply);
        mConnected = 0;
    }
    return 1;
}

int CLumenorLeaderboardInterface::CloseQuery(int session) {
    return CloseSession(session);
}

int CLumenorLeaderboardInterface::IsOnline() {
    return OnlineConfig_Get().Complete() ? 1 : 0;
}

int CLumenorLeaderboardInterface::ConnectLeaderboards() {
    OnlineLock lock(Online_ServiceMutex());
    // Selected for each request afresh: a selection another request made or left (the tournament
    // list, an abandoned request) is never taken for this one's.
    mConnected = 1;
    // A failure undoes everything: no database selected, reply released, mConnected back to 0 and
    // the request marked as failed. After a success the caller must end with ReleaseLeaderboards.
    if (mySQLConnect("leaderboards")) {
        mDatabaseSelected = 1;
    } else {
        mySQLCurrentDb = -1;
        WebReply_Release(gWebReply);
        mConnected = 0;
        mDatabaseSelected = 0;
        mRequestFailed = 1;
    }
    return mConnected;
}

void CLumenorLeaderboardInterface::ReleaseLeaderboards() {
    OnlineLock lock(Online_ServiceMutex());
    // Drops the selection but keeps mConnected. After a CloseSession that went through there is
    // nothing left to do, so calling both in that order does no harm.
    if (mConnected && mDatabaseSelected) {
        mySQLCurrentDb = -1;
        mDatabaseSelected = 0;
    }
}

// Table 17 is entry 2, so with span 2 it gives (2 + 22) * 3 + 2 = 74, the monthly "Mirendal"
// board. An id not in the list gives the span alone, a board of group 0.
int CLumenorLeaderboardInterface::GetLeaderboardId(int tableId, int span) {
    for (int i = 0; i < kLeaderboardTableCount; ++i)
        if (LeaderboardTableIds[i] == tableId) return (i + 22) * 3 + span;
    return span;
}

// Writes the name with the variant resolved. Board 232 is group 77, table 58, span 1: with its
// flag set the name is "sdm_Velmour_Gold_week", without it "sdm_Velmour_week". A board out of
// range gives an empty name.
void CLumenorLeaderboardInterface::FormatBoardName(int board, int inGame, char out[64]) const {
    out[0] = '\0';
    if (board < 0 || board >= kLeaderboardBoards) return;
    const char* key = kLeaderboardGroupKeys[board / 3];
    static const char* const kSpans[3] = {"_all", "_week", "_month"};
    const char* suffix = "";
    for (int tableId : {58, 42, 73})
        if (GetLeaderboardId(tableId, 0) / 3 == board / 3) {
            int (*flag)(int) = inGame ? leaderboard_interface::gVariants.gameFlag : leaderboard_interface::gVariants.menuFlag;
            suffix = flag && flag(tableId) ? leaderboard_interface::VariantSuffix(tableId) : "";
        }
    const char* percent = std::strstr(key, "%s");
    const int stem = percent ? int(percent - key) : int(std::strlen(key));
    // The precision limits the key to the part before "%s", so the marker never reaches the
    // finished name.
    std::snprintf(out, 64, "sdm_%.*s%s%s", stem, key, suffix, kSpans[board % 3]);
}

int CLumenorLeaderboardInterface::SelectLeaderboard(int board) {
    // A board out of range keeps the previous selection, and the result is 1 all the same. Before
    // InitBoardTable has set the count, nothing may be selectable.
    if (board < 0 || board >= mBoardCount) return 1;
    FormatBoardName(board, 0, mBoardNameBuffer);
    mBoardIndex = board;
    // Points into a buffer that the next selection overwrites, so a caller that needs the name
    // longer must copy it.
    mBoardName = mBoardNameBuffer;
    return 1;
}

int CLumenorLeaderboardInterface::UpdateBestScores(const int64_t scores[8]) {
    std::lock_guard<std::mutex> lock(mBestScoresMutex);
    mBestScoresGame = ScorePost_GameSerial();
    if (!mBestScores) return mMode;
    // One set of scores goes to all selected boards, each slot keeping its maximum: 900 replaces
    // 500, while 0 changes nothing. Indexes out of range are skipped.
    for (int board : {mBoardIndex, mBoardIndex2, mBoardIndex3}) {
        if (board < 0 || board >= kLeaderboardBoards) continue;
        for (int i = 0; i < 8; ++i)
            if (scores[i] > mBestScores[board]) mBestScores[board] = scores[i];
    }
    return mMode;
}

// Runs a statement and copies the first field of its first row into out, cut to outSize. Out is
// emptied first, so it holds no old text after a failure.
int CLumenorLeaderboardInterface::SelectFirstField(const char* statement, char* out, int outSize) {
    if (out && outSize > 0) out[0] = '\0';
    OnlineLock lock(Online_ServiceMutex());
    mRequestFailed = 0;
    if (!IsOnline() || !ConnectLeaderboards()) return kNoConnection;
    mySQLFreeResult();
    const int sent = mySQLQuery(statement);
    int answer = kNoConnection;
    if (sent) {
        mySQLParseResult();
        const char* field = mySQLGetFieldString(0, 0);
        // No row, or a missing field, gives kEmptyAnswer with mRequestFailed at 0; a refused
        // statement gives the same answer with the flag at 1.
        answer = field ? kAnswered : kEmptyAnswer;
        // Copied before the result is freed below, as the field text belongs to the SQL client.
        if (field && out && outSize > 0) std::snprintf(out, size_t(outSize), "%s", field);
    } else {
        // A statement the service refused is an empty answer; no reply at all is no connection.
        if (gWebReply.state == kWebReplyError) answer = kEmptyAnswer;
        mRequestFailed = 1;
    }
    mySQLFreeResult();
    ReleaseLeaderboards();
    return answer;
}
