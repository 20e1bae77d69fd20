#pragma once

#include "engine/ResourceArchive.h"

#include <cstdint>

class CStaticActor;

// The illustrated tutorial of the current table: chapters of pages, each page a camera position,
// an arrow pointing at a playfield feature, a text and the goals it teaches. It is read from a
// settings-file text (one "ChapterText" block, then one "Instruction" block per page) that is a
// resource of the table's package (one per language, a second set for the Pro tips) or, in the
// test mode, a file of the development data folder, and written back as "InstructionsENG.csv".

constexpr int kInstructionChapters = 64;
constexpr int kInstructionPages = 128;
constexpr int kInstructionGoals = 10;
constexpr uint8_t kNoGoal = 10;
constexpr int kChapterTitleSize = 64;
constexpr int kPageTextSize = 256;

struct InstructionPage {
    float camera[8]; // position x, y, z; angles x, y, z; zoom; view distance
    float arrowPosition[3];
    float arrowRotation[3]; // degrees
    float arrowScale[3];
    uint8_t goalCount;
    uint8_t goals[kInstructionGoals]; // 0 to 9; 10 no goal
    uint8_t chapterIndex;
    uint8_t pageIndex;
    char text[kPageTextSize];
};

struct InstructionChapter {
    char title[kChapterTitleSize];
    uint8_t pageCount;
    InstructionPage pages[kInstructionPages];
};

struct InstructionTable {
    uint8_t chapterCount;
    InstructionChapter chapters[kInstructionChapters];
    int8_t currentChapter; // -1: the chapter menu's "Play All" entry
    int8_t currentPage;
    int32_t totalPages;
    CStaticActor* arrow; // "table_instructions_actor" while a screen uses it
};

extern InstructionTable InstructionSet;
// -1 while the instructions screen shows one chapter; otherwise all chapters run in a row and the
// word holds the chapter that was left last. The loader uses it as the chapter of the last block.
extern int32_t gInstructionPlayMode;

// Clears the table and fills it from the resource (rsid not 0) or the file; a text that cannot be
// opened leaves the table empty. Always 1.
int InstructionFile_Load(RSID rsid, const char* path);
// Writes the table as "InstructionsENG.csv" in the working folder (through a temporary file that
// replaces the old one); 1 on success, 0 when it could not be written (the old file stays).
int InstructionFile_Write();
// The instruction resource of the current table: its package's entry language + 2, or + 10 with
// the Pro tips; 0 for a table without a package.
RSID InstructionFile_TableResource();

// Copies of whole records.
void InstructionPage_Copy(InstructionPage* to, const InstructionPage* from);
void InstructionChapter_Copy(InstructionChapter* to, const InstructionChapter* from);
