/*
 * Plays a six-reel scoring table: SetSwitch turns switch closures into points, lamp changes and
 * coil timers, and Update counts those timers down, fires the coils and checks the card lamps for
 * a finished set. Card and award progress is held per player in mCardRecord and mAwardRecord, and
 * RestorePlayerLamps rebuilds the lamps from them at the start of a ball. The bonus builds during
 * the ball through AdvanceBonus and is paid by OnBallLost. The lamps are working state as well as
 * display: many rules decide by asking whether a lamp is lit, so a change to a lamp can change the
 * scoring.
 */
#include "tables/nonrom/Grantholme.h"

#include "platform/FrameTiming.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ReelToys.h"

namespace grantholme {

const PBCallbackSetEntry kToys[] = {
    {kCBGrantholmeScoreWheel, ReelToys_Inert},
};

const CVector3 kHeadTracking[2][4] = {
    {{3.0f, -2650.0f, 4000.0f},
     {3.0f, -2615.0f, 5000.0f},
     {3.0f, -2307.0f, 6000.0f},
     {3.0f, -2427.0f, 3000.0f}},
    {{3.0f, -431.0f, 767.0f}, {3.0f, -338.0f, 767.0f}, {3.0f, -260.0f, 767.0f}, {3.0f, -581.0f, 767.0f}}};

const ReelTableProfile kProfile = {
    kTableId, "CPBTableGrantholme", kReelRowsLow, 0, 0, kHeadTracking, kToys, 1,
};

// The step sounds stand in reel order from the highest place; the hundred-thousands and the units
// have none.
const CarryReelProfile kReels = {6, {0, kHighStep, kHighStep, kHundredsStep, kTensStep, 0}, kFlipperHold};

} // namespace grantholme

CPBTableGrantholme::CPBTableGrantholme(int tableId)
    : CPBCarryReelTable(tableId, grantholme::kProfile, grantholme::kReels) {
    mScoreRollsAt10M = 1;
    mFreeCam.centre = {0.0f, -700.0f, 3100.0f};
    mFreeCam.halfSize = {1500.0f, 2700.0f, 1300.0f};
    mFreeCam.rangeStart = 90.0f;
    mFreeCam.rangeSpan = 90.0f;
}

void CPBTableGrantholme::AddPoints(int32_t points) {
    AddPointsWith(points, 99999, 999990, 300000);
}

int CPBTableGrantholme::Init() {
    if (!CPBTable::Init()) return 0;
    return InitRules();
}

int CPBTableGrantholme::InitRules() {
    using namespace grantholme;
    mHudTextures[0] = Bitmap(kFrameTexture);
    mHudTextures[1] = Bitmap(kReelStripTexture);
    StartFlipperHoldSound();
    mShownBalls = 0;
    mShownBallLimit = CurrentBallsLeft();
    mShownBallTimer = 0;
    return 1;
}

int CPBTableGrantholme::StartNewGame(int start) {
    using namespace grantholme;
    CPBTable::StartNewGame(start);
    Cabinet_ArmCoinPulses(gNumPlayers);
    mGameState = kPBGameSetUp;
    StopAllSounds();
    mBallLostDelay = kCarryBallLostDelayMs;
    mShownBalls = 1;
    StartReelReset();
    mShownBallTimer = 10;
    mKickoutBlock = 0;
    // The first game after the table object was made starts silently.
    if (mStartSoundArmed)
        PlayChime(kNewGame);
    else
        mStartSoundArmed = 1;
    // The records of the four players must be zero before RestorePlayerLamps reads them. It then
    // lights the switch lamps 23 to 26 and 30 to 33 and leaves the card lamps 15 to 22 dark.
    for (auto& record : mCardRecord)
        for (int32_t& v : record) v = 0;
    for (auto& record : mAwardRecord)
        for (int32_t& v : record) v = 0;
    RestorePlayerLamps();
    mKickoutPending = -1;
    mBonusPending = 1;
    mCardLevel = 0;
    return 1;
}

// The lamp rebuild also puts out lamps 0 and 27 to 29, so bonus doubling and the switch 11
// sequence start afresh together with mSwitch11Count. It lights lamp 3, which matches the bonus
// count of 0 set here.
int CPBTableGrantholme::BeginBall(int) {
    mGameState = kPBGameBallInPlay;
    LaunchBall(nullptr);
    RestorePlayerLamps();
    mBonusCount = 0;
    mBallPoints = 0;
    mSwitch11Count = 0;
    return 1;
}

