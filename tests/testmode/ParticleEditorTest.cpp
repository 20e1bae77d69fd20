// The particle editor: its lines' rules, the test systems it starts and kills, its files and the
// way its menus open from the root list.

#include "testmode/TestModeSupport.h"

#include "scene/ParticleDomain.h"
#include "scene/ParticleSystem.h"
#include "scene/ParticleSystemDefinition.h"
#include "scene/ParticleSystemManager.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "testmode/GUITestModeOverlay.h"
#include "testmode/ParticleEditor.h"
#include "testmode/TestModeState.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace particle_editor_test {

// Returned by reference, so a case's setup and the later checks write and read the same definition
// that the editor's lines edit.
ParticleSystemDefinition& Def() {
    return gParticleDefinition;
}

// Counts by type instead of reading mCount, because the manager also holds systems that are not
// the editor's. Slots may be null and are skipped.
int TestSystems() {
    int count = 0;
    for (ParticleSystem* system : ParticleSystemManager::Instance()->mSlots)
        count += system && system->mType == ParticleSystem::kTestSystemType;
    return count;
}

// Works in a temporary directory, since the editor's files have paths relative to the current one.
// The edited definition, the bitmap offset and the menu state are globals, so they are cleared on
// both sides of each test.
class ParticleEditorTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        // Entered before the folders are made, so that they and the files saved later land in the
        // temporary directory and not where the tests were started.
        dir.Enter();
        // mkdir makes one level at a time, so the parent has to come first. A failure stops the
        // setup here, as the save and load tests could not work without the folder.
        ASSERT_EQ(mkdir("Dev", 0755), 0);
        ASSERT_EQ(mkdir("Dev/TestMode", 0755), 0);
        Reset();
    }
    void TearDown() override {
        ParticleSystemManager::Instance()->DeleteAll();
        Reset();
        TestModeTest::TearDown();
    }
    // Static and free of any menu, because the table test also calls it between rows. A global
    // added to the editor's state belongs here too, or one row's edits would leak into the next.
    static void Reset() {
        gParticleDefinition = {};
        gParticleBitmapOffset = 0;
        gTestModeState = {};
    }
    // A menu as the factory builds it for a test-menu event.
    static std::unique_ptr<GUIUserInterface> Menu(int id, int argument = 0) {
        // The factory hands back a raw pointer, which is owned from here on, so a menu built this
        // way goes away at the end of its scope without the GUI manager. The result can be null,
        // which the table test checks before using it.
        return std::unique_ptr<GUIUserInterface>(TestMode_CreateMenu(id, argument));
    }
    // The cast is not checked at run time: the menu passed in must really be a TestMenu.
    static GUITestModeItem* LineOf(GUIUserInterface* menu, int index) {
        return static_cast<TestMenu*>(menu)->Line(index);
    }

    TempDir dir;
};

// One press on a line and the exact text the line must show afterwards.
struct Step {
    int action;
    const char* text; // after the action
};

// One row of the table: which line of which menu to drive, the state it starts from, and the
// presses in order.
struct LineCase {
    const char* name;
    // The argument goes to the menu factory: the domain type for the coordinates menu, the choice
    // of range menu for kRanges (0, 1 and 2 are used here), and 0 for the others. The line counts
    // from 0.
    int menu, argument, line;
    // May be null for a row that starts from the cleared state.
    std::function<void()> before; // run before the menu is built
    std::vector<Step> steps;
};

constexpr int kRoot = 1, kCoordinates = 2, kControlPoints = 4, kMotion = 5, kRanges = 6, kColour = 10,
              kProperties = 11;
constexpr int R = kTestRight, L = kTestLeft, A = kTestAccept;

