// Keys under X: each key event reaches the program as the X server's message (with the server's
// time and the keycode) just before SDL's event made of it. SDL takes a key's release followed
// within 2 ms of server time by a press of the key for X's repeat: it drops the release and hands
// on the press as a repeat. A busy X server stamps quick taps so (xdotool's taps under load), and
// a key held a short while and pressed again is two taps, never a repeat: the timed input gets the
// release and the new press, whether SDL dropped the release or handed it on. A key held past the
// server's repeat delay and "pressed" again at its release's time is X's repeat and stays down.

#include "host/Window.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <string>
#include <vector>

namespace server_time_test {

uint64_t gClockMs = 0;
constexpr unsigned kDownKeycode = 116; // the Down arrow's X keycode

// A message of the X server into SDL's queue, as SDL hands it on just before its own event of it.
void AddServerMessage(const XEvent& x) {
    SDL_SysWMmsg msg{};
    SDL_VERSION(&msg.version);
    msg.subsystem = SDL_SYSWM_X11;
    msg.msg.x11.event = x;
    SDL_Event e{};
    e.type = SDL_SYSWMEVENT;
    e.syswm.msg = &msg;
    ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0), 1);
}

// The X server's message of a key at its server time.
void AddKeyMessage(unsigned keycode, bool down, uint32_t time) {
    XEvent x{};
    x.type = down ? KeyPress : KeyRelease;
    x.xkey.time = time;
    x.xkey.keycode = keycode;
    AddServerMessage(x);
}

class ServerTimeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Host_InitVideo());
        Host_FlushMessages();
        gClockMs = 100000;
        Host_SetClock([] { return gClockMs; });
    }
    void TearDown() override {
        Host_SetClock(nullptr);
        Host_FlushMessages();
    }
    // The X server's message of the Down arrow at its server time.
    static void Server(bool down, uint32_t time) { AddKeyMessage(kDownKeycode, down, time); }
    // SDL's event of the Down arrow.
    static void Sdl(bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.timestamp = uint32_t(gClockMs);
        e.key.keysym.scancode = SDL_SCANCODE_DOWN;
        e.key.repeat = repeat ? 1 : 0;
        ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0), 1);
    }
    // The kinds of the timed input's events gathered at the time.
    static std::string Gather(uint64_t at) {
        gClockMs = at;
        HostMessage m{};
        while (Host_PeekMessage(&m, 1)) {
        }
        std::string seen;
        HostInputEvent e{};
        while (Host_TakeInputEvent(&e)) seen += "ud+"[e.kind];
        return seen;
    }
};

TEST_F(ServerTimeTest, TwoQuickTapsStampedAsXsRepeatAreTwoTapsAndALongHoldsRepeatStaysDown) {
    // Tapped 40 ms, let go and tapped again at once: SDL drops the release.
    Server(true, 5000), Sdl(true);
    Server(false, 5040);
    Server(true, 5041), Sdl(true, true);
    Server(false, 5080), Sdl(false);
    EXPECT_EQ(Gather(105100), "dudu");
    // The same with SDL's release handed on (the press had not come when SDL read the release).
    Server(true, 6000), Sdl(true);
    Server(false, 6040), Sdl(false);
    Server(true, 6040), Sdl(true);
    Server(false, 6080), Sdl(false);
    EXPECT_EQ(Gather(106100), "dudu");
    // Held 300 ms, then X's repeat (a release and a press at one time): the key stays down, and
    // repeats by its own times (at 400 ms) until its release.
    Server(true, 7000), Sdl(true);
    EXPECT_EQ(Gather(107100), "d");
    Server(false, 7300);
    Server(true, 7300), Sdl(true, true);
    Server(false, 7500), Sdl(false);
    EXPECT_EQ(Gather(107600), "+u");
}

