/*
 * Describes table 34 to the shared WPC table class through one constant profile and overrides the
 * steps in which this machine behaves differently. Sound commands either award a goal at once or
 * open a window, during which CheckForGoals looks for a text on the display. A launch starts a
 * countdown that OnFrame runs down and that holds back the tilt. The flags for the initials state
 * and the added players live on the table or in shared globals, so the sound handlers depend on
 * commands arriving in the machine's order.
 */
#include "tables/wpc/Easthollow.h"

#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/EasthollowToys.h"


namespace easthollow {

constexpr RSID kPackage = 0x0AC7;
constexpr RSID kDisplayTexture = RomRsid(0x0AC2, 0x45);
constexpr int kWindow = 240;
constexpr uint16_t kComboCount = 0x0A31;

constexpr PBCallbackSetEntry kToys[] = {{kCBEasthollowYetiHead, EasthollowYetiHeadSet},
                                        {kCBEasthollowYetiArm, EasthollowYetiArmSet}};
constexpr BoardModuleHooks kHooks = {{nullptr, nullptr, nullptr, SHWYetiMotorHook}, nullptr, SHWAllowChannelStop,
                                     nullptr, nullptr};
constexpr PBHeadTrackPreset kHead[4] = {{{-138, -2633, 2000}, {-138, -2213, 767}},
                                        {{-138, -2811, 3000}, {-138, -1620, 767}},
                                        {{-138, -2788, 4000}, {-138, -1235, 767}},
                                        {{-138, -2153, 1000}, {-138, -3187, 767}}};
constexpr WpcStateTexts kTexts = {{
    {"TILT"},
    {"GAME OVER", "SPIELENDE", "FIN DE PARTIE"},
    {"INITIALS:", "ENTER INITIALS", "INITIAL. EINGEBN", "ENTREZ INITIAL."},
}};
// The attract states take items 1 to 5 of the package, so the default NVRAM follows at item 6.
// toyCount is written by hand and has to match the entries of kToys.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableEasthollow",
            .tableId = 34,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1), // to item 5
            .attractChoices = 5,
            .emuSamples = 2764,
            .defaultNvram = RomRsid(kPackage, 6),
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 2,
            .boardHooks = &kHooks,
            .addPlayers = 1},
    .textAddress = 0x386,
    .texts = &kTexts,
};

} // namespace easthollow

CPBTableEasthollow::CPBTableEasthollow(int) : CPBWpcTable(easthollow::kProfile) {}

const RomTableProfile& CPBTableEasthollow::Profile() {
    return easthollow::kProfile.rom;
}

// The kind also indexes the rows of kTexts, so the order of those rows has to match the kRomState
// values. Other kinds, and a tilt without a text, go to the base class.
int CPBTableEasthollow::StateShow(int kind, RomStateShow* show) const {
    // (The tilt waits out the hold after a launch.)
    if (kind == kRomStateTilt && mWpc.texts->texts[kind][0])
        return ShowText(kind, mWpc.texts->texts[kind][0], show, kLaunchTiltUpdates);
    return CPBWpcTable::StateShow(kind, show);
}

// The draw comes first so that the base Init runs with the choice already made.
int CPBTableEasthollow::Init() {
    // Each load may start from another of the five states (none when it was taken away).
    if (mAttractStateRsid) DrawAttractState();
    return CPBWpcTable::Init();
}

int CPBTableEasthollow::OnInit() {
    SetObjectTexture("VisibleDMD", 1, easthollow::kDisplayTexture);
    return 1;
}

// Stops at 0, the value TiltGuardAllows tests for, so the tilt guard opens again after 200 calls
// without a launch.
void CPBTableEasthollow::OnFrame() {
    if (mLaunchTiltHoldOff > 0) --mLaunchTiltHoldOff;
}

// A second launch during the countdown starts the full 200 again.
int CPBTableEasthollow::LaunchBall(CPBBallBase* ball) {
    mLaunchTiltHoldOff = kLaunchTiltUpdates;
    return CPBWpcTable::LaunchBall(ball);
}

void CPBTableEasthollow::CheckForGoals(int argument) {
    if (argument >= 0) return;
    StepGoalWindow(0, [this] { return Shows("SKILL SHOT"); });
    // The counter is read straight from the machine's RAM. GoalDone keeps the goal from being
    // awarded again on later calls while the byte stays at 3 or more.
    if (!GoalDone(4) && WpcAddressSpace[easthollow::kComboCount] >= 3) Goal(4);
    StepGoalWindow(5, [this] { return Shows("FIVE WAY COMBO"); });
    StepGoalWindow(9, [this] { return Shows("VACATION JACKPOT"); });
}

int CPBTableEasthollow::OnSoundCommand(int command) {
    using namespace easthollow;
    switch (command) {
    case 72:
    case 73:
    case 316: Goal(1); break;
    case 180:
        // Command 180 alone is not enough: 134 must be among the recent commands.
        if (RomTable_RecentCommand(134)) Goal(2);
        break;
    case 185: Goal(6); break;
    case 232: Goal(3); break;
    case 281: Goal(7); break;
    case 303: Goal(8); break;
    case 128:
    case 177: ArmGoalWindow(9, kWindow); break;
    case 147:
    case 258: ArmGoalWindow(0, kWindow); break;
    case 155: ArmGoalWindow(5, kWindow); break;
    // Command 379 counts only while the initials state is on; 260 then ends the state only if 379
    // was heard during it.
    case 379: mInitialsSoundSeen = EmuHW.MachineEnterInitials ? 1 : 0; break;
    case 260:
        // The initials entered: the state ends.
        if (EmuHW.MachineEnterInitials && mInitialsSoundSeen) EmuHW.MachineEnterInitials = mInitialsSoundSeen = 0;
        break;
    default: break;
    }
    // Forgets 379 once the state is off, so that it cannot let a 260 end a later initials state
    // too early.
    if (!EmuHW.MachineEnterInitials) mInitialsSoundSeen = 0;
    return 1;
}

// Returns the command to play, or 0 to swallow it. One swallowed start sound uses up one of
// mAddPlayersActive, so with 2 pending the third such sound is heard again.
int CPBTableEasthollow::FilterSoundCommand(int command) {
    if (mAddPlayersActive > 0 && (command == 319 || command == 257 || command == 336)) {
        --mAddPlayersActive;
        return 0;
    }
    if (gNumPlayers < 2 && command == 2 && RomTable_NewestCommand() == 58) return 0;
    return command;
}

// Returns 1 to allow the stop. A single numbered channel may stop even right after command 58.
int SHWAllowChannelStop(int channel) {
    return channel == -1 && RomTable_NewestCommand() == 58 ? 0 : 1;
}
