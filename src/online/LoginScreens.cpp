#include "online/LoginScreens.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "gui/GUITextField.h"
#include "gui/GUITextLabel.h"
#include "gui/GUIUserInterface.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/MenuServices.h"
#include "menus/screens/GenericOverlay.h"
#include "online/FriendsList.h"
#include "online/Leaderboard.h"
#include "online/LeaderboardsMenu.h"
#include "online/OnlineGameSetup.h"
#include "online/OnlineMessages.h"
#include "online/OnlineServices.h"
#include "online/OnlineSession.h"
#include "online/TournamentListScreen.h"
#include "online/TournamentSetupScreens.h"
#include "online/WebClient.h"
#include "platform/ControllerState.h"
#include "platform/KeyValueFile.h"
#include "platform/SaveFiles.h"
#include "engine/Log.h"
#include "engine/Str.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

const char* const kLoginNeedEmailAndPassword = "You must enter a valid email address and a password.";
const char* const kLoginNeedEmail = "You must enter a valid email address.";
const char* const kLoginNeedPassword = "You must enter a password.";

namespace login_screens {

struct LoginMenuState {
    GUITextLabel* loginText = nullptr;
    GUIButtonGeneric* buttons[4] = {};
    int page = -1;
} gLogin;

struct EnterLoginMenuState {
    GUITextField* email = nullptr;
    GUITextField* password = nullptr;
    GUITextLabel* status = nullptr;
    int busy = 0;
    int savedInputMode = 0;
} gEnter;

CMenuManager* Menus() {
    return CMenuManager::Instance();
}

template <typename T> T* Find(GUIUserInterface* screen, int type, const char* name) {
    return dynamic_cast<T*>(screen->FindControl(type, name));
}

bool ValidEmail(const char* email) {
    return email && *email && std::strchr(email, '@') && std::strchr(email, '.');
}

void SetStatus(const char* text) {
    if (gEnter.status) gEnter.status->SetText(text);
}

void LogOutCB(void*) {
    LoginMenu_LogOut();
}

void RequestMenu(int menu) {
    Menus()->SetNextState(menu);
}

// A login on its way: its ticket (the time limit from the player's press), whether the worker took
// it, and the account id the worker writes.
struct LoginWait {
    OnlineTicketPtr ticket;
    bool active = false;
    bool queued = false;
    int64_t userId = 0;
} gLoginWait;

} // namespace login_screens

void LoginMenu_ShowPageAddress(const char* what, const std::string& url) {
    if (OnlineConfig_Get().serviceAddress.empty()) {
        ShowOnlineFailure(kOnlineOffline);
        return;
    }
    // The address is always shown: a desktop without a browser (or whose opener fails later)
    // still lets the player open it elsewhere.
    const MenuServiceHooks& services = MenuServices();
    const int asked = services.openExternal && services.openExternal(url.c_str()) ? 1 : 0;
    const std::string path = url.substr(0, url.find('?'));
    DebugLog("Online: %s: %s %s", what,
             asked ? "the web browser was asked to open" : "no web browser to open", path.c_str());
    char text[768];
    std::snprintf(text, sizeof text, "%s\n%s",
                  asked ? "Your web browser opens this address (open it yourself if it does not):"
                        : "No web browser could be opened. Open this address in a web browser:",
                  url.c_str());
    ShowOnlineMessage(text);
}

