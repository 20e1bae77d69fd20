/*
 * Reads the lighting block of a table definition into light records and turns records or Dil data
 * back into rows of text. PBLighting_Load first finds the Dil resource, because ReadRow looks up a
 * light's position there while it parses the row. A RowMemory travels from row to row so that a
 * short row can repeat earlier values, and the first reader error is kept in one status that
 * decides the result. The text functions build their whole output in memory before the write
 * functions hand it to the file layer.
 */
#include "objects/PBLightingData.h"

#include "engine/CResourceManager.h"
#include "engine/CSettingsFile.h"
#include "engine/FileIO.h"
#include "engine/KeyedFile.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "table/CPBTable.h"
#include "table/CPBTableLighting.h"
#include "table/PBDilData.h"
#include "table/TableGlobals.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pb_lighting_data {

// The position in this table is the kind number: PBLighting_KindOf returns it and PBLighting_Load
// compares it with kPBLightUnique. The order must therefore match the kPBLight values, and a new
// kind needs kPBLightKinds raised with it.
const char* const kKindNames[kPBLightKinds] = {"LightLamp", "LightFlasher", "LightGI1",
                                               "LightGI2",  "LightGI3",     "LightGI4",
                                               "LightGI5",  "LightUnique",  "LightON"};
const char* const kEnd = "EndLightingData";
constexpr int kGroupNameSize = 129; // names of at most 128 characters
constexpr int32_t kDefaultRange = 128;
constexpr float kDefaultNear = 1.0f;
constexpr float kDefaultFar = 50000.0f;

// The previous row's values that a short row repeats.
struct RowMemory {
    // The starting values serve a first row that is short or has an unknown keyword: it becomes a
    // lamp with index 0, an empty name and instance 0.
    int32_t kind = kPBLightLamp;
    int32_t index = 0;
    char name[32] = {};
    int32_t instance = 0;
};

// Keeps the first error: later ones leave a status that is already set alone, so the caller learns
// what went wrong first. A null status drops the error.
void Record(int* status, int error) {
    if (error != 0 && status && *status == 0) *status = error;
}

bool HasValue(CSettingsFile* file) {
    return file->RowHasMoreValues();
}

int ReadInt(CSettingsFile* file, int* status) {
    int error = 0;
    const int v = file->ReadInt(&error);
    Record(status, error);
    return v;
}

float ReadFloat(CSettingsFile* file, int* status) {
    int error = 0;
    const float v = file->ReadFloat(&error);
    Record(status, error);
    return v;
}

// One light row (after its keyword) into the record.
void ReadRow(CPBTableLighting* lighting, CSettingsFile* file, PBLightRecord& r, RowMemory& memory,
             int* status) {
    // The record starts blank, so colour and intensity left out of a row take the record's own
    // defaults. Kind, index, name and instance number come from the memory instead. Values are
    // read strictly in column order, so a row can leave out just its last columns.
    r = PBLightRecord{};
    r.kind = memory.kind;
    if (HasValue(file)) memory.index = ReadInt(file, status);
    r.index = memory.index;
    if (HasValue(file)) {
        int error = 0;
        file->ReadString(memory.name, &error, int(sizeof memory.name));
        Record(status, error);
    }
    if (HasValue(file)) memory.instance = ReadInt(file, status);
    // The bytes are copied without adding a terminator, which is why PBLighting_Name limits its
    // length by the field size.
    std::memcpy(r.instanceName, memory.name, sizeof r.instanceName);
    r.instanceNumber = memory.instance;
    // A light whose instance is not found keeps the default position of the blank record; this is
    // not counted as an error.
    if (const float* at = PBLighting_FindDilInstance(lighting, memory.name, memory.instance))
        r.position = {at[0], at[1], at[2]};
    r.handle = -1;
    r.secondHandle = -1;
    float* colour[3] = {&r.colour.x, &r.colour.y, &r.colour.z};
    for (float* c : colour)
        if (HasValue(file)) *c = ReadFloat(file, status);
    if (HasValue(file)) r.baseIntensity = ReadFloat(file, status);
    // The row gives the base intensity, and the current intensity starts equal to it.
    // PBLighting_Text writes the base value back, so changes to the current one do not reach the
    // file.
    r.intensity = r.baseIntensity;
    r.scale = HasValue(file) ? ReadFloat(file, status) : 1.0f;
    // Colour is premultiplied by scale and intensity: red 0.5 with intensity 2 and scale 1.5 gives
    // a factor of 3 and a scaled red of 1.5. Code that changes one of these inputs later has to
    // recompute scaledColour.
    const float factor = r.scale * r.baseIntensity;
    r.scaledColour[0] = r.colour.x * factor;
    r.scaledColour[1] = r.colour.y * factor;
    r.scaledColour[2] = r.colour.z * factor;
    r.scaledColour[3] = 0.0f;
    r.rangeValue = kDefaultRange;
    r.rangeNear = kDefaultNear;
    r.rangeFar = kDefaultFar;
    // This must be asked before the range value is read, since reading uses up the value it tests
    // for. One range column is enough to set the flag; near and far then keep their defaults if
    // they are missing.
    r.hasRange = HasValue(file) ? 1 : 0;
    if (HasValue(file)) r.rangeValue = ReadInt(file, status);
    if (HasValue(file)) r.rangeNear = float(ReadInt(file, status));
    if (HasValue(file)) r.rangeFar = float(ReadInt(file, status));
}

