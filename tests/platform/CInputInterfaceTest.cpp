/*
 * Feeds a scripted pad and mouse into the input hub and checks the GUI event that comes out. The
 * tests change a Devices record, which the hooks and the pad source read through one global
 * pointer. Frame() then flips the queues, lets the controllers publish, polls their messages into
 * the hub and folds them into the event. A test can look at either end: the message in a
 * controller slot or the folded event. The hub and the publishers are globals that outlive a test,
 * so SetUp has to bring them back to a known state before the first frame.
 */
#include "platform/CInputInterface.h"

#include "host/Pads.h"
#include "host/Window.h"
#include "platform/FrameTiming.h"
#include "platform/InputMoments.h"
#include "platform/KeyboardMouse.h"
#include "platform/MainWindowProc.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace c_input_interface_test {

// One pad and a mouse, as the tests set them.
struct Devices {
    HostPadSdlSnapshot pad{};
    // Virtual-key codes that are down at the moment; a mouse button is a key here too.
    std::set<int32_t> down;
    int32_t cursor[2] = {100, 100};
};
// The hooks capture nothing, so they reach the running test's devices through this pointer. SetUp
// sets it and TearDown nulls it; outside that span the hooks and ReadPad must not run, as they
// dereference it unchecked.
Devices* gDevices = nullptr;

// Slot 0 has a pad even when it is at rest. For another slot the answer is 0 and the snapshot is
// left unwritten.
int ReadPad(uint32_t slot, HostPadSdlSnapshot* out, void*) {
    if (slot != 0) return 0;
    *out = gDevices->pad;
    return 1;
}

// The lambdas look at gDevices when they are called, not when this table is built, so the table
// can exist before any test has devices. Hooks not assigned here stay null from the value
// initialisation.
const InputHooks kHooks = [] {
    InputHooks h{};
    // A set holds a key at most once, so the count is exactly 0 or 1.
    h.keyDown = [](int32_t vk) { return int32_t(gDevices->down.count(vk)); };
    // The menus' keys and buttons as the step's moments would leave them.
    h.menuKeyDown = h.keyDown;
    h.cursorPos = [](int32_t* x, int32_t* y) {
        *x = gDevices->cursor[0];
        *y = gDevices->cursor[1];
        return int32_t(1);
    };
    h.clientSize = [](int32_t* w, int32_t* hh) {
        *w = 1920;
        *hh = 1080;
        return int32_t(1);
    };
    h.renderSize = h.clientSize;
    // The test's mouse is the desktop's too (the window at the desktop's origin): whether a window
    // of an earlier test brought the host's video up, and with it a desktop cursor that never
    // moves here, decides nothing.
    h.desktopCursorPos = h.cursorPos;
    return h;
}();

class CInputInterfaceTest : public testing::Test {
protected:
    void SetUp() override {
        // Comes before everything that may poll, because the hooks and the pad source installed
        // next read through it.
        gDevices = &mDevices;
        // Static because the host is given its address, which must stay valid after SetUp returns.
        static const HostPadSource source{ReadPad, nullptr, nullptr};
        Host_PadSetSource(&source);
        Input_SetHooks(&kHooks);
        gAppActive = gWindowActive = 1;
        // The tap test counts its pauses in frames of this length: five of them are 80 ms.
        gFrameTimeMs = 16;
        gScreenSize[0] = 1920;
        gScreenSize[1] = 1080;
        gScreenSizePtr = gScreenSize;
        Input_Init();
        gPointerProvider = Pointer_PollMouse;
        gPointerDown = gPointerWasDown = 0;
        // No click or key of an earlier test, taken or still queued, reaches these frames (a click's
        // moment moves the cursor to where it was made).
        Host_FlushMessages();
        InputMoments_Reset();
        // Publishers are registered once per process, while SetUp runs for each test.
        // IdentityAndClassId expects exactly kControllerSlots of them in the hub.
        static bool registered = false;
        if (!registered) Input_RegisterControllerPublishers();
        registered = true;
        gPointerGesture = PointerGestureState{};
        mHub = CInputInterface::GetInstance();
        // With -1 no controller is active, and pad buttons stay out of the event until one in the
        // join mask is pressed.
        mHub->mActiveController = -1;
        mHub->mJoinMask = BUTTON_A | BUTTON_START;
        mHub->ClearFrameState();
        mHub->GuiPublisher().mPending = 0;
        Input_ClearControllerPublishers();
        // Settle the pointer where it is, so the frames under test start without a hover move.
        Frame();
    }
    // Takes the hooks and the pad source away before gDevices goes null; mDevices dies with the
    // fixture.
    void TearDown() override {
        gPointerProvider = nullptr;
        Input_SetHooks(nullptr);
        Host_PadSetSource(nullptr);
        gDevices = nullptr;
    }

