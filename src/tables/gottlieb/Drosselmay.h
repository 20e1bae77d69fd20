#pragma once

// Drosselmay (table 97): a System 3 machine whose dot-matrix display has its own CPU; its texts
// are read from that CPU's RAM. The tilt is not latched for 300 updates after a launch; the
// follower closes the front end's initials screen once the display stops asking for initials; a
// fourth ball rests by the shooter lane. Ten goals come from display texts, two display pictures,
// two sound commands and two lamp-and-switch sequences. One toy: a motor-driven arm with a cosine
// stroke, a home switch and a looping motor sound.

#include "engine/Vector.h"
#include "tables/common/DotPictures.h"
#include "tables/common/GottliebTable.h"
#include "tables/common/ToyMotion.h"

#include <cstdint>

class CActor;
class CPBUnique;

namespace drosselmay {

struct ArmState {
    CVector3 restRotation;
    CActor* actor;
    int32_t running;
    int32_t stopCountdown; // updates
    ToyCam cam;            // the stroke's phase
    float angle;
    float phaseStep;
    float angleLow;
    float angleHigh;
    int32_t soundOn;
};

int ArmSet(CPBUnique* toy);

enum : int { kPictureWeapon, kPictureAttack, kPictures };

} // namespace drosselmay

class CPBTableDrosselmay : public CPBGottliebTable {
public:
    explicit CPBTableDrosselmay(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void ResetOwnGoals() override;
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    int OnSoundCommand(int command) override;
    int FilterSoundCommand(int command) override { return FilterSys3MusicFade(command); }
    int ResetBalls(int value) override { return ResetBallsWithRestingBall(value, -50, 23); }
    int CountBallsInPlay() override { return CountBallsInPlayUnlessDrained(mBallDrain); }
    int GetCoinDoorType() override { return 1; }

    CPBTableObject* mBallDrain = nullptr;
    int32_t mMultiballWindow = 0;  // updates
    int32_t mLampRecentFrames = 0; // updates since lamp 94 was last lit, counting down from 100
};
