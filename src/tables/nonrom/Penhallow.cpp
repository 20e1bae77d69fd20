/*
 * Runs a reel table where nine drop tiles are knocked down in a series of patterns, beside four
 * lamps to collect. OnSwitchClosed turns switches into points, tile flags and collected lamps; a
 * finished pattern or collection moves the pattern lamp on and starts timers, and Update resets or
 * drops the tiles when they end. The lit lamps themselves hold which pattern is current, and
 * mTileDown holds which tiles are down. mOwnSolenoid is set around solenoid calls so that tiles
 * dropped by the table don't score.
 */
#include "tables/nonrom/Penhallow.h"

#include "objects/CPBTile.h"
#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ReelToys.h"

namespace penhallow {

RSID Hud(int item) {
    return (RSID(kHudPackage) << 16) | RSID(item);
}
RSID Sound(int item) {
    return (RSID(kSoundPackage) << 16) | RSID(item);
}

enum { A, B, C, D, E, F, G, H, I };

// The tiles of each pattern lamp that must all be down.
struct Pattern {
    int count;
    int tiles[5];
};
// The index is the pattern lamp, 0 to 4. Lamps 3 and 4 need the same tiles, but for lamp 4
// CheckPattern has the other four dropped beforehand.
const Pattern kPatterns[5] = {
    {2, {D, G}}, {3, {B, E, H}}, {5, {B, C, E, F, H}}, {5, {A, C, E, G, I}}, {5, {A, C, E, G, I}},
};

const PBCallbackSetEntry kToys[] = {{kCBPenhallowScoreWheel, ReelToys_ScoreWheelPenhallow}};

const ReelTableProfile kProfile = {
    kTableId, "CPBTablePenhallow", kReelRowsHigh, 0, 1, CPBReelTable::kSharedHeadTracking, kToys, 1,
};

} // namespace penhallow

CPBTablePenhallow::CPBTablePenhallow(int tableId) : CPBReelTable(tableId, penhallow::kProfile) {}

void CPBTablePenhallow::AddScore(int32_t points) {
    using namespace penhallow;
    const uint64_t before = CurrentScore();
    if (points == 10)
        PlayChime(Sound(0));
    else if (points == 100)
        PlayChime(Sound(1));
    else if (points == 500)
        PlayChime(Sound(2));
    else if (points == 1000 || points == 1110 || (points >= 2000 && points <= 4000))
        PlayChime(Sound(3));
    else if (points == 5000)
        PlayChime(Sound(4));
    CheckScoreGoals(before + uint64_t(int64_t(points)), mScoreAtBallStart, {80000, 199990, 20000, 70000});
    HudAddScore(points);
}

void CPBTablePenhallow::PulseSolenoid(int n) {
    // The flag lasts only for this call, so it withholds points just for tile switches that close
    // inside it.
    mOwnSolenoid = 1;
    CPBReelTable::PulseSolenoid(n);
    mOwnSolenoid = 0;
}

void CPBTablePenhallow::AdvancePattern() {
    // Moves one step along lamps 0 to 4; a three-ball game goes from 2 straight to 4, where the
    // series stays. The else chain is needed: separate tests would see the lamp just lit and run
    // through several steps in one call.
    if (LampLit(0, 0)) {
        LampOff(0, 0);
        LampOn(0, 1);
        LampOn(1, 16);
        LampOn(0, 5);
        LampOn(0, 7);
        Goal(2);
    } else if (LampLit(0, 1)) {
        LampOff(0, 1);
        LampOn(0, 2);
    } else if (LampLit(0, 2)) {
        LampOff(0, 2);
        LampOn(0, ThreeBallGame() ? 4 : 3);
    } else if (LampLit(0, 3)) {
        LampOff(0, 3);
        LampOn(0, 4);
    }
}

void CPBTablePenhallow::CheckPattern() {
    int lamp = -1;
    // The lowest lit lamp decides. A three-ball game starts with lamps 0 and 1 both lit, so D and
    // G still come first.
    for (int l = 0; l <= 3 && lamp < 0; ++l)
        if (LampLit(0, l)) lamp = l;
    if (lamp < 0 && LampLit(0, 4)) lamp = 4;
    if (lamp < 0) return;
    const penhallow::Pattern& pattern = penhallow::kPatterns[lamp];
    for (int i = 0; i < pattern.count; ++i)
        if (!mTileDown[pattern.tiles[i]]) return;
    AddScore(5000);
    if (lamp == 4) {
        mPreDropTimer = 1000;
        mResetTimer = 500;
        Goal(7);
        return;
    }
    // In these cases the next lamp is 4, so its pre-drop is started here.
    if (lamp == 3 || (ThreeBallGame() && lamp == 2)) mPreDropTimer = 1000;
    mResetTimer = 500;
    AdvancePattern();
}

