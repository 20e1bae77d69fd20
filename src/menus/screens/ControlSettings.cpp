// The control settings (menus 13, 31 and 120): how flippers, plunger and nudge are operated, the
// rumble, the nudge direction, the camera overrides, the upper-flipper assist, head tracking and
// the position of the on-screen launch button. Each press changes one stored value of the save
// data and rewrites its control; the values reach the disk when the player leaves through the
// commit button. The flipper, plunger and nudge labels name the pad's sticks and buttons to a
// player with a pad, and the keys bound to those actions to a player with the keyboard.

#include "engine/LocalisedStrings.h"
#include "engine/Str.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIHeadsUpDisplay.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"
#include "host/Pads.h"
#include "menus/CMenuManager.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/KeyBindings.h"
#include "menus/screens/OptionScreens.h"
#include "menus/screens/OptionsMenu.h"
#include "menus/screens/PauseMenu.h"
#include "platform/ControllerState.h"
#include "scene/HeadTrack.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <cstring>
#include <initializer_list>

namespace control_settings {

// The check graphic counts any non-zero level as on, so the default of 1 shows like 5, and the
// toggle turns either one to 0.
constexpr int kRumbleOn = 5, kRumbleDefault = 1;
constexpr float kUpperFlipperAssist = 0.1f;
constexpr float kPositionStep = 0.05f;

PBSaveImage* Save() {
    return CPBSaveData::Image();
}

// 0 stands for LB/RB and 1 for LT/RT; any other stored value is labelled as both. The references
// returned by these accessors lead straight into the save image, so assigning to them changes the
// save data.
uint8_t& FlipperControl() {
    return Save()->optionBytes[0];
}
// 0 is the right stick, 1 the touchscreen and 2 both.
uint8_t& PlungerControl() {
    return Save()->optionBytes[1];
}
// 0 is the left stick, 1 the rear touch pad and 2 both.
uint8_t& NudgeControl() {
    return Save()->optionBytes[2];
}
// The special camera override (the save data's byte after nudge inverse).
uint8_t& SpecialCameraOverride() {
    return Save()->multiballCameraOff;
}
// The multiball camera override: the first byte of the player's camera record.
uint8_t& MultiballCameraOverride() {
    return Save()->cameras[0].optionFlag;
}
int32_t& ShowTouchZones() {
    return Save()->ints428716[1];
}

void Label(GUIButtonGeneric* button, const char* text) {
    if (button) button->SetText(text);
}

// "%s: %s%s%s": both sources, joined by " or ".
void LabelBoth(GUIButtonGeneric* button, const char* title, const char* first, const char* second) {
    // The joining text brings its own spaces, hence no gaps in the format: "Nudge: Left Stick or
    // Rear Touch Pad".
    char text[1280];
    StrPrintf(text, int(sizeof text), "%s: %s%s%s", title, first, OptionText(27, 16, " or "), second);
    Label(button, text);
}

// "%s: %s %s": one source only.
void LabelOnly(GUIButtonGeneric* button, const char* title, const char* source) {
    char text[1280];
    StrPrintf(text, int(sizeof text), "%s: %s %s", title, source, OptionText(27, 15, "Only"));
    Label(button, text);
}

void LabelPlain(GUIButtonGeneric* button, const char* title, const char* value) {
    char text[1280];
    StrPrintf(text, int(sizeof text), "%s: %s", title, value);
    Label(button, text);
}

const char* LeftStick() {
    return OptionText(27, 11, "Left Stick");
}
const char* RightStick() {
    return OptionText(27, 12, "Right Stick");
}
const char* Touchscreen() {
    return OptionText(27, 13, "Touchscreen");
}
const char* RearTouchPad() {
    return OptionText(27, 14, "Rear Touch Pad");
}

// Whether the player plays with the keyboard: the input mode takes the keyboard only, or takes
// the pads too while none is connected.
bool KeyboardPlayer() {
    // Mode 1 names the pad's controls even with no pad connected. In the remaining case only pad 0
    // is asked, so a pad at another index leaves the keyboard labels in place.
    if (gInputMode == 2) return true;
    if (gInputMode == 1) return false;
    return !Host_PadGetCapabilities(0, nullptr);
}

// The name of the key bound to an action in the keyboard's bindings.
const char* BoundKey(int action) {
    // The action indexes keyBindings unchecked, and a key without a name shows as "?".
    const char* name = KeyBinding_NameOn(1, Save()->keyBindings[action]);
    return name ? name : "?";
}

// The keyboard player's labels: the keys bound to the actions, joined by "/".
void LabelKeys(GUIButtonGeneric* button, const char* title, std::initializer_list<int> actions) {
    // The buffer must start empty, since strlen finds the place to append and the room left. Keys
    // A and D give "A", then "A/D".
    char keys[256] = "";
    const char* separator = "";
    for (const int action : actions) {
        StrPrintf(keys + std::strlen(keys), int(sizeof keys - std::strlen(keys)), "%s%s", separator,
                  BoundKey(action));
        separator = "/";
    }
    LabelPlain(button, title, keys);
}

// The current player's camera value for the pause menu's camera button (indexes outside 0 to 3
// read as 0).
int CurrentPlayerIndex() {
    const int player = gCurrentTable ? gCurrentTable->mCurrentPlayer : 0;
    return player >= 0 && player <= 3 ? player : 0;
}

// Ignored in portrait, where the pad label reads LB/RB whatever the stored value. Only a stored 0
// turns to 1; all other values go back to 0.
void FlipperControls(void*) {
    if (!IsLandscape()) return;
    FlipperControl() = FlipperControl() == 0 ? 1 : 0;
    RaiseControlChangeFlags();
    FlipperButton_Refresh();
}

// Cycles 0, 1, 2, 0 in landscape; in portrait the press is ignored and the stored value kept.
void PlungerControls(void*) {
    if (!IsLandscape()) return;
    PlungerControl() = uint8_t((PlungerControl() + 1) % 3);
    RaiseControlChangeFlags();
    PlungerButton_Refresh();
}

// Unlike the flipper and plunger presses, this cycles in portrait as well, although the pad label
// there stays on the rear touch pad.
void NudgeControls(void*) {
    NudgeControl() = uint8_t((NudgeControl() + 1) % 3);
    RaiseControlChangeFlags();
    NudgeButton_Refresh();
}

void NudgeInverse(void*) {
    Save()->nudgeInverse = Save()->nudgeInverse ? 0 : 1;
    RaiseControlChangeFlags();
    NudgeInverseGraphic_Refresh();
}

void SpecialButtonPosition(void*) {
    StepSpecialButtonPosition();
}

void Rumble(void*) {
    Save()->vibrationLevel = Save()->vibrationLevel != 0 ? 0 : kRumbleOn;
    if (OptionButtonCache.rumble) {
        RumbleGraphic_Refresh();
        gOptionsChangedFlag = 1;
    }
}

// Resets just the rumble and the flippers, the latter to LT/RT; plunger, nudge and the other
// settings keep their values. The rumble is shown as text on its button here, not through the
// check graphic.
void RestoreControlDefaults(void*) {
    Save()->vibrationLevel = kRumbleDefault;
    FlipperControl() = 1;
    FlipperButton_Refresh();
    if (OptionButtonCache.rumble)
        LabelPlain(OptionButtonCache.rumble, OptionText(16, 2, "Vibration"), OptionText(1, 24, "On"));
}

// The stored byte belongs to camera record 0, while the pause menu's button is given the value of
// the current player and is touched only while a table exists.
void MultiballCamOverride(void*) {
    MultiballCameraOverride() = MultiballCameraOverride() ? 0 : 1;
    CamOverrideGraphic_Refresh();
    if (gCurrentTable)
        PauseMenu_UpdateCameraButton(CPBPlayerInfo::Instance()->GetMultiballCamera(CurrentPlayerIndex()));
    RaiseControlChangeFlags();
}

void SpecialCamOverride(void*) {
    SpecialCameraOverride() = SpecialCameraOverride() ? 0 : 1;
    RaiseControlChangeFlags();
    SpecialOverrideGraphic_Refresh();
}

void TateMode(void*) {
    RaiseControlChangeFlags();
}

// Comparing a float with 0.0f exactly works because off is stored as exactly 0. Any other value,
// not just 0.1, counts as on and is switched off.
void UpperFlipperControl(void*) {
    float& assist = Save()->flipperThreshold;
    assist = assist == 0.0f ? kUpperFlipperAssist : 0.0f;
    RaiseControlChangeFlags();
    UpperFlipperControlGraphic_Refresh();
}

// This setting lives in gHeadTrack, not in the save image used by the other presses, and has its
// own saving call.
void KinectEnable(void*) {
    gHeadTrack.enabled = gHeadTrack.enabled ? 0 : 1;
    HeadTrack_SaveEnabled();
    KinectEnableGraphic_Refresh();
}

// Indexed by language, 0 to 4. The accented letters are single-byte escapes. The first French byte
// is a literal of its own, because a hex escape takes in every hex digit after it and would
// swallow the c of clairage.
const char* const kLightingTexts[5] = {"Lighting",
                                       ("\xC9"
                                        "clairage"),
                                       "Illuminazione", "Beleuchtung", "Iluminaci\xF3n"};

// The per-table unlockable options of menus 31 and 120.
void SetupTableOptions() {
    // The wizard flag is brought up to date before the record is read. A table without a record is
    // treated like one whose wizard2 is 0.
    CPBSaveData::UpdateWizardFlag2(gCurrentTableId);
    const PBTableOptionRecord* record = CPBSaveData::TableOptions(gCurrentTableId);
    UnlockableButtons_Refresh(!record || record->wizard2 == 0, 0);
    // Cleared on opening, so that the flags report only changes made from here on.
    gOptionsChangedFlag = 0;
    gTableOptionsChangedFlag = 0;
    if (OptionButtonCache.cameraLock)
        SetCheckImage(OptionGraphic("CameraLockGraphic"), Save()->cameras[0].cameraMode == 1);
}

} // namespace control_settings

