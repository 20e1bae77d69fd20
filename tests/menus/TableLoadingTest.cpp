// A table of our own loaded and released through the menu manager: the class factory, the
// catalogue's package, the heads-up display, the failures and the way into play.

#include "MenuTestSupport.h"

#include "engine/MemManager.h"
#include "gui/GUIHeadsUpDisplay.h"
#include "menus/MenuSave.h"
#include "platform/HeadlessRenderer.h"
#include "objects/BallActors.h"
#include "objects/CPBGameCamera.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjects.h"
#include "table/CPBSaveData.h"
#include "table/TableDoubles.h"
#include "table/CabinetButtons.h"
#include "table/TableLayers.h"
#include "emu/core/EmuHW.h"
#include "table/TableLinks.h"
#include "tables/common/ExtBridge.h"
#include "tables/common/RomTable.h"
#include "engine/RezIndex.h"
#include "fixtures/roms/WpcGameRom.h"
#include "menus/TableCheck.h"

#include <cstring>

namespace table_loading_test {

using namespace menu_test;

constexpr int kTable = 11; // Stourvale: package 2000, "PC11\Resource\TStourvale.rez"
constexpr const char* kPackagePath = "PC11\\Resource\\TStourvale.rez";

const char kDefinition[] = "Table = PBTable:Stourvale\n"
                           "Version, 2\n"
                           "Balls, 1, 3, 7, 10, 20, 30, 0, 0, 0, 4000, 1.5\n"
                           "TableEnd = PBTable:Stourvale\n";

int gTablesMade = 0;
int gInitResult = 1; // what the tables made answer to Init

CPBTable* MakeStourvale(int id) {
    ++gTablesMade;
    auto* table = new table_test::TestTable(id);
    table->initResult = gInitResult;
    return table;
}

class TableLoadingTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_TRUE(mRenderer.ok);
        table_test::RegisterDoubles();
        gTablesMade = 0;
        gInitResult = 1;
        TableFactory_RegisterClass("CPBTableStourvale", MakeStourvale);
    }
    void TearDown() override {
        MenuLayers_RemoveTableLinks();
        delete gCurrentTable;
        gCurrentTable = nullptr;
        CMenuManager::Shutdown();
        mOpened.push_back(kPackagePath);
        MenuTest::TearDown();
        KeyedFile_CloseAll();
        PBObjects_ClearRegistry();
    }

    // The resources every table load takes, and the table's own package.
    void Pack(bool withDefinition = true) {
        mDir.Write("one", "1");
        Open("gen.rez", "first 150\nentry 1 0 one\npackage\n entry 1 0 one\n entry 1 0 one\nend\n"
                        "entry 1 0 one\nentry 1 0 one\n");
        Open("gen2.rez", "first 8505\nentry 1 0 one\nentry 1 0 one\n");
        Open("env.rez", "first 1500\nentry 1 0 one\nentry 1 0 one\npackage\n entry 1 0 one\nend\n"
                        "package\n entry 1 0 one\nend\n");
        mDir.Write("hs.txt", "Table = HighScoreTable:T11\nTableNum, 11, GC, 5000, AB, 4000, CDE, 3000, FGH, "
                             "2000, IJK, 1000\nTableEnd = HighScoreTable:T11\n");
        Open("hs.rez", "first 1601\nentry 1 0 hs.txt\n");
        mDir.Write("PC11/Resource/flyer.bmp", BitmapBytes(32, 32));
        mDir.Write("PC11/Resource/def.txt", kDefinition);
        mDir.Write("PC11/Resource/Tables/TStourvale_Enums.csv", "Stourvale, 2000\n");
        ASSERT_TRUE(PackArchive(mDir, "PC11/Resource/TStourvale.rez",
                                std::string("first 2000\npackage\n entry 141 0 flyer.bmp\n") +
                                    (withDefinition ? " entry 1 0 def.txt\n" : "") + "end\n"));
    }

    uint32_t ObjectBlocks() {
        MemHeapStats stats = {};
        MemManager_GetStats(CPCHeapManager::GetInstance()->GetHeap(kHeapIndexObject), &stats);
        return stats.allocatedBlocks;
    }

    HeadlessRenderer mRenderer{kGpuBackendNull};
};

