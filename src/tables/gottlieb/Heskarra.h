#pragma once

// Heskarra (table 100): a System 3 machine without a display CPU; its 20-character display shows
// on the heads-up display. Two lamp pairs, the general illumination and a light level follow one
// machine output; three animated figures choose one of four music states; a five-rung lamp ladder
// on the heads-up display; ten goals from display texts, switches and sound commands; and three
// toys: a hole that spins a caught ball in a shrinking circle, flip-book figures that play twenty
// model frames when their coil fires, and a figure on a pop bumper that wobbles on a spring.

#include "engine/Vector.h"
#include "tables/common/GottliebTable.h"
#include "tables/common/HoleSwirl.h"
#include "tables/common/ToyMotion.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBUnique;

namespace heskarra {

using HoleState = HoleSwirlState;

constexpr int kFlipBookFrames = 20;
struct FlipBookState {
    CActor* actor;
    void* frames[kFlipBookFrames];
    int32_t frame;
    int32_t frameTimer; // ms
    int32_t frameTime;  // ms
    int32_t flagIndex;  // 0..2, or -1 for a figure without a music flag
};

struct WobbleState {
    CActor* actor;
    ToySwing swing;
    float kick;
};

int HoleSet(CPBUnique* toy);
int FlipBookSet(CPBUnique* toy);
int WobbleSet(CPBUnique* toy);

} // namespace heskarra

class CPBTableHeskarra : public CPBGottliebTable {
public:
    explicit CPBTableHeskarra(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int StateShow(int kind, RomStateShow* show) const override;
    int Update() override;
    int OnInit() override;
    void OnNewGame() override;
    void ResetOwnGoals() override;
    int ShowsState(int kind) override;
    bool TiltGuardAllows() override { return mLaunchHoldOff == 0; }
    int DrawHudExtras() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int LaunchBall(CPBBallBase* ball) override;
    int OnPlungerRelease(CPBBallBase* ball) override;
    void CheckForGoals(int argument) override;

    // Every object of object parameter group 0 gets the light level.
    void ApplyLightLevel();
    // The music state (-1 nothing, 0, 1, 2): a change stops the effect voice and plays the state's
    // sound on it.
    void SelectMusic(int state);
    // The initials entry while a game runs, and the front end's initials screen closed after it.
    void FollowInitials();

    int32_t mLaunchHoldOff = 0; // frames
    int32_t mVoskelActive[3] = {};
    int32_t mMusicState = -1;
    CPBBallBase* mPlungedBall = nullptr;
    int32_t mPlungedBallMs = 0;
    CPBTableObject* mTrap = nullptr;
    int32_t mInitialsLatch = 0;
    int32_t mGameOverArm = 0;
    float mLightLevel = 0.0f;

private:
    void StepLights();
};
