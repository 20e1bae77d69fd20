// Every online screen of the demo data, as a player meets it, the score post at a game's end
// included, against a web service of the test's own (support/FakeWebService) that fails in each way
// a service fails: what the screen says names what happened, in the same words on every screen, and
// comes within the request's time limit counted in the program's own updates; the frames keep
// coming while it waits (no request runs on the main thread, and the frames go on while the service
// holds a request); Back leaves. And a request a player left is never told on the screen of the
// request asked after it: "ask A, leave it, ask B" with A answered late, failed or never answered,
// B's screen tells B's outcome alone. The online services run as the program installs them; a pass
// is the program's frame (the online phase, head to head, the GUI and the menus) and one update of
// the requests' clock (OnlineStepClock).

#include "OnlineStandIn.h"
#include "OnlineStepClock.h"
#include "support/FakeWebService.h"
#include "menus/ScreenTestSupport.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUISelectableList.h"
#include "gui/GUITextField.h"
#include "gui/GUITextLabel.h"
#include "host/DebugOutput.h"
#include "menus/MenuIds.h"
#include "menus/screens/Challenge.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/screens/OptionScreens.h"
#include "online/FriendsList.h"
#include "online/Head2Head.h"
#include "online/KeptScores.h"
#include "online/Leaderboard.h"
#include "online/LeaderboardsMenu.h"
#include "online/OnlineMessages.h"
#include "online/OnlineRequests.h"
#include "online/OnlineServices.h"
#include "online/OnlineSession.h"
#include "online/TextEntry.h"
#include "online/TournamentListScreen.h"
#include "online/TournamentManager.h"
#include "platform/ControllerButtonMask.h"
#include "platform/KeyValueFile.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableHudLink.h"
#include "table/TableLinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace online_outcomes_test {

using namespace menu_test;
using namespace screen_test;
using online_step_clock::OnlineStepClock;
using Clock = std::chrono::steady_clock;

// The requests' time limits, seconds of the requests' clock (the passes' updates): short where the
// service never answers (its words say so), long where the answer does not depend on time.
constexpr double kLimit = 0.5;
constexpr double kLongLimit = 20.0;
constexpr const char* kAccount = "7171";

// The screens that ask the service, each as a player reaches it from the main menu; and the score
// post of a game that ended, told on the game-over screen.
enum Screen : int {
    kLogin,
    kAddFriend,
    kRemoveFriend,
    kLeaderboards,
    kHeadToHead,
    kTournaments,
    kTournamentList,
    kScorePost
};
constexpr Screen kScreens[] = {kLogin,      kAddFriend,   kRemoveFriend,  kLeaderboards,
                               kHeadToHead, kTournaments, kTournamentList};
constexpr Screen kEveryScreen[] = {kLogin,      kAddFriend,   kRemoveFriend,   kLeaderboards,
                                   kHeadToHead, kTournaments, kTournamentList, kScorePost};
const char* Name(Screen s) {
    static const char* const kNames[] = {"Login",        "Add Friend",  "Remove Friend",   "Leaderboards",
                                         "Head to Head", "Tournaments", "Tournament List", "the score post"};
    return kNames[s];
}
// The table whose game's score is posted, and the score.
constexpr int kTable = 11;
constexpr uint64_t kScore = 4321;

bool Has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Between two quotes after the marker in a statement (the name a friends request asks for).
std::string Quoted(const std::string& statement, const char* marker) {
    const size_t at = statement.find(marker);
    if (at == std::string::npos) return {};
    const size_t open = statement.find('\'', at);
    const size_t close = statement.find('\'', open + 1);
    return open == std::string::npos || close == std::string::npos
               ? ""
               : statement.substr(open + 1, close - open - 1);
}

