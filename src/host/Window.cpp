#include "host/Window.h"

#include "host/DisplayConnection.h"
#include "host/OutsideWait.h"
#include "host/Pads.h"
#include "host/WindowBoxFocus.h"
#include "host/WindowKeyText.h"
#include "host/WindowServerTime.h"

#include <SDL2/SDL.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

enum : int32_t {
    kBuiltinNone = 0,
    kBuiltinStatic = 1,
    kBuiltinEdit = 2,
    kBuiltinButton = 3,
};

struct HostWindow {
    std::string className;
    HostWndProc procedure = nullptr;
    uint32_t classStyle = 0;
    std::string text;
    uint32_t style = 0;
    HostWindow* parent = nullptr;
    int32_t id = 0;
    int32_t builtin = kBuiltinNone;
    SDL_Window* sdl = nullptr;
    bool gl = false;
    bool alive = true;
    bool destroying = false;
    bool pressed = false;
    // Shown with a show command that activates it: takes the keyboard focus once it is mapped.
    bool focusWhenMapped = false;
    // Children: rectangle in parent client coordinates. Top level: client position on the
    // desktop and client size, as last reported to the procedure.
    int32_t x = 0, y = 0, w = 0, h = 0;
    // A top level's frame (a window manager's title bar and borders) as last known: a window back
    // from full screen has none to SDL until the window manager frames it again.
    int32_t frameTop = 0, frameLeft = 0;
    // A client place asked for before any frame was known (a new window): a window manager frames
    // the window where it was asked to stand, its drawing area lower and to the right by the frame,
    // so the place is asked for again once the frame is known.
    bool placeWhenFramed = false;
    int32_t placeX = 0, placeY = 0;
    std::vector<HostWindow*> children;
};

