/*
 * Checks XML_Parser against small documents written to a temporary directory and, where the
 * packing tool is built, against resources in an archive. The fixture makes the object heap
 * current, then a test writes a text to a file and loads it. What came out is judged by flattening
 * the tree to one line, by reading single fields, or by searching the debug output caught during
 * the load. Malformed documents still load with a true result, so those tests rely on the log and
 * the tree. Block counts of the object heap, taken before and after, show who owns the child
 * elements.
 */
#include "engine/CPCHeapManager.h"
#include "engine/ResourceArchive.h"
#include "engine/XML_Parser.h"
#include "host/DebugOutput.h"
#include "support/ChildWait.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace xml_parser_test {

// Collects debug output for as long as it lives. The sink keeps a raw pointer to this object, so
// the object must stay where it is and the destructor must unhook it. Unhooking leaves no sink at
// all: an outer capture would not get its output back after an inner one ends.
struct DebugOutputCapture {
    std::string text;
    DebugOutputCapture() {
        Host_SetDebugOutputSink(
            [](const char* t, void* u) { static_cast<DebugOutputCapture*>(u)->text += t; }, this);
    }
    ~DebugOutputCapture() { Host_SetDebugOutputSink(nullptr, nullptr); }
};

// The tree as one line of text: name[attributes](children or "text")/closing name.
std::string Dump(const XmlElement& e) {
    std::string s = e.mName;
    s += "[";
    for (int i = 0; i < e.mAttributeCount; ++i)
        s += std::string(i ? " " : "") + e.mAttributes[i].mName + "=" + e.mAttributes[i].mValue;
    s += "]";
    // Text is shown just for elements without children, so text standing beside child elements
    // would go unnoticed in a comparison.
    if (e.mChildCount > 0) {
        s += "(";
        for (int i = 0; i < e.mChildCount; ++i) s += (i ? "," : "") + Dump(e.mChildren[i]);
        s += ")";
    } else {
        s += "\"" + std::string(e.mText) + "\"";
    }
    // A self-closing element has its name plus a slash as mCloseName, which is why Spacer ends in
    // "/Spacer/" and mX in "/mX".
    return s + "/" + e.mCloseName;
}

// Takes a fresh count of the blocks allocated in the object heap. The difference between two calls
// tells whether a tree was freed.
uint32_t ObjectAllocations() {
    MemHeapStats stats;
    MemManager_GetStats(HeapManager_HeapOfType(kHeapObject), &stats);
    return stats.allocatedBlocks;
}

class XmlTest : public ::testing::Test {
protected:
    // The texts are read into the object heap, whatever earlier tests left current.
    void SetUp() override {
        MemManager_ResetStackForTests();
        // The heap stack was just emptied, so this push decides where the trees go, and
        // ObjectAllocations can count them.
        ASSERT_TRUE(CPCHeapManager::GetInstance()->PushHeap(kHeapObject));
        dir.Enter();
    }
    void TearDown() override { MemManager_ResetStackForTests(); }
    // Writes the text to a file and loads it.
    bool LoadText(XML_Parser& p, const std::string& text, const char* name = "t.xml") {
        // The default name is shared, so a second call in one test replaces t.xml. Log checks look
        // for that name too.
        dir.Write(name, text);
        // With an id of 0 the file name decides what is read. The archive test passes an id
        // instead, and the name then plays no part.
        return p.Load(name, 0);
    }
    TempDir dir;
};

// One document with the cases that are easy to break: both quote styles, blanks around text,
// entities, comments before the root and between children, a self-closing element, and text that
// spans lines.
const char kScreen[] = "<!-- main screen -->\n"
                       "<GUIScreen name=\"Main\" mRSID='0x10002'>\n"
                       "  <Button name=\"play\">\n"
                       "    <mX>12</mX>\n"
                       "    <mText>  Play &lt;b&gt; &amp; &#65; </mText>\n"
                       "  </Button>\n"
                       "  <!-- a comment between children -->\n"
                       "  <Spacer mWidth=\"3\"/>\n"
                       "  <mNote>\n"
                       "      indented\n"
                       "  </mNote>\n"
                       "</GUIScreen>\n";

