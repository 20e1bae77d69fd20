#include "host/Window.h"

#include "host/Pads.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace window_test {

struct Seen {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};
std::vector<Seen> gSeen;

intptr_t Record(HostWindow* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    gSeen.push_back({msg, wp, lp});
    return Host_DefWindowProc(w, msg, wp, lp);
}

struct Hooked {
    uint32_t message;
    int32_t vk;
};
std::vector<Hooked> gHooked;
int gSwallow = 0;
int Hook(uint32_t msg, int32_t vk, int32_t, uint32_t) {
    gHooked.push_back({msg, vk});
    return vk == gSwallow;
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Host_InitVideo());
        const HostWindowClass wc{"TestClass", Record, 0};
        Host_RegisterWindowClass(&wc);
        mWindow =
            Host_CreateWindow("TestClass", "t", kStylePopup | kStyleVisible, 10, 20, 64, 48, nullptr, 0);
        ASSERT_NE(mWindow, nullptr);
        Drain();
        Host_FlushMessages(); // no key left down by the tests before
        gSeen.clear();
        gHooked.clear();
        gSwallow = 0;
    }
    void TearDown() override {
        Host_SetKeyboardHook(nullptr);
        if (Host_IsWindow(mWindow)) Host_DestroyWindow(mWindow);
        Host_UnregisterWindowClass("TestClass");
        Drain();
    }
    static void Drain() {
        HostMessage m{};
        while (Host_PeekMessage(&m, 1)) {
            Host_TranslateMessage(&m);
            Host_DispatchMessage(&m);
        }
    }
    uint32_t Id() const { return SDL_GetWindowID(static_cast<SDL_Window*>(Host_GetNativeWindow(mWindow))); }
    void Key(SDL_Scancode sc, bool down, uint16_t mod = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = Id();
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    std::vector<Seen> Of(uint32_t msg) const {
        std::vector<Seen> out;
        for (const Seen& s : gSeen)
            if (s.message == msg) out.push_back(s);
        return out;
    }
    HostWindow* mWindow = nullptr;
};

TEST(WindowKeys, ScancodesMapToVirtualKeys) {
    const std::pair<int, int> cases[] = {
        {SDL_SCANCODE_A, 0x41},         {SDL_SCANCODE_Z, 0x5A},     {SDL_SCANCODE_1, 0x31},
        {SDL_SCANCODE_0, 0x30},         {SDL_SCANCODE_F1, 0x70},    {SDL_SCANCODE_F12, 0x7B},
        {SDL_SCANCODE_LSHIFT, 0xA0},    {SDL_SCANCODE_RALT, 0xA5},  {SDL_SCANCODE_LGUI, 0x5B},
        {SDL_SCANCODE_KP_0, 0x60},      {SDL_SCANCODE_KP_9, 0x69},  {SDL_SCANCODE_KP_ENTER, 0x0D},
        {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_SPACE, 0x20}, {SDL_SCANCODE_LEFT, 0x25},
        {SDL_SCANCODE_DELETE, 0x2E},    {SDL_SCANCODE_UNKNOWN, 0},  {SDL_SCANCODE_MUTE, 0},
    };
    for (auto [sc, vk] : cases) EXPECT_EQ(Host_VirtualKeyFromScancode(sc), vk) << sc;
}

