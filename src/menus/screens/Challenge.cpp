// Challenge mode.

#include "menus/screens/Challenge.h"

#include "menus/CMenuManager.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

void ChallengeQuit() {
    gGameMode = 1;
    if (gCurrentTable) gCurrentTable->RestartGame();
    CMenuManager::Instance()->ReturnToMenus();
}
