/*
 * Update drives the game as a state machine: set-up calls BeginBall, a drained ball leaves
 * OnBallLost counting the bonus one step at a time over many frames, and its return of 1 leads
 * back to set-up. Awards from the score display come back through OnAward and raise the
 * heartbeat's tempo, while a jingle silences the heartbeat until its end callback. InitRules
 * installs the hooks and builds the segment display; Shutdown and the destructor undo this.
 * gModule and gScoringTable live outside the object, so the code expects one table at a time.
 */
#include "tables/other/Fenwarrick.h"

#include "emu/core/EmuHW.h"
#include "engine/CResourceManager.h"
#include "engine/SafeArea.h"
#include "platform/CPCApp.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "table/CPBPlayerInfo.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "table/TableGlobals.h"
#include "table/TableHudLink.h"
#include "table/TableSound.h"
#include "tables/common/LcdScores.h"
#include "tables/common/TableForms.h"

namespace fenwarrick {

// The tempo step indexes this table and also the heartbeat sound, so period and sound change
// together: step 0 beats every 3370 ms, step 11 every 270 ms.
const int32_t kHeartbeatPeriods[kTempoSteps] = {3370, 1760, 1310, 850, 790, 670,
                                                610,  560,  510,  460, 360, 270};

Module gModule;

const ReelTableProfile kProfile = {kTableId, "CPBTableFenwarrick", kReelRowsLow, 0, 0, nullptr, nullptr, 0};

// The table the score display's awards reach (one at a time).
CPBTableFenwarrick* gScoringTable = nullptr;

// The score hook carries no context, so the table is reached through the global; points that
// arrive while it is null are dropped.
void OnAward(uint64_t points) {
    if (gScoringTable) gScoringTable->AddTempoPoints(points);
}

// The lamps slot 11 puts out, in order (group, lamp).
constexpr int kResetLamps[][2] = {{1, 43}, {1, 44}, {1, 45}, {0, 24}, {0, 32}, {0, 33}, {0, 34},
                                  {0, 20}, {0, 36}, {0, 37}, {0, 38}, {0, 14}, {0, 15}, {0, 11},
                                  {0, 16}, {0, 21}, {0, 22}, {0, 23}, {0, 26}, {0, 25}};

// The lamps a ball puts out (a restored player the first four).
constexpr int kBallLamps[][2] = {{1, 43}, {1, 44}, {1, 45}, {0, 24}, {0, 10}, {0, 17}};

// The score display: six places per player, 12 x 21 digits.
constexpr int16_t kPanelWidth = 122, kPanelHeight = 61;
// Places run from right to left: index 0 is the rightmost digit at x = 94, index 5 the leftmost at
// x = 11.
constexpr int16_t kDigitX[6] = {94, 79, 62, 45, 28, 11};

} // namespace fenwarrick

// The module state outlives a table object, so a new table starts by clearing what an earlier one
// left there.
CPBTableFenwarrick::CPBTableFenwarrick(int tableId) : CPBReelTable(tableId, fenwarrick::kProfile) {
    fenwarrick::gModule.Reset();
}

CPBTableFenwarrick::~CPBTableFenwarrick() {
    ReleaseLcdDisplay();
    // A jingle still playing must not report its end to a table that is gone.
    TableSound_SetPendingDone(nullptr, nullptr);
    // The hook is removed just by the table that installed it last; if another table has taken
    // over, its hook stays.
    if (fenwarrick::gScoringTable == this) {
        fenwarrick::gScoringTable = nullptr;
        PBHudLink_SetScoreHook(nullptr);
    }
    fenwarrick::gModule.Reset();
}

// ---------------------------------------------------------------------------------------------
// Lamps, sounds, scripts
// ---------------------------------------------------------------------------------------------

int CPBTableFenwarrick::ResetLampGroup0() {
    for (const auto& lamp : fenwarrick::kResetLamps) LampOff(lamp[0], lamp[1]);
    return 1;
}

void CPBTableFenwarrick::Blink(int group, int lamp) {
    TableForm_BlinkLamp(TableForm_LampAt(*this, group, lamp), 200, 200);
}

