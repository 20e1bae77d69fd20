// Instruction files: a table's illustrated tutorial read into chapters and pages, walked page by
// page as the instructions screen and the goals screen walk it, written back as the test mode's
// editor writes it and read again.
// Input: the file.

#include "FuzzSupport.h"

#include "menus/screens/InstructionFile.h"
#include "table/TableGlobals.h"

#include <cstdlib>
#include <string>

namespace fuzz_instructions {

// What the screens read of every page they can reach: the chapter's title, the page's camera,
// arrow, text and goals.
void WalkPages() {
    const InstructionTable& set = InstructionSet;
    if (set.chapterCount > kInstructionChapters) std::abort(); // the screens index by it
    uint32_t seen = 0;
    for (int c = 0; c < set.chapterCount; ++c) {
        const InstructionChapter& chapter = set.chapters[c];
        if (chapter.pageCount > kInstructionPages) std::abort();
        seen += uint8_t(chapter.title[0]);
        for (int p = 0; p < chapter.pageCount; ++p) {
            const InstructionPage& page = chapter.pages[p];
            seen +=
                uint32_t(page.camera[7] > 0.0f) + uint32_t(page.arrowScale[2] > 0.0f) + uint8_t(page.text[0]);
            for (int g = 0; g < page.goalCount && g < kInstructionGoals; ++g) seen += page.goals[g];
        }
    }
    Fuzz_Keep(seen);
}

void Load(const char* path) {
    gInstructionPlayMode = 0;
    InstructionSet.currentChapter = 0;
    InstructionSet.currentPage = 0;
    InstructionFile_Load(0, path);
    WalkPages();
}

} // namespace fuzz_instructions

void FuzzTarget_Init() {
    gCurrentTableId = 11;
}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    // A tutorial as the editor writes it: chapters, pages that inherit camera and arrow, goals.
    seeds->push_back(Fuzz_Text("//Stourvale English Instructions\n\n"
                               "Table = ChapterText:Stourvale\n"
                               "\tChapter, 1, Ramps,\n"
                               "\tChapter, 3, Modes,\n"
                               "\tChapter, 1, Again,\n"
                               "TableEnd = ChapterText:Stourvale\n\n"
                               "Table = Instruction:Ramps_Page1\n"
                               "\tChapterNum,\t1,\n"
                               "\tCamera,\t1.0,2.0,3.0,\t\t4.0,5.0,6.0,\t\t7.0,\t8.25,\n"
                               "\tArrow,\t1,2,3,\t\t10,20,30,\t\t1,1,1,\n"
                               "\tText,\t\"Shoot the left ramp, then the orbit\"\n"
                               "\tGoal,\t1,\n"
                               "\tGoal,\t11,\n"
                               "TableEnd = Instruction:Ramps_Page1\n\n"
                               "Table = Instruction:Ramps_Page2\n"
                               "\tChapterNum,\t1,\n"
                               "\tText,\t\"Same view\"\n"
                               "TableEnd = Instruction:Ramps_Page2\n\n"
                               "Table = Instruction:Modes_Page1\n"
                               "\tChapterNum,\t3,\n"
                               "\tArrow,\t5,5\n"
                               "TableEnd = Instruction:Modes_Page1\n"));
    const FuzzBytes seed = seeds->back();
    Fuzz_WriteFile("seed.txt", seed.data(), seed.size());
    fuzz_instructions::Load("seed.txt");
    if (InstructionFile_Write()) seeds->push_back(Fuzz_ReadFile("InstructionsENG.csv"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Fuzz_WriteFile("Instructions.txt", data, size);
    fuzz_instructions::Load("Instructions.txt");
    if (InstructionFile_Write()) fuzz_instructions::Load("InstructionsENG.csv");
    return 0;
}
