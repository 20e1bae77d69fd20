// The head-to-head mode's statements: the queue count, the players' records, tokens, ratings and
// the game entry. Statements go by the remote SQL client to "leaderboards" (every table named with
// its database HeadToHead_SDM) or posted to the service's head-to-head endpoint; texts from
// players and the service are escaped, and every text read from a reply is copied out of it.

#include "online/Head2Head.h"

#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "online/Leaderboard.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"
#include "table/TableGlobals.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <chrono>

namespace head2head_db {

// Statements sent by AnalyticsPost go to the first path. The second takes the opponents-list query
// of FallbackPost and the game entry of PostScoreAsync.
constexpr const char* kAnalyticsPath = "/verify/post_h2h.php";
constexpr const char* kFallbackPath = "/verify/post_lb_s.php";

// The numbers of a head-to-head record stay far from the ends of 32 bits, so a game's counts,
// stakes and averages never overflow.
constexpr int64_t kRecordLimit = 1000000000;

// The five numbers of a record row; false (with a log line, nothing read) when one is out of range.
bool ReadRecordRow(Head2HeadRecord* record) {
    // The order follows the columns that GetwinLossRecord and GetOpponentWinLossRecord select
    // (rating, wins, losses, numGames, tokens). A column added or moved there has to change here
    // and in the assignment below as well.
    static const char* const kNames[5] = {"a head-to-head rating", "a head-to-head win count",
                                          "a head-to-head loss count", "a head-to-head game count",
                                          "a head-to-head token count"};
    // Values collect here first, so a refused field leaves *record as it was. A column the reply
    // does not have counts as 0.
    int64_t v[5] = {};
    for (int c = 0; c < 5; ++c)
        if (c < mySQLColumnCount &&
            !mySQLGetFieldInRange(0, c, -kRecordLimit, kRecordLimit, kNames[c], &v[c]))
            return false;
    *record = {int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4])};
    return true;
}

} // namespace head2head_db

void Head2HeadFSM::ShowQueueCount(int count) {
    GUIManager* gui = GUIManager::Instance();
    if (!gui) return;
    auto* label = static_cast<GUITextLabel*>(gui->FindControl(24, "SelectTableText"));
    if (!label) return;
    // The text starts empty, so a count of -1 blanks the label instead of leaving an old number on
    // the menu, while an empty queue still shows "0 IN QUEUE".
    char text[32] = "";
    if (count >= 0) std::snprintf(text, sizeof text, "%i IN QUEUE", count);
    label->SetText(text, 80);
}

// The cases cover exactly the eight tables of kHead2HeadTables, in pairs of equal stake; another
// table plays for 0. UpdateTokens doubles the value, so a win on table 12 adds 2000 tokens.
int Head2HeadFSM::TableStake(int tableId) {
    switch (tableId) {
    case 12:
    case 23:
        return 1000;
    case 58:
    case 22:
        return 500;
    case 31:
    case 4:
        return 300;
    case 21:
    case 20:
        return 100;
    default:
        return 0;
    }
}

// The parsed rows stay in the SQL client's shared state after the return, when this function's own
// lock is gone. A caller that reads them must therefore hold Online_ServiceMutex around the call,
// the reading and the mySQLFreeResult. The callers here do, so the mutex is taken twice on one
// thread and has to allow that.
int Head2HeadFSM::RunSql(const char* statement) {
    OnlineLock lock(Online_ServiceMutex());
    // Dropping the previous result first means that rows of an earlier statement cannot be taken
    // for this one's, even when the connection or the query fails.
    mySQLFreeResult();
    if (!statement || !*statement || !mySQLConnect("leaderboards") || !mySQLQuery(statement)) return 0;
    mySQLParseResult();
    return 1;
}

int Head2HeadFSM::Execute(const char* statement) {
    OnlineLock lock(Online_ServiceMutex());
    const int ok = RunSql(statement);
    mySQLFreeResult();
    return ok;
}

