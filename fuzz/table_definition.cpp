// Table definitions: the definition of the demo table Estrovel (table 96, the second member of
// its own package) replaced by the input, packed with the rest of what the table builder made for
// the table, and loaded through the front end's table load (TableLoad_Load: the class factory's
// table class, its package, its definition and its class's start) with the demo data's shared
// packages open and the renderer on the null GPU backend; then the table is released. The table's
// own package (with the definition) is packed for every input; the packages after it in the
// table's archive (meshes, textures, sounds) are packed once, into an archive of their own from
// the next global index on, and stay open.
// Input: the definition text.

#include "FuzzSupport.h"

#include "engine/CResourceManager.h"
#include "engine/KeyedFile.h"
#include "menus/MenuTableLoading.h"
#include "menus/TableLoad.h"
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
#include <sstream>
#include <string>
#include <system_error>

// The packer of tools/rezpack, built into this target under another name.
int RezpackMain(int argc, char** argv);

namespace fuzz_table_definition {

constexpr int kTable = 96;
constexpr const char* kStage = "stage";
constexpr const char* kPackage = "PC11/Resource/TEstrovel.rez";
constexpr const char* kOthers = "PC11/Resource/TEstrovelOthers.rez";
// The shared packages a table load reads from.
constexpr const char* kShared[] = {"Debugging.rez", "GenericEnv.rez", "GUI_LCD.rez", "Objects.rez",
                                   "GenTableSounds.rez"};

CPCFactory gFactory;
bool gReady = false;

// Packs an archive from a manifest of the stage folder.
bool Pack(const char* manifestName, const char* archivePath) {
    std::string manifest = std::string(kStage) + "/" + manifestName, archive = archivePath;
    char name[] = "rezpack", pack[] = "pack";
    char* argv[] = {name, pack, manifest.data(), archive.data(), nullptr};
    std::fflush(stdout);
    return RezpackMain(4, argv) == 0;
}

// Packs the table's own package, whose definition is the given text.
bool PackTable(const uint8_t* definition, size_t size) {
    Fuzz_WriteFile((std::string(kStage) + "/definition.txt").c_str(), definition, size);
    return Pack("manifest.txt", kPackage);
}

// Splits the manifest of the table's archive after its first package: that one stays in the
// table's archive, the rest (numbered from the next global index on) goes to the other manifest.
bool SplitManifest(const std::string& text, std::string* own, std::string* others) {
    std::istringstream in(text);
    std::string line, rest;
    long first = -1;
    int stage = 0; // 0 before the first package, 1 in it, 2 after it
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (stage == 2) {
            rest += line + "\n";
            continue;
        }
        *own += line + "\n";
        if (word == "first") words >> first;
        if (word == "package") stage = 1;
        if (word == "end" && stage == 1) stage = 2;
    }
    if (first < 0 || stage != 2) return false;
    *others = "first " + std::to_string(first + 1) + "\n" + rest;
    return true;
}

// The table loaded from the packed definition and released; whether it loaded.
bool LoadAndRelease(const uint8_t* definition, size_t size) {
    if (!PackTable(definition, size)) return false;
    gCurrentTableId = kTable;
    gCurrentTable = TableLoad_Load(kTable);
    const bool loaded = gCurrentTable != nullptr;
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
    const std::string manifestPath = std::string(kStage) + "/manifest.txt";
    const FuzzBytes manifest = Fuzz_ReadFile(manifestPath.c_str());
    if (!std::filesystem::exists(kPackage) || manifest.empty()) {
        std::fprintf(stderr, "fuzz: no demo data in %s (build the target demo_data)\n", PB_BINARY_DIR);
        return;
    }
    std::string own, others;
    if (!SplitManifest(std::string(manifest.begin(), manifest.end()), &own, &others)) {
        std::fprintf(stderr, "fuzz: the demo table's manifest has no package of its own\n");
        return;
    }
    Fuzz_WriteFile(manifestPath.c_str(), own.data(), own.size());
    Fuzz_WriteFile((std::string(kStage) + "/others.txt").c_str(), others.data(), others.size());
    if (!Pack("others.txt", kOthers)) return;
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
    if (!CResourceManager::Instance()->OpenRezFile(kOthers)) return;
    gReady = true;
    const FuzzBytes definition = Fuzz_ReadFile((std::string(kStage) + "/definition.txt").c_str());
    if (!LoadAndRelease(definition.data(), definition.size()))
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
