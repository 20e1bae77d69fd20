#pragma once

#include "tables/common/WpcTable.h"

#include <cstdint>

// Table 13: ten goals from display texts, the sound-command history and sound calls; command 668
// renamed 669 when it repeats around 118; the big-points award the machine misses added to the
// current player's score; quicker start presses in game mode 5. The machine's wheel motor is in
// the board (WpcToys.h); its toys: ZephrymoorToys.h.
class CPBTableZephrymoor : public CPBWpcTable {
public:
    explicit CPBTableZephrymoor(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnNewGame() override;
    void FollowGameState() override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    // Command 669: 1 to 10 million for the current player after 118 and a command 659 to 668,
    // unless the machine showed its own "BIG POINTS" within the last 300 updates.
    void BigPoints();

    int32_t mBigPointsTimer = 0; // updates since "BIG POINTS" showed (0: not running)
};
