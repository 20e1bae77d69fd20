/*
 * Runs the buttons of the online game set-up menus. Registration binds callback names to small
 * handlers, which either ask the menu manager for another menu or advance one option in
 * gOnlineGameOptions. An option's change goes through Step, which takes the field and its range
 * from a kCycles entry and then has the matching button's text rebuilt. The words come from one
 * table addressed by index, so option values serve as offsets into it and the table's order must
 * stay in step with the index constants.
 */
#include "online/OnlineGameSetup.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/screens/TableMenuFamily.h"
#include "online/Leaderboard.h"
#include "online/OnlineMessages.h"

#include <cstdio>
#include <cstring>

OnlineGameOptions gOnlineGameOptions;

namespace online_game {

// The texts of the five screens; the other interface languages show the English ones.
const char* const kEnglish[kOnlineGameTextCount] = {
    "Online Game",
    "CUSTOM ONLINE GAME",
    "CREATE ONLINE GAME",
    "ONLINE GAME LIST",
    "LOBBY",
    "Custom Game",
    "Create Game",
    "Quick Game",
    "Goal Type: ",
    "Penalty Type: ",
    "Friend Slots: ",
    "Table Settings: ",
    "Skill Level: ",
    "Search for Games",
    "Host Game",
    "Join Game",
    "Refresh",
    "Invite Fiends",
    "View Gamercard",
    "Ready",
    "Exit",
    "Any",
    "Score",
    "1 min.",
    "5 min.",
    "10 min.",
    "None",
    "5%",
    "10%",
    "25%",
    "50%",
    "100%",
    "Standard",
    "Tournament",
    "Beginner",
    "Wanna Be",
    "Wizard",
};

// Indices into kEnglish. "Any" at 21 is also the first goal entry, so goals 0 to 4 land on 21 to
// 25 and penalties 0 to 5 on 26 to 31. Inserting a text before one of these entries shifts what
// the buttons show.
constexpr int kAny = 21, kFirstGoal = 21, kFirstPenalty = 26, kStandard = 32, kBeginner = 34;

// One cycled option: its field, its last value (after which it starts again from first) and the
// button that shows it.
struct Cycle {
    const char* callback;
    // A pointer to member, so one handler can work on whichever option the entry names.
    int32_t OnlineGameOptions::*field;
    int32_t first, last;
    const char* button;
};

// The goal button's callback name cycles the penalty type and the penalty button's the goal type:
// the screen files bind each button to the name that cycles its own option.
constexpr Cycle kCycles[] = {
    {"OnlineNumPlayersCB", &OnlineGameOptions::players, 1, 4, "NumPlayersButton"},
    {"OnlineGoalCB", &OnlineGameOptions::penalty, 0, 5, "PenaltyButton"},
    {"OnlinePenaltyCB", &OnlineGameOptions::goal, 0, 4, "GoalButton"},
    {"OnlineFriendSlotsCB", &OnlineGameOptions::friendSlots, 0, 4, "NumFriendsButton"},
    {"OnlineTableSettingsCB", &OnlineGameOptions::tableSettings, 0, 2, "TableSettingsButton"},
    {"OnlineSkillCB", &OnlineGameOptions::skill, 0, 3, "TableSkillButton"},
};

// Press handler shared by all the cycled options; the registered object is the kCycles entry,
// which tells it what to change. The entry is only read, as the table is constant.
void Step(void* cycle) {
    const Cycle& c = *static_cast<const Cycle*>(cycle);
    int32_t& value = gOnlineGameOptions.*c.field;
    // Wraps with >= rather than ==, so a value above the range also returns to the first. Players
    // at 4 go back to 1, while a penalty of 4 becomes 5 and then 0.
    value = value >= c.last ? c.first : value + 1;
    OnlineGame_RefreshButton(c.button);
}

CMenuManager* Menus() {
    return CMenuManager::Instance();
}

// Names the next menu and returns; mCurrentState is left to the menu manager.
void Request(int menu) {
    Menus()->SetNextState(menu);
}

// Skips the set-up menus: players takes 1, the lowest value of its cycle, and the other five
// options take 0. The braces fill the fields in their declared order, so reordering
// OnlineGameOptions changes what is set here.
void QuickGame(void*) {
    gOnlineGameOptions = {1, 0, 0, 0, 0, 0};
    Request(MENU_TYPE_ONLINE_LOBBY);
}

// One handler serves the Back button of all five menus, so the target depends on the menu now
// current. The search list goes back to the custom game set-up, and the other inner menus to the
// online menu.
void Back(void*) {
    switch (Menus()->mCurrentState) {
    // Leaving the outermost online menu closes every menu first and then asks for the table's own.
    case MENU_TYPE_ONLINE:
        Menus()->CloseAllMenus();
        Request(MENU_TYPE_TABLE_MENU);
        break;
    case MENU_TYPE_ONLINE_CUSTOM_GAME:
    case MENU_TYPE_ONLINE_CREATE_GAME:
    case MENU_TYPE_ONLINE_LOBBY:
        Request(MENU_TYPE_ONLINE);
        break;
    case MENU_TYPE_ONLINE_SEARCH:
        Request(MENU_TYPE_ONLINE_CUSTOM_GAME);
        break;
    default:
        break;
    }
}

// The online menu opens only when a leaderboard interface exists and reports itself online;
// otherwise the player gets the offline message and no menu is requested from here.
void Open(void*) {
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    if (!lb || !lb->IsOnline())
        ShowOnlineFailure(kOnlineOffline);
    else
        Request(MENU_TYPE_ONLINE);
}

} // namespace online_game

