/*
 * Supplies the shared play logic of reel-scored tables, with the emulation marked as not running.
 * Closed switches go to a normal or a tilted handler before the core sees them. A ball's life runs
 * through mGameState: LaunchNextBall puts it in play, DrainToBallEnd marks it drained, and
 * StepGameState, called repeatedly, waits for the ball change and begins the next ball unless the
 * game has ended. StepScoreReels moves the shown reels toward the current player's score over many
 * calls and keeps a settled flag. State that belongs to a player is stored as 32-bit words in that
 * player's tableState block, and the remaining helpers cover lamps, tiles, ball tracking and the
 * HUD layout.
 */
#include "tables/common/ReelTable.h"

#include "tables/common/TableForms.h"

#include "engine/ResourceArchive.h"
#include "objects/CPBTile.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "platform/RendererApi.h"
#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/FrontEndValues.h"

#include <cstring>

// Entry n is the row at which a reel shows digit n. The last entry lies past digit 9 and is never
// shown: a reel that reaches it goes back to row 0.
const int32_t kReelRowsHigh[kReelRows] = {5, 51, 96, 142, 187, 233, 278, 324, 369, 414, 460};
const int32_t kReelRowsLow[kReelRows] = {0, 45, 92, 136, 182, 229, 274, 320, 365, 409, 455};

namespace reel_table {

uint8_t* Block(int player) {
    // Null for a player out of range; PutWord and GetWord rely on it.
    if (player < 0 || player >= kPBPlayers) return nullptr;
    return CPBPlayerInfo::Instance()->mPlayers[player].tableState;
}

} // namespace reel_table

CPBReelTable::CPBReelTable(int tableId, const ReelTableProfile& profile)
    : CPBTable(tableId), mProfile(profile) {
    // Without a toy list the count is forced to 0, whatever the profile's toyCount holds.
    PBCallbackSet_Register(profile.toys, profile.toys ? profile.toyCount : 0);
    // The member and the global are set together from the profile, so both name the same table.
    mTableId = profile.tableId;
    gCurrentTableId = profile.tableId;
    mEmulationRunning = 0;
    // A table without presets of its own keeps the core's.
    for (int t = 0; profile.headTracking && t < kPBHeadTrackPresets; ++t) {
        mHeadTracking[t].first = profile.headTracking[0][t];
        mHeadTracking[t].second = profile.headTracking[1][t];
    }
}

// ---------------------------------------------------------------------------------------------
// Switches, ball change, light levels
// ---------------------------------------------------------------------------------------------

int CPBReelTable::SetSwitch(int switchNumber, int closed) {
    // Only a closing reaches the rules; an opening goes straight to the core. The rules run first,
    // so the core has not yet been told of this closing when a handler looks.
    if (closed == 1) {
        if (gTilted)
            OnSwitchClosedTilted(switchNumber);
        else
            OnSwitchClosed(switchNumber);
    }
    return CPBTable::SetSwitch(switchNumber, closed);
}

// Answers 1 only when the ball change was carried out. StepGameState asks again after a 0, and
// confirm is not used: the core is always given 1.
int CPBReelTable::OnBallLost(int confirm) {
    if (gBallLostHoldoff > 0) {
        gBallLostHoldoff -= gFrameTimeMs;
        // The call that uses up the hold-off still answers 0: with 20 ms left and 16 ms frames,
        // two calls wait and the third goes on to BallChangeReady.
        return 0;
    }
    if (!BallChangeReady()) return 0;
    CPBTable::OnBallLost(1);
    return 1;
}

float CPBReelTable::GetLightLevel(int kind, int index) {
    // Only kind 0 has a light group; other kinds pass 0 and LightGroupOf is not asked.
    return TableForm_LightLevelRules(this, kind, index, kind == 0 ? LightGroupOf(index) : 0);
}

// ---------------------------------------------------------------------------------------------
// Lamps
// ---------------------------------------------------------------------------------------------

void CPBReelTable::LampOn(int group, int lamp) {
    TableForm_SetLampState(TableForm_LampAt(*this, group, lamp), kPBLampOn);
}

void CPBReelTable::LampOff(int group, int lamp) {
    TableForm_SetLampState(TableForm_LampAt(*this, group, lamp), kPBLampOff);
}

