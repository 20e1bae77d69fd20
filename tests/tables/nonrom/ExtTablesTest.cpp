// The three outside-library tables against the stand-in library: the start of the library (ROM,
// init, the 300-step muted warm-up, volumes), what goes over each step (switches, lamp colours,
// captured flipper coils, goals), a missing library, and the class list entries.

#include "ExtLibraryFixture.h"

#include "objects/PBCallbackSets.h"

#include "emu/core/EmuHW.h"
#include "engine/CPCHeapManager.h"
#include "platform/FrameTiming.h"
#include "table/CPBSaveData.h"
#include "table/TableGlobals.h"
#include "tables/TableClasses.h"
#include "tables/nonrom/ExtLibraryTables.h"

#include <cstring>
#include <string>

namespace ext_tables_test {

using ext_library_test::LibraryFolder;

class ExtTablesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapObject), 1);
        gFrameTimeMs = 16;
        std::memset(&EMUIO, 0, sizeof EMUIO);
        EmuHW_ClearFromInitialized();
        ExtBridge_Reset();
        CPBSaveData::Reset();
        std::memset(ExtLampColours, 0, sizeof ExtLampColours);
    }
    void TearDown() override {
        delete mTable;
        mTable = nullptr;
        ExtDll_QuiesceSound();
        ExtDll_Unload();
        ExtBridge_Reset();
        EmuHW_ClearFromInitialized();
        CPCHeapManager::GetInstance()->PopHeap();
    }
    // A light of the table on a lamp, white.
    static void AddLampLight(CPBTable* table, int lamp) {
        PBLightRecord& light = table->mLighting.records[table->mLighting.recordCount++];
        light.kind = kPBLightLamp;
        light.index = lamp;
        light.colour = {1.0f, 1.0f, 1.0f};
    }
    template <class Table> FakeHalvardState* Start(int tableId, int light = -1) {
        const char* file = Table(tableId).mProfile.bridge->libraryFile;
        mFolder.Provide(file);
        FakeHalvardState* s = mFolder.State(file);
        mTable = new Table(tableId);
        if (light >= 0) AddLampLight(mTable, light);
        static_cast<Table*>(mTable)->StartLibrary();
        return s;
    }
    CPBExtLibraryTable* Ext() { return static_cast<CPBExtLibraryTable*>(mTable); }

    LibraryFolder mFolder;
    LogCapture mTrace;
    CPBTable* mTable = nullptr;
};

TEST_F(ExtTablesTest, AMissingLibraryIsLoggedTheTableIsUnavailableAndNothingCrashes) {
    char reason[512] = {};
    EXPECT_EQ(ExtTables_ReadyBrisvane(79, reason, sizeof reason), 0);
    EXPECT_NE(std::string(reason).find("the library libHalvardBrisvane.so, which is not in the program's folder (" +
                                       mFolder.Path() + "/): build it for Linux and put it there"),
              std::string::npos)
        << reason;
    CPBTableBrisvane* table = new CPBTableBrisvane(79);
    mTable = table;
    EXPECT_EQ(table->StartLibrary(), 1);
    EXPECT_NE(mTrace.Text().find("Failed to load DLL |HalvardBrisvane.dll|"), std::string::npos);
    EmuHW.Step();
    table->PollGoal();
    int left = 1, right = 1, l2 = 1, r2 = 1;
    table->FilterFlipperButtons(&left, &right, &l2, &r2);
    EXPECT_EQ(left + right + l2 + r2, 0);
    EXPECT_EQ(table->Shutdown(), 1);
}

TEST_F(ExtTablesTest, BrisvaneStartsItsLibraryAndExchangesEveryStep) {
    FakeHalvardState* s = Start<CPBTableBrisvane>(92, 80);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gCurrentTableId, 79); // ids 92 and 93 play as 79
    EXPECT_EQ(s->initCalls, 1);
    EXPECT_EQ(s->freePlayCalls, 1);
    EXPECT_EQ(s->stepCalls, 300);
    EXPECT_EQ(s->stepsWhileMuted, 300);
    EXPECT_EQ(s->lastMute, 0);
    EXPECT_EQ(s->volumes[3], 42);
    char reason[128];
    EXPECT_EQ(ExtTables_ReadyBrisvane(79, reason, sizeof reason), 1);

    // A cabinet button closes its bit directly; the library sees it inverted.
    mTable->SetCabinetButton(5, 1);
    s->lampRgb[10][0][0] = 127;
    s->lampRgb[10][0][2] = 64;
    s->lampOn[0][10] = 1;
    s->coilsNextStep[14] = 1; // captured in the step
    s->goals[3] = 1;
    EmuHW.Step();
    EXPECT_EQ(s->matrix[0][5], 0);
    EXPECT_EQ(s->matrix[0][6], 1);
    EXPECT_NE(EMUIO.Lamps[10], 0);
    Ext()->ColourLights();
    const CVector3 c = mTable->mLighting.records[0].colour;
    EXPECT_NEAR(c.x, 0.496f, 0.001f);
    EXPECT_EQ(c.y, 0.0f);
    EXPECT_NEAR(c.z, 0.25f, 0.001f);
    int left = 0, right = 0, l2 = 0, r2 = 0;
    mTable->FilterFlipperButtons(&left, &right, &l2, &r2);
    EXPECT_EQ(left, 1);
    // The goal poll asks one goal a frame, in turn.
    for (int i = 0; i < 10; ++i) Ext()->PollGoal();
    EXPECT_EQ(s->goalQueries[3], 1);
    EXPECT_TRUE(*CPBSaveData::Goals(79) >> 3 & 1u);

    delete mTable;
    mTable = nullptr;
    EXPECT_EQ(s->termCalls, 1);
    EXPECT_EQ(ExtDll_Module(), nullptr);
}

