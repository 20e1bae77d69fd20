/*
 * Edits one shared particle definition and plays it through a test system. Opening the root menu
 * loads the first definition file, and the lines then read and change the definition in place, so
 * loading another file shows in them without rebuilding the menu. RestartTestSystem is the step
 * that makes a running system out of the current values. The registration at the end ties the root
 * and its sub-menus to the ids that the menu lines open.
 */
#include "testmode/ParticleEditor.h"

#include "engine/FileIO.h"
#include "engine/ResourceArchive.h"
#include "scene/ParticleDomain.h"
#include "scene/ParticleSystemDefinition.h"
#include "scene/ParticleSystemManager.h"
#include "scene/TestParticleSystem.h"
#include "testmode/TestModeState.h"

#include <algorithm>

namespace particle_editor {

ParticleSystemDefinition& Def() {
    return gParticleDefinition;
}

// Reads a definition file into the current definition; the bitmap offset is part of what the
// read clears, and the bitmap follows the offset read.
int LoadDefinition(const char* path) {
    char* text = nullptr;
    // When the file cannot be loaded, the current definition and bitmap offset stay as they were.
    if (!LoadTextFile(path, &text) || !text) return 0;
    gParticleBitmapOffset = 0;
    const int ok = ParticleDef_Read(&Def(), &text);
    // The read was given the pointer's address, so the pointer is tested again before the text is
    // freed.
    if (text) FreeTextFile(&text);
    if (ok) Def().bitmapRsid = kParticleBitmapBase + gParticleBitmapOffset;
    return ok;
}

// ---- The animation lines: the package is either none (0) or the one animation package ----

const char* const kNoAnimation = "NO ANIMATION";

int32_t StepAnimationPackage(int32_t package, int direction) {
    // 64 bits keep a step from the largest int32_t from overflowing. Right from 0 gives 1, which
    // jumps to the package; left from the package gives one less, which falls to 0. A number above
    // the package steps down one at a time until it reaches it.
    const int64_t next = int64_t(package) + direction;
    if (direction > 0)
        return next == 1 || next >= kParticleAnimationPackage ? kParticleAnimationPackage : int32_t(next);
    return next < kParticleAnimationPackage ? 0 : int32_t(next);
}

TestCustomLine::Spec AnimationPackageLine() {
    return {"ANIMATION NUM :",
            [](int action) {
                if (action == kTestRight || action == kTestLeft)
                    Def().animationRsidNum =
                        StepAnimationPackage(Def().animationRsidNum, action == kTestRight ? 1 : -1);
                return 1;
            },
            [](GUITestModeItem& line) {
                if (Def().animationRsidNum == kParticleAnimationPackage)
                    line.Printf("ANIMATION NUM : %d", int(Def().animationRsidNum));
                else
                    line.Printf("%s", kNoAnimation);
            }};
}

// The first (last = false) or the last frame shown of the animation package. The first frame
// stays from 0 to the last; the last from the first to the package's last entry. While the
// package is not loaded its size is unknown and the last frame does not rise (it would fall
// below 0 otherwise, and a file with a negative frame cannot be read back).
TestCustomLine::Spec AnimationFrameLine(bool last) {
    return {last ? "   ANIMATION MAX OFFSET :" : "   ANIMATION MIN OFFSET :",
            [last](int action) {
                if (action != kTestRight && action != kTestLeft) return 1;
                ParticleSystemDefinition& d = Def();
                // A reference to the chosen field, so the assignments below write straight into
                // the definition.
                int32_t& value = last ? d.animationTextureOffsetMax : d.animationTextureOffsetMin;
                const int64_t v = value;
                if (!last) {
                    // The two frames cannot cross by stepping: with both at 3, the first frame
                    // does not rise and the last does not fall.
                    value = action == kTestRight
                                ? int32_t(std::min<int64_t>(v + 1, d.animationTextureOffsetMax))
                                : int32_t(std::max<int64_t>(v - 1, 0));
                } else if (action == kTestRight) {
                    // With 20 entries the last frame stops at 19. A count of 0 or less leaves it
                    // as it is.
                    const int count = GetPackageResourceCount(d.animationRsidNum);
                    if (count > 0) value = int32_t(std::min<int64_t>(v + 1, count - 1));
                } else {
                    value = int32_t(std::max<int64_t>(v - 1, d.animationTextureOffsetMin));
                }
                return 1;
            },
            [last](GUITestModeItem& line) {
                const ParticleSystemDefinition& d = Def();
                if (d.animationRsidNum < kParticleAnimationPackage)
                    line.Printf("%s", kNoAnimation);
                else if (last)
                    line.Printf("   ANIMATION MAX OFFSET : %d", int(d.animationTextureOffsetMax));
                else
                    line.Printf("   ANIMATION MIN OFFSET : %d", int(d.animationTextureOffsetMin));
            }};
}

// ---- The domain type lines: BOX, SPHERE, CYLINDER, RECT and LINE (DISC and PLANE have no
//      coordinates menu and are never offered) ----

int32_t StepDomainType(int32_t type, int direction) {
    // Past LINE the type wraps to BOX, and below 0 it wraps to LINE. A step that lands on a
    // skipped type goes on to RECT when rising and to CYLINDER when falling. The range tests also
    // bring back a type that was already outside the range.
    if (direction > 0) {
        type = type + 1;
        if (type == kDomainDisc || type == kDomainPlane) type = kDomainRect;
        if (type > kDomainLine || type < 0) type = kDomainBox;
    } else {
        type = type - 1;
        if (type == kDomainDisc || type == kDomainPlane) type = kDomainCylinder;
        if (type < 0 || type > kDomainLine) type = kDomainLine;
    }
    return type;
}

// Stepping the type clears that domain's parameters.
TestCustomLine::Spec DomainTypeLine(int container) {
    return {container ? "CONTAINER DOMAIN TYPE:" : "GENERATOR DOMAIN TYPE:",
            [container](int action) {
                if (action != kTestRight && action != kTestLeft) return 1;
                ParticleSystemDefinition& d = Def();
                int32_t& type = container ? d.containerType : d.generatorType;
                float* params = container ? d.containerParams : d.generatorParams;
                // The coordinates are lost for good: stepping the type forward and back again
                // gives the same shape with all parameters at 0.
                std::fill(params, params + kParticleDomainParams, 0.0f);
                type = StepDomainType(type, action == kTestRight ? 1 : -1);
                return 1;
            },
            [container](GUITestModeItem& line) {
                // A type without a name gives null, which must not reach the %s.
                const char* name = ParticleDomain_TypeName(ParticleEditor_DomainType(container));
                line.Printf("%s DOMAIN TYPE: %s", container ? "CONTAINER" : "GENERATOR",
                            name ? name : "UNKNOWN");
            }};
}

// Chooses the domain the coordinates menu edits, then opens it.
TestActionLine::Spec CoordinatesEntry(int container) {
    return {container ? "CONTAINER DOMAIN COORDS" : "GENERATOR DOMAIN COORDS", [container] {
                // The choice is stored before the event is sent, so it is in place when the menu
                // opens. Ids 2 and 3 are both registered to CoordinatesMenu.
                gTestModeState.editedDomain = container;
                return TestMode_SendMenuEvent(container ? 3 : 2);
            }};
}

// The registry takes factories with an int parameter. This one drops the argument for menus that
// need none, while MakeWith passes it on, so one class can serve several ids.
template <class Menu> GUIUserInterface* Make(int) {
    return new Menu();
}
template <class Menu> GUIUserInterface* MakeWith(int argument) {
    return new Menu(argument);
}

} // namespace particle_editor

