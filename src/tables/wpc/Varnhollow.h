#pragma once

#include "tables/common/WpcTable.h"

#include <cstdint>

// Table 21: a dot-matrix machine whose ROM image carries a 12-character title that the table
// rewrites at every game start (the title) and game end (the product name); one of four start
// speeches drawn once; ambient music in place of the machine's end-of-game music after a match
// that won a free game; a light level for flasher 19 from how often the ROM switches it on in an
// update; ten goals from display texts and sound commands. The board hooks: the latch of
// solenoids 17 to 24 counts flasher 19's writes, the latch of 25 to 28 and 37 to 40 drives the
// rotating toy's motor (VarnhollowToys.h).
class CPBTableVarnhollow : public CPBWpcTable {
public:
    explicit CPBTableVarnhollow(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int OnInit() override;
    void OnNewGame() override;
    int GameOver(int value) override;
    int RestartGame() override;
    int UpdateLightLevels() override;
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    // The ROM image's title text ("VARNE HOLLOW") and the product text ("SILVRDROME" and two
    // zeros). 1 when written; 0 (a log line) when the loaded image is too short to hold it.
    static int WriteTitleText();
    static int WriteProductText();
    // The machine's end-of-game sample is over: the music channel stops and the ambient music of
    // a won free game starts.
    static void PlayFreeGameMusic(int command);

    int32_t mMatchSeen = 0;
    int32_t mFreeGameSeen = 0;
    int32_t mInstrumentBonusSeen = 0;
    int32_t mQuellorFlipSeen = 0;
    int32_t mMoshJackpotSeen = 0;
    int32_t mLamentBlocked = 0;
    int32_t mStartSpeechChosen = 0;
    int32_t mFlasher19Writes = 0; // writes with solenoid 19 on in this update
    float mFlasher19Level = 0.0f;
};

// The board's hook of the latch of solenoids 17 to 24: a write with solenoid 19 on is counted.
void Varnhollow_OnSolenoids17To24(int value);