TEST_F(ExtTablesTest, CadwellinScalesItsLightsByAHalfAndLeavesItsSpareBallsOut) {
    FakeHalvardState* s = Start<CPBTableCadwellin>(99, 107);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->romSize, 0); // no ROM resource is loaded here
    EXPECT_EQ(s->stepCalls, 300);
    s->lampRgb[13][3][0] = 127;
    s->lampRgb[13][3][1] = -5;
    s->lampRgb[13][3][2] = 64;
    EmuHW.Step();
    Ext()->ColourLights();
    const CVector3 c = mTable->mLighting.records[0].colour;
    EXPECT_NEAR(c.x, 0.992f, 0.001f);
    EXPECT_EQ(c.y, 0.0f); // a negative colour byte counts as 0
    EXPECT_NEAR(c.z, 0.5f, 0.001f);
    // Switches go over directly: logical 78 is bit 78, closed is level 1.
    mTable->SetCabinetButton(20, 1);
    EmuHW.Step();
    EXPECT_EQ(s->matrix[1][4], 1);
    // Balls: six with the last four spare.
    mTable->mBallCount = 6;
    EXPECT_EQ(Ext()->PlayableBalls(), 2);
}

TEST_F(ExtTablesTest, OrmsdaleWritesTwoFlipperBitsAndItsOwnVolume) {
    FakeHalvardState* s = Start<CPBTableOrmsdale>(103);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gCurrentTableId, 103);
    EXPECT_EQ(s->volumes[3], 28);
    ASSERT_EQ(PBCallbackSet_Count(), 2); // its two sliders
    EXPECT_STREQ(PBCallbackSet_Entry(0)->name, "CPBOrmsdaleKestrinSliderSetCB");
    EXPECT_STREQ(PBCallbackSet_Entry(1)->name, "CPBOrmsdaleRamSliderSetCB");
    mTable->SetFlipperButtons(1, 1, 1, 1);
    EXPECT_NE(EMUIO.Switches[72 / 8] & (1 << 0), 0);
    EXPECT_NE(EMUIO.Switches[74 / 8] & (1 << 2), 0);
    EXPECT_EQ(EMUIO.Switches[76 / 8] & (1 << 4), 0);
    EXPECT_EQ(mTable->GetCoinDoorType(), 1);
}

TEST_F(ExtTablesTest, EveryBuiltInClassIsListedOnce) {
    for (const char* name :
         {"CPBTableEstrovel", "CPBTablePenhallow", "CPBTablePellaquin", "CPBTableAbermoss",
          "CPBTableEmbervick", "CPBTableBrisvane", "CPBTableOrmsdale", "CPBTableCadwellin",
          "CPBTableGrisselby"}) {
        const TableClassEntry* e = TableClasses_Find(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_STREQ(e->className, name);
    }
    // Every entry is found by its own name (no name is listed twice), and the list ends there.
    for (int i = 0; i < TableClasses_Count(); ++i)
        EXPECT_EQ(TableClasses_Find(TableClasses_Entry(i)->className), TableClasses_Entry(i)) << i;
    EXPECT_EQ(TableClasses_Entry(TableClasses_Count()), nullptr);
    EXPECT_EQ(TableClasses_Find("CPBTableNone"), nullptr);
}

} // namespace ext_tables_test

namespace ext_tables_test {

// A table that keeps its high scores in the machine hands the saved ones to the library when it
// starts, after the warm-up.
TEST_F(ExtTablesTest, TheSavedHighScoresReachTheLibraryAtStart) {
    const char* file = CPBTableOrmsdale(103).mProfile.bridge->libraryFile;
    mFolder.Provide(file);
    FakeHalvardState* s = mFolder.State(file);
    ASSERT_NE(s, nullptr);
    PBHighScoreRecord& saved = CPBSaveData::Image()->highScores[103];
    saved.entries[0].score = 9000000;
    for (int i = 1; i < 5; ++i) saved.entries[i].score = 1000000u * uint64_t(6 - i);
    auto* table = new CPBTableOrmsdale(103);
    mTable = table;
    table->mEmulateHighScore = 1;
    ASSERT_EQ(table->StartLibrary(), 1);
    EXPECT_EQ(s->writtenChampion, 9000000u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s->writtenHighScores[i], 1000000u * uint64_t(5 - i)) << i;
}

} // namespace ext_tables_test
