// The keyboard for a message box on an X display without a window manager: the watch sets an error
// handler that ignores windows gone meanwhile; the process's own handler (the game's, when the box
// shows from the game's process) is its again once the box has closed, whether the watch ran (no
// window manager) or did nothing (another video driver). A box ended from outside gives the
// keyboard back to the window that had it once its window is gone, also when a box that stayed goes
// while that is decided. The X headers' short macros keep this file out of the unity batches
// (cmake/UnityOptOut.txt); Xlib is opened at run time (the test programs do not link it).

#include "support/EnvironmentScope.h"
#include "support/XSession.h"

#include "host/WindowBoxFocus.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// Last: the X headers' short macros (None) would reach GoogleTest's names.
#include "support/XlibAtRunTime.h"

namespace window_box_focus_test {

using namespace x_session;

// Xlib's handler type, as the test takes the function that sets it at run time.
using ErrorHandler = int (*)(void*, void*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

int OwnHandler(void*, void*) {
    return 0;
}

TEST(WindowBoxFocus, TheProcesssErrorHandlerIsItsAgainAfterTheBox) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb missing: run scripts/setup.sh";
    const auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(RTLD_DEFAULT, "XSetErrorHandler"));
    ASSERT_NE(setHandler, nullptr);
    XServer server;
    ASSERT_TRUE(server.Start(320, 240)) << "Xvfb did not start";
    EnvironmentScope environment({"DISPLAY", "SDL_VIDEODRIVER"});
    setenv("DISPLAY", server.Display().c_str(), 1);
    for (const char* driver : {"x11", "offscreen"}) {
        SCOPED_TRACE(driver);
        setenv("SDL_VIDEODRIVER", driver, 1);
        const ErrorHandler before = setHandler(OwnHandler);
        HostBoxFocus_Begin("a box that never shows");
        HostBoxFocus_End();
        EXPECT_EQ(setHandler(before), OwnHandler);
    }
}

using xlib_at_run_time::Xlib;

// A top-level window of the connection, on the screen once the server has it.
Window Shown(const Xlib& x, Display* d, const char* title) {
    const Window w = x.create(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
    x.name(d, w, title);
    x.map(d, w);
    x.sync(d, False);
    return w;
}

// The box ended from outside: its processes are gone, but the server closes its window only once it
// sees their connections end, and the box's own request for the keyboard (it takes it once it shows,
// which can be at its last moment on a busy machine) may be handled after the game's copy has looked
// at the keyboard. The keyboard goes back to the game's window all the same.
TEST(WindowBoxFocus, TheKeyboardGoesBackOnceABoxClosedFromOutsideIsGone) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb missing: run scripts/setup.sh";
    const Xlib& x = xlib_at_run_time::Lib();
    ASSERT_TRUE(x.Ready()) << "libX11 missing";
    XServer server;
    ASSERT_TRUE(server.Start(320, 240)) << "Xvfb did not start";
    EnvironmentScope environment({"DISPLAY", "SDL_VIDEODRIVER"});
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    Display* game = x.open(server.Display().c_str());
    Display* box = x.open(server.Display().c_str());
    ASSERT_TRUE(game && box);
    const Window window = Shown(x, game, "the game");
    x.focus(game, window, RevertToParent, CurrentTime);
    x.sync(game, False);
    const char* title = "A box closed from outside";
    const Window boxWindow = Shown(x, box, title);

    std::thread lastMoments([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        x.focus(box, boxWindow, RevertToParent, CurrentTime);
        x.sync(box, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        x.destroy(box, boxWindow); // the keyboard falls back to the root window
        x.sync(box, False);
    });
    HostBoxFocus_GiveBack(window, title);
    lastMoments.join();

    Window focus = 0;
    int revert = 0;
    x.focused(game, &focus, &revert);
    EXPECT_EQ(focus, window) << "the keyboard was left on " << focus;
    x.close(box);
    x.close(game);
}

// A window of its own on the server (xmessage's) with the title; its process's pid, its window's id.
struct TitledWindow {
    pid_t pid = -1;
    std::string id;
};
TitledWindow ShowWindow(const XServer& server, const std::string& title) {
    const std::vector<std::string> env = OnDisplay(server.Display());
    TitledWindow w;
    w.pid = Spawn({"xmessage", "-title", title, title}, &env, "/dev/null", "/dev/null");
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (w.id.empty() && Clock::now() < deadline) {
        w.id =
            OutputOn(server.Display(), {"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
        w.id = w.id.substr(0, w.id.find('\n'));
        if (w.id.empty()) Sleep(50);
    }
    return w;
}

std::string Focus(const XServer& server) {
    const std::string focus = OutputOn(server.Display(), {"xdotool", "getwindowfocus"});
    return focus.substr(0, focus.find('\n'));
}

// The box's process ended from outside, and the X server has closed its window: between the look
// at who holds the keyboard and the look at that window.
const XServer* gServer = nullptr;
pid_t gBoxPid = -1;
void BoxEndsMeanwhile() {
    kill(gBoxPid, SIGKILL);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!OutputOn(gServer->Display(), {"xdotool", "search", "--name", "^The box$"}).empty() &&
           Clock::now() < deadline)
        Sleep(20);
}

TEST(WindowBoxFocus, ABoxEndedFromOutsideGivesTheKeyboardBackAlsoWhenItsWindowGoesMeanwhile) {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("xmessage"))
        GTEST_SKIP() << "Xvfb, xdotool or xmessage missing: run scripts/setup.sh";
    XServer server;
    ASSERT_TRUE(server.Start(640, 480)) << "Xvfb did not start";
    EnvironmentScope environment({"DISPLAY", "SDL_VIDEODRIVER"});
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const TitledWindow game = ShowWindow(server, "The game");
    ASSERT_FALSE(game.id.empty()) << "the game's window did not show";
    const std::vector<std::string> env = OnDisplay(server.Display());
    for (const bool goesMeanwhile : {false, true}) {
        SCOPED_TRACE(goesMeanwhile ? "the box's window goes meanwhile" : "the box's window is there");
        ASSERT_EQ(x_session::Run({"xdotool", "windowfocus", "--sync", game.id}, &env), 0);
        const unsigned long held = HostBoxFocus_Held();
        EXPECT_EQ(std::to_string(held), game.id);
        const TitledWindow box = ShowWindow(server, "The box");
        ASSERT_FALSE(box.id.empty()) << "the box did not show";
        ASSERT_EQ(x_session::Run({"xdotool", "windowfocus", "--sync", box.id}, &env), 0);
        ASSERT_EQ(Focus(server), box.id);
        gServer = &server;
        gBoxPid = box.pid;
        HostBoxFocus_SetFocusReadHook(goesMeanwhile ? BoxEndsMeanwhile : nullptr);
        HostBoxFocus_GiveBack(held, "The box");
        HostBoxFocus_SetFocusReadHook(nullptr);
        EXPECT_EQ(Focus(server), game.id) << "the keyboard did not go back to the game's window";
        EndGroup(box.pid);
    }
    EndGroup(game.pid);
}

} // namespace window_box_focus_test
