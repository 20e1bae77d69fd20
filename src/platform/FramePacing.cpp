#include "platform/FramePacing.h"

#include "engine/Log.h"
#include "host/Window.h"
#include "platform/FrameTiming.h"

#include <algorithm>

void FramePacer::SetRefreshRate(int32_t hertz) {
    if (hertz <= 0) hertz = 60;
    mPeriodUs = 1000000 / std::min(hertz, 1000);
}

void FramePacer::Reset() {
    const int64_t period = mPeriodUs;
    *this = FramePacer();
    mPeriodUs = period;
}

int64_t FramePacer::Presented(int64_t beforeSwapUs, int64_t afterSwapUs) {
    if (!mStarted) {
        mStarted = true;
        mFrameStartUs = mBeatUs = mLastPresentUs = afterSwapUs;
        return afterSwapUs;
    }
    // What a frame that was not held back says of the swap. A held frame's beat is the pacer's:
    // the beat is measured afresh from its present.
    if (mHeldBack) {
        mBeatUs = afterSwapUs;
    } else {
        // How far off the beat a present may be and still be on it: a waiting swap returns within
        // a fraction of a millisecond of the beat; one that is further off than a tenth of a
        // period did not wait; between the two a present says nothing.
        const int64_t onBeat = std::max<int64_t>(500, mPeriodUs / 32);
        const int64_t tolerance = std::max<int64_t>(1000, mPeriodUs / 10);
        const int64_t sinceBeat = afterSwapUs - mBeatUs;
        const int64_t offBeat = sinceBeat - (sinceBeat + mPeriodUs / 2) / mPeriodUs * mPeriodUs;
        if (offBeat > tolerance || offBeat < -tolerance) {
            // Off the display's beat: this swap (or the one the beat was taken from) did not wait.
            mStretchedRun = 0;
            mBeatUs = afterSwapUs;
            if (++mEarlyRun >= kEarlyFramesToDecide) mSwap = Swap::DoesNotWait;
        } else if (offBeat <= onBeat && offBeat >= -onBeat &&
                   afterSwapUs - mLastPresentUs < mPeriodUs + tolerance &&
                   afterSwapUs - beforeSwapUs >= tolerance) {
            // On the next beat, having waited for it. (A frame that took longer than a period
            // says nothing that matters: it is slower than the display either way.)
            mEarlyRun = 0;
            if (++mStretchedRun >= kStretchedFramesToDecide) mSwap = Swap::Waits;
        }
    }
    mLastPresentUs = afterSwapUs;
    const int64_t due = mFrameStartUs + mPeriodUs;
    bool hold = mSwap == Swap::DoesNotWait && due > afterSwapUs;
    if (hold && ++mFramesSinceProbe >= kProbeEvery) {
        mFramesSinceProbe = 0;
        hold = false;
    }
    mHeldBack = hold;
    mFrameStartUs = hold ? due : afterSwapUs;
    return mFrameStartUs;
}

int64_t FramePacer::Quiet(int64_t nowUs) {
    const int64_t due = (mStarted ? mFrameStartUs : nowUs) + mPeriodUs;
    mStarted = true;
    // The next frame's timing says nothing of the swap: it is measured afresh from its present.
    mHeldBack = true;
    mFrameStartUs = std::max(due, nowUs);
    return mFrameStartUs;
}

namespace {

bool gPacingActive = false;
FramePacer gPacer;
// Main-screen frames until the display's rate is read again (a window may move to another
// display).
int gFramesUntilRateRead = 0;
constexpr int kRateReadEvery = 60;
bool gLogged[3] = {};

} // namespace

void FramePacing_SetActive(bool on) {
    if (on == gPacingActive) return;
    gPacingActive = on;
    gPacer.Reset();
    gFramesUntilRateRead = 0;
}

bool FramePacing_Active() {
    return gPacingActive;
}

void FramePacing_MainPresented(const HostWindow* window, int64_t beforeSwapUs) {
    if (!gPacingActive) return;
    if (--gFramesUntilRateRead <= 0) {
        gPacer.SetRefreshRate(Host_GetWindowRefreshRate(window));
        gFramesUntilRateRead = kRateReadEvery;
    }
    const int64_t after = FrameTiming_NowUs();
    const int64_t start = gPacer.Presented(beforeSwapUs, after);
    // What was found, in the log the first time.
    const FramePacer::Swap swap = gPacer.SwapKind();
    if (swap != FramePacer::Swap::Unknown && !gLogged[int(swap)]) {
        gLogged[int(swap)] = true;
        if (swap == FramePacer::Swap::Waits)
            DebugLog("Frames: the buffer swap waits for the display");
        else
            DebugLog("Frames: the buffer swap does not wait for the display; frames are held to %d a second",
                     int(1000000 / gPacer.PeriodUs()));
    }
    if (start > after) FrameTiming_SleepUs(start - after);
}

void FramePacing_MainQuiet() {
    if (!gPacingActive) return;
    const int64_t now = FrameTiming_NowUs();
    const int64_t start = gPacer.Quiet(now);
    if (start > now) FrameTiming_SleepUs(start - now);
}

FramePacer& FramePacing_Pacer() {
    return gPacer;
}
