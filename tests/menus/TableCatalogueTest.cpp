// The table catalogue by table id, its availability test and the class factory.

#include "MenuTestSupport.h"

#include "boards/EmuTableSetup.h"
#include "menus/MenuSave.h"
#include "menus/TableCatalogue.h"
#include "table/CPBTable.h"
#include "table/CPBTableWPC.h"

#include <map>
#include <set>

namespace table_catalogue_test {

using namespace menu_test;

TEST(TableCatalogueTest, YearsPackKeysAndPictures) {
    EXPECT_EQ(GetTableReleaseYear(0), 0);
    EXPECT_EQ(GetTableReleaseYear(115), 0);
    EXPECT_EQ(GetTableReleaseYear(10), 0);
    EXPECT_EQ(GetTableReleaseYear(11), 1996);
    EXPECT_EQ(GetTablePackSortKey(0), -1);
    EXPECT_EQ(GetTablePackSortKey(11), 0);
    // Picture index 0 is a real picture; -1 is none.
    EXPECT_EQ(GetTableLogoRSID(24), RSID(0x219c0000));
    EXPECT_EQ(GetTableLogoRSID(10), RSID(0));
    EXPECT_EQ(GetTableIconRSID(11), RSID(0x219a0000 + 15));
    EXPECT_EQ(GetTableRenderRSID(102), RSID(0x219d0000 + 118));
    EXPECT_EQ(GetTableBackgroundRSID(114), RSID(0x219e0000 + 96));
    // The two tables of one pack share its key and here its year.
    EXPECT_EQ(GetTablePackSortKey(95), GetTablePackSortKey(96));
    EXPECT_EQ(GetTableReleaseYear(95), GetTableReleaseYear(96));
    EXPECT_EQ(GetTablePack(57).first, 95);
    EXPECT_EQ(GetTablePack(57).second, 96);
}

TEST(TableCatalogueTest, TheSpecialVariantsChangeTheirLogos) {
    const RSID plain = GetTableLogoRSID(42);
    SetTableSpecialLogo(42, 1);
    EXPECT_EQ(GetTableLogoRSID(42), RSID(0x219c0000 + 61));
    SetTableSpecialLogo(42, 0);
    EXPECT_EQ(GetTableLogoRSID(42), plain);
    SetTableSpecialLogo(73, 1);
    EXPECT_EQ(GetTableLogoRSID(73), RSID(0x219c0000 + 67));
    SetTableSpecialLogo(73, 0);
}

// A picture index names one table's pictures (its tile, title plate, render and background): a
// table that took another's index showed that table's title plate on its tile. The special
// variants' logos (61 and 67) are no other table's either.
TEST(TableCatalogueTest, NoTwoTablesShareAPicture) {
    std::map<int, int> owner{{61, 42}, {67, 73}};
    for (int id = 0; id < kCatalogueIds; ++id) {
        const int index = GetTablePictureIndex(id);
        if (index < 0) continue;
        const auto [at, fresh] = owner.emplace(index, id);
        EXPECT_TRUE(fresh) << GetTableTitle(id) << " (" << id << ") has picture " << index << " of "
                           << GetTableTitle(at->second) << " (" << at->second << ")";
    }
}

TEST(TableCatalogueTest, EveryIdAnswersAndUnknownIdsAnswerNone) {
    std::set<std::string> packages;
    for (int id = 1; id <= kLastMachineId; ++id) {
        SCOPED_TRACE(id);
        ASSERT_NE(GetTableClassName(id), nullptr);
        EXPECT_GE(GetTableMakerCode(id), 0);
        EXPECT_LE(GetTableMakerCode(id), 4);
        if (GetTablePackageNumber(id) > 0) {
            ASSERT_NE(GetTablePackageFile(id), nullptr);
            EXPECT_EQ(GetTableDefinitionRSID(id), RSID((uint32_t(GetTablePackageNumber(id)) << 16) + 1));
            EXPECT_EQ(GetTableFlyerRSID(id), RSID(uint32_t(GetTablePackageNumber(id)) << 16));
            EXPECT_TRUE(packages.insert(GetTablePackageFile(id)).second) << "one package per table";
            EXPECT_NE(GetTableDefinitionFile(id), nullptr);
            EXPECT_NE(GetTableEnumFile(id), nullptr);
        }
        const TableSoundSet sounds = GetTableSoundSet(id);
        EXPECT_NE(sounds.mainMenuMusic, 0u);
        EXPECT_NE(sounds.playTableSound, 0u);
    }
    EXPECT_STREQ(GetTablePackageFile(11), "Resource\\TStourvale.rez");
    EXPECT_STREQ(GetTableDefinitionFile(11), "Dev\\Stourvale\\PBTStourvale.csv");
    EXPECT_STREQ(GetTableEnumFile(11), "TStourvale_Enums.csv");
    EXPECT_STREQ(GetTablePackageFile(0), "Resource\\TestTable.rez");
    EXPECT_STREQ(GetTableTitle(11), "Stourvale");
    EXPECT_STREQ(GetTableText("TableNames", 11), "Stourvale");
    EXPECT_NE(std::string(GetTableText("tableHistoryText", 11)).find("Stourvale"), std::string::npos);
    EXPECT_EQ(GetTableText("NoSuchArray", 11), nullptr);
    // Shared classes and the fallback class.
    EXPECT_STREQ(GetTableClassName(92), "CPBTableBrisvane");
    EXPECT_STREQ(GetTableClassName(104), "CPBTableCadwellin");
    for (int id : {10, 43, 71, 81, 115, 200}) EXPECT_STREQ(GetTableClassName(id), kFallbackTableClass);
    EXPECT_EQ(GetTableClassName(0), nullptr);
    // Ids outside the catalogue.
    for (int id : {-1, 118, 1000}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(GetTablePackageFile(id), nullptr);
        EXPECT_EQ(GetTablePictureIndex(id), -1);
        EXPECT_EQ(GetTableLogoRSID(id), 0u);
        EXPECT_EQ(GetTablePackageNumber(id), 0);
        EXPECT_EQ(GetTableSoundSet(id).mainMenuMusic, 0u);
        EXPECT_STREQ(GetTableTitle(id), "");
        EXPECT_EQ(GetTableMakerCode(id), -1);
    }
}

TEST(TableCatalogueTest, SoundSets) {
    const TableSoundSet shared = GetTableSoundSet(35);
    EXPECT_EQ(shared.mainMenuMusic, RSID((4336u << 16) + 1));
    EXPECT_EQ(shared.instructionMusic, RSID((4336u << 16) + 6));
    EXPECT_EQ(shared.playTableSound, RSID((4336u << 16) + 91));
    EXPECT_EQ(GetTableSoundSet(0).mainMenuMusic, shared.mainMenuMusic);
    const TableSoundSet fallback = GetTableSoundSet(11);
    EXPECT_EQ(fallback.mainMenuMusic, RSID((2011u << 16) + 64));
    EXPECT_EQ(fallback.playTableSound, RSID((2011u << 16) + 78));
    EXPECT_EQ(GetTableSoundSet(115).mainMenuMusic, 0u);
    // A table with its own package keeps its sounds after the instructions of the five languages
    // (entries 2 to 6, which the instructions screen reads).
    const TableSoundSet own = GetTableSoundSet(61);
    EXPECT_EQ(own.mainMenuMusic, RSID((4275u << 16) + 7));
    EXPECT_EQ(own.instructionMusic, RSID((4275u << 16) + 8));
    EXPECT_EQ(own.playTableSound, RSID((4275u << 16) + 9));
}

TEST(TableCatalogueTest, TheLatestReleaseIsTheNewestPacksFirstTable) {
    const int32_t* list = nullptr;
    ASSERT_EQ(GetLatestReleaseList(&list), 1);
    EXPECT_EQ(list[0], 101);
    EXPECT_EQ(PickRandomTableId(), 11);
}

// ---- The class factory and the availability test ----

struct Created {
    std::string cls;
    int id;
};
std::vector<Created> gCreated;

class FactoryTable : public CPBTable {
public:
    explicit FactoryTable(int id) : CPBTable(id) {}
};

template <const char* Name> CPBTable* Make(int id) {
    gCreated.push_back({Name, id});
    return new FactoryTable(id);
}

constexpr char kStourvale[] = "CPBTableStourvale";
constexpr char kBrisvane[] = "CPBTableBrisvane";
constexpr char kWpc[] = "CPBTableWPC";

int NoRoms(int, char* reason, int size) {
    std::snprintf(reason, size_t(size), "its ROM images are missing");
    return 0;
}

class TableFactoryTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        gCreated.clear();
    }
    void Create(int id) { delete TableFactory_Create(id); }
};