void CPBTablePenhallow::CompleteCollect() {
    // Four collected lamps count as a finished pattern whichever tiles are down, and then lamps 11
    // to 14 are offered again.
    if (mCollectCount != 4) return;
    if (LampLit(0, 4))
        mPreDropTimer = 1000;
    else
        AdvancePattern();
    mResetTimer = 500;
    Goal(5);
    for (int lamp : {9, 6, 10, 8}) LampOff(0, lamp);
    mCollectCount = 0;
    for (int lamp = 11; lamp <= 14; ++lamp) LampOn(0, lamp);
}

void CPBTablePenhallow::UnlitCollect() {
    AddScore(ThreeBallGame() ? 5000 : 500);
}

void CPBTablePenhallow::CollectPair(int lamp, int lit, int partner, int partnerLit) {
    AddScore(5000);
    ++mCollectCount;
    ResetLamp(0, lamp, 1);
    LampOn(0, lit);
    // A three-ball game takes both outer lamps in one hit, counting two but paying 5000 once.
    // Lamps 12 and 13 add one each, so the count still lands exactly on 4.
    if (ThreeBallGame()) {
        ++mCollectCount;
        ResetLamp(0, partner, 1);
        LampOn(0, partnerLit);
    }
    CompleteCollect();
}

void CPBTablePenhallow::OnSwitchClosed(int w) {
    using namespace penhallow;
    // Each collected lamp adds 1000 to a tile: none gives 1000, three give 4000.
    const int32_t tileValue = (mCollectCount + 1) * 1000;
    if (w >= 1 && w <= 10) {
        AddScore(10);
        return;
    }
    if (w >= 11 && w <= 19) {
        // Recorded even when a solenoid dropped the tile; only the points are withheld.
        mTileDown[w - 11] = 1;
        if (!mOwnSolenoid) AddScore(tileValue);
        CheckPattern();
        return;
    }
    switch (w) {
    case 20:
        PulseSolenoid(kSolSwitch20);
        if (LampLit(1, 16)) AddScore(1000);
        break;
    case 21:
    case 22:
        PulseSolenoid(kSolSwitches21And22);
        AddScore(100);
        break;
    case 23:
    case 26:
        if (LampLit(0, w == 23 ? 6 : 8)) {
            AddScore(5000);
            Goal(6);
        } else {
            AddScore(500);
        }
        break;
    case 24:
    case 25:
        AddScore(LampLit(0, w == 24 ? 5 : 7) ? 1000 : 100);
        break;
    case 27:
    case 28:
        if (LampLit(0, w == 27 ? 9 : 10)) {
            AddScore(1000);
            Goal(1);
        } else {
            AddScore(100);
        }
        break;
    case 29:
        if (LampLit(0, 11))
            CollectPair(11, 9, 14, 10);
        else
            UnlitCollect();
        break;
    case 32:
        if (LampLit(0, 14))
            CollectPair(14, 10, 11, 9);
        else
            UnlitCollect();
        break;
    case 30:
    case 31: {
        const int lamp = w == 30 ? 12 : 13;
        if (!LampLit(0, lamp)) {
            UnlitCollect();
            break;
        }
        AddScore(5000);
        ++mCollectCount;
        ResetLamp(0, lamp, 1);
        if (w == 31) Goal(0);
        // Lamp 6 or 8 raises switch 23 or 26 from 500 to 5000. It must be lit before
        // CompleteCollect, which turns both off on the fourth lamp.
        LampOn(0, w == 30 ? 6 : 8);
        CompleteCollect();
        break;
    }
    default:
        break;
    }
}

int CPBTablePenhallow::Update() {
    using namespace penhallow;
    StepScoreReels();
    ShowBallLamps(kGroupBallLamps, 17);
    if (!CPBTable::Update()) return 0;
    CountDown(mReels.stepTimer);
    StepReleaseTimers(1, 5);
    if (CountDown(mPreDropTimer)) {
        mOwnSolenoid = 1;
        OnSolenoid(kSolTilePreDrop, 1);
        mRelease[kSolTilePreDrop] = kReelPulseMs;
        mOwnSolenoid = 0;
        for (int t : {B, D, F, H}) mTileDown[t] = 1;
    }
    if (CountDown(mResetTimer)) {
        PlayChime(Sound(6));
        mOwnSolenoid = 1;
        OnSolenoid(kSolTileReset, 1);
        mRelease[kSolTileReset] = kReelPulseMs;
        mOwnSolenoid = 0;
        // Cleared after the solenoid call, so a tile switch closing during it can't leave a flag
        // set.
        for (int32_t& down : mTileDown) down = 0;
    }
    StepGameState();
    return 1;
}

