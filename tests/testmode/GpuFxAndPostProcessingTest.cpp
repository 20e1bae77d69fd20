// The two renderer-tuning menus: the GPU effects lines over the parameter store and the
// post-processing lines over the HDR settings.

#include "support/FakeClock.h"
#include "platform/CPCRenderInterface.h"
#include "platform/PostFx.h"
#include "testmode/GpuFxMenu.h"
#include "testmode/PostProcessingMenu.h"
#include "testmode/TestModeSupport.h"

#include <cstring>
#include <vector>

namespace gpu_fx_post_test {

// Drives the GPU effects and post-processing menus by sending actions to their lines, then checks
// the shown text against the value behind it. The menus edit state that outlives them, so the
// fixture puts the parameter store, the two loose globals, the HDR settings and the glare index to
// known values before each test. A test may also change that state behind the menu's back and act
// on the line again. One test goes through HandleInput instead, with a clock it advances itself,
// to see when a held key steps.
class RendererMenusTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        PostFx_ResetParams();
        gPostFxDLightAdj = 1.0f;
        // The first test reads this back as "Show Env: -2"; -2 is also the lowest value the
        // whole-number rows below allow for parameter 20.
        gPostFxShowEnv = -2;
        *PostProcessingMenu_Lighting() = CPCHDRLighting();
        // The switches test relies on this index: the first opening has to show NATURAL and apply
        // glare type 2.
        GlareTypeIndex = 2;
    }
    void TearDown() override {
        PostFx_ResetParams();
        TestModeTest::TearDown();
    }
};

TEST_F(RendererMenusTest, GpuFxMenuShowsItsLinesWithTheShownLabels) {
    CGPUFxMenu menu;
    // An assert, so the test stops here if the list changed and the fixed indices below would
    // point at other lines.
    ASSERT_EQ(int(menu.mChildren.size()), 27);
    EXPECT_EQ(Text(menu.Line(0)), "***GPU FX MENU***");
    EXPECT_EQ(Text(menu.Line(1)), "GScale 0: 0.00");
    EXPECT_EQ(Text(menu.Line(14)), "*** LIGHT ADJ ***");
    EXPECT_EQ(Text(menu.Line(16)), "D LIGHT ADJ: 1.000000");
    EXPECT_EQ(Text(menu.Line(23)), "Show Env: -2");
    // Every action answers 0, the headings change nothing.
    for (int action : {kTestShow, kTestRight, kTestLeft, kTestAccept}) {
        EXPECT_EQ(menu.Line(0)->AdjustValue(action), 0);
        EXPECT_EQ(menu.Line(8)->AdjustValue(action), 0);
    }
    EXPECT_EQ(Text(menu.Line(0)), "***GPU FX MENU***");
}

