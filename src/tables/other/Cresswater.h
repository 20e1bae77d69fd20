#pragma once

// Table 41 (Cresswater), a Data East machine with segment displays: a script that answers some of
// the machine's sound commands with the sound board's replies in time with the playing samples,
// a sound filter that fades the music out on one command and lets the jingles give the background
// music back, goals from the display, the lamps, six switches and the first multiball of a game,
// the machine's tilt, game over and initials entry read from the display, and the camera given
// back on solenoid 27. Its toys (CresswaterToys.cpp): the tilting ramp, the ramp lights and the
// sound triggers.

#include "tables/common/OtherBoardTable.h"
#include "tables/common/ToyMotion.h"
#include "tables/common/WpcTable.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBTableObject;
class CPBUnique;

class CPBTableCresswater : public CPBOtherBoardTable {
public:
    explicit CPBTableCresswater(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    int Shutdown() override;
    void FollowGameState() override;
    // The tilt and game-over words on row 0; the initials request, whose end asks for them.
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int PulseTiltSwitch() override;
    int OnSolenoid(int solenoid, int state) override;
    int GetTrackedBall() override;
    int CanResetCamera() override;
    int FilterSoundCommand(int command) override;
    int UpdateCurrentPlayer() override;

    int32_t mInitialsScreen = 0; // 1 while row 0 shows the initials screen
    // 1 once the first multiball (two active balls) of the game was judged for goal 3.
    int32_t mMultiballSeen = 0;
    int32_t mMarks[6] = {}; // switches 33, 34, 35, 49, 50, 51 closed in this game
    int32_t mAllMarked = 0;
    int32_t mBackgroundMusic = 0;
    int32_t mTrackedBall = -1;
    WpcReplyScript mScript;
};

// The steps of the sound board's replies (sorted by command, then time).
inline constexpr int kCresswaterReplySteps = 2002;
const SoundEventStep* Cresswater_ReplySteps();

// ---- The toys ----
struct CresswaterRampState {
    ToyCam motor;
    float speed;     // degrees of phase an update
    float tilt;      // degrees added to the first angle
    float tiltRange; // the largest tilt
    CVector3 baseRotation;
    CActor* actor;
    int32_t motorOn;
    float upLimit;     // switch 52 closed above it
    float downLimit;   // switch 53 closed below it
    CPBBall* captured; // placed at the drop point at the next update
    int32_t riseLatch;
    int32_t fallLatch;
};

int CresswaterRampSet(CPBUnique* toy);
int CresswaterRampLightsSet(CPBUnique* toy);
