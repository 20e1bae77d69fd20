/*
 * Feeds the input layer made-up pads, keys and pointer buttons and checks the controller records
 * that come out. A poll reads the devices the input mode allows into their slots, applies dead
 * zones and mirroring, and merges the slots into gMergedController. It also counts down rumble,
 * fills the key table and may turn a pad's A into a pointer press. The fakes are plain functions
 * that read globals, so a test sets those first and then calls Input_Poll. The fixture restores
 * the shared state afterwards.
 */
#include "platform/ControllerState.h"

#include "host/Pads.h"
#include "platform/CInputInterface.h"
#include "platform/FrameTiming.h"
#include "platform/KeyboardMouse.h"
#include "platform/MainWindowProc.h"
#include "platform/ProgramEntry.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace controller_state_test {

// A pad fed with synthetic SDL states through the host layer's source.
struct FakePad {
    bool connected = true;
    // Makes only the rumble call fail while the pad can still be read, so the two failures can be
    // tested apart.
    bool rumbleFails = false;
    HostPadSdlSnapshot state{};
    // One {low, high} pair for each rumble call that succeeded. Refused calls leave no entry.
    std::vector<std::vector<int>> rumbles;
};
// The pad the two callbacks below use. It points into the running fixture, so TearDown sets it
// back to null.
FakePad* gPad = nullptr;

// Answers for slot 0 only, so the other slots look unplugged.
int ReadPad(uint32_t slot, HostPadSdlSnapshot* out, void*) {
    if (slot != 0 || !gPad || !gPad->connected) return 0;
    *out = gPad->state;
    return 1;
}
int RumblePad(uint32_t slot, uint16_t low, uint16_t high, void*) {
    if (slot != 0 || !gPad || !gPad->connected || gPad->rumbleFails) return 0;
    gPad->rumbles.push_back({low, high});
    return 1;
}

ControllerButtonMask gKeyMask = 0;
// Adds its bits to the mask it is given, unlike PointerButtons below, which replaces the mask and
// reports whether anything is pressed.
void Keys(ControllerButtonMask* mask) {
    *mask |= gKeyMask;
}
ControllerButtonMask gPointerMask = 0;
int PointerButtons(ControllerButtonMask* mask) {
    *mask = gPointerMask;
    return gPointerMask != 0;
}
int gCursorCalls = 0;
void CountCursor() {
    ++gCursorCalls;
}

class ControllerStateTest : public testing::Test {
protected:
    // The pad source must be in place before Input_Init, because that call decides which pads
    // count as connected. The merged record is cleared so that changes are counted from a state
    // with nothing held.
    void SetUp() override {
        gPad = &mPad;
        static const HostPadSource source{ReadPad, RumblePad, nullptr};
        Host_PadSetSource(&source);
        Input_SetHooks(nullptr);
        gAppActive = gWindowActive = 1;
        // Rumble times are counted down by this value at a poll, and the numbers in the rumble
        // test depend on it.
        gFrameTimeMs = 16;
        ASSERT_EQ(Input_Init(), 1);
        gMergedController = ControllerState{};
        gKeyMask = gPointerMask = 0;
        gPointerDown = gPointerWasDown = 0;
        CInputInterface::GetInstance()->mPointerFromA = 0;
    }
    // Puts back the providers, the callback and the mode that single tests change, since they are
    // globals and would reach the next test.
    void TearDown() override {
        gKeyProviders[1] = nullptr;
        gKeyProviderIndex = 0;
        gPointerProvider = nullptr;
        gCursorCallback = nullptr;
        gInputMode = 0;
        Host_PadSetSource(nullptr);
        gPad = nullptr;
    }

    ControllerState& Pad0() { return gControllers[kSlotPad0]; }

    FakePad mPad;
};

