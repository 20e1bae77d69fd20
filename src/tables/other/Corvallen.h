#pragma once

// Table 51 (Corvallen), a System 11 machine with two segment rows: the multiball flag that holds
// the camera, balls drawn by their height, the sound board's replies to the machine, the music
// sequenced by the sound filter (commands replaced by the music playing, requests held while
// some music plays and replayed at its end, commands 70 to 74 half a second late), the sound
// rows patched at every reset, 20 positions a row and a panel of six backbox lamps on the
// heads-up display, ten goals from the display, the magnet, a trap, a lamp and a switch window,
// and the teleport toy.

#include "tables/common/OtherBoardTable.h"
#include "tables/common/WpcTable.h"

#include <cstdint>

class CPBMagnet;
class CPBTrap;
class CPBUnique;

class CPBTableCorvallen : public CPBOtherBoardTable {
public:
    explicit CPBTableCorvallen(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    int Shutdown() override;
    // Balls drawn by their height, the multiball flag, the delayed command.
    void OnFrame() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int FilterSoundCommand(int command) override;
    int FindHudDisplays() override;
    int DrawHud() override;

    CPBMagnet* mMagnet = nullptr;
    CPBTrap* mTrapA = nullptr;
    CPBTrap* mTrapB = nullptr;
    WpcReplyScript mReplies;
};

// The music state, kept over games until a goal reset: the last music request (65 to 79), the
// request held while music 3 or 7 plays and the replay armed for its end, and the command
// delayed by half a second (its channel, delay and start in seconds since start).
struct CorvallenModule {
    int32_t lastRequest = 0;
    int32_t pendingRequest = 0;
    int32_t replayArmed = 0;
    int32_t replayRunning = 0;
    int32_t delayedCommand = 0;
    int32_t delayedChannel = 0;
    double delay = 0.0;
    double delayStart = 0.0;
    void Reset() { *this = CorvallenModule{}; }
};
extern CorvallenModule gCorvallen;

// The sound-end hook of the held request: the last music request plays on channel 3.
void Corvallen_Replay(int endedCommand);

struct CorvallenTeleportState {
    CVector3 direction;
    float speedFactor;
    CVector3 target;
    CPBBall* pending;
    CVector3 pendingVelocity;
};
int CorvallenTeleportSet(CPBUnique* toy);
