// The actions that the main menus' UI files name: most request another menu; the others pick a
// table, ask a question in the generic message overlay, gate an online screen behind a stored
// account, or end the program.

#include "engine/CResourceManager.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuServices.h"
#include "menus/MenuPlatform.h"
#include "menus/MenuSave.h"
#include "menus/MenuTableLoading.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/Challenge.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/TableCatalogue.h"
#include "menus/TableCheck.h"
#include "menus/screens/MainMenuScreens.h"
#include "menus/screens/ScreenSupport.h"
#include "platform/CInputInterface.h"
#include "platform/CPCApp.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramEntry.h"
#include "platform/SaveFiles.h"
#include "table/TableGlobals.h"
#include "tables/common/FrontEndValues.h"
#include "table/TableLoadReason.h"

// Binds callback names to functions in MainMenu_RegisterCallbacks; the GUI manager then runs them
// on presses, pointer events and scrolls. The chosen table travels in gCurrentTableId: one press
// stores the id, and the actions that open the table menu first check that this table can be
// played. Questions and notices share the generic message overlay, so its text and actions are set
// before the overlay is requested. Leaderboard and tournament actions go through the service hooks
// and treat a stored user id of 0 as not logged in.
int32_t gNewsFlag = 0;
int32_t gTableMenuFromMainMenu = 0;

