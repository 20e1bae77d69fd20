#pragma once

#include "tables/common/DotPictures.h"
#include "tables/common/WpcTable.h"

// Table 86: a turbo wheel that must stand still before a new game starts (a request waits for it),
// a light level that follows the first GI string, a short tilt hold after a launch, "PIT RECORD"
// as an initials text, and ten goals from the display text, three pictures, two RAM bytes, a
// switch, a solenoid and sound commands. Its toys: NorrvassetToys.h.
class CPBTableNorrvasset : public CPBWpcTable {
public:
    explicit CPBTableNorrvasset(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Update() override;
    int OnInit() override;
    int StartNewGame(int start) override;
    void OnNewGame() override;
    void OnFrame() override;
    int ShowsState(int kind) override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    int OnSolenoid(int solenoid, int state) override;
    int OnSoundCommand(int command) override;
    int LaunchBall(CPBBallBase* ball) override;
    int GetTrackedBall() override;

    // The wheel turns (its drive or its speed); false without a wheel.
    bool WheelTurning() const;
    // Our own drawings of the reference pictures 'A' (goal 2), 'B' (goal 1), 'C' (goal 9); the
    // package's own stand in for them when it holds them (the profile's pictures 0 to 2).
    static const DotPicture& Picture(char which);

    CPBTableObject* mTurboWheel = nullptr;
    int32_t mStartDelayMs = 0;
    float mLightLevel = 0.0f;
    static inline int32_t gTrackedBall = -1;
};
