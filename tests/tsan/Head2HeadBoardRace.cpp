// Two head-to-head clients on loopback end their games while the leaderboard worker posts a board
// score, under ThreadSanitizer: the main thread (each end of game's screen, then the queue left and
// entered again), the online worker (each end of game's statements: the finished packet, records,
// tokens, ratings and the game entry) and the leaderboard worker all go through the one remote SQL
// client and web client, whose shared state the service lock guards. A thread that touches that
// state without the lock is seen only when another one takes the lock in between, so the board
// post starts at a different statement of the end of game in each round. The clients start
// matched (the match through the queue is the online tests' part) and exchange their scores over
// real sockets.
//
// The real online classes run; only the web transport is this program's: it opens each request as
// the service would, answers from a few canned results and keeps what it was sent. It takes no
// lock of its own (its callers hold the service lock), so a caller that skips the lock races here
// as well as in the clients' reply buffers.

#include "online/Head2Head.h"
#include "online/Leaderboard.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"
#include "host/Http.h"
#include "table/TableGlobals.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

extern std::string gOverlayText;

namespace {

std::vector<std::string> gSent; // every statement the service received (under the service lock)

// The board post starts when the end of game's statement of this number (counted from 0 since it
// was set; -1: none waits) has been answered, so that over the rounds the worker comes in at each
// point of an end of game. The leaderboard worker's own statements do not count.
std::atomic<uint32_t> gBoardWorker{0};
int gBoardPostAt = -1;
int gMainStatements = 0;
int gBoardPostsStarted = 0;

void StartBoardPost() {
    gBoardPostAt = -1;
    gBoardPostsStarted += Leaderboard_Instance()->SubmitScore();
}

std::string Param(const std::string& query, const char* name) {
    const std::string key = std::string(name) + "=";
    for (size_t at = 0; (at = query.find(key, at)) != std::string::npos; at += key.size())
        if (at == 0 || query[at - 1] == '&' || query[at - 1] == '?') {
            const size_t begin = at + key.size();
            return query.substr(begin, query.find('&', begin) - begin);
        }
    return {};
}

std::string Unescape(std::string text) {
    for (const auto& [from, to] : {std::pair{"%2B", "+"}, {"%20", " "}, {"%25", "%"}})
        for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, 3, to);
    return text;
}

// The reply of a statement: records of five games (so ratings go by request), the previous
// opponents' ratings, else an empty result.
std::string Result(const std::string& statement) {
    if (statement.rfind("SELECT rating,wins,losses,numGames,tokens", 0) == 0)
        return "5,1,\"1000\",\"2\",\"3\",\"5\",\"1000\",";
    if (statement.rfind("SELECT first8Opponents", 0) == 0) return "1,1,\"1100,1200\",";
    return "0,0,";
}

} // namespace

int Host_HttpGet(const char* url, const HttpGetOptions& options, HttpPieceFn onPiece, void* context, char*,
                 size_t) {
    const OnlineConfig& config = OnlineConfig_Get();
    // The access token travels in a header, never in the address.
    if (options.headerCount < 1 ||
        std::string(options.headers[0]) != "X-Access-Token: " + config.accessToken ||
        std::string(url).find(config.accessToken) != std::string::npos)
        return kHttpFailed;
    const std::string query = url;
    std::string reply;
    if (!Param(query, "postValue2").empty()) {
        // An SQL statement: opened like a reply of the same envelope, answered sealed.
        std::string statement;
        const std::string envelope =
            Unescape(Param(query, "postValue1")) + "&" + Unescape(Param(query, "postValue2"));
        if (WebEnvelope_Open(config, envelope, &statement) != kWebReplyVerified) return kHttpFailed;
        gSent.push_back(statement);
        const std::string sealed = Unescape(WebEnvelope_Seal(config, Result(statement).c_str()));
        reply = Param(sealed, "postValue1") + "&" + Param(sealed, "postValue2");
    } else if (const std::string hex = Param(query, "postValue1"); !hex.empty()) {
        std::string statement;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            statement += char(std::stoi(hex.substr(i, 2), nullptr, 16) ^ config.cipherIv[(i / 2) % 15] ^
                              config.cipherKey[(i / 2) % 15]);
        gSent.push_back(statement);
        reply = "1";
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200)); // the service's time to answer
    if (uint32_t(syscall(SYS_gettid)) != gBoardWorker && gBoardPostAt >= 0 && gMainStatements++ == gBoardPostAt)
        StartBoardPost();
    return onPiece(reply.data(), reply.size(), context) ? kHttpOk : kHttpStopped;
}

namespace {

std::atomic<int64_t> gUser{0};
uint64_t gScoreA = 0, gScoreB = 0;
int gFailures = 0;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "head-to-head race: %s\n", what);
        ++gFailures;
    }
}

template <typename Done> bool WaitFor(Done done) {
    for (int i = 0; i < 25000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(200));
    return done();
}

void Match(Head2HeadFSM& own, const char* ownId, const char* ownName, Head2HeadFSM& opponent,
           int64_t opponentId, const char* opponentName, int role) {
    std::snprintf(own.mOwnUserId, sizeof own.mOwnUserId, "%s", ownId);
    std::snprintf(own.mOwnName, sizeof own.mOwnName, "%s", ownName);
    std::snprintf(own.mOpponentName, sizeof own.mOpponentName, "%s", opponentName);
    own.mOpponentUserId = opponentId;
    own.mRole = role;
    own.mPlayerSlot = role == 1 ? 1 : 0;
    own.mState = own.mStateAtLastStep = HEAD2HEAD_STATE_SEND_RECEIVE_SCORE;
    Head2HeadMatchKey key;
    key.matchId = 42;
    for (int i = 0; i < 32; ++i) key.key[i] = uint8_t(i);
    own.mSocket->SetMatch(opponent.mSocket->mLocalAddress, key, std::atoll(ownId), opponentId);
}

