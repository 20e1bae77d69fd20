#pragma once

// Thistlegate (table 56): a System 3 machine without a display CPU whose 20-character rows show on
// the heads-up display. A hand of up to five cards is drawn on the heads-up display from a block
// of the machine's lamps; the playfield light blend follows two solenoids; the draw feature has a
// camera of its own. Ten goals come from the display text in RAM, the segment rows, sound
// commands in windows, a lamp and the balls in play; some sound commands become random or rising
// ones. Toys (ThistlegateToys.cpp): the rotating playfield piece, the trap plate, the gun; the
// hole is Heskarra's.

#include "engine/Vector.h"
#include "platform/FrameTiming.h"
#include "tables/common/GottliebTable.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBUnique;
struct BitmapHeader;

namespace thistlegate {

struct RotatingPlayfieldState {
    CPBTableObject* pieceA;
    CPBTableObject* pieceB;
    float angle; // degrees of the turn still to go
    float speed;
    CVector3 baseRotation;
    CActor* actor;
    int32_t face; // the half turn it rests on
};

struct TrapPlateState {
    CPBBall* ball;
    CVector3 minVelocity;
    CVector3 maxVelocity;
    int32_t launchTime; // ms
    int32_t cooldown;   // updates
};

struct GunState {
    float maxAngle;
    float angle;
    float speed;
    CVector3 baseRotation;
    CActor* actor;
    int32_t mode; // 0 rest, 1 swinging out, 2 out, 3 swinging back
    float factor;
};

int RotatingPlayfieldSet(CPBUnique* toy);
int TrapPlateSet(CPBUnique* toy);
int GunSet(CPBUnique* toy);

constexpr int kCards = 5;

} // namespace thistlegate

class CPBTableThistlegate : public CPBGottliebTable {
public:
    explicit CPBTableThistlegate(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int StateShow(int kind, RomStateShow* show) const override;
    int OnInit() override;
    void OnFrame() override;
    void OnNewGame() override;
    void ResetOwnGoals() override;
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    int OnSoundCommand(int command) override;
    int FilterSoundCommand(int command) override;
    int OnSolenoid(int solenoid, int state) override;
    int EndGame(int quiet) override;
    int GetTrackedBall() override;
    int GetCoinDoorType() override { return 1; }
    int DrawHudExtras() override;
    int DrawHud() override;

    // The cards the lamps show this update (CardShown) and their pictures.
    void FollowCards();
    // The light blend toward the two solenoids, given to every object.
    void FollowLightBlend();

    int32_t mDrawCameraActive = 0;
    int32_t mGoalLampTimer = 0; // ms
    int32_t mGoalLampIndex = 0;
    BitmapHeader* mCardBitmaps[thistlegate::kCards] = {};
    BitmapQuad mCardQuads[thistlegate::kCards] = {};
    int32_t mSolenoidBit24On = 0;
    int32_t mSolenoidBit23On = 0;
    int32_t mCardShown[thistlegate::kCards] = {};
    float mLightBlend = 0.0f;
    int32_t mSoundStep = 0;
    int32_t mTrackedBall = -2;

private:
    void OpenDrawAttempt();
};
