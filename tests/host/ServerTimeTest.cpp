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

#include <string>

namespace server_time_test {

uint64_t gClockMs = 0;
constexpr unsigned kDownKeycode = 116; // the Down arrow's X keycode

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
    static void Server(bool down, uint32_t time) {
        SDL_SysWMmsg msg{};
        SDL_VERSION(&msg.version);
        msg.subsystem = SDL_SYSWM_X11;
        msg.msg.x11.event.type = down ? KeyPress : KeyRelease;
        msg.msg.x11.event.xkey.time = time;
        msg.msg.x11.event.xkey.keycode = kDownKeycode;
        SDL_Event e{};
        e.type = SDL_SYSWMEVENT;
        e.syswm.msg = &msg;
        ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0), 1);
    }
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

} // namespace server_time_test
