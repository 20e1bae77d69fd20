#pragma once

// Yarrowind (table 47): a System 3 machine without a display CPU whose 20-character rows show on
// the heads-up display; sound command 168 is its game-over moment. Fifteen lamp windows remember
// which of the machine's lamps were lit in the last 400 ms; ten goals come from them, from switch
// closures, the display text, the drop-target banks, sound commands, the knocker, four lamps and
// the score. 21 rows of the sound table are rewritten at every object reset. Toys
// (YarrowindToys.cpp): the teeth and the heart.

#include "tables/common/GottliebTable.h"

#include <cstdint>

class CActor;
class CPBLampBase;
class CPBUnique;
struct MeshHeader;

namespace yarrowind {

constexpr int kWatchedLamps = 15;

struct TeethState {
    float speed;
    float openAngle;
    float angle;
    CVector3 baseRotation;
    int32_t mode; // 0 closed, 1 opening, 2 open, 3 closing
    CActor* actor;
    CPBLampBase* lamp; // owned
    ~TeethState();
};

struct HeartState {
    int32_t mode; // 0 rest, 1 beating up, 2 full, 3 falling back
    CActor* actor;
    MeshHeader* models[3];
    int32_t step; // the model shown
    float frameTimer; // ms
    float frameTime;  // ms a step
    CPBLampBase* lamps[3]; // owned
    ~HeartState();
};

int TeethSet(CPBUnique* toy);
int HeartSet(CPBUnique* toy);

} // namespace yarrowind

class CPBTableYarrowind : public CPBGottliebTable {
public:
    explicit CPBTableYarrowind(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int StateShow(int kind, RomStateShow* show) const override;
    int OnInit() override;
    void ResetOwnGoals() override;
    void CheckForGoals(int argument) override;
    int OnSoundCommand(int command) override;
    int OnSolenoid(int solenoid, int state) override;

    static void PatchSoundRows();
    // The window of the watched lamp with that logical number is open.
    bool WindowOpen(int lamp) const;

    uint64_t mPrevScore = 0;
    int32_t mLampWindow[yarrowind::kWatchedLamps] = {};
    int32_t mWatchedLamps[yarrowind::kWatchedLamps] = {};
    int32_t mCountdownBankDown = 0;
    int32_t mTimeBankDown = 0;
    CPBTableObject* mDropTargets[8] = {};

private:
    bool BankDown(int first) const;
};
