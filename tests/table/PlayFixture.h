#pragma once

// The fixture of the tests that play a table: the emulation core and the WPC board back to their
// start (fixed clock, fake voices), the program's heaps and resource tables, the global archives
// and the play table's package, the doubles, and frames of 16 ms with the menus' part of a player
// change (the next-player screen is left at once). Tests that want the frame's render paths
// make a renderer on the recording GPU backend (HeadlessRenderer).

#include "PlayTable.h"
#include "TableFixture.h"
#include "boards/WpcFixture.h"

#include "boards/AlvinG.h"
#include "boards/Corvexa.h"
#include "boards/DataEast.h"
#include "boards/DataEastDmd.h"
#include "boards/GSys3.h"
#include "boards/GSys80.h"
#include "boards/Mpu35Board.h"
#include "boards/RavelmarkBoard.h"
#include "boards/Sys11Board.h"
#include "boards/Sys6Board.h"
#include "boards/Sys7Board.h"
#include "boards/Sys9Board.h"
#include "emu/chips/M6821.h"
#include "engine/CResourceManager.h"
#include "platform/HeadlessRenderer.h"
#include "table/CPBTableWPC.h"
#include "table/TableRoms.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace table_play {

class PlayTest : public WpcTest {
protected:
    // Not the fixture of the board tests: the table works on the program's own heaps.
    void SetUp() override {
        ResetCoreGlobals();
        ResetBoardGlobals();
        ResetOtherBoards();
        EmuPlatformHooks hooks = {};
        hooks.localTime = FixedTime;
        Emu_SetPlatformHooks(&hooks);
        Emu_SetVoiceLayer(&voices);
        mDir.Enter();
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapResource), 1);
        ASSERT_EQ(InitResourceTables(), 1);
        table_test::RegisterDoubles();
        RegisterPlayBalls();
        table_test::gLog.clear();
        mDir.Write(std::string("PC11/Resource/Tables/") + kPlayEnumFile, PlayEnums());
        for (const std::string& path : table_test::GlobalArchivePaths()) OpenPath(path);
        ResetPlayState();
    }
    void TearDown() override {
        table_test::ReleaseTableAndResources(mTable, mOpened);
        ResetOtherBoards();
        ResetPlayState();
        ResetBoardGlobals();
        ResetCoreGlobals();
    }

    // The other families' boards as far as table tests reach them: the ROM slots (which point
    // into the resources of the table last loaded) and every board's address space and display
    // memory, which their programs, timelines and tests write display texts and RAM values into.
    // A board keeps its memory over a machine reset (its battery-backed RAM does): without this a
    // test would start on what a test before it left there (a display showing a game over, a
    // high-score table).
    static void ResetOtherBoards() {
        TableRoms_ClearSlots();
        auto clear = [](auto& memory) { std::memset(memory, 0, sizeof memory); };
        for (Board6800* board : {&Sys6_Board, &Sys7_Board, &Sys9_Board, &Sys11_Board, &Mpu35_Board,
                                 &Ravelmark_Board, &DataEast_Board})
            clear(board->Memory);
        clear(AlvinG_Memory);
        clear(Corvexa_Memory);
        clear(CorvexaDmd_Memory);
        clear(DataEastDmd128_Memory);
        clear(DataEastDmd192_Ram);
        clear(GSys3_Memory);
        clear(GSys3Dmd_Memory);
        clear(GSys80_Memory);
        // The PIAs the 6800 boards share keep their registers too: a direction register set to
        // outputs would put what another board left in the output register on the lines at once.
        clear(M6821Chips);
    }

    void OpenPath(const std::string& path) {
        ASSERT_NE(CResourceManager::Instance()->OpenRezFile(path.c_str()), nullptr);
        mOpened.push_back(path);
    }

    // Packs the play table's package with this definition and script (the plain play table is
    // packed once for the test program).
    void PackPlayTable(const std::string& definition = kPlayDefinitionText, const std::string& script = "") {
        if (definition == kPlayDefinitionText && script.empty()) {
            static TempDir dir;
            static std::string path;
            if (path.empty()) {
                for (const auto& [name, bytes] : PlayTableFiles(definition)) dir.Write(name, bytes);
                ASSERT_TRUE(PackArchive(dir, PlayTableArchive().name, PlayTableArchive().manifest));
                path = dir.File(PlayTableArchive().name);
            }
            OpenPath(path);
            return;
        }
        for (const auto& [name, bytes] : PlayTableFiles(definition, script)) mDir.Write(name, bytes);
        ASSERT_TRUE(PackArchive(mDir, PlayTableArchive().name, PlayTableArchive().manifest));
        OpenPath(mDir.File(PlayTableArchive().name));
    }

    // Creates and loads a table of the class.
    template <class Table = CPBTableWPC> int Load(int tableId = kPlayTableId) {
        Table* table = new Table(tableId);
        std::strcpy(table->mEnumFileName, kPlayEnumFile);
        mTable = table;
        return mTable->LoadTable(kPlayDefinition);
    }

    // Frames of the application: the table's update. A next-player screen is left at once.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            mTable->Update();
            if (gTableMenuStub.requested == kMenuNextPlayer && gGamePaused) {
                ++mPlayerChanges;
                gTableMenuStub.requested = -1;
                gGamePaused = 0;
            }
        }
    }

    PlayBall* Ball(int i) { return static_cast<PlayBall*>(mTable->mBalls[i]); }

    // The first ball in play drains into the trough (what the drain object does); 0 when no
    // ball is in play.
    int DrainBall() {
        for (int i = 0; i < mTable->mBallCount; ++i) {
            if (Ball(i)->mState != kPBBallInPlay) continue;
            Ball(i)->mState = kPBBallNone;
            mTable->OnBallDrained(Ball(i));
            return 1;
        }
        return 0;
    }

    TempDir mDir;
    LogCapture mTrace;
    CPBTable* mTable = nullptr;
    std::vector<std::string> mOpened;
    int mPlayerChanges = 0;
};

// A play table loaded with a save folder of the test's own (HOME and the registry's folder in the
// temporary folder), where its NVRAM file goes.
class SavingPlayTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        mSaveFolder = std::make_unique<table_test::SaveFolderScope>(mDir);
        ASSERT_TRUE(mSaveFolder->opened);
        gSaveBackupFlag = 0;
        PackPlayTable();
        ASSERT_EQ(Load(), 1) << mTrace.Text();
    }
    void TearDown() override {
        PlayTest::TearDown();
        gSaveBackupFlag = 0;
        mSaveFolder.reset();
    }

    // The save folder's file of the logical name ("Table61" hex-encoded), with an extension.
    std::string NvramFile(const char* extension = "dat") const {
        char hex[64];
        HexEncodeName("Table61", hex);
        return mDir.Path() + "/data/Silverdrome/" + hex + "." + extension;
    }

    std::unique_ptr<table_test::SaveFolderScope> mSaveFolder;
};

} // namespace table_play