// The service's answers: every statement of the screens answered as a service with the accounts
// Ann (7173) and Bo (7172) answers it.
std::string Reply(const std::string& path, const std::string& s) {
    if (path == "/login/session.php") return "ok\n7171\n" + std::string(64, 'a') + "\n3600\nEve\n\n\n";
    if (path == "/login/logout.php") return "ok";
    if (Has(s, "SELECT userid,name FROM users WHERE name=") ||
        Has(s, "SELECT userid FROM users WHERE name=")) {
        const std::string name = Quoted(s, "name=");
        const char* id = name == "Ann" ? "7173" : name == "Bo" ? "7172" : nullptr;
        if (!id) return Has(s, "userid,name") ? "2,0," : "1,0,";
        return Has(s, "userid,name") ? std::string("2,1,\"") + id + "\",\"" + name + "\","
                                     : std::string("1,1,\"") + id + "\",";
    }
    if (Has(s, "COUNT(*) FROM friends")) return "1,1,\"0\",";
    if (Has(s, "SELECT friendid FROM friends")) return "1,2,\"7172\",\"7173\",";
    if (Has(s, "VESK_Tournaments.Tournament"))
        return "6,1,\"8\",\"Spring Cup\",\"1,2,3,4,5,6\",\"Dec 1st\",\"Dec 22nd\",\"0\",";
    if (Has(s, "SearchQueue WHERE ready=0")) return "3";
    if (Has(s, "SELECT userid,hiscore FROM")) return "2,1,\"7171\",\"4242\",";
    return "0,0,";
}

// What each kind of failure says, on every screen: the kind's own words, whole.
struct Failure {
    const char* what;
    FakeWebService::Mode mode; // the fake's way to fail (unused for the addresses below)
    int address;               // 0: the fake; 1: a port where nothing listens; 2: a name no server has;
                               // 3: a host that takes no connection; 4: the fake, its certificate not
                               // trusted here
    double limit;
    int kind;                   // the answer whose words the screen says
    const char* words;          // a part of them that names the kind
    const char* said = nullptr; // the service's error answer to every request (mode kAnswer)
};
const Failure kFailures[] = {
    {"a service that says nothing (its TLS handshake stalls)", FakeWebService::kStallHandshake, 0, kLimit,
     kOnlineNoAnswer, "did not answer within 0.5 seconds"},
    {"a service that hangs after the TLS handshake", FakeWebService::kSilent, 0, kLimit, kOnlineNoAnswer,
     "did not answer within 0.5 seconds"},
    {"one byte a second", FakeWebService::kTrickle, 0, kLimit, kOnlineNoAnswer,
     "did not answer within 0.5 seconds"},
    {"a host that takes no connection", FakeWebService::kAnswer, 3, kLimit, kOnlineUnreachable,
     "could not be reached"},
    {"a closed port", FakeWebService::kAnswer, 1, kLongLimit, kOnlineConnectionRefused,
     "refused the connection"},
    {"an unknown host", FakeWebService::kAnswer, 2, kLongLimit, kOnlineUnreachable, "could not be reached"},
    {"a service that closes at once", FakeWebService::kCloseAtOnce, 0, kLongLimit, kOnlineCut,
     "closed the connection before its answer was whole"},
    {"an answer cut in the middle", FakeWebService::kCutAnswer, 0, kLongLimit, kOnlineCut,
     "closed the connection before its answer was whole"},
    {"garbage", FakeWebService::kGarbage, 0, kLongLimit, kOnlineUnreadable,
     "answered in a way that could not be read"},
    {"an answer that is no answer", FakeWebService::kGarbled, 0, kLongLimit, kOnlineUnreadable,
     "answered in a way that could not be read"},
    {"a 3 MB answer that comes slowly", FakeWebService::kHuge, 0, kLongLimit, kOnlineUnreadable,
     "answered in a way that could not be read"},
    {"a 3 MB answer of no stated length", FakeWebService::kHugeUnsized, 0, kLongLimit, kOnlineUnreadable,
     "answered in a way that could not be read"},
    {"HTTP 500", FakeWebService::kStatus500, 0, kLongLimit, kOnlineServiceFailed,
     "failed: it answered with an error of its own"},
    {"HTTP 401", FakeWebService::kStatus401, 0, kLongLimit, kOnlineRefused, "refused the request"},
    {"an expired session", FakeWebService::kSessionExpired, 0, kLongLimit, kOnlineRefused,
     "refused the request"},
    {"a certificate of another name", FakeWebService::kOtherName, 0, kLongLimit, kOnlineOtherName,
     "showed a certificate made for another name"},
    {"a certificate not trusted here", FakeWebService::kAnswer, 4, kLongLimit, kOnlineUntrusted,
     "showed a certificate that this computer does not trust"},
    {"a service too busy to take the request", FakeWebService::kAnswer, 0, kLongLimit, kOnlineBusy, "is busy",
     "error: too many requests"},
    {"a statement the service refuses", FakeWebService::kAnswer, 0, kLongLimit, kOnlineRefused,
     "refused the request", "error: statement refused"},
};

