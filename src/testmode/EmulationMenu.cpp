/*
 * Builds the switch list for the emulated machine's developer aids, routes controller input to
 * whichever aid is active and draws the aids over the screen. Each line reads and writes an
 * integer flag directly, so the menu, the emulation core and the overlay share state through those
 * flags. HandleInput serves the sound-command testers or the pending reset first and then passes
 * the same event on to the ordinary menu. CoinDoor_DrawOverlay is independent of the menu object
 * and picks what to draw from the flags and from whether the test mode's overlay exists.
 */
#include "testmode/EmulationMenu.h"

#include "boards/SoundCommander2.h"
#include "boards/WpcSound.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuDebug.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "engine/SafeArea.h"
#include "gui/GUIManager.h"
#include "platform/CPCApp.h"
#include "platform/CSoundManager.h"
#include "platform/ControllerButtonMask.h"
#include "platform/SGUIEvent.h"
#include "table/TableGlobals.h"
#include "testmode/TestModeState.h"
#include "testmode/TestLines.h"

#include <cstdio>

int32_t EmuShowScoreData = 0;
int32_t EmuShowStartEnabled = 0;
int32_t EmuResetNow = 0;
int32_t EmuSwitchTest = 0;
int32_t EmuResetPressesLeft = 3;
int32_t EmuStartEnabled = 0;

namespace emulation_menu {

struct Switch {
    const char* format;
    int32_t* flag;
};

// The lines in order; "Emu Sound" is On while the machine is heard.
const Switch kSwitches[CEmulationMenu::kLines] = {
    {"Show Matrixes: %s", &Emu_DebugOptions.ShowMatrixes},
    {"Show Aux DMD: %s", &Emu_DebugOptions.ShowAuxDmd},
    {"Show Score Data: %s", &EmuShowScoreData},
    {"Show Sound Calls: %s", &Emu_DebugOptions.ShowSoundCalls},
    {"Show Sound Channel Info: %s", &Emu_DebugOptions.ShowSoundChannelInfo},
    {"Use Sound Commander: %s", &Emu_DebugOptions.UseSoundCommander},
    {"Use Sound Commander #2: %s", &Emu_DebugOptions.UseSoundCommander2},
    {"Show Display Ram Text: %s", &Emu_DebugOptions.ShowDisplayRamText},
    {"Dump I/O Data: %s", &Emu_DebugOptions.DumpIOData},
    {"Show Start Button Enabled Status: %s", &EmuShowStartEnabled},
    {"Emu Sound: %s", &Emu_DebugOptions.EmuSound},
    {"Emu Reset Now: %s", &EmuResetNow},
    {"Test Goals: %s", &gTestGoals},
    {"Pause for Test Menu: %s", &Emu_DebugOptions.PauseForTestMenu},
    {"Switch Display: %s", &gTestSwitchDisplay},
    {"Switch Test: %s", &EmuSwitchTest},
    {"Coin Door Controls: %s", &gCoinDoorControls},
};

constexpr int kCommanderStep = 50;

// The sound-command testers' buttons: A plays, B and X step by 50, Y clears, the triggers step
// by one (once per press in single-step mode, else every frame while held).
void DriveCommander(const SGUIEvent& e, void (*input)(int step, int action), bool dupes) {
    // The mode is toggled before the triggers are read, so the new mode already applies to the
    // triggers of this same event.
    if (e.mButtonsPressed & BUTTON_RSTICK) SoundCommander.SingleStep = !SoundCommander.SingleStep;
    const uint32_t triggers = SoundCommander.SingleStep ? e.mButtonsPressed : e.mButtonsHeld;
    if (e.mButtonsPressed & BUTTON_A) input(kCommanderStep, 5);
    if (e.mButtonsPressed & BUTTON_B) input(kCommanderStep, 3);
    if (e.mButtonsPressed & BUTTON_X) input(kCommanderStep, 4);
    if (e.mButtonsPressed & BUTTON_Y) input(kCommanderStep, 0);
    if (triggers & BUTTON_LT) input(kCommanderStep, 2);
    if (triggers & BUTTON_RT) input(kCommanderStep, 1);
    // The stick is read as a level and not as a press, so action 6 is sent again for every event
    // that finds it below zero. Only the first tester asks for it.
    if (dupes && e.mRightStickY < 0.0f) input(kCommanderStep, 6);
}

// A position on the 1920 x 1080 reference screen, in pixels of the screen.
void Scaled(float x, float y, float* outX, float* outY) {
    // The reference size is the starting value, so a size the hook does not write gives a scale of
    // one. The results are cut to whole pixels: at 1280 x 720, the point (1430, 100) becomes (953,
    // 66).
    float w = 1920.0f, h = 1080.0f;
    Emu_Platform().screenSize(&w, &h);
    *outX = float(int(x * w / 1920.0f));
    *outY = float(int(y * h / 1080.0f));
}

void Text(float x, float y, const char* text) {
    float sx, sy;
    Scaled(x, y, &sx, &sy);
    Emu_Platform().drawText(sx, sy, text);
}

// Whether the test mode's overlay exists: the GUI manager's TestModeOpen asks whether it stands on
// its stack, and an overlay made alone (as the tests make it) does not.
bool TestModeOpen() {
    return GUIManager::Instance()->mTestModeOverlay != nullptr;
}

} // namespace emulation_menu

