#pragma once

// Table 62 (Quillmere), a Corvexa machine: tilt, initials and game over from the display board's
// RAM (the tilt confirmed by the machine's tilt sound), goals from display patterns and from a
// run of nine sound commands, the mode music's stack, a multiball flag that keeps the camera off
// one ball, the fourth flipper driven by the table from the board's flipper outputs, and a new
// attract state at every quiet end of a game. Its toys (QuillmereToys.cpp): the vellox, the
// moving target that a stepper motor of the machine drives, its cord and the sound triggers.

#include "tables/common/ModeMusic.h"
#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CActor;
class CBoundingVolume;
class CPBLamp;
class CPBTableObject;
class CPBUnique;

class CPBTableQuillmere : public CPBOtherBoardTable {
public:
    explicit CPBTableQuillmere(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    void RefreshLamps() override { ApplyAllLamps(); }
    int OnInit() override;
    void OnFrame() override;
    void OnNewGame() override;
    void FollowGameState() override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int OnSolenoid(int solenoid, int state) override;
    int GetTrackedBall() override;
    int SetMultiballCameraDelay(int negative) override;
    int CanResetCamera() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int GetCoinDoorType() override { return 4; }

    int32_t mMultiball = 0;
    int32_t mTiltPending = 0;
    int32_t mInitialsEnded = 0;
    int32_t mTrackedBall = -1;
    ModeMusicStack mMusic;
    CPBTableObject* mBallLock = nullptr; // "BallLock", a kicker
};

// ---- The toys ----
struct QuillmereVelloxState {
    CActor* actor = nullptr;
    int32_t motion = 0; // 0 down, 1 rising, 2 up, 3 falling
    CVector3 base = {};
    float height = 0.0f;
    float maximum = 0.0f;
    float speed = 0.0f;
    CActor* frame = nullptr; // "Vellox_Frame"
    float shake = 0.0f;      // 0 to 1
    float shakeDecay = 0.0f;
    float shakeScale = 0.0f; // the ball speed of a full shake
    float shakeX = 0.0f;
    float shakeY = 0.0f;
    CPBLamp* lamp = nullptr; // on the frame
    ~QuillmereVelloxState();
};
struct QuillmereTargetState {
    CActor* actor;
    int32_t steps; // counted by the motor since the last update
    float travel;  // 0 (start) to 1 (end)
    float speed;   // travel a step
    CVector3 start;
    CVector3 track; // "TargetMoveEndLoc" - start
    int32_t motorSound;
    int32_t idle;
};

int QuillmereVelloxSet(CPBUnique* toy);
int QuillmereTargetSet(CPBUnique* toy);
int QuillmereCordSet(CPBUnique* toy);
// The machine's writes to solenoid byte 2: the stepper's phases move "Target_Moving".
void QuillmereTargetMotor(int value);
// The motor's phase (1 to 4; 0 before the first).
extern int32_t gQuillmereMotorPhase;
