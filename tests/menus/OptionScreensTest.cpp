// The option screens: each option changes its stored value and its label, the commit writes the
// save data that a restart reads back, the sound screen's cancel puts the saved volumes back, the
// brightness reaches the post-processing and the lighting file, and the in-table options show
// the table's own options.

#include "MenuTestSupport.h"
#include "engine/CResourceManager.h"

#include "engine/SaveFolder.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUISlider.h"
#include "host/Pads.h"
#include "host/Registry.h"
#include "host/Store.h"
#include "menus/MenuLayers.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/screens/KeyBindings.h"
#include "platform/ControllerState.h"
#include "menus/screens/OptionScreens.h"
#include "menus/screens/OptionsMenu.h"
#include "menus/screens/ScreenSupport.h"
#include "objects/PBObjectGlobals.h"
#include "platform/CSoundManager.h"
#include "platform/LumenorRenderer.h"
#include "platform/PostFx.h"
#include "platform/RenderQuality.h"
#include "table/CPBSaveData.h"
#include "table/TableIdRules.h"
#include "tables/wpc/Velmour.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace option_screens_test {

using namespace menu_test;

// The graphic starts with resource id 0, so a check image id found on it later must have been set
// by the screen's own code.
std::string Graphic(const std::string& name) {
    return "<GUIGraphic><mName>" + name +
           "</mName><mRSID>0</mRSID><mX>0</mX><mY>0</mY><mWidth>16</mWidth>"
           "<mHeight>16</mHeight></GUIGraphic>";
}

// The change callback stands in the markup by name. A test that moves the slider with SetValue
// therefore runs the screen's real callback and can watch its effect on the volumes or the
// brightness.
std::string Slider(const std::string& name, const std::string& callback) {
    return "<GUISlider><mName>" + name +
           "</mName><mHorizontal>1</mHorizontal><mX>100</mX><mY>500</mY>"
           "<mWidth>400</mWidth><mHeight>20</mHeight><mChangeCallback>" +
           callback + "</mChangeCallback></GUISlider>";
}

// Joins the markup in the order given, so the result can stand directly in a screen or, as the
// in-table options need it, inside a list's mList.
std::string Buttons(std::initializer_list<const char*> names) {
    std::string out;
    for (const char* name : names) out += Button(name);
    return out;
}

// A pad at rest in the first slot.
int RestingPad(uint32_t slot, HostPadSdlSnapshot* out, void*) {
    if (slot != 0) return 0;
    *out = HostPadSdlSnapshot{};
    return 1;
}
// Host_PadSetSource takes this object's address, so it has to outlive the test that installs it;
// TearDown passes null to take it out again.
const HostPadSource kRestingPad{RestingPad, nullptr, nullptr};

