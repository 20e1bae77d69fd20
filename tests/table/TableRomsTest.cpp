// The table's Init hands its ROM resources to the ROM slots of its board family: the resources
// themselves or the items of the CPU ROM's package, the table ids of a family that keep their
// images elsewhere, the ROMs a table cannot run without, and nothing left of the table before.

#include "PlayFixture.h"

#include "boards/AlvinG.h"
#include "boards/DataEast.h"
#include "boards/DataEastDmd.h"
#include "boards/GSys80.h"
#include "boards/Mpu35Board.h"
#include "boards/Sys7Board.h"
#include "boards/Wpc.h"
#include "engine/CResourceManager.h"
#include "table/TableRoms.h"
#include "table/TableLoadReason.h"

namespace table_roms_test {

using namespace table_play;

constexpr RSID kRomPackage = 3300;
constexpr RSID kSecondPackage = 3301;
constexpr RSID kMissingSamples = RSID(0x0BAD0000);

// A table whose machine set-up stops at its missing sound-command table, after the ROMs.
class RomTable : public CPBTable {
public:
    explicit RomTable(int id) : CPBTable(id) { mEmulated = 1; }
    const char* GetClassName() const override { return "RomTable"; }
};

class TableRomsTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // Package 3300 holds four ROM pieces of 1, 2, 3 and 4 KiB; package 3301 one of 5 KiB.
        std::string manifest = "first 3300\npackage\n";
        for (int i = 0; i < 4; ++i) {
            const std::string name = "piece" + std::to_string(i) + ".bin";
            mDir.Write(name, std::string(size_t(i + 1) * 1024, char('A' + i)));
            manifest += " entry 1 0 " + name + "\n";
        }
        mDir.Write("second.bin", std::string(5 * 1024, 'E'));
        manifest += "end\npackage\n entry 1 0 second.bin\nend\n";
        ASSERT_TRUE(PackArchive(mDir, "roms.rez", manifest));
        OpenPath(mDir.File("roms.rez"));
        CResourceManager* rm = CResourceManager::Instance();
        for (RSID item = 0; item < 4; ++item) ASSERT_EQ(rm->LoadResource((kRomPackage << 16) + item), 1);
        ASSERT_EQ(rm->LoadResource(kSecondPackage << 16), 1);
    }
    void TearDown() override {
        // What the last table did not take with it goes before its archive closes.
        delete mTable;
        mTable = nullptr;
        CResourceManager* rm = CResourceManager::Instance();
        for (RSID item = 0; item < 4; ++item) rm->UnloadResource((kRomPackage << 16) + item);
        rm->UnloadResource(kSecondPackage << 16);
        PlayTest::TearDown();
    }

    // Inits a table of the id with these ROM resources; the answer of Init.
    int InitWith(int id, RSID cpu, RSID cpu2 = 0, RSID dmd = 0) {
        delete mTable;
        auto* table = new RomTable(id);
        table->mCpuRomRsid = cpu;
        table->mCpu2RomRsid = cpu2;
        table->mDmdRomRsid = dmd;
        table->mEmuSamplesRsid = kMissingSamples;
        mTable = table;
        return mTable->Init();
    }

    static char First(const uint8_t* data) { return data ? char(data[0]) : '\0'; }
};

