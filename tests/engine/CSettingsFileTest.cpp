/*
 * Checks the reader for text settings: single "Key = value" lines, and tables that run from a
 * "Table = name" line to a "TableEnd = name" line. A test opens a text, looks up a key or opens a
 * table, and then reads rows or single values from a position that each read moves forward.
 * Results come with an error number, so most checks look at the pair. Further tests cover the
 * search for tables by type, text taken from a loaded resource, and the line reader in FileBuffer
 * on which the file class is built.
 */
#include "engine/CPCHeapManager.h"
#include "engine/CSettingsFile.h"
#include "engine/MemManager.h"
#include "engine/ResourceArchive.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace c_settings_file_test {

// Each test writes its text into a temp folder and opens it with a CSettingsFile. The texts are
// loaded into the OBJECT heap, pushed for the whole test.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        ASSERT_TRUE(CPCHeapManager::GetInstance()->PushHeap(kHeapObject));
    }
    void TearDown() override {
        // The file goes before the pop, so it is released while the heap it was created under is
        // still current.
        delete mFile;
        CPCHeapManager::GetInstance()->PopHeap();
    }

    // Writes the text under one fixed name and replaces the file object. A reference returned by
    // an earlier call is dangling after the next one, so a test must finish with f before it opens
    // g.
    CSettingsFile& Open(const std::string& text) {
        mDir.Write("settings.txt", text);
        delete mFile;
        mFile = new CSettingsFile;
        EXPECT_NE(mFile, nullptr);
        EXPECT_TRUE(mFile->Open("settings.txt", 0));
        return *mFile;
    }

    TempDir mDir;
    CSettingsFile* mFile = nullptr;
};

TEST_F(SettingsFileTest, ClassIdentity) {
    CSettingsFile& f = Open("x = 1\n");
    EXPECT_STREQ(f.GetClassName(), "CSettingsFile");
    EXPECT_EQ(f.GetClassId(), 42);
    ASSERT_NE(f.GetFileBuffer(), nullptr);
    EXPECT_STREQ(f.GetFileBuffer()->GetClassName(), "FileBuffer");
    // Both classes report 42, so only the class name tells them apart.
    EXPECT_EQ(f.GetFileBuffer()->GetClassId(), 42);
}

TEST_F(SettingsFileTest, GetIntKeyLines) {
    CSettingsFile& f = Open("// volumes\r\n"
                            "Music = 70 // loud\r\n"
                            "Sfx=35\r\n"
                            "SfxExtra = 9\r\n"
                            "\tTabbed\t=\t12\n"
                            "Empty =\n"
                            "\n"
                            "   42\n"
                            "Blank = // nothing\n"
                            "Word = abc\n"
                            "NoEquals 5\n");
    // Error 1 means that no line has the key: the match is exact in case and length, and a line
    // without an equals sign does not count. Error 2 is a missing value and 3 one that is not a
    // number. Empty gives 42 because the search for a value runs on over line ends and the blank
    // line, whereas the comment after Blank stops it.
    struct {
        const char* key;
        int value;
        int error;
    } cases[] = {
        {"Music", 70, 0}, {"Sfx", 35, 0},  {"SfxExtra", 9, 0}, {"Tabbed", 12, 0},
        {"Empty", 42, 0}, {"music", 0, 1}, {"SfxExt", 0, 1},   {"Missing", 0, 1},
        {"Blank", 0, 2},  {"Word", 0, 3},  {"NoEquals", 0, 1},
    };
    for (auto& c : cases) {
        // Starts at a value that no case expects, so a call that forgets to write its error is
        // noticed.
        int error = -1;
        EXPECT_EQ(f.GetInt(c.key, &error), c.value) << c.key;
        EXPECT_EQ(error, c.error) << c.key;
    }
}

