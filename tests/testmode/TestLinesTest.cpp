// The test menus' line kinds, their menu base and the files the editors write.

#include "testmode/TestModeSupport.h"
#include "support/TempDir.h"

#include <filesystem>
#include <vector>

namespace test_lines_test {

// Drives menu lines through scripted actions and checks the text, the variable behind the line
// and, for saves, the files on disk. A test adds lines to a menu with getter and setter lambdas
// that capture its own locals, so an action travels through the line into a local and comes back
// as text. Some tests call the line directly, mostly through a shared step runner; others send
// button presses to the menu or the GUI manager's top menu. Steps build on each other, so their
// order matters: a later expectation relies on the value earlier actions left behind.
struct Step {
    int action;
    const char* text; // after the action
};

// Runs the actions on the line in turn and compares the text after each.
void RunSteps(GUITestModeItem* line, const std::vector<Step>& steps) {
    // Nothing is reset between steps, so one wrong value usually makes the following steps fail
    // too; the first reported step is the one to look at.
    for (size_t k = 0; k < steps.size(); ++k) {
        line->AdjustValue(steps[k].action);
        // The std::string makes this a comparison of characters; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(std::string(line->GetText()), steps[k].text)
            << "step " << k << " (action " << steps[k].action << ")";
    }
}

// Adds nothing to the fixture, but gives these tests a suite name of their own.
class TestLinesTest : public TestModeTest {};

TEST_F(TestLinesTest, NumbersClampWrapAndResetAsTheirLineSays) {
    TestMenu menu;
    float bias = 9.98f;
    // Starting at 9.98 puts the upper bound two steps away, so the third press right has to stay
    // at 10.00. The last two values let accept reset the line to 0. Action 7 shows that an
    // unhandled action leaves the value alone.
    auto* clamped = menu.Add<TestFloatLine>(TestFloatLine::Spec{"Mipmap bias: %.2f", [&] { return bias; },
                                                                [&](float v) { bias = v; }, 0.01f, -10.0f,
                                                                10.0f, TestRange::kClamp, true, 0.0f});
    EXPECT_EQ(Text(clamped), "Mipmap bias: 9.98"); // shown when added
    RunSteps(clamped, {{kTestRight, "Mipmap bias: 9.99"},
                       {kTestRight, "Mipmap bias: 10.00"},
                       {kTestRight, "Mipmap bias: 10.00"},
                       {kTestAccept, "Mipmap bias: 0.00"},
                       {7, "Mipmap bias: 0.00"}});

    int32_t mode = 2;
    // Both bounds belong to the range: from 2 the line reaches 3, and only the next step wraps to
    // 0. No reset value is given, so accept leaves 3 standing.
    auto* wrapped = menu.Add<TestIntLine>(TestIntLine::Spec{
        "Mode: %d", [&] { return mode; }, [&](int32_t v) { mode = v; }, 1, 0, 3, TestRange::kWrap});
    RunSteps(
        wrapped,
        {{kTestRight, "Mode: 3"}, {kTestRight, "Mode: 0"}, {kTestLeft, "Mode: 3"}, {kTestAccept, "Mode: 3"}});

    float heading = 355.0f;
    // A step of 10 jumps over the bound, and the overshoot is carried round instead of landing on
    // the bound: 355 + 10 = 365 becomes 5, and 5 - 10 = -5 becomes 355.
    auto* angle = menu.Add<TestFloatLine>(TestFloatLine::Spec{"ZA: %.1f", [&] { return heading; },
                                                              [&](float v) { heading = v; }, 10.0f, 0.0f,
                                                              360.0f, TestRange::kWrap});
    RunSteps(angle, {{kTestRight, "ZA: 5.0"}, {kTestLeft, "ZA: 355.0"}});

    // Irregular steps and a shown value other than the stored one (a rate shown plus 0.01).
    float rate = 0.1f;
    TestFloatLine::Spec spec{"Rate: %.2f", [&] { return rate; }, [&](float v) { rate = v; }, 0.0f, 0.01f,
                             100.0f};
    // At exactly 0.1 the two directions differ: down takes the small step, up the large one. The
    // stored rate therefore runs 0.1, 0.09, 0.10, 0.20, while the text shows 0.01 more each time.
    spec.stepper = [](float v, int direction) {
        return direction > 0 ? v + (v < 0.1f ? 0.01f : 0.1f) : v - (v <= 0.1f ? 0.01f : 0.1f);
    };
    spec.shown = [](float v) { return v + 0.01f; };
    auto* stepped = menu.Add<TestFloatLine>(spec);
    RunSteps(stepped, {{kTestLeft, "Rate: 0.10"}, {kTestRight, "Rate: 0.11"}, {kTestRight, "Rate: 0.21"}});
}

TEST_F(TestLinesTest, AChoiceKeepsItsIndexInsideAListThatChanges) {
    TestMenu menu;
    std::vector<const char*> sets = {"Day", "Night", "Dusk"};
    int current = 7; // stored while an earlier table had more sets
    // The list is read through callbacks that capture the vector by reference, so the line follows
    // later changes to it, including the clear below.
    auto* line = menu.Add<TestChoiceLine>(
        TestChoiceLine::Spec{"Light Set: %s", [&] { return current; }, [&](int v) { current = v; },
                             [&] { return int(sets.size()); }, [&](int i) { return sets[size_t(i)]; }});
    EXPECT_EQ(Text(line), "Light Set: Dusk"); // shown inside the list, changed by no showing
    EXPECT_EQ(current, 7);
    RunSteps(line, {{kTestAccept, "Light Set: Dusk"}});
    EXPECT_EQ(current, 2); // the first action writes the stale index back inside the list
    // From index 2 of three sets, right wraps to 0, left goes back to 2 and left again to 1, the
    // index the empty list must then preserve.
    RunSteps(
        line,
        {{kTestRight, "Light Set: Day"}, {kTestLeft, "Light Set: Dusk"}, {kTestLeft, "Light Set: Night"}});

    sets.clear();
    RunSteps(line, {{kTestRight, "Light Set: none"}, {kTestAccept, "Light Set: none"}});
    EXPECT_EQ(current, 1); // an empty list changes nothing

    // With "All" in front, clamped, and a table that may be missing.
    std::vector<const char*> objects = {"Flipper", "Bumper"};
    int object = -1;
    bool table = true;
    // -2 is neither a list index nor the -1 of "All", so a later 1 proves that the accept callback
    // ran with the current index.
    int accepted = -2;
    // The closing -1 is the lowest index, one before the list. The name callback must therefore
    // test for a negative index before it looks into the vector.
    TestChoiceLine::Spec spec{"Object: %s",
                              [&] { return object; },
                              [&](int v) { object = v; },
                              [&] { return int(objects.size()); },
                              [&](int i) { return i < 0 ? "All" : objects[size_t(i)]; },
                              TestRange::kClamp,
                              -1};
    spec.available = [&] { return table; };
    spec.accept = [&](int i) {
        accepted = i;
        return 1;
    };
    auto* all = menu.Add<TestChoiceLine>(spec);
    RunSteps(all, {{kTestLeft, "Object: All"},
                   {kTestRight, "Object: Flipper"},
                   {kTestRight, "Object: Bumper"},
                   {kTestRight, "Object: Bumper"},
                   {kTestAccept, "Object: Bumper"}});
    EXPECT_EQ(accepted, 1);
    // While the table is unavailable, an action returns 0 and changes neither index nor text. Left
    // is used because it would otherwise move from Bumper to Flipper.
    table = false;
    EXPECT_EQ(all->AdjustValue(kTestLeft), 0);
    EXPECT_EQ(Text(all), "Object: Bumper");
    EXPECT_EQ(object, 1);
}

TEST_F(TestLinesTest, TogglesSwitchByTheirKeys) {
    TestMenu menu;
    int flag = 0;
    // With the default keys, left always means off and right always means on, so repeating one
    // changes nothing; only accept flips the flag.
    auto* plain = menu.Add<TestToggleLine>(
        TestToggleLine::Spec{"Flipper Info: %s", [&] { return flag; }, [&](int v) { flag = v; }});
    RunSteps(plain, {{kTestLeft, "Flipper Info: Off"},
                     {kTestRight, "Flipper Info: On"},
                     {kTestRight, "Flipper Info: On"},
                     {kTestAccept, "Flipper Info: Off"}});

    int next = 1;
    TestToggleLine::Spec spec{"Copy to %s", [&] { return next; }, [&](int v) { next = v; }, "Next",
                              "Previous"};
    // Here left flips the value whatever it was, 1 to 0 and back to 1, and accept is turned off.
    // The first text, "Next", stands for a nonzero value.
    spec.keys = TestToggleLine::kEitherSwitches;
    spec.acceptSwitches = false;
    auto* either = menu.Add<TestToggleLine>(spec);
    RunSteps(either,
             {{kTestLeft, "Copy to Previous"}, {kTestLeft, "Copy to Next"}, {kTestAccept, "Copy to Next"}});
}

TEST_F(TestLinesTest, ALineThatChangesOthersRefreshesTheMenuOnItsNextUpdate) {
    TestMenu menu;
    int value = 5;
    int shared = 0;
    auto* shows = menu.Add<TestIntLine>(
        TestIntLine::Spec{"Value: %d", [&] { return value; }, [&](int32_t v) { value = v; }, 1, 0, 9});
    auto* live = menu.Add<TestIntLine>(
        TestIntLine::Spec{"Live: %d", [&] { return shared; }, [&](int32_t v) { shared = v; }, 1, 0, 9});
    live->mLive = 1;
    // The final true marks the action as one that changes other lines, which makes the menu
    // refresh them all on its next update.
    auto* reset = menu.Add<TestActionLine>(TestActionLine::Spec{"Reset",
                                                                [&] {
                                                                    value = 0;
                                                                    return 1;
                                                                },
                                                                nullptr, true});
    menu.Finish();

    // Changed behind the menu's back, without any action, so only a line that rereads its value
    // can show the 3.
    shared = 3;
    menu.Update(); // the live line follows its value every frame, the others keep their text
    EXPECT_EQ(Text(live), "Live: 3");
    EXPECT_EQ(Text(shows), "Value: 5");
    EXPECT_EQ(reset->AdjustValue(kTestAccept), 1);
    // The action has already set value to 0, but the text stays old until the update: the refresh
    // is deferred, not done inside the action.
    EXPECT_EQ(Text(shows), "Value: 5");
    menu.Update();
    EXPECT_EQ(Text(shows), "Value: 0");
    EXPECT_EQ(Text(reset), "Reset");
}

TEST_F(TestLinesTest, AMenuSitsAtTheSafeAreaAndItsButtonsDriveTheSelectedLine) {
    // The argument shifts the menu right of the safe area's left edge; the top edge is unaffected,
    // and the second line sits 25 below the first.
    TestMenu menu(15.0f);
    int a = 0, b = 0;
    menu.Add<TestIntLine>(TestIntLine::Spec{"A: %d", [&] { return a; }, [&](int32_t v) { a = v; }, 1, 0, 9});
    menu.Add<TestIntLine>(TestIntLine::Spec{"B: %d", [&] { return b; }, [&](int32_t v) { b = v; }, 1, 0, 9});
    menu.Finish();
    EXPECT_FLOAT_EQ(menu.Line(0)->mLeft, 48.0f + 15.0f);
    EXPECT_FLOAT_EQ(menu.Line(1)->mTop, 27.0f + 25.0f);
    EXPECT_FLOAT_EQ(menu.Line(0)->GetWidth(), float(gRec.width)); // as wide as the screen
    EXPECT_EQ(menu.mWrapControls, 1);

    EXPECT_EQ(Press(&menu, kPadRight), 2);
    // Up from the first of two lines selects the second, so the next two presses right raise b to
    // 2 while a keeps its 1.
    EXPECT_EQ(Press(&menu, kPadUp), 2); // wraps to the last line
    EXPECT_EQ(Press(&menu, kPadRight), 2);
    EXPECT_EQ(Press(&menu, kPadRight), 2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(Text(menu.Line(1)), "B: 2");
}

// A menu the factory of an id builds: it records the argument it was built with.
int gBuiltWith = -100;
GUIUserInterface* BuildProbeMenu(int argument) {
    // The start value of -100 is never passed as an argument, so finding 0 later proves that the
    // factory ran.
    gBuiltWith = argument;
    // Allocated with new because the menu has to outlive this call.
    auto* menu = new TestMenu();
    menu->Add<TestActionLine>(TestActionLine::Spec{"probe", [] { return 1; }});
    menu->Finish();
    return menu;
}

TEST_F(TestLinesTest, ASubMenuLineOpensTheRegisteredMenuAndBackReturnsToTheOneBelow) {
    TestMode_RegisterMenu(12, BuildProbeMenu);
    auto* root = new TestMenu();
    root->Add<TestSubMenuLine>("LIGHTS", 12);
    // This test registers a factory for 12 only, so accepting this line must leave the menu stack
    // as it is.
    root->Add<TestSubMenuLine>("ANIMATIONS", 14); // opens nothing
    root->Finish();
    GUIManager* gui = GUIManager::Instance();
    ASSERT_EQ(gui->PushUI(root), 1);

    EXPECT_EQ(Press(root, kPadAccept), 2);
    ASSERT_EQ(gui->mUICount, 2);
    EXPECT_EQ(gBuiltWith, 0);
    EXPECT_EQ(root->mVisible, 0);
    EXPECT_EQ(Text(root->Line(0)), "LIGHTS"); // a sub-menu line keeps its text

    // The press goes to the menu on top, not to root, which is hidden at this point.
    EXPECT_EQ(Press(gui->GetTopUI(), kPadBack), 2);
    EXPECT_EQ(gui->mUICount, 1);
    EXPECT_EQ(root->mVisible, 1);

    Press(root, kPadDown);
    // The press still returns 2 although no menu opens, and root must not be hidden, or nothing
    // would be left on screen.
    EXPECT_EQ(Press(root, kPadAccept), 2);
    EXPECT_EQ(gui->mUICount, 1);
    EXPECT_EQ(root->mVisible, 1);
}

TEST_F(TestLinesTest, AFileLineSavesInPlaceAndAFailedSaveKeepsTheOldFile) {
    TempDir dir;
    // The line saves to a relative path, so the temporary folder has to be the current one first.
    dir.Enter();
    dir.Write("LightSets.txt", "old sets\n");
    bool fail = false;
    std::string path = "LightSets.txt";
    TestMenu menu;
    auto* line = menu.Add<TestFileLine>(TestFileLine::Spec{"SAVE", [&] { return path.c_str(); },
                                                           [&](std::string& bytes) {
                                                               // The bytes are filled in even when the callback
                                                               // then reports failure, so the test shows that the
                                                               // result decides, not whether there is content.
                                                               bytes =
                                                                   "//Light Sets\n\nTable = LightSet:Day\n";
                                                               return !fail;
                                                           }});
    EXPECT_EQ(Text(line), "SAVE");

    EXPECT_EQ(line->AdjustValue(kTestAccept), 1);
    EXPECT_EQ(Text(line), "SAVE: saved LightSets.txt");
    EXPECT_EQ(dir.Read("LightSets.txt"), "//Light Sets\n\nTable = LightSet:Day\n");

    // Puts different content back, so that a failed save that wrote anyway would be noticed.
    dir.Write("LightSets.txt", "old sets\n");
    fail = true;
    line->AdjustValue(kTestAccept);
    EXPECT_EQ(Text(line), "SAVE: FAILED, LightSets.txt not written");
    EXPECT_EQ(dir.Read("LightSets.txt"), "old sets\n");

    path = "Missing\\Folder\\LightSets.txt"; // the file cannot even be created
    fail = false;
    line->AdjustValue(kTestAccept);
    EXPECT_EQ(Text(line), "SAVE: FAILED, Missing\\Folder\\LightSets.txt not written");

    // No temporary file is left behind by any of the saves; the file the save replaced stays as
    // its previous generation.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        ++files;
        EXPECT_TRUE(entry.path().filename() == "LightSets.txt" ||
                    entry.path().filename() == "LightSets.txt.prev")
            << entry.path();
    }
    // The loop alone would also pass with a file missing; the count makes sure that both the saved
    // file and its previous generation exist.
    EXPECT_EQ(files, 2);
    EXPECT_EQ(dir.Read("LightSets.txt.prev"), "old sets\n");
}

} // namespace test_lines_test
