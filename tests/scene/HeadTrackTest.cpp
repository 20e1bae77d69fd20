#include "engine/SaveFolder.h"
#include "host/DynLib.h"
#include "scene/HeadTrack.h"
#include "scene/SceneCamera.h"
#include "ScenePlatformRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

namespace head_track_test {

namespace rec = platform_recorder;

// Kept at file scope because TestSaveDirectory's signature has no room for a context argument.
// SetUp points it at a new folder, and the editor test moves it once more.
std::string gSaveDir;

// The result ends in a slash and is cut to fit size. SaveFile adds its own slash, so gSaveDir
// itself must be stored without one.
char* TestSaveDirectory(char* buffer, int size) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s/", gSaveDir.c_str());
    return buffer;
}

// The file a logical save name lands in.
std::string SaveFile(const char* logicalName) {
    char hex[600];
    HexEncodeName(logicalName, hex);
    return gSaveDir + "/" + hex + ".dat";
}

// A missing file and an empty one both give an empty string, which lets the editor test poll until
// text appears.
std::string ReadAll(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::string();
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

// Has to return void, because ASSERT_NE returns from the enclosing function when it fails. That
// ends this helper alone; the calling test carries on.
void WriteAll(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The test's own handle on the stand-in tracker, for setting what it reports.
struct FakeTracker {
    DynLib* lib = nullptr;
    void (*setHead)(float, float, float, int32_t) = nullptr;
    void (*setStatus)(int32_t) = nullptr;
    int32_t (*initCalls)() = nullptr;
    int32_t (*stepCalls)() = nullptr;
    float (*lastArgument)() = nullptr;
    void (*reset)() = nullptr;

    // Sets the library folder before opening by name, and that folder stays in force for the load
    // HeadTrack_Update makes afterwards. reset is called last, once the assertion has shown that
    // the pointers are set.
    void Open() {
        DynLib_SetFolder(PB_TEST_LIBS_DIR);
        lib = DynLib_Open(kFaceTrackerLibrary);
        ASSERT_NE(lib, nullptr);
        // The cast must match the exported function's real signature, since nothing checks it when
        // compiling or loading.
        setHead = reinterpret_cast<void (*)(float, float, float, int32_t)>(
            DynLib_Symbol(lib, "fake_lmft_set_head"));
        setStatus = reinterpret_cast<void (*)(int32_t)>(DynLib_Symbol(lib, "fake_lmft_set_status"));
        initCalls = reinterpret_cast<int32_t (*)()>(DynLib_Symbol(lib, "fake_lmft_init_calls"));
        stepCalls = reinterpret_cast<int32_t (*)()>(DynLib_Symbol(lib, "fake_lmft_step_calls"));
        lastArgument = reinterpret_cast<float (*)()>(DynLib_Symbol(lib, "fake_lmft_last_argument"));
        reset = reinterpret_cast<void (*)()>(DynLib_Symbol(lib, "fake_lmft_reset"));
        ASSERT_TRUE(setHead && setStatus && initCalls && stepCalls && lastArgument && reset);
        reset();
    }
    // The fixture is destroyed after TearDown, so this handle is still open while the tracking
    // code resets. In tests that do not call Open, lib is still null here.
    ~FakeTracker() { DynLib_Close(lib); }
};

class HeadTrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec::Install();
        HeadTrack_ResetForTests();
        // gtest builds a new fixture for each test, so the save folder starts out empty and files
        // left by one test cannot be read by the next.
        gSaveDir = dir.Path() + "/save";
        ASSERT_EQ(mkdir(gSaveDir.c_str(), 0755), 0);
        SaveFolder_SetDirectoryFn(TestSaveDirectory);
        gSaveBackupFlag = 0;
    }
    void TearDown() override {
        HeadTrack_ResetForTests();
        SaveFolder_SetDirectoryFn(nullptr);
        DynLib_SetFolder(nullptr);
        ScenePlatform_SetHooks(nullptr);
    }

    // Head tracking with the stand-in tracker loaded.
    void StartWithTracker() {
        // Open must come first: it chooses the folder in which HeadTrack_Update then looks for the
        // library.
        tracker.Open();
        HeadTrack_Update(1);
        ASSERT_NE(gFaceTracker.handle, nullptr);
    }

    TempDir dir;
    FakeTracker tracker;
};