// Per axis, a value inside the zone becomes 0 and the rest is stretched to the full range: (0.5 -
// 0.33333) / 0.66667 = 0.25. Square mode zeroes the pair only if both are inside and otherwise
// leaves both unscaled, so 0.2 survives beside 0.5. Mode 0 changes nothing.
TEST(StickDeadZoneTest, PerAxisRescalesAndSquareZeroesBothInside) {
    const struct {
        int mode;
        float x, y, outX, outY;
    } cases[] = {
        {kDeadZonePerAxis, 0.5f, 0.3f, (0.5f - 0.33333f) / (1.0f - 0.33333f), 0.0f},
        {kDeadZonePerAxis, -1.0f, -0.5f, -1.0f, -(0.5f - 0.33333f) / (1.0f - 0.33333f)},
        {kDeadZonePerAxis, 0.33333f, -0.3333f, 0.0f, 0.0f},
        {kDeadZoneSquare, 0.2f, 0.5f, 0.2f, 0.5f},
        {kDeadZoneSquare, 0.2f, -0.3f, 0.0f, 0.0f},
        {0, 0.1f, 0.1f, 0.1f, 0.1f},
    };
    for (const auto& c : cases) {
        // The function works in place, so it gets copies of the table's constant values.
        float x = c.x, y = c.y;
        Stick_ApplyDeadZone(c.mode, &x, &y, 0.33333f);
        EXPECT_FLOAT_EQ(x, c.outX) << c.mode << " " << c.x;
        EXPECT_FLOAT_EQ(y, c.outY) << c.mode << " " << c.y;
    }
    float x = 0.5f, y = 0.0f;
    Stick_ApplyDeadZone(kDeadZonePerAxis, &x, &y, 0.33333f);
    EXPECT_NEAR(x, 0.25f, 1e-5f);
}

TEST_F(ControllerStateTest, InitSetsUpThePadsAndTheKeyboardSlot) {
    // The status is 2 for a pad found at the start, 1 for the keyboard and 0 for a slot with
    // nothing in it.
    EXPECT_EQ(Pad0().mStatus, 2u);
    EXPECT_EQ(Pad0().mFlags, 3u);
    EXPECT_EQ(Pad0().mDeadZone[0], 0.33333f);
    EXPECT_EQ(Pad0().mDeadZoneMode[1], 1);
    EXPECT_EQ(Pad0().mRumble, &gPadRumble[0]);
    EXPECT_EQ(gControllers[kSlotPad1].mStatus, 0u) << "only the first pad is connected";
    EXPECT_EQ(gControllers[kSlotKeyboard].mStatus, 1u);
    EXPECT_EQ(gControllers[kSlotSpare5].mStatus, 0u);
    EXPECT_NE(gKeyProviders[0], nullptr);
    EXPECT_EQ(gKeyProviderIndex, 0);
}

TEST_F(ControllerStateTest, PadRecordFromSdlStatesWithDeadZonesAndTriggers) {
    mPad.state.axes[SDL_CONTROLLER_AXIS_LEFTX] = 16384;        // 0.5
    mPad.state.axes[SDL_CONTROLLER_AXIS_LEFTY] = -32767;       // fully up
    mPad.state.axes[SDL_CONTROLLER_AXIS_RIGHTX] = 9830;        // 0.3: inside the dead zone
    mPad.state.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] = 3855;   // byte 30
    mPad.state.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] = 32767; // byte 255
    mPad.state.buttons[SDL_CONTROLLER_BUTTON_A] = 1;
    ASSERT_EQ(Input_Poll(), 1);

    // The raw 0.5 is rescaled by the dead zone: (0.5 - 0.33333) / 0.66667 is about 0.25.
    EXPECT_NEAR(Pad0().mLeftStick[0], 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(Pad0().mLeftStick[1], -1.0f) << "y grows downwards";
    EXPECT_EQ(Pad0().mRightStick[0], 0.0f);
    EXPECT_EQ(Pad0().mLeftTrigger, 0.0f) << "at the threshold the value is 0 ...";
    EXPECT_TRUE(Pad0().mButtons & BUTTON_LT) << "... but any pressure is the button";
    EXPECT_FLOAT_EQ(Pad0().mRightTrigger, 1.0f);
    // The stick beyond the dead zone mirrors onto the d-pad bits.
    EXPECT_EQ(Pad0().mButtons, BUTTON_A | BUTTON_LT | BUTTON_RT | BUTTON_UP);
    EXPECT_EQ(Pad0().mChanged, Pad0().mButtons);
    EXPECT_EQ(gMergedController.mButtons, Pad0().mButtons);

    // Held across a second poll: no longer changed. A d-pad press forces the stick.
    mPad.state = HostPadSdlSnapshot{};
    mPad.state.buttons[SDL_CONTROLLER_BUTTON_A] = 1;
    mPad.state.buttons[SDL_CONTROLLER_BUTTON_DPAD_RIGHT] = 1;
    Input_Poll();
    EXPECT_EQ(Pad0().mButtons, BUTTON_A | BUTTON_RIGHT);
    // Changed bits are those that differ from the last poll, releases included. A was held in both
    // and drops out, the triggers and up were let go, and right is new.
    EXPECT_EQ(Pad0().mChanged, BUTTON_LT | BUTTON_RT | BUTTON_UP | BUTTON_RIGHT);
    EXPECT_EQ(Pad0().mLeftStick[0], 1.0f);

    // Without mirroring the d-pad leaves the stick alone.
    Pad0().mFlags &= ~kControllerMirrorDpad;
    // Right is still held, but the axis itself is 0 and nothing overrides it any more. No button
    // differs from the last poll, so mChanged is 0.
    Input_Poll();
    EXPECT_EQ(Pad0().mLeftStick[0], 0.0f);
    EXPECT_EQ(Pad0().mChanged, 0);
}

