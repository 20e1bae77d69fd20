#pragma once

// Table 80 (Salvington), a Data East machine with the 128 x 32 display board: the launch in two
// steps, a shaker motor on solenoid 16 that shakes the camera and the pad, a flash level on
// solenoid 10 for every object, a zone by the crane whose balls the camera leaves alone, goals and
// the machine's states read from the display board's RAM (one goal judged when a ball ends, one on
// a sound command), the mode music's stack and a shade overlay over two screens. Its toys
// (SalvingtonToys.cpp): the crane, a captive ball with its bumper and the sound triggers.

#include "tables/common/DataEastPieces.h"
#include "tables/common/OtherBoardTable.h"
#include "tables/common/ToyMotion.h"

#include <cstdint>

class CActor;
class CPBLamp;
class CPBUnique;

class CPBTableSalvington : public CPBOtherBoardTable {
public:
    explicit CPBTableSalvington(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int Init() override;
    int OnInit() override;
    void OnNewGame() override;
    void ResetOwnGoals() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int PulseTiltSwitch() override;
    int OnSolenoid(int solenoid, int state) override;
    int FillTrough() override;
    int LaunchBall(CPBBallBase* ball) override;
    int CountBallsInPlay() override;
    int CountActiveBalls() override;
    int ResetBalls(int value) override;
    int GetTrackedBall() override;
    int CanResetCamera() override;
    int EndGame(int quiet) override;
    int SetSwitch(int switchNumber, int closed) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    // The goals of the display's bytes, every update (and for a closing switch -1).
    void CheckGoals();
    // The machine's states of a screen change (E1 0x9B).
    void DetectScreen();
    // The screens of the tilt, the initials entry and the game over (which then gives way to the
    // attract mode's).
    int StateShow(int kind, RomStateShow* show) const override;
    // The rumble option turned off: the shaker stops at once.
    void StopShaker();
    // The ball lies in the zone by the crane.
    static bool InBallZone(const CPBBallBase* ball);
    int BallsHeldAside() const { return mShooter.held ? 1 : 0; }

    DataEastShooter mShooter;
    float mFlashLevel = 0.0f;
    uint8_t mLastScreen[3] = {};
    int32_t mShakerStopCountdown = 0; // updates before a released shaker stops
    int32_t mVibrationStarted = 0;
    ToyShake mShake = {};
    int32_t mShaking = 0;
    int32_t mOverlayOn = 0;
    int32_t mOverlayCountdown = 0;
    const uint8_t* mOverlay = nullptr; // the overlay image (6,144 bytes), null when not there
};

// The table's state outside its object.
extern DataEastGlobals gSalvington;

// The display board's bytes the table reads (E0 at 0x100 of the 128 x 32 board's memory).
constexpr uint32_t kSalvingtonScreenBytes = 0x100;

// ---- The crane ----
struct SalvingtonCraneState {
    CActor* actor = nullptr;
    float angle = 0.0f;
    float homeLimit = 0.0f; // switch 61 closed below it
    float farLimit = 0.0f;  // switch 60 closed above it
    float swing = 0.0f;     // the largest angle
    float speed = 0.0f;     // degrees of the motor's phase an update
    int32_t motorOn = 0;
    ToyCam motor = {}; // the motor's phase
    CPBTableObject* partner = nullptr;
    CPBLamp* lamp = nullptr;
    int32_t soundLatch = 0;
    CVector3 position = {};
    CQuaternion orientation = {};
    ~SalvingtonCraneState();
};

int SalvingtonCraneSet(CPBUnique* toy);