TEST_F(HeadTrackTest, MissingLibraryCostsFourLoadsAndItsFilesAreReadOnce) {
    const std::string empty = dir.Path() + "/nolib";
    ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
    DynLib_SetFolder(empty.c_str());
    WriteAll(SaveFile(kHeadTrackEnabledFile), "1\n");

    HeadTrack_Update(1);
    EXPECT_EQ(gFaceTracker.loadAttempts, 1);
    EXPECT_EQ(gHeadTrack.enabled, 1);
    EXPECT_EQ(gHeadTrack.mode, 1);
    EXPECT_EQ(gHeadTrackCalibration.valid, 1);
    EXPECT_EQ(gHeadTrack.presetIndex, 0);
    EXPECT_EQ(gHeadTrack.fixedCamera, 1);
    EXPECT_FLOAT_EQ(gHeadTrack.fallbackHead.y, -1.49435592f);
    EXPECT_FLOAT_EQ(gHeadTrack.validMax.z, 1.20533776f);
    // A missing elevation file is created with the current values.
    EXPECT_EQ(ReadAll(SaveFile(kHeadTrackElevationFile)),
              "// kinect elevation, table angle\r\n0.000000 14.500000\n");

    // The file now says 0, but enabled must stay 1 because the file was read on the first update.
    // Load attempts end at 4: one from that update and three from these nine, after which no more
    // are made.
    WriteAll(SaveFile(kHeadTrackEnabledFile), "0\n");
    for (int k = 0; k < 9; ++k) HeadTrack_Update(0);
    EXPECT_EQ(gFaceTracker.loadAttempts, 4);
    EXPECT_EQ(gFaceTracker.handle, nullptr);
    EXPECT_EQ(gHeadTrack.enabled, 1); // not read again every frame
    EXPECT_EQ(gHeadTrack.mode, 0);

    // Without the library the fixed camera's eye stands in for the head.
    CVector3 head = {9, 9, 9};
    // Returns 1 although no tracker is loaded. The starting value of 9 would show if the output
    // were left untouched.
    EXPECT_EQ(HeadTrack_GetHeadPosition(&head, 0.0f), 1);
    EXPECT_FLOAT_EQ(head.x, 0.0363525786f);
}

TEST_F(HeadTrackTest, TrackerHeadPositionsAreMappedCheckedAndSmoothed) {
    StartWithTracker();
    // A second update with the library loaded must not initialise the tracker again, so the count
    // stays at 1.
    HeadTrack_Update(1);
    EXPECT_EQ(tracker.initCalls(), 1);
    // Switched off so that positions come from the tracker instead of the fixed camera.
    gHeadTrack.fixedCamera = 0;

    CVector3 out = {};
    // The tracker's axes are rearranged: x is kept, the third value is negated to become y, and
    // the second becomes z. So (0.1, 0.2, 1.5) comes out as (0.1, -1.5, 0.2).
    tracker.setHead(0.1f, 0.2f, 1.5f, 1);
    EXPECT_EQ(HeadTrack_GetHeadPosition(&out, 0.0f), 1);
    EXPECT_FLOAT_EQ(out.x, 0.1f);
    EXPECT_FLOAT_EQ(out.y, -1.5f);
    EXPECT_FLOAT_EQ(out.z, 0.2f);
    EXPECT_EQ(tracker.lastArgument(), -1.0f);
    EXPECT_EQ(gHeadTrack.smoothedHead.x, 0.0f); // raw: the smoothed head stays

    // Both failures hand out the fallback head and differ in the result: 1 for a head outside the
    // box, 0 when there is no head at all.
    const CVector3 fallback = gHeadTrack.fallbackHead;
    tracker.setHead(5.0f, 0.2f, 1.5f, 1); // outside the box
    EXPECT_EQ(HeadTrack_GetHeadPosition(&out, 0.0f), 1);
    EXPECT_FLOAT_EQ(out.x, fallback.x);
    tracker.setHead(0.1f, 0.2f, 1.5f, 0); // no head
    EXPECT_EQ(HeadTrack_GetHeadPosition(&out, 0.0f), 0);
    EXPECT_FLOAT_EQ(out.y, fallback.y);

    // Smoothed: 15% of the remaining distance per call.
    tracker.setHead(0.4f, 0.0f, 1.0f, 1);
    // The raw calls above left the smoothed head at 0, so the series starts there: 0.4 * 0.15 =
    // 0.06, then 0.06 + 0.34 * 0.15 = 0.111, and so on.
    float expected = 0.0f;
    for (int k = 0; k < 5; ++k) {
        HeadTrack_GetHeadPosition(&out, 0.5f);
        expected += (0.4f - expected) * 0.15f;
        EXPECT_NEAR(out.x, expected, 1e-6f) << k;
    }
    CVector3 last = {};
    // An argument of -3 returns the stored smoothed head without another smoothing step; one more
    // step would have moved x closer to 0.4.
    EXPECT_EQ(HeadTrack_GetHeadPosition(&last, -3.0f), 1);
    EXPECT_FLOAT_EQ(last.x, out.x);
}