namespace {

struct ClassEntry {
    std::string name;
    HostWndProc procedure;
    uint32_t style;
};

bool gVideoUp = false;
std::string gVideoError; // why the video system could not start
std::map<std::string, ClassEntry> gClasses;
std::vector<HostWindow*> gWindows;   // every live window, creation order
std::vector<HostWindow*> gGraveyard; // destroyed windows, freed when no dispatch runs
int gDispatchDepth = 0;
std::deque<HostMessage> gQueue;
HostKeyboardHook gKeyboardHook = nullptr;
HostWindow* gFocus = nullptr;
bool gAppActive = false;
// Keys and mouse buttons (by virtual-key number) down now, as the events gathered so far show them.
bool gKeyState[256] = {};
int32_t gCursorCount = 0;

// ---- Timed input ----

uint64_t (*gTestClock)() = nullptr;

uint64_t Now64() {
    return gTestClock ? gTestClock() : SDL_GetTicks64();
}

// Each code as the gathered events show it. A held key or pad button is in gRepeating with the
// time of its next repeat; its presses' typed characters (Backspace) go to the window that took
// its press.
struct CodeHold {
    bool down;
    uint64_t downAt;
    uint64_t nextRepeat;
    HostWindow* target;
};
CodeHold gHolds[kHostInputCodes] = {};
std::vector<int32_t> gRepeating;
std::deque<HostInputEvent> gInputLog;
constexpr size_t kInputLogLength = 512;

// Every code as the update steps read it (Host_NextKeyStates): its changes wait with their times
// until a step whose time has reached them takes them, at most one of a code's changes a step, so
// that a press and its release between two steps are still seen down by one step and up by the
// next.
struct StepChange {
    uint64_t time;
    bool down;
};
constexpr int kStepQueueLength = 8;
struct StepQueue {
    StepChange changes[kStepQueueLength];
    int count;
    bool down; // as the last step took it
};
StepQueue gStepQueues[kHostInputCodes] = {};
uint64_t gLastInputTime = 0;
uint64_t gInputKnownUntil = 0;

// The X server's time of the window-system message just before SDL's event made of it.
struct ServerTime {
    int kind = kServerTimeNone; // of the message that set it; none once an event took it
    uint32_t time = 0;
    uint32_t keycode = 0; // a key's
    // A key's press whose release (just before it, within 2 ms of server time) SDL dropped: SDL takes
    // such a pair for X's repeat and hands on the press alone, as a repeat. The release's server time.
    bool afterDroppedRelease = false;
    uint32_t droppedReleaseTime = 0;
    // The server's times unwrapped to 64 bits (the newest seen), and the offset that puts them on
    // our clock: the smallest (our time at the event - its server time) seen, that of the event
    // read soonest after it happened.
    bool seen = false;
    int64_t newest = 0;
    int64_t offset = 0;
} gServer;

// A key's release seen in the window system's messages and not yet in SDL's events.
struct RawRelease {
    bool waiting = false;
    uint32_t keycode = 0;
    uint32_t time = 0;
} gRawRelease;

// A key's release held back until the next event: X's auto-repeat without detection is a release
// and a press of the key at the same server time, and the key stays down through it. Such a repeat
// comes only once the key has been held the server's repeat delay: a key down a shorter while and
// pressed again at its release's time is tapped twice (a busy X server stamps the events of quick
// taps with one time), never repeated.
constexpr uint64_t kServerRepeatFirstMs = 200;
constexpr uint32_t kServerPairMs = 2; // SDL's bound for a release and a press taken for a repeat
struct PendingUp {
    bool waiting = false;
    int32_t code = 0;
    uint32_t serverTime = 0;
    uint64_t time = 0;
} gPendingUp;

// Keys whose hold the window's loss of the keyboard cut: SDL lets every held key go as the window
// loses the keyboard, though the player may still hold them. Such a mark stands until the window
// has the keyboard back; then only while the key is still held, and its next press takes the hold
// up again (no new press). A key let go meanwhile is pressed afresh.
struct CutHold {
    bool cut = false;
    int32_t scancode = 0; // SDL's
};
CutHold gCutHolds[256];
// Each key's keycode in the window system, as its last message of the key said (0: none yet).
uint32_t gServerKeycodes[256] = {};

bool Repeats(int32_t code) {
    return code >= kHostInputPad ||
           (code > 0 && code != kVkLButton && code != kVkRButton && code != kVkMButton);
}

void Log(uint64_t time, int32_t code, uint8_t kind, int32_t x, int32_t y) {
    if (gInputLog.size() == kInputLogLength) gInputLog.pop_front();
    gInputLog.push_back(HostInputEvent{time, code, kind, x, y});
}

void Post(HostWindow* w, uint32_t msg, uintptr_t wp, intptr_t lp, uint64_t time);

// The repeats of the held codes due before the time (or at it, inclusive), oldest first.
void EmitRepeats(uint64_t until, bool inclusive) {
    for (;;) {
        int32_t next = -1;
        for (int32_t code : gRepeating)
            if (next < 0 || gHolds[code].nextRepeat < gHolds[next].nextRepeat) next = code;
        if (next < 0) return;
        CodeHold& h = gHolds[next];
        if (inclusive ? h.nextRepeat > until : h.nextRepeat >= until) return;
        const uint64_t t = h.nextRepeat;
        h.nextRepeat += kHostRepeatMs;
        gLastInputTime = std::max(gLastInputTime, t);
        Log(t, next, kHostInputRepeat, 0, 0);
        if (next == kVkBack && h.target) Post(h.target, kMsgChar, 8, 1, t);
    }
}

// A code goes down or up at the time (never before an event already taken): the repeats due
// before it first. False when it changes nothing (a key already down, a release of one not down).
bool ChangeCode(int32_t code, bool down, uint64_t time, HostWindow* target, int32_t x, int32_t y) {
    if (code <= 0 || code >= kHostInputCodes) return false;
    time = std::max(time, gLastInputTime);
    EmitRepeats(time, false);
    gLastInputTime = time;
    CodeHold& h = gHolds[code];
    if (h.down == down) return false;
    h.down = down;
    if (down) {
        h.downAt = time;
        h.nextRepeat = time + kHostRepeatFirstMs;
        h.target = target;
        if (Repeats(code)) gRepeating.push_back(code);
    } else {
        h.target = nullptr;
        gRepeating.erase(std::remove(gRepeating.begin(), gRepeating.end(), code), gRepeating.end());
    }
    Log(time, code, down ? kHostInputDown : kHostInputUp, x, y);
    StepQueue& q = gStepQueues[code];
    if (q.count == kStepQueueLength) {
        // Too far behind (no step for a long while): the oldest press (a change and its undoing)
        // goes.
        for (int i = 2; i < q.count; ++i) q.changes[i - 2] = q.changes[i];
        q.count -= 2;
    }
    q.changes[q.count++] = StepChange{time, down};
    return true;
}

void FlushPendingUp() {
    if (!gPendingUp.waiting) return;
    gPendingUp.waiting = false;
    ChangeCode(gPendingUp.code, false, gPendingUp.time, nullptr, 0, 0);
}

// A server time of 32 bits on our clock.
uint64_t FromServerTime(uint32_t time, uint64_t now) {
    ServerTime& s = gServer;
    const int64_t unwrapped =
        s.seen ? s.newest + int32_t(time - uint32_t(uint64_t(s.newest))) : int64_t(time);
    if (!s.seen || unwrapped > s.newest) s.newest = unwrapped;
    const int64_t offset = int64_t(now) - unwrapped;
    if (!s.seen || offset < s.offset) s.offset = offset;
    s.seen = true;
    return uint64_t(std::max<int64_t>(0, unwrapped + s.offset));
}

// The time of an input event of the kind: the server's, when its message came just before, else
// SDL's timestamp (the low 32 bits of its tick count, on our clock at or before now).
uint64_t EventTime(uint32_t timestamp, int kind, uint32_t* serverTime = nullptr) {
    const uint64_t now = Now64();
    if (gServer.kind == kind && kind != kServerTimeNone) {
        gServer.kind = kServerTimeNone;
        if (serverTime) *serverTime = gServer.time;
        return FromServerTime(gServer.time, now);
    }
    gServer.kind = kServerTimeNone;
    return now - uint32_t(uint32_t(now) - timestamp);
}

void SetKeyNow(int32_t vk, bool down) {
    if (vk <= 0 || vk >= 256) return;
    gKeyState[vk] = down;
}

bool IsLive(const HostWindow* w) {
    return w && std::find(gWindows.begin(), gWindows.end(), w) != gWindows.end();
}

void FreeGraveyard() {
    if (gDispatchDepth > 0) return;
    for (HostWindow* w : gGraveyard) delete w;
    gGraveyard.clear();
}

intptr_t Call(HostWindow* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    if (!IsLive(w) || !w->procedure) return 0;
    ++gDispatchDepth;
    const intptr_t r = w->procedure(w, msg, wp, lp);
    --gDispatchDepth;
    return r;
}

void Post(HostWindow* w, uint32_t msg, uintptr_t wp, intptr_t lp, uint64_t time) {
    HostMessage m{};
    m.window = w;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    m.time = static_cast<uint32_t>(time);
    gQueue.push_back(m);
}

void Post(HostWindow* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    Post(w, msg, wp, lp, Now64());
}

intptr_t PackPoint(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                                 ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}

void Borders(const HostWindow* w, int* top, int* left, int* bottom, int* right) {
    *top = *left = *bottom = *right = 0;
    if (!w->sdl || (w->style & kStylePopup)) return;
    if (SDL_GetWindowBordersSize(w->sdl, top, left, bottom, right) != 0) *top = *left = *bottom = *right = 0;
}

// The window's frame as SDL knows it now, kept when it has one (full screen and a window just back
// from it have none).
void NoteFrame(HostWindow* w) {
    int t, l, b, r;
    Borders(w, &t, &l, &b, &r);
    if (t != 0 || l != 0) w->frameTop = t, w->frameLeft = l;
}

void ReportMoved(HostWindow* w);

// A client place asked for before the window had a frame, asked for again once a window manager
// has framed the window (SDL then places the client area, allowing for the frame).
void PlaceOnceFramed(HostWindow* w) {
    if (!w->placeWhenFramed || !w->sdl) return;
    int t, l, b, r;
    Borders(w, &t, &l, &b, &r);
    if (t == 0 && l == 0) return;
    w->placeWhenFramed = false;
    NoteFrame(w);
    if (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN) return;
    SDL_SetWindowPosition(w->sdl, w->placeX, w->placeY);
    ReportMoved(w);
}

// The window a child control sits in (owned top-level windows are their own).
HostWindow* TopLevel(HostWindow* w) {
    while (w && w->builtin != kBuiltinNone && w->parent) w = w->parent;
    return w;
}

// ---- Built-in child controls, drawn in software on a plain parent ----

void FillRect(SDL_Surface* s, int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    SDL_Rect rc{x, y, w, h};
    SDL_FillRect(s, &rc, SDL_MapRGB(s->format, r, g, b));
}

// Text is shown as one small block per character (there is no font at this level).
void DrawTextBlocks(SDL_Surface* s, int x, int y, int maxW, const std::string& t, uint8_t shade) {
    for (size_t i = 0; i < t.size(); ++i) {
        const int cx = x + static_cast<int>(i) * 7;
        if (cx + 5 > x + maxW) break;
        if (t[i] != ' ') FillRect(s, cx, y, 5, 9, shade, shade, shade);
    }
}

void PaintPlainWindow(HostWindow* top) {
    if (!top || !top->sdl || top->gl) return;
    SDL_Surface* s = SDL_GetWindowSurface(top->sdl);
    if (!s) return;
    FillRect(s, 0, 0, s->w, s->h, 0xF0, 0xF0, 0xF0);
    for (HostWindow* c : top->children) {
        switch (c->builtin) {
        case kBuiltinStatic:
            DrawTextBlocks(s, c->x, c->y + 4, c->w, c->text, 0x20);
            break;
        case kBuiltinEdit:
            FillRect(s, c->x, c->y, c->w, c->h, 0x40, 0x40, 0x40);
            FillRect(s, c->x + 1, c->y + 1, c->w - 2, c->h - 2, 0xFF, 0xFF, 0xFF);
            DrawTextBlocks(s, c->x + 4, c->y + 7, c->w - 8, c->text, 0x00);
            if (gFocus == c) {
                const int caret = c->x + 4 + static_cast<int>(c->text.size()) * 7;
                if (caret < c->x + c->w - 2) FillRect(s, caret, c->y + 5, 1, c->h - 10, 0, 0, 0);
            }
            break;
        case kBuiltinButton: {
            const uint8_t face = c->pressed ? 0xC8 : 0xE1;
            FillRect(s, c->x, c->y, c->w, c->h, 0x70, 0x70, 0x70);
            FillRect(s, c->x + 1, c->y + 1, c->w - 2, c->h - 2, face, face, face);
            const int tw = static_cast<int>(c->text.size()) * 7;
            DrawTextBlocks(s, c->x + (c->w - tw) / 2, c->y + (c->h - 9) / 2, c->w, c->text, 0x10);
            break;
        }
        default:
            break;
        }
    }
    SDL_UpdateWindowSurface(top->sdl);
}

void Notify(HostWindow* child, uint32_t code) {
    if (!child->parent) return;
    Call(child->parent, kMsgCommand, (static_cast<uint32_t>(child->id) & 0xFFFF) | (code << 16),
         reinterpret_cast<intptr_t>(child));
}

intptr_t BuiltinProc(HostWindow* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    switch (msg) {
    case kMsgSetFocus:
        if (w->builtin == kBuiltinEdit) Notify(w, kNotifyEditSetFocus);
        PaintPlainWindow(TopLevel(w));
        return 0;
    case kMsgKillFocus:
        if (w->builtin == kBuiltinEdit) Notify(w, kNotifyEditKillFocus);
        PaintPlainWindow(TopLevel(w));
        return 0;
    case kMsgChar:
        if (w->builtin == kBuiltinEdit) {
            const uint32_t c = static_cast<uint32_t>(wp);
            if (c == 8) {
                if (w->text.empty()) return 0;
                w->text.pop_back();
            } else if (c >= 32 && c < 256) {
                w->text.push_back(static_cast<char>(c));
            } else {
                return 0;
            }
            Notify(w, kNotifyEditChange);
            PaintPlainWindow(TopLevel(w));
        }
        return 0;
    case kMsgLButtonDown:
        if (w->builtin == kBuiltinEdit || w->builtin == kBuiltinButton) Host_SetFocus(w);
        if (w->builtin == kBuiltinButton) {
            w->pressed = true;
            PaintPlainWindow(TopLevel(w));
        }
        return 0;
    case kMsgLButtonUp:
        if (w->builtin == kBuiltinButton && w->pressed) {
            w->pressed = false;
            PaintPlainWindow(TopLevel(w));
            const int32_t px = static_cast<int16_t>(lp & 0xFFFF),
                          py = static_cast<int16_t>((lp >> 16) & 0xFFFF);
            if (px >= 0 && py >= 0 && px < w->w && py < w->h) Notify(w, kNotifyButtonClicked);
        }
        return 0;
    default:
        return Host_DefWindowProc(w, msg, wp, lp);
    }
}

// Child of a plain window under a client point, else the window itself.
HostWindow* HitTest(HostWindow* top, int32_t x, int32_t y, int32_t* cx, int32_t* cy) {
    *cx = x;
    *cy = y;
    for (auto it = top->children.rbegin(); it != top->children.rend(); ++it) {
        HostWindow* c = *it;
        if (x >= c->x && y >= c->y && x < c->x + c->w && y < c->y + c->h) {
            *cx = x - c->x;
            *cy = y - c->y;
            return c;
        }
    }
    return top;
}

HostWindow* FromSdlId(uint32_t id) {
    for (HostWindow* w : gWindows)
        if (w->sdl && SDL_GetWindowID(w->sdl) == id) return w;
    return nullptr;
}

HostWindow* KeyTarget(HostWindow* top) {
    if (gFocus && IsLive(gFocus) && TopLevel(gFocus) == top) return gFocus;
    return top;
}

// Reports a change of a top-level window's client position or size.
void ReportPosChange(HostWindow* w, int32_t x, int32_t y, int32_t cw, int32_t ch, uint32_t flags) {
    if (flags == (kPosNoMove | kPosNoSize)) return;
    w->x = x;
    w->y = y;
    w->w = cw;
    w->h = ch;
    HostMessage m{};
    int t, l, b, r;
    Borders(w, &t, &l, &b, &r);
    m.pos = {w, x - l, y - t, cw + l + r, ch + t + b, flags};
    Call(w, kMsgWindowPosChanged, 0, reinterpret_cast<intptr_t>(&m.pos));
}

// Where SDL holds the window now. SDL takes a place it was asked for as the window's at once and
// reports no move to it later; a move event still waiting may name the place the window had
// before (the frame's first place, lower by the title bar): kept, it was saved and the window
// opened there at the next start.
void ReportMoved(HostWindow* w) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    if (x != w->x || y != w->y) ReportPosChange(w, x, y, w->w, w->h, kPosNoSize);
}

