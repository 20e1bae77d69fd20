/*
 * Adapts the shared WPC table class to table 20 by reading display texts and sound commands.
 * OnSoundCommand awards some goals directly and arms timed windows for others; CheckForGoals steps
 * those windows and tests the display. FollowGameState turns texts into the tilt, game over and
 * initials flags, and FilterSoundCommand swaps command 16 for a variant of the music on channel 3.
 */
#include "tables/wpc/Nethrecomb.h"

#include "emu/core/EmuHW.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/NethrecombToys.h"


namespace nethrecomb {

constexpr RSID kPackage = 3260;
constexpr RSID kBackglassTexture = RomRsid(3254, 57);
constexpr int kMusicChannel = 3;

constexpr PBCallbackSetEntry kToys[] = {{kCBNethrecombChaserLamps, NethrecombChaserLampsSet},
                                        {kCBNethrecombHologram, NethrecombHologramSet}};
// Just the third slot of the first group is filled; NHBChaserHook passes the lamp levels to the
// chaser toy.
constexpr BoardModuleHooks kHooks = {{nullptr, nullptr, NHBChaserHook, nullptr}, nullptr, nullptr, nullptr, nullptr};
constexpr PBHeadTrackPreset kHead[4] = {{{-123, -2848, 2502}, {-123, -1016, 164}},
                                        {{-123, -2980, 3500}, {-123, -1455, 767}},
                                        {{-123, -2864, 4500}, {-123, -1123, 767}},
                                        {{-123, -2470, 1500}, {-123, -2614, 767}}};
constexpr PBFreeCam kFreeCam = RomFreeCam({0, -500, 3100}, {1500, 2500, 1300}, 90, 90);
// toyCount has to match the entries of kToys.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableNethrecomb",
            .tableId = 20,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 3265,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kFreeCam,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 2,
            .boardHooks = &kHooks,
            .addPlayers = 1},
    .textAddress = 0x386,
};

} // namespace nethrecomb

// The id argument is ignored; the profile holds the table number.
CPBTableNethrecomb::CPBTableNethrecomb(int) : CPBWpcTable(nethrecomb::kProfile) {}

const RomTableProfile& CPBTableNethrecomb::Profile() {
    return nethrecomb::kProfile.rom;
}

int CPBTableNethrecomb::OnInit() {
    SetObjectTexture("VisibleCabinet_Backglass", 1, nethrecomb::kBackglassTexture);
    return 1;
}

int CPBTableNethrecomb::StateShow(int kind, RomStateShow* show) const {
    // (The initials entry is its text while the table's sound table plays command 1 on the music
    // channel: no show of the machine's alone.)
    return kind == kRomStateInitials ? 0 : CPBWpcTable::StateShow(kind, show);
}

// FollowMachineGameOver comes last so that it runs on the flags just set. Entering game over
// clears the initials flag, but the test after it can set the flag again in the same call. GREAT
// SCORE alone is not enough: command 1 must be on the music channel.
void CPBTableNethrecomb::FollowGameState() {
    // Read in attract mode too; only the English texts.
    if (!gTilted && Shows("TILT")) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    if (!EmuHW.MachineGameOver && Shows("GAME OVER")) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    if (Shows("GREAT SCORE") && ChannelCommand(nethrecomb::kMusicChannel) == 1) EmuHW.MachineEnterInitials = 1;
    FollowMachineGameOver();
}

void CPBTableNethrecomb::CheckForGoals(int argument) {
    // Switch events pass by here; the windows advance in the regular step with its negative
    // argument.
    if (argument >= 0) return;
    // The test for goal 2 holds at once, so this goal depends on command 150 alone, which arms the
    // window.
    StepGoalWindow(2, [] { return true; });
    StepGoalWindow(4, [this] { return ShowsAny({"LOCK A BALL", "TO START MOVIE"}); });
    StepGoalWindow(7, [this] { return Shows("EVERYTHING"); });
    StepGoalWindow(9, [this] { return Shows("SUPER SCORING"); });
}

// Goal 4 can be reached in two ways: command 6 awards it directly, while 179 opens a window of 240
// for LOCK A BALL or TO START MOVIE. Commands 54 and 206 share the window of goal 7.
int CPBTableNethrecomb::OnSoundCommand(int command) {
    switch (command) {
    case 66:
        Goal(0);
        // Command 66 earns a second goal when 340 was among the recent commands.
        if (RomTable_RecentCommand(340)) Goal(6);
        break;
    case 172: Goal(1); break;
    case 150: ArmGoalWindow(2, 60); break;
    case 182: Goal(3); break;
    case 6: Goal(4); break;
    case 179: ArmGoalWindow(4, 240); break;
    case 173: Goal(5); break;
    case 54:
    case 206: ArmGoalWindow(7, 600); break;
    case 77: Goal(8); break;
    case 10: ArmGoalWindow(9, 60); break;
    default: break;
    }
    return 1;
}

int CPBTableNethrecomb::FilterSoundCommand(int command) {
    const int music = ChannelCommand(nethrecomb::kMusicChannel);
    // Music 1 asks for command 0xE01 and music 2 for 0xE02. Without music, 16 goes through as it
    // is.
    if (command == 16 && music >= 1) return RomTable_BoundCommand(0xE00 + music);
    return command;
}
