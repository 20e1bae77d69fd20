// The instruction editor of the test mode: the operations on the tutorial that the test-mode
// overlay's commands call while the instructions screen runs. "Save Instructions" writes the
// tutorial with InstructionFile_Write.

#include "engine/Str.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/TableCatalogue.h"
#include "menus/screens/InstructionScreens.h"
#include "scene/CActorManager.h"
#include "scene/CCameraController.h"
#include "table/TableGlobals.h"

#include <cstring>

namespace instruction_editor {

// The folder from DevFolder already ends in a backslash, or is empty, so the two %s stand side by
// side without a separator.
constexpr const char* kDataFolderFormat = "..\\..\\Data\\Common\\%s%s";
constexpr const char* kFileName = "InstructionsENG.csv";
constexpr int kPathSize = 128;

InstructionTable& Set() {
    return InstructionSet;
}

// Needs a currentChapter of 0 or more; callers test HasCurrentPage first or have just set the
// index.
InstructionChapter& Chapter() {
    return Set().chapters[Set().currentChapter];
}

bool HasCurrentPage() {
    const InstructionTable& s = Set();
    // A page index (8 bits, signed) that is not negative names a page.
    static_assert(kInstructionPages == 128);
    // The "Play All" chapter, -1, fails here, which keeps Chapter() and Page() from indexing
    // before their arrays. The page is not compared with the chapter's pageCount.
    return s.currentChapter >= 0 && s.currentChapter < kInstructionChapters && s.currentPage >= 0;
}

InstructionPage& Page() {
    return Chapter().pages[Set().currentPage];
}

void Refresh() {
    gInstructionScreen.refresh = 1;
    InstructionMenu_Update();
}

// The table's development folder: the folder of its definition file ("Dev\<machine>\").
void DevFolder(char* out, int size) {
    out[0] = 0;
    const char* definition = GetTableDefinitionFile(gCurrentTableId);
    if (!definition) return;
    const char* slash = std::strrchr(definition, '\\');
    if (!slash) return;
    // The length includes the last backslash: for "Dev\Abc\t.txt" it stands at index 7, so 8
    // characters are copied. A folder that leaves no room for the ending zero gives an empty
    // string instead of a cut one.
    const int length = int(slash - definition) + 1;
    if (length >= size) return;
    std::memcpy(out, definition, size_t(length));
    out[length] = 0;
}

// Moves the chapter's pages from first on one place up (the last first); their indices follow.
void OpenGap(InstructionChapter& chapter, int first, int chapterIndex) {
    // Runs from the end down so that each page is copied before its slot is overwritten. With 3
    // pages and first 1, page 2 goes to 3, then 1 to 2; slot 1 keeps its old content until the
    // caller fills it. The caller must have checked that pageCount is below kInstructionPages.
    for (int p = chapter.pageCount; p > first; --p) {
        InstructionPage_Copy(&chapter.pages[p], &chapter.pages[p - 1]);
        chapter.pages[p].pageIndex = uint8_t(p);
        chapter.pages[p].chapterIndex = uint8_t(chapterIndex);
    }
    ++chapter.pageCount;
}

// Text, goals and indices of the target stay as they are.
void CopyCameraAndArrow(InstructionPage& to, const InstructionPage& from) {
    std::memcpy(to.camera, from.camera, sizeof to.camera);
    std::memcpy(to.arrowPosition, from.arrowPosition, sizeof to.arrowPosition);
    std::memcpy(to.arrowRotation, from.arrowRotation, sizeof to.arrowRotation);
    std::memcpy(to.arrowScale, from.arrowScale, sizeof to.arrowScale);
}

} // namespace instruction_editor

