/*
 * Runs one Gottlieb table on top of the shared table base: it feeds balls, switches, solenoids and
 * lamps through overrides and turns machine state into goals. Each Update rolls the trough, runs
 * the core, fades the objects, sets the steering locks, and ends with CheckForGoals(-1), which
 * refreshes the lamp timers, the display multiplier and the zone tests. CheckForGoals with another
 * argument only judges what those passes have gathered, so its answers rest on Update having run
 * in the frames before. Two balls belong to the trough and the third to a trap, a split that
 * FillTrough, PlaceTrappedBall and ResetBalls keep together.
 */
#include "tables/gottlieb/Ashvenna.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "table/CPBPlayerInfo.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/FlipperCatchToy.h"
#include "tables/common/LampPictureToy.h"
#include "tables/common/ReelToys.h"
#include "tables/common/TableForms.h"

#include <array>

namespace ashvenna {

constexpr RSID kPackage = 0x1219;
constexpr uint8_t kDipFactory[4] = {0x00, 0x00, 0x40, 0x17};
// A named array because a template argument cannot point at a string literal; FlipperCatchSet
// takes it as its parameter.
inline constexpr char kFlipperUpperLeft[] = "FlipperUpperLeft";
constexpr PBCallbackSetEntry kToys[] = {{kCBAshvennaFlipperCatch, FlipperCatchSet<kFlipperUpperLeft>},
                                        {kCBAshvennaRampLamps, RampLampsSet}};
constexpr auto kInitials = GottliebSegments("ENTER INITIALS  ");

// The profile holds pointers to the arrays above, which live as long as the program. toyCount is
// written by hand and has to match the rows of kToys, while initialsCount follows its array.
constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTableAshvenna",
            .tableId = 74,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 4638,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kRomFreeCamStandard,
            .startPressMs = 125,
            .rollovers = kRollover100M,
            .toys = kToys,
            .toyCount = 2,
            .patchSoundRows = CPBTableAshvenna::PatchSoundRows,
            .addPlayers = 1},
    .board = kGottliebSys80,
    .schedule = {.gaps = {270, 90, 90}, .length = 150, .addPlayersDelay = 510},
    .forms = kGtbPlungerCamera | kGtbAlphaHud | kGtbGiAtStart | kGtbAddPlayersEveryFrame | kGtbInitialsClose,
    .camera = kGtbCameraNoActiveBall,
    .playerChange = kGtbPlayerChangeB,
    .initialsSegments = kInitials.data(),
    .initialsCount = int32_t(kInitials.size()),
    .dipFactory = kDipFactory,
};

constexpr int kWatchedLamps[12] = {3, 28, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45};
constexpr int kHoldMs = 400;
// Compared with "more than", so a lamp counts as steadily lit from its 61st update in a row.
constexpr int kHeldFrames = 60;

const Zone kSteeringOff[2] = {{{1035, 825, -9}, 142}, {{-943, 2311, -9}, 142}};
const Zone kSteeringOn[2] = {{{683, 106, -9}, 142}, {{-1183, 1397, -9}, 142}};
// The header declares these three extern, which gives them external linkage; the steering zones
// above have no such declaration and stay private to this source.
const Zone kZoneE = {{964, -1299, -35}, 152};
const Zone kZoneG = {{1217, -1785, 25}, 152};
const Zone kZoneT = {{1220, -2145, 25}, 272};

// The display's multiplier texts: four times blank, digit, X, blank.
constexpr std::array<uint16_t, 16> MultiplierText(uint16_t digit) {
    // The array starts as all zeros, which are the blanks. The digit lands at positions 1, 5, 9
    // and 13 and the X at 2, 6, 10 and 14.
    std::array<uint16_t, 16> codes{};
    for (int g = 0; g < 4; ++g) {
        codes[size_t(4 * g + 1)] = digit;
        codes[size_t(4 * g + 2)] = 0x5500;
    }
    return codes;
}
constexpr auto kText9X = MultiplierText(0x086F);
constexpr auto kText8X = MultiplierText(0x087F);
constexpr auto kText7X = MultiplierText(0x0007);

