// The frame pacing's decisions on a clock of the test's own: a display that beats at its rate, a
// buffer swap that waits for the beat or does not, and frames whose own work takes what the test
// says. Whether the swap waits is found from the frames' timing; frames are held back to the
// display's rate only where it does not wait, and a frame that overruns starts the next at once.

#include "platform/FramePacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace frame_pacing_test {

// How a simulated frame goes: its own work, then a swap that waits for the display's next beat
// (vsync) or that takes the given time (a software renderer finishing the frame in it). A queue of
// `queued` buffers lets that many swaps after a pause return at once even where the swap waits.
struct Display {
    int64_t periodUs = 1000000 / 60;
    bool swapWaits = false;
    int64_t swapUs = 1000;
    int queued = 0;
    // The run loop's wait for the game's clock: a frame's update steps start no sooner than this
    // after the previous frame's (0: no wait).
    int64_t stepUs = 0;
};

class Simulation {
public:
    explicit Simulation(int32_t hertz) { mPacer.SetRefreshRate(hertz); }

    // Runs a frame of `workUs` on the display; answers the present-to-present interval.
    int64_t Frame(const Display& display, int64_t workUs) {
        int64_t slept = 0;
        if (mStepUs && mNowUs < mStepUs + display.stepUs) slept = mStepUs + display.stepUs - mNowUs;
        mNowUs += slept;
        mStepUs = mNowUs;
        const int64_t before = mNowUs + workUs;
        int64_t after = before + display.swapUs;
        if (display.swapWaits) {
            if (mQueued < display.queued) {
                ++mQueued;
                after = before + 100;
            } else {
                after = (before / display.periodUs + 1) * display.periodUs;
            }
        }
        const int64_t start = mPacer.Presented(before, after);
        EXPECT_GE(start, after) << "a frame never starts before its present returned";
        mHeld.push_back(start > after);
        const int64_t interval = mLastPresentUs ? after - mLastPresentUs : 0;
        mLastPresentUs = after;
        mNowUs = start;
        return interval;
    }
    // Frames until `seconds` of the clock have passed; answers the frames run.
    int RunFor(const Display& display, int64_t workUs, double seconds) {
        const int64_t end = mNowUs + int64_t(seconds * 1e6);
        int frames = 0;
        while (mNowUs < end) Frame(display, workUs), ++frames;
        return frames;
    }
    // A pause that is no frame (the queue of a waiting swap drains).
    void Pause(int64_t us) {
        mNowUs += us;
        mQueued = 0;
    }
    int HeldSince(size_t first) const {
        return int(std::count(mHeld.begin() + long(first), mHeld.end(), true));
    }

    FramePacer mPacer;
    int64_t mNowUs = 1000000000;
    int64_t mLastPresentUs = 0;
    int64_t mStepUs = 0;
    int mQueued = 0;
    std::vector<bool> mHeld;
};

// A second of frames on a swap that does not wait: the pacer holds them back from then on.
void Paced(Simulation& s, const Display& display, int64_t workUs) {
    s.RunFor(display, workUs, 1.0);
    ASSERT_EQ(s.mPacer.SwapKind(), FramePacer::Swap::DoesNotWait);
}

TEST(FramePacingTest, TheDisplaysRateGivesThePeriodSixtyWhenItIsNotKnown) {
    FramePacer pacer;
    const struct {
        int32_t hertz;
        int64_t periodUs;
    } cases[] = {{0, 16666}, {-5, 16666}, {60, 16666}, {75, 13333}, {144, 6944}, {5000, 1000}};
    for (const auto& c : cases) {
        pacer.SetRefreshRate(c.hertz);
        EXPECT_EQ(pacer.PeriodUs(), c.periodUs) << c.hertz << " Hz";
    }
}

TEST(FramePacingTest, ASwapThatDoesNotWaitIsPacedToTheDisplaysRate) {
    // Cheap frames on a swap that returns at once: the program would draw 250 a second.
    for (const int32_t hertz : {60, 144}) {
        Simulation s(hertz);
        const Display display{1000000 / hertz, false, 1000, 0};
        // The first frame has none before it to be measured against.
        for (int i = 0; i <= FramePacer::kEarlyFramesToDecide; ++i) {
            EXPECT_NE(s.mPacer.SwapKind(), FramePacer::Swap::DoesNotWait) << hertz << " Hz, frame " << i;
            s.Frame(display, 3000);
        }
        EXPECT_EQ(s.mPacer.SwapKind(), FramePacer::Swap::DoesNotWait) << hertz << " Hz";
        // From then on the frames start a period apart: a frame's work and swap take 4 ms, the
        // rest of the period is waited.
        const size_t first = s.mHeld.size();
        const int frames = s.RunFor(display, 3000, 10.0);
        EXPECT_NEAR(frames, 10 * hertz, 10 * hertz / 100 + 1) << hertz << " Hz";
        // Now and then a frame is not held back, to see whether the swap still does not wait.
        EXPECT_NEAR(s.HeldSince(first), frames - frames / FramePacer::kProbeEvery, 2) << hertz << " Hz";
        EXPECT_NEAR(s.Frame(display, 3000), s.mPacer.PeriodUs(), 2) << hertz << " Hz";
    }
}

