#pragma once

// Table 57 (Tessmoor), a System 11 machine with segment displays: a clock on a stepper motor of
// the solenoid port (its index switch, a goal of its hand and a dial on the heads-up display), a
// metal plate that fires the balls of a trap, a trap whose balls leave from a warp location, the
// game over from two sound commands, the initials from four texts, the music resumed after a
// jingle, command 10 chosen by the music, the motor's sound on solenoid 14 and ten goals.

#include "tables/common/OtherBoardTable.h"
#include "tables/common/ToyMotion.h"

#include <cstdint>

class CActor;
class CPBTableObject;
class CPBTrap;

class CPBTableTessmoor : public CPBOtherBoardTable {
public:
    explicit CPBTableTessmoor(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    // The multiball camera of two balls in play, then the frame's update.
    int Update() override;
    // Fails without "Trap_Teleport" or "BallWarpLocation".
    int OnInit() override;
    void OnFrame() override;
    int ShowsState(int kind) override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnSolenoid(int solenoid, int state) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int GetTrackedBall() override;
    int DrawHud() override;
    int DrawHudExtras() override;

    // The clock's hand (degrees); 0 without the clock.
    float ClockAngle();
    static void PlayMotorSound();

    // The dial's picture rectangle (x, y, size) on a screen of that size: landscape from the
    // display's right and top edges, portrait under the control (x, y, w) or at (s2, s2) without.
    struct Dial {
        float x, y, size;
    };
    static Dial DialPlace(float screenW, float screenH, bool landscape, float right, float top,
                          const float* control);

    int32_t mGameOverWindowMs = 0; // command 203 ends the game while it runs
    int32_t mMotorHoldOffMs = 0;
    int32_t mDelayedMotorSound = 0; // updates
    int32_t mTrackedBall = -1;
};

// The music channel 3 played when jingle 163 started (cleared by a goal reset).
struct TessmoorModule {
    int32_t rememberedMusic = 0;
};
extern TessmoorModule gTessmoor;

// The board's hook of the port of solenoids 8 to 15: lines 14 and 15 drive the clock.
void TessmoorSolenoidPortHook(int byte);

struct TessmoorClockState {
    CActor* actor;
    CVector3 base; // the actor's rotation at creation
    ToyStepper motor;
    float angle; // the hand, degrees
};
// One write of the clock's lines: a step of the motor, switch 59, the hand and the actor.
void TessmoorClock_Drive(TessmoorClockState* s, int a, int b);

struct TessmoorPlateState {
    CActor* raised;
    CActor* resting;
    int32_t restMs;
    int32_t restDelayMs; // the first value
    int32_t fireMs;
    CPBTrap* trap;
    int32_t ballsLeft;
};

int TessmoorMetalPlateSet(CPBUnique* toy);
int TessmoorClockSet(CPBUnique* toy);
