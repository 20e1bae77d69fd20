// The debug-view lines of the root list.

#include "testmode/TestModeSupport.h"

#include "platform/GameLayers.h"
#include "scene/CBoundingVolumeManager.h"
#include "table/CPBTable.h"
#include "table/PBObjectClasses.h"
#include "table/TableGlobals.h"
#include "testmode/TestDebugViews.h"
#include "testmode/TestModeState.h"

#include <memory>
#include <vector>

namespace debug_views_test {

// Checks the debug-view lines that TestDebugViews_AddLines puts on a test menu. Small probe
// classes record what the lines do to table objects and lamps: the last visibility set, and the
// number of times a lamp state was applied. The fixture clears the debug globals, builds the menu
// without a table, and lets a test call LoadTable when it needs objects and lamp sets. Selections
// live in globals such as gTestObjectIndex, which the tests also set directly to reach the ends of
// a range. The fixture owns the probes, so they are detached before the table is deleted.
class ProbeObject : public CPBTableObject {
public:
    const char* GetClassName() const override { return "CPBProbe"; }
    int GetObjectType() const override { return 0; }
    int Reset(int) override { return 1; }
    void SetVisible(int visible) override { mShown = visible; }
    // Starts at 1, so a 0 can only come from a call that hid the object.
    int mShown = 1;
};

// Counts ApplyState calls, so a test can tell a state that was applied from one that was merely
// stored.
class ProbeLamp : public CPBLampBase {
public:
    void Clear() override {}
    int ApplyState() override {
        ++mApplied;
        return 1;
    }
    int Init(int, void*, int, RSID, RSID, uint8_t) override { return 1; }
    int Refresh() override { return 1; }
    int Update() override { return 1; }
    int mApplied = 0;
};

// Gives the base class's functions fixed answers and leaves its lamp and flasher arrays alone.
// LoadTable fills those arrays directly and not through AddLamp.
class ProbeLampSet : public CPBLampSetBase {
public:
    const char* GetClassName() const override { return "CPBLampSet"; }
    int GetObjectType() const override { return 6; }
    int Reset(int) override { return 1; }
    int Create(void*, PBPlacement) override { return 1; }
    int AddLamp(int, int, RSID, RSID, uint8_t, uint8_t, uint8_t) override { return 1; }
    int AddComboLamp(int, int, int, RSID, RSID, RSID, uint8_t, uint8_t) override { return 1; }
    int AddMultiLamp(int, int, RSID, int) override { return 1; }
    int SetLampState(int, int, int) override { return 1; }
};

class DebugViewsTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        // These globals outlive a test, so they are reset before the menu is built and the lines
        // take their first texts from known values.
        gTestMipmapBias = 0.0f;
        gDebugVolumesOn = gDebugVolumeIndex = 0;
        gFaceGridOn = gFaceGridCell = 0;
        // -1 is the place before the first entry: the object line shows it as All, and the first
        // step right goes to 0.
        gTestObjectIndex = gTestObjectOrder = gTestLightIndex = -1;
        gTestAllLightsOn = 0;
        gTestModeState = {};
        menu = std::make_unique<TestMenu>();
        TestDebugViews_AddLines(*menu);
        // Called once all the lines have been added.
        menu->Finish();
    }
    void TearDown() override {
        // The table is null unless the test called LoadTable.
        if (table) {
            // The objects and lamp sets are members of the fixture, so the table's slots are
            // emptied before it is deleted and it keeps no pointer to them.
            for (auto& o : table->mObjects) o = nullptr;
            for (auto& s : table->mLampGroups) s = nullptr;
            delete table;
        }
        gCurrentTable = nullptr;
        menu.reset();
        TestModeTest::TearDown();
    }

    // A table with two objects and two lamp sets of lamps and flashers 0 to 2.
    void LoadTable() {
        table = new CPBTable(5);
        gCurrentTable = table;
        // Both sets get numbers 0 to 2 with a lamp and a flasher each, so twelve probes in all.
        // Which of them light up shows how far a step reached.
        for (int i = 0; i < 2; ++i) {
            std::snprintf(objects[i].mName, sizeof objects[i].mName, "%s",
                          i == 0 ? "LeftFlipper" : "Bumper1");
            table->mObjects[i] = &objects[i];
            for (int n = 0; n < 3; ++n) {
                sets[i].lamps[n] = &lamps[i][n][0];
                sets[i].flashers[n] = &lamps[i][n][1];
            }
            table->mLampGroups[i] = &sets[i];
        }
        // The slots were filled by hand, so the count has to be set to match.
        table->mObjectCount = 2;
    }
    std::string Line(int i) { return Text(menu->Line(i)); }
    GUITestModeItem* L(int i) { return menu->Line(i); }

    std::unique_ptr<TestMenu> menu;
    CPBTable* table = nullptr;
    ProbeObject objects[2];
    ProbeLampSet sets[2];
    ProbeLamp lamps[2][3][2]; // set, number, lamp or flasher
};