// What a screen says of a failure of that kind: the words of every online screen; the game-over
// screen's line about the score, which tells the same failure in passing.
std::string Expected(Screen s, int kind) {
    return s == kScorePost ? ScorePost_Text(kScorePostKept, kind) : Online_FailureText(kind);
}

// What the program writes to its log, from every thread (no log file is open in these tests);
// still written to standard error as well.
std::mutex gLogMutex;
std::string gLog;
void CollectLog(const char* text, void*) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog += text;
    std::fputs(text, stderr);
}

size_t LogSize() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    return gLog.size();
}

std::string LogSince(size_t at) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    return gLog.substr(std::min(at, gLog.size()));
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class OnlineOutcomesTest : public DemoScreenTest {
protected:
    void SetUp() override {
        DemoScreenTest::SetUp();
        ASSERT_GT(mService.Port(), 0) << "the test's web service did not start";
        ASSERT_GT(mUnanswering.Port(), 0) << "the test's host that takes no connection could not be made";
        {
            std::lock_guard<std::mutex> lock(gLogMutex);
            gLog.clear();
        }
        Host_GetDebugOutputSink(&mSink, &mSinkUser);
        Host_SetDebugOutputSink(CollectLog, nullptr);
        mClock = std::make_unique<OnlineStepClock>();
        std::filesystem::create_directories(mDir.File("data/Silverdrome"));
        mSaved = OnlineConfig_Get();
        OnlineConfig_Set(mService.Config(kLimit));
        mService.SetReplies(Reply);
        Online_Install();
        // The account logged in (its session is the service's business here), with no refusal of
        // the service's that an earlier test's request left to end it.
        OnlineSession_TakeRefusal();
        PlayerData_SetUserID(nullptr);
        PlayerData_SetUserID(kAccount);
        MenuPlatformHooks account{}; // the menus read the stored account as the program's do
        account.storedUserId = []() -> int64_t { return PlayerData_GetUserID(nullptr, 0); };
        MenuPlatform_SetHooks(&account);
        gTournamentList = TournamentListState{};
        TournamentManager::GetInstance()->Reset();
        Head2HeadFSM::GetInstance()->RegisterCallbacks(); // as the program's first update does
        Go(MENU_TYPE_MAIN_MENU);
    }
    void TearDown() override {
        // The requests on their way are abandoned and the services end, as at the program's end;
        // the hooks they installed go with them.
        while (!TextEntry_IsOpen() && Current() != MENU_TYPE_MAIN_MENU && mBacks++ < 8) Back();
        Online_Shutdown();
        mClock.reset();
        KeptScores_Write({});
        ScorePost_SetOutcome(kScorePostNone);
        Leaderboard_ResetFrameState();
        Challenge_SetLeaderboard(nullptr);
        gTableOnlineLink = TableOnlineLink{};
        gTournamentActive = nullptr;
        PBHudLink_SetHooks(nullptr);
        PlayerData_SetUserID(nullptr);
        OnlineSession_Forget();
        LeaderboardFriendCount = 0;
        gTournamentList = TournamentListState{};
        TournamentManager::GetInstance()->Reset();
        OnlineConfig_Set(mSaved);
        Host_SetDebugOutputSink(mSink, mSinkUser);
        // A request made on the main thread would hold the frames for as long as it waits for the
        // service: the web client says so in the log.
        std::lock_guard<std::mutex> lock(gLogMutex);
        EXPECT_EQ(gLog.find("on the main thread"), std::string::npos) << "a request ran on the main thread";
        DemoScreenTest::TearDown();
    }

    // One frame of the program's: an update of the requests' clock, the online phase and head to
    // head, then the GUI and the menus.
    void Pass() {
        mClock->Step(WorkersBusy);
        ++mPasses;
        Online_UpdateFrame();
        Online_StepHeadToHead();
        Step();
    }

    // Whether a worker (the online worker or the leaderboard interface's) has a request on its way.
    static bool WorkersBusy() {
        const CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
        return OnlineJobs_Working() ||
               (lb && (lb->mWorkerState != IAsyncTask::kWorkerWaiting || !lb->mRequestDone));
    }

    // Until the workers have ended what they were asked (their answers set); whether they did.
    static bool WaitForWorkers() {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (WorkersBusy() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return !WorkersBusy();
    }

    // The back key, as a player presses it, and a few frames for it to take effect.
    void Back() {
        PressKey(BUTTON_B);
        for (int i = 0; i < 6; ++i) Pass();
    }

    // The back key (or the message's Continue) until the main menu shows; whether it did. A game's
    // end is left with its table.
    bool BackToMainMenu() {
        if (gCurrentTable) {
            delete gCurrentTable;
            gCurrentTable = nullptr;
            gCurrentTableId = 0;
            Go(MENU_TYPE_MAIN_MENU);
        }
        for (int i = 0; i < 8 && Current() != MENU_TYPE_MAIN_MENU; ++i) {
            if (Current() == MENU_TYPE_GENERIC_OVERLAY && !Shown("BackButton"))
                PressKey(BUTTON_A); // a message: its Continue
            else
                PressKey(BUTTON_B);
            for (int p = 0; p < 6; ++p) Pass();
        }
        return Current() == MENU_TYPE_MAIN_MENU;
    }

    void Type(const char* text) {
        for (const char* c = text; *c; ++c) FocusedTextField->HandleChar(*c);
    }

    // The player's way from the main menu to the screen's request; who tells one request of a
    // screen from another (an account's name, a login's e-mail).
    void Ask(Screen s, const char* who) {
        switch (s) {
        case kLogin: {
            Go(MENU_TYPE_LOGIN);
            Go(MENU_TYPE_EMAIL_LOGIN);
            auto* email = dynamic_cast<GUITextField*>(Named("EmailTextBox"));
            auto* password = dynamic_cast<GUITextField*>(Named("PasswordTextBox"));
            ASSERT_TRUE(email && password);
            email->SetText((std::string(who) + "@x.org").c_str());
            password->SetText("a password");
            Click("LoginSubmitButton");
            break;
        }
        case kAddFriend:
        case kRemoveFriend:
            Go(MENU_TYPE_FRIENDS);
            // A friend is removed from the list the player sees.
            if (s == kRemoveFriend) FriendsList_AddLocal(std::strcmp(who, "Ann") == 0 ? 7173 : 7172, who);
            Press(s == kAddFriend ? "AddFriendCB" : "RmvFriendCB");
            ASSERT_TRUE(TextEntry_IsOpen());
            Type(who);
            FocusedTextField->HandleChar(13);
            break;
        case kLeaderboards:
            Click("LeaderboardsButton");
            break;
        case kHeadToHead:
            Go(MENU_TYPE_HEAD_TO_HEAD);
            break;
        case kTournaments:
            Go(MENU_TYPE_TOURNAMENTS);
            Click("PlayTournamentButton");
            break;
        case kTournamentList:
            Go(MENU_TYPE_TOURNAMENTS);
            Click("TournamentListButton");
            break;
        case kScorePost:
            // A game of the table ends with a score: the game-over screen, and the post the table
            // core asks for.
            OpenTableMenu(kTable);
            CPBPlayerInfo::Instance()->ResetPlayer(0);
            CPBPlayerInfo::Instance()->Record(0).score = kScore;
            Go(MENU_TYPE_GAME_OVER_SCORES);
            ASSERT_TRUE(gTableOnlineLink.submitScore);
            gTableOnlineLink.submitScore(kTable, kScore);
            ASSERT_EQ(ScorePost_Outcome(), kScorePostPending);
            break;
        }
        Pass();
    }

    // What the screen tells of its request: empty while it waits (connecting, loading).
    std::string Told(Screen s) {
        const bool overlay = Current() == MENU_TYPE_GENERIC_OVERLAY && Next() == MENU_TYPE_GENERIC_OVERLAY;
        const std::string message = overlay && std::strcmp(gGenericOverlay.mainText, kOnlineConnecting) != 0
                                        ? gGenericOverlay.mainText
                                        : "";
        switch (s) {
        case kScorePost: {
            const std::string line = TextOf("ScorePostNotice");
            return line == ScorePost_Text(kScorePostPending) ? "" : line;
        }
        case kTournamentList: {
            if (Current() != MENU_TYPE_TOURNAMENT_LIST) return message;
            if (Shown("Tournament_List_Off")) return "rows: " + TextOf("Tournament_List_Off");
            const std::string status = Shown("TournamentListStatus") ? TextOf("TournamentListStatus") : "";
            return status == kOnlineConnecting ? "" : status;
        }
        case kLeaderboards:
            if (Current() == MENU_TYPE_LEADERBOARDS && Next() == Current() && !gLeaderboardsMenu.loading)
                return "shown";
            return message;
        case kHeadToHead: {
            if (!message.empty()) return message;
            const std::string count = Current() == MENU_TYPE_HEAD_TO_HEAD ? TextOf("SelectTableText") : "";
            return Has(count, "IN QUEUE") ? count : "";
        }
        default:
            return message;
        }
    }

    // Frames until the screen tells something (or the seconds passed). A frame's update of the
    // requests' clock waits until the workers have looked at it, so what a screen tells is its
    // worker's finding however busy the machine: past a request's time limit (and the moment its
    // worker has to answer in) the screen no longer waits for its worker and says the service did
    // not answer, and a busy machine's worker must not lose the time it had to the frames.
    //
    // The passes it took, the pass of the request itself counted, go to *passes when given: the
    // updates of the requests' clock from the request to what the screen told; at most maxPasses.
    std::string WaitForTold(Screen s, int* passes = nullptr, int maxPasses = INT_MAX) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        const int first = mPasses - 1;
        std::string told;
        while ((told = Told(s)).empty() && Clock::now() < deadline && mPasses - first < maxPasses) Pass();
        if (passes) *passes = mPasses - first;
        return told;
    }

    // Frames until the request reached the service (its connection came).
    bool WaitForConnection(int before) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (mService.Connections() <= before && Clock::now() < deadline) {
            Pass();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return mService.Connections() > before;
    }

    // Frames until every request is over: none on its way on the online worker or the leaderboard
    // interface's, no connection to the service open.
    bool WaitUntilQuiet() {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        auto busy = [this] {
            const CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
            return OnlineJobs_Pending() || (lb && !lb->mRequestDone) || mService.OpenConnections() > 0;
        };
        while (busy() && Clock::now() < deadline) {
            Pass();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return !busy();
    }

    // Frames until no request of the online worker is on its way.
    bool Settle() {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (OnlineJobs_Pending() && Clock::now() < deadline) {
            Pass();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return !OnlineJobs_Pending();
    }

    bool OnFriendsList(const char* name) {
        for (int i = 0; i < LeaderboardFriendCount; ++i)
            if (std::strcmp(LeaderboardFriends[i].name, name) == 0) return true;
        return false;
    }

    FakeWebService mService;
    UnansweringHost mUnanswering;
    std::unique_ptr<OnlineStepClock> mClock;
    int mPasses = 0;
    OnlineConfig mSaved;
    DebugOutputSink mSink = nullptr;
    void* mSinkUser = nullptr;
    int mBacks = 0;
};

// Each screen against each failure, the score post at a game's end included: its words name what
// happened, and come within the request's time limit counted in the program's updates (not at the
// moment the screen gives up waiting for its worker: the exchange itself ends at its limit); where
// the service never answers, not before that limit. The frames keep coming while it waits (they go
// on while the service holds the request), and Back leaves the message and the screen. Back while a
// request is on its way leaves at once; the request left is never told.
TEST_F(OnlineOutcomesTest, EveryScreenSaysWhatHappenedKeepsDrawingAndLeaves) {
    // The passes after the time limit in which the worker's finding is told: one for the worker
    // to end the exchange, one for the screen to show it, and the score post's start (its request
    // is made a pass or two after the game's end). The screen's own wait for its worker ends 250 ms
    // (16 updates) after the limit.
    constexpr int kTellingPasses = 4;
    constexpr int kScreensOwnWait = OnlineStepClock::UpdatesIn(0.25);
    for (const Screen s : kEveryScreen) {
        SCOPED_TRACE(Name(s));
        if (s != kScorePost) {
            // Back while the service is asked (and holds the request, within a long time limit): the
            // screen is left, and nothing is told afterwards.
            OnlineConfig_Set(mService.Config(kLongLimit));
            mService.SetMode(FakeWebService::kSilent);
            const int before = mService.Connections();
            ASSERT_NO_FATAL_FAILURE(Ask(s, "Bo"));
            ASSERT_TRUE(WaitForConnection(before))
                << "nothing was asked of the service (menu " << Current() << ": " << gGenericOverlay.title
                << " / " << gGenericOverlay.mainText << ")";
            // The frames go on while the service holds the request: none waits for its end.
            for (int i = 0; i < 10; ++i) Pass();
            EXPECT_TRUE(WorkersBusy()) << "a frame waited until the request was over";
            ASSERT_EQ(Told(s), "") << "told before the service answered";
            const int waiting = Current();
            Back();
            EXPECT_NE(Current(), waiting) << "Back did not leave while the service was asked";
            ASSERT_TRUE(BackToMainMenu());
            // Its exchange stops and the request is over; then nothing of it is told.
            ASSERT_TRUE(WaitUntilQuiet()) << "the request left with Back goes on";
            for (int i = 0; i < 10; ++i) Pass();
            EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU)
                << "the request left with Back was told: " << gGenericOverlay.mainText;
        }

        for (const Failure& f : kFailures) {
            SCOPED_TRACE(f.what);
            OnlineConfig c = mService.Config(f.limit);
            if (f.address == 1) c = ClosedServiceConfig(f.limit);
            if (f.address == 2) c.serviceAddress = "https://no-such-host.invalid";
            if (f.address == 3) c = mUnanswering.Config(f.limit);
            if (f.address == 4) c.trustedCertificates.clear();
            OnlineConfig_Set(c);
            mService.SetMode(f.mode);
            if (f.said)
                mService.SetReplies(
                    [said = std::string(f.said)](const std::string&, const std::string&) { return said; });
            // The request is handed to a worker at once when the player asks (no earlier one in
            // its way), so it runs for its whole time limit.
            ASSERT_TRUE(WaitForWorkers());
            const size_t logged = LogSize();
            ASSERT_NO_FATAL_FAILURE(Ask(s, "Bo"));
            int passes = 0;
            const int limit = OnlineStepClock::UpdatesIn(f.limit);
            const std::string told = WaitForTold(s, &passes, limit + 2 * kScreensOwnWait);
            mService.SetReplies(Reply);
            // What the screen showed is in the log, once, as every online screen logs it.
            EXPECT_EQ(Count(LogSince(logged), "Online message: " + told), 1)
                << "the outcome shown is not logged once: " << LogSince(logged);
            EXPECT_TRUE(Has(told, f.words)) << "told: " << told << " (menu " << Current() << ", next "
                                            << Next() << ", overlay: " << gGenericOverlay.mainText << ")";
            EXPECT_EQ(told, Expected(s, f.kind)) << "not the kind's own words";
            EXPECT_LE(passes, limit + kTellingPasses)
                << "told past its time limit of " << limit << " updates";
            if (f.limit == kLimit) EXPECT_GE(passes, limit) << "told before its time limit of " << limit;
            EXPECT_TRUE(BackToMainMenu()) << "Back did not lead out (menu " << Current() << ")";
            // A session the service no longer knows logged the player out: in again for the next.
            if (f.mode == FakeWebService::kSessionExpired) {
                EXPECT_EQ(PlayerData_GetUserID(nullptr, 0), 0) << "still logged in with an expired session";
                PlayerData_SetUserID(kAccount);
            }
            KeptScores_Write({});
        }
    }
}

// What a screen tells of a request the service answered (Reply) as a player asked it.
std::string Success(Screen s) {
    switch (s) {
    case kLogin:
        return "Login Completed.";
    case kAddFriend:
        return "Friend Added";
    case kRemoveFriend:
        return "Friend Removed";
    case kLeaderboards:
        return "shown";
    case kHeadToHead:
        return "3 IN QUEUE";
    case kTournaments:
        return "There are currently no active Tournaments. Please check again soon.";
    case kTournamentList:
        return "rows: Spring Cup";
    case kScorePost:
        return ScorePost_Text(kScorePostPosted);
    }
    return {};
}

// Ask A, leave it, ask B, for every pair of screens (B on A's own screen included): whether the
// service answers A late (after B was asked), fails A (after A was left) or never answers A, B's
// screen tells B's own outcome - B answered, or B failed - and nothing of A takes effect (A's
// friend is neither added nor removed). A B that fails is what shows an outcome of A's, or of no
// request at all, taken for B's: a success told where the service failed. The friends screens ask
// for Ann (A) and Bo (B).
TEST_F(OnlineOutcomesTest, ALeftRequestNeverReachesTheScreenOfTheNextOne) {
    const struct Way {
        const char* what;
        bool held;                   // A is held (else never answered)
        FakeWebService::Mode answer; // how A is answered once let go
        bool beforeB;                // A is let go before B is asked (else once B is asked)
        FakeWebService::Mode b;      // how B is answered
    } ways[] = {
        {"A answered late, B failed", true, FakeWebService::kAnswer, false, FakeWebService::kStatus500},
        {"A failed, B answered", true, FakeWebService::kStatus500, true, FakeWebService::kAnswer},
        {"A never answered, B answered", false, FakeWebService::kSilent, false, FakeWebService::kAnswer},
        {"A never answered, B failed", false, FakeWebService::kSilent, false, FakeWebService::kStatus500},
    };
    // B's outcome takes no time limit's end: a long limit, which a request that held the worker or
    // the service for A's sake would use up.
    OnlineConfig_Set(mService.Config(kLongLimit));
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        const bool bAnswered = w.b == FakeWebService::kAnswer;
        for (const Screen a : kScreens) {
            for (const Screen b : kScreens) {
                SCOPED_TRACE(std::string("A on ") + Name(a) + ", B on " + Name(b));
                LeaderboardFriendCount = 0;
                FriendsList_StoreInSave();
                // A asked, and left once it reached the service.
                if (w.held)
                    mService.Hold(w.answer);
                else
                    mService.SetMode(w.answer);
                const int before = mService.Connections();
                const int askedA = mPasses;
                ASSERT_NO_FATAL_FAILURE(Ask(a, "Ann"));
                ASSERT_TRUE(WaitForConnection(before)) << "A asked nothing of the service";
                ASSERT_EQ(Told(a), "");
                ASSERT_TRUE(BackToMainMenu());
                if (w.held && w.beforeB) mService.Release();
                // B asked of a service that answers it, or fails it.
                mService.SetMode(w.b);
                if (b == kRemoveFriend) FriendsList_AddLocal(7173, "Ann");
                ASSERT_NO_FATAL_FAILURE(Ask(b, "Bo"));
                if (w.held && !w.beforeB) mService.Release();
                const std::string told = WaitForTold(b);
                if (bAnswered)
                    EXPECT_EQ(told, Success(b));
                else
                    EXPECT_TRUE(Has(told, "failed: it answered with an error of its own"))
                        << "told: " << told;
                EXPECT_LT(mPasses - askedA, OnlineStepClock::UpdatesIn(kLongLimit))
                    << "B waited for A's time limit";
                if (b == kAddFriend) {
                    // (A's friend is on the list when A was her removal, which never happened.)
                    const bool annKept = a == kRemoveFriend;
                    EXPECT_EQ(OnFriendsList("Bo"), bAnswered) << "B's friend added: " << OnFriendsList("Bo");
                    EXPECT_EQ(OnFriendsList("Ann"), annKept)
                        << "A's friend on the list: " << OnFriendsList("Ann");
                    EXPECT_EQ(LeaderboardFriendCount, int(bAnswered) + int(annKept));
                }
                if (b == kRemoveFriend) {
                    EXPECT_EQ(OnFriendsList("Bo"), !bAnswered)
                        << "B's friend on the list: " << OnFriendsList("Bo");
                    EXPECT_TRUE(OnFriendsList("Ann")) << "A's friend was removed";
                }
                ASSERT_TRUE(BackToMainMenu()) << "menu " << Current();
                // What the program asks in the background after a login (its friends) is over
                // before the next request is asked.
                ASSERT_TRUE(Settle());
            }
        }
    }
}

