/*
 * Keeps the live particle systems in a fixed table of slots and owns them: a system added here is
 * deleted here, on removal, when it runs out of particles with auto-destruct set, or at exit.
 * Removal leaves a gap that a later addition fills, so the loops walk the whole table and pass
 * over empty slots. mCount follows the filled slots and lets adding and drawing stop early.
 */
#include "scene/ParticleSystemManager.h"

#include "engine/CPCHeapManager.h"
#include "scene/ParticleSystem.h"
#include "scene/RenderServices.h"
#include "scene/ScenePlatformHooks.h"

ParticleSystemManager::ParticleSystemManager() : mCount(0), mSlots{} {
    // The heaps the systems live on outlast the manager.
    CPCHeapManager::GetInstance();
}

ParticleSystemManager::~ParticleSystemManager() {
    DeleteAll();
}

ParticleSystemManager* ParticleSystemManager::Instance() {
    static ParticleSystemManager sInstance;
    return &sInstance;
}

int ParticleSystemManager::AddSystem(ParticleSystem* system) {
    if (mCount >= kMaxSystems) return 0;
    for (ParticleSystem*& slot : mSlots) {
        if (!slot) {
            slot = system;
            ++mCount;
            return 1;
        }
    }
    return 0;
}

int ParticleSystemManager::RemoveSystem(ParticleSystem* system) {
    if (!system) return 1;
    for (ParticleSystem*& slot : mSlots) {
        if (slot == system) {
            slot = nullptr;
            --mCount;
            delete system;
            break;
        }
    }
    return 1;
}

int ParticleSystemManager::RemoveTestSystems() {
    // RemoveSystem clears the slot in place and moves no other entry, so this loop still reaches
    // every slot.
    for (ParticleSystem* system : mSlots) {
        if (system && system->mType == ParticleSystem::kTestSystemType) RemoveSystem(system);
    }
    return 1;
}

int ParticleSystemManager::DeleteAll() {
    for (ParticleSystem*& slot : mSlots) {
        ParticleSystem* system = slot;
        // Emptied before the delete, so code run by the destructor does not find the dying system
        // in the table.
        slot = nullptr;
        delete system;
    }
    mCount = 0;
    return 1;
}

int ParticleSystemManager::Update() {
    for (int k = 0; k < kMaxSystems; ++k) {
        ParticleSystem* system = mSlots[k];
        if (!system) continue;
        system->Update();
        if (system->mAliveCount <= 0) {
            // Auto-destruct wins when both flags are set; with neither, the empty system keeps its
            // slot and is updated again next frame. After RemoveSystem the pointer is dangling.
            if (system->mAutoDestruct) {
                RemoveSystem(system);
            } else if (system->mAutoRespawnSystem) {
                system->ResetParticles(1);
            }
        }
    }
    return 1;
}

int ParticleSystemManager::DrawAll() {
    if (mCount == 0) return 1;
    IRenderState* state = Scene_Services().renderState;
    if (state) state->SetAlpha(255);
    for (ParticleSystem* system : mSlots) {
        if (system && system->mVisible) system->Render();
    }
    if (state) state->RestoreAlpha();
    ScenePlatform().setBlendMode(0);
    if (state) {
        state->SetColour(128.0f, 128.0f, 128.0f);
        state->SetAlpha(255);
    }
    return 1;
}
