#pragma once

// Table 54 (Kilnavar), a System 11 machine with segment displays: a light level that follows the
// first general-illumination string (fed by the solenoid port), the machine's music kept on
// channel 1 (stopped with its place kept while another long sound plays, and picked up again when
// that sound ends), one command played as a run of variants, tilt, game over and initials from
// the segment rows, and ten goals from the rows, lamps, switches and one sound command.

#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CPBTableKilnavar : public CPBOtherBoardTable {
public:
    explicit CPBTableKilnavar(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
    // A watch for the end of an interrupting sound goes with the table.
    ~CPBTableKilnavar() override;

    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;
    int ShowsState(int kind) override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int CanResetCamera() override;
    int GetTrackedBall() override;

    // Row 0 shows the tilt word at positions k to k + 3, the rest of positions 0 to 6 blank.
    static int IsTiltAt(int k);
    // The bonus the lamps count: (units + tens) x the multiplier.
    static int BonusValue();
    // Channel 1's music stopped with its place kept (when it plays), and picked up again.
    static void StopMusicKeepPosition();
    static void ResumeMusic(int command);

    float mLightLevel = 0.0f; // 0 lit to 1 dark
};

// The music kept on channel 1 (the table's; it survives a table object).
struct KilnavarMusic {
    int32_t current;     // the machine's last music command, 0 none
    int32_t alternation; // the turn of command 496's variants
    int32_t trackedBall; // the ball the camera followed last
    uint32_t savedSample;
    float savedSeconds; // -1: none
    void Reset() { *this = {0, 0, -1, 0, -1.0f}; }
};
extern KilnavarMusic gKilnavarMusic;

// The board's hook of the port of solenoids 8 to 15: bit 2 is the first GI string's line, the
// string lit while the line is low.
void KilnavarGiHook(int value);
