// The main menu scroll screen (menu 4): a scrolling list of table logos whose selected logo is
// the current table, with the maker's logo, the selected table's logo, the featured-table marker
// and a row of buttons that the cabinet's tournament mode gives other texts and actions.

#include "gui/GUIButtonGeneric.h"
#include "gui/GUILeftRightScroll.h"
#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuServices.h"
#include "menus/MenuPlatform.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/TableCatalogue.h"
#include "menus/screens/MainMenuScreens.h"
#include "menus/screens/ScreenSupport.h"
#include "table/TableGlobals.h"

// Keeps the list's selected logo and gCurrentTableId in step. MainMenu_Setup finds the controls,
// selects the current table's logo and, in tournament mode, gives the buttons their other roles.
// From then on the scroll callback works the other way: it reads the table id from the selected
// logo, then updates marker, logo and background. After set-up the controls are reached through
// Controls(), so that pointers of a closed screen are dropped before use.
MainMenuControls gMainMenu;

namespace main_menu_scroll {

// MMTOMCB in the callbacks stores the same id, so changing the featured table concerns both
// places.
constexpr int kFeaturedTable = 80;
constexpr RSID kSelectionSound = 8405;

const MenuText5 kOverallStandings = {
    {"Overall\nStandings", "Classement\ng\xE9n\xE9ral", "Classifiche\nGenerali", "Gesamtstand", "General\nPosiciones"}};
const MenuText5 kTableStandings = {
    {"Table\nStandings", "Classement\ndu plateau", "Classifiche\ndel Tabellone", "Tischstand", "Mesa\nPosiciones"}};
const MenuText5 kQuit = {{"Quit", "Quitter", "Esci", "Beenden", "Salir"}};

// The remembered controls, forgotten once the list is no longer on screen.
MainMenuControls& Controls() {
    // Compares pointers, not just names: a rebuilt screen has a list of the same name but another
    // address, and the old controls go then too.
    if (gMainMenu.scroll &&
        FindOnScreen(kGUILeftRightScroll, "MainMenuScroll") != gMainMenu.scroll) {
        // Kept across the reset, because this can run in the middle of MainMenu_Setup; losing the
        // flag would let the selection sound play.
        const int32_t settingUp = gMainMenu.settingUp;
        gMainMenu = MainMenuControls{};
        gMainMenu.settingUp = settingUp;
    }
    return gMainMenu;
}

// The featured table's marker in place of the maker's logo.
void RefreshMarkers() {
    GUIControlBase* marker = FindOnScreen(kGUIGraphic, "TableOfMonthIcon");
    // A screen without the marker keeps the maker's logo as it is.
    if (!marker) return;
    const int featured = gCurrentTableId == kFeaturedTable ? 1 : 0;
    marker->SetActiveAndVisible(featured);
    ShowControl(Controls().companyLogo, featured ? 0 : 1);
}

// Feeds the list an event with just this button set, so the on-screen arrows move the selection
// through the same code as real input.
void SendPress(uint32_t button) {
    GUILeftRightScroll* scroll = Controls().scroll;
    if (!scroll) return;
    SGUIEvent event{};
    event.mButtonsPressed = button;
    scroll->HandleInput(&event);
}

void SetButton(GUIButtonGeneric* button, const MenuText5& text, GUIPressFunction action) {
    if (!button) return;
    button->SetActiveAndVisible(1);
    button->SetText(MenuText(text));
    button->SetPressCallback(GUICallback(nullptr, action));
}

void OverallStandings(void*) {
    TournamentOverlay_Continue();
}
void TableStandings(void*) {
    TournamentOverlay_TableStandings();
}
void QuitTournament(void*) {
    MainMenu_QuitTournament();
}

} // namespace main_menu_scroll

