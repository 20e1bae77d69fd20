/*
 * Implements the shapes that start new particles and test moving ones. Generate writes a random
 * position into the particle and ends in Generated, which runs the generate callback. Contain
 * compares the position with the shape's bounds, builds a normal pointing back inwards and passes
 * it to Outside, which runs the collide callback. The domains never move a particle that has left;
 * the response belongs to the callback. ParticleDomain_Create picks the class from a type number.
 */
#include "scene/ParticleDomain.h"

#include "engine/Random.h"

#include <cmath>

namespace {

constexpr float kParticleDegToRad = 0.017453292f;

// Indexed by the domain type number, so the order must follow the enum. DISC and PLANE have names
// here although ParticleDomain_Create builds nothing for them.
const char* const kTypeNames[kDomainTypeCount] = {"BOX",   "SPHERE", "CYLINDER", "DISC",
                                                  "PLANE", "RECT",   "LINE"};

} // namespace

const char* ParticleDomain_TypeName(int32_t type) {
    return type >= 0 && type < kDomainTypeCount ? kTypeNames[type] : nullptr;
}

float ParticleRandom(float a, float b) {
    // Reversed bounds give 0, which may lie outside both of them.
    if (a > b) return 0.0f;
    const float r = static_cast<float>(RandomNext());
    // Both ends can be reached: for a = -2 and b = 2, r = 0 gives -2 and r = 32767 gives 2.
    return a + r * (b - a) / 32767.0f;
}

int32_t ParticleRandomInt(int32_t a, int32_t b) {
    if (a > b) return 0;
    // The 64-bit width keeps b - a + 1 from overflowing for far-apart bounds, and the check above
    // makes it at least 1, so the modulo never divides by zero. For 3 to 7 the range is 5, and a
    // draw of 13 gives 13 % 5 + 3 = 6.
    const int64_t range = static_cast<int64_t>(b) - a + 1;
    int64_t v = RandomNext() % range + a;
    if (v < a) v = a;
    if (v > b) v = b;
    return static_cast<int32_t>(v);
}

// ---- ParticleDomain ----

int ParticleDomain::Generated(Particle* particle) {
    // The position is already written at this point, so the callback can read or replace it.
    if (mGenerate) mGenerate(mGenerateContext, particle);
    return 1;
}

int ParticleDomain::Outside(Particle* particle, float nx, float ny, float nz) {
    if (mCollide) mCollide(mCollideContext, particle, nx, ny, nz);
    return 0;
}

// ---- Box ----

BoxParticleDomain::BoxParticleDomain(const float* p, void* gc, ParticleGenerateFn g, void* cc,
                                     ParticleCollideFn c)
    : ParticleDomain(gc, g, cc, c), mMinX(p[0]), mMaxX(p[1]), mMinY(p[2]), mMaxY(p[3]), mMaxZ(p[4]),
      mMinZ(p[5]) {}

int BoxParticleDomain::Generate(Particle* particle) {
    particle->position.x = ParticleRandom(mMinX, mMaxX);
    particle->position.y = ParticleRandom(mMinY, mMaxY);
    particle->position.z = ParticleRandom(mMinZ, mMaxZ);
    return Generated(particle);
}

int BoxParticleDomain::Contain(Particle* particle) {
    const CVector3& p = particle->position;
    // Each axis adds its own component, so past an edge or corner the normal isn't unit length:
    // left of mMinX and beyond mMaxY gives (1, -1, 0). A position exactly on a face counts as
    // inside.
    float n[3] = {0.0f, 0.0f, 0.0f};
    if (p.x < mMinX) n[0] = 1.0f;
    if (p.x > mMaxX) n[0] = -1.0f;
    if (p.y < mMinY) n[1] = 1.0f;
    if (p.y > mMaxY) n[1] = -1.0f;
    if (p.z < mMinZ) n[2] = 1.0f;
    if (p.z > mMaxZ) n[2] = -1.0f;
    if (n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f) return 1;
    return Outside(particle, n[0], n[1], n[2]);
}

int BoxParticleDomain::Translate(float dx, float dy, float dz) {
    mMinX += dx, mMaxX += dx, mMinY += dy, mMaxY += dy, mMinZ += dz, mMaxZ += dz;
    return 1;
}

// ---- Sphere ----

SphereParticleDomain::SphereParticleDomain(const float* p, void* gc, ParticleGenerateFn g, void* cc,
                                           ParticleCollideFn c)
    : ParticleDomain(gc, g, cc, c), mX(p[0]), mY(p[1]), mZ(p[2]), mRadius(p[3]) {}

int SphereParticleDomain::Generate(Particle* particle) {
    // The radius is drawn evenly, not by volume, so particles gather towards the centre.
    const float r = ParticleRandom(0.0f, mRadius);
    const float a = ParticleRandom(0.0f, 360.0f) * kParticleDegToRad;
    const float b = ParticleRandom(0.0f, 180.0f) * kParticleDegToRad;
    particle->position.x = mX + std::cos(b) * std::sin(a) * r;
    particle->position.y = mY + std::sin(b) * std::sin(a) * r;
    particle->position.z = mZ + std::cos(a) * r;
    return Generated(particle);
}

int SphereParticleDomain::Contain(Particle* particle) {
    const CVector3 d = particle->position - CVector3{mX, mY, mZ};
    if (d.LengthSquared() <= mRadius * mRadius) return 1;
    // The normal is the offset from the centre, reversed and divided by the radius, so it has
    // length 1 only at the surface. With radius 2, a particle 3 to the right of the centre gets
    // (-1.5, 0, 0).
    return Outside(particle, -d.x / mRadius, -d.y / mRadius, -d.z / mRadius);
}

int SphereParticleDomain::Translate(float dx, float dy, float dz) {
    mX += dx, mY += dy, mZ += dz;
    return 1;
}

