#pragma once

// Brackenfold (table 33): a System 80 machine with a 20-character display. Lamps copied to
// solenoids and other lamps, the camera on two switches of the definition's objects, three sound
// rows that continue one sound in another, ten goals from lamps held lit, switches, the score and
// sound commands, and a runway of twenty lamps on the playfield model that chase two at a time.

#include "tables/common/GottliebTable.h"

#include <cstdint>

class CPBLamp;
class CPBUnique;

namespace brackenfold {

// The runway toy's state: lamps A and B of the ten positions, the lit position (4 down to 0) and
// the step timer.
struct RunwayState {
    CPBLamp* a[10];
    CPBLamp* b[10];
    int32_t step;
    int32_t timeMs;
    int32_t periodMs; // the toy's first value
    ~RunwayState();
};

int RunwayLampsSet(CPBUnique* toy);

} // namespace brackenfold

class CPBTableBrackenfold : public CPBGottliebTable {
public:
    explicit CPBTableBrackenfold(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int StateShow(int kind, RomStateShow* show) const override;
    int OnInit() override;
    void ResetOwnGoals() override;
    int SetSwitch(int switchNumber, int closed) override;
    int OnEmulatorStep() override;
    int FilterSoundCommand(int command) override { return FilterSys80Prefix(command); }
    int OnSoundCommand(int command) override;
    void CheckForGoals(int argument) override;

    // Rows 10 to 12 of the working sound-command table continue the sounds of rows 8 and 9.
    static void PatchSoundRows();

    int32_t mLamp39Hold = 0, mLamp9Hold = 0, mLamp43Hold = 0; // ms
    int32_t mLamp34Hold = 0, mLamp34Timer = 0;
    int32_t mLamp32Hold = 0, mLamp32Timer = 0;
    uint64_t mLastScore = 0;
};