// A return of 0 means the ball change has to wait and the call must be repeated, so the steps
// below have to stand being entered many times for one lost ball.
int CPBTableGrantholme::OnBallLost(int) {
    if (gBallLostHoldoff > 0) {
        gBallLostHoldoff -= gFrameTimeMs;
        return 0;
    }
    // The flag makes the bonus pay once although this code runs again while the delay lasts; it is
    // set again when the delay ends, ready for the next ball.
    if (mBonusPending) {
        mBonusPending = 0;
        if (Lit(0, 0)) {
            // The count starts at 0, so the lowest bonus is one step. With a count of 4 the lit
            // lamp 0 gives 50,000 instead of 25,000; Goal 7 needs the full count of 9 with the
            // lamp lit, which makes 100,000.
            const int32_t bonus = (mBonusCount + 1) * 10000;
            if (bonus > 99999) Goal(7);
            AddPoints(bonus);
        } else {
            AddPoints((mBonusCount + 1) * 5000);
        }
    }
    bool delayEnded = false;
    if (!BallLostWaitOver(&delayEnded)) return 0;
    if (delayEnded) mBonusPending = 1;
    CPBTable::OnBallLost(1);
    return 1;
}

int CPBTableGrantholme::ResetGoalState() {
    CPBTable::ResetGoalState();
    mCardLevel = 0;
    mBonusCount = 0;
    RestorePlayerLamps();
    return 1;
}

int CPBTableGrantholme::Update() {
    StepCarryReels();
    if (!CPBTable::Update()) return 0;
    // A tilt kicks a held ball out at once, without scoring.
    if (gTilted && mKickoutPending >= 0) {
        // Pending values 0 to 2 belong to coils 2 to 4, and 3 to coil 10. A ball in the hole of
        // switch 13 has the value 1 and leaves by coil 3.
        OnSolenoid(mKickoutPending == 3 ? 10 : mKickoutPending + 2, 1);
        mKickoutPending = -1;
    }
    StepShownBalls();
    if (mKickoutBlock > 0) --mKickoutBlock;
    CountDownReelTimers();
    // A timer that runs out means opposite things. Coils 7 and 8 were switched on by SetSwitch and
    // are switched off here after 75 ms, while the kick-out coils fire here, 1000 ms after the
    // ball came in.
    for (int n = 0; n <= 10; ++n) {
        if (mSolenoidTimer[n] <= 0) continue;
        mSolenoidTimer[n] -= gFrameTimeMs;
        if (mSolenoidTimer[n] > 0) continue;
        mSolenoidTimer[n] = 0;
        OnSolenoid(n, n == 7 || n == 8 ? 0 : 1);
        // Once the coil has fired the hole counts as empty; otherwise a later tilt would fire it
        // again.
        if (n == 2 || n == 3 || n == 4 || n == 10) mKickoutPending = -1;
        if (n == 10) PlayChime(grantholme::kKickout10);
    }
    StepCardBank();
    // Lamp 36 doubles the award of the coil 10 hole and lives as long as lamp 13, so it goes out
    // here after Collect has put 13 out.
    if (!Lit(0, 13)) LampOff(0, 36);
    StepGameState();
    return 1;
}

// Polled from Update, so a set completed by any switch is noticed without the switch code knowing.
// The first set lights 13 and 36, the second 14 and collect lamp 2. At level 2 a further set is
// cleared without an award until Collect returns the level to 0.
void CPBTableGrantholme::StepCardBank() {
    using namespace grantholme;
    const int p = Player();
    bool all = true;
    for (int c = 0; c < kCards; ++c) all = all && Lit(0, 15 + c);
    if (all) {
        if (mCardLevel == 0) {
            LampOn(0, 13);
            mAwardRecord[p][0] = 1;
            LampOn(0, 36);
            mCardLevel = 1;
        } else if (mCardLevel == 1) {
            LampOn(0, 14);
            mAwardRecord[p][1] = 1;
            LampOn(0, 2);
            mCardLevel = 2;
        }
        for (int c = 0; c < kCards; ++c) {
            LampOff(0, 15 + c);
            mCardRecord[p][c] = 0;
        }
        // The lamps that offer the cards come back on, since the cards they stand for were just
        // cleared.
        for (int lamp : {23, 24, 25, 26, 31, 32, 33, 30}) LampOn(0, lamp);
    }
    // The lamps of the lower and upper four cards.
    bool lower = true, upper = true;
    // This follows the clearing above, so lamps 38 and 39 go out in the same frame as a finished
    // set. RestorePlayerLamps stops at lamp 37 and leaves these two to this step.
    for (int c = 0; c < 4; ++c) {
        lower = lower && Lit(0, 15 + c);
        upper = upper && Lit(0, 19 + c);
    }
    SetLamp(0, 39, lower);
    SetLamp(0, 38, upper);
}

