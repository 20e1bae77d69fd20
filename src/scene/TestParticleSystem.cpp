/*
 * Simulates particles whose behaviour comes from the shared gParticleDefinition. The constructor
 * sets up a generator and a container domain, whose callbacks lead back into InitParticle and into
 * OnParticleCollide or OnParticleDeath. Update changes motion, colour, alpha, size and animation
 * frame particle by particle, then runs the base class's update. A dying particle can go through
 * ReEmit to EmitFromControlPoint, which builds a further system at its position and gives it to
 * ParticleSystemManager; a budget and a depth in each system limit that chain.
 */
#include "scene/TestParticleSystem.h"

#include "engine/CResourceManager.h"
#include "platform/BitmapHeader.h"
#include "scene/ParticleSystemDefinition.h"
#include "scene/ParticleSystemManager.h"
#include "scene/RenderServices.h"
#include "scene/ScenePlatformHooks.h"

#include <cmath>

namespace {

constexpr uint16_t kPackageResourceType = 19;

float WholePart(float v) {
    return std::trunc(v);
}

int32_t ClampToInt32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The starting alpha: the whole part of "ALPHA", held within 0 to 255.
float StartAlpha(float alpha) {
    // Written as a negated test so that NaN also ends up as 0; 42.7 becomes 42.
    if (!(alpha >= 0.0f)) return 0.0f;
    if (alpha > 255.0f) return 255.0f;
    return WholePart(alpha);
}

// The package number fills the upper 16 bits and the index is added below: package 3, frame 2
// gives 0x00030002.
RSID FrameRsid(int32_t package, int32_t index) {
    return static_cast<RSID>((static_cast<uint32_t>(package) << 16) + static_cast<uint32_t>(index));
}

// A definition's generator or container parameters moved to a point.
void MovedParams(int32_t type, const float* source, const CVector3& p, float* out) {
    for (int k = 0; k < kParticleDomainParams; ++k) out[k] = source[k];
    switch (type) {
    case kDomainBox:
        // A box has two bounds per axis, which move together: x bounds -1 and 1 moved by 5 become
        // 4 and 6.
        out[0] += p.x, out[1] += p.x, out[2] += p.y, out[3] += p.y, out[4] += p.z, out[5] += p.z;
        break;
    case kDomainRect:
        out[0] += p.x, out[1] += p.x, out[2] += p.y, out[3] += p.y, out[4] += p.z;
        break;
    case kDomainSphere:
    case kDomainCylinder:
        out[0] += p.x, out[1] += p.y, out[2] += p.z;
        break;
    case kDomainLine:
        out[0] += p.x, out[1] += p.y, out[2] += p.z, out[3] += p.x, out[4] += p.y, out[5] += p.z;
        break;
    default:
        break;
    }
}

// Evaluated when a container is created, so a later change of containerBounce affects new
// containers and not existing ones.
ParticleCollideFn ContainerCallback() {
    return gParticleDefinition.containerBounce != 0 ? ParticleBounceCallback : ParticleKillCallback;
}

} // namespace

// The cast is unchecked: the pointer given to the domain must have been a TestParticleSystem when
// it became void*.
void ParticleGenerateCallback(void* system, Particle* particle) {
    static_cast<TestParticleSystem*>(system)->InitParticle(particle);
}

void ParticleBounceCallback(void* system, Particle* particle, float nx, float ny, float nz) {
    static_cast<TestParticleSystem*>(system)->OnParticleCollide(particle, nx, ny, nz);
}

void ParticleKillCallback(void* system, Particle* particle, float nx, float ny, float nz) {
    static_cast<TestParticleSystem*>(system)->OnParticleDeath(particle, nx, ny, nz);
}

