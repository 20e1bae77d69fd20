// The main-thread side of the leaderboards: the score post after a table game, carried out step
// by step in the per-frame leaderboard phase, and the page request of the leaderboards menu.

#include "online/Leaderboard.h"

#include "online/OnlineMessages.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

// Step of the score post: 0 idle, 1 scores recorded, 2 session opened, 3 post queued, then 0
// again.
int32_t LeaderboardPostState = 0;
int32_t LeaderboardReplyPending = 0;
// Raised by Leaderboard_UpdateFrame once the pending page request is done, and lowered when a new
// one is queued.
int32_t LeaderboardReplyReady = 0;

void Leaderboard_ResetFrameState() {
    LeaderboardPostState = 0;
    LeaderboardReplyPending = 0;
    LeaderboardReplyReady = 0;
}

int Leaderboard_PostTableScore() {
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    if (!lb) return 0;
    int group = 0;
    for (int i = 0; i < kLeaderboardTableCount; ++i)
        if (LeaderboardTableIds[i] == gCurrentTableId) group = i + 22;
    lb->ClearRequestStatus();
    int64_t scores[8] = {};
    lb->SetActiveUser(gCurrentTable ? gCurrentTable->mCurrentPlayer : 0);
    const int players = gCurrentTable ? gNumPlayers : 0;
    if (lb->IsOnline() && players > 0) {
        int64_t best = 0;
        for (int p = 0; p < players && p < 8; ++p) {
            const int64_t s = int64_t(gCurrentTable->GetPlayerScore(p));
            if (s > best) best = s;
        }
        if (best != 0) {
            LeaderboardPostState = 1;
            const int current = gCurrentTable->mCurrentPlayer;
            // The best score of all players goes under the current player: 500, 900 and 700 with
            // player 0 up gives scores[0] = 900.
            scores[current >= 0 && current < 8 ? current : 0] = best;
        } else if (LeaderboardPostState == 0) {
            return 0;
        }
    } else if (LeaderboardPostState == 0) {
        return 0;
    }
    // Chosen before the update, which writes to the selected boards. Group 22 gives boards 66, 67
    // and 68.
    lb->SetTableLeaderboards(group * 3, group * 3 + 1, group * 3 + 2);
    lb->UpdateBestScores(scores);
    return 1;
}

int Leaderboard_UpdateFrame() {
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    if (!lb) return 0;
    lb->Update();
    // Going offline holds the post at its step instead of dropping it; the pending reply waits as
    // well.
    if (LeaderboardPostState != 0 && !lb->IsOnline()) return 0;
    switch (LeaderboardPostState) {
    case 1:
        if (!lb->OpenSession(0, 0)) {
            LeaderboardPostState = 0;
            return 1;
        }
        LeaderboardPostState = 2;
        break;
    case 2:
        // If the worker cannot take the post yet, the state stays 2 and the next frame tries
        // again.
        if (lb->IsRequestDone() && lb->SubmitScore()) LeaderboardPostState = 3;
        break;
    case 3:
    case 4:
        if (lb->IsRequestDone()) {
            lb->CloseSession(0);
            LeaderboardPostState = 0;
        }
        break;
    default: break;
    }
    if (LeaderboardReplyPending == 1 && lb->IsRequestDone()) {
        LeaderboardReplyPending = 0;
        LeaderboardReplyReady = 1;
    }
    return 1;
}

int LeaderboardRequestOpen(int activeUser, int boardKey, int firstRank, int lastRank, int type, int span,
                           int aroundPlayer) {
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    if (!lb) return 0;
    // In mode 5 boardKey is already a group, so 4 with span 1 is board 13; otherwise it is a table
    // id, and table 11 with span 1 is board 67.
    const int board = gGameMode == 5 ? boardKey * 3 + span : CLumenorLeaderboardInterface::GetLeaderboardId(boardKey, span);
    lb->SetActiveUser(activeUser);
    LeaderboardFriends_EnsureMe(1);
    if (!lb->IsOnline()) {
        ShowOnlineFailure(kOnlineOffline);
        return 0;
    }
    lb->SelectLeaderboard(board);
    lb->mMode = type;
    int queued;
    if (aroundPlayer)
        queued = lb->RequestScoresAroundPlayer(board);
    else if (type == 0)
        queued = lb->RequestScorePage(firstRank, lastRank, board);
    else
        queued = lb->RequestFriendScores(board, type == 1 ? 1 : 0);
    // A refused request leaves the reply flags alone, so an earlier request still pending can
    // complete.
    if (!queued) return 0;
    LeaderboardReplyPending = 1;
    LeaderboardReplyReady = 0;
    return 1;
}
