// The table at play as the front end connects it: the playfield objects' classes, the table
// core's entries into the menu manager and its heads-up display, and the services that the
// objects, the balls and the play camera take from the player's controls, the player records
// and the menus. MenusCreate installs them once; tests install them on their own.

#include "emu/core/EmuHW.h"
#include "engine/Log.h"
#include "gui/GUIButtonBase.h"
#include "gui/GUIControlBase.h"
#include "gui/GUIHeadsUpDisplay.h"
#include "gui/GUIManager.h"
#include "gui/GUIUserInterface.h"
#include "menus/CMenuManager.h"
#include "menus/MenuLayers.h"
#include "menus/screens/OptionScreens.h"
#include "menus/screens/PauseMenu.h"
#include "menus/screens/TableMenuFamily.h"
#include "objects/BallActors.h"
#include "objects/CPBGameCamera.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjects.h"
#include "platform/ControllerState.h"
#include "platform/ProgramEntry.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableHudLink.h"
#include "table/TableLinks.h"
#include "table/TableLoadReason.h"
#include "tables/common/ExtBridge.h"
#include "tables/other/Qualmbury.h"
#include "tables/other/Salvington.h"
#include "tables/wpc/Inglevarre.h"
#include "tables/wpc/Velmour.h"

namespace menu_table_links {

CMenuManager* Menus() {
    return CMenuManager::Instance();
}

int CurrentState() {
    return Menus()->mCurrentState;
}

void SetNextState(int state) {
    Menus()->SetNextState(state);
}

// The display stays as the player left it with the display button: the menus hide it only
// while the table's display mode says so.
void HideHudDisplay() {
    if (gCurrentTable && gCurrentTable->mDisplayMode) Menus()->HideHUDDisplay();
}

void SetHudDisplayVisible(int visible) {
    if (visible)
        Menus()->ShowHUDDisplay();
    else
        Menus()->HideHUDDisplay();
}

int NextState() {
    return Menus()->mNextState;
}
void HideDisplayControl() {
    GUIHeadsUpDisplay* hud = Menus()->mHUD;
    if (!hud) return;
    for (GUIControlBase* child : hud->mChildren)
        if (child && (child->mType == kGUILCDDisplay || child->mType == kGUIDotDisplay)) {
            child->SetActiveAndVisible(0);
            return;
        }
}
int HudDisplayVisible() {
    return Menus()->IsHUDDisplayVisible();
}

int GuiState() {
    return GUIManager::Instance()->mCurrentState;
}

void HideGameButtons() {
    Menus()->HideHUDButtons();
}

void PlayMusic(int which) {
    Menus()->PlayMusic(which);
}

int CoinDoorScreenShown() {
    switch (CurrentState()) {
    case MENU_TYPE_COIN_DOOR_1:
    case MENU_TYPE_COIN_DOOR_2:
    case MENU_TYPE_COIN_DOOR_3:
    case MENU_TYPE_COIN_DOOR_4:
    case MENU_TYPE_DIP_SWITCHES:
        return 1;
    default:
        return 0;
    }
}

// The heads-up "LaunchButton" is pressed or was pressed since the last look (the latch is
// cleared).
int LaunchButtonPressed() {
    CMenuManager* menus = Menus();
    GUIControlBase* control = menus->mHUD ? menus->mHUD->FindControlByName("LaunchButton") : nullptr;
    auto* button = dynamic_cast<GUIButtonBase*>(control);
    return button && button->CheckPressed() ? 1 : 0;
}

// ---- Objects and balls ----

const ControllerState& CurrentPad() {
    static const ControllerState kIdle = {};
    const CPBTable* table = gCurrentTable;
    const int index = table ? CPBPlayerInfo::Instance()->GetControllerIndex(table->mCurrentPlayer) : -1;
    return index >= 0 && index < kControllerSlots ? gControllers[index] : kIdle;
}

void ReadBallControl(PBBallControlInput* out) {
    const ControllerState& pad = CurrentPad();
    out->keyG = gKeyDown[int('G')] ? 1 : 0;
    out->keyB = gKeyDown[int('B')] ? 1 : 0;
    out->buttons = pad.mHeld;
    out->stickX = pad.mLeftStick[0];
    out->stickY = pad.mLeftStick[1];
}

GUIButtonBase* FindScreenButton(const char* name) {
    GUIUserInterface* ui = Menus()->mCurrentUI;
    return ui ? dynamic_cast<GUIButtonBase*>(ui->FindControlByName(name)) : nullptr;
}

int InGameScreenShowing() {
    return CurrentState() == MENU_TYPE_PLAY_TABLE ? 1 : 0;
}

int PlayerCameraMode() {
    const CPBTable* table = gCurrentTable;
    return CPBPlayerInfo::Instance()->GetCameraMode(table ? table->mCurrentPlayer : 0);
}

int LaneCameraHeld() {
    return gCurrentTable && gCurrentTable->mCameraHoldTimer > 0 ? 1 : 0;
}

int PlungerInput(float* amount) {
    if (!gCurrentTable) {
        *amount = 0.0f;
        return 1;
    }
    return gCurrentTable->GetPlungerInput(amount);
}

int LaunchKeyHeld() {
    const PBSaveImage* save = CPBSaveData::Image();
    return CPBTable::IsInputHeld(save->padBindings[kActionLaunch]) ||
                   CPBTable::IsInputHeld(save->keyBindings[kActionLaunch])
               ? 1
               : 0;
}

// A ball put back in play: the camera follows it from the plunger again.
void ResetCameraForBall() {
    if (CPBTable* table = gCurrentTable) {
        table->mBallLaunched = 1;
        table->SelectDefaultCamera(3, 0);
    }
}

// The automatic start presses of a new game are still being made (the auto-start and
// auto-credit flags), while the machine runs its game or shows its game over.
bool StartPressesPending() {
    return gCurrentTable && gCurrentTable->mEmulated && gCabinetPresses.pressesLeft > 0;
}

int AutoCreditRunning() {
    return StartPressesPending() && !EmuHW.MachineGameOver ? 1 : 0;
}

int AutoStartGameOver() {
    return StartPressesPending() && EmuHW.MachineGameOver ? 1 : 0;
}

int StandardBallOnly() {
    return gGameMode == 5 || (gTableOnlineLink.tournamentActive && gTableOnlineLink.tournamentActive()) ? 1
                                                                                                        : 0;
}

// ---- Play camera ----

// The front end holds the running game: a table is loaded and neither play nor the initials
// entry shows.
int MenuHoldsGame() {
    if (!gCurrentTable) return 0;
    const int state = CurrentState();
    return state != MENU_TYPE_PLAY_TABLE && state != MENU_TYPE_ENTER_NAME ? 1 : 0;
}

// A game-over score that enters the table's high scores waits for its initials.
void InsertHighScore(int player, int place, uint64_t score) {
    QueueHighScoreEntry(uint8_t(player), uint8_t(place), score);
}

void ClearInitialsTimer() {
    gNameEntry.startPressMs = 0;
}

int HeadTrackingView() {
    return gIgnoreUpdateCamera ? 1 : 0;
}

// A table module closes the front end's initials entry: back to the previous menu at once.
void MenuBack() {
    CMenuManager* menus = CMenuManager::Instance();
    menus->BackToPrevMenu();
    menus->Update();
}

// The in-table options' gold button: the gold cabinet of the table that has one.
void ApplyGoldMode(CPBTable* table) {
    auto* velmour = dynamic_cast<CPBTableVelmour*>(table);
    if (velmour && !velmour->ApplyGoldMode()) DebugLog("Velmour: %s", TableLoad_Reason());
}

// The in-table rumble option: turning it off stops a running shaker motor first.
void StopShaker(CPBTable* table) {
    if (auto* inglevarre = dynamic_cast<CPBTableInglevarre*>(table)) inglevarre->SetShaker(0);
    if (auto* salvington = dynamic_cast<CPBTableSalvington*>(table)) salvington->StopShaker();
    if (auto* qualmbury = dynamic_cast<CPBTableQualmbury*>(table)) qualmbury->SetShaker(0);
}

int ShakerOn() {
    return ShakerEnabled;
}

} // namespace menu_table_links

