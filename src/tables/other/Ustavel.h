#pragma once

// Table 3 (Ustavel), a System 7 machine: the knocker and flasher 10 of the System 7 tables
// (Sys7Pieces.h), two zones in which a ball rests weightless and does not count as active, the
// two magnets driven from the machine's port writes, a speech filter that builds spoken numbers
// from the machine's RAM and cycles two commands, tilt and game over from lamps 2 and 3, and ten
// goals from scores, balls, lamps and switches.

#include "tables/common/OtherBoardTable.h"
#include "tables/common/Sys7Pieces.h"

#include <cstdint>

class CPBTableUstavel : public CPBOtherBoardTable {
public:
    explicit CPBTableUstavel(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int OnInit() override;
    void OnFrame() override;
    int GameOver(int value) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int OnSolenoid(int solenoid, int state) override;
    int CountActiveBalls() override;
    int GetTrackedBall() override;
    int FilterSoundCommand(int command) override;
    int UpdateLightLevels() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;

    // The machine's writes to the port of solenoids 8 to 15 (the board's hook): the magnets.
    static void OnMagnetPortWrite(int value);
    // A ball inside one of the two rest zones.
    static bool InRestZone(const CPBBallBase* ball);

    int32_t mSwitch13Points = 0;
    Sys7Knocker mKnocker;
    int32_t mLamp13Ms = 0;
    int32_t mLamp12Ms = 0;
    uint64_t mPreviousScore = 0;
    CPBTableObject* mMagnetA = nullptr;
    CPBTableObject* mMagnetB = nullptr;
    int32_t mPortFlag = 0; // bit 2 of the last port write
    // Updates in a row with lamps 47-59 (goal 8) and 60-63 (goal 2) lit outside a lamp test.
    int32_t mHold8 = 0;
    int32_t mHold2 = 0;
    int32_t mTrackedBall = -1;
};

// The speech filter's state: the spoken number's lock and the two cycles.
struct UstavelSpeech {
    int32_t locked;
    int32_t lockUpdates;
    int32_t cycle0D;
    int32_t cycle0E;
    void Reset() { *this = {0, 0, 0x4F, -1}; }
};
extern UstavelSpeech gUstavelSpeech;
