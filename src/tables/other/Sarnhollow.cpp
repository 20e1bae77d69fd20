/*
 * Runs the table's rules by watching what the machine sends out: its sound commands, its solenoids
 * and its two rows of segment text. A sound command opens a timed window for a goal, and
 * CheckForGoals then awards that goal if the display shows the matching text. FilterSoundCommand
 * swaps command numbers according to the music playing, and OnSoundCommand strips such shifts
 * again before choosing a window. A separate countdown keeps a wall solid around the time a trap
 * holds a ball. The sound reply and the A button latch live in gSarnhollow, outside the table
 * object.
 */
#include "tables/other/Sarnhollow.h"

#include "boards/Sys11Board.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBTrap.h"
#include "platform/ControllerState.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/Sys11Pieces.h"
#include "tables/common/TableForms.h"

SarnhollowModule gSarnhollow;

namespace sarnhollow {

constexpr RSID kPackage = 0x0C25;
constexpr RSID kDisplayTexture = 0x0C200038;
// Counted down in OnFrame, which also restarts it on each frame that the trap holds a ball.
constexpr int32_t kWallUpdates = 10;
// How long a sound command leaves its goal open for the display text to appear.
constexpr int32_t kWindowUpdates = 240;
constexpr int kCoinDoorSwitch = 31;

// Rows 0 and 1 (32 codes) or row 0 alone (16).
constexpr uint16_t kGoal0[32] = {0,      0,      0,      0,      0,      0,      0,
                                 0,      0x2A0F, 0x0877, 0x1873, 0x2A0F, 0x0079, 0x103F,
                                 0x003E, 0x0079, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D};
constexpr uint16_t kGoal1[16] = {0,      0,      0x2A0F, 0x003F, 0x003F, 0x083D, 0x2209, 0x0079,
                                 0x0000, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0,      0};
constexpr uint16_t kGoal2[16] = {0,      0,      0,      0, 0, 0x0038, 0x2209, 0x083D,
                                 0x0876, 0x2201, 0x086D, 0, 0, 0,      0,      0};
constexpr uint16_t kGoal3[16] = {0,      0,      0,      0x220F, 0x0079, 0x0877, 0x220F, 0,
                                 0x0876, 0x0079, 0x0877, 0x220F, 0x086D, 0,      0,      0};
// Row 1 begins at index 16, in the middle of the second source line. Entries not listed, here the
// last ten, are zero.
constexpr uint16_t kGoal4[32] = {0,      0,      0,      0, 0, 0, 0, 0,      0,      0x0079, 0x5500,
                                 0x2201, 0x1873, 0x0877, 0, 0, 0, 0, 0x2A0F, 0x0877, 0x0038, 0x0038};
constexpr uint16_t kGoal5[32] = {
    0, 0, 0, 0, 0, 0x001E, 0x0877, 0x0039, 0x1470, 0x0873, 0x003F, 0x2201, 0,      0,
    0, 0, 0, 0, 0, 0,      0,      0x001E, 0x0877, 0x0039, 0x1470, 0x0873, 0x003F, 0x2201};
constexpr uint16_t kGoal6[32] = {0,      0,      0x220F, 0x003F, 0x003E, 0x2A0F, 0x0038, 0x0079,
                                 0,      0x086D, 0x0038, 0x2209, 0x220F, 0x0079, 0,      0,
                                 0,      0,      0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0,
                                 0x086D, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F, 0,      0};
constexpr uint16_t kGoal7[32] = {
    0, 0, 0, 0, 0, 0x0536, 0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136, 0,      0,
    0, 0, 0, 0, 0, 0,      0,      0x8086, 0x003F, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F};
constexpr uint16_t kGoal8[32] = {0x084F, 0,      0x0536, 0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136, 0,
                                 0x0873, 0x003F, 0x2209, 0x1136, 0x2201, 0x086D, 0,      0,      0,      0,
                                 0,      0x88CF, 0x003F, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F};
constexpr uint16_t kGoal9[32] = {
    0, 0, 0, 0, 0, 0x086D, 0x0873, 0x0079, 0x0039, 0x2209, 0x0877, 0x0038, 0,      0,
    0, 0, 0, 0, 0, 0,      0,      0x086D, 0x0873, 0x0079, 0x0039, 0x2209, 0x0877, 0x0038};
constexpr uint16_t kTilt[32] = {0,      0x2201, 0x2209, 0x0038, 0x2201, 0,      0x2201, 0x2209,
                                0x0038, 0x2201, 0,      0x2201, 0x2209, 0x0038, 0x2201, 0,
                                0,      0x2201, 0x2209, 0x0038, 0x2201, 0,      0x2201, 0x2209,
                                0x0038, 0x2201, 0,      0x2201, 0x2209, 0x0038, 0x2201, 0};
constexpr uint16_t kGameOver[32] = {0, 0, 0,      0,      0,      0,      0,      0,      0,      0,
                                    0, 0, 0x083D, 0x0877, 0x0536, 0x0079, 0x003F, 0x4430, 0x0079, 0x1873};
// ShowsState and StateShow both use these sixteen codes for the initials state, whatever the name
// suggests.
constexpr uint16_t kAttract[16] = {0,      0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0,      0x2209,
                                   0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038, 0x086D, 0};

// The count picks the rows: 16 compares the first row alone, 32 both rows of 16 codes. It must not
// exceed the pattern's length.
bool Shows(const uint16_t* pattern, int count) {
    return Emu_AlphaMatches(pattern, 0, count, 16) != 0;
}

bool MusicIs(int music, std::initializer_list<int> list) {
    for (int m : list)
        if (m == music) return true;
    return false;
}

// Pairs each callback set name with the function that installs its handlers. The profile's
// toyCount has to be kept equal to the number of entries here.
constexpr PBCallbackSetEntry kToys[] = {{kCBSarnhollowFlipTarget, SarnhollowFlipTargetSet},
                                        {kCBSarnhollowTarget, SarnhollowTargetSet},
                                        {kCBSarnhollowHole, SarnhollowHoleSet},
                                        {kCBSarnhollowThrummock, SarnhollowThrummockSet}};

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableSarnhollow",
            .tableId = 29,
            .cpuRom = RomRsid(kPackage, 0),
            .cpu2Rom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 3114,
            .freeCam = &kFreeCamF,
            .flasherSmoothing = 1,
            .toys = kToys,
            .toyCount = 4},
    .detector = kDetectSegments,
};

} // namespace sarnhollow

