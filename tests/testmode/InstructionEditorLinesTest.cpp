// The root list on the instructions screen: the instruction editor's lines.

#include "testmode/TestModeSupport.h"

#include "menus/CMenuManager.h"
#include "menus/screens/InstructionScreens.h"
#include "platform/ControllerState.h"
#include "scene/CActorManager.h"
#include "scene/CStaticActor.h"
#include "scene/SceneCamera.h"
#include "support/TempDir.h"
#include "table/TableGlobals.h"
#include "testmode/GUITestModeOverlay.h"
#include "testmode/TestInstructionEditor.h"
#include "testmode/TestModeState.h"

#include <sys/stat.h>
#include <unistd.h>

namespace instruction_editor_lines_test {

// Tests the instruction editor's lines against a small instruction file, an arrow actor and the
// working folder they save to. Page builds the table text of one page, with a fixed camera and
// arrow; the fixture joins three such pages in two chapters. It then creates the arrow, selects
// the instructions screen and builds the overlay last, because the overlay takes its lines and its
// arrow from what exists at that moment. The tests call the lines directly and compare their text
// with InstructionSet, the arrow and the saved file.
std::string Page(const char* name, int chapter, const char* text) {
    return "Table = Instruction:" + std::string(name) + "\n\tChapterNum,\t" + std::to_string(chapter) +
           ",\n\tCamera,\t1,2,3,\t\t0,0,0,\t\t1,\t50,\n\tArrow,\t4,5,6,\t\t0,90,0,\t\t2,2,2,\n\tText,\t\"" +
           text + "\"\nTableEnd = Instruction:" + name + "\n";
}

// The positions of the lines in the root list, in order from 0. A line added to or moved in the
// editor has to change here too, along with the count of 12 checked in the first test.
enum {
    kMoveCamera,
    kPosition,
    kRotation,
    kScale,
    kCopy,
    kChapter,
    kPage,
    kAdd,
    kCopyPage,
    kDelete,
    kSaveCamera,
    kSave
};

class InstructionEditorLinesTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        gCurrentTableId = 0; // the development folder is "" then
        // Pages A and B belong to chapter 1 and page C to chapter 2, which gives the tests a
        // chapter with a next page and one without.
        mDir.Write("Data/Common/InstructionsENG.csv",
                   "Table = ChapterText:T\n\tChapter, 1, First Steps,\n\tChapter, 2, Two,\nTableEnd = "
                   "ChapterText:T\n" +
                       Page("A", 1, "the first page of the first chapter, longer than a line") +
                       Page("B", 1, "b") + Page("C", 2, "c"));
        mDir.Enter(); // the test's working folder is restored when the folder goes
        ASSERT_EQ(mkdir(mDir.File("w").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(mDir.File("w/x").c_str(), 0755), 0);
        // The tests run two folders below the one that holds Data, so a save into the working
        // folder cannot overwrite the file that was read.
        ASSERT_EQ(chdir(mDir.File("w/x").c_str()), 0);
        CActorManager::GetInstance()->CreateStaticActor(&mArrow, "table_instructions_actor");
        ASSERT_NE(mArrow, nullptr);
        // The same place and scale as in the page text, so arrow and page agree at the start.
        mArrow->SetPosition(CVector3{4, 5, 6});
        mArrow->SetScale(CVector3{2, 2, 2});
        // These globals outlive the overlay; a place remembered by an earlier test would otherwise
        // come back on a step right.
        gSavedArrowPosition = gSavedArrowRotation = CVector3{0, 0, 0};
        gCopyArrowToNext = 1;
        gAddInstructionNewChapter = gCopyInstructionNewChapter = 0;
        gControllers[kSlotPad0] = ControllerState{};
        // The sixth value, the heading, is 0, which the stick test needs for a push to the right
        // to run along x.
        gViewCamera = SCameraParams{0, 0, 0, 90, 0, 0, 100, 1};
        // Has to be set before the overlay is built, as this state selects the editor's twelve
        // lines for the root list.
        CMenuManager::Instance()->mCurrentState = 21;
        mOverlay = std::make_unique<GUITestModeOverlay>();
    }
    void TearDown() override {
        // The overlay works on the arrow, so it goes before the actors are reset.
        mOverlay.reset();
        CActorManager::GetInstance()->Reset();
        CMenuManager::Shutdown();
        TestModeTest::TearDown();
    }
    std::string Line(int i) { return Text(mOverlay->Line(i)); }
    // Reaches the line without selecting it or sending input. Lines other than the one acted on
    // may show old text until the overlay's Update.
    int Act(int line, int action) { return mOverlay->Line(line)->AdjustValue(action); }
    // Looks the page up at each call, so after a step to another page it has to be called again; a
    // kept reference would still mean the old page.
    InstructionPage& Current() {
        return InstructionSet.chapters[InstructionSet.currentChapter].pages[InstructionSet.currentPage];
    }

