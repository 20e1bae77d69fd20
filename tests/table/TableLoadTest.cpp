// Loading a table from a definition in a .rez package, and releasing it.

#include "TableFixture.h"

#include "boards/BoardFlipperCoils.h"
#include "emu/core/EmuDebug.h"
#include "emu/core/EmuHooks.h"
#include "engine/CResourceManager.h"
#include "engine/MemManager.h"
#include "host/GpuNull.h"
#include "platform/ProgramEnd.h"
#include "platform/HeadlessRenderer.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingVolumeManager.h"
#include "table/HighScores.h"
#include "table/TableLoadReason.h"

#include <algorithm>
#include <cmath>

namespace table_load_test {

using namespace table_test;

// Loads a table from archives packed for the test, then checks what the load built, what deleting
// the table gives back and how a load fails. Pack turns an Archives value into files, packs them
// and opens them beside the shared global archives, and has to run before Load. Load makes the
// table and runs LoadTable, whose effects show in the table's fields, in the gLog of the doubles
// and in the captured trace. Opened paths are remembered so that TearDown can close them once the
// table is gone. Failure tests alter one input and read the reason the load left behind.
struct Archives {
    std::string definition = kDefinitionText;
    std::string script = ScriptsOfTheTable();
    bool tableSounds = true;
};

class LoadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mRenderer.ok);
        mDir.Enter();
        // This push is undone by the last step of ReleaseTableAndResources, after the resource
        // tables made on top of it are freed.
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapResource), 1);
        ASSERT_EQ(InitResourceTables(), 1);
        RegisterDoubles();
        gLog.clear();
        // The enums are a loose file in the test's folder, not part of an archive, and must be
        // there before a load.
        mDir.Write("PC11/Resource/Tables/TestTable_Enums.csv", TestTableEnums());
    }
    // The release takes mTable by reference and leaves it null, so a test may delete its table
    // itself, if it nulls the pointer, or call this more than once.
    void TearDown() override { ReleaseTableAndResources(mTable, mOpened); }

    void Open(const std::string& name, const std::string& manifest) {
        ASSERT_TRUE(PackArchive(mDir, name, manifest));
        OpenPath(mDir.File(name));
    }

    void OpenPath(const std::string& path) {
        ASSERT_NE(CResourceManager::Instance()->OpenRezFile(path.c_str()), nullptr);
        mOpened.push_back(path);
    }

    void Pack(const Archives& a = {}) {
        // A search by rfind from position 0 can match only at the start, so this skips archives
        // whose file name begins with "gen" when the table sounds are to be missing.
        for (const std::string& path : GlobalArchivePaths())
            if (a.tableSounds || path.substr(path.rfind('/') + 1).rfind("gen", 0) != 0) OpenPath(path);
        for (const auto& [name, bytes] : TableFiles(a.definition, a.script)) mDir.Write(name, bytes);
        Open(TableArchive().name, TableArchive().manifest);
    }

    // The table is stored before it loads, so TearDown also frees one whose load failed. The
    // result is LoadTable's own, 1 or 0.
    int Load(int tableId = 5) {
        mTable = new TestTable(tableId);
        return mTable->LoadTable(kDefinition);
    }

    // Counts the blocks now allocated in the object heap; two readings compared show whether a
    // table gave back what it took.
    uint32_t ObjectBlocks() {
        MemHeapStats stats = {};
        MemManager_GetStats(CPCHeapManager::GetInstance()->GetHeap(kHeapIndexObject), &stats);
        return stats.allocatedBlocks;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the renderer outlives
    // the table.
    HeadlessRenderer mRenderer{kGpuBackendNull};
    TempDir mDir;
    LogCapture mTrace;
    TestTable* mTable = nullptr;
    std::vector<std::string> mOpened;
};

