/*
 * Turns wall time into fixed update steps, opens and closes the frames of each screen, and builds
 * the 2D quads handed to the renderer. TakeUpdateSteps decides how many steps follow a drawn
 * frame, while UpdateFrameTiming keeps the separate texture clock. BeginFrame resets the shared
 * gDraw2D state and screen size; the draw calls then read them, so alpha and colour must be set
 * before a quad is drawn. The main screen's end runs the file and audio services and the clock
 * before presenting. Services and time sources are reached through the gTimingHooks and gClock
 * tables, so both can be replaced.
 */
#include "platform/FrameTiming.h"

#include "engine/FileIO.h"
#include "engine/SafeArea.h"
#include "host/Window.h"
#include "platform/AudioVoices.h"
#include "platform/BitmapHeader.h"
#include "platform/FontRenderer.h"
#include "platform/LumenorRenderer.h"
#include "platform/MainWindowProc.h"
#include "platform/RendererApi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

int32_t gHasPerfCounter = 0;
double gPerfFrequency = 0.0;
double gPerfPeriod = 0.0;
// Zero means no reading yet, here and in gLastTickCount: UpdateFrameTiming then has no interval to
// measure and only seeds its clocks.
int64_t gLastPerfCount = 0;
uint64_t gLastTickCount = 0;
int32_t gFrameTimeMs = 0;
float gFrameScale = 0.0f;
int32_t gFrameClockMs = 0;
double gFps = 0.0;
int64_t gDrawnFrames = 0;
int32_t gShowFps = 0;
int32_t gDebugTextStyle = 76;
uint16_t gScreenSize[2] = {0, 0};
uint16_t* gScreenSizePtr = nullptr;
Draw2DState gDraw2D = {255, 255, {255, 255, 255, 255}, {1, 1, 1, 1}, {255, 255, 255, 255}, 1, 1, 0.0f, 0};
float gQuadClipBounds[2] = {0, 0};

