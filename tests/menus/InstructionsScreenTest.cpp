// The tutorial screens over a loaded table: the chapter menu lists the chapters of the table's
// instruction resource under "Play All", the instructions screen turns pages (through all
// chapters or within one), glides the camera, pulses the arrow, and the goals screens show the
// recorded goals beside their tables' own texts and jump to the page that teaches one.

#include "ScreenTestSupport.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "menus/MenuSave.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/screens/InstructionScreens.h"
#include "menus/screens/TableMenuState.h"
#include "platform/SaveFiles.h"
#include "scene/CCameraController.h"
#include "scene/CStaticActor.h"
#include "engine/LocalisedStrings.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "tables/nonrom/Estrovel.h"
#include "tables/nonrom/Penhallow.h"
#include "tables/wpc/Belvardine.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace instructions_screen_test {

using namespace menu_test;
using namespace screen_test;

constexpr int kTable = 11; // package 2000: entry 2 is the English tutorial

// The goal number is written as it stands in the file, where it is one more than the goal's id: 3
// here teaches goal 2. The default of 0 leaves the Goal row out. The view distance of 100 and the
// arrow scale of 2 are the same for every block, so pages differ in view by cameraX alone; the
// pulse test relies on the scale of 2.
std::string Block(const char* name, int chapter, float cameraX, const char* text, int goal = 0) {
    std::string s = "Table = Instruction:" + std::string(name) + "\n\tChapterNum,\t" + std::to_string(chapter) +
                    ",\n\tCamera,\t" + std::to_string(cameraX) + ",0,0,\t\t0,0,0,\t\t1,\t100,\n"
                    "\tArrow,\t0,0,0,\t\t0,0,0,\t\t2,2,2,\n\tText,\t\"" + text + "\"\n";
    if (goal) s += "\tGoal,\t" + std::to_string(goal) + ",\n";
    return s + "TableEnd = Instruction:" + name + "\n";
}

// Chapter A with one page, B with two (of one view), C with one.
std::string Tutorial() {
    // Four pages in all, so counters over the whole tutorial end in "/4". B1 and B2 share camera x
    // 20, which lets a test turn a page without a camera move, while A1 at 10 and C1 at 30 force
    // one.
    return "Table = ChapterText:T\n\tChapter, 1, Alpha,\n\tChapter, 2, Beta,\n\tChapter, 3, Gamma,\n"
           "TableEnd = ChapterText:T\n" +
           Block("A1", 1, 10, "First") + Block("B1", 2, 20, "Second", 3) + Block("B2", 2, 20, "Third") +
           Block("C1", 3, 30, "Fourth");
}

class InstructionsScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The screen text gives the list one button only. The tests expect four children once the
        // menu is open, so the menu code has to supply the rows for Play All and the chapters.
        mScreens[MenuScreenRsid(MENU_TYPE_INSTRUCTION_CHAPTERS, 1)] =
            Screen("Chapters", "<GUIComponentScreen><mName>ChapterList</mName><mX>100</mX><mY>100</mY>"
                               "<mWidth>800</mWidth><mHeight>800</mHeight>" +
                                   Button("ChapterListButton",
                                          "<mReleasedCallbackWithPtr>ChapMenuSelectCB</mReleasedCallbackWithPtr>") +
                                   "</GUIComponentScreen>");
        // These are the controls the instructions screen looks for. There is no back button among
        // them: the tests reach the back action through its callback name. One test replaces this
        // whole screen with a lone label.
        mScreens[MenuScreenRsid(MENU_TYPE_INSTRUCTIONS, 1)] = Screen(
            "Instructions", Label("IMChapterText") + Label("IMInstructionsLeftText") + Button("IMLeftButton") +
                                Button("IMRightButton") +
                                "<GUIBubble><mName>IMInstructionBubble</mName><mX>200</mX><mY>600</mY><mWidth>600</mWidth>"
                                "<mHeight>200</mHeight></GUIBubble>");
        mDir.Write("tutorial.csv", Tutorial());
        mDir.Write("pro.csv", "Table = ChapterText:T\n\tChapter, 1, Pro,\nTableEnd = ChapterText:T\n" +
                                  Block("P1", 1, 5, "Tip"));
        // Entries 0 to 9 all hold the same tutorial and entry 10 holds the pro tips. Any
        // language's tutorial entry therefore gives the same four pages, and only a load of entry
        // 10 can produce the "Pro" chapter.
        Open("table.rez", "first 2000\npackage\n entry 1 0 tutorial.csv\n entry 1 0 tutorial.csv\n"
                          " entry 1 0 tutorial.csv\n entry 1 0 tutorial.csv\n entry 1 0 tutorial.csv\n"
                          " entry 1 0 tutorial.csv\n entry 1 0 tutorial.csv\n entry 1 0 tutorial.csv\n"
                          " entry 1 0 tutorial.csv\n entry 1 0 tutorial.csv\n entry 1 0 pro.csv\nend\n");
        // These globals outlive a test. The pro tips test sets the flag to 1 and does not set it
        // back itself, and several tests end with the instructions screen still open, so both are
        // cleared before the next one starts.
        gProTipsFlag = 0;
        InstructionSet.arrow = nullptr;
        gInstructionScreen = InstructionScreenState{}; // a goal's page opened and never closed
    }
    // The menus over the loaded table, with the screens given by then.
    void Begin() {
        // This is kept out of SetUp so that a test can still change mScreens first, as the one
        // with the broken screen does.
        mTable = LoadTable(kTable);
        Start();
    }

    GUIComponentScreen* List() { return dynamic_cast<GUIComponentScreen*>(Named("ChapterList")); }
    // The item is the child's place in the list: 0 is Play All and n is chapter n. The callback
    // receives the child itself and only requests the next menu; Step carries the change out. The
    // list must exist, since List() gives null when it is not found and that is not checked here.
    void Pick(int item) {
        GUIManager::Instance()->FindCallbackWithPtr("ChapMenuSelectCB").CallWithPointer(List()->GetChild(item));
        Step();
    }
    // The callback is called by name and not through its button, so it also runs while the button
    // is hidden. That is how the tests press past the first and last page. Page turns take effect
    // at once; a change of menu still needs a Step.
    void Turn(const char* callback) {
        GUIManager::Instance()->FindPressCallback(callback).CallPress();
    }
    // Both flags count: a button that is drawn but inactive, or active but hidden, is not shown in
    // this sense.
    bool ButtonShown(const char* name) { return Shown(name) && Named(name)->mActive; }

    PlayTable* mTable = nullptr;
};

// With Play All the pages of all chapters form one run, and both the counter and the two ends
// belong to that run and not to a chapter.
TEST_F(InstructionsScreenTest, PlayAllRunsThroughEveryChapter) {
    Begin();
    Go(MENU_TYPE_TABLE_SUB_MENU);
    Go(MENU_TYPE_INSTRUCTION_CHAPTERS);
    ASSERT_NE(List(), nullptr);
    ASSERT_EQ(List()->GetChildCount(), 4) << "Play All and three chapters";
    EXPECT_STREQ(List()->GetChild(2)->GetText(), "Beta");
    // Each row carries the zero-based index of its chapter, and -1 stands for Play All. Row 3 is
    // Gamma, so it carries 2.
    EXPECT_EQ(List()->GetChild(0)->mIntData, -1);
    EXPECT_EQ(List()->GetChild(3)->mIntData, 2);

    Pick(0);
    ASSERT_EQ(Current(), MENU_TYPE_INSTRUCTIONS);
    EXPECT_EQ(mTable->disables, 1) << "the heads-up display's display is hidden";
    EXPECT_EQ(gServices.cameraStops, 1);
    EXPECT_EQ(gInstructionPlayMode, 0);
    EXPECT_EQ(TextOf("IMInstructionsLeftText"), "1/4");
    EXPECT_EQ(TextOf("IMInstructionBubble"), "First");
    EXPECT_FALSE(ButtonShown("IMLeftButton"));
    EXPECT_TRUE(ButtonShown("IMRightButton")) << "later chapters follow the one-page chapter";
    Turn("IMLeftButtonCallback");
    EXPECT_EQ(TextOf("IMInstructionsLeftText"), "1/4") << "back from the very first page stays";

    // Four presses from page 1: the first three reach B1, B2 and C1, and the fourth finds no
    // further page, so the counter repeats 4/4.
    const char* expected[] = {"2/4", "3/4", "4/4", "4/4"};
    for (const char* counter : expected) {
        Turn("IMRightButtonCallback");
        EXPECT_EQ(TextOf("IMInstructionsLeftText"), counter);
    }
    EXPECT_EQ(TextOf("IMChapterText"), "Gamma");
    EXPECT_FALSE(ButtonShown("IMRightButton"));
    Turn("IMLeftButtonCallback");
    EXPECT_EQ(TextOf("IMInstructionBubble"), "Third") << "the previous chapter's last page";

    Turn("IMBackButtonCallback");
    // Leaving undoes what opening did, once each: one disable is met by one enable, and one camera
    // stop by one resume. A missing half would leave the table's display hidden or its camera
    // stopped.
    EXPECT_EQ(mTable->enables, 1);
    EXPECT_EQ(gServices.cameraResumes, 1);
    EXPECT_EQ(InstructionSet.currentChapter, -1) << "the chapter menu shows Play All again";
    EXPECT_EQ(InstructionSet.arrow, nullptr);
    // The back action has already cleared the tutorial's state above, but the menu itself changes
    // only with this step.
    Step();
    EXPECT_EQ(Current(), MENU_TYPE_INSTRUCTION_CHAPTERS);
}

