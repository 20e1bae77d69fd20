#pragma once

#include "tables/common/WpcTable.h"

// Table 23: a strobe flasher light of its own, a layered alien sound that rises with each figure
// that pops up in a game, a MATCH countdown that ends the game when the attract music plays, a
// filter that swallows the start sounds of added players, and ten goals from sound calls and the
// display. Its toys: DraxholtToys.h.
class CPBTableDraxholt : public CPBWpcTable {
public:
    explicit CPBTableDraxholt(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnNewGame() override { mAlienSoundLevel = 0; }
    void FollowGameState() override; // CheckEmuState
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    // The alien sound one level up (raise) or down, kept to 0..4; the level's loop plays from 1 on.
    void ChangeAlienSoundLevel(int raise);

    static constexpr int kMatchUpdates = 240;
    int32_t mAlienSoundLevel = 0;
    int32_t mMatchCountdown = 0; // updates before a MATCH may end the game
    int32_t mMatchSeen = 0;
    int32_t mStartSoundPassed = 0; // the first start sound of a game has played
};