// A jingle that is already playing wins: the new request is dropped, not queued.
void CPBTableFenwarrick::PlayJingle(int item) {
    using fenwarrick::gModule;
    if (gModule.jinglePlaying) return;
    TableSound_StopSequence();
    // The table sounds' pending end runs, then the jingle's end is the one waited for.
    TableSound_PlayWithCallback(fenwarrick::kSoundBase + RSID(item), this, OnJingleEnd);
    // Set after the play call, because an older jingle end that runs inside it would clear the
    // flag and turn the heartbeat back on.
    gModule.jinglePlaying = 1;
    mHeartbeatOn = 0;
}

// The flag is cleared even without a table, as otherwise PlayJingle would refuse further jingles.
int CPBTableFenwarrick::OnJingleEnd(void* context) {
    fenwarrick::gModule.jinglePlaying = 0;
    if (auto* table = static_cast<CPBTableFenwarrick*>(context)) table->mHeartbeatOn = 1;
    return 1;
}

int CPBTableFenwarrick::OnScriptEvent(void* context, int value) {
    auto* table = static_cast<CPBTableFenwarrick*>(context);
    if (!table) return 1;
    if (value == 0) table->PlayJingle(fenwarrick::kJingleScriptEvent);
    if (value == 1) table->PlayJingle(fenwarrick::kJingleFlashingDone);
    return 1;
}

int CPBTableFenwarrick::OnFlashingDone(void* context, int) {
    if (auto* table = static_cast<CPBTableFenwarrick*>(context))
        table->PlayJingle(fenwarrick::kJingleFlashingDone);
    return 1;
}

// One award raises the tempo by at most one step and the surplus is lost: 9000 points held plus
// 5000 give 14000, so the step goes up and the count restarts at 0. Exactly 10000 is not enough.
// At the last step, 11, points are no longer gathered.
void CPBTableFenwarrick::AddTempoPoints(uint64_t points) {
    if (mTempoStep >= fenwarrick::kTempoSteps - 1) return;
    // Added in 64 bits and capped, so a large award cannot overflow the 32-bit count.
    const uint64_t sum = uint64_t(mTempoPoints) + points;
    mTempoPoints = sum > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(sum);
    if (mTempoPoints > fenwarrick::kTempoPointsPerStep) {
        ++mTempoStep;
        mTempoPoints = 0;
    }
}

void CPBTableFenwarrick::StartScript(const char* name, int passes) {
    mScripts.StartByName(name, passes, 0, nullptr, nullptr);
}

void CPBTableFenwarrick::StopTargetScripts() {
    for (const char* name : {"Target 1 Blink", "Target 2 Blink", "Target 3 Blink", "Target 4 Blink"})
        StopScript(name);
}

// The wait can lengthen the reel's timer but not shorten it: with 50 ms left a wait of 200 gives
// 200, with 300 left it stays 300. Steps still pending are kept and k is added to them.
void CPBTableFenwarrick::ThousandsSteps(int k, int32_t wait, int32_t limit) {
    CPBScoreHud::Reel& reel = mScoreHud.mReels[3];
    reel.pending += k;
    if (reel.timer < wait) reel.timer = wait;
    reel.currentInterval = reel.interval;
    reel.currentStepLimit = limit > 0 ? limit : reel.stepLimit;
}

// ---------------------------------------------------------------------------------------------
// The frame and the game
// ---------------------------------------------------------------------------------------------

