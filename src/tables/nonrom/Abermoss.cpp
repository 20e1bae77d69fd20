/*
 * Plays the rules of a table that has no ROM. SetSwitch hands closures on an untilted table to
 * OnSwitchClosed, which scores, changes lamps, frees held balls and moves the zipper, the pair of
 * flippers that slides between an open and a closed position. Update then carries out what was put
 * on timers: launches, repeated solenoid pulses, the lamp chase and the zipper's steps.
 * mBallsInPlay is the rules' own count; it falls when a hole catches a ball or one drains, rises
 * on a launch or release, and at zero allows a new launch or ends the ball. The captive ball runs
 * on toy callbacks that share one state.
 */
#include "tables/nonrom/Abermoss.h"

#include "objects/CPBBall.h"
#include "objects/CPBFlipper.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ReelToys.h"
#include "tables/common/SoundTriggers.h"

namespace abermoss {

struct Module {
    int32_t trackedBall;
};
// This lives outside the table object and would carry an old ball index into the next table if
// Abermoss_ResetModule did not put back -1, which means no ball.
Module gModule = {-1};

RSID Hud(int item) {
    // The package fills the high 16 bits and the item the low ones: package 0x0012 with item 3
    // gives 0x00120003. A negative item or one above 65535 would disturb the package.
    return (RSID(kHudPackage) << 16) | RSID(item);
}
RSID Sound(int item) {
    return (RSID(kSoundPackage) << 16) | RSID(item);
}

// The angle pairs (rest, end): the open pair and the closed pair, left then right.
constexpr float kOpenAngles[2][2] = {{-109.0f, -63.0f}, {109.0f, 63.0f}};
// Both pairs swing through 46 degrees; the closed pair is turned 17 degrees further towards the
// end position, and the right side mirrors the left.
constexpr float kClosedAngles[2][2] = {{-92.0f, -46.0f}, {92.0f, 46.0f}};

// The sound trigger: counts single-ball passes in its direction (the count has no further use).
constexpr int kSoundTriggerSteps = 8;
struct SoundTriggerState {
    int32_t direction; // 0 any, 1 z < 0, 2 z > 0, 3 y < 0, 4 y > 0, 5 x < 0, 6 x > 0
    int32_t enabled;
    int32_t cooldown; // ms
    int32_t index;
};
int SoundTriggerCreate(CPBUnique* toy) {
    SoundTriggerState* state = PBUnique_MakeState<SoundTriggerState>(toy);
    if (state) *state = {int32_t(toy->params[0]), 1, 0, 0};
    return 1;
}
int SoundTriggerUpdate(CPBUnique* toy) {
    SoundTriggerState* state = PBUnique_State<SoundTriggerState>(toy);
    // The floor at 0 matters, because the contact test asks for exactly 0.
    if (state) state->cooldown = state->cooldown - gFrameTimeMs > 0 ? state->cooldown - gFrameTimeMs : 0;
    return 1;
}
int SoundTriggerContact(CPBUnique* toy, ContactRecord* contact) {
    SoundTriggerState* state = PBUnique_State<SoundTriggerState>(toy);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!state || !ball || !state->enabled || state->cooldown != 0) return 1;
    // Passes are ignored during multiball and when the ball moves the wrong way; neither starts
    // the cooldown.
    if (!SoundTrigger_DirectionMatches(state->direction, ball->mVelocity) || !gCurrentTable ||
        gCurrentTable->CountActiveBalls() != 1)
        return 1;
    state->index = (state->index + 1) % kSoundTriggerSteps;
    // One second of rest keeps a ball that lingers on the trigger from being counted again.
    state->cooldown = 1000;
    return 1;
}
int SoundTriggerSetter(CPBUnique* toy) {
    return ReelToys_Install(toy, SoundTriggerCreate, SoundTriggerUpdate, SoundTriggerContact);
}

