/*
 * Runs the leaderboards screen, from choosing a board to drawing its rows. A choice goes through
 * Request, which makes a ticket, and TryQueue, which hands it to the leaderboard interface once
 * the worker is free. LeaderboardsMenu_Update then polls for the answer, and LeaderboardsMenu_Fill
 * copies the results into the list, or the player is told of the failure and sent back. The state
 * lives in gLeaderboardsMenu; its loading flag stops further choices while a page is on its way.
 * Setup must have bound the controls before the other steps can show anything.
 */
#include "online/LeaderboardsMenu.h"

#include "engine/Log.h"
#include "engine/SafeArea.h"
#include "engine/Str.h"
#include "engine/LocalisedStrings.h"
#include "gui/GUIButtonBase.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIListRows.h"
#include "gui/GUIManager.h"
#include "gui/GUISelectableList.h"
#include "gui/GUITextLabel.h"
#include "gui/GUIUserInterface.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/TableCatalogue.h"
#include "menus/TableTitleOrder.h"
#include "menus/screens/Challenge.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/screens/MenuText.h"
#include "menus/screens/TableMenuFamily.h"
#include "menus/screens/TableMenuState.h"
#include "online/Leaderboard.h"
#include "online/OnlineMessages.h"
#include "online/RemoteSql.h"
#include "online/TournamentManager.h"
#include "table/TableGlobals.h"

#include <chrono>
#include <cstdio>
#include <string>

// Outlives the screen: when the menu is set up again after an overlay, the selection, the first
// rank and the waiting request are still here.
LeaderboardsMenuState gLeaderboardsMenu;

