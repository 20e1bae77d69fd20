// The table menu (menu 18) with its sub menu (19) and extras (23), and the registration of the
// callbacks of the whole table-menu family: game setup, name entry, high scores, the custom ball,
// the flyer zoom and the cabinet's screen set-up.

#include "engine/Str.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIControllerInterface.h"
#include "gui/GUIGraphic.h"
#include "gui/GUILeftRightScroll.h"
#include "gui/GUIManager.h"
#include "gui/GuiPlatformServices.h"
#include "menus/CMenuManager.h"
#include "menus/CustomBalls.h"
#include "menus/MenuServices.h"
#include "menus/MenuPlatform.h"
#include "menus/MenuSave.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/Challenge.h"
#include "menus/MenuTableAccess.h"
#include "menus/TableCatalogue.h"
#include "menus/screens/MainMenuScreens.h"
#include "menus/screens/ScreenSupport.h"
#include "menus/screens/TableMenuFamily.h"
#include "platform/CPCApp.h"
#include "platform/KeyboardMouse.h"
#include "platform/ProgramEnd.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"
#include "tables/wpc/Jesmondale.h"

#include <iterator>

// Lays out the table menu, its sub menu and the extras, carries out their button actions, and
// binds callback names to routines for the whole family of screens. The set-up routines mainly
// hide the controls that the current table, a tournament or a head-to-head match rules out.
// Presses come in through the names bound by RegisterTableMenuCallbacks, and many end in a
// RequestMenu call. The routines share gCurrentTable, gCurrentTableId and a few flags instead of
// passing state along, so a flag that the next screen or the table reads has to be written before
// that screen is requested.
int32_t gProTipsFlag = 0;
int32_t gBallControlFlag = 0;
TableSpecialModes gTableSpecialModes;

namespace table_menu {

// The two pictures TiltMeter_Refresh switches between, according to gTiltMeterDisplay.
constexpr RSID kTiltMeterOff = RSID(0x20F00000), kTiltMeterOn = RSID(0x20F00001);
constexpr int kLegalFont = 79;
// The lowest head-to-head state that counts as a match in HeadToHeadMatch: 6 does not count, 7 and
// above do.
constexpr int kHeadToHeadCountdown = 7;

const MenuText5 kLegalNotice = {{"Legal Notice", "Mentions l\xE9gales", "Note legali", "Impressum", "Aviso legal"}};
const MenuText5 kStandardGoals = {{"Standard Goals", "Objectifs standard", "Obiettivi standard", "Standardziele",
                                   "Objetivos est\xE1ndar"}};
const MenuText5 kWizardGoals = {{"Wizard Goals", "Objectifs experts", "Obiettivi del mago", "Meisterziele",
                                 "Objetivos de mago"}};

// The manual addresses: one page per table id that has a manual.
constexpr int kManualTables[] = {2,  7,  9,  11, 12, 22, 23, 25, 27, 28, 31, 32, 33, 34, 37, 38,  40,  41,  42,  44,
                                 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60,  61,  62,  64,  65,
                                 66, 67, 68, 69, 70, 72, 73, 74, 75, 77, 78, 80, 82, 86, 87, 88,  94,  95,  96,  97,
                                 98, 99, 100, 101, 108, 111, 112, 113, 114};
// GetTableManualAddress appends the table id and ".html" to this, so a longer base must still fit
// its 96-byte buffers with both added.
constexpr const char* kManualBase = "https://manuals.silverdrome.example/tables/";

// A null screen gives a null control, so the set-up code can look up a control without testing the
// screen each time.
GUIControlBase* Find(GUIUserInterface* ui, int type, const char* name) {
    return ui ? ui->FindControl(type, name) : nullptr;
}

// The custom ball's strip and its arrows (on the table menu and the extras) left out.
void HideBallChoice(GUIUserInterface* ui) {
    // A lookup needs the control's type as well as its name, which is why buttons, graphics and
    // the label are handled in separate passes.
    for (const char* name : {"DecrementBallSelect", "IncrementBallSelect", "CustomBallLeftButton", "CustomBallRightButton"})
        ShowControl(Find(ui, kGUIButton, name), 0);
    for (const char* name :
         {"BallSelectionBackground", "CustomBallTexture", "CustomBallTextureLeft", "CustomBallTextureRight"})
        ShowControl(Find(ui, kGUIGraphic, name), 0);
    ShowControl(Find(ui, kGUITextLabel, "CustomBallLabel"), 0);
}

// A null text and an empty one both count as having no notice.
bool HasLegalNotice() {
    const char* text = GetTableLegalText(gCurrentTableId);
    return text && *text;
}

bool HeadToHeadMatch() {
    return MenuServices().headToHeadState() >= kHeadToHeadCountdown;
}

// The argument is ignored and the manager fetched afresh; the parameter is there only to fit the
// overlay's back action.
void BackToPrevMenuAction(void*) {
    CMenuManager::Instance()->BackToPrevMenu();
}

// The cast gives null for a missing control or one that is not a button, so the text is then
// dropped silently.
void SetButtonText(GUIControlBase* control, const char* text) {
    if (auto* button = dynamic_cast<GUIButtonGeneric*>(control)) button->SetText(text);
}

} // namespace table_menu