// White space at the end of a text is dropped, but at its start it stays: mText keeps two leading
// blanks and mNote its line break and indent. Spacer has lost its mWidth attribute, and the
// numeric reference &#65; is left as written.
const char kScreenTree[] = "GUIScreen[name=Main mRSID=0x10002]("
                           "Button[name=play](mX[]\"12\"/mX,mText[]\"  Play <b> & &#65;\"/mText)/Button,"
                           "Spacer[]\"\"/Spacer/,"
                           "mNote[]\"\n      indented\"/mNote)/GUIScreen";

TEST_F(XmlTest, ReadsAScreenFromDisk) {
    XML_Parser p;
    ASSERT_TRUE(LoadText(p, kScreen));
    EXPECT_EQ(p.mLoaded, 1);
    EXPECT_EQ(p.mOwnsTree, 1);
    EXPECT_EQ(p.mHasByteOrderMark, 0);
    EXPECT_EQ(Dump(p.mRoot), kScreenTree);
    const XmlAttribute* attrs = nullptr;
    EXPECT_EQ(p.GetAttributes(&p.mRoot, &attrs), 2);
    EXPECT_STREQ(attrs[1].mValue, "0x10002");
    // A null element is answered with a count of 0 instead of being read.
    EXPECT_EQ(p.GetAttributes(static_cast<const XmlElement*>(nullptr), &attrs), 0);
}

TEST_F(XmlTest, ByteOrderMarkAndDeclarationParseAlike) {
    XML_Parser p;
    // EF BB BF is the UTF-8 byte order mark. The last hex escape ends where it should because the
    // < after it is not a hex digit.
    ASSERT_TRUE(
        LoadText(p, std::string("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n") + kScreen));
    EXPECT_EQ(p.mHasByteOrderMark, 1);
    EXPECT_EQ(Dump(p.mRoot), kScreenTree);

    // "<?" that is not a declaration stays in place and the element search passes over it.
    XML_Parser q;
    ASSERT_TRUE(LoadText(q, "<?other x?><r>1</r>"));
    EXPECT_EQ(Dump(q.mRoot), "r[]\"1\"/r");
}

TEST_F(XmlTest, EntitiesInTextAndAttributes) {
    XML_Parser p;
    ASSERT_TRUE(LoadText(p, "<r v=\"&quot;q&apos;&amp;lt;\">&lt;x&gt; &#65; &unknown; a&b</r>"));
    // Decoding is a single pass: &amp; becomes &, and the "lt;" behind it is not looked at again.
    // A second pass would turn the end of this value into <.
    EXPECT_STREQ(p.mRoot.mAttributes[0].mValue, "\"q'&lt;");
    // Numeric references, unknown names and a bare & stay in the text unchanged.
    EXPECT_STREQ(p.mRoot.mText, "<x> &#65; &unknown; a&b");
}

TEST_F(XmlTest, FileNameRulesAndUnreadableFile) {
    XML_Parser p;
    dir.Write("upper.XML", "<r/>");
    dir.Write("noext", "<r/>");
    EXPECT_FALSE(p.Load("upper.XML", 0)); // the extension must be exactly "xml"
    EXPECT_FALSE(p.Load("noext", 0));
    EXPECT_FALSE(p.Load("a.xml.txt", 0));
    EXPECT_FALSE(p.Load(nullptr, 0));
    EXPECT_EQ(p.mLoaded, 0);

    DebugOutputCapture log;
    // The name passes the extension rule, so the load counts as done even though nothing could be
    // read: true, mLoaded 1 and an empty root. The log line is what tells this from a real
    // document.
    EXPECT_TRUE(p.Load("missing.xml", 0));
    EXPECT_EQ(p.mLoaded, 1);
    EXPECT_STREQ(p.mRoot.mName, "");
    EXPECT_NE(log.text.find("rsid = 0 0   fileName = missing.xml"), std::string::npos) << log.text;
}

