#pragma once

// Embervick (table 38): a timed game in code. Each ball is played with up to three balls on the
// playfield; targets add seconds to a clock while two or three are in play, and with one left
// the clock runs down until the flippers die. Five banks of three targets, an end-of-ball bonus
// for the banks and the seconds left, and its own seven-segment LCD for the scores, the clock
// and the balls left.

#include "tables/common/ReelTable.h"

class GUIDuzerizLCDDisplay;

namespace embervick {

constexpr int kTableId = 38;
constexpr uint16_t kSoundPackage = 3360;
constexpr RSID kDisplayTexture = (RSID(3354) << 16) | 73;
inline constexpr const char kBackglass[] = "VisibleBackglass";
inline constexpr const char kDisplay[] = "VisibleDisplay";
constexpr int kBanks = 5;
constexpr int kSolenoids = 19;
constexpr int32_t kClockMax = 990000; // ms
constexpr int kLcdCells = 48;
constexpr int kLcdSlots = 64;
// The LCD's segment package and its panel picture.
constexpr RSID kLcdPackage = 3645;
constexpr RSID kLcdPanel = 3644;
inline constexpr const char kLcdName[] = "LCD HUD";
// The score HUD's pictures by display class 0, 1 and 2.
constexpr RSID kScoreHudPictures[3] = {3361, 3362, 3363};

// Sound items of package 3360.
enum Sound : int {
    kSoundSwitch31 = 0,
    kSoundStartOfPlay = 1,
    kSoundSwitches3To9 = 2,
    kSoundGameOver = 3,
    kSoundTwoBallRestart = 4,
    kSoundLastDrain = 5,
    kSoundAmbient = 6,
    kSoundAllBanks = 7,
    kSoundTimesUp = 8,
    kSoundSmallSwitches = 9,
    kSoundGameStart = 10,
    kSoundBankTarget = 11,
    kSoundSwitches27To30 = 12,
    kSoundSwitch10 = 13,
};

} // namespace embervick

// What the score display and the HUD read of the table: the three-digit value (the clock's
// seconds, or the start-of-ball countdown), its blink and the countdown flag; and the time's-up
// flag that the time's-up HUD and the flippers follow.
struct EmbervickModule {
    int32_t hudValue;
    int32_t hudBlink;
    int32_t introActive;
    int32_t timesUp;
};
extern EmbervickModule gEmbervick;
void Embervick_ResetModule();

// The seven-segment patterns of the digits (bit 0 segment a ... bit 6 segment g).
extern const uint16_t kEmbervickDigitSegments[10];

class CPBTableEmbervick : public CPBReelTable {
public:
    explicit CPBTableEmbervick(int tableId = embervick::kTableId);
    ~CPBTableEmbervick() override;

    int Update() override;
    int ResetLampGroup0() override;
    int Init() override;
    int Shutdown() override;
    int StartNewGame(int start) override;
    int GameOver(int value) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int SavePlayerState(int player) override;
    int RestorePlayerState(int player) override;
    int BeginBall(int value) override;
    int BallChangeReady() override;
    int LayoutScoreDisplay() override;
    int DrawHud() override { return CPBTable::DrawHud(), 1; }
    float GetLightLevel(int kind, int index) override;
    int CanResetCamera() override { return 0; }
    int SetSwitch(int switchNumber, int closed) override;
    void OnSwitchClosed(int switchNumber) override;

    int InitRules();
    void AddScore(int32_t points);
    void PulseTimed(int n, int ms);
    void PlayShort(int item);
    void PlayLong(int item);
    void PlayLockedSound(int item, int lock, int stopOthers);
    int32_t TargetScore();
    void TargetBankHit(int bank, int target);
    void AddTime(int seconds);
    void ShowBankLamps(int bank);
    void IntroStep();
    void StartPlay();
    void LampSweep(int step);
    void BonusStep(int step);
    void Blink(int group, int lamp, int ms);
    static int OnSoundDone(void* table);
    static int OnIntroSoundDone(void* table);

    // ---- LCD ----
    // The cell layout, the control over the segment package and the display's material.
    void BuildLcd();
    // Every frame: the segment words of the players' scores, the clock and the balls left, then
    // the changed cells drawn into the next of the control's two pictures, which goes to the
    // texture and onto the display's material.
    void UpdateLcd();
    void ReleaseLcd();
    static void WriteCell(int cell, int digit);

    int32_t mOffTimers[embervick::kSolenoids + 1] = {};
    int32_t mMarks[embervick::kBanks][3] = {};
    int32_t mCounts[embervick::kBanks] = {};
    int32_t mBankResetTimers[embervick::kBanks] = {};
    int32_t mClock = 0;
    int32_t mBallsOnTable = 0;
    int32_t mLaunchesLeft = 0;
    int32_t mLaunchTimer = 0;
    int32_t mEjectTimer = 0;
    int32_t mLampRestoreTimer = 0;
    int32_t mSweepTimer = 0;
    int32_t mIntroTimer = 0;
    int32_t mBonusStepTimer = 0;
    int32_t mTimeBonusTimer = 0;
    int32_t mStepCounter = 0;
    int32_t mGameBalls = 0;
    int32_t mCompletions = 0;
    int32_t mAllBanks = 0;
    int32_t mSoundLock = 0;
    RSID mAmbient = 0;
    int32_t mLcdX[embervick::kLcdSlots] = {};
    int32_t mLcdY[embervick::kLcdSlots] = {};
    int32_t mLcdKind[embervick::kLcdSlots] = {};
    GUIDuzerizLCDDisplay* mLcd = nullptr;
    void* mLcdMaterial = nullptr;  // material 0 of the display's model; null without one
    int32_t mLcdPackageLoaded = 0; // BuildLcd loaded the segment package
};