int CPBTableFenwarrick::Update() {
    using namespace fenwarrick;
    // Comes before the base update, so the display is refreshed even on a frame that the base ends
    // early.
    UpdateLcdDisplay();
    if (!CPBTable::Update()) return 0;
    if (mGameState == kPBGameNone) return 1;
    if (mGameState == kPBGameBallDrained) {
        // OnBallLost returns 0 while the bonus is still counting, which keeps the drained state
        // for the next frame. The state is tested again afterwards because the call may have ended
        // the game, and set-up would then begin another ball.
        if (OnBallLost(1) && mGameState != kPBGameNone) mGameState = kPBGameSetUp;
    } else if (mGameState == kPBGameSetUp) {
        if (!BeginBall(1)) return 1;
    }
    if (mHeartbeatOn) {
        gModule.heartbeatTimer -= gFrameTimeMs;
        if (gModule.heartbeatTimer <= 0) {
            const int step = mTempoStep < kTempoSteps ? mTempoStep : kTempoSteps - 1;
            PlayChime(kHeartbeatSound + RSID(step));
            // Adding the period instead of assigning it keeps the overshoot: a timer at -6 becomes
            // 3364 at step 0, so the beat doesn't drift with the frame rate.
            gModule.heartbeatTimer += kHeartbeatPeriods[step];
        }
    }
    // Positions 1 to 4 stand for lamps 39 to 42 and 0 means no chase. The lit lamp moves on about
    // once a second, and after position 4 (lamp 42) it wraps to position 1 (lamp 39).
    if (mChasePosition != 0) {
        mChaseTimer += gFrameTimeMs;
        if (mChaseTimer > 1000) {
            mChaseTimer -= 1000;
            LampOff(0, 38 + mChasePosition);
            mChasePosition = uint8_t(mChasePosition >= 4 ? 1 : mChasePosition + 1);
            LampOn(0, 38 + mChasePosition);
        }
    } else {
        for (int lamp = 39; lamp <= 42; ++lamp) LampOff(0, lamp);
    }
    // A timer of 0 is idle, so CountDown is called just for a timer that was started.
    if (mKickoutTimer != 0 && CountDown(mKickoutTimer)) OnSolenoid(2, 1);
    if (mPitReleaseTimer != 0 && CountDown(mPitReleaseTimer)) OnSolenoid(5, 0);
    mScoreHud.Update();
    return 1;
}

int CPBTableFenwarrick::Init() {
    if (!CPBTable::Init()) return 0;
    return InitRules();
}

int CPBTableFenwarrick::InitRules() {
    mScripts.StopByName("Autostart");
    // The score display's awards raise the heartbeat's tempo.
    fenwarrick::gScoringTable = this;
    PBHudLink_SetScoreHook(fenwarrick::OnAward);
    CreateLcdDisplay();
    mScoreHud.Init();
    TableForm_ClearScores();
    mScripts.mCallback = OnScriptEvent;
    mScripts.mCallbackContext = this;
    CPBTable::SetObjectTexture(fenwarrick::kBackglass, 0, fenwarrick::kBackglassTexture);
    return 1;
}

// The pending sound end is dropped here as well, so that no jingle reports back to a table that
// has shut down. The base's result is ignored.
int CPBTableFenwarrick::Shutdown() {
    ReleaseLcdDisplay();
    TableSound_SetPendingDone(nullptr, nullptr);
    return CPBTable::Shutdown(), 1;
}

int CPBTableFenwarrick::StartNewGame(int start) {
    using fenwarrick::gModule;
    CPBTable::StartNewGame(start);
    SelectDefaultCamera(1, 0);
    mGameState = kPBGameSetUp;
    ResetLampGroup0();
    mMagnetCount = 0;
    AdvanceMagnet(0);
    mChasePosition = 0;
    mHeartbeatOn = 1;
    mTempoStep = 0;
    mTempoPoints = 0;
    // Cleared before PlayJingle, which would otherwise drop the new-game jingle while an older one
    // is marked as playing.
    gModule.jinglePlaying = 0;
    mKickoutTimer = mPitReleaseTimer = mExtraBall = mSavedBonus = 0;
    PlayJingle(fenwarrick::kJingleNewGame);
    return 1;
}

int CPBTableFenwarrick::GameOver(int value) {
    gGameRunning = 0;
    EndGame(0);
    if (value) ResetLampGroup0();
    return 0;
}

// The bonus starts at 1, not 0, so even a ball that hits nothing counts 1000 points unless it is
// tilted. The tempo also starts again from the slowest beat.
int CPBTableFenwarrick::BeginBall(int) {
    LaunchBall(nullptr);
    OnSolenoid(3, 1);
    OnSolenoid(4, 1);
    for (int32_t& down : mBankADown) down = 0;
    for (int32_t& down : mBankBDown) down = 0;
    mBonus = 1;
    mMultiplier = 1;
    AdvanceBonus(0);
    AdvanceMultiplier(0);
    mHeartbeatOn = 1;
    mTempoStep = 0;
    mTempoPoints = 0;
    for (const auto& lamp : fenwarrick::kBallLamps) LampOff(lamp[0], lamp[1]);
    SelectDefaultCamera(3, 0);
    CPBTable::BeginBall(1);
    // Set after the base's BeginBall, so the ball counts as in play whatever state the base
    // leaves.
    mGameState = kPBGameBallInPlay;
    return 1;
}

