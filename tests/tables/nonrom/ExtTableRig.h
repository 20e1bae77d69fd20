#pragma once

// The rig of the outside-library table tests: a table class made on its own (no definition
// loaded), started against the stand-in library under its own file name, with the played sound
// resources recorded and the play state back at its start afterwards.

#include "ExtLibraryFixture.h"

#include "emu/core/EmuHW.h"
#include "engine/CPCHeapManager.h"
#include "platform/FrameTiming.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "tables/common/ExtLibraryTable.h"

#include <cstring>
#include <vector>

namespace ext_table_rig {

inline std::vector<RSID> gPlayed;

inline int RecordSound(RSID rsid, uint32_t) {
    gPlayed.push_back(rsid);
    return 1;
}

inline int Played(RSID rsid) {
    int n = 0;
    for (RSID r : gPlayed) n += r == rsid;
    return n;
}

class ExtTableRig : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapObject), 1);
        TableGlobals_ResetPlay();
        TableMenuStub_Reset();
        CPBSaveData::Reset();
        CPBPlayerInfo* players = CPBPlayerInfo::Instance();
        for (int i = 0; i < kPBPlayers; ++i) players->ResetPlayer(i);
        gFrameTimeMs = 16;
        std::memset(&EMUIO, 0, sizeof EMUIO);
        EmuHW_ClearFromInitialized();
        ExtBridge_Reset();
        gPlayed.clear();
        TableSound_SetResourcePlayer(RecordSound);
    }
    void TearDown() override {
        delete mTable;
        mTable = nullptr;
        gCurrentTable = nullptr;
        ExtDll_QuiesceSound();
        ExtDll_Unload();
        ExtBridge_Reset();
        EmuHW_ClearFromInitialized();
        TableSound_SetResourcePlayer(nullptr);
        TableMenuStub_Reset();
        CPCHeapManager::GetInstance()->PopHeap();
    }
    // A light of the table's lighting data, white.
    PBLightRecord& AddLight(int kind, int index) {
        PBLightRecord& light = mTable->mLighting.records[mTable->mLighting.recordCount++];
        light.kind = kind;
        light.index = index;
        light.colour = {1.0f, 1.0f, 1.0f};
        return light;
    }
    // The table made for the id; with provide, the stand-in library answers under its file name.
    template <class Table> Table* Make(int tableId, bool provide = true) {
        Table* table = new Table(tableId);
        mTable = table;
        gCurrentTable = table;
        table->mEmulated = 1;
        if (provide) {
            const char* file = table->mProfile.bridge->libraryFile;
            mFolder.Provide(file);
            s = mFolder.State(file);
        }
        return table;
    }
    // Started as its Init does once the table core's Init succeeded.
    template <class Table> Table* Start(int tableId, bool provide = true) {
        Table* table = Make<Table>(tableId, provide);
        EXPECT_EQ(table->StartTable(), 1);
        return table;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) mTable->Update();
    }
    static bool SwitchBit(int bit) { return (EMUIO.Switches[bit / 8] >> (bit % 8)) & 1; }
    static bool LampBit(int lamp) { return (EMUIO.Lamps[lamp / 8] >> (lamp % 8)) & 1; }

    ext_library_test::LibraryFolder mFolder;
    LogCapture mTrace;
    CPBTable* mTable = nullptr;
    FakeHalvardState* s = nullptr;
};

} // namespace ext_table_rig
