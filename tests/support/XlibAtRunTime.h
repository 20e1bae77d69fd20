/*
 * Loads libX11 with dlopen and keeps the address of each needed function in a pointer typed from
 * the X headers. The first call of Lib() does the loading, and later calls return the same object.
 * Callers check Ready() once before calling through the pointers, since a missing library or
 * symbol shows up only as null.
 */
#pragma once

// Xlib opened at run time (the test programs do not link it): the functions the tests' own X
// clients call. The X headers define short macros (None, Bool, Status): only files compiled on
// their own include this (cmake/UnityOptOut.txt).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace xlib_at_run_time {

// The handle must stay the first member: initializers run in declaration order, and each pointer
// below reads it through Get. Nothing closes the library, so the pointers stay valid until the
// process ends.
struct Xlib {
    void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    // Without the library this gives null rather than passing a null handle to dlsym.
    template <class Fn> Fn Get(const char* name) const {
        return handle ? reinterpret_cast<Fn>(dlsym(handle, name)) : nullptr;
    }
    // decltype does not evaluate its operand, so naming the function here takes its type without
    // needing the symbol at link time.
    decltype(&XOpenDisplay) open = Get<decltype(&XOpenDisplay)>("XOpenDisplay");
    decltype(&XCloseDisplay) close = Get<decltype(&XCloseDisplay)>("XCloseDisplay");
    decltype(&XSync) sync = Get<decltype(&XSync)>("XSync");
    decltype(&XFree) free = Get<decltype(&XFree)>("XFree");
    decltype(&XInternAtom) atom = Get<decltype(&XInternAtom)>("XInternAtom");
    decltype(&XQueryTree) tree = Get<decltype(&XQueryTree)>("XQueryTree");
    decltype(&XGetWindowProperty) property = Get<decltype(&XGetWindowProperty)>("XGetWindowProperty");
    decltype(&XGetWMProtocols) protocols = Get<decltype(&XGetWMProtocols)>("XGetWMProtocols");
    decltype(&XGetWindowAttributes) attributes = Get<decltype(&XGetWindowAttributes)>("XGetWindowAttributes");
    decltype(&XSendEvent) send = Get<decltype(&XSendEvent)>("XSendEvent");
    decltype(&XCreateSimpleWindow) create = Get<decltype(&XCreateSimpleWindow)>("XCreateSimpleWindow");
    decltype(&XStoreName) name = Get<decltype(&XStoreName)>("XStoreName");
    decltype(&XMapWindow) map = Get<decltype(&XMapWindow)>("XMapWindow");
    decltype(&XDestroyWindow) destroy = Get<decltype(&XDestroyWindow)>("XDestroyWindow");
    decltype(&XSetInputFocus) focus = Get<decltype(&XSetInputFocus)>("XSetInputFocus");
    decltype(&XGetInputFocus) focused = Get<decltype(&XGetInputFocus)>("XGetInputFocus");
    decltype(&XDisplayKeycodes) keycodes = Get<decltype(&XDisplayKeycodes)>("XDisplayKeycodes");
    decltype(&XGetKeyboardMapping) keyboardMapping =
        Get<decltype(&XGetKeyboardMapping)>("XGetKeyboardMapping");
    decltype(&XChangeKeyboardMapping) changeKeyboardMapping =
        Get<decltype(&XChangeKeyboardMapping)>("XChangeKeyboardMapping");
    // A pointer added above must be tested here too, or its absence goes unnoticed until the call.
    bool Ready() const {
        return open && close && sync && free && atom && tree && property && protocols && attributes && send &&
               create && name && map && destroy && focus && focused && keycodes && keyboardMapping &&
               changeKeyboardMapping;
    }
};

// The one for the process.
inline const Xlib& Lib() {
    static const Xlib lib;
    return lib;
}

} // namespace xlib_at_run_time