    // One frame of the input path as the application runs it; returns the GUI event, or null
    // when the hub has none this frame.
    const SGUIEvent* Frame() {
        // The order matters: the flip starts a new frame's event, the update fills the controller
        // slots, the poll hands the published slots to the hub as messages, and processing folds
        // those into the event. The returned pointer leads into the hub itself, so the next
        // Frame() changes what it shows; read it first.
        mHub->FlipEventQueues();
        Input_UpdateControllers();
        mHub->PollPublishers(mHub, CInputInterface::ReceiveMessageThunk);
        mHub->ProcessMessages();
        return mHub->GuiPublisher().mPending ? &mHub->Event() : nullptr;
    }
    const CInputMessage& Message(int slot) { return gControllerPublishers[slot].mEvent; }
    bool Published(int slot) { return gControllerPublishers[slot].mPending != 0; }

    // Changes the scripted state and nothing else; the input code sees the press at the next
    // Frame(). Two changes without a frame between them look like one.
    void Press() { mDevices.down.insert(kVkLButton); }
    void Release() { mDevices.down.erase(kVkLButton); }
    void MoveTo(int32_t x, int32_t y) {
        mDevices.cursor[0] = x;
        mDevices.cursor[1] = y;
    }

    Devices mDevices;
    CInputInterface* mHub = nullptr;
};

TEST_F(CInputInterfaceTest, IdentityAndClassId) {
    EXPECT_STREQ(mHub->GetClassName(), "CInputInterface");
    EXPECT_EQ(mHub->GetClassId(), 32);
    EXPECT_EQ(mHub, CInputInterface::GetInstance());
    CMiniGameEvent e;
    EXPECT_STREQ(e.GetClassName(), "CMiniGameEvent");
    EXPECT_EQ(e.GetClassId(), 45);
    EXPECT_EQ(mHub->mPublishers.size(), size_t(kControllerSlots));
    EXPECT_EQ(mHub->mPublishers[0], &gControllerPublishers[0]);
}

TEST_F(CInputInterfaceTest, PadAtRestSendsNothingAndAHeldButtonSendsHeldOnly) {
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_FALSE(Published(kSlotPad0));

    mDevices.pad.buttons[SDL_CONTROLLER_BUTTON_A] = 1;
    // A is in the join mask, so this press both activates slot 0 and counts in the same frame. It
    // doubles as a pointer press, which the event reports as BUTTON_RSTICK among the pressed and
    // released bits but not among the held ones.
    const SGUIEvent* e = Frame();
    ASSERT_NE(e, nullptr) << "A joins pad 0 as the active controller";
    EXPECT_EQ(mHub->mActiveController, 0);
    EXPECT_EQ(e->mButtonsPressed, BUTTON_A | BUTTON_RSTICK) << "A also presses the pointer";
    EXPECT_EQ(e->mButtonsHeld, BUTTON_A);

    e = Frame();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Message(kSlotPad0).mKind, kInputKindController | kInputKindPointer) << "and holds the pointer";
    EXPECT_EQ(Message(kSlotPad0).mButtonsPressed, 0u);
    EXPECT_EQ(Message(kSlotPad0).mButtonsHeld, BUTTON_A);
    EXPECT_EQ(e->mButtonsPressed, 0u);
    EXPECT_EQ(e->mButtonsHeld, BUTTON_A);

    mDevices.pad.buttons[SDL_CONTROLLER_BUTTON_A] = 0;
    e = Frame();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mButtonsReleased, BUTTON_A | BUTTON_RSTICK);
    EXPECT_EQ(e->mButtonsHeld, 0u);
    // The release was reported once; with nothing held and nothing moved, the next frame is
    // silent.
    EXPECT_EQ(Frame(), nullptr);
}

TEST_F(CInputInterfaceTest, OnlyAJoinButtonMakesAControllerActive) {
    mDevices.pad.buttons[SDL_CONTROLLER_BUTTON_X] = 1;
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_EQ(mHub->mActiveController, -1);
    mDevices.pad.buttons[SDL_CONTROLLER_BUTTON_X] = 0;
    // Lets the release of X pass in a frame of its own, so the next one starts from a pad at rest
    // with Start as the new press.
    Frame();
    mDevices.pad.buttons[SDL_CONTROLLER_BUTTON_START] = 1;
    Frame();
    EXPECT_EQ(mHub->mActiveController, 0);
}