// The options run with the save folder, the registry and the store in a temporary home.
class OptionScreensTest : public MenuTest {
protected:
    // The environment is redirected before the registry key is opened, and the key is closed
    // first, so that the new one belongs to the temporary home and not to the one before. The
    // screens are registered here too, before a test opens a menu.
    void SetUp() override {
        MenuTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            const char* value = std::getenv(kEnvNames[i]);
            // A later setenv may overwrite what getenv returned, so the value is copied into a
            // string before the variables change.
            mSavedEnv[i] = value ? value : "";
            // The flag tells a variable that was unset from one that was set to an empty text;
            // mSavedEnv holds the same empty string for both.
            mHadEnv[i] = value != nullptr;
        }
        setenv("HOME", mDir.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", mDir.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", mDir.File("data").c_str(), 1);
        Registry_CloseAppKey();
        ASSERT_EQ(Registry_OpenAppKey(), 1);
        CPBSaveData::Reset();
        // These flags are globals and outlive a test. One left at 1 would break the checks that
        // opening a screen is no change, and would make an untouched way out commit.
        gOptionsChangedFlag = gTableOptionsChangedFlag = gGraphicsChangedFlag = 0;
        GameSettings.displayMode = 0;
        GameSettings.postProcessing = 0;
        // The renderer's quality as the display options left it, forgotten.
        for (const char* key : {"Detail", "MSAAS", "ANISO", "RenderScale"})
            LumenorRenderer::Instance()->DisplayStore().Entries().erase(key);
        gMirroredView = 0;
        GenericOverlay_Reset();
        // The control settings carry the custom ball, tilt and mirror buttons as well, because
        // they show the same options as the unlockables and lock them until the goals are done.
        mScreens[kMenuScreenRsids[MENU_TYPE_SETTINGS]] = Screen(
            "Settings", Buttons({"FlipperButton", "PlungerButton", "NudgeButton", "NudgeInverseButton",
                                 "RumbleButton", "SpecialButtonPositionButton", "CustomBallButton",
                                 "TiltButton", "MirrorButton", "PostProcessButton", "DisplayModeButton",
                                 "AntiAliasButton", "LODButton", "DisplayResButton"}) +
                            Graphic("RumbleGraphic") + Graphic("TiltDisabledGraphic"));
        mScreens[kMenuScreenRsids[MENU_TYPE_UNLOCKABLES]] =
            Screen("Unlockables", Buttons({"CustomBallButton", "TiltButton", "MirrorButton"}) +
                                      Graphic("TiltDisabledGraphic"));
        mScreens[kMenuScreenRsids[MENU_TYPE_SOUND]] =
            Screen("Sound", Slider("SFXSlider", "SFXSliderChangeCB") +
                                Slider("TableMusicSlider", "TableMusicSliderChangeCB") +
                                Slider("MenuMusicSlider", "MenuMusicSliderChangeCB") + Button("SoundButton"));
        mScreens[kMenuScreenRsids[MENU_TYPE_GENERIC_OVERLAY]] =
            Screen("GenericOverlay",
                   Label("TitleText") + Label("MainText") + Button("ContinueButton") + Button("BackButton"));
    }
    void TearDown() override {
        Host_PadSetSource(nullptr);
        gInputMode = 0;
        // The options let go of the sound manager before it is deleted, so they are not left with
        // a dangling pointer. In tests without sound mSound is still null, and deleting null does
        // nothing.
        Options_SetSoundManager(nullptr);
        delete mSound;
        gTournamentActive = nullptr;
        GenericOverlay_Reset();
        Store_Shutdown();
        Registry_CloseAppKey();
        // The variables go back after the store and the registry are closed, so both still see the
        // temporary home while they shut down. A variable that was unset before is unset again,
        // not set to an empty text.
        for (int i = 0; i < 3; ++i) {
            if (mHadEnv[i])
                setenv(kEnvNames[i], mSavedEnv[i].c_str(), 1);
            else
                unsetenv(kEnvNames[i]);
        }
        MenuTest::TearDown();
    }
    static constexpr const char* kEnvNames[3] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    std::string mSavedEnv[3];
    bool mHadEnv[3] = {};
    CSoundManager* mSound = nullptr;

    // The main menu, the options, then a menu requested from there.
    void OpenFromOptions(int menu) {
        Start();
        ToMainMenu();
        // Passing through the options puts them below the requested menu, which is why the back
        // buttons in these tests lead to MENU_TYPE_OPTIONS.
        Go(MENU_TYPE_OPTIONS);
        Go(menu);
        // ASSERT macros return from the function they stand in, so this helper has to return void,
        // and a failure here ends the helper but not the test that called it.
        ASSERT_EQ(CMenuManager::Instance()->mCurrentState, menu);
    }
    // Gives null for a control the screen does not hold. That differs from a control that is there
    // but hidden, and the in-table tests check the two separately.
    static GUIControlBase* Control(const char* name) { return FindOnScreen(0, name); }
    // A control that is absent or has no text gives "(none)", so a label comparison fails with a
    // readable value instead of building a string from null.
    static std::string Text(const char* name) {
        GUIControlBase* c = Control(name);
        return c && c->GetText() ? c->GetText() : "(none)";
    }
    static void Restart() {
        // With the block zeroed, a value other than zero found afterwards must have come from the
        // save file. The process itself goes on, so globals outside the block keep what they had.
        std::memset(SaveBlock_Data(), 0, kSaveBlockSize);
        ASSERT_EQ(SaveGame_Read(), 1);
    }
    static PBSaveImage* Save() { return CPBSaveData::Image(); }
    // Custom balls in the data (the strip's pictures, package 258): the screens offer the custom
    // ball only then.
    void OfferCustomBalls() {
        // Tests call this before they open a screen, so that the package is already there when the
        // screen's set-up decides whether to offer the balls.
        mDir.Write("ball.bmp", BitmapBytes(8, 8));
        Open("balls.rez", "first 258\npackage\n entry 141 0 ball.bmp\n entry 141 0 ball.bmp\nend\n");
    }
};

TEST_F(OptionScreensTest, ControlSettingsStoreTheirValuesAndACommitMakesThemSurviveARestart) {
    // The check images: package 8432, off then on.
    mDir.Write("check.bmp", BitmapBytes(8, 8));
    // Both entries use the same picture: the test compares resource ids, so the two images need
    // not look different.
    Open("checks.rez", "first 8432\npackage\n entry 141 0 check.bmp\n entry 141 0 check.bmp\nend\n");
    // A player with a pad: the labels name its sticks and buttons.
    Host_PadSetSource(&kRestingPad);
    // The pad has to be in place before the screen opens, because the set-up chooses between the
    // pad's names and the keyboard's when it writes the labels.
    OpenFromOptions(MENU_TYPE_SETTINGS);
    EXPECT_EQ(Control("RumbleGraphic")->GetRSID(), RSID(kCheckImageOn)) << "rumble is on by default";
    EXPECT_EQ(Text("FlipperButton"), "Flipper Control: LB/RB");
    EXPECT_EQ(Text("PlungerButton"), "Plunger Control: Right Stick Only");
    EXPECT_EQ(Text("NudgeButton"), "Nudge: Left Stick Only");
    EXPECT_EQ(Text("SpecialButtonPositionButton"), "Button Position: Top");
    EXPECT_EQ(Text("PostProcessButton"), "Post Processing: Off");
    EXPECT_EQ(gOptionsChangedFlag, 0) << "opening the screen is no change";

    // Rows with a null control have no text label to compare; their effect is checked in the saved
    // bytes after the restart. The plunger row presses twice, which takes its byte to 2 and its
    // label to the matching choice.
    const struct {
        const char* callback;
        int presses;
        const char* control;
        const char* label;
    } kCases[] = {
        {"OMFlipperControlsCB", 1, "FlipperButton", "Flipper Control: LT/RT"},
        {"OMPlungerControlsCB", 2, "PlungerButton", "Plunger Control: Right Stick or Touchscreen"},
        {"OMNudgeControlsCB", 1, "NudgeButton", "Nudge: Rear Touch Pad Only"},
        {"OMSpecialButtonPositionCB", 1, "SpecialButtonPositionButton", "Button Position: 95%"},
        {"OMNudgeInverseCB", 1, nullptr, nullptr},
        {"OMSpecialCamOverrideCB", 1, nullptr, nullptr},
        {"OMMultiballCamOverrideCB", 1, nullptr, nullptr},
        {"OMUpperFlipperControlCB", 1, nullptr, nullptr},
        {"OMRumbleCB", 1, nullptr, nullptr},
    };
    for (const auto& c : kCases) {
        for (int i = 0; i < c.presses; ++i) Press(c.callback);
        if (c.control) {
            EXPECT_EQ(Text(c.control), c.label) << c.callback;
        }
    }
    EXPECT_EQ(gOptionsChangedFlag, 1);
    EXPECT_EQ(gTableOptionsChangedFlag, 1);
    EXPECT_EQ(Control("RumbleGraphic")->GetRSID(), RSID(kCheckImageOff));

    // The press itself commits and clears the change flags, while the menu change waits for the
    // next step.
    Press("OMBackButtonCB");
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_OPTIONS);
    EXPECT_EQ(gOptionsChangedFlag, 0);
    Restart();
    EXPECT_EQ(Save()->optionBytes[0], 1);
    EXPECT_EQ(Save()->optionBytes[1], 2);
    EXPECT_EQ(Save()->optionBytes[2], 1);
    EXPECT_EQ(Save()->nudgeInverse, 1);
    EXPECT_EQ(Save()->multiballCameraOff, 1) << "the special camera override's byte";
    EXPECT_EQ(Save()->cameras[0].optionFlag, 0) << "the multiball camera override";
    EXPECT_EQ(Save()->flipperThreshold, 0.0f);
    EXPECT_EQ(Save()->vibrationLevel, 0);
    // One press moved the position by 0.05 from the top. The label counts the other way, from the
    // bottom, so 0.05 reads as 95%.
    EXPECT_FLOAT_EQ(Options_SpecialButtonPosition(), 0.05f);
}

