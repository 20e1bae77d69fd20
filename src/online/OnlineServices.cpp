#include "online/OnlineServices.h"

#include "menus/MenuLeaderboard.h"
#include "menus/MenuServices.h"
#include "menus/screens/Challenge.h"
#include "menus/screens/OptionScreens.h"
#include "online/Leaderboard.h"
#include "online/TournamentManager.h"
#include "online/WebClient.h"
#include "table/TableHudLink.h"
#include "table/TableLinks.h"

#include <memory>

namespace online_services {

std::unique_ptr<CLumenorLeaderboardInterface> gLeaderboard;

void ScorePosted() {}

TournamentManager* Tm() {
    return TournamentManager::GetInstance();
}

} // namespace online_services

void Online_Install() {
    using namespace online_services;
    if (gLeaderboard) return;
    OnlineConfig_Get(); // the settings are read here, on the main thread, before any worker runs
    gLeaderboard = std::make_unique<CLumenorLeaderboardInterface>();
    CLumenorLeaderboardInterface* lb = gLeaderboard.get();
    lb->mPlatform = "pc";
    lb->mGameKey = "sdm";
    lb->InitBoardTable();
    lb->mOnScorePosted = ScorePosted;
    Leaderboard_SetInstance(lb);
    MenuLeaderboard_Set(lb);

    ChallengeLeaderboardHooks challenge{};
    challenge.clearRequestStatus = [] { Leaderboard_Instance()->ClearRequestStatus(); };
    challenge.setActiveUser = [](int user) { Leaderboard_Instance()->SetActiveUser(user); };
    challenge.isOnline = [] { return Leaderboard_Instance()->IsOnline(); };
    challenge.startScorePost = [] { LeaderboardPostState = 1; };
    challenge.setTableLeaderboards = [](int a, int b, int c) { Leaderboard_Instance()->SetTableLeaderboards(a, b, c); };
    challenge.updateBestScores = [](const int64_t scores[8]) { Leaderboard_Instance()->UpdateBestScores(scores); };
    Challenge_SetLeaderboard(&challenge);

    TableOnlineLink& link = gTableOnlineLink;
    link.tournamentActive = [] { return Tm()->mInTournamentGame; };
    link.tournamentTimed = [] { return Tm()->mGameType == 1 ? 1 : 0; };
    link.tournamentStartGame = [] { Tm()->StartGame(); };
    link.tournamentUpdateTimer = [] { return Tm()->UpdateGameTimer() ? 1 : 0; };
    link.tournamentEndRequested = [] { return Tm()->mTimerRunning; };
    link.tournamentShowTimesUp = [](int tableId, uint64_t score) {
        Tm()->mTableIdToPost = tableId;
        Tm()->mScoreToPost = int64_t(score);
        Tm()->ShowTimesUp(int64_t(score));
    };
    link.tournamentPostScore = [](int tableId, uint64_t score) {
        Tm()->mTableIdToPost = tableId;
        Tm()->mScoreToPost = int64_t(score);
        Tm()->mTimerRunning = 0;
        Tm()->PostScore();
    };
    link.tournamentStop = [] {
        Tm()->StopWarningSound();
        Tm()->mTimerRunning = 0;
    };
    link.submitScore = [](int, uint64_t) { Leaderboard_PostTableScore(); };
    gTournamentActive = [] { return Tm()->mInTournamentGame; };
    PBHudLinkHooks hud = PBHudLink();
    hud.tournamentActive = [] { return Tm()->mInTournamentGame; };
    hud.tournamentState = [] { return Tm()->mGameType == 1 ? 1 : 0; };
    hud.drawTournamentTime = [] { Tm()->DrawTimeRemaining(); };
    PBHudLink_SetHooks(&hud);

    MenuServiceHooks services{};
    services.tournamentMode = [] { return Tm()->mInTournamentGame; };
    services.tournamentInit = [] { Tm()->InitTournament(); };
    services.tournamentEndGame = [] { Tm()->EndTournamentGame(); };
    services.leaderboardsOnline = [] { return Leaderboard_Instance() ? Leaderboard_Instance()->IsOnline() : 0; };
    services.leaderboardsSetActiveUser = [](int controller) {
        if (Leaderboard_Instance()) Leaderboard_Instance()->SetActiveUser(controller);
    };
    MenuServices_SetHooks(&services);
}

void Online_UpdateFrame() {
    Leaderboard_UpdateFrame();
}
