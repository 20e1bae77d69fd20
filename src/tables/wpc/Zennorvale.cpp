/*
 * Sets up table 22 on the common WPC table and adds its power ball, camera views and goals. OnInit
 * marks the power ball and looks up the objects that the camera rules ask later; SetSwitch then
 * requests views while one ball is free, and OnFrame gives them back when more balls are free or a
 * hold runs out. Sound commands arm goal windows in OnSoundCommand, and CheckForGoals steps those
 * windows against the display's texts and pictures. Launches start two hold-offs, counted in
 * OnFrame, that guard the tilt and game-over detection.
 */
#include "tables/wpc/Zennorvale.h"

#include "emu/core/BallQueue.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBDiverter.h"
#include "objects/CPBTrap.h"
#include "platform/ILighting.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/DotPictures.h"
#include "tables/common/TableForms.h"
#include "tables/wpc/ZennorvaleToys.h"

namespace zennorvale {

constexpr RSID kPackage = 3309;
constexpr RSID kPowerBallTexture = 3315;
constexpr RSID kDisplayTexture = RomRsid(3304, 75);
// An index into mBalls, so the power ball's tag in the trough is 6.
constexpr int kPowerBallSlot = 5;
constexpr int kPowerBallSwitch = 26;
constexpr int kFlashSolenoid = 19;
constexpr int kHoldOffUpdates = 60;
constexpr int kCamera13HoldMs = 2000;
constexpr int kTableSwitches = 200; // table switches from here on never reach the machine
constexpr CVector3 kGumballZone = {-985.33f, 2057.9f, 206.41f};
constexpr float kGumballZoneMargin = 250.0f;
constexpr float kLowerFloorZ = -275.0f;
constexpr int kLowerDrawPriority = 2598, kDrawPriority = 2595;

// The profile's toyCount has to match the number of rows here, and pictureCount the rows of
// kPictures.
constexpr PBCallbackSetEntry kToys[] = {{kCBZennorvaleClock, ZennorvaleClockSet},
                                        {kCBZennorvaleGumballMachine, ZennorvaleGumballMachineSet},
                                        {kCBZennorvaleGumballFloor, ZennorvaleGumballFloorSet},
                                        {kCBZennorvaleDumpDiverter, ZennorvaleDumpDiverterSet},
                                        {kCBZennorvaleFlipperCatch, ZennorvaleFlipperCatchSet}};
constexpr BoardModuleHooks kHooks = {.AuxOutput = ZennorvaleClockHook};
// Presets i: the eye of entry i and the point of entry i + 4.
constexpr PBHeadTrackPreset kHead[4] = {{{-69, -3196, 2500}, {-69, -2192, 767}},
                                        {{-69, -3328, 3500}, {-69, -1712, 767}},
                                        {{-69, -3240, 4500}, {-69, -1347, 767}},
                                        {{-69, -2789, 1475}, {-69, -2951, 767}}};
constexpr PBFreeCam kFreeCam = RomFreeCam({0, -750, 3300}, {1500, 2750, 1500}, 90, 90);
// '#' is compared like any other character.
constexpr WpcStateTexts kTexts = {{
    {"TILT"},
    {"Game O#ver", "Sp#ielend#e", "Fin de P#ar#tie"},
    {"ENTER INITIALS", "INITIAL. EINGEBN", "ENTREZ INITIAL."},
}};
// The SPECIAL picture and the wizard mode's two pictures: frames of the machine's display in the
// table's own package, or ours.
constexpr TablePictureSpec kPictures[] = {
    {"SPECIAL", "the word SPECIAL in a frame (goal 5)", TablePictureRsid(3300, 0), kTablePictureBytes,
     [] { return CPBTableZennorvale::GoalPicture(0).data(); }},
    {"B", "the wizard mode's screen in its first border (goal 9)", TablePictureRsid(3300, 1),
     kTablePictureBytes, [] { return CPBTableZennorvale::GoalPicture(1).data(); }},
    {"C", "the same scene in its second border (goal 9)", TablePictureRsid(3300, 2), kTablePictureBytes,
     [] { return CPBTableZennorvale::GoalPicture(2).data(); }},
};

constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableZennorvale",
            .tableId = 22,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 3314,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kFreeCam,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 5,
            .boardHooks = &kHooks,
            .pictures = kPictures,
            .pictureCount = 3},
    .forms = kWpcEffectVoiceFade,
    .texts = &kTexts,
};

