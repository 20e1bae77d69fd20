/*
 * Checks a database of typed values stored under string keys, filled either by the Set methods or
 * from the leaves of a parsed XML tree. Values come back through Get methods, which log an error
 * for a missing key, or through Read methods, which stay quiet about one and report success as a
 * bool. The fixtures make the object heap current before a database or parser allocates.
 * DebugOutputCapture gathers the log text, so that both the presence and the absence of a message
 * can be tested.
 */
#include "engine/CPCHeapManager.h"
#include "engine/CScriptSettingsDatabase.h"
#include "engine/MemManager.h"
#include "host/DebugOutput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace c_script_settings_database_test {

// Collects debug output while it is in scope. The sink keeps this object's address, so it must not
// be copied or moved. The destructor removes the sink instead of restoring an earlier one: once an
// inner capture has ended, an outer one receives nothing more.
struct DebugOutputCapture {
    std::string text;
    DebugOutputCapture() {
        Host_SetDebugOutputSink(
            [](const char* t, void* u) { static_cast<DebugOutputCapture*>(u)->text += t; }, this);
    }
    ~DebugOutputCapture() { Host_SetDebugOutputSink(nullptr, nullptr); }
    bool Has(const std::string& s) const { return text.find(s) != std::string::npos; }
};

// The values and the loaded texts come from the object heap, whatever earlier tests left current.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemManager_ResetStackForTests();
        ASSERT_TRUE(CPCHeapManager::GetInstance()->PushHeap(kHeapObject));
    }
    // Clears the whole stack, so the push from SetUp needs no matching pop. Members of derived
    // fixtures, such as the parser, are destroyed after this has run.
    void TearDown() override { MemManager_ResetStackForTests(); }
};

// Parses a UI file and loads a database from its root, as the GUI *Specification classes do.
class DatabaseFromXmlTest : public DatabaseTest {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it. The parser member owns
    // the tree and outlives any database that a test body builds on it.
    void Load(const std::string& xml) {
        dir.Enter();
        dir.Write("settings.xml", xml);
        ASSERT_TRUE(parser.Load("settings.xml", 0));
    }
    TempDir dir;
    XML_Parser parser;
};

TEST_F(DatabaseTest, FirstValueStoredUnderAKeyWins) {
    CScriptSettingsDatabase db;
    db.SetInt("k", 5);
    // Neither a second value nor one of another type replaces the first: after three stores under
    // k the value is still 5 and the count 1.
    db.SetInt("k", 7);
    db.SetString("k", "text");
    EXPECT_EQ(db.GetInt("k"), 5);
    EXPECT_EQ(db.GetInt(std::string("k")), 5);
    EXPECT_EQ(db.GetCount(), 1u);
    db.SetInt("K", 9); // case matters
    EXPECT_EQ(db.GetInt("K"), 9);
}

TEST_F(DatabaseTest, TypedGettersReportMissingKeysAndWrongTypes) {
    CScriptSettingsDatabase db;
    db.SetInt("i", -3);
    db.SetFloat("f", 2.5f);
    db.SetChar("c", 'q');
    db.SetString("s", "hello");
    const float values[3] = {1.0f, 2.5f, -4.0f};
    db.SetFloatArray("a", values, 3);

    // Opened after the stores, so it holds only what the getters write. Successful lookups must
    // write nothing.
    DebugOutputCapture log;
    EXPECT_EQ(db.GetInt("i"), -3);
    EXPECT_FLOAT_EQ(db.GetFloat(std::string("f")), 2.5f);
    EXPECT_EQ(db.GetChar("c"), 'q');
    EXPECT_STREQ(db.GetString("s"), "hello");
    uint8_t count = 0;
    const float* a = db.GetFloatArray(std::string("a"), &count);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_FLOAT_EQ(a[2], -4.0f);
    EXPECT_TRUE(log.text.empty()) << log.text;

    struct Case {
        const char* what;
        bool (*call)(CScriptSettingsDatabase&);
        const char* message;
    };
    // A failed getter returns zero or null and logs which of two things went wrong: no value under
    // the key, or a value of another type. A null key counts as a missing one.
    const Case cases[] = {
        {"GetString absent", [](CScriptSettingsDatabase& d) { return d.GetString("none") == nullptr; },
         "Value not found for key"},
        {"GetInt on string", [](CScriptSettingsDatabase& d) { return d.GetInt("s") == 0; },
         "Type incorrect for key"},
        {"GetFloat on int", [](CScriptSettingsDatabase& d) { return d.GetFloat(std::string("i")) == 0.0f; },
         "Type incorrect for key"},
        {"GetChar absent", [](CScriptSettingsDatabase& d) { return d.GetChar("none") == 0; },
         "Value not found for key"},
        {"GetFloatArray on float",
         [](CScriptSettingsDatabase& d) {
             // The caller's count has to stay as it was on failure; 77 could not come from the
             // one-value or three-value entries.
             uint8_t n = 77;
             return d.GetFloatArray("f", &n) == nullptr && n == 77;
         },
         "Type incorrect for key"},
        {"null key",
         [](CScriptSettingsDatabase& d) { return d.GetInt(static_cast<const char*>(nullptr)) == 0; },
         "Value not found for key"},
    };
    for (const Case& c : cases) {
        // Takes the sink over from log, whose checks are finished by now. A fresh capture for each
        // case keeps an earlier message from satisfying a later check.
        DebugOutputCapture caseLog;
        EXPECT_TRUE(c.call(db)) << c.what;
        EXPECT_TRUE(caseLog.Has(std::string("Error: ") + c.message +
                                ", FILE - Libraries\\SourceCPP\\Game_API\\Database\\Database"))
            << c.what << ": " << caseLog.text;
    }
}