TEST_F(HeadTrackTest, LastSmoothedPositionBeforeAnySmoothingIsZero) {
    CVector3 out = {5, 5, 5};
    EXPECT_EQ(HeadTrack_GetHeadPosition(&out, -3.0f), 1);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
}

TEST_F(HeadTrackTest, SmoothingKeyTogglesOnEachPress) {
    // Static because a lambda without captures, the kind that converts to a plain function
    // pointer, can reach it.
    static int16_t keyDown = 0;
    ScenePlatformHooks hooks = {};
    hooks.keyState = [](int32_t vk) -> int16_t { return vk == 0x70 ? keyDown : 0; };
    ScenePlatform_SetHooks(&hooks);
    DynLib_SetFolder(dir.Path().c_str());
    HeadTrack_Update(0);
    EXPECT_EQ(gHeadTrack.smoothing, 0.5f);
    keyDown = 1;
    HeadTrack_Update(0);
    // A toggle on key state instead of on the press would bring smoothing back to 0.5 here.
    HeadTrack_Update(0); // still held
    EXPECT_EQ(gHeadTrack.smoothing, 0.0f);
    keyDown = 0;
    // An update has to see the key released before the next press counts as a new one.
    HeadTrack_Update(0);
    keyDown = 1;
    HeadTrack_Update(0);
    EXPECT_EQ(gHeadTrack.smoothing, 0.5f);
    // The variable outlives the test, so a repeated run in the same process would otherwise begin
    // with the key held.
    keyDown = 0;
}

TEST_F(HeadTrackTest, TableCamerasChooseOneOfThreePresets) {
    HeadTrack_SelectTableCamera(1);
    EXPECT_EQ(gHeadTrack.presetIndex, -1); // nothing before the first preset
    DynLib_SetFolder(dir.Path().c_str());
    HeadTrack_Update(1);
    gHeadTrack.presets[2] = {1.0f, 2.0f, 3.0f, 4.0f};

    HeadTrack_SelectTableCamera(2);
    EXPECT_EQ(gHeadTrack.presetIndex, 2);
    EXPECT_EQ(gHeadTrack.fallbackHead.y, 2.0f);
    // Presets run from 0 to 2. Other numbers leave the index alone, apart from -1, which
    // suppresses head tracking and switches the fixed camera off.
    HeadTrack_SelectTableCamera(3); // refused
    HeadTrack_SelectTableCamera(-7);
    EXPECT_EQ(gHeadTrack.presetIndex, 2);
    EXPECT_EQ(gHeadTrack.fixedCamera, 1);
    HeadTrack_SelectTableCamera(-1);
    EXPECT_EQ(gHeadTrack.suppressed, 1);
    EXPECT_EQ(gHeadTrack.fixedCamera, 0);
    gHeadTrack.enabled = 1;
    // With tracking enabled, a valid number lifts the suppression but does not choose the preset:
    // the index stays 2 although 0 was asked for.
    HeadTrack_SelectTableCamera(0);
    EXPECT_EQ(gHeadTrack.suppressed, 0);
    EXPECT_EQ(gHeadTrack.presetIndex, 2);
}

TEST_F(HeadTrackTest, PresetTiltsBlendBetweenTheTwoNearest) {
    // The first three values are the eye position and the fourth is the tilt.
    gHeadTrack.presets[0] = {0.0f, 0.0f, 0.0f, 10.0f};
    gHeadTrack.presets[1] = {2.0f, 0.0f, 0.0f, 20.0f};
    gHeadTrack.presets[2] = {100.0f, 0.0f, 0.0f, 90.0f};
    struct Case {
        CVector3 eye;
        float tilt;
    };
    // At x = 0.5 the eye is a quarter of the way from preset 0 to preset 1, giving 10 + 0.25 * 10
    // = 12.5. At x = -50 it lies beyond preset 0, and the blend is held at 10 instead of running
    // on to -240.
    for (const Case& c : {Case{{2, 0, 0}, 20.0f}, Case{{1, 0, 0}, 15.0f}, Case{{0.5f, 0, 0}, 12.5f},
                          Case{{100, 0, 0}, 90.0f}, Case{{-50, 0, 0}, 10.0f}}) {
        EXPECT_NEAR(HeadTrack_BlendPresetValue(&c.eye), c.tilt, 1e-4f) << c.eye.x;
    }
    // All presets in one place: the nearest's own tilt.
    gHeadTrack.presets[1] = gHeadTrack.presets[2] = gHeadTrack.presets[0];
    // The distance between presets is 0 here, so a blend that divided by it would not give a
    // usable number.
    const CVector3 eye = {3, 4, 0};
    EXPECT_FLOAT_EQ(HeadTrack_BlendPresetValue(&eye), 10.0f);
}