// The two callers pass border 1 and 3, which go with 3 and 2 as the frame's last argument, so the
// pictures differ in both values while their text is the same.
DotPicture WizardPicture(int border) {
    DotPicture p{};
    DotPicture_Frame(p, 0, 0, 127, 31, border, border == 1 ? 3 : 2);
    DotPicture_CentredText(p, "MANIA", 5, 2, 3);
    DotPicture_CentredText(p, "ALL JACKPOTS LIT", 20, 1, 2);
    return p;
}

} // namespace zennorvale

CPBTableZennorvale::CPBTableZennorvale(int) : CPBWpcTable(zennorvale::kProfile) {}

const RomTableProfile& CPBTableZennorvale::Profile() {
    return zennorvale::kProfile.rom;
}

// The pictures are built on the first call and live as long as the program, which the data
// pointers handed out by kPictures rely on. A number other than 1 or 2 gives the SPECIAL picture.
const DotPicture& CPBTableZennorvale::GoalPicture(int which) {
    static const DotPicture special = [] {
        DotPicture p{};
        DotPicture_Frame(p, 0, 0, 127, 31, 2, 3);
        DotPicture_CentredText(p, "SPECIAL", 8, 3, 3);
        return p;
    }();
    static const DotPicture wizardB = zennorvale::WizardPicture(1);
    static const DotPicture wizardC = zennorvale::WizardPicture(3);
    return which == 1 ? wizardB : which == 2 ? wizardC : special;
}

CPBBall* CPBTableZennorvale::PowerBall() const {
    using namespace zennorvale;
    // The result is null when the table has fewer than six balls or the sixth is of another type,
    // so callers test it.
    return kPowerBallSlot < mBallCount ? dynamic_cast<CPBBall*>(mBalls[kPowerBallSlot]) : nullptr;
}

int CPBTableZennorvale::OnInit() {
    using namespace zennorvale;
    if (CPBBall* ball = PowerBall()) {
        ball->SetCustomTexture(kPowerBallTexture, mPowerBallValue);
        ball->mPowerBall = 1; // the mark, also where the ball's quality draws no texture
        ball->mMaxSpeed = mPowerBallSpeedLimit;
        ILighting* lighting = Table_GetLighting();
        // An index of -1, from missing lighting or a failed lookup, leaves the ball's light set as
        // it was.
        const int32_t set = lighting ? lighting->IndexOfLightSet("Def_PowerBall") : -1;
        if (set >= 0 && ball->BallActor()) ball->BallActor()->mLightSet = set;
    }
    // The pointers are stored untyped and cast at each use, so an object that is missing or of
    // another type simply drops out of the rules that ask for it.
    mMultiballTrap = FindObject("MultiballTrap");
    mScoopTrap = FindObject("Scoop_Trap");
    mPlungerDiverter = FindObject("PlungerDiverter");
    FillTrough();
    ResetBalls(1);
    SetObjectTexture("VisibleDMD", 1, kDisplayTexture);
    return 1;
}

int CPBTableZennorvale::FillTrough() {
    // One place fewer than the trough has: the gumball machine holds the others.
    return TableForm_FillTroughTagged(this, BALLQUEUE_MAX_POSITIONS, mTroughSwitchCount - 1, true);
}

void CPBTableZennorvale::SetPowerBallSwitch() {
    const int tag = BallQueue_PeekTag(&mTrough);
    // Tags start at 1: tag 6 means mBalls[5]. A tag of 0 or below, or one past either limit,
    // leaves the switch as it is.
    if (tag <= 0 || tag > mBallCount || tag > kPBTableBalls || !mBalls[tag - 1]) return;
    const auto* ball = dynamic_cast<const CPBBall*>(mBalls[tag - 1]);
    // The switch reads 0 for the power ball and 1 for the others, so the machine sees the power
    // ball as an open switch.
    Emu_SetSwitch(zennorvale::kPowerBallSwitch, ball && ball->mPowerBall ? 0 : 1);
}

int CPBTableZennorvale::LaunchBall(CPBBallBase* ball) {
    // Both counters start again at each launch, so a second launch within 60 updates lengthens the
    // time in which tilt and game-over texts are held back.
    mGameOverLockCountdown = mTiltHoldOff = zennorvale::kHoldOffUpdates;
    return CPBWpcTable::LaunchBall(ball);
}

int CPBTableZennorvale::ResetBalls(int value) {
    // A value of 0 is answered with success and moves no ball; other values go to the common
    // table.
    return value == 0 ? 1 : CPBWpcTable::ResetBalls(value);
}

