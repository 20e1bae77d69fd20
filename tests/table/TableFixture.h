#pragma once

// Fixtures of the table core's tests: the doubles, and a settings-file reader over a text.

#include "TableDoubles.h"
#include "engine/RezFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace table_test {

// ---------------------------------------------------------------------------------------------
// A reader over a text
// ---------------------------------------------------------------------------------------------

// Writes the text and opens it; the OBJECT heap holds the text.
class TextReader {
public:
    TextReader(const TempDir& dir, const std::string& text) {
        dir.Write("definition.txt", text);
        file = new CSettingsFile;
        opened = file->Open(dir.File("definition.txt").c_str(), 0);
    }
    ~TextReader() { delete file; }
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;
    CSettingsFile* file = nullptr;
    bool opened = false;
};

} // namespace table_test