// An extra ball is paid by handing one back before the loss is processed: with 2 balls left the
// player goes to 3. The flag is cleared first, so it pays once. The bonus count starts later, from
// Update, through the drained state set here.
int CPBTableFenwarrick::OnBallDrained(CPBBallBase*) {
    if (mExtraBall) {
        mExtraBall = 0;
        if (Lit(0, 18))
            for (int lamp : {18, 21, 22, 23}) LampOff(0, lamp);
        CPBPlayerInfo* players = CPBPlayerInfo::Instance();
        // An out-of-range current player falls back to player 0, which keeps the index valid.
        const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
        players->SetBallsLeft(player, players->GetBallsLeft(player) + 1);
    }
    mGameState = kPBGameBallDrained;
    return 1;
}

// Called every frame until it returns 1, doing at most one bonus step per call. With bonus 3 and
// multiplier 2 it scores three times 1000, pauses 600 ms, restores the 3 and scores three times
// more, 6000 in all.
int CPBTableFenwarrick::OnBallLost(int confirm) {
    using namespace fenwarrick;
    if (gBallLostHoldoff > 0) {
        gBallLostHoldoff -= gFrameTimeMs;
        return 0;
    }
    if (confirm) {
        mHeartbeatOn = 0;
        // A tilt forfeits the bonus: with bonus 0 and multiplier 1 both counting branches below
        // are skipped.
        if (gTilted) {
            mBonus = 0;
            mMultiplier = 1;
            AdvanceBonus(0);
            AdvanceMultiplier(0);
        }
    }
    // The step timer stands still during a pause, so the count resumes where it stopped.
    if (!gGamePaused) gModule.bonusStepTimer -= gFrameTimeMs;
    if (gModule.bonusStepTimer > 0) return 0;
    if (mBonus > 0) {
        // Taken at the first step of the count, before the bonus shrinks; later steps and passes
        // find it set and leave it, so each multiplier pass starts from the full bonus.
        if (mSavedBonus == 0) mSavedBonus = mBonus;
        Score(1000);
        AdvanceBonus(-1);
        PlaySound(kSoundBonusStep);
        gModule.bonusStepTimer += kBonusStepMs;
        return 0;
    }
    if (mMultiplier > 1) {
        --mMultiplier;
        mBonus = mSavedBonus;
        AdvanceBonus(0);
        AdvanceMultiplier(0);
        PlaySound(kSoundBonusPass);
        gModule.bonusStepTimer += kBonusPassPauseMs;
        return 0;
    }
    // Prepares the next ball's count, whose first step then waits 100 ms. The saved bonus must go
    // back to 0 or the next ball would replay this ball's value.
    gModule.bonusStepTimer = kBonusStepMs;
    mSavedBonus = 0;
    CPBTable::OnBallLost(1);
    return 1;
}

// Words 0 and 1 hold the magnet count and chase position, words 2 to 5 whether the four target
// scripts run. RestorePlayerState reads the same order, so the two must change together.
int CPBTableFenwarrick::SavePlayerState(int player) {
    if (player < 0 || player >= kPBPlayers) return 1;
    PutWord(player, 0, mMagnetCount);
    PutWord(player, 1, mChasePosition);
    int word = 2;
    for (const char* name : {"Target 1 Blink", "Target 2 Blink", "Target 3 Blink", "Target 4 Blink"})
        PutWord(player, word++, mScripts.IsRunning(name) ? 1 : 0);
    return 1;
}