// A player with the keyboard reads the keys bound to the flippers, the plunger and the nudges
// where a pad's player reads the pad's sticks and buttons; a press still steps the stored pad
// choice. The input mode decides where it takes one kind of input only.
TEST_F(OptionScreensTest, ControlSettingsNameTheBoundKeysToAKeyboardPlayer) {
    const std::string flipperKeys = "Flipper Control: Left Shift/Right Shift",
                      plungerKeys = "Plunger Control: Space", nudgeKeys = "Nudge: A/D/W/S";
    // Mode 0 follows the pad: keys without one, sticks and buttons with one. Mode 1 names the
    // pad's controls even with no pad there, and mode 2 names the keys even with a pad there.
    const struct {
        int inputMode;
        bool pad;
        std::string flipper, plunger, nudge;
    } kCases[] = {
        {0, false, flipperKeys, plungerKeys, nudgeKeys},
        {0, true, "Flipper Control: LB/RB", "Plunger Control: Right Stick Only", "Nudge: Left Stick Only"},
        {1, false, "Flipper Control: LB/RB", "Plunger Control: Right Stick Only", "Nudge: Left Stick Only"},
        {2, true, flipperKeys, plungerKeys, nudgeKeys},
    };
    OpenFromOptions(MENU_TYPE_SETTINGS);
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "input mode " << c.inputMode << (c.pad ? ", a pad" : ", no pad"));
        gInputMode = c.inputMode;
        Host_PadSetSource(c.pad ? &kRestingPad : nullptr);
        // The screen is already open, so its set-up is run again by hand; without this the labels
        // would still be those of the case before.
        ControlsMenu_Setup(nullptr);
        EXPECT_EQ(Text("FlipperButton"), c.flipper);
        EXPECT_EQ(Text("PlungerButton"), c.plunger);
        EXPECT_EQ(Text("NudgeButton"), c.nudge);
    }

    // The keyboard player's press steps the pad's choice; the label keeps the keys.
    gInputMode = 2;
    Press("OMFlipperControlsCB");
    Press("OMNudgeControlsCB");
    EXPECT_EQ(Save()->optionBytes[0], 1);
    EXPECT_EQ(Save()->optionBytes[2], 1);
    EXPECT_EQ(Text("FlipperButton"), flipperKeys);
    EXPECT_EQ(Text("NudgeButton"), nudgeKeys);

    // Keys bound anew; the launch button on a key of its own joins the plunger's.
    Save()->keyBindings[kActionLeftFlipper] = 0x2000025; // Left Arrow
    // A key binding is 0x2000000 plus the virtual key code, so Left Arrow, 0x25, is stored as
    // 0x2000025. With code 0 there is no key to name, and the label shows a question mark in its
    // place.
    Save()->keyBindings[kActionNudgeUp] = 0x2000000;     // no key
    Save()->keyBindings[kActionLaunch] = 0x200000D;      // Enter
    ControlsMenu_Setup(nullptr);
    EXPECT_EQ(Text("FlipperButton"), "Flipper Control: Left Arrow/Right Shift");
    EXPECT_EQ(Text("PlungerButton"), "Plunger Control: Space or Enter");
    EXPECT_EQ(Text("NudgeButton"), "Nudge: A/D/?/S");
}

