// The test mode's instruction editor: the development copy of a table's tutorial is loaded, pages
// are added, copied, moved over and deleted, and the result is written back as
// "InstructionsENG.csv".

#include "ScreenTestSupport.h"

#include "menus/screens/InstructionScreens.h"
#include "scene/CCameraController.h"

#include <sys/stat.h>
#include <unistd.h>

namespace instruction_editor_test {

using namespace menu_test;
using namespace screen_test;

std::string Page(const char* name, int chapter, const char* text, int goal) {
    return "Table = Instruction:" + std::string(name) + "\n\tChapterNum,\t" + std::to_string(chapter) +
           ",\n\tCamera,\t1,2,3,\t\t0,0,0,\t\t1,\t50,\n\tArrow,\t4,5,6,\t\t0,90,0,\t\t2,2,2,\n\tText,\t\"" + text +
           "\"\n\tGoal,\t" + std::to_string(goal) + ",\nTableEnd = Instruction:" + name + "\n";
}

class InstructionEditorTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Start();
        gCurrentTableId = 11; // development folder Dev\Stourvale\ (of its definition file)
        // The development copy lies two folders above the working folder.
        mDir.Write("Data/Common/Dev/Stourvale/InstructionsENG.csv",
                   "Table = ChapterText:T\n\tChapter, 1, One,\n\tChapter, 2, Two,\nTableEnd = ChapterText:T\n" +
                       Page("A", 1, "a", 1) + Page("B", 1, "b", 2) + Page("C", 2, "c", 3));
        ASSERT_EQ(mkdir(mDir.File("w").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(mDir.File("w/x").c_str(), 0755), 0);
        ASSERT_EQ(chdir(mDir.File("w/x").c_str()), 0);
        InstructionEditor_LoadFromDataFolder();
    }
    void TearDown() override {
        mDir.Enter();
        ScreenTest::TearDown();
    }
    InstructionTable& S() { return InstructionSet; }
    const InstructionPage& At(int c, int p) { return InstructionSet.chapters[c].pages[p]; }
};

TEST_F(InstructionEditorTest, PagesAreAddedCopiedAndDeletedAndWrittenBack) {
    ASSERT_EQ(S().chapterCount, 2);
    ASSERT_EQ(S().chapters[0].pageCount, 2);
    EXPECT_EQ(S().currentChapter, 0);

    // A new page after the first takes the live camera and a plain arrow.
    CCameraController& camera = GetCameraControllers()[0];
    camera.SetCamera(SCameraParams{7, 8, 9, 10, 11, 12, 300, 2});
    ASSERT_EQ(InstructionEditor_AddInstruction(0, 0), 1);
    EXPECT_EQ(S().chapters[0].pageCount, 3);
    EXPECT_EQ(S().currentPage, 1);
    EXPECT_STREQ(At(0, 1).text, "New instruction Chapter 1 Instruction 2");
    EXPECT_FLOAT_EQ(At(0, 1).camera[0], 7.0f);
    EXPECT_FLOAT_EQ(At(0, 1).camera[6], 2.0f) << "the zoom";
    EXPECT_FLOAT_EQ(At(0, 1).camera[7], 300.0f) << "the view distance";
    EXPECT_FLOAT_EQ(At(0, 1).arrowScale[1], 1.0f);
    EXPECT_STREQ(At(0, 2).text, "b") << "the later page moved up";
    EXPECT_EQ(At(0, 2).pageIndex, 2);

    // A copy at the front of the next chapter keeps camera and arrow, not text and goals.
    InstructionEditor_NextPage();
    ASSERT_EQ(InstructionEditor_AddInstruction(1, 1), 1);
    EXPECT_EQ(S().currentChapter, 1);
    EXPECT_EQ(S().currentPage, 0);
    EXPECT_STREQ(At(1, 0).text, "New instruction Chapter 2 Instruction 1");
    EXPECT_FLOAT_EQ(At(1, 0).arrowRotation[1], 90.0f);
    EXPECT_EQ(At(1, 0).goalCount, 0);
    EXPECT_STREQ(At(1, 1).text, "c");

    // Copying camera and arrow forward from a chapter's last page lands on the next chapter.
    EXPECT_EQ(InstructionEditor_PreviousChapter(), 1);
    EXPECT_EQ(S().currentPage, 2);
    S().chapters[0].pages[2].camera[0] = 99;
    EXPECT_EQ(InstructionEditor_CopyToNext(), 1);
    EXPECT_EQ(S().currentChapter, 1);
    EXPECT_EQ(S().currentPage, 0);
    EXPECT_FLOAT_EQ(At(1, 0).camera[0], 99.0f);
    EXPECT_EQ(InstructionEditor_CopyToPrevious(), 1);
    EXPECT_EQ(S().currentChapter, 0);

    // Deleting the last page of the last chapter: the previous page is current.
    InstructionEditor_NextChapter();
    InstructionEditor_NextPage();
    InstructionEditor_DeletePage();
    EXPECT_EQ(S().chapters[1].pageCount, 1);
    EXPECT_EQ(S().currentPage, 0);
    InstructionEditor_DeletePage(); // the chapter's only page: the chapter goes
    EXPECT_EQ(S().chapterCount, 1);
    EXPECT_EQ(S().currentChapter, 0);
    EXPECT_EQ(S().currentPage, 2) << "the previous chapter's last page";

    ASSERT_EQ(InstructionFile_Write(), 1);
    EXPECT_EQ(access("InstructionsENG.csv", F_OK), 0);
    gInstructionPlayMode = 0;
    InstructionFile_Load(0, "InstructionsENG.csv");
    EXPECT_EQ(S().chapterCount, 1);
    ASSERT_EQ(S().chapters[0].pageCount, 3);
    EXPECT_STREQ(At(0, 1).text, "New instruction Chapter 1 Instruction 2");
    EXPECT_EQ(At(0, 2).goalCount, 1) << "the copied page's source kept its goal";
}

TEST_F(InstructionEditorTest, TheLimitsOfChaptersAndPagesHold) {
    // A chapter with 128 pages takes no further page.
    S().chapters[0].pageCount = kInstructionPages;
    S().currentPage = kInstructionPages - 1;
    EXPECT_EQ(InstructionEditor_AddInstruction(0, 0), 0);
    EXPECT_EQ(S().chapters[0].pageCount, kInstructionPages);
    // No chapter after the 64th.
    S().chapters[0].pageCount = 2;
    S().currentChapter = kInstructionChapters - 1;
    S().currentPage = 0;
    EXPECT_EQ(InstructionEditor_AddInstruction(1, 1), 0);
    // The only page of the only chapter stays.
    S().chapterCount = 1;
    S().currentChapter = 0;
    S().chapters[0].pageCount = 1;
    InstructionEditor_DeletePage();
    EXPECT_EQ(S().chapterCount, 1);
    EXPECT_EQ(S().chapters[0].pageCount, 1);
    EXPECT_EQ(InstructionEditor_NextChapter(), 0);
    EXPECT_EQ(InstructionEditor_PreviousChapter(), 0);
    EXPECT_EQ(InstructionEditor_CopyToPrevious(), 0);
    EXPECT_EQ(InstructionEditor_CopyToNext(), 0);
}

} // namespace instruction_editor_test
