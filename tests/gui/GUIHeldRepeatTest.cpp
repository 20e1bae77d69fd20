// The repeat of an on-screen control held with the pointer: it acts at the press, again 400 ms
// after it and then every interval, by the input's own times (the host's events, on a clock of the
// test's own): an input that comes late brings every repeat due since the last one, and a new press
// starts again.

#include "gui/GUIHeldRepeat.h"

#include "GuiTestSupport.h"

namespace gui_held_repeat_test {

constexpr uint32_t kDown = 0x4000;

TEST(GUIHeldRepeatTest, AHoldActsAtItsPressAndAtEveryRepeatItsTimesGive) {
    InputClock clock;
    auto InputAt = [&](uint64_t ms) { clock.At(ms); };
    GUIHeldRepeat repeat(100);
    InputAt(1000);
    EXPECT_EQ(repeat.Step(kDown, kDown), 1) << "the press";
    InputAt(1399);
    EXPECT_EQ(repeat.Step(kDown), 0);
    InputAt(1400);
    EXPECT_EQ(repeat.Step(kDown), 1) << "the first repeat";
    InputAt(1750);
    EXPECT_EQ(repeat.Step(kDown), 3) << "a late input brings the repeats of 1500, 1600 and 1700";
    EXPECT_EQ(repeat.HeldMs(), 750);
    InputAt(1760);
    EXPECT_EQ(repeat.Step(kDown, kDown), 1) << "a new press";
    InputAt(2159);
    EXPECT_EQ(repeat.Step(kDown), 0) << "its hold waits its first delay again";
    InputAt(2170);
    EXPECT_EQ(repeat.Step(0), 0);
    EXPECT_EQ(repeat.HeldMs(), 0) << "let go";
}

} // namespace gui_held_repeat_test
