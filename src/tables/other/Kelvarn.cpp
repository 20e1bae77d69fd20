/*
 * Adds one table's own rules to CPBOtherBoardTable: a raised playfield with its own gravity and
 * camera, goals, sound command replacement and a three-ball trough. OnSolenoid mostly sets flags,
 * which OnFrame and CheckForGoals act on later. OnFrame decides from each ball's height whether it
 * is on the raised playfield and stores that in the ball, where PostUpdate reads it to redirect
 * lamps. Ball counts, resets and the trough look at slots 0 to 2, so the toys' balls never enter
 * the game's count.
 */
#include "tables/other/Kelvarn.h"

#include "boards/Sys11Board.h"
#include "emu/core/BallQueue.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectKit.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/Sys11Pieces.h"

int32_t gKelvarnCommand67Step = 0;

namespace kelvarn {

constexpr RSID kPackage = 0x161A;
constexpr int kGameBalls = 3;
// A game ball above this height is treated as being on the raised playfield.
constexpr float kUpperZ = 500.0f;
// A ball at or below this y is no longer counted as in play, whatever its state.
constexpr float kLostY = -2400.0f;
constexpr int kUpperFlipperUpdates = 10;
// Command 67 is answered with 513 on the first call and up to 527 at this step, then with 527
// again until the step is cleared.
constexpr int kLastCommand67Step = 14;
constexpr RSID kUpperOn = 0x16160043, kUpperOff = 0x16160044;
constexpr RSID kLowerOn[2] = {0x1616003F, 0x16160041}, kLowerOff[2] = {0x16160040, 0x16160042};

// The sound board's replies: a 0 to the machine at these times of these commands' sounds.
constexpr SoundEventStep kReplies[] = {
    {2, 0, 1.708386f},   {10, 0, 0.021521f},  {10, 0, 22.24831f},  {11, 0, 0.023651f}, {11, 0, 18.105272f},
    {14, 0, 1.159184f},  {15, 0, 9.992973f},  {21, 0, 2.349565f},  {64, 0, 1.708386f}, {70, 0, 0.308732f},
    {70, 0, 23.106443f}, {71, 0, 0.566231f},  {71, 0, 18.645922f}, {74, 0, 0.032105f}, {74, 0, 32.045368f},
    {142, 0, 9.993315f}, {170, 0, 2.348411f}};
constexpr int kReplyCount = int(sizeof kReplies / sizeof kReplies[0]);

// Patterns hold one word per display position and must be 16 long, since Row compares all of them.
// Any of the four kG1 rows completes goal 1; they differ in the first six words and share the last
// ten.
constexpr uint16_t kG1a[16] = {0, 0x2A0F, 0x0038, 0x003E, 0x0079, 0, 0, 0, 0, 0, 0x2A0F, 0x0079, 0x0877, 0x2201, 0x0079, 0x1136};
constexpr uint16_t kG1b[16] = {0, 0, 0x1873, 0x0079, 0x220F, 0, 0, 0, 0, 0, 0x2A0F, 0x0079, 0x0877, 0x2201, 0x0079, 0x1136};
constexpr uint16_t kG1c[16] = {0, 0x083D, 0x1873, 0x0079, 0x0079, 0x1136, 0, 0, 0, 0, 0x2A0F, 0x0079, 0x0877, 0x2201, 0x0079, 0x1136};
constexpr uint16_t kG1d[16] = {0x2500, 0x0079, 0x0038, 0x0038, 0x003F, 0x5036, 0, 0, 0, 0, 0x2A0F, 0x0079, 0x0877, 0x2201, 0x0079, 0x1136};
constexpr uint16_t kG2[16] = {0, 0, 0x0071, 0x1873, 0x0079, 0x0079, 0, 0, 0, 0, 0x086D, 0x2201, 0x2500, 0x0038, 0x0079, 0};
constexpr uint16_t kG5[16] = {0, 0x0039, 0x2500, 0x0039, 0x0038, 0x0079, 0, 0, 0, 0x086D, 0x2201, 0x003E, 0x1136, 0x2201, 0, 0x0866};
constexpr const uint16_t* kG6 = kG1b; // the same display completes goals 1 and 6
constexpr uint16_t kG7[16] = {0, 0x0071, 0x2209, 0x1136, 0x2209, 0x086D, 0x0876, 0, 0, 0, 0, 0x0038, 0x2209, 0x1136, 0x0079, 0};
constexpr uint16_t kG9a[16] = {0, 0, 0x1470, 0x2209, 0x1136, 0x083D, 0, 0, 0, 0x003F, 0x0071, 0, 0x2201, 0x0876, 0x0079, 0};
constexpr uint16_t kG9b[16] = {0, 0, 0x0076, 0x0006, 0x0038, 0x0038, 0, 0, 0, 0x8006, 0x003F, 0x003F, 0x803F, 0x003F, 0x003F, 0x003F};
constexpr uint16_t kTilt[16] = {0, 0, 0x2201, 0x2209, 0x0038, 0x2201, 0, 0, 0, 0, 0, 0x2201, 0x2209, 0x0038, 0x2201, 0};
constexpr uint16_t kGameOver[16] = {0, 0, 0x083D, 0x0877, 0x0536, 0x0079, 0, 0, 0, 0, 0x003F, 0x4430, 0x0079, 0x1873, 0, 0};
constexpr uint16_t kAttract[16] = {0, 0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0, 0, 0, 0x2209, 0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038};
constexpr uint16_t kAttractEnd[16] = {0x0876, 0x2209, 0x083D, 0x0876, 0x0079, 0x086D, 0x2201, 0, 0, 0, 0x086D, 0x0039, 0x003F, 0x1873, 0x0079, 0};

// A ball on the raised playfield: its gravity without the slope, the nudges' second axis on z.
void OnUpper(CPBBallBase* ball, const PBGravity& g, bool upper) {
    // Besides the gravity, this sets mYUp, which Upper reads back later as the mark of a ball on
    // the raised playfield.
    ball->SetGravity(g.gravity, g.gravity2, g.blendRange, upper ? 0.0f : g.slopeDegrees);
    if (auto* b = dynamic_cast<CPBBall*>(ball)) b->mYUp = upper ? 1 : 0;
}

bool Upper(const CPBBallBase* ball) {
    // A ball that is not a CPBBall has no such mark and counts as being on the lower playfield.
    const auto* b = dynamic_cast<const CPBBall*>(ball);
    return b && b->mYUp;
}

bool Row(const uint16_t* pattern, int row = 0) {
    return CPBTable::MatchAlphaDisplay(pattern, 0, 16, row) != 0;
}

// The profile's toyCount is written out as 4 and must change with this list.
constexpr PBCallbackSetEntry kToys[] = {{kCBKelvarnMagnet, KelvarnMagnetSet},
                                        {kCBKelvarnCaptiveBall, KelvarnCaptiveBallSet},
                                        {kCBKelvarnCaptiveBumper, KelvarnCaptiveBumperSet},
                                        {kCBKelvarnLowerDrain, KelvarnLowerDrainSet}};

// The constructor gives the base class the whole row, while Profile returns its rom part alone.
// The positions value has to match the pattern length.
constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableKelvarn",
            .tableId = 114,
            .cpuRom = RomRsid(kPackage, 0),
            .cpu2Rom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 5663,
            .defaultNvram = RomRsid(kPackage, 3),
            .ejectHoldoff = 500,
            .rollovers = kRollover10M,
            .flasherSmoothing = 1,
            .toys = kToys,
            .toyCount = 4,
            .switchGoals = 1},
    .detector = kDetectSegments,
    .segments = {.tilt = kTilt, .gameOver = kGameOver, .initials = kAttract, .positions = 16},
    .forms = kOtherEffectFade,
};

} // namespace kelvarn

