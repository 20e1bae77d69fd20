#pragma once

// Fenwarrick (table 1): a System 6 machine whose game runs in code, without a ROM. The class keeps
// the game flow (a ball begins, drains, counts its bonus of up to 29 thousands up to three times,
// then the next ball or player), a heartbeat that beats faster as the points come in, jingles on
// the effect voice, the per-player magnet count and chase, the lamps of its two lamp groups and
// the table's light scripts, the score display counting in reel steps, and a segment display of
// its own (the four players' scores and the ball in play) drawn onto the playfield's display.

#include "tables/common/ReelTable.h"

class GUIDuzerizLCDDisplay;

namespace fenwarrick {

constexpr int kTableId = 1;
constexpr RSID kSoundBase = 0x0D830000;
constexpr RSID kHeartbeatSound = kSoundBase + 0x2F; // + the tempo step
constexpr RSID kBackglassTexture = 0x0D7F0095;
constexpr RSID kLcdPackage = 0x20F9;
constexpr RSID kLcdPanel = 0xD84;
constexpr RSID kScorePanelPictures = 0xD85; // + the screen-size class
inline constexpr const char kBackglass[] = "Cabinet_Backglass";
inline constexpr const char kDisplayObject[] = "VisibleDMD";
inline constexpr const char kLcdName[] = "LCD HUD";
constexpr int kLcdCells = 48;
constexpr int kLcdSlots = 64;
constexpr int kMaxBonus = 29;
constexpr int kMaxMultiplier = 3;
constexpr int kMaxMagnet = 5;
constexpr int kTempoSteps = 12;
constexpr int32_t kTempoPointsPerStep = 10000;
constexpr int32_t kBonusStepMs = 100;
constexpr int32_t kBonusPassPauseMs = 600;
constexpr int32_t kKickoutMs = 1000;
constexpr int32_t kPitReleaseMs = 800;

// The heartbeat's period at each tempo step (ms).
extern const int32_t kHeartbeatPeriods[kTempoSteps];

// Sound and jingle items (kSoundBase + item).
enum Sound : int {
    kJingleNewGame = 0x22,
    kJingleFlashingDone = 0x23,
    kJingleScriptEvent = 0x24,
    kJingleLadder = 0x25,
    kJingleKickoutExtraBall = 0x26,
    kJingleExtraBall = 0x27,
    kSoundRollover = 0x2B,
    kSoundDropTarget = 0x2D,
    kSoundBankComplete = 0x2E,
    kSoundKickout = 0x3C,
    kSoundBonusStep = 0x3D,
    kSoundBonusPass = 0x3E,
    kSoundSwitch = 0x3F,
    kSoundLitTarget = 0x40,
    kSoundTarget = 0x41,
    kSoundLane = 0x43,
    kJingleLanes = 0x44,
    kSoundPit = 0x45,
    kSoundSpecial = 0x46,
};

// The state outside the table object: the heartbeat timer, the bonus count's step timer and
// whether a jingle plays.
struct Module {
    int32_t heartbeatTimer = 0;
    int32_t bonusStepTimer = 50;
    int32_t jinglePlaying = 0;
    void Reset() { *this = Module{}; }
};
extern Module gModule;

} // namespace fenwarrick

class CPBTableFenwarrick : public CPBReelTable {
public:
    explicit CPBTableFenwarrick(int tableId = fenwarrick::kTableId);
    ~CPBTableFenwarrick() override;

    int Update() override;
    int ResetLampGroup0() override;
    int DebugDraw() override { return CPBTable::DebugDraw(), 1; }
    int DrawHud() override { return CPBTable::DrawHud(), 1; }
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
    // The playfield rules: closures while not tilted; the base is never called.
    int SetSwitch(int switchNumber, int closed) override;

    // What Init does after the base.
    int InitRules();

    // ---- Lamps: a lamp is lit when its mode is not 0 (a missing lamp counts as lit), on when
    // its mode is 1 (a missing lamp is not on) ----
    bool Lit(int group, int lamp) { return GetLampMode(group, lamp) != 0; }
    bool On(int group, int lamp) { return GetLampMode(group, lamp) == 1; }
    void Blink(int group, int lamp);
    void SetLamp(int group, int lamp, bool on) { on ? LampOn(group, lamp) : LampOff(group, lamp); }

    // ---- Sounds ----
    void PlayJingle(int item);
    static void PlaySound(int item) { PlayChime(fenwarrick::kSoundBase + RSID(item)); }
    static int OnJingleEnd(void* table);
    static int OnScriptEvent(void* table, int value);
    static int OnFlashingDone(void* table, int value);
    // Every award of the score display: the points raise the heartbeat's tempo.
    void AddTempoPoints(uint64_t points);

    // ---- Scripts ----
    void StartScript(const char* name, int passes);
    void StopScript(const char* name) { mScripts.StopByName(name); }
    void StopTargetScripts();

    // ---- Scoring ----
    void Score(uint64_t points) { mScoreHud.QueueScore(points); }
    // k steps of the thousands place, counted after at least `wait` ms, `limit` steps at a time
    // (0: the place's own limit).
    void ThousandsSteps(int k, int32_t wait, int32_t limit);

    // ---- The rules ----
    void ScoreDropTarget(int switchNumber);
    void HitTarget(int target);
    void Kickout();
    void Pit();
    void Special(int lamp);
    void InsideLane(int switchNumber);
    void AdvanceBonus(int n);
    void AdvanceMultiplier(int n);
    void AdvanceMagnet(int n);
    void NextTarget();
    void CheckAbcLanes();
    void CheckTargetSet();
    void AdvanceSpecialLadder();
    void ToggleSpecialLamps();
    void AwardExtraBall();

    // ---- The segment display ----
    void CreateLcdDisplay();
    void UpdateLcdDisplay();
    int ReleaseLcdDisplay();
    // The digit the display shows for the ball in play.
    int32_t BallInPlayDigit();

    // ---- Members ----
    int32_t mKickoutTimer = 0;
    int32_t mPitReleaseTimer = 0;
    int32_t mBankADown[3] = {};
    int32_t mBankBDown[3] = {};
    int32_t mExtraBall = 0;
    uint8_t mMagnetCount = 0;
    uint8_t mChasePosition = 0;
    uint8_t mHeartbeatOn = 0;
    uint8_t mTempoStep = 0;
    int32_t mTempoPoints = 0;
    int32_t mChaseTimer = 0;
    int32_t mSavedBonus = 0;
    int32_t mBonus = 0;
    int32_t mMultiplier = 1;
    GUIDuzerizLCDDisplay* mLcdDisplay = nullptr;
    void* mDisplayMaterial = nullptr;
    int32_t mLcdCellX[fenwarrick::kLcdSlots] = {};
    int32_t mLcdCellY[fenwarrick::kLcdSlots] = {};
    int32_t mLcdCellKind[fenwarrick::kLcdSlots] = {};
};
