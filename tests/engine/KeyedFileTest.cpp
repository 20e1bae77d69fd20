/*
 * Checks lookups in comma-separated name tables that are opened into a fixed set of numbered
 * slots. Opening a file yields a slot number, and the other calls use that number, the record
 * behind it or the file's base name to find values, names and the [Offset] entries below a name.
 * Failures come back as negative codes, which the tests tell apart. The slots are shared by the
 * whole program, so the fixture closes them all around each test.
 */
#include "engine/CPCHeapManager.h"
#include "engine/KeyedFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace keyed_file_test {

// A line starting with a comma belongs to the name line above it. The FONTS section mixes its
// three usable entries with a comment, an [Other] line and an [Offset] line without a name, all of
// which a lookup has to pass over.
const char* const kEnums = "// GUI enum table\r\n"
                           "GUI_BUTTON, 10\r\n"
                           "GUI_BUTTON_BIG , 11 // the large one\r\n"
                           "A,1\r\n"
                           "FONTS, 12\r\n"
                           ",[Offset],Small,0\r\n"
                           "[Comment],x\r\n"
                           ",[Offset],Large,2\r\n"
                           ",[Other],Skipped,5\r\n"
                           ",[Offset],,7\r\n"
                           ",[Offset],Huge,4\r\n"
                           "ICONS, 13\r\n"
                           ",[Offset],Arrow,1\r\n"
                           "NEGATIVE, -7\r\n"
                           "NOVALUE,\r\n"
                           "NOVALUE, 14\r\n";

class KeyedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        ASSERT_TRUE(CPCHeapManager::GetInstance()->PushHeap(kHeapObject));
        // Empties the slots so that numbering starts at 0, which the tests rely on.
        KeyedFile_CloseAll();
        mDir.Write("GUI2_DLC_Enums.csv", kEnums);
    }
    void TearDown() override {
        // The slots are closed while the pushed heap is still in place, the reverse of the order
        // in SetUp.
        KeyedFile_CloseAll();
        CPCHeapManager::GetInstance()->PopHeap();
    }
    TempDir mDir;
};

