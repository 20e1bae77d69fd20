// The head-to-head mode's screens: the head-to-head menu (its buttons, the game mode button and
// the table carousel) and the messages shown in the message overlay (introduction, queue, login
// reminder, statistics, friend invites).

#include "online/Head2Head.h"

#include "engine/Log.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/TableCatalogue.h"
#include "menus/screens/GenericOverlay.h"
#include "online/Leaderboard.h"
#include "online/OnlineMessages.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"
#include "table/TableGlobals.h"
#include "table/TableLoadReason.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace head2head_screens {

constexpr int kMessageFont = 79, kButtonFont = 80;
constexpr int kHeadToHeadGameMode = 6; // the game mode of the menus during a head-to-head match
constexpr RSID kPickedLineBar = 8410;  // the menus' hover button picture (GUI_BUTTON_HOVER)

const char* const kModeNames[5] = {"HIGH SCORE", "5 MINUTE", "10 MINUTE", "ONE BALL", "TOURNAMENT"};

// The carousel's graphics by set and index: each set is three rows (previous, next, current) of
// a back, a middle and a front graphic.
const char* const kBallGraphics[9] = {
    "Prev_Table_Ball_Back",  "Next_Table_Ball_Back",  "Current_Table_Ball_Back",
    "Prev_Table_Ball_Mid",   "Next_Table_Ball_Mid",   "Current_Table_Ball_Mid",
    "Prev_Table_Ball_Front", "Next_Table_Ball_Front", "Current_Table_Ball_Front",
};
const char* const kTableGraphics[9] = {
    "Prev_Table_Back",   "Next_Table_Back",  "Current_Table_Back", "Prev_Table_Mid",      "Next_Table_Mid",
    "Current_Table_Mid", "Prev_Table_Front", "Next_Table_Front",   "Current_Table_Front",
};

Head2HeadFSM* H() {
    return Head2HeadFSM::GetInstance();
}

CMenuManager* Menus() {
    return CMenuManager::Instance();
}

Head2HeadFSM* Of(void* object) {
    return object ? static_cast<Head2HeadFSM*>(object) : H();
}

bool OverlayOpen() {
    return Menus()->mCurrentState == MENU_TYPE_GENERIC_OVERLAY;
}

// Shows the overlay's state: in place when the overlay is open, else by opening it.
void ShowOrRefresh() {
    if (OverlayOpen())
        GenericOverlay_Refresh();
    else
        Menus()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
}

bool Online() {
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    return lb && lb->IsOnline();
}

// A message with one Continue button; an overlay open already (the introduction) shows it in
// place, its button named anew.
void Tell(const char* text) {
    ShowOnlineMessage(text);
    if (OverlayOpen()) {
        GenericOverlay_ForceContinue("Continue");
        GenericOverlay_Refresh();
    }
}

// Whether a head-to-head table is installed here; the player is told when none is.
bool AnyTableInstalled() {
    int installed[8];
    if (Head2HeadFSM::InstalledTables(installed) > 0) return true;
    DebugLog("Head to head: none of its tables is installed here; the queue is not entered");
    Tell(Head2HeadFSM::kNoTableInstalled);
    return false;
}

// Takes the player out of the queue on the online worker (nothing waits for it).
void LeaveQueueInBackground(Head2HeadFSM* h) {
    h->RunJob("leaving the queue", [h] { return h->LeaveQueue() ? int(kOnlineAnswered) : OnlineRequest_Answer(); });
}

// Enters the queue on the online worker, the overlay connecting meanwhile; once in, the queue
// screen (queueScreen) or the menu's status line says so.
void EnterQueueAsked(Head2HeadFSM* h, bool queueScreen) {
    const OnlineTicketPtr ticket = h->RunJob(
        "Enter Queue", [h] { return h->InsertQueueRow() ? int(kOnlineAnswered) : OnlineRequest_Failure(); },
        [h, queueScreen](int answer) {
            if (answer != kOnlineAnswered) {
                ShowOnlineFailure(answer);
                return;
            }
            if (h->mState < HEAD2HEAD_STATE_IN_QUEUE) h->mState = HEAD2HEAD_STATE_IN_QUEUE;
            h->mStateBeforeLastStep = h->mStateAtLastStep;
            h->mStateAtLastStep = h->mState;
            if (queueScreen) {
                h->LaunchH2HSQueueInfoScreen();
                return;
            }
            Head2HeadFSM::SetStatusText(Head2HeadFSM::StateText(HEAD2HEAD_STATE_IN_QUEUE));
            if (OverlayOpen()) Menus()->BackToPrevMenu();
        });
    ShowOnlineConnecting("Head To Head", ticket);
}

