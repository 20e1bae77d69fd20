#pragma once

#include <cstdint>

// What the option screens share: the cached buttons, the texts, the check images, the sound
// manager they adjust, and the refresh and toggle operations of each screen that the others
// call (the control settings, the unlockable table options, the display, sound and brightness
// options and the in-table options screen). Every operation looks its controls up on the screen
// on show and skips a control the screen lacks; the stored value changes all the same.

class CSoundManager;
class GUIButtonGeneric;
class GUIControlBase;

// The option buttons found by the last set-up step of an option screen (each null until found).
// The pointers may outlive their screen: only that screen's set-up step and callbacks use them.
// The unlockables open over the control settings, the camera settings and the in-table options and
// cache their own custom ball, tilt and mirror buttons: a callback of theirs that those screens
// share (the mirror's) looks its button up.
struct OptionButtonCacheRecord {
    GUIButtonGeneric* flipper;
    GUIButtonGeneric* plunger;
    GUIButtonGeneric* nudge;
    GUIButtonGeneric* nudgeInverse;
    GUIButtonGeneric* touchScheme;
    GUIButtonGeneric* showTouchZones;
    GUIButtonGeneric* specialButtonPosition;
    GUIButtonGeneric* rumble;
    GUIButtonGeneric* shaker;
    GUIButtonGeneric* gold;
    GUIButtonGeneric* tableGold;
    GUIButtonGeneric* coins;
    GUIButtonGeneric* tableCoins;
    GUIButtonGeneric* customBall;
    GUIButtonGeneric* tilt;
    GUIButtonGeneric* mirror;
    GUIButtonGeneric* cameraLock;
    GUIButtonGeneric* controllerMode;
};
extern OptionButtonCacheRecord OptionButtonCache;

// A localised text of the current language (array / index), or the English text when the
// arrays hold none.
const char* OptionText(int array, int index, const char* english);
// "On" or "Off" (1/24, 1/25).
const char* OptionOnOff(int on);
// A button or graphic of the screen on show, looked up by name (null when missing): the current
// screen first, so that a screen opened over another with the same names finds its own.
GUIButtonGeneric* OptionButton(const char* name);
GUIControlBase* OptionGraphic(const char* name);
// Shows the on (1) or off (0) check image in a graphic; a null graphic is skipped.
void SetCheckImage(GUIControlBase* graphic, int on);
constexpr uint32_t kCheckImageOff = 0x20F00000u, kCheckImageOn = 0x20F00001u;

// The sound manager the sound options adjust: the application's, unless a test installs one.
CSoundManager* Options_SoundManager();
void Options_SetSoundManager(CSoundManager* manager);

// Raises OptionsChangedFlag and TableOptionsChangedFlag.
void RaiseControlChangeFlags();
// The request of the locked-options notice (menu 107), the release action of locked buttons.
void RequestLockedOptionsNotice(void*);

// ---- Control settings ----
// 1 when the main screen was at least as wide as high at start-up.
int IsLandscape();
void FlipperButton_Refresh();
void PlungerButton_Refresh();
void NudgeButton_Refresh();
void SpecialButtonPosition_Refresh();
void RumbleGraphic_Refresh();
void NudgeInverseGraphic_Refresh();
void ShowTouchZonesGraphic_Refresh();
void CamOverrideGraphic_Refresh();
void SpecialOverrideGraphic_Refresh();
void KinectEnableGraphic_Refresh();
void UpperFlipperControlGraphic_Refresh();
void HeadTrackingButton_Hide();
// The player's special (launch) button position, 0.0 (top) to 1.0 (bottom), as stored.
float Options_SpecialButtonPosition();
void StepSpecialButtonPosition();
void ControlSettings_RegisterCallbacks();

// ---- Unlockable table options ----
// The custom ball's button of an option screen as its set-up step caches it: null, the button and
// its arrows left out of the screen, when the data holds no custom ball (CustomBall_Offered).
GUIButtonGeneric* CustomBallOption(GUIButtonGeneric* button);
// Labels the custom ball, tilt and mirror buttons of the current table: unlocked (the values), or
// locked (inTable: the in-table form, which locks the tilt button too).
void UnlockableButtons_Refresh(int locked, int inTable);
// (The mirror setting in force, which the mirror option sets at once, is gMirroredView.)
void UnlockableOptions_RegisterCallbacks();

// ---- Display options ----
void PostProcessButton_Refresh();
void DisplayModeButton_Refresh();
// At an option screen's opening: the display mode in memory follows the main window's (switched by
// Alt+Enter meanwhile), then its label. The settings file, read at the next start, is not written.
void DisplayModeButton_OpenOnWindow();
void AntiAliasButton_Refresh();
void LODButton_Refresh();
// "Resolution: " and the render size of the next start.
void DisplayResButton_Refresh();
void LockFPSButton_Refresh();
void ImmediateModeButton_Refresh();
void DisplayOptions_RegisterCallbacks();

// ---- Sound options ----
void ToggleSound();
void RefreshMenuMusicSwitch();
// 1 while the menu music is muted by the menu-music switch.
extern int32_t gMenuMusicMuted;
void SoundOptions_RegisterCallbacks();

// ---- Room and bulb brightness ----
// The percentages in force (0 to 100).
int32_t& RoomBrightness();
int32_t& BulbBrightness();
// Sets the room and bulb ranges from a table's lighting definition and applies them.
void Brightness_SetTableRange(float sourceLow0, float source0, float sourceHigh0, float brightLow0,
                              float bright0, float brightHigh0);
void Brightness_Apply();
void Brightness_RegisterCallbacks();

// ---- In-table options ----
// The shaker motor option of the tables with one (1 on). The gold cabinet option is the table
// core's gTable58GoldMode, which the table module reads.
extern int32_t ShakerEnabled;
// 1 when a tournament runs (the online services install the question; none: no tournament).
extern int (*gTournamentActive)();
void HudButton_Refresh();
void TableOptions_RegisterCallbacks();
// What the in-table options ask of the table modules with a shaker, a gold cabinet or a display
// HUD. By default nothing stops a shaker or applies the gold mode (those table modules install
// theirs), and the HUD mode is read from table 102's module.
class CPBTable;
struct TableOptionHooks {
    void (*stopShaker)(CPBTable* table);    // stops a running shaker motor at once
    void (*applyGoldMode)(CPBTable* table); // applies gTable58GoldMode to the table
    int (*hudMode)(CPBTable* table);        // 0 score reels, 1 operator screen
};
// Null members (and a null table) keep the defaults.
void TableOptions_SetHooks(const TableOptionHooks* hooks);
// The current table's shaker motor stopped through the hook (nothing without a table).
void TableOptions_StopShaker();