TestParticleSystem::TestParticleSystem(int32_t count, const float* generatorParams, int32_t generatorType,
                                       const float* containerParams, int32_t containerType)
    : ParticleSystem(count, gParticleDefinition.bitmapRsid), mAutoRespawnParticles(0), mAlphaDeath(0),
      mAnimationPackage(0), mFrameCount(-1), mFirstFrame(0), mLastFrame(0), mBlendMode(0),
      mRemainingReEmissions(0), mReEmitDepth(0) {
    const ParticleSystemDefinition& d = gParticleDefinition;
    SetupDomains(this, ParticleGenerateCallback, generatorParams, generatorType, this, ContainerCallback(),
                 containerParams, containerType);

    mAnimationPackage = d.animationRsidNum;
    if (mAnimationPackage > 0) {
        CResourceManager::Instance()->LoadResource(mAnimationPackage, kParticleAnimationGroup);
        // An id with upper bits set carries its package number there, as FrameRsid builds it:
        // 0x00030002 leads to 3, while a plain 3 is used as it is.
        const RSID lookup = (static_cast<uint32_t>(mAnimationPackage) & 0xFFFF0000u) != 0
                                ? static_cast<RSID>(static_cast<uint32_t>(mAnimationPackage) >> 16)
                                : mAnimationPackage;
        ResourceRecord* record = nullptr;
        if (LookupResource(lookup, &record) && record && record->type == kPackageResourceType &&
            record->data) {
            mFrameCount = static_cast<int32_t>(*static_cast<const uint32_t*>(record->data));
        } else {
            mFrameCount = -1;
        }
    }
    mFirstFrame = d.animationTextureOffsetMin;
    mLastFrame = d.animationTextureOffsetMax;

    // Comes after the animation fields because InitParticle reads mAnimationPackage and
    // mFirstFrame.
    ResetParticles(1);

    mDragX = d.frictionX;
    mDragY = d.frictionY;
    mDragZ = d.frictionZ;
    mBlendMode = d.blendMode;
    mAutoDestruct = d.autoDestructSystem;
    mAutoRespawnSystem = d.autoRespawnSystem;
    mAlphaDeath = d.alphaDeath;
    mAutoRespawnParticles = d.autoRespawnParticles;
    mReEmitDepth = d.reEmit;
    mRemainingReEmissions = count;
}

void* TestParticleSystem::FrameBitmap(int32_t index) const {
    ResourceRecord* record = nullptr;
    if (!LookupResource(FrameRsid(mAnimationPackage, index), &record) || !record || !record->loaded ||
        !record->data)
        return nullptr;
    return record->data;
}

int TestParticleSystem::InitParticle(Particle* p) {
    if (!p) return 0;
    const ParticleSystemDefinition& d = gParticleDefinition;
    p->acceleration.x = ParticleRandom(d.initialAccel[0], d.initialAccel[1]);
    p->acceleration.y = ParticleRandom(d.initialAccel[2], d.initialAccel[3]);
    p->acceleration.z = ParticleRandom(d.initialAccel[4], d.initialAccel[5]);
    p->velocity.x = ParticleRandom(d.initialVelocity[0], d.initialVelocity[1]);
    p->velocity.y = ParticleRandom(d.initialVelocity[2], d.initialVelocity[3]);
    p->velocity.z = ParticleRandom(d.initialVelocity[4], d.initialVelocity[5]);
    p->width = p->height = d.size;
    p->life = ParticleRandomInt(d.lifeMin, d.lifeMax);

    const int32_t g = d.growFrames, s = d.shrinkFrames;
    // Grow-first order. With growFrames 10 and shrinkFrames 30 the limits become 10 and 40: Update
    // grows the particle at ages below 10 and shrinks it at ages 10 to 39.
    if (g != 0 && g <= s) {
        p->growUntil = g;
        p->shrinkUntil = ClampToInt32(static_cast<int64_t>(g) + s);
        p->width = p->height = 0.0f;
    } else if (s != 0) {
        // Shrink-first order, starting at full size. With growFrames 30, shrinkFrames 20 and life
        // 100, Update shrinks at ages below 20 and grows at 20 to 99.
        p->growUntil = p->life <= s ? ClampToInt32(static_cast<int64_t>(s) + g) : p->life;
        p->shrinkUntil = s;
    } else {
        p->growUntil = 0;
        p->growRate = 0.0f;
        p->shrinkUntil = 0;
        p->shrinkRate = 0.0f;
    }
    if (g != 0) p->growRate = d.size / static_cast<float>(g);
    if (s != 0) p->shrinkRate = d.size / static_cast<float>(s);

    p->rotation = ParticleRandom(d.initialRotationMin, d.initialRotationMax);
    p->rotationChange = ParticleRandom(d.changeInRotationMin, d.changeInRotationMax);
    p->red = static_cast<float>(d.blendColorR);
    p->green = static_cast<float>(d.blendColorG);
    p->blue = static_cast<float>(d.blendColorB);
    p->alpha = StartAlpha(d.alpha);

    if (mAnimationPackage > 0) {
        p->frameIndex = mFirstFrame;
        p->frameStep = 1;
        void* frame = FrameBitmap(p->frameIndex);
        if (!frame) return 0;
        p->frameBitmap = frame;
    }
    return 1;
}

