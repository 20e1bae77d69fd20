#pragma once

// The frame of the electro-mechanical tables whose rules run in code: five score reels that
// count up to the player's score, solenoid pulses with 100 ms releases, the ball change through
// the game-state byte (4 begin ball, 1 in play, 3 drained, 0 game over) that waits for the reels,
// lamp switching, the per-player table-state block, light levels and the backglass drawn as
// bitmap quads on the heads-up display. A table class keeps only its ids, lamp numbers, rules
// and HUD layout.

#include "engine/ResourceArchive.h"
#include "engine/Vector.h"
#include "objects/PBCallbackSets.h"
#include "table/CPBTable.h"

#include <cstdint>

class CPBTile;
struct BitmapHeader;

constexpr int kReelCount = 5;
constexpr int kReelRows = 11;
constexpr int kReelStepMs = 90;
constexpr int kReelReleaseTimers = 13; // solenoids 0..12
constexpr int kReelPulseMs = 100;

// The rows of the reel strip for digits 0..9 and the second 0 at the bottom (the wrap row).
extern const int32_t kReelRowsHigh[kReelRows]; // 5, 51, ..., 460
extern const int32_t kReelRowsLow[kReelRows];  // 0, 45, ..., 455

// What differs between the reel tables in the frame's shared steps.
struct ReelTableProfile {
    int32_t tableId;
    const char* className;
    const int32_t* reelRows;           // kReelRowsHigh or kReelRowsLow
    uint64_t reelCap;                  // the reels show at most this score (0: no cap)
    int32_t fastReset;                 // the start-of-game fast spin (no timer at the wrap)
    const CVector3 (*headTracking)[4]; // the two preset sets, camera types 0..3 (null: the core's)
    const PBCallbackSetEntry* toys;    // the toy callback sets the constructor registers
    int32_t toyCount;
};

// The five score reels: reel 0 the ten-thousands, reel 4 the units.
struct ScoreReels {
    int32_t position[kReelCount]; // next entry of the row table to show (0..10)
    float shown[kReelCount];      // texel row of the strip in the reel's window
    int32_t stepTimer;            // ms
    int32_t settled;              // every reel shows the score
    int32_t fast;                 // the fast spin of a new game
};

// The HUD's scale and anchors for the current frame.
struct ReelHudFrame {
    int32_t m, base, d;
    int32_t width, height;
    int32_t landscape;
    float left, top, right; // Lx, T, R
    float panelLeft;        // P = R - base / d
    float centredLeft;      // Cx = W / 2 - base / 2d (portrait), Lx in landscape
    int32_t S(int32_t v) const { return (m * v) / d; }
    float F(int32_t v) const { return float(S(v)); }
};

class CPBReelTable : public CPBTable {
public:
    CPBReelTable(int tableId, const ReelTableProfile& profile);

    const char* GetClassName() const override { return mProfile.className; }
    // Lamp group 0 keeps what the rules set.
    int ResetLampGroup0() override { return 1; }
    // Closures go to OnSwitchClosed, or while tilted to OnSwitchClosedTilted; every call ends in
    // the base SetSwitch.
    int SetSwitch(int switchNumber, int closed) override;
    // The hold-off wait, then the base ball change once BallChangeReady allows it.
    int OnBallLost(int confirm) override;
    float GetLightLevel(int kind, int index) override;

    // ---- What a table gives the frame ----
    virtual void OnSwitchClosed(int switchNumber) {}
    // While tilted nothing scores, but a hole that holds the ball must still give it back, or the
    // ball never drains and the game never ends.
    virtual void OnSwitchClosedTilted(int switchNumber) {}
    virtual int BallChangeReady() { return mReels.settled; }
    // The lamp group a lamp number of the light levels is read from.
    virtual int LightGroupOf(int index) { return 0; }

    // ---- Lamps (a missing group or lamp is skipped) ----
    void LampOn(int group, int lamp);
    void LampOff(int group, int lamp);
    bool LampLit(int group, int lamp); // state 1; a blinking or missing lamp is not lit
    void ToggleLamp(int group, int lamp);
    // The lamp's state byte for the player block; -1 when missing.
    int32_t LampWord(int group, int lamp);
    // On when the word is 1, else off.
    void RestoreLamp(int group, int lamp, int32_t word);
    // The lamp's mode becomes the word when it lies from 0 to 11 (nothing else of the lamp
    // changes); the lamp is re-applied.
    void SetLampModeWord(int group, int lamp, int32_t word);

