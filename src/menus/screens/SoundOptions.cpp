// The sound options: the three volumes of the sound manager (effects, table music, and the
// ambient channel that carries the menu music) on the sound screen's sliders, the sound switch
// and the menu-music switch. A slider acts at once on what is playing; the sound screen's cancel
// puts the saved volumes back and its back button keeps the new ones.

#include "engine/Str.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "gui/GUISlider.h"
#include "host/Audio.h"
#include "menus/CMenuManager.h"
#include "menus/MenuPlatform.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/OptionScreens.h"
#include "menus/screens/OptionsMenu.h"
#include "menus/screens/ScreenSupport.h"
#include "platform/AudioVoices.h"
#include "platform/CSoundManager.h"
#include "platform/KeyValueFile.h"
#include "table/CPBSaveData.h"
#include "table/TableGlobals.h"
#include "tables/common/ExtDll.h"

// 1 while the menu music is switched off, 0 while it is on; RefreshMenuMusicSwitch sets it from
// the stored player value.
int32_t gMenuMusicMuted = 0;

namespace sound_options {

// Fade length for streams that are already playing; plain voices are set to the new volume without
// a fade.
constexpr int kFadeMs = 500;
constexpr RSID kMenuMusicSwitchSound = 8402;
// Slots of the sound manager's volumes.
constexpr int kAmbient = 0, kEffects = 1, kMusic = 2;

GUISlider* Slider(const char* name) {
    return dynamic_cast<GUISlider*>(FindOnScreen(kGUISlider, name));
}

int SliderPercent(GUISlider* slider) {
    const float value = slider->mValue;
    // Written as a negated comparison so that a NaN also gives 0 and never reaches the conversion
    // to int. Fractions are cut off: 99.9 becomes 99.
    if (!(value > 0.0f)) return 0;
    return value >= 100.0f ? 100 : int(value);
}

bool VoicePlaying(const StreamRecord* stream) {
    return stream && stream->mVoice && stream->mVoice->mPlaying;
}

void SetEffects(CSoundManager* sound, int value) {
    sound->SetVolume(kSoundCategoryEffects, value, 0);
    // The stored volume and the voice already in use are set separately, so that a moved slider is
    // heard on the current sound too.
    if (sound->mEffectVoice) Audio_SetVoiceVolume(sound->mEffectVoice, value);
}

void SetAmbient(CSoundManager* sound, int value) {
    sound->SetVolume(kSoundCategoryAmbient, value, 0);
    // The ambient sound may run on a stream or on a plain voice. The stream is faded only when it
    // is both flagged and playing; in all other cases the voice, if there is one, is set directly.
    if (sound->mAmbientOnStream && VoicePlaying(sound->mAmbientStream))
        Audio_FadeVolume(sound->mAmbientStream->mVoice, value, kFadeMs);
    else if (sound->mAmbientVoice)
        Audio_SetVoiceVolume(sound->mAmbientVoice, value);
}

void SetMusic(CSoundManager* sound, int value) {
    sound->SetVolume(kSoundCategoryMusic, value, 0);
    // With no music playing only the stored volume changes, and there is nothing to fade.
    if (VoicePlaying(sound->mMusicStream)) Audio_FadeVolume(sound->mMusicStream->mVoice, value, kFadeMs);
}

void SFXSliderChanged(void*) {
    GUISlider* slider = Slider("SFXSlider");
    CSoundManager* sound = Options_SoundManager();
    // Without the slider or the sound manager nothing is stored and the options are not marked as
    // changed.
    if (!slider || !sound) return;
    SetEffects(sound, SliderPercent(slider));
    gOptionsChangedFlag = 1;
}

void TableMusicSliderChanged(void*) {
    GUISlider* slider = Slider("TableMusicSlider");
    CSoundManager* sound = Options_SoundManager();
    if (!slider || !sound) return;
    const int value = SliderPercent(slider);
    SetMusic(sound, value);
    // The saved byte keeps the value that a cancel puts back; the commit stores the new one.
    if (gExtDll.halvard_set_volume_fn) gExtDll.halvard_set_volume_fn(0, value);
    gOptionsChangedFlag = 1;
}

void MenuMusicSliderChanged(void*) {
    GUISlider* slider = Slider("MenuMusicSlider");
    CSoundManager* sound = Options_SoundManager();
    if (!slider || !sound) return;
    SetAmbient(sound, SliderPercent(slider));
    gOptionsChangedFlag = 1;
}

void SoundOnOff(void*) {
    ToggleSound();
}

void MenuMusicSwitch(void*) {
    // Does not flip anything itself: the state comes from the value stored under "PBWizardOFF".
    RefreshMenuMusicSwitch();
}

void LabelSoundButton(int on) {
    if (GUIButtonGeneric* button = OptionButton("SoundButton")) {
        char text[1280];
        // Without a sound device nothing can be heard, whatever the switch says.
        StrPrintf(text, int(sizeof text), "%s %s", OptionText(1, 52, "Sound:"),
                  Host_AudioIsSilent() ? "No Device" : OptionOnOff(on));
        button->SetText(text);
    }
}

void SetSliderFromVolume(GUISlider* slider, uint32_t volume) {
    if (!slider) return;
    // Volumes above 100 are shown as a full slider, which matches the 0 to 100 range that
    // SliderPercent reads back.
    slider->SetValue(volume > 100 ? 100.0f : float(volume), 0);
}

void Caption(const char* button, const char* text) {
    if (GUIControlBase* control = FindOnScreen(0, button)) control->SetText(text);
}

} // namespace sound_options

