/*
 * Loads "LightingData" blocks into CPBTableLighting and checks the records, the log text and the
 * rows written back. The fixture packs a small Dil resource into an archive, opens it, and makes a
 * table current whose enum file maps "Lights" to package 400. Load then wraps the given rows in a
 * table definition, steps the reader to the block and hands it to PBLighting_Load. A light's
 * position is not in its row: it comes from the Dil data by object name and instance number, so
 * the positions show whether that lookup worked.
 */
#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/CSettingsFile.h"
#include "engine/FileIO.h"
#include "engine/KeyedFile.h"
#include "engine/ResourceArchive.h"
#include "engine/RezFixture.h"
#include "objects/PBLightingData.h"
#include "support/FileSizeLimit.h"
#include "table/CPBTable.h"
#include "table/CPBTableLighting.h"
#include "table/TableGlobals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace table_lighting_test {

using testing::HasSubstr;

// Stores v with its lowest byte first. The string is not grown, so the four bytes from at on must
// already exist.
void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i));
}

// One object of the made-up Dil data; each position becomes one instance.
struct DilObject {
    const char* name;
    std::vector<CVector3> positions;
};

// Dil data: the object count at 288, then a record of 44 bytes per object with its instances of
// nine floats.
std::string DilBytes(const std::vector<DilObject>& objects) {
    // The header takes 296 bytes and 4 more per object, so the seven objects of kDil put the first
    // record at byte 324. Whatever is not written later stays zero.
    std::string s(296 + 4 * objects.size(), '\0');
    Put32(s, 288, uint32_t(objects.size()));
    for (const DilObject& o : objects) {
        // The old size is where this record begins, so it must be taken before the resize.
        const size_t at = s.size();
        s.resize(at + 44 + 36 * o.positions.size(), '\0');
        // The name is copied without its terminator and relies on the zero fill to end it. It has
        // to stay shorter than 32 bytes, because the instance count follows at offset 32.
        std::memcpy(&s[at], o.name, std::strlen(o.name));
        Put32(s, at + 32, uint32_t(o.positions.size()));
        // An instance is 36 bytes; the position fills the first 12 and the other six floats stay
        // zero.
        for (size_t k = 0; k < o.positions.size(); ++k)
            std::memcpy(&s[at + 44 + 36 * k], &o.positions[k], sizeof(CVector3));
    }
    return s;
}

// F04 is the one object with two instances, so instance number 1 is valid for it alone. The
// differing name prefixes drive the choice of keyword in the init file test.
const std::vector<DilObject> kDil = {
    {"L12", {{30, 40, 5}}}, {"L86", {{1, 2, 3}}}, {"F04", {{7, 8, 9}, {10, 11, 12}}},
    {"GI3", {{0, 0, 1}}},   {"G5", {{0, 0, 2}}},  {"U01", {{5, 5, 5}}},
    {"Post", {{9, 9, 9}}},
};

// A table whose package names the Dil resource "Lights" (package 400, item 0), and a reader over
// definition texts.
class CPBTableLightingTest : public testing::Test {
protected:
    // The order matters: dil.bin must be on disk before it is packed, and the archive must exist
    // before it is opened.
    void SetUp() override {
        dir.Enter();
        SysFile_SetStarted(1);
        CPCHeapManager::GetInstance()->PushHeap(kHeapResource);
        InitResourceTables();
        dir.Write("dil.bin", DilBytes(kDil));
        ASSERT_TRUE(PackArchive(dir, "lights.rez", "first 400\npackage\nentry 42 0 dil.bin\nend\n"));
        ASSERT_NE(OpenResourceArchive(dir.File("lights.rez").c_str()), nullptr);
        dir.Write("Lights_Enums.csv", "Lights, 400\n");
        table = new CPBTable(0);
        table->mEnumFile = KeyedFile_Open("Lights_Enums.csv", dir.Path().c_str());
        ASSERT_GE(table->mEnumFile, 0);
        gCurrentTable = table;
        lighting = new CPBTableLighting();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when an ASSERT has ended SetUp early. Both pointers start
        // as null, so deleting them is harmless then.
        delete lighting;
        delete table;
        gCurrentTable = nullptr;
        // This needs no handle from the table, which matters because one test overwrites mEnumFile
        // with -1.
        KeyedFile_CloseAll();
        for (int i = 0; i < 4; ++i) CResourceManager::Instance()->UnloadGroup("tableHeader");
        FreeResourceTables();
        CPCHeapManager::GetInstance()->PopHeap();
    }

