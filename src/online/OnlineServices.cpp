#include "online/OnlineServices.h"

#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/MenuLeaderboard.h"
#include "menus/MenuPlatform.h"
#include "menus/MenuServices.h"
#include "menus/screens/Challenge.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/screens/OptionScreens.h"
#include "gui/GuiPlatformServices.h"
#include "online/FriendsList.h"
#include "online/Head2Head.h"
#include "online/KeptScores.h"
#include "online/TextEntry.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "gui/GUIUserInterface.h"
#include "online/Leaderboard.h"
#include "online/LeaderboardsMenu.h"
#include "online/LoginScreens.h"
#include "online/OnlineMessages.h"
#include "online/OnlineRequests.h"
#include "online/OnlineSession.h"
#include "online/TournamentListScreen.h"
#include "online/TournamentManager.h"
#include "online/WebClient.h"
#include "engine/Log.h"
#include "host/Http.h"
#include "platform/KeyValueFile.h"
#include "table/TableGlobals.h"
#include "table/TableHudLink.h"
#include "table/TableLinks.h"

#include <openssl/crypto.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

const char* const kLogOutUnconfirmed =
    "You are logged out here, but the service could not be reached to end the session there. It ends "
    "by itself when it expires.";

namespace online_services {

// The application's interface: made by Online_Install, ended by Online_Shutdown. It is no static
// object with a destructor: the exit handlers would end it after the online code's other static
// objects (and the buffers its end releases) are gone, while its worker may still run.
CLumenorLeaderboardInterface* gLeaderboard = nullptr;

// The worker's hooks of the score post: a posted score says so and lets the scores kept from
// earlier games follow (the service answers again).
void ScorePosted() {
    ScorePost_SetOutcome(kScorePostPosted);
    if (gLeaderboard) KeptScores_PostAll(*gLeaderboard);
}

void PostKeptScoresTask() {
    OnlineLock lock(Online_ServiceMutex());
    if (gLeaderboard) KeptScores_PostAll(*gLeaderboard);
}

// Kept scores are tried again a few seconds after the start and then once a minute.
std::chrono::steady_clock::time_point gNextKeptTry =
    std::chrono::steady_clock::now() + std::chrono::seconds(5);

// The game-over screens' line about the last game's score ("ScorePostNotice").
void ShowScorePostNotice() {
    GUIManager* gui = GUIManager::Instance();
    GUIUserInterface* top = gui->GetTopUI();
    GUIControlBase* found = top ? top->FindControlByName("ScorePostNotice") : nullptr;
    auto* label = dynamic_cast<GUITextLabel*>(found ? found : gui->FindControlByName("ScorePostNotice"));
    if (!label) return;
    // While a game is played nothing is known of its score: no line speaks of another game's.
    const std::string text = gGameStarted ? "" : ScorePost_Text(ScorePost_Outcome(), ScorePost_Failure());
    const char* shown = label->GetText();
    if (!shown || text != shown) label->SetText(text.c_str());
}

TournamentManager* Tm() {
    return TournamentManager::GetInstance();
}

Head2HeadFSM* H2h() {
    return Head2HeadFSM::GetInstance();
}

// Whether the text is the words of a request's failure.
bool TellsAFailure(const char* text) {
    for (int kind = kOnlineFirstFailure; kind <= kOnlineLastFailure; ++kind)
        if (Online_FailureText(kind) == text) return true;
    return false;
}

// The service did not confirm a log-out: the player is told once the menus are at rest.
int gLogOutUnconfirmed = 0;

// Whether a game was being played at the last frame (a new one begins when it starts again).
int32_t gGameWasStarted = 0;

// The score last sent to the opponent and the passes since the queue was last looked at.
uint64_t gSentScore = 0;
int gQueuePasses = 0;

} // namespace online_services

