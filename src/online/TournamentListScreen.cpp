#include "online/TournamentListScreen.h"

#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"
#include "gui/GUIUserInterface.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/screens/MainMenuScreens.h"
#include "online/Leaderboard.h"
#include "online/OnlineMessages.h"
#include "online/RemoteSql.h"
#include "online/TournamentManager.h"
#include "online/WebClient.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

TournamentListState gTournamentList;

namespace tournament_list {

constexpr const char* kRowNames[kTournamentListRows] = {"Tournament_List_Off", "Tournament_List_Off_2",
                                                        "Tournament_List_Off_3", "Tournament_List_Off_4"};
constexpr const char* kRedNames[kTournamentListRows] = {"VESK_button_red", "VESK_button_red2",
                                                        "VESK_button_red3", "VESK_button_red4"};
constexpr const char* kTabNames[3] = {"Show_Active", "Show_All", "Show_Upcoming"};
constexpr float kStep = 20.0f;

// A tab: its statement, the three tab images while it is the one pressed, and the row label.
struct Tab {
    const char* statement;
    RSID images[3];
    const char* label;
};

constexpr const char* kLabel = "%s \n \n                                       %s    %s";
constexpr const char* kUpcomingLabel = "%s \n \n                                             %s     %s";

const Tab kActive = {
    "SELECT id, tournamentTitle, tablesInTournament,DATE_FORMAT(timeStart, '%b %D'), "
    "DATE_FORMAT(timeEnd, '%b %D'), gameLimit  FROM VESK_Tournaments.Tournament WHERE active='1'",
    {0x21450018, 0x2145001A, 0x2145001D},
    kLabel};
const Tab kAll = {"SELECT id, tournamentTitle, tablesInTournament,DATE_FORMAT(timeStart, '%b %D'),"
                  "DATE_FORMAT(timeEnd, '%b %D'), gameLimit  FROM VESK_Tournaments.Tournament LIMIT 5",
                  {0x21450019, 0x2145001B, 0x2145001D},
                  kLabel};
const Tab kUpcoming = {"SELECT id, tournamentTitle, tablesInTournament,DATE_FORMAT(timeStart, '%b %D'), "
                       "DATE_FORMAT(timeEnd, '%b %D'), gameLimit  FROM VESK_Tournaments.Tournament WHERE "
                       "active='0' && timeStart > NOW() ",
                       {0x21450019, 0x2145001A, 0x2145001C},
                       kUpcomingLabel};

// The rows' marks: the style of the box's other texts, readable on the rows' buttons.
constexpr int kDecorationFont = 79;
// The status line in the rows' box.
constexpr const char* kStatusName = "TournamentListStatus";
constexpr int kStatusFont = 80;

constexpr const char* kNoUpcoming = "No upcoming Tournaments, check back soon";
constexpr const char* kNoTournaments = "There are no Tournaments to show, check back soon";

GUIControlBase* Find(int type, const char* name) {
    return GUIManager::Instance()->FindControl(type, name);
}

GUIControlBase* FindNamed(const char* name) {
    return GUIManager::Instance()->FindControlByName(name);
}

void CopyText(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}

bool Decorated(GUIButtonGeneric* button) {
    for (int i = 0; i < button->mNumAttachedLabels; ++i)
        if (button->mAttachedLabels[i] && std::strcmp(button->mAttachedLabels[i]->mName, "StartEndText") == 0)
            return true;
    return false;
}

void AttachLabel(GUIButtonGeneric* button, GUITextLabel* label) {
    if (!button->AddAttachedLabel(label)) {
        DebugPrintf("mNumAttachedLabels >= MAX_ATTACHED_BUTTON_LABELS");
        delete label;
    }
}

// The start and end heading at the row's right and the status text at its left, inside the row,
// in the rows' own readable style. (The data holds no picture for a status mark: none is drawn.)
void Decorate(GUIButtonGeneric* button) {
    GUIRect r{};
    button->GetRect(&r);
    auto* heading = new GUITextLabel("START                  END", kDecorationFont, nullptr, 0.0f, 0.0f);
    if (heading) {
        heading->SetName("StartEndText");
        heading->SetX(r.right - 24.0f - heading->GetWidth());
        heading->SetY(r.bottom - 55.0f);
        AttachLabel(button, heading);
    }
    auto* text = new GUITextLabel("Now Running!", kDecorationFont, nullptr, r.left + 24.0f, r.bottom - 55.0f);
    if (text) {
        text->SetName("statusText");
        text->mTextScale = 0.9f;
        AttachLabel(button, text);
    }
}

// Moves one control up (negative) or down by 20 pixels from its top, cut to a whole pixel.
void Move(GUIControlBase* control, float direction) {
    if (control) control->SetY(float(int(control->mTop)) + direction * kStep);
}

// A row's button and its red button in the screen on show (null where the screen has none).
GUIControlBase* Row(int i) {
    return Find(kGUIButton, kRowNames[i]);
}

GUIControlBase* RedButton(int i) {
    return Find(kGUIButton, kRedNames[i]);
}

// The line in the rows' box (connecting, an empty list, what became of the request).
GUITextLabel* StatusLine() {
    GUIUserInterface* ui = CMenuManager::Instance()->mCurrentUI;
    return ui ? dynamic_cast<GUITextLabel*>(ui->FindControlByName(kStatusName)) : nullptr;
}

void MoveAllRows(float direction) {
    for (int i = 0; i < kTournamentListRows; ++i) {
        Move(Row(i), direction);
        Move(RedButton(i), direction);
    }
}

// A row: its title on the button, its start and end in the heading at the row's right edge.
void SetRowText(int i, const char*) {
    const TournamentListRow& row = gTournamentList.data[i];
    auto* button = dynamic_cast<GUIButtonGeneric*>(Find(kGUIButton, kRowNames[i]));
    if (!button) return;
    button->SetText(row.title);
    for (int l = 0; l < button->mNumAttachedLabels; ++l) {
        GUITextLabel* heading = button->mAttachedLabels[l];
        if (!heading || std::strcmp(heading->mName, "StartEndText") != 0) continue;
        char text[160];
        std::snprintf(text, sizeof text, "START  %s      END  %s", row.start, row.end);
        heading->SetText(text);
        GUIRect r{};
        button->GetRect(&r);
        heading->SetX(r.right - 24.0f - heading->GetWidth());
    }
}

// Shows the rows that hold a tournament, each with its marks (the status text only for the
// running ones), and hides the others: no row stands empty.
void ShowRows(int count, bool running) {
    for (int i = 0; i < kTournamentListRows; ++i) {
        auto* button = dynamic_cast<GUIButtonGeneric*>(Row(i));
        const bool on = i < count;
        if (GUIControlBase* red = RedButton(i)) red->SetActiveAndVisible(on);
        if (!button) continue;
        button->SetActiveAndVisible(on);
        for (int l = 0; l < button->mNumAttachedLabels; ++l)
            if (GUITextLabel* label = button->mAttachedLabels[l])
                label->SetVisible(on && (std::strcmp(label->mName, "statusText") != 0 || running));
        for (int g = 0; g < button->mNumGraphics; ++g)
            if (button->mGraphics[g]) button->mGraphics[g]->SetVisible(on);
    }
}

// The line in the rows' box that says what the list is doing (connecting, empty, what became of
// the request); an empty text hides it.
void SetStatus(const char* text) {
    GUITextLabel* status = StatusLine();
    if (!status) return;
    const bool on = text && *text;
    status->SetText(on ? text : "");
    status->SetVisible(on ? 1 : 0);
    if (!on) return;
    if (GUIControlBase* box = FindNamed("BoxOne")) {
        status->SetX(box->mLeft + 40.0f);
        status->SetY(box->mTop + 40.0f);
    }
}

} // namespace tournament_list

