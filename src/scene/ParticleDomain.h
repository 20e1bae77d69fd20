#pragma once

#include "engine/CObject.h"
#include "engine/Vector.h"

#include <cstdint>

// One particle of a system's fixed pool. A particle is either in the system's alive list or in
// its free list.
struct Particle {
    Particle* next;
    Particle* prev;
    CVector3 position;
    float width, height;
    float red, green, blue, alpha; // 0 to 255
    CVector3 previousPosition;     // the position before the last move
    CVector3 velocity;
    CVector3 acceleration;
    int32_t life;      // age ticks the particle lives; 0 or less: unlimited
    void* frameBitmap; // the current animation frame (bitmap resource data)
    int32_t age;       // age ticks lived
    int32_t growUntil;
    float growRate;
    int32_t shrinkUntil;
    float shrinkRate;
    float rotation, rotationChange; // degrees
    int32_t frameIndex, frameStep;
    float frameTimer; // milliseconds
};

// Called after a domain has placed a new particle.
using ParticleGenerateFn = void (*)(void* context, Particle* particle);
// Called for a particle outside a domain, with the normal that points back into it.
using ParticleCollideFn = void (*)(void* context, Particle* particle, float nx, float ny, float nz);

// Domain type numbers (names of the definition files). "DISC" and "PLANE" have no domain class.
enum : int32_t {
    kDomainBox = 0,
    kDomainSphere = 1,
    kDomainCylinder = 2,
    kDomainDisc = 3,
    kDomainPlane = 4,
    kDomainRect = 5,
    kDomainLine = 6,
};
constexpr int32_t kDomainTypeCount = 7;
// "BOX", "SPHERE", "CYLINDER", "DISC", "PLANE", "RECT", "LINE"; null outside 0..6.
const char* ParticleDomain_TypeName(int32_t type);

// U(a, b): a + r (b - a) / 32767 with r from the engine's 15-bit generator; 0 when a > b.
float ParticleRandom(float a, float b);
// I(a, b): a whole number in [a, b] drawn as (r mod (b - a + 1)) + a; 0 when a > b.
int32_t ParticleRandomInt(int32_t a, int32_t b);

// A shape that places new particles (generator) or tests moving ones (container).
class ParticleDomain : public CObject {
public:
    ParticleDomain(void* generateContext, ParticleGenerateFn generate, void* collideContext,
                   ParticleCollideFn collide)
        : mGenerateContext(generateContext), mGenerate(generate), mCollideContext(collideContext),
          mCollide(collide) {}

    const char* GetClassName() const override { return "ParticleDomain"; }
    int GetClassId() const override { return 41; }
    // Draws nothing. Returns 1.
    virtual int Draw() { return 1; }
    // Places the particle at a random point of the shape, then calls the generate callback.
    virtual int Generate(Particle* particle) = 0;
    // 1 when the particle lies inside; else 0 after calling the collide callback.
    virtual int Contain(Particle* particle) = 0;
    // Moves the shape (radius, height and line radius stay). Returns 1.
    virtual int Translate(float dx, float dy, float dz) = 0;

    void* mGenerateContext;
    ParticleGenerateFn mGenerate;
    void* mCollideContext;
    ParticleCollideFn mCollide;

protected:
    int Generated(Particle* particle);
    int Outside(Particle* particle, float nx, float ny, float nz);
};

// Parameters: minimum x, maximum x, minimum y, maximum y, maximum z, minimum z.
class BoxParticleDomain : public ParticleDomain {
public:
    BoxParticleDomain(const float* params, void* gc, ParticleGenerateFn g, void* cc, ParticleCollideFn c);
    int Generate(Particle* particle) override;
    int Contain(Particle* particle) override;
    int Translate(float dx, float dy, float dz) override;
    float mMinX, mMaxX, mMinY, mMaxY, mMaxZ, mMinZ;
};

// Parameters: centre x, y, z, radius.
class SphereParticleDomain : public ParticleDomain {
public:
    SphereParticleDomain(const float* params, void* gc, ParticleGenerateFn g, void* cc, ParticleCollideFn c);
    int Generate(Particle* particle) override;
    int Contain(Particle* particle) override;
    int Translate(float dx, float dy, float dz) override;
    float mX, mY, mZ, mRadius;
};

// Parameters: base centre x, y, z, height, radius; the axis points along +z from the base.
class CylinderParticleDomain : public ParticleDomain {
public:
    CylinderParticleDomain(const float* params, void* gc, ParticleGenerateFn g, void* cc,
                           ParticleCollideFn c);
    int Generate(Particle* particle) override;
    int Contain(Particle* particle) override;
    int Translate(float dx, float dy, float dz) override;
    float mX, mY, mZ, mHeight, mRadius;
};

// Parameters: minimum x, maximum x, minimum y, maximum y, z.
class RectangleParticleDomain : public ParticleDomain {
public:
    RectangleParticleDomain(const float* params, void* gc, ParticleGenerateFn g, void* cc,
                            ParticleCollideFn c);
    int Generate(Particle* particle) override;
    int Contain(Particle* particle) override;
    int Translate(float dx, float dy, float dz) override;
    float mMinX, mMaxX, mMinY, mMaxY, mZ;
};

// Parameters: start x, y, z, end x, y, z, radius (kept, not used).
class LineParticleDomain : public ParticleDomain {
public:
    LineParticleDomain(const float* params, void* gc, ParticleGenerateFn g, void* cc, ParticleCollideFn c);
    int Generate(Particle* particle) override;
    int Contain(Particle* particle) override;
    int Translate(float dx, float dy, float dz) override;
    float mX1, mY1, mZ1, mX2, mY2, mZ2, mRadius;
};

// A new domain of the type from its parameter array; null for a type without a domain class.
ParticleDomain* ParticleDomain_Create(int32_t type, const float* params, void* generateContext,
                                      ParticleGenerateFn generate, void* collideContext,
                                      ParticleCollideFn collide);
