#pragma once

#include <cstdint>

// The online game set-up screens (menus 47 to 51): the online game menu, the custom game set-up,
// the game search list, the game creation screen and the lobby. Their buttons move between the
// five menus and cycle six options of an online game, each shown on its own button. The options
// live for the run only; nothing sends them anywhere.
struct OnlineGameOptions {
    int32_t players = 4;       // 1 to 4, "NumPlayersButton"
    int32_t goal = 1;          // 0 to 4, "GoalButton"
    int32_t penalty = 1;       // 0 to 5, "PenaltyButton"
    int32_t friendSlots = 1;   // 0 to 4, "NumFriendsButton"
    int32_t tableSettings = 1; // 0 to 2, "TableSettingsButton"
    int32_t skill = 1;         // 0 to 3, "TableSkillButton"
};

extern OnlineGameOptions gOnlineGameOptions;

// The screens' texts (37 entries) in the current language.
constexpr int kOnlineGameTextCount = 37;
const char* OnlineGameText(int index);

// The screens' callback names (press registry, no object). "OnlineGameMenuCB" opens the online
// game menu from the table's menus, or tells the player that there is no service.
void RegisterOnlineGameCallbacks();
// Sets the text of one option button (by its name) from the options; a missing button is skipped.
void OnlineGame_RefreshButton(const char* name);
