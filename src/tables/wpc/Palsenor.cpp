/*
 * Ties table 14 to its machine through the segment display and the sound commands. OnSoundCommand
 * gives some goals outright and opens windows for the others, and CheckForGoals then compares the
 * display with reference lines built once by GoalLines. FollowGameState reads the same display for
 * initials, game over and tilt, and the initials latch it sets also holds back one of the goals.
 * The camera is released according to where the balls are around the head.
 */
#include "tables/wpc/Palsenor.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "objects/CPBBall.h"
#include "platform/Direct3DBase.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/TableForms.h"
#include "tables/wpc/PalsenorToys.h"

#include <vector>

namespace palsenor {

constexpr RSID kPackage = 3209;
constexpr RSID kCabinetTexture = RomRsid(3204, 67);
constexpr uint16_t kText = 0x380;
constexpr CVector3 kHeadPoint = {-237.62f, 689.2f, 764.45f};
// The square of 120, so that AtHead can compare squared lengths.
constexpr float kHeadReachSq = 14400.0f;

constexpr PBCallbackSetEntry kToys[] = {{kCBPalsenorHeadLamps, PalsenorHeadLampsSet},
                                        {kCBPalsenorSpecialCamExit, PalsenorSpecialCamExitSet},
                                        {kCBPalsenorHeadGate, PalsenorHeadGateSet}};
// The entries go by position: the lamps hook must stay fourth in the first group to be called for
// its register.
constexpr BoardModuleHooks kHooks = {{nullptr, nullptr, nullptr, PalsenorHeadLampsHook}, nullptr, nullptr, nullptr, nullptr};
constexpr PBHeadTrackPreset kHead[4] = {{{-1, -2629, 3500}, {1, -825, 767}},
                                        {{-1, -2626, 4500}, {1, -583, 767}},
                                        {{-1, -2341, 5560}, {1, -825, 767}},
                                        {{-1, -2405, 2500}, {1, -1162, 767}}};
constexpr PBFreeCam kFreeCam = RomFreeCam({0, -500, 3200}, {1500, 2500, 1200}, 90, 90);
// toyCount has to follow kToys when an entry is added or removed.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTablePalsenor",
            .tableId = 14,
            .cpuRom = RomRsid(kPackage, 5),
            .attractState = RomRsid(kPackage, 6),
            .emuSamples = 3214,
            .freeCam = &kFreeCam,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 3,
            .boardHooks = &kHooks},
    .textAddress = kText,
    .forms = kWpcUntaggedDrain | kWpcPlungerCamera,
};

struct GoalLine {
    int goal;
    std::vector<uint16_t> patterns;
};

const std::vector<GoalLine>& GoalLines() {
    // Built on the first call and kept, so the returned reference stays valid and later checks do
    // not build the patterns again.
    static const std::vector<GoalLine> lines = [] {
        std::vector<GoalLine> l;
        auto make = [&](int goal, const char* row0, const char* row1 = nullptr, int row1Columns = 16) {
            GoalLine g{goal, {}};
            // The second row goes behind the first in the same list, and the length of that list
            // later tells how many positions are compared.
            WpcAlpha_AddRow(g.patterns, row0);
            if (row1) WpcAlpha_AddRow(g.patterns, row1, row1Columns);
            l.push_back(g);
        };
        make(0, "   SMALL WHEEL");
        // The second row is asked for with 11 columns, which end just before the X.
        make(1, "   SKILL SHOT", "   200,000 X", 11);
        make(2, " JETS LEVEL MADE", "      25,000");
        make(3, "   EXTRA BALL", "   EXTRA BALL");
        make(5, "  4 LOOP COMBO");
        make(6, "     JACKPOT");
        make(7, "  PALSEN VALUE", "     600,000");
        make(9, "  BILLION SHOT", "BILLIONAIRE CLUB");
        return l;
    }();
    return lines;
}

// Goals with a display line, in the order they are looked for, and their windows' lengths.
constexpr int kLineGoals[] = {0, 1, 2, 3, 5, 6, 7, 9};

} // namespace palsenor

CPBTablePalsenor::CPBTablePalsenor(int) : CPBWpcTable(palsenor::kProfile) {
    mMultiballCameraDelayLength = 0; // the multiball view comes and goes at once
}

const RomTableProfile& CPBTablePalsenor::Profile() {
    return palsenor::kProfile.rom;
}

// The search takes the first entry for the goal. Goals 4 and 8 have none and answer false; sound
// commands give them directly.
bool CPBTablePalsenor::ShowsGoalLine(int goal) {
    for (const palsenor::GoalLine& line : palsenor::GoalLines())
        if (line.goal == goal)
            return Emu_AlphaMatches(line.patterns.data(), 0, int(line.patterns.size()), 16) != 0;
    return false;
}