// The captive ball: the table's fourth ball, kept at the home position "CaptiveBallLocation" and
// kicked away by the bumper when the ball in play strikes it while the captive ball rests
// against this toy ("CaptiveBallBack").
struct CaptiveBallState {
    // Taken from the table's list once captureDelay has run out. Until then touches and bumper
    // strikes do nothing.
    CPBBall* ball;
    int32_t struck;   // the captive ball touched the toy since the last kick
    int32_t holdOff;  // ms after a kick in which no touch counts
    CVector3 home;
    int32_t captureDelay; // ms until the fourth ball is taken
    // The velocity of a kick at full strength.
    CVector3 kick;
    float speedScale;
};
constexpr int kCaptureDelayMs = 100;

void SendHome(CaptiveBallState* state) {
    if (state->ball) state->ball->SetPosition(state->home.x, state->home.y, state->home.z);
}
int CaptiveBallCreate(CPBUnique* toy) {
    CaptiveBallState* state = PBUnique_MakeState<CaptiveBallState>(toy);
    if (!state) return 0;
    CPBTableObject* location = gCurrentTable ? gCurrentTable->FindObject("CaptiveBallLocation") : nullptr;
    CActor* actor = location ? location->GetActor() : nullptr;
    CSimObject* sim = actor ? actor->GetTransform() : nullptr;
    if (sim) state->home = sim->GetPosition();
    state->speedScale = toy->params[0];
    state->kick = {toy->params[1], toy->params[2], toy->params[3]};
    state->captureDelay = kCaptureDelayMs;
    return 1;
}
int CaptiveBallUpdate(CPBUnique* toy) {
    CaptiveBallState* state = PBUnique_State<CaptiveBallState>(toy);
    if (!state) return 1;
    // Below this height the ball has left its place, so it is put back home.
    if (state->ball && state->ball->GetPosition().z < -500.0f) SendHome(state);
    if (state->holdOff > 0) state->holdOff = state->holdOff > gFrameTimeMs ? state->holdOff - gFrameTimeMs : 0;
    // The capture happens once for each time the delay is loaded. At 16 ms a frame, 100 ms run out
    // on the seventh update; after that the delay stays at 0 and the function returns here.
    if (state->captureDelay <= 0) return 1;
    state->captureDelay -= gFrameTimeMs;
    if (state->captureDelay > 0) return 1;
    state->captureDelay = 0;
    // The captive ball is entry 3 of the list, so the table needs at least four balls.
    if (!gCurrentTable || gCurrentTable->GetBallCount() <= 3) return 1;
    CPBBall* ball = dynamic_cast<CPBBall*>(gCurrentTable->mBalls[3]);
    if (!ball) return 1;
    ball->mBallSoundCooldownMs = 2000;
    ball->Activate();
    ball->mControlLock = 1; // left out of the test-mode steering
    ball->SetPosition(state->home.x, state->home.y, state->home.z);
    ball->SetVelocity(0.0f, 0.0f, 0.0f);
    state->ball = ball;
    ball->mNotWatchable = 1; // the attendant's ball-position reset passes it by
    return 1;
}
int CaptiveBallTouch(CPBUnique* toy, ContactRecord* contact) {
    CaptiveBallState* state = PBUnique_State<CaptiveBallState>(toy);
    if (!state || !contact || !state->ball) return 1;
    // Other balls touching the toy don't count. The hold-off keeps a captive ball that is just
    // leaving after a kick from arming the bumper again.
    if (Contact_Ball(*contact) == state->ball && state->holdOff == 0) state->struck = 1;
    return 1;
}
int CaptiveBallReset(CPBUnique* toy, int kind) {
    CaptiveBallState* state = PBUnique_State<CaptiveBallState>(toy);
    if (!state) return 1;
    // A result of 0 means this kind of reset does not concern the toy. Any other clears the kick
    // state and sends the ball home, and 2 also takes the fourth ball anew after the delay.
    const int reset = ReelToys_ResetKind(kind);
    if (!reset) return 1;
    state->struck = 0;
    state->holdOff = 0;
    SendHome(state);
    if (reset == 2) state->captureDelay = kCaptureDelayMs;
    return 1;
}
int CaptiveBallSetter(CPBUnique* toy) {
    return ReelToys_Install(
        toy, {CaptiveBallCreate, CaptiveBallUpdate, CaptiveBallTouch, nullptr, CaptiveBallReset});
}

