#pragma once

#include "engine/Vector.h"
#include "table/CPBObject.h"

#include <cstdint>

class CSettingsFile;

// Light-source kinds of the table's dynamic lights.
enum PBLightKind : int32_t {
    kPBLightLamp = 0,
    kPBLightFlasher = 1,
    kPBLightGI1 = 2, // to kPBLightGI1 + 4 for GI strings 1 to 5
    kPBLightUnique = 7,
    kPBLightOn = 8,
};

// One dynamic light of the table. The fields from position to scale are what the table core
// hands to the renderer each frame.
struct PBLightRecord {
    CVector3 position;
    float intensity;
    CVector3 colour;
    int32_t handle;
    int32_t secondHandle;
    float baseIntensity;
    int32_t hasRange;
    int32_t rangeValue;
    float rangeNear;
    float rangeFar;
    float scaledColour[4];
    float scale;
    int32_t index;
    int32_t kind; // PBLightKind
    char instanceName[32];
    int32_t instanceNumber;
};

constexpr int kPBLightRecords = 512;

// The light sources the machine drives: lamps 0..255 (0..191 follow the machine), flashers (one
// per solenoid) and GI strings.
constexpr int kPBLightLamps = 256;
constexpr int kPBLightFlashers = 64;
constexpr int kPBLightGIStrings = 5;

// One light that the lighting pass hands to the renderer: position, radius (the current
// intensity), colour, the renderer light slot (-1: none) and the three colour limits.
struct PBFrameLight {
    float x, y, z;
    float radius;
    float r, g, b;
    int32_t slot;
    float limits[3];
};
// The lights of one frame: the lighting rows that are lit, the ball glows and the special-ball
// glows.
constexpr int kPBFrameLightMax = kPBLightRecords + 32;
struct PBFrameLights {
    int32_t count;
    PBFrameLight lights[kPBFrameLightMax];
};

// The start values of the two glow lights of the lighting pass: the glow of each ball, and the
// glow of the special ball kinds.
PBLightRecord PBLight_DefaultBallGlow();
PBLightRecord PBLight_DefaultSpecialBall();

// The table's dynamic lights, read from the lighting rows of the "PBTable" block by the objects
// layer's reader (PBObjectServices::loadLighting).
class CPBTableLighting : public CPBObject {
public:
    CPBTableLighting();
    const char* GetClassName() const override { return "CPBTableLighting"; }
    int GetObjectType() const override { return 1; }

    // Hands the reader on the "LightingData" row to the objects layer's lighting reader: 1 when
    // read (also when no reader is registered), 0 on an error.
    int Load(CSettingsFile* file, int* status);
    // The state of a table-specific light; 0 for an index outside the table.
    int32_t GetUniqueLight(int index) const;
    // Every record that holds a loaded resource gets its handles back to -1 and loses the mark.
    void ResetLoadedRecords();

    PBLightRecord records[kPBLightRecords];
    PBLightRecord* uniqueRecords[kPBLightRecords];
    int32_t uniqueStates[kPBLightRecords];
    int32_t recordCount;
    void* dil;
    uint32_t dilSize = 0; // bytes of the loaded Dil data
    // The lighting's position; a toy that carries the table's light moves it.
    CVector3 position = {};
};