TEST_F(SettingsFileTest, MissingFileReportsNotFound) {
    CSettingsFile f;
    // After a failed Open the object can still be called: each function returns its zero, false or
    // null together with its own error number.
    EXPECT_FALSE(f.Open("nothing-here.txt", 0));
    EXPECT_FALSE(f.Open("", 0));
    int error = -1;
    EXPECT_EQ(f.GetInt("Key", &error), 0);
    EXPECT_EQ(error, 1);
    EXPECT_FALSE(f.OpenTable("T", &error));
    EXPECT_EQ(error, 5);
    EXPECT_EQ(f.FindFirstTableOfType("LightSet", &error), nullptr);
    EXPECT_EQ(error, 7);
    EXPECT_EQ(f.GetTableRowCount(&error), 0);
    EXPECT_EQ(error, 7);
    EXPECT_EQ(f.NextRow(&error), nullptr);
    EXPECT_EQ(error, 8);
}

TEST_F(SettingsFileTest, TableBlocksAndRows) {
    CSettingsFile& f = Open("Table = Lights\n"
                            "\n"
                            "// header comment\n"
                            "1.5, 2, 3, 4, 5\n"
                            ",,,\n"
                            "  // only a comment\n"
                            "-0.25,,7\n"
                            "9 // trailing, words\n"
                            "TABLEEND = lights\n"
                            "Table = Open\n"
                            "1\n");
    int error = -1;
    // "TableEnd" is matched exactly at the line start: "TABLEEND" does not close the table.
    EXPECT_FALSE(f.OpenTable("LIGHTS", &error));
    // The name was found, since the comparison ignores case, but the block has no end; that is
    // error 6, while an unknown name gives 5.
    EXPECT_EQ(error, 6);

    // The closing line's name is compared without regard to case.
    CSettingsFile& g = Open("Table = Lights\n1, 2\nTableEnd = LIGHTS\n");
    ASSERT_TRUE(g.OpenTable("lights", &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(g.GetTableRowCount(&error), 1);

    CSettingsFile& h = Open("Table = Lights\n"
                            "\n"
                            "1.5, 2, 3, 4, 5\n"
                            ",,,\n"
                            "  // only a comment\n"
                            "-0.25,,7\n"
                            "9 // trailing, words\n"
                            "TableEnd = lights\n"
                            "Table = Open\n"
                            "1\n");
    ASSERT_TRUE(h.OpenTable("Lights", &error));
    // Three of the five lines count: the one with only commas and the one with only a comment hold
    // no value. Counting does not move the read position, as the next read still returns the first
    // row.
    EXPECT_EQ(h.GetTableRowCount(&error), 3);
    float v[4];
    // The return value is the number of values in the row, not the number stored. Here it is 5
    // while the array receives four, so a caller must not use it as an index limit.
    EXPECT_EQ(h.ReadNextRow(v, &error), 5);
    EXPECT_EQ(error, 0);
    EXPECT_FLOAT_EQ(v[0], 1.5f);
    EXPECT_FLOAT_EQ(v[3], 4.0f);
    EXPECT_EQ(h.ReadNextRow(v, &error), 2); // the empty field between two commas is passed over
    EXPECT_FLOAT_EQ(v[0], -0.25f);
    EXPECT_FLOAT_EQ(v[1], 7.0f);
    // This slot held 3 from the row before; slots that the row does not fill are set to zero.
    EXPECT_FLOAT_EQ(v[2], 0.0f);
    EXPECT_EQ(h.ReadNextRow(v, &error), 2); // the comment's "," starts a further value
    EXPECT_FLOAT_EQ(v[0], 9.0f);
    // Once more after the last row: the closing line comes back as a row of one value.
    EXPECT_EQ(h.ReadNextRow(v, &error), 1);
    EXPECT_EQ(error, 0);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_EQ(h.ReadNextRow(v, &error), 0);
    EXPECT_EQ(error, 8);

    EXPECT_FALSE(h.OpenTable("Open", &error));
    EXPECT_EQ(error, 6);
    // A failed OpenTable also closes the table that was open before, so counting and reading now
    // report error 7.
    EXPECT_EQ(h.GetTableRowCount(&error), 0);
    EXPECT_EQ(error, 7);
    EXPECT_EQ(h.ReadNextRow(v, &error), 0);
    EXPECT_EQ(error, 7);
    EXPECT_FALSE(h.OpenTable("Nope", &error));
    EXPECT_EQ(error, 5);
}

TEST_F(SettingsFileTest, TableNamesEndAtTabOrCommentButKeepSpaces) {
    int error = -1;
    // Only a tab or a comment ends the name, so the three blanks before the comment belong to it
    // and Spaced does not match.
    CSettingsFile& f = Open("Table = Spaced   // comment\n1\nTableEnd = Spaced\n");
    EXPECT_FALSE(f.OpenTable("Spaced", &error));
    EXPECT_EQ(error, 5);
    // Here a tab ends the name directly after Tabbed, and in the closing line the comma does the
    // same, so both names agree.
    CSettingsFile& g = Open("Table = Tabbed\t// comment\n1\nTableEnd = Tabbed, extra\n");
    EXPECT_TRUE(g.OpenTable("Tabbed", &error));
    EXPECT_EQ(error, 0);
}

TEST_F(SettingsFileTest, LightSetRowsCountCommentWords) {
    CSettingsFile& f =
        Open("Table = LightSet:Night\n"
             "\t0.50, 0.25, 0.75, 1.00\t  //\tambient_red, ambient_green, ambient_blue, ambient_alpha;\n"
             "TableEnd = LightSet:Night\n\n");
    int error = -1;
    ASSERT_TRUE(f.OpenTable("LightSet:Night", &error));
    float v[4];
    // Four numbers plus one value for each of the three commas inside the comment make 7. The
    // first comment word adds nothing, because no comma stands before it. The four floats are
    // still correct.
    EXPECT_EQ(f.ReadNextRow(v, &error), 7);
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    EXPECT_FLOAT_EQ(v[1], 0.25f);
    EXPECT_FLOAT_EQ(v[2], 0.75f);
    EXPECT_FLOAT_EQ(v[3], 1.0f);
}

TEST_F(SettingsFileTest, TypedValueReaders) {
    CSettingsFile& f = Open("Table = Values\n"
                            "  12, -3.5, TRUE, 9000000000\n"
                            "true, True, 1, x,\n"
                            "4,,5, ,6\n"
                            "TableEnd = Values\n");
    int error = -1;
    ASSERT_TRUE(f.OpenTable("Values", &error));
    ASSERT_NE(f.NextRow(&error), nullptr);
    EXPECT_EQ(f.ReadInt(&error), 12);
    EXPECT_EQ(error, 0);
    EXPECT_FLOAT_EQ(f.ReadFloat(&error), -3.5f);
    EXPECT_TRUE(f.ReadBool(&error));
    // 9000000000 does not fit in 32 bits, so this value shows that the 64-bit reader does not pass
    // through an int.
    EXPECT_EQ(f.ReadInt64(&error), 9000000000LL);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(f.RowHasMoreValues());
    // Values run on across lines.
    EXPECT_TRUE(f.ReadBool(&error));
    EXPECT_TRUE(f.ReadBool(&error));
    EXPECT_TRUE(f.RowHasMoreValues());
    // Only the word true, in any of the three spellings used here, reads as true; the digit 1 is
    // an error. The failed read still uses the value up, so the next call meets x.
    EXPECT_FALSE(f.ReadBool(&error));
    EXPECT_EQ(error, 3);
    EXPECT_EQ(f.ReadInt(&error), 0);
    EXPECT_EQ(error, 3);
    int32_t out = 77;
    // The call fails and leaves out untouched, yet it passes over the 4 in the text, which is why
    // the next ReadInt returns 5. Two commas with nothing between them are skipped on the way.
    EXPECT_FALSE(f.ReadValue(4, &error, &out));
    EXPECT_EQ(error, 3);
    EXPECT_EQ(out, 77);
    EXPECT_EQ(f.ReadInt(&error), 5);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(f.ReadInt(&error), 0); // "," blank "," is an empty value
    EXPECT_EQ(error, 2);
}

TEST_F(SettingsFileTest, RowEndsAlikeWithCrLfAndLf) {
    for (const char* eol : {"\n", "\r\n"}) {
        std::string text =
            std::string("Table = T") + eol + "Name, 10, 20" + eol + "Next, 30" + eol + "TableEnd = T" + eol;
        CSettingsFile& f = Open(text);
        int error = -1;
        ASSERT_TRUE(f.OpenTable("T", &error));
        char name[16];
        // No NextRow is needed first: OpenTable leaves the read position at the start of the first
        // row.
        f.ReadString(name, &error, sizeof name);
        EXPECT_STREQ(name, "Name");
        EXPECT_TRUE(f.RowHasMoreValues());
        EXPECT_EQ(f.ReadInt(&error), 10);
        EXPECT_TRUE(f.RowHasMoreValues());
        EXPECT_EQ(f.ReadInt(&error), 20);
        // With CR LF a carriage return still follows the 20; it must not be taken for another
        // value.
        EXPECT_FALSE(f.RowHasMoreValues()) << "line end " << (eol[0] == '\r' ? "CR LF" : "LF");
        // Values run on across lines.
        f.ReadString(name, &error, sizeof name);
        EXPECT_STREQ(name, "Next");
        EXPECT_EQ(f.ReadInt(&error), 30);
    }
}

TEST_F(SettingsFileTest, OpensTextFromALoadedResource) {
    ASSERT_TRUE(InitResourceTables());
    ResourceRecord* record = nullptr;
    ASSERT_TRUE(LookupResource(1601, &record));
    // The record is pointed straight at this array. Its size leaves out the terminator, and the
    // last line has no line end, so Key is also a test of a line closed by the end of the text.
    static char text[] = "Table = T\n1, 2\nTableEnd = T\nKey = 5";
    record->data = text;
    record->unpackedSize = sizeof text - 1;
    CSettingsFile f;
    // With a resource number the file name is not used: no such file was written, and the open
    // still succeeds.
    EXPECT_TRUE(f.Open("not-this-file.txt", 1601));
    int error = -1;
    EXPECT_EQ(f.GetInt("Key", &error), 5);
    EXPECT_TRUE(f.OpenTable("T", &error));
    EXPECT_EQ(f.GetTableRowCount(&error), 1);
    // The array is static and not the tables' own memory, so the pointer is taken out before
    // FreeResourceTables runs. It also sets up the check below.
    record->data = nullptr;
    // A resource without data does not open.
    EXPECT_FALSE(f.Open(nullptr, 1601));
    EXPECT_FALSE(f.Open(nullptr, 0x7fff0000));
    FreeResourceTables();
}

TEST_F(SettingsFileTest, NextRowSkipsEmptyRowsAndKeepsPositionAtEnd) {
    CSettingsFile& f = Open("Table = T\n"
                            ",,,\n"
                            "   // just a comment\n"
                            "  7, 8\n"
                            "TableEnd = T\n");
    int error = -1;
    ASSERT_TRUE(f.OpenTable("T", &error));
    const char* row = f.NextRow(&error);
    ASSERT_NE(row, nullptr);
    // The returned pointer is at the first character of content, past the two leading blanks.
    EXPECT_EQ(row[0], '7');
    EXPECT_EQ(f.ReadInt(&error), 7);
    // The rest of a partly read row is the next content.
    row = f.NextRow(&error);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[0], '8');
    EXPECT_EQ(f.ReadInt(&error), 8);
    row = f.NextRow(&error); // the closing line has content too
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[0], 'T');
    // NextRow does not step over content by itself; only reading values moves on. With nothing
    // read in between, the same pointer comes back.
    EXPECT_EQ(f.NextRow(&error), row);

    // Before any table was opened there is no read position: nothing to read.
    CSettingsFile& g = Open("1\n\n  \n");
    EXPECT_EQ(g.NextRow(&error), nullptr);
    EXPECT_EQ(error, 8);
}