int CPBTableFenwarrick::RestorePlayerState(int player) {
    if (player < 0 || player >= kPBPlayers) return 1;
    const int32_t magnet = GetWord(player, 0), chase = GetWord(player, 1);
    // A stored value outside its range becomes 0 and is not clamped to the nearest limit: a magnet
    // count of 6 restores as 0, not 5.
    mMagnetCount = uint8_t(magnet >= 0 && magnet <= fenwarrick::kMaxMagnet ? magnet : 0);
    mChasePosition = uint8_t(chase >= 0 && chase <= 4 ? chase : 0);
    mChaseTimer = 0;
    // Script state for a full magnet isn't saved; it follows from the count, so a count of 5
    // starts the script again.
    if (mMagnetCount == fenwarrick::kMaxMagnet) StartScript("Magnet 50k", 0);
    int word = 2;
    for (const char* name : {"Target 1 Blink", "Target 2 Blink", "Target 3 Blink", "Target 4 Blink"})
        if (GetWord(player, word++)) StartScript(name, 0);
    // Stops after four rows, so lamps 10 and 17 of group 0 keep their state here, while BeginBall
    // puts out all six.
    for (int i = 0; i < 4; ++i) LampOff(fenwarrick::kBallLamps[i][0], fenwarrick::kBallLamps[i][1]);
    return 1;
}

float CPBTableFenwarrick::GetLightLevel(int kind, int index) {
    switch (kind) {
    case 0:
        // Lamps 43 to 45 are looked up in group 1 and other indexes in group 0, as in the lamp
        // lists above: 44 reads group 1, 24 reads group 0.
        return Lit(index >= 43 && index <= 45 ? 1 : 0, index) ? 1.0f : 0.0f;
    case 1:
        return Lit(1, index) ? 1.0f : 0.0f;
    case 7:
        // The level is reduced to fully on or off, and a negative index gives 0 without a lookup.
        return index >= 0 && TableForm_LightLevelFixed(this, kind, index) != 0.0f ? 1.0f : 0.0f;
    default:
        return TableForm_LightLevelFixed(this, kind, index);
    }
}

// ---------------------------------------------------------------------------------------------
// The segment display
// ---------------------------------------------------------------------------------------------

void CPBTableFenwarrick::CreateLcdDisplay() {
    using namespace fenwarrick;
    for (int i = 0; i < kLcdSlots; ++i) mLcdCellX[i] = mLcdCellY[i] = mLcdCellKind[i] = 0;
    // Cells start as kind 2 and the placed ones become kind 1 below: four scores of six cells plus
    // four single cells make 28, leaving 20 of the 48 at kind 2. Slots from 48 up stay 0.
    for (int i = 0; i < kLcdCells; ++i) mLcdCellKind[i] = 2;
    static const int32_t kLeft[6] = {10, 45, 80, 115, 150, 185};
    static const int32_t kRight[6] = {412, 447, 482, 517, 552, 587};
    auto cell = [this](int i, int32_t x, int32_t y) {
        mLcdCellX[i] = x;
        mLcdCellY[i] = y;
        mLcdCellKind[i] = 1;
    };
    for (int i = 0; i < 6; ++i) {
        cell(i, kLeft[i], 22);
        cell(10 + i, kRight[i], 22);
        cell(16 + i, kLeft[i], 99);
        cell(26 + i, kRight[i], 99);
    }
    // At sixteen cells a row these are positions 0, 1, 4 and 5 of row 2, the ones UpdateLcdDisplay
    // writes.
    cell(32, 234, 99);
    cell(33, 270, 99);
    cell(36, 323, 99);
    cell(37, 357, 99);

    CResourceManager* resources = CResourceManager::Instance();
    resources->SetCurrentGroup(kLcdName);
    resources->LoadResource(kLcdPackage);
    // The display object is built once; a repeated call keeps it and just looks up the material
    // again.
    if (!mLcdDisplay) {
        mLcdDisplay =
            new GUIDuzerizLCDDisplay(kLcdPackage, kLcdCells, mLcdCellX, mLcdCellY, mLcdCellKind, kLcdPanel);
        mLcdDisplay->SetName(kLcdName);
        mLcdDisplay->LoadResources();
    }
    // Cleared first, so that a missing display object or model leaves null and not a stale
    // pointer.
    mDisplayMaterial = nullptr;
    if (CPBTableObject* display = FindObject(kDisplayObject))
        if (display->mModel)
            mDisplayMaterial = MeshHeader_MaterialRecord(static_cast<const MeshHeader*>(display->mModel), 0);
}

