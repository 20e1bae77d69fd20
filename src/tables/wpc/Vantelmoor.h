#pragma once

#include "tables/wpc/Outrell.h"

// Table 45: Outrell's goals (read from the display text) and sound filter, a turret toy that
// catches a ball, swings it round and fires it at a random speed (its camera hands back after the
// shot, or after a ball cradle touch in a multiball), a camera for the video mode, and its own
// display-state texts. Its toys: VantelmoorToys.h.
class CPBTableVantelmoor : public CPBTableOutrell {
public:
    explicit CPBTableVantelmoor(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnFrame() override;
    void ResetOwnGoals() override;
    int ShowsState(int kind) override;
    int StateShow(int kind, RomStateShow* show) const override;
    int SetSwitch(int switchNumber, int closed) override;
    int OnSolenoid(int solenoid, int state) override;
    int LaunchBall(CPBBallBase* ball) override;

    int32_t mCradleFrames = 0;
    int32_t mCradleInMultiball = 0;
    int32_t mBallInTurret = 0; // written by the turret toy
    int32_t mVideoCamOn = 0;
    int32_t mVideoModeSeen = 0;
};