// Here the counter and both ends belong to the chosen chapter: play mode -1 stands for a single
// chapter, where Play All has 0.
TEST_F(InstructionsScreenTest, OneChapterAtATime) {
    Begin();
    Go(MENU_TYPE_INSTRUCTION_CHAPTERS);
    Pick(1); // Alpha: a single page
    EXPECT_EQ(gInstructionPlayMode, -1);
    EXPECT_EQ(TextOf("IMInstructionsLeftText"), "1/1");
    EXPECT_FALSE(ButtonShown("IMLeftButton"));
    EXPECT_FALSE(ButtonShown("IMRightButton"));
    Turn("IMRightButtonCallback");
    EXPECT_EQ(TextOf("IMInstructionBubble"), "First") << "the chapter's end";

    // Chapter B from the chapter menu: its two pages only.
    Turn("IMBackButtonCallback");
    Step();
    Pick(2);
    EXPECT_EQ(TextOf("IMInstructionsLeftText"), "1/2");
    // The first press reaches 2/2. The second would go on to Gamma under Play All; in a single
    // chapter it has to change nothing.
    Turn("IMRightButtonCallback");
    Turn("IMRightButtonCallback");
    EXPECT_EQ(TextOf("IMInstructionsLeftText"), "2/2");
    EXPECT_EQ(TextOf("IMChapterText"), "Beta");

    // The chapter arrows of the screen.
    Turn("ChapMenuLeftButtonCB");
    // Two presses are needed: from Beta (index 1) the first goes to Alpha (index 0) and the second
    // to Play All (index -1).
    Turn("ChapMenuLeftButtonCB");
    EXPECT_EQ(TextOf("IMChapterText"), "Play All");
    EXPECT_FALSE(ButtonShown("IMLeftButton"));
}

// The test calls the menu's update and the camera's update by hand, so it decides when the glide
// advances and can look at the arrow in between.
TEST_F(InstructionsScreenTest, TheArrowWaitsForTheCameraAndPulses) {
    Begin();
    Go(MENU_TYPE_INSTRUCTION_CHAPTERS);
    Pick(2);
    // The pointer is taken once and read again after page turns and a second Pick, so the screen
    // has to keep this same actor throughout.
    CStaticActor* arrow = InstructionSet.arrow;
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->mVisible, 1) << "the camera is put on the first page at once";
    // Same view on the next page: the arrow stays.
    Turn("IMRightButtonCallback");
    EXPECT_EQ(arrow->mVisible, 1);
    // Another view: hidden until the glide ends.
    Turn("IMLeftButtonCallback");
    // Going back from B2 to B1 is still no change of view, as both have camera x 20, so the arrow
    // stays visible here. The change comes below, with Gamma's page at x 30.
    EXPECT_EQ(arrow->mVisible, 1);
    Pick(0);
    // The page is set directly and not by a callback. The refresh flag makes the next update take
    // it up and start the glide.
    InstructionSet.currentChapter = 2;
    InstructionSet.currentPage = 0;
    gInstructionScreen.refresh = 1;
    InstructionMenu_Update();
    EXPECT_EQ(arrow->mVisible, 0);
    CCameraController& camera = GetCameraControllers()[0];
    // The menu's update does not move the camera, so the glide is run to its end here. The bound
    // of 200 keeps a transition that never ends from hanging the test. The arrow comes back only
    // with the menu update that follows and finds the camera out of its transition mode.
    for (int i = 0; i < 200 && camera.mMode == CCameraController::kModeTransition; ++i) camera.Update();
    InstructionMenu_Update();
    EXPECT_EQ(arrow->mVisible, 1);

    // The pulse swings between 0.75 and 1.25 of the page's scale (2).
    float low = 10, high = 0;
    // The start values 10 and 0 lie outside the swing, so the first scale read replaces both. The
    // 80 updates must cover the smallest and the largest scale: 2 * 0.75 = 1.5 and 2 * 1.25 = 2.5.
    for (int i = 0; i < 80; ++i) {
        InstructionMenu_Update();
        low = std::min(low, arrow->mScale.x);
        high = std::max(high, arrow->mScale.x);
    }
    EXPECT_FLOAT_EQ(low, 1.5f);
    EXPECT_FLOAT_EQ(high, 2.5f);
}

