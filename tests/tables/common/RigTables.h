#pragma once

// Small table classes of our own, one per layer of the ROM-table frame, that the frame tests drive
// through the timeline rig: each has a profile row with every kind of value, a toy, hooks, a
// sound-row patch and a goal checker with one goal of each building block.

#include "table/TimelineRig.h"

#include "tables/common/GottliebTable.h"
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

namespace rig_tables {

// ---- Gottlieb ----

constexpr auto kInitialsSegments = GottliebSegments("ENTER INITIALS");

// System 80: table 33 (a System 80B machine of two ROM pieces), package 3160.
constexpr GottliebTableProfile kSys80Profile = {
    .rom = {.className = "CPBTableRigSys80",
            .tableId = 33,
            .cpuRom = RomRsid(3160, 0),
            .attractState = RomRsid(3160, 2),
            .emuSamples = 3165,
            .defaultNvram = RomRsid(3160, 3),
            .freeCam = &kRomFreeCamStandard,
            .startPressMs = 125,
            .rollovers = kRollover100M,
            .addPlayers = 1},
    .board = kGottliebSys80,
    .schedule = {.gaps = {270, 90, 90}, .length = 150, .addPlayersDelay = 510},
    .forms = kGtbDrainClearsInitials | kGtbCountFourBalls | kGtbAddPlayersEveryFrame,
    .camera = kGtbCameraNoActiveBall,
    .playerChange = kGtbPlayerChangeB,
    .initialsSegments = kInitialsSegments.data(),
    .initialsCount = int32_t(kInitialsSegments.size()),
};

// The game over: lamp 5 lit. Goals: 0 switch 45 closing while lamp 21 is lit; 1 sound 0x20.
class CPBTableRigSys80 : public CPBGottliebTable {
public:
    explicit CPBTableRigSys80(int = 0) : CPBGottliebTable(kSys80Profile) {}
    int ShowsState(int kind) override {
        if (kind == kRomStateGameOver) return IsLampOn(5);
        return CPBGottliebTable::ShowsState(kind);
    }
    int FilterSoundCommand(int command) override { return FilterSys80Prefix(command); }
    int OnSoundCommand(int command) override {
        heard.push_back(command);
        if (command == 0x20) Goal(1);
        return 1;
    }
    void CheckForGoals(int argument) override {
        if (argument == 45 && IsLampOn(21)) Goal(0);
    }
    std::vector<int> heard;
};

// System 3: table 100 (an alphanumeric machine without a display CPU), package 3170.
constexpr GottliebTableProfile kSys3Profile = {
    .rom = {.className = "CPBTableRigSys3",
            .tableId = 100,
            .cpuRom = RomRsid(3170, 0),
            .attractState = RomRsid(3170, 1),
            .emuSamples = 3175,
            .defaultNvram = RomRsid(3170, 2),
            .launchSound = RomRsid(3173, 2),
            .addPlayers = 1},
    .board = kGottliebSys3,
    .schedule = {.gaps = {180, 60, 60}, .length = 50, .addPlayersDelay = 420},
    .forms = kGtbShutdownRatio | kGtbThreeBallTrough | kGtbMusicFade | kGtbGiAtStart | kGtbNoPlayersHook |
             kGtbDrainClearsInitials,
    .camera = kGtbCameraNoBallInPlay,
    .playerChange = kGtbPlayerChangeA,
};

// The game over: sound command 0x70.
class CPBTableRigSys3 : public CPBGottliebTable {
public:
    explicit CPBTableRigSys3(int = 0) : CPBGottliebTable(kSys3Profile) {}
    int FilterSoundCommand(int command) override { return FilterSys3MusicFade(command); }
    int OnSoundCommand(int command) override {
        if (command == 0x70 && !EmuHW.MachineGameOver) {
            EmuHW.MachineGameOver = 1;
            EmuHW.MachineEnterInitials = 0;
        }
        return 1;
    }
    int GameOver(int value) override {
        ++gameOvers;
        return CPBGottliebTable::GameOver(value);
    }
    int gameOvers = 0;
};

} // namespace rig_tables

namespace rig_tables {

// ---- The second WPC frame: an alphanumeric machine ----
constexpr WpcTableProfile kWpcAlphaProfile = {
    .rom = {.className = "CPBTableRigWpcAlpha",
            .tableId = 61,
            .cpuRom = RomRsid(kWpcPackage, 0),
            .emuSamples = kWpcPackage + 5,
            .addPlayers = 1},
    .textAddress = 0x385,
    .gameOverTextAddress = 0x386,
    .forms = kWpcUntaggedDrain,
    .follow = kWpcFollowAlways,
};

// Goal 0: both segment rows show "JACKPOT" (32 positions, 16 a row).
constexpr auto kJackpotRows = [] {
    std::array<uint16_t, 32> rows{};
    const auto word = GottliebSegments("JACKPOT");
    for (size_t i = 0; i < word.size(); ++i) rows[i] = rows[16 + i] = uint16_t(word[i] | 0x4000);
    return rows;
}();
class CPBTableRigWpcAlpha : public CPBWpcTable {
public:
    explicit CPBTableRigWpcAlpha(int = 0) : CPBWpcTable(kWpcAlphaProfile) {}
    void CheckForGoals(int argument) override {
        if (argument < 0 && Emu_AlphaMatches(kJackpotRows.data(), 0, 32, 16)) Goal(0);
    }
};

} // namespace rig_tables