TEST_F(OptionScreensTest, StepsOfTheButtonPositionRumbleAndUpperFlipperWrapAsStored) {
    OpenFromOptions(MENU_TYPE_SETTINGS);
    // The position runs from 0 at the top to 1 at the bottom in steps of 0.05. Nineteen presses
    // give 0.95, shown as 5%; the twentieth reaches the bottom and the twenty-first wraps to the
    // top.
    for (int i = 0; i < 19; ++i) Press("OMSpecialButtonPositionCB");
    EXPECT_EQ(Text("SpecialButtonPositionButton"), "Button Position: 5%");
    Press("OMSpecialButtonPositionCB");
    EXPECT_EQ(Text("SpecialButtonPositionButton"), "Button Position: Bottom");
    Press("OMSpecialButtonPositionCB");
    EXPECT_EQ(Text("SpecialButtonPositionButton"), "Button Position: Top");
    // The wrap lands on exactly 0, so this comparison needs no tolerance, unlike the sum of steps.
    EXPECT_EQ(Options_SpecialButtonPosition(), 0.0f);

    // Restore defaults sets rumble 1 (no change flag); the toggle turns 1 into 0 and 0 into 5.
    gOptionsChangedFlag = 0;
    // The presses above had raised the change flag. It is cleared before the defaults are
    // restored, or the check below could not tell whether restoring them raises it.
    Press("OMRestoreDefaultsCB");
    EXPECT_EQ(Save()->vibrationLevel, 1);
    EXPECT_EQ(Text("RumbleButton"), "Vibration: On");
    EXPECT_EQ(gOptionsChangedFlag, 0);
    Press("OMRumbleCB");
    EXPECT_EQ(Save()->vibrationLevel, 0);
    Press("OMRumbleCB");
    // On is stored as 1 by the defaults and as 5 by the toggle, so code that reads this byte must
    // not take 1 for the single value that means on.
    EXPECT_EQ(Save()->vibrationLevel, 5);

    Save()->flipperThreshold = 0.3f; // from older data
    Press("OMUpperFlipperControlCB");
    EXPECT_EQ(Save()->flipperThreshold, 0.0f);
}

TEST_F(OptionScreensTest, UnlockableOptionsStepClampToggleAndLockUntilAllGoalsAreDone) {
    OfferCustomBalls();
    // The table id picks the option record and the goals, so it is set before the screen opens and
    // its set-up reads them for the labels.
    gCurrentTableId = 5;
    OpenFromOptions(MENU_TYPE_UNLOCKABLES);
    PBTableOptionRecord* record = CPBSaveData::TableOptions(5);
    EXPECT_EQ(Text("CustomBallButton"), "Custom Ball: 0");
    // From 0 the left callback leads to 1; it neither stays at 0 nor goes round to the highest
    // ball.
    Press("UMCustomBallLeft");
    EXPECT_EQ(record->customBall, 1);
    // Seven steps up from 1 would give 8, but the number stops at 6 and does not wrap to 0.
    for (int i = 0; i < 7; ++i) Press("UMCustomBallRight");
    EXPECT_EQ(record->customBall, 6);
    EXPECT_EQ(Text("CustomBallButton"), "Custom Ball: 6");
    Press("UMMirrorCB");
    EXPECT_EQ(record->mirror, 1);
    EXPECT_EQ(gMirroredView, 1);
    EXPECT_EQ(Text("MirrorButton"), "Mirror Mode: On");
    // The press stores the tilt at once and asks for the tilt settings, which open at the next
    // step. The test has to come back from there before it can leave the unlockables with their
    // own back button.
    Press("UMTiltCB");
    EXPECT_EQ(record->tiltOff, 1);
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_TILT_SETTINGS);
    CMenuManager::Instance()->BackToPrevMenu();
    Step();
    Press("OMBackButtonCB");
    Step();
    Restart();
    EXPECT_EQ(CPBSaveData::TableOptions(5)->customBall, 6);
    EXPECT_EQ(CPBSaveData::TableOptions(5)->tiltOff, 1);

    // Nine goals done: the control settings show the options locked and send a press to 107.
    *CPBSaveData::Goals(5) = 0x1FF;
    // 0x1FF has bits 0 to 8 set, one short of the ten bits of 0x3FF that unlock the options below.
    // The test set no goals before this, and the unlockables screen still let the values change;
    // the lock shows on the control settings.
    Go(MENU_TYPE_SETTINGS);
    EXPECT_EQ(Text("CustomBallButton"), "Custom Ball: LOCKED");
    EXPECT_EQ(Text("MirrorButton"), "Mirror Mode: LOCKED");
    // Fires the release callback the button holds now instead of naming one, because the test is
    // about where the locked button itself leads.
    static_cast<GUIButtonGeneric*>(Control("MirrorButton"))->mReleaseCallback.CallPress();
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_SCREEN_107);
    EXPECT_EQ(CPBSaveData::TableOptions(5)->customBall, 6) << "a locked option keeps its value";

    *CPBSaveData::Goals(5) = 0x3FF;
    // The menu is entered again because the lock is decided in its set-up; changing the goals
    // alone would leave the labels as they are.
    Go(MENU_TYPE_SETTINGS);
    EXPECT_EQ(Text("CustomBallButton"), "Custom Ball: 6");
    EXPECT_EQ(Text("MirrorButton"), "Mirror Mode: On");
}

// The unlockables open over the control settings (and the camera settings and the in-table
// options), whose mirror button they share: back from them, the mirror of the screen under them
// labels that screen's own button (the sanitizer sees a call on a freed button of the unlockables).
TEST_F(OptionScreensTest, BackFromTheUnlockablesTheMirrorLabelsTheButtonOfTheScreenUnderThem) {
    gCurrentTableId = 5;
    *CPBSaveData::Goals(5) = 0x3FF;
    // The goals are complete before the screen opens, so the mirror button shows its state and a
    // press changes it instead of leading to the locked notice.
    OpenFromOptions(MENU_TYPE_SETTINGS);
    EXPECT_EQ(Text("MirrorButton"), "Mirror Mode: Off");
    Go(MENU_TYPE_UNLOCKABLES);
    ASSERT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_UNLOCKABLES);
    CMenuManager::Instance()->BackToPrevMenu();
    Step();
    ASSERT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_SETTINGS);
    Press("UMMirrorCB");
    EXPECT_EQ(CPBSaveData::TableOptions(5)->mirror, 1);
    EXPECT_EQ(Text("MirrorButton"), "Mirror Mode: On");
}