TEST_F(SettingsFileTest, NextRowAtTextEnd) {
    CSettingsFile& f = Open("Table = T\n5\nTableEnd = T\n\n // c\n");
    int error = -1;
    ASSERT_TRUE(f.OpenTable("T", &error));
    ASSERT_NE(f.NextRow(&error), nullptr);
    EXPECT_EQ(f.ReadInt(&error), 5);
    ASSERT_NE(f.NextRow(&error), nullptr); // the closing line
    char word[16];
    f.ReadString(word, &error, sizeof word);
    // The closing line contains no comma, so a string read takes all of it as one value. After it
    // only a blank line and a comment remain, and each further NextRow returns null with error 8.
    EXPECT_STREQ(word, "TableEnd = T");
    EXPECT_EQ(f.NextRow(&error), nullptr);
    EXPECT_EQ(error, 8);
    EXPECT_EQ(f.NextRow(&error), nullptr);
    EXPECT_EQ(error, 8);
}

TEST_F(SettingsFileTest, StringValues) {
    // In the file itself the second value is in quotes, with a backslash before each inner quote
    // and two backslashes before the n.
    CSettingsFile& f = Open("Table = Scores\n"
                            "   bare value  , \"quoted, \\\"x\\\" \\\\n\", next\t tab\n"
                            "\"comment quote\"// gone\n"
                            "abcdefghij, k\n"
                            "\n"
                            "  \n"
                            "last\n"
                            "TableEnd = Scores\n");
    int error = -1;
    ASSERT_TRUE(f.OpenTable("Scores", &error));
    char s[64];
    f.ReadString(s, &error, sizeof s);
    EXPECT_EQ(error, 0);
    // Leading blanks are dropped, but those between an unquoted value and its comma are kept.
    EXPECT_STREQ(s, "bare value  ");
    f.ReadString(s, &error, sizeof s);
    // Inside quotes a comma is ordinary text, and a backslash before a quote is removed. The pair
    // of backslashes comes out unchanged as a pair.
    EXPECT_STREQ(s, "quoted, \"x\" \\\\n");
    f.ReadString(s, &error, sizeof s);
    // The tab inside the value has become a blank, hence two blanks in a row.
    EXPECT_STREQ(s, "next  tab");
    // A quote directly before "//" belongs to the comment.
    f.ReadString(s, &error, sizeof s);
    EXPECT_STREQ(s, "comment quote");
    char small[5];
    f.ReadString(small, &error, sizeof small);
    EXPECT_EQ(error, 0);
    EXPECT_STREQ(small, "abcd"); // cut to maxLen - 1, the rest of the value passed over
    f.ReadString(s, &error, sizeof s);
    EXPECT_STREQ(s, "k");
    f.ReadString(s, &error, sizeof s); // empty lines are passed over
    EXPECT_STREQ(s, "last");
    f.ReadString(s, &error, sizeof s);
    // String reads do not stop at the end of the table. The closing line comes back as a value,
    // and only the read after it reports error 9 and empties the buffer.
    EXPECT_STREQ(s, "TableEnd = Scores");
    f.ReadString(s, &error, sizeof s);
    EXPECT_EQ(error, 9);
    EXPECT_STREQ(s, "");
}

