#include "menus/MenuLayers.h"

#include "gui/GUIControlSpecification.h"
#include "gui/GUIHeadsUpDisplay.h"
#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuLeaderboard.h"
#include "menus/MenuSave.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/TableCatalogue.h"
#include "menus/TableClassFactory.h"
#include "menus/TableTitleOrder.h"
#include "menus/components/GUIComponentSpecification.h"
#include "menus/screens/Challenge.h"
#include "menus/screens/CoinDoor.h"
#include "menus/screens/ConsoleMainMenu.h"
#include "menus/screens/InstructionScreens.h"
#include "menus/screens/OptionScreens.h"
#include "menus/screens/PauseMenu.h"
#include "menus/screens/TableMenuFamily.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableHudLink.h"
#include "table/TableIdRules.h"
#include "tables/common/FrontEndValues.h"

namespace menu_layers {

int CurrentMenu() {
    return CMenuManager::Instance()->mCurrentState;
}

void RequestMenu(int menu) {
    CMenuManager::Instance()->SetNextState(menu);
}

void ReturnToMenus() {
    CMenuManager::Instance()->ReturnToMenus();
}

void ShowInstructionPointer(int on) {
    InstructionMenu_ShowPointer(on);
}

// The test mode over a played table halts the game; closing it lets the game go on, or leaves it
// paused when the pause menu had paused it.
int32_t gPausedBeforeHalt = 0;

void HaltGame() {
    gPausedBeforeHalt = gGamePaused;
    gGamePaused = 1;
}

void ResumeGame() {
    gGamePaused = gPausedBeforeHalt;
    gPausedBeforeHalt = 0;
}

uint32_t TableLogoIndex(int tableId) {
    const int index = GetTablePictureIndex(tableId);
    return index < 0 ? 0xFFFFFFFFu : uint32_t(index);
}

int LastPlayedTableId() {
    return Save_GetLastPlayedTable();
}

bool gCreated = false;

} // namespace menu_layers

void MenuLayers_InstallGuiHooks() {
    GUIManagerHooks gui{};
    gui.currentMenu = menu_layers::CurrentMenu;
    gui.requestMenu = menu_layers::RequestMenu;
    gui.returnToMenus = menu_layers::ReturnToMenus;
    gui.showInstructionPointer = menu_layers::ShowInstructionPointer;
    gui.haltGame = menu_layers::HaltGame;
    gui.resumeGame = menu_layers::ResumeGame;
    GUIManager_SetHooks(&gui);

    GUISpecFrontEndHooks spec{};
    spec.tableLogoIndex = menu_layers::TableLogoIndex;
    spec.lastPlayedTableId = menu_layers::LastPlayedTableId;
    spec.pickRandomTableId = PickRandomTableId;
    GUISpec_SetFrontEndHooks(&spec);

    GUIComponentScreen_InstallSpecification();
    ConsoleMainMenu_InstallSpecification();
    // The UI files name fonts through the font enum table.
    GUIEnums_SetFontFileNames();
}

void MenuLayers_InstallTableHudLink() {
    // The online services install their hooks of the display (tournament, head to head) at the
    // program's start, before the menus: keep them.
    PBHudLinkHooks hud = PBHudLink();
    hud.hudContainer = []() -> GUIControlBase* { return CMenuManager::Instance()->mHUD; };
    hud.menuState = [] { return CMenuManager::Instance()->mCurrentState; };
    hud.challengeTargetScore = [] { return ChallengeTargetScore(gCurrentTableId); };
    hud.challengePoints = [](uint64_t score) { return ChallengePoints(gCurrentTableId, score); };
    hud.challengeMaxReached = ChallengeCheckMaxPoints;
    hud.goalText = TableGoals_Text; // the goal notification names the goal as the goals screens do
    hud.goalTitle = TableGoals_Title;
    hud.stuckBallText = PauseMenu_StuckBallText;
    // The camera notice follows the current player's camera: its lock (mode), and the choice the
    // camera key steps (the camera button's rule): the plunger view's type, the multiball angle or
    // the view.
    hud.playerCameraMode = [] {
        return CPBPlayerInfo::Instance()->GetCameraMode(gCurrentTable ? gCurrentTable->mCurrentPlayer : 0);
    };
    hud.playerCameraIndex = [] {
        CPBPlayerInfo* players = CPBPlayerInfo::Instance();
        const int player = gCurrentTable ? gCurrentTable->mCurrentPlayer : 0;
        const int forced = gCurrentTable ? gCurrentTable->mCameraMode : 0;
        if (forced == 3 || forced == 4) return players->GetCameraType(player);
        if (forced == 5) return players->GetCameraAngle(player);
        return players->GetCameraView(player);
    };
    PBHudLink_SetHooks(&hud);
}

