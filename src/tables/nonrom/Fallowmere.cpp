/*
 * Runs a table with mechanical score reels whose machine sits in a separate library. Init loads
 * the display pictures and starts the library, Update steps the reels and then runs the library's
 * frame, and Shutdown ends and unloads it. The reels do not jump to the score: UpdateScoreReels
 * walks them there entry by entry, paced by a timer that Update counts down, and DrawHud paints
 * the positions reached. The display mode decides between reels, dot-matrix display and neither,
 * and is changed through Disable and Enable.
 */
#include "tables/nonrom/Fallowmere.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "platform/RendererApi.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ExtDll.h"
#include "tables/common/ReelTable.h"
#include "tables/common/ReelToys.h"
#include "tables/common/TableForms.h"

namespace fallowmere {

// The bridge profile holds the address of this flag, and FillTrough consumes it.
int32_t gResetRefill = 0;

const ExtBridgeProfile kBridge = [] {
    // The positional values fill the leading fields; the reset settings are then assigned by name,
    // which is why a lambda builds the constant.
    ExtBridgeProfile p = {"HalvardFLW.dll",
                          kLibraryPackage,
                          33,
                          20,
                          11,
                          ExtSwitchHandover::kDirect64And16,
                          52,
                          ExtServiceButtons::kSwitch52And53,
                          kExtFlipperInputSwitches,
                          {3, 4, -1, -1},
                          {0, 1, -1, -1},
                          0,
                          300};
    p.resetWarmupSteps = 500;
    p.resetPersistentItem = 0; // the ROM image serves as the persistent data too
    p.resetRefillFlag = &gResetRefill;
    return p;
}();

const PBCallbackSetEntry kToys[] = {{kCBFallowmereScoreWheel, ReelToys_TurningReel}};

const ExtTableProfile kTable = {"CPBTableFallowmere",
                                -1,
                                &kBridge,
                                kLibraryPackage,
                                0,
                                0,
                                nullptr,
                                kSoundPackage,
                                3,
                                0,
                                0,
                                1,
                                kToys,
                                1,
                                1,
                                0,
                                -1,
                                0,
                                1.0f / 128.0f,
                                0,
                                2,
                                220,
                                {160, 160, 160},
                                50,
                                0};

constexpr int kClosedSwitch = 17;
constexpr int kShutdownSteps = 300;

RSID Resource(uint16_t package, int item) {
    return (RSID(package) << 16) | RSID(item);
}

int CurrentPlayer(const CPBTable* table) {
    // Guards later uses as an index: no table, a negative player or one above 3 all become player
    // 0.
    const int p = table ? table->mCurrentPlayer : 0;
    return p < 0 || p > 3 ? 0 : p;
}

} // namespace fallowmere

// Static, so the remembered ball is shared by all objects of this class and outlives each of them.
int32_t CPBTableFallowmere::sTrackedBall = -1;

int Fallowmere_Ready(int, char* reason, int reasonSize) {
    return ExtLibraryTable_Ready(fallowmere::kBridge.libraryFile, reason, reasonSize);
}

CPBTableFallowmere::CPBTableFallowmere(int tableId) : CPBFadingLibraryTable(tableId, fallowmere::kTable) {}

CPBTableFallowmere::~CPBTableFallowmere() {
    // Inside a destructor this call resolves to the class's own Shutdown. After an earlier
    // shutdown it returns at once, because mLibraryStarted is already 0.
    Shutdown();
}

// ---------------------------------------------------------------------------------------------
// Init, shutdown and the frame
// ---------------------------------------------------------------------------------------------

// No lamp texture is linked to a colour record; only the lamp model is flagged.
void CPBTableFallowmere::RefreshLamps() {
    ExtBridge_ClearLampLinks();
    ExtBridge_FlagLampGroupModel(this, 3);
}

int CPBTableFallowmere::Init() {
    // Calls CPBTable directly and so skips the Init of the library table classes in between;
    // StartTable does the library start itself.
    if (!CPBTable::Init()) return 0;
    return StartTable();
}

int CPBTableFallowmere::StartTable() {
    // The order matters to DrawHud: 0 is the frame, 1 the digit strip and 2 the ball and player
    // indicators.
    for (int i = 0; i < 3; ++i)
        mHudTextures[i] = LoadResource(fallowmere::Resource(fallowmere::kHudPackage, i));
    RefreshLamps();
    Emu_DebugOptions.ShowMatrixes = 0;
    StartLibrary(); // with the held-flipper sound
    SetSwitch(fallowmere::kClosedSwitch, 1);
    if (CSoundManager* sounds = TableSound_GetManager())
        sounds->PlayEffectVoice(fallowmere::Resource(fallowmere::kSoundPackage, 3), -1, nullptr);
    for (float& pos : mReelPos) pos = 0.0f;
    return 1;
}