void EnterQueueCB(void*) {
    Head2HeadFSM* h = H();
    if (Leaderboard_UserId() == 0) {
        h->ShowLoginReminder();
    } else if (!Online()) {
        ShowOnlineFailure(kOnlineOffline);
    } else if (!AnyTableInstalled()) {
        return;
    } else {
        EnterQueueAsked(h, false);
    }
}

void LeaveQueueCB(void*) {
    Head2HeadFSM* h = H();
    LeaveQueueInBackground(h);
    h->Reset();
    Head2HeadFSM::SetStatusText("");
}

void BackCB(void*) {
    Head2HeadFSM* h = H();
    // The menu is left at once: what it asked of the service is abandoned.
    OnlineJobs_Abandon(h->mNetworkTicket);
    h->mNetworkTicket.reset();
    OnlineJobs_Abandon(h->mPollTicket);
    h->mPollTicket.reset();
    h->mNetworkAsked = 0;
    LeaveQueueInBackground(h);
    if (h->mSocket) {
        h->mSocket->Close();
        delete h->mSocket;
        h->mSocket = nullptr;
    }
    h->Reset();
    Menus()->BackToPrevMenu();
}

void OpenCB(void*) {
    if (!Online())
        ShowOnlineFailure(kOnlineOffline);
    else
        Menus()->SetNextState(MENU_TYPE_HEAD_TO_HEAD);
}

void SetModeButton(int mode) {
    if (auto* button = dynamic_cast<GUIButtonGeneric*>(GUIManager::Instance()->FindControl(19, "ModeButton")))
        button->SetTextAndFont(Head2HeadFSM::ModeName(mode), kButtonFont);
}

// One statement on "leaderboards" whose first field is read (on the worker); -1 without an answer or
// a row.
int64_t FirstField(const std::string& statement, bool* answered) {
    OnlineLock lock(Online_ServiceMutex());
    mySQLFreeResult();
    int64_t value = -1;
    *answered = mySQLConnect("leaderboards") && mySQLQuery(statement.c_str());
    if (*answered) {
        mySQLParseResult();
        if (mySQLRowCount > 0 && mySQLColumnCount > 0) value = mySQLGetFieldInt64(0, 0);
    }
    mySQLFreeResult();
    return value;
}

} // namespace head2head_screens

const char* Head2HeadFSM::ModeName(int mode) {
    return mode >= 0 && mode < 5 ? head2head_screens::kModeNames[mode] : "";
}

void Head2HeadFSM::SetStatusText(const char* text) {
    if (auto* label = dynamic_cast<GUITextLabel*>(GUIManager::Instance()->FindControl(24, "H2HStatusText")))
        label->SetText(text);
}

void Head2HeadFSM::RegisterCallbacks() {
    using namespace head2head_screens;
    GUIManager* gui = GUIManager::Instance();
    auto press = [gui, this](const char* name, GUIPressFunction f) {
        gui->RegisterPressCallback(name, this, f);
    };
    gui->RegisterPressCallback("OnlineHeadToHeadCB", nullptr, OpenCB);
    gui->RegisterPressCallback("H2HEnterQueueCB", nullptr, EnterQueueCB);
    gui->RegisterPressCallback("H2HLeaveQueueCB", nullptr, LeaveQueueCB);
    gui->RegisterPressCallback("H2HBackCB", nullptr, BackCB);
    press("EnterQueue", EnterQueueCB);
    press("LeaveQueue", [](void* o) { Of(o)->LeaveQueueAndReturn(); });
    press("GameStartCountdownMessage", [](void* o) { Of(o)->GameStartCountdownMessage(); });
    press("LaunchH2HSQueueInfoScreen", [](void* o) { Of(o)->LaunchH2HSQueueInfoScreen(); });
    press("LaunchStartH2HScreen", [](void* o) { Of(o)->LaunchStartH2HScreen(); });
    press("LaunchPlayerInfoCB", [](void* o) { Of(o)->ShowMyStats(); });
    press("LaunchPlayFriendCB", [](void* o) { Of(o)->LaunchPlayFriendScreen(); });
    press("ContinuePlayingCB", [](void* o) {
        Head2HeadFSM* h = Of(o);
        h->RunJob("continuing the match",
                  [h] { return h->ContinuePlaying() ? int(kOnlineAnswered) : OnlineRequest_Answer(); });
        Menus()->BackToPrevMenu();
    });
    press("NextTable", [](void* o) { Of(o)->mNextTableRequest = 1; });
    press("PrevTable", [](void* o) { Of(o)->mPrevTableRequest = 1; });
    gui->RegisterCallbackWithPtr("NextMode", this, [](void* o, GUIControlBase*) { Of(o)->NextMode(); });
    gui->RegisterCallbackWithPtr("PrevMode", this, [](void* o, GUIControlBase*) { Of(o)->PrevMode(); });
}