CPBTableKelvarn::CPBTableKelvarn(int) : CPBOtherBoardTable(kelvarn::kProfile) {}

const RomTableProfile& CPBTableKelvarn::Profile() {
    return kelvarn::kProfile.rom;
}

CPBBallBase* CPBTableKelvarn::BallAt(int slot) const {
    // The slot is checked against the table's ball count and the array's size, so neither can be
    // overrun. The entry itself may still be null, so callers test the result.
    return slot >= 0 && slot < mBallCount && slot < kPBTableBalls ? mBalls[slot] : nullptr;
}

int CPBTableKelvarn::OnInit() {
    using namespace kelvarn;
    CPBTableObject* upper = FindObject("PlayfieldUpper");
    CPBTableObject* lower = FindObject("Playfield");
    if (CPBTableObject* stopper = FindObject("Stopper"); stopper && stopper->GetActor()) {
        CActor* actor = stopper->GetActor();
        // The rotation set next is absolute but the move is relative to this position, so running
        // it twice on one actor would shift the stopper twice.
        const CVector3 at = PBActor_Position(actor);
        PBActor_TurnTo(actor, {-20.0f, 0.0f, 0.0f});
        PBActor_MoveTo(actor, {at.x - 10.0f, at.y, at.z + 31.0f});
    }
    mReplies.Create(kReplies, kReplyCount, Sys11_SendSoundReply);
    mPlayfieldUpper = upper ? upper->GetActor() : nullptr;
    mPlayfield = lower ? lower->GetActor() : nullptr;
    // Neither 0 nor 1, so the first OnFrame gives both playfields a texture whatever the solenoids
    // are.
    mTexturedLower = mTexturedUpper = -1;
    return 1;
}