int CPBTableFallowmere::Shutdown() {
    if (!mLibraryStarted) return 1;
    // Cleared first, so a second call cannot end the library twice.
    mLibraryStarted = 0;
    ExtDll_QuiesceSound();
    if (gExtDll.halvard_term_fn) gExtDll.halvard_term_fn();
    // The bridge is stepped on after the end call and before the unload, which gives the machine
    // time to wind down while its module is still loaded.
    for (int i = 0; i < fallowmere::kShutdownSteps; ++i) ExtBridge_Step();
    if (ExtDll_Module()) ExtDll_Unload();
    ExtBridge_Reset();
    return 1;
}

int CPBTableFallowmere::Update() {
    // The reels are stepped before the timer is reduced, so a timer that runs out in this frame
    // lets the next reel move in the following one.
    UpdateScoreReels();
    if (mHudMode != kFallowmereHudDmd) HideDisplayControl();
    // The reels' step timer runs in every frame, so that the reels also settle while no ball is in
    // play (after the last ball, between balls).
    if (mReelTimer > 0) mReelTimer -= gFrameTimeMs;
    return LibraryFrame(fallowmere::kTableId);
}

int CPBTableFallowmere::StartNewGame(int start) {
    CPBExtLibraryTable::StartNewGame(start);
    // Names the base version on purpose: this class's own Enable would change the display mode if
    // the menu state were in-game.
    CPBTable::Enable();
    return 1;
}

int CPBTableFallowmere::ResetBalls(int value) {
    CPBTable::ResetBalls(value);
    return 1;
}

int CPBTableFallowmere::OnSolenoid(int solenoid, int state) {
    if (solenoid == 16)
        TableSound_PlayResource(fallowmere::Resource(fallowmere::kSoundPackage, 4),
                                uint32_t(TableSound_EffectsVolume()));
    return CPBTable::OnSolenoid(solenoid, state);
}

int CPBTableFallowmere::CanResetCamera() {
    return TableForm_CanResetCameraNoBallInPlay(this);
}

int CPBTableFallowmere::EndGame(int quiet) {
    // Brings back the mode that Disable saved before it switched to the dot-matrix display for the
    // initials.
    mHudMode = mSavedHudMode;
    return CPBTable::EndGame(quiet);
}

// ---------------------------------------------------------------------------------------------
// Balls and players
// ---------------------------------------------------------------------------------------------

// The first refill after a machine reset leaves the trough empty and opens its switch.
int CPBTableFallowmere::FillTrough() {
    if (fallowmere::gResetRefill) {
        SetSwitch(fallowmere::kClosedSwitch, 0);
        // Clearing the flag makes this a single exception; the next call fills the trough in the
        // usual way.
        fallowmere::gResetRefill = 0;
        return 1;
    }
    return TableForm_FillTrough(this, 1);
}

int CPBTableFallowmere::GetTrackedBall() {
    return TrackedBallAmong(mBallCount, &sTrackedBall);
}

int CPBTableFallowmere::UpdateCurrentPlayer() {
    const int answer = ExtBridge_PlayerChange(this);
    // EMUIO counts players from 1, mCurrentPlayer from 0. On a non-zero answer both are left
    // alone, unless the library reports a one-player game, which pins them to the first player.
    if (answer == 0) {
        EMUIO.CurrentPlayer = uint8_t(mCurrentPlayer + 1);
    } else if (gExtDll.halvard_num_players_fn && gExtDll.halvard_num_players_fn() == 1) {
        mCurrentPlayer = 0;
        EMUIO.CurrentPlayer = 1;
    }
    return answer;
}

// ---------------------------------------------------------------------------------------------
// Score reels and the heads-up display
// ---------------------------------------------------------------------------------------------

