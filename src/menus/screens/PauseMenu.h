#pragma once

// The pause menu over a table at play (menu 40) and the camera operations the table also runs
// on its camera keys. Opening the menu pauses the game (paused flag, table sound off); Resume
// leaves it with a countdown after which the game and its sound go on as they were.

#include <cstdint>

class GUIUserInterface;

void PauseMenu_ToggleCameraLock();
void PauseMenu_NextCameraAngle();
// flag 1: the multiball camera was just selected.
void PauseMenu_UpdateCameraButton(int multiballFlag);
void PauseMenu_ToggleHUD();
void PauseMenu_Resume();
void PauseMenu_ExitConfirm();
void PauseMenu_CallAttendant();
// The stuck-ball texts the score display shows after a call for the attendant, in the interface
// language: 0 the reset countdown (its "%d" the seconds), 1 and 2 the reasons the call is cancelled.
const char* PauseMenu_StuckBallText(int message);
// The resume countdown, run every frame by the menu manager: once it runs out the paused flag is
// cleared and the table's sound comes back.
void PauseMenu_StepResume(int elapsedMs);
// Milliseconds left of the resume countdown (0: none runs).
int PauseMenu_ResumeCountdown();

void RegisterPauseMenuCallbacks();

// Set: the instruction menus show their second chapter list (the pause menu's goals clear it).
extern int32_t gInstructionChapterSelector;