int MainMenu_Setup(GUIUserInterface* screen) {
    using namespace main_menu_scroll;
    if (!screen) return 1;
    MainMenuControls& c = gMainMenu;
    c.scroll = dynamic_cast<GUILeftRightScroll*>(screen->FindControl(kGUILeftRightScroll, "MainMenuScroll"));
    c.companyLogo = screen->FindControl(kGUIGraphic, "MMCompanyLogo");
    c.tableLogo = screen->FindControl(kGUIGraphic, "MMTableLogo");
    c.background = screen->FindControl(kGUIGraphic, "mmBackground");
    // The background may be missing, as MainMenu_RefreshTableIcons tests it before use.
    if (!c.scroll || !c.companyLogo || !c.tableLogo) return 1;
    // Raised before the selection is touched, since that may run the scroll callback; both returns
    // below clear it again.
    c.settingUp = 1;
    const MenuServiceHooks& online = MenuServices();
    // Added before the search below, so that a current table among these logos can be found.
    if (online.tournamentMode() == 0) Menus()->AddDLCTableIcons(c.scroll);

    GUILeftRightScroll* list = c.scroll;
    const RSID target = GetTableIconRSID(gCurrentTableId);
    const int remembered = list->mSelectedIndex;
    if (list->mSelected) list->mSelected->SetVisible(0);
    const int n = list->GetChildCount();
    for (int i = 0; i < n; ++i) {
        GUIControlBase* child = list->GetChild(i);
        if (!child || child->GetRSID() != target) continue;
        list->SetSelection(child);
        list->SetSelectedIndex(i);
        // With the logo at the remembered index, say 4 and 4, the index does not change, so the
        // refresh is called by hand; a move from 2 to 4 is left to the list.
        if (remembered == i) MainMenu_RefreshTableIcons(i);
        break;
    }
    if (list->mSelected) list->mSelected->SetVisible(1);
    // Needed here too, because no refresh has run if no logo matched.
    RefreshMarkers();

    // Outside a tournament the buttons keep the texts and actions of the UI file.
    if (online.tournamentMode() == 0) {
        online.tournamentClear(1);
        c.settingUp = 0;
        return 1;
    }
    auto button = [screen](const char* name) {
        return dynamic_cast<GUIButtonGeneric*>(screen->FindControl(kGUIButton, name));
    };
    GUIButtonGeneric* achievements = button("mmAchievementsButton");
    GUIButtonGeneric* leaderboards = button("mmLeaderboardsButton");
    ShowControl(button("mmTournamentButton"), 0);
    SetButton(button("mmOptionsButton"), kOverallStandings, OverallStandings);
    SetButton(button("mmLoginButton"), kTableStandings, TableStandings);
    // Quit takes the achievements button and hides the leaderboards one; a screen without
    // achievements has Quit on leaderboards instead.
    if (!achievements) {
        SetButton(leaderboards, kQuit, QuitTournament);
    } else {
        ShowControl(leaderboards, 0);
        SetButton(achievements, kQuit, QuitTournament);
    }
    c.settingUp = 0;
    return 1;
}

void MainMenu_SyncTableFromSelection() {
    GUILeftRightScroll* scroll = main_menu_scroll::Controls().scroll;
    if (!scroll || !scroll->mSelected) return;
    const RSID icon = scroll->mSelected->GetRSID();
    // The lowest id wins if two tables share a logo.
    for (int id = 0; id < kCatalogueIds; ++id) {
        if (GetTableIconRSID(id) == icon) {
            gCurrentTableId = id;
            return;
        }
    }
}

void MainMenu_RefreshTableIcons(int) {
    using namespace main_menu_scroll;
    MainMenu_SyncTableFromSelection();
    // Tested after the sync, which leaves a negative id in place when no logo matches.
    if (gCurrentTableId < 0) return;
    MainMenuControls& c = Controls();
    if (!c.settingUp) MenuPlatform().playEffectVoice(kSelectionSound, 1, nullptr);
    RefreshMarkers();
    if (c.tableLogo) SetTableLogoRSID(c.tableLogo, gCurrentTableId);
    if (!gCurrentTable && c.background) Menus()->SetupMenuBackground(c.background);
}

void MainMenu_SendLeftInput() {
    main_menu_scroll::SendPress(0x800);
}

void MainMenu_SendRightInput() {
    main_menu_scroll::SendPress(0x1000);
}