TEST_F(LoadTest, LoadsTheObjectsRoutesLampsAndBalls) {
    Pack();
    ASSERT_EQ(Load(), 1) << mTrace.Text();
    CPBTable& t = *mTable;
    EXPECT_EQ(mTable->initCalls, 1);
    EXPECT_EQ(t.mObjectCount, 8);
    EXPECT_TRUE(t.mEmulated);

    // The creation calls, with the values of their blocks.
    EXPECT_TRUE(Logged("Floor (0,0,0)(1,1,1)(0,0,0) m0=0"));
    EXPECT_TRUE(Logged("Flipper (-100,-800,0)(1,1,1)(0,0,0) 30 45 steps=6 left=1 eos=0 special=0 x=0"));
    EXPECT_TRUE(Logged("Flipper (100,-800,0)(1,1,1)(0,0,0) 0 0 steps=6 left=0 eos=48 special=0 x=0"));
    EXPECT_TRUE(Logged("Opto on=0 off=0 (0,500,0)(1,1,1)(0,0,0)"));
    EXPECT_TRUE(Logged("Kicker (1,2,3) (1,2,3) (4,5,6) 7 10 11 12 stack=2/0 13 14"))
        << "a kicker without #7-#9 passes #0-#2 twice";
    // Resource ids print in hex with the package in the upper 16 bits and the item in the lower:
    // BB80003 is package 3000 (0xBB8), item 3.
    EXPECT_TRUE(Logged("Kicker collision BB80003"));
    EXPECT_TRUE(Logged("DrainOld")) << "an emulated table's drain with a solenoid";
    EXPECT_TRUE(Logged("ApplyCallbackSet CPBTestSpinnerSetCB"));
    EXPECT_TRUE(Logged("Unique (50,60,0)(1,1,1)(0,0,0) moving=0 p0=2.5 links=Kicker,Drain switch=40"));
    EXPECT_TRUE(Logged("HookActorCallback"));

    // Slots and lists.
    ASSERT_NE(t.mFlippers[0], nullptr);
    ASSERT_NE(t.mFlippers[1], nullptr);
    EXPECT_STREQ(t.mFlippers[0]->mName, "LeftFlipper");
    EXPECT_FLOAT_EQ(t.mFlippers[0]->mFlipperPhysics.length, 450.0f);
    EXPECT_EQ(t.mFloorCount, 1);
    EXPECT_EQ(t.mLampGroupCount, 1);
    EXPECT_EQ(t.mSolenoidObjects[5].count, 2);
    EXPECT_STREQ(t.mSolenoidObjects[5].objects[0]->mName, "Kicker");
    EXPECT_STREQ(t.mSolenoidObjects[5].objects[1]->mName, "Spinner");
    EXPECT_EQ(t.mSolenoidObjects[1].count, 1);
    EXPECT_EQ(t.mObjectGroups[2].count, 1);
    EXPECT_EQ(t.mEnvRenderList.count, 1);
    EXPECT_EQ(V(t.FindObject("Kicker")->mPosition), "(30,40,0)") << "placed from the Dil data";

    // Physics materials start from the table's defaults.
    EXPECT_FLOAT_EQ(t.FindObject("Opto")->mPhysics.elasticity, 0.5f);
    EXPECT_EQ(t.FindObject("Opto")->mAffectsPhysics, 0);

    // The lamp-set check.
    EXPECT_TRUE(Logged("AddLamp 5 mat=0 on=BB8000A off=BB8000B kind=2 smooth=0 gi=0"));
    EXPECT_TRUE(Logged("AddLamp 6 mat=1 on=FFFFFFFF off=BB80014 kind=3 smooth=3 gi=0"))
        << "a first item of -1 searches its substitute and passes -1";
    EXPECT_TRUE(Logged("AddMultiLamp 1 mat=2 base=BB80028 frames=3"));
    EXPECT_NE(mTrace.Text().find(" Warning: Lampset 0 GI 2 does not match texture"), std::string::npos);

    // Balls: three, set up from the definition and attached to the parent actor.
    EXPECT_TRUE(Logged("New ball 0"));
    EXPECT_TRUE(Logged("Ball setup (10,20,30) (0,0,0) 4000 blend=1"));
    EXPECT_TRUE(Logged("Ball gravity (0,-9.8,0) (0,-5,0) 100 6.5"));
    EXPECT_TRUE(Logged("Ball radius 1.5"));
    EXPECT_TRUE(Logged("Ball attach TableParentActor"));
    // Logged tells only that a line occurs; counting shows that each of the three balls was
    // attached.
    int balls = 0;
    for (const std::string& l : gLog) balls += l == "Ball attach TableParentActor";
    EXPECT_EQ(balls, 3);
    EXPECT_NE(t.mBalls[2], nullptr);

    // Solenoid routes: firing 5 reaches the kicker, then the toy.
    gLog.clear();
    t.OnSolenoid(5, 1);
    // The exact size shows that no other object was reached, and the ASSERT guards the two reads
    // below it.
    ASSERT_EQ(gLog.size(), 2u);
    EXPECT_EQ(gLog[0], "Kicker OnSolenoid 1 5");
    EXPECT_EQ(gLog[1], "Spinner OnSolenoid 1 5");

    // Switch routes: a contact on the opto closes switch 23 on the next update, then opens it.
    CPBTableObject* opto = t.FindObject("Opto");
    gLog.clear();
    // The contact is set once, so the first Update has to use it up for the second to send the 0.
    opto->mContact = 1;
    opto->Update();
    opto->Update();
    EXPECT_EQ(gLog, (std::vector<std::string>{"SetSwitch 23 1", "SetSwitch 23 0"}));

    // Scripts: "Autostart" runs, protected.
    ASSERT_EQ(t.mScripts.InstanceCount(), 1);
    EXPECT_TRUE(t.mScripts.IsProtected(0));

    // Controls, high-score defaults, the emulation's flags.
    EXPECT_EQ(ButtonIdLeftFlipper, 11);
    EXPECT_EQ(ButtonIdRightFlipper, 12);
    EXPECT_EQ(t.mDefaultGrandChampion, 5000000u);
    EXPECT_EQ(t.mDefaultLastHighScore, 1000000u);
    EXPECT_EQ(gEmulatedTable, 1);
    EXPECT_EQ(Emu_DebugOptions.PauseForTestMenu, 1);

    // The playfield frame from the floor's faces, and the environment captured on the GPU.
    EXPECT_NE(mTrace.Text().find("min(-500.000000,-1000.000000,-100.000000) max(500.000000,1000.000000,100.000000)"),
              std::string::npos);
    EXPECT_NEAR(t.mTableCentre.z, 0.0f, 1e-3f);
    // The floor rises 0.1 in z for each unit of y, from -100 at y -1000 to 100 at y 1000. Its
    // normal (0, -0.1, 1) has length sqrt(1.01), so the unit normal in elements 8 to 10 is about
    // (0, -0.0995, 0.995).
    const float n = 1.0f / std::sqrt(1.01f);
    EXPECT_NEAR(t.mTableMatrix.m[9], -0.1f * n, 1e-5f);
    EXPECT_NEAR(t.mTableMatrix.m[10], n, 1e-5f);
    // The half extent is 50 less than the measured floor's half width of 500.
    EXPECT_NEAR(t.mTableHalfExtents.x, 450.0f, 1e-3f);
    EXPECT_EQ(t.mEnvCaptured, 1);
    EXPECT_FALSE(GpuNull_Calls().empty());
}