void Head2HeadFSM::ForgetDatabase() {
    OnlineLock lock(Online_ServiceMutex());
    mySQLCurrentDb = -1;
}

// Returns whether the post went through, which says nothing of what the reply contains; a caller
// that needs to know passes reply and checks the text, as ReadQueueCount does.
int Head2HeadFSM::AnalyticsPost(const char* statement, std::string* reply) {
    if (!statement || !*statement) return 0;
    OnlineLock lock(Online_ServiceMutex());
    const int ok = WebPostScrambled(OnlineConfig_Url(head2head_db::kAnalyticsPath).c_str(), statement);
    // The text is copied under the lock and before the release, because gScrambledReply is shared
    // by the scrambled posts. After a failed post *reply keeps its old content.
    if (ok && reply) *reply = gScrambledReply.text;
    WebReply_Release(gScrambledReply);
    return ok;
}

// On success the answer is left in gWebReply for the caller, who must already hold the service
// mutex to read it before another request replaces it; H2HQueryAsync does so.
int Head2HeadFSM::FallbackPost(const char* statement) {
    OnlineLock lock(Online_ServiceMutex());
    const int ok = WebPostRequest(OnlineConfig_Url(head2head_db::kFallbackPath).c_str(), statement) &&
                   gWebReply.state == kWebReplyVerified;
    return ok;
}

// Both ways keep "no answer" (-1) apart from an empty queue (0), since ShowQueueCount shows them
// differently.
int Head2HeadFSM::ReadQueueCount(int web) {
    if (!web) {
        OnlineLock lock(Online_ServiceMutex());
        if (!mySQLConnect("leaderboards")) {
            DebugLog("mySQLConnect failed in Head2HeadFSM::SQLPlayerCount().\n");
            return -1;
        }
        // An answer without a row, or with a count out of range, leaves 0; only a missing answer
        // becomes -1 below.
        int64_t count = 0;
        const int answered = RunSql("SELECT COUNT(*) FROM HeadToHead_SDM.SearchQueue WHERE ready='0';");
        if (answered && mySQLRowCount > 0 &&
            !mySQLGetFieldInRange(0, 0, 0, INT32_MAX, "the queue count", &count))
            count = 0;
        mySQLFreeResult();
        return answered ? int(count) : -1;
    }
    std::string reply;
    ForgetDatabase();
    if (!AnalyticsPost("SELECT COUNT(*) FROM HeadToHead_SDM.SearchQueue WHERE ready=0;", &reply)) return -1;
    // A decimal count; anything else (or a count past 32 bits) shows as 0.
    errno = 0;
    char* end = nullptr;
    const long long count = std::strtoll(reply.c_str(), &end, 10);
    // end moves only when digits were read, so "12" passes while "" and "error" fail. errno
    // catches a number too large for 64 bits, and the INT32_MAX test one such as 3000000000, which
    // fits long long but not the int returned.
    const bool read = end != reply.c_str() && errno == 0 && count >= 0 && count <= INT32_MAX;
    if (!read && !reply.empty()) DebugLog("Head2Head: the queue count \"%.40s\" is refused", reply.c_str());
    // A reply that is no count is not read as one: the player is told it could not be read.
    if (!read && !reply.empty()) {
        // The reason is noted before returning because -1 alone does not carry it. A reply
        // starting with "error" is translated by WebReply_ErrorAnswer, and other text counts as
        // unreadable.
        OnlineRequest_NoteFailure(reply.rfind("error", 0) == 0 ? WebReply_ErrorAnswer(reply)
                                                               : int(kOnlineUnreadable));
        return -1;
    }
    // Only a valid count or an empty reply gets this far, and the empty reply counts as 0.
    return read ? int(count) : 0;
}