size_t Count(const char* start) {
    OnlineLock lock(Online_ServiceMutex());
    size_t n = 0;
    for (const std::string& s : gSent) n += s.rfind(start, 0) == 0;
    return n;
}

} // namespace

int main() {
    OnlineConfig config;
    config.serviceAddress = "https://service.test";
    config.accessToken = std::string(64, 'a');
    config.cipherKey = "0123456789abcdefghijklmnopqrstuv";
    config.cipherIv = "ivivivivivivivi!";
    config.headToHeadAddress = "127.0.0.1";
    OnlineConfig_Set(config);
    Leaderboard_SetUserIdSource([] { return int64_t(gUser); });
    gCurrentTableId = 12;

    CLumenorLeaderboardInterface lb;
    WaitFor([&] { return lb.mThreadId != 0; });
    gBoardWorker = lb.mThreadId.load();
    lb.InitBoardTable();
    lb.mPlatform = "pc";
    lb.mGameKey = "sdm";
    Leaderboard_SetInstance(&lb);
    const int board = CLumenorLeaderboardInterface::GetLeaderboardId(11, 0);
    lb.SetTableLeaderboards(board, board + 1, board + 2);

    Head2HeadFSM a, b;
    a.mOwnScoreSource = [] { return gScoreA; };
    b.mOwnScoreSource = [] { return gScoreB; };
    for (Head2HeadFSM* fsm : {&a, &b}) {
        fsm->mSocket = new UDPSocket();
        if (!fsm->mSocket->Bind(0)) {
            std::fprintf(stderr, "head-to-head race: no loopback socket\n");
            return 1;
        }
    }
    Match(a, "301", "Ann", b, 302, "O'Neil", 1);
    Match(b, "302", "O'Neil", a, 301, "Ann", 2);

    // The game's end of a player: the board score posted from the given statement of the
    // head-to-head end on (or after the end, when it sent fewer).
    auto EndGame = [&](Head2HeadFSM& fsm, int64_t user, uint64_t score, int postAt) {
        Check(WaitFor([&] { return lb.IsRequestDone() && lb.mWorkerState == IAsyncTask::kWorkerWaiting; }),
              "the board post did not end");
        gUser = user;
        const int64_t best[8] = {int64_t(score)};
        lb.UpdateBestScores(best);
        {
            OnlineLock lock(Online_ServiceMutex());
            gMainStatements = 0;
            gBoardPostAt = postAt;
        }
        fsm.LaunchEndOfH2HScreen(score);
        // The end's statements run on the online worker; back in the queue for the next game once
        // they are done.
        fsm.JoinPost();
        fsm.LeaveQueue();
        fsm.EnterQueue();
        fsm.MarkReady();
        OnlineLock lock(Online_ServiceMutex());
        if (gBoardPostAt >= 0) StartBoardPost();
    };
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        gScoreA = 5000 + round;
        gScoreB = round % 2 ? 9000 : 3000;
        a.mOpponentFinished = b.mOpponentFinished = 0;
        Check(a.SendScore(gScoreA) && b.SendScore(gScoreB), "a score was not sent");
        Check(WaitFor([&] { return a.PollOpponent(), a.mOpponentScore == gScoreB; }), "A lacks B's score");
        Check(WaitFor([&] { return b.PollOpponent(), b.mOpponentScore == gScoreA; }), "B lacks A's score");

        // Each game's end posts its player's board score on the worker while the head-to-head end
        // runs on the main thread, whose game entry then posts on a thread of its own; B's game
        // ends while A's entry may still be posting.
        EndGame(a, 301, gScoreA, round % 12);
        Check(gOverlayText.find("your score is 5,0") != std::string::npos, "A's end of game was not shown");
        Check(WaitFor([&] { return b.PollOpponent(), b.mOpponentFinished == 1; }), "B missed A's end");
        EndGame(b, 302, gScoreB, round % 12);
        a.JoinPost();
        b.JoinPost();
        Check(WaitFor([&] { return lb.IsRequestDone() != 0; }), "the board post did not end");
        const bool aWon = gScoreA > gScoreB;
        Check(a.mResults.front() == (aWon ? "O'Neil,WON" : "O'Neil,LOST"), "A's result");
        Check(b.mResults.front() == (aWon ? "Ann,LOST" : "Ann,WON"), "B's result");
    }

    // Every path reached the service: the board scores, both sides of each game entry, both
    // records and the rating requests' reads of the previous opponents (own and opponent's).
    Check(gBoardPostsStarted == 2 * kRounds, "a board post was refused");
    Check(Count("INSERT INTO sdm_Stourvale_") == 6 * kRounds, "board scores");
    Check(Count("INSERT INTO HeadToHead_SDM.GameEntries") == kRounds, "game entries of A");
    Check(Count("UPDATE HeadToHead_SDM.GameEntries") == kRounds, "game entries of B");
    Check(Count("INSERT INTO HeadToHead_SDM.users") == 2 * kRounds, "records");
    Check(Count("DELETE FROM HeadToHead_SDM.SearchQueue") == 2 * kRounds, "queue rows left");
    Check(Count("INSERT INTO HeadToHead_SDM.SearchQueue") == 2 * kRounds, "queue rows entered");
    Check(Count("UPDATE HeadToHead_SDM.users SET tokens") == kRounds, "the winners' tokens");
    Check(Count("SELECT first8Opponents") == 4 * kRounds, "previous opponents");
    if (gFailures) return 1;
    std::printf("head-to-head race: ok (%zu statements)\n", Count(""));
    return 0;
}
