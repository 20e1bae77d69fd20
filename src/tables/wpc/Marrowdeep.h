#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

class CPBTrap;

// Table 75: a sound reply script that answers the machine's music commands as its sound board
// would, a rewrite of command 16 by the music playing, fixed duplicate links in the sound table,
// a feature camera around the ball trap "TrapA", display states partly from pictures, and ten
// goals. Its toys: MarrowdeepToys.h.
class CPBTableMarrowdeep : public CPBWpcTable {
public:
    explicit CPBTableMarrowdeep(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    int Shutdown() override;
    void OnNewGame() override { mGameFlag = 0; }
    void OnFrame() override;
    void FollowGameState() override;
    int ShowsState(int kind) override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnSolenoid(int solenoid, int state) override;
    int LaunchBall(CPBBallBase* ball) override;
    int GetTrackedBall() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    // The pictures: the tilt, the two quick-score layouts (their left halves compared), the
    // million, and two frames of the award animation. Picture gives our own drawings; the
    // package's own stand in for them when it holds them (the profile's pictures in this order).
    enum PictureId { kTiltPicture, kQuick1, kQuick2, kMillion, kAward1, kAward2, kPictures };
    static const DotPicture& Picture(PictureId which);
    // The reply script's steps (2033).
    static const SoundEventStep* ReplySteps(int* count);

    int32_t mGameFlag = 0;
    int32_t mNoBallFeature = 0;          // switch 56 closed while no ball was active
    int32_t mFeatureCamera = 0;          // the feature camera (solenoid 1) is in force
    CPBBallBase* mEjectedBall = nullptr; // thrown out of "TrapA": not followed until solenoid 5
    CPBTrap* mTrapA = nullptr;
    int32_t mTrackedBall = -1;
    WpcReplyScript mSoundScript;
};
