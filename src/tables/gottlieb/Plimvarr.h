#pragma once

// Plimvarr (table 48): a System 3 machine whose dot-matrix display has its own CPU; its state
// texts are read from that CPU's RAM. Two special balls (white and black) live on the playfield
// besides the three trough balls; goals come from switch-armed windows closed by display pictures,
// from sound commands and a sound sequence; two sound sequences are remapped and two rows of the
// sound table play later parts of one sample. Toys: the cue's aiming base, which sweeps, catches a
// slow ball and holds it before the cue, and the cue stick, which strikes the held ball.

#include "engine/Vector.h"
#include "tables/common/DotPictures.h"
#include "tables/common/GottliebTable.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBUnique;

namespace plimvarr {

struct CueState {
    float aim; // degrees, from the aiming base
    CVector3 rotation;
    CActor* actor;
    CVector3 restPosition;
    float thrust;
};

struct AimBaseState {
    CActor* actor;
    float aim;
    int32_t active;
    float aimDir;
    float aimSpeed;
    float maxAim;
    CVector3 restRotation;
    CPBUnique* stick;
    CPBBall* heldBall;
    float shotSpeed;
    CVector3 holdOffset;
};

int CueSet(CPBUnique* toy);
int AimBaseSet(CPBUnique* toy);
// One step of the sweep: the aim's change at this aim.
float SweepStep(float aim, float aimSpeed, float maxAim);

// The picture goals: P2, P3, P4, P7, P8, P9.
enum : int {
    kPictureScratch,
    kPictureBankShot,
    kPictureSpeedShot,
    kPictureSpecial,
    kPictureSuperJackpot,
    kPictureBig,
    kPictures
};

// The filter's counters (one table at a time).
struct FilterState {
    int32_t count248;
    int32_t count245;
};
extern FilterState gFilter;

} // namespace plimvarr

class CPBTablePlimvarr : public CPBGottliebTable {
public:
    explicit CPBTablePlimvarr(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
    int StateShow(int kind, RomStateShow* show) const override;
    ~CPBTablePlimvarr() override;

    int Init() override;
    int Shutdown() override;
    int Update() override;
    int SetSoundActive(int resume) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    void ResetOwnGoals() override;
    int ResetBalls(int value) override;
    int GetTrackedBall() override;
    int UpdateCurrentPlayer() override;
    int GetBallCount() override { return mBallCount - mSpecialBalls; }
    int CountBallsInPlay() override;
    int CountActiveBalls() override;
    int ShowsState(int kind) override;
    void FollowGameState() override;
    void CheckForGoals(int argument) override;

    // The display CPU's texts, kinds 0..6 (tilt, game over, initials, high game, free play, match,
    // credit); 0 for any other kind.
    static int IsDisplayTextShowing(int kind);
    static void PatchSoundRows();

    int32_t mInitialsInterrupted = 0;
    int32_t mSpecialBalls = 0; // the special balls made (slots 3 and 4)

private:
    void MakeSpecialBalls();
    void DeleteSpecialBalls();
};
