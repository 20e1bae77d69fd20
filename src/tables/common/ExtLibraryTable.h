#pragma once

// The frame of the tables whose machine runs in an outside per-table library: Init loads the
// library, hands it the ROM (and the persistent data), starts it, installs the bridge and warms
// the machine up; every frame the lamp-driven lights follow the library's lamp colours, one goal
// is polled and the game state is watched; the flipper buttons and cabinet buttons go straight
// into switch bits; the trough, the ball resets and the ball counts leave out the table's spare
// balls. A table class keeps its ids, profile values and own features.

#include "objects/PBCallbackSets.h"
#include "table/CPBTable.h"
#include "tables/common/ExtBridge.h"

#include <cstdint>

struct ExtTableProfile {
    const char* className;
    int32_t currentTableId; // set by the constructor; -1 leaves the current id
    const ExtBridgeProfile* bridge;
    uint16_t romPackage; // 0: nothing to hand over (the packages of the id are not known)
    int32_t handPersistentData;
    uint16_t lampMaterialPackage; // the lamp colours' material package
    const int* lampGroups;        // the lamp groups linked to the lamp colours (ending in -1)
    uint16_t soundPackage;
    int32_t soundActorItem;    // looped at volume 0 from Init
    int32_t troughPositions;   // 0: the table core's trough
    int32_t spareBallsReset;   // the last balls that ResetBalls leaves alone
    int32_t spareBallsCounted; // the last balls the ball counts and the tracked ball leave out
    const PBCallbackSetEntry* toys;
    int32_t toyCount;
    int32_t emulateHighScore; // -1 unchanged
    int32_t lightFirstLamp, lightLastLamp, maxLights;
    float colourScale; // 1/256 or 1/128
    int32_t clampColourFactors;
    int32_t flipperBits; // flipper buttons written (2 or 4)
    int32_t firstDelay, gaps[3], pressMs;
    RSID resourceId; // the table's resource-id field (0 unchanged)
};

constexpr int kExtTableLights = 256;

class CPBExtLibraryTable : public CPBTable {
public:
    CPBExtLibraryTable(int tableId, const ExtTableProfile& profile);
    ~CPBExtLibraryTable() override;

    const char* GetClassName() const override { return mProfile.className; }
    void RefreshLamps() override;
    int Update() override;
    int ResetLampGroup0() override { return 1; }
    int Init() override;
    int Shutdown() override;
    int StartNewGame(int start) override;
    int SavePlayerState(int) override { return 1; }
    int RestorePlayerState(int) override { return 1; }
    int BeginBall(int) override { return 1; }
    int OnBallLost(int) override { return 1; }
    int SetSoundActive(int resume) override;
    int FillTrough() override;
    int ResetBalls(int value) override;
    int CountBallsInPlay() override;
    int CountActiveBalls() override;
    int SetFlipperButtons(int leftHeld, int rightHeld, int leftBeyond, int rightBeyond) override;
    int SetCabinetButton(int button, int state) override;
    int FilterFlipperButtons(int* left, int* right, int* left2, int* right2) override;
    int UpdateCurrentPlayer() override { return ExtBridge_PlayerChange(this); }
    int CanResetCamera() override;
    // The table's own looped hold sound (item soundActorItem of its sound package) at volume 0;
    // the table core's when the profile names none.
    int StartFlipperHoldSound() override;

    // The library's part of Init (after the base Init).
    int StartLibrary();
    // Lights of the qualifying lamps, with their colour at Init as the base colour.
    void CollectLights();
    // Each frame before the table core's: the lights take their lamps' colours (a table with its own
    // colour rule gives its own).
    virtual void ColourLights();
    // Collects into lights and bases (at most max) the lights of the lighting data that takes(light)
    // accepts, in their order, each with its colour now as its base colour. The count.
    template <class Takes>
    int CollectLightsWhere(PBLightRecord** lights, CVector3* bases, int max, Takes takes);
    // One goal polled a frame, completed for the table id given (-1: the current table id).
    void PollGoal(int tableId = -1);
    // The frame after the lights: the table core's frame, then one goal polled (for goalTableId as
    // PollGoal), the sound faded back and the game state watched. 0 when the core's frame fails.
    int LibraryFrame(int goalTableId = -1);
    int PlayableBalls() const;
    // The frame's answer to a resumed sound (the flag cleared); a table may fade voices back.
    virtual void FadeSoundBack() { mSoundResumed = 0; }

    ExtTableProfile mProfile;
    PBLightRecord* mLights[kExtTableLights] = {};
    CVector3 mLightBase[kExtTableLights] = {};
    int32_t mLightCount = 0;
    int32_t mGoalPoll = 0;
    int32_t mSoundResumed = 0;
    int32_t mLibraryStarted = 0;
};

template <class Takes>
int CPBExtLibraryTable::CollectLightsWhere(PBLightRecord** lights, CVector3* bases, int max, Takes takes) {
    int count = 0;
    for (int i = 0; i < mLighting.recordCount && i < kPBLightRecords && count < max; ++i) {
        PBLightRecord& light = mLighting.records[i];
        if (!takes(light)) continue;
        lights[count] = &light;
        bases[count] = light.colour;
        ++count;
    }
    return count;
}

// The library tables whose pause fades the sound-effect voice out and whose resume fades it back
// (the fading table form), and whose debug drawing answers 1.
class CPBFadingLibraryTable : public CPBExtLibraryTable {
public:
    using CPBExtLibraryTable::CPBExtLibraryTable;

    int DebugDraw() override;
    int SetSoundActive(int resume) override;
    void FadeSoundBack() override;
};

// Whether the table's library file (lib<name>.so) is in the program's folder: 1, else 0 with the
// reason, a clause for the player that names the file and the folder.
int ExtLibraryTable_Ready(const char* libraryFile, char* reason, int reasonSize);

// The on-screen colour indicator: the picture's 1024 x 1024 texels drawn 128 x 128, scaled by the
// screen's longer side against 1920 and its shorter against 1080, at the right edge a quarter of
// the screen height down. Nothing for a missing picture.
void ExtLibraryTable_DrawIndicator(RSID picture);