TEST_F(OptionScreensTest, DisplayOptionsCycleAndOnlyRestartChangesAskForTheNotice) {
    // The stored 2 is shown as Windowed, and the press further down takes it to 1, not on to 3.
    GameSettings.displayMode = 2; // from an older settings file
    OpenFromOptions(MENU_TYPE_SETTINGS);
    EXPECT_EQ(Text("DisplayModeButton"), "Display Mode: Windowed");
    // The levels the renderer draws, in turn; each is the renderer's sample count from the next start.
    const struct {
        const char* level;
        int64_t samples;
    } kLevels[3] = {{"4x", 4}, {"8x", 8}, {"Off", 1}};
    // The level starts at off and goes to 4x, 8x and back to off. Off is stored as 1 sample per
    // pixel, not as 0, so 1 must be read as no anti-aliasing.
    for (const auto& l : kLevels) {
        Press("OMAntiAliasCB");
        EXPECT_EQ(Text("AntiAliasButton"), std::string("Anti-Alias Mode: ") + l.level);
        EXPECT_EQ(LumenorRenderer::Instance()->DisplayStore().GetValue("MSAAS"), l.samples);
    }
    Press("OMDisplayModeCB");
    EXPECT_EQ(GameSettings.displayMode, 1);
    EXPECT_EQ(Text("DisplayModeButton"), "Display Mode: FullScreen");
    Press("OMPostProcessCB");
    EXPECT_EQ(GameSettings.postProcessing, 1);
    EXPECT_EQ(Text("PostProcessButton"), "Post Processing: On");
    EXPECT_EQ(gGraphicsChangedFlag, 1);

    Press("OMBackButtonCB");
    EXPECT_EQ(CMenuManager::Instance()->mDisplayNoticeRequest, 1);
    // The press just raises the request; the notice is on screen after two more steps.
    Step(2);
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_GENERIC_OVERLAY);
    EXPECT_NE(std::string(gGenericOverlay.mainText).find("restart"), std::string::npos);

    // The level of detail is the renderer's quality profile from the next start: it brings its
    // anti-aliasing and resolution, and leaving asks for the restart.
    Go(MENU_TYPE_SETTINGS);
    // Both options are first moved away from what the low profile brings, to 4x and 1440 x 810, so
    // that the values found after the detail press must come from the profile.
    Press("OMAntiAliasCB");
    Press("OMDisplayResCB");
    EXPECT_EQ(Text("DisplayResButton"), "Resolution: 1440 x 810");
    Press("OMLODCB");
    EXPECT_EQ(Text("LODButton"), "Level Of Detail: Low");
    EXPECT_EQ(Text("AntiAliasButton"), "Anti-Alias Mode: Off");
    EXPECT_EQ(Text("DisplayResButton"), "Resolution: 960 x 540");
    EXPECT_EQ(LumenorRenderer::Instance()->DisplayStore().GetValue("Detail"), kDetailLow);
    Press("OMDisplayResCB"); // the smallest is followed by the largest
    EXPECT_EQ(Text("DisplayResButton"), "Resolution: 1920 x 1080");
    Press("OMBackButtonCB");
    EXPECT_EQ(CMenuManager::Instance()->mDisplayNoticeRequest, 1);
    Restart();
    // The resolution was raised again after the low profile was chosen, and the detail byte is
    // still 1: a single option changed afterwards does not cancel the profile.
    EXPECT_EQ(SaveBlock_Data()[kSaveSettingsIni + 2], 1) << "the low-detail byte was saved";
    EXPECT_EQ(SaveBlock_Data()[kSaveSettingsIni + 1], 0) << "the anti-aliasing level came with the profile";
}

TEST_F(OptionScreensTest, SoundSlidersActAtOnceAndCancelPutsTheSavedVolumesBack) {
    mSound = new CSoundManagerVolleyball();
    Options_SetSoundManager(mSound);
    // Three different volumes make a mix-up of the channels visible. The menu music slider stands
    // for the ambient volume, the SFX slider for the effects and the table music slider for the
    // music. The save data gets the same values, which cancel puts back.
    mSound->mVolumes[0] = 70; // ambient, effects, music
    mSound->mVolumes[1] = 40;
    mSound->mVolumes[2] = 60;
    Save()->ambientVolume = 70;
    Save()->effectsVolume = 40;
    Save()->musicVolume = 60;
    OpenFromOptions(MENU_TYPE_SOUND);
    auto* music = static_cast<GUISlider*>(Control("TableMusicSlider"));
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(static_cast<GUISlider*>(Control("SFXSlider"))->mValue, 40.0f);
    EXPECT_FLOAT_EQ(music->mValue, 60.0f);
    EXPECT_FLOAT_EQ(static_cast<GUISlider*>(Control("MenuMusicSlider"))->mValue, 70.0f);

    // The callback hands the new value to the sound manager while the screen is open, so the
    // player hears it before deciding. The save data still holds 60 then, which is what makes the
    // cancel below possible.
    music->SetValue(30.0f, 1);
    static_cast<GUISlider*>(Control("SFXSlider"))->SetValue(100.0f, 1);
    EXPECT_EQ(mSound->mVolumes[2], 30u);
    EXPECT_EQ(mSound->mVolumes[1], 100u);
    EXPECT_EQ(gOptionsChangedFlag, 1);
    Press("SMCancelAndExit");
    EXPECT_EQ(mSound->mVolumes[2], 60u) << "cancel puts the saved music volume back";
    EXPECT_EQ(mSound->mVolumes[1], 40u);
    EXPECT_EQ(gOptionsChangedFlag, 0);
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_OPTIONS);

    // Back keeps the new volumes and stores them.
    Go(MENU_TYPE_SOUND);
    static_cast<GUISlider*>(Control("MenuMusicSlider"))->SetValue(25.0f, 1);
    Press("SMBackButtonCB");
    Step();
    Restart();
    EXPECT_EQ(Save()->ambientVolume, 25);
    // The 30 set before the cancel must not reach the file, so the music volume is still 60 beside
    // the new ambient volume of 25.
    EXPECT_EQ(Save()->musicVolume, 60);

    // Sound off and on again: the remembered volumes come back, not the slider's.
    Go(MENU_TYPE_SOUND);
    Press("OMSoundOnOffCB");
    EXPECT_EQ(Text("SoundButton"), "Sound: Off");
    // The volumes are unsigned, so a sum of 0 means that the three of them are silent.
    EXPECT_EQ(mSound->mVolumes[0] + mSound->mVolumes[1] + mSound->mVolumes[2], 0u);
    Press("SMBackButtonCB");
    Step();
    Go(MENU_TYPE_SOUND);
    // The slider stands at 0 because the sound is off. Taking the volume from it when the sound
    // returns would leave the game silent, hence the volumes kept in mFileVolumes.
    EXPECT_FLOAT_EQ(static_cast<GUISlider*>(Control("SFXSlider"))->mValue, 0.0f);
    Press("OMSoundOnOffCB");
    EXPECT_EQ(Text("SoundButton"), "Sound: On");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mSound->mVolumes[i], mSound->mFileVolumes[i]) << i;
}