namespace main_menu_callbacks {

constexpr RSID kSelectedTableButtonRsid = RSID(0x20ED0008);
constexpr RSID kCameraUnlockedRsid = RSID(0x20F00000), kCameraLockedRsid = RSID(0x20F00001);
constexpr int kVantelmoorTable = 45;
constexpr int kInfoFont = 79;

// The French text is split after \xE9 because a hex escape takes in all hex digits that follow it:
// joined up, the next e would become part of the escape. The M\xF6 of the exit question is split
// before its c for the same reason.
const MenuText5 kLoginOnly = {
    {"This option is only available to Lumenor login users.",
     "Cette option est r\xE9serv\xE9"
     "e aux utilisateurs connect\xE9s \xE0 Lumenor.",
     "Questa opzione \xE8 disponibile solo per gli utenti con accesso Lumenor.",
     "Diese Option steht nur angemeldeten Lumenor-Nutzern zur Verf\xFCgung.",
     "Esta opci\xF3n solo est\xE1 disponible para usuarios con sesi\xF3n de Lumenor."}};
const MenuText5 kTournamentLogin = {{"You must be logged in to participate in Tournaments.",
                                     "Vous devez \xEAtre connect\xE9 pour participer aux tournois.",
                                     "Devi aver effettuato l'accesso per partecipare ai tornei.",
                                     "Du musst angemeldet sein, um an Turnieren teilzunehmen.",
                                     "Debes iniciar sesi\xF3n para participar en los torneos."}};
const MenuText5 kExitQuestion = {{"Are you sure you want to exit the game?",
                                  "Voulez-vous vraiment quitter le jeu ?", "Vuoi davvero uscire dal gioco?",
                                  "M\xF6"
                                  "chtest du das Spiel wirklich beenden?",
                                  "\xBF"
                                  "Seguro que quieres salir del juego?"}};
constexpr const char* kLogOutQuestion = "Are you sure you wish to log out?";
// The answers of a question: its buttons say what they do (the overlay's own labels, Continue and
// Back, left a player guessing which of them quits).
const MenuText5 kYes = {{"Yes", "Oui", "S\xEC", "Ja", "S\xED"}};
const MenuText5 kNo = {{"No", "Non", "No", "Nein", "No"}};
constexpr const char* kVantelmoorInfo =
    "Vantelmoor has been recreated for this cabinet and plays here in full. To bring the table to "
    "consoles and mobile devices as well, its makers are running a crowd-funding campaign. If you "
    "enjoy this table, please visit the campaign and back it, so that players everywhere can roll a "
    "ball across Vantelmoor too. Thank you for your support!";

void RequestCB(int menu) {
    RequestMenu(menu);
}

// Ignores its context pointer and fetches the menu manager itself, so it works whichever object it
// is registered with.
void BackToPrevMenuAction(void*) {
    CMenuManager::Instance()->BackToPrevMenu();
}

// Asks a question in the generic overlay: back goes one menu back, continue runs the action. It
// opens on the back, the answer that keeps playing.
void AskQuestion(const char* text, GUIPressFunction onContinue) {
    GenericOverlay_SetMessage("", text, 1, 3);
    GenericOverlay_SetBackAction(CMenuManager::Instance(), BackToPrevMenuAction);
    // No context object is registered for the continue action, so it has to reach the managers by
    // itself, as LogOutAction does.
    GenericOverlay_SetContinueAction(nullptr, onContinue);
    GenericOverlay_ForceContinue(MenuText(kYes));
    GenericOverlay_ForceBack(MenuText(kNo));
    GenericOverlay_FocusBack();
    // The request comes last, when text, actions, labels and focus are all in place for the
    // overlay to open with.
    RequestMenu(MENU_TYPE_GENERIC_OVERLAY);
}

// Asks the platform hook on each call instead of keeping a copy, so a login or logout counts from
// the next press on.
int64_t StoredUserId() {
    return MenuPlatform().storedUserId();
}

// Stores the id twice: for this session, and in the save, where MMRecentlyPlayedCB reads it back.
// It does not check that the table can be played; ChosenTablePlayable does that once a table menu
// is asked for.
void SetTableAndLastPlayed(int tableId) {
    gCurrentTableId = tableId;
    Save_SetLastPlayedTable(tableId);
}

// ---- Press callbacks ----
void Nothing(void*) {}
void NothingWithPtr(void*, GUIControlBase*) {}

// The index is passed on for form only: MainMenu_RefreshTableIcons works out the table from the
// selected logo.
void ScrollList(void*, int index) {
    MainMenu_RefreshTableIcons(index);
}

// The button carries its table id in mIntData. The id is stored first, because the music and the
// overlay that follow are for that table; a null control changes nothing.
void TableButtonSelect(void*, GUIControlBase* control) {
    if (!control) return;
    gCurrentTableId = control->mIntData;
    CMenuManager* menus = Menus();
    menus->SetMusicTable(gCurrentTableId);
    menus->PlayMusic(0);
    control->SetRSID(kSelectedTableButtonRsid);
    MainMenu_OpenTableOverlay();
}

// Only remembers the id; music, button image and overlay stay as they are, unlike in
// TableButtonSelect.
void TableButtonPress(void*, GUIControlBase* control) {
    if (control) gCurrentTableId = control->mIntData;
}

void MobilePlayTom(void*, GUIControlBase* control) {
    if (!control) return;
    gCurrentTableId = control->mIntData;
    // The saved id is cut to one byte. Ids from 0 to 255 pass unchanged, so 80 is saved as 80,
    // while gCurrentTableId keeps the full value.
    Save_SetLastPlayedTable(control->mIntData & 0xFF);
}

// The table id is a template argument because the callback signature has no room for it: each
// registered name gets its own function, such as TableOfMonth<58>. The choice is not saved as last
// played, and MainMenu_OpenTableMenu still checks that the table is playable.
template <int kTable> void TableOfMonth(void*, GUIControlBase*) {
    gCurrentTableId = kTable;
    MainMenu_OpenTableMenu();
}

void OnlineButton(void*) {
    Menus()->mComingSoonKind = 0;
    RequestCB(MENU_TYPE_COMING_SOON);
}

// Ends a tournament game first if the press comes from the tournament's table selection.
// MMOptionsButtonCB requests the same menu without that step.
void StartOptions(void*) {
    MainMenu_LeaveTournamentGame();
    RequestCB(MENU_TYPE_OPTIONS);
}

void StartGameplayMenu(void*) {
    MainMenu_LeaveTournamentGame();
    RequestCB(MENU_TYPE_GAMEPLAY_MENU);
}

void StartHofLeaderboards(void*) {
    // Raised before the leaderboards are requested, so that the flag is already set when they
    // open.
    MenuServices().setHallOfFameFlag(1);
    MainMenu_OpenLeaderboardsFresh();
}

// Does nothing while the leaderboards are offline. MMTournamentButtonCB calls
// MainMenu_StartTournament without this test.
void TournamentInit(void*) {
    if (MenuServices().leaderboardsOnline()) MainMenu_StartTournament();
}

void LogoScreen(void*) {
    Menus()->mDirectStart = 1;
    gFrontEndValues.logoScreenPassed = 1;
    RequestCB(MENU_TYPE_TITLE);
}

// The flag outlasts the news screen: while it is 1, MainMenu_LeaveTitle shows the mission screen
// even if it has been seen before. Opening the mission text sets it back to 0.
void MissionOrNews(int news) {
    gNewsFlag = news;
    RequestCB(MENU_TYPE_NEWS);
}

// Without a stored user the press has no effect and shows no notice, unlike the leaderboards and
// tournament actions.
void StartFriends(void*) {
    if (StoredUserId() != 0) RequestCB(MENU_TYPE_FRIENDS);
}

void LogOutAction(void*) {
    // Logging out comes first, so that the login button's text is refreshed from the logged-out
    // state.
    LogOut();
    CMenuManager::Instance()->BackToPrevMenu();
    MenuPlatform().updateLoginButtonText();
}

// Closing the information overlay: the mission screen below it is opened anew.
void CloseInfoOverlay(void*) {
    CMenuManager* menus = Menus();
    // The last history entry is the screen under the overlay. Update runs between the requests so
    // that the step back and the empty state each take effect before the next request is made;
    // passing through MENU_TYPE_NONE leaves the mission screen, and the final request, left to a
    // later update, builds it again.
    if (menus->LastHistoryEntry() == MENU_TYPE_MISSION) {
        menus->BackToPrevMenu();
        menus->Update();
        menus->SetNextState(MENU_TYPE_NONE);
        menus->Update();
        menus->SetNextState(MENU_TYPE_MISSION);
    } else {
        menus->BackToPrevMenu();
    }
}

void ShowVantelmoorInfo(void*) {
    GenericOverlay_SetMessage(GetTableTitle(kVantelmoorTable), kVantelmoorInfo, 1, 3);
    GenericOverlay_SetMainTextFont(kInfoFont);
    GenericOverlay_SetBackAction(nullptr, CloseInfoOverlay);
    // Continue is tied to Nothing, so leaving the overlay is the job of the back action,
    // CloseInfoOverlay.
    GenericOverlay_SetContinueAction(nullptr, Nothing);
    RequestCB(MENU_TYPE_GENERIC_OVERLAY);
}

} // namespace main_menu_callbacks

