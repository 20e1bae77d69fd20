// Table definitions: the definition of the demo table Estrovel (table 96, the first entry of its
// package) replaced by the input, packed into its package with the rest of what the table
// builder made for it, and loaded through the front end's table load (the class factory's table
// class, LoadTablePackage) with the demo data's shared packages open and the renderer on the null
// GPU backend; then the table is released.
// Input: the definition text.

#include "FuzzSupport.h"

#include "engine/CResourceManager.h"
#include "engine/KeyedFile.h"
#include "menus/MenuTableLoading.h"
#include "menus/TableClassFactory.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjects.h"
#include "platform/CPCFactory.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "platform/TextureLoader.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/RenderServices.h"
#include "table/CPBTable.h"
#include "table/PBObjectRegistry.h"
#include "table/TableGlobals.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// The packer of tools/rezpack, built into this target under another name.
int RezpackMain(int argc, char** argv);

namespace fuzz_table_definition {

constexpr int kTable = 96;
constexpr const char* kStage = "stage";
constexpr const char* kPackage = "PC11/Resource/TEstrovel.rez";
// The shared packages a table load reads from.
constexpr const char* kShared[] = {"Debugging.rez", "GenericEnv.rez", "GUI_LCD.rez", "Objects.rez",
                                   "GenTableSounds.rez"};

CPCFactory gFactory;
bool gReady = false;

// Packs the stage folder, whose definition is the given text, into the table's package.
bool PackTable(const uint8_t* definition, size_t size) {
    Fuzz_WriteFile((std::string(kStage) + "/definition.txt").c_str(), definition, size);
    std::string manifest = std::string(kStage) + "/manifest.txt", archive = kPackage;
    char name[] = "rezpack", pack[] = "pack";
    char* argv[] = {name, pack, manifest.data(), archive.data(), nullptr};
    std::fflush(stdout);
    return RezpackMain(4, argv) == 0;
}

// The table loaded from the packed definition and released; whether it loaded.
bool LoadAndRelease(const uint8_t* definition, size_t size) {
    if (!PackTable(definition, size)) return false;
    gCurrentTableId = kTable;
    gCurrentTable = TableFactory_Create(kTable);
    const bool loaded = gCurrentTable && LoadTablePackage(kTable);
    delete gCurrentTable;
    gCurrentTable = nullptr;
    // The package is closed, so that the next input packs a new one.
    CResourceManager::Instance()->CloseRezFile(gTablePackagePath);
    KeyedFile_CloseAll();
    Fuzz_ForgetGpuCalls();
    return loaded;
}

} // namespace fuzz_table_definition

void FuzzTarget_Init() {
    using namespace fuzz_table_definition;
    // The demo data and what the table builder made for the table, copied into the working folder.
    std::error_code error;
    const std::filesystem::path build(PB_BINARY_DIR);
    std::filesystem::copy(build / "data", ".", std::filesystem::copy_options::recursive, error);
    std::filesystem::copy(build / "data_stage/table_Estrovel", kStage,
                          std::filesystem::copy_options::recursive, error);
    if (!std::filesystem::exists(kPackage) ||
        !std::filesystem::exists(std::string(kStage) + "/manifest.txt")) {
        std::fprintf(stderr, "fuzz: no demo data in %s (build the target demo_data)\n", PB_BINARY_DIR);
        return;
    }
    Fuzz_NullRenderer();
    InitResourceTables();
    TextureLoader_InstallResourceHooks();
    MeshModel_InstallResourceHooks();
    Scene_SetServices({nullptr, nullptr, nullptr, &gFactory});
    gFrameTimeMs = 16;
    gFrameScale = 0.5f;
    PBObjects_ResetProcessState();
    PBObjects_ClearRegistry();
    PBObjects_Register();
    RegisterTableClasses();
    for (const char* name : kShared)
        if (!CResourceManager::Instance()->OpenRezFile((std::string("PC11/Resource/") + name).c_str()))
            return;
    gReady = true;
    const FuzzBytes own = Fuzz_ReadFile((std::string(kStage) + "/definition.txt").c_str());
    if (!LoadAndRelease(own.data(), own.size()))
        std::fprintf(stderr, "fuzz: the demo table does not load with its own definition\n");
}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    // The definitions the table builder writes for both demo tables.
    for (const char* table : {"Estrovel", "Penhallow"}) {
        const FuzzBytes definition =
            Fuzz_DemoFile((std::string("data_stage/table_") + table + "/definition.txt").c_str());
        if (!definition.empty()) seeds->push_back(definition);
    }
    seeds->push_back(Fuzz_Text("Table = PBTable:Estrovel\nVersion, 2\n"
                               "Balls, 1, 3, 7, 10, 20, 30, 0, 0, 0, 4000, 1.5\n"
                               "TableEnd = PBTable:Estrovel\n"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz_table_definition;
    if (gReady && size <= (256u << 10)) LoadAndRelease(data, size);
    return 0;
}
