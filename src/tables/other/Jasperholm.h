#pragma once

// Table 55 (Jasperholm), a Corvexa machine: tilt, initials and game over from the display board's
// RAM and the recent sound commands, ten goals from the display RAM, sound commands, a switch and
// a lamp, the machine's small 15 x 7 dot matrix drawn into a texture, the roulette ramp's values
// changed by two switches the machine never sees, the camera moved on two solenoids and a sound
// command, and a table sound on command 31. Its toys (JasperholmToys.cpp): the coin ramp that a
// stepper motor of the machine tilts, the roulette wheel, the slot handle and the sound trigger.

#include "tables/common/CorvexaPieces.h"
#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CActor;
class CPBRamp;
class CPBTableObject;
class CPBUnique;

class CPBTableJasperholm : public CPBOtherBoardTable {
public:
    explicit CPBTableJasperholm(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnFrame() override;
    int ShowsState(int kind) override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int Render() override;
    int SetSwitch(int switchNumber, int closed) override;
    int OnSolenoid(int solenoid, int state) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int CanResetCamera() override;
    int GetTrackedBall() override;
    int GetCoinDoorType() override { return 4; }

    CorvexaMiniMatrix mMini; // the machine's small dot matrix
    int32_t mCameraReturn = 0;
    CPBRamp* mRamp = nullptr; // "ColRouletteRamp": its down angle, up angle and speed
    float mSavedRampValue1 = 0.0f;
    float mSavedRampValue3 = 0.0f;
    int32_t mLamp4Count = 0;
    CPBTableObject* mBallLock = nullptr; // "BallLock", a kicker

private:
    void RestoreRamp();
    static int Shows(const uint8_t* pattern);
};

// The table's state outside its object, and the coin ramp made last (null when it went).
struct JasperholmGlobals {
    int32_t tiltPending;
    int32_t initialsEnded;
    int32_t trackedBall;
    CPBUnique* coinRamp;
    void Reset() { *this = {0, 0, -1, nullptr}; }
};
extern JasperholmGlobals gJasperholm;

// ---- The toys ----
struct JasperholmCoinRampState {
    int32_t motion; // 0 stopped, 1 raising, 2 lowering
    CVector3 baseRotation;
    CActor* actor;
    float lift; // degrees, 0 to 20
    float speed;
    float switch38Limit;
    float switch52Limit;
    float beamLimit;
    CPBTableObject* beam;   // "OpticB"
    CPBTableObject* target; // "Metal_Target"
    uint8_t motorPhase;
};
struct JasperholmWheelState {
    int32_t running;
    CActor* actor;
    float angle; // 0 up to 360
    float speed;
    CVector3 baseRotation;
    int32_t previousRunning;
};
struct JasperholmHandleState {
    float speed;
    float maximum;
    float angle;
    CVector3 baseRotation;
    int32_t motion; // 0 held pulled, 1 returning, 2 at rest, 3 pulling
    CActor* actor;
};
struct JasperholmSoundTriggerState {
    int32_t holdOff; // ms
    CPBUnique* ramp; // the coin ramp it waits for; null: none
};

int JasperholmCoinRampSet(CPBUnique* toy);
int JasperholmRouletteWheelSet(CPBUnique* toy);
int JasperholmSlotHandleSet(CPBUnique* toy);
int JasperholmSoundTriggerSet(CPBUnique* toy);
// The machine's writes to solenoid byte 3 (solenoids 24 to 31): the coin ramp's stepper motor.
void JasperholmCoinRampMotor(int value);
