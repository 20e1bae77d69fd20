#pragma once

#include <cstdint>
#include <string>

// The full description of a particle system: particle count, domains, motion, forces, life, size,
// colour, animation, control points and what the system does when its particles are gone. It is
// read from and written to text files that begin with "ParticleSystemDefinition" and a version,
// followed by NAME=value lines. One global record, the current definition, is what the particle
// editor edits and builds systems from; the running test systems read it while they run.

constexpr int kParticleDomainParams = 16;
constexpr int kParticleControlPoints = 10;
// The largest particle count a definition may ask for.
constexpr int32_t kParticleCountMax = 16384;

struct ParticleControlPoint {
    float x, y, z, radius, strength;
};

// Ranges of six values are in the order x minimum, x maximum, y minimum, y maximum, z minimum,
// z maximum.
struct ParticleSystemDefinition {
    int32_t particleCount;
    int32_t generatorType;
    float generatorParams[kParticleDomainParams];
    int32_t containerType;
    float containerParams[kParticleDomainParams];
    int32_t bitmapRsid;
    float alpha;
    float size;
    float alphaRateMin, alphaRateMax;
    float sizeRateMin, sizeRateMax;
    int32_t lifeMin, lifeMax; // age ticks
    int32_t transformType;    // 0 "BILLBOARD", 1 "Z_STATIC_BILLBOARD", 2 "STATIC_BILLBOARD"
    float gravity;
    float frictionX, frictionY, frictionZ;
    float initialAccel[6];
    float initialVelocity[6];
    float changeInAccel[6];
    float changeInVelocity[6];
    int32_t autoDestructSystem;
    int32_t autoRespawnSystem;
    int32_t autoRespawnParticles;
    int32_t alphaDeath;
    int32_t interpolate;
    int32_t reEmit;
    ParticleControlPoint controlPoints[kParticleControlPoints];
    int32_t growFrames, shrinkFrames;
    int32_t animationRsidNum;
    int32_t animationTextureOffsetMin, animationTextureOffsetMax;
    float initialRotationMin, initialRotationMax;
    float changeInRotationMin, changeInRotationMax;
    int32_t blendMode; // 0 "NORMAL", 1 "ADDITIVE", 2 "SUBTRACTIVE", 3 "BRIGHTEN", 4 "DARKEN"
    int32_t blendColorR, blendColorG, blendColorB;
    int32_t blendColorMinChange[3]; // R, G, B
    int32_t blendColorMaxChange[3];
    int32_t renderFast;
    int32_t containerBounce;
};

// The current definition and the current bitmap offset ("BITMAP_RSID_OFFSET").
extern ParticleSystemDefinition gParticleDefinition;
extern int32_t gParticleBitmapOffset;
// The control point (0 to 9) that control-point keys fill, shared by all reads.
extern int32_t gParticleControlPoint;

// The package whose members are the particle bitmaps: RSID 0x210000 + offset.
constexpr int32_t kParticleBitmapBase = 0x210000;

// Reads a definition from the text of a file loaded with LoadTextFile: 1 (the text is then freed
// and the caller's pointer cleared), or 0 after a parse-error report (the text stays with the
// caller).
int ParticleDef_Read(ParticleSystemDefinition* definition, char** text);
// The file of a test system: "Dev\TestMode\TestSystem<slot>.txt" for slot 1 to 3, else
// "Dev\TestMode\TestSystem.txt".
const char* ParticleDef_Path(int32_t slot);
// Appends the current definition as the text of a definition file; false for a domain type
// without parameter keys (the text then ends where that domain's lines would begin).
bool ParticleDef_Format(std::string& bytes);
// Writes the current definition to the file of the slot through a temporary file renamed over
// the old one: 1, or 0 for a domain type without parameter keys or a failed write, which both
// leave the old file as it was.
int ParticleDef_Write(int32_t slot);