TEST_F(CInputInterfaceTest, OtherSlotsLeaveTheEventAloneButThePointerStillReachesIt) {
    // With slot 4 active, B on pad 0 must not show in the event. The mouse shares slot 0's
    // message, however, and its pointer part is taken whichever controller is active.
    mHub->mActiveController = 4; // the keyboard
    mDevices.pad.buttons[SDL_CONTROLLER_BUTTON_B] = 1;
    MoveTo(300, 200);
    const SGUIEvent* e = Frame();
    ASSERT_NE(e, nullptr) << "the hover move is a pointer message";
    EXPECT_EQ(e->mButtonsHeld, 0u);
    EXPECT_EQ(e->mPointerPos[0].x, 300.0f);
    EXPECT_EQ(e->mPointerPos[0].y, 200.0f);
    EXPECT_EQ(e->mPointerState[0], 0);
    EXPECT_EQ(Message(kSlotPad0).mKind, kInputKindController | kInputKindPointer);
}

TEST_F(CInputInterfaceTest, SwipeFoldsIntoTheEventAsSwipeAndRightStick) {
    // The swipe length is the travel from press to release divided by the screen width: (424 -
    // 1000) / 1920 = -0.3. The message keeps that sign, while the right stick gets +0.3.
    MoveTo(1000, 500);
    Press();
    const SGUIEvent* e = Frame();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mButtonsPressed, BUTTON_RSTICK) << "the pointer press bit";
    EXPECT_EQ(e->mPointerState[0], 1);

    // 30 % of the screen width to the left.
    MoveTo(1000 - 576, 520);
    Release();
    e = Frame();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(Published(kSlotPointer));
    EXPECT_EQ(Message(kSlotPointer).mPointerFlags, kPointerSwipeHorizontal);
    EXPECT_FLOAT_EQ(Message(kSlotPointer).mSwipeValue, -0.3f);
    EXPECT_FALSE(Published(kSlotPad0)) << "a swipe sends nothing on slot 0";
    EXPECT_EQ(e->mSwipeDir, 3);
    EXPECT_FLOAT_EQ(e->mRightStickX, 0.3f);
    EXPECT_EQ(e->mButtonsReleased, 0u) << "no release bit for a swipe";

    // Down by 0.5 of the width: a vertical swipe.
    Press();
    Frame();
    // The vertical travel is divided by the width as well: 960 / 1920 = 0.5, where the height
    // would give 0.89. Here the stick keeps the sign of the movement.
    MoveTo(1000 - 576, 520 + 960);
    Release();
    e = Frame();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mSwipeDir, 2);
    EXPECT_FLOAT_EQ(e->mRightStickY, 0.5f);
}

// A travel of 384 / 1920 = 0.2 still ends as a tap: the release goes out on slot 0 and the pointer
// slot stays silent. The 0.3 of the test above is a swipe, so the limit itself belongs to the tap.
TEST_F(CInputInterfaceTest, MovementOfExactlyATenthIsATapRelease) {
    MoveTo(500, 500);
    Press();
    Frame();
    MoveTo(500 + 384, 500); // exactly 0.2 of 1,920
    Release();
    const SGUIEvent* e = Frame();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(Published(kSlotPointer));
    EXPECT_EQ(Message(kSlotPad0).mPointerFlags, kPointerReleased);
    EXPECT_EQ(e->mButtonsReleased, BUTTON_RSTICK);
    EXPECT_EQ(e->mSwipeDir, 0);
    EXPECT_EQ(e->mPointerPos[0].x, 884.0f);
}

TEST_F(CInputInterfaceTest, TapsWithinTheWindowChainAndLaterOnesStartAgain) {
    auto tap = [&]() {
        Press();
        const SGUIEvent* e = Frame();
        // The pointer state carries the tap count in the frame of the press. The -1 stands for a
        // frame without an event and matches no expected count.
        const int count = e ? e->mPointerState[0] : -1;
        Release();
        Frame();
        return count;
    };
    EXPECT_EQ(tap(), 1);
    for (int i = 0; i < 5; ++i) Frame(); // 80 ms of quiet frames (100 ms after the first press)
    EXPECT_EQ(tap(), 2);
    // The count had reached 2, so the 1 after this longer pause shows that the chain was broken
    // and began again.
    for (int i = 0; i < 18; ++i) Frame(); // 300 ms
    EXPECT_EQ(tap(), 1);
}

TEST_F(CInputInterfaceTest, HeldPointerSendsItsPositionEveryFrame) {
    Press();
    Frame();
    MoveTo(150, 160);
    const SGUIEvent* e = Frame();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mPointerState[0], 1);
    EXPECT_EQ(e->mPointerPos[0].x, 150.0f);
    EXPECT_EQ(e->mButtonsPressed, 0u);
    e = Frame();
    ASSERT_NE(e, nullptr) << "held without moving: still a position message";
}

