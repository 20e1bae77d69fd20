/*
 * Checks that light sets survive a trip through their text file, that they can be found, applied,
 * blended and replaced, and that glare rows fill in their star definitions. MakeSet gives the sets
 * predictable numbers, so a file or a blend can be compared value by value. Applying and blending
 * write to a global light block, which the tests read back. The fixture keeps a resource heap open
 * around the tests that load files.
 */
#include "engine/FileIO.h"
#include "platform/CPCLighting.h"
#include "platform/GlareDef.h"
#include "support/BitmapFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace cpc_lighting_test {

// Fills the 36 floats of a light block as one flat array. The step of 0.013 is finer than the two
// decimals of the file, so rounding shows: with base 0.5 the values -0.5, -0.487, -0.474 and
// -0.461 are written as -0.50, -0.49, -0.47 and -0.46.
LightSet MakeSet(const char* name, float base) {
    LightSet s{};
    float* v = reinterpret_cast<float*>(&s.lights);
    for (int i = 0; i < 36; ++i) v[i] = base + 0.013f * static_cast<float>(i) - 1.0f;
    // One byte less than the field is copied, and the set starts zeroed, so a long name is cut but
    // still ends in a null.
    std::strncpy(s.name, name, sizeof s.name - 1);
    return s;
}

// Gives the value expected back from the file, which holds two decimals.
float Round2(float v) {
    return std::round(v * 100.0f) / 100.0f;
}

bool SameBlock(const LightBlock& a, const LightBlock& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Nine rows of four values.
std::string Rows(int count) {
    std::string t;
    for (int i = 0; i < count; ++i) t += "\t1.0, 2.0, 3.0, 4.0\n";
    return t;
}

// The light-set files are read into the current heap.
class CPCLightingTest : public testing::Test {
protected:
    // Opened before the test body and closed after its locals are gone, so whatever a test loads
    // has a heap for as long as it runs.
    ResourceHeapScope mHeap;
};

TEST_F(CPCLightingTest, SavedSetsReadBackRoundedToTwoDecimals) {
    TempDir dir;
    dir.Enter();
    SysFile_SetStarted(1);
    CPCLighting lighting;
    LightSet a = MakeSet("Evening", 0.5f), b = MakeSet("NightBlue", -0.25f);
    lighting.AddLightSet(&a);
    lighting.AddLightSet(&b);
    ASSERT_EQ(lighting.SaveLightSets("LightSets.txt"), 1);

    const std::string text = dir.Read("LightSets.txt");
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // text begins with these words.
    EXPECT_EQ(
        text.rfind(
            "//Light Sets\n\nTable = LightSet:Evening\n\t-0.50, -0.49, -0.47, -0.46\t  //\tambient_red", 0),
        0u)
        << text;
    EXPECT_NE(text.find(";\t// position, not direction\nTableEnd = LightSet:NightBlue\n\n"),
              std::string::npos);

    CPCLighting loaded;
    // Shows that loading with 0 as the second argument throws away what was there; with 1, further
    // down, the new sets are added.
    LightSet stale = MakeSet("stale", 0.0f);
    loaded.AddLightSet(&stale);
    EXPECT_EQ(loaded.LoadLightSets("LightSets.txt", 0), 2);
    ASSERT_EQ(loaded.GetLightSetCount(), 2);
    for (int s = 0; s < 2; ++s) {
        const LightSet& original = s == 0 ? a : b;
        const LightSet* read = loaded.GetLightSet(s);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->name, original.name);
        const float* want = reinterpret_cast<const float*>(&original.lights);
        const float* got = reinterpret_cast<const float*>(&read->lights);
        for (int i = 0; i < 36; ++i) EXPECT_NEAR(got[i], Round2(want[i]), 1e-5f) << s << " " << i;
    }
    // Appending keeps what is there.
    EXPECT_EQ(loaded.LoadLightSets("LightSets.txt", 1), 2);
    EXPECT_EQ(loaded.GetLightSetCount(), 4);

    // A save that cannot be written answers 0.
    EXPECT_EQ(lighting.SaveLightSets("Missing/LightSets.txt"), 0);
}

