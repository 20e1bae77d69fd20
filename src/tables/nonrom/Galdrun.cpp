/*
 * Runs a reel-scoring table built on two banks of five lamps, each feeding a ladder that ends in
 * extra balls, and animates a monkey toy and the heads-up panel. OnSwitchClosed passes closures to
 * award methods that put bank lamps out; CheckBankOne and CheckBankTwo relight a finished bank and
 * move its ladder. Points reach AddPoints at once, or in tens from countdowns that Update steps.
 * BallChangeReady reports when reels and countdowns are done, because BeginBall clears what is
 * still queued. Lamps and ladders are kept per player by SavePlayerState and RestorePlayerState.
 */
#include "tables/nonrom/Galdrun.h"

#include "objects/CPBUnique.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/FrontEndValues.h"
#include "tables/common/ReelToys.h"
#include "tables/common/TableForms.h"

namespace galdrun {

const int32_t kReelPositions[kReelRows] = {0, 53, 108, 162, 219, 272, 326, 382, 436, 493, 543};

int LampGroupOf(int lamp) {
    if (lamp >= 14 && lamp <= 23) return 1;
    if (lamp == 24 || lamp == 25) return 2;
    if (lamp == 26 || lamp == 27) return 3;
    if (lamp == 28) return 4;
    return 0;
}

RSID Hud(int item) {
    return (RSID(kHudPackage) << 16) | RSID(item);
}
RSID Sound(int item) {
    return (RSID(kSoundPackage) << 16) | RSID(item);
}

// Bank one's lamps and bank two's, in the order the player block keeps them.
const int kBankOne[5] = {14, 15, 16, 17, 18};
// Bank two runs downwards. SavePlayerState writes both banks in this order and RestorePlayerState
// reads them through its own list, so a change here must be made there too.
const int kBankTwo[5] = {23, 22, 21, 20, 19};

// The monkey toy's state block.
struct MonkeyState {
    CActor* actor;
    CVector3 rest;  // rotation at rest (degrees)
    float offset;   // the swing added to the second component
    float step;     // per frame
    float swing;    // the largest offset
    int32_t timer;  // ms left of the swing out
};

CSimObject* MonkeySim(const MonkeyState* state) {
    return state && state->actor ? state->actor->GetTransform() : nullptr;
}

// The pose is built from the rest rotation plus the offset, not from the current rotation, so
// repeated calls do not add up. Without a scene object nothing happens.
void MonkeyPose(MonkeyState* state) {
    if (CSimObject* sim = MonkeySim(state)) {
        CVector3 rotation = state->rest;
        rotation.y += state->offset;
        sim->SetRotation(rotation);
    }
}

int MonkeyCreate(CPBUnique* toy) {
    MonkeyState* state = PBUnique_MakeState<MonkeyState>(toy);
    if (!state) return 1;
    state->actor = toy->GetActor();
    // The rest rotation has to be taken before MonkeyPose first turns the object, since later
    // poses start from it.
    if (const CSimObject* sim = MonkeySim(state)) state->rest = *sim->GetRotation();
    state->step = toy->params[0];
    state->swing = toy->params[1];
    state->offset = 0.0f;
    state->timer = 0;
    MonkeyPose(state);
    return 1;
}

int MonkeySolenoid(CPBUnique* toy, int on, int) {
    if (MonkeyState* state = PBUnique_State<MonkeyState>(toy))
        if (on == 1) state->timer = 200;
    return 1;
}

int MonkeyUpdate(CPBUnique* toy) {
    MonkeyState* state = PBUnique_State<MonkeyState>(toy);
    if (!state) return 1;
    const float before = state->offset;
    // While the timer runs the offset grows by one step a frame and then waits at the limit;
    // afterwards it shrinks to 0 the same way. A step of 5 with a swing of 12 would give 5, 10,
    // 12, then 7, 2, 0. The timer counts milliseconds, but the steps count frames.
    if (state->timer > 0) {
        state->timer -= gFrameTimeMs;
        if (state->timer < 0) state->timer = 0;
        if (state->offset < state->swing) {
            state->offset += state->step;
            if (state->offset > state->swing) state->offset = state->swing;
        }
    } else if (state->offset > 0.0f) {
        state->offset -= state->step;
        if (state->offset < 0.0f) state->offset = 0.0f;
    }
    if (state->offset != before) MonkeyPose(state);
    return 1;
}

int MonkeyReset(CPBUnique* toy, int kind) {
    MonkeyState* state = PBUnique_State<MonkeyState>(toy);
    if (!state || ReelToys_ResetKind(kind) == 0) return 1;
    state->offset = 0.0f;
    MonkeyPose(state);
    return 1;
}

const PBCallbackSetEntry kToys[] = {
    {kCBGaldrunScoreWheel, ReelToys_ScoreWheelGaldrun},
    {kCBGaldrunMonkey, Galdrun_MonkeySetter},
};

const CVector3 kHeadTracking[2][4] = {
    {{15.0f, -2672.0f, 4000.0f}, {15.0f, -2594.0f, 5000.0f}, {15.0f, -2305.0f, 6000.0f}, {15.0f, -2493.0f, 3000.0f}},
    {{15.0f, -455.0f, 767.0f}, {15.0f, -331.0f, 767.0f}, {15.0f, -237.0f, 767.0f}, {15.0f, -623.0f, 767.0f}},
};

const ReelTableProfile kProfile = {
    kTableId, "CPBTableGaldrun", kReelPositions, 0, 0, kHeadTracking, kToys, 2,
};

void HudLayout(const ReelHudFrame& f, const float reelRows[kPlaces], int32_t ballsLeft, HudQuad out[kHudQuads]) {
    const float L = f.left, T = f.top, R = f.right;
    const float B = f.top + float(f.height);
    const float X0 = f.landscape ? L : float(f.width / 2 - f.S(256));
    const float XR = R - f.F(256);
    const float YB = B - f.F(128);
    // Order matters in this array: strips come before the frames that cover them, and DrawHud
    // picks out entry 7 as the picture to rotate.
    for (int i = 0; i < kPlaces; ++i)
        out[i] = {kTexReelStrip, 0, reelRows[i], 32, 54, X0 + f.F(34 + 70 * i), T + f.F(34), f.F(32), f.F(53)};
    out[4] = {kTexReelFrame, 0, 0, 308, 120, X0, T, f.F(308), f.F(120)};
    // The ball number is 6 - balls left, at most 5; more than six balls left shows 0.
    int32_t entry = 6 - ballsLeft;
    if (entry > 5) entry = 5;
    if (entry < 0) entry = 0;
    out[5] = {kTexReelStrip, 0, float(kReelPositions[entry]), 32, 54, L + f.F(209), YB + f.F(17), f.F(32), f.F(54)};
    out[6] = {kTexBallFrame, 0, 0, 256, 89, L, YB, f.F(256), f.F(89)};
    out[7] = {kTexMonkey, 0, 0, 117, 154, XR, T + f.F(120), f.F(117), f.F(154)};
    out[8] = {kTexMonkeyFrame, 0, 0, 256, 154, XR, T + f.F(120), f.F(256), f.F(154)};
}

} // namespace galdrun

