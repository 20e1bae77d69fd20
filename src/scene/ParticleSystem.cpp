/*
 * Runs a pool of particles allocated as one block and threaded onto two doubly linked lists, alive
 * and free. Init sets only counts and flags, so ResetParticles has to link the lists before Emit
 * can find a free particle. Emit and Kill move particles between the lists without allocating, and
 * Update moves, ages, kills and tests the alive ones. The system owns the block and both domains,
 * but not the bitmap.
 */
#include "scene/ParticleSystem.h"

#include "engine/CResourceManager.h"
#include "engine/MemManager.h"
#include "scene/RenderServices.h"

ParticleSystem::ParticleSystem(int32_t count, RSID bitmap)
    : mBitmap(nullptr), mParticles(nullptr), mAliveHead(nullptr), mFreeHead(nullptr), mAliveCount(0),
      mFreeCount(0), mAutoRespawnSystem(0), mAutoDestruct(0), mVisible(0), mDragX(0.0f), mDragY(0.0f),
      mDragZ(0.0f), mAgeAccumulator(0.0f), mAgeRate(0.0f), mGenerator(nullptr), mContainer(nullptr), mType(0),
      mPoolSize(0) {
    if (count <= 0) return;
    mParticles = static_cast<Particle*>(ObjectHeap_New(static_cast<size_t>(count) * sizeof(Particle)));
    if (!mParticles) return;
    // Must be set before Init, which limits the free count to the pool size.
    mPoolSize = count;
    Init(kTestSystemType, count, bitmap);
}

ParticleSystem::~ParticleSystem() {
    if (mParticles) ObjectHeap_Delete(mParticles);
    mParticles = nullptr;
    mBitmap = nullptr;
    // Both domains are deleted here, so generator and container must be two separate objects.
    delete mGenerator;
    delete mContainer;
}

int ParticleSystem::Init(int32_t type, int32_t count, RSID bitmap) {
    mType = type;
    mAliveCount = 0;
    // Only the counts change here, not the list heads; ResetParticles later links as many
    // particles as the two counts add up to.
    mFreeCount = count < mPoolSize ? count : mPoolSize;
    mAutoRespawnSystem = 1;
    mAutoDestruct = 0;
    mVisible = 1;
    mAgeAccumulator = 0.0f;
    mAgeRate = 1.0f;
    mBitmap = nullptr;
    if (bitmap == 0) return 1;
    // A 0 from here on concerns only the bitmap: the counts, flags and age rate above are already
    // set.
    if (!CResourceManager::Instance()->IsLoaded(bitmap)) return 0;
    ResourceRecord* record = nullptr;
    if (LookupResource(bitmap, &record) && record && record->loaded && record->data) {
        mBitmap = record->data;
    } else {
        mBitmap = LoadResource(bitmap);
    }
    return mBitmap ? 1 : 0;
}

void ParticleSystem::SetupDomains(void* generateContext, ParticleGenerateFn generate,
                                  const float* generatorParams, int32_t generatorType, void* collideContext,
                                  ParticleCollideFn collide, const float* containerParams,
                                  int32_t containerType) {
    // Each domain gets just the callback it uses. A type without a class gives null, and
    // SetDomains then keeps the domain already in place.
    ParticleDomain* generator =
        ParticleDomain_Create(generatorType, generatorParams, generateContext, generate, nullptr, nullptr);
    ParticleDomain* container =
        ParticleDomain_Create(containerType, containerParams, nullptr, nullptr, collideContext, collide);
    SetDomains(generator, container);
}

void ParticleSystem::SetDomains(ParticleDomain* generator, ParticleDomain* container) {
    if (generator) {
        // Passing the current domain again must not delete it.
        if (mGenerator != generator) delete mGenerator;
        mGenerator = generator;
    }
    if (container) {
        if (mContainer != container) delete mContainer;
        mContainer = container;
    }
}

void ParticleSystem::PrepareParticle(Particle* p) {
    // The links are saved because clearing the whole struct would cut the particle out of its
    // list. Callers make sure mGenerator isn't null.
    Particle* next = p->next;
    Particle* prev = p->prev;
    *p = Particle{};
    p->next = next;
    p->prev = prev;
    // Set before Generate, so that the generate callback can still choose other colours.
    p->red = p->green = p->blue = p->alpha = 255.0f;
    mGenerator->Generate(p);
    p->previousPosition = p->position;
}