// Returns 1 once the request is handed to the worker, not when the count is known; 0 means that
// the menu is not open and nothing was asked.
int Head2HeadFSM::SQLPlayerCount() {
    if (CMenuManager::Instance()->mCurrentState != MENU_TYPE_HEAD_TO_HEAD) return 0;
    // Asked on the online worker; the menu shows it when it came.
    auto count = std::make_shared<int>(-1);
    // Both lambdas share ownership of count, since this function has returned by the time they
    // run: the worker writes it, then the done callback reads it on the main thread.
    RunJob(
        "the head-to-head queue",
        [this, count] {
            *count = ReadQueueCount(0);
            return *count < 0 ? OnlineRequest_Failure() : int(kOnlineAnswered);
        },
        [count](int) {
            // The player may have left the menu while the request ran, so the state is checked
            // again before the label is touched.
            if (CMenuManager::Instance()->mCurrentState == MENU_TYPE_HEAD_TO_HEAD) ShowQueueCount(*count);
        });
    return 1;
}

// Unlike SQLPlayerCount, this waits for the service on the calling thread and updates the label
// before it returns.
int Head2HeadFSM::WebPlayerCount() {
    const int count = ReadQueueCount(1);
    ShowQueueCount(count);
    return count >= 0 ? 1 : 0;
}

// The queue counts look only at rows whose ready is 0, so a player who accepts a match drops out
// of the number shown on the menu.
int Head2HeadFSM::MarkReady() {
    ForgetDatabase();
    if (!Leaderboard_Instance() || !mOwnUserId[0]) return 0;
    AnalyticsPost(
        SqlStatement("UPDATE HeadToHead_SDM.SearchQueue SET ready='1' WHERE userId=%s", mOwnUserId).c_str());
    // 1 means that there was an own row to mark and the statement was posted; the outcome of the
    // post is not reported.
    return 1;
}

int Head2HeadFSM::ContinuePlaying() {
    return AnalyticsPost(
        SqlStatement("UPDATE HeadToHead_SDM.SearchQueue SET packet = '' WHERE userId = '%lld'",
                     (long long)mOpponentUserId)
            .c_str());
}

// Setting friendRequest back to 0 frees the row for the next inviter: the UPDATE in InviteFriend
// stores an inviter's id only while the field is 0.
int Head2HeadFSM::DeclineInvite() {
    if (!mOwnUserId[0]) return 0;
    const int ok = Execute(
        SqlStatement(
            "UPDATE HeadToHead_SDM.SessionActivity SET friendRequest=0 WHERE userId=%s AND friendMode=1;",
            mOwnUserId)
            .c_str());
    if (!ok) DebugLog("mySQLConnect failed in Head2HeadFSM::QueryNewGame().\n");
    return ok;
}

// Selects the row and, when there is none, inserts the default and selects again. For a new player
// the first pass finds nothing and runs insert, and the second reads 1000,0,0,0,1000. Returns 1
// when *record was filled. insert must not be null; an empty string marks a record that this game
// only reads.
int Head2HeadFSM::ReadRecord(const char* statement, const char* insert, Head2HeadRecord* record,
                             const char* failsafe) {
    // Held over both passes, so no other request can replace the shared result between a query and
    // the reading of its rows.
    OnlineLock lock(Online_ServiceMutex());
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    if (!lb) return 0;
    // A server that never returns the row after the default record went in is asked once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        lb->ClearRequestStatus();
        if (!RunSql(statement)) {
            AnalyticsPost(statement);
            mySQLFreeResult();
            // failsafe is itself the format string, so it must contain exactly one %s, which takes
            // the statement.
            DebugLog(failsafe, statement);
            return 0;
        }
        if (mySQLRowCount > 0) {
            // A row with a refused number ends the call with 0 and no second pass. The default is
            // inserted only where no row exists, not over one that could not be read.
            const bool read = head2head_db::ReadRecordRow(record);
            mySQLFreeResult();
            return read ? 1 : 0;
        }
        mySQLFreeResult();
        if (!*insert) {
            // A record this game may not write: it reads as the default record the service starts.
            *record = {1000, 0, 0, 0, 1000};
            return 1;
        }
        Execute(insert);
    }
    return 0;
}

