// The page tables of the 6502-family boards (System 80, System 3 and its display board, Alvin G) on
// our own test programs: every page a board maps gives what its memory handlers give, its I/O
// and the writes its handlers log stay with the handlers, and the table follows a bank switch
// and a state load.
#include "BoardPagesCheck.h"
#include "MachineFixture.h"

#include "boards/AlvinG.h"
#include "boards/FamilySetups.h"
#include "boards/GSys3.h"
#include "boards/GSys80.h"

namespace board6502_pages {

class Board6502PagesTest : public MachineTest {
protected:
    void ResetBoard() override {
        GSys80_RomPieces = GSys80RomPieces{};
        GSys80_DipReader = nullptr;
        GSys80_SoundHandler = nullptr;
        GSys3_MainRom = {};
        GSys3_DmdRom = {};
        GSys3_DmdRatio = 0;
        AlvinG_MainRom = {};
        for (BoardRomSlot& piece : AlvinG_DisplayPieces) piece = {};
    }

    void Boot(TestBoard board, int (*setup)(int), int tableId) {
        Restart();
        ASSERT_EQ(SetUpMachine(setup, tableId, [board] { ASSERT_TRUE(TestBoard_PlaceRoms(board, 0)); }), 1)
            << tableId;
        Steps(2);
    }
};

TEST_F(Board6502PagesTest, System80MapsRamCmosAndRomInEveryMirror) {
    for (int table : {33, 94}) {
        SCOPED_TRACE(table);
        Boot(TestBoard::GSys80, GSys80_TableSetup, table);
        const EmuPageMap& pages = GSys80_Cpu.Pages;
        // 16 KiB less the RIOT area 0x200-0xFFF in each of the four mirrors.
        EXPECT_EQ(ExpectPagesMatchHandlers(GSys80_Cpu, GSys80_ReadByte), 4 * (64 - 14));
        for (uint32_t mirror = 0; mirror < 0x100; mirror += 0x40) {
            for (uint32_t page = 0x02; page < 0x10; ++page) EXPECT_EQ(pages.Read[mirror + page], nullptr);
            EXPECT_EQ(pages.Write[mirror + 0x1F], GSys80_Memory + GSYS80_CMOS);
            EXPECT_EQ(pages.Write[mirror + 0x10], nullptr) << "writes to ROM are logged";
            EXPECT_EQ(pages.Write[mirror + 0x3F], nullptr);
        }
        EXPECT_EQ(pages.Read[0x90], GSys80_Memory + (table == 94 ? 0x9000 : 0x1000));
    }
}

TEST_F(Board6502PagesTest, System3MapsBothCpusAndTheDisplayBankWindowFollowsTheBankAndStateLoads) {
    Boot(TestBoard::GSys3, GSys3_TableSetup, 44);
    EXPECT_EQ(ExpectPagesMatchHandlers(GSys3_Cpu, GSys3_ReadByte), 0x20 + 0xC0);
    for (uint32_t page = 0x20; page < 0x40; ++page) EXPECT_EQ(GSys3_Cpu.Pages.Read[page], nullptr);
    EXPECT_EQ(GSys3_Cpu.Pages.Write[0x40], nullptr) << "writes to ROM are logged";

    GSys3Dmd_WriteByte(0x3800, 5);
    const EmuPageMap& dmd = GSys3Dmd_Cpu.Pages;
    EXPECT_EQ(dmd.Read[0x40], GSys3_DmdRom.Data + 5 * 0x4000);
    EXPECT_EQ(ExpectPagesMatchHandlers(GSys3Dmd_Cpu, GSys3Dmd_ReadByte), 0x20 + 0x40 + 0x80);
    for (uint32_t page = 0x20; page < 0x40; ++page) EXPECT_EQ(dmd.Read[page], nullptr);
    EXPECT_EQ(dmd.Write[0x40], EmuPageMap::Discard);
    EXPECT_EQ(dmd.Write[0xFF], EmuPageMap::Discard);

    // Saved with bank 7, loaded over bank 2.
    GSys3Dmd_WriteByte(0x3800, 7);
    const std::vector<uint8_t> image = SaveBoard();
    GSys3Dmd_WriteByte(0x3800, 2);
    EXPECT_EQ(dmd.Read[0x7F], GSys3_DmdRom.Data + 2 * 0x4000 + 0x3F00);
    ASSERT_EQ(LoadBoard(image, false), 1);
    EXPECT_EQ(dmd.Read[0x40], GSys3_DmdRom.Data + 7 * 0x4000);
    ExpectPagesMatchHandlers(GSys3Dmd_Cpu, GSys3Dmd_ReadByte);
    ExpectPagesMatchHandlers(GSys3_Cpu, GSys3_ReadByte);
    Steps(1);
}

TEST_F(Board6502PagesTest, AlvinGMapsRamAndRomAndLeavesTheFixedUpPageToItsHandler) {
    for (int table : {98, 113}) {
        SCOPED_TRACE(table);
        Boot(TestBoard::AlvinG, AlvinG_TableSetup, table);
        EXPECT_EQ(ExpectPagesMatchHandlers(AlvinG_Cpu, AlvinG_ReadByte), 0x20 + 0xC0);
        const EmuPageMap& pages = AlvinG_Cpu.Pages;
        for (uint32_t page = 0x20; page < 0x40; ++page) EXPECT_EQ(pages.Read[page], nullptr);
        EXPECT_EQ(pages.Write[0x40], nullptr) << "writes to ROM are logged";
        // Table 98's fix-up watches the writes to 0x1D84.
        EXPECT_EQ(pages.Write[0x1D], table == 98 ? nullptr : AlvinG_Memory + 0x1D00);
        const std::vector<uint8_t> image = SaveBoard();
        EmuPages_Clear(&AlvinG_Cpu.Pages);
        ASSERT_EQ(LoadBoard(image, false), 1);
        EXPECT_EQ(pages.Read[0x00], AlvinG_Memory);
        EXPECT_EQ(pages.Read[0xFF], AlvinG_Memory + 0xFF00);
    }
}

} // namespace board6502_pages