TEST_F(SettingsFileTest, ReadStringsReportsCountAndLongest) {
    CSettingsFile& f = Open("Table = T\na, bbb, \"cc\"\n// comment\n,\nTableEnd = T\n");
    int error = -1;
    ASSERT_TRUE(f.OpenTable("T", &error));
    // Left uninitialised on purpose of the check on b3: a buffer for which the row has no value
    // must come back as an empty string.
    char b0[8], b1[8], b2[8], b3[8];
    char* buffers[] = {b0, b1, b2, b3};
    int longest = 0;
    const char* next = nullptr;
    // The 4 and the 8 match the number and the size of the buffers. The row gives three strings,
    // the longest being bbb with 3 characters, and next is left on the line end that closes the
    // row.
    EXPECT_EQ(f.ReadStrings(&error, 4, 8, buffers, 1, &longest, 1, &next), 3);
    EXPECT_EQ(error, 0);
    EXPECT_STREQ(b0, "a");
    EXPECT_STREQ(b1, "bbb");
    EXPECT_STREQ(b2, "cc");
    EXPECT_STREQ(b3, "");
    EXPECT_EQ(longest, 3);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(*next, '\n');
}

TEST_F(SettingsFileTest, TypeSearch) {
    CSettingsFile& f = Open("Table = LightSet:Day\n1\nTableEnd = LightSet:Day\n\n"
                            "table = Other:Thing\nTableEnd = Other:Thing\n"
                            "Table = lightset::Night  // c\n2\nTableEnd = lightset::Night\n"
                            "Table = LightSet:\nTableEnd = LightSet:\n"
                            "Table = LightSet:Dusk\tx\nTableEnd = LightSet:Dusk\n");
    int error = -1;
    EXPECT_EQ(f.FindFirstTableOfType(nullptr, &error), nullptr);
    EXPECT_EQ(error, 11);
    // Continuing needs a search that has begun; the null type did not start one, so this fails
    // with 11 too.
    EXPECT_EQ(f.FindNextTableOfType(&error), nullptr);
    EXPECT_EQ(error, 11);

    const char* name = f.FindFirstTableOfType("LIGHTSET", &error);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_STREQ(name, "LightSet:Day");
    // Day, Night and Dusk are counted. The table with nothing after its colon is left out, as is
    // the one of type Other.
    EXPECT_EQ(f.GetTableCount(), 3);
    char type[99], shortName[99];
    SplitTableName(name, type, shortName);
    EXPECT_STREQ(type, "LightSet");
    EXPECT_STREQ(shortName, "Day");
    // Opening a table between two steps does not disturb the search, so a caller can load each
    // table as it is found.
    ASSERT_TRUE(f.OpenTable(name, &error));

    name = f.FindNextTableOfType(&error);
    ASSERT_NE(name, nullptr);
    // The double colon is reduced to one and the blanks before the comment are gone, while the
    // letter case stays as written in the file.
    EXPECT_STREQ(name, "lightset:Night");
    name = f.FindNextTableOfType(&error);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "LightSet:Dusk");
    EXPECT_EQ(f.FindNextTableOfType(&error), nullptr);
    // Running out of tables is a normal end with error 0, whereas a type without a single table
    // gives 11.
    EXPECT_EQ(error, 0);

    EXPECT_EQ(f.FindFirstTableOfType("Missing", &error), nullptr);
    EXPECT_EQ(error, 11);
    EXPECT_EQ(f.GetTableCount(), 0);
}

