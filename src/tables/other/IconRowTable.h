#pragma once

// What the System 11 tables Arkenfell and Qualmbury share: a row of backbox lamps followed for
// blinking and shown as a strip of icons on the heads-up display (the lamp the machine flashes, or
// the last one lit), a multiball flag that freezes the multiball camera delay until the balls
// drain to two, the ball the camera follows kept while one ball is held, and a camera reset that
// waits for two balls held in "Trap_Trough" and "Trap_Back".

#include "tables/common/OtherBoardTable.h"

#include <cstdint>
#include <vector>

class CPBTableObject;

struct IconRowProfile {
    int32_t firstLamp;    // the followed lamps: firstLamp .. firstLamp + count - 1
    int32_t count;        // at most kIconRowMax
    int32_t firstLitLamp; // without a blinking lamp, the last lit of firstLitLamp + i is shown
    RSID icons;           // icon i: icons + 2 i unlit, + 1 lit
};

class CPBIconRowTable : public CPBOtherBoardTable {
public:
    static constexpr int kIconRowMax = 8;
    static constexpr int kQuietUpdates = 60, kBlinkingChanges = 4, kShownChanges = 7;

    CPBIconRowTable(const OtherBoardTableProfile& profile, const IconRowProfile& row);

    // The frame's update; one that ends early (a pause, no game) hides the strip.
    int Update() override;
    int OnInit() override;
    void OnNewGame() override;
    // The followed lamps and the multiball flag.
    void OnFrame() override;
    void ResetOwnGoals() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int SetMultiballCameraDelay(int negative) override;
    int GetTrackedBall() override;
    int CanResetCamera() override;
    // The frame's heads-up display, then the strip.
    int DrawHud() override;

    // One update of the followed lamps and the highlight.
    void FollowLamps();

    // An icon of the strip: its index, lit or not, and where it goes.
    struct IconQuad {
        int32_t icon;
        bool lit;
        float x, y, w, h;
    };
    // The strip's icons on a screen of that size with the display's left, right and top edges,
    // the highlighted icon's picture of that size and lit or not.
    virtual std::vector<IconQuad> IconLayout(float screenW, float screenH, float left, float right, float top,
                                             float pictureW, float pictureH, bool highlightLit) = 0;

    IconRowProfile mRow;
    int32_t mMultiball = 0;
    int32_t mHighlight = -1; // the icon shown as current, -1 none
    int32_t mHighlightBlinks = 0;
    int32_t mLampStates[kIconRowMax] = {};
    int32_t mPreviousStates[kIconRowMax] = {};
    int32_t mQuietUpdates[kIconRowMax] = {};
    int32_t mChanging[kIconRowMax] = {};
    int32_t mChangeCounts[kIconRowMax] = {};
    int32_t mBlinkMs = 0;
    int32_t mTrackedBall = -1;
    CPBTableObject* mTroughTrap = nullptr;
    CPBTableObject* mBackTrap = nullptr;
};