void InstructionEditor_LoadFromDataFolder() {
    using namespace instruction_editor;
    InstructionTable& s = Set();
    // The loader takes this word as the chapter whose last page lends its camera and arrow, so it
    // must not carry a value from an earlier load.
    gInstructionPlayMode = 0;
    s.currentChapter = 0;
    s.currentPage = 0;
    char folder[kPathSize];
    DevFolder(folder, kPathSize);
    char path[kPathSize];
    StrPrintf(path, kPathSize, kDataFolderFormat, folder, kFileName);
    InstructionFile_Load(0, path);
    // The load clears the whole table, the arrow pointer included, so the actor can only be set
    // afterwards.
    if (CActorManager* actors = CActorManager::GetInstance()) s.arrow = actors->FindActor("table_instructions_actor");
    // Loading moves currentChapter along with the blocks it reads; the editor starts again at the
    // first page.
    s.currentChapter = 0;
    s.currentPage = 0;
}

int InstructionEditor_AddInstruction(int copyCurrent, int newChapter) {
    using namespace instruction_editor;
    InstructionTable& s = Set();
    if (!HasCurrentPage()) return 0;
    // The page is built outside the table because OpenGap moves the table's pages, the current one
    // possibly among them.
    InstructionPage page = {};
    if (copyCurrent) {
        InstructionPage_Copy(&page, &Page());
        // A copy takes over camera and arrow but teaches no goals yet; its text is replaced
        // further down as well.
        if (page.goalCount > 0) {
            page.goalCount = 0;
            std::memset(page.goals, kNoGoal, sizeof page.goals);
        }
    } else {
        InstructionPage_SetCamera(&page, GetCameraControllers()[0].mCurrent);
        // The page starts zeroed, and an arrow of scale 0 would have no size.
        page.arrowScale[0] = page.arrowScale[1] = page.arrowScale[2] = 1.0f;
        std::memset(page.goals, kNoGoal, sizeof page.goals);
    }
    int chapter, target;
    if (newChapter) {
        // Indices count from 0 and the text from 1: from chapter index 0 this reads "Chapter 2
        // Instruction 1".
        StrPrintf(page.text, kPageTextSize, "New instruction Chapter %d Instruction %d", s.currentChapter + 2, 1);
        chapter = s.currentChapter + 1;
        target = 0;
        if (chapter >= kInstructionChapters) return 0;
        InstructionChapter& next = s.chapters[chapter];
        // When a chapter already follows, no chapter is inserted: the page becomes the first of
        // that one, and its others move up. The limits are tested before anything in the table
        // changes, so a 0 leaves it untouched.
        if (chapter < s.chapterCount) {
            if (next.pageCount >= kInstructionPages) return 0;
            OpenGap(next, 0, chapter);
        } else {
            // The new chapter goes directly behind the last one, so the used chapters stay without
            // holes. Its page is counted here and filled at the end.
            chapter = s.chapterCount;
            ++s.chapterCount;
            s.chapters[chapter].pageCount = 1;
            StrPrintf(s.chapters[chapter].title, kChapterTitleSize, "New Chapter %d", chapter + 1);
        }
    } else {
        StrPrintf(page.text, kPageTextSize, "New instruction Chapter %d Instruction %d", s.currentChapter + 1,
                  s.currentPage + 2);
        chapter = s.currentChapter;
        target = s.currentPage + 1;
        if (target >= kInstructionPages || Chapter().pageCount >= kInstructionPages) return 0;
        OpenGap(Chapter(), target, chapter);
    }
    page.chapterIndex = uint8_t(chapter);
    page.pageIndex = uint8_t(target);
    // The indices must move before the copy, since Page() finds the slot through them.
    s.currentChapter = int8_t(chapter);
    s.currentPage = int8_t(target);
    InstructionPage_Copy(&Page(), &page);
    Refresh();
    return 1;
}