int SoundMenu_Setup(GUIUserInterface*) {
    using namespace sound_options;
    GUISlider* effects = Slider("SFXSlider");
    GUISlider* music = Slider("TableMusicSlider");
    GUISlider* ambient = Slider("MenuMusicSlider");
    // Without a sound manager the sliders keep the values they have, while the captions and logos
    // are still set up.
    if (CSoundManager* sound = Options_SoundManager()) {
        // kEffects, kMusic and kAmbient index the manager's volume arrays; SetVolume takes the
        // kSoundCategory constants instead.
        SetSliderFromVolume(effects, sound->mVolumes[kEffects]);
        SetSliderFromVolume(music, sound->mVolumes[kMusic]);
        SetSliderFromVolume(ambient, sound->mVolumes[kAmbient]);
    }
    Caption("SFXButton", OptionText(19, 25, "SFX"));
    Caption("TableMusicButton", OptionText(19, 26, "Table Music"));
    Caption("MenuMusicButton", OptionText(19, 27, "Menu Music"));
    SoundButton_Refresh(); // the sound switch shows its state from the start
    CMenuManager* menus = CMenuManager::Instance();
    // Only one logo stays: without a current table the table's logo is hidden, with one the
    // general logo is hidden and the table's is set up.
    if (!gCurrentTable) {
        if (GUIControlBase* logo = OptionGraphic("TableMenuLogo")) logo->SetActiveAndVisible(0);
    } else {
        if (GUIControlBase* logo = OptionGraphic("SilverdromeLogo")) logo->SetActiveAndVisible(0);
        menus->SetupTableLogo();
    }
    return 1;
}

int SoundButton_Refresh() {
    CSoundManager* sound = Options_SoundManager();
    if (!sound) return 1;
    // The effects volume alone decides whether sound counts as on, the same test that ToggleSound
    // uses. With effects at 0 and music at 60 the button reads off.
    sound_options::LabelSoundButton(sound->mVolumes[sound_options::kEffects] != 0);
    return 1;
}

void ToggleSound() {
    using namespace sound_options;
    CSoundManager* sound = Options_SoundManager();
    CMenuManager* menus = CMenuManager::Instance();
    int on = 0;
    // Effects at 0 means off, whatever the other two volumes are, so this press restores all three
    // from mFileVolumes.
    if (sound && sound->mVolumes[kEffects] == 0) {
        // Back on: the remembered volumes, stored only (nothing plays louder until it starts).
        sound->SetVolume(kSoundCategoryMusic, int(sound->mFileVolumes[kMusic]), 0);
        sound->SetVolume(kSoundCategoryEffects, int(sound->mFileVolumes[kEffects]), 0);
        sound->SetVolume(kSoundCategoryAmbient, int(sound->mFileVolumes[kAmbient]), 0);
        // The menu music starts again unless the player came from the pause menu of a table other
        // than 17. From the pause menu of table 17, or from any other menu, it plays.
        if (!(menus->LastHistoryEntry() == MENU_TYPE_PAUSE && gCurrentTableId != 17)) menus->PlayMusic(0);
        on = 1;
    } else if (sound) {
        // Goes through the helpers rather than SetVolume alone, so that what is playing now goes
        // quiet as well. mFileVolumes is not written here, which is what lets the next press bring
        // the old volumes back.
        SetEffects(sound, 0);
        SetAmbient(sound, 0);
        SetMusic(sound, 0);
        menus->mPlayingMusic = 0;
    }
    // Without a sound manager neither branch runs, so the label shows the off state.
    LabelSoundButton(on);
    gOptionsChangedFlag = 1;
}

void RefreshMenuMusicSwitch() {
    using namespace sound_options;
    CMenuManager* menus = CMenuManager::Instance();
    int on = 0;
    // Despite the key's name, a value above 0 means that the menu music is on; 0 or less mutes it.
    if (PlayerData_GetValue("PBWizardOFF") > 0) {
        on = 1;
        gMenuMusicMuted = 0;
    } else {
        // Clears the menu manager's music flag along with muting, as ToggleSound does when it
        // turns the sound off.
        menus->mPlayingMusic = 0;
        gMenuMusicMuted = 1;
    }
    // Runs for both states, after the mute flag has its new value.
    MenuPlatform().playAmbient(kMenuMusicSwitchSound, -1, nullptr);
    if (GUIButtonGeneric* button = OptionButton("PBWizardMuteButton")) {
        char text[1280];
        StrPrintf(text, int(sizeof text), "%s %s", OptionText(1, 197, "Menu Music:"), on ? "On" : "Off");
        button->SetText(text);
    }
    gOptionsChangedFlag = 1;
}

void SoundOptions_RegisterCallbacks() {
    using namespace sound_options;
    GUIManager* gui = GUIManager::Instance();
    // The handlers ignore their argument: they look their sliders up by name when called, so
    // registering does not need the sound screen to exist yet.
    gui->RegisterPressCallback("SFXSliderChangeCB", nullptr, SFXSliderChanged);
    gui->RegisterPressCallback("TableMusicSliderChangeCB", nullptr, TableMusicSliderChanged);
    gui->RegisterPressCallback("MenuMusicSliderChangeCB", nullptr, MenuMusicSliderChanged);
    gui->RegisterPressCallback("OMSoundOnOffCB", nullptr, SoundOnOff);
    gui->RegisterPressCallback("OMDuzerizWizardSoundOnOffCB", nullptr, MenuMusicSwitch);
}
