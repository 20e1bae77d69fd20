#pragma once

// Table 109 (Hobbrenna), a System 7 machine: the new game's start presses, the knocker's sound
// held on the sound-effect voice, spoken numbers built from the machine's RAM and two commands
// that cycle through ranges, flasher 10 fed by the solenoid port, tilt and game over from two
// lamps, ten goals from lamps, balls in play, switches and sound commands; the sinking diverter
// gate and the front gate that lets its ball through (HobbrennaToys.cpp).

#include "tables/common/OtherBoardTable.h"
#include "tables/common/Sys7Pieces.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBTableObject;
class CPBUnique;

class CPBTableHobbrenna : public CPBOtherBoardTable {
public:
    explicit CPBTableHobbrenna(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int GameOver(int value) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int OnSolenoid(int solenoid, int state) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int UpdateLightLevels() override;
    void OnFrame() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;

    // The machine's writes to the port of solenoids 8 to 15 (the board's hook).
    static void OnSolenoidPortWrite(int value);

    Sys7Knocker mKnocker;
    int32_t mPreviousBalls = 0;
    int32_t mMultiballs = 0;
    int32_t mCommand8Run = 0;
    int32_t mCommand8Timer = 0;
    int32_t mNineRuns = 0;
    int32_t mDrainLampsLit = 0;
    int32_t mPortFlag = 1; // bit 2 of the last port write

private:
    void JudgeCommand8Run();
};

// The speech filter's state (the spoken number's lock and the two cycles).
struct HobbrennaSpeech {
    int32_t locked;
    int32_t lockUpdates;
    int32_t cycle0D;
    int32_t cycle0E;
    void Reset() { *this = {0, 0, -1, -1}; }
};
extern HobbrennaSpeech gHobbrennaSpeech;

// The toys: the sinking diverter gate (GateToys.h; the front gate is the shared one).
int HobbrennaDiverterGateSet(CPBUnique* toy);
