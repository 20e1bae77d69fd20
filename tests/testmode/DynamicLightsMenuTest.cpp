// The dynamic lights editor.

#include "testmode/TestModeSupport.h"

#include "objects/PBLightingData.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "testmode/DynamicLightsMenu.h"

#include <cstring>
#include <fstream>
#include <memory>

namespace dynamic_lights_menu_test {

using Menu = DynamicLightsMenu;

// Tests the dynamic lights editor on a table with three light records, whose values its lines show
// and change. A step on a line edits the record selected by gLightDebugIndex and recomputes the
// scaled colour the renderer takes, and the menu's Update then refreshes the texts. Opening and
// closing the editor switches gLightDebug, while the selected light and draw mode stay in globals
// and survive reopening. Further tests write the light rows to a file, make a write fail, and open
// the editor from the root list with no table. The fixture sets up the table before the menu and
// takes them down in the reverse order.
class DynamicLightsMenuTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        mDir.Enter();
        // The editor keeps its selection in these globals, so a test would otherwise start on the
        // light and mode the last one left.
        gLightDebug = gLightDebugIndex = gLightDebugDepthMode = 0;
        mTable = std::make_unique<CPBTable>(5);
        gCurrentTable = mTable.get();
        // Three lights: a lamp, a flasher and a light that is always on.
        const struct {
            int kind, index;
            const char* name;
            CVector3 position, colour;
            float intensity, limit;
        } rows[] = {{kPBLightLamp, 12, "L12", {30, 40, 5}, {1.0f, 0.8f, 0.6f}, 2.0f, 0.5f},
                    {kPBLightFlasher, 3, "F04", {7, 8, 9}, {0.25f, 0.5f, 0.75f}, 1.0f, 1.0f},
                    {kPBLightOn, -1, "Post", {-1.5f, 2, 3}, {0.5f, 0.5f, 0.5f}, 3.0f, 0.125f}};
        CPBTableLighting& lighting = mTable->mLighting;
        for (const auto& row : rows) {
            // Takes the next free record and counts it in one step, so recordCount always covers
            // the rows filled so far.
            PBLightRecord& r = lighting.records[lighting.recordCount++];
            r.kind = row.kind;
            r.index = row.index;
            std::snprintf(r.instanceName, sizeof r.instanceName, "%s", row.name);
            r.position = row.position;
            r.colour = row.colour;
            // The base and current intensity start out equal. The intensity line edits the base
            // value.
            r.baseIntensity = r.intensity = row.intensity;
            r.scale = row.limit;
        }
        mMenu = std::make_unique<Menu>();
    }
    void TearDown() override {
        // The editor goes first, while the table it shows still exists. The global pointer is then
        // cleared before the table is freed.
        mMenu.reset();
        gCurrentTable = nullptr;
        mTable.reset();
        gLightDebug = gLightDebugIndex = gLightDebugDepthMode = 0;
        TestModeTest::TearDown();
    }
    std::string Line(int i) {
        mMenu->Update(); // the refresh a change asked for
        return Text(mMenu->Line(i));
    }
    // Sends the action without a refresh, so a test can check the return value and the line's own
    // text straight away.
    int Act(int line, int action) { return mMenu->Line(line)->AdjustValue(action); }
    // A reference into the table's own record, so a value written through it is what the editor
    // reads next.
    PBLightRecord& Light(int i) { return mTable->mLighting.records[i]; }

    TempDir mDir;
    std::unique_ptr<CPBTable> mTable;
    std::unique_ptr<Menu> mMenu;
};

TEST_F(DynamicLightsMenuTest, TheLinesShowTheSelectedLightAndTheTableMarksItWhileOpen) {
    const char* const expected[] = {"LIGHT DRAW MODE: OFF", "LIGHT 0 \"L12\"",  "LIGHT RED: 1.00",
                                    "LIGHT GREEN: 0.80",    "LIGHT BLUE: 0.60", "LIGHT INTENSITY: 2.00",
                                    "LIGHT X: 30.00",       "LIGHT Y: 40.00",   "LIGHT Z: 5.00",
                                    "LIMIT: 0.500000",      "INIT CSV",         "SAVE"};
    ASSERT_EQ(mMenu->GetChildCount(), 12);
    // The expected texts stand in the order of the menu's lines, so each index checks both the
    // text and its place.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Line(i), expected[i]) << i;
    EXPECT_EQ(gLightDebug, 1);
    // Destroying the menu is what switches the marker off.
    mMenu.reset();
    EXPECT_EQ(gLightDebug, 0);
}

