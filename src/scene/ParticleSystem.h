#pragma once

#include "engine/CObject.h"
#include "engine/ResourceArchive.h"
#include "scene/ParticleDomain.h"

#include <cstdint>

// A fixed pool of particles with a generator domain (where new particles start) and a container
// domain (which reports the particles that leave it). The base system moves the particles
// (velocity, acceleration, drag), ages them and kills them at the end of their life. The particle
// system manager owns, updates and draws the systems.
class ParticleSystem : public CObject {
public:
    // The type every system of this kind has.
    static constexpr int32_t kTestSystemType = 10;

    // A count of 0 sets up nothing else; otherwise the pool of count particles is allocated
    // (zero-filled) and Init runs. A pool that cannot be had leaves an empty system.
    ParticleSystem(int32_t count, RSID bitmap);
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    const char* GetClassName() const override { return "ParticleSystem"; }
    int GetClassId() const override { return 39; }
    // The base movement step. Returns 1.
    virtual int Update();
    // Walks the alive particles; draws nothing. Returns 1.
    virtual int Render();
    // Links the whole pool into the alive list (allAlive) or the free list, and places every
    // particle anew when the generator has a generate callback. Returns 1.
    virtual int ResetParticles(int32_t allAlive);

    // 1, or 0 when the bitmap resource is not loaded or gives nothing.
    int Init(int32_t type, int32_t count, RSID bitmap);
    // Builds the two domains from type numbers and parameter arrays (a type without a domain
    // class gives none) and sets them.
    void SetupDomains(void* generateContext, ParticleGenerateFn generate, const float* generatorParams,
                      int32_t generatorType, void* collideContext, ParticleCollideFn collide,
                      const float* containerParams, int32_t containerType);
    // Each non-null domain replaces (and deletes) the current one of its kind.
    void SetDomains(ParticleDomain* generator, ParticleDomain* container);
    // Moves up to n free particles to the head of the alive list, each placed by the generator.
    // Nothing happens without a generator domain. Returns 1.
    int Emit(int32_t n);
    // Moves a particle from the alive list to the head of the free list: 1, or 0 for a null
    // particle or an empty alive list.
    int Kill(Particle* particle);

    int32_t GetPoolSize() const { return mPoolSize; }

    void* mBitmap;
    Particle* mParticles;
    Particle* mAliveHead;
    Particle* mFreeHead;
    int32_t mAliveCount;
    int32_t mFreeCount;
    int32_t mAutoRespawnSystem;
    int32_t mAutoDestruct;
    int32_t mVisible;
    float mDragX, mDragY, mDragZ;
    float mAgeAccumulator;
    float mAgeRate;
    ParticleDomain* mGenerator;
    ParticleDomain* mContainer;
    int32_t mType;

protected:
    // Clears a particle (links kept), makes it opaque white, places it and keeps its position as
    // the previous one.
    void PrepareParticle(Particle* particle);

private:
    int32_t mPoolSize;
};
