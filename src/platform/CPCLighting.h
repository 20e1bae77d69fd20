#pragma once

#include "platform/ILighting.h"

#include <cstdint>

// The PC lighting service: an ordered list of light sets, one of which (or a blend of two) is
// made the active light block, read from and written to text files in the settings-file format
// ("Table = LightSet:<name>" blocks of nine rows of four values).
class CPCLighting : public ILighting {
public:
    CPCLighting() = default;
    ~CPCLighting() override = default;

    void AddLightSet(const LightSet* set) override;
    int32_t ApplyLightSetByName(const char* name) override;
    int32_t ApplyLightSet(int32_t index) override;
    // Overwrites the set at index and answers the count. An index outside the list changes
    // nothing (logged as "invalid vector<T> subscript").
    int32_t SetLightSet(int32_t index, LightSet set) override;
    LightSet* GetLightSetByName(const char* name) override;
    // A copy of the set in the object's own record, valid until the next call; null outside.
    LightSet* GetLightSet(int32_t index) override;
    // The number of sets added; 0 when the file cannot be opened.
    int32_t LoadLightSetsFrom(int32_t rsid, const char* path, int32_t append) override;
    int32_t SaveLightSets(const char* path) override;
    // The caller keeps both indices inside the list.
    int32_t BlendLightSets(int32_t a, int32_t b, float t) override;
    int32_t IndexOfLightSet(const char* name) override;

private:
    LightSet mCopy{};
};
