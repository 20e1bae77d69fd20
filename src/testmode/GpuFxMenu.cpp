/*
 * Shows the renderer's effect parameters as a fixed table of lines and steps them in place. The
 * constructor makes one line per table row, and a line passes its row to GPUFx_AdjustParam, which
 * reads the value, changes it, stores it and rewrites the line's text. The menu holds no values of
 * its own, so what it prints comes from the parameter store at the time of the action.
 */
#include "testmode/GpuFxMenu.h"

#include "engine/Str.h"
#include "platform/PostFx.h"

namespace gpu_fx_menu {

struct Row {
    const char* made;  // the text the line is made with
    const char* label; // the label shown before the value; null on a heading
    int32_t param;
    float minimum, maximum;
    int32_t mode;
};

// Rows are in display order, and param, not the position, picks the parameter: 22 stands before
// 21. kLines has to equal the number of rows, since a larger value would leave zeroed rows at the
// end, with a null text and param 0.
const Row kRows[CGPUFxMenu::kLines] = {
    {"***GPU FX MENU***", nullptr, -1, 0, 0, 0},
    {"GSource 0:", "GScale 0", 0, 0, 16, kGpuFxHundredths},
    {"CSource 0:", "Source 0", 1, 0, 16, kGpuFxHundredths},
    {"Bright 0:", "Bright 0", 2, 0, 16, kGpuFxHundredths},
    {"Bright 3:", "Bright 3", 3, 0, 16, kGpuFxHundredths},
    {"Threshold R:", "Threshold R", 4, 0, 16, kGpuFxHundredths},
    {"Threshold G:", "Threshold G", 5, 0, 16, kGpuFxHundredths},
    {"Threshold B:", "Threshold B", 6, 0, 16, kGpuFxHundredths},
    {"Tint R:", "Tint R", 7, 0, 1, kGpuFxHundredths},
    {"Tint G:", "Tint G", 8, 0, 1, kGpuFxHundredths},
    {"Tint B:", "Tint B", 9, 0, 1, kGpuFxHundredths},
    {"Base R:", "Base R", 10, 0, 16, kGpuFxHundredths},
    {"Base G:", "Base G", 11, 0, 16, kGpuFxHundredths},
    {"Base B:", "Base B", 12, 0, 16, kGpuFxHundredths},
    {"*** LIGHT ADJ ***", nullptr, -1, 0, 0, 0},
    {"T LIGHT ADJ:", "T LIGHT ADJ", 13, 0, 16, kGpuFxHundredths},
    {"D LIGHT ADJ:", "D LIGHT ADJ", 14, 0, 16, kGpuFxAdaptive},
    {"*** PBR ADJ ***", nullptr, -1, 0, 0, 0},
    {"Source0 ADJ:", "Source0 ADJ", 15, 0, 16, kGpuFxHundredths},
    {"Source01 ADJ:", "Source01 ADJ", 16, 0, 16, kGpuFxHundredths},
    {"Source1 ADJ:", "Source1 ADJ", 17, 0, 16, kGpuFxHundredths},
    {"Env0ADJ:", "Env0 ADJ", 18, 0, 10000, kGpuFxHundredths},
    {"Env1ADJ:", "Env1 ADJ", 19, 0, 10000, kGpuFxHundredths},
    {"Show Env:", "Show Env", 20, -2, 1000, kGpuFxWhole},
    {"GammaTM(MIN):", "GammaTM(MIN)", 22, 0, 3, kGpuFxHundredths},
    {"GammaTM:", "GammaTM", 21, 0, 3, kGpuFxHundredths},
    {"GammaTM(MAX):", "GammaTM(MAX)", 23, 0, 3, kGpuFxHundredths},
};

// Thresholds and steps of the adaptive mode.
const float kThresholds[10] = {0.00002f, 0.0002f, 0.002f, 0.02f,   0.1f,
                               1.0f,     10.0f,   100.0f, 1000.0f, 10000.0f};
const float kSteps[10] = {0.0000001f, 0.000001f, 0.00001f, 0.0001f, 0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 100.0f};

// Every action ends the input of its event here: the family stops at an answer of 0, so one
// event moves at most one line once.
class Line : public GUITestModeItem {
public:
    Line(GUIControlBase* menu, const Row& row) : GUITestModeItem(menu, row.made), mRow(row) {}
    int AdjustValue(int action) override {
        // Headings carry -1, so they fail this test and keep the text they were made with.
        if (mRow.param >= 0 && mRow.param <= 23)
            GPUFx_AdjustParam(action, mText, kTextSize, mRow.label, mRow.param, mRow.minimum, mRow.maximum,
                              mRow.mode);
        return 0;
    }
    // A reference is enough because the rows live in the constant table for the whole run.
    const Row& mRow;
};

} // namespace gpu_fx_menu

// Going up, the step is that of the first threshold above v; going down, that of the last
// threshold below it. From 0.5 a step up is 0.1 (threshold 1.0) and a step down is 0.01 (threshold
// 0.1).
float GPUFx_AdaptiveStep(float v, int direction) {
    using namespace gpu_fx_menu;
    if (direction > 0) {
        for (int i = 0; i < 10; ++i)
            if (kThresholds[i] > v) return kSteps[i];
    } else {
        for (int i = 9; i >= 0; --i)
            if (kThresholds[i] < v) return kSteps[i];
    }
    // Reached when no threshold lies beyond v, as at 0 going down; the caller's clamp then brings
    // -0.01 back to a minimum of 0.
    return 0.01f;
}

int GPUFx_AdjustParam(int action, char* text, int textSize, const char* label, int32_t param, float minimum,
                      float maximum, int32_t mode) {
    float v = 0.0f;
    PostFx_GetParam(param, &v);
    // Any other action leaves the value unstepped but still runs the clamp, the write and the
    // print, so it refreshes the text.
    const int direction = action == 2 ? 1 : action == 3 ? -1 : 0;
    if (direction) {
        const float d = mode == kGpuFxWhole      ? 1.0f
                        : mode == kGpuFxAdaptive ? GPUFx_AdaptiveStep(v, direction)
                                                 : 0.01f;
        v = direction > 0 ? v + d : v - d;
    }
    // A tint at 1.0 stepped up becomes 1.01 and ends at 1.0 again.
    if (v < minimum) v = minimum;
    if (v > maximum) v = maximum;
    if (param < 24) PostFx_SetParam(param, v);
    PostFx_ApplyLightAdjust();
    if (mode == kGpuFxAdaptive)
        StrPrintf(text, textSize, "%s: %.06f", label, double(v));
    else if (mode == kGpuFxWhole)
        StrPrintf(text, textSize, "%s: %i", label, int(v));
    else
        StrPrintf(text, textSize, "%s: %.2f", label, double(v));
    return 1;
}

CGPUFxMenu::CGPUFxMenu() {
    for (const gpu_fx_menu::Row& row : gpu_fx_menu::kRows) Add<gpu_fx_menu::Line>(row)->mLive = 1;
    Finish();
}