    // Loads the block (the rows after "LightingData") into the lighting; answers Load's result.
    int Load(const std::string& rows, CPBTableLighting* into = nullptr, int* status = nullptr) {
        // The rows must begin with the "LightingData" row, since that is the first row read below.
        dir.Write("def.txt", "Table = PBTable:T\n" + rows + "TableEnd = PBTable:T\n");
        CSettingsFile file;
        EXPECT_TRUE(file.Open(dir.File("def.txt").c_str(), 0));
        int error = 0;
        EXPECT_TRUE(file.OpenTable("PBTable:T", &error));
        EXPECT_NE(file.NextRow(&error), nullptr);
        char key[64];
        // The keyword is consumed here, so PBLighting_Load starts within the same row, at the
        // group name.
        file.ReadString(key, &error, sizeof key);
        EXPECT_STREQ(key, "LightingData");
        int local = 0;
        // Without a target the fixture's own lighting is filled; without a status pointer the
        // status is dropped.
        const int result = PBLighting_Load(into ? into : lighting, &file, status ? status : &local);
        return result;
    }

    TempDir dir;
    LogCapture log;
    CPBTable* table = nullptr;
    CPBTableLighting* lighting = nullptr;
};

TEST_F(CPBTableLightingTest, RowsTakeKindSourceDilPlaceColourAndRange) {
    const std::string rows = "LightingData, Lights, 0\n"
                             "LightLamp, 12, L12, 0, 1.0, 0.8, 0.6, 2.0, 1.5\n"
                             "lightflasher, 3, F04, 1, 0.5, 0.5, 0.5, 1.0, 1.0, 200, 5, 9000\n"
                             "LightGI3, -1\n"
                             "endlightingdata, 7\n"
                             "LightUnique, 4, U01, 0, 1, 1, 1, 1\n"
                             "Bogus, 9, L12, 0, 1, 1, 1, 1, 1\n"
                             "EndLightingData\n";
    ASSERT_EQ(Load(rows), 1);
    // Every row between the header and the exact end word becomes a record, even the one in lower
    // case and the one with an unknown keyword.
    ASSERT_EQ(lighting->recordCount, 6);
    const PBLightRecord* r = lighting->records;

    EXPECT_EQ(r[0].kind, kPBLightLamp);
    EXPECT_EQ(r[0].index, 12);
    EXPECT_STREQ(r[0].instanceName, "L12");
    EXPECT_FLOAT_EQ(r[0].position.x, 30.0f);
    EXPECT_FLOAT_EQ(r[0].position.z, 5.0f);
    EXPECT_FLOAT_EQ(r[0].intensity, 2.0f);
    EXPECT_FLOAT_EQ(r[0].scale, 1.5f);
    // The scaled colour is colour times intensity times scale: red 1.0 x 2.0 x 1.5 = 3.0, green
    // 0.8 x 3 = 2.4, blue 0.6 x 3 = 1.8.
    EXPECT_FLOAT_EQ(r[0].scaledColour[0], 3.0f);
    EXPECT_FLOAT_EQ(r[0].scaledColour[1], 2.4f);
    EXPECT_FLOAT_EQ(r[0].scaledColour[2], 1.8f);
    EXPECT_FLOAT_EQ(r[0].scaledColour[3], 0.0f);
    // The row stops after the scale, so the range keeps its defaults.
    EXPECT_EQ(r[0].hasRange, 0);
    EXPECT_EQ(r[0].rangeValue, 128);
    EXPECT_FLOAT_EQ(r[0].rangeFar, 50000.0f);
    EXPECT_EQ(r[0].handle, -1);
    EXPECT_EQ(r[0].secondHandle, -1);

    // Keywords are compared without case; the range values are read as integers.
    EXPECT_EQ(r[1].kind, kPBLightFlasher);
    // Instance 1 of F04 lies at 10, 11, 12; instance 0 would give 7.
    EXPECT_FLOAT_EQ(r[1].position.x, 10.0f);
    EXPECT_EQ(r[1].hasRange, 1);
    EXPECT_EQ(r[1].rangeValue, 200);
    EXPECT_FLOAT_EQ(r[1].rangeNear, 5.0f);
    EXPECT_FLOAT_EQ(r[1].rangeFar, 9000.0f);

    // A short row repeats the previous instance; colour and intensity stay 0, the scale is 1.
    EXPECT_EQ(r[2].kind, kPBLightGI1 + 2);
    EXPECT_EQ(r[2].index, -1);
    EXPECT_STREQ(r[2].instanceName, "F04");
    EXPECT_EQ(r[2].instanceNumber, 1);
    EXPECT_FLOAT_EQ(r[2].position.y, 11.0f);
    EXPECT_FLOAT_EQ(r[2].colour.x, 0.0f);
    EXPECT_FLOAT_EQ(r[2].baseIntensity, 0.0f);
    EXPECT_FLOAT_EQ(r[2].scale, 1.0f);

    // "EndLightingData" ends the block only as written; other words keep the previous kind.
    EXPECT_EQ(r[3].kind, kPBLightGI1 + 2);
    EXPECT_EQ(r[3].index, 7);
    // "Bogus" follows the LightUnique row and so takes over its kind.
    EXPECT_EQ(r[5].kind, kPBLightUnique);

    // The two fours differ in meaning: uniqueRecords is indexed by the number in the row, records
    // by the order of the rows.
    EXPECT_EQ(lighting->uniqueRecords[4], &lighting->records[4]);
    EXPECT_EQ(lighting->GetUniqueLight(4), 0);
    lighting->uniqueStates[4] = 1;
    EXPECT_EQ(lighting->GetUniqueLight(4), 1);
    // A negative number answers 0 instead of reaching outside the states.
    EXPECT_EQ(lighting->GetUniqueLight(-1), 0);
}