// ---- The editor's state ----

void RestartTestSystem() {
    ParticleSystemManager* manager = ParticleSystemManager::Instance();
    // The old test systems go first, so that the new one replaces them and can use the places they
    // held.
    manager->RemoveTestSystems();
    const ParticleSystemDefinition& d = gParticleDefinition;
    // The system is built from the definition as it stands, saved or not. Once AddSystem accepts
    // it the manager holds it; on a refusal it is still owned here and must be deleted.
    auto* system = new TestParticleSystem(d.particleCount, d.generatorParams, d.generatorType,
                                          d.containerParams, d.containerType);
    // All 64 places held by other systems: the new one is not kept anywhere.
    if (system && !manager->AddSystem(system)) delete system;
}

void ParticleEditor_InitState() {
    // Opening the root menu runs this, so it returns to the first file, and edits that were not
    // saved are replaced when that file can be read.
    gTestModeState.testSystemNumber = 0;
    gTestModeState.particleBitmapCount = GetPackageResourceCount(kParticleBitmapPackage);
    particle_editor::LoadDefinition(ParticleDef_Path(0));
}

int ParticleEditor_LoadSystem() {
    return particle_editor::LoadDefinition(ParticleDef_Path(gTestModeState.testSystemNumber));
}

int ParticleEditor_DomainType(int container) {
    return container ? gParticleDefinition.containerType : gParticleDefinition.generatorType;
}