    // ---- Reels ----
    void StepScoreReels();
    void ClearReels();

    // ---- Solenoids ----
    void PulseSolenoid(int n);
    // Release timers first..last: when one runs out, OnSolenoid (n, 0).
    void StepReleaseTimers(int first, int last);
    // Counts a timer down by the frame time; true in the frame in which it runs out.
    static bool CountDown(int32_t& timer);

    // ---- Game ----
    int32_t BallsPerGame() const { return mBallsPerGame; }
    bool ThreeBallGame() const { return mBallsPerGame == 3; }
    int32_t CurrentBallsLeft();
    uint64_t CurrentScore() {
        return GetPlayerScore(mCurrentPlayer >= 0 && mCurrentPlayer < 4 ? mCurrentPlayer : 0);
    }
    // Lamps first..first+4 of the group off, then the first n on (n = 6 - L up to 5 on a 5-ball
    // game, 4 - L up to 3 otherwise).
    void ShowBallLamps(int group, int first);
    // The ball number of the HUD: 1 without a game, else n limited to 1..5 (1..3).
    int32_t HudBallNumber();
    // The drain of the last ball: state 3, then the base drain.
    int DrainToBallEnd();
    // A ball begins: launched, the score at its start kept (when asked), state 1. Answers 1.
    int LaunchNextBall(uint64_t* scoreAtBallStart);
    // State 3: OnBallLost (1), then state 4 unless the game ended; else state 4: BeginBall (1).
    void StepGameState();
    // The common end: state 0, the game-running word cleared, EndGame (0); answers a.
    int CommonGameOver(int a);
    // The steps every new game shares.
    void ClearPlayerBlocks();
    void StopAllSounds();
    void SaveAllPlayers();
    void Goal(int goal) { CompleteGoal(mProfile.tableId, goal); }
    // The chime (package << 16 | item) at the effects volume.
    static void PlayChime(RSID rsid);
    // The points through the table's score display: to the current player's record unless
    // tilted, with the score display's goals.
    void HudAddScore(int32_t points);
    // The score goals of a score N (the score before the points plus the points): below the top
    // score goal 4 from level4 on, else goal 9; and the per-ball goals 3 and 8 on the points since
    // the ball began.
    struct ScoreGoalLevels {
        uint64_t level4, top, ball3, ball8;
    };
    void CheckScoreGoals(uint64_t after, uint64_t scoreAtBallStart, const ScoreGoalLevels& levels);

    // The head-tracking presets that Estrovel, Abermoss and Penhallow share.
    static const CVector3 kSharedHeadTracking[2][4];

    // ---- Player table-state block (32-bit words) ----
    static void PutWord(int player, int word, int32_t value);
    static int32_t GetWord(int player, int word);
    // Down flags of drop tiles and restoring them.
    static int32_t TileDownWord(const CPBTile* tile);
    static void RestoreTile(CPBTile* tile, int32_t down);

    // ---- Objects and pictures ----
    CPBTile* FindTile(const char* name);
    // Material 0 of the named object's model shows the texture.
    int SetObjectTexture(const char* name, RSID rsid);
    // The tracked ball: forced index, one ball in play, -1 several, the stored word or the held
    // ball (heldAnswer -1: its index, else that value); the last `spare` balls are not scanned.
    int TrackBall(int32_t& stored, int spare, int heldAnswer);

    // ---- HUD ----
    // 0 when there is nothing to draw (the HUD is hidden, the table is not enabled: its display
    // switched off, or the screen has no size).
    int HudFrameNow(ReelHudFrame* out) const;
    // The scale and anchors for a screen of that size whose layout starts at (left, top).
    static ReelHudFrame HudFrameFor(int32_t width, int32_t height, float left, float top);
    static void Quad(BitmapHeader* bitmap, float sx, float sy, float sw, float sh, float dx, float dy,
                     float dw, float dh);
    static BitmapHeader* Bitmap(RSID rsid);

    ReelTableProfile mProfile;
    ScoreReels mReels = {};
    int32_t mRelease[kReelReleaseTimers] = {};
    // The places the reels show, the units last: reels kReelCount - mReelPlaces .. 4 step, the
    // higher ones stay as they are.
    int32_t mReelPlaces = kReelCount;
};