int Head2HeadFSM::GetwinLossRecord() {
    const int64_t own = Leaderboard_UserId();
    if (own == 0) return 0; // no account: no record
    // Besides reading the record this sets mOwnUserId, without which MarkReady, DeclineInvite,
    // UpdateTokens and H2HQueryAsync return early.
    std::snprintf(mOwnUserId, sizeof mOwnUserId, "%lld", (long long)own);
    const std::string statement = SqlStatement(
        "SELECT rating,wins,losses,numGames,tokens FROM HeadToHead_SDM.users WHERE userid = %s", mOwnUserId);
    const std::string insert = SqlStatement(
        "INSERT INTO HeadToHead_SDM.users (`userid`,`rating`,`wins`,`losses`,`numGames`,`tokens`) VALUES "
        "(%s,1000,0,0,0,1000)",
        mOwnUserId);
    return ReadRecord(statement.c_str(), insert.c_str(), &mOwn,
                      "used failsafe in GetwinLossRecord(), query was %s");
}

int Head2HeadFSM::GetOpponentWinLossRecord() {
    if (mOpponentUserId == 0) return 0;
    const long long id = mOpponentUserId;
    const std::string statement = SqlStatement(
        "SELECT rating,wins,losses,numGames,tokens FROM HeadToHead_SDM.users WHERE userid = '%lld'", id);
    // The opponent's default record is the opponent's game's to write: this one only reads.
    const std::string insert;
    return ReadRecord(statement.c_str(), insert.c_str(), &mOpponent,
                      "used failsafe in GetOpponentWinLossRecord(), query was %s");
}

// Each call counts one more game, so it must run once per game; PostRatingUpdate already calls it.
// A tie raises only the game count. With 500 against 300, wins and games go up by one and losses
// stay.
int Head2HeadFSM::UpdateWinLossRecord() {
    const uint64_t own = OwnScore();
    if (own > mOpponentScore) ++mOwn.wins;
    if (own < mOpponentScore) ++mOwn.losses;
    ++mOwn.games;
    // mScoreA and mScoreB hold total wins, not the points of the game; the rating requests send
    // them as scoreA and scoreB.
    mScoreA = mOwn.wins;
    // The opponent's counts as its own game will write them (for the rating request).
    mScoreB = mOpponent.wins + (own < mOpponentScore ? 1 : 0);
    if (!Leaderboard_Instance() || !mOwnUserId[0]) return 0;
    // The statement carries totals, not increments, so if the server took it and the fallback post
    // below sends it again, the row ends up the same. Rating and tokens are not named, so an
    // existing row keeps them.
    const std::string statement = SqlStatement(
        "INSERT INTO HeadToHead_SDM.users (`userid`,`wins`,`losses`,`numGames`) VALUES ('%s',%i,%i,%i)ON "
        "DUPLICATE "
        "KEY UPDATE wins=%i,losses=%i,numGames=%i",
        mOwnUserId, mOwn.wins, mOwn.losses, mOwn.games, mOwn.wins, mOwn.losses, mOwn.games);
    OnlineLock lock(Online_ServiceMutex());
    Leaderboard_Instance()->ClearRequestStatus();
    if (!RunSql(statement.c_str())) {
        AnalyticsPost(statement.c_str());
        DebugLog("used failsafe in UpdateWinLossRecord(), query was %s", statement.c_str());
    }
    mySQLFreeResult();
    return 1;
}

