/*
 * Defines the state shared across the game with its start values, and the few functions that work
 * on it. The lighting service comes from the application unless an override is set, the display
 * brightness is turned from a table's six values and the player's percentages into post-processing
 * parameters, and a reset puts the play state back. The reset repeats the start values as
 * literals, so a start value changed at its definition must be changed there too.
 */
#include "table/TableGlobals.h"

#include "engine/Vector.h"
#include "platform/CPCApp.h"
#include "platform/CPCLighting.h"
#include "platform/PostFx.h"
#include "scene/EnvMap.h"
#include "table/CabinetButtons.h"
#include "table/CPBTable.h"

int32_t gCurrentTableId = 0;
int32_t gTableCheckLoad = 0;

int32_t gNumPlayers = 1;
int32_t gGameMode = 0;
int32_t gGameStarted = 0;
int32_t gGameRunning = 0;
int32_t gGamePaused = 0;
int32_t gTilted = 0;
int32_t gScoringEnabled = 0;
int32_t gTiltSuppressed = 0;
float gTiltMeter = 0.0f;
int32_t gTiltWarnings = 0;
int32_t gOperatorMode = 0;
int32_t gRecentGoals[5] = {-1, -1, -1, -1, -1};
int32_t gFiveGoalsThisGame = 0;
int32_t gTenGoalsThisGame = 0;
int32_t gSpecialBallMode = 0;
int32_t gEmulatedTable = 0;
int32_t gKickOffFlag = 0;
int32_t gGameOverDisable = 0;

// TableGlobals_ResetPlay leaves these tuning values alone, so a changed one lasts until it is
// written again.
float gShakeSpring = 1.5f;
float gNudgeForce = 8.0f;
float gShakeDamping = 0.8f;
float gNudgeBallFactor = 10.0f;
float gTiltThreshold = 2.5f;

int32_t gIgnoreUpdateCamera = 0;
int32_t gCameraOverride = 0;
int32_t gCameraOverrideMode = 0;
int32_t gCameraFlyByActive = 0;
int32_t gCameraHeadTracked = 0;
float gHeadTrackCamera[8] = {};

int32_t gTestModeSelectedObject = -1;
int32_t gTiltMeterDisplay = 0;
int32_t gCoinDoorControls = 0;
int32_t gInstructionsPage = 0;

int8_t gFlipperSolenoids[8] = {};
int32_t gPBFlipperCounter = 0;

float gBallFloorLocations[4] = {};
int32_t gBallBuiltInFloor = 1;

CVector3 gEnvMapProbes[22] = {};
// The header declares the probe array with a plain 22; this stops the build if the number of
// environment-map slots changes without it.
static_assert(kEnvMapSlots == 22);

PBVibrateFn gPlayerVibrate = nullptr;

int32_t gNoScoreThisBall = 0;

int32_t gLightsForcedOn = 0;
int32_t gBallGlowEnabled = 0;
int32_t gLightDebug = 0;
int32_t gLightDebugIndex = 0;
int32_t gLightDebugDepthMode = 0;

int TableHasProMode(int tableId) {
    static const int kSingles[] = {2,  3,  7,  9,  11, 12, 20, 22, 23, 25, 27, 28, 31, 32, 34, 38,
                                   40, 41, 42, 77, 78, 80, 82, 86, 87, 88, 90, 100, 101};
    for (int id : kSingles)
        if (id == tableId) return 1;
    struct Range {
        int first, last;
    };
    // Both ends of a range belong to it: 62 and 64 give 1, while 63 lies between two ranges, is
    // not among the single ids and gives 0.
    static const Range kRanges[] = {{44, 62}, {64, 70}, {72, 75}, {94, 98}, {106, 114}};
    for (const Range& r : kRanges)
        if (tableId >= r.first && tableId <= r.last) return 1;
    return 0;
}

namespace table_globals {
ILighting* gLightingOverride = nullptr;
bool gLightingOverridden = false;
} // namespace table_globals

ILighting* Table_GetLighting() {
    // The flag decides, not the pointer; without an override the result is null until the
    // application object exists.
    if (table_globals::gLightingOverridden) return table_globals::gLightingOverride;
    return gApp ? gApp->mLighting : nullptr;
}

void Table_SetLighting(ILighting* lighting) {
    table_globals::gLightingOverride = lighting;
    // Passing null ends the override and brings the application's service back.
    table_globals::gLightingOverridden = lighting != nullptr;
}

