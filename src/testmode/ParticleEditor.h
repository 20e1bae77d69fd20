#pragma once

// The particle editor: loads a test particle system definition from one of four files, changes
// it in its menus, runs it in the game as a test system, removes the running test systems and
// saves the definition back. Every menu edits the one current definition; the test systems that
// are started go on running when the editor closes, until they are killed, restarted or the test
// mode ends.
//
// Menus, by test-menu event: 1 the editor's root, 2 and 3 the generator's and the container's
// domain coordinates, 4 the control points, 5 the motion menu with its four range menus (6 to 9),
// 10 the colours, 11 the particle properties.

#include "testmode/TestLines.h"

#include <cstdint>

// The number of test system files.
constexpr int32_t kTestSystemFiles = 4;
// The packages the editor offers: the particle bitmaps and the one animation package (global
// resource indices).
constexpr int32_t kParticleBitmapPackage = 33;
constexpr int32_t kParticleAnimationPackage = 31;

// Every running test system is removed and a new one is built from the current definition.
void RestartTestSystem();
// Run when the editor's root opens: the first test system file, the bitmap count, and the
// definition read from "Dev\TestMode\TestSystem.txt".
void ParticleEditor_InitState();
// Reads the file of the chosen test system into the definition: 1, or 0 when the file cannot be
// read (the definition keeps its values) or does not parse (it holds what was read before the
// error). Running test systems are not restarted.
int ParticleEditor_LoadSystem();
// The domain type the coordinates menu of event 2 (0: the generator's) or 3 (1: the
// container's) is built for.
int ParticleEditor_DomainType(int container);

// The editor's root: load, start, the test system number, the animation package and its frames,
// the bitmap, the particle count, the two domain types, the container behaviour, the sub menus,
// kill and save.
class ParticlesMenu : public TestMenu {
public:
    static constexpr int kLines = 19;
    ParticlesMenu();
};

// The appearance and life of the particles: bitmap, alpha and size with their rates, life, grow
// and shrink, transform, flags, re-emission and rotation; start and kill lines at both ends.
class ParticlePropertiesMenu : public TestMenu {
public:
    static constexpr int kLines = 23;
    ParticlePropertiesMenu();
};

// The parameters of one domain of the type given (BOX, SPHERE, CYLINDER, RECT or LINE); which
// domain is edited follows the editor's choice made when the menu was opened.
class CoordinatesMenu : public TestMenu {
public:
    explicit CoordinatesMenu(int32_t domainType);
};

// One of the ten control points, chosen by number, with its centre, radius and strength.
class ParticleControlPointMenu : public TestMenu {
public:
    ParticleControlPointMenu();
};

// The blend mode, the start colour and the per-channel range of the colour change.
class PColorMenu : public TestMenu {
public:
    PColorMenu();
};

// Gravity, friction per axis and the four entries of the range menus.
class MainMotionMenu : public TestMenu {
public:
    MainMotionMenu();
};

// The per-axis ranges of one motion quantity: 0 change in acceleration, 1 initial acceleration,
// 2 change in velocity, 3 initial velocity.
class PMotionMenu : public TestMenu {
public:
    explicit PMotionMenu(int32_t variant);
};

// Lines the editor's menus share.
// "START SYSTEM": restarts the test system; "KILL SYSTEMS": removes the running test systems.
TestActionLine::Spec ParticleLines_Start();
TestActionLine::Spec ParticleLines_Kill();
// "BITMAP NUM: %d": the particle bitmap, shown from 1, within the bitmap package's entries (it
// stays on the first while the package is not loaded); accept restarts the test system.
TestIntLine::Spec ParticleLines_Bitmap();
// A whole number or a float of the definition: steps of 1 or 0.1, a step past one end lands on
// the other, accept sets 0 (even below the minimum).
TestIntLine::Spec ParticleLines_Int(const char* format, int32_t* field, int32_t min, int32_t max);
TestFloatLine::Spec ParticleLines_Float(const char* format, float* field, float min, float max);

// Registers the editor's menus with their test-menu events.
void TestMode_RegisterParticleMenus();
