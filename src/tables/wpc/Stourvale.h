#pragma once

#include "tables/common/WpcTable.h"

#include <cstdint>

// Table 11: a dot-matrix machine whose display texts are read in four languages (ten kinds); two
// display cues that play sound commands the machine's own timing would play, and a music start
// held back after command 195; the multiball camera held on while the machine shows its
// unlimited-balls text; one coin pulse at a new game, the other players added by start presses;
// a tilt switch that cannot be pulsed while start presses are pending; the object "GenericR" solid
// only while the trap "TrapB" holds a ball; ten goals (goal 6 from the spinning lamp's rubs). Its
// toys: StourvaleToys.h.
class CPBTableStourvale : public CPBWpcTable {
public:
    explicit CPBTableStourvale(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    int StartNewGame(int start) override;
    int PulseTiltSwitch() override;
    void OnFrame() override;
    void FollowGameState() override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int SetMultiballCameraDelay(int negative) override;

    // The machine shows a text of the kind (0 game over, 1 match, 2 free game, 3 initials, 4 tilt,
    // 5 rescue, 6 princess, 7 unlimited balls, 8 player wins, 9 figure wins) in one of its
    // languages; any other kind: false.
    static bool IsDisplayShowing(int kind);
    // The table's own add-players step: one start was paid, the start sounds of the others are
    // swallowed, and their start presses armed when the machine counts fewer players.
    void AddMissingStourvalePlayers();

    int32_t mMultiballCameraForced = 0;
    CPBTableObject* mGenericR = nullptr; // "GenericR"; may be missing
    CPBTableObject* mTrapB = nullptr;    // "TrapB"; may be missing
    int32_t mMusicRestartTimer = 0;      // updates until command 29 plays on the music channel
    int32_t mRescueSeen = 0;
    int32_t mMorvalSeen = 0;
    int32_t mMatchSeen = 0;
    int32_t mTiltLatch = 0; // the follower set the tilt
};
