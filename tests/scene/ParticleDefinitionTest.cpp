/*
 * Checks that particle system definitions survive being written as text and read back, and that
 * malformed ones are refused. Read stores a text in a temporary file, and ReadFile loads it and
 * passes the buffer to ParticleDef_Read, which frees it on success and leaves it to the caller on
 * failure. The writer takes its input from the global gParticleDefinition, while the reader fills
 * the definition it is given. Both also work with the global bitmap offset and selected control
 * point, so the fixture clears these around each test.
 */
#include "engine/CPCHeapManager.h"
#include "engine/FileIO.h"
#include "scene/ParticleDomain.h"
#include "scene/ParticleSystemDefinition.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace particle_definition_test {

class ParticleDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        CPCHeapManager::GetInstance();
        // Must come before the folders are made: their paths, like those used by the tests, are
        // relative to the temporary folder.
        dir.Enter();
        // mkdir creates a single level, so the parent has to exist before Dev/TestMode.
        ASSERT_EQ(mkdir("Dev", 0755), 0);
        ASSERT_EQ(mkdir("Dev/TestMode", 0755), 0);
        gParticleDefinition = {};
        gParticleBitmapOffset = 0;
        gParticleControlPoint = 0;
        SysFile_SetStarted(1);
    }
    void TearDown() override {
        gParticleDefinition = {};
        gParticleBitmapOffset = 0;
        gParticleControlPoint = 0;
    }

    // Reads a text through the file layer: the result, with the definition in def.
    int Read(const std::string& text, ParticleSystemDefinition* def) {
        dir.Write("def.txt", text);
        return ReadFile("def.txt", def);
    }
    // Gives -1 when the file cannot be loaded, which keeps a missing file apart from the 0 of a
    // refused definition.
    int ReadFile(const char* path, ParticleSystemDefinition* def) {
        char* buffer = nullptr;
        if (!LoadTextFile(path, &buffer)) return -1;
        const int result = ParticleDef_Read(def, &buffer);
        if (result) {
            EXPECT_EQ(buffer, nullptr); // freed by the reader
        } else {
            EXPECT_NE(buffer, nullptr); // stays with the caller
            FreeTextFile(&buffer);
        }
        return result;
    }

    TempDir dir;
};

const std::string kHeader = "ParticleSystemDefinition 1.0\n";

// A definition that uses every field.
void FillDefinition(ParticleSystemDefinition& d, int32_t generatorType, int32_t containerType) {
    // Clearing first gives known zeros to the fields not set below, so a reader that put something
    // there would be noticed wherever ExpectSame looks.
    d = {};
    d.particleCount = 250;
    d.generatorType = generatorType;
    d.containerType = containerType;
    for (int k = 0; k < 7; ++k) {
        d.generatorParams[k] = -3.5f + k;
        d.containerParams[k] = 20.25f * (k + 1);
    }
    d.alpha = 200.5f;
    d.size = 3.2f;
    d.alphaRateMin = -4.5f, d.alphaRateMax = -1.5f;
    d.sizeRateMin = 0.1f, d.sizeRateMax = 0.7f;
    d.lifeMin = 30, d.lifeMax = 90;
    d.transformType = 1;
    d.gravity = 0.25f;
    d.frictionX = 0.01f, d.frictionY = 0.02f, d.frictionZ = 0.03f;
    for (int k = 0; k < 6; ++k) {
        d.initialAccel[k] = 0.11f * (k + 1);
        d.initialVelocity[k] = -1.25f * (k + 1);
        d.changeInAccel[k] = 0.05f * k;
        d.changeInVelocity[k] = 2.5f - k;
    }
    // autoRespawnSystem is left at 0 on purpose. The later of the two system flags clears the
    // other when read, so a definition with both set could not come back unchanged.
    d.autoDestructSystem = 1;
    d.autoRespawnParticles = 1;
    d.alphaDeath = 1;
    d.interpolate = 1;
    d.reEmit = 2;
    for (int k = 0; k < 10; ++k) d.controlPoints[k] = {1.0f * k, -2.0f * k, 0.5f, 10.0f + k, -7.5f};
    d.growFrames = 12, d.shrinkFrames = 24;
    d.animationRsidNum = 55, d.animationTextureOffsetMin = 2, d.animationTextureOffsetMax = 9;
    d.initialRotationMin = -45.5f, d.initialRotationMax = 45.5f;
    d.changeInRotationMin = -1.5f, d.changeInRotationMax = 3.5f;
    d.blendMode = 3;
    d.blendColorR = 250, d.blendColorG = 128, d.blendColorB = 7;
    d.blendColorMinChange[0] = -3, d.blendColorMinChange[1] = -2, d.blendColorMinChange[2] = -1;
    d.blendColorMaxChange[0] = 1, d.blendColorMaxChange[1] = 2, d.blendColorMaxChange[2] = 3;
    d.renderFast = 1;
    d.containerBounce = 1;
}

