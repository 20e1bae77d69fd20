#pragma once

#include "tables/common/WpcTable.h"

#include <cstdint>

// Table 4: an alphanumeric machine with the earlier sound board. Ten goals from the display's
// segment patterns in windows that sound commands open (goal 3 in two stages); the music started
// again by the sound board's volume commands; sound command 136 held back for four updates; two
// camera cues. Its toys (the talking head and the trap door): TrevanickToys.h.
class CPBTableTrevanick : public CPBWpcTable {
public:
    explicit CPBTableTrevanick(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    // The volume callback of the sound board: the music again on channel 3 (command 513 after
    // 14, else 512) unless it plays already and nothing is held back; a held-back 136 is dropped.
    static void RestartMusic(int level);
    // The display shows the goal's line (row 1 and row 2; goal 3's first stage is goal 10).
    static bool ShowsGoalLine(int goal);

    int32_t mGangwayArmed = 0;
    int32_t mDelayedSoundTimer = 0; // updates until command 136 plays; 0: none held
};