TEST_F(TableLoadingTest, LoadingAndReleasingATableLeavesNothingBehind) {
    Pack();
    CMenuManager* menus = Start();
    gCurrentTableId = kTable;
    gGameMode = 1;
    // A first load makes what lives for the whole program (pools, registries); the count is
    // taken after it.
    ASSERT_EQ(menus->LoadSelectedTable(), 1);
    menus->UnloadTable();
    menus->CloseAllMenus();
    menus->mHistoryRequest = 0;
    gTablesMade = 0;
    gMenuRec.emptyFrames = 0;
    const uint32_t blocks = ObjectBlocks();
    ASSERT_EQ(menus->LoadSelectedTable(), 1);
    ASSERT_NE(gCurrentTable, nullptr);
    EXPECT_EQ(gTablesMade, 1);
    EXPECT_EQ(gCurrentTable->mTableId, kTable);
    EXPECT_EQ(gCurrentTable->mBallCount, 1) << "the definition was read";
    EXPECT_STREQ(gCurrentTable->mEnumFileName, "TestTable_Enums.csv") << "the class's own enum file stays";
    ASSERT_NE(menus->mHUD, nullptr);
    EXPECT_EQ(menus->mBackgroundActive, 0);
    EXPECT_EQ(menus->mMusicTable, kTable);
    // The first play of a table in normal play shows its history once.
    EXPECT_EQ(menus->mHistoryRequest, 1);
    Step();
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_TABLE_HISTORY);
    EXPECT_TRUE(Save_IsHistorySeen(kTable));

    // Choosing the same table again releases and re-creates it.
    ASSERT_EQ(menus->LoadSelectedTable(), 1);
    EXPECT_EQ(gTablesMade, 2);

    ASSERT_EQ(menus->UnloadTable(), 1);
    EXPECT_EQ(gCurrentTable, nullptr);
    EXPECT_EQ(gMenuRec.emptyFrames, 4);
    EXPECT_EQ(menus->UnloadTable(), 0) << "nothing left to release";
    menus->CloseAllMenus();
    EXPECT_EQ(ObjectBlocks(), blocks);
}

TEST_F(TableLoadingTest, ATableWhosePackageLacksItsDefinitionIsNotCreated) {
    Pack(false);
    CMenuManager* menus = Start();
    gCurrentTableId = kTable;
    EXPECT_EQ(menus->LoadSelectedTable(), 0);
    EXPECT_EQ(gTablesMade, 0) << "the catalogue does not offer it";
    EXPECT_EQ(gCurrentTable, nullptr);
    EXPECT_STREQ(
        menus->mLoadFailure,
        "Stourvale cannot be played: its package lacks the table definition (package 2000, item 1).");
    EXPECT_EQ(menus->mNextState, MENU_TYPE_TABLE_SELECT);
}

TEST_F(TableLoadingTest, AFailedLoadKeepsNoTableAndReturnsToTheTableSelectWithItsReason) {
    Pack();
    gInitResult = 0; // the table's Init fails: its load fails after the catalogue offered it
    CMenuManager* menus = Start();
    gCurrentTableId = kTable;
    EXPECT_EQ(menus->LoadSelectedTable(), 0);
    const uint32_t blocks = ObjectBlocks();
    EXPECT_EQ(menus->LoadSelectedTable(), 0);
    EXPECT_EQ(gTablesMade, 2);
    EXPECT_EQ(gCurrentTable, nullptr);
    EXPECT_EQ(menus->mNextState, MENU_TYPE_TABLE_SELECT);
    EXPECT_NE(std::string(menus->mLoadFailure).find("Stourvale could not be started"), std::string::npos)
        << menus->mLoadFailure;
    EXPECT_EQ(ObjectBlocks(), blocks);
    // In the tournaments' front end, their table select.
    menus->mFrontEndMode = kFrontEndTournaments;
    EXPECT_EQ(menus->LoadSelectedTable(), 0);
    EXPECT_EQ(menus->mNextState, MENU_TYPE_TOURNAMENT_TABLE_SELECT);
}

