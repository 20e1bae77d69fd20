#pragma once

#include "engine/ResourceArchive.h"

#include <string>

// The reader and writers of a table's dynamic lights (CPBTableLighting): the lighting block of the
// table definition, from the "LightingData" row (the Dil resource that places the lights) to the
// row "EndLightingData", one light per row:
//   keyword, index, instance name, instance number, red, green, blue, intensity, scale
//   [, range value, range near, range far]
// and the test-mode files that give rows to paste into a definition: "LightsInit.txt" (a row for
// every instance of the Dil data) and "Lights.txt" (the current records).

class CPBTableLighting;
class CSettingsFile;
struct PBLightRecord;

constexpr int kPBLightKinds = 9;

// The keyword of a light kind ("LightLamp" ... "LightON"); "" outside.
const char* PBLighting_KindName(int kind);
// The kind of a keyword (compared without case); previous for a word that names none.
int PBLighting_KindOf(const char* keyword, int previous);

// Reads the block into the lighting (reader on the "LightingData" row). The status starts as the
// caller's value and collects the reader's errors (2: a row without keyword). 1 when the block
// ended at "EndLightingData" with status 0, else 0 (also when the text ends first, with a log
// line). Rows past 512 lights are skipped with a log line.
int PBLighting_Load(CPBTableLighting* lighting, CSettingsFile* file, int* status);
// The group name and item number of the current row as a resource id of the current table's
// package; 0 with "RSID |%i| does not exist in rez file." when the package or group is missing.
RSID PBLighting_ReadRsid(CSettingsFile* file);
// The instance (its nine floats, the position first) of the first Dil object of that name
// (without case); null when there is none, or with a log line when the number is beyond the
// object's instances.
const float* PBLighting_FindDilInstance(const CPBTableLighting* lighting, const char* name, int instance);
// The light's name: the Dil object its row names.
std::string PBLighting_Name(const PBLightRecord& record);
// The text of the two test-mode files. The lamp numbers of "LightsInit.txt" follow the current
// table's emulation (column and row digits) or not.
std::string PBLighting_InitText(const CPBTableLighting* lighting);
std::string PBLighting_Text(const CPBTableLighting* lighting);
// Writes them beside the old file and renames them over it; 1, or 0 when the file cannot be
// written (the old file is kept).
int PBLighting_WriteInitFile(const CPBTableLighting* lighting, const char* path = "LightsInit.txt");
int PBLighting_WriteFile(const CPBTableLighting* lighting, const char* path = "Lights.txt");
