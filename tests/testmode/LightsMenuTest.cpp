// The light-set editor.

#include "testmode/TestModeSupport.h"

#include "platform/CPCLighting.h"
#include "platform/ControllerState.h"
#include "scene/CCameraController.h"
#include "scene/RenderServices.h"
#include "scene/SceneCamera.h"
#include "support/TempDir.h"
#include "testmode/LightsMenu.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>

namespace lights_menu_test {

// Tests the light-set editor on a store of three sets: stepping through sets and lights, value
// limits, the link between camera and light, and saving. The enumerators are the menu's line
// positions, used by the fixture's Line and Act. The selection, the camera link and the saved view
// are globals, so the fixture clears them and then builds the menu over its own CPCLighting. Tests
// change the store or those globals directly, act on a line, and read back both the refreshed text
// and a copy of the set.
enum { kSet, kNumber, kFromCamera, kView, kRed, kGreen, kBlue, kFourth, kX, kY, kZ, kSave, kReflection };

// Light 1, light 2 and the specular light get a fourth value of 1, which the menu counts as on.
// Everything else stays zero, which is why light 3 shows OFF and the ambient light shows an alpha
// of 0.00.
LightSet MakeSet(const char* name) {
    LightSet set{};
    std::snprintf(set.name, sizeof set.name, "%s", name);
    const float colour[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    std::memcpy(set.lights.light1Colour, colour, sizeof colour);
    std::memcpy(set.lights.light2Colour, colour, sizeof colour);
    std::memcpy(set.lights.specular, colour, sizeof colour);
    set.lights.light1Position[1] = -1.0f;
    return set;
}

class LightsMenuTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        mDir.Enter();
        // The order of adding gives the indices: Day is 0, Dusk 1 and Night 2.
        for (const char* name : {"Day", "Dusk", "Night"}) {
            LightSet set = MakeSet(name);
            mLighting.AddLightSet(&set);
        }
        // Only the lighting service is set; with no table there is no ball, and the reflection
        // line has nothing to change.
        Scene_SetServices(SceneServices{nullptr, nullptr, &mLighting, nullptr});
        gLightSetIndex = gLightNumber = gLightCameraLink = gSavedViewValid = 0;
        gControllers[kSlotPad0] = ControllerState{};
        // Pitch 45 and heading 30 are not among the angles the camera test expects, so a camera
        // that did not move fails there.
        gViewCamera = SCameraParams{0, 0, 0, 45, 0, 30, 100, 1};
        mMenu = std::make_unique<LightsMenu>();
    }
    void TearDown() override {
        mMenu.reset();
        // The services point at mLighting, a member that dies with the fixture, so they are
        // cleared once the menu is gone.
        Scene_SetServices(SceneServices{});
        TestModeTest::TearDown();
    }
    std::string Line(int i) {
        mMenu->Update(); // the refresh a change asked for
        return Text(mMenu->Line(i));
    }
    int Act(int line, int action) { return mMenu->Line(line)->AdjustValue(action); }
    // Returns the lights of a copy, so writing to the result does not change the store; use
    // SetLightSet for that. Each call overwrites the same mCopy, so two results cannot be held
    // side by side, and an index without a set gives the previous copy.
    LightBlock& Set(int i) {
        return mLighting.GetLightSet(i) ? mCopy = *mLighting.GetLightSet(i), mCopy.lights : mCopy.lights;
    }

    TempDir mDir;
    CPCLighting mLighting;
    LightSet mCopy{};
    std::unique_ptr<LightsMenu> mMenu;
};

