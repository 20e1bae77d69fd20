#pragma once

#include "tables/common/WpcTable.h"

// Table 66: a lamp picture in the heads-up display that follows one lamp, three channels for many
// sound commands (rows patched after every reset), targets that count while their lamp is lit or
// just went out, a dice game, a casino-run total read from the status line and ten goals. Its
// toys: the visor over the target bank (VisorToy.h) and an impact sound trigger.
class CPBTableOskadale : public CPBWpcTable {
public:
    explicit CPBTableOskadale(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void CheckForGoals(int argument) override;
    int DrawHudExtras() override;
    int DrawHud() override;
    int CanResetCamera() override { return 1; }
    int GetTrackedBall() override;
    int FilterSoundCommand(int command) override;

    // The heads-up lamp picture (its resource, square size and top left corner) on a screen of
    // that size.
    struct LampPicture {
        RSID bitmap;
        float x, y, size;
    };
    static LampPicture HudLampPicture(float screenW, float screenH, float left, float top);

    static constexpr int kTargets = 5;
    static constexpr int32_t kLampHoldMs = 400;
    int32_t mLampTimer[kTargets] = {}; // ms since each target's lamp went out, counted down
    int32_t mLampIndex[kTargets] = {};
    int32_t mTrackedBall = -1;
};
