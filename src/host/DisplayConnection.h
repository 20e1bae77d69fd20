#pragma once

// The connection to the display server (an X server or a Wayland compositor) and its loss. When
// the server goes away (a session logged out, a remote display dropped, a crashed server) no call
// of the window system or of OpenGL can succeed any more, and some never return (Xlib waits on
// the dead connection for ever): the program must end without making one. The window layer
// watches the connection of the video driver it started:
//  - X11: an I/O error of Xlib (the connection broke) ends the program through the handler below,
//    then at once with exit code 1 (Xlib's own handler would call exit, whose exit handlers
//    destroy the windows on the dead connection and never return). A protocol error (the game's
//    window destroyed by another program) goes to the handler too, then on to SDL's handler, which
//    puts the desktop's video mode back and ends the program with Xlib's report.
//  - Wayland: a connection that failed (SDL then reports a quit) ends the program the same way.

// Opening a display has a time limit: an X server that takes the connection and never answers
// (a stopped or hung server, a remote display whose link stalls) would hold the start for ever.
constexpr int kDisplayAnswerSeconds = 10;
// Whether the X display answers a connection within the seconds: 1 when it did, or when it
// refused it at once (the video driver then says why, or takes another display); 0 when it kept
// the connection without a word for the whole time.
int Host_XDisplayAnswers(const char* display, int seconds);

// Called once when the display is lost, with the reason ("the connection to the X server :0
// broke"); it saves what the program owes, with no window or GPU call, and returns. The program
// ends after it returns. Null: only the reason is written to the standard error.
using HostDisplayLostFn = void (*)(const char* reason);
void Host_SetDisplayLostHandler(HostDisplayLostFn handler);

// Watches the connection of the video driver that has started ("x11", "wayland"; others have
// none). display names it in the reasons (":0", "wayland-0").
void Host_WatchDisplayConnection(const char* driver, const char* display);
// The errors of this X connection (a connection of the program's own beside the video driver's,
// null: none) are its own: they end nothing. When it breaks, the thread that met it waits: the video
// driver's own connection tells the loss of the display on the main thread.
void Host_IgnoreDisplayErrors(void* xDisplay);
// Ends the program as Host_DisplayLost does when the Wayland connection behind an SDL window has
// failed; returns otherwise (and for other drivers).
void Host_CheckWaylandConnection(void* sdlWindow);
// The display is lost: the handler, then the end of the process with exit code 1.
[[noreturn]] void Host_DisplayLost(const char* reason);
