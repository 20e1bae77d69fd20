#pragma once

#include <cstdint>

// A test that follows the screens (PINBALL_SCREEN_TRACE=1) learns on the standard output when the
// screen on show is drawn whole and at rest: "Screen drawn: N" once a frame has gone out that
// shows menu N with no change of menu asked for or under way, drawn as the frame before it was
// (the texts drawn, with their places, sizes and colours, and the screens' controls with their
// places, pictures, texts and highlights): its opening, its glides and fades are over, and what a
// picture of the screen taken now shows is that screen. A frame that draws more of the input than
// the one before it (a press or release taken, a turn of the wheel, the pointer moved) is no rest,
// whether the input changed the screen or not: a rest is said again after every input, once its
// effect is drawn. "Screen changed" once a frame that went out no longer shows the rest said last.
// Without the trace nothing is recorded or said.

// Around the screens' drawing in a frame (the GUI's): where it begins, and at its end whether the
// frame's drawing is the last one's.
void ScreenRestTrace_GuiBegins();
void ScreenRestTrace_GuiDrawn();
// After the frame went out (the menus' update that follows it, after the screens' own update):
// says what the frame showed.
void ScreenRestTrace_FrameShown();

// Follows the screens' rest without the trace too (what the program's own test hooks wait for).
void ScreenRestTrace_Follow();
// The menu whose screen the last frame drawn showed at rest (as above), or -1.
int ScreenRestTrace_MenuAtRest();

// Whether a main-screen frame drawn now would show what the last one drawn showed, near enough
// that it need not be drawn: the screens rested in the last frame drawn (above) and the frame
// before it drew the same over the background; no input was taken and the pointer did not move
// since; the screens' controls (their places, pictures, texts, highlights) stand as they did when
// it was drawn; every control that pans has moved less than `panTolerance` pixels of the layout
// since, the largest move given in `panMove` too (`panMove` is what the caller's own panning
// control moved); and it was drawn less than `longestQuietUs` ago. Follows the screens (see
// ScreenRestTrace_Follow) from its first call on.
bool ScreenRestTrace_FrameWouldRepeat(int64_t nowUs, float panMove, float panTolerance, int64_t longestQuietUs);