// The writer's numbers have one or two decimals, cut rather than rounded.
constexpr float kOneDecimal = 0.1f;
// Cutting can lose almost a whole last digit: 0.03f is stored a little below 0.03 and may come
// back as 0.02. The extra 0.0001 leaves room for float rounding.
constexpr float kTwoDecimals = 0.0101f;

// paramCount holds the number of generator and container parameters to compare. FillDefinition
// sets all seven, but a shape's text has just its own: a box has six, so its seventh would not
// come back.
void ExpectSame(const ParticleSystemDefinition& a, const ParticleSystemDefinition& e, int paramCount[2]) {
    EXPECT_EQ(a.particleCount, e.particleCount);
    EXPECT_EQ(a.generatorType, e.generatorType);
    EXPECT_EQ(a.containerType, e.containerType);
    for (int k = 0; k < paramCount[0]; ++k)
        EXPECT_NEAR(a.generatorParams[k], e.generatorParams[k], kOneDecimal) << k;
    for (int k = 0; k < paramCount[1]; ++k)
        EXPECT_NEAR(a.containerParams[k], e.containerParams[k], kOneDecimal) << k;
    EXPECT_NEAR(a.alpha, e.alpha, kOneDecimal);
    EXPECT_NEAR(a.size, e.size, kOneDecimal);
    EXPECT_NEAR(a.alphaRateMin, e.alphaRateMin, kOneDecimal);
    EXPECT_NEAR(a.sizeRateMax, e.sizeRateMax, kOneDecimal);
    EXPECT_EQ(a.lifeMin, e.lifeMin);
    EXPECT_EQ(a.lifeMax, e.lifeMax);
    EXPECT_EQ(a.transformType, e.transformType);
    EXPECT_NEAR(a.gravity, e.gravity, kTwoDecimals);
    EXPECT_NEAR(a.frictionZ, e.frictionZ, kTwoDecimals);
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(a.initialAccel[k], e.initialAccel[k], kTwoDecimals) << k;
        EXPECT_NEAR(a.initialVelocity[k], e.initialVelocity[k], kTwoDecimals) << k;
        EXPECT_NEAR(a.changeInAccel[k], e.changeInAccel[k], kTwoDecimals) << k;
        EXPECT_NEAR(a.changeInVelocity[k], e.changeInVelocity[k], kTwoDecimals) << k;
    }
    EXPECT_EQ(a.autoDestructSystem, e.autoDestructSystem);
    EXPECT_EQ(a.autoRespawnSystem, e.autoRespawnSystem);
    EXPECT_EQ(a.autoRespawnParticles, e.autoRespawnParticles);
    EXPECT_EQ(a.alphaDeath, e.alphaDeath);
    EXPECT_EQ(a.interpolate, e.interpolate);
    EXPECT_EQ(a.reEmit, e.reEmit);
    for (int k = 0; k < 10; ++k) {
        EXPECT_NEAR(a.controlPoints[k].x, e.controlPoints[k].x, kOneDecimal) << k;
        EXPECT_NEAR(a.controlPoints[k].y, e.controlPoints[k].y, kOneDecimal) << k;
        EXPECT_NEAR(a.controlPoints[k].radius, e.controlPoints[k].radius, kOneDecimal) << k;
        EXPECT_NEAR(a.controlPoints[k].strength, e.controlPoints[k].strength, kOneDecimal) << k;
    }
    EXPECT_EQ(a.growFrames, e.growFrames);
    EXPECT_EQ(a.shrinkFrames, e.shrinkFrames);
    EXPECT_EQ(a.animationRsidNum, e.animationRsidNum);
    EXPECT_EQ(a.animationTextureOffsetMin, e.animationTextureOffsetMin);
    EXPECT_EQ(a.animationTextureOffsetMax, e.animationTextureOffsetMax);
    EXPECT_NEAR(a.initialRotationMin, e.initialRotationMin, kOneDecimal);
    EXPECT_NEAR(a.changeInRotationMax, e.changeInRotationMax, kOneDecimal);
    EXPECT_EQ(a.blendMode, e.blendMode);
    EXPECT_EQ(a.blendColorR, e.blendColorR);
    EXPECT_EQ(a.blendColorB, e.blendColorB);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a.blendColorMinChange[k], e.blendColorMinChange[k]);
        EXPECT_EQ(a.blendColorMaxChange[k], e.blendColorMaxChange[k]);
    }
    EXPECT_EQ(a.renderFast, e.renderFast);
    EXPECT_EQ(a.containerBounce, e.containerBounce);
}