// Depth limits the generations: at depth 2 a death starts a system of depth 1, whose deaths start
// systems of depth 0, which start none. The budget is tested at its value before the decrement, so
// a budget of 3 allows three.
void TestParticleSystem::ReEmit(Particle* particle) {
    if (mReEmitDepth == 0) return;
    const int32_t before = mRemainingReEmissions;
    mRemainingReEmissions = before - 1;
    if (before > 0) EmitFromControlPoint(particle, mReEmitDepth - 1);
}

int TestParticleSystem::Update() {
    const ParticleSystemDefinition& d = gParticleDefinition;
    const float fts = Scene_FrameTimeScale();
    // Drawn once per call, so all particles share one size change, while the other rates are drawn
    // per particle.
    const float sizeChange = ParticleRandom(d.sizeRateMin, d.sizeRateMax);

    for (Particle* p = mAliveHead; p;) {
        Particle* next = p->next;

        p->acceleration.x += fts * ParticleRandom(d.changeInAccel[0], d.changeInAccel[1]);
        p->acceleration.y += fts * ParticleRandom(d.changeInAccel[2], d.changeInAccel[3]);
        p->acceleration.z += fts * ParticleRandom(d.changeInAccel[4], d.changeInAccel[5]);
        p->velocity.x += fts * ParticleRandom(d.changeInVelocity[0], d.changeInVelocity[1]);
        p->velocity.y += fts * ParticleRandom(d.changeInVelocity[2], d.changeInVelocity[3]);
        p->velocity.z += fts * ParticleRandom(d.changeInVelocity[4], d.changeInVelocity[5]);
        p->velocity.z -= d.gravity * fts;

        p->rotation += p->rotationChange;
        // Brings the angle to 0 or more and below 360: 725 becomes 5, -30 becomes 330. The last
        // test catches a tiny negative angle that rounds to exactly 360 when 360 is added.
        // Infinity is left out since fmod would turn it into NaN.
        if (std::isfinite(p->rotation)) {
            if (p->rotation >= 360.0f || p->rotation < 0.0f) p->rotation = std::fmod(p->rotation, 360.0f);
            if (p->rotation < 0.0f) p->rotation += 360.0f;
            if (p->rotation >= 360.0f) p->rotation -= 360.0f;
        }

        for (const ParticleControlPoint& cp : d.controlPoints) {
            if (!(cp.radius > 0.0f)) continue;
            const CVector3 delta = p->position - CVector3{cp.x, cp.y, cp.z};
            const float q = delta.LengthSquared();
            // q is the squared distance; requiring it above 0 avoids a division by zero for a
            // particle lying on the point. The push falls with the square of the distance:
            // strength 8 at distance 2 along x, with a time factor of 1, adds 8 / 4 = 2 to the x
            // velocity.
            if (q < cp.radius * cp.radius && q > 0.0f) {
                const float k = cp.strength / q * fts;
                const float length = std::sqrt(q);
                p->velocity.x += k * delta.x / length;
                p->velocity.y += k * delta.y / length;
                p->velocity.z -= k * delta.z / length;
            }
        }

        // The scaled change is cut to a whole number: a draw of 3 at time factor 0.5 adds 1, a
        // draw of 1 adds nothing.
        p->red += WholePart(
            static_cast<float>(ParticleRandomInt(d.blendColorMinChange[0], d.blendColorMaxChange[0])) * fts);
        p->green += WholePart(
            static_cast<float>(ParticleRandomInt(d.blendColorMinChange[1], d.blendColorMaxChange[1])) * fts);
        p->blue += WholePart(
            static_cast<float>(ParticleRandomInt(d.blendColorMinChange[2], d.blendColorMaxChange[2])) * fts);

        const float rate = ParticleRandom(d.alphaRateMin, d.alphaRateMax) * fts;
        // Clamping and whole steps keep alpha a whole number, so a fading particle reaches exactly
        // 0, which the equality test below needs. Alpha 3 with a rate of -3.4 gives 0; with -2.9
        // it gives 1.
        if (rate < 0.0f && -rate > p->alpha) {
            p->alpha = 0.0f;
        } else if (rate > 0.0f && rate > 255.0f - p->alpha) {
            p->alpha = 255.0f;
        } else {
            p->alpha += WholePart(rate);
        }

        if (p->alpha == 0.0f && mAlphaDeath) {
            // ReEmit reads the particle's position, so it runs before Kill. A replacement is left
            // to the Emit at the end of Update.
            ReEmit(p);
            Kill(p);
            p = next;
            continue;
        }

        p->width += fts * sizeChange;
        if (p->width < 0.0f) p->width = 0.0f;
        p->height += fts * sizeChange;
        if (p->height < 0.0f) p->height = 0.0f;

        const int32_t g = p->growUntil, s = p->shrinkUntil, a = p->age;
        int change = 0; // 1 grow, -1 shrink
        if (g != 0 && g <= s) {
            if (a < g) {
                change = 1;
            } else if (a < s) {
                change = -1;
            }
        } else if (s != 0) {
            if (a < s) {
                change = -1;
            } else if (a < g) {
                change = 1;
            }
        }
        if (change != 0) {
            const float step = change > 0 ? p->growRate : -p->shrinkRate;
            p->width = std::fmin(std::fmax(p->width + step, 0.0f), d.size);
            p->height = std::fmin(std::fmax(p->height + step, 0.0f), d.size);
        }

        if (p->frameBitmap) {
            p->frameTimer += static_cast<float>(ScenePlatform().frameTimeMs());
            const BitmapHeader* header = static_cast<const BitmapHeader*>(p->frameBitmap);
            // Advances at most one frame per update and restarts the timer at 0. A 40 ms frame
            // under 16 ms updates changes on the third, at 48.
            if (p->frameTimer > static_cast<float>(header->frameDurationMs)) {
                p->frameIndex += p->frameStep;
                if (p->frameIndex > mFrameCount - 1) {
                    // Mode 2 runs back and forth, other modes wrap to 0. Four frames show as 0 1 2
                    // 3 2 1 0 1, the turn landing on the neighbour so that the end frame does not
                    // repeat.
                    if (header->animationMode == 2) {
                        p->frameStep = -p->frameStep;
                        p->frameIndex = mFrameCount - 2;
                    } else {
                        p->frameIndex = 0;
                    }
                } else if (p->frameIndex < 0) {
                    p->frameStep = -p->frameStep;
                    p->frameIndex = 1;
                }
                void* frame = FrameBitmap(p->frameIndex);
                if (!frame) return 0;
                p->frameBitmap = frame;
                p->frameTimer = 0.0f;
            }
        }
        p = next;
    }

    ParticleSystem::Update();
    if (mAutoRespawnParticles && mFreeCount > 0) Emit(1);
    return 1;
}

