#pragma once

// The rule set that Dunmarrow (2) and Tolmere (76) share, two System 11 machines with a segment
// display of 20 positions a row: bumpers and slingshots that kick on contact, a multiball camera
// held from two active balls until switch 16, a hold-off on following the machine's player after
// each drain, three remapped sound commands, and ten goals from switches, lamps, a 5 x 5 lamp
// grid shot with the drop-target bank, the score and the display texts.

#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CPBObjectBank;

// The game-over text both machines show (20 positions of row 0).
extern const uint16_t kLampGridGameOver[20];

struct LampGridTableProfile {
    OtherBoardTableProfile board;
    // Lamp 50 counts for switch 19 this long after it went out (0: only while lit).
    int32_t lamp50HoldMs = 0;
    RSID displayTexture = 0; // material 1 of "VisibleDMD" (0: none)
};

class CPBLampGridTable : public CPBOtherBoardTable {
public:
    explicit CPBLampGridTable(const LampGridTableProfile& profile);

    int OnInit() override;
    void OnFrame() override;
    int ShowsState(int kind) override;
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int FilterSoundCommand(int command) override;
    // While the hold-off runs the machine's player is not followed; a shown change starts it.
    int UpdateCurrentPlayer() override;

    // The bank's part of its drop travel (0 standing, 0 without a bank).
    float BankDropFraction() const;
    // The multiball camera as the core takes it for several balls in play.
    void MultiballCameraSteps();
    // One update of the lamp grid: the complete line of five lit lamps, held six updates.
    void StepLampGrid();

    static constexpr int32_t kHoldoffMs = 1000;
    static constexpr int32_t kBankWindowMs = 2000;
    static constexpr int32_t kLampRunMs = 1500;
    static constexpr int32_t kLineHoldUpdates = 6;

    LampGridTableProfile mGrid;
    int32_t mMultiballCamera = 0;
    int32_t mLitColumn = -1;
    int32_t mLitRow = -1;
    int32_t mLineHold = 0;
    CPBObjectBank* mBank = nullptr;
    int32_t mBankWindowMs = 0;
    int32_t mLampRunMs = 0;
    int32_t mArmA = 0;
    int32_t mArmB = 0;
    int32_t mPlayerHoldoffMs = 0;
    int32_t mLamp50Ms = 0;
};