int Galdrun_MonkeySetter(CPBUnique* toy) {
    toy->onCreate = galdrun::MonkeyCreate;
    toy->onUpdate = galdrun::MonkeyUpdate;
    toy->onActorEvent = nullptr;
    toy->onSolenoid = galdrun::MonkeySolenoid;
    // Releases the state block that MonkeyCreate made for this toy.
    toy->onDestroy = FreeUniqueState;
    toy->onReset = galdrun::MonkeyReset;
    return 1;
}

float Galdrun_MonkeyOffset(const CPBUnique* toy) {
    const galdrun::MonkeyState* state = PBUnique_State<galdrun::MonkeyState>(toy);
    return state ? state->offset : 0.0f;
}

CPBTableGaldrun::CPBTableGaldrun(int tableId) : CPBReelTable(tableId, galdrun::kProfile) {
    mReelPlaces = galdrun::kPlaces;
}

// ---------------------------------------------------------------------------------------------
// Scoring
// ---------------------------------------------------------------------------------------------

void CPBTableGaldrun::AddPoints(int32_t p) {
    const int32_t s = int32_t(CurrentScore());
    // True when the award carries the score into the next hundred: 95 + 10 gives 105. State 1
    // starts the monkey's swing, which StepMonkey carries out from DrawHud.
    if (s % 100 + p >= 100) {
        mToyState = 1;
        PlayChime(galdrun::Sound(0));
    }
    // One award gives at most one extra ball, and none while one is already pending. From 1195,
    // ten points cross 1200 and set the pending flag; crossing 1500 on the same ball would then
    // add nothing.
    if (!mExtraBallPending && mExtraBallsOption && mExtraBallsAwarded < galdrun::kMaxExtraBalls)
        for (int32_t threshold : {1200, 1500, 1600, 1700})
            if (s < threshold && s + p >= threshold) {
                ++mExtraBallsAwarded;
                mExtraBallPending = 1;
                PlayChime(galdrun::Sound(1));
                break;
            }
    // The limits compare the score before this award with s + p, so HudAddScore has to stay last.
    // Goals 1 and 8 use mBallPoints instead, which starts at 0 with each ball.
    if (s < 1000 && s + p >= 1000) Goal(4);
    if (s < 3000 && s + p >= 3000) Goal(9);
    if (mBallPoints < 500 && mBallPoints + p >= 500) Goal(1);
    if (mBallPoints < 1000 && mBallPoints + p >= 1000) Goal(8);
    mBallPoints += p;
    HudAddScore(p);
}