const char* TournamentList_Status() {
    GUITextLabel* status = tournament_list::StatusLine();
    const char* text = status && status->mVisible ? status->GetText() : nullptr;
    return text ? text : "";
}

namespace tournament_list {

// The status line tells a request's failure (logged as every screen's outcome is).
void SetFailure(int answer) {
    const std::string text = Online_FailureText(answer);
    OnlineMessage_Log(text.c_str());
    SetStatus(text.c_str());
}

// The rows of a tab's answer (on the worker): copied out of the SQL client's result.
struct TabAnswer {
    TournamentListRow rows[kTournamentListRows];
    int count = 0;
};

int ReadTab(const Tab& tab, TabAnswer* out) {
    mySQLFreeResult();
    mySQLCurrentDb = -1;
    mySQLFreeResult();
    if (!mySQLConnect("leaderboards")) return kOnlineUnreachable;
    const bool ok = mySQLQuery(tab.statement) != 0;
    if (ok) mySQLParseResult();
    for (int i = 0; ok && i < kTournamentListRows && i < mySQLRowCount; ++i) {
        TournamentListRow& row = out->rows[out->count];
        // A row whose id or time limit is out of range is left out.
        int64_t id = 0, limit = 0;
        if (!mySQLGetFieldInRange(i, 0, INT32_MIN, INT32_MAX, "a listed tournament's id", &id) ||
            !mySQLGetFieldInRange(i, 5, INT32_MIN, INT32_MAX, "a listed tournament's time limit", &limit))
            continue;
        row.id = int32_t(id);
        CopyText(row.title, sizeof row.title, mySQLGetFieldString(i, 1));
        CopyText(row.tables, sizeof row.tables, mySQLGetFieldString(i, 2));
        CopyText(row.start, sizeof row.start, mySQLGetFieldString(i, 3));
        CopyText(row.end, sizeof row.end, mySQLGetFieldString(i, 4));
        row.timeLimit = int32_t(limit);
        ++out->count;
    }
    mySQLFreeResult();
    mySQLCurrentDb = -1;
    return ok ? int(kOnlineAnswered) : OnlineRequest_Failure();
}

// The answer on show: its rows, or the line that says the list is empty.
void ShowAnswer(const Tab& tab, const TabAnswer& answer) {
    TournamentListState& s = gTournamentList;
    s.rowCount = answer.count;
    for (int i = 0; i < kTournamentListRows; ++i)
        s.data[i] = i < answer.count ? answer.rows[i] : TournamentListRow{};
    s.rowLabel = answer.count > 0 ? tab.label : nullptr;
    s.runningShown = &tab == &kActive ? 1 : 0;
    for (int i = 0; i < answer.count; ++i) SetRowText(i, tab.label);
    ShowRows(answer.count, s.runningShown != 0);
    SetStatus(answer.count > 0 ? "" : &tab == &kUpcoming ? kNoUpcoming : kNoTournaments);
}

void ShowTab(const Tab& tab) {
    TournamentListState& s = gTournamentList;
    GUIControlBase* tabs[3];
    for (int i = 0; i < 3; ++i) {
        tabs[i] = FindNamed(kTabNames[i]);
        if (!tabs[i]) return;
    }
    for (int i = 0; i < 3; ++i) tabs[i]->SetRSID(tab.images[i]);
    if (!s.laidOut && CMenuManager::Instance()->mCurrentState == MENU_TYPE_TOURNAMENT_LIST)
        LayOutTournamentList();
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    if (!lb) return;
    // The rows wait for the answer; the line says what happens meanwhile.
    OnlineJobs_Abandon(s.ticket);
    ShowRows(0, false);
    s.rowLabel = nullptr;
    if (!lb->IsOnline()) {
        SetFailure(kOnlineOffline);
        return;
    }
    SetStatus(kOnlineConnecting);
    auto answer = std::make_shared<TabAnswer>();
    const Tab* shown = &tab;
    s.ticket = OnlineJobs_Start(
        "the tournament list", [answer, shown] { return ReadTab(*shown, answer.get()); },
        [answer, shown](int result) {
            gTournamentList.ticket.reset();
            if (CMenuManager::Instance()->mCurrentState != MENU_TYPE_TOURNAMENT_LIST) return;
            if (result == kOnlineAnswered)
                ShowAnswer(*shown, *answer);
            else
                SetFailure(result);
        });
    // The list's own request: left with the list, it is abandoned.
    OnlineScreen_Wait(s.ticket, MENU_TYPE_TOURNAMENT_LIST);
}

bool DigitBetween(const char* from, const char* to) {
    for (; from < to; ++from)
        if (*from >= '0' && *from <= '9') return true;
    return false;
}

void ShowDetailsCB(void*, GUIControlBase* pressed) {
    ShowTournamentDetails(pressed);
}

} // namespace tournament_list

