// Stand-ins for the routines of front-end screens that are not built yet: each does nothing and
// answers like a screen without content. A screen that is built defines its routine in its own
// file and deletes its line here.

#include "menus/MenuScreenRoutines.h"
#include "menus/components/GUIComponentScreen.h"

int MainMenu_Setup(GUIUserInterface*) { return 1; }
int Challenge_SetupLoad(GUIUserInterface*) { return 1; }
int Challenge_SetupStart(GUIUserInterface*) { return 1; }
int Challenge_SetupTable(GUIUserInterface*) { return 1; }
int Challenge_SetupResult(GUIUserInterface*) { return 1; }
int ControlsMenu_Setup(GUIUserInterface*) { return 1; }
int GameSetup_Setup(GUIUserInterface*) { return 1; }
int TableMenu_Setup(GUIUserInterface*) { return 1; }
int TableSubMenu_Setup(GUIUserInterface*) { return 1; }
int Extras_Setup(GUIUserInterface*) { return 1; }
int ChapterMenu_Setup(GUIUserInterface*) { return 1; }
int InstructionMenu_Setup(GUIUserInterface*) { return 1; }
int HighScores_Setup(GUIUserInterface*) { return 1; }
int TableOptionsMenu_Setup(GUIUserInterface*) { return 1; }
int TableGoals_Setup(GUIUserInterface*) { return 1; }
int TableGoals_SetupLabels(GUIUserInterface*) { return 1; }
int UnlockablesMenu_Setup(GUIUserInterface*) { return 1; }
int EnterName_Setup(GUIUserInterface*, int) { return 1; }
int StartVideoChapterMenu(int) { return 1; }
int StartDipListMenu() { return 1; }
int SoundMenu_Setup(GUIUserInterface*) { return 1; }
int SoundButton_Refresh() { return 1; }
int ScreenSetup_Setup(GUIUserInterface*) { return 1; }
int iCadeButton_Hide() { return 1; }
int AppLanguageButton_Hide() { return 1; }

int InstructionMenu_Update() { return 1; }
int InstructionMenu_ShowPointer(int) { return 1; }
int ConsoleMainMenu_Refresh() { return 1; }


int ChallengePrepareTable() { return 1; }
int Challenge_CurrentTableId() { return -1; }

void RegisterTableMenuCallbacks() {}
void InstructionMenu_RegisterCallbacks() {}
void PauseAndCoinDoor_RegisterCallbacks() {}
void RegisterVideoChapterCallbacks() {}
void RegisterDipListMenuCallbacks() {}

// Until their classes exist these screens are plain component screens built from their files.
GUIUserInterface* CreateMainVideosScreen() { return new GUIComponentScreen(); }
GUIUserInterface* CreateMainVideosSub1(int) { return new GUIComponentScreen(); }
