#include "online/TournamentListScreen.h"

#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"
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

// The start and end heading and the status mark with its text, under a row.
void Decorate(GUIButtonGeneric* button) {
    GUIRect r{};
    button->GetRect(&r);
    auto* heading =
        new GUITextLabel("START                  END", 89, nullptr, r.right - 240.0f, r.bottom - 55.0f);
    if (heading) {
        heading->SetName("StartEndText");
        AttachLabel(button, heading);
    }
    auto* status = new GUIGraphic(0x21450010, 30.0f, 30.0f, nullptr, r.left + 120.0f, r.bottom - 55.0f);
    if (status) {
        status->SetName("statusGraphic");
        status->SetVisible(1);
        if (!button->AddGraphic(status)) {
            DebugPrintf("mNumGraphics >= MAX_BUTTON_GRAPHICS");
            delete status;
            status = nullptr;
        }
    }
    const float x = status ? status->mLeft + 30.0f : r.left + 150.0f;
    const float y = status ? status->mTop + 5.0f : r.bottom - 50.0f;
    auto* text = new GUITextLabel("Now Running!", 89, nullptr, x, y);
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

void MoveAllRows(float direction) {
    for (int i = 0; i < kTournamentListRows; ++i) {
        Move(gTournamentList.rows[i], direction);
        Move(gTournamentList.redButtons[i], direction);
    }
}

void SetRowText(int i, const char* label) {
    const TournamentListRow& row = gTournamentList.data[i];
    if (GUIControlBase* button = Find(kGUIButton, kRowNames[i])) {
        char text[1024];
        std::snprintf(text, sizeof text, label, row.title, row.start, row.end);
        button->SetText(text);
    }
}

// Shows every row with its marks, or only the first row without its marks (an empty list).
void ShowAllRows(bool all) {
    for (int i = 0; i < kTournamentListRows; ++i) {
        auto* button = dynamic_cast<GUIButtonGeneric*>(Find(kGUIButton, kRowNames[i]));
        if (!button) continue;
        button->SetVisible(all || i == 0);
        if (GUIControlBase* red = Find(kGUIButton, kRedNames[i])) red->SetVisible(all);
        for (int l = 0; l < button->mNumAttachedLabels; ++l)
            if (button->mAttachedLabels[l]) button->mAttachedLabels[l]->SetVisible(all);
        for (int g = 0; g < button->mNumGraphics; ++g)
            if (button->mGraphics[g]) button->mGraphics[g]->SetVisible(all);
    }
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
    if (!Leaderboard_Instance()) return;

    OnlineLock lock(Online_ServiceMutex());
    mySQLFreeResult();
    mySQLCurrentDb = -1;
    mySQLFreeResult();
    if (!mySQLConnect("leaderboards")) return;
    const bool ok = mySQLQuery(tab.statement) != 0;
    if (ok) mySQLParseResult();
    ShowAllRows(true);
    if (ok && mySQLRowCount > 0) {
        s.rowCount = kTournamentListRows;
        for (int i = 0; i < kTournamentListRows; ++i) {
            TournamentListRow& row = s.data[i];
            // A row whose id or time limit is out of range is shown empty.
            int64_t id = 0, limit = 0;
            if (!mySQLGetFieldInRange(i, 0, INT32_MIN, INT32_MAX, "a listed tournament's id", &id) ||
                !mySQLGetFieldInRange(i, 5, INT32_MIN, INT32_MAX, "a listed tournament's time limit",
                                      &limit)) {
                row = {};
                SetRowText(i, tab.label);
                continue;
            }
            row.id = int32_t(id);
            CopyText(row.title, sizeof row.title, mySQLGetFieldString(i, 1));
            CopyText(row.tables, sizeof row.tables, mySQLGetFieldString(i, 2));
            CopyText(row.start, sizeof row.start, mySQLGetFieldString(i, 3));
            CopyText(row.end, sizeof row.end, mySQLGetFieldString(i, 4));
            row.timeLimit = int32_t(limit);
            SetRowText(i, tab.label);
        }
        s.rowLabel = tab.label;
    } else if (ok) {
        // An empty list says so on its first row; the other rows and the first one's start, end
        // and status marks are hidden.
        s.rowCount = 0;
        s.rowLabel = nullptr;
        for (TournamentListRow& row : s.data) row = {};
        ShowAllRows(false);
        if (GUIControlBase* button = Find(kGUIButton, kRowNames[0]))
            button->SetText(&tab == &kUpcoming ? kNoUpcoming : kNoTournaments);
    }
    mySQLFreeResult();
    mySQLCurrentDb = -1;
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
    if (returning) {
        for (int i = 0; s.rowLabel && i < s.rowCount; ++i) tournament_list::SetRowText(i, s.rowLabel);
        return;
    }
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    if (!lb || !lb->IsOnline()) {
        ShowOnlineMessage(kOnlineUnavailable);
        return;
    }
    ShowActiveTournaments();
}

int LayOutTournamentList() {
    using namespace tournament_list;
    TournamentListState& s = gTournamentList;
    for (int i = 0; i < kTournamentListRows; ++i) {
        s.rows[i] = Find(kGUIButton, kRowNames[i]);
        s.redButtons[i] = Find(kGUIButton, kRedNames[i]);
        auto* button = dynamic_cast<GUIButtonGeneric*>(s.rows[i]);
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
    GUIControlBase* last = gTournamentList.rows[kTournamentListRows - 1];
    if (!box || !last) return;
    if (last->mBottom > box->mBottom) tournament_list::MoveAllRows(-1.0f);
}

void ScrollTournamentListDown() {
    GUIControlBase* box = tournament_list::FindNamed("BoxOne");
    GUIControlBase* first = gTournamentList.rows[0];
    if (!box || !first) return;
    if (first->mTop < box->mTop) tournament_list::MoveAllRows(1.0f);
}

void ScrollTournamentListBySlider() {
    TournamentListState& s = gTournamentList;
    LayOutTournamentList();
    s.rowCount = kTournamentListRows;
    auto* slider = dynamic_cast<GUISlider*>(tournament_list::Find(kGUISlider, "Scroll_BKG"));
    if (!slider) return;
    if (s.sliderValue == 0.0f) s.sliderValue = slider->mValue;
    const float direction = slider->mValue > s.sliderValue   ? 1.0f
                            : slider->mValue < s.sliderValue ? -1.0f
                                                             : 0.0f;
    for (int i = 0; i < kTournamentListRows; ++i) {
        if (!s.rows[i] || s.rows[i]->mTop == 0.0f) break;
        if (direction == 0.0f) continue;
        tournament_list::Move(s.rows[i], direction);
        tournament_list::Move(s.redButtons[i], direction);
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
