#pragma once

// Shared helpers of the board tests: the emulation-core fixture plus every global of the WPC
// board, its sound simulators, adapters and toys put back to their start; a fixed local clock;
// and a WPC machine started for a table id on our own ROM.

#include "emu/core/EmuFixture.h"
#include "fixtures/roms/WpcTestRom.h"

#include "boards/BoardFlipperCoils.h"
#include "boards/BoardModuleHooks.h"
#include "boards/RomAdapters.h"
#include "boards/BoardTableLink.h"
#include "boards/EmuTableSetup.h"
#include "boards/FamilySetups.h"
#include "boards/Wpc.h"
#include "boards/WpcAdapters.h"
#include "boards/WpcSetup.h"
#include "boards/WpcSound.h"
#include "boards/WpcToys.h"
#include "emu/chips/HC4094.h"
#include "table/TableRoms.h"

#include <ctime>
#include <vector>

class WpcTest : public EmuTest {
protected:
    void SetUp() override {
        EmuTest::SetUp();
        ResetBoardGlobals();
        EmuPlatformHooks hooks = {};
        hooks.localTime = FixedTime;
        Emu_SetPlatformHooks(&hooks);
    }
    void TearDown() override {
        ResetBoardGlobals();
        EmuTest::TearDown();
    }

    static void ResetBoardGlobals() {
        TableRoms_ClearSlots(); // no ROM image of any board, the WPC's included
        std::memset(&Wpc_Board, 0, sizeof(Wpc_Board));
        std::memset(WpcAddressSpace, 0, sizeof(WpcAddressSpace));
        std::memset(&Wpc_Cpu, 0, sizeof(Wpc_Cpu));
        std::memset(&PreDcsSim, 0, sizeof(PreDcsSim));
        std::memset(&DcsSim, 0, sizeof(DcsSim));
        PreDcsSim_BootReplyDelay = 1;
        PreDcsSim_Command7BHandler = nullptr;
        PreDcsSim_Command7CHandler = nullptr;
        SoundCommander = SoundCommanderState{0, 0, 0};
        WpcAdapter_Current = nullptr;
        WpcToys_Select(0);
        Zephrymoor_ResetMotor();
        std::memset(HC4094Chips, 0, sizeof(HC4094Chips));
        HC4094_ClearHandlers();
        std::memset(Board_FlipperCoils, 0, sizeof(Board_FlipperCoils));
        for (int id = 1; id < 128; ++id) Board_SetModuleHooks(id, nullptr);
        gBoardTableLink = BoardTableLink{};
        EmuSetup_TableId = 0;
        EmuSetup_EmuSamplesRsid = 0;
    }

    // 2024-03-05 (a Tuesday), 14:37.
    static int FixedTime(std::tm* out) {
        *out = std::tm{};
        out->tm_year = 124;
        out->tm_mon = 2;
        out->tm_mday = 5;
        out->tm_wday = 2;
        out->tm_hour = gHour;
        out->tm_min = 37;
        return 1;
    }
    static inline int gHour = 14;

    // Our ROM in the size of the table's ROM set.
    void LoadRom(int tableId) {
        const WpcTableRow* row = Wpc_FindTableRow(tableId);
        ASSERT_NE(row, nullptr);
        rom = wpc_test_rom::Build(row->RomKiB * 1024u);
        Wpc_CpuRom = BoardRomSlot{rom.data(), static_cast<uint32_t>(rom.size())};
    }

    // The machine of a table id through the whole set-up, without a sound-command table.
    void StartTable(int tableId) {
        Emu_StopAllSounds(); // what the previous table's shutdown does
        LoadRom(tableId);
        EmuSetup_TableId = tableId;
        ASSERT_EQ(emu_table_setup(), 1);
    }

    // The same with the fixture's sound-command table attached (as the resource would be).
    void StartTableWithSounds(int tableId) {
        Emu_StopAllSounds();
        LoadRom(tableId);
        EmuHW_ClearFromInitialized();
        ASSERT_EQ(Wpc_TableSetup(tableId), 1);
        EmuHW.SoundCommandTable = sounds.Data();
        EmuHW.FilterSoundCommand = Board_ForwardFilterSoundCommand;
        EmuHW.OnSoundCommand = Board_ForwardOnSoundCommand;
        ASSERT_EQ(Emu_Init(), 1);
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) EmuHW.Step();
    }

    static uint16_t Ram16(uint16_t a) {
        return static_cast<uint16_t>((WpcAddressSpace[a] << 8) | WpcAddressSpace[a + 1]);
    }

    // The replies that the ROM logged, oldest first.
    static std::vector<int> LoggedReplies() {
        std::vector<int> out;
        for (int i = 0; i < WpcAddressSpace[wpc_test_rom::kReplyCount]; ++i)
            out.push_back(WpcAddressSpace[wpc_test_rom::kReplies + i]);
        return out;
    }

    // Leaves bytes in the ROM's sound mailbox; it sends them in its next pass.
    static void Send(std::initializer_list<uint8_t> bytes) {
        int n = 0;
        for (uint8_t b : bytes) WpcAddressSpace[wpc_test_rom::kSendBytes + n++] = b;
        WpcAddressSpace[wpc_test_rom::kSendCount] = static_cast<uint8_t>(n);
    }

    std::vector<uint8_t> rom;
};