// The bumper that kicks the captive ball: the kick vector scaled by the striking ball's speed
// along y over the speed scale (0 to 1).
struct CaptiveBumperState {
    CPBUnique* back; // the captive-ball toy
};
int CaptiveBumperCreate(CPBUnique* toy) {
    CaptiveBumperState* state = PBUnique_MakeState<CaptiveBumperState>(toy);
    if (!state) return 0;
    // Only the object is looked up here. Its state is fetched at each strike, so the captive-ball
    // toy may be created after the bumper.
    state->back = gCurrentTable ? dynamic_cast<CPBUnique*>(gCurrentTable->FindObject("CaptiveBallBack")) : nullptr;
    return 1;
}
int CaptiveBumperStrike(CPBUnique* toy, ContactRecord* contact) {
    const CaptiveBumperState* bumper = PBUnique_State<CaptiveBumperState>(toy);
    CaptiveBallState* state = bumper ? PBUnique_State<CaptiveBallState>(bumper->back) : nullptr;
    // A kick needs a touch since the last one: a captive ball that has not come back to rest
    // against its toy is not kicked.
    if (!state || !contact || !state->ball || !state->struck) return 1;
    state->struck = 0;
    state->holdOff = 100;
    const CPBBall* striker = PBBallOfActor(Contact_FirstActor(*contact));
    // With a scale of 2000, a striker at 1000 along y gives 0.5 and half the kick; at 3000 it is
    // held to 1. A striker moving the other way, no striker or a zero scale gives 0, which stops
    // the captive ball.
    float f = striker && state->speedScale != 0.0f ? striker->mVelocity.y / state->speedScale : 0.0f;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    state->ball->SetVelocity(state->kick.x * f, state->kick.y * f, state->kick.z * f);
    return 1;
}
int CaptiveBumperSetter(CPBUnique* toy) {
    return ReelToys_Install(toy, CaptiveBumperCreate, [](CPBUnique*) { return 1; }, CaptiveBumperStrike);
}

const PBCallbackSetEntry kToys[] = {
    {kCBAbermossScoreWheel, ReelToys_ScoreWheelAbermoss},
    {kCBAbermossSoundTrigger, SoundTriggerSetter},
    {kCBAbermossCaptiveBall, CaptiveBallSetter},
    {kCBAbermossCaptiveBumper, CaptiveBumperSetter},
};

// The closing 4 is the length of kToys and has to change with it.
const ReelTableProfile kProfile = {
    kTableId, "CPBTableAbermoss_Quorbit", kReelRowsLow, 0, 0, CPBReelTable::kSharedHeadTracking, kToys, 4,
};

bool Crossing(int64_t before, int64_t after, int64_t level) {
    // The upper end is included and the lower is not: 39,990 to 40,000 crosses 40,000, but 40,000
    // to 40,010 does not. A rising score therefore crosses a level once.
    return before < level && after >= level;
}

CSoundManager* Sounds() {
    return TableSound_GetManager();
}

} // namespace abermoss

void Abermoss_ResetModule() {
    abermoss::gModule.trackedBall = -1;
}

CPBTableAbermoss::CPBTableAbermoss(int tableId) : CPBReelTable(tableId, abermoss::kProfile) {}

// ---------------------------------------------------------------------------------------------
// Scoring, holes and the zipper
// ---------------------------------------------------------------------------------------------

