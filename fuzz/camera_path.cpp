// Camera paths: the record format (a path resource or the editor's ".bin") and the editor's
// text file, each built into a path that is then flown for a while.
// Input: one byte (bit 0: text file, else records), then the data.

#include "FuzzSupport.h"

#include "engine/FileIO.h"
#include "engine/Vector.h"
#include "scene/CCameraPath.h"

#include <sys/stat.h>

namespace fuzz_camera_path {
void Fly(CCameraPath* path) {
    float progress = 0.0f;
    CVector3 position{}, direction{};
    float zoom = 0.0f;
    path->GetStartPoint(&position, &direction, &zoom);
    path->GetEndPoint(&position, &direction, &zoom);
    for (int frame = 0; frame < 64 && progress < 1.0f; ++frame) {
        path->Update(&progress);
        path->GetPosition(&position, &direction);
    }
}
} // namespace fuzz_camera_path

void FuzzTarget_Init() {
    mkdir("Dev/Camera", 0700);
    SysFile_SetStarted(1); // the path writer saves through the file table, as the program starts it
}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    // The editor's own files, written by the path writer.
    CameraPathEditor* editor = CameraPath_Editor();
    CVector3 points[6];
    for (int i = 0; i < 6; ++i) points[i] = {float(i) * 10.0f, float(i % 2) * 5.0f, 2.0f};
    editor->spline.CSpline::SetVertices(6, points, 0);
    editor->waypoints[1].SetDirection(1.0f, 0.0f, 0.5f, 30.0f, 3, 2, 4, 0, 1.0f, 2.0f);
    editor->waypoints[3].SetDirection(0.0f, 1.0f, 0.0f, 20.0f, 1, 1, 1, 2, 0.5f, 0.5f);
    if (CameraPath_RebuildTestPath() && CameraPath_WriteTestFiles()) {
        for (uint8_t kind : {0, 1}) {
            FuzzBytes seed{kind};
            const FuzzBytes file =
                Fuzz_ReadFile(kind ? "Dev/Camera/TestCameraPath.txt" : "Dev/Camera/TestCameraPath.bin");
            seed.insert(seed.end(), file.begin(), file.end());
            seeds->push_back(seed);
        }
    }
    editor->spline.Clear();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    if (data[0] & 1) {
        Fuzz_WriteFile("Dev/Camera/TestCameraPath.txt", data + 1, size - 1);
        if (CameraPath_ReadText()) fuzz_camera_path::Fly(CameraPath_TestPath());
        return 0;
    }
    FuzzBytes records(data + 1, data + size);
    CCameraPath* path = new CCameraPath;
    if (path->LoadFromRecords(records.data(), records.size())) fuzz_camera_path::Fly(path);
    delete path;
    return 0;
}