void InstructionEditor_DeletePage() {
    using namespace instruction_editor;
    InstructionTable& s = Set();
    if (!HasCurrentPage()) return;
    InstructionChapter& chapter = Chapter();
    if (chapter.pageCount <= 1) {
        // The only page of the only chapter stays: there would be no chapter left to show.
        if (s.chapterCount <= 1) return;
        // Closes the hole by moving the later chapters down: with 3 chapters and the middle one
        // deleted, chapter 2 is copied to 1. The whole-record copy brings the old chapterIndex
        // along, so it is renumbered.
        for (int c = s.currentChapter; c + 1 < s.chapterCount; ++c) {
            InstructionChapter_Copy(&s.chapters[c], &s.chapters[c + 1]);
            for (int p = 0; p < s.chapters[c].pageCount && p < kInstructionPages; ++p)
                s.chapters[c].pages[p].chapterIndex = uint8_t(c);
        }
        // Compares with the old count, so it has to come before the decrement. Deleting the last
        // chapter steps back to the one before it; otherwise the index now names the chapter that
        // moved down.
        if (s.currentChapter == s.chapterCount - 1) --s.currentChapter;
        --s.chapterCount;
        const int count = Chapter().pageCount;
        s.currentPage = int8_t(count > 0 ? count - 1 : 0);
    } else {
        // Copies upwards from the deleted page, each slot being read before it is overwritten.
        // Deleting the last of 5 pages copies nothing; the count becomes 4 and the current page 3.
        for (int p = s.currentPage; p + 1 < chapter.pageCount; ++p) {
            InstructionPage_Copy(&chapter.pages[p], &chapter.pages[p + 1]);
            chapter.pages[p].pageIndex = uint8_t(p);
        }
        --chapter.pageCount;
        if (s.currentPage >= chapter.pageCount) s.currentPage = int8_t(chapter.pageCount - 1);
    }
    Refresh();
}

int InstructionEditor_NextChapter() {
    using namespace instruction_editor;
    InstructionTable& s = Set();
    // From "Play All" (-1) this steps to chapter 0, provided there is a chapter.
    if (s.currentChapter >= s.chapterCount - 1) return 0;
    ++s.currentChapter;
    s.currentPage = 0;
    Refresh();
    return 1;
}

int InstructionEditor_PreviousChapter() {
    using namespace instruction_editor;
    InstructionTable& s = Set();
    if (s.currentChapter < 1) return 0;
    --s.currentChapter;
    const int count = Chapter().pageCount;
    // Going back lands on the chapter's last page, whereas going forward starts at its first.
    s.currentPage = int8_t(count > 0 ? count - 1 : 0);
    Refresh();
    return 1;
}

int InstructionEditor_NextPage() {
    using namespace instruction_editor;
    InstructionTable& s = Set();
    // Stays within the chapter: on its last page this returns 0 and moves nothing.
    if (!HasCurrentPage() || s.currentPage >= Chapter().pageCount - 1) return 0;
    ++s.currentPage;
    Refresh();
    return 1;
}

void InstructionEditor_StoreCamera() {
    using namespace instruction_editor;
    // Changes the page in memory only; InstructionFile_Write puts it in the file.
    if (HasCurrentPage()) InstructionPage_SetCamera(&Page(), GetCameraControllers()[0].mCurrent);
}

int InstructionEditor_CopyToNext() {
    using namespace instruction_editor;
    InstructionTable& s = Set();
    if (!HasCurrentPage()) return 0;
    const bool lastPage = s.currentPage >= Chapter().pageCount - 1;
    if (lastPage && s.currentChapter >= s.chapterCount - 1) return 0;
    // Taken before the indices move, because Page() then names the target.
    const InstructionPage left = Page();
    if (lastPage) {
        ++s.currentChapter;
        s.currentPage = 0;
    } else {
        ++s.currentPage;
    }
    CopyCameraAndArrow(Page(), left);
    return 1;
}

int InstructionEditor_CopyToPrevious() {
    using namespace instruction_editor;
    InstructionTable& s = Set();
    // The very first page has nothing before it. From page 0 of a later chapter the target is the
    // last page of the chapter before.
    if (!HasCurrentPage() || (s.currentPage == 0 && s.currentChapter == 0)) return 0;
    const InstructionPage left = Page();
    if (s.currentPage == 0) {
        --s.currentChapter;
        const int count = Chapter().pageCount;
        s.currentPage = int8_t(count > 0 ? count - 1 : 0);
    } else {
        --s.currentPage;
    }
    CopyCameraAndArrow(Page(), left);
    return 1;
}
