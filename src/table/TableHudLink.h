#pragma once

#include <cstdint>

class GUIControlBase;

// What the table's heads-up display, its display controls and its score display reach of the
// layers above the table core (the front end and the online services) and of the table at play
// (player records, goals, the outside library's dot frames). Each layer installs its members
// once it exists; until then a service answers as a layer that is not there: no HUD container,
// no menu state, no challenge, no tournament or head-to-head match. The table at play answers
// from the table core's own player records and current table.
struct PBHudLinkHooks {
    // ---- Front end ----
    // The menu manager's HUD container (the in-game heads-up display); null when there is none.
    GUIControlBase* (*hudContainer)();
    // The menu manager's current state (129 while a table is played).
    int (*menuState)();
    // 1 while the GUI takes pointer input (either of the GUI manager's input kinds is 2).
    int (*pointerInput)();
    // The challenge of game mode 5: the table's target score, the challenge points of a score,
    // and whether the maximum of challenge points was reached.
    uint64_t (*challengeTargetScore)();
    float (*challengePoints)(uint64_t score);
    int (*challengeMaxReached)();

    // ---- Online services ----
    // A tournament is active, its state, and its remaining-time text.
    int (*tournamentActive)();
    int (*tournamentState)();
    void (*drawTournamentTime)();
    // The head-to-head state machine: state (1 waiting, 8 a match runs), the opponent's name and
    // score, the match kind, the match timer (ms, writable), the indicator flag and the match
    // time text.
    int (*headToHeadState)();
    const char* (*headToHeadOpponentName)();
    uint64_t (*headToHeadOpponentScore)();
    int (*headToHeadMatchKind)();
    int32_t* (*headToHeadMatchTimer)();
    int (*headToHeadIndicator)();
    void (*headToHeadDrawMatchTime)();

    // ---- The table at play ----
    // The score of a player as the game flow counts it (with its roll-overs).
    uint64_t (*playerScore)(int player);
    // The 64-bit score field of a player record (null for none), the balls the player has left,
    // and the counter that follows the score in the record.
    uint64_t* (*playerScoreRecord)(int player);
    int (*playerBallsLeft)(int player);
    int (*playerCounter)(int player);
    // The current player's camera mode and camera index (the score display's camera indicator).
    int (*playerCameraMode)();
    int (*playerCameraIndex)();
    // Goals: completes goal n of the table under the goal rules; whether goals are blocked.
    int (*completeGoal)(int tableId, int goal);
    int (*goalsBlocked)();
    // The outside library's dot frame into 32-bit texels at (x, y) of a picture whose rows are
    // pitch bytes apart.
    void (*convertLibraryDotFrame)(uint8_t* pixels, int x, int y, int pitch);
    // Table id 1's scoring hook: every amount that the score display adds on that table.
    void (*scoreHook)(uint64_t points);
    // The text of goal n (0 to 9) of a table in the interface language; "" for none.
    const char* (*goalText)(int tableId, int goal);
    // The goal notification's title for goal number n (1 to 5) in the interface language.
    const char* (*goalTitle)(int number);
    // The stuck-ball texts in the interface language: 0 the reset countdown (its "%d" stands for the
    // seconds), 1 "the ball is not stuck", 2 "the ball is in the plunger lane" (both cancel the call).
    const char* (*stuckBallText)(int message);
};

// Installs hooks; null members keep their defaults. A null pointer restores every default.
void PBHudLink_SetHooks(const PBHudLinkHooks* hooks);
// Installs only the scoring hook of table id 1 (null: none), leaving the other members as they are
// (the table installs it while it exists).
void PBHudLink_SetScoreHook(void (*hook)(uint64_t points));
const PBHudLinkHooks& PBHudLink();
