#pragma once

// Table 114 (Kelvarn), a System 11 machine with segment displays: a raised playfield on which the
// balls keep their own gravity and a camera of their own, a second set of four flippers that
// takes the buttons while the machine drives solenoid 9, playfield textures that follow two
// solenoids, the sound board's replies to the machine, commands 65 and 67 replaced by the music's
// answers, only the first three balls in the game (the others are its toys' captive balls), and
// ten goals from the display, switches and lamps. Its toys: the carrier that lifts a ball from a
// trap, the captive ball and its bumper, and the lower drain that holds the sixth ball.

#include "tables/common/OtherBoardTable.h"
#include "tables/common/WpcTable.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBTrap;
class CPBUnique;

class CPBTableKelvarn : public CPBOtherBoardTable {
public:
    explicit CPBTableKelvarn(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    int Shutdown() override;
    void OnNewGame() override;
    // The raised playfield's balls and camera, the upper flippers' countdown, the textures.
    void OnFrame() override;
    int PostUpdate() override;
    int ShowsState(int kind) override;
    // The attract end clears the initials entry the attract text set.
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int OnSolenoid(int solenoid, int state) override;
    int FilterSoundCommand(int command) override;
    // The game's balls are ball slots 0 to 2.
    int CountBallsInPlay() override;
    int CountActiveBalls() override;
    int GetTrackedBall() override;
    int CanResetCamera() override;
    int ResetBalls(int value) override;
    int FillTrough() override;

    // The ball slot when the table has it (null beyond the table's balls).
    CPBBallBase* BallAt(int slot) const;
    // The camera back to the player's own mode, the raised playfield no longer shown.
    void LeaveUpperView();

    int32_t mGoal0Armed = 0;
    int32_t mGoal3Armed = 0;
    int32_t mUpperView = 0;
    int32_t mCameraHold = 0;
    WpcReplyScript mReplies;
    int32_t mUpperFlipperCountdown = 0;
    CActor* mPlayfield = nullptr;
    CActor* mPlayfieldUpper = nullptr;
    int32_t mTrackedBall = -1;
    // The textures last given for solenoids 9 and 10 (-1 none yet).
    int32_t mTexturedLower = -1;
    int32_t mTexturedUpper = -1;
};

// The step of command 67's answers (0 to 14), cleared by command 66 and a goal reset.
extern int32_t gKelvarnCommand67Step;

// The toys' state blocks.
struct KelvarnCarrierState {
    CActor* actor;
    CPBBall* ball;         // the carried ball
    CVector3 start;        // the actor's position at creation
    CQuaternion facing;    // its orientation at creation
    CVector3 ballOffset;   // the carried ball from the carrier
    float travel;
    float speed;           // travel per update
    float length;          // the travel at the far end
    float direction;       // +1 or -1
    int32_t running;
    int32_t sound;
    int32_t stopCountdown; // updates; -1 none pending
    int32_t inRange;
    float range1[2], range2[2];
    float tiltAngle;       // degrees
    CPBTrap* trap;
    float ballLift;
};
struct KelvarnDrainState {
    CPBBall* ball;
    CVector3 home;
    int32_t takeDelayMs;
    CVector3 minimum, maximum;
    int32_t kickCooldown; // updates
};

int KelvarnMagnetSet(CPBUnique* toy);
int KelvarnCaptiveBallSet(CPBUnique* toy);
int KelvarnCaptiveBumperSet(CPBUnique* toy);
int KelvarnLowerDrainSet(CPBUnique* toy);
