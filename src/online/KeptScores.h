#pragma once

#include "online/OnlineRequests.h"

#include <cstdint>
#include <string>
#include <vector>

class CLumenorLeaderboardInterface;

// Scores of finished games that the leaderboards could not take when the game ended (the service
// away, a request that failed): kept in the save folder's "OnlineScores.txt", one
// "<account id> <board> <score>" a line (mode 0600), and posted once the service answers again,
// for the account that played them only. The game-over screens say which became of the last
// game's score.

struct KeptScore {
    int64_t userId = 0;
    std::string board; // "sdm_" and the board's name with its variant suffix
    int64_t score = 0;
};

// The kept scores; a line that is not one (or names no board of this game) is left out, with a
// log line.
std::vector<KeptScore> KeptScores_Read();
// Stores the scores (removes the file when there are none); 1 on success.
int KeptScores_Write(const std::vector<KeptScore>& scores);
// Adds one score to the file (the worker's hook when a post failed); the last game's outcome
// becomes "kept", for the failure of the post that runs (the current request's).
void KeptScores_Keep(int64_t userId, const char* board, int64_t score);
// Whether scores are kept (read once from the file, then followed).
bool KeptScores_Any();

// On the leaderboard worker (the service lock taken): posts the scores kept for the account now
// logged in, oldest first, and keeps what the service did not take. The number posted, -1 when
// the service failed.
int KeptScores_PostAll(CLumenorLeaderboardInterface& lb);

// What became of the last game's score, for the game-over screens.
enum ScorePostOutcome : int {
    kScorePostNone = 0,    // no score was posted since the program started
    kScorePostPending = 1, // on its way
    kScorePostPosted = 2,  // on the leaderboards
    kScorePostKept = 3,    // kept to be posted later
};
int ScorePost_Outcome();
// Why the last game's score was kept: the post's failure (OnlineRequests.h), kOnlineAnswered when
// none is known (the program's end kept it).
int ScorePost_Failure();
// Sets the outcome of the game just played, with the post's failure when it was kept; on a worker
// posting an earlier game's scores (ScorePostingGame) it changes nothing.
void ScorePost_SetOutcome(int outcome, int failure = kOnlineAnswered);
// A new game began: nothing is known of its score yet. Answers the game's serial number.
int ScorePost_BeginGame();
int ScorePost_GameSerial();
// While it lives, the thread posts the scores of that game (a serial number; 0: of none).
class ScorePostingGame {
public:
    explicit ScorePostingGame(int game);
    ~ScorePostingGame();
    ScorePostingGame(const ScorePostingGame&) = delete;
    ScorePostingGame& operator=(const ScorePostingGame&) = delete;

private:
    int mPrevious;
};
// The line the game-over screens show for an outcome (empty for none); a kept score's says why, in
// the words every online screen tells that failure in, and what makes it go (a new login, when the
// service refused the request).
std::string ScorePost_Text(int outcome, int failure = kOnlineAnswered);
