#pragma once

// Heatherwick (table 110): a System 3 machine whose dot-matrix display has its own CPU; its texts
// are read from that CPU's RAM. Balls in the hold zone of the upper playfield float, untouched by
// gravity and nudges; a fourth ball rests by the shooter lane; three rows of the sound table are
// rewritten at every object reset. Ten goals come from the display's texts, a lamp, a picture, a
// switch combination in a time window and four sound commands. Toys (HeatherwickToys.cpp): the
// conveyor that carries a caught ball up to the hold zone, and the two-coil slalom with its lamps
// and the table lights it carries.

#include "engine/Vector.h"
#include "tables/common/DotPictures.h"
#include "tables/common/GottliebTable.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBLampBase;
class CPBUnique;

namespace heatherwick {

struct ConveyorState {
    CActor* actor;
    CActor* beltA;
    CActor* beltB;
    CVector3 pointA; // where a caught ball waits
    CVector3 pointB; // the end of the carry
    CVector3 path;
    CPBBall* ball;
    int32_t carrying;
    float phase; // 0 <= phase < 1
    float phaseStep;
    float progress; // 0..1 along the path
    float carryStep;
    int32_t motorOn;
    int32_t soundOn;
    CVector3 exitVelocity;
};

constexpr int kSlalomParts = 6;
constexpr int kSlalomLamps = 9;
constexpr int kSlalomLights = 9;

struct SlalomState {
    CActor* actor;
    CVector3 pivot;
    CVector3 baseRotation;
    float angle;
    float maxAngle;
    float minAngle;
    float driveStep;
    float returnStep;
    int32_t mode; // 0 back to rest, 1 toward minAngle, 2 toward maxAngle
    int32_t coilA;
    int32_t coilB;
    CPBTableObject* parts[kSlalomParts];
    CActor* partActors[kSlalomParts];
    CVector3 partOffsets[kSlalomParts];
    CVector3 partRotations[kSlalomParts];
    CPBLampBase* lamps[kSlalomLamps]; // owned: they go with the block
    int32_t lightCount;               // the table lights carried (up to nine)
    CVector3 lightOffsets[kSlalomLights];
    ~SlalomState();
};

int ConveyorSet(CPBUnique* toy);
int SlalomSet(CPBUnique* toy);

// The hold zone of the upper playfield.
bool InHoldZone(const CVector3& at);

// The module's globals (one table at a time).
struct Module {
    uint8_t comboLampWasLit;
    int32_t trackedBall = -1;
    void Reset() { *this = Module{}; }
};
extern Module gModule;

} // namespace heatherwick

class CPBTableHeatherwick : public CPBGottliebTable {
public:
    explicit CPBTableHeatherwick(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int StateShow(int kind, RomStateShow* show) const override;
    int OnInit() override;
    void OnFrame() override;
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    int OnSoundCommand(int command) override;
    int FilterSoundCommand(int command) override { return FilterSys3MusicFade(command); }
    int ResetBalls(int value) override { return ResetBallsWithRestingBall(value, 72, 24); }
    int ResetObjects(int kind) override;
    int CountBallsInPlay() override { return CountBallsInPlayUnlessDrained(mBallDrain); }
    int GetTrackedBall() override;
    int GetCoinDoorType() override { return 1; }

    // The three rows of the sound table the table rewrites.
    static void PatchSoundRows();

    CPBTableObject* mBallDrain = nullptr;
    int32_t mComboTimer = 0; // ms left of the combo window
};
