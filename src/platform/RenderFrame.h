#pragma once

#include <cstdint>

// The drawing of one frame of the main screen (CPCApp::Render) and of the two extra screens that
// the run loop draws at their own cadence.

extern int32_t gHdrUsed;               // 1 in any frame drawn with HDR on
extern int32_t gHeadTrackRecordActive; // 1 while the loaded table's head-tracking record applies
// The debug texture view: -2 off, -1 the table's environment cube, an entry of the environment
// package, or above that the scene target through its scale selection.
extern int32_t gDebugTextureView;

// The black bars of a head-tracking record, in pixels of a 1080 x 1920 screen (0: none).
extern float gHeadTrackTopBar;
extern float gHeadTrackSideBar;

// 1 when drawn, 0 when the picture's quad was clipped away (the frame stays open).
int RenderSecondScreen();
// Returns 1 at once while "MultiScreen" is not 0 or the cabinet's extra screens are not open.
int RenderThirdScreen(int32_t attractMode);

// The bars of the head-tracking record for a target size, as (x, y, w, h) rectangles; the count.
int HeadTrackBars(float targetWidth, float targetHeight, float out[3][4]);

// Resets the head-tracking and attract-cycle state of this module (tests).
void RenderFrame_ResetState();
