#pragma once

#include "engine/Vector.h"

#include <cstdint>

struct BitmapHeader;
struct ScreenVertex;

// The clock of the run loop, the begin and end of every drawn frame on each screen, the global 2D
// draw state and the low-level 2D quad calls, the cursor show call and the quaternion slerp of
// skeletal animation. Main thread only.

// The performance counter: microsecond ticks of the monotonic clock (defined with the presents
// in Direct3DBase.cpp).
int64_t Platform_QueryPerformanceCounter();
int64_t Platform_QueryPerformanceFrequency();

extern int32_t gHasPerfCounter;
extern double gPerfFrequency;
extern double gPerfPeriod;
extern int64_t gLastPerfCount;
extern uint64_t gLastTickCount;
extern int32_t gFrameTimeMs;  // how far the game advances in one update step (16 with a counter)
extern float gFrameScale;     // the same in units of about 1/30 s
extern int32_t gFrameClockMs; // milliseconds of wall time the timing steps have seen: the clock
                              // of texture animations
extern double gFps;           // smoothed rate of drawn main-screen frames, never above 2048
extern int32_t gShowFps;      // draw the frame-rate text ("fps" on the command line)
extern int64_t gDrawnFrames;  // main-screen frames drawn since the start
extern int32_t gDebugTextStyle;

// Width and height of the current draw target, and the pointer the layout reads it through.
extern uint16_t gScreenSize[2];
extern uint16_t* gScreenSizePtr;

struct Draw2DState {
    uint8_t alpha;
    uint8_t previousAlpha;
    uint8_t colourBytes[4]; // B, G, R, A
    float colour[4];        // r, g, b, a
    uint8_t fillColour[4];  // B, G, R, A
    int32_t borderX, borderY;
    float quadDepth;
    int32_t clipMode;
};
extern Draw2DState gDraw2D;
// The clip bounds of screen-quad clip mode 2 (the whole target unless changed).
extern float gQuadClipBounds[2];

// The screen-quad record of DrawBitmapQuad and DrawBitmapQuadRotated.
struct BitmapQuad {
    BitmapHeader* bitmap;
    float srcU, srcV, srcW, srcH;
    float dstX, dstY, dstW, dstH;
    int32_t flags; // 1 mirror horizontally, 2 mirror vertically, 4 quarter turn of the texture
};

// What a frame end and begin call in the rest of the platform. The defaults call the text
// renderer, the file and audio services and set the renderer's depth flags.
struct FrameHooks {
    int (*fontFlushQueued)();
    int (*fontSetStyle)(int32_t style);
    int (*fontPrintFps)(int x, int y, double fps); // draws "%.1f" with text alignment 0
    int (*asyncIOService)();
    int (*audioUpdate)();
    int (*audioUpdateStreams)();
    int (*enableDepthWrite)();
    int (*enableDepthTest)();
};
// Null members keep their defaults; a null table restores every default.
void FrameTiming_SetHooks(const FrameHooks* hooks);

// Game time follows the wall clock: the game advances in fixed update steps of gFrameTimeMs, and
// each drawn frame runs as many of them as the time since the last frame asks.
constexpr int32_t kUpdateStepMs = 16;
constexpr int kMaxUpdateStepsPerFrame = 4;

// The clock the timing reads (microseconds) and the wait of an update step that is not due yet.
// The defaults are the performance counter and a sleep; tests install a clock of their own.
struct TimingClock {
    int64_t (*nowUs)();
    void (*sleepUs)(int64_t microseconds);
    // The CPU time of the whole process, every thread's (microseconds).
    int64_t (*cpuUs)();
};
// Null members keep their defaults; a null table restores them all.
void FrameTiming_SetClock(const TimingClock* clock);
// The timing clock now (microseconds of wall time): what measures a held key's repeat.
int64_t FrameTiming_NowUs();
// A wait on the timing clock (the frame pacing's).
void FrameTiming_SleepUs(int64_t microseconds);
// The process's CPU time on the timing clock (microseconds, every thread's: the software
// renderer's too).
int64_t FrameTiming_CpuUs();

// The update steps the run loop runs after a drawn frame: the whole steps of wall time since the
// last call, at least 1 (waiting for the clock when the frame came sooner than one step) and at
// most kMaxUpdateStepsPerFrame; time beyond that is dropped, so a machine too slow to keep up
// plays slower instead of falling ever further behind. The first call answers 1. Without a
// performance counter every frame runs one step of the measured time.
int TakeUpdateSteps();
// The wall time (the timing clock) the step-th of the steps the last TakeUpdateSteps gave stands
// for: they share the time they were taken for evenly, each standing for the end of its share, so
// the last stands for the time they were taken up to. What a step reads of the input is read as it
// was then. The clock now when there is no account (no performance counter, no steps yet).
int64_t UpdateStepTimeUs(int step);
// Forgets the time not yet used (after a wait that is not game time, and in tests).
void ResetUpdateSteps();

int InitPerformanceCounter();
int InitScreenSize();
void UpdateFrameTiming();
// Counts a drawn main-screen frame into gFps (EndFrame does this before its present).
void CountDrawnFrame();
float GetSecondsSinceStart();
int BeginFrame(int target);
int EndFrame();
int EndFrameWithoutFps();
// The end of a run-loop pass that draws no main-screen frame: what a frame's end does besides
// drawing (the file and sound services, the frame clock), then the frame pacing's wait and the
// window's messages. Answers how many messages it pumped, or -1 when a service failed.
int EndQuietPass();
int EndFrameSecondScreen();
int EndFrameThirdScreen();
int SetDrawAlpha(uint8_t alpha);
int SetDrawColour(uint8_t r, uint8_t g, uint8_t b);
int DrawScreenRect(float x, float y, float w, float h);
// A flat rectangle in the given colour (bytes, 255 full) at the 2D alpha, placed as DrawScreenRect
// places it; the renderer's current colour, which DrawScreenRect draws in, is kept.
int DrawColouredRect(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b);
// The same in the 2D fill colour.
int DrawFillRect(float x, float y, float w, float h);
int DrawScreenRectOutline(float x, float y, float w, float h);
int DrawBitmapRegion(BitmapHeader* bitmap, int srcX, int srcY, int dstX, int dstY, int w, int h);
int DrawBitmapQuad(BitmapQuad* quad);
int DrawBitmapQuadRotated(BitmapQuad* quad, float angleDegrees);
void SetQuadClipMode(int mode);
int ClipScreenQuad(BitmapHeader* bitmap, ScreenVertex* quad);
int ShowMouseCursor();
void QuaternionSlerp(const CQuaternion* q0, CQuaternion* q1, CQuaternion* out, float t);

// Installs the layout hooks (screen size, layout offset, bitmap regions) that the safe-area code
// reads. The application calls it once the renderer exists.
void FrameTiming_InstallLayoutHooks();
