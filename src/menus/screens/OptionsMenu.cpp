// The options menu's callbacks: the menus it leads to, the names of every option screen's
// actions, and the ways out that store the options.

#include "menus/screens/OptionsMenu.h"
#include "menus/screens/ScreenSupport.h"

#include "engine/LocalisedStrings.h"
#include "engine/SaveFolder.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "gui/GuiPlatformServices.h"
#include "menus/CMenuManager.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/MenuServices.h"
#include "menus/screens/Credits.h"
#include "menus/screens/KeyBindings.h"
#include "menus/screens/OptionScreens.h"
#include "platform/AudioVoices.h"
#include "platform/CPCApp.h"
#include "platform/CSoundManager.h"
#include "platform/CloudSave.h"
#include "platform/ControllerState.h"
#include "platform/GameLayers.h"
#include "platform/SaveFiles.h"
#include "scene/HeadTrack.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/common/ExtDll.h"

#include <cerrno>

// Connects button names from the UI files to handler functions, and decides what happens to
// changed options when the player leaves a screen. Most handlers just ask the menu manager for
// another menu; the rest run one of the ways out. Option changes collect in the three flags below,
// and CommitOptionsAndSave turns them into one write of the save data before it goes back a menu.
// The sound screen ends in that same commit, after its music has been put right, while the
// brightness screen compares and writes its own lighting block and uses no flag.
// OptionsMenu_RegisterCallbacks has to run before the names can reach their handlers.
int32_t gOptionsChangedFlag = 0;
int32_t gTableOptionsChangedFlag = 0;
// Forces the write like the other two, and also makes the commit raise the menu manager's display
// notice request.
int32_t gGraphicsChangedFlag = 0;
OptionButtonCacheRecord OptionButtonCache = {};