int CPBTableFallowmere::UpdateScoreReels() {
    const uint64_t score = CPBPlayerInfo::Instance()->GetScore(fallowmere::CurrentPlayer(gCurrentTable));
    // Says whether a reel moved in this pass, not whether the reels match the score: it also stays
    // 1 while the timer holds them back.
    mNoReelStep = 1;
    uint64_t divisor = 1;
    // Goes from the last reel, the units, to the left. A score of 1230 gives the digits 0, 3, 2
    // and 1 in that order.
    for (int r = fallowmere::kReels - 1; r >= 0; --r, divisor *= 10) {
        const int digit = int((score / divisor) % 10);
        if (mReelPos[r] == float(ReelPositionTable[digit]) || mReelTimer > 0) continue;
        mNoReelStep = 0;
        // mReelStep is the entry to show next, not the one on display. A value outside 0 to 10
        // restarts at 0, which keeps the table index in range.
        const int i = mReelStep[r] >= 0 && mReelStep[r] <= 10 ? mReelStep[r] : 0;
        mReelPos[r] = float(ReelPositionTable[i]);
        // Below the full-turn row the reel moves on by one entry; showing entry 3 stores 4. At
        // that row the strip has come round, so position and step both go back to 0.
        if (ReelPositionTable[i] < fallowmere::kFullTurnRow) {
            mReelStep[r] = i + 1;
        } else {
            mReelPos[r] = 0.0f;
            mReelStep[r] = 0;
        }
        // A running timer also blocks the reels still to come in this loop, so they turn one at a
        // time, lowest digit first.
        mReelTimer = fallowmere::kReelStepMs;
    }
    return 1;
}

int CPBTableFallowmere::DrawHud() {
    CPBTable::DrawHud();
    if (mHudMode != kFallowmereHudReels || !mEnabled) return 1;
    const int32_t width = Renderer_GetTargetWidth(), height = Renderer_GetTargetHeight();
    if (width <= 0 || height <= 0) return 1;
    float left = 0.0f, top = 0.0f;
    GetLayoutOffset(&left, &top);
    const ReelHudFrame f = CPBReelTable::HudFrameFor(width, height, left, top);
    auto* frame = static_cast<BitmapHeader*>(mHudTextures[0]);
    auto* strip = static_cast<BitmapHeader*>(mHudTextures[1]);
    auto* indicators = static_cast<BitmapHeader*>(mHudTextures[2]);
    const float reelHeight = float(f.m) * 87.0f / float(f.d);
    // The strip is drawn before the frame, so the frame covers the edges of the reel windows.
    // Reels are 95 units apart: the third starts at 27 + 190 = 217.
    for (int i = 0; i < fallowmere::kReels; ++i)
        CPBReelTable::Quad(strip, 9.0f, mReelPos[i] + 7.0f, 49.0f, 87.0f, left + f.F(27 + 95 * i),
                           top + f.F(27), f.F(49), reelHeight);
    CPBReelTable::Quad(frame, 0.0f, 0.0f, 416.0f, 143.0f, left, top, f.F(416), f.F(143));
    const int ball =
        gExtDll.halvard_get_current_ball_in_play_fn ? gExtDll.halvard_get_current_ball_in_play_fn() : 0;
    // The ball number counts from 1 and the player index below from 0, hence the extra -30 here.
    // Ball 3 and player index 2 both read row 60.
    CPBReelTable::Quad(indicators, 0.0f, float(30 * ball - 30), 30.0f, 30.0f, left + f.F(118), top + f.F(101),
                       f.F(30), f.F(30));
    const int player = fallowmere::CurrentPlayer(gCurrentTable);
    CPBReelTable::Quad(indicators, 0.0f, float(30 * player), 30.0f, 30.0f, left + f.F(275), top + f.F(101),
                       f.F(30), f.F(30));
    return 1;
}

void CPBTableFallowmere::HideDisplayControl() {
    TableMenu_HideDisplayControl();
}

// The pause menu's display button (Disable and Enable in play) cycles reels, dot-matrix display
// and neither; the enter-name screen shows the dot-matrix display.
int CPBTableFallowmere::Disable() {
    // Saved before any change, so EndGame can return to it.
    mSavedHudMode = mHudMode;
    const int current = TableMenu_CurrentState();
    const int requested = TableMenu_NextState();
    if (current == kMenuInGame && requested == kMenuInGame) {
        // Both this branch and the initials branch return without calling CPBTable::Disable, so
        // the table stays enabled while the display changes.
        mHudMode = (mHudMode + 1) % 3;
        if (mHudMode != kFallowmereHudDmd) HideDisplayControl();
        return 0;
    }
    if (requested == kMenuEnterInitials) {
        mHudMode = kFallowmereHudDmd;
        return 0;
    }
    CPBTable::Disable();
    return 0;
}

int CPBTableFallowmere::Enable() {
    // In play the menu's alternating Enable and Disable calls both end up in Disable, so each
    // press moves the display on by one mode.
    if (TableMenu_CurrentState() == kMenuInGame && TableMenu_NextState() == kMenuInGame) return Disable();
    return CPBTable::Enable();
}
