#include "host/WindowKeyText.h"

#include "host/DisplayConnection.h"
#include "engine/Str.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace window_key_text {

// The X library's functions, from the copy the video driver has loaded.
struct XFunctions {
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    int (*connectionNumber)(Display*) = nullptr;
    int (*pending)(Display*) = nullptr;
    int (*nextEvent)(Display*, XEvent*) = nullptr;
    int (*selectInput)(Display*, Window, long) = nullptr;
    int (*flush)(Display*) = nullptr;
    int (*displayKeycodes)(Display*, int*, int*) = nullptr;
    KeySym* (*getKeyboardMapping)(Display*, KeyCode, int, int*) = nullptr;
    int (*free)(void*) = nullptr;
    void (*convertCase)(KeySym, KeySym*, KeySym*) = nullptr;

    bool Load() {
        void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return false;
        auto get = [lib](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name));
        };
        get(openDisplay, "XOpenDisplay");
        get(closeDisplay, "XCloseDisplay");
        get(connectionNumber, "XConnectionNumber");
        get(pending, "XPending");
        get(nextEvent, "XNextEvent");
        get(selectInput, "XSelectInput");
        get(flush, "XFlush");
        get(displayKeycodes, "XDisplayKeycodes");
        get(getKeyboardMapping, "XGetKeyboardMapping");
        get(free, "XFree");
        get(convertCase, "XConvertCase");
        dlclose(lib); // the driver keeps it loaded
        return openDisplay && closeDisplay && connectionNumber && pending && nextEvent && selectInput &&
               flush && displayKeycodes && getKeyboardMapping && free && convertCase;
    }
};

// A key press as the thread took it.
struct Press {
    uint32_t time = 0, keycode = 0;
    std::string text;
};

constexpr size_t kPressesKept = 256;
// How long the main thread waits for a press the thread has not taken yet, and after how many
// such waits in vain it stops waiting (the thread then takes none: a window it does not watch).
constexpr auto kPressWait = std::chrono::milliseconds(50);
constexpr int kVainWaits = 3;

struct KeyTextState {
    XFunctions x;
    Display* display = nullptr;
    int wake[2] = {-1, -1};
    std::thread thread;
    bool stopping = false;           // under mutex
    std::atomic<bool> closed{false}; // the server closed the connection

    int minKeycode = 0, maxKeycode = -1;

    std::mutex mutex;
    std::condition_variable taken;
    std::deque<Press> presses;
    int pressesOfKey[256] = {};
    uint32_t newestTime = 0;
    bool anyTaken = false;
    int vainWaits = 0;
};
KeyTextState* gState = nullptr;

// The letters of a key press as the desktop's keyboard gives them for the first group: Shift picks
// the second symbol; a letter is a capital with Shift or Caps Lock, and Shift with Caps Lock on
// types it small again (as SDL's own text of a press has it); a chord with Ctrl, Alt, AltGr or the
// logo key types nothing (nor does SDL's lookup for those).
std::string TextOf(KeyTextState& s, uint32_t keycode, unsigned state) {
    if (state & (ControlMask | Mod1Mask | Mod3Mask | Mod4Mask | Mod5Mask)) return {};
    if (int(keycode) < s.minKeycode || int(keycode) > s.maxKeycode) return {};
    // The key's binding as it is now, the moment the press came: read afresh for each press (a
    // binding changed for a moment is undone a few milliseconds later).
    int per = 0;
    KeySym* row = s.x.getKeyboardMapping(s.display, KeyCode(keycode), 1, &per);
    if (!row) return {};
    KeySym first = per > 0 ? row[0] : NoSymbol, second = per > 1 ? row[1] : NoSymbol;
    s.x.free(row);
    KeySym lower = first, upper = first;
    s.x.convertCase(first, &lower, &upper);
    if (second == NoSymbol) {
        first = lower;
        second = upper;
    }
    KeySym chosen =
        HostKeyText_Choose(first, second, lower, upper, (state & ShiftMask) != 0, (state & LockMask) != 0);
    if (chosen == NoSymbol) chosen = first;
    const uint32_t cp = HostKeyText_CodePoint(chosen);
    if (!cp) return {};
    char bytes[4];
    const int n = StrUtf8Encode(cp, bytes);
    return std::string(bytes, size_t(n > 0 ? n : 0));
}

void Take(KeyTextState& s, const XKeyEvent& key) {
    Press p;
    p.time = uint32_t(key.time);
    p.keycode = key.keycode;
    p.text = TextOf(s, key.keycode, key.state);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.presses.size() == kPressesKept) s.presses.pop_front();
    s.presses.push_back(std::move(p));
    if (key.keycode < 256) ++s.pressesOfKey[key.keycode];
    s.newestTime = uint32_t(key.time);
    s.anyTaken = true;
    s.vainWaits = 0;
    s.taken.notify_all();
}