void Online_Install() {
    using namespace online_services;
    if (gLeaderboard) return;
    Online_SetMainThread();
    // The settings are read here, on the main thread, before any worker runs; so is the session.
    if (OnlineConfig_Get().Complete()) {
        const int64_t cached = PlayerData_GetUserID(nullptr, 0);
        if (OnlineSession_Load()) {
            const int64_t id = OnlineSession_UserId();
            if (id != cached) {
                char text[32];
                std::snprintf(text, sizeof text, "%lld", (long long)id);
                PlayerData_SetUserID(nullptr);
                PlayerData_SetUserID(text);
            }
        } else if (cached != 0) {
            DebugLog("Online: no session is stored for the account; it must log in again");
            PlayerData_SetUserID(nullptr);
        }
    }
    gLeaderboard = new CLumenorLeaderboardInterface();
    CLumenorLeaderboardInterface* lb = gLeaderboard;
    lb->mPlatform = "pc";
    lb->mGameKey = "sdm";
    lb->InitBoardTable();
    lb->mOnScorePosted = ScorePosted;
    lb->mOnScoreKept = KeptScores_Keep;
    Leaderboard_SetInstance(lb);
    MenuLeaderboard_Set(lb);

    ChallengeLeaderboardHooks challenge{};
    challenge.clearRequestStatus = [] { Leaderboard_Instance()->ClearRequestStatus(); };
    challenge.setActiveUser = [](int user) { Leaderboard_Instance()->SetActiveUser(user); };
    challenge.isOnline = [] { return Leaderboard_Instance()->IsOnline(); };
    challenge.startScorePost = [] { LeaderboardPostState = 1; };
    challenge.setTableLeaderboards = [](int a, int b, int c) {
        Leaderboard_Instance()->SetTableLeaderboards(a, b, c);
    };
    challenge.updateBestScores = [](const int64_t scores[8]) {
        Leaderboard_Instance()->UpdateBestScores(scores);
    };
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
    link.submitScore = [](int, uint64_t) {
        // The game-over screens tell what becomes of the score of an account's game.
        const bool posting = Leaderboard_PostTableScore() && Leaderboard_UserId() != 0;
        ScorePost_SetOutcome(posting ? kScorePostPending : kScorePostNone);
    };
    link.headToHeadState = [] { return H2h()->mStateAtLastStep; };
    link.headToHeadEndScreen = [](uint64_t score) { H2h()->LaunchEndOfH2HScreen(score); };
    gTournamentActive = [] { return Tm()->mInTournamentGame; };
    PBHudLinkHooks hud = PBHudLink();
    hud.tournamentActive = [] { return Tm()->mInTournamentGame; };
    hud.tournamentState = [] { return Tm()->mGameType == 1 ? 1 : 0; };
    hud.drawTournamentTime = [] { Tm()->DrawTimeRemaining(); };
    hud.headToHeadState = [] { return H2h()->mStateAtLastStep; };
    hud.headToHeadOpponentName = []() -> const char* { return H2h()->mOpponentName; };
    hud.headToHeadOpponentScore = [] { return H2h()->mOpponentScore; };
    hud.headToHeadMatchKind = [] { return H2h()->mGameMode; };
    hud.headToHeadMatchTimer = [] { return &H2h()->mMatchTime; };
    hud.headToHeadDrawMatchTime = [] { H2h()->DrawMatchTime(); };
    PBHudLink_SetHooks(&hud);

    MenuServiceHooks services{};
    services.tournamentMode = [] { return Tm()->mInTournamentGame; };
    services.tournamentInit = [] { Tm()->InitTournament(); };
    services.tournamentEndGame = [] { Tm()->EndTournamentGame(); };
    services.leaderboardsOnline = [] {
        return Leaderboard_Instance() ? Leaderboard_Instance()->IsOnline() : 0;
    };
    services.showOnlineNotSetUp = ShowOnlineNotSetUp;
    services.leaderboardsSetActiveUser = [](int controller) {
        if (Leaderboard_Instance()) Leaderboard_Instance()->SetActiveUser(controller);
    };
    services.setHallOfFameFlag = LeaderboardsMenu_SetHallOfFameStart;
    services.headToHeadState = [] { return H2h()->mStateAtLastStep; };
    services.headToHeadMatchMode = [] { return H2h()->mGameMode; };
    services.headToHeadTimeLimit = [] { return H2h()->mMatchTime; };
    services.headToHeadSetTimeLimit = [](int32_t ms) { H2h()->mMatchTime = ms; };
    MenuServices_SetHooks(&services);

    MenuPlatformHooks platform = MenuPlatform();
    platform.headToHeadReset = [] { H2h()->Reset(); };
    platform.headToHeadPlayerCount = [] { H2h()->SQLPlayerCount(); };
    platform.leaderboardsSetup = [](GUIUserInterface* ui, int returning) {
        return LeaderboardsMenu_Setup(ui, returning);
    };
    platform.leaderboardsUpdate = [] { LeaderboardsMenu_Update(); };
    platform.loginSetup = [](GUIUserInterface* ui) { LoginMenu_Setup(0, ui); };
    platform.emailLoginSetup = [](GUIUserInterface* ui) { EnterLoginMenu_Setup(ui); };
    platform.showFriendsList = ShowFriendsList;
    platform.registerOnlineCallbacks = RegisterOnlineMenuCallbacks;
    platform.registerTournamentListCallbacks = [] { RegisterVeskTournamentCallbacks(); };
    platform.tournamentListOpened = TournamentList_Open;
    MenuPlatform_SetHooks(&platform);
    RegisterOnlineMenuCallbacks(); // the menus may have registered theirs before the services came

    GuiPlatformHooks gui{}; // null members keep what is installed
    // The menus' highlight buttons draw the match time only while a timed match runs.
    gui.drawMatchTime = [] {
        if (H2h()->mStateAtLastStep == HEAD2HEAD_STATE_SEND_RECEIVE_SCORE && H2h()->mGameMode != 0)
            H2h()->DrawMatchTime();
    };
    GuiPlatform_SetHooks(&gui);
}