namespace options_menu {

constexpr int kVolumeFadeMs = 500;
// The head-tracking guide on the maker's web site.
constexpr const char* kHeadTrackingGuideUrl = "https://silverdrome.example/support/kinectV2.pdf";
constexpr const char* kCabinetTablesNotice =
    "Halvard Duzeriz and Season 7 tables are not included in Cabinet Mode.\n\nTo play these games from your "
    "steam library, please exit cabinet mode and restart Silverdrome in standard mode.";
constexpr int kNoticeFont = 79;

// Replaces the app's sound manager while gSoundOverridden is set. The two are set together in
// Options_SetSoundManager, so passing null there goes back to the app's own manager.
CSoundManager* gSoundOverride = nullptr;
bool gSoundOverridden = false;

// The three volumes of the sound manager and the two brightness bytes into the save data.
void StoreVolumesAndBrightness() {
    // Without a sound manager the three volume bytes keep their old values, while the brightness
    // pair is stored all the same. Each value is cut to one byte, as the block holds a single byte
    // for each.
    uint8_t* block = SaveBlock_Data();
    if (CSoundManager* sound = Options_SoundManager()) {
        const uint32_t* v = sound->mVolumes; // ambient, effects, music
        block[kSaveVolumeEffects] = uint8_t(v[1]);
        block[kSaveVolumeMusic] = uint8_t(v[2]);
        block[kSaveVolumeAmbient] = uint8_t(v[0]);
    }
    block[kSaveRoomBrightness] = uint8_t(RoomBrightness());
    block[kSaveBulbBrightness] = uint8_t(BulbBrightness());
}

// The whole save block; while the save backup mode is on it goes to the "bac" file, then the
// cloud copy. 1 when written; a failure is logged and told to the player.
int WriteSave() {
    // Outside backup mode SaveGame_Write does the whole job and its result is passed on to the
    // caller.
    if (!gSaveBackupFlag) return SaveGame_Write();
    char path[1024];
    GetSaveGamePath(path, int(sizeof path));
    SetPathExtension(path, "bac");
    // errno is handed on straight after the failed write, before another call can change it. The
    // cloud copy is written only once the file has been, and its outcome doesn't alter the result
    // of 1.
    if (!WriteFileReplacing(path, SaveBlock_Data(), kSaveBlockSize)) {
        SaveFiles_ReportWriteFailure(path, errno);
        return 0;
    }
    CloudSave_Write();
    return 1;
}

// One function is generated for each menu number, so the number needs no user pointer and the
// callback table can register plain function pointers with a null object.
template <int Menu> void Request(void*) {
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

void CancelSound(void*) {
    RestoreVolumesAndLeave();
}

void SoundBack(void*) {
    LeaveSoundMenu();
}

void BackWithLighting(void*) {
    OptionsBackWithLighting();
}

// The controls by the input mode: both kinds of input choose on menu 79, a single kind goes to
// its key bindings.
void OpenControlsForInput(void*) {
    // The device is chosen before the menu is requested, so it is already set when the key-binding
    // screen opens: mode 1 gives device 0, mode 2 gives device 1. Other modes leave the player on
    // the current menu.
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

// The overlay's usual way out: one menu back, to the menu under the overlay.
void BackToMainMenu(void* object) {
    // Unlike the press callbacks here, this one uses its argument: it must be the menu manager
    // that was handed over together with the function.
    static_cast<CMenuManager*>(object)->BackToPrevMenu();
}

void ShowCabinetTablesNotice(void*) {
    // The overlay is filled in before its state is requested. No back action is given, so the way
    // out set here is the continue action, which receives the menu manager as its object.
    GenericOverlay_SetMessage("", kCabinetTablesNotice, 0, 3);
    GenericOverlay_SetBackAction(nullptr, nullptr);
    GenericOverlay_SetContinueAction(CMenuManager::Instance(), BackToMainMenu);
    GenericOverlay_SetMainTextFont(kNoticeFont);
    CMenuManager::Instance()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
}

void OpenHeadTrackingGuide(void*) {
    MenuServices().openExternal(kHeadTrackingGuideUrl);
}

void CalibrateStart(void*) {
    HeadTrack_CalibrateStep();
}

void CalibrateCancel(void*) {
    HeadTrack_CalibrateCancel();
}

void CalibrateReset(void*) {
    HeadTrack_SetDefaultCalibration(gHeadTrack.presetIndex);
}

void ReloadElevation(void*) {
    HeadTrack_LoadElevation();
    HeadTrack_EditElevationFile();
    HeadTrack_ComputeCalibration();
}

void ReloadCalibration(void*) {
    HeadTrack_LoadCalibration();
    HeadTrack_EditCalibrationFile();
    HeadTrack_ComputeCalibration();
}

// Does nothing when the current screen has no button of that name.
void Hide(const char* name) {
    if (GUIControlBase* button = FindOnScreen(kGUIButton, name)) button->SetActiveAndVisible(0);
}

// A volume back from the save data: stored in the sound manager without applying, then put on
// the voice that plays it (faded over 500 ms where a stream plays).
void RestoreEffects(CSoundManager* sound, int value) {
    sound->SetVolume(kSoundCategoryEffects, value, 0);
    if (sound->mEffectVoice) Audio_SetVoiceVolume(sound->mEffectVoice, value);
}

} // namespace options_menu

// A missing text and an empty one both fall back to the English words, so callers get a printable
// string as long as they pass one.
const char* OptionText(int array, int index, const char* english) {
    const char* text = GetStringArray(array, index);
    return text && *text ? text : english;
}

const char* OptionOnOff(int on) {
    return on ? OptionText(1, 24, "On") : OptionText(1, 25, "Off");
}

// Gives null both when the name isn't on the screen and when the control is of another class, so
// callers have to check.
GUIButtonGeneric* OptionButton(const char* name) {
    return dynamic_cast<GUIButtonGeneric*>(FindOnScreen(kGUIButton, name));
}

GUIControlBase* OptionGraphic(const char* name) {
    return FindOnScreen(kGUIGraphic, name);
}

void SetCheckImage(GUIControlBase* graphic, int on) {
    if (!graphic) return;
    graphic->SetRSID(0);
    graphic->SetRSID(on ? kCheckImageOn : kCheckImageOff);
}

// Can return null, before the app exists or while it has no sound manager; the callers in this
// file test for that each time.
CSoundManager* Options_SoundManager() {
    if (options_menu::gSoundOverridden) return options_menu::gSoundOverride;
    return gApp ? gApp->mSoundManager : nullptr;
}

void Options_SetSoundManager(CSoundManager* manager) {
    options_menu::gSoundOverride = manager;
    options_menu::gSoundOverridden = manager != nullptr;
}

// Leaves the graphics flag alone, so a change of controls leads to a write at the next commit but
// not to the display notice.
void RaiseControlChangeFlags() {
    gOptionsChangedFlag = 1;
    gTableOptionsChangedFlag = 1;
}

void RequestLockedOptionsNotice(void*) {
    CMenuManager::Instance()->SetNextState(MENU_TYPE_SCREEN_107);
}

int iCadeButton_Hide() {
    options_menu::Hide("iCadeButton");
    return 1;
}

int AppLanguageButton_Hide() {
    options_menu::Hide("AppLanguageButton");
    return 1;
}

void CommitOptionsAndSave() {
    // With no flag raised this is just a step back, and nothing is written.
    if (gOptionsChangedFlag || gGraphicsChangedFlag || gTableOptionsChangedFlag) {
        options_menu::StoreVolumesAndBrightness();
        const int saved = options_menu::WriteSave();
        // Tested before the flags are cleared below, and whether or not the save worked. After a
        // failed save the flag stays up, so the next commit asks for the notice again.
        if (gGraphicsChangedFlag) CMenuManager::Instance()->mDisplayNoticeRequest = 1;
        // A save that failed stays owed: the next way out of the options tries it again, and the
        // program's end at the latest.
        if (saved)
            gOptionsChangedFlag = gGraphicsChangedFlag = gTableOptionsChangedFlag = 0;
        else
            gSaveDirty = 1;
    }
    CMenuManager::Instance()->BackToPrevMenu();
}

// Doesn't touch the change flags: if one was raised, a later commit still writes again. The result
// of the write isn't looked at, and the player goes back either way.
void SaveControlsAndLeave() {
    options_menu::StoreVolumesAndBrightness();
    SaveGame_Write();
    CMenuManager::Instance()->BackToPrevMenu();
}

void RestoreVolumesAndLeave() {
    using namespace options_menu;
    // Cleared first because LeaveSoundMenu ends in the commit: a cancelled volume change must not
    // cause a write by itself. The other two flags still count, so changes made on other screens
    // are kept.
    gOptionsChangedFlag = 0;
    PBSaveImage* save = CPBSaveData::Image();
    if (CSoundManager* sound = Options_SoundManager()) {
        RestoreEffects(sound, save->effectsVolume);
        const int ambient = save->ambientVolume;
        sound->SetVolume(kSoundCategoryAmbient, ambient, 0);
        // The ambient sound may run on a stream or on a voice of its own. A stream whose voice is
        // playing is faded; otherwise the separate voice, if there is one, gets the volume at
        // once. Each pointer in the chain is tested before the next is read.
        if (sound->mAmbientOnStream && sound->mAmbientStream && sound->mAmbientStream->mVoice &&
            sound->mAmbientStream->mVoice->mPlaying)
            Audio_FadeVolume(sound->mAmbientStream->mVoice, ambient, kVolumeFadeMs);
        else if (sound->mAmbientVoice)
            Audio_SetVoiceVolume(sound->mAmbientVoice, ambient);
        const int music = save->musicVolume;
        sound->SetVolume(kSoundCategoryMusic, music, 0);
        if (sound->mMusicStream && sound->mMusicStream->mVoice && sound->mMusicStream->mVoice->mPlaying)
            Audio_FadeVolume(sound->mMusicStream->mVoice, music, kVolumeFadeMs);
        // Takes the music volume back from the sound manager after SetVolume, so the save image
        // and the external table library both get the value the manager really holds. The
        // library's function pointer may be null and is tested first.
        save->musicVolume = uint8_t(sound->mVolumes[2]);
        if (gExtDll.halvard_set_volume_fn) gExtDll.halvard_set_volume_fn(0, int(sound->mVolumes[2]));
    }
    LeaveSoundMenu();
}

void LeaveSoundMenu() {
    CMenuManager* menus = CMenuManager::Instance();
    // The music stops (its stream's voice and its playing marks), so that it starts again below.
    if (CSoundManager* sound = Options_SoundManager()) {
        // StopMusic is called when a stream exists, but the playing marks are cleared in any case,
        // here and in the menu manager.
        if (sound->mMusicStream) sound->StopMusic();
        sound->mMusicPlaying = 0;
    }
    menus->mPlayingMusic = 0;
    // Without a table the call is PlayMusic(1), and with a table in game state 0 it is
    // PlayMusic(0). In any other game state no music is started here and the ambient sound is
    // stopped instead.
    if (!gCurrentTable)
        menus->PlayMusic(1);
    else if (gCurrentTable->mGameState == 0)
        menus->PlayMusic(0);
    else if (CSoundManager* sound = Options_SoundManager())
        sound->StopAmbient();
    // Comes last because it also goes back a menu; a further BackToPrevMenu here would leave two
    // menus at once.
    CommitOptionsAndSave();
}

void OptionsBackWithLighting() {
    const int id = gCurrentTableId;
    uint8_t* lighting = LightingBlock();
    // The block holds 256 room bytes followed by 256 bulb bytes, so table 7 uses bytes 7 and 263.
    // Ids outside 0 to 255 are skipped, as they would reach into the other half or past the end.
    // Both sides are compared as bytes, the form they are stored in, so an unchanged pair causes
    // no write.
    if (id >= 0 && id < 256 &&
        (lighting[id] != uint8_t(RoomBrightness()) || lighting[256 + id] != uint8_t(BulbBrightness()))) {
        lighting[id] = uint8_t(RoomBrightness());
        lighting[256 + id] = uint8_t(BulbBrightness());
        SaveLightingSettings();
    }
    CMenuManager::Instance()->BackToPrevMenu();
}

void OptionsMenu_RegisterCallbacks() {
    using namespace options_menu;
    GUIManager* gui = GUIManager::Instance();
    // The names must match those in the UI files letter for letter. Two names may share a
    // function, as the two that lead to the table manager do.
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
        {"OMWhereTablesButtonCB", ShowCabinetTablesNotice},
        {"OMKinectHelpCB", OpenHeadTrackingGuide},
        {"OMBackButtonCB", Commit},
        {"OMBackCB", BackWithLighting},
        {"SMCancelAndExit", CancelSound},
        {"SMBackButtonCB", SoundBack},
        {"BackFromControlsMenu", ControlsBack},
        {"OMCreditsBackCB", CreditsBack},
        {"KinectV2CalibrateStartCB", CalibrateStart},
        {"KinectV2CalibrateCancelCB", CalibrateCancel},
        {"KinectV2CalibrateResetCB", CalibrateReset},
        {"KinectV2ReloadElevationCB", ReloadElevation},
        {"KinectV2ReloadCalibrationCB", ReloadCalibration},
    };
    for (const auto& p : kPress) gui->RegisterPressCallback(p.name, nullptr, p.function);
    // Names the UI files use for buttons without an action here.
    for (const char* name :
         {"OMTouchSchemeCB", "OMShowTouchZonesCB", "ControllerModeCB", "OMHeadTrackingCB", "OMEnable3dCB",
          "OMGCSaveCB", "OMBackupDataCB", "OMRestoreDataCB", "OMRestoreHoFCB", "OMiCadeCB", "OMAppLanguageCB",
          "TableBrightnessSliderChangeCB", "TableAmbientSliderChangeCB", "OMTiltLockedExitCB", "OMAllCredits",
          "OMGraphics", "OMRestoreBackup", "OMPlungerTouchSchemeCB"})
        gui->RegisterPressCallback(name, nullptr, Nothing);
    // The other option screens register their own names from here, so one call to this function
    // covers them all.
    KeyBinding_RegisterCallbacks();
    ControlSettings_RegisterCallbacks();
    UnlockableOptions_RegisterCallbacks();
    DisplayOptions_RegisterCallbacks();
    SoundOptions_RegisterCallbacks();
    Brightness_RegisterCallbacks();
    TableOptions_RegisterCallbacks();
}