int CPBTablePenhallow::Init() {
    if (!CPBTable::Init()) return 0;
    return InitRules();
}

int CPBTablePenhallow::InitRules() {
    using namespace penhallow;
    mBackglass = Bitmap(Hud(0));
    mReelStrip = Bitmap(Hud(1));
    mPlate = Bitmap(Hud(8));
    // kDropTiles must follow the order of mTileDown, because RestorePlayerState pairs the two by
    // index.
    for (int i = 0; i < kTiles; ++i) mTiles[i] = FindTile(kDropTiles[i]);
    SetObjectTexture(kBackglass, kBackglassTexture);
    return 1;
}

int CPBTablePenhallow::StartNewGame(int start) {
    mOwnSolenoid = 0;
    CPBTable::StartNewGame(start);
    ClearPlayerBlocks();
    Cabinet_ArmCoinPulses(gNumPlayers);
    for (int32_t& timer : mRelease) timer = 0;
    mReels.stepTimer = mPreDropTimer = mResetTimer = 0;
    mReels.settled = 0;
    ClearReels();
    for (int lamp : {11, 12, 13, 14, 0}) LampOn(0, lamp);
    LampOn(1, 15);
    // A three-ball game starts with lamps 1, 5, 7 and 16 lit, which otherwise wait for the first
    // pattern step.
    for (int lamp : {1, 5, 7}) {
        if (ThreeBallGame())
            LampOn(0, lamp);
        else
            LampOff(0, lamp);
    }
    for (int lamp : {2, 3, 4, 6, 8, 9, 10}) LampOff(0, lamp);
    if (ThreeBallGame())
        LampOn(1, 16);
    else
        LampOff(1, 16);
    mCollectCount = 0;
    for (int32_t& down : mTileDown) down = 0;
    SaveAllPlayers();
    StopAllSounds();
    mGameState = kPBGameSetUp;
    mReels.fast = 1;
    return 1;
}

int CPBTablePenhallow::SavePlayerState(int player) {
    if (player < 0 || player >= kPBPlayers) return 1;
    // RestorePlayerState relies on this layout: word 0 is the count, 1 to 15 are lamps 0 to 14, 16
    // and 17 are lamps 15 and 16, and tiles start at 18.
    PutWord(player, 0, mCollectCount);
    for (int lamp = 0; lamp <= 14; ++lamp) PutWord(player, 1 + lamp, LampWord(0, lamp));
    PutWord(player, 16, LampWord(1, 15));
    PutWord(player, 17, LampWord(1, 16));
    for (int t = 0; t < penhallow::kTiles; ++t) PutWord(player, 18 + t, mTileDown[t]);
    return 1;
}

int CPBTablePenhallow::RestorePlayerState(int player) {
    if (player < 0 || player >= kPBPlayers) return 1;
    mCollectCount = GetWord(player, 0);
    for (int lamp = 0; lamp <= 14; ++lamp) RestoreLamp(0, lamp, GetWord(player, 1 + lamp));
    RestoreLamp(1, 15, GetWord(player, 16));
    RestoreLamp(1, 16, GetWord(player, 17));
    for (int t = 0; t < penhallow::kTiles; ++t) {
        mTileDown[t] = GetWord(player, 18 + t);
        RestoreTile(mTiles[t], mTileDown[t]);
    }
    return 1;
}

int CPBTablePenhallow::DrawHud() {
    using namespace penhallow;
    CPBTable::DrawHud();
    ReelHudFrame f;
    if (!HudFrameNow(&f)) return 1;
    const float X0 = f.centredLeft, T = f.top;
    static const int kReelX[kReelCount] = {0, 63, 127, 190, 254};
    for (int k = 0; k < kReelCount; ++k)
        Quad(mReelStrip, 15, mReels.shown[k], 48, 47, X0 + f.F(116 + kReelX[k]), T + f.F(20), f.F(31),
             f.F(44));
    Quad(mBackglass, 0, 0, 512, 128, X0, T, f.F(512), f.F(128));
    // The award plate lights in the backglass's free corner, right of the ball number: clear of the
    // title below the reels.
    if (CurrentScore() >= 100000) Quad(mPlate, 0, 0, 110, 33, X0 + f.F(392), T + f.F(79), f.F(110), f.F(33));
    // Fetched on each draw because the picture follows the ball number. Item 8 is the award plate,
    // so a number of 6 would show that instead.
    mBallPicture = Bitmap(Hud(2 + HudBallNumber()));
    Quad(mBallPicture, 0, 0, 32, 32, X0 + f.F(348), T + f.F(76), f.F(32), f.F(32));
    return 1;
}
