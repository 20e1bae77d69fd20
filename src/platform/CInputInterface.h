#pragma once

#include "engine/CObject.h"
#include "engine/CPCHeapManager.h"
#include "engine/Vector.h"
#include "platform/ControllerState.h"
#include "platform/IPublisher.h"
#include "platform/SGUIEvent.h"

#include <cstdint>
#include <vector>

// The input hub. Every frame the controller records are turned into one message per controller
// slot (published by the eight controller publishers); the hub pulls them and folds the messages
// of the active controller, and the pointer's, into one GUI input event that the GUI manager
// pulls in turn.

// Kind bits of a message.
enum : uint32_t {
    kInputKindController = 1,
    kInputKindPointer = 4,
    kInputKindDirection = 8,
    kInputKindMiniGame = 16,
};

// Pointer flags of a message.
enum : uint32_t {
    kPointerPressed = 1,
    kPointerReleased = 2,
    kPointerSwipeVertical = 4,
    kPointerSwipeHorizontal = 8,
    kPointerScroll = 16, // mScrollAmount holds wheel notches
};

struct CInputMessage {
    CVector2 mPointerPos; // layout pixels
    uint8_t mTapCount;    // taps of the current chain; 1 while the pointer is held
    float mSwipeValue;    // -1..1
    float mScrollAmount;  // wheel notches, positive toward the end of a list
    uint32_t mPointerFlags;
    uint8_t mPointerIndex; // 0..3 (always 0 here)
    uint32_t mDirection;   // 1 up, 2 down, 3 left, 4 right
    uint32_t mMiniGameValue;
    uint32_t mButtonsHeld;
    uint32_t mButtonsPressed;
    uint32_t mButtonsReleased;
    uint32_t mButtonsRepeated; // of the pressed ones, a held direction's repeat
    float mLeftStick[2];
    float mRightStick[2];
    uint32_t mControllerIndex; // slot 0..7
    uint32_t mKind;
};

class CMiniGameEvent : public CObject {
public:
    const char* GetClassName() const override { return "CMiniGameEvent"; }
    int GetClassId() const override { return 45; }

    uint32_t mValue = 0;
    int32_t mValues1[4] = {};
    uint32_t mValue2 = 0;
    int32_t mValues2[4] = {};
    int32_t mLast = 0;
};

// The publisher of one controller slot.
class ControllerPublisher : public IPublisher<CInputMessage> {};
extern ControllerPublisher gControllerPublishers[kControllerSlots];

using InputMessageList = std::vector<CInputMessage, StlHeapAllocator<CInputMessage>>;

class CInputInterface : public CObject,
                        public ISubscriber<CInputMessage>,
                        public IPublisher<SGUIEvent>,
                        public IPublisher<CMiniGameEvent> {
public:
    static CInputInterface* GetInstance();

    CInputInterface();
    ~CInputInterface() override;
    CInputInterface(const CInputInterface&) = delete;
    CInputInterface& operator=(const CInputInterface&) = delete;

    const char* GetClassName() const override { return "CInputInterface"; }
    int GetClassId() const override { return 32; }

    void ReceiveMessage(const CInputMessage* message);
    // The receive function handed to PollPublishers: receiver is the hub.
    static void ReceiveMessageThunk(void* receiver, const CInputMessage* message);
    void ProcessMessages();
    int ClearFrameState();
    void FlipEventQueues();

    IPublisher<SGUIEvent>& GuiPublisher() { return *this; }
    IPublisher<CMiniGameEvent>& MiniGamePublisher() { return *this; }
    SGUIEvent& Event() { return IPublisher<SGUIEvent>::mEvent; }

    InputMessageList mCurrentMessages;
    int32_t mDeferToPending = 0;
    InputMessageList mPendingMessages;
    int32_t mActiveController = -1;
    ControllerButtonMask mJoinMask = BUTTON_A;
    int32_t mPointerFromA = 0;
};

// Subscribes the hub to the eight controller publishers (slot 0 first) and clears the pointer
// gesture state. Called once, right after the hub exists.
void Input_RegisterControllerPublishers();
// The per-frame producer: polls the devices and publishes the messages. Returns 1.
int Input_UpdateControllers();
void Input_ClearControllerPublishers();
// The device the menus listen to, once the step's poll has read the devices: the keyboard while one
// of its bound keys is down, the pad when one of its buttons went down, both as the step's moment
// left them. A press shorter than a frame is down for its step only, and its messages must come from
// the device chosen by it (chosen before the poll, the press went to the old device and only its
// release reached the menus).
void Input_ChooseMenusDevice();
void Input_PublishPointer();

// Pointer gesture state.
struct PointerGestureState {
    uint8_t tapCount;
    int32_t tapWindowMs;
    int32_t pressPos[2];
    int32_t hoverPos[2];
    int32_t hoverDesktopPos[2]; // where the mouse stood on the desktop at hoverPos
};
extern PointerGestureState gPointerGesture;
