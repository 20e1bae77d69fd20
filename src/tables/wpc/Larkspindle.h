#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

// Table 40: a gear lever the player moves from the pad and the keyboard, two parking spheres that
// hide the balls resting in them from the ball count and the camera, a zone with a ball speed
// limit of its own, a camera for the machine's video mode, a gate on a run of sound commands, a
// game end that waits for the attract music after "MATCH", and ten goals. Its toys:
// LarkspindleToys.h.
class CPBTableLarkspindle : public CPBWpcTable {
public:
    explicit CPBTableLarkspindle(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int OnInit() override;
    void OnFrame() override;
    void FollowGameState() override;
    int ShowsState(int kind) override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int OnSolenoid(int solenoid, int state) override;
    int LaunchBall(CPBBallBase* ball) override;
    int CountActiveBalls() override;
    int GetTrackedBall() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int CanResetCamera() override;

    // A ball at that place rests in a parking sphere.
    static bool Parked(const CVector3& position);
    // The place lies in the zone of the power-ball speed limit.
    static bool InPowerZone(const CVector3& position);
    // The total the display shows (after "TOTAL =" when it begins so); 0 without one.
    static uint64_t DisplayTotal();
    // Our own drawings of the goal pictures: the title (A), KICKBACK LIT (B), and the tops of
    // SUPERCHARGER (C) and SECRET (D), whose rows 0 to 15 are compared. The package's own stand in
    // for them when it holds them (the profile's pictures 0 to 3).
    static const DotPicture& Picture(char which);

    CPBTableObject* mPlungerLever = nullptr;
    int32_t mLeverForwardHeld = 0;
    int32_t mLeverBackHeld = 0;
    int32_t mVideoModeCamera = 0;
    int32_t mPlayerTextSeen = 0;
    int32_t mHelicopterWindow = 0; // updates in which goal 7 may be recorded
    int32_t mSoundGate = 0;        // between sound commands 180 and 197
    int32_t mVideoModeTextSeen = 0;
    int32_t mBallEnded = 0;
    int32_t mMatchCountdown = 0; // updates after "MATCH" until the attract music decides
    int32_t mTrackedBall = -1;

private:
    void LeverInput();
    void BallPass();
    void VideoModeCamera();
};