TEST_F(TableLoadingTest, TablesThatCannotBePlayedAreNotCreated) {
    Pack();
    CMenuManager* menus = Start();
    LogCapture log;
    for (int id : {0, 12, 118, -5}) {
        gCurrentTableId = id;
        EXPECT_EQ(menus->CreateTable(), 0) << id;
        EXPECT_EQ(gCurrentTable, nullptr) << id;
    }
    EXPECT_EQ(gTablesMade, 0);
    EXPECT_NE(log.Text().find("Table 12 cannot be loaded: Umberlyn is not available yet"), std::string::npos)
        << log.Text();
}

TEST_F(TableLoadingTest, TheTableMenuLoadsTheTableAndGuardsTheStartOfPlay) {
    Pack();
    CMenuManager* menus = Start();
    ToMainMenu();
    gCurrentTableId = kTable;
    gMenuRec.effectStarts = 0; // no play-table sound to wait for
    Save_SetHistorySeen(kTable);
    menus->SetNextState(MENU_TYPE_TABLE_MENU);
    Step(2);
    ASSERT_EQ(menus->mCurrentState, MENU_TYPE_TABLE_MENU);
    ASSERT_NE(gCurrentTable, nullptr);
    EXPECT_EQ(menus->mPlayEntryGuard, 0);
    EXPECT_EQ(gGameMode, 1);
    // The menus were closed: the HUD lies below the table menu.
    EXPECT_EQ(GUIManager::Instance()->mUICount, 2);
    EXPECT_EQ(GUIManager::Instance()->mUIStack[0], static_cast<GUIUserInterface*>(menus->mHUD));

    // Entering the table menu again with the table loaded holds play back for 1000 ms.
    Go(MENU_TYPE_EXTRAS);
    Go(MENU_TYPE_TABLE_MENU);
    EXPECT_EQ(menus->mPlayEntryGuard, 1000 - 16) << "one frame has run since";
    menus->SetNextState(MENU_TYPE_PLAY_TABLE);
    Step(10);
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_TABLE_MENU);
    Step(60);
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_PLAY_TABLE);
    // Play: only the HUD is on the stack, and it is the current UI.
    EXPECT_EQ(GUIManager::Instance()->mUICount, 1);
    EXPECT_EQ(menus->mCurrentUI, static_cast<GUIUserInterface*>(menus->mHUD));
    EXPECT_TRUE(History().empty());

    // Back to the menus: the table goes, the main menu opens as the root.
    menus->ReturnToMenus();
    EXPECT_EQ(gCurrentTable, nullptr);
    Step();
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_MAIN_MENU);
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(menus->mHUD, nullptr);
}

TEST_F(TableLoadingTest, ADirectStartPlaysAtOnceWithoutTheHistory) {
    Pack();
    CMenuManager* menus = Start();
    gCurrentTableId = kTable;
    menus->mDirectStart = 1;
    Go(MENU_TYPE_TITLE);
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_PLAY_TABLE);
    EXPECT_EQ(menus->mNextState, MENU_TYPE_PLAY_TABLE);
    ASSERT_NE(gCurrentTable, nullptr);
    EXPECT_EQ(menus->mHistoryRequest, 0);
    EXPECT_TRUE(Save_IsHistorySeen(kTable));
    EXPECT_EQ(gNumPlayers, 1);

    // A table that cannot be started directly leaves the front end at its title.
    delete gCurrentTable;
    gCurrentTable = nullptr;
    CMenuManager::Shutdown();
    menus = CMenuManager::Instance();
    gCurrentTableId = 12;
    menus->mDirectStart = 1;
    menus->SetNextState(MENU_TYPE_TITLE);
    Step();
    EXPECT_EQ(gCurrentTable, nullptr);
    EXPECT_EQ(menus->mNextState, MENU_TYPE_TITLE);
    Step();
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_TITLE);
}

