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
#include "emu/core/EmuStateFile.h"
#include "engine/Log.h"
#include "menus/MenuTableLoading.h"
#include "table/TableNeeds.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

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
        mDir.Write("PC11/Resource/flyer.bmp", BitmapBytes(1, 1)); // a picture of one 4-byte pixel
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
    EXPECT_STREQ(menus->mLoadFailure,
                 "Stourvale cannot be played: its package lacks the table definition (2000:1).");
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
         "Belvardine cannot be played: its package lacks the CPU ROM image (4285:0).",
         "4285:0    CPU ROM image                        missing (262,144 bytes)"},
        {"a short ROM image",
         {complete.rom.substr(0, 1000), complete.soundTable},
         "Belvardine cannot be played: the CPU ROM image in its package (4285:0) has 1,000 "
         "bytes, not 262,144 bytes.",
         "4285:0    CPU ROM image                        wrong size: 1,000 bytes, the table wants 262,144 "
         "bytes"},
        {"no sound table",
         {complete.rom, ""},
         "Belvardine cannot be played: its package lacks the sound table (4290).",
         "4290      sound table                          missing (at least 327,680 bytes)"},
        {"neither",
         {"", ""},
         "Belvardine cannot be played: its package lacks the CPU ROM image (4285:0), and 1 "
         "more "
         "resource is missing (--check-tables lists them).",
         "4290      sound table                          missing"},
        {"no ROM image and a short sound table",
         {"", std::string(100, '\0')},
         "Belvardine cannot be played: its package lacks the CPU ROM image (4285:0), and 1 more resource is "
         "missing, damaged or of the wrong size (--check-tables lists them).",
         "4290      sound table                          wrong size: 100 bytes, the table wants at least "
         "327,680 "
         "bytes"},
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

TEST_F(MachinePackageTest, ATableWhoseRomDoesNotReadIsNotOfferedAndTheCheckAndThePlaySayWhy) {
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

    // The catalogue reads what a load reads: the table is not offered, and says why.
    const char* reason =
        "Belvardine cannot be played: the CPU ROM image in its package (4285:0) does not read: "
        "make the package again with rezpack.";
    char said[512] = {};
    EXPECT_EQ(IsTableAvailable(kMachine, said, int(sizeof said)), 0);
    EXPECT_STREQ(said, reason);
    std::string out;
    EXPECT_EQ(CheckCommand(&out), 1) << out;
    EXPECT_NE(out.find("4285:0    CPU ROM image                        damaged"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("not offered: ") + reason), std::string::npos) << out;
    // Play is refused with the same reason, over the table select.
    gCurrentTableId = kMachine;
    CMenuManager* menus = Start();
    EXPECT_EQ(menus->LoadSelectedTable(), 0);
    EXPECT_EQ(gCurrentTable, nullptr);
    EXPECT_EQ(menus->mNextState, MENU_TYPE_TABLE_SELECT);
    EXPECT_STREQ(menus->mLoadFailure, reason);
}

} // namespace table_loading_test

// ---- What a load reads, checked before a table is offered ----

