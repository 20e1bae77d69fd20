// The coin door of an emulated machine and the operator menu that leads to it.

#include "menus/screens/CoinDoor.h"

#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "boards/BoardCommon.h"
#include "engine/LocalisedStrings.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/TableCatalogue.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/screens/PauseMenu.h"
#include "objects/PBObjectGlobals.h"
#include "platform/CPCApp.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "platform/KeyboardMouse.h"
#include "table/CPBTable.h"
#include "table/PBObjectClasses.h"
#include "table/TableGlobals.h"

#include <initializer_list>

// Two switch numbers packed in one value for the tables of OwnSwitchTable: bits 8 to 15 hold the
// Next switch and the low byte the Previous switch. For example 0x1716 means switch 0x17 for Next
// and 0x16 for Previous. A byte of 0 means no switch.
int32_t gCoinDoorServiceSwitches = 0;

namespace coin_door {

// A press lasts several frames, since a callback only sets a counter and ServePulse holds the
// button down while counting it to zero.
constexpr uint8_t kPulseFrames = 5;
constexpr uint8_t kLongScoreResetFrames = 60;
// Image for an indicator that is off; the next id is the same indicator switched on.
constexpr RSID kIndicatorFirst = 0x20F00000;
constexpr int kWarningFont = 79;

bool TableIn(std::initializer_list<int> ids) {
    for (int id : ids)
        if (id == gCurrentTableId) return true;
    return false;
}

// Tables whose own service switches the Next and Previous buttons press.
bool OwnSwitchTable() {
    // These ids and those of RemappedTable must not overlap: ServePulse tests the remapped list
    // first, so a table in both would never reach its own switches.
    return TableIn({44, 48, 77, 87, 97, 110});
}

// Tables whose buttons stand for other service flags.
bool RemappedTable() {
    return TableIn({47, 56, 100});
}

int DoorType() {
    // Without a loaded table the door counts as the 4-button type, so callers need no null test.
    return gCurrentTable ? gCurrentTable->GetCoinDoorType() : kPBCoinDoor4Button;
}

void Door(int open) {
    // The emulator's entry points are function pointers that may be unset; Door, Hook and Buttons
    // then do nothing.
    if (EmuHW.SetCoinDoorOpen) EmuHW.SetCoinDoorOpen(open);
}

void Hook(int on) {
    if (EmuHW.CoinDoorHook) EmuHW.CoinDoorHook(on);
}

// One frame of the service buttons: start, coin, escape, down, up, enter, door toggle.
void Buttons(int start, int escape, int down, int up, int enter) {
    // Coin and door toggle are always passed as 0; the door is moved through Door instead.
    if (EmuHW.SetServiceButtons) EmuHW.SetServiceButtons(start, 0, escape, down, up, enter, 0);
}

void SaveNvram() {
    // Skipped for a table that is not emulated.
    if (gCurrentTable && gEmulatedTable) gCurrentTable->SaveNvramBackup();
}

GUICoinDoorScreen* OpenDoor() {
    // Null whenever the current screen is not a coin door, so a button callback arriving on
    // another screen changes nothing.
    return dynamic_cast<GUICoinDoorScreen*>(CMenuManager::Instance()->mCurrentUI);
}

void BackToPrevMenu() {
    CMenuManager::Instance()->BackToPrevMenu();
}

void Next(void*) {
    if (GUICoinDoorScreen* door = OpenDoor()) door->mNextPulse = kPulseFrames;
}

void Previous(void*) {
    if (GUICoinDoorScreen* door = OpenDoor()) door->mPreviousPulse = kPulseFrames;
}

void Enter(void*) {
    if (GUICoinDoorScreen* door = OpenDoor()) door->mEnterPulse = kPulseFrames;
}

void Exit(void*) {
    if (GUICoinDoorScreen* door = OpenDoor()) door->mExitPulse = kPulseFrames;
}

void ScoreReset(void*) {
    // Table 108 needs the button held for 60 frames, where the others get 5.
    if (GUICoinDoorScreen* door = OpenDoor())
        door->mScoreResetPulse = gCurrentTableId == 108 ? kLongScoreResetFrames : kPulseFrames;
}

void CloseDoor(void*) {
    // Only requests the closing. ServePulse lets this pulse run out first and then starts the
    // sequence that leaves the screen, whereas the table menu is made visible at once.
    if (GUICoinDoorScreen* door = OpenDoor()) {
        door->mClosePulse = kPulseFrames;
        door->mCloseRequested = 1;
    }
    if (GUIControlBase* menu = GUIManager::Instance()->FindControlByName("TableMenuScreen")) menu->SetVisible(1);
}

void FactoryReset(void*) {
    GUICoinDoorScreen* door = OpenDoor();
    if (!door) return;
    // The restart takes time, so state 1 waits for it before the door is opened again. No pulses
    // are served meanwhile, because Update steps the sequence instead.
    if (gCurrentTable) gCurrentTable->RestartMachine(1);
    door->mSequenceState = 1;
}

void ToggleMode(void*) {
    OperatorMenu_ToggleMode();
}

void EnterDipMenu(void*) {
    CMenuManager::Instance()->SetNextState(MENU_TYPE_DIP_SWITCHES);
}

void ShowIndicator(const char* graphic, int on) {
    if (GUIControlBase* g = GUIManager::Instance()->FindControl(kGUIGraphic, graphic))
        g->SetRSID(kIndicatorFirst + RSID(on ? 1 : 0));
}

} // namespace coin_door

