// The in-table options screen (menu 24, opened from the table menu while a table is loaded): the
// options that matter while playing, with the shared control, brightness, sound and unlockable
// options and four that only a few tables have (the shaker motor, the gold cabinet, the coin
// collection and the display HUD).

#include "engine/Str.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUILeftRightScroll.h"
#include "gui/GUIManager.h"
#include "gui/GUISlider.h"
#include "gui/GUIUserInterface.h"
#include "menus/CMenuManager.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/IGUIComponent.h"
#include "menus/screens/OptionScreens.h"
#include "menus/screens/OptionsMenu.h"
#include "menus/screens/ScreenSupport.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"
#include "tables/nonrom/Fallowmere.h"

#include <algorithm>

// Prepares the in-table options screen and handles its shaker, gold mode and HUD buttons.
// TableOptionsMenu_Setup looks up the controls, keeps most of them in the shared
// OptionButtonCache, and then refreshes, labels or hides them to suit the current table. The
// shaker and gold handlers reach their buttons through that cache, so the set-up has to run first;
// they flip a global setting and relabel the button from it. Work on the table itself goes through
// gHooks, which other code can replace with TableOptions_SetHooks.
int32_t ShakerEnabled = 1;
// While this is null no tournament check is made, and ToggleGoldMode carries on as it does outside
// a tournament.
int (*gTournamentActive)() = nullptr;

