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
#include "table/TableGlobals.h"
#include "table/TableLayers.h"
#include "emu/core/EmuHW.h"
#include "table/TableLinks.h"
#include "tables/common/ExtBridge.h"
#include "tables/common/RomTable.h"
#include "engine/RezIndex.h"
#include "engine/RezFormat.h"
#include "engine/RezWriter.h"
#include "fixtures/roms/WpcGameRom.h"
#include "menus/TableCheck.h"
#include "platform/MeshModel.h"
#include "platform/CPCFactory.h"
#include "platform/ProgramEnd.h"
#include "platform/TextureLoader.h"
#include "menus/TableCheckCache.h"
#include "menus/TableLoad.h"
#include "emu/core/EmuStateFile.h"
#include "engine/Log.h"
#include "menus/MenuTableLoading.h"
#include "menus/screens/MainMenuScreens.h"
#include "table/TableNeeds.h"
#include "table/TableLoadReason.h"
#include "table/TableMachine.h"
#include "table/TableRoms.h"
#include "boards/EmuTableSetup.h"
#include "tables/nonrom/ExtLibraryFixture.h"
#include "scene/RenderServices.h"
#include "scene/SceneCamera.h"
#include "support/BitmapFixture.h"
#include "support/StandInTable.h"
#include "tables/wpc/Ironvale.h"
#include "tables/wpc/Wethercote.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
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
        // The checks' answers and the refusals already logged are the process's: another test's
        // stay otherwise (a refusal said once is not said again).
        TableCheck_Forget();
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
        OpenGameArchives();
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
                 "Stourvale cannot be played: its package lacks the table definition (2000:1): put it there "
                 "(docs/tables.md lists what each table needs).");
    EXPECT_EQ(menus->mNextState, MENU_TYPE_TABLE_SELECT);
}

