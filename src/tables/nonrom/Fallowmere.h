#pragma once

// Fallowmere (table id 102): its machine runs in the outside library "HalvardFLW.dll", with its
// switches numbered from 0. The class adds a score-reel panel on the heads-up display (the last
// four digits of the current player's score, the ball in play and the player), a heads-up mode
// that the pause menu's display button cycles (reels, dot-matrix display, neither), a table sound
// looping on the sound-effect voice, its held-flipper and solenoid-16 sounds, a one-position
// trough, its own flipper switches and the library's goals recorded for table 102.

#include "tables/common/ExtLibraryTable.h"

namespace fallowmere {

constexpr int kTableId = 102;
constexpr uint16_t kLibraryPackage = 5709; // 0 the ROM and the persistent data of every reset
constexpr uint16_t kSoundPackage = 5712;   // 3 the held-flipper and looping sound, 4 solenoid 16
constexpr uint16_t kHudPackage = 5714;     // 0 the panel frame, 1 the reel strip, 2 the indicators
constexpr int kReels = 4;
constexpr int kReelStepMs = 90;
constexpr int kFullTurnRow = 870;

extern const ExtBridgeProfile kBridge;
// Raised by a machine reset before it refills the trough; the next FillTrough clears it.
extern int32_t gResetRefill;

} // namespace fallowmere

// Heads-up modes.
enum : int32_t {
    kFallowmereHudReels = 0,
    kFallowmereHudDmd = 1,
    kFallowmereHudNone = 2,
};

class CPBTableFallowmere : public CPBFadingLibraryTable {
public:
    explicit CPBTableFallowmere(int tableId = fallowmere::kTableId);
    ~CPBTableFallowmere() override;

    void RefreshLamps() override;
    int Update() override;
    int Init() override;
    int Shutdown() override;
    int StartNewGame(int start) override;
    int ResetBalls(int value) override;
    int DrawHud() override;
    int Disable() override;
    int Enable() override;
    int OnSolenoid(int solenoid, int state) override;
    int FillTrough() override;
    int GetTrackedBall() override;
    int EndGame(int quiet) override;
    int CanResetCamera() override;
    int UpdateCurrentPlayer() override;

    int StartTable();
    int UpdateScoreReels();
    // The heads-up display's LCD or dot-matrix control hidden (the table's Disable not called).
    static void HideDisplayControl();

    static constexpr int32_t ReelPositionTable[11] = {0, 87, 174, 261, 348, 435, 522, 609, 696, 783, 870};
    void* mHudTextures[3] = {};
    float mReelPos[fallowmere::kReels] = {};
    int32_t mReelStep[fallowmere::kReels] = {};
    int32_t mReelTimer = 0;
    int32_t mNoReelStep = 0;
    int32_t mHudMode = kFallowmereHudReels;
    int32_t mSavedHudMode = 0;
    static int32_t sTrackedBall;
};

int Fallowmere_Ready(int tableId, char* reason, int reasonSize);