GUICoinDoorScreen::GUICoinDoorScreen() = default;

void GUICoinDoorScreen::ServePulse() {
    using namespace coin_door;
    const bool remapped = RemappedTable(), ownSwitches = OwnSwitchTable();
    // A switch stays pressed while frames remain and is released on the frame that brings the
    // counter to 0. Numbers of 0 are ignored.
    auto pressSwitch = [](int number, uint8_t pulseLeft) {
        if (number > 0) Emu_SetSwitch(number, pulseLeft > 0 ? 1 : 0);
    };
    // One pulse is served per frame, in the order of this chain. A pulse further down is not
    // counted while it waits, so pressing Next and Enter together yields a full Next press and
    // then a full Enter press.
    if (mClosePulse) {
        if (--mClosePulse == 0) {
            // Without a close request, the end of this pulse opens the door; with one, it begins
            // the closing sequence in state 3.
            if (!mCloseRequested) {
                Door(1);
            } else {
                mSequenceState = 3;
                mSequenceTimer = 0;
                // Eight, not seven: the timer starts at 0, so the first pass through StartClosing
                // uses up one count before any escape press is sent.
                mRepeatCounter = 8;
                Hook(1);
            }
        }
        Buttons(0, 0, 0, 0, 0);
    } else if (mNextPulse) {
        // Counted down before use, so 5 becomes 4, 3, 2, 1 and 0: an own switch is pressed for
        // four frames and released on the fifth. The service flags are set on all five and cleared
        // by a later frame.
        --mNextPulse;
        if (remapped)
            Buttons(0, 0, 0, 0, 1);
        else if (ownSwitches)
            pressSwitch((gCoinDoorServiceSwitches >> 8) & 0xFF, mNextPulse), Buttons(0, 0, 0, 0, 0);
        else
            Buttons(0, 0, 0, 1, 0);
    } else if (mPreviousPulse) {
        --mPreviousPulse;
        if (remapped)
            Buttons(0, 1, 0, 0, 0);
        else if (ownSwitches)
            pressSwitch(gCoinDoorServiceSwitches & 0xFF, mPreviousPulse), Buttons(0, 0, 0, 0, 0);
        else
            Buttons(0, 0, 1, 0, 0);
    } else if (mScoreResetPulse) {
        --mScoreResetPulse;
        Buttons(1, 0, 0, 0, 0);
    } else if (mEnterPulse) {
        --mEnterPulse;
        if (remapped)
            Buttons(0, 0, 1, 0, 0);
        else
            Buttons(0, 0, 0, 0, 1);
    } else if (mExitPulse) {
        --mExitPulse;
        if (remapped)
            Buttons(0, 0, 0, 0, 0);
        else if (ownSwitches)
            Buttons(1, 0, 0, 0, 0);
        else
            Buttons(0, 1, 0, 0, 0);
    } else {
        // Idle frames send all flags as 0, which releases whichever button the last pulse held.
        Buttons(0, 0, 0, 0, 0);
    }
}