TEST_F(TableLoadingTest, PlayStartedFromTheFrontEndRunsTheTablesFrameWithTheMenusLinked) {
    Pack();
    CMenuManager* menus = Start();
    MenuLayers_InstallTableLinks();
    // The objects layer is registered: the table's play camera is the objects layer's.
    EXPECT_EQ(PBObjects_GetServices().createGameCamera, PBObjects_CreateGameCamera);
    table_test::RegisterDoubles();
    ToMainMenu();
    gCurrentTableId = kTable;
    gMenuRec.effectStarts = 0;
    Save_SetHistorySeen(kTable);
    menus->SetNextState(MENU_TYPE_TABLE_MENU);
    Step(2);
    ASSERT_NE(gCurrentTable, nullptr);
    menus->SetNextState(MENU_TYPE_PLAY_TABLE);
    Step(80);
    ASSERT_EQ(menus->mCurrentState, MENU_TYPE_PLAY_TABLE);

    // The game runs; the table core sees the menu manager's state, and so do the objects and the
    // play camera.
    EXPECT_EQ(gGameStarted, 1);
    EXPECT_EQ(gGameRunning, 1);
    EXPECT_EQ(TableMenu_CurrentState(), kMenuInGame);
    EXPECT_EQ(TableMenu_CoinDoorScreenShown(), 0);
    EXPECT_EQ(PBObjects_Hooks().inGameScreenShowing(), 1);
    EXPECT_EQ(PBGameCamera_Hooks().menuHoldsGame(), 0);
    EXPECT_EQ(TableLayer_BallsMayMove(), 1);
    TableLayer_Update();

    // The objects read the player's controls through the table: the launch key and the plunger.
    CPBSaveData::ResetBindings();
    const uint32_t launchKey = CPBSaveData::Image()->keyBindings[kActionLaunch] & 0xFF;
    EXPECT_EQ(PBObjects_Hooks().launchKeyHeld(), 0);
    gKeyDown[launchKey] = 1;
    EXPECT_EQ(PBObjects_Hooks().launchKeyHeld(), 1);
    float amount = -1.0f;
    EXPECT_EQ(PBObjects_Hooks().plungerInput(&amount), 0) << "a held launch key is a digital pull";
    EXPECT_FLOAT_EQ(amount, 0.025f);
    gKeyDown[launchKey] = 0;
    EXPECT_EQ(PBBall_Hooks().standardBallOnly(), 0);
    // While the automatic start presses of an emulated table run, the machine's game-over flag
    // tells the flippers' vibration from the launch key's pulse.
    gCurrentTable->mEmulated = 1;
    gCabinetPresses.pressesLeft = 2;
    EmuHW.MachineGameOver = 1;
    EXPECT_EQ(PBObjects_Hooks().autoStartGameOver(), 1);
    EXPECT_EQ(PBObjects_Hooks().autoCreditRunning(), 0);
    EmuHW.MachineGameOver = 0;
    EXPECT_EQ(PBObjects_Hooks().autoStartGameOver(), 0);
    EXPECT_EQ(PBObjects_Hooks().autoCreditRunning(), 1);
    gCabinetPresses.pressesLeft = 0;
    gCurrentTable->mEmulated = 0;

    // Pausing holds the game: no ball moves, the camera keeps its view.
    menus->SetNextState(MENU_TYPE_PAUSE);
    gGamePaused = 1;
    Step();
    EXPECT_EQ(TableLayer_BallsMayMove(), 0);
    EXPECT_EQ(PBGameCamera_Hooks().menuHoldsGame(), 1);
    EXPECT_EQ(TableMenu_CurrentState(), menus->mCurrentState);
    // A table module that closes the machine's initials entry goes back a menu at once.
    ASSERT_NE(gExtBridgeMenuBack, nullptr);
    gExtBridgeMenuBack();
    EXPECT_EQ(menus->mCurrentState, MENU_TYPE_PLAY_TABLE);
    menus->SetNextState(MENU_TYPE_PAUSE);
    Step();

    // Without the menus the table core falls back to its stand-ins.
    MenuLayers_RemoveTableLinks();
    EXPECT_EQ(TableMenu_CurrentState(), gTableMenuStub.state);
    EXPECT_EQ(gExtBridgeMenuBack, nullptr);
    EXPECT_EQ(PBObjects_Hooks().plungerInput, nullptr);
    gGamePaused = 0;
}

} // namespace table_loading_test

// ---- A machine's package of our own, checked before the table is offered ----

