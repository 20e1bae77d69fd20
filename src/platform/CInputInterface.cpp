/*
 * Turns the polled controller records and the pointer into messages, then folds those messages
 * into the one GUI event. Each step Input_UpdateControllers empties the publishers, polls the
 * devices, publishes the pointer and last the controller records. The pointer and a pad can share
 * one slot's message, so kinds and pointer flags are ORed in, never assigned. On the hub side
 * ReceiveMessage queues, ProcessMessages folds the current queue into the event, and
 * FlipEventQueues blanks the event for the next round and brings forward messages that were held
 * back.
 */
#include "platform/CInputInterface.h"

#include "platform/FrameTiming.h"
#include "platform/InputMoments.h"
#include "platform/KeyboardMouse.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ControllerPublisher gControllerPublishers[kControllerSlots];
PointerGestureState gPointerGesture = {};

namespace {

constexpr int32_t kTapWindowMs = 165;
constexpr float kSwipeThreshold = 0.2f;

// Publishes the pointer part of a message on a slot.
CInputMessage& PublishOn(int slot) {
    ControllerPublisher& p = gControllerPublishers[slot];
    // Setting the pending flag together with the event matters: Input_ClearControllerPublishers
    // resets only slots whose flag is set, so an event written without it would keep stale data.
    p.mPending = 1;
    p.mEvent.mKind |= kInputKindPointer;
    p.mEvent.mPointerIndex = 0;
    return p.mEvent;
}

void PublishPosition(int32_t x, int32_t y, uint8_t tapCount, uint32_t flags) {
    CInputMessage& m = PublishOn(kSlotPad0);
    m.mPointerPos = CVector2{float(x), float(y)};
    // Flags are ORed so that a wheel scroll published earlier in the same step survives a press or
    // move on the same slot.
    m.mPointerFlags |= flags;
    m.mTapCount = tapCount;
}

} // namespace

CInputInterface* CInputInterface::GetInstance() {
    static CInputInterface instance;
    return &instance;
}

CInputInterface::CInputInterface() = default;
CInputInterface::~CInputInterface() = default;

void CInputInterface::ReceiveMessage(const CInputMessage* message) {
    if (!message) return;
    // While the flag is set, new messages wait in the second list until FlipEventQueues moves them
    // over and clears the flag.
    if (mDeferToPending)
        mPendingMessages.push_back(*message);
    else
        mCurrentMessages.push_back(*message);
}

void CInputInterface::ReceiveMessageThunk(void* receiver, const CInputMessage* message) {
    static_cast<CInputInterface*>(receiver)->ReceiveMessage(message);
}

