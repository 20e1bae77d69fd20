#pragma once

// Zalemburg (table 30): a game in code with a bonus of up to 29 units and a multiplier of up to
// 5 counted after each ball to a repeating count sound, three drop-target banks, four lanes with
// paired lamps, a saucer that collects the bonus once it reaches 20, extra balls lit by the lanes
// and the banks, and a segment display of its own (the four players' scores, the credits and the
// ball in play) drawn onto the backglass.

#include "tables/common/ReelTable.h"

class GUIDuzerizLCDDisplay;

namespace zalemburg {

constexpr int kTableId = 30;
constexpr RSID kSoundBase = 0x0E320000;
constexpr RSID kBackglassTexture = 0x0E2D0049;
constexpr RSID kLcdPackage = 0x0E3D;
constexpr RSID kLcdPanel = 0x0E3C;
constexpr RSID kLcdReleased = 0x20F9;
inline constexpr const char kBackglass[] = "VisibleBackglass";
inline constexpr const char kLcdName[] = "LCD HUD";
constexpr int kLcdCells = 48;
constexpr int kLcdSlots = 64;
constexpr int kMaxBonus = 29;
constexpr int kMaxMultiplier = 5;
// How long the game waits for the game-over sound to end before it ends the game anyway.
constexpr int32_t kGameOverSoundWait = 10000;

// Sound items (kSoundBase + item).
enum Sound : int {
    kSoundBigTarget = 0, // switches 38, 39
    kSoundSmall = 2,     // 10-point switches
    kSoundLaneA = 3,     // lanes and the 500 switches, one of 3 and 4
    kSoundLaneB = 4,
    kSoundTarget = 6, // drop targets, switches 3, 36, 37
    kSoundBank = 7,   // a bank completed
    kSoundSwitch = 9,
    kSoundSaucer = 10, // the saucer and a lit lane
    kSoundBonusEmpty = 11,
    kSoundGameOver = 12,
    kSoundGameStart = 13,
    kSoundBonusCount = 14, // + multiplier (15..19)
};

// Drop-target banks.
enum Bank : int { kBankA = 0, kBankB = 1, kBankC = 2 };

// The segment codes of the digits (bit 0 segment a ... bit 6 segment g).
extern const uint16_t kDigitCodes[10];

} // namespace zalemburg

class CPBTableZalemburg : public CPBReelTable {
public:
    explicit CPBTableZalemburg(int tableId = zalemburg::kTableId);
    ~CPBTableZalemburg() override;

    int Update() override;
    int ResetLampGroup0() override;
    int DebugDraw() override { return CPBTable::DebugDraw(), 1; }
    int Init() override;
    int Shutdown() override;
    int StartNewGame(int start) override;
    int GameOver(int value) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int SavePlayerState(int) override { return 1; }
    int RestorePlayerState(int) override { return 1; }
    int BeginBall(int value) override;
    int BallChangeReady() override { return mBonusCounting ? 0 : 1; }
    int LayoutScoreDisplay() override;
    int DrawHud() override { return CPBTable::DrawHud(); }
    float GetLightLevel(int kind, int index) override;
    void OnSwitchClosed(int switchNumber) override;

    // What Init does after the base.
    int InitRules();

    void AddPoints(int32_t points);
    void AdvanceBonus();
    void CountBonusUnit();
    void BonusStep();
    void AdvanceMultiplier();
    void ScoreLane(int lampA, int lampB);
    void HitDropTarget(int bank, int target);
    using CPBReelTable::PulseSolenoid;
    void PulseSolenoid(int n, int ms);
    void ToggleMultiplierLamp();
    // 1 when the sound was started, 0 while a locked sound plays.
    int PlayVoice(RSID sound, int lock);
    static int OnVoiceEnded(void* table);
    void CreateLcdDisplay();
    void ComposeScoreDisplay();
    int ReleaseLcdDisplay();

    // The sound item n, unlocked.
    void PlayItem(int item) { PlayVoice(zalemburg::kSoundBase + RSID(item), 0); }
    // The bonus count starts: one step per step delay, the count sound repeating.
    void StartBonusCount();
    // Lamp 0 lit (an extra ball), with goals 2 and 5.
    void LightExtraBall();
    int32_t StepDelay() const;
    int32_t SoundPeriod() const;
    // Writes the segment code of a digit to an alphanumeric position (blank for a digit out of
    // range).
    static void WritePosition(int position, int digit);

    // ---- Members ----
    int32_t mSaucerTimer = 0;
    int32_t mBonusStepTimer = 0;
    int32_t mBonusSoundTimer = 0;
    int32_t mBankResetTimerA = 0;
    int32_t mBankResetTimerB = 0;
    int32_t mBonus = 0;
    int32_t mBonusMultiplier = 1;
    int32_t mBonusCollected = 0;
    int32_t mBonusUnitSteps = 0;
    int32_t mExtraBallsAwarded = 0;
    int32_t mGameBalls = 3; // the balls per game, copied at game start
    int32_t mBonusStepDelay[5] = {172, 116, 97, 90, 83};
    int32_t mBonusSoundPeriod[5] = {172, 233, 299, 361, 418};
    int32_t mBonusCounting = 0;
    int32_t mBankADown[4] = {};
    int32_t mBankBDown[4] = {};
    int32_t mBankCDown[3] = {};
    int32_t mVoiceLocked = 0;
    int32_t mGameOverVoiceStarted = 0;
    int32_t mGameOverPending = 0;
    int32_t mGameOverVoiceDone = 0;
    int32_t mGameOverWait = 0;
    RSID mLastVoice = 0; // the sound PlayVoice last started
    GUIDuzerizLCDDisplay* mLcdDisplay = nullptr;
    void* mBackglassMaterial = nullptr;
    int32_t mLcdCellX[zalemburg::kLcdSlots] = {};
    int32_t mLcdCellY[zalemburg::kLcdSlots] = {};
    int32_t mLcdCellKind[zalemburg::kLcdSlots] = {};
};