TEST_F(XmlTest, SelfClosingElementsKeepNoAttributes) {
    XML_Parser p;
    ASSERT_TRUE(LoadText(p, "<r><a x='1' y=\"2\"/><b/></r>"));
    EXPECT_EQ(Dump(p.mRoot), "r[](a[]\"\"/a/,b[]\"\"/b/)/r");
}

TEST_F(XmlTest, ElevenAttributesKeepTheFirstTen) {
    std::string tag = "<e";
    for (int i = 0; i < 11; ++i) tag += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    XML_Parser p;
    // This message goes to standard output and not to the debug sink, so DebugOutputCapture would
    // miss it.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(LoadText(p, tag + ">x</e>"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Number of tag attributes is greater than MAX_NUM_ATTRIBUTES"), std::string::npos)
        << out;
    EXPECT_NE(out.find("t.xml, line #1"), std::string::npos) << out;
    // The tag has a0 to a10. The first ten stay, a10 is dropped, and the element goes on to its
    // text and closing tag as usual.
    ASSERT_EQ(p.mRoot.mAttributeCount, 10);
    EXPECT_STREQ(p.mRoot.mAttributes[9].mName, "a9");
    EXPECT_STREQ(p.mRoot.mText, "x");
    EXPECT_STREQ(p.mRoot.mCloseName, "e");
}

TEST_F(XmlTest, LongTagsAndTextsAreRefused) {
    // The two lengths on either side of the limit: 255 characters are still taken whole, 256 fail
    // the element.
    const std::string text255(255, 't'), text256(256, 't');
    XML_Parser ok;
    ASSERT_TRUE(LoadText(ok, "<r><a>" + text255 + "</a><b>2</b></r>"));
    EXPECT_EQ(std::string(ok.mRoot.mChildren[0].mText), text255);
    EXPECT_EQ(ok.mRoot.mChildCount, 2);

    struct Case {
        std::string doc, message;
    };
    // In the second case the tag holds 5 characters up to the opening quote, 250 times v and the
    // closing quote: 256, one too many.
    const Case cases[] = {
        {"<r><a>" + text256 + "</a><b>2</b></r>", "element text longer than 255 characters"},
        {"<r><a v=\"" + std::string(250, 'v') + "\">1</a><b>2</b></r>", "tag longer than 255 characters"},
        {"<r><a>1</" + std::string(300, 'a') + "><b>2</b></r>", "closing tag longer than 255 characters"},
    };
    for (const Case& c : cases) {
        DebugOutputCapture log;
        XML_Parser p;
        ASSERT_TRUE(LoadText(p, c.doc));
        EXPECT_NE(log.text.find(c.message), std::string::npos) << log.text;
        EXPECT_NE(log.text.find("t.xml, line 1"), std::string::npos) << log.text;
        // The failed element ends its parent's children: the sibling after it is not read.
        EXPECT_EQ(p.mRoot.mChildCount, 1);
        EXPECT_STREQ(p.mRoot.mName, "r");
    }
}

TEST_F(XmlTest, ClosingTagOfOtherCaseFailsTheElement) {
    DebugOutputCapture log;
    XML_Parser p;
    ASSERT_TRUE(LoadText(p, "<r>\n<a>x</A>\n<b/>\n</r>"));
    ASSERT_EQ(p.mRoot.mChildCount, 1); // b is not parsed
    EXPECT_STREQ(p.mRoot.mChildren[0].mName, "a");
    EXPECT_STREQ(p.mRoot.mChildren[0].mCloseName, "A");
    // The parent still finds its own closing tag, although parsing of its children stopped at the
    // mismatch.
    EXPECT_STREQ(p.mRoot.mCloseName, "r");
    EXPECT_NE(log.text.find("closing tag does not match its element in t.xml, line 2"), std::string::npos)
        << log.text;
}