// Lamp numbers of "LightsInit.txt": the two characters after the letter as a decimal number.
int TwoDigits(const char* text) {
    // The second character is looked at just when the first is not the terminator, so a name of
    // one letter is not read past its end. "05" gives 5, "7" gives 7, and text without leading
    // digits gives 0.
    char digits[3] = {text[0], text[0] ? text[1] : '\0', '\0'};
    return std::atoi(digits);
}

} // namespace pb_lighting_data

const char* PBLighting_KindName(int kind) {
    return kind >= 0 && kind < kPBLightKinds ? pb_lighting_data::kKindNames[kind] : "";
}

int PBLighting_KindOf(const char* keyword, int previous) {
    for (int kind = 0; kind < kPBLightKinds; ++kind)
        if (StrEqualNoCase(keyword, pb_lighting_data::kKindNames[kind])) return kind;
    // An unknown or empty keyword is not an error here: the row continues with the kind passed in,
    // which PBLighting_Load takes from the row before.
    return previous;
}

RSID PBLighting_ReadRsid(CSettingsFile* file) {
    char group[pb_lighting_data::kGroupNameSize] = {};
    int error = 0;
    if (file->RowHasMoreValues()) file->ReadString(group, &error, int(sizeof group));
    // -1 marks a row that names a group without an item; the group's value is then used as the id
    // unchanged.
    int32_t item = -1;
    if (file->RowHasMoreValues()) item = file->ReadInt(&error);
    // Without a current table the slot is -1. Reader errors are not reported from here; the
    // outcome of the group lookup decides between an id and 0.
    const int slot = gCurrentTable ? gCurrentTable->mEnumFile : -1;
    const int value = KeyedFile_GetValueById(group, slot);
    if (value < 0) {
        DebugLog("RSID |%i| does not exist in rez file.", value);
        return 0;
    }
    if (item < 0) return RSID(value);
    // The group value fills the upper 16 bits and the item is added below: group 3 with item 5
    // gives 196608 + 5 = 196613.
    return RSID((uint32_t(value) << 16) + uint32_t(item));
}

const float* PBLighting_FindDilInstance(const CPBTableLighting* lighting, const char* name, int instance) {
    if (!lighting || !lighting->dil || !name) return nullptr;
    // The count starts at -1 to tell two failures apart: if it is still negative, no object of
    // that name was reported and the result is a quiet null; if it was filled in, the instance
    // number is what failed and a line is logged.
    int count = -1;
    const float* at = PBDil_FindInstance(lighting->dil, lighting->dilSize, name, instance, &count);
    if (!at && count >= 0) DebugLog("Instance number is greater then the number of instances in Dil file!");
    return at;
}

