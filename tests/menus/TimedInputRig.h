#pragma once

// The real input path of the menus, driven by timed events: key, pad and mouse events go into SDL's
// queue with their own timestamps when the program's pass that gathers them comes, and from there
// through the host layer's translation and timed input, the window procedure, the update steps'
// moments, the input hub and the GUI manager into the screens of the demo data. The test moves a
// clock of its own and chooses how the passes fall (a Schedule).

#include "ScreenTestSupport.h"

#include "gui/GUITextField.h"
#include "host/Pads.h"
#include "host/Window.h"
#include "menus/MenuPlatform.h"
#include "online/TextEntry.h"
#include "platform/CInputInterface.h"
#include "platform/ControllerState.h"
#include "platform/InputMoments.h"
#include "platform/KeyboardMouse.h"
#include "platform/MainWindowProc.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace timed_input {

inline uint64_t gNowMs = 0;

// The cursor moved by the program (a grid's focus takes the pointer along) reaches it as a busy
// window system's motion does: not at once, but at a gathering of events two passes after the move.
struct Warp {
    int32_t x, y;
    int pass;
};
inline std::vector<Warp> gWarps;
inline int gPass = 0;

// The menus' keys as the program binds them: Esc, Backspace, Enter and the arrows.
inline uint32_t gBindings[kControlActions] = {};

// The keys typed into a text field reach it as the program's window procedure hands them on.
inline intptr_t TypingWindowProc(HostWindow* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    if (msg == kMsgChar && FocusedTextField) {
        FocusedTextField->HandleChar(int(wp));
        return 0;
    }
    return Host_DefWindowProc(w, msg, wp, lp);
}

// A pad in slot 0 that reads as present, all at rest: its buttons come by SDL's events alone.
inline int RestingPad(uint32_t slot, HostPadSdlSnapshot* out, void*) {
    std::memset(out, 0, sizeof *out);
    return slot == 0 ? 1 : 0;
}

// How the program's passes fall around a press from `down` to `up` (ms): the time of the pass
// after one at `at`.
struct Schedule {
    const char* name;
    std::function<uint64_t(uint64_t at, uint64_t down, uint64_t up)> next;
};
inline const Schedule kEvery16Ms = {"every 16 ms", [](uint64_t at, uint64_t, uint64_t) { return at + 16; }};

// A key, a pad's d-pad button or a mouse button going down or up; the window losing or gaining the
// keyboard (code SDL_WINDOWEVENT_FOCUS_LOST or SDL_WINDOWEVENT_FOCUS_GAINED).
enum Device { kKey, kPad, kMouse, kFocus };
struct TimedEvent {
    uint64_t time;
    Device device;
    int code; // an SDL scancode, an SDL game controller button or an SDL mouse button
    bool down;
    int x = 0, y = 0; // a mouse button's, in the window
    uint16_t mod = 0; // a key's modifiers held (KMOD_LALT...)
};

// The pointer's presses and releases as the menus get them, with where they were made.
struct PointerStep {
    bool press;
    int x, y;
    bool operator==(const PointerStep&) const = default;
    friend void PrintTo(const PointerStep& s, std::ostream* os) {
        *os << (s.press ? "press at (" : "release at (") << s.x << ", " << s.y << ")";
    }
};

