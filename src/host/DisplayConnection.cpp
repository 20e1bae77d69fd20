#include "host/DisplayConnection.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace display_connection {

HostDisplayLostFn gHandler = nullptr;
char gDriver[16] = "";
char gDisplay[256] = "";
// The end has begun: a second error (the exit's own calls on a window that is gone) ends at once.
bool gEnding = false;

using XErrorFn = int (*)(Display*, XErrorEvent*);
using XIOErrorFn = int (*)(Display*);
XErrorFn gSdlErrorHandler = nullptr;
std::atomic<Display*> gIgnored{nullptr};

// A function of a library the video driver has loaded already (null when it has not).
void* Loaded(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    void* function = handle ? dlsym(handle, name) : nullptr;
    if (handle) dlclose(handle); // the driver keeps it loaded
    return function;
}

void Tell(const char* reason) {
    std::fprintf(stderr, "The display was lost: %s\n", reason);
    std::fflush(stderr);
}

// Runs the handler once.
void Report(const char* reason) {
    gEnding = true;
    if (gHandler)
        gHandler(reason);
    else
        Tell(reason);
}

int OnXIOError(Display* display) {
    // The connection of the program's own beside the driver's broke: the driver's connection says
    // so at the program's next look at its input (on the main thread); this thread waits for the end.
    if (display && display == gIgnored.load())
        for (;;) pause();
    char reason[320];
    std::snprintf(reason, sizeof reason, "the connection to the X server %s broke", gDisplay);
    Host_DisplayLost(reason);
}

int OnXError(Display* display, XErrorEvent* error) {
    if (display && display == gIgnored.load()) return 0;
    if (gEnding) _exit(1);
    char reason[640];
    std::snprintf(
        reason, sizeof reason,
        "the X server %s refused a request of the game (error %d, request %d.%d, resource 0x%lx); the "
        "game's window may have been destroyed by another program",
        gDisplay, int(error->error_code), int(error->request_code), int(error->minor_code),
        static_cast<unsigned long>(error->resourceid));
    Report(reason);
    // SDL's handler puts the desktop's video mode back and hands on to Xlib's, which reports the
    // error and exits; its exit handlers make calls on the window that is gone and end up above.
    if (gSdlErrorHandler) gSdlErrorHandler(display, error);
    _exit(1);
}

} // namespace display_connection

void Host_IgnoreDisplayErrors(void* xDisplay) {
    display_connection::gIgnored = static_cast<Display*>(xDisplay);
}

int Host_XDisplayAnswers(const char* display, int seconds) {
    // Xlib, as the video driver loads it; without it there is nothing to ask.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xlib) return 1;
    using OpenFn = Display* (*)(const char*);
    using CloseFn = int (*)(Display*);
    const auto open = reinterpret_cast<OpenFn>(dlsym(xlib, "XOpenDisplay"));
    const auto close = reinterpret_cast<CloseFn>(dlsym(xlib, "XCloseDisplay"));
    if (!open || !close) return 1;
    // The connection is opened on a thread of its own: one that never gets its answer stays
    // behind, blocked, until the process ends.
    struct Probe {
        std::mutex lock;
        std::condition_variable done;
        bool answered = false;
    };
    const auto probe = std::make_shared<Probe>();
    std::thread([probe, open, close, name = std::string(display ? display : "")] {
        if (Display* d = open(name.empty() ? nullptr : name.c_str())) close(d);
        std::lock_guard<std::mutex> hold(probe->lock);
        probe->answered = true;
        probe->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> hold(probe->lock);
    return probe->done.wait_for(hold, std::chrono::seconds(seconds), [&] { return probe->answered; }) ? 1 : 0;
}

void Host_SetDisplayLostHandler(HostDisplayLostFn handler) {
    display_connection::gHandler = handler;
}

void Host_WatchDisplayConnection(const char* driver, const char* display) {
    using namespace display_connection;
    std::snprintf(gDriver, sizeof gDriver, "%s", driver ? driver : "");
    std::snprintf(gDisplay, sizeof gDisplay, "%s", display ? display : "");
    if (std::strcmp(gDriver, "x11") != 0) return;
    auto setIOError =
        reinterpret_cast<XIOErrorFn (*)(XIOErrorFn)>(Loaded("libX11.so.6", "XSetIOErrorHandler"));
    auto setError = reinterpret_cast<XErrorFn (*)(XErrorFn)>(Loaded("libX11.so.6", "XSetErrorHandler"));
    if (setIOError) setIOError(OnXIOError);
    if (setError) {
        const XErrorFn previous = setError(OnXError);
        if (previous != OnXError) gSdlErrorHandler = previous;
    }
}

void Host_CheckWaylandConnection(void* sdlWindow) {
    using namespace display_connection;
    if (std::strcmp(gDriver, "wayland") != 0 || !sdlWindow) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
        info.subsystem != SDL_SYSWM_WAYLAND || !info.info.wl.display)
        return;
    // Asks nothing of the compositor: the error the connection keeps.
    static const auto getError =
        reinterpret_cast<int (*)(wl_display*)>(Loaded("libwayland-client.so.0", "wl_display_get_error"));
    if (!getError || getError(info.info.wl.display) == 0) return;
    char reason[320];
    std::snprintf(reason, sizeof reason, "the connection to the Wayland compositor %s failed", gDisplay);
    Host_DisplayLost(reason);
}

void Host_DisplayLost(const char* reason) {
    if (!display_connection::gEnding) display_connection::Report(reason ? reason : "");
    _exit(1);
}
