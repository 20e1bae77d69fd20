#pragma once

// Galdrun (table 26): small points (1, 10 and 30 a switch, ladder awards paid 10 at a time),
// two banks of five targets with their specials, two six-step ladders, extra balls at four
// scores and at the ladders' tops, four turning reels with a ball-number reel on the heads-up
// display, and a monkey that swings whenever the score passes a hundred.

#include "tables/common/ReelTable.h"

class CPBUnique;

namespace galdrun {

constexpr int kTableId = 26;
constexpr uint16_t kHudPackage = 0x0BDB;   // 0 reel frame, 1 reel strip, 2 ball-number frame, 3 monkey,
                                           // 4 monkey frame
constexpr uint16_t kSoundPackage = 0x0BDA; // 0 hundreds passed, 1 extra ball, 3 click, 4 (21/22..),
                                           // 5 (23/24..)
constexpr RSID kBackglassTexture = (RSID(0x0BD5) << 16) | 0x58;
inline constexpr const char kBackglass[] = "VisibleBackglass";

constexpr int kPlaces = 4;          // thousands to units
constexpr int kMonkeySolenoid = 8;  // held on while the HUD monkey swings up
constexpr int kMaxExtraBalls = 15;  // no award once a game has given this many
constexpr int kCountdownStepMs = 150;
constexpr int kCountdownFirstMs = 50;

// The reel strip's rows of the digits 0..9 and, last, of the full turn.
extern const int32_t kReelPositions[kReelRows];

// The lamp group that holds a lamp: 0 for 0-13, 1 for the banks (14-23), 2 for the specials of
// bank two (24, 25), 3 for those of bank one (26, 27), 4 for the game-over lamp (28).
int LampGroupOf(int lamp);

// One quad of the heads-up panel: the texture's slot in mHudTextures, the source rectangle in
// texels and the destination rectangle in pixels.
struct HudQuad {
    int texture;
    float sx, sy, sw, sh;
    float dx, dy, dw, dh;
};
constexpr int kHudQuads = 9;
enum : int { kTexReelFrame, kTexBallFrame, kTexReelStrip, kTexMonkey, kTexMonkeyFrame };
// The panel of a frame: the four reels (thousands first), the reel frame, the ball-number reel
// and its frame, the monkey and its frame, in drawing order.
void HudLayout(const ReelHudFrame& f, const float reelRows[kPlaces], int32_t ballsLeft, HudQuad out[kHudQuads]);

} // namespace galdrun

class CPBTableGaldrun : public CPBReelTable {
public:
    explicit CPBTableGaldrun(int tableId = galdrun::kTableId);

    int Update() override;
    int DebugDraw() override;
    int Init() override;
    int Shutdown() override { return 1; }
    int StartNewGame(int start) override;
    int GameOver(int value) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int SavePlayerState(int player) override;
    int RestorePlayerState(int player) override;
    int BeginBall(int value) override;
    int DrawHud() override;
    float GetLightLevel(int kind, int index) override;
    void OnSwitchClosed(int switchNumber) override;
    // The ball changes once the reels show the score and both countdowns have paid out.
    int BallChangeReady() override;

    // What Init does after the base: the extra-balls option on, the HUD pictures, the flipper
    // hold sound and the backglass texture.
    int InitRules();

    // ---- Rules ----
    void AddPoints(int32_t points);
    void CheckBankOne();
    void CheckBankTwo();
    void AdvanceLadder(int ladder); // 0 ladder one, 1 ladder two
    void SwapAlternateLamps();
    void ToggleSpecialLamps();
    void CheckSpecialsGoal();
    void ExtraBallAward();
    void PlayScoreClick();
    static void PlayEffectSound(int item);

    // ---- Lamps by number (the group follows from the number) ----
    void On(int lamp) { LampOn(galdrun::LampGroupOf(lamp), lamp); }
    void Off(int lamp) { LampOff(galdrun::LampGroupOf(lamp), lamp); }
    bool Lit(int lamp) { return GetLampMode(galdrun::LampGroupOf(lamp), lamp) == 1; }
    bool Out(int lamp) { return GetLampMode(galdrun::LampGroupOf(lamp), lamp) == 0; }
    int32_t Mode(int lamp) { return GetLampMode(galdrun::LampGroupOf(lamp), lamp); }

    // ---- Members ----
    struct Countdown {
        int32_t timer;  // ms to the next step of 10
        int32_t points; // still to pay
    };
    Countdown mCountdown[2] = {}; // 0 the ladder awards (with a click), 1 the 30-point switches
    int32_t mLadder[2] = {1, 1};  // positions 1..6
    int32_t mExtraBallsAwarded = 0;
    int32_t mBallPoints = 0;
    int32_t mExtraBallPending = 0;
    int32_t mAlternate = 1;
    BitmapHeader* mHudTextures[5] = {};
    int32_t mToyState = 0; // 0 rest, 1 swinging up, 2 swinging down
    float mToyAngle = 0.0f;

private:
    // The lamp-or-one-point switches 1, 2 and 5 to 8.
    void LampOrOnePoint(int lamp, int solenoid);
    void OnePointStep();
    void BankTarget(int switchNumber);
    void LadderAward(int ladder);
    // Switches 21/25/29 and 22/26/30: puts out whichever lamp of the pair is lit and lights a
    // special by the alternate flag.
    void PairTarget(int lampA, int lampB, int specialOn1, int specialOn0, int bank);
    // Switches 23/27 and 24/28: 30 points through countdown two; puts out the three lamps.
    void ThirtyPoints(const int lamps[3], int bank);
    void StepCountdown(int which);
    void StepMonkey(bool visible);
};

// The monkey toy: its model swings about its second rotation axis while its solenoid fires.
int Galdrun_MonkeySetter(CPBUnique* toy);
// The monkey's swing offset (0 for a toy without the monkey's state).
float Galdrun_MonkeyOffset(const CPBUnique* toy);