TEST_F(WindowTest, KeysReachTheHookThenTheWindow) {
    Host_SetKeyboardHook(Hook);
    gSwallow = 0x5B; // the left Windows key
    Key(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
    Key(SDL_SCANCODE_A, true, KMOD_LSHIFT);
    Key(SDL_SCANCODE_LGUI, true);
    Key(SDL_SCANCODE_BACKSPACE, true);
    Key(SDL_SCANCODE_LALT, true, KMOD_LALT);
    Key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    EXPECT_FALSE(Host_GetAsyncKeyState(kVkShift));
    Drain();
    ASSERT_EQ(gHooked.size(), 6u);
    EXPECT_EQ(gHooked[0].vk, kVkLShift);
    EXPECT_EQ(gHooked[0].message, kMsgKeyDown);
    EXPECT_EQ(gHooked[5].message, kMsgSysKeyDown);
    const auto downs = Of(kMsgKeyDown);
    ASSERT_EQ(downs.size(), 3u); // shift, A, backspace; the Windows key was swallowed
    EXPECT_EQ(downs[0].wParam, static_cast<uintptr_t>(kVkShift));
    EXPECT_EQ(downs[1].wParam, 0x41u);
    const auto sys = Of(kMsgSysKeyDown);
    ASSERT_EQ(sys.size(), 2u);
    EXPECT_EQ(sys[1].wParam, static_cast<uintptr_t>(kVkReturn));
    EXPECT_NE(sys[1].lParam & (1 << 29), 0);
    // Backspace carries a control character; typed text arrives by itself.
    const auto chars = Of(kMsgChar);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, 8u);
    EXPECT_TRUE(Host_GetAsyncKeyState(kVkShift)) << "down at once, for the pump's own readers";
    Host_NextKeyStates();
    EXPECT_TRUE(Host_GetAsyncKeyState(kVkShift));
    EXPECT_TRUE(Host_GetAsyncKeyState(kVkMenu));
    Key(SDL_SCANCODE_LSHIFT, false);
    Drain();
    Host_NextKeyStates();
    EXPECT_FALSE(Host_GetAsyncKeyState(kVkShift));

    gSeen.clear();
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = Id();
    std::snprintf(e.text.text, sizeof e.text.text, "a\xC3\xA9\xE2\x82\xAC"); // a, e acute, euro sign
    SDL_PushEvent(&e);
    Drain();
    const auto typed = Of(kMsgChar);
    ASSERT_EQ(typed.size(), 3u); // each character as its code point
    EXPECT_EQ(typed[0].wParam, 'a');
    EXPECT_EQ(typed[1].wParam, 0xE9u);
    EXPECT_EQ(typed[2].wParam, 0x20ACu);
}

// Keys and mouse buttons pressed and released between two input polls (at a low frame rate) are
// seen down by one poll and up by the next, one press after the other: no press is lost.
TEST_F(WindowTest, ShortPressesBetweenTwoPollsAreSeenOneByOne) {
    auto press = [this](SDL_Scancode sc) {
        Key(sc, true);
        Key(sc, false);
    };
    press(SDL_SCANCODE_DOWN);
    press(SDL_SCANCODE_DOWN);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = Id();
    click.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&click);
    click.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&click);
    Drain();
    Drain(); // a second pump in the same frame
    EXPECT_EQ(Of(kMsgKeyDown).size(), 2u);
    std::string polls;
    for (int poll = 0; poll < 5; ++poll) {
        Host_NextKeyStates();
        polls += Host_GetAsyncKeyState(kVkDown) ? 'D' : '-';
        polls += Host_GetAsyncKeyState(kVkLButton) ? 'M' : '-';
    }
    EXPECT_EQ(polls, "DM--D-----");
    // A key held over several polls stays down; its auto-repeat changes nothing.
    Key(SDL_SCANCODE_DOWN, true);
    Key(SDL_SCANCODE_DOWN, true);
    Drain();
    for (int poll = 0; poll < 3; ++poll) Host_NextKeyStates();
    EXPECT_TRUE(Host_GetAsyncKeyState(kVkDown));
    Key(SDL_SCANCODE_DOWN, false);
    Drain();
    Host_NextKeyStates();
    EXPECT_FALSE(Host_GetAsyncKeyState(kVkDown));
}

// The timed input: every change of a key, a mouse button or a pad button with its own time (here
// SDL's timestamps, on a clock of the test's own), and a held key's repeats by those times: 400 ms
// after its press, then every 144 ms, only while the events show it held. The window system's own
// repeats make nothing, and a Backspace held types again at the repeats.
uint64_t gClockMs = 0;
int ReadRestingPad(uint32_t slot, HostPadSdlSnapshot* out, void*) {
    std::memset(out, 0, sizeof *out);
    return slot == 0 ? 1 : 0;
}