TEST_F(CPBTableLightingTest, MissingPlacesAndBrokenBlocksAreReported) {
    // An unknown object stays at the origin quietly; an instance beyond its object is reported.
    ASSERT_EQ(
        Load("LightingData, Lights, 0\nLightON, -1, Nowhere, 0, 1, 1, 1, 1\nLightON, -1, L12, 3, 1, 1, 1, 1\n"
             "EndLightingData\n"),
        1);
    // L12 has a single instance, so number 3 is out of range; the light is still kept and Load
    // still answers 1.
    EXPECT_FLOAT_EQ(lighting->records[0].position.x, 0.0f);
    EXPECT_FLOAT_EQ(lighting->records[1].position.x, 0.0f);
    EXPECT_THAT(log.Text(),
                HasSubstr("Instance number is greater then the number of instances in Dil file!"));

    // A group the package does not name: no Dil data, the lights keep the origin.
    std::unique_ptr<CPBTableLighting> other(new CPBTableLighting());
    // Drops the messages of the first load, so that the next check sees only this one's.
    log.Clear();
    EXPECT_EQ(
        Load("LightingData, Nothing, 0\nLightLamp, 12, L12, 0, 1, 1, 1, 1\nEndLightingData\n", other.get()),
        1);
    EXPECT_THAT(log.Text(), HasSubstr("RSID |-3| does not exist in rez file."));
    EXPECT_EQ(other->dil, nullptr);
    EXPECT_FLOAT_EQ(other->records[0].position.x, 0.0f);

    // A block without its end stops at the table's end; a bad value is an error of the block.
    std::unique_ptr<CPBTableLighting> open(new CPBTableLighting());
    int status = 0;
    // Load fails, yet the light read before the table's end stays in the records.
    EXPECT_EQ(Load("LightingData, Lights, 0\nLightLamp, 12, L12, 0, 1, 1, 1, 1\n", open.get(), &status), 0);
    EXPECT_NE(status, 0);
    EXPECT_EQ(open->recordCount, 1);
    EXPECT_THAT(log.Text(), HasSubstr("no \"EndLightingData\""));
    std::unique_ptr<CPBTableLighting> bad(new CPBTableLighting());
    status = 0;
    EXPECT_EQ(
        Load("LightingData, Lights, 0\nLightLamp, twelve, L12, 0\nEndLightingData\n", bad.get(), &status), 0);
    // "twelve" is no integer: the status names the type error and the index stays 0.
    EXPECT_EQ(status, kSettingsBadType);
    EXPECT_EQ(bad->records[0].index, 0);

    // Without a package at all.
    table->mEnumFile = -1;
    log.Clear();
    EXPECT_EQ(Load("LightingData, Lights, 0\nEndLightingData\n", bad.get()), 1);
    EXPECT_THAT(log.Text(), HasSubstr("RSID |-6| does not exist in rez file."));
}