// Runs from both Shutdown and the destructor; with the pointer set to null, the second delete does
// nothing.
int CPBTableFenwarrick::ReleaseLcdDisplay() {
    CResourceManager::Instance()->UnloadResource(fenwarrick::kLcdPackage);
    delete mLcdDisplay;
    mLcdDisplay = nullptr;
    mDisplayMaterial = nullptr;
    return 1;
}

// Turns balls left into a ball number: in a five-ball game 5 left shows 1 and 1 left shows 5. With
// 0 left the result 6 is capped to 5, and extra balls that push it below 0 show 0. A game length
// other than 5 is treated as three balls.
int32_t CPBTableFenwarrick::BallInPlayDigit() {
    const int32_t left = CurrentBallsLeft();
    const bool five = BallsPerGame() == 5;
    int32_t ball = five ? 6 - left : 4 - left;
    if (ball > (five ? 5 : 3)) ball = five ? 5 : 3;
    return ball < 0 ? 0 : ball;
}

void CPBTableFenwarrick::UpdateLcdDisplay() {
    // A reference to the emulator's segment array, so the digits are written in place for the
    // refresh below to find. Positions 0, 1 and 4 show a fixed 0.
    uint16_t(&row)[EMU_ALPHA_POSITIONS][EMU_ALPHA_ROWS] = EMUIO.AlphaSegments;
    for (int position : {0, 1, 4}) row[position][2] = kLcdDigitCodes[0];
    row[5][2] = kLcdDigitCodes[BallInPlayDigit()];
    LcdScores_Refresh(*this, mLcdDisplay, mDisplayMaterial, 10);
}

// ---------------------------------------------------------------------------------------------
// The score display of the heads-up display
// ---------------------------------------------------------------------------------------------

int CPBTableFenwarrick::LayoutScoreDisplay() {
    using namespace fenwarrick;
    // Clamped to 0 to 2, so the class picks one of three consecutive panel pictures.
    const int cls = gDisplayClass < 0 ? 0 : (gDisplayClass > 2 ? 2 : gDisplayClass);
    PBScoreLayout& l = mScoreHud.mLayout;
    l = {};
    l.panelRsid = kScorePanelPictures + RSID(cls);
    l.digitCount = 6;
    l.digitWidth = 12;
    l.digitHeight = 21;
    for (PBScorePanelLayout& panel : l.panels) {
        panel.w = kPanelWidth;
        panel.h = kPanelHeight;
        panel.srcX = 49;
        panel.srcY = 2;
        panel.highlightSrcY = 2;
        for (int k = 0; k < 6; ++k) {
            panel.digitX[k] = kDigitX[k];
            panel.digitY[k] = 28;
        }
    }
    // The ball in play and the credits on the lower panels of the backglass picture.
    l.ballX = 116;
    l.ballY = 260;
    l.creditX = 53;
    l.creditY = 225;
    mScoreHud.ScaleLayout();
    // The player origins stay in screen pixels: players 1 and 3 on the left, 2 and 4 on the right
    // edge of the layout area, the lower pair 80 pixels down.
    const SafeAreaRect& a = gSafeArea;
    // Read after scaling, so the right-hand panels end exactly at the area's right edge: with
    // right = 1280 and a scaled width of 122 they start at 1158.
    const int16_t w = l.panels[0].w;
    const int16_t x[4] = {int16_t(a.left), int16_t(a.right - w), int16_t(a.left), int16_t(a.right - w)};
    for (int p = 0; p < 4; ++p) {
        l.panels[p].x = x[p];
        l.panels[p].y = int16_t(a.top + (p < 2 ? 0 : 80));
    }
    // The area's origin is added after scaling because it is already in screen pixels; added
    // earlier, it would be scaled too.
    l.ballX = int16_t(a.left + l.ballX);
    l.ballY = int16_t(a.top + l.ballY);
    l.creditX = int16_t(a.left + l.creditX);
    l.creditY = int16_t(a.top + l.creditY);
    return 1;
}