bool CPBReelTable::LampLit(int group, int lamp) {
    // Any mode other than 1 counts as not lit, so ToggleLamp switches such a lamp on.
    return GetLampMode(group, lamp) == 1;
}

void CPBReelTable::ToggleLamp(int group, int lamp) {
    if (LampLit(group, lamp))
        LampOff(group, lamp);
    else
        LampOn(group, lamp);
}

int32_t CPBReelTable::LampWord(int group, int lamp) {
    const CPBLampBase* l = TableForm_LampAt(*this, group, lamp);
    // A missing lamp gives -1, which RestoreLamp treats as off and SetLampModeWord does not store.
    return l ? int32_t(l->state) : -1;
}

void CPBReelTable::RestoreLamp(int group, int lamp, int32_t word) {
    // Keeps on and off only: a saved word such as 3 comes back as off. SetLampModeWord brings back
    // the full state.
    if (word == 1)
        LampOn(group, lamp);
    else
        LampOff(group, lamp);
}

void CPBReelTable::SetLampModeWord(int group, int lamp, int32_t word) {
    CPBLampBase* l = TableForm_LampAt(*this, group, lamp);
    if (!l) return;
    // A word outside 0 to 11 is ignored, but the lamp's present state is still applied again.
    if (word >= 0 && word <= 11) l->state = uint8_t(word);
    l->ApplyState();
}

// ---------------------------------------------------------------------------------------------
// Score reels
// ---------------------------------------------------------------------------------------------

void CPBReelTable::ClearReels() {
    // Only the shown rows are cleared; the position counters stay, and StepScoreReels goes on from
    // them.
    for (float& row : mReels.shown) row = 0.0f;
}