void GUICoinDoorScreen::ShowUpDown() {
    if (coin_door::DoorType() != kPBCoinDoorUpDown || !gEmulatedTable) return;
    auto* button = static_cast<GUIButtonGeneric*>(GUIManager::Instance()->FindControl(kGUIButton, "UpDownButton"));
    if (!button) return;
    int state = Board_GetUpDownState();
    // Tables 64 and 109 report the opposite sense, so the state is inverted to show the right
    // picture.
    if (gCurrentTableId == 64 || gCurrentTableId == 109) state = !state;
    button->SetRSID(state ? 0x212B : 0x2131);
    // The pressed picture has to follow the normal one, or the button would show the other
    // position while held.
    button->mPressRSID = state ? 0x212C : 0x2132;
}

void GUICoinDoorScreen::StartClosing() {
    using namespace coin_door;
    const int type = DoorType();
    // A next state other than 0 means that this machine only needs a timed wait after its door
    // closes; 0 leads to the escape presses further down.
    int timer = 0, next = 0;
    if (type == kPBCoinDoorUpDown) {
        timer = gCurrentTableId == 64 ? 9000 : 1000;
        next = 4;
    } else if (type == kPBCoinDoor3Button) {
        timer = 8000;
        next = 6;
    } else if (type == kPBCoinDoorDipSwitch) {
        timer = 10000;
        next = 5;
    } else if (TableIn({44, 47, 48, 56, 77, 87, 97, 100, 110})) {
        // The ids tested here are exactly those of OwnSwitchTable and RemappedTable combined. A
        // 4-button table added to either list but not here would get the escape presses instead of
        // this wait.
        timer = 3000;
        next = 5;
    }
    if (next) {
        Door(0);
        mSequenceTimer = timer;
        mSequenceState = next;
        // The memory is saved before the reset, so the backup holds what the operator set. States
        // 4 to 6 then only wait before leaving the screen.
        SaveNvram();
        if (gEmulatedTable) Emu_Reset();
        return;
    }
    // A 4-button machine: seven escape presses leave its service menu, then the door closes.
    Buttons(0, mSequenceTimer > 200 ? 1 : 0, 0, 0, 0);
    // Each round lasts 300 ms, with escape held while more than 200 remain and released for the
    // rest, so the machine sees separate presses. The counter goes from 8 to 7 at once and then
    // drops by one per round, reaching 0 after seven presses.
    mSequenceTimer -= gFrameTimeMs;
    if (mSequenceTimer > 0) return;
    mSequenceTimer = 300;
    if (--mRepeatCounter > 0) return;
    Door(0);
    // Table 72 waits two more seconds and saves its memory only after that, in state 7. Other
    // tables reaching this point save and leave right away.
    if (gCurrentTableId == 72) {
        mSequenceTimer = 2000;
        mSequenceState = 7;
    } else {
        mSequenceState = 0;
        SaveNvram();
        BackToPrevMenu();
    }
    Hook(0);
}

void GUICoinDoorScreen::StepSequence() {
    using namespace coin_door;
    switch (mSequenceState) {
    case 1:
        // Stays here until the restart has finished; without a table there is nothing to wait for.
        if (!gCurrentTable || gCurrentTable->mRestartState == 0) mSequenceState = 2;
        break;
    case 2:
        Door(1);
        mSequenceState = 0;
        break;
    case 3:
        StartClosing();
        break;
    case 4:
    case 5:
    case 6:
    case 7:
        // Shared wait of the closing states, counted in milliseconds of frame time. Only state 7
        // still has to save, as the others did so in StartClosing.
        mSequenceTimer -= gFrameTimeMs;
        if (mSequenceTimer > 0) break;
        mSequenceTimer = 0;
        if (mSequenceState == 7) SaveNvram();
        mSequenceState = 0;
        BackToPrevMenu();
        break;
    default:
        mSequenceState = 0;
        break;
    }
}

int GUICoinDoorScreen::Update() {
    if (!mActive) return 1;
    // Pulses and sequence exclude each other: while a sequence runs, button presses are kept in
    // their counters and served once the state is 0 again.
    if (mSequenceState == 0) {
        ServePulse();
        ShowUpDown();
    } else {
        StepSequence();
    }
    return GUIComponentScreen::Update();
}

