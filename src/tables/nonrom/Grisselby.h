#pragma once

// Grisselby (table 8): a machine without a ROM whose whole game runs in this class. Lanes, two
// banks of three targets, three more targets, bumpers and a spinner build the bonus, its
// multiplier and the lane-and-target awards; three traps lock balls for a multiball; extra balls
// by score, outlanes and a blinking lamp. Every event speaks through one speech channel with
// looping background music between the calls, and the four players' scores show on a
// seven-segment display drawn into the backglass.
//
// The class is split over four files: the table and its game flow (Grisselby.cpp), the playfield
// rules (GrisselbyRules.cpp), the speech channel and music (GrisselbySpeech.cpp) and the score
// displays (GrisselbyDisplay.cpp).

#include "engine/ResourceArchive.h"
#include "table/CPBTable.h"

#include <cstdint>

class CPBTableObject;
class GUIDuzerizLCDDisplay;

namespace grisselby {

constexpr int kTableId = 8;
constexpr int kSolenoids = 11; // 1 to 11
constexpr int kTargets = 6;
constexpr int kBonusMax = 29;
constexpr int kMultiplierMax = 5;
constexpr int kMusicTracks = 30;
constexpr int kCountCalls = 26;

// Resources of the table's package.
constexpr RSID kBackglassArt = 0x0E47007E;
constexpr RSID kDisplayPackage = 0x20F9;
constexpr RSID kDisplayPanel = 3670;
constexpr RSID kWallSound = 0x00970027;

// The calls (sound resources) of the speech channel.
enum : RSID {
    kCallMultiball = 0x0E4C0000,
    kCallBonus = 0x0E4C0002,
    kCallBumper = 0x0E4C0004,
    kCallTargetFirst = 0x0E4C0007,
    kCallTargetAgain = 0x0E4C0008,
    kCallAfterGameOver = 0x0E4C0009,
    kCallBanksComplete = 0x0E4C000B,
    kCallTopReleased = 0x0E4C0010,
    kCallLanesComplete = 0x0E4C0011,
    kCallAward = 0x0E4C0013,
    kCallMusic = 0x0E4C0015, // the first background track; track n is kCallMusic + n
    kCallTrap = 0x0E4C0036,
    kCallOutlaneExtraBall = 0x0E4C0053,
    kCallFifty = 0x0E4C0055,
    kCallGameStart = 0x0E4C0056,
    kCallThreeTargets = 0x0E4C0057,
    kCallThreeTargetsDone = 0x0E4C0058,
    kCallKicker = 0x0E4C0059,
    kCallCountFirst = 0x0E4C005B, // the 26 spinner count calls
    kCallLeftReleased = 0x0E4C0079,
    kCallTilt = 0x0E4C007A,
    kCallNewLane = 0x0E4C007C,
    kCallRightReleased = 0x0E4C007E,
    kCallBetweenReleases = 0x0E4C0081,
    kCallHit = 0x0E4C0083,
    kCallExtraBall = 0x0E4C0089,
    kCallSpinnerUnlit = 0x0E4C008C,
};

// The traps, in their rule order.
enum : int { kTrapLeft = 0, kTrapRight = 1, kTrapTop = 2, kTraps = 3 };

// The segment display: 48 cells of the 64-entry layout lists.
constexpr int kDisplayCells = 48;
constexpr int kDisplaySlots = 64;

} // namespace grisselby

// Where the table's sounds go: by default the sound manager (its effect voice, whose end runs the
// table-sound end slot; its ambient channel, looping; its one-shot effects; StopAll). A test sets
// its own; null members do nothing, a null port restores the sound manager.
struct GrisselbySoundPort {
    void (*stopAll)();
    void (*playVoice)(RSID rsid);
    void (*playAmbient)(RSID rsid);
    void (*playSound)(RSID rsid, float volume);
};
void Grisselby_SetSoundPort(const GrisselbySoundPort* port);

class CPBTableGrisselby : public CPBTable {
public:
    explicit CPBTableGrisselby(int tableId = grisselby::kTableId);
    ~CPBTableGrisselby() override;

    const char* GetClassName() const override { return "CPBTableGrisselby"; }
    int Update() override;
    int ResetLampGroup0() override;
    int DebugDraw() override { return CPBTable::DebugDraw(), 1; }
    int Init() override;
    int Shutdown() override;
    int StartNewGame(int start) override;
    int GameOver(int value) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int SavePlayerState(int player) override;
    int RestorePlayerState(int player) override;
    int BeginBall(int value) override;
    int OnBallLost(int confirm) override;
    int LayoutScoreDisplay() override;
    float GetLightLevel(int kind, int index) override;
    int SetSwitch(int switchNumber, int closed) override;
    int ResetGoalState() override;

    // What Init does after the base.
    int InitRules();

    // ---- Lamps (a missing group or lamp is skipped; its mode reads -1) ----
    void LampOn(int group, int lamp);
    void LampOff(int group, int lamp);
    int LampMode(int group, int lamp) { return GetLampMode(group, lamp); }
    bool LampIsOn(int group, int lamp) { return GetLampMode(group, lamp) == 1; }
    void Blink(int group, int lamp, int onMs, int offMs);
    void SetLampHold(int group, int lamp, int hold);
    void BallLampsOff();
    void RefreshBonusLamps();
    void ShowAwardLamps();