std::string LoginMenu_FailureText(int answer, int64_t number, const std::string& resetUrl) {
    char text[768] = "";
    switch (answer) {
    case kOnlineLoginBadPassword:
        // The last try before a wait: the player is warned.
        if (number == 1)
            std::snprintf(text, sizeof text,
                          "%s One try is left: after another wrong password, logins to this "
                          "account must wait a while.",
                          kLoginBadPassword);
        else
            std::snprintf(text, sizeof text, "%s", kLoginBadPassword);
        break;
    case kOnlineLoginTooManyTries: {
        char wait[64] = "a while";
        if (number >= 0 && number < 120)
            std::snprintf(wait, sizeof wait, "%lld second%s", (long long)number, number == 1 ? "" : "s");
        else if (number >= 120 && number < 7200)
            std::snprintf(wait, sizeof wait, "%lld minutes", (long long)((number + 59) / 60));
        else if (number >= 7200)
            std::snprintf(wait, sizeof wait, "%lld hours", (long long)((number + 3599) / 3600));
        std::snprintf(text, sizeof text,
                      "Too many wrong passwords: please wait %s before you try again, or reset your password "
                      "at this address:\n%s",
                      wait, resetUrl.c_str());
        break;
    }
    case kOnlineLoginBusy:
        // Not a wrong password: the service did not take the login in time.
        return Online_BusyText(number);
    default:
        break;
    }
    return text;
}

namespace login_screens {

// The login request's outcome as the player sees it; false when nothing is shown.
bool ShowFailure(const CLumenorLeaderboardInterface* lb, bool queued) {
    const char* message = queued && lb ? lb->mLoginMessage : nullptr;
    if (!message) {
        ShowOnlineMessage("Login Failed.");
    } else if (message == kLoginNotRegistered) {
        return false; // nothing shown
    } else if (message == kLoginNotActivated) {
        ShowOnlineMessage(
            "Login Failure. Account has not been activated. To Activate your account please press "
            "the link in the activation email.");
    } else if (lb->mLoginAnswer == kOnlineLoginBadPassword || lb->mLoginAnswer == kOnlineLoginTooManyTries ||
               lb->mLoginAnswer == kOnlineLoginBusy) {
        if (lb->mLoginAnswer == kOnlineLoginTooManyTries)
            DebugLog("Login: too many wrong passwords; the service asks for a wait of %d seconds",
                     int(std::min<int64_t>(lb->mLoginNumber, INT32_MAX)));
        ShowOnlineMessage(LoginMenu_FailureText(lb->mLoginAnswer, lb->mLoginNumber,
                                                OnlineConfig_Url("/login/resetPassword.php"))
                              .c_str());
    } else {
        ShowOnlineMessage(message);
    }
    return true;
}

// A failed login is told over the e-mail login screen, whose fields the message's Continue goes
// back to (the player may try again); one told nothing of leaves the connecting overlay at once.
// The login screens stay open: closing them now would take the message away unseen.
void EndFailedLogin(bool shown) {
    CMenuManager* menus = Menus();
    if (!shown && menus->mCurrentState == MENU_TYPE_GENERIC_OVERLAY &&
        menus->mNextState == menus->mCurrentState)
        menus->BackToPrevMenu();
}

// The typed password does not stay in the screen's field once it has been handed on.
void WipePasswordField() {
    if (!gEnter.password) return;
    OPENSSL_cleanse(gEnter.password->mText, sizeof gEnter.password->mText);
}

void MoveFocus(GUITextField* from, GUITextField* to) {
    from->SetHighlighted(0);
    to->SetHighlighted(1);
}

} // namespace login_screens

