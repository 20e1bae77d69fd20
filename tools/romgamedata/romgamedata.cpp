// romgamedata: writes the data file of our game program for a ROM table class (RomGameData.h).
//
//   romgamedata CLASS DEFINITION OUT
//
// CLASS is a registered table class ("CPBTableArkenfell"), DEFINITION a file holding the table's
// definition text (its "PBTable" block is read), OUT the data file written. The exit status is 0
// on success; a failure names its reason on the standard error stream.

#include "RomGameData.h"

#include "table/CPBTable.h"
#include "tables/TableClasses.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: romgamedata CLASS DEFINITION OUT\n");
        return 2;
    }
    const TableClassEntry* entry = nullptr;
    for (int i = 0; i < TableClasses_Count(); ++i)
        if (std::strcmp(TableClasses_Entry(i)->className, argv[1]) == 0) entry = TableClasses_Entry(i);
    if (!entry) {
        std::fprintf(stderr, "romgamedata: no table class is named %s\n", argv[1]);
        return 1;
    }
    CPBTable* made = entry->create(0);
    auto* table = dynamic_cast<CPBRomTable*>(made);
    if (!table) {
        std::fprintf(stderr, "romgamedata: %s is not the class of a machine's ROM\n", argv[1]);
        delete made;
        return 1;
    }
    int status = 1;
    std::vector<uint8_t> bytes;
    std::string error;
    std::vector<RomKicker> kickers;
    if (!RomGameData_ReadDefinition(*table, argv[2], 0, &kickers)) {
        std::fprintf(stderr, "romgamedata: %s holds no table definition\n", argv[2]);
    } else if (!RomGameData_Make(*table, &bytes, &error, kickers)) {
        std::fprintf(stderr, "romgamedata: %s\n", error.c_str());
    } else if (FILE* out = std::fopen(argv[3], "wb")) {
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        status = std::fclose(out) == 0 && written ? 0 : 1;
        if (status != 0) std::fprintf(stderr, "romgamedata: %s could not be written\n", argv[3]);
    } else {
        std::fprintf(stderr, "romgamedata: %s could not be written\n", argv[3]);
    }
    delete table;
    return status;
}
