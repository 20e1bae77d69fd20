#pragma once

#include "gui/GUICallback.h"

// The routines of the front-end screens that the menu manager runs: the set-up routine of each
// screen (given the screen just opened, the menu manager's current UI), the per-frame work of a
// few screens, the callback registrars of the menu families and the screen classes of special
// screens. Screens that are not built yet answer from src/menus/PendingScreens.cpp; a screen that
// is built defines its routine in its own file and removes the stand-in there.
//
// A new screen plugs in like this: its UI file at its menu's screen resource (MenuIds.h), its
// set-up routine declared here and called from CMenuManager::SetupMenuScreen for its menu id,
// and its callbacks registered by name in its family's registrar (called once at start-up by
// RegisterMenuCallbacks).

class GUIComponentScreen;
class GUIUserInterface;

// ---- Set-up routines (each answers 1 unless its screen says otherwise) ----
int MainMenu_Setup(GUIUserInterface* ui);
int ControlsMenu_Setup(GUIUserInterface* ui);
int Credits_Setup(GUIUserInterface* ui);
int TableCredits_Setup(GUIUserInterface* ui, int credits); // credits 1 to 5
int KeyNames_Build();
int KeyBinding_RefreshRow(int row); // rows 1 to 20
int GameSetup_Setup(GUIUserInterface* ui);
int TableMenu_Setup(GUIUserInterface* ui);
int TableSubMenu_Setup(GUIUserInterface* ui);
int Extras_Setup(GUIUserInterface* ui);
// reshow: 1 when the screen is built again for a menu that stays (the tutorial is not reloaded).
int ChapterMenu_Setup(GUIUserInterface* ui, int reshow); // 0: the chapter list cannot be shown
int InstructionMenu_Setup(GUIUserInterface* ui, int reshow);
int HighScores_Setup(GUIUserInterface* ui);
int TableOptionsMenu_Setup(GUIUserInterface* ui);
int TableGoals_Setup(GUIUserInterface* ui);
int TableGoals_SetupLabels(GUIUserInterface* ui);
int UnlockablesMenu_Setup(GUIUserInterface* ui);
int EnterName_Setup(GUIUserInterface* ui, int rebuilding);
int PauseMenu_Setup(GUIUserInterface* ui);
int GenericOverlay_Setup(GUIUserInterface* ui);
int CoinDoor_Setup(GUIUserInterface* ui);
int OperatorMenu_Setup(GUIUserInterface* ui);
int TableView_Setup(GUIUserInterface* ui);
int DataManagement_Setup(GUIUserInterface* ui);
int StartVideoChapterMenu(int mode);
int StartDipListMenu();
int SoundMenu_Setup(GUIUserInterface* ui);
int SoundButton_Refresh();
int ScreenSetup_Setup(GUIUserInterface* ui);
int iCadeButton_Hide();
int AppLanguageButton_Hide();

// ---- Per-frame work and drawing ----
int InstructionMenu_Update();
int InstructionMenu_ShowPointer(int on);
int Credits_Update();
// 1 while a credits roll runs.
int Credits_IsRunning();
int Credits_Draw();
// Lays the credits roll out again for a screen height.
int Credits_Relayout(int screenHeight);
// The key capture of the custom key bindings: 1 once a key was captured.
int KeyBinding_PollCapture();
int KeyBinding_SetRowHighlight(int on);
// Refreshes the console-style main menu (when it is open).
int ConsoleMainMenu_Refresh();

// ---- The generic message overlay (menu 41) ----
// Stores the texts and the button modes; the callers set the actions after it, then request 41.
int GenericOverlay_SetMessage(const char* title, const char* text, int backMode, int continueMode);
void GenericOverlay_SetBackAction(void* object, GUIPressFunction function);
void GenericOverlay_SetContinueAction(void* object, GUIPressFunction function);
// The main text in its own font (until the next SetMessage).
void GenericOverlay_SetMainTextFont(int font);

// ---- Challenges ----
// The challenge screens, their operations and the run's table id: menus/screens/Challenge.h.

// ---- Extras ----
// The extras screen's indicators (operator mode, ball control, tilt meter), table logo and
// coin-door button.
int Extras_Refresh();

// ---- Callback registrars of the menu families ----
void MainMenu_RegisterCallbacks();
void RegisterTableMenuCallbacks();
void InstructionMenu_RegisterCallbacks();
void OptionsMenu_RegisterCallbacks();
void PauseAndCoinDoor_RegisterCallbacks();
void GenericOverlay_RegisterCallbacks();
void DataManagement_RegisterCallbacks();
void RegisterVideoChapterCallbacks();
int RegisterDipListMenuCallbacks();

// ---- Screen classes of special screens (null when none can be made) ----
GUIUserInterface* CreateCoinDoorScreen();
GUIUserInterface* CreateMainVideosScreen();
GUIUserInterface* CreateMainVideosSub1(int mode); // mode 0 or 1

// ---- Main-menu actions the menu manager runs ----
// Back from a main-menu screen: to the previous menu when it is the main menu, else the main
// menu is requested.
void MainMenu_GoBack();