TEST_F(HeadTrackTest, DisplayGeometryFromItsTwelveNumbers) {
    HeadTrack_ComputeCalibration();
    const DisplayGeometry& g = gDisplayGeometry;
    // The width is 2 * 1414 = 2828, and a 16:9 shape makes the height 2828 * 9 / 16 = 1590.75.
    const float H = 9.0f / 16.0f * 1414.0f * 2.0f;
    EXPECT_FLOAT_EQ(H, 1590.75f);
    EXPECT_NEAR((g.S[2] - g.S[0]).Length(), H, 1e-2f);
    EXPECT_FLOAT_EQ(g.S[0].x, 29.0f - 1414.0f);
    EXPECT_FLOAT_EQ(g.S[3].x, 29.0f + 1414.0f);
    // Tilts are measured from the z axis, so an edge of length H moves y by its sine and z by its
    // cosine. The factor is slightly larger than pi / 180 and must match the code's: over this
    // length, the exact one would put y about 0.08 off, well past the tolerance of 0.01.
    const float a = -24.0f * 0.017455555f;
    EXPECT_NEAR(g.S[2].y, -4000.0f + std::sin(a) * H, 1e-2f);
    EXPECT_NEAR(g.S[2].z, 1800.0f + std::cos(a) * H, 1e-2f);
    const float t = (90.0f - 14.5f) * 0.017455555f;
    EXPECT_NEAR(g.R[3].z, 1800.0f + std::cos(t) * H, 1e-2f);
    // The targets stand off the table display by half its width, 1414 units along its normal. C[2]
    // is a third of the way up the surface, while C[3] is level with the edge where the surface
    // starts.
    EXPECT_NEAR(g.C[2].y, -4000.0f + std::sin(t) * H * 0.333f - std::cos(t) * 2828.0f * 0.5f, 1e-2f);
    EXPECT_NEAR(g.C[3].z, 1800.0f + std::sin(t) * 2828.0f * 0.5f, 1e-2f);
}

TEST_F(HeadTrackTest, CalibrationFitsHeadPositionsOntoTheTargets) {
    gDisplayGeometry.tableAngle = 30.0f;
    HeadTrack_SetScreenGeometry(0.5f, -2.0f, 1.0f, 1.0f, 16.0f, 9.0f, -20.0f, 15000.0f, 0.0f, 0.0f, 0.0f,
                                3.0f);
    // Elevation 0 tests the fit of scale and offset alone. At 12 degrees the turn comes in as
    // well, so a wrong sign in it would show in the second pass.
    for (float elevation : {0.0f, 12.0f}) {
        gDisplayGeometry.elevation = elevation;
        const float beta = -elevation * 0.017453292f;
        // Head positions that, turned by the elevation, lie exactly on the targets.
        for (int i = 0; i < 4; ++i) {
            const CVector3 c = gDisplayGeometry.C[i];
            gHeadTrackCalibration.vertices[i] = {c.x, c.y * std::cos(beta) + c.z * std::sin(beta),
                                                 -c.y * std::sin(beta) + c.z * std::cos(beta)};
        }
        HeadTrack_ComputeCalibration();
        // Points multiply as row vectors: result axis k uses m[k], m[4 + k] and m[8 + k], with the
        // offset in m[12 + k].
        const CMatrix4& m = gHeadTrackCalibration.matrix;
        for (int i = 0; i < 4; ++i) {
            const CVector3 v = gHeadTrackCalibration.vertices[i];
            const CVector3 c = gDisplayGeometry.C[i];
            // Targets lie some 2,000 units out: single precision leaves a few thousandths.
            EXPECT_NEAR(v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8] + m.m[12], c.x, 5e-3f) << elevation;
            EXPECT_NEAR(v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9] + m.m[13], c.y, 5e-3f) << elevation;
            EXPECT_NEAR(v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10] + m.m[14], c.z, 5e-3f) << elevation;
        }
        // Without a turn the samples equal the targets, so the fit must come out as the identity.
        if (elevation == 0.0f) {
            EXPECT_NEAR(m.m[0], 1.0f, 1e-4f);
            EXPECT_NEAR(m.m[5], 1.0f, 1e-4f);
            EXPECT_NEAR(m.m[14], 0.0f, 1e-4f);
        }
    }
    // All four samples alike on an axis: scale and offset 0 there.
    for (CVector3& v : gHeadTrackCalibration.vertices) v.x = 0.25f;
    // A spread of 0 in x gives nothing to scale by. The elevation is still 12 from the loop, but
    // the turn mixes y and z and leaves x alone.
    HeadTrack_ComputeCalibration();
    EXPECT_EQ(gHeadTrackCalibration.matrix.m[0], 0.0f);
    EXPECT_EQ(gHeadTrackCalibration.matrix.m[12], 0.0f);
}