void CInputInterface::ProcessMessages() {
    SGUIEvent& e = Event();
    uint32_t& pending = IPublisher<SGUIEvent>::mPending;
    for (const CInputMessage& m : mCurrentMessages) {
        if (m.mKind & kInputKindController) {
            // With no active controller (-1), the first slot that presses a button of mJoinMask
            // takes over. The test below then accepts this same message, so the joining press
            // itself reaches the event.
            if (mActiveController == -1 && (m.mButtonsPressed & mJoinMask))
                mActiveController = int32_t(m.mControllerIndex);
            if (int32_t(m.mControllerIndex) == mActiveController) {
                // These are assignments, while the pointer part below ORs its bits in. Within one
                // message the controller part must therefore come first, or it would wipe the
                // pointer's button bits.
                e.mButtonsHeld = m.mButtonsHeld;
                e.mButtonsPressed = m.mButtonsPressed;
                e.mButtonsReleased = m.mButtonsReleased;
                e.mButtonsRepeated = m.mButtonsRepeated;
                e.mLeftStickX = m.mLeftStick[0];
                e.mLeftStickY = m.mLeftStick[1];
                e.mRightStickX = m.mRightStick[0];
                e.mRightStickY = m.mRightStick[1];
                pending = 1;
            }
        }
        if (m.mKind & kInputKindPointer) {
            // The index addresses the event's pointer arrays, so larger ones are refused. The
            // continue leaves the whole message, including its direction and mini-game parts.
            if (m.mPointerIndex > 3) continue;
            e.mPointerPos[m.mPointerIndex] = m.mPointerPos;
            e.mPointerState[m.mPointerIndex] = m.mTapCount;
            pending = 1;
            // The GUI sees pointer presses and releases as the right-stick button.
            if (m.mPointerFlags & kPointerPressed) e.mButtonsPressed |= BUTTON_RSTICK;
            if (m.mPointerFlags & kPointerReleased) e.mButtonsReleased |= BUTTON_RSTICK;
            // Scroll adds up over all messages of the round; FlipEventQueues sets it back to zero.
            if (m.mPointerFlags & kPointerScroll) e.mScrollAmount += m.mScrollAmount;
            if (m.mPointerFlags & kPointerSwipeVertical) {
                // The sign goes into the direction and the size into the stick: a vertical swipe
                // of -0.5 gives mSwipeDir 1 and mRightStickY 0.5, one of 0.5 gives mSwipeDir 2
                // with the same stick value.
                e.mSwipeDir = m.mSwipeValue < 0.0f ? 1 : 2;
                e.mRightStickY = std::fabs(m.mSwipeValue);
            } else if (m.mPointerFlags & kPointerSwipeHorizontal) {
                e.mSwipeDir = m.mSwipeValue < 0.0f ? 3 : 4;
                e.mRightStickX = std::fabs(m.mSwipeValue);
            }
        }
        if (m.mKind & kInputKindDirection) {
            static constexpr ControllerButtonMask kDirections[5] = {0, BUTTON_UP, BUTTON_DOWN, BUTTON_LEFT,
                                                                    BUTTON_RIGHT};
            // Direction 0 and values above 4 give no bit, which keeps the lookup inside the table.
            const ControllerButtonMask bit = m.mDirection <= 4 ? kDirections[m.mDirection] : 0;
            e.mButtonsPressed |= bit;
            e.mButtonsHeld |= bit;
        }
        if (m.mKind & kInputKindMiniGame) {
            IPublisher<CMiniGameEvent>::mPending = 1;
            CMiniGameEvent& g = IPublisher<CMiniGameEvent>::mEvent;
            g.mValue = g.mValue2 = m.mMiniGameValue;
            for (int i = 0; i < 4; ++i) g.mValues1[i] = g.mValues2[i] = -1;
            g.mLast = 0;
        }
    }
    mCurrentMessages.clear();
}

int CInputInterface::ClearFrameState() {
    SGUIEvent& e = Event();
    // The first reserved field is carried across the reset. Unlike FlipEventQueues, this drops the
    // held-back messages too, and it leaves the pending flag as it was.
    const uint32_t first = e.mReserved0;
    e = SGUIEvent{};
    e.mReserved0 = first;
    mCurrentMessages.clear();
    mPendingMessages.clear();
    return 1;
}

void CInputInterface::FlipEventQueues() {
    SGUIEvent& e = Event();
    e.mButtonsHeld = e.mButtonsPressed = e.mButtonsReleased = e.mButtonsRepeated = 0;
    e.mLeftStickX = e.mLeftStickY = e.mRightStickX = e.mRightStickY = 0.0f;
    for (int i = 0; i < 2; ++i) {
        e.mPointerPos[i] = CVector2{0.0f, 0.0f};
        e.mPointerState[i] = 0;
    }
    e.mSwipeDir = 0;
    e.mReserved1 = 0;
    e.mScrollAmount = 0.0f;
    mCurrentMessages.clear();
    // The pending flag falls only when nothing was held back. Otherwise the held-back messages
    // become the current list, in their order of arrival, for the next ProcessMessages.
    if (mPendingMessages.empty()) {
        IPublisher<SGUIEvent>::mPending = 0;
    } else {
        mCurrentMessages.insert(mCurrentMessages.end(), mPendingMessages.begin(), mPendingMessages.end());
        mPendingMessages.clear();
    }
    mDeferToPending = 0;
}

