#pragma once

#include "menus/screens/InstructionFile.h"

#include <cstdint>

// The tutorial screens: the chapter menu (menu 20), the instructions screen (menu 21) that shows
// one page at a time over the loaded table, the goals screens (menus 25 and 26) that jump to the
// page teaching a goal, and the test mode's instruction editor.

struct InstructionScreenState {
    int32_t refresh;     // the page changed: the next update applies it
    int32_t goalJump;    // the goals screen opened a goal's page
    int32_t hiddenHud;   // what hiding the heads-up display's display answered
    int32_t arrowHidden; // the arrow waits for the camera's glide to end
    float pulseBase[3];  // the current page's arrow scale
};
extern InstructionScreenState gInstructionScreen;
// The arrow's pulse: a factor between 0.75 and 1.25 moved by the step each frame; both keep their
// values for the whole run.
extern float gArrowPulseFactor;
extern float gArrowPulseStep;

void InstructionMenu_PreviousPage();
void InstructionMenu_NextPage();
void InstructionMenu_Close();
void ChapterMenu_PreviousChapter();
void ChapterMenu_NextChapter();
// The camera of a page as the camera controllers take it, and back.
struct SCameraParams;
SCameraParams InstructionPage_Camera(const InstructionPage& page);
void InstructionPage_SetCamera(InstructionPage* page, const SCameraParams& camera);

// The goals screens.
void TableGoals_ShowGoalInstruction();
// The text of a goal (0 to 9) of a table in the current language; empty for none.
const char* TableGoals_Text(int tableId, int goal);
// The title of the goal notification in play for goal number n (1 to 5), in the current language.
const char* TableGoals_Title(int number);
// The first goal of the set the goals screens show: 5 once the table's standard goals are done.
int TableGoals_FirstGoal(int tableId, int honourJustDone);

// The instruction editor of the test mode.
void InstructionEditor_LoadFromDataFolder();
int InstructionEditor_NextChapter();
int InstructionEditor_PreviousChapter();
int InstructionEditor_NextPage();
int InstructionEditor_AddInstruction(int copyCurrent, int newChapter);
void InstructionEditor_DeletePage();
void InstructionEditor_StoreCamera();
int InstructionEditor_CopyToNext();
int InstructionEditor_CopyToPrevious();