// ---------------------------------------------------------------------------------------------
// Actions
// ---------------------------------------------------------------------------------------------

void Menu_ShowMessage(const char* text) {
    // A null text is shown as an empty message.
    GenericOverlay_SetMessage("", text ? text : "", 0, 3);
    GenericOverlay_SetContinueAction(CMenuManager::Instance(), main_menu_callbacks::BackToPrevMenuAction);
    RequestMenu(MENU_TYPE_GENERIC_OVERLAY);
}

namespace main_menu_callbacks {

// Not while the test-mode overlay is open or opening.
bool TestModeOpen() {
    GUIManager* gui = GUIManager::Instance();
    return gui->mCurrentState == 2 || gui->mNextState == 2;
}

} // namespace main_menu_callbacks

namespace main_menu_callbacks {

// Whether the chosen table can be played. When it cannot (its package is missing, its class is
// not built), the player is told why, with the package's file, and stays on the screen; nothing
// is unloaded for it.
bool ChosenTablePlayable() {
    // Zeroed at the start, so that the log and the notice get a valid, empty string even if the
    // check writes no reason.
    char reason[kTableReasonMax] = {};
    if (IsTableAvailable(gCurrentTableId, reason, int(sizeof reason))) return true;
    TableCheck_LogRefusal(gCurrentTableId, reason);
    gFailedLoadTableId = gCurrentTableId; // the grid opens on it again
    Menu_ShowMessage(reason);
    return false;
}

} // namespace main_menu_callbacks

