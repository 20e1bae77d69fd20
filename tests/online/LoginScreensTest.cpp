#include "OnlineStandIn.h"

#include "gui/GUITextField.h"
#include "gui/GUITextLabel.h"
#include "gui/GUIScreen.h"
#include "menus/screens/GenericOverlay.h"
#include "online/FriendsList.h"
#include "online/Leaderboard.h"
#include "online/LoginScreens.h"
#include "online/OnlineMessages.h"
#include "online/OnlineServices.h"
#include "online/OnlineSession.h"
#include "platform/ControllerState.h"
#include "platform/KeyValueFile.h"
#include "platform/SaveFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace login_screens_test {

// The frames of the menus while a login (and the requests after it) are on their way.
void Settle() {
    for (int i = 0; i < 200000 && (LoginMenu_Waiting() || OnlineJobs_Pending()); ++i) {
        LoginMenu_Step();
        OnlineJobs_Step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Waits for the leaderboard interface's request.
void WaitDone(CLumenorLeaderboardInterface& lb) {
    for (int i = 0; i < 20000 && !lb.IsRequestDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The e-mail login screen: its two fields and the status label.
struct EmailScreen {
    EmailScreen() {
        email = Add(new GUITextField(&screen), "EmailTextBox");
        password = Add(new GUITextField(&screen), "PasswordTextBox");
        status = Add(new GUITextLabel(), "StatusTextLabel");
        EXPECT_TRUE(EnterLoginMenu_Setup(&screen));
    }
    ~EmailScreen() { FocusedTextField = nullptr; }
    template <typename T> T* Add(T* control, const char* name) {
        control->SetName(name);
        control->SetParent(&screen);
        screen.AddChild(control);
        return control;
    }
    void Type(const char* e, const char* p) {
        email->SetText(e);
        password->SetText(p);
    }
    GUIScreen screen;
    GUITextField* email;
    GUITextField* password;
    GUITextLabel* status;
};

TEST(LoginScreens, InvalidInputNeverReachesTheService) {
    EmailScreen s;
    const struct {
        const char* email;
        const char* password;
        const char* message;
    } cases[] = {
        {"", "", kLoginNeedEmailAndPassword},
        {"a@b", "pw", kLoginNeedEmail},
        {"a@b", "", kLoginNeedEmailAndPassword},
        {"first.last@host", "", kLoginNeedPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        s.Type(c.email, c.password);
        gGenericOverlay.mainText[0] = '\0';
        EnterLoginMenu_Submit();
        EXPECT_STREQ(gGenericOverlay.mainText, c.message);
    }
    // The hints follow the typing; a "." before the "@" counts.
    s.Type("x.y@z", "");
    EnterLoginMenu_UpdateStatus();
    EXPECT_STREQ(s.status->GetText(), "Enter a password.");
    s.Type("xy@z", "");
    EnterLoginMenu_UpdateStatus();
    EXPECT_STREQ(s.status->GetText(), "Enter a valid email.");
}

// While a field of the e-mail login has the focus the keys type into it alone; the screen closed
// with a field focused (left by Back, or closed under a message) gives the menus the keys back.
// Before, the menus took no key after it.
TEST(LoginScreens, ClosedWhileAFieldTypesTheScreenGivesTheMenusTheirKeysBack) {
    const int32_t saved = gInputMode;
    gInputMode = 0;
    for (const bool inPassword : {false, true}) {
        SCOPED_TRACE(inPassword ? "the password typed into" : "the e-mail typed into");
        auto* screen = new GUIScreen;
        auto* email = new GUITextField(screen);
        auto* password = new GUITextField(screen);
        for (auto [field, name] : {std::pair{email, "EmailTextBox"}, {password, "PasswordTextBox"}}) {
            field->SetName(name);
            field->SetParent(screen);
            screen->AddChild(field);
        }
        ASSERT_TRUE(EnterLoginMenu_Setup(screen));
        if (inPassword) EnterLoginMenu_SwitchField();
        ASSERT_EQ(FocusedTextField, inPassword ? password : email);
        ASSERT_EQ(gInputMode, 3);
        delete screen;
        EXPECT_EQ(FocusedTextField, nullptr);
        EXPECT_EQ(gInputMode, 0) << "the menus take no keys after the e-mail login closed";
    }
    gInputMode = saved;
}

TEST(LoginScreens, WithoutTheServiceTheLoginSaysSo) {
    const OnlineConfig saved = OnlineConfig_Get();
    OnlineConfig_Set(OnlineConfig{});
    CLumenorLeaderboardInterface lb;
    Leaderboard_SetInstance(&lb);
    EmailScreen s;
    s.Type("pat@x.org", "secret");
    EnterLoginMenu_Submit();
    EXPECT_EQ(std::string(gGenericOverlay.mainText), Online_FailureText(kOnlineOffline));
    EXPECT_EQ(s.password->GetText()[0], '\0');
    Leaderboard_SetInstance(nullptr);
    OnlineConfig_Set(saved);
}

TEST(LoginScreens, ALoginStoresTheAccountWhoseScoresArePostedAndLogOutForgetsIt) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    service->Sql("leaderboards", "DELETE FROM friends");
    service->Sql("leaderboards", "DELETE FROM sdm_Stourvale_all_fwd");
    ASSERT_TRUE(service->AddAccount(4242, "Pat", "pat@x.org", "secret pass"));
    CLumenorLeaderboardInterface lb;
    lb.InitBoardTable();
    lb.mPlatform = "pc";
    lb.mGameKey = "sdm";
    Leaderboard_SetInstance(&lb);
    PlayerData_SetUserID(nullptr);
    {
        EmailScreen s;
        s.Type("pat@x.org", "secret pass");
        EnterLoginMenu_Submit();
        EXPECT_STREQ(gGenericOverlay.mainText, kOnlineConnecting);
        Settle();
        EXPECT_STREQ(gGenericOverlay.mainText, "Login Completed.");
        EXPECT_EQ(s.password->GetText()[0], '\0'); // the typed password is gone from the screen
        EXPECT_EQ(gLeaderboardAccount.password[0], '\0');
    }
    EXPECT_EQ(PlayerData_GetUserID(nullptr, 0), 4242);
    // The session (not the password) is kept in the save folder, for its owner's eyes only.
    EXPECT_EQ(OnlineSession_UserId(), 4242);
    char folder[1024];
    const std::string path = std::string(GetSaveDirectory(folder, sizeof folder)) + "OnlineSession.txt";
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream file(path);
    const std::string kept((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(kept.find("userID=4242\n"), std::string::npos);
    EXPECT_EQ(kept.find("secret"), std::string::npos);
    // Stored again, the session's file keeps no earlier token beside it.
    ASSERT_EQ(OnlineSession_Save(), 1);
    const std::string previous = path + ".prev";
    EXPECT_NE(stat(previous.c_str(), &st), 0) << previous;
    ASSERT_EQ(LeaderboardFriendCount, 1);
    EXPECT_STREQ(LeaderboardFriends[0].name, "Pat");

    // A game's score goes to the boards under the account that logged in.
    const int board = CLumenorLeaderboardInterface::GetLeaderboardId(11, 0);
    lb.SetTableLeaderboards(board, board + 1, board + 2);
    const int64_t scores[8] = {31337};
    lb.UpdateBestScores(scores);
    ASSERT_TRUE(lb.SubmitScore());
    WaitDone(lb);
    EXPECT_EQ(service->Sql("leaderboards", "SELECT hiscore FROM sdm_Stourvale_all_fwd WHERE userid=4242"),
              "31337");

    LoginMenu_LogOut();
    Settle();
    EXPECT_EQ(PlayerData_GetUserID(nullptr, 0), 0);
    EXPECT_EQ(LeaderboardFriendCount, 0);
    EXPECT_EQ(OnlineSession_UserId(), 0);
    EXPECT_NE(stat(path.c_str(), &st), 0) << "the session is gone from the save folder";
    EXPECT_NE(stat(previous.c_str(), &st), 0) << "so is the one it replaced";

    // A session the service ends (or lets expire) logs the player out at the next frame, and the
    // player is told.
    {
        EmailScreen s;
        s.Type("pat@x.org", "secret pass");
        EnterLoginMenu_Submit();
        Settle();
    }
    ASSERT_EQ(PlayerData_GetUserID(nullptr, 0), 4242);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    service->Sql("Service", "DELETE FROM sessions");
    lb.UpdateBestScores(scores);
    ASSERT_TRUE(lb.SubmitScore());
    WaitDone(lb);
    EXPECT_EQ(lb.mRequestFailed, 1);
    Online_UpdateFrame();
    EXPECT_EQ(PlayerData_GetUserID(nullptr, 0), 0);
    EXPECT_EQ(OnlineSession_UserId(), 0);
    EXPECT_NE(stat(path.c_str(), &st), 0);
    EXPECT_EQ(std::string(gGenericOverlay.mainText), Online_FailureText(kOnlineRefused));
    Settle();
    Leaderboard_SetInstance(nullptr);
}

// A login the service does not answer: Back leaves it while it waits (nothing is told), and
// asked again it says after the time limit that the service did not answer.
TEST(LoginScreens, ALoginTheServiceDoesNotAnswerCanBeLeftAndIsTold) {
    const OnlineConfig saved = OnlineConfig_Get();
    SilentService silent;
    OnlineConfig_Set(silent.Config(0.5));
    CLumenorLeaderboardInterface lb;
    lb.InitBoardTable();
    Leaderboard_SetInstance(&lb);
    {
        EmailScreen s;
        s.Type("pat@x.org", "secret pass");
        EnterLoginMenu_Submit();
        ASSERT_TRUE(LoginMenu_Waiting());
        EXPECT_STREQ(gGenericOverlay.mainText, kOnlineConnecting);
        gGenericOverlay.back.CallPress(); // Back on the connecting overlay
        LoginMenu_Step();
        EXPECT_FALSE(LoginMenu_Waiting());
        EXPECT_STREQ(gGenericOverlay.mainText, kOnlineConnecting) << "nothing more is told";
        EXPECT_EQ(gLeaderboardAccount.password[0], '\0');

        s.Type("pat@x.org", "secret pass");
        EnterLoginMenu_Submit();
        const auto start = std::chrono::steady_clock::now();
        Settle();
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.5);
        EXPECT_EQ(std::string(gGenericOverlay.mainText), Online_FailureText(kOnlineNoAnswer));
        EXPECT_EQ(PlayerData_GetUserID(nullptr, 0), 0);
    }
    WaitDone(lb);
    Leaderboard_SetInstance(nullptr);
    OnlineConfig_Set(saved);
}

// A login the service cannot take now (here: the account's share of the service's work is spent for
// a while) is told in the words of a busy service, never as wrong passwords.
TEST(LoginScreens, ALoginTheServiceCannotTakeNowIsToldItIsBusy) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    ASSERT_TRUE(service->AddAccount(4444, "Ada", "ada@x.org", "ada's password"));
    service->Sql("Service", "REPLACE INTO budgets (subject, used, stamp, honest) VALUES ('a4444', 1000, "
                            "UNIX_TIMESTAMP(), 0)");
    CLumenorLeaderboardInterface lb;
    lb.InitBoardTable();
    Leaderboard_SetInstance(&lb);
    {
        EmailScreen s;
        s.Type("ada@x.org", "ada's password");
        EnterLoginMenu_Submit();
        Settle();
    }
    const std::string shown = gGenericOverlay.mainText;
    EXPECT_NE(shown.find(" is busy: try again in "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("password"), std::string::npos) << shown;
    EXPECT_EQ(PlayerData_GetUserID(nullptr, 0), 0);
    service->Sql("Service", "DELETE FROM budgets WHERE subject='a4444'");
    Leaderboard_SetInstance(nullptr);
}

// The login and the friends requests print nothing on the player's terminal.
TEST(LoginScreens, TheRequestsPrintNothingOnTheTerminal) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    ASSERT_TRUE(service->AddAccount(4343, "Kim", "kim@x.org", "kim's password"));
    CLumenorLeaderboardInterface lb;
    lb.InitBoardTable();
    Leaderboard_SetInstance(&lb);
    testing::internal::CaptureStdout();
    {
        EmailScreen s;
        s.Type("kim@x.org", "not kim's password");
        EnterLoginMenu_Submit();
        Settle();
    }
    AddFriendByName("Nobody");
    Settle();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "");
    Leaderboard_SetInstance(nullptr);
    OnlineSession_Forget();
}

} // namespace login_screens_test
