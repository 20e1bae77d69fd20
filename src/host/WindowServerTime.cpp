/*
 * Switches on SDL's raw X11 messages and reads from them the server's time of a key or button
 * event, or the map of held keys. Both readers check the event type, the message pointer and the
 * subsystem before they touch the X event; built without SDL's X11 driver they answer none or
 * false.
 */
#include "host/WindowServerTime.h"

#include <SDL2/SDL_syswm.h>

#include <cstring>

void HostServer_EnableEventTimes() {
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL gives a null driver name until video is started, so a call before that leaves the
    // messages off.
    if (driver && std::strcmp(driver, "x11") == 0) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

int HostServer_EventTime(const SDL_Event& event, uint32_t* time, uint32_t* keycode, bool* down) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return kServerTimeNone;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    switch (x.type) {
    case KeyPress:
    case KeyRelease:
        *time = uint32_t(x.xkey.time);
        // keycode and down may be null, time may not; a button press leaves keycode untouched.
        if (keycode) *keycode = uint32_t(x.xkey.keycode);
        if (down) *down = x.type == KeyPress;
        return kServerTimeKey;
    case ButtonPress:
    case ButtonRelease:
        *time = uint32_t(x.xbutton.time);
        if (down) *down = x.type == ButtonPress;
        return kServerTimeButton;
    default:
        return kServerTimeNone;
    }
#else
    (void)event;
    (void)time;
    (void)keycode;
    (void)down;
    return kServerTimeNone;
#endif
}

bool HostServer_KeysHeld(const SDL_Event& event, uint8_t keys[32]) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != KeymapNotify) return false;
    // 256 keycodes at one bit each: keycode 38 is byte 4, bit 6.
    std::memcpy(keys, x.xkeymap.key_vector, 32);
    return true;
#else
    (void)event;
    (void)keys;
    return false;
#endif
}