void Head2HeadFSM::ShowLoginReminder() {
    if (head2head_screens::Menus()->mCurrentState < 0) return;
    OnlineOverlay_SetMessage("", "Please login to play online", 1, 3);
    GenericOverlay_SetCallbacks(head2head_screens::Menus(), BackToMainMenuCB, head2head_screens::Menus(),
                                BackToMainMenuCB);
    // Asked from an overlay open already (Enter Queue of the introduction), it is shown in place.
    if (head2head_screens::OverlayOpen()) {
        GenericOverlay_ForceContinue("Continue");
        GenericOverlay_Refresh();
    }
    head2head_screens::Menus()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
}

void Head2HeadFSM::LaunchStartH2HScreen() {
    using namespace head2head_screens;
    OnlineOverlay_SetMessage("Head To Head", Text(11), 1, 3);
    GenericOverlay_SetMainTextFont(kMessageFont);
    GenericOverlay_ForceContinue(Text(12));
    GenericOverlay_SetCallbacks(Menus(), BackToMainMenuCB, this,
                                [](void* o) { Of(o)->LaunchH2HSQueueInfoScreen(); });
    Menus()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
}

void Head2HeadFSM::LaunchH2HSQueueInfoScreen() {
    using namespace head2head_screens;
    if (Leaderboard_UserId() == 0) {
        ShowLoginReminder();
        return;
    }
    if (!mSocket) InitNetwork();
    if (mStateAtLastStep < HEAD2HEAD_STATE_IN_QUEUE && mState < HEAD2HEAD_STATE_IN_QUEUE) {
        if (!Online()) {
            Tell(Online_FailureText(kOnlineOffline).c_str());
            return;
        }
        if (!AnyTableInstalled()) return;
        // The queue screen follows once the queue took the player.
        EnterQueueAsked(this, true);
        return;
    }
    const bool found = mMatchFoundCount > 0;
    // While searching only the way out shows; a match found is accepted with Continue.
    OnlineOverlay_SetMessage(kQueueScreenTitle, found ? "Match Found!" : "Searching for match...", 1,
                              found ? 3 : 0);
    GenericOverlay_SetMainTextFont(kMessageFont);
    GenericOverlay_ForceBack(Text(0));
    if (found) GenericOverlay_ForceContinue(Text(9));
    GenericOverlay_SetCallbacks(
        this, [](void* o) { Of(o)->LeaveQueueAndReturn(); }, this, [](void* o) { Of(o)->acceptMatch(); });
    ShowOrRefresh();
}

void Head2HeadFSM::acceptMatch() {
    DebugLog("in acceptMatch");
    mAccepted = 1;
    RunJob("accepting the match", [this] { return MarkReady() ? int(kOnlineAnswered) : OnlineRequest_Answer(); });
    // The match is played on the table of the head-to-head menu; without that table installed
    // the player leaves the match and is told why.
    char reason[kTableReasonMax] = "";
    if (!IsTableAvailable(gCurrentTableId, reason, int(sizeof reason))) {
        head2head_screens::LeaveQueueInBackground(this);
        Reset();
        char text[kTableReasonMax + 64];
        std::snprintf(text, sizeof text, "This table cannot be played here. %s", reason);
        ShowOnlineMessage(text);
        return;
    }
    head2head_screens::Menus()->CloseAllMenus();
    head2head_screens::Menus()->SetNextState(MENU_TYPE_TABLE_MENU);
}

void Head2HeadFSM::LeaveQueueAndReturn() {
    // The own queue row goes (on the worker) while the own id is still known: the reset waits.
    OnlineJobs_Abandon(mPollTicket);
    mPollTicket.reset();
    head2head_screens::LeaveQueueInBackground(this);
    Reset();
    returnToTableMenu();
}

