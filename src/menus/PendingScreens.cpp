// Stand-ins for the routines of front-end screens that are not built yet: each does nothing and
// answers like a screen without content. A screen that is built defines its routine in its own
// file and deletes its line here.

#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/components/GUIComponentScreen.h"

int Challenge_SetupLoad(GUIUserInterface*) { return 1; }
int Challenge_SetupStart(GUIUserInterface*) { return 1; }
int Challenge_SetupTable(GUIUserInterface*) { return 1; }
int Challenge_SetupResult(GUIUserInterface*) { return 1; }
int ControlsMenu_Setup(GUIUserInterface*) { return 1; }
int Credits_Setup(GUIUserInterface*) { return 1; }
int TableCredits_Setup(GUIUserInterface*, int) { return 1; }
int KeyNames_Build() { return 1; }
int KeyBinding_RefreshRow(int) { return 1; }
int TableOptionsMenu_Setup(GUIUserInterface*) { return 1; }
int UnlockablesMenu_Setup(GUIUserInterface*) { return 1; }
int PauseMenu_Setup(GUIUserInterface*) { return 1; }
int GenericOverlay_Setup(GUIUserInterface*) { return 1; }
int CoinDoor_Setup(GUIUserInterface*) { return 1; }
int OperatorMenu_Setup(GUIUserInterface*) { return 1; }
int TableView_Setup(GUIUserInterface*) { return 1; }
int DataManagement_Setup(GUIUserInterface*) { return 1; }
int SoundMenu_Setup(GUIUserInterface*) { return 1; }
int SoundButton_Refresh() { return 1; }
int iCadeButton_Hide() { return 1; }
int AppLanguageButton_Hide() { return 1; }

int Credits_Update() { return 1; }
int Credits_IsRunning() { return 0; }
int Credits_Draw() { return 1; }
int Credits_Relayout(int) { return 1; }
int KeyBinding_PollCapture() { return 1; }
int KeyBinding_SetRowHighlight(int) { return 1; }

int GenericOverlay_SetMessage(const char*, const char*, int, int) { return 1; }
void GenericOverlay_SetBackAction(void*, GUIPressFunction) {}
void GenericOverlay_SetContinueAction(void*, GUIPressFunction) {}
void GenericOverlay_SetMainTextFont(int) {}

int ChallengePrepareTable() { return 1; }
int Challenge_CurrentTableId() { return -1; }
void Challenge_Start() {}
void Challenge_LoadFromSave() {}
void Challenge_ConfirmNew() {}
void Challenge_HighScoresContinue() {}
int Extras_Refresh() { return 1; }

// Of the options and the coin door, the requests of the screens that are built already.
void OptionsMenu_RegisterCallbacks() {
    GUIManager::Instance()->RegisterPressCallback("OMScreenSetupCB", nullptr, [](void*) {
        CMenuManager::Instance()->SetNextState(MENU_TYPE_SCREEN_SETUP);
    });
}
void PauseAndCoinDoor_RegisterCallbacks() {
    GUIManager::Instance()->RegisterPressCallback("PROCoinEnterDipMenuCB", nullptr, [](void*) {
        CMenuManager::Instance()->SetNextState(MENU_TYPE_DIP_SWITCHES);
    });
}
void GenericOverlay_RegisterCallbacks() {}
void DataManagement_RegisterCallbacks() {}

// Until their classes exist these screens are plain component screens built from their files.
GUIUserInterface* CreateCoinDoorScreen() { return new GUIComponentScreen(); }
