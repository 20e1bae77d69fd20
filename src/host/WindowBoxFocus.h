#pragma once

// The keyboard for a message box of SDL's on an X display that no window manager runs: nobody gives
// the box the keyboard there, so that Enter or Esc did not close it (the keys went to the window
// that had them, or to whatever the pointer stood on). Kept apart from Window.cpp: the X headers'
// names stay in this file's source.
//
// Begin, before the box shows, watches (on a thread of its own, until End) for the box's window by
// its title and gives it the keyboard once it is on the screen; End, once the box has closed, gives
// the keyboard back to the window that had it. Both do nothing under a window
// manager (it gives a new box the keyboard itself) or on another video driver.
void HostBoxFocus_Begin(const char* title);
void HostBoxFocus_End();

// For a box closed from outside (its process ended before it could give the keyboard back): Held,
// before the box shows, names the window that has the keyboard (0 under a window manager or on
// another video driver); GiveBack, once the box's process has ended, waits for the box's window (by
// its title) to go and gives that window the keyboard again when the box or nothing holds it.
unsigned long HostBoxFocus_Held();
void HostBoxFocus_GiveBack(unsigned long window, const char* title);
// For tests: called in GiveBack once it has read which window has the keyboard, before it looks at
// that window (null: nothing).
void HostBoxFocus_SetFocusReadHook(void (*hook)());
