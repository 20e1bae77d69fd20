// Stand-ins for the routines of front-end screens that are not built yet: each does nothing and
// answers like a screen without content. A screen that is built defines its routine in its own
// file and deletes its line here.

#include "menus/MenuScreenRoutines.h"
#include "menus/components/GUIComponentScreen.h"

int Challenge_SetupLoad(GUIUserInterface*) { return 1; }
int Challenge_SetupStart(GUIUserInterface*) { return 1; }
int Challenge_SetupTable(GUIUserInterface*) { return 1; }
int Challenge_SetupResult(GUIUserInterface*) { return 1; }
int ControlsMenu_Setup(GUIUserInterface*) { return 1; }
int TableOptionsMenu_Setup(GUIUserInterface*) { return 1; }
int UnlockablesMenu_Setup(GUIUserInterface*) { return 1; }
int SoundMenu_Setup(GUIUserInterface*) { return 1; }
int SoundButton_Refresh() { return 1; }
int iCadeButton_Hide() { return 1; }
int AppLanguageButton_Hide() { return 1; }

int ChallengePrepareTable() { return 1; }
int Challenge_CurrentTableId() { return -1; }
void Challenge_Start() {}
void Challenge_LoadFromSave() {}
void Challenge_ConfirmNew() {}
void Challenge_HighScoresContinue() {}
int Extras_Refresh() { return 1; }
