// The held-key repeat: a press acts at once, a hold again after its first delay and then at its
// interval, all in wall time; a menu that was not asked for a whole drawn frame starts a new hold.

#include "gui/GUIHeldRepeat.h"

#include "platform/FrameTiming.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace gui_held_repeat_test {

constexpr uint32_t kDown = 0x4000;

TEST(GUIHeldRepeatTest, AMenuNotAskedForAWholeDrawnFrameStartsANewHold) {
    fake_clock::FakeClock clock;
    const int64_t drawn = gDrawnFrames;
    // The drawn frames between the menu's last input and this one: the very next frame keeps the
    // hold; with a frame or more between them, the menu may have missed the key's release, and the
    // bits it passes are a new hold that waits its first delay again.
    const struct { int framesLater, due; } kCases[] = {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {20, 0}};
    for (const auto& c : kCases) {
        GUIHeldRepeat repeat(100);
        gDrawnFrames = 1000;
        EXPECT_EQ(repeat.Step(kDown, kDown), 1) << "the press";
        clock.Advance(kHeldRepeatFirstMs + 50);
        gDrawnFrames += c.framesLater;
        EXPECT_EQ(repeat.RepeatDue(kDown), c.due) << c.framesLater << " frames later";
        EXPECT_EQ(repeat.HeldMs(), c.due ? kHeldRepeatFirstMs + 50 : 0) << c.framesLater << " frames later";
    }
    gDrawnFrames = drawn;
}

} // namespace gui_held_repeat_test