GUIUserInterface* CreateCoinDoorScreen() {
    return new GUICoinDoorScreen();
}

int CoinDoor_Setup(GUIUserInterface*) {
    using namespace coin_door;
    // Opening the door turns operator mode on, even when the menu's switch was not used.
    gOperatorMode = 1;
    if (gApp && gApp->mSoundManager) gApp->mSoundManager->StopAmbient();
    if (gCurrentTable) {
        if (gCurrentTable->mGameCamera) gCurrentTable->mGameCamera->Deactivate();
        gCurrentTable->SelectDefaultCamera(9, 0);
        SetCameraControlAxes(0.0f, -0.5f, -1.0f, 1.0f);
    }
    GUIManager* gui = GUIManager::Instance();
    // The order matches the text tables below: escape, previous, next, enter. Index 1 therefore
    // receives "Left Flipper" and index 2 "Right Flipper".
    GUIControlBase* buttons[4] = {
        gui->FindControl(kGUIButton, "CoinEscapeButton"), gui->FindControl(kGUIButton, "CoinPrevButton"),
        gui->FindControl(kGUIButton, "CoinNextButton"), gui->FindControl(kGUIButton, "CoinEnterButton")};
    const char* const* texts = nullptr;
    static const char* const kFlipperTexts[4] = {"Start", "Left Flipper", "Right Flipper", "Enter"};
    static const char* const kShortTexts[4] = {"Start", "Left", "Right", "Enter"};
    if (TableIn({44, 48, 77, 87, 97, 100, 110}))
        texts = kFlipperTexts;
    else if (TableIn({35, 56}))
        texts = kShortTexts;
    // Tables in neither list keep the texts the buttons already have.
    if (!texts) return 1;
    for (int i = 0; i < 4; ++i)
        if (buttons[i]) buttons[i]->SetText(texts[i]);
    if (texts == kFlipperTexts) {
        // Only the two middle buttons change fonts, as they carry the long flipper texts.
        for (int i = 1; i <= 2; ++i) {
            auto* button = static_cast<GUIButtonGeneric*>(buttons[i]);
            if (!button) continue;
            button->SetFont(79);
            button->SetSelectedFont(85);
        }
    }
    return 1;
}

void OperatorMenu_ToggleMode() {
    // Turning the mode off happens at once, together with a machine restart. Turning it on only
    // opens the warning; the flag changes in OperatorMenu_ConfirmMode.
    if (gOperatorMode) {
        gOperatorMode = 0;
        if (gCurrentTable) gCurrentTable->RestartMachine(0);
        OperatorMenu_Refresh();
        return;
    }
    // \x92 is the apostrophe in Windows-1252. A hex escape swallows every hex digit after it, so
    // it works here because an "s" follows; before a letter from a to f the string would have to
    // be split.
    GenericOverlay_SetMessage("",
                              "Changing any Operator\x92s Menu option from the default settings will not allow you to "
                              "achieve any goals, high scores, or post to the Leaderboards.",
                              0, 3);
    GenericOverlay_SetMainTextFont(coin_door::kWarningFont);
    GenericOverlay_SetCallbacks(nullptr, OperatorMenu_ConfirmMode, nullptr, OperatorMenu_ConfirmMode);
    CMenuManager::Instance()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
    // The mode is still off at this point, so the indicator keeps its old state until the warning
    // is confirmed.
    OperatorMenu_Refresh();
}

void OperatorMenu_ConfirmMode(void*) {
    // The flag is set before the restart and the refresh, so both run with the new mode. Going
    // back then closes the warning.
    gOperatorMode = 1;
    if (gCurrentTable) gCurrentTable->RestartMachine(0);
    OperatorMenu_Refresh();
    CMenuManager::Instance()->BackToPrevMenu();
}