TEST_F(OptionScreensTest, BrightnessPicksPointsOfTheTableRangeAndIsKeptPerTable) {
    // The lower end is the smaller source value times 0.4 and the upper end is the larger one. For
    // 2 and 5 that is 0.8 to 5, so 50 percent gives 0.8 + 0.5 * 4.2 = 2.9. Sources in reverse
    // order give the same range.
    const struct {
        float sourceLow, sourceHigh;
        int percent;
        float room;
    } kCases[] = {{2.0f, 5.0f, 0, 0.8f},
                  {2.0f, 5.0f, 50, 2.9f},
                  {2.0f, 5.0f, 100, 5.0f},
                  {5.0f, 2.0f, 0, 0.8f},
                  {5.0f, 2.0f, 100, 5.0f}};
    for (const auto& c : kCases) {
        // The percentages are set before the range, because setting the range computes the values
        // and hands them to the post-processing.
        RoomBrightness() = c.percent;
        BulbBrightness() = 0;
        Brightness_SetTableRange(c.sourceLow, 0.0f, c.sourceHigh, 1.0f, 0.0f, 2.0f);
        float room[4] = {}, bulb[4] = {};
        PostFx_GetParam(1, room);
        PostFx_GetParam(2, bulb);
        EXPECT_NEAR(room[0], c.room, 1e-5f) << c.sourceLow << " " << c.percent;
        // The bulb range scales by 0.2 and 1.8, or by 1.8 on the low and 0.2 on the high end.
        EXPECT_NEAR(bulb[0], c.sourceHigh > c.sourceLow ? 0.2f : 0.4f, 1e-5f);
    }

    gCurrentTableId = 7;
    // Replaces the screen from SetUp for this test, as the brightness sliders and the label inside
    // the button are not part of that one. It has to happen before the menu opens.
    mScreens[kMenuScreenRsids[MENU_TYPE_SETTINGS]] =
        Screen("Settings", Slider("EnvAmbientSlider", "EnvAmbientSliderChangeCB") +
                               Slider("EnvBrightSlider", "EnvBrightSliderChangeCB") +
                               Button("EnvAmbientButton", Label("ENVLabel")));
    LoadLightingSettings();
    OpenFromOptions(MENU_TYPE_SETTINGS);
    // The fraction is dropped, not rounded: 100.7 becomes 100, which also keeps the percentage in
    // range.
    static_cast<GUISlider*>(Control("EnvAmbientSlider"))->SetValue(100.7f, 1);
    EXPECT_EQ(RoomBrightness(), 100);
    GUIControlBase* label = GUIManager::Instance()->FindControl(kGUITextLabel, "ENVLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->GetText(), "Room Brightness");
    // The left callback is the one that raises. It stops at 100 here, and further down it takes 0
    // to 1.
    Press("OMAmbientLeftCB");
    EXPECT_EQ(RoomBrightness(), 100);
    RoomBrightness() = 0;
    // The right callback does not take the percentage below 0.
    Press("OMAmbientRightCB");
    EXPECT_EQ(RoomBrightness(), 0);
    static_cast<GUISlider*>(Control("EnvBrightSlider"))->SetValue(35.0f, 1);
    Press("OMAmbientLeftCB");
    Press("OMBackCB");
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_OPTIONS);

    // A restart reads the pair of table 7 back; the other tables keep 50.
    LoadLightingSettings();
    EXPECT_EQ(LightingBlock()[7], 1);
    // The block holds the room percentages by table id and the bulb percentages 256 places further
    // on. Table 7 has room 1, from the left press on 0, and bulb 35, from the slider.
    EXPECT_EQ(LightingBlock()[256 + 7], 35);
    EXPECT_EQ(LightingBlock()[8], 50);
}

