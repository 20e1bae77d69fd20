/*
 * Checks the test mode's camera path: a table of waypoints with a count, a current index and a
 * loop flag, held in the global EditorPath, and a spline built from it. The fixture starts each
 * test from a path reset under a known camera position. Tests then either move the camera and call
 * the editing functions, or put a table in place directly with Fill and look at what one call
 * makes of it. The save and load tests work on Path.bin, the binary image that is read back, and
 * Path.txt, a readable listing.
 */
#include "engine/FileIO.h"
#include "engine/Spline.h"
#include "scene/SceneCamera.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "testmode/EditorPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace editor_path_test {

class EditorPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        SysFile_SetStarted(1);
        EditorPath = {};
        gViewCamera = {};
        PlaceCamera(100.0f, 200.0f, 300.0f);
        EditorPath_Reset();
    }
    void TearDown() override {
        // The spline is rebuilt after the table is cleared, so that neither carries a path over
        // into the next test.
        EditorPath = {};
        EditorPath_RebuildSpline();
    }
    static void PlaceCamera(float x, float y, float z) {
        gViewCamera.x = x, gViewCamera.y = y, gViewCamera.z = z;
    }
    // Waypoints 0..n-1 at (i, 2i, 3i), count n, current c.
    static void Fill(int n, int c) {
        // Entries from n upward keep their old contents, and neither the loop flag nor the spline
        // is touched.
        for (int i = 0; i < n; ++i) EditorPath.waypoints[i] = {float(i), 2.0f * i, 3.0f * i};
        EditorPath.count = n;
        EditorPath.current = c;
    }
    TempDir mDir;
};

TEST_F(EditorPathTest, ResetLeavesOneWaypointUnderTheCamera) {
    Fill(5, 3);
    EditorPath.loop = 1;
    EditorPath_Reset();
    EXPECT_EQ(EditorPath.count, 1);
    EXPECT_EQ(EditorPath.current, 0);
    EXPECT_EQ(EditorPath.waypoints[0].x, 100.0f);
    EXPECT_EQ(EditorPath.waypoints[0].y, 200.0f);
    // The camera stands at z 300, but a reset takes only its x and y and puts the waypoint at
    // height 0.
    EXPECT_EQ(EditorPath.waypoints[0].z, 0.0f);
    EXPECT_EQ(EditorPath.loop, 1);
    EXPECT_EQ(EditorPath_Spline().GetVertexCount(), 1);
}

TEST_F(EditorPathTest, SettingWaypointsGrowsThePathToTwentyNine) {
    PlaceCamera(1.0f, 2.0f, 3.0f);
    EditorPath_SetFromCamera();
    // At the last waypoint: the camera position is stored and a copy of it appended.
    EXPECT_EQ(EditorPath.count, 2);
    EXPECT_EQ(EditorPath.current, 1);
    EXPECT_EQ(EditorPath.waypoints[1].z, 3.0f);
    EXPECT_EQ(EditorPath_Spline().GetVertexCount(), 2);
    // The reset path has 1 waypoint and the first call made it 2; these 27 calls bring it to 29.
    for (int i = 1; i < 28; ++i) {
        PlaceCamera(float(i), 0.0f, 0.0f);
        EditorPath_SetFromCamera();
    }
    EXPECT_EQ(EditorPath.count, 29);
    EXPECT_EQ(EditorPath.current, 28);
    PlaceCamera(-7.0f, 0.0f, 0.0f);
    EditorPath_SetFromCamera();
    EXPECT_EQ(EditorPath.count, 29);
    EXPECT_EQ(EditorPath.current, 28);
    EXPECT_EQ(EditorPath.waypoints[28].x, -7.0f);
    // On a full path the call overwrites the current waypoint but appends no copy, so the table's
    // thirtieth entry stays zero.
    EXPECT_EQ(EditorPath.waypoints[29].x, 0.0f);
}

TEST_F(EditorPathTest, SettingOnePastTheEndAddsTwoWaypoints) {
    // Current equals count here, so the camera goes into the unused entry 3 and its copy into
    // entry 4: the count rises from 3 to 5.
    Fill(3, 3);
    PlaceCamera(9.0f, 9.0f, 9.0f);
    EditorPath_SetFromCamera();
    EXPECT_EQ(EditorPath.count, 5);
    EXPECT_EQ(EditorPath.current, 4);
    EXPECT_EQ(EditorPath.waypoints[3].x, 9.0f);
    EXPECT_EQ(EditorPath.waypoints[4].x, 9.0f);
}

TEST_F(EditorPathTest, DeletingWaypoints) {
    struct Case {
        int count, current;
        int countAfter, currentAfter;
        float xAtCurrentAfter;
    };
    const Case cases[] = {
        {1, 0, 1, 0, 0.0f}, // one waypoint: nothing
        {4, 3, 3, 2, 2.0f}, // the last: current moves back to the new last
        {4, 1, 3, 1, 2.0f}, // the middle: the following move down, current stays
        {3, 3, 2, 2, 0.0f}, // one past the last: the last is dropped
    };
    for (const Case& c : cases) {
        Fill(c.count, c.current);
        EditorPath_DeleteCurrent();
        EXPECT_EQ(EditorPath.count, c.countAfter) << c.count << "/" << c.current;
        EXPECT_EQ(EditorPath.current, c.currentAfter) << c.count << "/" << c.current;
        // In the last case current ends equal to count, so it points at no waypoint in use and
        // there is no x to compare.
        if (c.currentAfter < c.countAfter) {
            EXPECT_EQ(EditorPath.waypoints[c.currentAfter].x, c.xAtCurrentAfter)
                << c.count << "/" << c.current;
        }
    }
}