int IsLandscape() {
    return GuiPlatform::ScreenIsLandscape() ? 1 : 0;
}

// Keyboard bindings win over everything, then portrait forces LB/RB, and only then does the stored
// value choose. The last branch needs a stored value other than 0 and 1, which FlipperControls
// itself does not write.
void FlipperButton_Refresh() {
    using namespace control_settings;
    GUIButtonGeneric* button = OptionButtonCache.flipper;
    if (!button) return;
    const char* title = OptionText(16, 33, "Flipper Control");
    const int value = FlipperControl();
    if (KeyboardPlayer())
        LabelKeys(button, title, {kActionLeftFlipper, kActionRightFlipper});
    else if (!IsLandscape() || value == 0)
        LabelPlain(button, title, OptionText(27, 7, "LB/RB"));
    else if (value == 1)
        LabelPlain(button, title, OptionText(27, 6, "LT/RT"));
    else
        LabelBoth(button, OptionText(27, 23, "Flippers"), OptionText(27, 7, "LB/RB"),
                  OptionText(27, 6, "LT/RT"));
}

// A pad connected or removed shows up only at the next refresh, since the keyboard test is made
// here and not remembered.
void PlungerButton_Refresh() {
    using namespace control_settings;
    GUIButtonGeneric* button = OptionButtonCache.plunger;
    if (!button) return;
    const char* title = OptionText(27, 17, "Plunger Control");
    const int value = PlungerControl();
    const uint32_t* keys = Save()->keyBindings;
    // The plunger's key, and the launch button's when it has a key of its own.
    if (KeyboardPlayer() && keys[kActionLaunch] != keys[kActionPlunger])
        LabelBoth(button, title, BoundKey(kActionPlunger), BoundKey(kActionLaunch));
    else if (KeyboardPlayer())
        LabelKeys(button, title, {kActionPlunger});
    else if (!IsLandscape())
        LabelPlain(button, title, Touchscreen());
    else if (value == 0)
        LabelOnly(button, title, RightStick());
    else if (value == 1)
        LabelOnly(button, title, Touchscreen());
    else
        LabelBoth(button, title, RightStick(), Touchscreen());
}

