#pragma once

#include "menus/components/GUIComponentScreen.h"

#include <cstdint>

// The coin-door screens (menus 66 to 69): the buttons inside an emulated machine's coin door.
// Each button press becomes a press of the machine's service buttons that lasts a few frames; one
// press is served per frame, in the order close, next, previous, score reset, enter, exit.
// Closing the door runs the machine's closing sequence and goes back to the previous menu.
class GUICoinDoorScreen : public GUIComponentScreen {
public:
    GUICoinDoorScreen();
    int Update() override;

    uint8_t mClosePulse = 5;
    uint8_t mNextPulse = 0;
    uint8_t mPreviousPulse = 0;
    uint8_t mEnterPulse = 0;
    uint8_t mExitPulse = 0;
    uint8_t mScoreResetPulse = 0;
    uint8_t mCloseRequested = 0;
    int32_t mSequenceState = 0; // 0 idle, 1 to 7 the restart and closing steps
    int32_t mSequenceTimer = 0; // ms
    int32_t mRepeatCounter = 0;

private:
    void ServePulse();
    void StepSequence();
    void StartClosing();
    void ShowUpDown();
};

// The emulated matrix switches that the Next (high byte) and Previous (low byte) buttons press on
// the tables that have their own service switches; set by the board set-up (0: none).
extern int32_t gCoinDoorServiceSwitches;

// Operator mode: the operator menu's toggle (after a warning when it is being switched on), the
// overlay's confirmation, and the refresh of the operator menu's indicators.
void OperatorMenu_ToggleMode();
void OperatorMenu_ConfirmMode(void* object);
void OperatorMenu_Refresh();
void RegisterCoinDoorCallbacks();