// Each reel compares its shown row with the row of its digit and, when they differ, takes one step
// forward, never back. From position 0 with kReelRowsHigh, digit 3 takes four steps: 5, 51, 96,
// 142. Nothing here counts stepTimer down, so the caller's side must do it.
void CPBReelTable::StepScoreReels() {
    const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
    uint64_t score = CPBPlayerInfo::Instance()->GetScore(player);
    // A reelCap of 0 means no cap. The cap changes only what the reels show, not the stored score.
    if (mProfile.reelCap && score > mProfile.reelCap) score = mProfile.reelCap;
    const int32_t* rows = mProfile.reelRows;
    const int32_t wrapRow = rows[kReelRows - 1];
    const bool fastVariant = mProfile.fastReset != 0;
    // A reel away from its digit keeps the reels unsettled also while the step timer runs, so
    // that the ball never changes between two steps of a reel.
    mReels.settled = 1;
    bool stepped = false;
    uint64_t divisor = 1;
    // Limits the work to the rightmost mReelPlaces reels; 0 or a value out of range uses them all.
    const int lowest = mReelPlaces > 0 && mReelPlaces < kReelCount ? kReelCount - mReelPlaces : 0;
    // The last reel holds the units, so divisor grows as k falls: for 1230 the digits come out as
    // 0, 3, 2, 1.
    for (int k = kReelCount - 1; k >= lowest; --k, divisor *= 10) {
        const int digit = int((score / divisor) % 10);
        // Comparing floats for equality holds because shown is always set from these same integers
        // or to 0.
        if (mReels.shown[k] == float(rows[digit])) continue;
        mReels.settled = 0;
        if (mReels.stepTimer >= 1) continue;
        stepped = true;
        int32_t& position = mReels.position[k];
        // position indexes rows directly, so a value out of range starts again at 0.
        if (position < 0 || position >= kReelRows) position = 0;
        const int32_t r = rows[position];
        if (r < wrapRow) {
            mReels.shown[k] = float(r);
            ++position;
            // Starting the timer inside the loop blocks the reels further left in this pass, so
            // normal play moves one reel at a time, units first. In a fast run the timer waits
            // until after the loop and all wrong reels step together.
            if (!(fastVariant && mReels.fast)) mReels.stepTimer = kReelStepMs;
        } else {
            mReels.shown[k] = 0.0f;
            position = 0;
            // With fastReset set, the wrap itself starts no wait, so a reel further left may still
            // step in this pass.
            if (!fastVariant) mReels.stepTimer = kReelStepMs;
        }
    }
    if (fastVariant && mReels.fast) {
        if (stepped)
            mReels.stepTimer = kReelStepMs;
        else if (mReels.stepTimer < 1)
            mReels.fast = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Solenoids and timers
// ---------------------------------------------------------------------------------------------

bool CPBReelTable::CountDown(int32_t& timer) {
    if (timer <= 0) return false;
    timer -= gFrameTimeMs;
    if (timer >= 1) return false;
    timer = 0;
    return true;
}

void CPBReelTable::PulseSolenoid(int n) {
    OnSolenoid(n, 1);
    // Another pulse before the release restarts the time. A number without a timer is still
    // switched on, but StepReleaseTimers will not switch it off.
    if (n >= 0 && n < kReelReleaseTimers) mRelease[n] = kReelPulseMs;
}

// Both ends are included. Call it once per update for a range, since each call takes a whole frame
// time off the timers.
void CPBReelTable::StepReleaseTimers(int first, int last) {
    for (int n = first; n <= last && n < kReelReleaseTimers; ++n)
        if (CountDown(mRelease[n])) OnSolenoid(n, 0);
}

// ---------------------------------------------------------------------------------------------
// Game flow
// ---------------------------------------------------------------------------------------------

int32_t CPBReelTable::CurrentBallsLeft() {
    return CPBPlayerInfo::Instance()->GetBallsLeft(mCurrentPlayer >= 0 && mCurrentPlayer < 4 ? mCurrentPlayer
                                                                                             : 0);
}

void CPBReelTable::ShowBallLamps(int group, int first) {
    // All five are cleared first, so lamps of an earlier ball or a longer game do not stay lit.
    for (int i = 0; i < 5; ++i) LampOff(group, first + i);
    const int32_t left = CurrentBallsLeft();
    // Lamps light up to the ball number: in a five-ball game 5 left lights one lamp and 2 left
    // lights four. Any other length counts as three balls, and 6 left in a five-ball game lights
    // none.
    int32_t n = BallsPerGame() == 5 ? 6 - left : 4 - left;
    const int32_t most = BallsPerGame() == 5 ? 5 : 3;
    if (n > most) n = most;
    for (int i = 0; i < n; ++i) LampOn(group, first + i);
}

int32_t CPBReelTable::HudBallNumber() {
    if (mGameState == kPBGameNone) return 1;
    const int32_t left = CurrentBallsLeft();
    const int32_t most = BallsPerGame() == 5 ? 5 : 3;
    int32_t b = BallsPerGame() == 5 ? 6 - left : 4 - left;
    // Unlike the lamps, the number never falls below 1, so 6 left in a five-ball game still reads
    // as ball 1.
    if (b < 1) b = 1;
    if (b > most) b = most;
    return b;
}

int CPBReelTable::DrainToBallEnd() {
    // Set before the core's call, so anything the core triggers already sees the drained state.
    mGameState = kPBGameBallDrained;
    return CPBTable::OnBallDrained(nullptr);
}

int CPBReelTable::LaunchNextBall(uint64_t* scoreAtBallStart) {
    LaunchBall(nullptr);
    // The starting score that CheckScoreGoals later subtracts; pass null when the table does not
    // need it.
    if (scoreAtBallStart) *scoreAtBallStart = CurrentScore();
    mGameState = kPBGameBallInPlay;
    return 1;
}

void CPBReelTable::StepGameState() {
    if (mGameState == kPBGameBallDrained) {
        // A 0 keeps the drained state for another try on the next call. OnBallLost may also end
        // the game, and the second test keeps that end from being overwritten with set-up.
        if (OnBallLost(1) && mGameState != kPBGameNone) mGameState = kPBGameSetUp;
        return;
    }
    // BeginBall is called again on each step until the state moves on, as LaunchNextBall makes it
    // do.
    if (mGameState == kPBGameSetUp) BeginBall(1);
}

int CPBReelTable::CommonGameOver(int a) {
    // The state and the running flag are down before EndGame, so code it calls finds no game in
    // progress.
    mGameState = kPBGameNone;
    gGameRunning = 0;
    EndGame(0);
    return a;
}

void CPBReelTable::ClearPlayerBlocks() {
    for (int p = 0; p < kPBPlayers; ++p)
        std::memset(reel_table::Block(p), 0, sizeof CPBPlayerInfo::Instance()->mPlayers[p].tableState);
}

void CPBReelTable::StopAllSounds() {
    if (CSoundManager* manager = TableSound_GetManager()) manager->StopAll();
}

void CPBReelTable::SaveAllPlayers() {
    for (int p = 0; p < kPBPlayers; ++p) SavePlayerState(p);
}

void CPBReelTable::PlayChime(RSID rsid) {
    TableSound_PlayResource(rsid, uint32_t(TableSound_EffectsVolume()));
}

void CPBReelTable::HudAddScore(int32_t points) {
    // Widened with its sign: -10 becomes 2^64 - 10, which takes 10 away in unsigned 64-bit
    // addition.
    mScoreHud.AddScore(static_cast<uint64_t>(static_cast<int64_t>(points)));
}

void CPBReelTable::CheckScoreGoals(uint64_t after, uint64_t scoreAtBallStart, const ScoreGoalLevels& levels) {
    // Goals 4 and 9 exclude each other: a score at or above top gives 9 only, even though it is
    // past level4 too.
    if (after < levels.top) {
        if (after >= levels.level4) Goal(4);
    } else {
        Goal(9);
    }
    // Signed, so a score below the starting one gives a negative gain, not a huge one. Goals 3 and
    // 8 are tested separately and one call can give both.
    const int64_t thisBall = int64_t(after - scoreAtBallStart);
    if (thisBall >= int64_t(levels.ball3)) Goal(3);
    if (thisBall >= int64_t(levels.ball8)) Goal(8);
}

// Laid out as the constructor reads headTracking: the first index picks the first or second
// vector, the second index the preset.
const CVector3 CPBReelTable::kSharedHeadTracking[2][4] = {{{19.0f, -2518.0f, 3500.0f},
                                                           {19.0f, -2625.0f, 4500.0f},
                                                           {19.0f, -2466.0f, 5500.0f},
                                                           {19.0f, -2146.0f, 2500.0f}},
                                                          {{19.0f, -7809.0f, 767.0f},
                                                           {19.0f, -8143.0f, 767.0f},
                                                           {19.0f, -7901.0f, 767.0f},
                                                           {19.0f, -6916.0f, 767.0f}}};

// ---------------------------------------------------------------------------------------------
// Player block
// ---------------------------------------------------------------------------------------------

void CPBReelTable::PutWord(int player, int word, int32_t value) {
    uint8_t* block = reel_table::Block(player);
    // The word's end is tested as well, so the last slot must fit whole; a word outside the block
    // is dropped silently.
    if (!block || word < 0 || (word + 1) * 4 > kPBPlayerStateBytes) return;
    // Copied as bytes, since the block is a byte array and may not be aligned for an int32_t.
    std::memcpy(block + 4 * word, &value, 4);
}

int32_t CPBReelTable::GetWord(int player, int word) {
    const uint8_t* block = reel_table::Block(player);
    // A bad player or word reads as 0, the same as a cleared slot.
    if (!block || word < 0 || (word + 1) * 4 > kPBPlayerStateBytes) return 0;
    int32_t value = 0;
    std::memcpy(&value, block + 4 * word, 4);
    return value;
}

int32_t CPBReelTable::TileDownWord(const CPBTile* tile) {
    // A tile still dropping or rising counts as down; a missing tile counts as up.
    return tile && tile->mState != kPBTileUp ? 1 : 0;
}

void CPBReelTable::RestoreTile(CPBTile* tile, int32_t down) {
    if (!tile) return;
    if (!down) {
        if (tile->mState == kPBTileUp) return;
        // The tile is put into its moving state, not straight to the end position, and its volume
        // is enabled as the rise begins. A tile already up is left alone, so no second rise
        // starts.
        tile->mState = kPBTileRising;
        PBActor_SetVolumeEnabled(tile->GetActor(), 1);
    } else {
        if (tile->mState == kPBTileDown) return;
        tile->mState = kPBTileDropping;
        // A tile with mKeepCollision stays solid while it is down.
        if (!tile->mKeepCollision) PBActor_SetVolumeEnabled(tile->GetActor(), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Objects and pictures
// ---------------------------------------------------------------------------------------------

CPBTile* CPBReelTable::FindTile(const char* name) {
    // Null when the object is missing or is not a tile; TileDownWord and RestoreTile accept that.
    return dynamic_cast<CPBTile*>(FindObject(name));
}

int CPBReelTable::SetObjectTexture(const char* name, RSID rsid) {
    CPBTableObject* object = FindObject(name);
    if (!object || !object->mModel) return 0;
    BitmapHeader* bitmap = Bitmap(rsid);
    if (!bitmap) return 0;
    // The cast is unchecked, so the named object's model must be a mesh.
    return MeshHeader_SetMaterialTexture(static_cast<MeshHeader*>(object->mModel), 0, 0, uint32_t(rsid),
                                         bitmap);
}

// Answers a ball index, -1 with several balls in play, or -2 with none in play or held. Balls in
// play outrank held ones: ball 0 in play beside a captive ball 2 answers 0. Only the in-play cases
// update stored.
int CPBReelTable::TrackBall(int32_t& stored, int spare, int heldAnswer) {
    const int count = mBallCount < kPBTableBalls ? mBallCount : kPBTableBalls;
    // A forced ball comes before everything else, but only while its index exists.
    if (mForcedTrackedBall >= 0 && mForcedTrackedBall < count) return mForcedTrackedBall;
    int inPlay = 0, held = 0, lastInPlay = -1, lastHeld = -1;
    // The last spare entries of mBalls are left out of the count.
    for (int i = 0; i < count - spare; ++i) {
        const CPBBallBase* ball = mBalls[i];
        if (!ball) continue;
        if (ball->mState == kPBBallInPlay) {
            ++inPlay;
            lastInPlay = i;
        } else if (ball->mState == kPBBallTrapping || ball->mState == kPBBallCaptive) {
            ++held;
            lastHeld = i;
        }
    }
    if (inPlay == 1) return stored = lastInPlay;
    if (inPlay > 1) return stored = -1;
    // With several balls held and none in play, the earlier choice stays.
    if (held > 1) return stored;
    if (held == 1) return heldAnswer == -1 ? lastHeld : heldAnswer;
    return -2;
}

// ---------------------------------------------------------------------------------------------
// HUD
// ---------------------------------------------------------------------------------------------

int CPBReelTable::HudFrameNow(ReelHudFrame* out) const {
    // The panel is the table's own display: it shows while the table is enabled, which the pause
    // menu's HUD switch clears and sets (and the test mode while it is open over the play).
    if (!gFrontEndValues.inPlayHud || !mEnabled) return 0;
    const int32_t width = Renderer_GetTargetWidth(), height = Renderer_GetTargetHeight();
    // A target without a size leaves out unwritten, so callers must check for 0 before using it.
    if (width <= 0 || height <= 0) return 0;
    float left = 0.0f, top = 0.0f;
    GetLayoutOffset(&left, &top);
    *out = HudFrameFor(width, height, left, top);
    return 1;
}

ReelHudFrame CPBReelTable::HudFrameFor(int32_t width, int32_t height, float left, float top) {
    ReelHudFrame f = {};
    f.width = width;
    f.height = height;
    f.landscape = width >= height ? 1 : 0;
    int32_t span;
    if (f.landscape) {
        f.m = width <= 1920 ? 2 : 3;
        f.base = 512 * f.m;
        span = int32_t(float(width) * 0.25f);
    } else {
        f.m = 2;
        f.base = 1024;
        span = int32_t(float(width) * 0.3f);
    }
    // A very wide or very narrow screen would give a divisor of 0: the scale stays at least 1.
    f.d = span > 0 ? f.base / span : f.base;
    if (f.d < 1) f.d = 1;
    f.left = left;
    f.top = top;
    f.right = left + float(width);
    f.panelLeft = f.right - float(f.base / f.d);
    f.centredLeft = f.landscape ? left : float(width / 2 - f.base / (2 * f.d));
    return f;
}

void CPBReelTable::Quad(BitmapHeader* bitmap, float sx, float sy, float sw, float sh, float dx, float dy,
                        float dw, float dh) {
    // A picture that did not load is skipped, and the rest of the HUD still draws.
    if (!bitmap) return;
    BitmapQuad quad = {bitmap, sx, sy, sw, sh, dx, dy, dw, dh, 0};
    DrawBitmapQuad(&quad);
}

BitmapHeader* CPBReelTable::Bitmap(RSID rsid) {
    // The cast is unchecked, so rsid must name a bitmap resource.
    return static_cast<BitmapHeader*>(LoadResource(rsid));
}
