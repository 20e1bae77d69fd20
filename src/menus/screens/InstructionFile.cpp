/*
 * Reads the tutorial text into the global InstructionSet and writes that table out again in the
 * same block format. The chapter titles are loaded first, because a page block may only choose a
 * chapter that has been counted by then; each page block is then appended to its chapter. Two
 * values carry over from block to block: currentChapter is the chapter of a block that names none,
 * and gInstructionPlayMode names the chapter whose last page lends its camera and arrow. The load
 * does not reset gInstructionPlayMode, so its callers have to set it beforehand.
 */
#include "menus/screens/InstructionFile.h"

#include "engine/CResourceManager.h"
#include "engine/CSettingsFile.h"
#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "menus/TableCatalogue.h"
#include "menus/screens/TableMenuState.h"
#include "platform/SaveFiles.h"
#include "table/TableGlobals.h"

#include <cstdarg>
#include <cstring>
#include <string>

// The pages are stored in place, 64 chapters of 128 slots, which makes about 2.8 MB; a second
// table does not belong on the stack.
InstructionTable InstructionSet;
int32_t gInstructionPlayMode = 0;

namespace instruction_file {

constexpr const char* kOutputFile = "InstructionsENG.csv";
constexpr int kKeySize = 512;

// Unused entries need kNoGoal because 0 is a real goal, the first one.
void ResetGoals(InstructionPage* page) {
    page->goalCount = 0;
    std::memset(page->goals, kNoGoal, sizeof page->goals);
}

// Reads the row's first value as a key; false when there is none (error set).
bool ReadKey(CSettingsFile* file, char* key, int* error) {
    *error = 0;
    // Leaves whatever the previous row still holds, so a caller may stop reading a row at any
    // value.
    file->SkipToLineEnd();
    if (!file->NextRow(error)) return false;
    file->ReadString(key, error, kKeySize);
    // An empty key gets its own error code, by which ReadInstructionTable tells a row to skip from
    // a failure.
    if (*error == 0 && key[0] == 0) *error = kSettingsNoValue;
    return *error == 0;
}

// One row of the "ChapterText" block; false ends the list (error 2 for an empty row, 19 for a
// row that is no chapter row).
bool ReadChapterRow(CSettingsFile* file, int* error) {
    char key[kKeySize];
    if (!ReadKey(file, key, error)) return false;
    if (!StrEqualNoCase(key, "Chapter")) {
        *error = 19;
        return false;
    }
    // Errors in the row's values stay in this local, so a chapter row with a missing or
    // out-of-range number is skipped and the list goes on.
    int e = 0;
    int32_t n = 0;
    if (!file->ReadValue(kSettingsInt, &e, &n)) return true;
    const int index = n - 1;
    if (index < 0 || index >= kInstructionChapters) return true;
    InstructionChapter& chapter = InstructionSet.chapters[index];
    // The load has zeroed the titles, so an empty one means not read yet; of two rows with the
    // same number the first wins.
    if (chapter.title[0] == 0) {
        file->ReadString(chapter.title, &e, kChapterTitleSize);
        // Counts the titles taken, not the highest number, so chapters must be numbered without
        // gaps. With only chapters 1 and 3 the count is 2, and a page with ChapterNum 3 (index 2)
        // is refused.
        ++InstructionSet.chapterCount;
    } else {
        DebugPrintf("Chapter %d text already exists as %s", index, chapter.title);
    }
    return true;
}

// Up to count floats of the row into out; a value missing at the row's end gives 0 in fill mode
// and leaves the field otherwise. False after a value that is no number (it stores 0).
bool ReadFloats(CSettingsFile* file, float* out, int count, bool fill) {
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        if (!file->RowHasMoreValues()) {
            if (fill) out[i] = 0.0f;
            continue;
        }
        int e = 0;
        float v = 0.0f;
        if (!file->ReadValue(kSettingsFloat, &e, &v)) {
            // Counts as a missing value, not a bad one, and leaves the result true.
            if (e == kSettingsNoValue) {
                if (fill) out[i] = 0.0f;
                continue;
            }
            // The rest of the row is still read after a bad value; only the result tells of it.
            v = 0.0f;
            ok = false;
        }
        out[i] = v;
    }
    return ok;
}

// A scratch page for a block beyond a chapter's last page slot: it is read and dropped.
InstructionPage gOverflowPage;