// ---------------------------------------------------------------------------------------------
// Shared state
// ---------------------------------------------------------------------------------------------

void TableMenu_SetSpecialMode(int tableId, int on) {
    // The pointer selects the pair of flags to write. It stays null for other ids, which return
    // before the flags, the table's own switch or the logo are touched.
    int32_t* flags = tableId == 42 ? gTableSpecialModes.table42 : tableId == 73 ? gTableSpecialModes.table73 : nullptr;
    if (!flags) return;
    // Any nonzero value is stored as 1, and both flags of the pair are kept equal.
    flags[0] = flags[1] = on ? 1 : 0;
    // Each of the two tables also has a switch of its own outside gTableSpecialModes. Writing both
    // here keeps them in step, so code that changes the mode should go through this routine.
    if (tableId == 73) gTable73GameOption = on ? 1 : 0;
    if (tableId == 42) gJesmondale.assaultGame = on ? 1 : 0;
    // The logo comes last because it depends on the flags set above.
    SetTableSpecialLogo(tableId, on);
}

// Without a loaded table the count is 0, which TableMenu_PlaySpecial takes as a refusal for table
// 42.
int TableMenu_SpecialGamesLeft() {
    return gCurrentTable ? MenuPlatform().specialGamesRemaining(gCurrentTable) : 0;
}

int TableMenu_OpenExternal(const char* target) {
    return MenuServices().openExternal(target);
}