#include "boards/Corvexa.h"
#include "tables/common/OtherBoardTable.h"

namespace rig_tables {

// ---- Other boards ----
// A row of 16 segment positions: a blank for ' ', another code for every other character.
constexpr std::array<uint16_t, 16> SegmentRow(const char (&text)[17]) {
    std::array<uint16_t, 16> row{};
    for (int i = 0; i < 16; ++i) row[size_t(i)] = text[i] == ' ' ? 0 : uint16_t(0x4000 | text[i]);
    return row;
}
constexpr auto kRowTilt = SegmentRow("      TILT      ");
constexpr auto kRowGameOver = SegmentRow("   GAME  OVER   ");
constexpr auto kRowInitials = SegmentRow(" ENTER INITIALS ");

// Segments: table 54 (System 11), package 3180.
constexpr OtherBoardTableProfile kSegmentsProfile = {
    .rom = {.className = "CPBTableRigSegments",
            .tableId = 54,
            .cpuRom = RomRsid(3180, 0),
            .cpu2Rom = RomRsid(3180, 1),
            .attractState = RomRsid(3180, 2),
            .emuSamples = 3185,
            .defaultNvram = RomRsid(3180, 3),
            .freeCam = &kFreeCamA,
            .rollovers = kRollover10M,
            .switchGoals = 1},
    .detector = kDetectSegments,
    .segments = {.tilt = kRowTilt.data(), .gameOver = kRowGameOver.data(), .initials = kRowInitials.data()},
};

// Goals: 0 lamp 30 lit while the window that switch 20 opens (90 updates) runs; 1 the lamp value
// (tens: lamps 45 to 47, units: lamps 40 to 44) of at least 23.
class CPBTableRigSegments : public CPBOtherBoardTable {
public:
    explicit CPBTableRigSegments(int = 0) : CPBOtherBoardTable(kSegmentsProfile) {}
    void CheckForGoals(int argument) override {
        if (argument == 20) ArmGoalWindow(0, 90);
        if (argument >= 0) return;
        StepGoalWindow(0, [] { return IsLampOn(30) != 0; });
        static constexpr int kUnits[] = {40, 41, 42, 43, 44}, kTens[] = {45, 46, 47};
        if (RomTable_HighestLitLamp(kTens, 3) * 10 + RomTable_HighestLitLamp(kUnits, 5) >= 23) Goal(1);
    }
};

// Display RAM: table 15 (Corvexa), package 3190.
constexpr uint8_t kRamTilt[] = {0x02, 0x9B, 0xE1}, kRamGameOver[] = {0x02, 0x9B, 0xF8},
                  kRamInitials[] = {0x02, 0x9B, 0xDD}, kRamJackpot[] = {0x03, 0x7A, 0x11};
constexpr OtherBoardTableProfile kDisplayRamProfile = {
    .rom = {.className = "CPBTableRigDisplayRam",
            .tableId = 15,
            .cpuRom = RomRsid(3190, 0),
            .dmdRom = RomRsid(3190, 1),
            .attractState = RomRsid(3190, 2),
            .emuSamples = 3195,
            .freeCam = &kFreeCamD},
    .detector = kDetectDisplayRam,
    .displayRam = {.memory = CorvexaDmd_Memory,
                   .tilt = kRamTilt,
                   .gameOver = kRamGameOver,
                   .initials = kRamInitials},
};

// Goals: 0 the machine's mode byte pair at 0x0540 reaches 0x0105; 1 the display's run 03 7A 11.
class CPBTableRigDisplayRam : public CPBOtherBoardTable {
public:
    explicit CPBTableRigDisplayRam(int = 0) : CPBOtherBoardTable(kDisplayRamProfile) {}
    void CheckForGoals(int argument) override {
        if (argument >= 0) return;
        if (RomTable_MemoryValue(Corvexa_Memory, 0x0540, 2) >= 0x0105) Goal(0);
        if (RomTable_MemoryMatches(CorvexaDmd_Memory, 0x100, kRamJackpot, 3)) Goal(1);
    }
};

// Lamps: table 5 (System 9), package 3200.
constexpr OtherBoardTableProfile kLampsProfile = {
    .rom = {.className = "CPBTableRigLamps",
            .tableId = 5,
            .cpuRom = RomRsid(3200, 0),
            .attractState = RomRsid(3200, 1),
            .attractChoices = 4,
            .emuSamples = 3205,
            .tiltThreshold = 3.5f,
            .addPlayers = 1},
    .detector = kDetectLamps,
};

// Goal 0: a score of 1,000,000.
class CPBTableRigLamps : public CPBOtherBoardTable {
public:
    explicit CPBTableRigLamps(int = 0) : CPBOtherBoardTable(kLampsProfile) {}
    void CheckForGoals(int argument) override {
        if (argument < 0 && ScoreAtLeast(1000000)) Goal(0);
    }
    int GameOver(int value) override {
        ++gameOvers;
        return CPBOtherBoardTable::GameOver(value);
    }
    int gameOvers = 0;
};

} // namespace rig_tables