int CPBTableKelvarn::Shutdown() {
    mReplies.Destroy();
    return 1;
}

void CPBTableKelvarn::OnNewGame() {
    mUpperView = 0;
    mSecondFlipperSet = 0;
}

// Leaves mCameraHold to the caller: solenoid 8 clears it afterwards, and OnFrame comes here only
// when it is already 0.
void CPBTableKelvarn::LeaveUpperView() {
    mUpperView = 0;
    RestorePlayerCamera();
}

void CPBTableKelvarn::OnFrame() {
    using namespace kelvarn;
    const PBGravity& g = mGravity;
    int onUpper = 0;
    int remembered = 5;
    for (int slot = 0; slot < kGameBalls; ++slot) {
        CPBBallBase* ball = BallAt(slot);
        if (!ball || ball->mState == kPBBallNone) continue;
        // The highest active slot wins: with balls in slots 0 and 2, slot 2 is the one asked
        // below.
        remembered = slot;
        const bool upper = ball->GetPosition().z > kUpperZ;
        if (upper) {
            ++onUpper;
            // The camera is chosen once, when the first ball arrives, and not again while the view
            // lasts.
            if (!mUpperView) {
                mUpperView = 1;
                SelectDefaultCamera(0, 0);
            }
        }
        // Given on every frame, so a ball changing level gets the other gravity at once.
        OnUpper(ball, g, upper);
    }
    CPBBallBase* fourth = BallAt(4);
    CPBBallBase* sixth = BallAt(5);
    // These are slots 4 and 5 counted from 0, outside the loop above. They keep the raised
    // playfield's gravity at any height, and both must exist for either to be set.
    if (fourth && sixth)
        for (CPBBallBase* ball : {fourth, sixth}) OnUpper(ball, g, true);
    // With no game ball in play the sixth ball is asked; a table without one has no ball held.
    const CPBBallBase* watched = BallAt(remembered);
    const bool watchedHeld = watched && watched->mState == kPBBallCaptive;
    // The view ends when no game ball is up, unless solenoid 6 holds it or the watched ball is
    // captive, as one being held by a toy would be.
    if (mUpperView && onUpper == 0 && !mCameraHold && !watchedHeld) LeaveUpperView();
    // Solenoid 9 sets the count to 10, so the second flipper set ends on the tenth frame after its
    // last pulse.
    if (mUpperFlipperCountdown > 0 && --mUpperFlipperCountdown <= 0) mSecondFlipperSet = 0;
    const int upperLit = IsSolenoidOn(10) ? 1 : 0;
    // Textures are set only when the solenoid's state differs from the one last drawn.
    if (upperLit != mTexturedUpper) {
        mTexturedUpper = upperLit;
        SetObjectTexture("PlayfieldUpper", 5, upperLit ? kUpperOn : kUpperOff);
    }
    const int lowerLit = IsSolenoidOn(9) ? 1 : 0;
    if (lowerLit != mTexturedLower) {
        mTexturedLower = lowerLit;
        for (int m = 0; m < 2; ++m) SetObjectTexture("Playfield", m + 1, lowerLit ? kLowerOn[m] : kLowerOff[m]);
    }
}

