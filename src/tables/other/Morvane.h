#pragma once

// Table 36 (Morvane), a Bally MPU-35 machine: an upper ball queue of four balls above the trough,
// from which solenoid 15 takes a ball that the metal plate launches back into play, a captive ball
// (the table's last, left out of every ball count), tilt and game over from two backbox lamps
// held a while, and ten goals from lamps, switches, switch sequences and the end-of-ball bonus;
// the plate, the captive ball and its bumper and the light sequence (MorvaneToys.cpp).

#include "emu/core/BallQueue.h"
#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CPBTableObject;
class CPBUnique;

class CPBTableMorvane : public CPBOtherBoardTable {
public:
    explicit CPBTableMorvane(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int OnInit() override;
    void OnFrame() override;
    int GetBallCount() override { return mBallCount > 0 ? mBallCount - 1 : 0; }
    int CountBallsInPlay() override;
    int CountActiveBalls() override;
    int GetTrackedBall() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int OnSolenoid(int solenoid, int state) override;
    int FillTrough() override;
    int ResetBalls(int all) override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;

    // The held ball put into play at the position with the velocity (the plate's launch); switch
    // 33 closes for 100 ms. 1, or 0 when no ball was held.
    int LaunchHeldBall(const CVector3& at, const CVector3& velocity);
    // The balls kept out of the trough and off the playfield: the upper queue's, the launcher's
    // and the captive ball while it is not placed.
    int BallsAside() const;

    BallQueue mUpper = {};
    CPBBallBase* mHeldBall = nullptr;
    int32_t mSwitch18Ms = 0;
    int32_t mSequenceA[4] = {};
    int32_t mSequenceACount = 0;
    int32_t mSequenceB[4] = {};
    int32_t mSequenceBCount = 0;
    int32_t mDrained = 0;
    int32_t mTrackedBall = -1;

private:
    // The balls but the last (the captive ball).
    int PlayBalls() const { return mBallCount > 0 ? mBallCount - 1 : 0; }
    void StepSequence(int32_t* sequence, int32_t* count, int switchNumber, int first);
};

// The toys' state blocks.
struct MorvanePlateState {
    CVector3 position;
    CVector3 velocity;
    CPBTableObject* launched; // Links[2]: shown while the plate has launched
    CPBTableObject* resting;  // Links[1]: shown at rest
    int32_t swapMs;
    int32_t swapTime;
    int32_t launchDelayMs;
};
int MorvaneMetalPlateSet(CPBUnique* toy);
int MorvaneCaptiveBallSet(CPBUnique* toy);
int MorvaneCaptiveBumperSet(CPBUnique* toy);
int MorvaneLightSequenceSet(CPBUnique* toy);