namespace {

// The frame rate in the debug text's pure blue, on a light panel: over the menus' navy and the
// playfields it could not be read.
int PrintFps(int x, int y, double fps) {
    gTextAlign = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", fps);
    constexpr int kPad = 6;
    const int w = Font_MeasureText(text, nullptr), h = Font_GetLineHeight();
    const uint8_t alpha = gDraw2D.alpha;
    // DrawColouredRect takes its opacity from gDraw2D.alpha, so the alpha is lowered for the panel
    // and put back before the text. The panel goes first to lie under the digits: a text 40 wide
    // gets a panel 52 wide, 6 over on each side and 3 above and below.
    SetDrawAlpha(220);
    DrawColouredRect(float(x - kPad), float(y - kPad / 2), float(w + 2 * kPad), float(h + kPad), 235, 235,
                     240);
    SetDrawAlpha(alpha);
    return Font_Printf(x, y, "%s", text);
}

// Always answers 1, as DepthTest does, because BeginFrame gives up on a hook that answers 0.
int DepthWrite() {
    LumenorRenderer* r = LumenorRenderer::Instance();
    r->mDepthWrite = 1;
    r->ApplyDepthState();
    return 1;
}

int DepthTest() {
    LumenorRenderer* r = LumenorRenderer::Instance();
    r->mDepthTest = 1;
    r->ApplyDepthState();
    return 1;
}

const FrameHooks kDefaultTimingHooks = {Font_FlushQueued, Font_SetStyle,       PrintFps,   AsyncIO_Service,
                                        Audio_Update,     Audio_UpdateStreams, DepthWrite, DepthTest};
FrameHooks gTimingHooks = kDefaultTimingHooks;

void SleepMicroseconds(int64_t us) {
    if (us <= 0) return;
    // The nanosecond field must stay below one second, hence the split: 1500000 us becomes 1 s and
    // 500000000 ns. A signal can end the sleep early and the rest is not slept, so a caller that
    // needs the full time must read the clock again.
    timespec t{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    nanosleep(&t, nullptr);
}

int64_t ProcessCpuMicroseconds() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

const TimingClock kDefaultClock = {Platform_QueryPerformanceCounter, SleepMicroseconds, ProcessCpuMicroseconds};
TimingClock gClock = kDefaultClock;

// The update steps' account of wall time: the clock at the last account and the time not yet
// spent in steps (microseconds).
int64_t gStepClockUs = 0;
int64_t gStepPendingUs = 0;
// The steps the last account gave, and the wall time they stand for: from where the steps before
// them ended, for the span (the time dropped beyond the most steps a frame runs included).
int gStepsTaken = 1;
int64_t gStepsFromUs = 0, gStepsSpanUs = 0;
// Microseconds of the texture clock below one millisecond, carried to the next timing step.
int64_t gFrameClockRestUs = 0;

// Hands out the pointer rather than a copy, so the layout sees the sizes that BeginFrame refreshes
// for each target.
const uint16_t* ScreenSizeHook() {
    return gScreenSizePtr;
}

int32_t TargetW() {
    return Renderer_GetTargetWidth();
}
int32_t TargetH() {
    return Renderer_GetTargetHeight();
}

// Depth and colour are copied from gDraw2D at this moment; later changes to the draw state do not
// reach a vertex already built.
void Vertex(ScreenVertex& v, float x, float y, float u, float tv) {
    v = {x,
         y,
         gDraw2D.quadDepth,
         1.0f,
         u,
         tv,
         gDraw2D.colour[0],
         gDraw2D.colour[1],
         gDraw2D.colour[2],
         gDraw2D.colour[3]};
}

// Texture coordinates of a bitmap quad after its flags: (left, top) (right, top) (left, bottom)
// (right, bottom) in strip order.
void QuadTexCoords(const BitmapQuad* q, float uv[4][2]) {
    const BitmapHeader* b = q->bitmap;
    float uL = q->srcU * b->texelFactorX, uR = uL + q->srcW * b->texelFactorX;
    float vT = q->srcV * b->texelFactorY, vB = vT + q->srcH * b->texelFactorY;
    // Mirroring only swaps the edges before the corners are filled, so the flags combine freely
    // and the quarter turn below works on the mirrored picture.
    if (q->flags & 1) std::swap(uL, uR);
    if (q->flags & 2) std::swap(vT, vB);
    uv[0][0] = uL, uv[0][1] = vT;
    uv[1][0] = uR, uv[1][1] = vT;
    uv[2][0] = uL, uv[2][1] = vB;
    uv[3][0] = uR, uv[3][1] = vB;
    if (q->flags & 4) {
        // Clockwise corners TL, TR, BR, BL each take the coordinates of the next.
        const int order[4] = {0, 1, 3, 2};
        // The turn needs the untouched values, as each corner is overwritten while another still
        // has to read it. The top left takes what the top right had, so the picture appears turned
        // anticlockwise.
        float old[4][2];
        for (int i = 0; i < 4; ++i) old[i][0] = uv[i][0], old[i][1] = uv[i][1];
        for (int k = 0; k < 4; ++k) {
            const int cur = order[k], next = order[(k + 1) % 4];
            uv[cur][0] = old[next][0];
            uv[cur][1] = old[next][1];
        }
    }
}

void Offset(float* ox, float* oy) {
    GetLayoutOffset(ox, oy);
}

} // namespace

void FrameTiming_SetHooks(const FrameHooks* hooks) {
    if (!hooks) {
        gTimingHooks = kDefaultTimingHooks;
        return;
    }
    // A null entry leaves whatever is installed now, which may come from an earlier call; only a
    // null table brings the defaults back.
    if (hooks->fontFlushQueued) gTimingHooks.fontFlushQueued = hooks->fontFlushQueued;
    if (hooks->fontSetStyle) gTimingHooks.fontSetStyle = hooks->fontSetStyle;
    if (hooks->fontPrintFps) gTimingHooks.fontPrintFps = hooks->fontPrintFps;
    if (hooks->asyncIOService) gTimingHooks.asyncIOService = hooks->asyncIOService;
    if (hooks->audioUpdate) gTimingHooks.audioUpdate = hooks->audioUpdate;
    if (hooks->audioUpdateStreams) gTimingHooks.audioUpdateStreams = hooks->audioUpdateStreams;
    if (hooks->enableDepthWrite) gTimingHooks.enableDepthWrite = hooks->enableDepthWrite;
    if (hooks->enableDepthTest) gTimingHooks.enableDepthTest = hooks->enableDepthTest;
}

void FrameTiming_SetClock(const TimingClock* clock) {
    if (!clock) {
        gClock = kDefaultClock;
        return;
    }
    if (clock->nowUs) gClock.nowUs = clock->nowUs;
    if (clock->sleepUs) gClock.sleepUs = clock->sleepUs;
    if (clock->cpuUs) gClock.cpuUs = clock->cpuUs;
}

int64_t FrameTiming_NowUs() {
    return gClock.nowUs();
}

void FrameTiming_SleepUs(int64_t microseconds) {
    // Zero and negative waits stop here, so an installed sleepUs is never asked for them.
    if (microseconds > 0) gClock.sleepUs(microseconds);
}

int64_t FrameTiming_CpuUs() {
    return gClock.cpuUs();
}

// Adds the time since the last call to the unused rest and pays it out in whole steps. With 5000
// us left over and 40000 us passed, 45000 us give 2 steps of 16000 and leave 13000 for the next
// call; the steps then span 32000 us.
int TakeUpdateSteps() {
    gStepsTaken = 1;
    gStepsFromUs = gStepsSpanUs = 0;
    if (!gHasPerfCounter) return 1;
    constexpr int64_t step = int64_t(kUpdateStepMs) * 1000;
    int64_t now = gClock.nowUs();
    // Zero marks that no account is open, at the start or after ResetUpdateSteps. Only the clock
    // is noted, so time spent before this call is not played back as steps.
    if (gStepClockUs == 0) {
        gStepClockUs = now;
        gStepPendingUs = 0;
        gStepsFromUs = now;
        return 1;
    }
    // The steps stand for the wall time from where the last ones ended to where these end.
    const int64_t from = gStepClockUs - gStepPendingUs;
    gStepPendingUs += now - gStepClockUs;
    gStepClockUs = now;
    // A frame that came sooner than a step waits for it: the game never runs ahead of the clock.
    while (gStepPendingUs < step) {
        gClock.sleepUs(step - gStepPendingUs);
        now = gClock.nowUs();
        gStepPendingUs += now - gStepClockUs;
        gStepClockUs = now;
    }
    int64_t steps = gStepPendingUs / step;
    if (steps > kMaxUpdateStepsPerFrame) {
        steps = kMaxUpdateStepsPerFrame;
        // Drops the whole steps beyond the limit but keeps the fraction, so the phase of the steps
        // holds. With 100000 us pending, 4 of 6 steps run and 4000 us stay; the span is still
        // 96000 us, so each step stands for 24000.
        gStepPendingUs %= step;
    } else {
        gStepPendingUs -= steps * step;
    }
    gStepsTaken = static_cast<int>(steps);
    gStepsFromUs = from;
    gStepsSpanUs = gStepClockUs - gStepPendingUs - from;
    return gStepsTaken;
}

int64_t UpdateStepTimeUs(int step) {
    // Both values are zero only when no account exists. After the first TakeUpdateSteps the span
    // is zero but the start is set, so that step gets the time of that call.
    if (gStepsSpanUs == 0 && gStepsFromUs == 0) return gClock.nowUs();
    // Steps out of range are held to the first or last one. For a span of 32000 us and 2 steps,
    // step 0 gives the start plus 16000 and step 1 the start plus 32000.
    step = step < 0 ? 0 : step >= gStepsTaken ? gStepsTaken - 1 : step;
    return gStepsFromUs + gStepsSpanUs * (step + 1) / gStepsTaken;
}

void ResetUpdateSteps() {
    gStepClockUs = 0;
    gStepPendingUs = 0;
    gStepsTaken = 1;
    gStepsFromUs = gStepsSpanUs = 0;
}

void FrameTiming_InstallLayoutHooks() {
    LayoutHooks h{};
    h.screenSize = ScreenSizeHook;
    h.layoutOffset = GetLayoutOffset;
    h.drawBitmapRegion = DrawBitmapRegion;
    Layout_SetHooks(&h);
}

// Answers 1 in both cases: without a counter the timing falls back on the host's tick count,
// chosen by gHasPerfCounter wherever time is read.
int InitPerformanceCounter() {
    const int64_t f = Platform_QueryPerformanceFrequency();
    if (f <= 0) {
        gHasPerfCounter = 0;
        return 1;
    }
    gHasPerfCounter = 1;
    gPerfFrequency = static_cast<double>(f);
    gPerfPeriod = 1.0 / gPerfFrequency;
    return 1;
}

// Reads the size from the renderer, so the target must exist. The pointer and sizes are set before
// the hooks that expose them to the layout.
int InitScreenSize() {
    gScreenSizePtr = gScreenSize;
    gScreenSize[0] = static_cast<uint16_t>(TargetW());
    gScreenSize[1] = static_cast<uint16_t>(TargetH());
    FrameTiming_InstallLayoutHooks();
    return 1;
}

void UpdateFrameTiming() {
    const int64_t f = Platform_QueryPerformanceFrequency();
    if (f > 0) {
        gPerfFrequency = static_cast<double>(f);
        gPerfPeriod = 1.0 / gPerfFrequency;
    }
    if (gHasPerfCounter) {
        const int64_t now = gClock.nowUs();
        if (gLastPerfCount != 0) {
            int64_t delta = now - gLastPerfCount;
            // A clock that stood still or went back counts as one tick, so the texture clock never
            // runs backwards.
            if (delta <= 0) delta = 1;
            // The texture clock follows the wall clock, also while a loading wait spins.
            gFrameClockRestUs += delta * 1000000 / static_cast<int64_t>(gPerfFrequency);
            gFrameClockMs += static_cast<int32_t>(gFrameClockRestUs / 1000);
            gFrameClockRestUs %= 1000;
        } else {
            gFrameClockMs = 16;
            gFrameClockRestUs = 0;
        }
        gLastPerfCount = now;
        // The step length stays fixed whatever the measured time was; TakeUpdateSteps makes up the
        // difference by the number of steps.
        gFrameTimeMs = 16;
        gFrameScale = 0.5f;
        return;
    }
    const uint64_t now = Host_GetTickCount64();
    uint32_t delta = 0;
    if (gLastTickCount != 0) {
        // Unsigned 32-bit subtraction gives the right difference even when the low half of the
        // tick count has wrapped.
        delta = static_cast<uint32_t>(now) - static_cast<uint32_t>(gLastTickCount);
        if (delta == 0) delta = 1;
    } else {
        gFrameClockMs = 0;
    }
    gFrameTimeMs = static_cast<int32_t>(delta);
    // Here the game advances by the measured time: 33 ms give a scale of about 0.99.
    gFrameScale = static_cast<float>(delta) * 0.03f;
    gLastTickCount = now;
    gFrameClockMs += static_cast<int32_t>(delta);
}

void CountDrawnFrame() {
    ++gDrawnFrames;
    // Measured between two presents of the main screen: the time steps of the waits (which
    // advance the game clock without drawing) are no frames.
    static int64_t last = 0;
    const int64_t now = gClock.nowUs();
    const double frequency = static_cast<double>(Platform_QueryPerformanceFrequency());
    // The first frame has no predecessor, and an unmoved clock would mean a division by zero; both
    // only store the time.
    if (last != 0 && now > last && frequency > 0.0) {
        const double rate = frequency / static_cast<double>(now - last);
        // Zero means nothing measured yet, so the first rate is taken whole. After that a new rate
        // counts for a tenth: from 60, one frame at 30 gives 57.
        gFps = gFps == 0.0 ? rate : (gFps * 9.0 + rate) / 10.0;
        if (gFps > 2048.0) gFps = 2048.0;
    }
    last = now;
}

float GetSecondsSinceStart() {
    // No start time is subtracted, so the result counts from the zero of the clock being read.
    if (gHasPerfCounter) return static_cast<float>(static_cast<double>(gClock.nowUs()) * gPerfPeriod);
    return static_cast<float>(static_cast<double>(Host_GetTickCount64()) / 1000.0);
}

int BeginFrame(int target) {
    LumenorRenderer* r = LumenorRenderer::Instance();
    // Any target but 2 or 3 means the main screen. When the renderer refuses, the draw state is
    // left as it was.
    if (!r->BeginFrame(target == 2 || target == 3 ? target : 1)) return 0;
    gDraw2D.previousAlpha = gDraw2D.alpha;
    gDraw2D.alpha = 255;
    // Colours go back to opaque white for each frame, while border widths, quad depth and clip
    // mode carry over from the last one.
    for (int i = 0; i < 4; ++i) {
        gDraw2D.fillColour[i] = 255;
        gDraw2D.colourBytes[i] = 255;
        gDraw2D.colour[i] = 1.0f;
    }
    r->SetBlendMode(0);
    if (!gTimingHooks.enableDepthWrite() || !gTimingHooks.enableDepthTest()) return 0;
    // Read after the renderer has switched targets, since the screens can differ in size, and
    // before the safe area is computed for that size.
    gScreenSize[0] = static_cast<uint16_t>(TargetW());
    gScreenSize[1] = static_cast<uint16_t>(TargetH());
    // The safe area for this size, then the clip rectangle reset to the screen.
    Layout_ComputeSafeArea();
    return 1;
}

namespace {

int EndFrameMain(bool fps) {
    // Queued text is drawn before the frame rate, which therefore lies on top. The rate shown is
    // that of earlier frames, as CountDrawnFrame runs further down. A service that answers 0 ends
    // the function before the clock step and the present.
    gTimingHooks.fontFlushQueued();
    if (fps && gShowFps && gTimingHooks.fontSetStyle(gDebugTextStyle))
        gTimingHooks.fontPrintFps(gSafeArea.left, gSafeArea.bottom - 22, gFps);
    if (!gTimingHooks.asyncIOService()) return 0;
    if (!gTimingHooks.audioUpdate()) return 0;
    if (!gTimingHooks.audioUpdateStreams()) return 0;
    UpdateFrameTiming();
    CountDrawnFrame();
    return LumenorRenderer::Instance()->EndFrame(1, 1);
}

} // namespace

int EndFrame() {
    return EndFrameMain(true);
}

int EndQuietPass() {
    // Failure is -1 here because 0 is a valid count of messages. CountDrawnFrame is left out, so
    // the next drawn frame measures its interval across the quiet passes and gFps falls
    // accordingly.
    if (!gTimingHooks.asyncIOService()) return -1;
    if (!gTimingHooks.audioUpdate()) return -1;
    if (!gTimingHooks.audioUpdateStreams()) return -1;
    UpdateFrameTiming();
    return LumenorRenderer::Instance()->EndQuietPass();
}

int EndFrameWithoutFps() {
    return EndFrameMain(false);
}

// Runs no services and no clock step: EndFrameMain does those, and repeating them here would
// advance the texture clock's account again within one pass. The rate printed is the main
// screen's.
int EndFrameSecondScreen() {
    gTimingHooks.fontFlushQueued();
    if (gShowFps && gTimingHooks.fontSetStyle(gDebugTextStyle))
        gTimingHooks.fontPrintFps(gSafeArea.left, gSafeArea.bottom - 22, gFps);
    return Renderer_EndFrameSecond();
}

int EndFrameThirdScreen() {
    gTimingHooks.fontFlushQueued();
    if (gShowFps && gTimingHooks.fontSetStyle(gDebugTextStyle))
        gTimingHooks.fontPrintFps(gSafeArea.left, gSafeArea.bottom - 22, gFps);
    return Renderer_EndFrameThird();
}

int SetDrawAlpha(uint8_t a) {
    gDraw2D.previousAlpha = gDraw2D.alpha;
    gDraw2D.alpha = a;
    // The alpha is kept in three forms that must agree: bytes for the draw and fill colours, and a
    // float for the vertices, where 128 becomes about 0.502.
    gDraw2D.colourBytes[3] = a;
    gDraw2D.fillColour[3] = a;
    gDraw2D.colour[3] = static_cast<float>(a) * 0.003921569f;
    return 1;
}

int SetDrawColour(uint8_t r, uint8_t g, uint8_t b) {
    // Full intensity is 128 here, not 255: 64 gives byte 128 and float 0.5. Above that the byte
    // stays at 255 while the float goes on past 1, so 192 gives 1.5. The bytes are stored blue
    // first, the floats red first.
    auto byte = [](uint8_t c) { return static_cast<uint8_t>(c < 128 ? 2 * c : 255); };
    gDraw2D.colourBytes[0] = byte(b);
    gDraw2D.colourBytes[1] = byte(g);
    gDraw2D.colourBytes[2] = byte(r);
    gDraw2D.colour[0] = static_cast<float>(r) * 0.0078125f;
    gDraw2D.colour[1] = static_cast<float>(g) * 0.0078125f;
    gDraw2D.colour[2] = static_cast<float>(b) * 0.0078125f;
    return 1;
}

int DrawScreenRect(float x, float y, float w, float h) {
    float ox = 0, oy = 0;
    Offset(&ox, &oy);
    // Drawn in the renderer's current colour, not in gDraw2D's. The half pixel is taken off after
    // the layout offset: x 10 with no offset lands on 9.5.
    LumenorRenderer::Instance()->DrawQuad(x + ox - 0.5f, y + oy - 0.5f, w, h);
    return 1;
}

int DrawColouredRect(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b) {
    float* colour = LumenorRenderer::Instance()->mCurrentColour;
    // DrawScreenRect has no colour argument, so the renderer's colour is borrowed and restored;
    // otherwise later rectangles would inherit this one.
    const float saved[4] = {colour[0], colour[1], colour[2], colour[3]};
    colour[0] = static_cast<float>(r) / 255.0f;
    colour[1] = static_cast<float>(g) / 255.0f;
    colour[2] = static_cast<float>(b) / 255.0f;
    colour[3] = static_cast<float>(gDraw2D.alpha) / 255.0f;
    const int ok = DrawScreenRect(x, y, w, h);
    std::copy(saved, saved + 4, colour);
    return ok;
}

int DrawFillRect(float x, float y, float w, float h) {
    // The fill colour is stored blue first, hence the reversed indices. Its alpha byte is not
    // used; the opacity comes from gDraw2D.alpha.
    return DrawColouredRect(x, y, w, h, gDraw2D.fillColour[2], gDraw2D.fillColour[1], gDraw2D.fillColour[0]);
}

int DrawScreenRectOutline(float x, float y, float w, float h) {
    float ox = 0, oy = 0;
    Offset(&ox, &oy);
    const float bx = static_cast<float>(gDraw2D.borderX), by = static_cast<float>(gDraw2D.borderY);
    LumenorRenderer* r = LumenorRenderer::Instance();
    r->DrawQuad(x + ox - 0.5f, y + oy - 0.5f, w, by);
    r->DrawQuad(x + ox - 0.5f, y + h - by + oy - 0.5f, w, by);
    // The sides run between the top and bottom bars so that no corner is drawn twice, which would
    // show with a translucent colour. With height 100 and borderY 2 they are 96 high.
    // DrawScreenRect adds the layout offset itself, so these positions go in without it.
    DrawScreenRect(x, y + by, bx, h - 2 * by);
    DrawScreenRect(x + w - bx, y + by, bx, h - 2 * by);
    return 1;
}

int DrawBitmapRegion(BitmapHeader* bitmap, int srcX, int srcY, int dstX, int dstY, int w, int h) {
    if (!bitmap) return 0;
    float ox = 0, oy = 0;
    Offset(&ox, &oy);
    const float x0 = static_cast<float>(dstX) + ox, x1 = x0 + static_cast<float>(w);
    const float y0 = static_cast<float>(dstY) + oy, y1 = y0 + static_cast<float>(h);
    const float uL = static_cast<float>(srcX) * bitmap->texelFactorX;
    // The source and target share w and h, so the region is drawn unscaled. With a texel factor of
    // 1/256, srcX 64 and w 32 give 0.25 to 0.375.
    const float uR = static_cast<float>(srcX + w) * bitmap->texelFactorX;
    const float vT = static_cast<float>(srcY) * bitmap->texelFactorY;
    const float vB = static_cast<float>(srcY + h) * bitmap->texelFactorY;
    ScreenVertex v[4];
    Vertex(v[0], x0, y0, uL, vT);
    Vertex(v[1], x1, y0, uR, vT);
    Vertex(v[2], x0, y1, uL, vB);
    Vertex(v[3], x1, y1, uR, vB);
    // Clipping may move the vertices in place, so it comes before the draw. A quad wholly outside
    // answers 0, like a null bitmap.
    if (!ClipScreenQuad(bitmap, v)) return 0;
    LumenorRenderer::Instance()->DrawTexturedQuad(bitmap->textureHandle, v, 0, 0);
    return 1;
}

// Source and target sizes are independent, so the picture is stretched to dstW by dstH. Answers 0
// when nothing is drawn.
int DrawBitmapQuad(BitmapQuad* q) {
    if (!q || !q->bitmap) return 0;
    float ox = 0, oy = 0;
    Offset(&ox, &oy);
    const float x0 = q->dstX + ox, x1 = x0 + q->dstW, y0 = q->dstY + oy, y1 = y0 + q->dstH;
    float uv[4][2];
    QuadTexCoords(q, uv);
    ScreenVertex v[4];
    Vertex(v[0], x0, y0, uv[0][0], uv[0][1]);
    Vertex(v[1], x1, y0, uv[1][0], uv[1][1]);
    Vertex(v[2], x0, y1, uv[2][0], uv[2][1]);
    Vertex(v[3], x1, y1, uv[3][0], uv[3][1]);
    if (!ClipScreenQuad(q->bitmap, v)) return 0;
    LumenorRenderer::Instance()->DrawTexturedQuad(q->bitmap->textureHandle, v, 0, 0);
    return 1;
}

int DrawBitmapQuadRotated(BitmapQuad* q, float degrees) {
    // Unlike DrawBitmapQuad, a missing bitmap counts as success here.
    if (!q || !q->bitmap) return 1;
    float ox = 0, oy = 0;
    Offset(&ox, &oy);
    const float a = degrees * 0.017453292f;
    const float c = std::cos(a), s = std::sin(a);
    const float hw = q->dstW * 0.5f, hh = q->dstH * 0.5f;
    // dstX and dstY are the centre of the quad, not its top left corner. Positive angles turn
    // clockwise on screen: at 90 degrees a 40 by 20 quad has its first corner at 10 right of and
    // 20 above the centre. ClipScreenQuad is not applied to the turned quad.
    const float px = q->dstX + ox - 0.5f, py = q->dstY + oy - 0.5f;
    float uv[4][2];
    QuadTexCoords(q, uv);
    ScreenVertex v[4];
    Vertex(v[0], px - hw * c + hh * s, py - hw * s - hh * c, uv[0][0], uv[0][1]);
    Vertex(v[1], px + hw * c + hh * s, py + hw * s - hh * c, uv[1][0], uv[1][1]);
    Vertex(v[2], px - hw * c - hh * s, py - hw * s + hh * c, uv[2][0], uv[2][1]);
    Vertex(v[3], px + hw * c - hh * s, py + hw * s + hh * c, uv[3][0], uv[3][1]);
    LumenorRenderer::Instance()->DrawTexturedQuad(q->bitmap->textureHandle, v, 0, 0);
    return 1;
}

void SetQuadClipMode(int mode) {
    // An unknown mode changes nothing. Mode 0 also opens the clip rectangle to the whole target; a
    // negative target size leaves the old right or bottom edge.
    if (mode < 0 || mode > 2) return;
    gDraw2D.clipMode = mode;
    if (mode == 0) {
        const int32_t w = TargetW(), h = TargetH();
        gClipRect.left = 0;
        gClipRect.top = 0;
        if (w >= 0) gClipRect.right = w;
        if (h >= 0) gClipRect.bottom = h;
    }
}

// Answers 1 when the quad is to be drawn and 0 when it lies wholly outside. Only mode 2 alters
// vertices. Both corners of an edge move together from the values of the first, so the quad must
// be upright.
int ClipScreenQuad(BitmapHeader*, ScreenVertex* v) {
    if (gDraw2D.clipMode != 2 || !v) return 1;
    // A bound of zero or less stands for the current screen size.
    const float W = gQuadClipBounds[0] > 0 ? gQuadClipBounds[0] : static_cast<float>(gScreenSize[0]);
    const float H = gQuadClipBounds[1] > 0 ? gQuadClipBounds[1] : static_cast<float>(gScreenSize[1]);
    // Horizontal: the left edge is vertices 0 and 2, the right edge 1 and 3.
    auto clipAxis = [](ScreenVertex* q, bool xAxis, float bound) {
        auto pos = [xAxis](ScreenVertex& p) -> float& { return xAxis ? p.x : p.y; };
        auto tex = [xAxis](ScreenVertex& p) -> float& { return xAxis ? p.u : p.v; };
        // For the vertical axis the near edge is vertices 0 and 1, the far edge 2 and 3.
        ScreenVertex* nearA = xAxis ? &q[0] : &q[0];
        ScreenVertex* nearB = xAxis ? &q[2] : &q[1];
        ScreenVertex* farA = xAxis ? &q[1] : &q[2];
        ScreenVertex* farB = xAxis ? &q[3] : &q[3];
        const float n = pos(*nearA), f = pos(*farA);
        const float tn = tex(*nearA), tf = tex(*farA);
        const bool nearOut = n < 0 || n > bound, farOut = f < 0 || f > bound;
        if ((n < 0 && f < 0) || (n > bound && f > bound)) return false;
        if (nearOut && n != f) {
            const float edge = n < 0 ? 0.0f : bound;
            // The texture coordinate is cut in proportion, so the visible part keeps its scale: an
            // edge pair at 600 and 700 with bound 640 and u from 0 to 1 ends at 640 with u 0.4.
            const float t = tn + (tf - tn) * (edge - n) / (f - n);
            pos(*nearA) = pos(*nearB) = edge;
            tex(*nearA) = tex(*nearB) = t;
        }
        if (farOut && n != f) {
            const float edge = f < 0 ? 0.0f : bound;
            // Uses the positions saved before the near edge was cut, so a quad that sticks out on
            // both sides gets the right coordinate at each.
            const float t = tn + (tf - tn) * (edge - n) / (f - n);
            pos(*farA) = pos(*farB) = edge;
            tex(*farA) = tex(*farB) = t;
        }
        return true;
    };
    if (!clipAxis(v, true, W)) return 0;
    if (!clipAxis(v, false, H)) return 0;
    return 1;
}

int ShowMouseCursor() {
    // The answer is treated as a show count: the call repeats until it is no longer negative, and
    // is made at least once.
    while (Host_ShowCursor(1) < 0) {
    }
    gCursorVisible = 1;
    return 1;
}

void QuaternionSlerp(const CQuaternion* q0, CQuaternion* q1, CQuaternion* out, float t) {
    if (!q0 || !q1 || !out) return;
    double d = static_cast<double>(q0->x * q1->x + q0->y * q1->y + q0->z * q1->z + q0->w * q1->w);
    if (d < 0) {
        // A quaternion and its negative are the same rotation, so flipping q1 takes the shorter
        // way round. The caller's q1 is changed by this.
        q1->x = -q1->x;
        q1->y = -q1->y;
        q1->z = -q1->z;
        q1->w = -q1->w;
        d = -d;
    }
    double k0, k1;
    if (d < 1.0) {
        // Exact acos and sine stand in for the tables.
        const double angle = std::acos(d);
        const double sinAngle = std::sin(angle);
        k0 = std::sin((1.0 - t) * angle) / sinAngle;
        k1 = std::sin(t * angle) / sinAngle;
    } else {
        // At a dot product of 1 or more the sine would be zero or acos undefined, so the weights
        // become linear. The result is not normalised in either case.
        k0 = 1.0 - t;
        k1 = t;
    }
    out->x = static_cast<float>(q0->x * k0 + q1->x * k1);
    out->y = static_cast<float>(q0->y * k0 + q1->y * k1);
    out->z = static_cast<float>(q0->z * k0 + q1->z * k1);
    out->w = static_cast<float>(q0->w * k0 + q1->w * k1);
}
