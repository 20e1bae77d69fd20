#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

// Game-wide state shared by the table core, the table modules, the heads-up display and the
// menus.

class CPBTable;

// The loaded table (null while none exists; the platform layer holds the pointer, GameLayers.h)
// and its table id (0 while none).
extern CPBTable* gCurrentTable;
extern int32_t gCurrentTableId;
// Set while the table check loads a table that is never drawn: the load tells nothing outside the
// game (the cabinet's library) and touches no menu of the front end.
extern int32_t gTableCheckLoad;

// ---- Game state ----
extern int32_t gNumPlayers; // players chosen, 1 to 4
extern int32_t gGameMode;
extern int32_t gGameStarted;
extern int32_t gGameRunning;
extern int32_t gGamePaused; // no emulator step, no ball physics, no scripts
extern int32_t gTilted;
extern int32_t gScoringEnabled;
extern int32_t gTiltSuppressed;
extern float gTiltMeter;
extern int32_t gTiltWarnings;
extern int32_t gOperatorMode; // the cabinet's operator mode
extern int32_t gRecentGoals[5]; // goals of the current game in order, until the HUD has shown them; -1 empty
extern int32_t gFiveGoalsThisGame;
extern int32_t gTenGoalsThisGame;
extern int32_t gSpecialBallMode;
extern int32_t gEmulatedTable; // the loaded table runs an emulated machine
// Set by table modules during modes of their own (pop bumpers and slingshots then give no kick);
// cleared by EndGame and RestartGame.
extern int32_t gKickOffFlag;
// While set together with the emulated machine's game-over flag, bumpers and pop bumpers give no
// kick.
extern int32_t gGameOverDisable;

// ---- Nudge and tilt ----
extern float gShakeSpring;     // 1.5
extern float gNudgeForce;      // 8.0
extern float gShakeDamping;    // 0.8
extern float gNudgeBallFactor; // 10.0
extern float gTiltThreshold;   // 2.5

// ---- Camera ----
extern int32_t gIgnoreUpdateCamera;
// The four camera globals that a new table clears.
extern int32_t gCameraOverride;
extern int32_t gCameraOverrideMode;
extern int32_t gCameraFlyByActive;
extern int32_t gCameraHeadTracked;
// The head-tracking camera values the table writes.
extern float gHeadTrackCamera[8];

// ---- Test mode ----
// The object the test mode's object page selected; -1 none.
extern int32_t gTestModeSelectedObject;
// Test options "Switch Display" and "ShowBallInfo" (debug drawing of the table).
extern int32_t gTestSwitchDisplay;
extern int32_t gTestShowBallInfo;

// ---- Options ----
extern int32_t gTiltMeterDisplay;  // the tilt meter shown on the heads-up display
extern int32_t gCoinDoorControls;  // test option "Coin Door Controls"
extern int32_t gInstructionsPage;  // the instructions screen's page index

// ---- Flippers ----
// The flipper coils of the definition's "FlipperSolenoids" row: two per flipper (left, right,
// second left, second right); 0 at start.
extern int8_t gFlipperSolenoids[8];
// Flippers created since the table load began (names of the flipper actors).
extern int32_t gPBFlipperCounter;

// ---- Ball code ----
// The definition's "FloorLocations": positions a and b, heights c and d; giving them clears the
// built-in-floor flag.
extern float gBallFloorLocations[4];
extern int32_t gBallBuiltInFloor;

// The capture points of the environment-map slots (scene/EnvMap.h).
struct CVector3;
extern CVector3 gEnvMapProbes[22];

// The pad vibration of the current player (duration in ms, strengths 0 to 1). Installed by the
// player layer; objects vibrate through it when it is set.
using PBVibrateFn = int (*)(int durationMs, float left, float right);
extern PBVibrateFn gPlayerVibrate;

// The application's lighting service (light sets), unless one was set (tests).
class ILighting;
ILighting* Table_GetLighting();
void Table_SetLighting(ILighting* lighting);

// The player's two display-brightness settings in percent (the options screens keep them) and
// the brightness set-up that the "SPU_FX" row gives the options screens.
extern int32_t gDisplayBrightnessSetting[2];
struct PBDisplayBrightness {
    float sourceLow, sourceHigh, sourceMid;
    float brightLow, brightHigh, brightMid;
};
extern PBDisplayBrightness gDisplayBrightness;
// Takes the six "SPU_FX" values and sets post-processing parameters 1 and 2.
void DisplayBrightness_Setup(float source0, float bright0, float sourceLow0, float brightLow0, float sourceHigh0,
                             float brightHigh0);
// Parameters 1 and 2 from the set-up and the player's settings.
void DisplayBrightness_Apply();

// ---- Heads-up display ----
// (The stuck-ball request's countdown (ms; 15,000 while pending), its cancel message's timer (ms;
// 3,000) and kind (1: the ball is not stuck, 2: it is in the plunger lane), the tilt warning's
// blink and the second status picture are with the game flow's values below.)
// Set by the game flow at the start of each ball; cleared by the first points scored.
extern int32_t gNoScoreThisBall;

// ---- Light levels ----
// A table module forces every light source to full level.
extern int32_t gLightsForcedOn;
// Ball glows (the renderer enables them when it initialises).
extern int32_t gBallGlowEnabled;
// The test mode's light marker: on, the selected light row, and its depth mode (0 not drawn,
// 1 depth tested, 2 without depth writes).
extern int32_t gLightDebug;
extern int32_t gLightDebugIndex;
extern int32_t gLightDebugDepthMode;
// The marker model of the selected light (a mesh resource; 0 none), set by the test mode.
extern int32_t gLightMarkerModelRsid;

// The table id is one of the list (the per-table exceptions of the displays).
inline bool TableIdIn(int tableId, std::initializer_list<int> ids) {
    return std::find(ids.begin(), ids.end(), tableId) != ids.end();
}

// Table ids that offer Pro-mode features: 1, else 0.
int TableHasProMode(int tableId);

// ---- Game flow, nudge, tilt and goals ----
extern int32_t gNudgeAllowed;      // the frame update runs the nudge handling (1)
extern int32_t gStartButtonHold;   // the value passed with a start press (50)
extern int32_t gHudStatusFlag2;    // the score display's second status picture
extern int32_t gGameEndedFromMenu; // the menus ended the last game early ...
extern int32_t gGameEndedTableId;  // ... on this table (-1)
extern int32_t gBallLostHoldoff;   // ms (500)
extern int32_t gTiltBlinkVisible;
// The push of this frame and the table's movement in this frame, for the ball physics.
extern float gNudgeBallX, gNudgeBallY;
extern float gTableMotionX, gTableMotionY;
extern float gShakeVelX, gShakeVelY;
extern int32_t gProgressChanged; // the table's saved progress changed in this game
extern int32_t gTestGoals;       // test option "Test Goals": goals 5 to 9 at once
// The stuck-ball watch of the heads-up display, cleared by the game flow.
extern int32_t gStuckBallCountdown;
extern int32_t gStuckBallMessageTimer;
extern int32_t gStuckBallMessageKind;
// Resets the values above, the game state and the nudge state to their start (tests).
void TableGlobals_ResetPlay();
