#pragma once

#include <cstdint>

// The run loop of the application object (CPCApp::Run) and the update phases of one pass
// (CPCApp::UpdateFrame), with the input steps that bracket them.

// The current table id (1 to 114), read by every table-specific part of the program.
extern int32_t gTableId;
// Alternates 1, 0, 1, ... starting with 1 on the first pass; the second screen is drawn on 1.
extern int32_t gPassParity;
// Update steps run since the start: the game's clock in steps of kUpdateStepMs.
extern int64_t gUpdateSteps;

// The extra-screen pictures: entry 0 the third screen's default picture, 1 the second screen's,
// 2 to 4 the third screen's attract pictures.
constexpr int32_t kExtraScreenPackage = 8524;

// Hides the cursor when the mouse has not moved for 2,500 ms. Returns 1.
int HideIdleCursor();

// Called after every pass of the run loop (null: nothing).
void RunLoop_SetPassHook(void (*hook)());
// Every pass runs this many update steps whatever the clock says (0, the default: as many as
// the wall clock gives). Tests and benchmarks that script the game pass by pass use 1.
void RunLoop_SetFixedSteps(int steps);
// One pass of the run loop, as the loop runs it (benchmarks that drive the program pass by pass).
void RunLoop_RunPass();
// Whether the menus' background holds still: in the run loop's paced passes, where a frame of the
// menus costs more of a core than drawing their background's drift smoothly, at the display's
// rate, within the idle menus' share of a core allows (and until that cost is known).
int RunLoop_DriftHeld();
// Forgets what the menus' frames cost (tests).
void RunLoop_ForgetFrameCosts();