// Indices of the lines in the order TestDebugViews_AddLines adds them. A line added or moved there
// has to be added or moved here too.
enum { kBias, kVolumes, kObject, kOrder, kLights, kFlipper, kFaceGrid };

TEST_F(DebugViewsTest, TheLinesShowTheirSelectionsAndStepThroughThem) {
    EXPECT_EQ(Line(kBias), "Mipmap bias: 0.00");
    EXPECT_EQ(Line(kVolumes), "Debug Volumes: NO");
    EXPECT_EQ(Line(kObject), "Object: All");
    EXPECT_EQ(Line(kLights), "All Lights Off");
    EXPECT_EQ(Line(kFlipper), "Flipper Info: Off");
    EXPECT_EQ(Line(kFaceGrid), "Face-grid Volumes: NO");

    // Far more steps than the range needs, so the value has to stop at 10.00. Accept then puts it
    // back to 0.
    for (int k = 0; k < 1500; ++k) L(kBias)->AdjustValue(kTestRight);
    EXPECT_EQ(Line(kBias), "Mipmap bias: 10.00");
    L(kBias)->AdjustValue(kTestAccept);
    EXPECT_EQ(Line(kBias), "Mipmap bias: 0.00");

    // No volumes registered: switching them on shows them all.
    L(kVolumes)->AdjustValue(kTestRight);
    EXPECT_EQ(Line(kVolumes), "Debug Volumes: All");
    EXPECT_EQ(CBoundingVolumeManager::GetInstance()->mShowSelected, 1);
    // -1 selects no single volume, which goes with the text All.
    EXPECT_EQ(CBoundingVolumeManager::GetInstance()->mSelectedIndex, -1);
    L(kVolumes)->AdjustValue(kTestAccept);
    EXPECT_EQ(Line(kVolumes), "Debug Volumes: NO");
    EXPECT_EQ(CBoundingVolumeManager::GetInstance()->mShowSelected, 0);

    // Each step starts from the result of the one before. Accept goes from NO to the ball, while a
    // step right from NO goes straight to cell 0, and a step left from cell 0 switches the view
    // off.
    struct {
        int action;
        const char* text;
    } grid[] = {{kTestAccept, "Face-grid Volumes: Ball"},
                {kTestRight, "Face-grid Volumes: 0 (0, 0)"},
                {kTestLeft, "Face-grid Volumes: NO"},
                {kTestRight, "Face-grid Volumes: 0 (0, 0)"}};
    for (const auto& step : grid) {
        L(kFaceGrid)->AdjustValue(step.action);
        EXPECT_EQ(Line(kFaceGrid), step.text);
    }
    gFaceGridCell = 47;
    // kTestShow rewrites the text without moving the selection. The grid has 20 cells to a row, so
    // cell 47 is 2 x 20 + 7, shown as (7, 2).
    L(kFaceGrid)->AdjustValue(kTestShow);
    EXPECT_EQ(Line(kFaceGrid), "Face-grid Volumes: 47 (7, 2)");
    // The last cell: 39 x 20 + 19 = 799. A step right stays on it.
    gFaceGridCell = 799;
    L(kFaceGrid)->AdjustValue(kTestRight);
    EXPECT_EQ(Line(kFaceGrid), "Face-grid Volumes: 799 (19, 39)");

    L(kFlipper)->AdjustValue(kTestRight);
    EXPECT_EQ(Line(kFlipper), "Flipper Info: On");
    CollisionDebug readout{};
    // The readout returns 1 while the flipper line is on and 0 once it is off.
    EXPECT_EQ(TestDebugViews_FlipperReadout(&readout), 1);
    L(kFlipper)->AdjustValue(kTestLeft);
    EXPECT_EQ(TestDebugViews_FlipperReadout(&readout), 0);
}

