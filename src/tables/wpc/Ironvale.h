#pragma once

#include "table/DisplayPictures.h"
#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

#include <array>
#include <cstdint>

class CPBLampBase;

// Table 107: a goal area in which balls take their own physics and count as held (for the active
// balls, the camera and the tracked ball), four zone lamps, a display blanked while the machine
// shows some of its pictures, a sound reply script, a tilt hold after a launch and a game-over
// hold after a new game, and ten goals from the display text and pictures, the magnet, the ball
// count and sound commands. Its toys: IronvaleToys.h.
class CPBTableIronvale : public CPBWpcTable {
public:
    explicit CPBTableIronvale(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
    ~CPBTableIronvale() override;

    int Update() override;
    int OnInit() override;
    int Shutdown() override;
    void OnNewGame() override;
    void OnFrame() override;
    void FollowGameState() override;
    bool TiltGuardAllows() override { return gTiltFrames >= kTiltHoldFrames; }
    bool GameOverGuardAllows() override { return mGameOverHoldMs == 0; }
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnSolenoid(int solenoid, int state) override;
    int LaunchBall(CPBBallBase* ball) override;
    int CountActiveBalls() override;
    int GetTrackedBall() override;
    int EndGame(int quiet) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int CanResetCamera() override;

    // A ball at this position lies in the goal area.
    static bool InGoalArea(const CVector3& position);
    bool BallInGoalArea(int slot) const;
    // Balls in play in the goal area take its physics; the others give it back.
    void FollowGoalArea();
    // The first of the eleven blanking pictures the display shows (-1 none).
    int BlankingPictureShown() const;
    // Our own drawings of the reference pictures of goals 0 ('A') and 7 ('B'); the package's own
    // stand in for them when it holds them.
    static const DotPicture& Picture(char which);

    static constexpr int kBlankingPictures = 11;
    static constexpr int kBlankingPictureBytes = 6144 + 16;
    static constexpr uint16_t kTiltHoldFrames = 300;
    // Updates since the last launch; it stops at its top (it once wrapped and blocked the tilt).
    static inline uint16_t gTiltFrames = kTiltHoldFrames;

    std::array<CPBLampBase*, 4> mZoneLamps = {};
    CPBTableObject* mMagnet = nullptr;
    std::array<const uint8_t*, kBlankingPictures> mDmdImages = {};
    std::array<DisplayPictureRect, kBlankingPictures> mDmdRects = {}; // the rectangle each compares
    static constexpr int32_t kGameOverHoldMs = 5000;
    int32_t mGameOverHoldMs = 0;
    int32_t mDmdBlankMs = 0;
    int32_t mTrackedBall = -1;
    uint8_t mInGoalArea[kPBTableBalls] = {}; // the area's physics were given to the ball
    WpcReplyScript mSoundScript;

private:
    void BlankDisplay();
};