TEST_F(SettingsFileTest, SplitTableNameEndsAtCommaOrComment) {
    // SplitTableName is not told the buffer size. It writes up to 98 characters and a terminator,
    // so each buffer needs 99 bytes; the 200 character input below is cut to that. Without a colon
    // everything goes to the type and the name stays empty.
    char type[99], name[99];
    SplitTableName("HighScoreTable:Default, 3", type, name);
    EXPECT_STREQ(type, "HighScoreTable");
    EXPECT_STREQ(name, "Default");
    SplitTableName("A:b//c", type, name);
    EXPECT_STREQ(name, "b");
    SplitTableName(std::string(200, 'x').c_str(), type, name);
    EXPECT_EQ(std::string(type).size(), 98u);
    EXPECT_STREQ(name, "");
}

TEST_F(SettingsFileTest, OverlongLineEndsTheText) {
    // The 600 characters do not fit the line buffer, and a line that cannot be read ends the
    // search like the end of the text. A stands before it and is found; B stands after it and is
    // not.
    std::string text = "A = 1\n" + std::string(600, 'x') + "\nB = 2\n";
    CSettingsFile& f = Open(text);
    int error = -1;
    EXPECT_EQ(f.GetInt("A", &error), 1);
    EXPECT_EQ(f.GetInt("B", &error), 0);
    EXPECT_EQ(error, 1);

    // A line of 510 characters is still read; 511 is too long.
    std::string ok = "C = 3" + std::string(505, ' ') + "\n";
    CSettingsFile& g = Open(ok + "D = 4\n");
    EXPECT_EQ(g.GetInt("D", &error), 4);
    CSettingsFile& h = Open("C = 3" + std::string(506, ' ') + "\nD = 4\n");
    EXPECT_EQ(h.GetInt("D", &error), 0);
    EXPECT_EQ(error, 1);
}