TEST_F(EditorPathTest, SaveWritesTheImageAndTheListing) {
    Fill(2, 0);
    EditorPath.waypoints[1] = {1.5f, -2.25f, 1000.0f};
    EditorPath.waypoints[29] = {7.0f, 8.0f, 9.0f}; // not in use, saved all the same
    EditorPath.loop = 1;
    ASSERT_EQ(EditorPath_Save(), 1);
    const std::string bin = mDir.Read("Path.bin");
    // Loop flag and count take 4 bytes each, and 30 waypoints of 12 bytes take 360, which makes
    // 368.
    ASSERT_EQ(bin.size(), 368u);
    EXPECT_EQ(std::memcmp(bin.data(), "\x01\0\0\0\x02\0\0\0", 8), 0);
    float x29;
    std::memcpy(&x29, bin.data() + 8 + 12 * 29, 4);
    EXPECT_EQ(x29, 7.0f);
    EXPECT_EQ(mDir.Read("Path.txt"), "Looping = 1\n"
                                     "Number of Waypoints = 2\n"
                                     "0\n    0.00\n    0.00\n    0.00\n\n"
                                     "1\n    1.50\n    -2.25\n    1000.00\n\n");
}

TEST_F(EditorPathTest, SaveAndLoadRestoreEverythingButTheCurrentIndex) {
    // Values like these would be lost in the listing's two decimals, so a bitwise match shows that
    // the image keeps full floats.
    for (int i = 0; i < 30; ++i) EditorPath.waypoints[i] = {0.1f * i, -1.0f / (i + 1), 1e-7f * i};
    EditorPath.count = 7;
    EditorPath.loop = 1;
    EditorPath.current = 2;
    const EditorPathState saved = EditorPath;
    ASSERT_EQ(EditorPath_Save(), 1);
    EditorPath = {};
    // Neither the saved 2 nor the cleared 0, so a load that touched the index would show.
    EditorPath.current = 5;
    ASSERT_EQ(EditorPath_Load(), 1);
    EXPECT_EQ(EditorPath.count, 7);
    EXPECT_EQ(EditorPath.loop, 1);
    EXPECT_EQ(EditorPath.current, 5);
    EXPECT_EQ(std::memcmp(EditorPath.waypoints, saved.waypoints, sizeof saved.waypoints), 0);
}

TEST_F(EditorPathTest, LoadRefusesFilesThatDoNotFit) {
    Fill(3, 1);
    ASSERT_EQ(EditorPath_Save(), 1);
    const std::string good = mDir.Read("Path.bin");
    auto withCount = [&](uint8_t low, uint8_t high) {
        std::string bytes = good;
        // Bytes 4 to 7 hold the count, low byte first; setting the top one to 0xFF makes it
        // negative.
        bytes[4] = char(low), bytes[7] = char(high);
        return bytes;
    };
    const std::string files[] = {
        withCount(31, 0),      // more waypoints than the table holds
        withCount(0xFF, 0xFF), // a negative count
        good.substr(0, 7),     good.substr(0, 367), good + "x",
    };
    // Differs from the saved three-waypoint path, so even a partly applied load would fail the
    // comparison below.
    Fill(4, 2);
    const EditorPathState before = EditorPath;
    for (const std::string& bytes : files) {
        mDir.Write("Path.bin", bytes);
        EXPECT_EQ(EditorPath_Load(), 0) << bytes.size();
        EXPECT_EQ(std::memcmp(&EditorPath, &before, sizeof before), 0) << bytes.size();
    }
    std::remove("Path.bin");
    EXPECT_EQ(EditorPath_Load(), 0);
    // Thirty is the largest count a load accepts, one more than setting waypoints from the camera
    // reaches.
    mDir.Write("Path.bin", withCount(30, 0));
    EXPECT_EQ(EditorPath_Load(), 1);
    EXPECT_EQ(EditorPath.count, 30);
}

TEST_F(EditorPathTest, AFailedSaveKeepsTheOldFiles) {
    Fill(3, 0);
    ASSERT_EQ(EditorPath_Save(), 1);
    const std::string bin = mDir.Read("Path.bin"), text = mDir.Read("Path.txt");
    Fill(20, 0);
    {
        // The 368-byte image is already over this limit, so neither file is replaced.
        FileSizeLimit limit(100);
        EXPECT_EQ(EditorPath_Save(), 0);
    }
    EXPECT_EQ(mDir.Read("Path.bin"), bin);
    EXPECT_EQ(mDir.Read("Path.txt"), text);
    {
        // The image fits, the listing of twenty waypoints does not.
        FileSizeLimit limit(400);
        EXPECT_EQ(EditorPath_Save(), 0);
    }
    // The two files are replaced separately: a save that returns 0 can still leave a new image
    // beside the old listing.
    EXPECT_NE(mDir.Read("Path.bin"), bin);
    EXPECT_EQ(mDir.Read("Path.txt"), text);
}

} // namespace editor_path_test
