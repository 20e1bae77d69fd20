#pragma once

// Small table classes of our own, one per layer of the ROM-table frame, that the frame tests drive
// through the timeline rig: each has a profile row with every kind of value, a toy, hooks, a
// sound-row patch and a goal checker with one goal of each building block.

#include "table/TimelineRig.h"

#include "tables/common/RomTable.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/WpcTable.h"

namespace rig_tables {

// ---- Hooks and patches the classes install ----
inline int gAuxWrites = 0;
inline void CountAuxWrite(int) {
    ++gAuxWrites;
}
inline int BallInTrap(int) {
    return 1;
}
constexpr BoardModuleHooks kHooks = {{}, CountAuxWrite, nullptr, nullptr, nullptr};
constexpr TableModuleLink kLink = {nullptr, BallInTrap, nullptr, nullptr, nullptr};

// Command 0x30 plays on channel 7 and ducks nothing; command 0x31 repeats 0x30's sample from
// 2.5 seconds on.
constexpr int kPatchedCommand = 0x30;
inline void PatchRows() {
    EmuSoundCommand loaded;
    if (EmuSoundCommand* row = RomTable_SoundRow(kPatchedCommand)) {
        row->Channel = 7;
        row->DuckPercent = 0;
    }
    if (EmuSoundCommand* row = RomTable_SoundRow(kPatchedCommand + 1);
        row && RomTable_LoadedSoundRow(kPatchedCommand, &loaded)) {
        row->Sample = loaded.Sample;
        row->StartPosition = 2.5f;
    }
}

constexpr PBHeadTrackPreset kHead[4] = {
    {{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {1, 1, 1}}, {}, {{0, 0, 9}, {0, 0, 8}}};
constexpr PBCallbackSetEntry kToys[] = {{"CPBRigSoundTriggerSetCB", FallSoundTriggerSet},
                                        {"CPBRigImpactSetCB", ImpactSoundTriggerSet}};

// ---- WPC ----
// Table 61 (the play table's machine, our game ROM), package 3150.
constexpr RSID kWpcPackage = 3150;
constexpr WpcTableProfile kWpcProfile = {
    .rom = {.className = "CPBTableRigWpc",
            .tableId = 61,
            .cpuRom = RomRsid(kWpcPackage, 0),
            .attractState = RomRsid(kWpcPackage, 2),
            .attractChoices = 4,
            .emuSamples = kWpcPackage + 5,
            .defaultNvram = RomRsid(kWpcPackage, 9),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .launchSound = RomRsid(kWpcPackage + 1, 3),
            .nudgeScale = 8.0f,
            .tiltThreshold = 2.25f,
            .ejectHoldoff = 500,
            .multiballCameraDelay = 3000,
            .startPressMs = 125,
            .rollovers = kRollover10M,
            .flasherSmoothing = 1,
            .tiltDropsFlippers = 1,
            .tableDrivenFlippers = 0x08,
            .toys = kToys,
            .toyCount = 2,
            .boardHooks = &kHooks,
            .moduleLink = &kLink,
            .patchSoundRows = PatchRows,
            .switchGoals = 1,
            .addPlayers = 1},
    .textAddress = wpc_game_rom::kStatusText,
    .forms = kWpcLaunchTimer | kWpcTwoVoiceFade,
};

// Goals: 0 the text "JACKPOT"; 1 the text "SUPER" in 240 updates after sound 0x41; 2 the text
// "MEGA" in 4,000 ms after sound 0x42; 3 lamp 20 lit for 61 updates; 4 switch 45 closing while
// lamp 21 is lit; 5 to 9 sounds 0x55 to 0x59.
class CPBTableRigWpc : public CPBWpcTable {
public:
    explicit CPBTableRigWpc(int = 0) : CPBWpcTable(kWpcProfile) {}
    void CheckForGoals(int argument) override {
        if (argument >= 0) {
            if (argument == 45 && IsLampOn(21)) Goal(4);
            return;
        }
        if (TextShows(mWpc.textAddress, "JACKPOT")) Goal(0);
        StepGoalWindow(1, [] { return TextShows(wpc_game_rom::kStatusText, "SUPER"); });
        StepGoalWindow(2, [] { return TextShows(wpc_game_rom::kStatusText, "MEGA"); });
        HeldGoal(3, IsLampOn(20), 61);
    }
    int OnSoundCommand(int command) override {
        ++soundCommands;
        if (command == 0x41) ArmGoalWindow(1, 240);
        if (command == 0x42) ArmGoalWindow(2, 4000, kWindowMs);
        if (command >= 0x55 && command <= 0x59) Goal(command - 0x50);
        return 1;
    }
    // A game over that waits (a table that ends its game later): it is counted, the game stays.
    int GameOver(int value) override {
        ++gameOvers;
        return waitingGameOver ? value : CPBWpcTable::GameOver(value);
    }
    int soundCommands = 0;
    int gameOvers = 0;
    bool waitingGameOver = false;
};

} // namespace rig_tables
