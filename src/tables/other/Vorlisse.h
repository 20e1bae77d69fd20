#pragma once

// Table 108 (Vorlisse), a Bally MPU-35 machine: the general illumination always full, tilt and
// game over from two backbox lamps held a while (the tilt lamp not heeded just after a launch),
// the DIP switches of its menu, a bank of six drop targets followed, repeated firings of solenoid 7
// swallowed, a sound on solenoids 1 and 4 at most every four seconds, channel 3's music started
// again after other samples, and ten goals from switches, lamps and the balls in play.

#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CPBTableVorlisse : public CPBOtherBoardTable {
public:
    explicit CPBTableVorlisse(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
    ~CPBTableVorlisse() override;

    int Update() override;
    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnSolenoid(int solenoid, int state) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int LaunchBall(CPBBallBase* ball) override;
    int CountActiveBalls() override;
    int GetTrackedBall() override;
    int DrawHud() override;

    static void OnSoundSampleEnd(int command);

    int32_t mSolenoid7Holdoff = 0;   // updates
    int32_t mSoundHoldoff[2] = {};   // updates, solenoids 1 and 4
    int32_t mDropTargets[6] = {};    // switches 27 to 32
    int32_t mBankComplete = 0;
    int32_t mTripleLampHits = 0;
    int32_t mLamp55Ms = 0;
    int32_t mLaunchCountdown = 0;    // updates
    int32_t mTrackedBall = -1;

private:
    bool BankA() const;
    bool BankB() const;
};

// The variant turn of the sound-end watch (counted, read by nothing else).
extern int32_t gVorlisseSoundVariant;