TEST_F(XmlTest, MalformedInputIsRefusedWithALogLine) {
    // 5000 levels go past the parser's nesting limit, which has to end the descent before the call
    // stack does.
    const std::string deep = [] {
        std::string s;
        for (int i = 0; i < 5000; ++i) s += "<a>";
        s += "x";
        for (int i = 0; i < 5000; ++i) s += "</a>";
        return s;
    }();
    const std::string junk = [] {
        std::string s;
        // Gives 1, 15, 29 and so on, the same bytes in each run. The remainder is 0 to 254, so
        // adding 1 keeps a zero byte out of the text.
        for (int i = 0; i < 4096; ++i) s += static_cast<char>(1 + (i * 7919) % 255);
        return s;
    }();
    // Cutting deep to 15000 characters leaves exactly its 5000 opening tags of three characters,
    // without text or closing tags.
    const std::string cases[] = {
        "",
        "   \n  ",
        "<a",
        "<a>text",
        "<a><b></a>",
        "</a>",
        "<<<>>>",
        "<a><!-- <b> --></a>",
        "<r><a>1</a><b>2</r>",
        deep,
        "<r>" + deep + "</r>",
        deep.substr(0, 15000),
        junk,
    };
    for (const std::string& doc : cases) {
        DebugOutputCapture log;
        XML_Parser p;
        EXPECT_TRUE(LoadText(p, doc)) << doc.substr(0, 40);
        EXPECT_EQ(p.mLoaded, 1);
        EXPECT_NE(log.text.find("XML_Parser: "), std::string::npos) << doc.substr(0, 40);
    }
    // The loop accepts any message with the parser's prefix, so the nesting message is checked
    // here by its own words.
    DebugOutputCapture log;
    XML_Parser p;
    ASSERT_TRUE(LoadText(p, deep));
    EXPECT_NE(log.text.find("elements nested too deeply"), std::string::npos);
}

TEST_F(XmlTest, FindElement) {
    XML_Parser p;
    EXPECT_EQ(p.FindElement(&p.mRoot, "x"), nullptr); // nothing loaded
    ASSERT_TRUE(LoadText(p, "<root>"
                            "<panel name=\"target\"><target>1</target></panel>"
                            "<item><item>2</item></item>"
                            "<x>3</x>"
                            "</root>"));
    // The expectations below follow the order of the search: name attribute first, then the
    // descendants, then the element's own tag.
    XmlElement* root = &p.mRoot;
    // A "name" attribute wins over everything below the element.
    EXPECT_EQ(p.FindElement(root, "target"), &root->mChildren[0]);
    // A matching descendant wins over the element's own tag name.
    EXPECT_EQ(p.FindElement(&root->mChildren[1], "item"), &root->mChildren[1].mChildren[0]);
    EXPECT_EQ(p.FindElement(root, "x"), &root->mChildren[2]);
    // Neither an attribute nor a descendant matches, so the element itself is the answer.
    EXPECT_EQ(p.FindElement(root, "root"), root);
    EXPECT_EQ(p.FindElement(root, "TARGET"), nullptr); // case matters
    EXPECT_EQ(p.FindElement(root, nullptr), nullptr);
    EXPECT_EQ(p.FindElement(nullptr, "x"), nullptr);
}

