#pragma once

#include "scene/ParticleSystem.h"

#include <cstdint>

// The concrete particle system: its particles take motion, forces, life, size, colour, rotation
// and animation from the current particle definition, which is read at the moment of use, so that
// editing the definition changes running systems at once. Up to ten control points push the
// particles; particles may bounce on the container's walls, die when their alpha reaches 0 and
// start new systems where they die (re-emission).
class TestParticleSystem : public ParticleSystem {
public:
    // The editor passes the current definition's count, domain parameters and types.
    TestParticleSystem(int32_t count, const float* generatorParams, int32_t generatorType,
                       const float* containerParams, int32_t containerType);

    int Update() override;
    int Render() override;
    // 1, or 0 for a null particle or a missing first animation frame.
    virtual int InitParticle(Particle* particle);
    virtual int OnParticleDeath(Particle* particle, float nx, float ny, float nz);
    virtual int OnParticleCollide(Particle* particle, float nx, float ny, float nz);
    // Starts a new system at the particle from the current definition: 1 when the manager took
    // it, else 0 (and the system is deleted).
    virtual int EmitFromControlPoint(Particle* particle, int32_t depth);

    int32_t mAutoRespawnParticles;
    int32_t mAlphaDeath;
    int32_t mAnimationPackage;
    int32_t mFrameCount;
    int32_t mFirstFrame;
    int32_t mLastFrame;
    int32_t mBlendMode;
    int32_t mRemainingReEmissions;
    int32_t mReEmitDepth;

private:
    // The frame bitmap of an animation frame; null when its resource is missing or not loaded.
    void* FrameBitmap(int32_t index) const;
    // A dying particle may start a new system before it goes.
    void ReEmit(Particle* particle);
};

// The domain callbacks of a test system.
void ParticleGenerateCallback(void* system, Particle* particle);
void ParticleBounceCallback(void* system, Particle* particle, float nx, float ny, float nz);
void ParticleKillCallback(void* system, Particle* particle, float nx, float ny, float nz);

// The resource group the animation packages are loaded into.
constexpr const char* kParticleAnimationGroup = "TestSystem Animated Texture";
