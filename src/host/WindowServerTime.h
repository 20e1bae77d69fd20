#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

// The window system's own times of the input events, where SDL hands them on: under X, each event
// reaches the program also as a window-system message (SDL_SYSWMEVENT) just before SDL's own event
// made of it, and the X server stamps keys and mouse buttons with the time it took them. Kept apart
// from Window.cpp: the X headers' names stay in this file.

enum : int {
    kServerTimeNone = 0,
    kServerTimeKey = 1,    // a key's press or release
    kServerTimeButton = 2, // a mouse button's press or release
};

// Asks SDL for the window system's messages when the video driver carries such times (X11).
void HostServer_EnableEventTimes();
// The kind of a window-system message and, for a key or a mouse button, the server's time of it and
// whether it went down; for a key, its keycode.
int HostServer_EventTime(const SDL_Event& event, uint32_t* time, uint32_t* keycode = nullptr,
                         bool* down = nullptr);
// Whether the window-system message says which keys are held (under X, the key map that follows the
// window's gain of the keyboard); if so, keys gets one bit for each keycode (keycode / 8, bit keycode
// % 8), set while the key is held.
bool HostServer_KeysHeld(const SDL_Event& event, uint8_t keys[32]);
