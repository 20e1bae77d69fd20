#pragma once

// Table 16 (Hollistrand), a Corvexa machine: the machine's states from the display board's RAM, a
// lamp and the sound commands (its own ambient sound while the initials are entered), goals from
// texts of the main board's RAM, the display and the sound commands (one on a run of commands),
// sound command 2 played 30 updates late, the machine's small dot matrix drawn into a texture, and
// a longer multiball camera delay while "Trap1" holds a ball. Its toys (HollistrandToys.cpp): the
// hammer and the diverter.

#include "tables/common/CorvexaPieces.h"
#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CActor;
class CPBTableObject;
class CPBUnique;

class CPBTableHollistrand : public CPBOtherBoardTable {
public:
    explicit CPBTableHollistrand(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void FollowGameState() override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int Render() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int SetMultiballCameraDelay(int negative) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    CorvexaMiniMatrix mMini;
    CPBTableObject* mTrap = nullptr; // "Trap1"
    int32_t mLamp4Count = 0;
    int32_t mTiltScreen = 0;    // the tilt screen was seen since command 454 last took it
    int32_t mPlayScreen = 0;    // a game was seen playing
    int32_t mInitialsEnded = 0; // the end-of-initials screen was seen
    int32_t mDelayedCommand = 0; // updates before command 2 is played
};

// ---- The toys: one state per object ----
struct HollistrandHammerState {
    int32_t level;     // 0 (rest) to 4
    float baseAngle;   // the first rotation angle at level 0
    CVector3 rotation; // the actor's rotation (its first angle moves)
    float thresholds[4]; // ball speeds (y) that reach levels 1 to 4
    float angleStep;     // degrees of the first angle a level
    float topHoldMs;     // how long level 4 holds before it drops to 3
    float levelValues[5];
    float topTimer; // ms left at level 4
    uint8_t debounce; // updates in which contacts are ignored
    int32_t fallCountdown;
    float fallSpeed;
    CActor* actor;
};
struct HollistrandDiverterState {
    float baseAngle; // the third rotation angle at creation
    float low;
    float high;
    CVector3 rotation;
    CActor* actor;
};

int HollistrandHammerSet(CPBUnique* toy);
int HollistrandDiverterSet(CPBUnique* toy);
