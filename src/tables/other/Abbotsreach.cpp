/*
 * Layers one table's sounds, goals and score roll-over counting on a two-place-trough base class
 * that runs the ROM. Lamps lit by the ROM are the main input: they select the bonus sound, pick
 * among variants of a switch's sound and decide whether a shot earns a goal. Switch closures reach
 * CheckForGoals as numbers from zero up, while a negative argument runs its timed part, which
 * refreshes the lamp timers that later closures read. The roll-over counter is a static callback
 * that works only while mArmed is set, which a switch closure does and a launch undoes. Most
 * overrides do their own small step and then hand over to the base.
 */
#include "tables/other/Abbotsreach.h"

#include "boards/Mpu35Board.h"
#include "emu/core/EmuHW.h"
#include "objects/CPBTile.h"
#include "platform/FrameTiming.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"
#include "table/TableSound.h"

#include <algorithm>

namespace abbotsreach {

constexpr RSID kPackage = 0x1553;
constexpr uint8_t kDipFactory[4] = {0xA2, 0x62, 0x1F, 0xD0};
// The constructor and Profile() both use this one row, so the base and outside callers get the
// same settings.
constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableAbbotsreach",
            .tableId = 106,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 3),
            .emuSamples = 5464,
            .tiltThreshold = 3.5f,
            .ejectHoldoff = 500,
            .rollovers = kRollover1M | kRollover10M,
            .flasherSmoothing = 1,
            .patchSoundRows = TwoPlaceTrough_PatchRows,
            .switchGoals = 1},
    .detector = kDetectLamps,
    .lamps = {.tilt = 51, .gameOver = 50, .heldUpdates = 30},
    .forms = kOtherPlayersHook | kOtherTroughStep,
    .presses = {.firstDelay = 30, .gaps = {180, 90, 90}, .length = 150, .addPlayersDelay = 420},
    .dipFactory = kDipFactory,
};

constexpr uint32_t kSoundPackage = 0x1555;
constexpr RSID kDisplayTexture = RomRsid(0x154E, 0x30);
constexpr int kNewGameItem = 11, kTiltItem = 236, kNoBonusItem = 6;
constexpr const char* kTileNames[3] = {"TileAA", "TileAB", "TileAC"};
// The launch area: ball 0 inside it does not arm the roll-over counting.
constexpr CVector3 kLaunchCentre = {1616.0f, -1525.0f, 8.0f};
// The square of 322, compared with a squared distance so no square root is needed.
constexpr float kLaunchRadiusSq = 103684.0f;

void PlayItem(int item) {
    if (item >= 0) TableSound_PlayResource(RomRsid(kSoundPackage, uint32_t(item)), uint32_t(TableSound_EffectsVolume()));
}

// Stops at zero: 10 ms left and a 16 ms frame give 0, not -6, so a test for above zero is enough
// to tell whether a timer runs.
void CountDown(int32_t& ms) {
    if (ms > 0) ms = std::max(0, ms - gFrameTimeMs);
}

// The first lit lamp of the list gives its value; `none` when none is lit.
int FirstLit(std::initializer_list<std::pair<int, int>> lampValues, int none) {
    // List order is priority, so callers put the highest value first. With lamps 22 and 20 both
    // lit, the multiplier list gives 5, not 2.
    for (const auto& [lamp, value] : lampValues)
        if (CPBTable::IsLampOn(lamp)) return value;
    return none;
}

} // namespace abbotsreach

// The id argument is ignored; the profile supplies it. The score callback is installed here and
// taken out by the destructor.
CPBTableAbbotsreach::CPBTableAbbotsreach(int) : CPBTwoPlaceTroughTable(abbotsreach::kProfile) {
    gTableScoreTracker = TrackPlayerScore;
}

const RomTableProfile& CPBTableAbbotsreach::Profile() {
    return abbotsreach::kProfile.rom;
}

CPBTableAbbotsreach::~CPBTableAbbotsreach() {
    // Cleared only if it is still this class's callback, so a tracker installed since by another
    // table survives.
    if (gTableScoreTracker == TrackPlayerScore) gTableScoreTracker = nullptr;
}

int CPBTableAbbotsreach::OnInit() {
    using namespace abbotsreach;
    for (int i = 0; i < 3; ++i) mTiles[i] = FindObject(kTileNames[i]);
    OtherBoard_FullLight(*this);
    SetObjectTexture("VisibleDMD", 1, kDisplayTexture);
    return 1;
}