void Head2HeadFSM::ShowMyStats() {
    // The record is read on the online worker; the overlay connects meanwhile.
    auto record = std::make_shared<Head2HeadRecord>();
    const OnlineTicketPtr ticket = RunJob(
        "My Stats",
        [this, record] {
            H2HQueryAsync();
            const int read = GetwinLossRecord();
            *record = mOwn;
            const int answer = OnlineRequest_Answer();
            return read || answer != kOnlineAnswered ? answer : int(kOnlineRefused);
        },
        [record](int answer) {
            if (answer != kOnlineAnswered) {
                ShowOnlineFailure(answer);
                return;
            }
            char text[512];
            std::snprintf(text, sizeof text, "Games Played: %i \n Wins: %i \n Losses: %i ", record->games,
                          record->wins, record->losses);
            OnlineMessage_Log(text);
            GenericOverlay_SetMessage("MY STATS", text, 0, 3);
            GenericOverlay_SetCallbacks(nullptr, nullptr, head2head_screens::Menus(), BackToMainMenuCB);
            if (head2head_screens::OverlayOpen()) GenericOverlay_Refresh();
            head2head_screens::Menus()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
        });
    ShowOnlineConnecting("MY STATS", ticket);
}

void Head2HeadFSM::GameStartCountdownMessage() {
    DebugLog("in countdown, opponentscore = %" PRIu64, mOpponentScore);
    RunJob("the countdown", [this] {
        PreparePacket(7);
        return int(kOnlineAnswered);
    });
}

void Head2HeadFSM::NextMode() {
    mGameMode = mGameMode < 3 ? mGameMode + 1 : 0;
    RefreshModeButton();
}

void Head2HeadFSM::PrevMode() {
    if (mGameMode > 0) --mGameMode;
    RefreshModeButton();
}

void Head2HeadFSM::RefreshModeButton() {
    head2head_screens::SetModeButton(mGameMode);
}

void Head2HeadFSM::BuildTableCarousel() {
    using namespace head2head_screens;
    GUIManager* gui = GUIManager::Instance();
    GUIControlBase* balls[9];
    GUIControlBase* tables[9];
    for (int i = 0; i < 9; ++i) {
        balls[i] = gui->FindControl(28, kBallGraphics[i]);
        tables[i] = gui->FindControl(28, kTableGraphics[i]);
    }
    // The back and middle graphics of each row are hidden; the front ones stay as the screen has them.
    for (int i = 0; i < 6; ++i) {
        if (balls[i]) balls[i]->SetVisible(0);
        if (tables[i]) tables[i]->SetVisible(0);
    }
    // Ball graphics 1 to 7 show the installed tables of the list, the current front ball the
    // first of them, the one the menu opens with; a graphic without an installed table to show is
    // hidden. Ball graphic 0 keeps its picture.
    int installed[8];
    const int count = InstalledTables(installed);
    for (int i = 8; i >= 1; --i) {
        const int slot = i == 8 ? 0 : i;
        if (!balls[i]) continue;
        const RSID icon = slot < count ? GetTableIconRSID(installed[slot]) : 0;
        if (icon)
            balls[i]->SetRSID(icon);
        else
            balls[i]->SetVisible(0);
    }
    mCarouselBuilt = 1;
}

int Head2HeadFSM::InstalledTables(int out[8]) {
    int n = 0;
    for (int id : kHead2HeadTables)
        if (IsTableAvailable(id)) out[n++] = id;
    return n;
}