// The place and size SDL holds for the window, reported at once: after a switch to or from full
// screen the frames that follow are drawn at the new size, not at the one before until the window
// system's events come (the first frames of full screen showed a corner of the picture).
void ReportCurrentPlace(HostWindow* w) {
    if (!IsLive(w) || !w->sdl) return;
    int x = 0, y = 0, cw = 0, ch = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    SDL_GetWindowSize(w->sdl, &cw, &ch);
    if (cw <= 0 || ch <= 0) return;
    ReportPosChange(w, x, y, cw, ch,
                    (x == w->x && y == w->y ? kPosNoMove : 0) | (cw == w->w && ch == w->h ? kPosNoSize : 0));
}

void SetActiveApp(bool active) {
    if (gAppActive == active) return;
    gAppActive = active;
    const std::vector<HostWindow*> tops = gWindows;
    for (HostWindow* w : tops)
        if (!w->parent) Call(w, kMsgActivateApp, active ? 1 : 0, 0);
}

int32_t GenericKey(int32_t vk) {
    switch (vk) {
    case kVkLShift:
    case kVkRShift:
        return kVkShift;
    case kVkLControl:
    case kVkRControl:
        return kVkControl;
    case kVkLMenu:
    case kVkRMenu:
        return kVkMenu;
    default:
        return vk;
    }
}

// A key's change in the timed input. A release waits for the next event (see PendingUp): a press
// of the key at its server time cancels both. False for a press that is no new press.
bool TimeKey(int32_t vk, bool down, uint64_t time, uint32_t serverTime, bool fromServer, HostWindow* target) {
    if (vk <= 0 || vk >= 256) return false;
    if (gPendingUp.waiting) {
        if (down && gPendingUp.code == vk && serverTime - gPendingUp.serverTime < kServerPairMs &&
            fromServer && gPendingUp.time >= gHolds[vk].downAt + kServerRepeatFirstMs) {
            gPendingUp.waiting = false; // the window system's repeat: the key stays down
            return false;
        }
        FlushPendingUp();
    }
    if (!down && fromServer && gHolds[vk].down) {
        // Its repeats up to the release are due whatever follows.
        EmitRepeats(std::max(time, gLastInputTime), false);
        gPendingUp = PendingUp{true, vk, serverTime, time};
        return false;
    }
    return ChangeCode(vk, down, time, target, 0, 0);
}

// Whether the key release is one SDL makes as the window loses the keyboard: SDL lets every held
// key go then, and says the focus is lost right after, all in one gathering of the window system's
// news (a release of the player's own is never followed at once by the loss).
bool ReleasedByFocusLoss(const SDL_KeyboardEvent& k) {
    SDL_Event next[64];
    const int n = SDL_PeepEvents(next, 64, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < n; ++i) {
        if (next[i].type == SDL_KEYUP) continue;
        return next[i].type == SDL_WINDOWEVENT && next[i].window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
               next[i].window.windowID == k.windowID;
    }
    return false;
}

// The window has the keyboard back (SDL's word at its time `gainedAt`): whether the key whose hold
// the loss cut is still held. The window system's word where it gives it: X's key map, which follows
// the gain before any message of a key. SDL asks the X server which keys are held between its word
// of the gain and its own presses of the held modifiers, so those can come some milliseconds after
// the gain on a busy machine, and the key map after them. Else SDL's own word: the presses it makes
// as it says the keyboard is back (of the keys still held, at the same moment), or its key state.
constexpr uint32_t kGainPressMs = 2;
bool StillHeldAtGain(int32_t vk, uint32_t gainedAt) {
    const CutHold& c = gCutHolds[vk];
    const uint32_t keycode = gServerKeycodes[vk];
    SDL_Event next[128];
    const int n = SDL_PeepEvents(next, 128, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    bool atGain = true, pressedAtGain = false;
    for (int i = 0; i < n; ++i) {
        uint8_t keys[32];
        if (keycode > 0 && keycode < 256 && HostServer_KeysHeld(next[i], keys))
            return (keys[keycode / 8] & (1u << (keycode % 8))) != 0;
        uint32_t time = 0;
        if (HostServer_EventTime(next[i], &time) != kServerTimeNone) break; // a key's or button's message
        if (next[i].type == SDL_SYSWMEVENT || next[i].type == SDL_WINDOWEVENT) continue;
        atGain = atGain && next[i].type == SDL_KEYDOWN && next[i].key.timestamp - gainedAt <= kGainPressMs;
        pressedAtGain = pressedAtGain || (atGain && next[i].key.keysym.scancode == c.scancode);
    }
    if (pressedAtGain) return true;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return c.scancode > 0 && c.scancode < count && state[c.scancode];
}

void KeyboardBack(uint32_t gainedAt) {
    for (int32_t vk = 0; vk < 256; ++vk)
        if (gCutHolds[vk].cut && !StillHeldAtGain(vk, gainedAt)) gCutHolds[vk].cut = false;
}

void HandleKey(const SDL_KeyboardEvent& k) {
    const int32_t vk = Host_VirtualKeyFromScancode(k.keysym.scancode);
    const bool down = k.type == SDL_KEYDOWN;
    const bool key = vk > 0 && vk < 256;
    const bool byFocusLoss = key && !down && ReleasedByFocusLoss(k);
    const bool resumed = key && down && gCutHolds[vk].cut && !gHolds[vk].down;
    if (key) gCutHolds[vk] = CutHold{byFocusLoss && gHolds[vk].down, k.keysym.scancode};
    // (SDL's own release follows no message of the window system's.)
    const bool fromServer = gServer.kind == kServerTimeKey && !byFocusLoss;
    if (key && fromServer) gServerKeycodes[vk] = gServer.keycode;
    const bool afterDroppedRelease = fromServer && down && gServer.afterDroppedRelease;
    const uint32_t droppedReleaseTime = gServer.droppedReleaseTime;
    gServer.afterDroppedRelease = false;
    if (!down) gRawRelease.waiting = false; // SDL's own event of the release
    uint32_t serverTime = 0;
    const uint64_t time = EventTime(k.timestamp, kServerTimeKey, &serverTime);
    HostWindow* top = FromSdlId(k.windowID);
    // The release SDL dropped goes first, at its own time: held so short a while, the pair is two
    // taps (see PendingUp).
    if (afterDroppedRelease && vk > 0 && vk < 256 && gHolds[vk].down)
        TimeKey(vk, false, FromServerTime(droppedReleaseTime, Now64()), droppedReleaseTime, true, nullptr);
    // A press is new when the timed input takes it: not the window system's repeats.
    bool newPress = TimeKey(vk, down, time, serverTime, fromServer, top ? KeyTarget(top) : nullptr);
    if (newPress && resumed) {
        gInputLog.back().resumed = true; // the press just logged
        newPress = false;
    }
    SetKeyNow(vk, down);
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0 || vk == kVkLMenu || vk == kVkRMenu;
    const bool sys = alt || vk == kVkF1 + 9;
    const uint32_t msg = down ? (sys ? kMsgSysKeyDown : kMsgKeyDown) : (sys ? kMsgSysKeyUp : kMsgKeyUp);
    const int32_t scan = k.keysym.scancode & 0xFF;
    if (gKeyboardHook) {
        const uint32_t flags = (alt ? 0x20u : 0u) | (down ? 0u : 0x80u);
        if (gKeyboardHook(msg, vk, scan, flags)) return;
    }
    if (!top || vk == 0) return;
    uint32_t lp = 1u | (static_cast<uint32_t>(scan) << 16);
    if (alt) lp |= 1u << 29;
    if (!newPress) lp |= 1u << 30;
    if (!down) lp |= 1u << 31;
    Post(KeyTarget(top), msg, static_cast<uintptr_t>(GenericKey(vk)), static_cast<intptr_t>(lp), time);
}

// Typed text (UTF-8) to the window with the keyboard's focus.
void PostText(HostWindow* target, const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t cp;
        int n;
        if (*p < 0x80) {
            cp = *p;
            n = 1;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            n = 2;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            n = 3;
        } else {
            cp = *p & 0x07;
            n = 4;
        }
        int i = 1;
        for (; i < n && (p[i] & 0xC0) == 0x80; ++i) cp = (cp << 6) | (p[i] & 0x3F);
        p += i;
        // Each character goes on as its Unicode code point (the text field keeps UTF-8); control
        // characters come from the keys.
        if (cp >= 32) Post(target, kMsgChar, cp, 1);
    }
}

void HandleText(const SDL_TextInputEvent& t) {
    HostWindow* top = FromSdlId(t.windowID);
    if (!top) return;
    PostText(KeyTarget(top), t.text);
}