TEST_F(ControllerStateTest, RumbleStopsWhenItsTimeRunsOut) {
    ASSERT_EQ(Input_SetRumble(&Pad0(), 40000, 255, 100), 1);
    ASSERT_EQ(mPad.rumbles.size(), 1u);
    // The first strength reaches the pad unchanged, while 255 for the second arrives as the full
    // 65535.
    EXPECT_EQ(mPad.rumbles[0], (std::vector<int>{40000, 65535}));
    // Six polls of 16 ms use up 96 of the 100 ms. Nothing is sent to the pad meanwhile, so the
    // single entry is still the start call.
    for (int poll = 1; poll <= 6; ++poll) {
        Input_Poll();
        EXPECT_EQ(mPad.rumbles.size(), 1u) << poll;
    }
    EXPECT_EQ(gPadRumble[0].mRumbleTimeMs, 4);
    Input_Poll(); // the seventh: 4 ms left, at most one frame
    ASSERT_EQ(mPad.rumbles.size(), 2u);
    EXPECT_EQ(mPad.rumbles[1], (std::vector<int>{0, 0}));
    EXPECT_EQ(gPadRumble[0].mRumbleTimeMs, 0);

    // A failing stop reads the pad as released and is tried again at the next poll.
    Input_SetRumble(&Pad0(), 1, 1, 10);
    mPad.rumbleFails = true;
    mPad.state.buttons[SDL_CONTROLLER_BUTTON_B] = 1;
    // 10 ms is less than a frame, so this first poll already tries to stop the motors. The refusal
    // keeps the time at 10 and hides the pressed B, which shows up once the stop succeeds.
    Input_Poll();
    EXPECT_EQ(Pad0().mButtons, 0);
    EXPECT_EQ(gPadRumble[0].mRumbleTimeMs, 10);
    mPad.rumbleFails = false;
    Input_Poll();
    EXPECT_EQ(gPadRumble[0].mRumbleTimeMs, 0);
    EXPECT_EQ(Pad0().mButtons, BUTTON_B);
}

TEST_F(ControllerStateTest, PadMissingAtStartIsReadLaterButNeverRumbles) {
    mPad.connected = false;
    ASSERT_EQ(Input_Init(), 1);
    EXPECT_EQ(Pad0().mStatus, 0u);
    // The call answers 1 even though nothing is sent, so the result does not say whether the pad
    // rumbles.
    EXPECT_EQ(Input_SetRumble(&Pad0(), 100, 100, 100), 1);
    EXPECT_TRUE(mPad.rumbles.empty()) << "nothing is sent to a pad that was not there";

    mPad.connected = true;
    mPad.state.buttons[SDL_CONTROLLER_BUTTON_X] = 1;
    Input_Poll();
    EXPECT_EQ(Pad0().mButtons, BUTTON_X);
    EXPECT_EQ(Pad0().mStatus, 0u) << "the status is not looked at again";

    // A pad present at start that fails one read loses its rumble for the rest of the run.
    ASSERT_EQ(Input_Init(), 1);
    EXPECT_EQ(Pad0().mStatus, 2u);
    mPad.connected = false;
    // One failed read is enough to set the status to 0. Later reads work again but leave it at 0,
    // and rumble depends on it.
    Input_Poll();
    EXPECT_EQ(Pad0().mStatus, 0u);
    EXPECT_EQ(Pad0().mButtons, 0);
    mPad.connected = true;
    Input_Poll();
    EXPECT_EQ(Input_SetRumble(&Pad0(), 100, 100, 100), 1);
    EXPECT_TRUE(mPad.rumbles.empty());
}