void RegisterOnlineMenuCallbacks() {
    using namespace login_screens;
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("FacebookLoginCB", nullptr, [](void*) { LoginMenu_Close(0); });
    gui->RegisterPressCallback("FacebookLogOutCB", nullptr, LogOutCB);
    gui->RegisterPressCallback("CreateAccountCB", nullptr, [](void*) {
        LoginMenu_ShowPageAddress("creating an account", RegistrationPageUrl(nullptr));
    });
    gui->RegisterPressCallback("LaunchKSCB", nullptr, [](void*) {});
    gui->RegisterPressCallback("LoginCB", nullptr, [](void*) { RequestMenu(MENU_TYPE_EMAIL_LOGIN); });
    gui->RegisterPressCallback("DontLoginCB", nullptr, [](void*) { LoginMenu_Close(0); });
    gui->RegisterPressCallback("PostFBScoreCB", nullptr, [](void*) { RequestMenu(MENU_TYPE_HIGH_SCORES); });
    gui->RegisterPressCallback("DontPostFBScoreCB", nullptr,
                               [](void*) { RequestMenu(MENU_TYPE_HIGH_SCORES); });
    gui->RegisterPressCallback("PrivacyPolicyCB", nullptr,
                               [](void*) { RequestMenu(MENU_TYPE_PRIVACY_POLICY); });
    gui->RegisterPressCallback("UserAgreementCB", nullptr,
                               [](void*) { RequestMenu(MENU_TYPE_USER_AGREEMENT); });
    gui->RegisterPressCallback("LBMGamerTagCB", nullptr, [](void*) {});
    gui->RegisterPressCallback("PostFBConfirm", nullptr, [](void*) { RequestMenu(MENU_TYPE_HIGH_SCORES); });
    gui->RegisterPressCallback("ResetPasswordCB", nullptr, [](void*) {
        LoginMenu_ShowPageAddress("resetting the password", OnlineConfig_Url("/login/resetPassword.php"));
    });
    gui->RegisterPressCallback("EnterLoginSelectCB", nullptr, [](void*) { EnterLoginMenu_Submit(); });
    // The friends screen from the main menu: without a service or an account the player is told.
    gui->RegisterPressCallback("OnlineFriendsCB", nullptr, [](void*) {
        CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
        if (!lb || !lb->IsOnline())
            ShowOnlineFailure(kOnlineOffline);
        else if (PlayerData_GetUserID(nullptr, 0) == 0)
            RequestMenu(MENU_TYPE_LOGIN);
        else
            RequestMenu(MENU_TYPE_FRIENDS);
    });
    // The tournaments from the main menu (and back from their list): the list, playing the
    // running tournament, hosting and finding one. Their screens' way back leads to the main
    // menu, not to the tournament's table select the list's front-end mode would choose.
    gui->RegisterPressCallback("OnlineTournamentsCB", nullptr, [](void*) {
        Menus()->mFrontEndMode = kFrontEndMainMenu;
        RequestMenu(MENU_TYPE_TOURNAMENTS);
    });
    RegisterFriendsCallbacks();
    RegisterTournamentSetupCallbacks();
    // The list's own callbacks are registered again each time the list opens; its way in
    // ("BackToVESKMenuCB") is needed before that.
    RegisterVeskTournamentCallbacks();
    RegisterLeaderboardsMenuCallbacks();
    RegisterOnlineGameCallbacks();
}

void LoginMenu_LogOut() {
    // Logging out ends the session on the service and forgets the account here: the session, the
    // stored id (and with it the friends list's count). The player is told when the service did
    // not confirm the end.
    Online_LogOut();
    PlayerData_SetUserID(nullptr);
    LogOut();
    LeaderboardFriendCount = 0;
    if (GUIButtonGeneric* button =
            dynamic_cast<GUIButtonGeneric*>(GUIManager::Instance()->FindControl(19, "mmLoginButton"))) {
        button->SetText("Login");
        button->SetReleaseCallback(
            GUICallback(nullptr, [](void*) { login_screens::RequestMenu(MENU_TYPE_LOGIN); }));
    }
    if (login_screens::Menus()->mCurrentState == MENU_TYPE_LOGIN) LoginMenu_Close(0);
}

int LoginMenu_Setup(int returning, GUIUserInterface* screen) {
    using namespace login_screens;
    if (!screen) return 0;
    gLogin.loginText = Find<GUITextLabel>(screen, 24, "LoginText");
    static const char* const kNames[4] = {"LoginButton1", "LoginButton2", "LoginButton3", "LoginButton4"};
    for (int i = 0; i < 4; ++i) gLogin.buttons[i] = Find<GUIButtonGeneric>(screen, 19, kNames[i]);
    if (!returning) gLogin.page = 0;
    LoginMenu_ShowPage(gLogin.page);
    return 1;
}

