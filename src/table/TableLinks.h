#pragma once

#include <cstdint>

// What the table core reaches of the layers above it: the front end's menu manager and
// heads-up display, the online services, the store's achievements, and the few rules of single
// table modules that the core's game flow calls. Those layers install their entries; every
// entry may be empty, and the wrappers below then stand in: a stub menu state (the in-game
// state, the requested states recorded), no tournament, no head-to-head game, no leaderboard,
// and the platform's achievements.

// ---- Menu manager ----
enum : int {
    kMenuAfterChallenge = 9,
    kMenuHighScores = 22,
    kMenuNextPlayer = 34,
    kMenuEnterInitials = 35,
    kMenuGameOver = 36,
    kMenuInGame = 129,
};

struct TableMenuLink {
    int (*currentState)();
    void (*setNextState)(int state);
    // Hides the heads-up display controls as the table's display mode asks (CMenuManager's
    // HideHUDDisplay; hiding also calls the table's Disable).
    void (*hideHudDisplay)();
    // Shows (1) or hides (0) them (the in-game display button), and whether they show.
    void (*setHudDisplayVisible)(int visible);
    int (*hudDisplayVisible)();
    // Shows the heads-up display control's current picture on the playfield's display material
    // (kind 1 LCD, 2 dot matrix).
    void (*copyDisplayToMaterial)(void* material, void* control, int kind);
    // The GUI manager's state (2: the multiball camera rests while no game runs).
    int (*guiState)();
    // Hides the heads-up display's camera and pause buttons.
    void (*hideGameButtons)();
    void (*playMusic)(int which);
    void (*updateCameraButton)(int action);
    // The start-press countdown: 1 while the machine's start button is to be held.
    int (*stepStartPress)();
    // Prepares the initials entry of a score that enters the high scores at a place (0 to 4).
    void (*insertHighScore)(int player, int place, uint64_t score);
    void (*clearInitialsTimer)();
    void (*setSpecialBallFlag)(int on);
    // The heads-up "LaunchButton" is pressed or latched (the latch is cleared); 0 without it.
    int (*launchButtonPressed)();
    // The game-type value the tournament and pause menus read.
    void (*setGameType)(int type);
    void (*setHallOfFameRaised)(int raised);
    // The coin-door screens are showing (menu states 66 to 69 and 91).
    int (*coinDoorScreenShown)();
    // The menu state requested for the next menu update.
    int (*nextState)();
    // Hides the heads-up display's LCD or dot-matrix control without calling the table's Disable.
    void (*hideDisplayControl)();
    // The in-table rumble option (a table's shaker motor plays and shakes only while it is on);
    // null: on.
    int (*shakerEnabled)();
};
extern TableMenuLink gTableMenuLink;

// The stand-in of a missing menu manager: its state (129 unless a test changes it), the last
// state the table asked for (-1 none), the start-press countdown of Menu_StepStartPress and the
// values the table handed over.
struct TableMenuStub {
    int32_t state;
    int32_t requested;
    int32_t hudVisible;
    int32_t hudHideCalls;
    int32_t gameType;
    int32_t hallOfFameRaised;
    int32_t specialBallFlag;
    int32_t insertedCount;
    int32_t inserted[5][2]; // player, place
    uint64_t insertedScore[5];
    int32_t displayControlHides = 0;
};
extern TableMenuStub gTableMenuStub;
void TableMenuStub_Reset();

// The start-press countdown (ms) and its length (500 unless a table module changes it).
extern int32_t gStartPressCountdown;
extern int32_t gStartPressLength;
// Counts the countdown down by the frame time; 1 while it lies above a fifth of the length and
// below the length.
int Menu_StepStartPress();

int TableMenu_CurrentState();
void TableMenu_SetNextState(int state);
void TableMenu_HideHudDisplay();
void TableMenu_SetHudDisplayVisible(int visible);
int TableMenu_HudDisplayVisible();
void TableMenu_CopyDisplayToMaterial(void* material, void* control, int kind);
int TableMenu_GuiState();
void TableMenu_HideGameButtons();
void TableMenu_PlayMusic(int which);
void TableMenu_UpdateCameraButton(int action);
int TableMenu_StepStartPress();
void TableMenu_InsertHighScore(int player, int place, uint64_t score);
void TableMenu_ClearInitialsTimer();
void TableMenu_SetSpecialBallFlag(int on);
int TableMenu_LaunchButtonPressed();
void TableMenu_SetGameType(int type);
void TableMenu_SetHallOfFameRaised(int raised);
int TableMenu_CoinDoorScreenShown();
// The requested menu state (the stub's last request).
int TableMenu_NextState();
void TableMenu_HideDisplayControl();

// ---- Online services ----
struct TableOnlineLink {
    int (*tournamentActive)();
    int (*tournamentTimed)();
    // A new game: the entry runs; a timed tournament restarts its clock.
    void (*tournamentStartGame)();
    // 0 once the time is over.
    int (*tournamentUpdateTimer)();
    int (*tournamentEndRequested)();
    void (*tournamentShowTimesUp)(int tableId, uint64_t score);
    void (*tournamentPostScore)(int tableId, uint64_t score);
    // Stops the time-limit warning voice and clears the running flag.
    void (*tournamentStop)();
    int (*headToHeadState)(); // 8 while a match runs
    void (*headToHeadEndScreen)(uint64_t score);
    void (*submitScore)(int tableId, uint64_t score);
    // Clears the snapshot counter and records the table whose entries the next snapshot copies.
    void (*recordSnapshotTable)(int tableId);
    void (*snapshotPrevious)();
};
extern TableOnlineLink gTableOnlineLink;

// ---- Achievements (the platform's unless replaced) ----
struct TableAchievementLink {
    int (*unlockHighScore)(int32_t tableId);
    int (*unlockGoals)(int32_t tableId);
    int (*unlockWizard)(int32_t tableId);
};
extern TableAchievementLink gTableAchievements;
void TableAchievements_Reset();

// ---- Rules of single table modules that the game flow calls ----
struct TableModuleLink {
    // The trap refill of the table's traps at a new game (it fills the trough itself).
    void (*trapRefill)(int tableId);
    // The module's ball-in-trap flag; putting the ball back clears it.
    int (*ballInTrap)(int tableId);
    void (*putBallBackIntoTrap)(int tableId);
    // The two dot frames of an outside per-table library (one byte per dot, rows 128 bytes
    // apart), or null.
    const uint8_t* (*dotFrontFrame)();
    const uint8_t* (*dotBackFrame)();
};
extern TableModuleLink gTableModuleLink;