// The four keys appear in the order left, right, up, down, for instance "Nudge: A/D/W/S".
void NudgeButton_Refresh() {
    using namespace control_settings;
    GUIButtonGeneric* button = OptionButtonCache.nudge;
    if (!button) return;
    const char* title = OptionText(27, 25, "Nudge");
    const int value = NudgeControl();
    if (KeyboardPlayer())
        LabelKeys(button, title, {kActionNudgeLeft, kActionNudgeRight, kActionNudgeUp, kActionNudgeDown});
    else if (!IsLandscape())
        LabelPlain(button, title, RearTouchPad());
    else if (value == 0)
        LabelOnly(button, title, LeftStick());
    else if (value == 1)
        LabelOnly(button, title, RearTouchPad());
    else
        LabelBoth(button, title, LeftStick(), RearTouchPad());
}

// The save slot is an int32_t that holds the bits of a float. They must be copied, not converted:
// for 0.5 a cast of the slot's integer would give 1056964608.
float Options_SpecialButtonPosition() {
    float position;
    std::memcpy(&position, &control_settings::Save()->ints428716[2], sizeof position);
    return position;
}

void SpecialButtonPosition_Refresh() {
    using namespace control_settings;
    GUIButtonGeneric* button = OptionButtonCache.specialButtonPosition;
    if (!button) return;
    // The stored position counts down from the top: 0 gives 100 and reads Top, 0.25 gives 75%, 1
    // gives 0 and reads Bottom. The cast cuts off, so a sum just under a whole percent shows one
    // percent more.
    const int percent = 100 - int(Options_SpecialButtonPosition() * 100.0f);
    char value[16];
    if (percent == 100)
        StrPrintf(value, int(sizeof value), "%s", "Top");
    else if (percent == 0)
        StrPrintf(value, int(sizeof value), "%s", "Bottom");
    else
        StrPrintf(value, int(sizeof value), "%d%%", percent);
    LabelPlain(button, OptionText(27, 48, "Button Position"), value);
}

