#pragma once

// Table 64 (Owlsmere), a Data East machine with the 192 x 64 display board: a ball launch in two
// steps (solenoid 1 takes the trough's next ball into the shooter hold, solenoid 2 launches it),
// the cabinet's launch lever, a flash group on solenoid 10, goals and the machine's states read
// from the display board's RAM when its screen changes, a priority stack of the mode music, a
// shade overlay over some screens, and the camera's choices around the balls the two arms carry.
// Its toys (OwlsmereToys.cpp): the two arms, the diverter gates, the sound triggers, the launch
// lever and the head.

#include "tables/common/DataEastPieces.h"
#include "tables/common/OtherBoardTable.h"

#include <cstdint>
#include <vector>

class CActor;
class CPBBall;
class CPBTableObject;
class CPBUnique;

class CPBTableOwlsmere : public CPBOtherBoardTable {
public:
    explicit CPBTableOwlsmere(int tableId = 0);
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
    int GetTrackedBall() override;
    int EndGame(int quiet) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int CanResetCamera() override;

    // The goal checker of a screen change (the display board's bytes D0 to D7).
    void CheckScreen();
    // The screens of the tilt, the initials entry and the game over (which then gives way to the
    // attract mode's).
    int StateShow(int kind, RomStateShow* show) const override;
    // The cabinet's launch input: a new press swings the lever out, or back. 1 (0 without a lever).
    int FollowLaunchInput();
    // The display screen's three bytes: the shade overlay starts or ends.
    void WatchScreen();
    // The balls out of the trough and out of play: the one the shooter hold keeps.
    int BallsHeldAside() const { return mShooter.held ? 1 : 0; }

    DataEastShooter mShooter;
    int32_t mLaunchInputLast = 0;
    CPBTableObject* mLaunchLever = nullptr;
    int32_t mOverlayOn = 0;
    int32_t mOverlayCountdown = 0;
    float mFlashLevel = 0.0f;
    uint8_t mLastScreen[3] = {};
    CPBTableObject* mLeftArm = nullptr;
    CPBTableObject* mRightArm = nullptr;
    const uint8_t* mOverlay = nullptr; // the overlay image (6,144 bytes), null when it is not there
};

// The table's state outside its object.
extern DataEastGlobals gOwlsmere;

// The display board's bytes the table reads (D0 at 0xABE8).
constexpr uint32_t kOwlsmereScreenBytes = 0xABE8;

// ---- The toys ----
struct OwlsmereArmState {
    int32_t motion; // 0 down, 1 rising, 2 at the top, 3 lowering
    CVector3 releaseVelocity;
    CVector3 holdOffset;
    CVector3 pivot;
    CVector3 baseRotation;
    CActor* actor;
    float angle;
    float topAngle;
    float speed;
    CPBBall* ball; // the carried ball, null when empty
};
struct OwlsmereGateState {
    int32_t motion; // 0 open, 1 closing, 2 closed, 3 opening
    CVector3 baseRotation;
    CActor* actor;
    float angle;
    float openAngle;
    float speed;
    int32_t closeDelay;
    int32_t delay; // 0: idle
    CPBTableObject* partner;
};
struct OwlsmereSoundTriggerState {
    int32_t holdOff; // ms
    int32_t kind;
    CPBUnique* gate; // kinds 1 and 2
};
struct OwlsmereLeverState {
    CVector3 baseRotation;
    float angle;
    float speed;
    float swing;
    CActor* actor;
    int32_t motion; // 0 resting at -swing, 1 swinging out, 2 out, 3 swinging back
};
struct OwlsmereHeadState {
    CVector3 baseRotation;
    CActor* actor;
    float clock; // ms
    int32_t segment;
};

int OwlsmereArmsSet(CPBUnique* toy);
int OwlsmereDiverterGateSet(CPBUnique* toy);
int OwlsmereSoundTriggerSet(CPBUnique* toy);
int OwlsmereLeverSet(CPBUnique* toy);
int OwlsmereHeadSet(CPBUnique* toy);
// The ball an arm carries (null for none, or for an object that is no arm).
CPBBall* OwlsmereArmBall(const CPBTableObject* arm);
// The head's turn (degrees added to its third angle) at a clock of its loop.
float OwlsmereHeadTurn(float clock, int segment);