int PBLighting_Load(CPBTableLighting* lighting, CSettingsFile* file, int* status) {
    using namespace pb_lighting_data;
    // An error the caller already holds is carried in, so the function then returns 0 even when
    // the block itself reads without trouble.
    int local = status ? *status : 0;
    if (!lighting || !file) return 0;

    // The Dil data that places the lights; without it every light stays at the origin.
    const RSID dil = PBLighting_ReadRsid(file);
    lighting->dil = nullptr;
    lighting->dilSize = 0;
    ResourceRecord* record = nullptr;
    if (dil != 0 && CResourceManager::Instance()->LoadResource(dil, "tableHeader") &&
        LookupResource(dil, &record) && record && record->data) {
        // The lighting keeps a pointer into the resource's data and makes no copy, so the resource
        // has to stay loaded as long as the lighting uses it.
        lighting->dil = record->data;
        lighting->dilSize = record->unpackedSize;
    }

    RowMemory memory;
    bool ended = false;
    bool reportedFull = false;
    for (;;) {
        int error = 0;
        if (!file->NextRow(&error)) break;
        char keyword[64] = {};
        file->ReadString(keyword, &error, int(sizeof keyword));
        // The end word must match in exact case, unlike the light keywords, which are compared
        // without case.
        if (std::strcmp(keyword, kEnd) == 0) {
            ended = true;
            break;
        }
        // A block left open must not swallow the rest of the definition.
        if (std::strncmp(keyword, "TableEnd", 8) == 0) break;
        // A row without a keyword is noted as an error but still read as a light of the previous
        // kind, so the rows after it load as usual.
        if (keyword[0] == 0 && local == 0) local = kPBReadNoKey;
        memory.kind = PBLighting_KindOf(keyword, memory.kind);
        // Reading goes on when the records are full, because the reader still has to reach the end
        // row. Skipped rows are logged once and do not change the status. The count is not reset
        // in this function, so rows are added after records already there.
        if (lighting->recordCount >= kPBLightRecords) {
            if (!reportedFull)
                DebugLog("Lighting data: a table holds %d lights; the rest are skipped", kPBLightRecords);
            reportedFull = true;
            file->SkipToLineEnd();
            continue;
        }
        PBLightRecord& r = lighting->records[lighting->recordCount++];
        ReadRow(lighting, file, r, memory, &local);
        // Unique lights are also reachable by index through a pointer to their record. A later row
        // with the same index replaces the earlier pointer, while a negative index, such as the -1
        // that PBLighting_InitText writes, leaves the light out of this lookup.
        if (r.kind == kPBLightUnique && r.index >= 0) {
            if (r.index < kPBLightRecords)
                lighting->uniqueRecords[r.index] = &r;
            else
                DebugLog("Lighting data: unique light %d is beyond the last (%d)", r.index,
                         kPBLightRecords - 1);
        }
        file->SkipToLineEnd();
    }
    if (!ended) {
        DebugLog("Lighting data: the block has no \"%s\"", kEnd);
        // The missing end row counts as the error just when no earlier one was recorded.
        if (local == 0) local = kSettingsNoMoreRows;
    }
    if (status) *status = local;
    return local == 0 ? 1 : 0;
}

std::string PBLighting_Name(const PBLightRecord& record) {
    // A name that fills the whole field has no terminator of its own.
    return std::string(record.instanceName, strnlen(record.instanceName, sizeof record.instanceName));
}

namespace pb_lighting_data {

// The rows are formatted with the C library's printf: its "%0.03f" rounds to the nearest
// thousandth, so a value written reads back as the value shown (the engine's formatter cuts the
// digits: 0.51 would be written 0.509).
void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...) {
    // A row is limited to 511 characters; vsnprintf cuts what goes beyond that.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

} // namespace pb_lighting_data

