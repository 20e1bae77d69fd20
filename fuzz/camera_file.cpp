// Camera files: a table's camera definition read by the play camera for the screen's aspect, then
// every camera type chosen in turn and stepped for a while (following, interpolated and fly-by
// cameras), as the table core's frames do.
// Input: one byte (bits 0 to 4: the screen's aspect number, modulo 18; bit 7: a portrait screen),
// then the file.

#include "FuzzSupport.h"

#include "engine/CSettingsFile.h"
#include "objects/CPBGameCamera.h"
#include "platform/CPCApp.h"
#include "scene/SceneCamera.h"

#include <cmath>
#include <string>

namespace fuzz_camera_file {

// Frames each camera type is stepped: long enough for a spring that cannot settle to run away.
constexpr int kFrames = 80;

} // namespace fuzz_camera_file

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    // The camera file the table builder writes for the demo table, for a landscape and a portrait
    // screen.
    const FuzzBytes demo = Fuzz_DemoFile("data_stage/table_Estrovel/cameras.txt");
    for (uint8_t screen : {uint8_t(12), uint8_t(0x80 | 13)}) {
        FuzzBytes seed{screen};
        seed.insert(seed.end(), demo.begin(), demo.end());
        if (!demo.empty()) seeds->push_back(seed);
    }
    // Every kind of row, as the file's writers lay them out.
    seeds->push_back(Fuzz_Text(
        std::string(1, char(12)) +
        "Table = PBCameras:SeedCameras\n"
        "Camera, FULL, L9:16, -100, 100, -1000, 1000, 0, 500, 40, 60, 5, 350, 0, 0, -2000, 1.5, 10, 20, 50, "
        "0.5, 0\n"
        "Camera, CLOSE, L9:16, 20, 20, 30, 30, 0, 0, 40, 40, 0, 0, 0, 0, -900, 1.2, 0, 0, 30, 0.5, 100\n"
        "Camera, INTERP_LOWER, L9:16, 0, 0, -400, 0, 900, 0, 137.5, 0, 0, 0, 0, 0, 0, 1.12, 0, 0, 20, 0.5, "
        "0\n"
        "Camera, INTERP_UPPER, L9:16, 0, 0, 400, 0, 900, 0, 180, 0, 0, -90, -10, 10, 0, 1.12, 0, 0, 20, 0.5, "
        "0\n"
        "Camera, SPECIAL2, P16:9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0.25, 19\n"
        "transition_values_lr, -1200, 1200, -1000, -900, 1000, 1100, 10\n"
        "TableEnd = PBCameras:SeedCameras\n"
        "Table = PBFlyByCamera:SeedFlyBy\n"
        "Start, 0, -2000, 900, 120, 0, 0, 30\n"
        "Waypoint, 500, 0, 900, 150, 0, 90, 40\n"
        "Waypoint, -500, 1500, 600, 170, 0, 270, 20\n"
        "TableEnd = PBFlyByCamera:SeedFlyBy\n"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz_camera_file;
    if (size < 1 || size > (1u << 20)) return 0;
    gScreenAspectNumber = (data[0] & 0x1F) % 18;
    gPortrait = (data[0] & 0x80) ? 1 : 0;
    Fuzz_WriteFile("cameras.txt", data + 1, size - 1);
    CPBGameCamera camera;
    camera.Reset();
    CSettingsFile file;
    if (file.Open("cameras.txt", 0)) camera.ReadCameraFile(&file);
    for (int type = 0; type < kPBCameraTypes; ++type) {
        camera.SetCameraType(type);
        for (int frame = 0; frame < kFrames; ++frame) camera.ApplyToView(nullptr);
    }
    gScreenAspectNumber = 12;
    gPortrait = 0;
    gViewCamera = kDefaultViewCamera;
    return 0;
}