void OperatorMenu_Refresh() {
    using namespace coin_door;
    GUIManager* gui = GUIManager::Instance();
    // Each indicator is touched only if its button is found, so one refresh serves menus with
    // different sets of buttons.
    if (gui->FindControl(kGUIButton, "OperatorsMenuMode")) ShowIndicator("OperatorModeGraphic", gOperatorMode);
    if (gui->FindControl(kGUIButton, "BallControlButton")) ShowIndicator("BallControlGraphic", gBallControlMode);
    if (GUIControlBase* logo = gui->FindControl(kGUIGraphic, "TableMenuLogoPro")) SetTableLogoRSID(logo, gCurrentTableId);
    // Fades the coin door button to half while operator mode is off; this changes its look only,
    // not whether it can be pressed.
    if (auto* door = static_cast<GUIButtonGeneric*>(gui->FindControl(kGUIButton, "CoinDoorButton")))
        door->mAlpha = gOperatorMode ? 1.0f : 0.5f;
    if (gCurrentTable && gui->FindControl(kGUIButton, "TiltMeterButton"))
        ShowIndicator("TiltMeterGraphic", gTiltMeterDisplay);
}

int OperatorMenu_Setup(GUIUserInterface* ui) {
    using namespace coin_door;
    if (!ui || !TableIn({38, 69, 78, 90, 95, 96, 111, 112})) return 1;
    // These tables' operator menus offer neither operator mode nor the coin door: the other
    // buttons move up into the free places.
    auto find = [ui](const char* name) { return ui->FindControl(kGUIButton, name); };
    GUIControlBase* mode = find("OperatorsMenuMode");
    GUIControlBase* door = find("CoinDoorButton");
    GUIControlBase* ball = find("BallControlButton");
    GUIControlBase* view = find("TableViewButton");
    GUIControlBase* tilt = find("TiltMeterButton");
    GUIControlBase* tips = find("IFPAProTipsButton");
    // All positions are read before anything moves, because the moves form a chain: tilt goes to
    // the mode button's place and ball to the place tilt had. Reading tilt's position after its
    // move would put ball on top of it.
    CVector2 modeAt{}, doorAt{}, viewAt{}, tiltAt{};
    if (mode) mode->GetPosition(&modeAt);
    if (door) door->GetPosition(&doorAt);
    if (view) view->GetPosition(&viewAt);
    if (tilt) tilt->GetPosition(&tiltAt);
    // Each move needs both controls, since a missing one leaves its position at zero and would
    // send the other to the origin.
    if (ball && tilt) ball->SetPosition(tiltAt);
    if (tilt && mode) tilt->SetPosition(modeAt);
    if (view && door) view->SetPosition(doorAt);
    if (tips && view) tips->SetPosition(viewAt);
    for (GUIControlBase* hide : {mode, door, find("HelpButton")})
        if (hide) hide->SetActiveAndVisible(0);
    // Table 38 also goes without the tips button, even though it was just given a new place.
    if (tips && gCurrentTableId == 38) tips->SetActiveAndVisible(0);
    return 1;
}

int TableView_Setup(GUIUserInterface*) {
    // Hides the table menu while the table is viewed; CloseDoor is one place that makes the same
    // control visible again.
    if (GUIControlBase* menu = GUIManager::Instance()->FindControlByName("TableMenuScreen")) menu->SetVisible(0);
    return 1;
}

void RegisterCoinDoorCallbacks() {
    using namespace coin_door;
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("PROCoinNextCB", nullptr, Next);
    gui->RegisterPressCallback("PROCoinPrevCB", nullptr, Previous);
    // The up/down button shares the handler of Previous, so on a table in neither special list it
    // sends the down flag for five frames.
    gui->RegisterPressCallback("PROCoinUpDownCB", nullptr, Previous);
    gui->RegisterPressCallback("PROCoinEnterCB", nullptr, Enter);
    gui->RegisterPressCallback("PROCoinExitCB", nullptr, Exit);
    gui->RegisterPressCallback("PROCoinScoreResetCB", nullptr, ScoreReset);
    gui->RegisterPressCallback("PROCloseDoorCB", nullptr, CloseDoor);
    gui->RegisterPressCallback("PROCoinResetCB", nullptr, FactoryReset);
    gui->RegisterPressCallback("ProOpMenuToggleCB", nullptr, ToggleMode);
    gui->RegisterPressCallback("PROCoinEnterDipMenuCB", nullptr, EnterDipMenu);
}

void PauseAndCoinDoor_RegisterCallbacks() {
    RegisterCoinDoorCallbacks();
    RegisterPauseMenuCallbacks();
}