class TimedInputTest : public screen_test::DemoScreenTest {
protected:
    void SetUp() override {
        DemoScreenTest::SetUp();
        ASSERT_TRUE(Host_InitVideo());
        Host_FlushMessages();
        gNowMs = 100000;
        Host_SetClock([] { return gNowMs; });
        mWindow = MakeWindow();
        ASSERT_NE(mWindow, nullptr);
        static const HostPadSource kPad{RestingPad, nullptr, nullptr};
        Host_PadSetSource(&kPad);
        std::memset(gBindings, 0, sizeof gBindings);
        gBindings[13] = kVkEscape;
        gBindings[14] = kVkBack;
        gBindings[15] = kVkReturn;
        gBindings[16] = kVkLeft;
        gBindings[17] = kVkRight;
        gBindings[18] = kVkUp;
        gBindings[19] = kVkDown;
        InputHooks hooks{};
        hooks.keyBindings = [] { return static_cast<const uint32_t*>(gBindings); };
        Input_SetHooks(&hooks);
        Input_Init();
        gKeyProviders[++gKeyProviderIndex] = KeyProvider_ReadBindings;
        // The mouse as the program reads it.
        gPointerProvider = Pointer_PollMouse;
        gCursorCallback = Cursor_ReadScaled;
        mActive[0] = gAppActive, mActive[1] = gWindowActive, mActive[2] = gInputMode;
        gAppActive = gWindowActive = 1;
        gInputMode = 0;
        CInputInterface* hub = CInputInterface::GetInstance();
        if (hub->mPublishers.empty()) Input_RegisterControllerPublishers();
        hub->ClearFrameState();
        hub->mActiveController = -1;
        hub->mJoinMask = 0x0104;
        GUIManager::Instance()->Subscribe(&hub->GuiPublisher());
        InputMoments_Reset();
        Host_FlushMessages();
        gWarps.clear();
        mPlatform = MenuPlatform();
        MenuPlatformHooks warping = mPlatform;
        warping.setCursorPos = [](int32_t x, int32_t y) {
            gWarps.push_back({x, y, gPass});
            return 1;
        };
        // The window fills the screen at the layout's size.
        warping.clientSize = [](int32_t* w, int32_t* h) {
            *w = 1920, *h = 1080;
            return 1;
        };
        warping.backBufferSize = [](int32_t* w, int32_t* h) { *w = 1920, *h = 1080; };
        warping.clientToScreen = [](int32_t*, int32_t*) { return 1; };
        warping.screenToClient = [](int32_t*, int32_t*) { return 1; };
        MenuPlatform_SetHooks(&warping);
    }
    void TearDown() override {
        MenuPlatform_SetHooks(&mPlatform);
        if (TextEntry_IsOpen()) TextEntry_Cancel();
        TextEntry_Step();
        gAppActive = mActive[0];
        gWindowActive = mActive[1];
        gInputMode = mActive[2];
        CInputInterface* hub = CInputInterface::GetInstance();
        hub->ClearFrameState();
        hub->mActiveController = -1;
        gPointerProvider = nullptr;
        gCursorCallback = nullptr;
        Input_SetHooks(nullptr);
        Input_Init();
        Host_PadSetSource(nullptr);
        DropWindow();
        Host_SetClock(nullptr);
        Host_FlushMessages();
        InputMoments_Reset();
        DemoScreenTest::TearDown();
    }

    // The window the events go to: a plain one of the screen's size, whose procedure hands typed
    // keys to the focused text field as the program's does.
    virtual HostWindow* MakeWindow() {
        const HostWindowClass wc{"TimedInputTest", TypingWindowProc, 0};
        Host_RegisterWindowClass(&wc);
        return Host_CreateWindow("TimedInputTest", "t", kStylePopup | kStyleVisible, 0, 0, 1920, 1080,
                                 nullptr, 0);
    }
    virtual void DropWindow() {
        if (Host_IsWindow(mWindow)) Host_DestroyWindow(mWindow);
        Host_UnregisterWindowClass("TimedInputTest");
    }
    SDL_Window* Native() const { return static_cast<SDL_Window*>(Host_GetNativeWindow(mWindow)); }

    // One update step of the program: the devices polled (the step's moment), the menus' device,
    // the hub's event, the GUI and the menus, the text entry.
    void UpdateStep() {
        Input_UpdateControllers();
        Input_ChooseMenusDevice();
        CInputInterface* hub = CInputInterface::GetInstance();
        hub->PollPublishers(hub, CInputInterface::ReceiveMessageThunk);
        hub->ProcessMessages();
        // The pointer's presses and releases as the menus get them (the press bit of buttons,
        // BUTTON_RSTICK), with where they were made.
        const SGUIEvent& e = hub->Event();
        for (const bool press : {true, false})
            if ((press ? e.mButtonsPressed : e.mButtonsReleased) & BUTTON_RSTICK)
                mPointerSteps.push_back({press, int(e.mPointerPos[0].x), int(e.mPointerPos[0].y)});
        hub->mDeferToPending = 1;
        GUIManager::Instance()->Update();
        CMenuManager::Instance()->Update();
        hub->FlipEventQueues();
        TextEntry_Step();
        if (mAfterStep) mAfterStep();
    }

