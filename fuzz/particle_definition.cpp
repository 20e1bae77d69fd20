// Particle definitions: the text file read into a particle system definition.
// Input: the file's text.

#include "FuzzSupport.h"

#include "engine/FileIO.h"
#include "scene/ParticleDomain.h"
#include "scene/ParticleSystemDefinition.h"

#include <string>

// The seeds are definitions filled in field by field and turned into text by the definition
// writer. Each run goes the other way: the input is written to a file, loaded as text and parsed
// into a zeroed definition.
void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    // Definitions written by the definition writer, one per generator domain.
    for (int32_t domain :
         {kDomainBox, kDomainSphere, kDomainCylinder, kDomainPlane, kDomainRect, kDomainLine}) {
        ParticleSystemDefinition d{};
        d.particleCount = 100 + domain;
        d.generatorType = domain;
        d.containerType = (domain + 1) % 3;
        for (int k = 0; k < 7; ++k) {
            // The seven generator values run from -1.5 to 4.5 and the container's from 10 to 70,
            // so every slot of an array differs.
            d.generatorParams[k] = -1.5f + float(k);
            d.containerParams[k] = 10.0f * float(k + 1);
        }
        d.alpha = 200.0f;
        d.size = 3.0f;
        d.lifeMin = 30;
        d.lifeMax = 90;
        d.reEmit = domain % 3;
        for (int k = 0; k < 10; ++k) d.controlPoints[k] = {1.0f * float(k), -2.0f, 0.5f, 10.0f, -7.5f};
        d.blendMode = domain % 5;
        // ParticleDef_Format is passed only the output string, so the definition reaches it
        // through these globals, set before the call.
        gParticleDefinition = d;
        gParticleBitmapOffset = domain;
        std::string text;
        if (ParticleDef_Format(text)) seeds->push_back(FuzzBytes(text.begin(), text.end()));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    Fuzz_WriteFile("definition.txt", data, size);
    char* text = nullptr;
    if (!LoadTextFile("definition.txt", &text)) return 0;
    ParticleSystemDefinition definition{};
    if (!ParticleDef_Read(&definition, &text)) FreeTextFile(&text);
    return 0;
}