TEST_F(WindowTest, InputComesWithItsOwnTimesAndAHeldKeyRepeatsByThem) {
    Host_SetClock([] { return gClockMs; });
    gClockMs = 100000;
    auto push = [this](uint32_t type, uint64_t at, int what, uint8_t osRepeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.common.timestamp = uint32_t(at);
        if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
            e.key.windowID = Id();
            e.key.keysym.scancode = SDL_Scancode(what);
            e.key.repeat = osRepeat;
        } else if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP) {
            e.button.windowID = Id();
            e.button.button = uint8_t(what);
            e.button.x = 5, e.button.y = 6;
        } else {
            e.cbutton.which = 0;
            e.cbutton.button = uint8_t(what);
        }
        ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0), 1);
    };
    auto gather = [](uint64_t at) {
        gClockMs = at;
        Drain();
        std::string seen;
        HostInputEvent e{};
        while (Host_TakeInputEvent(&e))
            seen += std::to_string(e.code) + "ud+"[e.kind] + "@" + std::to_string(e.time - 100000) + " ";
        return seen;
    };
    constexpr int kDown = 0x28;
    // A short press with a repeat of the window system's, a click.
    push(SDL_KEYDOWN, 101000, SDL_SCANCODE_DOWN);
    push(SDL_KEYDOWN, 101030, SDL_SCANCODE_DOWN, 1);
    push(SDL_KEYUP, 101100, SDL_SCANCODE_DOWN);
    push(SDL_MOUSEBUTTONDOWN, 101200, SDL_BUTTON_LEFT);
    push(SDL_MOUSEBUTTONUP, 101210, SDL_BUTTON_LEFT);
    EXPECT_EQ(gather(101300), "40d@1000 40u@1100 1d@1200 1u@1210 ");
    // A second's hold, gathered now and then; the release comes after a long stall.
    push(SDL_KEYDOWN, 102000, SDL_SCANCODE_DOWN);
    EXPECT_EQ(gather(102399), "40d@2000 ");
    EXPECT_TRUE(Host_InputDown(kDown));
    EXPECT_EQ(gather(102500), "40+@2400 ");
    EXPECT_EQ(gather(103000), "40+@2544 40+@2688 40+@2832 40+@2976 ");
    push(SDL_KEYUP, 103100, SDL_SCANCODE_DOWN);
    EXPECT_EQ(gather(106000), "40u@3100 ") << "no repeat after the release, however late it is seen";
    EXPECT_EQ(gather(107000), "");
    EXPECT_FALSE(Host_InputDown(kDown));

    // Backspace held 0.5 s in a text field: typed at its press and at its repeat; the window
    // system's repeat types nothing.
    gSeen.clear();
    push(SDL_KEYDOWN, 108000, SDL_SCANCODE_BACKSPACE);
    push(SDL_KEYDOWN, 108200, SDL_SCANCODE_BACKSPACE, 1);
    push(SDL_KEYUP, 108500, SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(gather(108600), "8d@8000 8+@8400 8u@8500 ");
    const auto chars = Of(kMsgChar);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wParam, 8u);
    EXPECT_EQ(chars[1].wParam, 8u);

    // A pad's d-pad button, by the slot its event names.
    const HostPadSource pad{ReadRestingPad, nullptr, nullptr};
    Host_PadSetSource(&pad);
    push(SDL_CONTROLLERBUTTONDOWN, 109000, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    push(SDL_CONTROLLERBUTTONUP, 109100, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(gather(109200), "257d@9000 257u@9100 ");
    Host_PadSetSource(nullptr);

    // A mouse button's event carries where it was made.
    push(SDL_MOUSEBUTTONDOWN, 110000, SDL_BUTTON_LEFT);
    gClockMs = 110100;
    Drain();
    HostInputEvent click{};
    ASSERT_TRUE(Host_TakeInputEvent(&click));
    EXPECT_EQ(click.x, 10 + 5);
    EXPECT_EQ(click.y, 20 + 6);
    Host_SetClock(nullptr);
    Host_FlushMessages();
}

TEST_F(WindowTest, MovingSendsPositionAndSizeAtOnce) {
    Host_MoveWindow(mWindow, 30, 40, 80, 50, 1);
    ASSERT_EQ(Of(kMsgWindowPosChanged).size(), 1u);
    const auto sizes = Of(kMsgSize);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].lParam, (80 | (50 << 16)));
    EXPECT_EQ(Of(kMsgMove).size(), 1u);
    HostRect r{};
    Host_GetWindowRect(mWindow, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.bottom, 90);
    Drain(); // SDL's own reports of the change add nothing
    gSeen.clear();
    Host_MoveWindow(mWindow, 30, 40, 80, 50, 1);
    EXPECT_TRUE(Of(kMsgSize).empty());
    EXPECT_TRUE(Of(kMsgMove).empty());
}

