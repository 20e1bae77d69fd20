#pragma once

#include "host/Window.h"

#include <cstdint>

// The window procedure shared by the game's windows, and a small modeless text-entry box that
// the online screens use to ask for a name, an e-mail address or a password.

// Written by the window procedure.
extern int32_t gWindowActive;       // the main window is active
extern int32_t gAppActive;          // the application is active
extern int32_t gCursorVisible;      // read by the idle-cursor hiding of the run loop
extern uint32_t gLastMouseMoveTime; // tick count of the last mouse movement
extern intptr_t gLastMousePos;      // packed x (low 16 bits) and y (high 16 bits)

// What the procedure calls in the rest of the program: the application's quit request and the
// focused GUI text field (answers 0 when no field has the input focus). Until they are installed
// nothing happens.
void WindowProc_SetQuitHook(void (*requestQuit)());
void WindowProc_SetCharHook(int (*handleChar)(uint32_t character));

intptr_t MainWindowProc(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Control identifiers of the box.
enum : int32_t {
    kInputBoxEdit = 1001,
    kInputBoxOk = 1002,
    kInputBoxCancel = 1003,
};

// Opens the box over the main window and returns at once; the caller keeps drawing main-screen
// frames (whose message pump drives the box) until InputBoxClosed answers 1.
void OpenInputBox(const char* prompt, const char* initialText);
int32_t InputBoxClosed();
// Copies at most maxLen bytes of the entered text (no terminating zero), cuts the text there and
// returns the count.
int32_t GetInputBoxText(char* dst, int32_t maxLen);
intptr_t InputBoxProc(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
HostWindow* CreateInputBoxWindow(const char* prompt, const char* initialText, HostWindow* parent);
// The box window while it is open (tests drive it with messages).
HostWindow* InputBoxWindow();