bool CPBTableAbbotsreach::TilesDown() const {
    for (CPBTableObject* object : mTiles) {
        // The cast also yields null for an object that is not a tile, which then counts as not
        // down. State 1 is the only one treated as standing.
        const auto* tile = dynamic_cast<const CPBTile*>(object);
        // A missing tile is never down.
        if (!tile || tile->mState == 1) return false;
    }
    return true;
}

int CPBTableAbbotsreach::Update() {
    const uint8_t gi = gTilted ? 0 : 8;
    for (uint8_t& byte : EMUIO.GI) byte = gi;
    const int lit = gTilted ? 0 : 1;
    for (int lamp = 60; lamp <= 63; ++lamp) SetLampState(0, lamp, lit, 0);
    SetLampState(2, 0, lit, 0);
    return CPBTwoPlaceTroughTable::Update();
}

void CPBTableAbbotsreach::OnNewGame() {
    abbotsreach::PlayItem(abbotsreach::kNewGameItem);
}

void CPBTableAbbotsreach::OnFrame() {
    FollowMultiball();
}

void CPBTableAbbotsreach::FollowGameState() {
    // The base call may change gTilted, so the value from before it is kept; the sound then plays
    // once at the change, not throughout the tilt.
    const int wasTilted = gTilted;
    CPBTwoPlaceTroughTable::FollowGameState();
    if (!wasTilted && gTilted) abbotsreach::PlayItem(abbotsreach::kTiltItem);
    if (EmuHW.MachineGameOver) {
        Mpu35_WriteDigits(569, 0, 2);
        Mpu35_WriteDigits(725, 0, 2);
    }
}

int CPBTableAbbotsreach::OnSolenoid(int solenoid, int state) {
    // Each eject restarts the tilt-lamp count, so updates counted before it do not add to those
    // after.
    if (solenoid == mTroughEjectSolenoid && state == 1) mTiltLampCount = 0;
    return CPBTwoPlaceTroughTable::OnSolenoid(solenoid, state);
}

// The backbox lamps add up to the bonus: one of the tens lamps 10 to 12, ten more for lamp 9, and
// one of the units lamps 0 to 8. Lamps 20, 10 and 4 give multiplier 2 and bonus 25, hence item 24
// + 87 = 111.
int CPBTableAbbotsreach::BonusSoundItem(int* bonus, int* multiplier) const {
    using abbotsreach::FirstLit;
    const int m = FirstLit({{22, 5}, {21, 3}, {20, 2}}, 1);
    int b = FirstLit({{12, 40}, {11, 30}, {10, 20}}, 0) + (IsLampOn(9) ? 10 : 0) +
            FirstLit({{8, 9}, {7, 8}, {6, 7}, {5, 6}, {4, 5}, {3, 4}, {2, 3}, {1, 2}, {0, 1}}, 0);
    *multiplier = m;
    *bonus = b;
    if (b == 0) return abbotsreach::kNoBonusItem;
    // Multiplied bonuses have no use for the first item of their block, so 1 plays as 2. The
    // caller's bonus was stored earlier and stays 1.
    if (b == 1 && m > 1) b = 2;
    const int base = m == 1 ? 38 : m == 2 ? 87 : m == 3 ? 136 : 185;
    return b - 1 + base;
}

int CPBTableAbbotsreach::OnBallDrained(CPBBallBase* ball) {
    mMultiball = 0;
    int b = 0, m = 0;
    abbotsreach::PlayItem(BonusSoundItem(&b, &m));
    if (!gTilted && m == 5 && b >= 49) Goal(9);
    return CPBTwoPlaceTroughTable::OnBallDrained(ball);
}

int CPBTableAbbotsreach::LaunchBall(CPBBallBase* ball) {
    // A ball being launched disarms the roll-over counting until a switch closes.
    mArmed = 0;
    return CPBTwoPlaceTroughTable::LaunchBall(ball);
}

