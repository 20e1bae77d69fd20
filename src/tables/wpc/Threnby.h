#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

// Table 50: the launch button drives a matrix switch, the ROM's music commands are answered with
// timed reply bytes as the sound board would and several are renamed, the tilt comes from a sound
// command, game over and the initials entry from the display text in three languages, and ten
// goals from texts, switches, a lamp, the balls in play, a sound command, a picture and the
// machine's status text. Its toys: ThrenbyToys.h.
class CPBTableThrenby : public CPBWpcTable {
public:
    explicit CPBTableThrenby(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnFrame() override;
    void FollowGameState() override;
    int ShowsState(int kind) override; // IsDisplayStateShowing
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnSolenoid(int solenoid, int state) override;
    int GetTrackedBall() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    // Our own drawing of the jackpot picture of goal 5 (C); the package's own stands in for it when
    // it holds it.
    static const DotPicture& JackpotPicture();
    // The delays of a music state's reply sequence (-1 ends it); null for a state without one.
    static const int32_t* ReplySequence(int musicState);

    int32_t mTiltPending = 0;         // sound command 220; the next detection takes the tilt
    int32_t mJackpotScorePending = 0; // the jackpot picture was seen: the status text decides goal 5
    int32_t mInitialsShown = 0;       // the launch button no longer drives its switch
    int32_t mTrackedBall = -1;

private:
    void StepReplies();
};

// The music state and the reply player (one per program).
struct ThrenbyReplies {
    int32_t musicState;
    int32_t sequence;
    int32_t step;      // 0 to 39
    int32_t countdown; // updates to the next reply; 0 idle
    void Reset() { *this = {}; }
};
extern ThrenbyReplies gThrenbyReplies;