TEST_F(DatabaseTest, ReadersAreQuietForAbsentKeys) {
    CScriptSettingsDatabase db;
    db.SetString("s", "text");
    db.SetInt("i", 12);
    db.SetFloat("f", 0.25f);
    db.SetChar("c", 'x');
    const float values[2] = {3.0f, 4.0f};
    db.SetFloatArray("a", values, 2);

    DebugOutputCapture log;
    int i = -1;
    float f = -1.0f;
    char c = 0;
    // ReadString and ReadFloatArray are given no buffer size, so the caller must provide room for
    // the longest value the database can hold.
    char s[DATABASE_STRING_LENGTH];
    float a[DATABASE_FLOAT_ARRAY_MAX];
    uint8_t n = 0;
    EXPECT_FALSE(db.ReadInt("absent", &i));
    EXPECT_FALSE(db.ReadString("absent", s));
    EXPECT_TRUE(log.text.empty()) << log.text;
    EXPECT_EQ(i, -1);

    EXPECT_TRUE(db.ReadInt("i", &i));
    EXPECT_TRUE(db.ReadFloat("f", &f));
    EXPECT_TRUE(db.ReadChar("c", &c));
    EXPECT_TRUE(db.ReadString("s", s));
    EXPECT_TRUE(db.ReadFloatArray("a", a, &n));
    EXPECT_EQ(i, 12);
    EXPECT_FLOAT_EQ(f, 0.25f);
    EXPECT_EQ(c, 'x');
    EXPECT_STREQ(s, "text");
    EXPECT_EQ(n, 2);
    EXPECT_FLOAT_EQ(a[1], 4.0f);

    i = -1;
    // A key that exists with another type is not quiet: the call fails, leaves the output alone
    // and logs an error. The path in this message differs from the one the getters log.
    EXPECT_FALSE(db.ReadInt("s", &i));
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(log.Has(
        "Type incorrect for key, FILE - Libraries\\SourceCPP\\Game_API\\Database\\ScriptSettingsDatabase"))
        << log.text;
}

// The limit of 1280 includes the terminator, so at most 1279 characters survive. The report
// depends on the length being above 1280: 1300 is cut and reported, 1280 loses its last character
// silently, and 1279 fits whole.
TEST_F(DatabaseTest, LongStringsAreCut) {
    CScriptSettingsDatabase db;
    {
        DebugOutputCapture log;
        db.SetString("long", std::string(1300, 'x').c_str());
        EXPECT_TRUE(log.Has("DB String too long. Length = 1300, DATABASE_STRING_LENGTH = 1280")) << log.text;
    }
    EXPECT_EQ(std::strlen(db.GetString("long")), 1279u);
    {
        DebugOutputCapture log;
        db.SetString("edge", std::string(1280, 'y').c_str()); // cut without a report
        EXPECT_TRUE(log.text.empty()) << log.text;
    }
    EXPECT_EQ(std::strlen(db.GetString("edge")), 1279u);
    db.SetString("fits", std::string(1279, 'z').c_str());
    EXPECT_EQ(std::strlen(db.GetString("fits")), 1279u);
}