void CPBTableGaldrun::PlayScoreClick() {
    PlayChime(galdrun::Sound(3));
}

void CPBTableGaldrun::PlayEffectSound(int item) {
    PlayChime(galdrun::Sound(item));
}

void CPBTableGaldrun::ExtraBallAward() {
    // Applies the same three conditions as the score thresholds in AddPoints, so the two ways to
    // an extra ball share one pending flag and one limit.
    if (mExtraBallPending || !mExtraBallsOption || mExtraBallsAwarded >= galdrun::kMaxExtraBalls) return;
    mExtraBallPending = 1;
    ++mExtraBallsAwarded;
    PlayEffectSound(1);
}

void CPBTableGaldrun::CheckSpecialsGoal() {
    if ((Lit(27) || Lit(26)) && (Lit(25) || Lit(24))) Goal(0);
}

void CPBTableGaldrun::CheckBankOne() {
    for (int lamp : galdrun::kBankOne)
        if (!Out(lamp)) return;
    // A finished bank is relit for the next round and its two specials go out, so a special lit by
    // the last target of the bank is gone again at once.
    for (int lamp : galdrun::kBankOne) On(lamp);
    Off(26);
    Off(27);
    AdvanceLadder(0);
}

void CPBTableGaldrun::CheckBankTwo() {
    for (int lamp : galdrun::kBankTwo)
        if (!Out(lamp)) return;
    for (int lamp : galdrun::kBankTwo) On(lamp);
    Off(24);
    Off(25);
    AdvanceLadder(1);
}

void CPBTableGaldrun::AdvanceLadder(int ladder) {
    const int first = ladder == 0 ? 0 : 7;
    int32_t& L = mLadder[ladder];
    // A ladder at L shows lamp first + L - 1, with L from 1 to 6. Ladder 0 going from 4 to 5 puts
    // out lamp 3, lights lamp 4 and reports goal 5. Finishing a bank at 5 reaches the top and asks
    // for an extra ball, as does a further bank at 6, where L stays.
    if (L >= 1 && L <= 5) {
        Off(first + L - 1);
        On(first + L);
    }
    if (L == 2) Goal(ladder == 0 ? 2 : 3);
    if (L == 4) Goal(ladder == 0 ? 5 : 6);
    if (L >= 5) ExtraBallAward();
    if (L < 6) ++L;
}

void CPBTableGaldrun::SwapAlternateLamps() {
    const int32_t a = Mode(6), b = Mode(13);
    SetLampModeWord(0, 6, b);
    SetLampModeWord(0, 13, a);
}

