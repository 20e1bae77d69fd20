#pragma once

#include "online/OnlineRequests.h"

#include <cstdint>

class GUIButtonBase;
class GUIGraphic;
class GUISelectableList;
class GUITextLabel;
class GUIUserInterface;

// The leaderboards menu (menus 12 and 29, one code for both): one board as a list of up to 100
// rows of rank, name and score, chosen with three selectors (the table, or the challenge in
// challenge mode; the time span; the kind of list). The rows come from the leaderboard
// interface's page request, which runs on its worker; the menu waits for the reply frame by
// frame, fills and lays out the list, and pages through long boards. While a tournament runs the
// menu shows its standings instead.

enum LeaderboardsMenuType : int32_t { kLbmOverall = 0, kLbmFriends = 1, kLbmMyScore = 2 };

struct LeaderboardsMenuState {
    GUIUserInterface* screen = nullptr;
    GUIButtonBase* tableButton = nullptr;
    GUIButtonBase* tableLeftButton = nullptr; // may be missing
    GUIButtonBase* timeButton = nullptr;
    GUIButtonBase* typeButton = nullptr;
    GUISelectableList* list = nullptr;
    GUITextLabel* status = nullptr; // "Loading..." or "None"; made at each set-up, owned by the screen
    int32_t rowFont = 0;
    int32_t selectorIndex = 0; // 0 to 114 in the table selector, 0 to 20 in the challenge selector
    int32_t type = kLbmFriends;
    int32_t span = 0; // 0 all time, 1 weekly, 2 monthly
    int32_t firstRank = 1;
    int32_t loading = 0;
    int32_t myScoreFollowUp = 0;
    int32_t rememberedRank = -1;
    int32_t relayout = 0;
    int32_t pointsShown = 0;
    int32_t hallOfFameStart = 0;
    // A failure's message was closed: the leaderboards, shown again under it, are left at once.
    int32_t leaveOnReturn = 0;
    // The page asked for: its request's ticket (time limit from the player's press), the ranks and
    // list kind, and whether the interface took it (it waits while the worker is busy).
    OnlineTicketPtr ticket;
    int32_t pendingFirst = 1;
    int32_t pendingType = 0;
    int32_t queued = 0;
};
extern LeaderboardsMenuState gLeaderboardsMenu;

// The set-up routine of menus 12 and 29; returning is 1 when the menu is entered again through
// the menu history (or rebuilt). 0 when the screen, its list, type or time button is missing or
// the first request was refused (the player is told).
int LeaderboardsMenu_Setup(GUIUserInterface* screen, int returning);
// Each frame in menus 12 and 29; 0 when the type is out of range.
int LeaderboardsMenu_Update();
// Each frame whatever the menu: a page whose menu was left before its answer (abandoned by
// OnlineScreens_Step) is no longer waited for.
void LeaderboardsMenu_Step();
void LeaderboardsMenu_Fill();
void LeaderboardsMenu_LayoutAroundRow();
// Past the last row (up 0) or before the first (up 1): 1 when it acted or had nothing to do, 0
// when refused.
int LeaderboardsMenu_ChangePage(int up);
void LeaderboardsMenu_NextTable();
void LeaderboardsMenu_PrevTable();
void LeaderboardsMenu_ChangeTime();
void LeaderboardsMenu_ChangeType();
void LeaderboardsMenu_TogglePoints();
void LeaderboardsMenu_ShowLoading(int myScoreFollowUp);
void LeaderboardsMenu_SetButtonsActive(int on);
void LeaderboardsMenu_ListEndCB(void* object, int direction);
// The main menu's hall-of-fame entry: the next set-up starts at the hall-of-fame boards.
void LeaderboardsMenu_SetHallOfFameStart(int on);
// The table id of the selector entry (table mode); 0 for the hall of fame.
int LeaderboardsMenu_SelectorTableId();
// Registers "LBMTableChangeCB", "LBMTableChangeLeftCB", "LBMTimeChangeCB", "LBMTypeChangeCB",
// "IncrementCB" and "DecrementCB".
void RegisterLeaderboardsMenuCallbacks();