// If the HUD has a hidden launch button, the press only makes it visible and the position stays;
// the following press moves it. Without a HUD or such a button the position steps at once.
void StepSpecialButtonPosition() {
    CMenuManager* menus = CMenuManager::Instance();
    if (menus->mHUD) {
        if (GUIControlBase* launch = menus->mHUD->FindControl(kGUIButton, "LaunchButton")) {
            gHudOverlayFlag = 1;
            if (!launch->mVisible) {
                launch->SetActiveAndVisible(1);
                return;
            }
        }
    }
    float position = Options_SpecialButtonPosition() + control_settings::kPositionStep;
    // The margin lets the twentieth step from 0 stay at the bottom even if the float sum has come
    // out slightly above 1; the next one, 1.05, wraps to 0.
    if (1.0f - position < -0.00001f) position = 0.0f;
    std::memcpy(&control_settings::Save()->ints428716[2], &position, sizeof position);
    gSpecialButtonPosition = position;
    SpecialButtonPosition_Refresh();
    menus->LayoutHUDButtons();
    RaiseControlChangeFlags();
}

void RumbleGraphic_Refresh() {
    SetCheckImage(OptionGraphic("RumbleGraphic"), control_settings::Save()->vibrationLevel != 0);
}

void NudgeInverseGraphic_Refresh() {
    SetCheckImage(OptionGraphic("NudgeInverseGraphic"), control_settings::Save()->nudgeInverse != 0);
}

void ShowTouchZonesGraphic_Refresh() {
    SetCheckImage(OptionGraphic("ShowTouchZonesGraphic"), control_settings::ShowTouchZones() != 0);
}

// The check is inverted: the box is ticked while the override byte is 0.
void CamOverrideGraphic_Refresh() {
    SetCheckImage(OptionGraphic("CamOverrideGraphic"), control_settings::MultiballCameraOverride() == 0);
}

void SpecialOverrideGraphic_Refresh() {
    SetCheckImage(OptionGraphic("SpecialOverrideGraphic"), control_settings::SpecialCameraOverride() == 0);
}

void KinectEnableGraphic_Refresh() {
    SetCheckImage(OptionGraphic("KinectEnableGraphic"), gHeadTrack.enabled != 0);
}