CEmulationMenu::CEmulationMenu() {
    using namespace emulation_menu;
    // The safe area has to be worked out before its left and top edges are used to place the menu
    // below.
    Layout_ComputeSafeArea();
    float w = 1920.0f, h = 1080.0f;
    Emu_Platform().screenSize(&w, &h);
    SetX(float(int((float(gSafeArea.left) + 32.0f) * w / 1920.0f)));
    SetY(float(int((float(gSafeArea.top) + 200.0f) * h / 1080.0f)));
    // Camera flying is switched off while this menu is open; the destructor puts the saved value
    // back.
    mSavedCameraFly = gTestCameraFlyEnabled;
    gTestCameraFlyEnabled = 0;
    if (gApp && gApp->mSoundManager) gApp->mSoundManager->StopAmbient();
    Emu_ResetSoundChannels();
    for (const Switch& s : kSwitches) {
        TestToggleLine::Spec spec;
        spec.format = s.format;
        // The lambdas capture this pointer by value, so each line keeps its own flag after the
        // loop has moved on.
        int32_t* flag = s.flag;
        spec.get = [flag] { return *flag; };
        if (flag == &EmuResetNow) {
            // Withdrawing the request gives the count its three presses back.
            spec.set = [](int on) {
                if (EmuResetNow && !on) EmuResetPressesLeft = 3;
                EmuResetNow = on;
            };
        } else {
            spec.set = [flag](int on) { *flag = on; };
        }
        spec.acceptSwitches = false;
        Add<TestToggleLine>(spec)->mLive = 1;
    }
    Finish();
}

// Ends whatever the menu may have left running: both testers are switched off, sound channel 0 is
// stopped and an unfinished reset is dropped with its count back at three. PauseForTestMenu goes
// back to 1 because a confirmed reset clears it. The display switches are not touched, so their
// overlays outlive the menu.
CEmulationMenu::~CEmulationMenu() {
    gTestCameraFlyEnabled = mSavedCameraFly;
    SoundCommander.Current = 0;
    Emu_StopSoundChannel(0);
    SoundCommander2_Input(50, 0);
    Emu_DebugOptions.UseSoundCommander = 0;
    Emu_DebugOptions.UseSoundCommander2 = 0;
    EmuResetNow = 0;
    Emu_DebugOptions.PauseForTestMenu = 1;
    EmuResetPressesLeft = 3;
}

