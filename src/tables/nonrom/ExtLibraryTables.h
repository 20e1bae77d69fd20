#pragma once

// The tables whose machine runs in an outside per-table library: Brisvane (ids 79, 92, 93),
// Ormsdale (103) and Cadwellin (99, 104).

#include "tables/common/ExtLibraryTable.h"

namespace ext_tables {

extern const ExtBridgeProfile kBrisvaneBridge;
extern const ExtBridgeProfile kOrmsdaleBridge;
extern const ExtBridgeProfile kCadwellinBridge;
constexpr uint16_t kBrisvaneHudPackage = 4754;
constexpr uint16_t kBrisvaneSoundPackage = 4762;
constexpr uint16_t kCadwellinSoundPackage = 5412;

} // namespace ext_tables

class CPBTableBrisvane : public CPBExtLibraryTable {
public:
    explicit CPBTableBrisvane(int tableId = 79);
    int DrawHudExtras() override;
    int DrawHud() override;
    int OnSolenoid(int solenoid, int state) override;
    float GetLightLevel(int kind, int index) override;
    int CanResetCamera() override;
    int Update() override;

    int32_t mCameraRestore = 0;

private:
    bool FirstBallsInPlay() const;
};

class CPBTableOrmsdale : public CPBExtLibraryTable {
public:
    explicit CPBTableOrmsdale(int tableId = 103);
    void RefreshLamps() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int GetCoinDoorType() override { return 1; }

    int32_t mDrainWord = 0; // cleared by a drain and by the goal-state reset
    int ResetGoalState() override;
};

class CPBTableCadwellin : public CPBExtLibraryTable {
public:
    explicit CPBTableCadwellin(int tableId = 99);
    int DrawHud() override;
    int OnSolenoid(int solenoid, int state) override;
};

int ExtTables_ReadyBrisvane(int tableId, char* reason, int reasonSize);
int ExtTables_ReadyOrmsdale(int tableId, char* reason, int reasonSize);
int ExtTables_ReadyCadwellin(int tableId, char* reason, int reasonSize);