TEST_F(WindowTest, QueueAndDestruction) {
    Host_PostMessage(mWindow, kMsgCommand, 7, 0);
    Host_PostQuitMessage(3);
    EXPECT_EQ(Host_QueuedMessageCount(), 2);
    HostMessage m{};
    ASSERT_TRUE(Host_PeekMessage(&m, 0));
    EXPECT_EQ(m.message, kMsgCommand);
    EXPECT_EQ(Host_QueuedMessageCount(), 2);
    Host_PostMessage(mWindow, kMsgCommand, 8, 0);
    Host_DestroyWindow(mWindow);
    EXPECT_EQ(Of(kMsgDestroy).size(), 1u);
    EXPECT_FALSE(Host_IsWindow(mWindow));
    // Messages for the destroyed window are gone; the thread's quit message stays.
    ASSERT_EQ(Host_QueuedMessageCount(), 1);
    ASSERT_TRUE(Host_PeekMessage(&m, 1));
    EXPECT_EQ(m.message, kMsgQuit);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_EQ(Host_DispatchMessage(&m), 0);
    EXPECT_EQ(Host_DestroyWindow(mWindow), 0);
}

TEST_F(WindowTest, AnOwnedWindowGivesTheActivationBackToItsOwner) {
    const HostWindowClass box{"TestBox", Host_DefWindowProc, 0};
    Host_RegisterWindowClass(&box);
    HostWindow* owned =
        Host_CreateWindow("TestBox", "b", kStyleOverlappedWindow | kStyleVisible, 0, 0, 80, 60, mWindow, 0);
    ASSERT_NE(owned, nullptr);
    Host_SendMessage(mWindow, kMsgActivate, 0, 0); // the box took the focus
    Drain();
    gSeen.clear();
    Host_DestroyWindow(owned);
    Drain();
    const std::vector<Seen> activations = Of(kMsgActivate);
    ASSERT_FALSE(activations.empty());
    EXPECT_EQ(activations.back().wParam, 1u);
    Host_UnregisterWindowClass("TestBox");
}

TEST_F(WindowTest, ChildControlsOfAPlainWindow) {
    const HostWindowClass plain{"Plain", Record, 0};
    Host_RegisterWindowClass(&plain);
    EXPECT_EQ(Host_RegisterWindowClass(&plain), 0);
    HostWindow* box = Host_CreateWindow("Plain", "box", kStyleOverlappedWindow, 0, 0, 200, 100, nullptr, 0);
    ASSERT_NE(box, nullptr);
    HostWindow* edit = Host_CreateWindow("EDIT", "ab", kStyleChild | kStyleVisible, 5, 5, 100, 20, box, 11);
    HostWindow* ok = Host_CreateWindow("BUTTON", "Ok", kStyleChild | kStyleVisible, 5, 40, 50, 20, box, 12);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(ok, nullptr);
    gSeen.clear();
    Host_SetFocus(edit);
    Host_SendMessage(edit, kMsgChar, 'c', 0);
    Host_SendMessage(edit, kMsgChar, 8, 0);
    Host_SendMessage(edit, kMsgChar, 8, 0);
    Host_SendMessage(edit, kMsgChar, 'Z', 0);
    char text[16];
    EXPECT_EQ(Host_GetWindowText(edit, text, sizeof text), 2);
    EXPECT_STREQ(text, "aZ");
    EXPECT_EQ(Host_GetWindowText(edit, text, 2), 1); // cut to fit with its zero
    Host_SendMessage(ok, kMsgLButtonDown, 0, 0);
    Host_SendMessage(ok, kMsgLButtonUp, 0, 3 | (4 << 16));
    const auto cmds = Of(kMsgCommand);
    ASSERT_GE(cmds.size(), 4u);
    EXPECT_EQ(cmds.front().wParam, 11u | (kNotifyEditSetFocus << 16));
    EXPECT_EQ(cmds.back().wParam, 12u);
    EXPECT_EQ(cmds.back().lParam, reinterpret_cast<intptr_t>(ok));
    Host_DestroyWindow(box);
    EXPECT_FALSE(Host_IsWindow(edit));
    EXPECT_EQ(Host_GetWindowText(edit, text, sizeof text), 0);
    Host_UnregisterWindowClass("Plain");
}