TEST_F(LightsMenuTest, TheSetAndLightLinesWrapAndSwitchLightsOnAndOff) {
    EXPECT_EQ(Line(kSet), "LIGHT SET: Day");
    // Left from the first set wraps to the last, and the step right wraps back.
    Act(kSet, kTestLeft);
    EXPECT_EQ(Line(kSet), "LIGHT SET: Night");
    Act(kSet, kTestRight);
    EXPECT_EQ(Line(kSet), "LIGHT SET: Day");

    const char* names[] = {"LIGHT 2: ON", "LIGHT 3: OFF", "SPECULAR LIGHT", "AMBIENT LIGHT", "LIGHT 1: ON"};
    // Five steps right go once round the lights, from index 0 through 4 and back to light 1.
    for (const char* name : names) {
        Act(kNumber, kTestRight);
        EXPECT_EQ(Line(kNumber), name);
    }
    Act(kNumber, kTestLeft);
    EXPECT_EQ(Line(kNumber), "AMBIENT LIGHT");
    EXPECT_EQ(Line(kX), ""); // the ambient light has no direction
    EXPECT_EQ(Line(kFourth), "LIGHT ALPHA: 0.00");

    gLightNumber = 1;
    Act(kNumber, kTestAccept);
    EXPECT_EQ(Line(kNumber), "LIGHT 2: OFF");
    EXPECT_EQ(Set(0).light2Colour[3], 0.0f);
    LightSet dim = MakeSet("Day");
    // Any alpha above 0 counts as on, so the first Accept switches this light off and the second
    // switches it on. The 0.4 is not remembered: the light comes back with 1.
    dim.lights.light2Colour[3] = 0.4f;
    mLighting.SetLightSet(0, dim);
    Act(kNumber, kTestAccept);
    Act(kNumber, kTestAccept);
    EXPECT_EQ(Set(0).light2Colour[3], 1.0f); // on again with alpha 1

    // Index 3 is the specular light, whose fourth value the menu shows as shininess and not as
    // alpha.
    gLightNumber = 3;
    Act(kNumber, kTestAccept);
    EXPECT_EQ(Set(0).specular[3], 0.0f);
    EXPECT_EQ(Line(kFourth), "LIGHT SHININESS: 0.00");
}

TEST_F(LightsMenuTest, ValuesStepWithinTheirLimits) {
    LightSet set = MakeSet("Day");
    // One step of 0.01 would give 3.005, so the first press already meets the limit of 3 and the
    // second must stay there. The direction at 0.995 meets its limit of 1 in the same way.
    set.lights.light1Colour[0] = 2.995f;
    set.lights.specular[0] = 2.995f;
    set.lights.light1Position[0] = 0.995f;
    mLighting.SetLightSet(0, set);

    Act(kRed, kTestRight);
    Act(kRed, kTestRight);
    EXPECT_EQ(Set(0).light1Colour[0], 3.0f);
    EXPECT_EQ(Line(kRed), "LIGHT RED: 3.00");
    Act(kX, kTestRight);
    Act(kX, kTestRight);
    EXPECT_EQ(Set(0).light1Position[0], 1.0f);
    EXPECT_EQ(Line(kX), "LIGHT X: 1.00");
    Act(kGreen, kTestLeft);
    EXPECT_NEAR(Set(0).light1Colour[1], 0.49f, 1e-6);

    gLightNumber = 3;
    Act(kRed, kTestRight);
    EXPECT_NEAR(Set(0).specular[0], 3.005f, 1e-5); // the specular light goes up to 10

    // A stale set index (from a table with more sets) edits the last set, not past the store.
    gLightSetIndex = 7;
    gLightNumber = 0;
    Act(kBlue, kTestRight);
    EXPECT_EQ(gLightSetIndex, 2);
    // The step from 0.50 to 0.51 landed in set 2, the one the stale index was brought back to.
    EXPECT_NEAR(Set(2).light1Colour[2], 0.51f, 1e-6);

    EXPECT_EQ(Line(kReflection), "BALL REFLECTION: 0.00"); // no table: no ball
    Act(kReflection, kTestRight);
    EXPECT_EQ(Line(kReflection), "BALL REFLECTION: 0.00");
}

TEST_F(LightsMenuTest, TheCameraFollowsALightAndALightTakesTheCamera) {
    // All three directions lie flat, hence pitch 90 each time; the heading is 0 for -y, 270 for +x
    // and 180 for +y.
    struct {
        float direction[3];
        float pitch, heading;
    } cases[] = {{{0, -1, 0}, 90, 0}, {{1, 0, 0}, 90, 270}, {{0, 1, 0}, 90, 180}};
    for (const auto& c : cases) {
        LightSet set = MakeSet("Day");
        std::memcpy(set.lights.light1Position, c.direction, sizeof c.direction);
        mLighting.SetLightSet(0, set);
        // Right toggles the link, so it has to be off before each row or every second row would
        // switch it off.
        gLightCameraLink = 0;
        Act(kFromCamera, kTestRight);
        EXPECT_EQ(Line(kFromCamera), "FROM CAMERA: YES");
        EXPECT_NEAR(gViewCamera.angleX, c.pitch, 1e-3);
        EXPECT_NEAR(gViewCamera.angleZ, c.heading, 1e-3);
    }

    gViewCamera.angleX = 90;
    gViewCamera.angleZ = 0;
    // The way back: with the link on, Accept gives the light the camera's direction. The last row
    // left y at 1, so the -1 below can only come from the camera.
    Act(kFromCamera, kTestAccept);
    EXPECT_NEAR(Set(0).light1Position[0], 0.0f, 1e-6);
    EXPECT_NEAR(Set(0).light1Position[1], -1.0f, 1e-6);
    EXPECT_NEAR(Set(0).light1Position[2], 0.0f, 1e-6);

    // The view line: saved while the link is off, restored (and the link cut) while it is on.
    Act(kFromCamera, kTestRight);
    EXPECT_EQ(Line(kView), "SAVE THIS VIEW");
    Act(kFromCamera, kTestRight);
    EXPECT_EQ(Line(kView), "NO SAVED VIEW");
    // With the link on and no view stored, Accept has nothing to restore and must not mark one as
    // saved.
    Act(kView, kTestAccept);
    EXPECT_EQ(gSavedViewValid, 0);
    Act(kFromCamera, kTestRight);
    GetCameraControllers()[0].mCurrent.x = 12.0f;
    Act(kView, kTestAccept);
    Act(kFromCamera, kTestRight);
    EXPECT_EQ(Line(kView), "RESTORE VIEW");
    // Moved away after saving, so that the 12 can only return through the restore.
    GetCameraControllers()[0].mCurrent.x = 0.0f;
    Act(kView, kTestAccept);
    EXPECT_EQ(GetCameraControllers()[0].mCurrent.x, 12.0f);
    EXPECT_EQ(Line(kFromCamera), "FROM CAMERA: NO");

    // The ambient light takes no camera.
    gLightNumber = 4;
    Act(kFromCamera, kTestRight);
    EXPECT_EQ(Line(kFromCamera), "FROM CAMERA: NO");
}

