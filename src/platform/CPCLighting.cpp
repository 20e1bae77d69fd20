/*
 * Moves light values between text files, the list mSets and the global gActiveLightBlock. Loading
 * parses tables into LightSet records and appends them; applying or blending copies values into
 * the global, so a later edit of a set leaves the active light as it was until the set is applied
 * again. The calls that take a name turn it into an index and go on through the index calls. Row
 * lets reading, blending and saving treat a LightBlock as nine rows of four floats, so the field
 * order of LightBlock has to match the row order of the text.
 */
#include "platform/CPCLighting.h"

#include "engine/CSettingsFile.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Str.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kLightSetRows = 9;
// Has to differ from 0, because the loader takes 0 as a successful read.
constexpr int kErrorRowCount = 16;

// Treats the block as one run of floats, four to a row: row 5 starts at float 20. The row is not
// checked, so callers stay within 0 to 8.
float* Row(LightBlock& block, int row) {
    return reinterpret_cast<float*>(&block) + row * 4;
}

// Reads the table of a light set; 0 (the error code) on success.
int ReadLightSet(CSettingsFile* settings, const char* tableName, const char* name, LightSet* out) {
    // Cleared first, so a read that fails early leaves zeros rather than stack contents. A name
    // that does not fit with its terminator is not cut short; the name field then stays all zero.
    std::memset(out, 0, sizeof *out);
    if (std::strlen(name) < kLightSetNameSize) std::memcpy(out->name, name, std::strlen(name) + 1);
    int error = 0;
    // The fallback code covers a failed open that reports no error of its own; returning 0 here
    // would make the caller add an empty set.
    if (!settings->OpenTable(tableName, &error)) return error != 0 ? error : kSettingsNoTable;
    const int rows = settings->GetTableRowCount(&error);
    if (error != 0) return error;
    if (rows != kLightSetRows) {
        DebugLog("Light set \"%s\" has %d rows instead of 9\n", tableName, rows);
        return kErrorRowCount;
    }
    for (int row = 0; row < kLightSetRows; ++row) {
        settings->ReadNextRow(Row(out->lights, row), &error);
        if (error != 0) return error;
    }
    return 0;
}

// The line formats of the nine rows of a saved set.
const char* const kRowFormats[kLightSetRows] = {
    "\t%0.2f, %0.2f, %0.2f, %0.2f\t  //\tambient_red, ambient_green, ambient_blue, ambient_alpha;\n",
    "\t%0.2f, %0.2f, %0.2f, %0.2f\t  //\tlight1_red, light1_green, light1_blue, light1_alpha;\n",
    "\t%0.2f, %0.2f, %0.2f, %0.2f\t  //\tlight2_red, light2_green, light2_blue, light2_alpha;\n",
    "\t%0.2f, %0.2f, %0.2f, %0.2f\t  //\tlight3_red, light3_green, light3_blue, light3_alpha;\n",
    "\t%0.2f, %0.2f, %0.2f, %0.2f\t  //\tspecular_red, specular_green, specular_blue, specular_shininess;\n",
    "\t%0.2f, %0.2f, %0.2f, %0.2f\t  //\tlight1_x, light1_y, light1_z, light1_w;\n",
    "\t%0.2f, %0.2f, %0.2f, %0.2f\t  //\tlight2_x, light2_y, light2_z, light2_w;\n",
    "\t%0.2f, %0.2f, %0.2f, %0.2f\t  //\tlight3_x, light3_y, light3_z, light3_w;\n",
    ("\t%0.2f, %0.2f, %0.2f, %0.2f\t  //\tspecular_x, specular_y, specular_z, specular_w;\t// position, not "
     "direction\n"),
};

} // namespace

// Stores a copy, so the caller keeps its record; null is ignored. Duplicate names are accepted,
// and lookups by name then find the earliest one.
void CPCLighting::AddLightSet(const LightSet* set) {
    if (set) mSets.push_back(*set);
}

int32_t CPCLighting::IndexOfLightSet(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < mSets.size(); ++i)
        if (StrEqualNoCase(mSets[i].name, name)) return static_cast<int32_t>(i);
    return -1;
}

// An index outside the list still answers 1: it activates the default block and leaves
// gLastAppliedLightBlock at the last real set. ApplyLightSetByName differs, answering 0 and
// changing nothing for an unknown name.
int32_t CPCLighting::ApplyLightSet(int32_t index) {
    if (index >= 0 && index < GetLightSetCount()) {
        gLastAppliedLightBlock = mSets[static_cast<size_t>(index)].lights;
        gActiveLightBlock = gLastAppliedLightBlock;
    } else {
        gActiveLightBlock = kDefaultLightBlock;
    }
    return 1;
}