// Merging fills an analog value only while the target still has 0 there, so the order of the calls
// matters: the 0.5 from a stays although b has the stronger -1.0. The merged record must therefore
// start cleared.
TEST(ControllerMergeTest, ButtonsOrAndTheFirstNonZeroAnalogValueWins) {
    ControllerState a{}, b{}, merged{};
    a.mButtons = BUTTON_A;
    a.mChanged = BUTTON_A;
    a.mLeftStick[0] = 0.5f;
    b.mButtons = BUTTON_B;
    b.mLeftStick[0] = -1.0f;
    b.mLeftStick[1] = 0.25f;
    b.mRightTrigger = 0.75f;
    ControllerState_Merge(&merged, &a);
    ControllerState_Merge(&merged, &b);
    EXPECT_EQ(merged.mButtons, BUTTON_A | BUTTON_B);
    EXPECT_EQ(merged.mChanged, BUTTON_A);
    EXPECT_EQ(merged.mLeftStick[0], 0.5f);
    EXPECT_EQ(merged.mLeftStick[1], 0.25f);
    EXPECT_EQ(merged.mRightTrigger, 0.75f);
}

TEST_F(ControllerStateTest, KeyboardAndPointerJoinTheMergedRecordAndSlot0) {
    // With the pad gone, whatever shows up in slot 0 comes from the pointer.
    mPad.connected = false;
    gKeyProviders[1] = Keys;
    gKeyProviderIndex = 1;
    gPointerProvider = PointerButtons;
    gKeyMask = BUTTON_START;
    gPointerMask = BUTTON_X | BUTTON_LEFT | BUTTON_RT;
    Input_Poll();
    EXPECT_EQ(gControllers[kSlotKeyboard].mButtons, BUTTON_START);
    const ControllerState& pointer = gControllers[kSlotPointer];
    EXPECT_EQ(pointer.mButtons, BUTTON_X | BUTTON_LEFT | BUTTON_RT);
    // The pointer delivers only button bits, so left is turned into a full stick deflection and RT
    // into a full trigger.
    EXPECT_EQ(pointer.mLeftStick[0], -1.0f);
    EXPECT_EQ(pointer.mRightTrigger, 1.0f);
    EXPECT_EQ(gMergedController.mButtons, BUTTON_START | BUTTON_X | BUTTON_LEFT | BUTTON_RT);
    EXPECT_EQ(Pad0().mButtons, BUTTON_X | BUTTON_LEFT | BUTTON_RT) << "the mouse looks like pad 0";
    EXPECT_EQ(gMergedController.mRightTrigger, 1.0f);
    // Merging does not replace a non-zero value, so this release shows only if the merged record
    // is cleared before the slots are merged again.
    gPointerMask = 0;
    Input_Poll();
    EXPECT_EQ(gMergedController.mRightTrigger, 0.0f)
        << "a released trigger does not stay in the merged record";
    EXPECT_EQ(Pad0().mRightTrigger, 0.0f);

    // A key provider index out of the table reads nothing.
    gKeyProviderIndex = kKeyProviderCount;
    EXPECT_EQ(Input_PollKeyProvider(&gControllers[kSlotKeyboard]), 0);
}