TEST_F(HeadTrackTest, ElevationCalibrationAndEnabledFiles) {
    // The second number is missing, so the table angle reads as 0 while the elevation still takes
    // the 5.
    WriteAll(SaveFile(kHeadTrackElevationFile), "// kinect elevation, table angle\r\n5");
    HeadTrack_LoadElevation();
    EXPECT_FLOAT_EQ(gDisplayGeometry.elevation, 5.0f);
    EXPECT_FLOAT_EQ(gDisplayGeometry.tableAngle, 0.0f);

    EXPECT_EQ(HeadTrack_CalibrationFileValid(), 0);
    HeadTrack_LoadCalibration(); // missing: unchanged
    EXPECT_FLOAT_EQ(gHeadTrackCalibration.vertices[0].x, -0.26f);
    // These values are exact in binary and in decimal, so the text form can return them unchanged.
    // The vertex is cleared before loading to prove that the -1.5 comes from the file.
    gHeadTrackCalibration.vertices[2] = {0.125f, -1.5f, 0.75f};
    HeadTrack_SaveCalibration();
    EXPECT_EQ(HeadTrack_CalibrationFileValid(), 1);
    EXPECT_EQ(ReadAll(SaveFile(kHeadTrackCalibrationFile)).rfind("// Calibration Vertices\r\n", 0), 0u);
    gHeadTrackCalibration.vertices[2] = {};
    HeadTrack_LoadCalibration();
    EXPECT_FLOAT_EQ(gHeadTrackCalibration.vertices[2].y, -1.5f);
    EXPECT_NEAR(gHeadTrackCalibration.vertices[1].y, -1.11f, 1e-5f);

    HeadTrack_LoadEnabled(); // missing: unchanged, no file made
    EXPECT_EQ(gHeadTrack.enabled, 0);
    EXPECT_EQ(access(SaveFile(kHeadTrackEnabledFile).c_str(), F_OK), -1);
    // Text that does not begin with a number leaves the flag as it was.
    WriteAll(SaveFile(kHeadTrackEnabledFile), "x1");
    HeadTrack_LoadEnabled();
    EXPECT_EQ(gHeadTrack.enabled, 0);

    // The save layer's current file is the same afterwards; the backup flag writes "bac".
    SetSavePath("save.dat");
    // The head-tracking files go through the same save layer as the game's save, so writing one
    // must put the current path and logical name back.
    const std::string current = GetSaveFilePath();
    gHeadTrack.enabled = 1;
    gSaveBackupFlag = 1;
    HeadTrack_SaveEnabled();
    gSaveBackupFlag = 0;
    EXPECT_EQ(GetSaveFilePath(), current);
    EXPECT_STREQ(GetSaveLogicalName(), "save.dat");
    std::string backup = SaveFile(kHeadTrackEnabledFile);
    backup.replace(backup.size() - 3, 3, "bac");
    EXPECT_EQ(ReadAll(backup), "1\n");
    // With the flag off the ordinary file is written, replacing the "x1" above. Clearing enabled
    // first shows that the load restores it.
    HeadTrack_SaveEnabled();
    gHeadTrack.enabled = 0;
    HeadTrack_LoadEnabled();
    EXPECT_EQ(gHeadTrack.enabled, 1);
}

