#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

// Table 49: its own display-state detector (the machine's high-score texts in three languages, and
// the tilt sound), the sound board's replies to one music command that the ROM waits for, a music
// command played one of two ways after the last music the ROM chose, four patched sound rows, a
// tracked ball that may be a held one, and ten goals from sound commands and reference pictures of
// the display. Its toys: JorvanelToys.h.
class CPBTableJorvanel : public CPBWpcTable {
public:
    explicit CPBTableJorvanel(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnFrame() override;
    void FollowGameState() override;
    int ShowsState(int kind) override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int CanResetCamera() override;
    int GetTrackedBall() override;

    // Our own drawing of the reference picture of a goal (0, 1, 3, 5 or 9; any other: 9's); the
    // package's own stands in for it when it holds it.
    static const DotPicture& Picture(int goal);

    // What the table keeps across its loads: the last music the ROM chose and the ball the camera
    // last followed.
    struct Globals {
        int32_t lastMusicCommand = 0;
        int32_t trackedBall = -1;
        void Reset() { *this = {}; }
    };
    static Globals gGlobals;

    int32_t mTiltSoundHeard = 0;
    int32_t mReplyStep = 0;
    int32_t mReplyCountdown = 0; // updates; 0 idle
};
