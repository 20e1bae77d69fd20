// The leaderboard requests that read and write boards, and the getters of their results.

#include "online/Leaderboard.h"

#include "engine/Log.h"
#include "engine/Str.h"
#include "online/KeptScores.h"
#include "online/RemoteSql.h"
#include "online/TournamentManager.h"
#include "online/WebClient.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// Picks the table whose tournament entries are read when mStandingsView is neither 4 nor 7.
// ReadScorePage and ReadTournamentRank both filter by it, so the page and the player's rank
// describe the same standings.
int32_t gLeaderboardStandingsTableId = 0;

namespace leaderboard_queries {

// System time in 100-ns units.
int64_t SystemTime100ns() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The division drops what is left below 100 ns: 1 s and 250 ns give 10,000,002.
    return int64_t(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
}

// Decides both where ReadScorePage and GetPlayerRank look and which copy the getters return.
// Finished standings on show count as a tournament although no tournament game is running.
bool TournamentRead() {
    const TournamentManager* t = TournamentManager::GetInstance();
    return t->mInTournamentGame || t->mShowingFinished;
}

// The requests take 0 to mean that there is no player, and then neither read nor post.
int64_t PlayerId() {
    return Leaderboard_UserId();
}

void CopyName(char* out, size_t size, const char* name) {
    StrCopyUtf8(out, size, name);
}

} // namespace leaderboard_queries

// Reads row 0 of the parsed result. The range is checked on the 64-bit value before it is
// narrowed, and a value that fails leaves 0 in the output, so a number from an earlier request
// cannot stay behind.
int CLumenorLeaderboardInterface::ReadCount(int column, int32_t* out, const char* what) {
    int64_t value = 0;
    if (!mySQLGetFieldInRange(0, column, 0, kLeaderboardCountMax, what, &value)) {
        *out = 0;
        return 0;
    }
    *out = int32_t(value);
    return 1;
}

// The user id is written even when the answer is false, so callers must test the result before
// they use the id.
bool CLumenorLeaderboardInterface::BoardPreconditions(int64_t* userId) const {
    *userId = leaderboard_queries::PlayerId();
    return mBoardName && mGameKey && *userId != 0;
}

// Yields the columns userid, hiscore and rank, in that order; callers read them as columns 0, 1
// and 2. The rank is one more than the number of better rows, where an equal score set earlier is
// better: 500, an early 400 and a later 400 rank 1, 2 and 3. A player with no row on the board
// gets an empty result.
int CLumenorLeaderboardInterface::RankRowStatement(char* out, size_t size, int64_t userId) const {
    return SqlFormat(out, size,
                     "SELECT userid,hiscore,1 + (SELECT COUNT(*) FROM %s_fwd a WHERE (a.hiscore>b.hiscore or "
                     "(a.hiscore=b.hiscore and a.time<b.time))) AS RANK FROM %s_fwd b WHERE userid=%lld; ",
                     mBoardName, mBoardName, (long long)userId);
}

// The common start of both friends reads. Mode 1 is set before anything can fail, so the getters
// turn to the friends list even after a refused read. The board is selected ahead of
// BoardPreconditions, which tests its name. Size and rank start at 0 because ReadFriendScores
// counts up from there.
bool CLumenorLeaderboardInterface::BeginFriendsRead(int board, int64_t* userId) {
    ClearRequestStatus();
    mBoardSize = mPlayerRank = 0;
    mMode = 1;
    SelectLeaderboard(board);
    if (!BoardPreconditions(userId)) {
        mRequestFailed = 1;
        return false;
    }
    return ConnectLeaderboards() != 0;
}