void MenuGameLayers::MenusCreate() {
    if (menu_layers::gCreated) return;
    menu_layers::gCreated = true;
    CMenuManager* menus = CMenuManager::Instance();
    MenuLayers_InstallGuiHooks();
    Save_BindHighScores();
    MenuLayers_InstallTableLinks();
    RegisterTableClasses();
    menus->RegisterMenuCallbacks();
}

void MenuGameLayers::OnlineCreateLeaderboard() {
    if (!MenuLeaderboard()) MenuLeaderboard_Set(MenuLeaderboard_StandIn());
}

int MenuGameLayers::MenusCurrentState() {
    return CMenuManager::Instance()->mCurrentState;
}

int MenuGameLayers::MenusNextState() {
    return CMenuManager::Instance()->mNextState;
}

void MenuGameLayers::MenusSetNextState(int state) {
    CMenuManager::Instance()->SetNextState(state);
}

void MenuGameLayers::MenusUpdate() {
    CMenuManager::Instance()->Update();
}

void MenuGameLayers::MenusRenderEmbeddedGraphic() {
    CMenuManager::Instance()->RenderBackground();
}

void MenuGameLayers::MenusDrawCreditsAndFade() {
    CMenuManager::Instance()->DrawCreditsAndFade();
}

bool MenuGameLayers::MenusFrameWouldRepeat(int64_t nowUs, float panTolerance, bool driftOverShare) {
    return CMenuManager::Instance()->FrameWouldRepeat(nowUs, panTolerance, driftOverShare);
}

void MenuGameLayers::MenusSetQuitting() {
    CMenuManager::Instance()->mQuitting = 1;
}

int MenuGameLayers::MenusTableChosen() {
    return CMenuManager::Instance()->mDirectStart;
}

void MenuGameLayers::MenusUpdateLoginButton() {
    CMenuManager::Instance()->MainMenu_UpdateLoginButton();
}

void MenuGameLayers::MenusPauseIfPlaying() {
    CMenuManager* menus = CMenuManager::Instance();
    if (menus->mCurrentState != MENU_TYPE_PLAY_TABLE) return;
    gGamePaused = 1;
    menus->SetNextState(MENU_TYPE_PAUSE);
}

int MenuGameLayers::SaveLastTableId() {
    const int id = Save_GetLastPlayedTable();
    gCurrentTableId = id;
    return id;
}

int MenuGameLayers::SaveWriteProgress() {
    return Save_WriteProgress();
}

// A game at its initials: its scores are entered as they stand (an emulated machine takes them as
// it does when nobody types, the front end's entry with the initials typed so far), so that the
// saved high scores hold them and the leaderboards get them (posted, or kept when the end cut the
// post). Then the progress when it changed, and the emulated machine's memory (its settings,
// audits and scores) when an operator may have changed it since it was last kept: in operator mode
// and on the coin-door screens, which keep it when they close.
void MenuGameLayers::SaveWhatIsOwed() {
    if (gCurrentTable) gCurrentTable->FinishInitialsAtEnd();
    EnterName_KeepPending();
    IGameLayers::SaveWhatIsOwed();
    if (!gCurrentTable || !gEmulatedTable) return;
    if (gOperatorMode || dynamic_cast<GUICoinDoorScreen*>(CMenuManager::Instance()->mCurrentUI))
        gCurrentTable->SaveNvramBackup();
}

void MenuGameLayers::TableUnloadAndDestroy() {
    delete gCurrentTable;
    gCurrentTable = nullptr;
}

int MenuGameLayers::TableId() {
    return gCurrentTable ? gCurrentTableId : 0;
}

void MenuGameLayers::ResetAppStateVariables() {
    gFrontEndValues.logoScreenPassed = 0;
    SortTablesByTitle();
}

void MenuGameLayers::MenusBrightness(uint8_t* room, uint8_t* bulb) {
    if (room) *room = uint8_t(RoomBrightness());
    if (bulb) *bulb = uint8_t(BulbBrightness());
}

void MenuGameLayers::ResetGameOptionVariables() {
    ShakerEnabled = 1;
    gTable58GoldMode = 0;
}