// A key press the window system reported (its message comes just before SDL's events of it) whose
// text SDL has not sent yet. SDL sends a press's key and its text right after its message: when
// another event comes first, SDL found no letter for the press - a key bound for a moment and
// bound back before the program read its input - and the letters the key-text thread took for it
// go to the window instead, as other programs get them.
struct PressText {
    bool waiting = false;
    uint32_t time = 0, keycode = 0;
} gPressText;

void FlushPressText() {
    if (!gPressText.waiting) return;
    gPressText.waiting = false;
    const std::string text = HostKeyText_Take(gPressText.time, gPressText.keycode);
    if (text.empty()) return;
    SDL_Window* focus = SDL_GetKeyboardFocus();
    HostWindow* top = focus ? FromSdlId(SDL_GetWindowID(focus)) : nullptr;
    if (top) PostText(KeyTarget(top), text.c_str());
}

// The window system asks the program to quit (a close of a window of its own that is none of the
// program's windows, such as the GPU layer's hidden one that carries the GL context; SDL's quit):
// the first top-level window is asked to close, as its close button asks it.
void CloseAsked() {
    for (HostWindow* w : gWindows)
        if (!w->parent) {
            Post(w, kMsgSysCommand, kSysCmdClose, 0);
            return;
        }
}

void HandleWindowEvent(const SDL_WindowEvent& e) {
    HostWindow* w = FromSdlId(e.windowID);
    if (!w) {
        // A close sent to a window of SDL's that the program does not know is a close all the
        // same: a desktop's log-out, or a tool that walks the windows of the program's process,
        // may send it to any window that takes it, the hidden one first.
        if (e.event == SDL_WINDOWEVENT_CLOSE) CloseAsked();
        return;
    }
    PlaceOnceFramed(w);
    switch (e.event) {
    case SDL_WINDOWEVENT_MOVED:
        ReportMoved(w);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: {
        int32_t cw = e.data1, ch = e.data2;
        if (cw == w->w && ch == w->h) break;
        // A size the user dragged: the procedure may set a smallest tracking size.
        HostMinMaxInfo info{0, 0, 1 << 15, 1 << 15};
        Call(w, kMsgGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info));
        int t, l, b, r;
        Borders(w, &t, &l, &b, &r);
        const int32_t minW = info.minTrackWidth - l - r, minH = info.minTrackHeight - t - b;
        if ((cw < minW || ch < minH) && !(SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN)) {
            cw = std::max(cw, minW);
            ch = std::max(ch, minH);
            SDL_SetWindowSize(w->sdl, cw, ch);
        }
        if (IsLive(w)) ReportPosChange(w, w->x, w->y, cw, ch, kPosNoMove);
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        Call(w, kMsgSize, 1, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        Call(w, kMsgSize, 0, PackPoint(w->w, w->h));
        break;
    case SDL_WINDOWEVENT_SHOWN:
        // A window shown to be used takes the keyboard: without a window manager nobody else
        // gives it, and the keys would go to whatever window the pointer is over.
        if (w->focusWhenMapped) {
            w->focusWhenMapped = false;
            SDL_SetWindowInputFocus(w->sdl);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        KeyboardBack(e.timestamp);
        SetActiveApp(true);
        Call(w, kMsgActivate, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Call(w, kMsgActivate, 0, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (!w->gl) PaintPlainWindow(w);
        Post(w, kMsgPaint, 0, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Post(w, kMsgSysCommand, kSysCmdClose, 0);
        break;
    default:
        break;
    }
}

void HandleMouseButton(const SDL_MouseButtonEvent& b) {
    const bool down = b.type == SDL_MOUSEBUTTONDOWN;
    const int32_t vk = b.button == SDL_BUTTON_LEFT     ? kVkLButton
                       : b.button == SDL_BUTTON_RIGHT  ? kVkRButton
                       : b.button == SDL_BUTTON_MIDDLE ? kVkMButton
                                                       : 0;
    const uint64_t time = EventTime(b.timestamp, kServerTimeButton);
    HostWindow* top = FromSdlId(b.windowID);
    if (gPendingUp.waiting) FlushPendingUp();
    if (vk) {
        int32_t x = b.x, y = b.y;
        if (top) Host_ClientToScreen(top, &x, &y);
        ChangeCode(vk, down, time, top, x, y);
    }
    SetKeyNow(vk, down);
    if (!top) return;
    // A click takes the keyboard to the clicked window, as a window manager would.
    if (down && top->sdl && SDL_GetKeyboardFocus() != top->sdl) SDL_SetWindowInputFocus(top->sdl);
    uint32_t msg;
    switch (b.button) {
    case SDL_BUTTON_LEFT:
        msg = down ? kMsgLButtonDown : kMsgLButtonUp;
        break;
    case SDL_BUTTON_RIGHT:
        msg = down ? kMsgRButtonDown : kMsgRButtonUp;
        break;
    case SDL_BUTTON_MIDDLE:
        msg = down ? kMsgMButtonDown : kMsgMButtonUp;
        break;
    default:
        return;
    }
    int32_t cx, cy;
    HostWindow* target = top->gl ? top : HitTest(top, b.x, b.y, &cx, &cy);
    if (target == top) cx = b.x, cy = b.y;
    Post(target, msg, 0, PackPoint(cx, cy), time);
}

// A pad's input in the timed input, by the slot SDL's instance id names.
void ChangePad(int32_t instance, int32_t index, bool down, uint32_t timestamp) {
    const int32_t slot = Host_PadSlotOfInstance(instance);
    if (slot < 0 || slot >= kHostInputPadSlots || index < 0 || index >= kHostInputPadCodes) return;
    if (gPendingUp.waiting) FlushPendingUp();
    ChangeCode(kHostInputPad + slot * kHostInputPadCodes + index, down, EventTime(timestamp, kServerTimeNone),
               nullptr, 0, 0);
}

// A trigger pulled beyond the pad record's threshold (30 of 255) and the left stick pushed beyond a
// third of its travel read as buttons.
void PadAxis(const SDL_ControllerAxisEvent& a) {
    constexpr int32_t kTrigger = 30 * 32767 / 255, kStick = 32767 / 3;
    const int32_t v = a.value;
    switch (a.axis) {
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        ChangePad(a.which, kHostPadInputLeftTrigger, v > kTrigger, a.timestamp);
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        ChangePad(a.which, kHostPadInputRightTrigger, v > kTrigger, a.timestamp);
        break;
    case SDL_CONTROLLER_AXIS_LEFTX:
        ChangePad(a.which, kHostPadInputStickLeft, v < -kStick, a.timestamp);
        ChangePad(a.which, kHostPadInputStickRight, v > kStick, a.timestamp);
        break;
    case SDL_CONTROLLER_AXIS_LEFTY: // SDL's y grows downwards
        ChangePad(a.which, kHostPadInputStickUp, v < -kStick, a.timestamp);
        ChangePad(a.which, kHostPadInputStickDown, v > kStick, a.timestamp);
        break;
    default:
        break;
    }
}

void TranslateEvent(const SDL_Event& e) {
    if (gPressText.waiting && e.type != SDL_KEYDOWN && e.type != SDL_TEXTINPUT) FlushPressText();
    switch (e.type) {
    case SDL_WINDOWEVENT:
        HandleWindowEvent(e.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(e.key);
        break;
    case SDL_TEXTINPUT:
        gPressText.waiting = false; // SDL's own text of the press
        HandleText(e.text);
        break;
    case SDL_MOUSEMOTION:
        if (HostWindow* w = FromSdlId(e.motion.windowID)) {
            uintptr_t keys = 0;
            if (e.motion.state & SDL_BUTTON_LMASK) keys |= 1;
            if (e.motion.state & SDL_BUTTON_RMASK) keys |= 2;
            Post(w, kMsgMouseMove, keys, PackPoint(e.motion.x, e.motion.y));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        HandleMouseButton(e.button);
        break;
    case SDL_MOUSEWHEEL:
        if (HostWindow* w = FromSdlId(e.wheel.windowID))
            Post(w, kMsgMouseWheel, static_cast<uintptr_t>(static_cast<uint32_t>(e.wheel.y * 120) << 16), 0);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        ChangePad(e.cbutton.which, Host_PadButtonIndex(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN,
                  e.cbutton.timestamp);
        break;
    case SDL_CONTROLLERAXISMOTION:
        PadAxis(e.caxis);
        break;
    case SDL_SYSWMEVENT: {
        uint32_t time = 0, keycode = 0;
        bool down = false;
        if (const int kind = HostServer_EventTime(e, &time, &keycode, &down)) {
            gServer.kind = kind, gServer.time = time, gServer.keycode = keycode;
            if (kind == kServerTimeKey && !down) gRawRelease = RawRelease{true, keycode, time};
            if (kind == kServerTimeKey && down) {
                gServer.afterDroppedRelease = gRawRelease.waiting && gRawRelease.keycode == keycode &&
                                              time - gRawRelease.time < kServerPairMs;
                gServer.droppedReleaseTime = gRawRelease.time;
                gRawRelease.waiting = false;
                if (HostKeyText_Running()) gPressText = PressText{true, time, keycode};
            }
        }
        break;
    }
    case SDL_QUIT:
        // SDL reports a quit when the connection to the Wayland compositor fails: nothing can be
        // shown or asked of it any more, so the program ends without a window call.
        for (HostWindow* w : gWindows)
            if (!w->parent) {
                Host_CheckWaylandConnection(w->sdl);
                break;
            }
        CloseAsked();
        break;
    default:
        break;
    }
}

// Takes what the system reported, in order, until a message waits: input is handled one event at
// a time, so key states and the focus a message sees are those of its own moment.
void GatherEvents() {
    if (!gVideoUp) return;
    // Once SDL's queue is empty, every event up to the start of the gathering is in: the held
    // keys' repeats up to then are due.
    const uint64_t start = Now64();
    SDL_Event e;
    bool drained = false;
    while (gQueue.empty()) {
        int got = 0;
        {
            const HostOutsideWait waiting; // the window system's news
            got = SDL_PollEvent(&e);
        }
        if (!got) {
            drained = true;
            break;
        }
        TranslateEvent(e);
    }
    if (drained) {
        FlushPressText();
        FlushPendingUp();
        gInputKnownUntil = std::max(gInputKnownUntil, start);
        EmitRepeats(gInputKnownUntil, true);
    }
    if (gAppActive && SDL_GetKeyboardFocus() == nullptr) {
        bool anyFocused = false;
        for (HostWindow* w : gWindows)
            if (w->sdl && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_INPUT_FOCUS)) anyFocused = true;
        if (!anyFocused) SetActiveApp(false);
    }
}

} // namespace

// ---- Video ----

namespace host_window {

// Which display could not be opened, as the environment names it.
std::string DisplayNotOpened() {
    const char* x = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const bool hasX = x && *x, hasWayland = wayland && *wayland;
    if (hasX && hasWayland)
        return std::string("neither the X display ") + x + " nor the Wayland display " + wayland +
               " could be opened";
    if (hasX) return std::string("the X display ") + x + " could not be opened";
    if (hasWayland) return std::string("the Wayland display ") + wayland + " could not be opened";
    return "no display could be opened (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

} // namespace host_window

int Host_InitVideo() {
    if (gVideoUp) return 1;
    // An X server that takes the connection and never answers would hold the start for ever (SDL
    // waits for its answer): it is refused by its name once the time limit has passed.
    const char* x = SDL_getenv("DISPLAY");
    const char* named = SDL_getenv("SDL_VIDEODRIVER");
    if (x && *x && (!named || !*named || std::strcmp(named, "x11") == 0) &&
        !Host_XDisplayAnswers(x, kDisplayAnswerSeconds)) {
        gVideoError = std::string("the X display ") + x + " did not answer within " +
                      std::to_string(kDisplayAnswerSeconds) + " seconds";
        return 0;
    }
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Plain windows are painted in memory; a GPU renderer behind their surface is not wanted.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint("SDL_QUIT_ON_LAST_WINDOW_CLOSE", "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        gVideoError = SDL_GetError();
        return 0;
    }
    // Where no display answers, SDL falls back to a driver that shows nothing (offscreen): a game
    // nobody sees, holding its save folder. Headless only when a driver is asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((!asked || !*asked) &&
        (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        gVideoError = host_window::DisplayNotOpened();
        return 0;
    }
    const bool x11 = driver && std::strcmp(driver, "x11") == 0;
    const char* display = SDL_getenv(x11 ? "DISPLAY" : "WAYLAND_DISPLAY");
    Host_WatchDisplayConnection(driver, display && *display ? display : x11 ? "" : "wayland-0");
    if (x11) HostKeyText_Start(display);
    gVideoError.clear();
    // Every GL window can carry the renderer's context: core profile 4.5, 8-bit RGBA.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_StartTextInput();
    HostServer_EnableEventTimes();
    gVideoUp = true;
    return 1;
}

namespace {

// No key or button down and no input event waiting, in the polls' key states and in the timed input.
void ForgetInput() {
    std::memset(gKeyState, 0, sizeof gKeyState);
    gInputLog.clear();
    gRepeating.clear();
    for (CodeHold& h : gHolds) h = CodeHold{};
    for (CutHold& c : gCutHolds) c = CutHold{};
    std::memset(gServerKeycodes, 0, sizeof gServerKeycodes);
    gPendingUp = PendingUp{};
    gRawRelease = RawRelease{};
    gServer = ServerTime{};
    gLastInputTime = gInputKnownUntil = 0;
    for (StepQueue& q : gStepQueues) q = StepQueue{};
}

} // namespace

void Host_QuitVideo() {
    if (!gVideoUp) return;
    while (!gWindows.empty()) Host_DestroyWindow(gWindows.front());
    FreeGraveyard();
    gQueue.clear();
    ForgetInput();
    gPressText = PressText{};
    HostKeyText_Stop(); // before the driver lets its X library go
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    gVideoUp = false;
    gAppActive = false;
}

int Host_CloseAsked() {
    if (!gVideoUp) return 0;
    // The window system's news into SDL's queue: a connection that broke ends the program here
    // (Host_DisplayLost).
    {
        const HostOutsideWait waiting;
        SDL_PumpEvents();
    }
    SDL_Event events[64];
    if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) {
        for (HostWindow* w : gWindows)
            if (!w->parent) {
                Host_CheckWaylandConnection(w->sdl);
                break;
            }
        return 1;
    }
    const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i) {
        if (events[i].window.event != SDL_WINDOWEVENT_CLOSE) continue;
        const HostWindow* w = FromSdlId(events[i].window.windowID);
        if (!w || !w->parent) return 1;
    }
    return 0;
}

void Host_EndVideo() {
    if (!gVideoUp) return;
    for (HostWindow* w : gWindows)
        if (w->sdl && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN))
            SDL_SetWindowFullscreen(w->sdl, 0);
}

// ---- Classes and windows ----

int Host_RegisterWindowClass(const HostWindowClass* wc) {
    if (!wc || !wc->name || !wc->name[0]) return 0;
    if (gClasses.count(wc->name)) return 0;
    gClasses[wc->name] = ClassEntry{wc->name, wc->procedure, wc->style};
    return 1;
}

int Host_UnregisterWindowClass(const char* name) {
    return name && gClasses.erase(name) ? 1 : 0;
}

HostWindow* Host_CreateWindow(const char* className, const char* title, uint32_t style, int32_t x, int32_t y,
                              int32_t width, int32_t height, HostWindow* parent, int32_t id) {
    if (!className) return nullptr;
    if (!Host_InitVideo()) return nullptr;
    auto* w = new HostWindow;
    w->className = className;
    w->text = title ? title : "";
    w->style = style;
    w->id = id;
    if (std::strcmp(className, "STATIC") == 0)
        w->builtin = kBuiltinStatic;
    else if (std::strcmp(className, "EDIT") == 0)
        w->builtin = kBuiltinEdit;
    else if (std::strcmp(className, "BUTTON") == 0)
        w->builtin = kBuiltinButton;
    if (w->builtin != kBuiltinNone) {
        if (!parent || !IsLive(parent) || parent->gl) {
            delete w;
            return nullptr;
        }
        w->procedure = BuiltinProc;
        w->parent = parent;
        w->x = x, w->y = y, w->w = std::max(width, 0), w->h = std::max(height, 0);
        parent->children.push_back(w);
        gWindows.push_back(w);
        PaintPlainWindow(TopLevel(parent));
        return w;
    }
    auto it = gClasses.find(className);
    if (it == gClasses.end() || (parent && !IsLive(parent))) {
        delete w;
        return nullptr;
    }
    w->procedure = it->second.procedure;
    w->classStyle = it->second.style;
    w->gl = (w->classStyle & kClassStyleOpenGL) != 0;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (w->gl) flags |= SDL_WINDOW_OPENGL;
    if (style & kStylePopup)
        flags |= SDL_WINDOW_BORDERLESS;
    else
        flags |= SDL_WINDOW_RESIZABLE;
    w->sdl = SDL_CreateWindow(w->text.c_str(), x, y, std::max(width, 1), std::max(height, 1), flags);
    if (!w->sdl) {
        delete w;
        return nullptr;
    }
    HostKeyText_Watch(w->sdl);
    // Framed windows: the given rectangle is the outer one.
    int t, l, b, r;
    Borders(w, &t, &l, &b, &r);
    if (t || l || b || r) {
        SDL_SetWindowPosition(w->sdl, x + l, y + t);
        SDL_SetWindowSize(w->sdl, std::max(width - l - r, 1), std::max(height - t - b, 1));
    }
    SDL_GetWindowPosition(w->sdl, &w->x, &w->y);
    SDL_GetWindowSize(w->sdl, &w->w, &w->h);
    w->parent = parent;
    gWindows.push_back(w);
    if (style & kStyleVisible) Host_ShowWindow(w, kShowNormal);
    return w;
}

int Host_DestroyWindow(HostWindow* w) {
    if (!IsLive(w) || w->destroying) return 0;
    w->destroying = true;
    const std::vector<HostWindow*> kids = w->children;
    for (HostWindow* c : kids) Host_DestroyWindow(c);
    // Owned top-level windows go with their owner.
    const std::vector<HostWindow*> all = gWindows;
    for (HostWindow* o : all)
        if (o != w && o->parent == w && IsLive(o)) Host_DestroyWindow(o);
    Call(w, kMsgDestroy, 0, 0);
    if (!IsLive(w)) return 1;
    if (gFocus && (gFocus == w || TopLevel(gFocus) == w)) gFocus = nullptr;
    if (w->parent && w->builtin != kBuiltinNone) {
        auto& sib = w->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    }
    w->alive = false;
    gWindows.erase(std::remove(gWindows.begin(), gWindows.end(), w), gWindows.end());
    for (auto it = gQueue.begin(); it != gQueue.end();) it = it->window == w ? gQueue.erase(it) : it + 1;
    for (CodeHold& h : gHolds)
        if (h.target == w) h.target = nullptr;
    HostWindow* owner = w->sdl ? w->parent : nullptr; // a top-level window's parent is its owner
    if (w->sdl) {
        SDL_DestroyWindow(w->sdl);
        w->sdl = nullptr;
    }
    if (w->parent && w->builtin != kBuiltinNone) PaintPlainWindow(TopLevel(w->parent));
    // An owned window (a box over the main window) hands the activation back to its owner when it
    // goes. Without a window manager nobody else would: the owner stayed inactive and took no
    // more keys or clicks.
    if (IsLive(owner) && !owner->destroying && owner->sdl) {
        SDL_RaiseWindow(owner->sdl);
        SDL_SetWindowInputFocus(
            owner->sdl); // not every video driver can; the message below does not wait for it
        Call(owner, kMsgActivate, 1, 0);
    }
    gGraveyard.push_back(w);
    FreeGraveyard();
    return 1;
}

int Host_IsWindow(const HostWindow* w) {
    return IsLive(w) ? 1 : 0;
}

int Host_ShowWindow(HostWindow* w, int32_t show) {
    if (!IsLive(w)) return 0;
    if (!w->sdl) return 1;
    const bool wasVisible = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) != 0;
    switch (show) {
    case kShowHide:
        SDL_HideWindow(w->sdl);
        break;
    case kShowMinimized:
        SDL_ShowWindow(w->sdl);
        SDL_MinimizeWindow(w->sdl);
        break;
    case kShowMaximized:
        SDL_ShowWindow(w->sdl);
        SDL_MaximizeWindow(w->sdl);
        break;
    default:
        SDL_ShowWindow(w->sdl);
        break;
    }
    // Shown to be used, as Windows activates a window it shows (a minimized one stays aside).
    if (!wasVisible && show != kShowHide && show != kShowMinimized) w->focusWhenMapped = true;
    if (!w->gl) PaintPlainWindow(w);
    return wasVisible ? 1 : 0;
}

int Host_MoveWindow(HostWindow* w, int32_t x, int32_t y, int32_t width, int32_t height, int32_t repaint) {
    if (!IsLive(w)) return 0;
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (!w->sdl) {
        // A child control: parent client coordinates.
        w->x = x, w->y = y, w->w = width, w->h = height;
        if (repaint) PaintPlainWindow(TopLevel(w));
        return 1;
    }
    int t, l, b, r;
    Borders(w, &t, &l, &b, &r);
    Host_MoveWindowClient(w, x + l, y + t, std::max(width - l - r, 1), std::max(height - t - b, 1));
    if (IsLive(w) && repaint && !w->gl) PaintPlainWindow(w);
    return 1;
}

int Host_MoveWindowClient(HostWindow* w, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!IsLive(w) || !w->sdl) return 0;
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Set whatever place and size were last reported: the window system may not have reported a
    // change of its own yet (the full screen it leaves), and a place taken for unchanged stayed as
    // full screen had left it.
    uint32_t flags = 0;
    if (x == w->x && y == w->y) flags |= kPosNoMove;
    if (width == w->w && height == w->h) flags |= kPosNoSize;
    // SDL places the client area where its frame is known, else the window, which a window manager
    // then frames there: just back from full screen the frame is not known yet, and the client area
    // came back lower and to the right by the frame at every switch. The frame last known is
    // allowed for instead.
    int t, l, b, r;
    Borders(w, &t, &l, &b, &r);
    NoteFrame(w);
    const bool unframed = t == 0 && l == 0 && !(SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN);
    // A window never framed yet (just made): without a window manager it stays unframed and stands
    // where it is put; with one, the place is asked for again once its frame is known.
    w->placeWhenFramed = unframed && w->frameTop == 0 && w->frameLeft == 0;
    w->placeX = x, w->placeY = y;
    if (unframed)
        SDL_SetWindowPosition(w->sdl, x - w->frameLeft, y - w->frameTop);
    else
        SDL_SetWindowPosition(w->sdl, x, y);
    SDL_SetWindowSize(w->sdl, width, height);
    ReportPosChange(w, x, y, width, height, flags);
    return 1;
}

int Host_GetWindowRect(const HostWindow* w, HostRect* out) {
    if (!IsLive(w) || !out) return 0;
    if (!w->sdl) {
        // Desktop coordinates of a child.
        HostRect pr{};
        Host_GetWindowRect(w->parent, &pr);
        int t, l, b, r;
        Borders(w->parent, &t, &l, &b, &r);
        out->left = pr.left + l + w->x;
        out->top = pr.top + t + w->y;
        out->right = out->left + w->w;
        out->bottom = out->top + w->h;
        return 1;
    }
    int t, l, b, r;
    Borders(w, &t, &l, &b, &r);
    out->left = w->x - l;
    out->top = w->y - t;
    out->right = w->x + w->w + r;
    out->bottom = w->y + w->h + b;
    return 1;
}

int Host_GetClientRect(const HostWindow* w, HostRect* out) {
    if (!IsLive(w) || !out) return 0;
    *out = {0, 0, w->w, w->h};
    return 1;
}

HostWindow* Host_GetParent(const HostWindow* w) {
    return IsLive(w) ? w->parent : nullptr;
}

int32_t Host_GetWindowId(const HostWindow* w) {
    return IsLive(w) ? w->id : 0;
}

int Host_SetWindowText(HostWindow* w, const char* text) {
    if (!IsLive(w)) return 0;
    w->text = text ? text : "";
    if (w->sdl)
        SDL_SetWindowTitle(w->sdl, w->text.c_str());
    else
        PaintPlainWindow(TopLevel(w));
    return 1;
}

int Host_GetWindowText(const HostWindow* w, char* out, int32_t maxCount) {
    if (!out || maxCount <= 0) return 0;
    if (!IsLive(w)) {
        out[0] = 0;
        return 0;
    }
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(w->text.size()), maxCount - 1);
    std::memcpy(out, w->text.data(), static_cast<size_t>(n));
    out[n] = 0;
    return n;
}

int Host_SetFocus(HostWindow* w) {
    if (w && !IsLive(w)) return 0;
    HostWindow* old = gFocus;
    if (old == w) return 1;
    gFocus = w;
    if (old && IsLive(old)) Call(old, kMsgKillFocus, reinterpret_cast<uintptr_t>(w), 0);
    if (w && IsLive(w)) Call(w, kMsgSetFocus, reinterpret_cast<uintptr_t>(old), 0);
    return 1;
}

HostWindow* Host_GetFocus() {
    return IsLive(gFocus) ? gFocus : nullptr;
}

int Host_SetWindowFullscreen(HostWindow* w, int32_t fullscreen, int32_t width, int32_t height) {
    if (!IsLive(w) || !w->sdl) return 0;
    const bool was = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN) != 0;
    if (fullscreen) {
        SDL_DisplayMode mode{};
        const int display = std::max(SDL_GetWindowDisplayIndex(w->sdl), 0);
        SDL_GetDesktopDisplayMode(display, &mode);
        if (width > 0 && height > 0) {
            SDL_DisplayMode want = mode;
            want.w = width;
            want.h = height;
            want.refresh_rate = 60;
            SDL_DisplayMode got{};
            if (SDL_GetClosestDisplayMode(display, &want, &got))
                mode = got;
            else
                mode = want;
        }
        if (!was) {
            NoteFrame(w); // the frame the window comes back to
            // A window manager makes a full-screen window cover its display; without one nobody
            // does, and the window would stay as it was, drawn at the mode's size (a corner of the
            // picture). So the window covers the display at the mode's size before it goes full
            // screen.
            SDL_Rect bounds{};
            SDL_GetDisplayBounds(display, &bounds);
            SDL_SetWindowPosition(w->sdl, bounds.x, bounds.y);
            SDL_SetWindowSize(w->sdl, mode.w, mode.h);
        }
        SDL_SetWindowDisplayMode(w->sdl, &mode);
        const int done = SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN) == 0 ? 1 : 0;
        ReportCurrentPlace(w);
        return done;
    }
    if (SDL_SetWindowFullscreen(w->sdl, 0) != 0) return 0;
    if (was) {
        // Back to the window SDL keeps: without a window manager the window would keep the size of
        // the display, so it is placed and sized as that window again.
        int x = 0, y = 0, cw = 0, ch = 0;
        SDL_GetWindowPosition(w->sdl, &x, &y);
        SDL_GetWindowSize(w->sdl, &cw, &ch);
        SDL_SetWindowPosition(w->sdl, x, y);
        SDL_SetWindowSize(w->sdl, cw, ch);
    }
    ReportCurrentPlace(w);
    return 1;
}