TEST_F(KeyedFileTest, NameLookups) {
    int slot = KeyedFile_Open("GUI2_DLC_Enums.csv", mDir.Path().c_str());
    ASSERT_EQ(slot, 0);
    // A value of -3 stands for a name that was not found. Small exists only as an [Offset] entry,
    // so a plain name lookup must not see it.
    struct {
        const char* name;
        int value;
    } cases[] = {
        {"GUI_BUTTON", 10},
        {"GUI_BUTTON_BIG", 11}, // a comment after the value leaves it readable
        {"GUI_BUT", -3},        // a shorter name does not find a longer one
        {"GUI_BUTTON_BIGGER", -3},
        {"gui_button", -3}, // case matters
        {"A", -3},          // a line of three characters is ignored
        {"NEGATIVE", -7},
        {"NOVALUE", 14}, // the line with an empty value is passed over
        {"Small", -3},
    };
    for (auto& c : cases) EXPECT_EQ(KeyedFile_GetValueById(c.name, slot), c.value) << c.name;

    char name[64] = "junk";
    EXPECT_EQ(KeyedFile_GetNameByValue(12, slot, name, sizeof name), 0);
    EXPECT_STREQ(name, "FONTS");
    EXPECT_EQ(KeyedFile_GetNameByValue(11, slot, name, sizeof name), 0);
    EXPECT_STREQ(name, "GUI_BUTTON_BIG");
    EXPECT_EQ(KeyedFile_GetNameByValue(99, slot, name, sizeof name), -3);
    // A failed lookup empties the buffer, so the name from the call before cannot be mistaken for
    // a result.
    EXPECT_STREQ(name, "");
    // Four bytes hold three characters and the terminator. The name is cut to fit and the call
    // still reports success.
    char tiny[4];
    EXPECT_EQ(KeyedFile_GetNameByValue(12, slot, tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "FON");
}

TEST_F(KeyedFileTest, SlotErrors) {
    char name[32] = "junk";
    // A negative slot gives -6. A slot that is not open gives -4, and so does 25, which lies past
    // the last of the twenty.
    EXPECT_EQ(KeyedFile_GetValueById("FONTS", -1), -6);
    EXPECT_EQ(KeyedFile_GetValueById("FONTS", 0), -4);
    EXPECT_EQ(KeyedFile_GetNameByValue(12, -1, name, sizeof name), -6);
    EXPECT_EQ(KeyedFile_GetNameByValue(12, 25, name, sizeof name), -4);
    EXPECT_STREQ(name, "");

    EXPECT_EQ(KeyedFile_Open("Missing_Enums.csv", mDir.Path().c_str()), -2);
    EXPECT_EQ(KeyedFile_GetValueById("FONTS", 0), -4); // the failed slot stays counted, closed
    EXPECT_EQ(KeyedFile_Open("GUI2_DLC_Enums.csv", nullptr), -2);
    // The two failed opens used up slots 0 and 1, so this one gets 2. The folder may end in a
    // slash.
    EXPECT_EQ(KeyedFile_Open("GUI2_DLC_Enums.csv", (mDir.Path() + "/").c_str()), 2);
    EXPECT_EQ(KeyedFile_GetValueById("FONTS", 2), 12);
    // A folder path of 600 characters is refused with the same code as a missing file.
    EXPECT_EQ(KeyedFile_Open("GUI2_DLC_Enums.csv", std::string(600, 'd').c_str()), -2);

    KeyedFile_CloseSlot(2);
    EXPECT_EQ(KeyedFile_GetValueById("FONTS", 2), -4);
    EXPECT_EQ(KeyedFile_GetValue(nullptr, "FONTS"), -3);
}

TEST_F(KeyedFileTest, FindByNameIgnoresCaseAndTakesTheNewest) {
    mDir.Write("other.csv", "OTHER, 5\n");
    EXPECT_EQ(KeyedFile_Open("GUI2_DLC_Enums.csv", mDir.Path().c_str()), 0);
    EXPECT_EQ(KeyedFile_Open("other.csv", mDir.Path().c_str()), 1);
    EXPECT_EQ(KeyedFile_Open("GUI2_DLC_Enums.csv", mDir.Path().c_str()), 2);
    // Slots 0 and 2 both match and the later one answers. The name is compared without its
    // extension, so passing the full file name below finds nothing.
    EXPECT_EQ(KeyedFile_FindByName("gui2_dlc_enums"), 2);
    EXPECT_EQ(KeyedFile_FindByName("OTHER"), 1);
    EXPECT_EQ(KeyedFile_FindByName("GUI2_DLC_Enums.csv"), -4);
    EXPECT_EQ(KeyedFile_FindByName("nothing"), -4);
}

TEST_F(KeyedFileTest, TwentySlots) {
    for (int i = 0; i < kKeyedFileSlots; ++i) {
        EXPECT_EQ(KeyedFile_Open("GUI2_DLC_Enums.csv", mDir.Path().c_str()), i);
    }
    // All slots are in use, which has its own code, -5.
    EXPECT_EQ(KeyedFile_Open("GUI2_DLC_Enums.csv", mDir.Path().c_str()), -5);
    // A slot freed in the middle is handed out again, and the file opened there is read afresh.
    KeyedFile_CloseSlot(7);
    EXPECT_EQ(KeyedFile_Open("GUI2_DLC_Enums.csv", mDir.Path().c_str()), 7);
    EXPECT_EQ(KeyedFile_GetValueById("ICONS", 7), 13);
    // A slot whose record is closed is reused with its record.
    KeyedFile_FreeText(KeyedFile_GetRecord(3));
    EXPECT_EQ(KeyedFile_GetValueById("ICONS", 3), -4);
    EXPECT_EQ(KeyedFile_Open("GUI2_DLC_Enums.csv", mDir.Path().c_str()), 3);
    EXPECT_EQ(KeyedFile_Open("GUI2_DLC_Enums.csv", mDir.Path().c_str()), -5);
    KeyedFile_CloseAll();
    EXPECT_EQ(KeyedFile_Open("GUI2_DLC_Enums.csv", mDir.Path().c_str()), 0);
}

TEST_F(KeyedFileTest, OffsetSections) {
    int slot = KeyedFile_Open("GUI2_DLC_Enums.csv", mDir.Path().c_str());
    ASSERT_EQ(slot, 0);
    KeyedFile* record = KeyedFile_GetRecord(slot);
    int error = 99;
    // The result packs both numbers: the name's value in the upper bits and the entry's offset in
    // the lower 16, here 12 * 65536 + 2 = 786434. Unlike the section name in the plain lookup, the
    // entry name matches in any case.
    EXPECT_EQ(KeyedFile_ReadOffsetSection(record, "FONTS", "large", &error), (12 << 16) + 2);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(KeyedFile_ReadOffsetSection(record, "FONTS", "Huge", &error), (12 << 16) + 4);
    EXPECT_EQ(KeyedFile_ReadOffsetSection(record, "FONTS", "Skipped", &error), 0);
    // A failure returns 0, so the error output is what tells it from a result.
    EXPECT_EQ(error, -3);
    // The section ends at the next name line: entries of the following section are not found.
    EXPECT_EQ(KeyedFile_ReadOffsetSection(record, "FONTS", "Arrow", &error), 0);
    EXPECT_EQ(error, -3);
    EXPECT_EQ(KeyedFile_ReadOffsetSection(record, "ICONS", "Arrow", &error), (13 << 16) + 1);
    EXPECT_EQ(KeyedFile_ReadOffsetSection(record, "MISSING", "Arrow", &error), 0);
    EXPECT_EQ(error, -3);

    char name[32];
    // The index counts usable entries in file order and has nothing to do with their offsets: Huge
    // is number 2 although its offset is 4, and the nameless entry is not counted.
    const char* expected[] = {"Small", "Large", "Huge"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(KeyedFile_GetOffsetNameById(12, i, slot, name, sizeof name), 0);
        EXPECT_STREQ(name, expected[i]);
    }
    // Index 3 is one past the last entry, which ends the list with -3 and an empty name.
    EXPECT_EQ(KeyedFile_GetOffsetNameById(12, 3, slot, name, sizeof name), -3);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(KeyedFile_GetOffsetNameById(12, 0, -1, name, sizeof name), -6);
    EXPECT_EQ(KeyedFile_GetOffsetNameById(12, 0, 5, name, sizeof name), -4);

    // The current file is chosen by base name in any case, so the calls below need no slot number.
    // A name that matches no open file shows up as -4 in the lookup.
    KeyedFile_SetCurrentName("gui2_dlc_enums");
    EXPECT_EQ(KeyedFile_GetOffsetNameForCurrent(13, 0, name, sizeof name), 0);
    EXPECT_STREQ(name, "Arrow");
    KeyedFile_SetCurrentName("Nothing");
    EXPECT_EQ(KeyedFile_GetOffsetNameForCurrent(13, 0, name, sizeof name), -4);
}

} // namespace keyed_file_test