// The id argument is ignored; the table's number comes from the profile.
CPBTableSarnhollow::CPBTableSarnhollow(int) : CPBOtherBoardTable(sarnhollow::kProfile) {}

const RomTableProfile& CPBTableSarnhollow::Profile() {
    return sarnhollow::kProfile.rom;
}

int CPBTableSarnhollow::Update() {
    using namespace sarnhollow;
    SarnhollowModule& m = gSarnhollow;
    // Placed before the base update, whose early return would otherwise hold the reply back.
    // FilterSoundCommand sets the countdown to 1, so the reply goes out the next time Update runs.
    if (m.replyCountdown > 0 && --m.replyCountdown == 0) Sys11_SendSoundReply(0);
    if (!CPBOtherBoardTable::Update()) return 0;
    if (gCoinDoorControls) {
        // The latch turns a held button into one closing and one opening of the switch, instead of
        // setting it on every update.
        const bool held = (gMergedController.mHeld & BUTTON_A) != 0;
        if (held && !m.aButtonLatch) {
            Emu_SetSwitch(kCoinDoorSwitch, 1);
            m.aButtonLatch = 1;
        } else if (!held && m.aButtonLatch) {
            Emu_SetSwitch(kCoinDoorSwitch, 0);
            m.aButtonLatch = 0;
        }
    }
    return 1;
}

