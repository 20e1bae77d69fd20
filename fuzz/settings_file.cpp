// Settings files: a text opened with CSettingsFile and read the ways the game reads them (key
// lines, tables found by name and by type, rows of typed values and strings), and line by line
// through its FileBuffer.
// Input: the text.

#include "FuzzSupport.h"

#include "engine/CSettingsFile.h"

#include <cstring>

void FuzzTarget_Init() {}

// The seeds cover what the target asks for by name: the keys "Music", "Sfx" and "Version", and the
// table types "PBTable", "PBObject" and "LightSet".
void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    seeds->push_back(Fuzz_Text("// volumes\r\nMusic = 70 // loud\r\nSfx=35\r\nVersion = 3\n"));
    seeds->push_back(Fuzz_Text("Table = PBTable:Main\n\"Name, with comma\", 10, -3.5, TRUE, 9000000000\n"
                               "x, 1.0e3,,\nTableEnd = PBTable:Main\n"
                               "Table = PBObject:Flipper\n1, 2, 3\n4, 5, 6\nTableEnd = PBObject:Flipper\n"));
    // Variants of the table line: lower case, "::" for ":", a trailing comment, and a last table
    // with no TableEnd line, so that the end of the file comes inside it.
    seeds->push_back(Fuzz_Text("Table = LightSet:Day\n1\nTableEnd = LightSet:Day\n"
                               "table = lightset::Night  // c\n2\nTableEnd = lightset::Night\n"
                               "Table = Unclosed\n1, 2\n"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    Fuzz_WriteFile("settings.txt", data, size);
    CSettingsFile* file = new CSettingsFile;
    if (file->Open("settings.txt", 0)) {
        int error = 0;
        for (const char* key : {"Music", "Sfx", "Version", "Table", ""}) file->GetInt(key, &error);
        char names[16][512];
        int tables = 0;
        for (const char* type : {"PBTable", "PBObject", "LightSet", "HighScoreTable", "Unclosed"}) {
            for (const char* name = file->FindFirstTableOfType(type, &error); name && tables < 16;
                 name = file->FindNextTableOfType(&error)) {
                // The names are copied, so the second loop needs no pointer from the search.
                // strncpy leaves no terminator when the name fills the 511 bytes it may write,
                // hence the explicit zero: a longer name is cut, and OpenTable then looks for the
                // cut one.
                std::strncpy(names[tables], name, sizeof names[tables] - 1);
                names[tables][sizeof names[tables] - 1] = 0;
                ++tables;
            }
        }
        for (int t = 0; t < tables; ++t) {
            if (!file->OpenTable(names[t], &error)) continue;
            file->GetTableRowCount(&error);
            for (int row = 0; row < 64 && file->NextRow(&error); ++row) {
                char text[64];
                float values[16];
                // The row number alone picks the readers, whatever the row holds, so values meet
                // readers of the wrong type too: row 5 is read as a bool and a 64-bit integer, as
                // row 1 is.
                switch (row % 4) {
                case 0:
                    file->ReadString(text, &error, int(sizeof text));
                    file->ReadInt(&error);
                    file->ReadFloat(&error);
                    break;
                case 1:
                    file->ReadBool(&error);
                    file->ReadInt64(&error);
                    break;
                case 2:
                    file->ReadNextRow(values, &error);
                    break;
                default:
                    while (file->RowHasMoreValues()) {
                        file->ReadString(text, &error, int(sizeof text));
                        // Without this, a value that fails to read and is not passed over would
                        // keep the loop going for ever.
                        if (error) break;
                    }
                }
            }
        }
        FileBuffer* buffer = file->GetFileBuffer();
        if (buffer && buffer->mText) {
            // ReadLine moves the cursor through the pointer it is given, so the cursor goes back
            // to the start of the text before the walk and again before each search; otherwise a
            // search would begin where the last step stopped.
            buffer->mCursor = buffer->mText;
            char line[512];
            for (int n = 0; n < 4096 && buffer->ReadLine(&buffer->mCursor, line, int(sizeof line), nullptr);
                 ++n)
                buffer->LineHasValue(buffer->mCursor);
            buffer->mCursor = buffer->mText;
            buffer->FindKey("Version", "=", 0);
            buffer->mCursor = buffer->mText;
            buffer->FindNamedLine("Table", "Main");
        }
    }
    delete file;
    return 0;
}