int ParticleSystem::ResetParticles(int32_t allAlive) {
    int32_t total = mAliveCount + mFreeCount;
    if (total > mPoolSize) total = mPoolSize;
    Particle* head = nullptr;
    // Pushing from the last index down leaves the list in array order: a total of 3 links 0, 1, 2
    // with 0 at the head.
    for (int32_t k = total - 1; k >= 0; --k) {
        Particle* p = &mParticles[k];
        p->next = head;
        p->prev = nullptr;
        if (head) head->prev = p;
        head = p;
    }
    if (allAlive) {
        mAliveHead = head;
        mFreeHead = nullptr;
        mAliveCount = total;
        mFreeCount = 0;
    } else {
        mFreeHead = head;
        mAliveHead = nullptr;
        mFreeCount = total;
        mAliveCount = 0;
    }
    if (mGenerator && mGenerator->mGenerate) {
        for (int32_t k = 0; k < mPoolSize; ++k) PrepareParticle(&mParticles[k]);
    }
    return 1;
}

int ParticleSystem::Emit(int32_t n) {
    if (!mGenerator) return 1;
    // Stops early when the free list runs out, so fewer than n particles may start.
    for (int32_t k = 0; k < n && mFreeHead; ++k) {
        Particle* p = mFreeHead;
        mFreeHead = p->next;
        if (mFreeHead) mFreeHead->prev = nullptr;
        --mFreeCount;
        p->prev = nullptr;
        p->next = mAliveHead;
        if (mAliveHead) mAliveHead->prev = p;
        mAliveHead = p;
        ++mAliveCount;
        PrepareParticle(p);
    }
    return 1;
}

int ParticleSystem::Kill(Particle* p) {
    if (!p || !mAliveHead) return 0;
    // The particle has to be on the alive list, since a null prev is taken to mean that it is the
    // head.
    if (p->prev) {
        p->prev->next = p->next;
    } else {
        mAliveHead = p->next;
    }
    if (p->next) p->next->prev = p->prev;
    --mAliveCount;
    p->prev = nullptr;
    p->next = mFreeHead;
    if (mFreeHead) mFreeHead->prev = p;
    mFreeHead = p;
    ++mFreeCount;
    return 1;
}

int ParticleSystem::Update() {
    const float fts = Scene_FrameTimeScale();
    const bool drag = mDragX != 0.0f || mDragY != 0.0f || mDragZ != 0.0f;
    mAgeAccumulator += mAgeRate * fts;
    // Capping at exactly 1 makes the equality test below reliable and allows one age tick per
    // update at most. With a rate of 1 and a time scale of 0.4 the sum goes 0.4, 0.8, then 1.2
    // capped to 1: a tick on the third update, with the excess dropped.
    if (mAgeAccumulator >= 1.0f) mAgeAccumulator = 1.0f;
    const bool tick = mAgeAccumulator == 1.0f;

    for (Particle* p = mAliveHead; p;) {
        // Taken first because Kill points p->next into the free list; this also lets the collide
        // callback kill p itself.
        Particle* next = p->next;
        p->previousPosition = p->position;
        // Moves with the velocity from before this step's drag and acceleration.
        p->position += p->velocity * fts;
        if (drag) {
            p->velocity.x -= p->velocity.x * mDragX * fts;
            p->velocity.y -= p->velocity.y * mDragY * fts;
            p->velocity.z -= p->velocity.z * mDragZ * fts;
        }
        p->velocity += p->acceleration * fts;
        if (p->life > 0) {
            if (tick) p->age += 1;
            // A life of 3 ends on the fourth tick, when age reaches 4.
            if (p->age > p->life) {
                Kill(p);
                p = next;
                continue;
            }
        }
        if (mContainer) mContainer->Contain(p);
        p = next;
    }
    if (tick) mAgeAccumulator = 0.0f;
    return 1;
}

int ParticleSystem::Render() {
    IRenderState* state = Scene_Services().renderState;
    if (state) state->SetAlpha(255);
    for (Particle* p = mAliveHead; p; p = p->next) {
    }
    if (state) state->RestoreAlpha();
    return 1;
}
