/*
 * Finds a process's top-level windows that accept a close request and posts that request to one of
 * them. Targets and Send each open their own connection through OnDisplay, so a window id is all
 * that passes between them, and a missing library or display yields an empty list or false.
 */
#include "support/WindowClose.h"

// The X headers define short macros (None, Bool, Status): this file is compiled on its own
// (cmake/UnityOptOut.txt).
#include "support/XlibAtRunTime.h"

#include <X11/Xatom.h>

namespace window_close {

namespace {

using xlib_at_run_time::Lib;
using xlib_at_run_time::Xlib;

// Runs the function on the open display; false when Xlib or the display is missing.
template <class Fn> bool OnDisplay(const std::string& display, Fn fn) {
    const Xlib& x = Lib();
    if (!x.Ready()) return false;
    Display* d = x.open(display.c_str());
    if (!d) return false;
    fn(x, d);
    // Waits until the server has handled the requests, the sent event included, before the
    // connection goes; False keeps queued events from being discarded.
    x.sync(d, False);
    x.close(d);
    return true;
}

} // namespace

std::vector<Target> Targets(const std::string& display, pid_t pid) {
    std::vector<Target> shown, hidden;
    OnDisplay(display, [&](const Xlib& x, Display* d) {
        const Atom pidAtom = x.atom(d, "_NET_WM_PID", False), remove = x.atom(d, "WM_DELETE_WINDOW", False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!x.tree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return;
        for (unsigned i = 0; i < count; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (x.property(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) != Success ||
                !data)
                continue;
            // Xlib hands back format 32 items as longs, even where a long has 64 bits.
            const long owner = items ? *reinterpret_cast<long*>(data) : 0;
            x.free(data);
            if (owner != long(pid)) continue;
            Atom* list = nullptr;
            int n = 0;
            bool takes = false;
            if (x.protocols(d, children[i], &list, &n)) {
                for (int k = 0; k < n; ++k) takes = takes || list[k] == remove;
                x.free(list);
            }
            if (!takes) continue;
            XWindowAttributes a{};
            x.attributes(d, children[i], &a);
            const bool onShow = a.map_state == IsViewable;
            (onShow ? shown : hidden).push_back(Target{children[i], onShow});
        }
        if (children) x.free(children);
    });
    // Each group keeps the order of the tree query, which is bottom to top in the stacking.
    shown.insert(shown.end(), hidden.begin(), hidden.end());
    return shown;
}

bool Send(const std::string& display, unsigned long window) {
    bool sent = false;
    OnDisplay(display, [&](const Xlib& x, Display* d) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = x.atom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(x.atom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the event goes to the client that created the window, and a
        // nonzero result means only that it was sent, not that the window closed.
        sent = x.send(d, window, False, NoEventMask, &e) != 0;
    });
    return sent;
}

} // namespace window_close
