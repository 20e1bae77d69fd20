#pragma once

// Table 88 (Strevenna), a Bally MPU-35 machine: the general illumination always full, tilt and
// game over from two backbox lamps held a while, three solenoids renamed while the relay lamp is
// lit, sound commands that take turns among recorded variants (the turn moves on whenever a
// sample ends), the backbox lamps on the heads-up display, the DIP switches of its menu, and ten
// goals from lamps that flash, targets, switches, solenoids and the score.

#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CPBTableObject;

class CPBTableStrevenna : public CPBOtherBoardTable {
public:
    explicit CPBTableStrevenna(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
    ~CPBTableStrevenna() override;

    int Update() override;
    int OnInit() override;
    void OnNewGame() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnSolenoid(int solenoid, int state) override;
    int FilterSoundCommand(int command) override;
    int CountActiveBalls() override;
    int GetTrackedBall() override { return 0; }
    int DrawHud() override;

    // The sound-end watch of the machine's channels (installed at every new game): the variant
    // turn moves on, and the music of channel 3 starts again when another sample ended.
    static void OnSoundSampleEnd(int command);

    static constexpr int kTrackedLamps = 9;
    CPBTableObject* mHorseshoeTargets[7] = {};
    int32_t mSolenoid6Counts[4] = {};
    uint64_t mScoreAtSolenoid17 = 0;
    uint64_t mPreviousScore = 0;
    int32_t mFlashing[kTrackedLamps] = {};
    int32_t mLitMark[kTrackedLamps] = {};
    int32_t mDarkMark[kTrackedLamps] = {};
    int32_t mChanges[kTrackedLamps] = {};
    int32_t mLampState[kTrackedLamps] = {};

private:
    void FollowTrackedLamps();
    int CurrentPlayer() const;
};

// The variant turn of the sound commands (0 to 255).
extern int32_t gStrevennaSoundVariant;
