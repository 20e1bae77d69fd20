#pragma once

// Samvrey (table 87): a System 3 machine whose dot-matrix display has its own CPU; its texts are
// read from that CPU's RAM. The tilt is not latched for 300 updates after a launch; the follower
// closes the front end's initials screen when the machine stops asking; a fourth ball rests by the
// shooter lane; command 243 becomes a rising series. Ten goals come from display texts, a sound
// command, a byte of the main RAM and a skill-shot window that a coil closes. Toys
// (SamvreyToys.cpp): the swinging glove and the two-coil lamp.

#include "engine/Vector.h"
#include "tables/common/GottliebTable.h"
#include "tables/common/ToyMotion.h"

#include <cstdint>

class CActor;
class CPBUnique;

namespace samvrey {

struct GloveState {
    CActor* actor;
    CVector3 pivotOffset; // rest - pivot
    CVector3 pivot;
    CVector3 rest;
    CVector3 restRotation;
    float swingAngle;
    float swingAmplitude;
    ToyCam swing; // the swing's phase
    float swingRate;
    float lift;
    float liftMax;
    float liftSpeed;
    float kickSpeed;
    float liftDecel;
    float kickBallSpeed;
    int32_t coilOn;
    CVector3 link2Offset;
    CActor* link2Actor;
};

int GloveSet(CPBUnique* toy);
int ComboLampSet(CPBUnique* toy);

// The combo lamp's picture (0..3) for the two solenoid bits of its values.
int ComboLampMode(const CPBUnique* toy);

// The module's globals (one table at a time).
struct Module {
    int32_t cmd243Step;
    void Reset() { *this = Module{}; }
};
extern Module gModule;

} // namespace samvrey

class CPBTableSamvrey : public CPBGottliebTable {
public:
    explicit CPBTableSamvrey(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int StateShow(int kind, RomStateShow* show) const override;
    int OnInit() override;
    void OnNewGame() override;
    void ResetOwnGoals() override;
    int ShowsState(int kind) override;
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    int OnSoundCommand(int command) override;
    int FilterSoundCommand(int command) override;
    int OnSolenoid(int solenoid, int state) override;
    int LaunchBall(CPBBallBase* ball) override;
    int ResetBalls(int value) override { return ResetBallsWithRestingBall(value, -50, 24); }
    int CountBallsInPlay() override { return CountBallsInPlayUnlessDrained(mBallDrain); }
    int GetCoinDoorType() override { return 1; }

    CPBTableObject* mBallDrain = nullptr;
};