void CPBTableGaldrun::ToggleSpecialLamps() {
    mAlternate = mAlternate == 0 ? 1 : 0;
    struct Special {
        int lamp, partner, alternate;
    };
    static const Special kSpecials[4] = {{26, 15, 1}, {27, 17, 0}, {24, 20, 0}, {25, 22, 1}};
    // A lit special goes out; an unlit one comes on if its partner lamp is out and the new
    // mAlternate matches. With 15 and 17 both out and 26 lit, the change from 1 to 0 puts out 26
    // and lights 27. With 15 alone out, 26 is lit on alternate calls.
    for (const Special& s : kSpecials) {
        if (Lit(s.lamp)) {
            Off(s.lamp);
        } else if (Out(s.partner) && mAlternate == s.alternate) {
            On(s.lamp);
            CheckSpecialsGoal();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Switches
// ---------------------------------------------------------------------------------------------

void CPBTableGaldrun::OnePointStep() {
    AddPoints(1);
    // Switches 3, 4, 31 and 32 make these two calls the other way round. The result is the same,
    // since one changes lamps 24 to 27 and the other lamps 6 and 13.
    ToggleSpecialLamps();
    SwapAlternateLamps();
}

void CPBTableGaldrun::LampOrOnePoint(int lamp, int solenoid) {
    PlayScoreClick();
    // A lit lamp pays ten and leaves the alternating lamps alone; an unlit one pays a single point
    // and moves them.
    if (Lit(lamp))
        AddPoints(10);
    else
        OnePointStep();
    PulseSolenoid(solenoid);
}

void CPBTableGaldrun::BankTarget(int w) {
    struct Target {
        int lamp, special, alternate, bank; // special -1: none; bank 1 or 2
    };
    static const Target kTargets[10] = {
        {19, -1, 0, 2}, {14, -1, 0, 1}, {20, 24, 0, 2}, {15, 26, 1, 1}, {21, -1, 0, 2},
        {16, -1, 0, 1}, {22, 25, 1, 2}, {17, 27, 0, 1}, {23, -1, 0, 2}, {18, -1, 0, 1},
    };
    // Switches 9 to 18 index the table from 0, so w must stay in that range. Switch 12 gives entry
    // 3: lamp 15, special 26 when mAlternate is 1, bank one. These pairings have to agree with
    // kSpecials in ToggleSpecialLamps.
    const Target& t = kTargets[w - 9];
    PlayScoreClick();
    AddPoints(10);
    if (!Lit(t.lamp)) return;
    Off(t.lamp);
    // The special is lit and its goal checked before the bank is, because a completed bank puts
    // its specials out and the goal would be missed.
    if (t.special >= 0 && mAlternate == t.alternate) {
        On(t.special);
        CheckSpecialsGoal();
    }
    if (t.bank == 1)
        CheckBankOne();
    else
        CheckBankTwo();
}

void CPBTableGaldrun::LadderAward(int ladder) {
    const int32_t L = mLadder[ladder];
    if (L < 6) {
        // Points are added to what is still queued. At L = 3 the switch queues 30, which
        // StepCountdown pays as three tens; at 6 the award is an extra ball and goal 7 instead.
        mCountdown[0].points += 10 * L;
        mCountdown[0].timer = galdrun::kCountdownFirstMs;
        return;
    }
    ExtraBallAward();
    Goal(7);
}

void CPBTableGaldrun::PairTarget(int lampA, int lampB, int specialOn1, int specialOn0, int bank) {
    PlayScoreClick();
    PlayEffectSound(4);
    AddPoints(10);
    // The ten points are paid in any case, but with both lamps already out there is no special and
    // no bank check. One lit lamp is enough to light the special.
    if (!Lit(lampA) && !Lit(lampB)) return;
    if (Lit(lampA)) Off(lampA);
    if (Lit(lampB)) Off(lampB);
    On(mAlternate == 1 ? specialOn1 : specialOn0);
    CheckSpecialsGoal();
    if (bank == 1)
        CheckBankOne();
    else
        CheckBankTwo();
}

void CPBTableGaldrun::ThirtyPoints(const int lamps[3], int bank) {
    // These points use the second countdown, so they can run beside a ladder award. It pays
    // without the score click, since ThirtyPoints plays its own sound.
    mCountdown[1].points += 30;
    mCountdown[1].timer = galdrun::kCountdownFirstMs;
    PlayEffectSound(5);
    if (!Lit(lamps[0]) && !Lit(lamps[1]) && !Lit(lamps[2])) return;
    for (int i = 0; i < 3; ++i)
        if (Lit(lamps[i])) Off(lamps[i]);
    if (bank == 1)
        CheckBankOne();
    else
        CheckBankTwo();
}

void CPBTableGaldrun::OnSwitchClosed(int w) {
    // Each list holds the three lamps of a bank that PairTarget does not touch: 14, 16 and 18 here
    // with 15 and 17 there make up bank one.
    static const int kOddThree[3] = {14, 16, 18};
    static const int kEvenThree[3] = {23, 21, 19};
    switch (w) {
    case 1:
        LampOrOnePoint(6, 2);
        break;
    case 2:
        LampOrOnePoint(13, 3);
        break;
    case 3:
    case 4:
    case 31:
    case 32:
        PlayScoreClick();
        AddPoints(1);
        SwapAlternateLamps();
        ToggleSpecialLamps();
        break;
    case 5:
        LampOrOnePoint(26, 4);
        break;
    case 6:
        LampOrOnePoint(27, 5);
        break;
    case 7:
        LampOrOnePoint(24, 6);
        break;
    case 8:
        LampOrOnePoint(25, 7);
        break;
    case 19:
    case 20:
        LadderAward(w - 19);
        break;
    case 21:
    case 25:
    case 29:
        PairTarget(15, 17, 26, 27, 1);
        break;
    case 22:
    case 26:
    case 30:
        PairTarget(22, 20, 25, 24, 2);
        break;
    case 23:
    case 27:
        ThirtyPoints(kOddThree, 1);
        break;
    case 24:
    case 28:
        ThirtyPoints(kEvenThree, 2);
        break;
    default:
        if (w >= 9 && w <= 18) BankTarget(w);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The frame and the ball cycle
// ---------------------------------------------------------------------------------------------

void CPBTableGaldrun::StepCountdown(int which) {
    Countdown& c = mCountdown[which];
    if (!CountDown(c.timer)) return;
    // A queue of 30 goes to 20, 10 and 0 with ten points scored at each step. The timer is not
    // restarted at 0, which is what BallChangeReady waits for.
    c.points -= 10;
    if (which == 0) PlayScoreClick();
    AddPoints(10);
    if (c.points > 0) c.timer = galdrun::kCountdownStepMs;
}

int CPBTableGaldrun::Update() {
    StepScoreReels();
    if (!CPBTable::Update()) return 0;
    CountDown(mReels.stepTimer);
    StepReleaseTimers(1, 7);
    StepCountdown(0);
    StepCountdown(1);
    StepGameState();
    return 1;
}

int CPBTableGaldrun::BallChangeReady() {
    // Changing the ball earlier would lose points, because BeginBall empties both countdowns
    // whatever they still hold.
    return mReels.settled && mCountdown[0].timer == 0 && mCountdown[1].timer == 0 ? 1 : 0;
}

int CPBTableGaldrun::DebugDraw() {
    CPBTable::DebugDraw();
    return 1;
}

int CPBTableGaldrun::Init() {
    if (!CPBTable::Init()) return 0;
    return InitRules();
}

int CPBTableGaldrun::InitRules() {
    using namespace galdrun;
    mExtraBallsOption = 1;
    static const int kOrder[5] = {0, 2, 1, 3, 4}; // frame, ball frame, strip, monkey, monkey frame
    // The slots must follow the kTex values that HudLayout stores in its quads: slot 1 takes item
    // 2 and slot 2 takes item 1.
    for (int i = 0; i < 5; ++i) mHudTextures[i] = Bitmap(Hud(kOrder[i]));
    StartFlipperHoldSound();
    SetObjectTexture(kBackglass, kBackglassTexture);
    return 1;
}

int CPBTableGaldrun::StartNewGame(int start) {
    CPBTable::StartNewGame(start);
    ClearPlayerBlocks();
    Off(28);
    Cabinet_ArmCoinPulses(gNumPlayers);
    // This is the same starting pattern that RestorePlayerState sets for a player with nothing
    // saved, so keep the two alike: both banks lit, each ladder on its first lamp (0 and 7), lamp
    // 6 lit and 13 out.
    for (int lamp : {14, 15, 16, 17, 18, 23, 22, 21, 20, 19, 0}) On(lamp);
    for (int lamp = 1; lamp <= 5; ++lamp) Off(lamp);
    On(6);
    On(7);
    for (int lamp : {8, 9, 10, 11, 12, 13, 24, 25, 26, 27, 28}) Off(lamp);
    mToyAngle = 0.0f;
    mToyState = 0;
    mLadder[0] = mLadder[1] = 1;
    mCountdown[0] = mCountdown[1] = {};
    mBallPoints = 0;
    mReels.stepTimer = 600;
    for (int n = 1; n <= 7; ++n) mRelease[n] = 0;
    mExtraBallsAwarded = mExtraBallPending = 0;
    mAlternate = 1;
    ClearReels(); // the step indices keep their values
    mGameState = kPBGameSetUp;
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->mAmbientPlaying = 0;
    StopAllSounds();
    return 1;
}

int CPBTableGaldrun::GameOver(int value) {
    On(28);
    return CommonGameOver(value);
}

int CPBTableGaldrun::BeginBall(int) {
    mCountdown[0] = mCountdown[1] = {};
    mBallPoints = 0;
    mExtraBallPending = 0;
    for (int n = 1; n <= 7; ++n) mRelease[n] = 0;
    return LaunchNextBall(nullptr);
}

int CPBTableGaldrun::OnBallDrained(CPBBallBase*) {
    if (mExtraBallPending) {
        mExtraBallPending = 0;
        PBPlayerRecord& record = CPBPlayerInfo::Instance()->Record(mCurrentPlayer);
        // The ball is added before DrainToBallEnd starts the end of the ball. The flag is cleared
        // first, so one award gives one ball.
        record.ballsLeft += 1;
    }
    return DrainToBallEnd();
}

// ---------------------------------------------------------------------------------------------
// Players
// ---------------------------------------------------------------------------------------------

int CPBTableGaldrun::SavePlayerState(int player) {
    using namespace galdrun;
    if (player < 0 || player >= kPBPlayers) return 1;
    // Words 0 to 4 are bank one, 5 to 9 bank two, 10 to 15 the specials and the alternating pair,
    // 16 and 17 the ladders with ladder 1 first, then the extra-ball count and mAlternate.
    for (int i = 0; i < 5; ++i) PutWord(player, i, Mode(kBankOne[i]));
    for (int i = 0; i < 5; ++i) PutWord(player, 5 + i, Mode(kBankTwo[i]));
    static const int kOthers[6] = {24, 25, 26, 27, 6, 13};
    for (int i = 0; i < 6; ++i) PutWord(player, 10 + i, Mode(kOthers[i]));
    PutWord(player, 16, mLadder[1]);
    PutWord(player, 17, mLadder[0]);
    PutWord(player, 18, mExtraBallsAwarded);
    PutWord(player, 19, mAlternate);
    return 1;
}

int CPBTableGaldrun::RestorePlayerState(int player) {
    using namespace galdrun;
    if (player < 0 || player >= kPBPlayers) return 1;
    // Ladders run from 1 to 6, so 0 in this word cannot come from a save and marks a player who
    // has not had a turn yet.
    if (GetWord(player, 16) == 0) {
        for (int lamp : kBankOne) On(lamp);
        for (int lamp : kBankTwo) On(lamp);
        On(0);
        for (int lamp = 1; lamp <= 5; ++lamp) Off(lamp);
        On(6);
        On(7);
        for (int lamp : {8, 9, 10, 11, 12, 13, 24, 25, 26, 27}) Off(lamp);
        mLadder[0] = mLadder[1] = 1;
        mExtraBallsAwarded = 0;
        mAlternate = 1;
        return 1;
    }
    static const int kLamps[16] = {14, 15, 16, 17, 18, 23, 22, 21, 20, 19, 24, 25, 26, 27, 6, 13};
    for (int i = 0; i < 16; ++i) SetLampModeWord(LampGroupOf(kLamps[i]), kLamps[i], GetWord(player, i));
    mLadder[1] = GetWord(player, 16);
    for (int lamp = 7; lamp <= 12; ++lamp) Off(lamp);
    // Ladder lamps are not saved but worked out from the position: 4 lights lamp 10 on ladder 1
    // and lamp 3 on ladder 0, as AdvanceLadder would have left them.
    On(6 + mLadder[1]);
    mLadder[0] = GetWord(player, 17);
    for (int lamp = 0; lamp <= 5; ++lamp) Off(lamp);
    On(mLadder[0] - 1);
    mExtraBallsAwarded = GetWord(player, 18);
    mAlternate = GetWord(player, 19);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Light levels and the heads-up panel
// ---------------------------------------------------------------------------------------------

float CPBTableGaldrun::GetLightLevel(int kind, int index) {
    switch (kind) {
    case 0:
    {
        // Lamp 28 (the game-over lamp) is read from group 0 like every lamp outside 14 to 27.
        const int group = index == 28 ? 0 : galdrun::LampGroupOf(index);
        return GetLampMode(group, index) != 0 ? 1.0f : 0.0f;
    }
    case 1:
        return GetLampMode(1, index) != 0 ? 1.0f : 0.0f;
    default:
        return TableForm_LightLevelFixed(this, kind, index);
    }
}

void CPBTableGaldrun::StepMonkey(bool visible) {
    using galdrun::kMonkeySolenoid;
    if (!visible) {
        // With the panel hidden there is no angle to wait for, so the solenoid goes on in one call
        // and off in the next.
        if (mToyState == 1) {
            mToyState = 2;
            OnSolenoid(kMonkeySolenoid, 1);
        } else if (mToyState == 2) {
            OnSolenoid(kMonkeySolenoid, 0);
        }
        return;
    }
    if (mToyState == 1) {
        OnSolenoid(kMonkeySolenoid, 1);
        // The angle moves 4 degrees per drawn frame: eleven calls up to 44 with the solenoid on,
        // then eleven back to 0 with it off.
        mToyAngle += 4.0f;
        if (mToyAngle >= 44.0f) mToyState = 2;
    } else if (mToyState == 2) {
        OnSolenoid(kMonkeySolenoid, 0);
        mToyAngle -= 4.0f;
        if (mToyAngle <= 0.0f) mToyState = 0;
    }
}

int CPBTableGaldrun::DrawHud() {
    using namespace galdrun;
    CPBTable::DrawHud();
    const bool visible = gFrontEndValues.inPlayHud != 0;
    // Read before StepMonkey, so the frame in which the swing comes back to 0 is still drawn by
    // the rotated path.
    const int stateBefore = mToyState;
    StepMonkey(visible);
    ReelHudFrame f;
    if (!visible || !HudFrameNow(&f)) return 1;
    float reels[kPlaces];
    // The panel shows the lowest places: with five reels and four places it takes reels 1 to 4 and
    // leaves out reel 0.
    for (int i = 0; i < kPlaces; ++i) reels[i] = mReels.shown[kReelCount - kPlaces + i];
    HudQuad quads[kHudQuads];
    HudLayout(f, reels, CurrentBallsLeft(), quads);
    for (int i = 0; i < kHudQuads; ++i) {
        const HudQuad& q = quads[i];
        BitmapHeader* bitmap = mHudTextures[q.texture];
        if (i == 7 && stateBefore != 0) {
            if (!bitmap) continue;
            // Rotated about the centre of its rectangle.
            BitmapQuad quad = {bitmap, q.sx, q.sy, q.sw, q.sh, q.dx + q.dw * 0.5f, q.dy + q.dh * 0.5f, q.dw, q.dh, 0};
            DrawBitmapQuadRotated(&quad, mToyAngle);
            continue;
        }
        Quad(bitmap, q.sx, q.sy, q.sw, q.sh, q.dx, q.dy, q.dw, q.dh);
    }
    return 1;
}