// An answer of a request that no screen waits for (the program's own, in the background) is never
// shown in place of the connecting overlay of a request the player waits for: that overlay tells its
// own request's outcome. (The background request runs first on the worker; the player's comes next.)
TEST_F(OnlineOutcomesTest, AnotherRequestsAnswerNeverTakesTheOverlayOfTheOneAwaited) {
    OnlineConfig_Set(mService.Config(kLongLimit));
    mService.SetMode(FakeWebService::kStatus500);
    std::atomic<bool> go{false};
    bool done = false;
    OnlineJobs_Start(
        "a request of the program's own",
        [&go] {
            // It waits, looking at its time limit as a request does.
            while (!go && !OnlineRequest_Current()->TimeIsUp())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return int(kOnlineUnreachable);
        },
        [&done](int answer) {
            ShowOnlineFailure(answer);
            done = true;
        });
    ASSERT_NO_FATAL_FAILURE(Ask(kAddFriend, "Bo"));
    ASSERT_EQ(Current(), MENU_TYPE_GENERIC_OVERLAY);
    go = true;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!done && Clock::now() < deadline) Pass();
    ASSERT_TRUE(done);
    EXPECT_EQ(Told(kAddFriend), "") << "the overlay told another request's answer";
    const std::string told = WaitForTold(kAddFriend);
    EXPECT_TRUE(Has(told, "failed: it answered with an error of its own")) << "told: " << told;
    EXPECT_TRUE(BackToMainMenu());
}

} // namespace online_outcomes_test
