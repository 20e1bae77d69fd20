// Keyed CSV files (enum tables): a file loaded into a keyed-file record and searched the ways
// the GUI and the resource names use it: value by name, name by value, "[Offset]" sections.
// Input: the file's text.

#include "FuzzSupport.h"

#include "engine/KeyedFile.h"

#include <cstring>
#include <string>

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    seeds->push_back(Fuzz_Text("BIG_BITMAP, 100\nSMALL_BITMAP, 101\n// comment\nUNUSED_ENTRY, 9999\n"));
    seeds->push_back(Fuzz_Text("PACKAGE_A, 12\n,[Offset],First,0\n,[Offset],Second,3\nPACKAGE_B, 13\n"
                               ",[Offset],Only,1\nLAST, 14\n"));
    seeds->push_back(Fuzz_Text("\"QUOTED, NAME\", 5\r\nNEG, -4\r\nHEX, 0x10\r\n"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    Fuzz_WriteFile("Enums.csv", data, size);
    KeyedFile* record = new KeyedFile;
    if (KeyedFile_Load(record, "Enums.csv", "Enums.csv")) {
        // Names as the file spells them: the text before the first comma of each line.
        const std::string text(reinterpret_cast<const char*>(data), size);
        size_t at = 0;
        for (int line = 0; line < 32 && at < text.size(); ++line) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string name = text.substr(at, std::min(text.find(',', at), end) - at).substr(0, 200);
            KeyedFile_GetValue(record, name.c_str());
            int error = 0;
            KeyedFile_ReadOffsetSection(record, name.c_str(), "First", &error);
            at = end + 1;
        }
        char out[64];
        for (int value = -2; value < 20; ++value) {
            KeyedFile_FindNameByValue(record, value, out, int(sizeof out));
            for (int index = 0; index < 3; ++index)
                KeyedFile_FindOffsetName(record, value, index, out, int(sizeof out));
        }
        KeyedFile_FindNameByValue(record, 9999, out, 4);
    }
    KeyedFile_Close(record);
    delete record;
    return 0;
}
