#pragma once

// The root list on the front end's instructions screen edits the instruction pages: it flies the
// camera, places, turns and scales the arrow, walks the chapters and pages, adds, copies and
// deletes pages, stores the camera into the page and writes all pages to "InstructionsENG.csv".

#include "engine/Vector.h"

#include <cstdint>

class CStaticActor;
class TestMenu;

extern CStaticActor* gOverlayArrowActor; // the screen's arrow while the editor is open
extern CVector3 gSavedArrowPosition;
extern CVector3 gSavedArrowRotation;
extern int32_t gCopyArrowToNext;
extern int32_t gAddInstructionNewChapter;
extern int32_t gCopyInstructionNewChapter;

// Loads the table's instruction file from its development folder and adds the twelve lines.
void TestInstructionEditor_Open(TestMenu& menu);
// The sticks fly the camera unless an arrow line (the second to the fourth) is selected.
void TestInstructionEditor_Update(TestMenu& menu);
