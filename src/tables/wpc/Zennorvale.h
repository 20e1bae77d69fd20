#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

#include <cstdint>

class CPBBall;

// Table 22: a power ball (the sixth ball, with its own texture, light set and speed limit) that
// the machine tells from the others on trough switch 26, the trough first-in first-out with one
// place left empty; special camera views asked for by playfield switches while one ball is free
// (balls in the gumball machine and the multiball trap are not free); flashers that follow
// solenoid 19; ten goals from texts and pictures in sound-call windows (three in two stages); a
// display-state detector with hold-offs after each launch. Its toys: ZennorvaleToys.h.
class CPBTableZennorvale : public CPBWpcTable {
public:
    explicit CPBTableZennorvale(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    int Update() override;
    void OnFrame() override;
    void OnNewGame() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnSoundCommand(int command) override;
    bool TiltGuardAllows() override { return mTiltHoldOff <= 0; }
    bool GameOverGuardAllows() override { return !mGameOverLock; }
    int FillTrough() override;
    int LaunchBall(CPBBallBase* ball) override;
    int ResetBalls(int value) override;
    int UpdateBallVisuals(int value) override;
    int CanResetCamera() override;
    int SetSwitch(int switchNumber, int closed) override;
    int SetMultiballCameraDelay(int negative) override;

    // Balls near the gumball machine, whatever their state.
    int CountGumballZoneBalls();
    // Balls in play less those near the gumball machine and the one the multiball trap holds.
    int CountFreeBalls();
    // Trough switch 26 closed while an ordinary ball leaves the trough next, open for the power
    // ball; unchanged when the first place has no tagged ball.
    void SetPowerBallSwitch();
    CPBBall* PowerBall() const;
    // Our own drawings of the reference pictures of goals 5 and 9: 0 the SPECIAL screen, 1 and 2 the
    // wizard mode's screen with its two borders. The package's own stand in for them when it holds
    // them (the profile's pictures 0 to 2).
    static const DotPicture& GoalPicture(int which);

    CPBTableObject* mMultiballTrap = nullptr;  // "MultiballTrap"; may be missing
    CPBTableObject* mScoopTrap = nullptr;      // "Scoop_Trap"; may be missing
    CPBTableObject* mPlungerDiverter = nullptr; // "PlungerDiverter"; may be missing
    int32_t mCamera14Request = 0; // table switch 200's view
    int32_t mCamera12Request = 0; // switch 44's view
    int32_t mCamera13Request = 0; // switches 74 and 51's view
    int32_t mCamera13HoldMs = 0;
    float mFlashLevel = 0.0f;
    int32_t mTiltHoldOff = 0;           // updates after a launch in which "TILT" is no tilt
    int32_t mGameOverLock = 0;          // the game-over texts are no game over
    int32_t mGameOverLockCountdown = 0; // updates until the lock opens
    // The first text of goals 1, 2 and 6 was seen.
    int32_t mGoal1Stage = 0;
    int32_t mGoal2Stage = 0;
    int32_t mGoal6Stage = 0;
};