// Item 0 is a real sound, so -1 marks silence and PlayItem skips it. Switches 17 to 19 and 24 fall
// to the default because CheckForGoals plays their sounds itself.
int CPBTableAbbotsreach::SwitchSoundItem(int s) const {
    using abbotsreach::FirstLit;
    switch (s) {
    case 1:
        return 10;
    case 2:
        return 9;
    case 3:
        return 8;
    case 4:
        return 7;
    case 22:
    case 23:
        return 31;
    case 26:
        return 35;
    case 27:
        return 0;
    case 28:
        // The timers stand in for the lamps, so a lamp that went out just before the closure still
        // counts. Lamp 17 wins over lamp 57.
        return mLamp17Ms > 0 ? 31 : mLamp57Ms > 0 ? 37 : 36;
    case 29:
    case 30:
        return 5;
    case 31:
        return 3;
    case 32:
        if (IsLampOn(59)) return 18;
        if (IsLampOn(58)) return FirstLit({{47, 16}, {46, 15}, {45, 14}, {44, 13}}, 12);
        return FirstLit({{47, 21}, {46, 20}, {45, 19}}, 17);
    case 33:
        return 34;
    case 34:
        return 2;
    case 35:
    case 36:
        return 33;
    case 37:
    case 38:
    case 39:
    case 40:
        return 24;
    default:
        return -1;
    }
}

void CPBTableAbbotsreach::CheckForGoals(int argument) {
    using namespace abbotsreach;
    if (argument >= 0) {
        // The switch's sounds (two for the drop targets and switch 24), its goals, the arming.
        PlayItem(SwitchSoundItem(argument));
        if (argument >= 17 && argument <= 19) {
            PlayItem(29);
            // The tiles are tested as the switch closes, so the last one must already have left
            // state 1. With none of lamps 13 to 16 lit, no bank sound follows.
            if (TilesDown()) PlayItem(FirstLit({{16, 28}, {15, 27}, {14, 26}, {13, 25}}, -1));
        } else if (argument == 24) {
            PlayItem(23);
            if (mLamp18Ms > 0) PlayItem(38);
        }
        if (!gTilted) {
            if (argument == 24) {
                Goal(0);
                if (mLamp18Ms > 0) Goal(7);
            }
            if (argument == 28) Goal(1);
            if (argument == 33 && IsLampOn(48) && IsLampOn(52) && IsLampOn(53) && IsLampOn(54) && IsLampOn(55))
                Goal(2);
            if (argument == 2) Goal(3);
            if (argument == 32 && IsLampOn(59)) Goal(5);
            if (argument >= 17 && argument <= 19 && IsLampOn(39) && TilesDown()) Goal(6);
            if (argument == 31 && IsLampOn(31)) Goal(8);
        }
        mArmed = 1;
        return;
    }
    // While tilted, the held goal and the lamp timers stand still, neither refilled nor run down.
    if (gTilted) return;
    // Lamp 10 lit for more than 240 updates.
    HeldGoal(4, IsLampOn(10), 241);
    // Refilled on each pass while the lamp is lit, so it runs down only after the lamp goes out
    // and keeps goal 7 open for about a second.
    if (IsLampOn(18)) mLamp18Ms = 1000;
    if (IsLampOn(57)) mLamp57Ms = 200;
    if (IsLampOn(17)) mLamp17Ms = 200;
    for (int32_t* ms : {&mLamp18Ms, &mLamp57Ms, &mLamp17Ms}) CountDown(*ms);
}

// Clearing the lamp timers keeps a lamp seen before the reset from earning a goal or choosing a
// sound after it.
void CPBTableAbbotsreach::ResetOwnGoals() {
    mTiltLampCount = mGameOverLampCount = 0;
    mLamp18Ms = mLamp17Ms = mLamp57Ms = 0;
    mMultiball = 0;
}

void CPBTableAbbotsreach::TrackPlayerScore(uint64_t score) {
    // A static callback has no object, so the table is found through the global; a current table
    // of another class is ignored.
    auto* table = dynamic_cast<CPBTableAbbotsreach*>(gCurrentTable);
    if (!table) return;
    const int player = table->mCurrentPlayer >= 0 && table->mCurrentPlayer < 4 ? table->mCurrentPlayer : 0;
    bool inLaunchArea = false;
    if (table->mBallCount > 0 && table->mBalls[0]) {
        const CVector3 d = table->mBalls[0]->GetPosition() - abbotsreach::kLaunchCentre;
        inLaunchArea = d.Dot(d) < abbotsreach::kLaunchRadiusSq;
    }
    if (inLaunchArea) {
        table->mArmed = 0;
        return;
    }
    // Scores up to 1000 are dropped without being stored, so the previous score stays as it was.
    if (!table->mArmed || score <= 1000) return;
    uint64_t& previous = table->mPrevScores[player];
    // A fall counts only from above 600,000 to below 400,000: 990,000 to 12,000 is a roll-over,
    // 700,000 to 500,000 is not. Either way the new score becomes the one to compare with.
    if (score < previous && previous > 600000 && score < 400000) ++table->mScoreRollovers[4][player];
    previous = score;
}