void LoginMenu_ShowPage(int page) {
    using namespace login_screens;
    GUIButtonGeneric** b = gLogin.buttons;
    if (!b[0] || !b[1] || !b[2] || !gLogin.loginText || page != 0) return;
    if (PlayerData_GetUserID(nullptr, 0) != 0) {
        b[0]->SetVisible(1);
        b[1]->SetVisible(1);
        b[2]->SetVisible(0);
        if (b[3]) b[3]->SetVisible(0);
        b[1]->SetText("Back");
        b[1]->SetReleaseCallback(GUICallback(Menus(), BackToMainMenuCB));
        b[0]->SetText("Logout");
        b[0]->SetReleaseCallback(GUICallback(nullptr, LogOutCB));
    } else {
        for (GUIButtonGeneric* button : gLogin.buttons)
            if (button) button->SetVisible(1);
    }
    gLogin.loginText->SetText(
        "Use your login to participate in leaderboards, track your friends' scores, and more!");
}

void LoginMenu_Close(int loggedIn) {
    using namespace login_screens;
    CMenuManager* menus = Menus();
    const int from = menus->LastHistoryEntry();
    if (from == MENU_TYPE_MAIN_MENU_SCROLL || from == MENU_TYPE_MAIN_MENU) {
        if (auto* button =
                dynamic_cast<GUIButtonGeneric*>(GUIManager::Instance()->FindControl(19, "mmLoginButton"))) {
            button->SetText(loggedIn ? "Logout" : "Login");
            if (loggedIn)
                button->SetReleaseCallback(GUICallback(nullptr, LogOutCB));
            else
                button->SetReleaseCallback(GUICallback(nullptr, [](void*) { RequestMenu(MENU_TYPE_LOGIN); }));
        }
        menus->ReturnToMenus();
    } else if (from == 70 || from == MENU_TYPE_TABLE_SELECT || from == MENU_TYPE_TABLE_SUB_MENU ||
               from == MENU_TYPE_PAUSE || from == MENU_TYPE_HOF_SUMMARY || from == MENU_TYPE_TABLE_OVERLAY) {
        menus->BackToPrevMenu();
    } else if (from == MENU_TYPE_LOGIN) {
        if (loggedIn) {
            menus->BackToPrevMenu();
            menus->ChangeState();
            menus->BackToPrevMenu();
        }
    } else {
        menus->ReturnToMenus();
    }
    gLogin.page = -1;
}

int EnterLoginMenu_Setup(GUIUserInterface* screen) {
    using namespace login_screens;
    if (!screen) return 0;
    gEnter.email = Find<GUITextField>(screen, 34, "EmailTextBox");
    gEnter.password = Find<GUITextField>(screen, 34, "PasswordTextBox");
    gEnter.status = Find<GUITextLabel>(screen, 24, "StatusTextLabel");
    if (gEnter.email && gEnter.password) {
        for (GUITextField* field : {gEnter.email, gEnter.password}) {
            field->mFocusCallbackWithPtr = GUICallback(nullptr, [](void*, GUIControlBase* c) {
                EnterLoginMenu_FieldFocused(dynamic_cast<GUITextField*>(c));
            });
            field->mLostFocusCallbackWithPtr = GUICallback(nullptr, [](void*, GUIControlBase* c) {
                EnterLoginMenu_FieldUnfocused(dynamic_cast<GUITextField*>(c));
            });
            if (gEnter.status)
                field->mTextChangedCallback =
                    GUICallback(nullptr, [](void*) { EnterLoginMenu_UpdateStatus(); });
            field->mTabCallback = GUICallback(nullptr, [](void*) { EnterLoginMenu_SwitchField(); });
            field->mEnterCallback = GUICallback(nullptr, [](void*) { EnterLoginMenu_EnterPressed(); });
        }
        if (gEnter.status) gEnter.status->SetText("");
        gEnter.email->SetHighlighted(1);
    }
    return 1;
}

