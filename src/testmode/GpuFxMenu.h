#pragma once

#include "testmode/TestMenu.h"

#include <cstdint>

// The GPU effects menu: the renderer's post-processing and lighting parameters (the colour
// vectors of the final composite, the light scales, the surface-lighting adjustments, the
// environment debug view and the tone-map gamma), each line writing straight into the parameter
// store. Nothing is loaded or saved.

// How a line steps and prints: 0 by 0.01 with two decimals, 1 by an adaptive step with six
// decimals, 2 by one as a whole number.
enum GpuFxMode : int32_t { kGpuFxHundredths = 0, kGpuFxAdaptive = 1, kGpuFxWhole = 2 };

// Reads the parameter, steps it for action 2 or 3, clamps it into [minimum, maximum], writes it
// back (every call), applies the light adjustment and formats "label: value" into text. 1.
int GPUFx_AdjustParam(int action, char* text, int textSize, const char* label, int32_t param, float minimum,
                      float maximum, int32_t mode);
// The adaptive step from v for an increase (direction 1) or a decrease (-1).
float GPUFx_AdaptiveStep(float v, int direction);

class CGPUFxMenu : public TestMenu {
public:
    static constexpr int kLines = 27;
    CGPUFxMenu();
};