void Online_StepHeadToHead() {
    using namespace online_services;
    if (!online_services::gLeaderboard) return;
    Head2HeadFSM* h = H2h();
    h->RegisterCallbacks();
    // A reset that waited for the mode's requests, once they are done; the menu opens its network
    // after it.
    h->FinishPendingReset();
    if (CMenuManager::Instance()->mCurrentState == MENU_TYPE_HEAD_TO_HEAD && !h->mSocket && !h->mResetPending)
        h->InitNetwork();
    // The queue is looked at about once a second, on the online worker (one look at a time); during
    // a match the own score goes to the opponent when it changes and the opponent's scores are
    // taken, until the game has ended.
    if (h->mState == HEAD2HEAD_STATE_IN_QUEUE && h->mMatchFoundCount == 0 && !h->mPollTicket &&
        ++gQueuePasses >= 60) {
        gQueuePasses = 0;
        auto match = std::make_shared<Head2HeadMatch>();
        h->mPollTicket = h->RunJob(
            "the head-to-head queue",
            [h, match] { return h->FindMatch(match.get()) ? int(kOnlineAnswered) : OnlineRequest_Answer(); },
            [h, match](int answer) {
                h->mPollTicket.reset();
                const bool queueScreen =
                    CMenuManager::Instance()->mCurrentState == MENU_TYPE_GENERIC_OVERLAY &&
                    std::strcmp(gGenericOverlay.title, Head2HeadFSM::kQueueScreenTitle) == 0;
                // The queue screen says so while the service does not answer its looks.
                if (answer != kOnlineAnswered && queueScreen) {
                    const std::string text = Online_FailureText(answer);
                    if (text != gGenericOverlay.mainText) OnlineMessage_Log(text.c_str());
                    std::snprintf(gGenericOverlay.mainText, sizeof gGenericOverlay.mainText, "%s",
                                  text.c_str());
                    GenericOverlay_Refresh();
                }
                if (answer != kOnlineAnswered || match->opponent == 0 ||
                    h->mState != HEAD2HEAD_STATE_IN_QUEUE || h->mMatchFoundCount > 0)
                    return;
                h->TakeMatch(*match);
                // A match found while the queue screen shows is told there at once.
                if (queueScreen) h->LaunchH2HSQueueInfoScreen();
            });
    }
    if (h->mStateAtLastStep == HEAD2HEAD_STATE_SEND_RECEIVE_SCORE && !h->mEnded) {
        const uint64_t score = h->OwnScore();
        if (score != gSentScore && h->SendScore(score)) gSentScore = score;
        h->PollOpponent();
    } else {
        gSentScore = 0;
    }
}