int Host_GetDrawableSize(const HostWindow* w, int32_t* width, int32_t* height) {
    if (!IsLive(w) || !w->sdl) return 0;
    int dw = 0, dh = 0;
    if (w->gl)
        SDL_GL_GetDrawableSize(w->sdl, &dw, &dh);
    else
        SDL_GetWindowSize(w->sdl, &dw, &dh);
    if (width) *width = dw;
    if (height) *height = dh;
    return 1;
}

int32_t Host_GetWindowRefreshRate(const HostWindow* w) {
    if (!IsLive(w) || !w->sdl) return 0;
    // The display's current mode: the desktop's for a window, the one set for full screen.
    const int display = SDL_GetWindowDisplayIndex(w->sdl);
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

void* Host_GetNativeWindow(const HostWindow* w) {
    return IsLive(w) ? w->sdl : nullptr;
}

const char* Host_VideoError() {
    return gVideoError.c_str();
}

namespace {
// The box's process, told that ours has ended: it ends SDL's box process and itself.
void EndBoxGroup(int) {
    kill(0, SIGKILL);
    _exit(1);
}

// What the box's process is started with: the program again, with this first and then the
// title, the text and the process that waits for the box.
constexpr const char* kErrorBoxArgument = "--show-error-box";
} // namespace

int Host_ShowErrorBox(HostWindow* owner, const char* title, const char* text, int waitSeconds) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && *driver && std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0) return 0;
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return 0;
    // The box does not wrap its text: lines of at most 72 characters, broken between words.
    std::string wrapped;
    size_t lineStart = 0;
    for (const char* p = text ? text : ""; *p;) {
        const char* end = p;
        while (*end && *end != ' ' && *end != '\n') ++end;
        const size_t word = size_t(end - p);
        if (wrapped.size() > lineStart && wrapped.size() - lineStart + 1 + word > 72) {
            wrapped += '\n';
            lineStart = wrapped.size();
        } else if (wrapped.size() > lineStart) {
            wrapped += ' ';
        }
        wrapped.append(p, word);
        if (*end == '\n') {
            wrapped += '\n';
            lineStart = wrapped.size();
        }
        p = *end ? end + 1 : end;
    }
    const char* caption = title ? title : "";
    // On X11 the box is drawn by a process SDL forks, which outlives ours when we are killed
    // while it waits: a box left on the screen of a program that has ended. So the box is shown
    // from a process of our own, in a process group of its own with SDL's: when ours ends, for
    // whatever reason, that process takes its group down with it. That process is the program
    // started again for the box alone: a copy of ours made by fork() alone would inherit the
    // locks our other threads held at that moment (the allocator's, the window system's), and
    // SDL's box in it could wait on one of them for ever, with no box on the screen.
    const pid_t ownerPid = getpid();
    const std::string owned = std::to_string(ownerPid);
    char exe[] = "/proc/self/exe";
    char* const argv[] = {exe,
                          const_cast<char*>(kErrorBoxArgument),
                          const_cast<char*>(caption),
                          wrapped.data(),
                          const_cast<char*>(owned.c_str()),
                          nullptr};
    const bool canStart = access(exe, X_OK) == 0;
    SDL_Window* parent = IsLive(owner) && owner->sdl ? owner->sdl : nullptr;
    const auto showHere = [&] {
        HostBoxFocus_Begin(caption);
        const bool shown =
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, wrapped.c_str(), parent) == 0;
        HostBoxFocus_End();
        return shown;
    };
    // The window that has the keyboard, for a box closed unanswered (its process cannot give it back).
    const unsigned long keyboard = canStart && waitSeconds > 0 ? HostBoxFocus_Held() : 0;
    const pid_t box = canStart ? fork() : -1;
    if (box < 0) return showHere() ? 1 : 0;
    if (box == 0) {
        // Only calls that are safe in a child of a process with threads, up to the exec.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != ownerPid) _exit(1);
        execv(exe, argv);
        _exit(127);
    }
    // The box waits for the player, as long as the caller lets it: then it is closed unanswered.
    int status = 0;
    const uint64_t deadline = Now64() + uint64_t(waitSeconds > 0 ? waitSeconds : 0) * 1000;
    for (;;) {
        const pid_t ended = waitpid(box, &status, waitSeconds > 0 ? WNOHANG : 0);
        if (ended == box) break;
        if (ended < 0 && errno != EINTR) return 0;
        if (waitSeconds > 0 && Now64() >= deadline) {
            kill(-box, SIGTERM);
            while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
            }
            HostBoxFocus_GiveBack(keyboard, caption);
            return 2;
        }
        if (ended == 0) usleep(50000);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
}

