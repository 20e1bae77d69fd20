// The page tables of the Corvexa board's two 6809s and of the Data East 128x32 display's 6809 on
// our own test programs: every page mapped gives what the memory handlers give, the I/O, the
// display's status write and the logged writes stay with the handlers, and the bank windows
// follow a bank switch and a state load.
#include "BoardPagesCheck.h"
#include "MachineFixture.h"

#include "boards/Corvexa.h"
#include "boards/DataEast.h"
#include "boards/DataEastDmd.h"
#include "boards/FamilySetups.h"

namespace board6809_pages {

class Board6809PagesTest : public MachineTest {
protected:
    void ResetBoard() override {
        Corvexa_MainRom = Corvexa_DmdRom = {};
        DataEast_PieceA = DataEast_PieceB = DataEastDmd_Rom = {};
    }
};

TEST_F(Board6809PagesTest, CorvexaMapsBothCpusAndTheBankWindowsFollowBanksAndStateLoads) {
    ASSERT_EQ(
        SetUpMachine(Corvexa_TableSetup, 15, [] { ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::Corvexa, 0)); }),
        1);
    Steps(2);
    const EmuPageMap& main = Corvexa_Cpu.Pages;
    const EmuPageMap& dmd = CorvexaDmd_Cpu.Pages;
    // RAM, the bank window and the fixed ROM; the I/O between stays with the handlers.
    EXPECT_EQ(ExpectPagesMatchHandlers(Corvexa_Cpu, Corvexa_ReadByte), 0x20 + 0x40 + 0x80);
    EXPECT_EQ(ExpectPagesMatchHandlers(CorvexaDmd_Cpu, CorvexaDmd_ReadByte), 0x30 + 0x40 + 0x80);
    for (uint32_t page = 0x20; page < 0x40; ++page) EXPECT_EQ(main.Read[page], nullptr);
    for (uint32_t page = 0x30; page < 0x40; ++page) EXPECT_EQ(dmd.Read[page], nullptr);
    EXPECT_EQ(main.Write[0x40], EmuPageMap::Discard);
    EXPECT_EQ(dmd.Write[0x40], nullptr) << "the display's status write";
    EXPECT_EQ(dmd.Write[0x41], EmuPageMap::Discard);

    // A bank switch moves the window; the main CPU's bank register counts from 0x18.
    Corvexa_WriteByte(0x3200, 0x18 + 3);
    EXPECT_EQ(main.Read[0x40], Corvexa_MainRom.Data + 3 * 0x4000);
    CorvexaDmd_WriteByte(0x3002, 6);
    EXPECT_EQ(dmd.Read[0x40], Corvexa_DmdRom.Data + 6 * 0x4000);
    ExpectPagesMatchHandlers(Corvexa_Cpu, Corvexa_ReadByte);
    ExpectPagesMatchHandlers(CorvexaDmd_Cpu, CorvexaDmd_ReadByte);

    // Saved with those banks, loaded over others.
    const std::vector<uint8_t> image = SaveBoard();
    Corvexa_WriteByte(0x3200, 0x18 + 1);
    CorvexaDmd_WriteByte(0x3002, 2);
    ASSERT_EQ(LoadBoard(image, false), 1);
    EXPECT_EQ(main.Read[0x40], Corvexa_MainRom.Data + 3 * 0x4000);
    EXPECT_EQ(dmd.Read[0x40], Corvexa_DmdRom.Data + 6 * 0x4000);
    ExpectPagesMatchHandlers(Corvexa_Cpu, Corvexa_ReadByte);
    ExpectPagesMatchHandlers(CorvexaDmd_Cpu, CorvexaDmd_ReadByte);
    Steps(1);
}

TEST_F(Board6809PagesTest, DataEastDisplayMapsRamAndRomAndItsBankWindowFollowsBanksAndStateLoads) {
    ASSERT_EQ(SetUpMachine(DataEast_TableSetup, 80,
                           [] { ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::DataEast, 80)); }),
              1);
    Steps(2);
    ASSERT_GE(DataEastDmd_Rom.Size, 8u * 0x4000);
    const EmuPageMap& pages = DataEastDmd128_Cpu.Pages;
    EXPECT_EQ(ExpectPagesMatchHandlers(DataEastDmd128_Cpu, DataEastDmd128_ReadByte), 0x30 + 0x40 + 0x80);
    for (uint32_t page = 0x30; page < 0x40; ++page) EXPECT_EQ(pages.Read[page], nullptr);
    for (uint32_t page = 0x30; page < 0x100; ++page) EXPECT_EQ(pages.Write[page], nullptr) << page;

    DataEastDmd128_WriteByte(0x3002, 5);
    EXPECT_EQ(pages.Read[0x40], DataEastDmd_Rom.Data + 5 * 0x4000);
    ExpectPagesMatchHandlers(DataEastDmd128_Cpu, DataEastDmd128_ReadByte);
    const std::vector<uint8_t> image = SaveBoard();
    DataEastDmd128_WriteByte(0x3002, 7);
    EXPECT_EQ(pages.Read[0x7F], DataEastDmd_Rom.Data + 7 * 0x4000 + 0x3F00);
    ASSERT_EQ(LoadBoard(image, false), 1);
    EXPECT_EQ(pages.Read[0x40], DataEastDmd_Rom.Data + 5 * 0x4000);
    ExpectPagesMatchHandlers(DataEastDmd128_Cpu, DataEastDmd128_ReadByte);
    Steps(1);
}

} // namespace board6809_pages