void MainMenu_OpenTableMenu() {
    gTableMenuFromMainMenu = 1;
    // The test-mode check stands first: while that overlay is open or opening, the || stops there,
    // and no refusal is logged or shown on top of it.
    if (main_menu_callbacks::TestModeOpen() || !main_menu_callbacks::ChosenTablePlayable()) return;
    CMenuManager* menus = Menus();
    menus->SetMusicTable(gCurrentTableId);
    menus->PlayMusic(0);
    menus->SetNextState(MENU_TYPE_TABLE_MENU);
}

// Makes the same checks as MainMenu_OpenTableMenu but leaves the menu music and
// gTableMenuFromMainMenu as they are.
void MainMenu_PlayTable() {
    if (main_menu_callbacks::TestModeOpen() || !main_menu_callbacks::ChosenTablePlayable()) return;
    RequestMenu(MENU_TYPE_TABLE_MENU);
}

void MainMenu_OpenTableOverlay() {
    // On the head-to-head screen a table press only chooses the table, so no overlay is opened
    // there.
    if (Menus()->mCurrentState != MENU_TYPE_HEAD_TO_HEAD) RequestMenu(MENU_TYPE_TABLE_OVERLAY);
}

void MainMenu_PickRandomTable() {
    // Has room for the whole catalogue, so the loop below cannot overrun it even if each table is
    // available.
    int offered[kCatalogueIds];
    int count = 0;
    for (int id = 0; id < kCatalogueIds; ++id)
        if (IsTableAvailable(id)) offered[count++] = id;
    // With no playable table the current and the saved id stay as they were, and RandomBelow is
    // not asked for a number below 0.
    if (count == 0) return;
    // Draws again until the pick differs from the current table. With tables 3, 7 and 12 playable
    // and 7 current, index 1 gives 7 and is drawn again, while index 2 gives 12 and is kept. A
    // single playable table is taken as it is, since redrawing it could go on for ever.
    int pick = offered[RandomBelow(count)];
    while (count >= 2 && pick == gCurrentTableId) pick = offered[RandomBelow(count)];
    main_menu_callbacks::SetTableAndLastPlayed(pick);
}

// The id comes from PickRandomTableId and is only stored; no menu is requested here.
void MainMenu_PlayLatestRelease() {
    main_menu_callbacks::SetTableAndLastPlayed(PickRandomTableId());
}

void MainMenu_OpenLeaderboards() {
    const MenuServiceHooks& online = MenuServices();
    CInputInterface* input = CInputInterface::GetInstance();
    // The user is set before the online state is asked for; without an input interface controller
    // 0 stands in.
    online.leaderboardsSetActiveUser(input ? input->mActiveController : 0);
    if (main_menu_callbacks::StoredUserId() != 0 && online.leaderboardsOnline()) {
        RequestMenu(MENU_TYPE_LEADERBOARDS);
        return;
    }
    // When the hook answers true the action ends here, so that the login notice does not open as
    // well.
    if (online.showOnlineNotSetUp()) return;
    GenericOverlay_SetMessage("", MenuText(main_menu_callbacks::kLoginOnly), 0, 3);
    // The overlay is shared, so its back action is emptied here instead of relying on what an
    // earlier message set.
    GenericOverlay_SetBackAction(nullptr, nullptr);
    GenericOverlay_SetContinueAction(CMenuManager::Instance(), main_menu_callbacks::BackToPrevMenuAction);
    RequestMenu(MENU_TYPE_GENERIC_OVERLAY);
}

// Clears the tournament state only when no tournament mode is on; inside one, the leaderboards
// open with that state kept.
void MainMenu_OpenLeaderboardsFresh() {
    if (MenuServices().tournamentMode() == 0) MenuServices().tournamentClear(0);
    MainMenu_OpenLeaderboards();
}

// Sets the step before opening, and calls MainMenu_OpenLeaderboards directly so that no
// tournamentClear comes in between. The two functions below differ from this one only in the step
// number.
void TournamentOverlay_Continue() {
    MenuServices().tournamentSetNextStep(4);
    MainMenu_OpenLeaderboards();
}