int TestParticleSystem::Render() {
    if (mAliveCount <= 0) return 1;
    ScenePlatform().setBlendMode(mBlendMode >= 0 && mBlendMode <= 4 ? mBlendMode : 0);
    ParticleSystem::Render();
    IRenderState* state = Scene_Services().renderState;
    if (mGenerator) {
        if (state) state->SetColour(255.0f, 0.0f, 0.0f);
        mGenerator->Draw();
    }
    if (mContainer) {
        if (state) state->SetColour(0.0f, 255.0f, 0.0f);
        mContainer->Draw();
    }
    return 1;
}

int TestParticleSystem::OnParticleDeath(Particle* particle, float, float, float) {
    ReEmit(particle);
    Kill(particle);
    if (mAutoRespawnParticles) Emit(1);
    return 1;
}

int TestParticleSystem::OnParticleCollide(Particle* p, float nx, float ny, float nz) {
    const float n[3] = {nx, ny, nz};
    float* v[3] = {&p->velocity.x, &p->velocity.y, &p->velocity.z};
    float* a[3] = {&p->acceleration.x, &p->acceleration.y, &p->acceleration.z};
    for (int k = 0; k < 3; ++k) {
        // The magnitude times the normal points along the normal whatever the old sign, so a
        // second contact cannot turn it back. Normal z 1 turns -4 into 4; normal x 0.6 turns -5
        // into 3.
        if (std::fabs(n[k]) > 0.0f) {
            *v[k] = std::fabs(*v[k]) * n[k];
            *a[k] = std::fabs(*a[k]) * n[k];
        }
    }
    // A particle nearly at rest in z is removed, without re-emission. Gravity does not show in the
    // acceleration, as Update applies it straight to the velocity.
    if (std::fabs(p->velocity.z) < 0.5f && std::fabs(p->acceleration.z) < 0.05f) {
        Kill(p);
        if (mAutoRespawnParticles) Emit(1);
    }
    return 1;
}