int CPBTableKelvarn::PostUpdate() {
    for (int slot = 0; slot < kelvarn::kGameBalls; ++slot) {
        const CPBBallBase* ball = BallAt(slot);
        if (ball && ball->mState != kPBBallNone && kelvarn::Upper(ball)) {
            // With a game ball up, the lamps of byte 2 are shown through byte 8 instead. The OR
            // keeps lamps already lit there: 0x05 and 0x02 give 0x07, and byte 2 goes dark. One
            // ball is enough, hence the break.
            EMUIO.Lamps[8] = uint8_t(EMUIO.Lamps[8] | EMUIO.Lamps[2]);
            EMUIO.Lamps[2] = 0;
            break;
        }
    }
    return 1;
}

int CPBTableKelvarn::ShowsState(int kind) {
    // A game over text is not believed while a game ball is still in play.
    if (kind == kRomStateGameOver && CountBallsInPlay() != 0) return 0;
    return CPBOtherBoardTable::ShowsState(kind);
}

void CPBTableKelvarn::FollowGameState() {
    // The base goes first because it may set the initials flag on this same pass; cleared earlier,
    // it would come back.
    CPBOtherBoardTable::FollowGameState();
    if (EmuHW.MachineEnterInitials && kelvarn::Row(kelvarn::kAttractEnd)) EmuHW.MachineEnterInitials = 0;
}

void CPBTableKelvarn::CheckForGoals(int s) {
    using namespace kelvarn;
    if (s >= 1) {
        // Read before the line below clears it, or switch 13 could never score.
        const bool armed0 = mGoal0Armed;
        // Goal 0 needs switch 13 next after solenoid 2, with 19 allowed between: 19 then 13
        // scores, 5 then 13 does not.
        if (s != 19) mGoal0Armed = 0;
        if (s == 13 && armed0) Goal(0);
        // Goal 3 is more lenient: solenoid 14 arms it, and other switches leave it armed until 17
        // closes.
        if (s == 17 && mGoal3Armed) {
            Goal(3);
            mGoal3Armed = 0;
        } else {
            // Each switch counts only while its own lamp is lit, so 21 with lamp 21 lit but lamp
            // 12 dark gives nothing.
            if ((s == 21 && IsLampOn(12)) || (s == 22 && IsLampOn(21))) Goal(4);
            if ((s == 20 && IsLampOn(54)) || (s == 32 && IsLampOn(56))) Goal(8);
        }
    }
    // The display is compared on every call, also without a switch, so Goal is called again for as
    // long as a text stands.
    if (Row(kG1a) || Row(kG1b) || Row(kG1c) || Row(kG1d)) Goal(1);
    if (Row(kG2)) Goal(2);
    if (Row(kG5)) Goal(5);
    if (Row(kG6)) Goal(6);
    if (Row(kG7)) Goal(7);
    // Goal 9 needs both display rows to match at the same time.
    if (Row(kG9a) && Row(kG9b, 1)) Goal(9);
}

void CPBTableKelvarn::ResetOwnGoals() {
    gKelvarnCommand67Step = 0;
    mReplies.Reset();
}

int CPBTableKelvarn::OnBallDrained(CPBBallBase*) {
    // The ball is withheld from the base, in line with the trough, whose places don't name a
    // particular ball.
    return CPBOtherBoardTable::OnBallDrained(nullptr);
}

