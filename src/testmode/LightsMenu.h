#pragma once

// The light-set editor: picks a light set of the lighting store and one of its five lights (three
// directional lights, the specular light, the ambient light), edits its colour, its alpha or
// shininess and its direction or position, turns the camera along a light or copies the camera
// into it, keeps one camera position to come back to, sets the balls' reflection and writes every
// set to "LightSets.txt". Every change goes straight into the lighting store.

#include "engine/Vector.h"
#include "testmode/TestMenu.h"

#include <cstdint>

// Kept from one opening of the editor to the next.
extern int32_t gLightSetIndex;
extern int32_t gLightNumber; // 0 to 2 lights 1 to 3, 3 the specular light, 4 the ambient light
extern int32_t gLightCameraLink;
extern CVector3 gSavedViewPosition;
extern int32_t gSavedViewValid;

class LightsMenu : public TestMenu {
public:
    LightsMenu();
};

GUIUserInterface* LightsMenu_Create(int argument);