TEST_F(LightsMenuTest, TheSpecularPositionFollowsThePadScaledByItsButtons) {
    gLightNumber = 3;
    gViewCamera.angleZ = 0;
    // The held buttons scale the movement: 1.0 with none, 0.1 with 0x0001, 5.0 with 0x0400. With
    // both held the small factor wins.
    struct {
        uint32_t held;
        float moved;
    } cases[] = {{0, 1.0f}, {0x0001, 0.1f}, {0x0400, 5.0f}, {0x0401, 0.1f}};
    for (const auto& c : cases) {
        const float before = Set(0).specularPosition[0];
        gControllers[kSlotPad0].mButtons = ControllerButtonMask(c.held);
        gControllers[kSlotPad0].mLeftStick[0] = 1.0f;
        // Showing the line is enough to read the stick, and it moves the whole position: the Y
        // line is asked, yet x changes.
        Act(kY, kTestShow);
        EXPECT_NEAR(Set(0).specularPosition[0] - before, c.moved, 1e-5) << c.held;
    }
    gControllers[kSlotPad0] = ControllerState{};
    const float rest = Set(0).specularPosition[0];
    // With the pad at rest a step right leaves the specular position alone, unlike the direction
    // of light 1.
    Act(kX, kTestRight);
    EXPECT_EQ(Set(0).specularPosition[0], rest);
}

TEST_F(LightsMenuTest, SavingWritesEverySetAndAFailedSaveKeepsTheOldFile) {
    Act(kSave, kTestAccept);
    EXPECT_EQ(Line(kSave), "SAVE LIGHTS: saved LightSets.txt");
    const std::string saved = mDir.Read("LightSets.txt");
    // Night was added last, so finding its table shows that the save did not stop at the selected
    // set.
    EXPECT_NE(saved.find("Table = LightSet:Night\n"), std::string::npos);

    // A folder in the file's place cannot be replaced: the line says so and it stays.
    ASSERT_EQ(unlink(mDir.File("LightSets.txt").c_str()), 0);
    // Neither opening for writing nor renaming can put a file over a folder, so the save fails
    // under any user's rights.
    ASSERT_EQ(mkdir(mDir.File("LightSets.txt").c_str(), 0755), 0);
    Act(kSave, kTestAccept);
    EXPECT_EQ(Line(kSave), "SAVE LIGHTS: FAILED, LightSets.txt not written");
    struct stat info {};
    ASSERT_EQ(stat(mDir.File("LightSets.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(LightsMenuTest, TheEventOfTheLightsLineOpensTheEditor) {
    GUIManager* gui = GUIManager::Instance();
    auto* root = new TestMenu();
    root->Add<TestSubMenuLine>("LIGHTS", 12);
    root->Finish();
    ASSERT_EQ(gui->PushUI(root), 1);
    Press(root, kPadAccept);
    // The root stays below and the editor lies on top; the cast then checks that it is the right
    // menu.
    ASSERT_EQ(gui->mUICount, 2);
    EXPECT_NE(dynamic_cast<LightsMenu*>(gui->GetTopUI()), nullptr);
}

} // namespace lights_menu_test
