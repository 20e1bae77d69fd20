#pragma once

// Table 29 (Sarnhollow), a System 11 machine with two rows of segment displays: a wall solid
// while a trap holds a ball and a while after the trap's solenoid, the sound board's reply to
// command 64, sound commands chosen by the music that plays, goal windows opened by sound
// commands, a goal of the rising figure, and switch 31 on the A button while the coin-door
// controls are on; the toys are a falling target, a target that knocks it down, a hole that
// swirls the ball and the rising figure.

#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CActor;
class CPBTableObject;

class CPBTableSarnhollow : public CPBOtherBoardTable {
public:
    explicit CPBTableSarnhollow(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    // The reply countdown (also while paused), the frame's update, then the A button.
    int Update() override;
    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;
    int ShowsState(int kind) override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int OnSolenoid(int solenoid, int state) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    // The rising figure has started to rise: goal 1 while the multiball camera is on or the music
    // plays one of its tunes.
    void ThrummockGoalCheck();
    void SetWallSolid(int solid);

    CPBTableObject* mWall = nullptr;
    CPBTableObject* mTrap = nullptr;
    int32_t mWallCountdown = 0; // updates the wall stays solid
};

// What outlives the table object: the updates to the sound board's reply, and the A button's
// latch of switch 31 (never cleared: a button held while the option went off keeps the switch).
struct SarnhollowModule {
    int32_t replyCountdown = 0;
    int32_t aButtonLatch = 0;
};
extern SarnhollowModule gSarnhollow;

// The toys' states.
struct SarnhollowFlipTargetState {
    CActor* actor;
    CVector3 rest;   // the actor's rotation at creation (degrees)
    float angle;     // 0 upright, negative fallen back
    float speed;     // degrees an update
    int32_t phase;   // kSarnhollowFlip*
    float downLimit; // p0
    float fallAccel; // p1
    float restSpeed; // p2
    float bounce;    // p3
    float kickSpeed; // p4: the kick of a ball at the table's top speed, and the raise speed
    float refSpeed;  // p5: the ball speed that kicks at 1 degree an update
};
enum : int32_t { kSarnhollowFlipUp = 0, kSarnhollowFlipMoving = 1, kSarnhollowFlipDown = 2 };

struct SarnhollowTargetState {
    CPBTableObject* link; // the flip target it knocks down
};

struct SarnhollowThrummockState {
    CActor* actor;
    CVector3 base;
    float offset;
    float travel;
    float speed;
    int32_t phase; // kSarnhollowFigure*
    int32_t inverted;
    int32_t sinkCountdown;
};
enum : int32_t {
    kSarnhollowFigureDown = 0,
    kSarnhollowFigureRising = 1,
    kSarnhollowFigureUp = 2,
    kSarnhollowFigureSinking = 3
};

int SarnhollowFlipTargetSet(CPBUnique* toy);
int SarnhollowTargetSet(CPBUnique* toy);
int SarnhollowHoleSet(CPBUnique* toy);
int SarnhollowThrummockSet(CPBUnique* toy);
