#pragma once

#include "tables/common/WpcTable.h"

#include <array>

class CPBBall;

// Table 59: a ball held by the travelling magnet and balls in two raised capture areas, which the
// physics, the attendant and the camera leave alone; a fourth ball that starts on the playfield
// instead of in the trough; a light level that follows the first GI string and two flasher-lit
// decals; the machine's mixed-case texts for tilt, game over and initials; two sound commands
// that the music channels change; ten goals from the display text, switch windows, a lamp and a
// sound command. Its toys: IlvesmarkToys.h.
class CPBTableIlvesmark : public CPBWpcTable {
public:
    explicit CPBTableIlvesmark(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;
    int ShowsState(int kind) override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnSolenoid(int solenoid, int state) override;
    int FillTrough() override;
    int ResetBalls(int value) override;
    int GetTrackedBall() override;
    int CanResetCamera() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    // The magnet holds this ball (null: none): it is left out of the nudges, the steering and the
    // attendant's reset, and the ball it held before gets them back. On the current table.
    static int SetMagnetBall(CPBBall* ball);
    // A ball the wire-ramp sensor touched in this update (at most four an update).
    static int AddTouchedBall(CPBBall* ball);
    // The ball lies in the raised capture areas or touched the sensor in this update.
    bool IsBallInHoldArea(const CPBBall* ball) const;
    // In play, outside both camera zones and outside the hold area.
    bool IsBallFree(const CPBBall* ball) const;

    float mLevel = 0.0f;
    CPBBall* mMagnetBall = nullptr;
    std::array<CPBBall*, 4> mTouchedBalls = {};
    int32_t mTouchedCount = 0;
    CPBTableObject* mRampStickers = nullptr;
    CPBTableObject* mRocksLeft = nullptr;
    int32_t mTrackedBall = -1;
    static inline int32_t gGastruneSeen = 0;

private:
    void FollowLightLevel();
};