TEST_F(CInputInterfaceTest, TheWheelReachesTheEventAsAScrollAmountForOneFrame) {
    // Two notches toward the player (the window procedure's units, negative) scroll toward the
    // end of a list; the amount comes with the pointer's position and lasts one frame.
    Pointer_AddWheel(-240);
    // A notch is 120 units and the sign turns round: -240 / -120 = 2, and further down 120 / -120
    // = -1.
    const SGUIEvent* e = Frame();
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->mScrollAmount, 2.0f);
    EXPECT_EQ(e->mPointerPos[0].x, 100.0f);
    e = Frame();
    // With the mouse at rest there may be no event at all, which is as good as one without
    // scrolling.
    EXPECT_TRUE(e == nullptr || e->mScrollAmount == 0.0f);
    Pointer_AddWheel(120);
    e = Frame();
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->mScrollAmount, -1.0f);
}

TEST_F(CInputInterfaceTest, MessagesArrivingAfterTheFoldWaitForTheNextFrame) {
    CInputMessage m{};
    m.mKind = kInputKindDirection | kInputKindMiniGame;
    m.mDirection = 3;
    m.mMiniGameValue = 77;
    // Routes the message into the pending queue, as if it came after this frame's fold. The steps
    // are called by hand here because Frame() would flip, poll and fold in one go. The flip moves
    // the message to the current queue and takes the flag back.
    mHub->mDeferToPending = 1;
    mHub->ReceiveMessage(&m);
    EXPECT_TRUE(mHub->mCurrentMessages.empty());
    ASSERT_EQ(mHub->mPendingMessages.size(), 1u);
    mHub->GuiPublisher().mPending = 1;
    mHub->FlipEventQueues();
    EXPECT_EQ(mHub->mDeferToPending, 0);
    EXPECT_EQ(mHub->mCurrentMessages.size(), 1u);
    EXPECT_EQ(mHub->GuiPublisher().mPending, 1u) << "messages are waiting: the flag stays";

    mHub->ProcessMessages();
    // Direction 3 becomes the left button, both pressed and held. The mini-game part of the same
    // message goes to a publisher of its own.
    EXPECT_EQ(mHub->Event().mButtonsPressed, BUTTON_LEFT);
    EXPECT_EQ(mHub->Event().mButtonsHeld, BUTTON_LEFT);
    EXPECT_EQ(mHub->MiniGamePublisher().mPending, 1u);
    EXPECT_EQ(mHub->MiniGamePublisher().mEvent.mValue2, 77u);
    EXPECT_EQ(mHub->MiniGamePublisher().mEvent.mValues1[2], -1);
    EXPECT_TRUE(mHub->mCurrentMessages.empty());

    // A pointer index above 3 drops the rest of its message.
    m = CInputMessage{};
    // The direction is there to be lost: the pointer part is handled first, and its index of 4
    // ends the fold before the direction can press a button.
    m.mKind = kInputKindPointer | kInputKindDirection;
    m.mPointerIndex = 4;
    m.mDirection = 1;
    // Removes the left button of the first half, which would otherwise hide whether this message
    // pressed anything.
    mHub->ClearFrameState();
    mHub->ReceiveMessage(&m);
    mHub->ProcessMessages();
    EXPECT_EQ(mHub->Event().mButtonsPressed, 0u);
    // SetUp does not reset this flag, and the hub lives on into the next test.
    mHub->MiniGamePublisher().mPending = 0;
}

TEST_F(CInputInterfaceTest, ClearFrameStateKeepsOnlyTheFirstWord) {
    SGUIEvent& e = mHub->Event();
    e.mReserved0 = 9;
    e.mPointerPos[3] = CVector2{1.0f, 2.0f};
    e.mPointerState[2] = 5;
    e.mReserved1 = 4;
    e.mButtonsHeld = 1;
    EXPECT_EQ(mHub->ClearFrameState(), 1);
    EXPECT_EQ(e.mReserved0, 9u);
    EXPECT_EQ(e.mPointerPos[3].x, 0.0f);
    EXPECT_EQ(e.mPointerState[2], 0);
    EXPECT_EQ(e.mReserved1, 0u);
    EXPECT_EQ(e.mButtonsHeld, 0u);
    // Put back by hand, since the clearing in SetUp keeps this word and the 9 would reach later
    // tests.
    e.mReserved0 = 0;

    // The flip keeps pointers 2 and 3.
    e.mPointerPos[3] = CVector2{1.0f, 2.0f};
    e.mPointerPos[1] = CVector2{1.0f, 2.0f};
    // The flip clears less than ClearFrameState does: pointer 1 is zeroed while pointer 3
    // survives. That is why the test ends with a full clear.
    mHub->FlipEventQueues();
    EXPECT_EQ(e.mPointerPos[3].x, 1.0f);
    EXPECT_EQ(e.mPointerPos[1].x, 0.0f);
    mHub->ClearFrameState();
}

} // namespace c_input_interface_test
