#include "platform/MainWindowProc.h"

#include "platform/KeyboardMouse.h"
#include "platform/LumenorRenderer.h"

#include <algorithm>
#include <cstring>

int32_t gWindowActive = 0;
int32_t gAppActive = 0;
int32_t gCursorVisible = 1;
uint32_t gLastMouseMoveTime = 0;
intptr_t gLastMousePos = 0;

namespace {

void NoQuit() {}
int NoChar(uint32_t) {
    return 0;
}
void (*gRequestQuit)() = NoQuit;
int (*gHandleChar)(uint32_t) = NoChar;

constexpr int kTextSize = 2048;
char gEnteredText[kTextSize] = {};
int32_t gBoxClosed = 1;
HostWindow* gEditField = nullptr;
HostWindow* gBox = nullptr;

void SaveDisplaySettings(LumenorRenderer* r) {
    r->DisplayStore().Save();
}

void CloseBox(HostWindow* box) {
    gBoxClosed = 1;
    Host_DestroyWindow(box);
    if (gBox == box) gBox = nullptr;
    Host_PostQuitMessage(0);
}

} // namespace

void WindowProc_SetQuitHook(void (*requestQuit)()) {
    gRequestQuit = requestQuit ? requestQuit : NoQuit;
}

void WindowProc_SetCharHook(int (*handleChar)(uint32_t)) {
    gHandleChar = handleChar ? handleChar : NoChar;
}

intptr_t MainWindowProc(HostWindow* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    LumenorRenderer* r = LumenorRenderer::Instance();
    switch (msg) {
    case kMsgDestroy:
        Host_PostQuitMessage(0);
        return 0;
    case kMsgSize: {
        const int32_t width = static_cast<int32_t>(lp & 0xFFFF),
                      height = static_cast<int32_t>((lp >> 16) & 0xFFFF);
        if (width > 0 && height > 0) r->UpdateForWindowSizeChange(w, width, height);
        if (!r->IsFullscreen()) {
            r->DisplayStore()["WindowW"] = width;
            r->DisplayStore()["WindowH"] = height;
            SaveDisplaySettings(r);
        }
        return 0;
    }
    case kMsgActivate:
        gWindowActive = wp != 0;
        return Host_DefWindowProc(w, msg, wp, lp);
    case kMsgPaint:
        if (r->IsReady() && r->IsDeviceReady()) {
            r->BeginFrame(1);
            r->EndFrame(0, 1);
        }
        Host_BeginPaint(w);
        Host_EndPaint(w);
        return 0;
    case kMsgClose:
        // Closed from the desktop: the program quits in its order (saves, the online end, the
        // watchdog), as from its menu; the window goes with the program.
        gRequestQuit();
        return 0;
    case kMsgActivateApp:
        gAppActive = wp != 0;
        return 0;
    case kMsgGetMinMaxInfo: {
        auto* info = reinterpret_cast<HostMinMaxInfo*>(lp);
        HostRect wr{}, cr{};
        if (info && Host_GetWindowRect(w, &wr) && Host_GetClientRect(w, &cr)) {
            info->minTrackWidth = (wr.right - wr.left) - (cr.right - cr.left) + 800;
            info->minTrackHeight = (wr.bottom - wr.top) - (cr.bottom - cr.top) + 600;
        }
        return 0;
    }
    case kMsgWindowPosChanged: {
        const auto* pos = reinterpret_cast<const HostWindowPos*>(lp);
        if (pos && !r->IsFullscreen()) {
            // The drawing area's place, as the next start takes it back (Direct3DBase), whatever
            // frame a window manager draws around it.
            int32_t x = 0, y = 0;
            Host_ClientToScreen(w, &x, &y);
            r->DisplayStore()["WindowX"] = x;
            r->DisplayStore()["WindowY"] = y;
            // With its size: a start takes the place back only whole, and a window moved but never
            // sized would otherwise have none kept, and open where it first did, start after start.
            HostRect client{};
            if (Host_GetClientRect(w, &client) && client.right > client.left && client.bottom > client.top) {
                r->DisplayStore()["WindowW"] = client.right - client.left;
                r->DisplayStore()["WindowH"] = client.bottom - client.top;
            }
            SaveDisplaySettings(r);
        }
        return Host_DefWindowProc(w, msg, wp, lp);
    }
    case kMsgKeyDown:
        // No key ends the program: Esc is the game's pause, whatever else is held (a flipper).
        return 0;
    case kMsgChar:
        gHandleChar(static_cast<uint32_t>(wp));
        return 0;
    case kMsgSysKeyDown:
        // Alt+Enter switches between full screen and a window, unless the player plays with one of
        // its keys (an Alt bound to a flipper).
        // The menus' input takes the chord's Enter whole (InputMoments.h): it never reaches a screen.
        if (static_cast<int32_t>(wp) == kVkReturn && Host_GetAsyncKeyState(kVkMenu) != 0 &&
            !(lp & (1 << 30)) && KeyProvider_AltEnterIsChord())
            r->SetFullscreen(r->IsFullscreen() ? 0 : 1);
        return 0;
    case kMsgSysCommand: {
        const uint32_t cmd = static_cast<uint32_t>(wp) & 0xFFF0;
        if (cmd == kSysCmdKeyMenu || cmd == kSysCmdScreenSave) return 0;
        return Host_DefWindowProc(w, msg, wp, lp);
    }
    case kMsgMouseMove:
        if (lp != gLastMousePos) {
            while (Host_ShowCursor(1) < 0) {
            }
            gCursorVisible = 1;
            gLastMouseMoveTime = Host_GetTickCount();
            gLastMousePos = lp;
        }
        return 0;
    case kMsgMouseWheel:
        Pointer_AddWheel(int32_t(int16_t(uint16_t(static_cast<uint32_t>(wp) >> 16))));
        return 0;
    case kMsgSizing:
        return Host_DefWindowProc(w, msg, wp, lp);
    case kMsgTouch:
        return 0;
    default:
        return Host_DefWindowProc(w, msg, wp, lp);
    }
}