int RegisterVeskTournamentCallbacks() {
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterCallbackWithPtr("VESKShowDetailsCB", nullptr, tournament_list::ShowDetailsCB);
    gui->RegisterPressCallback("VESKShowActiveCB", nullptr, [](void*) { ShowActiveTournaments(); });
    gui->RegisterPressCallback("VESKScrollUpCB", nullptr, [](void*) { ScrollTournamentListUp(); });
    gui->RegisterPressCallback("VESKScrollDownCB", nullptr, [](void*) { ScrollTournamentListDown(); });
    gui->RegisterPressCallback("VESKShowUpcomingCB", nullptr, [](void*) { ShowUpcomingTournaments(); });
    gui->RegisterPressCallback("VESKShowAllCB", nullptr, [](void*) { ShowAllTournaments(); });
    gui->RegisterPressCallback("MMLeftButtonCB", nullptr, [](void*) { MainMenu_SendLeftInput(); });
    gui->RegisterPressCallback("MMRightButtonCB", nullptr, [](void*) { MainMenu_SendRightInput(); });
    gui->RegisterPressCallback("VESKScrollSliderCB", nullptr, [](void*) { ScrollTournamentListBySlider(); });
    gui->RegisterPressCallback("VESKJoinTournamentCB", nullptr, [](void*) { JoinSelectedTournament(); });
    return gui->RegisterPressCallback("BackToVESKMenuCB", nullptr, [](void*) {
        CMenuManager::Instance()->SetNextState(MENU_TYPE_TOURNAMENT_LIST);
    });
}