// A window switch can take the keyboard from the window for a moment. SDL then lets every held key
// go (with no message of the X server's) and says the focus is lost; once the window has the
// keyboard back, SDL presses the held Alt again on its own, X says which keys are held (its key
// map), and a key still held comes back by X's repeat as a new press. A key held all the while
// takes its hold up again: no new press for the window (no second Alt+Enter, no typed return).
// A key let go while the window was away is pressed afresh.
namespace focus_loss {

constexpr unsigned kReturnKeycode = 36, kAltKeycode = 64; // X's keycodes of Return and the left Alt

struct Seen {
    uint32_t message;
    uintptr_t key;
    bool repeat; // the previous-state bit
};
std::vector<Seen> gSeen;

intptr_t Record(HostWindow* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    if (msg == kMsgSysKeyDown || msg == kMsgKeyDown || msg == kMsgChar)
        gSeen.push_back({msg, wp, (lp & (1 << 30)) != 0});
    return Host_DefWindowProc(w, msg, wp, lp);
}

class KeysThroughALossOfTheKeyboard : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Host_InitVideo());
        const HostWindowClass wc{"FocusLossTest", Record, 0};
        Host_RegisterWindowClass(&wc);
        mWindow =
            Host_CreateWindow("FocusLossTest", "t", kStylePopup | kStyleVisible, 0, 0, 64, 48, nullptr, 0);
        ASSERT_NE(mWindow, nullptr);
        Host_FlushMessages();
        gSeen.clear();
        gClockMs = 100000;
        Host_SetClock([] { return gClockMs; });
    }
    void TearDown() override {
        Host_SetClock(nullptr);
        if (Host_IsWindow(mWindow)) Host_DestroyWindow(mWindow);
        Host_UnregisterWindowClass("FocusLossTest");
        Host_FlushMessages();
    }
    uint32_t Id() const { return SDL_GetWindowID(static_cast<SDL_Window*>(Host_GetNativeWindow(mWindow))); }
    static void Add(SDL_Event& e) { ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0), 1); }
    // X's message of a key (when keycode is not 0) and SDL's event of it.
    void Key(unsigned keycode, SDL_Scancode sc, bool down, uint32_t time, uint16_t mod = 0,
             bool repeat = false) {
        if (keycode) AddKeyMessage(keycode, down, time);
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.timestamp = 100000 + time;
        e.key.windowID = Id();
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        Add(e);
    }
    void Focus(bool gained, uint32_t time) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.timestamp = 100000 + time;
        e.window.windowID = Id();
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        Add(e);
    }
    // X's key map: the keys held.
    static void KeyMap(std::vector<unsigned> held) {
        XEvent x{};
        x.type = KeymapNotify;
        for (unsigned k : held) x.xkeymap.key_vector[k / 8] |= char(1 << (k % 8));
        AddServerMessage(x);
    }
    // The messages and the timed input's events (d: a new press, r: a press that takes a hold up
    // again, u: a release) up to the time.
    std::string Gather(uint64_t at) {
        gClockMs = 100000 + at;
        HostMessage m{};
        while (Host_PeekMessage(&m, 1)) {
            Host_TranslateMessage(&m);
            Host_DispatchMessage(&m);
        }
        std::string seen;
        HostInputEvent e{};
        while (Host_TakeInputEvent(&e))
            if (e.kind != kHostInputRepeat)
                seen += std::string(e.code == kVkReturn  ? "Enter"
                                    : e.code == kVkLMenu ? "Alt"
                                                         : "?") +
                        (e.kind == kHostInputUp ? "u "
                         : e.resumed            ? "r "
                                                : "d ");
        return seen;
    }
    // The window's new Alt+Enter presses, and its typed returns.
    static int AltEnters() {
        return int(std::count_if(gSeen.begin(), gSeen.end(), [](const Seen& s) {
            return s.message == kMsgSysKeyDown && s.key == kVkReturn && !s.repeat;
        }));
    }
    static int Returns() {
        return int(std::count_if(gSeen.begin(), gSeen.end(), [](const Seen& s) {
            return (s.message == kMsgKeyDown && s.key == kVkReturn && !s.repeat) ||
                   (s.message == kMsgChar && s.key == '\r');
        }));
    }
    // Alt+Enter held, and the keyboard lost (SDL lets both keys go, then says so).
    void ChordCut(uint32_t t) {
        Key(kAltKeycode, SDL_SCANCODE_LALT, true, t, KMOD_LALT);
        Key(kReturnKeycode, SDL_SCANCODE_RETURN, true, t + 20, KMOD_LALT);
        EXPECT_EQ(Gather(t + 100), "Altd Enterd ");
        Key(0, SDL_SCANCODE_RETURN, false, t + 150, KMOD_LALT);
        Key(0, SDL_SCANCODE_LALT, false, t + 150);
        Focus(false, t + 150);
        EXPECT_EQ(Gather(t + 200), "Enteru Altu ");
    }
    HostWindow* mWindow = nullptr;
};