TEST_F(DatabaseFromXmlTest, LeafTextsChooseTheirTypes) {
    Load("<Settings name=\"button\">\n"
         "  <mInt>12</mInt>\n"
         "  <mNegative>-7</mNegative>\n"
         "  <mFloat>1.5</mFloat>\n"
         "  <mPixels>12px</mPixels>\n"
         "  <mWord>px12</mWord>\n"
         "  <mChar>'a'</mChar>\n"
         "  <mBacktick>'`'</mBacktick>\n"
         "  <mArray>{1 2.5 3}</mArray>\n"
         "  <mCommaArray>{1, 2}</mCommaArray>\n"
         "  <mBlank>   </mBlank>\n"
         "  <mLeading>\n\t  hello world</mLeading>\n"
         "  <>nameless</>\n"
         "  <mGroup><mInner>4</mInner></mGroup>\n"
         "  <mInt>99</mInt>\n"
         "</Settings>\n");
    // Construction takes the name and a pointer to the element but leaves the tree with the parser
    // that loaded it. Values are stored only by the LoadValueFromElement call below.
    CScriptSettingsDatabase db(&parser.mRoot);
    EXPECT_EQ(db.mName, "Settings");
    EXPECT_EQ(db.mSourceElement, &parser.mRoot);
    EXPECT_EQ(db.mParser.mOwnsTree, 0);
    ASSERT_TRUE(db.LoadValueFromElement(&parser.mRoot));

    // Uses Find so that the type of a stored value can be seen; -1 stands for a key that was not
    // stored.
    auto type = [&](const char* key) { return db.Find(key) ? db.Find(key)->type : -1; };
    EXPECT_EQ(type("mInt"), kDatabaseInt);
    EXPECT_EQ(db.GetInt("mInt"), 12); // the first of the two wins
    EXPECT_EQ(db.GetInt("mNegative"), -7);
    EXPECT_FLOAT_EQ(db.GetFloat("mFloat"), 1.5f);
    // A text that starts with a number is stored as that number and the rest is dropped, so 12px
    // gives 12. The word px12 starts with a letter and stays a string.
    EXPECT_EQ(db.GetInt("mPixels"), 12);
    EXPECT_STREQ(db.GetString("mWord"), "px12");
    EXPECT_EQ(db.GetChar("mChar"), 'a');
    EXPECT_STREQ(db.GetString("mBacktick"), "'`'"); // not in the engine's text set
    uint8_t n = 0;
    const float* a = db.GetFloatArray("mArray", &n);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(n, 3);
    EXPECT_FLOAT_EQ(a[1], 2.5f);
    // Array values are separated by blanks; with a comma between them the whole text, braces
    // included, is kept as a string.
    EXPECT_STREQ(db.GetString("mCommaArray"), "{1, 2}");
    EXPECT_EQ(type("mBlank"), -1);
    EXPECT_STREQ(db.GetString("mLeading"), "hello world");
    EXPECT_EQ(type(""), -1);
    EXPECT_EQ(type("mGroup"), -1); // an element with children stores nothing itself
    // Nested leaves go into the same flat set of keys, under their own name and without the name
    // of the group.
    EXPECT_EQ(db.GetInt("mInner"), 4);
    EXPECT_EQ(type("Settings"), -1);
}

TEST_F(DatabaseFromXmlTest, ShallowCopyLeavesTheTreeToItsParser) {
    Load("<Settings><mA>1</mA><mB><mC>2</mC></mB></Settings>");
    // Taken after Load, so the blocks of the parsed tree are in both counts and only those of the
    // database can make a difference.
    MemHeapStats before;
    MemManager_GetStats(HeapManager_HeapOfType(kHeapObject), &before);
    {
        // Built from the second child, mB, so the database sees a branch of a tree that belongs to
        // another parser.
        CScriptSettingsDatabase* db = new CScriptSettingsDatabase(&parser.mRoot.mChildren[1]);
        ASSERT_NE(db, nullptr);
        EXPECT_STREQ(db->GetClassName(), "ScriptSettingsDatabase");
        EXPECT_EQ(db->GetClassId(), 34);
        EXPECT_EQ(db->mName, "mB");
        db->LoadValueFromElement(db->mSourceElement);
        EXPECT_EQ(db->GetInt("mC"), 2);
        delete db;
    }
    MemHeapStats after;
    MemManager_GetStats(HeapManager_HeapOfType(kHeapObject), &after);
    EXPECT_EQ(after.allocatedBlocks, before.allocatedBlocks);
    // Reading the branch after the delete shows that the database did not take its elements with
    // it.
    EXPECT_STREQ(parser.mRoot.mChildren[1].mChildren[0].mName, "mC");
    EXPECT_STREQ(parser.mRoot.mChildren[1].mChildren[0].mText, "2");
}

TEST_F(DatabaseTest, EmptyDatabaseLoadsNothing) {
    // Zeroing leaves the element without children, so with a name and a text it counts as a leaf.
    XmlElement leaf = {};
    std::strcpy(leaf.mName, "mX");
    std::strcpy(leaf.mText, "3");
    CScriptSettingsDatabase empty;
    // The same leaf is refused here and accepted by fromLeaf below: what matters is whether the
    // database was built from an element, not what is passed in.
    EXPECT_FALSE(empty.LoadValueFromElement(&leaf)); // the embedded parser holds nothing
    EXPECT_EQ(empty.GetCount(), 0u);
    EXPECT_TRUE(empty.mName.empty());
    EXPECT_EQ(empty.mSourceElement, nullptr);

    CScriptSettingsDatabase fromLeaf(&leaf);
    EXPECT_TRUE(fromLeaf.LoadValueFromElement(&leaf));
    // A root that is itself a leaf is stored under its own name, unlike a root with children.
    EXPECT_EQ(fromLeaf.GetInt("mX"), 3);

    XmlElement nameless = {};
    CScriptSettingsDatabase fromNameless(&nameless);
    EXPECT_TRUE(fromNameless.mName.empty());
}

} // namespace c_script_settings_database_test