void TournamentList_Open(int returning) {
    TournamentListState& s = gTournamentList;
    // The menu manager still names the menu before this one while the screen opens.
    s.laidOut = 0;
    LayOutTournamentList();
    if (returning && !s.ticket && s.rowLabel) {
        for (int i = 0; i < s.rowCount; ++i) tournament_list::SetRowText(i, s.rowLabel);
        tournament_list::ShowRows(s.rowCount, s.runningShown != 0);
        return;
    }
    ShowActiveTournaments();
}

void TournamentList_Step() {
    // A request whose list was left is abandoned (OnlineScreens_Step): the list forgets it, and a
    // list opened again asks anew.
    TournamentListState& s = gTournamentList;
    if (s.ticket && s.ticket->cancelled) s.ticket.reset();
}

int LayOutTournamentList() {
    using namespace tournament_list;
    TournamentListState& s = gTournamentList;
    // The status line, made once for each screen (a reopened screen is a new one).
    GUIUserInterface* ui = CMenuManager::Instance()->mCurrentUI;
    if (!StatusLine() && ui && FindNamed("BoxOne")) {
        GUIControlBase* box = FindNamed("BoxOne");
        // As wide as the box, with room for a message of several lines.
        auto* status =
            new GUITextLabel("", box->mRight - box->mLeft - 80.0f, (box->mBottom - box->mTop) * 0.5f,
                             kStatusFont, ui, box->mLeft + 40.0f, box->mTop + 40.0f);
        if (status) {
            status->SetName(kStatusName);
            status->SetVisible(0);
            ui->AddChild(status);
        }
    }
    for (int i = 0; i < kTournamentListRows; ++i) {
        auto* button = dynamic_cast<GUIButtonGeneric*>(Row(i));
        if (!button) continue;
        button->SetPressedCallbackWithPtr(GUICallback(nullptr, ShowDetailsCB));
        // A button keeps its decorations; a reopened screen has new buttons without them.
        if (!Decorated(button)) Decorate(button);
        button->mIntData = i;
    }
    s.laidOut = 1;
    return 1;
}