// Gives the first slot behind the counted pages: with 3 pages, pages[3]. The slot is not counted
// until its block has been read, so asking again for the same chapter gives the same slot.
InstructionPage* PageSlot(int chapter) {
    InstructionChapter& c = InstructionSet.chapters[chapter];
    if (c.pageCount >= kInstructionPages) return &gOverflowPage;
    return &c.pages[c.pageCount];
}

// One "Instruction" block: a page added to its chapter. False ends the loading.
bool ReadInstructionTable(CSettingsFile* file, const char* block) {
    InstructionTable& set = InstructionSet;
    // The chapter for a block without a valid ChapterNum: the one left by the block before, or 0
    // when that is out of range.
    int target = set.currentChapter >= 0 && set.currentChapter < kInstructionChapters ? set.currentChapter : 0;
    InstructionPage* page = PageSlot(target);
    ResetGoals(page);

    int error = 0;
    if (!file->OpenTable(block, &error)) return false;
    const int rows = file->GetTableRowCount(&error);
    bool cameraGiven = false, arrowGiven = false, validChapter = false, failed = false;
    for (int r = 0; r < rows; ++r) {
        char key[kKeySize];
        if (!ReadKey(file, key, &error)) {
            if (error == kSettingsNoValue) {
                error = 0;
                continue;
            }
            failed = true;
            break;
        }
        int e = 0;
        if (StrEqualNoCase(key, "ChapterNum")) {
            if (!file->RowHasMoreValues()) continue;
            int32_t n = 0;
            file->ReadValue(kSettingsInt, &e, &n);
            const int chapter = n - 1;
            // A number below 1 affects only the default for the next block; this page stays in the
            // chapter already chosen.
            if (chapter < 0) {
                set.currentChapter = int8_t(gInstructionPlayMode);
            } else if (chapter < set.chapterCount) {
                set.currentChapter = int8_t(chapter);
                target = chapter;
                // From here on rows go to the new chapter's slot, and what earlier rows stored
                // stays behind in the old one. ChapterNum therefore has to be the block's first
                // row, as InstructionFile_Write puts it.
                page = PageSlot(target);
                ResetGoals(page);
                validChapter = true;
            } else {
                DebugPrintf("Chapter NUM %d is greater than current num Chapters: %d", int(n), int(set.chapterCount));
                set.currentChapter = int8_t(gInstructionPlayMode);
            }
        } else if (StrEqualNoCase(key, "Camera")) {
            float values[8];
            // Read into a local first, so a bad row leaves the page's camera unchanged. A short
            // row is filled up with zeros and still counts as given.
            if (ReadFloats(file, values, 8, true)) {
                std::memcpy(page->camera, values, sizeof values);
                cameraGiven = true;
            } else {
                failed = true;
                break;
            }
        } else if (StrEqualNoCase(key, "Arrow")) {
            float values[9];
            // Starts from the page's own values because missing ones are left alone: a row of
            // three numbers sets the position and keeps rotation and scale.
            std::memcpy(values, page->arrowPosition, sizeof(float) * 3);
            std::memcpy(values + 3, page->arrowRotation, sizeof(float) * 3);
            std::memcpy(values + 6, page->arrowScale, sizeof(float) * 3);
            const bool ok = ReadFloats(file, values, 9, false);
            std::memcpy(page->arrowPosition, values, sizeof(float) * 3);
            std::memcpy(page->arrowRotation, values + 3, sizeof(float) * 3);
            std::memcpy(page->arrowScale, values + 6, sizeof(float) * 3);
            if (!ok) {
                failed = true;
                break;
            }
            arrowGiven = true;
        } else if (StrEqualNoCase(key, "Text")) {
            if (file->RowHasMoreValues()) file->ReadString(page->text, &e, kPageTextSize);
        } else if (StrEqualNoCase(key, "Goal")) {
            if (!file->RowHasMoreValues()) continue;
            // Goals count from 1 in the text and from 0 in memory, so "Goal, 3" stores 2. A 0
            // wraps to 255 and an 11 becomes kNoGoal; InstructionFile_Write leaves both out.
            const int n = file->ReadInt(&e);
            // A page lists at most ten goals; further rows are not kept.
            if (page->goalCount < kInstructionGoals) page->goals[page->goalCount++] = uint8_t(n - 1);
        }
    }

    // Camera and arrow not given: those of the page read before this block.
    const int remembered =
        gInstructionPlayMode >= 0 && gInstructionPlayMode < kInstructionChapters ? gInstructionPlayMode : 0;
    // This block's page is not counted yet, so pageCount - 1 is the page before it. After five
    // pages in the first chapter, the first block of the second takes from chapters[0].pages[4].
    const InstructionChapter& previous = set.chapters[remembered];
    const InstructionPage& source = previous.pages[previous.pageCount > 0 ? previous.pageCount - 1 : 0];
    // For the first page of all, the source is the very slot being filled: there is nothing to
    // take over, and memcpy must not copy a range onto itself.
    if (&source != page) {
        if (!cameraGiven) std::memcpy(page->camera, source.camera, sizeof page->camera);
        if (!arrowGiven) {
            std::memcpy(page->arrowPosition, source.arrowPosition, sizeof page->arrowPosition);
            std::memcpy(page->arrowRotation, source.arrowRotation, sizeof page->arrowRotation);
            std::memcpy(page->arrowScale, source.arrowScale, sizeof page->arrowScale);
        }
    }
    // Only moved after the source has been looked up; earlier, a chapter's first page would find
    // its own slot instead of the previous chapter's last page.
    if (validChapter) gInstructionPlayMode = target;
    if (page == &gOverflowPage) {
        DebugPrintf("Chapter %d holds %d pages: the page of %s is dropped", target, kInstructionPages, block);
    } else {
        // Counting comes last because pageCount served as the slot's index until now. A block that
        // failed is counted too; its false result only stops the blocks after it.
        ++set.chapters[target].pageCount;
        ++set.totalPages;
    }
    return !failed;
}

