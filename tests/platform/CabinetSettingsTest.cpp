/*
 * Checks the cabinet settings in three parts: loading the vendor library and passing it events,
 * saving and loading the solenoid and lamp maps of a table, and saving and loading the screen
 * rectangles. The settings object, the library record and gTableId are shared by the whole
 * process, so the fixture resets them around each test. File names are relative, and the fixture's
 * temporary folder is the working folder they resolve against.
 */
#include "engine/FileIO.h"
#include "host/DynLib.h"
#include "platform/CabinetSettings.h"
#include "platform/Direct3DBase.h"
#include "platform/RunLoop.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

namespace cabinet_settings_test {

class CabinetSettingsTest : public testing::Test {
protected:
    // The settings are a single shared instance, so they are put back to their defaults here.
    // Otherwise values loaded by one test would be seen by the next.
    void SetUp() override {
        mDir.Enter();
        SysFile_SetStarted(1);
        *CabinetSettings::Instance() = CabinetSettings();
    }
    void TearDown() override {
        FreeVendorLibrary();
        DynLib_SetFolder(nullptr);
        gTableId = 0;
    }
    TempDir mDir;
};

TEST_F(CabinetSettingsTest, MissingLibraryLeavesEveryEntryPointNull) {
    // The temporary folder is empty, so the library cannot be found there and loading answers 0.
    DynLib_SetFolder(mDir.Path().c_str());
    EXPECT_EQ(LoadVendorLibrary(), 0);
    EXPECT_EQ(gCabinetLibrary.handle, nullptr);
    EXPECT_EQ(gCabinetLibrary.solenoidEvent, nullptr);
    EXPECT_EQ(gCabinetLibrary.lampEvent, nullptr);
    EXPECT_EQ(gCabinetLibrary.switchEvent, nullptr);
    EXPECT_EQ(gCabinetLibrary.tableLoadedEvent, nullptr);
    EXPECT_EQ(gCabinetLibrary.tableUnloadedEvent, nullptr);
}

TEST_F(CabinetSettingsTest, LoadedLibraryReceivesTheEvents) {
    DynLib_SetFolder(PB_TEST_LIBS_DIR);
    ASSERT_EQ(LoadVendorLibrary(), 1);
    // This is a reference to the global record, so its pointers turn null too once the library is
    // freed.
    const CabinetVendorLibrary& l = gCabinetLibrary;
    ASSERT_NE(l.solenoidEvent, nullptr);
    ASSERT_NE(l.lampEvent, nullptr);
    ASSERT_NE(l.switchEvent, nullptr);
    ASSERT_NE(l.tableLoadedEvent, nullptr);
    ASSERT_NE(l.tableUnloadedEvent, nullptr);
    // These two functions exist for the test: one empties the library's record of events, the
    // other returns it as text, one line for an event in call order. The text must be compared
    // before FreeVendorLibrary, because the function goes with the library.
    auto reset = reinterpret_cast<void (*)()>(DynLib_Symbol(l.handle, "vantor_test_reset"));
    auto events = reinterpret_cast<const char* (*)()>(DynLib_Symbol(l.handle, "vantor_test_events"));
    ASSERT_TRUE(reset && events);
    reset();
    l.tableLoadedEvent(12);
    l.solenoidEvent(12, 7, 1);
    l.lampEvent(12, 33, 32);
    l.lampEvent(12, 33, 0);
    l.switchEvent(12, 15, 1);
    l.tableUnloadedEvent(12);
    EXPECT_STREQ(events(),
                 "loaded 12\nsolenoid 12 7 1\nlamp 12 33 32\nlamp 12 33 0\nswitch 12 15 1\nunloaded 12\n");

    FreeVendorLibrary();
    EXPECT_EQ(gCabinetLibrary.handle, nullptr);
    EXPECT_EQ(gCabinetLibrary.solenoidEvent, nullptr);
    EXPECT_EQ(gCabinetLibrary.tableUnloadedEvent, nullptr);
}

TEST_F(CabinetSettingsTest, TableMapRoundTripsThroughItsFile) {
    ASSERT_EQ(mkdir("Dev", 0755), 0);
    CabinetSettings* s = CabinetSettings::Instance();
    for (int i = 0; i < kCabinetMapEntries; ++i) {
        // The values vary with the index, so entries that are swapped, shifted or skipped fail the
        // comparison. The masks keep the first number within 0 to 1023.
        s->mSolenoids[i] = SolenoidMapEntry{uint32_t(i) & 0x3FF, uint32_t(100 + i), 0.5f + i};
        s->mLamps[i] = LampMapEntry{uint32_t(i * 3) & 0x3FF, uint32_t(i), 0.25f * i,
                                    0xFF00FF00u + uint32_t(i), uint32_t(i % 6)};
    }
    // The id becomes part of the file name: 12 gives VantorTable12.dat.
    gTableId = 12;
    EXPECT_EQ(s->SaveTableMap(), 1);
    struct stat st {};
    ASSERT_EQ(stat("Dev/VantorTable12.dat", &st), 0);
    EXPECT_EQ(st.st_size, 2144);

    // The copy is kept and the live settings reset, so matching maps can only have come from the
    // file.
    const CabinetSettings saved = *s;
    *s = CabinetSettings();
    EXPECT_EQ(s->LoadTableMap(), 1);
    EXPECT_EQ(std::memcmp(s->mSolenoids, saved.mSolenoids, sizeof saved.mSolenoids), 0);
    EXPECT_EQ(std::memcmp(s->mLamps, saved.mLamps, sizeof saved.mLamps), 0);

    // A save cut short keeps the old file.
    s->mLamps[3].colour = 77;
    {
        // 1,000 bytes is less than the 2,144 the map needs, so the write fails partway and the
        // save answers 0. The braces confine the limit to this save.
        FileSizeLimit limit(1000);
        EXPECT_EQ(s->SaveTableMap(), 0);
    }
    // 0 is neither the unsaved 77 nor the saved colour, so the comparison fails both if the load
    // does nothing and if the failed save reached the file.
    s->mLamps[3].colour = 0;
    EXPECT_EQ(s->LoadTableMap(), 1);
    EXPECT_EQ(std::memcmp(s->mLamps, saved.mLamps, sizeof saved.mLamps), 0);

    // Another table's file is missing: the maps stay as they are.
    gTableId = 13;
    // A missing file also answers 1, so the result does not tell whether anything was loaded.
    EXPECT_EQ(s->LoadTableMap(), 1);
    EXPECT_EQ(std::memcmp(s->mSolenoids, saved.mSolenoids, sizeof saved.mSolenoids), 0);
}

TEST_F(CabinetSettingsTest, WindowsFileReplacesTheDefaultRectangles) {
    CabinetSettings* s = CabinetSettings::Instance();
    // Without the file the defaults stay and reach the window placement.
    EXPECT_EQ(s->LoadWindows(), 1);
    EXPECT_EQ(Direct3DBase_GetScreenRects()[0][3], 1920.0f);
    EXPECT_EQ(Direct3DBase_GetScreenRects()[2][2], 1280.0f);

    ASSERT_EQ(mkdir("Dev", 0755), 0);
    s->mScreens[1][0] = 1080.0f;
    s->mScreens[2][3] = 600.0f;
    EXPECT_EQ(s->SaveWindows(), 1);
    struct stat st {};
    ASSERT_EQ(stat("Dev/VantorWindows.dat", &st), 0);
    // Three rectangles of four 4-byte floats: 3 * 4 * 4 = 48.
    EXPECT_EQ(st.st_size, 48);
    *s = CabinetSettings();
    s->LoadWindows();
    EXPECT_EQ(s->mScreens[1][0], 1080.0f);
    EXPECT_EQ(s->mScreens[2][3], 600.0f);
    // Loading also hands the rectangles on to the window placement, not just to the settings.
    EXPECT_EQ(Direct3DBase_GetScreenRects()[1][0], 1080.0f);
    EXPECT_EQ(s->mScreens[0][3], 1920.0f);
}

} // namespace cabinet_settings_test
