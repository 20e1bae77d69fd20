#pragma once

// Table 15 (Gilmorrow), a Corvexa machine: goals, tilt, initials and game over read from the
// display board's RAM once each time its third screen byte changes, goals from sound commands,
// the mode music's stack, a closing sequence of table sounds after the end of two music commands,
// the switches of eight drop targets sent again when the machine's record of them disagrees, and
// the stopper whose light rises and falls with it. Its toys (GilmorrowToys.cpp): the bike that
// slides out and back on a spring, and the four-ball trap.

#include "tables/common/ModeMusic.h"
#include "tables/common/OtherBoardTable.h"

#include "emu/core/BallQueue.h"

#include <cstdint>

class CPBBall;
class CPBTableObject;
class CPBUnique;

class CPBTableGilmorrow : public CPBOtherBoardTable {
public:
    explicit CPBTableGilmorrow(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
    ~CPBTableGilmorrow() override;

    int Update() override;
    int OnInit() override;
    void OnFrame() override;
    void OnNewGame() override;
    void FollowGameState() override;
    void ResetOwnGoals() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int OnSolenoid(int solenoid, int state) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int CanResetCamera() override;

    static constexpr int kDropTargets = 8;
    CPBTableObject* mDropTargets[kDropTargets] = {}; // "DropTarget1" to "DropTarget8"; each may be missing
    int32_t mResync[kDropTargets] = {};              // updates left in a target's resync cycle
    CPBTableObject* mStopper = nullptr;              // "Stopper"
    float mLightZ = 0.0f;                            // light 60's height at Init
    int32_t mHasLight = 0;                           // light 60 was there at Init
    float mStopperZ = 0.0f;                          // the stopper's height at Init
    int32_t mLastScreenByte = 0;                     // display RAM byte 0x102 at the last check
    ModeMusicStack mMusic;

private:
    // The display's goals and the machine's states, when byte 0x102 has changed.
    void CheckScreen();
    // Sends a target's switch again while it lies down and the machine counts it up.
    void ResyncDropTargets();
    void FollowStopperLight();
};

// The table's state that the sound-end watch reaches.
struct GilmorrowGlobals {
    int32_t endCountdown; // updates until the closing sequence plays; 0 none
    void Reset() { *this = {0}; }
};
extern GilmorrowGlobals gGilmorrow;

// The sound-end watch: the closing sequence plays 60 updates after command 0x15C ended, 120 after
// any other watched command.
void Gilmorrow_OnMusicEnd(int command);

// ---- The toys ----
struct GilmorrowBikeState {
    CPBTableObject* front = nullptr; // "BigBikeFront_Col", solid on the way back only; may be missing
    CPBTableObject* brace = nullptr; // "UniqueGilmorrowBrace", carried along; may be missing
    int32_t phase = 0;               // 0 at rest, 1 returning, 2 moving out, 3 at the far end
    float speed = 0.0f;
    float farLimit = 0.0f; // the far end lies at x = -farLimit
    float restX = 0.0f;
    int32_t farSwitch = 0;  // closed at the far end
    int32_t restSwitch = 0; // closed at rest
    int32_t parked = 1;     // the solenoid is off
    int32_t wait = 0;       // updates at rest or at the far end
    CVector3 saved = {};
    float springFactor = 0.0f;
    float kick = 0.0f;
    float springVelocity = 0.0f;
    float springOffset = 0.0f;
};
struct GilmorrowTrapState {
    static constexpr int kListSize = 10;
    static constexpr int kFactors = 4;
    CPBBall* listed[kListSize] = {}; // the balls caught since the last eject, in order
    int32_t listedCount = 0;
    CVector3 direction = {}; // the eject direction (-spacing)
    CVector3 firstEject = {};
    CVector3 spacing = {};
    BallQueue queue = {};
    float speedLimit = 0.0f; // of x and y speed squared
    float factors[kFactors] = {};
    int32_t holdOff = 0;
};

int GilmorrowBikeSet(CPBUnique* toy);
int GilmorrowTrapSet(CPBUnique* toy);