constexpr GottliebLampCopy kLampCopies[] = {{1, 10}, {2, 11}, {3, 14}, {12, 12}, {13, 13}};

bool Zone::Holds(const CVector3& at) const {
    // Compares squared lengths, which spares a square root. With radius 142 the limit is 20164: an
    // offset of (100, 100, 0) gives 20000 and is inside. A point exactly on the surface is
    // outside.
    const CVector3 d = at - centre;
    return d.x * d.x + d.y * d.y + d.z * d.z < radius * radius;
}

// Stricter than the test in BallsInZone, which takes a ball in any state but kPBBallNone. A null
// ball is not in play.
bool InPlay(const CPBBallBase* ball) {
    return ball && ball->mState == kPBBallInPlay;
}

// ---- The ramp lamps ----

constexpr RSID kRampLampTextures = 0x12140074;

int RampLampsCreate(CPBUnique* toy) {
    return LampPicture_Create(toy, kRampLampTextures, 4);
}

int RampLampsUpdate(CPBUnique* toy) {
    // The solenoid wins over the lamp: with both on the picture is 1, with lamp 10 alone 2, with
    // neither 0.
    const int mode = CPBTable::IsSolenoidOn(5) ? 1 : (CPBTable::IsLampOn(10) ? 2 : 0);
    return LampPicture_Show(toy, mode);
}

int RampLampsSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = RampLampsCreate, .update = RampLampsUpdate});
}

} // namespace ashvenna

// The id argument is ignored, since the profile carries 74. gSound is a global that outlives the
// table object, so it is cleared here, including the used start points that ResetOwnGoals leaves
// alone.
CPBTableAshvenna::CPBTableAshvenna(int) : CPBGottliebTable(ashvenna::kProfile) {
    ashvenna::gSound.Reset();
}

const RomTableProfile& CPBTableAshvenna::Profile() {
    return ashvenna::kProfile.rom;
}

// The game over is sound command 12.
int CPBTableAshvenna::StateShow(int kind, RomStateShow* show) const {
    // Only the game over is shown by a sound; the other kinds keep the base's show. Command 12 is
    // the one OnSoundCommand takes as the game over.
    if (kind != kRomStateGameOver) return CPBGottliebTable::StateShow(kind, show);
    show->Sound(12);
    return 1;
}

int CPBTableAshvenna::OnInit() {
    // The table moves its bumpers and slingshots itself, not the machine's solenoids.
    TableForm_BumpersKickOnContact(this);
    mRelayOn = 0;
    for (const char* name : {"TrapA", "TrapB", "TrapC", "TrapD"})
        if (auto* trap = dynamic_cast<CPBTrap*>(FindObject(name))) trap->mRearmAfterEject = 1;
    // Fills the first twelve entries only, the same twelve that WatchIndex searches. Adding a lamp
    // means changing the list and both loops.
    for (int i = 0; i < 12; ++i) mLampWatch[i] = ashvenna::kWatchedLamps[i];
    SetObjectTexture("VisibleDMD", 1, 0x12150036);
    return 1;
}

void CPBTableAshvenna::OnNewGame() {
    // Update pushes the level to the objects only while it is still moving, so a level set
    // directly has to be applied by hand.
    mObjectLevel = 0.0f;
    ApplyObjectLevel();
    Emu_SoundEndWatch.Command = -1;
    Emu_SoundEndWatch.Once = 0;
    Emu_SoundEndWatch.Callback = OnSampleEnd;
}

void CPBTableAshvenna::ResetOwnGoals() {
    // The timers start from zero so that a lamp lit at the end of one game cannot count towards a
    // goal of the next.
    for (int i = 0; i < ashvenna::kLampWatches; ++i) mLampHold[i] = mLampFrames[i] = 0;
    mDisplayMultiplier = 0;
    mLastScore = 0;
    mCameraSwitched = 0;
    mSoundPrefix = 0;
    ashvenna::gSound.cmd26Step = ashvenna::gSound.machineMusicAudible = ashvenna::gSound.musicState = 0;
}

