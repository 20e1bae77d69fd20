/*
 * Drives the particle domains, the pooled particle system, its definition-driven subclass and
 * their manager, and checks results through public fields. Tests shape gParticleDefinition first
 * and then call NewTestSystem, because the constructor takes its counts, domains, alpha and life
 * from that global; control points are read from it again during Update. Domains report to free
 * functions, which leave their findings in gNormals and gGenerated. The manager is a singleton, so
 * the fixture empties it before and after a test. A system handed to the manager is left to it,
 * while one kept out of it is deleted by the test.
 */
#include "engine/Random.h"
#include "scene/ParticleSystem.h"
#include "scene/ParticleSystemDefinition.h"
#include "scene/ParticleSystemManager.h"
#include "scene/RenderServices.h"
#include "scene/TestParticleSystem.h"
#include "ScenePlatformRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace particle_system_test {

namespace rec = platform_recorder;

// Holds the vector a domain passes on a miss. It need not have unit length: the sphere case
// expects (0, -2, 0).
struct Normal {
    float x, y, z;
};
// Shared by the five domains under test, so it has to be cleared before a case for its size to
// count that case's callbacks.
std::vector<Normal> gNormals;
int gGenerated = 0;

// Goes in as the last constructor argument of a domain. It leaves the particle untouched, so what
// Contain answers is the domain's own result.
void RecordNormal(void*, Particle*, float x, float y, float z) {
    gNormals.push_back({x, y, z});
}
// Goes in as the third constructor argument of a domain, where it runs once per generated point.
void CountGenerated(void*, Particle*) {
    ++gGenerated;
}

// Zeroes the other fields, so a containment result can depend on nothing but the position.
Particle At(float x, float y, float z) {
    Particle p = {};
    p.position = {x, y, z};
    return p;
}

// Logs only the alpha and colour calls and silently answers 1 to the rest, which keeps the
// expected list in the draw test short.
class AlphaRecorder : public IRenderState {
public:
    // The comma operator logs first and then yields 1, whatever Log returns.
    int SetAlpha(uint8_t alpha) override { return rec::Log("SetAlpha %d", alpha), 1; }
    int SetAlphaFloat(float) override { return 1; }
    int RestoreAlpha() override { return rec::Log("RestoreAlpha"), 1; }
    int SetColour(float r, float g, float b) override { return rec::Log("SetColour %g %g %g", r, g, b), 1; }
    int EnableDepthWrite() override { return 1; }
    int DisableDepthWrite() override { return 1; }
    int DisableDepthTest() override { return 1; }
    int EnableDepthTest() override { return 1; }
    int SetWorldMatrix(const CMatrix4*) override { return 1; }
    int SetCullNone() override { return 1; }
    int SetCullBack() override { return 1; }
    // Not logged here, so the "blend" entries in the draw test's list come from the platform
    // recorder and not from this class.
    int SetBlendMode(int) override { return 1; }
    int SetAuxMatrix(const CMatrix4*) override { return 1; }
    int ResetUVOffset() override { return 1; }
    int SetUVOffset(float, float) override { return 1; }
    int SetObjectParam(float) override { return 1; }
};

// A definition with a box generator and a large box container around it.
void PlainDefinition(int32_t count) {
    ParticleSystemDefinition& d = gParticleDefinition;
    // Clearing first drops edits made by an earlier call, so a test can call this again with
    // another count.
    d = {};
    d.particleCount = count;
    d.generatorType = kDomainBox;
    // The order is min x, max x, min y, max y, then top z before bottom z. This generator spans -1
    // to 1 on the three axes, and the container's floor lies at z = -100.
    const float generator[6] = {-1, 1, -1, 1, 1, -1};
    const float container[6] = {-100, 100, -100, 100, 100, -100};
    for (int k = 0; k < 6; ++k) d.generatorParams[k] = generator[k], d.containerParams[k] = container[k];
    d.containerType = kDomainBox;
    d.alpha = 255.0f;
    d.size = 4.0f;
}