TEST_F(WindowTest, ClientAndDesktopPointsOfTopLevelAndChildWindows) {
    // A popup has no frame: its client origin is its position.
    int32_t x = 5, y = 6;
    ASSERT_EQ(Host_ClientToScreen(mWindow, &x, &y), 1);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 26);
    ASSERT_EQ(Host_ScreenToClient(mWindow, &x, &y), 1);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    const HostWindowClass plain{"Plain", Record, 0};
    Host_RegisterWindowClass(&plain);
    HostWindow* box = Host_CreateWindow("Plain", "box", kStylePopup, 100, 50, 200, 100, nullptr, 0);
    HostWindow* child = Host_CreateWindow("STATIC", "", kStyleChild | kStyleVisible, 7, 8, 20, 10, box, 1);
    ASSERT_NE(child, nullptr);
    x = 1;
    y = 2;
    ASSERT_EQ(Host_ClientToScreen(child, &x, &y), 1);
    EXPECT_EQ(x, 108);
    EXPECT_EQ(y, 60);
    Host_DestroyWindow(box);
    Host_UnregisterWindowClass("Plain");
    // A window that is gone converts nothing.
    EXPECT_EQ(Host_ClientToScreen(child, &x, &y), 0);
    EXPECT_EQ(x, 108);
}

TEST_F(WindowTest, CursorCounterAndClose) {
    EXPECT_EQ(Host_ShowCursor(0), -1);
    EXPECT_EQ(Host_ShowCursor(1), 0);
    // The close button asks the window to close; by default it is destroyed.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = Id();
    SDL_PushEvent(&e);
    Drain();
    EXPECT_EQ(Of(kMsgClose).size(), 1u);
    EXPECT_FALSE(Host_IsWindow(mWindow));
}

// The close message to a window of SDL's that the layer does not know (the GPU layer's hidden
// window that carries the GL context, which a tool walking the process's windows finds first) is
// a close all the same: the first top-level window is asked to close. Before, it was dropped and
// the program ran on. Between the steps of a long piece of work, the close waiting in SDL's queue
// (or SDL's quit) is seen without being taken.
TEST_F(WindowTest, ACloseOfAWindowTheLayerDoesNotKnowClosesTheFirstWindow) {
    SDL_Window* hidden = SDL_CreateWindow("gpu", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(Host_CloseAsked(), 0);
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "SDL's quit" : "the hidden window's close");
        SDL_Event e{};
        if (quit) {
            e.type = SDL_QUIT;
        } else {
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = SDL_GetWindowID(hidden);
        }
        SDL_PushEvent(&e);
        EXPECT_EQ(Host_CloseAsked(), 1);
        EXPECT_EQ(Host_CloseAsked(), 1) << "the close is looked at, not taken";
        // (SDL's poll may first end at the mark it left in its queue at the last gathering.)
        HostMessage m{};
        bool got = false;
        for (int tries = 0; tries < 3 && !got; ++tries) got = Host_PeekMessage(&m, 1) == 1;
        ASSERT_TRUE(got);
        EXPECT_EQ(m.window, mWindow);
        EXPECT_EQ(m.message, kMsgSysCommand);
        EXPECT_EQ(m.wParam, uintptr_t(kSysCmdClose));
        EXPECT_EQ(Host_CloseAsked(), 0);
    }
    // A dialog's close (an owned window: the text entry box) is the dialog's, no close of the
    // program.
    const HostWindowClass plain{"Owned", Record, 0};
    Host_RegisterWindowClass(&plain);
    HostWindow* box = Host_CreateWindow("Owned", "box", kStylePopup, 100, 50, 200, 100, mWindow, 0);
    ASSERT_NE(box, nullptr);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(Host_GetNativeWindow(box)));
    SDL_PushEvent(&e);
    EXPECT_EQ(Host_CloseAsked(), 0);
    Drain();
    Host_DestroyWindow(box);
    Host_UnregisterWindowClass("Owned");
    SDL_DestroyWindow(hidden);
}

} // namespace window_test