void Online_UpdateFrame() {
    Leaderboard_UpdateFrame();
    TextEntry_Step();
    OnlineJobs_Step();
    LoginMenu_Step();
    // The requests whose screens were left are abandoned, then their screens stop waiting.
    OnlineScreens_Step();
    TournamentList_Step();
    LeaderboardsMenu_Step();
    // A new game: the game-over screens speak of it alone from now on.
    if (gGameStarted && !online_services::gGameWasStarted) ScorePost_BeginGame();
    online_services::gGameWasStarted = gGameStarted;
    online_services::ShowScorePostNotice();
    CLumenorLeaderboardInterface* lb = online_services::gLeaderboard;
    const auto now = std::chrono::steady_clock::now();
    if (lb && now >= online_services::gNextKeptTry) {
        online_services::gNextKeptTry = now + std::chrono::seconds(60);
        // Not while the leaderboards menu asks for its pages: its requests find the worker free.
        const int menu = CMenuManager::Instance()->mCurrentState;
        if (lb->IsOnline() && LeaderboardPostState == 0 && Leaderboard_UserId() != 0 &&
            menu != MENU_TYPE_LEADERBOARDS && menu != MENU_TYPE_LEADERBOARDS_ALT && KeptScores_Any())
            lb->QueueTask(online_services::PostKeptScoresTask);
    }
    CMenuManager* menus = CMenuManager::Instance();
    // (Not in place of a request's connecting state: that screen is told its own answer.)
    if (online_services::gLogOutUnconfirmed && !gCurrentTable && menus->mCurrentState == menus->mNextState &&
        !OnlineMessages_Connecting()) {
        online_services::gLogOutUnconfirmed = 0;
        ShowOnlineMessage(kLogOutUnconfirmed);
    }
    if (OnlineSession_TakeRefusal() && PlayerData_GetUserID(nullptr, 0) != 0) {
        DebugLog("Online: the service no longer knows the session (ended or expired); log in again");
        OnlineSession_Remove();
        OnlineSession_Forget();
        PlayerData_SetUserID(nullptr);
        MenuPlatform().updateLoginButtonText();
        // Told where a message can show: in the menus, not during a table's game; a screen that
        // tells its own request's failure (the refusal, in the words of every refusal) tells it.
        const int next = CMenuManager::Instance()->mNextState;
        const bool toldAlready =
            (next == MENU_TYPE_GENERIC_OVERLAY && online_services::TellsAFailure(gGenericOverlay.mainText)) ||
            (next == MENU_TYPE_TOURNAMENT_LIST && online_services::TellsAFailure(TournamentList_Status()));
        if (!gCurrentTable && !toldAlready) {
            ShowOnlineFailure(kOnlineRefused);
            // An overlay open already (a retry message) is refreshed in place, its button named anew.
            if (CMenuManager::Instance()->mCurrentState == MENU_TYPE_GENERIC_OVERLAY) {
                GenericOverlay_ForceContinue("Continue");
                GenericOverlay_Refresh();
            }
        }
    }
}

void Online_Shutdown() {
    using online_services::gLeaderboard;
    // The requests on their way are abandoned (their exchanges stop) and the online worker ends.
    OnlineJobs_Shutdown();
    if (!gLeaderboard) return;
    gLeaderboard->AbandonRequest();
    // Its worker ends first (inside its destructor); nothing reaches it after this. A request it
    // is waiting on is cut rather than waited for to its time limit.
    MenuLeaderboard_Set(nullptr);
    Leaderboard_SetInstance(nullptr);
    const bool cancelled = Host_HttpCancelled(); // the program's end may have cut them already
    Host_HttpCancelAll();
    // Ended, its worker no longer takes the best scores: those of a game no post took (one that
    // ended a moment ago, one whose post the end kept from starting) are kept to be posted later.
    gLeaderboard->StopWorker();
    gLeaderboard->KeepUnpostedScores();
    delete gLeaderboard;
    gLeaderboard = nullptr;
    if (!cancelled) Host_HttpAllowAgain();
}

void Online_LogOut() {
    // Forgotten here at once; the service is asked to end the session on the online worker, and
    // the player told when it did not confirm.
    auto wipe = [](std::string* h) {
        if (!h->empty()) OPENSSL_cleanse(h->data(), h->size());
        delete h;
    };
    std::shared_ptr<std::string> held(new std::string(OnlineSession_EndHere()), wipe);
    if (held->empty() || !OnlineConfig_Get().Complete()) return;
    OnlineJobs_Start(
        "the log-out",
        [held] {
            if (OnlineSession_EndOnService(held.get())) return int(kOnlineAnswered);
            const int failure = OnlineRequest_Answer();
            return failure != kOnlineAnswered ? failure : int(kOnlineRefused);
        },
        [](int answer) {
            if (answer != kOnlineAnswered) online_services::gLogOutUnconfirmed = 1;
        });
}