// Adds the in-table options to the fixture. That screen depends on the current table, so its tests
// open it through OpenTableOptions, which makes the table first.
class TableOptionsTest : public OptionScreensTest {
protected:
    void SetUp() override {
        OptionScreensTest::SetUp();
        // Three buttons stand inside a list, where the screen's set-up takes the two touch buttons
        // out; the other buttons are direct children that it shows or hides.
        mScreens[kMenuScreenRsids[MENU_TYPE_HELP_AND_OPTIONS]] = Screen(
            "TableOptions",
            Buttons({"SoundButton", "CustomBallButton", "TiltButton", "MirrorButton", "rumbleButton",
                     "goldButton", "coinsButton", "hudButton", "SpecialButtonPositionButton", "EULAButton"}) +
                "<GUISelectableList><mName>ButtonList</mName><mX>0</mX><mY>0</mY><mWidth>400</mWidth>"
                "<mHeight>400</mHeight><mList>" +
                Buttons({"TouchSchemeButton", "ShowTouchZonesButton", "NudgeButton"}) +
                "</mList></GUISelectableList>");
        gTable58GoldMode = 0;
        ShakerEnabled = 1;
    }
    void TearDown() override {
        gTable58GoldMode = 0;
        OptionScreensTest::TearDown();
    }
    // The table menu of a table, then its in-table options.
    void OpenTableOptions(int tableId) {
        // The menus are started on the first call in a test. Later calls keep the running manager
        // and just change the table.
        if (!CMenuManager::Instance()->mCurrentUI) {
            Start();
            ToMainMenu();
        }
        // The global owns the table, so the former one is deleted before it is replaced; on the
        // first call this may be null, which delete accepts. Table and id change together before
        // the menu opens, since its set-up depends on them.
        delete gCurrentTable;
        gCurrentTable = new CPBTable(tableId);
        gCurrentTableId = tableId;
        Go(MENU_TYPE_HELP_AND_OPTIONS);
        ASSERT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_HELP_AND_OPTIONS);
    }
    // False both for a hidden control and for one that is not on the screen. Where that difference
    // matters, a test asks Control for null.
    static bool Shown(const char* name) {
        GUIControlBase* c = Control(name);
        return c && c->mVisible;
    }
};

TEST_F(TableOptionsTest, OnlyTheTablesOwnOptionsAreShown) {
    OfferCustomBalls();
    // Each option is true for one table in the list, so a button shown for the wrong table fails a
    // row. Table 41 is the plain case with none of them.
    const struct {
        int table;
        bool coins, gold, shaker, hud, position;
    } kCases[] = {
        {42, true, false, false, false, false},  {41, false, false, false, false, false},
        {58, false, true, false, false, false},  {60, false, false, true, false, false},
        {102, false, false, false, true, false}, {12, false, false, false, false, true},
    };
    for (const auto& c : kCases) {
        OpenTableOptions(c.table);
        EXPECT_EQ(Shown("coinsButton"), c.coins) << c.table;
        EXPECT_EQ(Shown("goldButton"), c.gold) << c.table;
        EXPECT_EQ(Shown("rumbleButton"), c.shaker) << c.table;
        EXPECT_EQ(Shown("hudButton"), c.hud) << c.table;
        EXPECT_EQ(Shown("SpecialButtonPositionButton"), c.position) << c.table;
        EXPECT_FALSE(Shown("EULAButton"));
        // The touch buttons are gone from the screen, so the lookup gives null, whereas the EULA
        // button is merely required not to show.
        EXPECT_EQ(Control("TouchSchemeButton"), nullptr) << "the touch buttons never appear";
        EXPECT_EQ(Control("ShowTouchZonesButton"), nullptr);
        EXPECT_EQ(Text("CustomBallButton"), "Custom Ball: LOCKED");
        EXPECT_EQ(Text("TiltButton"), "Tilt: LOCKED");
        // The screen is left before the table changes, so that the next opening runs its set-up
        // for the new table.
        CMenuManager::Instance()->BackToPrevMenu();
        Step();
    }
    OpenTableOptions(42);
    EXPECT_EQ(Text("coinsButton"), "Coin Collection");
    CMenuManager::Instance()->BackToPrevMenu();
    Step();
    OpenTableOptions(60);
    // This button switches ShakerEnabled, the table's shaker, and not the vibration level behind
    // the rumble option of the control settings.
    EXPECT_EQ(Text("rumbleButton"), "Rumble: ON");
    Press("rumbleButtonCB");
    EXPECT_EQ(ShakerEnabled, 0);
    EXPECT_EQ(Text("rumbleButton"), "Rumble: OFF");
}

// The in-table options' tilt button tells the state its press set (the screen, come back from the
// notice the press opens, is shown as it was left, without its set-up).
TEST_F(TableOptionsTest, TheTiltLabelTellsTheStateItsPressSet) {
    OfferCustomBalls();
    OpenTableOptions(42);
    *CPBSaveData::Goals(42) = 0x3FF; // every goal done: the unlockables are unlocked
    // The first opening ran with the goals still undone. Leaving and entering again repeats the
    // set-up, which now finds the options unlocked.
    CMenuManager::Instance()->BackToPrevMenu();
    Step();
    OpenTableOptions(42);
    ASSERT_EQ(Text("TiltButton"), "Tilt: On");
    // The stored flag is the opposite of the label: tiltOff 1 reads as "Tilt: Off". No step runs
    // between the two presses, so the notice has not replaced the screen and its label can be
    // read.
    Press("UMTiltCB");
    EXPECT_EQ(CPBSaveData::TableOptions(42)->tiltOff, 1);
    EXPECT_EQ(Text("TiltButton"), "Tilt: Off");
    Press("UMTiltCB");
    EXPECT_EQ(CPBSaveData::TableOptions(42)->tiltOff, 0);
    EXPECT_EQ(Text("TiltButton"), "Tilt: On");
}