bool Host_IsErrorBoxCall(int argc, char** argv) {
    return argc == 5 && std::strcmp(argv[1], kErrorBoxArgument) == 0;
}

int Host_ErrorBoxMain(int argc, char** argv) {
    if (!Host_IsErrorBoxCall(argc, argv)) return 1;
    // Ours (the process that waits for the box) ending ends this process and SDL's box with it.
    std::signal(SIGTERM, EndBoxGroup);
    std::signal(SIGINT, SIG_IGN);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (std::to_string(getppid()) != argv[4]) EndBoxGroup(SIGTERM);
    HostBoxFocus_Begin(argv[2]);
    const bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, argv[2], argv[3], nullptr) == 0;
    HostBoxFocus_End();
    // Nothing of the game's was made here: the process ends without its exit handlers.
    std::fflush(nullptr);
    _exit(shown ? 0 : 1);
}

int Host_GetDesktopSize(int32_t* width, int32_t* height) {
    if (!Host_InitVideo()) return 0;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    if (width) *width = mode.w;
    if (height) *height = mode.h;
    return 1;
}

int32_t Host_GetDisplayCount() {
    if (!Host_InitVideo()) return 0;
    const int n = SDL_GetNumVideoDisplays();
    return n > 0 ? n : 0;
}

int Host_GetDisplayRect(int32_t index, int32_t usable, HostRect* out) {
    if (!out || index < 0 || index >= Host_GetDisplayCount()) return 0;
    SDL_Rect r{};
    if ((usable ? SDL_GetDisplayUsableBounds(index, &r) : SDL_GetDisplayBounds(index, &r)) != 0) return 0;
    *out = {r.x, r.y, r.x + r.w, r.y + r.h};
    return 1;
}

