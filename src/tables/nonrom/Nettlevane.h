#pragma once

// Nettlevane (table 111): an electro-mechanical machine in code. Spot lamps lit by six switches
// light the collect lamps, a bank of five targets, a kick-out hole that pays for the spots, four
// bumpers and five score reels that click towards the player's score. The reel frame with carries
// that Nettlevane and Grantholme share is CPBCarryReelTable.

#include "platform/FrameTiming.h"
#include "tables/common/ReelTable.h"

// ---------------------------------------------------------------------------------------------
// The frame of the tables whose reels carry into the next place
// ---------------------------------------------------------------------------------------------

constexpr int kCarryReelsMost = 6;
constexpr int kCarryReelStepMs = 90;
constexpr int kCarryReelResetWaitMs = 600;
constexpr int kCarryBallLostDelayMs = 1000;
constexpr int kCarryPanelQuadsMost = 9;

// What a carry-reel table gives the frame.
struct CarryReelProfile {
    int32_t reelCount;                // 5 or 6; reel 0 the highest place
    RSID stepSounds[kCarryReelsMost]; // the click of each reel's step (0: silent)
    RSID holdSound;                   // the held-flipper sound
};

// Reels that step one at a time towards the current player's score digits (the lowest place
// first, 90 ms apart), a full turn carrying into the next place at once; after a new game they
// run back independently and silently. The ball window shows the balls left (up to a limit that
// rises after a new game); the ball cycle runs through the game-state byte and waits 1000 ms
// after the core's hold-off before the ball changes.
class CPBCarryReelTable : public CPBReelTable {
public:
    CPBCarryReelTable(int tableId, const ReelTableProfile& profile, const CarryReelProfile& reels);

    int Shutdown() override { return 1; }
    int GameOver(int value) override;
    // State 3, then the core's drain.
    int OnBallDrained(CPBBallBase* ball) override;
    int SavePlayerState(int) override { return 1; }
    int RestorePlayerState(int) override { return 1; }
    int FindHudDisplays() override { return 1; }
    int CanResetCamera() override;
    // A voice of its own for the held-flipper sound, started silent; the core raises it while a
    // flipper stands at full stroke.
    int StartFlipperHoldSound() override;

    // The reels' step of one frame (before the core's update).
    void StepCarryReels();
    // The reel timers counted down by the frame time.
    void CountDownReelTimers();
    // The ball window's limit rises every 10 frames after a new game, up to the balls left at
    // Init.
    void StepShownBalls();
    // The ball number of the ball window: the balls left, at most the window's limit, at least 1.
    int32_t ShownBallNumber();
    // The reels back to the new score: silent, each on its own, after 600 ms.
    void StartReelReset();
    // The core's hold-off, then the table's 1000 ms delay; true when the ball may change now.
    bool BallLostWaitOver(bool* delayEnded);

    // Points with the table's score goals: above goal4 goal 4, above goal9 goal 9, ballGoal
    // points in one ball goal 8; then the score display.
    void AddPointsWith(int32_t points, int64_t goal4, int64_t goal9, int64_t ballGoal);

    // ---- Lamps: lit means any mode but 0 (a missing lamp reads as lit) ----
    bool Lit(int group, int lamp) { return GetLampMode(group, lamp) != 0; }
    void SetLamp(int group, int lamp, int on) { on ? LampOn(group, lamp) : LampOff(group, lamp); }
    // A stored mode back on its lamp (values of 12 and more are left alone).
    void ApplyStored(int group, int lamp, int32_t mode) {
        if (mode < 12) RestoreLamp(group, lamp, mode);
    }
    int32_t Player() const { return mCurrentPlayer >= 0 && mCurrentPlayer < 4 ? mCurrentPlayer : 0; }

    // The core's HUD, then the reel panel (PanelQuads) while the in-play HUD is up. 1.
    int DrawHud() override;
    // The panel's quads for a HUD frame, in drawing order (the reels and the ball window under
    // the frame); answers their number.
    virtual int PanelQuads(const ReelHudFrame& f, BitmapQuad* out) = 0;

    CarryReelProfile mReelProfile;
    float mReelPos[kCarryReelsMost] = {};
    int32_t mReelTimer[kCarryReelsMost] = {};
    int32_t mReelStep[kCarryReelsMost] = {};
    int32_t mReelReset = 0;
    int32_t mShownBalls = 0;
    int32_t mShownBallTimer = 0; // frames
    int32_t mShownBallLimit = 0;
    int32_t mStartSoundArmed = 0;
    int32_t mBallLostDelay = 0;
    int32_t mBallPoints = 0;
};

// ---------------------------------------------------------------------------------------------
// Nettlevane
// ---------------------------------------------------------------------------------------------

namespace nettlevane {

constexpr int kTableId = 111;
constexpr RSID kFrameTexture = 0x15D30000;
constexpr RSID kReelStripTexture = 0x15D30001;
constexpr RSID kMarkerTexture = 0x15D30002;
constexpr RSID kThousandsStep = 0x15D00000;
constexpr RSID kLowStep = 0x15D00001; // hundreds and tens
constexpr RSID kFlipperHold = 0x15D00002;
constexpr RSID kNewGame = 0x15D00003;
constexpr int kSpots = 6;   // spot lamps 3..8
constexpr int kTargets = 5; // target lamps 18..22

} // namespace nettlevane

class CPBTableNettlevane : public CPBCarryReelTable {
public:
    explicit CPBTableNettlevane(int tableId = nettlevane::kTableId);

    int Update() override;
    int Init() override;
    int StartNewGame(int start) override;
    int BeginBall(int value) override;
    int OnBallLost(int confirm) override;
    int PanelQuads(const ReelHudFrame& f, BitmapQuad* out) override;
    int SetSwitch(int switchNumber, int closed) override;
    int ResetGoalState() override;
    int LightGroupOf(int index) override { return index >= 29 && index <= 32 ? 1 : 0; }

    // What Init does after the base: the pictures, the held-flipper voice, the ball window.
    int InitRules();

    void AddPoints(int32_t points);
    void RestorePlayerLamps();
    void CheckSpotLamps();
    void CheckTargetBank();
    void ClearSpotLamps();

    BitmapHeader* mHudTextures[3] = {};
    int32_t mSolenoidTimer[6] = {};
    int32_t mKickoutPending = 0;
    int32_t mSpotRecord[4][nettlevane::kSpots] = {};
    int32_t mTargetRecord[4][nettlevane::kTargets] = {};

private:
    // Switches 2..7: their two lamps (the second after the spot check on switch 7).
    void SpotSwitch(int spotLamp, int otherLamp, bool otherAfter);
    // Switches 13..16: a bumper's points (100 while the group-1 lamp is lit, else 10) and coil.
    void Bumper(int litLamp, int coil);
};
