#pragma once

#include <cstdint>

// The definitions of the HDR glare effect: a star (streak) definition and the glare definition
// that embeds one. The rendering interface's HDR lighting and the test mode's post-processing
// menu select them by number from two fixed tables.

struct StarLine {
    int32_t passes;
    float sampleLength;
    float attenuation;
    float angle; // radians
};

struct StarDef {
    char name[256];
    uint32_t lineCount;
    StarLine lines[8];
    float inclination;
    int32_t rotation;
    float chromatic[8][4]; // red, green, blue, alpha

    // Copies at most 255 characters of the name; lines share passes, sample length and
    // attenuation and are spread evenly around the circle. The sixth argument is not used.
    // Answers 0.
    int32_t Init(const char* starName, uint32_t lines, int32_t passes, float sampleLength, float attenuation,
                 float unused, float starInclination, int32_t rotationFlag);
};

struct GlareDef {
    char name[256];
    float glareLuminance;
    float bloomLuminance;
    float ghostLuminance;
    float ghostDistortion;
    float starLuminance;
    float starInclination;
    float chromaticAberration;
    float afterimageSensitivity;
    float afterimageRatio;
    float afterimageLuminance;
    StarDef star;

    // Copies row glareType (0 to 11; another number changes nothing) of the glare table and
    // initialises the star definition from the star row it names. Answers 0.
    int32_t Init(int32_t glareType);
};

constexpr int kStarDefCount = 6;
constexpr int kGlareDefCount = 12;
