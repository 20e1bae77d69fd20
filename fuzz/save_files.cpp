// Save files: "settings.dat", the progress block, the cloud copy of the progress save, and the
// cabinet's rectangle and table-map files, each read by its own reader.
// Input: one byte (bits 0 to 6: the file, modulo 5; bit 7: zero-fill the content to the file's
// full size, so that short inputs reach the readers of whole images), then the content.

#include "FuzzSupport.h"

#include "engine/FileIO.h"
#include "host/Store.h"
#include "platform/CabinetSettings.h"
#include "platform/CloudSave.h"
#include "platform/ProgramEntry.h"
#include "platform/RunLoop.h"
#include "platform/SaveFiles.h"

#include <string>
#include <sys/stat.h>

namespace fuzz_save_files {

enum : uint8_t { kSettings, kProgress, kCloud, kWindows, kTableMap, kKinds };

// The progress file, as the file layer finds it (the game writes its paths with "\").
std::string ProgressPath() {
    char path[1024], mapped[4096];
    GetSaveGamePath(path, sizeof path);
    return FileIO_MapPath(path, mapped, sizeof mapped) ? mapped : path;
}

FuzzBytes Seed(uint8_t kind, const FuzzBytes& content, size_t keep) {
    FuzzBytes seed{uint8_t(kind | (keep < content.size() ? 0x80 : 0))};
    seed.insert(seed.end(), content.begin(), content.begin() + long(std::min(keep, content.size())));
    return seed;
}

} // namespace fuzz_save_files

void FuzzTarget_Init() {
    Store_Init("store");
    SaveDirectory_Create();
    gCloudActive = 1;
    gTableId = 1;
}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    using namespace fuzz_save_files;
    // Each file as its own writer writes it.
    GameSettings.backBufferWidth = 1280;
    GameSettings.backBufferHeight = 720;
    GameSettings.languageIndex = 2;
    if (SettingsDat_Write()) seeds->push_back(Seed(kSettings, Fuzz_ReadFile("settings.dat"), 1 << 20));
    uint8_t* block = SaveBlock_Data();
    for (uint32_t i = 0; i < kSaveBlockSize; i += 97) block[i] = uint8_t(i / 97);
    if (SaveGame_Write()) seeds->push_back(Seed(kProgress, Fuzz_ReadFile(ProgressPath().c_str()), 4096));
    block[0] = 1;
    if (CloudSave_Write()) seeds->push_back(Seed(kCloud, Fuzz_ReadFile("store/remote/sdmprg.dat"), 4096));
    CabinetSettings* cabinet = CabinetSettings::Instance();
    cabinet->mScreens[1][2] = 800.0f;
    cabinet->mSolenoids[3].durationMs = 40;
    cabinet->mLamps[5].colour = 0xFF00FF;
    if (cabinet->SaveWindows())
        seeds->push_back(Seed(kWindows, Fuzz_ReadFile("Dev/VantorWindows.dat"), 1 << 20));
    if (cabinet->SaveTableMap())
        seeds->push_back(Seed(kTableMap, Fuzz_ReadFile("Dev/VantorTable1.dat"), 1 << 20));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz_save_files;
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t kind = uint8_t((data[0] & 0x7F) % kKinds);
    FuzzBytes content(data + 1, data + size);
    const size_t full[kKinds] = {44, kSaveBlockSize, size_t(kCloudImageSize), 48, 2144};
    if ((data[0] & 0x80) && content.size() < full[kind]) content.resize(full[kind], 0);
    switch (kind) {
    case kSettings:
        Fuzz_WriteFile("settings.dat", content.data(), content.size());
        SettingsDat_IsValid();
        SettingsDat_Read();
        break;
    case kProgress:
        remove("store/remote/sdmprg.dat");
        Fuzz_WriteFile(ProgressPath().c_str(), content.data(), content.size());
        SaveGame_Read();
        break;
    case kCloud:
        Store_FileWrite(kCloudFileName, content.data(), int32_t(content.size()));
        CloudSave_Read();
        break;
    case kWindows:
        Fuzz_WriteFile("Dev/VantorWindows.dat", content.data(), content.size());
        CabinetSettings::Instance()->LoadWindows();
        break;
    default:
        Fuzz_WriteFile("Dev/VantorTable1.dat", content.data(), content.size());
        CabinetSettings::Instance()->LoadTableMap();
        break;
    }
    return 0;
}