int CPBTableZennorvale::UpdateBallVisuals(int value) {
    const int result = CPBWpcTable::UpdateBallVisuals(value);
    // The texture is set after the common pass so that this call has the last word on the ball's
    // look.
    if (CPBBall* ball = PowerBall()) ball->SetCustomTexture(zennorvale::kPowerBallTexture, mPowerBallValue);
    return result;
}

// Comparing squares saves the root. A ball of radius 30 is near within 280: at an offset of 200,
// 150, 100 the sum is 72500, below 78400, and it counts. A ball exactly at the limit does not.
int CPBTableZennorvale::CountGumballZoneBalls() {
    using namespace zennorvale;
    int count = 0;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        const auto* ball = dynamic_cast<const CPBBall*>(mBalls[i]);
        if (!ball) continue;
        const CVector3 d = ball->GetPosition() - kGumballZone;
        const float reach = ball->mRadius + kGumballZoneMargin;
        if (d.x * d.x + d.y * d.y + d.z * d.z < reach * reach) ++count;
    }
    return count;
}

int CPBTableZennorvale::CountFreeBalls() {
    auto* trap = dynamic_cast<CPBTrap*>(mMultiballTrap);
    // With five balls in play, three near the gumball machine and one in the trap, one ball is
    // free and the camera views may be used.
    return CountBallsInPlay() - CountGumballZoneBalls() - (trap ? trap->IsHoldingBall() : 0);
}

int CPBTableZennorvale::Update() {
    // The flashers follow solenoid 19, before the machine's step.
    FollowGroupLight(&mFlashLevel, IsSolenoidOn(zennorvale::kFlashSolenoid));
    return CPBWpcTable::Update();
}

void CPBTableZennorvale::OnFrame() {
    using namespace zennorvale;
    // More than one free ball or the multiball camera ends the views of cameras 12 and 13, since
    // following one ball's path makes no sense then.
    const bool crowded = TableForm_MultiballCameraOn() || CountFreeBalls() > 1;
    if (mCamera12Request && crowded) {
        mCamera12Request = 0;
        RestorePlayerCamera();
    }
    if (mCamera13Request && crowded) {
        mCamera13Request = mCamera13HoldMs = 0;
        RestorePlayerCamera();
    }
    if (mTiltHoldOff > 0) --mTiltHoldOff;
    // Just the step from 1 to 0 opens the lock. Before a game's first launch the counter normally
    // rests at 0, so the lock set by OnNewGame stays shut until a ball has been launched.
    if (mGameOverLockCountdown > 0 && --mGameOverLockCountdown == 0) mGameOverLock = 0;
    // The switch is refreshed on each frame because the ball at the head of the trough changes as
    // balls leave and return.
    SetPowerBallSwitch();
    // Switch 56 starts this hold at 2000 ms; with frames of 16 ms the view goes back on the 125th
    // frame.
    if (mCamera13HoldMs > 0) {
        mCamera13HoldMs -= gFrameTimeMs;
        if (mCamera13HoldMs <= 0) {
            mCamera13HoldMs = mCamera13Request = 0;
            RestorePlayerCamera();
        }
    }
    // Balls on the lower floor are drawn after the playfield's parts above them.
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        if (!ball || ball->mState != kPBBallInPlay) continue;
        ball->SetDrawPriority(ball->GetPosition().z <= kLowerFloorZ ? kLowerDrawPriority : kDrawPriority);
    }
}

void CPBTableZennorvale::OnNewGame() {
    // The requests are dropped without calling RestorePlayerCamera, so a view left from the last
    // game is not given back a second time later.
    mCamera14Request = mCamera12Request = mCamera13Request = mCamera13HoldMs = 0;
    SetPowerBallSwitch();
    mFlashLevel = 0.0f;
    mGameOverLock = 1;
}