namespace leaderboards_menu {

// Indexed by the state's type, so the order of the entries must match the type values.
const MenuText5 kTypeTexts[3] = {
    {{"Overall", "G\xE9n\xE9ral", "Generale", "Gesamt", "General"}},
    {{"Friends", "Amis", "Amici", "Freunde", "Amigos"}},
    {{"My Score", "Mon score", "Il mio punteggio", "Meine Punktzahl", "Mi puntuaci\xF3n"}},
};
// Indexed by span. One German word is split into two literals because a hex escape takes in all
// hex digits that follow, and the "c" after \xF6 is one.
const MenuText5 kTimeTexts[3] = {
    {{"All Time", "Depuis toujours", "Di sempre", "Allzeit", "Hist\xF3rico"}},
    {{"Weekly", "Hebdomadaire", "Settimanale",
      "W\xF6"
      "chentlich",
      "Semanal"}},
    {{"Monthly", "Mensuel", "Mensile", "Monatlich", "Mensual"}},
};
const MenuText5 kLoading = {{"Loading...", "Chargement...", "Caricamento...", "Laden...", "Cargando..."}};
const MenuText5 kNone = {{"None", "Aucun", "Nessuno", "Keine", "Ninguno"}};
const MenuText5 kScore = {{"Score", "Score", "Punteggio", "Punktzahl", "Puntuaci\xF3n"}};
const MenuText5 kPoints = {{"Points: ", "Points : ", "Punti: ", "Punkte: ", "Puntos: "}};
const MenuText5 kNetworkError = {
    {"A network error occurred whilst processing leaderboards.",
     "Une erreur r\xE9seau s'est produite lors du traitement des classements.",
     "Si \xE8 verificato un errore di rete durante l'elaborazione delle classifiche.",
     "Beim Verarbeiten der Bestenlisten ist ein Netzwerkfehler aufgetreten.",
     "Se produjo un error de red al procesar las clasificaciones."}};
const MenuText5 kFriendsError = {
    {"A friends list error occurred. Log in again to correct this.",
     "Une erreur de liste d'amis s'est produite. Reconnectez-vous pour la corriger.",
     "Si \xE8 verificato un errore nell'elenco amici. Accedi di nuovo per correggerlo.",
     "Bei der Freundesliste ist ein Fehler aufgetreten. Melde dich erneut an, um ihn zu beheben.",
     "Se produjo un error en la lista de amigos. Vuelve a iniciar sesi\xF3n para corregirlo."}};

constexpr int kStatusFont = 80;
// Used for the size of a request, the paging step and the limit of rows drawn, which must agree
// for the ranks to run on from page to page.
constexpr int kPageRows = 100;
// The last valid index, not a count: indices 0 to 114 stand for 115 tables.
constexpr int kTableSelectorLast = 114;
constexpr int kChallengeSelectorLast = 20;
constexpr int kGameModeChallenge = 5;
// The titles are consecutive strings, so selector indices 0 to 20 use entries 21 to 41.
constexpr int kChallengeStrings = 30, kFirstChallengeTitle = 21;
constexpr RSID kOverallStandingsLogo = 0x20FE, kAllTimeStandingsLogo = 0x20FF;
constexpr RSID kPromotionIcon = 0x2102, kRelegationIcon = 0x2100;

// Shows (1) or hides (0) a control, activity and visibility together; a null control is skipped.
void Show(GUIControlBase* control, int on) {
    if (control) control->SetActiveAndVisible(on);
}

LeaderboardsMenuState& S() {
    return gLeaderboardsMenu;
}

bool ChallengeMode() {
    return gGameMode == kGameModeChallenge;
}

// The same test by which the leaderboard interface chooses its source, so menu and getters agree
// on whose rows are shown.
bool TournamentMode() {
    const TournamentManager* t = TournamentManager::GetInstance();
    return t->mInTournamentGame || t->mShowingFinished;
}

int StandingsView() {
    return TournamentManager::GetInstance()->mStandingsView;
}

// A type outside 0 to 2 falls back to the first text instead of reading past the table.
const char* TypeText() {
    return MenuText(kTypeTexts[S().type >= 0 && S().type <= 2 ? S().type : 0]);
}

const char* TimeText() {
    return MenuText(kTimeTexts[S().span >= 0 && S().span <= 2 ? S().span : 0]);
}

// Sorts while the sorted list is still shorter than the 115 entries the selector can reach; once
// it is filled, this costs nothing.
void SortedTables() {
    if (gSortedTableCount < kTableSelectorLast + 1) SortTablesByTitle();
}

// Gives 0 for an index outside the selector's range.
int TableAt(int index) {
    SortedTables();
    return index >= 0 && index <= kTableSelectorLast ? gSortedTableIds[index] : 0;
}

int SelectorLast() {
    return ChallengeMode() ? kChallengeSelectorLast : kTableSelectorLast;
}

// The board key of the page request: the challenge's board group, or the entry's table id.
int BoardKey() {
    // Challenge boards count from 1, so selector index 0 asks for key 1 and index 20 for key 21.
    return ChallengeMode() ? S().selectorIndex + 1 : TableAt(S().selectorIndex);
}

// Hands the pending page request to the interface once its worker is free (a request of the
// worker's own, kept scores on their way, ends first); the request's time limit started when the
// player asked.
void TryQueue() {
    LeaderboardsMenuState& s = S();
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    if (!lb || s.queued || !s.ticket) return;
    // Nothing is lost by returning here: queued stays 0 and LeaderboardsMenu_Update tries again on
    // a later call.
    if (lb->mWorkerState != IAsyncTask::kWorkerWaiting || !lb->IsRequestDone()) return;
    // Must be in place before the request is opened. If the opening is refused, it is taken back,
    // so that a later request does not carry this page's ticket.
    lb->mNextTicket = s.ticket;
    if (LeaderboardRequestOpen(gActiveUser, BoardKey(), s.pendingFirst, s.pendingFirst + kPageRows - 1,
                               s.pendingType, s.span, 0))
        s.queued = 1;
    else
        lb->mNextTicket.reset();
}

// Ranks first to first + 99 of the selected board: 1 when asked (it may wait for the worker),
// 0 without a service (the player is told).
int Request(int first, int type) {
    LeaderboardsMenuState& s = S();
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    if (!lb) return 0;
    if (!lb->IsOnline()) {
        ShowOnlineFailure(kOnlineOffline);
        return 0;
    }
    // A page asked before and still on its way is no longer wanted.
    if (s.ticket && !s.ticket->delivered) OnlineJobs_Abandon(s.ticket);
    s.ticket = OnlineTicket_New("a leaderboard page");
    // The menu's own request: left with the menu, it is abandoned.
    OnlineScreen_Wait(s.ticket, MENU_TYPE_LEADERBOARDS, MENU_TYPE_LEADERBOARDS_ALT);
    s.pendingFirst = first;
    s.pendingType = type;
    // Reset together with the new ticket, so that Update does not look for an answer before this
    // page has been handed over. TryQueue may send it at once.
    s.queued = 0;
    TryQueue();
    return 1;
}

// Gives null when the screen or the control is missing, or when the control is of another class,
// so callers need just one test.
template <typename T> T* Find(GUIUserInterface* screen, int type, const char* name) {
    return screen ? dynamic_cast<T*>(screen->FindControl(type, name)) : nullptr;
}

GUIControlBase* Logo() {
    return S().screen ? S().screen->FindControlByName("TableMenuLogo") : nullptr;
}

void ShowChallengeTitle() {
    if (auto* title = Find<GUITextLabel>(S().screen, kGUITextLabel, "ChallengeTitleText")) {
        const char* text = GetStringArray(kChallengeStrings, kFirstChallengeTitle + S().selectorIndex);
        title->SetText(text ? text : "");
    }
}

// The title of the challenge, or the logo of the entry's table.
void ShowSelection() {
    if (ChallengeMode())
        ShowChallengeTitle();
    else if (GUIControlBase* logo = Logo())
        SetTableLogoRSID(logo, TableAt(S().selectorIndex));
}

// The menu's flag of a table's second set of boards (the assault boards of table 42, the super
// boards of table 73); null for every other table.
int32_t* VariantFlag(int tableId) {
    if (tableId == 42) return &gTableSpecialModes.table42[0];
    if (tableId == 73) return &gTableSpecialModes.table73[0];
    return nullptr;
}

// The flag and the logo change together. For a table without a second set of boards this does
// nothing.
void SetVariant(int tableId, int on) {
    if (int32_t* flag = VariantFlag(tableId)) {
        *flag = on ? 1 : 0;
        SetTableSpecialLogo(tableId, on);
    }
}

void SetButtonText(GUIButtonBase* button, const char* text) {
    if (button) button->SetText(text);
}

// The label at the middle of the screen's safe area (or of the screen before there is one).
void CentreStatus() {
    GUITextLabel* status = S().status;
    if (!status) return;
    float x = gSafeArea.centreX, y = gSafeArea.centreY;
    if (gSafeArea.width <= 0 && S().screen) {
        x = S().screen->GetWidth() * 0.5f;
        y = S().screen->GetHeight() * 0.5f;
    }
    // Uses the label's current size, so the text has to be set first. A centre at 640 and a width
    // of 200 put x at 540.
    status->SetX(x - status->GetWidth() * 0.5f);
    status->SetY(y - status->GetHeight() * 0.5f);
}

// Column 0 holds the rank and column 1 the score. A row with fewer attached labels gives null,
// which SetColumn and FillScore skip.
GUITextLabel* Column(GUITextLabel* row, int k) {
    return row && row->mNumAttachedLabels > k ? row->mAttachedLabels[k] : nullptr;
}

void SetColumn(GUITextLabel* column, const char* text) {
    if (!column) return;
    column->SetText(text, S().rowFont);
    Show(column, 1);
}

// The score column of rank r among n entries.
void FillScore(GUITextLabel* column, int r, int n, int64_t score, const char* scoreText) {
    if (!column) return;
    char text[64];
    // Challenge scores are held in tenths: 12345 is shown from 1234.5. Other scores below 0 become
    // 0, because the cast to unsigned would turn them into huge numbers.
    if (!TournamentMode()) {
        if (ChallengeMode())
            StrFormatThousandsFloat(text, 63, float(double(score) / 10.0));
        else
            StrFormatThousands(text, 63, uint64_t(score < 0 ? 0 : score));
    } else if (StandingsView() == 4) {
        // The database's own text is printed, since its decimals would be lost in a whole number.
        std::snprintf(text, sizeof text, "%s", scoreText ? scoreText : "0");
        const TournamentManager* t = TournamentManager::GetInstance();
        // Rows are used again from page to page, so the icon of an earlier entry is switched off
        // before the tests decide on a new one.
        column->mShowGraphic = 0;
        // The place as a fraction of the field. With 50 entries, ranks 1 to 5 get the promotion
        // icon and ranks 45 to 50 the relegation icon. In a small field the rank tests widen this:
        // of 5 entries, rank 1 (0.2) and rank 4 (0.8) qualify as well. The top tier shows no
        // promotion and tier 1 no relegation.
        const double share = n > 0 ? double(r) / double(n) : 0.0;
        if ((r == 1 || share <= 0.1) && t->mTier < t->mTopTier)
            column->AttachGraphic(kPromotionIcon + t->mTier, 28, 28);
        if ((r == n - 1 || share >= 0.9) && t->mTier > 1)
            column->AttachGraphic(kRelegationIcon + t->mTier, 28, 28);
    } else if (S().pointsShown) {
        // Rank 1 shows 100.00 directly; the others are worked out from rank and number of entries.
        std::snprintf(text, sizeof text, "%.2f", r == 1 ? 100.0 : double(TournamentPointsForPosition(r, n)));
    } else {
        StrFormatThousands(text, 63, uint64_t(score < 0 ? 0 : score));
    }
    SetColumn(column, text);
}

// Selects row i of the list (kept inside the rows).
void SelectRow(int i) {
    // An index outside the list moves to the nearest row: with 10 rows, 12 selects index 9. An
    // empty list is left alone.
    GUISelectableList* list = S().list;
    const int n = list ? int(list->mItems.size()) : 0;
    if (n == 0) return;
    if (i < 0) i = 0;
    if (i >= n) i = n - 1;
    list->SetSelection(list->mItems[size_t(i)]);
    list->SetSelectedIndex(i);
}

// The table or challenge selector one step on (+1) or back (-1), and its board asked for.
void StepSelector(int direction) {
    LeaderboardsMenuState& s = S();
    if (s.loading) return;
    // A challenge gets -1, which matches no table, so the variant steps below do not apply to it.
    const int id = ChallengeMode() ? -1 : TableAt(s.selectorIndex);
    const int32_t* flag = VariantFlag(id);
    bool move = true;
    // True when the other set of boards of the same table is next: forward from the plain boards,
    // or backward from the variant. The selector index then stays where it is.
    if (flag && (direction > 0) == (*flag == 0)) {
        // Forward, the plain boards come first; backward, the variant's.
        SetVariant(id, direction > 0 ? 1 : 0);
        move = false;
    }
    if (move) {
        // Switched off on leaving, so that the table is back on its plain boards. The index wraps
        // at both ends: one step on from 114 gives 0, and one step back from 0 gives 114.
        SetVariant(id, 0);
        const int last = SelectorLast();
        s.selectorIndex += direction;
        if (s.selectorIndex > last) s.selectorIndex = 0;
        if (s.selectorIndex < 0) s.selectorIndex = last;
        // Arriving backward starts on the variant, which makes going back the mirror image of
        // going forward: plain 42, variant 42, next table, and the same three in reverse.
        if (!ChallengeMode()) SetVariant(TableAt(s.selectorIndex), direction > 0 ? 0 : 1);
    }
    ShowSelection();
    s.firstRank = 1;
    if (Request(1, s.type)) LeaderboardsMenu_ShowLoading(1);
}

// The failed reply's way out: what happened, and from it back to the menu before the leaderboards.
void LeaveWithFailure(int answer) {
    // Three cases: no proper answer gets the text for that kind of failure; an answer whose
    // request failed is a network error if there is a user id, and a friends list error if there
    // is none.
    const std::string text = answer != kOnlineAnswered   ? Online_FailureText(answer)
                             : Leaderboard_UserId() != 0 ? std::string(MenuText(kNetworkError))
                                                         : std::string(MenuText(kFriendsError));
    OnlineOverlay_Tell("", text.c_str(), 0, 3);
    // Its Continue goes back to the leaderboards, which leave at their next frame (the overlay's
    // button is not taken away while its press runs).
    GenericOverlay_SetCallbacks(nullptr, nullptr, CMenuManager::Instance(), [](void* menus) {
        S().leaveOnReturn = 1;
        BackToMainMenuCB(menus);
    });
    CMenuManager::Instance()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
}

bool InLeaderboardsMenu() {
    const int menu = CMenuManager::Instance()->mCurrentState;
    return menu == MENU_TYPE_LEADERBOARDS || menu == MENU_TYPE_LEADERBOARDS_ALT;
}

// The list of the stored screen, for the list's own step callbacks.
GUISelectableList* ScreenList() {
    // The stored screen pointer keeps its value after the menu is left, so the menu state is
    // tested before the pointer is used. The list is looked up afresh for each press.
    if (!InLeaderboardsMenu() || !S().screen) return nullptr;
    S().list = dynamic_cast<GUISelectableList*>(S().screen->FindControlByName("LeaderboardsList"));
    return S().list;
}

} // namespace leaderboards_menu