bool CPBTablePalsenor::AtHead(const CVector3& p, float radius) {
    const CVector3 d = p - palsenor::kHeadPoint;
    // The squares are added, not the lengths: a ball of radius 30 reaches 900 + 14400 = 15300, a
    // distance of about 124 and not 150.
    return d.x * d.x + d.y * d.y + d.z * d.z <= radius * radius + palsenor::kHeadReachSq;
}

int CPBTablePalsenor::OnInit() {
    SetObjectTexture("VisibleCabinet", 3, palsenor::kCabinetTexture);
    // The cutouts are shown only while gMultiScreen is 0; a model without them is left alone.
    if (CPBTableObject* cutouts = FindObject("LightCutouts4Backglass")) cutouts->SetVisible(gMultiScreen == 0 ? 1 : 0);
    return 1;
}

int CPBTablePalsenor::StateShow(int kind, RomStateShow* show) const {
    // The game over's word stands one place in.
    if (kind != kRomStateGameOver) return CPBWpcTable::StateShow(kind, show);
    show->Text(palsenor::kText, " OVER");
    return 1;
}

void CPBTablePalsenor::FollowGameState() {
    // Read in attract mode too.
    if (Shows("ENTER INITIALS") || Shows("INITIALS")) {
        // The two flags live differently: the game over below clears MachineEnterInitials, while
        // the latch stays until ResetOwnGoals and keeps command 12 from giving goal 9.
        mInitialsLatch = 1;
        EmuHW.MachineEnterInitials = 1;
    }
    // One position in, to fit the leading space of the text that StateShow writes. The test of
    // MachineGameOver makes this run once per game over.
    if (!EmuHW.MachineGameOver && TextShows(palsenor::kText + 1, "OVER")) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    if (!gTilted && Shows("TILT")) {
        gTilted = 1;
        // A tilt also serves a waiting request for more players.
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    // Comes last so that it sees a game over found in this same call.
    FollowMachineGameOver();
}

void CPBTablePalsenor::CheckForGoals(int argument) {
    if (argument >= 0) return;
    // Steps each goal that has a reference line; a negative argument marks the calls that do this
    // work.
    for (int goal : palsenor::kLineGoals) StepGoalWindow(goal, [goal] { return ShowsGoalLine(goal); });
}

int CPBTablePalsenor::OnSoundCommand(int command) {
    switch (command) {
    case 136: ArmGoalWindow(0, 30); break;
    case 278: ArmGoalWindow(1, 60); break;
    case 199: ArmGoalWindow(2, 45); break;
    case 193: ArmGoalWindow(3, 30); break;
    case 297: Goal(4); break;
    case 318:
    case 319: ArmGoalWindow(5, 30); break;
    case 170: ArmGoalWindow(6, 75); break;
    case 128: ArmGoalWindow(7, 45); break;
    case 207:
        // 207 counts only when the newest command is 10; on its own it does nothing.
        if (RomTable_NewestCommand() == 10) Goal(8);
        break;
    case 12:
        // Nothing is done while initials are or were being entered, nor once goal 9 is given.
        if (mInitialsLatch || EmuHW.MachineEnterInitials || GoalDone(9)) break;
        // The line may already stand when the command comes, so it is looked for at once, and the
        // window is opened only if it is missing.
        if (ShowsGoalLine(9))
            Goal(9);
        else
            ArmGoalWindow(9, 75);
        break;
    default: break;
    }
    return 1;
}

int CPBTablePalsenor::OnSolenoid(int solenoid, int state) {
    CPBWpcTable::OnSolenoid(solenoid, state);
    // Every report of the knocker, on or off.
    if (solenoid == mKnockerSolenoid) ArmGoalWindow(3, 60);
    return 1;
}

int CPBTablePalsenor::GetTrackedBall() {
    return TrackBall([this](int i) { return BallKindByState(i); }, 1, false, &mTrackedBall);
}

int CPBTablePalsenor::CanResetCamera() {
    auto* left = dynamic_cast<CPBTrapBase*>(FindObject("LeftEyeTrap"));
    auto* right = dynamic_cast<CPBTrapBase*>(FindObject("RightEyeTrap"));
    // A trap that is missing, or an object of another type, counts as holding nothing.
    const bool eyeHolds = (left && left->IsHoldingBall()) || (right && right->IsHoldingBall());
    int count = 0;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        const CPBBallBase* ball = mBalls[i];
        // Empty places and balls without a state are left out of the count.
        if (!ball || ball->mState == kPBBallNone) continue;
        const auto* real = dynamic_cast<const CPBBall*>(ball);
        // An object that is not a CPBBall has no radius to ask for, so only the fixed reach of 120
        // applies to it.
        if (!AtHead(ball->GetPosition(), real ? real->mRadius : 0.0f)) ++count;
        // Once for every ball counted, wherever that ball is.
        if (eyeHolds) --count;
    }
    if (count != 0) return 0;
    // Even with a count of zero, the multiball view or a running hold timer keeps the camera where
    // it is.
    return !TableForm_MultiballCameraOn() && mCameraHoldTimer == 0 ? 1 : 0;
}