// Steps in a row build on each other, since the value carries over from press to press. For the
// particle count, which starts at 500, right wraps to 1, left wraps back to 500, and accept then
// sets 0, a value outside the range that stepping keeps to.
TEST_F(ParticleEditorTest, EachLineStepsClampsWrapsAndResetsAsItsRuleSays) {
    // Several rows press once more after a limit is reached, so that holding at the limit is told
    // apart from wrapping. The system number shows 4 twice in a row for this reason, while life
    // goes from 0 down to 100 and then up to 0 again.
    const LineCase cases[] = {
        {"system number stops at 1 and 4",
         kRoot,
         0,
         2,
         nullptr,
         {{L, "PARTICLE SYSTEM NUM : 1"},
          {R, "PARTICLE SYSTEM NUM : 2"},
          {R, "PARTICLE SYSTEM NUM : 3"},
          {R, "PARTICLE SYSTEM NUM : 4"},
          {R, "PARTICLE SYSTEM NUM : 4"}}},
        {"animation package is none or the one package",
         kRoot,
         0,
         3,
         nullptr,
         {{R, "ANIMATION NUM : 31"}, {R, "ANIMATION NUM : 31"}, {L, "NO ANIMATION"}, {L, "NO ANIMATION"}}},
        {"a package number from a file steps by one",
         kRoot,
         0,
         3,
         [] { Def().animationRsidNum = 20; },
         {{A, "NO ANIMATION"}, {R, "NO ANIMATION"}}},
        {"first frame stays between 0 and the last",
         kRoot,
         0,
         4,
         [] { Def().animationRsidNum = 31, Def().animationTextureOffsetMax = 1; },
         {{R, "   ANIMATION MIN OFFSET : 1"},
          {R, "   ANIMATION MIN OFFSET : 1"},
          {L, "   ANIMATION MIN OFFSET : 0"},
          {L, "   ANIMATION MIN OFFSET : 0"}}},
        {"last frame stays above the first; without the package it does not rise",
         kRoot,
         0,
         5,
         [] {
             // With the first frame at 2 and the last at 3, the first left gives 2, the second is
             // held at 2 by the first frame, and the right stays at 2 because the package is not
             // loaded.
             Def().animationRsidNum = 31, Def().animationTextureOffsetMin = 2,
             Def().animationTextureOffsetMax = 3;
         },
         {{L, "   ANIMATION MAX OFFSET : 2"},
          {L, "   ANIMATION MAX OFFSET : 2"},
          {R, "   ANIMATION MAX OFFSET : 2"}}},
        {"bitmap stays on the first while its package is not loaded",
         kRoot,
         0,
         6,
         nullptr,
         {{R, "BITMAP NUM: 1"}, {L, "BITMAP NUM: 1"}}},
        {"particle count wraps between 1 and 500",
         kRoot,
         0,
         7,
         [] { Def().particleCount = 500; },
         {{R, "NUM PARTICLES: 1"}, {L, "NUM PARTICLES: 500"}, {A, "NUM PARTICLES: 0"}}},
        {"generator type skips DISC and PLANE upwards",
         kRoot,
         0,
         8,
         nullptr,
         {{R, "GENERATOR DOMAIN TYPE: SPHERE"},
          {R, "GENERATOR DOMAIN TYPE: CYLINDER"},
          {R, "GENERATOR DOMAIN TYPE: RECT"},
          {R, "GENERATOR DOMAIN TYPE: LINE"},
          {R, "GENERATOR DOMAIN TYPE: BOX"},
          {A, "GENERATOR DOMAIN TYPE: BOX"}}},
        {"container type skips them downwards",
         kRoot,
         0,
         10,
         nullptr,
         {{L, "CONTAINER DOMAIN TYPE: LINE"},
          {L, "CONTAINER DOMAIN TYPE: RECT"},
          {L, "CONTAINER DOMAIN TYPE: CYLINDER"},
          {L, "CONTAINER DOMAIN TYPE: SPHERE"},
          {L, "CONTAINER DOMAIN TYPE: BOX"}}},
        {"container behaviour toggles",
         kRoot,
         0,
         12,
         nullptr,
         {{R, "CONTAINER TYPE: BOUNCE"}, {R, "CONTAINER TYPE: KILL"}, {L, "CONTAINER TYPE: BOUNCE"}}},

        {"size: accept sets 0 below the minimum, a step under it lands on the top",
         kProperties,
         0,
         5,
         [] { Def().size = 4.0f; },
         {{A, "SIZE: 0.0"}, {R, "SIZE: 0.1"}, {A, "SIZE: 0.0"}, {L, "SIZE: 200.0"}, {R, "SIZE: 0.1"}}},
        {"alpha past its top lands on the bottom",
         kProperties,
         0,
         2,
         [] { Def().alpha = 255.0f; },
         {{R, "ALPHA: 0.0"}, {L, "ALPHA: 255.0"}}},
        {"rotation past its bottom lands on the top",
         kProperties,
         0,
         18,
         [] { Def().initialRotationMin = -359.9f; },
         {{L, "INITIAL ROTATION MIN: 359.9"}}},
        {"life wraps",
         kProperties,
         0,
         8,
         nullptr,
         {{L, "LIFE MIN: 100"}, {R, "LIFE MIN: 0"}, {R, "LIFE MIN: 1"}}},
        {"re-emit wraps",
         kProperties,
         0,
         17,
         [] { Def().reEmit = 4; },
         {{R, "RE-EMIT: 0"}, {A, "RE-EMIT: 0"}}},
        {"transform stops at both ends",
         kProperties,
         0,
         12,
         nullptr,
         {{L, "XFORM TYPE: BILLBOARD"},
          {R, "XFORM TYPE: Z STATIC BILLBOARD"},
          {R, "XFORM TYPE: STATIC_BILLBOARD"},
          {R, "XFORM TYPE: STATIC_BILLBOARD"}}},
        {"a flag toggles on either button and keeps on accept",
         kProperties,
         0,
         15,
         nullptr,
         {{R, "ALPHA DEATH: TRUE"},
          {R, "ALPHA DEATH: FALSE"},
          {L, "ALPHA DEATH: TRUE"},
          {A, "ALPHA DEATH: TRUE"}}},
        {"bitmap stays within the loaded package",
         kProperties,
         0,
         1,
         [] { gTestModeState.particleBitmapCount = 3; },
         {{L, "BITMAP NUM: 1"},
          {R, "BITMAP NUM: 2"},
          {R, "BITMAP NUM: 3"},
          {R, "BITMAP NUM: 3"},
          {A, "BITMAP NUM: 3"}}},

        {"a coordinate stops at 99000",
         kCoordinates,
         kDomainBox,
         1,
         [] { Def().generatorParams[1] = 99000.0f; },
         {{R, "RIGHT: 99000.0"}, {L, "RIGHT: 98999.9"}, {A, "RIGHT: 98999.9"}}},
        {"the radius of a line keeps its odd label",
         kCoordinates,
         kDomainLine,
         6,
         [] { Def().generatorParams[6] = -99000.0f; },
         {{L, "RADIUS: 0.0 -99000.0"}}},

        {"control point number wraps 10 to 1",
         kControlPoints,
         0,
         0,
         [] { gTestModeState.currentControlPoint = 9; },
         {{R, "CONTROL POINT NUM: 1"}, {L, "CONTROL POINT NUM: 10"}, {A, "CONTROL POINT NUM: 10"}}},
        {"a control point value stops at 9000 and accept sets 0",
         kControlPoints,
         0,
         4,
         [] { Def().controlPoints[0].radius = 9000.0f; },
         {{R, "CENTER RADIUS: 9000.0"}, {A, "CENTER RADIUS: 0.0"}, {L, "CENTER RADIUS: -0.1"}}},

        {"blend mode wraps, accept changes nothing",
         kColour,
         0,
         0,
         [] { Def().blendMode = 4; },
         {{R, "ALPHA BLEND MODE : NORMAL"},
          {L, "ALPHA BLEND MODE : DARKEN"},
          {A, "ALPHA BLEND MODE : DARKEN"}}},
        {"a colour stays within a byte",
         kColour,
         0,
         1,
         [] { Def().blendColorR = 255; },
         {{R, "BLEND COLOR R: 255"}, {L, "BLEND COLOR R: 254"}}},
        {"a change minimum stops at its maximum",
         kColour,
         0,
         5,
         [] { Def().blendColorMinChange[1] = 3, Def().blendColorMaxChange[1] = 3; },
         {{R, "   COLOR G CHANGE MIN: 3"}, {L, "   COLOR G CHANGE MIN: 2"}}},
        {"a minimum read above its maximum is pulled down to it",
         kColour,
         0,
         8,
         [] { Def().blendColorMinChange[2] = 9, Def().blendColorMaxChange[2] = -4; },
         {{R, "   COLOR B CHANGE MIN: -4"}}},
        {"a change maximum stops at 255",
         kColour,
         0,
         9,
         [] { Def().blendColorMaxChange[2] = 255; },
         {{R, "   COLOR B CHANGE MAX: 255"}}},

        {"gravity stops at 100",
         kMotion,
         0,
         4,
         [] { Def().gravity = 100.0f; },
         {{R, "GRAVITY: 100.00"}, {A, "GRAVITY: 0.00"}, {L, "GRAVITY: 0.00"}}},
        {"an acceleration stops at -15",
         kRanges,
         1,
         0,
         [] { Def().initialAccel[0] = -15.0f; },
         {{L, "X ACCEL MIN: -15.00"}, {R, "X ACCEL MIN: -14.99"}}},
        {"a velocity stops at 150",
         kRanges,
         2,
         5,
         [] { Def().changeInVelocity[5] = 150.0f; },
         {{R, "Z VEL MAX: 150.00"}}},
    };
    for (const LineCase& c : cases) {
        // Adds the row's name to any failure inside the loop, which would otherwise give only the
        // shared line numbers.
        SCOPED_TRACE(c.name);
        // The order matters: clear, then let the row set its values, then build the menu. Lines
        // take their text when they are built, so values set later would not show until an update.
        Reset();
        if (c.before) c.before();
        auto menu = Menu(c.menu, c.argument);
        // A failed ASSERT leaves the whole test, so the rows after this one do not run either.
        ASSERT_NE(menu, nullptr);
        GUITestModeItem* line = LineOf(menu.get(), c.line);
        ASSERT_NE(line, nullptr);
        for (const Step& step : c.steps) {
            // The line reports the press as handled even when the value is already at its limit
            // and does not move.
            EXPECT_EQ(line->AdjustValue(step.action), 1);
            EXPECT_EQ(Text(line), step.text) << "after action " << step.action;
        }
        // Some lines start a test system when they are pressed, the container behaviour and the
        // flags among them. Those are removed here so that the next row begins with none.
        ParticleSystemManager::Instance()->DeleteAll();
    }
}