int Head2HeadFSM::UpdateTokens() {
    {
        OnlineLock lock(Online_ServiceMutex());
        mySQLFreeResult();
    }
    // A win on table 58 gives 2 * 500 = 1000 tokens. On a tie neither player's game gets past the
    // test below, so nobody gains any.
    const int stake = 2 * TableStake(gCurrentTableId);
    const uint64_t own = OwnScore();
    // Only the winner's game adds the stake, to its own player's tokens.
    if (own <= mOpponentScore || !mOwnUserId[0]) return 0;
    // The new total overwrites the stored one, so GetwinLossRecord must have loaded mOwn.tokens
    // before; otherwise the stake would be added to a stale number.
    mOwn.tokens += stake;
    return AnalyticsPost(
        SqlStatement("UPDATE HeadToHead_SDM.users SET tokens = %i WHERE userid = %s", mOwn.tokens, mOwnUserId)
            .c_str());
}

// Waits for the answer, in spite of its name. The pointer returned belongs to mPrevOpponents and
// is good only until that string changes. Null means that no list was obtained, while an empty
// list comes back as "".
const char* Head2HeadFSM::H2HQueryAsync() {
    OnlineLock lock(Online_ServiceMutex());
    mySQLFreeResult();
    // Cleared before any early return, so a failed read cannot leave an earlier list for the
    // averages to use.
    mPrevOpponents.clear();
    mHasPrevOpponents = false;
    if (!Leaderboard_Instance() || !mOwnUserId[0]) return nullptr;
    const std::string statement =
        SqlStatement("SELECT first8Opponents FROM HeadToHead_SDM.users WHERE userid = %s", mOwnUserId);
    if (RunSql(statement.c_str())) {
        if (const char* text =
                mySQLRowCount > 0 && mySQLColumnCount > 0 ? mySQLGetFieldString(0, 0) : nullptr) {
            mPrevOpponents = text;
            mHasPrevOpponents = true;
        }
    } else {
        if (FallbackPost(statement.c_str())) {
            mPrevOpponents = gWebReply.text;
            mHasPrevOpponents = true;
        }
        DebugLog("used failsafe in H2HQueryAsync(), query was %s", statement.c_str());
    }
    mySQLFreeResult();
    return mHasPrevOpponents ? mPrevOpponents.c_str() : nullptr;
}

// The result is never null, so the caller can format it with %s directly. It points into
// mOpponentPrevOpponents and lasts until the next call.
const char* Head2HeadFSM::GetOpponentFirst8Opponents() {
    const std::string statement = SqlStatement(
        "SELECT first8Opponents FROM HeadToHead_SDM.users WHERE userid = %lld", (long long)mOpponentUserId);
    if (!AnalyticsPost(statement.c_str(), &mOpponentPrevOpponents)) {
        mOpponentPrevOpponents = "Error";
        return mOpponentPrevOpponents.c_str();
    }
    if (mOpponentPrevOpponents.empty()) mOpponentPrevOpponents = std::to_string(mOwn.rating);
    return mOpponentPrevOpponents.c_str();
}

namespace head2head_db {

// The sum of the first n values of a comma-separated list over games (0 for an empty list, a
// value that cannot be read or no games).
int Average(const std::string& list, int n, int games) {
    // The games test also protects the division at the end.
    if (list.empty() || games <= 0) return 0;
    DebugLog("ParseReceivedPacket() = %s", list.c_str());
    const char* cursor = list.c_str();
    long long sum = 0;
    for (int i = 0; i < n; ++i) {
        int64_t value = 0;
        // The read moves cursor past the number and the comma is skipped below. One value that
        // cannot be read gives up the whole average with 0 rather than averaging those before it.
        if (!ParseReadInt64(&cursor, &value)) return 0;
        if (value < -kRecordLimit || value > kRecordLimit) {
            char text[32];
            std::snprintf(text, sizeof text, "%lld", (long long)value);
            DebugLog("Head2Head: a previous opponent's rating %s is refused", text);
            return 0;
        }
        sum += value;
        if (*cursor == ',') ++cursor;
    }
    // For "1000,1200" with n and games both 2 this gives 2200 / 2 = 1100. The callers pass an n no
    // greater than games and each value is within kRecordLimit, so the quotient fits an int.
    return int(sum / games);
}

} // namespace head2head_db

