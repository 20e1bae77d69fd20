/*
 * Supplies the shared light blocks and the base answers of the lighting service. Here only the
 * list's size and clearing touch real data; lookups answer null or -1, and applying, blending or
 * saving answers 1 without changing a block.
 */
#include "platform/ILighting.h"

LightBlock gActiveLightBlock{};
LightBlock gLastAppliedLightBlock{};

// The extern declaration in the header gives this constant external linkage; without it, a const
// at this level would be private to its source file.
const LightBlock kDefaultLightBlock = {
    {0.9f, 0.9f, 1.0f, 1.0f},    // ambient
    {0.9f, 0.9f, 0.8f, 1.0f},    // light 1 colour
    {0.0f, 0.0f, 0.0f, 1.0f},    // light 2 colour
    {0.0f, 0.0f, 0.0f, 1.0f},    // light 3 colour
    {2.0f, 2.0f, 2.0f, 1.0f},    // specular, shininess
    {-0.5f, -0.5f, 1.0f, 15.0f}, // light 1 position
    {0.0f, 0.0f, 0.0f, 1.0f},    // light 2 position
    {0.0f, 0.0f, 0.0f, 1.0f},    // light 3 position
    {50.0f, 50.0f, 50.0f, 1.0f}, // specular position
};

ILighting::~ILighting() = default;

void ILighting::AddLightSet(const LightSet*) {}

int32_t ILighting::ApplyLightSetByName(const char*) {
    return 1;
}

int32_t ILighting::ApplyLightSet(int32_t) {
    return 1;
}

void ILighting::ClearLightSets() {
    mSets.clear();
}

int32_t ILighting::SetLightSet(int32_t, LightSet) {
    return 0;
}

LightSet* ILighting::GetLightSetByName(const char*) {
    return nullptr;
}

LightSet* ILighting::GetLightSet(int32_t) {
    return nullptr;
}

int32_t ILighting::GetLightSetCount() {
    return static_cast<int32_t>(mSets.size());
}

// Forwards through the virtual call with resource number 0, so a class that overrides
// LoadLightSetsFrom serves both ways of loading.
int32_t ILighting::LoadLightSets(const char* path, int32_t append) {
    return LoadLightSetsFrom(0, path, append);
}

int32_t ILighting::LoadLightSetsFrom(int32_t, const char*, int32_t) {
    return 0;
}

int32_t ILighting::SaveLightSets(const char*) {
    return 1;
}

int32_t ILighting::BlendLightSets(int32_t, int32_t, float) {
    return 1;
}

int32_t ILighting::IndexOfLightSet(const char*) {
    return -1;
}