TEST_F(TableOptionsTest, GoldModeHidesDuringAGameAndRefusesDuringATournament) {
    OpenTableOptions(58);
    EXPECT_EQ(Text("goldButton"), "Gold Mode: OFF");
    Press("goldButtonCB");
    EXPECT_EQ(gTable58GoldMode, 1);
    EXPECT_EQ(Text("goldButton"), "Gold Mode: ON");

    // The tournament query is a function pointer, which a lambda without captures converts to.
    // Null stands for no tournament and is put back below.
    gTournamentActive = [] { return 1; };
    Press("goldButtonCB");
    EXPECT_EQ(gTable58GoldMode, 1) << "unchanged during a tournament";
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_GENERIC_OVERLAY);
    EXPECT_STREQ(gGenericOverlay.mainText, "Cannot change Gold Mode while in Tournament.");
    gTournamentActive = nullptr;
    Press("GenericOverlayContinueCB");
    Step();

    gCurrentTable->mGameState = 1;
    // The button is hidden by the screen's set-up, so the game state shows its effect after the
    // options are left and opened again.
    CMenuManager::Instance()->BackToPrevMenu();
    Step();
    Go(MENU_TYPE_HELP_AND_OPTIONS);
    EXPECT_FALSE(Shown("goldButton"));
}

// The gold button reaches the gold cabinet's table module: its variant, and with it the name of
// its NVRAM file.
TEST_F(TableOptionsTest, TheGoldButtonAppliesTheVariantToTheTable) {
    // The links carry the button's change from the menu to the table module. They are removed at
    // the end so that later tests run without them.
    MenuLayers_InstallTableLinks();
    // The table's package holds both variants' CPU ROM images (items 0 and 5 of package 4134).
    mDir.Write("rom.bin", std::string(16, '\xFF'));
    std::string manifest = "first 4134\npackage\n";
    // Items 1 to 4 are written as empty entries to keep the second image at index 5, where the
    // gold variant looks for it.
    for (int item = 0; item <= 5; ++item)
        manifest += item == 0 || item == 5 ? " entry 1 0 rom.bin\n" : " entry 1 0 -\n";
    Open("velmour.rez", manifest + "end\n");
    ASSERT_NE(CResourceManager::Instance()->LoadResource(4134), 0);
    OpenTableOptions(58);
    // The options were opened with a plain table, which has no variants. The real module takes its
    // place before the press, and the press reaches it because the current table is looked up at
    // that moment.
    delete gCurrentTable;
    auto* velmour = new CPBTableVelmour(58);
    gCurrentTable = velmour;
    Press("goldButtonCB");
    EXPECT_EQ(velmour->mGoldMode, 1);
    // A resource id has the package in its upper 16 bits and the item in the lower ones: 4134 is
    // 0x1026, so item 5 is 0x10260005.
    EXPECT_EQ(velmour->mCpuRomRsid, 0x10260005u);
    char name[32];
    // The name follows the variant, so the two cabinets keep their NVRAM in separate files and do
    // not overwrite each other's contents.
    TableRules_NvramName(58, name, sizeof name);
    EXPECT_STREQ(name, "TableGold58");
    Press("goldButtonCB");
    EXPECT_EQ(velmour->mGoldMode, 0);
    EXPECT_EQ(velmour->mCpuRomRsid, 0x10260000u);
    TableRules_NvramName(58, name, sizeof name);
    EXPECT_STREQ(name, "Table58");
    MenuLayers_RemoveTableLinks();
}

} // namespace option_screens_test

namespace option_screens_test {

TEST_F(OptionScreensTest, TheControlsFollowTheInputModeAndTheCabinetNoticeGoesBack) {
    OpenFromOptions(MENU_TYPE_SETTINGS);
    // Mode 0 opens the general controls menu, mode 1 the pad's bindings and mode 2 the keyboard's.
    // Mode 3 opens nothing, so the settings stay and no device is chosen.
    const struct {
        int mode, menu, device;
    } kCases[] = {{0, MENU_TYPE_CONTROLS, -1},
                  {1, MENU_TYPE_KEY_BINDINGS, 0},
                  {2, MENU_TYPE_KEY_BINDINGS, 1},
                  {3, MENU_TYPE_SETTINGS, -1}};
    for (const auto& c : kCases) {
        gInputMode = c.mode;
        // -1 is neither of the two devices, so a press that leaves the device alone can be told
        // from one that picks device 0.
        gBindingDevice = -1;
        Press("OMControlsCB");
        Step();
        EXPECT_EQ(CMenuManager::Instance()->mCurrentState, c.menu) << c.mode;
        EXPECT_EQ(gBindingDevice, c.device) << c.mode;
        // For mode 3 the settings are still on screen; going back from there would lead to the
        // options and end the loop's starting position.
        if (c.menu != MENU_TYPE_SETTINGS) {
            CMenuManager::Instance()->BackToPrevMenu();
            Step();
        }
    }
    gInputMode = 0;
    gBindingDevice = 0;

    Press("OMWhereTablesButtonCB");
    Step();
    ASSERT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_GENERIC_OVERLAY);
    // Searching backwards from position 0 can match at the start alone, so this compares the
    // beginning of the text and leaves the rest free to change.
    EXPECT_EQ(std::string(gGenericOverlay.mainText).rfind("Halvard Duzeriz and Season 7 tables", 0), 0u);
    EXPECT_EQ(gGenericOverlay.mainTextFont, 79);
    Press("GenericOverlayContinueCB");
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_SETTINGS);
}

} // namespace option_screens_test