TEST_F(InstructionsScreenTest, AScreenWithoutItsControlsLeavesAtOnce) {
    // Only the chapter label is left; the counter, the arrow buttons and the bubble are gone. The
    // screen must be replaced before Begin starts the menus.
    mScreens[MenuScreenRsid(MENU_TYPE_INSTRUCTIONS, 1)] = Screen("Broken", Label("IMChapterText"));
    Begin();
    // Extras is opened first so that the history holds a known menu to return to; the expected
    // step back ends there and not on the chapter menu.
    Go(MENU_TYPE_EXTRAS);
    Go(MENU_TYPE_INSTRUCTION_CHAPTERS);
    Pick(1);
    EXPECT_EQ(Next(), MENU_TYPE_EXTRAS) << "the menu manager steps back through its history";
    EXPECT_EQ(InstructionSet.arrow, nullptr);
}

TEST_F(InstructionsScreenTest, TheProTipsComeFromTheirOwnResource) {
    Begin();
    // The flag has to be set before the chapter menu opens, since that is when the list is filled.
    // Two rows, Play All and one chapter, tell the pro tips from the tutorial with its four rows.
    gProTipsFlag = 1;
    Go(MENU_TYPE_INSTRUCTION_CHAPTERS);
    ASSERT_EQ(List()->GetChildCount(), 2);
    EXPECT_STREQ(List()->GetChild(1)->GetText(), "Pro");
}

// ---------------------------------------------------------------------------------------------
// Goals
// ---------------------------------------------------------------------------------------------

class TableGoalsTest : public InstructionsScreenTest {
protected:
    // The goals screens are entered into mScreens first, because Begin at the end of this method
    // starts the menus. Tests of this class therefore cannot swap a screen afterwards, as the base
    // class allows.
    void SetUp() override {
        std::string buttons;
        for (int i = 1; i <= 5; ++i) buttons += Button("Goal" + std::to_string(i) + "Button");
        // Two containers are nested here: the outer one receives the marks that the screen adds,
        // the inner one holds the five goal buttons and the selection.
        mScreens[MenuScreenRsid(MENU_TYPE_TABLE_GOALS, 1)] = Screen(
            "Goals", "<GUIComponentScreen><mName>TableGoalsUI</mName><mX>50</mX><mY>50</mY><mWidth>900</mWidth>"
                     "<mHeight>900</mHeight><GUIControllerInterface><mName>TableGoalsButtonsList</mName>" +
                         buttons + "</GUIControllerInterface>" + Button("SelectButton") + "</GUIComponentScreen>");
        std::string labels;
        // The labels of the goals list carry the same names as the buttons above, so
        // TextOf("Goal1Button") reads the first row on either screen.
        for (int i = 1; i <= 5; ++i) labels += Label("Goal" + std::to_string(i) + "Button");
        mScreens[MenuScreenRsid(MENU_TYPE_GOALS_SELECT, 1)] =
            Screen("GoalList", "<GUIComponentScreen><mName>GoalLabels</mName>" + labels + "</GUIComponentScreen>");
        InstructionsScreenTest::SetUp();
        mDir.Write("mark.bmp", BitmapBytes(8, 8));
        // The marks are looked up in package 8430, which is 0x20EE, up to entry 0x11. That is
        // entry 17, so 18 entries are the fewest that will do.
        std::string marks = "first 8430\npackage\n";
        for (int i = 0; i < 18; ++i) marks += " entry 141 0 mark.bmp\n";
        Open("marks.rez", marks + "end\n");
        gFiveGoalsThisGame = 0;
        Begin();
    }
    void TearDown() override {
        // The first test below ends with this flag at 1, and it would change which goals a later
        // test sees.
        gFiveGoalsThisGame = 0;
        InstructionsScreenTest::TearDown();
    }
    // Bit n of the mask is goal n: 0 to 4 are the standard goals, 5 to 9 the further ones. Each
    // table has four bytes, so table 11 starts 44 bytes in; the mask goes low byte first into the
    // first two. The wizard value is a separate byte among the table's options, and the screens
    // read it to choose between the two groups.
    void Record(uint16_t mask, int wizard) {
        uint8_t* word = SaveBlock_Data() + kSaveGoals + 4 * kTable;
        word[0] = uint8_t(mask & 0xFF);
        word[1] = uint8_t(mask >> 8);
        Save_TableOptions(kTable)[kTableOptionWizard1] = uint8_t(wizard);
    }
    // The marks the screen added, in order.
    std::vector<RSID> Marks(const char* container) {
        // Only direct children are looked at, and the type test passes over buttons and labels.
        // The order of the result is the order in which the marks were added, so place i belongs
        // to row i. The container must be on the open screen, as a null one is not caught.
        std::vector<RSID> out;
        auto* c = dynamic_cast<GUIContainer*>(Named(container));
        for (GUIControlBase* child : c->mChildren)
            if (child->mType == kGUIGraphic) out.push_back(child->GetRSID());
        return out;
    }
};