void CPBTableSarnhollow::SetWallSolid(int solid) {
    TableForm_SetWallSolid(mWall, solid);
}

// The wall starts passable and becomes solid only once OnFrame finds a ball in the trap.
int CPBTableSarnhollow::OnInit() {
    mWall = FindObject("PopperTrapWall");
    SetWallSolid(0);
    mTrap = FindObject("WendripTrap");
    SetObjectTexture("VisibleDMD", 1, sarnhollow::kDisplayTexture);
    return 1;
}

// Clearing the countdown as well keeps a leftover from the last game from running on into this
// one.
void CPBTableSarnhollow::OnNewGame() {
    SetWallSolid(0);
    mWallCountdown = 0;
}

void CPBTableSarnhollow::OnFrame() {
    // The cast gives null when the object is missing or is no trap, and then only the countdown
    // runs.
    auto* trap = dynamic_cast<CPBTrap*>(mTrap);
    if (trap && trap->IsHoldingBall()) {
        mWallCountdown = sarnhollow::kWallUpdates;
        SetWallSolid(1);
    }
    // Runs in the same frame that sets the countdown, so a held ball leaves it at 9. Once the ball
    // is gone, the wall opens on the ninth frame after.
    if (mWallCountdown > 0 && --mWallCountdown < 1) SetWallSolid(0);
}

int CPBTableSarnhollow::ShowsState(int kind) {
    using namespace sarnhollow;
    switch (kind) {
    case kRomStateTilt:
        return Shows(kTilt, 32);
    case kRomStateGameOver:
        return Shows(kGameOver, 32);
    case kRomStateInitials:
        return Shows(kAttract, 16);
    default:
        return 0;
    }
}

// Hands out the same patterns that ShowsState matches, cut into rows of 16, so a change to a
// pattern reaches both. A kind with no pattern returns 0 and leaves `show` untouched.
int CPBTableSarnhollow::StateShow(int kind, RomStateShow* show) const {
    using namespace sarnhollow;
    switch (kind) {
    case kRomStateTilt:
        show->Row(0, kTilt, 16).Row(1, kTilt + 16, 16);
        return 1;
    case kRomStateGameOver:
        show->Row(0, kGameOver, 16).Row(1, kGameOver + 16, 16);
        return 1;
    case kRomStateInitials:
        show->Row(0, kAttract, 16);
        return 1;
    default:
        return 0;
    }
}

void CPBTableSarnhollow::CheckForGoals(int s) {
    using namespace sarnhollow;
    // Only a negative argument goes on to the display checks; switch numbers from 0 up end here.
    if (s >= 0) return;
    StepGoalWindow(0, [] { return Shows(kGoal0, 32); });
    StepGoalWindow(1, [] { return Shows(kGoal1, 16); });
    StepGoalWindow(2, [] { return Shows(kGoal2, 16); });
    StepGoalWindow(3, [] { return Shows(kGoal3, 16); });
    StepGoalWindow(4, [] { return Shows(kGoal4, 32); });
    StepGoalWindow(5, [] { return Shows(kGoal5, 32); });
    // Goal 6 is the one goal here that no sound command opens. Its text is tested on every check
    // until the goal is done.
    if (!GoalDone(6) && Shows(kGoal6, 32)) Goal(6);
    StepGoalWindow(7, [] { return Shows(kGoal7, 32); });
    StepGoalWindow(8, [] { return Shows(kGoal8, 32); });
    // Reaching goal 9 awards goal 4 too, so goal 4 can be won through its own window or through
    // this one.
    if (StepGoalWindow(9, [] { return Shows(kGoal9, 32); })) Goal(4);
}