void MenuLayers_InstallTableLinks() {
    using namespace menu_table_links;
    PBObjects_Register();

    TableMenuLink menu{};
    menu.currentState = CurrentState;
    menu.setNextState = SetNextState;
    menu.hideHudDisplay = HideHudDisplay;
    menu.setHudDisplayVisible = SetHudDisplayVisible;
    menu.hudDisplayVisible = HudDisplayVisible;
    menu.guiState = GuiState;
    menu.hideGameButtons = HideGameButtons;
    menu.playMusic = PlayMusic;
    menu.launchButtonPressed = LaunchButtonPressed;
    menu.coinDoorScreenShown = CoinDoorScreenShown;
    menu.updateCameraButton = PauseMenu_UpdateCameraButton;
    menu.insertHighScore = InsertHighScore;
    menu.stepStartPress = EnterName_IsStartHeld;
    menu.clearInitialsTimer = ClearInitialsTimer;
    menu.nextState = NextState;
    menu.hideDisplayControl = HideDisplayControl;
    menu.shakerEnabled = ShakerOn;
    gTableMenuLink = menu;
    gExtBridgeMenuBack = MenuBack;

    PBObjectHooks objects{};
    objects.readBallControl = ReadBallControl;
    objects.findScreenButton = FindScreenButton;
    objects.inGameScreenShowing = InGameScreenShowing;
    objects.playerCameraMode = PlayerCameraMode;
    objects.laneCameraHeld = LaneCameraHeld;
    objects.plungerInput = PlungerInput;
    objects.launchKeyHeld = LaunchKeyHeld;
    objects.autoCreditRunning = AutoCreditRunning;
    objects.autoStartGameOver = AutoStartGameOver;
    objects.resetCameraForBall = ResetCameraForBall;
    PBObjects_SetHooks(objects);

    PBBallHooks balls{};
    balls.standardBallOnly = StandardBallOnly;
    PBBall_SetHooks(balls);

    PBGameCameraHooks camera{};
    camera.menuState = CurrentState;
    camera.menuHoldsGame = MenuHoldsGame;
    camera.headTrackingView = HeadTrackingView;
    PBGameCamera_SetHooks(camera);

    MenuLayers_InstallTableHudLink();

    // What the in-table options ask of the table modules (one set for all of them).
    TableOptionHooks options{};
    options.applyGoldMode = ApplyGoldMode;
    options.stopShaker = StopShaker;
    TableOptions_SetHooks(&options);
}

void MenuLayers_RemoveTableLinks() {
    gTableMenuLink = TableMenuLink{};
    gExtBridgeMenuBack = nullptr;
    PBObjects_SetHooks(PBObjectHooks{});
    PBBall_SetHooks(PBBallHooks{});
    PBGameCamera_SetHooks(PBGameCameraHooks{});
    PBHudLink_SetHooks(nullptr);
    TableOptions_SetHooks(nullptr);
}
