#pragma once

// Ivorstane (table 39): a System 80 machine with numeric displays and a playfield on three levels.
// The transparent plastics fade out while the ball is on the lower level (the camera goes with
// it); the ball is drawn by its height; three lamps keep short holds; the tilt and the game's end
// come from two lamps; ten goals from lamps, switches, scores and a six-digit display on the
// playfield; five toys: the tube, the trap door, the target trap door, that display and a sound
// trigger.

#include "tables/common/GottliebTable.h"

#include <cstdint>

class CPBUnique;
struct BitmapHeader;

namespace ivorstane {

// The six-digit display: columns 8..13 of segment row 2, column 8 the most significant.
constexpr int kDisplayDigits = 6;
// The digit a segment pattern shows; -1 for a blank or any other pattern.
int DisplayDigit(uint16_t pattern);
// The number the display shows (a blank position counts as 0).
uint32_t DisplayValue();

struct ScoreDisplayState {
    void* materials[kDisplayDigits];
    int32_t shown[kDisplayDigits]; // the pattern last drawn; -1 none yet
    BitmapHeader* digits[10];
    BitmapHeader* blank;
};
int ScoreDisplaySet(CPBUnique* toy);

} // namespace ivorstane

class CPBTableIvorstane : public CPBGottliebTable {
public:
    explicit CPBTableIvorstane(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int StateShow(int kind, RomStateShow* show) const override;
    int Update() override;
    int OnInit() override;
    void ResetOwnGoals() override;
    int ShowsState(int kind) override;
    int SetSwitch(int switchNumber, int closed) override;
    int EndGame(int quiet) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int GetTrackedBall() override;
    float GetLightLevel(int kind, int index) override;
    int OnEmulatorStep() override;
    int FilterSoundCommand(int command) override;
    void CheckForGoals(int argument) override;

    CPBTableObject* mDropTargets[4] = {};
    int32_t mTiltLampFrames = 0;
    int32_t mGameLampDarkFrames = 0;
    int32_t mPlasticsFadeDir = 0;  // 1 fading in (the ball below), 0 out
    int32_t mPlasticsFadeTime = 0; // ms left
    float mPlasticsLevel[2] = {};
    int32_t mLampHold[3] = {}; // ms: lamps 18, 19 and 20
    uint64_t mLastScore = 0;

private:
    void StepPlasticsFade();
    void StartPlasticsFade(int direction);
    void ShowPlastics(int visible);
    void OrderBallDrawing();
};