int TestParticleSystem::EmitFromControlPoint(Particle* particle, int32_t depth) {
    const ParticleSystemDefinition& d = gParticleDefinition;
    TestParticleSystem* system = new TestParticleSystem(d.particleCount, d.generatorParams, d.generatorType,
                                                        d.containerParams, d.containerType);
    if (!system) return 0;
    // Overrides what the constructor took from the definition. Otherwise each new system would
    // start again at the full depth and the chain would not run out.
    if (depth >= 1) {
        system->mRemainingReEmissions = d.particleCount;
        system->mReEmitDepth = depth;
    } else {
        system->mRemainingReEmissions = 0;
        system->mReEmitDepth = 0;
    }
    const CVector3 at = particle ? particle->position : CVector3{0.0f, 0.0f, 0.0f};
    float params[kParticleDomainParams];
    MovedParams(d.generatorType, d.generatorParams, at, params);
    ParticleDomain* generator =
        ParticleDomain_Create(d.generatorType, params, system, ParticleGenerateCallback, nullptr, nullptr);
    MovedParams(d.containerType, d.containerParams, at, params);
    ParticleDomain* container =
        ParticleDomain_Create(d.containerType, params, nullptr, nullptr, system, ContainerCallback());
    // Until SetDomains this function has to delete the domains itself; the failure path after it
    // deletes just the system.
    if (!generator || !container) {
        // A system that never reaches the manager would never be updated or drawn.
        delete generator;
        delete container;
        delete system;
        return 0;
    }
    system->SetDomains(generator, container);
    // The constructor already reset the particles on the unmoved domains, so they are reset again
    // on the moved ones.
    system->ResetParticles(1);
    if (!ParticleSystemManager::Instance()->AddSystem(system)) {
        delete system;
        return 0;
    }
    return 1;
}