// Takes effect at the next fresh LeaderboardsMenu_Setup, which uses it once and clears it.
void LeaderboardsMenu_SetHallOfFameStart(int on) {
    gLeaderboardsMenu.hallOfFameStart = on ? 1 : 0;
}

int LeaderboardsMenu_SelectorTableId() {
    return leaderboards_menu::TableAt(gLeaderboardsMenu.selectorIndex);
}

void LeaderboardsMenu_SetButtonsActive(int on) {
    LeaderboardsMenuState& s = gLeaderboardsMenu;
    for (GUIButtonBase* button : {s.tableLeftButton, s.tableButton, s.timeButton, s.typeButton})
        if (button) button->SetActive(on);
}

// Shows that a page is awaited; called after Request has accepted it. The follow-up flag matters
// for My Score, whose first answer merely gives the rank and must be followed by the page around
// it. Paging passes 0, as it already knows which ranks it wants.
void LeaderboardsMenu_ShowLoading(int myScoreFollowUp) {
    using namespace leaderboards_menu;
    LeaderboardsMenuState& s = S();
    if (s.status) {
        s.status->SetText(MenuText(kLoading));
        CentreStatus();
        Show(s.status, 1);
    }
    if (s.list) s.list->SetVisible(0);
    LeaderboardsMenu_SetButtonsActive(0);
    if (s.type == kLbmMyScore && myScoreFollowUp) s.myScoreFollowUp = 1;
    s.loading = 1;
}