// The upper half, 0x20EE, is package 8430 and the lower half the entry. A finished goal has a
// different mark in each group, while an open goal has the same one in both.
constexpr RSID kDone = RSID(0x20EE0010), kFurtherDone = RSID(0x20EE0011), kOpen = RSID(0x20EE0003);

TEST_F(TableGoalsTest, TheScreensShowTheRecordedGoals) {
    Record(0x05, 0); // goals 0 and 2
    Go(MENU_TYPE_TABLE_GOALS);
    EXPECT_EQ(TextOf("Goal1Button"), "Lock a ball");
    EXPECT_EQ(Marks("TableGoalsUI"), (std::vector<RSID>{kDone, kOpen, kDone, kOpen, kOpen}));
    EXPECT_TRUE(Shown("SelectButton"));

    // All five standard goals done: the further goals, except right after the game that did it.
    Record(0x1F | 0x40, 1);
    gFiveGoalsThisGame = 1;
    // The detour through Extras leaves the goals screen, so the next Go opens it anew with the
    // changed flag.
    Go(MENU_TYPE_EXTRAS);
    Go(MENU_TYPE_TABLE_GOALS);
    EXPECT_EQ(TextOf("Goal1Button"), "Lock a ball");
    gFiveGoalsThisGame = 0;
    Go(MENU_TYPE_EXTRAS);
    Go(MENU_TYPE_TABLE_GOALS);
    EXPECT_EQ(TextOf("Goal1Button"), "Score a replay");
    // The mask 0x5F holds bits 0 to 4 and bit 6. In the further group row 1 is goal 5 and row 2 is
    // goal 6, so only the second row is marked as done.
    EXPECT_EQ(Marks("TableGoalsUI"), (std::vector<RSID>{kOpen, kFurtherDone, kOpen, kOpen, kOpen}));

    // The goals list follows the wizard flag alone.
    gFiveGoalsThisGame = 1;
    Go(MENU_TYPE_GOALS_SELECT);
    EXPECT_EQ(TextOf("Goal2Button"), "Collect an extra ball");
    EXPECT_EQ(Marks("GoalLabels"), (std::vector<RSID>{kOpen, kFurtherDone, kOpen, kOpen, kOpen}));
}