TEST_F(DebugViewsTest, WithoutATableTheObjectLinesRefuseAndTheLampTestDoesNothing) {
    // The object and order lines refuse with 0 and keep their texts. The lights line accepts the
    // action and returns 1, but its index stays at -1.
    EXPECT_EQ(L(kObject)->AdjustValue(kTestRight), 0);
    EXPECT_EQ(Line(kObject), "Object: All");
    EXPECT_EQ(L(kOrder)->AdjustValue(kTestRight), 0);
    EXPECT_EQ(Line(kOrder), "DrawOrder: All"); // keeps its first text
    EXPECT_EQ(L(kLights)->AdjustValue(kTestRight), 1);
    EXPECT_EQ(gTestLightIndex, -1);
}

TEST_F(DebugViewsTest, OneObjectIsShownAloneAndAStaleSelectionIsPulledBack) {
    LoadTable();
    L(kObject)->AdjustValue(kTestRight);
    EXPECT_EQ(Line(kObject), "Object: CPBProbe  (LeftFlipper)");
    EXPECT_EQ(objects[0].mShown, 1);
    // Selecting one object hides the other. Going back to All shows it again.
    EXPECT_EQ(objects[1].mShown, 0);
    L(kObject)->AdjustValue(kTestLeft);
    EXPECT_EQ(Line(kObject), "Object: All");
    EXPECT_EQ(objects[1].mShown, 1);

    gTestObjectIndex = 150; // selected on a table with more objects
    // With two objects, index 150 is pulled back to 1, the last one. Only a real step changes
    // visibility, so the first object is hidden by the step right that follows.
    L(kObject)->AdjustValue(kTestShow);
    EXPECT_EQ(Line(kObject), "Object: CPBProbe  (Bumper1)");
    EXPECT_EQ(objects[0].mShown, 1); // showing hides nothing
    L(kObject)->AdjustValue(kTestRight);
    EXPECT_EQ(gTestObjectIndex, 1);
    EXPECT_EQ(objects[0].mShown, 0);

    L(kOrder)->AdjustValue(kTestRight);
    EXPECT_EQ(Line(kOrder), "ObjectOrder: 0");
    // The first step left goes from 0 to All, and the second shows that the order stops there.
    L(kOrder)->AdjustValue(kTestLeft);
    L(kOrder)->AdjustValue(kTestLeft);
    EXPECT_EQ(Line(kOrder), "ObjectOrder: All");
}

TEST_F(DebugViewsTest, TheLampTestWalksOneNumberThroughEveryLampSet) {
    LoadTable();
    // The walk reaches one more lamp set before it moves to the next number: number 0 is lit in
    // the first set only, while number 1 is lit in both.
    L(kLights)->AdjustValue(kTestRight);
    EXPECT_EQ(Line(kLights), "Light: 0 on");
    EXPECT_EQ(lamps[0][0][0].state, kPBLampOn);
    EXPECT_EQ(lamps[0][0][1].state, kPBLampOn);
    EXPECT_EQ(lamps[1][0][0].state, kPBLampOff); // the first lamp set only

    L(kLights)->AdjustValue(kTestRight);
    EXPECT_EQ(Line(kLights), "Light: 1 on");
    // The step to number 1 switches the lamp of number 0 off again.
    EXPECT_EQ(lamps[0][0][0].state, kPBLampOff);
    for (int set = 0; set < 2; ++set)
        for (int kind = 0; kind < 2; ++kind) EXPECT_EQ(lamps[set][1][kind].state, kPBLampOn);
    // The state has to be applied to the lamp as well as stored in it.
    EXPECT_GT(lamps[1][1][0].mApplied, 0);

    L(kLights)->AdjustValue(kTestAccept);
    EXPECT_EQ(Line(kLights), "All Lights On");
    // The walk stopped at number 1, so a lit flasher at number 2 in the second set comes from the
    // accept.
    EXPECT_EQ(lamps[1][2][1].state, kPBLampOn);
    L(kLights)->AdjustValue(kTestAccept);
    EXPECT_EQ(Line(kLights), "All Lights Off");
    EXPECT_EQ(lamps[1][1][0].state, kPBLampOff);

    gTestLightIndex = 127; // at the last number nothing moves on
    L(kLights)->AdjustValue(kTestRight);
    EXPECT_EQ(gTestLightIndex, 127);
}

} // namespace debug_views_test