TEST_F(ParticleEditorTest, LinesWriteTheFieldsTheyShow) {
    // Ten steps of 0.01 show 0.10, though the float is not exactly 0.1.
    auto motion = Menu(kMotion);
    GUITestModeItem* friction = LineOf(motion.get(), 6);
    // The additions are made in float, so the rounding error of each step stays in the field.
    for (int k = 0; k < 10; ++k) friction->AdjustValue(R);
    EXPECT_EQ(Text(friction), "FRICTION IN Y: 0.10");
    // A line that snapped the field to the text it shows would store exactly 0.1f and fail here.
    EXPECT_NE(Def().frictionY, 0.1f);

    // The same labels of "INITIAL ACCEL." and "CHANGE IN ACCEL." change different fields.
    auto initial = Menu(kRanges, 1), change = Menu(kRanges, 0);
    // The two menus are stepped in opposite directions on the same line index, so a mix-up of
    // their fields would show as a wrong sign as well as a wrong value.
    LineOf(initial.get(), 3)->AdjustValue(R);
    LineOf(change.get(), 3)->AdjustValue(L);
    EXPECT_FLOAT_EQ(Def().initialAccel[3], 0.01f);
    EXPECT_FLOAT_EQ(Def().changeInAccel[3], -0.01f);

    // The coordinates menu edits the block the root chose, whatever the other domain's type.
    gTestModeState.editedDomain = 1;
    // The argument only settles which lines the menu has. Which parameter block they write comes
    // from editedDomain, set to 1 for the container just above.
    auto container = Menu(kCoordinates, kDomainBox);
    LineOf(container.get(), 0)->AdjustValue(R);
    EXPECT_FLOAT_EQ(Def().containerParams[0], 0.1f);
    // The generator has the same domain type and the same index 0, so a line that ignored
    // editedDomain would have written here.
    EXPECT_EQ(Def().generatorParams[0], 0.0f);

    // The bitmap names its entry of the bitmap package.
    gTestModeState.particleBitmapCount = 5;
    auto properties = Menu(kProperties);
    // The count of 5 set above is what lets this step move at all: with no package loaded the line
    // stays on the first bitmap.
    LineOf(properties.get(), 1)->AdjustValue(R);
    EXPECT_EQ(gParticleBitmapOffset, 1);
    // The package number 33 sits above the low 16 bits and the offset is added below it: 33 *
    // 65536 + 1 = 2162689.
    EXPECT_EQ(Def().bitmapRsid, (33 << 16) + 1);

    // Stepping a domain type clears that domain's parameters only.
    Def().generatorParams[3] = 7.0f;
    // Both blocks hold different values other than zero, so clearing the wrong one, or both, is
    // seen.
    Def().containerParams[3] = 8.0f;
    auto root = Menu(kRoot);
    // Right goes from BOX to SPHERE and left comes back, so the type ends where it began and the
    // cleared parameter is the lasting trace of the steps.
    LineOf(root.get(), 8)->AdjustValue(R);
    LineOf(root.get(), 8)->AdjustValue(L);
    EXPECT_EQ(Def().generatorType, kDomainBox);
    EXPECT_EQ(Def().generatorParams[3], 0.0f);
    EXPECT_EQ(Def().containerParams[3], 8.0f);

    // A new control point shows in the value lines from the next update of the menu.
    Def().controlPoints[1].x = 2.5f;
    // Built while the first control point is current, so its value lines show that point's 0.0 and
    // not the 2.5 stored in the second.
    auto points = Menu(kControlPoints);
    // Changes the current point from the first to the second. The other lines keep their old text
    // until Update, so code that needs fresh text after this must update the menu first.
    LineOf(points.get(), 0)->AdjustValue(R);
    EXPECT_EQ(Text(LineOf(points.get(), 1)), "CENTER X: 0.0");
    points->Update();
    EXPECT_EQ(Text(LineOf(points.get(), 1)), "CENTER X: 2.5");
}

