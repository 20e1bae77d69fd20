/*
 * Turns XML text from a file or a packed resource into a tree of fixed-size elements and answers
 * lookups on it. Load fetches the text, steps over a byte order mark and an XML declaration, then
 * hands one moving position to ParseElement, which calls ParseContent, which calls ParseElement
 * again for each child. Every string is copied into the elements, so the text is released once
 * parsing ends. Children live in one heap array per parent, sized by a counting pass beforehand.
 * The loaded and ownership flags decide whether FreeTree releases those arrays or merely forgets
 * them.
 */
#include "engine/XML_Parser.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/MemManager.h"
#include "engine/ResourceArchive.h"
#include "engine/Str.h"

#include <cstdio>
#include <cstring>

namespace {

const char kXmlSource[] = "Libraries\\SourceCPP\\Game_API\\Database\\XMLParser";

struct ParseContext {
    const char* text;   // start of the parsed text, for line numbers
    const char* source; // file name or resource, for the log
    // Number of elements open around the current one. It starts at 0 for the root and is raised
    // only while ParseContent runs.
    int depth;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The terminator is not a blank, so the scan stops at the end of the text.
const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

bool StartsWith(const char* p, const char* word) {
    return std::strncmp(p, word, std::strlen(word)) == 0;
}

// The next "<" at or after p; null when the text ends first.
const char* NextOpen(const char* p) {
    while (*p && *p != '<') ++p;
    return *p ? p : nullptr;
}

// The next ">" at or after p; null when the text ends first.
const char* NextClose(const char* p) {
    while (*p && *p != '>') ++p;
    return *p ? p : nullptr;
}

// Counts line breaks from the start of the text on each call, so the cost falls on errors only. A
// position with two line breaks before it gives 3.
int LineOf(const ParseContext& c, const char* position) {
    int line = 1;
    for (const char* p = c.text; p < position && *p; ++p)
        if (*p == '\n') ++line;
    return line;
}

// Returns false in every case, so a caller can log and give up in one return statement.
bool Fail(const ParseContext& c, const char* position, const char* reason) {
    DebugLog("XML_Parser: %s in %s, line %d", reason, c.source, LineOf(c, position));
    return false;
}

// Replaces the five named entities in place; any other text after "&" stays as it is.
void ReplaceEntities(char* s) {
    static const struct {
        const char* name;
        char c;
    } kEntities[] = {{"amp;", '&'}, {"apos;", '\''}, {"gt;", '>'}, {"lt;", '<'}, {"quot;", '"'}};
    char* out = s;
    // One pass, and a replacement is never scanned again: "&amp;lt;" becomes "&lt;", not "<". Each
    // entity shrinks to one character, so out never overtakes in and the same buffer serves both.
    for (const char* in = s; *in;) {
        if (*in == '&') {
            bool replaced = false;
            for (const auto& e : kEntities) {
                if (StartsWith(in + 1, e.name)) {
                    *out++ = e.c;
                    in += 1 + std::strlen(e.name);
                    replaced = true;
                    break;
                }
            }
            if (replaced) continue;
        }
        *out++ = *in++;
    }
    *out = '\0';
}

// Any other character ends the name. With "xml:lang" the name stops at the colon, ParseAttributes
// finds no "=" there and reads no further attributes of that tag.
bool IsAttributeNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '\\' || c == '-' || c == '+';
}

// Counts the direct children of an element whose opening tag ends just before p. Returns -1 when
// the text ends before the element is closed (unbalanced content).
int CountChildren(const char* p) {
    // Depth 1 is the element itself, so only tags met at depth 1 are direct children. For
    // "<b/><c><d/></c></a>" the count goes to 1 at b and 2 at c, d is passed over at depth 2, and
    // "</a>" brings the depth to 0: the result is 2.
    int depth = 1, count = 0;
    while (depth > 0) {
        p = NextOpen(p);
        if (!p) return -1;
        if (p[1] == '!' || p[1] == '?') { // comment or other markup: on to the next "<"
            ++p;
            continue;
        }
        const char* close = NextClose(p);
        if (!close) return -1;
        if (p[1] == '/') {
            --depth;
        } else if (close[-1] == '/') {
            if (depth == 1) ++count;
        } else {
            if (depth == 1) ++count;
            ++depth;
        }
        p = close + 1;
    }
    return count;
}

// Copies [begin, end) into a record buffer; false when it does not fit.
bool CopyBounded(char* destination, const char* begin, const char* end) {
    size_t n = static_cast<size_t>(end - begin);
    // The terminator needs a place too, so a length equal to the buffer size is already refused.
    // The destination is left untouched then.
    if (n >= XML_STRING_SIZE) return false;
    std::memcpy(destination, begin, n);
    destination[n] = '\0';
    return true;
}

// Declared ahead because ParseContent and ParseElement call each other.
bool ParseElement(ParseContext& c, const char*& pos, XmlElement* e);

// Attributes of the tag text after the name. tagStart is the tag text's place in the source.
void ParseAttributes(const char* tag, const char* p, const char* tagStart, XmlElement* e) {
    // Attributes are appended until something does not read as name, "=", quoted value. That ends
    // the list without an error, and the attributes already stored stay.
    for (;;) {
        p = SkipBlanks(p);
        const char* nameBegin = p;
        while (IsAttributeNameChar(*p)) ++p;
        const char* nameEnd = p;
        if (nameEnd == nameBegin) return;
        p = SkipBlanks(p);
        if (*p != '=') return;
        p = SkipBlanks(p + 1);
        const char quote = *p;
        if (quote != '"' && quote != '\'') return;
        const char* valueBegin = p + 1;
        // Only the quote that opened the value closes it, so a double-quoted value may hold an
        // apostrophe.
        const char* valueEnd = std::strchr(valueBegin, quote);
        if (!valueEnd) return;
        if (e->mAttributeCount >= MAX_NUM_ATTRIBUTES) {
            // The tag is an unaltered copy of the source text, so an offset in it is also valid
            // from tagStart. This gives the report a place in the real text.
            ReportParseError(tagStart + (nameBegin - tag),
                             "Number of tag attributes is greater than MAX_NUM_ATTRIBUTES");
            return;
        }
        XmlAttribute& a = e->mAttributes[e->mAttributeCount];
        // The tag text holds at most 255 characters, so both copies fit.
        CopyBounded(a.mName, nameBegin, nameEnd);
        CopyBounded(a.mValue, valueBegin, valueEnd);
        ReplaceEntities(a.mValue);
        ++e->mAttributeCount;
        p = valueEnd + 1;
    }
}

// Reads what lies between the opening and closing tag and leaves pos before the closing tag, which
// ParseElement consumes. An element keeps either children or text: text beside child elements is
// not stored.
bool ParseContent(ParseContext& c, const char*& pos, XmlElement* e) {
    int count = CountChildren(pos);
    if (count < 0) return Fail(c, pos, "element not closed before the end of the text");
    if (count > 0) {
        e->mChildren =
            static_cast<XmlElement*>(ObjectHeap_New(sizeof(XmlElement) * static_cast<size_t>(count)));
        if (!e->mChildren) return Fail(c, pos, "no room for the child elements");
        for (int i = 0; i < count; ++i) {
            // Raised before the child is parsed, so that a child failing halfway is still covered
            // by FreeChildren, along with any array it has already allocated. A failed child ends
            // the loop, yet the children read so far stay in the tree.
            e->mChildCount = i + 1;
            if (!ParseElement(c, pos, &e->mChildren[i])) break;
        }
    } else {
        // Text runs to the next "<" and loses trailing blanks only: "  hi  " is stored as "  hi".
        const char* end = NextOpen(pos);
        if (!end) end = pos + std::strlen(pos);
        const char* textEnd = end;
        while (textEnd > pos && IsBlank(textEnd[-1])) --textEnd;
        if (!CopyBounded(e->mText, pos, textEnd))
            return Fail(c, pos, "element text longer than 255 characters");
        ReplaceEntities(e->mText);
        pos = end;
    }
    return true;
}

// Parses one element at pos and moves pos past it. The element must arrive zeroed, because
// attributes are appended at its current count and a childless element never sets its child
// fields.
bool ParseElement(ParseContext& c, const char*& pos, XmlElement* e) {
    if (c.depth >= XML_MAX_DEPTH) return Fail(c, pos, "elements nested too deeply");
    pos = SkipBlanks(pos);

    // The opening tag: the next "<" that starts neither a comment or other "<!" markup, a closing
    // tag nor "<?" (the same markup that the child count passes over).
    const char* open = pos;
    for (;;) {
        open = NextOpen(open);
        if (!open) return Fail(c, pos, "no element where one was expected");
        if (open[1] == '!' || open[1] == '/' || open[1] == '?') {
            ++open;
            continue;
        }
        break;
    }
    const char* tagStart = open + 1;
    const char* close = NextClose(tagStart);
    if (!close) return Fail(c, open, "tag without \">\"");
    char tag[XML_STRING_SIZE];
    if (!CopyBounded(tag, tagStart, close)) return Fail(c, open, "tag longer than 255 characters");
    pos = close + 1;
    const size_t tagLength = std::strlen(tag);
    // Taken from the whole tag, since the slash may stand apart from the name, as in "<a b='1'
    // />".
    const bool selfClosing = tagLength > 0 && tag[tagLength - 1] == '/';

    // Name: the first token of the tag text, without a trailing "/".
    const char* nameBegin = SkipBlanks(tag);
    const char* nameEnd = nameBegin;
    while (*nameEnd && !IsBlank(*nameEnd)) ++nameEnd;
    CopyBounded(e->mName, nameBegin, nameEnd);
    size_t nameLength = std::strlen(e->mName);
    if (nameLength > 0 && e->mName[nameLength - 1] == '/') e->mName[nameLength - 1] = '\0';
    ReplaceEntities(e->mName);

    // The raw tag is compared with the decoded name, because the name's length is used next to
    // find the attributes. A name written "a&amp;b" decodes to "a&b", no longer matches and is
    // refused.
    if (!StartsWith(nameBegin, e->mName)) return Fail(c, open, "tag does not begin with its name");
    ParseAttributes(tag, nameBegin + std::strlen(e->mName), tagStart, e);

    if (selfClosing) {
        // A self-closing element keeps no attributes, children or text.
        e->mAttributeCount = 0;
        std::memset(e->mAttributes, 0, sizeof e->mAttributes);
        // The name lost the tag's closing "/", so it and the "/" fit.
        const size_t n = std::strlen(e->mName);
        std::memcpy(e->mCloseName, e->mName, n);
        e->mCloseName[n] = '/';
        e->mCloseName[n + 1] = '\0';
        return true;
    }

    ++c.depth;
    const bool contentOk = ParseContent(c, pos, e);
    --c.depth;
    if (!contentOk) return false;

    // The closing tag: the next "</".
    const char* end = std::strstr(pos, "</");
    if (!end) return Fail(c, pos, "element without a closing tag");
    const char* endClose = NextClose(end + 2);
    if (!endClose) return Fail(c, end, "closing tag without \">\"");
    if (!CopyBounded(e->mCloseName, end + 2, endClose))
        return Fail(c, end, "closing tag longer than 255 characters");
    pos = endClose + 1;
    // The comparison is exact, blanks included: "</a >" yields "a " and does not close "a".
    if (std::strcmp(e->mCloseName, e->mName) != 0)
        return Fail(c, end, "closing tag does not match its element");
    return true;
}

// Goes down first, since each child array holds the pointers to the arrays below it. The element
// itself is not released, which lets the root be a plain member, and a second call does nothing.
void FreeChildren(XmlElement* e) {
    if (!e->mChildren) return;
    for (int i = 0; i < e->mChildCount; ++i) FreeChildren(&e->mChildren[i]);
    ObjectHeap_Delete(e->mChildren);
    e->mChildren = nullptr;
    e->mChildCount = 0;
}

// Order matters: a "name" attribute with the wanted value wins, then the children depth first, and
// the element's own tag name comes last. Searching "<a><a/></a>" for "a" therefore returns the
// inner element.
XmlElement* Find(XmlElement* e, const char* name) {
    for (int i = 0; i < e->mAttributeCount && i < MAX_NUM_ATTRIBUTES; ++i) {
        if (std::strcmp(e->mAttributes[i].mName, "name") == 0 &&
            std::strcmp(e->mAttributes[i].mValue, name) == 0)
            return e;
    }
    for (int i = 0; i < e->mChildCount && e->mChildren; ++i) {
        if (XmlElement* hit = Find(&e->mChildren[i], name)) return hit;
    }
    return std::strcmp(e->mName, name) == 0 ? e : nullptr;
}

// A copy of the resource's bytes, zero-terminated, from the low end of the current heap.
char* CopyResourceText(const ResourceRecord* r) {
    const uint32_t size = (r->flags & kRezFlagCompressed) ? r->unpackedSize : r->storedSize;
    MemHeap* heap = MemManager_GetCurrentHeap();
    if (!heap) return nullptr;
    // The mode belongs to the shared heap, so it is put back before the result is checked and a
    // failed allocation leaves it unchanged too.
    const uint32_t mode = heap->allocMode;
    heap->allocMode = kMemAllocLow;
    void* buffer = nullptr;
    const int ok = MemManager_Alloc(&buffer, static_cast<size_t>(size) + 1);
    heap->allocMode = mode;
    if (!ok || !buffer) return nullptr;
    std::memcpy(buffer, r->data, size);
    static_cast<char*>(buffer)[size] = '\0';
    return static_cast<char*>(buffer);
}

} // namespace