    TempDir mDir;
    CStaticActor* mArrow = nullptr;
    std::unique_ptr<GUITestModeOverlay> mOverlay;
};

TEST_F(InstructionEditorLinesTest, TheEditorShowsTheFirstPageAndTakesTheArrowAsTheScreenLeftIt) {
    ASSERT_EQ(mOverlay->GetChildCount(), 12);
    EXPECT_EQ(Line(kMoveCamera), "MOVE CAMERA");
    EXPECT_EQ(Line(kPosition), "Arrow Position: x = 4.00, y = 5.00, z = 6.00");
    EXPECT_EQ(Line(kScale), "Arrow Scale: x = 2.00, y = 2.00, z = 2.00");
    EXPECT_EQ(Line(kCopy), "Copy Arrow and Cam to Next");
    EXPECT_EQ(Line(kChapter), "Chapter: 1: First Steps");
    // Only the first 31 characters of the page's text fit on the line.
    EXPECT_EQ(Line(kPage), "Instruction: 1: the first page of the first cha");
    EXPECT_EQ(Line(kAdd), "Add Instruction: Next Chapter = FALSE");
    EXPECT_EQ(Line(kSave), "Save Instructions");

    // Only the arrow lines take the sticks from the camera fly.
    mOverlay->Update();
    EXPECT_EQ(gTestCameraFlyEnabled, 1);
    Press(mOverlay.get(), kPadDown);
    mOverlay->Update();
    EXPECT_EQ(gTestCameraFlyEnabled, 0);
    Press(mOverlay.get(), kPadUp);
    mOverlay->Update();
    EXPECT_EQ(gTestCameraFlyEnabled, 1);
}

TEST_F(InstructionEditorLinesTest, TheArrowLinesMoveTheArrowAndStoreItInThePage) {
    Act(kPosition, kTestLeft); // remembers the place and puts the arrow at the origin
    EXPECT_EQ(Line(kPosition), "Arrow Position: x = 0.00, y = 0.00, z = 0.00");
    EXPECT_EQ(Current().arrowPosition[0], 0.0f);
    // Right brings back the place that the step left remembered, here 4, 5, 6.
    Act(kPosition, kTestRight);
    EXPECT_EQ(Line(kPosition), "Arrow Position: x = 4.00, y = 5.00, z = 6.00");

    // The buttons held on the pad choose the scale step: 1.0 with none, 5.0 with 0x0040, 0.3 with
    // 0x0080. With both held the small step wins.
    struct {
        uint32_t held;
        float grows;
    } steps[] = {{0, 1.0f}, {0x0040, 5.0f}, {0x0080, 0.3f}, {0x00C0, 0.3f}};
    for (const auto& step : steps) {
        const float before = mArrow->GetScale()->x;
        gControllers[kSlotPad0].mButtons = ControllerButtonMask(step.held);
        Act(kScale, kTestRight);
        // The y scale is compared with the old x scale, which works because the arrow starts at 2,
        // 2, 2 and its axes grow together.
        EXPECT_NEAR(mArrow->GetScale()->y - before, step.grows, 1e-5) << step.held;
        EXPECT_EQ(Current().arrowScale[2], mArrow->GetScale()->z);
    }

    // Accept with the stick pushed right moves the arrow across the heading (heading 0: along x).
    gControllers[kSlotPad0].mButtons = 0;
    gControllers[kSlotPad0].mLeftStick[0] = 1.0f;
    Act(kPosition, kTestAccept);
    // With no button held a full push is one unit, from x = 4 to 5.
    EXPECT_NEAR(mArrow->GetPosition().x, 5.0f, 1e-4);
}