// One statement covers a first score and an improvement. MySQL applies the update assignments from
// left to right, so hiscore must stay last: the time and platform tests before it have to see the
// old score. With 500 stored, 700 replaces all three values, while 300 or another 500 changes
// none. Keeping the time on an equal score matters because ties are ranked by the earlier time.
int CLumenorLeaderboardInterface::ScoreStatement(char* out, size_t size, const char* board, int64_t userId,
                                                 int64_t score) const {
    // The platform goes into the statement between quotes, so it is escaped first; a null one
    // becomes an empty text.
    const std::string platform = SqlEscape(mPlatform ? mPlatform : "");
    const long long s = score;
    return SqlFormat(out, size,
                     "INSERT INTO %s_fwd (userid,hiscore,time,platform,rank) VALUES(%lld,%lld,NOW(),'%s',-1) "
                     "ON DUPLICATE KEY UPDATE time=IF(hiscore<%lld,NOW(),time), "
                     "platform=IF(hiscore<%lld,'%s',platform), hiscore=IF(hiscore<%lld,%lld,hiscore);",
                     board, (long long)userId, s, platform.c_str(), s, s, platform.c_str(), s, s);
}

// Copies the scores above 0 and zeroes the array under one hold of the mutex. Were the lock let go
// between the two, a score raised in that gap would be wiped without having been copied. From here
// on the caller holds the sole copy and has to post it or hand it to KeepScores.
std::vector<CLumenorLeaderboardInterface::BoardScore>
CLumenorLeaderboardInterface::TakeBestScores(int* game) {
    std::vector<BoardScore> taken;
    std::lock_guard<std::mutex> lock(mBestScoresMutex);
    *game = mBestScoresGame;
    // The game number is already set here, so the caller gets a valid one even with no scores.
    if (!mBestScores) return taken;
    for (int b = 0; b < kLeaderboardBoards; ++b)
        if (mBestScores[b] > 0) {
            BoardScore k{b, mBestScores[b], {}};
            FormatBoardName(b, 1, k.name);
            taken.push_back(k);
        }
    std::fill(mBestScores, mBestScores + kLeaderboardBoards, 0);
    return taken;
}

// Posts the waiting scores board by board and stops at the first refusal. Returns 1 when the
// service took them all, which includes having none to send, and 0 otherwise. Without a game key
// or a player it returns before taking anything, so the scores keep waiting in mBestScores.
int CLumenorLeaderboardInterface::WriteScore(bool serviceHeld) {
    ClearRequestStatus();
    const int64_t userId = leaderboard_queries::PlayerId();
    if (!mGameKey || userId == 0 || !mBestScores) return 0;
    // The scores are taken at once: a game that ends meanwhile raises the boards for the next post.
    // What becomes of them is said for the game they belong to only.
    int game = 0;
    const std::vector<BoardScore> scores = TakeBestScores(&game);
    ScorePostingGame posting(game);
    // The scores the service did not take, from the board at which it failed on, are handed to
    // the keeper (which stores them to post later) rather than dropped.
    auto keepFrom = [&](size_t first) { KeepScores(userId, scores, first); };
    // Without the service (another request holds it past this one's time limit) nothing is sent.
    if (!serviceHeld || !ConnectLeaderboards()) {
        mRequestFailed = 1;
        keepFrom(0);
        return 0;
    }
    // Scores before i have been accepted and must not be kept again. Of five scores where the
    // third fails, the first two are posted and indices 2 to 4 go to the keeper.
    for (size_t i = 0; i < scores.size(); ++i) {
        char statement[1024];
        const int ok = ScoreStatement(statement, sizeof statement, scores[i].name, userId, scores[i].score);
        mySQLFreeResult();
        if (ok && mySQLQuery(statement)) {
            ClearRequestStatus();
            continue;
        }
        mRequestFailed = 1;
        keepFrom(i);
        mySQLFreeResult();
        ReleaseLeaderboards();
        return 0;
    }
    ClearRequestStatus();
    // Runs once after the whole list, not per board, and while the leaderboard connection is still
    // held. The status is cleared again afterwards, so what the callback leaves there does not
    // pass for the result of the posting.
    if (mOnScorePosted) mOnScorePosted();
    ClearRequestStatus();
    mySQLFreeResult();
    ReleaseLeaderboards();
    return 1;
}

// Hands over the scores from index first to the end; with first equal to the list's size it does
// nothing.
void CLumenorLeaderboardInterface::KeepScores(int64_t userId, const std::vector<BoardScore>& scores,
                                              size_t first) const {
    for (size_t i = first; i < scores.size(); ++i)
        if (mOnScoreKept) mOnScoreKept(userId, scores[i].name, scores[i].score);
}