namespace login_screens {

// The label beside a field of the e-mail login screen, lit while its field has the focus. Looked
// up on the screens on show: a field loses its focus also while its screen is closed, after the
// screen left the stack and its labels may be gone.
GUITextLabel* FieldLabel(const GUITextField* field) {
    const char* name = field == gEnter.email      ? "EmailTextLabel"
                       : field == gEnter.password ? "PasswordTextLabel"
                                                  : nullptr;
    return name ? dynamic_cast<GUITextLabel*>(GUIManager::Instance()->FindControl(24, name)) : nullptr;
}

} // namespace login_screens

void EnterLoginMenu_FieldFocused(GUITextField* field) {
    using namespace login_screens;
    GUITextLabel* label = FieldLabel(field);
    if (label) label->SetHighlighted(1);
    FocusedTextField = field;
    if (field && gInputMode != 3) {
        gEnter.savedInputMode = gInputMode;
        gInputMode = 3;
    } else if (!field) {
        gInputMode = gEnter.savedInputMode;
    }
}

void EnterLoginMenu_FieldUnfocused(GUITextField* field) {
    using namespace login_screens;
    GUITextLabel* label = FieldLabel(field);
    if (label) label->SetHighlighted(0);
    if (field && field == FocusedTextField) gInputMode = gEnter.savedInputMode;
}

void EnterLoginMenu_UpdateStatus() {
    using namespace login_screens;
    if (!gEnter.email || !gEnter.password || !gEnter.status) return;
    const char* email = gEnter.email->GetText();
    const char* password = gEnter.password->GetText();
    if (!email || !*email)
        SetStatus("Enter an email.");
    else if (!ValidEmail(email))
        SetStatus("Enter a valid email.");
    else if (!password || !*password)
        SetStatus("Enter a password.");
    else
        SetStatus("");
}

void EnterLoginMenu_SwitchField() {
    using namespace login_screens;
    if (!gEnter.email || !gEnter.password) return;
    if (FocusedTextField == gEnter.email)
        MoveFocus(gEnter.email, gEnter.password);
    else if (FocusedTextField == gEnter.password)
        MoveFocus(gEnter.password, gEnter.email);
}

void EnterLoginMenu_EnterPressed() {
    using namespace login_screens;
    if (!gEnter.email || !gEnter.password) return;
    if (FocusedTextField == gEnter.email) {
        MoveFocus(gEnter.email, gEnter.password);
    } else if (FocusedTextField == gEnter.password) {
        gEnter.password->SetHighlighted(0);
        EnterLoginMenu_Submit();
    }
}

void EnterLoginMenu_Submit() {
    using namespace login_screens;
    if (gEnter.busy) return;
    gEnter.busy = 1;
    const char* email = gEnter.email ? gEnter.email->GetText() : "";
    const char* password = gEnter.password ? gEnter.password->GetText() : "";
    email = email ? email : "";
    password = password ? password : "";
    const char* refusal = nullptr;
    if (!ValidEmail(email))
        refusal = *password ? kLoginNeedEmail : kLoginNeedEmailAndPassword;
    else if (!*password)
        refusal = kLoginNeedPassword;
    if (refusal) {
        ShowOnlineMessage(refusal);
        LoginMenu_Close(0);
        gEnter.busy = 0;
        return;
    }
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    if (!lb) {
        gEnter.busy = 0;
        return;
    }
    if (!lb->IsOnline()) {
        WipePasswordField();
        ShowOnlineFailure(kOnlineOffline);
        LoginMenu_Close(0);
        gEnter.busy = 0;
        return;
    }
    LeaderboardAccountRecord& account = gLeaderboardAccount;
    std::snprintf(account.email, sizeof account.email, "%s", email);
    std::snprintf(account.password, sizeof account.password, "%s", password);
    WipePasswordField();
    SetStatus("Logging in...");
    // The login runs on the leaderboard worker: the player sees it connecting, may go back, and is
    // told its answer at a later frame (LoginMenu_Step).
    gLoginWait = LoginWait{};
    gLoginWait.ticket = OnlineTicket_New("the login");
    gLoginWait.active = true;
    ShowOnlineConnecting("Login", gLoginWait.ticket);
    LoginMenu_Step();
}

