#pragma once

#include <cstdint>

class CPBTable;

// What the front-end screens use of the online services (which sit above the front end), of the
// store's overlay, of the play camera, of the cabinet's windows and of the desktop, as
// replaceable entry points. The defaults stand for a build without online services: no tournament runs, no
// head-to-head match is under way, the leaderboards count as online (as in this build) and
// addresses and documents go to the desktop's opener. Tests install recording ones.
struct MenuServiceHooks {
    // The tournament manager: its mode word (non-zero while a tournament runs), its next-step and
    // second step words, its entry and the end of a tournament game.
    int (*tournamentMode)();
    void (*tournamentClear)(int clearMode); // next-step and second step (and the mode word)
    void (*tournamentSetNextStep)(int step);
    void (*tournamentInit)();
    void (*tournamentEndGame)();
    // The head-to-head state machine: its state (7 the countdown, above during a match), its
    // match mode (0 high score, 1 five minutes, 2 ten minutes, 3 one ball) and its time limit.
    int (*headToHeadState)();
    int (*headToHeadMatchMode)();
    int32_t (*headToHeadTimeLimit)();
    void (*headToHeadSetTimeLimit)(int32_t ms);
    // The leaderboard interface.
    int (*leaderboardsOnline)();
    // Without an online service set up, tells the player where it is set up; 1 when it did.
    int (*showOnlineNotSetUp)();
    void (*leaderboardsSetActiveUser)(int controller);
    void (*setHallOfFameFlag)(int on);
    // The store's overlay on its "Achievements" page.
    void (*showAchievements)();
    // The play camera: stops it (answers whether it was active) and resumes it.
    int (*deactivatePlayCamera)(CPBTable* table);
    void (*activatePlayCamera)(CPBTable* table);
    // Moves the three windows of the cabinet (playfield, backglass, display: x, y, width, height).
    int (*moveGameWindows)(const int32_t rects[12]);
    // Hands one address or document path to the desktop's opener as a single argument (no
    // shell); 1 when the opener started.
    int (*openExternal)(const char* target);
};

// Installs hooks; null members keep their defaults. A null table restores every default.
void MenuServices_SetHooks(const MenuServiceHooks* hooks);
const MenuServiceHooks& MenuServices();
