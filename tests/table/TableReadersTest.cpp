// The readers of the table definition: the "PBTable" block, the "PBObject" blocks and their
// sub-records, resource references.

#include "TableFixture.h"

#include "emu/core/EmuHooks.h"
#include "platform/ILighting.h"
#include "platform/PostFx.h"
#include "table/PBDilData.h"

#include <cmath>
#include <functional>

namespace table_readers_test {

using namespace table_test;

// Names match by exact case and unknown ones give -1. "B" has an index of its own so that a test
// can tell whether a one-letter word was looked up as a name, which would give 9, or taken as a
// count.
class FakeLighting : public ILighting {
public:
    int32_t IndexOfLightSet(const char* name) override {
        if (std::strcmp(name, "Warm") == 0) return 3;
        if (std::strcmp(name, "Cool") == 0) return 5;
        if (std::strcmp(name, "B") == 0) return 9;
        return -1;
    }
    int32_t LoadLightSetsFrom(int32_t rsid, const char* path, int32_t append) override {
        // The id is logged in hexadecimal: resource 3000 with index 0 is 3000 << 16, which prints
        // as BB80000.
        Log("LoadLightSetsFrom %X", unsigned(rsid));
        return 1;
    }
};

// A test passes rows as text to ReadTableBlock or ReadObjectBlock, which wrap them in a section,
// write it out and let the table parse it. The test then looks at the table's fields, at some
// globals, or at the captured trace.
class ReaderTest : public testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapObject), 1);
        // The registry and the lighting pointer are global, so they are set up before a table
        // exists that could use them.
        PBObjects_ClearRegistry();
        Table_SetLighting(&mLighting);
        gLog.clear();
        // These are the names the rows can refer to. TestScripts is already a packed reference:
        // 196608001 is (3000 << 16) + 1, whereas TestTable is a bare resource number.
        mDir.Write("enums.csv", "TestTable, 3000\nLamps, 3000\nTestScripts, 196608001\nFont, 77\n");
        NewTable();
    }
    // A new table with the enum file open (a table closes its enum file when it goes).
    void NewTable() {
        // The old table is deleted before the file is opened again, so its closing cannot hit the
        // new handle. On the first call the pointer is null and the delete does nothing.
        delete mTable;
        mTable = new TestTable;
        ASSERT_NE(mTable, nullptr);
        mTable->mEnumFile = KeyedFile_Open("enums.csv", mDir.Path().c_str());
        ASSERT_GE(mTable->mEnumFile, 0);
    }
    // The table goes first, while its enum file and the lighting are still there. The lighting
    // pointer must then be cleared because mLighting is a member of this fixture and dies with it.
    void TearDown() override {
        delete mTable;
        KeyedFile_CloseAll();
        Table_SetLighting(nullptr);
        CPCHeapManager::GetInstance()->PopHeap();
    }

    // The section read reports success even when a row is refused or a misspelt key ends the
    // reading, so a test has to check fields or the trace to see what happened. The error starts
    // at -1 to prove that the reader writes it.
    void ReadTableBlock(const std::string& rows) {
        TextReader reader(mDir, "Table = PBTable:T\n" + rows + "\nTableEnd = PBTable:T\n");
        ASSERT_TRUE(reader.opened);
        int error = -1;
        EXPECT_EQ(mTable->ReadTableSection(reader.file, "PBTable:T", &error), 1);
        EXPECT_EQ(error, 0);
    }
    // Each call fills the same mObjectDef again from its defaults, so values from the block before
    // do not carry over. The name passed apart from the section title ends up in the definition's
    // name field.
    void ReadObjectBlock(const std::string& rows) {
        TextReader reader(mDir, "Table = PBObject:Thing\n" + rows + "\nTableEnd = PBObject:Thing\n");
        ASSERT_TRUE(reader.opened);
        int error = -1;
        EXPECT_EQ(mTable->ReadObjectSection(reader.file, "PBObject:Thing", "Thing", &error), 1);
        EXPECT_EQ(error, 0);
    }

    TempDir mDir;
    LogCapture mTrace;
    FakeLighting mLighting;
    TestTable* mTable = nullptr;
};

// ---------------------------------------------------------------------------------------------
// PBTable rows
// ---------------------------------------------------------------------------------------------

TEST_F(ReaderTest, TableRowsTagsCaseAndStop) {
    // The row tagged @PC11XB1 counts and the one tagged @XB360 is skipped; otherwise the ball
    // count would be 9. Keys match without regard to case, as "version" shows.
    ReadTableBlock("@PC11XB1, Balls, 3\n@XB360, Balls, 9\nversion, 4\nBals, 5\nTableNum, 8");
    EXPECT_EQ(mTable->mBallCount, 3);
    EXPECT_EQ(mTable->mDefinitionVersion, 4);
    EXPECT_EQ(mTable->mTableNum, 0) << "rows after a misspelt key are not read";

    // The ignored words pass; a row with only some values keeps the others.
    ReadTableBlock("LightLamp, 1, 2\nBalls, 2\nTableNum, 8");
    EXPECT_EQ(mTable->mBallCount, 2);
    EXPECT_FLOAT_EQ(mTable->mBallSizeFactor, 1.0f);
    EXPECT_EQ(mTable->mTableNum, 8);
}

