/*
 * Pins down the lookup of texts by array number and entry, in the language slot that
 * gLanguageIndex selects. The fixture sends debug output into mTrace, so a test can tell a silent
 * null from one that also reports. An entry past a valid array's end gives null and a message,
 * while an array number out of range gives null alone. Language and coin door source are global
 * state, so the fixture puts them back around each test.
 */
#include "engine/LocalisedStrings.h"
#include "host/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>

namespace localised_strings_test {

const char kOutOfRange[] =
    "Trying to access a string outside array size. Check function GetStringArraySize to "
    "make sure it has correct array size!!!\n";

class LocalisedStringsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLanguageIndex = 0;
        // The sink writes through a pointer to mTrace, so TearDown must remove it before the
        // fixture is destroyed.
        Host_SetDebugOutputSink([](const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &mTrace);
    }
    void TearDown() override {
        Host_SetDebugOutputSink(nullptr, nullptr);
        SetCoinDoorTypeSource(nullptr);
        gLanguageIndex = 0;
    }
    std::string mTrace;
};

TEST_F(LocalisedStringsTest, SizesOfTheArrays) {
    // The position is the array number: array 17 has 1 entry, array 35 has 24, so entry 23 is its
    // last.
    const int sizes[kStringArrayCount] = {6, 202, 118, 107, 5,  7,  7,  28, 20, 4,  2,  61, 6,
                                          3, 7,   4,   39,  1,  15, 40, 10, 4,  2,  50, 16, 4,
                                          7, 52,  58,  55,  71, 37, 62, 3,  9,  24, 4};
    for (int a = 0; a < kStringArrayCount; ++a) {
        EXPECT_EQ(GetStringArraySize(a), sizes[a]) << a;
        // Every entry of the five language slots gives a text.
        for (int i = 0; i < sizes[a]; ++i) EXPECT_NE(GetStringArray(a, i), nullptr) << a << "/" << i;
    }
    EXPECT_EQ(GetStringArraySize(37), 0);
    EXPECT_EQ(GetStringArraySize(-1), 0);
    EXPECT_TRUE(mTrace.empty());
}

TEST_F(LocalisedStringsTest, KnownTexts) {
    EXPECT_STREQ(GetStringArray(17, 0), "LOCKED");
    EXPECT_STREQ(GetStringArray(0, 3), "German");
    EXPECT_STREQ(GetStringArray(1, 19), "Quit");
    EXPECT_STREQ(GetStringArray(1, 24), "On");
    EXPECT_STREQ(GetStringArray(2, 0), "NONE");
    EXPECT_STREQ(GetStringArray(16, 33), "Flipper Control");
    EXPECT_STREQ(GetStringArray(32, 58), "Gold");
    EXPECT_STREQ(GetStringArray(35, 6), "12x");
    EXPECT_NE(GetStringArray(35, 23), nullptr);
    EXPECT_TRUE(mTrace.empty());
}

TEST_F(LocalisedStringsTest, OutOfRangeAndMissing) {
    EXPECT_EQ(GetStringArray(17, 1), nullptr);
    EXPECT_EQ(mTrace, kOutOfRange);
    mTrace.clear();
    EXPECT_EQ(GetStringArray(35, 24), nullptr);
    EXPECT_EQ(mTrace, kOutOfRange);
    mTrace.clear();
    EXPECT_EQ(GetStringArray(1, -1), nullptr);
    EXPECT_EQ(mTrace, kOutOfRange);
    mTrace.clear();
    EXPECT_EQ(GetStringArray(37, 0), nullptr);
    EXPECT_EQ(GetStringArray(-5, 0), nullptr);
    EXPECT_TRUE(mTrace.empty());
}

TEST_F(LocalisedStringsTest, LanguageSlots) {
    gLanguageIndex = 3;
    EXPECT_STREQ(GetStringArray(1, 24), "On");
    gLanguageIndex = 6;
    EXPECT_EQ(GetStringArray(1, 0), nullptr);
    EXPECT_NE(GetStringArray(2, 1), nullptr); // the table titles fill the extra slots
    gLanguageIndex = 9;
    EXPECT_EQ(GetStringArray(1, 0), nullptr);
}

TEST_F(LocalisedStringsTest, OperatorHelpFollowsTheCoinDoorType) {
    static int sType = 0;
    // The lambda captures nothing and can read sType only because that is static.
    SetCoinDoorTypeSource([] { return sType; });
    for (int type : {0, 1, 2, 3, 4, 5, -1}) {
        sType = type;
        EXPECT_NE(GetStringArray(33, 2), nullptr) << type;
    }
    // Array 33 has 3 entries, so 3 is the first index past its end.
    EXPECT_EQ(GetStringArray(33, 3), nullptr);
    EXPECT_EQ(mTrace, kOutOfRange);
}

} // namespace localised_strings_test