int CPBTableZennorvale::SetSwitch(int switchNumber, int closed) {
    // Views change only while exactly one ball is free. The request flags make repeated reports of
    // a switch harmless, because a view is selected or given back once per request; closed is not
    // looked at here.
    if (!TableForm_MultiballCameraOn() && CountFreeBalls() == 1) {
        switch (switchNumber) {
        case 200:
            if (RomTable_SpecialCameraOff()) {
                RestorePlayerCamera();
            } else if (!mCamera14Request) {
                mCamera14Request = 1;
                SelectDefaultCamera(14, 0);
            }
            // Switch 200 belongs to the table alone, so it ends here. Switch 201 leaves through
            // the limit test below, while 58 goes on to the machine.
            return 1;
        case 201:
        case 58:
            if (mCamera14Request) {
                mCamera14Request = 0;
                RestorePlayerCamera();
            }
            break;
        case 44:
            if (!mCamera12Request) {
                mCamera12Request = 1;
                SelectDefaultCamera(12, 0);
            }
            break;
        case 76:
        case 75:
        case 42:
            if (mCamera12Request) {
                mCamera12Request = 0;
                RestorePlayerCamera();
            }
            break;
        case 74:
        case 51:
            if (!mCamera13Request) {
                mCamera13Request = 1;
                SelectDefaultCamera(13, 0);
            }
            break;
        case 56:
            // The view is not given back at once: OnFrame counts the hold down, and another report
            // of switch 56 starts it again.
            if (mCamera13Request) mCamera13HoldMs = zennorvale::kCamera13HoldMs;
            break;
        default: break;
        }
    }
    // This test stands outside the camera block so that table switches are kept from the machine
    // however many balls are free.
    if (switchNumber >= zennorvale::kTableSwitches) return 1;
    return CPBWpcTable::SetSwitch(switchNumber, closed);
}

// An open plunger diverter refuses the reset before anything else is asked. Otherwise no ball may
// be free, the multiball camera must be off and the camera hold must have run out.
int CPBTableZennorvale::CanResetCamera() {
    if (auto* diverter = dynamic_cast<CPBDiverter*>(mPlungerDiverter); diverter && diverter->mState == kPBDiverterOpen)
        return 0;
    return CountFreeBalls() == 0 && !TableForm_MultiballCameraOn() && mCameraHoldTimer == 0 ? 1 : 0;
}

int CPBTableZennorvale::SetMultiballCameraDelay(int negative) {
    if (negative) return CPBWpcTable::SetMultiballCameraDelay(negative);
    auto* scoop = dynamic_cast<CPBTrap*>(mScoopTrap);
    // A ball held in the scoop doubles the delay: a length of 100 becomes 200.
    mMultiballCameraDelay = scoop && scoop->IsHoldingBall() ? 2 * mMultiballCameraDelayLength
                                                            : mMultiballCameraDelayLength;
    return 1;
}

// The command decides which goals may be met next; the second argument is the window's length. A
// command can arm two goals, as 248 and 416 do, and the display then tells them apart.
int CPBTableZennorvale::OnSoundCommand(int command) {
    switch (command) {
    case 10: ArmGoalWindow(4, 240); break;
    case 150: ArmGoalWindow(0, 240); break;
    case 172:
        // Command 172 counts for goal 3 only when the newest command is 152; after another one it
        // arms nothing.
        if (RomTable_NewestCommand() == 152) ArmGoalWindow(3, 240);
        break;
    case 242: ArmGoalWindow(5, 15); break;
    case 248:
        ArmGoalWindow(8, 120);
        ArmGoalWindow(6, 120);
        break;
    case 269:
    case 272:
    case 275: ArmGoalWindow(1, 480); break;
    case 297: ArmGoalWindow(6, 120); break;
    case 404: ArmGoalWindow(9, 120); break;
    case 416:
        ArmGoalWindow(2, 240);
        ArmGoalWindow(7, 240);
        break;
    default: break;
    }
    return 1;
}

void CPBTableZennorvale::CheckForGoals(int argument) {
    using namespace zennorvale;
    // The windows are stepped on calls with a negative argument; others return without using up
    // any window time.
    if (argument >= 0) return;
    StepGoalWindow(0, [this] { return Shows("YELLOW AWARD"); });
    // The stage member carries the goal from its first text to its second, as the two need not be
    // on the display together.
    TwoTextGoal(1, mGoal1Stage, "EXTRA", "BALL");
    TwoTextGoal(2, mGoal2Stage, "GUM-BALL", "COMBO");
    StepGoalWindow(3, [this] { return Shows("DEAD END"); });
    StepGoalWindow(4, [this] { return Shows("SHOOT PLAYER PIANO"); });
    StepGoalWindow(5, [this] { return PictureShown(0); });
    StepGoalWindow(7, [this] { return Shows("4-WAY COMBO"); });
    TwoTextGoal(6, mGoal6Stage, "JACKPOT DOUBLED", "BY POWERBALL");
    StepGoalWindow(8, [this] { return Shows("MANIA JACKPOT"); });
    // Either border is enough, because the screen may show one or the other when the window is
    // stepped.
    StepGoalWindow(9, [this] { return PictureShown(1) || PictureShown(2); });
}

void CPBTableZennorvale::ResetOwnGoals() {
    // Clearing the stages makes a two-text goal start again from its first text.
    mGoal1Stage = mGoal2Stage = mGoal6Stage = 0;
}