TEST_F(ParticleEditorTest, StartingAndKillingLeavesExactlyOneTestSystemOrNone) {
    Def().particleCount = 4;
    Def().size = 2.0f;
    auto root = Menu(kRoot);
    ParticleSystemManager* manager = ParticleSystemManager::Instance();
    // A system of the game's own, which the editor leaves alone.
    ASSERT_EQ(manager->AddSystem(new ParticleSystem(0, 0)), 1);

    GUITestModeItem* start = LineOf(root.get(), 1);
    GUITestModeItem* kill = LineOf(root.get(), 17);
    EXPECT_EQ(Text(start), "START SYSTEM");
    EXPECT_EQ(Text(kill), "KILL SYSTEMS");
    start->AdjustValue(A);
    // The second start must replace the first system and not add another: one test system and the
    // game's own make the 2 in mCount below.
    start->AdjustValue(A);
    EXPECT_EQ(TestSystems(), 1);
    EXPECT_EQ(manager->mCount, 2);

    // Every line that restarts does the same: the container line, a flag, a coordinate.
    auto properties = Menu(kProperties);
    // Three restarts from three different menus follow, each with a test system already running,
    // so any that did not remove the old one would leave more than one.
    LineOf(properties.get(), 13)->AdjustValue(A);
    LineOf(root.get(), 12)->AdjustValue(A);
    auto coordinates = Menu(kCoordinates, kDomainBox);
    LineOf(coordinates.get(), 0)->AdjustValue(A);
    EXPECT_EQ(TestSystems(), 1);

    // Holding accept restarts on the press and from the eleventh held frame on, one each time.
    root->SetSelection(start);
    Press(root.get(), kPadAccept);
    // Only the held buttons are set, so each call looks like a button kept down and not like a new
    // press.
    SGUIEvent held{};
    held.mButtonsHeld = kPadAccept;
    // Twelve frames go past the eleventh, so the repeated restarts are reached as well as the wait
    // before them.
    for (int frame = 0; frame < 12; ++frame) root->HandleInput(&held);
    EXPECT_EQ(TestSystems(), 1);

    kill->AdjustValue(A);
    EXPECT_EQ(TestSystems(), 0);
    // The one left is the game's own system, so killing goes by type and does not empty the
    // manager.
    EXPECT_EQ(manager->mCount, 1);
    kill->AdjustValue(A); // nothing to kill
    // Right on this properties line must not start a system either, so the count stays at 1.
    LineOf(properties.get(), 22)->AdjustValue(R);
    EXPECT_EQ(manager->mCount, 1);
}

