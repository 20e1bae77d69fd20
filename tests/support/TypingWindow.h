#pragma once

// A test's window that hands typed characters to the focused text field, as the program's window
// procedure does, and the pump of the window layer's messages. Header-only.

#include "gui/GUITextField.h"
#include "host/Window.h"

namespace typing_window {

inline intptr_t Procedure(HostWindow* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    if (msg == kMsgChar && FocusedTextField) FocusedTextField->HandleChar(int(wp));
    return Host_DefWindowProc(w, msg, wp, lp);
}

// Takes every message the window layer has now, translated and dispatched.
inline void Pump() {
    HostMessage m{};
    while (Host_PeekMessage(&m, 1)) {
        Host_TranslateMessage(&m);
        Host_DispatchMessage(&m);
    }
}

} // namespace typing_window