void CPBTableAshvenna::ApplyObjectLevel() {
    for (int i = 0; i < mObjectCount && i < kPBTableObjects; ++i)
        if (mObjects[i]) mObjects[i]->SetActorFloat(mObjectLevel, 1);
}

int CPBTableAshvenna::Update() {
    BallQueue_Update(&mTrough);
    const int running = CPBTable::Update();
    // Between games (lamp 0 dark) the table's objects rise to full level in three frames.
    const bool inGame = IsLampOn(0) != 0;
    // The machine drives no such string here: lamp 0 stands in for it, full level 8 in a game and
    // 0 between games.
    EMUIO.GI[0] = inGame ? 8 : 0;
    if (inGame ? mObjectLevel > 0.0f : mObjectLevel < 1.0f) {
        // From 0 the level goes 0.34, 0.68, 1.02, and the clamp makes the last one 1. Once an end
        // is reached the condition above fails and the objects are left alone.
        mObjectLevel += inGame ? -0.34f : 0.34f;
        mObjectLevel = mObjectLevel < 0.0f ? 0.0f : (mObjectLevel > 1.0f ? 1.0f : mObjectLevel);
        ApplyObjectLevel();
    }
    // The trough and the fade above go on even when the core reports that it is not running;
    // steering, game state and goals do not.
    if (!running) return 0;
    for (int i = 0; i < 3 && i < mBallCount; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        if (!ball || ball->mState == kPBBallNone) continue;
        const CVector3 at = ball->GetPosition();
        // Outside all four zones the lock keeps its last value, so a ball stays unsteerable from
        // an "off" zone until it passes an "on" zone or FillTrough clears it.
        if (ashvenna::kSteeringOff[0].Holds(at) || ashvenna::kSteeringOff[1].Holds(at))
            ball->mControlLock = 1;
        else if (ashvenna::kSteeringOn[0].Holds(at) || ashvenna::kSteeringOn[1].Holds(at))
            ball->mControlLock = 0;
    }
    LayerFrame();
    FollowGameState();
    CheckForGoals(-1);
    return 1;
}

int CPBTableAshvenna::SetSwitch(int switchNumber, int closed) {
    // A switch that the camera code answers for stops here and does not reach the base class.
    if (CameraSwitch(switchNumber, closed)) return 1;
    return CPBGottliebTable::SetSwitch(switchNumber, closed);
}

int CPBTableAshvenna::OnSolenoid(int solenoid, int state) {
    // The relay is updated before the test below. While it is off, solenoids 1, 2, 5 and 6 reach
    // the base as 21, 22, 25 and 26, so one machine output serves two devices.
    if (solenoid == 12) mRelayOn = state == 1 ? 1 : 0;
    if (!mRelayOn && (solenoid == 1 || solenoid == 2 || solenoid == 5 || solenoid == 6)) solenoid += 20;
    return CPBGottliebTable::OnSolenoid(solenoid, state);
}

int CPBTableAshvenna::OnEmulatorStep() {
    // The copies come before the lamp writes below, so in this step they read lamp 1 before it is
    // forced on. Lamps 50 and 51 show the opposite of 46 and 47.
    Gottlieb_CopyLampsToSolenoids(ashvenna::kLampCopies, int(std::size(ashvenna::kLampCopies)));
    Emu_SetLamp(50, !Emu_GetLamp(46));
    Emu_SetLamp(51, !Emu_GetLamp(47));
    Emu_SetLamp(1, 1);
    return 1;
}

int CPBTableAshvenna::OnSoundCommand(int command) {
    // Acts only on the first command 12 of a game over; repeats leave the initials flag as it is.
    if (command == 12 && !EmuHW.MachineGameOver) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    return 1;
}