XML_Parser::XML_Parser() : mLoaded(0), mOwnsTree(0), mHasByteOrderMark(0) {
    std::memset(&mRoot, 0, sizeof mRoot);
}

XML_Parser::~XML_Parser() {
    FreeTree();
    mLoaded = 0;
}

// A borrowed tree is only forgotten, because its child arrays belong to someone else. Zeroing the
// root also prepares it for the next parse.
void XML_Parser::FreeTree() {
    if (mLoaded && mOwnsTree) FreeChildren(&mRoot);
    std::memset(&mRoot, 0, sizeof mRoot);
}

// Copies the element but shares its child array, so the tree it came from must outlive this
// parser's use of it. The element must not lie in a tree this parser owns, as that is released
// before the copy.
void XML_Parser::AttachElementCopy(const XmlElement* element) {
    FreeTree();
    if (!element) {
        mLoaded = 0;
        return;
    }
    mRoot = *element;
    mLoaded = 1;
    mOwnsTree = 0;
}

bool XML_Parser::Load(const char* fileName, int32_t rsid) {
    // A parser is meant to be loaded once; a second load drops the tree of the first.
    FreeTree();
    mLoaded = 0;
    mHasByteOrderMark = 0;
    mOwnsTree = 1;

    char* text = nullptr;
    bool fromFile = false;
    // A non-zero resource id takes precedence, and fileName then serves only the assertion
    // message.
    if (rsid != 0) {
        ResourceRecord* record = nullptr;
        if (!LookupResource(rsid, &record) || !record || !record->data) return false;
        text = CopyResourceText(record);
    } else {
        const char* dot = fileName ? std::strrchr(fileName, '.') : nullptr;
        if (!dot || std::strcmp(dot + 1, "xml") != 0) return false;
        fromFile = true;
        if (!LoadTextFile(fileName, &text)) text = nullptr;
    }

    if (!text) {
        static int sAssertSwitch = 0;
        AssertFailed(kXmlSource, 118, &sAssertSwitch, "rsid = %d %d   fileName = %s", rsid, rsid >> 16,
                     fileName ? fileName : "");
        // Absent text still counts as loaded: the root stays zeroed, with no attributes or
        // children.
        mLoaded = 1;
        return true;
    }

    const char* p = text;
    // The casts matter where char is signed, as 0xEF would otherwise compare as a negative number.
    // The checks stop at the first mismatch, so a very short text is not read past its terminator.
    if (static_cast<uint8_t>(p[0]) == 0xEF && static_cast<uint8_t>(p[1]) == 0xBB &&
        static_cast<uint8_t>(p[2]) == 0xBF) {
        mHasByteOrderMark = 1;
        p += 3;
    }
    p = SkipBlanks(p);
    if (StartsWith(p, "<?") && StartsWith(p + 2, "xml")) {
        const char* close = NextClose(p);
        p = close ? close + 1 : p + std::strlen(p);
    }

    char source[300];
    if (fromFile)
        std::snprintf(source, sizeof source, "%s", fileName);
    else
        std::snprintf(source, sizeof source, "resource %d:%d", rsid >> 16, rsid & 0xFFFF);
    // The context keeps the start of the text, not p, so that line numbers count the skipped
    // declaration as well.
    ParseContext c = {text, source, 0};
    // The result is not used: a parse error reaches the log, while Load returns true with whatever
    // part of the tree was built.
    ParseElement(c, p, &mRoot);

    if (fromFile)
        FreeTextFile(&text);
    else
        MemManager_Free(text, 0);
    mLoaded = 1;
    return true;
}

// Hands out the element's own array, not a copy, so the pointer lasts only as long as the element.
// When the result is 0 because nothing is loaded or the element is null, out is not written.
int XML_Parser::GetAttributes(XmlElement* element, XmlAttribute** out) const {
    if (!mLoaded || !element) return 0;
    if (out) *out = element->mAttributes;
    return element->mAttributeCount;
}

int XML_Parser::GetAttributes(const XmlElement* element, const XmlAttribute** out) const {
    if (!mLoaded || !element) return 0;
    if (out) *out = element->mAttributes;
    return element->mAttributeCount;
}

XmlElement* XML_Parser::FindElement(XmlElement* element, const char* name) const {
    if (!mLoaded || !element || !name) return nullptr;
    return Find(element, name);
}