int32_t CPCLighting::ApplyLightSetByName(const char* name) {
    const int32_t index = IndexOfLightSet(name);
    return index >= 0 ? ApplyLightSet(index) : 0;
}

LightSet* CPCLighting::GetLightSet(int32_t index) {
    if (index < 0 || index >= GetLightSetCount()) return nullptr;
    // Edits made through the returned pointer reach mCopy alone; SetLightSet is the way to store
    // them in the list.
    mCopy = mSets[static_cast<size_t>(index)];
    return &mCopy;
}

LightSet* CPCLighting::GetLightSetByName(const char* name) {
    const int32_t index = IndexOfLightSet(name);
    return index >= 0 ? GetLightSet(index) : nullptr;
}

int32_t CPCLighting::SetLightSet(int32_t index, LightSet set) {
    if (index < 0 || index >= GetLightSetCount()) {
        DebugLog("invalid vector<T> subscript\n");
        return GetLightSetCount();
    }
    mSets[static_cast<size_t>(index)] = set;
    return GetLightSetCount();
}

// Weights b by t and a by 1 - t, without clamping t. With 0.2 in a, 0.6 in b and t = 0.25 the
// result is 0.15 + 0.15 = 0.3. gLastAppliedLightBlock is not touched.
int32_t CPCLighting::BlendLightSets(int32_t a, int32_t b, float t) {
    const float* fa = reinterpret_cast<const float*>(&mSets[static_cast<size_t>(a)].lights);
    const float* fb = reinterpret_cast<const float*>(&mSets[static_cast<size_t>(b)].lights);
    LightBlock blended;
    float* out = reinterpret_cast<float*>(&blended);
    // 36 is nine rows of four floats, so positions and shininess are blended along with the
    // colours.
    for (int i = 0; i < 36; ++i) out[i] = fb[i] * t + fa[i] * (1.0f - t);
    // Ambient and the three light colours: a blended alpha of exactly 0 switches the colour off.
    for (int row = 0; row < 4; ++row) {
        float* c = Row(blended, row);
        if (c[3] == 0.0f) c[0] = c[1] = c[2] = 0.0f;
    }
    gActiveLightBlock = blended;
    return 1;
}

int32_t CPCLighting::LoadLightSetsFrom(int32_t rsid, const char* path, int32_t append) {
    // Happens before the file is opened, so a failed open without append leaves an empty list.
    if (!append) ClearLightSets();
    CSettingsFile* settings = new CSettingsFile;
    if (!settings) return 0;
    if (!settings->GetFileBuffer() || !settings->Open(path, static_cast<uint32_t>(rsid))) {
        delete settings;
        return 0;
    }
    int added = 0;
    int error = 0;
    const char* tableName = settings->FindFirstTableOfType("LightSet", &error);
    const int count = tableName ? settings->GetTableCount() : 0;
    // Stops at the first table that fails; sets added before it stay in the list and are counted
    // in the answer.
    for (int i = 0; i < count && error == 0 && tableName; ++i) {
        char fullName[512];
        StrPrintf(fullName, sizeof fullName, "%s", tableName);
        char type[100], name[100];
        SplitTableName(fullName, type, name);
        LightSet set;
        // The full name opens the table, while the part split from it is what the set is stored
        // under.
        error = ReadLightSet(settings, fullName, name, &set);
        if (error == 0) {
            AddLightSet(&set);
            ++added;
        }
        if (error != 0) break;
        tableName = settings->FindNextTableOfType(&error);
    }
    // The buffer is reached through settings, so its text has to be released before the object is
    // deleted.
    settings->GetFileBuffer()->FreeText();
    delete settings;
    return added;
}

// Builds the whole text in memory before writing. Values are rounded to two decimals, so 0.126 is
// saved as 0.13 and a reload does not restore it exactly. A null path answers 0.
int32_t CPCLighting::SaveLightSets(const char* path) {
    std::string text = "//Light Sets\n\n";
    char buffer[1024];
    // Not const because Row takes a modifiable block; the sets are only read here.
    for (LightSet& set : mSets) {
        std::snprintf(buffer, sizeof buffer, "Table = LightSet:%s\n", set.name);
        text += buffer;
        for (int row = 0; row < kLightSetRows; ++row) {
            const float* v = Row(set.lights, row);
            std::snprintf(buffer, sizeof buffer, kRowFormats[row], v[0], v[1], v[2], v[3]);
            text += buffer;
        }
        std::snprintf(buffer, sizeof buffer, "TableEnd = LightSet:%s\n\n", set.name);
        text += buffer;
    }
    // Written beside the old file and renamed over it, so a failed save keeps the old sets.
    return path ? SysFile_WriteWhole(path, text.data(), uint32_t(text.size())) : 0;
}