TEST_F(CPBTableLightingTest, ATableHoldsFiveHundredAndTwelveLights) {
    std::string rows = "LightingData, Lights, 0\n";
    // With the unique light below, 516 rows are offered. The first 512 are kept, so the last
    // record has index 511 and four rows are dropped without failing the load.
    for (int i = 0; i < 515; ++i) rows += "LightLamp, " + std::to_string(i) + ", L12, 0, 1, 1, 1, 1\n";
    rows += "LightUnique, 600, U01, 0, 1, 1, 1, 1\nEndLightingData\n";
    EXPECT_EQ(Load(rows), 1);
    EXPECT_EQ(lighting->recordCount, kPBLightRecords);
    EXPECT_EQ(lighting->records[kPBLightRecords - 1].index, 511);
    EXPECT_THAT(log.Text(), HasSubstr("the rest are skipped"));

    // A unique number of 600 is logged, but the light still gets its record.
    std::unique_ptr<CPBTableLighting> unique(new CPBTableLighting());
    EXPECT_EQ(Load("LightingData, Lights, 0\nLightUnique, 600, U01, 0, 1, 1, 1, 1\nEndLightingData\n",
                   unique.get()),
              1);
    EXPECT_EQ(unique->recordCount, 1);
    EXPECT_THAT(log.Text(), HasSubstr("unique light 600"));
}

TEST_F(CPBTableLightingTest, TheWrittenRowsReadBackAsTheSameLights) {
    // The values fit the written precision, three decimals for colour and intensity and six for
    // the scale, so 0.125 comes back unchanged.
    const std::string block = "LightLamp, 12, L12, 0, 1.0, 0.8, 0.6, 2.0, 1.5\n"
                              "LightFlasher, 3, F04, 1, 0.25, 0.5, 0.75, 1.0, 2.0, 200, 5, 9000\n"
                              "LightGI3, -1, GI3, 0, 0.1, 0.2, 0.3, 0.5, 1.0\n"
                              "LightUnique, 4, U01, 0, 1, 1, 1, 1, 1\n"
                              "LightON, -1, Post, 0, 0.5, 0.5, 0.5, 3.0, 0.125\n";
    ASSERT_EQ(Load("LightingData, Lights, 0\n" + block + "EndLightingData\n"), 1);
    ASSERT_EQ(PBLighting_WriteFile(lighting, dir.File("Lights.txt").c_str()), 1);
    const std::string written = dir.Read("Lights.txt");
    EXPECT_EQ(written.substr(0, written.find('\n') + 1),
              "\t\tLightLamp,\t\t12,\t\tL12,0,\t\t\t1.000, 0.800, 0.600,\t\t2.000,\t\t1.500000,\n");

    std::unique_ptr<CPBTableLighting> again(new CPBTableLighting());
    // The written file holds light rows only, so the header and end rows are put round it again.
    ASSERT_EQ(Load("LightingData, Lights, 0\n" + written + "EndLightingData\n", again.get()), 1);
    ASSERT_EQ(again->recordCount, lighting->recordCount);
    for (int i = 0; i < lighting->recordCount; ++i) {
        SCOPED_TRACE(i);
        const PBLightRecord& a = lighting->records[i];
        const PBLightRecord& b = again->records[i];
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.index, b.index);
        EXPECT_STREQ(a.instanceName, b.instanceName);
        EXPECT_EQ(a.instanceNumber, b.instanceNumber);
        // The position is not written; equal values mean that name and instance led to the same
        // Dil place.
        EXPECT_FLOAT_EQ(a.position.z, b.position.z);
        EXPECT_FLOAT_EQ(a.colour.y, b.colour.y);
        EXPECT_FLOAT_EQ(a.baseIntensity, b.baseIntensity);
        EXPECT_FLOAT_EQ(a.scale, b.scale);
        EXPECT_FLOAT_EQ(a.scaledColour[2], b.scaledColour[2]);
    }
    EXPECT_EQ(PBLighting_WriteFile(lighting, dir.File("no/such/folder/Lights.txt").c_str()), 0);
    // A write cut short keeps the old file.
    lighting->records[0].colour.x = 0.5f;
    {
        // The first row alone is longer than 16 bytes, so the write cannot finish. The inner scope
        // confines the limit to this call.
        FileSizeLimit limit(16);
        EXPECT_EQ(PBLighting_WriteFile(lighting, dir.File("Lights.txt").c_str()), 0);
    }
    // Red was changed to 0.5 above, so a replaced file would differ from the earlier text.
    EXPECT_EQ(dir.Read("Lights.txt"), written);
}

