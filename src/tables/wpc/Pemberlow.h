#pragma once

#include "tables/common/WpcTable.h"

#include <cstdint>

// Table 32: a dot-matrix machine of six balls, three of which start every game held in the
// playfield's three traps (the trap-ball form with three rows; a game start puts them back through
// the table core's trap refill); a turret camera in single-ball play that comes back 250 ms after a
// turret fires; light sets turned grey; a music stop on command 220; ten goals from display texts
// and sound commands; and the auxiliary output that drives solenoids 37 to 44 and selects the
// ninth switch column (Pemberlow_OnAuxOutput). Its toys: PemberlowToys.h.
class CPBTablePemberlow : public CPBWpcTable {
public:
    explicit CPBTablePemberlow(int tableId = 0);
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
    int CountActiveBalls() override;
    int CanResetCamera() override;

    // The locked balls put back at a game start while Init or ResetBalls placed them (the table
    // core's trap refill of table 32). Nothing unless Pemberlow is the current table.
    static void RestoreLockedBalls(int tableId);

    int32_t mLeftTurretCamera = 0;
    int32_t mRightTurretCamera = 0;
    int32_t mTurretCameraTimer = 0; // ms until the player's camera comes back; 0 none
    CPBTableObject* mTurretLeft = nullptr;  // "TurretLeft"; may be missing
    CPBTableObject* mTurretRight = nullptr; // "TurretRight"; may be missing
    int32_t mSuppressCameraReset = 0;       // the next CanResetCamera answers 0
    int32_t mTurretCameraEnabled = 0;       // a turret took a ball and has not fired it yet
    int32_t mTiltLatch = 0;                 // the follower set the tilt

private:
    void GreyLightSets();
};

// The WPC board's auxiliary output (0x3FEB): bits 0..3 onto solenoids 37..40, bits 4..7 onto
// solenoids 41..44; bit 7 selects the ninth switch column for the next row read.
void Pemberlow_OnAuxOutput(int value);