TEST_F(InstructionEditorLinesTest, PagesAreWalkedAddedAndSavedWithAFailureShownOnTheLine) {
    Act(kPage, kTestRight);
    mOverlay->Update(); // the refresh re-formats every line
    EXPECT_EQ(Line(kPage), "Instruction: 2: b");
    Act(kPage, kTestRight); // the chapter's last page: nothing moves
    EXPECT_EQ(InstructionSet.currentPage, 1);
    // A change of chapter begins at that chapter's first page, although page 2 was current before.
    Act(kChapter, kTestRight);
    mOverlay->Update();
    EXPECT_EQ(Line(kChapter), "Chapter: 2: Two");
    EXPECT_EQ(Line(kPage), "Instruction: 1: c");

    Act(kAdd, kTestLeft);
    EXPECT_EQ(Line(kAdd), "Add Instruction: Next Chapter = TRUE");
    Act(kAdd, kTestAccept); // a third chapter with its one new page
    mOverlay->Update();
    EXPECT_EQ(InstructionSet.chapterCount, 3);
    // Adding the page also puts the switch back to FALSE, so the next add does not start another
    // chapter unasked.
    EXPECT_EQ(Line(kAdd), "Add Instruction: Next Chapter = FALSE");
    EXPECT_EQ(Line(kChapter), "Chapter: 3: New Chapter 3");

    EXPECT_EQ(Act(kSave, kTestAccept), 1);
    EXPECT_EQ(Line(kSave), "Save Instructions: saved InstructionsENG.csv");
    // Found under w/x, which shows that the save went to the working folder.
    EXPECT_NE(mDir.Read("w/x/InstructionsENG.csv").find("\tChapter, 3, New Chapter 3,\n"), std::string::npos);

    // A file that cannot be replaced (a folder stands in its place) keeps what is there.
    ASSERT_EQ(unlink(mDir.File("w/x/InstructionsENG.csv").c_str()), 0);
    // A file can neither be opened for writing nor renamed over a folder, whoever runs the test,
    // so the failure is certain.
    ASSERT_EQ(mkdir(mDir.File("w/x/InstructionsENG.csv").c_str(), 0755), 0);
    Act(kSave, kTestAccept);
    EXPECT_EQ(Line(kSave), "Save Instructions: FAILED, InstructionsENG.csv not written");
    struct stat info {};
    ASSERT_EQ(stat(mDir.File("w/x/InstructionsENG.csv").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(InstructionEditorLinesTest, WithoutAnArrowTheArrowLinesRefuse) {
    // The overlay from SetUp already holds the arrow, so it is dropped and a new one built after
    // the reset. mArrow must not be used from here on.
    mOverlay.reset();
    CActorManager::GetInstance()->Reset();
    mOverlay = std::make_unique<GUITestModeOverlay>();
    EXPECT_EQ(gOverlayArrowActor, nullptr);
    // Without an actor the line answers 0 and shows a plain label in place of coordinates.
    EXPECT_EQ(Act(kPosition, kTestRight), 0);
    EXPECT_EQ(Line(kPosition), "Position Arrow");
    EXPECT_EQ(Act(kScale, kTestRight), 0);
    EXPECT_EQ(Line(kScale), "Scale Arrow");
}

} // namespace instruction_editor_lines_test
