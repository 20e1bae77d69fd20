#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

class CPBPlungerButton;

// Table 73: a launch button whose strength follows a trigger, two capture spheres in which resting
// balls become fixed posts, the super game (one player, later start presses), ball counting over
// six slots, a sound-command sequence goal and nine display goals. The super game is played while
// the core's gTable73GameOption is set (the table menu's start action sets it; the constructor
// clears it).
class CPBTableQuarrendon : public CPBWpcTable {
public:
    explicit CPBTableQuarrendon(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnSolenoid(int solenoid, int state) override;
    int OnSoundCommand(int command) override;
    int SetSwitch(int n, int closed) override;
    int CountBallsInPlay() override;
    int CountActiveBalls() override;
    int GetTrackedBall() override;
    int CanResetCamera() override;

    // The launch strength of "PlungerB": 1.0 while the boost runs, 0.5 otherwise.
    void ArmLaunchBoost();
    float LaunchStrength() const;
    // Resting balls in the capture spheres become fixed posts; the others are free again.
    void CaptureBalls();

    // The goal pictures: extra ball, replay, a million. Picture gives our own drawings; the
    // package's own stand in for them when it holds them (the profile's pictures in this order).
    enum PictureId { kExtraBall, kReplay, kMillion, kPictures };
    static const DotPicture& Picture(PictureId which);

    CPBPlungerButton* mPlungerB = nullptr; // may be missing
    int32_t mLaunchBoost = 0;              // updates left at full strength
    int32_t mTrackedBall = -1;
};
