/*
 * Builds a menu that edits the renderer's HDR settings in place. The constructor turns static
 * tables into lines: each row of an adjustable setting pairs a caption with a function that
 * returns the address of one field, and ValueSpec or the switch loop wraps that pair in get and
 * set callbacks. The callbacks ask PostProcessingMenu_Lighting for the object anew on every call,
 * so they hold no pointer to it. The glare line keeps its choice in GlareTypeIndex and passes it
 * to the lighting object.
 */
#include "testmode/PostProcessingMenu.h"

#include "platform/CPCApp.h"
#include "platform/CPCRenderInterface.h"
#include "testmode/TestLines.h"

#include <cfloat>

int32_t GlareTypeIndex = 2;
const char* const GlareTypeNames[12] = {"DISABLE",
                                        "CAMERA",
                                        "NATURAL",
                                        "CHEAPLENS",
                                        "FILTER_CROSSSCREEN",
                                        "FILTER_CROSSSCREEN_SPECTRAL",
                                        "FILTER_SNOWCROSS",
                                        "FILTER_SNOWCROSS_SPECTRAL",
                                        "FILTER_SUNNYCROSS",
                                        "FILTER_SUNNYCROSS_SPECTRAL",
                                        "CINECAM_VERTICALSLITS",
                                        "CINECAM_HORIZONTALSLITS"};

// The fallback object is built on the first call that needs it and lives until the program ends,
// so the result is non-null even before gApp or its render interface exists. Fetch it again for
// each use: edits made to the fallback are not carried over once an interface appears.
CPCHDRLighting* PostProcessingMenu_Lighting() {
    static CPCHDRLighting sOwn;
    return gApp && gApp->mRenderInterface ? &gApp->mRenderInterface->mHdrLighting : &sOwn;
}