// The way out for scores that will not be sent now: it takes them as WriteScore does but uses no
// connection, handing the whole list to the keeper. The result is the number taken, so 0 means
// either that none were waiting or that there is no player to keep them for.
int CLumenorLeaderboardInterface::KeepUnpostedScores() {
    const int64_t userId = leaderboard_queries::PlayerId();
    if (!mGameKey || userId == 0 || !mBestScores) return 0;
    int game = 0;
    const std::vector<BoardScore> scores = TakeBestScores(&game);
    ScorePostingGame posting(game);
    KeepScores(userId, scores, 0);
    return int(scores.size());
}

// Reads the board's size, then the player's best and rank, in two statements that can fail
// separately: a failed count still lets the rank be read. A failure of either shows in
// mRequestFailed, not in the return value, which is also 1 when the refresh is skipped.
int CLumenorLeaderboardInterface::RefreshBoardStats() {
    const int64_t now = leaderboard_queries::SystemTime100ns();
    // Applies to board pages (mode 0) only, and not again within 900,000 units of 100 ns, which is
    // 90 ms. Quick successive pages thus reuse the numbers already held.
    if (mMode != 0 || now <= mLastRefreshTime + 900000) return 1;
    int64_t userId;
    if (!BoardPreconditions(&userId)) return 0;
    if (!ConnectLeaderboards()) {
        mBoardSize = mPlayerRank = 0;
        mPlayerBest = 0;
        return 0;
    }
    char statement[1024];
    mySQLFreeResult();
    if (SqlFormat(statement, sizeof statement, "SELECT count(*) FROM %s_fwd;", mBoardName) &&
        mySQLQuery(statement)) {
        mySQLParseResult();
        if (!ReadCount(0, &mBoardSize, "a board's entry count")) mRequestFailed = 1;
    } else {
        mRequestFailed = 1;
    }
    mySQLFreeResult();
    if (RankRowStatement(statement, sizeof statement, userId) && mySQLQuery(statement)) {
        mySQLParseResult();
        mPlayerBest = mySQLGetFieldInt64(0, 1);
        // A rank that was read is raised to at least 1, because 0 stands for no rank to the menu.
        // When the read fails, ReadCount has left that 0.
        if (ReadCount(2, &mPlayerRank, "the player's rank"))
            mPlayerRank = std::max<int32_t>(1, mPlayerRank);
        else
            mRequestFailed = 1;
    } else {
        mRequestFailed = 1;
    }
    mySQLFreeResult();
    mLastRefreshTime = now;
    return 1;
}

