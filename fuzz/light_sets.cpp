// Light-set files: the light sets of a text file read by the lighting service, each applied by
// name and blended with the next, written back and read again.
// Input: the file.

#include "FuzzSupport.h"

#include "platform/CPCLighting.h"

#include <cstdio>
#include <cstring>

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    // Sets written by the service's own writer.
    CPCLighting lighting;
    for (int k = 0; k < 3; ++k) {
        LightSet set{};
        float* v = reinterpret_cast<float*>(&set.lights);
        for (int i = 0; i < 36; ++i) v[i] = 0.25f * float(k) + 0.013f * float(i) - 0.5f;
        std::snprintf(set.name, sizeof set.name, "Set%d", k);
        lighting.AddLightSet(&set);
    }
    if (lighting.SaveLightSets("seed.txt")) seeds->push_back(Fuzz_ReadFile("seed.txt"));
    // A set of eight rows, and rows of too few values.
    seeds->push_back(Fuzz_Text("Table = LightSet:Short\n1, 2, 3, 4\n1, 2\n1\n\n1, 2, 3, 4, 5\n1,1,1,1\n"
                               "1,1,1,1\n1,1,1,1\nTableEnd = LightSet:Short\n"
                               "Table = LightSet:Nine\n1,1,1,1\n2,2,2,2\n3,3,3,3\n4,4,4,4\n5,5,5,5\n6,6,6,6\n"
                               "7,7,7,7\n8,8,8,8\n9,9,9,9\nTableEnd = LightSet:Nine\n"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Fuzz_WriteFile("LightSets.txt", data, size);
    CPCLighting lighting;
    const int count = lighting.LoadLightSetsFrom(0, "LightSets.txt", 0);
    for (int i = 0; i < count; ++i) {
        if (LightSet* set = lighting.GetLightSet(i)) {
            char name[kLightSetNameSize];
            std::memcpy(name, set->name, sizeof name);
            name[sizeof name - 1] = '\0';
            lighting.ApplyLightSetByName(name);
            lighting.GetLightSetByName(name);
        }
        lighting.BlendLightSets(i, (i + 1) % count, 0.5f);
    }
    if (lighting.SaveLightSets("Saved.txt")) {
        CPCLighting again;
        again.LoadLightSetsFrom(0, "Saved.txt", 1);
    }
    return 0;
}