TEST_F(CPBTableLightingTest, TheInitFileHasARowForEveryDilInstance) {
    // The block holds no lights: the init rows come from the Dil data, not from the records.
    ASSERT_EQ(Load("LightingData, Lights, 0\nEndLightingData\n"), 1);
    const std::string tail = ",\t\t\t0.5, 0.5, 0.5,\t\t1.0,\t\t1.0,\n";
    for (int emulated = 0; emulated < 2; ++emulated) {
        SCOPED_TRACE(emulated);
        table->mEmulated = emulated;
        ASSERT_EQ(PBLighting_WriteInitFile(lighting, dir.File("LightsInit.txt").c_str()), 1);
        // A plain table numbers a lamp from its name less one: L12 gives 11, L86 gives 85. An
        // emulated one takes the digits as a matrix place, (tens - 1) x 8 + (units - 1): L12 gives
        // 1, L86 gives 7 x 8 + 5 = 61. Flashers get the name less one in both cases.
        const std::string expected =
            "\t\tLightLamp,\t\t" + std::string(emulated ? "1" : "11") + ",\t\tL12,0" + tail +
            "\t\tLightLamp,\t\t" + std::string(emulated ? "61" : "85") + ",\t\tL86,0" + tail +
            "\t\tLightFlasher,\t3,\t\tF04,0" + tail + "\t\tLightFlasher,\t3,\t\tF04,1" + tail +
            "\t\tLightGI3,\t\t-1,\t\tGI3,0" + tail + "\t\tLightGI5,\t\t-1,\t\tG5,0" + tail +
            "\t\tLightUnique,\t-1,\t\tU01,0" + tail + "\t\tLightON,\t\t-1,\t\tPost,0" + tail;
        EXPECT_EQ(dir.Read("LightsInit.txt"), expected);
    }
    // Pasted into a definition, the template reads back as one light per instance.
    std::unique_ptr<CPBTableLighting> pasted(new CPBTableLighting());
    ASSERT_EQ(
        Load("LightingData, Lights, 0\n" + dir.Read("LightsInit.txt") + "EndLightingData\n", pasted.get()),
        1);
    EXPECT_EQ(pasted->recordCount, 8);
    // The file left on disk is from the last pass, the emulated one, hence 61 and not 85.
    EXPECT_EQ(pasted->records[1].index, 61);
    EXPECT_FLOAT_EQ(pasted->records[3].position.x, 10.0f);
    EXPECT_EQ(pasted->records[5].kind, kPBLightGI1 + 4);
}

} // namespace table_lighting_test
