#pragma once

#include "scene/CStaticActor.h"
#include "testmode/TestMenu.h"

class CBoundingSphere;
class CPBTableObject;

// The camera trigger menu: places and sizes the four trigger spheres of the table's plunger-exit
// and camera-trigger objects with the sticks, and draws the sphere edited last.

// Draws the current trigger sphere; no model of its own.
class CameraTriggerActor : public CStaticActor {
public:
    int Render() override;
};

struct CameraTriggerState {
    CameraTriggerActor* actor;     // "TestCamTriggerActor", made on the first opening
    CPBTableObject* plungerExit;   // the last object of type 36, once found
    CPBTableObject* cameraTrigger; // the last object of type 37, once found
    CBoundingSphere* current;      // the sphere adjusted or shown last
};
extern CameraTriggerState CameraTriggers;

class CameraTriggerMenu : public TestMenu {
public:
    enum Row : int { kMoveCamera, kPlungerReturn, kPlungerExit, kCameraReturn, kCameraExit };
    CameraTriggerMenu();
    ~CameraTriggerMenu() override;
    int Update() override;
    int OnSelectionChanged(int direction) override;
};

// The sphere a line edits (kinds 1 to 4); null while its object is not found or has none.
CBoundingSphere* CameraTrigger_Sphere(int kind);