TEST_F(TableRomsTest, FamiliesTakeTheirPiecesFromTheTablesResources) {
    const RSID cpu = kRomPackage << 16, second = kSecondPackage << 16;

    // System 7: items 0 to 3 of the CPU ROM's package, in order.
    EXPECT_EQ(InitWith(3, cpu), 0);
    // The images were stored and the set-up ran: it stops at the sound table the test leaves out.
    EXPECT_EQ(std::string(TableLoad_Reason()).rfind("its sound table ", 0), 0u) << TableLoad_Reason();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(First(Sys7_RomPieces[i].Data), 'A' + i) << i;
        EXPECT_EQ(Sys7_RomPieces[i].DataSize, uint32_t(i + 1) * 1024) << i;
    }

    // Bally MPU35: two tables keep images 1 and 3, two others images 0, 1 and 3.
    EXPECT_EQ(InitWith(36, cpu), 0);
    EXPECT_EQ(Mpu35_RomPieces[0].Data, nullptr);
    EXPECT_EQ(First(Mpu35_RomPieces[1].Data), 'A');
    EXPECT_EQ(Mpu35_RomPieces[2].Data, nullptr);
    EXPECT_EQ(First(Mpu35_RomPieces[3].Data), 'B');
    EXPECT_EQ(InitWith(67, cpu), 0);
    EXPECT_EQ(First(Mpu35_RomPieces[0].Data), 'A');
    EXPECT_EQ(First(Mpu35_RomPieces[1].Data), 'B');
    EXPECT_EQ(First(Mpu35_RomPieces[3].Data), 'C');
    EXPECT_EQ(Sys7_RomPieces[0].Data, nullptr) << "the table before took its images with it";

    // Data East: the two CPU ROM resources and the display ROM.
    EXPECT_EQ(InitWith(64, cpu + 3, second, cpu + 1), 0);
    EXPECT_EQ(First(DataEast_PieceA.Data), 'D');
    EXPECT_EQ(DataEast_PieceA.Size, 4096u);
    EXPECT_EQ(First(DataEast_PieceB.Data), 'E');
    EXPECT_EQ(First(DataEastDmd_Rom.Data), 'B');

    // Alvin G: the CPU ROM, and the display pieces from items 1 to 3 of its package.
    EXPECT_EQ(InitWith(98, cpu), 0);
    EXPECT_EQ(First(AlvinG_MainRom.Data), 'A');
    for (int i = 0; i < 3; ++i) EXPECT_EQ(First(AlvinG_DisplayPieces[i].Data), 'B' + i) << i;
    EXPECT_EQ(DataEast_PieceA.Data, nullptr);

    // System 80: a set of three pieces fills images 0, 2 and 3, a set of two images 0 and 1.
    EXPECT_EQ(InitWith(37, cpu), 0);
    EXPECT_EQ(First(GSys80_RomPieces.Image[0].Data), 'A');
    EXPECT_EQ(GSys80_RomPieces.Image[1].Data, nullptr);
    EXPECT_EQ(First(GSys80_RomPieces.Image[2].Data), 'B');
    EXPECT_EQ(First(GSys80_RomPieces.Image[3].Data), 'C');
    EXPECT_EQ(InitWith(33, cpu), 0);
    EXPECT_EQ(First(GSys80_RomPieces.Image[1].Data), 'B');
    EXPECT_EQ(GSys80_RomPieces.Image[2].Data, nullptr);

    // WPC: the CPU ROM resource itself.
    EXPECT_EQ(InitWith(kPlayTableId, cpu + 2), 0);
    EXPECT_EQ(First(Wpc_CpuRom.Data), 'C');
    EXPECT_EQ(Wpc_CpuRom.Size, 3072u);
}

TEST_F(TableRomsTest, AMissingPieceThatTheBoardNeedsFailsInitBeforeTheSetUp) {
    // System 7 needs all four items; the second package has one.
    EXPECT_EQ(InitWith(3, kSecondPackage << 16), 0);
    // No set-up ran: the reason is the piece's.
    EXPECT_EQ(std::string(TableLoad_Reason()).rfind("its CPU ROM image (3301:1) cannot be loaded: ", 0), 0u)
        << TableLoad_Reason();
    EXPECT_EQ(mTable->mEmulationRunning, 0);

    // A System 80 table needs every piece of its set.
    mTrace.Clear();
    EXPECT_EQ(InitWith(37, kSecondPackage << 16), 0);
    EXPECT_NE(std::string(TableLoad_Reason()).find("(3301:1) cannot be loaded: "), std::string::npos)
        << TableLoad_Reason();

    // Alvin G's alphanumeric machines have no display pieces: the CPU ROM alone is enough.
    EXPECT_EQ(InitWith(98, kSecondPackage << 16), 0);
    EXPECT_EQ(First(AlvinG_MainRom.Data), 'E');
    EXPECT_EQ(AlvinG_DisplayPieces[0].Data, nullptr);
    EXPECT_EQ(std::string(TableLoad_Reason()).rfind("its sound table ", 0), 0u)
        << "the set-up ran: " << TableLoad_Reason();

    // A missing display ROM names the display ROM.
    EXPECT_EQ(InitWith(64, kRomPackage << 16, kSecondPackage << 16, RSID(0x0BAD0001)), 0);
    EXPECT_EQ(std::string(TableLoad_Reason()).rfind("its display ROM image (2989:1) cannot be loaded: ", 0),
              0u)
        << TableLoad_Reason();
}

} // namespace table_roms_test