// Reads the global at the moment of the call, so edits to the definition must come before it. The
// caller must delete the result or add it to the manager.
TestParticleSystem* NewTestSystem() {
    const ParticleSystemDefinition& d = gParticleDefinition;
    return new TestParticleSystem(d.particleCount, d.generatorParams, d.generatorType, d.containerParams,
                                  d.containerType);
}

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec::Install();
        // A fixed seed makes the generated positions repeat from run to run.
        RandomSeed(12345);
        gNormals.clear();
        gGenerated = 0;
        // Systems left in the singleton would take up slots and upset the slot numbers and counts
        // that the tests expect.
        ParticleSystemManager::Instance()->DeleteAll();
        PlainDefinition(4);
    }
    void TearDown() override {
        ParticleSystemManager::Instance()->DeleteAll();
        gParticleDefinition = {};
        // The draw test registers a local AlphaRecorder, so its pointer must not stay in the
        // services for the next test.
        Scene_SetServices(SceneServices{});
        ScenePlatform_SetHooks(nullptr);
    }
};

TEST_F(ParticleSystemTest, DomainsGenerateFromTheSeededGenerator) {
    const float box[6] = {5, 1, 0, 10, 10, 0}; // minimum x above maximum x
    BoxParticleDomain domain(box, nullptr, CountGenerated, nullptr, nullptr);
    RandomSeed(99);
    Particle p = {};
    for (int k = 0; k < 20; ++k) {
        ASSERT_EQ(domain.Generate(&p), 1);
        // The inverted x range 5 to 1 yields 0, which lies outside both limits; it is neither
        // swapped nor clamped. ParticleRandom(3, 2) below shows the same rule.
        EXPECT_EQ(p.position.x, 0.0f);
        EXPECT_GE(p.position.y, 0.0f);
        EXPECT_LE(p.position.z, 10.0f);
    }
    EXPECT_EQ(gGenerated, 20);

    // The same seed gives the same points: U(a, b) = a + r (b - a) / 32767.
    const float line[7] = {0, 0, 0, 10, 20, 30, 1};
    LineParticleDomain segment(line, nullptr, nullptr, nullptr, nullptr);
    RandomSeed(7);
    segment.Generate(&p);
    // Seeding again with 7 replays the draw that Generate used. The check holds only while the
    // position along the line is the first number drawn: y = 0 + 20 * s, so a draw of 32767 would
    // give 20.
    RandomSeed(7);
    const float s = static_cast<float>(RandomNext()) / 32767.0f;
    EXPECT_FLOAT_EQ(p.position.y, 20.0f * s);
    EXPECT_EQ(ParticleRandom(3.0f, 2.0f), 0.0f);
    EXPECT_EQ(ParticleRandomInt(3, 2), 0);
    for (int k = 0; k < 100; ++k) {
        // Here b - a is 4294967295, which does not fit a signed 32-bit integer, so the width must
        // not be computed in one.
        const int32_t v = ParticleRandomInt(INT32_MIN, INT32_MAX);
        (void)v; // the whole range draws without overflow
        const int32_t w = ParticleRandomInt(-2, 2);
        EXPECT_GE(w, -2);
        EXPECT_LE(w, 2);
    }

    // Sphere and cylinder points stay inside their shapes.
    const float sphere[4] = {1, 2, 3, 5};
    SphereParticleDomain ball(sphere, nullptr, nullptr, nullptr, nullptr);
    // The order is base x, base y, base z, height, radius, so z runs from 10 to 14 within 2 of the
    // axis.
    const float cylinder[5] = {0, 0, 10, 4, 2};
    CylinderParticleDomain can(cylinder, nullptr, nullptr, nullptr, nullptr);
    for (int k = 0; k < 50; ++k) {
        ball.Generate(&p);
        // The radius is 5; the extra 0.0001 allows for float rounding.
        EXPECT_LE((p.position - CVector3{1, 2, 3}).Length(), 5.0001f);
        can.Generate(&p);
        EXPECT_GE(p.position.z, 10.0f);
        EXPECT_LE(p.position.z, 14.0f);
        EXPECT_LE(std::hypot(p.position.x, p.position.y), 2.0001f);
    }
}