// ---- Lamps ----

void CPBTableGrantholme::RestorePlayerLamps() {
    const int p = Player();
    // Which collect lamp is lit is kept in no record, so it must be read before the sweep below
    // darkens both. The second award word then decides whether that lamp returns.
    const int collect = Lit(0, 1) ? 1 : (Lit(0, 2) ? 2 : 0);
    for (int lamp = 0; lamp <= 37; ++lamp) LampOff(0, lamp);
    ApplyStored(0, 13, mAwardRecord[p][0]);
    ApplyStored(0, 36, mAwardRecord[p][0]);
    ApplyStored(0, 14, mAwardRecord[p][1]);
    if (collect) ApplyStored(0, collect, mAwardRecord[p][1]);
    const int32_t* cards = mCardRecord[p];
    // Pairs of a lamp and a card index, the index being the card lamp less 15. Lamp 25 is lit
    // while card 6, lamp 21, is still missing.
    static const int kPairLamps[4][2] = {{23, 0}, {24, 1}, {25, 6}, {26, 7}};
    for (const auto& pair : kPairLamps) SetLamp(0, pair[0], cards[pair[1]] == 0);
    LampOn(0, 37);
    static const int kCardSwitchLamps[4][2] = {{31, 2}, {32, 3}, {33, 4}, {30, 5}};
    for (const auto& pair : kCardSwitchLamps) SetLamp(0, pair[0], cards[pair[1]] == 0);
    LampOn(0, 3);
    for (int c = 0; c < grantholme::kCards; ++c) ApplyStored(0, 15 + c, cards[c]);
}

// One bonus lamp is lit at a time, lamp 3 plus the count. From a count of 8 two steps stop at 9,
// lamp 12; without the cap the next lamp would be 13, an award lamp.
void CPBTableGrantholme::AdvanceBonus(int steps) {
    LampOff(0, 3 + mBonusCount);
    for (int i = 0; i < steps && mBonusCount < grantholme::kBonusMost; ++i) ++mBonusCount;
    LampOn(0, 3 + mBonusCount);
}

// Clearing the level and the award words together lets the player earn both awards again from the
// first set.
void CPBTableGrantholme::Collect() {
    AddPoints(100000);
    for (int lamp : {13, 14, 1, 2}) LampOff(0, lamp);
    mAwardRecord[Player()][0] = mAwardRecord[Player()][1] = 0;
    mCardLevel = 0;
    Goal(6);
}

// ---- Switches ----

void CPBTableGrantholme::CardSwitch(int lamp, int card) {
    LampOff(0, lamp);
    LampOn(0, card);
    // The index relies on card lamps running from 15 to 22. The record is what brings the card
    // back on the player's next ball.
    mCardRecord[Player()][card - 15] = GetLampMode(0, card);
}

// For switch 13, the first visit puts out lamp 23 and makes card 15, the second puts out 24, makes
// card 16 and reaches goal 0. Later visits, with both lamps out, still give the bonus step, the
// 5,000 points and the kick-out.
void CPBTableGrantholme::PairHole(int first, int second, int cardFirst, int cardSecond, int goal, int coil,
                                  int pending) {
    mKickoutPending = pending;
    if (Lit(0, first) && Lit(0, second)) {
        LampOff(0, first);
        CardSwitch(-1, cardFirst);
    } else if (!Lit(0, first) && Lit(0, second)) {
        LampOff(0, second);
        CardSwitch(-1, cardSecond);
        Goal(goal);
    }
    AdvanceBonus(1);
    mSolenoidTimer[coil] = 1000;
    AddPoints(5000);
}