TEST_F(HeadTrackTest, FourCornerCalibrationAndItsCancel) {
    gHeadTrack.fixedCamera = 1;
    // The first call captures nothing: it starts the sequence at step 1 and switches the fixed
    // camera off. Each of the next four stores the smoothed head as one corner.
    HeadTrack_CalibrateStep();
    EXPECT_EQ(gHeadTrack.calibrationStep, 1);
    EXPECT_EQ(gHeadTrack.fixedCamera, 0);
    // Fills corners 0 to 2 with x = 0, 0.1 and 0.2, which is why vertices[1].x is checked against
    // 0.1 below.
    for (int k = 0; k < 3; ++k) {
        gHeadTrack.smoothedHead = {0.1f * k, -1.0f, 0.0f};
        HeadTrack_CalibrateStep();
    }
    EXPECT_EQ(gHeadTrack.calibrationStep, 4);
    gHeadTrack.smoothedHead = {0.3f, -1.0f, 0.5f};
    // The fourth capture completes the set: the step returns to 0, the fixed camera gets its
    // earlier value back, and the calibration file is written.
    HeadTrack_CalibrateStep();
    EXPECT_EQ(gHeadTrack.calibrationStep, 0);
    EXPECT_EQ(gHeadTrack.fixedCamera, 1);
    EXPECT_FLOAT_EQ(gHeadTrackCalibration.vertices[1].x, 0.1f);
    EXPECT_FLOAT_EQ(gHeadTrackCalibration.vertices[3].z, 0.5f);
    EXPECT_EQ(HeadTrack_CalibrationFileValid(), 1);
    EXPECT_EQ(gHeadTrackCalibration.valid, 1);

    // Cancelled after two captures: nothing changes.
    const CVector3 before = gHeadTrackCalibration.vertices[0];
    // The first pass starts the sequence and the other two capture. Vertex 0 must not take the 9,
    // so captures have to be held apart until the fourth is in.
    for (int k = 0; k < 3; ++k) {
        gHeadTrack.smoothedHead = {9.0f, 9.0f, 9.0f};
        HeadTrack_CalibrateStep();
    }
    HeadTrack_CalibrateCancel();
    EXPECT_EQ(gHeadTrack.calibrationStep, 0);
    EXPECT_EQ(gHeadTrack.fixedCamera, 1);
    EXPECT_EQ(gHeadTrackCalibration.vertices[0].x, before.x);

    // The argument picks the set of defaults: 7 and 0 give the last vertex a different y.
    HeadTrack_SetDefaultCalibration(7);
    EXPECT_FLOAT_EQ(gHeadTrackCalibration.vertices[3].y, -1.307127f);
    HeadTrack_SetDefaultCalibration(0);
    EXPECT_FLOAT_EQ(gHeadTrackCalibration.vertices[3].y, -1.16f);
}

TEST_F(HeadTrackTest, EditingStartsTheEditorWithThePathAsItsOnlyArgument) {
    // A save folder whose name a shell would split and expand.
    gSaveDir = dir.Path() + "/my saves; $(touch pwned) `x`";
    ASSERT_EQ(mkdir(gSaveDir.c_str(), 0755), 0);
    const std::string script = dir.Path() + "/editor.sh";
    const std::string out = dir.Path() + "/args.txt";
    // The script records how many arguments it got and the first of them. A path split at its
    // spaces would give a count above 1.
    WriteAll(script, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + out + "'\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    const char* oldVisual = std::getenv("VISUAL");
    // Copied because a later setenv may invalidate the pointer getenv returned.
    const std::string saved = oldVisual ? oldVisual : "";
    setenv("VISUAL", script.c_str(), 1);

    ASSERT_EQ(HeadTrack_EditCalibrationFile(), 1);
    std::string args;
    // The editor runs as a separate process, so its output is awaited for up to 500 * 10 ms, or
    // five seconds.
    for (int k = 0; k < 500 && args.empty(); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        args = ReadAll(out);
    }
    EXPECT_EQ(args, "1|" + SaveFile(kHeadTrackCalibrationFile));
    // If a shell had expanded the folder name, touch would have made this file in the temporary
    // folder or in the working directory.
    EXPECT_EQ(access((dir.Path() + "/pwned").c_str(), F_OK), -1);
    EXPECT_EQ(access("pwned", F_OK), -1);

    setenv("VISUAL", (dir.Path() + "/no such editor").c_str(), 1);
    EXPECT_EQ(HeadTrack_EditElevationFile(), 0);
    // The old pointer is tested for null and not read. A variable that was not set must be removed
    // again, since an empty value is not the same as none.
    if (oldVisual) {
        setenv("VISUAL", saved.c_str(), 1);
    } else {
        unsetenv("VISUAL");
    }
}

// Multiplies a row vector by the matrix without dividing by w. Callers that project ask for w and
// divide themselves.
CVector3 TransformRow(const CVector3& p, const CMatrix4& m, float* w = nullptr) {
    const float x = p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12];
    const float y = p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13];
    const float z = p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14];
    if (w) *w = p.x * m.m[3] + p.y * m.m[7] + p.z * m.m[11] + m.m[15];
    return {x, y, z};
}

