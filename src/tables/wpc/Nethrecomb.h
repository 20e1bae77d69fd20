#pragma once

#include "tables/common/WpcTable.h"

// Table 20: a detector of its own that also reads attract mode (its initials text is "GREAT
// SCORE" while the music plays command 1), a filter that turns command 16 into the variant of the
// music playing, and ten goals from sound calls and display texts. Its toys: NethrecombToys.h.
class CPBTableNethrecomb : public CPBWpcTable {
public:
    explicit CPBTableNethrecomb(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void FollowGameState() override; // CheckEmuState
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
};