void ShowActiveTournaments() {
    tournament_list::ShowTab(tournament_list::kActive);
}

void ShowAllTournaments() {
    tournament_list::ShowTab(tournament_list::kAll);
}

void ShowUpcomingTournaments() {
    tournament_list::ShowTab(tournament_list::kUpcoming);
}

void ScrollTournamentListUp() {
    GUIControlBase* box = tournament_list::FindNamed("BoxOne");
    GUIControlBase* last = tournament_list::Row(kTournamentListRows - 1);
    if (!box || !last) return;
    if (last->mBottom > box->mBottom) tournament_list::MoveAllRows(-1.0f);
}

void ScrollTournamentListDown() {
    GUIControlBase* box = tournament_list::FindNamed("BoxOne");
    GUIControlBase* first = tournament_list::Row(0);
    if (!box || !first) return;
    if (first->mTop < box->mTop) tournament_list::MoveAllRows(1.0f);
}

void ScrollTournamentListBySlider() {
    TournamentListState& s = gTournamentList;
    LayOutTournamentList();
    auto* slider = dynamic_cast<GUISlider*>(tournament_list::Find(kGUISlider, "Scroll_BKG"));
    if (!slider) return;
    if (s.sliderValue == 0.0f) s.sliderValue = slider->mValue;
    const float direction = slider->mValue > s.sliderValue   ? 1.0f
                            : slider->mValue < s.sliderValue ? -1.0f
                                                             : 0.0f;
    for (int i = 0; i < kTournamentListRows; ++i) {
        GUIControlBase* row = tournament_list::Row(i);
        if (!row || row->mTop == 0.0f) break;
        if (direction == 0.0f) continue;
        tournament_list::Move(row, direction);
        tournament_list::Move(tournament_list::RedButton(i), direction);
    }
    CMenuManager::Instance()->PlayMusic(2);
    s.sliderValue = slider->mValue;
}

void ShowTournamentDetails(GUIControlBase* pressed) {
    using namespace tournament_list;
    TournamentListState& s = gTournamentList;
    GUIControlBase* details = FindNamed("BoxTwo");
    for (int i = 0; pressed && i < kTournamentListRows; ++i) {
        if (std::strcmp(pressed->mName, kRowNames[i]) != 0) continue;
        s.selectedRow = i;
        s.selectedId = int64_t(s.data[i].id);
        break;
    }
    ShowActiveTournaments();
    if (details) {
        details->SetFont(85);
        details->SetText("Description goes here");
    }
}

bool ParseSelectedTournamentTables(const char* text) {
    char copy[1024];
    std::snprintf(copy, sizeof copy, "%s", text ? text : "");
    const char* cursor = copy;
    for (int i = 0; i < 10; ++i) {
        // The reader takes the end of the text for a zero: an id has at least one digit.
        const char* start = cursor;
        int id = 0;
        if (!ParseReadInt(&cursor, &id) || !tournament_list::DigitBetween(start, cursor)) return i >= 6;
        gTournamentList.selectedTables[i] = id;
        if (*cursor == ',') ++cursor;
    }
    return true;
}

void JoinSelectedTournament() {
    TournamentListState& s = gTournamentList;
    ParseSelectedTournamentTables(s.data[s.selectedRow].tables);
    s.laidOut = 0;
    TournamentManager::GetInstance();
}