// Ranks first to last count from 1 and include both ends. In a tournament the rows come from the
// tournament database into mStandings; otherwise they come from the selected board into mPage,
// with the names looked up afterwards by user id.
int CLumenorLeaderboardInterface::ReadScorePage(int first, int last, int board) {
    // Set before RefreshBoardStats is called further down, which does nothing in another mode.
    mMode = 0;
    SelectLeaderboard(board);
    ClearRequestStatus();
    int64_t userId;
    if (!BoardPreconditions(&userId)) {
        mRequestFailed = 1;
        return 0;
    }
    // Ranks 101 to 200 give n = 100, and the statements then use LIMIT 100, 100, since the offset
    // counts from 0.
    const int n = last - first + 1;
    if (first < 1 || n < 1) {
        mRequestFailed = 1;
        return 0;
    }
    char statement[1024];
    if (leaderboard_queries::TournamentRead()) {
        TournamentManager* t = TournamentManager::GetInstance();
        t->ConnectToTournamentDb();
        const long long id = t->mTournamentId;
        const char* overall =
            t->mShowingFinished ? "TournamentOverallStandingsHistory" : "TournamentOverallStandings";
        char count[1024], page[1024];
        if (t->mStandingsView == 4) {
            SqlFormat(count, sizeof count, "SELECT count(*) FROM %s WHERE tournamentId=%lld;", overall, id);
            SqlFormat(page, sizeof page,
                      "SELECT userName, cast(totalPoints as decimal(10,2)) FROM %s WHERE tournamentId=%lld "
                      "LIMIT %i, %i;",
                      overall, id, first - 1, n);
        } else if (t->mStandingsView == 7) {
            SqlFormat(count, sizeof count, "SELECT count(*) FROM TournamentAllTimeStandings;");
            SqlFormat(page, sizeof page,
                      "SELECT userName, cast(totalPoints as decimal(10,2)) FROM TournamentAllTimeStandings "
                      "ORDER BY "
                      "totalPoints DESC LIMIT %i, %i;",
                      first - 1, n);
        } else {
            // The count and the page share the same conditions, so entries without a score neither
            // appear nor enlarge the total that paging relies on.
            const int table = gLeaderboardStandingsTableId;
            SqlFormat(
                count, sizeof count,
                "SELECT count(*) FROM TournamentEntriesDisplay WHERE tournamentId=%lld AND score > 0 AND "
                "tableId=%i;",
                id, table);
            SqlFormat(
                page, sizeof page,
                "SELECT userName,score FROM TournamentEntriesDisplay WHERE tournamentId=%lld AND score>0 AND "
                "tableId=%i ORDER BY score DESC LIMIT %i, %i;",
                id, table, first - 1, n);
        }
        // Emptied before the first query, so a failed count does not leave the rows of an earlier
        // request on show.
        mStandings.clear();
        mySQLFreeResult();
        // The comma expression parses the result only once the query has succeeded and always
        // passes on true; ReadCount then decides whether the count is usable.
        const bool counted = mySQLQuery(count) && (mySQLParseResult(), true) &&
                             ReadCount(0, &mBoardSize, "the standings' entry count");
        mySQLFreeResult();
        if (!counted) {
            mRequestFailed = 1;
            t->DisconnectTournamentDb();
            return 0;
        }
        if (!mySQLQuery(page)) mRequestFailed = 1;
        // The page's rows are copied for the menu, which reads them on its own thread.
        mySQLParseResult();
        for (int r = 0; r < mySQLRowCount && r < kLeaderboardPageSize; ++r) {
            StandingsRow row;
            // Columns 0, 1 and 2 go to name, score and extra. A null field leaves its string
            // empty, and GetEntryEx reports an empty extra as null.
            for (int c = 0; c < 3; ++c)
                if (const char* text = mySQLGetFieldString(r, c))
                    (c == 0 ? row.name : c == 1 ? row.score : row.extra) = text;
            mStandings.push_back(row);
        }
        mySQLFreeResult();
        t->DisconnectTournamentDb();
        return 1;
    }

    if (!ConnectLeaderboards()) return 0;
    RefreshBoardStats();
    mySQLFreeResult();
    // Sorts by the same rule as RankRowStatement, higher score first and then earlier time, so a
    // row's place on the page agrees with the rank worked out for the player.
    if (!SqlFormat(statement, sizeof statement,
                   "SELECT userid,hiscore,platform FROM %s_fwd ORDER BY hiscore desc, time asc LIMIT %i, %i;",
                   mBoardName, first - 1, n) ||
        !mySQLQuery(statement)) {
        mRequestFailed = 1;
        mPageCount = 0;
        mySQLFreeResult();
        ReleaseLeaderboards();
        return 0;
    }
    mySQLParseResult();
    // The cap keeps the writes inside mPage even if the service sends more rows than asked for.
    const int rows = std::min(mySQLRowCount, kLeaderboardPageSize);
    mPageCount = rows;
    for (int r = 0; r < rows; ++r) {
        LeaderboardPageEntry& e = mPage[r];
        e.userId = mySQLGetFieldInt64(r, 0);
        e.score = mySQLGetFieldInt64(r, 1);
        const char* platform = mySQLGetFieldString(r, 2);
        // Room for three characters and the terminator; longer texts are cut.
        std::snprintf(e.platform, 4, "%s", platform ? platform : "");
        e.name[0] = '\0';
    }
    mySQLFreeResult();
    if (rows == 0) {
        ReleaseLeaderboards();
        return 1;
    }

    // The names, in statements of at most 3,072 bytes (a long page is asked in several).
    struct Named {
        int64_t userId;
        char name[64];
    };
    std::vector<Named> names;
    for (int from = 0; from < rows;) {
        std::string text = "SELECT name,userid FROM users WHERE userid IN (";
        int r = from;
        for (; r < rows; ++r) {
            char id[40];
            std::snprintf(id, sizeof id, "%s'%lld'", r == from ? "" : ",", (long long)mPage[r].userId);
            // The 2 bytes are reserved for the closing ");". The opening text and one id are far
            // below the limit, so a batch takes at least one id and the outer loop always moves
            // on.
            if (text.size() + std::strlen(id) + 2 >= 3072) break;
            text += id;
        }
        text += ");";
        // Moved on before the query runs, so a batch that fails is passed over instead of being
        // asked again without end. Its rows keep their scores and show "---" as the name.
        from = r;
        mySQLFreeResult();
        if (!mySQLQuery(text.c_str())) {
            mRequestFailed = 1;
            continue;
        }
        mySQLParseResult();
        for (int i = 0; i < mySQLRowCount; ++i) {
            Named n{};
            n.userId = mySQLGetFieldInt64(i, 1);
            leaderboard_queries::CopyName(n.name, sizeof n.name, mySQLGetFieldString(i, 0));
            names.push_back(n);
        }
    }
    // The statements ask for no order, and the binary search below works only on ids in rising
    // order.
    std::sort(names.begin(), names.end(), [](const Named& a, const Named& b) { return a.userId < b.userId; });
    for (int r = 0; r < rows; ++r) {
        auto it = std::lower_bound(names.begin(), names.end(), mPage[r].userId,
                                   [](const Named& a, int64_t id) { return a.userId < id; });
        // lower_bound stops at the first id that is not smaller, which may be another user's: with
        // ids 3 and 7, a search for 5 lands on 7. Hence the comparison; an empty name counts as
        // not found.
        const bool found = it != names.end() && it->userId == mPage[r].userId && it->name[0];
        leaderboard_queries::CopyName(mPage[r].name, sizeof mPage[r].name, found ? it->name : "---");
    }
    mySQLFreeResult();
    ReleaseLeaderboards();
    return 1;
}

