// The keyboard for a message box on an X display without a window manager: the watch sets an error
// handler that ignores windows gone meanwhile; the process's own handler (the game's, when the box
// shows from the game's process) is its again once the box has closed, whether the watch ran (no
// window manager) or did nothing (another video driver).

#include "support/EnvironmentScope.h"
#include "support/XSession.h"

#include "host/WindowBoxFocus.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace window_box_focus_test {

using namespace x_session;

// Xlib's handler type without its header (its names would reach the other tests of a batch).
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

} // namespace window_box_focus_test