TEST_F(XmlTest, TreeGoesBackToTheObjectHeap) {
    const uint32_t before = ObjectAllocations();
    {
        // The inner scope ends the parser's life before the count is compared with the one taken
        // at the start.
        XML_Parser p;
        ASSERT_TRUE(LoadText(p, kScreen));
        EXPECT_GT(ObjectAllocations(), before);
        ASSERT_TRUE(LoadText(p, "<r><a>1</a></r>")); // a second load drops the first tree
        // The one block holds the children of r. The root is a member of the parser, and a has no
        // children to allocate for.
        EXPECT_EQ(ObjectAllocations(), before + 1);
        EXPECT_EQ(Dump(p.mRoot), "r[](a[]\"1\"/a)/r");
    }
    EXPECT_EQ(ObjectAllocations(), before);

    // A shallow copy never frees the children it shares.
    XML_Parser owner;
    ASSERT_TRUE(LoadText(owner, kScreen));
    const uint32_t loaded = ObjectAllocations();
    {
        XML_Parser copy;
        // Copies the element but shares its child array, so mOwnsTree is 0 and the owner has to
        // outlive the copy.
        copy.AttachElementCopy(&owner.mRoot.mChildren[0]);
        EXPECT_EQ(copy.mOwnsTree, 0);
        EXPECT_EQ(copy.mLoaded, 1);
        EXPECT_STREQ(copy.mRoot.mChildren[1].mName, "mText");
    }
    EXPECT_EQ(ObjectAllocations(), loaded);
    EXPECT_STREQ(owner.mRoot.mChildren[0].mChildren[1].mName, "mText");
}

TEST_F(XmlTest, ReadsFromAnArchiveResource) {
#ifndef PB_REZPACK
    GTEST_SKIP() << "rezpack is not built";
#else
    dir.Write("screen.xml", std::string("\xEF\xBB\xBF") + kScreen);
    dir.Write("packed.xml", "<r><a>packed &amp; compressed</a></r>");
    dir.Write("member.xml", "<m>member</m>");
    // Numbers run upwards from 700: screen.xml is 700, packed.xml 701, the dash 702 and the
    // package 703. Adding an entry shifts the ids used below.
    dir.Write("test.manifest", "first 700\n"
                               "entry 1 0 screen.xml\n"
                               "entry 1 0 packed.xml lz\n"
                               "entry 1 0 -\n"
                               "package\n"
                               "entry 1 0 member.xml\n"
                               "end\n");
    const std::string command = std::string(PB_REZPACK) + " pack test.manifest test.rez > /dev/null";
    ASSERT_EQ(child_wait::RunShell(command, 300), 0);
    // As in the program, the resource heap is the current heap while nobody pushed another.
    ASSERT_EQ(MemManager_PushHeap(HeapManager_HeapOfType(kHeapResource)), 1);
    ASSERT_EQ(InitResourceTables(), 1);
    RezArchive* archive = OpenResourceArchive("test.rez");
    ASSERT_NE(archive, nullptr);

    XML_Parser notLoaded;
    EXPECT_FALSE(notLoaded.Load(nullptr, 700));  // the resource has no data until it is loaded
    EXPECT_FALSE(notLoaded.Load(nullptr, 9000)); // no archive holds it

    ASSERT_NE(LoadResource(700), nullptr);
    ASSERT_NE(LoadResource(701), nullptr);
    XML_Parser a, b;
    // As a file name this would be refused for its extension; the load works because the id takes
    // precedence.
    ASSERT_TRUE(a.Load("ignored.txt", 700));
    EXPECT_EQ(a.mHasByteOrderMark, 1);
    EXPECT_EQ(Dump(a.mRoot), kScreenTree);
    ASSERT_TRUE(b.Load(nullptr, 701));
    EXPECT_STREQ(b.mRoot.mChildren[0].mText, "packed & compressed");

    ASSERT_EQ(LoadPackage(703), 1);
    XML_Parser m;
    // A package member is addressed by the package number in the upper 16 bits and its index in
    // the lower: 703 * 65536 + 0 = 46071808.
    ASSERT_TRUE(m.Load(nullptr, (703 << 16) | 0));
    EXPECT_STREQ(m.mRoot.mText, "member");

    CloseResourceArchive(archive);
    // Takes back the push made before the resource tables were set up.
    MemManager_PopHeap();
#endif
}

} // namespace xml_parser_test