TEST_F(RendererMenusTest, GpuFxStepsClampAndWriteTheParameter) {
    // One row is one call: start goes into the store, action is applied within minimum and
    // maximum, and after is what the store must hold.
    struct Case {
        int param, mode;
        float minimum, maximum, start;
        int action;
        float after;
    };
    // At the same value a step down can be finer than a step up: 1.0 goes up by 1 to 2.0 but down
    // by 0.01 to 0.99, and 0.02 goes up to 0.03 but down to 0.01999. A step past a bound lands on
    // it, so 10.0 goes up to 16. Showing clamps as well: parameter 1 started at 20 reads 16 after
    // kTestShow.
    const Case cases[] = {
        // The adaptive steps: the band is chosen from the value before the step.
        {14, kGpuFxAdaptive, 0, 16, 1.0f, kTestRight, 2.0f},
        {14, kGpuFxAdaptive, 0, 16, 1.0f, kTestLeft, 0.99f},
        {14, kGpuFxAdaptive, 0, 16, 2.0f, kTestLeft, 1.9f},
        {14, kGpuFxAdaptive, 0, 16, 10.0f, kTestRight, 16.0f},
        {14, kGpuFxAdaptive, 0, 16, 0.1f, kTestLeft, 0.0999f},
        {14, kGpuFxAdaptive, 0, 16, 0.02f, kTestLeft, 0.01999f},
        {14, kGpuFxAdaptive, 0, 16, 0.02f, kTestRight, 0.03f},
        {14, kGpuFxAdaptive, 0, 16, 0.05f, kTestLeft, 0.0499f},
        {14, kGpuFxAdaptive, 0, 16, 0.0f, kTestLeft, 0.0f},
        {14, kGpuFxAdaptive, 0, 16, 0.0f, kTestRight, 0.0000001f},
        {18, kGpuFxHundredths, 0, 10000, 5000.0f, kTestRight, 5000.01f},
        {7, kGpuFxHundredths, 0, 1, 1.0f, kTestRight, 1.0f},
        {10, kGpuFxHundredths, 0, 16, 0.0f, kTestLeft, 0.0f},
        {18, kGpuFxHundredths, 0, 10000, 10000.0f, kTestRight, 10000.0f},
        {20, kGpuFxWhole, -2, 1000, -2.0f, kTestLeft, -2.0f},
        {20, kGpuFxWhole, -2, 1000, 1000.0f, kTestRight, 1000.0f},
        {20, kGpuFxWhole, -2, 1000, 5.0f, kTestRight, 6.0f},
        {1, kGpuFxHundredths, 0, 16, 20.0f, kTestShow, 16.0f}, // set out of bounds elsewhere
        {1, kGpuFxHundredths, 0, 16, 3.0f, kTestAccept, 3.0f},
    };
    for (const Case& c : cases) {
        PostFx_SetParam(c.param, c.start);
        char text[64] = {};
        // The answer is 1 in every row, even where nothing moves, as with parameter 20 held at -2;
        // the headings answer 0.
        EXPECT_EQ(GPUFx_AdjustParam(c.action, text, sizeof text, "L", c.param, c.minimum, c.maximum, c.mode),
                  1);
        float now = 0.0f;
        PostFx_GetParam(c.param, &now);
        // The float comparison allows a few units in the last place, because steps such as 0.1 to
        // 0.0999 have no exact binary value.
        EXPECT_FLOAT_EQ(now, c.after) << c.param << " from " << c.start << " action " << c.action;
    }
    // The three formats.
    const struct {
        int param, mode;
        float value;
        const char* shown;
    } formats[] = {{14, kGpuFxAdaptive, 2.0f, "D: 2.000000"},
                   {1, kGpuFxHundredths, 16.0f, "D: 16.00"},
                   {20, kGpuFxWhole, -2.0f, "D: -2"}};
    for (const auto& f : formats) {
        PostFx_SetParam(f.param, f.value);
        char text[64] = {};
        // One range of -2 to 1000 holds all three values, so showing them formats without
        // clamping.
        GPUFx_AdjustParam(kTestShow, text, sizeof text, "D", f.param, -2, 1000, f.mode);
        EXPECT_STREQ(text, f.shown);
    }
}

TEST_F(RendererMenusTest, GpuFxHoldingRightStepsAtItsPressAndAtEachRepeatNeverAtEachFrame) {
    fake_clock::FakeClock clock;
    CGPUFxMenu menu;
    // The presses must end on the line that edits parameter 7, since that is the parameter tint()
    // reads.
    for (int i = 0; i < 8; ++i) Press(&menu, kPadDown); // "Tint R"
    PostFx_SetParam(7, 0.0f);
    auto tint = [] {
        float v = 0.0f;
        PostFx_GetParam(7, &v);
        return v;
    };
    SGUIEvent e{};
    // The frame of the press has the key both held and pressed, and it alone brings the first step
    // from 0 to 0.01.
    e.mButtonsHeld = e.mButtonsPressed = kPadRight;
    menu.HandleInput(&e);
    EXPECT_FLOAT_EQ(tint(), 0.01f);
    // Held on, a frame every 16 ms brings nothing by itself: the steps come with the key's repeats.
    e.mButtonsPressed = 0;
    // 84 frames of 16 ms are 1344 ms of holding without one repeat event, so a step driven by
    // elapsed time would show here.
    for (int frame = 1; frame < 85; ++frame) clock.Advance(16), menu.HandleInput(&e);
    EXPECT_FLOAT_EQ(tint(), 0.01f);
    // Each repeat of the held key steps on, at least once.
    for (int repeat = 0; repeat < 5; ++repeat) {
        const float before = tint();
        clock.Advance(144);
        // A repeat arrives with the key in the pressed and the repeated bits together, while
        // mButtonsHeld stays set from the start.
        e.mButtonsPressed = e.mButtonsRepeated = kPadRight;
        menu.HandleInput(&e);
        // Half a step of 0.01 is the threshold: rounding cannot fail a single step, and a larger
        // or multiple step passes too.
        EXPECT_GT(tint(), before + 0.005f) << "repeat " << repeat;
        e.mButtonsPressed = e.mButtonsRepeated = 0;
        clock.Advance(16), menu.HandleInput(&e);
    }
}

