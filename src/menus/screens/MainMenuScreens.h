#pragma once

#include <cstdint>

class GUIControlBase;
class GUIGraphic;
class GUILeftRightScroll;

// The main menus: the main menu scroll screen (menu 4) with its list of table logos, and the
// actions that the main menus' UI files name.

// 0: the news screen shows the mission text, 1 the news text.
extern int32_t gNewsFlag;
// Set to 1 when a table menu is opened from the main menu.
extern int32_t gTableMenuFromMainMenu;

// The controls of the scroll screen, replaced by every set-up and forgotten once the list is no
// longer on screen.
struct MainMenuControls {
    GUILeftRightScroll* scroll; // "MainMenuScroll"
    GUIControlBase* companyLogo; // "MMCompanyLogo"
    GUIControlBase* tableLogo;   // "MMTableLogo"
    GUIControlBase* background;  // "mmBackground"
    int32_t settingUp;           // 1 while MainMenu_Setup runs (no selection sound)
};
extern MainMenuControls gMainMenu;

// The current table id from the scroll list's selected logo (unchanged when none matches).
void MainMenu_SyncTableFromSelection();
// The scroll callback's body: the table id, the markers and the table logo follow the selection.
void MainMenu_RefreshTableIcons(int index);
void MainMenu_SendLeftInput();
void MainMenu_SendRightInput();

// ---- Actions of the main menus ----
void MainMenu_OpenTableMenu();
void MainMenu_PlayTable();
void MainMenu_OpenTableOverlay();
void MainMenu_PickRandomTable();
void MainMenu_PlayLatestRelease();
void MainMenu_OpenLeaderboards();
void MainMenu_OpenLeaderboardsFresh();
void MainMenu_StartTournament();
void MainMenu_QuitTournament();
void MainMenu_LeaveTournamentGame();
void MainMenu_ConfirmExit();
void MainMenu_ExitGame();
void MainMenu_ConfirmLogOut();
void MainMenu_LeaveTitle();
void MainMenu_ReturnToStart();
void MainMenu_ToggleCameraLock();
// The button actions of the tournament mode and the tournament overlay.
void TournamentOverlay_Continue();
void TournamentOverlay_TableStandings();
void TournamentOverlay_Center();

// The overlay of the generic message overlay with one notice and a continue button that goes one
// menu back; requests the overlay.
void Menu_ShowMessage(const char* text);