// ---- The root ----

ParticlesMenu::ParticlesMenu() {
    using namespace particle_editor;
    // Has to run before the lines are added, so that they start from the loaded definition and a
    // known bitmap count.
    ParticleEditor_InitState();
    ParticleSystemDefinition& d = Def();

    // The comma drops the load's result: the line answers 1 even when the file could not be read.
    Add<TestActionLine>(
        TestActionLine::Spec{"LOAD SYSTEM", [] { return ParticleEditor_LoadSystem(), 1; }, nullptr, true});
    Add<TestActionLine>(ParticleLines_Start());
    // Stepping the number only selects a file and loads nothing. LOAD and SAVE both use it, so
    // changing it between the two writes the current definition to another file.
    TestIntLine::Spec number{"PARTICLE SYSTEM NUM : %d",
                             [] { return gTestModeState.testSystemNumber; },
                             [](int32_t v) { gTestModeState.testSystemNumber = v; },
                             1,
                             0,
                             kTestSystemFiles - 1};
    // File 0 is shown as system 1, and the last file as kTestSystemFiles.
    number.shown = [](int32_t v) { return v + 1; };
    Add<TestIntLine>(number);
    Add<TestCustomLine>(AnimationPackageLine());
    Add<TestCustomLine>(AnimationFrameLine(false));
    Add<TestCustomLine>(AnimationFrameLine(true));
    Add<TestIntLine>(ParticleLines_Bitmap());
    // The line gets a pointer into the global definition, which outlives the menu; a load rewrites
    // the same field in place.
    Add<TestIntLine>(ParticleLines_Int("NUM PARTICLES: %d", &d.particleCount, 1, 500));
    // Throughout this menu 0 stands for the generator domain and 1 for the container domain.
    Add<TestCustomLine>(DomainTypeLine(0));
    Add<TestActionLine>(CoordinatesEntry(0));
    Add<TestCustomLine>(DomainTypeLine(1));
    Add<TestActionLine>(CoordinatesEntry(1));
    TestToggleLine::Spec bounce{"CONTAINER TYPE: %s",
                                [] { return Def().containerBounce; },
                                [](int v) { Def().containerBounce = v; },
                                "BOUNCE",
                                "KILL",
                                TestToggleLine::kEitherSwitches};
    // Accept on this line starts the test system afresh from the current definition.
    bounce.accept = [](int) { return RestartTestSystem(), 1; };
    Add<TestToggleLine>(bounce);
    Add<TestSubMenuLine>("PARTICLE CONTROL POINTS", 4);
    Add<TestSubMenuLine>("PARTICLE MOVEMENT", 5);
    Add<TestSubMenuLine>("PARTICLE COLOR", 10);
    Add<TestSubMenuLine>("PARTICLE PROPERTIES", 11);
    Add<TestActionLine>(ParticleLines_Kill());
    // The path is asked for through a closure, so it follows the system number and is not fixed
    // when the menu is built.
    Add<TestFileLine>(TestFileLine::Spec{"SAVE SYSTEM",
                                         [] { return ParticleDef_Path(gTestModeState.testSystemNumber); },
                                         [](std::string& bytes) { return ParticleDef_Format(bytes); }});
    Finish();
}

void TestMode_RegisterParticleMenus() {
    using namespace particle_editor;
    // These ids have to agree with the numbers given to the sub-menu lines and to
    // TestMode_SendMenuEvent.
    TestMode_RegisterMenu(1, Make<ParticlesMenu>);
    TestMode_RegisterMenu(2, MakeWith<CoordinatesMenu>);
    TestMode_RegisterMenu(3, MakeWith<CoordinatesMenu>);
    TestMode_RegisterMenu(4, Make<ParticleControlPointMenu>);
    TestMode_RegisterMenu(5, Make<MainMotionMenu>);
    // Four ids share one class, and the argument handed to the constructor is what can tell them
    // apart.
    for (int id = 6; id <= 9; ++id) TestMode_RegisterMenu(id, MakeWith<PMotionMenu>);
    TestMode_RegisterMenu(10, Make<PColorMenu>);
    TestMode_RegisterMenu(11, Make<ParticlePropertiesMenu>);
}