// Binds the screen's controls and either starts afresh with the first page or, when returning,
// restores what was shown. Returns 0 when the list, type or time control is missing, or when the
// first request is refused.
int LeaderboardsMenu_Setup(GUIUserInterface* screen, int returning) {
    using namespace leaderboards_menu;
    LeaderboardsMenuState& s = S();
    // A hall of fame start sets the current table to 0 during setup; both ways out after that put
    // this value back.
    const int savedTableId = gCurrentTableId;
    if (!screen) return 0;
    s.screen = screen;
    s.tableButton = Find<GUIButtonBase>(screen, kGUIButton, "TableButton");
    s.tableLeftButton = Find<GUIButtonBase>(screen, kGUIButton, "TableLeftButton");
    s.timeButton = Find<GUIButtonBase>(screen, kGUIButton, "TimeButton");
    s.typeButton = Find<GUIButtonBase>(screen, kGUIButton, "TypeButton");
    s.list = dynamic_cast<GUISelectableList*>(screen->FindControlByName("LeaderboardsList"));
    // The old label belonged to the previous screen, so the pointer is dropped before the early
    // return below can leave it in use.
    s.status = nullptr;
    // The code below uses these three without further tests; the other controls may be missing.
    if (!s.list || !s.typeButton || !s.timeButton) return 0;
    const bool tournament = TournamentMode();
    if (tournament) Show(screen->FindControlByName("AddButton"), 0);

    auto* status = new GUITextLabel(MenuText(kLoading), kStatusFont, screen, screen->GetWidth() * 0.5f,
                                    screen->GetHeight() * 0.5f);
    if (status) {
        status->SetAlignX(0);
        status->SetAlignY(0);
        screen->AddChild(status);
        s.status = status;
    }

    s.list->mEndOfListCallback = GUICallback(nullptr, LeaderboardsMenu_ListEndCB);
    GUITextLabel* row0 = GUIList_Row(s.list, 0);
    // The first row's font serves for all rows and columns filled later.
    s.rowFont = row0 ? row0->GetFont() : 0;
    if (ChallengeMode()) Show(Logo(), 0);

    // Back from the failure message: the screen stays blank, because the next Update leaves this
    // menu.
    if (returning && s.leaveOnReturn) {
        s.list->SetVisible(0);
        Show(s.status, 0);
        return 1;
    }
    if (!returning) {
        s.leaveOnReturn = 0;
        if (ChallengeMode()) {
            s.selectorIndex = 0;
            ShowChallengeTitle();
        } else if (s.hallOfFameStart) {
            gCurrentTableId = 0;
            s.selectorIndex = 0;
        } else {
            SortedTables();
            // If the current table is not in the sorted list, the index keeps its previous value.
            for (int i = 0; i <= kTableSelectorLast; ++i)
                if (gSortedTableIds[i] == gCurrentTableId) s.selectorIndex = i;
        }
        // Tournament standings have no friends view, so they start on the overall one.
        s.type = tournament ? kLbmOverall : kLbmFriends;
        s.span = 0;
        s.firstRank = 1;
        s.loading = 0;
        s.myScoreFollowUp = 0;
        s.rememberedRank = -1;
        s.relayout = 0;
        s.list->SetVisible(0);
        // The new label already reads Loading and the list is hidden, so setting the flag is
        // enough here.
        if (Request(1, s.type)) {
            s.loading = 1;
        } else {
            if (s.hallOfFameStart) {
                s.hallOfFameStart = 0;
                gCurrentTableId = savedTableId;
            }
            return 0;
        }
        if (GUIControlBase* logo = Logo()) SetTableLogoRSID(logo, gCurrentTableId);
    } else {
        if (ChallengeMode())
            ShowChallengeTitle();
        else if (GUIControlBase* logo = Logo())
            SetTableLogoRSID(logo, TableAt(s.selectorIndex));
        // With no page on its way, the list is drawn again from the results the interface holds.
        // Otherwise the empty first row is hidden and Update goes on waiting.
        if (!s.loading) {
            Show(s.status, 0);
            LeaderboardsMenu_Fill();
        } else if (row0) {
            Show(row0, 0);
        }
    }

    SetButtonText(s.typeButton, TypeText());
    SetButtonText(s.timeButton, TimeText());
    s.pointsShown = 0;

    if (tournament) {
        const int view = StandingsView();
        // Time spans do not apply here, so the time button takes over the change of type and the
        // type button switches between score and points.
        if (view == 1) {
            SetButtonText(s.timeButton, TypeText());
            s.timeButton->SetReleaseCallback(
                GUICallback(nullptr, [](void*) { LeaderboardsMenu_ChangeType(); }));
            SetButtonText(s.typeButton, MenuText(kScore));
            s.typeButton->SetReleaseCallback(
                GUICallback(nullptr, [](void*) { LeaderboardsMenu_TogglePoints(); }));
        } else if (view == 4 || view == 7) {
            // These standings cover no single table: the table buttons are hidden and lose their
            // callbacks, and the logo is replaced by that of the standings.
            SetButtonText(s.timeButton, TypeText());
            s.timeButton->SetReleaseCallback(
                GUICallback(nullptr, [](void*) { LeaderboardsMenu_ChangeType(); }));
            SetButtonText(s.typeButton, MenuText(kPoints));
            s.typeButton->SetReleaseCallback(GUICallback());
            Show(s.typeButton, 0);
            for (GUIButtonBase* button : {s.tableButton, s.tableLeftButton})
                if (button) {
                    Show(button, 0);
                    button->SetReleaseCallback(GUICallback());
                }
            if (GUIControlBase* logo = Logo())
                logo->SetRSID(view == 4 ? kOverallStandingsLogo : kAllTimeStandingsLogo);
        }
    }

    if (s.hallOfFameStart) {
        s.hallOfFameStart = 0;
        gCurrentTableId = savedTableId;
    }
    return 1;
}