TEST_F(ParticleDefinitionTest, WrittenDefinitionsReadBack) {
    struct Case {
        int32_t generator, container;
        int params[2];
    };
    // The last pair gives the parameter counts of the generator and container shapes, for instance
    // 6 for the box and 4 for the sphere.
    const Case cases[] = {
        {kDomainBox, kDomainSphere, {6, 4}},
        {kDomainCylinder, kDomainRect, {5, 5}},
        {kDomainLine, kDomainBox, {7, 6}},
    };
    int slot = 0;
    for (const Case& c : cases) {
        ParticleSystemDefinition written;
        FillDefinition(written, c.generator, c.container);
        gParticleDefinition = written;
        gParticleBitmapOffset = 7;
        ASSERT_EQ(ParticleDef_Write(slot), 1);
        // Slots 1 to 3 have numbered files and the others share the plain name. The loop uses 0, 2
        // and 4, so the last case also shows that an existing file is overwritten.
        const std::string path = slot >= 1 && slot <= 3
                                     ? "Dev/TestMode/TestSystem" + std::to_string(slot) + ".txt"
                                     : "Dev/TestMode/TestSystem.txt";
        EXPECT_EQ(dir.Read(path).rfind(kHeader, 0), 0u);

        // Set back to 0 so that the 7 found afterwards must come from the file. The resource
        // number is then 0x210000 + 7 = 0x210007.
        gParticleBitmapOffset = 0;
        ParticleSystemDefinition read;
        ASSERT_EQ(ReadFile(path.c_str(), &read), 1) << path;
        int params[2] = {c.params[0], c.params[1]};
        ExpectSame(read, written, params);
        EXPECT_EQ(read.bitmapRsid, 0x210007);
        EXPECT_EQ(gParticleBitmapOffset, 7);
        EXPECT_EQ(gParticleControlPoint, 9); // the last control point written
        slot += 2;
    }
}

TEST_F(ParticleDefinitionTest, BadFilesAndKeysAreRefused) {
    // Each text has one thing wrong: the header, a key or its equals sign, a shape name, a number
    // or a range. The box with a sphere radius shows that parameter keys must belong to the shape
    // chosen before them, and LIFE_MAX=4 after LIFE_MIN=5 shows that the limits are checked
    // against each other.
    const std::string cases[] = {
        "Particle 1.0\n",
        "ParticleSystemDefinition x\n",
        kHeader + "BOGUS=1\n",
        kHeader + "SIZE 5\n",
        kHeader + "=5\n",
        kHeader + "GENERATOR_TYPE=DISC\n",
        kHeader + "CONTAINER_TYPE=CONE\n",
        kHeader + "GENERATOR_TYPE=BOX\nGENERATOR_SPHERE_RADIUS=2\n",
        kHeader + "CONTAINER_TYPE=LINE\nCONTAINER_LINE_X1=abc\n",
        kHeader + "LIFE_MIN=5\nLIFE_MAX=4\n",
        kHeader + "CONTROLPOINT=0\n",
        kHeader + "CONTROLPOINT=11\n",
        kHeader + "CONTROLPOINT=3\nCONTROLPOINT_STRENGTH=strong\n",
        kHeader + "NUM_PARTICLES=-1\n",
        kHeader + "NUM_PARTICLES=100000\n",
        kHeader + "NUM_PARTICLES=lots\n",
        kHeader + "BITMAP_RSID_OFFSET=70000\n",
        kHeader + "ANIMATION_RSID_NUM=70000\n",
        kHeader + "ANIMATION_TEXTURE_OFFSET_MIN=-1\n",
        kHeader + "GROW_FRAMES=-2\n",
        kHeader + "ALPHA=abc\n",
        kHeader + "XFORM_TYPE=SIDEWAYS\n",
        kHeader + "BLEND_MODE=GLOW\n",
        kHeader + "CONTAINER_BOUNCE=x\n",
    };
    for (const std::string& text : cases) {
        ParticleSystemDefinition def;
        EXPECT_EQ(Read(text, &def), 0) << text;
    }
    // The index counts from 0 while the file counts from 1. The selection of 3 in the last
    // accepted control-point line leaves 2 here.
    EXPECT_EQ(gParticleControlPoint, 2); // refused selections leave the last good one
}