void CPBTableAbermoss::AddScore(int32_t points) {
    using namespace abermoss;
    // Goal 8 looks at the points of this ball alone, which BeginBall sets to zero; goals 4 and 9
    // below look at the player's whole score. The test must come before the addition, since it
    // needs the old value.
    if (Crossing(mBallPoints, int64_t(mBallPoints) + points, 40000)) Goal(8);
    mBallPoints += points;
    // Awards such as the 5000 of the right hole match none of these and get only the common chime
    // below.
    if (points == 10)
        PlayChime(Sound(0));
    else if (points == 100)
        PlayChime(Sound(1));
    else if (points == 1000)
        PlayChime(Sound(4));
    PlayChime(Sound(8));
    // The score has to be read before HudAddScore changes it, or the crossing would be measured
    // from the wrong start.
    const int64_t before = int64_t(CurrentScore());
    if (Crossing(before, before + points, 40000)) Goal(4);
    if (Crossing(before, before + points, 100000)) Goal(9);
    HudAddScore(points);
}

void CPBTableAbermoss::ReleaseLeftHole() {
    // With no ball held there is nothing to release; going on would raise the ball count and give
    // goal 2 for nothing.
    if (!mLeftHeld) return;
    OnSolenoid(abermoss::kSolLeftHole, 1);
    // The solenoid is switched on here and the pulse time left in mRelease, where
    // StepReleaseTimers picks it up in Update.
    mRelease[abermoss::kSolLeftHole] = kReelPulseMs;
    ++mBallsInPlay;
    mLeftHeld = 0;
    Goal(2);
    if (mBallsInPlay == 3) Goal(5);
    // A ball leaving the left hole lets the repeated pulses of solenoid 4 run for one more second.
    // The right hole does not do this.
    if (mRepeat == 1) mRepeatStopTimer = 1000;
}

void CPBTableAbermoss::ReleaseRightHole() {
    if (!mRightHeld) return;
    OnSolenoid(abermoss::kSolRightHole, 1);
    mRelease[abermoss::kSolRightHole] = kReelPulseMs;
    mRightHeld = 0;
    // The chase stops before the award is read, so the lamp that was lit at the release decides
    // the points.
    mChaseTimer = 0;
    if (CSoundManager* sounds = abermoss::Sounds()) sounds->StopEffectVoice();
    ++mBallsInPlay;
    Goal(2);
    if (mBallsInPlay == 3) Goal(5);
    static const int kAwards[5] = {5000, 4000, 3000, 2000, 1000}; // by lamp 0..4
    // Only the highest lit lamp pays, and the chase keeps one lit. Lamp 4 pays 1000 and lamp 0
    // pays 5000 with goal 6.
    for (int lamp = 4; lamp >= 0; --lamp) {
        if (!LampLit(0, lamp)) continue;
        AddScore(kAwards[lamp]);
        if (lamp == 0) Goal(6);
        break;
    }
}

void CPBTableAbermoss::OpenZipper() {
    // An open or moving zipper ignores the call, so callers may ask for opening at any time
    // without starting it again or repeating the chime.
    if (mZipper != abermoss::kZipperClosed) return;
    mZipper = abermoss::kZipperOpening;
    mZipperProgress = 0.0f;
    mZipperTimer = 17;
    PlayChime(abermoss::Sound(6));
}

void CPBTableAbermoss::CloseZipper() {
    if (mZipper != abermoss::kZipperOpen) return;
    mZipper = abermoss::kZipperClosing;
    mZipperProgress = 0.0f;
    mZipperTimer = 17;
    // Goal 1 comes with the start of a real closing; a shot at an already closed zipper does not
    // earn it.
    Goal(1);
    PlayChime(abermoss::Sound(6));
}