// A second way to goal 1 beside its display window, called by the rising figure's solenoid
// handler. It needs either the multiball camera or one of the listed tunes at that moment; nothing
// is remembered for later.
void CPBTableSarnhollow::ThrummockGoalCheck() {
    if (GoalDone(1)) return;
    const int music = Sys11_MusicCommand();
    if (TableForm_MultiballCameraOn() || sarnhollow::MusicIs(music, {4, 5, 67, 68, 69})) {
        mGoalProgress[1] = 0;
        Goal(1);
    }
}

// The countdown outlives the table object, so a reply still pending has to be cancelled here.
void CPBTableSarnhollow::ResetOwnGoals() {
    gSarnhollow.replyCountdown = 0;
}

int CPBTableSarnhollow::OnBallDrained(CPBBallBase*) {
    // The base handler is given no ball on purpose of this table's rules: it can't act on the
    // particular ball that drained.
    return CPBOtherBoardTable::OnBallDrained(nullptr);
}

int CPBTableSarnhollow::OnSolenoid(int solenoid, int state) {
    // Both states of the solenoid restart the countdown. It prolongs a wall that is already solid
    // but doesn't make an open one solid.
    if (solenoid == 6) mWallCountdown = sarnhollow::kWallUpdates;
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

// Returns the number to be used in place of the command, chosen by the music now playing. Commands
// with no rule for that music come back unchanged.
int CPBTableSarnhollow::FilterSoundCommand(int c) {
    using sarnhollow::MusicIs;
    const int m = Sys11_MusicCommand();
    switch (c) {
    case 64:
        // Command 64 also asks for an answer, which Update sends. The returned number depends on
        // the music: with music 4 it is 516, passed through the bounding call.
        gSarnhollow.replyCountdown = 1;
        return RomTable_BoundCommand(512 + m);
    case 65:
        if (m == 4) return 13;
        if (m == 5) return 14;
        return MusicIs(m, {9, 27, 71}) ? 18 : 65;
    case 66:
        if (m == 8) return 16;
        return MusicIs(m, {9, 27, 71}) ? 19 : 66;
    case 68:
        return MusicIs(m, {9, 27, 71}) ? 21 : 68;
    default:
        break;
    }
    // From here only 130 to 255 are shifted, by a multiple of 256 that leaves the low byte alone.
    // Command 142 becomes 654 with music 0, 910 with music 4 and 1422 with music 5.
    if (c < 130 || c > 255) return c;
    if (m == 0 || m == 2) return c + 512;
    if (MusicIs(m, {3, 4, 10, 12, 15, 16, 17, 19, 20, 66, 67})) return c + 768;
    if (MusicIs(m, {5, 21, 68})) return c + 1280;
    return c;
}

int CPBTableSarnhollow::OnSoundCommand(int c) {
    // Brings shifted commands back to their base number: 654, 910 and 1422 all give 142. The bound
    // of 286 lets 278, which has a case of its own below, through unreduced.
    if (c > 286) c &= 0xFF;
    switch (c) {
    case 52:
        ArmGoalWindow(2, sarnhollow::kWindowUpdates);
        break;
    case 142:
    case 143:
        ArmGoalWindow(3, sarnhollow::kWindowUpdates);
        break;
    // Two different commands open the window of goal 1, as 142 and 143 both do for goal 3.
    case 163:
    case 278:
        ArmGoalWindow(1, sarnhollow::kWindowUpdates);
        break;
    case 168:
        ArmGoalWindow(0, sarnhollow::kWindowUpdates);
        break;
    case 173:
        ArmGoalWindow(8, sarnhollow::kWindowUpdates);
        break;
    case 175:
        ArmGoalWindow(7, sarnhollow::kWindowUpdates);
        break;
    case 177:
        ArmGoalWindow(4, sarnhollow::kWindowUpdates);
        break;
    case 178:
        ArmGoalWindow(9, sarnhollow::kWindowUpdates);
        break;
    case 186:
        ArmGoalWindow(5, sarnhollow::kWindowUpdates);
        break;
    default:
        break;
    }
    return 1;
}