    // A pass at the time: the events that happened by then reach SDL's queue with their own times,
    // the messages are pumped, and the update steps the time since the last pass gives run (one at
    // least, four at most).
    void PassAt(uint64_t at) {
        while (mNext < mEvents.size() && mEvents[mNext].time <= at) Deliver(mEvents[mNext++]);
        ++gPass;
        while (!gWarps.empty() && gWarps.front().pass + 2 <= gPass) {
            SDL_WarpMouseInWindow(Native(), gWarps.front().x, gWarps.front().y);
            gWarps.erase(gWarps.begin());
        }
        gNowMs = at;
        HostMessage m{};
        while (Host_PeekMessage(&m, 1)) {
            Host_TranslateMessage(&m);
            Host_DispatchMessage(&m);
        }
        // The window has the keyboard back: SDL's offscreen windows never have it, and the host
        // would take the program for one in the background.
        if (mFocusBack) gAppActive = gWindowActive = 1;
        mFocusBack = false;
        const int steps = int(std::clamp<uint64_t>((at - mLastPass) / kUpdateStepMs, 1, 4));
        mLastPass = at;
        for (int i = 0; i < steps; ++i) UpdateStep();
    }
    void Deliver(const TimedEvent& t) {
        SDL_Event e{};
        if (t.device == kMouse) {
            e.type = t.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.timestamp = uint32_t(t.time);
            e.button.windowID = SDL_GetWindowID(Native());
            e.button.button = uint8_t(t.code);
            e.button.x = t.x, e.button.y = t.y;
        } else if (t.device == kFocus) {
            e.type = SDL_WINDOWEVENT;
            e.window.timestamp = uint32_t(t.time);
            e.window.windowID = SDL_GetWindowID(Native());
            e.window.event = uint8_t(t.code);
            mFocusBack = t.code == SDL_WINDOWEVENT_FOCUS_GAINED;
        } else if (t.device == kPad) {
            e.type = t.down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
            e.cbutton.timestamp = uint32_t(t.time);
            e.cbutton.which = 0;
            e.cbutton.button = uint8_t(t.code);
        } else {
            e.type = t.down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.timestamp = uint32_t(t.time);
            e.key.windowID = SDL_GetWindowID(Native());
            e.key.state = t.down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = SDL_Scancode(t.code);
            e.key.keysym.mod = t.mod;
        }
        ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0), 1);
        // The hand moves on at once after a click: the pointer stands elsewhere when the pass comes.
        if (t.device == kMouse && !t.down) SDL_WarpMouseInWindow(Native(), t.x + 300, t.y + 200);
    }

    // Presses a key (or a d-pad button) for `ms` with the passes falling as the schedule has them,
    // goes on until half a second after its release and then takes whatever is left at a pass every
    // 16 ms (a backlog of a slow schedule). The key can be held once more by the window system's own
    // repeat (a second down while down) to no effect.
    void Press(int code, bool pad, uint64_t ms, const Schedule& schedule) {
        const Device device = pad ? kPad : kKey;
        const uint64_t down = gNowMs + 37, up = down + ms;
        Play({{down, device, code, true}, {down + 1, device, code, true}, {up, device, code, false}},
             schedule);
    }
    // A click of the left mouse button held `ms` at a point of the window, the pointer moved there
    // first and on elsewhere right after the click, the passes falling as the schedule has them.
    void Click(int x, int y, uint64_t ms, const Schedule& schedule) {
        SDL_WarpMouseInWindow(Native(), x, y);
        const uint64_t down = gNowMs + 37, up = down + ms;
        Play({{down, kMouse, SDL_BUTTON_LEFT, true, x, y}, {up, kMouse, SDL_BUTTON_LEFT, false, x, y}},
             schedule);
    }
    // The events at their times, the passes as the schedule has them until half a second (or the
    // time given) after the last event, then a pass every 16 ms until a few of them take nothing
    // more.
    void Play(std::vector<TimedEvent> events, const Schedule& schedule, uint64_t afterMs = 500) {
        const uint64_t down = events.front().time, up = events.back().time;
        mEvents = std::move(events);
        mNext = 0;
        mLastPass = gNowMs;
        for (uint64_t at = gNowMs; at < up + afterMs;) PassAt(at = schedule.next(at, down, up));
        for (int quiet = 0; quiet < 4;) {
            const int64_t before = InputMoments_Taken();
            PassAt(gNowMs + 16);
            quiet = InputMoments_Taken() == before && !InputMoments_Current().code ? quiet + 1 : 0;
        }
        mEvents.clear();
    }

    std::vector<PointerStep> mPointerSteps;
    std::function<void()> mAfterStep; // called after every update step
    MenuPlatformHooks mPlatform{};
    HostWindow* mWindow = nullptr;
    std::vector<TimedEvent> mEvents;
    size_t mNext = 0;
    bool mFocusBack = false;
    uint64_t mLastPass = 0;
    int32_t mActive[3] = {};
};

} // namespace timed_input