TEST_F(ParticleDefinitionTest, KeyRulesOfTheReader) {
    ParticleSystemDefinition def;
    // Lines starting with // or * and blank lines are passed over, spaces around keys and values
    // are ignored, and upper and lower case are alike in keys and in named values.
    ASSERT_EQ(Read(kHeader +
                       "// comment\n* another\n\n  num_particles = 12\nbitmap_RSID_Offset=-5\n"
                       "auto_Respawn_System = 1\nAUTO_DESTRUCT_SYSTEM=1\ngenerator_Type=rect\n"
                       "GENERATOR_RECT_Z=-2.5\nCONTROLPOINT=4\nCONTROLPOINT_X=1.5\nBLEND_MODE=additive\n"
                       "ALPHA=256\n",
                   &def),
              1);
    EXPECT_EQ(def.particleCount, 12);
    // A negative offset is raised to 0, whereas the 70000 in the test above makes the whole file
    // fail.
    EXPECT_EQ(def.bitmapRsid, 0x210000);
    EXPECT_EQ(gParticleBitmapOffset, 0);
    // Auto respawn was set first and auto destruct second, and the later flag clears the earlier.
    EXPECT_EQ(def.autoDestructSystem, 1);
    EXPECT_EQ(def.autoRespawnSystem, 0);
    EXPECT_EQ(def.generatorType, kDomainRect);
    // Z is the last of the rectangle's five parameters, hence index 4.
    EXPECT_FLOAT_EQ(def.generatorParams[4], -2.5f);
    EXPECT_FLOAT_EQ(def.controlPoints[3].x, 1.5f);
    EXPECT_EQ(def.blendMode, 1);
    EXPECT_FLOAT_EQ(def.alpha, 256.0f); // held within a byte when particles start

    // The reverse order leaves only auto respawn; control-point keys without a selection fill
    // the one selected last.
    ASSERT_EQ(Read(kHeader + "AUTO_DESTRUCT_SYSTEM=1\nAUTO_RESPAWN_SYSTEM=1\nCONTROLPOINT_RADIUS=2\n", &def),
              1);
    EXPECT_EQ(def.autoDestructSystem, 0);
    EXPECT_EQ(def.autoRespawnSystem, 1);
    EXPECT_FLOAT_EQ(def.controlPoints[3].radius, 2.0f);
    EXPECT_FLOAT_EQ(def.controlPoints[3].x, 0.0f); // the read began from a cleared definition
}

TEST_F(ParticleDefinitionTest, WriterRefusesDomainsWithoutParameterKeys) {
    // A refused definition leaves the old file whole.
    dir.Write("Dev/TestMode/TestSystem1.txt", kHeader + "num_Particles=3\n");
    gParticleDefinition.generatorType = kDomainDisc;
    // The definition is turned down before the file is touched. Opening it for writing first would
    // already have emptied it.
    EXPECT_EQ(ParticleDef_Write(1), 0);
    EXPECT_EQ(dir.Read("Dev/TestMode/TestSystem1.txt"), kHeader + "num_Particles=3\n");
    std::string text;
    // The formatter stops at the shape it has no parameter keys for and leaves the lines built so
    // far in text, so callers must go by its result and not by whether text is empty.
    EXPECT_FALSE(ParticleDef_Format(text));
    EXPECT_EQ(text, kHeader + "num_Particles=0\ngenerator_Type=DISC\n");
    gParticleDefinition.generatorType = kDomainBox;
    // The generator is valid by now, so the refusal comes from the container type, a number for
    // which there is no shape to write.
    gParticleDefinition.containerType = 9;
    EXPECT_EQ(ParticleDef_Write(3), 0);
    gParticleDefinition.containerType = kDomainBox;
    // A folder with the name of slot 0's file makes opening it for writing fail. Both shapes are
    // boxes here, so the definition itself is not the reason for the 0.
    ASSERT_EQ(mkdir("Dev/TestMode/TestSystem.txt", 0755), 0);
    EXPECT_EQ(ParticleDef_Write(0), 0); // cannot be opened
}

} // namespace particle_definition_test
