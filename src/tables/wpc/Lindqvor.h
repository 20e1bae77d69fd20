#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

// Table 25: ten goals from sound calls confirmed by display texts, three display pictures or a
// lamp held lit; two start sounds counted per added player (replaced or swallowed by the filter,
// and the sound board's stop of channel 6 refused meanwhile); the first start sound of a game
// replaced by a random jingle; and a play camera that follows one ball in play only. Its toys:
// LindqvorToys.h.
class CPBTableLindqvor : public CPBWpcTable {
public:
    explicit CPBTableLindqvor(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnNewGame() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int GetTrackedBall() override;

    // One of the seven jingles that replace a start sound.
    static int PickRandomSoundCommand();
    // Our own drawings of the goal pictures: A (an animation frame of goal 5), B (COMBOS COMPLETED
    // in a border) and C (two lines of large outlined letters). The package's own stand in for them
    // when it holds them (the profile's pictures 0 to 2).
    static const DotPicture& Picture(char which);

    int32_t mFirstSoundReplaced = 0;
    int32_t mCompletedSeen = 0;  // goal 3's picture window runs
    int32_t mPictureWindow = 0;  // goal 5's window waits for picture A
    int32_t mLampUpdates = 0;    // lamp 72 lit in a row
};

// The sound board's channel-stop veto: channel 6 keeps playing while players are being added.
int LQVSoundStopHook(int channel);