// The flipper coils that the boards firing their own flippers read are the definition's: those its
// "FlipperSolenoids" row names, none for the flippers it leaves out, whatever the table loaded
// before named.
TEST_F(LoadTest, TheFlipperCoilsAreTheDefinitionsOwn) {
    const std::string controls = "Controls, FlipperLeft, 11, FlipperRight, 12\n";
    Archives a;
    // The new row goes directly behind the Controls row, and the check stops the test if the
    // definition's text no longer contains that row.
    const size_t at = a.definition.find(controls);
    ASSERT_NE(at, std::string::npos);
    a.definition.insert(at + controls.size(), "FlipperSolenoids, FlipperLeft, 29, 30\n");
    // Both arrays start at 7, so the zeros expected for the flippers left out prove that the load
    // wrote them.
    for (auto& flipper : Board_FlipperCoils) flipper[0] = flipper[1] = 7;
    std::fill(std::begin(gFlipperSolenoids), std::end(gFlipperSolenoids), int8_t(7));
    Pack(a);
    ASSERT_EQ(Load(), 1);
    const int32_t expected[4][2] = {{29, 30}, {0, 0}, {0, 0}, {0, 0}};
    for (int f = 0; f < 4; ++f)
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(Board_FlipperCoils[f][k], expected[f][k]) << "flipper " << f << " coil " << k;
            // This array holds the same pairs flat: 29 at index 0, 30 at index 1, then zeros.
            EXPECT_EQ(gFlipperSolenoids[2 * f + k], expected[f][k]) << "flipper " << f << " coil " << k;
        }
}

