#pragma once

// The close message of X's window managers: a WM_PROTOCOLS client message carrying
// WM_DELETE_WINDOW, sent to a top-level window that lists that protocol, as a window manager's
// close button and a desktop's log-out send it. Xlib is opened at run time (the test programs do
// not link it).

#include <sys/types.h>

#include <string>
#include <vector>

namespace window_close {

struct Target {
    unsigned long window;
    bool shown; // on show (the windows a window manager manages)
};

// The top-level windows of a process on the display that take the close message, those on show
// first. Empty when the display cannot be opened or the process has none.
std::vector<Target> Targets(const std::string& display, pid_t pid);

// Sends the close message to the window; false when it could not be sent.
bool Send(const std::string& display, unsigned long window);

} // namespace window_close
