#pragma once

#include "tables/common/WpcTable.h"

// The profile of Outrell's module for a machine: its class, table id, resource package (ROM at
// item 0, default NVRAM at item 10) and sound-command table.
constexpr WpcTableProfile OutrellProfile(const char* className, int32_t tableId, uint32_t package,
                                         RSID samples) {
    return {.rom = {.className = className,
                    .tableId = tableId,
                    .cpuRom = RomRsid(package, 0),
                    .emuSamples = samples,
                    .defaultNvram = RomRsid(package, 10),
                    .freeCam = &kRomFreeCamStandard,
                    .headTracking = kWpcSharedHeadTracking,
                    .nudgeScale = 8.0f,
                    .tiltThreshold = 2.25f,
                    .addPlayers = 1},
            .forms = kWpcTwoVoiceFade};
}

// Table 84, and the base of table 83 (Elmsworth): a turret that takes the camera while it fires,
// goals from sound commands and from texts the ROM keeps at the start of its RAM in windows that
// sound commands open, and rewritten sound commands. Its Init switches on five test-mode options,
// which it gives back when the table is left.
class CPBTableOutrell : public CPBWpcTable {
public:
    explicit CPBTableOutrell(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
    // Gives the test-mode options back as they were before the Init.
    ~CPBTableOutrell() override;

    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int ShowsState(int) override { return 0; } // the machine's own adapter reports its game over
    int StateShow(int, RomStateShow*) const override { return 0; }
    int SetSwitch(int switchNumber, int closed) override;
    int OnSolenoid(int solenoid, int state) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int CanResetCamera() override;

    // The turret holds a ball: its object is a trap that holds one (no turret: none).
    bool TurretHoldsBall() const;

    CPBTableObject* mTurret = nullptr;
    int32_t mTurretCameraOn = 0;
    int32_t mCameraHoldMs = 0;    // after the camera came back, the turret leaves it alone
    int32_t mCameraRestoreMs = 0; // until the camera comes back
    // "YOU WIN" was seen at the start of RAM while goal 7 was open; the first stage of goal 6.
    int32_t mYouWinSeen = 0;
    int32_t mDirectHitSeen = 0;
    // Where the goal texts are read: the start of RAM, or a display text.
    uint16_t mGoalText = 0;

protected:
    explicit CPBTableOutrell(const WpcTableProfile& profile);

private:
    // The test-mode options as the Init found them.
    struct SavedOptions {
        int32_t saved = 0;
        int32_t coinDoorControls = 0, testGoals = 0, showMatrixes = 0, showSoundCalls = 0, showChannels = 0;
    } mSavedOptions;
};
