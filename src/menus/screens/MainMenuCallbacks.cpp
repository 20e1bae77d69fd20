// The main menu's actions that take the player from the title to the main menu, from it to the
// table select screen and back, and out of the program.

#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuSave.h"
#include "menus/MenuScreenRoutines.h"
#include "platform/CInputInterface.h"
#include "platform/CPCApp.h"
#include "platform/ProgramEntry.h"

// 0: the news screen shows the mission text, 1 the news text.
int32_t gNewsFlag = 0;

namespace main_menu_callbacks {

CMenuManager* Menus() {
    return CMenuManager::Instance();
}

void RequestMenu(int menu) {
    Menus()->SetNextState(menu);
}

// Leaving the title: the mission screen once (unless the news are skipped), else the menus.
void LeaveTitle(void*) {
    if (CInputInterface* input = CInputInterface::GetInstance()) input->mActiveController = 0;
    if (!gSkipWhatsNew && (!Save_IsMissionSeen() || gNewsFlag == 1))
        RequestMenu(MENU_TYPE_MISSION);
    else
        Menus()->ReturnToMenus();
}

void StartMyTableSelect(void*) {
    RequestMenu(MENU_TYPE_TABLE_SELECT);
}

void GoBack(void*) {
    MainMenu_GoBack();
}

void ExitGame(void*) {
    if (gApp) gApp->mLeaveLoop = 1;
    GUIManager::Instance()->mQuitRequested = 1;
}

// Opens the table menu of the current table (not while the test-mode overlay is open or opening).
void PlayTable(void*) {
    GUIManager* gui = GUIManager::Instance();
    if (gui->mCurrentState == 2 || gui->mNextState == 2) return;
    RequestMenu(MENU_TYPE_TABLE_MENU);
}

} // namespace main_menu_callbacks

void MainMenu_GoBack() {
    CMenuManager* menus = CMenuManager::Instance();
    if (menus->mCurrentState == MENU_TYPE_TOURNAMENT_LIST) {
        menus->ReturnToMenus();
    } else if (menus->LastHistoryEntry() == MENU_TYPE_MAIN_MENU) {
        menus->mReturningToMainMenu = 1;
        menus->BackToPrevMenu();
    } else {
        menus->SetNextState(MENU_TYPE_MAIN_MENU);
    }
}

void MainMenu_RegisterCallbacks() {
    using namespace main_menu_callbacks;
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("TitleScreenCB", nullptr, LeaveTitle);
    gui->RegisterPressCallback("MMStartMyTableSelectCB", nullptr, StartMyTableSelect);
    gui->RegisterPressCallback("MMGoBackToMainMenuCB", nullptr, GoBack);
    gui->RegisterPressCallback("MMExitGameButtonCB", nullptr, ExitGame);
    gui->RegisterPressCallback("MMPlayTableButtonCB", nullptr, PlayTable);
}