namespace leaderboard_queries {

// Highest score first. The sort is stable, so equal scores keep the order they had before, which
// in ReadFriendScores is by rising user id.
void SortByScore() {
    std::stable_sort(
        LeaderboardFriends, LeaderboardFriends + LeaderboardFriendCount,
        [](const LeaderboardFriendEntry& a, const LeaderboardFriendEntry& b) { return a.score > b.score; });
}

} // namespace leaderboard_queries

// Reads the player's own row alone and puts it at the head of the friends list, where the getters
// find it in mode 1. The board size becomes 1 or 0 according to whether the player has a row.
int CLumenorLeaderboardInterface::ReadOwnRankEntry(int board) {
    // In a tournament the menu pages the standings around the player's rank there.
    if (leaderboard_queries::TournamentRead()) mTournamentRank = ReadTournamentRank();
    LeaderboardFriends_EnsureMe(0);
    int64_t userId;
    if (!BeginFriendsRead(board, &userId)) return 0;
    mySQLFreeResult();
    // Temporary marks, not scores: the player gets 1 and the others 0, so the sort brings the
    // player to index 0. The real score then replaces the mark there.
    for (int i = 0; i < LeaderboardFriendCount; ++i)
        LeaderboardFriends[i].score = LeaderboardFriends[i].userId == userId ? 1 : 0;
    leaderboard_queries::SortByScore();
    char statement[1024];
    if (!RankRowStatement(statement, sizeof statement, userId) || !mySQLQuery(statement)) {
        mRequestFailed = 1;
        return 0;
    }
    mySQLParseResult();
    LeaderboardFriends[0].score = mySQLGetFieldInt64(0, 1);
    if (!ReadCount(2, &mPlayerRank, "the player's rank")) mRequestFailed = 1;
    mBoardSize = mySQLRowCount == 1 ? 1 : 0;
    mySQLFreeResult();
    ReleaseLeaderboards();
    return 1;
}

