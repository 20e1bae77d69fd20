// The XML reader of the UI files: a file parsed into its element tree, which is then walked and
// searched.
// Input: the file's text.

#include "FuzzSupport.h"

#include "engine/XML_Parser.h"

#include <cstring>

namespace fuzz_xml {
// Every text of the tree, so that each must end inside its buffer.
size_t Walk(const XmlElement* e, int depth) {
    if (!e || depth > XML_MAX_DEPTH + 2) return 0;
    size_t n = std::strlen(e->mName) + std::strlen(e->mText) + std::strlen(e->mCloseName);
    for (int32_t a = 0; a < e->mAttributeCount && a < MAX_NUM_ATTRIBUTES; ++a)
        n += std::strlen(e->mAttributes[a].mName) + std::strlen(e->mAttributes[a].mValue);
    for (int32_t c = 0; c < e->mChildCount; ++c) n += Walk(&e->mChildren[c], depth + 1);
    return n;
}
} // namespace fuzz_xml

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    seeds->push_back(
        Fuzz_Text("<?xml version=\"1.0\"?>\n<GUIScreen name=\"Main\">\n<!-- the title -->\n"
                  "<mName>MainScreen</mName><mX a='1' b=\"2\">10</mX>\n"
                  "<GUIOverlay><Empty/><mText>A &amp; B &lt;C&gt; &quot;&apos;</mText></GUIOverlay>"
                  "</GUIScreen>\n"));
    seeds->push_back(Fuzz_Text("\xEF\xBB\xBF<Root><a><b><c>deep</c></b></a><Unclosed></Root>"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    Fuzz_WriteFile("screen.xml", data, size);
    XML_Parser* parser = new XML_Parser;
    if (parser->Load("screen.xml", 0)) {
        fuzz_xml::Walk(&parser->mRoot, 0);
        for (const char* name : {"GUIScreen", "mName", "Main", "Empty", "c"})
            parser->FindElement(&parser->mRoot, name);
        const XmlAttribute* attributes = nullptr;
        parser->GetAttributes(&parser->mRoot, &attributes);
    }
    delete parser;
    return 0;
}