const char* GetTableManualAddress(int tableId) {
    // One buffer for each listed id, in list order: id 7 is second, so it uses addresses[1]. The
    // storage is static, so a returned pointer stays valid and the caller must not free it.
    static char addresses[std::size(table_menu::kManualTables)][96];
    for (size_t i = 0; i < std::size(table_menu::kManualTables); ++i) {
        if (table_menu::kManualTables[i] != tableId) continue;
        // Static storage starts zeroed, so an empty first character means the address has not been
        // built yet; later calls reuse the text.
        if (!addresses[i][0])
            StrPrintf(addresses[i], int(sizeof addresses[i]), "%s%d.html", table_menu::kManualBase, tableId);
        return addresses[i];
    }
    // Reached for ids that are not in the list; TableMenu_OpenManual then opens nothing.
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Set-up routines
// ---------------------------------------------------------------------------------------------

int TableMenu_Setup(GUIUserInterface* ui) {
    using namespace table_menu;
    // Without a screen the camera and the player count are left alone too. The result is still 1,
    // whereas Extras_Setup gives 0 in the same case.
    if (!ui) return 1;
    ShowControl(Find(ui, kGUIButton, "TestH2H"), 0);
    ShowControl(Find(ui, kGUITextLabel, "TitleH2H"), 0);
    ShowControl(Find(ui, kGUITextLabel, "TallyH2H"), 0);
    // TableMenu_OpenView puts the table on camera 9; this selects 11 again when the menu is next
    // set up.
    if (gCurrentTable) gCurrentTable->SelectDefaultCamera(11, 0);
    gNumPlayers = 1;

    if (auto* menu = dynamic_cast<GUIControllerInterface*>(Find(ui, kGUIControllerInterface, "TableMenu"))) {
        // The selection is moved here by code and not by the player, so the focus sound is set to
        // 0 for the move and restored afterwards. The restore must also run when there is no
        // second child, or the menu would stay without its sound.
        const RSID sound = menu->mFocusChangeSoundRSID;
        menu->mFocusChangeSoundRSID = 0;
        if (GUIControlBase* second = menu->GetChild(1)) menu->SetSelection(second);
        menu->mFocusChangeSoundRSID = sound;
        uint16_t sw = 0, sh = 0;
        GuiPlatform::ScreenSize(&sw, &sh);
        const bool landscape = GuiPlatform::ScreenIsLandscape() != 0;
        // Sizes are given for a 1920 by 1080 screen, or 1080 by 1920 in portrait, and scaled
        // separately in each direction. On a 1280 by 720 landscape screen the 330 by 164 graphic
        // becomes 220 wide and about 109 high.
        const float refW = landscape ? 1920.0f : 1080.0f, refH = landscape ? 1080.0f : 1920.0f;
        if (menu->mControllerGraphic) {
            menu->mControllerGraphic->SetWidth(float(sw) * 330.0f / refW);
            menu->mControllerGraphic->SetHeight(float(sh) * 164.0f / refH);
        }
        auto* setup = dynamic_cast<GUIButtonGeneric*>(menu->FindControlByName("TableMenuGameSetupBtn"));
        // The first graphic is placed to the left of the button with a gap of 10 reference units.
        // With the button's left edge at 600, a graphic 80 wide and a screen 1920 wide, X is 600 -
        // 80 - 10 = 510.
        if (setup && setup->mNumGraphics > 0)
            if (GUIGraphic* graphic = setup->GetGraphic(0))
                graphic->SetX(setup->mLeft - graphic->GetWidth() - float(sw) * 10.0f / refW);
    }
    ShowControl(Find(ui, kGUIButton, "TolvenbyGraphic"), 0);
    for (const char* name : {"TolvenbyDescription1", "TolvenbyDescription2", "TolvenbyKillNumText"})
        ShowControl(Find(ui, kGUITextLabel, name), 0);

    // In a tournament or a head-to-head match the extras button, the ASSAULT button and the ball
    // choice are all taken off the menu.
    if (MenuServices().tournamentMode() != 0 || HeadToHeadMatch()) {
        for (const char* name : {"TableMenuExtrasBtn", "PauseMenuButton_PlayASSAULT"})
            ShowControl(Find(ui, kGUIButton, name), 0);
        HideBallChoice(ui);
    }
    // Tested separately because the ball choice can be unavailable outside a match as well. Hiding
    // it a second time changes nothing.
    if (!CustomBall_Offered()) HideBallChoice(ui);
    return 1;
}

int TableSubMenu_Setup(GUIUserInterface* ui) {
    using namespace table_menu;
    if (!ui) return 1;
    GUIControlBase* legal = Find(ui, kGUIButton, "LegalNoticeButton");
    GUIControlBase* goals = Find(ui, kGUIButton, "TableGoalsButton");
    if (!HasLegalNotice()) ShowControl(legal, 0);
    // No table's manual is published at the manuals' address: the button that would open it is
    // left out rather than doing nothing.
    ShowControl(Find(ui, kGUIButton, "SubManualButton"), 0);
    // The wizard flag is brought up to date before the options are read, so that the caption
    // chosen below does not rest on an old value.
    Save_UpdateWizardFlag1(gCurrentTableId);
    const uint8_t* options = Save_TableOptions(gCurrentTableId);
    // The wizard caption needs a saved record with its wizard byte set and gFiveGoalsThisGame at
    // zero. A table without a record gets the standard caption.
    const bool wizard = options && options[kTableOptionWizard1] && !gFiveGoalsThisGame;
    SetButtonText(goals, MenuText(wizard ? kWizardGoals : kStandardGoals));
    // The list is laid out last, after buttons have been hidden and the goals caption has been
    // set.
    if (auto* list = dynamic_cast<GUILeftRightScroll*>(Find(ui, kGUISelectableList, "ButtonList"))) list->LayoutItems();
    return 1;
}

int Extras_Setup(GUIUserInterface* ui) {
    using namespace table_menu;
    if (!ui) return 0;
    GUIControlBase* legal = Find(ui, kGUIButton, "LegalNoticeButton");
    // On table 63 the flyer button stands in for the legal notice, so the separate notice button
    // is hidden. EMFlyerCB tests for the same id to open the notice instead of the flyer; the two
    // tests must change together.
    if (gCurrentTableId == 63) {
        SetButtonText(Find(ui, kGUIButton, "FlyerButton"), MenuText(kLegalNotice));
        ShowControl(legal, 0);
    }
    if (!HasLegalNotice()) ShowControl(legal, 0);
    if (gCurrentTableId != 16) ShowControl(Find(ui, kGUIButton, "HollistrandButton"), 0);
    if (!CustomBall_Offered()) HideBallChoice(ui);
    // The saved ball is loaded into its picture even when the choice was hidden just above.
    CustomBall_ShowSaved();
    Extras_Refresh();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Actions
// ---------------------------------------------------------------------------------------------

void TableMenu_Play() {
    // A start from game setup clears the special modes of both tables, so one left on earlier does
    // not carry over. From other menus the flags are kept, which is what lets
    // TableMenu_PlaySpecial set its mode and then call this routine.
    if (Menus()->mCurrentState == MENU_TYPE_GAME_SETUP) {
        TableMenu_SetSpecialMode(42, 0);
        TableMenu_SetSpecialMode(73, 0);
    }
    // While the machine is restarting the press is dropped: no menu is requested and the pause
    // flag stays as it was, though modes cleared above remain cleared.
    if (gCurrentTable && Table_MachineRestarting(gCurrentTable)) return;
    if (table_menu::HeadToHeadMatch()) HeadToHead_ArmTimeLimit();
    RequestMenu(MENU_TYPE_PLAY_TABLE);
    gGamePaused = 0;
}

void TableMenu_PlaySpecial() {
    if (gCurrentTableId == 42) {
        // Only table 42 is limited by a count. At zero the press does nothing at all; it does not
        // fall back to a standard game.
        if (TableMenu_SpecialGamesLeft() <= 0) return;
        TableMenu_SetSpecialMode(42, 1);
    } else if (gCurrentTableId == 73) {
        TableMenu_SetSpecialMode(73, 1);
    }
    TableMenu_Play();
}

void TableMenu_PlayStandard() {
    // Only the current table's mode is cleared; on tables other than 42 and 73 this is the same as
    // TableMenu_Play.
    if (gCurrentTableId == 42 || gCurrentTableId == 73) TableMenu_SetSpecialMode(gCurrentTableId, 0);
    TableMenu_Play();
}

void TableMenu_QuitTable() {
    ProgramEnd_Request(kEndMenu);
    // The quit goes through the application object when there is one, otherwise straight to the
    // GUI manager's flag. The manager's next state is set in both cases.
    if (gApp)
        gApp->RequestQuit();
    else
        GUIManager::Instance()->mQuitRequested = 1;
    GUIManager::Instance()->SetNextState(1);
}

// Differs from TableMenu_QuitTable only in also clearing the pause flag.
void TableMenu_Exit() {
    TableMenu_QuitTable();
    gGamePaused = 0;
}

void TableMenu_OpenCoinDoor() {
    if (GUIControlBase* screen = FindOnScreen(0, "TableMenuScreen")) screen->SetActiveAndVisible(0);
    if (!gOperatorMode) return;
    // Types 0 to 3 are added to the first coin-door menu, so type 2 opens MENU_TYPE_COIN_DOOR_1 +
    // 2 and those four menu ids must stay consecutive. Any other type, or no table, opens the
    // first.
    const int type = gCurrentTable ? gCurrentTable->GetCoinDoorType() : 0;
    RequestMenu(type >= 0 && type <= 3 ? MENU_TYPE_COIN_DOOR_1 + type : MENU_TYPE_COIN_DOOR_1);
}

void TableMenu_ShowLegalNotice() {
    GenericOverlay_SetMessage("", GetTableLegalText(gCurrentTableId), 1, 0);
    GenericOverlay_SetMainTextFont(table_menu::kLegalFont);
    GenericOverlay_SetBackAction(CMenuManager::Instance(), table_menu::BackToPrevMenuAction);
    // The overlay's settings are shared with other messages, so the continue action is cleared to
    // keep an earlier message's action from staying attached.
    GenericOverlay_SetContinueAction(nullptr, nullptr);
    RequestMenu(MENU_TYPE_LEGAL_NOTICE);
}

void TableMenu_OpenView() {
    RequestMenu(MENU_TYPE_TABLE_VIEW);
    // The view menu is requested even without a table; only the camera work below needs one.
    if (!gCurrentTable) return;
    MenuServices().deactivatePlayCamera(gCurrentTable);
    gCurrentTable->SelectDefaultCamera(9, 0);
    SetCameraControlAxes(0.0f, -0.5f, -1.0f, 1.0f);
}

void TableMenu_OpenManual() {
    if (const char* address = GetTableManualAddress(gCurrentTableId)) TableMenu_OpenExternal(address);
}

void TiltMeter_Refresh() {
    // The button serves as the test that a screen with the tilt meter is showing; without it the
    // graphic is left alone.
    if (!FindOnScreen(kGUIButton, "TiltMeterButton")) return;
    if (auto* graphic = dynamic_cast<GUIGraphic*>(FindOnScreen(kGUIGraphic, "TiltMeterGraphic"))) {
        // The picture is shared: the previous one is not unloaded.
        graphic->mOwnsBitmap = 0;
        graphic->SetRSID(gTiltMeterDisplay ? table_menu::kTiltMeterOn : table_menu::kTiltMeterOff);
    }
}

void HeadToHead_ArmTimeLimit() {
    const MenuServiceHooks& online = MenuServices();
    const int mode = online.headToHeadMatchMode();
    // An existing limit is kept, so calling this again does not restart or replace it. Mode 1 sets
    // 300000 and mode 2 sets 600000; other modes get no limit.
    if ((mode == 1 || mode == 2) && online.headToHeadTimeLimit() == 0) online.headToHeadSetTimeLimit(mode * 300000);
}

void TableMenu_OpenLeaderboards() {
    MenuServices().tournamentClear(0);
    MainMenu_OpenLeaderboards();
}

void Extras_BackTwice() {
    CMenuManager* menus = Menus();
    menus->BackToPrevMenu();
    // Update runs after each step so that the second step back starts from the menu the first one
    // led to.
    menus->Update();
    menus->BackToPrevMenu();
    menus->Update();
}

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

void RegisterTableMenuCallbacks() {
    GUIManager* gui = GUIManager::Instance();
    // Each handler is registered with a null object, so it must ignore its argument and work from
    // globals.
    auto press = [gui](const char* name, GUIPressFunction f) { gui->RegisterPressCallback(name, nullptr, f); };
    // For names that are registered but have no action here.
    auto nothing = [](void*) {};
    press("EMInstructionsCB", [](void*) {
        // Instructions and Pro tips open the same menu and differ only in this flag. Both
        // callbacks write it before the request; otherwise the previous choice would still apply.
        gProTipsFlag = 0;
        RequestMenu(MENU_TYPE_INSTRUCTION_CHAPTERS);
    });
    for (int i = 0; i < 2; ++i)
        press("EMTableGoalsCB", [](void*) {
            gProTipsFlag = 0;
            RequestMenu(MENU_TYPE_TABLE_GOALS);
        });
    press("EMTableHistoryCB", [](void*) { RequestMenu(MENU_TYPE_TABLE_HISTORY); });
    press("EMFlyerCB", [](void*) {
        if (gCurrentTableId == 63)
            TableMenu_ShowLegalNotice();
        else
            RequestMenu(MENU_TYPE_FLYER);
    });
    press("EMCustomBallLeftCB", [](void*) { CustomBall_Previous(); });
    press("EMCustomBallRightCB", [](void*) { CustomBall_Next(); });
    press("EMHollistrandCB", nothing);
    press("EMBackButtonCB", [](void*) { Extras_Back(); });
    press("FMScaleUpCB", [](void*) { Flyer_ZoomIn(); });
    press("FMScaleDownCB", [](void*) { Flyer_ZoomOut(); });
    press("TMExtrasCB", [](void*) { RequestMenu(MENU_TYPE_EXTRAS); });
    press("TMGameSetupCB", [](void*) { RequestMenu(MENU_TYPE_GAME_SETUP); });
    press("TMSubMenuCB", [](void*) { RequestMenu(MENU_TYPE_TABLE_SUB_MENU); });
    press("TMExitCB", [](void*) { TableMenu_Exit(); });
    press("TMPlayCB", [](void*) { TableMenu_Play(); });
    press("TMCoinDoorCB", [](void*) { TableMenu_OpenCoinDoor(); });
    press("TMBallControlCB", [](void*) {
        // The flag is flipped before Extras_Refresh runs, so the refresh works from the new value.
        gBallControlFlag = gBallControlFlag ? 0 : 1;
        Extras_Refresh();
    });
    press("TMPlayAdSupportedCB", [](void*) { TableMenu_PlayStandard(); });
    press("TMPlayAssaultCB", [](void*) { TableMenu_PlaySpecial(); });
    press("TMPlayDemoGameCB", [](void*) { TableMenu_Play(); });
    for (const char* name : {"TMLeaderboardsCB", "TMLeaderboards_NORMALCB", "TMLeaderboards_SPECIALCB"})
        press(name, [](void*) { TableMenu_OpenLeaderboards(); });
    press("TMHighScoresCB", [](void*) { RequestMenu(MENU_TYPE_HIGH_SCORES); });
    press("TMHelpAndOptionsCB", [](void*) { RequestMenu(MENU_TYPE_HELP_AND_OPTIONS); });
    press("TMQuitTableCB", [](void*) { TableMenu_QuitTable(); });
    press("TMLegalNoticeCB", [](void*) { TableMenu_ShowLegalNotice(); });
    press("GSMLocalgameCB", [](void*) { RequestMenu(MENU_TYPE_GAME_SETUP); });
    press("GSMOnlineGameCB", [](void*) { RequestMenu(MENU_TYPE_COMING_SOON); });
    press("IncNumPlayers", [](void*) { GameSetup_IncPlayers(); });
    press("DecNumPlayers", [](void*) { GameSetup_DecPlayers(); });
    // These two set a fixed count, five or three, instead of stepping, so a repeated press has no
    // further effect.
    press("IncNumBalls", [](void*) { GameSetup_SetFiveBalls(); });
    press("DecNumBalls", [](void*) { GameSetup_SetThreeBalls(); });
    press("ExtraBallsCB", [](void*) { GameSetup_ToggleExtraBalls(); });
    press("EnterNameLeft", [](void*) { EnterName_Left(); });
    for (const char* name : {"Left_Magna", "Right_Magna", "Launch_Button"}) press(name, nothing);
    press("EnterNameRight", [](void*) { EnterName_Right(); });
    press("EnterNameSelect", [](void*) { EnterName_Select(); });
    press("HSContinue", [](void*) { RequestMenu(MENU_TYPE_GAME_OVER_SCORES); });
    press("FinalScoreContinue", [](void*) { HighScores_FinalScoreContinue(); });
    press("HOFCB", nothing);
    press("GoalsCompleteContinue", [](void*) { HighScores_GoalsCompleteContinue(); });
    press("TMViewCB", [](void*) { TableMenu_OpenView(); });
    press("TMTipsCB", [](void*) {
        gProTipsFlag = 1;
        RequestMenu(MENU_TYPE_INSTRUCTION_CHAPTERS);
    });
    press("TMHelpCB", [](void*) { RequestMenu(MENU_TYPE_TABLE_HELP); });
    press("TMManualCB", [](void*) { TableMenu_OpenManual(); });
    press("EnterNameSkip", [](void*) { EnterName_Skip(); });
    press("ChallengeHSContinue", [](void*) { ChallengeHSContinue(); });
    press("HSTableChangeLeftCB", [](void*) { HighScores_PrevTable(); });
    press("HSTableChangeRightCB", [](void*) { HighScores_NextTable(); });
    press("TMTiltTestingMeterCB", [](void*) {
        gTiltMeterDisplay = gTiltMeterDisplay ? 0 : 1;
        TiltMeter_Refresh();
    });
    // TableMenu_Setup hides the button of this name, while the action itself is the one
    // TableMenu_Play uses for a match.
    press("TestH2H", [](void*) { HeadToHead_ArmTimeLimit(); });
    for (const char* name : {"LaunchQRVCB", "LaunchQuorbitURLWrapper"}) press(name, nothing);
    press("BackToExtrasCB", [](void*) { Extras_BackTwice(); });
    press("ResetHighScoresCB", [](void*) { ResetAllHighScores(); });
    press("ResetHighScoresConfirmCB", [](void*) { ConfirmResetAllHighScores(); });
    press("ResetHighScoresSingleCB", [](void*) { ResetTableHighScores(); });
    press("ResetHighScoresSingleConfirmCB", [](void*) { ConfirmResetTableHighScores(); });
    // The number selects which screen the set-up works on: 0 for PF, 1 for BG and 2 for DMD.
    press("VantorScreenDisplayPF", [](void*) { ScreenSetup_Select(0); });
    press("VantorScreenDisplayBG", [](void*) { ScreenSetup_Select(1); });
    press("VantorScreenDisplayDMD", [](void*) { ScreenSetup_Select(2); });
    press("VantorScreenSave", [](void*) { ScreenSetup_Save(); });
    press("VantorScreenUndo", [](void*) { ScreenSetup_Undo(); });
    press("VantorScreenCabinet", [](void*) { ScreenSetup_CycleCabinetScreens(); });
    // The arguments are the changes in x, y, width and height, and each press changes one of them
    // by 1. Y grows downward: PosU passes -1 and PosD passes 1.
    press("VantorSizeU", [](void*) { ScreenSetup_Adjust(0, 0, 0, -1); });
    press("VantorSizeD", [](void*) { ScreenSetup_Adjust(0, 0, 0, 1); });
    press("VantorSizeR", [](void*) { ScreenSetup_Adjust(0, 0, 1, 0); });
    press("VantorSizeL", [](void*) { ScreenSetup_Adjust(0, 0, -1, 0); });
    press("VantorPosU", [](void*) { ScreenSetup_Adjust(0, -1, 0, 0); });
    press("VantorPosD", [](void*) { ScreenSetup_Adjust(0, 1, 0, 0); });
    press("VantorPosR", [](void*) { ScreenSetup_Adjust(1, 0, 0, 0); });
    press("VantorPosL", [](void*) { ScreenSetup_Adjust(-1, 0, 0, 0); });
}