TEST_F(ReaderTest, TableRowValues) {
    struct Case {
        const char* rows;
        std::function<void(const CPBTable&)> check;
    };
    const Case cases[] = {
        {"Balls, 4, 3, 7, 1, 2, 3, 4, 5, 6, 900, 1.5",
         [](const CPBTable& t) {
             // The cells after the ball count are read by position: balls per game, eject
             // solenoid, start point, start velocity, speed limit, size factor.
             EXPECT_EQ(t.mBallsPerGame, 3);
             EXPECT_EQ(t.mTroughEjectSolenoid, 7);
             EXPECT_EQ(V(t.mBallStart), "(1,2,3)");
             EXPECT_EQ(V(t.mBallStartVelocity), "(4,5,6)");
             EXPECT_FLOAT_EQ(t.mBallSpeedLimit, 900.0f);
             EXPECT_FLOAT_EQ(t.mBallSizeFactor, 1.5f);
         }},
        {"Controls, FlipperLeft, 11",
         [](const CPBTable& t) {
             // The flipper buttons are globals, not fields of the table.
             EXPECT_EQ(ButtonIdLeftFlipper, 11);
             EXPECT_EQ(ButtonIdRightFlipper, 0) << "a flipper the row does not name gets switch 0";
         }},
        {"Lamp, 0, 5, -1, 77, 12, Lamps, EmuLamp\nLampCombo, 1, 6, 7, -1, 9, 13, Lamps, EmuCombo",
         [](const CPBTable& t) {
             // A first item of -1 makes the reader take one more cell, the substitute, so 77 goes
             // there and 12 is the second item. The Lamp rows further down have a first item of 1
             // and go straight on to the second.
             const PBLampDef& plain = t.mLampDefs[0].lamps[0];
             EXPECT_EQ(plain.firstItem, -1);
             EXPECT_EQ(plain.substituteFirst, 77);
             EXPECT_EQ(plain.secondItem, 12);
             EXPECT_EQ(plain.group, 3000);
             EXPECT_EQ(plain.kind, kPBLampEmuLamp);
             // Here the cells are lamp 6, second lamp 7, first item -1, combo item 9 and second
             // item 13. The -1 does not shift the columns as it does in a plain Lamp row.
             const PBLampDef& combo = t.mLampDefs[1].lamps[0];
             EXPECT_EQ(combo.secondLamp, 7);
             EXPECT_EQ(combo.firstItem, -1);
             EXPECT_EQ(combo.comboItem, 9) << "a combo row never reads a substitute";
             EXPECT_EQ(combo.secondItem, 13);
         }},
        {"Lamp, 2, 3, 1, 2, Lamps, EmuGI, GIActiveLevel, 4\nLamp, 2, 4, 1, 2, Lamps, EmuGI, Smoothing, 2, "
         "GIActiveLevel, 4",
         [](const CPBTable& t) {
             // In the first row GIActiveLevel follows the lamp kind directly and leaves the level
             // at 0. In the second it comes after a Smoothing pair and is taken.
             EXPECT_EQ(t.mLampDefs[2].lamps[0].giLevel, 0);
             EXPECT_EQ(t.mLampDefs[2].lamps[1].smoothing, 2);
             EXPECT_EQ(t.mLampDefs[2].lamps[1].giLevel, 4);
         }},
        {"HeadTracking, 9, 1, 2, 3, 4, 5, 6",
         [](const CPBTable& t) { EXPECT_EQ(V(t.mHeadTracking[3].second), "(4,5,6)"); }},
        {"EmuIDs, Corvexa, TestTable, 1", [](const CPBTable& t) { EXPECT_EQ(t.mMachineGeneration, 2); }},
        {"Display, Dot, TRUE\nDisplay, Dot",
         [](const CPBTable& t) {
             EXPECT_EQ(t.mDisplayType, kPBDisplayDot);
             // The last row gives no flag, and the mixed state reads 0 even though the row before
             // it said TRUE.
             EXPECT_EQ(t.mMixedDisplay, 0);
         }},
        {"Display, LCDMixed, Font, 3, Alpha, 10, 20, None, Numeric, 30, 40",
         [](const CPBTable& t) {
             // The count 3 covers the entries Alpha, None and Numeric. None has no coordinates in
             // the row, so 30 and 40 belong to entry 2.
             EXPECT_EQ(t.mDisplayFont, 77);
             EXPECT_EQ(t.mDisplayCount, 3);
             EXPECT_EQ(t.mDisplayKinds[1], kPBSegmentNone);
             EXPECT_EQ(t.mDisplayX[2], 30);
             EXPECT_EQ(t.mDisplayY[2], 40);
         }},
        {"TableScript, TestScripts, 16\nUserSwitch, Left, 4, Right, 5\nLuaFlags, Init, CheckForGoals",
         [](const CPBTable& t) {
             EXPECT_EQ(t.mTableScriptRsid, 196608001);
             EXPECT_EQ(t.mTableScriptLampOffset, 16);
             EXPECT_EQ(t.mUserSwitchLeft, 4);
             EXPECT_EQ(t.mUserSwitchRight, 5);
             // Init is bit 0x1 and CheckForGoals is bit 0x40, together 0x41.
             EXPECT_EQ(t.mLuaFlags, 0x41) << "a list without End ends with its row";
         }},
        {"FreeCam, -10, 30, 0, 100, 5, 15, 2, 12",
         [](const CPBTable& t) {
             // The row holds a low and a high bound for each axis, stored as half size and centre.
             // For x, -10 to 30 gives a half size of 20 around 10; for z, 5 to 15 gives 5 around
             // 10. The last pair, 2 to 12, is kept as a span of 10.
             EXPECT_EQ(V(t.mFreeCam.halfSize), "(20,50,5)");
             EXPECT_EQ(V(t.mFreeCam.centre), "(10,50,10)");
             EXPECT_FLOAT_EQ(t.mFreeCam.rangeSpan, 10.0f);
         }},
        {"BallRender, Reflection, BlendMode, Additive, EnvironmentBlend, 0.25, End",
         [](const CPBTable& t) {
             // The blend mode belongs to the Reflection part that was opened before it, so the
             // main blend mode stays 0.
             EXPECT_EQ(t.mBallRender.reflectionBlendMode, 1);
             EXPECT_EQ(t.mBallRender.mainBlendMode, 0);
             EXPECT_FLOAT_EQ(t.mBallRender.environmentBlend, 0.25f);
         }},
        {"DMDColor, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12\nTableNum, 6",
         [](const CPBTable& t) { EXPECT_EQ(t.mTableNum, 6); }},
        {"Light_Adjustments, End", [](const CPBTable& t) { EXPECT_FLOAT_EQ(t.mTableLightScale, 1.0f); }},
        {"MiniDMDColor, 1, 2, 3, 4, 5, 6, 7, 8, 9, 300, 0, -5",
         [](const CPBTable& t) {
             // Twelve numbers make four colours with a full alpha byte. Components are clamped to
             // 0..255: 300, 0, -5 becomes FF, 00, 00.
             EXPECT_EQ(t.mMiniDmdColors[0], 0xFF010203u);
             EXPECT_EQ(t.mMiniDmdColors[3], 0xFFFF0000u);
         }},
        {"BallTrough, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12\nTableNum, 3",
         [](const CPBTable& t) {
             // A trough of 12 is cut to 11 rather than refused: the first eleven switches are
             // kept, the twelfth is dropped and the next row is still read.
             EXPECT_EQ(t.mTroughSwitchCount, 11);
             EXPECT_EQ(t.mTroughSwitches[10], 11);
             EXPECT_EQ(t.mTableNum, 3);
         }},
        {"SoundTriggerSol, 10, 2, TestTable, 5, TestTable, 6",
         [](const CPBTable& t) {
             // Each sound takes two cells, a name and an index, packed as the resource number in
             // the upper 16 bits and the index below: (3000 << 16) + 6.
             EXPECT_EQ(t.mSolenoidSoundTriggers[10].count, 2);
             EXPECT_EQ(t.mSolenoidSoundTriggers[10].sounds[1], (3000 << 16) + 6);
         }},
        {"LightsFiles, 2, TestTable, a.txt, b.txt\nCamerasFile, cams.txt, TestTable",
         [](const CPBTable&) { EXPECT_TRUE(Logged("LoadLightSetsFrom BB80000") || Logged("LoadLightSetsFrom BB80001")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // Rows leave alone what they do not mention, so each case needs a new table to start from
        // the defaults.
        NewTable();
        gLog.clear();
        ReadTableBlock(c.rows);
        c.check(*mTable);
    }
}

// A lone 0 draws 0 or 1, two numbers draw from that range with both ends included, and a lone 3
// gives 0.
TEST_F(ReaderTest, VariationsDrawFromTheirRange) {
    // The draw is random, so the rows are read repeatedly and only the range is checked, not which
    // value came up.
    for (int i = 0; i < 20; ++i) {
        ReadTableBlock("Variations, 0");
        EXPECT_TRUE(mTable->mVariation == 0 || mTable->mVariation == 1);
        ReadTableBlock("Variations, 2, 4");
        EXPECT_TRUE(mTable->mVariation >= 2 && mTable->mVariation <= 4);
        ReadTableBlock("Variations, 3");
        EXPECT_EQ(mTable->mVariation, 0);
    }
}

// Rows whose values the table cannot hold are refused with a line that names the key and the
// limit; the rows after them are read.
TEST_F(ReaderTest, TableRowsBeyondCapacityAreRefused) {
    struct Case {
        const char* row;
        const char* logged;
        std::function<void(const CPBTable&)> unchanged;
    };
    // A refused row must leave nothing behind, not even its valid cells. "Balls, 11, 2" does not
    // store the 2 as balls per game, and "InvertedLamps, 2, 5, 256" does not mark lamp 5, so the
    // values have to be checked before the first one is stored.
    const Case cases[] = {
        {"Balls, 11, 2", "\"Balls\" refused: ball count 11 is beyond the limit 10",
         [](const CPBTable& t) { EXPECT_EQ(t.mBallsPerGame, 0); }},
        {"Lamp, 32, 1, 2, 3, Lamps, EmuLamp", "\"Lamp\" refused: lamp set 32 is beyond the limit 31",
         [](const CPBTable&) {}},
        {"SoundTriggerSol, 64, 1, TestTable", "\"SoundTriggerSol\" refused: solenoid 64 is beyond the limit 63",
         [](const CPBTable&) {}},
        {"SoundTriggerSw, 3, 17, TestTable", "\"SoundTriggerSw\" refused: count 17 is beyond the limit 16",
         [](const CPBTable& t) { EXPECT_EQ(t.mSwitchSoundTriggers[3].count, 0); }},
        {"Display, LCD, Font, 65, 1, 2", "\"Display\" refused: display count 65 is beyond the limit 64",
         [](const CPBTable& t) { EXPECT_EQ(t.mDisplayType, 0); }},
        {"InvertedLamps, 2, 5, 256", "\"InvertedLamps\" refused: lamp 256 is beyond the limit 255",
         [](const CPBTable& t) { EXPECT_EQ(t.mInvertedLamps[5], 0); }},
        {"InvertedFlashers, 1, -1", "\"InvertedFlashers\" refused: flasher -1 is beyond the limit 63",
         [](const CPBTable&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        NewTable();
        mTrace.Clear();
        // The added TableNum row proves that reading goes on after a refusal, unlike after a
        // misspelt key, which ends the block.
        ReadTableBlock(std::string(c.row) + "\nTableNum, 9");
        EXPECT_NE(mTrace.Text().find(c.logged), std::string::npos) << mTrace.Text();
        EXPECT_EQ(mTable->mTableNum, 9);
        c.unchanged(*mTable);
    }

    // The 129th lamp of a set.
    std::string rows;
    // Lamps 0 to 128 are 129 rows for a set that holds 128. The message counts entries from 1, so
    // the one refused is entry 129 while the count stays at 128.
    for (int i = 0; i < 129; ++i) rows += "Lamp, 4, " + std::to_string(i) + ", 1, 2, Lamps, EmuLamp\n";
    mTrace.Clear();
    ReadTableBlock(rows);
    EXPECT_EQ(mTable->mLampDefs[4].count, 128);
    EXPECT_NE(mTrace.Text().find("\"Lamp\" refused: lamp entry 129 is beyond the limit 128"), std::string::npos);
}

TEST_F(ReaderTest, UnresolvedNamesAreLoggedAndTheRowGoesOn) {
    // The starting value 1234 shows that a row replaced it. A name without an index cell gives the
    // bare number 3000, not a shifted one.
    mTable->mKnockerSound = 1234;
    ReadTableBlock("KnockerSound, Nope, 3\nKnockerSound, TestTable\nDil, Missing, 2\nTableNum, 2");
    EXPECT_NE(mTrace.Text().find("RSID |Nope| does not exist in rez file."), std::string::npos);
    EXPECT_NE(mTrace.Text().find("RSID |Missing| does not exist in rez file."), std::string::npos);
    EXPECT_EQ(mTable->mKnockerSound, 3000) << "the resolved row replaced it; the unresolved one did not";
    EXPECT_EQ(mTable->mDilRsid, 0);
    EXPECT_EQ(mTable->mTableNum, 2);
}

TEST_F(ReaderTest, SpuFxSetsParametersAndTheBrightnessSetup) {
    // GScale0 goes to post-effect parameter 0, not to a field of the table. Reading the row also
    // sets the global brightness ranges, although it names none of their values.
    ReadTableBlock("SPU_FX, GScale0, 0.75, End");
    float value = 0.0f;
    PostFx_GetParam(0, &value);
    EXPECT_FLOAT_EQ(value, 0.75f);
    // Every local value stayed 0.5: high is not above low, so the ranges run down.
    EXPECT_FLOAT_EQ(gDisplayBrightness.sourceLow, 0.5f);
    EXPECT_FLOAT_EQ(gDisplayBrightness.sourceHigh, 0.2f);
    EXPECT_FLOAT_EQ(gDisplayBrightness.brightLow, 0.9f);
    EXPECT_FLOAT_EQ(gDisplayBrightness.brightHigh, 0.1f);
}

// ---------------------------------------------------------------------------------------------
// PBObject rows
// ---------------------------------------------------------------------------------------------

TEST_F(ReaderTest, ObjectTypePositionAndOrder) {
    ReadObjectBlock("Object, PB_OBJECTTYPE_BUMPER, 2\nPos, 1, 2, 3, 1, 1, 1, 0, 90, 0");
    // This reference stays good for the whole test because later blocks refill the same
    // mObjectDef. The checks after each read therefore see the new values.
    const PBObjectDef& d = mTable->mObjectDef;
    EXPECT_EQ(d.type, PB_OBJECTTYPE_BUMPER);
    EXPECT_EQ(d.drawPriority, 2);
    EXPECT_EQ(V(d.position), "(1,2,3)");
    // The nine numbers of a Pos row are position, then scale, then rotation.
    EXPECT_EQ(V(d.scale), "(1,1,1)");
    EXPECT_EQ(V(d.rotation), "(0,90,0)");
    EXPECT_STREQ(d.name, "Thing");

    // Type names and platform tags match in lower case too, and the @PS3 row is skipped, so
    // SwitchEOS is 4 and not 8.
    ReadObjectBlock("Object, pb_objecttype_flipper\n@pc11xb1, SwitchEOS, 4\n@PS3, SwitchEOS, 8\nSwitch, 12\nBogus, "
                    "1\nGroupNumber, 2");
    EXPECT_EQ(d.type, PB_OBJECTTYPE_FLIPPER);
    EXPECT_EQ(V(d.scale), "(0,0,0)") << "no Pos row leaves the scale 0";
    EXPECT_EQ(d.switchEOS, 4);
    EXPECT_EQ(d.switchNumber, 12);
    EXPECT_EQ(d.groupNumber, -1) << "the row after an unknown key is not read";

    // An unknown type name leaves the type at 0 and logs a line; the block itself still reads
    // without an error.
    ReadObjectBlock("Object, PB_OBJECTTYPE_NOTHING");
    EXPECT_EQ(d.type, 0);
    EXPECT_NE(mTrace.Text().find("ObjectType is invalid"), std::string::npos);
}

TEST_F(ReaderTest, SwitchZeroByDefinitionVersion) {
    ReadObjectBlock("Switch, 0");
    // With the new table's default version, a written 0 means that the object has no switch. From
    // a version 2 definition the 0 is kept as it is.
    EXPECT_EQ(mTable->mObjectDef.switchNumber, kPBNoSwitch);
    mTable->mDefinitionVersion = 2;
    ReadObjectBlock("Switch, 0");
    EXPECT_EQ(mTable->mObjectDef.switchNumber, 0);
}

TEST_F(ReaderTest, ObjectRowValues) {
    struct Case {
        const char* rows;
        std::function<void(const PBObjectDef&)> check;
    };
    const Case cases[] = {
        {"LuaFlags, Init, Collision, End, Update", [](const PBObjectDef& d) { EXPECT_EQ(d.luaFlags, 0x9); }},
        {"Models, 2, TestTable, 4, TestTable, 5\nLowModels, 7, TestTable, 6, TestTable, 7",
         [](const PBObjectDef& d) {
             EXPECT_EQ(d.modelCount, 2);
             EXPECT_EQ(d.models[1], (3000 << 16) + 5);
             // The count 7 is stored as written, but the number of low model references read
             // follows modelCount, here 2. Code that walks lowModels must not take lowModelCount
             // as the number of filled entries.
             EXPECT_EQ(d.lowModelCount, 7);
             EXPECT_EQ(d.lowModels[1], (3000 << 16) + 7) << "as many low models as models";
         }},
        {"Models, 1, EnvironmentModel, 4\nOnOffTextures, Gone, 2, TestTable",
         [](const PBObjectDef& d) {
             // EnvironmentModel is not in enums.csv; the reader knows the word itself and uses
             // resource 1502 for it.
             EXPECT_EQ(d.models[0], (1502 << 16) + 4);
             // The unresolved name still uses up its index cell, the 2, so TestTable is correctly
             // taken as the off texture.
             EXPECT_EQ(d.onTexture, 0);
             EXPECT_EQ(d.offTexture, 3000);
         }},
        {"Collision, Sphere, Manual, 1, 2, 3, 40",
         [](const PBObjectDef& d) {
             EXPECT_EQ(d.collision.shape, 3);
             EXPECT_EQ(d.collision.fromModel, 0);
             // The four numbers of a manual sphere are stored at indexes 6 to 9 of the shared
             // array, with the 40 last.
             EXPECT_FLOAT_EQ(d.collision.manual[6], 1.0f);
             EXPECT_FLOAT_EQ(d.collision.manual[9], 40.0f);
         }},
        {"Collision, Mesh, 1, TestTable, 3",
         [](const PBObjectDef& d) {
             // For a mesh the model count follows the shape word directly; there is no Manual or
             // Model cell between them.
             EXPECT_EQ(d.collision.shape, 5);
             EXPECT_EQ(d.collision.modelCount, 1) << "no source word for a mesh";
             EXPECT_EQ(d.collision.models[0], (3000 << 16) + 3);
         }},
        {"Collision, OOBB, 1, TestTable, 2", [](const PBObjectDef& d) { EXPECT_EQ(d.collision.fromModel, 1); }},
        {"Collision, Blob, Manual, 1, 2, 3, 9", [](const PBObjectDef& d) { EXPECT_EQ(d.collision.shape, 3); }},
        {"Physics, Gravity, 0, 1, 0, 90, Friction, 0.25, End",
         [](const PBObjectDef& d) {
             EXPECT_EQ(d.physics.gravitySet, 1);
             // The optional fourth number is an angle in degrees that turns gravity about the x
             // axis: (0,1,0) turned by 90 is (0, cos 90, sin 90), or (0,0,1). Float rounding is
             // why the check allows a small difference.
             EXPECT_NEAR(d.physics.gravity.y, 0.0f, 1e-5f);
             EXPECT_NEAR(d.physics.gravity.z, 1.0f, 1e-5f);
             EXPECT_FLOAT_EQ(d.physics.friction, 0.25f) << "a sub-key after an optional number";
         }},
        {"Physics, Gravity, 0, 0, 0, End", [](const PBObjectDef& d) { EXPECT_EQ(d.physics.gravitySet, 0); }},
        {"Physics, Dampening, 0.5, End\nPowerBallPhysics, Friction, 0.5, End",
         [](const PBObjectDef& d) {
             // A single number sets x and leaves y and z at 1.
             EXPECT_EQ(V(d.physics.dampening), "(0.5,1,1)");
             EXPECT_EQ(d.powerBallGiven, 1);
             EXPECT_FLOAT_EQ(d.powerBallPhysics.friction, 0.5f);
             // The power ball starts from the values of the Physics row, so it has the 0.5
             // dampening without naming it. Nothing flows back: its friction of 0.5 leaves the
             // ordinary friction at 0.
             EXPECT_EQ(V(d.powerBallPhysics.dampening), "(0.5,1,1)");
             EXPECT_FLOAT_EQ(d.physics.friction, 0.0f);
         }},
        {"Lights, 2, Warm, Cool\nBlendLights, Cool\nBlendLights2, B, Warm",
         [](const PBObjectDef& d) {
             EXPECT_EQ(d.lights[0], 3);
             EXPECT_EQ(d.lights[1], 5);
             // BlendLights has no count cell, so "Cool" itself is looked up and gives 5.
             EXPECT_EQ(d.blendLights[0], 5);
             // Taken as a count, "B" leads on to Warm, which is 3. Looked up as a name it would
             // have given 9.
             EXPECT_EQ(d.blendLights2[0], 3) << "a one-letter name is a count (unreadable: 1)";
         }},
        {"Flags, AlphaTestLevel, 300, AlphaTest, TRUE, zWrite, FALSE, End",
         [](const PBObjectDef& d) {
             // The order of the flags matters. A level given before AlphaTest does not last and
             // ends as 0.
             EXPECT_EQ(d.alphaTestLevel, 0);
             EXPECT_EQ(d.zWrite, 0);
         }},
        {"Flags, AlphaTest, TRUE, AlphaTestLevel, 300, BlendMode, Darken, End",
         [](const PBObjectDef& d) {
             // Given after AlphaTest, the level is kept and clamped from 300 to 255.
             EXPECT_EQ(d.alphaTestLevel, 255);
             EXPECT_EQ(d.blendMode, 4);
         }},
        {"Object, PB_OBJECTTYPE_FLIPPER\nPhysics, UpperLeft2, 500, 3, 4, 5, 6, 2, A, 1, 2, 3, 4, 5, 6, TransferPoint2, "
         "1, 2, 3, 4, 5, 6, 7, 8\nPowerBallPhysics, Friction, 9, End",
         [](const PBObjectDef& d) {
             // UpperLeft2 sets both the flipper index, 4, and the side, left.
             EXPECT_EQ(d.flipperIndex, 4);
             EXPECT_EQ(d.flipper.leftSide, 1);
             EXPECT_FLOAT_EQ(d.flipper.length, 500.0f);
             EXPECT_FLOAT_EQ(d.flipper.downAccel[1], 3.0f);
             // The 2 before "A" is the number of points. "A" has six numbers and TransferPoint2
             // has eight, so the last of them is index 7 of point 1.
             EXPECT_FLOAT_EQ(d.flipper.points[1][7], 8.0f);
             EXPECT_EQ(d.powerBallGiven, 0) << "a flipper ignores PowerBallPhysics";
         }},
        {"Sound, Generic, GEN_SOUND_HIT_WOODEN_RAIL, TRUE, 250\nSolenoidSound, Unique, TestTable, 1, TestTable, 2",
         [](const PBObjectDef& d) {
             EXPECT_EQ(d.sound.kind, kPBSoundGeneric);
             // One generic sound name fills both ids, 22 and 23, whereas a Unique sound reads two
             // references of its own from the row.
             EXPECT_EQ(d.sound.first, 22);
             EXPECT_EQ(d.sound.second, 23);
             EXPECT_EQ(d.sound.fullVolume, 1);
             EXPECT_EQ(d.sound.value, 250);
             EXPECT_EQ(d.solenoidSound.second, (3000 << 16) + 2);
         }},
        {"Exclusion, >X, 5, <Z, 2, And, TRUE, IgnoreBall, 1, End\nVibrate, Solenoid, 0.5, 0.25, 80, End",
         [](const PBObjectDef& d) {
             // The comparison sign is stored as a number: '>' is 2 and '<' is 1. A field the row
             // does not name, such as the ball, keeps its default of -1.
             EXPECT_EQ(d.exclusion.xTest, 2);
             EXPECT_EQ(d.exclusion.zTest, 1);
             EXPECT_EQ(d.exclusion.combine, 1);
             EXPECT_EQ(d.exclusion.ignoreBall, 1);
             EXPECT_EQ(d.exclusion.ball, -1);
             EXPECT_EQ(d.solenoidVibration.durationMs, 80);
         }},
        {"BallQueue, 3, 31, 32, 33, 7, 8\nSolenoids, 3, 4, 9, 4\nLinks, 2, A, B",
         [](const PBObjectDef& d) {
             // BallQueue fills the same record as BallStack and is told apart by mode 1. After the
             // count 3 come three switches, then the values 7 and 8.
             EXPECT_EQ(d.ballStack.mode, 1);
             EXPECT_EQ(d.ballStack.switches[2], 33);
             EXPECT_EQ(d.ballStack.values[1], 8);
             // Duplicates are kept in row order, so solenoid 4 appears twice.
             EXPECT_EQ(d.solenoids[2], 4);
             EXPECT_STREQ(d.links[1], "B");
         }},
        {"EnvMap, 3, 0.5, 1, 2, 3\nMechSound, 2, Ignore\nEnvironmentModel",
         [](const PBObjectDef& d) {
             EXPECT_EQ(d.envMapIndex, 3);
             EXPECT_EQ(V(d.envMapOffset), "(1,2,3)");
             EXPECT_EQ(d.mechSounds[2].kind, kPBSoundIgnore);
             // Alone in a row, EnvironmentModel sets model 0 to resource 1502 with index 0 and
             // raises the environmentModel flag.
             EXPECT_EQ(d.models[0], 1502 << 16);
             EXPECT_EQ(d.environmentModel, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // One table serves all cases here, because an object block starts again from its defaults.
        ReadObjectBlock(c.rows);
        c.check(mTable->mObjectDef);
    }
}

TEST_F(ReaderTest, ObjectRowsBeyondCapacityAreRefused) {
    struct Case {
        const char* row;
        const char* logged;
        std::function<void(const PBObjectDef&)> unchanged;
    };
    // As with the table rows, refusal is all or nothing: "Solenoids, 2, 5, 250" leaves entry 0 at
    // -1 although 5 is in range, and a flipper with 33 points does not get its index. The Anims
    // row has a message of its own form.
    const Case cases[] = {
        {"Vars, 25, 1", "\"Vars\" refused: parameter count 25 is beyond the limit 24",
         [](const PBObjectDef& d) { EXPECT_FLOAT_EQ(d.params[0], 0.0f); }},
        {"Verts, 9, 1, 2, 3", "\"Verts\" refused: vertex count 9 is beyond the limit 8",
         [](const PBObjectDef& d) { EXPECT_EQ(d.vertCount, 0); }},
        {"Solenoid, 200", "\"Solenoid\" refused: solenoid 200 is beyond the limit 199",
         [](const PBObjectDef& d) { EXPECT_EQ(d.solenoids[0], -1); }},
        {"Solenoids, 17, 1", "\"Solenoids\" refused: solenoid count 17 is beyond the limit 16",
         [](const PBObjectDef& d) { EXPECT_EQ(d.solenoids[0], -1); }},
        {"Solenoids, 2, 5, 250", "\"Solenoids\" refused: solenoid 250 is beyond the limit 199",
         [](const PBObjectDef& d) { EXPECT_EQ(d.solenoids[0], -1); }},
        {"GroupNumber, 4", "\"GroupNumber\" refused: group 4 is beyond the limit 3",
         [](const PBObjectDef& d) { EXPECT_EQ(d.groupNumber, -1); }},
        {"Models, 9, TestTable", "\"Models\" refused: model count 9 is beyond the limit 8",
         [](const PBObjectDef& d) { EXPECT_EQ(d.modelCount, 0); }},
        {"Links, 9, A", "\"Links\" refused: link count 9 is beyond the limit 8",
         [](const PBObjectDef& d) { EXPECT_EQ(d.linkCount, 0); }},
        {"MechSound, 4, Ignore", "\"MechSound\" refused: mechanism sound 4 is beyond the limit 3",
         [](const PBObjectDef&) {}},
        {"BallStack, 9, 1", "\"BallStack\" refused: switch count 9 is beyond the limit 8",
         [](const PBObjectDef& d) { EXPECT_EQ(d.ballStack.switchCount, 0); }},
        {"Collision, AABB, Model, 9, TestTable", "\"Collision\" refused: collision model count 9 is beyond the limit 8",
         [](const PBObjectDef& d) { EXPECT_EQ(d.collision.modelCount, 0); }},
        {"Object, PB_OBJECTTYPE_FLIPPER\nPhysics, Right, 450, 3, 1, 1, 1, 33, A",
         "\"Physics\" refused: flipper point count 33 is beyond the limit 32",
         [](const PBObjectDef& d) { EXPECT_EQ(d.flipperIndex, 0); }},
        {"Anims, 9, TestTable, 1", "More animations (9) than allowed (8).",
         [](const PBObjectDef& d) { EXPECT_EQ(d.animCount, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        mTrace.Clear();
        // The SwitchEOS row after the refused one shows that the rest of the block is still read.
        ReadObjectBlock(std::string(c.row) + "\nSwitchEOS, 6");
        EXPECT_NE(mTrace.Text().find(c.logged), std::string::npos) << mTrace.Text();
        EXPECT_EQ(mTable->mObjectDef.switchEOS, 6) << "the block reads on";
        c.unchanged(mTable->mObjectDef);
    }
}

TEST_F(ReaderTest, DilPosTakesTheInstance) {
    // Post has two instances and Bumper three, each of nine floats. The first three are the
    // position and the next three the rotation in radians.
    const std::string dil = DilBytes({{"Post", {{1, 2, 3, 0, 0, 0, 0, 0, 0}, {4, 5, 6, 0, 0, 0, 0, 0, 0}}},
                                      {"Bumper", {{0, 0, 0, 0, 0, 0, 0, 0, 0},
                                                  {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                                  {7, 8, 9, 0.5f, 1.0f, 1.5f, 0, 0, 0}}}});
    // The bytes are copied into 32-bit words so that the data is aligned for its offset fields.
    // The size is rounded up to whole words: 10 bytes would take 3 words.
    std::vector<uint32_t> aligned((dil.size() + 3) / 4);
    std::memcpy(aligned.data(), dil.data(), dil.size());
    // Finalizing a type-42 resource writes its offset fields.
    ASSERT_EQ(FinalizeResource(aligned.data(), uint32_t(dil.size()), 42, 0), 1);
    mTable->mDilData = aligned.data();
    mTable->mDilSize = uint32_t(dil.size());

    // Instances count from 0, so 2 is one past the end of Post. The row is logged and leaves the
    // scale at 0, and the next row is read.
    ReadObjectBlock("DilPos, post, 2\nSwitchEOS, 1");
    EXPECT_NE(mTrace.Text().find("Instance number is greater then the number of instances in Dil file!"),
              std::string::npos);
    EXPECT_EQ(V(mTable->mObjectDef.scale), "(0,0,0)");
    EXPECT_EQ(mTable->mObjectDef.switchEOS, 1);

    // Instance 2 is the third entry of Bumper, found although the row spells the name in capitals.
    ReadObjectBlock("DilPos, BUMPER, 2");
    const PBObjectDef& d = mTable->mObjectDef;
    EXPECT_EQ(V(d.position), "(7,8,9)");
    // Radians become degrees, and the second and third angles change places: 0.5 gives x 28.65,
    // 1.5 gives y 85.94 and 1.0 gives z 57.30.
    EXPECT_NEAR(d.rotation.x, 28.64789f, 1e-3f);
    EXPECT_NEAR(d.rotation.y, 85.94367f, 1e-3f);
    EXPECT_NEAR(d.rotation.z, 57.29578f, 1e-3f);
    // The scale is set to 1 although the last three floats of the instance are 0.
    EXPECT_EQ(V(d.scale), "(1,1,1)");

    ReadObjectBlock("DilPos, Nobody, 0");
    EXPECT_NE(mTrace.Text().find("Dil object |Nobody| Not found!!!"), std::string::npos);
    // The buffer is local to this test and is gone before TearDown deletes the table, so the table
    // must not keep the pointer.
    mTable->mDilData = nullptr;
}

TEST_F(ReaderTest, ResourceReferences) {
    struct Case {
        const char* row;
        RSID expected;
        bool logged;
    };
    // With an index cell the result is packed; without one it is the bare number 3000. An
    // unreadable index counts as 0 but still packs, giving 3000 << 16. A missing name gives 0 and
    // is the one case that logs.
    const Case cases[] = {
        {"TestTable, 4", (3000 << 16) + 4, false}, {"TestTable", 3000, false},
        {"TestTable, x", 3000 << 16, false},      {"EnvironmentModel, 4", (1502 << 16) + 4, false},
        {"Missing, 4", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TextReader reader(mDir, std::string("Table = T\n") + c.row + "\nTableEnd = T\n");
        int error = 0;
        ASSERT_TRUE(reader.file->OpenTable("T", &error));
        // ReadResourceRef works on the current row, so the reader has to be moved onto it first.
        // The 0 and 1 passed below are the cells of the name and the index.
        ASSERT_NE(reader.file->NextRow(&error), nullptr);
        mTrace.Clear();
        EXPECT_EQ(mTable->ReadResourceRef(reader.file, 0, 1), c.expected);
        // The comparison works both ways: it also fails when a name that resolves logs the
        // warning.
        EXPECT_EQ(mTrace.Text().find("does not exist in rez file") != std::string::npos, c.logged);
    }
}

} // namespace table_readers_test
