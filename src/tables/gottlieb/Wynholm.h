#pragma once

// Wynholm (table 94): a System 80 machine with two 20-position segment rows. A relay moves five
// solenoids to a second set of devices; twelve solenoids follow lamps; twenty extra playfield
// lamps run from the table (a running light and a steady row) through its own lamp map; goals
// from ball counts, display texts, drop targets, sound commands and the last eight switches; its
// own ball counts and trough; a DIP-switch menu; and a captive ball with its bumper.

#include "tables/common/GottliebTable.h"

#include <cstdint>
#include <initializer_list>

class CPBTile;

class CPBTableWynholm : public CPBGottliebTable {
public:
    explicit CPBTableWynholm(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int StateShow(int kind, RomStateShow* show) const override;
    int Update() override;
    int OnInit() override;
    void OnNewGame() override;
    void ResetOwnGoals() override;
    int IsLeftFlipperBeyond(const void* input) override { return IsLeftFlipperHeld(input); }
    int OnSolenoid(int solenoid, int state) override;
    int OnEmulatorStep() override;
    int AfterEmulatorFrame() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int ResetBalls(int value) override;
    int FillTrough() override;
    int CountBallsInPlay() override;
    int CanResetCamera() override;
    int GetTrackedBall() override { return TrackedBallAmong(4, &mTrackedBall); }
    void CheckForGoals(int argument) override;

    // Rows 17, 18 and 20 of the working sound-command table duck nothing.
    static void PatchSoundRows();

    CPBTile* mDropTargets[5] = {};
    int32_t mRelayOn = 0;
    float mObjectLevel = 0.0f;
    int32_t mMultiballWindow = 0; // frames
    int32_t mLaneWindow = 0;      // frames
    int32_t mLamp3Hold = 0;       // ms
    int32_t mSwitchHistory[8] = {};
    int32_t mChaseTime = 0; // ms
    int32_t mChaseLamp = 60;
    int32_t mTrackedBall = -1;

private:
    bool HistoryEndsWith(std::initializer_list<int> sequence) const;
    bool HistoryStartsWith(std::initializer_list<int> sequence) const;
};
