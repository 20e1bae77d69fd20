/*
 * Draws the calibration screen through the platform hooks: tracking status, the prompt for the
 * current step and a red dot to stand over. HeadTrack_CalibrateStep advances the step that selects
 * what appears; at step 0 no text or rectangle is drawn. While a calibration runs, each call also
 * records one tracker status in a ring, and the status line judges the whole ring rather than the
 * latest entry.
 */
#include "engine/Str.h"
#include "scene/HeadTrack.h"
#include "scene/ScenePlatformHooks.h"

TrackerHistory gTrackerHistory = {};

namespace {

enum : int32_t { kAlignLeft = 0, kAlignCentre = 2 };

void Black() {
    const ScenePlatformHooks& h = ScenePlatform();
    h.setFillColour(0, 0, 0);
    h.setDrawColour(0, 0, 0);
    h.setRendererColour(0.0f, 0.0f, 0.0f);
}

void White() {
    const ScenePlatformHooks& h = ScenePlatform();
    h.setFillColour(255, 255, 255);
    h.setDrawColour(127, 127, 127);
    h.setRendererColour(1.0f, 1.0f, 1.0f);
}

void Red() {
    const ScenePlatformHooks& h = ScenePlatform();
    h.setFillColour(255, 0, 0);
    h.setDrawColour(127, 0, 0);
    h.setRendererColour(1.0f, 0.0f, 0.0f);
}

// The text must hold exactly one %i, which receives feet.
struct CalibrationText {
    const char* text;
    int feet;
    float dotX, dotY; // fractions of the target's width and height
};

// Indexed by step - 1, in the order of the targets C0 to C3.
const CalibrationText kCalibrationTexts[4] = {
    {"Calibration 1\n\nPosition Head %ift Above Red Dot\nand\npress Run button.", 2, 0.0f, 1.0f},
    {"Calibration 2\n\nPosition Head %ift Above Red Dot\nandnpress Run button.", 2, 1.0f, 1.0f},
    {"Calibration 3\n\nPosition Head %ift Above Red Dot\nand\npress Run button.", 1, 0.5f, 0.666f},
    {"Calibration 4\n\nPosition Head %ift Above Red Dot\nand\npress Run button.", 1, 0.5f, 1.0f},
};

} // namespace

void HeadTrack_DrawDebugText() {
    const ScenePlatformHooks& h = ScenePlatform();
    const int32_t step = gHeadTrack.calibrationStep;
    if (step > 0) {
        CVector3 head = {0.0f, 0.0f, 0.0f};
        // Polls the head before trackerStatus is recorded below; the position itself is not used
        // here.
        HeadTrack_GetHeadPosition(&head, gHeadTrack.smoothing);
    }

    uint16_t w16 = 0, h16 = 0;
    h.targetSize(&w16, &h16);
    const float W = static_cast<float>(w16), H = static_cast<float>(h16);
    const float L = static_cast<float>(h.fontLineHeight());

    const int32_t keptMode = h.get2DScreenMode();
    h.set2DScreenMode(0);
    int32_t style = h.overlayTextStyle();
    if (style <= 0) style = h.defaultTextStyle();
    h.fontSetStyle(style);
    h.setTextAlign(kAlignLeft);
    int y0 = 250;

    if (step != 0) {
        TrackerHistory& ring = gTrackerHistory;
        ring.status[ring.writeIndex] = gFaceTracker.trackerStatus;
        ring.writeIndex = (ring.writeIndex + 1) % kTrackerHistorySize;
        int32_t any = 0;
        // ORing the last 60 results keeps the line at OK through short dropouts; it turns to Not
        // OK only once all 60 are zero. Results of 1 and 2 combine to 3, and anything above 1
        // brings up the warning.
        for (int32_t s : ring.status) any |= s;

        h.setTextAlign(kAlignLeft);
        char status[64];
        StrPrintf(status, sizeof status, "Tracking: %s", any != 0 ? "OK" : "Not OK");
        const float w = static_cast<float>(h.fontMeasureLine(status));

        // The black backing goes first so that the white text lands on top of it.
        Black();
        h.drawScreenRect(W / 4.0f, 0.45f * H - 94.0f + 2.0f * L, W / 2.0f, 0.1f * H + 2.0f * L);
        h.drawScreenRect(45.0f, static_cast<float>(y0), w + 20.0f, L + 5.0f);
        if (any > 1) h.drawScreenRect(45.0f, static_cast<float>(y0 + 25), w + 20.0f, L + 5.0f);

        White();
        h.fontDrawText(50, y0, status);
        y0 += 25;
        if (any > 1) {
            h.fontDrawText(50, y0, "Warning more than one body detected!");
            y0 += 25;
        }
        h.setTextAlign(kAlignCentre);
    }

    // Step 1 prompts for C0, which the next press captures as step 2. Step 5 needs no prompt, as
    // HeadTrack_CalibrateStep resets it to 0 at once.
    if (step >= 1 && step <= 4) {
        const CalibrationText& c = kCalibrationTexts[step - 1];
        char text[256];
        StrPrintf(text, sizeof text, c.text, c.feet);
        h.fontDrawText(static_cast<int>(W / 2.0f), static_cast<int>(H / 2.0f - 94.0f), text);
        Red();
        // Centres the 64-pixel dot on its point: for step 3 at 1920 x 1080 the corner is at x =
        // 928, y = 687.28.
        h.drawScreenRect(W * c.dotX - 32.0f, H * c.dotY - 32.0f, 64.0f, 64.0f);
    }

    White();
    h.setTextAlign(kAlignLeft);
    // A kept mode outside 0 to 2 is not put back, and mode 0 stays set.
    if (keptMode >= 0 && keptMode <= 2) h.set2DScreenMode(keptMode);
}