void Head2HeadFSM::LaunchPlayFriendScreen() {
    using namespace head2head_screens;
    mInviteFlag = 1;
    if (!mSocket) InitNetwork();
    gGameMode = kHeadToHeadGameMode;
    mState = HEAD2HEAD_STATE_IN_QUEUE;
    // The friends of the local list, one a line: the line chosen is the friend invited.
    const int64_t own = Leaderboard_UserId();
    mFriendIds.clear();
    std::string lines;
    for (int i = 0; i < LeaderboardFriendCount && i < kLeaderboardFriendMax; ++i) {
        const LeaderboardFriendEntry& e = LeaderboardFriends[i];
        if (e.userId == 0 || e.userId == own) continue;
        if (lines.size() + strnlen(e.name, sizeof e.name) + 1 >= sizeof gGenericOverlay.mainText) break;
        mFriendIds.push_back(e.userId);
        lines.append(e.name, strnlen(e.name, sizeof e.name));
        lines += '\n';
    }
    // Own friend-mode row: friends can invite this player while the screen is open (written on the
    // online worker).
    if (own != 0) {
        const std::string statement =
            SqlStatement("INSERT INTO HeadToHead_SDM.SessionActivity (userId,friendRequest,friendMode) "
                         "VALUES (%lld,0,1) ON DUPLICATE KEY UPDATE friendMode=1;",
                         (long long)own);
        RunJob("the friend mode", [statement] {
            bool answered = false;
            FirstField(statement, &answered);
            return answered ? int(kOnlineAnswered) : OnlineRequest_Answer();
        });
    }
    GenericOverlay_SetMessage("Play Against Friend", lines.c_str(), 1, 4);
    GenericOverlay_SetMainTextFont(kMessageFont);
    GenericOverlay_SetLinePicking(kPickedLineBar);
    GenericOverlay_ForceBack(Text(0));
    GenericOverlay_SetCenterButton(Text(6), this, [](void* o) { Of(o)->InviteFriend(); });
    GenericOverlay_SetCallbacks(
        this, [](void* o) { Of(o)->LeaveQueueAndReturn(); }, this, [](void*) {});
    ShowOrRefresh();
}

int Head2HeadFSM::InviteFriend() {
    using namespace head2head_screens;
    int line = 0;
    if (auto* label = dynamic_cast<GUITextLabel*>(GUIManager::Instance()->FindControl(24, "MainText")))
        if (OverlayOpen()) line = label->mSelectedLine;
    if (mFriendIds.empty()) {
        ShowOnlineMessage("No Friends Available.");
        return 0;
    }
    if (line < 0 || line >= int(mFriendIds.size())) {
        ShowOnlineMessage("No Friend Selected.");
        return 0;
    }
    const long long own = Leaderboard_UserId(), friendId = mFriendIds[size_t(line)];
    if (own == 0) {
        ShowLoginReminder();
        return 0;
    }
    // The invitation is written and read back on the online worker; the overlay connects meanwhile.
    auto request = std::make_shared<int64_t>(-1);
    const OnlineTicketPtr ticket = RunJob(
        "Invite Friend",
        [request, own, friendId] {
            bool answered = false;
            FirstField(SqlStatement("UPDATE HeadToHead_SDM.SessionActivity SET "
                                    "friendRequest=IF(friendRequest=0,%lld,friendRequest) WHERE userId=%lld AND "
                                    "friendMode=1;",
                                    own, friendId),
                       &answered);
            if (answered)
                *request = FirstField(SqlStatement("SELECT friendRequest FROM HeadToHead_SDM.SessionActivity WHERE "
                                                   "userId=%lld AND friendMode=1;",
                                                   friendId),
                                      &answered);
            if (answered) return int(kOnlineAnswered);
            // Without an answer nothing is known of the friend: the player is told what happened.
            DebugLog("mySQLConnect failed in Head2HeadFSM::QueryNewGame().\n");
            return OnlineRequest_Failure();
        },
        [this, request, own](int answer) {
            if (answer != kOnlineAnswered) {
                ShowOnlineFailure(answer);
                return;
            }
            if (*request == own) {
                mState = HEAD2HEAD_STATE_INVITE_SENT;
                ShowInviteSent();
                return;
            }
            ShowOnlineMessage("This friend has already been invited to another game.");
        });
    ShowOnlineConnecting("Invite Friend", ticket);
    return 1;
}

void Head2HeadFSM::CancelInvite() {
    if (mStateAtLastStep == HEAD2HEAD_STATE_INVITE_RECEIVED)
        RunJob("declining the invitation", [this] { return DeclineInvite() ? int(kOnlineAnswered) : OnlineRequest_Answer(); });
    mState = HEAD2HEAD_STATE_IN_QUEUE;
    LaunchPlayFriendScreen();
}

void Head2HeadFSM::ShowInviteSent() {
    using namespace head2head_screens;
    OnlineOverlay_SetMessage("Invite Sent", StateText(mState), 1, 0);
    GenericOverlay_SetMainTextFont(kMessageFont);
    GenericOverlay_ForceBack(Text(0));
    GenericOverlay_SetCallbacks(
        this, [](void* o) { Of(o)->CancelInvite(); }, nullptr, nullptr);
    GenericOverlay_Refresh();
}