void CPBTableAbermoss::StepZipper() {
    using namespace abermoss;
    if (mZipper != kZipperClosing && mZipper != kZipperOpening) return;
    if (!CountDown(mZipperTimer)) return;
    // Four steps of 17 ms make the move. A quarter is exact in binary, so the sum reaches 1.0
    // exactly on the fourth step.
    mZipperProgress += 0.25f;
    const bool closing = mZipper == kZipperClosing;
    for (int side = 0; side < 2; ++side) {
        CPBFlipper* flipper = mFlippers[side];
        if (!flipper) continue;
        // Entries 0 and 1 hold the open places of the moving flippers, and 2 and 3 the places of
        // their closed partners, all stored by InitRules.
        const CVector3 open = mFlipperPositions[side], closed = mFlipperPositions[side + 2];
        const CVector3 from = closing ? open : closed, to = closing ? closed : open;
        if (mZipperProgress < 1.0f) {
            // Each step is worked out from the two stored ends and not from the current place, so
            // no error builds up.
            const CVector3 at = from + (to - from) * mZipperProgress;
            flipper->SetPosition(at.x, at.y, at.z);
            continue;
        }
        const float(*angles)[2] = closing ? kClosedAngles : kOpenAngles;
        // Angles and physics change only on the last step; during the slide the flipper keeps
        // those it started with.
        flipper->SetAngles(angles[side][0], angles[side][1]);
        flipper->SetPosition(to.x, to.y, to.z);
        // Closing takes the closed partner's physics; opening gives back the flipper's own from
        // the load (a copy kept for it).
        flipper->mFlipperPhysics = mPhysics[closing ? side + 2 : side];
        flipper->mIsLeft = side == 0 ? 1 : 0;
    }
    if (mZipperProgress < 1.0f) {
        mZipperTimer = 17;
        return;
    }
    mZipper = closing ? kZipperClosed : kZipperOpen;
    mZipperTimer = 0;
}

// ---------------------------------------------------------------------------------------------
// Switches
// ---------------------------------------------------------------------------------------------

int CPBTableAbermoss::SetSwitch(int switchNumber, int closed) {
    using namespace abermoss;
    if (closed == 1) {
        // A tilted table scores nothing and lights nothing. The base class still gets each change,
        // closed or open, at the end.
        if (!gTilted) {
            OnSwitchClosed(switchNumber);
        } else if (switchNumber == 39 || switchNumber == 40) {
            // A tilted table never keeps a ball in a hole.
            const int solenoid = switchNumber == 39 ? kSolRightHole : kSolLeftHole;
            // The hole is emptied directly and not through the release functions: under tilt no
            // catch was recorded, so mBallsInPlay was not lowered and must not be raised.
            OnSolenoid(solenoid, 1);
            mRelease[solenoid] = kReelPulseMs;
        }
    }
    return CPBTable::SetSwitch(switchNumber, closed);
}