namespace table_loading_test {

// Belvardine (61), a WPC machine: its class wants its CPU ROM image at 4285:0 (262,144 bytes)
// and its sound table at global index 4290 (4,096 rows of 80 bytes), its definition at 4275:1.
constexpr int kMachine = 61;
constexpr uint32_t kRomBytes = 262144, kSoundTableBytes = 4096 * 80;

struct MachinePackage {
    std::string rom;        // the ROM image's bytes; empty: none in the package
    std::string soundTable; // empty: none
    bool packRomCompressed = false;
};

MachinePackage CompletePackage() {
    const std::vector<uint8_t> rom = wpc_game_rom::Build(kRomBytes);
    return {std::string(rom.begin(), rom.end()), std::string(kSoundTableBytes, '\0')};
}

class MachinePackageTest : public TableLoadingTest {
protected:
    void SetUp() override {
        TableLoadingTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterTableClasses();
        Pack();
    }
    void TearDown() override {
        mOpened.push_back("PC11\\Resource\\TBelvardine.rez");
        TableLoadingTest::TearDown();
    }

    // PC11/Resource/TBelvardine.rez as a user's manifest makes it from their own files.
    void PackMachine(const MachinePackage& p) {
        // The definition's resource range loads the package's indices when the table loads.
        mDir.Write("PC11/Resource/Tables/TBelvardine_Enums.csv", "Belvardine, 4275\nBelvardineLast, 4290\n");
        mDir.Write("PC11/Resource/blv_def.txt", "Table = PBTable:Belvardine\nVersion, 2\nTableNum, 61\n"
                                                "Resources, Belvardine, BelvardineLast\n"
                                                "Balls, 2, 2, 1, 0, 0, 0, 0, 0, 0, 4000, 1\nEmulated\n"
                                                "BallTrough, 2, 31, 32\nTableEnd = PBTable:Belvardine\n");
        mDir.Write("PC11/Resource/blv.rom", p.rom);
        mDir.Write("PC11/Resource/blv_sounds.bin", p.soundTable);
        std::string manifest = "first 4275\npackage\n entry 1 0 -\n entry 1 0 blv_def.txt\nend\n";
        for (int index = 4276; index < 4285; ++index) manifest += "entry 0 0 -\n";
        manifest += std::string("package\n entry 1 0 ") + (p.rom.empty() ? "-" : "blv.rom") +
                    (p.packRomCompressed ? " lz" : "") + "\nend\n";
        for (int index = 4286; index < 4290; ++index) manifest += "entry 0 0 -\n";
        manifest += std::string("entry 1 0 ") + (p.soundTable.empty() ? "-" : "blv_sounds.bin") + "\n";
        ASSERT_TRUE(PackArchive(mDir, "PC11/Resource/TBelvardine.rez", manifest));
    }

