#pragma once

#include "tables/common/WpcTable.h"

#include <cstdint>

// Table 12: display texts of five kinds in four languages; its own game-state follower that also
// ends the game on a sequence of sound commands; ten goals from texts, sound calls and the
// history; a camera cue for the video mode; two music commands replaced by ambient tracks of its
// own, one speech command remapped once a game and the added players' start sound filtered; a
// patch of the sound-command rows; six switches set at each game start. Its toys: UmberlynToys.h.
class CPBTableUmberlyn : public CPBWpcTable {
public:
    explicit CPBTableUmberlyn(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int OnSolenoid(int solenoid, int state) override;
    int ResetObjects(int kind) override;
    int CanResetCamera() override;

    // The display shows a text of that kind: 0 tilt, 1 castle destroyed, 2 game over, 3 match,
    // 4 initials (any other kind: never).
    static int DisplayShows(int kind);
    // The sound sequence of the machine's end of game: 292 among the newest three commands, 426 or
    // 427 among the newest two, the newest 344 or 14.
    static bool EndSequenceHeard();
    static void PatchSoundTable();

    int32_t mVideoModeSeen = 0;
    int32_t mVideoCameraActive = 0;
    int32_t mEndTimer = 0;
    int32_t mGoodJobSeen = 0;
    int32_t mSavedSeen = 0;
    int32_t mCastleArmed = 0;
    int32_t mEndArmed = 0;
    int32_t mSoundRemapDone = 0;
    int32_t mCastleCount = 0;
    int32_t mInitialsMusicOn = 0;
    int32_t mEndMusicOn = 0;
};