TEST_F(LoadTest, ReleasesEverythingItLoaded) {
    Pack();
    ASSERT_EQ(Load(), 1);
    delete mTable;
    mTable = nullptr;
    // The baseline is taken after one full load and delete, so blocks that stay allocated after a
    // first load do not count as a leak of the second.
    const uint32_t baseline = ObjectBlocks();

    gLog.clear();
    ASSERT_EQ(Load(), 1);
    // Shows that a load does move the count; without it, equal numbers at the end would prove
    // nothing.
    EXPECT_GT(ObjectBlocks(), baseline);
    // Read now because the table is gone by the time the record is looked up.
    const int slot = mTable->mEnumFile;
    EXPECT_GE(slot, 0);
    delete mTable;
    mTable = nullptr;

    int deleted = 0, balls = 0;
    for (const std::string& l : gLog) {
        // Balls log a "Delete " line too, so they are left out here and counted apart: 8 objects
        // and 3 balls.
        deleted += l.rfind("Delete ", 0) == 0 && l != "Delete ball";
        balls += l == "Delete ball";
    }
    EXPECT_EQ(deleted, 8);
    EXPECT_EQ(balls, 3);
    EXPECT_EQ(ObjectBlocks(), baseline);
    EXPECT_TRUE(CResourceManager::Instance()->Singles().empty());
    EXPECT_TRUE(CResourceManager::Instance()->Ranges().empty());
    EXPECT_EQ(KeyedFile_GetRecord(slot), nullptr);
    EXPECT_TRUE(CBoundingVolumeManager::GetInstance()->mAllVolumes.empty());
    EXPECT_EQ(gCurrentTable, nullptr);
}

