#pragma once

// Table 7 (Dapplemere), a System 11 machine with segment displays: an indicator on the heads-up
// display of the lamp 1 to 7 that the machine flashes, a multiball flag that stops the camera
// following one ball and freezes the multiball camera delay, flashers 10 and 15 lit from the
// solenoid port's lines, lamps above 127 left to the table, the backglass lamps of the screen
// layout, command 64 played by the music, ten goals, and the light-sequence toy.

#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CPBLampBase;

class CPBTableDapplemere : public CPBOtherBoardTable {
public:
    explicit CPBTableDapplemere(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    // The frame's update; a frame that ends early (a pause) hides the indicator.
    int Update() override;
    int OnInit() override;
    void OnFrame() override;
    int ShowsState(int kind) override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int FilterSoundCommand(int command) override;
    int DrawHud() override;
    int UpdateLightLevels() override;

    // The lamps 1 to 7 that change often: the flashing one the indicator shows.
    void TrackLamps();

    struct LampTrack {
        int32_t previous;
        int32_t sinceChange; // updates
        int32_t changes;
    };
    static constexpr int kTrackedLamps = 7;

    int32_t mLampsHeldMs = 0;
    int32_t mFlashingLamp = 0; // 0..6 (lamp k + 1), -1 none
    LampTrack mTracks[kTrackedLamps] = {};
    int32_t mBlinkMs = 0;
};

// The light-sequence toy: a six-picture lamp showing solenoids 32, 34 and 35 or its own
// solenoid's state, and twelve of the table's unique lights.
struct DapplemereLightState {
    CPBLampBase* lamp = nullptr;
    int32_t mode = 0;
    int32_t active = 0;
    int32_t offDelayMs = 0;
    ~DapplemereLightState();
};
int DapplemereLightSequenceSet(CPBUnique* toy);