void Input_RegisterControllerPublishers() {
    CInputInterface* hub = CInputInterface::GetInstance();
    for (ControllerPublisher& p : gControllerPublishers) hub->Subscribe(&p);
    gPointerGesture = PointerGestureState{};
}

void Input_ClearControllerPublishers() {
    for (ControllerPublisher& p : gControllerPublishers) {
        // A slot that is not pending still has a blank event, because each writer here sets the
        // flag along with the fields.
        if (!p.mPending) continue;
        p.mPending = 0;
        p.mEvent = CInputMessage{};
    }
}

void Input_PublishPointer() {
    int32_t pressed = 0, released = 0, held = 0, x = 0, y = 0;
    Pointer_GetState(&pressed, &released, &held, &x, &y);
    const float wheel = Pointer_TakeWheel();
    // The wheel is handled apart from the buttons, so a scroll can go out in the same step as a
    // press, a release or a move.
    if (wheel != 0.0f) {
        CInputMessage& m = PublishOn(kSlotPad0);
        m.mPointerPos = CVector2{float(x), float(y)};
        m.mPointerFlags |= kPointerScroll;
        m.mScrollAmount = wheel;
    }
    PointerGestureState& g = gPointerGesture;
    if (pressed) {
        ++g.tapCount;
        // Every press restarts the window, and the countdown at the end of the function does not
        // run in a step with a press or release, since both return early.
        g.tapWindowMs = kTapWindowMs;
        g.pressPos[0] = x;
        g.pressPos[1] = y;
        PublishPosition(x, y, g.tapCount, kPointerPressed);
        return;
    }
    if (released) {
        // The drag is measured from the last press. Its longer axis decides the kind, and either
        // axis is divided by the screen width: dx -300 and dy 100 on a width of 1000 give a
        // horizontal -0.3, past the 0.2 threshold, which ProcessMessages turns into mSwipeDir 3
        // with mRightStickX 0.3.
        const int32_t dx = x - g.pressPos[0], dy = y - g.pressPos[1];
        const bool horizontal = std::abs(dx) > std::abs(dy);
        const uint16_t width = Input_ScreenWidth();
        float value = 0.0f;
        // A zero width leaves the value at 0, so the release counts as a plain one.
        if (width > 0) value = std::clamp(float(horizontal ? dx : dy) / float(width), -1.0f, 1.0f);
        if (std::fabs(value) > kSwipeThreshold) {
            // A swipe takes the place of the release: it goes out on the pointer slot without
            // kPointerReleased.
            CInputMessage& m = PublishOn(kSlotPointer);
            m.mPointerFlags |= horizontal ? kPointerSwipeHorizontal : kPointerSwipeVertical;
            m.mSwipeValue = value;
        } else {
            PublishPosition(x, y, 0, kPointerReleased);
        }
        return;
    }
    if (held) {
        PublishPosition(x, y, 1, 0);
    } else if (x != g.hoverPos[0] || y != g.hoverPos[1]) {
        // The pointer stands elsewhere on the layout. Only a mouse that moved on the desktop moves
        // it: a window resized or moved under a mouse at rest maps the same place of the desktop
        // onto another of the layout, and taken for a motion it put the grid into pointer mode,
        // where Enter is not taken (Enter on the grid after a resize was ignored).
        int32_t desktopX = 0, desktopY = 0;
        // When the desktop position cannot be had, any change on the layout counts as motion.
        const bool known = Input_GetHooks().desktopCursorPos(&desktopX, &desktopY) != 0;
        if (!known || desktopX != g.hoverDesktopPos[0] || desktopY != g.hoverDesktopPos[1])
            PublishPosition(x, y, 0, 0);
        // The position is stored even when nothing was published, so a resize under a resting
        // mouse is weighed once and not again in the next step.
        g.hoverPos[0] = x;
        g.hoverPos[1] = y;
        g.hoverDesktopPos[0] = desktopX;
        g.hoverDesktopPos[1] = desktopY;
    }
    if (g.tapWindowMs > 0) {
        g.tapWindowMs -= gFrameTimeMs;
        if (g.tapWindowMs < 0) g.tapCount = 0;
    }
}