// The text with every blank replaced by '_'; in a block name also the characters that would end
// the name when it is read back (',' and the '/' of a comment), so that the pages of a chapter
// whose title holds them are found again.
std::string Underscored(const char* text, bool blockName) {
    // A null text gives an empty name. As a block name, "Ramp / Multi, Ball" becomes
    // "Ramp___Multi__Ball", one '_' for each replaced character.
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == ' ' || (blockName && (c == ',' || c == '/'))) c = '_';
    return s;
}

} // namespace instruction_file

int InstructionFile_Load(RSID rsid, const char* path) {
    using namespace instruction_file;
    std::memset(static_cast<void*>(&InstructionSet), 0, sizeof InstructionSet);
    CResourceManager* rm = CResourceManager::Instance();
    bool loaded = false;
    if (rsid != 0) loaded = rm->LoadResource(rsid, "instructionFile") != 0;
    auto* file = new CSettingsFile;
    // With a resource id, the text is opened only if the resource was loaded; with id 0 the path
    // alone decides.
    if (file && (rsid == 0 || loaded) && file->Open(path ? path : "", uint32_t(rsid))) {
        int error = 0;
        if (const char* name = file->FindFirstTableOfType("ChapterText", &error)) {
            char block[kKeySize];
            // The name is copied out first, so the reads below work from a string of this
            // function's own.
            StrPrintf(block, kKeySize, "%s", name);
            if (file->OpenTable(block, &error)) {
                const int rows = file->GetTableRowCount(&error);
                for (int r = 0; r < rows; ++r)
                    if (!ReadChapterRow(file, &error)) break;
            }
        }
        // Without a ChapterText block the count stays 0, so no ChapterNum is accepted and the
        // pages go to the default chapter.
        const char* name = file->FindFirstTableOfType("Instruction", &error);
        const int count = file->GetTableCount();
        // The number of tables in the file bounds the search, whatever the find calls return.
        for (int i = 0; i < count && name; ++i) {
            char block[kKeySize];
            StrPrintf(block, kKeySize, "%s", name);
            if (!ReadInstructionTable(file, block)) break;
            name = file->FindNextTableOfType(&error);
        }
    }
    delete file;
    // Released after the reader is deleted, and only when this call loaded it.
    if (loaded) rm->UnloadResource(rsid);
    return 1;
}

