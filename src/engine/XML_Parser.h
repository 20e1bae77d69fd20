#pragma once

#include "engine/CObject.h"

#include <cstdint>

// Reader of the UI description files (one XML file per screen, or the same text from a
// resource) into a tree of fixed-size element records. It handles the subset of XML those files
// use: one root element, nested elements, attributes in double or single quotes, element text,
// comments, an optional "<?xml" declaration, an optional UTF-8 byte-order mark and the five
// named entities. It does not validate. Names, attribute values and texts are copied into
// bounded buffers of 255 characters and a zero; the source text is freed after parsing.
//
// Markup that does not parse does not stop a load: the element where parsing failed keeps what
// was read up to that point, its later siblings are not parsed, a line goes to the log and the
// load still succeeds. A tag, text or closing tag longer than 255 characters fails its element
// the same way. Comments run from "<!--" to the next "<", so a comment must not hold "<".

constexpr int MAX_NUM_ATTRIBUTES = 10;
constexpr int XML_STRING_SIZE = 256; // 255 characters and the zero
// Elements nested deeper than this fail (the parser recurses once per level).
constexpr int XML_MAX_DEPTH = 100;

struct XmlAttribute {
    char mName[XML_STRING_SIZE];
    char mValue[XML_STRING_SIZE];
};

struct XmlElement {
    char mName[XML_STRING_SIZE];
    XmlAttribute mAttributes[MAX_NUM_ATTRIBUTES];
    int32_t mAttributeCount;
    XmlElement* mChildren; // one array of all direct children, owned by the parser that parsed it
    int32_t mChildCount;
    char mText[XML_STRING_SIZE];      // only for elements without child elements
    char mCloseName[XML_STRING_SIZE]; // the closing tag's name; "name/" for a self-closing element
};

class XML_Parser : public CObject {
public:
    XML_Parser();
    ~XML_Parser() override;
    XML_Parser(const XML_Parser&) = delete;
    XML_Parser& operator=(const XML_Parser&) = delete;

    const char* GetClassName() const override { return "XML_Parser"; }
    int GetClassId() const override { return 35; }

    // With a nonzero rsid the text comes from that loaded resource; otherwise from the file,
    // whose extension must be exactly "xml". False for a missing resource or a wrong extension.
    // A file that cannot be read is reported and counts as loaded with an empty root.
    bool Load(const char* fileName, int32_t rsid);

    // Writes the element's attribute array and returns the attribute count; 0 when nothing is
    // loaded or element is null.
    int GetAttributes(const XmlElement* element, const XmlAttribute** out) const;
    int GetAttributes(XmlElement* element, XmlAttribute** out) const;

    // Searches element's subtree: at each element first an attribute "name" whose value is the
    // searched name, then the children in order, last the element's own tag name.
    XmlElement* FindElement(XmlElement* element, const char* name) const;

    // Takes a shallow copy of an element as the root: the parser counts as loaded but does not
    // own (and never frees) the copied child arrays.
    void AttachElementCopy(const XmlElement* element);

    XmlElement mRoot;
    int32_t mLoaded;
    int32_t mOwnsTree;
    int32_t mHasByteOrderMark;

private:
    void FreeTree();
};
