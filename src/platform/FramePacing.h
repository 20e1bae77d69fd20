#pragma once

#include <cstdint>

struct HostWindow;

// Frame pacing. Where the buffer swap waits for the display (a driver with vsync), the swap
// itself holds the frames to the display's rate. Where it does not (Mesa's software renderer
// under a virtual X server or the offscreen driver, a driver with vsync off), the program would
// draw every frame the CPU can: the main screen's frames are then held to the display's rate (60
// a second when the display does not say), so that an idle menu costs what 60 frames a second
// cost, in the menus and in play alike.
//
// Whether the swap waits is measured, not assumed. A swap that waits for the display takes what
// is left of the frame's period and returns on the display's beat: frames that are not held back
// and take less than a period follow one another a period apart, every present on one grid of
// beats, each swap having waited for its beat. A swap that does not wait returns when its frame is
// done, off that grid: sooner than a period, later, or drifting against it (as frames spaced by
// the game's 16 ms step drift against a 60 Hz display, or a software renderer's frames whose time
// varies). Six frames in a row of one kind decide; a frame that takes longer than a period says
// only that it was off the beat. While the pacer holds the frames back (and so sets their beat
// itself) it sees only the frames that overran and, now and then, one it did not hold back: a swap
// that starts to wait (a window moved to another display, full screen) is seen by them. (Held
// frames whose swap waits keep to the display's beat until then: the holding misses a beat only
// where it makes frames overrun, and those are seen at once.)
//
// The wait sleeps until the next frame's deadline: frames start a period apart on the monotonic
// clock of the run loop (FrameTiming's); a frame that overran starts the next at once, with no
// burst to catch up. It comes after the present and before the frame's messages are pumped, so
// the input the next update steps take is as fresh as it can be, and every input event keeps its
// own timestamp. The game's clock (the update steps) is wall time and does not see the pacing.

// The decisions, on times given to it (microseconds of a monotonic clock).
class FramePacer {
public:
    enum class Swap { Unknown, Waits, DoesNotWait };

    // Consecutive frames that show the same thing before the pacer decides: a swap queue of a
    // few buffers lets the first swaps after a pause return at once even where the swap waits, and
    // a software renderer's frames now and then come on a period by chance.
    static constexpr int kEarlyFramesToDecide = 6;
    static constexpr int kStretchedFramesToDecide = 6;
    // While it holds frames back, every this many frames one is not held back.
    static constexpr int kProbeEvery = 120;

    // The display's refresh rate in hertz; 0 or less (not known): 60. At most 1000.
    void SetRefreshRate(int32_t hertz);
    int64_t PeriodUs() const { return mPeriodUs; }
    // A main-screen frame was presented: the clock just before its buffer swap began and just
    // after it returned. Answers the time the next frame is to start: `afterSwapUs` when it may
    // start at once, later when the pacer holds it back until then.
    int64_t Presented(int64_t beforeSwapUs, int64_t afterSwapUs);
    Swap SwapKind() const { return mSwap; }
    // A pass at `nowUs` drew no frame (it would have shown what the last one showed): answers when
    // the next pass is to start, a period after the last frame or pass started, as if a frame had
    // been held back to then; a pass runs each period whether the swap waits or not.
    int64_t Quiet(int64_t nowUs);
    // Forgets every frame seen (the next one is the first again) and the decision.
    void Reset();

private:
    int64_t mPeriodUs = 1000000 / 60;
    Swap mSwap = Swap::Unknown;
    bool mStarted = false;
    // The present the beat of the frames observed is measured from, and the last present.
    int64_t mBeatUs = 0;
    int64_t mLastPresentUs = 0;
    // When the frame being presented started (its wait's end, or the previous swap's return).
    int64_t mFrameStartUs = 0;
    // The frame being presented was held back before it started: its timing says nothing of the
    // swap.
    bool mHeldBack = false;
    int mEarlyRun = 0, mStretchedRun = 0;
    int mFramesSinceProbe = 0;
};

// ---- The program's pacer (main thread) ----

// The run loop turns the pacing on for its passes; off (the default) every frame starts at once,
// as when a test scripts the passes with a fixed number of update steps or a benchmark measures a
// pass's own cost.
void FramePacing_SetActive(bool on);
bool FramePacing_Active();
// The renderer presented the main screen of `window`: `beforeSwapUs` is the run loop's clock
// (FrameTiming_NowUs) just before the swap began. Reads the display's rate now and then, and
// sleeps until the next frame's deadline when one is due.
void FramePacing_MainPresented(const HostWindow* window, int64_t beforeSwapUs);
// A pass of the run loop drew no main-screen frame: sleeps until the next pass is due (when the
// pacing is active).
void FramePacing_MainQuiet();
// The program's pacer, for tests and the benchmarks' figures.
FramePacer& FramePacing_Pacer();
