// Table layouts: a demo table's layout description read by the table builder's reader.
// Input: the layout text.

#include "FuzzSupport.h"

#include "tablebuilder/TableLayout.h"

#include <string>

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    // The demo tables' own layouts.
    for (const char* name : {"Estrovel", "Penhallow"})
        seeds->push_back(
            Fuzz_ReadFile((std::string(PB_SOURCE_DIR) + "/data/tables/" + name + "/layout.txt").c_str()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Fuzz_WriteFile("layout.txt", data, size);
    table_layout::Layout layout;
    std::string error;
    table_layout::ReadLayout("layout.txt", &layout, &error);
    return 0;
}