TEST_F(ParticleEditorTest, SavedSystemsLoadBackAndAFailedSaveKeepsTheOldFile) {
    auto root = Menu(kRoot);
    GUITestModeItem* load = LineOf(root.get(), 0);
    GUITestModeItem* number = LineOf(root.get(), 2);
    GUITestModeItem* save = LineOf(root.get(), 18);
    // The number shown starts at 1 and three steps make it 4. File names count from 0, so the
    // fourth is TestSystem3.txt, while the first has no digit at all.
    for (int k = 0; k < 3; ++k) number->AdjustValue(R); // the fourth file
    Def().particleCount = 42;
    Def().generatorType = kDomainSphere;
    Def().generatorParams[3] = 2.5f;
    // A value in a later control point checks that the save covers the array beyond its first
    // entry.
    Def().controlPoints[7].strength = -3.0f;
    save->AdjustValue(A);
    // The line shows the path with backslashes, while the test reads the same file with forward
    // slashes.
    EXPECT_EQ(Text(save), "SAVE SYSTEM: saved Dev\\TestMode\\TestSystem3.txt");
    // Kept whole, to be compared byte for byte after the failed save.
    const std::string saved = dir.Read("Dev/TestMode/TestSystem3.txt");
    // rfind from position 0 can only match at the very start, so this asks whether the file begins
    // with this text. Later fields may change without touching the check, but the order of these
    // three lines may not.
    EXPECT_EQ(saved.rfind("ParticleSystemDefinition 1.0\nnum_Particles=42\ngenerator_Type=SPHERE\n", 0), 0u);

    // Loading replaces the edited values and the lines show them from the next update.
    Def().particleCount = 7;
    Def().controlPoints[7].strength = 0.0f;
    load->AdjustValue(A);
    EXPECT_EQ(Def().particleCount, 42);
    EXPECT_EQ(Def().generatorType, kDomainSphere);
    EXPECT_FLOAT_EQ(Def().generatorParams[3], 2.5f);
    EXPECT_FLOAT_EQ(Def().controlPoints[7].strength, -3.0f);
    // The load writes the definition only. The menu was built with a count of 0 and still shows
    // it.
    EXPECT_EQ(Text(LineOf(root.get(), 7)), "NUM PARTICLES: 0"); // as it was built
    root->Update();
    EXPECT_EQ(Text(LineOf(root.get(), 7)), "NUM PARTICLES: 42");

    // A write that fails part way shows on the line and leaves the saved file whole.
    Def().particleCount = 99;
    {
        // The three lines checked above already take 29 + 17 + 22 = 68 bytes, more than the 64
        // allowed here, so the write is cut off part way. The inner block keeps the limit to this
        // one save.
        FileSizeLimit limit(64);
        save->AdjustValue(A);
    }
    EXPECT_EQ(Text(save), "SAVE SYSTEM: FAILED, Dev\\TestMode\\TestSystem3.txt not written");
    // The old bytes must all be there, so a save may not truncate or overwrite the target before
    // the new content is complete.
    EXPECT_EQ(dir.Read("Dev/TestMode/TestSystem3.txt"), saved);
    // The load brings back 42 over the 99 that could not be saved, which shows that the old file
    // is still readable as well as unchanged.
    load->AdjustValue(A);
    EXPECT_EQ(Def().particleCount, 42);

    // A file that is missing or does not parse loads nothing more.
    number->AdjustValue(L);
    Def().particleCount = 5;
    // A failed load returns 0 and must leave the definition as it was, here with the count of 5
    // set just before.
    EXPECT_EQ(ParticleEditor_LoadSystem(), 0);
    EXPECT_EQ(Def().particleCount, 5);

    // Opening the editor again starts from the first file.
    dir.Write("Dev/TestMode/TestSystem.txt",
              "ParticleSystemDefinition 1.0\nnum_Particles=12\nbitmap_RSID_Offset=2\n");
    // Building the root menu sets the number back to 1 and loads that file by itself. No load line
    // is pressed between the write above and the checks below.
    auto again = Menu(kRoot);
    EXPECT_EQ(Text(LineOf(again.get(), 2)), "PARTICLE SYSTEM NUM : 1");
    EXPECT_EQ(Def().particleCount, 12);
    EXPECT_EQ(Def().bitmapRsid, (33 << 16) + 2);
    // This version leaves out the bitmap offset, so a load that only overwrote the keys it found
    // would keep the 2 from the file before.
    dir.Write("Dev/TestMode/TestSystem.txt", "ParticleSystemDefinition 1.0\nnum_Particles=3\n");
    LineOf(again.get(), 0)->AdjustValue(A);
    EXPECT_EQ(gParticleBitmapOffset, 0); // cleared with the rest of the definition
    EXPECT_EQ(Def().bitmapRsid, 33 << 16);

    // The demo data's first test system is one the editor reads.
    std::filesystem::copy_file(PB_SOURCE_DIR "/data/Dev/TestMode/TestSystem.txt",
                               "Dev/TestMode/TestSystem.txt",
                               std::filesystem::copy_options::overwrite_existing);
    // Opened after the copy, so the lines are built from the demo values and need no update before
    // they are read.
    auto demo = Menu(kRoot);
    EXPECT_EQ(Text(LineOf(demo.get(), 7)), "NUM PARTICLES: 120");
    EXPECT_EQ(Text(LineOf(demo.get(), 12)), "CONTAINER TYPE: BOUNCE");
}