// ---- Cylinder ----

CylinderParticleDomain::CylinderParticleDomain(const float* p, void* gc, ParticleGenerateFn g, void* cc,
                                               ParticleCollideFn c)
    : ParticleDomain(gc, g, cc, c), mX(p[0]), mY(p[1]), mZ(p[2]), mHeight(p[3]), mRadius(p[4]) {}

int CylinderParticleDomain::Generate(Particle* particle) {
    const float r = ParticleRandom(0.0f, mRadius);
    const float h = ParticleRandom(0.0f, mHeight);
    const float angle = ParticleRandom(0.0f, 360.0f) * kParticleDegToRad;
    particle->position.x = mX + std::cos(angle) * r;
    particle->position.y = mY + std::sin(angle) * r;
    particle->position.z = mZ + h;
    return Generated(particle);
}

int CylinderParticleDomain::Contain(Particle* particle) {
    const CVector3& p = particle->position;
    // The end caps and the side are tested separately and their components combine. For a base at
    // the origin, height 10 and radius 2, a particle at (3, 0, 12) gets (-1.5, 0, -1).
    float n[3] = {0.0f, 0.0f, 0.0f};
    bool outside = false;
    if (p.z < mZ) n[2] = 1.0f, outside = true;
    if (p.z > mZ + mHeight) n[2] = -1.0f, outside = true;
    const float dx = p.x - mX, dy = p.y - mY;
    if (dx * dx + dy * dy > mRadius * mRadius) {
        n[0] = -dx / mRadius;
        n[1] = -dy / mRadius;
        outside = true;
    }
    if (!outside) return 1;
    return Outside(particle, n[0], n[1], n[2]);
}

int CylinderParticleDomain::Translate(float dx, float dy, float dz) {
    mX += dx, mY += dy, mZ += dz;
    return 1;
}

// ---- Rectangle ----

RectangleParticleDomain::RectangleParticleDomain(const float* p, void* gc, ParticleGenerateFn g, void* cc,
                                                 ParticleCollideFn c)
    : ParticleDomain(gc, g, cc, c), mMinX(p[0]), mMaxX(p[1]), mMinY(p[2]), mMaxY(p[3]), mZ(p[4]) {}

int RectangleParticleDomain::Generate(Particle* particle) {
    particle->position.x = ParticleRandom(mMinX, mMaxX);
    particle->position.y = ParticleRandom(mMinY, mMaxY);
    particle->position.z = mZ;
    return Generated(particle);
}

int RectangleParticleDomain::Contain(Particle* particle) {
    const CVector3& p = particle->position;
    // Height above or below the rectangle isn't tested; z plays no part in the result.
    float nx = 0.0f, ny = 0.0f;
    if (p.x < mMinX) nx = 1.0f;
    if (p.x > mMaxX) nx = -1.0f;
    if (p.y < mMinY) ny = 1.0f;
    if (p.y > mMaxY) ny = -1.0f;
    if (nx == 0.0f && ny == 0.0f) return 1;
    return Outside(particle, nx, ny, 0.0f);
}

int RectangleParticleDomain::Translate(float dx, float dy, float dz) {
    mMinX += dx, mMaxX += dx, mMinY += dy, mMaxY += dy, mZ += dz;
    return 1;
}

// ---- Line ----

LineParticleDomain::LineParticleDomain(const float* p, void* gc, ParticleGenerateFn g, void* cc,
                                       ParticleCollideFn c)
    : ParticleDomain(gc, g, cc, c), mX1(p[0]), mY1(p[1]), mZ1(p[2]), mX2(p[3]), mY2(p[4]), mZ2(p[5]),
      mRadius(p[6]) {}

int LineParticleDomain::Generate(Particle* particle) {
    const float s = ParticleRandom(0.0f, 1.0f);
    particle->position = {mX1 + (mX2 - mX1) * s, mY1 + (mY2 - mY1) * s, mZ1 + (mZ2 - mZ1) * s};
    return Generated(particle);
}

int LineParticleDomain::Contain(Particle* particle) {
    const CVector3& p = particle->position;
    // Orders the two ends itself, because a line may run towards smaller coordinates. The test
    // covers the box spanned by the end points, and a particle outside it is reported with a zero
    // normal.
    auto between = [](float v, float a, float b) { return v >= std::fmin(a, b) && v <= std::fmax(a, b); };
    if (between(p.x, mX1, mX2) && between(p.y, mY1, mY2) && between(p.z, mZ1, mZ2)) return 1;
    return Outside(particle, 0.0f, 0.0f, 0.0f);
}

int LineParticleDomain::Translate(float dx, float dy, float dz) {
    mX1 += dx, mY1 += dy, mZ1 += dz, mX2 += dx, mY2 += dy, mZ2 += dz;
    return 1;
}

ParticleDomain* ParticleDomain_Create(int32_t type, const float* params, void* gc, ParticleGenerateFn g,
                                      void* cc, ParticleCollideFn c) {
    // The constructors read a fixed number of floats without a length check: 6 for a box, 4 for a
    // sphere, 5 for a cylinder or rectangle, 7 for a line. The values are copied, so the array may
    // go away afterwards; the caller owns the new domain.
    if (!params) return nullptr;
    switch (type) {
    case kDomainBox:
        return new BoxParticleDomain(params, gc, g, cc, c);
    case kDomainSphere:
        return new SphereParticleDomain(params, gc, g, cc, c);
    case kDomainCylinder:
        return new CylinderParticleDomain(params, gc, g, cc, c);
    case kDomainRect:
        return new RectangleParticleDomain(params, gc, g, cc, c);
    case kDomainLine:
        return new LineParticleDomain(params, gc, g, cc, c);
    default:
        return nullptr;
    }
}