void TournamentOverlay_TableStandings() {
    MenuServices().tournamentSetNextStep(1);
    MainMenu_OpenLeaderboards();
}

void TournamentOverlay_Center() {
    MenuServices().tournamentSetNextStep(7);
    MainMenu_OpenLeaderboards();
}

void MainMenu_StartTournament() {
    // Without a stored user the player gets a notice whose back action returns to the present
    // screen, and tournamentInit is not reached.
    if (main_menu_callbacks::StoredUserId() == 0) {
        GenericOverlay_SetMessage("", MenuText(main_menu_callbacks::kTournamentLogin), 1, 0);
        GenericOverlay_SetBackAction(CMenuManager::Instance(), main_menu_callbacks::BackToPrevMenuAction);
        RequestMenu(MENU_TYPE_GENERIC_OVERLAY);
        return;
    }
    MenuServices().tournamentInit();
}

// Ends the game whatever screen is on show, unlike MainMenu_LeaveTournamentGame.
void MainMenu_QuitTournament() {
    MenuServices().tournamentEndGame();
    RequestMenu(MENU_TYPE_MAIN_MENU);
}

// Has to be called before the next menu is in place: the test reads the current screen, and after
// the change it would no longer match, leaving the tournament game running.
void MainMenu_LeaveTournamentGame() {
    if (Menus()->mCurrentState == MENU_TYPE_TOURNAMENT_TABLE_SELECT) MenuServices().tournamentEndGame();
}

void MainMenu_ConfirmExit() {
    main_menu_callbacks::AskQuestion(MenuText(main_menu_callbacks::kExitQuestion),
                                     [](void*) { MainMenu_ExitGame(); });
}

// Only raises requests: the reason for the end, the application's loop flag and the GUI's quit
// flag. Nothing is torn down here, so the press that led here can still return through a live GUI.
void MainMenu_ExitGame() {
    ProgramEnd_Request(kEndMenu);
    if (gApp) gApp->mLeaveLoop = 1;
    GUIManager::Instance()->mQuitRequested = 1;
}

// One button serves both directions: with no stored user it opens the login, otherwise it asks
// before LogOutAction runs.
void MainMenu_ConfirmLogOut() {
    if (main_menu_callbacks::StoredUserId() == 0) {
        RequestMenu(MENU_TYPE_LOGIN);
        return;
    }
    main_menu_callbacks::AskQuestion(main_menu_callbacks::kLogOutQuestion, main_menu_callbacks::LogOutAction);
}

// Leaving the title: the mission screen once (unless the news are skipped), else the menus.
void MainMenu_LeaveTitle() {
    if (CInputInterface* input = CInputInterface::GetInstance()) input->mActiveController = 0;
    // gSkipWhatsNew overrules the rest. Otherwise an unseen mission or a news flag of 1 leads to
    // the mission screen: mission seen and flag 0 goes to the menus, mission seen and flag 1 goes
    // to the mission screen again.
    if (!gSkipWhatsNew && (!Save_IsMissionSeen() || gNewsFlag == 1))
        RequestMenu(MENU_TYPE_MISSION);
    else
        Menus()->ReturnToMenus();
}

void MainMenu_GoBack() {
    CMenuManager* menus = CMenuManager::Instance();
    MainMenu_LeaveTournamentGame();
    // The tournament list returns to the menus whatever the history holds; the history decides
    // only for the other screens.
    if (menus->mCurrentState == MENU_TYPE_TOURNAMENT_LIST) {
        menus->ReturnToMenus();
    } else if (menus->LastHistoryEntry() == MENU_TYPE_MAIN_MENU) {
        // Set before the step back, so that the main menu can tell a return from a first opening.
        menus->mReturningToMainMenu = 1;
        menus->BackToPrevMenu();
    } else {
        // A screen the main menu opened without keeping it in the history (the console menu): the
        // main menu is made afresh, and the focus stands again where the player left it.
        menus->SetNextState(MENU_TYPE_MAIN_MENU);
        menus->mComingBackTo = MENU_TYPE_MAIN_MENU;
    }
}

