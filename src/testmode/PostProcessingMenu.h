#pragma once

#include "testmode/TestMenu.h"

#include <cstdint>

class CPCHDRLighting;

// The post-processing menu: the HDR settings of the render interface (middle-grey key, bloom and
// star values, adaptation rate, four switches, the glare type, the bright-pass threshold and
// offset), changed in place and saved nowhere. Six depth-of-field lines carry no setting: the
// renderer keeps none.

// The chosen glare type, 0 to 11 (2 "NATURAL" at start); kept for the run.
extern int32_t GlareTypeIndex;
extern const char* const GlareTypeNames[12];

// The HDR lighting the menu edits: the application's render interface's, or one of the menu's
// own while there is none (the values then only show).
CPCHDRLighting* PostProcessingMenu_Lighting();

class PostProcessingMenu : public TestMenu {
public:
    static constexpr int kLines = 21;
    PostProcessingMenu();
};
