#pragma once

// The tables whose machine runs in an outside per-table library: Brisvane (ids 79, 92, 93),
// Ormsdale (103) and Cadwellin (99, 104).

#include "tables/common/ExtLibraryTable.h"

namespace ext_tables {

extern const ExtBridgeProfile kBrisvaneBridge;
extern const ExtBridgeProfile kOrmsdaleBridge;
extern const ExtBridgeProfile kCadwellinBridge;
constexpr uint16_t kBrisvaneHudPackage = 4754;
constexpr uint16_t kBrisvaneSoundPackage = 4762;
constexpr uint16_t kCadwellinSoundPackage = 5412;

} // namespace ext_tables

class CPBTableBrisvane : public CPBExtLibraryTable {
public:
    explicit CPBTableBrisvane(int tableId = 79);
    int StartNewGame(int start) override;
    int SetSoundActive(int resume) override;
    void FadeSoundBack() override;
    int DrawHudExtras() override;
    int DrawHud() override;
    int OnSolenoid(int solenoid, int state) override;
    float GetLightLevel(int kind, int index) override;
    int CanResetCamera() override;
    int Update() override;

    int32_t mCameraRestore = 0;

private:
    bool FirstBallsInPlay() const;
};

class CPBTableOrmsdale : public CPBExtLibraryTable {
public:
    explicit CPBTableOrmsdale(int tableId = 103);
    // The System 3 display ratio back to 0 before the library is shut down.
    ~CPBTableOrmsdale() override;
    void RefreshLamps() override;
    int Init() override;
    int Update() override;
    int Shutdown() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int GetCoinDoorType() override { return 1; }
    int SetSoundActive(int resume) override;
    void FadeSoundBack() override;
    // Command 136 fades the music channel out over 15 s (once, while it plays).
    int FilterSoundCommand(int command) override;

    // Init's own part after the library started: switches 18 to 21 closed, the objects kept.
    void TakeObjects();
    // The frame's fade of the playfield with solenoid 6 and the two texture swaps.
    void FollowSolenoid6();

    int32_t mDrainWord = 0; // cleared by a drain and by the goal-state reset
    int ResetGoalState() override;

    float mFadeLevel = 0.0f; // 1 while solenoid 6 is off, 0 while it is on
    CActor* mPlayfieldActor = nullptr;
    CPBTableObject* mDiverter = nullptr;
    CPBTableObject* mRamSlider = nullptr;
    int32_t mSwapShown = -1; // the solenoid state the two textures show (-1 none yet)
};

class CPBTableCadwellin : public CPBExtLibraryTable {
public:
    explicit CPBTableCadwellin(int tableId = 99);
    int Init() override;
    int StartNewGame(int start) override;
    int DrawHud() override;
    int RenderExtra() override;
    int OnSolenoid(int solenoid, int state) override;
    int SetSoundActive(int resume) override;
    void FadeSoundBack() override;
    int GetTrackedBall() override;
    // Balls held (state 2 or 3), the four spare balls left out.
    virtual int CountHeldBalls();

    // Init's own part after the library started: switches 15 to 20 closed, the goggles objects
    // kept and the seven drawn only by the goggles pass hidden.
    void TakeObjects();

    enum { kPlayfieldVexo, kPostsVexo, kWallsVexo, kPlasticVexo, kMoviePlane, kGogglesVexo, kGogglesGlass,
           kRightKick, kLeftKick, kObjectCount, kGogglesObjects = 7 };
    CPBTableObject* mObjects9[kObjectCount] = {};
    int32_t mTrackedBall = -1; // the ball the camera followed last
};

int ExtTables_ReadyBrisvane(int tableId, char* reason, int reasonSize);
int ExtTables_ReadyOrmsdale(int tableId, char* reason, int reasonSize);
int ExtTables_ReadyCadwellin(int tableId, char* reason, int reasonSize);
