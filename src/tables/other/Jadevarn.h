#pragma once

// Table 98 (Jadevarn), an Alvin G machine with the dot-matrix display board: a mirror that shows
// the playfield reflected (nine mirror models, the light cut-outs and the balls, under a mirror
// surface at a quarter of full alpha), the rest zone and camera rules of the Alvin G tables, the
// machine's states and goals from the display board's RAM (a game over 240 updates after the
// end-of-ball scene unless the initials entry begins), two sound commands that step through 31
// variants each, and the motor's sound on solenoid 26.

#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CActor;
class CPBTableObject;

class CPBTableJadevarn : public CPBOtherBoardTable {
public:
    explicit CPBTableJadevarn(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int OnInit() override;
    int RenderExtra() override;
    void FollowGameState() override;
    // The display board's scene bytes the follower reads: 0x99 the tilt, 0xCC the game over,
    // 0x8F the initials.
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnSolenoid(int solenoid, int state) override;
    int GetTrackedBall() override;
    int CanResetCamera() override;
    int ResetBalls(int value) override;
    int ResetObjects(int kind) override;
    int SetSwitch(int switchNumber, int closed) override;
    int FilterSoundCommand(int command) override;
    int UpdateCurrentPlayer() override { return 1; }

    static constexpr int kMirrorActors = 9;
    CPBTableObject* mMirrorSurface = nullptr;
    CActor* mMirrorSurfaceActor = nullptr;
    CActor* mMirrorActors[kMirrorActors] = {};
    CPBTableObject* mLightCutouts = nullptr;
    int32_t mGameOverCountdown = 0; // updates after the end-of-ball scene
    int32_t mCountdownArmed = 0;
    int32_t mTrackedBall = -1;
    int32_t mSequenceA = 0; // the variant command 197 plays next (0 to 30)
    int32_t mSequenceB = 0; // the same for command 227
};

// The display board's RAM that the table reads: the scene code and its parameters from 0x7801.
constexpr uint32_t kJadevarnScene = 0x7801;