// Each demo table names its own ten goals (in every language), and a goal its rules recorded
// shows the check mark beside its text.
TEST_F(TableGoalsTest, EachDemoTableNamesItsOwnGoalsAndTicksTheOnesItsRulesRecorded) {
    // Each table object lives for a single statement, so a goal shows up later only if the rules
    // wrote it to the saved data. The marks cover goals 0 to 4: for table 95 a score of 80000
    // completes goals 3 and 4.
    const struct {
        int table;
        std::function<void()> play; // the table's own rules record goals
        std::vector<RSID> marks;
    } cases[] = {
        {95, [] { CPBTablePenhallow(95).AddScore(80000); }, {kOpen, kOpen, kOpen, kDone, kDone}},
        {96, [] { CPBTableEstrovel(96).AddScore(25000); }, {kOpen, kOpen, kOpen, kDone, kOpen}},
        {61, [] { CPBTableBelvardine().OnSoundCommand(294); }, {kOpen, kOpen, kDone, kOpen, kOpen}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        for (int language = 0; language < 5; ++language) {
            gLanguageIndex = language;
            std::set<std::string> texts;
            for (int g = 0; g < 10; ++g) {
                const std::string text = TableGoals_Text(c.table, g);
                EXPECT_NE(text, TableGoals_Text(kTable, g)) << "goal " << g << " is the shared placeholder";
                // The set drops equal texts, so its size reaches 10 only if all ten goals differ
                // within this language.
                texts.insert(text);
            }
            EXPECT_EQ(texts.size(), 10u) << "ten texts of its own in language " << language;
        }
        gLanguageIndex = 0;

        *CPBSaveData::Goals(c.table) = 0;
        for (int p = 0; p < 4; ++p) CPBPlayerInfo::Instance()->ResetPlayer(p); // each table's game from 0
        c.play();
        // The table loaded by Begin is still table 11. The goals screen has to go by this id to
        // show the other table's texts and marks.
        gCurrentTableId = c.table;
        Go(MENU_TYPE_EXTRAS);
        Go(MENU_TYPE_TABLE_GOALS);
        for (int g = 0; g < 5; ++g)
            EXPECT_EQ(TextOf(("Goal" + std::to_string(g + 1) + "Button").c_str()), TableGoals_Text(c.table, g));
        EXPECT_EQ(Marks("TableGoalsUI"), c.marks);
    }
    for (int p = 0; p < 4; ++p) CPBPlayerInfo::Instance()->ResetPlayer(p);
}

TEST_F(TableGoalsTest, AGoalOpensThePageThatTeachesIt) {
    // With the wizard value at 0 the rows show the standard goals, so the third button is goal 2.
    // In the further group the same button would be goal 7.
    Record(0, 0);
    Go(MENU_TYPE_TABLE_GOALS);
    auto* list = dynamic_cast<GUIContainer*>(Named("TableGoalsButtonsList"));
    list->SetSelection(Named("Goal3Button")); // goal 2: taught on Beta's first page
    GUIManager::Instance()->FindPressCallback("GoalSelectedCB").CallPress();
    EXPECT_EQ(Next(), MENU_TYPE_INSTRUCTIONS);
    EXPECT_EQ(InstructionSet.currentChapter, 1);
    EXPECT_EQ(gInstructionScreen.goalJump, 1);
    // Before this step the jump exists only as state: the chapter and goalJump. Opening the screen
    // turns it into a page: Alpha's one page comes first, so Beta's first page is number 2 of 4.
    Step();
    EXPECT_EQ(gInstructionPlayMode, 0) << "all chapters, from the chapter before the goal's";
    EXPECT_EQ(TextOf("IMInstructionBubble"), "Second");
    EXPECT_EQ(TextOf("IMInstructionsLeftText"), "2/4");

    // A goal no page teaches changes nothing.
    Go(MENU_TYPE_TABLE_GOALS);
    // The first button is goal 0, which would need a Goal row holding 1; the tutorial's only Goal
    // row holds 3.
    dynamic_cast<GUIContainer*>(Named("TableGoalsButtonsList"))->SetSelection(Named("Goal1Button"));
    GUIManager::Instance()->FindPressCallback("GoalSelectedCB").CallPress();
    EXPECT_EQ(Next(), MENU_TYPE_TABLE_GOALS);
}

TEST_F(TableGoalsTest, FromThePauseMenuTheGoalsOnlyShow) {
    Go(MENU_TYPE_PAUSE);
    Go(MENU_TYPE_TABLE_GOALS);
    EXPECT_FALSE(Shown("SelectButton"));
    // Goal 2 does have a page that teaches it, so it is the way in through the pause menu that
    // keeps the press from opening the instructions.
    dynamic_cast<GUIContainer*>(Named("TableGoalsButtonsList"))->SetSelection(Named("Goal3Button"));
    GUIManager::Instance()->FindPressCallback("GoalSelectedCB").CallPress();
    EXPECT_EQ(Next(), MENU_TYPE_TABLE_GOALS);
}

} // namespace instructions_screen_test