TEST_F(LoadTest, AFailedLoadAnswers0WithTheReason) {
    struct Case {
        const char* name;
        Archives archives;
        RSID definition;
        int initResult;
        const char* reason; // the start of the load's reason
    };
    Archives noSounds;
    noSounds.tableSounds = false;
    Archives noDil;
    // Both texts are 17 characters long, so only the item number changes, from 2 to 9, and the
    // rest of the definition stays as it was.
    noDil.definition = std::string(kDefinitionText).replace(std::string(kDefinitionText).find("Dil, TestTable, 2"),
                                                             17, "Dil, TestTable, 9");
    Archives badScript;
    badScript.script = ScriptsOfTheTable();
    // One changed byte is enough for the script to be refused.
    badScript.script[28] = 57;
    // The first two cases keep the archives whole and ask for another id: package 4000, then item
    // 7 of the right package. The next three change what is packed, and the last lets everything
    // load but has Init answer 0.
    const Case cases[] = {
        {"package", {}, 4000 << 16, 1, "its definition's package 4000 is in no archive the game opened: "},
        {"text", {}, (kPackage << 16) + 7, 1, "its definition (3000:7) does not read as text: "},
        {"sounds", noSounds, kDefinition, 1,
         "the game's own table sounds (global indices 150 to 153 and 8505 to 8506) are not in its data "
         "folder: "},
        {"dil", noDil, kDefinition, 1, "its definition's Dil row names 3000:9, which does not load: "},
        {"script", badScript, kDefinition, 1,
         "its definition's TableScript row names 3000:1, which does not load as a table script: "},
        {"init", {}, kDefinition, 0, "the start of its table class TestTable failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts afresh. The first TearDown undoes the framework's SetUp, and the
        // framework's TearDown undoes the last SetUp, so the heap's pushes and pops stay paired.
        TearDown();
        SetUp();
        Pack(c.archives);
        mTrace.Clear();
        mTable = new TestTable(5);
        mTable->initResult = c.initResult;
        EXPECT_EQ(mTable->LoadTable(c.definition), 0);
        // Only the start is compared, as the reason goes on after the given text.
        EXPECT_EQ(std::string(TableLoad_Reason()).rfind(c.reason, 0), 0u) << TableLoad_Reason();
        // The load logs no reason: whoever ran it says it once.
        EXPECT_EQ(mTrace.Text().find(c.reason), std::string::npos) << mTrace.Text();
        // The other faults must stop the load before it reaches Init.
        EXPECT_EQ(mTable->initCalls, std::string(c.name) == "init" ? 1 : 0);
    }
}

// The core's Init sets its own dot-matrix colours; the definition's go in after it.
class CoreInitTable : public TestTable {
public:
    int Init() override {
        // Were the definition's colours applied before Init, entry 0 would end as this value.
        Dmd_DebugColours[0] = 0x1E1E00;
        return 1;
    }
};

TEST_F(LoadTest, DotMatrixColoursOutliveTheCoreInit) {
    Pack();
    mTable = new CoreInitTable;
    ASSERT_EQ(mTable->LoadTable(kDefinition), 1);
    // The bytes below the leading FF are 0A, 14, 1E, that is 10, 20, 30.
    EXPECT_EQ(Dmd_DebugColours[0], 0xFF0A141Eu);
    EXPECT_EQ(Dmd_DebugColours[3], 0xFF646E78u);
}

TEST_F(LoadTest, AFrameWithoutFloorsIsLevelAtTheOrigin) {
    Archives plain;
    plain.definition = "Table = PBTable:T\nBalls, 1\nTableEnd = PBTable:T\n";
    plain.script = ScriptsOfTheTable();
    Pack(plain);
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(mTable->mObjectCount, 0) << "a definition without PBObject blocks";
    EXPECT_NE(mTrace.Text().find("no floor face to measure"), std::string::npos);
    EXPECT_FLOAT_EQ(mTable->mTableMatrix.m[10], 1.0f);
    EXPECT_FLOAT_EQ(mTable->mTableMatrix.m[15], 1.0f);
    // With no face there is no normal, and dividing by its zero length would put NaN in the
    // matrix.
    for (float v : mTable->mTableMatrix.m) EXPECT_FALSE(std::isnan(v));

    // Table 81 never looks at its floors: its class gives the box.
    delete mTable;
    mTable = nullptr;
    Archives withFloor;
    Pack(withFloor);
    // Made by hand rather than through Load, because the box must be set between construction and
    // loading.
    mTable = new TestTable(81);
    mTable->mFixedPlayfieldMin = {-10, -20, 0};
    mTable->mFixedPlayfieldMax = {10, 20, 0};
    mTrace.Clear();
    ASSERT_EQ(mTable->LoadTable(kDefinition), 1);
    EXPECT_NE(mTrace.Text().find("min(-10.000000,-20.000000,0.000000) max(10.000000,20.000000,0.000000)"),
              std::string::npos);
    // The given box is used at its full half width, 10, and the definition's wider floor has no
    // part in it.
    EXPECT_FLOAT_EQ(mTable->mTableHalfExtents.x, 10.0f);
}

} // namespace table_load_test

namespace table_load_test {

// An end asked for while a table loads (a window closed, a signal, a display gone) makes the load
// give way at its next step, with its line in the log, rather than run on to its end: here the
// window system's third look between the steps finds a window closed.
int gLooks = 0;
// Answers 0 to the first two looks and 1 from the third on.
int CloseAtTheThirdLook() {
    return ++gLooks >= 3 ? 1 : 0;
}

TEST_F(LoadTest, AnEndAskedForDuringTheLoadMakesItGiveWayAtItsNextStep) {
    Pack();
    gLooks = 0;
    // Installed after Pack, so that the looks counted are those of the load.
    ProgramEnd_SetWindowCheck(CloseAtTheThirdLook);
    EXPECT_EQ(Load(), 0);
    ProgramEnd_SetWindowCheck(nullptr);
    // Exactly three looks: once the window is found closed, the load does not ask again.
    EXPECT_EQ(gLooks, 3);
    EXPECT_EQ(ProgramEnd_Cause(), kEndWindowClosed);
    EXPECT_NE(mTrace.Text().find("Table load: it gives way to the program's end"), std::string::npos)
        << mTrace.Text();
    EXPECT_EQ(mTable->mBalls[0], nullptr) << "the load ran on past its objects";
    // The recorded end outlasts this test's table, and a later load would give way to it as well.
    ProgramEnd_Reset();
}

} // namespace table_load_test