CVector3 Unit(CVector3 v) {
    v.Normalize();
    return v;
}

TEST_F(HeadTrackTest, OffAxisViewLooksThroughTheDisplay) {
    HeadTrack_ComputeCalibration();
    const DisplayGeometry& g = gDisplayGeometry;
    // An eye on the table display's normal maps onto the display's own normal.
    const CVector3 nR = Unit((g.R[2] - g.R[0]).Cross(g.R[1] - g.R[0]));
    // R[1] and R[2] are opposite corners, both reached by an edge from R[0], so their midpoint is
    // the display's centre.
    const CVector3 cR = (g.R[1] + g.R[2]) * 0.5f;
    const CVector3 onAxis = cR - nR * 3000.0f;
    const CVector3 corners[4] = {g.S[0], g.S[1], g.S[2], g.S[1] + (g.S[2] - g.S[0])};

    CMatrix4 viewT, projectionT, view, projection;
    // The view and projection come back transposed and are turned round here, because TransformRow
    // expects row-vector matrices. The lambda returns void, as ASSERT_EQ requires.
    auto build = [&](const CVector3& eye) {
        ASSERT_EQ(HeadTrack_BuildOffAxisView(&eye, &viewT, &projectionT, 0.0f, 15000.0f), 1);
        Matrix4Transpose(&viewT, &view);
        Matrix4Transpose(&projectionT, &projection);
    };
    // Wherever the eye is, the display's corners land on the picture's edges, the nearest corner on
    // the near plane (depth 1: depth is reversed), and the far plane lies 40,000 units beyond the
    // farthest corner (depth 0).
    auto expectFrustumOnTheDisplay = [&](const char* eye) {
        SCOPED_TRACE(eye);
        // The starting extremes lie outside the expected range of -1 to 1, so the first corner
        // replaces them.
        float minX = 9, maxX = -9, minY = 9, maxY = -9, maxDepth = -9, zNear = 0, zFar = 0;
        for (int i = 0; i < 4; ++i) {
            const CVector3 v = TransformRow(corners[i], view);
            float w = 0.0f;
            const CVector3 clip = TransformRow(v, projection, &w);
            minX = std::fmin(minX, clip.x / w), maxX = std::fmax(maxX, clip.x / w);
            minY = std::fmin(minY, clip.y / w), maxY = std::fmax(maxY, clip.y / w);
            maxDepth = std::fmax(maxDepth, clip.z / w);
            zNear = i == 0 ? v.z : std::fmin(zNear, v.z);
            zFar = i == 0 ? v.z : std::fmax(zFar, v.z);
        }
        EXPECT_NEAR(minX, -1.0f, 1e-3f);
        EXPECT_NEAR(maxX, 1.0f, 1e-3f);
        EXPECT_NEAR(minY, -1.0f, 1e-3f);
        EXPECT_NEAR(maxY, 1.0f, 1e-3f);
        EXPECT_NEAR(maxDepth, 1.0f, 1e-4f);
        // depth = n (z - f) / ((n - f) z): the near plane's z is what m[14] / (1 - m[10]) gives, the
        // far plane's what -m[14] / m[10] gives.
        EXPECT_NEAR(projection.m[14] / (1.0f - projection.m[10]), zNear, 0.05f);
        EXPECT_NEAR(-projection.m[14] / projection.m[10], zFar + 40000.0f, 1.0f);
        float w = 0.0f;
        const CVector3 atFar = TransformRow({0.0f, 0.0f, zFar + 40000.0f}, projection, &w);
        EXPECT_NEAR(atFar.z / w, 0.0f, 1e-5f);
    };

    build(onAxis);
    // m[8] and m[9] carry the frustum's sideways and vertical lean, which vanish when the eye
    // faces the centre. With m[11] at 1, w is the view-space depth.
    EXPECT_NEAR(projection.m[8] / projection.m[0], 0.0f, 1e-3f);
    EXPECT_NEAR(projection.m[9] / projection.m[5], 0.0f, 1e-3f);
    EXPECT_EQ(projection.m[11], 1.0f);
    expectFrustumOnTheDisplay("on the axis");

    // Sideways, the frustum leans to the other side.
    CVector3 left = onAxis, right = onAxis;
    left.x -= 500.0f, right.x += 500.0f;
    build(left);
    const float leanLeft = projection.m[8];
    expectFrustumOnTheDisplay("left");
    build(right);
    const float leanRight = projection.m[8];
    expectFrustumOnTheDisplay("right");
    EXPECT_LT(leanLeft * leanRight, 0.0f);

    // The camera matrix undoes the depth squash, which leaves the display plane in place.
    CMatrix4 camera;
    HeadTrack_GetCameraMatrix(&camera);
    const CVector3 centre = (g.S[1] + g.S[2]) * 0.5f;
    const CVector3 kept = TransformRow(centre, camera);
    EXPECT_NEAR((kept - centre).Length(), 0.0f, 0.05f);
    const CVector3 off = centre + Unit((g.S[2] - g.S[0]).Cross(g.S[1] - g.S[0])) * 900.0f;
    EXPECT_NEAR((TransformRow(off, camera) - centre).Length(), 1600.0f, 0.5f); // 900 / 0.5625
}