TEST_F(SettingsFileTest, FileBufferReadLine) {
    FileBuffer b;
    b.mStripComments = 1;
    const char* text = "\r\n\r\nfirst \"q\"// c\nsplit;here\n";
    const char* cursor = text;
    const char* lineStart = nullptr;
    char out[32];
    ASSERT_TRUE(b.ReadLine(&cursor, out, sizeof out, &lineStart));
    // Both empty CR LF lines are skipped, 4 characters in all, and lineStart gives the place where
    // the returned line begins.
    EXPECT_EQ(lineStart, text + 4);
    // The quote directly before the comment is removed with it, while the earlier one stays. The
    // cursor stops on the line end and does not pass it.
    EXPECT_STREQ(out, "first \"q");
    EXPECT_EQ(*cursor, '\n');
    b.mSplitAtDelimiter = 1;
    b.mDelimiter = ';';
    ASSERT_TRUE(b.ReadLine(&cursor, out, sizeof out, &lineStart));
    // The delimiter is kept at the end of the returned piece. What follows it on the line is not
    // delivered: the next call goes to the end of the text and returns false.
    EXPECT_STREQ(out, "split;");
    EXPECT_FALSE(b.ReadLine(&cursor, out, sizeof out, &lineStart));
    EXPECT_EQ(*cursor, 0);
    EXPECT_EQ(lineStart, cursor);

    // A line holds at most bufSize - 2 characters.
    const char* exact = "abcd\n";
    cursor = exact;
    EXPECT_TRUE(b.ReadLine(&cursor, out, 6, nullptr));
    cursor = exact;
    // With 5 bytes only 3 characters are allowed, so abcd is refused. The cursor stays where it
    // was and the output is emptied, which lets a caller try again with a larger buffer. The last
    // argument may be null.
    EXPECT_FALSE(b.ReadLine(&cursor, out, 5, nullptr));
    EXPECT_EQ(cursor, exact);
    EXPECT_STREQ(out, "");

    b.mSplitAtDelimiter = 0;
    EXPECT_TRUE(b.LineHasValue("  , x"));
    // Only the given line is examined: commas and the comment hold no value, and the 7 after the
    // line end is not looked at.
    EXPECT_FALSE(b.LineHasValue(" ,,, // 5\n7"));
    EXPECT_FALSE(b.LineHasValue(nullptr));
}

TEST_F(SettingsFileTest, DeletingThroughTheBaseFreesIntoTheObjectHeap) {
    MemHeap* heap = HeapManager_HeapOfType(kHeapObject);
    ASSERT_NE(heap, nullptr);
    MemHeapStats before{};
    MemManager_GetStats(heap, &before);
    // Held through the base type so that the delete below must reach the derived destructor and
    // hand all blocks back to the heap that new took them from. Equal counts before and after show
    // both.
    CObject* object = new CSettingsFile;
    ASSERT_NE(object, nullptr);
    MemHeapStats during{};
    MemManager_GetStats(heap, &during);
    EXPECT_GT(during.allocatedBlocks, before.allocatedBlocks);
    delete object;
    MemHeapStats after{};
    MemManager_GetStats(heap, &after);
    EXPECT_EQ(after.allocatedBlocks, before.allocatedBlocks);
}

} // namespace c_settings_file_test
