#pragma once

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
