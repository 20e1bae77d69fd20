#pragma once

// Table 113 (Foxendale), an Alvin G machine with the dot-matrix display board: the table's light
// and its playfield textures follow solenoid 15, balls on the upper playfield draw over the lower
// one, balls resting in the rest zone are weightless and quiet and count as held for the camera,
// tilt and initials from the display board's RAM, goals from its scenes and from two sound
// commands after solenoid 30, the camera switched by scenes and commands and given back by
// solenoids 25 and 6, and the sound filter's tune variants, long fade and dropped call. Its toys
// (FoxendaleToys.cpp): the front gate that swings up when hit and the diverter gate turned once.

#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CActor;
class CPBTableObject;
class CPBUnique;

class CPBTableFoxendale : public CPBOtherBoardTable {
public:
    explicit CPBTableFoxendale(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int OnInit() override;
    void OnNewGame() override;
    int OnSolenoid(int solenoid, int state) override;
    int GetTrackedBall() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    // The layer's scenes; the game over is its sound command.
    int StateShow(int kind, RomStateShow* show) const override;
    int ResetObjects(int kind) override;
    int CanResetCamera() override;
    // The machine's current player is not followed.
    int UpdateCurrentPlayer() override { return 1; }
    int SetSwitch(int switchNumber, int closed) override;
    void ResetOwnGoals() override;
    // The goal checker (the argument is not read): the display board's scenes, then the camera
    // switch of a scene.
    void CheckForGoals(int argument) override;

    // The light fade one step toward solenoid 15 (every object's level follows).
    void StepLightFade();
    // The playfields' textures of solenoid 15's state.
    void ShowPlayfieldTextures();
    // Balls high up draw over the lower playfield; balls in play in the rest zone rest there.
    void PlaceBalls();
    // A ball's actor lies inside the rest zone.
    static bool InRestZone(const CPBBallBase* ball);
    // Switch the camera to the default view, once until solenoid 25 or 6 gives it back.
    void SwitchCamera();

    int32_t mCameraSwitched = 0;
    float mLightFade = 0.0f;
    int32_t mSolenoid30Armed = 0;
    CPBTableObject* mPlayfield = nullptr;
    CPBTableObject* mUpperPlayfield = nullptr;
};

// The table's state outside its object: the camera's remembered ball (its own, not the core's).
struct FoxendaleGlobals {
    int32_t trackedBall;
    void Reset() { trackedBall = -1; }
};
extern FoxendaleGlobals gFoxendale;

// The display board's RAM that the table reads: the scene code and its parameters from 0x7801.
constexpr uint32_t kFoxendaleScene = 0x7801;

// ---- The toys ----
struct FoxendaleGateFrontState {
    int32_t countdown; // updates left in the current swing phase
    int32_t opening;
    CPBTableObject* linked;
    CActor* linkedActor;
    CVector3 closedRotation;
    CVector3 openRotation;
};
struct FoxendaleDiverterGateState {
    CActor* actor;
    CVector3 rotation;
};
int FoxendaleGateFrontSet(CPBUnique* toy);
int FoxendaleDiverterGateSet(CPBUnique* toy);