int CEmulationMenu::HandleInput(SGUIEvent* event) {
    using namespace emulation_menu;
    // Only one of the three takes the event, in this order: with both testers on, the first one
    // gets it, and a pending reset does not count presses while a tester is on.
    if (Emu_DebugOptions.UseSoundCommander) {
        DriveCommander(*event, SoundCommander_OnInput, true);
    } else if (Emu_DebugOptions.UseSoundCommander2) {
        DriveCommander(*event, SoundCommander2_Input, false);
    } else if (EmuResetNow) {
        // The count runs 3, 2, 1, 0 and the reset happens on the third press. The request is
        // tested before the event reaches TestMenu, so a press that switches it on there is not
        // counted.
        if (event->mButtonsPressed & BUTTON_A) --EmuResetPressesLeft;
        if (EmuResetPressesLeft <= 0) {
            // The request and its count are put back before Emu_Reset, so the next event does not
            // find a reset still pending.
            EmuResetPressesLeft = 3;
            EmuResetNow = 0;
            Emu_DebugOptions.PauseForTestMenu = 0;
            Emu_Reset();
        }
    }
    // A hidden menu does not step its lines, but the testers and the reset above have already had
    // the event.
    if (!mVisible) return 3;
    return TestMenu::HandleInput(event);
}

int CEmulationMenu::Render() {
    if (mVisible) TestMenu::Render();
    return 1;
}

int CoinDoor_DrawOverlay() {
    using namespace emulation_menu;
    const EmuPlatformHooks& p = Emu_Platform();
    p.setDrawColour(255, 255, 255);
    p.selectDebugTextStyle();
    p.setTextFlags(0);
    p.setTextColour(255, 255, 255);
    float x, y;
    if (EmuShowStartEnabled) {
        char line[64];
        std::snprintf(line, sizeof line, "Start Enabled: %s", EmuStartEnabled ? "Yes" : "No");
        Text(1430, 100, line);
    }
    // The coin door's state is the test mode's to show: in play, over the pause menu or over the
    // front end's screens it would sit on top of what the player reads.
    if (gCoinDoorControls && TestModeOpen()) Text(1430, 55, "Coin Door Controls On");
    if (Emu_DebugOptions.ShowSoundCalls) {
        Scaled(1480, 160, &x, &y);
        Emu_DrawSoundHistory(x, y);
    }
    // Channel information, score data and display RAM text are drawn only without the test mode's
    // overlay, and this branch then returns. The tester and reset panels below need the overlay.
    if (!TestModeOpen()) {
        if (Emu_DebugOptions.ShowSoundChannelInfo) {
            Scaled(1480, 500, &x, &y);
            Emu_DrawSoundChannels(x, y);
        }
        if (EmuShowScoreData) {
            Scaled(50, 300, &x, &y);
            Emu_DrawGameStatus(x, y);
        }
        // The hook is a pointer that may be unset, so it is tested before the call.
        if (Emu_DebugOptions.ShowDisplayRamText && EmuHW.DrawInfoText) {
            p.setTextFlags(0);
            Scaled(50, 250, &x, &y);
            EmuHW.DrawInfoText(x, y);
        }
        return 1;
    }
    if (Emu_DebugOptions.UseSoundCommander || Emu_DebugOptions.UseSoundCommander2) {
        // The first tester wins when both are on, matching the order in HandleInput, so the panel
        // shown belongs to the tester that gets the buttons.
        const bool first = Emu_DebugOptions.UseSoundCommander != 0;
        float w, h;
        Scaled(550, 500, &x, &y);
        // Scaled serves for sizes as well as positions: 1200 x 380 becomes 800 x 253 on a 1280 x
        // 720 screen.
        Scaled(1200, first ? 380 : 340, &w, &h);
        Emu_DebugFillRect(x, y, 0x000000, w, h);
        p.setDrawColour(255, 255, 255);
        Scaled(600, 500, &x, &y);
        if (first)
            SoundCommander_Draw(x, y);
        else
            SoundCommander2_Draw(x, y);
    }
    if (EmuResetNow) {
        float X, Y, inset, unused;
        Scaled(600, 500, &X, &Y);
        Scaled(50, 0, &inset, &unused);
        Emu_DebugFillRect(X - inset, Y, 0x000000, 900, 100);
        p.setDrawColour(255, 255, 255);
        p.drawText(X, Y, "** RESET EMU NOW? **");
        char line[64];
        std::snprintf(line, sizeof line, "Press A Button %d more times to reset", int(EmuResetPressesLeft));
        p.drawText(X, Y + 2.0f * p.lineHeight(), line);
    }
    return 1;
}