// ---- Messages ----

intptr_t Host_DefWindowProc(HostWindow* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    if (!IsLive(w)) return 0;
    switch (msg) {
    case kMsgClose:
        Host_DestroyWindow(w);
        return 0;
    case kMsgSysCommand:
        switch (wp & 0xFFF0) {
        case kSysCmdClose:
            Call(w, kMsgClose, 0, 0);
            break;
        case kSysCmdMinimize:
            if (w->sdl) SDL_MinimizeWindow(w->sdl);
            break;
        case kSysCmdMaximize:
            if (w->sdl) SDL_MaximizeWindow(w->sdl);
            break;
        case kSysCmdRestore:
            if (w->sdl) SDL_RestoreWindow(w->sdl);
            break;
        default:
            break;
        }
        return 0;
    case kMsgSysKeyDown:
        // Alt+F4 asks the window to close.
        if (static_cast<int32_t>(wp) == kVkF1 + 3 && (lp & (1 << 29)))
            Call(w, kMsgSysCommand, kSysCmdClose, 0);
        return 0;
    case kMsgWindowPosChanged: {
        const auto* pos = reinterpret_cast<const HostWindowPos*>(lp);
        if (!pos) return 0;
        if (!(pos->flags & kPosNoMove)) Call(w, kMsgMove, 0, PackPoint(w->x, w->y));
        if (IsLive(w) && !(pos->flags & kPosNoSize)) Call(w, kMsgSize, 0, PackPoint(w->w, w->h));
        return 0;
    }
    case kMsgActivate:
        if (wp && (!gFocus || TopLevel(gFocus) != w)) Host_SetFocus(w);
        return 0;
    default:
        return 0;
    }
}

intptr_t Host_SendMessage(HostWindow* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    return Call(w, msg, wp, lp);
}

int Host_PostMessage(HostWindow* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    if (w && !IsLive(w)) return 0;
    Post(w, msg, wp, lp);
    return 1;
}

void Host_PostQuitMessage(int32_t exitCode) {
    Post(nullptr, kMsgQuit, static_cast<uintptr_t>(exitCode), 0);
}

int Host_PeekMessage(HostMessage* out, int32_t remove) {
    FreeGraveyard();
    GatherEvents();
    if (gQueue.empty()) return 0;
    if (out) *out = gQueue.front();
    if (remove) gQueue.pop_front();
    return 1;
}

int Host_TranslateMessage(const HostMessage* m) {
    if (!m || m->message != kMsgKeyDown || (m->lParam & (1 << 30))) return 0;
    switch (static_cast<int32_t>(m->wParam)) {
    case kVkBack:
    case kVkTab:
    case kVkReturn:
    case kVkEscape:
        Post(m->window, kMsgChar, m->wParam, 1);
        return 1;
    default:
        return 0;
    }
}

intptr_t Host_DispatchMessage(HostMessage* m) {
    if (!m || !m->window) return 0;
    if (m->message == kMsgWindowPosChanged) m->lParam = reinterpret_cast<intptr_t>(&m->pos);
    return Call(m->window, m->message, m->wParam, m->lParam);
}

