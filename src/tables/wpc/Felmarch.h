#pragma once

#include "tables/common/WpcTable.h"

#include <cstdint>

// Table 19: a circus machine whose ring master rises and falls on a cam, with a high wire that
// holds up to three balls and a ball game of its own in the backglass. A cannon camera and a
// multiball camera cued by the display, ten goals from sound calls (some only after given
// commands or with a ball at the goal point) confirmed by display texts, a display-state detector
// that also gives back the tilt once the match has won a free game, a flasher colour from the
// definition's variation and an attract-mode ambient sound. Its toys: FelmarchToys.h.
class CPBTableFelmarch : public CPBWpcTable {
public:
    explicit CPBTableFelmarch(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;         // the cannon and multiball cameras
    void FollowGameState() override; // CheckEmuState
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int GetTrackedBall() override;
    int SetMultiballCameraDelay(int negative) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int CanResetCamera() override;

    // A ball in play or held (slots 0 to 3) lies within 376 units of the point.
    bool IsBallNear(const CVector3& point) const;
    // The volume watch's callback: the attract ambient sound, looped.
    static void PlayAttractAmbient(int channel, int level);

    static constexpr int kCueMs = 1000;

    int32_t mInitDone = 0; // the core's Init succeeded
    uint32_t mMatchForSeen = 0;
    uint32_t mFreeGameSeen = 0;
    uint32_t mCannonCamOn = 0;
    uint32_t mMultiballCamOn = 0;
    CPBTableObject* mHighWireTrap = nullptr;
    // Two-step goals: the first text was seen in the goal's window.
    int32_t mRingmasterLatch = 0;         // goal 2
    int32_t mRingmastersLatch = 0;        // goal 5
    int32_t mMarvelLatch = 0;             // goal 3
    int32_t mMultiballCueMs = 0;          // "MULTIBALL" starts the multiball camera while it runs
    int32_t mHeldBaseline = 0;            // held balls the multiball camera does not count
    int32_t mPartyCue = 0;                // the camera waits for "PARTY MULTIBALL"
    int32_t mTrackedBall = -1;
};