// Answers an empty string for an index outside the table, so the result can go straight into a %s.
const char* OnlineGameText(int index) {
    return index >= 0 && index < kOnlineGameTextCount ? online_game::kEnglish[index] : "";
}

// Rebuilds one button's whole text, label and value, from the current options. It changes no
// option, so it can be called again at no cost to the state.
void OnlineGame_RefreshButton(const char* name) {
    using namespace online_game;
    // The cast gives null both for a missing control and for one that is no generic button; either
    // way there is nothing to write on.
    auto* button = dynamic_cast<GUIButtonGeneric*>(GUIManager::Instance()->FindControl(19, name));
    if (!button) return;
    const OnlineGameOptions& o = gOnlineGameOptions;
    char text[1280];
    if (std::strcmp(name, "NumPlayersButton") == 0) {
        std::snprintf(text, sizeof text, "%s %d", GameSetup_PlayersText(), o.players);
    } else if (std::strcmp(name, "GoalButton") == 0) {
        // The label at 8 already ends in a colon and a space, so the two parts join directly: goal
        // 2 gives 21 + 2 = 23, "Goal Type: 1 min."
        std::snprintf(text, sizeof text, "%s%s", OnlineGameText(8), OnlineGameText(kFirstGoal + o.goal));
    } else if (std::strcmp(name, "PenaltyButton") == 0) {
        std::snprintf(text, sizeof text, "%s%s", OnlineGameText(9),
                      OnlineGameText(kFirstPenalty + o.penalty));
    } else if (std::strcmp(name, "NumFriendsButton") == 0) {
        std::snprintf(text, sizeof text, "%s%d", OnlineGameText(10), o.friendSlots);
    } else if (std::strcmp(name, "TableSettingsButton") == 0) {
        // Value 0 stands for "Any", which does not sit next to the two named settings in the
        // table, so it is picked apart. Setting 2 gives 32 + 2 - 1 = 33, "Tournament".
        const int entry =
            o.tableSettings == 1 || o.tableSettings == 2 ? kStandard + o.tableSettings - 1 : kAny;
        std::snprintf(text, sizeof text, "%s%s", OnlineGameText(11), OnlineGameText(entry));
    } else if (std::strcmp(name, "TableSkillButton") == 0) {
        // The same scheme with three names: skill 3 gives 34 + 3 - 1 = 36, "Wizard", the table's
        // last entry, and 0 gives "Any".
        const int entry = o.skill >= 1 && o.skill <= 3 ? kBeginner + o.skill - 1 : kAny;
        std::snprintf(text, sizeof text, "%s%s", OnlineGameText(12), OnlineGameText(entry));
    } else {
        // An unknown name leaves before SetText, since text has not been filled.
        return;
    }
    button->SetText(text);
}

void RegisterOnlineGameCallbacks() {
    using namespace online_game;
    GUIManager* gui = GUIManager::Instance();
    auto press = [gui](const char* name, GUIPressFunction f) {
        gui->RegisterPressCallback(name, nullptr, f);
    };
    press("OnlineQuickGameCB", QuickGame);
    press("OnlineCustomGameCB", [](void*) { Request(MENU_TYPE_ONLINE_CUSTOM_GAME); });
    press("OnlineCreateGameCB", [](void*) { Request(MENU_TYPE_ONLINE_CREATE_GAME); });
    // The entry's address is handed over as the callback's object. kCycles has static storage, so
    // the pointer stays valid for the run; the const_cast only fits the void* parameter, and Step
    // casts it back to const.
    for (const Cycle& c : kCycles) gui->RegisterPressCallback(c.callback, const_cast<Cycle*>(&c), Step);
    press("OnlineSearchCB", [](void*) { Request(MENU_TYPE_ONLINE_SEARCH); });
    press("OnlineJoinCB", [](void*) { Request(MENU_TYPE_ONLINE_LOBBY); });
    press("OnlineHostGameCB", [](void*) { Request(MENU_TYPE_ONLINE_LOBBY); });
    // These names are bound to a handler that does nothing, so pressing their buttons has no
    // effect.
    for (const char* name : {"OnlineRefreshCB", "OnlineViewGamerTagCB", "OnlineViewGamerCardCB",
                             "OnlineInviteFriendsCB", "OnlineReadyCB"})
        press(name, [](void*) {});
    press("OnlineBackButtonCB", Back);
    press("OnlineGameMenuCB", Open);
}