std::string PBLighting_InitText(const CPBTableLighting* lighting) {
    std::string text;
    if (!lighting) return text;
    const bool emulated = gCurrentTable && gCurrentTable->mEmulated;
    // Starting values for a new row: grey 0.5, intensity 1 and scale 1. No range columns follow,
    // so such a row loads with the default range.
    const char* tail = "\t\t\t0.5, 0.5, 0.5,\t\t1.0,\t\t1.0,\n";
    const int objects = PBDil_ObjectCount(lighting->dil, lighting->dilSize);
    for (int o = 0; o < objects; ++o) {
        char name[kDilNameSize + 1];
        int instances = 0;
        if (!PBDil_Object(lighting->dil, lighting->dilSize, o, name, &instances)) break;
        for (int i = 0; i < instances; ++i) {
            // The first letter of the Dil object's name picks the row's keyword; names with other
            // first letters become LightON rows.
            switch (name[0]) {
            case 'L': {
                const int n = pb_lighting_data::TwoDigits(name + 1);
                // Emulated names hold a column digit and a row digit, eight rows to a column, and
                // the formula equals 8 x (column - 1) + (row - 1). L11 gives 11 - 2 - 9 = 0, L18
                // gives 7, L21 gives 21 - 4 - 9 = 8. Without emulation the number just becomes
                // zero-based, so L21 gives 20.
                const int lamp = emulated ? n - 2 * (n / 10) - 9 : n - 1;
                pb_lighting_data::Append(text, "\t\tLightLamp,\t\t%d,\t\t%s,%d,%s", lamp, name, i, tail);
                break;
            }
            case 'F':
                pb_lighting_data::Append(text, "\t\tLightFlasher,\t%d,\t\t%s,%d,%s",
                                         pb_lighting_data::TwoDigits(name + 1) - 1, name, i, tail);
                break;
            case 'G': {
                // The string digit may follow "GI" or a plain "G": GI3 and G3 both give LightGI3.
                const char string = name[1] == 'I' ? name[2] : name[1];
                pb_lighting_data::Append(text, "\t\tLightGI%c,\t\t-1,\t\t%s,%d,%s", string, name, i, tail);
                break;
            }
            case 'U':
                pb_lighting_data::Append(text, "\t\tLightUnique,\t-1,\t\t%s,%d,%s", name, i, tail);
                break;
            default:
                pb_lighting_data::Append(text, "\t\tLightON,\t\t-1,\t\t%s,%d,%s", name, i, tail);
                break;
            }
        }
    }
    return text;
}

std::string PBLighting_Text(const CPBTableLighting* lighting) {
    std::string text;
    if (!lighting) return text;
    // The count is held to the array size so that the loop cannot run past the records.
    const int count = lighting->recordCount < kPBLightRecords ? lighting->recordCount : kPBLightRecords;
    for (int i = 0; i < count; ++i) {
        const PBLightRecord& r = lighting->records[i];
        // Range values are not written, so a row pasted back into a definition takes the default
        // range.
        pb_lighting_data::Append(text,
                                 "\t\t%s,\t\t%d,\t\t%s,%d,\t\t\t%0.03f, %0.03f, %0.03f,\t\t%0.03f,\t\t%f,\n",
                                 PBLighting_KindName(r.kind), r.index, PBLighting_Name(r).c_str(),
                                 r.instanceNumber, double(r.colour.x), double(r.colour.y), double(r.colour.z),
                                 double(r.baseIntensity), double(r.scale));
    }
    return text;
}

// Both files are written beside the old one and renamed over it: a failed write keeps it.
int PBLighting_WriteInitFile(const CPBTableLighting* lighting, const char* path) {
    if (!lighting || !path) return 0;
    const std::string text = PBLighting_InitText(lighting);
    return SysFile_WriteWhole(path, text.data(), uint32_t(text.size()));
}

int PBLighting_WriteFile(const CPBTableLighting* lighting, const char* path) {
    if (!lighting || !path) return 0;
    const std::string text = PBLighting_Text(lighting);
    return SysFile_WriteWhole(path, text.data(), uint32_t(text.size()));
}