    // ---- Scripts (a script the blob does not know is not started and does not run) ----
    void StartScript(const char* name, int passes);
    void StopScript(const char* name);
    bool ScriptRuns(const char* name) const;

    // ---- Game flow ----
    void PulseSolenoid(int n);
    void TiltStep();
    void BonusStep();
    void Goal(int goal) { CompleteGoal(grisselby::kTableId, goal); }
    void WritePlayerStore(int player);

    // ---- Playfield rules ----
    void AddPoints(int32_t points);
    bool AwardExtraBall();
    void BonusAdvance();
    void MultiplierAdvance();
    void SwitchClosed(int switchNumber);
    void BumperAlternation();
    void Outlane(int switchNumber);
    void TopLane(int switchNumber);
    void RotateTopLanes();
    void ThreeTarget(int switchNumber);
    void SixTarget(int n);
    void Spinner();
    void CountUpStep();
    void TrapEntered(int trap);
    void TrapRelease(int trap);
    bool AwardCheck();
    // A completed lane or target set: the award when AwardCheck gives one (its call at priority 1,
    // the flashing script), else 1000 points; then the call.
    void AwardOrPoints(RSID call, int priority);
    void LockLighting();
    void LockCheck();
    void ResetSixTargets();
    int32_t& TrapTimer(int trap);
    CPBTableObject* TrapWall(int trap) const;
    void RaiseWall(int trap, int raised);
    bool TrapActive(int trap);
    void StartFlicker(int trap);

    // ---- Speech and music ----
    void DirectCall(RSID sound);
    int RequestCall(RSID sound, int priority, int lock);
    void ForcedCall(RSID sound);
    void SettleCountUp();
    void BackgroundAfterBonus();
    // A one-shot sound at a volume factor of the sound effects' volume.
    static void PlayEffect(RSID rsid, float volume);
    static int OnCallEnded(void* table);
    static int OnCountCallEnded(void* table);
    static int OnMultiballCallEnded(void* table);
    static int OnTopReleased(void* table);
    static int OnRightReleased(void* table);
    static int OnLeftReleased(void* table);
    static int OnAwardCallEnded(void* table);

    // ---- Score displays ----
    void CreateScoreDisplay();
    void ReleaseScoreDisplay();
    void RefreshScoreDisplay();

    // ---- Members ----
    int32_t mStartSpeechTimer = 0;
    int32_t mNewBallTimer = 0;
    int32_t mLeftTrapTimer = 0;
    int32_t mRightTrapTimer = 0;
    int32_t mTopTrapTimer = 0;
    int32_t mBonusStepTimer = 0;
    int32_t mOutlaneFlickerTimer = 0;
    int32_t mSolenoidTimers[grisselby::kSolenoids] = {}; // solenoid n at n - 1
    int32_t mCountUpTimer = 0;
    int32_t mBonus = 1;
    int32_t mBonusShown = 1;
    int32_t mBonusCounted = 0;
    int32_t mBonusTotal = 0;
    int32_t mBonusMultiplier = 1;
    int32_t mBonusStepMs[grisselby::kMultiplierMax + 1] = {};
    RSID mMusicBase = 0;
    int32_t mMusicTrack = 0;
    int32_t mNextMusicTrack = 0;
    int32_t mExtraBallsPending = 0;
    int32_t mExtraBallsEarned = 0;
    int32_t mAwardLevel = 1;
    int32_t mLeftBankHits = 0;
    int32_t mRightBankHits = 0;
    int32_t mSpinnerCount = 0;
    int32_t mSpinnerThousands = 0;
    int32_t mCountUpPending = 0;
    int32_t mBonusCounting = 0;
    int32_t mGameOverSpeech = 0;
    int32_t mGameOver = 0;
    int32_t mGameOverSpeechDone = 0;
    int32_t mSpeechPriority = 0;
    int32_t mSpeechLocked = 0;
    int32_t mTrapHeld[grisselby::kTraps] = {};
    int32_t mMultiball = 0;
    int32_t mTargetDown[grisselby::kTargets] = {};
    int32_t mMultiballPlayed = 0;
    int32_t mExtraBallLampLit = 0;
    int32_t mOutlaneLampsLit = 0;
    int32_t mTiltHandled = 0;
    int32_t mRightFlipperWasHeld = 0;
    int32_t mGameRunning = 0;
    CPBTableObject* mLeftTrapWall = nullptr;
    CPBTableObject* mRightTrapWall = nullptr;
    CPBTableObject* mTopTrapWall = nullptr;
    GUIDuzerizLCDDisplay* mScoreDisplay = nullptr;
    int32_t mDisplayLoaded = 0; // the display resource was loaded by CreateScoreDisplay
    // The texture record of the backglass model's material that shows the display (null when
    // "VisibleBackglass", its actor or its model is missing).
    void* mBackglassMaterial = nullptr;
    int32_t mCellX[grisselby::kDisplaySlots] = {};
    int32_t mCellY[grisselby::kDisplaySlots] = {};
    int32_t mCellKind[grisselby::kDisplaySlots] = {};

private:
    void ClearPerBall();
};
