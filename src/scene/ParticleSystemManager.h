#pragma once

#include "engine/CObject.h"

#include <cstdint>

class ParticleSystem;

// Holds up to 64 particle systems, updates them every frame ("ParticlesUpdate") and draws them in
// the render pass. One static instance, made on first use; its destruction at exit deletes every
// system it holds.
class ParticleSystemManager : public CObject {
public:
    static constexpr int kMaxSystems = 64;

    static ParticleSystemManager* Instance();

    const char* GetClassName() const override { return "ParticleSystemManager"; }
    int GetClassId() const override { return 38; }

    // The system goes into the first free slot: 1, or 0 when 64 systems are held.
    int AddSystem(ParticleSystem* system);
    // Deletes a held system and frees its slot (nothing for a system not held). Returns 1.
    int RemoveSystem(ParticleSystem* system);
    // Deletes every held system of the test type. Returns 1.
    int RemoveTestSystems();
    // Deletes every held system. Returns 1.
    int DeleteAll();
    // Updates every system; one without living particles is removed (auto-destruct) or made
    // alive again (auto-respawn). Returns 1.
    int Update();
    // Draws the visible systems and resets the blend mode, colour and alpha. Returns 1.
    int DrawAll();

    int32_t mCount;
    ParticleSystem* mSlots[kMaxSystems];

private:
    ParticleSystemManager();
    ~ParticleSystemManager() override;
    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;
};