// Adds the present opponent to the stored list, so mOwn.games must already include this game. With
// "1000,1100", an opponent rated 1200 and 3 games, the result is 3300 / 3 = 1100. An opponent's
// rating below 1 is left out.
int Head2HeadFSM::GetPrevOpponentsAverage() {
    std::string list = mHasPrevOpponents ? mPrevOpponents : std::string();
    if (mOpponent.rating >= 1) {
        if (!list.empty()) list += ',';
        list += std::to_string(mOpponent.rating);
    }
    return head2head_db::Average(list, std::min(mOwn.games, 8), mOwn.games);
}

int Head2HeadFSM::GetOpponentPrevOpponentsAverage() {
    // With at most one game there is no earlier opponent to average, so this player's rating is
    // the whole average.
    if (mOpponent.games < 2) return mOwn.rating;
    const std::string list =
        (mHasPrevOpponents ? mPrevOpponents : std::string()) + "," + std::to_string(mOwn.rating);
    return head2head_db::Average(list, std::min(mOpponent.games, 8), mOpponent.games);
}

int Head2HeadFSM::PostRatingUpdate() {
    // Must come first: the text below sends the raised game count and the win totals that this
    // call sets.
    UpdateWinLossRecord();
    const std::string text =
        SqlStatement("userIdA=%s,numGamesA=%i,userIdB=%lld,numGamesB=%i,ratingA=%i,ratingB=%i,"
                     "scoreA=%i,scoreB=%i,command='"
                     "confirmMyInfoUpdate'",
                     mOwnUserId, mOwn.games, (long long)mOpponentUserId, mOpponent.games, mOwn.rating,
                     mOpponent.rating, mScoreA, mScoreB);
    OnlineLock lock(Online_ServiceMutex());
    WebPostScrambled(OnlineConfig_Url("/ranking/rank_game_entry.php").c_str(), text.c_str());
    WebReply_Release(gScrambledReply);
    return 1;
}

int Head2HeadFSM::RequestRatingUpdate(int ownNew, int opponentNew) {
    // Has to run before the averages are taken, because it fills the mPrevOpponents they read.
    // mine points into that same string.
    const char* mine = H2HQueryAsync();
    char prevA[256], prevB[256];
    // A first game, or a list that could not be read, sends the opponent's rating alone. Otherwise
    // it goes at the end: "1000,1100" and 1200 become "1000,1100,1200".
    if (mOwn.games <= 1 || !mine)
        std::snprintf(prevA, sizeof prevA, "%i", mOpponent.rating);
    else
        std::snprintf(prevA, sizeof prevA, "%s,%i", mine, mOpponent.rating);
    if (mOpponent.games <= 1)
        std::snprintf(prevB, sizeof prevB, "%i", mOwn.rating);
    else
        std::snprintf(prevB, sizeof prevB, "%s,%i", GetOpponentFirst8Opponents(), mOwn.rating);
    const int avgA = GetPrevOpponentsAverage(), avgB = GetOpponentPrevOpponentsAverage();
    // The lists travel in a query: only digits, commas and minus signs are kept.
    auto clean = [](const char* text) {
        std::string out;
        for (const char* p = text; *p; ++p)
            if ((*p >= '0' && *p <= '9') || *p == ',' || *p == '-') out += *p;
        // Dropping & and = keeps text in a list from adding parameters to the query: "12&x=3"
        // becomes "123".
        return out;
    };
    const std::string query = SqlStatement(
        "userIdA=%s&numGamesA=%i&userIdB=%lld&numGamesB=%i&ratingA=%i&ratingB=%i&scoreA=%i&scoreB=%i&"
        "prevOpponentsA=%"
        "s&prevOpponentsB=%s&prevAvgA=%i&prevAvgB=%i&playerANew=%i&playerBNew=%i&command='"
        "confirmMyInfoUpdate'",
        mOwnUserId, mOwn.games, (long long)mOpponentUserId, mOpponent.games, mOwn.rating, mOpponent.rating,
        mScoreA, mScoreB, clean(prevA).c_str(), clean(prevB).c_str(), avgA, avgB, ownNew, opponentNew);
    {
        OnlineLock lock(Online_ServiceMutex());
        WebGetRequest(query.c_str());
        WebReply_Release(gGetReply);
    }
    // Only prepares the text "0,8,rating updated" in mPacket; nothing is sent here.
    std::snprintf(mPacket, sizeof mPacket, "%i,%i,rating updated", 0, 8);
    return 1;
}