// Percentages: 50 lands halfway between the low and high ends that DisplayBrightness_Setup works
// out.
int32_t gDisplayBrightnessSetting[2] = {50, 50};
PBDisplayBrightness gDisplayBrightness = {};

void DisplayBrightness_Setup(float source0, float bright0, float sourceLow0, float brightLow0, float sourceHigh0,
                             float brightHigh0) {
    PBDisplayBrightness& b = gDisplayBrightness;
    // The source pair alone picks the branch, and the brightness pair follows it; equal sources
    // take the second one. Either way the range is stretched by lowering the smaller source end.
    // Sources 0.5 and 1.0 become 0.2 and 1.0, so a setting of 50 gives 0.2 + 0.5 * 0.8 = 0.6.
    if (sourceHigh0 > sourceLow0) {
        b.sourceLow = sourceLow0 * 0.4f;
        b.sourceHigh = sourceHigh0;
        b.brightLow = brightLow0 * 0.2f;
        b.brightHigh = brightHigh0 * 1.8f;
    } else {
        b.sourceLow = sourceLow0;
        b.sourceHigh = sourceHigh0 * 0.4f;
        b.brightLow = brightLow0 * 1.8f;
        b.brightHigh = brightHigh0 * 0.2f;
    }
    b.sourceMid = source0;
    b.brightMid = bright0;
    DisplayBrightness_Apply();
}

void DisplayBrightness_Apply() {
    // Linear between the two ends: 0 gives the low end and 100 the high end. A setting is not
    // clamped, so one outside 0 to 100 goes beyond them. Call this again after changing a setting,
    // since nothing here watches for it.
    const PBDisplayBrightness& b = gDisplayBrightness;
    PostFx_SetParam(1, b.sourceLow + float(gDisplayBrightnessSetting[0]) / 100.0f * (b.sourceHigh - b.sourceLow));
    PostFx_SetParam(2, b.brightLow + float(gDisplayBrightnessSetting[1]) / 100.0f * (b.brightHigh - b.brightLow));
}

int32_t gNudgeAllowed = 1;
int32_t gStartButtonHold = 50;
int32_t gHudStatusFlag2 = 0;
int32_t gGameEndedFromMenu = 0;
int32_t gGameEndedTableId = -1;
int32_t gBallLostHoldoff = 500;
int32_t gTiltBlinkVisible = 0;
float gNudgeBallX = 0.0f, gNudgeBallY = 0.0f;
float gTableMotionX = 0.0f, gTableMotionY = 0.0f;
float gShakeVelX = 0.0f, gShakeVelY = 0.0f;
int32_t gProgressChanged = 0;
int32_t gTestGoals = 0;
int32_t gTestSwitchDisplay = 0;
int32_t gTestShowBallInfo = 0;
int32_t gStuckBallCountdown = 0;
int32_t gStuckBallMessageTimer = 0;
int32_t gStuckBallMessageKind = 0;

// The loaded table's id, the lighting override and the brightness settings keep their values. The
// nudge and cabinet modules reset state of their own at the end.
void TableGlobals_ResetPlay() {
    gNumPlayers = 1;
    gGameMode = 0;
    gGameStarted = gGameRunning = gGamePaused = 0;
    gTilted = gScoringEnabled = gTiltSuppressed = 0;
    gTiltMeter = 0.0f;
    gTiltWarnings = 0;
    gOperatorMode = 0;
    for (int32_t& goal : gRecentGoals) goal = -1;
    gFiveGoalsThisGame = gTenGoalsThisGame = 0;
    gSpecialBallMode = 0;
    gNudgeAllowed = 1;
    gStartButtonHold = 50;
    gHudStatusFlag2 = 0;
    gGameEndedFromMenu = 0;
    gGameEndedTableId = -1;
    gBallLostHoldoff = 500;
    gTiltBlinkVisible = 0;
    gNudgeBallX = gNudgeBallY = gTableMotionX = gTableMotionY = gShakeVelX = gShakeVelY = 0.0f;
    gProgressChanged = 0;
    gTestGoals = 0;
    gStuckBallCountdown = gStuckBallMessageTimer = gStuckBallMessageKind = 0;
    gTiltMeterDisplay = 0;
    gCoinDoorControls = 0;
    gIgnoreUpdateCamera = 0;
    TableNudge_Reset();
    Cabinet_Reset();
}
