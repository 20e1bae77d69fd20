/*
 * Keeps one table of function hooks through which the menus reach tournament, match, leaderboard,
 * camera, window and desktop services. gHooks starts as a copy of kDefaults, whose entries mostly
 * do nothing or answer 0, so callers can use a hook without testing for null.
 * MenuServices_SetHooks lays a host's functions over that table, and MenuServices hands it out for
 * reading.
 */
#include "menus/MenuServices.h"

#include "host/Process.h"
#include "menus/MenuPlatform.h"
#include "platform/RendererApi.h"

namespace menu_services {

constexpr const char* kDesktopOpener = "xdg-open";

int NoTournament() {
    return 0;
}
void ClearNothing(int) {}
void StepNothing(int) {}
void Nothing() {}
int NoMatch() {
    return 0;
}
int32_t NoLimit() {
    return 0;
}
void SetNoLimit(int32_t) {}
int Online() {
    return 1;
}
int SetUp() {
    return 0;
}
void NoUser(int) {}
void NoFlag(int) {}
int NoCamera(CPBTable*) {
    return 0;
}
// Unlike its deactivating counterpart, which does nothing, this default does real work and passes
// the table to the menu platform.
void ResumeCamera(CPBTable* table) {
    MenuPlatform().activatePlayCamera(table);
}

// The array parameter is only a pointer in C++, so the caller must supply twelve values; they are
// passed on in order.
int MoveWindows(const int32_t r[12]) {
    return MoveGameWindows(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11]);
}

// The target goes to the opener as one argument, never through a shell; a target that the
// opener could take for an option of its own is refused.
int OpenWithDesktop(const char* target) {
    // Null, an empty text and a target such as "--help" answer 0 without starting a process.
    if (!target || !*target || target[0] == '-') return 0;
    const char* args[1] = {target};
    return Process_Start(kDesktopOpener, args, 1);
}

// Designated initialisers must follow the order in which MenuServiceHooks declares its members.
const MenuServiceHooks kDefaults = {
    .tournamentMode = NoTournament,
    .tournamentClear = ClearNothing,
    .tournamentSetNextStep = StepNothing,
    .tournamentInit = Nothing,
    .tournamentEndGame = Nothing,
    .headToHeadState = NoMatch,
    .headToHeadMatchMode = NoMatch,
    .headToHeadTimeLimit = NoLimit,
    .headToHeadSetTimeLimit = SetNoLimit,
    .leaderboardsOnline = Online,
    .showOnlineNotSetUp = SetUp,
    .leaderboardsSetActiveUser = NoUser,
    .setHallOfFameFlag = NoFlag,
    .showAchievements = Nothing,
    .deactivatePlayCamera = NoCamera,
    .activatePlayCamera = ResumeCamera,
    .moveGameWindows = MoveWindows,
    .openExternal = OpenWithDesktop,
};

MenuServiceHooks gHooks = kDefaults;

// A null entry keeps the current function, so a host can supply only some of the hooks.
template <class T> void Take(T& target, T value) {
    if (value) target = value;
}

} // namespace menu_services

// Null restores the defaults. Otherwise the given hooks go over the current table, not over fresh
// defaults: hooks set by an earlier call stay unless replaced. A member added to the struct needs
// its own line here, or a host's function for it is ignored.
void MenuServices_SetHooks(const MenuServiceHooks* hooks) {
    using menu_services::Take;
    MenuServiceHooks& h = menu_services::gHooks;
    if (!hooks) {
        h = menu_services::kDefaults;
        return;
    }
    Take(h.tournamentMode, hooks->tournamentMode);
    Take(h.tournamentClear, hooks->tournamentClear);
    Take(h.tournamentSetNextStep, hooks->tournamentSetNextStep);
    Take(h.tournamentInit, hooks->tournamentInit);
    Take(h.tournamentEndGame, hooks->tournamentEndGame);
    Take(h.headToHeadState, hooks->headToHeadState);
    Take(h.headToHeadMatchMode, hooks->headToHeadMatchMode);
    Take(h.headToHeadTimeLimit, hooks->headToHeadTimeLimit);
    Take(h.headToHeadSetTimeLimit, hooks->headToHeadSetTimeLimit);
    Take(h.leaderboardsOnline, hooks->leaderboardsOnline);
    Take(h.showOnlineNotSetUp, hooks->showOnlineNotSetUp);
    Take(h.leaderboardsSetActiveUser, hooks->leaderboardsSetActiveUser);
    Take(h.setHallOfFameFlag, hooks->setHallOfFameFlag);
    Take(h.showAchievements, hooks->showAchievements);
    Take(h.deactivatePlayCamera, hooks->deactivatePlayCamera);
    Take(h.activatePlayCamera, hooks->activatePlayCamera);
    Take(h.moveGameWindows, hooks->moveGameWindows);
    Take(h.openExternal, hooks->openExternal);
}

// The reference is to the live table, so a caller that keeps it sees later changes.
const MenuServiceHooks& MenuServices() {
    return menu_services::gHooks;
}