// Gives up the waiting state of a cancelled page. With loading at 0, a later return to the menu
// draws the held results instead of waiting for an answer that will not come.
void LeaderboardsMenu_Step() {
    using namespace leaderboards_menu;
    LeaderboardsMenuState& s = S();
    // A page whose menu was left is abandoned (OnlineScreens_Step): the menu stops waiting for it.
    if (!s.loading || !s.ticket || !s.ticket->cancelled) return;
    s.loading = 0;
    s.myScoreFollowUp = 0;
}

// Leaves the menu if a failure message asked for it; otherwise polls the page on its way. Apart
// from an unknown type, which gives 0, the result is 1 whether or not an answer has come.
int LeaderboardsMenu_Update() {
    using namespace leaderboards_menu;
    LeaderboardsMenuState& s = S();
    if (s.leaveOnReturn) {
        s.leaveOnReturn = 0;
        CMenuManager::Instance()->BackToPrevMenu();
        return 1;
    }
    if (s.type > 2) return 0;
    if (!s.loading) return 1;
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    TryQueue();
    // The answer is looked at before this is, so one that arrives just as the time runs out is
    // still shown. A missing ticket counts as late, which ends the wait.
    const bool late = !s.ticket || s.ticket->Overdue();
    // The answer of the menu's own request only: the interface's results are read while they are
    // that request's.
    const int answer = s.queued && lb ? lb->AnswerOf(s.ticket) : int(kOnlineWaiting);
    if (answer != kOnlineWaiting) {
        // From here on Request will not try to abandon this ticket when the next page is asked
        // for.
        s.ticket->delivered = true;
        Show(s.status, 0);
        LeaderboardsMenu_SetButtonsActive(1);
        // A request the service never answered shows what happened, not an empty board.
        const bool failed = answer != kOnlineAnswered || (lb->mRequestFailed && lb->GetEntryCount() <= 0);
        s.loading = 0;
        if (lb->IsOnline() && !failed) {
            LeaderboardsMenu_Fill();
        } else {
            s.myScoreFollowUp = 0;
            LeaveWithFailure(answer);
        }
    } else if (late) {
        // No answer within the time limit: the request is abandoned (its exchange stops).
        OnlineJobs_Abandon(s.ticket);
        Show(s.status, 0);
        LeaderboardsMenu_SetButtonsActive(1);
        s.loading = 0;
        s.myScoreFollowUp = 0;
        LeaveWithFailure(kOnlineNoAnswer);
    }
    return 1;
}