// Scores and names are fixed at the moment of the call, so a later score from the opponent or a
// Reset does not alter an entry waiting to be posted.
Head2HeadGameEntry Head2HeadFSM::GameEntry(uint64_t ownScore) const {
    Head2HeadGameEntry e;
    e.role = mRole;
    e.matchId = mMatchId;
    e.ownId = mOwnUserId;
    e.ownName = mOwnName;
    e.opponentName = mOpponentName;
    e.ownScore = ownScore;
    e.opponentScore = mOpponentScore;
    return e;
}

// Blocks the caller until the counter reaches 0. It must not be called from within one of the
// mode's own jobs, which would then wait for itself.
void Head2HeadFSM::JoinPost() {
    while (mJobs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int Head2HeadFSM::PostScoreAsync(const Head2HeadGameEntry& e) {
    // The names stand between quotes in the statements, where an unescaped apostrophe would end
    // the text early.
    const std::string own = SqlEscape(e.ownName.c_str()), opponent = SqlEscape(e.opponentName.c_str());
    // Stays empty for a role other than 1 or 2, and then nothing is posted. In both statements
    // score1 belongs to the player of role 1: if that player made 500 and the other 300, both
    // games report 500 and 300. The UPDATE of role 2 only finds a row that role 1 has inserted
    // before.
    std::string statement;
    if (e.ownId.empty()) return 0;
    // Each entry names its match and carries both scores, the own and the opponent's as this game
    // saw it: the service rates a match whose two entries agree.
    if (e.role == 1)
        statement = SqlStatement("INSERT INTO HeadToHead_SDM.GameEntries (`matchId`, `userId1`, "
                                 "`score1`,`score2`,`scoreTime1`,`scoreTime2`,`userName1`,"
                                 "`userName2`) VALUES (%llu,%s,%lld,%lld,NOW(),NOW(),'%s','%s')",
                                 (unsigned long long)e.matchId, e.ownId.c_str(), (long long)e.ownScore,
                                 (long long)e.opponentScore, own.c_str(), opponent.c_str());
    else if (e.role == 2)
        statement = SqlStatement("UPDATE HeadToHead_SDM.GameEntries SET userId2 = '%s', userName2 = '%s', "
                                 "score2 = %lld, score1 = %lld, scoreTime2 = NOW(), "
                                 "status = 'scoreUpdate' WHERE matchId = %llu",
                                 e.ownId.c_str(), own.c_str(), (long long)e.ownScore,
                                 (long long)e.opponentScore, (unsigned long long)e.matchId);
    if (statement.empty()) return 0;
    OnlineLock lock(Online_ServiceMutex());
    // Deselects the database as ForgetDatabase does, here under the same lock as the post, so no
    // other request can select one in between.
    mySQLCurrentDb = -1;
    if (!WebPostScrambled(OnlineConfig_Url(head2head_db::kFallbackPath).c_str(), statement.c_str()))
        DebugLog("mySQLConnect failed in Head2HeadFSM::PostScoreAsync().\n");
    WebReply_Release(gScrambledReply);
    // The result is 0 on every path, so it does not tell whether the entry was taken; a failed
    // post shows only in the log.
    return 0;
}