void Input_ChooseMenusDevice() {
    CInputInterface* input = CInputInterface::GetInstance();
    const InputHooks& hooks = Input_GetHooks();
    bool keyboard = false;
    // Without a binding table only the pad can be chosen. The entries of kActions index that
    // table, and just the low byte of a binding is passed on as the key.
    if (const uint32_t* keys = hooks.keyBindings()) {
        static const int kActions[] = {13, 14, 15, 16, 17, 18, 19, 0, 1};
        for (int action : kActions)
            if (hooks.menuKeyDown(int32_t(keys[action] & 0xFF))) {
                keyboard = true;
                break;
            }
    }
    // The keyboard wins when both devices are in use. The pad needs a masked button that is down
    // and has changed in this step; if neither qualifies, the earlier choice stands.
    if (keyboard)
        input->mActiveController = kSlotKeyboard;
    else if (gControllers[kSlotPad0].mButtons & gMergedController.mChanged & 0x79CE)
        input->mActiveController = kSlotPad0;
}

int Input_UpdateControllers() {
    Input_ClearControllerPublishers();
    const InputHooks& hooks = Input_GetHooks();
    // While the overlay is shown Input_Poll is skipped, but the publishing below still runs.
    if (hooks.overlayShown())
        hooks.overlaySeen();
    else
        Input_Poll();
    Input_PublishPointer();
    uint32_t repeats = InputMoments_KeyRepeats();
    for (int32_t pad = 0; pad < kHostInputPadSlots; ++pad) repeats |= InputMoments_PadRepeats(pad);
    for (int k = 0; k < kControllerSlots; ++k) {
        const ControllerState& r = gControllers[k];
        ControllerPublisher& p = gControllerPublishers[k];
        CInputMessage& m = p.mEvent;
        const uint32_t heldMask = r.mButtons, changed = r.mChanged;
        bool any = false;
        // Held and changed means pressed; changed and not held means released. With held 0110 and
        // changed 0011, pressed is 0010 and released is 0001.
        if (const uint32_t pressed = heldMask & changed) {
            m.mButtonsPressed = pressed;
            // The step's repeat of a held direction (one moment a step: whichever device it came
            // from, a record that holds its button presses it again).
            m.mButtonsRepeated = pressed & repeats;
            any = true;
        }
        // The complement sets all the high bits, so the mask limits releases to the low sixteen
        // buttons.
        if (const uint32_t released = ~heldMask & changed & 0xFFFFu) {
            m.mButtonsReleased = released;
            any = true;
        }
        if (heldMask) {
            m.mButtonsHeld = heldMask;
            any = true;
        }
        // A centred stick needs no write, as the cleared message already holds zeros.
        if (r.mLeftStick[0] != 0.0f || r.mLeftStick[1] != 0.0f) {
            m.mLeftStick[0] = r.mLeftStick[0];
            m.mLeftStick[1] = r.mLeftStick[1];
            any = true;
        }
        if (r.mRightStick[0] != 0.0f || r.mRightStick[1] != 0.0f) {
            m.mRightStick[0] = r.mRightStick[0];
            m.mRightStick[1] = r.mRightStick[1];
            any = true;
        }
        // An idle slot publishes nothing. A release still does, with mButtonsHeld left at 0, so
        // the hub learns that the button went up.
        if (any) {
            m.mKind |= kInputKindController;
            m.mControllerIndex = uint32_t(k);
            p.mPending = 1;
        }
    }
    return 1;
}