TEST_F(RendererMenusTest, PostProcessingBoundsHoldOnTheirOwnSide) {
    PostProcessingMenu menu;
    ASSERT_EQ(int(menu.mChildren.size()), PostProcessingMenu::kLines);
    // This is the object the menu edits, so the pointers in the table below reach the live fields.
    CPCHDRLighting& hdr = *PostProcessingMenu_Lighting();
    struct Case {
        int line;
        float* value;
        float start;
        int action;
        const char* shown;
    };
    // Each limit is applied only in the direction that runs into it. BloomScale at 12 goes to its
    // maximum of 10 on a step right, but left it just loses 0.01 and shows 11.9900. The threshold
    // at 0 goes left to its minimum of 0.0010 and right to 0.0100.
    const Case cases[] = {
        {0, &hdr.mMiddleGreyKeyValue, 0.0001f, kTestLeft, "MiddleGreyKeyValue: 0.0001"},
        {0, &hdr.mMiddleGreyKeyValue, 9.9995f, kTestRight, "MiddleGreyKeyValue: 10.0000"},
        {1, &hdr.mBloomScale, 12.0f, kTestRight, "BloomScale: 10.0000"},
        {1, &hdr.mBloomScale, 12.0f, kTestLeft, "BloomScale: 11.9900"},
        {6, &hdr.mStarScale, 50.0f, kTestRight, "StarScale: 50.0100"},
        {13, &hdr.mPostProcess.mBrightPassThreshold, 0.0f, kTestLeft, "BrightnessThreshhold: 0.0010"},
        {13, &hdr.mPostProcess.mBrightPassThreshold, 0.0f, kTestRight, "BrightnessThreshhold: 0.0100"},
        {14, &hdr.mPostProcess.mBrightPassOffset, 3.0f, kTestAccept, "BrightPassOffset: 3.0000"},
    };
    for (const Case& c : cases) {
        *c.value = c.start;
        EXPECT_EQ(menu.Line(c.line)->AdjustValue(c.action), 1);
        EXPECT_EQ(Text(menu.Line(c.line)), c.shown);
    }
}

TEST_F(RendererMenusTest, PostProcessingSwitchesGlareAndInertLines) {
    PostProcessingMenu menu;
    CPCHDRLighting& hdr = *PostProcessingMenu_Lighting();
    hdr.mToneMap = 1;
    GUITestModeItem* toneMap = menu.Line(8);
    // The field was set after the menu was built, so the line has to be shown again before its
    // text can follow.
    toneMap->AdjustValue(kTestShow);
    EXPECT_EQ(Text(toneMap), "ToneMap: TRUE");
    toneMap->AdjustValue(kTestAccept);
    EXPECT_EQ(hdr.mToneMap, 1);
    // Left flips the switch each time, so two presses give FALSE and then TRUE; Accept above left
    // it alone.
    toneMap->AdjustValue(kTestLeft);
    EXPECT_EQ(Text(toneMap), "ToneMap: FALSE");
    toneMap->AdjustValue(kTestLeft);
    EXPECT_EQ(Text(toneMap), "ToneMap: TRUE");

    // The first opening applies glare type 2 whatever the definition held.
    GlareDef natural{};
    // Initialising a second definition with the same type gives the expected name without spelling
    // it out here.
    natural.Init(2);
    EXPECT_STREQ(hdr.mGlare.name, natural.name);
    GUITestModeItem* glare = menu.Line(12);
    EXPECT_EQ(Text(glare), "GlareType: NATURAL");
    GlareTypeIndex = 11;
    // The index is already at its last type, so only a fresh apply can replace this name.
    std::strcpy(hdr.mGlare.name, "changed elsewhere");
    glare->AdjustValue(kTestRight);
    EXPECT_EQ(Text(glare), "GlareType: CINECAM_HORIZONTALSLITS");
    GlareDef last{};
    last.Init(11);
    EXPECT_STREQ(hdr.mGlare.name, last.name); // applied again on every press
    GlareTypeIndex = 0;
    // Left at type 0 stays there and does not wrap round to type 11.
    glare->AdjustValue(kTestLeft);
    EXPECT_EQ(Text(glare), "GlareType: DISABLE");

    for (int line = 15; line < 21; ++line) {
        const std::string before = Text(menu.Line(line));
        for (int action : {kTestShow, kTestRight, kTestLeft, kTestAccept})
            menu.Line(line)->AdjustValue(action);
        EXPECT_EQ(Text(menu.Line(line)), before);
    }
    EXPECT_EQ(Text(menu.Line(15)), "DOF Enabled: FALSE");
}

} // namespace gpu_fx_post_test