TEST(FramePacingTest, ASwapThatWaitsForTheDisplayIsNotHeldBack) {
    // Vsync: the swap returns on the display's beat; sleeping as well would only risk a missed
    // beat. A queue of two buffers lets the first swaps after a pause return at once.
    for (const int queued : {0, 2}) {
        Simulation s(60);
        const Display display{16666, true, 0, queued};
        s.RunFor(display, 3000, 1.0);
        EXPECT_EQ(s.mPacer.SwapKind(), FramePacer::Swap::Waits) << queued << " buffers queued";
        EXPECT_EQ(s.HeldSince(0), 0) << queued << " buffers queued";
        // After a pause the queue fills again at once; the swap is still known to wait.
        s.Pause(200000);
        s.RunFor(display, 3000, 1.0);
        EXPECT_EQ(s.mPacer.SwapKind(), FramePacer::Swap::Waits) << queued << " buffers queued";
        EXPECT_EQ(s.HeldSince(0), 0) << queued << " buffers queued";
    }
}

TEST(FramePacingTest, FramesSlowerThanTheDisplayAreNeverHeldBack) {
    // A software renderer that needs 25 ms a frame, its rasterizing done in the swap or before.
    for (const int64_t swapUs : {1000, 20000}) {
        Simulation s(60);
        const Display display{16666, false, swapUs, 0};
        const int frames = s.RunFor(display, 25000 - swapUs, 2.0);
        EXPECT_EQ(s.HeldSince(0), 0) << swapUs;
        EXPECT_EQ(frames, 80) << swapUs;
    }
}

TEST(FramePacingTest, TheRunLoopsWaitForTheGameClockIsNotTakenForTheSwaps) {
    // Frames of 4 ms whose update steps wait for the game's 16 ms step: they come 16 ms apart,
    // 62.5 a second, as a swap that waits on a 62.5 Hz display would let them. The wait is the run
    // loop's own, so the swap is seen not to wait and the frames keep to the display's 60.
    Simulation s(60);
    const Display display{16666, false, 1000, 0, 16000};
    const int frames = s.RunFor(display, 3000, 4.0);
    EXPECT_EQ(s.mPacer.SwapKind(), FramePacer::Swap::DoesNotWait);
    EXPECT_NEAR(frames, 240, 4);
    // A swap that waits for the display, after the same wait for the game's clock, is still seen to.
    Simulation v(60);
    const Display vsync{16666, true, 0, 0, 16000};
    v.RunFor(vsync, 3000, 1.0);
    EXPECT_EQ(v.mPacer.SwapKind(), FramePacer::Swap::Waits);
    EXPECT_EQ(v.HeldSince(0), 0);
}

TEST(FramePacingTest, ASoftwareRendererFinishingTheFrameInTheSwapIsPaced) {
    // The frame's drawing is done in the swap (10 ms) after 3 ms of the program's own work: 13 ms
    // a frame, sooner than the display's beat, so the swap does not wait for it.
    Simulation s(60);
    const Display display{16666, false, 10000, 0};
    const int frames = s.RunFor(display, 3000, 4.0);
    EXPECT_EQ(s.mPacer.SwapKind(), FramePacer::Swap::DoesNotWait);
    EXPECT_NEAR(frames, 240, 8);
}

TEST(FramePacingTest, FramesWhoseTimeWandersAboutThePeriodAreNotTakenForAWaitingSwap) {
    // A software renderer drawing about 60 frames a second, its frames' times (13 to 19 ms, the
    // last 2 ms of them in the swap) never the same twice: now and then a few come one period
    // apart, but their presents never keep to one beat.
    // The frames that come sooner than a period are held back, nearly all of them (a chance run
    // of frames on the beat stops the holding for a few frames).
    Simulation s(60);
    const Display display{16666, false, 2000, 0};
    uint32_t seed = 12345;
    int early = 0, held = 0;
    for (int i = 0; i < 3600; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int64_t work = 11000 + int64_t(seed >> 16) % 6000;
        s.Frame(display, work);
        if (i < 60 || work + display.swapUs >= 16666 - 1000) continue;
        ++early;
        held += s.mHeld.back() ? 1 : 0;
    }
    EXPECT_GT(held, early * 95 / 100) << held << " of " << early;
    EXPECT_EQ(s.mPacer.SwapKind(), FramePacer::Swap::DoesNotWait);
}

