/*
 * Keeps scores that could not be posted in a text file, posts them later, and tracks in a few
 * atomics what became of the last game's score. Code that touches the file holds gMutex and goes
 * through ReadLocked and WriteLocked. KeptScores_Keep appends a score and marks the outcome;
 * KeptScores_PostAll reads the list, posts the current account's scores and writes back the rest.
 * The outcome side takes no lock: ScorePost_BeginGame raises a game serial, a ScorePostingGame
 * ties a worker thread to one serial, and ScorePost_SetOutcome compares the two.
 */
#include "online/KeptScores.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "online/Leaderboard.h"
#include "online/OnlineMessages.h"
#include "online/RemoteSql.h"
#include "platform/SaveFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace kept_scores {

constexpr const char* kFileName = "OnlineScores.txt";
constexpr size_t kMaxScores = 1000; // older ones beyond are dropped, with a log line

// Not recursive: code that already holds it must call ReadLocked and WriteLocked, since
// KeptScores_Read or KeptScores_Write would lock it a second time.
std::mutex gMutex;
std::atomic<int> gOutcome{kScorePostNone};
std::atomic<int> gFailure{kOnlineAnswered}; // why the score was kept
std::atomic<int> gGame{0};                  // the game the game-over screens speak of
thread_local int tPostingGame = 0;          // on a worker: the game whose scores it posts (0: none)
std::atomic<int> gAny{-1};                  // -1 until the file was looked at

std::string Path() {
    char folder[1024];
    GetSaveDirectory(folder, sizeof folder);
    // The name is appended as is, so the folder must end in a separator.
    return std::string(folder) + kFileName;
}

// A board name as the game forms them: "sdm_", then letters, digits and underscores.
bool BoardName(const std::string& name) {
    // Five characters means a bare "sdm_" fails, and 63 leave room for the terminator in a 64-byte
    // name buffer. A name without blanks also lets a stored line split into its fields again.
    if (name.size() < 5 || name.size() > 63 || name.rfind("sdm_", 0) != 0) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

bool Number(const char* text, int64_t* out) {
    // INT64_MAX, 9223372036854775807, has 19 digits. A larger 19-digit value such as
    // 9999999999999999999 passes here and is caught by errno below.
    if (!*text || std::strlen(text) > 19) return false;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    // strtoll sets errno on overflow but never clears it, so a stale value would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno || *end) return false;
    *out = v;
    return true;
}

// Call with gMutex held. A missing file gives an empty list. File order is kept, and as new scores
// are appended, the oldest comes first.
std::vector<KeptScore> ReadLocked() {
    std::vector<KeptScore> scores;
    char mapped[1024];
    if (!FileIO_MapPath(Path().c_str(), mapped, sizeof mapped)) return scores;
    FILE* f = std::fopen(mapped, "rb");
    if (!f) return scores;
    char line[256];
    int bad = 0;
    while (std::fgets(line, sizeof line, f)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        if (!line[0]) continue;
        char id[32] = "", board[80] = "", score[32] = "", rest[2] = "";
        KeptScore k;
        // The fourth field is there to catch extra text: "42 sdm_a 900 x" converts four fields and
        // is rejected, as is a line with fewer than three. Each width is one below its buffer's
        // size, for the terminator.
        if (std::sscanf(line, "%31s %79s %31s %1s", id, board, score, rest) != 3 || !Number(id, &k.userId) ||
            k.userId == 0 || !BoardName(board) || !Number(score, &k.score) || k.score <= 0) {
            ++bad;
            continue;
        }
        k.board = board;
        scores.push_back(k);
    }
    std::fclose(f);
    if (bad) DebugLog("Online: %d lines of %s are not kept scores; they are left out", bad, kFileName);
    return scores;
}

// Call with gMutex held. The file is replaced as a whole, so pass the full list, not just an
// addition.
int WriteLocked(const std::vector<KeptScore>& scores) {
    char mapped[1024];
    if (scores.empty()) {
        gAny = 0;
        if (!FileIO_MapPath(Path().c_str(), mapped, sizeof mapped)) return 0;
        // A file that is already gone counts as removed.
        return unlink(mapped) == 0 || errno == ENOENT ? 1 : 0;
    }
    std::string text;
    // With 1003 scores first is 3: entries 0 to 2, the oldest, are skipped.
    const size_t first = scores.size() > kMaxScores ? scores.size() - kMaxScores : 0;
    if (first) DebugLog("Online: %d kept scores beyond the last %d are dropped", int(first), int(kMaxScores));
    for (size_t i = first; i < scores.size(); ++i) {
        // Two numbers of up to 20 characters, a 63-character name, two blanks and the newline make
        // 106, which fits.
        char line[160];
        std::snprintf(line, sizeof line, "%lld %s %lld\n", (long long)scores[i].userId,
                      scores[i].board.c_str(), (long long)scores[i].score);
        text += line;
    }
    gAny = 1;
    const int ok = SaveDirectory_Create() &&
                   WriteFileReplacing(Path().c_str(), text.data(), uint32_t(text.size()), 0600);
    if (!ok) DebugLog("Online: the kept scores could not be stored in the save folder");
    return ok;
}

} // namespace kept_scores

std::vector<KeptScore> KeptScores_Read() {
    std::lock_guard<std::mutex> lock(kept_scores::gMutex);
    return kept_scores::ReadLocked();
}

int KeptScores_Write(const std::vector<KeptScore>& scores) {
    std::lock_guard<std::mutex> lock(kept_scores::gMutex);
    return kept_scores::WriteLocked(scores);
}