// Draws the held results into the list. For My Score the first call may draw nothing and ask for
// the page around the player's rank instead; the answer to that brings it here again.
void LeaderboardsMenu_Fill() {
    using namespace leaderboards_menu;
    LeaderboardsMenuState& s = S();
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    if (s.loading || !s.list || !lb) return;
    const bool tournament = TournamentMode();

    if (s.type == kLbmMyScore && s.myScoreFollowUp) {
        // Cleared before the second request, so that its answer is drawn instead of starting the
        // same search again.
        s.myScoreFollowUp = 0;
        const int rank = lb->GetPlayerRank();
        if (rank == 0) {
            s.rememberedRank = -1;
        } else {
            // Starts five ranks above the player where possible: rank 37 asks from 32 on, rank 5
            // from 1. A tournament rank of -1, no standing, also gives the first page, and the
            // remembered -1 then selects the top row.
            const int first = rank <= 5 ? 1 : rank - 5;
            // Asked for as an overall page while the menu's own type stays My Score, so the button
            // keeps its text.
            if (Request(first, kLbmOverall)) {
                s.rememberedRank = rank;
                s.firstRank = first;
                if (s.status) {
                    s.status->SetText(MenuText(kLoading));
                    Show(s.status, 1);
                }
                LeaderboardsMenu_SetButtonsActive(0);
                s.loading = 1;
                return;
            }
            // Refused: the player's own entry, which is held, stays on show.
            s.rememberedRank = -1;
        }
    }

    const int n = lb->GetEntryCount();
    // The entry count runs from rank 1, so the ranks before this page are taken off: 250 entries
    // from rank 201 leave 50 rows. The result can be 0 or less, and then the loop fills nothing.
    int count = n > 0 ? n + 1 - s.firstRank : n;
    if (count > kPageRows) count = kPageRows;
    const bool view4 = tournament && StandingsView() == 4;
    int filled = 0;
    for (int i = 0; i < count; ++i) {
        GUITextLabel* row = GUIList_Row(s.list, size_t(i));
        if (!row) break;
        const int r = s.firstRank + i;
        const char* name = nullptr;
        const char* scoreText = nullptr;
        const char* extra = nullptr;
        int64_t score = 0;
        // View 4 has points with decimals, which GetEntryEx would cut to a whole number, so they
        // are fetched as text.
        if (view4)
            lb->GetEntryText(i, &name, &scoreText, &extra);
        else
            lb->GetEntryEx(i, &name, &score, &extra);
        char text[64];
        if (r > 0)
            std::snprintf(text, sizeof text, "%d", r);
        else
            std::snprintf(text, sizeof text, "?");
        SetColumn(Column(row, 0), text);
        if (name && *name) {
            StrCopyUtf8(text, sizeof text, name); // drawn as it is; a long name is cut to the column
        } else {
            std::snprintf(text, sizeof text, "%s", MenuText(kNone));
        }
        row->SetText(text, s.rowFont);
        Show(row, 1);
        FillScore(Column(row, 1), r, n, score, scoreText);
        filled = i + 1;
    }
    // One row is kept even for an empty board, emptied and hidden, because Setup takes the font
    // from row 0. "None" appears only when the count is exactly 0.
    if (filled == 0) {
        GUITextLabel* row0 = GUIList_Row(s.list, 0);
        if (count == 0) {
            for (int k = 0; k < 2; ++k) SetColumn(Column(row0, k), "");
            if (s.status) {
                s.status->SetText(MenuText(kNone));
                CentreStatus();
                Show(s.status, 1);
            }
        }
        if (row0) {
            row0->SetText("", s.rowFont);
            Show(row0, 0);
        }
        filled = 1;
    }
    // Removes what a longer page left behind: after 100 rows, a page of 40 keeps 40.
    GUIList_KeepRows(s.list, size_t(filled));

    s.list->LayoutItems();
    // Comes after the layout. A page reached by going up is placed by its own rule, a My Score
    // page selects the player (rank 37 from first rank 32 is row 5), and the rest start at the
    // top.
    if (s.relayout) {
        s.relayout = 0;
        LeaderboardsMenu_LayoutAroundRow();
    } else if (s.rememberedRank != -1) {
        SelectRow(s.rememberedRank - s.firstRank);
        s.rememberedRank = -1;
    } else {
        SelectRow(0);
    }

    s.list->SetVisible(1);
}