namespace post_processing_menu {

using Field = float* (*)(CPCHDRLighting& hdr);

// The tables fill the members by position, with upper before lower. The accessor returns an
// address so that one function serves both reading and writing.
struct Value {
    const char* format;
    Field field;
    float step;
    float upper; // FLT_MAX: none
    float lower;
};

const Value kValues[] = {
    {"MiddleGreyKeyValue: %.4f", [](CPCHDRLighting& h) { return &h.mMiddleGreyKeyValue; }, 0.001f, 10.0f,
     0.0001f},
    {"BloomScale: %.4f", [](CPCHDRLighting& h) { return &h.mBloomScale; }, 0.01f, 10.0f, 0.001f},
    {"TightDeviation: %.4f", [](CPCHDRLighting& h) { return &h.mTightDeviation; }, 0.01f, 10.0f, 0.001f},
    {"BroadDeviation: %.4f", [](CPCHDRLighting& h) { return &h.mBroadDeviation; }, 0.01f, 10.0f, 0.001f},
    {"TightBrightness: %.4f", [](CPCHDRLighting& h) { return &h.mTightBrightness; }, 0.01f, 10.0f, 0.001f},
    {"BroadBrightness: %.4f", [](CPCHDRLighting& h) { return &h.mBroadBrightness; }, 0.01f, 10.0f, 0.001f},
    {"StarScale: %.4f", [](CPCHDRLighting& h) { return &h.mStarScale; }, 0.01f, FLT_MAX, 0.001f},
    {"AdaptiveLuminanceRate: %.4f", [](CPCHDRLighting& h) { return &h.mAdaptiveLuminanceRate; }, 0.01f,
     FLT_MAX, 0.001f},
};
const Value kBrightPass[] = {
    {"BrightnessThreshhold: %.4f", [](CPCHDRLighting& h) { return &h.mPostProcess.mBrightPassThreshold; },
     0.01f, FLT_MAX, 0.001f},
    {"BrightPassOffset: %.4f", [](CPCHDRLighting& h) { return &h.mPostProcess.mBrightPassOffset; }, 0.01f,
     FLT_MAX, 0.001f},
};

using Switch = int32_t* (*)(CPCHDRLighting& hdr);
const struct {
    const char* format;
    Switch field;
} kSwitches[] = {
    {"ToneMap: %s", [](CPCHDRLighting& h) { return &h.mToneMap; }},
    {"BlueShift: %s", [](CPCHDRLighting& h) { return &h.mBlueShift; }},
    {"RenderStar: %s", [](CPCHDRLighting& h) { return &h.mRenderStar; }},
    {"RenderBloom: %s", [](CPCHDRLighting& h) { return &h.mRenderBloom; }},
};

const char* const kDepthOfField[] = {"DOF Enabled: FALSE",        "DOF Near Limit: 00000.000",
                                     "DOF Near Plane: 00000.000", "DOF FOCAL Plane: 00000.000",
                                     "DOF Far Plane: 00000.000",  "DOF Far Limit: 00000.000"};

// A value whose increase stops at its upper bound and whose decrease stops at its lower one;
// each bound holds only on its own side.
TestFloatLine::Spec ValueSpec(const Value& v) {
    TestFloatLine::Spec spec;
    spec.format = v.format;
    const Field field = v.field;
    spec.get = [field] { return *field(*PostProcessingMenu_Lighting()); };
    spec.set = [field](float x) { *field(*PostProcessingMenu_Lighting()) = x; };
    // The line's own range is left open, so that the stepper below alone decides where a value
    // stops.
    spec.min = -FLT_MAX;
    spec.max = FLT_MAX;
    const float step = v.step, upper = v.upper, lower = v.lower;
    // With step 0.01 and upper bound 10, a value of 9.995 goes up to 10, not 10.005. A value of 12
    // would drop to 11.99 on a decrease but go to 10 on an increase.
    spec.stepper = [step, upper, lower](float x, int direction) {
        if (direction > 0) return x + step > upper ? upper : x + step;
        return x - step < lower ? lower : x - step;
    };
    return spec;
}

// The glare type: every action applies the chosen row of the glare table again.
class GlareLine : public GUITestModeItem {
public:
    explicit GlareLine(GUIControlBase* menu)
        : GUITestModeItem(menu, "GlareType: FILTER_CROSSSCREEN_SPECTRAL ") {}
    // The index stops at 0 and 11 instead of wrapping round, and the caption is printed after the
    // change so that it names the new type.
    int AdjustValue(int action) override {
        if (action == kTestRight && GlareTypeIndex < 11) ++GlareTypeIndex;
        if (action == kTestLeft && GlareTypeIndex > 0) --GlareTypeIndex;
        // Keeps the name lookup below inside its 12 entries, since the index is a global that
        // other code can write.
        if (GlareTypeIndex < 0 || GlareTypeIndex > 11) GlareTypeIndex = 2;
        PostProcessingMenu_Lighting()->mGlare.Init(GlareTypeIndex);
        Printf("GlareType: %s", GlareTypeNames[GlareTypeIndex]);
        return 1;
    }
};

} // namespace post_processing_menu

PostProcessingMenu::PostProcessingMenu() {
    using namespace post_processing_menu;
    // The tables give 8 + 4 + 1 + 2 + 6 = 21 lines, the number in kLines, so adding or removing a
    // row means changing that constant too.
    for (const Value& v : kValues) Add<TestFloatLine>(ValueSpec(v));
    for (const auto& s : kSwitches) {
        TestToggleLine::Spec spec;
        spec.format = s.format;
        const Switch field = s.field;
        // Any nonzero field reads as 1.
        spec.get = [field] { return *field(*PostProcessingMenu_Lighting()) ? 1 : 0; };
        spec.set = [field](int on) { *field(*PostProcessingMenu_Lighting()) = on; };
        spec.on = "TRUE";
        spec.off = "FALSE";
        spec.keys = TestToggleLine::kEitherSwitches;
        spec.acceptSwitches = false;
        Add<TestToggleLine>(spec);
    }
    Add<GlareLine>();
    for (const Value& v : kBrightPass) Add<TestFloatLine>(ValueSpec(v));
    // These captions are fixed text, and their callback changes nothing.
    for (const char* text : kDepthOfField) Add<TestActionLine>(TestActionLine::Spec{text, [] { return 1; }});
    Finish();
}
