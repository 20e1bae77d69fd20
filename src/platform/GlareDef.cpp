/*
 * Keeps the star and glare presets in constant tables and copies one of them into the caller's
 * object. GlareDef::Init picks a glare row by number, copies its name and levels, then follows the
 * row's star index to a star row and hands that to StarDef::Init, which works out the streak
 * angles. The tables are only read, and a call writes just the object it is made on.
 */
#include "platform/GlareDef.h"

#include <cstring>

namespace {

struct StarRow {
    const char* name;
    uint32_t lines;
    int32_t passes;
    float sampleLength;
    float attenuation;
    float attenuation2; // part of the row, not copied
    float inclination;
    int32_t rotation;
};

// A row's position is its number: starType in kGlareRows indexes this table, so moving a row here
// means renumbering there.
const StarRow kStarRows[kStarDefCount] = {
    {"Disable", 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0},
    {"Cross", 4, 3, 1.0f, 0.85f, 0.85f, 0.0f, 1},
    {"CrossFilter", 4, 3, 1.0f, 0.95f, 0.95f, 0.0f, 1},
    {"SnowCross", 6, 3, 1.0f, 0.96f, 0.96f, 0.34906584f, 1},
    {"Vertical", 2, 3, 1.0f, 0.96f, 0.96f, 0.0f, 0},
    {"SunnyCross", 8, 3, 1.0f, 0.88f, 0.95f, 0.0f, 0},
};

struct GlareRow {
    const char* name;
    float glareLuminance, bloomLuminance, ghostLuminance, ghostDistortion, starLuminance;
    int32_t starType;
    float starInclination, chromaticAberration, afterimageSensitivity, afterimageRatio, afterimageLuminance;
};

// Indexed by glareType. Each starType must stay between 0 and 5, because GlareDef::Init indexes
// kStarRows with it directly. Row 4, for example, names star row 2 and so gets four lines with
// attenuation 0.95.
const GlareRow kGlareRows[kGlareDefCount] = {
    {"Disable", 0.0f, 0.0f, 0.0f, 0.01f, 0.0f, 0, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f},
    {"Camera", 1.5f, 1.0f, 1.0f, 0.0f, 1.0f, 1, 0.0f, 0.5f, 0.25f, 0.9f, 1.0f},
    {"Natural Bloom", 1.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.4f, 0.85f, 0.5f},
    {"Cheap Lens Camera", 1.25f, 1.0f, 1.5f, 0.05f, 2.0f, 1, 0.0f, 0.5f, 0.18f, 0.95f, 1.0f},
    {"Cross Screen Filter", 1.0f, 1.0f, 1.7f, 0.0f, 1.5f, 2, 0.43633232f, 0.5f, 0.2f, 0.93f, 1.0f},
    {"Spectral Cross Filter", 1.0f, 1.0f, 1.7f, 0.0f, 1.8f, 2, 1.2217305f, 1.5f, 0.2f, 0.93f, 1.0f},
    {"Snow Cross Filter", 1.0f, 1.0f, 1.7f, 0.0f, 1.5f, 3, 0.17453292f, 0.5f, 0.2f, 0.93f, 1.0f},
    {"Spectral Snow Cross", 1.0f, 1.0f, 1.7f, 0.0f, 1.8f, 3, 0.6981317f, 1.5f, 0.2f, 0.93f, 1.0f},
    {"Sunny Cross Filter", 1.0f, 1.0f, 1.7f, 0.0f, 1.5f, 5, 0.0f, 0.5f, 0.2f, 0.93f, 1.0f},
    {"Spectral Sunny Cross", 1.0f, 1.0f, 1.7f, 0.0f, 1.8f, 5, 0.7853982f, 1.5f, 0.2f, 0.93f, 1.0f},
    {"Cine Camera Vert Slits", 1.0f, 1.0f, 1.5f, 0.0f, 1.0f, 4, 1.5707964f, 0.5f, 0.2f, 0.93f, 1.0f},
    {"Cine Camera Horiz Slits", 1.0f, 1.0f, 1.5f, 0.0f, 1.0f, 4, 0.0f, 0.5f, 0.2f, 0.93f, 1.0f},
};

const float kChromatic[8][4] = {
    {0.5f, 0.5f, 0.5f, 0.0f}, {0.8f, 0.3f, 0.3f, 0.0f}, {1.0f, 0.2f, 0.2f, 0.0f}, {0.5f, 0.2f, 0.6f, 0.0f},
    {0.2f, 0.2f, 1.0f, 0.0f}, {0.2f, 0.3f, 0.7f, 0.0f}, {0.2f, 0.6f, 0.2f, 0.0f}, {0.3f, 0.5f, 0.3f, 0.0f},
};

// Clearing the whole buffer and copying at most 255 characters keeps the last byte zero, so a long
// name is cut but still terminated. A null name leaves the buffer all zero.
void CopyName(char (&out)[256], const char* name) {
    std::memset(out, 0, sizeof out);
    if (name) std::strncpy(out, name, sizeof out - 1);
}

} // namespace

int32_t StarDef::Init(const char* starName, uint32_t lines, int32_t passes, float sampleLength,
                      float attenuation, float, float starInclination, int32_t rotationFlag) {
    CopyName(name, starName);
    lineCount = lines;
    // The line records hold eight lines; a larger count only spreads the angles further.
    const uint32_t stored = lines < 8 ? lines : 8;
    // With zero lines the body never runs, so the division by the line count is not reached.
    // Records past the count keep their earlier contents.
    for (uint32_t i = 0; i < stored; ++i) {
        this->lines[i].passes = passes;
        this->lines[i].sampleLength = sampleLength;
        this->lines[i].attenuation = attenuation;
        this->lines[i].angle = static_cast<float>(i) * (360.0f / static_cast<float>(lines)) * 0.017453292f;
    }
    inclination = starInclination;
    rotation = rotationFlag;
    std::memcpy(chromatic, kChromatic, sizeof chromatic);
    return 0;
}

int32_t GlareDef::Init(int32_t glareType) {
    // A number outside the table changes nothing.
    if (glareType < 0 || glareType >= kGlareDefCount) return 0;
    const GlareRow& row = kGlareRows[glareType];
    CopyName(name, row.name);
    glareLuminance = row.glareLuminance;
    bloomLuminance = row.bloomLuminance;
    ghostLuminance = row.ghostLuminance;
    ghostDistortion = row.ghostDistortion;
    starLuminance = row.starLuminance;
    // The glare row's own value, kept apart from star.inclination: type 6 ends with 0.17453292
    // here and 0.34906584 in the star.
    starInclination = row.starInclination;
    chromaticAberration = row.chromaticAberration;
    afterimageSensitivity = row.afterimageSensitivity;
    afterimageRatio = row.afterimageRatio;
    afterimageLuminance = row.afterimageLuminance;
    const StarRow& s = kStarRows[row.starType];
    star.Init(s.name, s.lines, s.passes, s.sampleLength, s.attenuation, s.attenuation2, s.inclination,
              s.rotation);
    return 0;
}