TEST_F(TableLoadingTest, AFailedLoadKeepsNoTableAndReturnsToTheTableSelectWithItsReason) {
    Pack();
    gInitResult = 0; // the table's Init fails, without a reason of its own
    CMenuManager* menus = Start();
    gCurrentTableId = kTable;
    LogCapture log;
    EXPECT_EQ(menus->LoadSelectedTable(), 0);
    const uint32_t blocks = ObjectBlocks();
    EXPECT_EQ(menus->LoadSelectedTable(), 0);
    EXPECT_EQ(gTablesMade, 2);
    EXPECT_EQ(gCurrentTable, nullptr);
    EXPECT_EQ(menus->mNextState, MENU_TYPE_TABLE_SELECT);
    const std::string said =
        "Stourvale cannot be played: the start of its table class TestTable failed: Log.txt in "
        "the data folder says why.";
    EXPECT_EQ(std::string(menus->mLoadFailure), said);
    EXPECT_EQ(ObjectBlocks(), blocks);
    // Said once, however often Play meets it, and nothing else of the load's steps.
    const std::string text = log.Text();
    size_t lines = 0;
    for (size_t at = text.find(said); at != std::string::npos; at = text.find(said, at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << text;
    EXPECT_EQ(text.find("Init of table"), std::string::npos) << text;
    // The table select knows it at once: the tile fades, the facts say the same.
    EXPECT_EQ(TableCheck_LastAnswer(kTable), 0);
    char reason[kTableReasonMax] = {};
    EXPECT_EQ(IsTableAvailable(kTable, reason, int(sizeof reason)), 0);
    EXPECT_EQ(std::string(reason), said);
    // In the tournaments' front end, their table select.
    menus->mFrontEndMode = kFrontEndTournaments;
    EXPECT_EQ(menus->LoadSelectedTable(), 0);
    EXPECT_EQ(menus->mNextState, MENU_TYPE_TOURNAMENT_TABLE_SELECT);
}

// The check loads a table whole once for a package: the next start takes the answer kept in the
// cache folder for the same bytes, a changed package (or enum file) is loaded again, and a cache file
// that does not read is made again.
TEST_F(TableLoadingTest, TheChecksAnswerIsKeptForThePackagesBytesAcrossStarts) {
    Pack();
    TableCheckCache_Clear();
    const std::string cacheFile = TableCheckCache_Path();
    ASSERT_NE(cacheFile.find("/Silverdrome/table-checks.txt"), std::string::npos) << cacheFile;
    EXPECT_EQ(IsTableAvailable(kTable), 1);
    EXPECT_EQ(gTablesMade, 1) << "loaded on a scratch table";
    EXPECT_EQ(gCurrentTable, nullptr);
    // A new start: nothing of this run kept, the same bytes.
    TableCheck_Forget();
    EXPECT_EQ(IsTableAvailable(kTable), 1);
    EXPECT_EQ(gTablesMade, 1) << "the kept answer";
    // The package made again with the same bytes: a new file, the same answer.
    const std::string bytes = mDir.Read("PC11/Resource/TStourvale.rez");
    std::remove(mDir.File("PC11/Resource/TStourvale.rez").c_str());
    mDir.Write("PC11/Resource/TStourvale.rez", bytes);
    TableCheck_Forget();
    EXPECT_EQ(IsTableAvailable(kTable), 1);
    EXPECT_EQ(gTablesMade, 1) << "the same bytes";
    // Another enum file: loaded again; and its start fails now.
    gInitResult = 0;
    mDir.Write("PC11/Resource/Tables/TStourvale_Enums.csv", "Stourvale, 2000\nMore, 2001\n");
    TableCheck_Forget();
    char reason[kTableReasonMax] = {};
    EXPECT_EQ(IsTableAvailable(kTable, reason, int(sizeof reason)), 0);
    EXPECT_EQ(gTablesMade, 2);
    EXPECT_NE(std::string(reason).find("the start of its table class TestTable failed"), std::string::npos)
        << reason;
    TableCheck_Forget();
    EXPECT_EQ(IsTableAvailable(kTable), 0);
    EXPECT_EQ(gTablesMade, 2) << "a refusal is kept as well";
    // A cache file that does not read is made again.
    mDir.Write("garbage", "\x01\x02 not the game's\n");
    std::filesystem::copy_file(mDir.File("garbage"), cacheFile,
                               std::filesystem::copy_options::overwrite_existing);
    TableCheck_Forget();
    EXPECT_EQ(IsTableAvailable(kTable), 0);
    EXPECT_EQ(gTablesMade, 3);
    std::ifstream in(cacheFile, std::ios::binary);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "silverdrome table checks 1");
    TableCheck_Forget();
    EXPECT_EQ(IsTableAvailable(kTable), 0);
    EXPECT_EQ(gTablesMade, 3);
}

// How Play's load of Stourvale fails where the check's loads pass.
enum class PlayFailure { None, Memory, LastingReason, EndDuringCheck };
PlayFailure gPlayFailure = PlayFailure::None;

class PlayFailingTable : public table_test::TestTable {
public:
    using TestTable::TestTable;
    int Init() override {
        if (gPlayFailure == PlayFailure::LastingReason && !gTableCheckLoad) {
            TableLoad_SetReason("its flyer (2000:0) is upside down: put it the right way up");
            return 0;
        }
        // The window is closed while the check loads the table.
        if (gPlayFailure == PlayFailure::EndDuringCheck && gTableCheckLoad)
            ProgramEnd_Request(kEndWindowClosed);
        return TestTable::Init();
    }
};

CPBTable* MakePlayFailing(int id) {
    ++gTablesMade;
    // The machine has no memory for the table's object when Play asks.
    if (gPlayFailure == PlayFailure::Memory && !gTableCheckLoad) return nullptr;
    return new PlayFailingTable(id);
}

// Play's load failing after the check passed: for a reason of the files it is kept as the table's
// answer, for later starts too, without loading again; for a passing want (memory) it changes
// nothing, now or at the next start. A check's own load that the program's end cut short keeps
// nothing either: the next start loads again.
TEST_F(TableLoadingTest, PlaysFailureIsKeptForLaterStartsOnlyWhenItsReasonLasts) {
    Pack();
    TableFactory_RegisterClass("CPBTableStourvale", MakePlayFailing);
    CMenuManager* menus = Start();
    for (PlayFailure failure : {PlayFailure::Memory, PlayFailure::LastingReason}) {
        const bool lasting = failure == PlayFailure::LastingReason;
        SCOPED_TRACE(lasting ? "lasting" : "memory");
        TableCheckCache_Clear();
        TableCheck_Forget();
        gPlayFailure = failure;
        ASSERT_EQ(IsTableAvailable(kTable), 1);
        gCurrentTableId = kTable;
        EXPECT_EQ(menus->LoadSelectedTable(), 0);
        const std::string said =
            lasting
                ? "Stourvale cannot be played: its flyer (2000:0) is upside down: put it the right way up."
                : "Stourvale cannot be played: the object of its table class CPBTableStourvale cannot be "
                  "made: "
                  "the machine lacks memory.";
        EXPECT_EQ(std::string(menus->mLoadFailure), said);
        char reason[kTableReasonMax] = {};
        EXPECT_EQ(IsTableAvailable(kTable, reason, int(sizeof reason)), lasting ? 0 : 1);
        EXPECT_EQ(TableCheck_LastAnswer(kTable), lasting ? 0 : 1);
        // The next start.
        TableCheck_Forget();
        const int made = gTablesMade;
        EXPECT_EQ(IsTableAvailable(kTable, reason, int(sizeof reason)), lasting ? 0 : 1);
        EXPECT_EQ(std::string(reason), lasting ? said : "");
        EXPECT_EQ(gTablesMade, made) << "the answer kept for the package's bytes";
    }
    // The window closed during the check's own load: no answer is kept, and the next start loads.
    TableCheckCache_Clear();
    TableCheck_Forget();
    gPlayFailure = PlayFailure::EndDuringCheck;
    IsTableAvailable(kTable);
    EXPECT_NE(ProgramEnd_Cause(), kEndNone);
    ProgramEnd_Reset();
    gPlayFailure = PlayFailure::None;
    TableCheck_Forget();
    const int made = gTablesMade;
    EXPECT_EQ(IsTableAvailable(kTable), 1);
    EXPECT_EQ(gTablesMade, made + 1) << "loaded again";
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
    // A table the game has no package for says that nothing a user adds makes it playable.
    char reason[640] = {};
    EXPECT_EQ(IsTableAvailable(105, reason, int(sizeof reason)), 0);
    EXPECT_STREQ(reason,
                 "Westeray LE cannot be played: the game has no resource package for it (docs/tables.md), so "
                 "no files of yours can make it playable.");
    // Play from the table select says why once, in the log too.
    log.Clear();
    gCurrentTableId = 12;
    EXPECT_EQ(menus->LoadSelectedTable(), 0);
    const std::string line = "Table 12: Umberlyn is not available yet";
    const size_t at = log.Text().find(line);
    EXPECT_NE(at, std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find("Umberlyn is not available yet", at + line.size()), std::string::npos)
        << "once: " << log.Text();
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
        // Pictures are decoded and meshes fixed up as the program does it.
        TextureLoader_InstallResourceHooks();
        MeshModel_InstallResourceHooks();
        RegisterTableClasses();
        Pack();
    }
    void TearDown() override {
        mOpened.push_back("PC11\\Resource\\TBelvardine.rez");
        TableLoadingTest::TearDown();
        Resource_SetTypeHooks(nullptr);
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

    // A checkout at "top" as the docs' recipes take it: build/data is the data folder (this test's),
    // build/rezpack and build/tablebuilder the tools.
    void MakeCheckout() {
        std::filesystem::create_directories(mDir.File("top/build"));
        std::filesystem::create_directories(mDir.File("top/mine"));
        ASSERT_EQ(symlink(mDir.File("").c_str(), mDir.File("top/build/data").c_str()), 0);
        ASSERT_EQ(symlink(PB_REZPACK, mDir.File("top/build/rezpack").c_str()), 0);
        ASSERT_EQ(symlink(PB_TABLEBUILDER, mDir.File("top/build/tablebuilder").c_str()), 0);
    }

    // The lines of a recipe, run from the top of the checkout as a user's shell runs them; "cd
    // build/data && ../pinball --check-tables NAME" runs the check command in this process, in the
    // data folder that is the working one (its output in checkOutput).
    void FollowCommands(const std::string& commands, std::string* checkOutput, int checkExit = 0) {
        std::istringstream lines(commands);
        std::string line;
        while (std::getline(lines, line)) {
            const size_t check = line.find("../pinball --check-tables");
            if (check == std::string::npos) {
                const std::string shell = "cd '" + mDir.File("top") + "' && " + line + " 2>&1";
                EXPECT_EQ(std::system(shell.c_str()), 0) << line;
                continue;
            }
            std::istringstream words(line.substr(check + std::strlen("../pinball --check-tables")));
            std::vector<std::string> names;
            for (std::string word; words >> word;) names.push_back(word);
            std::vector<char*> argv;
            for (std::string& name : names) argv.push_back(name.data());
            testing::internal::CaptureStdout();
            const int exit = TableCheck_Command(int(argv.size()), argv.data());
            *checkOutput = testing::internal::GetCapturedStdout();
            EXPECT_EQ(exit, checkExit) << *checkOutput;
        }
    }

    // The check command's output and exit code for the machine.
    int CheckCommand(std::string* out) {
        char name[] = "61";
        char* argv[] = {name};
        testing::internal::CaptureStdout();
        const int code = TableCheck_Command(1, argv);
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
         "Belvardine cannot be played: its package lacks the CPU ROM image (4285:0): put it there "
         "(docs/tables.md "
         "lists what each table needs).",
         "4285:0    CPU ROM image                        missing (262,144 bytes)"},
        {"a short ROM image",
         {complete.rom.substr(0, 1000), complete.soundTable},
         "Belvardine cannot be played: the CPU ROM image in its package (4285:0) has 1,000 "
         "bytes, not 262,144 bytes: put there the CPU ROM image of 262,144 bytes (docs/tables.md).",
         "4285:0    CPU ROM image                        wrong size: 1,000 bytes, the table wants 262,144 "
         "bytes"},
        {"a ROM image one byte too long",
         {complete.rom + "x", complete.soundTable},
         "Belvardine cannot be played: the CPU ROM image in its package (4285:0) has 262,145 "
         "bytes, not 262,144 bytes: put there the CPU ROM image of 262,144 bytes (docs/tables.md).",
         "4285:0    CPU ROM image                        wrong size: 262,145 bytes, the table wants 262,144 "
         "bytes"},
        {"no sound table",
         {complete.rom, ""},
         "Belvardine cannot be played: its package lacks the sound table (4290): put it there "
         "(docs/tables.md "
         "lists what each table needs).",
         "4290      sound table                          missing (at least 327,680 bytes)"},
        {"neither",
         {"", ""},
         "Belvardine cannot be played: its package lacks the CPU ROM image (4285:0), and 1 more resource is "
         "missing: pinball --check-tables lists them, and docs/tables.md says what each must be.",
         "4290      sound table                          missing"},
        {"no ROM image and a short sound table",
         {"", std::string(100, '\0')},
         "Belvardine cannot be played: its package lacks the CPU ROM image (4285:0), and 1 more resource is "
         "missing or of the wrong size: pinball --check-tables lists them, and docs/tables.md says what each "
         "must "
         "be.",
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
    EXPECT_EQ(TableCheck_Command(0, nullptr), 2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("this folder holds no PC11/Resource: run it from the data folder"), std::string::npos)
        << said;
}

TEST_F(MachinePackageTest, ACompletePackageOfOursIsOfferedAndStarts) {
    PackMachine(CompletePackage());
    // An enum file as a Windows editor saves it: a byte-order mark, a comment and CR LF line ends.
    mDir.Write("PC11/Resource/Tables/TBelvardine_Enums.csv",
               "\xEF\xBB\xBF"
               "Belvardine, 4275\r\n// the machine's last index\r\nBelvardineLast, 4290\r\n");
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

// A recipe's text with one line (its start) changed, as a user edits a file of the recipe.
std::string WithLine(const std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from << " in " << text;
    return at == std::string::npos ? text : text.substr(0, at) + to + text.substr(at + from.size());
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

// The README's example followed as written: its manifest saved as mine/stourvale.txt beside the
// definition of docs/definition.md and a ROM image of 0xFF bytes, its enum file, then its
// commands run from the top of a checkout whose build/data is the data folder (the check command
// of its last line in this process). The check offers the table and the game starts its machine,
// from power-on; once booted the game writes the machine's state file, which the package then
// takes as its attract-mode state, and the table starts from that.
TEST_F(MachinePackageTest, TheReadmesExampleFollowedAsWrittenEndsInAStartedMachine) {
    const std::string manifest = FencedBlock("README.md", "For Stourvale (table 11)");
    ASSERT_NE(manifest.find("first 2000"), std::string::npos) << manifest;
    const std::string commands = FencedBlock("README.md", "With the manifest saved as `mine/stourvale.txt`");
    ASSERT_NE(commands.find("--check-tables Stourvale"), std::string::npos) << commands;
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
    MakeCheckout();
    mDir.Write("top/mine/stourvale.txt", manifest);
    mDir.Write("top/mine/definition.txt", definition);
    mDir.Write("top/mine/stourvale.rom", std::string(524288, '\xFF'));
    mDir.Write("PC11/Resource/Tables/TStourvale_Enums.csv", enums);
    std::string out;
    FollowCommands(commands, &out);
    EXPECT_NE(out.find("    package PC11/Resource/TStourvale.rez: found, indices 2000 to 2013\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("    definition: its Resources row loads 2000 to 2013\n"), std::string::npos) << out;
    EXPECT_NE(out.find("    enum file PC11/Resource/Tables/TStourvale_Enums.csv: found\n"), std::string::npos)
        << out;
    EXPECT_NE(
        out.find("2009:6    attract-mode state (optional)        missing: the machine starts from power-on "
                 "and boots first\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("    offered\n"), std::string::npos) << out;

    // Play: the machine starts from power-on and boots; once booted, the game keeps its state
    // and writes it to the data folder.
    gCurrentTableId = 11;
    CMenuManager* menus = Start();
    std::remove(mDir.File("stou_l1.emu").c_str());
    {
        LogCapture log;
        ASSERT_EQ(menus->CreateTable(), 1) << log.Text();
        ASSERT_NE(gCurrentTable, nullptr);
        EXPECT_STREQ(gCurrentTable->GetClassName(), "CPBTableStourvale");
        EXPECT_EQ(gCurrentTable->mEmulationRunning, 1) << log.Text();
        EXPECT_NE(log.Text().find("its package holds no attract-mode state (2009:6): the machine starts from "
                                  "power-on"),
                  std::string::npos)
            << log.Text();
        for (int step = 0; step < 8000 * 60 / 1000 && !TableMachine_KeptState(); ++step)
            gCurrentTable->RunEmulatorFrame();
        ASSERT_NE(TableMachine_KeptState(), nullptr) << log.Text();
        EXPECT_NE(log.Text().find("written to stou_l1.emu"), std::string::npos) << log.Text();
        // A restart of the machine (a new game of a table that restarts it) starts from that state.
        log.Clear();
        gCurrentTable->RestartMachine(0);
        EXPECT_NE(log.Text().find("Emulation state loaded"), std::string::npos) << log.Text();
    }
    const std::string written = mDir.Read("stou_l1.emu");
    ASSERT_EQ(written.size(), TableMachine_KeptState()->size());
    menus->UnloadTable();

    // The state file as the package's attract-mode state: offered, and the machine starts from it.
    mDir.Write("top/mine/stourvale.txt", WithLine(manifest, "  entry 1 0 -                  # 2009:6",
                                                  "  entry 1 0 ../build/data/stou_l1.emu # 2009:6"));
    FollowCommands(commands, &out);
    EXPECT_NE(out.find("2009:6    attract-mode state (optional)        found, " +
                       RezThousands(written.size()) + " bytes\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("    offered\n"), std::string::npos) << out;
    LogCapture log;
    ASSERT_EQ(menus->CreateTable(), 1) << log.Text();
    EXPECT_EQ(gCurrentTable->mEmulationRunning, 1) << log.Text();
    EXPECT_EQ(log.Text().find("power-on"), std::string::npos) << log.Text();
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
        {"a definition without its Emulated row",
         [&] {
             std::string definition = mDir.Read("PC11/Resource/blv_def.txt");
             definition.erase(definition.find("Emulated\n"), 9);
             mDir.Write("PC11/Resource/blv_def.txt", definition);
             ASSERT_TRUE(PackArchive(mDir, "PC11/Resource/TBelvardine.rez",
                                     mDir.Read("PC11/Resource/TBelvardine.rez.manifest")));
         },
         "its definition (4275:1) has no \"Emulated\" row, so its machine would not start: add a line "
         "\"Emulated\" to its PBTable block (docs/definition.md)"},
        {"a definition without its Resources row",
         [&] {
             std::string definition = mDir.Read("PC11/Resource/blv_def.txt");
             definition.erase(definition.find("Resources, Belvardine, BelvardineLast\n"), 38);
             mDir.Write("PC11/Resource/blv_def.txt", definition);
             ASSERT_TRUE(PackArchive(mDir, "PC11/Resource/TBelvardine.rez",
                                     mDir.Read("PC11/Resource/TBelvardine.rez.manifest")));
         },
         "its definition (4275:1) has no Resources row, so the load reads no CPU ROM image (4285:0): add "
         "\"Resources, FIRST, LAST\" naming 4275 and at least 4285 through its enum file "
         "(docs/definition.md)"},
        {"a Resources row whose first index is the ROM's package (the row loads the indices after it)",
         [&] {
             mDir.Write("PC11/Resource/Tables/TBelvardine_Enums.csv",
                        "Belvardine, 4285\nBelvardineLast, 4290\n");
         },
         "its definition's Resources row loads 4285 to 4290, without the CPU ROM image (4285:0): the row "
         "must run from 4275 to at least 4285"},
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
        EXPECT_EQ(out.find("loads 0 to 0"), std::string::npos) << out;
    }
}

int gWindowLooks = 0;
int CountTheWindowLooks() {
    ++gWindowLooks;
    return 0;
}

// The check's load is never drawn and says nothing of its own: its one line is the answer; nothing
// of the table stays, and what the front end keeps of the chosen table is as it was. It does not
// ask the window system either (a display lost meanwhile would end the program from inside it, its
// log held): the run loop's next pass does.
TEST_F(MachinePackageTest, TheChecksLoadLeavesOnlyItsAnswer) {
    PackMachine(CompletePackage());
    gCurrentTableId = 11;
    LogCapture trace;
    gWindowLooks = 0;
    ProgramEnd_SetWindowCheck(CountTheWindowLooks);
    ASSERT_EQ(OpenLogFile("Log.txt"), 1);
    ASSERT_EQ(IsTableAvailable(kMachine), 1);
    CloseLogFile();
    EXPECT_EQ(gWindowLooks, 0);
    EXPECT_EQ(ProgramEnd_WindowCheck(), &CountTheWindowLooks);
    ProgramEnd_SetWindowCheck(nullptr);
    // Not the package's opening, nor the pictures our drawings stand in for, which a Play logs.
    EXPECT_EQ(mDir.Read("Log.txt"), "Table 61 checked: it loads, and is offered\r\n");
    EXPECT_EQ(trace.Text(), "");
    EXPECT_EQ(gCurrentTable, nullptr);
    EXPECT_FALSE(TableMachine_Running());
    EXPECT_EQ(gCurrentTableId, 11);
    EXPECT_FALSE(CResourceManager::Instance()->IsRezFileOpen("PC11\\Resource\\TBelvardine.rez"));
    EXPECT_EQ(gTableCheckLoad, 0);
}

// Play of a table whose package went bad after the table select showed it: the player is told the
// load's reason and what to do, on screen, in the words of the check and the facts panel, and the
// log has it once.
TEST_F(MachinePackageTest, PlaySaysTheLoadsReasonOnScreenAndOnceInTheLog) {
    PackMachine(CompletePackage());
    ASSERT_EQ(IsTableAvailable(kMachine), 1);
    std::remove(mDir.File("PC11/Resource/Tables/TBelvardine_Enums.csv").c_str());
    ASSERT_EQ(OpenLogFile("Log.txt"), 1);
    gCurrentTableId = kMachine;
    CMenuManager* menus = Start();
    EXPECT_EQ(menus->LoadSelectedTable(), 0);
    CloseLogFile();
    const std::string said = "Belvardine cannot be played: its enum file "
                             "PC11/Resource/Tables/TBelvardine_Enums.csv is missing: write it, "
                             "one \"Name, value\" a line, with the names its definition's Resources row "
                             "gives (docs/definition.md).";
    EXPECT_EQ(std::string(menus->mLoadFailure), said);
    const std::string log = mDir.Read("Log.txt");
    const size_t at = log.find("Table 61: " + said);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("TBelvardine_Enums.csv", at + said.size()), std::string::npos) << "once: " << log;
    EXPECT_EQ(log.find("Failed to load"), std::string::npos) << log;
    char reason[kTableReasonMax] = {};
    EXPECT_EQ(IsTableAvailable(kMachine, reason, int(sizeof reason)), 0);
    EXPECT_EQ(std::string(reason), said);
    EXPECT_EQ(std::string(GetTableText("tableAvailabilityText", kMachine)), said);

    // The package goes bad while the table's facts are open: their check finds it, then the player
    // presses Play on the main menu. One line, in the sentence's own words.
    TableCheck_Forget();
    TableCheckCache_Clear();
    std::remove(mDir.File("Log.txt").c_str());
    mDir.Write("PC11/Resource/Tables/TBelvardine_Enums.csv", "Belvardine, 4275\nBelvardineLast, 4290\n");
    EXPECT_STREQ(GetTableText("tableAvailabilityText", kMachine), "");
    std::remove(mDir.File("PC11/Resource/Tables/TBelvardine_Enums.csv").c_str());
    ASSERT_EQ(OpenLogFile("Log.txt"), 1);
    EXPECT_EQ(std::string(GetTableText("tableAvailabilityText", kMachine)), said);
    gFailedLoadTableId = 0;
    MainMenu_PlayTable();
    EXPECT_EQ(gFailedLoadTableId, kMachine) << "Play was refused";
    CloseLogFile();
    const std::string again = mDir.Read("Log.txt");
    EXPECT_EQ(again, "Table 61: " + said + "\r\n");
}

// The check's words for packages that do not read, and for tables without a package of their own.
TEST_F(MachinePackageTest, TheCheckNamesWhatIsWrongWithAPackageInPlainWords) {
    PackMachine(CompletePackage());
    char reason[640] = {};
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
    // Cut in its ROM image: it ends in the program's bytes.
    mDir.Write("PC11/Resource/TBelvardine.rez", whole.substr(0, 100000));
    EXPECT_EQ(CheckCommand(&out), 1);
    EXPECT_NE(out.find("package PC11/Resource/TBelvardine.rez: damaged: it ends without an archive's trailer "
                       "(cut short?)"),
              std::string::npos)
        << out;
    // A damaged directory is told as damaged, not as a package without its definition: the
    // archive's own directory wiped, then the directory of the definition's package written over.
    const RezHeader header =
        RezHeader_Read(reinterpret_cast<const uint8_t*>(whole.data()) + whole.size() - kRezTrailerSize);
    const size_t directory =
        whole.size() - kRezTrailerSize - RoundUpTo2048(uint64_t(kRezEntrySize) * uint64_t(header.count));
    std::string wiped = whole;
    std::fill(wiped.begin() + long(directory), wiped.begin() + long(directory + kRezEntrySize * header.count),
              '\0');
    mDir.Write("PC11/Resource/TBelvardine.rez", wiped);
    EXPECT_EQ(CheckCommand(&out), 1);
    EXPECT_NE(
        out.find("package PC11/Resource/TBelvardine.rez: damaged: its directory names none of its bytes"),
        std::string::npos)
        << out;
    const RezDirEntry own = RezDirEntry_Read(reinterpret_cast<const uint8_t*>(whole.data()) + directory);
    ASSERT_EQ(own.type, kRezTypePackage);
    std::string overwritten = whole;
    std::fill(overwritten.begin() + long(own.offset + own.storedSize - own.flags),
              overwritten.begin() + long(own.offset + own.storedSize), '\xFF');
    mDir.Write("PC11/Resource/TBelvardine.rez", overwritten);
    reason[0] = '\0';
    EXPECT_EQ(IsTableAvailable(kMachine, reason, int(sizeof reason)), 0);
    EXPECT_STREQ(
        reason,
        "Belvardine cannot be played: the directory of package 4275 in its package file, which holds "
        "the table definition (4275:1), is damaged (its directory claims 4,294,967,295 members, more than "
        "its 64 bytes hold): make the package again with rezpack.");
    // A folder where the package should be.
    std::remove(mDir.File("PC11/Resource/TBelvardine.rez").c_str());
    mDir.Write("PC11/Resource/TBelvardine.rez/inside.txt", "x");
    EXPECT_EQ(IsTableAvailable(kMachine, reason, int(sizeof reason)), 0);
    EXPECT_STREQ(reason,
                 "Belvardine cannot be played: its package PC11/Resource/TBelvardine.rez is a folder, not "
                 "a file. Make it again with rezpack (README.md, \"Adding a table\").");
    // Tables without a package of their own are named too.
    char le[] = "Orrisford LE", elms[] = "elmsworth";
    char* argv[] = {le, elms};
    testing::internal::CaptureStdout();
    EXPECT_EQ(TableCheck_Command(2, argv), 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" 91 Orrisford LE\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" 83 Elmsworth\n"), std::string::npos) << out;
    EXPECT_NE(out.find("package: none of its own"), std::string::npos) << out;
}

// A package whose global indices another archive the game opens takes too is not offered: the
// game's own data, or another table's package. Without that archive it is offered again.
TEST_F(MachinePackageTest, APackageThatSharesIndicesWithAnotherArchiveIsNotOffered) {
    PackMachine(CompletePackage());
    ASSERT_EQ(IsTableAvailable(kMachine), 1);
    mDir.Write("PC11/Resource/one", "1");
    const struct {
        const char* archive;
        const char* reason;
    } cases[] = {
        {"PC11/Resource/Sound.rez",
         "its package's global indices 4275 to 4290 overlap those of PC11/Resource/Sound.rez (4289 to 4290), "
         "which "
         "the game opens too, so it cannot open the package: make the package again from the first index "
         "docs/tables.md gives the table, so that it takes only its own indices."},
        {"PC11/Resource/TLarkspindle.rez",
         "its package's global indices 4275 to 4290 overlap those of PC11/Resource/TLarkspindle.rez (4250 to "
         "4290), which the game opens too, so it cannot open the package: each table's package takes only "
         "its "
         "own indices (docs/tables.md)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        // Sound.rez from 4289; Larkspindle's package from its own 4250 on, running into Belvardine's.
        const bool larkspindle = std::string(c.archive).find("Larkspindle") != std::string::npos;
        std::string manifest = larkspindle ? "first 4250\n" : "first 4289\n";
        for (int index = larkspindle ? 4250 : 4289; index <= 4290; ++index) manifest += "entry 1 0 one\n";
        ASSERT_TRUE(PackArchive(mDir, c.archive, manifest));
        char reason[640] = {};
        EXPECT_EQ(IsTableAvailable(kMachine, reason, int(sizeof reason)), 0);
        EXPECT_EQ(std::string(reason), std::string("Belvardine cannot be played: ") + c.reason);
        std::remove(mDir.File(c.archive).c_str());
        EXPECT_EQ(IsTableAvailable(kMachine, reason, int(sizeof reason)), 1) << reason;
    }
    // Another table's package that does not start at its own index (a header written over, a wrong
    // "first") is that table's fault, and no load opens it: Belvardine stays offered, and Stourvale
    // says what is wrong with its own package.
    ASSERT_TRUE(
        PackArchive(mDir, "PC11/Resource/TStourvale.rez", "first 4289\nentry 1 0 one\nentry 1 0 one\n"));
    char reason[640] = {};
    EXPECT_EQ(IsTableAvailable(kMachine, reason, int(sizeof reason)), 1) << reason;
    EXPECT_EQ(IsTableAvailable(11, reason, int(sizeof reason)), 0);
    EXPECT_EQ(
        std::string(reason),
        "Stourvale cannot be played: its package PC11/Resource/TStourvale.rez holds the global indices from "
        "4289 on, not from the table's own 2000: make it again with rezpack from \"first 2000\" "
        "(docs/tables.md gives each table's indices).");
}

// A package replaced by one of the same size (a person mends a byte and copies it over, a second
// later) is read again: by the check, and by the load of a package the game has open.
TEST_F(MachinePackageTest, APackageReplacedByOneOfTheSameSizeIsReadAgain) {
    PackMachine(CompletePackage());
    gCurrentTableId = kMachine;
    CMenuManager* menus = Start();
    ASSERT_EQ(menus->CreateTable(), 1);
    menus->UnloadTable(); // the package stays open
    const std::string path = mDir.File("PC11/Resource/TBelvardine.rez");
    struct stat before = {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string bytes = mDir.Read("PC11/Resource/TBelvardine.rez");
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, from.size(), to);
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary); // in place
        file.write(bytes.data(), std::streamsize(bytes.size()));
        file.close();
        // Written a second later than the package before it.
        before.st_mtim.tv_sec += 1;
        const struct timespec times[2] = {before.st_mtim, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        struct stat after = {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        ASSERT_EQ(after.st_size, before.st_size);
        ASSERT_EQ(after.st_ino, before.st_ino);
    };
    // The definition's Resources row now names a name its enum file does not hold.
    replace("Resources, Belvardine, BelvardineLast", "Resources, Belvardine, BelvardineLasX");
    char reason[640] = {};
    EXPECT_EQ(IsTableAvailable(kMachine, reason, int(sizeof reason)), 0);
    EXPECT_NE(std::string(reason).find("names \"BelvardineLasX\", which its enum file"), std::string::npos)
        << reason;
    replace("Resources, Belvardine, BelvardineLasX", "Resources, Belvardine, BelvardineLast");
    EXPECT_EQ(IsTableAvailable(kMachine, reason, int(sizeof reason)), 1) << reason;
    // Play of a package the game has open, replaced with no check between: the load reads it again.
    ASSERT_EQ(menus->CreateTable(), 1);
    menus->UnloadTable();
    replace("Resources, Belvardine, BelvardineLast", "Resources, Belvardine, BelvardineLasX");
    LogCapture log;
    EXPECT_EQ(menus->CreateTable(), 0) << log.Text();
    EXPECT_NE(log.Text().find("changed since it was opened"), std::string::npos) << log.Text();
    EXPECT_NE(std::string(TableLoad_Reason()).find("names \"BelvardineLasX\""), std::string::npos)
        << TableLoad_Reason();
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
        {"the third missing", "-", false, TableResourceState::Missing,
         "its package lacks the CPU ROM image (4285:2)"},
        {"the third short", std::string(15, '\x11'), false, TableResourceState::WrongSize,
         "the CPU ROM image in its package (4285:2) has 15 bytes, not 16 bytes"},
        {"the third damaged", good, true, TableResourceState::Found,
         "the CPU ROM image in its package (4285:2) does not read: make the package again with rezpack"},
    };
    mDir.Write("PC11/Resource/Tables/TBelvardine_Enums.csv", "Belvardine, 4275\nBelvardineLast, 4290\n");
    // The test's class keeps an enum file of its own name.
    mDir.Write("PC11/Resource/Tables/TestTable_Enums.csv", "Belvardine, 4275\nBelvardineLast, 4290\n");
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
        // The files' steps see a damaged item in its size: the load reads it (the check command
        // shows it damaged).
        EXPECT_EQ(int(check.items[1].state), int(c.state));
        EXPECT_EQ(check.items[1].badItem, c.state != TableResourceState::Found ? 2 : -1);
    }
}

} // namespace table_loading_test

// ---- Every class's package as docs/tables.md describes it: the check is the load ----

namespace table_loading_test {

// One row of a table's list in docs/tables.md: a resource, or an object of the definition.
struct DocRow {
    RSID rsid = 0;
    int count = 1;
    std::string what;
    uint32_t size = 0; // 0: no size given
    bool needed = false;
    std::string object; // an object row: the object's name
};

struct DocTable {
    int32_t first = 0, last = 0; // "Global indices P to L"
    std::string refusal;         // "Its class refuses it, whatever its package holds: ...": the clause
    std::vector<DocRow> rows;
};

RSID ParseRsid(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return RSID(std::stoul(text));
    return RomRsid(uint32_t(std::stoul(text.substr(0, colon))), uint32_t(std::stoul(text.substr(colon + 1))));
}

// Every table's section of the committed docs/tables.md, by id.
std::map<int, DocTable> TablesOfTheDocs() {
    std::map<int, DocTable> tables;
    std::istringstream in(ReadWhole(std::string(PB_SOURCE_DIR) + "/docs/tables.md"));
    std::string line;
    DocTable* table = nullptr;
    const std::string refuses = "Its class refuses it, whatever its package holds: ";
    while (std::getline(in, line)) {
        if (line.rfind("### ", 0) == 0) {
            table = &tables[std::stoi(line.substr(4))];
            continue;
        }
        if (!table) continue;
        int first = 0, last = 0;
        if (std::sscanf(line.c_str(), "Global indices %d to %d", &first, &last) == 2) {
            table->first = first;
            table->last = last;
            continue;
        }
        if (line.rfind(refuses, 0) == 0) {
            table->refusal = line.substr(refuses.size(), line.size() - refuses.size() - 1);
            continue;
        }
        if (line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> cells;
        for (size_t from = 1, bar;
             (bar = line.find(" | ", from)) != std::string::npos || from < line.size();) {
            if (bar == std::string::npos) bar = line.size() - 1;
            std::string cell = line.substr(from, bar - from);
            while (!cell.empty() && cell.front() == ' ') cell.erase(cell.begin());
            cells.push_back(cell);
            from = bar + 3;
            if (bar >= line.size() - 1) break;
        }
        if (cells.size() < 4) continue;
        DocRow row;
        const std::string ids = cells[0].substr(1, cells[0].size() - 2);
        const size_t to = ids.find(" to ");
        row.rsid = ParseRsid(ids.substr(0, to));
        if (to != std::string::npos) row.count = int(ParseRsid(ids.substr(to + 4)) - row.rsid) + 1;
        row.what = cells[1];
        if (row.what.rfind("object \"", 0) == 0) row.object = row.what.substr(8, row.what.find('"', 8) - 8);
        std::string digits;
        for (char ch : cells[2])
            if (ch >= '0' && ch <= '9')
                digits += ch;
            else if (ch != ',' && !digits.empty())
                break;
        row.size = digits.empty() ? 0 : uint32_t(std::stoul(digits));
        row.needed = cells[3].rfind("needed", 0) == 0;
        table->rows.push_back(row);
    }
    return tables;
}

// An attract-mode state's row ("attract-mode state", or "3 attract-mode states" of a run).
bool IsState(const DocRow& row) {
    return row.what.find("attract-mode state") < 3;
}

// The bytes of the package's resources, by resource id, for the machine that makes the state.
struct StandIns {
    std::map<RSID, std::vector<uint8_t>> bytes;
};

TableMachineBytes StandIn(void* context, RSID rsid) {
    auto* s = static_cast<StandIns*>(context);
    TableMachineBytes out;
    const auto it = s->bytes.find(rsid);
    if (it == s->bytes.end() || it->second.empty()) return out;
    out.found = true;
    out.data = it->second.data();
    out.size = uint32_t(it->second.size());
    return out;
}

// The tests' stand-ins for the machines that live in an outside library, under each one's name.
constexpr const char* kOutsideLibraries[] = {"HalvardBrisvane", "HalvardOrrisford", "HalvardWesteray",
                                             "HalvardCDW",      "HalvardFLW",       "HalvardRMD"};

class EveryTableTest : public MachinePackageTest {
protected:
    void SetUp() override {
        MachinePackageTest::SetUp();
        if (HasFatalFailure()) return;
        // The program's own playfield objects: a load as a player's makes them.
        MenuLayers_InstallTableLinks();
        for (const char* name : kOutsideLibraries) mLibraries.Provide(name);
    }

    // The needed resources of a table from the docs' list as stand-ins: ROM images of 0xFF bytes
    // (a variant's optional one too, so that the variant plays), a sound table and pictures of zeros,
    // a definition that loads them and holds every object the list names (but the one left out) as
    // a visual object.
    static StandIns StandInsOf(int id, const DocTable& doc, const std::string& leftOut = "") {
        StandIns s;
        bool runsRom = false;
        std::vector<std::string> objects;
        for (const DocRow& row : doc.rows) {
            if (!row.object.empty()) {
                if (row.object != leftOut) objects.push_back(row.object);
                continue;
            }
            const bool rom = row.what.find("ROM image") != std::string::npos;
            if ((!row.needed && !rom) || row.what == "table definition") continue;
            runsRom |= rom;
            for (int k = 0; k < row.count; ++k)
                s.bytes[row.rsid + RSID(k)].assign(row.size ? row.size : 16, rom ? 0xFF : 0x00);
        }
        const std::string definition = stand_in_table::Definition(id, runsRom, objects);
        s.bytes[RomRsid(uint32_t(doc.first), 1)].assign(definition.begin(), definition.end());
        return s;
    }

    // The table's package of the stand-ins, with the given attract-mode state in every state's place
    // (none: those places are empty) but those `instead` gives other bytes, and its enum file; packed
    // in this process with the writer rezpack packs with.
    void Pack(int id, const DocTable& doc, StandIns s, const std::vector<uint8_t>& state,
              const std::map<RSID, std::vector<uint8_t>>& instead = {},
              const std::map<RSID, uint16_t>& types = {}) {
        mDir.Write(std::string("PC11/Resource/Tables/") + GetTableEnumFile(id),
                   stand_in_table::Enums(id, doc.first, doc.last));
        RezWriterArchive archive;
        archive.first = doc.first;
        archive.entries.resize(size_t(doc.last - doc.first + 1));
        auto place = [&](RSID rsid, std::vector<uint8_t> bytes) {
            const int32_t package = int32_t(rsid >> 16);
            RezWriterEntry* entry = &archive.entries[size_t((package ? package : int32_t(rsid)) - doc.first)];
            if (package) {
                entry->isPackage = true;
                if (entry->members.size() <= (rsid & 0xFFFF)) entry->members.resize((rsid & 0xFFFF) + 1);
                entry = &entry->members[rsid & 0xFFFF];
            }
            entry->type = 1;
            entry->bytes = std::move(bytes);
        };
        for (auto& [rsid, bytes] : s.bytes) place(rsid, std::move(bytes));
        for (const DocRow& row : doc.rows)
            if (IsState(row))
                for (int k = 0; k < row.count; ++k) place(row.rsid + RSID(k), state);
        for (const auto& [rsid, bytes] : instead) place(rsid, bytes);
        for (RezWriterEntry& entry : archive.entries)
            for (RezWriterEntry& member : entry.members) member.type = 1;
        for (const auto& [rsid, type] : types)
            archive.entries[size_t(int32_t(uint32_t(rsid) >> 16) - doc.first)].members[rsid & 0xFFFF].type =
                type;
        std::vector<uint8_t> image;
        std::string why;
        EXPECT_TRUE(RezWriter_Image(archive, &image, &why)) << why;
        EXPECT_TRUE(RezWriter_WriteFile(image, mDir.File(PackagePath(id)))) << id;
    }

    static std::string PackagePath(int id) {
        std::string file = std::string("PC11/") + GetTablePackageFile(id);
        std::replace(file.begin(), file.end(), '\\', '/');
        return file;
    }

    // The state the table's own machine saves, started from the stand-ins.
    static std::vector<uint8_t> MachineState(int id, const StandIns& s) {
        TableNeed needs[kTableNeedsMax];
        const int count = TableFactory_ClassNeeds(id, needs, 0, kTableNeedsMax);
        TableMachineRoms roms;
        roms.tableId = id;
        for (int i = 0; i < count; ++i)
            if (needs[i].required && needs[i].romSource >= 0)
                roms.sources[needs[i].romSource] = needs[i].romSourceRsid;
        char reason[kTableReasonMax] = {};
        std::vector<uint8_t> image;
        EXPECT_EQ(TableMachine_Start(roms, StandIn, const_cast<StandIns*>(&s), reason, int(sizeof reason)), 1)
            << id << ": " << reason;
        EXPECT_EQ(Emu_SaveStateImage(&image), 1) << id;
        TableMachine_Stop();
        TableRoms_ClearSlots();
        return image;
    }

    // The check's answer, then the real load Play runs (the class's start included): both, with the
    // load's sentence when it failed. The table is released again.
    struct Outcome {
        bool offered = false;
        std::string checked; // the check's reason
        bool loaded = false;
        bool machineRuns = false;
        std::string said; // the load's sentence
    };
    Outcome CheckAndLoad(int id) {
        Outcome o;
        char reason[kTableReasonMax] = {};
        o.offered = IsTableAvailable(id, reason, int(sizeof reason)) != 0;
        o.checked = reason;
        gCurrentTableId = id;
        CPBTable* table = TableLoad_Load(id);
        o.loaded = table != nullptr;
        o.machineRuns = table && table->mEmulationRunning;
        char sentence[kTableReasonMax] = {};
        TableLoad_Sentence(id, TableLoad_Reason(), sentence, int(sizeof sentence));
        if (!table) o.said = sentence;
        delete table;
        gCurrentTable = nullptr;
        return o;
    }

    // The table's package goes: the next table's check does not open it among the others.
    void Release(int id) {
        std::string path = std::string("PC11\\") + GetTablePackageFile(id);
        CResourceManager::Instance()->CloseRezFile(path.c_str());
        std::remove(mDir.File(PackagePath(id)).c_str());
    }

    // The program's models for the meshes the objects show, while it lives.
    struct ProgramModels {
        CPCFactory factory;
        SceneServices kept = Scene_Services();
        ProgramModels() {
            Scene_SetServices({kept.renderState, kept.renderInterface, kept.lighting, &factory});
        }
        ~ProgramModels() { Scene_SetServices(kept); }
        ProgramModels(const ProgramModels&) = delete;
        ProgramModels& operator=(const ProgramModels&) = delete;
    };

    ext_library_test::LibraryFolder mLibraries;
};

// "EMUPIN", the version, "CSID" and a machine id, "HWID" and "ENDEMU": the tags of a state and
// nothing between them.
std::vector<uint8_t> TagsOnly(uint16_t machine) {
    std::string s = std::string("EMUPIN") + char(10) + char(0) + "CSID" + char(machine & 0xFF) +
                    char(machine >> 8) + "HWID" + "ENDEMU";
    return std::vector<uint8_t>(s.begin(), s.end());
}

uint16_t MachineIdOf(const std::vector<uint8_t>& state) {
    return state.size() > 13 ? uint16_t(state[12] | (state[13] << 8)) : 0;
}

// For every registered class: the package docs/tables.md describes (its resources, and the
// objects its class's start looks up in the definition) is offered, and a real load of it starts
// the class, its machine included; a class that refuses its table whatever the package holds
// says so with or without a package, and its load says the same. Offered means it starts.
TEST_F(EveryTableTest, EveryClassesPackageFromTheDocsIsOfferedAndStarts) {
    const std::map<int, DocTable> docs = TablesOfTheDocs();
    std::map<EmuFamily, int> familyTable;             // a table of each board family with a state
    std::map<EmuFamily, std::vector<uint8_t>> states; // the state its machine saved
    std::map<EmuFamily, int> familyStates;            // how many states that table has
    std::set<std::string> classes;
    int objects = 0;
    for (int id = kFirstMachineId; id <= kLastMachineId; ++id) {
        const char* className = nullptr;
        if (!TableFactory_FindClass(id, &className) || GetTablePackageNumber(id) <= 0 ||
            !GetTablePackageFile(id))
            continue;
        SCOPED_TRACE("table " + std::to_string(id));
        const auto doc = docs.find(id);
        ASSERT_NE(doc, docs.end()) << "docs/tables.md lists every table with a package of its own";
        classes.insert(className);
        if (!doc->second.refusal.empty()) {
            // No files make it playable: it says so without a package, and with one.
            const std::string says =
                std::string(GetTableTitle(id)) + " cannot be played: " + doc->second.refusal + ".";
            EXPECT_NE(says.find("no files of yours can make it playable"), std::string::npos) << says;
            Outcome bare = CheckAndLoad(id);
            EXPECT_FALSE(bare.offered);
            EXPECT_EQ(bare.checked, says);
            EXPECT_EQ(bare.said, says);
            ASSERT_TRUE(PackBareTablePackage(mDir, id));
            const Outcome packed = CheckAndLoad(id);
            EXPECT_FALSE(packed.offered);
            EXPECT_EQ(packed.checked, says);
            EXPECT_FALSE(packed.loaded);
            EXPECT_EQ(packed.said, says);
            // A package that is there and is not offered fails the check command, whatever refuses it.
            std::string name = std::to_string(id);
            char* argv[] = {name.data()};
            testing::internal::CaptureStdout();
            const int exit = TableCheck_Command(1, argv);
            const std::string out = testing::internal::GetCapturedStdout();
            EXPECT_EQ(exit, 1) << out;
            Release(id);
            continue;
        }
        ASSERT_EQ(doc->second.first, GetTablePackageNumber(id));
        for (const DocRow& row : doc->second.rows) objects += !row.object.empty();
        // The state is made by the machine the stand-ins start.
        StandIns standIns = StandInsOf(id, doc->second);
        int stateCount = 0;
        uint32_t stateSize = 0;
        for (const DocRow& row : doc->second.rows)
            if (IsState(row)) {
                ++stateCount;
                stateSize = row.size;
            }
        std::vector<uint8_t> state;
        if (stateCount > 0) {
            state = MachineState(id, standIns);
            EXPECT_EQ(state.size(), stateSize) << "the state's size in docs/tables.md";
            // Of each family, its first table with one state (a load draws among several).
            const EmuFamily family = EmuSetup_FamilyOf(id);
            if (!familyTable.count(family) || (stateCount == 1 && familyStates[family] > 1)) {
                familyTable[family] = id;
                familyStates[family] = stateCount;
                states[family] = state;
            }
        }
        Pack(id, doc->second, std::move(standIns), state);
        const Outcome o = CheckAndLoad(id);
        EXPECT_TRUE(o.offered) << o.checked;
        EXPECT_TRUE(o.loaded) << o.said;
        EXPECT_EQ(o.offered, o.loaded) << "offered, and its load failed: " << o.said;
        if (EmuSetup_FamilyOf(id) != EmuFamily::None && EmuSetup_FamilyOf(id) != EmuFamily::OutsideLibrary &&
            stateCount > 0) {
            EXPECT_TRUE(o.machineRuns);
        }
        Release(id);
    }
    // Every registered class with a table of its own was loaded (the fallback's too).
    EXPECT_GT(classes.size(), 90u);
    EXPECT_GT(objects, 15) << "the classes' objects are in the docs";
    // Every board family but System 6, whose one table runs its rules in its class, has a state.
    EXPECT_EQ(familyTable.size(), 11u);
    EXPECT_EQ(familyTable.count(EmuFamily::Sys6), 0u);

    // For each board family: a state of another machine, one cut short and one of tags alone are
    // refused by the check, in the words the load uses.
    for (const auto& [family, id] : familyTable) {
        const std::vector<uint8_t>& good = states[family];
        // The state of a machine of another id (the boards of a maker's generations share one).
        const std::vector<uint8_t>* other = nullptr;
        for (const auto& entry : states)
            if (!other && MachineIdOf(entry.second) != MachineIdOf(good)) other = &entry.second;
        ASSERT_NE(other, nullptr);
        const struct {
            const char* what;
            std::vector<uint8_t> state;
            const char* says;
        } cases[] = {
            {"another machine's", *other, "is another machine's"},
            {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 100), "is cut short"},
            {"tags only", TagsOnly(MachineIdOf(good)), "is cut short: it ends in its EMUIO section"},
            {"not a state", std::vector<uint8_t>(64, 'x'),
             "is no machine state (a state begins with \"EMUPIN\")"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(EmuSetup_FamilyName(family)) + ", " + c.what);
            Pack(id, docs.at(id), StandInsOf(id, docs.at(id)), c.state);
            const Outcome o = CheckAndLoad(id);
            EXPECT_FALSE(o.offered);
            EXPECT_FALSE(o.loaded);
            EXPECT_NE(o.checked.find(c.says), std::string::npos) << o.checked;
            EXPECT_NE(o.checked.find("or leave its item without bytes to start the machine from power-on."),
                      std::string::npos)
                << o.checked;
            EXPECT_EQ(o.checked, o.said);
            // A refusal leaves no machine behind: the next check loads again, and says the same.
            EXPECT_FALSE(TableMachine_Running());
            TableCheck_Forget();
            TableCheckCache_Clear();
            char again[kTableReasonMax] = {};
            EXPECT_EQ(IsTableAvailable(id, again, int(sizeof again)), 0);
            EXPECT_EQ(std::string(again), o.checked);
            Release(id);
        }
    }
}

// For every class with attract-mode states (and Velmour's gold variant): each state item in turn
// as junk, and the variant's ROM image of another size, while the rest of the package is sound. The
// load draws among the states (and the variant) at every start: each is refused, by the check
// command and by the table select's own checks run afresh, in the same words, which name the item.
TEST_F(EveryTableTest, EachStateAndVariantItemAsJunkIsRefusedByTheCommandAndTheTableSelectAlike) {
    const std::map<int, DocTable> docs = TablesOfTheDocs();
    // The check command's reason, and the table select's (its checks asked and run a load a frame,
    // then the facts panel), each from nothing kept.
    auto commandSays = [&](int id) {
        TableCheck_Forget();
        TableCheckCache_Clear();
        std::string name = std::to_string(id);
        char* argv[] = {name.data()};
        testing::internal::CaptureStdout();
        TableCheck_Command(1, argv);
        const std::string out = testing::internal::GetCapturedStdout();
        const size_t at = out.find("    not offered: ");
        return at == std::string::npos ? std::string() : out.substr(at + 17, out.find('\n', at) - at - 17);
    };
    auto tableSelectSays = [&](int id) {
        TableCheck_Forget();
        TableCheckCache_Clear();
        int pumps = 0;
        while (TableCheck_Ask(id) < 0 && pumps < 100) pumps += TableCheck_Pump() >= 0;
        EXPECT_GE(TableCheck_LastAnswer(id), 0);
        return std::string(GetTableText("tableAvailabilityText", id));
    };
    int items = 0, multiple = 0;
    bool goldRom = false;
    for (const auto& [id, doc] : docs) {
        if (!TableFactory_FindClass(id, nullptr) || !doc.refusal.empty()) continue;
        std::vector<RSID> states;
        for (const DocRow& row : doc.rows)
            if (IsState(row))
                for (int k = 0; k < row.count; ++k) states.push_back(row.rsid + RSID(k));
        if (states.empty()) continue;
        multiple += states.size() > 1;
        const StandIns standIns = StandInsOf(id, doc);
        const std::vector<uint8_t> state = MachineState(id, standIns);
        std::vector<std::pair<RSID, std::vector<uint8_t>>> junk;
        for (RSID rsid : states) junk.push_back({rsid, std::vector<uint8_t>(64, 'x')});
        // A variant's optional ROM image, when the package holds it, must be of its size.
        for (const DocRow& row : doc.rows)
            if (!row.needed && row.what.find("ROM image") != std::string::npos) {
                junk.push_back({row.rsid, std::vector<uint8_t>(1000, 0xFF)});
                goldRom = true;
            }
        for (const auto& [rsid, bytes] : junk) {
            SCOPED_TRACE("table " + std::to_string(id) + ", " + std::to_string(rsid >> 16) + ":" +
                         std::to_string(rsid & 0xFFFF));
            Pack(id, doc, standIns, state, {{rsid, bytes}});
            const std::string command = commandSays(id);
            const std::string id_ =
                "(" + std::to_string(rsid >> 16) + ":" + std::to_string(rsid & 0xFFFF) + ")";
            EXPECT_NE(command.find(id_), std::string::npos) << command;
            EXPECT_EQ(tableSelectSays(id), command);
            ++items;
            Release(id);
        }
    }
    EXPECT_GT(multiple, 10) << "the tables with several states";
    EXPECT_GT(items, 90);
    EXPECT_TRUE(goldRom) << "Velmour's gold ROM image";
}

// docs/definition.md's example followed as written: Wethercote's mirror, its eleven objects showing
// a model and its texture that tablebuilder makes from an OBJ shape and a PNG picture of the user's.
// The check offers the table, and it plays: its machine runs and its mirror has the model's plane.
TEST_F(EveryTableTest, TheDocsMirrorOfWethercoteFollowedAsWrittenPlays) {
    const std::string doc = "docs/definition.md";
    const std::string shape = FencedBlock(doc, "as `mine/mirror.obj`:");
    const std::string manifest = FencedBlock(doc, "The manifest, `mine/wethercote.txt`");
    const std::string definition = FencedBlock(doc, "The definition, `mine/definition.txt`");
    const std::string enums = FencedBlock(doc, "The enum file, `PC11/Resource/Tables/TWethercote_Enums.csv`");
    const std::string commands = FencedBlock(doc, "Then, from the top of the checkout:");
    ASSERT_NE(shape.find("\nf "), std::string::npos) << shape;
    ASSERT_NE(manifest.find("first 2725"), std::string::npos) << manifest;
    ASSERT_NE(commands.find("tablebuilder model"), std::string::npos) << commands;
    // "the same block for each of the ten copies, with the copy's name (the others docs/tables.md
    // lists) in place of Mirror on its first and last line".
    const size_t block = definition.find("Table = PBObject:Mirror\n");
    ASSERT_NE(block, std::string::npos) << definition;
    std::string definitionWithCopies = definition;
    int copies = 0;
    const std::map<int, DocTable> docs = TablesOfTheDocs();
    for (const DocRow& row : docs.at(18).rows) {
        if (row.object.empty() || row.object == "Mirror") continue;
        std::string copy = definition.substr(block);
        for (const char* line : {"Table = PBObject:", "TableEnd = PBObject:"}) {
            const size_t at = copy.find(std::string(line) + "Mirror\n");
            copy.replace(at, std::strlen(line) + 6, line + row.object);
        }
        definitionWithCopies += copy;
        ++copies;
    }
    EXPECT_EQ(copies, 10);
    MakeCheckout();
    mDir.Write("top/mine/mirror.obj", shape);
    const Bytes glass = EncodePng(16, 16, 6 /* RGBA */, 8, Bytes(16 * 16 * 4, 0xC0));
    mDir.Write("top/mine/mirror.png", std::string(glass.begin(), glass.end()));
    mDir.Write("top/mine/wethercote.rom", std::string(524288, '\xFF'));
    mDir.Write("top/mine/wethercote.txt", manifest);
    mDir.Write("top/mine/definition.txt", definitionWithCopies);
    mDir.Write("PC11/Resource/Tables/TWethercote_Enums.csv", enums);
    std::string out;
    FollowCommands(commands, &out);
    const size_t flashers = out.find("object \"MirrorFlashers\"");
    ASSERT_NE(flashers, std::string::npos) << out;
    EXPECT_EQ(out.substr(flashers, out.find('\n', flashers) - flashers).find("found") == std::string::npos,
              false)
        << out;
    EXPECT_NE(out.find("    offered\n"), std::string::npos) << out;

    // Play, with the program's models for the meshes the objects show.
    const ProgramModels models;
    gCurrentTableId = 18;
    CMenuManager* menus = Start();
    LogCapture log;
    ASSERT_EQ(menus->CreateTable(), 1) << log.Text();
    auto* wethercote = dynamic_cast<CPBTableWethercote*>(gCurrentTable);
    ASSERT_NE(wethercote, nullptr);
    EXPECT_EQ(wethercote->mEmulationRunning, 1) << log.Text();
    EXPECT_NE(wethercote->mMirror.surfaceActor, nullptr)
        << "the mirror's plane, from the model: " << log.Text();
    EXPECT_EQ(wethercote->mMirror.partCount, 10);
    for (int frame = 0; frame < 120; ++frame) wethercote->RunEmulatorFrame();
    EXPECT_EQ(log.Text().find("Mesh fix-up failed"), std::string::npos) << log.Text();
    menus->UnloadTable();

    // The model without its texture: the check names the texture and says what to do.
    mDir.Write("top/mine/wethercote.txt", WithLine(manifest, "  entry 141 0 mirror.bmp", "  entry 141 0 -"));
    FollowCommands(commands.substr(commands.find("build/rezpack")), &out, 1);
    EXPECT_NE(
        out.find("    not offered: Wethercote cannot be played: the model at 2727:0 in its package does not "
                 "load: its material 0 names the texture 2726:0, which is not loaded: put that picture in "
                 "the package ahead of the model, among the indices the definition's Resources row loads "
                 "(docs/definition.md, \"A model and its texture\").\n"),
        std::string::npos)
        << out;
}

// docs/definition.md's table from scratch followed as written: Stourvale with a floor that shows a
// model of the user's and a camera file. The check offers it, and Play's camera shows the whole
// playfield: its four corners lie on the screen, in front of the eye.
TEST_F(EveryTableTest, TheDocsTableFromScratchFollowedAsWrittenShowsItsPlayfield) {
    const std::string doc = "docs/definition.md";
    const std::string shape = FencedBlock(doc, "as\n`mine/playfield.obj`:");
    const std::string cameras = FencedBlock(doc, "The camera file, `mine/cameras.txt`");
    const std::string manifest = FencedBlock(doc, "The manifest, `mine/stourvale.txt`");
    const std::string definition =
        FencedBlock(doc, "The definition, `mine/definition.txt`, names the camera file");
    const std::string enums =
        FencedBlock(doc, "The enum file, `PC11/Resource/Tables/TStourvale_Enums.csv`, gives");
    const std::string commands =
        FencedBlock(doc, "Then, from the top of the checkout, with these files in `mine/`:");
    ASSERT_NE(shape.find("\nf "), std::string::npos) << shape;
    ASSERT_NE(cameras.find("INTERP_LOWER"), std::string::npos) << cameras;
    ASSERT_NE(manifest.find("cameras.txt"), std::string::npos) << manifest;
    ASSERT_NE(definition.find("PB_OBJECTTYPE_FLOOR"), std::string::npos) << definition;
    ASSERT_NE(enums.find("TStourvaleCameras"), std::string::npos) << enums;
    ASSERT_NE(commands.find("tablebuilder model"), std::string::npos) << commands;
    MakeCheckout();
    mDir.Write("top/mine/playfield.obj", shape);
    mDir.Write("top/mine/cameras.txt", cameras);
    const Bytes paint = EncodePng(32, 64, 6 /* RGBA */, 8, Bytes(32 * 64 * 4, 0x60));
    mDir.Write("top/mine/playfield.png", std::string(paint.begin(), paint.end()));
    mDir.Write("top/mine/stourvale.rom", std::string(524288, '\xFF'));
    mDir.Write("top/mine/stourvale.txt", manifest);
    mDir.Write("top/mine/definition.txt", definition);
    mDir.Write("PC11/Resource/Tables/TStourvale_Enums.csv", enums);
    std::string out;
    FollowCommands(commands, &out);
    EXPECT_NE(out.find("    offered\n"), std::string::npos) << out;

    const ProgramModels models;
    gCurrentTableId = 11;
    CMenuManager* menus = Start();
    LogCapture log;
    ASSERT_EQ(menus->CreateTable(), 1) << log.Text();
    ASSERT_NE(gCurrentTable, nullptr);
    CPBTableObject* floor = gCurrentTable->FindObject("Playfield");
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->GetObjectType(), PB_OBJECTTYPE_FLOOR);
    ASSERT_NE(floor->GetActor(), nullptr) << "the floor is drawn with its model: " << log.Text();
    // The play camera settles where the camera file puts it (the view Play gives the scene, which the
    // menus hand it once play runs); that view frames the playfield on a 16:9 screen.
    auto* camera = dynamic_cast<CPBGameCamera*>(gCurrentTable->mGameCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->CurrentCameraType(), kPBCameraInterpLower);
    for (int frame = 0; frame < 600; ++frame) camera->UpdatePlayCamera(nullptr);
    gViewCamera = camera->mOutput;
    Camera_SetScreenProjection(1.0f, 1.0f, 10.0f, 300000.0f);
    Camera_UpdateMatrices();
    const CVector3 corners[4] = {{-500, -1000, 0}, {500, -1000, 0}, {500, 1000, 0}, {-500, 1000, 0}};
    for (const CVector3& corner : corners) {
        CVector3 at{};
        Camera_ProjectToScreen(&corner, &at);
        EXPECT_GT(at.z, 0.0f) << corner.x << ", " << corner.y << ": in front of the eye";
        EXPECT_TRUE(at.x >= 0.0f && at.x <= gSceneProjection.targetWidth && at.y >= 0.0f &&
                    at.y <= gSceneProjection.targetHeight)
            << corner.x << ", " << corner.y << " lies at " << at.x << ", " << at.y << " of the "
            << gSceneProjection.targetWidth << " x " << gSceneProjection.targetHeight << " screen";
    }
    menus->UnloadTable();

    // Without the floor's model the load stops, and names the model.
    mDir.Write("top/mine/stourvale.txt",
               WithLine(manifest, "  entry 142 0 playfield.mesh", "  entry 142 0 -"));
    FollowCommands(commands.substr(commands.find("build/rezpack")), &out, 1);
    EXPECT_NE(
        out.find(
            "    not offered: Stourvale cannot be played: its definition's object \"Playfield\" shows the "
            "model 2002:0 (its Models row), whose item has no bytes: put the model there "
            "(docs/definition.md, \"A model and its texture\").\n"),
        std::string::npos)
        << out;
}

// Every kind of file a user adds, each with the faults it can have, in a small package of its own
// kind: the table from scratch of docs/definition.md (Stourvale: its package directory, its ROM
// image, attract-mode state and NVRAM defaults, its picture, model and a sound) and Ironvale (its
// display pictures and a reference picture). For each fault: the check command, the table select's
// facts and Play say the same whole reason, which names the item, what is wrong and what to do; a
// refusal goes to the log once, whether or not Play is pressed; the tool that makes the kind
// (tablebuilder, rezpack) says the same of it; and what a package claims takes no memory before it
// is bounded by the file.
TEST_F(EveryTableTest, EachKindOfFileWithEachFaultIsRefusedAlikeEverywhereWithWhatToDo) {
    const std::map<int, DocTable> docs = TablesOfTheDocs();
    // The answers of the command, the table select (its checks asked and run a load a frame, then the
    // facts panel) and Play, each from nothing kept; the log's lines meanwhile.
    struct Answers {
        std::string command, grid, play, log;
        int exit = -1;
    };
    auto answers = [&](int id) {
        Answers a;
        TableCheck_Forget();
        TableCheckCache_Clear();
        std::string name = std::to_string(id);
        char* argv[] = {name.data()};
        testing::internal::CaptureStdout();
        a.exit = TableCheck_Command(1, argv);
        const std::string out = testing::internal::GetCapturedStdout();
        const size_t at = out.find("    not offered: ");
        if (at != std::string::npos) a.command = out.substr(at + 17, out.find('\n', at) - at - 17);
        TableCheck_Forget();
        TableCheckCache_Clear();
        {
            LogCapture log;
            int pumps = 0;
            while (TableCheck_Ask(id) < 0 && pumps < 100) pumps += TableCheck_Pump() >= 0;
            a.grid = GetTableText("tableAvailabilityText", id);
            TableCheck_Ask(id); // asked again by the next frame: logged once all the same
            a.log = log.Text();
        }
        gCurrentTableId = id;
        CPBTable* table = TableLoad_Load(id);
        char sentence[kTableReasonMax] = {};
        TableLoad_Sentence(id, TableLoad_Reason(), sentence, int(sizeof sentence));
        if (!table) a.play = sentence;
        delete table;
        gCurrentTable = nullptr;
        return a;
    };
    auto lines = [](const std::string& text, const std::string& line) {
        int n = 0;
        for (size_t at = 0; (at = text.find(line, at)) != std::string::npos; at += line.size()) ++n;
        return n;
    };

    // ---- Stourvale from scratch: its files made with the tools, as the docs make them ----
    MakeCheckout();
    const std::string doc = "docs/definition.md";
    mDir.Write("top/mine/playfield.obj", FencedBlock(doc, "as\n`mine/playfield.obj`:"));
    const Bytes paint = EncodePng(16, 32, 6, 8, Bytes(16 * 32 * 4, 0x60));
    mDir.Write("top/mine/playfield.png", std::string(paint.begin(), paint.end()));
    auto tool = [&](const std::string& command, std::string* output) {
        const std::string shell = "cd '" + mDir.File("top") + "' && " + command + " 2>&1";
        std::string out;
        FILE* pipe = popen(shell.c_str(), "r");
        char piece[512];
        size_t n;
        while (pipe && (n = std::fread(piece, 1, sizeof piece, pipe)) > 0) out.append(piece, n);
        const int status = pipe ? pclose(pipe) : -1;
        if (output) *output = out;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(tool("build/tablebuilder picture mine/playfield.png mine/playfield.bmp", nullptr), 0);
    ASSERT_EQ(tool("build/tablebuilder model mine/playfield.obj 2001:0 mine/playfield.mesh", nullptr), 0);
    const std::string picture = mDir.Read("top/mine/playfield.bmp"),
                      mesh = mDir.Read("top/mine/playfield.mesh");
    const std::string definition =
        FencedBlock(doc, "The definition, `mine/definition.txt`, names the camera file");
    mDir.Write("PC11/Resource/Tables/TStourvale_Enums.csv",
               FencedBlock(doc, "The enum file, `PC11/Resource/Tables/TStourvale_Enums.csv`, gives"));
    auto bytesOf = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    struct Item {
        uint16_t type = 1;
        std::vector<uint8_t> bytes;
    };
    std::map<RSID, Item> base = {
        {RomRsid(2000, 0), {141, {}}},
        {RomRsid(2000, 1), {1, bytesOf(definition)}},
        {RomRsid(2000, 2), {1, bytesOf(FencedBlock(doc, "The camera file, `mine/cameras.txt`"))}},
        {RomRsid(2001, 0), {141, bytesOf(picture)}},
        {RomRsid(2002, 0), {142, bytesOf(mesh)}},
        {RomRsid(2009, 0), {1, std::vector<uint8_t>(524288, 0xFF)}},
        {2013, {1, std::vector<uint8_t>(4096 * 80, 0)}},
    };
    // The package of the items (none: an empty place), and how many members each package has.
    auto packStourvale = [&](std::map<RSID, Item> items, bool romPackage = true) {
        RezWriterArchive archive;
        archive.first = 2000;
        archive.entries.resize(14);
        for (const auto& [rsid, item] : items) {
            const int32_t package = int32_t(uint32_t(rsid) >> 16);
            if (package == 2009 && !romPackage) continue;
            RezWriterEntry* entry = &archive.entries[size_t((package ? package : int32_t(rsid)) - 2000)];
            if (package) {
                entry->isPackage = true;
                if (entry->members.size() <= (uint32_t(rsid) & 0xFFFF))
                    entry->members.resize((rsid & 0xFFFF) + 1);
                entry = &entry->members[uint32_t(rsid) & 0xFFFF];
            }
            entry->type = item.type;
            entry->bytes = item.bytes;
        }
        std::vector<uint8_t> image;
        std::string why;
        EXPECT_TRUE(RezWriter_Image(archive, &image, &why)) << why;
        mDir.Write("PC11/Resource/TStourvale.rez", std::string(image.begin(), image.end()));
        return std::string(image.begin(), image.end());
    };
    packStourvale(base);
    const Answers good = answers(11);
    ASSERT_EQ(good.command, "") << "the package from scratch is offered";
    ASSERT_EQ(good.exit, 0);

    // The machine's own state and the size of its NVRAM.
    StandIns standIns;
    standIns.bytes[RomRsid(2009, 0)] = base[RomRsid(2009, 0)].bytes;
    const std::vector<uint8_t> state = MachineState(11, standIns);
    ASSERT_GT(state.size(), 8506u);
    uint32_t nvramSize = 0;
    for (const DocRow& row : docs.at(11).rows)
        if (row.what.find("NVRAM defaults") == 0) nvramSize = row.size;
    ASSERT_GT(nvramSize, 0u);
    std::vector<uint8_t> umberlyn = state; // the same board's state, named by another machine
    const char name[] = "umbe_l1";
    std::copy(name, name + 7, umberlyn.begin() + 14 + kEmuStateMachineTagAt + 4);

    // A PNG whose header claims more than its bytes: 8,192 pixels a side, a few bytes of data.
    Bytes claims = EncodePng(8, 8, 6, 8, Bytes(8 * 8 * 4, 0x60));
    for (int at : {16, 20}) {
        claims[size_t(at)] = 0, claims[size_t(at) + 1] = 0, claims[size_t(at) + 2] = 0x20,
        claims[size_t(at) + 3] = 0;
    }
    const uint32_t ihdrCrc = uint32_t(crc32(0, claims.data() + 12, 17));
    for (int i = 0; i < 4; ++i) claims[29 + size_t(i)] = uint8_t(ihdrCrc >> (24 - 8 * i));
    Bytes broken = paint;
    for (size_t i = 8; i + 8 < broken.size(); ++i)
        if (std::memcmp(&broken[i], "IDAT", 4) == 0) {
            const size_t length = size_t(broken[i - 4]) << 24 | size_t(broken[i - 3]) << 16 |
                                  size_t(broken[i - 2]) << 8 | broken[i - 1];
            broken[i + 4 + length] ^= 0x55;
            break;
        }
    // A picture resource of a PNG image as a user's own tool might wrap it: the header the game's
    // tool writes, the image's size and bytes.
    auto wrapped = [&](const Bytes& png, uint16_t w, uint16_t h) {
        BitmapHeader header;
        std::memcpy(&header, picture.data(), sizeof header);
        header.width = header.imageWidth = w;
        header.height = header.imageHeight = h;
        header.dataSize = uint32_t(png.size());
        std::vector<uint8_t> record(reinterpret_cast<uint8_t*>(&header),
                                    reinterpret_cast<uint8_t*>(&header) + 76);
        record.insert(record.end(), png.begin(), png.end());
        return record;
    };
    std::vector<uint8_t> junk(6000);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 37 + (i >> 7));

    struct Case {
        const char* kind;
        const char* fault;
        std::map<RSID, Item> items;                   // the package's items, one of them at fault
        std::function<std::string(std::string)> file; // the package file from its image (null: as made)
        const char* says;                             // in the reason
        const char* toDo;                             // what to do, in the reason
        Bytes png = {};                               // a picture's PNG image for the tool (empty: none)
        const char* tool = nullptr;                   // what the tool says (null: no tool makes it)
        bool romPackage = true;
    };
    auto with = [&](RSID rsid, Item item) {
        std::map<RSID, Item> items = base;
        items[rsid] = item;
        return items;
    };
    auto without = [&](RSID rsid) {
        std::map<RSID, Item> items = base;
        items[rsid].bytes.clear();
        return items;
    };
    const RSID rom = RomRsid(2009, 0), stateId = RomRsid(2009, 6), nvram = RomRsid(2009, 7);
    const RSID texture = RomRsid(2001, 0), model = RomRsid(2002, 0);
    // The package file with its ROM image's entry claiming 4 GiB, five bytes changed.
    auto claims4GiB = [&](std::string file) {
        const RezHeader h =
            RezHeader_Read(reinterpret_cast<const uint8_t*>(file.data()) + file.size() - kRezTrailerSize);
        const size_t dir =
            file.size() - kRezTrailerSize - RoundUpTo2048(uint64_t(kRezEntrySize) * uint64_t(h.count));
        const RezDirEntry p =
            RezDirEntry_Read(reinterpret_cast<const uint8_t*>(file.data()) + dir + 9 * kRezEntrySize);
        const size_t member = p.offset + p.storedSize - p.flags + kRezPackageHeaderSize;
        for (int i = 0; i < 4; ++i) file[member + 8 + size_t(i)] = '\xFF';
        return file;
    };
    const std::vector<Case> cases = {
        {"package",
         "a claimed size past the file",
         base,
         claims4GiB,
         "the directory of package 2009 in its package file, which holds the CPU ROM image (2009:0), is "
         "damaged "
         "(its member 0: it claims 4,294,967,295 unpacked bytes, more than the 524,288 bytes it stores)",
         ": make the package again with rezpack",
         {},
         "its member 0: it claims 4,294,967,295 unpacked bytes"},
        {"package",
         "cut",
         base,
         [](std::string file) { return file.substr(0, file.size() - 3000); },
         "its package PC11/Resource/TStourvale.rez is damaged: it ends without an archive's trailer (cut "
         "short?)",
         "Make it again with rezpack",
         {},
         "it ends without an archive's trailer (cut short?)"},
        {"package",
         "zero bytes",
         base,
         [](std::string) { return std::string(); },
         "its package PC11/Resource/TStourvale.rez is damaged: shorter than an archive's trailer",
         "Make it again with rezpack",
         {},
         "shorter than an archive's trailer"},
        {"ROM image", "too long", with(rom, {1, std::vector<uint8_t>(524289, 0xFF)}), nullptr,
         "the CPU ROM image in its package (2009:0) has 524,289 bytes, not 524,288 bytes",
         ": put there the CPU ROM image of 524,288 bytes"},
        {"ROM image", "too short", with(rom, {1, std::vector<uint8_t>(262144, 0xFF)}), nullptr,
         "the CPU ROM image in its package (2009:0) has 262,144 bytes, not 524,288 bytes",
         ": put there the CPU ROM image of 524,288 bytes"},
        {"ROM image", "zero bytes", without(rom), nullptr, "its package lacks the CPU ROM image (2009:0)",
         ": put it there"},
        {"ROM image",
         "its package left as an unused index",
         base,
         nullptr,
         "its package file holds a single resource at global index 2009, not the package whose item 0 is the "
         "CPU "
         "ROM image (2009:0)",
         ": put a package there in its manifest",
         {},
         nullptr,
         false},
        {"attract-mode state", "another machine's", with(stateId, {1, umberlyn}), nullptr,
         "its attract-mode state (2009:6) is another machine's (the state of umbe_l1; this table's machine "
         "is "
         "stou_l1)",
         ": put there a state this table's machine saved"},
        {"attract-mode state", "too long",
         with(stateId, {1,
                        [&] {
                            std::vector<uint8_t> s = state;
                            s.insert(s.end(), 100, 0);
                            return s;
                        }()}),
         nullptr, "its attract-mode state (2009:6) is too long: 100 of its",
         ": put there a state this table's machine saved"},
        {"attract-mode state", "too short",
         with(stateId, {1, std::vector<uint8_t>(state.begin(), state.end() - 100)}), nullptr,
         "its attract-mode state (2009:6) is cut short", ": put there a state this table's machine saved"},
        {"attract-mode state", "wrong type", with(stateId, {141, state}), nullptr,
         "the attract-mode state in its package (2009:6) is packed as type 141, which the game decodes as a "
         "picture",
         ": it is raw bytes, packed as type 1"},
        {"NVRAM defaults", "too long", with(nvram, {1, std::vector<uint8_t>(nvramSize + 1, 0)}), nullptr,
         "its NVRAM defaults (2009:7) have", ": put there the NVRAM this table's machine keeps after a game"},
        {"NVRAM defaults", "too short", with(nvram, {1, std::vector<uint8_t>(nvramSize - 1, 0)}), nullptr,
         "its NVRAM defaults (2009:7) have", ": put there the NVRAM this table's machine keeps after a game"},
        {"picture", "wrong bit depth",
         with(texture, {141, wrapped(EncodePng(16, 32, 6, 16, Bytes(16 * 32 * 8, 9)), 16, 32)}), nullptr,
         "the picture at 2001:0 in its package does not decode (its PNG image is RGBA with 16 bits a channel",
         ": make it again from a PNG image with tablebuilder picture",
         EncodePng(16, 32, 6, 16, Bytes(16 * 32 * 8, 9)), "its PNG image is RGBA with 16 bits a channel"},
        {"picture", "broken checksum", with(texture, {141, wrapped(broken, 16, 32)}), nullptr,
         "the picture at 2001:0 in its package does not decode (its PNG image does not decode (IDAT: CRC "
         "error))",
         ": make it again from a PNG image with tablebuilder picture", broken,
         "its PNG image does not decode (IDAT: CRC error)"},
        {"picture", "cut", with(texture, {141, wrapped(Bytes(paint.begin(), paint.end() - 20), 16, 32)}),
         nullptr, "the picture at 2001:0 in its package does not decode (its PNG image does not decode",
         ": make it again from a PNG image with tablebuilder picture", Bytes(paint.begin(), paint.end() - 20),
         "its PNG image does not decode"},
        {"picture", "a claimed size past the file", with(texture, {141, wrapped(claims, 8192, 8192)}),
         nullptr,
         "the picture at 2001:0 in its package does not decode (its header gives a picture of 8192 x 8192, "
         "more "
         "than its",
         ": make it again from a PNG image with tablebuilder picture", claims,
         "its header gives a picture of 8192 x 8192, more than its"},
        {"picture", "zero bytes", without(texture), nullptr,
         "the model at 2002:0 in its package does not load: its material 0 names the texture 2001:0, which "
         "is not "
         "loaded",
         ": put that picture in the package ahead of the model"},
        {"texture", "random bytes", with(texture, {141, junk}), nullptr,
         "the picture at 2001:0 in its package does not decode (",
         ": make it again from a PNG image with tablebuilder picture"},
        {"model", "zero bytes", without(model), nullptr,
         "its definition's object \"Playfield\" shows the model 2002:0 (its Models row), whose item has no "
         "bytes",
         ": put the model there"},
        {"model", "all zeros", with(model, {142, std::vector<uint8_t>(4096, 0)}), nullptr,
         "the model at 2002:0 in its package does not load: it holds no triangle to draw",
         ": make the model again"},
        {"model", "cut",
         with(model, {142, std::vector<uint8_t>(mesh.begin(), mesh.begin() + long(mesh.size() / 2))}),
         nullptr, "the model at 2002:0 in its package does not load:", ": make the model again"},
        {"sound", "junk", with(RomRsid(2000, 3), {143, std::vector<uint8_t>(4096, 0x11)}), nullptr,
         "the sound at 2000:3 in its package does not play (its header names no sound format the game plays",
         ": leave its item without bytes"},
    };
    int refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ", " + c.fault);
        const std::string image = packStourvale(c.items, c.romPackage);
        if (c.file) mDir.Write("PC11/Resource/TStourvale.rez", c.file(image));
        struct rusage before {};
        getrusage(RUSAGE_SELF, &before);
        const Answers a = answers(11);
        struct rusage after {};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024)
            << "kilobytes taken by the check and the load";
        const std::string sentence = "Stourvale cannot be played: ";
        EXPECT_EQ(a.command.rfind(sentence, 0), 0u) << a.command;
        EXPECT_NE(a.command.find(c.says), std::string::npos) << a.command;
        EXPECT_NE(a.command.find(c.toDo), std::string::npos) << a.command;
        EXPECT_GT(a.command.find(c.toDo), a.command.find(c.says)) << "what to do, after what is wrong";
        EXPECT_EQ(a.exit, 1) << "a package that is there and is not offered";
        EXPECT_EQ(a.grid, a.command);
        EXPECT_EQ(a.play, a.command);
        EXPECT_EQ(lines(a.log, "Table 11: " + a.command), 1) << "logged once, Play or not: " << a.log;
        if (c.tool && !c.png.empty()) {
            mDir.Write("top/mine/bad.png", std::string(c.png.begin(), c.png.end()));
            std::string said;
            EXPECT_EQ(tool("build/tablebuilder picture mine/bad.png mine/bad.bmp", &said), 1);
            EXPECT_NE(said.find(std::string("tablebuilder: mine/bad.png: ") + c.tool), std::string::npos)
                << said;
            EXPECT_NE(a.command.find(c.tool), std::string::npos) << "the tool and the check say the same";
        } else if (c.tool) {
            std::string said;
            EXPECT_EQ(tool("build/rezpack list build/data/PC11/Resource/TStourvale.rez", &said), 1);
            EXPECT_NE(said.find(c.tool), std::string::npos) << said;
            EXPECT_NE(a.command.find(c.tool), std::string::npos) << "rezpack and the check say the same";
        }
        ++refused;
    }
    EXPECT_EQ(refused, int(cases.size()));

    // Where a reason says to leave an item without bytes, doing so is no fault: the table is offered.
    for (const auto& [rsid, type] :
         std::vector<std::pair<RSID, uint16_t>>{{stateId, 1}, {nvram, 1}, {RomRsid(2000, 3), 143}}) {
        std::map<RSID, Item> items = base;
        items[rsid] = {type, {}};
        packStourvale(items);
        EXPECT_EQ(answers(11).command, "") << std::hex << uint32_t(rsid) << " without bytes";
    }
    Release(11);

    // ---- Ironvale: its display pictures and a reference picture ----
    const DocTable& ironvale = docs.at(107);
    const StandIns ironvaleStandIns = StandInsOf(107, ironvale);
    std::vector<uint8_t> display(CPBTableIronvale::kBlankingPictureBytes, 0);
    const int32_t wide[4] = {0, 0, 200, 32};
    std::memcpy(display.data() + 6144, wide, sizeof wide);
    const RSID firstDisplay = RomRsid(5559, 4), referenceA = RomRsid(5550, 16);
    struct Picture {
        const char* fault;
        RSID rsid;
        uint16_t type;
        std::vector<uint8_t> bytes;
        const char* says;
        const char* toDo;
    };
    const Picture pictures[] = {
        {"a rectangle that leaves the display", firstDisplay, 1, display,
         "its display picture (5559:4) compares the rectangle (0, 0, 200, 32), which leaves the 128 x 32 "
         "display",
         ": put there a record whose rectangle"},
        {"too short", firstDisplay, 1, std::vector<uint8_t>(6144, 0),
         "the display picture in its package (5559:4) has 6,144 bytes, not at least 6,160 bytes",
         ": put there the display picture of at least 6,160 bytes"},
        {"a reference picture packed as a picture", referenceA, 141, std::vector<uint8_t>(1536, 0),
         "the reference picture A in its package (5550:16) is packed as type 141, which the game decodes as "
         "a picture",
         ": it is raw bytes, packed as type 1"},
    };
    for (const Picture& c : pictures) {
        SCOPED_TRACE(std::string("Ironvale, ") + c.fault);
        Pack(107, ironvale, ironvaleStandIns, {}, {{c.rsid, c.bytes}}, {{c.rsid, c.type}});
        const Answers a = answers(107);
        EXPECT_NE(a.command.find(c.says), std::string::npos) << a.command;
        EXPECT_NE(a.command.find(c.toDo), std::string::npos) << a.command;
        EXPECT_EQ(a.grid, a.command);
        EXPECT_EQ(a.play, a.command);
        EXPECT_EQ(lines(a.log, "Table 107: " + a.command), 1) << a.log;
        Release(107);
    }
}

// For every class whose start looks objects up by name: a definition without one of them is refused
// by the check in the words of the load, which stops before the class's start.
TEST_F(EveryTableTest, ADefinitionWithoutAnObjectItsClassNeedsIsRefusedInTheLoadsWords) {
    const std::map<int, DocTable> docs = TablesOfTheDocs();
    std::set<std::string> classes;
    for (const auto& [id, doc] : docs) {
        const char* className = nullptr;
        if (!TableFactory_FindClass(id, &className) || !doc.refusal.empty()) continue;
        for (const DocRow& row : doc.rows) {
            if (row.object.empty()) continue;
            SCOPED_TRACE("table " + std::to_string(id) + " without " + row.object);
            classes.insert(className);
            Pack(id, doc, StandInsOf(id, doc, row.object), {});
            const Outcome o = CheckAndLoad(id);
            EXPECT_FALSE(o.offered);
            EXPECT_FALSE(o.loaded);
            EXPECT_EQ(o.checked, std::string(GetTableTitle(id)) +
                                     " cannot be played: its definition has no object \"" + row.object +
                                     "\", which its table class's start needs: add a PBObject block named " +
                                     row.object + " to it (docs/tables.md lists the objects of each table).");
            EXPECT_EQ(o.checked, o.said);
            Release(id);
        }
    }
    // Tessmoor's teleport, Jadevarn's and Wethercote's mirrors.
    EXPECT_EQ(classes, (std::set<std::string>{"CPBTableJadevarn", "CPBTableTessmoor", "CPBTableWethercote"}));

    // The object is there, but of a kind the load does not make on the table: told as such.
    const std::string visual = "Table = PBObject:Mirror\nObject, PB_OBJECTTYPE_VISUAL, 0\n";
    const struct {
        const char* row;
        const char* says;
    } kinds[] = {
        {"Object, PB_OBJECTTYPE_TABLE, 0\n", "the table's own kind"},
        {"", "no Object row"},
        {"Object, PB_OBJECTTYPE_MIRROR, 0\n", "a kind the program does not know"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.says);
        StandIns standIns = StandInsOf(18, docs.at(18));
        std::vector<uint8_t>& bytes = standIns.bytes[RomRsid(2725, 1)];
        std::string text(bytes.begin(), bytes.end());
        const size_t at = text.find(visual);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, visual.size(), std::string("Table = PBObject:Mirror\n") + kind.row);
        bytes.assign(text.begin(), text.end());
        Pack(18, docs.at(18), standIns, {});
        const Outcome o = CheckAndLoad(18);
        EXPECT_FALSE(o.offered);
        EXPECT_EQ(o.checked,
                  std::string("Wethercote cannot be played: its definition's object \"Mirror\", which its "
                              "table class's start needs, has no Object row of a kind this program "
                              "makes on the table: make it a visual object (Object, "
                              "PB_OBJECTTYPE_VISUAL) with its model in a Models row (docs/definition.md, "
                              "\"A model and its texture\")."));
        EXPECT_EQ(o.checked, o.said);
        Release(18);
    }
}

} // namespace table_loading_test