TEST_F(ParticleSystemTest, DomainsContainAndReportInwardNormals) {
    const float box[6] = {0, 10, 0, 10, 10, 0};
    const float sphere[4] = {0, 0, 0, 2};
    const float cylinder[5] = {0, 0, 0, 5, 1};
    const float rect[5] = {0, 10, 0, 10, 3};
    const float line[7] = {0, 0, 0, 10, 10, 10, 1};
    BoxParticleDomain b(box, nullptr, nullptr, nullptr, RecordNormal);
    SphereParticleDomain s(sphere, nullptr, nullptr, nullptr, RecordNormal);
    CylinderParticleDomain c(cylinder, nullptr, nullptr, nullptr, RecordNormal);
    RectangleParticleDomain r(rect, nullptr, nullptr, nullptr, RecordNormal);
    LineParticleDomain l(line, nullptr, nullptr, nullptr, RecordNormal);
    // The normal n is compared only when inside is 0, so hits leave it empty.
    struct Case {
        ParticleDomain* domain;
        Particle p;
        int inside;
        Normal n;
    };
    // Boxes and rectangles give 1 or -1 per crossed side: (-1, 5, 11) is left of x = 0 and above z
    // = 10, hence (1, 0, -1). The sphere scales by distance: 4 from the centre with radius 2 gives
    // -4 / 2 = -2. A point off the line still reports, with a zero normal.
    Case cases[] = {
        {&b, At(0, 10, 5), 1, {}},                                      // on the faces
        {&b, At(-1, 5, 11), 0, {1, 0, -1}},                             // left and above
        {&s, At(0, 2, 0), 1, {}},                                       // on the surface
        {&s, At(0, 4, 0), 0, {0, -2, 0}},                               // -(p - c) / radius
        {&c, At(0, 0, 6), 0, {0, 0, -1}},                               // above the top
        {&c, At(2, 0, 1), 0, {-2, 0, 0}},                               // beyond the radius
        {&c, At(0.5f, 0, 0), 1, {}},        {&r, At(5, 5, 100), 1, {}}, // z is not tested
        {&r, At(11, -1, 3), 0, {-1, 1, 0}}, {&l, At(5, 5, 5), 1, {}},   {&l, At(5, 11, 5), 0, {0, 0, 0}},
    };
    for (Case& k : cases) {
        gNormals.clear();
        EXPECT_EQ(k.domain->Contain(&k.p), k.inside) << k.p.position.x << "," << k.p.position.y;
        if (k.inside) {
            EXPECT_TRUE(gNormals.empty());
        } else {
            // A point past two faces must still cause one callback carrying the combined normal.
            // The assertion also guards the indexing that follows.
            ASSERT_EQ(gNormals.size(), 1u);
            EXPECT_FLOAT_EQ(gNormals[0].x, k.n.x);
            EXPECT_FLOAT_EQ(gNormals[0].y, k.n.y);
            EXPECT_FLOAT_EQ(gNormals[0].z, k.n.z);
        }
    }
    // Comes after the cases because it moves c: the base goes from z = 0 to z = 3, while the
    // radius must not change.
    ASSERT_EQ(c.Translate(1, 2, 3), 1);
    EXPECT_EQ(c.mZ, 3.0f);
    EXPECT_EQ(c.mRadius, 1.0f);
    // A type without a domain class, or an unknown number, gives null, so callers have to check
    // the result.
    EXPECT_EQ(ParticleDomain_Create(kDomainDisc, box, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(ParticleDomain_Create(7, box, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_STREQ(b.GetClassName(), "ParticleDomain");
    EXPECT_EQ(b.GetClassId(), 41);
}

TEST_F(ParticleSystemTest, PoolListsResetEmitAndKill) {
    ParticleSystem system(5, 0);
    EXPECT_EQ(system.mFreeCount, 5);
    EXPECT_EQ(system.mVisible, 1);
    EXPECT_EQ(system.mType, 10);

    // Without a generator nothing is emitted.
    ASSERT_EQ(system.ResetParticles(0), 1);
    // Emit answers 1 even though nothing came alive, so its result is no count of emitted
    // particles.
    EXPECT_EQ(system.Emit(3), 1);
    EXPECT_EQ(system.mAliveCount, 0);

    const float box[6] = {0, 1, 0, 1, 1, 0};
    // The first four arguments describe the generator and the last four the container. A container
    // type that cannot be built leaves mContainer null without spoiling the generator.
    system.SetupDomains(nullptr, nullptr, box, kDomainBox, nullptr, nullptr, box, kDomainDisc);
    ParticleDomain* generator = system.mGenerator;
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(system.mContainer, nullptr); // a disc has no domain class
    // Null arguments keep the domains already set; they do not remove them.
    system.SetDomains(nullptr, nullptr);
    EXPECT_EQ(system.mGenerator, generator);

    // A generator without a generate callback leaves positions where they were.
    system.mParticles[2].position = {7, 8, 9};
    // Passing 1 brings the whole pool alive, with particle 0 at the head of the alive list.
    system.ResetParticles(1);
    EXPECT_EQ(system.mAliveCount, 5);
    EXPECT_EQ(system.mParticles[2].position.x, 7.0f);
    EXPECT_EQ(system.mAliveHead, &system.mParticles[0]);

    EXPECT_EQ(system.Kill(nullptr), 0);
    // The killed particle goes to the front of the free list, which makes it the next one to be
    // emitted.
    EXPECT_EQ(system.Kill(&system.mParticles[2]), 1);
    EXPECT_EQ(system.mAliveCount, 4);
    EXPECT_EQ(system.mFreeHead, &system.mParticles[2]);
    // Ten are asked for but one is free, so the count stops at the pool size of 5. The reused
    // particle 2 becomes the alive head, and its x drops from 7 into the generator's 0 to 1.
    EXPECT_EQ(system.Emit(10), 1);
    EXPECT_EQ(system.mAliveCount, 5);
    EXPECT_EQ(system.mAliveHead, &system.mParticles[2]);
    EXPECT_EQ(system.mParticles[2].alpha, 255.0f);
    EXPECT_LE(system.mParticles[2].position.x, 1.0f);

    // Passing 0 returns the pool to the free list. Kill must then refuse even a particle that
    // belongs to the pool, or the lists and counts would disagree.
    system.ResetParticles(0);
    EXPECT_EQ(system.Kill(&system.mParticles[0]), 0); // nothing alive
}

TEST_F(ParticleSystemTest, BaseUpdateMovesAgesAndKills) {
    ParticleSystem system(2, 0);
    // ResetParticles(1) makes particles alive even without a generator, whereas Emit needs one.
    system.ResetParticles(1);
    Particle& mortal = system.mParticles[0];
    Particle& immortal = system.mParticles[1];
    // A life of 1 sets a limit; the other particle keeps life 0, which means no limit.
    mortal.life = 1;
    mortal.velocity = {2, 0, 0};
    immortal.velocity = {0, 4, 0};
    immortal.acceleration = {0, 0, 2};
    system.mDragY = 0.5f;

    // One update is a step of 0.5. The position moves by the old velocity, 4 * 0.5 = 2, and only
    // then does drag take 4 * 0.5 * 0.5 = 1 off the speed.
    system.Update(); // accumulator 0.5: no tick
    EXPECT_EQ(mortal.age, 0);
    EXPECT_FLOAT_EQ(mortal.position.x, 1.0f);
    EXPECT_FLOAT_EQ(immortal.position.y, 2.0f);
    EXPECT_FLOAT_EQ(immortal.velocity.y, 3.0f); // 4 - 4 * 0.5 * 0.5
    EXPECT_FLOAT_EQ(immortal.velocity.z, 1.0f);
    EXPECT_FLOAT_EQ(immortal.previousPosition.y, 0.0f);
    system.Update(); // tick
    // Two half steps make one tick. Age now equals life and the particle still lives, since death
    // needs age > life.
    EXPECT_EQ(mortal.age, 1);
    system.Update();
    system.Update(); // second tick: age 2 > life 1
    EXPECT_EQ(system.mAliveCount, 1);
    EXPECT_EQ(system.mAliveHead, &immortal);
    for (int k = 0; k < 10; ++k) system.Update();
    EXPECT_EQ(immortal.age, 0); // life 0 never ages
}

TEST_F(ParticleSystemTest, ManagerHoldsSixtyFourSystems) {
    ParticleSystemManager* manager = ParticleSystemManager::Instance();
    EXPECT_EQ(manager->GetClassId(), 38);
    std::vector<ParticleSystem*> systems;
    for (int k = 0; k < 64; ++k) {
        systems.push_back(new ParticleSystem(1, 0));
        ASSERT_EQ(manager->AddSystem(systems.back()), 1) << k;
    }
    ParticleSystem* extra = new ParticleSystem(1, 0);
    // A full manager answers 0 and does not take the system, so the test still holds it and can
    // add it again below.
    EXPECT_EQ(manager->AddSystem(extra), 0);
    EXPECT_EQ(manager->mCount, 64);

    manager->RemoveSystem(systems[10]);
    EXPECT_EQ(manager->mCount, 63);
    EXPECT_EQ(manager->AddSystem(extra), 1);
    // The freed slot is filled again, and systems in other slots keep their places.
    EXPECT_EQ(manager->mSlots[10], extra);
    EXPECT_EQ(manager->RemoveSystem(nullptr), 1);

    // Plain ParticleSystem objects go too, although the method's name mentions test systems.
    ASSERT_EQ(manager->RemoveTestSystems(), 1);
    EXPECT_EQ(manager->mCount, 0);
    for (ParticleSystem* slot : manager->mSlots) EXPECT_EQ(slot, nullptr);
}

TEST_F(ParticleSystemTest, ManagerUpdateDestroysOrRespawnsEmptySystems) {
    ParticleSystemManager* manager = ParticleSystemManager::Instance();
    // A new system has no live particles, so the manager finds both of these empty at its first
    // Update.
    ParticleSystem* destructing = new ParticleSystem(2, 0);
    destructing->mAutoDestruct = 1;
    ParticleSystem* respawning = new ParticleSystem(3, 0);
    manager->AddSystem(destructing);
    manager->AddSystem(respawning);
    ASSERT_EQ(manager->Update(), 1);
    EXPECT_EQ(manager->mCount, 1);
    // The destroyed system's slot becomes null and the second system is not moved down into it.
    // The pointer destructing must not be used from here on.
    EXPECT_EQ(manager->mSlots[0], nullptr);
    // Without mAutoDestruct an empty system comes back with its full pool of 3.
    EXPECT_EQ(respawning->mAliveCount, 3);
}

TEST_F(ParticleSystemTest, DrawAllRestoresTheRenderState) {
    AlphaRecorder state;
    Scene_SetServices(SceneServices{&state, nullptr, nullptr, nullptr});
    ParticleSystemManager* manager = ParticleSystemManager::Instance();
    // With no systems, DrawAll must not touch the render state at all.
    manager->DrawAll();
    EXPECT_TRUE(rec::Take().empty());

    gParticleDefinition.blendMode = 2;
    TestParticleSystem* system = NewTestSystem();
    manager->AddSystem(system);
    manager->DrawAll();
    // The whole log is compared, so order matters too. Blend mode goes to 2 and back to 0, and
    // drawing ends with colour 128 128 128 and alpha 255 for whatever is drawn next.
    const std::vector<std::string> expected = {
        "SetAlpha 255",      "blend 2",      "SetAlpha 255", "RestoreAlpha",          "SetColour 255 0 0",
        "SetColour 0 255 0", "RestoreAlpha", "blend 0",      "SetColour 128 128 128", "SetAlpha 255"};
    EXPECT_EQ(rec::Take(), expected);
}

TEST_F(ParticleSystemTest, StartingAlphaIsHeldWithinAByte) {
    // Covers both limits and the fraction: 300.7 is capped at 255, 100.9 loses its fraction and
    // becomes 100, and -3 rises to 0.
    struct Case {
        float alpha, expected;
    };
    for (const Case& c :
         {Case{256.0f, 255.0f}, Case{300.7f, 255.0f}, Case{100.9f, 100.0f}, Case{-3.0f, 0.0f}}) {
        gParticleDefinition.alpha = c.alpha;
        TestParticleSystem* system = NewTestSystem();
        EXPECT_EQ(system->mParticles[0].alpha, c.expected) << c.alpha;
        delete system;
    }
}

TEST_F(ParticleSystemTest, AlphaFallsByTwoAndTheParticleDiesAtZero) {
    // With a single particle, an alive count of 0 means that p itself has died.
    PlainDefinition(1);
    // Equal limits take the randomness out of the rate: -4 over a half step is -2 per update.
    gParticleDefinition.alphaRateMin = gParticleDefinition.alphaRateMax = -4.0f;
    gParticleDefinition.alphaDeath = 1;
    TestParticleSystem* system = NewTestSystem();
    Particle* p = &system->mParticles[0];
    std::vector<float> alphas = {p->alpha};
    // The cap of 300 ends the loop if the particle never dies.
    while (system->mAliveCount > 0 && alphas.size() < 300) {
        system->Update();
        alphas.push_back(p->alpha);
    }
    // The list holds the starting 255 plus 128 updates: 127 updates leave 255 - 254 = 1, and the
    // 128th reaches 0 and kills.
    ASSERT_EQ(alphas.size(), 129u);
    EXPECT_EQ(alphas[1], 253.0f);
    EXPECT_EQ(alphas[127], 1.0f);
    EXPECT_EQ(alphas[128], 0.0f); // -2 exceeds what is left
    EXPECT_EQ(system->mFreeCount, 1);
    delete system;
}

TEST_F(ParticleSystemTest, LifeGrowAndShrinkFromTheDefinition) {
    gParticleDefinition.lifeMin = 10;
    gParticleDefinition.lifeMax = 5;
    gParticleDefinition.growFrames = 10;
    gParticleDefinition.shrinkFrames = 20;
    TestParticleSystem* system = NewTestSystem();
    const Particle& p = system->mParticles[0];
    EXPECT_EQ(p.life, 0); // a range with its minimum above its maximum
    EXPECT_EQ(p.growUntil, 10);
    // Shrinking follows growing, so it ends at 10 + 20 = 30. The rates are size over frames: 4 /
    // 10 = 0.4 and 4 / 20 = 0.2.
    EXPECT_EQ(p.shrinkUntil, 30);
    EXPECT_EQ(p.width, 0.0f);
    EXPECT_FLOAT_EQ(p.growRate, 0.4f);
    EXPECT_FLOAT_EQ(p.shrinkRate, 0.2f);
    system->Update();
    // The width gains the full rate of 0.4 in one update; unlike alpha, it is not halved by the
    // step.
    EXPECT_FLOAT_EQ(p.width, 0.4f); // growing while age < 10
    delete system;

    gParticleDefinition.growFrames = 0;
    gParticleDefinition.shrinkFrames = 8;
    gParticleDefinition.lifeMin = gParticleDefinition.lifeMax = 6;
    system = NewTestSystem();
    // Read through the new system, because p still refers to the deleted one. With life 6 below
    // shrink 8, growUntil is 8 + 0, and with no growth phase the width starts at the full 4.
    EXPECT_EQ(system->mParticles[0].growUntil, 8); // life within the shrink: s + g
    EXPECT_EQ(system->mParticles[0].shrinkUntil, 8);
    EXPECT_EQ(system->mParticles[0].width, 4.0f);
    delete system;
}

TEST_F(ParticleSystemTest, ControlPointsPushInXYAndPullInZ) {
    PlainDefinition(1);
    // A reference into the global definition, so changing the radius later reaches the system
    // already built.
    ParticleControlPoint& cp = gParticleDefinition.controlPoints[3];
    cp = {0.0f, 0.0f, 0.0f, 0.0f, 10.0f}; // radius 0: no effect
    TestParticleSystem* system = NewTestSystem();
    Particle& p = system->mParticles[0];
    p.position = {1.0f, 0.0f, 1.0f};
    // Zero motion means that any velocity seen afterwards comes from the control point alone.
    p.velocity = p.acceleration = {0, 0, 0};
    system->Update();
    EXPECT_EQ(p.velocity.x, 0.0f);

    cp.radius = 5.0f;
    p.position = {1.0f, 0.0f, 1.0f};
    p.velocity = {0, 0, 0};
    system->Update();
    // The squared distance from (1, 0, 1) to the point is 2. So 10 / 2 is the strength at that
    // distance, 0.5 the time step, and 1 / sqrt(2) the share of one axis, about 1.77 in all.
    const float k = 10.0f / 2.0f * 0.5f / std::sqrt(2.0f);
    EXPECT_NEAR(p.velocity.x, k, 1e-5f);
    EXPECT_NEAR(p.velocity.z, -k, 1e-5f);

    // A particle exactly on the point gets no push.
    p.position = {0, 0, 0};
    p.velocity = {0, 0, 0};
    system->Update();
    EXPECT_EQ(p.velocity.x, 0.0f);
    // At distance 0 a division by the distance would give NaN, which would then spread into the
    // position.
    EXPECT_FALSE(std::isnan(p.velocity.z));
    delete system;
}

TEST_F(ParticleSystemTest, BounceOnTheFloorPointsMotionBackIn) {
    gParticleDefinition.containerBounce = 1;
    TestParticleSystem* system = NewTestSystem();
    Particle& p = system->mParticles[0];
    p.velocity = {3.0f, -2.0f, -5.0f};
    p.acceleration = {1.0f, 1.0f, -1.0f};
    // (0, 0, 1) is the inward normal of the floor. Only the z parts of velocity and acceleration
    // turn to follow it; x and y keep their values, without damping.
    ASSERT_EQ(system->OnParticleCollide(&p, 0.0f, 0.0f, 1.0f), 1);
    EXPECT_EQ(p.velocity.z, 5.0f);
    EXPECT_EQ(p.acceleration.z, 1.0f);
    EXPECT_EQ(p.velocity.x, 3.0f);
    EXPECT_EQ(p.velocity.y, -2.0f);

    // Through the container: a particle below the floor is turned back, not killed.
    p.position = {0.0f, 0.0f, -150.0f};
    p.velocity = {0.0f, 0.0f, -20.0f};
    // Takes the whole path: Contain finds z = -150 below the floor at -100 and reports the inward
    // normal, and the system's collision handler reverses the speed.
    system->mContainer->Contain(&p);
    EXPECT_EQ(p.velocity.z, 20.0f);
    EXPECT_EQ(system->mAliveCount, 4);

    // At rest it dies.
    p.velocity = {0.0f, 0.0f, -0.1f};
    p.acceleration = {0.0f, 0.0f, 0.0f};
    // A speed of 0.1 with no acceleration counts as rest, so this bounce kills the particle and
    // the count drops from 4 to 3.
    system->OnParticleCollide(&p, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(system->mAliveCount, 3);
    delete system;
}

TEST_F(ParticleSystemTest, ReEmissionStartsSystemsUntilTheManagerIsFull) {
    ParticleSystemManager* manager = ParticleSystemManager::Instance();
    TestParticleSystem* system = NewTestSystem();
    manager->AddSystem(system);
    Particle& p = system->mParticles[0];
    p.position = {50.0f, 60.0f, 70.0f};
    // The second argument becomes the child's mReEmitDepth, and the child lands in the next slot,
    // 1.
    ASSERT_EQ(system->EmitFromControlPoint(&p, 2), 1);
    ASSERT_EQ(manager->mCount, 2);
    TestParticleSystem* child = static_cast<TestParticleSystem*>(manager->mSlots[1]);
    EXPECT_EQ(child->mReEmitDepth, 2);
    // The child starts with its own allowance, equal to its particle count of 4.
    EXPECT_EQ(child->mRemainingReEmissions, 4);
    const BoxParticleDomain* box = static_cast<const BoxParticleDomain*>(child->mGenerator);
    // The generator box of -1 to 1 is moved to the particle at (50, 60, 70): x from 49 to 51, y
    // from 59 to 61, z from 69 to 71.
    EXPECT_FLOAT_EQ(box->mMinX, 49.0f);
    EXPECT_FLOAT_EQ(box->mMaxY, 61.0f);
    EXPECT_FLOAT_EQ(box->mMinZ, 69.0f);
    EXPECT_GE(child->mParticles[0].position.x, 49.0f);

    while (manager->mCount < 64) manager->AddSystem(new ParticleSystem(1, 0));
    // With 64 systems present the re-emission fails and reports 0.
    EXPECT_EQ(system->EmitFromControlPoint(&p, 0), 0);

    // A domain type without a class ends it too.
    manager->DeleteAll();
    // Built before the container type changes, so only the child's creation fails. It is never
    // added to the manager and has to be deleted here.
    TestParticleSystem* lone = NewTestSystem();
    gParticleDefinition.containerType = kDomainPlane;
    EXPECT_EQ(lone->EmitFromControlPoint(&lone->mParticles[0], 0), 0);
    EXPECT_EQ(manager->mCount, 0);
    delete lone;
}

TEST_F(ParticleSystemTest, DyingParticlesReEmitOncePerParticleCount) {
    PlainDefinition(2);
    gParticleDefinition.reEmit = 1;
    gParticleDefinition.autoRespawnParticles = 1;
    ParticleSystemManager* manager = ParticleSystemManager::Instance();
    TestParticleSystem* system = NewTestSystem();
    manager->AddSystem(system);
    EXPECT_EQ(system->mRemainingReEmissions, 2);
    // Particles 0, 1 and 0 die in turn. The first two deaths use up the allowance of 2, while
    // respawning goes on after it is spent.
    for (int k = 0; k < 3; ++k) system->OnParticleDeath(&system->mParticles[k % 2], 0, 0, 0);
    EXPECT_EQ(manager->mCount, 3);     // two re-emissions, the third death starts none
    EXPECT_EQ(system->mAliveCount, 2); // each death emitted a new particle
    EXPECT_EQ(static_cast<TestParticleSystem*>(manager->mSlots[1])->mReEmitDepth, 0);
}

} // namespace particle_system_test