void KeptScores_Keep(int64_t userId, const char* board, int64_t score) {
    std::lock_guard<std::mutex> lock(kept_scores::gMutex);
    KeptScore k;
    k.userId = userId;
    k.board = board ? board : "";
    k.score = score;
    // A null board has become an empty name, which BoardName refuses. A refused score changes
    // neither the file nor the outcome.
    if (userId == 0 || score <= 0 || !kept_scores::BoardName(k.board)) return;
    std::vector<KeptScore> scores = kept_scores::ReadLocked();
    scores.push_back(k);
    kept_scores::WriteLocked(scores);
    DebugLog("Online: the leaderboards did not take the score of %s; it is kept in %s and posted when the "
             "service answers again",
             k.board.c_str(), kept_scores::kFileName);
    ScorePost_SetOutcome(kScorePostKept, OnlineRequest_Answer());
}

bool KeptScores_Any() {
    if (kept_scores::gAny < 0) {
        // The main thread asks: it does not wait while a worker posts the kept scores (there are
        // some then).
        std::unique_lock<std::mutex> lock(kept_scores::gMutex, std::try_to_lock);
        // This answer is not stored: gAny stays -1, so a later call still looks at the file unless
        // the worker has set it by then.
        if (!lock) return true;
        kept_scores::gAny = kept_scores::ReadLocked().empty() ? 0 : 1;
    }
    return kept_scores::gAny > 0;
}

int KeptScores_PostAll(CLumenorLeaderboardInterface& lb) {
    // Held through the network exchange, because a score added between the read and the rewrite
    // below would be erased. Nothing called on this thread meanwhile may enter KeptScores_Keep.
    std::lock_guard<std::mutex> lock(kept_scores::gMutex);
    std::vector<KeptScore> scores = kept_scores::ReadLocked();
    const int64_t own = Leaderboard_UserId();
    if (scores.empty() || own == 0) {
        if (scores.empty()) kept_scores::gAny = 0;
        return 0;
    }
    if (!lb.ConnectLeaderboards()) return -1;
    int posted = 0;
    bool failed = false;
    std::vector<KeptScore> left;
    for (const KeptScore& k : scores) {
        char statement[1024];
        // After one failure the rest are carried over untried, in order. With own 42 and scores of
        // accounts 42, 7, 42, 42, where the second post fails, one is posted, the last three stay
        // in left and the result is -1.
        if (failed || k.userId != own) {
            left.push_back(k);
            continue;
        }
        mySQLFreeResult();
        if (lb.ScoreStatement(statement, sizeof statement, k.board.c_str(), k.userId, k.score) &&
            mySQLQuery(statement)) {
            ++posted;
        } else {
            failed = true;
            left.push_back(k);
        }
    }
    mySQLFreeResult();
    lb.ReleaseLeaderboards();
    // Done even after a failure, so that scores already posted leave the file. With none posted,
    // left holds the same scores as before and needs no rewrite.
    if (posted) {
        kept_scores::WriteLocked(left);
        DebugLog("Online: %d kept scores were posted to the leaderboards", posted);
    }
    return failed ? -1 : posted;
}

int ScorePost_Outcome() {
    return kept_scores::gOutcome;
}

int ScorePost_Failure() {
    return kept_scores::gFailure;
}

void ScorePost_SetOutcome(int outcome, int failure) {
    // A post of an earlier game's scores does not speak for the game just played.
    const int posting = kept_scores::tPostingGame;
    // A worker posting game 3 while game 4 is current returns here; a thread with no game set (0)
    // passes.
    if (posting != 0 && posting != kept_scores::gGame) return;
    const int why = outcome == kScorePostKept ? failure : int(kOnlineAnswered);
    // Stored before the outcome, so a reader that sees "kept" and then asks for the failure finds
    // the reason already there.
    const int wasWhy = kept_scores::gFailure.exchange(why);
    const int wasOutcome = kept_scores::gOutcome.exchange(outcome);
    const bool changed = wasOutcome != outcome || wasWhy != why;
    // The line the game-over screens show of it, logged once as every online screen's outcome is.
    if (changed && (outcome == kScorePostPosted || outcome == kScorePostKept))
        OnlineMessage_Log(ScorePost_Text(outcome, why).c_str());
}

int ScorePost_BeginGame() {
    kept_scores::gOutcome = kScorePostNone;
    kept_scores::gFailure = kOnlineAnswered;
    // The first game gets 1, which leaves 0 free to mean no game in tPostingGame.
    return ++kept_scores::gGame;
}

int ScorePost_GameSerial() {
    return kept_scores::gGame;
}

// Saves the thread's previous serial so that scopes can nest. The value is per thread, so the
// object must be destroyed on the thread that made it.
ScorePostingGame::ScorePostingGame(int game) : mPrevious(kept_scores::tPostingGame) {
    kept_scores::tPostingGame = game;
}

ScorePostingGame::~ScorePostingGame() {
    kept_scores::tPostingGame = mPrevious;
}

std::string ScorePost_Text(int outcome, int failure) {
    switch (outcome) {
    case kScorePostPending:
        return "Posting your score to the leaderboards...";
    case kScorePostPosted:
        return "Your score is on the leaderboards.";
    case kScorePostKept: {
        if (failure == kOnlineAnswered || failure == kOnlineWaiting)
            return "Your score is kept and posted when the leaderboards answer again.";
        // What happened, as every screen says it, in the middle of the line.
        std::string said = Online_FailureHeadline(failure);
        // The headline follows a colon here, so a leading "The " becomes "the "; other openings
        // keep their capital.
        if (said.rfind("The ", 0) == 0) said[0] = 't';
        if (failure == kOnlineRefused)
            return "Your score is kept and posted once you log in again (Login on the main menu): " + said +
                   ".";
        return "Your score is kept and posted when the leaderboards answer again: " + said + ".";
    }
    default:
        return "";
    }
}
