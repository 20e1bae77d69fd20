// The options menu's callbacks: the menus it leads to, the key bindings, and the ways out that
// store the options.

#include "menus/screens/OptionsMenu.h"

#include "gui/GUIManager.h"
#include "gui/GuiPlatformServices.h"
#include "menus/CMenuManager.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/Credits.h"
#include "menus/screens/KeyBindings.h"
#include "platform/CPCApp.h"
#include "platform/CSoundManager.h"
#include "platform/ControllerState.h"
#include "platform/GameLayers.h"
#include "platform/SaveFiles.h"

int32_t gOptionsChangedFlag = 0;
int32_t gTableOptionsChangedFlag = 0;
int32_t gGraphicsChangedFlag = 0;

namespace options_menu {

// The three volumes of the sound manager and the two brightness bytes into the save data.
void StoreVolumesAndBrightness() {
    uint8_t* block = SaveBlock_Data();
    if (gApp && gApp->mSoundManager) {
        const uint32_t* v = gApp->mSoundManager->mVolumes; // ambient, effects, music
        block[kSaveVolumeEffects] = uint8_t(v[1]);
        block[kSaveVolumeMusic] = uint8_t(v[2]);
        block[kSaveVolumeAmbient] = uint8_t(v[0]);
    }
    if (GameLayers()) GameLayers()->MenusBrightness(&block[kSaveRoomBrightness], &block[kSaveBulbBrightness]);
}

template <int Menu>
void Request(void*) {
    CMenuManager::Instance()->SetNextState(Menu);
}

void Nothing(void*) {}

void Commit(void*) {
    CommitOptionsAndSave();
}

void CreditsBack(void*) {
    Credits_Stop();
    GuiPlatform::SetDrawAlpha(255);
    CMenuManager::Instance()->BackToPrevMenu();
}

void ControlsBack(void*) {
    SaveControlsAndLeave();
}

// The controls by the input mode: both kinds of input choose on menu 79, a single kind goes to
// its key bindings.
void OpenControlsForInput(void*) {
    switch (gInputMode) {
    case 0:
        CMenuManager::Instance()->SetNextState(MENU_TYPE_CONTROLS);
        break;
    case 1:
        gBindingDevice = 0;
        CMenuManager::Instance()->SetNextState(MENU_TYPE_KEY_BINDINGS);
        break;
    case 2:
        gBindingDevice = 1;
        CMenuManager::Instance()->SetNextState(MENU_TYPE_KEY_BINDINGS);
        break;
    default:
        break;
    }
}

} // namespace options_menu

void CommitOptionsAndSave() {
    if (gOptionsChangedFlag || gGraphicsChangedFlag || gTableOptionsChangedFlag) {
        options_menu::StoreVolumesAndBrightness();
        SaveGame_Write();
        if (gGraphicsChangedFlag) CMenuManager::Instance()->mDisplayNoticeRequest = 1;
        gOptionsChangedFlag = gGraphicsChangedFlag = gTableOptionsChangedFlag = 0;
    }
    CMenuManager::Instance()->BackToPrevMenu();
}

void SaveControlsAndLeave() {
    options_menu::StoreVolumesAndBrightness();
    SaveGame_Write();
    CMenuManager::Instance()->BackToPrevMenu();
}

void OptionsMenu_RegisterCallbacks() {
    using namespace options_menu;
    GUIManager* gui = GUIManager::Instance();
    const struct {
        const char* name;
        GUIPressFunction function;
    } kPress[] = {
        {"OMHowtoPlayCB", Request<MENU_TYPE_HOW_TO_PLAY>},
        {"OMScreenSetupCB", Request<MENU_TYPE_SCREEN_SETUP>},
        {"OMSettingsCB", Request<MENU_TYPE_SETTINGS>},
        {"OMCameraSettingsCB", Request<MENU_TYPE_CAMERA_SETTINGS>},
        {"OMCreditsCB", Request<MENU_TYPE_CREDITS>},
        {"OMCreditsZNVCB", Request<MENU_TYPE_CREDITS_TABLE_1>},
        {"OMCreditsPMBLCB", Request<MENU_TYPE_CREDITS_TABLE_2>},
        {"OMCreditsVNTCB", Request<MENU_TYPE_CREDITS_TABLE_3>},
        {"OMCreditsKSQCB", Request<MENU_TYPE_CREDITS_TABLE_4>},
        {"OMCreditsGRVCB", Request<MENU_TYPE_CREDITS_TABLE_5>},
        {"OMUnlockableCB", Request<MENU_TYPE_UNLOCKABLES>},
        {"coinsButtonCB", Request<MENU_TYPE_COINS>},
        {"OMManageTablesCB", Request<MENU_TYPE_MANAGE_TABLES>},
        {"OMDeleteTableMenuCB", Request<MENU_TYPE_MANAGE_TABLES>},
        {"SoundMenuCB", Request<MENU_TYPE_SOUND>},
        {"VideosCB", Request<MENU_TYPE_VIDEOS>},
        {"OMControlsCB", OpenControlsForInput},
        {"OMBackButtonCB", Commit},
        {"BackFromControlsMenu", ControlsBack},
        {"OMCreditsBackCB", CreditsBack},
    };
    for (const auto& p : kPress) gui->RegisterPressCallback(p.name, nullptr, p.function);
    // Names the UI files use for buttons without an action here.
    for (const char* name :
         {"OMTouchSchemeCB", "OMShowTouchZonesCB", "ControllerModeCB", "OMHeadTrackingCB", "OMEnable3dCB", "OMGCSaveCB",
          "OMBackupDataCB", "OMRestoreDataCB", "OMRestoreHoFCB", "OMiCadeCB", "OMAppLanguageCB",
          "TableBrightnessSliderChangeCB", "TableAmbientSliderChangeCB", "OMTiltLockedExitCB", "OMAllCredits",
          "OMGraphics", "OMRestoreBackup", "OMPlungerTouchSchemeCB"})
        gui->RegisterPressCallback(name, nullptr, Nothing);
    KeyBinding_RegisterCallbacks();
}
