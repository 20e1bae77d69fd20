#pragma once

// The dynamic lights editor: picks one light of the current table's lighting rows, steps its
// colour, intensity and limit, shows its position, chooses how the table marks it (off, depth
// tested, seen through the scene) and writes the rows to "Lights.txt" or a template row per Dil
// instance to "LightsInit.txt". The selected light and the marker mode live in the table's light
// marker globals, so they are kept from one opening to the next.

#include "testmode/TestMenu.h"

class DynamicLightsMenu : public TestMenu {
public:
    enum Row : int {
        kMode,
        kNumber,
        kRed,
        kGreen,
        kBlue,
        kIntensity,
        kX,
        kY,
        kZ,
        kLimit,
        kInitFile,
        kSave,
    };

    DynamicLightsMenu();
    ~DynamicLightsMenu() override;
};

// The step of the limit at its current value: finer as the limit gets smaller.
float DynamicLights_LimitStep(float limit);