TEST_F(ParticleEditorTest, TheMenusOpenFromTheRootListAndBackReturnsToTheEditor) {
    GUIManager* gui = GUIManager::Instance();
    gui->Update();
    gui->SetNextState(2);
    // The overlay is looked up only after this second update, which follows the request for the
    // new state.
    gui->Update();
    auto* overlay = static_cast<GUITestModeOverlay*>(gui->mTestModeOverlay);
    ASSERT_NE(overlay, nullptr);
    // Taken from the child count, so entries added before it do not matter. The text check that
    // follows catches one added after it.
    overlay->SetSelection(overlay->Line(overlay->GetChildCount() - 1));
    EXPECT_EQ(Text(overlay->mSelected), "PARTICLES");
    Press(overlay, kPadAccept);
    // A cast to the exact class gives null when some other menu is on top, which the next line
    // turns into a failure.
    auto* root = dynamic_cast<ParticlesMenu*>(gui->GetTopUI());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetChildCount(), ParticlesMenu::kLines);
    // The overlay hides while the editor it opened is on top.
    EXPECT_EQ(overlay->mVisible, 0);

    struct Entry {
        int line;
        int lines; // of the menu that opens; 0 for none
        // The value expected in the shared state after the menu has opened, not one the test sets.
        int32_t editedDomain;
    };
    // Both types have a coordinates menu, with 4 lines for a sphere and 7 for a line, so the line
    // count in the first two entries tells which domain's type was passed on.
    Def().generatorType = kDomainSphere;
    Def().containerType = kDomainLine;
    // The order counts: entry 9 sets the edited domain to 0 and entry 11 sets it to 1, and the
    // menus after that leave it at 1.
    const Entry entries[] = {{9, 4, 0}, {11, 7, 1}, {13, 6, 1}, {14, 8, 1}, {15, 10, 1}, {16, 23, 1}};
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.line);
        root->SetSelection(LineOf(root, e.line));
        Press(root, kPadAccept);
        GUIUserInterface* top = gui->GetTopUI();
        // Stops here if nothing opened, since the back press below would otherwise go to the root
        // menu itself.
        ASSERT_NE(top, root);
        EXPECT_EQ(top->GetChildCount(), e.lines);
        EXPECT_EQ(gTestModeState.editedDomain, e.editedDomain);
        Press(top, kPadBack);
        // The same root object must come back, not a new one, so its selection and the pointer
        // held by this test stay usable.
        EXPECT_EQ(gui->GetTopUI(), root);
        EXPECT_EQ(root->mVisible, 1);
    }
    // The motion menu's entries open the four range menus.
    root->SetSelection(LineOf(root, 14));
    Press(root, kPadAccept);
    GUIUserInterface* motion = gui->GetTopUI();
    // No line is selected first, so this accepts the one a newly opened motion menu starts on.
    Press(motion, kPadAccept);
    EXPECT_EQ(Text(LineOf(gui->GetTopUI(), 0)), "X ACCEL MIN: 0.00");
    Press(gui->GetTopUI(), kPadBack);
    // The menus are closed from the top down, leaving the root on top for the last check.
    Press(motion, kPadBack);

    // No coordinates menu for a domain without one.
    Def().generatorType = kDomainDisc;
    root->SetSelection(LineOf(root, 9));
    Press(root, kPadAccept);
    EXPECT_EQ(gui->GetTopUI(), root);
    // The root must not hide itself before it knows that a menu will open, or the screen would be
    // left with none.
    EXPECT_EQ(root->mVisible, 1);
}

} // namespace particle_editor_test