void LoginMenu_Step() {
    using namespace login_screens;
    LoginWait& w = gLoginWait;
    if (!w.active) return;
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    // (The e-mail screen's controls are not touched: the screen may be gone by now.)
    auto end = [&w] {
        OPENSSL_cleanse(gLeaderboardAccount.password, sizeof gLeaderboardAccount.password);
        w.active = false;
        gEnter.busy = 0;
    };
    // The player went back or left the overlay: the login (its own ticket) is abandoned and its
    // exchange stops.
    if (!lb || w.ticket->cancelled) {
        OnlineJobs_Abandon(w.ticket);
        end();
        return;
    }
    const bool late = w.ticket->Overdue();
    if (!w.queued) {
        // A request of the worker's own (kept scores on their way) ends first.
        if (lb->IsRequestDone() && lb->RequestLogin(&w.userId, w.ticket)) {
            w.queued = true;
        } else if (late) {
            OnlineJobs_Abandon(w.ticket);
            end();
            ShowOnlineFailure(kOnlineNoAnswer);
        }
        return;
    }
    // The login's own answer: the interface's login fields are read only while they are its.
    int answer = lb->AnswerOf(w.ticket);
    if (answer == kOnlineWaiting && !late) return;
    if (answer == kOnlineWaiting) {
        OnlineJobs_Abandon(w.ticket);
        answer = kOnlineNoAnswer;
    }
    w.ticket->delivered = true;
    // The interface's login fields are this login's unless it ran out of time or is not the one
    // the interface holds.
    const bool ours = answer != kOnlineNoAnswer && answer != kOnlineNotSent;
    const int64_t userId = ours ? w.userId : 0;
    end();
    if (userId != 0) {
        LoginMenu_CompleteLogin(userId);
        return;
    }
    bool shown = true;
    if (ours && lb->mLoginMessage)
        shown = ShowFailure(lb, true);
    else if (answer != kOnlineAnswered)
        ShowOnlineFailure(answer);
    else
        shown = ShowFailure(lb, true);
    EndFailedLogin(shown);
}

bool LoginMenu_Waiting() {
    return login_screens::gLoginWait.active;
}

void LoginMenu_CompleteLogin(int64_t userId) {
    ShowOnlineMessage("Login Completed.");
    GenericOverlay_SetCallbacks(nullptr, nullptr, nullptr, [](void*) { LoginMenu_LoginCompletedContinue(); });
    // The message took the connecting overlay's place: its Continue runs the login's own step.
    if (CMenuManager::Instance()->mCurrentState == MENU_TYPE_GENERIC_OVERLAY) GenericOverlay_Refresh();
    char text[64];
    std::snprintf(text, sizeof text, "%lld", (long long)userId);
    // The session goes to the save folder; the stored id is a cache of its account.
    OnlineSession_Save();
    PlayerData_SetUserID(nullptr);
    PlayerData_SetUserID(text);
    // The friends list starts again from the new account's own entry and the service's rows.
    LeaderboardFriendCount = 1;
    LeaderboardFriends[0] = {};
    LeaderboardFriends[0].userId = userId;
    StrCopyUtf8(LeaderboardFriends[0].name, sizeof LeaderboardFriends[0].name, gLeaderboardAccount.name);
    SyncFriendsList();
}

void LoginMenu_LoginCompletedContinue() {
    login_screens::Menus()->BackToPrevMenu();
    LoginMenu_Close(1);
}