void LeaderboardsMenu_LayoutAroundRow() {
    using namespace leaderboards_menu;
    LeaderboardsMenuState& s = S();
    if (!s.list) return;
    // The rank that was at the top before paging up, or -1 after a full step up. In the second
    // case the last row is selected, so the list carries on upward from where the player was.
    const int k = s.rememberedRank;
    GUIList_LayoutAroundRow(s.list, k);
    SelectRow(k == -1 ? int(s.list->mItems.size()) - 1 : k - s.firstRank);
    s.rememberedRank = -1;
}

// Moves one page up or down and asks for it. Returns 0 when there is nowhere to go or paging does
// not apply, and 1 otherwise, even if the request was refused.
int LeaderboardsMenu_ChangePage(int up) {
    using namespace leaderboards_menu;
    LeaderboardsMenuState& s = S();
    if (s.loading || s.type == kLbmFriends) return 0;
    if (s.type == kLbmMyScore && s.list && s.list->mItems.size() == 1) return 0;
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    const int old = s.firstRank;
    int first = old;
    if (up) {
        if (old == 1) return 1;
        first = old - kPageRows;
        // A My Score page may start at any rank, so a full step up can pass the top: from 32 it
        // would reach -68, so it becomes 1 and 32 is remembered for the selection. From 201 the
        // step gives 101, and nothing needs remembering.
        if (first < 1) {
            first = 1;
            s.rememberedRank = old;
        } else {
            s.rememberedRank = -1;
        }
        s.relayout = 1;
    } else {
        first = old + kPageRows;
        // With 250 entries, the step from 101 to 201 is allowed and the one from 201 to 301 is
        // not.
        if (!lb || first > lb->GetTotalEntryCount()) return 0;
    }
    if (first != old) {
        s.firstRank = first;
        // Beyond the first answer, My Score is paged as the overall board. Passing 0 below keeps
        // Fill from jumping back to the player's rank.
        if (Request(first, s.type == kLbmMyScore ? kLbmOverall : s.type)) {
            LeaderboardsMenu_ShowLoading(0);
        } else {
            // Refused: the rows on show keep their ranks.
            s.firstRank = old;
            s.relayout = 0;
            s.rememberedRank = -1;
        }
    }
    return 1;
}