int InstructionFile_Write() {
    using namespace instruction_file;
    const InstructionTable& set = InstructionSet;
    const std::string table = Underscored(GetTableEnglishTitle(gCurrentTableId), true);
    // The whole text is put together in memory and written in one go at the end, so the old file
    // is not touched until the new text is complete.
    std::string out;
    StrAppendFormat(out, "//%s English Instructions\n\n", table.c_str());
    StrAppendFormat(out, "Table = ChapterText:%s\n", table.c_str());
    for (int c = 1; c <= set.chapterCount && c <= kInstructionChapters; ++c)
        StrAppendFormat(out, "\tChapter, %d, %s,\n", c, set.chapters[c - 1].title);
    StrAppendFormat(out, "TableEnd = ChapterText:%s\n\n", table.c_str());
    for (int c = 1; c <= set.chapterCount && c <= kInstructionChapters; ++c) {
        const InstructionChapter& chapter = set.chapters[c - 1];
        StrAppendFormat(out, "//////////////////////////////////////////CHAPTER %d\n", c);
        const std::string block = Underscored(chapter.title, true);
        for (int p = 1; p <= chapter.pageCount && p <= kInstructionPages; ++p) {
            const InstructionPage& page = chapter.pages[p - 1];
            const float* k = page.camera;
            // Page 2 of "Left Ramp" becomes "Instruction:Left_Ramp_Page2". The title only names
            // the block; on reading, ChapterNum decides the chapter and the order of the blocks
            // decides the page.
            StrAppendFormat(out, "Table = Instruction:%s_Page%d\n", block.c_str(), p);
            StrAppendFormat(out, "\tChapterNum,\t%d,\n", c);
            StrAppendFormat(out, "\t//Cam\tPos x,y,z\t\t\t\tangle x,y,z\t\tzoom\tVD\n");
            // One decimal is kept, so 12.34 is read back as 12.3. All eight values are written, so
            // a page read back does not take over the camera of the page before.
            StrAppendFormat(out, "\tCamera,\t%.1f,%.1f,%.1f,\t\t%.1f,%.1f,%.1f,\t\t%.1f,\t%.1f,\n", k[0], k[1], k[2], k[3], k[4],
                   k[5], k[6], k[7]);
            StrAppendFormat(out, "\t//ARW\tPos x,y,z\t\t\t\tangle x,y,z\t\tscale x,y,z\n");
            // All nine values are written for the same reason, even when the arrow equals that of
            // the page before.
            StrAppendFormat(out, "\tArrow,\t%.1f,%.1f,%.1f,\t\t%.1f,%.1f,%.1f,\t\t%.1f,%.1f,%.1f,\n", page.arrowPosition[0],
                   page.arrowPosition[1], page.arrowPosition[2], page.arrowRotation[0], page.arrowRotation[1],
                   page.arrowRotation[2], page.arrowScale[0], page.arrowScale[1], page.arrowScale[2]);
            StrAppendFormat(out, "\tText,\t\"%s\"\n", page.text);
            for (int g = 0; g < page.goalCount && g < kInstructionGoals; ++g)
                if (page.goals[g] < kNoGoal) StrAppendFormat(out, "\tGoal,\t%d,\n", int(page.goals[g]) + 1);
            StrAppendFormat(out, "TableEnd = Instruction:%s_Page%d\n\n", block.c_str(), p);
        }
    }
    return WriteFileReplacing(kOutputFile, out.data(), uint32_t(out.size()));
}

RSID InstructionFile_TableResource() {
    const int32_t package = GetTablePackageNumber(gCurrentTableId);
    if (package <= 0) return 0;
    const int language = gLanguageIndex >= 0 && gLanguageIndex <= 4 ? gLanguageIndex : 0;
    // The package number fills the upper 16 bits: package 5 with language 1 gives 327683 (entry
    // 3), or 327691 (entry 11) with the Pro tips. The entries 2 to 6 and 10 to 14 do not overlap.
    return RSID((uint32_t(package) << 16) + uint32_t(language + (gProTipsFlag ? 10 : 2)));
}

void InstructionPage_Copy(InstructionPage* to, const InstructionPage* from) {
    // Chapter and page index are copied too, so whoever moves a page has to set them again, as
    // OpenGap does. A null pointer or a page copied onto itself changes nothing.
    if (to && from && to != from) std::memcpy(static_cast<void*>(to), from, sizeof *to);
}

void InstructionChapter_Copy(InstructionChapter* to, const InstructionChapter* from) {
    // Copies all 128 slots, used or not, about 43 KB. The pages keep the chapterIndex of their old
    // place until the caller renumbers them.
    if (to && from && to != from) std::memcpy(static_cast<void*>(to), from, sizeof *to);
}