    // The check command's output and exit code for the machine.
    int CheckCommand(std::string* out) {
        char name[] = "61";
        char* argv[] = {name};
        testing::internal::CaptureStdout();
        const int code = TableCheck_Main(1, argv);
        std::fflush(stdout);
        *out = testing::internal::GetCapturedStdout();
        return code;
    }
};

TEST_F(MachinePackageTest, APackageWithoutWhatTheClassNeedsIsNotOfferedAndTheFactsSayWhat) {
    struct Case {
        const char* what;
        MachinePackage package;
        const char* reason;
        const char* listed;
    };
    const MachinePackage complete = CompletePackage();
    const Case cases[] = {
        {"no ROM image",
         {"", complete.soundTable},
         "Belvardine cannot be played: its package lacks the CPU ROM image (package 4285, item 0).",
         "4285:0    CPU ROM image                        missing (262,144 bytes)"},
        {"a short ROM image",
         {complete.rom.substr(0, 1000), complete.soundTable},
         "Belvardine cannot be played: the CPU ROM image in its package (package 4285, item 0) has 1,000 "
         "bytes, not 262,144 bytes.",
         "4285:0    CPU ROM image                        wrong size: 1,000 bytes, the table wants 262,144 "
         "bytes"},
        {"no sound table",
         {complete.rom, ""},
         "Belvardine cannot be played: its package lacks the sound table (resource 4290).",
         "4290      sound table                          missing (at least 327,680 bytes)"},
        {"neither",
         {"", ""},
         "Belvardine cannot be played: its package lacks the CPU ROM image (package 4285, item 0), and 1 "
         "more "
         "resource is missing (--check-tables lists them).",
         "4290      sound table                          missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackMachine(c.package);
        char reason[256] = {};
        EXPECT_EQ(IsTableAvailable(kMachine, reason, int(sizeof reason)), 0);
        EXPECT_STREQ(reason, c.reason);
        EXPECT_STREQ(GetTableText("tableAvailabilityText", kMachine), c.reason) << "the facts panel's line";
        std::string out;
        EXPECT_EQ(CheckCommand(&out), 1) << "a package that is here but not offered";
        EXPECT_NE(out.find(c.listed), std::string::npos) << out;
        EXPECT_NE(out.find(std::string("not offered: ") + c.reason), std::string::npos) << out;
        EXPECT_NE(out.find("Not offered although their package is here: Belvardine (61)."), std::string::npos)
            << out;
    }
    // Nothing is made for a table that is not offered.
    gCurrentTableId = kMachine;
    EXPECT_EQ(Start()->CreateTable(), 0);
    EXPECT_EQ(gCurrentTable, nullptr);
    // The check command run outside a data folder says so, and checks nothing.
    TempDir elsewhere;
    elsewhere.Enter();
    testing::internal::CaptureStderr();
    EXPECT_EQ(TableCheck_Main(0, nullptr), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("run it from the data folder"), std::string::npos);
}

TEST_F(MachinePackageTest, ACompletePackageOfOursIsOfferedAndStarts) {
    PackMachine(CompletePackage());
    char reason[256] = {};
    EXPECT_EQ(IsTableAvailable(kMachine, reason, int(sizeof reason)), 1) << reason;
    EXPECT_STREQ(GetTableText("tableAvailabilityText", kMachine), "");
    std::string out;
    EXPECT_EQ(CheckCommand(&out), 0) << out;
    EXPECT_NE(out.find("4285:0    CPU ROM image                        found, 262,144 bytes"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("4275:16   reference picture A (optional)       missing: our own drawing stands in"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("    offered\n"), std::string::npos) << out;
    EXPECT_NE(out.find("1 of 1 tables are offered."), std::string::npos) << out;

    // It starts: the class loads the package and its machine runs our ROM program.
    gCurrentTableId = kMachine;
    CMenuManager* menus = Start();
    LogCapture log;
    ASSERT_EQ(menus->CreateTable(), 1) << log.Text();
    ASSERT_NE(gCurrentTable, nullptr);
    EXPECT_STREQ(gCurrentTable->GetClassName(), "CPBTableBelvardine");
    EXPECT_EQ(gCurrentTable->mEmulationRunning, 1) << log.Text();
}

TEST_F(MachinePackageTest, AnOfferedTableWhoseRomDoesNotReadIsToldAtItsLoadAndByTheCheck) {
    MachinePackage damaged = CompletePackage();
    damaged.packRomCompressed = true;
    PackMachine(damaged);
    // The stored stream's length word no longer matches: the image does not unpack.
    RezIndex index;
    ASSERT_EQ(index.Open("PC11\\Resource\\TBelvardine.rez", nullptr, 0), 1);
    const RezIndex::Entry rom = index.Find(RomRsid(4285, 0));
    ASSERT_TRUE(rom.found);
    std::string bytes = mDir.Read("PC11/Resource/TBelvardine.rez");
    std::memset(&bytes[rom.dir.offset], 0xFF, 4);
    mDir.Write("PC11/Resource/TBelvardine.rez", bytes);

    // The catalogue reads directories only: the table is offered.
    EXPECT_EQ(IsTableAvailable(kMachine), 1);
    std::string out;
    EXPECT_EQ(CheckCommand(&out), 1) << out;
    EXPECT_NE(out.find("offered, but it cannot start: the CPU ROM image in its package (package 4285, item "
                       "0) does not read"),
              std::string::npos)
        << out;
    // Its load fails, and the player is told, over the table select.
    gCurrentTableId = kMachine;
    CMenuManager* menus = Start();
    EXPECT_EQ(menus->LoadSelectedTable(), 0);
    EXPECT_EQ(gCurrentTable, nullptr);
    EXPECT_EQ(menus->mNextState, MENU_TYPE_TABLE_SELECT);
    EXPECT_STREQ(menus->mLoadFailure,
                 "Belvardine cannot be played: its CPU ROM image (package 4285, item 0) cannot be loaded.");
}

} // namespace table_loading_test
