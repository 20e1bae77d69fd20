#pragma once

#include "tables/common/WpcTable.h"

#include <cstdint>

// Table 31: a light level that follows lamp 35 and is handed to the objects of group 0 every
// update; ten goals from display texts in windows that sound calls open (four of them in two
// stages); a display-state detector in four languages with a text that ends the tilt; a sound
// filter that starts status reports of the simulated sound board and swallows the start sounds of
// added players; and a camera that waits while the scoop holds a ball. Its toys: KettlewickToys.h.
class CPBTableKettlewick : public CPBWpcTable {
public:
    explicit CPBTableKettlewick(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int OnInit() override;
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int CanResetCamera() override;

    float mGroupLightLevel = 0.0f;
    CPBTableObject* mScoopTrap = nullptr; // "Scoop_Trap"; may be missing
    // The first text of a goal's two was seen (goal 1 then waits for sound call 366, goal 3 for
    // "POWER" or calls 2332 to 2334, goals 5 and 7 for their second text).
    int32_t mGoal1Stage = 0;
    int32_t mGoal3Stage = 0;
    int32_t mGoal5Stage = 0;
    int32_t mGoal7Stage = 0;
};
