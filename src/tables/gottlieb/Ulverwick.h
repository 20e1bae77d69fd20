#pragma once

// Ulverwick (table 44): a System 3 machine whose dot-matrix display has its own CPU; its texts are
// read from that CPU's RAM. Three balls live on the playfield besides the trough's (a parked ball,
// a captive ball and a small ball inside a spinning wheel) and go back to their places at every
// ball reset; goals come from the score passing one billion, from sound commands and from sound
// commands followed by a display text; the camera goes to its default view when the last free
// ball is locked. Toys (UlverwickToys.cpp): the wheel with twelve ball slots, the captive ball and
// its bumper, and a flasher pair that picks one of four pictures.

#include "engine/Vector.h"
#include "tables/common/GottliebTable.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBTrap;
class CPBUnique;

namespace ulverwick {

constexpr int kWheelSlots = 12;

struct WheelSlotState {
    CVector3 offset; // from the wheel's centre
    CVector3 centre;
    int32_t busy; // the wheel turns: the slot catches nothing
};

struct WheelState {
    float spinScale;
    float kickSpeed;
    float spin;        // degrees a frame
    int32_t holdTimer; // ms
    int32_t holdTime;  // ms
    float returnRate;
    float returnStep;  // signed change of the spin a frame, 0 none
    int32_t soundHold; // ms
    int32_t vibrateFrames;
    int32_t vibrating;
    float vibrateLeft;
    float vibrateRight;
    CActor* actor;
    CPBUnique* slots[kWheelSlots];
};

struct CaptiveState {
    CPBBall* ball; // the table's fifth ball
    int32_t armed;
    int32_t kickCooldown; // ms
    CVector3 start;
    float fullSpeedY;
    float kickSpeed;
};

int WheelSlotSet(CPBUnique* toy);
int WheelSet(CPBUnique* toy);
int CaptiveBallSet(CPBUnique* toy);
int CaptiveBumperSet(CPBUnique* toy);
int FlasherSet(CPBUnique* toy);

// The flasher pair's picture (0..3) for solenoids 13 and 14.
int FlasherPicture();

} // namespace ulverwick

class CPBTableUlverwick : public CPBGottliebTable {
public:
    explicit CPBTableUlverwick(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnFrame() override;
    void ResetOwnGoals() override;
    int OnSolenoid(int solenoid, int state) override;
    int OnPlungerExit() override;
    int ResetBalls(int value) override;
    int CountBallsInPlay() override;
    int GetTrackedBall() override;
    int OnSoundCommand(int command) override;
    int FilterSoundCommand(int command) override { return FilterSys3MusicFade(command); }
    int GetCoinDoorType() override { return 1; }
    void CheckForGoals(int argument) override;

    CVector3 mCaptiveBallStart = {};
    CVector3 mWheelBallStart = {};
    CPBTrap* mTrapB = nullptr;
    CPBTrap* mTrapC = nullptr;
    int32_t mTrapCameraPending = 0;
    uint64_t mPreviousScore = 0;
    int32_t mTrackedBall = -2;

private:
    void PlaceExtraBall(int slot, const CVector3& at, bool exempt);
};
