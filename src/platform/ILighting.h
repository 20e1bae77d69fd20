#pragma once

#include "engine/CPCHeapManager.h"

#include <cstdint>
#include <vector>

// Scene lighting: named light sets (an ambient colour, three light colours with their
// positions, and a specular colour with its shininess and position), the list the lighting
// service keeps of them, and the process-wide light blocks the service writes.

// The nine rows of a light set without its name: 36 floats.
struct LightBlock {
    float ambient[4];          // red, green, blue, alpha (alpha 0 switches it off in a blend)
    float light1Colour[4];     // red, green, blue, alpha
    float light2Colour[4];     // red, green, blue, alpha
    float light3Colour[4];     // red, green, blue, alpha
    float specular[4];         // red, green, blue, shininess
    float light1Position[4];   // x, y, z, w
    float light2Position[4];   // x, y, z, w
    float light3Position[4];   // x, y, z, w
    float specularPosition[4]; // x, y, z, w (a position, not a direction)
};
static_assert(sizeof(LightBlock) == 144, "a light block holds 36 floats");

constexpr int kLightSetNameSize = 32;

struct LightSet {
    LightBlock lights;
    char name[kLightSetNameSize]; // zero-terminated
};
static_assert(sizeof(LightSet) == 176, "a light set is its block and a 32-byte name");

// The active light block (what ApplyLightSet and BlendLightSets write), the block of the last
// applied set, and the default block installed for an index outside the list.
extern LightBlock gActiveLightBlock;
extern LightBlock gLastAppliedLightBlock;
extern const LightBlock kDefaultLightBlock;

// The lighting service. The interface's own operations answer constants; the PC class
// (CPCLighting) gives them their meaning. All calls come from the main thread.
class ILighting {
public:
    ILighting() = default;
    virtual ~ILighting();
    ILighting(const ILighting&) = delete;
    ILighting& operator=(const ILighting&) = delete;

    virtual void AddLightSet(const LightSet* set);
    virtual int32_t ApplyLightSetByName(const char* name);
    virtual int32_t ApplyLightSet(int32_t index);
    virtual void ClearLightSets();
    virtual int32_t SetLightSet(int32_t index, LightSet set);
    virtual LightSet* GetLightSetByName(const char* name);
    virtual LightSet* GetLightSet(int32_t index);
    virtual int32_t GetLightSetCount();
    virtual int32_t LoadLightSets(const char* path, int32_t append);
    virtual int32_t LoadLightSetsFrom(int32_t rsid, const char* path, int32_t append);
    virtual int32_t SaveLightSets(const char* path);
    virtual int32_t BlendLightSets(int32_t a, int32_t b, float t);
    virtual int32_t IndexOfLightSet(const char* name);

protected:
    std::vector<LightSet, StlHeapAllocator<LightSet>> mSets;
};
