#pragma once

// Table 9 (Lambrecourt), a System 9 machine: the general illumination dimmed by solenoid 10 (the
// objects darken and the playfield shows other textures), the knocker held on the effect voice,
// six sound commands stepping through ranges, tilt and game over from lamps 2 and 0, ten goals
// from switches, lamps, balls in play and sound command 17; the diverter gate and front gate
// (GateToys.h) and a pair of flasher lamps on one model (LambrecourtToys.cpp).

#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CPBLampBase;
class CPBTableObject;
class CPBUnique;

class CPBTableLambrecourt : public CPBOtherBoardTable {
public:
    explicit CPBTableLambrecourt(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int BeginBall(int value) override;
    int OnSolenoid(int solenoid, int state) override;
    int FilterSoundCommand(int command) override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;

    int32_t mTargetWindow = 0; // updates
    int32_t mTargetFlags[3] = {};
    int32_t mLaneFlags[8] = {};
    int32_t mLaneWindow = 0; // updates
    int32_t mCommand17Count = 0;
    int32_t mFirst17 = 0;
    int32_t mGoal9Armed = 0;
    int32_t mGoal4Armed = 0;
    int32_t mGoal4Window = 0;
    int32_t mGoal5Armed = 0;
    int32_t mGoal5Window = 0;
    int32_t mLamp29Count = 0;
    int32_t mGoal9Count = 0;
    float mGiLevel = 0.0f;
    CPBTableObject* mPlayfield = nullptr;
    int32_t mLamp30Count = 0;
    int32_t mLamp31Count = 0;
    int32_t mPlayfieldDark = -1; // the playfield textures shown (-1: none yet)
};

// The six sound rotations (commands 94, 104, 108, 109, 112, 113).
struct LambrecourtRotations {
    int32_t v[6];
    void Reset() { *this = {}; }
};
extern LambrecourtRotations gLambrecourtRotations;

// The flasher pair: two multi-lamps on materials 0 and 1 of the toy's model.
struct LambrecourtFlasherState {
    CPBLampBase* lamps[2];
    ~LambrecourtFlasherState();
};
int LambrecourtDiverterGateSet(CPBUnique* toy);
int LambrecourtFlasherSet(CPBUnique* toy);