int CPBTableKelvarn::OnSolenoid(int solenoid, int state) {
    // Only switching on matters to this table; both edges still reach the base class at the end.
    if (state != 0) {
        switch (solenoid) {
        case 2:
            mGoal0Armed = 1;
            break;
        case 14:
            mGoal3Armed = 1;
            break;
        case 8:
            if (mUpperView) {
                LeaveUpperView();
                mCameraHold = 0;
            }
            break;
        case 6:
            // The hold keeps OnFrame from closing the view before a ball has reached the raised
            // playfield. It lasts until solenoid 8.
            if (!mUpperView && !mCameraHold) {
                mUpperView = 1;
                SelectDefaultCamera(0, 0);
                mCameraHold = 1;
            }
            break;
        case 9:
            mSecondFlipperSet = 1;
            // Each pulse starts the count afresh, so repeated pulses keep the second flipper set
            // active.
            mUpperFlipperCountdown = kelvarn::kUpperFlipperUpdates;
            break;
        default:
            break;
        }
    }
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableKelvarn::FilterSoundCommand(int command) {
    using namespace kelvarn;
    // Command 65 is replaced according to the music: 3 or 66 gives 528, 4 gives 529, and 513 to
    // 526 are raised by 16, so 520 gives 536. With other music it passes unchanged.
    if (command == 65) {
        const int music = Sys11_MusicCommand();
        if (music == 3 || music == 66)
            command = 528;
        else if (music == 4)
            command = 529;
        else if (music >= 513 && music <= 526)
            command = music + 16;
    } else if (command == 66) {
        gKelvarnCommand67Step = 0;
    } else if (command == 67) {
        command = 513 + gKelvarnCommand67Step;
        if (gKelvarnCommand67Step < kLastCommand67Step) ++gKelvarnCommand67Step;
    }
    // The replies are looked up by the command after replacement, the same one that is returned.
    mReplies.Start(command);
    return command;
}

int CPBTableKelvarn::CountBallsInPlay() {
    int n = 0;
    for (int slot = 0; slot < kelvarn::kGameBalls; ++slot) {
        const CPBBallBase* ball = BallAt(slot);
        // Any state but none counts, so a captive ball is included here, unlike in
        // CountActiveBalls.
        if (ball && ball->mState != kPBBallNone && ball->GetPosition().y > kelvarn::kLostY) ++n;
    }
    return n;
}

int CPBTableKelvarn::CountActiveBalls() {
    int n = 0;
    for (int slot = 0; slot < kelvarn::kGameBalls; ++slot) {
        const CPBBallBase* ball = BallAt(slot);
        if (ball && ball->mState == kPBBallInPlay) ++n;
    }
    return n;
}

int CPBTableKelvarn::GetTrackedBall() {
    // Slots from 3 up are reported as out, so the camera never follows a toy's ball.
    return TrackBall([this](int slot) { return slot < kelvarn::kGameBalls ? BallKindByState(slot) : kRomBallOut; },
                     2, false, &mTrackedBall);
}

int CPBTableKelvarn::CanResetCamera() {
    // A captive ball doesn't prevent the reset, since CountActiveBalls takes in only balls in the
    // in-play state.
    return CountActiveBalls() == 0 && !IsMultiballCameraActive() ? 1 : 0;
}

int CPBTableKelvarn::ResetBalls(int) {
    for (int slot = 0; slot < kelvarn::kGameBalls; ++slot) {
        CPBBallBase* ball = BallAt(slot);
        if (!ball) continue;
        // The game's balls are taken off the table before the trough is filled, so none is counted
        // in both places.
        ball->Deactivate();
        ball->mState = kPBBallNone;
    }
    return FillTrough();
}

int CPBTableKelvarn::FillTrough() {
    const int n = mTroughSwitchCount;
    BallQueue_Init(&mTrough, n, n);
    // The loop stops at the smallest of four limits, so neither the queue's array nor the table's
    // switch list is overrun.
    for (int i = 0; i < mTrough.PositionCount && i < kelvarn::kGameBalls && i < BALLQUEUE_MAX_POSITIONS &&
                    i < kPBTroughSwitches;
         ++i)
        mTrough.PositionSwitch[i] = mTroughSwitches[i];
    BallQueue_ApplySwitches(&mTrough);
    // Only balls the table has: a missing slot would be a ball the machine counts and never gets.
    // The places name no ball, as the drains' do: the trough serves the first free ball.
    for (int slot = 0; slot < kelvarn::kGameBalls; ++slot) {
        // Filling ends when the trough is full, even if the table has more balls.
        if (mTrough.BallCount + 1 > mTrough.Capacity || mTrough.BallCount >= BALLQUEUE_MAX_POSITIONS) break;
        if (!BallAt(slot)) continue;
        // Places are filled without gaps whichever slots exist: balls in slots 0 and 2 take
        // positions 0 and 1.
        const int position = mTrough.BallCount++;
        mTrough.Occupied[position] = 1;
        mTrough.Tag[position] = 0;
        BallQueue_ApplySwitches(&mTrough);
    }
    return 1;
}
