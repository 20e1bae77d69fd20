/*
 * Checks the pad layer at two levels. Snapshots filled by hand go straight through
 * Host_PadTranslate to pin down button bits, axis signs and trigger scaling. A fake source then
 * stands behind the slot calls, so reads, rumble and capabilities can be tested without hardware,
 * and the last test runs the real start and shutdown. The installed source is shared by the whole
 * process, so the test that sets it also takes it out again.
 */
#include "host/Pads.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

HostPadSdlSnapshot Snapshot() {
    HostPadSdlSnapshot s{};
    return s;
}

TEST(PadsTest, SdlSnapshotBecomesPadState) {
    HostPadSdlSnapshot s = Snapshot();
    s.buttons[SDL_CONTROLLER_BUTTON_A] = 1;
    s.buttons[SDL_CONTROLLER_BUTTON_Y] = 1;
    s.buttons[SDL_CONTROLLER_BUTTON_DPAD_LEFT] = 1;
    s.buttons[SDL_CONTROLLER_BUTTON_RIGHTSHOULDER] = 1;
    s.buttons[SDL_CONTROLLER_BUTTON_START] = 1;
    s.buttons[SDL_CONTROLLER_BUTTON_GUIDE] = 1; // no bit of its own
    s.axes[SDL_CONTROLLER_AXIS_LEFTX] = -32768;
    s.axes[SDL_CONTROLLER_AXIS_LEFTY] = -32768; // fully up in SDL's terms
    s.axes[SDL_CONTROLLER_AXIS_RIGHTX] = 1000;
    s.axes[SDL_CONTROLLER_AXIS_RIGHTY] = 32767; // fully down
    s.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] = 32767;
    // 128 * 255 / 32767 is about 0.996, which gives 1 only when rounded; cutting off the fraction
    // would give 0.
    s.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] = 128;

    HostPadState p{};
    Host_PadTranslate(&s, &p);
    EXPECT_EQ(p.buttons, kHostPadA | kHostPadY | kHostPadLeft | kHostPadRightShoulder | kHostPadStart);
    EXPECT_EQ(p.leftX, -32768);
    EXPECT_EQ(p.leftY, 32767) << "y grows upwards; -(-32768) is clamped";
    EXPECT_EQ(p.rightX, 1000);
    EXPECT_EQ(p.rightY, -32767);
    EXPECT_EQ(p.leftTrigger, 255);
    EXPECT_EQ(p.rightTrigger, 1);
}

TEST(PadsTest, TriggerScaleCoversTheByteRange) {
    // The bytes are axis * 255 / 32767 rounded to nearest: 64 gives 0.498 and so 0, 65 gives 0.506
    // and so 1, 16384 gives 127.504 and so 128. A negative axis counts as released.
    const struct {
        int16_t axis;
        uint8_t byte;
    } cases[] = {{0, 0}, {-5, 0}, {64, 0}, {65, 1}, {3855, 30}, {3856, 30}, {16384, 128}, {32767, 255}};
    for (const auto& c : cases) {
        HostPadSdlSnapshot s = Snapshot();
        s.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] = c.axis;
        HostPadState p{};
        Host_PadTranslate(&s, &p);
        EXPECT_EQ(p.leftTrigger, c.byte) << "axis " << c.axis;
    }
}

struct FakePads {
    bool connected[kHostPadSlots] = {true, false, false, false};
    HostPadSdlSnapshot state[kHostPadSlots] = {};
    std::vector<std::vector<int>> rumbles;
};

int FakeRead(uint32_t slot, HostPadSdlSnapshot* out, void* user) {
    FakePads* f = static_cast<FakePads*>(user);
    // Indexes by slot without a range check, so a slot of kHostPadSlots or more has to be turned
    // away before the source is asked.
    if (!f->connected[slot]) return 0;
    *out = f->state[slot];
    return 1;
}

int FakeRumble(uint32_t slot, uint16_t low, uint16_t high, void* user) {
    FakePads* f = static_cast<FakePads*>(user);
    if (!f->connected[slot]) return 0;
    f->rumbles.push_back({int(slot), low, high});
    return 1;
}

TEST(PadsTest, SourceFeedsStatesRumbleAndCapabilities) {
    FakePads fake;
    fake.state[0].buttons[SDL_CONTROLLER_BUTTON_B] = 1;
    HostPadSource source{FakeRead, FakeRumble, &fake};
    Host_PadSetSource(&source);

    HostPadState p{};
    EXPECT_EQ(Host_PadGetState(0, &p), 1);
    EXPECT_EQ(p.buttons, kHostPadB);
    // Dirty the record first, so that the zero below can only come from the failed read clearing
    // it.
    p.buttons = 0xFFFF;
    EXPECT_EQ(Host_PadGetState(1, &p), 0);
    EXPECT_EQ(p.buttons, 0) << "a missing pad reads as a cleared record";
    EXPECT_EQ(Host_PadGetState(kHostPadSlots, &p), 0);

    HostPadCapabilities caps{};
    EXPECT_EQ(Host_PadGetCapabilities(0, &caps), 1);
    EXPECT_EQ(caps.hasRumble, 1);
    EXPECT_EQ(Host_PadGetCapabilities(2, &caps), 0);

    EXPECT_EQ(Host_PadSetRumble(0, 65535, 257), 1);
    EXPECT_EQ(Host_PadSetRumble(1, 1, 1), 0);
    // Just the call for slot 0 left an entry, and its two strengths came through unscaled.
    ASSERT_EQ(fake.rumbles.size(), 1u);
    EXPECT_EQ(fake.rumbles[0], (std::vector<int>{0, 65535, 257}));

    // The source's user pointer leads to a local of this test, so it must be detached before the
    // test returns.
    Host_PadSetSource(nullptr);
}

TEST(PadsTest, WithoutPadsEverySlotReportsNotConnected) {
    // Headless machines have no pads; whether SDL's controller layer starts or not, no slot
    // reports a pad.
    Host_PadsInit();
    for (uint32_t slot = 0; slot < kHostPadSlots; ++slot) {
        HostPadState p{};
        EXPECT_EQ(Host_PadGetState(slot, &p), 0);
        // With no pad the answer is 0 even when there is no record to fill.
        EXPECT_EQ(Host_PadGetCapabilities(slot, nullptr), 0);
        EXPECT_EQ(Host_PadSetRumble(slot, 100, 100), 0);
    }
    Host_PadsShutdown();
}

} // namespace