TEST_F(TableFactoryTest, CreatesTheClassOfEachIdAndNothingForId0) {
    TableFactory_RegisterClass(kStourvale, Make<kStourvale>);
    TableFactory_RegisterClass(kBrisvane, Make<kBrisvane>);
    // Without the fallback class an id without a class of its own gets nothing.
    Create(10);
    Create(1);
    Create(0);
    EXPECT_TRUE(gCreated.empty());

    TableFactory_RegisterClass(kWpc, Make<kWpc>);
    CPBTable* table = TableFactory_Create(92);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->mTableId, 92);
    delete table;
    for (int id : {11, 79, 93, 10, 43, 71, 81, 116, 1, 0}) Create(id);
    ASSERT_EQ(gCreated.size(), 10u);
    const std::vector<std::string> classes = {kBrisvane, kStourvale, kBrisvane, kBrisvane, kWpc,
                                              kWpc,      kWpc,       kWpc,      kWpc,      kWpc};
    for (size_t i = 0; i < classes.size(); ++i) EXPECT_EQ(gCreated[i].cls, classes[i]) << i;
    EXPECT_EQ(gCreated.back().id, 1) << "a class not built takes the fallback; id 0 makes nothing";
}

TEST_F(TableFactoryTest, OnlyPlayableTablesAreOffered) {
    char reason[256];
    // No class built yet.
    EXPECT_EQ(IsTableAvailable(11, reason, sizeof reason), 0);
    EXPECT_NE(std::string(reason).find("CPBTableStourvale is not built"), std::string::npos) << reason;

    TableFactory_RegisterClass(kStourvale, Make<kStourvale>);
    EXPECT_EQ(IsTableAvailable(11, reason, sizeof reason), 0);
    EXPECT_NE(std::string(reason).find("PC11/Resource/TStourvale.rez"), std::string::npos) << reason;
    // The table select screen shows the same line through the text array.
    EXPECT_STREQ(GetTableText("tableAvailabilityText", 11), reason);

    // A file that is no archive is named as damaged.
    mDir.Write("PC11/Resource/TStourvale.rez", "a package");
    EXPECT_EQ(IsTableAvailable(11, reason, sizeof reason), 0);
    EXPECT_NE(std::string(reason).find("its package PC11/Resource/TStourvale.rez is damaged"),
              std::string::npos)
        << reason;

    OpenGameArchives();
    ASSERT_TRUE(PackBareTablePackage(mDir, 11));
    EXPECT_EQ(IsTableAvailable(11, reason, sizeof reason), 1);
    EXPECT_STREQ(reason, "");
    EXPECT_STREQ(GetTableText("tableAvailabilityText", 11), "") << "nothing to say for a playable table";

    TableFactory_RegisterClass(kStourvale, Make<kStourvale>, NoRoms);
    EXPECT_EQ(IsTableAvailable(11, reason, sizeof reason), 0);
    EXPECT_NE(std::string(reason).find("its ROM images are missing"), std::string::npos) << reason;

    // Ids that are not offered, whatever is installed.
    TableFactory_RegisterClass(kWpc, Make<kWpc>);
    for (int id : {0, -1, 118, 1000, 10, 91}) {
        EXPECT_EQ(IsTableAvailable(id, reason, sizeof reason), 0) << id;
        EXPECT_NE(reason[0], '\0') << id;
    }
    // The check loaded the table on a scratch table and let it go again.
    EXPECT_FALSE(gCreated.empty());
    EXPECT_EQ(gCurrentTable, nullptr);
}

