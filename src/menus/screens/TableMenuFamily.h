#pragma once

#include "menus/screens/TableMenuState.h"

#include <cstdint>

// The routines behind the callbacks of the table menu's family (registered together by
// RegisterTableMenuCallbacks): the table menu itself, game setup and name entry, the high-score
// screens, the extras' custom ball and the flyer zoom, and the cabinet's screen set-up.

// ---- Table menu ----
void TableMenu_Play();
void TableMenu_PlaySpecial();
void TableMenu_PlayStandard();
void TableMenu_Exit();
void TableMenu_QuitTable();
void TableMenu_OpenCoinDoor();
void TableMenu_ShowLegalNotice();
void TableMenu_OpenView();
void TableMenu_OpenManual();
void TableMenu_OpenLeaderboards();
void TiltMeter_Refresh();
void HeadToHead_ArmTimeLimit();
void Extras_BackTwice();

// ---- Game setup ----
void GameSetup_IncPlayers();
void GameSetup_DecPlayers();
void GameSetup_SetFiveBalls();
void GameSetup_SetThreeBalls();
void GameSetup_ToggleExtraBalls();
void GameSetup_UpdateExtraBallsText();
// The number-of-players label ("Players: ") in the current language.
const char* GameSetup_PlayersText();

// ---- Name entry ----
// The scores waiting for initials, by the rank they take in the table's list (0 the best).
struct PendingHighScoreEntry {
    int32_t used;
    uint8_t player; // 0-based
    uint64_t score;
};
constexpr int kPendingPlaces = 5;
constexpr int kMaxQueuedEntries = 4;
struct NameEntryState {
    PendingHighScoreEntry places[kPendingPlaces];
    uint8_t queued;
    int32_t currentPlace; // -1 none
    char initials[3];
    int32_t letter; // 0 to 2
    int32_t startPressMs;
};
extern NameEntryState gNameEntry;
// The skip of the name entry: the table core's next game start reads it.
struct NameEntrySkipMarker {
    int32_t set;
    int32_t tableId;
};
extern NameEntrySkipMarker gNameEntrySkip;

// Queues a score that beats an entry of the table's list; 0 when four are queued already.
int QueueHighScoreEntry(uint8_t player, uint8_t rank, uint64_t score);
// 1 while the machine's start button is to be held (polled once per frame by the table core).
int EnterName_IsStartHeld();
void EnterName_Left();
void EnterName_Right();
void EnterName_Select();
void EnterName_Skip();
void EnterName_CommitEntry();
// The program ends with scores waiting for initials: each goes into the table's saved list as an
// entry does, the one being typed with the initials typed so far, the others with the entry's
// starting initials ("A" and two blanks); nothing is shown. The number of scores entered.
int EnterName_KeepPending();
// Back to the start: nothing queued, no current place, "A" and two blanks.
void EnterName_Reset();
// The letter cycle of the initials: "A" to "Z" and round again; any other character steps to "A"
// forward and to "Z" back.
char EnterName_NextLetter(char c);
char EnterName_PreviousLetter(char c);

// ---- High scores ----
extern int32_t gShownHighScoreTable;
void HighScores_ShowTable();
void HighScores_PrevTable();
void HighScores_NextTable();
void HighScores_FinalScoreContinue();
void HighScores_GoalsCompleteContinue();
void ConfirmResetAllHighScores();
void ConfirmResetTableHighScores();
void ResetAllHighScores();
void ResetTableHighScores();
// 4 or 5 rows.
int HighScores_RowCount(int tableId);

// ---- Custom ball and flyer ----
void CustomBall_Previous();
void CustomBall_Next();
void Extras_Back();
void Flyer_ZoomIn();
void Flyer_ZoomOut();
// Shows the table's saved ball in "CustomBallTexture" (the extras screen's set-up).
void CustomBall_ShowSaved();
extern int32_t gBallChanged;

// ---- Cabinet screen set-up ----
extern int32_t gScreenSetupSelected;
void ScreenSetup_Select(int screen);
void ScreenSetup_Adjust(int dx, int dy, int dw, int dh);
void ScreenSetup_Undo();
void ScreenSetup_Save();
void ScreenSetup_SetButtonState(const char* name, int on);
// The cabinet's extra screens: by the displays, on, off, in turn (from the next start).
void ScreenSetup_CycleCabinetScreens();
