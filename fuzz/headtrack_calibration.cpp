// Head-tracking files: the calibration, elevation and enabled files read from the save folder,
// and the calibration computed from what was read.
// Input: one byte (which file, modulo 3), then the file's text.

#include "FuzzSupport.h"

#include "scene/HeadTrack.h"

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    // The files as their own writers write them.
    const struct {
        uint8_t kind;
        const char* file;
        void (*save)();
    } kinds[] = {{0, kHeadTrackCalibrationFile, HeadTrack_SaveCalibration},
                 {1, kHeadTrackElevationFile, HeadTrack_SaveElevation},
                 {2, kHeadTrackEnabledFile, HeadTrack_SaveEnabled}};
    for (const auto& k : kinds) {
        k.save();
        FuzzBytes seed{k.kind};
        const FuzzBytes file = Fuzz_ReadFile(Fuzz_SaveFilePath(k.file).c_str());
        seed.insert(seed.end(), file.begin(), file.end());
        seeds->push_back(seed);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    const int kind = data[0] % 3;
    const char* file = kind == 0   ? kHeadTrackCalibrationFile
                       : kind == 1 ? kHeadTrackElevationFile
                                   : kHeadTrackEnabledFile;
    Fuzz_WriteFile(Fuzz_SaveFilePath(file).c_str(), data + 1, size - 1);
    if (kind == 0) {
        HeadTrack_LoadCalibration();
        HeadTrack_ComputeCalibration();
    } else if (kind == 1) {
        HeadTrack_LoadElevation();
    } else {
        HeadTrack_LoadEnabled();
    }
    return 0;
}
