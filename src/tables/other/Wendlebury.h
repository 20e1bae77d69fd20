#pragma once

// Table 6 (Wendlebury), a System 11 machine with segment displays: three walls around four ball
// holders that the solenoids, the holders and a trigger open and close, a camera that follows a
// held ball and is handed over by sound commands and solenoid 5, the display on the backglass
// model, a sound of its own while solenoid 13 is on, the sound board's replies to the machine,
// the music paused and resumed on channel 3, commands swallowed while players are added, two
// sound sequences, and ten goals from sound-command windows, the display and solenoid 14.

#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CPBTableObject;

class CPBTableWendlebury : public CPBOtherBoardTable {
public:
    explicit CPBTableWendlebury(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    // The sequence and reply countdowns (also while paused), then the frame's update.
    int Update() override;
    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;
    // The initials text is also remembered for the closing sequence.
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int GameOver(int value) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int OnSolenoid(int solenoid, int state) override;
    int GetTrackedBall() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    void OpenWalls();
    void StopEffectSound();
    // The updates from command 12 to 16 to the sound board's reply; 0 for another command.
    static int ReplyDelay(int command);

    int32_t mCameraFlag = 0;
    int32_t mEffectOn = 0;
    int32_t mEffectOffMs = 0;
    CPBTableObject* mTrapFrontWall = nullptr;
    CPBTableObject* mRightTrapWall = nullptr;
    CPBTableObject* mHollyrunBlocker = nullptr;
    CPBTableObject* mTrapD = nullptr;
    CPBTableObject* mTrapB = nullptr;
    CPBTableObject* mTrapA = nullptr;
    CPBTableObject* mTrapC = nullptr;
    int32_t mTwoBalls = 0;
};

// What outlives the table object: the initials seen, the sequence and reply countdowns (updates),
// the music command saved at command 170, and the ball the camera followed last.
struct WendleburyModule {
    int32_t initialsSeen = 0;
    int32_t sequenceCountdown = 0;
    int32_t replyCountdown = 0;
    int32_t savedMusic = 0;
    int32_t trackedBall = -1;
    void Reset() { *this = WendleburyModule{}; }
};
extern WendleburyModule gWendlebury;

int WendleburyTrapTriggerSet(CPBUnique* toy);