void MainMenu_ReturnToStart() {
    // The same loop flag as in MainMenu_ExitGame, but without a program end or GUI quit request,
    // since the title follows.
    if (gApp) gApp->mLeaveLoop = 1;
    CMenuManager* menus = Menus();
    if (gCurrentTable) menus->UnloadTable();
    CResourceManager::Instance()->UnloadGroup("GameMenuResources");
    // Closing comes before the title is requested, so that it acts on the old menus and not on the
    // new one.
    menus->CloseAllMenus();
    menus->SetNextState(MENU_TYPE_TITLE);
    gGamePaused = 0;
}

void MainMenu_ToggleCameraLock() {
    // The saved setting is switched first and its new value picks the image; on a screen without
    // the graphic the setting changes all the same.
    const int locked = Save_ToggleCameraLock();
    if (GUIControlBase* graphic = FindOnScreen(kGUIGraphic, "CameraLockGraphic"))
        graphic->SetRSID(locked ? main_menu_callbacks::kCameraLockedRsid
                                : main_menu_callbacks::kCameraUnlockedRsid);
}

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

void MainMenu_RegisterCallbacks() {
    using namespace main_menu_callbacks;
    GUIManager* gui = GUIManager::Instance();
    // Both helpers register without a context object, so the callbacks find their managers through
    // the singletons.
    auto press = [gui](const char* name, GUIPressFunction f) {
        gui->RegisterPressCallback(name, nullptr, f);
    };
    auto pointer = [gui](const char* name, GUIPointerFunction f) {
        gui->RegisterCallbackWithPtr(name, nullptr, f);
    };

    gui->RegisterScrollCallback("MMScrollListCB", nullptr, ScrollList);
    pointer("MMTableButtonSelect", TableButtonSelect);
    pointer("MMTableButtonPress", TableButtonPress);
    pointer("MMMobilePlayTOMCB", MobilePlayTom);
    pointer("MMNewsOneCB", NothingWithPtr);
    pointer("MMTOMOneCB", TableOfMonth<58>);
    pointer("MMTOMTwoCB", TableOfMonth<23>);
    pointer("MMTOMThreeCB", TableOfMonth<24>);
    pointer("MMTOMFourCB", TableOfMonth<51>);
    press("MMLeftButtonCB", [](void*) { MainMenu_SendLeftInput(); });
    press("MMRightButtonCB", [](void*) { MainMenu_SendRightInput(); });
    press("MMTournamentButtonCB", [](void*) { MainMenu_StartTournament(); });
    press("MMTournamentButtonInitCB", TournamentInit);
    press("MMOnlineButtonCB", OnlineButton);
    press("MMOptionsButtonCB", [](void*) { RequestCB(MENU_TYPE_OPTIONS); });
    press("MMStartOptions", StartOptions);
    press("MMStartGameplayMenu", StartGameplayMenu);
    press("MMSettingsButtonCB",
          [](void*) { Menu_ShowMessage("Unavailable. Use the external configuration utility!"); });
    press("MMLeaderboardsButtonCB", [](void*) { MainMenu_OpenLeaderboardsFresh(); });
    press("MMStartLeaderboards", [](void*) { MainMenu_OpenLeaderboardsFresh(); });
    press("MMStartHOFLeaderboardsCB", StartHofLeaderboards);
    press("MMStartHOFSummaryCB", [](void*) { RequestCB(MENU_TYPE_HOF_SUMMARY); });
    press("MMAchievementsButtonCB", [](void*) { MenuServices().showAchievements(); });
    // This name ends the program at once; ExitGameConfirm is the one that asks first.
    press("MMExitGameButtonCB", [](void*) { MainMenu_ExitGame(); });
    press("ExitGameConfirm", [](void*) { MainMenu_ConfirmExit(); });
    press("MMPlayTableButtonCB", [](void*) { MainMenu_PlayTable(); });
    press("MMQuickPlayTableCB", [](void*) { MainMenu_OpenTableMenu(); });
    // This and the next few names only choose a table; opening its menu takes a further press,
    // such as MMPlayTableButtonCB.
    press("MMQuickPlayHalvercross", [](void*) { SetTableAndLastPlayed(90); });
    press("MMTOMCB", [](void*) { SetTableAndLastPlayed(80); });
    // Not saved again, as the id has just come from the save.
    press("MMRecentlyPlayedCB", [](void*) { gCurrentTableId = Save_GetLastPlayedTable(); });
    press("MMLatestReleaseCB", [](void*) { MainMenu_PlayLatestRelease(); });
    press("MMPlayRandomCB", [](void*) { MainMenu_PickRandomTable(); });
    press("MMOpenTableOverlay", [](void*) { MainMenu_OpenTableOverlay(); });
    press("ESRBScreenCB", [](void*) { RequestCB(MENU_TYPE_TITLE); });
    press("LogoScreenCB", LogoScreen);
    press("TitleScreenCB", [](void*) { MainMenu_LeaveTitle(); });
    press("MMLoginCB", [](void*) { RequestCB(MENU_TYPE_LOGIN); });
    press("MMStartLoginCB", [](void*) { MainMenu_ConfirmLogOut(); });
    press("MMLoginFacebookOrEmail", [](void*) { RequestCB(MENU_TYPE_LOGIN_CHOICE); });
    press("MMMissionCB", [](void*) { MissionOrNews(0); });
    press("MMWhatsNewCB", [](void*) { MissionOrNews(1); });
    press("MMMissionContinueCB", [](void*) { Menus()->ReturnToMenus(); });
    press("MMMobileTOMCB", [](void*) { RequestCB(MENU_TYPE_MISSION); });
    press("MMReturnToStartContinueCB", [](void*) { MainMenu_ReturnToStart(); });
    press("LaunchVNTInfoScreen", ShowVantelmoorInfo);
    press("RefreshCB", [](void*) { Menus()->RebuildScreens(); });
    press("MMStartDataManagement", [](void*) { RequestCB(MENU_TYPE_DATA_MANAGEMENT); });
    press("MMStartHelpAndOptions", [](void*) { RequestCB(MENU_TYPE_HELP_OPTIONS_OVERLAY); });
    press("MMStartCreditsOverlay", [](void*) { RequestCB(MENU_TYPE_CREDITS_OVERLAY); });
    press("MMStartMyTableSelectCB", [](void*) { RequestCB(MENU_TYPE_TABLE_SELECT); });
    press("MMStartGoalsTableSelectCB", [](void*) { RequestCB(MENU_TYPE_GOALS_SELECT); });
    press("MMOpenHelpOverlay", [](void*) { RequestCB(MENU_TYPE_WELCOME); });
    press("MMGoBackToMainMenuCB", [](void*) { MainMenu_GoBack(); });
    press("MMStartChallengeMode", [](void*) { MMStartChallengeMode(); });
    press("LoadChallengeFromSave", [](void*) { LoadChallengeFromSave(); });
    press("StartNewChallengeContinue", [](void*) { StartNewChallengeContinue(); });
    press("MMStartFriends", StartFriends);
    press("GMStartHead2Head", [](void*) { Menu_ShowMessage("Coming Soon"); });
    press("GMStartHead2HeadCB", [](void*) { Menu_ShowMessage("Coming Soon"); });
    press("MMLockCameras", [](void*) { MainMenu_ToggleCameraLock(); });
    // These names are bound to an empty action, so that a UI file using one finds a callback and
    // the press has no effect.
    for (const char* name : {"MMGPServicesCB", "MMDeviceMessageCB", "MMStartLoginChoiceCB",
                             "MMStartTableSelect", "BacktoTableSelectCB", "ApplicationHalvardPromotionCB"})
        press(name, Nothing);
    // The console main menu of the demo data is reached from the main menu with this name.
    press("MMStartConsoleMenuCB", [](void*) { RequestCB(MENU_TYPE_MAIN_MENU_SCROLL); });
}