// The server closed the connection: the thread ends without another call of the X library (the video
// driver's own connection tells the program the display is gone).
bool Closed(int fd) {
    char c;
    const ssize_t n = recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void Run(KeyTextState* state) {
    KeyTextState& s = *state;
    const int fd = s.x.connectionNumber(s.display);
    for (;;) {
        while (s.x.pending(s.display) > 0) {
            XEvent e;
            s.x.nextEvent(s.display, &e);
            if (e.type == KeyPress) Take(s, e.xkey);
        }
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.stopping) return;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {s.wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && Closed(fd)) {
            s.closed = true;
            return;
        }
        if (fds[1].revents & POLLIN) {
            char drain[16];
            while (read(s.wake[0], drain, sizeof drain) > 0) {
            }
        }
    }
}

} // namespace window_key_text

unsigned long HostKeyText_Choose(unsigned long first, unsigned long second, unsigned long lower,
                                 unsigned long upper, bool shift, bool capsLock) {
    // A letter key (its second symbol the capital of its first): Shift and Caps Lock each make the
    // capital, both together the small letter. On other keys Shift picks the second symbol and
    // Caps Lock alone makes a letter a capital.
    if (lower != upper && second == upper) return shift != capsLock ? upper : lower;
    if (shift) return second;
    return capsLock && lower != upper ? upper : first;
}

uint32_t HostKeyText_CodePoint(unsigned long keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return uint32_t(keysym);
    if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) {
        const uint32_t cp = uint32_t(keysym - 0x01000000);
        if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
        if (cp < 0xA0 && cp >= 0x7F) return 0;
        return cp;
    }
    return 0;
}

void HostKeyText_Start(const char* display) {
    using namespace window_key_text;
    if (gState) return;
    auto* s = new KeyTextState;
    if (!s->x.Load() || pipe(s->wake) != 0) {
        delete s;
        return;
    }
    fcntl(s->wake[0], F_SETFL, O_NONBLOCK);
    s->display = s->x.openDisplay(display && *display ? display : nullptr);
    if (!s->display) {
        close(s->wake[0]);
        close(s->wake[1]);
        delete s;
        return;
    }
    // Nothing this connection asks can end the program: its errors are its own (a window gone
    // before it was watched).
    Host_IgnoreDisplayErrors(s->display);
    s->x.displayKeycodes(s->display, &s->minKeycode, &s->maxKeycode);
    gState = s;
    s->thread = std::thread(Run, s);
}

void HostKeyText_Stop() {
    using namespace window_key_text;
    KeyTextState* s = gState;
    if (!s) return;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->stopping = true;
    }
    const char one = 1;
    if (write(s->wake[1], &one, 1) < 0) {
    }
    if (s->thread.joinable()) s->thread.join();
    gState = nullptr;
    if (!s->closed) s->x.closeDisplay(s->display); // (a closed one is left as it is: no call on it)
    Host_IgnoreDisplayErrors(nullptr);
    close(s->wake[0]);
    close(s->wake[1]);
    delete s;
}

void HostKeyText_Watch(void* sdlWindow) {
    using namespace window_key_text;
    KeyTextState* s = gState;
    if (!s || !sdlWindow || s->closed) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    // (The X library serialises the calls on one connection from two threads.)
    s->x.selectInput(s->display, info.info.x11.window, KeyPressMask);
    s->x.flush(s->display);
    const char one = 1;
    if (write(s->wake[1], &one, 1) < 0) {
    }
}

std::string HostKeyText_Take(uint32_t serverTime, uint32_t keycode) {
    using namespace window_key_text;
    KeyTextState* s = gState;
    if (!s) return {};
    std::unique_lock<std::mutex> lock(s->mutex);
    auto find = [&]() -> std::deque<Press>::iterator {
        for (auto it = s->presses.end(); it != s->presses.begin();) {
            --it;
            if (it->time == serverTime && it->keycode == keycode) return it;
        }
        return s->presses.end();
    };
    // The server sends the press to both connections at once: one the thread has not taken yet
    // comes within moments, unless the thread takes none of this window's.
    auto it = find();
    const bool passed = s->anyTaken && int32_t(s->newestTime - serverTime) > 0;
    if (it == s->presses.end() && !passed && s->vainWaits < kVainWaits) {
        s->taken.wait_for(lock, kPressWait, [&] { return (it = find()) != s->presses.end(); });
        s->vainWaits = it == s->presses.end() ? s->vainWaits + 1 : 0;
    }
    if (it == s->presses.end()) return {};
    std::string text = std::move(it->text);
    s->presses.erase(it);
    return text;
}

bool HostKeyText_Running() {
    return window_key_text::gState != nullptr;
}

int HostKeyText_PressesTaken(uint32_t keycode) {
    using namespace window_key_text;
    KeyTextState* s = gState;
    if (!s || keycode >= 256) return 0;
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->pressesOfKey[keycode];
}