namespace table_options {

constexpr int kShakerTables[] = {60, 68, 80};
constexpr int kGoldTable = 58, kCoinsTable = 42, kHudTable = 102;
// The tables with the special (launch) button.
constexpr int kLaunchButtonTables[] = {3,  12, 15, 21, 23, 27, 32, 40, 45, 50, 51, 59, 62, 64,  66,  72, 73,
                                       79, 80, 82, 85, 86, 89, 90, 91, 92, 93, 94, 98, 99, 104, 105, 107};
constexpr const char* kTournamentGoldNotice = "Cannot change Gold Mode while in Tournament.";

// The table module of table 102 keeps its heads-up mode itself.
int TableHudMode(CPBTable* table) {
    // A null table or one of another class gives mode 0, which HudButton_Refresh shows as the
    // score reels.
    auto* fallowmere = dynamic_cast<CPBTableFallowmere*>(table);
    return fallowmere ? fallowmere->mHudMode : 0;
}

// The first two hooks may be null and are tested before each call. The HUD hook has a default and
// is called untested, so it must never become null.
const TableOptionHooks kDefaultHooks = {nullptr, nullptr, TableHudMode};
TableOptionHooks gHooks = kDefaultHooks;

template <size_t N> bool In(const int (&ids)[N], int id) {
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// The screen must not be null, which both callers check first. A control of another type comes
// back as null.
GUIButtonGeneric* ScreenButton(GUIUserInterface* ui, const char* name) {
    return dynamic_cast<GUIButtonGeneric*>(ui->FindControl(kGUIButton, name));
}

void Hide(GUIControlBase* control) {
    if (control) control->SetActiveAndVisible(0);
}

void LabelShaker() {
    if (GUIButtonGeneric* b = OptionButtonCache.shaker)
        b->SetText(ShakerEnabled ? OptionText(35, 10, "Rumble: ON") : OptionText(35, 9, "Rumble: OFF"));
}

void LabelGold() {
    if (GUIButtonGeneric* b = OptionButtonCache.tableGold)
        b->SetText(gTable58GoldMode ? OptionText(35, 12, "Gold Mode: ON")
                                    : OptionText(35, 11, "Gold Mode: OFF"));
}

void SetSlider(const char* name, int32_t value) {
    if (auto* slider = dynamic_cast<GUISlider*>(FindOnScreen(kGUISlider, name)))
        slider->SetValue(float(value), 1);
}

// The cast is unchecked, so the object registered with this action must be the menu manager, as it
// is in ToggleGoldMode.
void BackOne(void* object) {
    static_cast<CMenuManager*>(object)->BackToPrevMenu();
}

void ShakerOptionToggle(void*) {
    if (!OptionButtonCache.shaker) return;
    if (ShakerEnabled == 0) {
        ShakerEnabled = 1;
    } else {
        // Clearing the setting does not stop a motor that is already running, so the table's
        // shaker is stopped first.
        if (gCurrentTable && gHooks.stopShaker) gHooks.stopShaker(gCurrentTable);
        ShakerEnabled = 0;
    }
    LabelShaker();
}

void ToggleGoldMode(void*) {
    // The tournament check comes first, so the notice appears even without a gold button or a
    // loaded table, and the mode stays unchanged.
    if (gTournamentActive && gTournamentActive()) {
        GenericOverlay_SetMessage("", kTournamentGoldNotice, 0, 3);
        GenericOverlay_SetContinueAction(CMenuManager::Instance(), BackOne);
        CMenuManager::Instance()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
        return;
    }
    if (!OptionButtonCache.tableGold || !gCurrentTable) return;
    gTable58GoldMode = gTable58GoldMode ? 0 : 1;
    // The hook runs after the flag has flipped, so it can apply the new mode to the table.
    if (gHooks.applyGoldMode) gHooks.applyGoldMode(gCurrentTable);
    LabelGold();
}

void HudButton(void*) {
    if (gCurrentTable) {
        gCurrentTable->Disable();
        gCurrentTable->Enable();
    }
    // The caption is read back from the table's HUD mode, since no copy of that mode is kept here.
    HudButton_Refresh();
}

} // namespace table_options

void TableOptions_SetHooks(const TableOptionHooks* hooks) {
    using namespace table_options;
    // Starting from the defaults means that a hook left null in the new set returns to its default
    // and not to the one installed before. A null argument therefore resets all three. The
    // pointers are copied, so the caller's record need not outlive the call.
    gHooks = kDefaultHooks;
    if (!hooks) return;
    if (hooks->stopShaker) gHooks.stopShaker = hooks->stopShaker;
    if (hooks->applyGoldMode) gHooks.applyGoldMode = hooks->applyGoldMode;
    if (hooks->hudMode) gHooks.hudMode = hooks->hudMode;
}

void HudButton_Refresh() {
    using namespace table_options;
    CMenuManager* menus = CMenuManager::Instance();
    GUIButtonGeneric* button = menus->mCurrentUI ? ScreenButton(menus->mCurrentUI, "hudButton") : nullptr;
    if (!button) return;
    if (gCurrentTableId != kHudTable) {
        Hide(button);
        return;
    }
    const int mode = gCurrentTable ? gHooks.hudMode(gCurrentTable) : 0;
    // Mode 0 means the score reels; any other value is shown as the operator screen.
    button->SetText(mode == 0 ? OptionText(35, 22, "Display HUD: Score Reels")
                              : OptionText(35, 23, "Display HUD: Operator Screen"));
}

int TableOptionsMenu_Setup(GUIUserInterface* ui) {
    using namespace table_options;
    if (!ui) return 1;
    const int id = gCurrentTableId;
    // A control that is not found leaves its cache field null. LabelShaker and LabelGold skip a
    // null field, and both must run after the cache has been filled.
    OptionButtonCacheRecord& c = OptionButtonCache;
    GUIButtonGeneric* sound = ScreenButton(ui, "SoundButton");
    c.customBall = CustomBallOption(ScreenButton(ui, "CustomBallButton"));
    c.tilt = ScreenButton(ui, "TiltButton");
    c.mirror = ScreenButton(ui, "MirrorButton");
    auto* buttonList = dynamic_cast<GUILeftRightScroll*>(ui->FindControl(kGUISelectableList, "ButtonList"));
    GUIControlBase* selectionList = ui->FindControlByName("TableOptionsMenuButtonList");
    c.nudge = OptionButton("NudgeButton");
    c.nudgeInverse = OptionButton("NudgeInverseButton");
    c.touchScheme = OptionButton("TouchSchemeButton");
    c.showTouchZones = OptionButton("ShowTouchZonesButton");
    c.specialButtonPosition = OptionButton("SpecialButtonPositionButton");
    c.controllerMode = OptionButton("ControllerModeButton");
    // "rumbleButton" here and "RumbleButton" below are different controls whose names differ only
    // in case: this one is the table's shaker, the other goes into the rumble field.
    c.shaker = OptionButton("rumbleButton");
    c.tableGold = OptionButton("goldButton");
    c.tableCoins = OptionButton("coinsButton");
    c.flipper = OptionButton("FlipperButton");
    c.rumble = OptionButton("RumbleButton");
    for (const char* name : {"RPButton", "PPButton", "EULAButton"}) Hide(OptionButton(name));

    FlipperButton_Refresh();
    RumbleGraphic_Refresh();
    SetSlider("EnvAmbientSlider", RoomBrightness());
    SetSlider("EnvBrightSlider", BulbBrightness());
    NudgeButton_Refresh();
    NudgeInverseGraphic_Refresh();
    Brightness_Apply();

    if (buttonList) {
        // The loop goes over the addresses of the cache fields, so it can clear each field as well
        // as remove its button. Once cleared, the cache no longer leads to a button that has left
        // the list.
        for (GUIButtonGeneric** field : {&c.touchScheme, &c.showTouchZones}) {
            if (*field) buttonList->RemoveItem(*field);
            *field = nullptr;
        }
    }

    SpecialButtonPosition_Refresh();
    if (c.specialButtonPosition) {
        // Tables with a launch button get the HUD buttons shown so that the position setting has
        // something to act on; on the others the setting is hidden.
        if (In(kLaunchButtonTables, id))
            CMenuManager::Instance()->SetHUDButtonsVisible(1);
        else
            Hide(c.specialButtonPosition);
    }

    if (sound) SoundButton_Refresh();

    // The flag is updated before the record is read, so the unlockable buttons follow the current
    // state.
    CPBSaveData::UpdateWizardFlag2(id);
    const PBTableOptionRecord* record = CPBSaveData::TableOptions(id);
    // A missing record is treated like one whose wizard2 is 0.
    UnlockableButtons_Refresh(!record || record->wizard2 == 0, 1);

    if (In(kShakerTables, id))
        LabelShaker();
    else
        Hide(c.shaker);

    if (id == kCoinsTable) {
        if (c.tableCoins) {
            c.tableCoins->SetActiveAndVisible(1);
            c.tableCoins->SetText(OptionText(35, 17, "Coin Collection"));
        }
    } else {
        Hide(c.tableCoins);
    }

    HudButton_Refresh();

    // The gold button needs table 58 with either no table loaded or a game state of 0. In any
    // other state it is hidden, so the mode cannot be switched from this screen during a game.
    if (id == kGoldTable && (!gCurrentTable || gCurrentTable->mGameState == 0))
        LabelGold();
    else
        Hide(c.tableGold);

    auto* screen = dynamic_cast<GUIComponentScreen*>(ui);
    auto* list = dynamic_cast<GUIComponentScreen*>(selectionList);
    IGUIComponent* icon = screen ? screen->FindComponent("TableOptionsMenu_SelectionIcon") : nullptr;
    // The icon is looked for on the screen first and then inside the button list. It is set up
    // only when the list exists, because Init takes the list.
    if (!icon && list) icon = list->FindComponent("TableOptionsMenu_SelectionIcon");
    if (icon && list) icon->Init(list);
    return 1;
}

void TableOptions_RegisterCallbacks() {
    using namespace table_options;
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("rumbleButtonCB", nullptr, ShakerOptionToggle);
    gui->RegisterPressCallback("goldButtonCB", nullptr, ToggleGoldMode);
    gui->RegisterPressCallback("hudButtonCB", nullptr, HudButton);
}

void TableOptions_StopShaker() {
    using namespace table_options;
    // Stops the motor but leaves ShakerEnabled as it is, so the player's setting is kept.
    if (gCurrentTable && gHooks.stopShaker) gHooks.stopShaker(gCurrentTable);
}