TEST_F(TableFactoryTest, TheBuiltInFallbackClassPlaysWpcMachinesOnly) {
    // Only the fallback class is registered, as it is for every table whose class is not built:
    // a WPC table and a table of another board family, both with their packages, are left to it.
    TableFactory_RegisterClass(kFallbackTableClass, CPBTableWPC_Create, CPBTableWPC_Ready);
    int wpc = 0, other = 0;
    for (int id = 1; id <= 117; ++id) {
        if (GetTablePackageNumber(id) <= 0 || !GetTablePackageFile(id)) continue;
        const EmuFamily family = EmuSetup_FamilyOf(id);
        if (family == EmuFamily::Wpc && !wpc) wpc = id;
        if (family != EmuFamily::Wpc && family != EmuFamily::None && !other) other = id;
    }
    ASSERT_NE(wpc, 0);
    ASSERT_NE(other, 0);
    char reason[256];
    OpenGameArchives();
    for (int id : {wpc, other}) ASSERT_TRUE(PackBareTablePackage(mDir, id));
    EXPECT_EQ(IsTableAvailable(wpc, reason, sizeof reason), 1) << reason;
    CPBTable* table = TableFactory_Create(wpc);
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->GetClassName(), "CPBTableWPC");
    delete table;
    EXPECT_EQ(IsTableAvailable(other, reason, sizeof reason), 0) << other;
    EXPECT_NE(std::string(reason).find("not a WPC machine"), std::string::npos) << reason;
}

} // namespace table_catalogue_test

namespace table_catalogue_test {

TEST(MenuSaveTest, TableIdsFromTheSaveAreChecked) {
    uint8_t* block = SaveBlock_Data();
    block[kSaveLastPlayedTable] = 200;
    EXPECT_EQ(Save_GetLastPlayedTable(), 0);
    MenuGameLayers layers;
    gCurrentTableId = 5;
    EXPECT_EQ(layers.SaveLastTableId(), 0);
    EXPECT_EQ(gCurrentTableId, 0);
    EXPECT_EQ(Save_SetLastPlayedTable(118), 0);
    EXPECT_EQ(block[kSaveLastPlayedTable], 200);
    EXPECT_EQ(Save_SetLastPlayedTable(117), 1);
    EXPECT_EQ(layers.SaveLastTableId(), 117);
    EXPECT_EQ(Save_SetHistorySeen(-1), 0);
    EXPECT_EQ(Save_IsHistorySeen(500), 1) << "no history screen for an id that is no table";
    std::memset(block, 0, kSaveBlockSize);
}

} // namespace table_catalogue_test