TEST_F(CPCLightingTest, ReadingStopsAtATableWithoutNineRows) {
    TempDir dir;
    dir.Enter();
    const std::string name32(32, 'n');
    // Three tables: a complete one whose name is too long, one with eight rows, and a complete one
    // behind it. Reading ends at the short table, so 1 is the answer and "After" is never reached.
    dir.Write("sets.txt", "Table = LightSet:" + name32 + "\n" + Rows(9) + "TableEnd = LightSet:" + name32 +
                              "\n"
                              "Table = LightSet:Short\n" +
                              Rows(8) +
                              "TableEnd = LightSet:Short\n"
                              "Table = LightSet:After\n" +
                              Rows(9) + "TableEnd = LightSet:After\n");
    CPCLighting lighting;
    EXPECT_EQ(lighting.LoadLightSets("sets.txt", 0), 1);
    ASSERT_EQ(lighting.GetLightSetCount(), 1);
    // A 32-character name does not fit: the set loads without a name.
    EXPECT_STREQ(lighting.GetLightSet(0)->name, "");
    EXPECT_EQ(lighting.GetLightSet(0)->lights.specularPosition[3], 4.0f);

    // A file that cannot be opened still empties the list, because the sets are not to be
    // appended.
    EXPECT_EQ(lighting.LoadLightSets("missing.txt", 0), 0);
    EXPECT_EQ(lighting.GetLightSetCount(), 0);
}

TEST_F(CPCLightingTest, ApplyFindAndBlend) {
    CPCLighting lighting;
    LightSet day = MakeSet("Day", 1.0f);
    // Prepared for the blend below, where a light with alpha 0 contributes no colour.
    day.lights.light2Colour[3] = 0.0f;
    lighting.AddLightSet(&day);
    LightSet other = MakeSet("Other", 2.0f);
    lighting.AddLightSet(&other);

    // Names are compared without regard to case. A name that is not found gives -1, and applying
    // it gives 0.
    EXPECT_EQ(lighting.IndexOfLightSet("dAY"), 0);
    EXPECT_EQ(lighting.IndexOfLightSet("Dusk"), -1);
    EXPECT_EQ(lighting.ApplyLightSetByName("Dusk"), 0);
    EXPECT_EQ(lighting.GetLightSetByName("other")->lights.ambient[0], other.lights.ambient[0]);

    EXPECT_EQ(lighting.ApplyLightSetByName("other"), 1);
    EXPECT_TRUE(SameBlock(gActiveLightBlock, other.lights));
    EXPECT_TRUE(SameBlock(gLastAppliedLightBlock, other.lights));
    // The indices just outside the two sets apply the default block and still answer 1. The last
    // applied block keeps the set chosen before, so the two globals differ from here on.
    for (int index : {-1, 2}) {
        EXPECT_EQ(lighting.ApplyLightSet(index), 1);
        EXPECT_TRUE(SameBlock(gActiveLightBlock, kDefaultLightBlock)) << index;
        EXPECT_TRUE(SameBlock(gLastAppliedLightBlock, other.lights)) << index;
    }

    // Light 2's alpha is 0: blending the set with itself keeps the light black.
    EXPECT_EQ(lighting.BlendLightSets(0, 0, 0.5f), 1);
    EXPECT_EQ(gActiveLightBlock.light2Colour[0], 0.0f);
    EXPECT_EQ(gActiveLightBlock.light2Colour[2], 0.0f);
    // Light 1 is not switched off, so blending a set with itself returns its own colour: 0.5 of it
    // plus 0.5 of it.
    EXPECT_FLOAT_EQ(gActiveLightBlock.light1Colour[0], day.lights.light1Colour[0]);
    // The factor is the share of the second set: 0.25 takes three quarters of set 0 and one
    // quarter of set 1.
    EXPECT_EQ(lighting.BlendLightSets(0, 1, 0.25f), 1);
    EXPECT_FLOAT_EQ(gActiveLightBlock.ambient[1],
                    0.75f * day.lights.ambient[1] + 0.25f * other.lights.ambient[1]);

    // GetLightSet hands out a copy that the next call overwrites; SetLightSet replaces a set.
    LightSet* copy = lighting.GetLightSet(0);
    ASSERT_NE(copy, nullptr);
    // Both calls return the same address, so the pointer taken for set 0 now shows "Other". Copy a
    // set before asking for another.
    EXPECT_EQ(lighting.GetLightSet(1), copy);
    EXPECT_STREQ(copy->name, "Other");
    EXPECT_EQ(lighting.GetLightSet(2), nullptr);
    LightSet replaced = MakeSet("Replaced", 3.0f);
    EXPECT_EQ(lighting.SetLightSet(1, replaced), 2);
    EXPECT_STREQ(lighting.GetLightSet(1)->name, "Replaced");
    // Index 2 is one past the end: nothing is replaced or added, and the answer is the unchanged
    // count, as it was for the valid index.
    EXPECT_EQ(lighting.SetLightSet(2, replaced), 2);
    EXPECT_EQ(lighting.GetLightSetCount(), 2);
    lighting.ClearLightSets();
    EXPECT_EQ(lighting.GetLightSetCount(), 0);
}