void CPBTableAbermoss::OnSwitchClosed(int w) {
    using namespace abermoss;
    switch (w) {
    case 1:
    case 2:
        // Switch 1 pulses solenoid 2, and switch 2 pulses solenoid 3.
        PulseSolenoid(w + 1);
        AddScore(10);
        break;
    case 4:
    case 10:
    case 11:
    case 13:
        AddScore(1000);
        break;
    case 5:
        AddScore(1000);
        // Lamp 5 is lit by switch 15 and put out by 18 or 20, so this award has to be reached
        // between them.
        if (LampLit(0, 5)) {
            PulseSolenoid(12);
            Goal(3);
            PlayChime(Sound(9));
        }
        break;
    case 6:
    case 7:
        // The switch number is also the lamp number here: switch 6 looks at lamp 6.
        AddScore(LampLit(0, w) ? 1000 : 100);
        break;
    case 8:
        if (LampLit(0, 8)) {
            AddScore(1000);
            // Switch 8 completes the goal only with lamps 6, 7 and 8 all lit; switches 35, 37 and
            // 36 light them.
            if (LampLit(0, 7) && LampLit(0, 6)) Goal(7);
        } else {
            AddScore(100);
        }
        break;
    case 9:
    case 14:
        AddScore(100);
        break;
    case 12:
        AddScore(1000);
        // These two lamps raise switches 24 and 25 from 10 to 100 points.
        LampOn(1, 10);
        LampOn(1, 11);
        Goal(0);
        break;
    case 15:
        LampOn(0, 5);
        break;
    case 18:
    case 20:
        LampOff(0, 5);
        break;
    case 23:
    case 24:
    case 25:
        // Both offsets come from the switch number: switch 23 uses lamp 9 and solenoid 5, and
        // switch 25 lamp 11 and solenoid 7. Lamp 9 is lit at the start of a game.
        AddScore(LampLit(1, w - 14) ? 100 : 10);
        PulseSolenoid(w - 18);
        break;
    case 35:
        AddScore(100);
        ReleaseLeftHole();
        LampOn(0, 6);
        OpenZipper();
        break;
    case 36:
        AddScore(100);
        ReleaseRightHole();
        LampOn(0, 8);
        OpenZipper();
        break;
    case 37:
        AddScore(100);
        LampOn(0, 7);
        CloseZipper();
        break;
    case 38:
        AddScore(1000);
        // This has to come before the left release, which starts the stop timer only if it finds
        // mRepeat at 1.
        if (mRepeat == 0) mRepeat = 1;
        ReleaseLeftHole();
        ReleaseRightHole();
        break;
    case 39:
        // A held ball leaves the count. If that brings it to zero, the launch timer below puts
        // another ball into play half a second later.
        --mBallsInPlay;
        mRightHeld = 1;
        mLaunchTimer = 500;
        // The chase over lamps 0 to 4 and its sound run while the ball is held; ReleaseRightHole
        // ends both.
        mChaseTimer = 300;
        if (CSoundManager* sounds = Sounds()) {
            sounds->StopEffectVoice();
            sounds->PlayEffectVoice(Sound(2), -1, nullptr);
        }
        break;
    case 40:
        --mBallsInPlay;
        mLeftHeld = 1;
        mLaunchTimer = 500;
        break;
    default:
        // The remaining scoring switches give 10 points; numbers outside this list score nothing.
        if (w == 16 || w == 17 || w == 19 || w == 21 || w == 22 || (w >= 26 && w <= 34)) AddScore(10);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The frame and the game
// ---------------------------------------------------------------------------------------------

int CPBTableAbermoss::Update() {
    using namespace abermoss;
    StepScoreReels();
    ShowBallLamps(2, 17);
    // When the base update returns 0, the rules' timers stand still for this frame.
    if (!CPBTable::Update()) return 0;
    CountDown(mReels.stepTimer);

    // Every ball in play lies near the upper playfield's eject: the play camera.
    const CVector3 spot = {1603.9f, -2374.4f, 853.0f};
    int near = 0;
    for (int i = 0; i < PlayableBalls() && i < kPBTableBalls; ++i) {
        const CPBBallBase* ball = mBalls[i];
        if (!ball || ball->mState != kPBBallInPlay) continue;
        // The limit is 142 units squared, which spares the square root.
        if ((ball->GetPosition() - spot).LengthSquared() < 20164.0f) ++near;
    }
    const int active = CountActiveBalls();
    // The camera changes only if every active ball is near the spot; one ball elsewhere prevents
    // it.
    if (active > 0 && active == near) SelectDefaultCamera(3, 0);

    // A tilt opens the zipper. If it is still closing, this waits until the closed position is
    // reached and opens it on a later frame.
    if (gTilted && mZipper == kZipperClosed) OpenZipper();
    // The timer loads itself again, so solenoid 9 is pulsed every 100 ms after the first 500 ms of
    // a game.
    if (CountDown(mSol9Timer)) {
        mSol9Timer = 100;
        OnSolenoid(9, 1);
        mRelease[9] = kReelPulseMs;
    }
    // The timer is tested first so that it runs down even with balls in play. If one is free when
    // it ends, the launch is dropped, not put off.
    if (CountDown(mLaunchTimer) && mBallsInPlay == 0) {
        LaunchBall(nullptr);
        ++mBallsInPlay;
    }
    // Here the flag comes first, so the timer moves only while the repeat is on.
    if (mRepeat && CountDown(mRepeatTimer)) {
        OnSolenoid(4, 1);
        mRelease[4] = kReelPulseMs;
        mRepeatTimer = 100;
    }
    if (CountDown(mRepeatStopTimer)) mRepeat = 0;
    if (CountDown(mChaseTimer)) {
        // The lit lamp goes out and the next lower one comes on, with 4 following 0. From lamp 3
        // the award of the right hole thus rises from 2000 to 3000, then 4000 and 5000, and drops
        // to 1000.
        for (int lamp = 4; lamp >= 0; --lamp) {
            if (!LampLit(0, lamp)) continue;
            ToggleLamp(0, lamp);
            ToggleLamp(0, lamp == 0 ? 4 : lamp - 1);
            break;
        }
        mChaseTimer = 300;
    }
    StepZipper();
    StepReleaseTimers(1, 12);
    StepGameState();
    return 1;
}

int CPBTableAbermoss::Init() {
    FindHudDisplays();
    if (!CPBTable::Init()) return 0;
    return InitRules();
}

int CPBTableAbermoss::InitRules() {
    using namespace abermoss;
    mBackglass = Bitmap(Hud(0));
    mLowerPicture = Bitmap(Hud(2));
    mReelStrip = Bitmap(Hud(1));
    for (int i = 0; i < 4; ++i) {
        mFlippers[i] = dynamic_cast<CPBFlipper*>(FindObject(kFlippers[i]));
        if (!mFlippers[i]) continue;
        // Positions and physics have to be stored before the next loop moves the closed pair away.
        mFlippers[i]->GetPosition(&mFlipperPositions[i]);
        mPhysics[i] = mFlippers[i]->mFlipperPhysics;
    }
    for (int i = 2; i < 4; ++i) {
        if (!mFlippers[i]) continue;
        const CVector3 p = mFlipperPositions[i];
        // The closed pair is lowered by 600 and disabled. It serves only as the source of the
        // closed positions and physics that StepZipper gives to the first pair.
        mFlippers[i]->SetPosition(p.x, p.y, p.z - 600.0f);
        mFlippers[i]->mDisabled = 1;
    }
    SetObjectTexture(kBackglass, kBackglassTexture);
    return 1;
}

int CPBTableAbermoss::FindHudDisplays() {
    CPBTable::FindHudDisplays();
    return mHudLcdDisplay ? 1 : 0;
}

int CPBTableAbermoss::StartNewGame(int start) {
    using namespace abermoss;
    CPBTable::StartNewGame(start);
    Cabinet_ArmCoinPulses(gNumPlayers);
    mLaunchTimer = mChaseTimer = mRepeatStopTimer = 0;
    mRepeatTimer = 100;
    mZipperTimer = 0;
    // Pulses left from the last game must not run on into the new one.
    for (int32_t& timer : mRelease) timer = 0;
    mReels.settled = 0;
    mLeftHeld = mRightHeld = 0;
    mBallsInPlay = 0;
    mZipperProgress = 0.0f;
    OpenZipper();
    mReels.stepTimer = 600;
    mSol9Timer = 500;
    LampOn(1, 9);
    LampOff(0, 4);
    // Lamp 3 is the only one of lamps 0 to 4 left lit. The chase needs one lit lamp to move, and
    // the right hole needs one to pay.
    LampOn(0, 3);
    for (int lamp : {2, 1, 0}) LampOff(0, lamp);
    LampOff(1, 10);
    LampOff(1, 11);
    for (int lamp : {8, 7, 6, 5}) LampOff(0, lamp);
    mRepeat = 0;
    OpenZipper();
    ClearReels();
    StopAllSounds();
    if (CSoundManager* sounds = Sounds()) sounds->PlayAmbient(Sound(3), -1, nullptr);
    PlayChime(Sound(5));
    mGameState = kPBGameSetUp;
    return 1;
}

int CPBTableAbermoss::OnBallDrained(CPBBallBase*) {
    // The floor keeps a drain that was not counted in from driving the count below zero.
    if (mBallsInPlay > 0) --mBallsInPlay;
    // Balls held in a hole are not in the count, so the drain of the last free ball ends the ball
    // even with a hole occupied.
    if (mBallsInPlay == 0) {
        mGameState = kPBGameBallDrained;
        return 1;
    }
    mGameState = kPBGameBallInPlay;
    return CPBTable::OnBallDrained(nullptr);
}

int CPBTableAbermoss::BeginBall(int) {
    LaunchBall(nullptr);
    ++mBallsInPlay;
    // Goal 8 starts from zero with each ball.
    mBallPoints = 0;
    mGameState = kPBGameBallInPlay;
    return 1;
}

int CPBTableAbermoss::BallChangeReady() {
    using namespace abermoss;
    // The ball change waits until the score reels have settled.
    if (!mReels.settled) return 0;
    LampOff(1, 10);
    LampOff(1, 11);
    for (int lamp : {8, 7, 6, 5}) LampOff(0, lamp);
    mRepeat = 0;
    // This is meant to be called until it returns 1. A closed zipper starts to open and the answer
    // is 0 while it moves; a closing one first finishes, and a later call opens it.
    OpenZipper();
    return mZipper != kZipperClosing && mZipper != kZipperOpening;
}

int CPBTableAbermoss::CountBallsInPlay() {
    int n = 0;
    for (int i = 0; i < PlayableBalls() && i < kPBTableBalls; ++i)
        if (mBalls[i] && mBalls[i]->mState != kPBBallNone) ++n;
    return n;
}

int CPBTableAbermoss::CountActiveBalls() {
    int n = 0;
    for (int i = 0; i < PlayableBalls() && i < kPBTableBalls; ++i)
        if (mBalls[i] && mBalls[i]->mState == kPBBallInPlay) ++n;
    return n;
}

int CPBTableAbermoss::GetTrackedBall() {
    return TrackBall(abermoss::gModule.trackedBall, 1, -2);
}

int CPBTableAbermoss::ResetBalls(int) {
    for (int i = 0; i < PlayableBalls() && i < kPBTableBalls; ++i) {
        CPBBallBase* ball = mBalls[i];
        if (!ball) continue;
        ball->Deactivate();
        ball->mState = kPBBallNone;
    }
    // The trough is filled only after every playable ball has been deactivated and cleared.
    FillTrough();
    return 1;
}

int CPBTableAbermoss::DrawHud() {
    CPBTable::DrawHud();
    ReelHudFrame f;
    if (!HudFrameNow(&f)) return 1;
    const float X0 = f.centredLeft, T = f.top, Lx = f.left;
    // The reels are drawn before the backglass, so the picture lies over them; the ball reel and
    // the lower picture follow the same order.
    for (int k = 0; k < kReelCount; ++k)
        Quad(mReelStrip, 12, mReels.shown[k], 58, 56, X0 + f.F(34 + 97 * k), T + f.F(38), f.F(58), f.F(54));
    Quad(mBackglass, 0, 0, 512, 128, X0, T, f.F(512), f.F(128));
    const int32_t most = BallsPerGame() == 5 ? 5 : 3;
    // Balls left are turned into the number of the current ball: in a five-ball game 5 left gives
    // 1 and 1 left gives 5. With 0 left the sum is 6 and is held to 5. Any setting other than 5 is
    // shown as a three-ball game.
    int32_t b = (BallsPerGame() == 5 ? 6 : 4) - CurrentBallsLeft();
    b = b > most ? most : (b < 0 ? 0 : b);
    Quad(mReelStrip, 96, float(mProfile.reelRows[b]), 68, 54, Lx + f.F(324), T + f.F(128) + f.F(38), f.F(68),
         f.F(54));
    Quad(mLowerPicture, 0, 0, 416, 128, Lx, T + f.F(128), f.F(416), f.F(128));
    return 1;
}