int CPBTableGrantholme::SetSwitch(int switchNumber, int closed) {
    // The kick-out hole of coil 10 counts one closure per ball that enters it.
    if (switchNumber == 10 && closed && mKickoutBlock > 0) return 1;
    // After a tilt a closure scores nothing and just notes which hole has the ball; Update then
    // kicks it out.
    if (closed == 1 && gTilted) {
        switch (switchNumber) {
        case 10:
            mKickoutPending = 3;
            break;
        case 12:
            mKickoutPending = 0;
            break;
        case 13:
            mKickoutPending = 1;
            break;
        case 14:
            mKickoutPending = 2;
            break;
        default:
            break;
        }
    } else if (closed == 1) {
        // With none of the three lamps lit, the first closure of the ball lights 29, the opening
        // step of the switch 11 sequence.
        if (GetLampMode(0, 29) == 0 && GetLampMode(0, 28) == 0 && GetLampMode(0, 0) == 0) LampOn(0, 29);
        switch (switchNumber) {
        case 1:
        case 2:
            AddPoints(5000);
            break;
        case 3:
        case 18:
            AddPoints(10000);
            if (Lit(0, switchNumber == 3 ? 2 : 1)) Collect();
            break;
        case 4:
            AddPoints(Lit(0, 27) ? 1000 : 100);
            break;
        case 5:
            AddPoints(1000);
            CardSwitch(31, 17);
            break;
        case 6:
            AddPoints(1000);
            CardSwitch(32, 18);
            break;
        case 7:
            AddPoints(1000);
            CardSwitch(33, 19);
            break;
        case 8:
            CardSwitch(30, 20);
            AddPoints(5000);
            break;
        case 9:
        case 15: {
            const int coil = switchNumber == 9 ? 8 : 7;
            AddPoints(100);
            OnSolenoid(coil, 1);
            mSolenoidTimer[coil] = 75;
            break;
        }
        case 10: {
            mKickoutPending = 3;
            if (Lit(0, 34)) {
                AddPoints(100000);
                Goal(5);
            }
            mKickoutBlock = grantholme::kKickoutBlock;
            mSolenoidTimer[10] = 1000;
            // Lamp 35 or 36 doubles both awards: 20,000 points and two bonus steps instead of
            // 10,000 and one.
            const int m = Lit(0, 36) || Lit(0, 35) ? 2 : 1;
            AddPoints(m * 10000);
            AdvanceBonus(m);
            Goal(2);
            break;
        }
        case 11:
            // The first hit moves the light from 29 to 28 and lights 27, which raises switch 4
            // from 100 to 1,000 points. The second lights lamp 0, which doubles the bonus, and
            // later hits leave it lit.
            if (mSwitch11Count <= 0) {
                LampOff(0, 29);
                LampOn(0, 28);
                LampOn(0, 27);
                Goal(3);
            } else if (mSwitch11Count == 1) {
                LampOff(0, 28);
                LampOn(0, 0);
            } else {
                LampOn(0, 0);
            }
            ++mSwitch11Count;
            AddPoints(5000);
            break;
        case 12:
            mKickoutPending = 0;
            AddPoints(10000);
            mSolenoidTimer[2] = 1000;
            AdvanceBonus(1);
            break;
        case 13:
            PairHole(23, 24, 15, 16, 0, 3, 1);
            break;
        case 14:
            PairHole(25, 26, 21, 22, 1, 4, 2);
            break;
        case 16:
        case 17:
            AddPoints(10);
            // The collect light changes sides between switch 18 (lamp 1) and switch 3 (lamp 2);
            // with neither lit there is nothing to move.
            if (Lit(0, 1)) {
                LampOff(0, 1);
                LampOn(0, 2);
            } else if (Lit(0, 2)) {
                LampOff(0, 2);
                LampOn(0, 1);
            }
            break;
        case 19:
            AddPoints(10);
            break;
        default:
            break;
        }
    }
    return CPBTable::SetSwitch(switchNumber, closed);
}

// ---- The reel panel ----

int CPBTableGrantholme::PanelQuads(const ReelHudFrame& f, BitmapQuad* out) {
    const float x0 = f.centredLeft, y0 = f.top;
    // The ball-number reel is placed from the left edge in landscape and from the middle of the
    // screen in portrait.
    const float bx = f.landscape ? f.left + f.F(257) : float(f.width / 2) + f.F(4);
    static const float kStripX[6] = {4, 10, 12, 15, 13, 6};
    BitmapHeader* strip = mHudTextures[1];
    int n = 0;
    for (int i = 0; i < 6; ++i)
        out[n++] = {strip,         kStripX[i], mReelPos[i], 60, 52, x0 + f.F(80 * i + 20),
                    y0 + f.F(135), f.F(48),    f.F(48),     0};
    out[n++] = {
        strip,   86, float(kReelRowsLow[ShownBallNumber()]), 68, 48, bx + f.F(160), y0 + f.F(54), f.F(58),
        f.F(54), 0};
    out[n++] = {mHudTextures[0], 0, 0, 512, 192, x0, y0, f.F(512), f.F(192), 0};
    return n;
}
