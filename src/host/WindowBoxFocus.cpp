#include "host/WindowBoxFocus.h"

#include <SDL2/SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace host_box_focus {

void (*gFocusReadHook)() = nullptr;

#if defined(SDL_VIDEO_DRIVER_X11)
Display* gDisplay = nullptr;
Window gBefore = None;                  // the window that had the keyboard
XErrorHandler gHandlerBefore = nullptr; // the process's error handler, put back at the end
std::thread gWatch;
std::atomic<bool> gStop{false};

// A window that is gone by now (the box closed, the window that had the keyboard ended) is no fault.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

bool WindowManagerRuns(Display* d) {
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type,
                                          &format, &count, &after, &data) == Success &&
                       type != None && count > 0;
    if (data) XFree(data);
    return found;
}

// A window's title: its UTF-8 name where it has one (SDL's boxes keep theirs there, which
// XFetchName does not read), else its plain one.
std::string Title(Display* d, Window w) {
    std::string title;
    const Atom utf8Name = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, utf8Name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == utf8 && format == 8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) title = name;
    if (name) XFree(name);
    return title;
}

// The top-level window on the screen with the title.
Window Shown(Display* d, const std::string& title) {
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return None;
    for (unsigned int i = 0; i < count && found == None; ++i) {
        XWindowAttributes a{};
        if (Title(d, children[i]) == title && XGetWindowAttributes(d, children[i], &a) &&
            a.map_state == IsViewable)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

// Whether the window is still there (not gone with the process that made it).
bool Exists(Display* d, Window w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(d, w, &a) != 0;
}

// A display connection of its own where no window manager runs (null otherwise).
Display* OpenWithoutWindowManager() {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && *driver && std::strcmp(driver, "x11") != 0) return nullptr;
    Display* d = XOpenDisplay(nullptr);
    if (d && WindowManagerRuns(d)) {
        XCloseDisplay(d);
        d = nullptr;
    }
    return d;
}

// Gives the keyboard to the window (PointerRoot and None are no windows to give it to).
void GiveTo(Display* d, Window w) {
    if (w == None || w == PointerRoot) return;
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XFlush(d);
}
#endif

} // namespace host_box_focus

void HostBoxFocus_SetFocusReadHook(void (*hook)()) {
    host_box_focus::gFocusReadHook = hook;
}

void HostBoxFocus_Begin(const char* title) {
#if defined(SDL_VIDEO_DRIVER_X11)
    using namespace host_box_focus;
    if (gDisplay) return;
    // The handler is the process's own: the game's (when the box shows from its process) gets its
    // back at the end.
    const XErrorHandler before = XSetErrorHandler(IgnoreErrors);
    gDisplay = OpenWithoutWindowManager();
    if (!gDisplay) {
        XSetErrorHandler(before);
        return;
    }
    gHandlerBefore = before;
    int revert = 0;
    XGetInputFocus(gDisplay, &gBefore, &revert);
    gStop = false;
    gWatch = std::thread([box = std::string(title ? title : "")] {
        // As long as the box is to show: a busy machine may take a while to draw it.
        while (!gStop) {
            if (const Window w = Shown(gDisplay, box)) {
                XSetInputFocus(gDisplay, w, RevertToParent, CurrentTime);
                XFlush(gDisplay);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
#else
    (void)title;
#endif
}

void HostBoxFocus_End() {
#if defined(SDL_VIDEO_DRIVER_X11)
    using namespace host_box_focus;
    if (!gDisplay) return;
    gStop = true;
    if (gWatch.joinable()) gWatch.join();
    GiveTo(gDisplay, gBefore);
    XCloseDisplay(gDisplay);
    gDisplay = nullptr;
    XSetErrorHandler(gHandlerBefore);
    gHandlerBefore = nullptr;
#endif
}

unsigned long HostBoxFocus_Held() {
#if defined(SDL_VIDEO_DRIVER_X11)
    using namespace host_box_focus;
    // In the game's own process: the error handler is put back as it was.
    const XErrorHandler before = XSetErrorHandler(IgnoreErrors);
    Window focus = None;
    if (Display* d = OpenWithoutWindowManager()) {
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        XCloseDisplay(d);
    }
    XSetErrorHandler(before);
    return focus == PointerRoot ? 0 : focus;
#else
    return 0;
#endif
}

void HostBoxFocus_GiveBack(unsigned long window, const char* title) {
#if defined(SDL_VIDEO_DRIVER_X11)
    using namespace host_box_focus;
    if (window == 0) return;
    const XErrorHandler before = XSetErrorHandler(IgnoreErrors);
    if (Display* d = OpenWithoutWindowManager()) {
        // The box's window outlives its processes a moment (the server closes it once it sees their
        // connections end), and a request of theirs to give it the keyboard may still be on its way:
        // the keyboard is looked at once the box is gone, when it is where the box left it. A box of
        // that title that stays (another copy's) is waited for a while only.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Shown(d, title ? title : "") != None && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Only from the box or from nothing (the closed box left it on the root window): a window
        // the player gave it to meanwhile keeps it. A box that stayed can still go between the two
        // looks: a focus on a window gone meanwhile was the box's, and is on nothing now.
        Window focus = None;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        if (gFocusReadHook) gFocusReadHook();
        if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(d) ||
            Title(d, focus) == (title ? title : "") || !Exists(d, focus))
            GiveTo(d, Window(window));
        XSync(d, False); // a window gone meanwhile is told now, to the handler that ignores it
        XCloseDisplay(d);
    }
    XSetErrorHandler(before);
#else
    (void)window;
    (void)title;
#endif
}