void UpperFlipperControlGraphic_Refresh() {
    SetCheckImage(OptionGraphic("UpperFlipperControlGraphic"),
                  control_settings::Save()->flipperThreshold != 0.0f);
}

void HeadTrackingButton_Hide() {
    if (GUIButtonGeneric* button = OptionButton("HeadTrackingButton")) button->SetActiveAndVisible(0);
}

// Fills the cache first, because the button refreshes that follow take their buttons from it and
// leave out those that are null. Menus without some of the buttons can therefore share this
// set-up.
int ControlsMenu_Setup(GUIUserInterface*) {
    using namespace control_settings;
    OptionButtonCacheRecord& c = OptionButtonCache;
    c.flipper = OptionButton("FlipperButton");
    c.plunger = OptionButton("PlungerButton");
    c.nudge = OptionButton("NudgeButton");
    c.nudgeInverse = OptionButton("NudgeInverseButton");
    c.touchScheme = OptionButton("TouchSchemeButton");
    c.showTouchZones = OptionButton("ShowTouchZonesButton");
    c.specialButtonPosition = OptionButton("SpecialButtonPositionButton");
    c.rumble = OptionButton("RumbleButton");
    c.gold = OptionButton("goldButton");
    c.coins = OptionButton("coinsButton");
    c.customBall = CustomBallOption(OptionButton("CustomBallButton"));
    c.tilt = OptionButton("TiltButton");
    c.mirror = OptionButton("MirrorButton");
    c.cameraLock = OptionButton("CameraLockButton");
    c.controllerMode = OptionButton("ControllerModeButton");

    FlipperButton_Refresh();
    PlungerButton_Refresh();
    NudgeButton_Refresh();
    NudgeInverseGraphic_Refresh();
    ShowTouchZonesGraphic_Refresh();
    SpecialButtonPosition_Refresh();
    PostProcessButton_Refresh();
    DisplayModeButton_OpenOnWindow();
    CamOverrideGraphic_Refresh();
    SpecialOverrideGraphic_Refresh();
    KinectEnableGraphic_Refresh();
    UpperFlipperControlGraphic_Refresh();
    HeadTrackingButton_Hide();
    AntiAliasButton_Refresh();
    DisplayResButton_Refresh();
    if (c.rumble) RumbleGraphic_Refresh();

    // An index outside 0 to 4 falls back to English, which keeps the lookup inside the five texts.
    const int language = gLanguageIndex >= 0 && gLanguageIndex <= 4 ? gLanguageIndex : 0;
    if (GUIButtonGeneric* lighting = OptionButton("LightingButton"))
        lighting->SetText(kLightingTexts[language]);

    // The menu being opened (the current state is still the menu left until the change ends).
    const int menu = CMenuManager::Instance()->mNextState;
    if (menu == MENU_TYPE_SETTINGS || menu == MENU_TYPE_CAMERA_SETTINGS) SetupTableOptions();
    return 1;
}

void ControlSettings_RegisterCallbacks() {
    using namespace control_settings;
    GUIManager* gui = GUIManager::Instance();
    // The handlers ignore their argument, so each one is registered with a null context.
    const struct {
        const char* name;
        GUIPressFunction function;
    } kPress[] = {
        {"OMFlipperControlsCB", FlipperControls},
        {"OMPlungerControlsCB", PlungerControls},
        {"OMNudgeControlsCB", NudgeControls},
        {"OMNudgeInverseCB", NudgeInverse},
        {"OMSpecialButtonPositionCB", SpecialButtonPosition},
        {"OMRumbleCB", Rumble},
        {"OMRestoreDefaultsCB", RestoreControlDefaults},
        {"OMMultiballCamOverrideCB", MultiballCamOverride},
        {"OMSpecialCamOverrideCB", SpecialCamOverride},
        {"OMTateModeCB", TateMode},
        {"OMUpperFlipperControlCB", UpperFlipperControl},
        {"OMKinectEnableCB", KinectEnable},
    };
    for (const auto& p : kPress) gui->RegisterPressCallback(p.name, nullptr, p.function);
}