TEST_F(ControllerStateTest, APadsButtonAActsAsAPointerPressWhileThePointerShowsAnEnterKeyNever) {
    mPad.state.buttons[SDL_CONTROLLER_BUTTON_A] = 1;
    CInputInterface* hub = CInputInterface::GetInstance();
    // The cursor hidden after a while without mouse movement: A (Enter, the pad's A) only selects
    // what has the focus, it clicks nothing under the hidden cursor.
    gCursorVisible = 0;
    Input_Poll();
    EXPECT_EQ(gPointerDown, 0);
    EXPECT_EQ(hub->mPointerFromA, 0);
    // A is let go for a poll, so the next press with the cursor shown is a fresh one and
    // gPointerWasDown can be 0.
    mPad.state.buttons[SDL_CONTROLLER_BUTTON_A] = 0;
    Input_Poll();

    gCursorVisible = 1;
    mPad.state.buttons[SDL_CONTROLLER_BUTTON_A] = 1;
    Input_Poll();
    EXPECT_EQ(gPointerDown, 1);
    EXPECT_EQ(gPointerWasDown, 0);
    EXPECT_EQ(hub->mPointerFromA, 1);
    Input_Poll();
    EXPECT_EQ(gPointerWasDown, 1) << "held A: the pointer was down before";
    mPad.state.buttons[SDL_CONTROLLER_BUTTON_A] = 0;
    Input_Poll();
    EXPECT_EQ(hub->mPointerFromA, 0);

    // A key bound to A (Enter) chooses what has the focus: it clicks nothing under the pointer,
    // shown or not.
    gPointerDown = 0;
    gKeyProviders[1] = Keys;
    gKeyProviderIndex = 1;
    gKeyMask = BUTTON_A;
    Input_Poll();
    EXPECT_TRUE(gMergedController.mButtons & BUTTON_A) << "Enter is A for what has the focus";
    EXPECT_EQ(gPointerDown, 0);
    EXPECT_EQ(hub->mPointerFromA, 0);
}

// The keys as the input layer reads them, poll after poll.
std::vector<std::set<int32_t>> gKeyPolls;
// Answers from the first set in the list. The test removes that set after a poll, so the keys
// asked about within one poll come from the same moment. An empty list means nothing is held.
int32_t ScriptedKeys(int32_t vk) {
    if (gKeyPolls.empty()) return 0;
    return gKeyPolls.front().count(vk) ? 1 : 0;
}

TEST_F(ControllerStateTest, EveryPollFillsTheKeyTableTheTableReads) {
    InputHooks hooks{};
    hooks.keyDown = ScriptedKeys;
    Input_SetHooks(&hooks);
    // The key table is global and may hold values from before, so it is emptied first.
    std::memset(gKeyDown, 0, sizeof gKeyDown);
    // A flipper key pressed and let go within one frame: down for one poll, up for the next.
    gKeyPolls = {{0xA0, 0x20}, {0x20}, {}};
    const std::vector<std::pair<int, int>> expected = {{1, 1}, {0, 1}, {0, 0}};
    for (const auto& [shift, space] : expected) {
        Input_Poll();
        EXPECT_EQ(gKeyDown[0xA0], shift);
        EXPECT_EQ(gKeyDown[0x20], space);
        gKeyPolls.erase(gKeyPolls.begin());
    }
    // While the application is inactive the table keeps what it had.
    gKeyDown[0x41] = 1;
    gAppActive = 0;
    // The script is used up and would report 0 for this key, so the 1 survives only if the poll
    // leaves the table alone.
    Input_Poll();
    EXPECT_EQ(gKeyDown[0x41], 1);
    // The 1 set by hand is removed so that it does not stay behind as a held key.
    std::memset(gKeyDown, 0, sizeof gKeyDown);
    Input_SetHooks(nullptr);
}

TEST_F(ControllerStateTest, InputModesChooseTheDevices) {
    gKeyProviders[1] = Keys;
    gKeyProviderIndex = 1;
    gKeyMask = BUTTON_B;
    mPad.state.buttons[SDL_CONTROLLER_BUTTON_Y] = 1;

    gInputMode = 1; // pad only
    Input_Poll();
    // The key provider still reports B, so its absence shows that the keyboard was left out.
    EXPECT_EQ(gMergedController.mButtons, BUTTON_Y);

    gInputMode = 2; // keyboard and pointer only
    Input_Poll();
    EXPECT_EQ(gMergedController.mButtons, BUTTON_B);
    // In this mode the keyboard's buttons appear in slot 0 too, although the pad itself has Y
    // held.
    EXPECT_EQ(Pad0().mButtons, BUTTON_B);

    gInputMode = 3; // cursor only
    gCursorCallback = CountCursor;
    gCursorCalls = 0;
    Input_Poll();
    EXPECT_EQ(gCursorCalls, 1);
    // Y and B are both still held. The 0 shows that the merged record was emptied and no device
    // was read into it.
    EXPECT_EQ(gMergedController.mButtons, 0);

    // Nothing at all while the application is inactive.
    gAppActive = 0;
    Input_Poll();
    // The count stays at 1: an inactive application does not even get its cursor callback.
    EXPECT_EQ(gCursorCalls, 1);
}

} // namespace controller_state_test
