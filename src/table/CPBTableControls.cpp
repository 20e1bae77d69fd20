// The player's controls on the table: the bindings of flippers, plunger, launch button and
// nudge against the current player's pad and the keyboard, and the nudge that shakes the table,
// pushes the balls, rumbles the pad and counts towards a tilt.

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "platform/ControllerState.h"
#include "platform/FrameTiming.h"
#include "platform/ProgramEntry.h"
#include "scene/CStaticActor.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"
#include "table/TableSound.h"

#include <cmath>

namespace pb_table_controls {

// Nudge state kept between frames.
struct NudgeState {
    float previousX, previousY;
    float shakeX, shakeY;
    float previousShakeX, previousShakeY;
    float soundSum;
    int32_t soundCooldown;
    float rumbleLevel;
    int32_t rumbleTimer;
    int32_t tiltHoldoff; // frames
    int32_t blinkTimer;
};
NudgeState gNudge = {};

// The pad the current player plays with. The keyboard's record is no pad: it holds the buttons
// that the menu keys stand for in the menus (Enter for A, Backspace for B, Escape for start), and
// a keyboard player's table actions come from the key bindings alone; read as a pad it would make
// an Enter pressed for a list or a screen over the table launch the ball (A is the pad's launch
// button) and a Backspace lock the camera.
const ControllerState& PadOfCurrentPlayer() {
    static const ControllerState kIdle = {};
    const CPBTable* t = gCurrentTable;
    if (!t) return kIdle;
    const int index = CPBPlayerInfo::Instance()->GetControllerIndex(t->mCurrentPlayer);
    if (index < 0 || index >= kControllerSlots || index == kSlotKeyboard) return kIdle;
    return gControllers[index];
}

bool IsPad(uint32_t binding) {
    return (binding & kBindingPad) != 0;
}

bool IsKey(uint32_t binding) {
    return (binding & kBindingKey) != 0;
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The change of a stick value that pushes: towards the centre gives nothing, and never more
// than the value itself.
float Push(float value, float& previous) {
    float d = value - previous;
    if ((d > 0.0f && value <= 0.0f) || (d < 0.0f && value >= 0.0f)) d = 0.0f;
    if (std::fabs(d) > std::fabs(value)) d = value;
    previous = value;
    return d;
}

} // namespace pb_table_controls

void TableNudge_Reset() {
    pb_table_controls::gNudge = {};
}

// ---------------------------------------------------------------------------------------------
// Bindings
// ---------------------------------------------------------------------------------------------

// A pad's buttons and the keys are read as the update step took them (mHeld, the key-down table):
// as they were at the time the step stands for, so that a press between two drawn frames is held
// for the steps it spans.
int CPBTable::IsInputHeld(uint32_t binding) {
    using namespace pb_table_controls;
    if (IsPad(binding)) return (PadOfCurrentPlayer().mHeld & binding & 0xFFFF) ? 1 : 0;
    if (IsKey(binding)) return gKeyDown[binding & 0xFF] ? 1 : 0;
    return 0;
}

int CPBTable::IsInputBeyond(uint32_t binding, float threshold) {
    using namespace pb_table_controls;
    if (IsPad(binding)) {
        const ControllerState& pad = PadOfCurrentPlayer();
        const uint32_t bits = binding & 0xFFFF;
        if (bits == kBindingLeftTrigger || bits == kBindingRightTrigger) {
            const float trigger = bits == kBindingLeftTrigger ? pad.mLeftTrigger : pad.mRightTrigger;
            return (pad.mHeld & bits) && trigger >= threshold ? 1 : 0;
        }
        return (pad.mHeld & bits) ? 1 : 0;
    }
    if (IsKey(binding)) return gKeyDown[binding & 0xFF] ? 1 : 0;
    return 0;
}

int CPBTable::WasInputPressed(uint32_t binding) {
    using namespace pb_table_controls;
    if (IsPad(binding)) {
        const ControllerState& pad = PadOfCurrentPlayer();
        return (pad.mHeldChanged & pad.mHeld & binding & 0xFFFF) ? 1 : 0;
    }
    if (IsKey(binding)) return gKeyDown[binding & 0xFF] && !gKeyDownPrev[binding & 0xFF] ? 1 : 0;
    return 0;
}

namespace pb_table_controls {

const PBSaveImage& Save() {
    return *CPBSaveData::Image();
}

int Held(int action) {
    return CPBTable::IsInputHeld(Save().padBindings[action]) ||
                   CPBTable::IsInputHeld(Save().keyBindings[action])
               ? 1
               : 0;
}

int Beyond(int action) {
    const float threshold = Save().flipperThreshold;
    return CPBTable::IsInputBeyond(Save().padBindings[action], threshold) ||
                   CPBTable::IsInputBeyond(Save().keyBindings[action], threshold)
               ? 1
               : 0;
}

int Pressed(int action) {
    return CPBTable::WasInputPressed(Save().padBindings[action]) ||
                   CPBTable::WasInputPressed(Save().keyBindings[action])
               ? 1
               : 0;
}

} // namespace pb_table_controls

int CPBTable::IsLeftFlipperHeld(const void*) {
    return pb_table_controls::Held(kActionLeftFlipper);
}
int CPBTable::IsRightFlipperHeld(const void*) {
    return pb_table_controls::Held(kActionRightFlipper);
}
int CPBTable::IsLeftFlipperBeyond(const void*) {
    return pb_table_controls::Beyond(kActionLeftFlipper);
}
int CPBTable::IsRightFlipperBeyond(const void*) {
    return pb_table_controls::Beyond(kActionRightFlipper);
}
int CPBTable::WasLeftFlipperPressed(const void*) {
    return pb_table_controls::Pressed(kActionLeftFlipper);
}
int CPBTable::WasRightFlipperPressed(const void*) {
    return pb_table_controls::Pressed(kActionRightFlipper);
}

int CPBTable::ReadNudgeInput(float* x, float* y) {
    using namespace pb_table_controls;
    if (!x || !y) return 1;
    const PBSaveImage& s = Save();
    const uint32_t left = s.padBindings[kActionNudgeLeft];
    if (IsPad(left)) {
        const ControllerState& pad = PadOfCurrentPlayer();
        if (left & kBindingSecondStick) {
            *x = pad.mRightStick[0];
            *y = pad.mRightStick[1];
        } else if (left & kBindingFirstStick) {
            *x = pad.mLeftStick[0];
            *y = pad.mLeftStick[1];
        } else {
            if (WasInputPressed(left)) *x = -1.0f;
            if (WasInputPressed(s.padBindings[kActionNudgeRight])) *x = 1.0f;
            if (WasInputPressed(s.padBindings[kActionNudgeUp])) *y = -1.0f;
            if (WasInputPressed(s.padBindings[kActionNudgeDown])) *y = 1.0f;
        }
    }
    if (IsInputHeld(s.keyBindings[kActionNudgeLeft]))
        *x = -1.0f;
    else if (IsInputHeld(s.keyBindings[kActionNudgeRight]))
        *x = 1.0f;
    if (IsInputHeld(s.keyBindings[kActionNudgeUp]))
        *y = -1.0f;
    else if (IsInputHeld(s.keyBindings[kActionNudgeDown]))
        *y = 1.0f;
    if (s.nudgeInverse) *x = -*x;
    return 1;
}

int CPBTable::GetPlungerInput(float* amount) {
    using namespace pb_table_controls;
    if (!amount) return 1;
    if (Held(kActionLaunch)) {
        *amount = 0.025f;
        return 0;
    }
    const uint32_t plunger = Save().padBindings[kActionPlunger];
    const ControllerState& pad = PadOfCurrentPlayer();
    if (IsPad(plunger) && (plunger & kBindingFirstStick)) {
        *amount = pad.mLeftStick[1];
        return 1;
    }
    if (IsPad(plunger) && (plunger & kBindingSecondStick)) {
        *amount = pad.mRightStick[1];
        return 1;
    }
    if (Held(kActionPlunger)) {
        *amount = 0.025f;
        return 0;
    }
    *amount = 0.0f;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Nudge and tilt
// ---------------------------------------------------------------------------------------------

int CPBTable::UpdateNudge() {
    using namespace pb_table_controls;
    if (mGameState == kPBGameNone) return 1;
    NudgeState& n = gNudge;
    const int frameMs = gFrameTimeMs;

    // 1 to 5.
    gTableMotionX = gTableMotionY = 0.0f;
    float x = 0.0f, y = 0.0f;
    ReadNudgeInput(&x, &y);
    float dx = Push(x, n.previousX);
    const float dy = Push(y, n.previousY);
    const float dyFlipped = -dy;
    const PBTableOptionRecord* options = CPBSaveData::TableOptions(mTableId);
    if (options && options->mirror) dx = -dx;
    gNudgeBallX = -(gNudgeBallFactor * dx);
    gNudgeBallY = -(gNudgeBallFactor * dyFlipped);
    const float nx = (std::fabs(dx) * 2.0f + 0.2f) * dx;
    const float ny = (std::fabs(dyFlipped) * 2.0f + 0.2f) * dyFlipped;

    // 6. The nudge sound follows a push that has ended.
    if (n.soundCooldown > 0) {
        n.soundCooldown -= frameMs;
    } else {
        const float push = std::fabs(nx) + std::fabs(ny);
        if (push > 0.0f) {
            n.soundSum += push;
        } else {
            if (n.soundSum > 0.1f) {
                int i = static_cast<int>((n.soundSum - 0.25f) * 2.5f);
                i = i < 0 ? 0 : (i > 4 ? 4 : i);
                TableSound_PlayScaled(i + 2, 1.0f);
                n.soundCooldown = (i + 1) * 100;
            }
            n.soundSum = 0.0f;
        }
    }

    // 7, 8. Shake and tilt meter.
    const float k = gShakeSpring * -0.02f;
    const float sx = k * n.shakeX, sy = k * n.shakeY;
    const float ax = sx + gNudgeForce * nx, ay = sy + gNudgeForce * ny;
    gShakeVelX = (ax * gNudgeForce + gShakeVelX) * gShakeDamping;
    gShakeVelY = (ay * gNudgeForce + gShakeVelY) * gShakeDamping;
    const float meterX = ax * 0.1f, meterY = ay * 0.07f;
    gTiltMeter += meterX > meterY ? meterX : meterY;
    const bool tiltOff = mTiltDisabled != 0;
    const bool tiltDue =
        gTiltMeter >= gTiltThreshold && ((!tiltOff && gTiltSuppressed == 0) || gGameMode == 5);

    // 9.
    n.shakeX = Clamp(n.shakeX + gShakeVelX, -100.0f, 100.0f);
    n.shakeY = Clamp(n.shakeY + gShakeVelY, -100.0f, 100.0f);

    // 10. Rumble.
    if (n.rumbleTimer > 0) {
        n.rumbleTimer -= frameMs;
        if (n.rumbleTimer <= 0) n.rumbleLevel = 0.0f;
    }
    const float m = std::fabs(sx) > std::fabs(sy) ? std::fabs(sx) : std::fabs(sy);
    if (m > n.rumbleLevel) {
        n.rumbleLevel = m > 1.0f ? 1.0f : m;
        if (n.rumbleLevel > 0.1f) {
            CPBPlayerInfo::Instance()->Vibrate(50, 1, n.rumbleLevel, n.rumbleLevel);
            n.rumbleTimer = 100;
        }
    }

    // 11, 12.
    gTiltMeter *= 0.99f;
    const float f = float(frameMs) * 0.03f;
    gTableMotionX = -((n.shakeX - n.previousShakeX) * f);
    gTableMotionY = -((n.shakeY - n.previousShakeY) * f);
    n.previousShakeX = n.shakeX;
    n.previousShakeY = n.shakeY;
    if (mParentActor) mParentActor->SetPosition({f * n.shakeX, f * n.shakeY, 0.0f});
    // What the ball physics reads of this frame's nudge.
    mNudgeOffset[0] = gTableMotionX;
    mNudgeOffset[1] = gTableMotionY;
    mNudgeVelocity[0] = gNudgeBallX;
    mNudgeVelocity[1] = gNudgeBallY;
    mShakeVelocity[0] = gShakeVelX;
    mShakeVelocity[1] = gShakeVelY;

    // 13.
    if (tiltOff && gGameMode != 5) gTilted = 0;

    // 14. The TILT blink of the tilt-meter display.
    if (gTiltMeterDisplay) {
        if ((tiltDue || gTilted) && n.blinkTimer <= 0) {
            n.blinkTimer = mEmulated ? 1000 : 300;
            gTiltBlinkVisible = 1;
        }
        if (n.blinkTimer > 0) {
            n.blinkTimer -= frameMs;
            gTiltBlinkVisible = (n.blinkTimer % 150) < 75 ? 1 : 0;
            if (n.blinkTimer < 0) {
                n.blinkTimer = 0;
                gTiltBlinkVisible = 0;
            }
        }
    }

    // 15. The machine counts its own warnings.
    if (mEmulated) {
        if (n.tiltHoldoff > 0) {
            --n.tiltHoldoff;
            return 1;
        }
        if (tiltDue) {
            PulseTiltSwitch();
            n.tiltHoldoff = 60;
            gTiltMeter = gTiltThreshold * 0.5f;
        }
        return 1;
    }

    // 16. Rules in code: two warnings, then the tilt.
    if (tiltDue && !TableRules_NeverTiltsInCode(mTableId)) gTilted = 1;
    if (!gTilted) return 1;
    if (gTiltWarnings < 3) {
        ++gTiltWarnings;
        if (gTiltWarnings < 3) {
            gTiltMeter = gTiltThreshold * 0.5f;
            gTilted = 0;
            OnTilt(1);
        } else {
            gScoringEnabled = 0;
            OnTilt(0);
        }
    }
    return 1;
}

int CPBTable::PulseTiltSwitch() {
    if (!mEmulated) return 1;
    if (gNumPlayers > 1 && EmuHW.GetNumPlayers) {
        const int inGame = EmuHW.GetNumPlayers();
        if (inGame > 0 && inGame != gNumPlayers) return 0;
    }
    if (mTiltSwitch < 0) {
        const int n = -mTiltSwitch - 1;
        if (n < EMU_SYSTEM_SWITCHES) {
            EMUIO.SystemSwitches[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
            EMUIO.SystemSwitchOpenTimer[n] = 100;
        }
    } else {
        Emu_PulseSwitch(mTiltSwitch, 100);
    }
    return 1;
}
