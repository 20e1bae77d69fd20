/*
 * Follows the machine of table 13 through its display texts and sound commands, which raise goals,
 * set the game-over and initials flags and run a timer. FilterSoundCommand can rename a command to
 * 669, which OnSoundCommand hands to BigPoints. FollowGameState and BigPoints share
 * mBigPointsTimer: while it runs, the machine has shown its own award and none is added.
 */
#include "tables/wpc/Zephrymoor.h"

#include "emu/core/EmuHW.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/ZephrymoorToys.h"

namespace zephrymoor {

constexpr RSID kPackage = 0x0E64;
constexpr RSID kDisplayTexture = 0x0E5F005A;
constexpr int kBigPointsUpdates = 300;
constexpr int kMusicChannel = 3;

constexpr PBCallbackSetEntry kToys[] = {{kCBZephrymoorWheel, ZephrymoorWheelSet},
                                        {kCBZephrymoorMolkin, ZephrymoorMolkinSet},
                                        {kCBZephrymoorMainTrap, ZephrymoorMainTrapSet},
                                        {kCBZephrymoorRampShadow, ZephrymoorRampShadowSet}};
constexpr PBHeadTrackPreset kHead[4] = {{{44, -3009, 3500}, {44, -9252, 767}},
                                        {{44, -3197, 4500}, {44, -9678, 767}},
                                        {{44, -3140, 5500}, {44, -9602, 767}},
                                        {{44, -2550, 2500}, {44, -8256, 767}}};
constexpr PBFreeCam kFreeCam = RomFreeCam({0, -500, 4250}, {1500, 2500, 1550}, 90, 90);
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableZephrymoor",
            .tableId = 13,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 3689,
            .freeCam = &kFreeCam,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 4},
    .forms = kWpcUntaggedDrain,
};

} // namespace zephrymoor

CPBTableZephrymoor::CPBTableZephrymoor(int) : CPBWpcTable(zephrymoor::kProfile) {}

const RomTableProfile& CPBTableZephrymoor::Profile() {
    return zephrymoor::kProfile.rom;
}

int CPBTableZephrymoor::OnInit() {
    SetObjectTexture("VisibleDMD", 1, zephrymoor::kDisplayTexture);
    return 1;
}

void CPBTableZephrymoor::OnNewGame() {
    if (gGameMode == 5) RomTable_ScheduleStartPresses(60, 60, 50);
}

// No tilt: the machine's game over and initials from its texts, whether a game runs or not.
int CPBTableZephrymoor::StateShow(int kind, RomStateShow* show) const {
    return kind == kRomStateTilt ? 0 : CPBWpcTable::StateShow(kind, show);
}

// The game-over text counts only while its flag is not yet set. It clears the initials flag before
// the initials text is tested, so a display that shows both leaves that flag set.
void CPBTableZephrymoor::FollowGameState() {
    if (!EmuHW.MachineGameOver && Shows("GAME OVER")) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    if (Shows("ENTER INITIALS")) EmuHW.MachineEnterInitials = 1;
    // The timer counts from 1 to 300 and the next call returns it to 0; if the text still shows on
    // the call after that, it starts again.
    if (mBigPointsTimer == 0) {
        if (Shows("BIG POINTS")) mBigPointsTimer = 1;
    } else if (++mBigPointsTimer > zephrymoor::kBigPointsUpdates) {
        mBigPointsTimer = 0;
    }
    FollowMachineGameOver();
}

// The tests are independent, so one call can raise several goals.
void CPBTableZephrymoor::CheckForGoals(int argument) {
    if (argument >= 0) return;
    if (Shows("SAND TRAP AWARD")) Goal(1);
    if (Shows("IS LIT") && RomTable_RecentCommand(154, 2)) Goal(0);
    if (Shows("HOLE IN ONE") && RomTable_RecentCommand(161, 10)) Goal(3);
    if (Shows("ALL DRIVES") && ChannelCommand(zephrymoor::kMusicChannel) == 39) Goal(6);
    if (Shows("SKILL SHOT") && RomTable_RecentCommand(193, 5)) Goal(2);
}

// In the run 668, 118, 668 the last command becomes 669; a 668 without that run passes unchanged.
int CPBTableZephrymoor::FilterSoundCommand(int command) {
    if (command == 668 && RomTable_NewestCommand() == 118 && RomTable_NewestCommand(1) == 668) return 669;
    return command;
}

void CPBTableZephrymoor::BigPoints() {
    if (mBigPointsTimer) {
        mBigPointsTimer = 0;
        return;
    }
    if (!RomTable_RecentCommand(118, EMU_SOUND_HISTORY)) return;
    // The search goes from the newest command back and stops at the first from 659 to 668: 659
    // gives 1 million, 661 gives 3 million, 668 gives 10 million.
    for (int back = 0; back < EMU_SOUND_HISTORY; ++back) {
        const int command = RomTable_NewestCommand(back);
        if (command < 659 || command > 668) continue;
        // ReadGameStatus comes before the player and score are used, WriteGameStatus after the
        // change; either hook may be null.
        if (EmuHW.ReadGameStatus) EmuHW.ReadGameStatus();
        const int player = EMUIO.CurrentPlayer;
        if (player >= 1 && player <= 4) {
            // The whole score, so that a total past the low word carries over.
            EmuScore& score = EMUIO.PlayerScores[player - 1];
            score.Set(score.Value() + uint64_t(command - 658) * 1000000u);
        }
        if (EmuHW.WriteGameStatus) EmuHW.WriteGameStatus();
        return;
    }
}

int CPBTableZephrymoor::OnSoundCommand(int command) {
    switch (command) {
    case 5: Goal(7); break;
    // Goal 9 is withheld while the initials flag is set; the flag is then cleared, so a later 20
    // can raise it.
    case 20:
        if (!EmuHW.MachineEnterInitials) Goal(9);
        EmuHW.MachineEnterInitials = 0;
        break;
    case 34: Goal(4); break;
    case 423: Goal(5); break;
    case 669: BigPoints(); break;
    case 674: Goal(8); break;
    case 990: EmuHW.MachineEnterInitials = 0; break;
    default: break;
    }
    return 1;
}