// One step of a value line: the value put into the light, the action, and the value and text
// expected afterwards.
struct ValueCase {
    const char* name;
    int line;
    float before;
    int action;
    float after;
    const char* text;
};

// Maps a menu line to the record field it edits. Intensity means baseIntensity, and every line not
// named here gives the scale, so only the colour, intensity and limit lines may be passed in.
float& Field(PBLightRecord& r, int line) {
    switch (line) {
    case Menu::kRed:
        return r.colour.x;
    case Menu::kGreen:
        return r.colour.y;
    case Menu::kBlue:
        return r.colour.z;
    case Menu::kIntensity:
        return r.baseIntensity;
    default:
        return r.scale;
    }
}

TEST_F(DynamicLightsMenuTest, EachValueStepsWithinItsRangeAndTheLightTakesTheNewColour) {
    // Colours and intensity step by 0.01, with red stopping at 0 and 100. The limit steps by 0.01
    // too, but by 0.0001 below 0.02, and ten times finer again below 0.002, 0.0002 and 0.00002. So
    // 0.015 goes up to 0.0151 and 0.000015 goes down to 0.0000149.
    const ValueCase cases[] = {
        {"red up to its limit", Menu::kRed, 99.995f, kTestRight, 100.0f, "LIGHT RED: 100.00"},
        {"red down to 0", Menu::kRed, 0.005f, kTestLeft, 0.0f, "LIGHT RED: 0.00"},
        {"green up", Menu::kGreen, 0.5f, kTestRight, 0.51f, "LIGHT GREEN: 0.51"},
        {"blue down", Menu::kBlue, 1.0f, kTestLeft, 0.99f, "LIGHT BLUE: 0.99"},
        {"intensity up", Menu::kIntensity, 2.0f, kTestRight, 2.01f, "LIGHT INTENSITY: 2.01"},
        {"accept leaves a value", Menu::kRed, 0.3f, kTestAccept, 0.3f, "LIGHT RED: 0.30"},
        {"limit in hundredths", Menu::kLimit, 0.5f, kTestRight, 0.51f, "LIMIT: 0.510000"},
        {"limit below 0.02", Menu::kLimit, 0.015f, kTestRight, 0.0151f, "LIMIT: 0.015100"},
        {"limit below 0.002", Menu::kLimit, 0.0015f, kTestLeft, 0.00149f, "LIMIT: 0.001490"},
        {"limit below 0.0002", Menu::kLimit, 0.00015f, kTestRight, 0.000151f, "LIMIT: 0.000151"},
        {"limit below 0.00002", Menu::kLimit, 0.000015f, kTestLeft, 0.0000149f, "LIMIT: 0.000015"},
        {"limit up to 1", Menu::kLimit, 0.995f, kTestRight, 1.0f, "LIMIT: 1.000000"},
        {"limit down to 0", Menu::kLimit, 0.00000005f, kTestLeft, 0.0f, "LIMIT: 0.000000"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Light 1 is edited so that light 0 can show at the end that its neighbour was left alone.
        gLightDebugIndex = 1;
        PBLightRecord& r = Light(1);
        Field(r, c.line) = c.before;
        EXPECT_EQ(Act(c.line, c.action), 1);
        // The tolerance grows with the value, and the small fixed part covers an expected 0. For
        // 0.0000149 it is about 0.000000001, well under that row's step of 0.0000001.
        EXPECT_NEAR(Field(r, c.line), c.after, c.after * 1e-5f + 1e-9f);
        EXPECT_EQ(Text(mMenu->Line(c.line)), c.text);
        // Accept changes nothing, and the field was written directly just above, so the scaled
        // colour need not match it yet.
        if (c.action == kTestAccept) continue;
        // Colour x intensity x limit is what the renderer takes.
        const float k = r.baseIntensity * r.scale;
        // The record keeps its values from row to row. In the row that takes the limit to 1, green
        // is 0.51 and the intensity 2.01, so the scaled green is 0.51 x 2.01 x 1 = 1.0251.
        EXPECT_FLOAT_EQ(r.scaledColour[0], r.colour.x * k);
        EXPECT_FLOAT_EQ(r.scaledColour[1], r.colour.y * k);
        EXPECT_FLOAT_EQ(r.scaledColour[2], r.colour.z * k);
        // The fourth component stays 1, whatever the intensity and limit are.
        EXPECT_EQ(r.scaledColour[3], 1.0f);
    }
    EXPECT_FLOAT_EQ(Light(0).colour.x, 1.0f); // the other lights keep theirs
}

TEST_F(DynamicLightsMenuTest, TheLightAndDrawModeLinesWrapAndEveryLineFollowsTheLight) {
    // Each step starts from the state the last one left. Index and mode are both checked every
    // time, so a step on the mode line must leave the light alone and the other way round. Accept
    // does nothing on the number line but moves the mode on, as right does.
    const struct {
        int line, action;
        const char* text;
        int index, mode;
    } steps[] = {
        {Menu::kNumber, kTestLeft, "LIGHT 2 \"Post\"", 2, 0},
        {Menu::kNumber, kTestRight, "LIGHT 0 \"L12\"", 0, 0},
        {Menu::kNumber, kTestRight, "LIGHT 1 \"F04\"", 1, 0},
        {Menu::kNumber, kTestAccept, "LIGHT 1 \"F04\"", 1, 0},
        {Menu::kMode, kTestRight, "LIGHT DRAW MODE: STD", 1, 1},
        {Menu::kMode, kTestAccept, "LIGHT DRAW MODE: XRAY", 1, 2},
        {Menu::kMode, kTestRight, "LIGHT DRAW MODE: OFF", 1, 0},
        {Menu::kMode, kTestLeft, "LIGHT DRAW MODE: XRAY", 1, 2},
        {Menu::kMode, kTestLeft, "LIGHT DRAW MODE: STD", 1, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(Act(s.line, s.action), 1);
        EXPECT_EQ(Line(s.line), s.text);
        EXPECT_EQ(gLightDebugIndex, s.index); // what the table's marker draws
        EXPECT_EQ(gLightDebugDepthMode, s.mode);
    }
    // These lines were not touched themselves. They show light 1 because the number line selected
    // it.
    EXPECT_EQ(Line(Menu::kBlue), "LIGHT BLUE: 0.75");
    EXPECT_EQ(Line(Menu::kX), "LIGHT X: 7.00");
    EXPECT_EQ(Line(Menu::kLimit), "LIMIT: 1.000000");
    // The position is shown only.
    EXPECT_EQ(Act(Menu::kZ, kTestRight), 1);
    EXPECT_EQ(Light(1).position.z, 9.0f);

    // Reopened, the editor carries on with the same light and mode.
    mMenu = std::make_unique<Menu>();
    EXPECT_EQ(Line(Menu::kNumber), "LIGHT 1 \"F04\"");
    EXPECT_EQ(Line(Menu::kMode), "LIGHT DRAW MODE: STD");
    // Over a table with fewer lights the selection comes back inside.
    Light(2) = PBLightRecord{};
    mTable->mLighting.recordCount = 1;
    // Index 1 is past the one light that is left, so the step ends on light 0.
    Act(Menu::kNumber, kTestRight);
    EXPECT_EQ(Line(Menu::kNumber), "LIGHT 0 \"L12\"");
}

TEST_F(DynamicLightsMenuTest, TheFileLinesWriteTheRowsAndAFailedWriteKeepsTheOldFile) {
    // Only accept writes a file. Left and right return 0 on both lines, and no file appears.
    for (int line : {Menu::kInitFile, Menu::kSave})
        for (int action : {kTestRight, kTestLeft}) EXPECT_EQ(Act(line, action), 0);
    EXPECT_FALSE(std::ifstream("Lights.txt").good());

    gLightDebugIndex = 2;
    // Takes the red of the third light from 0.5 to 0.51, the value looked for in the saved row.
    Act(Menu::kRed, kTestRight);
    EXPECT_EQ(Act(Menu::kSave, kTestAccept), 1);
    EXPECT_EQ(Line(Menu::kSave), "SAVE: saved Lights.txt");
    const std::string saved = mDir.Read("Lights.txt");
    // The file holds exactly the text PBLighting_Text makes from the table.
    EXPECT_EQ(saved, PBLighting_Text(&mTable->mLighting));
    EXPECT_NE(saved.find("\t\tLightON,\t\t-1,\t\tPost,0,\t\t\t0.510, 0.500, 0.500,\t\t3.000,\t\t0.125000,\n"),
              std::string::npos); // rounded to the thousandth shown, 0.51 is not cut to 0.509

    // Changes the light once more, so a successful save would write something different from the
    // old file.
    Act(Menu::kRed, kTestRight);
    {
        // 16 bytes is less than a single row, so the write has to fail. The limit ends with the
        // block.
        FileSizeLimit limit(16);
        EXPECT_EQ(Act(Menu::kSave, kTestAccept), 1);
    }
    EXPECT_EQ(Line(Menu::kSave), "SAVE: FAILED, Lights.txt not written");
    EXPECT_EQ(mDir.Read("Lights.txt"), saved);

    // The template has a row per Dil instance: none without Dil data, and nothing without a table.
    EXPECT_EQ(Act(Menu::kInitFile, kTestAccept), 1);
    EXPECT_EQ(Line(Menu::kInitFile), "INIT CSV: saved LightsInit.txt");
    EXPECT_EQ(mDir.Read("LightsInit.txt"), "");
    gCurrentTable = nullptr;
    // Without a table, accept must leave the file alone. The text put here would be lost if the
    // empty template were written again.
    mDir.Write("LightsInit.txt", "kept\n");
    Act(Menu::kInitFile, kTestAccept);
    EXPECT_EQ(mDir.Read("LightsInit.txt"), "kept\n");
}

TEST_F(DynamicLightsMenuTest, TheRootListOpensTheEditorAndBackClosesIt) {
    // Closes the fixture's own editor, so the gLightDebug of 1 seen later comes from the one
    // opened through the list.
    mMenu.reset();
    gCurrentTable = nullptr; // the root list opened over the front end
    GUIManager* gui = GUIManager::Instance();
    gui->Update();
    // The state change is only asked for here. The following Update carries it out, after which
    // the root list can be read from mTestModeOverlay.
    gui->SetNextState(2);
    gui->Update();
    GUIUserInterface* root = gui->mTestModeOverlay;
    ASSERT_NE(root, nullptr);
    // Four steps down from the first line reach the editor's entry. The check that follows catches
    // a change in the list's order before accept opens something else.
    for (int k = 0; k < 4; ++k) Press(root, kPadDown);
    ASSERT_EQ(Text(static_cast<GUITestModeList*>(root)->mSelected), "DYNAMIC LIGHTS");
    Press(root, kPadAccept);
    auto* menu = dynamic_cast<Menu*>(gui->GetTopUI());
    ASSERT_NE(menu, nullptr);
    // With no table there is no light to select, so the number line says none and the values read
    // 0.
    EXPECT_EQ(Text(menu->Line(Menu::kNumber)), "LIGHT: none");
    EXPECT_EQ(Text(menu->Line(Menu::kRed)), "LIGHT RED: 0.00");
    EXPECT_EQ(gLightDebug, 1);
    Press(menu, kPadBack);
    // Back removes the editor and leaves the root list on top, and the marker flag goes off with
    // it.
    EXPECT_EQ(gui->GetTopUI(), root);
    EXPECT_EQ(gLightDebug, 0);
}

} // namespace dynamic_lights_menu_test