// The base class stores nothing, yet applying and saving answer 1. A caller cannot tell from those
// answers that a real implementation is behind the interface.
TEST_F(CPCLightingTest, InterfaceDefaultsAnswerConstants) {
    ILighting base;
    LightSet s = MakeSet("x", 0.0f);
    base.AddLightSet(&s);
    EXPECT_EQ(base.GetLightSetCount(), 0);
    EXPECT_EQ(base.ApplyLightSet(0), 1);
    EXPECT_EQ(base.GetLightSet(0), nullptr);
    EXPECT_EQ(base.IndexOfLightSet("x"), -1);
    EXPECT_EQ(base.LoadLightSets("anything", 0), 0);
    EXPECT_EQ(base.SaveLightSets("anything"), 1);
}

TEST(GlareDefTest, RowsSelectTheirStarDefinitions) {
    GlareDef g{};
    EXPECT_EQ(g.Init(0), 0);
    EXPECT_STREQ(g.name, "Disable");
    EXPECT_FLOAT_EQ(g.ghostDistortion, 0.01f);
    EXPECT_EQ(g.star.lineCount, 0u);

    // The same object is used again for each row, so Init has to overwrite the star of the row
    // before it. The glare and its star have separate names.
    EXPECT_EQ(g.Init(5), 0);
    EXPECT_STREQ(g.name, "Spectral Cross Filter");
    EXPECT_FLOAT_EQ(g.starLuminance, 1.8f);
    EXPECT_FLOAT_EQ(g.starInclination, 1.2217305f);
    EXPECT_STREQ(g.star.name, "CrossFilter");
    ASSERT_EQ(g.star.lineCount, 4u);
    EXPECT_FLOAT_EQ(g.star.lines[1].angle, 90.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(g.star.lines[3].attenuation, 0.95f);
    EXPECT_EQ(g.star.rotation, 1);
    EXPECT_FLOAT_EQ(g.star.chromatic[4][2], 1.0f);

    // Snow cross: six lines, the inclination not added to the angles.
    EXPECT_EQ(g.Init(6), 0);
    ASSERT_EQ(g.star.lineCount, 6u);
    EXPECT_FLOAT_EQ(g.star.inclination, 0.34906584f);
    EXPECT_FLOAT_EQ(g.star.lines[1].angle, 60.0f * 0.017453292f);
    // Sunny cross: the first attenuation of the row, not the second.
    EXPECT_EQ(g.Init(9), 0);
    EXPECT_EQ(g.star.lineCount, 8u);
    EXPECT_FLOAT_EQ(g.star.lines[7].attenuation, 0.88f);

    EXPECT_EQ(g.Init(12), 0);
    EXPECT_STREQ(g.name, "Spectral Sunny Cross");
}

} // namespace cpc_lighting_test
