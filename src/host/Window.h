#pragma once

#include <cstdint>

// Windows, their procedures and the message queue, over SDL2. The game's windows are SDL
// windows; SDL's events are translated into the messages a window procedure handles (size,
// move, activation, keys and characters, mouse, paint, close) and wait in one queue of the
// main thread until the message pump takes them. Keys are reported with Windows virtual-key
// numbers (mapped from SDL scancodes), so 256-entry key tables work unchanged.
//
// Child windows ("STATIC", "EDIT" and "BUTTON") are drawn by this layer inside their parent,
// which must then be a plain window (not a GL one): a label, a one-line text field and push
// buttons, enough for a small text-entry box.

struct HostWindow;

using HostWndProc = intptr_t (*)(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Messages (numbered as the window procedures expect them).
enum : uint32_t {
    kMsgDestroy = 0x0002,
    kMsgMove = 0x0003,
    kMsgSize = 0x0005,
    kMsgActivate = 0x0006,
    kMsgSetFocus = 0x0007,
    kMsgKillFocus = 0x0008,
    kMsgPaint = 0x000F,
    kMsgClose = 0x0010,
    kMsgQuit = 0x0012,
    kMsgActivateApp = 0x001C,
    kMsgGetMinMaxInfo = 0x0024,
    kMsgWindowPosChanged = 0x0047,
    kMsgKeyDown = 0x0100,
    kMsgKeyUp = 0x0101,
    kMsgChar = 0x0102,
    kMsgSysKeyDown = 0x0104,
    kMsgSysKeyUp = 0x0105,
    kMsgCommand = 0x0111,
    kMsgSysCommand = 0x0112,
    kMsgMouseMove = 0x0200,
    kMsgLButtonDown = 0x0201,
    kMsgLButtonUp = 0x0202,
    kMsgRButtonDown = 0x0204,
    kMsgRButtonUp = 0x0205,
    kMsgMButtonDown = 0x0207,
    kMsgMButtonUp = 0x0208,
    kMsgMouseWheel = 0x020A,
    kMsgSizing = 0x0214,
    kMsgTouch = 0x0240,
};

// System commands (wParam of kMsgSysCommand, low four bits masked off).
enum : uint32_t {
    kSysCmdMinimize = 0xF020,
    kSysCmdMaximize = 0xF030,
    kSysCmdClose = 0xF060,
    kSysCmdKeyMenu = 0xF100,
    kSysCmdRestore = 0xF120,
    kSysCmdScreenSave = 0xF140,
};

// Notification codes in the high 16 bits of kMsgCommand's wParam.
enum : uint32_t {
    kNotifyButtonClicked = 0,
    kNotifyEditSetFocus = 0x0100,
    kNotifyEditKillFocus = 0x0200,
    kNotifyEditChange = 0x0300,
};

// Virtual-key numbers used by the platform code.
enum : int32_t {
    kVkLButton = 0x01,
    kVkRButton = 0x02,
    kVkMButton = 0x04,
    kVkBack = 0x08,
    kVkTab = 0x09,
    kVkReturn = 0x0D,
    kVkShift = 0x10,
    kVkControl = 0x11,
    kVkMenu = 0x12, // Alt
    kVkPause = 0x13,
    kVkCapital = 0x14,
    kVkEscape = 0x1B,
    kVkSpace = 0x20,
    kVkPrior = 0x21,
    kVkNext = 0x22,
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkLeft = 0x25,
    kVkUp = 0x26,
    kVkRight = 0x27,
    kVkDown = 0x28,
    kVkSnapshot = 0x2C,
    kVkInsert = 0x2D,
    kVkDelete = 0x2E,
    kVkLWin = 0x5B,
    kVkRWin = 0x5C,
    kVkApps = 0x5D,
    kVkNumpad0 = 0x60,
    kVkMultiply = 0x6A,
    kVkAdd = 0x6B,
    kVkSubtract = 0x6D,
    kVkDecimal = 0x6E,
    kVkDivide = 0x6F,
    kVkF1 = 0x70,
    kVkNumLock = 0x90,
    kVkScroll = 0x91,
    kVkLShift = 0xA0,
    kVkRShift = 0xA1,
    kVkLControl = 0xA2,
    kVkRControl = 0xA3,
    kVkLMenu = 0xA4,
    kVkRMenu = 0xA5,
};

// Window styles.
enum : uint32_t {
    kStyleOverlappedWindow = 0x00CF0000, // title bar, border, system buttons
    kStylePopup = 0x80000000,            // no frame at all
    kStyleChild = 0x40000000,
    kStyleVisible = 0x10000000,
    kStyleBorder = 0x00800000,
};

// Show commands.
enum : int32_t {
    kShowHide = 0,
    kShowNormal = 1,
    kShowMinimized = 2,
    kShowMaximized = 3,
    kShowDefault = 10,
};

struct HostRect {
    int32_t left, top, right, bottom;
};

// What kMsgWindowPosChanged points at.
struct HostWindowPos {
    HostWindow* window;
    int32_t x, y;   // top-left of the window on the desktop
    int32_t cx, cy; // window size
    uint32_t flags; // kPosNoSize and kPosNoMove tell what did not change
};
enum : uint32_t {
    kPosNoSize = 0x1,
    kPosNoMove = 0x2,
};

// What kMsgGetMinMaxInfo points at; the procedure may change the fields.
struct HostMinMaxInfo {
    int32_t minTrackWidth, minTrackHeight;
    int32_t maxTrackWidth, maxTrackHeight;
};

struct HostMessage {
    HostWindow* window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uint32_t time;     // tick count: a key's or button's own (Host_TakeInputEvent), else when queued
    HostWindowPos pos; // storage for kMsgWindowPosChanged's lParam
};

struct HostWindowClass {
    const char* name;
    HostWndProc procedure;
    uint32_t style;
};

// Starts SDL's video part (once); 0 when no video driver can start.
int Host_InitVideo();
// Why Host_InitVideo last failed ("" when it did not).
const char* Host_VideoError();
// Ends it again (tests); every window must be gone.
void Host_QuitVideo();
// The process is about to end: a window in full screen leaves it, so that the desktop gets its
// own video mode back. Nothing else is taken down (the process's end does it).
void Host_EndVideo();
// Whether the window system asks the program to quit, looked at between the steps of a long
// piece of work on the main thread without taking any message: SDL's quit, or the close of a
// window that has no owner (the game's windows, or one of SDL's own such as the GPU layer's
// hidden window). Reading the window system's news, it notices a display that has gone (the
// program then ends: DisplayConnection.h).
int Host_CloseAsked();

// Registers a class of windows. 0 when the name is already taken or missing.
int Host_RegisterWindowClass(const HostWindowClass* windowClass);
int Host_UnregisterWindowClass(const char* name);

// Creates a window of a registered class (or of the built-in "STATIC", "EDIT" and "BUTTON" as
// children). Top-level windows are placed with their outer rectangle at (x, y, width, height);
// popup windows have no frame, so that is also their client area. GL windows: top-level
// windows whose class style has kClassStyleOpenGL. Children take id as their control
// identifier. Null on failure.
HostWindow* Host_CreateWindow(const char* className, const char* title, uint32_t style, int32_t x, int32_t y,
                              int32_t width, int32_t height, HostWindow* parent, int32_t id);
enum : uint32_t {
    kClassStyleOpenGL = 0x80000000,
    kClassStyleHRedraw = 0x2,
    kClassStyleVRedraw = 0x1,
};
// Sends kMsgDestroy to the window (after its children), then frees it.
int Host_DestroyWindow(HostWindow* window);
int Host_IsWindow(const HostWindow* window);
int Host_ShowWindow(HostWindow* window, int32_t show);
// Moves and sizes a window (outer rectangle, desktop coordinates; children: parent client
// coordinates). Sends kMsgWindowPosChanged, whose default handling sends kMsgMove and, when the
// size changed, kMsgSize, before it returns.
int Host_MoveWindow(HostWindow* window, int32_t x, int32_t y, int32_t width, int32_t height, int32_t repaint);
// Moves and sizes a top-level window by its client area (its top left on the desktop, its size),
// whatever frame a window manager puts around it; the messages as for Host_MoveWindow.
int Host_MoveWindowClient(HostWindow* window, int32_t x, int32_t y, int32_t width, int32_t height);
int Host_GetWindowRect(const HostWindow* window, HostRect* out);
// Client area in client coordinates (left and top 0).
int Host_GetClientRect(const HostWindow* window, HostRect* out);
HostWindow* Host_GetParent(const HostWindow* window);
int32_t Host_GetWindowId(const HostWindow* window);
int Host_SetWindowText(HostWindow* window, const char* text);
// Copies at most maxCount - 1 bytes and a zero; returns the bytes copied (0 for a window
// that no longer exists).
int Host_GetWindowText(const HostWindow* window, char* out, int32_t maxCount);
// The focused child of a plain window (clicked or given with Host_SetFocus).
int Host_SetFocus(HostWindow* window);
HostWindow* Host_GetFocus();

// Full screen on the window's display at a mode of the given size (0 x 0: the desktop size),
// or back to a window. The resulting size change arrives as messages.
int Host_SetWindowFullscreen(HostWindow* window, int32_t fullscreen, int32_t width, int32_t height);
// Size of the window's pixel surface (for GL windows) in pixels.
int Host_GetDrawableSize(const HostWindow* window, int32_t* width, int32_t* height);
// The refresh rate in hertz of the display the window stands on; 0 when it is not known (a
// display that does not say, the offscreen driver).
int32_t Host_GetWindowRefreshRate(const HostWindow* window);
// The SDL window behind a top-level window (null for children), for the GPU layer.
void* Host_GetNativeWindow(const HostWindow* window);
// A message box with an error text and an OK button when a display is open (a video driver that
// shows windows to a person: not the offscreen or dummy drivers), shown by a process of its own,
// with the keyboard (Enter or Esc closes it); it returns once the box is closed. 1 when it was
// shown; 2 when it was left unanswered waitSeconds long (0: as long as it shows) and closed then.
int Host_ShowErrorBox(HostWindow* owner, const char* title, const char* text, int waitSeconds = 0);
// The program started by Host_ShowErrorBox to show its box: whether argv is that start, and the
// start's whole run (it shows the box and ends the process).
bool Host_IsErrorBoxCall(int argc, char** argv);
int Host_ErrorBoxMain(int argc, char** argv);
// Desktop size of the first display.
int Host_GetDesktopSize(int32_t* width, int32_t* height);
// The displays: how many there are (0 when the video system cannot start), and the desktop
// rectangle of one (usable: without the desktop's panels and docks). 0 for a display that does
// not exist.
int32_t Host_GetDisplayCount();
int Host_GetDisplayRect(int32_t index, int32_t usable, HostRect* out);

// ---- Messages ----

intptr_t Host_DefWindowProc(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Calls the window's procedure at once.
intptr_t Host_SendMessage(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Queues a message for the pump; a null window posts to the thread (kMsgQuit does).
int Host_PostMessage(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void Host_PostQuitMessage(int32_t exitCode);
// Gathers what the system reported (SDL events) into the queue, then takes the first queued
// message when there is one. remove 0 leaves it queued. 1 when a message was found.
int Host_PeekMessage(HostMessage* out, int32_t remove);
// Makes kMsgChar for keys that carry a control character (backspace, tab, enter, escape) when they
// go down, not at the window system's repeats (lParam bit 30 set); typed text arrives as kMsgChar
// by itself.
int Host_TranslateMessage(const HostMessage* message);
// Calls the procedure of the message's window (nothing for thread messages).
intptr_t Host_DispatchMessage(HostMessage* message);
int Host_BeginPaint(HostWindow* window);
int Host_EndPaint(HostWindow* window);

// ---- Keyboard, mouse, time ----

// Low-level keyboard hook: called for every key change while the pump gathers events, before
// any window sees it, with kMsgKeyDown/kMsgKeyUp/kMsgSysKeyDown/kMsgSysKeyUp and the left- or
// right-hand virtual key (kVkLShift, not kVkShift). A non-zero answer swallows the key.
using HostKeyboardHook = int (*)(uint32_t message, int32_t virtualKey, int32_t scanCode, uint32_t flags);
void Host_SetKeyboardHook(HostKeyboardHook hook);

// Virtual key of an SDL scancode (0 when it has none); left- and right-hand keys stay apart.
int32_t Host_VirtualKeyFromScancode(int32_t scancode);
// State of a key (either hand for kVkShift, kVkControl, kVkMenu; mouse buttons too): non-zero
// while it is down now, and also while the update steps see it down (Host_HeldAtStep).
int16_t Host_GetAsyncKeyState(int32_t virtualKey);
// An update step that stands for the time (Host_GetTickCount64's clock) reads the input: every
// code (a key, a mouse button, a pad input: the timed input's codes below) takes its next change
// that happened by then, one at most. So each step sees the keys as they were at its time, a press
// and its release that both fall between two steps are seen down by the first step after the press
// and up by the next, and quick presses are counted one by one. Without a time: every change
// gathered so far is due.
void Host_NextKeyStates(uint64_t time = UINT64_MAX);
// Whether a code was down as the last step took it (either hand for kVkShift, kVkControl and
// kVkMenu): what the game reads as held.
int Host_HeldAtStep(int32_t code);

// ---- Timed input: what the menus step by ----
//
// Every change of a key, a mouse button or a pad button, in order, with the time it happened: the
// window system's own time of the event where it gives one (the X server's time of a key or button),
// else the time SDL took it; both on Host_GetTickCount64's clock. The menus decide their steps from
// these times, never from when the program happens to run.
//
// A key or pad button held down repeats, first kHostRepeatFirstMs after it went down and then every
// kHostRepeatMs, by the same times: a repeat comes only while the events show the key still held
// (before its release, and no later than Host_InputKnownUntil). The window system's own repeats make
// nothing: a key already down does not go down again, and X's shape of a repeat (a release and a
// press of the key at the same server time) leaves the key down. A Backspace held in a text field
// types again at these repeats (kMsgChar 8 to the window that took its press). Mouse buttons do not
// repeat.
constexpr uint32_t kHostRepeatFirstMs = 400;
constexpr uint32_t kHostRepeatMs = 144;

enum : uint8_t {
    kHostInputUp = 0,
    kHostInputDown = 1,
    kHostInputRepeat = 2,
};

// The codes of the events: virtual keys and the mouse buttons (kVkLButton, kVkRButton, kVkMButton)
// below kHostInputPad; a pad's inputs from kHostInputPad, kHostInputPadCodes to a pad slot, each the
// index of its button bit in the pad record (Host/Pads.h: kHostPadUp is index 0, kHostPadY 13), then
// the triggers and the left stick's four directions (pushed beyond a third of its travel).
constexpr int32_t kHostInputPad = 0x100;
constexpr int32_t kHostInputPadCodes = 32;
constexpr int32_t kHostInputPadSlots = 4;
enum : int32_t {
    kHostPadInputLeftTrigger = 14,
    kHostPadInputRightTrigger = 15,
    kHostPadInputStickUp = 16,
    kHostPadInputStickDown = 17,
    kHostPadInputStickLeft = 18,
    kHostPadInputStickRight = 19,
};
constexpr int32_t kHostInputCodes = kHostInputPad + kHostInputPadSlots * kHostInputPadCodes;

struct HostInputEvent {
    uint64_t time; // Host_GetTickCount64's clock
    int32_t code;
    uint8_t kind; // kHostInputDown, kHostInputUp or kHostInputRepeat
    int32_t x, y; // a mouse button's: the pointer's desktop position at the event
    // A key's press that takes up again a hold the window's loss of the keyboard cut: the window
    // system let the key go as the window lost the keyboard, and the key was still held when the
    // window had it back. No new press (its message's previous-state bit is set).
    bool resumed = false;
};
// Takes the oldest event not yet taken; 0 when there is none. The events wait (at most the last
// 512) until they are taken.
int Host_TakeInputEvent(HostInputEvent* out);
// Every event up to this time has been gathered: the time the last complete gathering began.
uint64_t Host_InputKnownUntil();
// Whether a code is down as the events gathered so far show it.
int Host_InputDown(int32_t code);

// The cursor display counter: +1 or -1; the cursor shows while it is 0 or more. Returns the
// new count.
int32_t Host_ShowCursor(int32_t show);
// Cursor position on the desktop.
int Host_GetCursorPos(int32_t* x, int32_t* y);
// Where the pointer stands on the desktop, as the window system has it: a window that moves or
// changes size under the resting pointer moves it nowhere.
int Host_GetPointerOnDesktop(int32_t* x, int32_t* y);
// Moves the cursor to a desktop position; 0 when the system cannot place it.
int Host_SetCursorPos(int32_t x, int32_t y);
// A point in the window's client coordinates to desktop coordinates, and back; 0 (point
// unchanged) for a window that no longer exists.
int Host_ClientToScreen(const HostWindow* window, int32_t* x, int32_t* y);
int Host_ScreenToClient(const HostWindow* window, int32_t* x, int32_t* y);

// Milliseconds since an arbitrary start (the 32-bit one wraps after 49 days).
uint32_t Host_GetTickCount();
uint64_t Host_GetTickCount64();

// ---- Testing aids ----

// A clock of the test's own for Host_GetTickCount64 and the times of the input events (SDL's
// event timestamps are read on it); null goes back to SDL's.
void Host_SetClock(uint64_t (*nowMs)());

// Number of messages waiting in the queue.
int Host_QueuedMessageCount();
// Drops every queued message, SDL event and input event, and forgets which keys are down.
void Host_FlushMessages();
// The HostWindow of an SDL window id (null when none).
HostWindow* Host_WindowFromNativeId(uint32_t id);