int Host_BeginPaint(HostWindow* w) {
    return IsLive(w) ? 1 : 0;
}

int Host_EndPaint(HostWindow* w) {
    return IsLive(w) ? 1 : 0;
}

// ---- Keyboard, mouse, time ----

void Host_SetKeyboardHook(HostKeyboardHook hook) {
    gKeyboardHook = hook;
}

int32_t Host_VirtualKeyFromScancode(int32_t sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 0x41 + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 0x31 + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return 0x30;
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return kVkF1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return kVkF1 + 12 + (sc - SDL_SCANCODE_F13);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return kVkNumpad0 + 1 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
    case SDL_SCANCODE_KP_0:
        return kVkNumpad0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return kVkReturn;
    case SDL_SCANCODE_ESCAPE:
        return kVkEscape;
    case SDL_SCANCODE_BACKSPACE:
        return kVkBack;
    case SDL_SCANCODE_TAB:
        return kVkTab;
    case SDL_SCANCODE_SPACE:
        return kVkSpace;
    case SDL_SCANCODE_MINUS:
        return 0xBD;
    case SDL_SCANCODE_EQUALS:
        return 0xBB;
    case SDL_SCANCODE_LEFTBRACKET:
        return 0xDB;
    case SDL_SCANCODE_RIGHTBRACKET:
        return 0xDD;
    case SDL_SCANCODE_BACKSLASH:
        return 0xDC;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return 0xE2;
    case SDL_SCANCODE_SEMICOLON:
        return 0xBA;
    case SDL_SCANCODE_APOSTROPHE:
        return 0xDE;
    case SDL_SCANCODE_GRAVE:
        return 0xC0;
    case SDL_SCANCODE_COMMA:
        return 0xBC;
    case SDL_SCANCODE_PERIOD:
        return 0xBE;
    case SDL_SCANCODE_SLASH:
        return 0xBF;
    case SDL_SCANCODE_CAPSLOCK:
        return kVkCapital;
    case SDL_SCANCODE_PRINTSCREEN:
        return kVkSnapshot;
    case SDL_SCANCODE_SCROLLLOCK:
        return kVkScroll;
    case SDL_SCANCODE_PAUSE:
        return kVkPause;
    case SDL_SCANCODE_INSERT:
        return kVkInsert;
    case SDL_SCANCODE_HOME:
        return kVkHome;
    case SDL_SCANCODE_PAGEUP:
        return kVkPrior;
    case SDL_SCANCODE_DELETE:
        return kVkDelete;
    case SDL_SCANCODE_END:
        return kVkEnd;
    case SDL_SCANCODE_PAGEDOWN:
        return kVkNext;
    case SDL_SCANCODE_RIGHT:
        return kVkRight;
    case SDL_SCANCODE_LEFT:
        return kVkLeft;
    case SDL_SCANCODE_DOWN:
        return kVkDown;
    case SDL_SCANCODE_UP:
        return kVkUp;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return kVkNumLock;
    case SDL_SCANCODE_KP_DIVIDE:
        return kVkDivide;
    case SDL_SCANCODE_KP_MULTIPLY:
        return kVkMultiply;
    case SDL_SCANCODE_KP_MINUS:
        return kVkSubtract;
    case SDL_SCANCODE_KP_PLUS:
        return kVkAdd;
    case SDL_SCANCODE_KP_PERIOD:
        return kVkDecimal;
    case SDL_SCANCODE_APPLICATION:
        return kVkApps;
    case SDL_SCANCODE_LCTRL:
        return kVkLControl;
    case SDL_SCANCODE_LSHIFT:
        return kVkLShift;
    case SDL_SCANCODE_LALT:
        return kVkLMenu;
    case SDL_SCANCODE_LGUI:
        return kVkLWin;
    case SDL_SCANCODE_RCTRL:
        return kVkRControl;
    case SDL_SCANCODE_RSHIFT:
        return kVkRShift;
    case SDL_SCANCODE_RALT:
        return kVkRMenu;
    case SDL_SCANCODE_RGUI:
        return kVkRWin;
    default:
        return 0;
    }
}

namespace {

// The code, or for kVkShift, kVkControl and kVkMenu either hand's, tested with `down`.
bool EitherHand(int32_t vk, bool (*down)(int32_t code)) {
    switch (vk) {
    case kVkShift:
        return down(kVkLShift) || down(kVkRShift);
    case kVkControl:
        return down(kVkLControl) || down(kVkRControl);
    case kVkMenu:
        return down(kVkLMenu) || down(kVkRMenu);
    default:
        return down(vk);
    }
}

bool DownAtStep(int32_t code) {
    return code > 0 && code < kHostInputCodes && gStepQueues[code].down;
}

// Down now (a modifier read while the pump runs, as Alt with Enter) or down for the steps (a press
// not yet seen by one, however short).
bool DownNowOrAtStep(int32_t vk) {
    return (vk > 0 && vk < 256 && gKeyState[vk]) || DownAtStep(vk);
}

} // namespace

void Host_NextKeyStates(uint64_t time) {
    for (StepQueue& q : gStepQueues) {
        if (q.count == 0 || q.changes[0].time > time) continue;
        q.down = q.changes[0].down;
        for (int i = 1; i < q.count; ++i) q.changes[i - 1] = q.changes[i];
        --q.count;
    }
}

int Host_HeldAtStep(int32_t code) {
    return EitherHand(code, DownAtStep) ? 1 : 0;
}

int16_t Host_GetAsyncKeyState(int32_t vk) {
    return vk > 0 && vk < 256 && EitherHand(vk, DownNowOrAtStep) ? static_cast<int16_t>(0x8000) : 0;
}

int32_t Host_ShowCursor(int32_t show) {
    gCursorCount += show ? 1 : -1;
    if (gVideoUp) SDL_ShowCursor(gCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return gCursorCount;
}

int Host_GetCursorPos(int32_t* x, int32_t* y) {
    if (!gVideoUp) return 0;
    int mx = 0, my = 0;
    // Over one of our windows the cursor is where that window's last motion event put it; the
    // global state may be a cached value there (X11 renews it only on raw input events).
    if (SDL_Window* over = SDL_GetMouseFocus()) {
        int wx = 0, wy = 0;
        SDL_GetMouseState(&mx, &my);
        SDL_GetWindowPosition(over, &wx, &wy);
        mx += wx;
        my += wy;
    } else {
        SDL_GetGlobalMouseState(&mx, &my);
    }
    if (x) *x = mx;
    if (y) *y = my;
    return 1;
}

int Host_GetPointerOnDesktop(int32_t* x, int32_t* y) {
    if (!gVideoUp) return 0;
    int mx = 0, my = 0;
    SDL_GetGlobalMouseState(&mx, &my);
    if (x) *x = mx;
    if (y) *y = my;
    return 1;
}

int Host_SetCursorPos(int32_t x, int32_t y) {
    if (!gVideoUp) return 0;
    return SDL_WarpMouseGlobal(x, y) == 0 ? 1 : 0;
}

namespace host_window {

// The desktop position of the window's client origin.
bool ClientOrigin(const HostWindow* w, int32_t* x, int32_t* y) {
    if (!IsLive(w)) return false;
    if (w->sdl) {
        *x = w->x;
        *y = w->y;
        return true;
    }
    HostRect r{};
    if (!Host_GetWindowRect(w, &r)) return false;
    *x = r.left;
    *y = r.top;
    return true;
}

} // namespace host_window

int Host_ClientToScreen(const HostWindow* w, int32_t* x, int32_t* y) {
    int32_t ox = 0, oy = 0;
    if (!x || !y || !host_window::ClientOrigin(w, &ox, &oy)) return 0;
    *x += ox;
    *y += oy;
    return 1;
}

int Host_ScreenToClient(const HostWindow* w, int32_t* x, int32_t* y) {
    int32_t ox = 0, oy = 0;
    if (!x || !y || !host_window::ClientOrigin(w, &ox, &oy)) return 0;
    *x -= ox;
    *y -= oy;
    return 1;
}

uint32_t Host_GetTickCount() {
    return static_cast<uint32_t>(Host_GetTickCount64());
}

uint64_t Host_GetTickCount64() {
    if (gTestClock) return gTestClock();
    if (!SDL_WasInit(SDL_INIT_TIMER)) SDL_InitSubSystem(SDL_INIT_TIMER);
    return SDL_GetTicks64();
}

// ---- Timed input ----

int Host_TakeInputEvent(HostInputEvent* out) {
    if (gInputLog.empty()) return 0;
    if (out) *out = gInputLog.front();
    gInputLog.pop_front();
    return 1;
}

uint64_t Host_InputKnownUntil() {
    return gInputKnownUntil;
}

int Host_InputDown(int32_t code) {
    return code > 0 && code < kHostInputCodes && gHolds[code].down ? 1 : 0;
}

// ---- Testing aids ----

int Host_QueuedMessageCount() {
    return static_cast<int>(gQueue.size());
}

void Host_FlushMessages() {
    if (gVideoUp) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    gQueue.clear();
    ForgetInput();
}

void Host_SetClock(uint64_t (*nowMs)()) {
    gTestClock = nowMs;
}

HostWindow* Host_WindowFromNativeId(uint32_t id) {
    return FromSdlId(id);
}
