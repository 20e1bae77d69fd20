/*
 * These tests save, load and edit small key/value stores in a temporary folder and compare the
 * files' text with exact hex strings. The fixture installs Folder as the directory hook, so the
 * plain file names given to the stores resolve inside that folder. A store keeps its entries in
 * memory: Save and SetUserID write them out, Load fills them from the text.
 */
#include "platform/KeyValueFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace key_value_file_test {

// Folder is a plain function without a context argument, so the path reaches it through this
// global; SetUp must fill it before a store touches a file.
std::string gFolder;
char* Folder(char* buffer, int size) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s/", gFolder.c_str());
    return buffer;
}

class KeyValueFileTest : public testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        gFolder = mDir.Path();
        KeyValueFile_SetDirectoryFn(Folder);
    }
    void TearDown() override { KeyValueFile_SetDirectoryFn(nullptr); }
    TempDir mDir;
};

TEST_F(KeyValueFileTest, WritesTheHexKeyValueFormByteForByte) {
    KeyValueFile f("dx11_settings.dat");
    f["ANISO"] = 16;
    f.Save();
    EXPECT_EQ(mDir.Read("dx11_settings.dat"), "414E49534F00000000000000001000");
    f["Fullscreen"] = 1;
    f.Save();
    EXPECT_EQ(mDir.Read("dx11_settings.dat"), "414E49534F"
                                              "00"
                                              "0000000000000010"
                                              "00"
                                              "46756C6C73637265656E"
                                              "00"
                                              "0000000000000001"
                                              "00");

    // Negative values are two's complement; keys come in unsigned byte order, a prefix first.
    KeyValueFile p("p.dat");
    // Key 0xC3 must sort last: as an unsigned byte it is 195, as a signed one it would be -61 and
    // come before "A".
    p["LOSSES"] = -1;
    p["\xC3"] = 5;
    p["A"] = 1;
    p["AB"] = 2;
    p.Save();
    const std::string bytes = mDir.Read("p.dat");
    EXPECT_EQ(bytes.substr(0, 2), "41");
    EXPECT_NE(bytes.find("4C4F5353455300FFFFFFFFFFFFFFFF00"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 22), "C3"
                                               "00"
                                               "0000000000000005"
                                               "00");

    KeyValueFile back("p.dat");
    back.Load();
    EXPECT_EQ(back.GetValue("LOSSES"), -1);
    EXPECT_EQ(back.GetValue("AB"), 2);
    EXPECT_EQ(back.GetValue("\xC3"), 5);
    EXPECT_EQ(back.GetValue("missing"), 0);
    // Saving again must give the same text, which also shows that asking for "missing" added no
    // entry.
    back.Save();
    EXPECT_EQ(mDir.Read("p.dat"), bytes);
}

TEST_F(KeyValueFileTest, ReadsDamagedFilesWithoutFailing) {
    struct Case {
        const char* name;
        std::string text;
        const char* key;
        int64_t value;
    };
    // The cut cases hold a whole entry for A, then key 42, its 00 and just four of the sixteen
    // value digits, so B reads as 0 like an absent key.
    const Case cases[] = {
        {"later duplicate wins",
         "4100000000000000000100"
         "4100000000000000000200",
         "A", 2},
        // "0a" is a key byte whose lower-case digit reads as 0: the byte 0 ends the key there.
        {"lower-case digits read as 0", "410a00000000000000000300", "A", 3},
        {"a cut entry is dropped",
         "4100000000000000000700"
         "42000000",
         "B", 0},
        {"complete entries before a cut stay",
         "4100000000000000000700"
         "42000000",
         "A", 7},
        {"an empty key", "00000000000000000900", "", 9},
    };
    for (const Case& c : cases) {
        mDir.Write("x.dat", c.text);
        KeyValueFile f("x.dat");
        f.Load();
        EXPECT_EQ(f.GetValue(c.key), c.value) << c.name;
    }
    // A missing file gives an empty store.
    KeyValueFile none("none.dat");
    none["stale"] = 1;
    none.Load();
    EXPECT_TRUE(none.Entries().empty());
}

TEST_F(KeyValueFileTest, UserIdIsStoredAsANumberAndRemoved) {
    KeyValueFile p("p.dat");
    char dst[32] = "untouched";
    EXPECT_EQ(p.GetUserID(dst, sizeof dst), 0);
    EXPECT_STREQ(dst, "untouched");
    // Leading blanks are skipped and parsing stops at the first character that is no digit. No
    // Save follows: SetUserID writes the file itself.
    p.SetUserID("  42xyz");
    EXPECT_EQ(p.GetUserID(dst, sizeof dst), 42);
    EXPECT_STREQ(dst, "42");
    p.SetUserID("-17");
    EXPECT_EQ(p.GetUserID(dst, sizeof dst), -17);
    p.SetUserID("none");
    EXPECT_EQ(p.GetValue("userID"), 0);
    p.SetUserID(nullptr);
    EXPECT_EQ(mDir.Read("p.dat"), "");
    // Removing an absent id still rewrites the file.
    mDir.Write("p.dat", "junk");
    p.SetUserID(nullptr);
    EXPECT_EQ(mDir.Read("p.dat"), "");
}

} // namespace key_value_file_test