// ---- The text-entry box ----

void OpenInputBox(const char* prompt, const char* initialText) {
    HostWindow* parent = LumenorRenderer::Instance()->MainWindow();
    std::memset(gEnteredText, 0, sizeof gEnteredText);
    gBox = CreateInputBoxWindow(prompt, initialText, parent);
    // A box that cannot be shown counts as closed with an empty text, so callers stop waiting.
    gBoxClosed = gBox ? 0 : 1;
}

int32_t InputBoxClosed() {
    return gBoxClosed;
}

HostWindow* InputBoxWindow() {
    return Host_IsWindow(gBox) ? gBox : nullptr;
}

int32_t GetInputBoxText(char* dst, int32_t maxLen) {
    const int32_t len = static_cast<int32_t>(strnlen(gEnteredText, kTextSize - 1));
    const int32_t n = std::clamp(maxLen, 0, len);
    if (dst && n > 0) std::memcpy(dst, gEnteredText, static_cast<size_t>(n));
    gEnteredText[n] = 0;
    return n;
}

HostWindow* CreateInputBoxWindow(const char* prompt, const char* initialText, HostWindow* parent) {
    const HostWindowClass wc{"InputBox", InputBoxProc, 0};
    Host_RegisterWindowClass(&wc); // a repeated registration fails harmlessly
    HostRect pr{};
    if (parent) Host_GetWindowRect(parent, &pr);
    const int32_t x = pr.left - 240 + (pr.right - pr.left) / 2;
    const int32_t y = pr.top - 75 + (pr.bottom - pr.top) / 2;
    HostWindow* box = Host_CreateWindow("InputBox", "Enter Text", kStyleOverlappedWindow | kStyleVisible, x,
                                        y, 480, 150, parent, 0);
    if (!box) return nullptr;
    HostRect cr{};
    Host_GetClientRect(box, &cr);
    const int32_t cw = cr.right - cr.left, ch = cr.bottom - cr.top;
    const uint32_t child = kStyleChild | kStyleVisible;
    Host_CreateWindow("STATIC", prompt ? prompt : "", child, 5, 5, cw - 10, 24, box, 0);
    Host_CreateWindow("EDIT", initialText ? initialText : "", child | kStyleBorder, 5, 29, cw - 10, 24, box,
                      kInputBoxEdit);
    const int32_t by = (ch - 77) / 2 + 53;
    Host_CreateWindow("BUTTON", "Ok", child, cw / 2 - 75, by, 75, 24, box, kInputBoxOk);
    Host_CreateWindow("BUTTON", "Cancel", child, cw / 2 + 25, by, 75, 24, box, kInputBoxCancel);
    return box;
}

intptr_t InputBoxProc(HostWindow* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    switch (msg) {
    case kMsgCommand: {
        const int32_t id = static_cast<int32_t>(wp & 0xFFFF);
        if (id == kInputBoxEdit) {
            gEditField = reinterpret_cast<HostWindow*>(lp);
            return Host_DefWindowProc(w, msg, wp, lp);
        }
        if (id == kInputBoxOk) {
            if (gEditField) Host_GetWindowText(gEditField, gEnteredText, kTextSize);
            CloseBox(w);
            return Host_DefWindowProc(w, msg, wp, lp);
        }
        if (id == kInputBoxCancel) {
            if (gEditField) std::memset(gEnteredText, 0, sizeof gEnteredText);
            CloseBox(w);
            return Host_DefWindowProc(w, msg, wp, lp);
        }
        return Host_DefWindowProc(w, msg, wp, lp);
    }
    case kMsgClose:
    case kMsgDestroy:
        CloseBox(w);
        return Host_DefWindowProc(w, msg, wp, lp);
    default:
        return Host_DefWindowProc(w, msg, wp, lp);
    }
}
