/*
 * Checks how a plain library name becomes a path in the library folder, and that a library opened
 * from there hands out its entry points. The folder is set for the process, not per call, so it
 * must be set before a path is asked for or a library opened.
 */
#include "host/DynLib.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace dyn_lib_test {

class DynLibTest : public ::testing::Test {
protected:
    // Puts the default folder back even when an ASSERT ends a test early.
    void TearDown() override { DynLib_SetFolder(nullptr); }
};

TEST_F(DynLibTest, LibrariesAreNamedByPlainNamesInTheLibraryFolder) {
    char path[PATH_MAX];
    DynLib_SetFolder("/opt/game");
    ASSERT_EQ(DynLib_PathOf("LumenorFaceTrackerKV2.dll", path, sizeof path), 1);
    EXPECT_STREQ(path, "/opt/game/libLumenorFaceTrackerKV2.so");
    ASSERT_EQ(DynLib_PathOf("VantorDLL", path, sizeof path), 1);
    EXPECT_STREQ(path, "/opt/game/libVantorDLL.so");

    for (const char* bad : {"", "../evil", "sub/lib", "a\\b", ".hidden", "name with blank", "x;y"})
        EXPECT_EQ(DynLib_PathOf(bad, path, sizeof path), 0) << bad;
    // "/opt/game/libFine.so" needs 21 bytes with its closing zero; 10 are offered.
    EXPECT_EQ(DynLib_PathOf("Fine", path, 10), 0); // does not fit
    EXPECT_EQ(DynLib_Open("../evil"), nullptr);

    // The program's own folder by default.
    DynLib_SetFolder(nullptr);
    ASSERT_EQ(DynLib_PathOf("Tracker", path, sizeof path), 1);
    EXPECT_EQ(path[0], '/');
    EXPECT_NE(std::string(path).find("/tests/libTracker.so"), std::string::npos) << path;
}

TEST_F(DynLibTest, OpensTheTestLibraryAndResolvesItsEntryPoints) {
    DynLib_SetFolder(PB_TEST_LIBS_DIR);
    DynLib* lib = DynLib_Open("LumenorFaceTrackerKV2");
    ASSERT_NE(lib, nullptr);
    auto step = reinterpret_cast<int32_t (*)()>(DynLib_Symbol(lib, "lmft_step"));
    ASSERT_NE(step, nullptr);
    auto setStatus = reinterpret_cast<void (*)(int32_t)>(DynLib_Symbol(lib, "fake_lmft_set_status"));
    ASSERT_NE(setStatus, nullptr);
    // One entry point sets what the other returns, so both work on the same loaded library.
    setStatus(5);
    EXPECT_EQ(step(), 5);
    setStatus(0);
    EXPECT_EQ(DynLib_Symbol(lib, "no_such_entry"), nullptr);
    DynLib_Close(lib);

    DynLib_SetFolder("/nonexistent-folder");
    EXPECT_EQ(DynLib_Open("LumenorFaceTrackerKV2"), nullptr);
}

} // namespace dyn_lib_test