TEST_F(KeysThroughALossOfTheKeyboard, UnderXAKeyHeldAllTheWhileTakesItsHoldUpAndOneLetGoIsPressedAfresh) {
    // Both keys held through the loss: SDL presses Alt again, X says both are held, and Enter
    // comes back by X's repeat, then repeats, and is let go. SDL asks the X server which keys are
    // held between its word of the gain and its press of Alt: on a busy machine that press comes
    // some milliseconds after the gain.
    const auto heldThrough = [&](uint32_t t, uint32_t altPressedAfter) {
        SCOPED_TRACE("SDL's press of Alt " + std::to_string(altPressedAfter) + " ms after the gain");
        gSeen.clear();
        ChordCut(t);
        Focus(true, t + 400);
        Key(0, SDL_SCANCODE_LALT, true, t + 400 + altPressedAfter, KMOD_LALT);
        KeyMap({kReturnKeycode, kAltKeycode});
        Key(kReturnKeycode, SDL_SCANCODE_RETURN, true, t + 430, KMOD_LALT);
        Key(kReturnKeycode, SDL_SCANCODE_RETURN, true, t + 470, KMOD_LALT, true);
        Key(kReturnKeycode, SDL_SCANCODE_RETURN, false, t + 600, KMOD_LALT);
        Key(kAltKeycode, SDL_SCANCODE_LALT, false, t + 700);
        EXPECT_EQ(Gather(t + 800), "Altr Enterr Enteru Altu ");
        EXPECT_EQ(AltEnters(), 1) << "the held chord switched twice";
        EXPECT_EQ(Returns(), 0);
    };
    heldThrough(1000, 0);

    // Both let go while the window was away: X's key map holds neither, and the next Enter is a
    // new one, the window's return.
    gSeen.clear();
    ChordCut(3000);
    Focus(true, 3400);
    KeyMap({});
    EXPECT_EQ(Gather(3400), "");
    Key(kReturnKeycode, SDL_SCANCODE_RETURN, true, 3500);
    Key(kReturnKeycode, SDL_SCANCODE_RETURN, false, 3600);
    EXPECT_EQ(Gather(3700), "Enterd Enteru ");
    EXPECT_EQ(Returns(), 2) << "the Enter after the chord is a plain one: its press and its typed return";

    // Alt still held, Enter let go while away: a new Enter is a new Alt+Enter.
    gSeen.clear();
    ChordCut(5000);
    Focus(true, 5400);
    Key(0, SDL_SCANCODE_LALT, true, 5400, KMOD_LALT);
    KeyMap({kAltKeycode});
    Key(kReturnKeycode, SDL_SCANCODE_RETURN, true, 5500, KMOD_LALT);
    Key(kReturnKeycode, SDL_SCANCODE_RETURN, false, 5600, KMOD_LALT);
    Key(kAltKeycode, SDL_SCANCODE_LALT, false, 5700);
    EXPECT_EQ(Gather(5800), "Altr Enterd Enteru Altu ");
    EXPECT_EQ(AltEnters(), 2);

    heldThrough(7000, 6);
}

// Where the window system does not say which keys are held (another video driver than X's): a
// key SDL presses again as it says the keyboard is back is still held; one it does not was let go,
// and its next press is a new one.
TEST_F(KeysThroughALossOfTheKeyboard, WithoutXsKeyMapSDLsPressAtTheGainSaysTheKeyIsStillHeld) {
    ChordCut(1000);
    Focus(true, 1400);
    Key(0, SDL_SCANCODE_RETURN, true, 1400);
    Key(0, SDL_SCANCODE_RETURN, false, 1600);
    EXPECT_EQ(Gather(1700), "Enterr Enteru ");
    EXPECT_EQ(Returns(), 0);
    gSeen.clear();
    ChordCut(3000);
    Focus(true, 3400);
    Key(0, SDL_SCANCODE_RETURN, true, 3500);
    Key(0, SDL_SCANCODE_RETURN, false, 3600);
    EXPECT_EQ(Gather(3700), "Enterd Enteru ");
    EXPECT_EQ(Returns(), 2);
}

} // namespace focus_loss

} // namespace server_time_test
