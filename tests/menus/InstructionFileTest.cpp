// The tutorial's instruction file: a file of our own read into chapters and pages (titles counted
// as read, pages inheriting camera and arrow, chapter numbers beyond the titles), and written
// back as "InstructionsENG.csv" through a temporary file.

#include "ScreenTestSupport.h"

#include "menus/screens/InstructionFile.h"

#include <dirent.h>
#include <sys/stat.h>

namespace instruction_file_test {

using namespace menu_test;
using namespace screen_test;

const char kTutorial[] =
    "//Stourvale English Instructions\n\n"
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
    "TableEnd = Instruction:Modes_Page1\n";

class InstructionFileTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Start();
        gCurrentTableId = 11;
    }
    void Load(const char* name) {
        gInstructionPlayMode = 0;
        InstructionFile_Load(0, name);
    }
    const InstructionPage& Page(int c, int p) { return InstructionSet.chapters[c].pages[p]; }
    // The names in the working folder.
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        if (DIR* d = opendir(mDir.Path().c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.emplace_back(e->d_name);
            closedir(d);
        }
        return names;
    }
};

TEST_F(InstructionFileTest, ChaptersAndPagesOfAFileOfOurOwn) {
    mDir.Write("tutorial.csv", kTutorial);
    Load("tutorial.csv");
    const InstructionTable& s = InstructionSet;
    // Chapters 1 and 3 have titles: two are counted, so number 3 is beyond them.
    EXPECT_EQ(s.chapterCount, 2);
    EXPECT_STREQ(s.chapters[0].title, "Ramps") << "the first title stays";
    EXPECT_STREQ(s.chapters[2].title, "Modes");
    ASSERT_EQ(s.chapters[0].pageCount, 3) << "the third block stays in the previous block's chapter";
    EXPECT_EQ(s.totalPages, 3);

    const InstructionPage& first = Page(0, 0);
    EXPECT_FLOAT_EQ(first.camera[7], 8.25f);
    EXPECT_FLOAT_EQ(first.arrowRotation[2], 30.0f);
    EXPECT_STREQ(first.text, "Shoot the left ramp, then the orbit");
    ASSERT_EQ(first.goalCount, 2);
    EXPECT_EQ(first.goals[0], 0) << "a Goal row holding 1 is goal 0";
    EXPECT_EQ(first.goals[1], 10);
    EXPECT_EQ(first.goals[2], kNoGoal);

    // Without Camera and Arrow rows a page repeats the page before it; a short Arrow row counts
    // as given and leaves the values it lacks as they were.
    EXPECT_EQ(std::memcmp(Page(0, 1).camera, first.camera, sizeof first.camera), 0);
    EXPECT_FLOAT_EQ(Page(0, 1).arrowScale[0], 1.0f);
    EXPECT_FLOAT_EQ(Page(0, 1).arrowRotation[1], 20.0f);
    EXPECT_FLOAT_EQ(Page(0, 2).arrowPosition[1], 5.0f);
    EXPECT_FLOAT_EQ(Page(0, 2).arrowPosition[2], 0.0f);
    EXPECT_FLOAT_EQ(Page(0, 2).arrowRotation[1], 0.0f);
    EXPECT_EQ(std::memcmp(Page(0, 2).camera, first.camera, sizeof first.camera), 0);
}

TEST_F(InstructionFileTest, AWriteReadsBackRoundedToTenths) {
    mDir.Write("tutorial.csv", kTutorial);
    Load("tutorial.csv");
    std::strcpy(InstructionSet.chapters[0].title, "Ramps, Orbits");
    ASSERT_EQ(InstructionFile_Write(), 1);
    const std::string written = mDir.Read("InstructionsENG.csv");
    EXPECT_EQ(written.rfind("//Stourvale English Instructions\n\nTable = ChapterText:Stourvale\n", 0), 0u);
    // The block names stay readable: the title's comma is no part of them.
    EXPECT_NE(written.find("Table = Instruction:Ramps__Orbits_Page1\n\tChapterNum,\t1,\n"), std::string::npos);
    EXPECT_NE(written.find("\tCamera,\t1.0,2.0,3.0,\t\t4.0,5.0,6.0,\t\t7.0,\t8.2,\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\tGoal,\t1,\n"), std::string::npos);
    EXPECT_EQ(written.find("\tGoal,\t11,"), std::string::npos) << "goal ids of 10 or more are not written";
    for (const std::string& name : Files()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;

    Load("InstructionsENG.csv");
    const InstructionTable& s = InstructionSet;
    EXPECT_STREQ(s.chapters[0].title, "Ramps") << "a title is cut at its comma";
    ASSERT_EQ(s.chapters[0].pageCount, 3);
    EXPECT_FLOAT_EQ(Page(0, 0).camera[7], 8.2f);
    EXPECT_STREQ(Page(0, 0).text, "Shoot the left ramp, then the orbit");
    EXPECT_STREQ(Page(0, 1).text, "Same view");
    EXPECT_EQ(Page(0, 0).goalCount, 1);
}

TEST_F(InstructionFileTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    mDir.Write("InstructionsENG.csv", "old");
    ASSERT_EQ(chmod(mDir.Path().c_str(), 0555), 0);
    const int written = InstructionFile_Write();
    chmod(mDir.Path().c_str(), 0755);
    if (getuid() != 0) {
        EXPECT_EQ(written, 0);
        EXPECT_EQ(mDir.Read("InstructionsENG.csv"), "old");
    }
    for (const std::string& name : Files()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;

    // A text that cannot be opened leaves an empty tutorial.
    InstructionSet.chapterCount = 3;
    Load("missing.csv");
    EXPECT_EQ(InstructionSet.chapterCount, 0);
    EXPECT_EQ(InstructionSet.totalPages, 0);
}

} // namespace instruction_file_test
