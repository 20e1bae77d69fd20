#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/ToyMotion.h"
#include "tables/common/WpcTable.h"

// Table 68: a sound reply script that answers twelve sound commands as the sound board would, a
// shaker motor (solenoid 28) played as a sound, a pad vibration and a camera shake (stopped at
// once when the player turns rumble off), two machine lamps copied onto two further lamp slots,
// a game-over text not taken in the first five seconds of a game, a tracked ball remembered while
// balls are held, and ten goals from the display text, two sound commands, a switch window and
// three pictures. Its toys: InglevarreToys.h.
class CPBTableInglevarre : public CPBWpcTable {
public:
    explicit CPBTableInglevarre(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    int Shutdown() override;
    void OnNewGame() override;
    void OnFrame() override;
    bool GameOverGuardAllows() override { return mGameStartTimer == 0; }
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnSolenoid(int solenoid, int state) override;
    int GetTrackedBall() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int UpdateLightLevels() override;

    // The shaker motor on (its sound restarted, the pad vibrating once a run, the camera shaking)
    // or off; nothing while the rumble option is off. 1.
    int SetShaker(int on);
    // Our own drawings of the reference pictures of goals 4 ('A'), 6 ('B') and 8 ('C'); the
    // package's own stand in for them when it holds them (the profile's pictures 0 to 2).
    static const DotPicture& Picture(char which);

    int32_t mShakerStopTimer = 0; // updates after solenoid 28 went off
    int32_t mShakerVibrating = 0;
    ToyShake mShake = {};
    int32_t mShaking = 0;
    int32_t mJackpotSeen = 0;
    int32_t mGameStartTimer = 0; // ms
    int32_t mTrackedBall = -1;
    int32_t mLampPhase = 0; // the model lamps' blink half (InglevarreLampsSet)
    WpcReplyScript mSoundScript;
};