// The list's direction is passed on as it is: a nonzero value pages up, 0 pages down.
void LeaderboardsMenu_ListEndCB(void*, int direction) {
    LeaderboardsMenu_ChangePage(direction);
}

void LeaderboardsMenu_NextTable() {
    leaderboards_menu::StepSelector(1);
}

void LeaderboardsMenu_PrevTable() {
    leaderboards_menu::StepSelector(-1);
}

void LeaderboardsMenu_ChangeTime() {
    using namespace leaderboards_menu;
    LeaderboardsMenuState& s = S();
    if (s.loading) return;
    s.span = (s.span + 1) % 3;
    SetButtonText(s.timeButton, TimeText());
    s.firstRank = 1;
    if (Request(1, s.type)) LeaderboardsMenu_ShowLoading(1);
}

void LeaderboardsMenu_ChangeType() {
    using namespace leaderboards_menu;
    LeaderboardsMenuState& s = S();
    if (s.loading) return;
    const bool tournament = TournamentMode();
    // Steps backward through the types, 2, 1, 0 and then 2 again. In a tournament the loop runs
    // once more to pass over Friends.
    do {
        s.type = (s.type + 2) % 3;
    } while (tournament && s.type == kLbmFriends);
    // Must match the roles Setup gives the buttons: in tournament views 1, 4 and 7 the time button
    // carries the type.
    SetButtonText(tournament ? s.timeButton : s.typeButton, TypeText());
    s.firstRank = 1;
    if (Request(1, s.type)) LeaderboardsMenu_ShowLoading(1);
}

// Sends no request: the held page is drawn again with the other figures. While a page is loading,
// Fill returns at once and the choice shows when the page arrives.
void LeaderboardsMenu_TogglePoints() {
    using namespace leaderboards_menu;
    LeaderboardsMenuState& s = S();
    s.pointsShown = s.pointsShown ? 0 : 1;
    SetButtonText(s.typeButton, MenuText(s.pointsShown ? kPoints : kScore));
    LeaderboardsMenu_Fill();
}

// The names are the link to the screen's controls, so they must stay as the screen data spells
// them. The two list steps do nothing when another menu is showing.
void RegisterLeaderboardsMenuCallbacks() {
    using namespace leaderboards_menu;
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("LBMTableChangeCB", nullptr, [](void*) { LeaderboardsMenu_NextTable(); });
    gui->RegisterPressCallback("LBMTableChangeLeftCB", nullptr, [](void*) { LeaderboardsMenu_PrevTable(); });
    gui->RegisterPressCallback("LBMTimeChangeCB", nullptr, [](void*) { LeaderboardsMenu_ChangeTime(); });
    gui->RegisterPressCallback("LBMTypeChangeCB", nullptr, [](void*) { LeaderboardsMenu_ChangeType(); });
    gui->RegisterPressCallback("IncrementCB", nullptr, [](void*) {
        if (GUISelectableList* list = ScreenList()) list->SelectNext();
    });
    gui->RegisterPressCallback("DecrementCB", nullptr, [](void*) {
        if (GUISelectableList* list = ScreenList()) list->SelectPrevious();
    });
}