TEST_F(HeadTrackTest, HeadTrackedViewReplacesTheCameraMatrices) {
    StartWithTracker();
    gHeadTrack.enabled = 1;
    tracker.setStatus(3);
    Camera_SetScreenProjection(1.0f, 1.0f, 1.0f, 50000.0f);
    rec::gViewCalls = rec::gProjectionCalls = 0;
    // Taken as a baseline, since loading and updating may already have stepped the tracker.
    const int32_t steps = tracker.stepCalls();
    Camera_UpdateMatrices();
    EXPECT_EQ(rec::gViewCalls, 2);
    EXPECT_EQ(rec::gProjectionCalls, 2);
    EXPECT_EQ(tracker.stepCalls(), steps + 1);
    EXPECT_EQ(gFaceTracker.trackerStatus, 3);

    // With tracking off, a camera update sets the view once, not twice, so the count goes from 2
    // to 3.
    HeadTrack_Update(0);
    Camera_UpdateMatrices();
    EXPECT_EQ(rec::gViewCalls, 3);
}

TEST_F(HeadTrackTest, OverlayShowsTheCalibrationStepAndTheTrackerStatus) {
    // No calibration running: nothing drawn, the 2D mode as it was.
    HeadTrack_DrawDebugText();
    for (const std::string& call : rec::Take()) {
        EXPECT_EQ(call.find("rect"), std::string::npos) << call;
        EXPECT_EQ(call.find("text"), std::string::npos) << call;
    }
    EXPECT_EQ(rec::gMode2D, 1);

    gHeadTrack.calibrationStep = 1;
    gFaceTracker.trackerStatus = 1;
    HeadTrack_DrawDebugText();
    std::vector<std::string> calls = rec::Take();
    // Captures calls by reference, so it searches the newest batch after each reassignment below.
    auto has = [&](const std::string& call) {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    };
    EXPECT_TRUE(has("style 79"));
    EXPECT_TRUE(has("text 50 250 Tracking: OK"));
    EXPECT_TRUE(has("rect 45 250 140 25"));
    // For a picture of 1920 by 1080 and L = 20: 1920 / 4 = 480, 486 - 94 + 40 = 432, and 108 + 40
    // = 148.
    EXPECT_TRUE(has("rect 480 432 960 148")); // W/4, 0.45H - 94 + 2L, W/2, 0.1H + 2L
    EXPECT_TRUE(has("text 960 446 Calibration 1\n\nPosition Head 2ft Above Red Dot\nand\npress Run button."));
    // The marker is 64 units square and centred on its point, here the picture corner (0, 1080).
    EXPECT_TRUE(has("rect -32 1048 64 64"));
    EXPECT_TRUE(has("fill 255 0 0"));
    EXPECT_EQ(calls.back(), "mode 1");

    gFaceTracker.trackerStatus = 0;
    // Losing the tracker shows at the sixtieth draw in a row; the 59 before it must still say OK,
    // so short dropouts do not make the text flicker.
    for (int k = 0; k < 59; ++k) {
        HeadTrack_DrawDebugText();
        calls = rec::Take();
        ASSERT_TRUE(has("text 50 250 Tracking: OK")) << k;
    }
    HeadTrack_DrawDebugText();
    calls = rec::Take();
    EXPECT_TRUE(has("text 50 250 Tracking: Not OK"));

    gHeadTrack.calibrationStep = 3;
    gFaceTracker.trackerStatus = 2;
    HeadTrack_DrawDebugText();
    calls = rec::Take();
    EXPECT_TRUE(has("rect 45 275 140 25")); // as wide as the status box
    EXPECT_TRUE(has("text 50 275 Warning more than one body detected!"));
    // Centred on (960, 719.28): the middle of the width and 0.666 of the height.
    EXPECT_TRUE(has("rect 928 687.28 64 64"));
}

} // namespace head_track_test