namespace table_loading_test {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A block of text from a document in the checkout: the lines after the first line that holds
// `after`, from the next "```" fence to the one that closes it.
std::string FencedBlock(const std::string& document, const std::string& after) {
    const std::string text = ReadWhole(std::string(PB_SOURCE_DIR) + "/" + document);
    const size_t at = text.find(after);
    if (at == std::string::npos) return "";
    const size_t open = text.find("```\n", at);
    const size_t close = open == std::string::npos ? open : text.find("\n```", open + 4);
    return close == std::string::npos ? "" : text.substr(open + 4, close + 1 - (open + 4));
}

// A picture as a paint program saves it: a 24-bit bitmap file, not one the game's tools made.
std::string WindowsBitmap(uint32_t w, uint32_t h) {
    const uint32_t row = (w * 3 + 3) / 4 * 4, size = 54 + row * h;
    std::string b(size, '\x80');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(6, 0, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, w, 4);
    put(22, h, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(30, 0, 4);
    put(34, row * h, 4);
    put(38, 2835, 4);
    put(42, 2835, 4);
    put(46, 0, 4);
    put(50, 0, 4);
    return b;
}

// The README's Stourvale manifest, made with files of the right sizes and a ROM of 0xFF bytes, with
// the definition and the enum file of docs/definition.md, beside the game's own Sound.rez and
// Adverts.rez: the check offers the table, and the game loads it up to its machine's start.
TEST_F(MachinePackageTest, TheReadmesStourvaleManifestMakesAPackageThatIsOfferedAndStarts) {
    const std::string manifest = FencedBlock("README.md", "For Stourvale (table 11)");
    ASSERT_NE(manifest.find("first 2000"), std::string::npos) << manifest;
    const std::string definition = FencedBlock("docs/definition.md", "the definition (`definition.txt`");
    ASSERT_NE(definition.find("Resources,"), std::string::npos) << definition;
    const std::string enums =
        FencedBlock("docs/definition.md", "and its enum file, `PC11/Resource/Tables/TStourvale");
    ASSERT_NE(enums.find("TStourvale, 2000"), std::string::npos) << enums;
    // The game opens its own archives first.
    for (const char* archive : {"Sound.rez", "Adverts.rez"}) {
        const std::string bytes = ReadWhole(std::string(PB_BINARY_DIR) + "/data/PC11/Resource/" + archive);
        ASSERT_FALSE(bytes.empty()) << archive;
        mDir.Write(std::string("PC11/Resource/") + archive, bytes);
        const std::string path = std::string("PC11\\Resource\\") + archive;
        ASSERT_NE(CResourceManager::Instance()->OpenRezFile(path.c_str()), nullptr) << archive;
        mOpened.push_back(path);
    }
    mDir.Write("PC11/Resource/Tables/TStourvale_Enums.csv", enums);
    mDir.Write("mine/definition.txt", definition);
    mDir.Write("mine/stourvale.rom", std::string(524288, '\xFF'));
    mDir.Write("mine/soundtable.bin", std::string(4096 * 80, '\0'));
    mDir.Write("mine/attract.state", "not a state yet");
    mDir.Write("mine/defaults.nvram", "");
    // The manifest names its files beside it.
    std::string output;
    mDir.Write("mine/stourvale.txt", manifest);
    ASSERT_EQ(RunRezpack("pack " + mDir.File("mine/stourvale.txt") + " " +
                             mDir.File("PC11/Resource/TStourvale.rez"),
                         &output),
              0)
        << output;

    // A state that is none is named before the table is offered.
    char reason[512] = {};
    EXPECT_EQ(IsTableAvailable(11, reason, int(sizeof reason)), 0);
    EXPECT_NE(std::string(reason).find("its attract-mode state (2009:6) is no machine state"),
              std::string::npos)
        << reason;
    // The machine's own state: the one it saves once started (here, started without one).
    gCurrentTable = TableFactory_Create(11);
    ASSERT_NE(gCurrentTable, nullptr);
    gCurrentTable->mAttractStateRsid = 0;
    gCurrentTableId = 11;
    {
        LogCapture log;
        ASSERT_EQ(LoadTablePackage(11), 1) << log.Text();
    }
    std::snprintf(EmuHW.StateFileName, sizeof EmuHW.StateFileName, "%s",
                  mDir.File("mine/attract.state").c_str());
    ASSERT_EQ(Emu_SaveState(), 1);
    delete gCurrentTable;
    gCurrentTable = nullptr;

    // The package made again with it is read again at the next load, though the old one is open.
    ASSERT_EQ(RunRezpack("pack " + mDir.File("mine/stourvale.txt") + " " +
                             mDir.File("PC11/Resource/TStourvale.rez"),
                         &output),
              0)
        << output;
    EXPECT_EQ(IsTableAvailable(11, reason, int(sizeof reason)), 1) << reason;
    std::string out;
    char name[] = "Stourvale";
    char* argv[] = {name};
    testing::internal::CaptureStdout();
    EXPECT_EQ(TableCheck_Main(1, argv), 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("    definition: its Resources row loads 2000 to 2013\n"), std::string::npos) << out;
    EXPECT_NE(out.find("    enum file PC11/Resource/Tables/TStourvale_Enums.csv: found\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("    offered\n"), std::string::npos) << out;
    gCurrentTableId = 11;
    CMenuManager* menus = Start();
    LogCapture log;
    ASSERT_EQ(menus->CreateTable(), 1) << log.Text();
    EXPECT_NE(log.Text().find("changed since it was opened"), std::string::npos) << log.Text();
    ASSERT_NE(gCurrentTable, nullptr);
    EXPECT_STREQ(gCurrentTable->GetClassName(), "CPBTableStourvale");
    EXPECT_EQ(gCurrentTable->mEmulationRunning, 1) << log.Text();
}

// Each step of a load that the check now runs: a table that fails one is not offered, and the
// reason names the resource by its id and says what to do.
TEST_F(MachinePackageTest, ATableIsOfferedOnlyWhenEveryStepOfItsLoadWouldPass) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"a flyer that does not decode",
         [&] {
             mDir.Write("PC11/Resource/flyer.bmp", WindowsBitmap(16, 16));
             std::string manifest = mDir.Read("PC11/Resource/TBelvardine.rez.manifest");
             const size_t at = manifest.find(" entry 1 0 -\n");
             manifest.replace(at, 13, " entry 141 0 flyer.bmp\n");
             ASSERT_TRUE(PackArchive(mDir, "PC11/Resource/TBelvardine.rez", manifest));
         },
         "the picture at 4275:0 in its package does not decode"},
        {"a Resources row that stops before the ROM's package",
         [&] {
             mDir.Write("PC11/Resource/Tables/TBelvardine_Enums.csv",
                        "Belvardine, 4275\nBelvardineLast, 4280\n");
         },
         "its definition's Resources row loads 4275 to 4280, without the CPU ROM image (4285:0): the row "
         "must run "
         "from 4275 to at least 4285"},
        {"no enum file",
         [&] { std::remove(mDir.File("PC11/Resource/Tables/TBelvardine_Enums.csv").c_str()); },
         "its enum file PC11/Resource/Tables/TBelvardine_Enums.csv is missing: write it"},
        {"an enum file without the row's last name",
         [&] { mDir.Write("PC11/Resource/Tables/TBelvardine_Enums.csv", "Belvardine, 4275\n"); },
         "its definition's Resources row names \"BelvardineLast\", which its enum file "
         "PC11/Resource/Tables/TBelvardine_Enums.csv does not hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackMachine(CompletePackage());
        ASSERT_EQ(IsTableAvailable(kMachine), 1);
        c.spoil();
        char reason[512] = {};
        EXPECT_EQ(IsTableAvailable(kMachine, reason, int(sizeof reason)), 0);
        EXPECT_NE(std::string(reason).find(std::string("Belvardine cannot be played: ") + c.reason),
                  std::string::npos)
            << reason;
        std::string out;
        EXPECT_EQ(CheckCommand(&out), 1);
        EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    }
}

// Why a load failed goes to Log.txt as well as to the debugger output, with ids as P:I.
TEST_F(MachinePackageTest, EveryReasonALoadFailsForIsInTheLog) {
    PackMachine(CompletePackage());
    std::remove(mDir.File("PC11/Resource/Tables/TBelvardine_Enums.csv").c_str());
    ASSERT_EQ(OpenLogFile("Log.txt"), 1);
    // Loaded past the check, as a package changed after the table select opened would be.
    gCurrentTable = TableFactory_Create(kMachine);
    ASSERT_NE(gCurrentTable, nullptr);
    gCurrentTableId = kMachine;
    EXPECT_EQ(LoadTablePackage(kMachine), 0);
    CloseLogFile();
    const std::string log = mDir.Read("Log.txt");
    EXPECT_NE(log.find("enum file \"PC11/Resource/Tables/TBelvardine_Enums.csv\" could not be opened"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Failed to load cpu_rom_rsid: 4285:0"), std::string::npos) << log;
}

// The check's words for packages that do not read, and for tables without a package of their own.
TEST_F(MachinePackageTest, TheCheckNamesWhatIsWrongWithAPackageInPlainWords) {
    PackMachine(CompletePackage());
    const std::string whole = mDir.Read("PC11/Resource/TBelvardine.rez");
    // Cut short: it ends in the zeros of its sound table.
    mDir.Write("PC11/Resource/TBelvardine.rez", whole.substr(0, whole.size() - 4096));
    std::string out;
    EXPECT_EQ(CheckCommand(&out), 1);
    EXPECT_NE(
        out.find("package PC11/Resource/TBelvardine.rez: damaged: it ends without an archive's trailer"),
        std::string::npos)
        << out;
    EXPECT_EQ(out.find("indices 0 to -1"), std::string::npos) << out;
    // A folder where the package should be.
    std::remove(mDir.File("PC11/Resource/TBelvardine.rez").c_str());
    mDir.Write("PC11/Resource/TBelvardine.rez/inside.txt", "x");
    char reason[512] = {};
    EXPECT_EQ(IsTableAvailable(kMachine, reason, int(sizeof reason)), 0);
    EXPECT_STREQ(reason,
                 "Belvardine cannot be played: its package PC11/Resource/TBelvardine.rez is a folder, not "
                 "a file. Make it again with rezpack (README.md, \"Adding a table\").");
    // Tables without a package of their own are named too.
    char le[] = "Orrisford LE", elms[] = "elmsworth";
    char* argv[] = {le, elms};
    testing::internal::CaptureStdout();
    EXPECT_EQ(TableCheck_Main(2, argv), 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" 91 Orrisford LE\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" 83 Elmsworth\n"), std::string::npos) << out;
    EXPECT_NE(out.find("package: none of its own"), std::string::npos) << out;
}

// A resource made of several items is checked item by item: a fault in any one of them is found.
int NeedsARun(int, TableNeed* list, int count, int max) {
    TableNeed run;
    run.rsid = RomRsid(4285, 0);
    run.kind = TableNeedKind::CpuRom;
    run.size = 16;
    run.count = 3;
    return TableNeeds_Add(list, count, max, run);
}

TEST_F(MachinePackageTest, EveryItemOfAResourceOfSeveralItemsIsChecked) {
    const std::string good(16, '\x11');
    struct Case {
        const char* what;
        std::string third; // the third item's file; "-" none
        bool compressed;
        TableResourceState state;
        const char* reason;
    };
    const Case cases[] = {
        {"all three", good, false, TableResourceState::Found, nullptr},
        {"the third missing", "-", false, TableResourceState::Missing, "its package lacks the CPU ROM image (4285:2)"},
        {"the third short", std::string(15, '\x11'), false, TableResourceState::WrongSize,
         "the CPU ROM image in its package (4285:2) has 15 bytes, not 16 bytes"},
        {"the third damaged", good, true, TableResourceState::Damaged,
         "the CPU ROM image in its package (4285:2) does not read"},
    };
    mDir.Write("PC11/Resource/Tables/TBelvardine_Enums.csv", "Belvardine, 4275\nBelvardineLast, 4290\n");
    mDir.Write("PC11/Resource/blv_def.txt",
               "Table = PBTable:Belvardine\nResources, Belvardine, BelvardineLast\n"
               "TableEnd = PBTable:Belvardine\n");
    mDir.Write("PC11/Resource/piece.bin", good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // (The check command registers the program's own classes.)
        TableFactory_RegisterClass("CPBTableBelvardine", MakeStourvale, nullptr, NeedsARun);
        mDir.Write("PC11/Resource/third.bin", c.third == "-" ? "" : c.third);
        std::string manifest = "first 4275\npackage\n entry 1 0 -\n entry 1 0 blv_def.txt\nend\n";
        for (int index = 4276; index < 4285; ++index) manifest += "entry 0 0 -\n";
        manifest += std::string("package\n entry 1 0 piece.bin\n entry 1 0 piece.bin\n entry 1 0 ") +
                    (c.third == "-" ? "-" : "third.bin") + (c.compressed ? " lz" : "") + "\nend\n";
        ASSERT_TRUE(PackArchive(mDir, "PC11/Resource/TBelvardine.rez", manifest));
        if (c.compressed) {
            RezIndex index;
            ASSERT_EQ(index.Open("PC11\\Resource\\TBelvardine.rez", nullptr, 0), 1);
            const RezIndex::Entry third = index.Find(RomRsid(4285, 2));
            ASSERT_TRUE(third.found);
            std::string bytes = mDir.Read("PC11/Resource/TBelvardine.rez");
            std::memset(&bytes[third.dir.offset], 0xFF, 4);
            mDir.Write("PC11/Resource/TBelvardine.rez", bytes);
        }
        char reason[512] = {};
        EXPECT_EQ(IsTableAvailable(kMachine, reason, int(sizeof reason)), c.reason ? 0 : 1) << reason;
        if (c.reason) {
            EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << reason;
        }
        TableCheck check;
        TableCheck_Run(kMachine, &check);
        ASSERT_EQ(check.itemCount, 2);
        EXPECT_EQ(int(check.items[1].state), int(c.state));
        EXPECT_EQ(check.items[1].badItem, c.reason ? 2 : -1);
    }
}

} // namespace table_loading_test
