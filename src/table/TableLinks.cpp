/*
 * Routes the table core's requests to the menu manager through a table of function pointers. Each
 * wrapper tests its pointer at every call, so a layer may install or remove an entry at any time.
 * When the entry is null, the wrapper records the request in gTableMenuStub, returns a neutral
 * value or does nothing. The online and module links are only defined here, start with null
 * entries and have no wrappers, so their users test the entries themselves.
 */
#include "table/TableLinks.h"

#include "platform/FrameTiming.h"
#include "platform/StoreAchievements.h"

#include <cstring>

TableMenuLink gTableMenuLink = {};
// The values go by position, so a field added to the struct shifts them. TableMenuStub_Reset
// repeats the list and must be kept equal to it.
TableMenuStub gTableMenuStub = {kMenuInGame, -1, 1, 0, 0, 0, 0, 0, {}, {}};
TableOnlineLink gTableOnlineLink = {};
// Unlike the other links this one starts filled, with the platform's functions.
TableAchievementLink gTableAchievements = {Achievements_UnlockHighScore, Achievements_UnlockGoals,
                                           Achievements_UnlockWizard};
TableModuleLink gTableModuleLink = {};

int32_t gStartPressCountdown = 0;
int32_t gStartPressLength = 500;

void TableMenuStub_Reset() {
    gTableMenuStub = TableMenuStub{kMenuInGame, -1, 1, 0, 0, 0, 0, 0, {}, {}};
}

void TableAchievements_Reset() {
    gTableAchievements = {Achievements_UnlockHighScore, Achievements_UnlockGoals, Achievements_UnlockWizard};
}

// With length 500 the window is 101 to 499. A countdown started at 500 with 16 ms frames gives 484
// and returns 1, goes on to 116, still 1, and then reaches 100 and returns 0.
int Menu_StepStartPress() {
    gStartPressCountdown -= gFrameTimeMs;
    // Stops at 0, so an idle countdown does not run ever further below it.
    if (gStartPressCountdown < 0) gStartPressCountdown = 0;
    return gStartPressCountdown > gStartPressLength / 5 && gStartPressCountdown < gStartPressLength ? 1 : 0;
}

int TableMenu_CurrentState() {
    return gTableMenuLink.currentState ? gTableMenuLink.currentState() : gTableMenuStub.state;
}

// The stub only notes the request: after state 36 is asked for, TableMenu_NextState gives 36 while
// TableMenu_CurrentState still gives 129.
void TableMenu_SetNextState(int state) {
    if (gTableMenuLink.setNextState)
        gTableMenuLink.setNextState(state);
    else
        gTableMenuStub.requested = state;
}

void TableMenu_HideHudDisplay() {
    if (gTableMenuLink.hideHudDisplay)
        gTableMenuLink.hideHudDisplay();
    else
        ++gTableMenuStub.hudHideCalls;
}

void TableMenu_SetHudDisplayVisible(int visible) {
    if (gTableMenuLink.setHudDisplayVisible)
        gTableMenuLink.setHudDisplayVisible(visible);
    else
        gTableMenuStub.hudVisible = visible ? 1 : 0;
}

void TableMenu_CopyDisplayToMaterial(void* material, void* control, int kind) {
    if (gTableMenuLink.copyDisplayToMaterial) gTableMenuLink.copyDisplayToMaterial(material, control, kind);
}

int TableMenu_GuiState() {
    return gTableMenuLink.guiState ? gTableMenuLink.guiState() : 0;
}

int TableMenu_HudDisplayVisible() {
    return gTableMenuLink.hudDisplayVisible ? gTableMenuLink.hudDisplayVisible() : gTableMenuStub.hudVisible;
}

void TableMenu_HideGameButtons() {
    if (gTableMenuLink.hideGameButtons) gTableMenuLink.hideGameButtons();
}

void TableMenu_PlayMusic(int which) {
    if (gTableMenuLink.playMusic) gTableMenuLink.playMusic(which);
}

void TableMenu_UpdateCameraButton(int action) {
    if (gTableMenuLink.updateCameraButton) gTableMenuLink.updateCameraButton(action);
}

// Call it once per frame: the fallback subtracts the frame time at each call, so a second call
// would shorten the press.
int TableMenu_StepStartPress() {
    return gTableMenuLink.stepStartPress ? gTableMenuLink.stepStartPress() : Menu_StepStartPress();
}

void TableMenu_InsertHighScore(int player, int place, uint64_t score) {
    if (gTableMenuLink.insertHighScore) {
        gTableMenuLink.insertHighScore(player, place, score);
        return;
    }
    TableMenuStub& s = gTableMenuStub;
    // The stub's arrays hold five entries; a sixth is dropped and the count stays at 5.
    if (s.insertedCount < 5) {
        s.inserted[s.insertedCount][0] = player;
        s.inserted[s.insertedCount][1] = place;
        s.insertedScore[s.insertedCount] = score;
        ++s.insertedCount;
    }
}

void TableMenu_ClearInitialsTimer() {
    if (gTableMenuLink.clearInitialsTimer) gTableMenuLink.clearInitialsTimer();
}

void TableMenu_SetSpecialBallFlag(int on) {
    if (gTableMenuLink.setSpecialBallFlag)
        gTableMenuLink.setSpecialBallFlag(on);
    else
        gTableMenuStub.specialBallFlag = on;
}

int TableMenu_LaunchButtonPressed() {
    return gTableMenuLink.launchButtonPressed ? gTableMenuLink.launchButtonPressed() : 0;
}

void TableMenu_SetGameType(int type) {
    if (gTableMenuLink.setGameType)
        gTableMenuLink.setGameType(type);
    else
        gTableMenuStub.gameType = type;
}

void TableMenu_SetHallOfFameRaised(int raised) {
    if (gTableMenuLink.setHallOfFameRaised)
        gTableMenuLink.setHallOfFameRaised(raised);
    else
        gTableMenuStub.hallOfFameRaised = raised;
}

int TableMenu_NextState() {
    return gTableMenuLink.nextState ? gTableMenuLink.nextState() : gTableMenuStub.requested;
}

void TableMenu_HideDisplayControl() {
    if (gTableMenuLink.hideDisplayControl)
        gTableMenuLink.hideDisplayControl();
    else
        ++gTableMenuStub.displayControlHides;
}

int TableMenu_CoinDoorScreenShown() {
    if (gTableMenuLink.coinDoorScreenShown) return gTableMenuLink.coinDoorScreenShown();
    // Asks through the wrapper, so an installed currentState still decides when only this entry is
    // null.
    const int s = TableMenu_CurrentState();
    return (s >= 66 && s <= 69) || s == 91 ? 1 : 0;
}