TEST(FramePacingTest, FramesThatOnlyLookLikeAWaitingSwapAreNotTakenForOne) {
    // What the log says of the swap is what it does. Frames a period apart whose swap returned at
    // once did not wait for it; frames steadily a little longer than a period, each near enough
    // to a beat, drift off the display's beat within a few frames.
    const struct {
        const char* what;
        int64_t workUs, swapUs;
    } cases[] = {
        {"a period apart, the swap returning at once", 16566, 100},
        {"0.4 ms longer than a period", 15066, 2000},
    };
    for (const auto& c : cases) {
        Simulation s(60);
        s.RunFor(Display{16666, false, c.swapUs, 0}, c.workUs, 2.0);
        EXPECT_NE(s.mPacer.SwapKind(), FramePacer::Swap::Waits) << c.what;
    }
}

TEST(FramePacingTest, AFrameThatOverrunsStartsTheNextAtOnceWithoutABurst) {
    Simulation s(60);
    const Display display{16666, false, 1000, 0};
    Paced(s, display, 3000);
    // One frame of 50 ms (a table's lights switched on, a screen built): the next starts when it
    // is presented, and the one after a period after that, not sooner to make up for it.
    s.Frame(display, 3000);
    const size_t slow = s.mHeld.size();
    s.Frame(display, 50000);
    EXPECT_FALSE(s.mHeld[slow]) << "the frame after the slow one starts at once";
    const int64_t next = s.Frame(display, 3000);
    EXPECT_EQ(next, 4000);
    EXPECT_NEAR(s.Frame(display, 3000), s.mPacer.PeriodUs(), 2);
    EXPECT_EQ(s.mPacer.SwapKind(), FramePacer::Swap::DoesNotWait);
}

TEST(FramePacingTest, ASwapThatStartsToWaitIsSeenAndNoLongerHeldBack) {
    // Paced frames; then the swap begins to wait for the display (the window went full screen on a
    // driver that syncs there). Whichever the phase of the display's beat against the held frames,
    // the pacer sees it, from the frames that overran or from those it lets go now and then, and
    // stops holding; until then no beat is missed for long.
    for (const int64_t phaseUs : {0, 5000, 10000, 15000}) {
        Simulation s(60);
        const Display free{16666, false, 1000, 0};
        Paced(s, free, 3000);
        s.mNowUs += phaseUs;
        const Display vsync{16666, true, 0, 0};
        int frames = 0;
        for (; frames < 20 * FramePacer::kProbeEvery && s.mPacer.SwapKind() != FramePacer::Swap::Waits;
             ++frames)
            s.Frame(vsync, 3000);
        EXPECT_EQ(s.mPacer.SwapKind(), FramePacer::Swap::Waits) << phaseUs;
        const size_t decided = s.mHeld.size();
        const int after = s.RunFor(vsync, 3000, 1.0);
        EXPECT_EQ(s.HeldSince(decided), 0) << phaseUs;
        EXPECT_NEAR(after, 60, 1) << phaseUs << ": a frame a beat";
        // And back: the swap stops waiting (a window again), and the holding resumes.
        s.RunFor(free, 3000, 1.0);
        EXPECT_EQ(s.mPacer.SwapKind(), FramePacer::Swap::DoesNotWait) << phaseUs;
    }
}

TEST(FramePacingTest, AResetForgetsTheFramesAndTheDecisionButNotTheRate) {
    Simulation s(144);
    Paced(s, Display{6944, false, 1000, 0}, 2000);
    s.mPacer.Reset();
    EXPECT_EQ(s.mPacer.SwapKind(), FramePacer::Swap::Unknown);
    EXPECT_EQ(s.mPacer.PeriodUs(), 6944);
    // The first frame after it is the first again: it starts at once.
    EXPECT_EQ(s.mPacer.Presented(s.mNowUs + 2000, s.mNowUs + 3000), s.mNowUs + 3000);
}

// A pass that draws no frame (its frame would repeat the last one) still keeps to the period, so
// that an idle menu's passes neither spin nor fall behind: the next pass starts a period after the
// last one started, at once when it is already late; a frame drawn after it is timed afresh.
TEST(FramePacingTest, APassThatDrawsNoFrameStartsTheNextAPeriodAfterTheLastStart) {
    FramePacer pacer;
    pacer.SetRefreshRate(60);
    const int64_t period = pacer.PeriodUs();
    EXPECT_EQ(pacer.Quiet(1000), 1000 + period) << "before any frame: a period from now";
    pacer.Reset();
    const int64_t start = pacer.Presented(500, 1000);
    EXPECT_EQ(pacer.Quiet(2000), start + period);
    EXPECT_EQ(pacer.Quiet(start + period + 100), start + 2 * period);
    EXPECT_EQ(pacer.Quiet(start + 10 * period), start + 10 * period) << "a late pass waits for nothing";
    // The frame after quiet passes starts no sooner than its own present returned.
    const int64_t after = start + 10 * period + 3000;
    EXPECT_GE(pacer.Presented(after - 1000, after), after);
}

} // namespace frame_pacing_test