int CPBTableAshvenna::BallsInZone(const ashvenna::Zone& zone) const {
    int n = 0;
    for (int i = 0; i < 3 && i < mBallCount; ++i)
        n += mBalls[i] && mBalls[i]->mState != kPBBallNone && zone.Holds(mBalls[i]->GetPosition());
    return n;
}

int CPBTableAshvenna::OnBallDrained(CPBBallBase* ball) {
    // Forgets the ball remembered at switch 46, so that goal 3 cannot be given for it after it has
    // drained.
    if (ball && ball == mSwitch46Ball) mSwitch46Ball = nullptr;
    mDisplayMultiplier = 0;
    if (BallsInZone(ashvenna::kZoneT) > 0) SelectDefaultCamera(3, 0);
    mPrevInitialsEntry = 0;
    EmuHW.MachineEnterInitials = 0;
    return CPBGottliebTable::OnBallDrained(ball);
}

int CPBTableAshvenna::FillTrough() {
    BallQueue& trough = mTrough;
    const int size = mTroughSwitchCount;
    BallQueue_Init(&trough, size, size);
    trough.RollEnabled = 1;
    trough.RollPosition = 0;
    trough.RollTimer = 0;
    trough.RollPeriod = 100;
    for (int i = 0; i < trough.PositionCount && i < kPBTroughSwitches; ++i) trough.PositionSwitch[i] = mTroughSwitches[i];
    // Sets the switches for the empty trough first; they are set again after each ball is added.
    BallQueue_ApplySwitches(&trough);
    for (int b = 0; b < 2 && b < mBallCount; ++b) {
        if (!mBalls[b] || trough.BallCount >= trough.Capacity) continue;
        const int position = trough.BallCount++;
        trough.Occupied[position] = 1;
        // Tags count from 1, so ball index 0 has tag 1. Only indices 0 and 1 enter the trough;
        // index 2 is the trapped ball.
        trough.Tag[position] = b + 1;
        BallQueue_ApplySwitches(&trough);
        if (auto* ball = dynamic_cast<CPBBall*>(mBalls[b])) ball->mControlLock = 0;
    }
    return 1;
}

void CPBTableAshvenna::PlaceTrappedBall() {
    auto* ball = mBallCount > 2 ? dynamic_cast<CPBBall*>(mBalls[2]) : nullptr;
    if (!ball) return;
    // The ball is activated, placed and stopped before the trap takes it. The trap is reset first
    // so that it takes the ball from a fresh state. Without a third ball nothing happens.
    ball->Activate();
    ball->mBallSoundCooldownMs = 2000;
    ball->SetPosition(649.3f, 298.2f, -23.0f);
    PBBall_SetAllVelocities(ball, {0.0f, 0.0f, 0.0f});
    if (auto* trap = dynamic_cast<CPBTrap*>(FindObject("TrapA"))) {
        trap->Reset(1);
        trap->TrapBall(ball);
    }
}

int CPBTableAshvenna::ResetBalls(int value) {
    if (!value) return 1;
    // Takes the two trough balls off the playfield before FillTrough records them; a value of 0
    // leaves everything as it stands.
    for (int b = 0; b < 2 && b < mBallCount; ++b)
        if (mBalls[b]) mBalls[b]->Deactivate();
    FillTrough();
    PlaceTrappedBall();
    return 1;
}

int CPBTableAshvenna::ResetObjects(int kind) {
    CPBGottliebTable::ResetObjects(kind);
    // A set-up or a restart fills the trough and the trap again: balls still on the playfield go
    // back first (else they would be counted twice).
    if (kind == 5 || kind == 2) ResetBalls(1);
    return 1;
}

