#pragma once

#include <cstdint>
#include <string>

// The letters of keys that the X server binds for a moment. An on-screen keyboard or an input tool
// (xdotool) types a letter the keyboard layout lacks by binding it to a spare key, pressing that
// key and binding the key back at once. A program reads its input once a frame: by then the key
// may be bound back, and the key press is looked up to nothing (SDL then sends no text for it).
// A thread of ours with a connection of its own to the X server takes the key presses of the
// program's windows as they come and notes the letters of each press while its binding holds (read
// from the server at once), as the X programs that read their input at once see them. The window
// layer takes a press's letters from here when SDL sent none for it. Kept apart from Window.cpp:
// the X headers' names stay in this file's source; the X library is the one the video driver has
// loaded.

// Starts the thread when the video driver is X11 (display: its name, "" for the default); a no-op
// otherwise, and when the X library or the server cannot be had (the letters then come from SDL
// alone).
void HostKeyText_Start(const char* display);
// Ends the thread and its connection.
void HostKeyText_Stop();
// The thread takes the key presses of this SDL window too (its X window).
void HostKeyText_Watch(void* sdlWindow);
// The text (UTF-8) that the key press of the server time and keycode typed, as the key was bound
// when it went down: empty for a press of no printable letter (a modifier, a function key, a
// chord with Ctrl, Alt or AltGr) and when none is known. A press not yet taken by the thread is
// waited for a little (the thread takes it as soon as the server sends it).
std::string HostKeyText_Take(uint32_t serverTime, uint32_t keycode);
// Whether the thread runs.
bool HostKeyText_Running();
// How many presses of the key the thread has taken since it started (for the tests: their input
// tool binds a key back once its press is taken, whatever the machine's load).
int HostKeyText_PressesTaken(uint32_t keycode);

// The key symbol a press types from the key's first two symbols (the first's small and capital
// forms beside them) as the desktop's keyboard gives it: on a letter key Shift and Caps Lock each
// make the capital and both together the small letter; on other keys Shift picks the second symbol
// and Caps Lock alone makes a letter a capital.
unsigned long HostKeyText_Choose(unsigned long first, unsigned long second, unsigned long lower,
                                 unsigned long upper, bool shift, bool capsLock);
// The Unicode code point of an X key symbol that stands for one printable letter: Latin-1 and the
// symbols of Unicode code points (0x01000000 + code point); 0 for any other.
uint32_t HostKeyText_CodePoint(unsigned long keysym);
