#pragma once

#include <cstdint>

// The loaded table and its save data as the application reaches them (the table's entries of
// platform/GameLayers.h): the program's layer set calls these.

// The frame of the loaded table: its update; the balls take their physics steps after it while
// the game is not paused.
void TableLayer_Update();
int TableLayer_BallsMayMove();
void TableLayer_Render();
void TableLayer_RenderExtra();
void TableLayer_DrawHud();
void TableLayer_DebugDraw();
void TableLayer_SelectCameraSet();
int TableLayer_IsLastCameraView(float* width, float* height);
// The table's environment object ("GenericEnvironment") exists; the frame then makes its diffuse
// lighting set (its environment map) the current one before the actors are drawn.
int TableLayer_HasEnvironmentObject();
void TableLayer_SelectEnvironmentLighting();
int TableLayer_PlayState();
int TableLayer_CameraMode();

// The progress block and the files beside it.
void TableLayer_SaveReset();
void TableLayer_SaveUpgrade();
int TableLayer_SaveImageAcceptable(const uint8_t* image);
void TableLayer_SaveUpdateWizardFlags(int tableId);
void TableLayer_SaveRefreshBestScores();
void TableLayer_AudioSettingsApply();
void TableLayer_LoadLightingSettings();
void TableLayer_HighScoresLoadDefaults(int clear);
int TableLayer_HighScoresLoadTableDefinition(int table, uint64_t* first, uint64_t* fifth);
const uint32_t* TableLayer_KeyBindings();
const uint32_t* TableLayer_PadBindings();