// Gives -1 for a lamp that is not watched, which Frames and Hold turn into 0, the same answer as
// for a dark lamp.
int CPBTableAshvenna::WatchIndex(int lamp) const {
    for (int i = 0; i < 12; ++i)
        if (mLampWatch[i] == lamp) return i;
    return -1;
}
int CPBTableAshvenna::Frames(int lamp) const {
    const int i = WatchIndex(lamp);
    return i < 0 ? 0 : mLampFrames[i];
}
int CPBTableAshvenna::Hold(int lamp) const {
    const int i = WatchIndex(lamp);
    return i < 0 ? 0 : mLampHold[i];
}

void CPBTableAshvenna::CheckForGoals(int argument) {
    using namespace ashvenna;
    switch (argument) {
    case -1: {
        for (int i = 0; i < kLampWatches; ++i) {
            if (IsLampOn(mLampWatch[i])) {
                // Two measures of one lamp: the frame count drops to 0 at the first dark update,
                // while the hold lasts about 400 ms more. A blinking lamp therefore keeps its hold
                // but never reaches a long frame count.
                ++mLampFrames[i];
                mLampHold[i] = kHoldMs;
            } else {
                mLampFrames[i] = 0;
            }
            if (mLampHold[i] > 0) {
                mLampHold[i] -= gFrameTimeMs;
                if (mLampHold[i] < 0) mLampHold[i] = 0;
            }
        }
        if (CountActiveBalls() == 2) {
            // Needs exactly two active balls for 181 updates in a row; one update with another
            // count starts it over.
            if (++mGoalProgress[0] > 180) {
                mGoalProgress[0] = 0;
                Goal(0);
            }
        } else {
            mGoalProgress[0] = 0;
        }
        const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
        const uint64_t score = CPBPlayerInfo::Instance()->GetScore(player);
        // Fires on the crossing only: 2,990,000 followed by 3,010,000 gives the goal, and the next
        // update compares 3,010,000 with itself.
        if (score >= 3000000 && mLastScore < 3000000) Goal(9);
        mLastScore = score;
        if (BallsInZone(kZoneT) >= 2) {
            Goal(5);
            SelectDefaultCamera(3, 0);
        }
        if (InPlay(mSwitch46Ball) && kZoneG.Holds(mSwitch46Ball->GetPosition())) Goal(3);
        // The multiplier stays after its text has gone, until a ball drains or the goals are
        // reset, so goal 8 can be judged later.
        if (MatchAlphaDisplay(kText9X.data(), 0, 16, 1))
            mDisplayMultiplier = 9;
        else if (MatchAlphaDisplay(kText8X.data(), 0, 16, 1))
            mDisplayMultiplier = 8;
        else if (MatchAlphaDisplay(kText7X.data(), 0, 16, 1))
            mDisplayMultiplier = 7;
        return;
    }
    case 53:
    case 54: {
        const bool first = argument == 53;
        if (Frames(first ? 42 : 43) > kHeldFrames) {
            Goal(1);
            if (Hold(3) > 0) Goal(7);
        }
        if (Frames(first ? 44 : 45) > kHeldFrames) Goal(2);
        return;
    }
    case 65:
    case 45: {
        const bool ramp = argument == 65;
        // Either lamp of the pair is enough, and it may have gone dark up to about 400 ms before;
        // only when both holds have run out is nothing judged.
        if (ramp ? Hold(40) <= 0 && Hold(41) <= 0 : Hold(38) <= 0 && Hold(39) <= 0) return;
        if (ramp) Goal(4);
        if (Frames(28) > kHeldFrames && CountActiveBalls() >= 1) Goal(6);
        if (mDisplayMultiplier >= 8) Goal(8);
        return;
    }
    case 46:
        // Remembers the first ball in play inside zone E. The -1 pass then gives goal 3 when that
        // same ball reaches zone G.
        for (int i = 0; i < 3 && i < mBallCount; ++i)
            if (InPlay(mBalls[i]) && kZoneE.Holds(mBalls[i]->GetPosition())) {
                mSwitch46Ball = mBalls[i];
                return;
            }
        return;
    default:
        return;
    }
}