// Without allFriends this is the player's own entry. Otherwise it asks for all friends in batches,
// matches the rows by user id, sorts by score and derives the player's rank among friends from the
// position.
int CLumenorLeaderboardInterface::ReadFriendScores(int board, int allFriends) {
    if (!allFriends) {
        LeaderboardFriends_EnsureMe(1);
        return ReadOwnRankEntry(board);
    }
    LeaderboardFriends_EnsureMe(1);
    int64_t userId;
    if (!BeginFriendsRead(board, &userId)) return 0;
    for (int i = 0; i < LeaderboardFriendCount; ++i) LeaderboardFriends[i].score = 0;
    // Sorted by user id because the answers arrive by rising userid and are matched in a single
    // pass.
    std::sort(
        LeaderboardFriends, LeaderboardFriends + LeaderboardFriendCount,
        [](const LeaderboardFriendEntry& a, const LeaderboardFriendEntry& b) { return a.userId < b.userId; });
    int next = 0;
    while (next < LeaderboardFriendCount) {
        const int batchStart = next;
        std::string text;
        char part[128];
        // The length is tested before a part is added, so a statement may pass 262,080 bytes by
        // one part. Entries with user id 0 are skipped and keep the score 0.
        for (; next < LeaderboardFriendCount && text.size() < 262080; ++next) {
            const long long id = LeaderboardFriends[next].userId;
            if (id == 0) continue;
            if (text.empty())
                std::snprintf(part, sizeof part, "SELECT userid,hiscore FROM %s_fwd WHERE userid=%lld ",
                              mBoardName, id);
            else
                std::snprintf(part, sizeof part, "or userid=%lld ", id);
            text += part;
        }
        // No text means that just entries with id 0 were left, so there is nothing to ask.
        if (text.empty()) break;
        text += "ORDER BY userid ASC;";
        mySQLFreeResult();
        if (!mySQLQuery(text.c_str())) {
            mRequestFailed = 1;
            return 0;
        }
        mySQLParseResult();
        int e = batchStart;
        for (int r = 0; r < mySQLRowCount; ++r) {
            // Both sides rise by id, so e never has to go back. With friends 3, 5 and 9 and rows 3
            // and 9, e passes 5, which keeps the 0 set earlier.
            const int64_t id = mySQLGetFieldInt64(r, 0);
            while (e < next && LeaderboardFriends[e].userId < id) ++e;
            if (e < next && LeaderboardFriends[e].userId == id)
                LeaderboardFriends[e].score = mySQLGetFieldInt64(r, 1);
        }
    }
    mySQLFreeResult();
    leaderboard_queries::SortByScore();
    // After the sort, the first score that is not above 0 ends the ranked friends: 900, 400 and 0
    // give a board size of 2. A player without a score keeps rank 0.
    for (int i = 0; i < LeaderboardFriendCount && LeaderboardFriends[i].score > 0; ++i) {
        if (LeaderboardFriends[i].userId == userId) mPlayerRank = i + 1;
        ++mBoardSize;
    }
    ReleaseLeaderboards();
    return 1;
}

int CLumenorLeaderboardInterface::GetPlayerRank() {
    return leaderboard_queries::TournamentRead() ? mTournamentRank : mPlayerRank;
}

