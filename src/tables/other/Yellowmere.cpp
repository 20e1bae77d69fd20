/*
 * Scores goals and follows game states for one segment-display machine by comparing display
 * patterns, lamps, switches, solenoids and ball counts with fixed values. The constant profile
 * built here goes to the base class, which gets the calls this class does not handle itself. A new
 * game arms the goals and FollowGameState disarms them. CheckForGoals is called with a switch
 * number to open timed windows, or with a negative number to test the display and step those
 * windows. The drain and solenoid handlers leave their marks in mGoalProgress, where the next
 * negative call finds them.
 */
#include "tables/other/Yellowmere.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "table/TableGlobals.h"

namespace yellowmere {

constexpr RSID kPackage = 0x11B6;
constexpr RSID kDisplayTexture = 0x11B1003E;
constexpr int kMusicDucker = 145;
constexpr int kChannelZeroCommands[] = {390, 462, 463, 464, 465, 466, 467};

// Goal progress counters.
constexpr int kWindow0 = 0, kWindow1 = 1, kDrain = 5, kWindow9 = 9;
// Lengths handed to ArmGoalWindow: the lamp goals get 30 and the window opened by solenoid 3 gets
// 200.
constexpr int kLampWindow = 30, kMultiballWindow = 200;

constexpr uint16_t kGoal3[16] = {0x0039, 0x0876, 0x0877, 0x1873, 0x0038, 0x2209, 0x0079, 0x0000,
                                 0x0000, 0x0000, 0x0000, 0x1470, 0x2209, 0x0038, 0x0038, 0x0000};
constexpr uint16_t kGoal4[16] = {0x7F40, 0x0000, 0x0079, 0x5500, 0x2201, 0x1873, 0x0877, 0x0000,
                                 0x0000, 0x0000, 0x2A0F, 0x0877, 0x0038, 0x0038, 0x0000, 0x7F40};
constexpr uint16_t kGoal5First[16] = {0x0000, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0x0000, 0x0000,
                                      0x0000, 0x0000, 0x0006, 0x085B, 0x8087, 0x003F, 0x003F, 0x003F};
constexpr uint16_t kGoal5Second[16] = {0x0000, 0x0000, 0x0000, 0x5500, 0x087F, 0x0000, 0x0000, 0x0000,
                                       0x0000, 0x8086, 0x003F, 0x0006, 0x88FD, 0x003F, 0x003F, 0x003F};
constexpr uint16_t kGoal6ARow0[16] = {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
                                      0x0000, 0x086D, 0x2201, 0x1873, 0x0079, 0x0877, 0x1470, 0x0000};
constexpr uint16_t kGoal6ARow1[16] = {0x0000, 0x0000, 0x086D, 0x80BF, 0x003F, 0x003F, 0x003F, 0x0000,
                                      0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
// Second form of goal 6. Its lower row holds the same five cells as the first form, at positions
// 11 to 15 instead of 2 to 6.
constexpr uint16_t kGoal6BRow0[16] = {0x0000, 0x0000, 0x0876, 0x003F, 0x2201, 0x0000, 0x0000, 0x0000,
                                      0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
constexpr uint16_t kGoal6BRow1[16] = {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
                                      0x0000, 0x0000, 0x0000, 0x086D, 0x80BF, 0x003F, 0x003F, 0x003F};
constexpr uint16_t kGoal7Row0[16] = {0x0038, 0x0877, 0x003E, 0x1136, 0x0039, 0x0876, 0x0000, 0x0000,
                                     0x0000, 0x0000, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0x0000};
constexpr uint16_t kGoal7Row1[16] = {0x0000, 0x085B, 0x086D, 0x80BF, 0x003F, 0x003F, 0x003F, 0x0000,
                                     0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
constexpr uint16_t kGoal9[16] = {0x0071, 0x2209, 0x083D, 0x0876, 0x2201, 0x0079, 0x1873, 0x0000,
                                 0x0000, 0x001E, 0x0877, 0x0039, 0x1470, 0x0873, 0x003F, 0x2201};
constexpr uint16_t kTiltA[16] = {0x0000, 0x2201, 0x2209, 0x0038, 0x2201, 0x0000, 0x0000, 0x0000,
                                 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
// The same four cells as kTiltA, moved from positions 1 to 4 to positions 10 to 13.
constexpr uint16_t kTiltB[16] = {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
                                 0x0000, 0x0000, 0x2201, 0x2209, 0x0038, 0x2201, 0x0000, 0x0000};
constexpr uint16_t kGameOver[16] = {0x0000, 0x0071, 0x1873, 0x0079, 0x0079, 0x0000, 0x0000, 0x0000,
                                    0x0000, 0x0000, 0x0873, 0x0038, 0x0877, 0x2500, 0x0000, 0x0000};
constexpr uint16_t kInitials[16] = {0x0000, 0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0x0000, 0x0000,
                                    0x0000, 0x2209, 0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038};

bool Row0(const uint16_t* pattern) {
    return Emu_AlphaMatches(pattern, 0, 16, 16) != 0;
}
bool Row1(const uint16_t* pattern) {
    return CPBTable::MatchAlphaDisplay(pattern, 0, 16, 1) != 0;
}

// Seven commands on channel 0, and command 145 silences the music while it plays.
void PatchRows() {
    // A command for which RomTable_SoundRow answers null is passed over, and the others are still
    // changed.
    for (int command : kChannelZeroCommands)
        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->Channel = 0;
    if (EmuSoundCommand* row = RomTable_SoundRow(kMusicDucker)) row->DuckPercent = 100;
}

// Solenoids 20 and 21 (bits 4 and 5 of the special-solenoid byte) move the diverters.
constexpr BoardModuleHooks kHooks = {
    {nullptr, nullptr, Sys11_DivertersHook<CPBTableYellowmere, 4, 5>, nullptr},
    nullptr,
    nullptr,
    nullptr,
    nullptr};

// The constructor takes the whole profile, while Profile() hands out only its rom part. The tilt
// patterns are not among the segments given here; ShowsState tests them itself.
constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableYellowmere",
            .tableId = 70,
            .cpuRom = RomRsid(kPackage, 0),
            .cpu2Rom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 4539,
            .defaultNvram = RomRsid(kPackage, 3),
            .ejectHoldoff = 500,
            .rollovers = kRollover10M,
            .flasherSmoothing = 1,
            .boardHooks = &kHooks,
            .patchSoundRows = PatchRows,
            .switchGoals = 1},
    .detector = kDetectSegments,
    .segments = {.gameOver = kGameOver, .initials = kInitials, .positions = 16},
};

} // namespace yellowmere

CPBTableYellowmere::CPBTableYellowmere(int) : CPBOtherBoardTable(yellowmere::kProfile) {}

const RomTableProfile& CPBTableYellowmere::Profile() {
    return yellowmere::kProfile.rom;
}

int CPBTableYellowmere::OnInit() {
    mDiverters.Find(*this);
    SetObjectTexture("VisibleDMD", 1, yellowmere::kDisplayTexture);
    return 1;
}

void CPBTableYellowmere::OnNewGame() {
    mGoalsArmed = 1;
}

int CPBTableYellowmere::ShowsState(int kind) {
    // Either position of the tilt text is enough. Other kinds are left to the base class, which
    // has the game over and initials patterns from the profile.
    if (kind == kRomStateTilt)
        return yellowmere::Row0(yellowmere::kTiltA) || yellowmere::Row0(yellowmere::kTiltB);
    return CPBOtherBoardTable::ShowsState(kind);
}

int CPBTableYellowmere::StateShow(int kind, RomStateShow* show) const {
    if (kind != kRomStateTilt) return CPBOtherBoardTable::StateShow(kind, show);
    // Gives only the first of the two tilt patterns, which is enough for ShowsState to recognise
    // the tilt.
    show->Row(0, yellowmere::kTiltA, 16);
    return 1;
}

void CPBTableYellowmere::FollowGameState() {
    CPBOtherBoardTable::FollowGameState();
    // The flag stays at 0 after the initials text has gone, until OnNewGame sets it again.
    if (EmuHW.MachineGameOver || ShowsState(kRomStateInitials)) mGoalsArmed = 0;
}

void CPBTableYellowmere::CheckForGoals(int s) {
    using namespace yellowmere;
    if (!mGoalsArmed) return;
    if (s >= 0) {
        // The lamp number is one below the switch number: switch 41 needs lamp 40, and switch 46
        // needs lamp 45.
        if (s >= 41 && s <= 46 && IsLampOn(s - 1)) ArmGoalWindow(kWindow1, kLampWindow);
        // Lamp 7 must still be dark here, because its lighting is what the open window waits for.
        // A lamp that was already lit would otherwise count at once.
        if (((s == 25 && IsLampOn(4)) || (s == 26 && IsLampOn(6))) && !IsLampOn(7))
            ArmGoalWindow(kWindow0, kLampWindow);
        if ((s == 61 || s == 62) && IsLampOn(23)) Goal(8);
        return;
    }
    // The plain pattern and ball tests keep no memory, so Goal is called on each pass for as long
    // as the condition holds.
    if (Row0(kGoal3)) Goal(3);
    if (CountActiveBalls() >= 3) Goal(2);
    StepGoalWindow(kWindow1, [] { return IsLampOn(54) != 0; });
    StepGoalWindow(kWindow0, [] { return IsLampOn(7) != 0; });
    if (Row0(kGoal4)) Goal(4);
    if (Row0(kGoal7Row0) && Row1(kGoal7Row1)) Goal(7);
    StepGoalWindow(kWindow9, [] { return Row0(kGoal9); });
    // Both rows must come from the same form; the upper row of one with the lower row of the other
    // does not count.
    if ((Row0(kGoal6ARow0) && Row1(kGoal6ARow1)) || (Row0(kGoal6BRow0) && Row1(kGoal6BRow1))) Goal(6);
    // A reference, so that the new state is kept in mGoalProgress for the next pass. For example,
    // a drain sets 1, a pass showing kGoal5First sets 2, and a later pass showing kGoal5Second
    // counts the goal and sets 0.
    int32_t& drain = mGoalProgress[kDrain];
    if (drain == kDrainSeen) {
        if (CountActiveBalls() > 0) drain = kDrainIdle;
        // Tested after the ball count, so the pattern decides the state when both hold in the same
        // pass.
        if (Row0(kGoal5First)) drain = kDrainFirstShown;
    } else if (drain == kDrainFirstShown) {
        if (CountActiveBalls() > 0) drain = kDrainIdle;
        if (Row0(kGoal5Second)) {
            Goal(5);
            drain = kDrainIdle;
        }
    }
}

int CPBTableYellowmere::OnBallDrained(CPBBallBase*) {
    // Starts the sequence again from its first step, even if the first display had already been
    // seen. With other balls still active, the next pass puts it back to idle unless kGoal5First
    // is showing.
    mGoalProgress[yellowmere::kDrain] = kDrainSeen;
    return CPBOtherBoardTable::OnBallDrained(nullptr);
}

int CPBTableYellowmere::OnSolenoid(int solenoid, int state) {
    if (state == 1) {
        // Serving a ball ends the sequence at once, without waiting for CountActiveBalls to rise
        // above 0.
        if (solenoid == mTroughEjectSolenoid) mGoalProgress[yellowmere::kDrain] = kDrainIdle;
        // At least two balls must be in play when the solenoid fires; the window then waits for
        // kGoal9 on the upper row.
        if (solenoid == 3 && CountBallsInPlay() > 1)
            ArmGoalWindow(yellowmere::kWindow9, yellowmere::kMultiballWindow);
    }
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableYellowmere::GetTrackedBall() {
    // mTrackedBall is passed by address so that the choice can last from one call to the next; it
    // starts at -1.
    return TrackBall([this](int slot) { return BallKindByState(slot); }, 1, false, &mTrackedBall);
}