// Returns -1 when the player has no row in the standings, 0 when there is a row but its rank
// cannot be read, and the rank otherwise. The lock is taken first and held to the return, covering
// the use of the shared SQL client.
int CLumenorLeaderboardInterface::ReadTournamentRank() {
    OnlineLock lock(Online_ServiceMutex());
    TournamentManager* t = TournamentManager::GetInstance();
    t->ConnectToTournamentDb();
    mySQLFreeResult();
    const long long id = t->mTournamentId;
    const long long player = leaderboard_queries::PlayerId();
    char statement[1024];
    if (t->mStandingsView == 4)
        SqlFormat(statement, sizeof statement, "SELECT rank FROM %s WHERE tournamentId=%lld AND userId=%lld;",
                  t->mShowingFinished ? "TournamentOverallStandingsHistory" : "TournamentOverallStandings",
                  id, player);
    else if (t->mStandingsView == 7)
        SqlFormat(statement, sizeof statement,
                  "SELECT id FROM  TournamentAllTimeStandings WHERE userId=%lld;", player);
    else
        SqlFormat(statement, sizeof statement,
                  "SELECT rank FROM TournamentEntriesDisplay WHERE tournamentId=%lld AND tableId=%i AND "
                  "userId=%lld;",
                  id, gLeaderboardStandingsTableId, player);
    mySQLQuery(statement);
    mySQLParseResult();
    int64_t standing = 0;
    const int rank = mySQLRowCount == 0 ? -1
                     : mySQLColumnCount > 0 && mySQLGetFieldInRange(0, 0, 0, kLeaderboardCountMax,
                                                                    "a standings rank", &standing)
                         ? int(standing)
                         : 0;
    mySQLFreeResult();
    t->DisconnectTournamentDb();
    return rank;
}

// For a row out of range in friends mode the outputs stay as they were; outside that mode
// GetEntryEx first sets the name to null.
int CLumenorLeaderboardInterface::GetEntry(int row, const char** name, int64_t* score) {
    if (mMode == 1) {
        if (row < 0 || row >= LeaderboardFriendCount) return 0;
        if (name) *name = LeaderboardFriends[row].name;
        if (score) *score = LeaderboardFriends[row].score;
        return 1;
    }
    return GetEntryEx(row, name, score, nullptr);
}

// The getters read what the worker copied for the last request (never the SQL client, which
// another request may be using): the friends list, the tournament standings or the board page.
int CLumenorLeaderboardInterface::GetEntryEx(int row, const char** name, int64_t* score, const char** extra) {
    // Cleared first so that a refused row leaves null texts. The score is not touched in that
    // case.
    if (name) *name = nullptr;
    if (extra) *extra = nullptr;
    if (mMode == 1) {
        if (row < 0 || row >= LeaderboardFriendCount) return 0;
        if (name) *name = LeaderboardFriends[row].name;
        if (score) *score = LeaderboardFriends[row].score;
        return 1;
    }
    if (leaderboard_queries::TournamentRead()) {
        if (row < 0 || row >= int(mStandings.size())) return 0;
        const StandingsRow& r = mStandings[size_t(row)];
        // The pointer belongs to mStandings and is good until the next tournament read clears it.
        if (name) *name = r.name.c_str();
        // Reads up to the first character that is no digit, so "1234.50" gives 1234. Callers that
        // want the decimals use GetEntryText.
        if (score) *score = std::strtoll(r.score.c_str(), nullptr, 10);
        if (extra) *extra = r.extra.empty() ? nullptr : r.extra.c_str();
        return 1;
    }
    if (row < 0 || row >= kLeaderboardPageSize || row >= mPageCount) return 0;
    if (name) *name = mPage[row].name;
    if (score) *score = mPage[row].score;
    if (extra) *extra = mPage[row].platform;
    return 1;
}

// Gives the score as text, for tournament standings exactly as the database wrote it. In friends
// mode it just tells whether the row exists and fills in neither name nor score.
int CLumenorLeaderboardInterface::GetEntryText(int row, const char** name, const char** scoreText,
                                               const char** extra) {
    if (scoreText) *scoreText = nullptr;
    if (mMode == 1) return row >= 0 && row < LeaderboardFriendCount ? 1 : 0;
    if (leaderboard_queries::TournamentRead()) {
        if (!GetEntryEx(row, name, nullptr, extra)) return 0;
        if (scoreText) *scoreText = mStandings[size_t(row)].score.c_str();
        return 1;
    }
    int64_t score = 0;
    if (!GetEntryEx(row, name, &score, extra)) return 0;
    // All rows share this one buffer, so the text must be used before the next call.
    std::snprintf(mScoreText, sizeof mScoreText, "%lld", (long long)score);
    if (scoreText) *scoreText = mScoreText;
    return 1;
}
